// Number scanners and the number, unit, coordinate and colour field parsers of INI.

#include "GameEngine/Common/INI/INI.h"

#include "GameEngine/Settings/XferValueTypes.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {

// Game time runs at 30 logic frames a second; the factors are the single-precision values.
constexpr float MILLISECONDS_TO_FRAMES = 0.03f;
// All these factors multiply a value as written in the definition file, so the rest of the game
// sees only radians and frames.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float DEGREES_PER_SECOND_TO_RADIANS_PER_FRAME = 0.00058177643f; // pi / 180 / 30
constexpr float PER_SECOND_TO_PER_FRAME = 0.033333335f;                   // 1 / 30
// Time enters an acceleration twice, so the factor is the per-second one applied twice: 900 per
// second squared becomes about 1 per frame squared.
constexpr float PER_SECOND_SQUARED_TO_PER_FRAME_SQUARED = 0.0011111113f;  // 1 / 900

// The range from tab to carriage return also covers line feed, vertical tab and form feed. The
// terminating zero is not a blank, so the loop stops at the end of the text.
const char* skipBlanks(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    return text;
}

// Compares directly because std::isdigit must not be given a negative char value.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal integer at the start of the token (after blanks): optional sign, then digits. Fails
// with ERROR_BAD_INI when there are no digits; the magnitude saturates above 2^32.
struct DecimalNumber {
    bool negative = false;
    uint64_t magnitude = 0;
};

// Reading stops at the first character that is not a digit and the rest is ignored, so "12abc"
// gives 12. Range checks are left to the callers.
DecimalNumber scanDecimal(const char* token)
{
    if (token == nullptr)
        throw ERROR_BAD_INI;
    const char* p = skipBlanks(token);
    DecimalNumber number;
    if (*p == '+' || *p == '-')
        number.negative = *p++ == '-';
    if (!isDigit(*p))
        throw ERROR_BAD_INI;
    // The test comes before the multiplication, so the magnitude stays below ten times 2^33 and
    // cannot overflow 64 bits. Once past the threshold it stops growing but still exceeds the
    // limits the callers test.
    constexpr uint64_t SATURATED = uint64_t(1) << 33;
    for (; isDigit(*p); ++p)
        if (number.magnitude < SATURATED)
            number.magnitude = number.magnitude * 10 + static_cast<uint64_t>(*p - '0');
    return number;
}

// Reads 0..255 colour components for the integer colours.
int32_t scanColorComponent(const char* token)
{
    // 256 and -1 throw ERROR_BAD_INI here, while a number outside the int32_t range has already
    // thrown ERROR_BUG in scanIntToken.
    const int32_t value = INI::scanIntToken(token);
    if (value < 0 || value > 255)
        throw ERROR_BAD_INI;
    return value;
}

// R:r G:g B:b [A:a]: the labels in that order, alpha 255 when the line ends after blue.
void scanColorComponents(INI& ini, int32_t (&rgba)[4])
{
    rgba[0] = scanColorComponent(ini.nextLabeledToken("R"));
    rgba[1] = scanColorComponent(ini.nextLabeledToken("G"));
    rgba[2] = scanColorComponent(ini.nextLabeledToken("B"));
    rgba[3] = 255;
    // Only the end of the line may stand in for alpha; if another token follows blue, it must be
    // the label A with a value after it.
    if (const char* label = ini.nextTokenOrNull(INI::SEPS_COLON)) {
        if (strcasecmp(label, "A") != 0)
            throw ERROR_BAD_INI;
        rgba[3] = scanColorComponent(ini.nextToken(INI::SEPS_COLON));
    }
}

using FieldStore::field;

} // namespace

int32_t INI::scanIntToken(const char* token)
{
    const DecimalNumber number = scanDecimal(token);
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not. The
    // negation below is done in 64 bits because 2^31 does not fit an int32_t.
    const uint64_t limit = number.negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1;
    if (number.magnitude > limit)
        throw ERROR_BUG;
    return number.negative ? static_cast<int32_t>(-static_cast<int64_t>(number.magnitude))
                           : static_cast<int32_t>(number.magnitude);
}

int32_t INI::scanIntValue(const char* token)
{
    const int32_t value = scanIntToken(token);
    // The unsigned comparison tests both ends at once, since -1 turns into 4294967295. Values from
    // 0 to 1000 pass.
    if (static_cast<uint32_t>(value) > 1000)
        throw ERROR_BAD_INI;
    return value;
}

