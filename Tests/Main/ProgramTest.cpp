// The game program as a whole: a headless runner run on the sample data, the start-up definitions
// (their checksum, and a definition error that stops start-up), the content the engine mounts at
// start-up (file index of the sample data with an archive and a mod), the set-up hint without data,
// the single-instance lock, the crash folder of a crashed run, and a recorded skirmish played back
// by the program.

#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/System/CrashHandler.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/SimulationThread.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/System/VictoryConditions.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/Processes.h"
#include "Platform/Os/SingleInstance.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/Main/CrcLog.h"
#include "Tests/Main/DamagedMap.h"
#include "Tests/Main/SampleData.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/HeadlessMatch.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using RunResult = Tests::ChildResult; // standard output and error together in `output`

// The two programs: the expansion's rules (the one most tests start) and the base game's.
struct ProgramFile {
    const char* name;
    const char* built;
};
constexpr ProgramFile ExpansionProgram{"OrvaneTC", ORVANE_TC_PROGRAM};
constexpr ProgramFile BaseProgram{"Orvane", ORVANE_BASE_PROGRAM};

// The program copied into `folder` (its working folder is always its own folder), with a home
// and lock folder of the test's own and no display.
class ProgramRun {
public:
    explicit ProgramRun(const Tests::TempFolder& folder, const ProgramFile& program = ExpansionProgram)
        : m_folder(folder)
    {
        m_program = folder.path(program.name);
        std::filesystem::copy_file(program.built, m_program, std::filesystem::copy_options::overwrite_existing);
        folder.makeFolder("home");
        folder.makeFolder("run");
    }

    // Runs the program to its end; with `signalAfterMs` >= 0 it is sent `signal` after that time.
    RunResult run(std::vector<std::string> arguments, int timeoutSeconds = 60, int signalAfterMs = -1,
                  int signal = SIGSEGV) const
    {
        Tests::ChildRun child;
        child.program = m_program;
        child.arguments = std::move(arguments);
        child.environment = {{"HOME", m_folder.path("home")},
                             {"XDG_RUNTIME_DIR", m_folder.path("run")},
                             {"XDG_CONFIG_HOME", m_folder.path("home/.config")},
                             {"SDL_VIDEODRIVER", "dummy"},
                             {"SDL_AUDIODRIVER", "dummy"},
                             {"DISPLAY", std::nullopt},
                             {"WAYLAND_DISPLAY", std::nullopt}};
        child.outputFile = m_folder.path("output.txt");
        child.timeoutSeconds = timeoutSeconds;
        child.signalAfterMs = signalAfterMs;
        child.signal = signal;
        return Tests::runChild(child);
    }

private:
    const Tests::TempFolder& m_folder;
    std::string m_program;
};

std::string engineLogText(const Tests::TempFolder& folder)
{
    return Tests::readFileText(folder.path("home/Documents/Orvane/Tidecrest/EngineLog.txt"));
}

TEST(Program, RunnerRunOnSampleDataEndsCleanly)
{
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    const ProgramRun program(folder);
    const RunResult result = program.run({"-runner", "-quitAfter", "30"});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = folder.path("home/Documents/Orvane/Tidecrest/EngineLog.txt");
    EXPECT_NE(result.output.find("Engine log: " + log), std::string::npos) << result.output;
    const std::string logText = Tests::readFileText(log);
    EXPECT_NE(logText.find("EXIT code 0"), std::string::npos) << logText;
}

// A run asked to end by SIGTERM (here the headless main menu, which never ends by itself) ends
// cleanly: its log says why, and the exit code is 128 + 15.
TEST(Program, SigtermEndsARunCleanly)
{
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    const ProgramRun program(folder);
    const RunResult result = program.run({}, 60, 4000, SIGTERM);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 143) << result.output;
    const std::string log = engineLogText(folder);
    EXPECT_NE(log.find("signal 15: the run ends"), std::string::npos) << log;
    EXPECT_NE(log.find("EXIT code 143"), std::string::npos) << log;
}

// The base game's program reads the same sample data: a plain runner run and a game on a sample map
// both end cleanly.
TEST(Program, BaseGameProgramRunsOnTheSampleData)
{
    const std::vector<std::vector<std::string>> runs = {
        {"-runner", "-quitAfter", "30"},
        {"-runner", "-quitAfter", "300", "-karte", "Maps\\RidgeLake\\RidgeLake.map"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        Tests::TempFolder folder;
        Tests::copySampleData(folder);
        std::filesystem::copy(ORVANE_SAMPLE_DATA "/Maps", folder.path("Maps"),
                              std::filesystem::copy_options::recursive);
        const RunResult result = ProgramRun(folder, BaseProgram).run(arguments, 120);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << arguments.size() << " words\n" << result.output;
        const std::string log = Tests::readFileText(folder.path("home/Documents/Orvane/Valdors/EngineLog.txt"));
        EXPECT_NE(log.find("EXIT code 0"), std::string::npos) << log;
        EXPECT_EQ(log.find("game start abandoned"), std::string::npos) << log;
        if (arguments.size() > 3) {
            EXPECT_NE(log.find("Terrain: Maps\\RidgeLake\\RidgeLake.map, extent 400 x 400"), std::string::npos) << log;
        }
    }
}

// A game started with -karte on a sample map: the terrain's extent, waypoint and bridge counts, the
// deep dump of the desync test with the pathfinder's cells, and the pathfinder's statistics at exit.
class SampleMapRun {
public:
    SampleMapRun()
    {
        Tests::copySampleData(folder);
        std::filesystem::copy(ORVANE_SAMPLE_DATA "/Maps", folder.path("Maps"),
                              std::filesystem::copy_options::recursive);
    }
    RunResult run(std::vector<std::string> extra, const char* map = "Maps\\RidgeLake\\RidgeLake.map",
                  const char* frames = "20")
    {
        std::vector<std::string> arguments{"-runner", "-quitAfter", frames, "-karte", map};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return ProgramRun(folder).run(arguments, 120);
    }
    Tests::TempFolder folder;
};

TEST(SampleMapGame, LogsItsExtentWaypointsAndBridges)
{
    SampleMapRun sample;
    const RunResult result = sample.run({});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = engineLogText(sample.folder);
    EXPECT_NE(log.find("a game on Maps\\RidgeLake\\RidgeLake.map starts"), std::string::npos) << log;
    EXPECT_NE(log.find("Terrain: Maps\\RidgeLake\\RidgeLake.map, extent 400 x 400, 6 waypoints, 1 bridges"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("game start abandoned"), std::string::npos) << log;
}

// A -karte start that cannot go on ends a runner run with exit code 3 and its reason on standard
// error; the game's start line is logged only for a map that was read. A missing map names the
// folders searched.
TEST(SampleMapGame, AnAbandonedStartEndsARunnerRunWithExitCodeThree)
{
    struct Case {
        const char* map;
        const char* reason;
    };
    SampleMapRun sample;
    for (const Case& c : {Case{"Maps\\Nope\\Nope.map", "map Maps\\Nope\\Nope.map not found in the game folder "},
                          Case{"Nope", "map Nope not found in the game folder "},
                          Case{"..\\RidgeLake.map", "map path ..\\RidgeLake.map is outside the game folders"},
                          Case{"/etc/hostname", "map path /etc/hostname is outside the game folders"},
                          Case{"Data\\INI\\GameData.ini", "map Data\\INI\\GameData.ini could not be read"}}) {
        const RunResult result = sample.run({}, c.map);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 3) << c.map << "\n" << result.output;
        EXPECT_NE(result.output.find(std::string("Error: -karte: game start abandoned: ") + c.reason),
                  std::string::npos)
            << result.output;
        const std::string log = engineLogText(sample.folder);
        EXPECT_EQ(log.find(std::string("a game on ") + c.map + " starts"), std::string::npos) << log;
    }
    const RunResult missing = sample.run({}, "Maps\\Nope\\Nope.map");
    EXPECT_NE(missing.output.find(" and the user map folder "), std::string::npos) << missing.output;

    // A skirmish of computer players on a missing map: the same reason, and no outcome, replay or
    // speed line, and no replay written.
    const RunResult skirmish = sample.run({"-skirmishAI", "2"}, "Maps\\Nope\\Nope.map");
    EXPECT_EQ(skirmish.exitCode, 3) << skirmish.output;
    EXPECT_NE(skirmish.output.find("Error: -karte: game start abandoned: map Maps\\Nope\\Nope.map not found in "),
              std::string::npos)
        << skirmish.output;
    for (const char* line : {"SKIRMISH frames", "REPLAY ", "SPEED "})
        EXPECT_EQ(skirmish.output.find(line), std::string::npos) << line << "\n" << skirmish.output;
    const std::string replays = sample.folder.path("home/Documents/Orvane/Tidecrest/Replays");
    EXPECT_TRUE(!std::filesystem::is_directory(replays) || std::filesystem::is_empty(replays))
        << "no replay of a game that never started";

    // More computer players than the map has start positions: said on standard error.
    const RunResult crowded = sample.run({"-skirmishAI", "9"}, "Maps\\Duel\\Duel.map");
    EXPECT_EQ(crowded.exitCode, 0) << crowded.output;
    EXPECT_NE(crowded.output.find("Warning: -skirmishAI 9: Maps\\Duel\\Duel.map offers 2 start positions: 2 computer "
                                  "players play"),
              std::string::npos)
        << crowded.output;
}

// The Duel map announcing a blended tile its blend chunk does not hold: the logic's read refuses it
// as the renderer's would, so the skirmish never starts; the reason names the map and the chunk,
// the run ends with exit code 3 and leaves no crash folder.
TEST(SampleMapGame, ADamagedBlendChunkIsRefusedBeforeTheGameStarts)
{
    SampleMapRun sample;
    ASSERT_TRUE(Tests::writeDamagedBlendDuel(sample.folder.path("Maps/Duel/Duel.map")));
    const RunResult result = sample.run({"-skirmishAI", "2"}, "Maps\\Duel\\Duel.map", "300");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("Error: -karte: game start abandoned: map Maps\\Duel\\Duel.map could not be read: "
                                 "damaged chunk data in \"BlendTileData\"\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("SKIRMISH frames"), std::string::npos) << result.output;
    const std::string log = engineLogText(sample.folder);
    EXPECT_EQ(log.find("a game on Maps\\Duel\\Duel.map starts"), std::string::npos) << log;
    EXPECT_NE(log.find("EXIT code 3"), std::string::npos) << log;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sample.folder.path("home")))
        EXPECT_FALSE(entry.path().filename().string().starts_with("Crash-")) << entry.path();
}

// A map of the user map folder starts by its "Maps\..." name, after the game folders.
TEST(SampleMapGame, AUserMapStartsByItsMapsName)
{
    SampleMapRun sample;
    const std::string userMap = sample.folder.path("home/Documents/Orvane/Tidecrest/Maps/MyMap");
    std::filesystem::create_directories(userMap);
    std::filesystem::copy_file(sample.folder.path("Maps/RidgeLake/RidgeLake.map"), userMap + "/MyMap.map");
    const RunResult result = sample.run({}, "Maps\\MyMap\\MyMap.map");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = engineLogText(sample.folder);
    EXPECT_NE(log.find("MyMap.map starts"), std::string::npos) << log;
    EXPECT_NE(log.find("extent 400 x 400"), std::string::npos) << log;
}

// A runner run with "-playStats 10" on the two-sides map writes its statistics file under the user
// data folder: the first row, the row of frame 300 and, as the program quits after 400 frames, the
// closing row and the key.
TEST(SampleMapGame, PlayStatsFileIsWritten)
{
    SampleMapRun sample;
    const RunResult result = sample.run({"-playStats", "10"}, "Maps\\TwoSides\\TwoSides.map", "400");
    EXPECT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string stats = sample.folder.path("home/Documents/Orvane/Tidecrest/Stats");
    ASSERT_TRUE(std::filesystem::is_directory(stats)) << engineLogText(sample.folder);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(stats))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("TwoSides_", 0), 0u) << files[0];
    const std::string text = Tests::readFileText(files[0].string());
    EXPECT_NE(text.find("Map:\tMaps\\TwoSides\\TwoSides.map\n"), std::string::npos) << text;
    // The rows are the lines of digits and tabs; the closing row stands before the key.
    std::vector<int> seconds;
    std::istringstream lines(text.substr(0, text.find("=KEY=")));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789\t") == std::string::npos)
            seconds.push_back(std::stoi(line.substr(0, line.find('\t'))));
    ASSERT_EQ(seconds.size(), 3u) << text;
    EXPECT_EQ(seconds[0], 0);
    EXPECT_EQ(seconds[1], 10);
    EXPECT_GE(seconds[2], 10) << "the closing row: up to 100 frames after the row of frame 300";
    EXPECT_LE(seconds[2], 13);
    EXPECT_NE(text.find("Current fps is set to 30\n"), std::string::npos) << text;
}

