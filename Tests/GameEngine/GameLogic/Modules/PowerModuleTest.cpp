// Special powers on objects: readiness, nested pauses, shared timers, initiation with its
// announcement, sounds, view object and recharge, the kinds' effects, and the save.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/TestAids.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Power/PowerKindModules.h"
#include "GameEngine/GameLogic/Object/Update/LifetimeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PowerUpdateModule.h"
#include "GameEngine/GameLogic/Object/Update/SpyVisionUpdate.h"
#include "GameEngine/GameLogic/Object/Update/UnitActionUpdates.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ObjectCreationFakes.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Tests::DamageTestHarness;

// ReloadTime 1000 ms: 30 frames.
const char* const POWERS = "Science SCIENCE_Hack1\nEnd\n"
                           "Science SCIENCE_Hack2\nEnd\n"
                           "SpecialPower PowerPlain\n  ReloadTime = 1000\n"
                           "  InitiateSound = PlainStart\n  InitiateAtLocationSound = PlainThere\n"
                           "  ViewObjectDuration = 3000\n  ViewObjectRange = 150\nEnd\n"
                           "SpecialPower PowerShared\n  ReloadTime = 1000\n  SharedSyncedTimer = Yes\n"
                           "  PublicTimer = Yes\nEnd\n"
                           "SpecialPower PowerInstant\nEnd\n"
                           "SpecialPower PowerNuke\n  Enum = SPECIAL_NEUTRON_MISSILE\n  ReloadTime = 1000\nEnd\n"
                           "Object Viewer\n  Behavior = DeletionUpdate ModuleTag_Gone\n  End\nEnd\n"
                           "Object Target\n  KindOf = STRUCTURE\nEnd\n";

// Builds the text of a structure type with one behavior tagged ModuleTag_Power. `lines` lands
// inside that behavior's block, so each line needs its own newline, and the closing End for block
// and object is added here. A caller can add a second behavior by closing the first block within
// `lines` and leaving the new one open.
std::string holder(const char* name, const char* kind, const char* lines)
{
    return std::string("Object ") + name + "\n  KindOf = STRUCTURE\n  Behavior = " + kind + " ModuleTag_Power\n" +
           lines + "  End\nEnd\n";
}

// Shared world for the power tests: it registers the module kinds, reads the powers and the given
// types, and hands out power modules. Tests move the clock with at(), act on a module, then read
// the fakes for players, audio, client and scripts that sit in the harness.
struct PowerWorld {
    // `kinds` registers further module kinds (fakes) before the types are read.
    explicit PowerWorld(const std::string& types, const std::function<void(ModuleFactory&)>& kinds = {})
    {
        Tests::useLogicModuleKinds(harness.modules);
        // An empty std::function tests false, so a world built without extra kinds skips this.
        // Fakes must be registered by now if `types` names them, since the types are read next.
        if (kinds)
            kinds(harness.modules);
        // POWERS goes in front, so the sciences and powers are read before the types that refer to
        // them.
        harness.loadDefinitions(std::string(POWERS) + types);
        // The view object's type comes from the global data, while its range and duration come
        // from the power. Viewer carries a DeletionUpdate, whose die frame shows how long it will
        // stay.
        harness.globalData.specialPowerViewObject = "Viewer";
        for (const char* sound : {"PlainStart", "PlainThere"})
            harness.audio.known.insert(sound);
    }
    // Player 1 is the local player.
    SpecialPowerModule* make(const char* type, int32_t player = 1, uint64_t status = 0)
    {
        // With a status of 0 the object counts as finished, and a power that is not shared starts
        // its recharge at once. OBJECT_STATUS_UNDER_CONSTRUCTION holds that back until
        // onSpecialPowerCreation(). The module is looked up by its base type, so derived power
        // kinds are found too.
        Object* object = harness.create(type, &harness.players.player(player).team, status);
        return DamageTestHarness::module<SpecialPowerModule>(object);
    }
    // Sets the frame number without running any frame, so no update takes place in between.
    // Readiness still changes, because it is worked out from the current frame.
    void at(uint32_t frame) { harness.logic.setFrame(frame); }
    std::vector<std::string> sounds()
    {
        // Sounds wait in a queue, so it is flushed before the played list is read. The list is not
        // cleared: a later call returns the earlier sounds as well.
        harness.audioQueue.flush();
        return harness.audio.played;
    }
    int count(const char* type) const
    {
        int found = 0;
        for (Object* o = harness.logic.getFirstObject(); o != nullptr; o = o->getNextObject())
            if (o->getTemplate()->getName() == type)
                ++found;
        return found;
    }

    // The stores are declared before the harness, so they exist before it is built and the
    // definitions are read, and they are destroyed after it, since members go in reverse order.
    SpecialPowerStore powers;
    ScienceStore sciences;
    ObjectCreationListStore creationLists;
    DamageTestHarness harness;
};

TEST(SpecialPowerModuleTest, APausedFullPowerAnswersJustBelowReadyAndIsReadyAtOnceWhenUnpaused)
{
    PowerWorld world(holder("Tower", "SpecialAbility", "    SpecialPowerTemplate = PowerPlain\n"));
    SpecialPowerModule* power = world.make("Tower");
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->getReadyFrame(), 30u) << "a finished object starts its recharge";
    world.at(15);
    // 15 of the 30 recharge frames are still to run: 1 - 15/30 = 0.5.
    EXPECT_FLOAT_EQ(power->getPercentReady(), 0.5f);
    world.at(40);
    ASSERT_TRUE(power->isReady());
    power->pauseCountdown(true);
    // A charged power that is paused reports a value just under 1, so a percentage of 1 keeps
    // meaning that the power can be used now.
    EXPECT_EQ(power->getPercentReady(), SpecialPowerModule::PAUSED_FULL_PERCENT);
    EXPECT_FALSE(power->isReady());
    EXPECT_FALSE(power->doSpecialPower(0)) << "a paused power does nothing";
    EXPECT_TRUE(world.sounds().empty());
    world.at(80);
    power->pauseCountdown(false);
    // The pause lasted from 40 to 80. Even with the ready frame of 30 pushed back by those 40
    // frames it is 70, already past, so no new wait begins.
    EXPECT_TRUE(power->isReady());
    EXPECT_EQ(power->getPercentReady(), 1.0f);
}

