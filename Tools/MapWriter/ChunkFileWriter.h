#pragma once
// ChunkFileWriter: writes the chunked data files the ChunkFileReader reads ("CkMp", the name table,
// then nested chunks {32-bit name id, 16-bit version, 32-bit size}). Little-endian throughout.
// Chunk labels and dictionary keys are collected into the name table as they are used; the table
// is put in front when the file is finished.

#include "GameEngine/Common/System/NameKeyDictionary.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One value of a chunk dictionary, written in the order given.
struct ChunkDictionaryEntry {
    std::string key;
    NameKeyDictionary::DataType type = NameKeyDictionary::DICT_INT;
    int32_t intValue = 0; // also the bool
    float realValue = 0.0f;
    std::string text;

    static ChunkDictionaryEntry boolean(std::string key, bool value);
    static ChunkDictionaryEntry integer(std::string key, int32_t value);
    static ChunkDictionaryEntry real(std::string key, float value);
    static ChunkDictionaryEntry string(std::string key, std::string value);
};

class ChunkFileWriter {
public:
    void openChunk(const std::string& label, uint16_t version);
    // Closes the innermost open chunk and writes its size.
    void closeChunk();

    void writeInt(int32_t value);
    void writeReal(float value);
    void writeByte(uint8_t value);
    void writeShort(uint16_t value);
    void writeBytes(const void* data, std::size_t bytes);
    // 16-bit length, then the bytes (at most 65,535).
    void writeAsciiString(const std::string& text);
    void writeDictionary(const std::vector<ChunkDictionaryEntry>& entries);
    // A name key: the name's id in the table, shifted up by 8 bits.
    void writeNameKey(const std::string& name) { writeInt(static_cast<int32_t>(nameId(name) << 8)); }

    // "CkMp", the name table and the chunks; every chunk must be closed.
    std::string finish() const;

private:
    uint32_t nameId(const std::string& name);

    std::string m_body;
    std::map<std::string, uint32_t> m_names;
    std::vector<std::size_t> m_open; // offsets of the size fields of the open chunks
};
