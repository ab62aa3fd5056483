// The render core's locks and copies on the Vulkan back end (Mesa's CPU renderer, virtual X server):
// pixels written through the staging path and the CPU-copy path, legacy formats expanded on the GPU,
// and the frame copied into a texture, each read back and compared.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <vector>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Tests/Support/RenderCoreTestDevice.h"

namespace {

// Runs the core's locks and copies on a real graphics back end and compares what comes back byte
// for byte, with no tolerance. Pixels go in through a texture lock or a clear, pass through a GPU
// copy, and come out through a read-only lock of a texture level or a system-memory surface. The
// two helpers return an empty vector when a step they depend on is refused. Surfaces taken from a
// texture level are released apart from the texture itself.
constexpr int SIZE = 64;

// Level 0 of a B8G8R8A8 texture, read back through a read-only lock, rows packed.
std::vector<uint8_t> Read_Level(RenderCore& core, CoreTexture* texture, int width, int height)
{
    YY3DLockedRect locked = {};
    // After a refused lock there is no memory to read, so the caller gets an empty vector.
    if (core.Lock_Texture_Level(texture, 0, &locked, nullptr, YY3D_LOCK_READONLY) != YY3D_OK)
        return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Locked rows may be longer than width × 4 bytes, so they are copied one by one to leave
        // the padding out.
        std::memcpy(&pixels[static_cast<size_t>(y) * width * 4],
                    static_cast<const uint8_t*>(locked.bits) + y * locked.pitch, static_cast<size_t>(width) * 4);
    }
    core.Unlock_Texture_Level(texture, 0);
    return pixels;
}

// A legacy-format texture filled with one 16-bit value, copied on the GPU into a B8G8R8A8 texture
// and read back from there.
std::vector<uint8_t> Expanded_Read_Back(RenderCore& core, uint32_t format, uint16_t value)
{
    // Both start as null because the releases at the end run even when a creation was refused.
    CoreTexture* legacy = nullptr;
    CoreTexture* plain = nullptr;
    std::vector<uint8_t> pixels;
    if (core.Create_Texture(4, 4, 1, 0, format, 0, &legacy) == YY3D_OK &&
        core.Create_Texture(4, 4, 1, 0, YY3D_FMT_A8R8G8B8, 0, &plain) == YY3D_OK) {
        YY3DLockedRect locked = {};
        if (core.Lock_Texture_Level(legacy, 0, &locked, nullptr, 0) == YY3D_OK) {
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x)
                    std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 2, &value, 2);
            }
            core.Unlock_Texture_Level(legacy, 0);
        }
        CoreSurface* from = nullptr;
        CoreSurface* to = nullptr;
        core.Get_Surface_Level(legacy, 0, &from);
        core.Get_Surface_Level(plain, 0, &to);
        // A null list with count 0 copies the whole level. The legacy texture already holds
        // expanded pixels on the GPU, so this is a copy between equal layouts.
        core.Copy_Rects(from, nullptr, 0, to, nullptr);
        core.Release_Surface(from);
        core.Release_Surface(to);
        pixels = Read_Level(core, plain, 4, 4);
    }
    core.Release_Texture(legacy);
    core.Release_Texture(plain);
    return pixels;
}

