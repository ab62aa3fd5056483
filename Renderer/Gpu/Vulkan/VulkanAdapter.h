#pragma once
// Description of Vulkan physical devices, the requirements a device must meet, and the choice of
// device.

#include <cstddef>
#include <cstdint>

#include "Platform/VulkanMemory/VulkanMemory.h"
#include "Renderer/Gpu/Vulkan/VulkanApi.h"

namespace vkdev {

// One physical device; zero-filled before it is described.
struct VulkanAdapterInfo {
    char name[256];
    uint32_t apiVersion;
    uint32_t driverVersion;
    uint32_t vendorID;
    uint32_t deviceID;
    uint32_t deviceType;
    uint64_t deviceLocalMemory; // bytes of all DEVICE_LOCAL heaps
    bool hasSwapchain;
    bool presentsToWindows; // a graphics queue family can present to windows
    bool dynamicRendering;  // needs apiVersion >= 1.3
    bool synchronization2;  // needs apiVersion >= 1.3
    bool tessellationShader;
    bool samplerAnisotropy;
    bool textureCompressionBC;
    bool depthClamp;
    bool depthBiasClamp;
    bool colorTarget; // B8G8R8A8_UNORM: sampled, colour attachment, blend
    bool depthD24S8;
    bool depthD32S8;
    bool scalarBlockLayout; // constant buffers use Direct3D's packing
};

// Fills info for the physical device (instance-level entry points must be loaded).
void Describe_Physical_Device(VkInstance instance, VkPhysicalDevice device, VulkanAdapterInfo* info);

// 13 bits; a set bit means the requirement is lacking. 0 = usable.
inline constexpr uint32_t VULKAN_REQUIREMENT_COUNT = 13;
uint32_t Requirement_Mask(const VulkanAdapterInfo& info);
// The text of requirement bit 0..12 ("Vulkan 1.3", "VK_KHR_swapchain", ...); null past the end.
const char* Requirement_Text(uint32_t bit);
// The texts of the set bits from bit 0 up, joined by ", ", into text (at most size bytes). Writing
// stops when the text is full; the last byte is always the terminator.
void Format_Missing_Requirements(uint32_t mask, char* text, size_t size);

// The index of the device to use among count described ones, or -1 when none is usable. Usable devices
// are ranked discrete 4, integrated 3, virtual 2, other 1, CPU 0; a later device replaces the choice
// when its rank is higher, or equal with strictly more device-local memory.
int Choose_Device(const VulkanAdapterInfo* adapters, uint32_t count);

// Bytes of device-local memory still available: with budgets (one per heap), the sum over device-local
// heaps of budget - usage for the heaps whose usage is below their budget; without, the sum of the
// device-local heap sizes.
uint64_t Available_Device_Memory(const VkPhysicalDeviceMemoryProperties& memory, const VmaBudget* budgets);

} // namespace vkdev
