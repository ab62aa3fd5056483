// The upgrade trigger and the upgrade kinds acting on their object: when a module fires, that it
// fires once, re-arming by removal, the kinds' effects and data, and their saves.

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Upgrade/ObjectUpgradeKinds.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"
#include "Tests/Support/WeaponTestModules.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Tests::DamageTestHarness;

// A unit with a 100-point body and the given behaviour entries.
std::string upgradeUnit(const std::string& behaviors, const char* name = "Unit")
{
    // The pieces are joined as they stand, so behaviors must be whole entries ending in a newline,
    // or the closing End would run into the last one. An empty string gives a plain unit with only
    // its body.
    return std::string("Object ") + name +
           "\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
           "    InitialHealth = 100\n  End\n" +
           behaviors + "End\n";
}

// A MaxHealthUpgrade adding 100 per firing, so the maximum counts the firings.
std::string healthUpgrade(const char* tag, const std::string& triggerLines)
{
    // Each trigger line needs its own newline, because the block's End follows directly. The body
    // starts at 100, so a maximum of 200 means one firing and 300 means two.
    return std::string("  Behavior = MaxHealthUpgrade ") + tag + "\n    AddMaxHealth = 100\n" + triggerLines +
           "  End\n";
}

// A game with the upgrades U1 to U5 registered. The constructor registers module kinds and
// upgrades first, since definitions loaded afterwards refer to both by name. Table tests build a
// new one for each row, so no fired flag, player upgrade or type definition carries over to the
// next row.
struct UpgradeWorld {
    UpgradeWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        for (const char* name : {"U1", "U2", "U3", "U4", "U5"})
            masks[name] = harness.upgrades.addUpgrade(name);
    }
    // The type is defined as "Unit" every time, so a test that needs another name, a second type
    // or a different body loads its own text through the harness. The unit is placed for player 0,
    // the same player that givePlayer changes.
    Object* make(const std::string& behaviors)
    {
        harness.load(upgradeUnit(behaviors));
        return harness.place("Unit", 0, {});
    }
    // Names are split on whitespace, so "U1 U3" gives both bits and "" gives an empty mask, which
    // the tables use for "holds nothing". A name the constructor didn't register makes at() throw,
    // so a typo stops the test instead of quietly testing an empty mask.
    UpgradeMaskType mask(const std::string& names)
    {
        UpgradeMaskType result;
        std::istringstream words(names);
        for (std::string name; words >> name;)
            result |= masks.at(name);
        return result;
    }
    // Gives null when the object has no module with this tag. The tests use the result directly,
    // so the tag must be one from the loaded definition.
    UpgradeModuleInterface* upgradeOf(Object* object, const char* tag)
    {
        BehaviorModule* module = Tests::findModuleByTag(*object, tag);
        return module != nullptr ? module->getUpgrade() : nullptr;
    }
    // Only sets the player's bits and adds them to those already there. No module is offered
    // anything here; that takes a later giveUpgrade or updateUpgradeModules on the object.
    void givePlayer(const std::string& names) { harness.players.player(0).completedUpgrades |= mask(names); }
    DamageTestHarness harness;
    std::map<std::string, UpgradeMaskType> masks;
};

// Needs an object with a body, which upgradeUnit gives to each unit it defines.
float maxHealthOf(const Object* object)
{
    return object->getBodyModule()->getMaxHealth();
}

