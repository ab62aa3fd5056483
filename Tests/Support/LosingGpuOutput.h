#pragma once
// The Vulkan back end with an output that loses its device on request: after Lose_Device the next
// Present presents as always and then answers "device removed", and the output reports the device
// removed until the render core makes its device again, which goes to the real output. So a GPU
// test sees the device layer find a lost device, release it and make a new one, as after a driver's
// loss. Register the descriptor in a registry of the test's own (RenderDevice::Set_Back_End_Registry)
// before start-up.
#include "Platform/D3D11Shim/WinTypes.h"
#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/Vulkan/VulkanProbe.h"

namespace GpuTest {

class LosingGpuOutput final : public GpuOutput {
public:
    explicit LosingGpuOutput(GpuOutput* real) : real(real) {}

    void Lose_Device() { losing = true; }
    // Devices made since construction (the first one included).
    int Devices_Made() const { return devicesMade; }

    bool Init() override { return real->Init(); }
    void Shutdown() override { real->Shutdown(); }
    void* Get_Native() override { return real->Get_Native(); }
    uint32_t Get_Adapter_Count() override { return real->Get_Adapter_Count(); }
    bool Get_Adapter_Desc(uint32_t index, GPU_ADAPTER_DESC* desc) override
    {
        return real->Get_Adapter_Desc(index, desc);
    }
    bool Create_Device(Os::Window* window, uint32_t width, uint32_t height, GpuDevice** device,
                       GpuContext** context) override
    {
        removed = false;
        const bool made = real->Create_Device(window, width, height, device, context);
        if (made)
            ++devicesMade;
        return made;
    }
    void Destroy_Device(GpuDevice** device, GpuContext** context) override { real->Destroy_Device(device, context); }
    GpuTexture2D* Get_Back_Buffer() override { return real->Get_Back_Buffer(); }
    HRESULT Resize_Buffers(uint32_t width, uint32_t height) override { return real->Resize_Buffers(width, height); }
    HRESULT Present(uint32_t syncInterval) override
    {
        const HRESULT presented = real->Present(syncInterval);
        if (losing) {
            losing = false;
            removed = true;
        }
        return removed ? DXGI_ERROR_DEVICE_REMOVED : presented;
    }
    bool Supports_Tearing() override { return real->Supports_Tearing(); }
    bool Is_Device_Lost_Code(HRESULT code) override
    {
        return code == DXGI_ERROR_DEVICE_REMOVED || real->Is_Device_Lost_Code(code);
    }
    bool Is_Device_Removed() override { return removed || real->Is_Device_Removed(); }
    void Release_Shared_State() override { real->Release_Shared_State(); }
    uint64_t Get_Available_Video_Memory() override { return real->Get_Available_Video_Memory(); }

private:
    GpuOutput* real;
    bool losing = false;
    bool removed = false;
    int devicesMade = 0;
};

inline LosingGpuOutput& Losing_Vulkan_Output()
{
    static LosingGpuOutput output(vkdev::Vulkan_Back_End_Desc.getOutput());
    return output;
}

inline const GpuBackendDesc& Losing_Vulkan_Back_End_Desc()
{
    static const GpuBackendDesc desc = {
        vkdev::Vulkan_Back_End_Desc.name,     vkdev::Vulkan_Back_End_Desc.displayName,
        vkdev::Vulkan_Back_End_Desc.minimum,  vkdev::Vulkan_Back_End_Desc.priority,
        vkdev::Vulkan_Back_End_Desc.probe,    []() -> GpuOutput* { return &Losing_Vulkan_Output(); },
        vkdev::Vulkan_Back_End_Desc.errorText};
    return desc;
}

} // namespace GpuTest
