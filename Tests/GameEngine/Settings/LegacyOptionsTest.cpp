// The import of the old option files into a new settings store, and the text forms they use.

#include "GameEngine/Settings/LegacyOptions.h"
#include "GameEngine/Settings/SettingsTextCodecs.h"
#include "Platform/Os/PathEncoding.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Looks below the folder named in the environment, or below the current folder if the variable is
// not set. Tests run from elsewhere need the variable.
std::string fixture(const char* name)
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    return Tests::readFileText(std::string(root != nullptr ? root : ".") +
                               "/Tests/Fixtures/GameEngine/Settings/Legacy/" + name);
}

class LegacyImportTest : public ::testing::Test {
protected:
    Tests::SettingsFixture m_settings;
};

TEST_F(LegacyImportTest, ImportsEachKnownValueAndReportsTheRest)
{
    SettingsStore& store = SettingsStore::instance();
    SettingsDiagnostics diagnostics;
    // The store was created above with no old files in its folder, so this direct call is the one
    // import that happens. The texts are passed in a fixed order: options, network, skirmish.
    importLegacyOptions(store, {fixture("Options.ini"), fixture("Network.ini"), fixture("Skirmish.ini")}, &diagnostics);
    // The reports for known keys come first, file by file, and the keys nobody takes follow at the
    // end. The comparison checks that order too. The first literal is split because a hex escape
    // would otherwise take the "a" of "ais" as a further digit.
    const std::vector<std::string> expected = {
        "Options.ini Language -> Settings.ini General.Language = fran\xC3\xA7"
        "ais",
        "Options.ini Resolution -> Settings.ini Display.Resolution = 1024 768",
        "Options.ini Gamma = abc: invalid, not imported",
        "Options.ini ScrollFactor -> Settings.ini Controls.ScrollFactor = 100 (out of range, limited)",
        "Options.ini HardwareHintShown -> State.ini Hints.HardwareHintShown = yes",
        "Network.ini UserName -> State.ini Lan.UserName = Anna",
        "Network.ini Color -> State.ini Lan.Color = 4",
        "Network.ini Map -> State.ini Lan.Map = Maps",
        "Network.ini RemoteIP -> State.ini Lan.RemoteIPs = 10.0.0.1;10.0.0.3",
        "Skirmish.ini UserName -> State.ini Skirmish.UserName = Ann\xC3\xA9 B",
        "Skirmish.ini Map -> State.ini Skirmish.Map = Maps\\Caf\xC3\xA9 Hills",
        "Skirmish.ini StartingCash -> State.ini Skirmish.StartingCash = 10000",
        "Options.ini Foo: unknown, not imported",
        "Options.ini TextureFilter: no reader any more, not imported",
    };
    EXPECT_EQ(diagnostics, expected);
    // The file's "abc" was refused, so the key still gives its default.
    EXPECT_EQ(store.getValue("Display.Gamma"), "50");
    EXPECT_FALSE(store.hasStoredValue("Lan.GracePeriod")); // an empty value is no value

    // Without the count the list stops at the first missing item.
    LegacyKeys used;
    const SettingsKeyDef& remoteIPs = *findSettingsKey("Lan.RemoteIPs");
    // Item 1 is missing, so item 2 is not taken. The count key is listed as used although the
    // input does not have it.
    EXPECT_EQ(buildLegacyList(remoteIPs, {{"RemoteIP0", "10.0.0.1"}, {"RemoteIP2", "10.0.0.3"}}, used), "10.0.0.1");
    EXPECT_EQ(used, (LegacyKeys{"NumRemoteIPs", "RemoteIP0"}));
    used.clear();
    // A negative count is treated like a missing one: the items are read until one is missing.
    EXPECT_EQ(buildLegacyList(remoteIPs, {{"NumRemoteIPs", "-2"}, {"RemoteIP0", "a"}, {"RemoteIP1", "b"}}, used),
              "a;b");
    // An empty value, a line without a key and a line without "=" give nothing, and the later of
    // two equal keys counts.
    EXPECT_EQ(parseLegacyFile("UserName =\nColor = 1\nColor = 2\n=3\nx"), (LegacyValues{{"Color", "2"}}));
}

TEST_F(LegacyImportTest, RunsOnceWhenSettingsIniIsMissing)
{
    // The files must be in place before the first call of instance(), because the import happens
    // when the store is created.
    m_settings.folder.writeFile("Options.ini", fixture("Options.ini"));
    m_settings.folder.writeFile("Network.ini", fixture("Network.ini"));
    m_settings.folder.writeFile("State.ini", "[Lan]\r\nColor = 7\r\nMap = Old\r\n");
    SettingsStore& store = SettingsStore::instance();
    EXPECT_EQ(store.getValue("Lan.Color"), "4"); // the imported value wins over State.ini's
    EXPECT_EQ(store.getValue("Display.Resolution"), "1024 768");
    ASSERT_TRUE(SettingsStore::save());

    // The new Settings.ini lists its sections in table order.
    SettingsDocument written;
    written.parse(Tests::readFileText(m_settings.settingsPath()));
    std::vector<std::string> sections;
    for (const SettingsLine& line : written.lines())
        if (line.kind == SETTINGS_LINE_SECTION)
            sections.push_back(line.section);
    // Lan and Hints are absent because their keys belong in State.ini.
    EXPECT_EQ(sections, (std::vector<std::string>{"General", "Display", "Controls"}));
    EXPECT_EQ(written.lines().front().text,
              "; Orvane settings. Written by the game; your own comments and unknown keys are kept.");

    // Settings.ini exists now: the next store does not import, the old files stay as they were.
    m_settings.folder.writeFile("Options.ini", "Gamma = 10\r\n");
    // Without this, instance() would return the store already in memory and the files would not be
    // read again.
    SettingsStore::destroyInstance();
    EXPECT_EQ(SettingsStore::instance().getValue("Display.Gamma"), "50");
    EXPECT_EQ(Tests::readFileText(m_settings.folder.path("Network.ini")), fixture("Network.ini"));
}

