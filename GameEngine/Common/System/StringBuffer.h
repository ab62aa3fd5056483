#pragma once
// The shared text buffer behind AsciiString (char) and UnicodeString (char16_t).
//
// A string is one pointer to a buffer {atomic 32-bit reference count, 16-bit capacity, 16-bit
// length, text}; the header is 8 bytes. The empty string holds no buffer and reads as "". Copies
// share the buffer; every write first makes it private (copy-on-write). Buffers come from
// allocateBytesZeroed and hold at most 32,767 bytes including the header; a longer text throws
// ERROR_OUT_OF_MEMORY and leaves the string unchanged.
//
// Thread safety: the reference count is atomic, so copies of one string may live on different
// threads; a single string object is not to be written from two threads at once.

#include <atomic>
#include <cstddef>
#include <cstdint>

template <typename Char>
class SharedStringBuffer {
public:
    static constexpr std::size_t MAX_BUFFER_BYTES = 32767;

    struct Header {
        std::atomic<uint32_t> refCount;
        uint16_t capacity; // characters the text area holds, terminator included
        uint16_t length;   // characters before the terminator
    };
    static_assert(sizeof(Header) == 8, "the buffer header is 8 bytes");

    // Longest text a buffer can hold, in characters.
    static constexpr std::size_t MAX_LENGTH = (MAX_BUFFER_BYTES - sizeof(Header)) / sizeof(Char) - 1;

    SharedStringBuffer() = default;
    SharedStringBuffer(const SharedStringBuffer& other) noexcept : m_header(other.m_header) { addReference(); }
    SharedStringBuffer(SharedStringBuffer&& other) noexcept : m_header(other.m_header) { other.m_header = nullptr; }
    ~SharedStringBuffer() { release(); }

    SharedStringBuffer& operator=(const SharedStringBuffer& other) noexcept
    {
        if (m_header != other.m_header) {
            other.addReference();
            release();
            m_header = other.m_header;
        }
        return *this;
    }

    SharedStringBuffer& operator=(SharedStringBuffer&& other) noexcept
    {
        if (this != &other) {
            release();
            m_header = other.m_header;
            other.m_header = nullptr;
        }
        return *this;
    }

    const Char* text() const noexcept { return m_header ? textOf(m_header) : emptyText(); }
    std::size_t length() const noexcept { return m_header ? m_header->length : 0; }
    std::size_t capacity() const noexcept { return m_header ? m_header->capacity : 0; }
    bool hasBuffer() const noexcept { return m_header != nullptr; }
    bool sharesWith(const SharedStringBuffer& other) const noexcept { return m_header == other.m_header; }

    // Drops this string's reference; the string becomes empty.
    void release() noexcept;

    // Replaces the text by count characters of text (which may lie inside this buffer).
    void assign(const Char* text, std::size_t count);

    // Appends count characters of text (which may lie inside this buffer).
    void append(const Char* text, std::size_t count);

    // Appends another string's text; an empty string shares the other's buffer instead.
    void append(const SharedStringBuffer& other)
    {
        if (!m_header)
            *this = other;
        else
            append(other.text(), other.length());
    }

    // Removes the characters isSpace accepts at both ends.
    void trim(bool (*isSpace)(Char));

    // Drops the last character; nothing on the empty string.
    void removeLast()
    {
        if (m_header)
            truncate(m_header->length - 1);
    }

    // Makes the buffer private and returns its text for an in-place edit that keeps the length or
    // shortens it with truncate. Null for the empty string.
    Char* editableText();

    // Shortens the text to newLength characters (newLength <= length()); 0 releases the buffer.
    void truncate(std::size_t newLength);

private:
    static const Char* emptyText() noexcept
    {
        static constexpr Char empty[1] = {};
        return empty;
    }
    static Char* textOf(Header* header) noexcept { return reinterpret_cast<Char*>(header + 1); }

    void addReference() const noexcept
    {
        if (m_header)
            m_header->refCount.fetch_add(1, std::memory_order_relaxed);
    }

    // A private buffer for length characters (copying the current text's first keep characters).
    // Throws ERROR_OUT_OF_MEMORY when length exceeds MAX_LENGTH; the string is unchanged then.
    Char* makeRoom(std::size_t length, std::size_t keep, std::size_t reserve);

    Header* m_header = nullptr;
};

extern template class SharedStringBuffer<char>;
extern template class SharedStringBuffer<char16_t>;
