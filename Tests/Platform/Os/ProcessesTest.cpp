/*
 * Starts real child processes and checks their exit codes and output, and reads facts about the
 * test program itself. spawnProcess and relaunchProgram give a process id, which waitForProcess
 * turns into one number. The program must run under the name PlatformOsTests for the path checks
 * to hold.
 */
#include "Platform/Os/Processes.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(Processes, OwnPathAndFolder)
{
    const std::string path = Os::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), "PlatformOsTests");
    EXPECT_EQ(Os::programFolder() + "/PlatformOsTests", path);
    EXPECT_FALSE(Os::isDebuggerAttached());
}

TEST(Processes, SpawnPassesArgumentsVerbatimAndReportsTheExit)
{
    Tests::TempFolder folder;
    // The shell takes this path as $0 and the last three arguments as "$@"; printf repeats its
    // format for each, so the empty one still shows as a bare "|".
    const std::string out = folder.path("args.txt");
    // The arguments carry shell syntax; they must arrive as plain text.
    const std::optional<int> child = Os::spawnProcess(
        "/bin/sh", {"sh", "-c", "printf '%s|' \"$@\" > \"$0\"; exit 7", out, "a b", "$(false);\"'", ""});
    ASSERT_TRUE(child.has_value());
    EXPECT_EQ(Os::waitForProcess(*child), 7);
    EXPECT_EQ(Tests::readFileText(out), "a b|$(false);\"'||");

    std::string error;
    EXPECT_FALSE(Os::spawnProcess(folder.path("OrvaneEinrichtung"), {"OrvaneEinrichtung"}, &error).has_value());
    EXPECT_EQ(error, "cannot start " + folder.path("OrvaneEinrichtung") + ": No such file or directory");
    EXPECT_EQ(Os::waitForProcess(1), -1); // not our child

    const std::optional<int> killed = Os::spawnProcess("/bin/sh", {"sh", "-c", "kill -9 $$"});
    ASSERT_TRUE(killed.has_value());
    // A child ended by a signal reports 128 plus the signal's number, here 137, as shells do.
    EXPECT_EQ(Os::waitForProcess(*killed), 128 + 9);
}

TEST(Processes, RelaunchStartsTheSameProgram)
{
    // The filter shuts out every test, so the new process ends with 0 and does not relaunch itself
    // again.
    const std::optional<int> again = Os::relaunchProgram({"PlatformOsTests", "--gtest_filter=-*", "--gtest_brief=1"});
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(Os::waitForProcess(*again), 0);
}

TEST(Processes, ReadsTheTracerFromTheStatusText)
{
    struct Case {
        const char* status;
        int tracer;
    };
    const Case cases[] = {
        {"Name:\tOrvane\nState:\tR (running)\nTracerPid:\t0\nUid:\t0\n", 0},
        {"Name:\tOrvane\nTracerPid:\t4242\nUid:\t0\n", 4242},
        {"TracerPid:\t17", 17},
        {"Name:\tTracerPid:\t9\n", 0}, // only at the start of a line
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Os::tracerPidFromStatus(c.status), c.tracer) << c.status;
}

} // namespace
