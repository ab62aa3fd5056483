// The play-statistics file over real players: its name under the user data folder, a second start
// in the same minute, safe names, an unwritable folder, the rows and their seconds, scrolls across
// rows, the build messages of other players, the unit columns, when the game start makes a recorder,
// and the interface's staged notes.

#include "GameEngine/GameLogic/RTS/PlayStatsFile.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/SampleSkirmish.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/TwoSideScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// The tests read these values back from the file: Side USA is in its "Side:" line, and the 2500 of
// StartMoney is the $$$ column of the first row. FactionCivilian is there for the test that turns
// player 2 into civilians halfway.
const char* const STATS_FACTIONS = "PlayerTemplate FactionBlue\n  Side = USA\n  StartMoney = 2500\nEnd\n"
                                   "PlayerTemplate FactionCivilian\n  Side = Civilian\nEnd\n";
// One type for each way a unit can be treated by the count: infantry and vehicles are counted, a
// structure is not.
const char* const STATS_TYPES = "Object TestTrooper\n  KindOf = INFANTRY\nEnd\n"
                                "Object TestTank\n  KindOf = VEHICLE\nEnd\n"
                                "Object TestHut\n  KindOf = STRUCTURE IMMOBILE\nEnd\n";

// 3 March 2026, a Tuesday, 09:05:07 in the morning.
const Os::LocalTime MARCH_THIRD{2026, 3, 2, 3, 9, 5, 7, 0};

// Reads in binary so that line ends are compared as they were written. A file that cannot be
// opened gives an empty string, so a missing file shows up as a failed comparison.
std::string statsFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the file that hold numbers only (the rows).
std::vector<std::string> statsRowsOf(const std::string& text)
{
    std::vector<std::string> rows;
    std::istringstream lines(text);
    // A row is recognised by its characters alone: digits and tabs. The header, the dashes, the
    // dates and the empty lines drop out, but so would a row with a minus sign or a decimal point,
    // and the row counts in the tests would then fail.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() &&
            std::all_of(line.begin(), line.end(), [](char c) { return (c >= '0' && c <= '9') || c == '\t'; }))
            rows.push_back(line);
    return rows;
}

// Recorders in the tests are mostly locals that watch the scenario's real players and are driven
// by hand through runTo(); two tests let the game logic make the recorder instead.
class PlayStatsFileTest : public ::testing::Test, protected TwoSideScenario {
protected:
    void SetUp() override
    {
        startMatch(STATS_FACTIONS, STATS_TYPES, 32, 32);
        // The rows and the build column follow the local player, so player 1 has to be it before a
        // recorder starts.
        if (ThePlayerList->getLocalPlayer() != &player(1))
            player(1).becomeLocalPlayer(true);
        // The folder is given with its closing slash; the expected paths are this folder plus
        // "Stats/" and the file name.
        s.h.logic.upgrades.userData = AsciiString((folder.path() + "/").c_str());
        TheWritableGlobalData->mapName = AsciiString("Maps\\Alpha\\Alpha.map");
        // The seconds between two rows. At 30 frames a second a row is due every 300 frames: 300,
        // 600, 900.
        TheWritableGlobalData->playStats = 10;
        clock.setLocalTime(MARCH_THIRD);
        s.h.logic.logic.setFrame(0);
    }
    void TearDown() override { s.h.logic.logic.reset(); }

    void setFrame(uint32_t frame) { s.h.logic.logic.setFrame(frame); }
    // Frames up to `last`, each with the recorder's update.
    void runTo(PlayStatsFile& file, uint32_t last)
    {
        // The loop starts at the current frame, so a second call runs the frame where the last one
        // stopped once more. Notes made between two calls are applied in that repeated frame:
        // after runTo(249), a note counts from frame 249.
        for (uint32_t frame = s.h.logic.logic.getFrame(); frame <= last; ++frame) {
            setFrame(frame);
            // The notes go in before the update, so a row written in this frame already holds
            // them.
            file.applyStagedNotes();
            file.update();
        }
    }
    // Reads the file again from disk at each call, mostly while the recorder is still alive, so a
    // row has to be on disk as soon as it is written and not just at the end.
    std::vector<std::string> rows(const PlayStatsFile& file) { return statsRowsOf(statsFileText(file.getFilePath())); }

