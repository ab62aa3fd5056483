// Rings and spheres from their chunks of the model writer over a recording render core: the shared
// tessellations, channel evaluation (looping, holding, equal key times), key times refused when they
// decrease, scaling, the texture tiling, the extent of rings, the alpha vector and the bounds of
// spheres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RingRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/SphereRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/LineDrawFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/PrimitiveFixture.h"

namespace {

// The record is zeroed first, so fields not set here are 0. The name must be shorter than its
// field, since strncpy adds no terminator to one that fills it.
RingRecord Ring(const char* name)
{
    RingRecord record = {};
    std::strncpy(record.Name, name, sizeof record.Name);
    // Differs from the outer radii of 2 and 3 on purpose of comparison: the extent test can then
    // tell which of the two was used.
    record.Extent[0] = record.Extent[1] = record.Extent[2] = 5.0f;
    record.Duration = 2.0f;
    record.Colour[0] = record.Colour[1] = record.Colour[2] = 1.0f;
    record.Alpha = 1.0f;
    record.InnerScale[0] = record.InnerScale[1] = record.OuterScale[0] = record.OuterScale[1] = 1.0f;
    record.InnerRadius[0] = record.InnerRadius[1] = 0.5f;
    record.OuterRadius[0] = 2.0f;
    record.OuterRadius[1] = 3.0f;
    record.Tiling = 3;
    return record;
}

SphereRecord Sphere(const char* name, uint32_t attributes = 0)
{
    SphereRecord record = {};
    std::strncpy(record.Name, name, sizeof record.Name);
    record.Attributes = attributes;
    record.Extent[0] = record.Extent[1] = record.Extent[2] = 2.0f;
    record.Duration = 1.0f;
    record.Alpha = 1.0f;
    // The uneven scale makes the bounds differ by axis, so a mix-up of axes shows.
    record.Scale[0] = 3.0f;
    record.Scale[1] = record.Scale[2] = 1.0f;
    record.AlphaVector[3] = 1.0f;
    record.AlphaVector[4] = 1.0f;
    return record;
}

} // namespace

class RingRenderObjTest : public LineDrawTest {
protected:
    void SetUp() override
    {
        LineDrawTest::SetUp();
        // Repeating the same time leaves no elapsed time behind, so the tests can count their
        // milliseconds from 1000.
        YY3D::Sync(1000);
        YY3D::Sync(1000);
    }

    // Returns null if the loader refuses the record. The prototype is destroyed on return, so the
    // ring must not depend on it, and the caller releases the ring.
    RingRenderObjClass* Make(const RingRecord& record, const std::vector<ChunkNode>& channels = {})
    {
        PrototypePtr prototype(Load_Prototype(loader, Ring_Chunk(record, channels)));
        return prototype != nullptr ? static_cast<RingRenderObjClass*>(prototype->Create()) : nullptr;
    }

    // Kept as a member so that a test can still ask for the reason after a load was refused.
    RingLoaderClass loader;
    CameraClass camera;
    // Built from camera, which must therefore stay declared before it.
    RenderInfoClass info{camera};
};

