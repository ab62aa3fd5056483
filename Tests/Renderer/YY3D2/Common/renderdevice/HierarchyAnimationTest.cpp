// Hierarchy trees, animations and their stores over in-memory model files written by the model
// writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AnimChannel.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/AssetManagerFixture.h"

namespace {

// Reads the tree from the chunk.
int32_t Load_Tree(HTreeClass& tree, const ChunkNode& chunk)
{
    // The bytes pass through the same file and chunk readers that real model files use. The file
    // must be open before the reader takes it, and Load expects the reader to stand inside the
    // tree's chunk, hence Next_Chunk first. A file without a chunk reports 1, like a refused tree.
    ModelFileBuilder builder;
    builder.Chunk(chunk);
    Tests::MemoryFileClass file(builder.Bytes(), "tree");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    return reader.Next_Chunk() ? tree.Load(reader) : 1;
}

// A chain Skel: Root, Hip (turned a quarter about z, up 1), Knee (out 0.5, down 0.5).
HierarchyDef Chain()
{
    HierarchyDef tree{"Skel", 0x40000, {}};
    // The parent 0xFFFFFFFF marks the root. Quaternions are stored as x, y, z, w.
    tree.Pivots.push_back({"Root", 0xFFFFFFFFu, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    tree.Pivots.push_back({"Hip", 0, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.70710677f, 0.70710677f}});
    // The half angle's sine 0.3827 and cosine 0.9239 make this an eighth turn about y. The tests
    // below address the knee as pivot 2, so the order of these records matters.
    tree.Pivots.push_back({"Knee", 1, {0.5f, 0.0f, -0.5f}, {0.0f, 0.38268343f, 0.0f, 0.92387953f}});
    return tree;
}

// The rest transform of a pivot record, from the file's formulas.
Matrix3D Rest_Of(const PivotDef& pivot)
{
    const float x = pivot.Rotation[0], y = pivot.Rotation[1], z = pivot.Rotation[2], w = pivot.Rotation[3];
    // The rows of the rotation matrix of a unit quaternion; the fourth column stays zero because
    // the offset is put in separately.
    Matrix3D rotation({1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w), 0.0f},
                      {2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w), 0.0f},
                      {2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f});
    Matrix3D translation;
    translation.Set_Translation({pivot.Translation[0], pivot.Translation[1], pivot.Translation[2]});
    // In this order the offset is measured along the parent's axes. The other way round the
    // pivot's own rotation would turn it: the knee's (0.5, 0, -0.5) would become about (0, 0,
    // -0.71).
    return translation * rotation;
}

// Raw animation Skel.<name> moving pivot 2 along x by `step` per frame over `frames` frames.
RawAnimationDef Slide(const std::string& name, uint32_t frames, float step = 1.0f)
{
    RawAnimationDef animation{0x40000, name, "Skel", frames, 30, {}, {}};
    // The last frame is inclusive, so 6 frames give a channel from 0 to 5. `frames` must be at
    // least 1, as 0 would wrap to 65535 here.
    MotionChannelDef x{0, uint16_t(frames - 1), 1, 0, 2, {}};
    for (uint32_t f = 0; f < frames; ++f)
        x.Values.push_back(step * float(f));
    animation.Motion.push_back(x);
    return animation;
}

} // namespace

// ---- trees ----

