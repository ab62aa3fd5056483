/*
 * Loads skeletal animations from a chunk stream and samples them per pivot at fractional frames.
 * The raw, compressed and morph kinds share one course: Load drops what was held, Read_Header
 * checks the header and finds the tree that gives the pivot count, storage is sized to it, and the
 * sub-chunks fill it. Load answers 0 on success and 1 on failure, after which no channels or poses
 * remain. Raw sampling blends two neighbouring frames, compressed sampling hands the frame to the
 * channels, and morph sampling blends two frames of another animation. The combination class holds
 * counted references to animations and pivot maps.
 */
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AnimChannel.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"

namespace {

constexpr uint32_t CHUNK_RAW_HEADER = 0x201;
constexpr uint32_t CHUNK_MOTION_CHANNEL = 0x202;
constexpr uint32_t CHUNK_BIT_CHANNEL = 0x203;
constexpr uint32_t CHUNK_COMPRESSED_HEADER = 0x281;
constexpr uint32_t CHUNK_COMPRESSED_CHANNEL = 0x282;
constexpr uint32_t CHUNK_COMPRESSED_BIT_CHANNEL = 0x283;
constexpr uint32_t CHUNK_MORPH_HEADER = 0x2C1;
constexpr uint32_t CHUNK_MORPH_CHANNEL = 0x2C2;
constexpr uint32_t CHUNK_MORPH_POSE_NAME = 0x2C3;
constexpr uint32_t CHUNK_MORPH_KEYS = 0x2C4;
constexpr uint32_t CHUNK_MORPH_PIVOT_CHANNELS = 0x2C5;
// Header fields sit at fixed byte offsets: the version at 0, the two 16-byte names at 4 and 20,
// the frame count at 36 and the rate from 40. The morph header adds its channel count at 44.
constexpr uint32_t ANIMATION_HEADER_SIZE = 44;
constexpr uint32_t MORPH_HEADER_SIZE = 48;
constexpr uint32_t MORPH_POSE_NAME_MAX = 33;

// Deletes a pooled channel that has not found its slot.
template <typename Channel>
struct ChannelDeleter {
    void operator()(Channel* channel) const { delete channel; }
};
template <typename Channel>
using ChannelPointer = std::unique_ptr<Channel, ChannelDeleter<Channel>>;

// Loads one channel of the kind from the open chunk; null when its record is refused.
template <typename Channel>
ChannelPointer<Channel> Load_Channel(ChunkReaderClass& reader)
{
    // The smart pointer owns the channel until Replace takes it over, so a channel that matches no
    // slot is deleted when the caller's scope ends.
    ChannelPointer<Channel> channel(new Channel);
    if (!channel->Load(reader))
        channel.reset();
    return channel;
}

// Puts the channel into its slot, deleting the one there before.
template <typename Channel>
void Replace(Channel*& slot, ChannelPointer<Channel>& channel)
{
    // When a file holds two channels for the same pivot and slot, the later one wins.
    delete slot;
    slot = channel.release();
}

// Walks the sub-chunks after the header: `load(id)` reads each; false as soon as one fails.
template <typename Load>
bool Load_Sub_Chunks(ChunkReaderClass& reader, Load&& load)
{
    while (reader.Next_Chunk()) {
        const bool loaded = load(reader.Chunk_Id());
        // The chunk is left before the result is looked at, so the reader is back on the parent's
        // level after a failure too. A callback that answers true for an id it does not know skips
        // that chunk.
        reader.Leave_Chunk();
        if (!loaded)
            return false;
    }
    return true;
}

// A 16-byte name field with its last byte forced to 0.
void Copy_Name(char* out, const uint8_t* field)
{
    std::memcpy(out, field, HAnimClass::HIERARCHY_NAME_SIZE);
    out[HAnimClass::HIERARCHY_NAME_SIZE - 1] = '\0';
}

} // namespace

void HAnimClass::Set_Full_Name(const char* hierarchy, const char* animation)
{
    // Each part is cut to 15 characters, so the joined name has at most 31 characters plus the
    // terminator.
    std::snprintf(name, sizeof name, "%.15s.%.15s", hierarchy, animation);
}

