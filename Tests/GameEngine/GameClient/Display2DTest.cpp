// The display's 2D drawing over the 2D renderer on a recording render core at 800 × 600: what each
// operation puts into the renderer (read back in screen pixels) and how many draws it sends.
#include <gtest/gtest.h>

#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"
#include "Tests/Support/TestDisplay2D.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t DRAW_INDEXED = 46; // the render core's indexed draw
// Width and height must match both the screen resolution set in SetUp and the size given to the
// test display, since the captured coordinates are scaled back to pixels with them.
constexpr float WIDTH = 800.0f;
constexpr float HEIGHT = 600.0f;

struct Vertex {
    float x;
    float y;
    float u;
    float v;
};

// What one render of the renderer held: vertices in screen pixels, triangles as index triples.
struct Batch {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    RectClass bounds() const
    {
        // The box starts inside out, so the first vertex replaces all four sides. Without vertices
        // the inverted box is returned as it is.
        RectClass box(1e9f, 1e9f, -1e9f, -1e9f);
        for (const Vertex& v : vertices)
            box = RectClass(std::min(box.Left, v.x), std::min(box.Top, v.y), std::max(box.Right, v.x),
                            std::max(box.Bottom, v.y));
        return box;
    }
    // Screen area of the triangles; a triangle that faces away counts negative.
    float facingArea() const
    {
        // Sums signed areas, so a reversed triangle lowers the total and an overlapping one raises
        // it. Example: (0, 0), (0, 10), (10, 0) has the cross product 0 * 0 - 10 * 10 = -100 and
        // adds 50. An incomplete triple at the end is ignored.
        float area = 0.0f;
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vertex& a = vertices[indices[i]];
            const Vertex& b = vertices[indices[i + 1]];
            const Vertex& c = vertices[indices[i + 2]];
            // Screen y runs down: a front face turns counter-clockwise there (negative cross).
            area -= 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        }
        return area;
    }
    // The texture coordinate at a screen corner.
    const Vertex* at(float x, float y) const
    {
        // Positions match within a thousandth of a pixel, and the first match wins if several
        // vertices share the place. The pointer refers into this batch and is valid only as long
        // as its vertices are.
        for (const Vertex& v : vertices)
            if (std::fabs(v.x - x) < 1e-3f && std::fabs(v.y - y) < 1e-3f)
                return &v;
        return nullptr;
    }
};

// Keeps what the renderer held each time it is reset.
class CapturingRender2D : public Render2DClass {
public:
    std::vector<Batch> batches;

    // The copy must be taken before the base class clears the data. A reset with no indices adds
    // no batch, so repeated resets do not leave empty entries.
    void Reset() override
    {
        if (Index_Count() > 0) {
            Batch batch;
            // Positions are held from -1 to 1 with y upwards, and are turned into pixels with y
            // downwards. At 800 × 600, x = 0 becomes 400, y = 1 becomes 0 and y = -1 becomes 600.
            for (int i = 0; i < Vertex_Count(); ++i)
                batch.vertices.push_back(
                    {(Vertex(i).X + 1.0f) * WIDTH / 2.0f, (1.0f - Vertex(i).Y) * HEIGHT / 2.0f, UV(i).X, UV(i).Y});
            for (int i = 0; i < Index_Count(); ++i)
                batch.indices.push_back(Index(i));
            batches.push_back(std::move(batch));
        }
        Render2DClass::Reset();
    }
    // Every batch drawn so far, the last included.
    std::vector<Batch> take()
    {
        // The last drawing is still in the renderer, as it is captured only by a reset, so one is
        // forced here. The exchange then hands over the list and leaves it empty for the next
        // call.
        Reset();
        return std::exchange(batches, {});
    }
};

