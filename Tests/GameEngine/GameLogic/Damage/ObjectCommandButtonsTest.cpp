// Command buttons pressed for an object: orders to its AI, weapon locks, special powers, production
// and upgrades, building and selling, the command set's upgrade buttons, and the cases that must do
// nothing.

#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/Support/CommandStores.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/ProductionTestModules.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tests::DamageTestHarness;
using Tests::TestAIUpdate;
using Tests::TestProduction;
using Tests::TestSpecialPower;
using Tests::TestUpgrade;

// Both weapon slots hold the same Cannon, so a test tells which slot a button chose by the slot
// index, not by the weapon. Dummy has nothing but a body: it serves as a target and as an object
// with no AI, production queue or upgrade module.
const char* const definitions =
    "Science SCIENCE_Needed\nEnd\n"
    "SpecialPower Gated\n  RequiredScience = SCIENCE_Needed\nEnd\n"
    "Weapon Cannon\n  PrimaryDamage = 10\n  AttackRange = 200\n  DelayBetweenShots = 1000\nEnd\n"
    "Object Trooper\n  KindOf = VEHICLE\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n    Weapon = SECONDARY Cannon\n  End\n"
    "  Body = DamageBody ModuleTag_Body\n  End\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = Gated\n  End\n"
    "  Behavior = TestProduction ModuleTag_Production\n  End\n"
    "  Behavior = TestUpgrade ModuleTag_Upgrade\n  End\n"
    "End\n"
    "Object Dummy\n  Body = DamageBody ModuleTag_Body\n  End\nEnd\n";

// Picks which of the trooper's three button entry points press() calls; the path with waypoints is
// called directly by its test.
enum class Press { Plain, AtObject, AtPosition };

// The build assistant's building and selling, recorded.
class RecordingBuildAssistant : public BuildAssistant {
public:
    void update() override {}
    // Records the request and builds nothing. The null result means that code calling this through
    // a button must cope with no building coming back. The position is stored by value, so the
    // record stays readable after the caller's coordinate is gone.
    Object* buildObjectNow(Object* builder, const ThingTemplate* thing, const Coord3D& position, float angle,
                           Player* owner) override
    {
        built.push_back({builder, thing, position, angle, owner});
        return nullptr;
    }
    void sellObject(Object* object) override { sold.push_back(object); }

    // The pointers refer to objects owned elsewhere and are compared by identity in the tests, so
    // a record is meaningful just while those objects live.
    struct Build {
        Object* builder;
        const ThingTemplate* thing;
        Coord3D position;
        float angle;
        Player* owner;
    };
    std::vector<Build> built;
    std::vector<Object*> sold;
};

// Places a fully equipped trooper for player 1 and a bare target for player 2, then keeps pointers
// to the trooper's recording modules. A test builds a button, presses it on the trooper and reads
// what reached those modules or the build recorder. The records add up over a test, so indexes and
// sizes count from the last clear.
class ObjectCommandButtonsTest : public ::testing::Test {
protected:
    ObjectCommandButtonsTest()
    {
        // The definitions loaded next name these test modules, so their types are registered
        // first. The member stores declared below already exist here, because members are
        // constructed before this body runs.
        Tests::registerProductionTestModules(harness.modules);
        harness.loadDefinitions(definitions);
        // The trooper at (10, 20), the target at (50, 60) and the pressed spot at (70, 80) share
        // no coordinate, so a check of x alone shows whose position an order carries.
        trooper = harness.place("Trooper", 1, {10, 20, 0});
        target = harness.place("Dummy", 2, {50, 60, 0});
        // The cast gives null when the module is missing or of another type, which is why tests
        // assert these pointers before using them.
        ai = dynamic_cast<TestAIUpdate*>(trooper->getAI());
        power = dynamic_cast<TestSpecialPower*>(trooper->findSpecialPowerModule(powers.findTemplate("Gated")));
        production = DamageTestHarness::module<TestProduction>(trooper);
        upgradeModule = DamageTestHarness::module<TestUpgrade>(trooper);
        // The global is swapped for the member recorder and must be put back in the destructor, or
        // it would point into a destroyed fixture.
        m_oldBuild = TheBuildAssistant;
        TheBuildAssistant = &build;
    }
    ~ObjectCommandButtonsTest() override
    {
        // ButtonsThatDoNothing ends with this flag switched on, so it is reset here whatever the
        // test did.
        harness.globalData.scriptsLikeValdors = false;
        TheBuildAssistant = m_oldBuild;
    }

