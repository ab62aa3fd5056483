/*
 * Checks, without a real device, how an adapter is picked from a list, what is reported when none
 * will do, and how much device memory counts as available. Two builders make an adapter
 * description that meets every requirement or one that meets none. The choice and requirement
 * tests change single fields and compare the resulting index, requirement mask or message. The
 * memory test fills Vulkan heap and budget tables by hand instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanAdapter.h"
#include "Renderer/Gpu/Vulkan/VulkanProbe.h"

namespace {

using vkdev::VulkanAdapterInfo;

// Leaves depthD24S8 false, so depthD32S8 is the one depth format here and clearing it alone makes
// the adapter unusable. The zeroed struct also ends the name: strncpy fills at most size - 1
// bytes, and the last one stays 0.
VulkanAdapterInfo Usable(const char* name, uint32_t type, uint64_t memory)
{
    VulkanAdapterInfo info = {};
    std::strncpy(info.name, name, sizeof(info.name) - 1);
    info.apiVersion = VK_API_VERSION_1_3;
    info.deviceType = type;
    info.deviceLocalMemory = memory;
    info.hasSwapchain = info.presentsToWindows = info.dynamicRendering = info.synchronization2 = true;
    info.tessellationShader = info.samplerAnisotropy = info.textureCompressionBC = true;
    info.depthClamp = info.depthBiasClamp = info.colorTarget = info.depthD32S8 = info.scalarBlockLayout = true;
    return info;
}

// The type is discrete, so a rejection comes from the missing features and the 1.2 version, not
// from a low rank.
VulkanAdapterInfo Lacking_Everything(const char* name)
{
    VulkanAdapterInfo info = {};
    std::strncpy(info.name, name, sizeof(info.name) - 1);
    info.apiVersion = VK_MAKE_API_VERSION(0, 1, 2, 198);
    info.deviceType = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    return info;
}

constexpr uint32_t DISCRETE = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
constexpr uint32_t INTEGRATED = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
constexpr uint32_t CPU = VK_PHYSICAL_DEVICE_TYPE_CPU;

TEST(VulkanChooseDevice, RankThenMemoryThenFirstListed)
{
    // With 16 GiB and the discrete type it would beat the 1 GiB integrated adapter below if
    // usability were not checked first.
    VulkanAdapterInfo brokenDiscrete = Usable("broken", DISCRETE, 16ull << 30);
    brokenDiscrete.depthD32S8 = false; // neither depth format
    struct Case {
        const char* what;
        std::vector<VulkanAdapterInfo> adapters;
        // Index into adapters, or -1 when none can be used.
        int expected;
    };
    // Sizes are shifted as 64-bit values: 4ull << 30 is 4 GiB, which a 32-bit integer cannot hold.
    const Case cases[] = {
        {"more memory wins", {Usable("a", DISCRETE, 4ull << 30), Usable("b", DISCRETE, 8ull << 30)}, 1},
        {"equal memory keeps the first", {Usable("a", DISCRETE, 8ull << 30), Usable("b", DISCRETE, 8ull << 30)}, 0},
        {"usable integrated beats unusable discrete", {brokenDiscrete, Usable("igpu", INTEGRATED, 1ull << 30)}, 1},
        {"higher rank beats more memory", {Usable("cpu", CPU, 64ull << 30), Usable("igpu", INTEGRATED, 1)}, 1},
        {"nothing usable", {brokenDiscrete}, -1},
        {"empty list", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vkdev::Choose_Device(c.adapters.data(), static_cast<uint32_t>(c.adapters.size())), c.expected);
    }
}

TEST(VulkanChooseDevice, RequirementBitsFollowTheFields)
{
    VulkanAdapterInfo info = Usable("x", DISCRETE, 1);
    EXPECT_EQ(vkdev::Requirement_Mask(info), 0u);
    info.apiVersion = VK_MAKE_API_VERSION(0, 1, 2, 0);
    info.depthD32S8 = false;
    info.depthD24S8 = true; // one depth format is enough
    info.presentsToWindows = false;
    // Bit 0 comes from version 1.2 and bit 2 from presentsToWindows. Bit 11, the depth formats,
    // stays clear because one of the two is still there.
    EXPECT_EQ(vkdev::Requirement_Mask(info), (1u << 0) | (1u << 2));
    info.depthD24S8 = false;
    EXPECT_EQ(vkdev::Requirement_Mask(info), (1u << 0) | (1u << 2) | (1u << 11));
    info.scalarBlockLayout = false;
    EXPECT_EQ(vkdev::Requirement_Mask(info), (1u << 0) | (1u << 2) | (1u << 11) | (1u << 12));
    EXPECT_STREQ(vkdev::Requirement_Text(12), "scalarBlockLayout");
    // Version 2.0 has a lower minor number than 1.3 and must still pass, so the version is
    // compared as a whole. Only bit 0 is looked at, since the other fields are still missing.
    info.apiVersion = VK_MAKE_API_VERSION(0, 2, 0, 0);
    EXPECT_EQ(vkdev::Requirement_Mask(info) & 1u, 0u);
}

TEST(VulkanProbeChoice, OnlyTheFirstEightDevicesAreDescribed)
{
    std::vector<VulkanAdapterInfo> adapters;
    for (int i = 0; i < 8; ++i)
        adapters.push_back(Lacking_Everything(("old gpu " + std::to_string(i)).c_str()));
    VulkanAdapterInfo first = Usable("first", DISCRETE, 1);
    first.tessellationShader = false;
    first.depthClamp = false;
    adapters[0] = first;
    // Lands at index 8 with 1 TiB, so it would be chosen if the ninth entry were considered.
    adapters.push_back(Usable("ninth", DISCRETE, 1ull << 40));

    int chosen = 0;
    char reason[256];
    EXPECT_FALSE(vkdev::Choose_Probe_Device(adapters.data(), 9, &chosen, reason, sizeof(reason)));
    EXPECT_EQ(chosen, -1);
    // The message is about index 0, which lacks two things, and leaves out the seven that lack
    // everything. The names follow the order of the requirement bits.
    EXPECT_STREQ(reason, "no usable Vulkan device; 'first' lacks tessellationShader, depthClamp");

    EXPECT_FALSE(vkdev::Choose_Probe_Device(adapters.data(), 0, &chosen, reason, sizeof(reason)));
    EXPECT_STREQ(reason, "no Vulkan device");
}

TEST(VulkanProbeChoice, EverythingLackingListsEveryTextCutAt200Bytes)
{
    std::string all;
    for (uint32_t bit = 0; bit < vkdev::VULKAN_REQUIREMENT_COUNT; ++bit) {
        if (bit)
            all += ", ";
        all += vkdev::Requirement_Text(bit);
    }
    // The text must be longer than the 199 characters that fit in 200 bytes, or nothing would be
    // cut.
    ASSERT_GT(all.size(), 199u);

    char text[200];
    // Filled with 'x' so that a zero at the end can only have been written by the formatter.
    std::memset(text, 'x', sizeof(text));
    vkdev::Format_Missing_Requirements((1u << vkdev::VULKAN_REQUIREMENT_COUNT) - 1, text, sizeof(text));
    EXPECT_EQ(text[199], '\0');
    EXPECT_EQ(std::string(text), all.substr(0, 199));

    VulkanAdapterInfo nothing = Lacking_Everything("empty");
    int chosen = 0;
    char reason[256];
    EXPECT_FALSE(vkdev::Choose_Probe_Device(&nothing, 1, &chosen, reason, sizeof(reason)));
    // The words before the list take 39 characters, so with 199 more and the terminator 239 of the
    // 256 bytes are used. The cut therefore comes from the list, not from the size of reason.
    EXPECT_EQ(std::string(reason), "no usable Vulkan device; 'empty' lacks " + all.substr(0, 199));
}

TEST(VulkanAvailableMemory, UsageAboveBudgetAddsNothing)
{
    VkPhysicalDeviceMemoryProperties memory = {};
    memory.memoryHeapCount = 3;
    memory.memoryHeaps[0] = {1000, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    memory.memoryHeaps[1] = {5000, 0};
    memory.memoryHeaps[2] = {300, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    VmaBudget budgets[3] = {};
    budgets[0].usage = 200;
    budgets[0].budget = 900;
    budgets[1].usage = 0;
    budgets[1].budget = 5000; // not device-local: never counted
    budgets[2].usage = 400;
    budgets[2].budget = 250; // above budget: adds 0
    // Heap 0 gives 900 - 200 = 700. Heap 2 would give 250 - 400, which wraps to a huge number in
    // unsigned arithmetic, so it has to be held at 0.
    EXPECT_EQ(vkdev::Available_Device_Memory(memory, budgets), 700u);
    // With no budgets the full sizes of the device-local heaps are added: 1000 + 300.
    EXPECT_EQ(vkdev::Available_Device_Memory(memory, nullptr), 1300u);
}

} // namespace