TEST(SpecialPowerModuleTest, PausesNestAndPushTheReadyFrameBackByTheirLength)
{
    PowerWorld world(holder("Tower", "SpecialAbility", "    SpecialPowerTemplate = PowerPlain\n"));
    SpecialPowerModule* power = world.make("Tower");
    world.at(90);
    // The full reload of 30 frames is set by hand from frame 90, which leaves 20 frames to go when
    // the pause begins at 100.
    power->setReadyFrame(120);
    world.at(100);
    power->pauseCountdown(false); // no pause outstanding: nothing changes
    EXPECT_EQ(power->getPauseCount(), 0);
    EXPECT_EQ(power->getReadyFrame(), 120u);
    power->pauseCountdown(true);
    EXPECT_FLOAT_EQ(power->getPercentReady(), 1.0f - 20.0f / 30.0f) << "frozen at the first pause";
    // The second pause only raises the count. The length of the pause is still measured from the
    // first one at frame 100.
    power->pauseCountdown(true);
    world.at(160);
    // The 60 frames paused so far are added to the ready frame: 120 + (160 - 100) = 180.
    EXPECT_EQ(power->getReadyFrame(), 180u) << "while paused the ready frame moves with the clock";
    // Lifting one of two pauses leaves the power paused. The countdown resumes when the count is
    // back to 0, and the 60 frames are then added once, not once per pause.
    power->pauseCountdown(false);
    EXPECT_EQ(power->getPauseCount(), 1);
    EXPECT_FALSE(power->isReady());
    power->pauseCountdown(false);
    EXPECT_EQ(power->getPauseCount(), 0);
    EXPECT_EQ(power->getReadyFrame(), 180u);
    world.at(180);
    EXPECT_TRUE(power->isReady());
}

TEST(SpecialPowerModuleTest, StartsPausedPausesAtConstructionAndAgainAtCreation)
{
    PowerWorld world(
        holder("Tower", "SpecialAbility", "    SpecialPowerTemplate = PowerPlain\n    StartsPaused = Yes\n"));
    world.at(50);
    // Frame 50 is the start of the pause, as StartsPaused acts in the constructor. The object is
    // still under construction, so there is no recharge to freeze yet.
    SpecialPowerModule* power = world.make("Tower", 0, objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    EXPECT_EQ(power->getPauseCount(), 1);
    EXPECT_EQ(power->getReadyFrame(), 0u) << "no recharge before the construction completes";
    world.at(60);
    // Creation starts the recharge, giving 60 + 30 = 90, and adds a second pause that needs its
    // own release.
    power->onSpecialPowerCreation();
    EXPECT_EQ(power->getPauseCount(), 2);
    world.at(70);
    power->pauseCountdown(false);
    power->pauseCountdown(false);
    // The pause counts from construction at frame 50, not from creation at 60, so the two releases
    // at 70 push 90 back by 20 frames to 110.
    EXPECT_EQ(power->getReadyFrame(), 110u) << "the creation's recharge, pushed back by the 20 paused frames";
}

TEST(SpecialPowerModuleTest, TheNoCooldownTestAidKeepsThePowerReady)
{
    PowerWorld world(holder("Tower", "SpecialAbility", "    SpecialPowerTemplate = PowerPlain\n"));
    // The flag is set before the object is made, because the recharge it suppresses would
    // otherwise start during construction.
    world.harness.players.player(1).testAidFlags = TEST_AID_NO_COOLDOWN;
    world.at(10);
    SpecialPowerModule* power = world.make("Tower");
    EXPECT_EQ(power->getReadyFrame(), 0u) << "no recharge at construction";
    EXPECT_TRUE(power->isReady());
    EXPECT_EQ(power->getPercentReady(), 1.0f);
    EXPECT_TRUE(power->doSpecialPower(0));
    // Neither the use above nor an explicit recharge moves the ready frame while the aid is on; it
    // stays 0.
    power->startPowerRecharge();
    EXPECT_EQ(power->getReadyFrame(), 0u);
    EXPECT_TRUE(power->isReady());
}

TEST(SpecialPowerModuleTest, BuildingsOfOneSharedPowerRechargeTogether)
{
    PowerWorld world(holder("Silo", "SpecialAbility", "    SpecialPowerTemplate = PowerShared\n"));
    SpecialPowerModule* first = world.make("Silo");
    SpecialPowerModule* second = world.make("Silo");
    // Completing a holder of a shared power makes the power ready immediately, without the 30
    // frames a holder of its own timer waits.
    first->onSpecialPowerCreation();
    second->onSpecialPowerCreation();
    EXPECT_TRUE(first->isReady());
    EXPECT_TRUE(second->isReady());

    world.at(10);
    EXPECT_TRUE(first->doSpecialPower(0));
    EXPECT_EQ(first->getReadyFrame(), 40u);
    // The use at frame 10 sets 10 + 30 = 40 on a timer the player's holders share, so the second
    // silo has to wait although it did nothing.
    EXPECT_EQ(second->getReadyFrame(), 40u) << "one timer for both";
    EXPECT_FALSE(second->isReady());
    first->pauseCountdown(true);
    world.at(40);
    EXPECT_TRUE(first->isReady()) << "a shared power ignores its pauses";

    world.at(50);
    // This use would keep the power busy until frame 80, so the readiness seen after the third
    // silo's completion at frame 50 comes from that completion alone.
    EXPECT_TRUE(second->doSpecialPower(0));
    EXPECT_FALSE(second->isReady());
    SpecialPowerModule* third = world.make("Silo");
    third->onSpecialPowerCreation();
    EXPECT_TRUE(second->isReady()) << "a newly completed holder makes the power ready at once";
    // Calls to the client are queued, so they become visible after a flush. Three silos with two
    // calls each make six.
    world.harness.queue.flush();
    EXPECT_EQ(world.harness.client.superweaponCalls.size(), 6u)
        << "each holder shows the public timer at its construction and at its completion";
}

TEST(SpecialPowerModuleTest, TheUpdateModuleMayStartTheAttackItself)
{
    PowerWorld world(holder("Tower", "SpecialAbility",
                            "    SpecialPowerTemplate = PowerPlain\n    UpdateModuleStartsAttack = Yes\n"));
    SpecialPowerModule* power = world.make("Tower");
    world.at(40);
    Coord3D there = DamageTestHarness::at({50.0f, 0.0f, 0.0f});
    // With UpdateModuleStartsAttack the call succeeds and counts as a used power, but sounds and
    // recharge are left for markSpecialPowerTriggered().
    EXPECT_TRUE(power->doSpecialPowerAtLocation(&there, SpecialPowerModuleInterface::NO_FACING, 0));
    EXPECT_TRUE(world.sounds().empty());
    EXPECT_TRUE(power->isReady()) << "no recharge yet";
    EXPECT_EQ(world.harness.players.player(1).academySpecialPowersUsed, 1);

    power->markSpecialPowerTriggered(&there);
    EXPECT_EQ(world.sounds(), (std::vector<std::string>{"PlainStart", "PlainThere"}));
    // The recharge runs from the moment of triggering: 40 + 30 = 70.
    EXPECT_EQ(power->getReadyFrame(), 70u);
}

TEST(SpecialPowerModuleTest, AnInitiationAtAnObjectIsAnnouncedAndLooksAtTheTarget)
{
    PowerWorld world(holder("Tower", "SpecialAbility", "    SpecialPowerTemplate = PowerPlain\n"));
    SpecialPowerModule* power = world.make("Tower");
    Object* target = world.harness.place("Target", 2, {300.0f, 0.0f, 0.0f});
    world.at(40);
    EXPECT_TRUE(power->doSpecialPowerAtObject(target, 0));
    EXPECT_EQ(world.sounds(), (std::vector<std::string>{"PlainStart", "PlainThere"}));
    // Each script entry holds the power's name, the index of the owning player and the ID of the
    // object that used it.
    EXPECT_EQ(world.harness.scripts.triggeredSpecialPowers,
              (std::vector<std::string>{"PowerPlain 1 " + std::to_string(power->getObject()->getID())}));
    EXPECT_EQ(power->getReadyFrame(), 70u);

    Object* viewer = nullptr;
    for (Object* o = world.harness.logic.getFirstObject(); o != nullptr; o = o->getNextObject())
        if (o->getTemplate()->getName() == "Viewer")
            viewer = o;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->getPosition()->x, target->getPosition()->x);
    EXPECT_EQ(viewer->getControllingPlayer(), &world.harness.players.player(1));
    // ViewObjectDuration of 3000 ms is 90 frames, counted from the use at frame 40, so the viewer
    // goes at 130.
    EXPECT_EQ(DamageTestHarness::module<DeletionUpdate>(viewer)->getDieFrame(), 40u + 90u);

    world.at(80);
    EXPECT_TRUE(power->doSpecialPower(0));
    // The first viewer still stands, as its die frame of 130 is not reached and at() runs no
    // updates. A count of 1 therefore means that the second use added none.
    EXPECT_EQ(world.count("Viewer"), 1) << "an initiation without a location places no view object";
}

