// A player's progression: skill points and ranks, sciences, build rules, cost changes, battle plans,
// the shortcut special-power queries, the upgrade centre's map overrides, the score keeper and the
// progression's part of the player's save.

#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/ProductionTestModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs a real GamePlayer through its progression rules on small definition texts held in memory.
// ProgressionMatch is the common fixture: its SetUp loads the stores, then the object types, then
// the sides, and newGame builds four players from them. The tests mostly act on player 1, the
// local human, and read back its state or what the harness recorded of announcements, script
// notices and messages. The queued records are read after a flush of the queue. The save tests
// write the player to a byte vector, alter some bytes and load them into the same player.
const char* const PROGRESSION_STORES =
    "Science SCIENCE_Base\nEnd\n"
    "Science SCIENCE_R1\nEnd\n"
    "Science SCIENCE_R2\nEnd\n"
    "Science SCIENCE_R3\nEnd\n"
    "Science SCIENCE_Free\nEnd\n"
    "Science SCIENCE_Buy\n  SciencePurchasePointCost = 1\n"
    "  PrerequisiteSciences = SCIENCE_R1\nEnd\n"
    "Science SCIENCE_Other\n  SciencePurchasePointCost = 1\nEnd\n"
    "Science SCIENCE_Locked\n  SciencePurchasePointCost = 1\n"
    "  PrerequisiteSciences = SCIENCE_R3\nEnd\n"
    "Science SCIENCE_Dear\n  SciencePurchasePointCost = 50\nEnd\n"
    "Rank 1\n  SkillPointsNeeded = 0\n  SciencesGranted = SCIENCE_R1\nEnd\n"
    "Rank 2\n  SkillPointsNeeded = 10\n  SciencesGranted = SCIENCE_R2\n"
    "  SciencePurchasePointsGranted = 1\nEnd\n"
    "Rank 3\n  SkillPointsNeeded = 20\n  SciencesGranted = SCIENCE_R3\n"
    "  SciencePurchasePointsGranted = 2\nEnd\n"
    "Rank 4\n  SkillPointsNeeded = 30\n  SciencePurchasePointsGranted = 3\nEnd\n"
    "Rank 5\n  SkillPointsNeeded = 40\nEnd\n"
    "Rank 6\nEnd\n"
    "Rank 7\n  SkillPointsNeeded = 60\nEnd\n"
    "SpecialPower PowerPlain\n  Enum = SPECIAL_BATTLESHIP_BOMBARDMENT\nEnd\n"
    "SpecialPower PowerShared\n  Enum = SPECIAL_SCUD_STORM\n  SharedSyncedTimer = Yes\nEnd\n"
    "PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 300\n"
    "  IntrinsicSciences = SCIENCE_Base\n  IntrinsicSciencePurchasePoints = 1\nEnd\n";

// The types differ just where the tests need it. Tank and Depot carry SCORE and TechHut does not,
// which decides what the score keeper counts. Limited, Barracks and Trooper carry the count
// limits, and Uplink and Silo differ in whether their power shares one timer.
const char* const PROGRESSION_TYPES =
    "Object Tank\n  KindOf = VEHICLE SCORE\n  BuildCost = 300\n"
    "  ExperienceValue = 7 14 21 28\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
    "Object Shell\n  KindOf = PROJECTILE\nEnd\n"
    "Object Depot\n  KindOf = STRUCTURE SCORE\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
    "Object TechHut\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
    "Object Limited\n  KindOf = VEHICLE\n  Buildable = Ignore_Prerequisites\n"
    "  MaxSimultaneousOfType = 1\nEnd\n"
    "Object Robot\n  KindOf = VEHICLE\n  Buildable = Only_By_AI\nEnd\n"
    "Object Barracks\n  KindOf = STRUCTURE\n  MaxSimultaneousOfType = 2\n"
    "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n"
    "Object Trooper\n  KindOf = INFANTRY\n  MaxSimultaneousOfType = 2\nEnd\n"
    "Object Uplink\n  KindOf = STRUCTURE\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = PowerPlain\n  End\nEnd\n"
    "Object Silo\n  KindOf = STRUCTURE\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = PowerShared\n  End\nEnd\n";

// A match of the neutral side, PlyrA (human, local), PlyrB (human) and PlyrC (computer), enemies of
// each other, with the progression stores.
class ProgressionMatch : public ::testing::Test {
protected:
    // The order matters: the object types name module kinds and special powers that must be known
    // before they load, and newGame needs the complete sides list. Each ASSERT ends the set-up
    // early, so a test never runs on half-loaded definitions.
    void SetUp() override
    {
        TheUpgradeCenter = &upgrades;
        // Barracks, Uplink and Silo name the TestProduction and TestSpecialPower behaviours, so
        // these kinds are registered before PROGRESSION_TYPES is loaded.
        Tests::registerProductionTestModules(h.modules);
        // The loader answers with an error text, and an empty text means that everything was
        // accepted.
        ASSERT_EQ(Tests::loadDefinitions(PROGRESSION_STORES), "");
        h.load(PROGRESSION_TYPES);
        // The neutral side goes in first and so takes index 0. PlyrA, PlyrB and PlyrC follow as 1,
        // 2 and 3, the indices used throughout the tests.
        sides.addSide(world.side("", "", false));
        for (const char* name : {"PlyrA", "PlyrB", "PlyrC"}) {
            NameKeyDictionary entry = world.side(name, "FactionBlue", std::string(name) != "PlyrC");
            // Each side gets the same list, its own name included, which saves building a separate
            // list of the other two for each.
            entry.setAsciiString(world.keys.nameToKey("playerEnemies"), AsciiString("PlyrA PlyrB PlyrC"));
            sides.addSide(entry);
        }
        world.players.newGame();
        ASSERT_EQ(world.players.getPlayerCount(), 4);
    }
    // The logic is reset while TheUpgradeCenter still points at the fixture's member. The pointer
    // is cleared afterwards, because the member it names dies with the fixture.
    void TearDown() override
    {
        h.logic.reset();
        TheUpgradeCenter = nullptr;
    }

