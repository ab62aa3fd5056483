// The 2D renderer over a recording render core at 800 × 600: coordinate ranges and the half-pixel
// bias, the primitives in device units, and what Render sends (nothing when hidden or empty, the
// vertices through the dynamic buffers, the grey-scale stage set-up).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace {

// Drives a Render2DClass over the fixture's recording core and checks both sides of it: the
// vertices, indices, colours and shader word that the renderer holds, and the calls that reach the
// core when Render runs. SetUp puts the static screen resolution and bias into a known state,
// because those settings belong to the class and outlive a single renderer. Calls are looked up by
// slot number, with slot 46 carrying the draw and slot 44 the vertex buffer binding. A test that
// cares about one Render alone clears the call record just before it.
class Render2D : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3DFrame::SetUp();
        Render2DClass::Set_Screen_Resolution(RectClass(0, 0, 800, 600));
        Render2DClass::Enable_Pixel_Bias(false);
    }
    void TearDown() override
    {
        // The bias is a static switch, so leaving it on would shift the vertices of whatever test
        // runs next.
        Render2DClass::Enable_Pixel_Bias(false);
        YY3DFrame::TearDown();
    }

    // Looks for the exact stage, state and value among the recorded calls of slot 35. A match
    // anywhere in the record counts, so a later call that overwrites the state does not turn the
    // answer to false.
    bool Stage_State_Sent(uint32_t stage, uint32_t state, uint32_t value) const
    {
        for (const RecordedCall& call : core.Calls_Of(35))
            if (call.args[0] == stage && call.args[1] == state && call.args[2] == value)
                return true;
        return false;
    }
    // The same search for render states, which are recorded in slot 33 with the state first and
    // the value second.
    bool Render_State_Sent(uint32_t state, uint32_t value) const
    {
        for (const RecordedCall& call : core.Calls_Of(33))
            if (call.args[0] == state && call.args[1] == value)
                return true;
        return false;
    }
};

// A range under which caller units are device units.
const RectClass Device_Units(-1.0f, 1.0f, 1.0f, -1.0f);

// The tolerance has to stay far below the half-pixel shift of 0.00125 that the bias test looks
// for, while still allowing for rounding in the expected decimals.
void Expect_Point(const Vector2& actual, float x, float y)
{
    EXPECT_NEAR(actual.X, x, 1e-5f);
    EXPECT_NEAR(actual.Y, y, 1e-5f);
}

TEST_F(Render2D, RangesMapCornersAndTheBiasShiftsHalfAPixel)
{
    Render2DClass renderer;
    renderer.Set_Coordinate_Range(RectClass(0, 0, 800, 600));
    Expect_Point(renderer.Convert({0, 0}), -1.0f, 1.0f);
    Expect_Point(renderer.Convert({800, 600}), 1.0f, -1.0f);

    Render2DClass::Enable_Pixel_Bias(true);
    // The range was set while the bias was off, so the renderer has to take in the changed static
    // switch before Convert is asked again.
    renderer.Update_Bias();
    // Two device units span 800 pixels across and 600 down, so half a pixel is 1/800 = 0.00125 in
    // x and 1/600 = 0.0016667 in y. The corner moves left and up by that much.
    Expect_Point(renderer.Convert({0, 0}), -1.00125f, 1.0016667f);
    // A renderer that takes no part in the bias keeps the plain offset.
    renderer.Use_Pixel_Bias(false);
    renderer.Reset();
    Expect_Point(renderer.Convert({0, 0}), -1.0f, 1.0f);
}

TEST_F(Render2D, LinesAreQuadsAcrossTheirDirection)
{
    Render2DClass renderer;
    renderer.Set_Coordinate_Range(Device_Units);
    // The line runs along x, so its width of 2 is laid out along y, one unit to each side.
    // Vertices 0 and 1 sit at the start and take the first colour, 2 and 3 sit at the end and take
    // the second.
    renderer.Add_Line({0, 0}, {10, 0}, 2.0f, 0xFF0000FFu, 0xFF00FF00u);
    ASSERT_EQ(renderer.Vertex_Count(), 4);
    Expect_Point(renderer.Vertex(0), 0, -1);
    Expect_Point(renderer.Vertex(1), 0, 1);
    Expect_Point(renderer.Vertex(2), 10, -1);
    Expect_Point(renderer.Vertex(3), 10, 1);
    EXPECT_EQ(renderer.Colour(1), 0xFF0000FFu);
    EXPECT_EQ(renderer.Colour(2), 0xFF00FF00u);

    // Coinciding ends: a degenerate quad, no division by zero.
    renderer.Reset();
    // With no direction to widen across, all four vertices fall on the point itself. The result
    // also shows that the coordinate range survives Reset, since (3, 4) still comes out unscaled.
    renderer.Add_Line({3, 4}, {3, 4}, 2.0f);
    ASSERT_EQ(renderer.Vertex_Count(), 4);
    for (int i = 0; i < 4; ++i)
        Expect_Point(renderer.Vertex(i), 3, 4);
}

