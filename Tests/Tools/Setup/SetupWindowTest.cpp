/*
 * Drives the setup window through a fake user interface and checks what it shows, asks, logs and
 * returns while it finds a base game and an expansion and copies their data into a target folder.
 * The first tests cover plain text functions and need no window; the rest share a fixture that
 * builds game folders in a temporary home and replaces registry, environment variables, free space
 * and thread start. A test writes its game folders first, opens the window, sends commands as the
 * controls would, and reads the result from the fake. The copy runs on a real thread held back by
 * a gate in the fixture, so a test can act before the copy begins; its reports are taken up by
 * pumping the fake.
 */
#include "Tools/Setup/SetupWindow.h"
#include "Tests/Support/FakeRegistry.h"
#include "Tests/Support/FakeSetupUi.h"
#include "Tests/Support/SetupFixtures.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/Setup/InstallationScan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace setup_window_test {

namespace fs = std::filesystem;
using orvsetup::SetupControl;
using orvsetup::SetupMessageKind;
using orvsetup::SetupWindowState;
using Message = Tests::FakeSetupUi::Message;

// The English table is both the default language of the windows opened here and the source of the
// expected texts, so rewording an entry does not break the tests that look it up by index.
const orvsetup::SetupTexts& english = orvsetup::englishSetupTexts;
// Returns a table entry as a std::string, so it can be compared with and joined to the strings
// that the fake records.
std::string text(std::size_t index)
{
    return std::string(english[index]);
}

// The first variable that is set and not empty decides alone. LC_ALL=C with LANG=de_DE.UTF-8 gives
// English because the search stops at LC_ALL, and LANGUAGE=fr:de gives English because its first
// entry counts, not a later German one. An empty LANGUAGE is passed over, so
// LC_MESSAGES=de_DE.UTF-8 then gives German. Whatever is not German falls back to English.
TEST(SetupWindowText, LanguageComesFromTheFirstLocaleVariableSet)
{
    using Variables = std::map<std::string, std::string>;
    const struct {
        Variables variables;
        bool german;
    } cases[] = {
        {{{"LANG", "de_AT.UTF-8"}}, true},
        {{{"LC_ALL", "de_CH"}, {"LANG", "en_US.UTF-8"}}, true},
        {{{"LANGUAGE", "de:en"}, {"LANG", "en_US.UTF-8"}}, true},
        {{{"LANGUAGE", ""}, {"LC_MESSAGES", "de_DE.UTF-8"}}, true},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "de_DE.UTF-8"}}, false},
        {{{"LANG", "fr_FR.UTF-8"}}, false},
        {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, false},
        {{{"LANG", "POSIX"}}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        const orvsetup::SetupTexts& texts = orvsetup::chooseSetupTexts(Tests::fixedEnvironment(c.variables));
        // Addresses are compared, so the function has to return one of the two shared tables and
        // not an equal copy. The failure text checks for an empty map first, since begin() of an
        // empty map must not be dereferenced.
        EXPECT_EQ(&texts, c.german ? &orvsetup::germanSetupTexts : &orvsetup::englishSetupTexts)
            << (c.variables.empty() ? "nothing set" : c.variables.begin()->first + "=" + c.variables.begin()->second);
    }
    EXPECT_EQ(orvsetup::germanSetupTexts[16], "Schon eingerichtet. „Einrichten“ gleicht die Daten erneut ab.");
    EXPECT_EQ(orvsetup::englishSetupTexts[0], "Orvane – Set up game data");
}

