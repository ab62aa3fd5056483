/*
 * Reads what a Vulkan physical device offers into a plain VulkanAdapterInfo, judges it against a
 * fixed list of requirements and picks the best device that meets them all.
 * Describe_Physical_Device is the step that queries the driver; Requirement_Mask and Choose_Device
 * then work on the filled info alone. A requirement is a bit number shared by the mask and the
 * text table, so a mask can be turned into readable text later. Available_Device_Memory supplies
 * the memory figure that breaks ties between devices of equal rank.
 */
#include "Renderer/Gpu/Vulkan/VulkanAdapter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/Os/VulkanGlue.h"

namespace vkdev {
namespace {

// The index of a text is its bit number in Requirement_Mask, so both must change together: bit 11
// is the depth/stencil entry there and here.
const char* const REQUIREMENT_TEXTS[VULKAN_REQUIREMENT_COUNT] = {
    "Vulkan 1.3",
    "VK_KHR_swapchain",
    "graphics queue with window presentation",
    "dynamicRendering",
    "synchronization2",
    "tessellationShader",
    "samplerAnisotropy",
    "textureCompressionBC",
    "depthClamp",
    "depthBiasClamp",
    "B8G8R8A8_UNORM render target",
    "depth/stencil format D24S8 or D32S8",
    "scalarBlockLayout",
};

constexpr VkFormatFeatureFlags COLOR_TARGET_FEATURES = VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT |
                                                       VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT |
                                                       VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT;

// Compares major before minor, so 1.2 fails while 1.3 and 2.0 pass. The patch number plays no
// part.
bool At_Least_1_3(uint32_t version)
{
    uint32_t major = VK_API_VERSION_MAJOR(version);
    return major > 1 || (major == 1 && VK_API_VERSION_MINOR(version) >= 3);
}

// A higher rank is preferred. Unknown types get 1, which places them above a CPU implementation at
// 0.
int Device_Rank(uint32_t deviceType)
{
    switch (deviceType) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 0;
    default: return 1;
    }
}

bool Has_Optimal_Features(VkPhysicalDevice device, VkFormat format, VkFormatFeatureFlags features)
{
    VkFormatProperties properties = {};
    vkGetPhysicalDeviceFormatProperties(device, format, &properties);
    // Every requested bit must be present; a format that can be sampled but not blended fails for
    // COLOR_TARGET_FEATURES.
    return (properties.optimalTilingFeatures & features) == features;
}

} // namespace

