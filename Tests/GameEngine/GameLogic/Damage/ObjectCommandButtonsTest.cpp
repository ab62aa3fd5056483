// Command buttons pressed for an object: orders to its AI, weapon locks and special powers, and the
// cases that must do nothing.

#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "Tests/Support/DamageTestHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tests::DamageTestHarness;
using Tests::TestAIUpdate;
using Tests::TestSpecialPower;

const char* const definitions =
    "Science SCIENCE_Needed\nEnd\n"
    "SpecialPower Gated\n  RequiredScience = SCIENCE_Needed\nEnd\n"
    "Weapon Cannon\n  PrimaryDamage = 10\n  AttackRange = 200\n  DelayBetweenShots = 1000\nEnd\n"
    "Object Trooper\n  KindOf = VEHICLE\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n    Weapon = SECONDARY Cannon\n  End\n"
    "  Body = DamageBody ModuleTag_Body\n  End\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = Gated\n  End\n"
    "End\n"
    "Object Dummy\n  Body = DamageBody ModuleTag_Body\n  End\nEnd\n";

enum class Press { Plain, AtObject, AtPosition };

class ObjectCommandButtonsTest : public ::testing::Test {
protected:
    ObjectCommandButtonsTest()
    {
        harness.loadDefinitions(definitions);
        trooper = harness.place("Trooper", 1, {10, 20, 0});
        target = harness.place("Dummy", 2, {50, 60, 0});
        ai = dynamic_cast<TestAIUpdate*>(trooper->getAI());
        power = dynamic_cast<TestSpecialPower*>(trooper->findSpecialPowerModule(powers.findTemplate("Gated")));
    }
    ~ObjectCommandButtonsTest() override { harness.globalData.scriptsLikeValdors = false; }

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
    void press(const CommandButton* pressed, Press how, CommandSourceType source = CMD_FROM_PLAYER)
    {
        const Coord3D spot{70, 80, 0};
        switch (how) {
        case Press::Plain: trooper->doCommandButton(pressed, source); break;
        case Press::AtObject: trooper->doCommandButtonAtObject(pressed, target, source); break;
        case Press::AtPosition: trooper->doCommandButtonAtPosition(pressed, &spot, source); break;
        }
    }

    DamageTestHarness harness;
    ScienceStore sciences;
    SpecialPowerStore powers;
    Object* trooper = nullptr;
    Object* target = nullptr;
    TestAIUpdate* ai = nullptr;
    TestSpecialPower* power = nullptr;
};

TEST_F(ObjectCommandButtonsTest, OrdersAndLocksByCommand)
{
    ASSERT_TRUE(ai != nullptr && power != nullptr);
    auto fireAtPosition = button(GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_POS);
    press(fireAtPosition.get(), Press::AtPosition);
    EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), LOCKED_TEMPORARILY);
    EXPECT_EQ(trooper->getWeaponSet()->getCurrentSlot(), 1);
    ASSERT_EQ(ai->commands.size(), 1u);
    EXPECT_EQ(ai->commands[0].command, AICMD_ATTACK_POSITION);
    EXPECT_EQ(ai->commands[0].position.x, 70.0f);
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

    auto switchWeapon = button(GUI_COMMAND_SWITCH_WEAPON);
    press(switchWeapon.get(), Press::Plain);
    EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), LOCKED_PERMANENTLY);

    const std::pair<int32_t, AICommandType> entering[] = {
        {GUI_COMMAND_HIJACK_VEHICLE, AICMD_ENTER},
        {GUI_COMMAND_CONVERT_TO_CARBOMB, AICMD_ENTER},
        {GUI_COMMAND_SABOTAGE_BUILDING, AICMD_ENTER},
        {GUI_COMMAND_COMBATDROP, AICMD_COMBATDROP},
    };
    for (const auto& [command, kind] : entering) {
        ai->commands.clear();
        auto pressed = button(command);
        press(pressed.get(), Press::AtObject);
        ASSERT_EQ(ai->commands.size(), 1u) << command;
        EXPECT_EQ(ai->commands[0].command, kind);
        EXPECT_EQ(ai->commands[0].object, target);
        EXPECT_EQ(ai->commands[0].position.x, target->getPosition()->x);
    }

    ai->commands.clear();
    auto attackMove = button(GUI_COMMAND_ATTACK_MOVE);
    press(attackMove.get(), Press::AtPosition);
    auto hack = button(GUI_COMMAND_HACK_INTERNET);
    press(hack.get(), Press::Plain);
    ASSERT_EQ(ai->commands.size(), 2u);
    EXPECT_EQ(ai->commands[0].command, AICMD_ATTACKMOVE_TO_POSITION);
    EXPECT_EQ(ai->commands[0].integer, 3);
    EXPECT_EQ(ai->commands[1].command, AICMD_HACK_INTERNET);

    auto stop = button(GUI_COMMAND_STOP);
    press(stop.get(), Press::AtObject, CMD_FROM_SCRIPT);
    ASSERT_FALSE(ai->log.empty());
    EXPECT_EQ(ai->log.back(), "idle 1");
}