// The map's sides list: the neutral side and the two named sides, with their default teams.
TEST(SampleMapGame, TwoSidesMapReadsItsSides)
{
    SampleMapRun sample;
    const RunResult result = sample.run({}, "Maps\\TwoSides\\TwoSides.map");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = engineLogText(sample.folder);
    EXPECT_NE(log.find("Map Maps\\TwoSides\\TwoSides.map: 3 sides, 5 teams"), std::string::npos) << log;
    for (const char* line : {"side 'PlyrHighland'", "side 'PlyrLowland'", "team 'teamHighlandRaid' of 'PlyrHighland'",
                             "team 'teamLowlandGuard' of 'PlyrLowland'", "team 'teamPlyrHighland' of 'PlyrHighland'"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The players made from the sides: the neutral player in slot 0, then the two named sides.
    // The map's sides name the sample factions, so both are real players of a faction.
    for (const char* line : {"player 0: '' faction ''", "player 1: 'PlyrHighland' faction 'SampleBlue' human",
                             "player 2: 'PlyrLowland' faction 'SampleRed' computer"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The team factory's prototypes of the five teams and the replay observer's; the singletons' teams
    // are made at once.
    EXPECT_NE(log.find("team factory: 6 prototypes"), std::string::npos) << log;
    for (const char* line : {"'teamPlyrHighland' made for player 1", "'teamPlyrLowland' made for player 2"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// The script demo's scripts run for 300 frames; the script engine logs what it took over at the
// start, the scout its scripts make and their victory.
TEST(SampleMapGame, ScriptDemoRunsItsScripts)
{
    SampleMapRun sample;
    const RunResult result = sample.run({}, "Maps\\ScriptDemo\\ScriptDemo.map", "300");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = engineLogText(sample.folder);
    // Ten scripts of the highland side (two in its group), one of the lowland side; the start adds
    // the observer's side to the map's three.
    EXPECT_NE(log.find("scripts: 11 scripts in 1 groups for 4 sides"), std::string::npos) << log;
    EXPECT_NE(log.find("script created Scout1 (object "), std::string::npos) << log;
    EXPECT_NE(log.find(" of type SampleRover)"), std::string::npos) << log;
    EXPECT_NE(log.find("script victory: the game ends with Menus/"), std::string::npos) << log;
    EXPECT_EQ(log.find("game start abandoned"), std::string::npos) << log;
}

TEST(SampleMapGame, DesyncTestDumpsThePathfinderCells)
{
    SampleMapRun sample;
    const RunResult result = sample.run({"-crcLog", sample.folder.path("crc.txt"), "-desyncBerichtBei", "5"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string dumps;
    std::string reports;
    const std::filesystem::path desync = sample.folder.path("home/Documents/Orvane/Tidecrest/Desync");
    if (std::filesystem::is_directory(desync))
        for (const auto& entry : std::filesystem::directory_iterator(desync)) {
            if (entry.path().string().find(".deep") != std::string::npos)
                dumps += Tests::readFileText(entry.path().string());
            else if (entry.path().extension() == ".txt")
                reports += Tests::readFileText(entry.path().string());
        }
    EXPECT_NE(dumps.find("MARKER:PathfindCells"), std::string::npos) << engineLogText(sample.folder);
    // The report names the program by its version record.
    EXPECT_NE(reports.find("Program:        1.0 ("), std::string::npos) << reports;
    // The start's line in the diagnostic log: game mode 0, no setup.
    EXPECT_NE(Tests::readFileText(sample.folder.path("crc.txt")).find("SLOTS mode 0 seed "), std::string::npos);
}

TEST(SampleMapGame, WritesThePathfinderStatisticsAtExit)
{
    SampleMapRun sample;
    const RunResult result = sample.run({});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = engineLogText(sample.folder);
    // Nothing moves on the sample map, so no request was queued and the queue line stays out.
    EXPECT_NE(log.find("PFADSUCHE_ARTEN"), std::string::npos) << log;
}

// The game data CRC of a runner run's engine log; empty when the line is missing.
std::string gameDataCRC(const std::string& log)
{
    const std::string label = "game data CRC ";
    const std::size_t at = log.find(label);
    return at == std::string::npos ? std::string() : log.substr(at + label.size(), 8);
}

// Every start-up definition line goes into the game data CRC up to its comment: a changed value
// changes it, a changed comment does not.
TEST(Program, StartUpDefinitionsFormTheGameDataCRC)
{
    const auto runWith = [](const std::string& gameDataLine) {
        Tests::TempFolder folder;
        Tests::copySampleData(folder);
        folder.writeFile("Data/INI/GameData.ini", "GameData\n" + gameDataLine + "\nEnd\n");
        const RunResult result = ProgramRun(folder).run({"-runner", "-quitAfter", "5"});
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return gameDataCRC(engineLogText(folder));
    };
    const std::string base = runWith("  MaxCameraHeight = 340.0 ; a comment");
    ASSERT_EQ(base.size(), 8u);
    EXPECT_EQ(runWith("  MaxCameraHeight = 340.0 ; another comment"), base);
    EXPECT_NE(runWith("  MaxCameraHeight = 350.0 ; a comment"), base);
}

// An error inside a block of a start-up definition file stops start-up: the fatal report names
// the file and the block's line, the program ends with the fatal-error code and leaves a short crash
// folder (summary and engine log: a stack or module map says nothing about a file). Of the crash
// folders the newest 10 are kept.
TEST(Program, DefinitionErrorStopsStartUpNamingFileAndBlock)
{
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    for (const Case& c :
         {Case{"Data/INI/GameData.ini", "; planted error\nGameData\n  PlayIntro = No\n  Gravity = heavy\nEnd\n",
               "Error parsing INI file 'Data\\INI\\GameData.ini' (Line: 'GameData')"},
          Case{"Data/INI/AIData.ini", "; planted error\nAIData\n  Wealthy = 10\n  Poor = little\nEnd\n",
               "Error parsing INI file 'Data\\INI\\AIData.ini' (Line: 'AIData')"}}) {
        Tests::TempFolder folder;
        Tests::copySampleData(folder);
        folder.writeFile(c.file, c.text);
        const std::filesystem::path userData = folder.path("home/Documents/Orvane/Tidecrest");
        for (int second = 10; second < 22; ++second) // twelve older reports
            std::filesystem::create_directories(userData / ("Crash-2020-01-01_00-00-" + std::to_string(second)));
        const RunResult result = ProgramRun(folder).run({"-runner", "-quitAfter", "5"}, 30);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 4) << result.output; // the fatal-error exit code
        std::vector<std::string> crashFolders;
        for (const auto& entry : std::filesystem::directory_iterator(userData))
            if (entry.path().filename().string().starts_with("Crash-"))
                crashFolders.push_back(entry.path().filename().string());
        std::sort(crashFolders.begin(), crashFolders.end());
        ASSERT_EQ(crashFolders.size(), 10u);
        EXPECT_EQ(crashFolders.front(), "Crash-2020-01-01_00-00-13") << "the three oldest went";
        const std::filesystem::path report = userData / crashFolders.back();
        for (const char* file : {"Summary.txt", "EngineLog.txt"})
            EXPECT_TRUE(std::filesystem::exists(report / file)) << file;
        for (const char* file : {"Stack.txt", "Modules.txt", "Registers.txt"})
            EXPECT_FALSE(std::filesystem::exists(report / file)) << file;
        const std::string message = c.message;
        EXPECT_NE(result.output.find("Fatal error: " + message), std::string::npos) << result.output;
        const std::string log = engineLogText(folder);
        EXPECT_NE(log.find("FATAL " + message), std::string::npos) << log;
        EXPECT_EQ(log.find("game data CRC"), std::string::npos) << log; // start-up went no further
    }
}

// The index lines "path<TAB>source" keyed by the path in lower case with '\\' separators.
std::map<std::string, std::string> readFileIndex(const std::string& path)
{
    std::map<std::string, std::string> sources;
    std::istringstream lines(Tests::readFileText(path));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string key = line.substr(0, tab);
        for (char& c : key)
            c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        sources[key] = line.substr(tab + 1);
    }
    return sources;
}

// The engine mounts the program folder's archives when it starts and the -mod folder after the
// command line; the index names the source that serves each file: a loose file over the mod, the
// mod over the archive.
TEST(Program, FileIndexOfSampleDataNamesTheSourceOfEachFile)
{
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    folder.writeFile("Maps.big", Tests::makeBig({{"Maps\\Sample\\Sample.map", "archived map"},
                                                 {"Data\\INI\\SampleData.ini", "; archived copy\n"},
                                                 {"Art\\Textures\\Shared.tga", "archive"},
                                                 {"Data\\INI\\ModOverride.ini", "; archive\n"}}));
    Tests::TempFolder outside;
    outside.writeFile("TestMod/Data/INI/ModOverride.ini", "; mod\n");
    outside.writeFile("TestMod/Data/INI/SampleData.ini", "; mod\n");
    const std::string indexPath = outside.path("Index/FileIndex.txt");

    const ProgramRun program(folder);
    const RunResult result =
        program.run({"-runner", "-quitAfter", "5", "-mod", outside.path("TestMod"), "-dateiIndexAusgeben", indexPath});
    EXPECT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const std::map<std::string, std::string> index = readFileIndex(indexPath);
    const auto sourceOf = [&index](const std::string& path) {
        const auto found = index.find(path);
        return found == index.end() ? std::string("(not listed)") : found->second;
    };
    EXPECT_TRUE(sourceOf("maps\\sample\\sample.map").ends_with("Maps.big")) << sourceOf("maps\\sample\\sample.map");
    EXPECT_TRUE(sourceOf("art\\textures\\shared.tga").ends_with("Maps.big")) << sourceOf("art\\textures\\shared.tga");
    EXPECT_TRUE(sourceOf("data\\ini\\modoverride.ini").ends_with("TestMod")) << sourceOf("data\\ini\\modoverride.ini");
    EXPECT_EQ(sourceOf("data\\ini\\sampledata.ini"), "loose");
    EXPECT_EQ(sourceOf("data\\ini\\gamedata.ini"), "loose");
}

// -help and its other spellings print the switch table and end at once; in a runner run an unknown
// switch or a bad argument makes the exit code non-zero, so a script can tell.
TEST(Program, HelpPrintsTheSwitchTableAndARunnerRunWithABadSwitchFails)
{
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    const ProgramRun program(folder);
    for (const char* help : {"-help", "-H", "--help", "/?"}) {
        const RunResult result = program.run({help}, 30);
        EXPECT_EQ(result.exitCode, 0) << help << "\n" << result.output;
        for (const char* line :
             {"\n  -karte <text>                     starts a game on this map right after start-up\n",
              "\n  -quitAfter <number>               ends the run after this many frames\n",
              "\n  -runner                           runs without a window",
              "\n  -logUploads <number> <number>     logs "})
            EXPECT_NE(result.output.find(line), std::string::npos) << help << ": " << line << "\n" << result.output;
        EXPECT_EQ(result.output.find("unknown switch"), std::string::npos) << result.output;
    }
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    for (const Case& c : {Case{{"-runner", "-quitAfter", "5", "-karta", "x"}, 7},
                          Case{{"-runner", "-quitAfter", "5", "-xres", "wide"}, 7},
                          Case{{"-runner", "-quitAfter", "5"}, 0}, Case{{"-quitAfter", "5", "-karta", "x"}, 0}}) {
        const RunResult result = program.run(c.arguments, 60);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.size() << " words\n" << result.output;
    }
}

TEST(Program, WithoutGameDataTheSetupHintIsGiven)
{
    Tests::TempFolder folder;
    const ProgramRun program(folder);
    const RunResult result = program.run({"-runner", "-quitAfter", "30"}, 30);
    EXPECT_FALSE(result.timedOut);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("OrvaneEinrichtung"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Engine log: none written (no game data"), std::string::npos) << result.output;
}

// A copy of the setup program without its manifest is what a cancelled or failed copy leaves.
TEST(Program, UnfinishedSetupCopyGivesTheSetupHintAndExitCodeFive)
{
    Tests::TempFolder folder;
    folder.writeFile("INI.big", "BIGF");
    const ProgramRun program(folder);
    const RunResult result = program.run({"-runner", "-quitAfter", "30"}, 30);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 5) << result.output;
    EXPECT_NE(result.output.find("did not finish"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Engine log: none written (set-up of the game data not finished"), std::string::npos)
        << result.output;
}

// A refused second instance never touches the running one's engine log; an extra instance with
// -mehrfach writes a log file of its own and says which.
TEST(Program, SecondInstanceIsRefusedUnlessMehrfachAndNeverWritesTheFirstOnesLog)
{
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    const ProgramRun program(folder);
    // This test holds the build's lock and the engine log as a running first instance would.
    auto lock = Os::SingleInstanceLock::acquire("OrvaneTC", folder.path("run"));
    ASSERT_TRUE(lock.has_value());
    const std::string firstLog = "[       0] INFO  Engine the first instance's line\n";
    folder.writeFile("home/Documents/Orvane/Tidecrest/EngineLog.txt", firstLog);
    const int logFd = ::open(folder.path("home/Documents/Orvane/Tidecrest/EngineLog.txt").c_str(), O_WRONLY);
    ASSERT_GE(logFd, 0);
    ASSERT_EQ(::flock(logFd, LOCK_EX | LOCK_NB), 0);

    const RunResult refused = program.run({"-quitAfter", "5"}, 30);
    EXPECT_FALSE(refused.timedOut);
    EXPECT_EQ(refused.exitCode, 6);
    EXPECT_NE(refused.output.find("already running"), std::string::npos) << refused.output;
    EXPECT_EQ(engineLogText(folder), firstLog);

    const RunResult allowed = program.run({"-mehrfach", "-quitAfter", "5"}, 60);
    EXPECT_FALSE(allowed.timedOut);
    EXPECT_EQ(allowed.exitCode, 0) << allowed.output;
    const std::string secondLog = folder.path("home/Documents/Orvane/Tidecrest/EngineLog-2.txt");
    EXPECT_NE(allowed.output.find("Engine log: " + secondLog + " (EngineLog.txt is written by another instance)"),
              std::string::npos)
        << allowed.output;
    EXPECT_EQ(allowed.output.find("Engine log: "), allowed.output.rfind("Engine log: ")) << "named once\n"
                                                                                         << allowed.output;
    EXPECT_NE(Tests::readFileText(secondLog).find("EXIT code 0"), std::string::npos);
    EXPECT_EQ(engineLogText(folder), firstLog);
    ::close(logFd);
}

// A lock file that cannot be opened does not count as a running instance, and a user data folder
// that cannot be made is named with the reason.
TEST(Program, StartsWithWarningsWhenTheLockOrTheLogCannotBeOpened)
{
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    const ProgramRun program(folder);
    folder.makeFolder("run/OrvaneTC.lock"); // not a file this process can open
    folder.writeFile("blocked", "a file where a folder should be");
    const RunResult result =
        program.run({"-benutzerdaten", folder.path("blocked/data"), "-quitAfter", "5", "-quitAfter=9"}, 60);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Warning: single-instance check skipped: cannot open the lock file " +
                                 folder.path("run/OrvaneTC.lock") + " (Is a directory)"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Engine log: not written: " + folder.path("blocked") +
                                 ": a file of that name is in the way"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Warning: command line: unknown switch -quitAfter=9 ignored"), std::string::npos)
        << result.output;
}

TEST(Program, ACrashLeavesACrashFolderWhoseStackNamesEngineFunctions)
{
#if defined(ORVANE_SANITIZED_BUILD)
    GTEST_SKIP() << "the address sanitizer takes fault signals itself";
#endif
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    const ProgramRun program(folder);
    const std::string userData = folder.path("userData");
    const RunResult result = program.run({"-mehrfach", "-benutzerdaten", userData, "-quitAfter", "100000"}, 60, 1500);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 128 + SIGSEGV) << result.output;

    std::vector<std::filesystem::path> crashes;
    for (const auto& entry : std::filesystem::directory_iterator(userData))
        if (entry.is_directory() && entry.path().filename().string().rfind("Crash-", 0) == 0)
            crashes.push_back(entry.path());
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_NE(Tests::readFileText(crashes[0] / "Summary.txt").find("SIGSEGV"), std::string::npos);
    EXPECT_NE(Tests::readFileText(crashes[0] / "Summary.txt").find("Sent by: process "), std::string::npos);
    // A signal's stack names modules and offsets; -DX resolves them later against the same program,
    // which exports its symbols, so they name the engine's own functions.
    const std::string stack = Tests::readFileText(crashes[0] / "Stack.txt");
    std::vector<std::string> arguments = {"-DX"};
    std::istringstream lines(stack);
    for (std::string number, address, place; lines >> number >> address >> place;)
        arguments.push_back(place);
    ASSERT_GT(arguments.size(), 3u) << stack;
    const RunResult resolved = program.run(arguments, 30);
    EXPECT_EQ(resolved.exitCode, 0) << resolved.output;
    EXPECT_NE(resolved.output.find("GameEngine"), std::string::npos) << resolved.output;
    EXPECT_NE(resolved.output.find(" main+"), std::string::npos) << resolved.output;
    EXPECT_NE(Tests::readFileText(crashes[0] / "EngineLog.txt").find("JOB "), std::string::npos);
}

// --- Replays: a skirmish recorded by a headless match, played back by the program ---

using Tests::crcLogLines;

// The frames that both CRC lists hold, and how many of them hold the same CRC.
template <class Crc>
std::pair<int, int> framesInBothAndEqual(const std::map<uint32_t, Crc>& some, const std::map<uint32_t, Crc>& others)
{
    int both = 0;
    int equal = 0;
    for (const auto& [frame, crc] : some)
        if (auto at = others.find(frame); at != others.end()) {
            ++both;
            equal += at->second == crc ? 1 : 0;
        }
    return {both, equal};
}

// The blue human against the red computer on the ridge lake map.
std::string replaySetupText()
{
    return Tests::blueAgainstRedSetup();
}

// A 600-frame skirmish with the order bot for both players (seed 7: its orders kill), recorded;
// the replay is copied to "match.rep" in the match's folder. The objects after the first second and at the end are counted;
// the units seen more than a rover's length from where they started (looked at every second, so a
// unit that moved and then died counts), the health the objects lost and the objects that died are
// counted.
class RecordedMatch {
public:
    RecordedMatch() : match({"-crcLog", "live.txt", "-crcLogInterval", "1"})
    {
        EXPECT_EQ(match.fatal(), "");
        EXPECT_TRUE(match.start(replaySetupText(), 7));
        match.bot({1, 2}, 30);
        match.run(30);
        startObjects = objectCount();
        // Where each starting object stood and the health it could lose.
        std::map<ObjectID, std::pair<Coord3D, float>> started;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            const BodyModuleInterface* body = object->getBodyModule();
            started[object->getID()] = {*object->getPosition(), body != nullptr ? body->getMaxHealth() : 0.0f};
        }
        std::set<ObjectID> movedIds;
        const auto noteMoved = [&] {
            for (const auto& [id, start] : started) {
                const Object* object = TheGameLogic->findObjectByID(id);
                if (object == nullptr || object->isEffectivelyDead())
                    continue;
                const float dx = object->getPosition()->x - start.first.x;
                const float dy = object->getPosition()->y - start.first.y;
                if (dx * dx + dy * dy > 24.0f * 24.0f)
                    movedIds.insert(id);
            }
        };
        for (int second = 0; second < 19; ++second) {
            match.run(30);
            noteMoved();
        }
        moved = static_cast<int>(movedIds.size());
        endObjects = objectCount();
        // A starting object that is gone was killed and removed by its death modules.
        for (const auto& [id, start] : started) {
            const Object* object = TheGameLogic->findObjectByID(id);
            if (object == nullptr || object->isEffectivelyDead()) {
                ++dead;
                healthLost += start.second;
                continue;
            }
            if (const BodyModuleInterface* body = object->getBodyModule(); body != nullptr)
                healthLost += std::max(0.0f, body->getMaxHealth() - body->getHealth());
        }
        match.finish();
        EXPECT_EQ(match.fatal(), "");
        match.folder.writeFile("match.rep", match.replayBytes());
    }
    RunResult playBack(const std::string& replay) const
    {
        std::filesystem::remove(match.folder.path("pb.txt"));
        return ProgramRun(match.folder)
            .run({"-replay", replay, "-runner", "-crcLog", "pb.txt", "-crcLogInterval", "1"}, 300);
    }
    std::string engineLog() const { return engineLogText(match.folder); }
    static int objectCount()
    {
        int count = 0;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            ++count;
        return count;
    }

    Tests::HeadlessMatch match;
    int startObjects = 0;
    int endObjects = 0;
    int moved = 0;
    int dead = 0;
    float healthLost = 0.0f;
};

// The program plays the replay back to its end and computes the live run's CRC at every frame of a
// match whose units drove and walked to their orders and fought.
TEST(ReplayRoundTrip, PlaybackComputesTheRecordedMatchsCRCs)
{
    RecordedMatch recorded;
    // Both sides' starting objects (a workshop, a dozer, a rover and two troopers each) exist after
    // the first second, none lost to a defeat declared at the start.
    EXPECT_GE(recorded.startObjects, 10);
    // The orders were obeyed: units moved, and shots were fired that hurt and killed.
    EXPECT_GE(recorded.moved, 4);
    EXPECT_GT(recorded.healthLost, 0.0f);
    EXPECT_GE(recorded.dead, 1);
    const RunResult result = recorded.playBack(recorded.match.folder.path("match.rep"));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(recorded.engineLog().find("END replay"), std::string::npos) << recorded.engineLog();
    EXPECT_NE(result.output.find("END replay "), std::string::npos) << "the runner's line on standard output\n"
                                                                    << result.output;

    const std::map<uint32_t, std::string> live = crcLogLines(recorded.match.folder.path("live.txt"));
    const std::map<uint32_t, std::string> played = crcLogLines(recorded.match.folder.path("pb.txt"));
    const auto [both, equal] = framesInBothAndEqual(played, live);
    EXPECT_GE(both, 590);
    EXPECT_EQ(equal, both);
    std::printf("replay round trip: exit code %d, %d of %d frames with equal CRCs; objects %d -> %d, %d moved, "
                "%d dead, health lost %.0f\n",
                result.exitCode, equal, both, recorded.startObjects, recorded.endObjects, recorded.moved, recorded.dead,
                recorded.healthLost);

    // The same recording with the run count of a record in its first half changed from 1 to 200:
    // the runner ends the playback at the damage, logs the bad record and exits with code 3.
    std::string bytes = Tests::readFileText(recorded.match.folder.path("match.rep"));
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    ReplayInfo info;
    ReplayGameStart start;
    ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start));
    long damaged = -1;
    for (uint32_t frame = 0; damaged < 0 && std::fread(&frame, 4, 1, file) == 1;) {
        const long record = std::ftell(file) - 4;
        const ReplayRecordRead read = readReplayRecord(file);
        delete read.message;
        if (record > long(bytes.size() / 4) && record < long(bytes.size() / 2) && bytes[std::size_t(record) + 12] == 1)
            damaged = record;
    }
    std::fclose(file);
    ASSERT_GT(damaged, 0);
    bytes[std::size_t(damaged) + 12] = char(200);
    recorded.match.folder.writeFile("damaged.rep", bytes);
    const auto began = std::chrono::steady_clock::now();
    const RunResult broken = recorded.playBack(recorded.match.folder.path("damaged.rep"));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_FALSE(broken.timedOut);
    EXPECT_EQ(broken.exitCode, 3) << broken.output;
    const std::string log = recorded.engineLog();
    const std::size_t line = log.find("REPLAY bad record at offset ");
    ASSERT_NE(line, std::string::npos) << log;
    const std::size_t end = log.find("END replay", line);
    std::printf("damaged replay: exit code %d after %.1f s, record at offset %ld; %s\n", broken.exitCode, seconds,
                damaged, log.substr(line, log.find('\n', line) - line).c_str());
    EXPECT_NE(end, std::string::npos) << log; // the runner ends right after
}

// A fighting skirmish saved at frame 300 and loaded again runs on with the CRC of the uninterrupted
// match at every later frame. The bot gives orders before and after the save, in both runs: the paths
// of the orders after it come out as in the uninterrupted match.
TEST(MatchSaveLoad, AFightingSkirmishResumesWithTheUninterruptedCRCs)
{
    constexpr uint32_t SAVE_AFTER = 300;
    constexpr uint32_t RUN_ON = 300;
    const auto healthOfAll = [] {
        float health = 0.0f;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (const BodyModuleInterface* body = object->getBodyModule(); body != nullptr)
                health += body->getHealth();
        return health;
    };
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(replaySetupText(), 4242));
    match.bot({1, 2}, 30);
    match.run(SAVE_AFTER);
    const uint32_t saveFrame = TheGameLogic->getFrame();
    const uint32_t savedCRC = TheGameLogic->getCRC();
    const float savedHealth = healthOfAll();
    std::map<ObjectID, float> healthAtSave;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (const BodyModuleInterface* body = object->getBodyModule(); body != nullptr)
            healthAtSave[object->getID()] = body->getHealth();
    const std::vector<uint8_t> saved = match.save();
    const std::vector<uint32_t> uninterrupted = match.run(RUN_ON);
    // The fight went on after the save: a unit of then was hurt or killed (the sum of all health can
    // still grow, as structures heal and produce).
    const bool someoneHurt = std::any_of(healthAtSave.begin(), healthAtSave.end(), [](const auto& entry) {
        const Object* object = TheGameLogic->findObjectByID(entry.first);
        return object == nullptr || object->getBodyModule()->getHealth() < entry.second;
    });
    EXPECT_TRUE(someoneHurt);

    ASSERT_TRUE(match.loadSaved(saved));
    ASSERT_EQ(TheGameLogic->getFrame(), saveFrame);
    EXPECT_EQ(TheGameLogic->getCRC(), savedCRC);
    EXPECT_EQ(healthOfAll(), savedHealth);
    const std::vector<uint32_t> resumed = match.run(RUN_ON);
    EXPECT_EQ(match.fatal(), "");
    ASSERT_EQ(resumed.size(), uninterrupted.size());
    for (std::size_t i = 0; i < resumed.size(); ++i)
        ASSERT_EQ(resumed[i], uninterrupted[i]) << "frame " << saveFrame + i + 1;
}

// --- A skirmish saved to a file and resumed by a second engine ---

// The blocks of a save file: name and bytes, in file order (the header's build stamp left out).
std::vector<std::pair<std::string, std::string>> saveBlocks(const std::vector<uint8_t>& file)
{
    std::vector<std::pair<std::string, std::string>> blocks;
    std::size_t at = 0;
    const auto string = [&] {
        const std::size_t length = file.at(at);
        std::string text(reinterpret_cast<const char*>(&file.at(at + 1)), length);
        at += 1 + length;
        return text;
    };
    string();
    at += 4;
    string();
    for (std::string name = string(); name != "SG_EOF"; name = string()) {
        int32_t size = 0;
        std::memcpy(&size, &file.at(at), 4);
        blocks.emplace_back(
            name, std::string(reinterpret_cast<const char*>(&file.at(at + 4)), static_cast<std::size_t>(size)));
        at += 4 + static_cast<std::size_t>(size);
    }
    return blocks;
}

// The file positions of every block's size field.
std::vector<std::size_t> blockSizeFields(const std::vector<uint8_t>& file)
{
    std::vector<std::size_t> fields;
    std::size_t at = 0;
    const auto skipString = [&] { at += 1 + file.at(at); };
    skipString();
    at += 4;
    skipString();
    while (!(file.at(at) == 6 && std::memcmp(&file.at(at + 1), "SG_EOF", 6) == 0)) {
        skipString();
        fields.push_back(at);
        int32_t size = 0;
        std::memcpy(&size, &file.at(at), 4);
        at += 4 + static_cast<std::size_t>(size);
    }
    return fields;
}

// The blocks of a loaded game saved again at once that differ from the loaded file's, each named
// with the first differing byte. Masked: the save's date and time in the information block and the
// client's next drawable id in the map block (the loaded objects make their drawables before the
// client's block restores the ids). The script engine's block may differ within one fade record
// (32 bytes): a loaded game without a fade starts the new map's fade-in. Blocks in `sizeOnly` are
// compared by their size.
std::vector<std::string> blocksSavedAgainDiffering(const std::vector<uint8_t>& saved, const std::vector<uint8_t>& again,
                                                   const std::set<std::string>& sizeOnly = {})
{
    auto first = saveBlocks(saved);
    auto second = saveBlocks(again);
    std::vector<std::string> differing;
    if (first.size() != second.size())
        return {"the number of blocks: " + std::to_string(first.size()) + " then " + std::to_string(second.size())};
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::string& name = first[i].first;
        std::string& before = first[i].second;
        std::string& after = second[i].second;
        if (name != second[i].first) {
            differing.push_back("block " + std::to_string(i) + ": " + name + " then " + second[i].first);
            continue;
        }
        if (name == "CHUNK_GameState" && before.size() >= 22 && after.size() >= 22) {
            // version, save kind, empty mission map, then the eight date and time fields
            std::fill(before.begin() + 6, before.begin() + 22, '\0');
            std::fill(after.begin() + 6, after.begin() + 22, '\0');
        }
        if (name == "CHUNK_GameStateMap") {
            // version, the two paths, the mode, the map block, the next object id, the drawable id
            std::size_t at = 1;
            at += 1 + static_cast<unsigned char>(before[at]);
            at += 1 + static_cast<unsigned char>(before[at]);
            at += 4;
            int32_t mapSize = 0;
            std::memcpy(&mapSize, &before[at], 4);
            at += 4 + static_cast<std::size_t>(mapSize) + 4;
            std::fill(before.begin() + static_cast<std::ptrdiff_t>(at),
                      before.begin() + static_cast<std::ptrdiff_t>(at + 4), '\0');
            std::fill(after.begin() + static_cast<std::ptrdiff_t>(at),
                      after.begin() + static_cast<std::ptrdiff_t>(at + 4), '\0');
        }
        if (sizeOnly.count(name) != 0 ? before.size() == after.size() : before == after)
            continue;
        std::size_t from = 0;
        while (from < std::min(before.size(), after.size()) && before[from] == after[from])
            ++from;
        std::size_t to = std::min(before.size(), after.size());
        while (to > from && before.size() == after.size() && before[to - 1] == after[to - 1])
            --to;
        if (name == "CHUNK_ScriptEngine" && before.size() == after.size() && to - from <= 32)
            continue;
        differing.push_back(name + " from byte " + std::to_string(from) + " of " + std::to_string(before.size()) +
                            " (now " + std::to_string(after.size()) + " bytes)");
    }
    return differing;
}

constexpr int32_t RESUME_SEED = 4242;
constexpr uint32_t RESUME_FRAMES = 150;

// Runs the bot's skirmish to `saveAfter`, saves it through the game state, and runs on; the save
// file's bytes and the CRCs of the frames after the save.
std::pair<std::vector<uint8_t>, std::vector<uint32_t>> playAndSave(uint32_t saveAfter)
{
    Tests::HeadlessMatch match({});
    EXPECT_EQ(match.fatal(), "");
    EXPECT_TRUE(match.start(replaySetupText(), RESUME_SEED));
    match.bot({1, 2}, 30);
    // The start takes updates of its own before the first logic frame.
    for (int update = 0; update < 1000 && (TheGameLogic->getFrame() < saveAfter || TheGameLogic->isNewGamePending());
         ++update)
        match.run(1);
    EXPECT_EQ(TheGameLogic->getFrame(), saveAfter);
    std::vector<uint8_t> saved = match.save();
    return {saved, match.run(RESUME_FRAMES)};
}

// Every frame after the save has the uninterrupted match's CRC when a second engine loads the file
// and runs on with the same orders: after the first frame, after a bot order's frame, and one frame
// later with that order's move still in flight. Saving the loaded game again gives the same blocks
// (the date of the information block aside).
TEST(SaveGameResume, ASecondEngineLoadingTheSaveFileRunsOnWithTheSameCRCs)
{
    for (const uint32_t saveAfter : {1u, 150u, 151u}) {
        SCOPED_TRACE(saveAfter);
        const auto [saved, uninterrupted] = playAndSave(saveAfter);
        ASSERT_FALSE(saved.empty());
        Tests::HeadlessMatch second({});
        ASSERT_EQ(second.fatal(), "");
        ASSERT_TRUE(second.loadSaved(saved));
        EXPECT_EQ(TheGameLogic->getFrame(), saveAfter);
        EXPECT_EQ(TheGameLogic->getGameMode(), GAME_SKIRMISH);
        const std::vector<uint8_t> again = second.save("again.sav");
        second.setBotSeed(RESUME_SEED);
        second.bot({1, 2}, 30);
        const std::vector<uint32_t> resumed = second.run(RESUME_FRAMES);
        EXPECT_EQ(second.fatal(), "");
        ASSERT_EQ(resumed.size(), uninterrupted.size());
        for (std::size_t i = 0; i < resumed.size(); ++i)
            ASSERT_EQ(resumed[i], uninterrupted[i]) << "frame " << saveAfter + i + 1;

        // A team's per-frame flag, which the loaded objects set when they join their teams, differs
        // in the second save (cleared by the next frame); the resumed CRCs above are equal all the same.
        EXPECT_EQ(blocksSavedAgainDiffering(saved, again, {"CHUNK_TeamFactory"}), std::vector<std::string>{});
        std::vector<std::string> names;
        for (const auto& block : saveBlocks(saved))
            names.push_back(block.first);
        if (saveAfter == 1u) {
            const std::vector<std::string> expected{"CHUNK_GameState",    "CHUNK_Campaign",       "CHUNK_GameStateMap",
                                                    "CHUNK_TerrainLogic", "CHUNK_TeamFactory",    "CHUNK_Players",
                                                    "CHUNK_GameLogic",    "CHUNK_Radar",          "CHUNK_ScriptEngine",
                                                    "CHUNK_SidesList",    "CHUNK_TacticalView",   "CHUNK_GameClient",
                                                    "CHUNK_Partition",    "CHUNK_ParticleSystem", "CHUNK_GhostObject",
                                                    "CHUNK_AI",           "CHUNK_InGameUI"};
            EXPECT_EQ(names, expected);
        }
    }
}

// A damaged save file never loads into a half-made game: cut short anywhere, with a block size of
// 0x7FFFFFFF, or with single bytes flipped, the load answers 6 (or 2), the engine is back without a
// game, and nothing crashes. A flip the blocks cannot tell from a real value (a position, a map
// height, the build stamp) may load: such a game is ended before the next file.
TEST(SaveGameResume, DamagedSaveFilesAreRefusedAndLeaveNoGame)
{
    const std::vector<uint8_t> saved = playAndSave(150).first;
    ASSERT_FALSE(saved.empty());
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    const auto refused = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
        const SaveCode code = match.loadSaveFile(bytes, "damaged.sav");
        EXPECT_TRUE(code == SAVE_CODE_INVALID_DATA || code == SAVE_CODE_FILE_NOT_FOUND) << what << ": " << code;
        EXPECT_EQ(TheGameLogic->getGameMode(), GAME_NONE) << what;
        EXPECT_EQ(match.fatal(), "") << what;
    };
    for (std::size_t sixteenth = 0; sixteenth < 16; ++sixteenth) {
        const std::vector<uint8_t> cut(saved.begin(),
                                       saved.begin() + static_cast<std::ptrdiff_t>(saved.size() * sixteenth / 16));
        refused(cut, "cut at " + std::to_string(cut.size()));
    }
    for (const std::size_t field : blockSizeFields(saved)) {
        std::vector<uint8_t> bytes = saved;
        const int32_t huge = 0x7FFFFFFF;
        std::memcpy(&bytes[field], &huge, 4);
        refused(bytes, "size at " + std::to_string(field));
    }
    int loaded = 0;
    std::mt19937 positions(186);
    for (int flip = 0; flip < 200; ++flip) {
        std::vector<uint8_t> bytes = saved;
        const std::size_t at = positions() % bytes.size();
        bytes[at] = static_cast<uint8_t>(bytes[at] ^ 0xFF);
        const SaveCode code = match.loadSaveFile(bytes, "damaged.sav");
        EXPECT_TRUE(code == SAVE_CODE_OK || code == SAVE_CODE_INVALID_DATA) << "flip at " << at << ": " << code;
        EXPECT_EQ(match.fatal(), "") << "flip at " << at;
        if (code == SAVE_CODE_OK) {
            ++loaded;
            match.finish();
        } else {
            EXPECT_EQ(TheGameLogic->getGameMode(), GAME_NONE) << "flip at " << at;
        }
    }
    std::printf("damaged saves: %d of 200 single-byte flips loaded\n", loaded);
    // The undamaged file still loads after all of them.
    EXPECT_EQ(match.loadSaveFile(saved, "damaged.sav"), SAVE_CODE_OK);
}

// Where a block of a save file lies: its name's first byte, its size field, its bytes.
struct SavedBlock {
    std::size_t nameAt = 0;
    std::size_t sizeAt = 0;
    std::size_t dataAt = 0;
    int32_t size = 0;
};
SavedBlock findSavedBlock(const std::vector<uint8_t>& file, const std::string& name)
{
    const std::vector<std::size_t> sizes = blockSizeFields(file);
    for (const std::size_t sizeAt : sizes) {
        // The name's length byte stands right before its characters, which end at the size field.
        const std::size_t nameAt = sizeAt - 1 - name.size();
        if (nameAt < sizeAt && file.at(nameAt) == name.size() &&
            std::memcmp(&file.at(nameAt + 1), name.data(), name.size()) == 0) {
            SavedBlock block;
            block.nameAt = nameAt;
            block.sizeAt = sizeAt;
            block.dataAt = sizeAt + 4;
            std::memcpy(&block.size, &file.at(sizeAt), 4);
            return block;
        }
    }
    ADD_FAILURE() << "no block " << name;
    return {};
}

// The last engine log line that refuses a save.
std::string lastRefusalLine()
{
    const std::vector<std::string> lines = theEngineLog().recentLines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->find(" refused: ") != std::string::npos)
            return *line;
    return {};
}

// Damaged saves loaded during a running game: each refusal's log line names the block (with its
// byte offset) and the rule broken. What the file's structure shows (a block size past the file, a
// version newer than the build writes, a zero byte in a name, a block met twice, an unknown save
// kind, a saved game without its map, the other program's save) is refused before the load touches
// the game, whose frame and
// CRC stay as they were; what only a block's reader meets (a block cut short, a zero byte inside a
// string) ends the game. After each, the real save loads and plays as a fresh engine's load of it.
TEST(SaveGameResume, DamagedSavesAreRefusedWithTheirReasonAndAStructureRefusalLeavesTheGameRunning)
{
    const std::vector<uint8_t> saved = playAndSave(150).first;
    ASSERT_FALSE(saved.empty());
    constexpr uint32_t PLAY = 40;
    std::vector<uint32_t> fresh;
    {
        Tests::HeadlessMatch reference({});
        ASSERT_TRUE(reference.loadSaved(saved, "real.sav"));
        fresh = reference.run(PLAY);
    }
    const auto withInt = [&](std::vector<uint8_t> bytes, std::size_t at, int32_t value) {
        std::memcpy(&bytes.at(at), &value, 4);
        return bytes;
    };
    const SavedBlock state = findSavedBlock(saved, "CHUNK_GameState");
    const SavedBlock map = findSavedBlock(saved, "CHUNK_GameStateMap");
    const SavedBlock logic = findSavedBlock(saved, "CHUNK_GameLogic");
    const SavedBlock radar = findSavedBlock(saved, "CHUNK_Radar");
    const SavedBlock partition = findSavedBlock(saved, "CHUNK_Partition");
    const SavedBlock players = findSavedBlock(saved, "CHUNK_Players");
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
        std::string block; // the block and offset the line names
        std::string reason;
        bool gameRunsOn;
    };
    std::vector<Case> cases;
    cases.push_back({"a block size past the file", withInt(saved, partition.sizeAt, 2147483632),
                     "CHUNK_Partition at byte " + std::to_string(partition.nameAt),
                     "block size 2147483632 of CHUNK_Partition at byte " + std::to_string(partition.nameAt) +
                         " runs past the file's " + std::to_string(saved.size()) + " bytes",
                     true});
    {
        std::vector<uint8_t> bytes = saved;
        bytes.at(logic.dataAt) = 99;
        cases.push_back(
            {"a version newer than the build's", bytes, "CHUNK_GameLogic at byte " + std::to_string(logic.nameAt),
             "version 99 of CHUNK_GameLogic at byte " + std::to_string(logic.nameAt) + " is newer than 15", true});
    }
    {
        std::vector<uint8_t> bytes = saved;
        bytes.at(radar.nameAt + 1 + 5) = 0; // "CHUNK" NUL "Radar"
        cases.push_back({"a zero byte inside a block name", bytes, "at byte " + std::to_string(radar.nameAt),
                         "a zero byte inside a block name at byte " + std::to_string(radar.nameAt), true});
    }
    {
        std::vector<uint8_t> bytes = saved;
        const auto first = saved.begin() + static_cast<std::ptrdiff_t>(radar.nameAt);
        const auto last =
            saved.begin() + static_cast<std::ptrdiff_t>(radar.dataAt + static_cast<std::size_t>(radar.size));
        const std::size_t again = radar.dataAt + static_cast<std::size_t>(radar.size);
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(again), first, last);
        cases.push_back({"a block met twice", bytes, "CHUNK_Radar at byte " + std::to_string(again),
                         "block CHUNK_Radar at byte " + std::to_string(again) + " appears a second time", true});
    }
    cases.push_back({"save kind 7", withInt(saved, state.dataAt + 1, 7),
                     "CHUNK_GameState at byte " + std::to_string(state.nameAt),
                     "save kind 7 of CHUNK_GameState at byte " + std::to_string(state.nameAt) + " is neither 0", true});
    {
        std::vector<uint8_t> bytes = saved;
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(map.nameAt),
                    bytes.begin() + static_cast<std::ptrdiff_t>(map.dataAt + static_cast<std::size_t>(map.size)));
        cases.push_back({"a saved game without its map", bytes, "CHUNK_GameStateMap",
                         "a saved game without the block CHUNK_GameStateMap", true});
    }
    // The base game's save (the last field of the information block names the program that wrote
    // it) in this expansion build.
    cases.push_back({"the other program's save",
                     withInt(saved, state.dataAt + static_cast<std::size_t>(state.size) - 4, 0), "CHUNK_GameState",
                     "the base game wrote this save", true});
    {
        // The players' block four bytes short, the file's other blocks where they were.
        std::vector<uint8_t> bytes = withInt(saved, players.sizeAt, players.size - 4);
        bytes.erase(
            bytes.begin() + static_cast<std::ptrdiff_t>(players.dataAt + static_cast<std::size_t>(players.size) - 4),
            bytes.begin() + static_cast<std::ptrdiff_t>(players.dataAt + static_cast<std::size_t>(players.size)));
        cases.push_back({"a block cut short", bytes, "block CHUNK_Players at byte " + std::to_string(players.nameAt),
                         "invalid data", false});
    }
    {
        // The first object type's name in the logic's type table, a zero byte in its middle.
        std::vector<uint8_t> bytes = saved;
        const std::string name = "SampleTrooper";
        const auto found = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(logic.dataAt), bytes.end(),
                                       name.begin(), name.end());
        ASSERT_NE(found, bytes.end());
        found[6] = 0;
        cases.push_back({"a zero byte inside a string", bytes,
                         "block CHUNK_GameLogic at byte " + std::to_string(logic.nameAt),
                         "a value outside what the block allows", false});
    }

    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.loadSaved(saved, "real.sav"));
    match.run(3);
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        const uint32_t frame = TheGameLogic->getFrame();
        const uint32_t crc = TheGameLogic->getCRC();
        EXPECT_EQ(match.loadSaveFile(damaged.bytes, "damaged.sav"), SAVE_CODE_INVALID_DATA);
        const std::string line = lastRefusalLine();
        EXPECT_NE(line.find("damaged.sav refused: "), std::string::npos) << line;
        EXPECT_NE(line.find(damaged.block), std::string::npos) << line;
        EXPECT_NE(line.find(damaged.reason), std::string::npos) << line;
        EXPECT_EQ(match.fatal(), "");
        if (damaged.gameRunsOn) {
            EXPECT_EQ(TheGameLogic->getGameMode(), GAME_SKIRMISH);
            EXPECT_TRUE(TheGameLogic->isInGame());
            EXPECT_EQ(TheGameLogic->getFrame(), frame);
            EXPECT_EQ(TheGameLogic->getCRC(), crc);
        } else {
            EXPECT_EQ(TheGameLogic->getGameMode(), GAME_NONE);
        }
        ASSERT_TRUE(match.loadSaved(saved, "real.sav"));
        EXPECT_EQ(match.run(PLAY), fresh);
    }
}