    // Every button gets the same slot, shot count and power whatever its command, so a test varies
    // the command and options alone and expects slot 1 and 3 shots in the results. The caller must
    // keep the returned pointer alive while the raw pointer is in use.
    std::unique_ptr<CommandButton> button(int32_t command, uint32_t options = 0)
    {
        auto made = std::unique_ptr<CommandButton>(new CommandButton(AsciiString("TestButton")));
        made->definition().command = command;
        made->definition().options = options;
        made->definition().weaponSlot = 1; // SECONDARY
        made->definition().maxShotsToFire = 3;
        made->definition().specialPower = powers.findTemplate("Gated");
        return made;
    }
    // Sends the button through the chosen entry point. The object press goes to the fixture's
    // target and the position press to a fixed spot; a plain press names neither. The source
    // defaults to the player, which matters where scripts are treated differently.
    void press(const CommandButton* pressed, Press how, CommandSourceType source = CMD_FROM_PLAYER)
    {
        // Passed by address and gone when this function returns, so a recorder has to copy it to
        // be checked later.
        const Coord3D spot{70, 80, 0};
        switch (how) {
        case Press::Plain: trooper->doCommandButton(pressed, source); break;
        case Press::AtObject: trooper->doCommandButtonAtObject(pressed, target, source); break;
        case Press::AtPosition: trooper->doCommandButtonAtPosition(pressed, &spot, source); break;
        }
    }

    // Declared first, so it is constructed before the stores, the recorder and the command sets,
    // and destroyed after them.
    DamageTestHarness harness;
    ScienceStore sciences;
    SpecialPowerStore powers;
    // These stay null until the constructor body fills them. They point at things the harness
    // placed, and the fixture does not delete them.
    Object* trooper = nullptr;
    Object* target = nullptr;
    TestAIUpdate* ai = nullptr;
    TestSpecialPower* power = nullptr;
    TestProduction* production = nullptr;
    TestUpgrade* upgradeModule = nullptr;
    RecordingBuildAssistant build;
    Tests::CommandStores commands;

private:
    // What TheBuildAssistant held before this fixture, null included.
    BuildAssistant* m_oldBuild = nullptr;
};