TEST_F(RingRenderObjTest, LevelsDrawTheirTessellation)
{
    struct Case {
        int32_t level;
        uint32_t triangles;
        uint32_t vertices;
    };
    RingRenderObjClass* ring = Make(Ring("Levels"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->Get_LOD_Level(), 20);
    EXPECT_EQ(ring->Get_LOD_Count(), 21);
    // Level 20 has 48 segments of two triangles, 96 in all, and 49 pairs of vertices, 98. Level 1
    // has 10 segments: 20 triangles and 22 vertices. The extra pair closes the ring with texture
    // coordinates of its own.
    for (const Case& c : {Case{20, 96, 98}, Case{1, 20, 22}}) {
        // Forgets the calls of the previous pass, so exactly one draw is expected for each level.
        core.Clear_Calls();
        ring->Set_LOD_Level(c.level);
        EXPECT_EQ(ring->Get_Polygon_Count(), int32_t(c.triangles));
        ring->Render(info);
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.level;
        EXPECT_EQ(draws[0].triangleCount, c.triangles);
        EXPECT_EQ(draws[0].vertexCount, c.vertices);
    }
    core.Clear_Calls();
    ring->Set_LOD_Level(0);
    EXPECT_EQ(ring->Get_Polygon_Count(), 0);
    ring->Render(info);
    EXPECT_TRUE(Draws().empty()) << "level 0 draws nothing";
    // Levels above the highest are clamped to it.
    ring->Set_LOD_Level(99);
    EXPECT_EQ(ring->Get_LOD_Level(), 20);
    ring->Release_Ref();
}

TEST_F(RingRenderObjTest, LodValuesFollowTheCostOfEachLevel)
{
    RingRenderObjClass* ring = Make(Ring("Lod"));
    Matrix3D ahead;
    ahead.Set_Translation(Vector3(0.0f, 0.0f, -10.0f));
    ring->Set_Transform(ahead);
    CameraClass view;
    view.Set_View_Plane(1.0471976f, 1.0471976f);
    // There is one value more than there are levels: 21 levels, then the closing -1 at index 21.
    float values[22] = {};
    float costs[21] = {};
    EXPECT_EQ(ring->Fill_LOD_Cost_Arrays(view, values, costs), 0);
    EXPECT_FLOAT_EQ(costs[0], 0.000001f);
    EXPECT_FLOAT_EQ(costs[1], 20.0f);
    EXPECT_FLOAT_EQ(costs[20], 96.0f);
    EXPECT_FLOAT_EQ(values[0], 3.4028235e38f);
    EXPECT_FLOAT_EQ(values[21], -1.0f);
    // values[k] = (1 - 0.5 / c^2) x size x bias / c: the same size x bias from every level.
    const float first = values[1] * 20.0f / (1.0f - 0.5f / 400.0f);
    for (int k = 2; k <= 20; ++k)
        EXPECT_NEAR(values[k] * costs[k] / (1.0f - 0.5f / (costs[k] * costs[k])), first, 1e-4f * first) << k;
    EXPECT_GT(values[1], values[20]) << "cheaper levels are worth more per polygon";
    ring->Set_LOD_Bias(-2.0f);
    EXPECT_FLOAT_EQ(ring->Get_LOD_Bias(), 0.0f) << "never negative";
    ring->Release_Ref();
}

TEST_F(RingRenderObjTest, ChannelsLoopHoldAndStepAtEqualTimes)
{
    // Alpha 1 -> 0 over the first half, then a step at 0.5 from 0 to 0.8 and a hold.
    const std::vector<ChunkNode> channels = {
        Primitive_Channel_Chunk(3, {{1.0f, 0.0f}, {0.0f, 0.5f}, {0.8f, 0.5f}, {0.8f, 1.0f}})};
    RingRecord looping = Ring("Looping");
    looping.Attributes = RingRecord::LOOPING;
    RingRenderObjClass* ring = Make(looping, channels);
    ring->Set_Hidden(false); // visible: starts animating from time 0
    ASSERT_TRUE(ring->Is_Animating());
    YY3D::Sync(4000); // 3000 ms of a 2 s pass: 1.5, less one pass
    ring->Animate();
    EXPECT_FLOAT_EQ(ring->Get_Animation_Time(), 0.5f);
    EXPECT_FLOAT_EQ(ring->Get_Alpha(), 0.8f) << "the step to the later key";
    // A reference into the ring, valid only until the ring is released below.
    auto& alpha = ring->Alpha_Channel();
    // The times cover both ends, the step and values outside the keys; a division by the
    // zero-length segment would show up as an infinite or undefined result.
    for (float t : {0.0f, 0.25f, 0.49999f, 0.5f, 0.75f, 1.0f, 5.0f, -1.0f})
        EXPECT_TRUE(std::isfinite(alpha.Evaluate(t))) << t;
    EXPECT_FLOAT_EQ(alpha.Evaluate(0.25f), 0.5f);
    // This 0.8 lies on the falling first segment, 1 - 0.1 / 0.5, and is not the held last key of
    // the same value.
    EXPECT_FLOAT_EQ(alpha.Evaluate(0.1f), 0.8f) << "walks back from the remembered segment";
    ring->Release_Ref();

    RingRenderObjClass* held = Make(Ring("Held"), channels);
    held->Set_Hidden(false);
    // Again 3000 ms of a 2 s pass, but without the looping attribute the time stays at 1.5, beyond
    // the last key.
    YY3D::Sync(7000);
    held->Animate();
    EXPECT_FLOAT_EQ(held->Get_Animation_Time(), 1.5f) << "no looping";
    EXPECT_FLOAT_EQ(held->Get_Alpha(), 0.8f) << "the last key held";
    // Hiding stops the animation and rewinds it, so the next showing begins at time 0.
    held->Set_Hidden(true);
    EXPECT_FALSE(held->Is_Animating());
    EXPECT_FLOAT_EQ(held->Get_Animation_Time(), 0.0f);
    held->Release_Ref();

    RingRecord pinned = Ring("Pinned");
    // A zero duration cannot be used to turn elapsed time into a fraction, so the time takes a
    // fixed value.
    pinned.Duration = 0.0f;
    RingRenderObjClass* still = Make(pinned, {Primitive_Channel_Chunk(3, {{1.0f, 0.0f}})});
    still->Set_Hidden(false);
    still->Animate();
    EXPECT_FLOAT_EQ(still->Get_Animation_Time(), 1.0f) << "duration 0 pins the time at 1";
    EXPECT_FLOAT_EQ(still->Get_Alpha(), 1.0f) << "one key holds at every time";
    still->Release_Ref();

    // Before the first key: one key, and two keys at one time, would divide by a zero span.
    LERPAnimationChannelClass<float> single;
    single.Add_Key(0.7f, 0.5f);
    EXPECT_FLOAT_EQ(single.Evaluate(0.25f), 0.7f);
    LERPAnimationChannelClass<Vector2> equal;
    equal.Add_Key(Vector2(1.0f, 1.0f), 0.5f);
    equal.Add_Key(Vector2(3.0f, 5.0f), 0.5f);
    equal.Add_Key(Vector2(0.0f, 0.0f), 1.0f);
    // Time 0.25 lies before both keys at 0.5, and the result is the second of them, not the first.
    EXPECT_EQ(equal.Evaluate(0.25f), Vector2(3.0f, 5.0f)) << "a step to the later key";

    // Decreasing times are refused with the reason.
    EXPECT_EQ(Load_Prototype(
                  loader, Ring_Chunk(Ring("Backwards"), {Primitive_Channel_Chunk(3, {{1.0f, 0.5f}, {0.0f, 0.25f}})})),
              nullptr);
    // Must stop the test when null, because the next line builds a std::string from the pointer.
    ASSERT_NE(loader.Last_Failure(), nullptr);
    EXPECT_NE(std::string(loader.Last_Failure()).find("decrease"), std::string::npos);
}

TEST_F(RingRenderObjTest, ScaleKeysTilingAndExtent)
{
    RingRecord record = Ring("Scaled");
    // Each key here is X, Y and then the time. Channel 4 feeds the inner scale and channel 5 the
    // outer.
    const std::vector<ChunkNode> channels = {Primitive_Channel_Chunk(4, {{1.0f, 2.0f, 0.0f}, {3.0f, 4.0f, 1.0f}}),
                                             Primitive_Channel_Chunk(5, {{1.0f, 1.0f, 0.0f}})};
    RingRenderObjClass* ring = Make(record, channels);
    EXPECT_EQ(ring->Get_Local_Extent(), Vector3(2.0f, 3.0f, 0.0f)) << "the outer radius replaces the extent";
    // A factor of 1 has to leave the keys as they were.
    ring->Scale(1.0f);
    EXPECT_EQ(ring->Inner_Scale_Channel().Get_Key(1).Val, Vector2(3.0f, 4.0f));
    ring->Scale(2.0f);
    EXPECT_EQ(ring->Get_Inner_Scale(), Vector2(2.0f, 2.0f));
    EXPECT_EQ(ring->Get_Outer_Scale(), Vector2(2.0f, 2.0f));
    // Scaling multiplies the stored keys as well as the current scales; otherwise the next
    // animation step would bring the old size back.
    EXPECT_EQ(ring->Inner_Scale_Channel().Get_Key(1).Val, Vector2(6.0f, 8.0f));
    EXPECT_FLOAT_EQ(ring->Inner_Scale_Channel().Get_Key(1).Time, 1.0f) << "times stay";
    EXPECT_EQ(ring->Get_Inner_Radius(), Vector2(0.5f, 0.5f)) << "radii stay";

    // The tiling rewrites the shared coordinates only when it changes.
    RingMeshLevel& level = RingRenderObjClass::Get_Level(20);
    level.Set_Tiling(3);
    EXPECT_EQ(level.CachedTiling, 3);
    // Vertices come in inner and outer pairs, so index 2 begins the second pair, one of 48
    // segments along: 3 / 48.
    EXPECT_FLOAT_EQ(level.UV[2].X, 3.0f / 48.0f);
    // A planted value that survives only if the next call skips the rewrite.
    level.UV[2].X = 9.0f;
    level.Set_Tiling(3);
    EXPECT_FLOAT_EQ(level.UV[2].X, 9.0f) << "same tiling: not rewritten";
    // A different tiling rewrites the coordinates, which also removes the planted value from the
    // shared level.
    level.Set_Tiling(6);
    EXPECT_FLOAT_EQ(level.UV[2].X, 6.0f / 48.0f);
    EXPECT_FLOAT_EQ(level.UV[3].Y, 1.0f);
    ring->Release_Ref();
}

TEST_F(RingRenderObjTest, AdditiveRingsCarryAlphaInTheirColour)
{
    RingRecord record = Ring("Additive");
    record.Alpha = 0.5f;
    RingRenderObjClass* ring = Make(record);
    // Clears the three-bit field that starts at bit 5 and writes 1 into it, leaving the rest of
    // the shader word alone.
    ring->Set_Shader_Word((ring->Get_Shader_Word() & ~(7u << 5)) | (1u << 5)); // destination blend one
    ring->Render(info);
    // Blended rings may wait in the sorting renderer, so it is flushed before the draws are read.
    SortingRendererClass::Flush();
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_FALSE(draws.empty());
    ASSERT_FALSE(draws[0].vertices.empty());
    // White times alpha 0.5 is 127.5 per channel, cut to 0x7F. The alpha byte stays at 0xFF
    // because the fading is already in the colour.
    EXPECT_EQ(draws[0].vertices[0].colour, 0xFF7F7F7Fu);
    ring->Release_Ref();
}

class SphereRenderObjTest : public LineDrawTest {
protected:
    // Like the ring's version: null for a refused record, otherwise a sphere that the caller must
    // release.
    SphereRenderObjClass* Make(const SphereRecord& record, const std::vector<ChunkNode>& channels = {})
    {
        PrototypePtr prototype(Load_Prototype(loader, Sphere_Chunk(record, channels)));
        return prototype != nullptr ? static_cast<SphereRenderObjClass*>(prototype->Create()) : nullptr;
    }

    SphereLoaderClass loader;
    CameraClass camera;
    RenderInfoClass info{camera};
};

TEST_F(SphereRenderObjTest, LevelsHoldTheirTriangleAndVertexCounts)
{
    struct Case {
        int32_t level;
        int32_t triangles;
        int32_t vertices;
    };
    for (const Case& c : {Case{1, 98, 58}, Case{10, 512, 274}}) {
        const SphereMeshLevel& level = SphereRenderObjClass::Get_Level(c.level);
        EXPECT_EQ(level.TriangleCount, c.triangles);
        EXPECT_EQ(level.VertexCount, c.vertices);
        EXPECT_EQ(level.Triangles.size(), size_t(3 * c.triangles)) << "every triangle built";
        // An index at or beyond the vertex count would read outside the vertex data when drawn.
        for (uint16_t index : level.Triangles)
            ASSERT_LT(index, uint16_t(c.vertices));
    }
    SphereRenderObjClass* sphere = Make(Sphere("Dome"));
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->Get_LOD_Count(), 11);
    // A new sphere starts at its highest level, 10, which has 512 triangles.
    EXPECT_EQ(sphere->Get_Polygon_Count(), 512);
    EXPECT_TRUE(sphere->Is_Animating()) << "from construction";
    sphere->Render(info);
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].triangleCount, 512u);
    sphere->Release_Ref();
}

