/*
 * Brings up the Vulkan loader through volk and creates, destroys and queries instances.
 * Load_Vulkan_Loader comes first, since the other calls go through function pointers that it fills
 * in. A debug messenger description set beforehand is stored and used by later instance creations.
 * The messenger made for an instance is remembered in a list, so that destroying the instance can
 * destroy the messenger before it.
 */
#include "Renderer/Gpu/Vulkan/VulkanLoader.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "Platform/Os/VulkanGlue.h"

namespace vkdev {

bool Load_Vulkan_Loader()
{
    static std::once_flag guard;
    static bool loaded = false;
    // Runs once per process, and concurrent callers wait for it. A failure is remembered as well,
    // so later calls return false without trying again.
    std::call_once(guard, [] { loaded = volkInitialize() == VK_SUCCESS && vkGetInstanceProcAddr != nullptr; });
    return loaded;
}

uint32_t Vulkan_Instance_Version()
{
    return volkGetInstanceVersion();
}

// The text is cut to size and ends with a NUL. The packed value 4206592, which is 1 << 22 plus 3
// << 12, gives "1.3.0".
void Format_Vulkan_Version(uint32_t version, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    std::snprintf(text, size, "%u.%u.%u", VK_API_VERSION_MAJOR(version), VK_API_VERSION_MINOR(version),
                  VK_API_VERSION_PATCH(version));
}

const char* const* Vulkan_Instance_Extensions()
{
    static const char* const extensions[VULKAN_INSTANCE_EXTENSION_COUNT] = {VK_KHR_SURFACE_EXTENSION_NAME,
                                                                            Os::kVulkanSurfaceExtension};
    return extensions;
}

namespace {

// Empty means that new instances get no messenger.
std::optional<VkDebugUtilsMessengerCreateInfoEXT>& Debug_Messenger_Description()
{
    static std::optional<VkDebugUtilsMessengerCreateInfoEXT> description;
    return description;
}

// The messengers of the live instances that have one (render thread only, like the instances).
std::vector<std::pair<VkInstance, VkDebugUtilsMessengerEXT>>& Instance_Messengers()
{
    static std::vector<std::pair<VkInstance, VkDebugUtilsMessengerEXT>> messengers;
    return messengers;
}

bool Debug_Utils_Offered()
{
    // The pointers are null until the loader has been initialized.
    if (vkEnumerateInstanceExtensionProperties == nullptr || vkEnumerateInstanceLayerProperties == nullptr)
        return false;
    auto lists = [](const char* layer) {
        uint32_t count = 0;
        // Vulkan's error codes are negative, so the comparison lets VK_INCOMPLETE pass and the
        // entries that did arrive are used. The second call updates count to the number written,
        // which bounds the loop.
        if (vkEnumerateInstanceExtensionProperties(layer, &count, nullptr) < VK_SUCCESS || count == 0)
            return false;
        std::vector<VkExtensionProperties> listed(count);
        if (vkEnumerateInstanceExtensionProperties(layer, &count, listed.data()) < VK_SUCCESS)
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (std::strcmp(listed[i].extensionName, VK_EXT_DEBUG_UTILS_EXTENSION_NAME) == 0)
                return true;
        }
        return false;
    };
    // A null layer name asks for the extensions of the Vulkan implementation and of implicitly
    // enabled layers; the layers are then asked by name.
    if (lists(nullptr))
        return true;
    uint32_t count = 0;
    if (vkEnumerateInstanceLayerProperties(&count, nullptr) < VK_SUCCESS || count == 0)
        return false;
    std::vector<VkLayerProperties> layers(count);
    if (vkEnumerateInstanceLayerProperties(&count, layers.data()) < VK_SUCCESS)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (lists(layers[i].layerName))
            return true;
    }
    return false;
}

} // namespace

void Set_Vulkan_Debug_Messenger(const VkDebugUtilsMessengerCreateInfoEXT* description)
{
    if (description == nullptr) {
        Debug_Messenger_Description().reset();
        return;
    }
    VkDebugUtilsMessengerCreateInfoEXT copy = *description;
    copy.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    // The copy is read later, when an instance is created, and by then a chain of the caller's may
    // no longer exist.
    copy.pNext = nullptr;
    Debug_Messenger_Description() = copy;
}

void Destroy_Vulkan_Instance(VkInstance instance)
{
    if (instance == VK_NULL_HANDLE)
        return;
    auto& messengers = Instance_Messengers();
    // The messenger is a child of the instance and must be destroyed before it. An instance has at
    // most one entry, and the loop has to stop after erase, which invalidates the iterator.
    for (auto entry = messengers.begin(); entry != messengers.end(); ++entry) {
        if (entry->first != instance)
            continue;
        if (vkDestroyDebugUtilsMessengerEXT != nullptr)
            vkDestroyDebugUtilsMessengerEXT(instance, entry->second, nullptr);
        messengers.erase(entry);
        break;
    }
    vkDestroyInstance(instance, nullptr);
}

VkResult Create_Vulkan_Instance(VkInstance* instance)
{
    *instance = VK_NULL_HANDLE;
    if (vkCreateInstance == nullptr)
        return VK_ERROR_INITIALIZATION_FAILED;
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
    // One slot more than the fixed list, for the debug extension added below.
    const char* extensions[VULKAN_INSTANCE_EXTENSION_COUNT + 1];
    std::memcpy(extensions, Vulkan_Instance_Extensions(), sizeof(const char*) * VULKAN_INSTANCE_EXTENSION_COUNT);
    createInfo.enabledExtensionCount = VULKAN_INSTANCE_EXTENSION_COUNT;
    createInfo.ppEnabledExtensionNames = extensions;
    const std::optional<VkDebugUtilsMessengerCreateInfoEXT>& messenger = Debug_Messenger_Description();
    const bool withMessenger = messenger.has_value() && Debug_Utils_Offered();
    if (withMessenger) {
        extensions[createInfo.enabledExtensionCount++] = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
        // Chained here, the description also covers messages from vkCreateInstance and
        // vkDestroyInstance, which a separate messenger cannot see because it exists only in
        // between.
        createInfo.pNext = &*messenger;
    }
    VkResult result = vkCreateInstance(&createInfo, nullptr, instance);
    if (result != VK_SUCCESS) {
        *instance = VK_NULL_HANDLE;
        return result;
    }
    // Loads the instance-level function pointers, among them the messenger functions used next and
    // the device enumeration.
    volkLoadInstanceOnly(*instance);
    if (withMessenger && vkCreateDebugUtilsMessengerEXT != nullptr) {
        VkDebugUtilsMessengerEXT made = VK_NULL_HANDLE;
        // A messenger that cannot be made is not an error: the instance is returned without one
        // and nothing is added to the list.
        if (vkCreateDebugUtilsMessengerEXT(*instance, &*messenger, nullptr, &made) == VK_SUCCESS) {
            Instance_Messengers().emplace_back(*instance, made);
        }
    }
    return VK_SUCCESS;
}

std::vector<VkPhysicalDevice> Enumerate_Physical_Devices(VkInstance instance)
{
    uint32_t count = 0;
    std::vector<VkPhysicalDevice> devices;
    if (vkEnumeratePhysicalDevices(instance, &count, nullptr) < VK_SUCCESS || count == 0)
        return devices;
    devices.resize(count);
    if (vkEnumeratePhysicalDevices(instance, &count, devices.data()) < VK_SUCCESS)
        count = 0;
    // The second call may report fewer devices than the first, and after an error count is 0, so
    // the list holds no unfilled handles.
    devices.resize(count);
    return devices;
}

} // namespace vkdev
