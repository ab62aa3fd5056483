// The "ScriptAction" and "ScriptCondition" definition blocks: which template a block chooses, what
// it replaces, and that the blocks read into the script engine only while it exists.
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tests::loadDefinitions;

// What of a template no block may change: name, key, counts, pieces and parameter types.
std::string fixedPart(const Template& entry)
{
    // Joins the parts into one string, so a single comparison covers them and a failure prints
    // both sides.
    std::string out = std::string(entry.internalName.str()) + "|" + std::to_string(entry.internalNameKey) + "|" +
                      std::to_string(entry.numUiStrings) + "|" + std::to_string(entry.numParameters);
    // This loop and the next walk the whole containers, not just the counted entries, so a change
    // beyond numUiStrings or numParameters would show as well.
    for (const AsciiString& piece : entry.uiStrings)
        out += std::string("|") + piece.str();
    for (ParameterType type : entry.parameterTypes)
        out += "|" + std::to_string(type);
    return out;
}

// Everything of a template, to see what a block changed.
std::string snapshot(const Template& entry)
{
    // The three texts a block may replace come first, then the part it may not touch.
    return std::string(entry.uiName.str()) + "|" + entry.uiName2.str() + "|" + entry.helpText.str() + "|" +
           fixedPart(entry);
}

// Actions come first, then conditions, always in index order, so two lists can be compared
// position by position. The label before the colon is what changes() reports.
std::vector<std::string> snapshots(const ScriptTemplates& templates)
{
    std::vector<std::string> all;
    for (uint32_t i = 0; i < ScriptTemplates::NUM_ACTIONS; ++i)
        all.push_back("action " + std::to_string(i) + ": " + snapshot(*templates.actionTemplate(i)));
    for (uint32_t i = 0; i < ScriptTemplates::NUM_CONDITIONS; ++i)
        all.push_back("condition " + std::to_string(i) + ": " + snapshot(*templates.conditionTemplate(i)));
    return all;
}

// The entries of `after` that differ from `before`.
std::vector<std::string> changes(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> changed;
    // The first colon is the one ending the label, so an entry starting "action 33: " is reported
    // as "action 33" whatever colons its texts hold.
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
            changed.push_back(after[i].substr(0, after[i].find(':')));
    return changed;
}

// Puts its own key generator in the global slot for the length of a test. The engine is not made
// here, because one test has to load blocks before it exists.
class ScriptDefinitionBlockTest : public ::testing::Test {
protected:
    ScriptDefinitionBlockTest() : m_previousKeys(TheNameKeyGenerator) { TheNameKeyGenerator = &keys; }
    ~ScriptDefinitionBlockTest() override { TheNameKeyGenerator = m_previousKeys; }

    void makeEngine()
    {
        engine = std::make_unique<GameScriptEngine>();
        engine->init();
    }
    // Both accessors dereference the engine, so they may be called only between makeEngine() and a
    // reset of the pointer.
    const Template& action(uint32_t number) const { return *engine->templates().actionTemplate(number); }
    const Template& condition(uint32_t number) const { return *engine->templates().conditionTemplate(number); }

    // Declared before the engine and so destroyed after it.
    NameKeyGenerator keys;
    std::unique_ptr<GameScriptEngine> engine;

private:
    NameKeyGenerator* m_previousKeys;
};

TEST_F(ScriptDefinitionBlockTest, AMatchReplacesTheThreeEditorTextsAndNothingElse)
{
    makeEngine();
    // Kept as strings because the block edits the template in place; a reference would show the
    // new state on both sides. Action 33 is TEAM_ATTACK_TEAM and condition 13 is
    // NAMED_INSIDE_AREA.
    const std::string attackBefore = fixedPart(action(33));
    const std::string insideBefore = fixedPart(condition(13));
    const std::vector<std::string> before = snapshots(engine->templates());
    // The result is the error text, so an empty string means that the blocks loaded.
    ASSERT_EQ(loadDefinitions("ScriptAction\n"
                              "  InternalName = TEAM_ATTACK_TEAM\n"
                              "  HelpText = \"The first team attacks the second.\"\n"
                              "End\n"),
              "");
    EXPECT_STREQ(action(33).helpText.str(), "The first team attacks the second.");
    // Omitted texts are replaced too: the placeholder name without a number, an empty second name.
    EXPECT_STREQ(action(33).uiName.str(), "UNUSED/(placeholder)/placeholder");
    EXPECT_TRUE(action(33).uiName2.isEmpty());
    // Compares the whole of both tables, so a write to a neighbouring template would fail here
    // too.
    EXPECT_EQ(changes(before, snapshots(engine->templates())), std::vector<std::string>{"action 33"});

    EXPECT_EQ(fixedPart(action(33)), attackBefore);
    EXPECT_EQ(action(33).internalNameKey, keys.nameToKey("TEAM_ATTACK_TEAM"));

    ASSERT_EQ(loadDefinitions("ScriptCondition\n"
                              "  InternalName = NAMED_INSIDE_AREA\n"
                              "  UIName = Unit_/Areas/Inside\n"
                              "  UIName2 = \"Inside, second list\"\n"
                              "End\n"),
              "");
    EXPECT_STREQ(condition(13).uiName.str(), "Unit_/Areas/Inside") << "no number is appended again";
    EXPECT_STREQ(condition(13).uiName2.str(), "Inside, second list");
    EXPECT_TRUE(condition(13).helpText.isEmpty());
    EXPECT_EQ(fixedPart(condition(13)), insideBefore);
}