TEST(HTreeTest, LoadMakesUpTheRootOfOldFilesAndChecksParents)
{
    HTreeClass tree;
    // Two records must come out as three pivots: the made-up root takes index 0 and each record
    // and parent index moves up by one. A, without a parent in the file, hangs from the new root,
    // and B's parent 0 becomes 1.
    HierarchyDef old{"Old", 0x20000, {{"A", 0xFFFFFFFFu}, {"B", 0}}};
    ASSERT_EQ(Load_Tree(tree, Hierarchy_Chunk(old)), 0);
    ASSERT_EQ(tree.Num_Pivots(), 3);
    EXPECT_STREQ(tree.Get_Bone_Name(0), "RootTransform");
    EXPECT_STREQ(tree.Get_Bone_Name(1), "A");
    EXPECT_EQ(tree.Get_Parent_Index(1), 0);
    EXPECT_EQ(tree.Get_Parent_Index(2), 1);

    // A parent has to stand before its child in the list, and only the first pivot may lack one.
    // In the last case pivot 1 names pivot 2, which exists but comes later.
    struct Case {
        const char* what;
        std::vector<uint32_t> parents;
    } refused[] = {{"second root", {0xFFFFFFFFu, 0xFFFFFFFFu}},
                   {"own parent", {0xFFFFFFFFu, 1}},
                   {"later parent", {0xFFFFFFFFu, 2, 0}}};
    for (const Case& c : refused) {
        HierarchyDef def{"Bad", 0x40000, {}};
        for (uint32_t parent : c.parents)
            def.Pivots.push_back({"P", parent});
        EXPECT_EQ(Load_Tree(tree, Hierarchy_Chunk(def)), 1) << c.what;
        // The same tree object is loaded again, so the first refusal also shows that the three
        // pivots of the earlier load are gone afterwards.
        EXPECT_EQ(tree.Num_Pivots(), 0) << c.what;
    }
    // A header claiming more pivots than the chunk holds, and a tree without its pivot records.
    ChunkNode chunk = Hierarchy_Chunk(Chain());
    // Byte 20 is the low byte of the header's pivot count, so the count rises from 3 to 200 while
    // only three records follow.
    chunk.Children[0].Bytes[20] = char(200);
    EXPECT_EQ(Load_Tree(tree, chunk), 1);
    // Built afresh, so that the missing records and not the altered count decide this case.
    chunk = Hierarchy_Chunk(Chain());
    chunk.Children.pop_back();
    EXPECT_EQ(Load_Tree(tree, chunk), 1);

    // The 16-character names fill their fields and leave no room for a terminator, so the loader
    // must cut them to 15 characters. The 15-character name just fits and stays whole.
    HierarchyDef names{"SixteenCharName!", 0x40000, {{"FifteenCharName", 0xFFFFFFFFu}, {"SixteenCharBone!", 0}}};
    ASSERT_EQ(Load_Tree(tree, Hierarchy_Chunk(names)), 0);
    EXPECT_STREQ(tree.Get_Name(), "SixteenCharName");
    EXPECT_STREQ(tree.Get_Bone_Name(0), "FifteenCharName");
    EXPECT_STREQ(tree.Get_Bone_Name(1), "SixteenCharBone");
}

TEST(HTreeTest, PivotLookupsAreRangeChecked)
{
    HTreeClass tree;
    ASSERT_EQ(Load_Tree(tree, Hierarchy_Chunk(Chain())), 0);
    EXPECT_EQ(tree.Get_Bone_Index("knee"), 2);
    EXPECT_EQ(tree.Get_Bone_Index("ROOT"), 0);
    // An unknown name yields 0, which is also the root's index, so a caller cannot tell a miss
    // from the root by the result.
    EXPECT_EQ(tree.Get_Bone_Index("Tail"), 0);
    // Below the range, the first index past the three pivots, and far outside. The pivot lookup
    // falls back to the root, while the name lookup returns null.
    for (int32_t index : {-1, 3, 1000}) {
        EXPECT_EQ(tree.Get_Pivot(index), tree.Get_Pivot(0)) << index;
        EXPECT_EQ(tree.Get_Bone_Name(index), nullptr) << index;
        EXPECT_FALSE(tree.Is_Bone_Captured(index));
        Matrix3D out;
        // Starts away from the identity, so the comparison below proves that the failing call
        // resets its output and does not leave it untouched.
        out.Set_Translation({1.0f, 2.0f, 3.0f});
        EXPECT_FALSE(tree.Evaluate_Rest_Pivot(index, Matrix3D(), out));
        EXPECT_EQ(out, Matrix3D());
    }
    // Nothing is returned to check here; the out-of-range capture must simply leave the tree
    // usable for the copy that follows.
    tree.Capture_Bone(7);
    HTreeClass copy(tree);
    // Parent links are pointers, so the copy has to aim them at its own pivots. Links into the
    // source would dangle once that tree is destroyed.
    EXPECT_EQ(copy.Get_Pivot(2)->Parent, copy.Get_Pivot(1));
}