// One argument byte of a recorded CRC message changed: the first mismatch is reported with exit
// code 2 and one desync report in the working folder.
TEST(ReplayRoundTrip, AChangedArgumentIsReportedAsADesync)
{
    RecordedMatch recorded;
    std::string bytes = Tests::readFileText(recorded.match.folder.path("match.rep"));
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ReplayInfo info;
    ReplayGameStart start;
    ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start));
    // The header names the build that recorded it.
    EXPECT_TRUE(info.versionText == programVersion().getUnicodeVersion());
    EXPECT_TRUE(info.buildTimeText == programVersion().getBuildTimeText());
    EXPECT_FALSE(info.buildTimeText.isEmpty());
    long crcArgument = -1;
    for (uint32_t frame = 0; crcArgument < 0 && std::fread(&frame, 4, 1, file) == 1;) {
        const long recordStart = std::ftell(file) - 4;
        const ReplayRecordRead read = readReplayRecord(file);
        if (read.type == MSG_LOGIC_CRC && frame > 0)
            crcArgument = recordStart + 12 + 1 + 4; // frame, type, player; run count; two runs
        delete read.message;
    }
    std::fclose(file);
    ASSERT_GT(crcArgument, 0);
    bytes[static_cast<std::size_t>(crcArgument)] ^= 0x01;
    recorded.match.folder.writeFile("changed.rep", bytes);

    const RunResult result = recorded.playBack(recorded.match.folder.path("changed.rep"));
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(recorded.engineLog().find("DESYNC frame "), std::string::npos) << recorded.engineLog();
    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(recorded.match.folder.path()))
        reports += entry.path().filename().string().rfind("DesyncReport-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

// A writer thread copies a recorded skirmish into a live file in pieces of 1 to 896 bytes (records
// cut anywhere) while the match plays the file back live; between engine updates the main loop
// reports the frames a lobby would know, a piece ahead of the file, so the playback meets cut
// records. The playback computes the recording's CRC at every frame, and while the writer pauses
// the logic waits.
TEST(ReplayRoundTrip, ALiveFileWrittenInPiecesPlaysBackWithTheRecordedCRCs)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(replaySetupText(), 4242));
    match.bot({1, 2}, 30);
    std::map<uint32_t, uint32_t> recorded;
    for (int i = 0; i < 600; ++i) {
        const std::vector<uint32_t> crc = match.run(1);
        ASSERT_EQ(crc.size(), 1u);
        recorded[TheGameLogic->getFrame()] = crc[0];
    }
    match.bot({}, 0);
    match.finish();
    const std::string bytes = match.replayBytes();

    // Where each record begins and its frame; the header and the game start go first, whole.
    std::vector<std::pair<long, uint32_t>> records;
    long headerEnd = 0;
    {
        std::string copy = bytes;
        std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
        ASSERT_NE(file, nullptr);
        ReplayInfo info;
        ReplayGameStart start;
        ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start));
        headerEnd = std::ftell(file);
        for (uint32_t frame = 0; std::fread(&frame, 4, 1, file) == 1;) {
            records.emplace_back(std::ftell(file) - 4, frame);
            delete readReplayRecord(file).message;
        }
        std::fclose(file);
    }
    ASSERT_GT(records.size(), 50u);

    const std::string livePath = match.folder.path("live.rep");
    std::FILE* out = std::fopen(livePath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, static_cast<std::size_t>(headerEnd), out),
              static_cast<std::size_t>(headerEnd));
    std::fflush(out);
    ReplayRecorder* recorder = theReplayRecorder();
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->startLivePlayback(livePath));

    const std::size_t pauseAt = bytes.size() / 2;
    std::atomic<std::size_t> written{static_cast<std::size_t>(headerEnd)};
    std::atomic<bool> paused{false};
    std::atomic<bool> resume{false};
    std::thread writer([&] {
        std::mt19937 pieces(896);
        std::size_t at = static_cast<std::size_t>(headerEnd);
        bool pausedOnce = false;
        while (at < bytes.size()) {
            if (!pausedOnce && at >= pauseAt) {
                pausedOnce = true;
                paused = true;
                while (!resume)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            const std::size_t piece = std::min<std::size_t>(1 + pieces() % 896, bytes.size() - at);
            std::fwrite(bytes.data() + at, 1, piece, out);
            std::fflush(out);
            at += piece;
            written = at;
            if (pieces() % 4 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The frames a lobby knows complete run up to a piece ahead of the bytes in the file: every
    // frame before the first record that begins 896 bytes or more past them.
    const auto progress = [&] {
        const std::size_t have = written;
        const std::size_t known = have + 896;
        uint32_t frames = 0;
        for (const auto& [start, frame] : records) {
            frames = frame;
            if (static_cast<std::size_t>(start) >= known)
                break;
        }
        recorder->setLiveProgress(frames, have == bytes.size());
    };

    std::map<uint32_t, uint32_t> played;
    bool started = false;
    // One engine update after the progress report; false once the end of the file ended the game.
    const auto step = [&] {
        progress();
        const uint32_t before = TheGameLogic->getFrame();
        const std::vector<uint32_t> crc = match.run(1);
        if (!TheGameLogic->isInGame())
            return !started;
        started = true;
        if (TheGameLogic->getFrame() != before && !crc.empty())
            played[TheGameLogic->getFrame()] = crc[0];
        return true;
    };
    bool heldWhilePaused = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600); // a hang guard only
    while (std::chrono::steady_clock::now() < deadline && match.fatal().empty()) {
        if (paused && !resume) {
            // The playback catches up with the file, then waits for the writer.
            for (int i = 0; i < 400; ++i)
                step();
            const uint32_t frame = TheGameLogic->getFrame();
            const bool waiting = recorder->isLiveWaiting();
            for (int i = 0; i < 20; ++i)
                step();
            heldWhilePaused = waiting && TheGameLogic->getFrame() == frame && frame < recorded.rbegin()->first;
            resume = true;
            continue;
        }
        if (!step())
            break;
    }
    resume = true;
    writer.join();
    std::fclose(out);

    EXPECT_EQ(match.fatal(), "");
    EXPECT_TRUE(heldWhilePaused);
    std::string recent;
    for (const std::string& line : theEngineLog().recentLines())
        recent += line + "\n";
    EXPECT_EQ(recent.find("DESYNC"), std::string::npos) << recent;
    EXPECT_EQ(recent.find("bad record"), std::string::npos) << recent;
    const auto [both, equal] = framesInBothAndEqual(played, recorded);
    EXPECT_GE(both, 590);
    EXPECT_EQ(equal, both);
}

// --- A skirmish recorded by an earlier build, kept in the fixture folder ---
// RidgeLakeSkirmish.rep is the skirmish of replaySetupText (seed 4242) with the order bot for both
// players, 1,200 frames; RidgeLakeSkirmish.crc.txt holds its CRC at every frame, as the recording
// computed it. The recording is not made again by the build under test: a change to the logic that
// changes any result of this match shows here as a frame whose CRC differs.
constexpr uint32_t FIXTURE_FRAMES = 1200;

TEST(ReplayFixture, AnEarlierRecordingPlaysBackWithItsCRCs)
{
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    std::filesystem::copy(ORVANE_SAMPLE_DATA "/Maps", folder.path("Maps"), std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(ORVANE_REPLAY_FIXTURES "/RidgeLakeSkirmish.rep", folder.path("fixture.rep"));
    const RunResult result = ProgramRun(folder).run(
        {"-replay", folder.path("fixture.rep"), "-runner", "-crcLog", "pb.txt", "-crcLogInterval", "1"}, 300);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(engineLogText(folder).find("DESYNC"), std::string::npos) << engineLogText(folder);

    const std::map<uint32_t, std::string> recorded = crcLogLines(ORVANE_REPLAY_FIXTURES "/RidgeLakeSkirmish.crc.txt");
    const std::map<uint32_t, std::string> played = crcLogLines(folder.path("pb.txt"));
    ASSERT_GE(recorded.size(), FIXTURE_FRAMES - 10);
    const auto [both, equal] = framesInBothAndEqual(recorded, played);
    EXPECT_EQ(both, static_cast<int>(recorded.size()));
    EXPECT_EQ(equal, both);
    for (const auto& [frame, crc] : recorded)
        if (auto at = played.find(frame); at == played.end() || at->second != crc) {
            ADD_FAILURE() << "first differing frame " << frame << ": recorded " << crc << ", played "
                          << (at == played.end() ? std::string("none") : at->second);
            break;
        }
}

// Makes the fixture above with the build at hand (run only by hand, with
// --gtest_also_run_disabled_tests, when the match is meant to change).
TEST(ReplayFixture, DISABLED_RecordTheSkirmish)
{
    Tests::HeadlessMatch match({"-crcLog", "live.txt", "-crcLogInterval", "1"});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(replaySetupText(), 4242));
    match.bot({1, 2}, 30);
    match.run(FIXTURE_FRAMES);
    match.finish();
    ASSERT_EQ(match.fatal(), "");
    const std::string bytes = match.replayBytes();
    ASSERT_FALSE(bytes.empty());
    std::FILE* out = std::fopen(ORVANE_REPLAY_FIXTURES "/RidgeLakeSkirmish.rep", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
    // The logic's lines only: the in-game interface's OBJECT and POINTER lines are no part of it.
    std::istringstream live(Tests::readFileText(match.folder.path("live.txt")));
    std::ofstream crcs(ORVANE_REPLAY_FIXTURES "/RidgeLakeSkirmish.crc.txt", std::ios::binary | std::ios::trunc);
    for (std::string line; std::getline(live, line);)
        if (!line.starts_with("OBJECT ") && !line.starts_with("POINTER "))
            crcs << line << '\n';
    EXPECT_TRUE(crcs.good());
}

// A playback of a missing file leaves the recorder idle: the next skirmish is recorded with the
// orders it obeyed.
TEST(ReplayRoundTrip, AfterAFailedPlaybackTheNextSkirmishIsRecorded)
{
    Tests::HeadlessMatch match({});
    ReplayRecorder* recorder = theReplayRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_FALSE(recorder->startPlayback("missing.rep"));
    ASSERT_TRUE(match.start(replaySetupText(), 7));
    match.bot({0}, 10);
    match.run(60);
    match.finish();
    std::string bytes = match.replayBytes();
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    ReplayInfo info;
    ReplayGameStart start;
    ASSERT_TRUE(readReplayHeader(file, info) && readReplayGameStart(file, start));
    int orders = 0;
    for (uint32_t frame = 0; std::fread(&frame, 4, 1, file) == 1;) {
        const ReplayRecordRead read = readReplayRecord(file);
        orders += read.type == MSG_DO_STOP || read.type == MSG_DO_MOVETO || read.type == MSG_DO_ATTACK_OBJECT ? 1 : 0;
        delete read.message;
    }
    std::fclose(file);
    EXPECT_EQ(start.gameMode, GAME_SKIRMISH);
    std::string recent;
    for (const std::string& line : theEngineLog().recentLines())
        recent += line + "\n";
    EXPECT_GE(orders, 5) << recent;
}

// --- The engine's hang watch, and engines one after another in one process ---

// Installs the engine clock for its life.
struct EngineClockInstalled {
    explicit EngineClockInstalled(Os::Clock& clock) { setEngineClock(&clock); }
    ~EngineClockInstalled() { setEngineClock(nullptr); }
    EngineClockInstalled(const EngineClockInstalled&) = delete;
    EngineClockInstalled& operator=(const EngineClockInstalled&) = delete;
};

// A headless match on a clock the test drives (installed before the engine starts, removed after it
// has ended), writing its crash reports into a folder of its own.
struct WatchedMatch {
    explicit WatchedMatch(std::vector<std::string> arguments)
        : match(std::move(arguments)), crashes(match.folder.makeFolder("crashes")),
          previousCrashFolder(crashBaseFolder())
    {
        setCrashBaseFolder(crashes);
    }
    ~WatchedMatch() { setCrashBaseFolder(previousCrashFolder.empty() ? "." : previousCrashFolder); }
    WatchedMatch(const WatchedMatch&) = delete;
    WatchedMatch& operator=(const WatchedMatch&) = delete;

    // The crash folders written so far.
    std::vector<std::filesystem::path> reports() const
    {
        std::vector<std::filesystem::path> folders;
        for (const auto& entry : std::filesystem::directory_iterator(crashes))
            if (entry.is_directory() && entry.path().filename().string().rfind("Crash-", 0) == 0)
                folders.push_back(entry.path());
        return folders;
    }

    // The skirmish of the replay tests started and its first frame (the game start) run.
    bool started()
    {
        if (!match.start(replaySetupText(), 4242))
            return false;
        match.run(1);
        return match.fatal().empty() && TheGameLogic->isInGame();
    }

    // `frames` engine updates, the clock moved 100 ms before each.
    void runFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            clock.advanceMilliseconds(100);
            match.run(1);
        }
    }

    Tests::FakeClock clock;
    EngineClockInstalled clockInstalled{clock};
    Tests::HeadlessMatch match;
    const std::string crashes;
    const std::string previousCrashFolder;
};

// Without the simulation thread every step runs inside the main loop's update: 11 s of frames after
// the game start (which suspends and resumes the watch) are no hang of a simulation thread.
TEST(EngineWatchdog, AMatchSteppedOnTheMainThreadWritesNoHangReport)
{
    WatchedMatch watched({});
    ASSERT_TRUE(watched.started()) << watched.match.fatal();
    const uint32_t firstFrame = TheGameLogic->getFrame();
    watched.runFrames(110);
    EXPECT_EQ(TheGameLogic->getFrame(), firstFrame + 110);
    EXPECT_EQ(TheWatchdog->poll(), 0);
    EXPECT_TRUE(watched.reports().empty());
}

// With the simulation thread, a step that stands still for 11 s is reported by the watchdog's own
// thread while the step waits: a hang of the simulation thread, naming the replay being recorded
// and holding a copy of it.
TEST(EngineWatchdog, AStalledSimulationThreadWritesAHangReportNamingTheRunningReplay)
{
    WatchedMatch watched({"-simThread"});
    ASSERT_TRUE(watched.started()) << watched.match.fatal();
    ASSERT_TRUE(TheSimulationThread != nullptr && TheSimulationThread->enabled());
    watched.runFrames(30);
    EXPECT_EQ(TheWatchdog->poll(), 0);
    EXPECT_TRUE(watched.reports().empty());

    const std::filesystem::path summaryWritten = std::filesystem::path(watched.crashes) / "ReleaseCrashInfo.txt";
    TheSimulationThread->runStep([&] {
        watched.clock.advanceMilliseconds(11'000);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30); // a hang guard only
        while (!std::filesystem::exists(summaryWritten) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    const std::vector<std::filesystem::path> reports = watched.reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string summary = Tests::readFileText(reports[0] / "Summary.txt");
    EXPECT_NE(summary.find("Reason: Hang\nDetail: simulation thread silent for 11000 ms\n"), std::string::npos)
        << summary;
    const std::string replay = Os::diskPath(watched.match.replayPath());
    ASSERT_FALSE(replay.empty());
    EXPECT_NE(summary.find("Running replay: " + replay + "\n"), std::string::npos) << summary;
    EXPECT_TRUE(std::filesystem::exists(reports[0] / std::filesystem::path(replay).filename()));
    EXPECT_NE(Tests::readFileText(reports[0] / "Stack.txt").find("Hung thread (simulation thread):"),
              std::string::npos);
}

// Two engines, one after the other in the same process: each makes the modules of its own definitions
// and starts the skirmish with every side's starting objects.
TEST(EngineAfterEngine, EachStartsASkirmishWithItsStartingObjects)
{
    for (int engine = 0; engine < 2; ++engine) {
        Tests::HeadlessMatch match({});
        ASSERT_EQ(match.fatal(), "") << "engine " << engine;
        ASSERT_TRUE(match.start(replaySetupText(), 4242));
        match.run(30);
        EXPECT_EQ(match.fatal(), "") << "engine " << engine;
        EXPECT_GE(RecordedMatch::objectCount(), 8) << "engine " << engine;
        match.finish();
    }
}

} // namespace

namespace {

// A headless skirmish of two computer opponents on the duel map, started by the run command's
// switches; the long form (to 36,000 frames) carries the label "long" and stays outside CI.
struct SkirmishRunResult {
    RunResult run;
    std::string log;
};

SkirmishRunResult runDuel(const char* frames)
{
    Tests::TempFolder folder;
    Tests::copySampleData(folder);
    std::filesystem::copy(ORVANE_SAMPLE_DATA "/Maps", folder.path("Maps"), std::filesystem::copy_options::recursive);
    const std::string crcLog = folder.path("a.txt");
    SkirmishRunResult result;
    result.run =
        ProgramRun(folder).run({"-runner", "-karte", "Maps\\Duel\\Duel.map", "-skirmishAI", "2", "-skirmishSeed", "7",
                                "-quitAfter", frames, "-crcLog", crcLog, "-aiStats", "900"},
                               600);
    result.log = Tests::readFileText(crcLog);
    return result;
}

std::size_t countOf(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The outcome of a runner skirmish: its last frame and its winners ("keiner" without one).
struct SkirmishOutcome {
    int exitCode = -1;
    uint32_t frames = 0;
    std::string winner;
};

SkirmishOutcome playSkirmish(const Tests::TempFolder& folder, const char* map, int computers, int seed,
                             std::vector<std::string> more = {})
{
    std::vector<std::string> switches{
        "-runner",    "-karte", map, "-skirmishAI", std::to_string(computers), "-skirmishSeed", std::to_string(seed),
        "-quitAfter", "36000"};
    switches.insert(switches.end(), more.begin(), more.end());
    const RunResult result = ProgramRun(folder).run(switches, 600);
    SkirmishOutcome outcome;
    outcome.exitCode = result.timedOut ? -1 : result.exitCode;
    const std::size_t line = result.output.find("SKIRMISH frames ");
    if (line == std::string::npos)
        return outcome;
    outcome.frames = static_cast<uint32_t>(std::strtoul(result.output.c_str() + line + 16, nullptr, 10));
    const std::size_t winner = result.output.find(" winner ", line);
    if (winner != std::string::npos)
        outcome.winner = result.output.substr(winner + 8, result.output.find('\n', winner) - winner - 8);
    return outcome;
}

// The sample data with its maps, for runner skirmishes.
void copySkirmishData(const Tests::TempFolder& folder)
{
    Tests::copySampleData(folder);
    std::filesystem::copy(ORVANE_SAMPLE_DATA "/Maps", folder.path("Maps"), std::filesystem::copy_options::recursive);
}

// The sample skirmish plays to a finish: three duels and one game of four computer opponents each
// end with a winner before the last of 36,000 frames.
TEST(SkirmishRun, SampleGamesEndWithAWinner)
{
    Tests::TempFolder folder;
    copySkirmishData(folder);
    const struct {
        const char* map;
        int computers;
        int seed;
    } games[] = {{"Maps\\Duel\\Duel.map", 2, 1},
                 {"Maps\\Duel\\Duel.map", 2, 2},
                 {"Maps\\Duel\\Duel.map", 2, 7},
                 {"Maps\\Quad\\Quad.map", 4, 2}};
    for (const auto& game : games) {
        const SkirmishOutcome outcome = playSkirmish(folder, game.map, game.computers, game.seed);
        EXPECT_EQ(outcome.exitCode, 0) << game.map << " seed " << game.seed;
        EXPECT_LT(outcome.frames, 35999u) << game.map << " seed " << game.seed;
        EXPECT_NE(outcome.winner, "") << game.map << " seed " << game.seed;
        EXPECT_NE(outcome.winner, "keiner") << game.map << " seed " << game.seed;
    }
}

// Four of the new computer opponents on the four-spot map play to a winner, and each of them is the
// commander (its first decision step writes its feature line).
TEST(SkirmishRun, FourCommandersOnQuadEndWithAWinner)
{
    Tests::TempFolder folder;
    copySkirmishData(folder);
    const std::string log = folder.path("commanders.txt");
    const SkirmishOutcome outcome = playSkirmish(folder, "Maps\\Quad\\Quad.map", 4, 2,
                                                 {"-skirmishCommander", "-crcLog", log, "-crcLogInterval", "3000"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_LT(outcome.frames, 35999u);
    EXPECT_NE(outcome.winner, "");
    EXPECT_NE(outcome.winner, "keiner");
    std::set<int> commanders;
    std::istringstream lines(Tests::readFileText(log));
    for (std::string line; std::getline(lines, line);) {
        unsigned frame = 0;
        int player = -1;
        if (std::sscanf(line.c_str(), "KIOHNE %u spieler %d ", &frame, &player) == 2)
            commanders.insert(player);
    }
    EXPECT_EQ(commanders.size(), 4u) << "a feature line of each commander";
}

// The ridge lake map brings skirmish sides: both computer players of a runner skirmish give their
// first orders within the first 1,800 frames.
TEST(SkirmishRun, BothRidgeLakeComputersGiveOrders)
{
    Tests::TempFolder folder;
    copySkirmishData(folder);
    const std::string crcLog = folder.path("a.txt");
    const RunResult result =
        ProgramRun(folder).run({"-runner", "-karte", "Maps\\RidgeLake\\RidgeLake.map", "-skirmishAI", "2", "-quitAfter",
                                "1800", "-crcLog", crcLog, "-aiStats", "900"},
                               600);
    EXPECT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::set<int> ordering;
    std::istringstream log(Tests::readFileText(crcLog));
    for (std::string line; std::getline(log, line);) {
        unsigned frame = 0;
        int player = -1;
        if (std::sscanf(line.c_str(), "KIAUFTRAG %u spieler %d ", &frame, &player) == 2 && frame < 1800)
            ordering.insert(player);
    }
    EXPECT_EQ(ordering, (std::set<int>{1, 2})) << result.output;
}

// Over seeds 1 to 40 (label "long"): duels are decided in at least 38, two opponents on the four-spot
// map in at least 36 and four in at least 30, and neither duel spot wins more than two thirds of the
// decided duels.
TEST(SkirmishRun, FortySeedsAreMostlyDecided)
{
    Tests::TempFolder folder;
    copySkirmishData(folder);
    const struct {
        const char* map;
        int computers;
        int least;
    } sets[] = {{"Maps\\Duel\\Duel.map", 2, 38}, {"Maps\\Quad\\Quad.map", 2, 36}, {"Maps\\Quad\\Quad.map", 4, 30}};
    for (const auto& set : sets) {
        int decided = 0;
        int firstSpotWins = 0;
        for (int seed = 1; seed <= 40; ++seed) {
            const SkirmishOutcome outcome = playSkirmish(folder, set.map, set.computers, seed);
            EXPECT_EQ(outcome.exitCode, 0) << set.map << " seed " << seed;
            if (outcome.winner.empty() || outcome.winner == "keiner")
                continue;
            ++decided;
            firstSpotWins += outcome.winner.rfind("0/", 0) == 0 ? 1 : 0;
        }
        std::printf("%s, %d opponents: %d of 40 decided\n", set.map, set.computers, decided);
        EXPECT_GE(decided, set.least) << set.map << ", " << set.computers << " opponents";
        if (set.computers == 2 && std::string(set.map).find("Duel") != std::string::npos) {
            EXPECT_LE(3 * firstSpotWins, 2 * decided) << "spot 1 wins " << firstSpotWins << " of " << decided;
            EXPECT_LE(3 * (decided - firstSpotWins), 2 * decided)
                << "spot 2 wins " << decided - firstSpotWins << " of " << decided;
        }
    }
}

// A map without skirmish sides would make the computer slots humans that never act: the run is
// refused with exit code 3 and names the slots on standard error.
TEST(SkirmishRun, AMapWithoutSkirmishSidesIsRefused)
{
    Tests::TempFolder folder;
    copySkirmishData(folder);
    // Level ground with two start spots and no sides list.
    MapWriter map = SampleMaps::sampleMap("flat64");
    map.addWaypoint({"Player_1_Start", 100.0f, 100.0f, {}, false});
    map.addWaypoint({"Player_2_Start", 500.0f, 500.0f, {}, false});
    std::filesystem::create_directories(folder.path("Maps/TwoStarts"));
    ASSERT_TRUE(map.writeFile(folder.path("Maps/TwoStarts/TwoStarts.map")));
    const RunResult result = ProgramRun(folder).run(
        {"-runner", "-karte", "Maps\\TwoStarts\\TwoStarts.map", "-skirmishAI", "2", "-quitAfter", "3000"}, 600);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("Error: -karte: game start abandoned: the map Maps\\TwoStarts\\TwoStarts.map has no "
                                 "skirmish side for the computer player of slot 0 (SampleBlue), slot 1 (SampleRed)"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("SKIRMISH frames "), std::string::npos) << result.output;
}

TEST(SkirmishRun, TwoComputerOpponentsPlayToTheEnd)
{
    const char* frames =
        std::getenv("ORVANE_SKIRMISH_FRAMES") != nullptr ? std::getenv("ORVANE_SKIRMISH_FRAMES") : "3000";
    const auto started = std::chrono::steady_clock::now();
    const SkirmishRunResult first = runDuel(frames);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("duel of %s frames: %.1f s\n", frames, seconds);
    EXPECT_FALSE(first.run.timedOut);
    EXPECT_EQ(first.run.exitCode, 0) << first.run.output;
    EXPECT_EQ(countOf(first.run.output, "SKIRMISH frames "), 1u) << first.run.output;
    EXPECT_NE(first.run.output.find(" crc "), std::string::npos);
    EXPECT_NE(first.run.output.find(" winner "), std::string::npos);
    // A progress line each 1,800 frames names both slots; the replay's path and the speed follow the
    // outcome.
    const std::size_t progress = first.run.output.find("PROGRESS frame 1800 | 0/");
    ASSERT_NE(progress, std::string::npos) << first.run.output;
    const std::string progressLine =
        first.run.output.substr(progress, first.run.output.find('\n', progress) - progress);
    EXPECT_NE(progressLine.find(" | 1/"), std::string::npos) << progressLine;
    EXPECT_NE(progressLine.find(" structures "), std::string::npos) << progressLine;
    EXPECT_NE(progressLine.find(" money "), std::string::npos) << progressLine;
    const std::size_t replay = first.run.output.find("\nREPLAY ", first.run.output.find("SKIRMISH frames "));
    ASSERT_NE(replay, std::string::npos) << first.run.output;
    EXPECT_NE(first.run.output.find("\nSPEED ", replay), std::string::npos) << first.run.output;
    EXPECT_NE(first.log.find("KISTAT 900 spieler 1 "), std::string::npos) << first.log.substr(0, 2000);
    EXPECT_NE(first.log.find("KISTAT 900 spieler 2 "), std::string::npos);
    // Both economies run: by frame 2,700 each player's trucks have delivered (the starting units
    // meet in the first minute, and the side that loses them may lose its first trucks too).
    for (const char* player : {"1", "2"}) {
        const std::size_t line = first.log.find(std::string("KISTAT 2700 spieler ") + player + " ");
        ASSERT_NE(line, std::string::npos) << player;
        const std::size_t income = first.log.find(" einnahmen ", line);
        ASSERT_NE(income, std::string::npos) << player;
        EXPECT_GT(std::atoi(first.log.c_str() + income + 11), 0) << first.log.substr(line, 200);
    }
    // The full duel is fought out: somebody wins before the last frame.
    if (std::atoi(frames) >= 36000) {
        EXPECT_EQ(first.run.output.find(" winner keiner"), std::string::npos) << first.run.output;
        EXPECT_NE(first.log.find("KISIEG "), std::string::npos);
        // The economy lasts: some player earns more than the map's first few loads (the old five-box
        // warehouses held 1,200 credits in all) and builds more than its first structures.
        int32_t mostIncome = 0;
        for (std::size_t at = first.log.find(" einnahmen "); at != std::string::npos;
             at = first.log.find(" einnahmen ", at + 1))
            mostIncome = std::max(mostIncome, std::atoi(first.log.c_str() + at + 11));
        EXPECT_GT(mostIncome, 5000);
        EXPECT_GE(countOf(first.log, " art gebaeude "), 6u);
    }
    const SkirmishRunResult second = runDuel(frames);
    EXPECT_EQ(second.run.exitCode, 0);
    // The timing lines read a clock; every other line is the same in a second run.
    const auto withoutTimings = [](const std::string& text) {
        std::string kept;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("LOGIK", 0) != 0)
                kept += line + "\n";
        return kept;
    };
    EXPECT_GT(first.log.size(), 0u);
    EXPECT_TRUE(withoutTimings(first.log) == withoutTimings(second.log)) << "a second run writes another -crcLog file";
    const auto matchLines = [](const std::string& text) {
        std::string kept;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("PROGRESS ", 0) == 0 || line.rfind("SKIRMISH ", 0) == 0)
                kept += line + "\n";
        return kept;
    };
    EXPECT_EQ(matchLines(first.run.output), matchLines(second.run.output));
}

} // namespace

namespace {

// Two computer opponents of the sample factions on the duel map's two start spots, the first of
// `firstState` (the second medium).
std::string duelSetupText(SlotState firstState = SLOT_MED_AI)
{
    SkirmishGameInfo setup;
    setup.setMap("Maps\\Duel\\Duel.map");
    for (int32_t i = 0; i < 2; ++i) {
        setup.slotAt(i)->setState(i == 0 ? firstState : SLOT_MED_AI);
        setup.slotAt(i)->setStartPosition(i);
        if (ThePlayerTemplateStore != nullptr)
            setup.slotAt(i)->setPlayerTemplate(
                ThePlayerTemplateStore->indexOfName(AsciiString(i == 0 ? "SampleBlue" : "SampleRed")));
    }
    return formatGameInfoText(&setup).str();
}

// Saved while both build their bases (their structure and team steps, supply trucks and the enemy
// choice mid-way) and loaded, the duel runs on with the uninterrupted run's light checksums.
TEST(SkirmishRun, ResumesFromASave)
{
    // At 700 the dozers build the first supply centres while the starting units fight.
    constexpr uint32_t SAVE_AFTER = 700;
    constexpr uint32_t RUN_ON = 500;
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(duelSetupText(), 7));
    match.run(SAVE_AFTER);
    const uint32_t saveFrame = TheGameLogic->getFrame();
    const std::vector<uint8_t> saved = match.save();
    ASSERT_FALSE(saved.empty());
    const std::vector<uint32_t> uninterrupted = match.run(RUN_ON);
    ASSERT_TRUE(match.loadSaved(saved));
    ASSERT_EQ(TheGameLogic->getFrame(), saveFrame);
    const std::vector<uint32_t> resumed = match.run(RUN_ON);
    EXPECT_EQ(match.fatal(), "");
    ASSERT_EQ(resumed.size(), uninterrupted.size());
    for (std::size_t i = 0; i < resumed.size(); ++i)
        ASSERT_EQ(resumed[i], uninterrupted[i]) << "frame " << saveFrame + i + 1;
}

// A hard commander of personality "igel" against a normal skirmish opponent on the duel map: its
// opening lines, then a save mid-game whose load runs on with the uninterrupted light checksums
// (the CI form saves at 1,500 and runs to 3,000; ORVANE_COMMANDER_LONG at 4,500 and 9,000).
TEST(CommanderMatch, OpensAndResumes)
{
    const uint32_t saveAfter = std::getenv("ORVANE_COMMANDER_LONG") != nullptr ? 4500 : 1500;
    Tests::HeadlessMatch match({"-crcLog", "commander.txt"});
    ASSERT_EQ(match.fatal(), "");
    SkirmishGameInfo setup;
    setup.setMap("Maps\\Duel\\Duel.map");
    for (int32_t i = 0; i < 2; ++i) {
        setup.slotAt(i)->setState(i == 0 ? SLOT_BRUTAL_AI : SLOT_MED_AI);
        setup.slotAt(i)->setStartPosition(i);
        if (ThePlayerTemplateStore != nullptr)
            setup.slotAt(i)->setPlayerTemplate(
                ThePlayerTemplateStore->indexOfName(AsciiString(i == 0 ? "SampleBlue" : "SampleRed")));
    }
    setup.slotAt(0)->setComputerKind(COMPUTER_KIND_NEW);
    setup.slotAt(0)->setComputerPersonality(PERSONALITY_TURTLE);
    ASSERT_TRUE(match.start(formatGameInfoText(&setup).str(), 11));
    match.run(saveAfter);
    const uint32_t saveFrame = TheGameLogic->getFrame();
    closeDiagnosticLogFile();
    const std::string opening = Tests::readFileText("commander.txt");
    for (const char* line : {"KIOHNE ", "KIEROEFFNUNG ", "KIPERSOENLICHKEIT "}) {
        const std::size_t at = opening.find(line);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << opening;
        std::printf("%s\n", opening.substr(at, opening.find('\n', at) - at).c_str());
    }
    EXPECT_NE(opening.find(" teile 14336"), std::string::npos) << opening;
    EXPECT_NE(opening.find(" klasse standard "), std::string::npos) << opening;
    EXPECT_NE(opening.find(" art igel"), std::string::npos) << opening;

    const std::vector<uint8_t> saved = match.save();
    ASSERT_FALSE(saved.empty());
    const std::vector<uint32_t> uninterrupted = match.run(saveAfter);
    ASSERT_TRUE(match.loadSaved(saved));
    ASSERT_EQ(TheGameLogic->getFrame(), saveFrame);
    const std::vector<uint32_t> resumed = match.run(saveAfter);
    EXPECT_EQ(match.fatal(), "");
    ASSERT_EQ(resumed.size(), uninterrupted.size());
    std::size_t equal = 0;
    while (equal < resumed.size() && resumed[equal] == uninterrupted[equal])
        ++equal;
    std::printf("light CRCs equal after the load: %zu of %zu\n", equal, resumed.size());
    EXPECT_EQ(equal, resumed.size()) << "first difference at frame " << saveFrame + equal + 1;
}

} // namespace

namespace {

// A hard commander of the sample blue faction against an easy skirmish opponent on the duel map,
// with this starting money, run for `frames` frames: its -crcLog file without the timing lines.
std::string commanderProductionLog(uint32_t startingMoney, uint32_t frames)
{
    Tests::HeadlessMatch match({"-crcLog", "production.txt"});
    EXPECT_EQ(match.fatal(), "");
    SkirmishGameInfo setup;
    setup.setMap("Maps\\Duel\\Duel.map");
    setup.setStartingMoney(Money(startingMoney, 0));
    for (int32_t i = 0; i < 2; ++i) {
        setup.slotAt(i)->setState(i == 0 ? SLOT_BRUTAL_AI : SLOT_EASY_AI);
        setup.slotAt(i)->setStartPosition(i);
        if (ThePlayerTemplateStore != nullptr)
            setup.slotAt(i)->setPlayerTemplate(
                ThePlayerTemplateStore->indexOfName(AsciiString(i == 0 ? "SampleBlue" : "SampleRed")));
    }
    setup.slotAt(0)->setComputerKind(COMPUTER_KIND_NEW);
    if (!match.start(formatGameInfoText(&setup).str(), 5)) {
        ADD_FAILURE() << "the match did not start";
        return {};
    }
    match.run(frames);
    EXPECT_EQ(match.fatal(), "");
    closeDiagnosticLogFile();
    std::string kept;
    std::istringstream lines(Tests::readFileText("production.txt"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("LOGIK", 0) != 0)
            kept += line + "\n";
    return kept;
}

// The commander's production in a match: no unit order before its gate opens, each with one of the
// four choices, an upgrade, and the same log in a second run. The CI form starts with 20,000 (the
// gate opens at frame 1,800; the vehicle bay of the blue build list is the factory the skirmish
// team building leaves idle now and then) and runs 4,500 frames; ORVANE_COMMANDER_LONG starts with
// 10,000 (the gate at 10,800) and runs 18,000 frames. Counter choices need enemy units in view of
// the planner; the count is printed.
TEST(CommanderProductionMatch, BuildsUnitsCountersAndAnUpgrade)
{
    const bool isLong = std::getenv("ORVANE_COMMANDER_LONG") != nullptr;
    const uint32_t startingMoney = isLong ? 10000 : 20000;
    const uint32_t frames = isLong ? 18000 : 4500;
    const uint32_t gate = isLong ? 10800 : 1800;
    const std::string first = commanderProductionLog(startingMoney, frames);
    uint32_t firstUnit = 0;
    std::size_t units = 0;
    std::size_t counters = 0;
    std::vector<std::string> upgrades;
    std::istringstream lines(first);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("KIBAU ", 0) != 0)
            continue;
        const auto frame = static_cast<uint32_t>(std::strtoul(line.c_str() + 6, nullptr, 10));
        if (line.find(" upgrade ") != std::string::npos) {
            upgrades.push_back(line);
            EXPECT_GE(frame, gate) << line;
            continue;
        }
        ASSERT_NE(line.find(" einheit "), std::string::npos) << line;
        const std::string label = line.substr(line.rfind(' ') + 1);
        EXPECT_TRUE(label == "kosten" || label == "konter" || label == "luftabwehr" || label == "detektor") << line;
        EXPECT_GE(frame, gate) << line;
        firstUnit = units++ == 0 ? frame : firstUnit;
        counters += label == "konter" ? 1 : 0;
    }
    std::printf("first unit order at frame %u; %zu unit orders, %zu counter choices\n", firstUnit, units, counters);
    for (const std::string& upgrade : upgrades)
        std::printf("%s\n", upgrade.c_str());
    if (isLong) {
        EXPECT_EQ(upgrades.size(), 1u);
    } else {
        EXPECT_GT(units, 0u);
        EXPECT_FALSE(upgrades.empty());
    }
    const std::string second = commanderProductionLog(startingMoney, frames);
    EXPECT_TRUE(first == second) << "a second run writes another log";
}

} // namespace

namespace {

// The run command's duel (-karte Maps\Duel\Duel.map -skirmishAI 2 -skirmishSeed 7) as the runner
// sets it up: two medium computer opponents of the classic kind on the map's two start spots, the
// playable factions alternating.
std::string runnerDuelSetupText()
{
    std::vector<int32_t> factions;
    for (int32_t i = 0; ThePlayerTemplateStore != nullptr && i < ThePlayerTemplateStore->templateCount(); ++i)
        if (const PlayerTemplate* faction = ThePlayerTemplateStore->templateAt(i);
            faction != nullptr && faction->isPlayableSide())
            factions.push_back(i);
    SkirmishGameInfo setup;
    setup.setMap("Maps\\Duel\\Duel.map");
    for (int32_t i = 0; i < 2; ++i) {
        setup.slotAt(i)->setState(SLOT_MED_AI);
        setup.slotAt(i)->setComputerKind(COMPUTER_KIND_CLASSIC);
        setup.slotAt(i)->setStartPosition(i);
        if (!factions.empty())
            setup.slotAt(i)->setPlayerTemplate(factions[static_cast<std::size_t>(i) % factions.size()]);
    }
    return formatGameInfoText(&setup).str();
}

// The frames of a comma-separated list.
std::vector<uint32_t> framesOf(const std::string& text)
{
    std::vector<uint32_t> frames;
    std::istringstream items(text);
    for (std::string item; std::getline(items, item, ',');)
        frames.push_back(static_cast<uint32_t>(std::stoul(item)));
    return frames;
}

// A duel saved between frames at each of its save frames and loaded by a second engine, which runs
// on for `runOn` frames (0: to the victory) with every frame's CRC equal to the uninterrupted run's.
// Each loaded game, saved again at once, gives the same blocks byte for byte (the save's date
// aside), so a state the load does not restore is named by its block. A save after the victory
// loads with the victory's frame.
struct ResumedDuel {
    std::function<std::string()> setupText;
    int32_t seed;
    std::vector<uint32_t> saveFrames;
    uint32_t runOn;
};

void resumeFromSaves(const ResumedDuel& duel)
{
    ASSERT_FALSE(duel.saveFrames.empty());
    const uint32_t runOn = duel.runOn;
    constexpr uint32_t LAST_FRAME = 36000;
    std::map<uint32_t, std::vector<uint8_t>> saves;
    std::map<uint32_t, uint32_t> uninterrupted;
    std::map<uint32_t, uint32_t> gameOverAt;
    uint32_t endFrame = 0;
    {
        Tests::HeadlessMatch match({});
        ASSERT_EQ(match.fatal(), "");
        ASSERT_TRUE(match.start(duel.setupText(), duel.seed));
        const uint32_t lastNeeded = runOn == 0 ? LAST_FRAME : duel.saveFrames.back() + runOn;
        for (int update = 0; update < 1000 && (TheGameLogic->getFrame() < 1 || TheGameLogic->isNewGamePending());
             ++update)
            match.run(1);
        while (TheGameLogic->getFrame() < lastNeeded && match.fatal().empty()) {
            const uint32_t frame = TheGameLogic->getFrame();
            if (std::find(duel.saveFrames.begin(), duel.saveFrames.end(), frame) != duel.saveFrames.end()) {
                saves[frame] = match.save();
                gameOverAt[frame] = TheVictoryConditions != nullptr ? TheVictoryConditions->gameOverFrame() : 0;
            }
            const std::vector<uint32_t> crc = match.run(1);
            ASSERT_EQ(crc.size(), 1u);
            uninterrupted[TheGameLogic->getFrame()] = crc[0];
            if (runOn == 0 && TheVictoryConditions != nullptr && TheVictoryConditions->gameOverFrame() != 0)
                break;
        }
        endFrame = TheGameLogic->getFrame();
        ASSERT_EQ(match.fatal(), "");
        if (runOn == 0) {
            ASSERT_TRUE(TheVictoryConditions != nullptr && TheVictoryConditions->gameOverFrame() != 0)
                << "no victory by frame " << endFrame;
        }
        std::printf("uninterrupted duel of seed %d: frames 1 to %u, final CRC %08X\n", duel.seed, endFrame,
                    uninterrupted[endFrame]);
    }
    for (const uint32_t saveFrame : duel.saveFrames) {
        SCOPED_TRACE("seed " + std::to_string(duel.seed) + " saved at frame " + std::to_string(saveFrame));
        ASSERT_FALSE(saves[saveFrame].empty());
        Tests::HeadlessMatch second({});
        ASSERT_EQ(second.fatal(), "");
        ASSERT_TRUE(second.loadSaved(saves[saveFrame]));
        ASSERT_EQ(TheGameLogic->getFrame(), saveFrame);
        ASSERT_TRUE(TheVictoryConditions != nullptr);
        EXPECT_EQ(TheVictoryConditions->gameOverFrame(), gameOverAt[saveFrame]);
        const std::vector<uint8_t> again = second.save("again.sav");
        EXPECT_EQ(blocksSavedAgainDiffering(saves[saveFrame], again), std::vector<std::string>{});
        const uint32_t last = runOn == 0 ? endFrame : saveFrame + runOn;
        uint32_t compared = 0;
        uint32_t differing = 0;
        uint32_t firstDiffering = 0;
        while (TheGameLogic->getFrame() < last && second.fatal().empty()) {
            const std::vector<uint32_t> crc = second.run(1);
            ASSERT_EQ(crc.size(), 1u);
            const uint32_t frame = TheGameLogic->getFrame();
            ++compared;
            if (crc[0] != uninterrupted[frame] && differing++ == 0)
                firstDiffering = frame;
        }
        EXPECT_EQ(second.fatal(), "");
        EXPECT_EQ(TheGameLogic->getFrame(), last);
        EXPECT_EQ(differing, 0u) << "from frame " << firstDiffering;
        std::printf(
            "seed %d saved at %u: %u frames compared to frame %u, %u differ; CRC at %u %08X (uninterrupted %08X)\n",
            duel.seed, saveFrame, compared, TheGameLogic->getFrame(), differing, TheGameLogic->getFrame(),
            TheGameLogic->getCRC(), uninterrupted[last]);
    }
}

// The runner's duel (seed 7) saved at each of ORVANE_SKIRMISH_SAVES (3000 and 6000 in CI), run on for
// ORVANE_SKIRMISH_RUN_ON frames (800 in CI; 0 to the victory). Then a hard opponent against a medium
// one (seed 11), which has lost and left the game decided by frame 4,500, saved there and run on for
// 300 frames: the defeat is handled once (one whole-map look for the loser) and the victory keeps its
// frame.
TEST(SkirmishRun, ResumesFromSavesAcrossTheDuel)
{
    const char* saves = std::getenv("ORVANE_SKIRMISH_SAVES");
    const char* runOn = std::getenv("ORVANE_SKIRMISH_RUN_ON");
    {
        SCOPED_TRACE("the runner's duel");
        resumeFromSaves({runnerDuelSetupText, 7, framesOf(saves != nullptr ? saves : "3000,6000"),
                         static_cast<uint32_t>(std::stoul(runOn != nullptr ? runOn : "800"))});
    }
    {
        SCOPED_TRACE("a decided duel");
        resumeFromSaves({[] { return duelSetupText(SLOT_BRUTAL_AI); }, 11, {4500}, 300});
    }
}

} // namespace
