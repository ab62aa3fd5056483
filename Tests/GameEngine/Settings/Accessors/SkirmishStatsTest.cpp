// The skirmish statistics file: reading, typed values, and the save that folds this object's
// changes into the file as another running copy may have left it.

#include "GameEngine/Settings/Accessors/SkirmishStats.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Settings/SettingsFiles.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Each test gets an empty folder of its own. SkirmishStats takes the folder with a closing slash,
// file() is the full path of the file in it, and write() replaces the whole file, which is also
// how the tests play another running copy.
class SkirmishStatsTest : public ::testing::Test {
protected:
    std::string folder() const { return m_folder.path() + "/"; }
    std::string file() const { return m_folder.path(SkirmishStats::FileName); }
    void write(const std::string& text) const { m_folder.writeFile(SkirmishStats::FileName, text); }

    Tests::TempFolder m_folder;
};

TEST_F(SkirmishStatsTest, ReadsTypedValues)
{
    // One file with many odd lines. Of two Wins lines the later counts, and spaces around key and
    // value are cut. The two long lines go past the line limit. If the second were split there
    // instead of skipped, its tail would read as "Losses = 9".
    write("Wins = 3\r\n Wins = 5 \r\nNuke = Yes\r\nPPC = 2\r\nLosses = abc\r\nHonors = 2048\r\n"
          "Challenge = 4294967295\r\nLoyalGames = 99999999999\r\nUSACampaign_2 = 1\r\nChallengeCampaign3_1 = 1\r\n"
          "Maps\\Alpine\\Alpine.map_3 = 2\r\nno pair here\r\nEmpty =\r\n" +
          std::string(3000, 'x') + "=1\r\n" + std::string(2040, 'y') + "Losses = 9\r\n");
    SkirmishStats stats(folder());
    EXPECT_EQ(stats.getWins(), 5);
    EXPECT_TRUE(stats.hasBuiltNuke());
    // A value of 2 is not a set flag, while "Yes" is.
    EXPECT_FALSE(stats.hasBuiltPPC());
    EXPECT_FALSE(stats.hasBuiltSCUD());
    EXPECT_TRUE(stats.getFlag("SCUD", true)); // missing: the fallback
    EXPECT_EQ(stats.getLosses(), 0);          // letters, and the overlong line is skipped whole
    // Read as unsigned, so the full 32 bits come through. The larger LoyalGames value stops at the
    // highest signed int.
    EXPECT_EQ(stats.getChallenge(), 4294967295u);
    EXPECT_EQ(stats.getLoyalGames(), 2147483647); // saturated
    EXPECT_TRUE(stats.isUSACampaignDone(2));
    EXPECT_FALSE(stats.isUSACampaignDone(1));
    EXPECT_TRUE(stats.isChallengeCampaignDone(3, 1));
    // The key is the map path, an underscore and the number passed: "_3" here.
    EXPECT_EQ(stats.getMapResult("Maps\\Alpine\\Alpine.map", 3), 2);
    EXPECT_EQ(stats.values().size(), 10u); // no pair from the overlong lines or the empty value

    // Adds to the honors already there: 2048 and 2 give 2050.
    stats.addHonor(2);
    EXPECT_EQ(stats.getText("Honors", ""), "2050");
    stats.setInt("Wins", -4);
    EXPECT_EQ(stats.getText("Wins", ""), "-4");
}

TEST_F(SkirmishStatsTest, SaveKeepsWhatAnotherCopyWroteMeanwhile)
{
    write("Wins = 3\r\nHonors = 1\r\n");
    SkirmishStats stats(folder());
    stats.setWins(4);
    // The file gains a line this object has not read. Writing out its own values alone would lose
    // it.
    write("Wins = 3\r\nHonors = 1\r\nLosses = 2\r\n"); // another copy of the program
    // The save reads the file again and puts its own changes on top: Losses comes from the file,
    // Wins is the 4 set here. Keys are written in sorted order, and the object takes over the
    // values it found.
    ASSERT_TRUE(stats.save());
    EXPECT_EQ(Tests::readFileText(file()), "Honors = 1\r\nLosses = 2\r\nWins = 4\r\n");
    EXPECT_EQ(stats.getLosses(), 2);

    write("Honors = 1\r\nLosses = 2\r\nWins = 4\r\nLoyalGames = 7\r\n");
    // Clears the keys this object knows, which are Honors, Losses and Wins. LoyalGames came into
    // the file after the last save, so it stays.
    stats.clearValues();
    ASSERT_TRUE(stats.save());
    EXPECT_EQ(Tests::readFileText(file()), "LoyalGames = 7\r\n");
    EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));

    // A missing file: the first save creates it.
    std::filesystem::remove(file());
    SkirmishStats fresh(folder());
    fresh.setBuiltNuke();
    ASSERT_TRUE(fresh.save());
    EXPECT_EQ(Tests::readFileText(file()), "Nuke = 1\r\n");
}