TEST(SpecialPowerModuleTest, SuperweaponsAreAnnouncedByTheLocalPlayersRelation)
{
    struct Case {
        const char* name;
        int32_t owner;
        Relationship localToOwner;
        int32_t announcement;
    };
    // Ownership is looked at before the relation: the first case sets ENEMIES towards player 2 but
    // uses player 1's own silo, and gets the announcement for an own weapon. Neutral and allied
    // owners share one announcement.
    const Case cases[] = {
        {"own", 1, ENEMIES, 12},
        {"ally", 2, ALLIES, 15},
        {"neutral counts as ally", 2, Relationship::NEUTRAL, 15},
        {"enemy", 2, ENEMIES, 18},
    };
    for (const Case& test : cases) {
        // Each case gets a fresh world, so the client's list holds just the one announcement being
        // checked.
        PowerWorld world(holder("Silo", "SpecialAbility", "    SpecialPowerTemplate = PowerNuke\n"));
        world.harness.players.setRelation(1, 2, test.localToOwner);
        SpecialPowerModule* power = world.make("Silo", test.owner);
        world.at(40);
        EXPECT_TRUE(power->doSpecialPower(0)) << test.name;
        world.harness.queue.flush();
        EXPECT_EQ(world.harness.client.announcements, (std::vector<int32_t>{test.announcement})) << test.name;
    }
}

// --- Kinds ---

TEST(PowerKindModulesTest, ACashHackTakesWhatTheTargetsPlayerHas)
{
    struct Case {
        const char* name;
        uint32_t targetMoney;
        std::vector<const char*> ownedSciences;
        bool paused;
        uint32_t taken;
    };
    // The amount taken is the smaller of the wanted sum and the victim's money, as with 1000
    // wanted and 300 there. The wanted sum comes from the first UpgradeMoneyAmount line whose
    // science is owned, in the order of the definition: with both sciences it is 2000, though the
    // second line offers 3000. With none owned it is MoneyAmount.
    const Case cases[] = {
        {"more wanted than there is", 300, {}, false, 300},
        {"nothing there", 0, {}, false, 0},
        {"the first owned science's line", 5000, {"SCIENCE_Hack2", "SCIENCE_Hack1"}, false, 2000},
        {"the second line when only its science is owned", 5000, {"SCIENCE_Hack2"}, false, 3000},
        {"a paused power steals nothing", 5000, {}, true, 0},
    };
    for (const Case& test : cases) {
        PowerWorld world(
            holder("Hacker", "CashHackSpecialPower",
                   "    SpecialPowerTemplate = PowerPlain\n    MoneyAmount = 1000\n"
                   "    UpgradeMoneyAmount = SCIENCE_Hack1 2000\n    UpgradeMoneyAmount = SCIENCE_Hack2 3000\n"));
        Tests::FakePlayer& thief = world.harness.players.player(1);
        Tests::FakePlayer& victim = world.harness.players.player(2);
        for (const char* science : test.ownedSciences)
            thief.sciences.insert(world.sciences.scienceTypeOfName(AsciiString(science)));
        victim.money = test.targetMoney;
        SpecialPowerModule* power = world.make("Hacker");
        if (test.paused)
            power->pauseCountdown(true);
        Object* target = world.harness.place("Target", 2, {100.0f, 0.0f, 0.0f});
        world.at(40);
        // Success depends on the pause and not on the loot: a hack on a player without money still
        // returns true.
        EXPECT_EQ(power->doSpecialPowerAtObject(target, 0), !test.paused) << test.name;
        EXPECT_EQ(victim.money, test.targetMoney - test.taken) << test.name;
        EXPECT_EQ(thief.money, test.taken) << test.name;
        EXPECT_EQ(thief.academyCashStolen, test.taken) << test.name;
        world.harness.queue.flush();
        // A theft shows two floating texts. When nothing is taken there are none, so no text with
        // a zero sum appears.
        EXPECT_EQ(world.harness.client.floatingTexts.size(), test.taken > 0 ? 2u : 0u) << test.name;
    }
}

