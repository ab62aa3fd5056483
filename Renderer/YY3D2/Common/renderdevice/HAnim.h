#pragma once
// Animations: per pivot of one hierarchy tree and per (fractional) frame, a translation, an
// orientation, a full transform and a visibility. Three kinds share HAnimClass: the raw animation
// (one key per frame, chunk 0x200), the compressed animation (time-coded keys or adaptive-delta
// streams, chunk 0x280) and the morph animation (chunk 0x2C0), which picks and blends frames of
// other animations by key frames.
//
// An animation is named "<hierarchy>.<animation>" (at most 31 characters). Its load looks the
// hierarchy tree up through the asset manager (which may load the tree's file on demand); a morph
// load also fetches its pose animations there. Loads leave the animation empty when they fail.
// Pivot indices given to the queries are range-checked: outside the animation they answer the
// rest values (no translation, identity, visible).

#include <cstdint>
#include <vector>

#include "BaseLib/HashTable.h"
#include "BaseLib/Matrix3D.h"
#include "BaseLib/Quaternion.h"
#include "BaseLib/RefCount.h"
#include "BaseLib/Vector3.h"

class AdaptiveDeltaMotionChannelClass;
class BitChannelClass;
class ChunkReaderClass;
class MotionChannelClass;
class TimeCodedBitChannelClass;
class TimeCodedMotionChannelClass;

class HAnimClass : public RefCountClass, public HashableClass {
public:
    static constexpr int NAME_SIZE = 32;
    static constexpr int HIERARCHY_NAME_SIZE = 16;
    // Highest frame count a header may give.
    static constexpr uint32_t MAX_FRAMES = 0x1000000;

    HAnimClass() = default;
    HAnimClass(const HAnimClass&) = delete;
    HAnimClass& operator=(const HAnimClass&) = delete;

    const char* Get_Key() const override { return name; }
    const char* Get_Name() const { return name; }
    virtual const char* Get_HName() const { return hierarchyName; }
    virtual int32_t Get_Num_Frames() const { return frameCount; }
    virtual float Get_Frame_Rate() const { return frameRate; }
    // Seconds: frames / frame rate.
    float Get_Total_Time() const { return float(Get_Num_Frames()) / Get_Frame_Rate(); }

    virtual void Get_Translation(Vector3& out, int32_t pivot, float frame) = 0;
    virtual void Get_Orientation(Quaternion& out, int32_t pivot, float frame) = 0;
    virtual void Get_Transform(Matrix3D& out, int32_t pivot, float frame) = 0;
    virtual bool Get_Visibility(int32_t pivot, float frame) = 0;
    // Taken from the tree at load time.
    virtual int32_t Get_Num_Pivots() const { return pivotCount; }

    virtual bool Is_Node_Motion_Present() const = 0;
    virtual bool Has_X_Translation(int32_t pivot) const = 0;
    virtual bool Has_Y_Translation(int32_t pivot) const = 0;
    virtual bool Has_Z_Translation(int32_t pivot) const = 0;
    virtual bool Has_Rotation(int32_t pivot) const = 0;
    virtual bool Has_Visibility(int32_t pivot) const = 0;
    // 0: a tree poses this animation by reading its raw channels at whole frames; otherwise through
    // the interpolating queries.
    virtual int32_t Uses_Generic_Pose() const { return -1; }

    bool Has_Attached_Bone() const { return attachedBone >= 0; }
    void Set_Attached_Bone(int32_t bone) { attachedBone = bone; }
    int32_t Get_Attached_Bone() const { return attachedBone; }

    // Reads the animation from the chunk reader inside its top-level chunk: 0 on success, 1 when
    // the record is damaged, names an unknown hierarchy or refers to a missing animation.
    virtual int32_t Load(ChunkReaderClass& reader) = 0;

protected:
    ~HAnimClass() override = default;
    // "<hierarchy>.<animation>" of the two 16-byte header fields, cut to 31 characters.
    void Set_Full_Name(const char* hierarchy, const char* animation);
    // Reads the header record (the first sub-chunk, of the id and size), copies both names (at 4
    // and 20), builds the full name and finds the tree (through the asset manager). The tree's pivot
    // count, or -1 when the header is missing or short, the tree unknown or the frame count (at 36)
    // above MAX_FRAMES.
    int32_t Read_Header(ChunkReaderClass& reader, uint32_t id, uint8_t* header, uint32_t size, char* animationName);
    bool Valid_Pivot(int32_t pivot) const { return pivot >= 0 && pivot < Get_Num_Pivots(); }