    TempFolder folder;
    FakeClock clock;
};

TEST_F(PlayStatsFileTest, TheFileIsNamedAfterTheMapAndTheMinuteUnderTheUserDataFolder)
{
    PlayStatsFile first(clock);
    first.startFile();
    EXPECT_EQ(first.getFilePath(), folder.path("Stats/Alpha_Mar03_0905AM.txt"));
    const std::string text = statsFileText(first.getFilePath());
    // The whole text is compared right after startFile(), with no update run: the header and the
    // row for second 0 are written by the start itself. The day is padded with a space to two
    // places, hence the two spaces before the 3.
    EXPECT_EQ(text, "---------------------------------------------------\n"
                    "Date:\tTue Mar  3 09:05:07 2026\n"
                    "Map:\tMaps\\Alpha\\Alpha.map\n"
                    "Side:\tUSA\n"
                    "---------------------------------------------------\n\n"
                    "Time*\tBC\tMC\tAC\tSMC\tST*\tOC\t$$$\t#PU\t#AIU\n"
                    "0\t0\t0\t0\t0\t0\t0\t2500\t0\t0\n");

    // A second start in the same minute keeps the first file.
    PlayStatsFile second(clock);
    second.startFile();
    // The name is taken, so "-2" goes in front of the extension. The next check shows that the
    // first file was neither emptied nor added to.
    EXPECT_EQ(second.getFilePath(), folder.path("Stats/Alpha_Mar03_0905AM-2.txt"));
    EXPECT_EQ(statsFileText(first.getFilePath()), text);
}

TEST_F(PlayStatsFileTest, NamesKeepOnlyNameCharacters)
{
    // The fields of the time are year, month, weekday and day, then the clock time. The weekday
    // stays 0 in the table because the name does not use it.
    struct Case {
        const char* map;
        Os::LocalTime at;
        const char* name;
    };
    // The hours cover the edges of the twelve-hour clock: 0:00 is 1200AM, 12:01 is 1201PM, 13:30
    // is 0130PM. Both kinds of slash end a folder, the extension goes and the space in "x y" is
    // dropped. If nothing is left, as with ".." or a path that ends in a slash, the name is "Map".
    const Case cases[] = {
        {"abc", {2026, 12, 0, 25, 0, 0, 0, 0}, "abc_Dec25_1200AM"},
        {"Maps\\..\\..\\evil.map", {2026, 1, 0, 9, 13, 30, 0, 0}, "evil_Jan09_0130PM"},
        {"Maps/up/../x y.map", {2026, 7, 0, 1, 12, 1, 0, 0}, "xy_Jul01_1201PM"},
        {"..", {2026, 7, 0, 1, 23, 59, 0, 0}, "Map_Jul01_1159PM"},
        {"Maps\\Beta\\", {2026, 2, 0, 28, 11, 0, 0, 0}, "Map_Feb28_1100AM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayStatsFile::buildFileName(AsciiString(c.map), c.at), c.name) << c.map;

    // The same rule through a real start: the steps upwards are cut off with the folders, so the
    // file still lands in Stats.
    TheWritableGlobalData->mapName = AsciiString("..\\..\\..\\..\\etc\\passwd");
    PlayStatsFile file(clock);
    file.startFile();
    EXPECT_EQ(file.getFilePath(), folder.path("Stats/passwd_Mar03_0905AM.txt"));
    EXPECT_TRUE(std::filesystem::exists(file.getFilePath()));
}

TEST_F(PlayStatsFileTest, AnUnwritableFolderLogsOneErrorAndTheGameGoesOn)
{
    // A file where the folder should be: no folder and no file can be made, even by the superuser.
    std::ofstream(folder.path("Stats")) << "in the way";
    // Counts the matching lines in the engine's log. The log may hold lines from before this test,
    // so only the difference between two counts is checked.
    const auto failures = [] {
        const std::vector<std::string> lines = theEngineLog().recentLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find("play statistics") != std::string::npos; });
    };
    const auto before = failures();
    PlayStatsFile file(clock);
    file.startFile();
    // Frames 300, 600 and 900 each bring a row that cannot be written, and the final report
    // follows. None of them may log again after the error of the start.
    runTo(file, 900);
    file.writeFinalReport();
    EXPECT_EQ(failures() - before, 1);
    EXPECT_EQ(statsFileText(folder.path("Stats")), "in the way");
}

