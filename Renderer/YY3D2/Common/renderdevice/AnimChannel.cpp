/*
 * Turns animation chunks into values by frame, for channels with a key on every frame, with
 * time-coded keys and with packed 4-bit deltas. Each Load empties the channel, reads a fixed
 * header whose tail already holds the first piece of data, checks the sizes against the chunk and
 * reads the rest through anim_record::Read; a failed load leaves the channel without data. Queries
 * turn a frame into a position in that data. The compressed channels remember where the last query
 * landed, so their queries change the object and cost least when frames rise steadily.
 */
#include "Renderer/YY3D2/Common/renderdevice/AnimChannel.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "BaseLib/ChunkIO.h"
#include "GameEngine/Common/System/GameMath.h"

using anim_record::F32;
using anim_record::U16;
using anim_record::U32;

// Splits the request into pieces of at most 1 MiB because Read_Bytes is given its count as an int:
// 2.5 MiB becomes two full pieces and a half one. After a short read the front of the buffer may
// already be overwritten. A count of 0 succeeds without touching the reader, which channels whose
// only value sits in the header rely on.
bool anim_record::Read(ChunkReaderClass& reader, void* buffer, uint64_t count)
{
    constexpr uint64_t STEP = 1u << 20;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int piece = int(std::min(count, STEP));
        if (reader.Read_Bytes(bytes, piece) != piece)
            return false;
        bytes += piece;
        count -= uint64_t(piece);
    }
    return true;
}

bool Is_Valid_Motion_Channel(int32_t type, int32_t vectorLength)
{
    // The loaders depend on this range: a length of 0 would make values * 4 - 4 wrap in
    // MotionChannelClass::Load, and Get_Quaternion copies keys into arrays of four floats.
    if (vectorLength < 1 || vectorLength > 4)
        return false;
    if (type == ANIM_CHANNEL_Q)
        return vectorLength == 4;
    if (type >= ANIM_CHANNEL_X && type <= ANIM_CHANNEL_ZR)
        return vectorLength == 1;
    return true;
}

const float* Adaptive_Delta_Filter_Table()
{
    // A function-local static is built on the first call, once even when threads race for it, so
    // the returned pointer can be shared freely by all channels.
    static const struct Table {
        float value[256];
        Table()
        {
            // Powers of ten: value[0] is 1e-8, value[8] is 1 and value[15] is 1e7.
            for (int i = 0; i < 16; ++i)
                value[i] = float(std::pow(10.0, double(i - 8)));
            constexpr double PI_SINGLE = double(PI);
            // Falls from 1 towards 0: i = 0 gives 1, i = 120 gives 1 - sin(45 degrees), about
            // 0.293, and i = 239 stays just above 0 because the full quarter turn is not reached.
            for (int i = 0; i < 240; ++i) {
                const float share = float(i) / 240.0f;
                // The angle is computed in double and narrowed before the sine. Other precisions
                // could change the last bits of a step, and decoding adds steps up over many
                // frames.
                const double radians = double(share) * 90.0 * (PI_SINGLE / 180.0);
                value[16 + i] = 1.0f - std::sin(float(radians));
            }
        }
    } table;
    return table.value;
}

// ---- MotionChannelClass ----

void MotionChannelClass::Free()
{
    data.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back.
    data.shrink_to_fit();
    pivot = -1;
    vectorLength = 0;
    firstFrame = lastFrame = -1;
}

bool MotionChannelClass::Load(ChunkReaderClass& reader)
{
    Free();
    const uint64_t size = reader.Chunk_Size();
    // Five 16-bit fields (first frame, last frame, length, type, pivot), two bytes that are not
    // read, then the first float.
    uint8_t header[16];
    if (size < sizeof header || !anim_record::Read(reader, header, sizeof header))
        return false;
    const int32_t first = U16(header), last = U16(header + 2), length = U16(header + 4);
    const int32_t channelType = U16(header + 6);
    if (last < first || !Is_Valid_Motion_Channel(channelType, length))
        return false;
    // At least 1, since last >= first and length >= 1, so the subtraction below cannot wrap. Ten
    // quaternion frames make 40 values or 160 bytes; 4 came with the header, so 156 must remain.
    const uint64_t values = uint64_t(length) * uint64_t(last - first + 1);
    // The first value is the header's last word.
    if (size - sizeof header < values * 4 - 4)
        return false;
    data.resize(size_t(values));
    std::memcpy(data.data(), header + 12, 4);
    if (!anim_record::Read(reader, data.data() + 1, (values - 1) * 4)) {
        Free();
        return false;
    }
    // Set only after all the data has arrived, so a failed load keeps the empty state that Free
    // left.
    pivot = U16(header + 8);
    type = channelType;
    vectorLength = length;
    firstFrame = first;
    lastFrame = last;
    return true;
}