// Connects the display to the capturing renderer and the renderer to a recording core. A test
// draws through display and then calls drawn(), which yields the geometry and checks it against
// the number of draws that reached the core.
class Display2DTest : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3DFrame::SetUp();
        // The resolution fixes how pixels map to the renderer's coordinates. The pixel bias is
        // switched off so that the captured positions come back as the very pixels a test passed
        // in.
        Render2DClass::Set_Screen_Resolution(RectClass(0, 0, WIDTH, HEIGHT));
        Render2DClass::Enable_Pixel_Bias(false);
        display.setRenderer2D(&renderer);
    }
    void TearDown() override
    {
        // The display lets go of the renderer before the base fixture shuts down the render
        // device.
        display.setRenderer2D(nullptr);
        YY3DFrame::TearDown();
    }
    // The batches since the last call, checking that each was drawn once.
    std::vector<Batch> drawn()
    {
        // Taking the batches first flushes the last one. The count then fails if a batch was reset
        // without being drawn or was drawn twice, and clearing the calls starts the next count at
        // zero.
        std::vector<Batch> batches = renderer.take();
        EXPECT_EQ(core.Count(DRAW_INDEXED), batches.size());
        core.Clear_Calls();
        return batches;
    }

    CapturingRender2D renderer;
    Tests::TestDisplay2D display{800, 600};
};

void expectRect(const RectClass& actual, const RectClass& expected)
{
    EXPECT_NEAR(actual.Left, expected.Left, 1e-3f);
    EXPECT_NEAR(actual.Top, expected.Top, 1e-3f);
    EXPECT_NEAR(actual.Right, expected.Right, 1e-3f);
    EXPECT_NEAR(actual.Bottom, expected.Bottom, 1e-3f);
}

TEST_F(Display2DTest, ClocksFillTheirSweptOrRemainingPart)
{
    // A 40 × 20 rectangle at (100, 100): centre (120, 110), each quarter 200 square pixels.
    struct Case {
        bool remaining;
        int32_t percent;
        float area; // 0: nothing is drawn
        RectClass bounds;
    };
    // The ray moves along the edge in whole percents. Remaining 37: the ray has gone 12 of the 13
    // steps from the middle of the right edge (25) to the bottom-right corner (38), so 1/13 of
    // that 100-pixel triangle is left. With the other half of the quarter (100) and the whole left
    // side (400) this gives about 507.7. Swept 56 is 6 of 12 steps from the bottom centre, a
    // triangle of 10 × 10 / 2 = 50 beyond the right half.
    const Case cases[] = {
        {false, 0, 0, {}},
        {false, 101, 0, {}},
        {false, 100, 800, {100, 100, 140, 120}},
        {false, 25, 200, {120, 100, 140, 110}},      // exactly the top-right quarter
        {false, 12, 100, {120, 100, 140, 110}},      // the ray at the top-right corner
        {false, 56, 400 + 50, {110, 100, 140, 120}}, // half way to the bottom-left corner
        {true, 0, 800, {100, 100, 140, 120}},
        {true, 100, 0, {}},
        {true, -1, 0, {}},
        {true, 75, 200, {100, 100, 120, 110}}, // only the top-left quarter is left
        {true, 37, 100 * 1.0f / 13.0f + 100 + 400, {100, 100, 140, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remaining ? "remaining " : "swept ") + std::to_string(c.percent));
        if (c.remaining)
            display.drawRemainingPercentClock(100, 100, 40, 20, c.percent, 0xFF00FF00u);
        else
            display.drawPercentClock(100, 100, 40, 20, c.percent, 0xFF00FF00u);
        const std::vector<Batch> batches = drawn();
        // The exact comparison with zero is sound because the value is a literal from the table,
        // not a computed area.
        if (c.area == 0.0f) {
            EXPECT_TRUE(batches.empty());
            continue;
        }
        ASSERT_EQ(batches.size(), 1u);
        // The bounds alone would miss a gap, an overlap or a reversed triangle inside the
        // rectangle; the signed area shows them.
        EXPECT_NEAR(batches[0].facingArea(), c.area, 1e-2f);
        expectRect(batches[0].bounds(), c.bounds);
    }
}