TEST(HTreeTest, RestPoseFollowsTheChainAndCapturesApply)
{
    const HierarchyDef def = Chain();
    HTreeClass tree;
    ASSERT_EQ(Load_Tree(tree, Hierarchy_Chunk(def)), 0);
    Matrix3D root;
    root.Set_Translation({10.0f, 0.0f, 0.0f});
    tree.Pose_Base(root);
    Matrix3D expected = root;
    // The root's own rest is the identity, so `expected` starts as the root's transform. The chain
    // has no branches, so the running product is always the parent of the next pivot.
    for (int32_t i = 1; i < 3; ++i) {
        expected = expected * Rest_Of(def.Pivots[size_t(i)]);
        EXPECT_EQ(tree.Get_Transform(i), expected) << i;
        Matrix3D single;
        ASSERT_TRUE(tree.Evaluate_Rest_Pivot(i, root, single));
        // Compared with a tolerance, which leaves the single-pivot evaluation free to multiply in
        // a different order from the full pose.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(single[r][c], expected[r][c], 1e-6f);
    }

    // A captured bone gets its control on top of the pose and is visible even when hidden.
    Matrix3D control;
    // The control acts along the world's axes here: Z must rise by the full 2. Along the knee's
    // own tilted z axis it would rise by only about 1.41.
    control.Set_Translation({0.0f, 0.0f, 2.0f});
    tree.Capture_Bone(2);
    tree.Set_Bone_Control(2, control, true);
    tree.Pose_Base(root);
    EXPECT_EQ(tree.Get_Transform(2).Get_Translation().Z, expected.Get_Translation().Z + 2.0f);
    EXPECT_TRUE(tree.Is_Bone_Captured(2));
    tree.Release_Bone(2);
    // Release shows in the transforms after the next pose, which must no longer contain the
    // control.
    tree.Pose_Base(root);
    EXPECT_EQ(tree.Get_Transform(2), expected);
}

// ---- animations ----

class HAnimTest : public AssetManagerFixture {
protected:
    // An animation is refused when its tree cannot be found, so the skeleton has to be loaded
    // before the tests add animations.
    void SetUp() override { ASSERT_TRUE(Load("Skel.y3d", ModelFileBuilder().Hierarchy(Chain()).Bytes())); }

    // Peeking hands out no reference, so the tests do not release these pointers, unlike those
    // from Get_HAnim.
    HAnimClass* Anim(const char* name) { return manager.Peek_Anim_Store().Peek_Anim(name); }
    // A copy, so that posing, scaling or capturing in a test leaves the manager's tree unchanged.
    HTreeClass Posed() { return HTreeClass(*manager.Get_HTree("Skel")); }
};

