#pragma once
// AsciiString: the engine's reference-counted 8-bit text.
//
// One pointer to a shared buffer (see StringBuffer.h): copies share the buffer, every write makes
// it private first, the empty string holds no buffer and reads as "". A text longer than
// AsciiString::MAX_LENGTH (32,758 bytes; the buffer holds at most 32,767 bytes with its 8-byte
// header) throws ERROR_OUT_OF_MEMORY and leaves the string unchanged.

#include "GameEngine/Common/System/StringBuffer.h"
#include "GameEngine/Common/System/StringFormat.h"

#include <cstddef>

class UnicodeString;

class AsciiString {
public:
    static constexpr int MAX_LENGTH = static_cast<int>(SharedStringBuffer<char>::MAX_LENGTH);
    // Results of format and toLower hold at most this many characters.
    static constexpr int MAX_FORMAT_LENGTH = 2047;
    // The separators nextToken uses when none are given: blank, tab, carriage return, newline.
    static constexpr const char* DEFAULT_SEPARATORS = " \t\r\n";

    AsciiString() = default;
    AsciiString(const char* text) { set(text); } // NOLINT: implicit like a text literal
    AsciiString(const char* text, int length) { set(text, length); }

    // Text as a zero-terminated string; valid until the string is next changed or destroyed.
    const char* str() const noexcept { return m_buffer.text(); }
    int getLength() const noexcept { return static_cast<int>(m_buffer.length()); }
    bool isEmpty() const noexcept { return m_buffer.length() == 0; }
    // The character at index, 0 outside the text.
    char getCharAt(int index) const noexcept;

    void clear() noexcept { m_buffer.release(); }

    // Replaces the text. A null or empty text empties the string; assigning the string's own text
    // changes nothing; another string's buffer is shared.
    void set(const char* text);
    void set(const char* text, int length);
    void set(const AsciiString& other) { m_buffer = other.m_buffer; }
    AsciiString& operator=(const char* text)
    {
        set(text);
        return *this;
    }

    // The UTF-16 text as 8-bit characters: units below 256 are kept, every other unit becomes '?'.
    void setFromUnicode(const UnicodeString& text);

    void concat(const char* text);
    void concat(char character);
    void concat(const AsciiString& text);
    AsciiString& operator+=(const char* text)
    {
        concat(text);
        return *this;
    }
    AsciiString& operator+=(char character)
    {
        concat(character);
        return *this;
    }
    AsciiString& operator+=(const AsciiString& text)
    {
        concat(text);
        return *this;
    }

    // Replaces the text by the checked formatting of the arguments (StringFormat.h); the result
    // holds at most MAX_FORMAT_LENGTH characters. The format may come from data.
    template <typename... Args>
    AsciiString& format(const char* formatText, const Args&... args)
    {
        char buffer[MAX_FORMAT_LENGTH + 1];
        const std::size_t length = formatChecked(buffer, sizeof(buffer), formatText ? formatText : "", args...);
        set(buffer, static_cast<int>(length));
        return *this;
    }

    // Splits the next token off the front: skips leading separators, hands the characters up to
    // the next separator to token and keeps the rest (starting at that separator) in this string.
    // Without a token left, token and this string become empty and the answer is false.
    // separators: any of these characters separates; null means DEFAULT_SEPARATORS.
    bool nextToken(AsciiString& token, const char* separators = nullptr);

    // Lower-cases ASCII letters in place; only the first MAX_FORMAT_LENGTH characters remain.
    void toLower();
    // Removes white space (blank, tab, CR, LF, vertical tab, form feed) at both ends.
    void trim();
    // Drops the last character; nothing on the empty string.
    void removeLastChar();

    // Prefix and suffix tests ignoring ASCII case; an empty prefix or suffix always matches.
    bool startsWithNoCase(const char* prefix) const;
    bool endsWithNoCase(const char* suffix) const;

    // strcmp-style comparisons; compareNoCase ignores ASCII case.
    int compare(const char* text) const;
    int compareNoCase(const char* text) const;

    // True when the text equals "None", ignoring case.
    bool isNone() const;

    // True when both strings use the same buffer (copies that nothing has written to since).
    bool sharesBufferWith(const AsciiString& other) const noexcept { return m_buffer.sharesWith(other.m_buffer); }

    friend bool operator==(const AsciiString& a, const AsciiString& b) { return a.compare(b.str()) == 0; }
    friend bool operator==(const AsciiString& a, const char* b) { return a.compare(b) == 0; }
    friend bool operator<(const AsciiString& a, const AsciiString& b) { return a.compare(b.str()) < 0; }

private:
    SharedStringBuffer<char> m_buffer;
};

// Lets AsciiString arguments be passed to the checked formatter for "%s" (and "%hs").
inline FormatArg makeFormatArg(const AsciiString& text)
{
    return makeFormatArg(text.str());
}