uint32_t INI::scanUnsignedToken(const char* token)
{
    const DecimalNumber number = scanDecimal(token);
    if (number.magnitude > std::numeric_limits<uint32_t>::max())
        throw ERROR_BUG;
    const auto value = static_cast<uint32_t>(number.magnitude);
    // A minus sign wraps modulo 2^32, so "-1" gives 4294967295, the usual way to write a value
    // with all bits set.
    return number.negative ? 0u - value : value;
}

namespace {

// True when the decimal number in [first, last) (digits, an optional fraction, an optional exponent)
// is below 1 in magnitude: its first non-zero digit lies after the decimal point once the exponent
// is applied. A number without a non-zero digit is zero.
bool isBelowOne(const char* first, const char* last)
{
    long long position = 0; // places of the first non-zero digit before (> 0) the decimal point
    bool found = false;
    bool fraction = false;
    long long integerDigits = 0;
    long long leadingFractionZeros = 0;
    const char* p = first;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            fraction = true;
        } else if (!found && *p == '0') {
            if (fraction)
                ++leadingFractionZeros;
        } else if (!found) {
            found = true;
            if (fraction)
                position = -leadingFractionZeros; // 0.05: the digit sits at place -1 (0 = first after the point)
        }
        // Counting starts at the first non-zero digit, so leading zeros do not matter: both
        // "123.4" and "00123.4" count three places.
        if (found && !fraction && *p != '.')
            ++integerDigits;
    }
    if (!found)
        return true;
    if (integerDigits > 0)
        position = integerDigits;
    long long exponent = 0;
    if (p < last) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        // Stopping at 100000 keeps the exponent under a million however many digits it has, far
        // from overflow.
        for (; p < last && exponent < 100000; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    // For "5e-1" the position is 1 and the exponent -1, which sums to 0, so the number is below
    // one. For "0.5e1" the sum is 0 + 1, so it is not.
    return position + exponent <= 0;
}

} // namespace

float INI::scanRealToken(const char* token)
{
    if (token == nullptr)
        throw ERROR_BAD_INI;
    const char* p = skipBlanks(token);
    // The sign is taken off here and put back at the end, since std::from_chars does not accept a
    // leading plus. Text after the number is ignored.
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;

    // Digits, an optional fraction, an optional exponent; at least one digit before the exponent.
    const char* const start = p;
    int digits = 0;
    int fractionDigits = 0;
    uint32_t mantissa = 0; // the digits as one integer while there are at most seven
    for (; isDigit(*p); ++p, ++digits)
        mantissa = digits < 7 ? mantissa * 10 + static_cast<uint32_t>(*p - '0') : mantissa;
    // Fraction digits go on filling the same mantissa: "12.5" leaves mantissa 125 with one
    // fraction digit, and 125 / 10 gives 12.5 below.
    if (*p == '.')
        for (++p; isDigit(*p); ++p, ++digits, ++fractionDigits)
            mantissa = digits < 7 ? mantissa * 10 + static_cast<uint32_t>(*p - '0') : mantissa;
    if (digits == 0)
        throw ERROR_BAD_INI;
    if (digits <= 7 && *p != 'e' && *p != 'E') {
        // Up to seven digits are exact in a float, as are the powers of ten up to 10^10: one
        // correctly rounded division gives the nearest float, as the full conversion would.
        static constexpr float PowersOfTen[8] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
        float value = static_cast<float>(mantissa);
        // At most seven digits reach this point, so fractionDigits is at most 7 and stays inside
        // the table.
        if (fractionDigits > 0)
            value /= PowersOfTen[fractionDigits];
        return negative ? -value : value;
    }
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        // An exponent counts only if it has a digit; otherwise p stays at the letter and "2e+" is
        // read as 2. isBelowOne relies on this when it steps over the letter and the sign.
        if (isDigit(*exponent)) {
            p = exponent;
            while (isDigit(*p))
                ++p;
        }
    }

    float value = 0.0f;
    const auto result = std::from_chars(start, p, value);
    // This error covers numbers too large and too small alike and leaves value unset, so the wider
    // conversion is needed to tell them apart: 1e39 must fail, while 1e-50 becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        double wide = 0.0;
        const auto wideResult = std::from_chars(start, p, wide);
        if (wideResult.ec == std::errc::result_out_of_range)
            wide = isBelowOne(start, p) ? 0.0 : HUGE_VAL; // beyond the double range too: by magnitude
        else if (wideResult.ec != std::errc())
            throw ERROR_BAD_INI;
        // Whatever does not fit a float is either far above or far below one, so one is a
        // sufficient dividing line. The infinity set above for something like 1e400 ends up here
        // too.
        if (std::fabs(wide) >= 1.0)
            throw ERROR_BUG;              // too large for a float
        value = static_cast<float>(wide); // below the float range: zero or a denormal
    } else if (result.ec != std::errc()) {
        throw ERROR_BAD_INI;
    }
    return negative ? -value : value;
}

