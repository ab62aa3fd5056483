#pragma once
// Animation channels: the keys of one quantity of one pivot in an animation (a translation
// component, a rotation quaternion or the visibility bit). Raw animations hold one key per frame
// (MotionChannelClass, BitChannelClass); compressed animations hold keys at chosen frames
// (TimeCodedMotionChannelClass, TimeCodedBitChannelClass) or an initial value followed by 4-bit
// deltas (AdaptiveDeltaMotionChannelClass).
//
// Each kind reads one chunk record (model files are outside input: every count and size is checked
// against the chunk before anything is allocated) and answers value queries by frame. Queries
// never fail: frames outside a channel's range give its default values. The queries of the
// compressed kinds keep a small cache so that playing forward is cheap; one channel must therefore
// be queried from one thread at a time.

#include <cstdint>
#include <cstring>
#include <vector>

#include "BaseLib/Quaternion.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class ChunkReaderClass;

// Little-endian fields of the records of hierarchy, animation and channel chunks.
namespace anim_record {
inline uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline float F32(const uint8_t* p)
{
    const uint32_t bits = U32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// Reads exactly `count` bytes of the open chunk; false on a short chunk.
bool Read(ChunkReaderClass& reader, void* buffer, uint64_t count);
} // namespace anim_record

// Motion channel types; bit channels know only ANIM_CHANNEL_VISIBILITY (0).
enum : int32_t {
    ANIM_CHANNEL_X = 0,
    ANIM_CHANNEL_Y = 1,
    ANIM_CHANNEL_Z = 2,
    ANIM_CHANNEL_XR = 3,
    ANIM_CHANNEL_YR = 4,
    ANIM_CHANNEL_ZR = 5,
    ANIM_CHANNEL_Q = 6,
    ANIM_CHANNEL_VISIBILITY = 0,
};

// A time code: the frame in bits 0-30; bit 31 marks a step key (motion) or is the bit (bit
// channels).
constexpr uint32_t TIME_CODE_FLAG = 0x80000000u;
constexpr uint32_t TIME_CODE_FRAME = 0x7FFFFFFFu;

// Whether a motion channel of the type may have the vector length: 1 to 4; the quaternion needs 4,
// translations and Euler angles 1; other types take any.
bool Is_Valid_Motion_Channel(int32_t type, int32_t vectorLength);

// The 256 step sizes of the adaptive-delta packets: 10^(i - 8) for i < 16, then 1 - sin of 240 steps
// over a quarter turn. Filled on first use.
const float* Adaptive_Delta_Filter_Table();

// What every channel starts with: the pivot it moves and its type. Each kind comes from a pool of
// its own.
class AnimChannelClass : public Y3DMPO {
public:
    int32_t Get_Pivot() const { return pivot; }
    int32_t Get_Type() const { return type; }

protected:
    int32_t pivot = -1;
    int32_t type = 0;
};

// One vector per frame over first..last.
class MotionChannelClass : public AnimChannelClass {
    MEMORY_POOL_GLUE(MotionChannelClass)
public:
    bool Load(ChunkReaderClass& reader);
    // The vector of a frame in first..last; outside it the quaternion channel gives the identity and
    // any other channel writes 0 to out[0] only.
    void Get_Vector(int32_t frame, float* out) const;

    int32_t Get_Vector_Length() const { return vectorLength; }
    int32_t Get_First_Frame() const { return firstFrame; }
    int32_t Get_Last_Frame() const { return lastFrame; }

private:
    void Free();

    int32_t vectorLength = 0;
    std::vector<float> data;
    int32_t firstFrame = -1;
    int32_t lastFrame = -1;
};

// One bit per frame over first..last, with a default for the frames outside.
class BitChannelClass : public AnimChannelClass {
    MEMORY_POOL_GLUE(BitChannelClass)
public:
    bool Load(ChunkReaderClass& reader);
    // Outside first..last: whether the default value is 1.
    bool Get_Bit(int32_t frame) const;

