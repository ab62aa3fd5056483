#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"

#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

HTreeClass* Default_Tree()
{
    auto* made = new HTreeClass;
    made->Init_Default();
    return made;
}

} // namespace

Animatable3DObjClass::Animatable3DObjClass(const char* treeName)
{
    if (treeName == nullptr)
        return;
    const HTreeClass* source = nullptr;
    if (treeName[0] != '\0' && TheAssetManager != nullptr)
        source = TheAssetManager->Get_HTree(treeName);
    tree = source != nullptr ? new HTreeClass(*source) : Default_Tree();
}

HTreeClass* Animatable3DObjClass::Copy_Tree(const Animatable3DObjClass& source)
{
    // Applying controls changes no state a caller can read without posing.
    const_cast<Animatable3DObjClass&>(source).Apply_Requested_Bone_Controls();
    return source.tree != nullptr ? new HTreeClass(*source.tree) : nullptr;
}

Animatable3DObjClass::Animatable3DObjClass(const Animatable3DObjClass& source)
    : CompositeRenderObjClass(source), tree(Copy_Tree(source))
{}

Animatable3DObjClass& Animatable3DObjClass::operator=(const Animatable3DObjClass& source)
{
    if (this == &source)
        return *this;
    Release_Animations();
    delete tree;
    tree = nullptr;
    CompositeRenderObjClass::operator=(source);
    motionMode = BASE_POSE;
    poseValid = false;
    frame = 0.0f;
    animationMode = ANIM_MODE_MANUAL;
    direction = 1.0f;
    speedMultiplier = 1.0f;
    combination = nullptr;
    controlSource = nullptr;
    controlsRequested = false;
    tree = Copy_Tree(source);
    return *this;
}

Animatable3DObjClass::~Animatable3DObjClass()
{
    Release_Animations();
    delete tree;
}

// ---- drawing and transform ----

void Animatable3DObjClass::Animate_For_Render()
{
    if (motionMode == SINGLE_ANIM && animationMode != ANIM_MODE_MANUAL)
        Update_Frame();
    if (!poseValid || Are_Sub_Object_Transforms_Dirty())
        Update_Sub_Object_Transforms();
}

void Animatable3DObjClass::Render(RenderInfoClass&)
{
    if (tree == nullptr || !Is_Not_Hidden())
        return;
    Animate_For_Render();
}

void Animatable3DObjClass::Render_Special(SpecialRenderInfoClass&)
{
    if (tree == nullptr)
        return;
    if (motionMode == SINGLE_ANIM && animationMode != ANIM_MODE_MANUAL)
        Update_Frame();
    if (!poseValid)
        Update_Sub_Object_Transforms();
}

void Animatable3DObjClass::Set_Transform(const Matrix3D& matrix)
{
    CompositeRenderObjClass::Set_Transform(matrix);
    poseValid = false;
}

bool Animatable3DObjClass::Set_Position(const Vector3& position)
{
    const bool identity = CompositeRenderObjClass::Set_Position(position);
    poseValid = false;
    return identity;
}

void Animatable3DObjClass::Update_Sub_Object_Transforms()
{
    Apply_Requested_Bone_Controls();
    const Matrix3D& root = transform;
    switch (motionMode) {
    case BASE_POSE:
        if (tree != nullptr)
            tree->Pose_Base(root);
        break;
    case SINGLE_ANIM:
        if (animationMode != ANIM_MODE_MANUAL)
            Update_Frame();
        if (animation != nullptr && tree != nullptr) {
            if (animation->Uses_Generic_Pose() != 0) {
                tree->Pose_Animation(root, animation, frame);
            } else {
                tree->Pose_Raw_Animation(root, static_cast<HRawAnimClass*>(animation), frame);
            }
        }
        break;
    case DOUBLE_ANIM:
        if (tree != nullptr)
            tree->Pose_Blend(root, animA, frameA, animB, frameB, percentage);
        break;
    case MULTIPLE_ANIM:
        // A combination mode without a combination poses the rest pose.
        if (tree != nullptr) {
            if (combination != nullptr) {
                tree->Pose_Combination(root, *combination);
            } else {
                tree->Pose_Base(root);
            }
        }
        break;
    default: break;
    }
    poseValid = true;
}

// ---- animation state ----

void Animatable3DObjClass::Release_Animations()
{
    if (motionMode == SINGLE_ANIM) {
        if (animation != nullptr)
            animation->Release_Ref();
        animation = nullptr;
    } else if (motionMode == DOUBLE_ANIM) {
        if (animA != nullptr)
            animA->Release_Ref();
        if (animB != nullptr)
            animB->Release_Ref();
        animA = nullptr;
        animB = nullptr;
    }
}

