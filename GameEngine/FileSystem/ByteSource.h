#pragma once
// Random-access bytes of an archive: a file on the disk (read with positioned reads, so several
// threads may read one source at once) or a block of memory (tests, fuzzing). Readers check every
// offset and size against length() before they read.

#include "Platform/Os/NativeFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Vfs {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The length in bytes, fixed when the source was opened.
    virtual uint64_t length() const = 0;
    // Reads exactly `bytes` bytes at `offset`; false (out unspecified) when they are not all there.
    virtual bool readAt(uint64_t offset, void* out, std::size_t bytes) const = 0;
    // The file behind the source; empty for memory.
    virtual std::string diskPath() const { return {}; }
    // The last-write time of the file as FILETIME; 0 for memory.
    virtual uint64_t fileTime() const { return 0; }
};

class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(std::string_view bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    uint64_t length() const override { return m_bytes.size(); }
    bool readAt(uint64_t offset, void* out, std::size_t bytes) const override;

private:
    std::vector<char> m_bytes;
};

class DiskByteSource : public ByteSource {
public:
    // Null when the file cannot be opened or is not a regular file.
    static std::shared_ptr<DiskByteSource> open(const std::string& diskPath);

    uint64_t length() const override { return m_length; }
    bool readAt(uint64_t offset, void* out, std::size_t bytes) const override;
    std::string diskPath() const override { return m_path; }
    uint64_t fileTime() const override { return m_fileTime; }

private:
    DiskByteSource() = default;
    Os::FileHandle m_handle;
    std::string m_path;
    uint64_t m_length = 0;
    uint64_t m_fileTime = 0;
};

// Sequential reads over a ByteSource through a 64 KiB window, for directory parsing.
class ByteCursor {
public:
    ByteCursor(const ByteSource& source, uint64_t start) : m_source(source), m_position(start) {}
    // False at the end of the source.
    bool readByte(uint8_t& value);
    bool readBytes(void* out, std::size_t bytes);
    bool readBigEndian32(uint32_t& value);
    uint64_t position() const { return m_position; }

private:
    bool fill();

    const ByteSource& m_source;
    uint64_t m_position;
    uint64_t m_windowStart = 0;
    std::vector<uint8_t> m_window;
};

inline uint32_t loadLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t loadLittle16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace Engine::Vfs