    // Dereferences without a check, so the index must be one of the four players, 0 to 3.
    GamePlayer& player(int32_t index) { return *world.players.playerAt(index); }
    GamePlayer& human() { return player(1); }
    // The owner follows from the team: the object is created on the player's default team. The
    // status bits are handed over at creation, so a building frame is under construction from the
    // start.
    Object* own(const char* type, int32_t index, uint64_t status = 0)
    {
        return h.create(type, player(index).getDefaultTeam(), status);
    }
    // A science is identified by the name key of its name, so a test can build the value without
    // asking the science store.
    ScienceType science(const char* name) { return static_cast<ScienceType>(world.keys.nameToKey(name)); }
    // Keeps the order of the names. The tests compare whole vectors, so they check the order in
    // which sciences were granted as well as which ones.
    std::vector<ScienceType> sciences(std::initializer_list<const char*> names)
    {
        std::vector<ScienceType> found;
        for (const char* name : names)
            found.push_back(science(name));
        return found;
    }
    // Joins the named kinds into one mask; {"VEHICLE", "SCORE"} gives a mask with both bits set.
    static KindOfMaskType kinds(std::initializer_list<const char*> names)
    {
        KindOfMaskType mask;
        for (const char* name : names)
            mask.set(KindOfMaskType::bitOf(name));
        return mask;
    }

    // Members are destroyed in reverse order of declaration. The stores and the upgrade centre
    // stand before the harness and the player world, so they outlive the objects and players that
    // refer to their templates.
    ScienceStore scienceStore;
    RankInfoStore rankStore;
    SpecialPowerStore powerStore;
    UpgradeCenter upgrades;
    Tests::LogicTestHarness h;
    Tests::PlayerWorld world;
    SidesList sides;
};

// --- Skill points and ranks ---

using SkillPointsTest = ProgressionMatch;

// addSkillPoints answers whether the rank rose, not whether points were added. That is why the
// first call is expected to be false although it adds 5 points: rank 2 needs 10.
TEST_F(SkillPointsTest, PointsAreScaledRoundedUpAndZeroGivesNothing)
{
    GamePlayer& p = human();
    p.setSkillPointsModifier(1.5f);
    EXPECT_FALSE(p.addSkillPoints(3));
    EXPECT_EQ(p.getSkillPoints(), 5); // 4.5 rounded up
    EXPECT_FALSE(p.addSkillPoints(0));
    p.setSkillPointsModifier(0.0f);
    // The factor applies before the thresholds are looked at: 100 * 0 adds nothing, while 100
    // unscaled points would pass the threshold of each rank that has one.
    EXPECT_FALSE(p.addSkillPoints(100));
    EXPECT_EQ(p.getSkillPoints(), 5);
    EXPECT_EQ(p.getRankLevel(), 1);
}

// The thresholds are inclusive. 30 points pass 10 and 20 and exactly meet 30, so one call climbs
// from rank 1 to rank 4 and each level passed gives its own grants.
TEST_F(SkillPointsTest, ThreeLevelsAtOnceGrantEachLevel)
{
    GamePlayer& p = human();
    // The intrinsic science of the player template comes first, followed by the grant of rank 1,
    // which a new player already holds.
    EXPECT_EQ(p.getSciences(), sciences({"SCIENCE_Base", "SCIENCE_R1"}));
    EXPECT_EQ(p.getSciencePurchasePoints(), 1);
    // Starting the match may already have filled these records; emptied here, they hold what this
    // one call causes.
    h.client.announcements.clear();
    h.scripts.sciencesGained.clear();
    EXPECT_TRUE(p.addSkillPoints(30));
    h.queue.flush();
    EXPECT_EQ(p.getRankLevel(), 4);
    EXPECT_EQ(p.getSciences(), sciences({"SCIENCE_Base", "SCIENCE_R1", "SCIENCE_R2", "SCIENCE_R3"}));
    // One intrinsic point from the template, then 1, 2 and 3 from ranks 2, 3 and 4, which makes 7.
    EXPECT_EQ(p.getSciencePurchasePoints(), 1 + 1 + 2 + 3);
    EXPECT_EQ(p.levelUpAnnouncements(), 3);
    EXPECT_EQ(h.client.announcements, (std::vector<int32_t>{40, 40, 40})); // the local player hears them
    // The scripts heard of each level's science.
    EXPECT_EQ(h.scripts.sciencesGained,
              (std::vector<std::pair<int32_t, ScienceType>>{{1, science("SCIENCE_R2")}, {1, science("SCIENCE_R3")}}));
}

// Covers the limit from above, its removal and a limit of 0 in one run, so each step starts from
// the rank and points the previous one left.
TEST_F(SkillPointsTest, RankLimitAndALevelWithoutThresholdEndTheLoop)
{
    // Above the limit lies a level without a threshold: a level-up there changes nothing.
    h.logic.setRankLevelLimit(5);
    GamePlayer& p = human();
    // 1000 points would reach the last rank. The limit of 5 stops the climb there, and the surplus
    // is dropped rather than kept for later.
    EXPECT_TRUE(p.addSkillPoints(1000));
    EXPECT_EQ(p.getRankLevel(), 5);
    EXPECT_EQ(p.getSkillPoints(), 40); // held at the limit's threshold
    // Points added at the limit are lost too: the total stays at 40. The next step depends on
    // this, since it counts up from exactly 40.
    p.addSkillPoints(1000);
    EXPECT_EQ(p.getRankLevel(), 5);
    EXPECT_EQ(p.getSkillPoints(), 40);

    // Without the limit the level without a threshold is passed on the way to the last one.
    h.logic.setRankLevelLimit(1000);
    // 40 + 20 = 60, the threshold of rank 7. Rank 6 defines no threshold and does not stop the
    // climb.
    EXPECT_TRUE(p.addSkillPoints(20));
    EXPECT_EQ(p.getRankLevel(), 7);
    EXPECT_EQ(p.getSkillPoints(), 60);
    // At the last rank there is no next threshold, and the answer is the largest signed 32-bit
    // number, which no total can exceed.
    EXPECT_EQ(p.getSkillPointsForNextRank(), 0x7FFFFFFF);
    // A limit below 1 counts as 1.
    h.logic.setRankLevelLimit(0);
    // The wanted rank 3 is cut to the limit, which counts as 1. The answer is still true, because
    // the rank did change, from 7 to 1.
    EXPECT_TRUE(p.setRankLevel(3));
    EXPECT_EQ(p.getRankLevel(), 1);
}

