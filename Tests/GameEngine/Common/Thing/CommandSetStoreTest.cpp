// Command sets read through the real stores: slots, the 0xDEAD0006 refusals with their place, map
// overrides until the reset; and the button tests that need no game logic.
#include "GameEngine/Common/Thing/CommandButton.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Tests::loadDefinitions;

// Loaded before each test of the fixture, so the sets below can name Stop and Sell.
constexpr const char* TwoButtons = "CommandButton Stop\n  Command = STOP\nEnd\n"
                                   "CommandButton Sell\n  Command = SELL\nEnd\n";

class CommandSetStoreTest : public ::testing::Test {
protected:
    // Runs after both stores are constructed. The buttons have to be read before any set, because
    // a slot's button name is resolved while the set is being read.
    void SetUp() override { ASSERT_EQ(loadDefinitions(TwoButtons), ""); }

    CommandButtonStore buttons;
    // Takes a reference to buttons, so it must be declared after it: members are built in
    // declaration order and destroyed in reverse.
    CommandSetStore sets{buttons};
};

TEST_F(CommandSetStoreTest, ASetWithTheFirstAndLastSlotLeavesTheOthersEmpty)
{
    // The text numbers slots from 1 to 18 while buttonAt counts from 0, so "1" is index 0 and "18"
    // is index 17.
    ASSERT_EQ(loadDefinitions("CommandSet Edges\n  1 = Stop\n  18 = Sell\nEnd\n"), "");
    const CommandSet* set = sets.findCommandSet("Edges");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->buttonAt(0), buttons.findCommandButton("Stop"));
    EXPECT_EQ(set->buttonAt(17), buttons.findCommandButton("Sell"));
    for (int32_t slot = 1; slot < 17; ++slot)
        EXPECT_EQ(set->buttonAt(slot), nullptr) << slot;
    // An index past either end returns null, just like an empty slot.
    EXPECT_EQ(set->buttonAt(18), nullptr);
    EXPECT_EQ(set->buttonAt(-1), nullptr);
    EXPECT_EQ(sets.findCommandSet("edges"), nullptr) << "names compare exactly";
}

TEST_F(CommandSetStoreTest, ReadErrorsAreBadDefinitionDataAtTheirLine)
{
    // X stays in the store while the cases run, which is what makes the first of them a second
    // definition.
    ASSERT_EQ(loadDefinitions("CommandSet X\n  1 = Stop\nEnd\n"), "");
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"\nCommandSet X\n  2 = Sell\nEnd\n", "line 2"},                          // defined twice
        {"CommandSet Y\n  3 = Teleport\nEnd\n", "line 2"},                        // no such button
        {"CommandSet Z\n  1 = Later\nEnd\nCommandButton Later\nEnd\n", "line 2"}, // read before its button
        {"CommandSet W\n  19 = Stop\nEnd\n", "line 2"},                           // no such slot field
    };
    for (const auto& entry : cases) {
        // A new reader for each case, so errorDetail() can only describe the load just made.
        INI ini(definitionBlockTable());
        // Keeps this starting value if the load throws nothing, and the comparison with
        // ERROR_BAD_INI then fails.
        ErrorCode code = ErrorCode{};
        try {
            ini.loadOpenFile(Tests::memoryFile(entry.text, "Data\\INI\\CommandSet.ini"), "Data\\INI\\CommandSet.ini",
                             INI_LOAD_NORMAL, nullptr);
        } catch (const INIException& error) {
            // The code may arrive inside an INIException or be thrown bare; both handlers store it
            // in the same variable, so one check covers both.
            code = error.code();
        } catch (ErrorCode thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, ERROR_BAD_INI) << entry.text;
        // rfind with position 0 can match only at the start, so this tests that the detail begins
        // with the place; more text may follow.
        EXPECT_EQ(ini.errorDetail().rfind(std::string(entry.where) + " of 'Data\\INI\\CommandSet.ini'", 0), 0u)
            << entry.text << ini.errorDetail();
    }
    // Index 1 is the slot "2 = Sell" would have filled.
    EXPECT_EQ(sets.findCommandSet("X")->buttonAt(1), nullptr) << "the second definition changed nothing";
}

