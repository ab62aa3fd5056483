#pragma once
// Hierarchy trees: the bone skeleton of an animated model. An ordered array of pivots, each with a
// name, a parent of a smaller index, a rest transform relative to the parent and a current world
// transform. Pivot 0 is the root. The store keeps one tree per name and never poses it; every
// animated object poses its own copy from the rest pose, one animation, a blend of two or a
// weighted combination. Game code may capture single pivots and drive them with a control
// transform on top of the pose.
//
// Loading reads no clock and touches no device, so headless peers read the same bones.

#include <cstdint>
#include <memory>

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Quaternion.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class ChunkReaderClass;
class HAnimClass;
class HAnimComboClass;
class HRawAnimClass;

// The rotation matrix of a rotation quaternion as files and animations give it (not normalised).
Matrix3x3 Rotation_Of(const Quaternion& q);

class PivotClass {
public:
    static constexpr int NAME_SIZE = 16;

    // Applies the control transform to the pose: in world axes (rotation after, offset added) or in
    // the pivot's own frame.
    void Apply_Capture();

    char Name[NAME_SIZE] = {};
    PivotClass* Parent = nullptr;
    Matrix3D BaseTransform;
    Matrix3D Transform;
    Matrix3D CapTransform;
    int32_t Index = 0;
    bool IsVisible = true;
    bool WorldSpaceTranslation = false;
    bool IsCaptured = false;
};

class HTreeClass : public Y3DMPO {
    MEMORY_POOL_GLUE(HTreeClass)
public:
    static constexpr int NAME_SIZE = 16;
    // Records of the hierarchy chunk.
    static constexpr uint32_t CHUNK_HIERARCHY = 0x100;
    static constexpr uint32_t CHUNK_HEADER = 0x101;
    static constexpr uint32_t CHUNK_PIVOTS = 0x102;
    static constexpr uint32_t HEADER_SIZE = 36;
    static constexpr uint32_t PIVOT_RECORD_SIZE = 60;
    // Files of older versions store no root; the tree makes one up.
    static constexpr uint32_t VERSION_WITH_ROOT = 0x30000;
    static constexpr const char* MADE_UP_ROOT = "RootTransform";

    HTreeClass() = default;
    // Same name, pivots and scale; parents point into the new array.
    HTreeClass(const HTreeClass& source);
    HTreeClass& operator=(const HTreeClass&) = delete;
    ~HTreeClass() override = default;

    // Reads the tree from the chunk reader inside a hierarchy chunk: 0 on success, 1 (empty tree)
    // when the record is damaged.
    int32_t Load(ChunkReaderClass& reader);
    // One root pivot "RootTransform" and no name.
    void Init_Default();
    void Free_Pivots();

    const char* Get_Name() const { return name; }
    int32_t Num_Pivots() const { return pivotCount; }
    float Get_Scale_Factor() const { return scaleFactor; }

    void Pose_Base(const Matrix3D& root);
    void Pose_Animation(const Matrix3D& root, HAnimClass* animation, float frame);
    // The raw channels at the nearest whole frame (ties to even; a frame at or past the end is 0).
    void Pose_Raw_Animation(const Matrix3D& root, HRawAnimClass* animation, float frame);
    // percentage 0 gives A, 1 gives B.
    void Pose_Blend(const Matrix3D& root, HAnimClass* animA, float frameA, HAnimClass* animB, float frameB,
                    float percentage);
    void Pose_Combination(const Matrix3D& root, HAnimComboClass& combination);

    // The first pivot whose name equals `name` ignoring case; 0 (the root) when none does.
    int32_t Get_Bone_Index(const char* name) const;
    // The pivot of the index; the root for an index outside the tree (null for an empty tree).
    PivotClass* Get_Pivot(int32_t index);
    const PivotClass* Get_Pivot(int32_t index) const { return const_cast<HTreeClass*>(this)->Get_Pivot(index); }
    // Null for an index outside the tree.
    const char* Get_Bone_Name(int32_t index) const;
    // 0 for the root and for an index outside the tree.
    int32_t Get_Parent_Index(int32_t index) const;
    const Matrix3D& Get_Transform(int32_t index) const { return Get_Pivot(index)->Transform; }
    bool Get_Visibility(int32_t index) const { return Get_Pivot(index)->IsVisible; }

    void Capture_Bone(int32_t index);
    void Release_Bone(int32_t index);
    bool Is_Bone_Captured(int32_t index) const;
    // Keeps the captured flag as it is.
    void Set_Bone_Control(int32_t index, const Matrix3D& control, bool worldSpace);

    // Multiplies the rest translations and the factor applied to animated translations.
    void Scale(float factor);

    // The world transform of one pivot in the rest pose (or under the animation at the frame),
    // leaving the tree as it is; false (out = identity) for an index outside the tree or no
    // animation.
    bool Evaluate_Rest_Pivot(int32_t index, const Matrix3D& object, Matrix3D& out) const;
    bool Evaluate_Animated_Pivot(HAnimClass* animation, int32_t index, float frame, const Matrix3D& object,
                                 Matrix3D& out) const;

private:
    bool Valid(int32_t index) const { return index >= 0 && index < pivotCount; }
    bool Read_Pivots(ChunkReaderClass& reader, bool madeUpRoot);
    // The pose frame: the root at `root`, then every pivot in order from its parent and rest
    // transform, the animation step, then its capture.
    template <typename Step>
    void Pose(const Matrix3D& root, Step&& step);
    // Moves the pivot by the offset (in its own frame) and turns it by the rotation.
    static void Apply_Motion(PivotClass& pivot, const Vector3& offset, const Quaternion& rotation);

    char name[NAME_SIZE] = {};
    int32_t pivotCount = 0;
    std::unique_ptr<PivotClass[]> pivots;
    float scaleFactor = 1.0f;
};