// A lower rank is not reached by taking grants back one at a time. The player starts again from
// the template and rank 1 and climbs to the wanted rank, so bought sciences and the points spent
// on them vanish alike.
TEST_F(SkillPointsTest, LoweringTheRankRebuildsFromLevelOne)
{
    GamePlayer& p = human();
    ASSERT_TRUE(p.setRankLevel(3));
    // At rank 3 the player holds 1 + 1 + 2 = 4 purchase points, and this purchase costs one of
    // them.
    p.purchaseScience(science("SCIENCE_Buy"));
    EXPECT_TRUE(p.hasScience(science("SCIENCE_Buy")));
    EXPECT_TRUE(p.setRankLevel(2));
    EXPECT_EQ(p.getRankLevel(), 2);
    EXPECT_EQ(p.getSciences(), sciences({"SCIENCE_Base", "SCIENCE_R1", "SCIENCE_R2"}));
    // The template's point and the one from rank 2. The remaining 3 points of rank 3 are not
    // carried over, nor is the spent one refunded on top.
    EXPECT_EQ(p.getSciencePurchasePoints(), 1 + 1);
    // The skill points are set to the threshold of the new rank, so the next level is as far away
    // as for a player who has just reached rank 2.
    EXPECT_EQ(p.getSkillPoints(), 10);
    // Asking for the present rank changes nothing and answers false.
    EXPECT_FALSE(p.setRankLevel(2));
}

// Each refusal is set up so that one condition fails while the others hold. SCIENCE_Other costs 1
// and has no prerequisite, so with 2 points only its availability can refuse it.
TEST_F(SkillPointsTest, PurchaseRefusals)
{
    GamePlayer& p = human();
    ASSERT_TRUE(p.setRankLevel(2)); // 2 points, SCIENCE_R1 and SCIENCE_R2
    p.setScienceAvailability(science("SCIENCE_Other"), 1);
    EXPECT_FALSE(p.canPurchaseScience(science("SCIENCE_Other"))); // disabled
    // Scripts give the availability by name. Hidden and disabled are separate values: both block
    // the purchase, but each answers only its own query.
    p.setScienceAvailability(science("SCIENCE_Other"), GamePlayer::scienceAvailabilityFromName(AsciiString("hidden")));
    EXPECT_TRUE(p.isScienceHidden(science("SCIENCE_Other")));
    EXPECT_FALSE(p.isScienceDisabled(science("SCIENCE_Other")));
    EXPECT_FALSE(p.canPurchaseScience(science("SCIENCE_Other"))); // hidden
    p.setScienceAvailability(science("SCIENCE_Other"), 0);
    EXPECT_TRUE(p.canPurchaseScience(science("SCIENCE_Other")));
    // An unknown name gives -1, which is none of the values 0, 1 and 2 used for available,
    // disabled and hidden.
    EXPECT_EQ(GamePlayer::scienceAvailabilityFromName(AsciiString("Gone")), -1);

    EXPECT_FALSE(p.canPurchaseScience(science("SCIENCE_Locked"))); // lacks SCIENCE_R3
    EXPECT_FALSE(p.canPurchaseScience(science("SCIENCE_Free")));   // cost 0
    EXPECT_FALSE(p.canPurchaseScience(science("SCIENCE_Dear")));   // above the points
    EXPECT_FALSE(p.canPurchaseScience(SCIENCE_INVALID));
    // SCIENCE_Buy needs SCIENCE_R1, which rank 1 granted, and costs 1, so the 2 points become 1.
    p.purchaseScience(science("SCIENCE_Buy"));
    EXPECT_EQ(p.getSciencePurchasePoints(), 1);
    EXPECT_FALSE(p.canPurchaseScience(science("SCIENCE_Buy"))); // owned
    // purchaseScience applies the same conditions itself: a price of 50 against 1 point leaves
    // both the sciences and the points untouched.
    p.purchaseScience(science("SCIENCE_Dear"));
    EXPECT_FALSE(p.hasScience(science("SCIENCE_Dear")));
    EXPECT_EQ(p.getSciencePurchasePoints(), 1);
}

