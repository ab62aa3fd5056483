/*
 * Walks the nested chunks of a map or script file and hands each to the parser registered for its
 * label and parent label. The constructor loads the name table, parsers are registered next, and
 * then parse runs. A parser takes its data through the read methods and may call parse again for
 * sub-chunks. The stack m_open ties this together: its top entry sets the limit for reads, for new
 * chunks and for the parse loop.
 */
#include "GameEngine/FileSystem/ChunkFileReader.h"

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/ByteSource.h"

#include <cstring>

namespace {

constexpr std::size_t CHUNK_HEADER_BYTES = 10;  // id 4, version 2, size 4
constexpr std::size_t NAME_ENTRY_MIN_BYTES = 5; // length 1, id 4

using Engine::Vfs::loadLittle16;
using Engine::Vfs::loadLittle32;

} // namespace

ChunkFileReader::ChunkFileReader(CachedFileInputStream& stream) : m_stream(stream)
{
    uint8_t head[8];
    // Returning early leaves m_isChunkFile false, which makes parse answer false without reading
    // anything.
    if (m_stream.read(head, sizeof(head)) != sizeof(head) || std::memcmp(head, "CkMp", 4) != 0)
        return;
    const uint32_t count = loadLittle32(head + 4);
    // A name entry takes at least 5 bytes, so with 20 bytes left after the head the count may be
    // at most 4. This stops an absurd count before the loop.
    if (count > (m_stream.size() - m_stream.tell()) / NAME_ENTRY_MIN_BYTES)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t length = 0;
        char name[256];
        uint8_t id[4];
        // The length is at most 255 and so fits the buffer; no terminator is needed because the
        // length goes to AsciiString. A table that ends early is dropped whole, so getName cannot
        // answer from half of it.
        if (m_stream.read(&length, 1) != 1 || m_stream.read(name, length) != length || m_stream.read(id, 4) != 4) {
            m_names.clear();
            return;
        }
        m_names[loadLittle32(id)] = AsciiString(name, length);
    }
    m_isChunkFile = true;
}

void ChunkFileReader::registerParser(const AsciiString& label, const AsciiString& parentLabel, DataChunkParser parser,
                                     void* userData)
{
    // For a repeated pair, the new function and its user data are both dropped.
    for (const Parser& existing : m_parsers)
        if (existing.label == label && existing.parentLabel == parentLabel)
            return;
    m_parsers.push_back(Parser{label, parentLabel, parser, userData});
}

std::size_t ChunkFileReader::levelEnd() const
{
    return m_open.empty() ? m_stream.size() : m_open.back().dataEnd;
}

AsciiString ChunkFileReader::getName(uint32_t id) const
{
    const auto found = m_names.find(id);
    return found == m_names.end() ? AsciiString() : found->second;
}

// Used where a name is part of the data and an unknown id cannot be passed over; openChunk uses
// getName instead, whose empty answer lets the chunk be skipped.
const AsciiString& ChunkFileReader::nameOf(uint32_t id) const
{
    const auto found = m_names.find(id);
    if (found == m_names.end())
        throw ERROR_CORRUPT_FILE;
    return found->second;
}

DataChunkInfo ChunkFileReader::openChunk()
{
    // Parsers that call parse recurse once per level, so this limit also bounds the call depth.
    if (static_cast<int>(m_open.size()) >= MAX_DEPTH)
        throw ERROR_CORRUPT_FILE;
    const std::size_t end = levelEnd();
    // parse gets here only while the position is below levelEnd, so the difference does not wrap.
    if (end - m_stream.tell() < CHUNK_HEADER_BYTES)
        throw ERROR_CORRUPT_FILE;
    uint8_t header[CHUNK_HEADER_BYTES];
    if (m_stream.read(header, sizeof(header)) != sizeof(header))
        throw ERROR_CORRUPT_FILE;
    const uint32_t size = loadLittle32(header + 6);
    // The header has been read by now, so the size is measured against what follows it: with the
    // parent ending at 100 and the position at 40, size 60 fits and 61 throws. The second limit is
    // there because dataSize and getChunkDataSizeLeft are int.
    if (size > end - m_stream.tell() || size > 0x7FFFFFFF)
        throw ERROR_CORRUPT_FILE;
    DataChunkInfo info;
    info.label = getName(loadLittle32(header));
    info.parentLabel = m_open.empty() ? AsciiString() : m_open.back().label;
    info.version = loadLittle16(header + 4);
    info.dataSize = static_cast<int>(size);
    m_open.push_back(OpenChunk{info.label, info.version, m_stream.tell(), m_stream.tell() + size});
    return info;
}

void ChunkFileReader::closeChunk()
{
    // Seeking to the recorded end skips whatever the parser left unread. openChunk has made sure
    // that this end lies within the file.
    m_stream.absoluteSeek(m_open.back().dataEnd);
    m_open.pop_back();
}

