// The editor names and text pieces of the script templates after the engine's init, and the
// action descriptions built from them.
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

// Googletest builds a new fixture for each TEST_F, so a test gets its own key generator and its
// own freshly initialised engine, and nothing a test changes in them reaches the next one. The
// tests read the resulting template tables through row() and count().
class ScriptTemplateTextsTest : public ::testing::Test {
protected:
    // The current global generator is saved in the initializer list, before the body replaces it;
    // saving it any later would store the address of the fixture's own member.
    ScriptTemplateTextsTest() : m_previousKeys(TheNameKeyGenerator)
    {
        // The swap has to come before init(), so that whatever init() looks up through the global
        // goes to this fixture's generator and not to the one that was installed before.
        TheNameKeyGenerator = &keys;
        engine.init();
    }
    // A destructor body runs before the members are destroyed, so the global is put back while
    // keys still exists and is not left pointing at a dead object.
    ~ScriptTemplateTextsTest() override { TheNameKeyGenerator = m_previousKeys; }

    const ScriptTemplates& templates() const { return engine.templates(); }
    // Actions and conditions are numbered separately, both from 0, so a number means nothing
    // without the flag: action 44 and condition 44 are different templates. The looked-up pointer
    // is dereferenced unchecked, so the number must lie from 0 to count(action) - 1; a negative
    // one would turn into a huge unsigned index.
    const Template& row(bool action, int32_t number) const
    {
        if (action)
            return *templates().actionTemplate(static_cast<uint32_t>(number));
        return *templates().conditionTemplate(static_cast<uint32_t>(number));
    }
    // Exclusive upper bound for the loops over a table: the last valid number is one less.
    static int32_t count(bool action)
    {
        return action ? ScriptTemplates::NUM_ACTIONS : ScriptTemplates::NUM_CONDITIONS;
    }
    // Word used in failure messages and printed lines, to tell which of the two tables a number
    // belongs to.
    static const char* kind(bool action) { return action ? "action" : "condition"; }

    // Declared before the engine, so it is constructed first and destroyed after it; swapping the
    // two members would end the generator's life while the engine still exists.
    NameKeyGenerator keys;
    GameScriptEngine engine;

private:
    // Not owned, merely remembered for the destructor to reinstall.
    NameKeyGenerator* m_previousKeys;
};

TEST_F(ScriptTemplateTextsTest, EditorNamesEndWithTheirNumbersPlaceholdersIncluded)
{
    // The number follows the text directly, with no space between them.
    EXPECT_STREQ(row(true, 0).uiName.str(), "Scripting_/Debug/Display message and pause[0]");
    EXPECT_STREQ(row(true, 252).uiName.str(), "UNUSED/(placeholder)/placeholder[252]");
    EXPECT_STREQ(row(false, 0).uiName.str(), "Scripting_/ False.[0]");
    // These six unused condition numbers are the same ones that make up the "UNUSED" total of 6 in
    // the category test, so using one of them means changing both tests.
    for (int32_t number : {58, 59, 66, 67, 71, 72}) {
        EXPECT_EQ(std::string(row(false, number).uiName.str()),
                  "UNUSED/(placeholder)/placeholder[" + std::to_string(number) + "]");
        EXPECT_EQ(row(false, number).numUiStrings, 0);
    }
    for (const bool action : {true, false}) {
        for (int32_t number = 0; number < count(action); ++number) {
            const Template& entry = row(action, number);
            const std::string name = entry.uiName.str();
            const std::string suffix = "[" + std::to_string(number) + "]";
            // This has to be an ASSERT: with a name shorter than its suffix, the unsigned
            // subtraction below would wrap and substr would throw. Being strictly greater also
            // demands some text before the number; for 252 the suffix "[252]" has 5 characters, so
            // the name needs at least 6.
            ASSERT_GT(name.size(), suffix.size()) << kind(action) << " " << number;
            EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix) << kind(action) << " " << number;
            // Exactly one number: the name before it has no bracket of its own.
            EXPECT_EQ(name.find('['), name.size() - suffix.size()) << kind(action) << " " << number;
            EXPECT_TRUE(entry.uiName2.isEmpty() && entry.helpText.isEmpty()) << kind(action) << " " << number;
        }
    }
}