// Follows firing, weapon switching, entering, moving, hacking and stopping from the button to the
// AI. The fire orders are counted cumulatively, then the list is cleared before the next groups.
TEST_F(ObjectCommandButtonsTest, OrdersAndLocksByCommand)
{
    ASSERT_TRUE(ai != nullptr && power != nullptr);
    auto fireAtPosition = button(GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_POS);
    press(fireAtPosition.get(), Press::AtPosition);
    EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), LOCKED_TEMPORARILY);
    // Slot 1 comes from the button's weaponSlot; the lock keeps the weapon chosen by the button in
    // use for the attack it orders.
    EXPECT_EQ(trooper->getWeaponSet()->getCurrentSlot(), 1);
    ASSERT_EQ(ai->commands.size(), 1u);
    EXPECT_EQ(ai->commands[0].command, AICMD_ATTACK_POSITION);
    EXPECT_EQ(ai->commands[0].position.x, 70.0f);
    // The button's maxShotsToFire travels in the order's integer.
    EXPECT_EQ(ai->commands[0].integer, 3);
    EXPECT_EQ(ai->commands[0].source, CMD_FROM_PLAYER);

    // Without a target named, the attack is of the object's own position.
    auto fireUntargeted = button(GUI_COMMAND_FIRE_WEAPON);
    press(fireUntargeted.get(), Press::Plain, CMD_FROM_AI);
    ASSERT_EQ(ai->commands.size(), 2u);
    EXPECT_EQ(ai->commands[1].command, AICMD_ATTACK_POSITION);
    EXPECT_EQ(ai->commands[1].position.x, trooper->getPosition()->x);
    EXPECT_EQ(ai->commands[1].position.y, trooper->getPosition()->y);
    EXPECT_EQ(ai->commands[1].source, CMD_FROM_AI);

    // The lock is still the temporary one left by the fire presses, so this also shows that
    // switching replaces it with a permanent one.
    auto switchWeapon = button(GUI_COMMAND_SWITCH_WEAPON);
    press(switchWeapon.get(), Press::Plain);
    EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), LOCKED_PERMANENTLY);

    // Pairs a button command with the AI order it must turn into: three different buttons share
    // the plain enter order, and the combat drop has its own.
    const std::pair<int32_t, AICommandType> entering[] = {
        {GUI_COMMAND_HIJACK_VEHICLE, AICMD_ENTER},
        {GUI_COMMAND_CONVERT_TO_CARBOMB, AICMD_ENTER},
        {GUI_COMMAND_SABOTAGE_BUILDING, AICMD_ENTER},
        {GUI_COMMAND_COMBATDROP, AICMD_COMBATDROP},
    };
    for (const auto& [command, kind] : entering) {
        // Cleared for every row so that the order under test is at index 0.
        ai->commands.clear();
        auto pressed = button(command);
        press(pressed.get(), Press::AtObject);
        ASSERT_EQ(ai->commands.size(), 1u) << command;
        EXPECT_EQ(ai->commands[0].command, kind);
        EXPECT_EQ(ai->commands[0].object, target);
        // The order carries the target's position as well as the target itself, here x = 50.
        EXPECT_EQ(ai->commands[0].position.x, target->getPosition()->x);
    }

    ai->commands.clear();
    auto attackMove = button(GUI_COMMAND_ATTACK_MOVE);
    press(attackMove.get(), Press::AtPosition);
    auto hack = button(GUI_COMMAND_HACK_INTERNET);
    press(hack.get(), Press::Plain);
    ASSERT_EQ(ai->commands.size(), 2u);
    EXPECT_EQ(ai->commands[0].command, AICMD_ATTACKMOVE_TO_POSITION);
    // The attack move also hands over the button's shot count, although it locks no weapon in this
    // check.
    EXPECT_EQ(ai->commands[0].integer, 3);
    EXPECT_EQ(ai->commands[1].command, AICMD_HACK_INTERNET);

    auto stop = button(GUI_COMMAND_STOP);
    // Stop reaches the AI as a log entry, not as an entry in its command list, and it works even
    // when the button is pressed at an object.
    press(stop.get(), Press::AtObject, CMD_FROM_SCRIPT);
    ASSERT_FALSE(ai->log.empty());
    EXPECT_EQ(ai->log.back(), "idle 1");
}

// Walks one science-gated power through the plain, object, position and waypoint presses. Uses are
// never cleared here, so index 0 is the script's press, 1 and 2 are the player's, and 3 is the
// path.
TEST_F(ObjectCommandButtonsTest, SpecialPowersAskTheStoreUnlessAScriptPressed)
{
    ASSERT_NE(power, nullptr);
    auto special = button(GUI_COMMAND_SPECIAL_POWER, NEED_TARGET_POS);
    press(special.get(), Press::Plain); // the player lacks the science
    EXPECT_TRUE(power->uses.empty());

    // The science is still missing: the same button that was refused a moment ago goes through
    // because the source is a script.
    press(special.get(), Press::Plain, CMD_FROM_SCRIPT);
    ASSERT_EQ(power->uses.size(), 1u);
    // The module receives the button's own options with COMMAND_OPTION_DO_NOT_USE added, so a
    // comparison with the bare button options would fail.
    EXPECT_EQ(power->uses[0].options, NEED_TARGET_POS | COMMAND_OPTION_DO_NOT_USE);

    // From here on player presses pass the science check, since the trooper belongs to player 1.
    harness.players.player(1).sciences.insert(sciences.scienceTypeOfName("SCIENCE_Needed"));
    press(special.get(), Press::AtObject);
    press(special.get(), Press::AtPosition);
    ASSERT_EQ(power->uses.size(), 3u);
    EXPECT_EQ(power->uses[1].target, target);
    ASSERT_TRUE(power->uses[2].position.has_value());
    EXPECT_EQ(power->uses[2].position->x, 70.0f);
    // A position press names no facing, and this is the value the module receives in its place.
    EXPECT_EQ(power->uses[2].facing, -100.0f);
    EXPECT_EQ(power->uses[2].options, NEED_TARGET_POS | COMMAND_OPTION_DO_NOT_USE);

    // A path is used only by a power whose button allows waypoints.
    Waypoint start(1, AsciiString("Start"), Coord3D{}, AsciiString(), AsciiString(), AsciiString(), false);
    trooper->doCommandButtonUsingWaypoints(special.get(), &start, CMD_FROM_PLAYER);
    // The science is owned by now, so the missing CAN_USE_WAYPOINTS option is what stops this
    // press.
    EXPECT_EQ(power->uses.size(), 3u);
    auto alongPath = button(GUI_COMMAND_SPECIAL_POWER, CAN_USE_WAYPOINTS);
    trooper->doCommandButtonUsingWaypoints(alongPath.get(), &start, CMD_FROM_PLAYER);
    ASSERT_EQ(power->uses.size(), 4u);
    // The path is handed on by pointer, so the waypoint has to outlive the recorded use.
    EXPECT_EQ(power->uses[3].path, &start);
    EXPECT_EQ(power->uses[3].options, CAN_USE_WAYPOINTS | COMMAND_OPTION_DO_NOT_USE);
}