TEST_F(PlayStatsFileTest, RowsComeEveryIntervalAndTheEndAddsWholeSeconds)
{
    PlayStatsFile file(clock);
    file.startFile();
    // Rows fall at frames 0, 300, 600 and 900. The end at 945 adds a fifth: 45 frames are one
    // whole second and a rest that is dropped, so its time is 31.
    runTo(file, 945);
    file.writeFinalReport();
    const std::string once = statsFileText(file.getFilePath());
    file.writeFinalReport(); // a second end (the program's shutdown) adds nothing
    EXPECT_EQ(statsFileText(file.getFilePath()), once);
    const std::vector<std::string> written = rows(file);
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[1].substr(0, 3), "10\t");
    EXPECT_EQ(written[2].substr(0, 3), "20\t");
    EXPECT_EQ(written[3].substr(0, 3), "30\t");
    EXPECT_EQ(written[4].substr(0, 3), "31\t") << "45 frames after the last row: one more second";
    // The pattern starts with the last columns of the closing row, which shows that the end block
    // follows it directly. The end time equals the start time because the fake clock does not move
    // by itself.
    const std::string text = statsFileText(file.getFilePath());
    EXPECT_NE(
        text.find("\t0\t0\t2500\t0\t0\n---------------------------------------------------\nEnd Time:\tTue Mar  3 "
                  "09:05:07 2026\n\n=KEY="),
        std::string::npos);
    EXPECT_NE(text.find("#AIU = # of AI's Units\n===================================================\n"
                        "* Times are in Game Seconds which are based off of frames. Current fps is set to 30\n"),
              std::string::npos);

    // The new time gives the second game a file name of its own, and the frame goes back to 0
    // because runTo() counts on from the current one.
    clock.setLocalTime({2026, 3, 2, 3, 10, 0, 0, 0});
    setFrame(0);
    PlayStatsFile shortGame(clock);
    shortGame.startFile();
    runTo(shortGame, 320);
    shortGame.writeFinalReport();
    const std::vector<std::string> shortRows = rows(shortGame);
    // The closing row is written even when no whole second has passed: the rows are 0, 10 and once
    // more 10.
    ASSERT_EQ(shortRows.size(), 3u);
    EXPECT_EQ(shortRows[2].substr(0, 3), "10\t") << "20 frames after the last row add nothing";
}

TEST_F(PlayStatsFileTest, AScrollAcrossARowIsSplitBetweenTheRows)
{
    PlayStatsFile file(clock);
    file.startFile();
    runTo(file, 249);
    file.noteScrollStart(); // the interface, between two logic steps
    runTo(file, 399);
    file.noteScrollEnd();
    runTo(file, 600);
    const std::vector<std::string> written = rows(file);
    // Each row holds what happened since the row before, not a running total. The scroll's start
    // counts once, in the row where it began, and its time is cut down to whole seconds in each
    // row: 1 and 3, although the whole scroll lasted about 5 seconds.
    ASSERT_EQ(written.size(), 3u);
    // Time*, BC, MC, AC, SMC, ST*: 50 frames are 1 second, 100 frames 3.
    EXPECT_EQ(written[1].substr(0, 13), "10\t0\t0\t0\t1\t1\t");
    EXPECT_EQ(written[2].substr(0, 13), "20\t0\t0\t0\t0\t3\t");
}

TEST_F(PlayStatsFileTest, BuildCommandsOfTheLocalPlayerOnly)
{
    PlayStatsFile file(clock);
    file.startFile();
    const auto send = [&](int32_t type, int32_t playerIndex) {
        const GameMessage message(type, playerIndex);
        file.observeMessage(message);
    };
    // Five types are sent for the local player and the column below shows 3, so two of them are no
    // build commands. The messages sent for player 2 add nothing.
    for (int32_t type : {1047, 1049, 1050, 1048, 1051})
        send(type, 1);
    for (int32_t type : {1047, 1049, 1050})
        send(type, 2);
    runTo(file, 300);
    const std::vector<std::string> written = rows(file);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].substr(0, 5), "10\t3\t");
}