float INI::scanPercentToken(const char* token)
{
    // "50" gives 0.5. No range is enforced, so values above 100 and below 0 pass.
    return scanRealToken(token) / 100.0f;
}

uint32_t INI::millisecondsToFrames(uint32_t milliseconds)
{
    const float frames = static_cast<float>(milliseconds) * MILLISECONDS_TO_FRAMES;
    // Rounds up so that a short but non-zero time still lasts a frame: 1 ms gives 1 frame, 50 ms
    // is 1.5 and gives 2, and 0 stays 0.
    return static_cast<uint32_t>(std::ceil(frames));
}

void INI::parseInt(INI& ini, void*, void* store, const void*)
{
    field<int32_t>(store) = scanIntToken(ini.nextToken());
}

void INI::parsePositiveInt(INI& ini, void*, void* store, const void*)
{
    // Zero is accepted as well, and 1000 is the largest value, both by way of scanIntValue.
    field<int32_t>(store) = scanIntValue(ini.nextToken());
}

void INI::parseUnsignedInt(INI& ini, void*, void* store, const void*)
{
    field<uint32_t>(store) = scanUnsignedToken(ini.nextToken());
}

void INI::parseUnsignedShort(INI& ini, void*, void* store, const void*)
{
    const int32_t value = scanIntToken(ini.nextToken());
    // Seen as unsigned, a negative number is far above 0xFFFF, so one comparison refuses both -1
    // and 65536 before the field is written.
    if (static_cast<uint32_t>(value) > 0xFFFF)
        throw ERROR_BUG;
    field<uint16_t>(store) = static_cast<uint16_t>(value);
}

void INI::parseByte(INI& ini, void*, void* store, const void*)
{
    const int32_t value = scanIntToken(ini.nextToken());
    if (static_cast<uint32_t>(value) > 0xFF)
        throw ERROR_BUG;
    field<uint8_t>(store) = static_cast<uint8_t>(value);
}

void INI::parseReal(INI& ini, void*, void* store, const void*)
{
    field<float>(store) = scanRealToken(ini.nextToken());
}

void INI::parsePositiveReal(INI& ini, void*, void* store, const void*)
{
    float& value = field<float>(store);
    value = scanRealToken(ini.nextToken());
    // Zero is refused along with negative numbers.
    if (value <= 0.0f)
        throw ERROR_BAD_INI;
}

void INI::parsePercentToReal(INI& ini, void*, void* store, const void*)
{
    // The separator set is chosen for percentages, so this field's token is split differently from
    // that of parseReal.
    field<float>(store) = scanPercentToken(ini.nextToken(SEPS_PERCENT));
}

void INI::parseDegreesToRadians(INI& ini, void*, void* store, const void*)
{
    field<float>(store) = scanRealToken(ini.nextToken()) * DEGREES_TO_RADIANS;
}

void INI::parseDegreesPerSecond(INI& ini, void*, void* store, const void*)
{
    // Converts angle and time in one multiplication: 180 degrees per second becomes about 0.10472
    // radians per frame.
    field<float>(store) = scanRealToken(ini.nextToken()) * DEGREES_PER_SECOND_TO_RADIANS_PER_FRAME;
}

void INI::parsePerSecond(INI& ini, void*, void* store, const void*)
{
    // A speed of 30 per second becomes about 1 per frame.
    field<float>(store) = scanRealToken(ini.nextToken()) * PER_SECOND_TO_PER_FRAME;
}

