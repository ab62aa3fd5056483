/*
 * Exercises a narrow string whose copies share one buffer until one of them is written, along with
 * its conversions to and from UTF-16. Several tests push a local table of cases through one loop,
 * and the name or input streamed into an assertion tells which row failed. The expected values fix
 * two different limits: going past MAX_LENGTH throws an error code and keeps the old text, while
 * toLower and format cut silently at 2047 characters. Strings are built inside each test, so the
 * tests can run in any order.
 */
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AsciiStringTest, CopiesShareUntilOneIsWritten)
{
    AsciiString original("Data\\INI\\");
    AsciiString copy = original;
    EXPECT_TRUE(copy.sharesBufferWith(original));

    // Every kind of write makes the written string private and leaves the other untouched.
    struct Case {
        const char* name;
        void (*write)(AsciiString&);
        const char* expected;
    };
    // The trim row has nothing to strip, so its result equals the original; the row still checks
    // that the other two strings stay as they were.
    const Case cases[] = {
        {"concat", [](AsciiString& s) { s.concat("Weapon.ini"); }, "Data\\INI\\Weapon.ini"},
        {"toLower", [](AsciiString& s) { s.toLower(); }, "data\\ini\\"},
        {"removeLastChar", [](AsciiString& s) { s.removeLastChar(); }, "Data\\INI"},
        {"trim", [](AsciiString& s) { s.trim(); }, "Data\\INI\\"},
        {"set", [](AsciiString& s) { s.set("Other"); }, "Other"},
        {"format", [](AsciiString& s) { s.format("player%d", 3); }, "player3"},
    };
    for (const Case& c : cases) {
        // A new copy for each row means that every write starts from a buffer still held by
        // original and copy as well.
        AsciiString written = original;
        c.write(written);
        EXPECT_STREQ(written.str(), c.expected) << c.name;
        EXPECT_STREQ(original.str(), "Data\\INI\\") << c.name;
        EXPECT_STREQ(copy.str(), "Data\\INI\\") << c.name;
    }
    // The writes must have detached only the written string: after all the rows, the two untouched
    // strings are still on one buffer.
    EXPECT_TRUE(copy.sharesBufferWith(original));
}

TEST(AsciiStringTest, EmptyAndSelfAssignment)
{
    AsciiString text("keep");
    const char* const own = text.str();
    text.set(own);
    // EXPECT_EQ on two char pointers compares addresses, so setting a string to its own text must
    // keep the very same buffer, not just equal characters.
    EXPECT_EQ(text.str(), own);
    EXPECT_STREQ(text.str(), "keep");

    // Assigning a part of its own text works even while the buffer is shared.
    AsciiString shared = text;
    // The source points into the buffer being replaced, so it has to be read before that buffer is
    // changed or let go. Skipping one character of "keep" gives "eep".
    text.set(text.str() + 1);
    EXPECT_STREQ(text.str(), "eep");
    EXPECT_STREQ(shared.str(), "keep");
    // Source and target are one object: the append has to add the old three characters once, even
    // if the buffer moves while growing.
    text += text;
    EXPECT_STREQ(text.str(), "eepeep");

    // The cast gives the argument the type const char*, as a bare nullptr has a type of its own.
    // Null counts as empty text, and str() must still return a readable "" and not null.
    text.set(static_cast<const char*>(nullptr));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_STREQ(text.str(), "");
    text = "x";
    text.set("");
    EXPECT_TRUE(text.isEmpty());
    // Neither string was copied from the other, yet two empty strings count as sharing.
    EXPECT_TRUE(AsciiString().sharesBufferWith(AsciiString("")));
}

