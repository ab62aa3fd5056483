/*
 * Sets up folders with empty archives and data files, then checks which language name is picked
 * from a setting and from what is on disk. A setting with data of its own wins, then the archives'
 * language, then the setting as written, then english.
 */
#include "GameEngine/GameClient/LanguageName.h"

#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageNameTest, SettingKeptWhenItsDataExistsElseTheArchivesDecide)
{
    Tests::TempFolder program;
    program.writeFile("german.big", "");
    // The name comes back in lower case, whatever the case of the setting.
    EXPECT_EQ(chooseLanguageName(std::string("German"), program.path()), "german");
    // A configured language without data gives way to the archives' language.
    EXPECT_EQ(chooseLanguageName(std::string("french"), program.path()), "german");
    EXPECT_EQ(chooseLanguageName(std::nullopt, program.path()), "german");

    Tests::TempFolder dataOnly;
    dataOnly.writeFile("Data/Polish/Valdors.STR", "");
    EXPECT_EQ(chooseLanguageName(std::string("POLISH"), dataOnly.path()), "polish");
    // Nothing detectable: a configured name stays as named, else english.
    EXPECT_EQ(chooseLanguageName(std::string("klingon"), dataOnly.path()), "klingon");
    // The Polish data folder confirms a setting but is not used to detect a language.
    EXPECT_EQ(chooseLanguageName(std::nullopt, dataOnly.path()), "english");
}

TEST(LanguageNameTest, ArchiveNamesWithTheExpansionSuffix)
{
    Tests::TempFolder program;
    program.writeFile("englishtq.big", "");
    program.writeFile("tq.big", "");
    EXPECT_EQ(chooseLanguageName(std::nullopt, program.path()), "english");
    // Neither the bare suffix nor INI.big counts as a language, so the search goes on to the third
    // name.
    EXPECT_EQ(languageFromArchives({"tq.big", "INI.big", "Russian.BIG"}), "russian");
    EXPECT_EQ(languageFromArchives({"tq.big", "ab.big"}), "");
}

TEST(LanguageNameTest, ANameThatIsNoPlainWordIsRefused)
{
    Tests::TempFolder program;
    program.writeFile("Data/x/valdors.str", "");
    program.writeFile("spanish.big", "");
    for (const char* bad : {"../x", "a b", "x\\y", "e\xC3\xA9"})
        EXPECT_EQ(chooseLanguageName(std::string(bad), program.path()), "spanish") << bad;
    // 63 characters is the longest name accepted.
    EXPECT_FALSE(isUsableLanguageName(std::string(64, 'a')));
    EXPECT_TRUE(isUsableLanguageName(std::string(63, 'a')));
    EXPECT_TRUE(isUsableLanguageName("german2"));
}

} // namespace
