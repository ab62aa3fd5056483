/*
 * Checks the lookup that turns a name key and a table index into a callback pointer, or null when
 * there is none. The fixture puts its own key generator in the global, and each test calls init()
 * before any lookup, so the keys in the tables and those from key() come from one generator and
 * can be compared.
 */
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DFunctionLexicon.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"

#include <gtest/gtest.h>

namespace {

class FunctionLexiconTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the lexicon is built while the previous
    // generator is still installed. Only init(), called in the tests, sees the swapped one.
    FunctionLexiconTest() : m_saved(TheNameKeyGenerator) { TheNameKeyGenerator = &keys; }
    ~FunctionLexiconTest() override { TheNameKeyGenerator = m_saved; }
    NameKeyType key(const char* name) { return keys.nameToKey(name); }

    NameKeyGenerator keys;
    Y3DFunctionLexicon lexicon;

private:
    NameKeyGenerator* m_saved;
};

TEST_F(FunctionLexiconTest, TablesHoldTheirRowsInOrder)
{
    lexicon.init();
    const int32_t rows[] = {49, 42, 1, 46, 2, 23, 1, 17, 19};
    for (int32_t index = 0; index < 9; ++index)
        EXPECT_EQ(lexicon.rowCount(index), rows[index]) << index;
    EXPECT_STREQ(lexicon.getTable(0)[48].name, "ScoreScreenSystem");
    EXPECT_STREQ(lexicon.getTable(3)[44].name, "Y3DNoDraw");
}

TEST_F(FunctionLexiconTest, TheDeviceDrawTableIsSearchedFirst)
{
    lexicon.init();
    EXPECT_EQ(lexicon.findDrawFunction(key("Y3DNoDraw"), -1), reinterpret_cast<FunctionLexicon::Function>(&Y3DNoDraw));
    EXPECT_EQ(lexicon.findFunction(key("Y3DNoDraw"), 4), nullptr);
    // Key 0 matches no row, even with index -1, which searches across the tables.
    EXPECT_EQ(lexicon.findFunction(0, -1), nullptr);
}

TEST_F(FunctionLexiconTest, AnExplicitIndexNeverLooksIntoAnotherTable)
{
    lexicon.init();
    EXPECT_NE(lexicon.findFunction(key("PassMessagesToParentSystem"), 0), nullptr);
    EXPECT_EQ(lexicon.findFunction(key("PassMessagesToParentSystem"), 1), nullptr);
    EXPECT_NE(lexicon.findFunction(key("PassMessagesToParentSystem"), -1), nullptr);
}

TEST_F(FunctionLexiconTest, KeysSurviveResetAndBindingsStay)
{
    lexicon.init();
    const NameKeyType before = lexicon.getTable(1)[1].key;
    // The unary plus turns the captureless lambda into a plain function pointer.
    ASSERT_TRUE(lexicon.bind(
        8, "MainMenuShutdown", +[](WindowLayout*, void*) {}));
    lexicon.reset();
    EXPECT_EQ(lexicon.getTable(1)[1].key, before);
    EXPECT_EQ(before, key("GameWinBlockInput"));
    EXPECT_NE(lexicon.findFunction(key("MainMenuShutdown"), -1), nullptr);
}

TEST_F(FunctionLexiconTest, AnUnboundRowGivesNone)
{
    lexicon.init();
    EXPECT_EQ(lexicon.findFunction(key("MainMenuSystem"), 0), nullptr);
    // Searching with -1 does not turn an unbound row into a match either.
    EXPECT_EQ(lexicon.findFunction(key("MainMenuSystem"), -1), nullptr);
    EXPECT_EQ(lexicon.findLayoutInitFunction(key("Y3DMainMenuInit")), nullptr);
    // bind() fills only rows that exist; a name the table lacks is refused with false.
    EXPECT_FALSE(lexicon.bind(0, "NoSuchSystem", &GameWinDefaultSystem));
}

} // namespace