TEST(RenderCoreResourcesGpu, StagingAndCpuCopyWritesReachASystemMemorySurface)
{
    GpuTest::RenderCoreDevice device(SIZE, SIZE, SIZE, SIZE);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core.Create_Texture(SIZE, SIZE, 1, 0, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);

    // A checker of 8 × 8 squares through the staging texture.
    std::vector<uint8_t> expected(static_cast<size_t>(SIZE) * SIZE * 4);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const uint8_t shade = ((x / 8 + y / 8) & 1) != 0 ? 230 : 20;
            uint8_t* pixel = &expected[(static_cast<size_t>(y) * SIZE + x) * 4];
            // Green carries the column and red the row, up to 63 × 4 = 252. A shifted, swapped or
            // repeated row therefore shows up even inside a square of one shade.
            pixel[0] = shade;
            pixel[1] = static_cast<uint8_t>(x * 4);
            pixel[2] = static_cast<uint8_t>(y * 4);
            pixel[3] = 255;
        }
    }
    YY3DLockedRect locked = {};
    ASSERT_EQ(core.Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
    for (int y = 0; y < SIZE; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, &expected[static_cast<size_t>(y) * SIZE * 4],
                    SIZE * 4);
    }
    ASSERT_EQ(core.Unlock_Texture_Level(texture, 0), YY3D_OK);
    // One write lock alone goes through the staging texture and leaves no CPU copy; the second
    // lock below makes one.
    EXPECT_EQ(texture->copyLevels, 0u);

    // A 2 × 2 change through the level's CPU copy.
    const RECT square = {30, 40, 32, 42};
    ASSERT_EQ(core.Lock_Texture_Level(texture, 0, &locked, &square, 0), YY3D_OK);
    // copyLevels is a bit mask, and 1 is the bit of level 0.
    EXPECT_EQ(texture->copyLevels, 1u);
    const uint8_t magenta[4] = {255, 0, 255, 255};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            // locked.bits points at the rectangle's own corner, so (0, 0) here is pixel (30, 40)
            // of the level, as the matching write to expected shows.
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, magenta, 4);
            std::memcpy(&expected[(static_cast<size_t>(40 + y) * SIZE + 30 + x) * 4], magenta, 4);
        }
    }
    ASSERT_EQ(core.Unlock_Texture_Level(texture, 0), YY3D_OK);

    CoreSurface* level = nullptr;
    ASSERT_EQ(core.Get_Surface_Level(texture, 0, &level), YY3D_OK);
    CoreSurface* image = core.Create_Image_Surface(SIZE, SIZE, YY3D_FMT_A8R8G8B8);
    ASSERT_NE(image, nullptr);
    core.Copy_Rects(level, nullptr, 0, image, nullptr);
    ASSERT_EQ(core.Lock_Surface(image, &locked, nullptr, YY3D_LOCK_READONLY), YY3D_OK);
    // Reads the surface as one block, which relies on its rows being exactly 64 × 4 = 256 bytes
    // apart.
    const std::vector<uint8_t> actual(static_cast<const uint8_t*>(locked.bits),
                                      static_cast<const uint8_t*>(locked.bits) + expected.size());
    EXPECT_TRUE(GpuTest::Pixels_Near_Allowing(actual, expected, SIZE, SIZE, 0, 0, "render-core-res-checker"));
    core.Release_Surface(image);
    core.Release_Surface(level);
    core.Release_Texture(texture);
}

TEST(RenderCoreResourcesGpu, LegacyFormatsAreExpandedIntoB8G8R8A8)
{
    GpuTest::RenderCoreDevice device(SIZE, SIZE, SIZE, SIZE);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    // 0xF0F0 has alpha and green at 15, and a 4-bit value of 15 widens to 255. 0x0421 has 1 in
    // each 5-bit channel, which widens to 8; its top bit is 0, yet alpha must read 255 because the
    // format has none.
    const struct {
        uint32_t format;
        uint16_t value;
        uint8_t b, g, r, a;
        const char* name;
    } CASES[] = {
        {YY3D_FMT_A4R4G4B4, 0xF0F0, 0, 255, 0, 255, "render-core-res-a4r4g4b4"},
        {YY3D_FMT_X1R5G5B5, 0x0421, 8, 8, 8, 255, "render-core-res-x1r5g5b5"},
    };
    for (const auto& c : CASES) {
        const std::vector<uint8_t> actual = Expanded_Read_Back(device.Core(), c.format, c.value);
        // The read-back is empty if a texture could not be made or locked, so the first pixel is
        // printed only when there is one.
        if (actual.size() >= 4) {
            std::cout << c.name << " reads back (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2])
                      << ", " << int(actual[3]) << ")" << std::endl;
        }
        EXPECT_TRUE(
            GpuTest::Pixels_Near_Allowing(actual, GpuTest::Solid(4, 4, c.b, c.g, c.r, c.a), 4, 4, 0, 0, c.name));
    }
}

TEST(RenderCoreResourcesGpu, SceneCopiedIntoATextureHoldsTheClearColour)
{
    GpuTest::RenderCoreDevice device(SIZE, SIZE, SIZE, SIZE);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    core.Clear(true, true, 0xFF4080C0, 1.0f, 0);
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core.Create_Texture(SIZE, SIZE, 1, 1, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);
    ASSERT_TRUE(core.Copy_Scene_To_Texture(texture));
    // The clear colour 0xFF4080C0 lies in memory as blue 192, green 128, red 64, alpha 255.
    EXPECT_TRUE(GpuTest::Pixels_Near_Allowing(Read_Level(core, texture, SIZE, SIZE),
                                              GpuTest::Solid(SIZE, SIZE, 192, 128, 64, 255), SIZE, SIZE, 0, 0,
                                              "render-core-res-scene"));
    core.Release_Texture(texture);
}

} // namespace
