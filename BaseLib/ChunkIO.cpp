/*
 * Writes and walks nested chunks with a stack of open ones, innermost last. The writer puts out
 * headers with size 0, counts content as it goes and patches the size in when a chunk is finished,
 * so its file must be seekable. The reader charges what it reads or skips to the open chunk and
 * checks requests against what is left, which keeps a walk inside the sizes the headers claim.
 */
#include "BaseLib/ChunkIO.h"

#include <algorithm>

#include "BaseLib/File.h"

#include <cstdio>

namespace {

// Both the mask that strips the flag bit from a size word and the limit the writer checks content
// against.
constexpr uint32_t MaxChunkSize = 0x7FFFFFFFu;

void putU32(uint8_t* out, uint32_t value)
{
    // Shifting keeps the file little-endian on any host: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t getU32(const uint8_t* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

} // namespace

// ---- writer ----

bool ChunkWriterClass::Start_Chunk(uint32_t id)
{
    if (!File || InMicroChunk || Depth_ >= MAX_DEPTH)
        return false;
    if (Depth_ > 0 && Stack[Depth_ - 1].Size > MaxChunkSize - 8)
        return false;
    const int position = File->Tell();
    if (position < 0)
        return false;
    uint8_t header[8];
    putU32(header, id);
    putU32(header + 4, 0);
    if (File->Write(header, 8) != 8)
        return false;
    // Done only after the header is written, so a failed start leaves the enclosing chunk
    // unflagged. Its size grows later, in Finish_Chunk.
    if (Depth_ > 0)
        Stack[Depth_ - 1].HoldsChunks = true;
    Stack[Depth_++] = OpenChunkRecord{position, id, 0, false};
    return true;
}

bool ChunkWriterClass::Finish_Chunk()
{
    if (Depth_ == 0)
        return false;
    bool written = !InMicroChunk || Finish_Micro_Chunk();
    const OpenChunkRecord chunk = Stack[--Depth_];
    uint8_t size[4];
    putU32(size, chunk.Size | (chunk.HoldsChunks ? SUB_CHUNK_FLAG : 0u));
    // The write comes first in the condition so that the size is patched even when closing the
    // micro chunk failed.
    written = Write_At(chunk.HeaderPosition + 4, size, 4) && written;
    // A finished 10-byte chunk adds 18 here; a parent of two such chunks gets the size word
    // 0x80000024 (36 plus the flag).
    if (Depth_ > 0)
        Stack[Depth_ - 1].Size += 8 + chunk.Size;
    return written;
}

bool ChunkWriterClass::Start_Micro_Chunk(uint8_t id)
{
    if (!File || Depth_ == 0 || InMicroChunk || Stack[Depth_ - 1].Size > MaxChunkSize - 2)
        return false;
    const int position = File->Tell();
    const uint8_t header[2] = {id, 0};
    if (position < 0 || File->Write(header, 2) != 2)
        return false;
    // Header and content of a micro chunk count toward the chunk as they are written, so
    // Finish_Micro_Chunk adds nothing: 4 bytes of content cost the chunk 6.
    Stack[Depth_ - 1].Size += 2;
    InMicroChunk = true;
    MicroHeaderPosition = position;
    MicroSize = 0;
    return true;
}

bool ChunkWriterClass::Finish_Micro_Chunk()
{
    if (!InMicroChunk)
        return false;
    InMicroChunk = false;
    // The cast loses nothing, because Write_Bytes stops a micro chunk at 255 bytes.
    const uint8_t size = static_cast<uint8_t>(MicroSize);
    return Write_At(MicroHeaderPosition + 1, &size, 1);
}

int ChunkWriterClass::Write_Bytes(const void* bytes, int count)
{
    if (!File || Depth_ == 0 || !bytes || count <= 0)
        return 0;
    OpenChunkRecord& chunk = Stack[Depth_ - 1];
    if (static_cast<uint32_t>(count) > MaxChunkSize - chunk.Size)
        return 0;
    // A write that does not fit is refused whole: with 250 bytes held, 5 more pass and 6 return 0.
    if (InMicroChunk && MicroSize + static_cast<uint32_t>(count) > 255)
        return 0;
    if (File->Write(bytes, count) != count)
        return 0;
    chunk.Size += static_cast<uint32_t>(count);
    if (InMicroChunk)
        MicroSize += static_cast<uint32_t>(count);
    return count;
}

bool ChunkWriterClass::Write_At(int position, const void* bytes, int count)
{
    const bool written = File->Seek(position, SEEK_SET) == position && File->Write(bytes, count) == count;
    // Runs even when the patch failed, so that later content is appended rather than written over
    // earlier chunks.
    return File->Seek(0, SEEK_END) >= 0 && written;
}

// ---- reader ----

uint32_t ChunkReaderClass::Bytes_Held() const
{
    const uint32_t left = Bytes_Left();
    const int position = File->Seek(0, SEEK_CUR);
    const int size = File->Size();
    if (position < 0 || size < position)
        return 0;
    return std::min<uint32_t>(left, static_cast<uint32_t>(size - position));
}

uint32_t ChunkReaderClass::Bytes_Left() const
{
    if (Depth_ == 0)
        return 0;
    // The micro chunk was checked against its chunk on entry, so its own rest is the tighter
    // limit.
    if (InMicroChunk)
        return uint32_t(MicroSize) - MicroConsumed;
    const OpenChunkRecord& chunk = Stack[Depth_ - 1];
    return chunk.Size - chunk.Consumed;
}

bool ChunkReaderClass::Consume(uint32_t count)
{
    // Bytes inside a micro chunk are charged to both levels, which keeps the chunk's count right
    // once the micro chunk is left.
    if (Depth_ > 0)
        Stack[Depth_ - 1].Consumed += count;
    if (InMicroChunk)
        MicroConsumed = static_cast<uint8_t>(MicroConsumed + count);
    return true;
}

bool ChunkReaderClass::Skip_File(uint32_t count)
{
    return count == 0 || File->Seek(static_cast<int>(count), SEEK_CUR) >= 0;
}

void ChunkReaderClass::Note_Damage(std::string text)
{
    if (Damage_.empty())
        Damage_ = std::move(text);
}

namespace {

std::string hexId(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", id);
    return text;
}

} // namespace

bool ChunkReaderClass::Next_Chunk()
{
    if (!File)
        return false;
    if (Depth_ >= MAX_DEPTH) {
        Note_Damage("chunks nest deeper than " + std::to_string(MAX_DEPTH));
        return false;
    }
    if (InMicroChunk)
        Leave_Micro_Chunk();
    const std::string parent = Depth_ > 0 ? "chunk " + hexId(Stack[Depth_ - 1].Id) : std::string("the file");
    // Ending exactly here is the normal end of the list; 1 to 7 bytes left cannot hold a header
    // and count as damage.
    if (Depth_ > 0 && Bytes_Left() == 0)
        return false;
    if (Depth_ > 0 && Bytes_Left() < 8) {
        Note_Damage(parent + " ends " + std::to_string(Bytes_Left()) + " bytes into a sub-chunk header");
        return false;
    }
    uint8_t header[8];
    const int got = File->Read(header, 8);
    if (got > 0)
        Consume(static_cast<uint32_t>(got));
    if (got != 8) {
        // At the top level, reading nothing is the plain end of the file. Inside a chunk the
        // header had promised more bytes, so it is damage.
        if (got > 0 || Depth_ > 0)
            Note_Damage("the file ends " + std::to_string(std::max(got, 0)) + " bytes into a chunk header in " +
                        parent);
        return false;
    }
    const uint32_t sizeWord = getU32(header + 4);
    const uint32_t size = sizeWord & MaxChunkSize;
    // The 8 header bytes are already consumed: with 20 left before the header, a sub-chunk may
    // claim at most 12.
    if (Depth_ > 0 && size > Bytes_Left()) {
        Note_Damage("sub-chunk " + hexId(getU32(header)) + " claims " + std::to_string(size) + " bytes, " + parent +
                    " holds " + std::to_string(Bytes_Left()) + " after its header");
        return false;
    }
    Stack[Depth_++] = OpenChunkRecord{getU32(header), size, 0, (sizeWord & ~MaxChunkSize) != 0};
    return true;
}

bool ChunkReaderClass::Leave_Chunk()
{
    if (Depth_ == 0)
        return false;
    // The flag can simply be cleared, since the chunk's own count includes the micro bytes read so
    // far and the skip below covers the rest.
    InMicroChunk = false;
    const OpenChunkRecord chunk = Stack[--Depth_];
    const bool skipped = Skip_File(chunk.Size - chunk.Consumed);
    // Charges the whole content at once; Next_Chunk already charged the header.
    if (Depth_ > 0)
        Stack[Depth_ - 1].Consumed += chunk.Size;
    return skipped;
}

bool ChunkReaderClass::Next_Micro_Chunk()
{
    if (!File || Depth_ == 0)
        return false;
    if (InMicroChunk)
        Leave_Micro_Chunk();
    if (Bytes_Left() == 0)
        return false;
    const std::string parent = "chunk " + hexId(Stack[Depth_ - 1].Id);
    if (Bytes_Left() < 2) {
        Note_Damage(parent + " ends 1 byte into a micro-chunk header");
        return false;
    }
    uint8_t header[2];
    const int got = File->Read(header, 2);
    if (got > 0)
        Consume(static_cast<uint32_t>(got));
    if (got != 2) {
        Note_Damage("the file ends inside a micro-chunk header in " + parent);
        return false;
    }
    if (header[1] > Bytes_Left()) {
        Note_Damage("micro chunk " + hexId(header[0]) + " claims " + std::to_string(header[1]) + " bytes, " + parent +
                    " holds " + std::to_string(Bytes_Left()) + " after its header");
        return false;
    }
    // Set after the header was consumed, so those 2 bytes count against the chunk alone.
    InMicroChunk = true;
    MicroId = header[0];
    MicroSize = header[1];
    MicroConsumed = 0;
    return true;
}

bool ChunkReaderClass::Leave_Micro_Chunk()
{
    if (!InMicroChunk)
        return false;
    // Must be taken while InMicroChunk is still set; afterwards Bytes_Left would give the rest of
    // the whole chunk.
    const uint32_t rest = Bytes_Left();
    const bool skipped = Skip_File(rest);
    Consume(rest);
    InMicroChunk = false;
    return skipped;
}

int ChunkReaderClass::Read_Bytes(void* buffer, int count)
{
    if (!File || !buffer || count <= 0 || static_cast<uint32_t>(count) > Bytes_Left())
        return 0;
    const int got = File->Read(buffer, count);
    // A short read returns 0 but is still charged, so the count keeps step with the file position.
    if (got > 0)
        Consume(static_cast<uint32_t>(got));
    return got == count ? count : 0;
}

bool ChunkReaderClass::Skip_Bytes(int count)
{
    if (!File || count < 0 || static_cast<uint32_t>(count) > Bytes_Left())
        return false;
    if (!Skip_File(static_cast<uint32_t>(count)))
        return false;
    return Consume(static_cast<uint32_t>(count));
}