// Answers the pivot count of the named tree, or -1 when the chunk is missing, has another id,
// cannot be read, names an unknown tree or claims too many frames. The object's names are already
// overwritten when one of the last two checks fails.
int32_t HAnimClass::Read_Header(ChunkReaderClass& reader, uint32_t id, uint8_t* header, uint32_t size,
                                char* animationName)
{
    if (!reader.Next_Chunk())
        return -1;
    const bool read = reader.Chunk_Id() == id && anim_record::Read(reader, header, size);
    // Must run whether or not the read succeeded, because Next_Chunk has opened the chunk.
    reader.Leave_Chunk();
    if (!read)
        return -1;
    Copy_Name(animationName, header + 4);
    Copy_Name(hierarchyName, header + 20);
    Set_Full_Name(hierarchyName, animationName);
    // The asset manager may load the tree's file.
    const HTreeClass* tree = TheAssetManager != nullptr ? TheAssetManager->Get_HTree(hierarchyName) : nullptr;
    if (tree == nullptr || anim_record::U32(header + 36) > MAX_FRAMES)
        return -1;
    return tree->Num_Pivots();
}

// ---- raw ----

HRawAnimClass::~HRawAnimClass()
{
    Free_Node_Motion();
}

void HRawAnimClass::Free_Node_Motion()
{
    // Clearing the vector afterwards drops the deleted pointers, so the destructor can call this
    // again after a failed Load.
    for (NodeMotion& node : nodeMotion) {
        for (MotionChannelClass*& channel : node.Motion)
            delete channel;
        delete node.Visibility;
    }
    nodeMotion.clear();
}

int32_t HRawAnimClass::Load(ChunkReaderClass& reader)
{
    // Load may be called on an object that already holds an animation; its channels would leak if
    // the vector were simply reassigned.
    Free_Node_Motion();
    uint8_t header[ANIMATION_HEADER_SIZE] = {};
    char animationName[HIERARCHY_NAME_SIZE];
    const int32_t pivots = Read_Header(reader, CHUNK_RAW_HEADER, header, sizeof header, animationName);
    if (pivots < 0)
        return 1;
    pivotCount = pivots;
    frameCount = int32_t(anim_record::U32(header + 36));
    frameRate = float(anim_record::U32(header + 40));
    // Files of older versions count pivots without the root their tree makes up.
    const int32_t shift = anim_record::U32(header) < HTreeClass::VERSION_WITH_ROOT ? 1 : 0;
    // One empty entry per pivot of the tree, not of the file. With a shift of 1, a channel stored
    // for pivot 4 lands in entry 5.
    nodeMotion.assign(size_t(pivotCount), NodeMotion());
    const bool loaded = Load_Sub_Chunks(reader, [&](uint32_t id) {
        if (id == CHUNK_MOTION_CHANNEL) {
            auto channel = Load_Channel<MotionChannelClass>(reader);
            if (channel == nullptr)
                return false;
            const int32_t pivot = channel->Get_Pivot() + shift;
            // A channel for a pivot the tree lacks, or of a type beyond the quaternion, is dropped
            // and loading goes on; only an unreadable record fails the whole animation. The type
            // doubles as the index into Motion.
            if (pivot < pivotCount && channel->Get_Type() <= ANIM_CHANNEL_Q)
                Replace(nodeMotion[size_t(pivot)].Motion[channel->Get_Type()], channel);
        } else if (id == CHUNK_BIT_CHANNEL) {
            auto channel = Load_Channel<BitChannelClass>(reader);
            if (channel == nullptr)
                return false;
            const int32_t pivot = channel->Get_Pivot() + shift;
            if (pivot < pivotCount && channel->Get_Type() == ANIM_CHANNEL_VISIBILITY)
                Replace(nodeMotion[size_t(pivot)].Visibility, channel);
        }
        return true;
    });
    if (!loaded) {
        // Channels read before the failure are discarded, so no half-loaded animation can be
        // sampled.
        Free_Node_Motion();
        return 1;
    }
    return 0;
}