// The second argument is the victim, and it alone decides the gain here. A fresh Tank gives 7, the
// first of its four experience values.
TEST_F(SkillPointsTest, KillsGiveTheVictimsValueUnlessUnderConstruction)
{
    Object* tank = own("Tank", 2);
    Object* frame = own("Tank", 2, objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    human().addSkillPointsForKill(*tank, *frame);
    EXPECT_EQ(human().getSkillPoints(), 0);
    human().addSkillPointsForKill(*tank, *tank);
    EXPECT_EQ(human().getSkillPoints(), 7);
}

// --- Build rules and cost changes ---

using BuildRulesTest = ProgressionMatch;

// canBuildMoreOfType looks at the count limit alone, while canBuild combines the buildable status,
// the player's permissions and the rest. The two can therefore disagree about the same type.
TEST_F(BuildRulesTest, BuildableStatusAndCountLimits)
{
    GamePlayer& p = human();
    own("Limited", 1);
    // One Limited is owned and the limit is 1, so the count is used up.
    EXPECT_FALSE(p.canBuildMoreOfType(h.thing("Limited")));
    EXPECT_TRUE(p.canBuild(h.thing("Limited"))); // prerequisites and limit ignored
    // Robot is marked Only_By_AI. The human is refused here, and the computer player is accepted
    // below for the same type.
    EXPECT_FALSE(p.canBuild(h.thing("Robot")));
    player(3).setCanBuildUnits(true); // a computer that is no skirmish opponent builds no units
    EXPECT_TRUE(player(3).canBuild(h.thing("Robot")));
    p.setCanBuildUnits(false);
    // Ignore_Prerequisites does not lift the player's own ban on units, so the type allowed a
    // moment ago is now refused.
    EXPECT_FALSE(p.canBuild(h.thing("Limited")));
    EXPECT_FALSE(p.canBuild(nullptr));

    // A structure counts its own type only; a unit also what the producers have queued.
    Object* barracks = own("Barracks", 1);
    // The cast reaches the test module's unit list, so the queue can be filled directly without
    // running a real production.
    auto* production = dynamic_cast<Tests::TestProduction*>(barracks->findProductionUpdate());
    ASSERT_NE(production, nullptr);
    // One Barracks stands and one is queued. Counting both would reach the limit of 2, so the true
    // answer below shows that the queue is ignored for structures.
    production->units.emplace_back(h.thing("Barracks"), 1);
    EXPECT_TRUE(p.canBuildMoreOfType(h.thing("Barracks")));
    own("Trooper", 1);
    EXPECT_TRUE(p.canBuildMoreOfType(h.thing("Trooper")));
    // One Trooper owned and two queued make 3, at or above the limit of 2. The queued Barracks
    // does not enter this count, since the types differ.
    production->units.emplace_back(h.thing("Trooper"), 2);
    EXPECT_FALSE(p.canBuildMoreOfType(h.thing("Trooper")));

    // The price is 300. Having exactly that much is enough, and one less is not.
    p.getMoney().setAmount(300);
    EXPECT_TRUE(p.canAfford(h.thing("Tank")));
    p.getMoney().setAmount(299);
    EXPECT_FALSE(p.canAfford(h.thing("Tank")));
}

// An entry is identified by its kinds together with its amount. Adding the same pair again raises
// a reference count, and removing takes one reference back until the entry disappears with the
// last.
TEST_F(BuildRulesTest, KindOfCostChangesShareEntries)
{
    GamePlayer& p = human();
    p.addKindOfProductionCostChange(kinds({"VEHICLE"}), 0.1f);
    p.addKindOfProductionCostChange(kinds({"VEHICLE"}), 0.1f);
    ASSERT_EQ(p.kindOfProductionChanges().size(), 1u);
    EXPECT_EQ(p.kindOfProductionChanges()[0].references, 2u);
    p.addKindOfProductionCostChange(kinds({"SCORE"}), -0.25f);
    // An entry applies when the queried kinds contain its own, and the factors multiply: 1.1 *
    // 0.75 = 0.825. The VEHICLE entry has two references but counts once, otherwise the first
    // factor would be 1.21.
    EXPECT_FLOAT_EQ(p.getProductionCostChangeBasedOnKindOf(kinds({"VEHICLE", "SCORE", "INFANTRY"})), 1.1f * 0.75f);
    EXPECT_FLOAT_EQ(p.getProductionCostChangeBasedOnKindOf(kinds({"INFANTRY"})), 1.0f);
    p.removeKindOfProductionCostChange(kinds({"VEHICLE"}), 0.5f); // unknown: nothing
    p.removeKindOfProductionCostChange(kinds({"VEHICLE"}), 0.1f);
    EXPECT_EQ(p.kindOfProductionChanges()[0].references, 1u);
    p.removeKindOfProductionCostChange(kinds({"VEHICLE"}), 0.1f);
    // The second matching removal took the last reference and erased the VEHICLE entry; the one
    // left is the SCORE entry.
    EXPECT_EQ(p.kindOfProductionChanges().size(), 1u);
}

// The current frame is 20, so a power whose ready frame is 20 or lower counts as ready. Without a
// ready one, the query picks the member with the lowest ready frame.
TEST_F(BuildRulesTest, ShortcutQueriesPreferTheFirstReadyMember)
{
    GamePlayer& p = human();
    h.logic.setFrame(20);
    const int32_t plain = powerStore.findTemplate(AsciiString("PowerPlain"))->getSpecialPowerType();
    // Finds the object's test power module so that a test can set its ready frame by hand. The
    // answer is null for an object without one; the callers use it on Uplinks, which have it.
    const auto power = [](Object* object) -> Tests::TestSpecialPower* {
        for (BehaviorModule* module : object->getModules())
            if (auto* found = dynamic_cast<Tests::TestSpecialPower*>(module))
                return found;
        return nullptr;
    };
    Object* disabled = own("Uplink", 1);
    disabled->setDisabled(DISABLED_EMP);
    Object* later = own("Uplink", 1);
    power(later)->readyFrame = 50;
    EXPECT_EQ(p.findMostReadyShortcutSpecialPowerOfType(plain), later); // the disabled one waits for 0xFFFFFFF5
    disabled->clearDisabled(DISABLED_EMP);
    // Ready frames are compared as unsigned numbers. Read as signed, 0xFFFFFFF0 would be -16 and
    // would wrongly win over 50.
    power(disabled)->readyFrame = 0xFFFFFFF0u;
    EXPECT_EQ(p.findMostReadyShortcutSpecialPowerOfType(plain), later);
    // Members are scanned newest first: the scan ends at the first ready one.
    Object* readier = own("Uplink", 1);
    power(readier)->readyFrame = 1;
    Object* ready = own("Uplink", 1);
    power(ready)->readyFrame = 10;
    // Both frame 1 and frame 10 are in the past. The newer object wins, although the other has
    // been ready for longer.
    EXPECT_EQ(p.findMostReadyShortcutSpecialPowerOfType(plain), ready);
    EXPECT_EQ(p.countReadyShortcutSpecialPowersOfType(plain), 2);

    const int32_t shared = powerStore.findTemplate(AsciiString("PowerShared"))->getSpecialPowerType();
    for (int i = 0; i < 3; ++i)
        own("Silo", 1);
    // PowerShared has one timer for the whole player, so three Silos offer a single use and are
    // counted as one.
    EXPECT_EQ(p.countReadyShortcutSpecialPowersOfType(shared), 1);
}

// --- Battle plans ---

using BattlePlanTest = ProgressionMatch;

// The same plan is activated twice and withdrawn twice. The units must receive the bonus once,
// keep it after the first withdrawal and lose it with the second.
TEST_F(BattlePlanTest, SecondActivationKeepsTheBonusUntilTheLastGoes)
{
    GamePlayer& p = human();
    Object* tank = own("Tank", 1);
    auto* body = dynamic_cast<Tests::RecordingBody*>(tank->getBodyModule());
    ASSERT_NE(body, nullptr);
    // Taken before the plan, because the bonus doubles the sight range and the end of the test
    // must come back to this value.
    const float vision = tank->getVisionRange();
    // Builds a fresh set for each activation. Withdrawing a plan inverts the set passed in, so the
    // two activations cannot share one object.
    const auto plan = [] {
        BattlePlanBonuses bonuses;
        bonuses.armorScalar = 0.5f;
        bonuses.sightRangeScalar = 2.0f;
        bonuses.bombardment = 1;
        bonuses.validKindOf.set(KindOfMaskType::bitOf("VEHICLE"));
        return bonuses;
    };
    BattlePlanBonuses first = plan();
    BattlePlanBonuses second = plan();
    p.changeBattlePlan(1, 1, first);
    p.changeBattlePlan(1, 1, second);
    EXPECT_TRUE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_BATTLEPLAN_BOMBARDMENT));
    // A second application would have multiplied again and left 0.25.
    EXPECT_FLOAT_EQ(body->damageScalar, 0.5f); // applied once
    EXPECT_EQ(p.getBattlePlansActive(), 2);
    p.changeBattlePlan(1, -1, second);
    EXPECT_TRUE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_BATTLEPLAN_BOMBARDMENT));
    EXPECT_FLOAT_EQ(body->damageScalar, 0.5f);
    p.changeBattlePlan(1, -1, first);
    EXPECT_FALSE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_BATTLEPLAN_BOMBARDMENT));
    EXPECT_FLOAT_EQ(body->damageScalar, 1.0f);
    EXPECT_FLOAT_EQ(tank->getVisionRange(), vision);
    // After a withdrawal the caller's set holds the opposite of what it was given, here -1 instead
    // of 1. It must not be used again as if it were still the original.
    EXPECT_EQ(first.bombardment, -1); // inverted in place
    ASSERT_NE(p.getBattlePlanBonuses(), nullptr);
    // The player's combined set still exists after the last withdrawal; it has gone back to a
    // neutral 0 and is not null.
    EXPECT_EQ(p.getBattlePlanBonuses()->bombardment, 0);
    p.changeBattlePlan(7, 1, first); // no such plan
    EXPECT_EQ(p.getBattlePlansActive(), 0);
}

