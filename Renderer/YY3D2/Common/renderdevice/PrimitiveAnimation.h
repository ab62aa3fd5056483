#pragma once
// Keyframe channels of rings and spheres: an ordered list of keys (value, then time as a fraction of
// one pass) evaluated at a time, linearly between neighbours, remembering the segment last used so
// that advancing time walks forward without a search from the start. In files a channel is one
// chunk 0x03150809 whose micro chunks with id 1 are its keys, each the value followed by its time.

#include <cstdint>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Quaternion.h"
#include "BaseLib/Vector2.h"
#include "BaseLib/Vector3.h"

// A direction (the rotation of the x axis) and an intensity: the per-vertex alpha fade of spheres.
struct AlphaVectorStruct {
    Quaternion Rotation;
    float Intensity = 1.0f;
};

template <typename Value>
class PrimitiveAnimationChannelClass {
public:
    static constexpr uint32_t CHUNK_KEYS = 0x03150809;
    static constexpr uint8_t MICRO_KEY = 1;

    struct KeyClass {
        Value Val{};
        float Time = 0.0f;
    };
    static_assert(sizeof(KeyClass) == sizeof(Value) + sizeof(float));

    virtual ~PrimitiveAnimationChannelClass() = default;
    // The value at the time; callers ask only when there is at least one key.
    virtual Value Evaluate(float time) = 0;
    // The chunk of keys; true when it closed.
    virtual bool Save(ChunkWriterClass& writer) const;
    // Replaces the keys with those of the open channel sub-chunk. False (no keys kept) for a short
    // key or times that decrease; equal times are allowed (a step).
    virtual bool Load(ChunkReaderClass& reader);

    int32_t Get_Key_Count() const { return int32_t(keys.size()); }
    const KeyClass& Get_Key(int32_t index) const { return keys[size_t(index)]; }
    KeyClass& Get_Key(int32_t index) { return keys[size_t(index)]; }
    void Add_Key(const Value& value, float time) { keys.push_back(KeyClass{value, time}); }
    void Reset() { keys.clear(), lastIndex = 0; }
    std::vector<KeyClass>& Keys() { return keys; }

protected:
    // The segment the time lies in, walking forward from the remembered one (restarting at 0 when
    // the time lies before it): the index of its first key and the fraction along it. A segment of
    // zero length is a step to its later key (fraction 1).
    int32_t Find_Segment(float time, float& fraction);

    std::vector<KeyClass> keys;
    int32_t lastIndex = 0;
};

template <typename Value>
class LERPAnimationChannelClass : public PrimitiveAnimationChannelClass<Value> {
public:
    Value Evaluate(float time) override;
};

class AlphaVectorChannel : public PrimitiveAnimationChannelClass<AlphaVectorStruct> {
public:
    // The intensity linearly, the rotation spherically between the keys of the segment.
    AlphaVectorStruct Evaluate(float time) override;
};

extern template class PrimitiveAnimationChannelClass<float>;
extern template class PrimitiveAnimationChannelClass<Vector2>;
extern template class PrimitiveAnimationChannelClass<Vector3>;
extern template class PrimitiveAnimationChannelClass<AlphaVectorStruct>;
extern template class LERPAnimationChannelClass<float>;
extern template class LERPAnimationChannelClass<Vector2>;
extern template class LERPAnimationChannelClass<Vector3>;
