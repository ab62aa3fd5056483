// The field parsers and token scanners: one table per family.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Settings/XferValueTypes.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using Tests::FieldParserRun;
using Tests::OK;

TEST(INIFieldParsersTest, MillisecondsRoundUpToFrames)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"0", 0}, {"1", 1}, {"33", 1}, {"34", 2}, {"66", 2}, {"67", 3}, {"100", 3}, {"1000", 30},
    };
    for (const auto& [ms, frames] : cases) {
        // Starts at a value no row expects, so the row "0" passes only if the parser really wrote
        // the field.
        uint32_t value = 99;
        EXPECT_EQ(FieldParserRun::run(INI::parseMillisecondsToFrames, ms, value), OK) << ms;
        EXPECT_EQ(value, frames) << ms;
        uint16_t shortValue = 99;
        EXPECT_EQ(FieldParserRun::run(INI::parseMillisecondsToFramesShort, ms, shortValue), OK) << ms;
        EXPECT_EQ(shortValue, frames) << ms;
    }
    uint16_t shortValue = 7;
    // 2184534 ms are 65536.02 frames, rounded up to 65537, which would wrap to 1 in 16 bits.
    EXPECT_EQ(FieldParserRun::run(INI::parseMillisecondsToFramesShort, "2184534", shortValue), ERROR_BUG);
    EXPECT_EQ(shortValue, 7) << "a value too large for 16 bits is not wrapped";
}

// Two errors are kept apart: text without a number gives ERROR_BAD_INI, a number too large for the
// field gives ERROR_BUG. Text after the digits is ignored, so "-12abc" reads as -12.
// parsePositiveInt has a range of its own with 1000 as the highest value, and answers
// ERROR_BAD_INI outside it.
TEST(INIFieldParsersTest, IntegersCheckRangeAndStorage)
{
    struct Case {
        INIFieldParseProc parser;
        const char* text;
        ErrorCode code;
        int64_t value; // as stored, when code is OK
    } cases[] = {
        {INI::parseInt, "-12abc", OK, -12},
        {INI::parseInt, "+7", OK, 7},
        {INI::parseInt, "2147483647", OK, 2147483647},
        {INI::parseInt, "-2147483648", OK, -2147483648LL},
        {INI::parseInt, "2147483648", ERROR_BUG, 0},
        {INI::parseInt, "99999999999999999999", ERROR_BUG, 0},
        {INI::parseInt, "abc", ERROR_BAD_INI, 0},
        {INI::parseInt, "-", ERROR_BAD_INI, 0},
        {INI::parseInt, "", ERROR_BAD_INI, 0},
        {INI::parsePositiveInt, "1000", OK, 1000},
        {INI::parsePositiveInt, "1001", ERROR_BAD_INI, 0},
        {INI::parsePositiveInt, "-1", ERROR_BAD_INI, 0},
        {INI::parseUnsignedInt, "4294967295", OK, 4294967295LL},
        {INI::parseUnsignedInt, "-1", OK, 4294967295LL}, // a minus sign wraps
        {INI::parseUnsignedInt, "4294967296", ERROR_BUG, 0},
        {INI::parseUnsignedShort, "65535", OK, 65535},
        {INI::parseUnsignedShort, "65536", ERROR_BUG, 0},
        {INI::parseUnsignedShort, "-1", ERROR_BUG, 0},
        {INI::parseByte, "255", OK, 255},
        {INI::parseByte, "256", ERROR_BUG, 0},
        {INI::parseByte, "abc", ERROR_BAD_INI, 0},
    };
    for (const Case& c : cases) {
        int64_t stored = 0; // wide enough for every field; the parsers write its low bytes
        EXPECT_EQ(FieldParserRun::run(c.parser, c.text, stored), c.code) << c.text;
        // After an error there is no stored value to compare.
        if (c.code != OK)
            continue;
        // Cuts the wide variable to the width of the field. parseInt fills only the low four
        // bytes, so -12 first reads as 4294967284, and the cast to int32_t in the last branch
        // brings the sign back.
        if (c.parser == INI::parseByte)
            stored &= 0xFF;
        else if (c.parser == INI::parseUnsignedShort)
            stored &= 0xFFFF;
        else if (c.parser == INI::parseUnsignedInt)
            stored &= 0xFFFFFFFF;
        else
            stored = static_cast<int32_t>(stored);
        EXPECT_EQ(stored, c.value) << c.text;
    }
}

