// The typed settings accessors: conversions, clamps and fallbacks over values set through the store.

#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/HostInfo.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Gives each test its own settings folder through m_settings. The accessors under test take no
// store argument: they work on the same SettingsStore instance that store() returns.
class SettingsAccessorsTest : public ::testing::Test {
protected:
    SettingsStore& store() { return SettingsStore::instance(); }
    // Sets `key` to `text` in the store, or resets it for null.
    void put(const char* key, const char* text)
    {
        // Null and an empty text are different cases: null removes the value, while an empty text
        // would be offered to the store. A failed ASSERT_TRUE leaves this helper only, and the
        // calling test goes on.
        if (text == nullptr)
            store().resetValue(key);
        else
            ASSERT_TRUE(store().setValue(key, text)) << key << " = " << text;
    }

    Tests::SettingsFixture m_settings;
};

TEST_F(SettingsAccessorsTest, GettersConvertClampAndFallBack)
{
    // The getters return int, bool or floating point. Wrapping them as functions to double lets
    // one table hold them all, with false as 0 and true as 1.
    struct Case {
        const char* key;
        const char* text; // null: no value
        std::function<double()> get;
        double expected;
    };
    // The rows run in order on one store, each replacing the value before it. Render scale is
    // stored in percent: 150 gives 1.5, 300 is limited to 2.0 and 0.1 to 0.5, but 0 gives 1.0 and
    // a missing value -1.0. A template of -2 is kept for skirmish and becomes -1 for LAN. A color
    // too large for an int falls back to -1.
    const Case cases[] = {
        {"Display.AntiAliasing", "1", getAntiAliasing, 4},
        {"Display.AntiAliasing", "2", getAntiAliasing, 8},
        {"Display.AntiAliasing", nullptr, getAntiAliasing, 0},
        {"Display.RenderScale", "150", getRenderScale, 1.5},
        {"Display.RenderScale", "300", getRenderScale, 2.0},
        {"Display.RenderScale", "0.1", getRenderScale, 0.5},
        {"Display.RenderScale", "0", getRenderScale, 1.0},
        {"Display.RenderScale", nullptr, getRenderScale, -1.0},
        {"Detail.ExtraAnimations", "YES", getExtraAnimationsDisabled, false},
        {"Detail.ExtraAnimations", "no", getExtraAnimationsDisabled, true},
        {"Lan.GracePeriod", "90", [] { return getGracePeriod(false); }, 60},
        {"Lan.MaxZoom", "99", [] { return getMaxZoom(false); }, 100},
        {"Lan.PlayerTemplate", "-2", [] { return getPlayerTemplate(false); }, -1},
        {"Skirmish.PlayerTemplate", "-2", [] { return getPlayerTemplate(true); }, -2},
        {"Lan.Color", "99999999999", [] { return getPlayerColor(false); }, -1},
        {"General.CampaignDifficulty", nullptr, getCampaignDifficulty, 1},
        {"Detail.TextureReduction", "-5", getTextureReduction, -5},
        {"Detail.TextureQuality", "UHD", getTextureQuality, 2},
        {"Display.RenderScaleFilter", "cas", getRenderScaleFilter, 2},
        {"Detail.StaticGameLOD", "veryhigh", getStaticGameLOD, 3},
        {"Controls.ScrollFactor", "40", getScrollFactor, 0.4},
        {"Audio.MusicVolume", nullptr, getMusicVolume, 100},
        {"Audio.SFXVolume", "55.5", getSFXVolume, 55.5},
        {"Skirmish.StartingCash", "10000", [] { return getStartingCash(true); }, 10000},
        {"Display.Gamma", nullptr, getGamma, 50},
        {"Detail.WaterQuality", nullptr, getWaterQuality, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.text != nullptr ? c.text : "(none)"));
        put(c.key, c.text);
        // A tolerance is needed because a value such as 0.4 has no exact binary form and differs
        // slightly between float and double.
        EXPECT_NEAR(c.get(), c.expected, 1e-6);
    }

    // The table has no skirmish zoom key: its getter always gives the default.
    EXPECT_FALSE(store().setValue("Skirmish.MaxZoom", "110"));
    EXPECT_EQ(getMaxZoom(true), 100);

    // Empty items between semicolons are dropped, which leaves three. What follows an entry's
    // colon is shown in round brackets. Colons inside square brackets belong to the address, and a
    // colon with nothing after it is not shown.
    put("Lan.RemoteIPs", ";10.0.0.1:Ann;;[fe80::1]:8088;10.0.0.2:;");
    ASSERT_EQ(getRemoteIPCount(), 3);
    EXPECT_STREQ(getRemoteIPs()[1].str(), "[fe80::1]:8088");
    EXPECT_EQ(getRemoteIPDisplayText(0), u"10.0.0.1(Ann)");
    EXPECT_EQ(getRemoteIPDisplayText(1), u"[fe80::1](8088)");
    EXPECT_EQ(getRemoteIPDisplayText(2), u"10.0.0.2");
    // One past the last entry: the text is empty and no entry is read.
    EXPECT_TRUE(getRemoteIPDisplayText(3).isEmpty());
}