// A null target or location is refused before anything begins, so the power keeps its charge and
// makes no sound.
TEST(PowerKindModulesTest, ASpecialAbilityNeedsItsTargetOrLocation)
{
    PowerWorld world(holder("Saboteur", "SpecialAbility", "    SpecialPowerTemplate = PowerPlain\n"));
    SpecialPowerModule* power = world.make("Saboteur");
    world.at(40);
    EXPECT_FALSE(power->doSpecialPowerAtObject(nullptr, 0));
    EXPECT_FALSE(power->doSpecialPowerAtLocation(nullptr, SpecialPowerModuleInterface::NO_FACING, 0));
    EXPECT_TRUE(power->isReady()) << "nothing was started";
    EXPECT_TRUE(world.sounds().empty());
}

// --- Save ---

TEST(SpecialPowerModuleTest, TheSaveResumesAndRefusesABadPauseCountOrPercent)
{
    // The powers live in stores outside the bench, which reads only the holder's type each run.
    SpecialPowerStore powers;
    ScienceStore sciences;
    // The temporary harness is gone at the end of this statement, but the powers it read stay in
    // the two stores above. That is how the bench's own worlds can find PowerPlain.
    DamageTestHarness().loadDefinitions(POWERS);
    Tests::ModuleBenchCase bench;
    bench.definitions =
        holder("Hacker", "CashHackSpecialPower", "    SpecialPowerTemplate = PowerPlain\n    MoneyAmount = 10\n");
    bench.typeName = "Hacker";
    bench.moduleTag = "ModuleTag_Power";
    // Pausing twice at a frame other than 0 gives the saved pause count and pause frame values
    // that a fresh module would not have, so a field lost in the save would show.
    bench.setup = [](DamageTestHarness& harness, Object& hacker) {
        harness.logic.setFrame(5);
        auto* power = DamageTestHarness::module<SpecialPowerModule>(&hacker);
        power->pauseCountdown(true);
        power->pauseCountdown(true);
    };
    Tests::checkSaveRoundTrip(bench);

    const std::vector<uint8_t> saved = Tests::runModuleBench(bench).savedAtSplit;
    // These three fields of four bytes each end the save, so offsets are counted from its end. A
    // field added after them would shift the offsets; the check below guards the position by
    // expecting the 2 of the double pause.
    const size_t pauseCount = saved.size() - 12; // pause count, pause frame, paused percent
    ASSERT_EQ(saved[pauseCount], 2u);
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"negative pause count", pauseCount, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"paused percent not a number", saved.size() - 4, {0x00, 0x00, 0xC0, 0x7F}},
    };
    for (const Case& test : cases) {
        std::vector<uint8_t> bad = saved;
        // The bytes are overwritten in place and the length stays the same, so the load is refused
        // for the value and not for a short or overlong save.
        std::copy(test.bytes.begin(), test.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(test.offset));
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(bench.definitions);
        auto* power = DamageTestHarness::module<SpecialPowerModule>(harness.place("Hacker", 1, {}));
        EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*power, bad); }), XFER_STATUS_BAD_VALUE) << test.name;
    }
}

TEST(SpecialPowerModuleTest, ALoadedSharedPublicTimerIsShownAgain)
{
    PowerWorld world(holder("Silo", "SpecialAbility", "    SpecialPowerTemplate = PowerShared\n"));
    SpecialPowerModule* power = world.make("Silo");
    world.harness.queue.flush();
    // Building the silo has already shown the timer once. The list is emptied so that what follows
    // comes from loadPostProcess() alone.
    world.harness.client.superweaponCalls.clear();
    power->loadPostProcess();
    world.harness.queue.flush();
    const std::string id = std::to_string(power->getObject()->getID());
    EXPECT_EQ(world.harness.client.superweaponCalls, (std::vector<std::string>{"add 1 " + id}));
    power->pauseCountdown(true);
    power->loadPostProcess();
    world.harness.queue.flush();
    // The pause matters here even though a shared power ignores it for readiness: the second
    // loadPostProcess() adds no call, and the count stays at 1.
    EXPECT_EQ(world.harness.client.superweaponCalls.size(), 1u) << "not while paused";
}

} // namespace

namespace {

TEST(SpecialPowerModuleTest, TheObjectsSpecialPowerBitsFollowItsModulesAndItsSave)
{
    // Two power modules on one object, each setting the bit of its own power's kind. PowerShared
    // has no Enum line, so its bit is SPECIAL_INVALID.
    PowerWorld world("Object Silo\n  KindOf = STRUCTURE\n"
                     "  Behavior = SpecialAbility ModuleTag_Nuke\n    SpecialPowerTemplate = PowerNuke\n  End\n"
                     "  Behavior = CashHackSpecialPower ModuleTag_Hack\n    SpecialPowerTemplate = PowerShared\n  End\n"
                     "End\n");
    Object* silo = world.harness.place("Silo", 1, {});
    Object* target = world.harness.place("Target", 1, {50.0f, 0.0f, 0.0f});
    const int32_t nuke = world.powers.findTemplate("PowerNuke")->getSpecialPowerType();
    EXPECT_TRUE(silo->hasSpecialPowerBit(nuke));
    EXPECT_TRUE(silo->hasSpecialPowerBit(SPECIAL_INVALID)) << "the shared power names no kind";
    EXPECT_FALSE(silo->hasSpecialPowerBit(nuke + 1));
    // The number of kinds is one past the last valid index; asking for it answers false.
    EXPECT_FALSE(silo->hasSpecialPowerBit(SPECIALPOWER_COUNT));
    EXPECT_TRUE(silo->hasAnySpecialPower());
    EXPECT_FALSE(target->hasAnySpecialPower());

    const std::vector<uint8_t> saved = Tests::savedBytes(*silo);
    const std::string text(saved.begin(), saved.end());
    // The kinds are saved by name rather than by bit position, so the names can be found as plain
    // text in the saved bytes.
    EXPECT_NE(text.find("SPECIAL_NEUTRON_MISSILE"), std::string::npos);
    EXPECT_NE(text.find("SPECIAL_INVALID"), std::string::npos);
}

} // namespace