MotionChannelClass* HRawAnimClass::Peek_Channel(int32_t pivot, Slot slot) const
{
    // Tested against the vector's size and not pivotCount, which keeps its value after a failed
    // Load while the vector is empty.
    return pivot >= 0 && size_t(pivot) < nodeMotion.size() ? nodeMotion[size_t(pivot)].Motion[slot] : nullptr;
}

BitChannelClass* HRawAnimClass::Peek_Visibility(int32_t pivot) const
{
    return pivot >= 0 && size_t(pivot) < nodeMotion.size() ? nodeMotion[size_t(pivot)].Visibility : nullptr;
}

bool HRawAnimClass::Is_Node_Motion_Present() const
{
    for (const NodeMotion& node : nodeMotion) {
        if (node.Visibility != nullptr)
            return true;
        for (const MotionChannelClass* channel : node.Motion)
            if (channel != nullptr)
                return true;
    }
    return false;
}

// Each axis has its own channel and its value is the first component of the channel's vector. An
// axis without a channel is 0.
Vector3 HRawAnimClass::Translation_At(int32_t pivot, int32_t frame) const
{
    float value[3] = {};
    for (int slot = X; slot <= Z; ++slot) {
        if (const MotionChannelClass* channel = Peek_Channel(pivot, Slot(slot))) {
            float vector[4];
            channel->Get_Vector(frame, vector);
            value[slot] = vector[0];
        }
    }
    return {value[0], value[1], value[2]};
}

Quaternion HRawAnimClass::Orientation_At(int32_t pivot, int32_t frame) const
{
    const MotionChannelClass* channel = Peek_Channel(pivot, Q);
    if (channel == nullptr)
        return {};
    float vector[4];
    channel->Get_Vector(frame, vector);
    return {vector[0], vector[1], vector[2], vector[3]};
}

// Splits a frame into the whole frames on either side and the weight t of the second. With 10
// frames, 2.7 gives f0 = 2, f1 = 3, t = 0.7, and 9.5 gives f0 = 9, f1 = 0, t = 0.5, so the last
// frame blends into the first.
void HRawAnimClass::Frames_Around(float frame, int32_t& f0, int32_t& f1, float& t) const
{
    // Rounding after taking off just under a half acts as a floor: 2.7 becomes 2.200001 and then
    // 2. Float precision can put a whole frame one lower: 33 becomes 32.5, which rounds to the
    // even 32 in the default rounding mode, giving f0 = 32, f1 = 33 and t = 1.
    const float lower = std::nearbyint(frame - 0.499999f);
    // Converting a non-finite or out-of-range float to an integer is undefined, so such frames use
    // frame 0.
    f0 = std::isfinite(lower) && std::fabs(lower) < 1e9f ? int32_t(lower) : 0;
    f1 = f0 + 1 < frameCount ? f0 + 1 : 0;
    t = frame - float(f0);
}

void HRawAnimClass::Get_Translation(Vector3& out, int32_t pivot, float frame)
{
    if (!Has_X_Translation(pivot) && !Has_Y_Translation(pivot) && !Has_Z_Translation(pivot)) {
        out = Vector3();
        return;
    }
    int32_t f0, f1;
    float t;
    Frames_Around(frame, f0, f1, t);
    const Vector3 s = Translation_At(pivot, f0);
    // On a whole frame the second sample is skipped.
    out = t == 0.0f ? s : s + (Translation_At(pivot, f1) - s) * t;
}

void HRawAnimClass::Get_Orientation(Quaternion& out, int32_t pivot, float frame)
{
    int32_t f0, f1;
    float t;
    Frames_Around(frame, f0, f1, t);
    const Quaternion q0 = Orientation_At(pivot, f0);
    if (t == 0.0f) {
        out = q0;
    } else if (t == 1.0f) {
        // t reaches 1 when the rounding in Frames_Around lands one frame low; the second frame is
        // then taken as it is, without interpolation.
        out = Orientation_At(pivot, f1);
    } else {
        slerpQuaternion(out, q0, Orientation_At(pivot, f1), t);
    }
}