// Runs a table of presses that must leave no trace in any of the four places a button can show: AI
// orders, power uses, the weapon lock and the sold list.
TEST_F(ObjectCommandButtonsTest, ButtonsThatDoNothing)
{
    ASSERT_TRUE(ai != nullptr && power != nullptr);
    // Without the science the special power row would pass for the wrong reason, and its second
    // press, after enabling, would fail.
    harness.players.player(1).sciences.insert(sciences.scienceTypeOfName("SCIENCE_Needed"));
    // A row gives the button, the way it is pressed, and two switches: valdors sets the scripted
    // rules flag, disabled puts the trooper under DISABLED_EMP for the first press.
    struct Case {
        const char* name;
        int32_t command;
        uint32_t options;
        Press how;
        bool valdors;
        bool disabled;
    };
    // No relation is set between players 1 and 2 in this test, and the target counts as neutral:
    // the disabled row with NEED_TARGET_NEUTRAL_OBJECT relies on that to fire once the trooper is
    // enabled.
    const Case cases[] = {
        {"disabled special power", GUI_COMMAND_SPECIAL_POWER, 0, Press::Plain, false, true},
        {"disabled fire at position", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_POS, Press::AtPosition, false, true},
        {"disabled hijack", GUI_COMMAND_HIJACK_VEHICLE, 0, Press::AtObject, false, true},
        {"disabled switch weapon", GUI_COMMAND_SWITCH_WEAPON, 0, Press::Plain, false, true},
        {"fire naming an object, pressed plain", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_ENEMY_OBJECT, Press::Plain, false,
         false},
        {"fire at a position without NEED_TARGET_POS", GUI_COMMAND_FIRE_WEAPON, 0, Press::AtPosition, false, false},
        {"fire at a position under the scripted rules", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_POS, Press::AtPosition,
         true, false},
        {"car bomb under the scripted rules", GUI_COMMAND_CONVERT_TO_CARBOMB, 0, Press::AtObject, true, false},
        {"sabotage under the scripted rules", GUI_COMMAND_SABOTAGE_BUILDING, 0, Press::AtObject, true, false},
        {"disabled sell", GUI_COMMAND_SELL, 0, Press::Plain, false, true},
        {"sell under the scripted rules", GUI_COMMAND_SELL, 0, Press::Plain, true, false},
        {"disabled fire at an object", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_NEUTRAL_OBJECT, Press::AtObject, false,
         true},
        {"fire at a neutral with an enemies-only button", GUI_COMMAND_FIRE_WEAPON,
         NEED_TARGET_ENEMY_OBJECT | NEED_TARGET_ALLY_OBJECT, Press::AtObject, false, false},
        {"fire at an object under the scripted rules", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_NEUTRAL_OBJECT,
         Press::AtObject, true, false},
        {"fire at an object without a target option", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_POS, Press::AtObject, false,
         false},
    };
    for (const Case& c : cases) {
        ai->commands.clear();
        power->uses.clear();
        build.sold.clear();
        // The retry of an earlier row can leave a temporary lock from firing or a permanent one
        // from switching. Releasing at the permanent level clears both, which the NOT_LOCKED check
        // below needs.
        trooper->releaseWeaponLock(LOCKED_PERMANENTLY);
        harness.globalData.scriptsLikeValdors = c.valdors;
        if (c.disabled)
            trooper->setDisabled(DISABLED_EMP);
        auto pressed = button(c.command, c.options);
        press(pressed.get(), c.how);
        EXPECT_TRUE(ai->commands.empty()) << c.name;
        EXPECT_TRUE(power->uses.empty()) << c.name;
        EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), NOT_LOCKED) << c.name;
        EXPECT_TRUE(build.sold.empty()) << c.name;
        // The retry proves that being disabled was the sole obstacle, not a badly built button.
        // Different commands leave different traces, a sale in the recorder or a lock on the
        // weapon set for instance, so one trace out of four is enough.
        if (c.disabled) {
            trooper->clearDisabled(DISABLED_EMP);
            press(pressed.get(), c.how); // the same press works once enabled
            EXPECT_TRUE(!ai->commands.empty() || !power->uses.empty() || !build.sold.empty() ||
                        trooper->getWeaponSet()->getWeaponLock() != NOT_LOCKED)
                << c.name;
        }
    }

    // Under the scripted rules a hijack still enters, and a plain fire only locks its slot.
    harness.globalData.scriptsLikeValdors = true;
    ai->commands.clear();
    auto hijack = button(GUI_COMMAND_HIJACK_VEHICLE);
    press(hijack.get(), Press::AtObject);
    ASSERT_EQ(ai->commands.size(), 1u);
    EXPECT_EQ(ai->commands[0].command, AICMD_ENTER);
    // The lock is dropped first so that the one seen below can come from the plain fire alone.
    trooper->releaseWeaponLock(LOCKED_PERMANENTLY);
    auto fire = button(GUI_COMMAND_FIRE_WEAPON);
    press(fire.get(), Press::Plain);
    EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), LOCKED_TEMPORARILY);
    // The single order is still the hijack's: the plain fire locked its slot but sent no attack.
    EXPECT_EQ(ai->commands.size(), 1u);

    // Null is accepted in both calls: the question answers false, and the press simply has to
    // return, as nothing is checked after it.
    EXPECT_FALSE(trooper->commandSetHasButtonForUpgrade(nullptr));
    trooper->doCommandButton(nullptr, CMD_FROM_PLAYER);
}