TEST_F(PlayStatsFileTest, UnitColumnsLeaveOutStructuresNeutralAndCivilianUnits)
{
    // The units must exist before the start, since startFile() writes the row that is checked
    // first. Player 1 gets 2 for its trooper and tank, player 2 gets 1 for its tank; the hut and
    // the neutral player's trooper are left out.
    make("TestTrooper", 1, 10.0f, 10.0f);
    make("TestTank", 1, 20.0f, 10.0f);
    make("TestHut", 1, 30.0f, 10.0f);
    make("TestTank", 2, 40.0f, 10.0f);
    make("TestTrooper", 0, 50.0f, 10.0f);
    PlayStatsFile file(clock);
    file.startFile();
    EXPECT_EQ(rows(file).at(0), "0\t0\t0\t0\t0\t0\t0\t2500\t2\t1");

    // The other side now plays as civilians: its units count nowhere.
    player(2).init(world.side("PlyrB", "FactionCivilian", false));
    player(2).setDefaultTeam();
    make("TestTrooper", 2, 60.0f, 10.0f);
    runTo(file, 300);
    // Compares only the last two columns. The tab in front makes sure the count is 2 and not a
    // longer number that ends in 2.
    const std::string row = rows(file).at(1);
    EXPECT_EQ(row.substr(row.size() - 4), "\t2\t0");
}

TEST_F(PlayStatsFileTest, TheGameStartMakesARecorderOnlyWhenAskedAndNeverOnTheShellMap)
{
    GameLogic& logic = s.h.logic.logic;
    // Here the logic makes the recorder itself, so it needs the fake clock to give the file a
    // fixed name.
    logic.setClock(&clock);
    struct Case {
        int32_t playStats;
        int32_t mode;
        bool made;
    };
    const Case cases[] = {
        {10, GAME_SKIRMISH, true}, {0, GAME_SKIRMISH, false}, {-1, GAME_SKIRMISH, false}, {10, GAME_SHELL, false}};
    for (const Case& c : cases) {
        // Each case has to begin without a recorder, because one that exists would start a new
        // file whatever PlayStats says.
        logic.setStatsCollector(nullptr);
        TheWritableGlobalData->playStats = c.playStats;
        logic.setGameMode(c.mode);
        logic.startPlayStatsFile();
        EXPECT_EQ(TheStatsCollector != nullptr, c.made) << c.playStats << " " << c.mode;
    }
    // Only the first case wrote a file; an existing recorder starts a new one even with PlayStats 0.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path("Stats")), {}), 1);
    // Two more starts, the first with a new recorder and the second with that same one, bring the
    // folder to three files. All starts fall in the same minute, so none may overwrite another.
    logic.setGameMode(GAME_SKIRMISH);
    TheWritableGlobalData->playStats = 10;
    logic.startPlayStatsFile();
    TheWritableGlobalData->playStats = 0;
    logic.startPlayStatsFile();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path("Stats")), {}), 3);
    // The recorder goes first, then the clock it was made with. The logic belongs to the base
    // class and outlives the fixture's clock, so it must not keep the pointer.
    logic.setStatsCollector(nullptr);
    logic.setClock(nullptr);
}

TEST_F(PlayStatsFileTest, StagedInterfaceNotesReachTheNextStepsRowAndNotTheChecksum)
{
    GameLogic& logic = s.h.logic.logic;
    logic.setClock(&clock);
    logic.setGameMode(GAME_SKIRMISH);
    logic.startPlayStatsFile();
    auto* file = dynamic_cast<PlayStatsFile*>(TheStatsCollector);
    ASSERT_NE(file, nullptr);
    // Stops one frame before a row is due, so the notes below are still waiting when the checksum
    // is taken again.
    runTo(*file, 299);
    const uint32_t crc = logic.getCRC();
    TheStatsCollector->noteMoveCommand();
    TheStatsCollector->noteMoveCommand();
    TheStatsCollector->noteAttackCommand();
    EXPECT_EQ(logic.getCRC(), crc);
    // Runs frame 299 again, which applies the notes, and then 300, which writes them into the row:
    // no build commands, two moves, one attack.
    runTo(*file, 300);
    EXPECT_EQ(rows(*file).at(1).substr(0, 9), "10\t0\t2\t1\t");
    logic.setStatsCollector(nullptr);
    logic.setClock(nullptr);
}

