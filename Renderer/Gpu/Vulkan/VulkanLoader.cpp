#include "Renderer/Gpu/Vulkan/VulkanLoader.h"

#include <cstdio>
#include <mutex>

#include "Platform/Os/VulkanGlue.h"

namespace vkdev {

bool Load_Vulkan_Loader()
{
  static std::once_flag guard;
  static bool loaded = false;
  std::call_once(guard, [] { loaded = volkInitialize() == VK_SUCCESS && vkGetInstanceProcAddr != nullptr; });
  return loaded;
}

uint32_t Vulkan_Instance_Version()
{
  return volkGetInstanceVersion();
}

void Format_Vulkan_Version(uint32_t version, char* text, size_t size)
{
  if (text == nullptr || size == 0) return;
  std::snprintf(text, size, "%u.%u.%u", VK_API_VERSION_MAJOR(version), VK_API_VERSION_MINOR(version),
                VK_API_VERSION_PATCH(version));
}

const char* const* Vulkan_Instance_Extensions()
{
  static const char* const extensions[VULKAN_INSTANCE_EXTENSION_COUNT] = {VK_KHR_SURFACE_EXTENSION_NAME,
                                                                          Os::kVulkanSurfaceExtension};
  return extensions;
}

VkResult Create_Vulkan_Instance(VkInstance* instance)
{
  *instance = VK_NULL_HANDLE;
  if (vkCreateInstance == nullptr) return VK_ERROR_INITIALIZATION_FAILED;
  VkApplicationInfo application = {};
  application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  application.pApplicationName = "Orvane";
  application.applicationVersion = 0;
  application.pEngineName = "YY3D";
  application.engineVersion = 0;
  application.apiVersion = VK_API_VERSION_1_3;

  VkInstanceCreateInfo createInfo = {};
  createInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  createInfo.pApplicationInfo = &application;
  createInfo.enabledExtensionCount = VULKAN_INSTANCE_EXTENSION_COUNT;
  createInfo.ppEnabledExtensionNames = Vulkan_Instance_Extensions();
  VkResult result = vkCreateInstance(&createInfo, nullptr, instance);
  if (result != VK_SUCCESS) {
    *instance = VK_NULL_HANDLE;
    return result;
  }
  volkLoadInstanceOnly(*instance);
  return VK_SUCCESS;
}

std::vector<VkPhysicalDevice> Enumerate_Physical_Devices(VkInstance instance)
{
  uint32_t count = 0;
  std::vector<VkPhysicalDevice> devices;
  if (vkEnumeratePhysicalDevices(instance, &count, nullptr) < VK_SUCCESS || count == 0) return devices;
  devices.resize(count);
  if (vkEnumeratePhysicalDevices(instance, &count, devices.data()) < VK_SUCCESS) count = 0;
  devices.resize(count);
  return devices;
}

} // namespace vkdev