// The button's target options are matched against the relation between the two players, so the
// same button and target give an attack or nothing as that relation changes.
TEST_F(ObjectCommandButtonsTest, FireAtAnObjectAttacksItOrItsPosition)
{
    ASSERT_NE(ai, nullptr);
    // Sets how player 1 regards player 2, the direction that matters when player 1's trooper is
    // ordered.
    harness.players.setRelation(1, 2, ENEMIES);
    auto atEnemy = button(GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_ENEMY_OBJECT);
    press(atEnemy.get(), Press::AtObject, CMD_FROM_AI);
    EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), LOCKED_TEMPORARILY);
    EXPECT_EQ(trooper->getWeaponSet()->getCurrentSlot(), 1);
    // With ATTACK_OBJECTS_POSITION added, the enemy test still applies, but the order becomes an
    // attack on the ground where the target stands and names no object.
    auto atEnemysPosition = button(GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_ENEMY_OBJECT | ATTACK_OBJECTS_POSITION);
    press(atEnemysPosition.get(), Press::AtObject);
    ASSERT_EQ(ai->commands.size(), 2u);
    EXPECT_EQ(ai->commands[0].command, AICMD_ATTACK_OBJECT);
    EXPECT_EQ(ai->commands[0].object, target);
    EXPECT_EQ(ai->commands[0].integer, 3);
    EXPECT_EQ(ai->commands[0].source, CMD_FROM_AI);
    EXPECT_EQ(ai->commands[1].command, AICMD_ATTACK_POSITION);
    EXPECT_EQ(ai->commands[1].object, nullptr);
    EXPECT_EQ(ai->commands[1].position.x, target->getPosition()->x);
    EXPECT_EQ(ai->commands[1].integer, 3);

    // The same target as an ally is not one for an enemies-only button.
    harness.players.setRelation(1, 2, ALLIES);
    press(atEnemy.get(), Press::AtObject);
    // Still the two orders from before, so the ally press added none.
    EXPECT_EQ(ai->commands.size(), 2u);
}

