/*
 * Checks the log's line layout, its level filter, its choice of file and the recent lines it keeps
 * in memory. Tests make their own EngineLog objects, so levels and lines do not carry over between
 * them. What was written is read back through recentLines or from the file; lines logged before
 * openFile wait in memory and go into the file first.
 */
#include "GameEngine/Common/System/EngineLog.h"

#include "Platform/Os/Threads.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(EngineLog, LineHasTimeLevelCategoryThreadAndCutText)
{
    Tests::FakeClock clock(5'000'000'000);
    EngineLog log;
    // The log counts time from this call: the clock starts far from zero, yet the line shows 1234.
    // The clock must therefore be advanced after it is set.
    log.setClock(&clock);
    clock.advanceMilliseconds(1234);
    const std::string thread = Os::currentThreadName();

    log.format(LogCategory::Net, LogLevel::Warn, "EXIT code %d", 3);
    // The cut drops the line break and "end" after the 300 x's. In the next message the break
    // survives the cut and becomes a space, so one write stays one line.
    log.write(LogCategory::IO, LogLevel::Error, std::string(300, 'x') + "\nend");
    log.write(LogCategory::Memory, LogLevel::Info, "two\nlines");

    char expectedPrefix[64];
    // The time is right-aligned in 8 places and the thread name padded to 11. The name is read at
    // run time, as it depends on the program running the test.
    std::snprintf(expectedPrefix, sizeof(expectedPrefix), "[    1234] WARN  Net    %-11s ", thread.c_str());
    const std::vector<std::string> lines = log.recentLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(expectedPrefix) + "EXIT code 3");
    EXPECT_NE(lines[1].find("ERROR IO     "), std::string::npos);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 191), std::string(191, 'x')); // cut to 191 characters
    EXPECT_NE(lines[2].find("Memory"), std::string::npos);
    EXPECT_NE(lines[2].find("two lines"), std::string::npos);
}

TEST(EngineLog, CategoryLevelsWithTheGlobalLevelAsFloor)
{
    struct Case {
        LogLevel global;
        LogLevel category;
        LogLevel line;
        bool written;
    };
    // The stricter of the two levels decides. With Warn globally and Trace for the category, an
    // Info line is dropped and an Error line is written.
    const Case cases[] = {
        {LogLevel::Info, LogLevel::Info, LogLevel::Debug, false}, // defaults: INFO
        {LogLevel::Info, LogLevel::Info, LogLevel::Info, true},
        {LogLevel::Trace, LogLevel::Debug, LogLevel::Debug, true},
        {LogLevel::Trace, LogLevel::Debug, LogLevel::Trace, false}, // category level holds
        {LogLevel::Warn, LogLevel::Trace, LogLevel::Info, false},   // global floor holds
        {LogLevel::Warn, LogLevel::Trace, LogLevel::Error, true},
    };
    for (const Case& c : cases) {
        EngineLog log;
        log.setGlobalLevel(c.global);
        log.setCategoryLevel(LogCategory::Audio, c.category);
        log.write(LogCategory::Audio, c.line, "line");
        EXPECT_EQ(log.recentLines().size(), c.written ? 1u : 0u)
            << logLevelName(c.global) << " " << logLevelName(c.category) << " " << logLevelName(c.line);
        // The Engine category keeps its default of INFO here, so the answer depends on the global
        // level alone: true for Trace and Info, false for Warn.
        EXPECT_EQ(log.isEnabled(LogCategory::Engine, LogLevel::Info), c.global <= LogLevel::Info);
    }
}