bool ChunkFileReader::parse(void* userData)
{
    if (!m_isChunkFile)
        return false;
    // Inside a parser, levelEnd is the end of that parser's chunk, so a nested call stops there.
    // Each pass consumes at least a 10-byte header, so the loop advances even over empty chunks.
    while (m_stream.tell() < levelEnd()) {
        DataChunkInfo info = openChunk();
        const std::size_t depth = m_open.size();
        bool ok = true;
        for (const Parser& parser : m_parsers) {
            // An id missing from the table gives an empty label; the isEmpty test keeps it from
            // matching a parser registered under an empty label.
            if (!info.label.isEmpty() && parser.label == info.label && parser.parentLabel == info.parentLabel) {
                ok = parser.parse(*this, &info, parser.userData != nullptr ? parser.userData : userData);
                break;
            }
        }
        // A parser that threw leaves its chunks open; the reader is not used after that.
        while (m_open.size() > depth)
            m_open.pop_back();
        closeChunk();
        // The chunk is closed before false is returned, so an outer parse still finds its own
        // chunk on top of the stack.
        if (!ok)
            return false;
    }
    return true;
}

void ChunkFileReader::readChecked(void* out, std::size_t bytes)
{
    // The limit is the innermost chunk, not the file, so a bad length cannot run into the next
    // chunk.
    if (m_open.empty() || bytes > m_open.back().dataEnd - m_stream.tell())
        throw ERROR_CORRUPT_FILE;
    if (m_stream.read(out, bytes) != bytes)
        throw ERROR_CORRUPT_FILE;
}

int32_t ChunkFileReader::readInt()
{
    uint8_t bytes[4];
    readChecked(bytes, 4);
    return static_cast<int32_t>(loadLittle32(bytes));
}

float ChunkFileReader::readReal()
{
    uint8_t bytes[4];
    readChecked(bytes, 4);
    const uint32_t bits = loadLittle32(bytes);
    float value = 0;
    // Copies the bit pattern instead of converting the number: bytes 00 00 80 3F give 0x3F800000,
    // which is 1.0.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint8_t ChunkFileReader::readByte()
{
    uint8_t value = 0;
    readChecked(&value, 1);
    return value;
}

AsciiString ChunkFileReader::readAsciiString()
{
    uint8_t lengthBytes[2];
    readChecked(lengthBytes, 2);
    const std::size_t length = loadLittle16(lengthBytes);
    // A 16-bit length is at most 65535, so the buffer can be allocated before readChecked tests
    // whether the text fits the chunk.
    std::vector<char> text(length + 1, '\0');
    readChecked(text.data(), length);
    return AsciiString(text.data(), static_cast<int>(length));
}

UnicodeString ChunkFileReader::readUnicodeString()
{
    uint8_t lengthBytes[2];
    readChecked(lengthBytes, 2);
    const std::size_t length = loadLittle16(lengthBytes);
    std::vector<uint8_t> bytes(length * 2);
    readChecked(bytes.data(), bytes.size());
    std::u16string text(length, u'\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return UnicodeString(text.c_str(), static_cast<int>(length));
}

void ChunkFileReader::readArrayOfBytes(void* buffer, int bytes)
{
    if (bytes < 0)
        throw ERROR_CORRUPT_FILE;
    readChecked(buffer, static_cast<std::size_t>(bytes));
}

NameKeyType ChunkFileReader::readNameKey()
{
    const uint32_t value = static_cast<uint32_t>(readInt());
    // The low 8 bits are ignored here: 0x00000C03 looks up id 12.
    const AsciiString& name = nameOf(value >> 8);
    if (TheNameKeyGenerator == nullptr)
        throw ERROR_BUG;
    return TheNameKeyGenerator->nameToKey(name);
}

NameKeyDictionary ChunkFileReader::readDictionary()
{
    uint8_t countBytes[2];
    readChecked(countBytes, 2);
    const int count = loadLittle16(countBytes);
    if (TheNameKeyGenerator == nullptr)
        throw ERROR_BUG;
    // A pair takes at least 5 bytes, a 4-byte word and a 1-byte bool, so 40 bytes left can hold 8
    // pairs. A larger count is not passed to the constructor; the loop still runs and throws when
    // the chunk's data runs out.
    NameKeyDictionary dictionary(count <= getChunkDataSizeLeft() / 5 ? count : 0);
    for (int i = 0; i < count; ++i) {
        const uint32_t word = static_cast<uint32_t>(readInt());
        const NameKeyType key = TheNameKeyGenerator->nameToKey(nameOf(word >> 8));
        switch (word & 0xFF) {
        case NameKeyDictionary::DICT_BOOL: dictionary.setBool(key, readByte() != 0); break;
        case NameKeyDictionary::DICT_INT: dictionary.setInt(key, readInt()); break;
        case NameKeyDictionary::DICT_REAL: dictionary.setReal(key, readReal()); break;
        case NameKeyDictionary::DICT_ASCIISTRING: dictionary.setAsciiString(key, readAsciiString()); break;
        case NameKeyDictionary::DICT_UNICODESTRING: dictionary.setUnicodeString(key, readUnicodeString()); break;
        // The type decides how long the value is, so an unknown one leaves no way to find the next
        // pair.
        default: throw ERROR_CORRUPT_FILE;
        }
    }
    return dictionary;
}

int ChunkFileReader::getChunkDataSizeLeft() const
{
    if (m_open.empty())
        return 0;
    return static_cast<int>(m_open.back().dataEnd - m_stream.tell());
}

uint16_t ChunkFileReader::currentChunkVersion() const
{
    return m_open.empty() ? 0 : m_open.back().version;
}