// The sample skirmish on the two-sides map with PlayStats 10, started and ended as the game does:
// the file's rows (Time* 0, 10, 20, 30, then the closing row 50 frames after the last) and its text,
// dates masked, match the fixture.
TEST(PlayStatsFile, TwoSidesRowsMatchTheFixture)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // Stands outside the block because the game and its folder are gone when the block ends; the
    // text has to be read before that.
    std::string text;
    {
        // Declared before the game, so it outlives the logic that holds a pointer to it.
        FakeClock clock;
        clock.setLocalTime(MARCH_THIRD);
        SampleSkirmish game;
        game.harness.logic.setClock(&clock);
        game.harness.upgrades.userData = AsciiString((game.folder.path() + "/home/").c_str());
        // Has to be set before start(), which makes the recorder only if it is asked for.
        game.global.playStats = 10;
        game.harness.load("Object StatsTrooper\n  KindOf = INFANTRY\nEnd\n");
        game.start(false);
        ASSERT_NE(dynamic_cast<PlayStatsFile*>(TheStatsCollector), nullptr);
        // The path is kept now, since endGame() drops the recorder that knows it.
        const std::string path = dynamic_cast<PlayStatsFile*>(TheStatsCollector)->getFilePath();
        EXPECT_EQ(path, game.folder.path("home/Stats/TwoSides_Mar03_0905AM.txt"));
        for (int i = 0; i < 3; ++i)
            game.harness.create("StatsTrooper", game.players.playerAt(1)->getDefaultTeam());
        // Does by hand what the recorder needs before each step. The loop leaves at frame 950, 50
        // frames after the row at 900, so the closing row stands at 31 seconds.
        while (game.harness.logic.getFrame() < 950) {
            TheStatsCollector->applyStagedNotes();
            TheStatsCollector->update();
            // Frame 450 lies between the rows of 300 and 600, so the local player's message
            // belongs to the row for second 20.
            if (game.harness.logic.getFrame() == 450) {
                TheStatsCollector->observeMessage(GameMessage(MSG_QUEUE_UNIT_CREATE, 1));
                TheStatsCollector->observeMessage(GameMessage(MSG_DOZER_CONSTRUCT, 2)); // the computer's
            }
            game.runTo(game.harness.logic.getFrame() + 1);
        }
        game.harness.logic.endGame(false);
        EXPECT_EQ(TheStatsCollector, nullptr) << "the game's end drops the recorder";
        text = statsFileText(path);
    }
    // The dates of this run stand where the fixture has "<date>".
    for (const char* label : {"Date:\t", "End Time:\t"}) {
        const std::size_t at = text.find(label);
        ASSERT_NE(at, std::string::npos) << label;
        // Replaces from the end of the label up to the line end, which stays, so the line
        // structure still matches the fixture.
        const std::size_t from = at + std::string(label).size();
        text.replace(from, text.find('\n', from) - from, "<date>");
    }
    const std::vector<std::string> written = statsRowsOf(text);
    ASSERT_EQ(written.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(written[i].substr(0, written[i].find('\t')), std::to_string(10 * i));
    EXPECT_EQ(written[4].substr(0, 3), "31\t");
    // With ORVANE_WRITE_FIXTURES set, this run's text replaces the fixture before the comparison,
    // which then compares the text with itself. A run tests the rows only when the variable is not
    // set.
    const std::string fixture = std::string(source) + "/Tests/Fixtures/GameEngine/PlayStats.txt";
    if (std::getenv("ORVANE_WRITE_FIXTURES") != nullptr)
        std::ofstream(fixture, std::ios::binary) << text;
    EXPECT_EQ(text, statsFileText(fixture));
}

} // namespace
