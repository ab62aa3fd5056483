// Writing settings: the line changes of setKey and removeKey, the headers of new files, the save
// with its refusals and failures, and folding a reader's changes into a re-read file.

#include "GameEngine/Settings/SettingsFiles.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

// The lines of `text` (LF ends) after `change` is applied to its image.
template <typename Change>
std::string changed(const std::string& text, Change&& change)
{
    // Works on a document in memory, without store or disk. Returning the whole text lets the
    // callers also notice changes to lines that should have been left alone.
    SettingsDocument document;
    document.parse(text);
    change(document);
    return document.text();
}

TEST(SettingsDocument, SetKeyChangesOneLineOrAddsLinesWhereTheyBelong)
{
    // Passes the same comment in every case, so the expected texts show that it is added only with
    // a new key line, never above one that already exists.
    const auto setGamma = [](SettingsDocument& document) {
        document.setKey("Display", "Gamma", "60", "Brightness 0..100, 50 is neutral");
    };
    struct Case {
        const char* before;
        const char* after;
    };
    // Of two lines for one key the last is the one that counts when reading, so changing the first
    // would have no effect on the value.
    const Case cases[] = {
        // The file's own spelling stays; only the last of two lines changes.
        {"[display]\ngamma = 70\n", "[display]\ngamma = 60\n"},
        {"[Display]\nGamma=1\nGAMMA = 2\n", "[Display]\nGamma=1\nGAMMA = 60\n"},
        // A new key goes after the section's last line that is not blank.
        {"[Display]\nVSync = no\n\n\n[General]\n",
         "[Display]\nVSync = no\n; Brightness 0..100, 50 is neutral\nGamma = 60\n\n\n[General]\n"},
        {"[Display]\n\n[General]\n", "[Display]\n; Brightness 0..100, 50 is neutral\nGamma = 60\n\n[General]\n"},
        // A new section: after a blank line, which a last comment or key line gets first.
        {"; mine\n", "; mine\n\n[Display]\n; Brightness 0..100, 50 is neutral\nGamma = 60\n"},
        {"; mine\n\n", "; mine\n\n[Display]\n; Brightness 0..100, 50 is neutral\nGamma = 60\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(changed(c.before, setGamma), c.after) << c.before;

    // Without a comment only the key line is added.
    EXPECT_EQ(changed("[Display]\n", [](SettingsDocument& d) { d.setKey("Display", "Gamma", "1", ""); }),
              "[Display]\nGamma = 1\n");
}

TEST(SettingsDocument, RemoveKeyTakesItsOwnCommentsAlong)
{
    // Both Gamma lines of the section go, whatever their case. Only a comment with exactly the
    // row's text goes along, so the user's own note stays, and so does the same pair of lines
    // under [General].
    const std::string before = "[Display]\n"
                               "; Brightness 0..100, 50 is neutral\n"
                               "Gamma = 60\n"
                               "; my own note\n"
                               "gamma = 70\n"
                               "VSync = no\n"
                               "[General]\n"
                               "; Brightness 0..100, 50 is neutral\n"
                               "Gamma = 1\n";
    const std::string after = "[Display]\n"
                              "; my own note\n"
                              "VSync = no\n"
                              "[General]\n"
                              "; Brightness 0..100, 50 is neutral\n"
                              "Gamma = 1\n";
    EXPECT_EQ(changed(before,
                      [](SettingsDocument& d) { d.removeKey("display", "GAMMA", "Brightness 0..100, 50 is neutral"); }),
              after);
}

// Gives each test an empty folder and no store, so a file found there was put there by the test or
// by the save it checks.
class SettingsWriterTest : public ::testing::Test {
protected:
    Tests::SettingsFixture m_settings;
};

TEST_F(SettingsWriterTest, NewFilesGetTheirHeaderAndTheRowComments)
{
    SettingsStore& store = SettingsStore::instance();
    ASSERT_TRUE(store.setValue("Display.Gamma", "60"));
    ASSERT_TRUE(store.setValue("Display.VSync", "no"));
    ASSERT_TRUE(store.setValue("Lan.Color", "3"));
    ASSERT_TRUE(SettingsStore::save());
    // Compares the file byte for byte: the header, a blank line, then the section with each row's
    // comment above its key. A file without earlier line ends to follow gets CRLF.
    EXPECT_EQ(Tests::readFileText(m_settings.settingsPath()),
              "; Orvane settings. Written by the game; your own comments and unknown keys are kept.\r\n"
              "\r\n"
              "[Display]\r\n"
              "; Brightness 0..100, 50 is neutral\r\n"
              "Gamma = 60\r\n"
              "; Wait for the display refresh\r\n"
              "VSync = no\r\n");
    // One save writes both files. The row of each key decides which one it goes to, so Lan.Color
    // lands here and not in Settings.ini.
    EXPECT_EQ(Tests::readFileText(m_settings.statePath()),
              "; Orvane state: what the game remembers between starts. Written by the game.\r\n"
              "\r\n"
              "[Lan]\r\n"
              "; Player color, -1: random\r\n"
              "Color = 3\r\n");
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_USER));
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_STATE));
}

