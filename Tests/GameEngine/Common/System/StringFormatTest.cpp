/*
 * Runs formatChecked over narrow and UTF-16 buffers and compares the text with tables of expected
 * results. The two helpers format into a stack buffer, check the returned length against the
 * terminator and hand back a string, so a table row is one call beside its text. The tables cover
 * conversions that fit their arguments, then ones that do not; the last test covers output cut at
 * the capacity.
 */
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

template <typename... Args>
std::string narrow(const char* format, const Args&... args)
{
    char buffer[256];
    const std::size_t length = formatChecked(buffer, sizeof(buffer), format, args...);
    // The returned length excludes the terminator, and a NUL inside the text would make the two
    // differ. The "[%c]" row with 0 passes because the zero character is left out of the output.
    EXPECT_EQ(std::char_traits<char>::length(buffer), length);
    return std::string(buffer, length);
}

template <typename... Args>
std::u16string wide(const char16_t* format, const Args&... args)
{
    char16_t buffer[256];
    // The capacity counts char16_t units; sizeof(buffer) would give 512 here and allow writes past
    // the end.
    const std::size_t length = formatChecked(buffer, 256, format, args...);
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer), length);
    return std::u16string(buffer, length);
}

struct NarrowCase {
    std::string actual;
    std::string expected;
};

TEST(StringFormatTest, NarrowConversions)
{
    enum Team : int { TEAM_NEUTRAL = -1 };
    // The argument's own type sets its size, so an int64_t of -1 under %x prints sixteen digits.
    // The h prefixes still narrow: 70000 - 65536 = 4464 and 300 - 256 = 44. In narrow output
    // U+00E9 becomes the byte E9, while U+4E2D does not fit and becomes '?'.
    const NarrowCase cases[] = {
        {narrow("player%d", 3), "player3"},
        {narrow("Type:%s", "Infantry"), "Type:Infantry"},
        {narrow("%.2f", 1.005f), "1.00"},
        {narrow("[%d]", TEAM_NEUTRAL), "[-1]"},
        {narrow("Not sending file '%hs' to %X\n", "map.ini", 0xC0A8u), "Not sending file 'map.ini' to C0A8\n"},
        {narrow("[%ls] %ls", u"Lobby", UnicodeString(u"caf\u00E9 \u4E2D")), "[Lobby] caf\xE9 ?"},
        {narrow("%S|%ws|%s", u"w", u"v", AsciiString("n")), "w|v|n"},
        {narrow("%-5s|%5.2s|%c%lc", "ab", "xyz", 'q', u'\u00E9'), "ab   |   xy|q\xE9"},
        {narrow("%u %x %hd %hhu", -1, int64_t(-1), 70000, 300), "4294967295 ffffffffffffffff 4464 44"},
        {narrow("%lld %I64d %zu %+05d %#o", int64_t(1) << 40, int64_t(-5), std::size_t(7), 42, 8),
         "1099511627776 -5 7 +0042 010"},
        {narrow("%*d|%-*d|%.*f", 4, 7, 3, 8, 1, 2.25), "   7|8  |2.2"},
        {narrow("%e %g %5.1f%%", 12345.678, 0.0001, -2.0), "1.234568e+04 0.0001  -2.0%"},
        {narrow("%p", reinterpret_cast<const void*>(uintptr_t(0x12FF7C))), "000000000012FF7C"},
        {narrow("%s", static_cast<const char*>(nullptr)), "(null)"},
        {narrow("%d%%", true), "1%"},
        {narrow("[%c]", 0), "[]"},
    };
    for (const NarrowCase& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(StringFormatTest, Utf16ConversionsHaveTheirWindowsMeaning)
{
    // In a wide format %s takes UTF-16 text and %S or %hs narrow text, the reverse of %s and %S in
    // a narrow one.
    const struct {
        std::u16string actual;
        std::u16string expected;
    } cases[] = {
        {wide(u"[%ls] %ls", u"Lobby", UnicodeString(u"\u4E2D")), u"[Lobby] \u4E2D"},
        {wide(u"%s joined", u"Spieler"), u"Spieler joined"},
        {wide(u"Not sending file '%hs' to %X\n", "map.ini", 255), u"Not sending file 'map.ini' to FF\n"},
        {wide(u"%S/%hs", "caf\xE9", AsciiString("x")), u"caf\u00E9/x"},
        {wide(u"%c%hc%C", u'\u4E2D', 'a', 'b'), u"\u4E2Dab"},
        {wide(u"%d:%02d %.1f", 7, 5, 0.25), u"7:05 0.2"},
        {wide(u"%ls", static_cast<const char16_t*>(nullptr)), u"(null)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(StringFormatTest, MismatchesAreWrittenLiterally)
{
    // A conversion whose argument is missing or of another kind is written as it stands; the
    // argument is still used up, so the later conversions keep their own arguments.
    const NarrowCase cases[] = {
        {narrow("%s wins", 5), "%s wins"},
        {narrow("%d then %s", "text", "next"), "%d then next"},
        {narrow("%ls", "narrow"), "%ls"},
        {narrow("%hs", u"wide"), "%hs"},
        {narrow("%s", u"wide"), "%s"},
        {narrow("%f %d", 3, 2.5), "%f %d"},
        {narrow("%d %s %-08.3ld", 1), "1 %s %-08.3ld"},
        {narrow("%p", 12), "%p"},
        {narrow("%*d", "x", 4), "%*d"},
        {narrow("%n%d", static_cast<int*>(nullptr), 9), "%n9"},
        {narrow("100% sure %y %"), "100% sure %y %"},
        {narrow("%c", "text"), "%c"},
    };
    for (const NarrowCase& c : cases)
        EXPECT_EQ(c.actual, c.expected);

    EXPECT_EQ(wide(u"%s", "narrow in a wide format"), u"%s");
    EXPECT_EQ(wide(u"%hs and %ls", u"wide", "narrow"), u"%hs and %ls");
}

TEST(StringFormatTest, OutputStopsAtTheCapacity)
{
    char small[8];
    // Eight chars hold seven characters and the terminator. The result counts what was written,
    // not the twelve characters the full text needs, as snprintf would.
    EXPECT_EQ(formatChecked(small, sizeof(small), "%s-%d", "abcdef", 12345), 7u);
    EXPECT_STREQ(small, "abcdef-");

    char16_t smallWide[4];
    EXPECT_EQ(formatChecked(smallWide, 4, u"%hs", "abcdef"), 3u);
    EXPECT_EQ(std::u16string(smallWide), u"abc");

    // Huge widths and precisions are limited instead of running away.
    char big[8192];
    // The padded number gives 2047 characters, the bar 1, "1." 2 and the decimals 2047, which is
    // 4097 together and well inside the buffer.
    EXPECT_EQ(formatChecked(big, sizeof(big), "%999999999d|%.999999999f", 1, 1.0), 2047u + 1 + 2 + 2047);
    char none[1] = {'x'};
    // With capacity 0 not even a terminator is written, so the 'x' survives; with capacity 1 only
    // the terminator fits.
    EXPECT_EQ(formatChecked(none, 0, "abc"), 0u);
    EXPECT_EQ(none[0], 'x');
    EXPECT_EQ(formatChecked(none, 1, "abc"), 0u);
    EXPECT_EQ(none[0], '\0');
}

} // namespace