// Since a template adds one to exactly one category, the lists also pin the table sizes: the
// action totals add up to 344 and the condition totals to 109. Adding a template or moving it to
// another category means updating a number here.
TEST_F(ScriptTemplateTextsTest, CategoryTotalsMatchTheLists)
{
    // Keys are the exact text before the first slash, so "Unit_" and "Unit" count apart, as do
    // "Map_" and "Map". Actions 333 and 334, whose names start with "Unit/", are the two under
    // "Unit".
    const std::map<std::string, int> actions = {
        {"Team_", 75},
        {"Unit_", 56},
        {"Scripting_", 44},
        {"Camera_", 40},
        {"Player_", 35},
        {"Multimedia_", 24},
        {"Map_", 21},
        {"User_", 12},
        {"Radar_", 7},
        {"Skirmish Only_", 7},
        {"AttackPrioritySet_", 5},
        {"Skirmish_", 5},
        {"Multiplayer_", 3},
        {"{Compatibility}_", 3},
        {"Camera (R)_", 2},
        {"Unit", 2},
        {"{INTERNAL}_", 1},
        {"Map", 1},
        {"UNUSED", 1},
    };
    const std::map<std::string, int> conditions = {
        {"Player_", 32},    {"Unit_", 22},       {"Team_", 17},         {"Skirmish_", 16}, {"Scripting_", 5},
        {"Multimedia_", 4}, {"Multiplayer_", 3}, {"Skirmish Only_", 3}, {"Camera_", 1},    {"UNUSED", 6},
    };
    for (const bool action : {true, false}) {
        // Created anew for each table, so action counts don't leak into the condition counts.
        std::map<std::string, int> totals;
        for (int32_t number = 0; number < count(action); ++number) {
            const std::string name = row(action, number).uiName.str();
            // "Scripting_/Debug/Null operation.[5]" counts under "Scripting_". A name without a
            // slash would make find return npos, and the whole name, number included, would become
            // a category of its own and fail the comparison. A category seen for the first time
            // starts at zero.
            ++totals[name.substr(0, name.find('/'))];
        }
        // Printed before the comparison, so the actual totals are in the output whether or not it
        // succeeds.
        std::printf("%s categories:", kind(action));
        for (const auto& [category, total] : totals)
            std::printf(" \"%s\" %d,", category.c_str(), total);
        std::printf("\n");
        // Comparing whole maps catches a missing or an unexpected category as well as a wrong
        // count.
        EXPECT_EQ(totals, action ? actions : conditions) << kind(action);
    }
}

TEST_F(ScriptTemplateTextsTest, PiecesSurroundTheParameters)
{
    for (const bool action : {true, false}) {
        for (int32_t number = 0; number < count(action); ++number) {
            const Template& entry = row(action, number);
            ASSERT_LE(entry.numUiStrings, 12) << kind(action) << " " << number;
            // With one parameter the general rule below allows one or two pieces, so this row's
            // three would fail it; it is checked on its own and then skipped.
            if (action && number == 221) {
                // AUDIO_RESTORE_VOLUME_TYPE: its one parameter, three pieces, the third empty.
                EXPECT_EQ(entry.numParameters, 1);
                EXPECT_EQ(entry.numUiStrings, 3);
                EXPECT_TRUE(entry.uiStrings[2].isEmpty());
                continue;
            }
            // Recognised by the empty internal name, not by the "UNUSED" editor name. For the
            // rest, pieces and parameters alternate starting with a piece: the counts are equal
            // when the text ends with a parameter, and there is one piece more when closing text
            // follows the last one. Action 44 has two parameters and three pieces, the last being
            // " seconds between building teams."
            const bool placeholder = entry.internalName.isEmpty();
            if (placeholder)
                EXPECT_EQ(entry.numUiStrings, 0) << kind(action) << " " << number;
            else
                EXPECT_TRUE(entry.numUiStrings == entry.numParameters || entry.numUiStrings == entry.numParameters + 1)
                    << kind(action) << " " << number << ": " << entry.numUiStrings << " pieces, " << entry.numParameters
                    << " parameters";
        }
    }
}

// One expected template: flag and number select it as in row(), and the texts are compared
// character by character.
struct GivenRow {
    bool action;
    int32_t number;
    const char* uiName; // without the number
    // In display order. Leading, trailing and doubled spaces count, and a lone " " is a real piece
    // standing before a first parameter. The length of the list is also the expected numUiStrings.
    std::vector<const char*> pieces;
};

