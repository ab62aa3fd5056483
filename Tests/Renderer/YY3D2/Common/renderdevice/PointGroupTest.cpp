// Point groups on a recording render core: the shader adjustment, orientation and frame tables,
// batches, the screen, ground and volume forms, and the choice between the vertex and sprite paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/LineDrawFixture.h"

namespace {

// Source blend 1, destination 0: blended for the sprite settings, not sorted.
constexpr uint32_t SOURCE_BLEND_WORD = (1u << 14) | 0x13;
// Source blend 0, destination 0: not blended, not sorted.
constexpr uint32_t NO_BLEND_WORD = 0x13;

} // namespace

// Extends the line-drawing fixture with one helper that loads a group's arrays. The tests set the
// group's shader, mode and flags, call Give_Points (or Set_Arrays directly), render, and then read
// what the recording core saw.
class PointGroupTest : public LineDrawTest {
protected:
    // `count` points along x, camera space, in the group's arrays (sizes and orientations optional).
    void Give_Points(PointGroupClass& group, int32_t count, const std::vector<float>& sizes = {},
                     const std::vector<uint8_t>& orientations = {}, const std::vector<uint8_t>& frames = {})
    {
        // Point i sits at (i, 0, 5), so a test can tell points apart by their x, and the first
        // point lies on the axis, where a quad's corners are just its scaled base corners.
        std::vector<Vector3> positions;
        for (int32_t i = 0; i < count; ++i)
            positions.emplace_back(float(i), 0.0f, 5.0f);
        auto* p = Share_Of(positions);
        // An empty vector becomes a null array rather than an array of length zero, so the group
        // falls back on its default size or orientation.
        auto* s = sizes.empty() ? nullptr : Share_Of(sizes);
        auto* o = orientations.empty() ? nullptr : Share_Of(orientations);
        auto* f = frames.empty() ? nullptr : Share_Of(frames);
        group.Set_Arrays(p, nullptr, nullptr, s, o, f, -1);
        // The helper gives up its own references at once. The tests render later, so the buffers
        // live on only through the references the group holds. Arrays left out are null and are
        // skipped.
        for (RefCountClass* buffer : std::initializer_list<RefCountClass*>{p, s, o, f})
            if (buffer != nullptr)
                buffer->Release_Ref();
    }
};

namespace {

// Reads the three-bit field at bits 10 to 12 from the group's own shader, not from a recorded
// draw, so it shows an adjustment only after Render has run.
uint32_t Gradient_Of(const PointGroupClass& group)
{
    return (group.Get_Shader().Get_Bits() >> 10) & 7u;
}

} // namespace

TEST_F(PointGroupTest, GradientBitsFollowTheDefaultColourAndTheTexture)
{
    // One texture serves the three cases. The test keeps its own reference until the loop is over,
    // because a group going out of scope must not be the last holder.
    auto* texture = new TextureClass(16, 16, 7, 1, TextureClass::POOL_MANAGED, false, true);
    struct Case {
        float alpha;
        bool textured;
        uint32_t gradient;
    };
    // The field is 0 only for a textured group with alpha exactly 1. Alpha 0.99 or a missing
    // texture is enough to make it 1.
    for (const Case& c : {Case{1.0f, true, 0}, Case{0.99f, true, 1}, Case{1.0f, false, 1}}) {
        PointGroupClass group;
        // The field starts at 7, a value that no case expects, so a Render that left the shader
        // alone would fail all three cases.
        group.Set_Shader(ShaderClass(OPAQUE_WORD | (7u << 10)));
        group.Set_Point_Alpha(c.alpha);
        group.Set_Texture(c.textured ? texture : nullptr);
        group.Set_Point_Size(1.0f);
        Give_Points(group, 1);
        group.Render();
        EXPECT_EQ(Gradient_Of(group), c.gradient) << "alpha " << c.alpha << " textured " << c.textured;
        // Bit 16 has to follow the presence of a texture, although the starting word is the same
        // in all cases.
        EXPECT_EQ((group.Get_Shader().Get_Bits() >> 16) & 1u, c.textured ? 1u : 0u);
        EXPECT_EQ(group.Get_Shader().Get_Bits() & (1u << 19), 0u);
    }
    texture->Release_Ref();
}

