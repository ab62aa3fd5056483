#pragma once
// Nested chunk files (little-endian).
//
// A chunk is an 8-byte header {u32 id, u32 size} and `size` bytes of content; bit 31 of the size
// marks a chunk whose content is a sequence of sub-chunks (the size proper is bits 0-30). A micro
// chunk is a 2-byte header {u8 id, u8 size} and up to 255 bytes, used inside a data chunk. At most
// 255 chunks are open at once.
//
// The writer sets bit 31 only on chunks that hold chunks, not on chunks that hold micro chunks; the
// reader never depends on the bit. The reader treats its file as outside input: every header is
// checked against the chunk that holds it, and a damaged file ends the walk (false) instead of
// reading outside its chunks.

#include <cstdint>
#include <string>

class FileClass;

class ChunkWriterClass {
public:
    static constexpr int MAX_DEPTH = 255;
    static constexpr uint32_t SUB_CHUNK_FLAG = 0x80000000u;

    // Writes at the current position of an open, seekable file.
    explicit ChunkWriterClass(FileClass* file) : File(file) {}

    // Marks the enclosing chunk as holding sub-chunks, writes the header {id, 0} and opens the
    // chunk; false when the 8 bytes could not be written or 255 chunks are open.
    bool Start_Chunk(uint32_t id);
    // Writes the final size into the open chunk's header, closes it, adds its header and size to
    // the enclosing chunk and returns to the end of the file; false when the header could not be
    // rewritten.
    bool Finish_Chunk();
    // Writes a micro-chunk header {id, 0} inside the open chunk; false outside a chunk, inside a
    // micro chunk, or on a short write.
    bool Start_Micro_Chunk(uint8_t id);
    bool Finish_Micro_Chunk();
    // Writes the bytes into the open chunk (and micro chunk) and adds them to its size; returns
    // `count`, or 0 when nothing was written: outside a chunk, past 255 bytes of a micro chunk,
    // past the size limit of a chunk, or on a short write.
    int Write_Bytes(const void* bytes, int count);

    int Depth() const { return Depth_; }

private:
    struct OpenChunkRecord {
        int HeaderPosition;
        uint32_t Id;
        uint32_t Size;
        bool HoldsChunks;
    };

    bool Write_At(int position, const void* bytes, int count);

    FileClass* File;
    OpenChunkRecord Stack[MAX_DEPTH] = {};
    int Depth_ = 0;
    bool InMicroChunk = false;
    int MicroHeaderPosition = 0;
    uint32_t MicroSize = 0;
};

class ChunkReaderClass {
public:
    static constexpr int MAX_DEPTH = 255;

    // Reads from the current position of an open file.
    explicit ChunkReaderClass(FileClass* file) : File(file) {}

    // Enters the next chunk inside the open one (or the next top-level chunk). False at the end of
    // the enclosing chunk, on a short read, when the header claims more than the enclosing chunk
    // holds, or when 255 chunks are open. An open micro chunk is left first. Every false answer but
    // the plain end of the enclosing chunk (or of the file, at the top) also records the damage.
    bool Next_Chunk();
    // Skips the rest of the open chunk and returns to the enclosing one; false when none is open
    // or the file cannot be positioned.
    bool Leave_Chunk();
    uint32_t Chunk_Id() const { return Depth_ > 0 ? Stack[Depth_ - 1].Id : 0; }
    // Content size without the sub-chunk bit.
    uint32_t Chunk_Size() const { return Depth_ > 0 ? Stack[Depth_ - 1].Size : 0; }
    bool Contains_Chunks() const { return Depth_ > 0 && Stack[Depth_ - 1].HoldsChunks; }
    int Depth() const { return Depth_; }

    // Enters the next micro chunk of the open chunk (leaving an open one first); false at the end
    // of the chunk, on a short read or when the size runs past the chunk (both recorded as damage).
    bool Next_Micro_Chunk();
    bool Leave_Micro_Chunk();
    uint8_t Micro_Chunk_Id() const { return InMicroChunk ? MicroId : 0; }
    uint8_t Micro_Chunk_Size() const { return InMicroChunk ? MicroSize : 0; }

    // Bytes of the open chunk (or micro chunk) not read yet that the file really holds: the rest the
    // header claims, cut at the file's end. Readers size their allocations by it, not by the claim.
    uint32_t Bytes_Held() const;

    // Copies `count` bytes of the open chunk (and micro chunk) and returns `count` when they lie
    // inside it; otherwise reads nothing, leaves the buffer untouched and returns 0. A file that
    // ends early also gives 0.
    int Read_Bytes(void* buffer, int count);
    // Moves `count` bytes forward inside the open chunk (and micro chunk); false when they do not
    // lie inside it.
    bool Skip_Bytes(int count);

    // The first damage a walk met since the last Clear_Damage: a header that runs past the chunk
    // holding it or past the file, or a file that ends inside a header. A loader that stops at a
    // false Next_Chunk tells damage from the end of its list by it. Empty while undamaged.
    const std::string& Damage() const { return Damage_; }
    bool Is_Damaged() const { return !Damage_.empty(); }
    void Clear_Damage() { Damage_.clear(); }

private:
    struct OpenChunkRecord {
        uint32_t Id;
        uint32_t Size;
        uint32_t Consumed; // content bytes read or skipped so far
        bool HoldsChunks;
    };

    uint32_t Bytes_Left() const;
    bool Consume(uint32_t count);
    bool Skip_File(uint32_t count);
    void Note_Damage(std::string text);

    FileClass* File;
    OpenChunkRecord Stack[MAX_DEPTH] = {};
    int Depth_ = 0;
    bool InMicroChunk = false;
    uint8_t MicroId = 0;
    uint8_t MicroSize = 0;
    uint8_t MicroConsumed = 0;
    std::string Damage_;
};