TEST_F(HAnimTest, RawPoseUsesTheNearestFrameAndQueriesInterpolate)
{
    RawAnimationDef slide = Slide("Slide", 6);
    // Covers frames 0 to 5 of the knee and hides it at frame 2 alone.
    slide.Visibility.push_back({0, 5, 0, 2, 1, {true, true, false, true, true, true}});
    ASSERT_TRUE(Load("Slide.y3d", ModelFileBuilder().Raw_Animation(slide).Bytes()));
    // The cast is unchecked and relies on the file holding a raw animation under this name.
    auto* animation = static_cast<HRawAnimClass*>(Anim("Skel.Slide"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Uses_Generic_Pose(), 0);
    // Total time counts frames, not the gaps between them: 6 / 30 = 0.2, not 5 / 30.
    EXPECT_EQ(animation->Get_Total_Time(), 0.2f);

    HTreeClass tree = Posed();
    tree.Pose_Base(Matrix3D());
    const Vector3 rest = tree.Get_Transform(2).Get_Translation();
    // Channel translations run along the pivot's own axes, so the movement is measured by
    // projecting it on the knee's x axis at rest.
    const Vector3 xAxis = tree.Get_Transform(2).Get_X_Vector();
    // A half rounds to the even frame, so 2.5 gives 2 and 3.5 gives 4. 5.6 rounds to 6, one past
    // the last frame, and wraps to 0; -0.4 rounds to 0.
    struct Case {
        float frame, posed;
    } cases[] = {{2.5f, 2.0f}, {3.5f, 4.0f}, {5.6f, 0.0f}, {-0.4f, 0.0f}};
    for (const Case& c : cases) {
        tree.Pose_Raw_Animation(Matrix3D(), animation, c.frame);
        const Vector3 moved = tree.Get_Transform(2).Get_Translation() - rest;
        EXPECT_NEAR(Vector3::Dot_Product(moved, xAxis), c.posed, 1e-5f) << c.frame;
    }
    tree.Pose_Raw_Animation(Matrix3D(), animation, 2.0f);
    EXPECT_FALSE(tree.Get_Visibility(2));

    Vector3 t;
    animation->Get_Translation(t, 2, 4.0f);
    EXPECT_EQ(t.X, 4.0f);
    animation->Get_Translation(t, 2, 5.5f);
    EXPECT_EQ(t.X, 2.5f) << "half way from frame 5 back to frame 0";
    // Visibility uses the frame already begun, not the nearest: 2.9 still reads the hidden frame
    // 2, where a raw pose would round to 3.
    EXPECT_FALSE(animation->Get_Visibility(2, 2.9f));
    EXPECT_TRUE(animation->Get_Visibility(2, 3.0f));
    // `t` still holds 2.5 from the query before, so the zero shows that an unknown pivot has its
    // output written.
    animation->Get_Translation(t, 99, 1.0f);
    EXPECT_EQ(t.X, 0.0f);

    // Scale(2) doubles rest and animated translations alike.
    HTreeClass scaled = Posed();
    scaled.Scale(2.0f);
    scaled.Pose_Animation(Matrix3D(), animation, 3.0f);
    tree.Pose_Animation(Matrix3D(), animation, 3.0f);
    // Exact equality works because doubling a float loses no precision, and the identity root adds
    // no unscaled offset.
    EXPECT_EQ(scaled.Get_Transform(2).Get_Translation(), tree.Get_Transform(2).Get_Translation() * 2.0f);

    // A captured bone is visible under a frame that hides it.
    tree.Capture_Bone(2);
    tree.Pose_Animation(Matrix3D(), animation, 2.0f);
    EXPECT_TRUE(tree.Get_Visibility(2));
}

TEST_F(HAnimTest, OldRawChannelsCountWithoutTheRootAndBadHeadersFail)
{
    RawAnimationDef old = Slide("Old", 3);
    old.Version = 0x20000;
    // The shift by one follows the animation's own version, although the tree it moves is a newer
    // one that stores its root. File pivot 0 therefore becomes pivot 1.
    old.Motion[0].Pivot = 0;
    // A channel for a pivot the tree does not have is dropped without failing.
    old.Motion.push_back({0, 2, 1, 1, 40, {1.0f, 1.0f, 1.0f}});
    ASSERT_TRUE(Load("Old.y3d", ModelFileBuilder().Raw_Animation(old).Bytes()));
    HAnimClass* animation = Anim("Skel.Old");
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->Has_X_Translation(1));
    EXPECT_FALSE(animation->Has_X_Translation(0));

    // Flavor 2 is refused, while 0 and 1 load in these tests.
    CompressedAnimationDef flavor{0x40000, "Flavor", "Skel", 4, 30, 2, {}, {}, {}};
    // This one loads, but its single channel, of type 3, is not taken up, so the animation reports
    // no motion.
    CompressedAnimationDef euler{0x40000, "Euler", "Skel", 4, 30, 0, {{1, 1, 3, {{0, {1.0f}}}}}, {}, {}};
    RawAnimationDef tooLong = Slide("Long", 2);
    // Raised after the channel was built, so only the header's count is one past the limit.
    tooLong.Frames = HAnimClass::MAX_FRAMES + 1;
    RawAnimationDef noTree = Slide("Orphan", 2);
    noTree.Hierarchy = "Nobody";
    // The load succeeds although three of the four animations are refused: a refused one neither
    // fails its file nor keeps its neighbour Euler out.
    ASSERT_TRUE(Load("Misc.y3d", ModelFileBuilder()
                                     .Compressed_Animation(flavor)
                                     .Compressed_Animation(euler)
                                     .Raw_Animation(tooLong)
                                     .Raw_Animation(noTree)
                                     .Bytes()));
    EXPECT_EQ(Anim("Skel.Flavor"), nullptr);
    EXPECT_EQ(Anim("Skel.Long"), nullptr);
    EXPECT_EQ(Anim("Nobody.Orphan"), nullptr);
    ASSERT_NE(Anim("Skel.Euler"), nullptr);
    EXPECT_FALSE(Anim("Skel.Euler")->Is_Node_Motion_Present());
}

