#include "Tools/Setup/SetupEntry.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FakeRegistry.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/Detection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvsetup::SetupMode;

// An environment with no registry values and no variables: only manual candidates are searched.
orvsetup::DetectionEnvironment emptyEnvironment()
{
    orvsetup::DetectionEnvironment environment;
    environment.registry = std::make_shared<Tests::FakeRegistry>();
    environment.variable = Tests::fixedEnvironment({});
    return environment;
}

// What one in-process run left behind: the returned code, both streams as text, and whether the
// window was asked for.
struct SetupRun {
    int exitCode;
    std::string out;
    std::string err;
    std::optional<fs::path> windowTarget; // the target window mode ran for; none: it did not run
};

// Takes the arguments without the program name and puts it in front, as a real command line has
// it. The vector is passed by value, so the caller's table row stays unchanged.
SetupRun runSetup(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "OrvaneEinrichtung");
    std::ostringstream out, err;
    std::optional<fs::path> windowTarget;
    // The window is replaced by a function that notes its target and returns 7. No console mode in
    // these tests ends with 7, so that code shows that the window's own result was passed through.
    const orvsetup::SetupConsole console{out, err, emptyEnvironment(), [&windowTarget](const fs::path& target) {
                                             windowTarget = target;
                                             return 7;
                                         }};
    const int exitCode = orvsetup::runSetup(arguments, console);
    return {exitCode, out.str(), err.str(), windowTarget};
}

// A base game with an archive outside the copied set, and an expansion of no known release and no
// language.
void writeListingTree(const Tests::TempFolder& home)
{
    // With true as the last argument the listing shows this game as "1.08 digital"; the program
    // test further down passes false and gets "1.08 retail".
    orvsetup::writeSampleBaseInstallation(home.path("games/Valdors"), "german", true);
    orvsetup::writeSizedFile(home.path("games/Valdors/Extra.big"), 1);
    // The upper-case ending checks that archives are recognized in any letter case and are listed
    // with the spelling they have on disk.
    orvsetup::writeSizedFile(home.path("games/Valdors/zz_Maps.BIG"), 1);
    // These two archives are enough for the folder to count as Tidecrest, but they tell neither
    // language nor release, which the listing shows as "?" and "unknown".
    orvsetup::writeSizedFile(home.path("games/Tidecrest/INITQ.big"), 1);
    orvsetup::writeSizedFile(home.path("games/Tidecrest/Y3DTQ.big"), 1);
}

TEST(SetupEntryTest, ListsTheDetectionByteForByte)
{
    Tests::TempFolder home;
    writeListingTree(home);
    // Resolved beforehand, because found games are listed with their canonical path. A temporary
    // folder behind a symbolic link would otherwise not match the expected text.
    const std::string games = fs::weakly_canonical(home.path("games")).string();
    const std::vector<orvsetup::Candidate> candidates = {{games, "manual"}, {home.path("missing"), "manual"}};
    std::ostringstream out;
    orvsetup::printDetection(candidates, emptyEnvironment(), out);
    // The two lists differ in order: Tidecrest comes first among the found games, while the choice
    // names Valdors first. Columns are padded to a fixed width plus two spaces: "manual" has 6
    // characters, is filled up to 14, and the folder follows after 16.
    EXPECT_EQ(out.str(), "Folders searched:\n"
                         "  manual          " +
                             games +
                             "\n"
                             "  manual          " +
                             home.path("missing") +
                             "  (no such folder)\n"
                             "Warning: the --quelle folder " +
                             home.path("missing") +
                             " does not exist.\n"
                             "Searched 2 folders, found 2 game folders:\n"
                             "  Tidecrest  ?         unknown       manual          " +
                             games +
                             "/Tidecrest\n"
                             "  Valdors    german    1.08 digital  manual          " +
                             games +
                             "/Valdors\n"
                             "             other archives, not copied: Extra.big zz_Maps.BIG\n"
                             "Choice:\n"
                             "  Valdors    german    1.08 digital  manual          " +
                             games +
                             "/Valdors\n"
                             "             other archives, not copied: Extra.big zz_Maps.BIG\n"
                             "  Tidecrest  ?         unknown       manual          " +
                             games +
                             "/Tidecrest\n"
                             "Warning: Tidecrest is no known release (Valdors 1.08 or Tidecrest 1.04 expected).\n");

    // A longer source is not cut; the part of the expansion is marked.
    orvsetup::Installation part;
    part.game = orvsetup::Game::Base;
    part.language = "english";
    part.release = "1.08 retail";
    // 16 characters, two more than the source column holds. The text stays whole, the two
    // separating spaces follow, and the folder starts two places further right.
    part.source = "default folder+x";
    part.partOfExpansion = true;
    part.folder = "/g/TQ_Valdors";
    std::ostringstream line;
    orvsetup::printInstallation(part, line);
    EXPECT_EQ(line.str(),
              "  Valdors    english   1.08 retail   default folder+x  /g/TQ_Valdors  (Valdors part of Tidecrest)\n");

    std::ostringstream nothing;
    // With nothing found the headings and the count still appear, and the choice has a "not found"
    // line for each game.
    orvsetup::printDetection({{home.path("missing"), "manual"}}, emptyEnvironment(), nothing);
    EXPECT_EQ(nothing.str(), "Folders searched:\n  manual          " + home.path("missing") +
                                 "  (no such folder)\n"
                                 "Warning: the --quelle folder " +
                                 home.path("missing") +
                                 " does not exist.\n"
                                 "Searched 1 folders, found 0 game folders:\nChoice:\n  Valdors not found.\n"
                                 "  Tidecrest not found.\n");
}

