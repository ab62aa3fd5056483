// The animatable layer through the two-bone arm's HLod: animation modes on the renderer's sync
// time, bone queries, lazy posing, and the fixed-frame bones the game rules read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/CompositeFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"

namespace {

class AnimatableObjTest : public CompositeFixture {
protected:
    void SetUp() override
    {
        // The sync clock is shared by the whole process, so it is set to 0 both before and after
        // each test to keep one test's time out of the next.
        YY3D::Sync(0);
        ASSERT_TRUE(Load_Arm());
        swing = manager.Get_HAnim("Arm.Swing");
        ASSERT_NE(swing, nullptr);
        arm = Make("Arm");
        ASSERT_NE(arm, nullptr);
    }
    void TearDown() override
    {
        arm->Release_Ref();
        swing->Release_Ref();
        YY3D::Sync(0);
    }
    float Frame()
    {
        float frame = 0.0f, speed = 0.0f;
        int32_t frames = 0, mode = 0;
        arm->Peek_Animation_And_Info(frame, frames, mode, speed);
        return frame;
    }
    // Only the direction is wanted, so the computed frame is dropped. The call works on a const
    // object, so asking does not move the animation on.
    float Direction() const
    {
        float direction = 0.0f;
        arm->Compute_Current_Frame(&direction);
        return direction;
    }

