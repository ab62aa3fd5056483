#pragma once
// Loading the Vulkan loader and creating instances.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanApi.h"

namespace vkdev {

// Loads the system's Vulkan loader once per process (thread-safe one-time guard) and fills the global
// entry points. The outcome is remembered and returned to every later caller; the loader stays loaded
// until the process ends.
bool Load_Vulkan_Loader();

// The loader's instance version: vkEnumerateInstanceVersion when it exists and succeeds, else 1.0.0
// when vkCreateInstance exists, else 0.
uint32_t Vulkan_Instance_Version();

// "major.minor.patch" (bits 22-28, 12-21, 0-11).
void Format_Vulkan_Version(uint32_t version, char* text, size_t size);

// The two instance extensions every instance is made with: VK_KHR_surface and the platform's window
// surface extension, in that order.
inline constexpr uint32_t VULKAN_INSTANCE_EXTENSION_COUNT = 2;
const char* const* Vulkan_Instance_Extensions();

// vkCreateInstance for Vulkan 1.3 with the product's application info, no layers and the two
// extensions above. On success the instance-level entry points are loaded for the new instance.
VkResult Create_Vulkan_Instance(VkInstance* instance);

// The instance's physical devices in the loader's order; empty when enumeration fails.
std::vector<VkPhysicalDevice> Enumerate_Physical_Devices(VkInstance instance);

} // namespace vkdev
