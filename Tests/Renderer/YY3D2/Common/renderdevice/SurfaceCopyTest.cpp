// Converting surface copies and mip rebuilds of the device layer over the render core on the CPU fake
// GPU: block formats decompressed or copied as rows of blocks, clipping, refusals, and level chains
// rebuilt with the box filter (and its linear retry).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"
#include "Tests/Support/BcBlocks.h"

namespace {

class SurfaceCopyTest : public FakeGpuDevice {
protected:
    void SetUp() override
    {
        FakeGpuDevice::SetUp();
        Start();
    }

    // Writes bytes row by row (rows of blocks for a block format) into a whole-surface lock.
    static void Write_Rows(CoreSurface* surface, const std::vector<std::vector<uint8_t>>& rows)
    {
        YY3DLockedRect locked = {};
        ASSERT_EQ(RenderDevice::Lock_Surface(surface, &locked, nullptr, 0), YY3D_OK);
        for (size_t row = 0; row < rows.size(); ++row) {
            std::memcpy(static_cast<uint8_t*>(locked.bits) + row * size_t(locked.pitch), rows[row].data(),
                        rows[row].size());
        }
        ASSERT_EQ(RenderDevice::Unlock_Surface(surface), YY3D_OK);
    }

    // The first `bytes` bytes of every row (of blocks) of a surface.
    static std::vector<std::vector<uint8_t>> Read_Rows(CoreSurface* surface, size_t rows, size_t bytes)
    {
        std::vector<std::vector<uint8_t>> read;
        YY3DLockedRect locked = {};
        EXPECT_EQ(RenderDevice::Lock_Surface(surface, &locked, nullptr, YY3D_LOCK_READONLY), YY3D_OK);
        for (size_t row = 0; row < rows; ++row) {
            const auto* start = static_cast<const uint8_t*>(locked.bits) + row * size_t(locked.pitch);
            read.emplace_back(start, start + bytes);
        }
        RenderDevice::Unlock_Surface(surface);
        return read;
    }

    static CoreSurface* Surface(uint32_t width, uint32_t height, uint32_t deviceFormat)
    {
        CoreSurface* surface = nullptr;
        EXPECT_EQ(RenderDevice::Create_Image_Surface(width, height, deviceFormat, &surface), YY3D_OK);
        return surface;
    }

    // Writes every texel of level 0 of an A8R8G8B8 texture.
    template <class Texel>
    static void Fill_Level_Zero(CoreTexture* texture, uint32_t width, uint32_t height, Texel texel)
    {
        YY3DLockedRect locked = {};
        ASSERT_EQ(RenderDevice::Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
        for (uint32_t y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
            for (uint32_t x = 0; x < width; ++x)
                row[x] = texel(x, y);
        }
        ASSERT_EQ(RenderDevice::Unlock_Texture_Level(texture, 0), YY3D_OK);
    }
};

TEST_F(SurfaceCopyTest, Dxt1IntoA8R8G8B8OfTheSameSizeDecompresses)
{
    CoreSurface* source = Surface(8, 4, YY3D_FMT_DXT1);
    CoreSurface* target = Surface(8, 4, YY3D_FMT_A8R8G8B8);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    const auto block = BcBlocks::Bc1_Rows();
    std::vector<uint8_t> row(block.begin(), block.end());
    row.insert(row.end(), block.begin(), block.end());
    Write_Rows(source, {row});
    ASSERT_EQ(RenderDevice::Copy_Surface(target, nullptr, source, nullptr, 2), YY3D_OK);
    const BcBlocks::Texels colours = BcBlocks::Bc1_Rows_Colours();
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const auto& c = colours[y * 4 + x % 4];
            const uint32_t texel = Texel(target, x, y);
            const int channels[4][2] = {{int(texel >> 16 & 255), c[0]},
                                        {int(texel >> 8 & 255), c[1]},
                                        {int(texel & 255), c[2]},
                                        {int(texel >> 24), c[3]}};
            for (const auto& channel : channels)
                EXPECT_NEAR(channel[0], channel[1], y < 2 ? 0 : 2) << x << ", " << y;
        }
    }
    RenderDevice::Release_Surface(source);
    RenderDevice::Release_Surface(target);
}

