#pragma once
// VulkanOutput: the GpuOutput of the Vulkan back end. Loads the Vulkan loader, creates a Vulkan 1.3
// instance with the window-surface extensions, describes the physical devices and chooses one, and
// creates and destroys the device object.
//
// States: empty → instance (Init; with or without a chosen device) → device (Create_Device) →
// instance (Destroy_Device) → empty (Shutdown). Render thread only.

#include <cstdint>

#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/Vulkan/VulkanAdapter.h"

namespace vkdev {

class Gpu;

class VulkanOutput final : public GpuOutput {
public:
    // The process-wide output, created on the first call and living until the process ends.
    static VulkanOutput& Instance();

    bool Init() override;
    // Unloads the shader compiler; destroys the instance and forgets the chosen device.
    void Shutdown() override;
    void* Get_Native() override { return instance; }
    uint32_t Get_Adapter_Count() override { return physicalDevice != VK_NULL_HANDLE ? 1 : 0; }
    // Index 0 only: "<device name> (Vulkan)", vendor and device id.
    bool Get_Adapter_Desc(uint32_t index, GPU_ADAPTER_DESC* desc) override;
    // Destroys the device made before, if any, then makes a new one.
    bool Create_Device(Os::Window* window, uint32_t width, uint32_t height, GpuDevice** device,
                       GpuContext** context) override;
    void Destroy_Device(GpuDevice** device, GpuContext** context) override;
    // The device's back buffer with one more reference; null without a device.
    GpuTexture2D* Get_Back_Buffer() override;
    // Forwarded to the device object; E_FAIL without one.
    HRESULT Resize_Buffers(uint32_t width, uint32_t height) override;
    HRESULT Present(uint32_t syncInterval) override;
    // Whether the surface offers the immediate present mode; false without a device.
    bool Supports_Tearing() override;
    // Only DXGI_ERROR_DEVICE_REMOVED, the one code the device object reports for a lost device.
    bool Is_Device_Lost_Code(HRESULT code) override { return code == DXGI_ERROR_DEVICE_REMOVED; }
    bool Is_Device_Removed() override;
    void Release_Shared_State() override {}
    // Device-local bytes still available: from the heap budgets when the device uses
    // VK_EXT_memory_budget, else the size of the device-local heaps; 0 without a device.
    uint64_t Get_Available_Video_Memory() override;

    // The chosen device's description (zeroed when none was chosen).
    const VulkanAdapterInfo& Get_Adapter() const { return adapter; }
    VkPhysicalDevice Get_Physical_Device() const { return physicalDevice; }

private:
    VulkanOutput() = default;

    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VulkanAdapterInfo adapter = {};
    Gpu* deviceObject = nullptr;
};

// The reason of the last failed Create_Device (emptied when a creation starts); 256 bytes.
const char* Vulkan_Last_Error();
void Set_Vulkan_Last_Error(const char* text);

} // namespace vkdev