// Sizes are rounded to whole megabytes of 1048576 bytes, so 524287 shows 0 MB and 524288, exactly
// half, shows 1 MB. The unit changes at 1073741824 bytes without looking at the rounded figure,
// which is why one byte less still reads 1024 MB.
TEST(SetupWindowText, SizesAndFilledTexts)
{
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 MB"},           {524287, "0 MB"}, {524288, "1 MB"}, {1073741823, "1024 MB"}, {1073741824, "1.0 GB"},
        {1610612736, "1.5 GB"}};
    for (const auto& [bytes, shown] : sizes)
        EXPECT_EQ(orvsetup::formatSize(bytes), shown) << bytes;

    // The buffer holds 511 UTF-16 units: a character that does not fit whole is left out.
    std::string long_;
    // Each ä is two bytes in UTF-8 but one UTF-16 unit, so the loop fills 509 of the 511 units.
    for (int i = 0; i < 509; ++i)
        long_ += "ä";
    // Two units are left, which the blank and the k of the pattern take; the rest of the word is
    // cut.
    EXPECT_EQ(orvsetup::fillSetupText("%s kopiert.", {long_}), long_ + " k");
    // The a brings the text to 510 units. The emoji needs a surrogate pair, two units, and would
    // end at 512, so it is dropped whole and not split.
    EXPECT_EQ(orvsetup::fillSetupText("%s", {long_ + "a\U0001F600"}), long_ + "a");
    // Without the a the pair ends exactly at unit 511 and is kept.
    EXPECT_EQ(orvsetup::fillSetupText("%s", {long_ + "\U0001F600"}), long_ + "\U0001F600");
    EXPECT_EQ(orvsetup::fillSetupText(english[4], {"1 MB", "2 MB"}), "To copy: 1 MB, free on the drive: 2 MB");
    // The byte FF can't occur in UTF-8 and C3 lacks its second byte, so each becomes one
    // replacement character while the valid ü survives. The literal is split because the b after
    // \xC3 would otherwise be read as another hex digit.
    EXPECT_EQ(orvsetup::displayText("a\xFF\xC3"
                                    "b\xC3\xBC"),
              "a\uFFFD\uFFFDbü");
}

// The comparison treats both slashes alike and folds repeated separators, but respects case and
// counts a trailing separator as a difference. It works on the text alone: none of these folders
// has to exist.
TEST(SetupWindowText, FoldersCompareAsTexts)
{
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"C:\\Games\\Valdors", "C:/Games//Valdors", true},
                 {"/games/Valdors", "/games///Valdors", true},
                 {"C:\\Games\\valdors", "C:\\Games\\Valdors", false},
                 {"D:\\Games\\Valdors", "C:\\Games\\Valdors", false},
                 {"/games/Valdors/", "/games/Valdors", false}};
    for (const auto& c : cases)
        EXPECT_EQ(orvsetup::sameFolderText(c.a, c.b), c.same) << c.a << " / " << c.b;

    // Two entries share the folder /b to show that the first match wins. Zero is returned for no
    // match and for no choice as well, so a caller can't tell these from a match on the first
    // entry.
    std::vector<orvsetup::Installation> list(3);
    list[0].folder = "/a";
    list[1].folder = "/b";
    list[2].folder = "/b";
    orvsetup::Installation chosen;
    chosen.folder = "//b";
    EXPECT_EQ(orvsetup::indexOfInstallation(list, chosen), 1u);
    chosen.folder = "/c";
    EXPECT_EQ(orvsetup::indexOfInstallation(list, chosen), 0u);
    EXPECT_EQ(orvsetup::indexOfInstallation(list, std::nullopt), 0u);
}