TEST_F(HAnimTest, CompressedAnimationsInterpolateTheirChannels)
{
    std::vector<std::vector<float>> values;
    for (int f = 0; f < 40; ++f)
        values.push_back({0.5f * float(f)});
    // The values climb by a constant 0.5, the scale given to the encoder, so decoding can be
    // exact. Frame 30.5 lies between 15.0 and 15.5 and gives 15.25.
    CompressedAnimationDef delta{
        0x40000, "Delta", "Skel", 40, 20, 1, {}, {Encode_Adaptive_Delta(2, 1, values, 0.5f, 8)}, {}};
    // Only two keys are stored, 0 at frame 0 and 4 at frame 10, so frame 2.5 gives 4 * 0.25 = 1.
    // In the visibility codes the flag marks the knee visible from frame 0, and the bare 5 hides
    // it from frame 5 on.
    CompressedAnimationDef coded{0x40000,
                                 "Coded",
                                 "Skel",
                                 40,
                                 20,
                                 0,
                                 {{2, 1, 2, {{0, {0.0f}}, {10, {4.0f}}}}},
                                 {},
                                 {{2, 0, 1, {TIME_CODE_FLAG, 5}}}};
    ASSERT_TRUE(Load("Comp.y3d", ModelFileBuilder().Compressed_Animation(delta).Compressed_Animation(coded).Bytes()));
    ASSERT_NE(Anim("Skel.Delta"), nullptr);
    ASSERT_NE(Anim("Skel.Coded"), nullptr);
    Vector3 t;
    Anim("Skel.Delta")->Get_Translation(t, 2, 30.5f);
    EXPECT_EQ(t.Y, 15.25f);
    Anim("Skel.Coded")->Get_Translation(t, 2, 2.5f);
    EXPECT_EQ(t.Z, 1.0f);
    EXPECT_TRUE(Anim("Skel.Coded")->Get_Visibility(2, 4.9f));
    EXPECT_FALSE(Anim("Skel.Coded")->Get_Visibility(2, 5.0f));
    EXPECT_EQ(Anim("Skel.Coded")->Get_Total_Time(), 2.0f);
}