namespace {

// Each list creates a type of its own, so a test can tell which list ran by looking for a Crate or
// a Barrel.
const char* const DROP_LISTS = "Object Crate\n  KindOf = CRATE\nEnd\n"
                               "Object Barrel\n  KindOf = CRATE\nEnd\n"
                               "ObjectCreationList OCL_Crate\n  CreateObject\n    ObjectNames = Crate\n"
                               "    Disposition = LIKE_EXISTING\n  End\nEnd\n"
                               "ObjectCreationList OCL_Barrel\n  CreateObject\n    ObjectNames = Barrel\n  End\nEnd\n";

// A PowerWorld with a Post whose OCL power uses OCL_Crate unless `lines` changes that. The pointer
// from c_str() stays valid because its temporary string lives until the base constructor's full
// expression ends, and holder() has copied the text by then.
struct DropWorld : PowerWorld {
    explicit DropWorld(const char* lines)
        : PowerWorld(
              std::string(DROP_LISTS) +
              holder("Post", "OCLSpecialPower",
                     (std::string("    SpecialPowerTemplate = PowerPlain\n    OCL = OCL_Crate\n") + lines).c_str()))
    {}
    // Returns the first object of that type in the logic's list, or null when there is none, which
    // the tests use as proof that nothing was created.
    const Object* find(const char* type) const
    {
        for (Object* o = harness.logic.getFirstObject(); o != nullptr; o = o->getNextObject())
            if (o->getTemplate()->getName() == type)
                return o;
        return nullptr;
    }
};

TEST(PowerKindModulesTest, AnOCLPowerStartsItsListWhereCreateLocationSays)
{
    enum Start { SOURCE_EDGE, TARGET_EDGE, TARGET, FAR_EDGE };
    struct Case {
        const char* location;
        Start start;
        float raise;
    };
    // `start` picks the point the list begins at, and `raise` is the height added to it. Two of
    // the locations start 300 above their point; the other four add nothing.
    const Case cases[] = {
        {"CREATE_AT_EDGE_NEAR_SOURCE", SOURCE_EDGE, 0.0f},
        {"CREATE_AT_EDGE_NEAR_TARGET", TARGET_EDGE, 0.0f},
        {"CREATE_AT_LOCATION", TARGET, 0.0f},
        {"CREATE_ABOVE_LOCATION", TARGET, 300.0f},
        {"CREATE_AT_EDGE_FARTHEST_FROM_TARGET", FAR_EDGE, 300.0f},
        {"USE_OWNER_OBJECT", TARGET, 0.0f},
    };
    for (const Case& test : cases) {
        DropWorld world((std::string("    CreateLocation = ") + test.location + "\n").c_str());
        SpecialPowerModule* power = world.make("Post");
        power->getObject()->setPosition(DamageTestHarness::at({-150.0f, 20.0f, 0.0f}));
        world.at(40);
        const Coord3D target = DamageTestHarness::at({30.0f, 40.0f, 0.0f});
        // The target is the default, and the edge cases replace it. The edge points come from the
        // terrain itself, so the expectation holds whatever the map's size.
        Coord3D expected = target;
        if (test.start == SOURCE_EDGE)
            TheTerrainLogic->findClosestEdgePoint(&expected, *power->getObject()->getPosition());
        else if (test.start == TARGET_EDGE)
            TheTerrainLogic->findClosestEdgePoint(&expected, target);
        else if (test.start == FAR_EDGE)
            TheTerrainLogic->findFarthestEdgePoint(&expected, target);
        expected.z += test.raise;
        EXPECT_TRUE(power->doSpecialPowerAtLocation(&target, SpecialPowerModuleInterface::NO_FACING, 0))
            << test.location;
        const Object* crate = world.find("Crate");
        ASSERT_NE(crate, nullptr) << test.location;
        EXPECT_FLOAT_EQ(crate->getPosition()->x, expected.x) << test.location;
        EXPECT_FLOAT_EQ(crate->getPosition()->y, expected.y) << test.location;
        EXPECT_FLOAT_EQ(crate->getPosition()->z, expected.z) << test.location;
        // USE_OWNER_OBJECT is the one setting here that marks the power as script only, yet when
        // called directly it still creates its crate at the target.
        EXPECT_EQ(power->isScriptOnly(), std::string(test.location) == "USE_OWNER_OBJECT") << test.location;
    }
}

TEST(PowerKindModulesTest, AnOCLPowerUsesTheFirstOwnedSciencesListAndDoesNothingWhilePaused)
{
    DropWorld world("    UpgradeOCL = SCIENCE_Hack1 OCL_Barrel\n");
    SpecialPowerModule* power = world.make("Post");
    world.at(40);
    power->pauseCountdown(true);
    EXPECT_FALSE(power->doSpecialPower(0));
    EXPECT_EQ(world.find("Crate"), nullptr);
    // The pause began and ended on frame 40, so it adds no delay and the power can be used
    // straight away.
    power->pauseCountdown(false);
    EXPECT_TRUE(power->doSpecialPower(0));
    ASSERT_NE(world.find("Crate"), nullptr) << "no science owned: the plain list";
    // With no target or location given, the list starts at the holder itself.
    EXPECT_EQ(world.find("Crate")->getPosition()->x, power->getObject()->getPosition()->x);
    world.harness.players.player(1).sciences.insert(world.sciences.scienceTypeOfName(AsciiString("SCIENCE_Hack1")));
    // The use at 40 recharges until 70, so the power is ready again at 80. The newly owned science
    // now selects OCL_Barrel.
    world.at(80);
    EXPECT_TRUE(power->doSpecialPowerAtObject(power->getObject(), 0));
    EXPECT_NE(world.find("Barrel"), nullptr);
}

} // namespace