TEST(SetupEntryTest, ChoosesTheModeFromTheCommandLine)
{
    Tests::TempFolder home;
    writeListingTree(home);
    const std::string games = home.path("games");
    // A source may be a game's own folder as well as the folder above it. This one holds no
    // Valdors, so detection ends with 2, where the folder above gives 0.
    const std::string onlyExpansion = home.path("games/Tidecrest");
    const char* usage = orvsetup::setupUsageText;
    const std::string help = std::string(usage) + orvsetup::setupModeDescriptions;
    struct Case {
        std::vector<std::string> arguments;
        std::optional<SetupMode> mode; // none: usage error
        std::string target;
        int exitCode;
        std::string err; // for a help asked for (no mode, exit code 0): what standard output shows
    };
    // Rows worth keeping apart: --quelle alone already leaves window mode, and --selftest wins
    // over --kopieren. An option without its value is a usage error, while an empty --ziel parses
    // and counts as no target: the window takes its default folder and --kopieren complains. A
    // request for help wins over a mode given before it. Option words must match in letter case.
    const Case cases[] = {
        {{}, SetupMode::Window, "", 7, ""},
        {{"--ziel", "/t"}, SetupMode::Window, "/t", 7, ""},
        {{"--ziel", ""}, SetupMode::Window, "", 7, ""},
        {{"--quelle", games}, SetupMode::ConsoleDetection, "", 0, ""},
        {{"--quelle", onlyExpansion}, SetupMode::ConsoleDetection, "", 2, ""},
        {{"--erkennen", "--ziel", "/t"}, SetupMode::ConsoleDetection, "/t", 2, ""},
        {{"--selftest", "--kopieren", "--ziel", "/t"}, SetupMode::SelfTest, "/t", 0, ""},
        {{"--kopieren"}, SetupMode::ConsoleCopy, "", 1, "--kopieren needs --ziel <folder>\n"},
        {{"--kopieren", "--ziel", ""}, SetupMode::ConsoleCopy, "", 1, "--kopieren needs --ziel <folder>\n"},
        {{"--kopieren", "--ziel", "/t"}, SetupMode::ConsoleCopy, "/t", 2, ""},
        {{"--kopieren", "--ziel"}, std::nullopt, "", 1, usage},
        {{"--quelle"}, std::nullopt, "", 1, usage},
        {{"-h"}, std::nullopt, "", 0, help},
        {{"/?"}, std::nullopt, "", 0, help},
        {{"--erkennen", "--help"}, std::nullopt, "", 0, help},
        {{"--HELP"}, std::nullopt, "", 1, usage},
        {{"--ZIEL", "/t"}, std::nullopt, "", 1, usage},
        {{"--erkennen", games}, std::nullopt, "", 1, usage},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "OrvaneEinrichtung");
        // Each row is checked twice, first through the parser alone and then through a whole run,
        // so a failure shows whether the parsing or the mode behind it is at fault.
        const std::optional<orvsetup::SetupCommand> command = orvsetup::parseSetupCommand(arguments);
        const std::string row = ::testing::PrintToString(c.arguments);
        // Has to be an ASSERT: the lines below read c.mode whenever a command was parsed, and that
        // needs both to be present.
        ASSERT_EQ(command.has_value(), c.mode.has_value()) << row;
        if (command) {
            EXPECT_EQ(command->mode, *c.mode) << row;
            EXPECT_EQ(command->target.string(), c.target) << row;
        }
        const SetupRun run = runSetup(c.arguments);
        // Help and a usage error both parse to no command. The exit code tells them apart: help
        // ends with 0 and goes to standard output, an error ends with 1 and goes to the error
        // stream.
        const bool helpAsked = !c.mode && c.exitCode == 0;
        EXPECT_EQ(run.exitCode, c.exitCode) << row << run.out;
        EXPECT_EQ(run.err, helpAsked ? "" : c.err) << row;
        // Window mode runs for the given target, else for the program's folder, and only in window mode.
        if (c.mode == SetupMode::Window)
            EXPECT_EQ(run.windowTarget, c.target.empty() ? orvsetup::defaultTargetFolder() : fs::path(c.target)) << row;
        else
            EXPECT_FALSE(run.windowTarget) << row;
        // A copy that ends with 2 got as far as the detection and has printed its list. One that
        // ends with 1 in this table lacked a target and stopped before printing anything to
        // standard output.
        if (c.mode == SetupMode::ConsoleDetection || (c.mode == SetupMode::ConsoleCopy && c.exitCode == 2))
            EXPECT_TRUE(run.out.starts_with("Folders searched:\n")) << row;
        else if (c.mode == SetupMode::SelfTest)
            EXPECT_TRUE(run.out.ends_with("PASSED: 0 failures\n")) << row << run.out;
        else
            EXPECT_EQ(run.out, helpAsked ? c.err : "") << row;
    }
    EXPECT_EQ(std::string(usage),
              "usage: OrvaneEinrichtung [--ziel <folder>] | [--erkennen | --kopieren --ziel "
              "<folder>] [--quelle <folder>]... | --selftest\n"
              "exit codes: 0 done (both games found; the copy finished; the self test passed), 1 a "
              "usage error, a\nfailed copy or self test, or no display for the window, 2 a game not "
              "found (--erkennen, --kopieren)\n");
    // One line per option word of the usage text.
    for (const char* word : {"--ziel", "--erkennen", "--quelle", "--kopieren", "--selftest"})
        EXPECT_NE(std::string(orvsetup::setupModeDescriptions).find(std::string(word) + " "), std::string::npos)
            << word;

    // Repeated sources in command-line order, all "manual".
    const std::optional<orvsetup::SetupCommand> twoSources = orvsetup::parseSetupCommand(
        {"OrvaneEinrichtung", "--quelle", "/b", "--quelle", "/a", "--ziel", "/x", "--ziel", "/y"});
    // The ASSERTs here protect the accesses that follow. Sources add up, but of two --ziel options
    // the last one counts, so /y replaces /x.
    ASSERT_TRUE(twoSources);
    ASSERT_EQ(twoSources->manualCandidates.size(), 2u);
    EXPECT_EQ(twoSources->manualCandidates[0].folder, "/b");
    EXPECT_EQ(twoSources->manualCandidates[1].folder, "/a");
    EXPECT_EQ(twoSources->manualCandidates[1].source, "manual");
    EXPECT_EQ(twoSources->target, "/y");
}