TEST_F(HAnimTest, MorphBlendsPoseFramesAndRefusesBadChannels)
{
    ASSERT_TRUE(Load("Slide.y3d", ModelFileBuilder().Raw_Animation(Slide("Slide", 6, 2.0f)).Bytes()));
    // Keys pair a morph frame with a pose frame: frame 0 shows pose 0 and frame 10 shows pose 5,
    // where x is 5 * 2 = 10. All three pivots use channel 0.
    MorphAnimationDef morph{0x40000, "Morph", "Skel", 20, 30.0f, 0, {{"Skel.Slide", {{0, 0}, {10, 5}}}}, {0, 0, 0}};
    MorphAnimationDef badMap = morph;
    badMap.Name = "BadMap";
    badMap.Channels.assign(3, morph.Channels[0]);
    // Three channels allow the indices 0 to 2, so the hip's 3 is just past the end.
    badMap.PivotChannels = {0, 3, 1};
    MorphAnimationDef short_ = morph;
    short_.Name = "Short";
    // Claims two channels where one is written.
    short_.ChannelCount = 2;
    MorphAnimationDef self = morph;
    self.Name = "Self";
    self.Channels[0].Pose = "Skel.Self";
    MorphAnimationDef backwards = morph;
    backwards.Name = "Back";
    // Key frames must not run backwards; here 5 follows 10.
    backwards.Channels[0].Keys = {{10, 0}, {5, 1}};
    ASSERT_TRUE(Load("Morph.y3d", ModelFileBuilder()
                                      .Morph_Animation(morph)
                                      .Morph_Animation(badMap)
                                      .Morph_Animation(short_)
                                      .Morph_Animation(backwards)
                                      .Bytes()));
    // Its own file is loading when it asks for itself: not entered again.
    ASSERT_TRUE(Load("Self.y3d", ModelFileBuilder().Morph_Animation(self).Bytes()));
    for (const char* name : {"Skel.BadMap", "Skel.Short", "Skel.Self", "Skel.Back"})
        EXPECT_EQ(Anim(name), nullptr) << name;
    HAnimClass* animation = Anim("Skel.Morph");
    ASSERT_NE(animation, nullptr);
    Vector3 t;
    animation->Get_Translation(t, 2, 5.0f);
    EXPECT_EQ(t.X, 5.0f) << "half way between pose frames 0 and 5";
    // Outside the keys nothing is extrapolated: past frame 10 pose 5 holds, and before frame 0
    // pose 0 does.
    animation->Get_Translation(t, 2, 12.0f);
    EXPECT_EQ(t.X, 10.0f);
    animation->Get_Translation(t, 2, -1.0f);
    EXPECT_EQ(t.X, 0.0f);
}

TEST_F(HAnimTest, FilesNeedingEachOthersTreesEndCleanly)
{
    // Left.y3d: an animation of tree Right, then tree Left; Right.y3d the other way round.
    HierarchyDef left{"Left", 0x40000, {{"Root"}}};
    HierarchyDef right{"Right", 0x40000, {{"Root"}}};
    RawAnimationDef ofRight{0x40000, "A", "Right", 1, 30, {}, {}};
    RawAnimationDef ofLeft{0x40000, "B", "Left", 1, 30, {}, {}};
    // Only added, not loaded. Loading Left meets A, which pulls in Right.y3d; there B asks for
    // Left, whose file is already being read and is not entered again, so B is dropped. Right's
    // tree then loads, A binds to it, and Left's own tree comes last.
    files.Add("Right.y3d", ModelFileBuilder().Raw_Animation(ofLeft).Hierarchy(right).Bytes());
    ASSERT_TRUE(Load("Left.y3d", ModelFileBuilder().Raw_Animation(ofRight).Hierarchy(left).Bytes()));
    EXPECT_NE(manager.Get_HTree("Left"), nullptr);
    EXPECT_NE(manager.Get_HTree("Right"), nullptr);
    // B is not tried again once Left's tree has arrived.
    EXPECT_EQ(Anim("Left.B"), nullptr) << "its tree was still loading";
    EXPECT_NE(Anim("Right.A"), nullptr);
}

