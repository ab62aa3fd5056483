/*
 * Checks the table that maps DXGI formats to Vulkan formats, and the size calculation built on it.
 * Each case looks up a format and hands the entry found to the pitch function, so a wrong block
 * size shows up in the row pitch too. The combined depth and stencil formats are tested apart,
 * because their entry depends on which depth format the device supports.
 */
#include <gtest/gtest.h>

#include "Platform/D3D11Shim/DxgiFormat.h"
#include "Renderer/Gpu/Vulkan/VulkanApi.h"
#include "Renderer/Gpu/Vulkan/VulkanFormat.h"

namespace {

using vkdev::VulkanFormatInfo;

TEST(VulkanFormat, TableCases)
{
    constexpr uint32_t I = VK_COMPONENT_SWIZZLE_IDENTITY, ZERO = VK_COMPONENT_SWIZZLE_ZERO,
                       ONE = VK_COMPONENT_SWIZZLE_ONE, R = VK_COMPONENT_SWIZZLE_R;
    struct Case {
        uint32_t dxgi, width, height;
        uint32_t format, swizzle[4], bytesPerBlock, rowPitch, rowCount;
    };
    // For block formats, sizes are rounded up to whole 4 × 4 blocks: 5 × 5 texels in BC3 are 2
    // blocks across and 2 down, so 2 * 16 = 32 bytes per row. A size of 0 × 0 still counts as one
    // block. The format without a Vulkan counterpart gives 0 bytes but keeps its 4 rows.
    const Case cases[] = {
        {DXGI_FORMAT_BC1_UNORM, 1, 1, VK_FORMAT_BC1_RGBA_UNORM_BLOCK, {I, I, I, I}, 8, 8, 1},
        {DXGI_FORMAT_BC3_UNORM, 5, 5, VK_FORMAT_BC3_UNORM_BLOCK, {I, I, I, I}, 16, 32, 2},
        {DXGI_FORMAT_A8_UNORM, 3, 2, VK_FORMAT_R8_UNORM, {ZERO, ZERO, ZERO, R}, 1, 3, 2},
        {DXGI_FORMAT_B8G8R8X8_UNORM, 2, 1, VK_FORMAT_B8G8R8A8_UNORM, {I, I, I, ONE}, 4, 8, 1},
        {DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, 4, VK_FORMAT_UNDEFINED, {I, I, I, I}, 0, 0, 4},
        {DXGI_FORMAT_B4G4R4A4_UNORM, 7, 3, VK_FORMAT_A4R4G4B4_UNORM_PACK16, {I, I, I, I}, 2, 14, 3},
        {DXGI_FORMAT_BC7_UNORM, 0, 0, VK_FORMAT_BC7_UNORM_BLOCK, {I, I, I, I}, 16, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dxgi);
        const VulkanFormatInfo* info = vkdev::Vulkan_Format_Info(c.dxgi);
        EXPECT_EQ(info->format, c.format);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(info->swizzle[i], c.swizzle[i]);
        EXPECT_EQ(info->bytesPerBlock, c.bytesPerBlock);
        uint32_t rowPitch = 0, rowCount = 0;
        vkdev::Vulkan_Format_Pitch(info, c.width, c.height, &rowPitch, &rowCount);
        EXPECT_EQ(rowPitch, c.rowPitch);
        EXPECT_EQ(rowCount, c.rowCount);
    }
    uint32_t rows = 0;
    // The pitch pointer may be null when just the rows are wanted. Nine texel rows make 3 block
    // rows, and the largest possible width must not disturb that.
    vkdev::Vulkan_Format_Pitch(vkdev::Vulkan_Format_Info(DXGI_FORMAT_BC1_UNORM), 0xFFFFFFFFu, 9, nullptr, &rows);
    EXPECT_EQ(rows, 3u);
}

// The second argument is the device's depth format; leaving it out gives the 24-bit variant. The
// larger variant doubles the bytes per texel, which matters to code that sizes copies.
TEST(VulkanFormat, DepthFamilyFollowsTheDeviceDepthFormat)
{
    // Before any device: D24S8 with 4 bytes per texel, depth and stencil aspects.
    for (uint32_t dxgi : {44u, 45u, 46u}) {
        const VulkanFormatInfo* info = vkdev::Vulkan_Format_Info(dxgi);
        EXPECT_EQ(info->format, static_cast<uint32_t>(VK_FORMAT_D24_UNORM_S8_UINT));
        EXPECT_EQ(info->bytesPerBlock, 4u);
        EXPECT_EQ(info->aspect, static_cast<uint32_t>(VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT));
    }
    // A device that only has D32S8: 8 bytes per texel.
    for (uint32_t dxgi : {44u, 45u, 46u}) {
        const VulkanFormatInfo* info = vkdev::Vulkan_Format_Info(dxgi, VK_FORMAT_D32_SFLOAT_S8_UINT);
        EXPECT_EQ(info->format, static_cast<uint32_t>(VK_FORMAT_D32_SFLOAT_S8_UINT));
        EXPECT_EQ(info->bytesPerBlock, 8u);
        EXPECT_EQ(info->aspect, static_cast<uint32_t>(VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT));
    }
    // The depth format leaves every other format alone.
    EXPECT_EQ(vkdev::Vulkan_Format_Info(DXGI_FORMAT_D32_FLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT)->format,
              static_cast<uint32_t>(VK_FORMAT_D32_SFLOAT));
}

} // namespace
