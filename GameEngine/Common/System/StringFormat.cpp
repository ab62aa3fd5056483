/*
 * Formats printf-style text from typed arguments into a fixed buffer, for narrow and wide output
 * alike. formatAll walks the format, parses each conversion into a Conversion and passes it with
 * the next argument to writeConversion, which checks the argument's kind before it writes. Numbers
 * go through snprintf into a local buffer with a pattern rebuilt from the parsed parts; texts and
 * characters are written directly. A conversion that cannot be carried out appears in the output
 * as it stood in the format. All output passes through OutputText, which cuts it to the capacity.
 */
#include "GameEngine/Common/System/StringFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Limits both width and precision, which keeps the number buffer's size fixed and the padding
// arithmetic within int.
constexpr int MAX_WIDTH = 2047;
// Longest number text: 309 integer digits, point, 2,047 decimals, sign and exponent.
constexpr std::size_t NUMBER_BUFFER = 2600;

// Collects output and silently stops one place before the capacity (the terminator's place).
template <typename Char>
class OutputText {
public:
    OutputText(Char* output, std::size_t capacity) : m_output(output), m_capacity(capacity) {}

    void put(Char c)
    {
        // Adding on the left keeps capacity 0 correct, where `m_capacity - 1` would wrap around.
        // With capacity 4, three characters are stored and the rest dropped.
        if (m_length + 1 < m_capacity)
            m_output[m_length++] = c;
    }
    void putNarrow(const char* text, std::size_t count)
    {
        // The step through unsigned char keeps bytes above 127 from being sign-extended: 0xE9
        // becomes 0x00E9 in wide output, not 0xFFE9.
        for (std::size_t i = 0; i < count; ++i)
            put(static_cast<Char>(static_cast<unsigned char>(text[i])));
    }
    void putSpan(const Char* begin, const Char* end)
    {
        for (; begin != end; ++begin)
            put(*begin);
    }
    void padding(int count)
    {
        for (int i = 0; i < count; ++i)
            put(Char(' '));
    }
    // Returns the number of characters stored, not the length the full text would have had, so a
    // caller cannot detect truncation from a larger result as with snprintf. With capacity 0
    // nothing is written, not even the terminator.
    std::size_t finish()
    {
        if (m_capacity > 0)
            m_output[m_length] = Char(0);
        return m_length;
    }

private:
    Char* m_output;
    std::size_t m_capacity;
    std::size_t m_length = 0;
};

// One parsed conversion, "%-08.3lld" style.
struct Conversion {
    bool leftAlign = false, plus = false, space = false, alternate = false, zeroPad = false;
    int width = 0;
    int precision = -1;        // -1: none given
    // Stays at 64 for the other length modifiers; the argument's own width then decides how many
    // bits count.
    int integerBits = 64;      // h: 16, hh: 8
    bool narrowLength = false; // h or hh
    bool wideLength = false;   // l or w
    char type = 0;
};

template <typename Char>
bool isDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

// Reads all digits but holds the value at 2,047, so a long digit run cannot overflow: the largest
// intermediate result is 20,479. Without digits it returns 0, which makes "%.f" mean precision 0,
// as in C.
template <typename Char>
int readNumber(const Char*& cursor)
{
    int value = 0;
    for (; isDigit(*cursor); ++cursor)
        value = std::min(MAX_WIDTH, value * 10 + static_cast<int>(*cursor - Char('0')));
    return value;
}

// Length modifiers of both the C and the Windows forms.
template <typename Char>
void readLength(const Char*& cursor, Conversion& conversion)
{
    auto at = [&](int offset) { return cursor[offset]; };
    switch (at(0)) {
    case Char('h'):
        conversion.narrowLength = true;
        conversion.integerBits = 16;
        ++cursor;
        if (at(0) == Char('h')) {
            conversion.integerBits = 8;
            ++cursor;
        }
        break;
    // Records only that wide text is wanted, which matters for %s and %S. Integers need no note of
    // it, since each argument carries its own width.
    case Char('l'):
    case Char('w'):
        conversion.wideLength = true;
        ++cursor;
        if (at(0) == Char('l'))
            ++cursor;
        break;
    case Char('I'):
        ++cursor;
        // at(1) is read only after at(0) matched a digit, so the look-ahead never passes the
        // terminator. A lone 'I' is skipped as well.
        if ((at(0) == Char('6') && at(1) == Char('4')) || (at(0) == Char('3') && at(1) == Char('2')))
            cursor += 2;
        break;
    // Skipped without effect, because the size comes from the argument and not from the format.
    case Char('z'):
    case Char('j'):
    case Char('t'):
    case Char('L'): ++cursor; break;
    default: break;
    }
}