TEST_F(HAnimTest, CombinationWeightsAreNotRenormalised)
{
    ASSERT_TRUE(Load("Slide.y3d", ModelFileBuilder().Raw_Animation(Slide("Slide", 6)).Bytes()));
    HAnimClass* animation = Anim("Skel.Slide");
    HTreeClass whole = Posed(), combined = Posed(), rest = Posed();
    rest.Pose_Base(Matrix3D());
    whole.Pose_Animation(Matrix3D(), animation, 4.0f);
    HAnimComboClass combo;
    combo.Add_Entry(animation, 4.0f, 0.25f);
    combo.Add_Entry(animation, 4.0f, 0.25f);
    // One weight per pivot in tree order, so the third entry adds nothing to the knee in spite of
    // its full weight.
    std::vector<float> noKnee{1.0f, 1.0f, 0.0f};
    auto* map = new HAnimPivotMapClass(noKnee);
    combo.Add_Entry(animation, 4.0f, 1.0f, map);
    // The combination keeps its own reference, so the test can give up its own before posing.
    map->Release_Ref();
    combined.Pose_Combination(Matrix3D(), combo);
    // Weights scale the offset from rest, so the rest position is taken off first. The knee gets
    // 0.25 + 0.25 = 0.5 of the movement; dividing by the sum of the weights would bring back all
    // of it.
    const Vector3 full = whole.Get_Transform(2).Get_Translation() - rest.Get_Transform(2).Get_Translation();
    const Vector3 half = combined.Get_Transform(2).Get_Translation() - rest.Get_Transform(2).Get_Translation();
    EXPECT_NEAR(half.X, full.X * 0.5f, 1e-5f);
    // Four units along the knee's x axis show as about 2.83 in Y, so the combination should give
    // about 1.41.
    EXPECT_NEAR(half.Y, full.Y * 0.5f, 1e-5f);
}

// ---- stores ----

class AnimStoreTest : public AssetManagerFixture {};

TEST_F(AnimStoreTest, FirstOfANameStaysAndLookupsIgnoreCase)
{
    HierarchyDef body{"Body", 0x40000, {{"Root"}}};
    const std::string bytes =
        ModelFileBuilder().Hierarchy(body).Hierarchy(Chain()).Raw_Animation(Slide("Walk", 2)).Bytes();
    ASSERT_TRUE(Load("Skel.y3d", bytes));
    HAnimClass* walk = manager.Get_HAnim("SKEL.WALK");
    ASSERT_NE(walk, nullptr);
    // Taken while the test holds its reference from Get_HAnim, as the base for the check after the
    // second load.
    const int32_t refs = walk->Num_Refs();
    HTreeClass* tree = manager.Get_HTree("BODY");
    ASSERT_NE(tree, nullptr);
    EXPECT_STREQ(tree->Get_Name(), "Body");

    // The same bytes under another file name, so the reload cannot be skipped as a file already
    // read.
    files.Add("Again.y3d", bytes);
    ASSERT_TRUE(manager.Load_3D_Assets("Again.y3d"));
    EXPECT_EQ(manager.Get_HTree("Body"), tree);
    EXPECT_EQ(manager.Peek_Tree_Store().Num_Trees(), 2);
    EXPECT_EQ(manager.Peek_Anim_Store().Peek_Anim("Skel.Walk"), walk);
    EXPECT_EQ(walk->Num_Refs(), refs);
    // Two trees and one animation were turned away.
    EXPECT_EQ(manager.Get_Duplicate_Count(), 3);
    walk->Release_Ref();

    AssetIterator* trees = manager.Create_HTree_Iterator();
    std::vector<std::string> names;
    for (trees->First(); !trees->Is_Done(); trees->Next())
        names.push_back(trees->Current_Item_Name());
    manager.Release_Iterator(trees);
    // Compared without sorting, so the iterator has to give this order, which is also the order of
    // loading.
    EXPECT_EQ(names, (std::vector<std::string>{"Body", "Skel"}));
}