// Goes through the building's own modules instead of calling the player directly, so it covers the
// path from the chosen option to the bonus on the units.
TEST_F(BattlePlanTest, AStrategyCentresPlanReachesThePlayersUnitsAndLeavesThemWithTheNextPlan)
{
    ASSERT_EQ(Tests::loadDefinitions("SpecialPower PowerPlans\n  Enum = SPECIAL_CHANGE_BATTLE_PLANS\nEnd\n"), "");
    h.load("Object Center\n  KindOf = STRUCTURE\n"
           "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerPlans\n  End\n"
           "  Behavior = BattlePlanUpdate ModuleTag_Plans\n    SpecialPowerTemplate = PowerPlans\n"
           "    ValidMemberKindOf = VEHICLE\n  End\nEnd\n");
    Object* tank = own("Tank", 1);
    Object* center = own("Center", 1);
    SpecialPowerUpdateInterface* plans = nullptr;
    // Not every module offers this interface, and the answer is null for those that don't. The
    // loop keeps the last one found.
    for (BehaviorModule* module : center->getModules())
        if (module->getSpecialPowerUpdate() != nullptr)
            plans = module->getSpecialPowerUpdate();
    ASSERT_NE(plans, nullptr);
    const SpecialPowerTemplate* power = powerStore.findTemplate("PowerPlans");
    // Gives the order and then runs six logic frames, because the plan takes effect through the
    // modules' updates and not inside the call. An ASSERT in here leaves the lambda only, not the
    // test.
    const auto chooseAndWait = [&](uint32_t option) {
        ASSERT_TRUE(plans->initiateIntentToDoSpecialPower(power, nullptr, nullptr, nullptr, option));
        for (int frame = 0; frame < 6; ++frame)
            h.runFrame();
    };
    chooseAndWait(0x2000);
    EXPECT_TRUE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_BATTLEPLAN_BOMBARDMENT));
    EXPECT_EQ(human().getBattlePlansActive(), 1);
    // The new option replaces the first plan. The old flag must be gone and the count still 1,
    // which shows that the first plan was withdrawn and not stacked.
    chooseAndWait(0x8000);
    EXPECT_FALSE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_BATTLEPLAN_BOMBARDMENT));
    EXPECT_TRUE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_BATTLEPLAN_SEARCHANDDESTROY));
    EXPECT_EQ(human().getBattlePlansActive(), 1);
}

