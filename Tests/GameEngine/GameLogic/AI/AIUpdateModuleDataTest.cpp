// The unit AI's definition data: the module block (turrets, mood and command settings) and the
// object block's `Locomotor` lines that fill its locomotor sets; and the order records the issue
// operations of the command interface build.
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "Tests/Support/LocomotorFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads definition text through the real block table and reads back the parsed AI data, so the
// tests cover the parser as well as the accessors.
class AIUpdateModuleDataTest : public ::testing::Test {
protected:
    // The locomotors come first because an object's `Locomotor` line is refused when it names an
    // unknown one.
    AIUpdateModuleDataTest()
    {
        // EXPECT rather than ASSERT: the fatal macros contain a return statement with a value,
        // which a constructor does not allow.
        EXPECT_EQ(harness.loadLocomotors("Locomotor Wheels\n  Surfaces = GROUND\nEnd\n"
                                         "Locomotor Hover\n  Surfaces = GROUND WATER\nEnd\n"),
                  ErrorCode{})
            << harness.message;
    }

    // Returns the parser's error code and leaves its text in `message`, which the assertions
    // print. Clearing it first keeps the text of an earlier failure out of a later report.
    ErrorCode load(const std::string& text, INILoadMode mode = INI_LOAD_NORMAL)
    {
        message.clear();
        return Tests::loadDefinitionText(definitionBlockTable(), text, &message, mode, "Object.ini");
    }

    // The AI data of the newest definition of `name`.
    const AIUpdateModuleData* data(const char* name)
    {
        const ThingTemplate* thing = TheThingFactory->findTemplateByName(name);
        if (thing == nullptr)
            return nullptr;
        // Follows the override chain to its end, so that a test which loaded a second block with
        // INI_LOAD_OVERRIDE sees the values of that block.
        thing = static_cast<const ThingTemplate*>(thing->lastOverride());
        // Yields null when the object has no AI module data or data of another type; callers
        // assert on it before use.
        return dynamic_cast<const AIUpdateModuleData*>(thing->getAIModuleData());
    }

    // Joins the template names of one set with single spaces in list order, so one string
    // comparison checks both content and order. An empty set gives an empty string.
    std::string names(const AIUpdateModuleData& ai, LocomotorSetType set)
    {
        std::string text;
        for (const LocomotorTemplate* locomotor : ai.getLocomotorTemplates().lists[set])
            text += std::string(text.empty() ? "" : " ") + locomotor->getName().str();
        return text;
    }

    // `aiFields` lands inside the Behavior block and `lines` after its End, inside the Object
    // block. Both are pasted in unchanged, so each non-empty piece must end with a newline or it
    // would run into the following End.
    static std::string unit(const char* name, const std::string& aiFields, const std::string& lines)
    {
        return std::string("Object ") + name + "\n  Behavior = AIUpdateInterface ModuleTag_AI\n" + aiFields +
               "  End\n" + lines + "End\n";
    }

    Tests::LocomotorHarness harness;
    std::string message;
};

// Values are checked after conversion from the units of the text to those of the simulation,
// alongside defaults for fields the text leaves out.
TEST_F(AIUpdateModuleDataTest, ModuleBlockReadsMoodAutoAcquireAndTurrets)
{
    ASSERT_EQ(load(unit("Tank",
                        "    MoodAttackCheckRate = 1000\n    AutoAcquireEnemiesWhenIdle = YES NOTWHILEATTACKING\n"
                        "    ForbidPlayerCommands = Yes\n"
                        "    Turret\n      TurretTurnRate = 180\n      ControlledWeaponSlots = PRIMARY SECONDARY\n"
                        "      TurretFireAngleSweep = SECONDARY 10\n      MinIdleScanInterval = 1010\n    End\n",
                        "")),
              ErrorCode{})
        << message;
    const AIUpdateModuleData* ai = data("Tank");
    ASSERT_NE(ai, nullptr);
    // The file gives milliseconds and the data holds frames at 30 per second: 1000 ms become 30
    // frames.
    EXPECT_EQ(ai->getMoodAttackCheckRate(), 30u);
    EXPECT_EQ(ai->getAutoAcquireFlags(), uint32_t{AAS_IDLE | AAS_IDLE_NOT_WHILE_ATTACKING});
    EXPECT_TRUE(ai->isForbidPlayerCommands());
    // The block defines one turret, so the second index has no data.
    EXPECT_EQ(ai->getTurretData(1), nullptr);
    const TurretAIData* turret = ai->getTurretData(0);
    ASSERT_NE(turret, nullptr);
    // 180 degrees per second are PI radians per second, which over 30 frames makes PI / 30 per
    // frame.
    EXPECT_FLOAT_EQ(turret->turnRate, PI / 30.0f);
    // Not set in the text, so this is the default; recenterTime below is another.
    EXPECT_FLOAT_EQ(turret->pitchRate, 0.01f);
    // Slots count from 0 for PRIMARY, so 1 is the listed SECONDARY and 2 is a slot the line does
    // not name.
    EXPECT_TRUE(turret->controlsSlot(1));
    EXPECT_FALSE(turret->controlsSlot(2));
    // Only the slot named on the line gets the sweep, converted from 10 degrees to radians; slot 0
    // stays at zero.
    EXPECT_FLOAT_EQ(turret->fireAngleSweep[1], 10.0f * PI / 180.0f);
    EXPECT_EQ(turret->fireAngleSweep[0], 0.0f);
    // 1010 ms * 30 / 1000 = 30.3 frames.
    EXPECT_EQ(turret->minIdleScanInterval, 31u); // rounded up
    EXPECT_EQ(turret->recenterTime, 60u);

    // A second Turret block in the same module fails the load even when both blocks are empty.
    EXPECT_EQ(load(unit("TwoTurrets", "    Turret\n    End\n    Turret\n    End\n", "")), ERROR_BAD_INI);
}

