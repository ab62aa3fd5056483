/*
 * Exercises a UTF-16 string whose copies share one buffer until one of them is written. The tests
 * also fix the length limit, what trimming and single-line reduction remove, and where formatted
 * text is cut.
 */
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UnicodeStringTest, CopiesShareUntilOneIsWritten)
{
    const UnicodeString original(u"Spieler \u00C4");
    struct Case {
        const char* name;
        void (*write)(UnicodeString&);
        const char16_t* expected;
    };
    // The format row passes the string as its own argument, so the old text has to stay readable
    // until the new text is built.
    const Case cases[] = {
        {"concat", [](UnicodeString& s) { s += u"!"; }, u"Spieler \u00C4!"},
        {"removeLastChar", [](UnicodeString& s) { s.removeLastChar(); }, u"Spieler "},
        {"format", [](UnicodeString& s) { s.format(u"[%s]", s); }, u"[Spieler \u00C4]"},
        {"set", [](UnicodeString& s) { s.set(u"x"); }, u"x"},
    };
    for (const Case& c : cases) {
        UnicodeString written = original;
        // Sharing must hold before the write, or the final check for separate buffers would prove
        // nothing.
        EXPECT_TRUE(written.sharesBufferWith(original)) << c.name;
        c.write(written);
        EXPECT_EQ(written, c.expected) << c.name;
        EXPECT_EQ(original, u"Spieler \u00C4") << c.name;
        EXPECT_FALSE(written.sharesBufferWith(original)) << c.name;
    }
}

TEST(UnicodeStringTest, EmptyTextAndLimit)
{
    UnicodeString text(u"abc");
    // A null pointer counts as empty text, and str() still returns a terminated string afterwards.
    text.set(static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(text.str()[0], u'\0');

    // The capacity counts characters: 32,767 bytes hold 16,378 UTF-16 units after header and terminator.
    const std::u16string longest(UnicodeString::MAX_LENGTH, u'\u4E2D');
    text.set(longest.c_str());
    EXPECT_EQ(text.getLength(), 16378);
    // The string is exactly full, so one more character throws. Neither failed write may change
    // the text's length.
    EXPECT_THROW(text += u'x', ErrorCode);
    EXPECT_THROW(text.set(std::u16string(UnicodeString::MAX_LENGTH + 1, u'y').c_str()), ErrorCode);
    EXPECT_EQ(text.getLength(), 16378);
}

TEST(UnicodeStringTest, TrimAndRemoveLastChar)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"  Name \t\r\n", u"Name"},
        {u"\u3000\u00A0Name\u2003", u"Name"},
        {u"Na me", u"Na me"},
        {u" \u3000 ", u""},
        {u"", u""},
    };
    for (const auto& [text, expected] : cases) {
        UnicodeString trimmed(text);
        trimmed.trim();
        EXPECT_EQ(trimmed, expected);
    }

    UnicodeString chat(u"hi");
    chat.removeLastChar();
    chat.removeLastChar();
    // The third call meets an already empty string and must do nothing.
    chat.removeLastChar();
    EXPECT_TRUE(chat.isEmpty());
}

TEST(UnicodeStringTest, SingleLineText)
{
    // Text ends at the first line break, a tab becomes a space, the other control characters used
    // here below U+0020 vanish, and U+007F stays. The ends are trimmed as well, so the leading tab
    // in the third row leaves no space. That literal is split because "\x01B" would be read as a
    // single escape.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"  first line \r\nsecond\nthird", u"first line"},
        {u"x\ty", u"x y"},
        {u"\tA\x01"
         u"B\x1F\x7F\u00E9 ",
         u"AB\x7F\u00E9"},
        {u"\nlater", u""},
        {u"\x1B\x08", u""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(singleLineText(UnicodeString(text)), expected);
}

TEST(UnicodeStringTest, FormatIsCutAt2047Characters)
{
    const std::u16string longText(3000, u'w');
    UnicodeString text;
    // The full text would be 3001 characters; the cut drops the '!', so index 2046 still holds a
    // 'w'.
    text.format(u"%s!", longText.c_str());
    EXPECT_EQ(text.getLength(), 2047);
    EXPECT_EQ(text.str()[2046], u'w');
}

} // namespace
