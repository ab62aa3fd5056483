#include "Platform/Os/PathEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathEncoding, WidensUtf8OrFallsBackToWindows1252)
{
    struct Case {
        const char* narrow;
        std::u16string wide;
        bool utf8;
    };
    const Case cases[] = {
        {"Data\\INI", u"Data\\INI", true},
        {"", u"", true},
        {"M\xC3\xA4p", u"M\u00E4p", true},                        // UTF-8
        {"M\xE4p", u"M\u00E4p", false},                           // the same name in Windows-1252
        {"\x80\x81\x9F", u"\u20AC\u0081\u0178", false},           // the 0x80-0x9F block, undefined byte kept
        {"\xC0\x80", u"\u00C0\u20AC", false},                     // overlong NUL is not UTF-8
        {"\xED\xA0\x80", u"\u00ED\u00A0\u20AC", false},           // encoded surrogate is not UTF-8
        {"\xF4\x90\x80\x80", u"\u00F4\u0090\u20AC\u20AC", false}, // above U+10FFFF
        {"a\xE2\x82", u"a\u00E2\u201A", false},                   // cut sequence at the end
        {"\xF0\x9F\x98\x80", u"\U0001F600", true},                // outside the BMP: surrogate pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrow);
        EXPECT_EQ(Os::isValidUtf8(c.narrow), c.utf8);
        EXPECT_EQ(Os::widenPath(c.narrow), c.wide);
        // Narrowing gives UTF-8 back: the original bytes when they were UTF-8.
        const std::string narrowed = Os::narrowPath(c.wide);
        EXPECT_TRUE(Os::isValidUtf8(narrowed));
        EXPECT_EQ(Os::pathAsUtf8(c.narrow), narrowed);
        if (c.utf8) {
            EXPECT_EQ(narrowed, c.narrow);
        }
    }
}

TEST(PathEncoding, LoneSurrogatesNarrowToReplacementCharacter)
{
    EXPECT_EQ(Os::narrowPath(u"a\xD800"
                             u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Os::narrowPath(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(Os::narrowPath(std::u16string(1, char16_t(0xD83D))), "\xEF\xBF\xBD");
}

} // namespace

TEST(PathEncoding, Windows1252BothWaysWithQuestionMarksForWhatItLacks)
{
    const std::string bytes = "A\xE9\x80\x9F\x81";
    const std::u16string wide = Os::windows1252ToUtf16(bytes);
    EXPECT_EQ(wide, (std::u16string{u'A', 0x00E9, 0x20AC, 0x0178, 0x0081}));
    EXPECT_EQ(Os::utf16ToWindows1252(wide), bytes);
    // A Greek letter, a C1 control the code page replaces (0x80), and one surrogate pair: one '?' each.
    EXPECT_EQ(Os::utf16ToWindows1252(std::u16string{0x03A9, 0x0080, 0xD83D, 0xDE00, u'x', 0xDC00}), "???x?");
}
