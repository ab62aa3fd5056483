/*
 * Stores keyframe channels as chunks and evaluates them at a time. Both Evaluate methods return
 * the last key's value at or past its time; otherwise they get a segment and fraction from
 * Find_Segment and blend its two keys. Find_Segment updates lastIndex, so even evaluating changes
 * the channel.
 */
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveAnimation.h"

template <typename Value>
bool PrimitiveAnimationChannelClass<Value>::Save(ChunkWriterClass& writer) const
{
    if (!writer.Start_Chunk(CHUNK_KEYS))
        return false;
    for (const KeyClass& key : keys) {
        writer.Start_Micro_Chunk(MICRO_KEY);
        // Written as raw memory, so the layout of KeyClass is the file format; changing its fields
        // breaks existing files.
        writer.Write_Bytes(&key, int(sizeof key));
        writer.Finish_Micro_Chunk();
    }
    return writer.Finish_Chunk();
}

template <typename Value>
bool PrimitiveAnimationChannelClass<Value>::Load(ChunkReaderClass& reader)
{
    // Also rewinds lastIndex, which would otherwise refer to the replaced keys.
    Reset();
    bool ok = true;
    while (ok && reader.Next_Chunk()) {
        if (reader.Chunk_Id() == CHUNK_KEYS) {
            while (ok && reader.Next_Micro_Chunk()) {
                if (reader.Micro_Chunk_Id() != MICRO_KEY)
                    continue;
                // A micro chunk holds at most 255 bytes, so keys grow with the file, one per micro chunk.
                KeyClass key;
                ok = reader.Read_Bytes(&key, int(sizeof key)) == int(sizeof key);
                // The negated comparison also rejects a NaN time after the first key.
                if (ok && !keys.empty() && !(key.Time >= keys.back().Time))
                    ok = false;
                if (ok)
                    keys.push_back(key);
            }
        }
        // Runs after a failed key too, so the reader leaves every chunk it entered.
        reader.Leave_Chunk();
    }
    if (!ok)
        Reset();
    return ok;
}

template <typename Value>
int32_t PrimitiveAnimationChannelClass<Value>::Find_Segment(float time, float& fraction)
{
    const int32_t count = int32_t(keys.size());
    // The list can shrink through Keys(), so the remembered index is checked before use.
    if (lastIndex >= count || time < keys[size_t(lastIndex)].Time)
        lastIndex = 0;
    int32_t segment = lastIndex;
    int32_t next = count - 1;
    // With keys at 0, 0.4 and 1, time 0.7 gives segment 1 and fraction 0.3 / 0.6 = 0.5.
    for (int32_t i = lastIndex; i < count - 1; ++i) {
        if (time < keys[size_t(i) + 1].Time) {
            segment = i;
            next = i + 1;
            lastIndex = i;
            break;
        }
    }
    const float span = keys[size_t(next)].Time - keys[size_t(segment)].Time;
    fraction = span > 0.0f ? (time - keys[size_t(segment)].Time) / span : 1.0f;
    return segment;
}

template <typename Value>
Value LERPAnimationChannelClass<Value>::Evaluate(float time)
{
    auto& keys = this->keys;
    // A NaN time also ends here.
    if (!(time < keys.back().Time))
        return keys.back().Val;
    float fraction = 0.0f;
    const int32_t segment = this->Find_Segment(time, fraction);
    // A single key asked for an earlier time blends with itself.
    const int32_t next = segment + 1 < int32_t(keys.size()) ? segment + 1 : segment;
    const Value& from = keys[size_t(segment)].Val;
    return from + (keys[size_t(next)].Val - from) * fraction;
}

AlphaVectorStruct AlphaVectorChannel::Evaluate(float time)
{
    if (!(time < keys.back().Time))
        return keys.back().Val;
    float fraction = 0.0f;
    const int32_t segment = Find_Segment(time, fraction);
    const int32_t next = segment + 1 < int32_t(keys.size()) ? segment + 1 : segment;
    const AlphaVectorStruct& from = keys[size_t(segment)].Val;
    const AlphaVectorStruct& to = keys[size_t(next)].Val;
    AlphaVectorStruct value;
    value.Intensity = from.Intensity + (to.Intensity - from.Intensity) * fraction;
    slerpQuaternion(value.Rotation, from.Rotation, to.Rotation, fraction);
    return value;
}

// The template bodies are visible only here, so a new value type needs its instantiation in this
// list.
template class PrimitiveAnimationChannelClass<float>;
template class PrimitiveAnimationChannelClass<Vector2>;
template class PrimitiveAnimationChannelClass<Vector3>;
template class PrimitiveAnimationChannelClass<AlphaVectorStruct>;
template class LERPAnimationChannelClass<float>;
template class LERPAnimationChannelClass<Vector2>;
template class LERPAnimationChannelClass<Vector3>;
