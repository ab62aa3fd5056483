/*
 * Turns text into letters, digits and "_XX" escapes and back. Both directions work in fixed stack
 * buffers: putEscaped writes one byte for the encoders, which check the room first, and
 * unescapeBytes does the shared decoding, after which each decoder looks for its own terminator.
 * Input that is too long is cut, not reported.
 */
#include "GameEngine/Common/System/EscapeCodecs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t MAX_UNESCAPED_ASCII_BYTES = 1023;
constexpr std::size_t MAX_UNESCAPED_UNICODE_BYTES = 2046;

// Appends one byte, kept or escaped; the caller made sure three places are free.
void putEscaped(char* out, std::size_t& length, unsigned char byte)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // The underscore is not a kept byte, so it is escaped itself, as "_5F"; a decoder can
    // therefore take every "_" as the start of an escape.
    if (isKeptByEscape(byte)) {
        out[length++] = static_cast<char>(byte);
        return;
    }
    out[length++] = '_';
    out[length++] = digits[byte >> 4];
    out[length++] = digits[byte & 15];
}

// A hexadecimal digit's value; any other character counts as 0.
unsigned char hexValue(char c)
{
    // hexDigitValue gives -1 for other characters, which max raises to 0: "_G5" decodes to 0x05.
    return static_cast<unsigned char>(std::max(hexDigitValue(c), 0));
}

// Decodes text into out (at most limit bytes); returns the byte count.
std::size_t unescapeBytes(const AsciiString& text, unsigned char* out, std::size_t limit)
{
    const char* in = text.str();
    const std::size_t inLength = static_cast<std::size_t>(text.getLength());
    std::size_t length = 0;
    for (std::size_t i = 0; i < inLength && length < limit; ++i) {
        if (in[i] != '_') {
            out[length++] = static_cast<unsigned char>(in[i]);
            continue;
        }
        // Counts the "_" itself, so both digits are known to be inside the text before they are
        // read.
        if (inLength - i < 3)
            break; // an escape cut short ends the text
        out[length++] = static_cast<unsigned char>(hexValue(in[i + 1]) << 4 | hexValue(in[i + 2]));
        // Skips the two digits; the loop's own step skips the "_".
        i += 2;
    }
    return length;
}

} // namespace

bool isKeptByEscape(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

void appendEscapedByte(std::string& out, unsigned char byte)
{
    char escaped[3];
    std::size_t length = 0;
    putEscaped(escaped, length, byte);
    out.append(escaped, length);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

AsciiString escapeAsciiString(const AsciiString& text)
{
    char out[ESCAPED_PLACES];
    std::size_t length = 0;
    const char* in = text.str();
    // Room for a full escape is required even if the byte would be kept, so no escape is ever cut
    // in half. With every byte escaped, 341 fit: 341 * 3 = 1023.
    for (int i = 0; i < text.getLength() && ESCAPED_PLACES - length >= 3; ++i)
        putEscaped(out, length, static_cast<unsigned char>(in[i]));
    return AsciiString(out, static_cast<int>(length));
}

AsciiString unescapeAsciiString(const AsciiString& text)
{
    unsigned char bytes[MAX_UNESCAPED_ASCII_BYTES];
    const std::size_t length = unescapeBytes(text, bytes, MAX_UNESCAPED_ASCII_BYTES);
    const auto end = std::find(bytes, bytes + length, 0); // a zero byte ends the text
    return AsciiString(reinterpret_cast<const char*>(bytes), static_cast<int>(end - bytes));
}

AsciiString escapeUnicodeString(const UnicodeString& text)
{
    char out[ESCAPED_PLACES];
    std::size_t length = 0;
    const char16_t* in = text.str();
    // Two bytes of up to three places each are checked together, so a unit is never split. U+00E9
    // becomes "_E9_00" and "A" becomes "A_00".
    for (int i = 0; in[i] != 0 && ESCAPED_PLACES - length >= 6; ++i) {
        putEscaped(out, length, static_cast<unsigned char>(in[i] & 0xFF));
        putEscaped(out, length, static_cast<unsigned char>(in[i] >> 8));
    }
    return AsciiString(out, static_cast<int>(length));
}

UnicodeString unescapeUnicodeString(const AsciiString& text)
{
    unsigned char bytes[MAX_UNESCAPED_UNICODE_BYTES];
    const std::size_t length = unescapeBytes(text, bytes, MAX_UNESCAPED_UNICODE_BYTES);
    char16_t units[MAX_UNESCAPED_UNICODE_BYTES / 2];
    std::size_t count = 0;
    // Halving the length drops an odd last byte: 5 bytes give 2 units. A zero unit leaves the loop
    // before it is counted.
    for (; count < length / 2; ++count) {
        units[count] = static_cast<char16_t>(bytes[2 * count] | bytes[2 * count + 1] << 8);
        if (units[count] == 0)
            break;
    }
    return UnicodeString(units, static_cast<int>(count));
}
