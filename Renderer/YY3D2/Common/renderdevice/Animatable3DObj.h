#pragma once
// Animatable3DObjClass: a composite with a private copy of a hierarchy tree and an animation state:
// the rest pose, one animation played by the renderer's sync time in one of six modes, a blend of
// two animations, or a weighted combination. The tree is posed lazily (when drawn or asked for a
// bone) with the object's transform as root.
//
// Principles:
// - Every change of animation, transform, position or bone control clears the pose-valid flag; a
//   time-driven animation advances its frame at every pose update.
// - Bone indices are range-checked: an index outside the tree answers the root (names: null).
// - Evaluate_Bone_At_Frame and Evaluate_Bones_At_Frame pose nothing and read no clock, LOD, texture
//   or device setting: the bones the game rules read are the same on every peer, headless included.
// - Render thread only; posing writes the object's own tree.
// - Bone controls may be left until the pose needs them: an owner that moves bones every frame
//   requests, and the next pose (drawing, a bone query, a proxy, the bounds) has the owner's
//   BoneControlSourceClass set them first, so a frame nobody draws writes no pivot.

#include <cstdint>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/BoneControlSource.h"
#include "Renderer/YY3D2/Common/renderdevice/Composite.h"

class HTreeClass;
class HAnimClass;
class HAnimComboClass;
class YY3DAssetManager;

class Animatable3DObjClass : public CompositeRenderObjClass {
public:
    // Motion modes.
    static constexpr int32_t BASE_POSE = 1;
    static constexpr int32_t SINGLE_ANIM = 2;
    static constexpr int32_t DOUBLE_ANIM = 3;
    static constexpr int32_t MULTIPLE_ANIM = 4;
    // Animation modes of a single animation (the game's data names them in this order).
    static constexpr int32_t ANIM_MODE_MANUAL = 0;
    static constexpr int32_t ANIM_MODE_LOOP = 1;
    static constexpr int32_t ANIM_MODE_ONCE = 2;
    static constexpr int32_t ANIM_MODE_LOOP_PINGPONG = 3;
    static constexpr int32_t ANIM_MODE_LOOP_BACKWARDS = 4;
    static constexpr int32_t ANIM_MODE_ONCE_BACKWARDS = 5;

    // Null: no tree; "": a default one-pivot tree; otherwise a copy of the asset manager's tree of the
    // name (a default tree when there is none).
    explicit Animatable3DObjClass(const char* treeName);
    // The composite and the tree copied; the animation state starts at the rest pose.
    Animatable3DObjClass(const Animatable3DObjClass& source);
    Animatable3DObjClass& operator=(const Animatable3DObjClass& source);

    void Render(RenderInfoClass& info) override;
    void Render_Special(SpecialRenderInfoClass& info) override;
    void Set_Transform(const Matrix3D& matrix) override;
    bool Set_Position(const Vector3& position) override;
    // Poses the tree for the current animation state (pose valid afterwards).
    void Update_Sub_Object_Transforms() override;

    // ---- animation ----
    // Not owned; null poses the rest pose.
    void Set_Animation_Combo(HAnimComboClass* combination) override;
    void Set_Animation_Blend(HAnimClass* animA, float frameA, HAnimClass* animB, float frameB,
                             float percentage) override;
    // Null returns to the rest pose.
    void Set_Animation(HAnimClass* animation, float frame, int32_t animationMode) override;
    void Set_Base_Pose() override;
    HAnimClass* Peek_Animation() override;
    void Set_Animation_Speed(float multiplier) { speedMultiplier = multiplier; }
    // In single-animation mode the animation (no reference) and its frame, frame count (0 without an
    // animation), animation mode and speed; otherwise null with the outputs untouched.
    HAnimClass* Peek_Animation_And_Info(float& frame, int32_t& frameCount, int32_t& animationMode, float& speed);
    // True in single-animation mode when ONCE has reached the last frame or ONCE_BACKWARDS frame 0.
    bool Is_Animation_Complete() const;
    // The frame the single animation would be at now (0 in any other mode); `direction` receives the
    // direction after this step (it turns at the ends of LOOP_PINGPONG).
    float Compute_Current_Frame(float* direction = nullptr) const;
    int32_t Get_Motion_Mode() const { return motionMode; }
    bool Is_Pose_Valid() const { return poseValid; }

