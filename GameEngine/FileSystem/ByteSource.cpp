/*
 * Supplies archive bytes from memory or from a disk file, and a buffered forward reader on top of
 * either. Both readAt versions check the range against the length first. ByteCursor serves single
 * bytes from its window and calls fill when its position leaves it; the multi-byte reads all go
 * through readByte.
 */
#include "GameEngine/FileSystem/ByteSource.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine::Vfs {

bool MemoryByteSource::readAt(uint64_t offset, void* out, std::size_t bytes) const
{
    // Subtracting instead of adding keeps a huge offset or size from wrapping. With 10 bytes held,
    // offset 8 leaves 2, so a read of 3 fails.
    if (offset > m_bytes.size() || bytes > m_bytes.size() - offset)
        return false;
    if (bytes > 0)
        std::memcpy(out, m_bytes.data() + offset, bytes);
    return true;
}

std::shared_ptr<DiskByteSource> DiskByteSource::open(const std::string& diskPath)
{
    Os::FileHandle handle = Os::openFileByPath(diskPath, "rb");
    if (!handle)
        return nullptr;
    struct stat info {};
    if (fstat(fileno(handle.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    std::shared_ptr<DiskByteSource> source(new DiskByteSource);
    source->m_handle = std::move(handle);
    source->m_path = diskPath;
    source->m_length = static_cast<uint64_t>(info.st_size);
    source->m_fileTime = Os::fileTimeFromUnix(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
    return source;
}

bool DiskByteSource::readAt(uint64_t offset, void* out, std::size_t bytes) const
{
    if (offset > m_length || bytes > m_length - offset)
        return false;
    auto* target = static_cast<char*>(out);
    const int fd = fileno(m_handle.get());
    // pread may return fewer bytes than asked, so the rest is requested again. A result of 0 here
    // means the file has become shorter since open took its length.
    while (bytes > 0) {
        const ssize_t got = pread(fd, target, bytes, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        target += got;
        offset += static_cast<uint64_t>(got);
        bytes -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ByteCursor::fill()
{
    constexpr uint64_t WindowSize = 64 * 1024;
    if (m_position >= m_source.length())
        return false;
    const uint64_t available = m_source.length() - m_position;
    const std::size_t bytes = static_cast<std::size_t>(available < WindowSize ? available : WindowSize);
    m_window.resize(bytes);
    if (!m_source.readAt(m_position, m_window.data(), bytes)) {
        // An empty window makes the next readByte fill again instead of serving bytes of the
        // failed read.
        m_window.clear();
        return false;
    }
    m_windowStart = m_position;
    return true;
}

bool ByteCursor::readByte(uint8_t& value)
{
    // The window starts empty, so the first read fills it. From position 16 of a large file it
    // covers bytes 16 to 65551, and position 65552 triggers the next fill.
    if (m_position < m_windowStart || m_position >= m_windowStart + m_window.size()) {
        if (!fill())
            return false;
    }
    value = m_window[static_cast<std::size_t>(m_position - m_windowStart)];
    ++m_position;
    return true;
}

bool ByteCursor::readBytes(void* out, std::size_t bytes)
{
    auto* target = static_cast<uint8_t*>(out);
    for (std::size_t i = 0; i < bytes; ++i)
        if (!readByte(target[i]))
            return false;
    return true;
}

bool ByteCursor::readBigEndian32(uint32_t& value)
{
    uint8_t b[4];
    if (!readBytes(b, 4))
        return false;
    value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    return true;
}

} // namespace Engine::Vfs