// Covers the number syntax first and then the unit conversions. Reading stops at the first
// character that does not fit, so "-2.5e2x" is -250, and an "e" without digits is dropped, so "1e"
// is 1. Too small a value quietly becomes zero, while too large a one is ERROR_BUG. The exponent
// alone does not decide: "0.001e402" is 1e399 and still too large. Rates are stored per frame, so
// per-second values are divided by 30 and per-second-squared ones by 900.
TEST(INIFieldParsersTest, RealsConvertUnits)
{
    struct Case {
        INIFieldParseProc parser;
        const char* text;
        ErrorCode code;
        float value;
    } cases[] = {
        {INI::parseReal, "1.5", OK, 1.5f},
        {INI::parseReal, "-2.5e2x", OK, -250.0f},
        {INI::parseReal, ".5", OK, 0.5f},
        {INI::parseReal, "3.", OK, 3.0f},
        {INI::parseReal, "1e", OK, 1.0f},
        {INI::parseReal, "1e39", ERROR_BUG, 0.0f},
        {INI::parseReal, "1e-50", OK, 0.0f},
        // Beyond the double range: below it reads as zero, above it is too large.
        {INI::parseReal, "1e-400", OK, 0.0f},
        {INI::parseReal, "-1e-400", OK, -0.0f},
        {INI::parseReal, "0.00001e-396", OK, 0.0f},
        {INI::parseReal, "12345e-999", OK, 0.0f},
        {INI::parseReal, "1e400", ERROR_BUG, 0.0f},
        {INI::parseReal, "0.001e402", ERROR_BUG, 0.0f},
        {INI::parseReal, "nan", ERROR_BAD_INI, 0.0f},
        {INI::parseReal, "inf", ERROR_BAD_INI, 0.0f},
        {INI::parseReal, "x1", ERROR_BAD_INI, 0.0f},
        {INI::parsePositiveReal, "0.25", OK, 0.25f},
        {INI::parsePercentToReal, "50%", OK, 0.5f},
        {INI::parsePercentToReal, "50", OK, 0.5f},
        {INI::parseDegreesToRadians, "180", OK, 180.0f * 0.017453292f},
        {INI::parseDegreesPerSecond, "30", OK, 30.0f * 0.00058177643f},
        {INI::parsePerSecond, "30", OK, 30.0f * 0.033333335f},
        {INI::parsePerSecondSquared, "900", OK, 900.0f * 0.0011111113f},
        {INI::parseMillisecondsToFramesReal, "100", OK, 100.0f * 0.03f},
    };
    for (const Case& c : cases) {
        // Starts at -1, which no row expects, so a result of zero must have been written.
        float value = -1.0f;
        EXPECT_EQ(FieldParserRun::run(c.parser, c.text, value), c.code) << c.text;
        if (c.code == OK) {
            // Compared exactly, so the expected values are products of the same float factors.
            // Since -0.0 equals 0.0, the sign of a zero is not checked here but in the next test.
            EXPECT_EQ(value, c.value) << c.text;
        }
    }

    // A value of 0 or less is an error, but stays stored.
    for (const char* text : {"0", "-3"}) {
        // The parser stores first and checks afterwards, so the caller gets the error and the
        // field has changed as well.
        float value = 1.0f;
        EXPECT_EQ(FieldParserRun::run(INI::parsePositiveReal, text, value), ERROR_BAD_INI) << text;
        EXPECT_EQ(value, std::stof(text)) << text;
    }
}