// Covers the buttons that end in the production module or the build assistant instead of the AI.
TEST_F(ObjectCommandButtonsTest, ProductionUpgradesBuildingAndSelling)
{
    ASSERT_TRUE(production != nullptr && upgradeModule != nullptr);
    // The two masks use different bits, 1 << 4 = 16 and 1 << 5 = 32. They share none, so a module
    // triggered by armor does not take radar.
    const UpgradeTemplate armor(AsciiString("Upgrade_Armor"), UpgradeMaskType{{1u << 4, 0}});
    const UpgradeTemplate radar(AsciiString("Upgrade_Radar"), UpgradeMaskType{{1u << 5, 0}});
    upgradeModule->trigger = armor.getUpgradeMask();
    struct Case {
        const char* name;
        int32_t command;
        const UpgradeTemplate* upgrade;
        bool owned;
        bool queued;
    };
    // Radar appears twice on purpose: an object upgrade needs a module that takes it, while a
    // player upgrade is queued without one.
    const Case cases[] = {
        {"object upgrade a module takes", GUI_COMMAND_OBJECT_UPGRADE, &armor, false, true},
        {"object upgrade already owned", GUI_COMMAND_OBJECT_UPGRADE, &armor, true, false},
        {"object upgrade no module takes", GUI_COMMAND_OBJECT_UPGRADE, &radar, false, false},
        {"player upgrade no module takes", GUI_COMMAND_PLAYER_UPGRADE, &radar, false, true},
        {"upgrade button without an upgrade", GUI_COMMAND_OBJECT_UPGRADE, nullptr, false, false},
    };
    for (const Case& c : cases) {
        production->upgrades.clear();
        // Takes back the armor granted by the second row, so that ownership does not carry over
        // into later rows.
        trooper->removeUpgrade(armor.getUpgradeMask());
        // The upgrade is dereferenced here, so a row without an upgrade must leave owned false.
        if (c.owned)
            trooper->giveUpgrade(c.upgrade->getUpgradeMask());
        auto pressed = button(c.command);
        pressed->definition().upgradeTemplate = c.upgrade;
        press(pressed.get(), Press::Plain);
        EXPECT_EQ(production->upgrades,
                  c.queued ? std::vector<const UpgradeTemplate*>{c.upgrade} : std::vector<const UpgradeTemplate*>{})
            << c.name;
    }

    // A unit is queued under a new production id; a building is placed at once where asked.
    const ThingTemplate* dummy = harness.thing("Dummy");
    auto buildUnit = button(GUI_COMMAND_UNIT_BUILD);
    buildUnit->definition().thingTemplate = dummy;
    press(buildUnit.get(), Press::Plain);
    ASSERT_EQ(production->units.size(), 1u);
    EXPECT_EQ(production->units[0].first, dummy);
    EXPECT_EQ(production->units[0].second, 41u);
    auto construct = button(GUI_COMMAND_DOZER_CONSTRUCT);
    construct->definition().thingTemplate = dummy;
    // The recorder returns null for the building, so this press also shows that the trooper copes
    // with that.
    press(construct.get(), Press::AtPosition, CMD_FROM_AI);
    ASSERT_EQ(build.built.size(), 1u);
    EXPECT_EQ(build.built[0].builder, trooper);
    EXPECT_EQ(build.built[0].thing, dummy);
    EXPECT_EQ(build.built[0].position.x, 70.0f);
    EXPECT_EQ(build.built[0].position.y, 80.0f);
    EXPECT_EQ(build.built[0].angle, 0.0f);
    // The owner is the builder's player, even though the order came from the AI source.
    EXPECT_EQ(build.built[0].owner, &harness.players.player(1));

    auto sell = button(GUI_COMMAND_SELL);
    press(sell.get(), Press::Plain);
    // The recorder leaves the object in the world, so the trooper pointer remains valid after the
    // sale.
    EXPECT_EQ(build.sold, std::vector<Object*>{trooper});
}