void MotionChannelClass::Get_Vector(int32_t frame, float* out) const
{
    // The empty test matters for frame -1: an unloaded channel has the range -1 to -1, which would
    // accept it.
    if (frame >= firstFrame && frame <= lastFrame && !data.empty()) {
        // Vectors lie back to back: with first frame 10 and length 4, frame 12 starts at value 8.
        std::copy_n(&data[size_t(frame - firstFrame) * size_t(vectorLength)], vectorLength, out);
    } else if (type == ANIM_CHANNEL_Q) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
    } else {
        out[0] = 0.0f;
    }
}

// ---- BitChannelClass ----

void BitChannelClass::Free()
{
    bits.clear();
    bits.shrink_to_fit();
    pivot = -1;
    firstFrame = lastFrame = -1;
}

bool BitChannelClass::Load(ChunkReaderClass& reader)
{
    Free();
    uint8_t header[10];
    if (!anim_record::Read(reader, header, sizeof header))
        return false;
    const int32_t first = U16(header), last = U16(header + 2);
    if (last < first)
        return false;
    // Rounds the frame count up to whole bytes: frames 0 to 7 give 15 / 8 = 1, frames 0 to 8 give
    // 16 / 8 = 2. The header carries the first byte, hence the - 1 below.
    const uint32_t bytes = uint32_t(last - first + 8) / 8;
    if (reader.Chunk_Size() < sizeof header + bytes - 1)
        return false;
    bits.resize(bytes);
    bits[0] = header[9];
    if (!anim_record::Read(reader, bits.data() + 1, bytes - 1)) {
        Free();
        return false;
    }
    type = U16(header + 4);
    pivot = U16(header + 6);
    defaultValue = header[8];
    firstFrame = first;
    lastFrame = last;
    return true;
}

bool BitChannelClass::Get_Bit(int32_t frame) const
{
    if (frame < firstFrame || frame > lastFrame || bits.empty())
        return defaultValue == 1;
    const uint32_t offset = uint32_t(frame - firstFrame);
    // The lowest bit comes first: offset 10 is bit 2 of byte 1.
    return (bits[offset / 8] >> (offset % 8) & 1) != 0;
}

// ---- TimeCodedMotionChannelClass ----

void TimeCodedMotionChannelClass::Free()
{
    data.clear();
    data.shrink_to_fit();
    pivot = -1;
    vectorLength = packetSize = keyCount = lastPacket = cachedPacket = 0;
}

bool TimeCodedMotionChannelClass::Load(ChunkReaderClass& reader)
{
    Free();
    const uint64_t size = reader.Chunk_Size();
    uint8_t header[12];
    if (size < sizeof header || !anim_record::Read(reader, header, sizeof header))
        return false;
    const uint32_t keys = U32(header);
    const int32_t length = header[6], channelType = header[7];
    if (keys == 0 || !Is_Valid_Motion_Channel(channelType, length))
        return false;
    // The first word of the packets is the header's last word; a partial word at the end is not
    // part of any key.
    const uint64_t words = (size - sizeof header) / 4 + 1;
    // A key takes length + 1 words, the time code and its values. A 48-byte chunk holds 36 / 4 + 1
    // = 10 words, enough for two quaternion keys.
    if (words / uint64_t(length + 1) < keys)
        return false;
    data.resize(size_t(words));
    data[0] = U32(header + 8);
    std::vector<uint8_t> rest(size_t((words - 1) * 4));
    if (!anim_record::Read(reader, rest.data(), rest.size())) {
        Free();
        return false;
    }
    for (size_t i = 1; i < words; ++i)
        data[i] = U32(&rest[(i - 1) * 4]);
    // Needed by the order check below, which walks the keys by packetSize; Free resets these
    // fields if it fails.
    vectorLength = length;
    packetSize = length + 1;
    keyCount = int32_t(keys);
    lastPacket = packetSize * (keyCount - 1);
    // Find_Packet needs times that do not fall from key to key. Equal times pass and form a step;
    // Time masks bit 31, so step flags do not disturb the comparison.
    for (int32_t packet = packetSize; packet <= lastPacket; packet += packetSize) {
        if (Time(packet) < Time(packet - packetSize)) {
            Free();
            return false;
        }
    }
    pivot = U16(header + 4);
    type = channelType;
    return true;
}