// Short decimals take a quicker path than long ones and exponents: both give the nearest float,
// bit for bit what the general conversion gives.
TEST(INIFieldParsersTest, ShortAndLongRealsConvertToTheNearestFloat)
{
    // Picked for rounding: 16777217 lies exactly between two floats and goes to the even one,
    // 16777216; 33554435 lies between 33554432 and 33554436 and goes to the nearer, 33554436. "-0"
    // must keep its sign.
    std::vector<std::string> texts = {"0",        "-0",        "0.1",       "-0.3",      "9999999", "0.9999999",
                                      "16777217", "1234567.8", "3.4028235", "0.0000001", "8388609", "33554435"};
    // Steps through nine mantissas from 1 to 8647201 (1, 10, 73, 514 and so on), each with the
    // decimal point moved through its digits and each with both signs.
    for (uint32_t mantissa = 1; mantissa < 10000000; mantissa = mantissa * 7 + 3)
        for (int point = 0; point <= 8; ++point) {
            // The point is counted from the end: 514 becomes "514.", "5.14" and so on. Once the
            // count reaches the number of digits no point is put in, and the plain integer is
            // tested again.
            std::string digits = std::to_string(mantissa);
            if (point < static_cast<int>(digits.size()))
                digits.insert(digits.size() - static_cast<std::size_t>(point), ".");
            texts.push_back(digits);
            texts.push_back("-" + digits);
        }
    for (const std::string& text : texts) {
        const bool negative = text[0] == '-';
        float expected = 0.0f;
        // The reference conversion reads only the digits, and the sign is put back below, which
        // turns 0 into -0.
        const char* digits = text.c_str() + (negative ? 1 : 0);
        ASSERT_EQ(std::from_chars(digits, text.c_str() + text.size(), expected).ec, std::errc()) << text;
        if (negative)
            expected = -expected;
        // Compares bit patterns, because a float comparison would take -0 and 0 for equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(INI::scanRealToken(text.c_str())), std::bit_cast<uint32_t>(expected)) << text;
    }
}

// Labels are read in any case but in a fixed order. A fourth part is optional, but when present it
// must be A with a value; without it alpha is 255. Channels outside 0 to 255 are errors.
TEST(INIFieldParsersTest, LabelledCoordinatesAndColours)
{
    struct Case {
        const char* text;
        ErrorCode code;
        // Packed as alpha, red, green, blue from the top byte down: R:255 G:128 B:0 without alpha
        // is 0xFFFF8000.
        Color color;
    } colors[] = {
        {"R:255 G:128 B:0", OK, 0xFFFF8000}, {"r:255 g:128 b:0 a:0", OK, 0x00FF8000},
        {"R:1 G:2 B:3 A:4", OK, 0x04010203}, {"G:128 R:255 B:0", ERROR_BAD_INI, 0},
        {"R:256 G:0 B:0", ERROR_BAD_INI, 0}, {"R:-1 G:0 B:0", ERROR_BAD_INI, 0},
        {"R:1 G:2", ERROR_BAD_INI, 0},       {"R:1 G:2 B:3 X:4", ERROR_BAD_INI, 0},
        {"R:1 G:2 B:3 A", ERROR_BAD_INI, 0},
    };
    for (const Case& c : colors) {
        Color color = 0x12345678;
        EXPECT_EQ(FieldParserRun::run(INI::parseColorInt, c.text, color), c.code) << c.text;
        if (c.code == OK) {
            EXPECT_EQ(color, c.color) << c.text;
        }
        // The same texts go through the parser that keeps four separate channels. Packing them by
        // hand must give the same colour, so the two parsers cannot drift apart.
        RGBAColorInt channels;
        EXPECT_EQ(FieldParserRun::run(INI::parseColorIntAlt, c.text, channels), c.code) << c.text;
        if (c.code == OK) {
            EXPECT_EQ(channels.alpha << 24 | channels.red << 16 | channels.green << 8 | channels.blue, c.color);
        }
    }

    RGBColor real;
    EXPECT_EQ(FieldParserRun::run(INI::parseColorReal, "R:255 G:0 B:51", real), OK);
    // Channels are divided by 255, so 51 becomes 0.2.
    EXPECT_EQ(real, (RGBColor{1.0f, 0.0f, 0.2f}));

    Coord3D point;
    EXPECT_EQ(FieldParserRun::run(INI::parseCoord3D, "X:1.5 y:-2 Z:3", point), OK);
    EXPECT_EQ(point, (Coord3D{1.5f, -2.0f, 3.0f}));
    Coord2D partial;
    // The second label is wrong, so the line fails after X has already been stored.
    EXPECT_EQ(FieldParserRun::run(INI::parseCoord2D, "X:4 Z:5", partial), ERROR_BAD_INI);
    EXPECT_EQ(partial.x, 4.0f) << "coordinates are stored as they are read";
    ICoord2D cell;
    EXPECT_EQ(FieldParserRun::run(INI::parseIntCoord2D, "X:-3 Y:7", cell), OK);
    EXPECT_EQ(cell, (ICoord2D{-3, 7}));
}

