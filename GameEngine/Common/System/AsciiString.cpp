/*
 * Builds text editing, tokenising and comparison on the shared buffer, which stores the
 * characters. The methods here mostly work out lengths and offsets, then hand the change to the
 * buffer. Comparisons read the text in place and change nothing.
 */
#include "GameEngine/Common/System/AsciiString.h"

#include "GameEngine/Common/System/TextValues.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "Platform/Os/PathText.h"

#include <cstring>
#include <string>

char AsciiString::getCharAt(int index) const noexcept
{
    return (index >= 0 && index < getLength()) ? str()[index] : '\0';
}

void AsciiString::set(const char* text)
{
    m_buffer.assign(text, text ? std::strlen(text) : 0);
}

void AsciiString::set(const char* text, int length)
{
    // A negative length counts as zero; cast directly, it would become a huge unsigned size.
    m_buffer.assign(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void AsciiString::setFromUnicode(const UnicodeString& text)
{
    // One character results per UTF-16 unit, so a surrogate pair becomes two question marks.
    std::string narrow(static_cast<std::size_t>(text.getLength()), '\0');
    const char16_t* source = text.str();
    for (std::size_t i = 0; i < narrow.size(); ++i)
        narrow[i] = narrowCharacter(source[i]);
    set(narrow.data(), static_cast<int>(narrow.size()));
}

void AsciiString::concat(const char* text)
{
    m_buffer.append(text, text ? std::strlen(text) : 0);
}

void AsciiString::concat(char character)
{
    // A zero character adds nothing, since it would end the text early for readers of str().
    m_buffer.append(&character, character ? 1 : 0);
}

void AsciiString::concat(const AsciiString& text)
{
    m_buffer.append(text.m_buffer);
}

bool AsciiString::nextToken(AsciiString& token, const char* separators)
{
    if (!separators)
        separators = DEFAULT_SEPARATORS;
    const char* text = str();
    // With the default separators, "  move fast" gives start 2 and end 6: the token is "move" and
    // " fast" stays here.
    const std::size_t start = std::strspn(text, separators);
    if (text[start] == '\0') {
        clear();
        token.clear();
        return false;
    }
    const std::size_t end = start + std::strcspn(text + start, separators);
    // Copy both parts before assigning: token may be this string.
    const AsciiString found(text + start, static_cast<int>(end - start));
    const AsciiString rest(text + end, getLength() - static_cast<int>(end));
    set(rest);
    // Assigned last, so if token is this string it ends up holding the token and the rest is
    // dropped.
    token.set(found);
    return true;
}

void AsciiString::toLower()
{
    // Shortening comes first, so a text of 3000 characters loses its last 953 even if it has no
    // capitals.
    m_buffer.truncate(MAX_FORMAT_LENGTH);
    char* text = m_buffer.editableText();
    if (!text)
        return;
    for (; *text; ++text)
        *text = Os::asciiLower(*text);
}

void AsciiString::trim()
{
    m_buffer.trim(isAsciiSpace);
}

void AsciiString::removeLastChar()
{
    m_buffer.removeLast();
}

bool AsciiString::startsWithNoCase(const char* prefix) const
{
    const std::size_t count = prefix ? std::strlen(prefix) : 0;
    // The length test short-circuits, so the view never reaches past the end of the text.
    return count <= m_buffer.length() &&
           Os::equalsIgnoringAsciiCase(std::string_view(str(), count), std::string_view(prefix, count));
}

bool AsciiString::endsWithNoCase(const char* suffix) const
{
    const std::size_t count = suffix ? std::strlen(suffix) : 0;
    const std::size_t length = m_buffer.length();
    // Checking count first keeps the unsigned subtraction from wrapping. For "map.ini" and ".INI"
    // the comparison starts at 7 - 4 = 3.
    return count <= length && Os::equalsIgnoringAsciiCase(std::string_view(str() + length - count, count),
                                                          std::string_view(suffix, count));
}

int AsciiString::compare(const char* text) const
{
    return std::strcmp(str(), text ? text : "");
}

int AsciiString::compareNoCase(const char* text) const
{
    // Read as unsigned bytes, so characters from 128 up sort after ASCII, as with strcmp.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(Os::asciiLower(static_cast<char>(*a)));
        const int cb = static_cast<unsigned char>(Os::asciiLower(static_cast<char>(*b)));
        // The terminating zero takes part in the comparison: "ab" against "abc" ends with 0 - 99 =
        // -99, so the shorter text sorts first.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

bool AsciiString::isNone() const
{
    return compareNoCase("None") == 0;
}