namespace {

TEST(PowerKindModulesTest, DefectionLaunchAndBountyActOnlyWhenThePowerDoes)
{
    PowerWorld world(
        "Object Rocket\n  KindOf = PROJECTILE\nEnd\n" +
        holder("Agent", "DefectorSpecialPower", "    SpecialPowerTemplate = PowerPlain\n") +
        holder("Pad", "BaikonurLaunchPower", "    SpecialPowerTemplate = PowerPlain\n    DetonationObject = Rocket\n") +
        holder("Bank", "CashBountyPower", "    SpecialPowerTemplate = PowerPlain\n    Bounty = 20%\n"));
    // The clock is set before the agent is made, so its recharge runs from 40 to 70. The pause
    // below has no length and leaves that unchanged, and frame 80 is past it.
    world.at(40);
    SpecialPowerModule* agent = world.make("Agent");
    Object* target = world.harness.place("Target", 2, {80.0f, 0.0f, 0.0f});
    agent->pauseCountdown(true);
    EXPECT_FALSE(agent->doSpecialPowerAtObject(target, 0));
    EXPECT_EQ(target->getTeam(), &world.harness.players.player(2).team) << "a paused power makes nobody defect";
    agent->pauseCountdown(false);
    world.at(80);
    EXPECT_TRUE(agent->doSpecialPowerAtObject(target, 0));
    EXPECT_EQ(target->getTeam(), &world.harness.players.player(1).team);
    // Besides changing the team, the power leaves the target marked as a defector not yet
    // detected.
    EXPECT_TRUE(target->isUndetectedDefector());

    SpecialPowerModule* pad = world.make("Pad");
    world.at(200);
    const Coord3D there = DamageTestHarness::at({0.0f, 90.0f, 0.0f});
    pad->pauseCountdown(true);
    EXPECT_FALSE(pad->doSpecialPowerAtLocation(&there, SpecialPowerModuleInterface::NO_FACING, 0));
    EXPECT_EQ(world.count("Rocket"), 0) << "a paused launch creates nothing";
    pad->pauseCountdown(false);
    EXPECT_TRUE(pad->doSpecialPowerAtLocation(&there, SpecialPowerModuleInterface::NO_FACING, 0));
    EXPECT_EQ(world.count("Rocket"), 1);
    world.at(300);
    // Without a location the launch pad opens its door; the use with a location above is what
    // creates the DetonationObject.
    EXPECT_TRUE(pad->doSpecialPower(0));
    EXPECT_TRUE(pad->getObject()->getModelConditionFlags().test(ModelConditionFlags::bitOf("DOOR_1_OPENING")));

    Tests::FakePlayer& banker = world.harness.players.player(1);
    SpecialPowerModule* bank = world.make("Bank");
    EXPECT_EQ(banker.cashBounty, 0.0f) << "created without the power's science";
    // The bounty is granted by this call and not by the constructor. The 20% of the definition is
    // stored as the fraction 0.2.
    bank->onSpecialPowerCreation();
    EXPECT_FLOAT_EQ(banker.cashBounty, 0.2f);
    // The player's present bounty of 0.5 beats the 0.2 on offer, so another completed bank leaves
    // it alone.
    banker.cashBounty = 0.5f;
    bank->onSpecialPowerCreation();
    EXPECT_FLOAT_EQ(banker.cashBounty, 0.5f) << "a bounty is never lowered";
}

} // namespace

namespace {

TEST(PowerKindModulesTest, AFireWeaponPowerOrdersItsShotsAtTheTarget)
{
    // The fake needs a pool size row before an instance is made. The registry is reached through a
    // global function and outlives this test's world, hence the check for an existing row.
    if (!theMemoryPoolRegistry().hasPoolSizeRow("CommandRecordingAI"))
        theMemoryPoolRegistry().addPoolSizeRow("CommandRecordingAI", 256, 256);
    PowerWorld world("");
    // The fake AI is registered before the Gun is read, since the Gun's definition names
    // TestCommandAI.
    Tests::registerCreationFake<Tests::CommandRecordingAI>(world.harness.modules, MODULE_IFACE_UPDATE);
    world.harness.loadDefinitions(
        "Object Gun\n  KindOf = VEHICLE\n"
        "  Behavior = FireWeaponPower ModuleTag_Power\n    SpecialPowerTemplate = PowerPlain\n"
        "    MaxShotsToFire = 3\n  End\n"
        "  Behavior = TestCommandAI ModuleTag_AI\n  End\nEnd\n");
    SpecialPowerModule* power = world.make("Gun");
    auto* ai = DamageTestHarness::module<Tests::CommandRecordingAI>(power->getObject());
    ASSERT_NE(ai, nullptr);
    Object* target = world.harness.place("Target", 2, {60.0f, 0.0f, 0.0f});
    world.at(40);
    EXPECT_TRUE(power->doSpecialPowerAtObject(target, 0));
    world.at(80);
    const Coord3D there = DamageTestHarness::at({0.0f, 70.0f, 0.0f});
    EXPECT_TRUE(power->doSpecialPowerAtLocation(&there, SpecialPowerModuleInterface::NO_FACING, 0));
    // The paused call adds no command, so the list keeps the two from before: the attack on the
    // object first, then the one on the position.
    power->pauseCountdown(true);
    EXPECT_FALSE(power->doSpecialPower(0));
    ASSERT_EQ(ai->commands.size(), 2u) << "a paused power orders nothing";
    EXPECT_EQ(ai->commands[0].command, AICMD_ATTACK_OBJECT);
    EXPECT_EQ(ai->commands[0].object, target);
    EXPECT_EQ(ai->commands[1].command, AICMD_ATTACK_POSITION);
    EXPECT_EQ(ai->commands[1].position.y, there.y);
    for (const AICommandRecord& command : ai->commands) {
        // MaxShotsToFire travels as the command's integer, for object and position targets alike.
        // The source is CMD_FROM_AI, although the use was not started by an AI.
        EXPECT_EQ(command.integer, 3);
        EXPECT_EQ(command.source, CMD_FROM_AI);
    }
}

} // namespace

namespace {

// The action manager asks the real module: refused while recharging or paused when full, allowed
// when ready; an object without the power's kind is refused.
TEST(SpecialPowerModuleTest, TheActionManagerAllowsAPowerOnlyWhenItIsReady)
{
    PowerWorld world(holder("Silo", "SpecialAbility", "    SpecialPowerTemplate = PowerNuke\n"));
    ActionManager actions;
    const SpecialPowerTemplate* nuke = world.powers.findTemplate("PowerNuke");
    SpecialPowerModule* power = world.make("Silo");
    Object* silo = power->getObject();
    const Coord3D there = DamageTestHarness::at({100.0f, 0.0f, 0.0f});
    // Asks with all arguments fixed except the acting object, so a change in the answer comes from
    // the clock, the pause or the actor.
    const auto allowed = [&](const Object* actor) {
        return actions.canDoSpecialPowerAtLocation(actor, &there, CMD_FROM_PLAYER, nuke, nullptr, 0, true);
    };
    world.at(10);
    EXPECT_FALSE(allowed(silo)) << "recharging";
    // Frame 30 is the ready frame itself, and it already counts as ready.
    world.at(30);
    EXPECT_TRUE(allowed(silo));
    power->pauseCountdown(true);
    EXPECT_FALSE(allowed(silo)) << "paused when full";
    Object* target = world.harness.place("Target", 1, {});
    EXPECT_FALSE(allowed(target)) << "no power of that kind";
}

} // namespace