// One load scenario: a first Object block, optionally a second one in another load mode, and the
// outcome of the last load that ran.
struct LocomotorLineCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores.
    const char* name;
    const char* lines;
    INILoadMode overrideMode; // INI_LOAD_NONE: no second block
    const char* overrideLines;
    ErrorCode expected;
    const char* normalSet; // the SET_NORMAL list afterwards (when loaded)
};

// The same set given twice is an error within one block but a replacement when the second line
// comes from an override, which is why the fourth case expects "Hover" alone and not "Wheels
// Hover".
const LocomotorLineCase LOCOMOTOR_LINE_CASES[] = {
    {"NoLinesLeaveEverySetEmpty", "", INI_LOAD_NONE, "", ErrorCode{}, ""},
    {"NamesInOrderWithNoneAndEmptySkipped", "  Locomotor = SET_NORMAL Wheels None Hover\n", INI_LOAD_NONE, "",
     ErrorCode{}, "Wheels Hover"},
    {"SecondLineForAFilledSetIsAnError", "  Locomotor = SET_NORMAL Wheels\n  Locomotor = SET_NORMAL Hover\n",
     INI_LOAD_NONE, "", ERROR_BAD_INI, ""},
    {"OverrideRefillsAFilledSet", "  Locomotor = SET_NORMAL Wheels\n", INI_LOAD_OVERRIDE,
     "  Locomotor = SET_NORMAL Hover\n", ErrorCode{}, "Hover"},
    {"UnknownLocomotorIsAnError", "  Locomotor = SET_NORMAL Wheels Skates\n", INI_LOAD_NONE, "", ERROR_BAD_INI, ""},
    {"UnknownSetIsAnError", "  Locomotor = SET_SIDEWAYS Wheels\n", INI_LOAD_NONE, "", ERROR_BAD_INI, ""},
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class LocomotorLines : public AIUpdateModuleDataTest, public ::testing::WithParamInterface<LocomotorLineCase> {};

TEST_P(LocomotorLines, Case)
{
    const LocomotorLineCase& c = GetParam();
    ErrorCode result = load(unit("Tank", "", c.lines));
    // The second load runs only after a successful first one; otherwise its result would overwrite
    // the error the case is about.
    if (result == ErrorCode{} && c.overrideMode != INI_LOAD_NONE)
        result = load(std::string("Object Tank\n") + c.overrideLines + "End\n", c.overrideMode);
    ASSERT_EQ(result, c.expected) << message;
    // After an expected failure there is no finished definition to inspect.
    if (c.expected != ErrorCode{})
        return;
    const AIUpdateModuleData* ai = data("Tank");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(names(*ai, LOCOMOTORSET_NORMAL), c.normalSet);
    // Non-empty expected text means the object has a set. This holds because the cases that load
    // fill no set other than SET_NORMAL.
    EXPECT_EQ(ai->hasAnyLocomotorSet(), *c.normalSet != '\0');
}

INSTANTIATE_TEST_SUITE_P(Rules, LocomotorLines, ::testing::ValuesIn(LOCOMOTOR_LINE_CASES),
                         [](const ::testing::TestParamInfo<LocomotorLineCase>& info) {
                             // Names each instance after its case; without this the instances
                             // would only be numbered.
                             return std::string(info.param.name);
                         });

// The locomotor lists live in the AI module's data, so a `Locomotor` line needs that module.
// Having neither the line nor the module is fine, as the second object shows.
TEST_F(AIUpdateModuleDataTest, LocomotorLineWithoutAIModuleIsAnError)
{
    EXPECT_EQ(load("Object Rock\n  Locomotor = SET_NORMAL Wheels\nEnd\n"), ERROR_BAD_INI);
    // A new name keeps this load independent of whatever the refused one left behind.
    EXPECT_EQ(load("Object Rock2\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"), ErrorCode{}) << message;
}

// --- Issue operations ---

class RecordingCommands : public AICommandInterface {
public:
    // The issue operations end in this one virtual call. Copying the record keeps it readable
    // after the issuing function has returned.
    void dispatchCommand(const AICommandRecord& command) override { records.push_back(command); }
    std::vector<AICommandRecord> records;
};

// Issues one command of each listed kind and compares the records by position, so the calls and
// the rows of `expected` have to stay in the same order.
TEST(AICommandIssueTest, EachOperationBuildsOneRecordOfItsKindWithItsFields)
{
    RecordingCommands ai;
    auto* target = reinterpret_cast<Object*>(&ai); // only compared, never used
    const Coord3D where{4.0f, 5.0f, 6.0f};
    const std::vector<Coord3D> route{{1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}};
    // The flags tell whether the record carries `target` and `where`; a false flag means the field
    // must still hold its default value.
    struct Expected {
        AICommandType kind;
        bool object;
        bool position;
        int32_t integer;
    };
    // Integers 3 to 6 differ from each other and from the default 0, so an argument lost or passed
    // to the wrong record shows up.
    const Expected expected[] = {
        {AICMD_MOVE_TO_POSITION, false, true, 0},
        {AICMD_MOVE_TO_OBJECT, true, false, 0},
        {AICMD_IDLE, false, false, 0},
        {AICMD_FOLLOW_PATH, true, false, 0},
        {AICMD_ATTACK_OBJECT, true, false, 3},
        {AICMD_FORCE_ATTACK_OBJECT, true, false, 4},
        {AICMD_ATTACK_POSITION, false, true, 5},
        {AICMD_ATTACK_MOVE_TO_POSITION, false, true, 6},
        {AICMD_ENTER, true, false, 0},
        {AICMD_DOCK, true, false, 0},
        {AICMD_EXIT, true, false, 0},
        {AICMD_REPAIR, true, false, 0},
        {AICMD_RESUME_CONSTRUCTION, true, false, 0},
        {AICMD_MOVE_OUT_OF_THE_WAY, true, false, 0},
    };
    ai.commandMoveToPosition(where, CMD_FROM_SCRIPT);
    ai.commandMoveToObject(target, CMD_FROM_SCRIPT);
    ai.issueCommandType5(CMD_FROM_SCRIPT);
    ai.commandFollowPath(route, target, CMD_FROM_SCRIPT);
    ai.commandAttackObject(target, 3, CMD_FROM_SCRIPT);
    ai.commandForceAttackObject(target, 4, CMD_FROM_SCRIPT);
    ai.issuePositionCommand(where, 5, CMD_FROM_SCRIPT);
    ai.commandAttackMoveToPosition(where, 6, CMD_FROM_SCRIPT);
    ai.commandEnter(target, CMD_FROM_SCRIPT);
    ai.commandDock(target, CMD_FROM_SCRIPT);
    ai.commandExit(target, CMD_FROM_SCRIPT);
    ai.commandRepair(target, CMD_FROM_SCRIPT);
    ai.commandResumeConstruction(target, CMD_FROM_SCRIPT);
    ai.commandMoveOutOfTheWay(target, CMD_FROM_SCRIPT);

    // Fatal, because the loop indexes `records` by the size of `expected`.
    ASSERT_EQ(ai.records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const AICommandRecord& record = ai.records[i];
        // Adds the row index to every failure in this pass, since the checks print no kind of
        // their own.
        SCOPED_TRACE(i);
        EXPECT_EQ(record.command, expected[i].kind);
        EXPECT_EQ(record.source, CMD_FROM_SCRIPT);
        EXPECT_EQ(record.object, expected[i].object ? target : nullptr);
        EXPECT_EQ(record.position, expected[i].position ? where : Coord3D{});
        EXPECT_EQ(record.integer, expected[i].integer);
    }
    // Record 3 is the follow-path command, the one issued with a list of points.
    EXPECT_EQ(ai.records[3].positionList, route);
}

} // namespace