// A shell is no VEHICLE and so is outside the plan's valid kinds. It still takes the weapon flags,
// by way of the tank that fired it.
TEST_F(BattlePlanTest, ProjectileTakesTheFlagsOfItsFirer)
{
    GamePlayer& p = human();
    Object* tank = own("Tank", 1);
    BattlePlanBonuses bonuses;
    bonuses.armorScalar = 0.5f;
    bonuses.sightRangeScalar = 2.0f;
    bonuses.holdTheLine = 1;
    bonuses.validKindOf.set(KindOfMaskType::bitOf("VEHICLE"));
    p.changeBattlePlan(2, 1, bonuses);
    Object* shell = own("Shell", 1);
    const float vision = shell->getVisionRange();
    // The producer is the link to the firer and must be set before the bonuses are applied.
    shell->setProducer(tank);
    p.changeBattlePlanBonuses(*shell);
    EXPECT_TRUE(shell->testWeaponBonusCondition(WEAPONBONUSCONDITION_BATTLEPLAN_HOLDTHELINE));
    // The plan doubles the sight range of valid units, but the projectile takes the flags alone
    // and its sight stays as it was.
    EXPECT_FLOAT_EQ(shell->getVisionRange(), vision);
    // Without its firer a projectile takes nothing.
    Object* stray = own("Shell", 1);
    p.changeBattlePlanBonuses(*stray);
    EXPECT_FALSE(stray->testWeaponBonusCondition(WEAPONBONUSCONDITION_BATTLEPLAN_HOLDTHELINE));
}

// The same call is made in a LAN game and in a single-player game. The first must leave the health
// at 100, the second raises it to 100 * 1.5 = 150, and the call with false takes it back.
TEST_F(BattlePlanTest, DifficultyBonusScalesHealthInSinglePlayerGamesOnly)
{
    world.global.humanSoloPlayerHealthBonusNormal = 1.5f;
    Object* tank = own("Tank", 1);
    auto* body = dynamic_cast<Tests::RecordingBody*>(tank->getBodyModule());
    ASSERT_NE(body, nullptr);
    h.logic.setGameMode(GAME_LAN);
    human().applyDifficultyBonusesForObject(*tank, true);
    EXPECT_FLOAT_EQ(body->maxHealth, 100.0f);
    h.logic.setGameMode(GAME_SINGLE_PLAYER);
    human().applyDifficultyBonusesForObject(*tank, true); // a human at normal difficulty
    EXPECT_FLOAT_EQ(body->maxHealth, 150.0f);
    EXPECT_TRUE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_SOLO_HUMAN_NORMAL));
    human().applyDifficultyBonusesForObject(*tank, false);
    EXPECT_FLOAT_EQ(body->maxHealth, 100.0f);
    EXPECT_FALSE(tank->testWeaponBonusCondition(WEAPONBONUSCONDITION_SOLO_HUMAN_NORMAL));
}

// --- Upgrade centre ---

class UpgradeCenterMapTest : public ProgressionMatch {};

// Definitions loaded as overrides belong to the map. A reset must restore the originals, drop
// upgrades that only the map defined and free the mask bits these had taken.
TEST_F(UpgradeCenterMapTest, MapChangesAreUndoneAndTheirBitsReturned)
{
    ASSERT_EQ(Tests::loadDefinitions("Upgrade Upgrade_Armor\n  BuildCost = 100\nEnd\n"), "");
    const UpgradeTemplate* armor = upgrades.findUpgrade(AsciiString("Upgrade_Armor"));
    ASSERT_NE(armor, nullptr);
    // Upgrade_Armor is overridden twice, first in its cost and then in its build time. The second
    // block says nothing of the cost, and the 900 from the first still holds.
    ASSERT_EQ(Tests::loadDefinitions("Upgrade Upgrade_Armor\n  BuildCost = 900\nEnd\n"
                                     "Upgrade Upgrade_Armor\n  BuildTime = 3\nEnd\n"
                                     "Upgrade Upgrade_MapMade\n  BuildCost = 5\nEnd\n",
                                     INI_LOAD_OVERRIDE),
              "");
    // Read through the pointer taken before the override, so holders of a template see the map's
    // values without looking it up again.
    EXPECT_EQ(armor->getBuildCost(), 900);
    const UpgradeTemplate* mapMade = upgrades.findUpgrade(AsciiString("Upgrade_MapMade"));
    ASSERT_NE(mapMade, nullptr);
    // Copied before the reset, since the upgrade it comes from is no longer found afterwards.
    const UpgradeMaskType mapBit = mapMade->getUpgradeMask();

    upgrades.reset();
    EXPECT_EQ(upgrades.findUpgrade(AsciiString("Upgrade_Armor")), armor);
    EXPECT_EQ(armor->getBuildCost(), 100);
    EXPECT_FLOAT_EQ(armor->getBuildTime(), 0.0f);
    EXPECT_EQ(upgrades.findUpgrade(AsciiString("Upgrade_MapMade")), nullptr);
    ASSERT_EQ(Tests::loadDefinitions("Upgrade Upgrade_Next\nEnd\n", INI_LOAD_OVERRIDE), "");
    // The next upgrade receives the bit the map's upgrade gave back. Otherwise each map with its
    // own upgrades would use up more of the mask.
    EXPECT_EQ(upgrades.findUpgrade(AsciiString("Upgrade_Next"))->getUpgradeMask(), mapBit);
}

