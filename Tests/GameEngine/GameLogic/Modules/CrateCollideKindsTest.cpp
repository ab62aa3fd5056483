// The pick-up crates: healing, money with upgrade boosts, the map reveal, free units, veterancy and
// salvage, each on the logic's own classes; and their saves on the module bench.

#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Collide/CrateCollide/PickUpCrateCollides.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ProductionTestModules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Tests::DamageTestHarness;

// Three pickers for different rewards. Walker can gain levels but is no salvager; Salvager can
// take armor, weapon and level rewards; Scavenger has neither upgrade kind and is not trainable,
// which leaves it money alone.
const char* const CrateUnitTypes =
    "Object Walker\n  KindOf = INFANTRY\n  IsTrainable = Yes\n  ExperienceRequired = 0 10 20 30\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Salvager\n  KindOf = VEHICLE SALVAGER ARMOR_SALVAGER WEAPON_SALVAGER\n  IsTrainable = Yes\n"
    "  ExperienceRequired = 0 10 20 30\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Scavenger\n  KindOf = VEHICLE SALVAGER\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n";

// A crate of the kind with the module lines, among walkers and salvagers.
struct RewardCrateWorld {
    // crateModule starts with the module's name and tag and may go on with field lines, each
    // ending in a newline; the End lines for module and object are added here.
    explicit RewardCrateWorld(const std::string& crateModule)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(std::string(CrateUnitTypes) + "Object Crate\n  KindOf = CRATE\n  Behavior = " + crateModule +
                     "  End\nEnd\n");
    }
    // Each call places a new crate at the origin, owned by no numbered player (-1).
    Object* crate() { return harness.place("Crate", -1, {}); }
    // Looks for the common base class, so it serves each crate kind, and also a unit that carries
    // a crate module, such as the pilot below.
    static CrateCollide* crateOf(Object* crate) { return DamageTestHarness::module<CrateCollide>(crate); }
    // The objects of the type that player `player` controls.
    int count(const char* type, int32_t player) const
    {
        // Walks the logic's object list and adds 1 for each object that matches in both type name
        // and controlling player. The const_cast is there because this method is const while the
        // player lookup is not.
        int found = 0;
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            found +=
                object->getTemplate()->getName() == type &&
                object->getControllingPlayer() == &const_cast<RewardCrateWorld*>(this)->harness.players.player(player);
        return found;
    }
    DamageTestHarness harness;
};

TEST(CrateCollideKindsTest, AUnitCrateMakesItsUnitsAroundThePickerAndStaysWhenTheTypeIsUnknown)
{
    // The unit name decides all: a known type gives UnitCount units and uses the crate up, an
    // unknown one gives none and leaves the crate lying there.
    struct Case {
        const char* unitName;
        int made;
        bool usedUp;
    };
    const Case cases[] = {{"Walker", 3, true}, {"NoSuchUnit", 0, false}};
    for (const Case& test : cases) {
        RewardCrateWorld world(std::string("UnitCrateCollide ModuleTag_Crate\n    UnitCount = 3\n    UnitName = ") +
                               test.unitName + "\n");
        Object* crate = world.crate();
        Object* picker = world.harness.place("Walker", 1, {5.0f, 0.0f, 0.0f});
        // The contact is made by hand, without a collision pass or a frame, so the results below
        // are those of this one call.
        RewardCrateWorld::crateOf(crate)->onCollide(picker, nullptr, nullptr);
        // The picker is a Walker of player 1 too, hence the 1: four after a good crate, one after
        // the unknown type.
        EXPECT_EQ(world.count("Walker", 1), 1 + test.made) << test.unitName;
        EXPECT_EQ(crate->testStatus(OBJECT_STATUS_DESTROYED), test.usedUp) << test.unitName;
        // One search for a free spot per unit made, and none at all when the type is unknown.
        EXPECT_EQ(world.harness.partition.spotSearches.size(), static_cast<std::size_t>(test.made)) << test.unitName;
        for (const SpotSearchOptions& search : world.harness.partition.spotSearches)
            EXPECT_EQ(search.maxRadius, UnitCrateCollide::PLACEMENT_RADIUS);
    }
}