// Plain names replace the whole set, signed names change the set already there, and a line may not
// mix the two. The bits used here are GROUND 0, WATER 1, CLIFF 2, AIR 3 and RUBBLE 4, so "GROUND
// AIR" gives 0b01001 and "+WATER" turns that into 0b01011. An empty line changes nothing.
TEST(INIFieldParsersTest, NamedSetsReplaceOrModify)
{
    struct Case {
        const char* text;
        uint32_t before;
        ErrorCode code;
        uint32_t after; // the field after the line (unchanged on error)
    } cases[] = {
        {"GROUND AIR", 0b10000, OK, 0b01001},
        {"+WATER", 0b01001, OK, 0b01011},
        {"-ground", 0b01001, OK, 0b01000},
        {"NONE", 0b01001, OK, 0},
        {"NONE GROUND", 0b01001, OK, 0}, // NONE ends the line
        {"", 0b00110, OK, 0b00110},
        {"GROUND +AIR", 0b10000, ERROR_BAD_INI, 0b10000},
        {"+AIR GROUND", 0b10000, ERROR_BAD_INI, 0b10000},
        {"GROUND NONE", 0b10000, ERROR_BAD_INI, 0b10000},
        {"SPACE", 0b10000, ERROR_BAD_INI, 0b10000},
    };
    for (const Case& c : cases) {
        // Also compared after errors: a line that fails at its second name must not leave the
        // first one in the field.
        uint32_t set = c.before;
        EXPECT_EQ(FieldParserRun::run(INI::parseNameFlags, c.text, set, SurfaceTypeNames), c.code) << c.text;
        EXPECT_EQ(set, c.after) << c.text;
    }

    uint32_t set = 0;
    // Only the closing null, so no name can match.
    static const char* const empty[] = {nullptr};
    EXPECT_EQ(FieldParserRun::run(INI::parseNameFlags, "GROUND", set, empty), ERROR_BAD_INI);
    EXPECT_EQ(FieldParserRun::run(INI::parseNameFlags, "NONE", set, ObjectStatusNames), OK);
    EXPECT_EQ(FieldParserRun::run(INI::parseNameFlags, "DEPLOYED", set, ObjectStatusNames), ERROR_BUG)
        << "status 44 does not fit a 32-bit set";
    uint8_t small = 0;
    EXPECT_EQ(FieldParserRun::run(INI::parseNameFlagsByte, "RUBBLE CLIFF", small, SurfaceTypeNames), OK);
    EXPECT_EQ(small, 0b10100);
    // A known name whose index fits the eight bits. VEHICLE below is known too, but its index does
    // not fit, hence ERROR_BUG and not the ERROR_BAD_INI of an unknown name.
    EXPECT_EQ(FieldParserRun::run(INI::parseNameFlagsByte, "CAN_ATTACK", small, kindOfNames()), OK);
    EXPECT_EQ(FieldParserRun::run(INI::parseNameFlagsByte, "VEHICLE", small, kindOfNames()), ERROR_BUG);
}