// Characters count as integers, so %d can print a character's code and %c accepts a number.
bool isInteger(const FormatArg& arg)
{
    return arg.kind == FormatArg::Kind::SignedInt || arg.kind == FormatArg::Kind::UnsignedInt ||
           arg.kind == FormatArg::Kind::NarrowChar || arg.kind == FormatArg::Kind::WideChar;
}

// The argument's value cut to min(bits, its own width), read with the conversion's signedness.
uint64_t integerBitsOf(const FormatArg& arg, int bits, bool asSigned)
{
    // Taking the smaller width matters for both signs. A 32-bit -1 under %x prints ffffffff rather
    // than sixteen digits; 0xFFFF under %hd is cut to 16 bits, has its top bit set and is extended
    // to -1.
    const int width = std::min<int>(bits, arg.bits);
    uint64_t value = arg.unsignedValue;
    // A shift by 64 would be undefined, and at full width there is nothing to cut.
    if (width < 64) {
        const uint64_t mask = (uint64_t(1) << width) - 1;
        value &= mask;
        if (asSigned && ((value >> (width - 1)) & 1))
            value |= ~mask;
    }
    return value;
}

// Builds a printf conversion from the checked parts only; the data's format text never reaches
// snprintf.
// Width and precision are always passed as arguments; a negative precision counts as none given.
void buildConversionText(char* pattern, const Conversion& conversion, const char* length, char type)
{
    // The longest result is a percent sign, five flags, "*.*", "ll", the type and the terminator:
    // 13 characters, within the callers' 16.
    char* out = pattern;
    *out++ = '%';
    if (conversion.leftAlign)
        *out++ = '-';
    if (conversion.plus)
        *out++ = '+';
    if (conversion.space)
        *out++ = ' ';
    if (conversion.alternate)
        *out++ = '#';
    if (conversion.zeroPad)
        *out++ = '0';
    *out++ = '*';
    *out++ = '.';
    *out++ = '*';
    while (*length)
        *out++ = *length++;
    *out++ = type;
    *out = '\0';
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

std::size_t formatInteger(char* buffer, const Conversion& conversion, const FormatArg& arg)
{
    char pattern[16];
    const bool asSigned = conversion.type == 'd' || conversion.type == 'i';
    const uint64_t bits = integerBitsOf(arg, conversion.integerBits, asSigned);
    // Always "ll", whatever the format said, because the value was already cut and extended to 64
    // bits and is passed as long long.
    buildConversionText(pattern, conversion, "ll", conversion.type);
    const int written = asSigned ? std::snprintf(buffer, NUMBER_BUFFER, pattern, conversion.width, conversion.precision,
                                                 static_cast<long long>(bits))
                                 : std::snprintf(buffer, NUMBER_BUFFER, pattern, conversion.width, conversion.precision,
                                                 static_cast<unsigned long long>(bits));
    // snprintf returns the length it wanted to write, so the result is limited to what the buffer
    // holds; an error counts as no text.
    return written > 0 ? std::min<std::size_t>(static_cast<std::size_t>(written), NUMBER_BUFFER - 1) : 0;
}

std::size_t formatFloat(char* buffer, const Conversion& conversion, double value)
{
    char pattern[16];
    buildConversionText(pattern, conversion, "", conversion.type);
    const int written = std::snprintf(buffer, NUMBER_BUFFER, pattern, conversion.width, conversion.precision, value);
    return written > 0 ? std::min<std::size_t>(static_cast<std::size_t>(written), NUMBER_BUFFER - 1) : 0;
}

#pragma GCC diagnostic pop

// Pointers as 16 upper-case hexadecimal digits; only '-' and the width apply.
std::size_t formatPointer(char* buffer, const Conversion& conversion, const void* pointer)
{
    Conversion hex;
    hex.leftAlign = conversion.leftAlign;
    hex.width = conversion.width;
    // The precision supplies the leading zeros: 0x1234 prints as 0000000000001234.
    hex.precision = 16;
    hex.type = 'X';
    FormatArg arg{};
    arg.kind = FormatArg::Kind::UnsignedInt;
    arg.bits = 64;
    arg.unsignedValue = reinterpret_cast<uintptr_t>(pointer);
    return formatInteger(buffer, hex, arg);
}

template <typename Char, typename Source>
void writeText(OutputText<Char>& out, const Conversion& conversion, const Source* text)
{
    static constexpr Source nullText[] = {Source('('), Source('n'), Source('u'), Source('l'),
                                          Source('l'), Source(')'), Source(0)};
    // The replacement text obeys width and precision like any other: "%.3s" with a null text gives
    // "(nu".
    if (!text)
        text = nullText;
    std::size_t count = 0;
    const std::size_t limit = conversion.precision >= 0 ? static_cast<std::size_t>(conversion.precision) : SIZE_MAX;
    // The limit is tested before the character is read, so a text without terminator works when
    // the precision covers no more than its length.
    while (count < limit && text[count])
        ++count;
    // Capping the count keeps the cast to int in range without changing the result, as the width
    // is never above 2,047. Width 8 with "abc" gives 5 spaces.
    const int pad = std::max(0, conversion.width - static_cast<int>(std::min<std::size_t>(count, MAX_WIDTH)));
    if (!conversion.leftAlign)
        out.padding(pad);
    for (std::size_t i = 0; i < count; ++i) {
        // Same-size characters are copied as they are, wide ones go through narrowCharacter, and
        // narrow ones widen through unsigned char so that they are not sign-extended.
        if constexpr (sizeof(Char) == sizeof(Source))
            out.put(text[i]);
        else if constexpr (sizeof(Char) == 1)
            out.put(narrowCharacter(text[i]));
        else
            out.put(static_cast<Char>(static_cast<unsigned char>(text[i])));
    }
    if (conversion.leftAlign)
        out.padding(pad);
}

template <typename Char>
void writeCharacter(OutputText<Char>& out, const Conversion& conversion, uint64_t value)
{
    // Padding assumes one character of output. For a zero character the padding is still written,
    // so "%3c" then yields two spaces.
    const int pad = std::max(0, conversion.width - 1);
    if (!conversion.leftAlign)
        out.padding(pad);
    const auto unit = static_cast<char16_t>(value);
    if (unit == 0) {
        // A zero character would end the text early: nothing is written for it.
    } else if constexpr (sizeof(Char) == 1) {
        out.put(narrowCharacter(unit));
    } else {
        out.put(unit);
    }
    if (conversion.leftAlign)
        out.padding(pad);
}

// Writes one conversion for its argument; false when the argument's type does not fit.
template <typename Char>
bool writeConversion(OutputText<Char>& out, const Conversion& conversion, const FormatArg& arg)
{
    constexpr bool wideOutput = sizeof(Char) == 2;
    char number[NUMBER_BUFFER];
    switch (conversion.type) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        // Each kind check comes before any output, so a false result means that nothing was
        // written and formatAll can still put the conversion's own text there.
        if (!isInteger(arg))
            return false;
        out.putNarrow(number, formatInteger(number, conversion, arg));
        return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (arg.kind != FormatArg::Kind::Float)
            return false;
        out.putNarrow(number, formatFloat(number, conversion, arg.floatValue));
        return true;
    case 'p':
        if (arg.kind != FormatArg::Kind::Pointer)
            return false;
        out.putNarrow(number, formatPointer(number, conversion, arg.pointer));
        return true;
    case 'c':
    case 'C':
        if (!isInteger(arg))
            return false;
        writeCharacter(out, conversion, arg.unsignedValue);
        return true;
    case 's':
    case 'S': {
        // A plain %s expects text of the output's own width and %S the opposite: in narrow output
        // %S takes wide text, in wide output narrow text. 'l' or 'w' forces wide, 'h' forces
        // narrow.
        const bool plainIsWide = (conversion.type == 's') == wideOutput;
        const bool wantWide = conversion.wideLength || (!conversion.narrowLength && plainIsWide);
        // Texts are not converted to fit: a narrow argument for a wide conversion is refused, even
        // though writeText could widen it.
        if (wantWide && arg.kind == FormatArg::Kind::WideText)
            writeText(out, conversion, arg.wideText);
        else if (!wantWide && arg.kind == FormatArg::Kind::NarrowText)
            writeText(out, conversion, arg.narrowText);
        else
            return false;
        return true;
    }
    default: return false; // %n and anything else
    }
}