TEST_F(Display2DTest, ImagesAreCutToTheClipRegionWithTheirTexture)
{
    const IRegion2D clip{{100, 100}, {200, 200}};
    // This region has no width, 100 to 100, though its height is normal; the next one has left and
    // right swapped.
    const IRegion2D empty{{100, 100}, {100, 200}};
    const IRegion2D inverted{{200, 100}, {100, 200}};
    struct Corner {
        float x, y, u, v;
    };
    struct Case {
        const char* name;
        bool clipping;
        IRegion2D region;
        RectClass image;
        bool rotated;
        // Only the listed corners are checked, so a case may name two opposite ones and leave out
        // the rest.
        std::vector<Corner> corners; // empty: nothing is drawn
    };
    // Texture coordinates of the picture: u 0.1..0.5, v 0.2..0.6.
    const Case cases[] = {
        {"left of", true, clip, {20, 120, 60, 160}, false, {}},
        {"right of", true, clip, {220, 120, 260, 160}, false, {}},
        {"above", true, clip, {120, 20, 160, 60}, false, {}},
        {"below", true, clip, {120, 220, 160, 260}, false, {}},
        {"touching the left edge", true, clip, {60, 120, 100, 160}, false, {}},
        {"half inside", true, clip, {50, 120, 150, 160}, false, {{100, 120, 0.3f, 0.2f}, {150, 160, 0.5f, 0.6f}}},
        {"empty region", true, empty, {120, 120, 160, 160}, false, {}},
        {"inverted region", true, inverted, {120, 120, 160, 160}, false, {}},
        // Regions inside the image: only the region's own test refuses them.
        {"inverted region inside the image", true, {{150, 150}, {130, 130}}, {120, 120, 160, 160}, false, {}},
        {"empty region inside the image", true, {{130, 130}, {130, 150}}, {120, 120, 160, 160}, false, {}},
        {"zero width", false, clip, {120, 120, 120, 160}, false, {}},
        {"zero height, clipped", true, clip, {120, 120, 160, 120}, false, {}},
        {"rotated",
         false,
         clip,
         {120, 120, 160, 160},
         true,
         {{120, 120, 0.5f, 0.2f}, {160, 120, 0.5f, 0.6f}, {120, 160, 0.1f, 0.2f}, {160, 160, 0.1f, 0.6f}}},
        {"rotated, half inside",
         true,
         clip,
         {50, 120, 150, 160},
         true,
         {{100, 120, 0.5f, 0.4f}, {150, 120, 0.5f, 0.6f}, {100, 160, 0.1f, 0.4f}, {150, 160, 0.1f, 0.6f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new image for each case keeps the rotated status from carrying over to the next.
        Image image;
        image.definition().uv = Region2D{{0.1f, 0.2f}, {0.5f, 0.6f}};
        if (c.rotated)
            image.setStatusBits(IMAGE_STATUS_ROTATED_90_CLOCKWISE);
        // Clipping is state of the display that outlasts a case, so each case sets it. Setting a
        // region also switches clipping on: clipped cases follow unclipped ones here without a
        // separate call.
        if (c.clipping)
            display.setClipRegion(c.region);
        else
            display.enableClipping(false);
        display.drawImage(&image, int32_t(c.image.Left), int32_t(c.image.Top), int32_t(c.image.Right),
                          int32_t(c.image.Bottom), 0xFF80FF80u, DRAW_IMAGE_ALPHA);
        const std::vector<Batch> batches = drawn();
        if (c.corners.empty()) {
            EXPECT_TRUE(batches.empty());
            continue;
        }
        // Stops the test here on a wrong count, because the lines below index the first batch.
        ASSERT_EQ(batches.size(), 1u);
        // A rotated or clipped image must still face the viewer, whatever order its corners are
        // written in.
        EXPECT_GT(batches[0].facingArea(), 0.0f);
        // Half inside: the image spans x 50 to 150 and is cut at 100, so u starts half way from
        // 0.1 to 0.5, at 0.3. In a rotated image v runs along x and u runs against y, so the same
        // cut moves v from 0.2 to 0.4 and leaves u at 0.5 on top and 0.1 below.
        for (const Corner& corner : c.corners) {
            const Vertex* v = batches[0].at(corner.x, corner.y);
            ASSERT_NE(v, nullptr) << corner.x << ", " << corner.y;
            EXPECT_NEAR(v->u, corner.u, 1e-5f) << corner.x << ", " << corner.y;
            EXPECT_NEAR(v->v, corner.v, 1e-5f) << corner.x << ", " << corner.y;
        }
    }
    display.enableClipping(false);
    // A null image is accepted and draws nothing.
    display.drawImage(nullptr, 0, 0, 10, 10);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Display2DTest, OpaqueAndAdditiveImagesSwitchAlphaBlendingBackOn)
{
    // The default shader serves as the reference for the blend functions expected after each draw.
    const ShaderClass alpha = Render2DClass::Get_Default_Shader();
    Image image;
    for (DrawImageMode mode : {DRAW_IMAGE_SOLID, DRAW_IMAGE_GRAYSCALE, DRAW_IMAGE_ADDITIVE}) {
        SCOPED_TRACE(int(mode));
        // Each mode starts from alpha blending, so the outcome does not depend on the mode before
        // it.
        renderer.Enable_Alpha(true);
        display.drawImage(&image, 10, 10, 20, 20, 0xFFFFFFFFu, mode);
        EXPECT_EQ(drawn().size(), 1u);
        // The renderer is shared by successive drawings. A mode that left its blending or
        // grayscale behind would change how the next one looks.
        EXPECT_EQ(renderer.Get_Shader()->Get_Src_Blend_Func(), alpha.Get_Src_Blend_Func());
        EXPECT_EQ(renderer.Get_Shader()->Get_Dst_Blend_Func(), alpha.Get_Dst_Blend_Func());
        EXPECT_FALSE(renderer.Is_Grayscale());
    }
}

TEST_F(Display2DTest, OpenRectanglesUnderClippingDrawOnlyTheirEdgesInside)
{
    display.enableClipping(false);
    // The last four numbers are width, height, line width and colour: the outline runs from 50 to
    // 150 both ways. A line of width 1 lies half a pixel to each side, hence 49.5 to 50.5 further
    // down.
    display.drawOpenRect(50, 50, 100, 100, 1.0f, 0xFFFFFFFFu);
    std::vector<Batch> batches = drawn();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].vertices.size(), 16u); // one outline of four lines

    // The left edge lies outside; the top and bottom edges keep their right halves.
    display.setClipRegion(IRegion2D{{100, 0}, {300, 300}});
    display.drawOpenRect(50, 50, 100, 100, 1.0f, 0xFFFFFFFFu);
    batches = drawn();
    // Under clipping each remaining edge is a drawing of its own, in the order top, right, bottom,
    // where the unclipped outline was a single one.
    ASSERT_EQ(batches.size(), 3u);
    expectRect(batches[0].bounds(), RectClass(100, 49.5f, 150, 50.5f));
    expectRect(batches[1].bounds(), RectClass(149.5f, 50, 150.5f, 150));
    expectRect(batches[2].bounds(), RectClass(100, 149.5f, 150, 150.5f));
}

TEST_F(Display2DTest, ImagesTakeTheirRawTextureOrTheirTextureByName)
{
    // Both are static so that the lambda below can use them without a capture.
    static TextureClass* named = nullptr;
    static std::string asked;
    named = new TextureClass(4, 4, YY3D_FORMAT_A8R8G8B8, 1, TextureClass::POOL_MANAGED, false, false);
    hooks.getTexture = [](const char* name, uint32_t, uint32_t, bool, bool, bool) -> TextureClass* {
        asked = name;
        // Each lookup hands out a reference of its own, so the test's reference stays intact until
        // it is released at the end.
        named->Add_Ref();
        return named;
    };
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    auto* raw = new TextureClass(4, 4, YY3D_FORMAT_A8R8G8B8, 1, TextureClass::POOL_MANAGED, false, false);

    Image byName;
    byName.definition().filename = AsciiString("Art/Textures/Buttons.tga");
    byName.setRawTexture(raw); // not used without the raw-texture status
    display.drawImage(&byName, 0, 0, 10, 10);
    EXPECT_EQ(drawn().size(), 1u);
    EXPECT_EQ(asked, "Art/Textures/Buttons.tga");
    EXPECT_EQ(renderer.Peek_Texture(), named);

    // Emptied so that any lookup by name during the next draw would show.
    asked.clear();
    Image rawImage;
    rawImage.definition().filename = AsciiString("Art/Textures/Buttons.tga");
    // This status makes the difference: both images carry a file name and a raw texture, and only
    // this one draws the raw texture.
    rawImage.setStatusBits(IMAGE_STATUS_RAW_TEXTURE);
    rawImage.setRawTexture(raw);
    display.drawImage(&rawImage, 0, 0, 10, 10);
    EXPECT_EQ(drawn().size(), 1u);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(renderer.Peek_Texture(), raw);

    // The renderer gives up its texture before the test releases its own references. The cast
    // gives the null pointer the texture type.
    renderer.Set_Texture(static_cast<TextureClass*>(nullptr));
    raw->Release_Ref();
    named->Release_Ref();
}

// A stand-still video frame: a 64 × 32 picture in the corner of a 128 × 64 texture, so the picture
// ends at 0.5 in both directions. It stores the texture pointer without taking a reference, so
// whoever created the texture must release it after the buffer's last use.
class PictureBuffer : public VideoBuffer {
public:
    PictureBuffer(TextureClass* texture, bool valid) : m_texture(texture), m_valid(valid)
    {
        m_width = 64;
        m_height = 32;
        m_textureWidth = 128;
        m_textureHeight = 64;
    }
    bool allocate(uint32_t, uint32_t) override { return false; }
    void free() override {}
    void* lock() override { return nullptr; }
    void unlock() override {}
    TextureClass* texture() const override { return m_texture; }
    bool valid() const override { return m_valid; }

private:
    TextureClass* m_texture;
    bool m_valid;
};

TEST_F(Display2DTest, VideoBuffersDrawTheirPictureClampedAndHalfATexelInside)
{
    auto* texture = new TextureClass(128, 64, YY3D_FORMAT_A8R8G8B8, 1, TextureClass::POOL_MANAGED, false, false);
    PictureBuffer invalid(texture, false);
    // A missing buffer and one that reports itself invalid both draw nothing, even though the
    // second has a texture.
    display.drawVideoBuffer(nullptr, 0, 0, 64, 32);
    display.drawVideoBuffer(&invalid, 0, 0, 64, 32);
    EXPECT_TRUE(drawn().empty());

    PictureBuffer buffer(texture, true);
    // The last two numbers are the right and bottom edges, not a size.
    display.drawVideoBuffer(&buffer, 10, 20, 330, 180);
    const std::vector<Batch> batches = drawn();
    ASSERT_EQ(batches.size(), 1u);
    const Vertex* topLeft = batches[0].at(10, 20);
    const Vertex* bottomRight = batches[0].at(330, 180);
    ASSERT_NE(topLeft, nullptr);
    ASSERT_NE(bottomRight, nullptr);
    // Half a texel in from the edge is the centre of the outermost texel, so filtering does not
    // mix in texels from outside the picture. Across, that is 0.5 / 128 = 0.0039 on the left and
    // 0.5 - 0.0039 = 0.4961 on the right.
    EXPECT_FLOAT_EQ(topLeft->u, 0.5f / 128);
    EXPECT_FLOAT_EQ(topLeft->v, 0.5f / 64);
    EXPECT_FLOAT_EQ(bottomRight->u, 0.5f - 0.5f / 128);
    EXPECT_FLOAT_EQ(bottomRight->v, 0.5f - 0.5f / 64);
    EXPECT_EQ(texture->Get_Filter().UAddressMode, 1);
    EXPECT_EQ(texture->Get_Filter().VAddressMode, 1);
    EXPECT_EQ(renderer.Peek_Texture(), texture);
    renderer.Set_Texture(static_cast<TextureClass*>(nullptr));
    texture->Release_Ref();
}

} // namespace