TEST_F(SettingsAccessorsTest, EffectiveValuesFollowTheCommandLine)
{
    EXPECT_FALSE(isVulkanBackend());
    setSettingFromCommandLine("Display.RenderBackend", "vulkan");
    EXPECT_TRUE(isVulkanBackend());
    // The command line value stays in force over a value stored later: the getter gives 30
    // although 70 is in the store. Reading the key with getSettingInt gives the stored 70.
    setSettingFromCommandLine("Display.Gamma", "30");
    put("Display.Gamma", "70");
    EXPECT_EQ(getGamma(), 30);
    EXPECT_EQ(getSettingInt("Display.Gamma", 0), 70); // the stored value
}

TEST_F(SettingsAccessorsTest, ResolutionNeedsTwoNumbers)
{
    Tests::TempFolder documents;
    GlobalDataEnvironment environment;
    environment.commandLine = {"Orvane"};
    environment.documentsFolder = documents.path();
    GlobalData data(environment);
    setSettingsSource(&m_settings.source); // the test's folder, not the global data's
    // The sizes to fall back to. They differ from 1920, so a width taken from half a resolution
    // would be noticed.
    data.xResolution = 1024;
    data.yResolution = 768;
    int width = 0;
    int height = 0;
    // The table refuses a single number; a file line holding one leaves the key without a value.
    EXPECT_FALSE(store().setValue("Display.Resolution", "1920"));
    // Reading file text gets past the refusal that setValue gives for the same value, so the
    // getter has to cope with it. It uses both stored numbers or neither.
    readSettingsFiles(store(), SETTINGS_FILE_USER, "[Display]\nResolution = 1920\n", nullptr);
    getResolution(width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    put("Display.Resolution", "1920x1080");
    getResolution(width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
}

TEST_F(SettingsAccessorsTest, UserNamesKeepWholeCharacters)
{
    const std::string host = Os::hostName();
    // A name of spaces counts as no name, and the getter gives the host name instead.
    put("Lan.UserName", "   ");
    UnicodeString hostName;
    hostName.setFromAscii(AsciiString(host.c_str()));
    EXPECT_EQ(getUserName(false), hostName);

    setUserName(true, u"Ann\u00e9 \U0001F600");
    // The store holds UTF-8. The accented letter takes two bytes there and the emoji four, while
    // in the UnicodeString the emoji is a pair of two units.
    EXPECT_EQ(store().getStoredValue("Skirmish.UserName"), "Ann\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(getUserName(true), u"Ann\u00e9 \U0001F600");

    // A name of emoji pairs runs into the escape limits in the middle of a pair: every half pair is
    // dropped, nothing turns into U+FFFD.
    std::u16string many;
    // Each round adds three units, one for the letter and two for the pair, 1,200 in all.
    for (int i = 0; i < 400; ++i)
        many += u"a\U0001F600";
    setUserName(true, UnicodeString(many.c_str(), static_cast<int>(many.size())));
    const std::string storedName = store().getStoredValue("Skirmish.UserName").value_or("");
    // These three bytes are U+FFFD in UTF-8, the mark a half pair would leave if it were converted
    // instead of dropped.
    EXPECT_EQ(storedName.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_FALSE(storedName.empty());

    std::string longName;
    for (int i = 0; i < 700; ++i)
        longName += "\xF0\x9F\x98\x80"; // 1,400 units: the decoder's 1,023 cut a pair
    put("Lan.UserName", longName.c_str());
    const UnicodeString read = getUserName(false);
    // The limit of 1,023 units is odd and falls inside the 512th pair. The 511 whole pairs before
    // it make 1,022.
    EXPECT_EQ(read.getLength(), 1022);
    for (int i = 0; i < read.getLength(); ++i)
        ASSERT_NE(read.getCharAt(i), u'\uFFFD');
}

TEST_F(SettingsAccessorsTest, SettersGoThroughTheStore)
{
    // The limit applies on writing too: the store itself holds 60, not a 90 that is cut on each
    // read.
    setGracePeriod(true, 90);
    EXPECT_EQ(store().getStoredValue("Skirmish.GracePeriod"), "60");
    // The single byte E9 becomes two bytes of UTF-8 in the store and comes back as one byte, so
    // callers see the text they passed in.
    setRemoteIPs({AsciiString("10.0.0.1"), AsciiString("caf\xE9")});
    EXPECT_EQ(store().getStoredValue("Lan.RemoteIPs"), "10.0.0.1;caf\xC3\xA9");
    EXPECT_STREQ(getRemoteIPs()[1].str(), "caf\xE9");
    EXPECT_TRUE(setSettingBool("Display.VSync", false));
    EXPECT_FALSE(getVSync());
    EXPECT_FALSE(setSettingInt("Foo.Bar", 1));
    // After the reset the getter gives true again, the value it has when nothing is stored.
    resetSetting("Display.VSync");
    EXPECT_TRUE(getVSync());

    // Writes the state file itself: the text is already on disk below without a save call in
    // between.
    EXPECT_TRUE(markHardwareHintShown());
    EXPECT_TRUE(getHardwareHintShown());
    EXPECT_NE(Tests::readFileText(m_settings.statePath()).find("HardwareHintShown = yes"), std::string::npos);
}

} // namespace