void Animatable3DObjClass::Set_Animation_Combo(HAnimComboClass* newCombination)
{
    Release_Animations();
    motionMode = MULTIPLE_ANIM;
    combination = newCombination;
    poseValid = false;
}

void Animatable3DObjClass::Set_Animation_Blend(HAnimClass* newA, float newFrameA, HAnimClass* newB, float newFrameB,
                                               float newPercentage)
{
    if (newA != nullptr)
        newA->Add_Ref();
    if (newB != nullptr)
        newB->Add_Ref();
    Release_Animations();
    motionMode = DOUBLE_ANIM;
    animA = newA;
    frameA = newFrameA;
    animB = newB;
    frameB = newFrameB;
    percentage = newPercentage;
    poseValid = false;
}

void Animatable3DObjClass::Set_Animation(HAnimClass* newAnimation, float newFrame, int32_t newMode)
{
    if (newAnimation != nullptr) {
        newAnimation->Add_Ref();
        Release_Animations();
        motionMode = SINGLE_ANIM;
        animation = newAnimation;
        frame = newFrame;
        lastSyncTime = YY3D::Get_Sync_Time();
        direction = newMode < ANIM_MODE_LOOP_BACKWARDS ? 1.0f : -1.0f;
        speedMultiplier = 1.0f;
        animationMode = newMode;
    } else {
        Release_Animations();
        motionMode = BASE_POSE;
    }
    poseValid = false;
}

void Animatable3DObjClass::Set_Base_Pose()
{
    Release_Animations();
    motionMode = BASE_POSE;
    poseValid = false;
}

HAnimClass* Animatable3DObjClass::Peek_Animation()
{
    return motionMode == SINGLE_ANIM ? animation : nullptr;
}

HAnimClass* Animatable3DObjClass::Peek_Animation_And_Info(float& outFrame, int32_t& frameCount, int32_t& mode,
                                                          float& speed)
{
    if (motionMode != SINGLE_ANIM)
        return nullptr;
    outFrame = frame;
    frameCount = animation != nullptr ? animation->Get_Num_Frames() : 0;
    mode = animationMode;
    speed = speedMultiplier;
    return animation;
}

bool Animatable3DObjClass::Is_Animation_Complete() const
{
    if (motionMode != SINGLE_ANIM || animation == nullptr)
        return false;
    if (animationMode == ANIM_MODE_ONCE)
        return frame == float(animation->Get_Num_Frames() - 1);
    if (animationMode == ANIM_MODE_ONCE_BACKWARDS)
        return frame == 0.0f;
    return false;
}

float Animatable3DObjClass::Compute_Current_Frame(float* outDirection) const
{
    float newDirection = direction;
    float current = 0.0f;
    if (motionMode == SINGLE_ANIM) {
        current = frame;
        if (animationMode != ANIM_MODE_MANUAL && animation != nullptr) {
            const uint32_t elapsed = YY3D::Get_Sync_Time() - lastSyncTime;
            const float last = float(animation->Get_Num_Frames() - 1);
            current = frame + animation->Get_Frame_Rate() * speedMultiplier * direction * float(elapsed) * 0.001f;
            switch (animationMode) {
            case ANIM_MODE_LOOP:
                if (current >= last)
                    current -= last;
                if (current >= last)
                    current = 0.0f;
                break;
            case ANIM_MODE_ONCE:
                if (current >= last)
                    current = last;
                break;
            case ANIM_MODE_LOOP_PINGPONG:
                if (direction >= 1.0f) {
                    if (current >= last) {
                        current = 2.0f * last - current;
                        if (current >= last)
                            current = last;
                        newDirection = -direction;
                    }
                } else if (current < 0.0f) {
                    current = -current;
                    if (current >= last)
                        current = 0.0f;
                    newDirection = -direction;
                }
                break;
            case ANIM_MODE_LOOP_BACKWARDS:
                if (current < 0.0f)
                    current += last;
                if (current < 0.0f)
                    current = last;
                break;
            case ANIM_MODE_ONCE_BACKWARDS:
                if (current < 0.0f)
                    current = 0.0f;
                break;
            default: break;
            }
        }
    }
    if (outDirection != nullptr)
        *outDirection = newDirection;
    return current;
}

void Animatable3DObjClass::Update_Frame()
{
    if (motionMode != SINGLE_ANIM)
        return;
    frame = Compute_Current_Frame(&direction);
    lastSyncTime = YY3D::Get_Sync_Time();
    poseValid = false;
}

// ---- bones ----

int32_t Animatable3DObjClass::Get_Num_Bones()
{
    return tree != nullptr ? tree->Num_Pivots() : 1;
}

const char* Animatable3DObjClass::Get_Bone_Name(int32_t index)
{
    return tree != nullptr ? tree->Get_Bone_Name(index) : HTreeClass::MADE_UP_ROOT;
}