// Each row gives upgrades to the player and to the object, then checks both the applied flag and
// the health, so a flag set without the effect, or the reverse, is caught too.
TEST(UpgradeTriggerTest, WhenAModuleFiresAsATable)
{
    struct Case {
        const char* name;
        const char* triggerLines;
        const char* objectUpgrades;
        const char* playerUpgrades;
        bool fires;
    };
    // The first row shows that object and player upgrades are joined before the triggers are
    // tested: neither holder has both U1 and U2. In the conflict row U3 is held by the player
    // alone and still blocks a trigger held by the object.
    const Case cases[] = {
        {"all triggers: one from the object, one from the player",
         "    TriggeredBy = U1 U2\n    RequiresAllTriggers = Yes\n", "U1", "U2", true},
        {"all triggers: one alone is not enough", "    TriggeredBy = U1 U2\n    RequiresAllTriggers = Yes\n", "U1", "",
         false},
        {"any trigger: one alone fires", "    TriggeredBy = U1 U2\n", "U1", "", true},
        {"a conflict blocks the firing", "    TriggeredBy = U1\n    ConflictsWith = U3\n", "U1", "U3", false},
        {"no trigger never fires", "", "U1 U2", "U1 U2", false},
        {"None adds no trigger", "    TriggeredBy = None\n", "U1", "", false},
    };
    for (const Case& test : cases) {
        UpgradeWorld world;
        Object* unit = world.make(healthUpgrade("ModuleTag_Up", test.triggerLines));
        // The player's share must come first, because giveUpgrade is what makes the module decide.
        // The other way round, the first row would be judged with U2 missing, and the conflict row
        // would fire before U3 was there.
        world.givePlayer(test.playerUpgrades);
        unit->giveUpgrade(world.mask(test.objectUpgrades));
        EXPECT_EQ(world.upgradeOf(unit, "ModuleTag_Up")->hasApplied(), test.fires) << test.name;
        EXPECT_EQ(maxHealthOf(unit), test.fires ? 200.0f : 100.0f) << test.name;
    }
}

TEST(UpgradeTriggerTest, AFiredModuleIgnoresLaterConflictsAndTriggers)
{
    // Any one of U1 and U2 is enough here, since RequiresAllTriggers isn't given. U1 fires the
    // module, then U3 arrives as a late conflict and U2 as a second trigger. A firing for U2 would
    // raise the maximum to 300.
    UpgradeWorld world;
    Object* unit = world.make(healthUpgrade("ModuleTag_Up", "    TriggeredBy = U1 U2\n    ConflictsWith = U3\n"));
    unit->giveUpgrade(world.mask("U1"));
    unit->giveUpgrade(world.mask("U3"));
    unit->giveUpgrade(world.mask("U2"));
    EXPECT_TRUE(world.upgradeOf(unit, "ModuleTag_Up")->hasApplied());
    EXPECT_EQ(maxHealthOf(unit), 200.0f);
}

TEST(UpgradeTriggerTest, AFiringModulePlaysItsUpgradeEffectAtTheObject)
{
    Tests::NamedFXLists fx; // before the definitions name effects
    UpgradeWorld world;
    Object* unit = world.make(healthUpgrade("ModuleTag_Up", "    TriggeredBy = U1\n    FXListUpgrade = FX_Upgraded\n") +
                              healthUpgrade("ModuleTag_Quiet", "    TriggeredBy = U2\n"));
    unit->giveUpgrade(world.mask("U1"));
    // The effect reaches the recording client through the queue, so the queue has to be flushed
    // before the list is read.
    world.harness.queue.flush();
    ASSERT_EQ(world.harness.client.effects.size(), 1u);
    EXPECT_EQ(world.harness.client.effects[0].fx, fx.fx("FX_Upgraded"));
    EXPECT_EQ(world.harness.client.effects[0].object, unit->getID());
    EXPECT_EQ(world.harness.client.effects[0].second, INVALID_ID);
    // The recorded list isn't emptied between the two upgrades, so a size that stays at 1 shows
    // that the second module fired without adding an effect.
    unit->giveUpgrade(world.mask("U2"));
    world.harness.queue.flush();
    EXPECT_EQ(world.harness.client.effects.size(), 1u) << "a module without an effect plays none";
}

