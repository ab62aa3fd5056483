/*
 * Checks how a version's numbers, suffix and build stamp become text, first with the built-in
 * forms and then through an installed lookup that supplies translated formats. The lookup is set
 * for the whole process, so the fixture clears it after each test and the order of the tests does
 * not matter.
 */
#include "GameEngine/Common/System/Version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string text(const UnicodeString& value)
{
    return value.str();
}

// A string table holding the version formats.
bool translatedVersionTexts(const char* label, UnicodeString& result)
{
    // Copied into a std::string so that == compares characters and not pointers.
    const std::string name = label;
    if (name == "Version:Format2") {
        result = u"V%d_%d";
    } else if (name == "Version:Format3") {
        result = u"[%s] %n %d"; // a damaged translation: %n and the missing argument stay literal
    } else if (name == "Version:Format4") {
        result = u"%ls built %hs at %hs";
    } else if (name == "Version:BuildTime") {
        result = u"%hs / %hs";
    } else {
        return false;
    }
    return true;
}

class VersionTest : public ::testing::Test {
protected:
    void TearDown() override { setVersionTextLookup(nullptr); }

    // The date has the form of __DATE__, which pads a one-digit day with a space, hence the two
    // spaces in "Mar  3".
    const Version m_plain{1, 4, "", "Mar  3 2024", "12:30:00", false};
    const Version m_detailed{2, 16, "beta", "Apr 10 2024", "08:00:01", true};
};

TEST_F(VersionTest, NumbersAndLobbyTexts)
{
    // The major number fills the high 16 bits and the minor the low 16: 2.16 gives 2 << 16 | 0x10
    // = 0x00020010.
    EXPECT_EQ(m_plain.getVersionNumber(), 0x00010004u);
    EXPECT_EQ(m_detailed.getVersionNumber(), 0x00020010u);
    EXPECT_STREQ(m_plain.getAsciiVersion().str(), "1.4");
    EXPECT_STREQ(m_detailed.getAsciiVersion().str(), "2.16-beta");
    EXPECT_STREQ(m_plain.getAsciiBuildText().str(), "Mar  3 2024 12:30:00");
}

TEST_F(VersionTest, UntranslatedTextsUseTheBuiltInForms)
{
    EXPECT_EQ(text(m_plain.getUnicodeVersion()), u"1.4");
    EXPECT_EQ(text(m_plain.getFullVersionText()), u"Version 1.4");
    EXPECT_EQ(text(m_plain.getBuildTimeText()), u"Mar  3 2024 12:30:00");
    EXPECT_EQ(text(m_detailed.getUnicodeVersion()), u"2.16-beta");
    EXPECT_EQ(text(m_detailed.getFullVersionText()), u"Version 2.16-beta (Apr 10 2024 08:00:01)");
}

TEST_F(VersionTest, TranslatedTextsAreFormattedChecked)
{
    setVersionTextLookup(&translatedVersionTexts);
    EXPECT_EQ(text(m_plain.getUnicodeVersion()), u"V1_4");
    // The %s receives the version text that Format2 has already produced, so V1_4 appears inside
    // the brackets.
    EXPECT_EQ(text(m_plain.getFullVersionText()), u"[V1_4] %n %d");
    EXPECT_EQ(text(m_plain.getBuildTimeText()), u"Mar  3 2024 / 12:30:00");
    EXPECT_EQ(text(m_detailed.getUnicodeVersion()), u"2.16-beta") << "a suffix bypasses the translation";
    // The %ls takes the version with its suffix, which keeps the built-in form even inside a
    // translated sentence.
    EXPECT_EQ(text(m_detailed.getFullVersionText()), u"2.16-beta built Apr 10 2024 at 08:00:01");
}

} // namespace
