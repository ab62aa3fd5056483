/*
 * Runs the setup's copy job from start to end and checks what the window and the log file get.
 * runJob() calls runCopyJob directly on the test's thread with a fake window, then pumps that
 * window and returns the delivered events. The log file in the target is read separately, as its
 * lines differ from those in the window. A job ends with one WM_SETUP_DONE whose value tells the
 * outcome: 0 for success, 1 for an error, 2 for a cancel.
 */
#include "Tools/Setup/CopyThread.h"
#include "Platform/Os/PathEncoding.h"
#include "Tests/Support/FakeSetupUi.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace copy_thread_test {

namespace fs = std::filesystem;
using orvsetup::SetupEvent;
using orvsetup::WM_SETUP_DONE;
using orvsetup::WM_SETUP_LOG;
using orvsetup::WM_SETUP_PROGRESS;

const orvsetup::SetupTexts& texts = orvsetup::englishSetupTexts;

// The target and the cancel flag are members, so a test can change them before runJob() builds the
// job from them.
class CopyThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_games = Tests::writeSetupCopyFixture(m_home.path("A/Valdors"), m_home.path("B/Tidecrest"));
        m_target = m_home.path("target");
    }

    // Runs one copy job to its end and returns its events in order.
    std::vector<SetupEvent> runJob(std::uint64_t totalBytes = 1000)
    {
        Tests::FakeSetupUi ui;
        // The job gets pointers to the texts, the flag and the window, which all outlive the call.
        // totalBytes only sets the scale of the progress and need not match the real size, as
        // positions stop at 1000.
        const orvsetup::CopyJob job{&texts, &m_cancel, &ui, totalBytes, m_games.base, m_games.expansion, m_target};
        orvsetup::runCopyJob(job);
        // Comes after the job has returned, so a single pump delivers the events of the whole run.
        ui.pump();
        return ui.delivered;
    }
    std::string logFile() const { return Tests::readFileText((m_target / "OrvaneEinrichtung.log").string()); }

    // The log lines, each of which must end in CR LF.
    std::vector<std::string> logLines() const
    {
        const std::string text = logFile();
        std::vector<std::string> lines;
        std::size_t start = 0;
        // In "a\r\nb\r\n" the first line feed is at 2, so the line is the one character from 0,
        // and the next search starts at 3.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            EXPECT_TRUE(end > start && text[end - 1] == '\r') << "line " << lines.size() << " ends without CR LF";
            lines.push_back(text.substr(start, end - start - 1));
        }
        // Holds only if the last line feed is also the last character; text after it would
        // otherwise go unnoticed.
        EXPECT_EQ(start, text.size()) << "the log ends inside a line";
        return lines;
    }

    Tests::TempFolder m_home;
    Tests::SetupCopyFixture m_games;
    fs::path m_target;
    std::atomic<bool> m_cancel{false};
};

// Picks out the lines meant for the window in the order they came, leaving out progress and the
// final event.
std::vector<std::string> logEvents(const std::vector<SetupEvent>& events)
{
    std::vector<std::string> lines;
    for (const SetupEvent& event : events)
        if (event.message == WM_SETUP_LOG)
            lines.push_back(event.text);
    return lines;
}

// WM_SETUP_DONE comes exactly once, last, with `result`.
void expectDoneLast(const std::vector<SetupEvent>& events, std::uint64_t result)
{
    // Needed before back(), which must not be called on an empty vector.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (SetupEvent{WM_SETUP_DONE, result, {}}));
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const SetupEvent& e) { return e.message == WM_SETUP_DONE; }), 1);
}

TEST(CopyProgressPosition, ScalesToAThousandRoundingDown)
{
    // The largest values show that the scaling doesn't overflow, which a plain multiplication by
    // 1000 in 64 bits would. A total of 0 gives 0 without dividing, and more processed than the
    // total stays at 1000. 2999 of 3000 is 999.67 and gives 999, so the bar is full only at the
    // end.
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::uint64_t processed, total;
        int position;
    } cases[] = {{1, 3000, 0}, {1500, 3000, 500}, {2999, 3000, 999},  {3000, 3000, 1000}, {0, 0, 0},
                 {5, 0, 0},    {most, 0, 0},      {4000, 3000, 1000}, {most, 3000, 1000}, {most - 1, most, 999}};
    for (const auto& c : cases)
        EXPECT_EQ(orvsetup::copyProgressPosition(c.processed, c.total), c.position) << c.processed << " of " << c.total;
}