TEST_F(PointGroupTest, OrientationTurnsAndFramesWrapThroughTheMask)
{
    PointGroupClass group;
    group.Set_Shader(ShaderClass(OPAQUE_WORD));
    group.Set_Point_Mode(PointGroupClass::POINT_MODE_QUADS);
    // Exponent 1 means two cells along a row and four in the grid, so the frame number is masked
    // with 3: 5 & 3 = 1, which is column 1 of row 0.
    group.Set_Frame_Row_Exponent(1);
    group.Set_Billboard(true);
    // Orientations count 256 steps to a full turn, so 64 is a quarter. The corner (-0.5, 0.5)
    // turns to (-0.5, -0.5), and size 2 makes it (-1, -1).
    Give_Points(group, 1, {2.0f}, {64}, {5});
    group.Render();
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    // Base corners (-0.5, 0.5), (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5) turned a quarter, times 2.
    const float expected[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    // Frame 5 of a 2 x 2 grid is frame 1: the cell at u 0.5, v 0.
    const float uv[4][2] = {{0.5f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(draws[0].vertices[k].position.X, expected[k][0], 1e-3f) << k;
        EXPECT_NEAR(draws[0].vertices[k].position.Y, expected[k][1], 1e-3f) << k;
        // The turn acts on x and y only, so z must come through unchanged, while the turned
        // coordinates are allowed a small rounding error.
        EXPECT_FLOAT_EQ(draws[0].vertices[k].position.Z, 5.0f);
        EXPECT_FLOAT_EQ(draws[0].vertices[k].u, uv[k][0]) << k;
        EXPECT_FLOAT_EQ(draws[0].vertices[k].v, uv[k][1]) << k;
    }
    EXPECT_EQ(group.Get_Frame_Row_Exponent(), 1u);
    // An exponent above the limit is neither refused nor kept: 9 reads back as 4.
    group.Set_Frame_Row_Exponent(9);
    EXPECT_EQ(group.Get_Frame_Row_Exponent(), 4u);
}

TEST_F(PointGroupTest, ThousandPointsDrawInBatchesOfWholePoints)
{
    struct Case {
        int32_t mode;
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> triangles;
    };
    // A batch holds at most 2048 vertices and does not split a point. Quads fit 512 to a batch,
    // leaving 488 x 4 = 1952 vertices. Triangles fit 682 (2046 vertices, two places unused),
    // leaving 318 x 3 = 954.
    for (const Case& c : {Case{PointGroupClass::POINT_MODE_QUADS, {2048, 1952}, {1024, 976}},
                          Case{PointGroupClass::POINT_MODE_TRIANGLES, {2046, 954}, {682, 318}}}) {
        // The core outlives the loop body, so without this the draws of the quad case would be
        // counted again in the triangle case.
        core.Clear_Calls();
        PointGroupClass group;
        group.Set_Shader(ShaderClass(OPAQUE_WORD));
        group.Set_Point_Mode(c.mode);
        group.Set_Point_Size(0.5f);
        Give_Points(group, 1000);
        group.Render();
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> triangles;
        for (const RecordedDraw& draw : Draws()) {
            vertices.push_back(draw.vertexCount);
            triangles.push_back(draw.triangleCount);
        }
        // Comparing whole vectors checks the number of draws and their order as well as their
        // sizes.
        EXPECT_EQ(vertices, c.vertices) << "mode " << c.mode;
        EXPECT_EQ(triangles, c.triangles) << "mode " << c.mode;
    }
}

TEST_F(PointGroupTest, ScreenPointsUseTheSmallTriangleUpToSizeOne)
{
    struct Case {
        float size;
        float corners[3][2];
    };
    // One pixel is one unit: the rectangle spans the 800 x 600 device.
    for (const Case& c : {Case{1.0f, {{10.5f, 20.0f}, {11.0f, 21.0f}, {10.0f, 21.0f}}},
                          Case{1.01f, {{11.0f, 19.5f}, {12.7f, 22.0f}, {9.3f, 22.0f}}}}) {
        // Draws() must hold this case's draw alone, or the size check below fails on the second
        // pass.
        core.Clear_Calls();
        PointGroupClass group;
        group.Set_Shader(ShaderClass(OPAQUE_WORD));
        group.Set_Point_Mode(PointGroupClass::POINT_MODE_SCREEN);
        // The point is at pixel (10, 20). Up to size 1 the corners are offset from it by (0.5, 0),
        // (1, 1) and (0, 1); just above that the offsets are (1, -0.5), (2.7, 2) and (-0.7, 2).
        auto* positions = Share_Of(std::vector<Vector3>{{10.0f, 20.0f, 3.0f}});
        auto* sizes = Share_Of(std::vector<float>{c.size});
        group.Set_Arrays(positions, nullptr, nullptr, sizes, nullptr, nullptr, -1, 0.0f, 0.0f, 800.0f, 600.0f);
        positions->Release_Ref();
        sizes->Release_Ref();
        group.Render();
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].vertices.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(draws[0].vertices[k].position.X, c.corners[k][0], 1e-4f) << c.size << " corner " << k;
            EXPECT_NEAR(draws[0].vertices[k].position.Y, c.corners[k][1], 1e-4f) << c.size << " corner " << k;
            // The point was given z 3, but the screen form puts its vertices at z 2.
            EXPECT_FLOAT_EQ(draws[0].vertices[k].position.Z, 2.0f);
        }
    }
}