namespace {

// Data for the fake update module below. Its two fields let one type carry several modules that
// differ in the science they ask for and in their answer.
class IntentUpdateData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain)
    {
        // The row of nulls ends the table. The table is static, so its rows remain after the
        // function returns.
        static const FieldParse table[] = {
            {"ExtraScience", &INI::parseScience, nullptr, MODULE_DATA_OFFSET(IntentUpdateData, extraScience)},
            {"Accepts", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(IntentUpdateData, accepts)},
            {nullptr, nullptr, nullptr, 0},
        };
        chain.add(table, 0);
    }
    // -1 means that no extra science is needed: the modules without an ExtraScience line are
    // offered the power although the player owns no science.
    ScienceType extraScience = -1;
    bool accepts = false;
};

// An update module that records the initiations it is offered and answers its data's Accepts.
class IntentUpdate : public SpecialPowerUpdateModule {
    MODULE_GLUE(IntentUpdate, IntentUpdateData)
public:
    IntentUpdate(Thing* thing, const ModuleData* data) : SpecialPowerUpdateModule(thing, data) {}
    // Sleeping forever keeps the module out of the frame updates; it acts just when an initiation
    // reaches it.
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    ScienceType getExtraRequiredScience() const override { return getData().extraScience; }
    bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate*, const Object* target, const Coord3D* location,
                                        const Waypoint*, uint32_t) override
    {
        // The offer is recorded before the answer, so refused ones count as well. The location is
        // copied because the pointer belongs to the caller, and a null one becomes an empty
        // optional.
        offers.push_back({target, location != nullptr ? std::optional<Coord3D>(*location) : std::nullopt});
        return getData().accepts;
    }
    bool isSpecialAbility() const override { return false; }
    bool hasOverridableDestination() const override { return false; }
    void setSpecialPowerOverridableDestination(const Coord3D*) override {}
    bool isPowerCurrentlyInUse(const CommandButton*) const override { return false; }

    struct Offer {
        const Object* target;
        std::optional<Coord3D> location;
    };
    std::vector<Offer> offers;
};

TEST(SpecialPowerModuleTest, AnInitiationGoesToTheFirstUpdateModuleThatPassesItsScienceAndAccepts)
{
    if (!theMemoryPoolRegistry().hasPoolSizeRow("IntentUpdate"))
        theMemoryPoolRegistry().addPoolSizeRow("IntentUpdate", 32, 32);
    PowerWorld world("");
    // Both interface flags are given: the module is an update module, and it also has to be found
    // when the power looks for someone to take the initiation.
    Tests::registerCreationFake<IntentUpdate>(world.harness.modules, MODULE_IFACE_UPDATE | MODULE_IFACE_SPECIAL_POWER);
    world.harness.loadDefinitions(
        "Object Striker\n  KindOf = STRUCTURE\n"
        "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerPlain\n  End\n"
        "  Behavior = IntentUpdate ModuleTag_Gated\n    ExtraScience = SCIENCE_Hack1\n"
        "    Accepts = Yes\n  End\n"
        "  Behavior = IntentUpdate ModuleTag_Refuses\n  End\n"
        "  Behavior = IntentUpdate ModuleTag_Takes\n    Accepts = Yes\n  End\n"
        "  Behavior = IntentUpdate ModuleTag_Last\n    Accepts = Yes\n  End\nEnd\n");
    SpecialPowerModule* power = world.make("Striker");
    Object* striker = power->getObject();
    // The cast is unchecked, so the tag passed in must name an IntentUpdate that the Striker
    // really has.
    const auto offers = [&](const char* tag) {
        return static_cast<IntentUpdate*>(Tests::findModuleByTag(*striker, tag))->offers.size();
    };
    Object* target = world.harness.place("Target", 2, {90.0f, 0.0f, 0.0f});
    world.at(40);
    EXPECT_TRUE(power->doSpecialPowerAtObject(target, 0));
    // The walk follows the order of the definition. Gated is passed over without being asked,
    // Refuses is asked and declines, Takes accepts, and Last is never reached.
    EXPECT_EQ(offers("ModuleTag_Gated"), 0u) << "its science is not owned";
    EXPECT_EQ(offers("ModuleTag_Refuses"), 1u);
    EXPECT_EQ(offers("ModuleTag_Takes"), 1u);
    EXPECT_EQ(offers("ModuleTag_Last"), 0u) << "the walk stops at the first that accepts";
    const auto* taken = static_cast<IntentUpdate*>(Tests::findModuleByTag(*striker, "ModuleTag_Takes"));
    EXPECT_EQ(taken->offers[0].target, target);
    EXPECT_FALSE(taken->offers[0].location.has_value()) << "an object target comes without a location";

    world.harness.players.player(1).sciences.insert(world.sciences.scienceTypeOfName(AsciiString("SCIENCE_Hack1")));
    world.at(80);
    const Coord3D there = DamageTestHarness::at({0.0f, 60.0f, 0.0f});
    EXPECT_TRUE(power->doSpecialPowerAtLocation(&there, SpecialPowerModuleInterface::NO_FACING, 0));
    EXPECT_EQ(offers("ModuleTag_Gated"), 1u) << "owned now";
    // Gated now comes first and accepts, so the walk ends there and Refuses keeps its count of 1
    // from the earlier use.
    EXPECT_EQ(offers("ModuleTag_Refuses"), 1u);
    const auto* gated = static_cast<IntentUpdate*>(Tests::findModuleByTag(*striker, "ModuleTag_Gated"));
    ASSERT_TRUE(gated->offers[0].location.has_value());
    EXPECT_EQ(gated->offers[0].location->y, there.y);
}

} // namespace

