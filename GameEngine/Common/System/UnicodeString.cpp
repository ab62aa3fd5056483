/*
 * Implements UnicodeString's text operations on its shared buffer, along with singleLineText.
 * Zero-terminated input is measured by unitCount first, and the buffer then receives pointer and
 * length. Everything works on single 16-bit units, so surrogate pairs get no special treatment.
 */
#include "GameEngine/Common/System/UnicodeString.h"

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <string>

namespace {

std::size_t unitCount(const char16_t* text)
{
    // A null pointer counts as zero units, which lets set and concat pass a length of 0 for it.
    std::size_t count = 0;
    if (text) {
        while (text[count])
            ++count;
    }
    return count;
}

bool isUnicodeSpace(char16_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680)
        return true;
    if (c >= 0x2000 && c <= 0x200A)
        return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

char16_t UnicodeString::getCharAt(int index) const noexcept
{
    return (index >= 0 && index < getLength()) ? str()[index] : u'\0';
}

void UnicodeString::set(const char16_t* text)
{
    m_buffer.assign(text, unitCount(text));
}

void UnicodeString::set(const char16_t* text, int length)
{
    m_buffer.assign(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void UnicodeString::setFromAscii(const AsciiString& text)
{
    if (text.getLength() > MAX_LENGTH)
        throw ERROR_OUT_OF_MEMORY;
    std::u16string wide(static_cast<std::size_t>(text.getLength()), u'\0');
    const char* source = text.str();
    // The cast keeps bytes from 128 up in the range 128 to 255; where char is signed, byte 0xE9
    // would otherwise widen to 0xFFE9.
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<unsigned char>(source[i]);
    set(wide.data(), static_cast<int>(wide.size()));
}

void UnicodeString::concat(const char16_t* text)
{
    m_buffer.append(text, unitCount(text));
}

void UnicodeString::concat(char16_t character)
{
    // A zero character is given length 0, so no terminator ends up inside the text.
    m_buffer.append(&character, character ? 1 : 0);
}

void UnicodeString::concat(const UnicodeString& text)
{
    m_buffer.append(text.m_buffer);
}

void UnicodeString::trim()
{
    m_buffer.trim(isUnicodeSpace);
}

void UnicodeString::removeLastChar()
{
    m_buffer.removeLast();
}

UnicodeString singleLineText(const UnicodeString& text)
{
    UnicodeString line;
    for (const char16_t* at = text.str(); *at != 0 && *at != u'\r' && *at != u'\n'; ++at) {
        if (*at == u'\t')
            line.concat(u' ');
        else if (*at >= 32)
            line.concat(*at);
    }
    // Trimming comes last so that spaces made from tabs at either end go too.
    line.trim();
    return line;
}

int UnicodeString::compare(const char16_t* text) const
{
    const char16_t* a = str();
    const char16_t* b = text ? text : u"";
    for (;; ++a, ++b) {
        // Stops at the first difference or the common end. A prefix sorts first because its
        // terminator is compared with a real unit: "ab" against "abc" gives 0 - 99 = -99.
        if (*a != *b || *a == 0)
            return static_cast<int>(*a) - static_cast<int>(*b);
    }
}