TEST_F(PointGroupTest, GroundQuadsAreTwiceAsWideAsCameraFacingOnes)
{
    float widths[2] = {};
    // Index 0 is the camera-facing quad and index 1 the ground quad. Apart from the billboard
    // setting the two groups are set up alike.
    for (int ground = 0; ground < 2; ++ground) {
        core.Clear_Calls();
        PointGroupClass group;
        group.Set_Shader(ShaderClass(OPAQUE_WORD));
        group.Set_Point_Mode(PointGroupClass::POINT_MODE_QUADS);
        group.Set_Billboard(ground == 0);
        // Orientation 0 keeps the sides along the axes, so the x extent equals the side. An eighth
        // of a turn would widen it by a factor of about 1.41 and spoil the comparison.
        Give_Points(group, 1, {3.0f}, {0});
        group.Render();
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        // The limits start far outside the quad, so the first vertex replaces both of them.
        float low = 1e9f;
        float high = -1e9f;
        for (const DrawnVertex& v : draws[0].vertices) {
            low = std::min(low, v.position.X);
            high = std::max(high, v.position.X);
        }
        widths[ground] = high - low;
    }
    EXPECT_NEAR(widths[0], 3.0f, 1e-4f);
    EXPECT_NEAR(widths[1], 6.0f, 1e-4f);
}

TEST_F(PointGroupTest, SpritePathSendsRecordsUnlessFramesArePerPoint)
{
    // Switched on for the whole test, the framed group at the end included, so that group's use of
    // the vertex path is not due to the switch being off.
    core.particleInstancing = true;
    struct Case {
        uint32_t word;
        uint8_t lighting;
    };
    // The two words differ in their source blend alone. The blended one must set the lighting
    // value of the sprite data to 1 and the other to 0, while the soft value stays 1 for both.
    for (const Case& c : {Case{SOURCE_BLEND_WORD, 1}, Case{NO_BLEND_WORD, 0}}) {
        core.Clear_Calls();
        PointGroupClass group;
        group.Set_Shader(ShaderClass(c.word));
        group.Set_Point_Mode(PointGroupClass::POINT_MODE_QUADS);
        group.Set_Flag(PointGroupClass::POINT_FLAG_WORLD_SPACE, true);
        group.Set_Billboard(true);
        group.Set_Point_Color(Vector3(1.0f, 0.0f, 0.0f));
        group.Set_Point_Alpha(0.5f);
        Give_Points(group, 3, {2.0f, 3.0f, 4.0f}, {0, 7, 200});
        group.Render();
        // Slot 138 is the sprite draw and slot 46 the draw of the vertex path. One call for three
        // points shows that they go out together.
        ASSERT_EQ(core.Count(138), 1u) << c.word;
        EXPECT_EQ(core.Count(46), 0u);
        EXPECT_EQ(core.calls[core.calls.size() - 1].slot, 138u);
        EXPECT_EQ(core.lastParticleData.lighting, c.lighting) << c.word;
        EXPECT_EQ(core.lastParticleData.soft, 1u);
        // A record takes 24 bytes, so three points make 72. This is asserted because the copy
        // below reads bytes 24 to 47.
        ASSERT_EQ(core.lastParticleRecords.size(), 3u * 24u);
        PointGroupClass::Sprite_Record record;
        // Takes the second record, that of the point at x 1 with size 3 and orientation 7, so a
        // wrong record stride shows up as wrong values.
        std::memcpy(&record, &core.lastParticleRecords[24], sizeof record);
        EXPECT_FLOAT_EQ(record.position[0], 1.0f);
        EXPECT_FLOAT_EQ(record.size, 3.0f);
        // The colour is packed as alpha, red, green, blue. Alpha 0.5 x 255 = 127.5 is cut to 127,
        // which is 0x7F, and red 1 becomes 0xFF.
        EXPECT_EQ(record.colour, 0x7FFF0000u);
        EXPECT_EQ(record.orientation, 7u);
    }
    EXPECT_EQ(core.particleTableA.size(), 512u);

    // A frame array keeps the group on the vertex path.
    core.Clear_Calls();
    PointGroupClass framed;
    framed.Set_Shader(ShaderClass(OPAQUE_WORD));
    framed.Set_Point_Mode(PointGroupClass::POINT_MODE_QUADS);
    framed.Set_Flag(PointGroupClass::POINT_FLAG_WORLD_SPACE, true);
    framed.Set_Billboard(true);
    Give_Points(framed, 3, {2.0f, 3.0f, 4.0f}, {}, {0, 1, 2});
    framed.Render();
    EXPECT_EQ(core.Count(138), 0u);
    EXPECT_EQ(core.Count(46), 1u);
}