TEST_F(SphereRenderObjTest, AlphaVectorValuesInverseAndAdditive)
{
    // A level of its own, so the values planted below cannot reach the shared ones.
    SphereMeshLevel level;
    level.Generate(1.0f, 8, 8);
    // Normal (0, 0, 1) is vertex 0; find the vertex whose normal lies nearest (1, 0, 0).
    size_t side = 0;
    for (size_t v = 0; v < level.Normals.size(); ++v)
        if (level.Normals[v].X > level.Normals[side].X)
            side = v;
    // The coarse grid need not hit the X axis exactly, so the checks below use the normal actually
    // found instead of 1.
    ASSERT_GT(level.Normals[side].X, 0.9f);
    const AlphaVectorStruct standard;
    level.Set_Alpha_Vector(standard, false, false, true);
    EXPECT_FLOAT_EQ(level.Colours[0].W, 1.0f) << "across the axis: opaque";
    EXPECT_NEAR(level.Colours[side].W, 1.0f - level.Normals[side].X, 1e-5f) << "along the axis: faded";
    EXPECT_EQ(level.Colours[0].X, 1.0f);
    // The alpha vector is the same as before; the changed inverse flag alone is enough to
    // recompute the colours.
    level.Set_Alpha_Vector(standard, true, false, false);
    EXPECT_FLOAT_EQ(level.Colours[0].W, 0.0f) << "inverse";
    EXPECT_NEAR(level.Colours[side].W, level.Normals[side].X, 1e-5f);
    level.Set_Alpha_Vector(standard, true, true, false);
    EXPECT_FLOAT_EQ(level.Colours[0].W, 0.0f) << "additive: alpha 0";
    EXPECT_NEAR(level.Colours[side].X, level.Normals[side].X, 1e-5f) << "additive: the value in the colour";

    // A change of w alone does not refresh.
    level.Colours[0].X = 0.5f;
    AlphaVectorStruct onlyW = standard;
    onlyW.Rotation.W = 0.5f;
    level.Set_Alpha_Vector(onlyW, true, true, false);
    EXPECT_FLOAT_EQ(level.Colours[0].X, 0.5f);
    AlphaVectorStruct brighter = standard;
    brighter.Intensity = 0.5f;
    level.Set_Alpha_Vector(brighter, true, true, false);
    // Vertex 0 lies across the axis and is worth 0 at any intensity, so reading 0 proves that the
    // planted 0.5 was overwritten.
    EXPECT_FLOAT_EQ(level.Colours[0].X, 0.0f) << "intensity changed: refreshed";
}