TEST(AsciiStringTest, LengthLimitThrowsAndKeepsTheText)
{
    const std::string longest(AsciiString::MAX_LENGTH, 'a');
    AsciiString text;
    text.set(longest.c_str());
    EXPECT_EQ(text.getLength(), 32758); // 32,767-byte buffer with its 8-byte header and terminator

    struct Case {
        const char* name;
        void (*write)(AsciiString&);
    };
    // Each row passes the limit of 32758 in its own way: one character more gives 32759, two more
    // give 32760, and the last sets a text of 32759 outright.
    const Case cases[] = {
        {"append one", [](AsciiString& s) { s.concat('b'); }},
        {"append text", [](AsciiString& s) { s += "bc"; }},
        {"set longer", [](AsciiString& s) { s.set(std::string(AsciiString::MAX_LENGTH + 1, 'c').c_str()); }},
    };
    for (const Case& c : cases) {
        AsciiString written = text;
        EXPECT_EQ(Tests::thrownErrorCode([&] { c.write(written); }), ERROR_OUT_OF_MEMORY) << c.name;
        EXPECT_EQ(written.getLength(), AsciiString::MAX_LENGTH) << c.name;
    }

    // Growing by appends reaches the limit exactly.
    AsciiString grown;
    for (int i = 0; i < AsciiString::MAX_LENGTH; ++i)
        grown += 'z';
    EXPECT_EQ(grown.getLength(), AsciiString::MAX_LENGTH);
    // The string is now exactly full, so a single further character must throw.
    EXPECT_THROW(grown += 'z', ErrorCode);
}

TEST(AsciiStringTest, NextToken)
{
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> tokens;
        std::string restAfterFirst;
    };
    // Null separators mean whitespace, and otherwise each character of the text is a separator by
    // itself, so " ;" splits at both. A run of separators counts as one: "a;b;;c" gives three
    // tokens and no empty one. The separator that ends a token stays in the remaining text, hence
    // ";b;;c" after "a".
    const Case cases[] = {
        {"  Allies\tEnemies\r\nNeutral ", nullptr, {"Allies", "Enemies", "Neutral"}, "\tEnemies\r\nNeutral "},
        {"a;b;;c", ";", {"a", "b", "c"}, ";b;;c"},
        {"10.0.0.1;10.0.0.2", ";", {"10.0.0.1", "10.0.0.2"}, ";10.0.0.2"},
        {"one two;three", ";", {"one two", "three"}, ";three"},
        {"one two;three", " ;", {"one", "two", "three"}, " two;three"},
        {" \t\r\n", nullptr, {}, ""},
        {"", nullptr, {}, ""},
    };
    for (const Case& c : cases) {
        AsciiString text(c.text);
        // Starting with old text shows that the last, failing call clears the token, even for
        // inputs that hold no token at all.
        AsciiString token("stale");
        std::vector<std::string> found;
        std::string rest;
        while (text.nextToken(token, c.separators)) {
            found.emplace_back(token.str());
            if (found.size() == 1)
                rest = text.str();
        }
        EXPECT_EQ(found, c.tokens) << c.text;
        EXPECT_EQ(rest, c.restAfterFirst) << c.text;
        EXPECT_TRUE(token.isEmpty()) << c.text;
        EXPECT_TRUE(text.isEmpty()) << c.text;
    }

    AsciiString same("first second");
    // When source and token are the same string, the token is what remains and the rest of the
    // text is lost.
    EXPECT_TRUE(same.nextToken(same));
    EXPECT_STREQ(same.str(), "first");
}