// Flipping y mirrors a triangle and so reverses its winding. The renderer makes up for that by
// swapping the first two indices, which is why the two ranges expect opposite orders.
TEST_F(Render2D, QuadIndicesFaceTheViewerUnderEitherRange)
{
    // Under a range with y flipped (screen pixels) and one without (device units).
    const std::tuple<RectClass, uint16_t, uint16_t> cases[] = {
        {RectClass(0, 0, 800, 600), 0, 1},
        {Device_Units, 1, 0},
    };
    for (const auto& [range, first, second] : cases) {
        Render2DClass renderer;
        renderer.Set_Coordinate_Range(range);
        renderer.Add_Quad(RectClass(0, 0, 1, 1));
        // The second quad is the one examined: its six indices start at 6 and must be offset by
        // the four vertices of the first. In pixels they begin 4, 5 and in device units 5, 4.
        renderer.Add_Quad(RectClass(0, 0, 1, 1));
        ASSERT_EQ(renderer.Index_Count(), 12);
        EXPECT_EQ(renderer.Index(6), 4 + first);
        EXPECT_EQ(renderer.Index(7), 4 + second);
    }
}

TEST_F(Render2D, RectanglesWithAndWithoutBorder)
{
    Render2DClass renderer;
    renderer.Set_Coordinate_Range(Device_Units);
    // A border width of zero adds no border lines at all, so the fill's four vertices are the
    // first in the list. Vertex 0 is one corner of the rectangle and vertex 3 the opposite one.
    renderer.Add_Rect(RectClass(10, 10, 50, 30), 0.0f, 0xFF000000u, 0xFFFFFFFFu);
    ASSERT_EQ(renderer.Vertex_Count(), 4);
    EXPECT_EQ(renderer.Index_Count(), 6);
    Expect_Point(renderer.Vertex(0), 10, 10);
    Expect_Point(renderer.Vertex(3), 50, 30);

    renderer.Reset();
    renderer.Add_Rect(RectClass(10, 10, 50, 30), 2.0f, 0xFF000000u, 0xFFFFFFFFu);
    ASSERT_EQ(renderer.Vertex_Count(), 20); // four border lines, then the fill
    // The four border lines take vertices 0 to 15, so the fill begins at 16. With a border of 2 it
    // is inset by 3 units at the left and top (10 + 3) and by 1 at the right and bottom (50 - 1,
    // 30 - 1).
    Expect_Point(renderer.Vertex(16), 13, 13);
    Expect_Point(renderer.Vertex(19), 49, 29);
    EXPECT_EQ(renderer.Colour(0), 0xFF000000u);
    EXPECT_EQ(renderer.Colour(19), 0xFFFFFFFFu);
}

TEST_F(Render2D, HiddenOrEmptyRenderersSendNothing)
{
    Render2DClass renderer;
    renderer.Render();
    renderer.Add_Quad(RectClass(0, 0, 10, 10));
    renderer.Enable_Hidden(true);
    renderer.Render();
    // One check covers both renders, the first with nothing queued and the second with a quad held
    // back by the hidden flag.
    EXPECT_TRUE(core.calls.empty());
}

