/*
 * Feeds the two readers of string tables, one for binary CSF data and one for quoted text, with
 * small inputs built in memory. The CSF tests build records with a writer that also lets wrong
 * tags, counts and lengths through, then compare the result code and the entries kept. The text
 * tests check labels, texts and speech names, and what remains of an unfinished file.
 */
#include "GameEngine/GameClient/StringFile.h"

#include "Tests/Support/CsfWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the characters one for one, zero bytes included when the view spans them.
std::vector<uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// A CSF file with two well-formed labels.
CsfWriter twoLabels(uint32_t announced)
{
    // The announced count goes into the header while two labels are written regardless, so the two
    // can disagree.
    CsfWriter writer(announced);
    writer.label("GUI:One").text(u"one");
    writer.label("GUI:Two").text(u"two");
    return writer;
}

// The entry count is checked for failures too, since a failed load may keep what it had already
// read.
struct CsfCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
    std::size_t entries;
};

TEST(CsfReaderTest, ResultCodes)
{
    std::vector<uint8_t> wrongMagic = CsfWriter(0).bytes();
    wrongMagic[1] = 'X';
    CsfWriter badLabelTag(1);
    badLabelTag.raw(" LBX").u32(1).u32(1).raw("A");
    CsfWriter longLabel(1);
    // All 10240 characters are supplied, so the load fails on the length itself and not on missing
    // data. The long text does the same with two bytes for each character.
    longLabel.raw(" LBL").u32(1).u32(10240).raw(std::string(10240, 'a'));
    CsfWriter longText(1);
    longText.label("A").raw(" RTS").u32(20479).raw(std::string(2 * 20479, 'x'));
    CsfWriter pastEnd(1);
    // Announces 8 characters, which need 16 bytes, and supplies 2.
    pastEnd.label("A").raw(" RTS").u32(8).u16(0xFFBE);
    CsfWriter badTextTag(1);
    badTextTag.label("A").raw(" RTX").u32(0);

    // An announced 100 is refused with nothing stored. Announcing 3 for two labels is accepted
    // with both, but announcing 1 is an error that still keeps the first.
    const std::vector<CsfCase> cases = {
        {"3 bytes", {' ', 'F', 'S'}, CSF_TOO_SHORT, 0},
        {"wrong magic", wrongMagic, CSF_BAD_MAGIC, 0},
        {"sign bit in the label count", CsfWriter(0x80000001u).bytes(), CSF_BAD_LABEL_COUNT, 0},
        {"label count above the size", twoLabels(100).bytes(), CSF_BAD_LABEL_COUNT, 0},
        {"fewer labels announced", twoLabels(1).bytes(), CSF_BAD_LABEL_COUNT, 1},
        {"more labels announced", twoLabels(3).bytes(), CSF_OK, 2},
        {"bad label tag", badLabelTag.bytes(), CSF_BAD_TAG, 0},
        {"bad string tag", badTextTag.bytes(), CSF_BAD_TAG, 0},
        {"label length 10240", longLabel.bytes(), CSF_TOO_LONG, 0},
        {"text length 20479", longText.bytes(), CSF_TOO_LONG, 0},
        {"record past the end", pastEnd.bytes(), CSF_TRUNCATED, 0},
    };
    for (const CsfCase& c : cases) {
        CsfStrings strings;
        EXPECT_EQ(loadCsfStrings(c.bytes, strings), c.result) << c.name;
        EXPECT_EQ(strings.entries.size(), c.entries) << c.name;
    }
}