// Tries the cached key and the one after it, then the two ends, then a binary search, and leaves
// the result in cachedPacket. Positions are word indices, multiples of packetSize. At least one
// key must be loaded. With keys at 0, 10 and 30 and the first one cached, frame 12 fails the first
// test, passes the second and returns the key at 10 without a search.
int32_t TimeCodedMotionChannelClass::Find_Packet(int32_t frame)
{
    const int64_t n = frame;
    const int32_t c = cachedPacket;
    const int32_t p = packetSize;
    if (n >= Time(c)) {
        if (c == lastPacket || n < Time(c + p))
            return c;
        cachedPacket = c + p;
        if (c + p == lastPacket || n < Time(c + 2 * p))
            return c + p;
    }
    int32_t result;
    if (n >= Time(lastPacket)) {
        result = lastPacket;
    } else if (n < Time(0)) {
        result = 0;
    } else {
        // Here time(lo) <= n < time(hi + 1) holds throughout.
        int32_t lo = 0, hi = keyCount - 2;
        result = 0;
        while (lo <= hi) {
            // Indices here count segments between keys, so hi starts at keyCount - 2; frames at or
            // past the last key were handled above.
            const int32_t mid = lo + (hi - lo) / 2;
            if (n < Time(mid * p)) {
                hi = mid;
            } else if (n < Time((mid + 1) * p)) {
                result = mid * p;
                break;
            } else {
                // With one or two segments left mid equals lo, and lo = mid would loop forever.
                lo = hi - lo < 2 ? lo + 1 : mid;
            }
        }
    }
    cachedPacket = result;
    return result;
}

bool TimeCodedMotionChannelClass::Segment(float frame, int32_t& packet, float& fraction)
{
    // The whole frame, truncated toward zero (saturated; NaN reads as frame 0).
    const int32_t n = frame >= 2147483647.0f ? 0x7FFFFFFF : frame > -2147483648.0f ? int32_t(frame) : INT32_MIN;
    // The key is found by the whole frame, but the fraction uses the exact one: frame 12.5 between
    // keys at 10 and 30 gives 2.5 / 20 = 0.125.
    packet = Find_Packet(frame != frame ? 0 : n);
    // The flag is read from the next key, where it means that the current values hold until that
    // key's frame. The last key has no next one, so it must be tested first.
    if (packet == lastPacket || (data[size_t(packet + packetSize)] & TIME_CODE_FLAG) != 0)
        return false;
    const uint32_t t0 = Time(packet), t1 = Time(packet + packetSize);
    // Prevents a division by zero. Find_Packet returns such a pair only for a frame before the
    // first key, when the first two keys share a time.
    if (t1 == t0) {
        // A zero-length segment: the later key holds.
        packet += packetSize;
        return false;
    }
    // Negative before the first key: keys at 10 and 30 give -0.25 for frame 5, and Get_Vector
    // extends the line backwards.
    fraction = (frame - float(t0)) / float(t1 - t0);
    return true;
}

void TimeCodedMotionChannelClass::Key_Values(int32_t packet, float* out) const
{
    // Time codes and floats share one array of integers, so the bits are reinterpreted, not
    // converted; + 1 skips the time code.
    for (int32_t i = 0; i < vectorLength; ++i)
        out[i] = std::bit_cast<float>(data[size_t(packet + 1 + i)]);
}

void TimeCodedMotionChannelClass::Get_Vector(float frame, float* out)
{
    // Without data the vector length is 0, so a single 0 is all that can be written.
    if (data.empty()) {
        out[0] = 0.0f;
        return;
    }
    int32_t packet;
    float t = 0.0f;
    if (!Segment(frame, packet, t))
        return Key_Values(packet, out);
    const uint32_t* a = &data[size_t(packet) + 1];
    const uint32_t* b = a + packetSize;
    for (int32_t i = 0; i < vectorLength; ++i) {
        const float from = std::bit_cast<float>(a[i]);
        out[i] = from + t * (std::bit_cast<float>(b[i]) - from);
    }
}

Quaternion TimeCodedMotionChannelClass::Get_Quaternion(float frame)
{
    if (data.empty() || vectorLength != 4)
        return {};
    int32_t packet;
    float t = 0.0f;
    // Must run before any values are read, because it may move packet on to the later of two keys
    // with the same time.
    const bool blend = Segment(frame, packet, t);
    float a[4], b[4];
    Key_Values(packet, a);
    const Quaternion qa(a[0], a[1], a[2], a[3]);
    if (!blend)
        return qa;
    Key_Values(packet + packetSize, b);
    Quaternion result;
    slerpQuaternion(result, qa, Quaternion(b[0], b[1], b[2], b[3]), t);
    return result;
}