// Separates the two questions a module answers. With no TriggeredBy there is nothing left to
// satisfy, so meetsTriggerConditions is true even for an empty mask, while wouldApply stays false;
// that is why a module without triggers doesn't fire in the table above.
TEST(UpgradeTriggerTest, TriggerConditionsWithoutTriggersHoldUnlessAConflictIsPresent)
{
    UpgradeWorld world;
    Object* unit = world.make(healthUpgrade("ModuleTag_Up", "    ConflictsWith = U3\n"));
    UpgradeModuleInterface* upgrade = world.upgradeOf(unit, "ModuleTag_Up");
    EXPECT_TRUE(upgrade->meetsTriggerConditions(world.mask("U1")));
    EXPECT_TRUE(upgrade->meetsTriggerConditions(UpgradeMaskType{}));
    EXPECT_FALSE(upgrade->meetsTriggerConditions(world.mask("U1 U3")));
    EXPECT_FALSE(upgrade->wouldApply(world.mask("U1")));
}

// Two modules work on each other here: U4 fires A and takes the maximum from 100 to 200, then U5
// fires B, whose RemovesUpgrades takes U4 off the object again and clears A's applied flag.
TEST(UpgradeTriggerTest, RemovalReArmsTheModulesItTriggersAndKeepsTheirEffects)
{
    UpgradeWorld world;
    Object* unit = world.make(healthUpgrade("ModuleTag_A", "    TriggeredBy = U4\n") +
                              "  Behavior = StatusBitsUpgrade ModuleTag_B\n    TriggeredBy = U5\n"
                              "    RemovesUpgrades = U4\n    StatusToSet = CAN_STEALTH\n  End\n");
    unit->giveUpgrade(world.mask("U4"));
    // Without this check the later "not applied" result could also come from A never having fired.
    ASSERT_TRUE(world.upgradeOf(unit, "ModuleTag_A")->hasApplied());
    unit->giveUpgrade(world.mask("U5"));
    EXPECT_TRUE(world.upgradeOf(unit, "ModuleTag_B")->hasApplied());
    EXPECT_FALSE(unit->hasUpgrade(world.mask("U4")));
    EXPECT_FALSE(world.upgradeOf(unit, "ModuleTag_A")->hasApplied());
    EXPECT_EQ(maxHealthOf(unit), 200.0f) << "the effect stays";
    // Fired again, the re-armed module adds its health a second time.
    unit->giveUpgrade(world.mask("U4"));
    // 200 + 100 = 300. Since re-arming doesn't take the earlier effect back, effects that add up
    // grow with every removal and new grant.
    EXPECT_EQ(maxHealthOf(unit), 300.0f);
}

TEST(UpgradeTriggerTest, RemovingObjectBitsReArmsOnlyWhenTheRemovedBitsAreTriggers)
{
    UpgradeWorld world;
    Object* unit = world.make(healthUpgrade("ModuleTag_Up", "    TriggeredBy = U1\n"));
    // U1 is held by the player only, and the object gets it through updateUpgradeModules. That
    // makes the removals below act on bits the object itself was never given.
    world.givePlayer("U1");
    unit->updateUpgradeModules();
    UpgradeModuleInterface* upgrade = world.upgradeOf(unit, "ModuleTag_Up");
    ASSERT_TRUE(upgrade->hasApplied());
    // U2 isn't among the module's triggers, so the flag survives.
    unit->removeUpgrade(world.mask("U2"));
    EXPECT_TRUE(upgrade->hasApplied());
    // The player still has U1, so the trigger would be met if it were tested again. The flag is
    // cleared all the same, because only the overlap of the removed bits with the triggers counts.
    unit->removeUpgrade(world.mask("U1"));
    EXPECT_FALSE(upgrade->hasApplied()) << "the test is on the removed bits, not on what remains";
}

TEST(UpgradeTriggerTest, AnObjectUnderConstructionIsOfferedItsUpgradesOnCompletion)
{
    UpgradeWorld world;
    world.harness.load(upgradeUnit(healthUpgrade("ModuleTag_Up", "    TriggeredBy = U1\n")));
    world.givePlayer("U1");
    // Created with the status already set, which make has no parameter for, so there is no moment
    // at which the unit counts as finished.
    Object* unit = world.harness.create("Unit", &world.harness.players.player(0).team,
                                        objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    // The trigger is met through the player, so the construction status is the only thing holding
    // the module back.
    unit->updateUpgradeModules();
    EXPECT_FALSE(world.upgradeOf(unit, "ModuleTag_Up")->hasApplied());
    unit->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), false);
    // The same call as before now fires the module; the test makes the offer itself after clearing
    // the status.
    unit->updateUpgradeModules();
    EXPECT_TRUE(world.upgradeOf(unit, "ModuleTag_Up")->hasApplied());
}