// Holds the temporary home, the fake interface and the window under test, plus the gate that
// delays the copy thread. The window and the functions handed to it refer to other members, so
// they have to outlive it; members are destroyed in reverse order of declaration, which is why the
// window stands last.
class SetupWindowTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed. If a test stops early with the gate shut, the copy
    // thread would wait forever and the window's destructor would hang while joining it.
    void TearDown() override { openGate(); }

    fs::path games() const { return m_home.path("NGX Games"); }
    void writeBothGames() { m_games = Tests::writeSetupCopyFixture(games() / "Valdors", games() / "Tidecrest"); }
    // The tests with manifests rely on the file being present in the game's folder under the
    // target; its content is an empty JSON object.
    void writeManifest(const std::string& game) const { m_home.writeFile("target/" + game + "/OrvaneData.json", "{}"); }

    // Builds a fresh environment for one window. The functions capture this, so later changes to
    // m_free or m_failThreadStart also reach a window that is already open.
    orvsetup::SetupWindowEnvironment environment()
    {
        orvsetup::SetupWindowEnvironment environment;
        // The fake registry gets no entries here. The games are found through ProgramFiles, which
        // points to the temporary home, so the folder from games() counts as a default folder.
        environment.detection.registry = std::make_shared<Tests::FakeRegistry>();
        environment.detection.variable = Tests::fixedEnvironment({{"ProgramFiles", m_home.path()}});
        environment.freeSpace = [this](const fs::path& folder) {
            m_freeAsked.push_back(folder);
            return m_free;
        };
        environment.startThread = [this](std::function<void()> body) {
            // Counted before the possible failure, so the number means attempts and not running
            // threads.
            ++m_threadsStarted;
            if (m_failThreadStart)
                throw std::system_error(EAGAIN, std::generic_category(), "cannot start the copy thread");
            return std::thread([this, body = std::move(body)] {
                {
                    // The inner scope releases the mutex before the copy starts. Held any longer,
                    // it would block openGate and closeGate until the copy had ended.
                    std::unique_lock lock(m_gateMutex);
                    m_gateOpened.wait(lock, [this] { return m_gateOpen; });
                }
                body();
            });
        };
        return environment;
    }

    // Opens a window on the given fake and keeps it in m_window, replacing an earlier one. The
    // adjust function has to run first, because the environment is then moved into the window. The
    // fake and whatever adjust captures by reference must live as long as the window does.
    orvsetup::SetupWindow& openWindow(Tests::FakeSetupUi& ui, const fs::path& target,
                                      const orvsetup::SetupTexts& texts = english,
                                      const std::function<void(orvsetup::SetupWindowEnvironment&)>& adjust = {})
    {
        orvsetup::SetupWindowEnvironment made = environment();
        if (adjust)
            adjust(made);
        m_window = std::make_unique<orvsetup::SetupWindow>(ui, target, texts, std::move(made));
        // An EXPECT, because the fatal ASSERT form returns without a value and can't be used in a
        // function that returns a reference.
        EXPECT_TRUE(m_window->open());
        return *m_window;
    }
    orvsetup::SetupWindow& openWindow() { return openWindow(m_ui, m_home.path("target")); }

    // A copy of both games whose thread waits until openGate.
    orvsetup::SetupWindow& startHeldCopy()
    {
        writeBothGames();
        orvsetup::SetupWindow& window = openWindow();
        // The gate has to shut before the start command. Afterwards the new thread might already
        // have passed it, and the copy could end before the test sends its cancel.
        closeGate();
        window.command(orvsetup::setupStartCommand);
        return window;
    }
    void closeGate()
    {
        const std::lock_guard lock(m_gateMutex);
        m_gateOpen = false;
    }
    void openGate()
    {
        {
            // The flag changes under the mutex that the waiting thread holds while it tests the
            // flag, so the wake-up can't fall between that test and the wait. Calling this again
            // with the gate open does no harm, as TearDown does.
            const std::lock_guard lock(m_gateMutex);
            m_gateOpen = true;
        }
        m_gateOpened.notify_all();
    }

    Tests::TempFolder m_home;
    Tests::SetupCopyFixture m_games;
    Tests::FakeSetupUi m_ui;
    // 2^50 bytes is far more than the fixtures need, so space matters only in tests that lower it.
    // An empty value means that the space could not be measured.
    std::optional<std::uint64_t> m_free = std::uint64_t{1} << 50;
    std::vector<fs::path> m_freeAsked;
    int m_threadsStarted = 0;
    bool m_failThreadStart = false;
    std::mutex m_gateMutex;
    std::condition_variable m_gateOpened;
    // Open by default, so copies run at once unless a test shuts the gate.
    bool m_gateOpen = true;
    std::unique_ptr<orvsetup::SetupWindow> m_window; // ends first: it joins its copy thread
};