// These parsers begin with all bits set, and each name needs a sign; only ALL and NONE stand
// alone. So "-VETERAN" means every level but that one, and "+FLAME" alone changes nothing because
// its bit is set already. In "NONE +NONE" the first word clears the set and the second is the
// death type of that name, bit 0. An empty line is an error here, unlike with parseNameFlags.
TEST(INIFieldParsersTest, FullStartSetsBeginWithEveryBit)
{
    struct Case {
        INIFieldParseProc parser;
        const char* text;
        ErrorCode code;
        uint64_t value;
    } cases[] = {
        {INI::parseDeathTypes, "ALL -CRUSHED", OK, 0xFFFFFFFFu & ~(1u << 1)},
        {INI::parseDeathTypes, "NONE +NORMAL", OK, 1u << 31},
        {INI::parseDeathTypes, "NONE +NONE", OK, 1u << 0},
        {INI::parseDeathTypes, "-POISONED_GAMMA", OK, 0xFFFFFFFFu & ~(1u << 19)},
        {INI::parseDeathTypes, "CRUSHED", ERROR_BAD_INI, 0},
        {INI::parseDeathTypes, "", ERROR_BAD_INI, 0},
        {INI::parseDeathTypes, "+MELTED", ERROR_BAD_INI, 0},
        {INI::parseVeterancyLevels, "NONE +REGULAR +HEROIC", OK, (1u << 31) | (1u << 2)},
        {INI::parseVeterancyLevels, "-VETERAN", OK, 0xFFFFFFFEu},
        {INI::parseBitMask39, "NONE +FLAME", OK, 1ull << 6},
        {INI::parseBitMask39, "+FLAME", OK, (1ull << 39) - 1},
        {INI::parseBitMask39, "ALL -HEALING", OK, ((1ull << 39) - 1) & ~(1ull << 10)},
        {INI::parseBitMask39, "NONE +FLESHY_SNIPER", OK, 1ull << 38},
        {INI::parseBitMask39, "FLAME", ERROR_BAD_INI, 0},
        {INI::parseBitMask39, "+ICE", ERROR_BAD_INI, 0},
    };
    for (const Case& c : cases) {
        uint64_t stored = 0x5555; // ignored: these sets do not start from the field
        EXPECT_EQ(FieldParserRun::run(c.parser, c.text, stored), c.code) << c.text;
        if (c.code != OK)
            continue;
        // The death and veterancy sets are 32 bits wide; the damage set needs 39 and is compared
        // whole.
        if (c.parser != INI::parseBitMask39)
            stored &= 0xFFFFFFFF;
        EXPECT_EQ(stored, c.value) << c.text;
    }
}

