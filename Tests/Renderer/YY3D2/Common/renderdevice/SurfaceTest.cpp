// Surfaces over the render core on the CPU fake GPU: drawing locks and clipped pixel writes, bounding
// boxes of opaque pixels, plain and converting copies, the colour functions and the read-back frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"

namespace {

// Draws on, copies and reads back reference-counted surfaces on a fake device that is started
// afresh for each test. The helpers go through the surface's own locks, so a check sees the bytes
// the surface really holds. The colour tests at the end use plain TEST without this fixture,
// because those functions work only on the memory passed to them.
class Surfaces : public FakeGpuDevice {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so that one has to be called by hand, and
        // before Start().
        FakeGpuDevice::SetUp();
        Start();
    }

    // Every pixel of a 32-bit surface, row by row.
    static std::vector<uint32_t> Pixels32(SurfaceClass& surface)
    {
        SurfaceClass::SurfaceDescription description;
        surface.Get_Description(description);
        std::vector<uint32_t> pixels(size_t(description.Width) * description.Height);
        int32_t pitch = 0;
        auto* bits = static_cast<const uint8_t*>(surface.Lock(&pitch));
        // A failed lock yields an empty vector, which compares unequal to any expected image.
        if (bits == nullptr)
            return {};
        // Rows are copied one at a time because the pitch may exceed Width * 4; the result is
        // packed, so pixel (x, y) is at y * Width + x.
        for (uint32_t y = 0; y < description.Height; ++y)
            std::memcpy(&pixels[size_t(y) * description.Width], bits + size_t(y) * pitch, description.Width * 4);
        surface.Unlock();
        return pixels;
    }

    // Writes the raw value, already in the surface's format, to rows and columns 0 to 63. The
    // right end of a line is inclusive, and one drawing lock spans all 64 lines.
    static void Fill32(SurfaceClass& surface, uint32_t value)
    {
        surface.Begin_Drawing();
        for (uint32_t y = 0; y < 64; ++y)
            surface.Draw_HLine(y, 0, 63, value);
        surface.End_Drawing();
    }
};

TEST_F(Surfaces, LinesAndPixelsStayInsideTheImage)
{
    auto* surface = new SurfaceClass(8, 4, YY3D_FORMAT_A8R8G8B8);
    ASSERT_NE(surface->Peek_Surface(), nullptr);
    surface->Clear();
    surface->Begin_Drawing();
    ASSERT_TRUE(surface->Is_Drawing());
    surface->Draw_HLine(1, 5, 100, 0xFF00FF00u); // stops at the last column
    surface->Draw_HLine(4, 0, 7, 0xFFFFFFFFu);   // y at the height: nothing
    surface->Draw_Pixel(8, 0, 0xFFFFFFFFu);      // past the width: nothing
    surface->Draw_Pixel(0, 3, 0x11223344u);
    surface->End_Drawing();
    // Outside a drawing lock the line past the right edge writes only what lies inside.
    surface->Draw_HLine(2, 6, 40, 0xFF0000FFu);
    surface->Draw_Pixel(100, 100, 0xFFFFFFFFu);

    // Index is y * 8 + x: row 1 keeps columns 5 to 7 of the line that asked for 100, row 2 columns
    // 6 and 7, and 24 is the pixel at (0, 3).
    std::vector<uint32_t> expected(32, 0);
    for (uint32_t x = 5; x < 8; ++x)
        expected[8 + x] = 0xFF00FF00u;
    expected[16 + 6] = expected[16 + 7] = 0xFF0000FFu;
    expected[24] = 0x11223344u;
    EXPECT_EQ(Pixels32(*surface), expected);
    surface->Release_Ref();
}

TEST_F(Surfaces, ThreeBytePixelsAreNeverWritten)
{
    auto* surface = new SurfaceClass(4, 4, YY3D_FORMAT_R8G8B8);
    ASSERT_NE(surface->Peek_Surface(), nullptr);
    // Zeroing first makes a stray white write visible as 0xFF. Both ways of drawing are tried,
    // without and within a drawing lock.
    surface->Clear();
    surface->Draw_Pixel(1, 1, 0xFFFFFFFFu);
    surface->Begin_Drawing();
    surface->Draw_Pixel(2, 2, 0xFFFFFFFFu);
    surface->End_Drawing();
    int32_t pitch = 0;
    auto* bits = static_cast<const uint8_t*>(surface->Lock(&pitch));
    ASSERT_NE(bits, nullptr);
    // 12 bytes are the four 3-byte pixels of a row; padding up to the pitch is not checked.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t i = 0; i < 12; ++i)
            EXPECT_EQ(bits[size_t(y) * pitch + i], 0) << y << " " << i;
    surface->Unlock();
    surface->Release_Ref();
}

