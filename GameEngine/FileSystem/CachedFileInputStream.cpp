#include "GameEngine/FileSystem/CachedFileInputStream.h"

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/ByteSource.h"
#include "GameEngine/FileSystem/FileSystem.h"

#include <cstring>
#include <new>
#include <zlib.h>

namespace {
constexpr std::size_t TAG_BYTES = 8; // "ZLn\0" and the size
constexpr uint64_t MAX_ZLIB_RATIO = 1032;
constexpr uint64_t MAX_UNPACKED = 0x7FFFFFFF;
} // namespace

bool hasCompressionTag(const char* data, std::size_t bytes)
{
    return bytes >= TAG_BYTES && data[0] == 'Z' && data[1] == 'L' && data[2] >= '1' && data[2] <= '9' && data[3] == 0;
}

void unpackTaggedData(const char* data, std::size_t bytes, std::unique_ptr<char[]>& out, std::size_t& outBytes)
{
    const uint64_t size = Engine::Vfs::loadLittle32(reinterpret_cast<const uint8_t*>(data + 4));
    const uint64_t packed = bytes - TAG_BYTES;
    if (size > MAX_UNPACKED || size > packed * MAX_ZLIB_RATIO + 64)
        throw ERROR_CORRUPT_FILE;
    std::unique_ptr<char[]> unpacked(new (std::nothrow) char[size > 0 ? size : 1]);
    if (!unpacked)
        throw ERROR_CORRUPT_FILE;
    uLongf produced = static_cast<uLongf>(size);
    const int result = uncompress(reinterpret_cast<Bytef*>(unpacked.get()), &produced,
                                  reinterpret_cast<const Bytef*>(data + TAG_BYTES), static_cast<uLong>(packed));
    if (result != Z_OK || produced != size)
        throw ERROR_CORRUPT_FILE;
    out = std::move(unpacked);
    outBytes = static_cast<std::size_t>(size);
}

bool CachedFileInputStream::adopt(std::unique_ptr<char[]> data, std::size_t bytes)
{
    close();
    if (!data || bytes == 0)
        return false;
    if (hasCompressionTag(data.get(), bytes)) {
        std::unique_ptr<char[]> unpacked;
        std::size_t unpackedBytes = 0;
        unpackTaggedData(data.get(), bytes, unpacked, unpackedBytes);
        data = std::move(unpacked);
        bytes = unpackedBytes;
    }
    m_data = std::move(data);
    m_size = bytes;
    m_position = 0;
    return true;
}

bool CachedFileInputStream::open(std::string_view path)
{
    close();
    if (TheFileSystem == nullptr)
        return false;
    File* file = TheFileSystem->openFile(path, File::READ | File::BINARY);
    if (file == nullptr)
        return false;
    std::size_t bytes = 0;
    std::unique_ptr<char[]> data = file->readEntireAndClose(&bytes);
    return adopt(std::move(data), bytes);
}

bool CachedFileInputStream::openBytes(std::string_view bytes)
{
    std::unique_ptr<char[]> copy(new char[bytes.size() > 0 ? bytes.size() : 1]);
    if (!bytes.empty())
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    return adopt(std::move(copy), bytes.size());
}

void CachedFileInputStream::close()
{
    m_data.reset();
    m_size = 0;
    m_position = 0;
}

std::size_t CachedFileInputStream::read(void* buffer, std::size_t bytes)
{
    const std::size_t count = bytes < m_size - m_position ? bytes : m_size - m_position;
    if (buffer != nullptr && count > 0)
        std::memcpy(buffer, m_data.get() + m_position, count);
    m_position += count;
    return count;
}

bool CachedFileInputStream::absoluteSeek(std::size_t position)
{
    if (position > m_size)
        return false;
    m_position = position;
    return true;
}
