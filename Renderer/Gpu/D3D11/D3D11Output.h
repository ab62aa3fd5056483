#pragma once
// The GpuOutput of the Direct3D 11 back end: the DXGI factory, the device with its immediate context
// and the window's swap chain. One object per process (D3D11_Get_Output); tests make their own.
//
// States: empty; factory only (after Init or Destroy_Device); device (after Create_Device: device,
// immediate context and swap chain all present).

#include "Platform/D3D11Shim/D3D11Interfaces.h"
#include "Renderer/Gpu/GpuInterfaces.h"

class D3D11Output final : public GpuOutput {
public:
    D3D11Output() = default;
    D3D11Output(const D3D11Output&) = delete;
    D3D11Output& operator=(const D3D11Output&) = delete;

    bool Init() override;
    void Shutdown() override;
    void* Get_Native() override { return factory; }
    uint32_t Get_Adapter_Count() override;
    bool Get_Adapter_Desc(uint32_t index, GPU_ADAPTER_DESC* desc) override;
    bool Create_Device(Os::Window* window, uint32_t width, uint32_t height, GpuDevice** device,
                       GpuContext** context) override;
    void Destroy_Device(GpuDevice** device, GpuContext** context) override;
    GpuTexture2D* Get_Back_Buffer() override;
    HRESULT Resize_Buffers(uint32_t width, uint32_t height) override;
    HRESULT Present(uint32_t syncInterval) override;
    bool Supports_Tearing() override { return tearingSupported; }
    bool Is_Device_Lost_Code(HRESULT code) override;
    bool Is_Device_Removed() override;
    void Release_Shared_State() override {}
    uint64_t Get_Available_Video_Memory() override;

private:
    // Releases the swap chain, the immediate context and the device.
    void Release_Device_Objects();

    IDXGIFactory1* factory = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* immediateContext = nullptr;
    IDXGISwapChain1* swapChain = nullptr;
    HWND window = nullptr;
    bool tearingSupported = false;
    uint32_t generation = 0; // of the current device
};

// The process-wide output, made on the first call and kept until the process ends.
GpuOutput* D3D11_Get_Output();

// Whether the runtime offers an adapter (adapter 0, the one device creation uses). Without one it
// writes "no Direct3D 11 adapter on this system" into text (at most size bytes) and answers false.
bool D3D11_Probe(char* text, uint32_t size);