TEST(AsciiStringTest, ToLowerKeepsOnly2047Characters)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The characters @ and [ lie just outside A to Z, and ` and { just outside a to z, so a range
    // that is off by one would show. The 2047 row passes whole; the 3000 row loses its last 953
    // characters.
    const Case cases[] = {
        {"Data\\Art\\WaterTexture.TGA", "data\\art\\watertexture.tga"},
        {"\xC4Z@[`{", "\xC4z@[`{"}, // ASCII letters only
        {std::string(2047, 'Q'), std::string(2047, 'q')},
        {std::string(3000, 'Q'), std::string(2047, 'q')},
        {"", ""},
    };
    for (const Case& c : cases) {
        AsciiString text(c.text.c_str());
        text.toLower();
        EXPECT_EQ(std::string(text.str()), c.expected);
        EXPECT_EQ(text.getLength(), static_cast<int>(c.expected.size()));
    }
}

TEST(AsciiStringTest, CaseFreeTestsTrimAndRemoveLastChar)
{
    const AsciiString name("Data\\Maps\\Alpine.MAP");
    struct Affix {
        const char* affix;
        bool starts;
        bool ends;
    };
    // An empty or null affix matches at both ends. The row with "!" is one character longer than
    // the name, so it must fail without reading past the text.
    const Affix affixes[] = {
        {"", true, true},
        {"data\\maps", true, false},
        {".map", false, true},
        {"DATA\\MAPS\\ALPINE.MAP", true, true},
        {"Data\\Maps\\Alpine.MAP!", false, false},
        {nullptr, true, true},
    };
    for (const Affix& a : affixes) {
        EXPECT_EQ(name.startsWithNoCase(a.affix), a.starts) << (a.affix ? a.affix : "null");
        EXPECT_EQ(name.endsWithNoCase(a.affix), a.ends) << (a.affix ? a.affix : "null");
    }

    // Case is ignored but the length must match: a trailing space or a missing letter is enough to
    // fail.
    const std::pair<const char*, bool> nones[] = {{"None", true},   {"NONE", true}, {"none", true},
                                                  {"None ", false}, {"", false},    {"Non", false}};
    for (const auto& [text, isNone] : nones)
        EXPECT_EQ(AsciiString(text).isNone(), isNone) << text;

    // Vertical tab and form feed are stripped like blanks, while a space between words stays.
    const std::pair<const char*, const char*> trims[] = {
        {"  value \t\r\n", "value"}, {"value", "value"}, {" \t ", ""}, {"a b", "a b"}, {"\vx\f", "x"}};
    for (const auto& [text, expected] : trims) {
        AsciiString trimmed(text);
        trimmed.trim();
        EXPECT_STREQ(trimmed.str(), expected);
        // The stored length is checked separately because a string comparison stops at the
        // terminator and would not notice a stale count.
        EXPECT_EQ(trimmed.getLength(), static_cast<int>(std::char_traits<char>::length(expected)));
    }

    AsciiString shrinking("ab");
    shrinking.removeLastChar();
    EXPECT_STREQ(shrinking.str(), "a");
    shrinking.removeLastChar();
    // The string is already empty here, so this call must do nothing.
    shrinking.removeLastChar();
    EXPECT_TRUE(shrinking.isEmpty());
}

TEST(AsciiStringTest, FormatIsCutAt2047Characters)
{
    const std::string longText(3000, 'w');
    AsciiString text;
    text.format("[%s]", longText.c_str());
    // The full result would be 3002 characters. The cut keeps "[" and 2046 of the w's, so the
    // closing bracket is lost and index 2046 is the last character.
    EXPECT_EQ(text.getLength(), 2047);
    EXPECT_EQ(text.str()[0], '[');
    EXPECT_EQ(text.str()[2046], 'w');

    // The format may be the string's own text.
    text = "Type:%s";
    // The result has to be complete before the old text is overwritten, since the format is read
    // from that same text.
    text.format(text.str(), "Infantry");
    EXPECT_STREQ(text.str(), "Type:Infantry");
}

TEST(AsciiStringTest, ConversionsBetweenNarrowAndUtf16)
{
    UnicodeString wide;
    wide.setFromAscii(AsciiString("Caf\xE9!"));
    // The byte E9 becomes the code unit 00E9, so the byte value carries over unchanged.
    EXPECT_EQ(wide, u"Caf\u00E9!");

    AsciiString narrow;
    narrow.setFromUnicode(UnicodeString(u"Caf\u00E9 \u4E2D"));
    // U+4E2D does not fit in one byte and turns into a question mark, while 00E9 goes back to the
    // byte E9.
    EXPECT_STREQ(narrow.str(), "Caf\xE9 ?");

    // An 8-bit text too long for a UTF-16 buffer is refused.
    const std::string longest(AsciiString::MAX_LENGTH, 'a');
    EXPECT_THROW(wide.setFromAscii(AsciiString(longest.c_str())), ErrorCode);
    // The refused conversion must leave the target's earlier text in place.
    EXPECT_EQ(wide, u"Caf\u00E9!");
}

} // namespace