// With the base game alone, the window still opens, but the expansion list shows a disabled
// placeholder entry. A copy needs both games, so there is no size to state and nothing to start.
TEST_F(SetupWindowTest, AGameWithoutInstallationsLeavesStartDisabled)
{
    orvsetup::writeSampleBaseInstallation(games() / "Valdors", "english", true);
    orvsetup::SetupWindow& window = openWindow();
    ASSERT_EQ(window.baseInstallations().size(), 1u);
    const orvsetup::Installation& base = window.baseInstallations()[0];
    EXPECT_EQ(
        m_ui.control(SetupControl::BaseList).entries,
        std::vector<std::string>{"English  ·  " + base.release + "  ·  default folder  ·  " + base.folder.string()});
    EXPECT_EQ(m_ui.control(SetupControl::BaseList).selected, 0);
    EXPECT_TRUE(m_ui.control(SetupControl::BaseList).enabled);
    EXPECT_EQ(m_ui.control(SetupControl::ExpansionList).entries, std::vector<std::string>{text(5)});
    EXPECT_FALSE(m_ui.control(SetupControl::ExpansionList).enabled);
    EXPECT_EQ(m_ui.control(SetupControl::SizeLine).text, "");
    EXPECT_FALSE(m_ui.control(SetupControl::StartButton).enabled);
    EXPECT_TRUE(m_ui.shown);
    EXPECT_EQ(window.state(), SetupWindowState::Idle);
}