TEST(UpgradeTriggerTest, AnUnknownUpgradeNameIsADefinitionErrorAtFirstUse)
{
    UpgradeWorld world;
    // U2 has to exist while the definition loads. It is needed again only when U1 fires the module
    // and its removal list is used.
    Object* unit = world.make(healthUpgrade("ModuleTag_Up", "    TriggeredBy = U1\n    RemovesUpgrades = U2\n"));
    // The names were checked at load; a store that lost one since still fails where it is used.
    world.harness.upgrades.upgrades.erase("U2");
    // The mask for U1 comes from the test's own map, so erasing U2 from the store affects only the
    // module's lookup.
    EXPECT_EQ(Tests::thrownErrorCode([&] { unit->giveUpgrade(world.mask("U1")); }), ERROR_BAD_INI);
}

// The body starts at 150 of 300 and the maximum grows to 400. Keeping the ratio gives 150 / 300 *
// 400 = 200, adding to both gives 150 + 100 = 250, and the last type leaves 150. Starting at full
// health would make the first two both end at 400 and hide the difference.
TEST(ObjectUpgradeKindsTest, MaxHealthChangeTypesAsATable)
{
    struct Case {
        const char* changeType;
        float health;
    };
    const Case cases[] = {
        {"PRESERVE_RATIO", 200.0f}, {"ADD_CURRENT_HEALTH_TOO", 250.0f}, {"SAME_CURRENTHEALTH", 150.0f}};
    for (const Case& test : cases) {
        UpgradeWorld world;
        // Written out in full because upgradeUnit fixes the body at 100 of 100.
        world.harness.load(
            "Object Unit\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 150\n"
            "  End\n  Behavior = MaxHealthUpgrade ModuleTag_Up\n    TriggeredBy = U1\n"
            "    AddMaxHealth = 100\n    ChangeType = " +
            std::string(test.changeType) + "\n  End\nEnd\n");
        Object* unit = world.harness.place("Unit", 0, {});
        unit->giveUpgrade(world.mask("U1"));
        EXPECT_EQ(unit->getBodyModule()->getMaxHealth(), 400.0f) << test.changeType;
        EXPECT_EQ(unit->getBodyModule()->getHealth(), test.health) << test.changeType;
    }
}

// The bits to set are applied before the bits to clear. CAN_STEALTH is in both lists and so ends
// cleared; IS_BRAKING is only in the first and stays.
TEST(ObjectUpgradeKindsTest, StatusBitsSetThenClear)
{
    UpgradeWorld world;
    Object* unit = world.make("  Behavior = StatusBitsUpgrade ModuleTag_Up\n    TriggeredBy = U1\n"
                              "    StatusToSet = CAN_STEALTH IS_BRAKING\n    StatusToClear = CAN_STEALTH\n  End\n");
    unit->giveUpgrade(world.mask("U1"));
    EXPECT_FALSE(unit->testStatus(OBJECT_STATUS_CAN_STEALTH)) << "a bit in both masks ends cleared";
    EXPECT_TRUE(unit->testStatus(OBJECT_STATUS_IS_BRAKING));
}

