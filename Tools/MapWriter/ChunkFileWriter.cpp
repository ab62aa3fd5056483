/*
 * Builds a chunked file in memory: the write methods append to one body string, while labels and
 * keys get numeric ids on first use. openChunk leaves a blank size field and pushes its offset on
 * a stack; closeChunk pops the offset and fills the size in, so chunks nest and close in reverse
 * order. finish puts the header and the collected name table in front of the body, which is why it
 * needs the stack to be empty.
 */
#include "Tools/MapWriter/ChunkFileWriter.h"

#include <cstring>
#include <stdexcept>

namespace {

// Appends the low `bytes` bytes of value, lowest first. Shifting makes the result independent of
// the host's byte order: 0x0102 with two bytes gives 02 01.
void appendLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

} // namespace

// The type set by each of these factories decides which value field writeDictionary reads; the
// other fields stay zero or empty.
ChunkDictionaryEntry ChunkDictionaryEntry::boolean(std::string key, bool value)
{
    return {std::move(key), NameKeyDictionary::DICT_BOOL, value ? 1 : 0, 0.0f, {}};
}

ChunkDictionaryEntry ChunkDictionaryEntry::integer(std::string key, int32_t value)
{
    return {std::move(key), NameKeyDictionary::DICT_INT, value, 0.0f, {}};
}

ChunkDictionaryEntry ChunkDictionaryEntry::real(std::string key, float value)
{
    return {std::move(key), NameKeyDictionary::DICT_REAL, 0, value, {}};
}

ChunkDictionaryEntry ChunkDictionaryEntry::string(std::string key, std::string value)
{
    return {std::move(key), NameKeyDictionary::DICT_ASCIISTRING, 0, 0.0f, std::move(value)};
}

uint32_t ChunkFileWriter::nameId(const std::string& name)
{
    const auto found = m_names.find(name);
    if (found != m_names.end())
        return found->second;
    // Ids count from 1 in order of first use. Names are never removed, so the table size plus one
    // is always a free id.
    const uint32_t id = static_cast<uint32_t>(m_names.size()) + 1;
    m_names.emplace(name, id);
    return id;
}

void ChunkFileWriter::openChunk(const std::string& label, uint16_t version)
{
    writeInt(static_cast<int32_t>(nameId(label)));
    writeShort(version);
    // The offset is taken after the label id and version, so it points exactly at the placeholder
    // that closeChunk overwrites.
    m_open.push_back(m_body.size());
    writeInt(0);
}

void ChunkFileWriter::closeChunk()
{
    if (m_open.empty())
        throw std::logic_error("closeChunk without an open chunk");
    const std::size_t sizeField = m_open.back();
    m_open.pop_back();
    // The size leaves out the chunk's own header: a size field at offset 6 and a body of 18 bytes
    // give 18 - 6 - 4 = 8. Nested chunks count in full, headers included.
    const std::size_t size = m_body.size() - sizeField - 4;
    std::string field;
    appendLittle(field, static_cast<uint32_t>(size), 4);
    // Four bytes replace four bytes, so the body keeps its length and the saved offsets of outer
    // chunks stay valid.
    m_body.replace(sizeField, 4, field);
}

void ChunkFileWriter::writeInt(int32_t value)
{
    appendLittle(m_body, static_cast<uint32_t>(value), 4);
}

void ChunkFileWriter::writeReal(float value)
{
    uint32_t bits;
    // Copies the bit pattern, not the numeric value: 1.0f becomes 0x3F800000 and is written 00 00
    // 80 3F.
    std::memcpy(&bits, &value, 4);
    appendLittle(m_body, bits, 4);
}

void ChunkFileWriter::writeByte(uint8_t value)
{
    m_body.push_back(static_cast<char>(value));
}

void ChunkFileWriter::writeShort(uint16_t value)
{
    appendLittle(m_body, value, 2);
}

void ChunkFileWriter::writeBytes(const void* data, std::size_t bytes)
{
    m_body.append(static_cast<const char*>(data), bytes);
}

void ChunkFileWriter::writeAsciiString(const std::string& text)
{
    // Checked before anything is appended, so a string that is too long leaves the body unchanged.
    if (text.size() > 0xFFFF)
        throw std::length_error("chunk strings hold at most 65,535 bytes");
    writeShort(static_cast<uint16_t>(text.size()));
    m_body += text;
}

void ChunkFileWriter::writeDictionary(const std::vector<ChunkDictionaryEntry>& entries)
{
    writeShort(static_cast<uint16_t>(entries.size()));
    for (const ChunkDictionaryEntry& entry : entries) {
        // The name id sits above the low 8 bits, which hold the type: id 3 gives 0x300 plus the
        // type value.
        writeInt(static_cast<int32_t>(nameId(entry.key) << 8 | static_cast<uint32_t>(entry.type)));
        switch (entry.type) {
        case NameKeyDictionary::DICT_BOOL: writeByte(entry.intValue != 0 ? 1 : 0); break;
        case NameKeyDictionary::DICT_INT: writeInt(entry.intValue); break;
        case NameKeyDictionary::DICT_REAL: writeReal(entry.realValue); break;
        case NameKeyDictionary::DICT_ASCIISTRING: writeAsciiString(entry.text); break;
        default: throw std::invalid_argument("unsupported dictionary type");
        }
    }
}

std::string ChunkFileWriter::finish() const
{
    if (!m_open.empty())
        throw std::logic_error("a chunk is still open");
    std::string out = "CkMp";
    appendLittle(out, static_cast<uint32_t>(m_names.size()), 4);
    // The map iterates in name order, not id order, so the id has to be stored beside each name.
    for (const auto& [name, id] : m_names) {
        out.push_back(static_cast<char>(name.size()));
        out += name;
        appendLittle(out, id, 4);
    }
    return out + m_body;
}