void HRawAnimClass::Get_Transform(Matrix3D& out, int32_t pivot, float frame)
{
    int32_t f0, f1;
    float t;
    Frames_Around(frame, f0, f1, t);
    Quaternion q = Orientation_At(pivot, f0);
    if (t != 0.0f)
        slerpQuaternion(q, q, Orientation_At(pivot, f1), t);
    Vector3 translation;
    // Splits the same frame again, so rotation and translation blend the same two frames with the
    // same weight.
    Get_Translation(translation, pivot, frame);
    out = Matrix3D(Rotation_Of(q), translation);
}

// A pivot without a visibility channel is visible. The state is on or off, so there is no
// blending: the fraction is cut off and frame 4.9 reads the bit of frame 4. A frame too large for
// the conversion, or NaN, is passed on as -1.
bool HRawAnimClass::Get_Visibility(int32_t pivot, float frame)
{
    const BitChannelClass* channel = Peek_Visibility(pivot);
    if (channel == nullptr)
        return true;
    const float whole = std::trunc(frame);
    return channel->Get_Bit(std::fabs(whole) < 1e9f ? int32_t(whole) : -1);
}

// ---- compressed ----

HCompressedAnimClass::~HCompressedAnimClass()
{
    Free_Node_Motion();
}

void HCompressedAnimClass::Free_Node_Motion()
{
    // Load fills only one of the two channel arrays, chosen by the flavor; the other holds null
    // pointers, which delete accepts.
    for (NodeMotion& node : nodeMotion) {
        for (TimeCodedMotionChannelClass* channel : node.TimeCoded)
            delete channel;
        for (AdaptiveDeltaMotionChannelClass* channel : node.AdaptiveDelta)
            delete channel;
        delete node.Visibility;
    }
    nodeMotion.clear();
}

namespace {

// The node-motion slot of a compressed channel type: 0-2 translation, 3 the quaternion, -1 none.
int Compressed_Slot(int32_t type)
{
    // The type is returned as the slot itself, which relies on the X to Z types being 0 to 2. The
    // quaternion gets slot 3 whatever its type value is.
    if (type >= ANIM_CHANNEL_X && type <= ANIM_CHANNEL_Z)
        return type;
    return type == ANIM_CHANNEL_Q ? 3 : -1;
}

} // namespace

int32_t HCompressedAnimClass::Load(ChunkReaderClass& reader)
{
    Free_Node_Motion();
    uint8_t header[ANIMATION_HEADER_SIZE] = {};
    char animationName[HIERARCHY_NAME_SIZE];
    const int32_t pivots = Read_Header(reader, CHUNK_COMPRESSED_HEADER, header, sizeof header, animationName);
    // Read before the pivot count is tested; the buffer starts zeroed, so this is defined even
    // when the header could not be read.
    const int32_t storedFlavor = anim_record::U16(header + 42);
    if (pivots < 0 || storedFlavor >= FLAVOR_COUNT)
        return 1;
    pivotCount = pivots;
    frameCount = int32_t(anim_record::U32(header + 36));
    // The rate takes 16 bits here, not 32 as in the raw header; the flavor fills the other half.
    frameRate = float(anim_record::U16(header + 40));
    flavor = storedFlavor;
    nodeMotion.assign(size_t(pivotCount), NodeMotion());
    for (NodeMotion& node : nodeMotion)
        node.Flavor = flavor;
    // The node motion of a motion channel and its slot there, or null when the pivot or type has
    // none.
    int slot = 0;
    // Sets slot as a side effect, so it must be called before slot is used. Pivot numbers are
    // taken as stored, without the shift of the raw kind.
    const auto nodeOf = [this, &slot](const auto& channel) -> NodeMotion* {
        slot = Compressed_Slot(channel->Get_Type());
        return channel->Get_Pivot() < pivotCount && slot >= 0 ? &nodeMotion[size_t(channel->Get_Pivot())] : nullptr;
    };
    const bool loaded = Load_Sub_Chunks(reader, [&](uint32_t id) {
        // Both flavors use the same chunk id; only the flavor from the header tells which record
        // layout follows.
        if (id == CHUNK_COMPRESSED_CHANNEL && flavor == TIME_CODED) {
            auto channel = Load_Channel<TimeCodedMotionChannelClass>(reader);
            if (channel == nullptr)
                return false;
            if (NodeMotion* node = nodeOf(channel))
                Replace(node->TimeCoded[slot], channel);
        } else if (id == CHUNK_COMPRESSED_CHANNEL) {
            auto channel = Load_Channel<AdaptiveDeltaMotionChannelClass>(reader);
            if (channel == nullptr)
                return false;
            if (NodeMotion* node = nodeOf(channel))
                Replace(node->AdaptiveDelta[slot], channel);
        } else if (id == CHUNK_COMPRESSED_BIT_CHANNEL) {
            auto channel = Load_Channel<TimeCodedBitChannelClass>(reader);
            if (channel == nullptr)
                return false;
            if (channel->Get_Pivot() < pivotCount && channel->Get_Type() == ANIM_CHANNEL_VISIBILITY)
                Replace(nodeMotion[size_t(channel->Get_Pivot())].Visibility, channel);
        }
        return true;
    });
    if (!loaded) {
        Free_Node_Motion();
        return 1;
    }
    return 0;
}