// Boosts do not add up. With both upgrades complete the crate pays 100 + 10 = 110, not 130,
// because the first matching line in the definition ends the search.
TEST(CrateCollideKindsTest, AMoneyCratePaysTheBoostOfTheFirstLineWhoseUpgradeIsComplete)
{
    struct Case {
        const char* name;
        bool firstComplete;
        bool secondComplete;
        uint32_t paid;
    };
    const Case cases[] = {
        {"no upgrade", false, false, 100},
        {"the second line's upgrade", false, true, 120},
        {"both: the first line decides", true, true, 110},
    };
    for (const Case& test : cases) {
        // Declared ahead of the world so that both upgrades exist, with their masks, before the
        // crate's definition names them.
        Tests::TestUpgradeCenter centre;
        const UpgradeMaskType first = centre.newUpgrade(AsciiString("Upgrade_First"))->getUpgradeMask();
        const UpgradeMaskType second = centre.newUpgrade(AsciiString("Upgrade_Second"))->getUpgradeMask();
        // The two boost lines are spelled differently on purpose: colons in one, equals signs and
        // lower case in the other. Both must be read alike.
        RewardCrateWorld world("MoneyCrateCollide ModuleTag_Crate\n    MoneyProvided = 100\n"
                               "    UpgradedBoost = UpgradeType:Upgrade_First Boost:10\n"
                               "    UpgradedBoost = upgradetype = Upgrade_Second boost = 20\n");
        // The global is put back right after the pick-up, because centre dies at the end of this
        // pass through the loop and the pointer would be left dangling.
        UpgradeCenter* const previous = TheUpgradeCenter;
        TheUpgradeCenter = &centre;
        Tests::FakePlayer& player = world.harness.players.player(1);
        if (test.firstComplete)
            player.completedUpgrades |= first;
        if (test.secondComplete)
            player.completedUpgrades |= second;
        Object* crate = world.crate();
        RewardCrateWorld::crateOf(crate)->onCollide(world.harness.place("Walker", 1, {}), nullptr, nullptr);
        TheUpgradeCenter = previous;
        // Compares the whole list, so a base sum and a boost paid as two deposits would fail as
        // well.
        EXPECT_EQ(player.deposits, std::vector<uint32_t>{test.paid}) << test.name;
        EXPECT_EQ(player.moneyEarned, test.paid) << test.name;
        EXPECT_TRUE(crate->testStatus(OBJECT_STATUS_DESTROYED)) << test.name;
    }
}

// The line must be label, upgrade, label, amount. The bad ones lack the first label, carry a wrong
// second label, stop before the amount, or stop after the upgrade.
TEST(CrateCollideKindsTest, UpgradedBoostLinesOfAnotherShapeAreDefinitionErrors)
{
    struct Case {
        const char* line;
        ErrorCode code;
    };
    const Case cases[] = {
        {"UpgradeType Upgrade_A Boost 5", ErrorCode(0)},  {"Upgrade_A Boost 5", ERROR_BAD_INI},
        {"UpgradeType Upgrade_A Bonus 5", ERROR_BAD_INI}, {"UpgradeType Upgrade_A Boost", ERROR_BAD_INI},
        {"UpgradeType Upgrade_A", ERROR_BAD_INI},
    };
    for (const Case& test : cases) {
        // A new harness per line, so the Crate type is defined afresh and a failed load leaves
        // nothing behind for the next.
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        // Upgrade_A is not registered in this test, yet the first line loads, so reading a boost
        // does not need the upgrade to exist.
        const std::string text = std::string("Object Crate\n  Behavior = MoneyCrateCollide ModuleTag_Crate\n"
                                             "    UpgradedBoost = ") +
                                 test.line + "\n  End\nEnd\n";
        std::string message;
        EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), text, &message, INI_LOAD_NORMAL, "Object.ini"),
                  test.code)
            << test.line << ": " << message;
    }
}