TEST(ObjectUpgradeKindsTest, StatusMaskLinesFollowTheNamedSetRules)
{
    // Three ways to break a line: NONE next to a name, a signed name mixed with an unsigned one,
    // and a name that doesn't exist. Each gets its own harness, so a refused load can't influence
    // the next.
    for (const char* line : {"CAN_STEALTH NONE", "+CAN_STEALTH IS_BRAKING", "NO_SUCH_STATUS"}) {
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        std::string message;
        const ErrorCode code = Tests::loadDefinitionText(definitionBlockTable(),
                                                         "Object Unit\n  Behavior = StatusBitsUpgrade ModuleTag_Up\n"
                                                         "    StatusToSet = " +
                                                             std::string(line) + "\n  End\nEnd\n",
                                                         &message, INI_LOAD_NORMAL, "Upgrades.ini");
        EXPECT_EQ(code, ERROR_BAD_INI) << line;
    }
    // A line made of signed names edits the value left by the earlier line instead of replacing
    // it: CAN_STEALTH and IS_BRAKING, less CAN_STEALTH, leaves IS_BRAKING.
    UpgradeWorld world;
    world.harness.load(
        "Object Unit\n  Behavior = StatusBitsUpgrade ModuleTag_Up\n    StatusToSet = CAN_STEALTH IS_BRAKING\n"
        "    StatusToSet = -CAN_STEALTH\n  End\nEnd\n");
    // Reads the parsed data itself, as this module has no trigger and wouldn't fire. The cast
    // relies on the tag belonging to a StatusBitsUpgrade.
    const auto& data = static_cast<const StatusBitsUpgradeModuleData&>(
        *Tests::findModuleByTag(*world.harness.place("Unit", 0, {}), "ModuleTag_Up")->getModuleData());
    EXPECT_EQ(data.statusToSet, objectStatusBit(OBJECT_STATUS_IS_BRAKING)) << "a lone -name clears that bit only";
}

TEST(ObjectUpgradeKindsTest, CommandSetFollowsThePlayersAlternativeTrigger)
{
    // TriggerAlt doesn't fire the module; it only selects which of the two command sets the firing
    // installs.
    const std::string behavior = "  Behavior = CommandSetUpgrade ModuleTag_Up\n    TriggeredBy = U1\n"
                                 "    CommandSet = SetPlain\n    CommandSetAlt = SetAlt\n    TriggerAlt = U2\n  End\n";
    for (bool playerHasAlt : {false, true}) {
        UpgradeWorld world;
        Object* unit = world.make(behavior);
        // U2 is put in place before U1 fires the module, so the firing already sees it. It is held
        // by the player alone, not by the unit.
        if (playerHasAlt)
            world.givePlayer("U2");
        unit->giveUpgrade(world.mask("U1"));
        EXPECT_STREQ(unit->getCommandSetString().str(), playerHasAlt ? "SetAlt" : "SetPlain");
    }
}

TEST(ObjectUpgradeKindsTest, SubObjectsAreShownThenHiddenUnlessAConflictArrives)
{
    // The show lines add up rather than replace one another, so Dish and Lamp are both shown. All
    // shows are sent before any hide, although the definition has the hide line between them.
    UpgradeWorld world;
    Object* unit =
        world.make("  Behavior = SubObjectsUpgrade ModuleTag_Parts\n    TriggeredBy = U1\n    ConflictsWith = U3\n"
                   "    ShowSubObjects = Dish\n    HideSubObjects = Mast Flag\n    ShowSubObjects = Lamp\n  End\n");
    ASSERT_NE(unit->getDrawable(), nullptr);
    // The client keeps its recorders by drawable id, so the object's drawable is first turned into
    // its id.
    Tests::RecordingDrawable* drawable =
        world.harness.client.find(world.harness.client.drawableId(*unit->getDrawable()));
    unit->giveUpgrade(world.mask("U1"));
    world.harness.queue.flush();
    const std::vector<std::string> shown{"show Dish", "show Lamp", "hide Mast", "hide Flag"};
    EXPECT_EQ(drawable->subObjects, shown);
    // The refresh repeats the four calls of the module that has already fired, and the recorder
    // keeps the earlier ones: 4 + 4 = 8.
    unit->forceRefreshSubObjectUpgrades();
    world.harness.queue.flush();
    EXPECT_EQ(drawable->subObjects.size(), 8u) << "a new look gets the sub-objects again";
    // The conflicting upgrade arrives later, on the object or with the player: a refresh shows nothing.
    for (const char* holder : {"player", "object"}) {
        UpgradeWorld conflicted;
        Object* other = conflicted.make("  Behavior = SubObjectsUpgrade ModuleTag_Parts\n    TriggeredBy = U1\n"
                                        "    ConflictsWith = U3\n    ShowSubObjects = Dish\n  End\n");
        Tests::RecordingDrawable* recorded =
            conflicted.harness.client.find(conflicted.harness.client.drawableId(*other->getDrawable()));
        other->giveUpgrade(conflicted.mask("U1"));
        if (std::string(holder) == "player")
            conflicted.givePlayer("U3");
        else
            other->giveUpgrade(conflicted.mask("U3"));
        // Unlike firing, which a later conflict doesn't undo, a refresh tests the conflict again.
        // The one "show Dish" left in the list comes from the original firing.
        other->forceRefreshSubObjectUpgrades();
        conflicted.harness.queue.flush();
        EXPECT_EQ(recorded->subObjects, std::vector<std::string>{"show Dish"}) << holder;
    }
}

