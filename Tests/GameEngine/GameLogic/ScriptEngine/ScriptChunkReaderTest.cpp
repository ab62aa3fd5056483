/*
 * Script data is written in current, older and damaged layouts, read back through the sides list,
 * and the resulting scripts, groups, actions and conditions are compared with what the game should
 * hold. A test fills in a spec, picks the chunk versions, and the fixture writes and parses the
 * bytes. The helpers wrap a single action list or condition in an otherwise plain script, so a
 * test names just the part it is about. Old layouts must be converted, elements that do not fit
 * their template become placeholders, and damaged data must fail the whole read with
 * ERROR_CORRUPT_FILE.
 */
#include "GameEngine/Common/INI/NameLists.h"
#include "Tests/Support/ScriptTestFixture.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <string>
#include <vector>

namespace {

using Tests::ScriptBuilder;

// The helpers return pointers into the script that was read, not copies. The tests look at a
// result before they start the next read and keep none across reads.
class ScriptChunkReaderTest : public Tests::ScriptTestFixture {
protected:
    // The true actions of a script read with these actions.
    const ScriptAction* readActions(std::vector<ScriptElementSpec> actions, uint16_t actionVersion = 2)
    {
        ScriptSpec script;
        script.name = "S";
        script.trueActions = std::move(actions);
        ScriptChunkVersions versions;
        versions.action = actionVersion;
        return readOne(script, versions)->trueActions;
    }
    // Or-conditions are a list of and-lists, so the single condition sits in the first and-list of
    // the first entry.
    const Condition* readCondition(ScriptElementSpec condition, uint16_t conditionVersion = 4)
    {
        ScriptSpec script;
        script.orConditions = {{std::move(condition)}};
        ScriptChunkVersions versions;
        versions.condition = conditionVersion;
        return readOne(script, versions)->orConditions->firstAnd;
    }
    // Takes the slots that actions and conditions have in common, so the same check serves both.
    // It goes by numParameters and so shows parameters that the conversion added or dropped.
    std::vector<int32_t> typesOf(const ParameterSlots& element)
    {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < element.numParameters; ++i)
            types.push_back(element.getParameter(i)->type);
        return types;
    }
    // Looks the name up from the type that was read, which can differ from the stored one when the
    // conversion turns an action into another.
    std::string nameOf(const ScriptAction& action)
    {
        return templates().actionTemplate(static_cast<uint32_t>(action.type))->internalName.str();
    }
};

// The real number is 0 and the coordinate is empty, so parameters made here differ just in type,
// whole number and text.
ScriptParameterSpec param(int32_t type, int32_t value = 0, std::string text = {})
{
    return {type, value, 0.0f, std::move(text), {}};
}

std::vector<ScriptParameterSpec> params(std::vector<int32_t> types)
{
    std::vector<ScriptParameterSpec> out;
    for (int32_t type : types)
        out.push_back(param(type));
    return out;
}

