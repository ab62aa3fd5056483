// The settings key table and the normalisation of values by kind.

#include "GameEngine/Settings/SettingsKeyTable.h"
#include "GameEngine/Settings/SettingsText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Checks the settings key table both as data and as a converter of text. One test walks every row
// for the shape of its key, its file and its default, the next looks keys up by text, and the last
// runs values of each kind through the normalise of the row found. Rows are addressed by position
// here, so adding or moving a row in the table means changing the numbers in these tests. No store
// or file is involved.
TEST(SettingsKeyTable, RowsAreUniqueWellFormedAndTheirDefaultsNormal)
{
    const auto table = settingsKeyTable();
    ASSERT_EQ(table.size(), 110u);
    std::set<std::string> keys;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SettingsKeyDef& row = table[i];
        SCOPED_TRACE(row.key);
        // Compares keys in lower case, because lookup ignores case: two rows that differ only in
        // case could not be told apart.
        EXPECT_TRUE(keys.insert(lowerSettingKey(row.key)).second);
        EXPECT_EQ(std::count(row.key, row.key + std::char_traits<char>::length(row.key), '.'), 1);
        // Rows 0 to 86 belong to the user file and rows 87 to 109 to the state file. A new row
        // must go into its own block, and both 87 and 110 depend on that.
        EXPECT_EQ(row.file, i < 87 ? SETTINGS_FILE_USER : SETTINGS_FILE_STATE);
        EXPECT_EQ(settingsKeyIndex(row), i);
        if (row.defaultText != nullptr) {
            std::string normalised;
            // A default must already be in normal form. "yes" comes back as it is, while a default
            // of "TRUE" would come back as "yes" and fail.
            ASSERT_TRUE(row.normalise(row.defaultText, normalised));
            EXPECT_EQ(normalised, row.defaultText);
        }
    }
    EXPECT_EQ(table[6].section(), "Display");
    EXPECT_EQ(table[6].name(), "Gamma");
}

TEST(SettingsKeyTable, FindsWholeKeysIgnoringCaseOnly)
{
    const SettingsKeyDef* gamma = &settingsKeyTable()[6];
    for (const char* key : {"Display.Gamma", "display.gamma", "DISPLAY.GAMMA", "dIsPlAy.GaMmA"})
        EXPECT_EQ(findSettingsKey(key), gamma) << key;
    // Neither a prefix, a trailing space nor a missing section is forgiven. Values are trimmed,
    // keys are not.
    for (const char* key : {"Display.Gamm", "Display.Gamma ", "Gamma", ""})
        EXPECT_EQ(findSettingsKey(key), nullptr) << key;
}

TEST(SettingsKeyTable, NormalisesByKind)
{
    struct Case {
        const char* key;
        const char* text;
        const char* expected; // null: invalid
        bool outOfRange;
    };
    // Valid numbers outside a row's range are moved to the nearest limit and flagged, so "90" for
    // Lan.GracePeriod gives "60". Text of the wrong form is rejected instead, such as "7.0" for an
    // int.
    const Case cases[] = {
        // int
        {"Display.Gamma", "+5", "5", false},
        {"Display.Gamma", " 7 ", "7", false},
        {"Display.Gamma", "-007", "-7", false},
        {"Display.Gamma", "7.0", nullptr, false},
        {"Display.Gamma", "12345678901234567890", nullptr, false},
        {"Display.Gamma", "", nullptr, false},
        {"Display.Gamma", "-", nullptr, false},
        {"General.CampaignDifficulty", "5", "2", true},
        {"Lan.Color", "-7", "-7", false},
        {"Lan.GracePeriod", "90", "60", true},
        // bool
        {"Display.VSync", "TRUE", "yes", false},
        {"Display.VSync", "Off", "no", false},
        {"Display.VSync", "2", nullptr, false},
        // real
        {"Display.RenderScale", "1e2", "100", false},
        {"Display.RenderScale", "0.50", "0.5", false},
        {"Display.RenderScale", "1000000", "1e+06", false},
        {"Display.RenderScale", "0.0001", "1e-04", false},
        {"Display.RenderScale", "0.001", "0.001", false},
        {"Display.RenderScale", "+.5", "0.5", false},
        {"Display.RenderScale", "nan", nullptr, false},
        {"Display.RenderScale", "inf", nullptr, false},
        {"Display.RenderScale", "1e999", nullptr, false},
        {"Display.RenderScale", ".", nullptr, false},
        {"Display.RenderScale", "1e", nullptr, false},
        {"Camera.MaxZoomFactor", "1.3", "1.25", true},
        {"Camera.MaxZoomFactor", "1.25", "1.25", false},
        {"Camera.MaxZoomFactor", "0.5", "1", true},
        // choice
        {"Display.AntiAliasing", "02", nullptr, false},
        {"Display.AntiAliasing", "8", "8", false},
        {"Display.RenderBackend", "VULKAN", "vulkan", false},
        {"Effects.Sharpen", "0.25 ", "0.25", false},
        // text
        {"Network.IPAddress", "  10.0.0.1 ", "10.0.0.1", false},
        {"General.Language", "", "", false},
        // resolution
        {"Display.Resolution", "1920x1080", "1920 1080", false},
        {"Display.Resolution", "1920\t1080", "1920 1080", false},
        {"Display.Resolution", "1920 x 1080", nullptr, false},
        {"Display.Resolution", "1920X1080", nullptr, false},
        {"Display.Resolution", "0 600", nullptr, false},
        {"Display.Resolution", "65536 600", nullptr, false},
        {"Display.Resolution", "1920", nullptr, false},
        // list
        {"Lan.RemoteIPs", " a ; ; b ;", "a;b", false},
        {"Lan.RemoteIPs", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " '" + c.text + "'");
        const SettingsKeyDef* row = findSettingsKey(c.key);
        ASSERT_NE(row, nullptr);
        std::string out;
        // Starts as true so that a false afterwards proves normalise wrote the flag and did not
        // just leave it alone.
        bool outOfRange = true;
        const bool valid = row->normalise(c.text, out, &outOfRange);
        EXPECT_EQ(valid, c.expected != nullptr);
        if (valid) {
            EXPECT_EQ(out, c.expected);
            EXPECT_EQ(outOfRange, c.outOfRange);
        }
    }
}

} // namespace
