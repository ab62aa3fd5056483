#pragma once
// Text building for crash reports that is safe inside a signal handler: a fixed buffer on the
// caller's storage, no allocation, no locale, no stdio. Text past the capacity is dropped and
// remembered (truncated()).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

// write(2) of the whole buffer, retrying after interruptions and short writes; errors drop the rest.
void writeAllToFd(int fd, const char* data, std::size_t length) noexcept;

template <std::size_t Capacity>
class CrashText {
public:
    void clear() noexcept
    {
        m_length = 0;
        m_truncated = false;
        m_text[0] = '\0';
    }
    const char* c_str() const noexcept { return m_text; }
    std::size_t length() const noexcept { return m_length; }
    bool truncated() const noexcept { return m_truncated; }

    void append(const char* text) noexcept
    {
        if (text == nullptr)
            return;
        append(text, std::strlen(text));
    }
    void append(const char* text, std::size_t count) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            appendChar(text[i]);
    }
    void appendChar(char c) noexcept
    {
        if (m_length + 1 >= Capacity) {
            m_truncated = true;
            return;
        }
        m_text[m_length++] = c;
        m_text[m_length] = '\0';
    }
    // Decimal, padded with zeros to at least `minDigits`.
    void appendDecimal(uint64_t value, int minDigits = 1) noexcept
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && count < 24);
        while (count < minDigits && count < 24)
            digits[count++] = '0';
        while (count > 0)
            appendChar(digits[--count]);
    }
    // "0x" and lower-case hexadecimal, padded with zeros to at least `minDigits`.
    void appendHex(uint64_t value, int minDigits = 1) noexcept
    {
        char digits[16];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0 && count < 16);
        while (count < minDigits && count < 16)
            digits[count++] = '0';
        appendChar('0');
        appendChar('x');
        while (count > 0)
            appendChar(digits[--count]);
    }

private:
    char m_text[Capacity] = {};
    std::size_t m_length = 0;
    bool m_truncated = false;
};

// Splits seconds since 1970 (UTC) into a civil date and time without the C library's time zone
// machinery (which may lock).
struct CrashUtcTime {
    int64_t year;
    unsigned month, day, hour, minute, second;
};
CrashUtcTime crashUtcTime(int64_t secondsSince1970) noexcept;

// "YYYY-MM-DD<dateTimeSeparator>HH<timeSeparator>MM<timeSeparator>SS".
template <std::size_t Capacity>
void appendUtcTime(CrashText<Capacity>& out, int64_t secondsSince1970, const char* dateTimeSeparator,
                   char timeSeparator) noexcept
{
    const CrashUtcTime time = crashUtcTime(secondsSince1970);
    out.appendDecimal(static_cast<uint64_t>(time.year), 4);
    out.appendChar('-');
    out.appendDecimal(time.month, 2);
    out.appendChar('-');
    out.appendDecimal(time.day, 2);
    out.append(dateTimeSeparator);
    out.appendDecimal(time.hour, 2);
    out.appendChar(timeSeparator);
    out.appendDecimal(time.minute, 2);
    out.appendChar(timeSeparator);
    out.appendDecimal(time.second, 2);
}