TEST_F(SurfaceCopyTest, Dxt5OfEqualSizesIsARowCopyOfBlocksAtTheDestinationPitch)
{
    // 8 × 8 into the middle of 16 × 8: the destination's rows of blocks are 64 bytes apart, the
    // rectangle's 32. Block bytes that no encoder would make survive only a plain copy.
    CoreSurface* source = Surface(8, 8, YY3D_FMT_DXT5);
    CoreSurface* target = Surface(16, 8, YY3D_FMT_DXT5);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    std::vector<std::vector<uint8_t>> blocks(2, std::vector<uint8_t>(32));
    for (size_t row = 0; row < 2; ++row) {
        for (size_t i = 0; i < 32; ++i)
            blocks[row][i] = uint8_t(row * 32 + i + 1);
    }
    Write_Rows(source, blocks);
    const RECT to = {4, 0, 12, 8};
    ASSERT_EQ(RenderDevice::Copy_Surface(target, &to, source, nullptr, 0), YY3D_OK);
    const std::vector<std::vector<uint8_t>> rows = Read_Rows(target, 2, 64);
    for (size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(std::vector<uint8_t>(rows[row].begin(), rows[row].begin() + 16), std::vector<uint8_t>(16, 0)) << row;
        EXPECT_EQ(std::vector<uint8_t>(rows[row].begin() + 16, rows[row].begin() + 48), blocks[row]) << row;
        EXPECT_EQ(std::vector<uint8_t>(rows[row].begin() + 48, rows[row].end()), std::vector<uint8_t>(16, 0)) << row;
    }
    RenderDevice::Release_Surface(source);
    RenderDevice::Release_Surface(target);
}