TEST_F(ScriptTemplateTextsTest, RowsGivenInFullHaveTheirTextsExactly)
{
    const GivenRow rows[] = {
        {true, 0, "Scripting_/Debug/Display message and pause", {"Show debug string and pause: "}},
        {true, 3, "Multiplayer_/ Announce victory.", {"Show 'Victorious' window and end game"}},
        {true, 4, "Multiplayer_/ Announce defeat.", {"Show 'Defeated' window and end game"}},
        {true, 5, "Scripting_/Debug/Null operation.", {"Null operation. (Does nothing.)"}},
        {true,
         14,
         "Camera_/Move/Move the camera to a location.",
         {"Move camera to ", " in ", " seconds, camera shutter ", " seconds, ease-in ", " seconds, ease-out ",
          " seconds."}},
        {true,
         22,
         "{Compatibility}_/Multimedia/Modify visual game time.",
         {"Make visual time ", " time normal (1=normal, 2 = twice as fast, ...)."}},
        {true,
         29,
         "{Compatibility}_/Camera/Modify/Final visual game time for camera movement.",
         {"Adjust game time to", " times normal (1=normal, 2 = twice as fast, ...)."}},
        {true,
         31,
         "{Compatibility}_/Camera/Modify/Move/ Final camera look toward point.",
         {"Look toward", " at the end of the camera movement."}},
        {true,
         44,
         "Player_/AI/Set the delay between building teams.",
         {" ", " will delay ", " seconds between building teams."}},
        {true,
         100,
         "Map_/Environment/Set wind sway amount and direction.",
         {"Set wind direction to ", ", amount to sway ", ", amount to lean with the wind ",
          ", frames to take to sway once ", ", randomness ", "(0=lock step, 1=large random variation)."}},
        {true, 101, "Scripting_/Debug/Display string", {"Show debug string without pausing: "}},
        {true, 126, "Camera_/Fade Effects/End black & white mode.", {"Frames to fade into color mode = "}},
        {true,
         135,
         "Camera_/Fade Effects/Start motion blur as the camera moves.",
         {"Start motion blur as the camera moves, amount= ", " (start with 30 and adjust up or down). "}},
        {true,
         216,
         "{INTERNAL}_/Debug/Display a crash box (debug/internal builds only).",
         {"Display a crash box with the text: "}},
        {true, 231, "Unit_/Internal/Repulsor/Set the REPULSOR flag of a specific unit.", {" ", " REPULSOR flag is "}},
        {true, 232, "Team_/Internal/Repulsor/Set the REPULSOR flag of a team.", {" ", " REPULSOR flag is "}},
        {true, 244, "Skirmish Only_/ Build a building.", {"Build a building of type ", "."}},
        {true,
         251,
         "Skirmish_/ Special power -- fire at enemy's highest cost area.",
         {" ", " fire ", " at enemy's most costly area."}},
        {true, 262, "Team_/ Use command ability -- all -- named enemy", {" ", " use ", "  on "}},
        {true,
         265,
         "Team_/ Use command ability -- all -- nearest enemy object with kind of.",
         {" ", " use ", "  on nearest enemy with ", "."}},
        {true, 295, "Multiplayer_/ Announce local defeat.", {"Show 'Game Over' window"}},
        {true, 323, "User_/ Announce quick win", {"End game in victory immediately."}},
        {true,
         333,
         "Unit/ Set a train to stay at a station. TRUE = stay. FALSE = go-ahead.",
         {" ", " sets its held status to "}},
        {true,
         334,
         "Unit/ Set which side of a container (likely a train) you want the riders to exit on.",
         {" ", " will exit its riders on its "}},
        {true, 342, "Map/Environment/Show Weather.", {"Show Weather = "}},
        {false, 0, "Scripting_/ False.", {"False."}},
        {false, 1, "Scripting_/ Counter compared to a value.", {"Counter ", " IS ", " "}},
        {false, 2, "Scripting_/ Flag compared to a value.", {" ", " IS "}},
        {false, 3, "Scripting_/ True.", {"True."}},
        {false, 7, "Team_/ Team has units in an area.", {" ", " has one or more units in ", " (", ")."}},
        {false, 13, "Unit_/ Unit inside an area.", {" ", " is inside "}},
        {false,
         26,
         "Player_/ Player has (comparison) to a number of credits.",
         {" ", " is ", " the number of credits possessed by "}},
        {false, 37, "Unit_/ Unit enters an area.", {" ", " enters "}},
        {false,
         43,
         "Multiplayer_/ Multiplayer allied victory.",
         {"The multiplayer game has ended in victory for the local player and his allies."}},
        {false,
         44,
         "Multiplayer_/ Multiplayer allied defeat.",
         {"The multiplayer game has ended in defeat for the local player and his allies."}},
        {false,
         45,
         "Multiplayer_/ Multiplayer local player defeat check.",
         {"Everything belonging to the local player has been destroyed, but his allies may or may not have been defeated."}},
        {false,
         73,
         "Player_/ Player has (comparison) unit type in an area.",
         {" ", " has ", " ", " unit or structure of type ", " in the "}},
        {false,
         74,
         "Player_/ Player has (comparison) kind of unit or structure in an area.",
         {" ", " has ", " ", " unit or structure with ", " in the "}},
        {false, 86, "Skirmish_/ Player is faction. - untested", {" ", " is "}},
        {false,
         103,
         "Multimedia_/ Music track has completed some number of times.",
         {" ", " has completed at least ",
          " times. (NOTE: This can only be used to start other music. USING THIS SCRIPT IN ANY OTHER WAY WILL CAUSE REPLAYS TO "
          "NOT WORK.)"}},
        {false,
         104,
         "Player_/ Player has lost an object of type.",
         {" ", " has lost an object of type ", " (can be an object type list)."}},
    };
    for (const GivenRow& given : rows) {
        const Template& entry = row(given.action, given.number);
        // The same assertions run for all the rows, so this label, such as "action 44", is what
        // identifies the failing one.
        const std::string where = std::string(kind(given.action)) + " " + std::to_string(given.number);
        // The parentheses matter: "[" joined to the std::string gives a std::string, which can
        // then be appended to the const char* name. Without them the expression would start by
        // adding two pointers, which does not compile.
        EXPECT_EQ(std::string(entry.uiName.str()), given.uiName + ("[" + std::to_string(given.number) + "]")) << where;
        // Must stop the test on a mismatch, since the loop below indexes the template's pieces by
        // the expected count. The rows after a failing one are then not checked.
        ASSERT_EQ(entry.numUiStrings, static_cast<int32_t>(given.pieces.size())) << where;
        for (std::size_t i = 0; i < given.pieces.size(); ++i)
            EXPECT_STREQ(entry.uiStrings[i].str(), given.pieces[i]) << where << " piece " << i;
    }
    // The area conditions with a surface choice end with " (" and ")." as 7 does.
    for (int32_t number : {17, 18, 39, 40, 41, 42}) {
        const Template& entry = row(false, number);
        // Fixes the count first, so that pieces 2 and 3 are known to be the closing pair.
        ASSERT_EQ(entry.numUiStrings, 4) << number;
        EXPECT_STREQ(entry.uiStrings[2].str(), " (") << number;
        EXPECT_STREQ(entry.uiStrings[3].str(), ").") << number;
    }
}

