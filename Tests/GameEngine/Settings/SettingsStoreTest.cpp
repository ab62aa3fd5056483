// The settings store: reading both files, key states, command-line overrides, the restart check and
// change listeners.

#include "GameEngine/Settings/SettingsStore.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Settings/SettingsFiles.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Drives the one settings store over a folder that belongs to the test. Creating the store reads
// the files and takes in the pending command-line overrides, so a test must prepare both before
// the first call of SettingsStore::instance(). After that, values change through setValue,
// resetValue, an override or a re-read, and the effect shows in the values, the document text, the
// diagnostics and the engine log. The key states are 0 for no value, 1 for a default, 2 for a
// value from the file and 3 for one from the command line.
class SettingsStoreTest : public ::testing::Test {
protected:
    // A fresh store over `settings` as Settings.ini (none when null).
    SettingsStore& storeWith(const char* settings)
    {
        // The file has to be on disk before the next statement, which creates the store and reads
        // it.
        if (settings != nullptr)
            m_settings.folder.writeFile("Settings.ini", settings);
        return SettingsStore::instance();
    }

    // Destroys the store before and after each test, so a reference returned by storeWith must not
    // be kept beyond the test body.
    Tests::SettingsFixture m_settings;
};

TEST_F(SettingsStoreTest, ReadsValuesKeepingTheFileAsItIs)
{
    // The lower-case names and the missing spaces around the equals sign must survive in the text,
    // although lookups use another spelling.
    const std::string crlf = "[display]\r\ngamma=70\r\n";
    SettingsStore& store = storeWith(crlf.c_str());
    EXPECT_EQ(store.getValue("Display.Gamma"), "70");
    EXPECT_EQ(store.keyState("Display.Gamma"), 2);
    EXPECT_EQ(store.document(SETTINGS_FILE_USER).lineEnd(), "\r\n");
    EXPECT_EQ(store.document(SETTINGS_FILE_USER).text(), crlf);
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_USER));

    struct Case {
        std::string text;
        const char* gamma;
        const char* lineEnd;
    };
    // The byte order mark must not hide the first section, yet it stays in the text. In the last
    // case the key stands three times, twice in one section and once in a later section of the
    // same name, and the last line wins: 40, 45, then 48.
    const Case cases[] = {
        {"[Display]\nGamma = 40\n", "40", "\n"},
        {"\xEF\xBB\xBF[Display]\r\nGamma = 40\r\n", "40", "\r\n"},
        {"[Display]\nGamma = 40\nGamma = 45\n[Other]\n[display]\nGamma = 48\n", "48", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SettingsDocument document;
        SettingsUnparsedLines unparsed;
        document.parse(c.text, &unparsed);
        EXPECT_TRUE(unparsed.empty());
        EXPECT_EQ(document.lineEnd(), c.lineEnd);
        EXPECT_EQ(document.findValue("DISPLAY", "gamma"), c.gamma);
        EXPECT_EQ(document.text(), c.text);
    }
}