TEST_F(LegacyImportTest, OptionsIniComesFromTheOldProgramsFolderWhenTheUserDataFolderHasNone)
{
    // Has to be set before the store is created below. The path needs its closing slash, since
    // makeFolder's result is given one here.
    m_settings.source.legacyFolder = m_settings.folder.makeFolder("old") + "/";
    m_settings.folder.writeFile("old/Options.ini", "Gamma = 70\r\n");
    m_settings.folder.writeFile("old/Network.ini", "Color = 3\r\n"); // read from the user data folder only
    SettingsStore& store = SettingsStore::instance();
    EXPECT_EQ(store.getValue("Display.Gamma"), "70");
    // The default: the old folder's Network.ini would have given 3.
    EXPECT_EQ(store.getValue("Lan.Color"), "-1");

    // Nothing has been saved, so Settings.ini is still missing and the new store imports again.
    // This time the user data folder has its own Options.ini, which goes before the old program's.
    SettingsStore::destroyInstance();
    m_settings.folder.writeFile("Options.ini", "Gamma = 20\r\n");
    EXPECT_EQ(SettingsStore::instance().getValue("Display.Gamma"), "20");
}

TEST_F(LegacyImportTest, AnImportThatSetsNothingWritesNothing)
{
    // One unknown key and one invalid value, so nothing reaches the store. Saving then succeeds
    // without creating either file.
    m_settings.folder.writeFile("Options.ini", "Foo = 1\r\nGamma = abc\r\n");
    SettingsStore& store = SettingsStore::instance();
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_USER));
    EXPECT_FALSE(store.isDirty(SETTINGS_FILE_STATE));
    EXPECT_TRUE(SettingsStore::save());
    EXPECT_FALSE(std::filesystem::exists(m_settings.settingsPath()));
    EXPECT_FALSE(std::filesystem::exists(m_settings.statePath()));
}

TEST(LegacyTextForms, ConvertAsTheOldFilesWroteThem)
{
    // Byte 0x80 is the euro sign in Windows-1252, U+20AC, which takes three bytes in UTF-8.
    EXPECT_EQ(windows1252ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(utf8ToWindows1252("\xE2\x82\xAC"), "\x80");
    // Windows-1252 gives these five bytes no character. They become the code point of the same
    // number, which lets the round trip over all 256 bytes below come out unchanged.
    for (const unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string byte(1, static_cast<char>(undefined));
        EXPECT_EQ(decodeUtf8(windows1252ToUtf8(byte)), std::u32string(1, undefined));
    }
    // A character the old code page lacks turns into a question mark and cannot be recovered.
    EXPECT_EQ(utf8ToWindows1252("\xE4\xB8\xAD"), "?"); // a CJK character
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(everyByte)), everyByte);

    // The underscore starts an escape, so it must be escaped itself. Each unit is written low byte
    // first: 5F, then 00.
    EXPECT_EQ(encodeEscapedUtf16("_"), "_5F_00");
    EXPECT_EQ(decodeEscapedUtf16("A_00n_00n_00a_00"), "Anna");
    EXPECT_EQ(decodeByteEscapes("_4Da_70s"), "Maps");
    // An escape cut off after one digit takes that digit as the value, and one with no digit at
    // all is dropped.
    EXPECT_EQ(decodeByteEscapes("a_4"), "a\x04");
    EXPECT_EQ(decodeByteEscapes("a_"), "a");
    // A character that is no hex digit counts as 0, so "_zz" is a zero byte and "_4g" is 0x40. The
    // length is given because the text starts with a zero byte.
    EXPECT_EQ(decodeByteEscapes("_zz_4g"), std::string("\0\x40", 2));
    EXPECT_EQ(decodeEscapedUtf16("_00_D8A_00"), "\xEF\xBF\xBD"
                                                "A");               // a lone high surrogate
    EXPECT_EQ(decodeEscapedUtf16("B_00_00_00C_00"), "B");           // the first zero unit ends the text
    EXPECT_EQ(decodeEscapedUtf16("B_00C"), "BC");                   // an odd last byte is a unit
    EXPECT_EQ(decodeUtf8("a\xC3"), (std::u32string{U'a', 0xFFFD})); // cut short
    // The broken sequence does not swallow the bracket after it. The lone continuation byte at the
    // end gets a mark of its own.
    EXPECT_EQ(decodeUtf8("\xE2(\xA1"), (std::u32string{0xFFFD, U'(', 0xFFFD}));
    EXPECT_EQ(decodeUtf8("\xC0\x80"), std::u32string(1, 0)); // overlong forms are taken
}

TEST(LegacyTextForms, EscapedUtf16RoundTripsAnyText)
{
    // A fixed seed makes a failing round come up again in the next run.
    std::mt19937 random(7);
    // Covers the escape character itself, UTF-8 lengths from one to four bytes, the highest single
    // unit 0xFFFF, and two characters that need a surrogate pair. Zero is left out because a zero
    // unit ends the text on decoding.
    const char32_t pool[] = {U'a', U'Z', U'0', U' ', U'_', 0xE9, 0x20AC, 0x4E2D, 0x1F600, 0x10FFFF, 0xFFFF};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0; i < 12; ++i)
            Os::appendUtf8(text, pool[random() % std::size(pool)]);
        EXPECT_EQ(decodeEscapedUtf16(encodeEscapedUtf16(text)), text);
    }
}

} // namespace