TEST_F(CopyThreadTest, SuccessLogsEveryLineAndTheCopiedSize)
{
    const std::vector<SetupEvent> events = runJob();
    const fs::path logPath = m_target / "OrvaneEinrichtung.log";
    const std::vector<std::string> lines = logEvents(events);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Copying the game data. Detailed log: " + logPath.string());
    // The pattern asks for a number that doesn't start with 0, so "0 MB copied." fails here; the
    // second run below expects exactly that line.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("[1-9][0-9]* MB copied\\."))) << lines[1];
    expectDoneLast(events, 0);
    bool sawProgress = false;
    for (const SetupEvent& event : events)
        if (event.message == WM_SETUP_PROGRESS) {
            // Keeps the test from passing when no progress event came at all and the limit was
            // never checked.
            sawProgress = true;
            EXPECT_LE(event.value, 1000u);
        }
    EXPECT_TRUE(sawProgress);

    const std::vector<std::string> log = logLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_TRUE(
        std::regex_match(log.back(), std::regex("done: [1-9][0-9]* files copied, [1-9][0-9]* bytes, [0-9]+ linked")))
        << log.back();

    // A second run finds everything up to date, and its log replaces the first one's.
    std::ofstream(logPath, std::ios::binary | std::ios::app) << "stale line of another run\r\n";
    // Runs on the target of the first job, whose log now ends in a foreign line. A log opened for
    // appending would still contain it.
    const std::vector<SetupEvent> again = runJob();
    EXPECT_EQ(logEvents(again).back(), "0 MB copied.");
    expectDoneLast(again, 0);
    EXPECT_EQ(logFile().find("stale line"), std::string::npos);
    EXPECT_TRUE(std::regex_match(logLines().back(), std::regex("done: 0 files copied, 0 bytes, [0-9]+ linked")));
}

TEST_F(CopyThreadTest, CancelledCopyEndsTheLogAndSendsNoLine)
{
    // Set before the job starts, so the first time the job looks at the flag it must stop.
    m_cancel = true;
    const std::vector<SetupEvent> events = runJob(0);
    EXPECT_EQ(logEvents(events).size(), 1u) << "only the first line; the window adds its own";
    expectDoneLast(events, 2);
    for (const SetupEvent& event : events) {
        if (event.message == WM_SETUP_PROGRESS) {
            EXPECT_EQ(event.value, 0u) << "a total of 0 gives position 0";
        }
    }
    // The log file gets a closing line even though the window is sent none.
    EXPECT_EQ(logLines().back(), "cancelled");
}

TEST_F(CopyThreadTest, ErrorGoesToTheLogAndTheWindow)
{
    // The byte 0xFF makes the name invalid as UTF-8, though the file system accepts it. The job
    // must end with an error rather than leave the file out silently.
    const fs::path badName = m_home.path("A/Valdors/Data/") + std::string("bad\xFF.txt");
    std::ofstream(badName) << "x";
    const std::vector<SetupEvent> events = runJob();
    const std::vector<std::string> lines = logEvents(events);
    ASSERT_EQ(lines.size(), 2u);
    // The message shows the bad byte as the four characters \xFF, so the text itself stays
    // readable. Window and log differ only in the capital letter of the first word.
    EXPECT_EQ(lines[1], "Error: name without a UTF-8 form: bad\\xFF.txt");
    expectDoneLast(events, 1);
    EXPECT_EQ(logLines().back(), "error: name without a UTF-8 form: bad\\xFF.txt");
}

// A target below a file cannot be made: the error names it, and the window shows its name intact
// when it is UTF-8 and with U+FFFD for each byte that is not.
TEST_F(CopyThreadTest, ErrorTextsReachTheWindowAsDisplayText)
{
    for (const auto& [folderName, shown] : {std::pair<std::string, std::string>{"Übung", "Übung"},
                                            std::pair<std::string, std::string>{"Üb\xFFung", "Üb\uFFFDung"}}) {
        // A file stands where a folder of the target path would have to be, so creating the target
        // fails with both names.
        std::ofstream(m_home.path(folderName)) << "a file, not a folder";
        m_target = fs::path(m_home.path(folderName)) / "Orvane";
        const std::vector<SetupEvent> events = runJob();
        const std::vector<std::string> lines = logEvents(events);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[1].starts_with("Error: ")) << lines[1];
        EXPECT_NE(lines[1].find("/" + shown + "/Orvane"), std::string::npos) << lines[1];
        // Checks both lines, as the first one also contains the target's path, in the name of the
        // log file.
        EXPECT_TRUE(Os::isValidUtf8(lines[0]) && Os::isValidUtf8(lines[1]));
        expectDoneLast(events, 1);
    }
}

// A target inside an installation is refused before anything is written there, the log included.
TEST_F(CopyThreadTest, OverlapIsRefusedBeforeTheLogIsCreated)
{
    m_target = m_games.base.folder / "Orvane";
    const std::vector<SetupEvent> events = runJob();
    const std::vector<std::string> lines = logEvents(events);
    // Just the error: the usual first line names the log file, and here there is none.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Error: the copy's folder ")) << lines[0];
    expectDoneLast(events, 1);
    // The target folder itself is missing too, so nothing was created inside the installation.
    EXPECT_FALSE(fs::exists(m_target));
}

} // namespace copy_thread_test