int32_t Animatable3DObjClass::Get_Bone_Index(const char* boneName)
{
    return tree != nullptr && boneName != nullptr ? tree->Get_Bone_Index(boneName) : 0;
}

const Matrix3D& Animatable3DObjClass::Get_Bone_Transform(int32_t index)
{
    Validate_Transform();
    if (tree == nullptr || tree->Num_Pivots() == 0)
        return transform;
    if (!poseValid)
        Update_Sub_Object_Transforms();
    return tree->Get_Transform(index);
}

const Matrix3D& Animatable3DObjClass::Get_Bone_Transform_Named(const char* boneName)
{
    if (tree != nullptr)
        return Get_Bone_Transform(Get_Bone_Index(boneName));
    Validate_Transform();
    return transform;
}

void Animatable3DObjClass::Capture_Bone(int32_t index)
{
    if (tree != nullptr)
        tree->Capture_Bone(index);
}

void Animatable3DObjClass::Release_Bone(int32_t index)
{
    if (tree != nullptr)
        tree->Release_Bone(index);
}

bool Animatable3DObjClass::Is_Bone_Captured(int32_t index) const
{
    return tree != nullptr && tree->Is_Bone_Captured(index);
}

void Animatable3DObjClass::Control_Bone(int32_t index, const Matrix3D& control, bool worldSpace)
{
    if (tree == nullptr)
        return;
    tree->Set_Bone_Control(index, control, worldSpace);
    poseValid = false;
}

void Animatable3DObjClass::Set_HTree(const HTreeClass* source)
{
    Apply_Requested_Bone_Controls(); // into the tree they were meant for
    delete tree;
    tree = source != nullptr ? new HTreeClass(*source) : nullptr;
    poseValid = false;
}

bool Animatable3DObjClass::Evaluate_Bone_At_Frame(int32_t bone, float atFrame, Matrix3D& out)
{
    if (tree != nullptr && motionMode == SINGLE_ANIM) {
        Validate_Transform();
        return tree->Evaluate_Animated_Pivot(animation, bone, atFrame, transform, out);
    }
    if (tree != nullptr && motionMode == BASE_POSE) {
        Validate_Transform();
        return tree->Evaluate_Rest_Pivot(bone, transform, out);
    }
    out = Get_Transform();
    return false;
}

bool Animatable3DObjClass::Evaluate_Bone(int32_t bone, Matrix3D& out)
{
    if (motionMode < DOUBLE_ANIM)
        return Evaluate_Bone_At_Frame(bone, Compute_Current_Frame(), out);
    if (tree == nullptr) {
        out = Get_Transform();
        return false;
    }
    Update_Sub_Object_Transforms();
    out = tree->Get_Transform(bone);
    return true;
}

bool Animatable3DObjClass::Evaluate_Bones_At_Frame(HAnimClass* pose, float atFrame, std::vector<Matrix3D>& out) const
{
    if (tree == nullptr) {
        out.assign(1, Matrix3D());
        return true;
    }
    Evaluate_Tree_Bones(*tree, pose, atFrame, out);
    return true;
}

void Evaluate_Tree_Bones(const HTreeClass& tree, HAnimClass* animation, float frame, std::vector<Matrix3D>& out)
{
    out.assign(size_t(tree.Num_Pivots()), Matrix3D());
    const Matrix3D object;
    for (int32_t i = 0; i < tree.Num_Pivots(); ++i) {
        if (animation != nullptr) {
            tree.Evaluate_Animated_Pivot(animation, i, frame, object, out[size_t(i)]);
        } else {
            tree.Evaluate_Rest_Pivot(i, object, out[size_t(i)]);
        }
    }
}

bool Evaluate_Model_Bones_At_Frame(YY3DAssetManager& manager, const char* modelName, const char* animationName,
                                   float frame, std::vector<Matrix3D>& out)
{
    out.clear();
    PrototypeClass* prototype = manager.Find_Conventional_Prototype(modelName);
    const char* treeName = prototype != nullptr ? prototype->Get_HTree_Name() : nullptr;
    if (treeName == nullptr)
        return false;
    HAnimClass* pose = nullptr;
    if (animationName != nullptr) {
        pose = manager.Get_HAnim(animationName);
        if (pose == nullptr)
            return false;
    }
    const HTreeClass* tree = treeName[0] != '\0' ? manager.Get_HTree(treeName) : nullptr;
    if (tree != nullptr) {
        Evaluate_Tree_Bones(*tree, pose, frame, out);
    } else {
        // The object made from the prototype would carry a default one-pivot tree.
        out.assign(1, Matrix3D());
    }
    if (pose != nullptr)
        pose->Release_Ref();
    return true;
}