    // ---- bones ----
    int32_t Get_Num_Bones() override;
    // Null for an index outside the tree; "RootTransform" without a tree.
    const char* Get_Bone_Name(int32_t index) override;
    int32_t Get_Bone_Index(const char* boneName) override;
    // The pivot's world transform, posing first when needed (the root for an index outside the tree).
    const Matrix3D& Get_Bone_Transform(int32_t index) override;
    const Matrix3D& Get_Bone_Transform_Named(const char* boneName) override;
    void Capture_Bone(int32_t index) override;
    void Release_Bone(int32_t index) override;
    bool Is_Bone_Captured(int32_t index) const override;
    void Control_Bone(int32_t index, const Matrix3D& control, bool worldSpace) override;
    const HTreeClass* Get_HTree() const override { return tree; }
    // Not owned; the owner applies what it requested and detaches (null) before it lets go of the
    // object. A copy starts without a source, its tree carrying the applied controls.
    void Set_Bone_Control_Source(BoneControlSourceClass* source)
    {
        controlSource = source;
        controlsRequested = false;
    }
    // The source has controls to set before the next pose (the pose is stale from now).
    void Request_Bone_Controls()
    {
        controlsRequested = true;
        poseValid = false;
    }
    // Sets the requested controls now (nothing when none are requested).
    void Apply_Requested_Bone_Controls()
    {
        if (!controlsRequested)
            return;
        controlsRequested = false;
        if (controlSource != nullptr)
            controlSource->Apply_Bone_Controls(*this);
    }
    // Deletes the own tree and keeps a copy of the given one (none for null).
    virtual void Set_HTree(const HTreeClass* source);

    // The bone's world transform at the frame of the single animation (or in the rest pose), without
    // posing the tree; false (the object's transform) in blend and combination modes and without a
    // tree.
    bool Evaluate_Bone_At_Frame(int32_t bone, float frame, Matrix3D& out);
    // The bone's world transform now: at the current frame without posing in the rest-pose and
    // single modes, from the posed tree in the others.
    bool Evaluate_Bone(int32_t bone, Matrix3D& out);
    // Every bone's object-space transform in the rest pose (null animation) or at the animation's
    // frame; one identity bone without a tree. Poses nothing.
    bool Evaluate_Bones_At_Frame(HAnimClass* animation, float frame, std::vector<Matrix3D>& out) const;

protected:
    ~Animatable3DObjClass() override;

    // The frame advance of Render: the single animation's frame, then the pose when it is stale.
    void Animate_For_Render();
    void Invalidate_Pose() { poseValid = false; }
    void Update_Frame();
    void Release_Animations();

    HTreeClass* tree = nullptr;

private:
    // The tree of `source` for a copy, with the source's requested controls applied first.
    static HTreeClass* Copy_Tree(const Animatable3DObjClass& source);

    // What every drawn frame reads (the transform's pose flag, whether a single animation is
    // complete) within a few bytes.
    bool poseValid = false;
    bool controlsRequested = false;
    int32_t motionMode = BASE_POSE;
    // Single animation.
    HAnimClass* animation = nullptr;
    float frame = 0.0f;
    int32_t animationMode = ANIM_MODE_MANUAL;
    BoneControlSourceClass* controlSource = nullptr;
    uint32_t lastSyncTime = 0;
    float direction = 1.0f;
    float speedMultiplier = 1.0f;
    // Blend.
    HAnimClass* animA = nullptr;
    HAnimClass* animB = nullptr;
    float frameA = 0.0f;
    float frameB = 0.0f;
    float percentage = 0.0f;
    // Combination (neither owned nor referenced).
    HAnimComboClass* combination = nullptr;
};

// The object-space bones of one hierarchy tree in the rest pose (null animation) or at the
// animation's frame; poses nothing, so the tree may be the store's own.
void Evaluate_Tree_Bones(const HTreeClass& tree, HAnimClass* animation, float frame, std::vector<Matrix3D>& out);

// The bones of the named model (a hierarchical LOD model or hierarchical model, its definition
// from its conventional file whenever that file defines it: YY3DAssetManager::Find_Conventional_
// Prototype) in the rest pose or at the named animation's frame, from its
// prototype and tree without making a render object. False (out empty) for a name that makes no
// model with a tree; an animation name the manager does not know gives false as well.
bool Evaluate_Model_Bones_At_Frame(YY3DAssetManager& manager, const char* modelName, const char* animationName,
                                   float frame, std::vector<Matrix3D>& out);