void INI::parsePerSecondSquared(INI& ini, void*, void* store, const void*)
{
    field<float>(store) = scanRealToken(ini.nextToken()) * PER_SECOND_SQUARED_TO_PER_FRAME_SQUARED;
}

void INI::parseMillisecondsToFramesReal(INI& ini, void*, void* store, const void*)
{
    // Keeps the fraction instead of rounding up: 50 ms is stored as 1.5 frames, where
    // parseMillisecondsToFrames stores 2.
    field<float>(store) = scanRealToken(ini.nextToken()) * MILLISECONDS_TO_FRAMES;
}

void INI::parseMillisecondsToFrames(INI& ini, void*, void* store, const void*)
{
    field<uint32_t>(store) = millisecondsToFrames(scanUnsignedToken(ini.nextToken()));
}

void INI::parseMillisecondsToFramesShort(INI& ini, void*, void* store, const void*)
{
    const uint32_t frames = millisecondsToFrames(scanUnsignedToken(ini.nextToken()));
    // The limit applies to the frames, not to the milliseconds, so times up to about 2184 seconds
    // fit.
    if (frames > 0xFFFF)
        throw ERROR_BUG;
    field<uint16_t>(store) = static_cast<uint16_t>(frames);
}

void INI::parseCoord2D(INI& ini, void*, void* store, const void*)
{
    Coord2D& coord = field<Coord2D>(store);
    // Reading and storing go component by component, so the labels must stand on the line in this
    // order.
    coord.x = scanRealToken(ini.nextLabeledToken("X"));
    coord.y = scanRealToken(ini.nextLabeledToken("Y"));
}

void INI::parseCoord3D(INI& ini, void*, void* store, const void*)
{
    Coord3D& coord = field<Coord3D>(store);
    coord.x = scanRealToken(ini.nextLabeledToken("X"));
    coord.y = scanRealToken(ini.nextLabeledToken("Y"));
    coord.z = scanRealToken(ini.nextLabeledToken("Z"));
}

void INI::parseIntCoord2D(INI& ini, void*, void* store, const void*)
{
    ICoord2D& coord = field<ICoord2D>(store);
    // Whole numbers only: scanning stops at a decimal point, so 1.5 is read as 1.
    coord.x = scanIntToken(ini.nextLabeledToken("X"));
    coord.y = scanIntToken(ini.nextLabeledToken("Y"));
}

void INI::parseColorInt(INI& ini, void*, void* store, const void*)
{
    int32_t rgba[4];
    scanColorComponents(ini, rgba);
    // Alpha goes into the top byte, followed by red, green and blue: R:255 G:128 B:0 without alpha
    // gives 0xFFFF8000. Each component is cast to Color first, so that the shift is not done in
    // int32_t, where 255 << 24 does not fit.
    field<Color>(store) = static_cast<Color>(rgba[3]) << 24 | static_cast<Color>(rgba[0]) << 16 |
                          static_cast<Color>(rgba[1]) << 8 | static_cast<Color>(rgba[2]);
}

void INI::parseColorIntAlt(INI& ini, void*, void* store, const void*)
{
    int32_t rgba[4];
    scanColorComponents(ini, rgba);
    // Reads the same line format as parseColorInt but keeps the four components apart and
    // unscaled, each from 0 to 255.
    RGBAColorInt& color = field<RGBAColorInt>(store);
    color.red = static_cast<uint32_t>(rgba[0]);
    color.green = static_cast<uint32_t>(rgba[1]);
    color.blue = static_cast<uint32_t>(rgba[2]);
    color.alpha = static_cast<uint32_t>(rgba[3]);
}

void INI::parseColorReal(INI& ini, void*, void* store, const void*)
{
    // Only three components are read, with no alpha. They are written as whole numbers from 0 to
    // 255 and scaled to 0 to 1, so 51 becomes 0.2. The field is touched only after all three have
    // been accepted.
    const int32_t red = scanColorComponent(ini.nextLabeledToken("R"));
    const int32_t green = scanColorComponent(ini.nextLabeledToken("G"));
    const int32_t blue = scanColorComponent(ini.nextLabeledToken("B"));
    RGBColor& color = field<RGBColor>(store);
    color.red = static_cast<float>(red) / 255.0f;
    color.green = static_cast<float>(green) / 255.0f;
    color.blue = static_cast<float>(blue) / 255.0f;
}