// ---- AdaptiveDeltaMotionChannelClass ----

AdaptiveDeltaMotionChannelClass::AdaptiveDeltaMotionChannelClass()
{
    // Builds the table when a channel is created, so that the first decode does not have to.
    Adaptive_Delta_Filter_Table();
}

void AdaptiveDeltaMotionChannelClass::Free()
{
    data.clear();
    data.shrink_to_fit();
    cache.clear();
    pivot = -1;
    vectorLength = 0;
    frameCount = 0;
    cachedFrame = NOTHING_CACHED;
}

bool AdaptiveDeltaMotionChannelClass::Load(ChunkReaderClass& reader)
{
    Free();
    const uint64_t size = reader.Chunk_Size();
    uint8_t header[16];
    if (size < sizeof header || !anim_record::Read(reader, header, sizeof header))
        return false;
    const uint32_t frames = U32(header);
    const int32_t length = header[6], channelType = header[7];
    if (frames == 0 || !Is_Valid_Motion_Channel(channelType, length))
        return false;
    const uint64_t words = (size - sizeof header) / 4 + 1;
    // Frame 0 is the initial vector, so only the other frames need deltas, rounded up to blocks of
    // 16: 1 frame needs 0 blocks, 17 need 31 / 16 = 1, 18 need 2. Seventeen quaternion frames take
    // 4 * (9 + 4) = 52 bytes.
    const uint64_t blocks = (uint64_t(frames) + 14) / 16;
    if (words * 4 < uint64_t(length) * (9 * blocks + 4))
        return false;
    // The initial values start with the header's last word.
    data.resize(size_t(size - sizeof header + 4));
    std::memcpy(data.data(), header + 12, 4);
    if (!anim_record::Read(reader, data.data() + 4, size - sizeof header)) {
        Free();
        return false;
    }
    pivot = U16(header + 4);
    type = channelType;
    vectorLength = length;
    scale = F32(header + 8);
    frameCount = frames;
    cache.assign(size_t(2 * length), 0.0f);
    return true;
}

void AdaptiveDeltaMotionChannelClass::Decode_Frame(uint32_t frame, float* values) const
{
    const float* table = Adaptive_Delta_Filter_Table();
    // Frame 1 is the first delta of block 0 and frame 17 the first of block 1. Frame 0 has no
    // delta and would wrap here.
    const uint64_t block = (frame - 1) / 16;
    const uint32_t k = (frame - 1) % 16;
    const uint8_t* packets = data.data() + 4 * size_t(vectorLength) + 9 * size_t(block) * size_t(vectorLength);
    for (int32_t c = 0; c < vectorLength; ++c) {
        const uint8_t* packet = packets + 9 * c;
        // Byte 0 of the packet selects the step size. Two deltas share each later byte, the even k
        // in the low half: frame 16 has k = 15, the high half of byte 8.
        const uint8_t pair = packet[1 + k / 2];
        const int32_t nibble = (k % 2 == 0 ? pair : pair >> 4) & 0xF;
        // Sign-extends four bits: 7 stays 7, 8 becomes -8 and 15 becomes -1.
        const int32_t delta = (nibble ^ 8) - 8;
        // The delta is relative to the frame before, so values must hold exactly frame - 1 on
        // entry.
        values[c] += scale * table[packet[0]] * float(delta);
    }
}

// Keeps one invariant: current holds the values of cachedFrame and next those of the frame after
// it, if there is one. Any change to the copies or to cachedFrame must preserve this, or later
// deltas are added to the wrong frame.
float AdaptiveDeltaMotionChannelClass::Decode_Value(uint32_t frame, int32_t component)
{
    if (component < 0 || component >= vectorLength || frameCount == 0)
        return 0.0f;
    const uint32_t n = std::min(frame, frameCount - 1);
    const size_t length = size_t(vectorLength);
    float* current = cache.data();
    float* next = cache.data() + length;
    const uint32_t m = cachedFrame;
    if (m != NOTHING_CACHED) {
        if (n == m)
            return current[component];
        if (n == m + 1)
            return next[component];
        // The usual forward step: with frames 4 and 5 cached, frame 6 moves 5 into current and
        // adds its delta to the copy of 5 still in next.
        if (n == m + 2) {
            std::copy_n(next, length, current);
            cachedFrame = m + 1;
            Decode_Frame(n, next);
            return next[component];
        }
    }
    uint32_t from;
    // Going back restarts from the initial vector, so playing in reverse decodes up to n frames
    // per query. A longer jump forward goes on from next: with frame 4 cached, frame 9 starts from
    // 5 and adds 6 to 9.
    if (m == NOTHING_CACHED || n < m) {
        std::memcpy(current, data.data(), length * sizeof(float));
        from = 1;
    } else {
        std::copy_n(next, length, current);
        from = m + 2;
    }
    for (uint32_t j = from; j <= n; ++j)
        Decode_Frame(j, current);
    cachedFrame = n;
    // After the last frame next is stale, but n is clamped above, so it is not read.
    if (n + 1 < frameCount) {
        std::copy_n(current, length, next);
        Decode_Frame(n + 1, next);
    }
    return current[component];
}

