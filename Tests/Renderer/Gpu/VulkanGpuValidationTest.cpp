// The GPU test harness comes first on purpose: its X11 headers define macros (None, Bool, Status)
// that the back end's own headers must not collide with.
#include "Tests/Support/GpuTestHarness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"

namespace {

// A deliberately invalid call (a buffer of 0 bytes) fails the running test, naming the message id;
// the same id, once allowed, is only counted.
TEST(VulkanGpuValidation, AnInvalidCallFailsTheTestWithItsMessageId)
{
    GpuTest::Device device(16, 16);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    const VkDevice vulkan = device.Gpu().Device();
    VkBufferCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = 0;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    EXPECT_NONFATAL_FAILURE(vkCreateBuffer(vulkan, &info, nullptr, &buffer), "VUID-VkBufferCreateInfo-size-00912");
    if (buffer != VK_NULL_HANDLE)
        vkDestroyBuffer(vulkan, buffer, nullptr);
    buffer = VK_NULL_HANDLE;

    GpuTest::AllowedValidationMessage allowed("VUID-VkBufferCreateInfo-size-00912");
    vkCreateBuffer(vulkan, &info, nullptr, &buffer);
    if (buffer != VK_NULL_HANDLE)
        vkDestroyBuffer(vulkan, buffer, nullptr);
    EXPECT_EQ(allowed.Seen(), 1u);
    EXPECT_EQ(static_cast<int>(GpuBackEndTag::NoBackEnd), 0);
}

// Warnings and performance warnings fail the test too, except the intended ones of the harness's
// list, which must match in id and text; an error is never taken for an intended warning.
TEST(VulkanGpuValidation, WarningsFailTheTestUnlessTheyAreIntended)
{
    GpuTest::Device device(16, 16);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    const VkInstance instance = static_cast<VkInstance>(vkdev::VulkanOutput::Instance().Get_Native());
    ASSERT_NE(vkSubmitDebugUtilsMessageEXT, nullptr);
    constexpr const char* LAYOUT_ID = "UNASSIGNED-CoreValidation-DrawState-InvalidImageLayout";
    constexpr const char* SAME_IMAGE_COPY = "vkCmdCopyImage: For optimal performance VkImage 0x1[] layout should be "
                                            "VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL instead of GENERAL.";
    const auto submit = [&](VkDebugUtilsMessageSeverityFlagBitsEXT severity, VkDebugUtilsMessageTypeFlagsEXT type,
                            const char* id, const char* text) {
        VkDebugUtilsMessengerCallbackDataEXT data = {};
        data.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
        data.pMessageIdName = id;
        data.pMessage = text;
        vkSubmitDebugUtilsMessageEXT(instance, severity, type, &data);
    };
    constexpr auto WARNING = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT;
    constexpr auto PERFORMANCE = VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    constexpr auto VALIDATION = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;

    EXPECT_NONFATAL_FAILURE(submit(WARNING, VALIDATION, "test-warning", "a warning"),
                            "Vulkan validation warning test-warning: a warning");
    EXPECT_NONFATAL_FAILURE(submit(WARNING, PERFORMANCE, "test-performance", "a slow path"),
                            "Vulkan validation performance warning test-performance");
    EXPECT_NONFATAL_FAILURE(submit(WARNING, PERFORMANCE, LAYOUT_ID,
                                   "vkCmdCopyBufferToImage: For optimal performance VkImage 0x1[] layout should be "
                                   "VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL instead of GENERAL."),
                            LAYOUT_ID);
    EXPECT_NONFATAL_FAILURE(
        submit(VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT, VALIDATION, LAYOUT_ID, SAME_IMAGE_COPY), LAYOUT_ID);
    submit(WARNING, PERFORMANCE, LAYOUT_ID, SAME_IMAGE_COPY); // intended: no failure
    submit(VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, VALIDATION, "test-information", "not reported");
}

} // namespace