TEST_F(Surfaces, BoundingBoxOfOpaquePixels)
{
    auto* surface = new SurfaceClass(64, 32, YY3D_FORMAT_A8R8G8B8);
    surface->Clear();
    // The two corners are input and output: the area to search goes in, the box found comes out.
    // With no opaque pixel the box comes back inverted, min at the far corner and max at zero.
    int32_t min[2] = {0, 0};
    int32_t max[2] = {64, 32};
    surface->Find_BB(min, max);
    EXPECT_EQ(min[0], 64);
    EXPECT_EQ(min[1], 32);
    EXPECT_EQ(max[0], 0);
    EXPECT_EQ(max[1], 0);
    EXPECT_TRUE(surface->Is_Transparent_Column(10));

    // Colour without alpha does not count; any alpha does.
    surface->Draw_Pixel(3, 3, 0x00FFFFFFu);
    surface->Draw_Pixel(10, 5, 0x01000000u);
    surface->Draw_Pixel(20, 12, 0xFF000000u);
    // The previous call overwrote both corners, so the search area is set again. The maximum found
    // is the last opaque pixel itself, (20, 12), not one past it.
    min[0] = min[1] = 0;
    max[0] = 64;
    max[1] = 32;
    surface->Find_BB(min, max);
    EXPECT_EQ(min[0], 10);
    EXPECT_EQ(min[1], 5);
    EXPECT_EQ(max[0], 20);
    EXPECT_EQ(max[1], 12);
    EXPECT_FALSE(surface->Is_Transparent_Column(10));
    EXPECT_TRUE(surface->Is_Transparent_Column(3));
    surface->Release_Ref();
}

TEST_F(Surfaces, EqualSurfacesCopyRawPixelsOthersConvert)
{
    // X8R8G8B8's unused byte shows the path: a plain copy (one format, one rectangle size) keeps it, a
    // conversion writes 0xFF.
    auto* source = new SurfaceClass(64, 64, YY3D_FORMAT_X8R8G8B8);
    Fill32(*source, 0x12345678u);
    auto* same = new SurfaceClass(64, 64, YY3D_FORMAT_X8R8G8B8);
    auto* larger = new SurfaceClass(128, 64, YY3D_FORMAT_X8R8G8B8);
    auto* other = new SurfaceClass(64, 64, YY3D_FORMAT_A4R4G4B4);
    same->Clear();
    larger->Clear();
    other->Clear();
    // Rows 20 to 63 of the target receive source rows 0 to 43, so (13, 63) is the last pixel
    // written and column 14 stays clear.
    same->Copy(10, 20, 0, 0, 4, 100, source); // the source rectangle is cut at the source's height
    larger->Copy(10, 20, 0, 0, 4, 4, source);
    other->Copy(0, 0, 0, 0, 64, 64, source);

    const std::vector<uint32_t> copied = Pixels32(*same);
    EXPECT_EQ(copied[20 * 64 + 10], 0x12345678u);
    EXPECT_EQ(copied[63 * 64 + 13], 0x12345678u);
    EXPECT_EQ(copied[19 * 64 + 10], 0u);
    EXPECT_EQ(copied[20 * 64 + 14], 0u);
    const std::vector<uint32_t> converted = Pixels32(*larger);
    EXPECT_EQ(converted[20 * 128 + 10], 0x12345678u);
    // Four rows from 20 end at 23, so row 24 is untouched; the index steps by this surface's width
    // of 128.
    EXPECT_EQ(converted[24 * 128 + 10], 0u);
    int32_t pitch = 0;
    auto* bits = static_cast<const uint8_t*>(other->Lock(&pitch));
    ASSERT_NE(bits, nullptr);
    uint16_t pixel = 0;
    std::memcpy(&pixel, bits + size_t(63) * pitch + 63 * 2, 2);
    // The unused byte becomes opaque alpha, F, and 0x34, 0x56 and 0x78 shrink to 3, 5 and 7.
    EXPECT_EQ(pixel, 0xF357u);
    other->Unlock();
    for (SurfaceClass* surface : {source, same, larger, other})
        surface->Release_Ref();
}

