/*
 * Keeps one Vulkan instance, one chosen physical device and at most one device object for the
 * process, and routes the output's calls to them. Init brings up the loader and the instance and
 * picks a device; Create_Device runs Init itself, then loads the shader compiler and builds the
 * device object. Calls that need the device object answer null, false, 0 or E_FAIL while there is
 * none. The reason of a failed creation travels through one shared text buffer, which is emptied
 * before the steps that may write to it.
 */
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanLoader.h"

namespace vkdev {
namespace {

char* Last_Error_Text()
{
    static char text[256] = {};
    return text;
}

} // namespace

const char* Vulkan_Last_Error()
{
    return Last_Error_Text();
}

// Text beyond 255 characters is cut, and null is stored as an empty text. Pointers handed out by
// Vulkan_Last_Error show the new text at once, because the buffer is shared.
void Set_Vulkan_Last_Error(const char* text)
{
    std::snprintf(Last_Error_Text(), 256, "%s", text != nullptr ? text : "");
}

VulkanOutput& VulkanOutput::Instance()
{
    static VulkanOutput output;
    return output;
}

// Succeeds with an instance even when no device is usable; physicalDevice then stays null and
// Create_Device refuses. While the instance exists, later calls neither enumerate nor choose
// again.
bool VulkanOutput::Init()
{
    if (instance != VK_NULL_HANDLE)
        return true;
    if (!Load_Vulkan_Loader())
        return false;
    if (Create_Vulkan_Instance(&instance) != VK_SUCCESS)
        return false;

    const std::vector<VkPhysicalDevice> devices = Enumerate_Physical_Devices(instance);
    std::vector<VulkanAdapterInfo> described(devices.size());
    for (size_t i = 0; i < devices.size(); ++i)
        Describe_Physical_Device(instance, devices[i], &described[i]);
    // described[i] belongs to devices[i], so one index serves both; a negative result means no
    // device was chosen.
    int chosen = Choose_Device(described.data(), static_cast<uint32_t>(described.size()));
    if (chosen >= 0) {
        physicalDevice = devices[chosen];
        adapter = described[chosen];
    }
    return true;
}

// Expects Destroy_Device to have run: deviceObject is not touched here, and Vulkan wants devices
// destroyed before their instance. Clearing the handles lets a later Init start over.
void VulkanOutput::Shutdown()
{
    Unload_Shader_Compiler();
    if (instance != VK_NULL_HANDLE) {
        Destroy_Vulkan_Instance(instance);
        instance = VK_NULL_HANDLE;
        physicalDevice = VK_NULL_HANDLE;
        adapter = {};
    }
}

bool VulkanOutput::Get_Adapter_Desc(uint32_t index, GPU_ADAPTER_DESC* desc)
{
    if (desc == nullptr)
        return false;
    *desc = {};
    if (index != 0 || physicalDevice == VK_NULL_HANDLE)
        return false;
    // The 16 extra bytes hold the nine-character suffix even when adapter.name is full.
    char name[sizeof(adapter.name) + 16];
    std::snprintf(name, sizeof(name), "%s (Vulkan)", adapter.name);
    std::memcpy(desc->Name, name, sizeof(desc->Name) - 1); // cut to 128 bytes with the terminator
    desc->VendorId = adapter.vendorID;
    desc->DeviceId = adapter.deviceID;
    return true;
}

bool VulkanOutput::Create_Device(Os::Window* window, uint32_t width, uint32_t height, GpuDevice** device,
                                 GpuContext** context)
{
    if (device)
        *device = nullptr;
    if (context)
        *context = nullptr;
    // One device at a time: a second creation first destroys the device object made before.
    if (deviceObject != nullptr)
        Destroy_Device(nullptr, nullptr);
    if (!Init() || physicalDevice == VK_NULL_HANDLE) {
        Set_Vulkan_Last_Error("no Vulkan instance or no usable device");
        return false;
    }
    Set_Vulkan_Last_Error("");
    char compilerText[256] = {};
    if (!Load_Shader_Compiler(compilerText, sizeof(compilerText))) {
        Set_Vulkan_Last_Error(compilerText);
        return false;
    }
    Gpu* made = new Gpu();
    if (!made->Create(instance, physicalDevice, window, width, height)) {
        // The reason written during creation stays in the last-error text (or it stays empty). GPU objects
        // made before the failure may still hold the object; the last of them frees it.
        made->Teardown();
        DeviceResources::Abandon(made);
        return false;
    }
    // Stored only after Create succeeded, so the forwarding calls never reach a half-made device.
    // Both out-parameters receive this same object.
    deviceObject = made;
    if (device)
        *device = made;
    if (context)
        *context = made;
    return true;
}

// Abandon comes after Teardown because the object may be gone once it is abandoned. The
// out-parameters are only cleared, never read, so Create_Device can pass null for both.
void VulkanOutput::Destroy_Device(GpuDevice** device, GpuContext** context)
{
    if (deviceObject != nullptr) {
        deviceObject->Teardown();
        DeviceResources::Abandon(deviceObject);
        deviceObject = nullptr;
    }
    if (device)
        *device = nullptr;
    if (context)
        *context = nullptr;
}

GpuTexture2D* VulkanOutput::Get_Back_Buffer()
{
    return deviceObject != nullptr ? deviceObject->Get_Back_Buffer() : nullptr;
}

HRESULT VulkanOutput::Resize_Buffers(uint32_t width, uint32_t height)
{
    return deviceObject != nullptr ? deviceObject->Resize(width, height) : E_FAIL;
}

HRESULT VulkanOutput::Present(uint32_t syncInterval)
{
    return deviceObject != nullptr ? deviceObject->Present(syncInterval) : E_FAIL;
}

bool VulkanOutput::Supports_Tearing()
{
    return deviceObject != nullptr && deviceObject->Immediate_Available();
}

bool VulkanOutput::Is_Device_Removed()
{
    return deviceObject != nullptr && deviceObject->Is_Device_Lost();
}

uint64_t VulkanOutput::Get_Available_Video_Memory()
{
    if (deviceObject == nullptr || deviceObject->Get_Allocator() == nullptr)
        return 0;
    VkPhysicalDeviceMemoryProperties memory = {};
    vkGetPhysicalDeviceMemoryProperties(deviceObject->Get_Physical_Device(), &memory);
    if (!deviceObject->Uses_Memory_Budget())
        return Available_Device_Memory(memory, nullptr);
    // Sized for the largest heap count Vulkan allows, since vmaGetHeapBudgets writes one entry per
    // memory heap.
    VmaBudget budgets[VK_MAX_MEMORY_HEAPS] = {};
    vmaGetHeapBudgets(deviceObject->Get_Allocator(), budgets);
    return Available_Device_Memory(memory, budgets);
}

} // namespace vkdev