// The actions are stored in action layout 2, the helper's default, so the chunk version does not
// mark them as old. What gives them away is a parameter count or type that differs from the
// template. Most conversions append the missing parameters at the end.
TEST_F(ScriptChunkReaderTest, OlderActionLayoutsAreConverted)
{
    const int32_t W = PARAM_WAYPOINT, R = PARAM_REAL, I = PARAM_INT, B = PARAM_BOOLEAN, P = PARAM_PLAYER;
    const int32_t T = PARAM_TEAM, U = PARAM_UNIT, S = PARAM_SPEECH, PC = PARAM_PERCENT, A = PARAM_ATTITUDE;
    struct Row {
        const char* stored;
        std::vector<ScriptParameterSpec> parameters;
        const char* read;
        std::vector<int32_t> types;
    };
    // Two conversions do more than append. The base defense action with a true flag becomes the
    // FLANK action and loses the flag, and with a false flag it just loses it. The special power
    // action gets a player in front, which moves the stored power from slot 0 to slot 1.
    const std::vector<Row> rows = {
        {"MOVE_CAMERA_TO", params({W, R, R}), "MOVE_CAMERA_TO", {W, R, R, R, R}},
        {"MOVE_CAMERA_ALONG_WAYPOINT_PATH",
         params({PARAM_WAYPOINT_PATH, R, R}),
         "MOVE_CAMERA_ALONG_WAYPOINT_PATH",
         {PARAM_WAYPOINT_PATH, R, R, R, R}},
        {"CAMERA_LOOK_TOWARD_OBJECT", params({U, R, R}), "CAMERA_LOOK_TOWARD_OBJECT", {U, R, R, R, R}},
        {"ROTATE_CAMERA", params({R, R}), "ROTATE_CAMERA", {R, R, R, R}},
        {"RESET_CAMERA", params({W, R}), "RESET_CAMERA", {W, R, R, R}},
        {"ZOOM_CAMERA", params({R, R}), "ZOOM_CAMERA", {R, R, R, R}},
        {"PITCH_CAMERA", params({R, R}), "PITCH_CAMERA", {R, R, R, R}},
        {"CAMERA_MOD_SET_FINAL_ZOOM", params({R}), "CAMERA_MOD_SET_FINAL_ZOOM", {R, PC, PC}},
        {"CAMERA_MOD_SET_FINAL_PITCH", params({R}), "CAMERA_MOD_SET_FINAL_PITCH", {R, PC, PC}},
        {"TEAM_FOLLOW_WAYPOINTS",
         params({T, PARAM_WAYPOINT_PATH}),
         "TEAM_FOLLOW_WAYPOINTS",
         {T, PARAM_WAYPOINT_PATH, B}},
        {"NAMED_SET_ATTITUDE", {param(U), param(I, -2)}, "NAMED_SET_ATTITUDE", {U, A}},
        {"TEAM_SET_ATTITUDE", {param(T), param(I, 2)}, "TEAM_SET_ATTITUDE", {T, A}},
        {"SPEECH_PLAY", params({S}), "SPEECH_PLAY", {S, B}},
        {"MAP_REVEAL_AT_WAYPOINT", params({W, R}), "MAP_REVEAL_AT_WAYPOINT", {W, R, P}},
        {"MAP_SHROUD_AT_WAYPOINT", params({W, R}), "MAP_SHROUD_AT_WAYPOINT", {W, R, P}},
        {"MAP_REVEAL_ALL", {}, "MAP_REVEAL_ALL", {P}},
        {"MAP_SHROUD_ALL", {}, "MAP_SHROUD_ALL", {P}},
        {"MAP_REVEAL_ALL_PERM", {}, "MAP_REVEAL_ALL_PERM", {P}},
        {"MAP_REVEAL_ALL_UNDO_PERM", {}, "MAP_REVEAL_ALL_UNDO_PERM", {P}},
        {"CAMERA_LOOK_TOWARD_WAYPOINT", params({W, R}), "CAMERA_LOOK_TOWARD_WAYPOINT", {W, R, R, R, B}},
        {"CAMERA_LOOK_TOWARD_WAYPOINT", params({W, R, R, R}), "CAMERA_LOOK_TOWARD_WAYPOINT", {W, R, R, R, B}},
        {"SKIRMISH_BUILD_BASE_DEFENSE_FRONT", {param(B, 1)}, "SKIRMISH_BUILD_BASE_DEFENSE_FLANK", {}},
        {"SKIRMISH_BUILD_BASE_DEFENSE_FRONT", {param(B, 0)}, "SKIRMISH_BUILD_BASE_DEFENSE_FRONT", {}},
        {"SKIRMISH_FIRE_SPECIAL_POWER_AT_MOST_COST",
         params({PARAM_SPECIAL_POWER}),
         "SKIRMISH_FIRE_SPECIAL_POWER_AT_MOST_COST",
         {P, PARAM_SPECIAL_POWER}},
        // Kept at the template's three parameters: a two-parameter form is not converted.
        {"TEAM_ALL_USE_COMMANDBUTTON_ON_NAMED", params({T, PARAM_TEAM_ABILITY}), "NO_OP", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.stored) + " with " + std::to_string(row.parameters.size()));
        const ScriptAction* action = readActions({build.action(row.stored, row.parameters)});
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(nameOf(*action), row.read);
        EXPECT_EQ(typesOf(*action), row.types);
    }
    // The type changes from a whole number to an attitude, but the value has to survive, here -2.
    const ScriptAction* attitude = readActions({build.action("NAMED_SET_ATTITUDE", {param(U), param(I, -2)})});
    EXPECT_EQ(attitude->getParameter(1)->intValue, -2);
    const ScriptAction* fire = readActions(
        {build.action("SKIRMISH_FIRE_SPECIAL_POWER_AT_MOST_COST", {param(PARAM_SPECIAL_POWER, 0, "Nuke")})});
    // The player put in front is the one running the script. The power's name must have moved
    // along with its slot and not been overwritten.
    EXPECT_STREQ(fire->getParameter(0)->string.str(), "<This Player>");
    EXPECT_STREQ(fire->getParameter(1)->string.str(), "Nuke");
    const ScriptAction* follow = readActions({build.action("TEAM_FOLLOW_WAYPOINTS", params({T, PARAM_WAYPOINT_PATH}))});
    // The flag added to an old follow action is 1, not the 0 a blank parameter would hold.
    EXPECT_EQ(follow->getParameter(2)->intValue, 1);
}