// Box buttons, list entries and the folder picker use the window's own language, not the toolkit's.
TEST_F(SetupWindowTest, BoxesListsAndPickerSpeakTheWindowsLanguage)
{
    orvsetup::writeSampleBaseInstallation(games() / "Valdors", "german", true);
    // The two one-byte files are enough for the folder to be listed as an expansion, but its
    // release is unknown. That is what brings up the question when the copy is started below.
    orvsetup::writeSizedFile(games() / "Tidecrest" / "INITQ.big", 1);
    orvsetup::writeSizedFile(games() / "Tidecrest" / "Y3DTQ.big", 1);
    m_home.makeFolder("empty");
    m_home.makeFolder("pfx/drive_c");
    const struct {
        const orvsetup::SetupTexts& texts;
        std::vector<std::string> question, warning;
        std::string language, accept;
    } cases[] = {
        {english, {"Yes", "No"}, {"OK"}, "German", "Choose folder"},
        {orvsetup::germanSetupTexts, {"Ja", "Nein"}, {"OK"}, "Deutsch", "Ordner wählen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accept);
        // A new fake for each language, since it collects labels and start folders over its
        // lifetime and the expectations compare the whole lists.
        Tests::FakeSetupUi ui;
        const fs::path driveC = m_home.path("pfx/drive_c");
        bool prefix = false;
        orvsetup::SetupWindow& window =
            openWindow(ui, m_home.path("target"), c.texts, [&](orvsetup::SetupWindowEnvironment& made) {
                made.detection.variable =
                    Tests::fixedEnvironment({{"ProgramFiles", m_home.path()}, {"HOME", m_home.path()}});
                // Drive C resolves only once prefix is set. The first picker therefore starts in
                // the home folder and the second, opened after the switch, in the prefix's drive
                // C. The variable is captured by reference so it can change under the open window.
                made.detection.diskPath = [&](std::string_view text) -> std::optional<fs::path> {
                    if (text == "C:\\")
                        return prefix ? std::optional<fs::path>(driveC) : std::nullopt;
                    return fs::path(std::string(text)); // texts without a drive stand as they are
                };
            });
        // The language in the window's language; the folder apart, the only part that may be cut.
        const orvsetup::Installation& base = window.baseInstallations().at(0);
        ASSERT_EQ(ui.control(SetupControl::BaseList).parts.size(), 1u);
        EXPECT_EQ(ui.control(SetupControl::BaseList).parts[0],
                  (orvsetup::SetupListEntry{c.language + "  ·  " + base.release + "  ·  default folder  ·  ",
                                            base.folder.string()}));

        window.command(orvsetup::setupStartCommand); // unknown release: asked, answered no
        ui.folderChoices = {m_home.path("empty")};
        window.command(orvsetup::setupExpansionFolderCommand); // no installation there
        prefix = true;
        window.command(orvsetup::setupBaseFolderCommand); // cancelled
        EXPECT_EQ(ui.buttonLabels, (std::vector<std::vector<std::string>>{c.question, c.warning}));
        EXPECT_EQ(ui.folderAcceptLabels, (std::vector<std::string>{c.accept, c.accept}));
        EXPECT_EQ(ui.folderStarts, (std::vector<fs::path>{m_home.path(), driveC})) << "home, then the prefix's drive C";
        // The window refers to ui, prefix and driveC, which end with this round of the loop, so it
        // has to go before them.
        m_window.reset();
    }
}

// The target and the folders above it don't exist yet, so the space is measured at the closest
// parent that does, the temporary home. Each list command measures again, which lets the test
// change m_free between commands.
TEST_F(SetupWindowTest, StartNeedsRoomBeyondTheHeadroomMeasuredAtAnExistingFolder)
{
    writeBothGames();
    Tests::FakeSetupUi& ui = m_ui;
    orvsetup::SetupWindow& window = openWindow(ui, m_home.path("new/deeper/target"));
    ASSERT_FALSE(m_freeAsked.empty());
    EXPECT_EQ(m_freeAsked.back(), fs::path(m_home.path("new")).parent_path()) << "the nearest existing folder";
    const std::uint64_t needed = window.totalBytes(); // nothing is in the target yet
    ASSERT_GT(needed, 0u);
    const std::string sizeText = "To copy: " + orvsetup::formatSize(needed) + ", free on the drive: ";
    const std::string tooLittle = "  –  " + text(15);

    // Exactly the needed bytes plus 67108864 (64 MiB) is still too little; the next case adds a
    // single byte and passes. The limit is a strict greater-than.
    m_free = needed + 67108864;
    window.command(orvsetup::setupBaseListCommand);
    EXPECT_EQ(ui.control(SetupControl::SizeLine).text, sizeText + orvsetup::formatSize(*m_free) + tooLittle);
    EXPECT_FALSE(ui.control(SetupControl::StartButton).enabled);

    m_free = needed + 67108864 + 1;
    window.command(orvsetup::setupExpansionListCommand);
    EXPECT_EQ(ui.control(SetupControl::SizeLine).text, sizeText + orvsetup::formatSize(*m_free));
    EXPECT_TRUE(ui.control(SetupControl::StartButton).enabled);

    // A failed measurement is treated like a full drive: it shows 0 MB and keeps the start button
    // disabled.
    m_free.reset(); // cannot be measured
    window.command(orvsetup::setupBaseListCommand);
    EXPECT_EQ(ui.control(SetupControl::SizeLine).text, sizeText + "0 MB" + tooLittle);
    EXPECT_FALSE(ui.control(SetupControl::StartButton).enabled);
}

// Four answers are queued for the picker and used in order: a new folder, one already listed, one
// without a game, and a cancel. The first adds and selects an entry, the second only moves the
// selection back to entry 0, and the last two leave the list as it was.
TEST_F(SetupWindowTest, ChoosingFoldersByHand)
{
    writeBothGames();
    // Elsewhere only the base game kept inside an expansion.
    const fs::path other = m_home.path("other/Tidecrest");
    orvsetup::writeSampleExpansionInstallation(other, "english");
    orvsetup::writeSampleBaseInstallation(other / "TQ_Valdors", "english", true);
    m_home.makeFolder("empty");
    orvsetup::SetupWindow& window = openWindow();
    // Kept for comparison, since neither the refused folder nor the cancelled picker may change
    // this list.
    const std::vector<std::string> expansionEntries = m_ui.control(SetupControl::ExpansionList).entries;

    m_ui.folderChoices = {other, games() / "Valdors", m_home.path("empty"), std::nullopt};
    window.command(orvsetup::setupBaseFolderCommand);
    ASSERT_EQ(window.baseInstallations().size(), 2u);
    EXPECT_TRUE(window.baseInstallations()[1].partOfExpansion);
    EXPECT_EQ(m_ui.control(SetupControl::BaseList).entries.size(), 2u);
    EXPECT_EQ(m_ui.control(SetupControl::BaseList).selected, 1);

    window.command(orvsetup::setupBaseFolderCommand); // already listed: selected, not added
    EXPECT_EQ(window.baseInstallations().size(), 2u);
    EXPECT_EQ(m_ui.control(SetupControl::BaseList).selected, 0);

    window.command(orvsetup::setupExpansionFolderCommand); // no game there
    EXPECT_EQ(m_ui.messages, (std::vector<Message>{{SetupMessageKind::Warning, text(0),
                                                    "This folder holds no installation of Tidecrest."}}));
    EXPECT_EQ(m_ui.control(SetupControl::ExpansionList).entries, expansionEntries);

    window.command(orvsetup::setupExpansionFolderCommand); // cancelled
    EXPECT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.control(SetupControl::ExpansionList).entries, expansionEntries);
    EXPECT_EQ(m_ui.folderTitles, (std::vector<std::string>{
                                     "Choose the installation of Valdors", "Choose the installation of Valdors",
                                     "Choose the installation of Tidecrest", "Choose the installation of Tidecrest"}));
}