TEST_F(AnimStoreTest, AssetListAndExclusionFreeUseTheAnimationsFile)
{
    ASSERT_TRUE(Load("Skel.y3d", ModelFileBuilder().Hierarchy(Chain()).Bytes()));
    ASSERT_TRUE(Load("Walk.y3d", ModelFileBuilder().Raw_Animation(Slide("Walk", 2)).Bytes()));
    ASSERT_TRUE(Load("Run.y3d", ModelFileBuilder().Raw_Animation(Slide("Run", 2)).Bytes()));
    DynamicVectorClass<StringClass> list;
    manager.Create_Asset_List(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list[i].Peek_Buffer());
    // Sorted because the test does not depend on the order of the list. The tree's name is absent
    // from it.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Run", "Walk"}));

    // This reference alone protects Run in the first pass, as the keep list does not name it.
    HAnimClass* held = manager.Get_HAnim("Skel.Run");
    DynamicVectorClass<StringClass> keep;
    keep.Add("Walk");
    keep.Add("Skel");
    manager.Free_Assets_With_Exclusion_List(keep);
    EXPECT_NE(manager.Peek_Anim_Store().Peek_Anim("Skel.Walk"), nullptr);
    EXPECT_NE(manager.Peek_Anim_Store().Peek_Anim("Skel.Run"), nullptr) << "held elsewhere";
    EXPECT_NE(manager.Get_HTree("Skel"), nullptr);
    held->Release_Ref();
    // Removes "Skel" and leaves "Walk". The second pass then frees the tree even though the kept
    // animation belongs to it.
    keep.Delete(1);
    manager.Free_Assets_With_Exclusion_List(keep);
    EXPECT_EQ(manager.Peek_Anim_Store().Peek_Anim("Skel.Run"), nullptr);
    EXPECT_NE(manager.Peek_Anim_Store().Peek_Anim("Skel.Walk"), nullptr);
    // Counted in the store, because asking the manager for a missing tree would set off a load.
    EXPECT_EQ(manager.Peek_Tree_Store().Num_Trees(), 0);
}

TEST_F(AnimStoreTest, MissesLoadTheirFileOnce)
{
    ASSERT_TRUE(Load("Skel.y3d", ModelFileBuilder().Hierarchy(Chain()).Bytes()));
    files.Add("Walk.y3d", ModelFileBuilder().Raw_Animation(Slide("Walk", 2)).Bytes());
    // Cleared so that only the lookups below are counted.
    files.requests = 0;
    // The part after the dot names the file to load, here Walk.y3d.
    HAnimClass* walk = manager.Get_HAnim("Skel.Walk");
    ASSERT_NE(walk, nullptr);
    walk->Release_Ref();
    EXPECT_EQ(files.requests, 1);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(manager.Get_HAnim("Skel.Jump"), nullptr);
    EXPECT_EQ(manager.Get_HAnim("NoDot"), nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(manager.Get_HTree("Tail"), nullptr);
    // One request each for Walk, Jump and Tail: repeated misses are remembered, and a name without
    // a dot asks for no file.
    EXPECT_EQ(files.requests, 3);
    manager.Free_Assets();
    EXPECT_EQ(manager.Get_HTree("Tail"), nullptr);
    // Freeing the assets also forgets the remembered misses, so the tree is looked for once more.
    EXPECT_EQ(files.requests, 4);
}

TEST_F(AnimStoreTest, TheWritersSkeletonSampleLoadsWhole)
{
    ASSERT_TRUE(Load("Skel.y3d", Sample_Skeleton_File()));
    // No record of the sample may share a name with an earlier one, or it would be dropped and
    // counted here.
    EXPECT_EQ(manager.Get_Duplicate_Count(), 0);
    ASSERT_NE(manager.Get_HTree("Skel"), nullptr);
    EXPECT_EQ(manager.Get_HTree("Skel")->Num_Pivots(), 3);
    AssetIterator* animations = manager.Create_HAnim_Iterator();
    std::vector<std::string> names;
    for (animations->First(); !animations->Is_Done(); animations->Next())
        names.push_back(animations->Current_Item_Name());
    manager.Release_Iterator(animations);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Skel.Run", "Skel.Trot", "Skel.Walk"}));
}
