/*
 * Checks the diagnostic log writer by reading back real files in a temporary folder. The writer
 * takes its settings from a callback that copies the fake global data, so a test changes the file
 * name or the action switch by editing that struct between calls. The open log file is
 * process-wide state, which is why the fixture closes it on both sides of each test.
 */
#include "GameEngine/Common/System/LogLine.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The global data as the log sees it: `present` false stands for "no global data".
struct FakeGlobalData {
    bool present = true;
    std::string diagnosticLogFile;
    bool logActions = false;
};
FakeGlobalData fakeGlobalData;

// Returning false leaves the settings untouched and tells the writer to drop the line.
bool fakeSettings(LogLineSettings& settings)
{
    if (!fakeGlobalData.present) {
        return false;
    }
    settings.diagnosticLogFile = fakeGlobalData.diagnosticLogFile;
    settings.logActions = fakeGlobalData.logActions;
    return true;
}

class LogLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_temp.path();
        m_file = m_folder / "crc.log";
        fakeGlobalData = FakeGlobalData{true, m_file.string(), false};
        closeDiagnosticLogFile();
        setLogLineSettingsSource(&fakeSettings);
    }

    void TearDown() override
    {
        setLogLineSettingsSource(nullptr);
        // The fixture's members are destroyed after TearDown, so the log is closed before m_temp
        // goes away.
        closeDiagnosticLogFile();
    }

    Tests::TempFolder m_temp;
    std::filesystem::path m_folder;
    std::filesystem::path m_file;
};

TEST_F(LogLineTest, ReplacesAnOldFileAndAppendsFlushedLines)
{
    // The temporary stream closes at the end of this statement, so the old text is on disk before
    // the log opens the same path.
    std::ofstream(m_file) << "line of an earlier run\n";
    writeLogLine("first");
    EXPECT_EQ(Tests::readFileText(m_file), "first\n") << "flushed after each line";
    writeLogLine("");
    // The text is not used as a format, so "%s" must come out unchanged.
    writeLogLine("third 100%s");
    EXPECT_EQ(Tests::readFileText(m_file), "first\n\nthird 100%s\n");
}

TEST_F(LogLineTest, NothingWithoutGlobalDataOrFileName)
{
    fakeGlobalData.present = false;
    writeLogLine("no global data");
    setLogLineSettingsSource(nullptr);
    writeLogLine("no settings source");
    setLogLineSettingsSource(&fakeSettings);
    fakeGlobalData.present = true;
    fakeGlobalData.diagnosticLogFile.clear();
    writeLogLine("empty name");
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

TEST_F(LogLineTest, OpenFailureDropsTheLineAndTheNextLineRetries)
{
    const std::filesystem::path later = m_folder / "later" / "crc.log";
    fakeGlobalData.diagnosticLogFile = later.string();
    writeLogLine("lost: the folder does not exist yet");
    std::filesystem::create_directories(later.parent_path());
    writeLogLine("kept");
    EXPECT_EQ(Tests::readFileText(later), "kept\n");
}

TEST_F(LogLineTest, ActionLinesFollowTheSwitchAndAreCut)
{
    // The switch is still off, so this call must leave no trace in the expected text.
    logAction(7, "particle", "SmokeTrail", 1.0f, 2.0f, 3.0f);
    fakeGlobalData.logActions = true;
    // One decimal is kept: 1.25 is an exact tie and rounds to the even digit, 1.2, while 300.06
    // becomes 300.1.
    logAction(12, "particle", "SmokeTrail", 1.25f, -2.0f, 300.06f);
    // Null strings print as empty, which leaves three spaces between the 0 and the first
    // coordinate.
    logAction(0, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    const std::string longName(400, 'n');
    logAction(4294967295u, "create", longName.c_str(), 0.0f, 0.0f, 0.0f);

    // The prefix "ACTION 4294967295 create " takes 25 characters, so 230 of the 400 name
    // characters fit into 255 and the coordinates are lost.
    const std::string longLine = ("ACTION 4294967295 create " + longName).substr(0, 255);
    EXPECT_EQ(Tests::readFileText(m_file), "ACTION 12 particle SmokeTrail 1.2 -2.0 300.1\n"
                                           "ACTION 0   0.0 0.0 0.0\n" +
                                               longLine + "\n");
}

TEST_F(LogLineTest, LinesFromTwoThreadsStayWhole)
{
    const std::string a(100, 'a');
    const std::string b(100, 'b');
    std::thread other([&] {
        for (int i = 0; i < 500; ++i) {
            writeLogLine(a.c_str());
        }
    });
    for (int i = 0; i < 500; ++i) {
        writeLogLine(b.c_str());
    }
    other.join();

    std::istringstream lines(Tests::readFileText(m_file));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_TRUE(line == a || line == b) << line;
    }
    EXPECT_EQ(count, 1000);
}

} // namespace