// The last argument asks for a message on refusal. It appears only when that is set and the
// refused player is the local one.
TEST_F(UpgradeCenterMapTest, AffordingTellsOnlyTheLocalPlayer)
{
    ASSERT_EQ(Tests::loadDefinitions("Upgrade Upgrade_Armor\n  BuildCost = 400\nEnd\n"), "");
    const UpgradeTemplate* armor = upgrades.findUpgrade(AsciiString("Upgrade_Armor"));
    // With the interface present, a missing message cannot be explained by there being nowhere to
    // show it.
    h.client.hasInGameUI = true;
    human().getMoney().setAmount(400);
    EXPECT_TRUE(upgrades.canAffordUpgrade(&human(), armor, true));
    player(2).getMoney().setAmount(399);
    EXPECT_FALSE(upgrades.canAffordUpgrade(&player(2), armor, true));
    h.queue.flush();
    EXPECT_TRUE(h.client.uiMessages.empty());
    human().getMoney().setAmount(399);
    EXPECT_FALSE(upgrades.canAffordUpgrade(&human(), armor, false));
    EXPECT_FALSE(upgrades.canAffordUpgrade(&human(), armor, true));
    EXPECT_FALSE(upgrades.canAffordUpgrade(nullptr, armor, true));
    h.queue.flush();
    // Three refusals came before this flush: one without a message wanted, one with it and one
    // with no player. Only the second leaves a message.
    EXPECT_EQ(h.client.uiMessages.size(), 1u);
}

// --- Upgrades on the player ---

TEST_F(UpgradeCenterMapTest, PlayerUpgradesMoveFromProductionToComplete)
{
    ASSERT_EQ(Tests::loadDefinitions("Upgrade Upgrade_Armor\nEnd\n"), "");
    const UpgradeTemplate* armor = upgrades.findUpgrade(AsciiString("Upgrade_Armor"));
    GamePlayer& p = human();
    p.addUpgrade(armor, Upgrade::STATUS_IN_PRODUCTION);
    EXPECT_TRUE(p.hasUpgradeInProduction(armor));
    EXPECT_FALSE(p.hasUpgradeComplete(armor));
    // Adding the upgrade again with another status updates the existing entry, so the list keeps
    // one entry and the upgrade is never both in production and complete.
    p.addUpgrade(armor, Upgrade::STATUS_COMPLETE);
    EXPECT_FALSE(p.hasUpgradeInProduction(armor));
    EXPECT_TRUE(p.hasUpgradeComplete(armor));
    EXPECT_EQ(p.getUpgrades().size(), 1u);
    p.removeUpgrade(armor);
    EXPECT_FALSE(p.hasUpgradeComplete(armor));
    EXPECT_TRUE(p.getUpgrades().empty());
    p.removeUpgrade(armor); // nothing to remove
}

// --- Score keeper ---

using ScoreKeeperTest = ProgressionMatch;