TEST_F(Render2D, RenderCopiesTheVerticesAndRestoresTheTransforms)
{
    Matrix4x4 projection;
    // The 3 marks this matrix as the caller's, since an identity would have 1 in that cell.
    projection[0][0] = 3.0f;
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, projection);
    core.Clear_Calls();

    Render2DClass renderer;
    renderer.Set_Coordinate_Range(Device_Units);
    renderer.Set_Z_Value(0.25f);
    renderer.Add_Quad(RectClass(-0.5f, 0.5f, 0.5f, -0.5f), RectClass(0.1f, 0.2f, 0.3f, 0.4f), 0x80FF8040u);
    renderer.Render();

    ASSERT_EQ(core.Count(46), 1u);
    const RecordedCall draw = core.Calls_Of(46)[0];
    EXPECT_EQ(draw.args[3], 4u); // vertices
    // Six indices make the two triangles of the quad.
    EXPECT_EQ(draw.args[5], 2u); // triangles
    EXPECT_EQ(core.viewport.width, 800u);
    EXPECT_EQ(core.viewport.height, 600u);
    ASSERT_EQ(core.bufferCreations.size(), 2u);
    ASSERT_FALSE(core.locks.empty());
    // Each vertex takes 44 bytes, with the position at byte 0, the colour at 24 and the first
    // texture coordinates at 28. The copies below rely on these offsets.
    EXPECT_EQ(core.locks[0].size, 4u * 44u);
    // Calls with a null pointer are passed over, so this ends up as the last real vertex buffer
    // that was bound.
    const void* bound = nullptr;
    for (const RecordedCall& call : core.Calls_Of(44))
        if (call.pointer != nullptr)
            bound = call.pointer;
    ASSERT_NE(bound, nullptr);
    const std::vector<uint8_t>& bytes = core.Buffer_Bytes(static_cast<CoreBuffer*>(const_cast<void*>(bound)));
    float position[3];
    uint32_t colour = 0;
    float uv[2];
    // Byte 132 is the start of the fourth vertex, the corner at the right and bottom of both
    // rectangles. Reading from the buffer's beginning works because the buffer was created for
    // this render and this is the first range written to it.
    std::memcpy(position, &bytes[44 * 3], sizeof(position));
    std::memcpy(&colour, &bytes[44 * 3 + 24], 4);
    std::memcpy(uv, &bytes[44 * 3 + 28], sizeof(uv));
    EXPECT_FLOAT_EQ(position[0], 0.5f);
    EXPECT_FLOAT_EQ(position[1], -0.5f);
    EXPECT_FLOAT_EQ(position[2], 0.25f);
    EXPECT_EQ(colour, 0x80FF8040u);
    EXPECT_FLOAT_EQ(uv[0], 0.3f);
    EXPECT_FLOAT_EQ(uv[1], 0.4f);
    // The identity projection for the draw, then the caller's again.
    ASSERT_FALSE(core.transformsSent.empty());
    EXPECT_EQ(core.transformsSent.back().first, RenderDevice::TRANSFORM_PROJECTION);
    Matrix4x4 restored;
    // Reading the matrix back through the device layer shows that its own idea of the projection
    // was restored, not just what the core was sent.
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_PROJECTION, restored);
    EXPECT_FLOAT_EQ(restored[0][0], 3.0f);
}

// A redraw sends the primitives as they are at that moment: a new depth, a quad added after a
// render and a reset with other primitives all reach the buffer; an unchanged redraw sends the same.
TEST_F(Render2D, RedrawsSendThePrimitivesAsTheyAreNow)
{
    Render2DClass renderer;
    renderer.Set_Coordinate_Range(Device_Units);
    // The last vertex sent: its position and colour, and the number of vertices sent with it.
    struct Sent {
        float x, y, z;
        uint32_t colour;
        uint32_t vertices;
    };
    // Finds the last vertex written by combining the last vertex buffer bound with the last lock
    // that was not for indices. Successive renders may write to different parts of a dynamic
    // buffer, so the lock's offset is needed as well as its size.
    const auto lastSent = [this]() {
        const void* bound = nullptr;
        for (const RecordedCall& call : core.Calls_Of(44))
            if (call.pointer != nullptr)
                bound = call.pointer;
        uint32_t offset = 0, size = 0;
        for (const auto& lock : core.locks)
            if (!lock.index)
                offset = lock.offset, size = lock.size;
        // An all-zero result stands for nothing sent. The size test that follows also keeps the
        // unsigned subtraction of 44 from wrapping round.
        Sent sent{};
        if (bound == nullptr || size < 44u)
            return sent;
        const std::vector<uint8_t>& bytes = core.Buffer_Bytes(static_cast<CoreBuffer*>(const_cast<void*>(bound)));
        // For eight vertices the size is 352, so the last one starts 308 bytes into the locked
        // range.
        const uint8_t* last = &bytes[offset + size - 44u];
        std::memcpy(&sent.x, last, 4);
        std::memcpy(&sent.y, last + 4, 4);
        std::memcpy(&sent.z, last + 8, 4);
        std::memcpy(&sent.colour, last + 24, 4);
        sent.vertices = size / 44u;
        return sent;
    };
    const auto renderAndCheck = [&](const char* step, float x, float y, float z, uint32_t colour, uint32_t vertices) {
        // Emptying the record first means that a bound buffer found by lastSent can only come from
        // this render.
        core.Clear_Calls();
        renderer.Render();
        const Sent sent = lastSent();
        EXPECT_FLOAT_EQ(sent.x, x) << step;
        EXPECT_FLOAT_EQ(sent.y, y) << step;
        EXPECT_FLOAT_EQ(sent.z, z) << step;
        EXPECT_EQ(sent.colour, colour) << step;
        EXPECT_EQ(sent.vertices, vertices) << step;
    };

    renderer.Add_Quad(RectClass(-0.5f, 0.5f, 0.5f, -0.5f), 0xFF112233u);
    renderAndCheck("first render", 0.5f, -0.5f, 0.0f, 0xFF112233u, 4);
    renderAndCheck("unchanged redraw", 0.5f, -0.5f, 0.0f, 0xFF112233u, 4);
    // The quad is already queued, so the new depth must be applied at render time and not stored
    // with the primitive when it is added.
    renderer.Set_Z_Value(0.75f);
    renderAndCheck("new depth", 0.5f, -0.5f, 0.75f, 0xFF112233u, 4);
    // The last vertex now belongs to the new quad, and the count of 8 shows that the first one is
    // sent again with it.
    renderer.Add_Quad(RectClass(0.0f, 0.25f, 0.125f, 0.0f), 0xFF445566u);
    renderAndCheck("quad added", 0.125f, 0.0f, 0.75f, 0xFF445566u, 8);
    const Vector2 corners[3] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.625f}};
    // Reset drops the primitives but keeps the depth: the triangle is still expected at 0.75.
    renderer.Reset();
    renderer.Add_Tri(corners, corners, 0xFF778899u);
    renderAndCheck("reset, then a triangle", 0.0f, 0.625f, 0.75f, 0xFF778899u, 3);
}