// Asks the button itself through isValidToUseOn, without pressing it. Starting from one valid
// case, each refusal changes a single condition.
TEST_F(ObjectCommandButtonsTest, AnUpgradeButtonIsUsableOnlyWithAnIdleQueueAndTheUpgradeMissing)
{
    ASSERT_TRUE(production != nullptr && upgradeModule != nullptr);
    const UpgradeTemplate armor(AsciiString("Upgrade_Armor"), UpgradeMaskType{{1u << 4, 0}});
    const UpgradeTemplate radar(AsciiString("Upgrade_Radar"), UpgradeMaskType{{1u << 5, 0}});
    upgradeModule->trigger = armor.getUpgradeMask();
    // The button keeps a raw pointer to the template, so armor and radar are declared before the
    // buttons and outlive them.
    const auto upgradeButton = [&](const UpgradeTemplate* upgrade) {
        auto made = button(GUI_COMMAND_OBJECT_UPGRADE);
        made->definition().upgradeTemplate = upgrade;
        return made;
    };
    const auto armorButton = upgradeButton(&armor);
    EXPECT_TRUE(armorButton->isValidToUseOn(trooper, nullptr, nullptr, CMD_FROM_PLAYER));
    EXPECT_FALSE(upgradeButton(&radar)->isValidToUseOn(trooper, nullptr, nullptr, CMD_FROM_PLAYER))
        << "no module takes it";
    EXPECT_FALSE(armorButton->isValidToUseOn(target, nullptr, nullptr, CMD_FROM_PLAYER)) << "no production queue";
    // Puts a unit straight into the recorded queue, standing in for one under production.
    production->units.emplace_back(harness.thing("Dummy"), 41u);
    EXPECT_FALSE(armorButton->isValidToUseOn(trooper, nullptr, nullptr, CMD_FROM_PLAYER)) << "the queue is busy";
    // Emptied again, so that the next refusal can come from the owned upgrade alone.
    production->units.clear();
    trooper->giveUpgrade(armor.getUpgradeMask());
    EXPECT_FALSE(armorButton->isValidToUseOn(trooper, nullptr, nullptr, CMD_FROM_PLAYER)) << "already upgraded";
}

// The trooper's set is found by name whenever the question is asked: the override is given before
// the set exists, and the answer changes once the set is filled, with no further call on the
// trooper.
TEST_F(ObjectCommandButtonsTest, CommandSetNamesTheUpgradeButtons)
{
    const UpgradeTemplate armor(AsciiString("Upgrade_Armor"), UpgradeMaskType{{1u << 4, 0}});
    const UpgradeTemplate radar(AsciiString("Upgrade_Radar"), UpgradeMaskType{{1u << 5, 0}});
    auto armorButton = button(GUI_COMMAND_OBJECT_UPGRADE);
    armorButton->definition().upgradeTemplate = &armor;
    trooper->setCommandSetOverride(AsciiString("TrooperSet"));
    EXPECT_FALSE(trooper->commandSetHasButtonForUpgrade(&armor)); // no set of that name

    CommandSet& set = commands.set("TrooperSet");
    // Slots count from 0, so 17 is the last of the 18.
    set.setButton(17, armorButton.get());
    set.setButton(18, armorButton.get()); // outside the 18 slots: ignored
    EXPECT_TRUE(trooper->commandSetHasButtonForUpgrade(&armor));
    EXPECT_FALSE(trooper->commandSetHasButtonForUpgrade(&radar));

    // The game logic's slot overrides come first, an override by no button included.
    harness.logic.setCommandButtonOverride(AsciiString("TrooperSet"), 17, nullptr);
    // The set itself still has the armor button in slot 17; the null override hides it.
    EXPECT_FALSE(trooper->commandSetHasButtonForUpgrade(&armor));
    // Slot 2 is empty in the set, so the override alone supplies the button.
    harness.logic.setCommandButtonOverride(AsciiString("TrooperSet"), 2, armorButton.get());
    EXPECT_TRUE(trooper->commandSetHasButtonForUpgrade(&armor));

    commands.clearSets();
    // The override of slot 2 is still in place, but without a set of that name it is not
    // consulted.
    EXPECT_FALSE(trooper->commandSetHasButtonForUpgrade(&armor));
}

} // namespace
