/*
 * Checks the text conversions between network UTF-8 and the game's UTF-16 strings in both
 * directions, then the rules for player names built on them. Malformed input is expected to yield
 * question marks rather than an error, so a conversion always returns a usable string.
 */
#include "GameEngine/Network/Lobby/LobbyText.h"

#include <gtest/gtest.h>

#include <string>

TEST(LobbyTextTest, Utf8IsDecodedWithOneReplacementPerBadByte)
{
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"Abc", u"Abc"},
        {"\xC3\xA4\xE2\x82\xAC", u"\u00E4\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // above U+FFFF: a surrogate pair
        {"\xED\xA0\x80", u"???"},            // an encoded surrogate
        {"\xC0\xAF", u"??"},                 // an overlong "/"
        {"\xF4\x90\x80\x80", u"????"},       // above U+10FFFF
        {"a\xE2\x82", u"a??"},               // a cut sequence
        {"\x80z", u"?z"},                    // a stray continuation byte
        {"a\tb\x7F\x01\n", u"ab"},           // controls and DEL are dropped
    };
    // The expected string is built with an explicit length in UTF-16 units, so the emoji counts as
    // two. The euro sign's bytes E2 82 AC combine to 0x2000 + 0x80 + 0x2C = 0x20AC.
    for (const auto& test : cases)
        EXPECT_EQ(unicodeFromUtf8(test.bytes), UnicodeString(test.text.c_str(), static_cast<int>(test.text.size())))
            << test.bytes;

    // Received text is bounded before conversion.
    EXPECT_EQ(unicodeFromUtf8(std::string(MAX_RECEIVED_TEXT_BYTES + 50, 'x')).getLength(),
              static_cast<int>(MAX_RECEIVED_TEXT_BYTES));
}

TEST(LobbyTextTest, UnicodeIsEncodedWithPairsJoined)
{
    // U+1F600 is stored as the pair D83D DE00, making four units in all; the encoder must join the
    // pair into one four-byte sequence.
    const std::u16string pair = u"x\U0001F600y";
    EXPECT_EQ(utf8FromUnicode(UnicodeString(pair.c_str(), static_cast<int>(pair.size()))), "x\xF0\x9F\x98\x80y");
    const char16_t lonely[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(utf8FromUnicode(UnicodeString(lonely)), "a?b?");
    // A low surrogate before a high one is no pair, so each half is replaced separately.
    const char16_t reversed[] = {0xDC00, 0xD800, 0};
    EXPECT_EQ(utf8FromUnicode(UnicodeString(reversed)), "??");
    EXPECT_EQ(utf8FromUnicode(UnicodeString(u"\u00E4")), "\xC3\xA4");
}

TEST(LobbyTextTest, PlayerNamesAreTrimmedCutAndCleaned)
{
    // Trimming has to come before the cut to 12 characters: cutting first would spend two places
    // on the leading spaces and leave only A to J.
    EXPECT_EQ(playerNameFromUtf8("  ABCDEFGHIJKLMNOPQRST \t"), UnicodeString(u"ABCDEFGHIJKL"));
    EXPECT_EQ(playerNameFromUtf8(" Bo "), UnicodeString(u"Bo"));

    EXPECT_EQ(cleanPlayerName(UnicodeString(u"a,b:c;d")), UnicodeString(u"a_b_c_d"));
    EXPECT_EQ(cleanPlayerName(UnicodeString(u"Plain")), UnicodeString(u"Plain"));
    EXPECT_FALSE(isCleanPlayerName(UnicodeString(u"x;y")));
    EXPECT_TRUE(isCleanPlayerName(UnicodeString(u"x_y")));
}