// The question comes before any change of state. Answered with no, the window starts no thread,
// reports no progress and leaves its controls enabled.
TEST_F(SetupWindowTest, AnUnknownReleaseAsksFirstAndNoChangesNothing)
{
    orvsetup::writeSampleBaseInstallation(games() / "Valdors", "english", true);
    orvsetup::writeSizedFile(games() / "Tidecrest" / "INITQ.big", 1);
    orvsetup::writeSizedFile(games() / "Tidecrest" / "Y3DTQ.big", 1);
    orvsetup::SetupWindow& window = openWindow();
    ASSERT_EQ(window.expansionInstallations().size(), 1u);
    EXPECT_EQ(m_ui.control(SetupControl::ExpansionList).entries,
              std::vector<std::string>{"?  ·  unknown release  ·  default folder  ·  " +
                                       window.expansionInstallations()[0].folder.string()});

    window.command(orvsetup::setupStartCommand);
    EXPECT_EQ(m_ui.questions, std::vector<std::string>{text(14)});
    EXPECT_EQ(m_threadsStarted, 0);
    EXPECT_EQ(window.state(), SetupWindowState::Idle);
    EXPECT_EQ(m_ui.control(SetupControl::CloseButton).text, text(9));
    EXPECT_TRUE(m_ui.control(SetupControl::BaseList).enabled);
    EXPECT_TRUE(m_ui.progress.empty());
}

// Follows a whole copy from the start command to the final message. The window stays open
// afterwards and can start again, and the exit code is already 0 before it is closed.
TEST_F(SetupWindowTest, ASuccessfulCopy)
{
    writeBothGames();
    orvsetup::SetupWindow& window = openWindow();
    window.command(orvsetup::setupStartCommand);
    // The gate is open, so the thread may already have finished here. The checks still hold
    // because the window leaves Copying only when pumpUntilDone handles the thread's reports.
    EXPECT_EQ(window.state(), SetupWindowState::Copying);
    EXPECT_EQ(m_ui.control(SetupControl::CloseButton).text, text(8));
    EXPECT_FALSE(m_ui.control(SetupControl::BaseFolderButton).enabled);
    EXPECT_FALSE(m_ui.control(SetupControl::StartButton).enabled);
    EXPECT_EQ(m_ui.progress.front(), 0);

    m_ui.pumpUntilDone();
    ASSERT_EQ(m_ui.logLines.size(), 3u);
    EXPECT_EQ(m_ui.logLines[0], "Copying the game data. Detailed log: " + m_home.path("target/OrvaneEinrichtung.log"));
    // The number depends on the size of the fixture's files, so only the end of the line is
    // checked.
    EXPECT_TRUE(m_ui.logLines[1].ends_with(" MB copied.")) << m_ui.logLines[1];
    EXPECT_EQ(m_ui.logLines[2], text(10));
    EXPECT_EQ(m_ui.progress.back(), 1000);
    EXPECT_EQ(m_ui.messages, (std::vector<Message>{{SetupMessageKind::Information, text(0), text(10)}}));
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_EQ(window.state(), SetupWindowState::Idle);
    EXPECT_EQ(m_ui.control(SetupControl::CloseButton).text, text(9));
    EXPECT_TRUE(m_ui.control(SetupControl::BaseFolderButton).enabled);
    EXPECT_TRUE(m_ui.control(SetupControl::StartButton).enabled);
    EXPECT_FALSE(m_ui.destroyed);
}

