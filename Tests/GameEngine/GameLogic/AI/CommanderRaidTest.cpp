// The commander's raid: its types, the order, gathering, the targets underway, the return and the
// outcomes of ids that name nothing.

#include "Tests/GameEngine/GameLogic/AI/CommanderGrowthFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tests;

namespace {

// The raid state seen in these tests is 0 for none or resting at home, 1 for gathering, 2 for
// underway and 3 for returning. Calls to updateRaid move it on, and each change that the tests
// check writes a KIUEBERFALL line.
class CommanderRaidTest : public CommanderGrowthFixture {
protected:
    // A raid underway since `since` whose transport waits at (3000, 3000) with one rider aboard.
    Object* raidUnderway(GrowthCommander& player, uint32_t since)
    {
        // Boarding the rider and setting state 2 directly skips ordering and gathering, so a test
        // can begin in the middle of a raid. The carrier is returned because the tests check the
        // commands it receives.
        Object* carrier = own("Carrier", 3000.0f, 3000.0f);
        Object* rider = own("Raider1", 3000.0f, 3000.0f);
        board(carrier, rider);
        player.raid(2, carrier->getID(), {rider->getID()}, since);
        return carrier;
    }
};

TEST_F(CommanderRaidTest, RidersFollowTheTransportSlotsAndTheRiderSlotCount)
{
    // The Bus's riders may not fire and the Van has 2 slots: the dearer Carrier (8 slots) is taken.
    struct Case {
        const char* set;
        const char* rider;
        int32_t riders;
    };
    // The rider count is not simply the slot count: with the same eight slots, Raider2 gives four
    // riders and the other two types give five. The command set of the barracks decides which
    // rider type is on offer.
    for (const Case& c :
         {Case{"RaidSet2", "Raider2", 4}, Case{"RaidSet1", "Raider1", 5}, Case{"RaidSet0", "Raider0", 5}}) {
        Object* barracks = own("RaidYard", 1000.0f, 1000.0f);
        barracks->setCommandSetOverride(AsciiString(c.set));
        GrowthCommander& player = grower();
        AICommanderPlayer::RaidChoice choice;
        ASSERT_TRUE(player.chooseRaidTypes(choice)) << c.set;
        EXPECT_EQ(std::string(choice.transport->getName().str()), "Carrier") << c.set;
        EXPECT_EQ(choice.slots, 8);
        EXPECT_EQ(std::string(choice.rider->getName().str()), c.rider);
        EXPECT_EQ(choice.riders, c.riders) << c.set;
        // Without this the next case would find two barracks with different command sets, and the
        // rider chosen could come from the wrong one.
        destroy(barracks);
    }
}

// The easy commander goes first with the same money, barracks and enemy, so the hard commander's
// order right after it shows that only the difficulty made the difference. The transport is queued
// ahead of its riders.
TEST_F(CommanderRaidTest, NeverAtEasyAndFrozenWhileSwitchedOff)
{
    money(10000);
    theirs("Rifle", 5000.0f, 5000.0f);
    Object* barracks = own("RaidYard", 1000.0f, 1000.0f);
    at(3600);
    grower(0).updateRaid();
    EXPECT_TRUE(linesStarting("KIUEBERFALL").empty());
    EXPECT_TRUE(production(barracks).units.empty());

    GrowthCommander& hard = grower(2);
    hard.updateRaid();
    EXPECT_EQ(linesStarting("KIUEBERFALL"),
              std::vector<std::string>{
                  "KIUEBERFALL 3600 spieler 2 bau transport Carrier fahrer Raider2 anzahl 4 kosten 1600"});
    EXPECT_EQ(queuedAt(barracks), (std::vector<std::string>{"Carrier", "Raider2", "Raider2", "Raider2", "Raider2"}));
    EXPECT_EQ(hard.getRaidState(), 1);

    // Switched off, a raid underway whose transport is gone stays as it is; switched on it ends.
    hard.raid(2, unknown(4242), {unknown(4243)}, 3600);
    // Bit 0x40 switches the raid off. The ids name no object, so an active update would end the
    // raid at once; the unchanged state 2 proves that the update does nothing while switched off.
    // Switched on again at frame 4000, the raid ends as lost and the next one may start at 4000 +
    // 1350 = 5350.
    useSetup(10000, 0x40);
    at(4000);
    hard.updateRaid();
    EXPECT_EQ(hard.getRaidState(), 2);
    // The order line from frame 3600 was already taken by the earlier read, so this sees only what
    // was logged since then.
    EXPECT_TRUE(linesStarting("KIUEBERFALL").empty());
    useSetup(10000, 0);
    hard.updateRaid();
    EXPECT_EQ(hard.getRaidState(), 0);
    EXPECT_EQ(lastLine("KIUEBERFALL"), "KIUEBERFALL 4000 spieler 2 ende verloren");
    EXPECT_EQ(hard.getNextRaidFrame(), 5350u);
}

TEST_F(CommanderRaidTest, NoRaidWithoutMoneyToSpare)
{
    // The planned 1,600 with 500 to spare.
    theirs("Rifle", 5000.0f, 5000.0f);
    own("RaidYard", 1000.0f, 1000.0f);
    at(3600);
    GrowthCommander& player = grower();
    // One short of 1600 + 500 = 2100 refuses the raid, and exactly 2100 starts it. The refusal
    // must leave no state behind, because the second call uses the same commander.
    money(2099);
    EXPECT_FALSE(player.startRaid());
    money(2100);
    EXPECT_TRUE(player.startRaid());
}

// The deadline runs from the order, not from the arrival of the transport: ordered at 4000, the
// gathering still holds at 7599 and ends at 7600, although the carrier was claimed only one frame
// before.
TEST_F(CommanderRaidTest, OnlyTheTransportProducedEndsTheGathering3600FramesAfterTheOrder)
{
    money(10000);
    theirs("Rifle", 5000.0f, 5000.0f);
    own("RaidYard", 1000.0f, 1000.0f);
    at(4000);
    GrowthCommander& player = grower();
    player.updateRaid();
    ASSERT_EQ(player.getRaidState(), 1);
    Object* carrier = own("Carrier", 1100.0f, 1000.0f);
    at(7599);
    player.updateRaid();
    EXPECT_EQ(player.getRaidTransportId(), carrier->getID());
    // A claimed transport is closed to other recruiting. The end of the raid has to undo this as
    // well as clear the id, or the carrier would stay unavailable after the raid is over.
    EXPECT_FALSE(aiOf(carrier).recruitable);
    EXPECT_EQ(player.getRaidState(), 1);
    at(7600);
    player.updateRaid();
    EXPECT_EQ(player.getRaidState(), 0);
    EXPECT_EQ(lastLine("KIUEBERFALL"), "KIUEBERFALL 7600 spieler 2 ende sammeln_zeit");
    EXPECT_EQ(player.getRaidTransportId(), INVALID_ID);
    EXPECT_TRUE(aiOf(carrier).recruitable);
}

TEST_F(CommanderRaidTest, GatheringClaimsByNameNearTheBaseAndLaunchesWhenAllAreAboard)
{
    money(10000);
    theirs("Rifle", 5000.0f, 5000.0f);
    at(4000);
    GrowthCommander& player = grower();
    player.raid(1, INVALID_ID, {}, 4000);
    // The order holds type names, not ids, so any matching unit near the base can be claimed, even
    // one that these barracks did not produce. The count of two caps the riders.
    player.raidOrder("Carrier", "Raider1", 2);
    Object* far = own("Carrier", 2001.0f, 1000.0f); // beyond 200 + 800 of the base centre
    Object* carrier = own("Carrier", 1999.0f, 1000.0f);
    // The walk meets the newest object first.
    Object* third = own("Raider1", 1000.0f, 1100.0f);
    // The creation order sets up the walk: it meets first, skips other for its type, takes second
    // and then has its two riders, so third gets no command. Swapping these lines would change
    // which riders are claimed.
    Object* second = own("Raider1", 1000.0f, 1100.0f);
    Object* other = own("Raider2", 1000.0f, 1100.0f);
    Object* first = own("Raider1", 1000.0f, 1100.0f);
    at(4060);
    player.updateRaid();
    EXPECT_EQ(player.getRaidTransportId(), carrier->getID());
    EXPECT_EQ(player.getRaidRiders(), (std::vector<ObjectID>{first->getID(), second->getID()}));
    EXPECT_TRUE(aiOf(far).commands.empty());
    EXPECT_TRUE(aiOf(other).commands.empty());
    EXPECT_TRUE(aiOf(third).commands.empty());
    ASSERT_FALSE(aiOf(first).commands.empty());
    // Claiming is not enough to launch. The raid stays in state 1 until both riders are aboard,
    // which the test arranges by hand before the next step.
    EXPECT_EQ(player.getRaidState(), 1);
    board(carrier, first);
    board(carrier, second);
    at(4120);
    player.updateRaid();
    EXPECT_EQ(player.getRaidState(), 2);
    EXPECT_EQ(player.getRaidCount(), 1);
    EXPECT_EQ(lastLine("KIUEBERFALL"), "KIUEBERFALL 4120 spieler 2 los fahrer 2");
}

// A raid that comes home intact rests in state 0 but keeps its transport and rider. Arriving at
// 5100, it waits until 5100 + 1350 = 6450 and then goes straight to state 2, skipping the
// gathering; the empty barracks queue shows that nothing was bought for it.
TEST_F(CommanderRaidTest, HomeWithRidersAboardGoesAgain1350FramesLaterWithoutProduction)
{
    money(10000);
    theirs("Rifle", 5000.0f, 5000.0f);
    Object* barracks = own("RaidYard", 1000.0f, 1000.0f);
    Object* carrier = own("Carrier", 1350.0f, 1000.0f); // within 200 + 200 of the base centre
    Object* rider = own("Raider1", 1350.0f, 1000.0f);
    board(carrier, rider);
    at(5100);
    GrowthCommander& player = grower();
    player.raid(3, carrier->getID(), {rider->getID()}, 5000);
    player.updateRaid();
    EXPECT_EQ(lastLine("KIUEBERFALL"), "KIUEBERFALL 5100 spieler 2 heim fahrer 1");
    EXPECT_EQ(player.getRaidState(), 0);
    EXPECT_EQ(player.getRaidTransportId(), carrier->getID());
    at(6449);
    player.updateRaid();
    EXPECT_EQ(player.getRaidState(), 0);
    at(6450);
    player.updateRaid();
    EXPECT_EQ(player.getRaidState(), 2);
    EXPECT_EQ(lastLine("KIUEBERFALL"), "KIUEBERFALL 6450 spieler 2 los fahrer 1");
    EXPECT_TRUE(production(barracks).units.empty());
}

TEST_F(CommanderRaidTest, AnAllyBeaconsSightingOverridesThePlannersTarget)
{
    Object* depot = theirs("Turret", 6000.0f, 6000.0f);
    // This object stands 100 units from the beacon at (3000, 3000), while the depot is far away
    // from it. Both exist in both passes, so only the beacon and the sighting can change the
    // target.
    Object* marked = theirs("Rifle", 3000.0f, 3100.0f);
    at(5060);
    for (const bool beacon : {false, true}) {
        GrowthCommander& player = grower();
        Object* carrier = raidUnderway(player, 5000);
        PlannerResult result;
        // The result is newer than the launch at 5000 and is therefore used. In the second pass
        // the same result is present again, which proves that the marked target wins over a valid
        // planner choice instead of filling a gap.
        result.inputFrame = 5030;
        result.raidChoiceId = depot->getID();
        result.raidChoiceWinner = 0;
        result.raidChoiceRatio = 1.5f;
        player.plan(result);
        if (beacon) {
            player.followBeacon(human().getPlayerIndex(), {3000.0f, 3000.0f, 0.0f}, 4000);
            player.sees(*marked);
        }
        player.updateRaid();
        const std::string expected =
            beacon ? "KIUEBERFALL 5060 spieler 2 ziel Rifle id " + std::to_string(marked->getID()) + " markierung"
                   : "KIUEBERFALL 5060 spieler 2 ziel Turret id " + std::to_string(depot->getID()) +
                         " sieger 0 verhaeltnis 1.50";
        EXPECT_EQ(lastLine("KIUEBERFALL"), expected);
        EXPECT_EQ(player.getRaidTargetObjectId(), beacon ? marked->getID() : depot->getID());
        ASSERT_FALSE(aiOf(carrier).commands.empty());
    }
}

// The raid starts at 5000. A result computed from frame 4999 changes nothing and logs nothing,
// while one from frame 5000 itself counts and turns the raid back in state 3. The comparison must
// therefore reject only frames strictly before the launch.
TEST_F(CommanderRaidTest, APlannerResultFromBeforeTheLaunchIsIgnored)
{
    // A lost fight forecast at the raid and no target known.
    for (const uint32_t inputFrame : {4999u, 5000u}) {
        at(5060);
        GrowthCommander& player = grower();
        raidUnderway(player, 5000);
        PlannerResult result;
        result.inputFrame = inputFrame;
        result.raidPlaceWinner = 1;
        result.raidLocalEnemyHealth = 100;
        player.plan(result);
        player.updateRaid();
        if (inputFrame == 4999) {
            EXPECT_EQ(player.getRaidState(), 2);
            EXPECT_TRUE(linesStarting("KIUEBERFALL").empty());
        } else {
            EXPECT_EQ(player.getRaidState(), 3);
            EXPECT_EQ(lastLine("KIUEBERFALL"), "KIUEBERFALL 5060 spieler 2 rueckzug prognose");
        }
    }
}

TEST_F(CommanderRaidTest, LoadedIdsNamingNothingEndAtTheNextStep)
{
    theirs("Rifle", 5000.0f, 5000.0f);
    struct Case {
        int32_t state;
        const char* line;
    };
    // State 0 is included because a resting raid still holds its transport and riders; its end is
    // logged as aufgeloest instead of verloren. The raids date from 8000, only 1000 frames back,
    // so the gathering case ends through its dead ids and not through the 3600-frame limit.
    for (const Case& c :
         {Case{1, "KIUEBERFALL 9000 spieler 2 ende verloren"}, Case{2, "KIUEBERFALL 9000 spieler 2 ende verloren"},
          Case{3, "KIUEBERFALL 9000 spieler 2 ende verloren"}, Case{0, "KIUEBERFALL 9000 spieler 2 ende aufgeloest"}}) {
        at(9000);
        GrowthCommander& player = grower();
        player.raid(c.state, unknown(4242), {unknown(4243), unknown(4244)}, 8000);
        player.updateRaid();
        EXPECT_EQ(lastLine("KIUEBERFALL"), c.line) << c.state;
        EXPECT_EQ(player.getRaidState(), 0);
        EXPECT_TRUE(player.getRaidRiders().empty());
    }
    // A transport type name that names no type claims nothing.
    Object* carrier = own("Carrier", 1000.0f, 1000.0f);
    // The carrier stands right at the base centre, so distance cannot be why it is left alone. The
    // clock is still at 9000, 100 frames after this raid's start, which keeps the time limit out
    // of it too.
    GrowthCommander& player = grower();
    player.raid(1, INVALID_ID, {}, 8900);
    player.raidOrder("NoSuchTransport", "NoSuchRider", 1);
    player.updateRaid();
    EXPECT_EQ(player.getRaidTransportId(), INVALID_ID);
    EXPECT_TRUE(aiOf(carrier).commands.empty());
}

} // namespace