TEST(CrateCollideKindsTest, HealAndShroudCratesServeThePickersWholePlayer)
{
    RewardCrateWorld heal("HealCrateCollide ModuleTag_Crate\n");
    Object* picker = heal.harness.place("Walker", 1, {});
    // 500 away from the crate, to show that healing goes by player and not by distance.
    Object* friendFarAway = heal.harness.place("Walker", 1, {500.0f, 0.0f, 0.0f});
    Object* enemy = heal.harness.place("Walker", 2, {5.0f, 0.0f, 0.0f});
    for (Object* unit : {picker, friendFarAway, enemy}) {
        DamageInfo damage;
        // Unresistable, so armor cannot change the amount and each unit drops from 100 to exactly
        // 60.
        damage.in.damageType = DAMAGE_UNRESISTABLE;
        damage.in.amount = 40.0f;
        unit->attemptDamage(damage);
    }
    RewardCrateWorld::crateOf(heal.crate())->onCollide(picker, nullptr, nullptr);
    EXPECT_EQ(picker->getBodyModule()->getHealth(), 100.0f);
    EXPECT_EQ(friendFarAway->getBodyModule()->getHealth(), 100.0f);
    // The enemy stood only 5 away and keeps its damage: 100 - 40 = 60.
    EXPECT_EQ(enemy->getBodyModule()->getHealth(), 60.0f);

    RewardCrateWorld shroud("ShroudCrateCollide ModuleTag_Crate\n");
    RewardCrateWorld::crateOf(shroud.crate())->onCollide(shroud.harness.place("Walker", 2, {}), nullptr, nullptr);
    // The reveal is recorded for player 2, the picker's player, and for no one else.
    EXPECT_EQ(shroud.harness.partition.exploredBy, std::vector<int32_t>{2});
}

TEST(CrateCollideKindsTest, AVeterancyCrateGivesLevelsToThePickerOrEveryoneInRange)
{
    // The same two cases serve both loops: first a crate on the ground, then a pilot carrying the
    // crate module himself.
    struct Case {
        const char* name;
        const char* lines;
        int32_t pickerLevel;
        int32_t neighbourLevel;
    };
    const Case cases[] = {
        {"the picker alone", "", LEVEL_VETERAN, LEVEL_REGULAR},
        {"everyone of the player within range", "    EffectRange = 50\n", LEVEL_VETERAN, LEVEL_VETERAN},
    };
    for (const Case& test : cases) {
        RewardCrateWorld world(std::string("VeterancyCrateCollide ModuleTag_Crate\n") + test.lines);
        Object* picker = world.harness.place("Walker", 1, {});
        // At 30 the neighbour lies within the EffectRange of 50. The stranger at 10 is nearer
        // still, so what keeps him out is his player.
        Object* neighbour = world.harness.place("Walker", 1, {30.0f, 0.0f, 0.0f});
        Object* stranger = world.harness.place("Walker", 2, {10.0f, 0.0f, 0.0f});
        Object* crate = world.crate();
        RewardCrateWorld::crateOf(crate)->onCollide(picker, nullptr, nullptr);
        EXPECT_EQ(picker->getVeterancyLevel(), test.pickerLevel) << test.name;
        EXPECT_EQ(neighbour->getVeterancyLevel(), test.neighbourLevel) << test.name;
        EXPECT_EQ(stranger->getVeterancyLevel(), LEVEL_REGULAR) << test.name;
        EXPECT_TRUE(crate->testStatus(OBJECT_STATUS_DESTROYED)) << test.name;
    }
    // A pilot gives his levels to the unit he is heading for, and to no other.
    for (const Case& test : cases) {
        RewardCrateWorld world(std::string("VeterancyCrateCollide ModuleTag_Crate\n") + test.lines);
        // The pilot type is loaded on top of the world's own types. It has the real AI module,
        // whose goal object the crate module consults.
        world.harness.load("Object Pilot\n  KindOf = INFANTRY\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
                           "  Behavior = VeterancyCrateCollide ModuleTag_Crate\n" +
                           std::string(test.lines) + "  End\nEnd\n");
        Object* picker = world.harness.place("Walker", 1, {});
        Object* neighbour = world.harness.place("Walker", 1, {30.0f, 0.0f, 0.0f});
        Object* stranger = world.harness.place("Walker", 2, {10.0f, 0.0f, 0.0f});
        Object* pilot = world.harness.place("Pilot", 1, {});
        DamageTestHarness::module<AIUpdate>(pilot)->forceGoalObject(picker);
        // The wrong unit is touched first. It must gain nothing, and the pilot must survive to
        // reach his goal afterwards.
        RewardCrateWorld::crateOf(pilot)->onCollide(neighbour, nullptr, nullptr);
        EXPECT_EQ(neighbour->getVeterancyLevel(), LEVEL_REGULAR) << test.name << ": not his goal";
        RewardCrateWorld::crateOf(pilot)->onCollide(picker, nullptr, nullptr);
        EXPECT_EQ(picker->getVeterancyLevel(), test.pickerLevel) << test.name;
        // Once the goal is reached the range counts again: with EffectRange 50 the neighbour now
        // gets the level he was refused on contact.
        EXPECT_EQ(neighbour->getVeterancyLevel(), test.neighbourLevel) << test.name;
        EXPECT_EQ(stranger->getVeterancyLevel(), LEVEL_REGULAR) << test.name;
        EXPECT_TRUE(pilot->testStatus(OBJECT_STATUS_DESTROYED)) << test.name;
    }
}