TEST_F(Render2D, AlphaAndAdditiveEndGreyScale)
{
    Render2DClass renderer;
    EXPECT_EQ(renderer.Get_Shader()->Get_Bits(), Render2DClass::DEFAULT_SHADER);
    renderer.Enable_Grayscale(true);
    renderer.Enable_Alpha(false);
    EXPECT_FALSE(renderer.Is_Grayscale());
    EXPECT_EQ(renderer.Get_Shader()->Get_Src_Blend_Func(), ShaderClass::SRCBLEND_ONE);
    EXPECT_EQ(renderer.Get_Shader()->Get_Dst_Blend_Func(), ShaderClass::DSTBLEND_ZERO);
    // Grey scale is switched on again so that the additive setter is seen to end it by itself.
    renderer.Enable_Grayscale(true);
    renderer.Enable_Additive(true);
    EXPECT_FALSE(renderer.Is_Grayscale());
    EXPECT_EQ(renderer.Get_Shader()->Get_Dst_Blend_Func(), ShaderClass::DSTBLEND_ONE);
    renderer.Enable_Texturing(false);
    EXPECT_EQ(renderer.Get_Shader()->Get_Bits() & ShaderClass::TEXTURING, 0u);
}

TEST_F(Render2D, GreyScaleSendsItsStageSetUpAndForcesTheNextShader)
{
    Render2DClass renderer;
    renderer.Add_Quad(RectClass(0, 0, 10, 10));
    renderer.Enable_Grayscale(true);
    renderer.Render();
    // This value goes with grey scale alone, and the last check of the test relies on its absence
    // from an ordinary render.
    EXPECT_TRUE(Render_State_Sent(60, 0x80A5CA8Eu));
    EXPECT_TRUE(Render_State_Sent(14, 1)); // the opaque grey pass writes depth
    EXPECT_TRUE(Stage_State_Sent(0, 1, 25));
    EXPECT_TRUE(Stage_State_Sent(0, 2, 2));
    EXPECT_TRUE(Stage_State_Sent(0, 3, 0x23));
    EXPECT_TRUE(Stage_State_Sent(0, 26, 0x23));
    EXPECT_TRUE(Stage_State_Sent(1, 1, 24));
    EXPECT_TRUE(Stage_State_Sent(1, 2, 1));
    EXPECT_TRUE(Stage_State_Sent(1, 3, 3));
    // The device receives the grey-scale word in place of the renderer's own.
    EXPECT_EQ(RenderDevice::Get_Shader().Get_Bits(), Render2DClass::GRAYSCALE_SHADER);
    // The stage states above were set apart from the shader word. Leaving the shader invalidated
    // makes the next one apply in full, even if its word looks unchanged.
    EXPECT_TRUE(ShaderClass::Is_Invalidated());

    // Without grey scale the renderer's own word, and no texture factor.
    core.Clear_Calls();
    renderer.Enable_Grayscale(false);
    renderer.Render();
    EXPECT_EQ(RenderDevice::Get_Shader().Get_Bits(), Render2DClass::DEFAULT_SHADER);
    EXPECT_FALSE(Render_State_Sent(60, 0x80A5CA8Eu));
}