// Starts from a cleared info, so whatever a query does not confirm stays false or zero and later
// counts as a missing requirement.
void Describe_Physical_Device(VkInstance instance, VkPhysicalDevice device, VulkanAdapterInfo* info)
{
    *info = {};
    VkPhysicalDeviceProperties properties = {};
    vkGetPhysicalDeviceProperties(device, &properties);
    std::snprintf(info->name, sizeof(info->name), "%s", properties.deviceName);
    info->apiVersion = properties.apiVersion;
    info->driverVersion = properties.driverVersion;
    info->vendorID = properties.vendorID;
    info->deviceID = properties.deviceID;
    info->deviceType = properties.deviceType;

    uint32_t extensionCount = 0;
    vkEnumerateDeviceExtensionProperties(device, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> extensions(extensionCount);
    // VK_INCOMPLETE is positive and so passes this test. The call sets extensionCount to the
    // number of entries written, which keeps the loop within valid data.
    if (extensionCount != 0 &&
        vkEnumerateDeviceExtensionProperties(device, nullptr, &extensionCount, extensions.data()) >= VK_SUCCESS) {
        for (uint32_t i = 0; i < extensionCount; ++i) {
            if (std::strcmp(extensions[i].extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0)
                info->hasSwapchain = true;
        }
    }

    // The 1.2 and 1.3 feature structures are chained only for a device that reports 1.3 or later,
    // since an older one may not know them. For such a device the three flags read from them are
    // false.
    const bool version13 = At_Least_1_3(properties.apiVersion);
    VkPhysicalDeviceVulkan13Features features13 = {};
    features13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    VkPhysicalDeviceVulkan12Features features12 = {};
    features12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    features12.pNext = &features13;
    VkPhysicalDeviceFeatures2 features = {};
    features.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    if (version13)
        features.pNext = &features12;
    vkGetPhysicalDeviceFeatures2(device, &features);
    info->scalarBlockLayout = version13 && features12.scalarBlockLayout;
    info->dynamicRendering = version13 && features13.dynamicRendering;
    info->synchronization2 = version13 && features13.synchronization2;
    info->tessellationShader = features.features.tessellationShader;
    info->samplerAnisotropy = features.features.samplerAnisotropy;
    info->textureCompressionBC = features.features.textureCompressionBC;
    info->depthClamp = features.features.depthClamp;
    info->depthBiasClamp = features.features.depthBiasClamp;

    uint32_t familyCount = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &familyCount, families.data());
    for (uint32_t family = 0; family < familyCount; ++family) {
        // Graphics and presentation must come from the same queue family; two families with one
        // ability each do not count. The first match settles it.
        if ((families[family].queueFlags & VK_QUEUE_GRAPHICS_BIT) &&
            Os::vulkanPresentationSupport(vkGetInstanceProcAddr, instance, device, family)) {
            info->presentsToWindows = true;
            break;
        }
    }

    info->colorTarget = Has_Optimal_Features(device, VK_FORMAT_B8G8R8A8_UNORM, COLOR_TARGET_FEATURES);
    info->depthD24S8 =
        Has_Optimal_Features(device, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT);
    info->depthD32S8 =
        Has_Optimal_Features(device, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT);

    VkPhysicalDeviceMemoryProperties memory = {};
    vkGetPhysicalDeviceMemoryProperties(device, &memory);
    // Without budgets this is the full size of the device-local heaps, not what is currently free.
    info->deviceLocalMemory = Available_Device_Memory(memory, nullptr);
}

// Sets one bit for each requirement that is not met, so 0 means the device is usable. A device
// lacking only the swapchain extension and scalarBlockLayout gives 2 + 4096 = 4098. Either depth
// format is enough for bit 11.
uint32_t Requirement_Mask(const VulkanAdapterInfo& info)
{
    uint32_t mask = 0;
    if (!At_Least_1_3(info.apiVersion))
        mask |= 1u << 0;
    if (!info.hasSwapchain)
        mask |= 1u << 1;
    if (!info.presentsToWindows)
        mask |= 1u << 2;
    if (!info.dynamicRendering)
        mask |= 1u << 3;
    if (!info.synchronization2)
        mask |= 1u << 4;
    if (!info.tessellationShader)
        mask |= 1u << 5;
    if (!info.samplerAnisotropy)
        mask |= 1u << 6;
    if (!info.textureCompressionBC)
        mask |= 1u << 7;
    if (!info.depthClamp)
        mask |= 1u << 8;
    if (!info.depthBiasClamp)
        mask |= 1u << 9;
    if (!info.colorTarget)
        mask |= 1u << 10;
    if (!info.depthD24S8 && !info.depthD32S8)
        mask |= 1u << 11;
    if (!info.scalarBlockLayout)
        mask |= 1u << 12;
    return mask;
}

const char* Requirement_Text(uint32_t bit)
{
    return bit < VULKAN_REQUIREMENT_COUNT ? REQUIREMENT_TEXTS[bit] : nullptr;
}

// Joins the texts of the set bits with commas, so 4098 becomes "VK_KHR_swapchain,
// scalarBlockLayout". Text that does not fit is cut, and a mask of 0 gives an empty string.
void Format_Missing_Requirements(uint32_t mask, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    size_t length = 0;
    auto append = [&](const char* part) {
        // Stopping at length + 1 keeps one byte free for the final NUL: a size of 9 holds "Vulkan
        // 1" and the terminator.
        while (*part != '\0' && length + 1 < size)
            text[length++] = *part++;
    };
    bool first = true;
    for (uint32_t bit = 0; bit < VULKAN_REQUIREMENT_COUNT; ++bit) {
        if ((mask & (1u << bit)) == 0)
            continue;
        if (!first)
            append(", ");
        append(REQUIREMENT_TEXTS[bit]);
        first = false;
    }
    text[length] = '\0';
}

// Returns an index into adapters, or -1 when no device meets all requirements or count is 0. Rank
// outweighs memory, so a discrete GPU with 4 GiB beats an integrated one with 16 GiB. On a full
// tie the earlier device stays.
int Choose_Device(const VulkanAdapterInfo* adapters, uint32_t count)
{
    int chosen = -1;
    for (uint32_t i = 0; i < count; ++i) {
        if (Requirement_Mask(adapters[i]) != 0)
            continue;
        if (chosen < 0) {
            chosen = static_cast<int>(i);
            continue;
        }
        const VulkanAdapterInfo& current = adapters[chosen];
        int rank = Device_Rank(adapters[i].deviceType), currentRank = Device_Rank(current.deviceType);
        if (rank > currentRank || (rank == currentRank && adapters[i].deviceLocalMemory > current.deviceLocalMemory)) {
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

// When given, budgets must have an entry for each heap, under the same index as in memory.
uint64_t Available_Device_Memory(const VkPhysicalDeviceMemoryProperties& memory, const VmaBudget* budgets)
{
    uint64_t total = 0;
    for (uint32_t heap = 0; heap < memory.memoryHeapCount && heap < VK_MAX_MEMORY_HEAPS; ++heap) {
        if ((memory.memoryHeaps[heap].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) == 0)
            continue;
        if (budgets == nullptr) {
            total += memory.memoryHeaps[heap].size;
        } else if (budgets[heap].usage < budgets[heap].budget) {
            total += budgets[heap].budget - budgets[heap].usage;
        }
    }
    return total;
}

} // namespace vkdev
