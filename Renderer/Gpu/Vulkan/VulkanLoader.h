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
// extensions above (three with a debug messenger). On success the instance-level entry points are loaded for the new instance.
VkResult Create_Vulkan_Instance(VkInstance* instance);

// Diagnostics: while a description is set (tests and debugging tools set it before the first
// instance), every instance made by Create_Vulkan_Instance also enables VK_EXT_debug_utils when the
// loader or an enabled layer offers it, carries the description in its creation chain (messages of
// instance creation and destruction) and owns a messenger made from it. The description is copied;
// null turns this off for later instances. Instances with a messenger must be destroyed through
// Destroy_Vulkan_Instance.
void Set_Vulkan_Debug_Messenger(const VkDebugUtilsMessengerCreateInfoEXT* description);

// Destroys the instance's messenger, if it has one, then the instance (nothing for null).
void Destroy_Vulkan_Instance(VkInstance instance);

// The instance's physical devices in the loader's order; empty when enumeration fails.
std::vector<VkPhysicalDevice> Enumerate_Physical_Devices(VkInstance instance);

} // namespace vkdev