// One salvager picks up five crates in a row, and each reward depends on what the earlier ones
// gave. The second armor or weapon step replaces the first, so the two flags of a pair are never
// both set.
TEST(CrateCollideKindsTest, ASalvagerUpgradesItsArmorTwiceThenItsWeaponThenItsLevel)
{
    // A level chance of 100% makes the fifth pick-up certain once armor and weapon are used up.
    RewardCrateWorld world("SalvageCrateCollide ModuleTag_Crate\n    LevelChance = 100%\n");
    Object* salvager = world.harness.place("Salvager", 1, {});
    // The model condition bits are looked up by name, so the test does not depend on their
    // position in the list.
    const int armorOne = ModelConditionFlags::bitOf("ARMORSET_CRATEUPGRADE_ONE");
    const int armorTwo = ModelConditionFlags::bitOf("ARMORSET_CRATEUPGRADE_TWO");
    struct Step {
        bool armorOne;
        bool armorTwo;
        bool weaponOne;
        bool weaponTwo;
        int32_t level;
    };
    // Row by row: armor one, armor two in its place, weapon one, weapon two in its place, then a
    // level. Armor stays at two from the second row on.
    const Step steps[] = {
        {true, false, false, false, LEVEL_REGULAR}, {false, true, false, false, LEVEL_REGULAR},
        {false, true, true, false, LEVEL_REGULAR},  {false, true, false, true, LEVEL_REGULAR},
        {false, true, false, true, LEVEL_VETERAN},
    };
    int step = 0;
    for (const Step& expected : steps) {
        Object* crate = world.crate();
        RewardCrateWorld::crateOf(crate)->onCollide(salvager, nullptr, nullptr);
        EXPECT_TRUE(crate->testStatus(OBJECT_STATUS_DESTROYED)) << "pick-up " << step;
        // Flags 6 and 7 of the armor set are compared with the same expectations as the two model
        // conditions below, so protection and appearance have to change together.
        EXPECT_EQ(salvager->testArmorSetFlag(6), expected.armorOne) << "pick-up " << step;
        EXPECT_EQ(salvager->testArmorSetFlag(7), expected.armorTwo) << "pick-up " << step;
        EXPECT_EQ(salvager->getModelConditionFlags().test(armorOne), expected.armorOne) << "pick-up " << step;
        EXPECT_EQ(salvager->getModelConditionFlags().test(armorTwo), expected.armorTwo) << "pick-up " << step;
        EXPECT_EQ(salvager->testWeaponSetFlag(4), expected.weaponOne) << "pick-up " << step;
        EXPECT_EQ(salvager->testWeaponSetFlag(5), expected.weaponTwo) << "pick-up " << step;
        EXPECT_EQ(salvager->getVeterancyLevel(), expected.level) << "pick-up " << step;
        ++step;
    }
    EXPECT_TRUE(world.harness.players.player(1).deposits.empty()) << "no money while an upgrade was left";
    // After the loop step is 5, the number of crates taken; each counts as collected salvage
    // whatever it gave.
    EXPECT_EQ(world.harness.players.player(1).salvageCollected, step);
    // A non-salvager may not pick salvage up.
    CrateCollide* salvage = RewardCrateWorld::crateOf(world.crate());
    // Asks without a contact. Walker is trainable but lacks the SALVAGER kind, and that alone
    // rules it out.
    EXPECT_FALSE(salvage->mayPickUp(world.harness.place("Walker", 1, {})));
    EXPECT_TRUE(salvage->isSalvagerCollide());
}