TEST(SetupEntryTest, DetectionErrorsEndTheConsoleModeCleanly)
{
    orvsetup::DetectionEnvironment environment = emptyEnvironment();
    // Reading any variable throws, which stands for a failure in the middle of the detection.
    environment.variable = [](const std::string&) -> std::optional<std::string> {
        throw std::runtime_error("environment unreadable");
    };
    std::ostringstream out, err;
    // No window function is given here, since --erkennen does not open the window.
    const orvsetup::SetupConsole console{out, err, environment};
    EXPECT_EQ(orvsetup::runSetup({"OrvaneEinrichtung", "--erkennen"}, console), 1);
    // The exception must not leave runSetup(). Its message goes to standard output, where the
    // detection's report would stand, and the exact comparison shows that no part of the folder
    // list came before it.
    EXPECT_EQ(out.str(), "Error: environment unreadable\n");
}

// The program itself on a written prefix and store tree, with a home of its own.
TEST(SetupEntryTest, ProgramDetectsInstallationsOfThePrefixAndTheStore)
{
    Tests::TempFolder home;
    const std::string pfx = home.path("pfx");
    // Four backslashes in the literal are two in the written file, which is how Wine's registry
    // text spells a single one. The value therefore reads C:\Games\Valdors, and the prefix keeps
    // that folder under drive_c.
    Tests::writeWinePrefix(pfx,
                           "[Software\\\\Wow6432Node\\\\NGX Games\\\\Valdors] 1\n"
                           "\"Install Dir\"=\"C:\\\\Games\\\\Valdors\"\n",
                           "", home.path("z"));
    orvsetup::writeSampleBaseInstallation(pfx + "/drive_c/Games/Valdors", "english", false);
    const std::string steam = home.path(".local/share/Steam");
    // Only the Steam library is set up here. The expansion's files are written after the first
    // run, so that run knows the store but finds no Tidecrest.
    Tests::writeSteamTree(steam, std::vector<std::string>{steam}, "Steelvane Valdors - Tidecrest");

    // Each call gets its own output file, and both calls share the same prefix and home, so only
    // the files written in between can change the result.
    const auto run = [&](const std::string& outputFile) {
        Tests::ChildRun child;
        child.program = ORVANE_SETUP_PROGRAM;
        child.arguments = {"--erkennen"};
        child.environment = {{"HOME", home.path()},
                             {"WINEPREFIX", pfx},
                             {"ProgramFiles", std::nullopt},
                             {"ProgramFiles(x86)", std::nullopt}};
        child.outputFile = outputFile;
        child.errorFile = home.path("error.txt");
        return Tests::runChild(child);
    };
    const Tests::ChildResult onlyBase = run(home.path("out1.txt"));
    // One game of two is not enough: 2 reports the missing Tidecrest, although Valdors was found.
    EXPECT_EQ(onlyBase.exitCode, 2) << onlyBase.output << onlyBase.error;
    const std::string base = fs::weakly_canonical(pfx + "/drive_c/Games/Valdors").string();
    EXPECT_NE(onlyBase.output.find("  Valdors    english   1.08 retail   NGX app         " + base + "\n"),
              std::string::npos)
        << onlyBase.output;
    EXPECT_NE(onlyBase.output.find("  Tidecrest not found.\n"), std::string::npos) << onlyBase.output;

    const std::string expansion = steam + "/steamapps/common/Steelvane Valdors - Tidecrest";
    orvsetup::writeSampleExpansionInstallation(expansion, "english");
    const Tests::ChildResult both = run(home.path("out2.txt"));
    EXPECT_EQ(both.exitCode, 0) << both.output << both.error;
    EXPECT_EQ(both.error, "");
    const std::string expansionLine =
        "  Tidecrest  english   1.04          Steam           " + fs::weakly_canonical(expansion).string() + "\n";
    // The search list shows the folder as it was put together, while the found games below show
    // the canonical path. That is why only expansionLine goes through weakly_canonical().
    EXPECT_NE(both.output.find("Folders searched:\n  Steam           " + expansion + "\n"), std::string::npos)
        << both.output;
    // From the count line on, the output must match to the last byte. Of the folder list before it
    // only the first entry is checked. The found games have the Steam one first, and the choice
    // again puts Valdors in front.
    EXPECT_EQ(both.output.substr(both.output.find("Searched ")),
              "Searched 5 folders, found 2 game folders:\n" + expansionLine +
                  "  Valdors    english   1.08 retail   NGX app         " + base + "\nChoice:\n" +
                  "  Valdors    english   1.08 retail   NGX app         " + base + "\n" + expansionLine);
}

} // namespace
