/*
 * Checks how a memory video buffer picks the size of its texture, what it reports while allocated
 * and after being freed, and how it treats type numbers outside the known range. The size rule is
 * tried first without a buffer; the allocation test then relies on the same rule, where 64 x 48
 * becomes a 64 x 64 texture.
 */
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    uint32_t width, height, maxSide;
    uint32_t textureWidth, textureHeight;
};

TEST(VideoBufferTest, TextureSizeFollowsThePowerOfTwoRuleWithinTheDeviceMaximum)
{
    const SizeCase cases[] = {
        {64, 48, 4096, 64, 64},   // rounded up
        {200, 10, 4096, 256, 32}, // the shorter side doubled until the longer is at most 8 times it
        {10, 200, 4096, 32, 256}, // either way round
        {64, 48, 32, 32, 32},     // cut to the device maximum
        {640, 480, 4096, 1024, 512}, {1, 1, 4096, 1, 1}, {0, 0, 4096, 1, 1},
    };
    for (const SizeCase& c : cases) {
        const VideoBuffer::TextureSize size = VideoBuffer::textureSizeFor(c.width, c.height, c.maxSide, c.maxSide);
        EXPECT_EQ(size.width, c.textureWidth) << c.width << " x " << c.height << " max " << c.maxSide;
        EXPECT_EQ(size.height, c.textureHeight) << c.width << " x " << c.height << " max " << c.maxSide;
    }
}

TEST(VideoBufferTest, AllocationSizesTheTextureAndItsRectangle)
{
    MemoryVideoBuffer buffer(VideoBuffer::TYPE_R5G6B5);
    EXPECT_EQ(buffer.textureRect(0, 0, 1, 1), Region2D{});
    ASSERT_TRUE(buffer.allocate(64, 48));
    EXPECT_TRUE(buffer.valid());
    EXPECT_EQ(buffer.textureWidth(), 64u);
    EXPECT_EQ(buffer.textureHeight(), 64u);
    // The picture fills the full width but 48 of the 64 rows, so the rectangle ends at 48 / 64 =
    // 0.75.
    EXPECT_EQ(buffer.textureRect(0, 0, 1, 1), (Region2D{{0.0f, 0.0f}, {1.0f, 0.75f}}));
    ASSERT_NE(buffer.lock(), nullptr);
    EXPECT_EQ(buffer.pitch(), 64u * 2);
    EXPECT_EQ(buffer.texels().size(), 64u * 2 * 64);
    buffer.unlock();

    buffer.free();
    EXPECT_FALSE(buffer.valid());
    EXPECT_EQ(buffer.lock(), nullptr);
    EXPECT_EQ(buffer.textureRect(0, 0, 1, 1), Region2D{});
}

TEST(VideoBufferTest, TypesAboveTheKnownOnesAreUnknownAndAllocateNothing)
{
    // Indexed by type: bytes per texel times the 64 texels of a row. Entry 0 belongs to the
    // unknown type and is not compared.
    const uint32_t pitches[] = {0, 3 * 64, 4 * 64, 2 * 64, 2 * 64};
    for (uint32_t type = 0; type <= 6; ++type) {
        MemoryVideoBuffer buffer(type);
        const bool known = type >= 1 && type <= 4;
        EXPECT_EQ(buffer.type(), known ? VideoBuffer::Type(type) : VideoBuffer::TYPE_UNKNOWN);
        EXPECT_EQ(buffer.allocate(64, 8), known) << type;
        EXPECT_EQ(buffer.valid(), known) << type;
        // The check on known also keeps types 5 and 6 from indexing past the five pitches.
        if (known && buffer.lock() != nullptr) {
            EXPECT_EQ(buffer.pitch(), pitches[type]) << type;
        }
    }
}

} // namespace