    char name[NAME_SIZE] = {};
    char hierarchyName[HIERARCHY_NAME_SIZE] = {};
    int32_t frameCount = 0;
    int32_t pivotCount = 0;
    float frameRate = 0.0f;

private:
    int32_t attachedBone = -1;
};

// One key per frame; channels come from the chunk's 0x202 and 0x203 records.
class HRawAnimClass final : public HAnimClass {
public:
    // The channel slots of a pivot.
    enum Slot : int32_t { X, Y, Z, XR, YR, ZR, Q, SLOT_COUNT };

    HRawAnimClass() = default;
    int32_t Load(ChunkReaderClass& reader) override;

    void Get_Translation(Vector3& out, int32_t pivot, float frame) override;
    void Get_Orientation(Quaternion& out, int32_t pivot, float frame) override;
    void Get_Transform(Matrix3D& out, int32_t pivot, float frame) override;
    bool Get_Visibility(int32_t pivot, float frame) override;
    bool Is_Node_Motion_Present() const override;
    bool Has_X_Translation(int32_t pivot) const override { return Peek_Channel(pivot, X) != nullptr; }
    bool Has_Y_Translation(int32_t pivot) const override { return Peek_Channel(pivot, Y) != nullptr; }
    bool Has_Z_Translation(int32_t pivot) const override { return Peek_Channel(pivot, Z) != nullptr; }
    bool Has_Rotation(int32_t pivot) const override { return Peek_Channel(pivot, Q) != nullptr; }
    bool Has_Visibility(int32_t pivot) const override { return Peek_Visibility(pivot) != nullptr; }
    int32_t Uses_Generic_Pose() const override { return 0; }

    // The pivot's channel of the slot, or null (also for a pivot the animation does not have).
    MotionChannelClass* Peek_Channel(int32_t pivot, Slot slot) const;
    BitChannelClass* Peek_Visibility(int32_t pivot) const;

    // The rest-pose-relative values of the pivot at one whole frame, read from the channels without
    // interpolation (what a tree poses with).
    Vector3 Translation_At(int32_t pivot, int32_t frame) const;
    Quaternion Orientation_At(int32_t pivot, int32_t frame) const;

private:
    struct NodeMotion {
        MotionChannelClass* Motion[SLOT_COUNT] = {};
        BitChannelClass* Visibility = nullptr;
    };
    ~HRawAnimClass() override;
    void Free_Node_Motion();
    // f0 (the whole frame at or below), f1 (the next, wrapping to 0) and the fraction between.
    void Frames_Around(float frame, int32_t& f0, int32_t& f1, float& t) const;

    std::vector<NodeMotion> nodeMotion;
};

// Time-coded keys (flavor 0) or adaptive-delta streams (flavor 1), from the chunk's 0x282 and 0x283
// records.
class HCompressedAnimClass final : public HAnimClass {
public:
    enum Flavor : int32_t { TIME_CODED = 0, ADAPTIVE_DELTA = 1, FLAVOR_COUNT };

    HCompressedAnimClass() = default;
    int32_t Load(ChunkReaderClass& reader) override;

    void Get_Translation(Vector3& out, int32_t pivot, float frame) override;
    void Get_Orientation(Quaternion& out, int32_t pivot, float frame) override;
    void Get_Transform(Matrix3D& out, int32_t pivot, float frame) override;
    bool Get_Visibility(int32_t pivot, float frame) override;
    bool Is_Node_Motion_Present() const override;
    bool Has_X_Translation(int32_t pivot) const override { return Has_Slot(pivot, 0); }
    bool Has_Y_Translation(int32_t pivot) const override { return Has_Slot(pivot, 1); }
    bool Has_Z_Translation(int32_t pivot) const override { return Has_Slot(pivot, 2); }
    bool Has_Rotation(int32_t pivot) const override { return Has_Slot(pivot, 3); }
    bool Has_Visibility(int32_t pivot) const override;
    int32_t Get_Flavor() const { return flavor; }

private:
    struct NodeMotion {
        int32_t Flavor = 0;
        // X, Y, Z translation and the quaternion: the kind of the flavor.
        TimeCodedMotionChannelClass* TimeCoded[4] = {};
        AdaptiveDeltaMotionChannelClass* AdaptiveDelta[4] = {};
        TimeCodedBitChannelClass* Visibility = nullptr;
    };
    ~HCompressedAnimClass() override;
    void Free_Node_Motion();
    // Slots 0-2 translation X, Y, Z; 3 the quaternion.
    bool Has_Slot(int32_t pivot, int slot) const;

    int32_t flavor = 0;
    std::vector<NodeMotion> nodeMotion;
};

struct MorphKeyStruct {
    uint32_t Frame;
    uint32_t PoseFrame;
};