TEST_F(SettingsWriterTest, OnlyChangesAreWritten)
{
    const std::string original = "[display]\r\ngamma = 70\r\n; keep me\r\nFoo = bar\r\n";
    m_settings.folder.writeFile("Settings.ini", original);
    SettingsStore& store = SettingsStore::instance();
    // Setting the value already stored must not mark the file as changed, or saving would rewrite
    // it for nothing.
    ASSERT_TRUE(store.setValue("Display.Gamma", "70"));
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_USER));
    store.resetValue("Display.VSync"); // no stored value: nothing happens
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_USER));
    // With the file gone, a save that wrote in spite of having no change would give itself away by
    // creating it again.
    std::filesystem::remove(m_settings.settingsPath());
    EXPECT_TRUE(SettingsStore::save());
    EXPECT_FALSE(std::filesystem::exists(m_settings.settingsPath()));

    ASSERT_TRUE(store.setValue("Display.Gamma", "60"));
    store.resetValue("General.Language");
    ASSERT_TRUE(SettingsStore::save());
    // The file was deleted above, so the comment and the unknown key can only come from the
    // document the store kept in memory. Only the Gamma line differs from the original, and
    // resetting the unset language added nothing.
    EXPECT_EQ(Tests::readFileText(m_settings.settingsPath()), "[display]\r\ngamma = 60\r\n; keep me\r\nFoo = bar\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_settings.settingsPath() + ".tmp"));
}

TEST_F(SettingsWriterTest, RefusedAndFailedSavesKeepTheChange)
{
    SettingsStore& store = SettingsStore::instance();
    ASSERT_TRUE(store.setValue("Display.Gamma", "60"));

    // A test or automation run writes nothing.
    m_settings.source.noSave = true;
    // A refused save returns false and leaves the file marked as changed, so the value is not lost
    // for a later save.
    EXPECT_FALSE(SettingsStore::save());
    EXPECT_FALSE(std::filesystem::exists(m_settings.settingsPath()));
    EXPECT_TRUE(store.isDirty(SETTINGS_FILE_USER));
    m_settings.source.noSave = false;

    // A folder in the way cannot be replaced.
    m_settings.folder.writeFile("Settings.ini/inside.txt", "x");
    // The folder appeared after the store was created, so this failure comes while writing and not
    // from the first read. That is why a later save may still succeed.
    EXPECT_FALSE(SettingsStore::save());
    EXPECT_TRUE(store.isDirty(SETTINGS_FILE_USER));
    EXPECT_TRUE(std::filesystem::is_directory(m_settings.settingsPath()));
    EXPECT_FALSE(std::filesystem::exists(m_settings.settingsPath() + ".tmp"));

    std::filesystem::remove_all(m_settings.settingsPath());
    // The same change is written without being set again, because the failed saves left it
    // pending.
    EXPECT_TRUE(SettingsStore::save());
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_USER));
    SettingsDocument written;
    written.parse(Tests::readFileText(m_settings.settingsPath()));
    EXPECT_EQ(written.findValue("Display", "Gamma"), "60");
}

