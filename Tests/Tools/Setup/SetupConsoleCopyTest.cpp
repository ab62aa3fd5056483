/*
 * Runs the built setup program as a child process and checks its exit code, its printed report and
 * what it leaves on disk. gtest makes a new fixture object for each test, so each one starts from
 * freshly written game folders and an empty target. The arguments from copyInto() go through
 * run(), which starts the program inside the temporary folder and hands back its output. Order
 * matters in the copy test: the second run must meet the target that the first one filled.
 */
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace setup_console_copy_test {

namespace fs = std::filesystem;

// The program in a home and prefix of its own, searching the fixture's folders A and B only.
class SetupConsoleCopyTest : public ::testing::Test {
protected:
    // The games lie one level below A and B, because copyInto() passes A and B themselves as the
    // sources to search.
    void SetUp() override { Tests::writeSetupCopyFixture(m_home.path("A/Valdors"), m_home.path("B/Tidecrest")); }

    Tests::ChildResult run(const std::vector<std::string>& arguments)
    {
        Tests::ChildRun child;
        child.program = ORVANE_SETUP_PROGRAM;
        child.arguments = arguments;
        // HOME and WINEPREFIX lie inside the temporary folder, so games installed for the real
        // user do not enter the result.
        child.environment = {{"HOME", m_home.path()},
                             {"WINEPREFIX", m_home.path("pfx")},
                             {"ProgramFiles", std::nullopt},
                             {"ProgramFiles(x86)", std::nullopt}};
        // Counted up before use: the first run writes out1.txt, the second out2.txt, so a later
        // check never reads the report of an earlier run.
        child.outputFile = m_home.path("out" + std::to_string(++m_runs) + ".txt");
        child.errorFile = m_home.path("error.txt");
        child.timeoutSeconds = 120;
        return Tests::runChild(child);
    }
    std::vector<std::string> copyInto(const std::string& target)
    {
        return {"--kopieren", "--ziel", target, "--quelle", m_home.path("A"), "--quelle", m_home.path("B")};
    }

    Tests::TempFolder m_home;
    int m_runs = 0;
};

TEST_F(SetupConsoleCopyTest, CopiesThenFindsEverythingUpToDate)
{
    const std::string target = m_home.path("target");
    const Tests::ChildResult first = run(copyInto(target));
    EXPECT_EQ(first.exitCode, 0) << first.output << first.error;
    // rfind with position 0 can match only at the very start, so this means "begins with".
    EXPECT_EQ(first.output.rfind("Folders searched:\n", 0), 0u) << first.output;
    EXPECT_NE(first.output.find("Choice:\n"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("\nCopying into " + target + "\n"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("\n  left out: Data\\Maps\n"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("\n  data fix written: Data\\INI\\Object\\FactionUnit.ini\n"), std::string::npos);
    // One line per archive copied, with its size.
    EXPECT_TRUE(std::regex_search(first.output, std::regex("\n  copying Audio\\.big \\([0-9]+ MB\\)\n")))
        << first.output;
    // Both counts must begin with 1 to 9, so a run that copied or linked nothing fails here. The
    // size may be 0 MB.
    EXPECT_TRUE(std::regex_search(first.output, std::regex("\nDone: [1-9][0-9]* files copied \\([0-9]+ MB\\), "
                                                           "[1-9][0-9]* linked\\.\n$")))
        << first.output;
    EXPECT_TRUE(fs::exists(target + "/Valdors/OrvaneData.json"));
    EXPECT_TRUE(fs::exists(target + "/Tidecrest/OrvaneData.json"));

    const Tests::ChildResult second = run(copyInto(target));
    EXPECT_EQ(second.exitCode, 0) << second.output << second.error;
    EXPECT_EQ(second.output.find("  copying "), std::string::npos) << "nothing is copied again";
    const std::string done = "Done: 0 files copied (0 MB), 0 linked.\n";
    // Compares the end of the output. The min keeps the start from wrapping below zero: an output
    // of 10 characters gives 10 - 10 = 0 and is compared whole.
    EXPECT_EQ(second.output.substr(second.output.size() - std::min(second.output.size(), done.size())), done)
        << second.output;
}

TEST_F(SetupConsoleCopyTest, OverlapIsAnErrorAndSelfTestPasses)
{
    // With A as the target, the copy of Valdors would go to A/Valdors, which is also its source.
    const Tests::ChildResult overlap = run(copyInto(m_home.path("A")));
    EXPECT_EQ(overlap.exitCode, 1) << overlap.output << overlap.error;
    EXPECT_NE(overlap.output.find("\nError: the copy's folder " + m_home.path("A/Valdors")), std::string::npos)
        << overlap.output;
    // The refused copy must leave the source archives in place.
    EXPECT_TRUE(fs::exists(m_home.path("A/Valdors/PatchINI.big")));

    const Tests::ChildResult selfTest = run({"--selftest"});
    EXPECT_EQ(selfTest.exitCode, 0) << selfTest.output << selfTest.error;
}

} // namespace setup_console_copy_test