// The keys of one morph channel in non-decreasing frame order, with the index of the last key found.
class TimeCodedMorphKeysClass {
public:
    // Empties the vector and appends the keys; false (and empty) when a key's frame is below the
    // previous one's.
    bool Set_Keys(const std::vector<MorphKeyStruct>& keys);
    // The two pose frames around `frame` and the fraction between them (0: the first alone).
    void Get_Morph_Info(float frame, uint32_t& poseA, uint32_t& poseB, float& fraction);
    int32_t Get_Key_Count() const { return int32_t(keys.size()); }

private:
    std::vector<MorphKeyStruct> keys;
    int32_t cachedKey = 0;
};

// Picks and blends frames of other animations ("poses") by key frames: each pivot follows one
// channel, each channel one pose animation.
class HMorphAnimClass final : public HAnimClass {
public:
    HMorphAnimClass() = default;
    int32_t Load(ChunkReaderClass& reader) override;

    void Get_Translation(Vector3& out, int32_t pivot, float frame) override;
    void Get_Orientation(Quaternion& out, int32_t pivot, float frame) override;
    void Get_Transform(Matrix3D& out, int32_t pivot, float frame) override;
    bool Get_Visibility(int32_t, float) override { return true; }
    bool Is_Node_Motion_Present() const override { return true; }
    bool Has_X_Translation(int32_t) const override { return true; }
    bool Has_Y_Translation(int32_t) const override { return true; }
    bool Has_Z_Translation(int32_t) const override { return true; }
    bool Has_Rotation(int32_t) const override { return true; }
    bool Has_Visibility(int32_t) const override { return true; }
    int32_t Get_Channel_Count() const { return channelCount; }

private:
    ~HMorphAnimClass() override;
    void Free_Morph();
    bool Load_Morph_Channel(ChunkReaderClass& reader, int32_t channel);
    // The pose animation of the pivot's channel and the frames to blend, or null.
    HAnimClass* Morph_Info(int32_t pivot, float frame, float& frameA, float& frameB, float& fraction);
    // The pose animation's translation (lerped) and orientation (slerped) between the two frames;
    // either out may be null.
    void Sample(int32_t pivot, float frame, Vector3* translation, Quaternion* orientation);

    char animationName[HIERARCHY_NAME_SIZE] = {};
    int32_t channelCount = 0;
    std::vector<HAnimClass*> poses;
    std::vector<TimeCodedMorphKeysClass> morphKeys;
    std::vector<uint32_t> pivotChannels;
};

// Per-pivot weights of one entry of a combination (shared by reference).
class HAnimPivotMapClass : public RefCountClass {
public:
    explicit HAnimPivotMapClass(std::vector<float> weights) : weights(std::move(weights)) {}
    // Pivots beyond the map take the entry's weight unchanged (1).
    float Get_Weight(int32_t pivot) const
    {
        return pivot >= 0 && size_t(pivot) < weights.size() ? weights[size_t(pivot)] : 1.0f;
    }

private:
    std::vector<float> weights;
};

// A weighted combination of animations, each at its own frame; built and owned by its caller.
class HAnimComboClass {
public:
    HAnimComboClass() = default;
    ~HAnimComboClass();
    HAnimComboClass(const HAnimComboClass&) = delete;
    HAnimComboClass& operator=(const HAnimComboClass&) = delete;

    // Appends an entry; the combination takes its own references of the animation and the map (both
    // may be null).
    void Add_Entry(HAnimClass* animation, float frame, float weight, HAnimPivotMapClass* pivotMap = nullptr);
    int32_t Get_Num_Anims() const { return int32_t(entries.size()); }
    HAnimClass* Peek_Motion(int32_t index) const { return entries[size_t(index)].Animation; }
    HAnimClass* Get_Motion(int32_t index) const;
    float Get_Frame(int32_t index) const { return entries[size_t(index)].Frame; }
    float Get_Prev_Frame(int32_t index) const { return entries[size_t(index)].PrevFrame; }
    void Set_Prev_Frame(int32_t index, float frame) { entries[size_t(index)].PrevFrame = frame; }
    float Get_Weight(int32_t index) const { return entries[size_t(index)].Weight; }
    HAnimPivotMapClass* Get_Pivot_Weight_Map(int32_t index) const;
    HAnimPivotMapClass* Peek_Pivot_Weight_Map(int32_t index) const { return entries[size_t(index)].PivotMap; }

private:
    struct Entry {
        HAnimClass* Animation;
        float Frame;
        float PrevFrame;
        float Weight;
        HAnimPivotMapClass* PivotMap;
    };
    std::vector<Entry> entries;
};