// During a copy the close command asks it to stop and leaves the window open. The button and the
// state change only after the thread has reported, so a second copy can't start beside the first.
// Exit code 2 marks the cancelled copy, and no message box appears.
TEST_F(SetupWindowTest, CancelKeepsTheButtonUntilTheCopyReports)
{
    orvsetup::SetupWindow& window = startHeldCopy();
    window.command(orvsetup::setupCloseCommand);
    EXPECT_EQ(m_ui.control(SetupControl::CloseButton).text, text(8));
    EXPECT_EQ(window.state(), SetupWindowState::Copying);
    EXPECT_FALSE(m_ui.destroyed);
    openGate();
    m_ui.pumpUntilDone();
    EXPECT_EQ(m_ui.logLines.back(), text(12));
    EXPECT_EQ(m_ui.control(SetupControl::CloseButton).text, text(9));
    EXPECT_EQ(window.exitCode(), 2);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_FALSE(m_ui.destroyed);
}

// The close box cancels as well, but also remembers to close: the window is destroyed once the
// thread has reported, not before, because the thread still works for it.
TEST_F(SetupWindowTest, TheCloseBoxDuringACopyClosesWhenItReports)
{
    orvsetup::SetupWindow& window = startHeldCopy();
    window.closeBox();
    EXPECT_FALSE(m_ui.destroyed);
    openGate();
    m_ui.pumpUntilDone();
    EXPECT_TRUE(m_ui.destroyed);
    EXPECT_EQ(window.state(), SetupWindowState::Closed);
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_EQ(window.exitCode(), 2);
}

// One manifest is not enough: run() then returns 1 and logs nothing. With both it returns 0
// although nothing was copied. The user actions are queued beforehand because run() returns only
// after the window has been closed, here by Escape and by the close box.
TEST_F(SetupWindowTest, BothManifestsMeanAlreadySetUp)
{
    writeBothGames();
    writeManifest("Valdors");
    {
        Tests::FakeSetupUi ui;
        ui.userActions.push_back(
            [](orvsetup::SetupUiHandler& window) { window.command(orvsetup::setupEscapeCommand); });
        orvsetup::SetupWindow window(ui, m_home.path("target"), english, environment());
        EXPECT_EQ(window.run(), 1);
        EXPECT_TRUE(ui.logLines.empty());
    }
    writeManifest("Tidecrest");
    Tests::FakeSetupUi ui;
    ui.userActions.push_back([](orvsetup::SetupUiHandler& window) { window.closeBox(); });
    orvsetup::SetupWindow window(ui, m_home.path("target"), english, environment());
    EXPECT_EQ(window.run(), 0);
    EXPECT_EQ(ui.logLines, std::vector<std::string>{text(16)});
    EXPECT_TRUE(ui.destroyed);
}

TEST_F(SetupWindowTest, DetectionErrorsAreShownAndKeepStartDisabled)
{
    writeBothGames();
    // The byte FF makes the name invalid as UTF-8, and the log shows it as the escape \xFF. The
    // temporary stream closes the file at the end of the statement, before the window scans the
    // folder.
    std::ofstream(games() / "Valdors" / "Data" / "bad\xFF.txt") << "x";
    openWindow();
    EXPECT_EQ(m_ui.logLines, std::vector<std::string>{"Error: name without a UTF-8 form: bad\\xFF.txt"});
    EXPECT_FALSE(m_ui.control(SetupControl::StartButton).enabled);
    EXPECT_EQ(m_ui.control(SetupControl::SizeLine).text, "");
}