TEST_F(ObjectCommandButtonsTest, SpecialPowersAskTheStoreUnlessAScriptPressed)
{
    ASSERT_NE(power, nullptr);
    auto special = button(GUI_COMMAND_SPECIAL_POWER, NEED_TARGET_POS);
    press(special.get(), Press::Plain); // the player lacks the science
    EXPECT_TRUE(power->uses.empty());

    press(special.get(), Press::Plain, CMD_FROM_SCRIPT);
    ASSERT_EQ(power->uses.size(), 1u);
    EXPECT_EQ(power->uses[0].options, NEED_TARGET_POS | COMMAND_OPTION_DO_NOT_USE);

    harness.players.player(1).sciences.insert(sciences.scienceTypeOfName("SCIENCE_Needed"));
    press(special.get(), Press::AtObject);
    press(special.get(), Press::AtPosition);
    ASSERT_EQ(power->uses.size(), 3u);
    EXPECT_EQ(power->uses[1].target, target);
    ASSERT_TRUE(power->uses[2].position.has_value());
    EXPECT_EQ(power->uses[2].position->x, 70.0f);
    EXPECT_EQ(power->uses[2].facing, -100.0f);
    EXPECT_EQ(power->uses[2].options, NEED_TARGET_POS | COMMAND_OPTION_DO_NOT_USE);

    // A path is used only by a power whose button allows waypoints.
    Waypoint start(1, AsciiString("Start"), Coord3D{}, AsciiString(), AsciiString(), AsciiString(), false);
    trooper->doCommandButtonUsingWaypoints(special.get(), &start, CMD_FROM_PLAYER);
    EXPECT_EQ(power->uses.size(), 3u);
    auto alongPath = button(GUI_COMMAND_SPECIAL_POWER, CAN_USE_WAYPOINTS);
    trooper->doCommandButtonUsingWaypoints(alongPath.get(), &start, CMD_FROM_PLAYER);
    ASSERT_EQ(power->uses.size(), 4u);
    EXPECT_EQ(power->uses[3].path, &start);
    EXPECT_EQ(power->uses[3].options, CAN_USE_WAYPOINTS | COMMAND_OPTION_DO_NOT_USE);
}

TEST_F(ObjectCommandButtonsTest, ButtonsThatDoNothing)
{
    ASSERT_TRUE(ai != nullptr && power != nullptr);
    harness.players.player(1).sciences.insert(sciences.scienceTypeOfName("SCIENCE_Needed"));
    struct Case {
        const char* name;
        int32_t command;
        uint32_t options;
        Press how;
        bool valdors;
        bool disabled;
    };
    const Case cases[] = {
        {"disabled special power", GUI_COMMAND_SPECIAL_POWER, 0, Press::Plain, false, true},
        {"disabled fire at position", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_POS, Press::AtPosition, false, true},
        {"disabled hijack", GUI_COMMAND_HIJACK_VEHICLE, 0, Press::AtObject, false, true},
        {"disabled switch weapon", GUI_COMMAND_SWITCH_WEAPON, 0, Press::Plain, false, true},
        {"fire naming an object, pressed plain", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_ENEMY_OBJECT, Press::Plain, false, false},
        {"fire at a position without NEED_TARGET_POS", GUI_COMMAND_FIRE_WEAPON, 0, Press::AtPosition, false, false},
        {"fire at a position under the scripted rules", GUI_COMMAND_FIRE_WEAPON, NEED_TARGET_POS, Press::AtPosition, true, false},
        {"car bomb under the scripted rules", GUI_COMMAND_CONVERT_TO_CARBOMB, 0, Press::AtObject, true, false},
        {"sabotage under the scripted rules", GUI_COMMAND_SABOTAGE_BUILDING, 0, Press::AtObject, true, false},
    };
    for (const Case& c : cases) {
        ai->commands.clear();
        power->uses.clear();
        trooper->releaseWeaponLock(LOCKED_PERMANENTLY);
        harness.globalData.scriptsLikeValdors = c.valdors;
        if (c.disabled)
            trooper->setDisabled(DISABLED_EMP);
        auto pressed = button(c.command, c.options);
        press(pressed.get(), c.how);
        EXPECT_TRUE(ai->commands.empty()) << c.name;
        EXPECT_TRUE(power->uses.empty()) << c.name;
        EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), NOT_LOCKED) << c.name;
        if (c.disabled) {
            trooper->clearDisabled(DISABLED_EMP);
            press(pressed.get(), c.how); // the same press works once enabled
            EXPECT_TRUE(!ai->commands.empty() || !power->uses.empty() ||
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
    trooper->releaseWeaponLock(LOCKED_PERMANENTLY);
    auto fire = button(GUI_COMMAND_FIRE_WEAPON);
    press(fire.get(), Press::Plain);
    EXPECT_EQ(trooper->getWeaponSet()->getWeaponLock(), LOCKED_TEMPORARILY);
    EXPECT_EQ(ai->commands.size(), 1u);

    EXPECT_FALSE(trooper->commandSetHasButtonForUpgrade(nullptr));
    trooper->doCommandButton(nullptr, CMD_FROM_PLAYER);
}

} // namespace
