/*
 * Serves reads and seeks from one heap buffer that the object owns. openFromBuffer takes a buffer
 * over, and openCopyOf fills one from another open file and passes it on. Reads and seeks keep the
 * position between 0 and the size. Closing frees the buffer, unless readEntireAndClose has moved
 * it out to the caller first.
 */
#include "GameEngine/FileSystem/RAMFile.h"

#include "GameEngine/FileSystem/Inflate.h"

#include <cstring>
#include <new>

// Works in place, as out does not overtake in. "a\r\nb" shrinks from 4 bytes to 3; a CR without a
// following LF stays.
std::size_t dropCarriageReturnsBeforeLineFeeds(char* data, std::size_t bytes)
{
    std::size_t out = 0;
    for (std::size_t in = 0; in < bytes; ++in) {
        if (data[in] == '\r' && in + 1 < bytes && data[in + 1] == '\n')
            continue;
        data[out++] = data[in];
    }
    return out;
}

RAMFile::~RAMFile()
{
    RAMFile::closeHandle();
}

void RAMFile::closeHandle()
{
    m_data.reset();
    m_size = 0;
    m_position = 0;
}

bool RAMFile::openFromBuffer(const char* name, std::unique_ptr<char[]> data, std::size_t bytes, int access)
{
    // Checked before closing, so a refused call leaves an already open file untouched.
    if (bytes > MAX_SIZE || (data == nullptr && bytes > 0))
        return false;
    if (isOpen())
        closeHandle();
    if ((access & TEXT) != 0 && (access & BINARY) == 0)
        bytes = dropCarriageReturnsBeforeLineFeeds(data.get(), bytes);
    m_data = std::move(data);
    m_size = static_cast<int>(bytes);
    m_position = 0;
    markOpen(name, access);
    return true;
}

bool RAMFile::openCopyOf(File& source)
{
    if (!source.isOpen())
        return false;
    const int here = source.position();
    const unsigned int length = source.size();
    if (length > MAX_SIZE || length > MaxInflatedBytes || source.seek(0, START) != 0)
        return false;
    // At least one byte, so that an empty source still gives a non-null buffer; read answers -1
    // without one.
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length > 0 ? length : 1]);
    if (!copy)
        return false;
    unsigned int total = 0;
    int got = 0;
    while (total < length) {
        got = source.read(copy.get() + total, static_cast<int>(length - total));
        if (got <= 0)
            break;
        total += static_cast<unsigned int>(got);
    }
    // Done before the error check, so the source gets its position back after a failed read too.
    source.seek(here < 0 ? 0 : here, START);
    if (got < 0)
        return false;
    // A text file gives fewer bytes than its size: the source already dropped the CRs.
    return openFromBuffer(source.getName().str(), std::move(copy), total, source.getAccess() & ~TEXT);
}

int RAMFile::read(void* buffer, int bytes)
{
    if (!isOpen() || m_data == nullptr)
        return -1;
    if (bytes <= 0)
        return 0;
    const int count = bytes < m_size - m_position ? bytes : m_size - m_position;
    // A null buffer skips the copy but still moves the position.
    if (buffer != nullptr && count > 0)
        std::memcpy(buffer, m_data.get() + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

int RAMFile::write(const void*, int)
{
    return -1;
}

int RAMFile::seek(int offset, SeekMode mode)
{
    if (!isOpen())
        return -1;
    // The sum is 64-bit, so a large offset cannot overflow it.
    int64_t target = offset;
    if (mode == CURRENT)
        target += m_position;
    else if (mode == END)
        target += m_size;
    else if (mode != START)
        return -1;
    if (target < 0)
        return -1;
    m_position = static_cast<int>(target > m_size ? m_size : target);
    return m_position;
}

std::unique_ptr<char[]> RAMFile::readEntireAndClose(std::size_t* bytes)
{
    // Moved out before close, which would free it and reset m_size.
    std::unique_ptr<char[]> buffer = std::move(m_data);
    if (bytes != nullptr)
        *bytes = buffer ? static_cast<std::size_t>(m_size) : 0;
    if (!buffer) {
        buffer.reset(new char[1]);
        buffer[0] = 0;
    }
    close();
    return buffer;
}