TEST(EngineLog, KeepsLinesInMemoryUntilTheFileOpensThenWritesEveryLine)
{
    Tests::TempFolder folder;
    EngineLog log;
    log.write(LogCategory::Engine, LogLevel::Info, "before");
    ASSERT_TRUE(log.openFile(folder.path("user/data")));
    log.write(LogCategory::Engine, LogLevel::Info, "after");
    EXPECT_EQ(log.filePath(), folder.path("user/data/EngineLog.txt"));

    // The file is read while the log still has it open, so lines must reach it without waiting for
    // closeFile.
    const std::string text = Tests::readFileText(log.filePath());
    const auto before = text.find("before\n");
    const auto after = text.find("after\n");
    ASSERT_NE(before, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    EXPECT_LT(before, after);

    // A folder that cannot be created keeps the lines in memory.
    folder.writeFile("blocked", "a file, not a folder");
    EngineLog other;
    other.write(LogCategory::Engine, LogLevel::Info, "kept");
    EXPECT_FALSE(other.openFile(folder.path("blocked/sub")));
    EXPECT_EQ(other.filePath(), "");
    // The same log may try again after a failure, and the line kept so far goes into the file that
    // opens at last.
    ASSERT_TRUE(other.openFile(folder.path("second")));
    EXPECT_NE(Tests::readFileText(other.filePath()).find("kept\n"), std::string::npos);
}

// Two logs never write one file: the second takes the first free number and leaves the first
// one's lines alone; a closed file is free again. A folder that cannot be made is named with why.
TEST(EngineLog, EachLogHoldsAFileOfItsOwn)
{
    Tests::TempFolder folder;
    EngineLog first;
    ASSERT_TRUE(first.openFile(folder.path("logs")));
    first.write(LogCategory::Engine, LogLevel::Info, "first");
    EngineLog second;
    ASSERT_TRUE(second.openFile(folder.path("logs")));
    EXPECT_EQ(second.filePath(), folder.path("logs/EngineLog-2.txt"));
    second.write(LogCategory::Engine, LogLevel::Info, "second");
    EngineLog third;
    ASSERT_TRUE(third.openFile(folder.path("logs")));
    EXPECT_EQ(third.filePath(), folder.path("logs/EngineLog-3.txt"));

    const std::string firstText = Tests::readFileText(folder.path("logs/EngineLog.txt"));
    EXPECT_NE(firstText.find("first\n"), std::string::npos);
    EXPECT_EQ(firstText.find("second"), std::string::npos);

    first.closeFile();
    third.closeFile();
    // The first and third logs have both let go of their files, while the second still holds
    // number 2. The lowest free name is taken, so the third log moves from number 3 to the plain
    // name.
    ASSERT_TRUE(third.openFile(folder.path("logs")));
    EXPECT_EQ(third.filePath(), folder.path("logs/EngineLog.txt"));
    EXPECT_EQ(Tests::readFileText(third.filePath()).find("first"), std::string::npos); // a new run's file

    folder.writeFile("blocked", "a file, not a folder");
    EngineLog blocked;
    std::string error;
    EXPECT_FALSE(blocked.openFile(folder.path("blocked/sub"), &error));
    // The message names the part of the path that is in the way, not the whole folder asked for.
    EXPECT_EQ(error, folder.path("blocked") + ": a file of that name is in the way");
}

TEST(EngineLog, RecentLinesKeepTheLastLinesForCrashReports)
{
    Tests::TempFolder folder;
    EngineLog log;
    const int total = static_cast<int>(EngineLog::RecentLineCount) + 10;
    for (int i = 0; i < total; ++i)
        log.format(LogCategory::Logic, LogLevel::Info, "line %d", i);

    const std::vector<std::string> lines = log.recentLines();
    ASSERT_EQ(lines.size(), EngineLog::RecentLineCount);
    EXPECT_NE(lines.front().find("line 10"), std::string::npos);
    EXPECT_NE(lines.back().find("line " + std::to_string(total - 1)), std::string::npos);

    const std::string path = folder.path("recent.txt");
    // writeRecentLines works on a plain file descriptor, which the caller opens and closes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    log.writeRecentLines(fd);
    ::close(fd);
    // The file must hold the same lines in the same order as recentLines, oldest first, each ended
    // by a line break.
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";
    EXPECT_EQ(Tests::readFileText(path), expected);
}

} // namespace
