/*
 * Chains a 64-bit hash over the bytes written to each resource and, at each draw, folds the hashes
 * of what the draw reads into one value for the frame. Uploads and copies update the per-resource
 * map as long as the trace is enabled; counters, frame hashes and log lines also need the output
 * that Begin_Frame sets and End_Frame drops. Begin_Lock leaves an entry that End_Lock consumes,
 * and Set_Next_Draw leaves a record that Record_Draw consumes. All of them share one static state
 * without a mutex.
 */
#include "Renderer/YY3D2/Common/UploadTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Renderer/YY3D2/Common/RenderCoreRecords.h"

namespace UploadTrace {
namespace {

constexpr size_t TRACE_LINE_MAX = 511; // characters of one line

// What End_Lock is not told by its caller: whose memory was mapped, and the bytes from one row to
// the next.
struct LockEntry {
    const void* resource;
    uint32_t pitch;
};

struct PendingDraw {
    std::string name;
    uint32_t count = 0;
    uint32_t start = 0;
    int32_t base = 0;
};

struct TraceState {
    bool enabled = false;
    // -1 for none, else 0 to 255.
    int fill = -1;
    // Empty outside a traced frame; that emptiness is what switches off counting and printing.
    Output output;
    bool verbose = false;
    uint32_t frame = 0;
    uint32_t uploads = 0;
    uint32_t draws = 0;
    uint32_t bytes = 0;
    uint64_t uploadHash = HASH_START;
    // Covers the uploads since the last recorded draw, so a draw's hash shows what was written
    // just before it.
    uint64_t sinceDrawHash = HASH_START;
    uint64_t drawHash = HASH_START;
    // Keyed by address, so an entry must be dropped with Forget before another resource takes that
    // address.
    std::unordered_map<const void*, uint64_t> resources;
    std::unordered_map<uint64_t, LockEntry> locks;
    PendingDraw pending;
};

TraceState& Trace()
{
    static TraceState state;
    return state;
}

// Prints one line, prefixed with the frame and cut to the longest line the log takes.
void Print(const char* format, ...)
{
    TraceState& t = Trace();
    char line[TRACE_LINE_MAX + 1];
    // The prefix is at most 19 characters (8, up to 10 digits, a space), so the space left for the
    // message cannot go below zero.
    const int prefix = std::snprintf(line, sizeof(line), "UPLOADS %u ", t.frame);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + prefix, sizeof(line) - static_cast<size_t>(prefix), format, arguments);
    va_end(arguments);
    t.output(line);
}

// The offset is part of the key, so locks of one mapped block at different offsets get separate
// entries. Begin_Lock and End_Lock must pass the same pair.
uint64_t Lock_Key(const void* mapped, uint32_t offset)
{
    return Finish((reinterpret_cast<uintptr_t>(mapped) ^ offset) * HASH_PRIME);
}

// The start value is inserted only if the resource is new. The reference survives later insertions
// into the map, but not the erasing of its entry.
uint64_t& Entry(const void* resource)
{
    return Trace().resources.try_emplace(resource, HASH_START).first->second;
}

// A block the caller left null hashes like an empty one.
uint64_t Words_Hash(const uint64_t* words, uint32_t count)
{
    return words != nullptr ? Hash_Words(words, count) : HASH_START;
}

// A render target's contents are not traced, so it is named by its size (bit 0 set); other
// textures by the content hash of their GPU texture.
uint32_t Stage_Id(const CoreTexture* texture)
{
    if (texture == nullptr)
        return 0;
    if (texture->targetView) {
        uint64_t x = (texture->width ^ HASH_START) * HASH_PRIME;
        x = (x ^ (x >> 29) ^ texture->height) * HASH_PRIME;
        // The set bit also keeps a target's id apart from 0, the id of an empty stage.
        return Fold(Finish(x)) | 1u;
    }
    return Fold(Content_Hash(texture->texture.Get()));
}

} // namespace

uint64_t Hash_Words(const void* words, uint32_t count)
{
    uint64_t hash = HASH_START;
    const auto* bytes = static_cast<const uint8_t*>(words);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t word;
        // Copied rather than read through a pointer, so the input needs no 8-byte alignment.
        std::memcpy(&word, bytes + static_cast<size_t>(i) * 8, 8);
        hash = Mix(hash, word);
    }
    return hash;
}

