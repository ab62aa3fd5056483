/*
 * Implements the copy-on-write text buffer for both character types. Writers change the text in
 * place only when the reference count is 1 and the capacity exceeds the new length; otherwise they
 * fill a new buffer and then drop the old reference. makeRoom is the one place that allocates, and
 * it leaves the length of a new buffer at 0, so each caller sets terminator and length afterwards.
 */
#include "GameEngine/Common/System/StringBuffer.h"

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Buffer bytes for a text of the given capacity (terminator included): the allocator's buckets
// (16 to 1,024 bytes) are filled completely, larger buffers grow in steps of 1,024 bytes; never more
// than the 32,767-byte limit.
std::size_t bufferBytesFor(std::size_t textBytes, std::size_t headerBytes, std::size_t limit)
{
    // Six bytes of text plus the 8-byte header make 14, rounded to 16; 1,030 bytes in total become
    // 2,048.
    std::size_t bytes = headerBytes + textBytes;
    if (bytes <= 1024) {
        std::size_t bucket = 16;
        while (bucket < bytes)
            bucket *= 2;
        bytes = bucket;
    } else {
        bytes = (bytes + 1023) / 1024 * 1024;
    }
    return std::min(bytes, limit);
}

} // namespace

template <typename Char>
void SharedStringBuffer<Char>::release() noexcept
{
    // The previous count of 1 identifies the last owner. Acquire-release order makes what other
    // owners did with the buffer happen before it is freed.
    Header* header = m_header;
    m_header = nullptr;
    if (header && header->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        header->~Header();
        freeBytes(header);
    }
}

template <typename Char>
Char* SharedStringBuffer<Char>::makeRoom(std::size_t length, std::size_t keep, std::size_t reserve)
{
    if (length > MAX_LENGTH)
        throw ERROR_OUT_OF_MEMORY;
    // Strictly greater, because the capacity also counts the terminator.
    if (m_header && m_header->refCount.load(std::memory_order_acquire) == 1 && m_header->capacity > length)
        return textOf(m_header);

    const std::size_t wanted = std::min(std::max(length, reserve), MAX_LENGTH) + 1;
    const std::size_t bytes = bufferBytesFor(wanted * sizeof(Char), sizeof(Header), MAX_BUFFER_BYTES);
    Header* fresh = new (allocateBytesZeroed(bytes)) Header{};
    fresh->refCount.store(1, std::memory_order_relaxed);
    fresh->capacity = static_cast<uint16_t>((bytes - sizeof(Header)) / sizeof(Char));
    // Has to come before release(), which may free the text being copied.
    if (keep > 0)
        std::memcpy(textOf(fresh), text(), std::min(keep, length) * sizeof(Char));
    release();
    m_header = fresh;
    return textOf(fresh);
}

template <typename Char>
void SharedStringBuffer<Char>::assign(const Char* source, std::size_t count)
{
    if (count == 0 || !source) {
        release();
        return;
    }
    // Assigning the string its own full text changes nothing and keeps a shared buffer shared.
    if (m_header && source == textOf(m_header) && count == m_header->length)
        return;
    if (count > MAX_LENGTH)
        throw ERROR_OUT_OF_MEMORY;

    const bool inPlace =
        m_header && m_header->refCount.load(std::memory_order_acquire) == 1 && m_header->capacity > count;
    if (inPlace) {
        // memmove, because the source may overlap the target, as when trim shifts the text to the
        // front.
        std::memmove(textOf(m_header), source, count * sizeof(Char));
    } else {
        // The source may lie in the current buffer: fill a fresh buffer before letting go of it.
        SharedStringBuffer fresh;
        Char* target = fresh.makeRoom(count, 0, 0);
        std::memcpy(target, source, count * sizeof(Char));
        *this = std::move(fresh);
    }
    textOf(m_header)[count] = Char(0);
    m_header->length = static_cast<uint16_t>(count);
}

template <typename Char>
void SharedStringBuffer<Char>::append(const Char* source, std::size_t count)
{
    if (count == 0 || !source)
        return;
    const std::size_t oldLength = length();
    // Written as a subtraction so that a huge count cannot wrap the sum around.
    if (count > MAX_LENGTH - oldLength)
        throw ERROR_OUT_OF_MEMORY;
    const std::size_t newLength = oldLength + count;

    const bool inPlace =
        m_header && m_header->refCount.load(std::memory_order_acquire) == 1 && m_header->capacity > newLength;
    if (inPlace) {
        std::memmove(textOf(m_header) + oldLength, source, count * sizeof(Char));
    } else {
        // Half as much again in reserve, so repeated appends copy a logarithmic number of times.
        SharedStringBuffer fresh;
        // Growing a char text from 100 to 120 reserves 180: 181 + 8 bytes round up to 256, which
        // leaves room for 247 characters.
        Char* target = fresh.makeRoom(newLength, 0, newLength + newLength / 2);
        std::memcpy(target, text(), oldLength * sizeof(Char));
        std::memcpy(target + oldLength, source, count * sizeof(Char));
        *this = std::move(fresh);
    }
    textOf(m_header)[newLength] = Char(0);
    m_header->length = static_cast<uint16_t>(newLength);
}

template <typename Char>
Char* SharedStringBuffer<Char>::editableText()
{
    if (!m_header)
        return nullptr;
    const std::size_t count = m_header->length;
    Char* target = makeRoom(count, count, 0);
    target[count] = Char(0);
    // Needed when makeRoom returned a new buffer, whose length is still 0.
    m_header->length = static_cast<uint16_t>(count);
    return target;
}

template <typename Char>
void SharedStringBuffer<Char>::truncate(std::size_t newLength)
{
    if (newLength >= length())
        return;
    if (newLength == 0) {
        release();
        return;
    }
    // Other strings may share the buffer, so it is made private before the terminator cuts the
    // text.
    Char* target = editableText();
    target[newLength] = Char(0);
    m_header->length = static_cast<uint16_t>(newLength);
}

template <typename Char>
void SharedStringBuffer<Char>::trim(bool (*isSpace)(Char))
{
    const Char* current = text();
    std::size_t first = 0;
    std::size_t end = length();
    while (first < end && isSpace(current[first]))
        ++first;
    while (end > first && isSpace(current[end - 1]))
        --end;
    // Without leading spaces cutting the end is enough, and an untouched text is not copied. A
    // text of spaces only reaches assign with count 0, which releases the buffer.
    if (first == 0)
        truncate(end);
    else
        assign(current + first, end - first);
}

// The member bodies are visible only here, so another character type needs its own instantiation
// in this list.
template class SharedStringBuffer<char>;
template class SharedStringBuffer<char16_t>;
