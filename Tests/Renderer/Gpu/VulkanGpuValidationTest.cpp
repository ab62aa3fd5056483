// The GPU test harness comes first on purpose: its X11 headers define macros (None, Bool, Status)
// that the back end's own headers must not collide with.
#include "Tests/Support/GpuTestHarness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Renderer/Gpu/GpuObjects.h"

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
  if (buffer != VK_NULL_HANDLE) vkDestroyBuffer(vulkan, buffer, nullptr);
  buffer = VK_NULL_HANDLE;

  GpuTest::AllowedValidationMessage allowed("VUID-VkBufferCreateInfo-size-00912");
  vkCreateBuffer(vulkan, &info, nullptr, &buffer);
  if (buffer != VK_NULL_HANDLE) vkDestroyBuffer(vulkan, buffer, nullptr);
  EXPECT_EQ(allowed.Seen(), 1u);
  EXPECT_EQ(static_cast<int>(GpuBackEndTag::NoBackEnd), 0);
}

} // namespace
