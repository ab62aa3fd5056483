#pragma once
// UnicodeString: the engine's reference-counted UTF-16 text (char16_t units).
//
// The same buffer design as AsciiString (see StringBuffer.h) with the capacity counted in
// characters: copies share the buffer, every write makes it private first, the empty string holds
// no buffer and reads as u"". A text longer than UnicodeString::MAX_LENGTH (16,378 units) throws
// ERROR_OUT_OF_MEMORY and leaves the string unchanged.

#include "GameEngine/Common/System/StringBuffer.h"
#include "GameEngine/Common/System/StringFormat.h"

#include <cstddef>

class AsciiString;

class UnicodeString {
public:
    static constexpr int MAX_LENGTH = static_cast<int>(SharedStringBuffer<char16_t>::MAX_LENGTH);
    // Results of format hold at most this many characters.
    static constexpr int MAX_FORMAT_LENGTH = 2047;

    UnicodeString() = default;
    UnicodeString(const char16_t* text) { set(text); } // NOLINT: implicit like a text literal
    UnicodeString(const char16_t* text, int length) { set(text, length); }

    // Text as a zero-terminated UTF-16 string; valid until the string is next changed or destroyed.
    const char16_t* str() const noexcept { return m_buffer.text(); }
    int getLength() const noexcept { return static_cast<int>(m_buffer.length()); }
    bool isEmpty() const noexcept { return m_buffer.length() == 0; }
    // The unit at index, 0 outside the text.
    char16_t getCharAt(int index) const noexcept;

    void clear() noexcept { m_buffer.release(); }

    // Replaces the text by a zero-terminated UTF-16 text. A null or empty text empties the string;
    // assigning the string's own text changes nothing; another string's buffer is shared.
    void set(const char16_t* text);
    void set(const char16_t* text, int length);
    void set(const UnicodeString& other) { m_buffer = other.m_buffer; }
    UnicodeString& operator=(const char16_t* text)
    {
        set(text);
        return *this;
    }

    // Replaces the text by the bytes of an AsciiString, one character per byte.
    void setFromAscii(const AsciiString& text);

    void concat(const char16_t* text);
    void concat(char16_t character);
    void concat(const UnicodeString& text);
    UnicodeString& operator+=(const char16_t* text)
    {
        concat(text);
        return *this;
    }
    UnicodeString& operator+=(char16_t character)
    {
        concat(character);
        return *this;
    }
    UnicodeString& operator+=(const UnicodeString& text)
    {
        concat(text);
        return *this;
    }

    // Replaces the text by the checked formatting of the arguments (StringFormat.h; "%s" and "%ls"
    // take UTF-16 text, "%hs" narrow text); at most MAX_FORMAT_LENGTH characters. The format may
    // come from data, for example a string-table label.
    template <typename... Args>
    UnicodeString& format(const char16_t* formatText, const Args&... args)
    {
        char16_t buffer[MAX_FORMAT_LENGTH + 1];
        const std::size_t length = formatChecked(buffer, MAX_FORMAT_LENGTH + 1, formatText ? formatText : u"", args...);
        set(buffer, static_cast<int>(length));
        return *this;
    }
    template <typename... Args>
    UnicodeString& format(const UnicodeString& formatText, const Args&... args)
    {
        return format(formatText.str(), args...);
    }

    // Removes white space at both ends (the ASCII white space characters and the Unicode spaces:
    // U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
    void trim();
    // Drops the last character; nothing on the empty string.
    void removeLastChar();

    // Unit-by-unit comparison, like wcscmp.
    int compare(const char16_t* text) const;

    // True when both strings use the same buffer (copies that nothing has written to since).
    bool sharesBufferWith(const UnicodeString& other) const noexcept { return m_buffer.sharesWith(other.m_buffer); }

    friend bool operator==(const UnicodeString& a, const UnicodeString& b) { return a.compare(b.str()) == 0; }
    friend bool operator==(const UnicodeString& a, const char16_t* b) { return a.compare(b) == 0; }
    friend bool operator<(const UnicodeString& a, const UnicodeString& b) { return a.compare(b.str()) < 0; }

private:
    SharedStringBuffer<char16_t> m_buffer;
};

// The first line of `text` (up to the first CR or LF) for a one-line field such as a pasted text:
// control characters below 32 dropped but for tab, which becomes a space; white space at both ends
// removed (as trim()).
UnicodeString singleLineText(const UnicodeString& text);

// Lets UnicodeString arguments be passed to the checked formatter for "%ls" (and "%s" in UTF-16
// formats).
inline FormatArg makeFormatArg(const UnicodeString& text)
{
    return makeFormatArg(text.str());
}