TEST(CsfReaderTest, TextsLabelsAndSpeechNames)
{
    CsfWriter writer(4, 3, 7);
    // Characters are stored with all their bits inverted, 'H' (0x0048) as 0xFFB7. A stored zero
    // ends the text before inversion, so the x behind it is lost.
    writer.label("GUI:Hi").storedText({uint16_t(~u'H'), uint16_t(~u'i'), 0x0000, uint16_t(~u'x')});
    writer.label("GUI:Empty", 0);
    writer.label("GUI:Spoken", 2).text(u"Go", "voice01").text(u"ignored");
    // The length of 12 covers 7 characters, the zero and 4 more; the label read back ends at the
    // zero.
    writer.label(std::string_view("GUI:Cut\0tail", 12)).text(u"c");
    CsfStrings strings;
    ASSERT_EQ(loadCsfStrings(writer.bytes(), strings), CSF_OK);
    EXPECT_EQ(strings.version, 3);
    EXPECT_EQ(strings.languageId, 7);
    ASSERT_EQ(strings.entries.size(), 4u);
    EXPECT_EQ(strings.entries[0].text, u"Hi");
    EXPECT_EQ(strings.entries[1].label, "GUI:Empty");
    EXPECT_TRUE(strings.entries[1].text.empty());
    EXPECT_EQ(strings.entries[2].text, u"Go");
    EXPECT_EQ(strings.entries[2].speech, "voice01");
    EXPECT_EQ(strings.entries[3].label, "GUI:Cut");

    CsfStrings versionOne;
    ASSERT_EQ(loadCsfStrings(CsfWriter(0, 1, 7).bytes(), versionOne), CSF_OK);
    // Version 1 yields -1 even though 7 was written as the language.
    EXPECT_EQ(versionOne.languageId, -1);
}

struct StrCase {
    const char* file;
    std::u16string stored; // after unescaping and blank folding
    std::string speech;
};

// A speech name ending in a digit gets an "e", so x01 becomes x01e while x_ stays. An equals sign
// before it is skipped, and so are a second quoted text and words after the name.
TEST(StrReaderTest, StoredTexts)
{
    const std::vector<StrCase> cases = {
        {"L\n\"a\\nb\"\nEND\n", u"a\nb", ""},
        {"L\n\"a\nb\"\nEND\n", u"a b", ""},
        {"L\n\"t\" x01\nEND\n", u"t", "x01e"},
        {"L\n\"t\" = x_ rest\nEND\n", u"t", "x_"},
        {"L\n\"first\"\n\"second\"\nEND\n", u"first", ""},
        {"L\n\"  w1   w2  \"\nEND\n", u"w1 w2", ""},
        {"L\n\"say \\\"hi\\\" \\\\ \\q\"\nEND\n", u"say \"hi\" \\ q", ""},
        {"L\n\"tab\\t end\"\nEND\n", u"tab\tend", ""},
    };
    for (const StrCase& c : cases) {
        std::vector<StringEntry> entries;
        EXPECT_TRUE(loadStrStrings(bytesOf(c.file), entries)) << c.file;
        ASSERT_EQ(entries.size(), 1u) << c.file;
        EXPECT_EQ(entries[0].label, "L");
        // Escapes are resolved before blanks are folded: an escaped tab becomes a real one first,
        // and the blank behind it then disappears.
        EXPECT_EQ(foldBlanks(unescapeStrText(entries[0].text)), c.stored) << c.file;
        EXPECT_EQ(entries[0].speech, c.speech) << c.file;
    }
}

TEST(StrReaderTest, EntriesCommentsAndAnUnfinishedFile)
{
    std::vector<StringEntry> entries;
    const std::string file = "// comment\n\n  GUI:A  \r\n\"a\"\nend\nGUI:NoText\nnoise\nEND\nGUI:Last\n\"last\"\n";
    // False because the last entry has no END, yet that entry is kept along with the two before
    // it.
    EXPECT_FALSE(loadStrStrings(bytesOf(file), entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].label, "GUI:A");
    EXPECT_EQ(entries[0].text, u"a");
    EXPECT_FALSE(entries[1].hasText);
    EXPECT_EQ(entries[2].label, "GUI:Last");
    EXPECT_EQ(entries[2].text, u"last");

    // An unclosed quote runs to the end of the data.
    EXPECT_FALSE(loadStrStrings(bytesOf("L\n\"open text\nmore"), entries));
    // The vector still held three entries, so a load replaces its contents and does not append.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, u"open text more");
}

TEST(StrReaderTest, TrimAndZeroBytes)
{
    EXPECT_EQ(trimBlanks("\t\v x y \r\f"), "x y");
    EXPECT_EQ(trimBlanks(" \t "), "");
    std::vector<StringEntry> entries;
    // A zero byte cuts a line; inside a text running over lines it ends the stored text only.
    const std::string file("GUI:Z\0junk\n\"ab\nc\0d\" s1\nEND\n", 27);
    EXPECT_TRUE(loadStrStrings(bytesOf(file), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "GUI:Z");
    EXPECT_EQ(entries[0].text, u"ab c");
    EXPECT_EQ(entries[0].speech, "s1e");
}

} // namespace