// Answers for either flavor, since at most one of the two arrays has a channel in the slot.
bool HCompressedAnimClass::Has_Slot(int32_t pivot, int slot) const
{
    if (pivot < 0 || size_t(pivot) >= nodeMotion.size())
        return false;
    const NodeMotion& node = nodeMotion[size_t(pivot)];
    return node.TimeCoded[slot] != nullptr || node.AdaptiveDelta[slot] != nullptr;
}

bool HCompressedAnimClass::Has_Visibility(int32_t pivot) const
{
    return pivot >= 0 && size_t(pivot) < nodeMotion.size() && nodeMotion[size_t(pivot)].Visibility != nullptr;
}

bool HCompressedAnimClass::Is_Node_Motion_Present() const
{
    for (int32_t pivot = 0; pivot < int32_t(nodeMotion.size()); ++pivot)
        if (Has_Slot(pivot, 0) || Has_Slot(pivot, 1) || Has_Slot(pivot, 2) || Has_Slot(pivot, 3) ||
            Has_Visibility(pivot))
            return true;
    return false;
}

void HCompressedAnimClass::Get_Translation(Vector3& out, int32_t pivot, float frame)
{
    // Axes without a channel, and pivots out of range, keep this default value.
    out = Vector3();
    if (pivot < 0 || size_t(pivot) >= nodeMotion.size())
        return;
    NodeMotion& node = nodeMotion[size_t(pivot)];
    float* component[3] = {&out.X, &out.Y, &out.Z};
    for (int slot = 0; slot < 3; ++slot) {
        if (TimeCodedMotionChannelClass* channel = node.TimeCoded[slot]) {
            float vector[4];
            // The fractional frame goes straight to the channel; there is no splitting into two
            // frames here as in the raw kind.
            channel->Get_Vector(frame, vector);
            *component[slot] = vector[0];
        } else if (AdaptiveDeltaMotionChannelClass* delta = node.AdaptiveDelta[slot]) {
            *component[slot] = delta->Get_Scalar(frame);
        }
    }
}

void HCompressedAnimClass::Get_Orientation(Quaternion& out, int32_t pivot, float frame)
{
    out = Quaternion();
    if (pivot < 0 || size_t(pivot) >= nodeMotion.size())
        return;
    NodeMotion& node = nodeMotion[size_t(pivot)];
    if (node.TimeCoded[3] != nullptr) {
        out = node.TimeCoded[3]->Get_Quaternion(frame);
    } else if (node.AdaptiveDelta[3] != nullptr) {
        out = node.AdaptiveDelta[3]->Get_Quaternion(frame);
    }
}

void HCompressedAnimClass::Get_Transform(Matrix3D& out, int32_t pivot, float frame)
{
    Quaternion q;
    Vector3 translation;
    Get_Orientation(q, pivot, frame);
    Get_Translation(translation, pivot, frame);
    out = Matrix3D(Rotation_Of(q), translation);
}