// These seven conditions gained a third parameter, the allowed surfaces, which is filled in with 3
// when layout 1 is read. Here the version decides: the same two parameters in layout 2 are a wrong
// count and give condition type 0.
TEST_F(ScriptChunkReaderTest, OlderConditionLayoutsAreConverted)
{
    for (int32_t number : {7, 17, 18, 39, 40, 41, 42}) {
        SCOPED_TRACE(number);
        ScriptElementSpec stored{number, "", params({PARAM_TEAM, PARAM_TRIGGER_AREA})};
        const Condition* condition = readCondition(stored, 1);
        EXPECT_EQ(condition->type, number);
        ASSERT_EQ(condition->numParameters, 3);
        EXPECT_EQ(condition->getParameter(2)->type, PARAM_SURFACES_ALLOWED);
        EXPECT_EQ(condition->getParameter(2)->intValue, 3);
        // Version 2 is the current layout: the two parameters no longer fit the template.
        EXPECT_EQ(readCondition(stored, 2)->type, 0);
    }
    // Unlike the conditions above, this one is converted in layout 4, the helper's default: a lone
    // special power gets the player placed in front.
    const Condition* ready =
        readCondition(build.condition("SKIRMISH_SPECIAL_POWER_READY", {param(PARAM_SPECIAL_POWER, 0, "Nuke")}));
    EXPECT_EQ(typesOf(*ready), (std::vector<int32_t>{PARAM_PLAYER, PARAM_SPECIAL_POWER}));
    EXPECT_STREQ(ready->getParameter(0)->string.str(), "<This Player>");
}

// The name stored with an element wins over its number, so data stays readable after the numbers
// have shifted. The number decides just in layouts that carry no name.
TEST_F(ScriptChunkReaderTest, NumbersAreResolvedByNameKey)
{
    // Stored as 120 but carrying the name of 200: read as 200.
    const char* name200 = templates().actionTemplate(200)->internalName.str();
    ScriptElementSpec moved{120, name200, {}};
    // The parameters follow the template of 200 exactly. Otherwise the count check would turn the
    // action into a placeholder and hide which number was chosen.
    for (int32_t i = 0; i < templates().actionTemplate(200)->numParameters; ++i)
        moved.parameters.push_back(param(templates().actionTemplate(200)->parameterTypes[static_cast<std::size_t>(i)]));
    EXPECT_EQ(readActions({moved})->type, 200);
    // Number 1 is a valid action, SET_FLAG, but the unknown name is not ignored in its favour: the
    // result is the placeholder.
    EXPECT_EQ(readActions({ScriptElementSpec{1, "NO_SUCH_ACTION", {}}})->type, ScriptAction::NO_OP);
    // Layout 1 has no name to go by, and number 400 by itself also ends as the placeholder.
    EXPECT_EQ(readActions({ScriptElementSpec{400, "", {}}}, 1)->type, ScriptAction::NO_OP);
    // A count that still differs after conversion: the placeholder without parameters.
    const ScriptAction* wrong = readActions({build.action("SET_FLAG", params({PARAM_FLAG}))});
    EXPECT_EQ(wrong->type, ScriptAction::NO_OP);
    EXPECT_EQ(wrong->numParameters, 0);
    // Condition layouts below 4 and action layout 1 carry no key.
    EXPECT_EQ(readCondition(build.condition("FLAG", params({PARAM_FLAG, PARAM_BOOLEAN})), 3)->type, 2);
    EXPECT_EQ(readActions({build.action("SET_FLAG", params({PARAM_FLAG, PARAM_BOOLEAN}))}, 1)->type, 1);
}