// The armor flag is set whichever upgrade is the trigger, but the decal depends on the upgrade's
// name, so the same module is run once with the special name and once with an ordinary one.
TEST(ObjectUpgradeKindsTest, ArmorGivesTheChemicalSuitDecalOnlyForItsUpgrade)
{
    for (const char* trigger : {"Upgrade_AmericaChemicalSuits", "U1"}) {
        UpgradeWorld world;
        // Registered before make, because the definition may name it as its trigger. It isn't in
        // the world's own map, so mask can't find it and its bits are kept here for the grant
        // below.
        const UpgradeMaskType suits = world.harness.upgrades.addUpgrade("Upgrade_AmericaChemicalSuits");
        Object* unit = world.make(std::string("  Behavior = ArmorUpgrade ModuleTag_Armor\n    TriggeredBy = ") +
                                  trigger + "\n  End\n");
        unit->giveUpgrade(std::string(trigger) == "U1" ? world.mask("U1") : suits);
        world.harness.queue.flush();
        EXPECT_TRUE(unit->getBodyModule()->testArmorSetFlag(3)) << trigger; // PLAYER_UPGRADE
        const Tests::RecordingDrawable* drawable =
            world.harness.client.find(world.harness.client.drawableId(*unit->getDrawable()));
        EXPECT_EQ(drawable->terrainDecals,
                  std::string(trigger) == "U1" ? std::vector<int32_t>{} : std::vector<int32_t>{7})
            << trigger;
    }
}

TEST(ObjectUpgradeKindsTest, PassengersFireLetsTheContainersPassengersFire)
{
    UpgradeWorld world;
    Object* bunker = world.make("  Behavior = TestContain ModuleTag_Contain\n  End\n"
                                "  Behavior = PassengersFireUpgrade ModuleTag_Fire\n    TriggeredBy = U1\n  End\n");
    auto* contain = DamageTestHarness::module<Tests::TestContain>(bunker);
    // Asked before the upgrade as well, so the later yes is shown to come from the firing and not
    // from the container's default.
    EXPECT_FALSE(contain->isPassengerAllowedToFire(INVALID_ID));
    bunker->giveUpgrade(world.mask("U1"));
    EXPECT_TRUE(contain->isPassengerAllowedToFire(INVALID_ID));
}

// The carrier gets its own stealth status in both passes; only the message to its spawn module
// depends on SPAWNS_ARE_THE_WEAPONS.
TEST(ObjectUpgradeKindsTest, StealthLetsTheSlavesStealthOnlyWhenTheyAreTheWeapons)
{
    for (bool spawnsAreWeapons : {true, false}) {
        UpgradeWorld world;
        // Must come before the load, whose text names a test module kind.
        Tests::registerWeaponTestModules(world.harness.modules);
        world.harness.load(std::string("Object Carrier\n  KindOf = VEHICLE") +
                           (spawnsAreWeapons ? " SPAWNS_ARE_THE_WEAPONS" : "") +
                           "\n  Behavior = TestSpawnBehavior ModuleTag_Spawn\n  End\n"
                           "  Behavior = StealthUpgrade ModuleTag_Stealth\n    TriggeredBy = U1\n  End\nEnd\n");
        Object* carrier = world.harness.place("Carrier", 0, {});
        carrier->giveUpgrade(world.mask("U1"));
        EXPECT_TRUE(carrier->testStatus(OBJECT_STATUS_CAN_STEALTH));
        // The test module keeps a list of what it was told, so one true means exactly one message,
        // and an empty list means it was told nothing, not that it was told false.
        EXPECT_EQ(DamageTestHarness::module<Tests::TestSpawnBehavior>(carrier)->slavesCanStealth,
                  spawnsAreWeapons ? std::vector<bool>{true} : std::vector<bool>{})
            << spawnsAreWeapons;
    }
}