// What the asset manager's texture lookup was asked for, and the texture it hands out.
struct Lookup {
    std::string name;
    // Neither case expects 99, so the check cannot pass if the hook was not called.
    uint32_t mipLevels = 99;
    TextureClass* texture = nullptr;
};
// Global because the hook's lambda captures nothing and has no other way to pass on what it saw.
Lookup lookup;

TEST_F(Render2D, TexturesByNameComeFromTheAssetManager)
{
    hooks.getTexture = [](const char* name, uint32_t mipLevels, uint32_t, bool, bool, bool) -> TextureClass* {
        lookup.name = name;
        lookup.mipLevels = mipLevels;
        // The hook hands out a reference of its own, which the renderer has to drop once it holds
        // the texture.
        if (lookup.texture != nullptr)
            lookup.texture->Add_Ref();
        return lookup.texture;
    };
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    lookup = {};
    lookup.texture = new TextureClass(16, 16, 7, 1, TextureClass::POOL_MANAGED, false, true);
    const std::pair<bool, uint32_t> cases[] = {{false, 1}, {true, 0}};
    for (const auto& [mipmaps, levels] : cases) {
        Render2DClass::Set_Mipmap_Textures(mipmaps);
        // A new renderer for each case gives up its texture at the end of the round, so the count
        // is back to 1 before the next lookup.
        Render2DClass renderer;
        renderer.Set_Texture("Interface\\Button.tga");
        EXPECT_EQ(lookup.name, "Interface\\Button.tga");
        EXPECT_EQ(lookup.mipLevels, levels);
        EXPECT_EQ(renderer.Peek_Texture(), lookup.texture);
        // One reference is the test's from creation and one is the renderer's. A count of 3 would
        // mean that the hook's reference had leaked.
        EXPECT_EQ(lookup.texture->Num_Refs(), 2); // the lookup's own reference was dropped
    }
    Render2DClass::Set_Mipmap_Textures(false);
    lookup.texture->Release_Ref();
    // No name, or nothing found: no texture.
    Render2DClass renderer;
    renderer.Set_Texture("");
    lookup.texture = nullptr;
    renderer.Set_Texture("Missing.tga");
    EXPECT_EQ(renderer.Peek_Texture(), nullptr);
}

TEST_F(Render2D, ATexturesFilterRecordReachesItsSampler)
{
    auto* texture = new TextureClass(16, 16, 7, 1, TextureClass::POOL_MANAGED, false, true);
    ASSERT_NE(texture->Peek_Device_Texture(), nullptr);
    TextureFilterSettingsClass& filter = texture->Get_Filter();
    filter.MinFilter = filter.MagFilter = filter.MipFilter = 0;
    filter.UAddressMode = filter.VAddressMode = 1;
    Render2DClass renderer(texture);
    // From here the renderer's reference keeps the texture alive, and the pointer is still used
    // below.
    texture->Release_Ref();
    renderer.Add_Quad(RectClass(0, 0, 10, 10));
    renderer.Render();
    // Returns the last value sent to sampler 0 for a state. The all-ones default differs from each
    // expected value, including 0, so a state that was not sent fails its check.
    auto sampler = [&](uint32_t state) {
        uint32_t value = 0xFFFFFFFFu;
        for (const RecordedCall& call : core.Calls_Of(36))
            if (call.args[0] == 0 && call.args[1] == state)
                value = call.args[2];
        return value;
    };
    // The record's filter value 0 becomes 1 for minification and magnification but stays 0 for mip
    // filtering, and address mode 1 becomes 3. The record's numbers are translated, not passed
    // through.
    EXPECT_EQ(sampler(6), 1u); // minification: point
    EXPECT_EQ(sampler(5), 1u); // magnification: point
    EXPECT_EQ(sampler(7), 0u); // no mip filtering
    EXPECT_EQ(sampler(1), 3u); // clamp in U
    EXPECT_EQ(sampler(2), 3u); // and in V
    bool bound = false;
    for (const RecordedCall& call : core.Calls_Of(37))
        bound = bound || call.pointer == texture->Peek_Device_Texture();
    EXPECT_TRUE(bound);
}

} // namespace