TEST_F(CommandSetStoreTest, AMapOverrideAnswersUntilTheReset)
{
    ASSERT_EQ(loadDefinitions("CommandSet X\n  1 = Stop\n  2 = Stop\nEnd\n"), "");
    const CommandSet* fileSet = sets.findCommandSet("X");
    // Loading with INI_LOAD_OVERRIDE leaves the file's set alone and puts a temporary copy in
    // front of it, so fileSet stays valid for the comparisons below.
    ASSERT_EQ(loadDefinitions("CommandSet X\n  2 = Sell\nEnd\nCommandSet MapOnly\n  5 = Sell\nEnd\n", INI_LOAD_OVERRIDE,
                              "Maps\\Test\\map.ini"),
              "");
    const CommandSet* inEffect = sets.findCommandSet("X");
    ASSERT_NE(inEffect, fileSet);
    EXPECT_TRUE(inEffect->isTemporary());
    EXPECT_EQ(inEffect->buttonAt(0), buttons.findCommandButton("Stop")) << "copied from the file's set";
    // The override names slot 2 alone: index 1 changes to Sell, while index 0 keeps the Stop it
    // was copied with.
    EXPECT_EQ(inEffect->buttonAt(1), buttons.findCommandButton("Sell"));
    EXPECT_EQ(fileSet->buttonAt(1), buttons.findCommandButton("Stop"));
    ASSERT_NE(sets.findCommandSet("MapOnly"), nullptr);
    EXPECT_TRUE(sets.findCommandSet("MapOnly")->isTemporary());

    sets.removeTemporaryOverrides();
    // The same pointer as before the override, so the file's set was uncovered and not rebuilt.
    EXPECT_EQ(sets.findCommandSet("X"), fileSet);
    EXPECT_EQ(fileSet->buttonAt(1), buttons.findCommandButton("Stop"));
    EXPECT_EQ(sets.findCommandSet("MapOnly"), nullptr);
    // X is counted once, and MapOnly is gone because no file set lies beneath it.
    EXPECT_EQ(sets.getSetCount(), 1u);
}

// Stand-ins for the logic's objects and players: a relationship to everything.
struct Side {
    // 0 stands for enemies, 1 for neutral and 2 for allies, the order of the admits columns below.
    int32_t relationship;
    // Answers the same whatever it is asked about, so the outcome depends on the side whose method
    // is called.
    int32_t getRelationshipTo(const Side*) const { return relationship; }
    const Side* getTeam() const { return this; }
    int32_t relationWithTeam(const Side*) const { return relationship; }
};

TEST(CommandButtonTargets, ContextCommandAndRelationshipsAgainstTheOptionBits)
{
    const struct {
        const char* options;
        bool context;
        // Indexed directly by the relationship value, so the order of the columns matters.
        bool admits[3]; // enemies, neutral, allies
    } cases[] = {
        {"NONE", false, {false, false, false}},
        {"NEED_TARGET_ENEMY_OBJECT", false, {true, false, false}},
        {"NEED_TARGET_NEUTRAL_OBJECT", false, {false, true, false}},
        {"NEED_TARGET_ALLY_OBJECT CONTEXTMODE_COMMAND", true, {false, false, true}},
        {"NEED_TARGET_ENEMY_OBJECT NEED_TARGET_NEUTRAL_OBJECT NEED_TARGET_ALLY_OBJECT", false, {true, true, true}},
        {"CONTEXTMODE_COMMAND NEED_TARGET_POS", true, {false, false, false}},
    };
    for (const auto& entry : cases) {
        // A store of its own for each row, since the rows all define a button named B.
        CommandButtonStore store;
        ASSERT_EQ(loadDefinitions(std::string("CommandButton B\n  Options = ") + entry.options + "\nEnd\n"), "");
        const CommandButton& button = *store.findCommandButton("B");
        EXPECT_EQ(button.isContextCommand(), entry.context) << entry.options;
        // The target's own value stays 0 while the source's runs from 0 to 2. The expected results
        // follow the source, so a check that asked the target instead would fail in the rows that
        // tell the relationships apart.
        const Side target{0};
        for (int32_t relationship = 0; relationship < 3; ++relationship) {
            const Side source{relationship};
            EXPECT_EQ(button.isValidObjectTarget(&source, &target), entry.admits[relationship])
                << entry.options << " relationship " << relationship;
            EXPECT_EQ(button.isValidRelationshipTarget(&source, &target), entry.admits[relationship])
                << entry.options << " relationship " << relationship;
        }
        const Side ally{2};
        // A typed null, because a bare nullptr would not tell the compiler which class the
        // argument points to.
        const Side* none = nullptr;
        // A missing source or target is refused for every row, including those that admit allies,
        // so callers may pass null for either.
        EXPECT_FALSE(button.isValidObjectTarget(none, &ally));
        EXPECT_FALSE(button.isValidObjectTarget(&ally, none));
        EXPECT_FALSE(button.isValidRelationshipTarget(none, &ally));
        EXPECT_FALSE(button.isValidRelationshipTarget(&ally, none));
    }
}

} // namespace
