/*
 * Builds word lists with a writer, loads them into a filter and compares the text that comes back
 * with the expected masking. Listed words and filtered text meet in one normalised form, so that
 * form is tested on its own as well as through the filter. The last test ties the stored sample
 * list to the writer's bytes, so a change of format has to reach both.
 */
#include "GameEngine/GameClient/LanguageFilter.h"

#include "Tests/Support/LangDataWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// filterText() changes its argument in place; reading the length back from the string lets a lost
// or added character show up.
std::u16string filtered(const LanguageFilter& filter, const char16_t* text)
{
    UnicodeString value(text);
    filter.filterText(value);
    return std::u16string(value.str(), static_cast<std::size_t>(value.getLength()));
}

TEST(LanguageFilterTest, MasksListedTokensAtTheirOwnPlace)
{
    LanguageFilter filter;
    ASSERT_TRUE(filter.loadWordList(LangDataWriter().word(u"gribble").word(u"GRIBBLE").word(u"ph00").bytes()));
    EXPECT_EQ(filter.wordCount(), 2u); // one word in two cases is held once

    struct Case {
        const char16_t* text;
        const char16_t* result;
    };
    // A token must equal a listed word as a whole once normalised, but the mask covers its raw
    // length: grib-ble matches without its dash and gets 8 stars. A plus sign reads as t, so
    // gribble+gribble is one unlisted token, while commas and spaces split.
    const Case cases[] = {
        {u"GRIBBLE", u"*******"},
        {u"you gri66le!", u"you *******!"},
        {u"grib-ble", u"********"},
        {u"gri_b'ble", u"*********"},
        {u"gribble+gribble", u"gribble+gribble"},
        {u"gribbleton gribble", u"gribbleton *******"},
        {u"gribble,gribble.", u"*******,*******."},
        {u"FOO", u"***"}, // "ph00" is listed as "foo"
        {u"food", u"food"},
        {u"", u""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(filtered(filter, cases[i].text), cases[i].result) << "case " << i;
}

TEST(LanguageFilterTest, NormalisesLookAlikes)
{
    // Ph gives f, $ s, + t, 01345 oleas, 67@ bta; the space stays and the five marks vanish.
    EXPECT_EQ(LanguageFilter::normaliseWord(u"Ph$+01345 67@-_*'\"pH"), u"fstoleas btaf");
    EXPECT_EQ(LanguageFilter::normaliseWord(u"p"), u"p");
}

TEST(LanguageFilterTest, WordListLimitsAndTheMaskCheck)
{
    LanguageFilter filter;
    // A word written with another mask fails the check: nothing is listed.
    EXPECT_FALSE(filter.loadWordList(LangDataWriter(0x0000).word(u"gribble").bytes()));
    EXPECT_EQ(filter.wordCount(), 0u);
    EXPECT_EQ(filtered(filter, u"gribble"), u"gribble");

    // Separators in a row, an over-long word dropped, and the end mark after a word's first unit.
    LangDataWriter list;
    // 127 units is the longest word kept.
    list.unit(LANGDATA_SEPARATOR).word(u"one").word(std::u16string(128, u'x')).word(std::u16string(127, u'y'));
    list.word(u"two").unit(u't' ^ LANGDATA_WORD_MASK).unit(LANGDATA_END).word(u"late");
    EXPECT_TRUE(filter.loadWordList(list.bytes()));
    EXPECT_EQ(filter.wordCount(), 3u);
    EXPECT_EQ(filtered(filter, u"one two late"), u"*** *** late");
    EXPECT_EQ(filtered(filter, std::u16string(127, u'y').c_str()), std::u16string(127, u'*'));

    // A last word without its separator is not taken.
    EXPECT_TRUE(filter.loadWordList(LangDataWriter().word(u"one").unit(u'z' ^ LANGDATA_WORD_MASK).bytes()));
    // The new list replaces the three words held before.
    EXPECT_EQ(filter.wordCount(), 1u);
}

TEST(LanguageFilterTest, SampleWordListIsWhatTheWriterMakes)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream file(std::string(source) + "/SampleData/langdata.dat", std::ios::binary);
    const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(stored, sampleLangData());
    LanguageFilter filter;
    EXPECT_TRUE(filter.loadWordList(stored));
    EXPECT_EQ(filter.wordCount(), 2u);
}

} // namespace