TEST_F(SphereRenderObjTest, BoundsFollowExtentTimesScale)
{
    SphereRenderObjClass* sphere = Make(Sphere("Wide"), {Primitive_Channel_Chunk(4, {{1, 1, 1, 0}, {2, 2, 2, 1}})});
    sphere->Set_Position(Vector3(1.0f, 0.0f, 0.0f));
    const AxisBoxClass& box = sphere->Get_Bounding_Box();
    // Extent 2 times the record's scale (3, 1, 1). The channel's first key of 1 would have given 2
    // along X.
    EXPECT_EQ(box.Extent, Vector3(6.0f, 2.0f, 2.0f));
    EXPECT_EQ(box.Center, Vector3(1.0f, 0.0f, 0.0f));
    // The sphere encloses the corners of the box: the root of 36 + 4 + 4 is about 6.633.
    EXPECT_NEAR(sphere->Get_Bounding_Sphere().Radius, 6.633f, 1e-3f);
    sphere->Scale(1.0f);
    EXPECT_EQ(sphere->Get_Sphere_Scale(), Vector3(3.0f, 1.0f, 1.0f));
    sphere->Scale_Non_Uniform(2.0f, 1.0f, 1.0f);
    EXPECT_EQ(sphere->Get_Sphere_Scale(), Vector3(6.0f, 1.0f, 1.0f));
    // The factors apply per axis to the keys too: (2, 2, 2) becomes (4, 2, 2).
    EXPECT_EQ(sphere->Scale_Channel().Get_Key(1).Val, Vector3(4.0f, 2.0f, 2.0f));
    sphere->Release_Ref();
}