void Enable(bool on, int fill)
{
    TraceState& t = Trace();
    t.enabled = on;
    // 255 is kept, 256 becomes -1.
    t.fill = fill < 0 || fill > 255 ? -1 : fill;
    // The output stays, so End_Frame can still print the summary of a frame during which the trace
    // was turned off.
    if (!on) {
        t.resources.clear();
        t.locks.clear();
    }
}

bool Is_Enabled()
{
    return Trace().enabled;
}

int Get_Fill_Byte()
{
    return Trace().fill;
}

void Begin_Frame(Output output, uint32_t frame, bool verbose)
{
    TraceState& t = Trace();
    if (!t.enabled)
        return;
    t.output = std::move(output);
    t.frame = frame;
    t.verbose = verbose;
    t.uploads = t.draws = t.bytes = 0;
    // Only the frame's hashes restart; the resource hashes carry over, since contents outlive the
    // frame.
    t.uploadHash = t.sinceDrawHash = t.drawHash = HASH_START;
}

void End_Frame()
{
    TraceState& t = Trace();
    if (!t.output)
        return;
    Print("SUMME uploads=%u bytes=%u upload=%08x draws=%u draw=%08x", t.uploads, t.bytes, Fold(t.uploadHash), t.draws,
          Fold(t.drawHash));
    t.output = nullptr;
}

void Record_Rows(const char* name, const void* resource, uint32_t position, const void* data, uint32_t bytesPerRow,
                 uint32_t rows, uint32_t pitch, bool restart)
{
    TraceState& t = Trace();
    if (!t.enabled || data == nullptr || bytesPerRow == 0 || rows == 0)
        return;
    // Only bytesPerRow bytes of each row count, so padding and a different pitch do not change the
    // hash. A row of 20 bytes is mixed as two 8-byte words and then four single bytes.
    uint64_t content = HASH_START;
    for (uint32_t row = 0; row < rows; ++row) {
        const auto* bytes = static_cast<const uint8_t*>(data) + static_cast<size_t>(row) * pitch;
        uint32_t i = 0;
        for (; i + 8 <= bytesPerRow; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            content = Mix(content, word);
        }
        for (; i < bytesPerRow; ++i)
            content = (content ^ bytes[i]) * HASH_PRIME;
    }
    uint64_t& entry = Entry(resource);
    // Chains position, earlier content and new content, so the same data at another place or in
    // another order gives another hash. A restart leaves the earlier content out.
    entry = Finish(Combine((position ^ (restart ? HASH_START : entry)) * HASH_PRIME, content));
    // The entry is updated before this test, so a traced frame also knows what was uploaded in
    // frames without output.
    if (!t.output)
        return;
    ++t.uploads;
    t.bytes += bytesPerRow * rows;
    t.uploadHash = Mix(t.uploadHash, content);
    t.sinceDrawHash = Mix(t.sinceDrawHash, content);
    if (t.verbose) {
        Print("U %u %s bytes=%u at=%u data=%08x content=%08x", t.uploads, name, bytesPerRow * rows, position,
              Fold(content), Fold(entry));
    }
}

void Begin_Lock(const void* mapped, uint32_t offset, const void* resource, uint32_t pitch)
{
    TraceState& t = Trace();
    if (!t.enabled)
        return;
    t.locks[Lock_Key(mapped, offset)] = {resource, pitch};
}

void End_Lock(const char* name, const void* mapped, uint32_t offset, uint32_t bytesPerRow, uint32_t rows)
{
    TraceState& t = Trace();
    const auto found = t.locks.find(Lock_Key(mapped, offset));
    // No entry means the lock began while the trace was off, or the trace was turned off since; it
    // is skipped.
    if (found == t.locks.end())
        return;
    // Copied out because erasing destroys the entry.
    const LockEntry lock = found->second;
    t.locks.erase(found);
    Record_Rows(name, lock.resource, offset, static_cast<const uint8_t*>(mapped) + offset, bytesPerRow, rows,
                lock.pitch, false);
}