namespace {

TEST(PowerKindModulesTest, SpyVisionLastsLongerPerPassengerUpToItsCap)
{
    struct Case {
        const char* name;
        bool container;
        const char* maxDuration;
        uint32_t frames;
    };
    // The base of 1000 ms is 30 frames and each passenger adds 2000 ms, or 60 frames. Two
    // passengers make 150, which stays below the cap of 300 frames but is cut to 90 by a cap of
    // 3000 ms.
    const Case cases[] = {
        {"no container: the base alone", false, "2000", 30},
        {"two passengers under the cap", true, "10000", 30 + 2 * 60},
        {"capped", true, "3000", 90},
        {"a cap of 0 is no cap", true, "0", 30 + 2 * 60},
    };
    for (const Case& test : cases) {
        // For a container the extra text closes the power's block and opens a TestContain block,
        // which the End added by holder() then closes.
        PowerWorld world(holder("Van", "SpyVisionSpecialPower",
                                (std::string("    SpecialPowerTemplate = PowerPlain\n    BaseDuration = 1000\n"
                                             "    BonusDurationPerCaptured = 2000\n    MaxDuration = ") +
                                 test.maxDuration + "\n" +
                                 (test.container ? "  End\n  Behavior = TestContain ModuleTag_Contain\n" : ""))
                                    .c_str()));
        auto* power = static_cast<SpyVisionSpecialPower*>(world.make("Van"));
        // The lookup gives null for the type without a container, and no passengers are added.
        // Otherwise they are put straight into the fake's list, without any entering.
        if (auto* contain = DamageTestHarness::module<Tests::TestContain>(power->getObject()))
            for (int i = 0; i < 2; ++i)
                contain->contained.push_back(world.harness.place("Target", 1, {}));
        EXPECT_EQ(power->getVisionDuration(), test.frames) << test.name;
    }
}

TEST(PowerKindModulesTest, SpyVisionSwitchesTheObjectsSpyVisionUpdateOnOnlyWhenThePowerActs)
{
    PowerWorld world("Object Van\n  KindOf = STRUCTURE\n  Behavior = SpyVisionSpecialPower ModuleTag_Power\n"
                     "    SpecialPowerTemplate = PowerPlain\n    BaseDuration = 1000\n  End\n"
                     "  Behavior = SpyVisionUpdate ModuleTag_Vision\n  End\nEnd\n");
    SpecialPowerModule* power = world.make("Van");
    // The power and the update are separate modules of the same object: the power decides when to
    // look and for how long, the update keeps the vision on.
    auto* vision = DamageTestHarness::module<SpyVisionUpdate>(power->getObject());
    ASSERT_NE(vision, nullptr);
    world.at(100);
    power->pauseCountdown(true);
    EXPECT_FALSE(power->doSpecialPower(0));
    EXPECT_FALSE(vision->isVisionOn()) << "a paused power switches nothing on";
    power->pauseCountdown(false);
    ASSERT_TRUE(power->doSpecialPower(0));
    EXPECT_TRUE(vision->isVisionOn());
    // BaseDuration of 1000 ms is 30 frames from the use at 100. With no container on this Van
    // there is no bonus.
    EXPECT_EQ(vision->getDeactivateFrame(), 100u + 30u) << "on for the power's vision time";
}

} // namespace

namespace {

// PowerInstant has no ReloadTime, so it is ready from the start and the usual division of the
// remaining frames by the reload time has no meaning.
TEST(SpecialPowerModuleTest, APowerWithoutReloadTimeThatAScriptPushedOnIsNotReady)
{
    PowerWorld world(holder("Tower", "SpecialAbility", "    SpecialPowerTemplate = PowerInstant\n"));
    SpecialPowerModule* power = world.make("Tower");
    world.at(10);
    EXPECT_EQ(power->getPercentReady(), 1.0f);
    // Stands in for a script moving the ready frame. With no reload time to measure against, the
    // percentage is 0 until frame 50 and 1 from then on, with nothing in between.
    power->setReadyFrame(50);
    EXPECT_FALSE(power->isReady());
    EXPECT_EQ(power->getPercentReady(), 0.0f) << "no division by a zero reload time";
    world.at(50);
    EXPECT_EQ(power->getPercentReady(), 1.0f);
}

} // namespace

namespace {

// This kind hands the work to two other modules of the cleaner: the cleanup update gets the area,
// and the AI gets the order to walk there. The usual steps of an initiation are left out, though
// the call still returns true.
TEST(PowerKindModulesTest, ACleanupAreaPowerSendsTheCleanerWithoutRechargeOrAnnouncement)
{
    PowerWorld world("Object Cleaner\n  KindOf = INFANTRY\n"
                     "  Behavior = CleanupAreaPower ModuleTag_Power\n    SpecialPowerTemplate = PowerPlain\n"
                     "    MaxMoveDistanceFromLocation = 80\n  End\n"
                     "  Behavior = CleanupHazardUpdate ModuleTag_Cleanup\n  End\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
    SpecialPowerModule* power = world.make("Cleaner");
    ASSERT_NE(power, nullptr);
    Object* cleaner = power->getObject();
    auto* cleanup = DamageTestHarness::module<CleanupHazardUpdate>(cleaner);
    auto* ai = DamageTestHarness::module<Tests::TestAIUpdate>(cleaner);
    world.at(40);
    const Coord3D there = DamageTestHarness::at({0.0f, 70.0f, 0.0f});
    EXPECT_TRUE(power->doSpecialPowerAtLocation(&there, SpecialPowerModuleInterface::NO_FACING, 0));
    EXPECT_TRUE(cleanup->hasCleanupArea());
    ASSERT_EQ(ai->commands.size(), 1u);
    EXPECT_EQ(ai->commands[0].command, AICMD_MOVE_TO_POSITION);
    EXPECT_EQ(ai->commands[0].position.y, there.y);
    EXPECT_EQ(ai->commands[0].source, CMD_FROM_AI);
    // 30 is left over from the recharge begun at construction; a recharge started by this use at
    // frame 40 would have made it 70.
    EXPECT_EQ(power->getReadyFrame(), 30u) << "no recharge starts";
    EXPECT_TRUE(world.sounds().empty()) << "no initiate sound";
    EXPECT_TRUE(world.harness.scripts.triggeredSpecialPowers.empty()) << "no announcement";
    EXPECT_EQ(world.count("Viewer"), 0) << "no view object";
}

} // namespace