bool HCompressedAnimClass::Get_Visibility(int32_t pivot, float frame)
{
    if (!Has_Visibility(pivot))
        return true;
    const float whole = std::trunc(frame);
    // The fraction is cut off as in the raw kind, but a frame that cannot be converted reads frame
    // 0 and not -1.
    return nodeMotion[size_t(pivot)].Visibility->Get_Bit(std::fabs(whole) < 1e9f ? int32_t(whole) : 0) == 1;
}

// ---- morph ----

bool TimeCodedMorphKeysClass::Set_Keys(const std::vector<MorphKeyStruct>& source)
{
    keys.clear();
    // The old index could lie beyond the end of the new list.
    cachedKey = 0;
    for (size_t i = 1; i < source.size(); ++i)
        if (source[i].Frame < source[i - 1].Frame)
            return false;
    keys = source;
    return true;
}

// Finds the key at or before the frame and blends toward the next one. With keys at frames 0, 10,
// 20 and pose frames 0, 5, 8, frame 12.5 gives poseA = 5, poseB = 8 and fraction = 0.25. From the
// last key on, its pose is held with fraction 0.
void TimeCodedMorphKeysClass::Get_Morph_Info(float frame, uint32_t& poseA, uint32_t& poseB, float& fraction)
{
    fraction = 0.0f;
    if (keys.empty()) {
        poseA = poseB = 0;
        return;
    }
    const int32_t last = int32_t(keys.size()) - 1;
    if (frame < 0.0f) {
        poseA = poseB = keys[0].PoseFrame;
        return;
    }
    if (frame >= float(keys[size_t(last)].Frame)) {
        poseA = poseB = keys[size_t(last)].PoseFrame;
        return;
    }
    // True when the frame lies from key k up to, but not including, key k + 1. Two keys on the
    // same frame leave an empty span, so the first of them never matches.
    const auto starts = [&](int32_t k) {
        return frame >= float(keys[size_t(k)].Frame) && (k == last || frame < float(keys[size_t(k + 1)].Frame));
    };
    int32_t k = cachedKey;
    if (!starts(k)) {
        // Forward playback mostly stays in the cached span or moves to the next, so these two are
        // tried before the binary search.
        if (k + 1 <= last && starts(k + 1)) {
            k = cachedKey = k + 1;
        } else if (frame < float(keys[0].Frame)) {
            k = 0;
        } else {
            // The largest key whose frame is at most `frame`.
            const auto after =
                std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](float f, const MorphKeyStruct& key) { return f < float(key.Frame); });
            // The frame is not below the first key here, so the search ends past it and k is at
            // least 0. The search relies on the order Set_Keys checked.
            k = int32_t(after - keys.begin()) - 1;
        }
        cachedKey = k;
    }
    poseA = poseB = keys[size_t(k)].PoseFrame;
    // The strict comparison keeps the divisor above zero, and the subtraction of unsigned frames
    // from wrapping.
    if (k < last && keys[size_t(k)].Frame < keys[size_t(k + 1)].Frame) {
        poseB = keys[size_t(k + 1)].PoseFrame;
        fraction = (frame - float(keys[size_t(k)].Frame)) / float(keys[size_t(k + 1)].Frame - keys[size_t(k)].Frame);
    }
}

HMorphAnimClass::~HMorphAnimClass()
{
    Free_Morph();
}

void HMorphAnimClass::Free_Morph()
{
    // Each entry owns one reference to its pose; entries whose channel was not read are still
    // null.
    for (HAnimClass* pose : poses)
        if (pose != nullptr)
            pose->Release_Ref();
    poses.clear();
    morphKeys.clear();
    pivotChannels.clear();
}