uint32_t AdaptiveDeltaMotionChannelClass::Whole_Frame(float frame, float& fraction) const
{
    const float last = float(frameCount == 0 ? 0 : frameCount - 1);
    // NaN is replaced first, since clamp would pass it through and converting it to an integer is
    // undefined.
    const float clamped = std::isnan(frame) ? 0.0f : std::clamp(frame, 0.0f, last);
    // A large frameCount - 1 can round up when converted to float, so the whole frame is limited
    // again as an integer.
    const uint32_t n = std::min(uint32_t(clamped), frameCount == 0 ? 0 : frameCount - 1);
    fraction = clamped - float(n);
    return n;
}

float AdaptiveDeltaMotionChannelClass::Get_Scalar(float frame)
{
    float fraction;
    const uint32_t n = Whole_Frame(frame, fraction);
    const float v = Decode_Value(n, 0);
    // Decode_Value clamps n + 1, so at the last frame both values are equal and the fraction has
    // no effect.
    return v + (Decode_Value(n + 1, 0) - v) * fraction;
}

Quaternion AdaptiveDeltaMotionChannelClass::Get_Quaternion(float frame)
{
    if (vectorLength != 4)
        return {};
    float fraction;
    const uint32_t n = Whole_Frame(frame, fraction);
    Quaternion q0, q1;
    // Component 0 does whatever decoding is needed; the other three then come from the cache.
    for (int c = 0; c < 4; ++c)
        q0[c] = Decode_Value(n, c);
    for (int c = 0; c < 4; ++c)
        q1[c] = Decode_Value(n + 1, c);
    Quaternion result;
    slerpQuaternion(result, q0, q1, fraction);
    return result;
}

// ---- TimeCodedBitChannelClass ----

void TimeCodedBitChannelClass::Free()
{
    codes.clear();
    codes.shrink_to_fit();
    pivot = -1;
    codeCount = cachedIndex = 0;
}

bool TimeCodedBitChannelClass::Load(ChunkReaderClass& reader)
{
    Free();
    const uint64_t size = reader.Chunk_Size();
    uint8_t header[12];
    if (!anim_record::Read(reader, header, sizeof header))
        return false;
    const uint32_t count = U32(header);
    // The header includes the first code, so five codes need 4 * 4 + 12 = 28 bytes. A count of 0
    // is refused because codes[0] is filled unconditionally below.
    if (count == 0 || size / 4 < count || size < (uint64_t(count) - 1) * 4 + 12)
        return false;
    std::vector<uint8_t> rest(size_t(count - 1) * 4);
    if (!anim_record::Read(reader, rest.data(), rest.size()))
        return false;
    codes.resize(count);
    codes[0] = U32(header + 8);
    for (size_t i = 1; i < count; ++i)
        codes[i] = U32(&rest[(i - 1) * 4]);
    pivot = U16(header + 4);
    type = header[6];
    defaultValue = header[7];
    codeCount = int32_t(count);
    return true;
}

uint32_t TimeCodedBitChannelClass::Get_Bit(int32_t frame)
{
    if (codes.empty())
        return 0;
    const uint32_t n = uint32_t(std::max(frame, 0));
    // Scans on from the cached code, or from the start when the frame lies before it. With codes
    // at 0, 10 and 20 and the second cached, frame 12 stops at once and frame 5 starts over.
    int32_t i = n < (codes[size_t(cachedIndex)] & TIME_CODE_FRAME) ? 0 : cachedIndex + 1;
    while (i < codeCount && n >= (codes[size_t(i)] & TIME_CODE_FRAME))
        ++i;
    // i is the first code after the frame, so the one before it applies; the maximum covers a
    // frame before the first code.
    cachedIndex = std::max(i - 1, 0);
    return codes[size_t(cachedIndex)] >> 31;
}