TEST_F(SettingsStoreTest, ReportsEachProblemAndKeepsTheLines)
{
    const std::string text = "Gamma = 40\n"
                             "[General]\n"
                             "just text\n"
                             "CampaignDifficulty = 5\n"
                             "[Display]\n"
                             "VSync = maybe\n"
                             " = 5\n"
                             "Gamma = 50 ; brighter\n"
                             "[Lan]\n"
                             "UserName = Ann\n";
    SettingsStore& store = storeWith(nullptr);
    SettingsDiagnostics diagnostics;
    // Takes the text as an argument, so the lines are checked without any Settings.ini on disk.
    readSettingsFiles(store, SETTINGS_FILE_USER, text, &diagnostics);
    const std::vector<std::string> expected = {
        "Settings.ini line 3: not understood, kept: just text",
        "Settings.ini line 7: not understood, kept:  = 5",
        "Settings.ini General.CampaignDifficulty = 5: out of range, using 2",
        "Settings.ini Display.Gamma = 50 ; brighter: invalid, ignored",
        "Settings.ini Display.VSync = maybe: invalid, ignored",
        "Settings.ini [] Gamma: unknown, kept",
        "Settings.ini [Lan] UserName: unknown, kept",
    };
    EXPECT_EQ(diagnostics, expected);
    // The value in effect is the limit 2, while the text checked below still holds the 5 that was
    // written.
    EXPECT_EQ(store.getValue("General.CampaignDifficulty"), "2");
    EXPECT_EQ(store.getValue("Display.VSync"), "yes");
    // State 1 and not 2: an invalid line counts as no stored value, so the default applies.
    EXPECT_EQ(store.keyState("Display.VSync"), 1);
    EXPECT_EQ(store.getValue("Display.Gamma"), "50"); // the default: the line was invalid
    EXPECT_FALSE(store.hasStoredValue("Lan.UserName"));
    EXPECT_EQ(store.document(SETTINGS_FILE_USER).text(), text);

    // Without a list nothing is built, and the values are the same.
    readSettingsFiles(store, SETTINGS_FILE_USER, text, nullptr);
    EXPECT_EQ(store.getValue("General.CampaignDifficulty"), "2");
}

// The engine-log lines written since `before` lines ago that contain `text`.
std::size_t loggedSince(const std::vector<std::string>& before, std::string_view text)
{
    // Finds where the old log ended by searching backwards for its last line, and counts only what
    // follows. With ten lines now and the old last line at index 6, the distance to rend() is 7,
    // so counting starts at index 7. If that line is no longer among the recent ones, all lines
    // are counted.
    const std::vector<std::string> now = theEngineLog().recentLines();
    std::size_t first = 0;
    if (!before.empty()) {
        const auto last = std::find(now.rbegin(), now.rend(), before.back());
        first = last == now.rend() ? 0 : std::size_t(now.rend() - last);
    }
    return std::size_t(std::count_if(now.begin() + std::ptrdiff_t(first), now.end(),
                                     [text](const std::string& line) { return line.find(text) != std::string::npos; }));
}

TEST_F(SettingsStoreTest, CreationLogsEachProblemWithItsLineAndABoundPerFile)
{
    std::string text = "[General]\nCampaignDifficulty = 5\n[Display]\nVSync = maybe\n";
    // Together with the two bad values above this makes 32 problems. The log takes 20 for the
    // file, so 2 + 18 are written out and one line sums up the other 12.
    for (int i = 0; i < 30; ++i)
        text += "Unknown" + std::to_string(i) + " = 1\n";
    // The text is UTF-16 with its byte order mark. The length 16 is given because the zero bytes
    // would otherwise end the string early.
    m_settings.folder.writeFile("State.ini", std::string("\xFF\xFE[\0L\0a\0n\0]\0\r\0\n\0", 16));
    // Must be taken before storeWith, because the problems are logged while the store is created.
    const std::vector<std::string> before = theEngineLog().recentLines();
    storeWith(text.c_str());
    EXPECT_EQ(loggedSince(before, "Settings.ini General.CampaignDifficulty = 5: out of range, using 2 (line 2)"), 1u);
    EXPECT_EQ(loggedSince(before, "Settings.ini Display.VSync = maybe: invalid, ignored (line 4)"), 1u);
    EXPECT_EQ(loggedSince(before, "Settings.ini [Display] Unknown"), 18u); // 20 in all for the file
    EXPECT_EQ(loggedSince(before, "Settings.ini: 12 more settings problems not logged"), 1u);
    EXPECT_EQ(loggedSince(before, "State.ini: not UTF-8 text"), 1u);

    SettingsDiagnostics diagnostics;
    // Without a line feed the three lines read as one, so this message has to come first to
    // explain whatever follows it.
    readSettingsFiles(SettingsStore::instance(), SETTINGS_FILE_USER, "[Display]\rGamma = 60\rVSync = no\r",
                      &diagnostics);
    ASSERT_FALSE(diagnostics.empty());
    EXPECT_EQ(diagnostics[0], "Settings.ini: lines end in carriage returns only: the file reads as one line");
}