void Record_Copy(const char* name, const void* destination, uint32_t position, const void* source)
{
    TraceState& t = Trace();
    if (!t.enabled)
        return;
    // A source with no recorded upload gives the start value. Copies do not enter the frame's
    // upload count or hashes; they show in draws that read the destination.
    const uint64_t sourceHash = Content_Hash(source);
    uint64_t& entry = Entry(destination);
    entry = Finish(Combine((position ^ entry) * HASH_PRIME, sourceHash));
    if (t.output && t.verbose) {
        Print("C %s at=%u from=%08x content=%08x", name, position, Fold(sourceHash), Fold(entry));
    }
}

void Forget(const void* resource)
{
    Trace().resources.erase(resource);
}

uint64_t Content_Hash(const void* resource)
{
    const TraceState& t = Trace();
    const auto found = t.resources.find(resource);
    return found != t.resources.end() ? found->second : HASH_START;
}

void Set_Next_Draw(const char* name, uint32_t count, uint32_t start, int32_t base)
{
    Trace().pending = {name != nullptr ? name : "draw", count, start, base};
}

void Record_Draw(const DrawInputs& in)
{
    TraceState& t = Trace();
    // Taken even without an output, so a record from an untraced draw cannot name a later traced
    // one.
    PendingDraw draw = std::move(t.pending);
    t.pending = {};
    if (draw.name.empty())
        draw.name = "draw";
    if (!t.output)
        return;
    ++t.draws;
    uint32_t ids[8];
    uint64_t tex = HASH_START;
    for (uint32_t stage = 0; stage < 8; ++stage) {
        ids[stage] = Stage_Id(in.textures[stage]);
        // Mixing depends on order, so the same textures on swapped stages give another hash.
        tex = Mix(tex, ids[stage]);
    }
    const uint64_t smp = Words_Hash(in.samplerCache, 64);
    uint64_t rs = Words_Hash(in.renderStateCache, 128);
    // The stage states continue the render state hash and share its field in the line.
    if (in.stageStateCache != nullptr) {
        for (uint32_t i = 0; i < 132; ++i)
            rs = Mix(rs, in.stageStateCache[i]);
    }
    const uint64_t vs = Words_Hash(in.vertexConstants, 192);
    const uint64_t ps = Words_Hash(in.pixelConstants, 64);
    const uint64_t obj = Words_Hash(in.objectConstants, 186);
    const uint64_t frm = Words_Hash(in.frameConstants, 50);
    // Buffers count by content, not by address, because addresses differ between runs.
    const uint64_t e = Content_Hash(in.vertexBuffer);
    const uint64_t f = Content_Hash(in.indexBuffer);
    const uint64_t g = in.vertexOffset;
    const uint64_t h = in.vertexStride;
    const uint64_t l = t.sinceDrawHash;

    uint64_t sum = (draw.count ^ HASH_START) * HASH_PRIME;
    sum = Combine(sum, draw.start);
    // Sign-extended first: a base of -1 enters as 64 set bits.
    sum = Combine(sum, static_cast<uint64_t>(static_cast<int64_t>(draw.base)));
    sum = Combine(sum, tex);
    sum = Combine(sum, smp);
    sum = Combine(sum, rs);
    uint64_t shaders = (ps ^ vs) * HASH_PRIME;
    shaders = Combine_Both(shaders, (frm ^ obj) * HASH_PRIME);
    sum = Combine_Both(sum, shaders);
    sum = Combine(sum, e);
    sum = Combine(sum, f);
    uint64_t all = Combine_Both((g ^ h) * HASH_PRIME, sum);
    all = Finish(Combine(all, l));
    // Chained over the frame, so the summary also changes when the same draws come in another
    // order.
    t.drawHash = Finish((all ^ t.drawHash) * HASH_PRIME);
    if (t.verbose) {
        Print("D %u %s n=%u start=%u base=%d vb=%08x+%u/%u ib=%08x tex=%08x.%08x.%08x.%08x smp=%08x rs=%08x vs=%08x "
              "ps=%08x obj=%08x frm=%08x up=%08x all=%08x",
              t.draws, draw.name.c_str(), draw.count, draw.start, draw.base, Fold(e), in.vertexOffset, in.vertexStride,
              Fold(f), ids[0], ids[1], ids[2], ids[3], Fold(smp), Fold(rs), Fold(vs), Fold(ps), Fold(obj), Fold(frm),
              Fold(l), Fold(all));
    }
    // The next draw must see only the uploads that follow this one.
    t.sinceDrawHash = HASH_START;
}

} // namespace UploadTrace