TEST_F(ScriptTemplateTextsTest, DescriptionsInterleavePiecesAndParameterTexts)
{
    // The action is built from its template's number, and its parameters are then filled in by
    // position: 0 is the player, 1 the delay.
    ScriptAction delay(templates(), 44); // SET_BASE_CONSTRUCTION_SPEED
    delay.getParameter(0)->string = "Rebels";
    delay.getParameter(1)->intValue = 30;
    const std::string text = delay.displayText(templates()).str();
    std::printf("SET_BASE_CONSTRUCTION_SPEED for 'Rebels' and 30: \"%s\"\n", text.c_str());
    // Piece " ", then "Player 'Rebels'", then " will delay ", then the number, then the last
    // piece. The doubled spaces around 30 are expected: the pieces supply one on either side and
    // the number's own text brings another.
    EXPECT_EQ(text, " Player 'Rebels' will delay  30  seconds between building teams.");

    // The temporary action lives until the end of the full expression, so the compared text stays
    // valid during the check. With no parameter filled in, the description is the single piece
    // unchanged.
    EXPECT_STREQ(ScriptAction(templates(), 5).displayText(templates()).str(), "Null operation. (Does nothing.)");

    ScriptAction restore(templates(), 221); // AUDIO_RESTORE_VOLUME_TYPE
    restore.getParameter(0)->string = "Rain";
    // Its one parameter between the first two pieces; the empty third adds nothing.
    EXPECT_STREQ(restore.displayText(templates()).str(), "Restore the volume of Sound 'Rain'.");
}

} // namespace