TEST_F(SkirmishStatsTest, RefusedAndFailedSavesChangeNothing)
{
    write("Wins = 3\r\n");
    {
        Tests::TempFolder documents;
        GlobalDataEnvironment environment;
        environment.commandLine = {"Orvane", "-netzLokal", "2"};
        environment.documentsFolder = documents.path();
        GlobalData data(environment);
        // With this count set, save() refuses and leaves the file as it was. The block ends the
        // life of the global data, so the second half fails for its own reason and not for this
        // one.
        data.localNetworkTestCount = 2;
        SkirmishStats stats(folder());
        stats.setWins(9);
        EXPECT_FALSE(stats.save());
        EXPECT_EQ(Tests::readFileText(file()), "Wins = 3\r\n");
    }

    std::filesystem::remove(file());
    // Puts a folder with a file in it where the statistics file belongs, so the save cannot put
    // its file there. The new value stays in memory and no temporary file is left behind.
    m_folder.writeFile(std::string(SkirmishStats::FileName) + "/inside", "x");
    SkirmishStats stats(folder());
    stats.setWins(9);
    EXPECT_FALSE(stats.save());
    EXPECT_EQ(stats.getWins(), 9);
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));
}

TEST_F(SkirmishStatsTest, AnUnreadableRecordIsKeptAsideNotOverwritten)
{
    // Too large to be a statistics file: not read, and so not to be replaced by this object's keys.
    const std::string big = "Wins = 40\r\n" + std::string(MaxSettingsFileBytes, '#');
    // The first line is 11 bytes long, so the text is over the limit by that much. Its Wins line
    // is well formed, yet Wins reads as 0: such a file is not read even in part.
    write(big);
    SkirmishStats stats(folder());
    EXPECT_EQ(stats.getWins(), 0);
    stats.setLosses(1);
    ASSERT_TRUE(stats.save());
    EXPECT_EQ(Tests::readFileText(file()), "Losses = 1\r\n");
    EXPECT_EQ(Tests::readFileText(file() + ".unreadable"), big);
    EXPECT_NE(theEngineLog().recentLines().back().find("kept as " + file() + ".unreadable"), std::string::npos);

    // A second one goes beside the first.
    write(big);
    // The same object meets an unreadable file again. The number in the new name keeps the first
    // copy from being overwritten.
    ASSERT_TRUE(stats.save());
    EXPECT_TRUE(std::filesystem::exists(file() + ".unreadable2"));
}

TEST_F(SkirmishStatsTest, MapPathsWithSeparatorsAndLineFeedsReadBack)
{
    // The first path holds the separator and text that already looks like an escape, so "%" must
    // be escaped as well as "=". The second would add a line "Wins = 99" to the file if its line
    // break were written as it is.
    const std::string equals = "Maps\\a=b%20\\a=b.map", injected = "Maps\\x.map\r\nWins = 99";
    {
        SkirmishStats stats(folder());
        stats.setMapResult(equals, 3, 2);
        stats.setMapResult(injected, 4, 1);
        ASSERT_TRUE(stats.save());
    }
    const std::string text = Tests::readFileText(file());
    EXPECT_EQ(text.find("Wins"), text.rfind("Wins")); // one line holds it, inside the escaped key
    SkirmishStats again(folder());
    EXPECT_EQ(again.getMapResult(equals, 3), 2);
    EXPECT_EQ(again.getMapResult(injected, 4), 1);
    EXPECT_EQ(again.getWins(), 0);
    EXPECT_EQ(again.values().size(), 2u);

    EXPECT_EQ(SkirmishStats::unescapeKey("a%3Db%25%0A%zz%4"), "a=b%\n%zz%4"); // "%" without two digits stays
}

TEST_F(SkirmishStatsTest, ChallengeBitsWrapLikeTheirPattern)
{
    // A negative number is taken as its 32-bit pattern: -1 has all bits set, and -2147483648 only
    // the top one.
    write("Challenge = -1\r\n");
    EXPECT_EQ(SkirmishStats(folder()).getChallenge(), 0xFFFFFFFFu);
    write("Challenge = -2147483648\r\n");
    EXPECT_EQ(SkirmishStats(folder()).getChallenge(), 0x80000000u);
}

} // namespace
