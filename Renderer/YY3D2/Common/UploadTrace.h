#pragma once
// UploadTrace: a content fingerprint of every upload, copy and draw the render core makes, written as
// log lines so two runs (two GPU back ends, two builds) can be compared frame by frame.
//
// Each resource keeps a 64-bit hash that chains every upload or copy into it; a draw hashes what it
// reads (textures, state caches, constant blocks, bound buffers). Lines start "UPLOADS <frame> " and
// are at most 511 characters. The trace also holds the fill byte that new GPU memory is filled with
// while it runs, so unwritten memory reads the same on every back end.
//
// Render thread only; the state lives in static storage for the whole run.

#include <cstdint>
#include <functional>

struct CoreTexture;

namespace UploadTrace {

using Output = std::function<void(const char* line)>;

// The mixing steps of the trace's hashes (64-bit, modulo 2^64).
inline constexpr uint64_t HASH_PRIME = 0x100000001B3ull;
inline constexpr uint64_t HASH_START = 0xCBF29CE484222325ull;
inline uint64_t Mix(uint64_t hash, uint64_t value)
{
    hash = (hash ^ value) * HASH_PRIME;
    return hash ^ (hash >> 29);
}
inline uint64_t Combine(uint64_t v, uint64_t w)
{
    return (v ^ (v >> 29) ^ w) * HASH_PRIME;
}
inline uint64_t Combine_Both(uint64_t v, uint64_t w)
{
    return (v ^ (v >> 29) ^ w ^ (w >> 29)) * HASH_PRIME;
}
inline uint64_t Finish(uint64_t v)
{
    return v ^ (v >> 29);
}
inline uint32_t Fold(uint64_t hash)
{
    return static_cast<uint32_t>((hash >> 32) ^ hash);
}
// The mixing step over an array of 64-bit words, from the start value.
uint64_t Hash_Words(const void* words, uint32_t count);

// On or off; fill is the byte new GPU memory gets while tracing (values above 255 turn it off).
// Turning the trace off forgets every resource and lock.
void Enable(bool on, int fill);
bool Is_Enabled();
// The fill byte, or -1 when there is none.
int Get_Fill_Byte();

// The start of a frame (only while enabled): where lines go, the frame number and whether each
// upload, copy and draw gets a line of its own.
void Begin_Frame(Output output, uint32_t frame, bool verbose);
// The frame's summary line; the output is dropped.
void End_Frame();

void Record_Rows(const char* name, const void* resource, uint32_t position, const void* data, uint32_t bytesPerRow,
                 uint32_t rows, uint32_t pitch, bool restart);
inline void Record_Upload(const char* name, const void* resource, uint32_t position, const void* data, uint32_t bytes,
                          bool restart)
{
    Record_Rows(name, resource, position, data, bytes, 1, bytes, restart);
}
// A lock whose rows are recorded at its End_Lock.
void Begin_Lock(const void* mapped, uint32_t offset, const void* resource, uint32_t pitch);
void End_Lock(const char* name, const void* mapped, uint32_t offset, uint32_t bytesPerRow, uint32_t rows);
void Record_Copy(const char* name, const void* destination, uint32_t position, const void* source);
// A new resource at a reused address starts fresh.
void Forget(const void* resource);
// The content hash of a resource (the start value when it has none).
uint64_t Content_Hash(const void* resource);

// What the next draw is called and draws.
void Set_Next_Draw(const char* name, uint32_t count, uint32_t start, int32_t base);

// What a draw reads, as the fixed-function draw preparation holds it.
struct DrawInputs {
    const CoreTexture* textures[8] = {};        // texture stages 0 to 7
    const uint64_t* samplerCache = nullptr;     // 64 words
    const uint64_t* renderStateCache = nullptr; // 128 words
    const uint64_t* stageStateCache = nullptr;  // 132 words
    const uint64_t* vertexConstants = nullptr;  // the first 192 words are hashed
    const uint64_t* pixelConstants = nullptr;   // 64 words
    const uint64_t* objectConstants = nullptr;  // 186 words
    const uint64_t* frameConstants = nullptr;   // 50 words
    const void* vertexBuffer = nullptr;         // GPU buffers as recorded by the uploads
    const void* indexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexStride = 0;
};
// Takes the pending draw record and hashes the draw into the frame (with an output only).
void Record_Draw(const DrawInputs& inputs);

} // namespace UploadTrace