TEST(ObjectUpgradeKindsTest, ReplaceObjectKeepsTransformAndTeamWithANewId)
{
    UpgradeWorld world;
    // Both types are loaded together, so Better exists by the time the upgrade looks for its
    // replacement.
    world.harness.load(upgradeUnit("  Behavior = ReplaceObjectUpgrade ModuleTag_Up\n    TriggeredBy = U1\n"
                                   "    ReplaceObject = Better\n  End\n") +
                       upgradeUnit("", "Better"));
    Object* unit = world.harness.place("Unit", 0, {10.0f, 20.0f, 0.0f});
    Matrix3D turned = *unit->getTransformMatrix();
    // The turn gives the unit an orientation other than zero; otherwise a replacement that ignored
    // the transform would pass the comparison. The last expectation guards this.
    turned.Rotate_Z(1.25f);
    unit->setTransform(turned);
    const ObjectID oldId = unit->getID();
    // Position, orientation and id are copied before the upgrade, because the old object is marked
    // destroyed by it.
    const Coord3D position = *unit->getPosition();
    const float orientation = unit->getOrientation();
    Team* team = unit->getTeam();
    unit->giveUpgrade(world.mask("U1"));
    EXPECT_TRUE(unit->testStatus(OBJECT_STATUS_DESTROYED));
    Object* better = nullptr;
    // The upgrade hands nothing back, and the new object has an id of its own, so it is found by
    // walking the object list for its type name.
    for (Object* object = world.harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getTemplate()->getName() == AsciiString("Better"))
            better = object;
    ASSERT_NE(better, nullptr);
    EXPECT_NE(better->getID(), oldId);
    EXPECT_EQ(better->getTeam(), team);
    EXPECT_EQ(better->getPosition()->x, position.x);
    EXPECT_EQ(better->getPosition()->y, position.y);
    EXPECT_FLOAT_EQ(better->getOrientation(), orientation);
    EXPECT_NE(orientation, 0.0f);
}

TEST(UpgradeModuleSaveTest, AppliedFlagsRoundTripAndNothingFiresAgain)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = upgradeUnit(healthUpgrade("ModuleTag_Up", "    TriggeredBy = U1\n"));
    bench.typeName = "Unit";
    bench.moduleTag = "ModuleTag_Up";
    // The bench works on a harness of its own, where U1 must be registered before the definitions
    // that use it are loaded.
    bench.beforeLoad = [](DamageTestHarness& harness) { harness.upgrades.addUpgrade("U1"); };
    // The module fires before the save, so the state under test is an applied module; its flag has
    // to survive for it not to fire again.
    bench.setup = [](DamageTestHarness& harness, Object& object) {
        object.giveUpgrade(harness.upgrades.upgrades.at("U1"));
    };
    Tests::checkSaveRoundTrip(bench);
    const Tests::ModuleBenchRun run = Tests::runModuleBench(bench);
    // Kind version, UpgradeModule version, the behaviour module's three bytes, mux version, applied.
    ASSERT_FALSE(run.savedAtSplit.empty());
    // Only the two ends of the saved bytes are checked: the version in front and the applied flag
    // as the last byte. A field saved after the flag would make the second check read that field
    // instead.
    EXPECT_EQ(run.savedAtSplit.front(), 1);
    EXPECT_EQ(run.savedAtSplit.back(), 1) << "applied";
}

} // namespace