// Script layout 1 holds no interval, so the 7 that was set reads back as 0, while the default
// layout keeps it.
TEST_F(ScriptChunkReaderTest, OlderScriptAndGroupLayouts)
{
    ScriptSpec script;
    script.name = "Timed";
    script.intervalSeconds = 7;
    script.subroutine = true;
    ScriptChunkVersions v1;
    v1.script = 1;
    EXPECT_EQ(readOne(script, v1)->intervalSeconds, 0);
    EXPECT_EQ(readOne(script)->intervalSeconds, 7);
    EXPECT_TRUE(readOne(script)->subroutine);

    // The group is stored inactive and as a subroutine. The inactive state comes back from all
    // three layouts, but the subroutine flag comes back as true just from layout 2; layouts 1 and
    // 3 give false.
    for (uint16_t version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        SidesListSpec spec;
        spec.sides.push_back({sideProperties("PlyrA", "FactionA", true), {}});
        spec.scriptLists.push_back({{}, {ScriptGroupSpec{"G", false, true, {script}}}});
        spec.scriptVersions.group = version;
        readSides(spec);
        const ScriptGroup* group = sides.getSideInfo(0)->getScriptList()->groups;
        ASSERT_NE(group, nullptr);
        EXPECT_STREQ(group->name.str(), "G");
        EXPECT_FALSE(group->active);
        EXPECT_EQ(group->subroutine, version == 2);
        EXPECT_STREQ(group->scripts->name.str(), "Timed");
    }
}

// Names are stored as text beside a number, and the two are brought into line on reading. A known
// name sets the number, an empty kind name is filled in from the number, and renamed kinds,
// objects and upgrades get their present name.
TEST_F(ScriptChunkReaderTest, ParameterNamesAreFixedUp)
{
    struct Row {
        ScriptParameterSpec stored;
        int32_t intValue;
        const char* text;
        uint64_t mask;
    };
    // The expected index is looked up in the table instead of being written out, so the test still
    // holds if kinds are added before it.
    const char* const* kinds = kindOfNames();
    int32_t smallMissile = 0;
    while (std::string(kinds[smallMissile]) != "SMALL_MISSILE")
        ++smallMissile;
    // In the second row "crusher" replaces the stored 5 with 0, so the search ignores case, yet
    // the text keeps its spelling. Status 4 gives the mask 1 << 4 = 16. An unknown status is kept
    // with mask 0 and does not fail the read, unlike an unknown kind.
    const std::vector<Row> rows = {
        {param(PARAM_KIND, 0, "MISSILE"), smallMissile, "SMALL_MISSILE", 0},
        {param(PARAM_KIND, 5, "crusher"), 0, "crusher", 0},
        {param(PARAM_KIND, 3, ""), 3, kinds[3], 0},
        {param(PARAM_OBJECT_TYPE, 0, "FundamentalistTank"), 0, "ZUVTank", 0},
        {param(PARAM_UPGRADE, 0, "Upgrade_ChinaRedguardCaptureBuilding"), 0, "Upgrade_InfantryCaptureBuilding", 0},
        {param(PARAM_OBJECT_STATUS, 0, std::string(ObjectStatusNames[4])), 0, ObjectStatusNames[4], uint64_t{1} << 4},
        {param(PARAM_OBJECT_STATUS, 0, "NOT_A_STATUS"), 0, "NOT_A_STATUS", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.text);
        // CAMERA_MOD_SET_FINAL_ZOOM with one parameter keeps its first slot as stored.
        const ScriptAction* action = readActions({ScriptElementSpec{26, "CAMERA_MOD_SET_FINAL_ZOOM", {row.stored}}});
        ASSERT_EQ(action->type, 26);
        const Parameter& read = *action->getParameter(0);
        EXPECT_EQ(read.intValue, row.intValue);
        EXPECT_STREQ(read.string.str(), row.text);
        EXPECT_EQ(read.statusMask, row.mask);
        EXPECT_TRUE(read.initialized);
    }
}