    HAnimClass* swing = nullptr;
    HLodClass* arm = nullptr;
};

// The frame after each step of sync time, for 31 frames at 30 per second (100 ms = 3 frames).
TEST_F(AnimatableObjTest, ModesAdvanceByTheSyncClock)
{
    // The steps are milliseconds added to the clock one after another, with one update after each.
    // The last three fields are what must hold after the final step.
    struct Case {
        const char* what;
        int32_t mode;
        float start;
        float speed;
        std::vector<uint32_t> steps;
        float frame;
        float direction;
        bool complete;
    };
    // Frames run from 0 to 30, so a loop is 30 long: 29.5 + 3 = 32.5 wraps to 2.5, and backwards 1
    // - 3 = -2 wraps to 28. Ping-pong reflects instead: 29 + 3 = 32 becomes 28, then 900 ms takes
    // 27 frames off to reach 1, and 1 - 3 = -2 becomes 2 going forwards again.
    const Case cases[] = {
        {"loop wraps", 1, 29.5f, 1.0f, {100}, 2.5f, 1.0f, false},
        {"once clamps", 2, 29.0f, 1.0f, {100}, 30.0f, 1.0f, true},
        {"once backwards stops at 0", 5, 3.0f, 1.0f, {50, 100}, 0.0f, -1.0f, true},
        {"ping-pong turns at the end", 3, 29.0f, 1.0f, {100}, 28.0f, -1.0f, false},
        {"ping-pong turns at 0", 3, 29.0f, 1.0f, {100, 900, 100}, 2.0f, 1.0f, false},
        {"loop backwards wraps", 4, 1.0f, 1.0f, {100}, 28.0f, -1.0f, false},
        {"speed 2 doubles", 1, 0.0f, 2.0f, {100}, 6.0f, 1.0f, false},
        {"speed 0 freezes", 1, 7.0f, 0.0f, {100, 5000}, 7.0f, 1.0f, false},
        {"manual stays", 0, 4.0f, 1.0f, {100}, 4.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t now = 1000;
        // The clock is set before the animation starts, so that its time counts from 1000. One arm
        // serves all the cases, so start frame, mode and speed are set anew each time; otherwise
        // the frozen speed of one case would carry into the next.
        YY3D::Sync(now);
        arm->Set_Animation(swing, c.start, c.mode);
        arm->Set_Animation_Speed(c.speed);
        for (uint32_t step : c.steps) {
            YY3D::Sync(now += step);
            // Sync alone moves only the clock; the arm takes up the elapsed time in this update.
            // Updating after each step lets the long ping-pong case turn once at either end.
            arm->Update_Sub_Object_Transforms();
        }
        EXPECT_NEAR(Frame(), c.frame, 1e-4f);
        EXPECT_EQ(Direction(), c.direction);
        EXPECT_EQ(arm->Is_Animation_Complete(), c.complete);
        EXPECT_EQ(arm->Get_Motion_Mode(), Animatable3DObjClass::SINGLE_ANIM);
    }
}

TEST_F(AnimatableObjTest, SyncTimeAcrossTheWrapAdvancesNormally)
{
    // The clock starts 50 ms before the 32-bit counter returns to 0 and ends 50 ms after it. The
    // later time is the smaller number, so the difference of 100 comes out only in unsigned
    // arithmetic modulo 2^32.
    YY3D::Sync(0xFFFFFFFFu - 49u);
    arm->Set_Animation(swing, 0.0f, 1);
    YY3D::Sync(50);
    arm->Update_Sub_Object_Transforms();
    // 100 ms across the wrap: 3 frames.
    EXPECT_NEAR(Frame(), 3.0f, 1e-4f);
}

TEST_F(AnimatableObjTest, ClearingTheAnimationDuringABlendReleasesBothAndRestsTheArm)
{
    // The same animation under a second reference, so both halves of the blend count on one
    // object. The count is taken after this call, and the blend then adds exactly two.
    HAnimClass* other = manager.Get_HAnim("Arm.Swing");
    const int32_t before = swing->Num_Refs();
    arm->Set_Animation_Blend(swing, 10.0f, other, 20.0f, 0.5f);
    EXPECT_EQ(swing->Num_Refs(), before + 2);
    arm->Set_Animation(nullptr, 0.0f, 0);
    EXPECT_EQ(swing->Num_Refs(), before);
    EXPECT_EQ(arm->Get_Motion_Mode(), Animatable3DObjClass::BASE_POSE);
    // Bone 2 is the tip. At rest it is 2 along x from a bone at height 1, with no rotation
    // involved, so exact comparison is fair.
    const Vector3 tip = arm->Get_Bone_Transform(2).Get_Translation();
    EXPECT_EQ(tip.X, 2.0f);
    EXPECT_EQ(tip.Y, 0.0f);
    EXPECT_EQ(tip.Z, 1.0f);
    other->Release_Ref();
}

TEST_F(AnimatableObjTest, CombinationModeWithoutACombinationPosesTheRestPose)
{
    // At frame 30 the arm has turned 90 degrees and the tip's x is about 0. A pose left over from
    // this animation would therefore not pass for the rest pose, whose x is 2.
    arm->Set_Animation(swing, 30.0f, 0);
    arm->Set_Animation_Combo(nullptr);
    EXPECT_EQ(arm->Get_Bone_Transform(2).Get_Translation().X, 2.0f);
}

TEST_F(AnimatableObjTest, BoneQueriesOutsideTheTreeAnswerTheRoot)
{
    // Moves the root away from the origin, so that its position cannot be mistaken for an identity
    // matrix, nor for the tip, which is now at (7, 6, 8).
    arm->Set_Position(Vector3(5.0f, 6.0f, 7.0f));
    for (const Matrix3D* bone :
         {&arm->Get_Bone_Transform(-1), &arm->Get_Bone_Transform(3), &arm->Get_Bone_Transform_Named("NoSuchBone")}) {
        EXPECT_EQ(bone->Get_Translation().X, 5.0f);
        EXPECT_EQ(bone->Get_Translation().Z, 7.0f);
    }
    EXPECT_EQ(arm->Get_Bone_Name(3), nullptr);
    EXPECT_EQ(arm->Get_Bone_Name(-1), nullptr);
    EXPECT_STREQ(arm->Get_Bone_Name(2), "Tip");
    // Lookup by name ignores case: the bone is stored as "Tip".
    EXPECT_EQ(arm->Get_Bone_Index("tip"), 2);
    EXPECT_EQ(arm->Get_Num_Bones(), 3);
}

TEST_F(AnimatableObjTest, MovingReposesAtTheNextRenderAndCapturingDoesNot)
{
    CameraClass camera;
    RenderInfoClass info(camera);
    arm->Render(info);
    EXPECT_TRUE(arm->Is_Pose_Valid());
    // Capturing only marks the bone. The pose stays valid because nothing has yet been asked of
    // it.
    arm->Capture_Bone(1);
    EXPECT_TRUE(arm->Is_Pose_Valid());
    EXPECT_TRUE(arm->Is_Bone_Captured(1));
    // A move only marks the pose as out of date; the bones and the models on them follow at the
    // next render.
    arm->Set_Position(Vector3(0.0f, 10.0f, 0.0f));
    EXPECT_FALSE(arm->Is_Pose_Valid());
    arm->Render(info);
    EXPECT_TRUE(arm->Is_Pose_Valid());
    // The tip's box was moved to its bone by the render.
    RenderObjClass* tip = arm->Peek_Lod_Model(0, 1);
    // The y comes from the arm's new position and the x from the tip's rest offset, so both must
    // have reached the model.
    EXPECT_EQ(tip->Get_Transform().Get_Translation().Y, 10.0f);
    EXPECT_EQ(tip->Get_Transform().Get_Translation().X, 2.0f);
}

// Requested bone controls are set by their source at the next pose only, once; a copy carries
// them without the source, and a detached source is not called.
TEST_F(AnimatableObjTest, RequestedBoneControlsAreSetAtTheNextPoseOnly)
{
    // Counts its calls and, when the arm asks during posing, pushes bone 1 up by 5. This is the
    // same control the test gives by hand to the second arm.
    struct Source : BoneControlSourceClass {
        void Apply_Bone_Controls(Animatable3DObjClass& object) override
        {
            ++calls;
            Matrix3D push;
            push.Set_Translation(Vector3(0.0f, 0.0f, 5.0f));
            object.Control_Bone(1, push, false);
        }
        int calls = 0;
    } source;
    // This arm is the yardstick: it is controlled directly, without a source, and its tip is
    // copied for the comparisons below.
    HLodClass* direct = Make("Arm");
    ASSERT_NE(direct, nullptr);
    for (HLodClass* object : {arm, direct})
        object->Capture_Bone(1);
    Matrix3D push;
    push.Set_Translation(Vector3(0.0f, 0.0f, 5.0f));
    direct->Control_Bone(1, push, false);
    const Matrix3D expected = direct->Get_Bone_Transform(2);

    // Makes the pose valid first, so that the invalid pose checked below can only be the work of
    // the request.
    arm->Get_Bone_Transform(2);
    arm->Set_Bone_Control_Source(&source);
    arm->Request_Bone_Controls();
    EXPECT_FALSE(arm->Is_Pose_Valid());
    EXPECT_EQ(source.calls, 0);
    EXPECT_EQ(arm->Get_Bone_Transform(2), expected);
    // Asks again without a new request: the pose is still valid, so the source is not called and
    // the count stays at 1.
    arm->Get_Bone_Transform(2);
    EXPECT_EQ(source.calls, 1);

    arm->Request_Bone_Controls();
    // The request is still pending when the copy is made. Cloning settles it first, which is the
    // second call, so the copy starts with the controls already in place.
    auto* copy = static_cast<HLodClass*>(arm->Clone());
    EXPECT_EQ(source.calls, 2);
    // The copy has no source, so its own request calls nobody and the controls it carries must
    // survive the new pose.
    copy->Request_Bone_Controls();
    EXPECT_EQ(copy->Get_Bone_Transform(2), expected);
    EXPECT_EQ(source.calls, 2);

    arm->Request_Bone_Controls();
    // Detached while a request is pending: the next pose must go ahead without calling the old
    // source.
    arm->Set_Bone_Control_Source(nullptr);
    arm->Get_Bone_Transform(2);
    EXPECT_EQ(source.calls, 2);
    copy->Release_Ref();
    direct->Release_Ref();
}

// The tip's object-space transform at the frame, computed from the arm's tree and keys: Upper at
// (0, 0, 1) turning about z by 3 degrees a frame, Tip 2 along Upper's x plus 0.1 a frame.
Matrix3D Expected_Tip(float frame)
{
    // At frame 15, for example, the angle is 45 degrees and the reach 3.5, which puts the tip at
    // about (2.475, 2.475, 1). The angle is worked out in double and narrowed only at the end.
    const double angle = 3.0 * frame * 3.141592653589793 / 180.0;
    const float c = float(std::cos(angle));
    const float s = float(std::sin(angle));
    const float reach = 2.0f + 0.1f * frame;
    return Matrix3D(Vector4(c, -s, 0.0f, c * reach), Vector4(s, c, 0.0f, s * reach), Vector4(0.0f, 0.0f, 1.0f, 1.0f));
}

// Unlike the fixture above it loads nothing in advance, because these tests depend on which file
// defines "Arm" first.
class BonePoseTest : public CompositeFixture {};

TEST_F(BonePoseTest, BonesAtAFrameFollowTheTreeAndKeys)
{
    ASSERT_TRUE(Load_Arm());
    Held<HLodClass> arm(Make("Arm"));
    HAnimClass* swing = manager.Get_HAnim("Arm.Swing");
    ASSERT_NE(swing, nullptr);
    for (float frame : {0.0f, 15.0f, 30.0f}) {
        SCOPED_TRACE(frame);
        std::vector<Matrix3D> bones;
        ASSERT_TRUE(arm->Evaluate_Bones_At_Frame(swing, frame, bones));
        ASSERT_EQ(bones.size(), 3u);
        const Matrix3D expected = Expected_Tip(frame);
        // The expected matrix is computed by another route, so it is only near. The two
        // evaluations compared further down must agree bit for bit.
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(bones[2].Row[row].X, expected.Row[row].X, 1e-5f);
            EXPECT_NEAR(bones[2].Row[row].Y, expected.Row[row].Y, 1e-5f);
            EXPECT_NEAR(bones[2].Row[row].Z, expected.Row[row].Z, 1e-5f);
            EXPECT_NEAR(bones[2].Row[row].W, expected.Row[row].W, 1e-5f);
        }
        std::vector<Matrix3D> byName;
        ASSERT_TRUE(Evaluate_Model_Bones_At_Frame(manager, "Arm", "Arm.Swing", frame, byName));
        ASSERT_EQ(byName.size(), bones.size());
        EXPECT_EQ(std::memcmp(byName.data(), bones.data(), sizeof(Matrix3D) * bones.size()), 0);
    }
    std::vector<Matrix3D> rest;
    // A null animation name means the rest pose, while a name that cannot be found is a failure
    // and does not fall back to rest.
    ASSERT_TRUE(Evaluate_Model_Bones_At_Frame(manager, "Arm", nullptr, 0.0f, rest));
    EXPECT_EQ(rest[2].Get_Translation().X, 2.0f);
    EXPECT_FALSE(Evaluate_Model_Bones_At_Frame(manager, "Arm", "Arm.NoSuchSwing", 0.0f, rest));
    EXPECT_FALSE(Evaluate_Model_Bones_At_Frame(manager, "Arm.Tip", nullptr, 0.0f, rest));
    swing->Release_Ref();
}

TEST_F(BonePoseTest, ADisplayOnlyFileLoadedFirstDoesNotChangeTheBones)
{
    // The display's own "Arm": another tree, whose tip sits elsewhere.
    HierarchyDef other{"ArmFx", 0x40000, {{"Root"}, {"Upper", 0, {0.0f, 0.0f, 9.0f}}, {"Tip", 1, {9.0f, 0.0f, 0.0f}}}};
    ModelFileBuilder display;
    display.Hierarchy(other).HLod({0x10000, "Arm", "ArmFx", {}, {HLodArrayDef{}}, {}, {}});
    ASSERT_TRUE(Load("ArmFx.y3d", display.Bytes()));
    // Read after the display's file is in, so that only the definitions loaded from here on are
    // counted.
    const int32_t duplicates = manager.Get_Duplicate_Count();
    std::vector<Matrix3D> before;
    ASSERT_TRUE(Evaluate_Model_Bones_At_Frame(manager, "Arm", nullptr, 0.0f, before));
    // The height of 9 belongs to the display's tree, which proves that its definition was in use
    // before the arm's own file arrived.
    EXPECT_EQ(before[2].Get_Translation().Z, 9.0f);
    ASSERT_TRUE(Load_Arm());
    // The second "Arm" counts as a duplicate and yet takes over, because it comes from the file
    // that bears the model's name.
    EXPECT_EQ(manager.Get_Duplicate_Count(), duplicates + 1);
    EXPECT_STREQ(manager.Peek_Prototype_File("Arm"), "Arm.y3d");
    std::vector<Matrix3D> after;
    ASSERT_TRUE(Evaluate_Model_Bones_At_Frame(manager, "Arm", nullptr, 0.0f, after));
    EXPECT_EQ(after[2].Get_Translation().X, 2.0f);
    EXPECT_EQ(after[2].Get_Translation().Z, 1.0f);
    // A later file of another name keeps the conventional definition.
    ModelFileBuilder later;
    // It brings no tree of its own and refers to "ArmFx", which is already loaded. This duplicate
    // is counted too, but does not replace the definition.
    later.HLod({0x10000, "Arm", "ArmFx", {}, {HLodArrayDef{}}, {}, {}});
    ASSERT_TRUE(Load("ArmFx2.y3d", later.Bytes()));
    EXPECT_EQ(manager.Get_Duplicate_Count(), duplicates + 2);
    EXPECT_STREQ(manager.Peek_Prototype_File("Arm"), "Arm.y3d");
}

TEST_F(BonePoseTest, TheRulesBonesLoadTheConventionalFileOverADisplayDefinition)
{
    ModelFileBuilder display;
    display.Hierarchy({"ArmFx", 0x40000, {{"Root"}, {"Upper", 0, {0.0f, 0.0f, 9.0f}}, {"Tip", 1, {9.0f, 0.0f, 0.0f}}}})
        .HLod({0x10000, "Arm", "ArmFx", {}, {HLodArrayDef{}}, {}, {}});
    ASSERT_TRUE(Load("ArmFx.y3d", display.Bytes()));
    // Arm.y3d is there to be loaded, but nothing has asked for it.
    files.Add("Arm.y3d", Sample_Arm_File());
    // Two queries may cost only one file request: the first fetches Arm.y3d, which replaces the
    // display's definition, and the second finds it in place.
    const int before = files.requests;
    for (int query = 0; query < 2; ++query) {
        std::vector<Matrix3D> bones;
        ASSERT_TRUE(Evaluate_Model_Bones_At_Frame(manager, "Arm", nullptr, 0.0f, bones));
        EXPECT_EQ(bones[2].Get_Translation().X, 2.0f);
        EXPECT_EQ(bones[2].Get_Translation().Z, 1.0f);
    }
    EXPECT_EQ(files.requests, before + 1);
    EXPECT_STREQ(manager.Peek_Prototype_File("Arm"), "Arm.y3d");
    // A name its conventional file does not define keeps the other file's definition, asked for once.
    ModelFileBuilder ghost;
    ghost.HLod({0x10000, "Ghost", "ArmFx", {}, {HLodArrayDef{}}, {}, {}});
    ASSERT_TRUE(Load("Effects.y3d", ghost.Bytes()));
    // No Ghost.y3d was added, so the first query's request fails. The second must remember that
    // and not ask again, while both still answer from the definition in Effects.y3d.
    const int ghostBefore = files.requests;
    for (int query = 0; query < 2; ++query) {
        std::vector<Matrix3D> bones;
        ASSERT_TRUE(Evaluate_Model_Bones_At_Frame(manager, "Ghost", nullptr, 0.0f, bones));
        EXPECT_EQ(bones[2].Get_Translation().Z, 9.0f);
    }
    EXPECT_EQ(files.requests, ghostBefore + 1);
}

// The table is the same with and without a device and whatever the display's settings are.
class BonePoseDeviceTest : public fake_gpu_device::FakeGpuDevice {};

TEST_F(BonePoseDeviceTest, BonesIgnoreDeviceTexturesClockLodAndPrelitMode)
{
    asset_fixture::CountingFileFactory files;
    YY3DAssetManager manager;
    manager.Set_Load_On_Demand(true);
    files.Add("Arm.y3d", Sample_Arm_File());
    // Evaluates the bones by name and again on an object held at level 0, and requires identical
    // bytes. It returns those bytes, so that whole tables can be compared across the settings
    // below.
    const auto table = [&] {
        std::vector<Matrix3D> bones;
        EXPECT_TRUE(Evaluate_Model_Bones_At_Frame(manager, "Arm", "Arm.Swing", 15.0f, bones));
        Held<HLodClass> arm(manager.Create_Render_Obj("Arm"));
        HAnimClass* swing = manager.Get_HAnim("Arm.Swing");
        std::vector<Matrix3D> own;
        arm->Set_LOD_Level(0);
        arm->Evaluate_Bones_At_Frame(swing, 15.0f, own);
        swing->Release_Ref();
        EXPECT_EQ(std::memcmp(own.data(), bones.data(), sizeof(Matrix3D) * bones.size()), 0);
        return std::string(reinterpret_cast<const char*>(bones.data()), sizeof(Matrix3D) * bones.size());
    };
    YY3D::Enable_Texturing(false);
    const std::string headless = table();
    // Guards the comparison below: two empty tables would also be equal.
    ASSERT_EQ(headless.size(), 3 * sizeof(Matrix3D));
    // The first table was made without a device. From here on there is one, and the texture, clock
    // and prelit settings are changed before the second table is taken.
    Start();
    YY3D::Enable_Texturing(true);
    YY3D::Set_Texture_Reduction(2, 4);
    YY3D::Sync(123457);
    YY3D::Set_Prelit_Mode(2);
    EXPECT_EQ(table(), headless);
    // These settings are shared by the whole process, so they are put back for the tests that
    // follow.
    YY3D::Set_Texture_Reduction(0, 1);
    YY3D::Set_Prelit_Mode(1);
    YY3D::Sync(0);
}

} // namespace
