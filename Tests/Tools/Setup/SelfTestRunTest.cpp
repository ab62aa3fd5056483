/*
 * Runs the setup tool's built-in self test against a root folder and checks its return value, its
 * printed lines and what it leaves on disk. The runs cover an empty root, a root that is a file,
 * and a root where a working folder's name is already taken.
 */
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/SelfTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace self_test_run_test {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text)
{
    // A final newline adds no empty line: "a\nb\n" gives two lines, so the counts below are exact.
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST(SelfTestRunTest, AllChecksPassAndNothingIsLeft)
{
    Tests::TempFolder root;
    std::ostringstream out;
    EXPECT_EQ(orvsetup::runSelfTest({out, root.path(), {}}), 0);
    const std::vector<std::string> lines = linesOf(out.str());
    // Must stop the test on a mismatch, because the lines are indexed up to 26 below.
    ASSERT_EQ(lines.size(), 27u) << out.str();
    // Calling rfind with position 0 tests for a prefix: it returns 0 only if the line starts with
    // the text.
    for (std::size_t i = 0; i < 26; ++i)
        EXPECT_EQ(lines[i].rfind("ok    ", 0), 0u) << lines[i];
    EXPECT_EQ(lines[26], "PASSED: 0 failures");
    EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST(SelfTestRunTest, RootThatIsAFileEndsTheFixtureCases)
{
    Tests::TempFolder home;
    const std::string file = home.writeFile("not-a-folder", "x");
    std::ostringstream out;
    EXPECT_GE(orvsetup::runSelfTest({out, file, {}}), 1);
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 6u) << out.str();
    // The exception is caught inside the run and becomes a failure line, so the summary still
    // follows as the last line.
    EXPECT_EQ(lines[4].rfind("FAIL  exception: ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5].rfind("FAILED: ", 0), 0u) << lines[5];
}

TEST(SelfTestRunTest, PlantedFolderNameIsPassedOver)
{
    Tests::TempFolder root, elsewhere;
    fs::create_directory_symlink(elsewhere.path(), root.path("orvane_setup_selftest_7"));
    // The numbers start at the taken name, so the first try meets the link and a later number has
    // to be used.
    std::uint32_t next = 7;
    std::ostringstream out;
    EXPECT_EQ(orvsetup::runSelfTest({out, root.path(), [&next] { return next++; }}), 0) << out.str();
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_TRUE(fs::is_symlink(root.path("orvane_setup_selftest_7")));
    // Folder 8 must be gone after the run, while the link and its target stay untouched.
    EXPECT_FALSE(fs::exists(root.path("orvane_setup_selftest_8")));
}

} // namespace self_test_run_test
