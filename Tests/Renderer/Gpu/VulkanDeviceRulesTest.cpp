// Rules of the Vulkan device object that need no device: the serial switch, present-mode and
// surface-format choice, the uniform-buffer descriptor range and the sampler translation.
#include <gtest/gtest.h>

#include <cfloat>

#include "Renderer/Gpu/Vulkan/VulkanDevice.h"

namespace {

TEST(VulkanDeviceRules, SerialSwitchIsAWholeTokenInAnyCase)
{
    struct Case {
        const char* line;
        bool expected;
    };
    // A token may end at a space, a tab or the end of the line, and may stand in quotes. One extra
    // letter, or only the beginning of the switch, is no match.
    const Case cases[] = {
        {"game.exe -vulkanSeriell", true},
        {"game.exe -VULKANSERIELL -win", true},
        {"\"C:\\Games\\game.exe\"\t-vulkanseriell", true},
        {"game.exe \"-vulkanSeriell\"", true},
        {"game.exe -vulkanSeriellX", false},
        {"game.exe -vulkan", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vkdev::Has_Serial_Switch(c.line), c.expected) << c.line;
}

TEST(VulkanDeviceRules, PresentModeForSyncInterval)
{
    struct Case {
        uint32_t interval;
        bool immediate;
        bool mailbox;
        VkPresentModeKHR expected;
    };
    // Any interval above 0 gives FIFO, even when both other modes are there. Interval 0 takes
    // IMMEDIATE first, then MAILBOX, and falls back to FIFO, the mode Vulkan requires for
    // presentation and which therefore needs no flag.
    const Case cases[] = {
        {1, true, true, VK_PRESENT_MODE_FIFO_KHR},     {2, true, true, VK_PRESENT_MODE_FIFO_KHR},
        {3, true, false, VK_PRESENT_MODE_FIFO_KHR},    {0, true, true, VK_PRESENT_MODE_IMMEDIATE_KHR},
        {0, false, true, VK_PRESENT_MODE_MAILBOX_KHR}, {0, false, false, VK_PRESENT_MODE_FIFO_KHR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vkdev::Wanted_Present_Mode(c.interval, c.immediate, c.mailbox), c.expected)
            << "interval " << c.interval << " immediate " << c.immediate << " mailbox " << c.mailbox;
    }
}

TEST(VulkanDeviceRules, SurfaceFormatPrefersFirstBgraThenLastRgba)
{
    // The colour space serves as a mark that tells which entry came back. Entries 2 and 3 are both
    // B8G8R8A8_UNORM and entry 2 wins; the SRGB variant at entry 1 does not count as a match, and
    // the RGBA entry in front does not win by being first.
    const VkSurfaceFormatKHR mixed[] = {{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                        {VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                        {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT},
                                        {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
    EXPECT_EQ(vkdev::Choose_Surface_Format(mixed, 4).colorSpace, VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT);
    // Without BGRA the search runs on to the end: entries 0 and 2 both match, and the later one is
    // returned.
    const VkSurfaceFormatKHR rgba[] = {{VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                       {VK_FORMAT_R16G16B16A16_SFLOAT, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                       {VK_FORMAT_R8G8B8A8_UNORM, VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT}};
    EXPECT_EQ(vkdev::Choose_Surface_Format(rgba, 3).colorSpace, VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT);
    const VkSurfaceFormatKHR other[] = {{VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
                                        {VK_FORMAT_R16G16B16A16_SFLOAT, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}};
    // With neither format in the list the first entry is taken as it is.
    EXPECT_EQ(vkdev::Choose_Surface_Format(other, 2).format, VK_FORMAT_A2B10G10R10_UNORM_PACK32);
}

// A first constant at or past the buffer's end must never give a descriptor outside the buffer: the
// fallback buffer is bound instead.
TEST(VulkanDeviceRules, UniformRangeStaysInsideTheBuffer)
{
    struct Case {
        // width and maxRange are in bytes, first and count in constants of 16 bytes. A count of 0
        // means up to the end of the buffer.
        uint32_t width, first, count, maxRange;
        bool fallback;
        VkDeviceSize offset, range;
    };
    // A width of 256 bytes holds 16 constants. Starting at 12 gives offset 12 * 16 = 192; a count
    // of 16 would ask for 256 bytes, but only 256 - 192 = 64 remain. In the last row the 1 MiB
    // buffer is cut to maxRange.
    const Case cases[] = {
        {256, 0, 0, 65536, false, 0, 256},    // whole buffer
        {256, 4, 0, 65536, false, 64, 192},   // from constant 4 to the end
        {256, 4, 8, 65536, false, 64, 128},   // limited by the count
        {256, 12, 16, 65536, false, 192, 64}, // count reaching past the end is cut at the end
        {256, 16, 0, 65536, true, 0, 0},      // first constant exactly at the end
        {256, 100, 4, 65536, true, 0, 0},     // far beyond the end
        {1 << 20, 0, 0, 65536, false, 0, 65536},
    };
    for (const Case& c : cases) {
        const vkdev::UniformRange range = vkdev::Uniform_Buffer_Range(c.width, c.first, c.count, c.maxRange);
        EXPECT_EQ(range.useFallback, c.fallback) << c.width << " " << c.first << " " << c.count;
        // With the fallback the offset and range are not compared; the zeros in those rows only
        // fill the table.
        if (!c.fallback) {
            EXPECT_EQ(range.offset, c.offset);
            EXPECT_EQ(range.range, c.range);
            // The rule behind all the rows: the end of the descriptor never passes the end of the
            // buffer.
            EXPECT_LE(range.offset + range.range, c.width);
        }
    }
}

TEST(VulkanDeviceRules, SamplerTranslation)
{
    GPU_SAMPLER_DESC desc = {};
    desc.Filter = 0x55;
    desc.MaxAnisotropy = 32;
    desc.AddressU = 1;
    desc.AddressV = 4;
    desc.AddressW = 9;
    desc.ComparisonFunc = 4;
    desc.MaxLOD = FLT_MAX;
    VkSamplerCreateInfo info = vkdev::Translate_Sampler(desc, 8.0f);
    EXPECT_TRUE(info.anisotropyEnable);
    // The description asks for 32, but the limit passed as second argument is 8, and the smaller
    // one holds.
    EXPECT_EQ(info.maxAnisotropy, 8.0f);
    EXPECT_EQ(info.addressModeU, VK_SAMPLER_ADDRESS_MODE_REPEAT);
    EXPECT_EQ(info.addressModeV, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
    // 9 lies outside the Direct3D address modes, which run from 1 to 5, and is translated to
    // REPEAT.
    EXPECT_EQ(info.addressModeW, VK_SAMPLER_ADDRESS_MODE_REPEAT);
    // FLT_MAX is how Direct3D callers say "no upper limit"; it comes out as 1000, far more levels
    // than a texture can have.
    EXPECT_EQ(info.maxLod, 1000.0f);
    EXPECT_FALSE(info.compareEnable);

    desc.Filter = 0x95; // comparison, linear
    EXPECT_TRUE(vkdev::Translate_Sampler(desc, 16.0f).compareEnable);
    // The operator comes from ComparisonFunc 4, still set from above.
    EXPECT_EQ(vkdev::Translate_Sampler(desc, 16.0f).compareOp, VK_COMPARE_OP_LESS_OR_EQUAL);
    desc.Filter = 0x115; // minimum: no comparison
    // ComparisonFunc has not changed, so the filter alone decides whether comparison is on.
    EXPECT_FALSE(vkdev::Translate_Sampler(desc, 16.0f).compareEnable);

    // Black is split by its alpha into transparent and opaque. White becomes opaque white even
    // with alpha 0, as the third row shows.
    const float borders[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}};
    const VkBorderColor expected[3] = {VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK, VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK,
                                       VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE};
    for (int i = 0; i < 3; ++i) {
        std::copy(borders[i], borders[i] + 4, desc.BorderColor);
        EXPECT_EQ(vkdev::Translate_Sampler(desc, 16.0f).borderColor, expected[i]) << i;
    }
}

} // namespace