TEST_F(PointGroupTest, VolumeWithoutSizesStepsByTheDefaultSize)
{
    CameraClass camera;
    Matrix3D at;
    at.Set_Translation(Vector3(0.0f, 0.0f, 10.0f));
    camera.Set_Transform(at);
    RenderInfoClass info(camera);
    PointGroupClass group;
    group.Set_Shader(ShaderClass(OPAQUE_WORD));
    group.Set_Point_Mode(PointGroupClass::POINT_MODE_TRIANGLES);
    group.Set_Flag(PointGroupClass::POINT_FLAG_WORLD_SPACE, true);
    group.Set_Billboard(true);
    // With no size array the default size enters the layer step. A default of 1 would halve the
    // distance checked below to 0.05.
    group.Set_Point_Size(2.0f);
    auto* positions = Share_Of(std::vector<Vector3>{{0.0f, 0.0f, 0.0f}});
    group.Set_Arrays(positions, nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    positions->Release_Ref();
    // Two layers are asked for, and each comes out as a draw of its own, the unmoved one first.
    group.Render_Volume(info, 2);
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_FALSE(draws[1].vertices.empty());
    // Layer 1 moves 1 x 2 x 0.1 / 2 toward the camera (the view is the identity).
    EXPECT_FLOAT_EQ(draws[0].vertices[0].position.Z, 0.0f);
    EXPECT_NEAR(draws[1].vertices[0].position.Z, 0.1f, 1e-6f);
}

TEST_F(PointGroupTest, SpecialisedLoopsMatchThePerPointLoop)
{
    std::vector<Vector3> positions;
    std::vector<float> sizes;
    std::vector<uint8_t> orientations;
    // 37 is not a multiple of 2, 4 or 8, so a loop working in blocks would be left with a
    // remainder. The differing periods (5, 3 and 7) vary the mix of position and size from point
    // to point.
    for (int i = 0; i < 37; ++i) {
        positions.emplace_back(float(i) * 0.5f, float(i % 5), 4.0f + float(i % 3));
        sizes.push_back(0.25f + float(i % 7));
        // The product wraps at 256, which spreads the orientations over the full turn: point 9
        // gives 261, stored as 5.
        orientations.push_back(uint8_t(i * 29));
    }
    Matrix4x4 view;
    view[0][3] = 2.0f;
    for (int32_t mode = 0; mode < 3; ++mode) {
        // Used as two bits: bit 0 supplies the sizes and bit 1 the orientations. With three modes
        // and two billboard settings this makes 24 combinations.
        for (int arrays = 0; arrays < 4; ++arrays) {
            for (int billboard = 0; billboard < 2; ++billboard) {
                PointGroupClass group;
                group.Set_Point_Mode(mode);
                group.Set_Billboard(billboard != 0);
                // The default size and orientation matter in the combinations whose array is null.
                // Neither is a value that would leave the shape unscaled or unturned.
                group.Set_Point_Size(1.5f);
                group.Set_Point_Orientation(40);
                PointGroupClass::PointArrays points;
                points.positions = positions.data();
                points.sizes = (arrays & 1) != 0 ? sizes.data() : nullptr;
                points.orientations = (arrays & 2) != 0 ? orientations.data() : nullptr;
                points.count = points.positionCount = int32_t(positions.size());
                const PointGroupClass::GeneratedVertices fast = group.Update_Arrays(points, view);
                // The result holds only a pointer and a count, and the second call on the same
                // group may reuse the storage behind them, so the positions are copied out first.
                const std::vector<Vector3> generated(fast.positions, fast.positions + fast.vertexCount);
                // The last argument forces the general per-point loop, whose output serves as the
                // reference.
                const PointGroupClass::GeneratedVertices slow = group.Update_Arrays(points, view, true);
                // Equal counts are asserted first, because the loop below indexes the copy up to
                // the slow count.
                ASSERT_EQ(fast.vertexCount, slow.vertexCount);
                for (uint32_t v = 0; v < slow.vertexCount; ++v)
                    ASSERT_EQ(generated[v], slow.positions[v])
                        << "mode " << mode << " arrays " << arrays << " vertex " << v;
            }
        }
    }
}

TEST_F(PointGroupTest, AssetManagerFillsTheDeviceLayerEntries)
{
    // Empties the table first, so that the entries found below can only have come from the
    // manager's construction.
    RenderDevice::Set_Device_Layer_Hooks({});
    {
        YY3DAssetManager manager;
        const DeviceLayerHooks& hooks = RenderDevice::Get_Device_Layer_Hooks();
        EXPECT_EQ(hooks.buildPointGroups, &Init_Point_Group_Tables);
        EXPECT_EQ(hooks.releasePointGroups, &Release_Point_Group_Tables);
    }
    // The reference declared in the block is out of scope here. This name is the fixture's own
    // table, put back once the manager is gone.
    RenderDevice::Set_Device_Layer_Hooks(hooks);
}