TEST_F(SettingsStoreTest, LongTextsAreCutAndNeverStopStartUp)
{
    const std::string mods = "[Mods]\nActive = " + std::string(70000, 'm') + "\n";
    const std::vector<std::string> before = theEngineLog().recentLines();
    SettingsStore& store = storeWith(mods.c_str());
    EXPECT_EQ(store.getValue("Mods.Active").size(), MaxSettingsTextBytes);
    EXPECT_EQ(loggedSince(before, "Mods.Active = mmmm"), 1u);
    // The limit is 4096 bytes, and the cut is logged with the line of the key, here the second.
    EXPECT_EQ(loggedSince(before, ": too long, cut to 4096 bytes (line 2)"), 1u);

    // A list keeps whole items; a text is cut at a character boundary.
    std::string list;
    // Each item takes 9 bytes with its semicolon, so 455 items fill 4095 bytes. A plain cut at
    // 4096 would leave a stray "1" as the last item, which the check on the ending would catch.
    while (list.size() < MaxSettingsTextBytes + 100)
        list += "10.0.0.1;";
    ASSERT_TRUE(store.setValue("Lan.RemoteIPs", list));
    const std::string kept = store.getValue("Lan.RemoteIPs");
    EXPECT_LE(kept.size(), MaxSettingsTextBytes);
    EXPECT_TRUE(kept.ends_with(";10.0.0.1"));
    // 4095 letters and a two-byte character make 4097 bytes. Cutting at 4096 would split the
    // character, so it is dropped whole and 4095 bytes remain.
    ASSERT_TRUE(store.setValue("Mods.Active", std::string(MaxSettingsTextBytes - 1, 'a') + "\xC3\xA9"));
    EXPECT_EQ(store.getValue("Mods.Active").size(), MaxSettingsTextBytes - 1);
}

