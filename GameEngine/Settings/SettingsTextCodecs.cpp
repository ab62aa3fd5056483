/*
 * Converts texts between UTF-8 and three other forms: Windows-1252 bytes, bytes escaped with "_",
 * and UTF-16 units written as escaped bytes. Both encoders start from decodeUtf8(), and the UTF-16
 * decoder starts from decodeByteEscapes(). No function reports an error: what does not fit is
 * replaced, read as zero or dropped.
 */
#include "GameEngine/Settings/SettingsTextCodecs.h"

#include "GameEngine/Common/System/EscapeCodecs.h"
#include "Platform/Os/PathEncoding.h"

#include <algorithm>

namespace {

constexpr char32_t Replacement = 0xFFFD;

} // namespace

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        Os::appendUtf8(text, Os::windows1252ToUnicode(static_cast<unsigned char>(byte)));
    return text;
}

std::string utf8ToWindows1252(std::string_view text)
{
    std::string bytes;
    for (const char32_t c : decodeUtf8(text)) {
        // In these two ranges the Windows-1252 byte equals the code point.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes += static_cast<char>(c);
            continue;
        }
        char byte = '?';
        // The bytes 0x80 to 0x9F have no such rule, so the table is searched backwards: U+20AC is
        // found at 0x80. A character without a byte stays "?".
        for (unsigned value = 0x80; value <= 0x9F; ++value) {
            if (Os::windows1252ToUnicode(static_cast<unsigned char>(value)) == c) {
                byte = static_cast<char>(value);
                break;
            }
        }
        bytes += byte;
    }
    return bytes;
}

std::string decodeByteEscapes(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '_') {
            bytes += text[i++];
            continue;
        }
        // At the end of the text one digit may be all there is: "_41" gives byte 0x41, a final
        // "_4" gives 0x04.
        const std::size_t digits = std::min<std::size_t>(2, text.size() - i - 1);
        if (digits == 0)
            break; // a "_" at the very end
        int value = 0;
        // A character that is no hex digit counts as 0, yet is still consumed.
        for (std::size_t k = 1; k <= digits; ++k)
            value = value * 16 + std::max(hexDigitValue(text[i + k]), 0);
        bytes += static_cast<char>(value);
        i += 1 + digits;
    }
    return bytes;
}

std::string decodeEscapedUtf16(std::string_view text)
{
    const std::string bytes = decodeByteEscapes(text);
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char16_t unit = static_cast<unsigned char>(bytes[i]);
        // Low byte first: "_41_00" gives the unit 0x0041. An odd last byte becomes a unit with a
        // zero high byte.
        if (i + 1 < bytes.size())
            unit = static_cast<char16_t>(unit | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        // A zero unit ends the text, whatever follows it.
        if (unit == 0)
            break;
        units += unit;
    }
    std::string result;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // A high and a low surrogate make one character: D83D and DE00 give 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. A surrogate without its partner becomes U+FFFD below.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            Os::appendUtf8(result, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            Os::appendUtf8(result, Replacement);
        } else {
            Os::appendUtf8(result, unit);
        }
    }
    return result;
}

std::string encodeEscapedUtf16(std::string_view text)
{
    std::string escaped;
    const auto put = [&escaped](unsigned char byte) { appendEscapedByte(escaped, byte); };
    const auto putUnit = [&put](char32_t unit) {
        put(static_cast<unsigned char>(unit & 0xFF));
        put(static_cast<unsigned char>((unit >> 8) & 0xFF));
    };
    for (char32_t c : decodeUtf8(text)) {
        // Possible because a four-byte sequence carries 21 bits, up to 0x1FFFFF.
        if (c > 0x10FFFF)
            c = Replacement; // beyond what UTF-16 can hold
        if (c >= 0x10000) {
            // The reverse of the joining above: 0x1F600 leaves 0xF600, whose upper bits give D83D
            // and whose lower ten give DE00.
            putUnit(0xD800 + ((c - 0x10000) >> 10));
            putUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            putUnit(c);
        }
    }
    return escaped;
}

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string codePoints;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
        }
        // The length test comes first, so the loop cannot read past the end of a cut sequence.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto follow = static_cast<unsigned char>(text[i + k]);
            valid = (follow & 0xC0) == 0x80;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
            c = (c << 6) | (follow & 0x3F);
        }
        if (!valid) {
            codePoints += Replacement;
            // Skips just the one byte, so a good character right after a broken lead is kept: E2
            // 41 gives U+FFFD and "A".
            ++i;
            continue;
        }
        codePoints += c;
        i += length;
    }
    return codePoints;
}