TEST(PrimitiveChannelTest, SavedKeysLoadBackAsTheyWere)
{
    AlphaVectorChannel saved;
    AlphaVectorStruct turned;
    // A quarter turn about Z, since the sine and cosine of 45 degrees, half the angle, are both
    // 0.7071.
    turned.Rotation = Quaternion(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    turned.Intensity = 2.0f;
    saved.Add_Key(AlphaVectorStruct{}, 0.0f);
    saved.Add_Key(turned, 1.0f);
    Tests::MemoryFileClass file({}, "channel.y3d");
    file.Open(FileClass::WRITE);
    ChunkWriterClass writer(&file);
    // Save writes into a chunk the caller has opened, and Load below likewise expects the reader
    // to have entered it.
    ASSERT_TRUE(writer.Start_Chunk(5));
    EXPECT_TRUE(saved.Save(writer));
    ASSERT_TRUE(writer.Finish_Chunk());

    Tests::MemoryFileClass in(file.Data(), "channel.y3d");
    in.Open();
    ChunkReaderClass reader(&in);
    ASSERT_TRUE(reader.Next_Chunk());
    AlphaVectorChannel loaded;
    ASSERT_TRUE(loaded.Load(reader));
    ASSERT_EQ(loaded.Get_Key_Count(), 2);
    EXPECT_FLOAT_EQ(loaded.Get_Key(1).Val.Rotation.Z, 0.70710677f);
    EXPECT_FLOAT_EQ(loaded.Get_Key(1).Val.Intensity, 2.0f);
    EXPECT_FLOAT_EQ(loaded.Get_Key(1).Time, 1.0f);
    // Halfway: the intensity linearly, the rotation along the arc (45 degrees about z).
    const AlphaVectorStruct half = loaded.Evaluate(0.5f);
    // The default intensity is 1, so halfway to 2 is 1.5.
    EXPECT_NEAR(half.Intensity, 1.5f, 1e-5f);
    // These are the sine and cosine of 22.5 degrees. Mixing the components linearly would give
    // about 0.354 and 0.854, well outside the tolerance.
    EXPECT_NEAR(half.Rotation.Z, 0.38268343f, 1e-3f);
    EXPECT_NEAR(half.Rotation.W, 0.92387953f, 1e-3f);
}