TEST_F(SetupWindowTest, AThreadThatCannotStartReturnsToIdle)
{
    writeBothGames();
    // Both manifests make the exit code start at 0, so the 1 expected at the end can only come
    // from the failed start.
    writeManifest("Valdors");
    writeManifest("Tidecrest");
    orvsetup::SetupWindow& window = openWindow();
    ASSERT_EQ(window.exitCode(), 0);
    m_failThreadStart = true;
    window.command(orvsetup::setupStartCommand);
    EXPECT_EQ(m_threadsStarted, 1);
    EXPECT_EQ(window.state(), SetupWindowState::Idle);
    EXPECT_EQ(m_ui.control(SetupControl::CloseButton).text, text(9));
    EXPECT_TRUE(m_ui.control(SetupControl::BaseList).enabled);
    // Only the beginning is compared, since std::system_error appends the platform's own text for
    // the error code.
    EXPECT_TRUE(m_ui.logLines.back().starts_with("Error: cannot start the copy thread")) << m_ui.logLines.back();
    EXPECT_EQ(window.exitCode(), 1);
    // With no copy running, the same command closes the window at once instead of cancelling.
    window.command(orvsetup::setupCloseCommand);
    EXPECT_TRUE(m_ui.destroyed);
}

// At scale 1.5 the client area of 1140 x 705 corresponds to 760 x 470 unscaled, and the first
// control's 18, 18, 1104, 72 to 12, 12, 736, 48.
TEST_F(SetupWindowTest, GeometryFollowsTheScale)
{
    m_ui.screenScale = 1.5;
    orvsetup::SetupWindow& window = openWindow();
    EXPECT_EQ(window.scale(), 1.5);
    EXPECT_EQ(m_ui.title, text(0));
    EXPECT_EQ(m_ui.clientWidth, 1140);
    EXPECT_EQ(m_ui.clientHeight, 705);
    ASSERT_EQ(m_ui.specs.size(), orvsetup::setupControlCount);
    EXPECT_EQ(m_ui.specs[0].rect, (orvsetup::SetupRect{18, 18, 1104, 72}));
    EXPECT_EQ(m_ui.specs[0].text, text(1));
    EXPECT_EQ(m_ui.specs[8].text, m_home.path("target"));
    std::vector<int> ids;
    for (const orvsetup::SetupControlSpec& spec : m_ui.specs)
        ids.push_back(spec.id);
    // The ids follow the order in which the controls are created. Zero belongs to controls that
    // send no command, and position 12, id 105, is the default button checked next.
    EXPECT_EQ(ids, (std::vector<int>{0, 0, 101, 103, 0, 102, 104, 0, 0, 0, 0, 0, 105, 106}));
    EXPECT_TRUE(m_ui.specs[12].defaultButton);

    // Halves round up, everything else to the nearest pixel: 90 x 1.25 = 112.5, 75 x 1.25 = 93.75.
    const std::vector<orvsetup::SetupControlSpec> at125 = orvsetup::setupControls(english, m_home.path("target"), 1.25);
    EXPECT_EQ(at125[1].rect, (orvsetup::SetupRect{15, 94, 113, 25}));
    // Rounding goes down as well: 105 x 1.25 = 131.25 becomes 131, while 515 x 1.25 = 643.75
    // becomes 644.
    EXPECT_EQ(at125[2].rect, (orvsetup::SetupRect{131, 89, 644, 250}));

    // If the window can't be created, run() returns 1 without showing it or waiting for input.
    Tests::FakeSetupUi failing;
    failing.failCreation = true;
    orvsetup::SetupWindow never(failing, m_home.path("target"), english, environment());
    EXPECT_EQ(never.run(), 1);
    EXPECT_FALSE(failing.shown);
}

} // namespace setup_window_test