TEST_F(SettingsStoreTest, OnlyRegularFilesOfBoundedSizeAreRead)
{
    // A pipe would block the start and a device would fill memory; an oversized file is no settings file.
    ASSERT_EQ(::mkfifo(m_settings.settingsPath().c_str(), 0600), 0);
    // The semicolons alone reach the limit, so the lines before them push the file over it. The
    // user name at the start would show up below if the first part were read after all.
    m_settings.folder.writeFile("State.ini", "[Lan]\nUserName = Anna\n" + std::string(MaxSettingsFileBytes, ';'));
    const std::vector<std::string> before = theEngineLog().recentLines();
    SettingsStore& store = SettingsStore::instance();
    EXPECT_EQ(loggedSince(before, m_settings.settingsPath() + " not read: not a regular file"), 1u);
    EXPECT_EQ(loggedSince(before, m_settings.statePath() + " not read: larger than 4194304 bytes"), 1u);
    EXPECT_FALSE(store.hasStoredValue("Lan.UserName"));
    // Neither is written over.
    ASSERT_TRUE(store.setValue("Display.Gamma", "60"));
    SettingsStore::save();
    struct stat info {};
    // stat looks at the pipe without opening it. Reading it back as a file would block, as nothing
    // writes to it.
    ASSERT_EQ(::stat(m_settings.settingsPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_GT(std::filesystem::file_size(m_settings.statePath()), MaxSettingsFileBytes);
}

TEST_F(SettingsStoreTest, KeyStatesFollowDefaultsFileValuesAndOverrides)
{
    SettingsStore& store = storeWith("[Display]\r\nRenderScale = 1.5\r\n");
    // This key has no default, so with nothing in the file it has state 0 and an empty value. An
    // unknown key looks the same, so state 0 does not tell the two apart.
    EXPECT_EQ(store.keyState("Detail.WaterQuality"), 0);
    EXPECT_EQ(store.getValue("Detail.WaterQuality"), "");
    EXPECT_EQ(store.keyState("General.Language"), 1);
    EXPECT_EQ(store.keyState("Foo.Bar"), 0);
    EXPECT_EQ(store.getValue("Foo.Bar"), "");
    EXPECT_FALSE(store.setValue("Foo.Bar", "1"));
    // Written out, the line breaks would turn the rest of the value into a section and a key of
    // their own. The whole value is refused, not just shortened.
    EXPECT_FALSE(store.setValue("General.Language", "german\n[Display]\nGamma = 100"));
    EXPECT_EQ(store.keyState("General.Language"), 1);
    EXPECT_TRUE(store.document(SETTINGS_FILE_USER).text().find("german") == std::string::npos);
    EXPECT_FALSE(store.settingNeedsRestart("Foo.Bar"));

    // A re-read replaces the earlier lines instead of adding to them, so the 1.5 is gone and the
    // state falls back to 0.
    readSettingsFiles(store, SETTINGS_FILE_USER, "", nullptr);
    EXPECT_EQ(store.keyState("Display.RenderScale"), 0);
    readSettingsFiles(store, SETTINGS_FILE_USER, "[Display]\nRenderScale = 1.5\n", nullptr);
    EXPECT_EQ(store.keyState("Display.RenderScale"), 2);
    // With a store in place the override takes effect at once, with no waiting list. It hides the
    // 1.5 from the file but does not replace it.
    setSettingFromCommandLine("Display.RenderScale", "0.75");
    EXPECT_EQ(store.keyState("Display.RenderScale"), 3);
    EXPECT_TRUE(store.isFromCommandLine("display.renderscale"));
    EXPECT_EQ(store.getValue("Display.RenderScale"), "0.75");
    EXPECT_EQ(store.getStoredValue("Display.RenderScale"), "1.5");
}

TEST_F(SettingsStoreTest, PendingOverridesWaitForTheStore)
{
    {
        std::string key = "Display.Gamma"; // the command line passes views of temporaries
        setSettingFromCommandLine(key, "30");
        // Overwrites the characters in place. A pending entry that only pointed at them would now
        // name a key of x's.
        key.assign(key.size(), 'x');
    }
    const std::string longValue(100, 'm');
    // With Display.Gamma these seven keys make eight, which fills the list of pending overrides.
    const char* const others[] = {"Detail.WaterQuality",   "Detail.TerrainAnisotropy", "Display.RenderScale",
                                  "Display.RenderBackend", "Detail.D3D11Effects",      "Mods.Active",
                                  "General.Language"};
    const char* const values[] = {"1", "8", "0.75", "vulkan", "fxaa", "x", "german"};
    for (int i = 0; i < 7; ++i)
        setSettingFromCommandLine(others[i], values[i]);
    // The list is full, so this one is dropped and the key keeps state 1 below. The repeat after
    // it still works, because it reuses the entry of its key.
    setSettingFromCommandLine("Network.IPAddress", "10.0.0.9"); // a ninth key
    setSettingFromCommandLine("Mods.Active", longValue);        // a repeat replaces

    SettingsStore& store = storeWith("[Display]\nGamma = 70\n");
    EXPECT_EQ(store.getValue("Display.Gamma"), "30");
    EXPECT_EQ(store.getStoredValue("Display.Gamma"), "70");
    EXPECT_EQ(store.keyState("Detail.D3D11Effects"), 3);
    EXPECT_EQ(store.keyState("General.Language"), 3);
    EXPECT_EQ(store.keyState("Network.IPAddress"), 1);
    // A pending value keeps at most 63 characters, so 100 letters become 63.
    EXPECT_EQ(store.getValue("Mods.Active"), longValue.substr(0, 63));
    // The overrides are the start values: nothing needs a restart.
    EXPECT_FALSE(store.settingNeedsRestart("Detail.WaterQuality"));

    SettingsDiagnostics diagnostics;
    EXPECT_FALSE(store.applyCommandLineOverride("Foo.Bar", "1", &diagnostics));
    EXPECT_FALSE(store.applyCommandLineOverride("Display.VSync", "maybe", &diagnostics));
    // An override out of range is still applied, at the limit 60, and reported. Only an unknown
    // key or an invalid value returns false.
    EXPECT_TRUE(store.applyCommandLineOverride("Lan.GracePeriod", "90", &diagnostics));
    EXPECT_EQ(diagnostics, (std::vector<std::string>{"command line Foo.Bar = 1: invalid, ignored",
                                                     "command line Display.VSync = maybe: invalid, ignored",
                                                     "command line Lan.GracePeriod = 90: out of range, using 60"}));

    // Destroying the store empties the list.
    SettingsStore::destroyInstance();
    // The file still says 70, so state 2 shows that the new store found no override waiting.
    EXPECT_EQ(SettingsStore::instance().keyState("Display.Gamma"), 2);
}

TEST_F(SettingsStoreTest, OverridesAreNeverWritten)
{
    setSettingFromCommandLine("Display.Gamma", "30");
    SettingsStore& store = storeWith(nullptr);
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_USER));
    // Saving with nothing changed succeeds and creates no file, even though an override is in
    // effect.
    EXPECT_TRUE(SettingsStore::save());
    EXPECT_FALSE(std::filesystem::exists(m_settings.settingsPath()));

    // Under an override a set value changes the file, not the value in effect.
    EXPECT_TRUE(store.setValue("Display.Gamma", "60"));
    EXPECT_EQ(store.getValue("Display.Gamma"), "30");
    EXPECT_TRUE(SettingsStore::save());
    // Parses the file from disk again, so the check does not rest on what the store holds in
    // memory.
    SettingsDocument written;
    written.parse(Tests::readFileText(m_settings.settingsPath()));
    EXPECT_EQ(written.findValue("Display", "Gamma"), "60");
}