// The scavenger has no armor, weapon or level to gain, so each crate falls through to money, even
// with MoneyChance at 0%. The definition names no limits, so 25 and 75 are the module's defaults.
TEST(CrateCollideKindsTest, SalvageMoneyLiesBetweenMinMoneyAndMaxMoneyWhateverMoneyChanceSays)
{
    for (const char* chance : {"0%", "100%"}) {
        RewardCrateWorld world(std::string("SalvageCrateCollide ModuleTag_Crate\n    MoneyChance = ") + chance + "\n");
        Object* scavenger = world.harness.place("Scavenger", 1, {});
        for (int pick = 0; pick < 40; ++pick)
            RewardCrateWorld::crateOf(world.crate())->onCollide(scavenger, nullptr, nullptr);
        const std::vector<uint32_t>& deposits = world.harness.players.player(1).deposits;
        ASSERT_EQ(deposits.size(), 40u) << chance;
        // A set sorts the amounts and drops repeats: its first element is the smallest payment,
        // its last the largest, and its size the number of different amounts.
        const std::set<uint32_t> amounts(deposits.begin(), deposits.end());
        EXPECT_GE(*amounts.begin(), 25u) << chance;
        EXPECT_LE(*amounts.rbegin(), 75u) << chance;
        // A fixed payment would leave one amount here; 40 draws spread over 25 to 75 give far more
        // than five.
        EXPECT_GT(amounts.size(), 5u) << chance << ": the amount is drawn";
        // The floating texts wait in the queue and reach the client when it is flushed, so
        // counting them earlier would miss them. One is due per payment.
        world.harness.queue.flush();
        EXPECT_EQ(world.harness.client.floatingTexts.size(), 40u) << chance;
    }
}

// Each kind is defined without field lines, so the round trip runs on the modules' default data.
TEST(CrateCollideKindsTest, EveryPickUpCrateResumesFromItsSave)
{
    for (const char* kind : {"HealCrateCollide", "MoneyCrateCollide", "ShroudCrateCollide", "UnitCrateCollide",
                             "VeterancyCrateCollide", "SalvageCrateCollide"}) {
        // Adds the crate kind to failures reported from inside the shared check, which could not
        // otherwise be told apart.
        SCOPED_TRACE(kind);
        Tests::ModuleBenchCase bench;
        bench.definitions =
            std::string("Object Crate\n  KindOf = CRATE\n  Behavior = ") + kind + " ModuleTag_Crate\n  End\nEnd\n";
        bench.typeName = "Crate";
        bench.moduleTag = "ModuleTag_Crate";
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