// Here the damage is more than a count that misses its template: the data cannot be held at all,
// so the whole read is refused instead of one action becoming a placeholder.
TEST_F(ScriptChunkReaderTest, DamagedScriptDataFailsTheRead)
{
    const auto withAction = [](ScriptElementSpec action) {
        ScriptSpec script;
        script.trueActions = {std::move(action)};
        return ScriptListSpec{{script}, {}};
    };
    std::vector<ScriptParameterSpec> thirteen(13, param(PARAM_INT));
    // Thirteen parameters and 17 script lists are more than the reader takes. Type 52 is no
    // parameter type it accepts, and kind 116 with an empty name leaves no name to fill in.
    const std::vector<std::pair<const char*, std::vector<ScriptListSpec>>> cases = {
        {"13 parameters", {withAction({1, "SET_FLAG", thirteen})}},
        {"parameter type 52", {withAction({1, "SET_FLAG", {param(52), param(PARAM_BOOLEAN)}})}},
        {"empty kind 116", {withAction({26, "CAMERA_MOD_SET_FINAL_ZOOM", {param(PARAM_KIND, 116)}})}},
        {"unknown kind", {withAction({26, "CAMERA_MOD_SET_FINAL_ZOOM", {param(PARAM_KIND, 0, "NOT_A_KIND")}})}},
        {"17 lists", std::vector<ScriptListSpec>(17)},
    };
    for (const auto& [what, lists] : cases) {
        SCOPED_TRACE(what);
        sides.reset();
        SidesListSpec spec;
        spec.sides.push_back({sideProperties("PlyrA", "FactionA", true), {}});
        spec.scriptLists = lists;
        EXPECT_EQ(Tests::thrownErrorCode([&] { readSides(spec); }), ERROR_CORRUPT_FILE);
        // A read can fail after some lists were already taken in. After the reset none may be left
        // to collect, or scripts of the refused map could turn up in the next one.
        ScriptList* held[ScriptList::MAX_LISTS];
        sides.reset(); // what the map loader does with a refused map
        EXPECT_EQ(sides.getNumSides(), 0);
        EXPECT_EQ(ScriptList::takeReadScriptLists(sides.scriptData(), held), 0);
    }
}

// The chunk is written by hand so that a count can disagree with the data behind it. A negative
// count and one far beyond the chunk's size must both be refused before anything is read or
// allocated by them.
TEST_F(ScriptChunkReaderTest, DamagedCountsFailTheRead)
{
    for (int32_t count : {-1, 1000000}) {
        SCOPED_TRACE(count);
        // One count is damaged per round: the number of sides first, then the count after the
        // side's dictionary, then the one after that. The counts ahead of the damaged one are
        // correct, so the reader gets as far as the one being tested.
        for (int which = 0; which < 3; ++which) {
            ChunkFileWriter out;
            out.openChunk("SidesList", 3);
            out.writeInt(which == 0 ? count : 1);
            if (which != 0) {
                out.writeDictionary(sideProperties("PlyrA", "FactionA", true));
                out.writeInt(which == 1 ? count : 0);
                if (which == 2)
                    out.writeInt(count);
            }
            out.closeChunk();
            EXPECT_EQ(Tests::thrownErrorCode([&] { parse(out.finish()); }), ERROR_CORRUPT_FILE);
        }
    }
}

} // namespace