bool isConversionType(char type)
{
    // strchr also finds the terminator, so a zero type has to be excluded first. 'n' is listed so
    // that %n uses up its argument; writeConversion then refuses it and its text stays visible.
    return type != '\0' && std::strchr("diuxXofFeEgGaApcCsSn", type) != nullptr;
}

template <typename Char>
std::size_t formatAll(Char* output, std::size_t capacity, const Char* format, const FormatArg* args,
                      std::size_t argCount)
{
    OutputText<Char> out(output, capacity);
    std::size_t nextArg = 0;
    // Gives null once the arguments run out, which turns the remaining conversions into plain text
    // instead of reading past the array.
    auto takeArg = [&]() -> const FormatArg* { return nextArg < argCount ? &args[nextArg++] : nullptr; };

    if (!format)
        return out.finish();
    const Char* cursor = format;
    while (*cursor) {
        if (*cursor != Char('%')) {
            out.put(*cursor++);
            continue;
        }
        const Char* start = cursor++;
        if (*cursor == Char('%')) {
            out.put(*cursor++);
            continue;
        }
        Conversion conversion;
        bool fits = true;
        // Flags may come in any order and repeat. A '0' is a flag only here, before the width:
        // "%08d" is zero padding with width 8.
        for (;; ++cursor) {
            if (*cursor == Char('-'))
                conversion.leftAlign = true;
            else if (*cursor == Char('+'))
                conversion.plus = true;
            else if (*cursor == Char(' '))
                conversion.space = true;
            else if (*cursor == Char('#'))
                conversion.alternate = true;
            else if (*cursor == Char('0'))
                conversion.zeroPad = true;
            else
                break;
        }
        if (*cursor == Char('*')) {
            ++cursor;
            const FormatArg* widthArg = takeArg();
            // A bad width argument only clears `fits`. Parsing goes on and still takes the
            // arguments for precision and value, so later conversions keep their places in the
            // list.
            fits = widthArg && isInteger(*widthArg);
            if (fits) {
                // A negative width means left alignment: -12 becomes width 12 with '-'. In 64
                // bits, negating the smallest 32-bit value cannot overflow.
                const int64_t width = static_cast<int64_t>(integerBitsOf(*widthArg, 32, true));
                conversion.leftAlign |= width < 0;
                conversion.width = static_cast<int>(std::min<int64_t>(width < 0 ? -width : width, MAX_WIDTH));
            }
        } else {
            conversion.width = readNumber(cursor);
        }
        if (*cursor == Char('.')) {
            ++cursor;
            if (*cursor == Char('*')) {
                ++cursor;
                const FormatArg* precisionArg = takeArg();
                fits = fits && precisionArg && isInteger(*precisionArg);
                if (fits) {
                    const int64_t precision = static_cast<int64_t>(integerBitsOf(*precisionArg, 32, true));
                    // A negative precision argument counts as none given, while 0 is a real
                    // precision.
                    conversion.precision =
                        precision < 0 ? -1 : static_cast<int>(std::min<int64_t>(precision, MAX_WIDTH));
                }
            } else {
                conversion.precision = readNumber(cursor);
            }
        }
        readLength(cursor, conversion);

        // Through the unsigned type, units from 128 upwards are rejected rather than cut to a
        // byte; otherwise the wide character 0x0164 would turn into 0x64, 'd'.
        const auto typeCode = static_cast<std::make_unsigned_t<Char>>(*cursor);
        const char type = typeCode < 128 ? static_cast<char>(typeCode) : '\0';
        if (!isConversionType(type)) {
            // Not a conversion (a lone percent sign in a text, say): the text stays as it is.
            out.putSpan(start, cursor);
            // The cursor stays on the character that did not fit, which the next round handles
            // normally. In "%-%d" the text "%-" is copied and "%d" is still converted; a percent
            // sign at the very end is copied and the loop stops.
            continue;
        }
        ++cursor;
        conversion.type = type;
        // Taken before `fits` is tested, so that a refused conversion also uses up its argument.
        const FormatArg* arg = takeArg();
        if (!fits || !arg || !writeConversion(out, conversion, *arg))
            out.putSpan(start, cursor);
    }
    return out.finish();
}

} // namespace

std::size_t formatArgs(char* output, std::size_t capacity, const char* format, const FormatArg* args,
                       std::size_t argCount)
{
    // The output type selects the overload, and the format must have the same character type; only
    // the arguments may mix narrow and wide.
    return formatAll(output, capacity, format, args, argCount);
}

std::size_t formatArgs(char16_t* output, std::size_t capacity, const char16_t* format, const FormatArg* args,
                       std::size_t argCount)
{
    return formatAll(output, capacity, format, args, argCount);
}