// Killer and victim are told by separate calls, one on each player. The destroyed count is kept
// per victim, so the index 3 below is the tank's owner.
TEST_F(ScoreKeeperTest, KillsCountForBothSidesAndTheScore)
{
    Object* tank = own("Tank", 3);
    const int32_t before = player(1).getScoreKeeper().calculateScore();
    player(1).addObjectDestroyed(*tank);
    player(3).addObjectLost(*tank);
    EXPECT_EQ(player(1).getScoreKeeper().getUnitsDestroyed(3), 1);
    EXPECT_EQ(player(3).getScoreKeeper().getUnitsLost(), 1);
    // One destroyed unit adds 100. The comparison is made against the score before the kill, so
    // what the player scored earlier does not matter.
    EXPECT_EQ(player(1).getScoreKeeper().calculateScore(), before + 100);
    // Own losses never score.
    player(3).addObjectDestroyed(*tank);
    EXPECT_EQ(player(3).getScoreKeeper().calculateScore(), 0);

    // A building under construction counts neither way.
    Object* frame = own("Depot", 3, objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    player(1).addObjectDestroyed(*frame);
    player(3).addObjectLost(*frame);
    EXPECT_EQ(player(1).getScoreKeeper().totalBuildingsDestroyed(), 0);
    EXPECT_EQ(player(3).getScoreKeeper().getBuildingsLost(), 0);
}

// While scoring is off the calls are dropped, not stored. Switching it on again brings nothing
// back, and the same depot can then be counted for the first time.
TEST_F(ScoreKeeperTest, ScoringSwitchGatesEveryCount)
{
    h.logic.setScoreKeepingEnabled(false);
    Object* depot = own("Depot", 1);
    player(1).onStructureCompleted(nullptr, *depot, false);
    player(1).addObjectDestroyed(*own("Tank", 2));
    player(1).addMoneyEarned(50);
    h.logic.setScoreKeepingEnabled(true);
    ScoreKeeper& score = player(1).getScoreKeeper();
    EXPECT_EQ(score.calculateScore(), 0);
    EXPECT_EQ(score.getBuildingsBuilt(), 0);
    EXPECT_TRUE(score.getObjectsBuilt().empty());

    player(1).onStructureCompleted(nullptr, *depot, false);
    player(1).onStructureCompleted(nullptr, *depot, true); // a rebuild is not built again
    EXPECT_EQ(score.getBuildingsBuilt(), 1);
    EXPECT_EQ(score.countBuiltOfType(h.thing("Depot")), 1);
    // Takes the one counted Depot out again, so the total of buildings built returns to 0.
    player(1).removeObjectBuiltFromScore(*depot);
    EXPECT_EQ(score.getBuildingsBuilt(), 0);
}

// A structure without SCORE is ignored when built or destroyed. When captured it goes to the count
// of tech buildings, and a scored one such as Depot goes to the ordinary count.
TEST_F(ScoreKeeperTest, UnscoredStructuresCountOnlyWhenCaptured)
{
    Object* hut = own("TechHut", 2);
    ScoreKeeper& score = player(1).getScoreKeeper();
    player(1).onStructureCompleted(nullptr, *hut, false);
    player(1).addObjectDestroyed(*hut);
    EXPECT_EQ(score.getBuildingsBuilt(), 0);
    EXPECT_EQ(score.totalBuildingsDestroyed(), 0);
    score.addObjectCaptured(*hut);
    score.addObjectCaptured(*own("Depot", 2));
    score.addObjectCaptured(*own("Tank", 2)); // not a structure
    EXPECT_EQ(score.getTechBuildingsCaptured(), 1);
    EXPECT_EQ(score.getBuildingsCaptured(), 1);
}

// --- Save ---

std::vector<uint8_t> progressionBytes(::Snapshot& snapshot)
{
    Tests::SaveMemoryXfer out;
    snapshot.xfer(out);
    return out.bytes();
}

SaveCode progressionLoad(::Snapshot& snapshot, const std::vector<uint8_t>& bytes)
{
    // A load reports bad data by throwing a SaveCode. It is turned into a return value here, so
    // that a failure and a success can be compared in the same way.
    try {
        Tests::LoadMemoryXfer in(bytes);
        snapshot.xfer(in);
    } catch (SaveCode code) {
        return code;
    }
    return SAVE_CODE_OK;
}

class ProgressionSaveTest : public ProgressionMatch {
protected:
    // The human with an upgrade, sciences, a cost change, a ready frame and a score.
    void fill()
    {
        // The upgrade must be defined before it can be looked up and given to the player.
        ASSERT_EQ(Tests::loadDefinitions("Upgrade Upgrade_Armor\nEnd\n"), "");
        GamePlayer& p = human();
        p.addUpgrade(upgrades.findUpgrade(AsciiString("Upgrade_Armor")), Upgrade::STATUS_COMPLETE);
        // 25 points lie between the thresholds 20 and 30 and give rank 3, so SCIENCE_R3 appears in
        // the saved bytes for the tests to alter.
        p.addSkillPoints(25);
        p.setScienceAvailability(science("SCIENCE_Dear"), 2);
        p.addKindOfProductionCostChange(kinds({"VEHICLE"}), 0.1f);
        p.setSpecialPowerReadyFrame(powerStore.findTemplate(AsciiString("PowerShared")), 700);
        Object* tank = own("Tank", 2);
        p.addObjectDestroyed(*tank);
        p.onUnitProduced(nullptr, *own("Tank", 1));
    }

    // Loads the bytes into the human (a save names its player), emptying first the lists a load
    // must find empty.
    SaveCode reload(const std::vector<uint8_t>& bytes)
    {
        human().kindOfProductionChanges().clear();
        human().specialPowerReadyFrames().clear();
        return progressionLoad(human(), bytes);
    }

    // The saved bytes with the first occurrence of `from` replaced by `to` (same length).
    static std::vector<uint8_t> patched(std::vector<uint8_t> bytes, const std::string& from, const std::string& to)
    {
        // Replacing text by text of equal length leaves the position of everything after it
        // unchanged, so a load fails because of the altered name and not because the data has
        // shifted.
        const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
        EXPECT_NE(at, bytes.end()) << from;
        if (at != bytes.end())
            std::copy(to.begin(), to.end(), at);
        return bytes;
    }
};

// The bytes are loaded over the player that wrote them. Equal bytes on the second save show that a
// load replaces the contents and does not add to them.
TEST_F(ProgressionSaveTest, SavesLoadsAndSavesTheSameBytes)
{
    fill();
    const std::vector<uint8_t> first = progressionBytes(human());
    GamePlayer& other = human();
    ASSERT_EQ(reload(first), SAVE_CODE_OK);
    EXPECT_EQ(progressionBytes(other), first);
    EXPECT_EQ(other.getRankLevel(), 3);
    EXPECT_TRUE(other.isScienceHidden(science("SCIENCE_Dear")));
    EXPECT_EQ(other.getScoreKeeper().getUnitsDestroyed(2), 1);
}

TEST_F(ProgressionSaveTest, ForeignReferencesFailTheLoad)
{
    fill();
    const std::vector<uint8_t> saved = progressionBytes(human());
    // Each replacement is a name that no loaded definition has: a science the player owns, one
    // with a changed availability and an object type.
    const std::vector<std::vector<uint8_t>> broken = {
        patched(saved, "SCIENCE_R3", "SCIENCE_Rx"),
        patched(saved, "SCIENCE_Dear", "SCIENCE_Deer"),
        patched(saved, "Tank", "Tonk"),
    };
    for (std::size_t i = 0; i < broken.size(); ++i)
        EXPECT_EQ(reload(broken[i]), SAVE_CODE_INVALID_DATA) << i;

    // An upgrade status outside 0..2.
    Upgrade upgrade(upgrades.findUpgrade(AsciiString("Upgrade_Armor")));
    // Just below and just above the accepted range. The block is written by hand, a version
    // followed by the four bytes of the status, because an Upgrade would not hold such a value on
    // its own.
    for (int32_t status : {-1, 3}) {
        Tests::SaveMemoryXfer out;
        XferVersion version = 1;
        out.xferVersion(version, 1);
        out.xferUser(&status, static_cast<int32_t>(sizeof(status)));
        EXPECT_EQ(progressionLoad(upgrade, out.bytes()), SAVE_CODE_INVALID_DATA) << status;
    }

    // A ready frame naming no special power.
    ASSERT_EQ(reload(saved), SAVE_CODE_OK);
    const uint32_t id = powerStore.findTemplate(AsciiString("PowerShared"))->getID();
    // The loaded list holds the one ready frame set in fill. With its id moved by 100 no special
    // power matches, so the save made from it must be refused.
    human().specialPowerReadyFrames().front().first = id + 100;
    EXPECT_EQ(reload(progressionBytes(human())), SAVE_CODE_INVALID_DATA);
}

} // namespace