TEST_F(Surfaces, ConvertingCopyClipsAndRefuses)
{
    auto* source = new SurfaceClass(4, 4, YY3D_FORMAT_A4R4G4B4);
    auto* target = new SurfaceClass(4, 4, YY3D_FORMAT_A8R8G8B8);
    source->Begin_Drawing();
    for (uint32_t y = 0; y < 4; ++y)
        source->Draw_HLine(y, 0, 3, 0x8F31u);
    source->End_Drawing();
    target->Clear();
    const RECT outside = {10, 10, 20, 20};
    EXPECT_EQ(Load_Surface_From_Surface(target->Peek_Surface(), &outside, source->Peek_Surface(), nullptr, 0), YY3D_OK);
    EXPECT_EQ(Pixels32(*target), std::vector<uint32_t>(16, 0));
    EXPECT_EQ(Load_Surface_From_Surface(nullptr, nullptr, source->Peek_Surface(), nullptr, 0), E_INVALIDARG);
    // Cut to the 2 × 2 corner at (2, 2). The source is one flat colour, so the expected pixel does
    // not depend on which source texels land there.
    const RECT overhanging = {2, 2, 9, 9};
    EXPECT_EQ(Load_Surface_From_Surface(target->Peek_Surface(), &overhanging, source->Peek_Surface(), nullptr, 0),
              YY3D_OK);
    const std::vector<uint32_t> pixels = Pixels32(*target);
    EXPECT_EQ(pixels[0], 0u);
    // 0x8F31 is A 8, R F, G 3, B 1, and 8 × 17 = 0x88.
    EXPECT_EQ(pixels[3 * 4 + 3], 0x88FF3311u); // 4-bit channels widened × 17
    source->Release_Ref();
    target->Release_Ref();
}

TEST_F(Surfaces, TheReadBackFrameIsASurface)
{
    const float black[3] = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
    ASSERT_EQ(YY3D::End_Render(true), 0);
    SurfaceClass* frame = YY3D::Get_Frame_Surface();
    ASSERT_NE(frame, nullptr);
    SurfaceClass::SurfaceDescription description;
    frame->Get_Description(description);
    EXPECT_EQ(description.Format, uint32_t(YY3D_FORMAT_A8R8G8B8));
    EXPECT_EQ(description.Width, 64u);
    EXPECT_EQ(description.Height, 64u);
    // The caller holds the sole reference and gives it up before the shutdown, after which there
    // is no frame to get.
    EXPECT_EQ(frame->Num_Refs(), 1);
    frame->Release_Ref();
    YY3D::Shutdown();
    EXPECT_EQ(YY3D::Get_Frame_Surface(), nullptr);
}

TEST(SurfaceColours, ConvertPixelPacksEachFormat)
{
    // Half intensity shows that channels are truncated: 0.5 × 63 = 31.5 gives 31 in the green of
    // R5G6B5, and 0.5 × 255 = 127.5 gives 0x7F.
    const float orange[3] = {1.0f, 0.5f, 0.0f};
    struct Case {
        uint32_t format;
        uint32_t before;
        uint32_t after;
    } cases[] = {
        {YY3D_FORMAT_R5G6B5, 0, 0xFBE0},
        {YY3D_FORMAT_A1R5G5B5, 0x8000, 0xFDE0}, // the alpha bit stays
        {YY3D_FORMAT_A4R4G4B4, 0xA000, 0xAF70}, // the alpha nibble stays
        {YY3D_FORMAT_A8R8G8B8, 0x55000000, 0x55FF7F00},
        {YY3D_FORMAT_X1R5G5B5, 0x1234, 0x1234}, // left unchanged
    };
    for (const Case& c : cases) {
        // The 16-bit formats use only the low half of this word, so comparing all of it also shows
        // that the upper bytes stay zero.
        uint32_t pixel = c.before;
        Convert_Pixel(reinterpret_cast<uint8_t*>(&pixel), {c.format, 1, 1}, orange);
        EXPECT_EQ(pixel, c.after) << c.format;
    }
}

TEST(SurfaceColours, RecolorShiftsHueSaturationAndValue)
{
    // Hue shifts are in degrees, saturation and value shifts are added. In the last case red drops
    // to saturation 0.5 and value 0.5, so the largest channel is 0.5 and the others 0.5 × (1 −
    // 0.5) = 0.25.
    struct Case {
        float colour[3];
        float shift[3];
        float expected[3];
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, {120.0f, 0.5f, 0.1f}, {0.6f, 0.6f, 0.6f}}, // grey keeps hue and saturation
        {{1.0f, 0.0f, 0.0f}, {120.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, 0.0f, 1.0f}, {180.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, // past 360 wraps
        {{1.0f, 0.0f, 0.0f}, {0.0f, -0.5f, -0.5f}, {0.5f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        // Recolor_HSV changes the array in place, so it gets a copy of the constant case.
        float colour[3] = {c.colour[0], c.colour[1], c.colour[2]};
        Recolor_HSV(colour, c.shift[0], c.shift[1], c.shift[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(colour[i], c.expected[i], 1e-5f) << i;
    }
}

} // namespace