    int32_t Get_First_Frame() const { return firstFrame; }
    int32_t Get_Last_Frame() const { return lastFrame; }
    int32_t Get_Default_Value() const { return defaultValue; }

private:
    void Free();

    int32_t defaultValue = 0;
    int32_t firstFrame = -1;
    int32_t lastFrame = -1;
    std::vector<uint8_t> bits;
};

// Keys {time code; vector} at chosen frames, interpolated between (a step key holds the previous
// value until its own frame).
class TimeCodedMotionChannelClass : public AnimChannelClass {
    MEMORY_POOL_GLUE(TimeCodedMotionChannelClass)
public:
    bool Load(ChunkReaderClass& reader);
    // After the last key: the last key's values; before the first key's frame: the line through the
    // first two keys. Two keys of one frame step to the later one.
    void Get_Vector(float frame, float* out);
    Quaternion Get_Quaternion(float frame);

    int32_t Get_Vector_Length() const { return vectorLength; }
    int32_t Get_Key_Count() const { return keyCount; }

private:
    void Free();
    uint32_t Time(int32_t packet) const { return data[size_t(packet)] & TIME_CODE_FRAME; }
    // The word index of the key at or before the whole frame (the first key before it).
    int32_t Find_Packet(int32_t frame);
    // The key of `frame` and the interpolation towards the next one: false when the key's values
    // stand as they are.
    bool Segment(float frame, int32_t& packet, float& fraction);
    void Key_Values(int32_t packet, float* out) const;

    int32_t vectorLength = 0;
    int32_t packetSize = 0;
    int32_t keyCount = 0;
    int32_t lastPacket = 0;
    int32_t cachedPacket = 0;
    std::vector<uint32_t> data;
};

// Values from an initial vector and 4-bit deltas: for every block of 16 frames and every component
// one 9-byte packet (a step size from the filter table, then sixteen signed nibbles). The values of
// the last two decoded frames are kept, so playing forward decodes one delta per frame.
class AdaptiveDeltaMotionChannelClass : public AnimChannelClass {
    MEMORY_POOL_GLUE(AdaptiveDeltaMotionChannelClass)
public:
    AdaptiveDeltaMotionChannelClass();
    bool Load(ChunkReaderClass& reader);
    // Component 0, interpolated between the whole frames around `frame` (clamped to the last frame).
    float Get_Scalar(float frame);
    // Components 0-3, slerped between the whole frames around `frame`.
    Quaternion Get_Quaternion(float frame);
    // The component's value at the whole frame (clamped to the last frame); 0 for a component the
    // channel does not have.
    float Decode_Value(uint32_t frame, int32_t component);

    int32_t Get_Vector_Length() const { return vectorLength; }
    uint32_t Get_Frame_Count() const { return frameCount; }

private:
    static constexpr uint32_t NOTHING_CACHED = 0xFFFFFFFFu;
    void Free();
    // Adds the deltas of frame `frame` (1 or later) to `values`, every component.
    void Decode_Frame(uint32_t frame, float* values) const;
    // The whole frame below `frame` (within the channel) and the fraction past it.
    uint32_t Whole_Frame(float frame, float& fraction) const;

    int32_t vectorLength = 0;
    uint32_t frameCount = 0;
    float scale = 0.0f;
    std::vector<uint8_t> data;
    uint32_t cachedFrame = NOTHING_CACHED;
    // The values at the cached frame, then at the frame after it.
    std::vector<float> cache;
};

// Bit changes at chosen frames: each time code's bit 31 is the bit from its frame on.
class TimeCodedBitChannelClass : public AnimChannelClass {
    MEMORY_POOL_GLUE(TimeCodedBitChannelClass)
public:
    bool Load(ChunkReaderClass& reader);
    // A negative frame reads as frame 0; before the first code the first code's bit holds.
    uint32_t Get_Bit(int32_t frame);

    int32_t Get_Default_Value() const { return defaultValue; }

private:
    void Free();

    int32_t defaultValue = 0;
    int32_t codeCount = 0;
    int32_t cachedIndex = 0;
    std::vector<uint32_t> codes;
};
