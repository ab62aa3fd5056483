// The memory allocator stand-in and the frame resources on a real device of Mesa's CPU renderer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanAdapter.h"
#include "Renderer/Gpu/Vulkan/VulkanDeviceResources.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"
#include "Tests/Support/GpuValidation.h"

namespace {

// A bare device (one graphics queue, no swap chain) made the way the device creation makes its
// allocator, with the memory budget extension when the device lists it.
class BareDevice : public vkdev::DeviceResources {
public:
    // Builds the device first and the allocator last, and returns false at the first step that
    // fails. The destructor looks at the device handle to tell how far this got.
    bool Create()
    {
        vkdev::VulkanOutput& output = vkdev::VulkanOutput::Instance();
        if (!output.Init() || output.Get_Physical_Device() == VK_NULL_HANDLE)
            return false;
        // The instance and the physical device belong to the VulkanOutput singleton and are only
        // borrowed, so the destructor destroys just the allocator and the device.
        instance = static_cast<VkInstance>(output.Get_Native());
        physicalDevice = output.Get_Physical_Device();

        uint32_t count = 0;
        // The first call, with a null array, yields only the count; the second fills the array
        // sized from it.
        vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, nullptr);
        std::vector<VkExtensionProperties> extensions(count);
        vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &count, extensions.data());
        std::vector<const char*> enabled;
        for (const VkExtensionProperties& extension : extensions) {
            // This one flag decides both the enabled extension and the allocator flag below. They
            // must agree, because the allocator may use the budget query only on a device created
            // with the extension.
            if (std::strcmp(extension.extensionName, VK_EXT_MEMORY_BUDGET_EXTENSION_NAME) == 0)
                memoryBudget = true;
        }
        if (memoryBudget)
            enabled.push_back(VK_EXT_MEMORY_BUDGET_EXTENSION_NAME);

        float priority = 1.0f;
        // The queue family index stays 0 from the zero initialisation, so the queue comes from
        // family 0.
        VkDeviceQueueCreateInfo queue = {};
        queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queue.queueCount = 1;
        queue.pQueuePriorities = &priority;
        VkDeviceCreateInfo createInfo = {};
        createInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
        createInfo.queueCreateInfoCount = 1;
        createInfo.pQueueCreateInfos = &queue;
        createInfo.enabledExtensionCount = static_cast<uint32_t>(enabled.size());
        createInfo.ppEnabledExtensionNames = enabled.data();
        if (vkCreateDevice(physicalDevice, &createInfo, nullptr, &device) != VK_SUCCESS)
            return false;
        // From here the global device-level entry points are this device's own, so they must not
        // be called with another device's handles.
        volkLoadDevice(device);

        // Only the first two members are given and the others are null; the allocator looks up the
        // rest through these two.
        VmaVulkanFunctions functions = {vkGetInstanceProcAddr, vkGetDeviceProcAddr};
        VmaAllocatorCreateInfo allocatorInfo = {};
        allocatorInfo.flags = memoryBudget ? VmaAllocatorCreateFlags(VMA_ALLOCATOR_CREATE_EXT_MEMORY_BUDGET_BIT) : 0u;
        allocatorInfo.physicalDevice = physicalDevice;
        allocatorInfo.device = device;
        allocatorInfo.pVulkanFunctions = &functions;
        allocatorInfo.instance = instance;
        allocatorInfo.vulkanApiVersion = VK_API_VERSION_1_3;
        return vmaCreateAllocator(&allocatorInfo, &allocator) == VK_SUCCESS;
    }

    // Tears down in reverse order of creation. With no device there is nothing of its own to free.
    ~BareDevice() override
    {
        if (device == VK_NULL_HANDLE)
            return;
        vkDeviceWaitIdle(device);
        // Deferred objects and staging blocks hold memory of the allocator, so they go before it,
        // and the allocator goes before the device. The wait above ensures that the GPU no longer
        // uses them.
        for (vkdev::FrameRecord& frame : frames) {
            Run_Deferred_Destructions(frame.deferred);
            Free_Upload_Blocks(frame);
        }
        vmaDestroyAllocator(allocator);
        vkDestroyDevice(device, nullptr);
    }
};

// Takes staging memory and two buffers, checks that the allocator's statistics count them, then
// reclaims the frame and checks what remains.
TEST(VulkanStartMemory, StagingAndBuffersOnTheCpuRenderer)
{
    BareDevice device;
    ASSERT_TRUE(device.Create());

    vkdev::UploadAllocation first = {}, second = {}, large = {};
    ASSERT_TRUE(device.Allocate_Upload(1, 4, &first));
    ASSERT_TRUE(device.Allocate_Upload(1, 4, &second));
    // The first request took one byte, yet the second starts at 16 and not at 4.
    EXPECT_EQ(second.offset, 16u);
    // At 9 MiB this request is larger than the 8 MiB staging block, so it cannot share that block
    // with the two small ones.
    ASSERT_TRUE(device.Allocate_Upload(9u << 20, 16, &large));
    std::memset(large.pointer, 0x3C, 9u << 20); // mapped, host-visible and as large as asked

    vkdev::BufferMemory readback = {}, local = {};
    ASSERT_TRUE(device.Create_Buffer_Memory(4096, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, true, &readback));
    ASSERT_NE(readback.pointer, nullptr);
    ASSERT_TRUE(device.Create_Buffer_Memory(4096, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, false, false, &local));

    VmaBudget budgets[VK_MAX_MEMORY_HEAPS] = {};
    vmaGetHeapBudgets(device.Get_Allocator(), budgets);
    VkPhysicalDeviceMemoryProperties memory = {};
    vkGetPhysicalDeviceMemoryProperties(device.Get_Physical_Device(), &memory);
    uint64_t statisticBytes = 0;
    // blockBytes counts whole blocks of device memory, not the bytes handed out from them, hence
    // the lower bound below: 8388608 + 9437184 + 8192 = 17833984 bytes.
    for (uint32_t heap = 0; heap < memory.memoryHeapCount; ++heap)
        statisticBytes += budgets[heap].statistics.blockBytes;
    EXPECT_GE(statisticBytes, (8u << 20) + (9u << 20) + 2 * 4096u);
    const uint64_t available = vkdev::Available_Device_Memory(memory, budgets);
    std::printf("device-local memory available: %llu bytes (budget extension %s)\n",
                static_cast<unsigned long long>(available), device.Uses_Memory_Budget() ? "on" : "off");
    EXPECT_GT(available, 0u);
    // Without budgets the same function gives the ceiling that the budgeted figure must not pass.
    EXPECT_LE(available, vkdev::Available_Device_Memory(memory, nullptr));

    // The buffers are handed over as an object type, a 64-bit handle and their allocation; they
    // are not used again after this.
    device.Defer_Destroy(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(readback.buffer), readback.allocation);
    device.Defer_Destroy(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(local.buffer), local.allocation);
    ASSERT_TRUE(device.Wait_And_Reclaim_Frame(0));
    // The array is a snapshot, so it has to be filled again to show the effect of the reclaim.
    vmaGetHeapBudgets(device.Get_Allocator(), budgets);
    uint64_t after = 0;
    for (uint32_t heap = 0; heap < memory.memoryHeapCount; ++heap)
        after += budgets[heap].statistics.blockBytes;
    EXPECT_EQ(after, uint64_t(8u << 20)); // one staging block is kept per frame record
}

} // namespace