TEST_F(SurfaceCopyTest, RectanglesAreClippedCheckedAndRefused)
{
    CoreSurface* pattern = Pattern_Surface(4, 4);
    CoreSurface* target = Surface(4, 4, YY3D_FMT_A8R8G8B8);
    CoreSurface* blocks = Surface(8, 8, YY3D_FMT_DXT1);
    CoreSurface* unmapped = Surface(4, 4, YY3D_FMT_R8G8B8); // no GPU format
    ASSERT_NE(pattern, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(blocks, nullptr);
    ASSERT_NE(unmapped, nullptr);

    // A negative left is cut to 0: the 2 × 4 left part copied as it is.
    const RECT negative = {-2, 0, 2, 4};
    const RECT left = {0, 0, 2, 4};
    ASSERT_EQ(RenderDevice::Copy_Surface(target, &left, pattern, &negative, 0), YY3D_OK);
    EXPECT_EQ(Texel(target, 0, 0), Pattern(0, 0));
    EXPECT_EQ(Texel(target, 1, 3), Pattern(1, 3));
    EXPECT_EQ(Texel(target, 2, 0), 0u);

    // Empty rectangles (after clipping) succeed without touching anything.
    const RECT empty = {3, 1, 3, 4};
    const RECT outside = {10, 10, 20, 20};
    EXPECT_EQ(RenderDevice::Copy_Surface(target, &empty, pattern, nullptr, 0), YY3D_OK);
    EXPECT_EQ(RenderDevice::Copy_Surface(target, nullptr, pattern, &outside, 0), YY3D_OK);
    EXPECT_EQ(Texel(target, 3, 2), 0u);

    // A block format's rectangle must start on a block.
    const RECT offBlock = {2, 0, 6, 4};
    EXPECT_EQ(RenderDevice::Copy_Surface(target, nullptr, blocks, &offBlock, 0), E_INVALIDARG);
    EXPECT_EQ(RenderDevice::Copy_Surface(blocks, &offBlock, pattern, nullptr, 0), E_INVALIDARG);

    // A format without a GPU format cannot be converted; the destination stays as it was.
    Write_Rows(unmapped, {std::vector<uint8_t>(12, 0xAB)});
    EXPECT_EQ(RenderDevice::Copy_Surface(unmapped, nullptr, pattern, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(Read_Rows(unmapped, 1, 12)[0], std::vector<uint8_t>(12, 0xAB));
    for (CoreSurface* surface : {pattern, target, blocks, unmapped})
        RenderDevice::Release_Surface(surface);
}

TEST_F(SurfaceCopyTest, MipRebuildLeavesOneLevelAloneAndBoxFiltersTheChain)
{
    CoreTexture* single = RenderDevice::Create_Texture(4, 4, YY3D_FORMAT_A8R8G8B8, 1, 1, false);
    ASSERT_NE(single, nullptr);
    Fill_Level_Zero(single, 4, 4, [](uint32_t x, uint32_t y) { return 0x80000000u | x << 8 | y; });
    EXPECT_EQ(RenderDevice::Convert_Texture_Format(single, 2), YY3D_OK);
    EXPECT_EQ(Level_Texel(single, 0, 3, 2), 0x80000302u);
    RenderDevice::Release_Texture(single);

    // 8 × 8 with four levels. Channels are chosen so every 2 × 2 mean at every level is whole.
    CoreTexture* chain = RenderDevice::Create_Texture(8, 8, YY3D_FORMAT_A8R8G8B8, 4, 1, false);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(RenderDevice::Get_Level_Count(chain), 4u);
    const auto texel = [](uint32_t x, uint32_t y) {
        return uint32_t(4 * (x + 8 * y)) << 16 | uint32_t(32 * (x % 2)) << 8 | uint32_t(16 * y) | 0xFF000000u;
    };
    Fill_Level_Zero(chain, 8, 8, texel);
    ASSERT_EQ(RenderDevice::Convert_Texture_Format(chain, 2), YY3D_OK);
    std::vector<uint32_t> above(64);
    for (uint32_t i = 0; i < 64; ++i)
        above[i] = texel(i % 8, i / 8);
    for (uint32_t level = 1, size = 4; level < 4; ++level, size /= 2) {
        std::vector<uint32_t> expected(size * size);
        for (uint32_t y = 0; y < size; ++y) {
            for (uint32_t x = 0; x < size; ++x) {
                uint32_t mean = 0;
                for (uint32_t shift = 0; shift < 32; shift += 8) {
                    uint32_t sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy) {
                        for (uint32_t dx = 0; dx < 2; ++dx)
                            sum += above[(2 * y + dy) * size * 2 + 2 * x + dx] >> shift & 255;
                    }
                    mean |= (sum / 4) << shift;
                }
                expected[y * size + x] = mean;
                EXPECT_EQ(Level_Texel(chain, level, x, y), mean) << "level " << level << " texel " << x << ", " << y;
            }
        }
        above = expected;
    }
    RenderDevice::Release_Texture(chain);
}

TEST_F(SurfaceCopyTest, AFailedBoxRebuildIsRetriedLinear)
{
    // 6 × 6 → 3 × 3 → 1 × 1: the box filter has no 2 × 2 mean of the 3 × 3 level; the linear retry
    // takes its middle texel for the last level.
    CoreTexture* texture = RenderDevice::Create_Texture(6, 6, YY3D_FORMAT_A8R8G8B8, 3, 1, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(RenderDevice::Get_Level_Count(texture), 3u);
    Fill_Level_Zero(texture, 6, 6, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 40) << 16 | (y * 40); });
    ASSERT_EQ(RenderDevice::Convert_Texture_Format(texture, 2), YY3D_OK);
    EXPECT_EQ(Level_Texel(texture, 1, 0, 0), 0xFF000000u | 20u << 16 | 20u);
    EXPECT_EQ(Level_Texel(texture, 2, 0, 0), Level_Texel(texture, 1, 1, 1));
    EXPECT_EQ(Level_Texel(texture, 2, 0, 0), 0xFF000000u | 100u << 16 | 100u);
    RenderDevice::Release_Texture(texture);
}

} // namespace
