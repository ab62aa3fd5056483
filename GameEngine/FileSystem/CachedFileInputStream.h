#pragma once
// CachedFileInputStream: a whole game file read through the file system into memory, the byte
// stream under ChunkFileReader. Data that begins with a compression tag "ZL1\0" … "ZL9\0" is
// followed by its 32-bit little-endian uncompressed size and a zlib stream, and is unpacked on
// open; other data is used as it stands.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// True when `data` begins with a compression tag and holds the size field.
bool hasCompressionTag(const char* data, std::size_t bytes);

// Largest unpacked size of tagged data. The files read through this stream are maps and files of the
// map format, whose honest contents unpack to a few MiB.
constexpr std::size_t MaxUnpackedStreamBytes = std::size_t(64) << 20;

// Unpacks tagged data into `out` (`outBytes` long), in bounded steps (Inflate.h). When `magic` is
// given, the unpacked data must begin with it, checked before the rest is inflated. Throws
// ERROR_CORRUPT_FILE (the reason logged with `name`) when the stream does not inflate, inflates to
// another size than the tag says, says a size beyond what zlib can expand the data to (1,032 : 1)
// or beyond MaxUnpackedStreamBytes, or begins otherwise than `magic`.
void unpackTaggedData(const char* data, std::size_t bytes, std::unique_ptr<char[]>& out, std::size_t& outBytes,
                      std::string_view magic = {}, std::string_view name = {});

class CachedFileInputStream {
public:
    CachedFileInputStream() = default;
    ~CachedFileInputStream() = default;
    CachedFileInputStream(const CachedFileInputStream&) = delete;
    CachedFileInputStream& operator=(const CachedFileInputStream&) = delete;

    // Reads the file through TheFileSystem. False when it cannot be opened or is empty; throws
    // ERROR_CORRUPT_FILE when its tagged data is damaged or (when `magic` is given, "CkMp" for chunk
    // files) does not begin with `magic`.
    bool open(std::string_view path, std::string_view magic = {});
    // The same for bytes already in memory (copied).
    bool openBytes(std::string_view bytes, std::string_view magic = {});
    // Frees the buffer.
    void close();

    bool isOpen() const { return m_data != nullptr; }
    // Copies up to `bytes` bytes (null `buffer`: only advances); the count copied.
    std::size_t read(void* buffer, std::size_t bytes);
    std::size_t tell() const { return m_position; }
    // Moves to an absolute position; false (position unchanged) beyond the end.
    bool absoluteSeek(std::size_t position);
    bool eof() const { return m_position >= m_size; }
    std::size_t size() const { return m_size; }
    const char* data() const { return m_data.get(); }

private:
    bool adopt(std::unique_ptr<char[]> data, std::size_t bytes, std::string_view magic, std::string_view name = {});

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
};