TEST(INIFieldParsersTest, BooleansNamesAndRanges)
{
    bool flag = false;
    EXPECT_EQ(FieldParserRun::run(INI::parseBool, "Yes", flag), OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(FieldParserRun::run(INI::parseBool, "true", flag), ERROR_BAD_INI);
    uint32_t bits = 0b1001;
    // The user data pointer carries the bit mask itself and is not an address. "no" clears bit
    // 0b1000 and leaves the others, so 0b1001 becomes 0b0001.
    EXPECT_EQ(FieldParserRun::run(INI::parseBoolBit, "no", bits, reinterpret_cast<const void*>(uintptr_t(0b1000))), OK);
    EXPECT_EQ(bits, 0b0001u);

    int32_t index = -1;
    EXPECT_EQ(FieldParserRun::run(INI::parseNameIndex, "disabled_emp", index, DisabledTypeNames), OK);
    EXPECT_EQ(index, 2);
    // The whole name has to match; the beginning of a longer one is not enough.
    EXPECT_EQ(FieldParserRun::run(INI::parseNameIndex, "DISABLED", index, DisabledTypeNames), ERROR_BAD_INI);
    // A missing name list is reported as an error.
    EXPECT_EQ(FieldParserRun::run(INI::parseNameIndex, "X", index, nullptr), ERROR_BAD_INI);
    static const LookupListRec rows[] = {{"LOW", 10}, {"HIGH", 20}, {nullptr, 0}};
    // Stores the number from the row, 20, and not the row's index, 1.
    EXPECT_EQ(FieldParserRun::run(INI::parseNameValue, "high", index, rows), OK);
    EXPECT_EQ(index, 20);

    // Two numbers and an optional distribution name, which is UNIFORM when left out. One number
    // alone or an unknown name is an error.
    struct Case {
        const char* text;
        ErrorCode code;
        RandomVariable::DistributionType distribution;
    } ranges[] = {
        {"1 5", OK, RandomVariable::UNIFORM},
        {"2 2 CONSTANT", OK, RandomVariable::CONSTANT},
        {"1 5 high_bias", OK, RandomVariable::HIGH_BIAS},
        {"1 5 SQUARE", ERROR_BAD_INI, RandomVariable::UNIFORM},
        {"1", ERROR_BAD_INI, RandomVariable::UNIFORM},
    };
    for (const auto& c : ranges) {
        RandomVariable range;
        EXPECT_EQ(FieldParserRun::run(INI::parseRandomRange, c.text, range), c.code) << c.text;
        if (c.code == OK) {
            EXPECT_EQ(range.getDistributionType(), c.distribution) << c.text;
        }
    }
    // A fresh variable, so the bounds come from this line alone.
    RandomVariable range;
    FieldParserRun::run(INI::parseRandomRange, "1 5", range);
    EXPECT_EQ(range.getMinimumValue(), 1.0f);
    EXPECT_EQ(range.getMaximumValue(), 5.0f);
}

TEST(INIFieldParsersTest, TextsAndLists)
{
    AsciiString text;
    // The quotes keep the space inside the value, and the note after them is not part of it.
    EXPECT_EQ(FieldParserRun::run(INI::parseAsciiString, "\"Two Words\" ; note", text), OK);
    EXPECT_STREQ(text.str(), "Two Words");
    EXPECT_EQ(FieldParserRun::run(INI::parseQuotedString, "\"Open", text), ERROR_BAD_INI);

    std::vector<AsciiString> list{"old"};
    // An empty line appends nothing and keeps the entries already there.
    EXPECT_EQ(FieldParserRun::run(INI::parseStringListAppend, "", list), OK);
    EXPECT_EQ(FieldParserRun::run(INI::parseStringListAppend, "a b", list), OK);
    EXPECT_EQ(list, (std::vector<AsciiString>{"old", "a", "b"}));
    // Replaces the three earlier entries, and the equals sign counts as a separator, not as an
    // entry.
    EXPECT_EQ(FieldParserRun::run(INI::parseStringList, "c = d", list), OK);
    EXPECT_EQ(list, (std::vector<AsciiString>{"c", "d"}));
    // Also replaces the list; spaces around a comma do not become part of an entry.
    EXPECT_EQ(FieldParserRun::run(INI::parseCommaList, "e,f , g", list), OK);
    EXPECT_EQ(list, (std::vector<AsciiString>{"e", "f", "g"}));
}

// A store answering from a name table.
template <typename Record>
class FakeStore : public DefinitionLookup {
public:
    // Installs itself as the lookup of its kind, so it answers the parsers for as long as the
    // object lives.
    FakeStore(DefinitionKind kind, std::map<std::string, Record> records) : m_kind(kind), m_records(std::move(records))
    {
        // Comes after the members are set, so a lookup made from now on finds the records.
        installDefinitionLookup(m_kind, this);
    }
    // Takes the store out again, which lets a test go back to the state without one simply by
    // ending a scope.
    ~FakeStore() override { removeDefinitionLookup(m_kind, this); }
    // Answers the address of the record inside the map, which stays the same while the store
    // lives, or null for an unknown name. Names must match exactly, including case.
    const void* findByName(const AsciiString& name) const override
    {
        const auto found = m_records.find(name.str());
        return found != m_records.end() ? &found->second : nullptr;
    }
    // For expectations only: at() throws for a name that is not there, so a misspelt name in a
    // test cannot pass as a null reference.
    const Record* find(const char* name) const { return &m_records.at(name); }

private:
    DefinitionKind m_kind;
    std::map<std::string, Record> m_records;
};

// Each row runs the same parser first without its store and then with one. The columns hold the
// differences between the kinds: whether "None" is looked up or always null, and whether a missing
// store gives null, leaves the field alone or is an error.
TEST(INIFieldParsersTest, ReferencesAnswerNoneUntilTheirStoreExists)
{
    struct Case {
        INIFieldParseProc parser;
        DefinitionKind kind;
        bool noneLookedUp;      // "None" is a name like any other
        ErrorCode missingStore; // OK: null (or unchanged, below)
        bool missingKeepsField;
    } cases[] = {
        {INI::parseArmorTemplate, DefinitionKind::ARMOR, false, OK, false},
        {INI::parseDamageFX, DefinitionKind::DAMAGE_FX, false, OK, false},
        {INI::parseWeaponTemplate, DefinitionKind::WEAPON, false, OK, false},
        {INI::parseObjectCreationList, DefinitionKind::OBJECT_CREATION_LIST, false, OK, false},
        {INI::parseFXList, DefinitionKind::FX_LIST, false, OK, false},
        {INI::parseParticleSystemTemplate, DefinitionKind::PARTICLE_SYSTEM, true, OK, false},
        {INI::parseMappedImage, DefinitionKind::MAPPED_IMAGE, true, OK, true},
        {INI::parseThingTemplate, DefinitionKind::THING_TEMPLATE, false, ERROR_BUG, false},
        {INI::parseUpgradeTemplate, DefinitionKind::UPGRADE, true, ERROR_BUG, false},
        {INI::parseSpecialPowerTemplate, DefinitionKind::SPECIAL_POWER, false, ERROR_BUG, false},
    };
    // Its address matches no record, so a field left alone can be told from one set to null.
    const int sentinel = 0;
    for (const Case& c : cases) {
        const int index = static_cast<int>(c.kind);
        const void* reference = &sentinel;
        EXPECT_EQ(FieldParserRun::run(c.parser, "Gun", reference), c.missingStore) << index;
        if (c.missingStore == OK) {
            EXPECT_EQ(reference, c.missingKeepsField ? &sentinel : nullptr) << index;
        }

        // Lives until the end of this round, so the next row starts without a store again. It
        // holds a record called "None" so that a parser that looks the name up gives a different
        // answer from one that does not.
        FakeStore<int> store(c.kind, {{"Gun", 1}, {"None", 2}});
        EXPECT_EQ(FieldParserRun::run(c.parser, "Gun", reference), OK) << index;
        EXPECT_EQ(reference, store.find("Gun")) << index;
        // The field still points to Gun at this point, so the null below must come from this line.
        EXPECT_EQ(FieldParserRun::run(c.parser, "Cannon", reference), OK) << index << ": unknown names are null";
        EXPECT_EQ(reference, nullptr) << index;
        EXPECT_EQ(FieldParserRun::run(c.parser, "None", reference), OK) << index;
        EXPECT_EQ(reference, c.noneLookedUp ? store.find("None") : nullptr) << index;
    }
}

TEST(INIFieldParsersTest, SciencesAndLabelTexts)
{
    ScienceType science = 0;
    // Without a store the error is ERROR_BUG; with one, an unknown name such as SCIENCE_C below is
    // ERROR_BAD_INI.
    EXPECT_EQ(FieldParserRun::run(INI::parseScience, "SCIENCE_A", science), ERROR_BUG) << "no science store";
    // The 7 must be gone after the first list is read, which shows that a line replaces the old
    // contents.
    ScienceVec sciences{7};
    {
        // The braces remove the science store before the label part begins.
        FakeStore<ScienceType> store(DefinitionKind::SCIENCE, {{"SCIENCE_A", 11}, {"SCIENCE_B", 12}});
        EXPECT_EQ(FieldParserRun::run(INI::parseScience, "SCIENCE_B", science), OK);
        EXPECT_EQ(science, 12);
        EXPECT_EQ(FieldParserRun::run(INI::parseScience, "SCIENCE_C", science), ERROR_BAD_INI);
        EXPECT_EQ(FieldParserRun::run(INI::parseScienceList, "SCIENCE_A SCIENCE_B", sciences), OK);
        EXPECT_EQ(sciences, (ScienceVec{11, 12}));
        // None empties the list and ends the line: neither the two names before it nor the one
        // after it remain.
        EXPECT_EQ(FieldParserRun::run(INI::parseScienceList, "SCIENCE_A SCIENCE_B None SCIENCE_A", sciences), OK);
        EXPECT_TRUE(sciences.empty());
        EXPECT_EQ(FieldParserRun::run(INI::parseScienceList, "none", sciences), OK);
        EXPECT_TRUE(sciences.empty());
    }

    // A label is replaced by the game text stored under it, so the parser needs the text store as
    // the sciences need theirs.
    UnicodeString label;
    EXPECT_EQ(FieldParserRun::run(INI::parseLabelText, "OBJECT:Tank", label), ERROR_BAD_INI) << "no game text";
    FakeStore<UnicodeString> texts(DefinitionKind::GAME_TEXT, {{"OBJECT:Tank", u"Tank"}, {"OBJECT:Empty", u""}});
    EXPECT_EQ(FieldParserRun::run(INI::parseLabelText, "OBJECT:Tank", label), OK);
    EXPECT_EQ(std::u16string(label.str()), u"Tank");
    // A label that exists but has an empty text is treated like a missing one.
    EXPECT_EQ(FieldParserRun::run(INI::parseLabelText, "OBJECT:Empty", label), ERROR_BAD_INI);
}

// The position of a name is the number the parsers store or the bit they set, so every list must
// have as many names as its count constant. A name left out in the middle would shift all those
// behind it, which the fixed positions below would show.
TEST(INIFieldParsersTest, NameListsKeepTheirIndexes)
{
    EXPECT_EQ(nameListCount(kindOfNamesFor(true)), KINDOF_COUNT);
    EXPECT_EQ(nameListCount(kindOfNamesFor(false)), KINDOF_COUNT);
    // The two programs share the index and differ only in the name read for it.
    EXPECT_STREQ(kindOfNamesFor(true)[106], "FS_AIRFIELD");
    EXPECT_STREQ(kindOfNamesFor(false)[106], "AIRFIELD");
    EXPECT_STREQ(kindOfNamesFor(false)[115], "IGNORE_DOCKING_BONES");
    EXPECT_EQ(nameListCount(ObjectStatusNames), OBJECT_STATUS_COUNT);
    EXPECT_EQ(nameListCount(DamageTypeNames), DAMAGE_TYPE_COUNT);
    EXPECT_EQ(nameListCount(DeathTypeNames), DEATH_TYPE_COUNT);
    EXPECT_EQ(nameListCount(DisabledTypeNames), DISABLED_TYPE_COUNT);
    EXPECT_EQ(nameListCount(VeterancyNames), VETERANCY_LEVEL_COUNT);
    EXPECT_EQ(nameListCount(SurfaceTypeNames), SURFACE_TYPE_COUNT);
    // The 44 is the index that does not fit the 32-bit set in the test of named sets, and the
    // lookup finds it in lower case too.
    EXPECT_EQ(INI::lookupNameIndex("deployed", ObjectStatusNames), 44);
    EXPECT_EQ(INI::lookupNameIndex("FLESHY_SNIPER", DamageTypeNames), 38);
}

} // namespace