TEST_F(SettingsWriterTest, MissingFolderOrUnreadableFileIsNeverReplaced)
{
    {
        // This folder is never created, and the save must fail instead of creating it.
        Tests::FolderSettingsSource gone(m_settings.folder.path("gone/"));
        setSettingsSource(&gone);
        SettingsStore& store = SettingsStore::instance();
        ASSERT_TRUE(store.setValue("Display.Gamma", "60"));
        EXPECT_FALSE(SettingsStore::save());
        EXPECT_TRUE(store.isDirty(SETTINGS_FILE_USER));
        // The store and the pointer to the source must both be let go before the block ends, as
        // the source is a local object. The next instance() then works with the fixture's folder
        // again.
        SettingsStore::destroyInstance();
        setSettingsSource(&m_settings.source);
    }

    // Settings.ini exists but cannot be read (here: a folder): the run keeps away from it.
    m_settings.folder.makeFolder("Settings.ini");
    // The store has to be created while the folder is in the way, since it decides during this
    // first read to leave the file alone.
    SettingsStore& store = SettingsStore::instance();
    ASSERT_TRUE(store.setValue("Display.Gamma", "60"));
    // The path is free now, so a save could succeed. It must still refuse, because the content
    // that was there was never read.
    std::filesystem::remove(m_settings.settingsPath());
    EXPECT_FALSE(SettingsStore::save());
    EXPECT_FALSE(std::filesystem::exists(m_settings.settingsPath()));
    EXPECT_TRUE(store.isDirty(SETTINGS_FILE_USER));
}

TEST(SettingsFiles, ReadWholeFileTellsMissingFromUnreadable)
{
    Tests::TempFolder folder;
    SettingsFileState state{};
    // The length 3 keeps the zero byte in the text, which shows that reading does not stop at it.
    EXPECT_EQ(readWholeFile(folder.writeFile("a.ini", std::string("x\0y", 3)), &state), std::string("x\0y", 3));
    EXPECT_EQ(state, SettingsFileState::Read);
    EXPECT_EQ(readWholeFile(folder.path("none.ini"), &state), "");
    EXPECT_EQ(state, SettingsFileState::Missing);
    // A missing and an unreadable file both return empty text, so only the state tells the caller
    // whether it may create the file.
    EXPECT_EQ(readWholeFile(folder.makeFolder("dir.ini"), &state), "");
    EXPECT_EQ(state, SettingsFileState::Unreadable);
}

TEST(SettingsFiles, ApplySectionChangesFoldsOnlyWhatTheReaderChanged)
{
    using Map = std::map<std::string, std::string>;
    const Map base = {{"a", "1"}, {"b", "2"}};
    Map target = {{"a", "9"}, {"b", "2"}, {"d", "5"}};
    // The first map is what the reader started from, the second what it has now, and the target is
    // the re-read file. The reader left a alone, so the file's 9 stays. It changed b to 3 and
    // added c, so both are carried over, and d, which it never saw, is kept.
    applySectionChanges(base, {{"a", "1"}, {"b", "3"}, {"c", "4"}}, target);
    EXPECT_EQ(target, (Map{{"a", "9"}, {"b", "3"}, {"c", "4"}, {"d", "5"}}));

    target = {{"a", "9"}, {"b", "2"}, {"d", "5"}};
    // The reader no longer has b, which was in the base, so b is removed from the target. Again d
    // stays, because the reader never had it.
    applySectionChanges(base, {{"a", "1"}}, target);
    EXPECT_EQ(target, (Map{{"a", "9"}, {"d", "5"}}));

    // An emptied value removes the key; an empty base value counts as none.
    target = {{"a", "9"}, {"e", "7"}};
    // The key e is empty before and after, so the reader changed nothing and the 7 in the file
    // stays. The key a went from 1 to empty, which removes it even though the file says 9.
    applySectionChanges({{"a", "1"}, {"e", ""}}, {{"a", ""}, {"e", ""}}, target);
    EXPECT_EQ(target, (Map{{"e", "7"}}));
}

} // namespace
