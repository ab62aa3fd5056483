/*
 * Exercises a dictionary that keeps typed values sorted by key: insertion and replacement, lookups
 * that miss, and copies. The tests fill it through the typed setters and read it back by key or by
 * position. A lookup that misses gives an empty value and no error, so the optional found flag is
 * what tells a stored zero from a missing key. Copies share their pairs until one side is written.
 */
#include "GameEngine/Common/System/NameKeyDictionary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Dict = NameKeyDictionary;

TEST(NameKeyDictionaryTest, InsertsStaySortedAndSettersReplace)
{
    // Five different keys go in below, so the 4 given here is no upper limit.
    Dict dict(4);
    dict.setInt(30, 3);
    dict.setAsciiString(10, AsciiString("Alpine"));
    dict.setBool(20, true);
    dict.setReal(40, 2.5f);
    dict.setUnicodeString(5, UnicodeString(u"Spieler"));
    dict.setInt(30, 33);          // replace, same type
    // Replaces the bool under key 20 in place: seven setter calls leave five pairs, and the key's
    // type changes with the value.
    dict.setAsciiString(20, "x"); // replace with another type

    const std::vector<std::pair<NameKeyType, Dict::DataType>> expected = {{5, Dict::DICT_UNICODESTRING},
                                                                          {10, Dict::DICT_ASCIISTRING},
                                                                          {20, Dict::DICT_ASCIISTRING},
                                                                          {30, Dict::DICT_INT},
                                                                          {40, Dict::DICT_REAL}};
    ASSERT_EQ(dict.getPairCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < dict.getPairCount(); ++i) {
        EXPECT_EQ(dict.getNthKey(i), expected[i].first);
        EXPECT_EQ(dict.getNthType(i), expected[i].second);
    }
    // One past the last position (0 to 4) gives DICT_NONE.
    EXPECT_EQ(dict.getNthType(5), Dict::DICT_NONE);
    EXPECT_EQ(dict.getInt(30), 33);
    EXPECT_STREQ(dict.getAsciiString(20).str(), "x");
    EXPECT_FLOAT_EQ(dict.getReal(40), 2.5f);
    EXPECT_EQ(dict.getUnicodeString(5), u"Spieler");
    EXPECT_EQ(dict.getType(7), Dict::DICT_NONE);
    EXPECT_TRUE(dict.known(10));
    EXPECT_FALSE(dict.known(11));

    dict.clear();
    EXPECT_EQ(dict.getPairCount(), 0);
    EXPECT_FALSE(dict.known(10));
}

// A key that exists with another type is treated like a missing one: nothing is converted, so
// reading the int 7 as a real gives 0.
TEST(NameKeyDictionaryTest, TypedMissesGiveEmptyValuesAndClearFound)
{
    Dict dict;
    dict.setInt(1, 7);
    dict.setAsciiString(2, "mapName");

    struct Case {
        const char* name;
        bool (*get)(const Dict&, bool*);
    };
    // Each getter on a missing key (9) and on a key of another type (1 or 2).
    const Case misses[] = {
        {"bool missing", [](const Dict& d, bool* f) { return d.getBool(9, f) == false; }},
        {"bool on int", [](const Dict& d, bool* f) { return d.getBool(1, f) == false; }},
        {"int missing", [](const Dict& d, bool* f) { return d.getInt(9, f) == 0; }},
        {"int on text", [](const Dict& d, bool* f) { return d.getInt(2, f) == 0; }},
        {"real on int", [](const Dict& d, bool* f) { return d.getReal(1, f) == 0.0f; }},
        {"ascii on int", [](const Dict& d, bool* f) { return d.getAsciiString(1, f).isEmpty(); }},
        {"ascii missing", [](const Dict& d, bool* f) { return d.getAsciiString(9, f).isEmpty(); }},
        {"unicode on text", [](const Dict& d, bool* f) { return d.getUnicodeString(2, f).isEmpty(); }},
    };
    for (const Case& c : misses) {
        // Starts as true so that the getter has to clear it itself.
        bool found = true;
        EXPECT_TRUE(c.get(dict, &found)) << c.name;
        EXPECT_FALSE(found) << c.name;
        // The flag is optional; a null pointer gives the same value.
        EXPECT_TRUE(c.get(dict, nullptr)) << c.name;
    }
    bool found = false;
    EXPECT_EQ(dict.getInt(1, &found), 7);
    EXPECT_TRUE(found);
    // Reset so that the next getter has to set it itself.
    found = false;
    EXPECT_STREQ(dict.getAsciiString(2, &found).str(), "mapName");
    EXPECT_TRUE(found);

    const Dict empty;
    EXPECT_EQ(empty.getInt(1, &found), 0);
    EXPECT_FALSE(found);
}

TEST(NameKeyDictionaryTest, CopiesShareUntilWritten)
{
    Dict original;
    original.setInt(1, 1);
    Dict copy;
    copy = original;
    EXPECT_TRUE(copy.sharesPairsWith(original));

    // The first write gives the copy its own pairs, so the original keeps 1 under key 1 and never
    // sees key 2.
    copy.setInt(1, 2);
    copy.setBool(2, true);
    EXPECT_FALSE(copy.sharesPairsWith(original));
    EXPECT_EQ(original.getInt(1), 1);
    EXPECT_FALSE(original.known(2));
    EXPECT_EQ(copy.getInt(1), 2);

    Dict third = original;
    // Clearing counts as a write: it empties only this dictionary, not the pairs that third still
    // uses.
    original.clear();
    EXPECT_EQ(third.getInt(1), 1);
}

} // namespace
