#pragma once
// ChunkFileReader: reader of the chunked data files of maps and scripts. Little-endian throughout.
// A file begins with "CkMp" and its name table: a 32-bit count, then per name an 8-bit length, the
// name's bytes and a 32-bit id. Then chunks follow: a 32-bit id naming the chunk's label through the
// table, a 16-bit version and a 32-bit data size, then the data, in which sub-chunks may nest.
//
// Every chunk must fit its parent (or the file) and every read must stay inside the open chunk, else
// ERROR_CORRUPT_FILE is thrown; callers treat it as a damaged file. Chunks nest at most MAX_DEPTH
// deep. Chunks without a parser (or whose id is not in the table) are skipped.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class ChunkFileReader;

struct DataChunkInfo {
    AsciiString label;
    AsciiString parentLabel; // empty at the top level
    uint16_t version = 0;
    int dataSize = 0;
};

// A chunk parser: false stops the parse.
using DataChunkParser = bool (*)(ChunkFileReader& file, DataChunkInfo* info, void* userData);

class ChunkFileReader {
public:
    static constexpr int MAX_DEPTH = 64;

    // Reads the name table from the stream's current position (the start of the file).
    explicit ChunkFileReader(CachedFileInputStream& stream);

    // False when the stream does not begin with "CkMp" and a whole name table.
    bool isChunkFile() const { return m_isChunkFile; }

    // Adds a parser for chunks of `label` inside chunks of `parentLabel` (empty: at the top level).
    // The first registration of a label and parent wins. The parser receives `userData` when it is
    // not null, else the user data given to parse.
    void registerParser(const AsciiString& label, const AsciiString& parentLabel, DataChunkParser parser,
                        void* userData = nullptr);

    // Reads the chunks of the current level (the file, or the chunk whose parser runs), running the
    // matching parser of each and skipping what it leaves unread; false as soon as a parser answers
    // false. Throws ERROR_CORRUPT_FILE for a damaged file.
    bool parse(void* userData = nullptr);

    // Reads inside the open chunk; ERROR_CORRUPT_FILE past its end.
    int32_t readInt();
    float readReal();
    uint8_t readByte();
    AsciiString readAsciiString();     // 16-bit length, then the bytes
    UnicodeString readUnicodeString(); // 16-bit length in UTF-16 units, then the units
    void readArrayOfBytes(void* buffer, int bytes);
    // A 32-bit value whose upper 24 bits index the name table: the name key of that name.
    NameKeyType readNameKey();
    // A 16-bit pair count, then per pair a 32-bit word (name id << 8 | type) and the value.
    NameKeyDictionary readDictionary();

    // Bytes left in the open chunk (0 outside any chunk).
    int getChunkDataSizeLeft() const;
    bool atEndOfChunk() const { return getChunkDataSizeLeft() == 0; }
    // The 16-bit version of the innermost open chunk (0 outside any chunk).
    uint16_t currentChunkVersion() const;
    // The label of the innermost open chunk (empty outside any chunk); after a parse that threw, the
    // chunk whose read failed.
    AsciiString currentChunkLabel() const { return m_open.empty() ? AsciiString() : m_open.back().label; }

    // The name of an id of the table; empty when the table lacks it.
    AsciiString getName(uint32_t id) const;

private:
    struct OpenChunk {
        AsciiString label;
        uint16_t version;
        std::size_t dataStart;
        std::size_t dataEnd;
    };
    struct Parser {
        AsciiString label;
        AsciiString parentLabel;
        DataChunkParser parse;
        void* userData;
    };

    // Reads a chunk header at the current level and pushes the chunk.
    DataChunkInfo openChunk();
    void closeChunk();
    std::size_t levelEnd() const;
    void readChecked(void* out, std::size_t bytes);
    const AsciiString& nameOf(uint32_t id) const; // ERROR_CORRUPT_FILE when missing

    CachedFileInputStream& m_stream;
    bool m_isChunkFile = false;
    std::unordered_map<uint32_t, AsciiString> m_names;
    std::vector<Parser> m_parsers;
    std::vector<OpenChunk> m_open;
};