int32_t HMorphAnimClass::Load(ChunkReaderClass& reader)
{
    Free_Morph();
    // Taken before Read_Header opens a sub-chunk, while the reader still stands on the animation's
    // own chunk.
    const uint32_t chunkSize = reader.Chunk_Size();
    uint8_t header[MORPH_HEADER_SIZE] = {};
    const int32_t pivots = Read_Header(reader, CHUNK_MORPH_HEADER, header, sizeof header, animationName);
    const uint32_t frames = anim_record::U32(header + 36);
    const uint32_t channels = anim_record::U32(header + 44);
    // The stored count is limited by the chunk's size at 24 bytes per channel, so a 240-byte chunk
    // allows at most 10. This keeps a damaged count from causing huge allocations below.
    if (pivots < 0 || channels == 0 || channels > chunkSize / 24)
        return 1;
    pivotCount = pivots;
    frameCount = int32_t(frames);
    frameRate = anim_record::F32(header + 40);
    channelCount = int32_t(channels);
    poses.assign(channels, nullptr);
    morphKeys.assign(channels, TimeCodedMorphKeysClass());
    // Without a pivot map chunk, all pivots follow channel 0.
    pivotChannels.assign(size_t(pivotCount), 0);
    int32_t channelsRead = 0;
    bool failed = !Load_Sub_Chunks(reader, [&](uint32_t id) {
        // A channel beyond the announced count fails the load before it could write past the end
        // of poses.
        if (id == CHUNK_MORPH_CHANNEL)
            return channelsRead < channelCount && Load_Morph_Channel(reader, channelsRead++);
        if (id != CHUNK_MORPH_PIVOT_CHANNELS)
            return true;
        std::vector<uint8_t> map(size_t(pivotCount) * 4);
        // A map with more entries than pivots is accepted and the rest ignored; a shorter one
        // fails.
        if (reader.Chunk_Size() < map.size() || !anim_record::Read(reader, map.data(), map.size()))
            return false;
        for (size_t i = 0; i < pivotChannels.size(); ++i)
            pivotChannels[i] = anim_record::U32(&map[i * 4]);
        return true;
    });
    failed = failed || channelsRead != channelCount;
    // Morph_Info indexes poses and morphKeys with these values unchecked, so one value out of
    // range rejects the animation.
    for (uint32_t channel : pivotChannels)
        failed = failed || channel >= channels;
    if (failed) {
        Free_Morph();
        return 1;
    }
    return 0;
}

// Expects the pose name first and the keys second; any other order fails.
bool HMorphAnimClass::Load_Morph_Channel(ChunkReaderClass& reader, int32_t channel)
{
    if (!reader.Next_Chunk())
        return false;
    // Zeroed and one byte longer than the longest accepted name, so the name is terminated even if
    // the file leaves the 0 out.
    char poseName[MORPH_POSE_NAME_MAX + 1] = {};
    const uint32_t nameSize = reader.Chunk_Size();
    const bool named = reader.Chunk_Id() == CHUNK_MORPH_POSE_NAME && nameSize >= 1 && nameSize <= MORPH_POSE_NAME_MAX &&
                       anim_record::Read(reader, poseName, nameSize);
    reader.Leave_Chunk();
    if (!named || TheAssetManager == nullptr)
        return false;
    HAnimClass* pose = TheAssetManager->Get_HAnim(poseName);
    if (pose == nullptr)
        return false;
    // Stored before the remaining checks: if one of them fails, Load calls Free_Morph, which
    // releases the reference through this entry.
    poses[size_t(channel)] = pose;
    // Sampling passes this animation's pivot numbers on to the pose, so the pose needs at least as
    // many pivots.
    if (pose->Get_Num_Pivots() < pivotCount || !reader.Next_Chunk())
        return false;
    const uint32_t keySize = reader.Chunk_Size();
    bool keyed = reader.Chunk_Id() == CHUNK_MORPH_KEYS && keySize >= 8;
    if (keyed) {
        // Rounded down to whole 8-byte keys: a 20-byte chunk gives 16 bytes, that is 2 keys, each
        // a morph frame followed by a pose frame.
        std::vector<uint8_t> bytes(keySize / 8 * 8);
        keyed = anim_record::Read(reader, bytes.data(), bytes.size());
        std::vector<MorphKeyStruct> keys(bytes.size() / 8);
        for (size_t i = 0; keyed && i < keys.size(); ++i)
            keys[i] = {anim_record::U32(&bytes[i * 8]), anim_record::U32(&bytes[i * 8 + 4])};
        keyed = keyed && morphKeys[size_t(channel)].Set_Keys(keys);
    }
    reader.Leave_Chunk();
    return keyed;
}

