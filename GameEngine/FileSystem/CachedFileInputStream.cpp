/*
 * Holds a game file as one memory buffer with a read position. open and openBytes both end in
 * adopt, which unpacks tagged data through unpackTaggedData and then takes over the buffer. The
 * position stays between 0 and the size, which read relies on when it works out how much is left.
 */
#include "GameEngine/FileSystem/CachedFileInputStream.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/ByteSource.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/Inflate.h"

#include <cstring>
#include <new>
#include <string>

namespace {
constexpr std::size_t TAG_BYTES = 8; // "ZLn\0" and the size
} // namespace

bool hasCompressionTag(const char* data, std::size_t bytes)
{
    return bytes >= TAG_BYTES && data[0] == 'Z' && data[1] == 'L' && data[2] >= '1' && data[2] <= '9' && data[3] == 0;
}

// Call this only after hasCompressionTag has accepted the data: the size field is read and the tag
// length subtracted without another length check.
void unpackTaggedData(const char* data, std::size_t bytes, std::unique_ptr<char[]>& out, std::size_t& outBytes,
                      std::string_view magic, std::string_view name)
{
    const std::size_t size = Engine::Vfs::loadLittle32(reinterpret_cast<const uint8_t*>(data + 4));
    std::string reason;
    if (size > MaxUnpackedStreamBytes)
        reason = "it says it unpacks to " + std::to_string(size) + " bytes, more than " +
                 std::to_string(MaxUnpackedStreamBytes >> 20) + " MiB";
    // A reason set by the size limit short-circuits the test, so nothing is inflated or allocated
    // for an oversized claim.
    if (!reason.empty() ||
        !inflateBounded(data + TAG_BYTES, bytes - TAG_BYTES, size, InflateFormat::Zlib, magic, out, &reason)) {
        logFormat(LogCategory::IO, LogLevel::Error, "compressed game data '%s' refused: %s",
                  printableText(name.empty() ? std::string_view("(in memory)") : name).c_str(), reason.c_str());
        throw ERROR_CORRUPT_FILE;
    }
    outBytes = size;
}

bool CachedFileInputStream::adopt(std::unique_ptr<char[]> data, std::size_t bytes, std::string_view magic,
                                  std::string_view name)
{
    // Closing first leaves the stream closed when the data is empty or unpacking throws.
    close();
    if (!data || bytes == 0)
        return false;
    // `magic` is compared only while unpacking. Untagged data is adopted whatever it begins with;
    // ChunkFileReader tests for "CkMp" itself.
    if (hasCompressionTag(data.get(), bytes)) {
        std::unique_ptr<char[]> unpacked;
        std::size_t unpackedBytes = 0;
        unpackTaggedData(data.get(), bytes, unpacked, unpackedBytes, magic, name);
        data = std::move(unpacked);
        bytes = unpackedBytes;
    }
    m_data = std::move(data);
    m_size = bytes;
    m_position = 0;
    return true;
}

bool CachedFileInputStream::open(std::string_view path, std::string_view magic)
{
    close();
    if (TheFileSystem == nullptr)
        return false;
    File* file = TheFileSystem->openFile(path, File::READ | File::BINARY);
    if (file == nullptr)
        return false;
    std::size_t bytes = 0;
    std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    return adopt(std::move(data), bytes, magic, path);
}

bool CachedFileInputStream::openBytes(std::string_view bytes, std::string_view magic)
{
    // The copy is made before adopt closes the stream, so `bytes` may even point into this
    // stream's own buffer.
    std::unique_ptr<char[]> copy(new char[bytes.size() > 0 ? bytes.size() : 1]);
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    return adopt(std::move(copy), bytes.size(), magic);
}

void CachedFileInputStream::close()
{
    m_data.reset();
    m_size = 0;
    m_position = 0;
}

std::size_t CachedFileInputStream::read(void* buffer, std::size_t bytes)
{
    // Reads are cut short at the end: at position 8 of 10, a request for 5 bytes yields 2.
    const std::size_t count = bytes < m_size - m_position ? bytes : m_size - m_position;
    if (buffer != nullptr && count > 0)
        std::memcpy(buffer, m_data.get() + m_position, count);
    m_position += count;
    return count;
}

bool CachedFileInputStream::absoluteSeek(std::size_t position)
{
    // The position just past the last byte is allowed; closeChunk seeks there when a chunk ends
    // with the file.
    if (position > m_size)
        return false;
    m_position = position;
    return true;
}