TEST_F(ScriptDefinitionBlockTest, TheNameChoosesByteForByteAndAnAbsentNameChoosesTheFirstPlaceholder)
{
    makeEngine();
    const std::vector<std::string> before = snapshots(engine->templates());
    // Three names that match nothing: wrong case, unknown, and an action's name in a condition
    // block. Each block still loads without an error, and none falls back to a placeholder.
    ASSERT_EQ(
        loadDefinitions("ScriptAction\n  InternalName = team_attack_team\n  HelpText = lower case\nEnd\n"
                        "ScriptAction\n  InternalName = NO_SUCH_ACTION\n  UIName = Team_/Nothing\nEnd\n"
                        "ScriptCondition\n  InternalName = TEAM_ATTACK_TEAM\n  HelpText = an action's name\nEnd\n"),
        "");
    EXPECT_TRUE(changes(before, snapshots(engine->templates())).empty());

    // Here the InternalName line is missing altogether, which is a different case from a name that
    // is not found. The earlier snapshot still serves, since the blocks above changed nothing.
    ASSERT_EQ(loadDefinitions("ScriptAction\n  UIName = \"Unit_/Upgrade/Give an upgrade\"\n  HelpText = unnamed\nEnd\n"
                              "ScriptCondition\n  UIName2 = \"Unnamed condition\"\nEnd\n"),
              "");
    EXPECT_EQ(changes(before, snapshots(engine->templates())),
              (std::vector<std::string>{"action 252", "condition 58"}));
    EXPECT_STREQ(action(252).uiName.str(), "Unit_/Upgrade/Give an upgrade");
    EXPECT_STREQ(action(252).helpText.str(), "unnamed");
    EXPECT_EQ(action(252).numParameters, 0) << "a block never gives a template parameters";
    // The condition block gave only UIName2, so its first name becomes the placeholder text, as
    // for a matched template.
    EXPECT_STREQ(condition(58).uiName.str(), "UNUSED/(placeholder)/placeholder");
    EXPECT_STREQ(condition(58).uiName2.str(), "Unnamed condition");
}

TEST_F(ScriptDefinitionBlockTest, AnUnknownFieldIsADefinitionErrorWithFileAndLine)
{
    makeEngine();
    const char* const name = "Data\\INI\\Scripts.ini";
    // Reads through an INI of its own instead of loadDefinitions, because the test needs the
    // exception and the error detail.
    INI ini(definitionBlockTable());
    EXPECT_THROW(
        ini.loadOpenFile(Tests::memoryFile("ScriptAction\n  InternalName = NO_OP\n  Colour = Red\nEnd\n", name), name,
                         INI_LOAD_NORMAL, nullptr),
        INIException);
    const std::string detail = ini.errorDetail();
    EXPECT_NE(detail.find("line 3 of 'Data\\INI\\Scripts.ini'"), std::string::npos) << detail;
    EXPECT_NE(detail.find("Colour"), std::string::npos) << detail;
    // Action 5 is NO_OP, the template the failed block had named.
    EXPECT_TRUE(action(5).helpText.isEmpty());
}

TEST_F(ScriptDefinitionBlockTest, BlocksReadIntoTheEngineOnlyWhileItExists)
{
    // Before the engine: skipped to their End, unknown fields and all, and no template changes.
    ScriptTemplates standalone;
    // A table that belongs to no engine, filled by hand so that there is something to compare
    // while no engine exists.
    fillScriptTemplates(standalone);
    appendTemplateNumbers(standalone);
    const std::vector<std::string> standaloneBefore = snapshots(standalone);
    // The unknown field tells the two paths apart: a reader that looks at the fields reports an
    // error, while one that skips to End returns an empty string.
    const char* const block =
        "ScriptAction\n  InternalName = NO_OP\n  HelpText = \"does nothing\"\n  Colour = Red\nEnd\n";
    // The same block without the unknown field, for the load that has to succeed.
    const char* const plain = "ScriptAction\n  InternalName = NO_OP\n  HelpText = \"does nothing\"\nEnd\n";
    EXPECT_EQ(loadDefinitions(block), "");
    EXPECT_TRUE(changes(standaloneBefore, snapshots(standalone)).empty());

    makeEngine();
    // The very text that passed before the engine existed now fails.
    EXPECT_NE(loadDefinitions(block), "") << "the engine's reader reads the fields";
    EXPECT_TRUE(action(5).helpText.isEmpty()) << "a block that fails changes nothing";
    EXPECT_EQ(loadDefinitions(plain), "");
    EXPECT_STREQ(action(5).helpText.str(), "does nothing");

    // Gone with the engine: skipped again.
    engine.reset();
    // The empty result shows that the fields are no longer read, although this text failed while
    // the engine was there.
    EXPECT_EQ(loadDefinitions(block), "");
    EXPECT_TRUE(changes(standaloneBefore, snapshots(standalone)).empty());
}

} // namespace