// Finds the pose animation that drives the pivot and the two of its frames to blend. The pointer
// is lent without a new reference; null means an invalid pivot or nothing loaded.
HAnimClass* HMorphAnimClass::Morph_Info(int32_t pivot, float frame, float& frameA, float& frameB, float& fraction)
{
    frameA = frameB = fraction = 0.0f;
    if (!Valid_Pivot(pivot) || pivotChannels.empty())
        return nullptr;
    const uint32_t channel = pivotChannels[size_t(pivot)];
    uint32_t poseA, poseB;
    morphKeys[channel].Get_Morph_Info(frame, poseA, poseB, fraction);
    frameA = float(poseA);
    frameB = float(poseB);
    return poses[channel];
}

// Shared by the three getters; a null output is skipped. With pose frames 5 and 8 and w = 0.25,
// the translation is that of frame 5 plus a quarter of the way to that of frame 8. Without a pose,
// both ends are default values.
void HMorphAnimClass::Sample(int32_t pivot, float frame, Vector3* translation, Quaternion* orientation)
{
    float frameA, frameB, w;
    HAnimClass* pose = Morph_Info(pivot, frame, frameA, frameB, w);
    if (translation != nullptr) {
        Vector3 a, b;
        if (pose != nullptr) {
            pose->Get_Translation(a, pivot, frameA);
            pose->Get_Translation(b, pivot, frameB);
        }
        *translation = a + (b - a) * w;
    }
    if (orientation != nullptr) {
        Quaternion a, b;
        if (pose != nullptr) {
            pose->Get_Orientation(a, pivot, frameA);
            pose->Get_Orientation(b, pivot, frameB);
        }
        slerpQuaternion(*orientation, a, b, w);
    }
}

void HMorphAnimClass::Get_Translation(Vector3& out, int32_t pivot, float frame)
{
    Sample(pivot, frame, &out, nullptr);
}

void HMorphAnimClass::Get_Orientation(Quaternion& out, int32_t pivot, float frame)
{
    Sample(pivot, frame, nullptr, &out);
}

void HMorphAnimClass::Get_Transform(Matrix3D& out, int32_t pivot, float frame)
{
    Quaternion q;
    Vector3 translation;
    // One call fills both parts, so the keys are searched once per transform.
    Sample(pivot, frame, &translation, &q);
    out = Matrix3D(Rotation_Of(q), translation);
}

// ---- combination ----

HAnimComboClass::~HAnimComboClass()
{
    // Gives back the references Add_Entry took; either pointer may be null.
    for (Entry& entry : entries) {
        if (entry.Animation != nullptr)
            entry.Animation->Release_Ref();
        if (entry.PivotMap != nullptr)
            entry.PivotMap->Release_Ref();
    }
}

// Takes its own references, so the caller keeps and must still release its own. Both frame fields
// of the entry start at the given frame.
void HAnimComboClass::Add_Entry(HAnimClass* animation, float frame, float weight, HAnimPivotMapClass* pivotMap)
{
    if (animation != nullptr)
        animation->Add_Ref();
    if (pivotMap != nullptr)
        pivotMap->Add_Ref();
    entries.push_back({animation, frame, frame, weight, pivotMap});
}

// The animation comes with a reference added for the caller, who must release it; null when the
// entry has none. The index is not checked and must name an existing entry.
HAnimClass* HAnimComboClass::Get_Motion(int32_t index) const
{
    HAnimClass* animation = entries[size_t(index)].Animation;
    if (animation != nullptr)
        animation->Add_Ref();
    return animation;
}

// Follows the same rules as Get_Motion: a reference for the caller, null for an entry without a
// map, and an index that must be valid.
HAnimPivotMapClass* HAnimComboClass::Get_Pivot_Weight_Map(int32_t index) const
{
    HAnimPivotMapClass* map = entries[size_t(index)].PivotMap;
    if (map != nullptr)
        map->Add_Ref();
    return map;
}
