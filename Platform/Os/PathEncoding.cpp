/*
 * Converts path text between bytes and UTF-16, one code point at a time. decodeUtf8 is the strict
 * reader that isValidUtf8 and widenPath step through a text with, and the validity of the whole
 * text decides between UTF-8 and Windows-1252. The append functions write a code point without
 * checking it, so their callers must pass a fitting one. Both Windows-1252 directions use the
 * table below, indexed by byte one way and searched by value the other.
 */
#include "Platform/Os/PathEncoding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Os {

namespace {

// Windows-1252 code points of the bytes 0x80-0x9F; the five bytes the code page leaves undefined
// map to the C1 control of the same value, as the system conversion does.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t windows1252ToUnicode(unsigned char byte)
{
    // Outside 0x80-0x9F a byte equals its code point: 0xE9 gives U+00E9, while 0x80 goes through
    // the table to U+20AC.
    return (byte >= 0x80 && byte <= 0x9F) ? Windows1252High[byte - 0x80] : char16_t{byte};
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6 bits.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        // `minimum` is the smallest code point that needs this length; the range check at the end
        // uses it to refuse overlong forms, such as C0 AF, which decodes to 0x2F.
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads the continuation bytes without a bounds check.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Built up in place, so `codePoint` holds a partial value after a failure; only a nonzero
        // return makes it usable.
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf16(std::u16string& out, char32_t codePoint)
{
    if (codePoint >= 0x10000) {
        // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten bits 0x200
        // give DE00.
        out += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(codePoint);
    }
}

bool isValidUtf8(std::string_view text)
{
    char32_t codePoint = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = decodeUtf8(text, i, codePoint);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::u16string widenPath(std::string_view narrow)
{
    std::u16string wide;
    wide.reserve(narrow.size());
    // One bad byte switches the whole text: C3 A9 alone is one character, but C3 A9 E9 is read as
    // three Windows-1252 characters.
    if (!isValidUtf8(narrow)) {
        for (const char c : narrow)
            wide += windows1252ToUnicode(static_cast<unsigned char>(c));
        return wide;
    }
    char32_t c = 0;
    for (std::size_t i = 0; i < narrow.size();) {
        // The length cannot be 0 here, as the text was validated above; a 0 would keep this loop
        // from ending.
        i += decodeUtf8(narrow, i, c);
        appendUtf16(wide, c);
    }
    return wide;
}

std::string narrowPath(std::u16string_view wide)
{
    std::string narrow;
    narrow.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{wide[i + 1]} - 0xDC00);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // appendUtf8 would encode the surrogate as it is, and isValidUtf8 would then refuse
            // the whole result.
            c = 0xFFFD;
        }
        appendUtf8(narrow, c);
    }
    return narrow;
}

std::u16string windows1252ToUtf16(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text)
        wide += windows1252ToUnicode(static_cast<unsigned char>(c));
    return wide;
}

std::string utf16ToWindows1252(std::u16string_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // 0x80-0x9F is left to the table search, since most of those values have no byte: U+0081
        // is found and U+0080 becomes '?'.
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            narrow += static_cast<char>(unit);
            continue;
        }
        const char16_t* const high = std::find(std::begin(Windows1252High), std::end(Windows1252High), unit);
        if (high != std::end(Windows1252High)) {
            // The position in the table gives the byte: U+2122 is at index 25, hence 0x99.
            narrow += static_cast<char>(0x80 + (high - std::begin(Windows1252High)));
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i; // one character, one '?'
        narrow += '?';
    }
    return narrow;
}

std::string pathAsUtf8(std::string_view narrow)
{
    if (isValidUtf8(narrow))
        return std::string(narrow);
    // Windows-1252 yields no surrogates, so the result is always valid UTF-8 and a second call
    // leaves it unchanged.
    return narrowPath(widenPath(narrow));
}

} // namespace Os