TEST_F(SettingsStoreTest, RestartCheckComparesWithTheStartValue)
{
    SettingsStore& store = storeWith(nullptr);
    EXPECT_FALSE(store.settingNeedsRestart("Display.VSync"));
    ASSERT_TRUE(store.setValue("Display.VSync", "no"));
    EXPECT_TRUE(store.settingNeedsRestart("Display.VSync"));
    // Normalises to "yes", the start value. The check compares values, so going back to the start
    // clears the need for a restart.
    ASSERT_TRUE(store.setValue("Display.VSync", "YES"));
    EXPECT_FALSE(store.settingNeedsRestart("Display.VSync"));
    ASSERT_TRUE(store.setValue("Effects.TerrainNormal", "2")); // mark 2: never remembered
    EXPECT_FALSE(store.settingNeedsRestart("Effects.TerrainNormal"));
}

TEST_F(SettingsStoreTest, ListenersHearEachChangeWhileTheyLive)
{
    SettingsStore& store = storeWith(nullptr);
    int calls = 0;
    // The test holds the only lasting owner. The store must not keep the listener alive, or the
    // reset at the end would not silence it.
    auto listener = std::make_shared<SettingsListener>([&calls] { ++calls; });
    ASSERT_TRUE(store.addListener("display.gamma", listener));
    EXPECT_FALSE(store.addListener("Foo.Bar", listener));

    store.setValue("Display.Gamma", "60");
    EXPECT_EQ(calls, 1);
    store.setValue("Display.Gamma", "+60"); // the same value
    store.setValue("Display.Gamma", "abc"); // invalid
    store.setValue("Display.VSync", "no");  // another key
    EXPECT_EQ(calls, 1);
    // Listeners follow the value in effect, not its source: it was 60 from the file and is now 60
    // from the command line.
    store.applyCommandLineOverride("Display.Gamma", "60", nullptr); // the value in effect stays 60
    EXPECT_EQ(calls, 1);
    store.applyCommandLineOverride("Display.Gamma", "20", nullptr);
    EXPECT_EQ(calls, 2);
    // Removes the stored 60, but the override of 20 still decides, so there is no change to hear.
    store.resetValue("Display.Gamma"); // the override stays in effect
    EXPECT_EQ(calls, 2);
    readSettingsFiles(store, SETTINGS_FILE_USER, "", nullptr);
    EXPECT_EQ(calls, 2);

    listener.reset();
    // The value does change here, from 20 to 25. The count stays at 2 only because the listener is
    // gone.
    store.applyCommandLineOverride("Display.Gamma", "25", nullptr);
    EXPECT_EQ(calls, 2);
}

} // namespace
