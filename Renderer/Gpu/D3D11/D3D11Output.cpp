/*
 * Creates the DXGI factory, then a Direct3D 11 device and a swap chain for one window, and hands
 * them out behind the Gpu wrapper types. The factory outlives devices: Create_Device makes it on
 * demand and Destroy_Device keeps it. Get_Back_Buffer, Resize_Buffers and Present work on the
 * stored swap chain and reuse the generation or tearing flag that Create_Device settled. Shutdown
 * drops only the factory, so Destroy_Device comes before it.
 */
#include "Renderer/Gpu/D3D11/D3D11Output.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Renderer/Gpu/D3D11/D3D11GpuContext.h"
#include "Renderer/Gpu/D3D11/D3D11GpuDevice.h"
#include "Renderer/Gpu/D3D11/D3D11Wrap.h"

namespace {

// Takes the pointer by reference so the member itself becomes null; a second call then does
// nothing.
template <class T>
void Release_And_Clear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

} // namespace

bool D3D11Output::Init()
{
    // An existing factory is kept, so repeated calls, including the one in Create_Device, cost
    // nothing.
    if (factory == nullptr) {
        void* created = nullptr;
        if (FAILED(CreateDXGIFactory1(IID_Of<IDXGIFactory1>(), &created)))
            created = nullptr;
        factory = static_cast<IDXGIFactory1*>(created);
    }
    return factory != nullptr;
}

void D3D11Output::Shutdown()
{
    Release_And_Clear(factory);
}

uint32_t D3D11Output::Get_Adapter_Count()
{
    if (factory == nullptr)
        return 0;
    uint32_t count = 0;
    // The count doubles as the next index to try: with two adapters, 0 and 1 succeed, 2 fails and
    // 2 is returned.
    for (;;) {
        IDXGIAdapter1* adapter = nullptr;
        HRESULT result = factory->EnumAdapters1(count, &adapter);
        if (adapter != nullptr)
            adapter->Release();
        // Any failure ends the list, so a runtime that never says "not found" cannot keep this loop going.
        if (FAILED(result))
            return count;
        ++count;
    }
}

bool D3D11Output::Get_Adapter_Desc(uint32_t index, GPU_ADAPTER_DESC* desc)
{
    if (desc == nullptr)
        return false;
    // Cleared before the other checks, so a failed call leaves zeros rather than stale data.
    std::memset(desc, 0, sizeof(*desc));
    if (factory == nullptr)
        return false;
    IDXGIAdapter1* adapter = nullptr;
    if (FAILED(factory->EnumAdapters1(index, &adapter)) || adapter == nullptr) {
        if (adapter != nullptr)
            adapter->Release();
        return false;
    }
    DXGI_ADAPTER_DESC1 platform{};
    HRESULT result = adapter->GetDesc1(&platform);
    // The record is a copy, so the adapter can go before the result is checked and both paths stay
    // balanced.
    adapter->Release();
    if (FAILED(result))
        return false;
    // The description may fill all 128 characters without a terminator; the converted name keeps the
    // last byte of the record for its terminator and holds only whole characters.
    WCHAR text[129] = {};
    // Element 128 stays zero, which ends the text for the -1 length below.
    std::memcpy(text, platform.Description, sizeof(platform.Description));
    WideCharToMultiByte(CP_ACP, 0, text, -1, desc->Name, sizeof(desc->Name) - 1, nullptr, nullptr);
    desc->VendorId = platform.VendorId;
    desc->DeviceId = platform.DeviceId;
    desc->SubSysId = platform.SubSysId;
    desc->Revision = platform.Revision;
    return true;
}

bool D3D11Output::Create_Device(Os::Window* windowObject, uint32_t width, uint32_t height, GpuDevice** deviceOut,
                                GpuContext** contextOut)
{
    if (deviceOut != nullptr)
        *deviceOut = nullptr;
    if (contextOut != nullptr)
        *contextOut = nullptr;
    if (!Init())
        return false;
    // A device still held from an earlier call would otherwise never be released.
    Release_Device_Objects();
    // The platform window handle of this system is the window object itself.
    window = static_cast<HWND>(windowObject);

    // With a single level listed, creation fails on hardware below 11.0 instead of falling back to
    // a lower one.
    const UINT featureLevels[] = {D3D_FEATURE_LEVEL_11_0};
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT,
                                 featureLevels, 1, D3D11_SDK_VERSION, &device, nullptr, &immediateContext)) ||
        device == nullptr || immediateContext == nullptr) {
        Release_Device_Objects();
        return false;
    }

    // Reset because an earlier call may have left it true.
    tearingSupported = false;
    IDXGIFactory5* factory5 = nullptr;
    if (SUCCEEDED(Query_Interface(factory, &factory5)) && factory5 != nullptr) {
        // This feature query expects a 4-byte BOOL; a C++ bool would have the wrong size.
        BOOL allowTearing = 0;
        if (SUCCEEDED(factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allowTearing,
                                                    sizeof(allowTearing)))) {
            tearingSupported = allowTearing != 0;
        }
        factory5->Release();
    }

    IDXGIFactory2* factory2 = nullptr;
    if (FAILED(Query_Interface(factory, &factory2)) || factory2 == nullptr) {
        Release_Device_Objects();
        return false;
    }
    DXGI_SWAP_CHAIN_DESC1 description{};
    description.Width = width;
    description.Height = height;
    description.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    description.Stereo = 0;
    // Flip-model swap chains cannot be multisampled and need at least two buffers.
    description.SampleDesc = {1, 0};
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = 2;
    description.Scaling = DXGI_SCALING_STRETCH;
    description.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    description.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
    // Present may use its tearing flag only if the swap chain was created with this one.
    description.Flags = tearingSupported ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0;
    HRESULT result = factory2->CreateSwapChainForHwnd(device, window, &description, nullptr, nullptr, &swapChain);
    factory2->Release();
    if (FAILED(result) || swapChain == nullptr) {
        Release_Device_Objects();
        return false;
    }

    // Stops DXGI from switching to full screen by itself on Alt+Enter.
    factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
    IDXGIDevice1* dxgiDevice = nullptr;
    if (SUCCEEDED(Query_Interface(device, &dxgiDevice)) && dxgiDevice != nullptr) {
        // Lets at most one frame queue up, which shortens the delay from input to screen.
        dxgiDevice->SetMaximumFrameLatency(1);
        dxgiDevice->Release();
    }

    // A new number per device lets D3D11_Native_Of reject objects left over from an earlier one.
    generation = Next_Gpu_Device_Generation();
    auto* gpuDevice = new (std::nothrow) D3D11GpuDevice(device, generation);
    auto* gpuContext =
        gpuDevice != nullptr ? new (std::nothrow) D3D11GpuContext(immediateContext, device, generation) : nullptr;
    if (gpuDevice == nullptr || gpuContext == nullptr) {
        delete gpuContext;
        delete gpuDevice;
        Release_Device_Objects();
        return false;
    }
    // A caller that passes no out pointer still gets a working output: only the wrapper is
    // deleted, while the members keep the device and swap chain.
    if (deviceOut != nullptr)
        *deviceOut = gpuDevice;
    else
        delete gpuDevice;
    if (contextOut != nullptr)
        *contextOut = gpuContext;
    else
        delete gpuContext;
    return true;
}

// The swap chain goes first, then the contexts, then the device. Direct3D 11 defers destruction,
// so bindings are cleared and the context flushed; otherwise the old swap chain could still hold
// the window when the next one is created.
void D3D11Output::Destroy_Device(GpuDevice** deviceObject, GpuContext** contextObject)
{
    Release_And_Clear(swapChain);
    GpuContext* context = contextObject != nullptr ? *contextObject : nullptr;
    if (context != nullptr) {
        context->ClearState();
        context->Flush();
    }
    delete context;
    if (contextObject != nullptr)
        *contextObject = nullptr;
    if (deviceObject != nullptr) {
        delete *deviceObject;
        *deviceObject = nullptr;
    }
    // Done on the raw context as well, so the flush also happens when the caller passed no
    // wrapper.
    if (immediateContext != nullptr) {
        immediateContext->ClearState();
        immediateContext->Flush();
    }
    Release_And_Clear(immediateContext);
    Release_And_Clear(device);
}

void D3D11Output::Release_Device_Objects()
{
    Release_And_Clear(swapChain);
    Release_And_Clear(immediateContext);
    Release_And_Clear(device);
}

GpuTexture2D* D3D11Output::Get_Back_Buffer()
{
    if (swapChain == nullptr)
        return nullptr;
    // GetBuffer adds a reference, which the wrapper takes over and gives back on its last Release.
    // Each call makes a new wrapper, and all of them must be released before Resize_Buffers can
    // succeed.
    void* buffer = nullptr;
    if (FAILED(swapChain->GetBuffer(0, IID_Of<ID3D11Texture2D>(), &buffer)) || buffer == nullptr)
        return nullptr;
    auto* texture = static_cast<ID3D11Texture2D*>(buffer);
    auto* wrapper = new (std::nothrow) D3D11Texture(texture, generation);
    // Without a wrapper nobody else would return the reference.
    if (wrapper == nullptr)
        texture->Release();
    return wrapper;
}

HRESULT D3D11Output::Resize_Buffers(uint32_t width, uint32_t height)
{
    if (swapChain == nullptr)
        return E_FAIL;
    // A count of 0 and the unknown format keep the existing buffers' values. The tearing flag must
    // match the one used at creation.
    return swapChain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN,
                                    tearingSupported ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0);
}

HRESULT D3D11Output::Present(uint32_t syncInterval)
{
    if (swapChain == nullptr)
        return E_FAIL;
    // DXGI accepts the tearing flag only with interval 0, so interval 1 passes 0 even where
    // tearing is supported.
    return swapChain->Present(syncInterval, syncInterval == 0 && tearingSupported ? DXGI_PRESENT_ALLOW_TEARING : 0);
}

bool D3D11Output::Is_Device_Lost_Code(HRESULT code)
{
    return code == DXGI_ERROR_DEVICE_REMOVED || code == DXGI_ERROR_DEVICE_RESET;
}

bool D3D11Output::Is_Device_Removed()
{
    // The reason is S_OK while the device works; without a device the answer is false.
    return device != nullptr && FAILED(device->GetDeviceRemovedReason());
}

uint64_t D3D11Output::Get_Available_Video_Memory()
{
    if (factory == nullptr)
        return 0;
    IDXGIAdapter1* adapter = nullptr;
    if (FAILED(factory->EnumAdapters1(0, &adapter)) || adapter == nullptr) {
        if (adapter != nullptr)
            adapter->Release();
        return 0;
    }
    uint64_t available = 0;
    // Tells a real answer of 0 bytes left from a query that could not be made; only the latter
    // uses the fallback.
    bool known = false;
    IDXGIAdapter3* adapter3 = nullptr;
    if (SUCCEEDED(Query_Interface(adapter, &adapter3)) && adapter3 != nullptr) {
        DXGI_QUERY_VIDEO_MEMORY_INFO info{};
        if (SUCCEEDED(adapter3->QueryVideoMemoryInfo(0, DXGI_MEMORY_SEGMENT_GROUP_LOCAL, &info))) {
            // Usage can exceed the budget, and the unsigned subtraction would then wrap to a huge
            // number. Budget 6 GB and usage 2 GB give 4 GB; usage 7 GB gives 0.
            available = info.CurrentUsage < info.Budget ? info.Budget - info.CurrentUsage : 0;
            known = true;
        }
        adapter3->Release();
    }
    if (!known) {
        DXGI_ADAPTER_DESC1 description{};
        // This fallback is the adapter's total dedicated memory, with nothing subtracted for use.
        if (SUCCEEDED(adapter->GetDesc1(&description)))
            available = description.DedicatedVideoMemory;
    }
    adapter->Release();
    return available;
}

GpuOutput* D3D11_Get_Output()
{
    // Never deleted, so no destructor runs on it at process exit.
    static D3D11Output* output = new D3D11Output();
    return output;
}

// Works on a temporary factory, so probing neither creates nor changes the process-wide output. On
// success the text is left untouched.
bool D3D11_Probe(char* text, uint32_t size)
{
    bool found = false;
    void* created = nullptr;
    if (SUCCEEDED(CreateDXGIFactory1(IID_Of<IDXGIFactory1>(), &created)) && created != nullptr) {
        auto* probeFactory = static_cast<IDXGIFactory1*>(created);
        IDXGIAdapter1* adapter = nullptr;
        found = SUCCEEDED(probeFactory->EnumAdapters1(0, &adapter)) && adapter != nullptr;
        if (adapter != nullptr)
            adapter->Release();
        probeFactory->Release();
    }
    if (!found && text != nullptr && size != 0)
        std::snprintf(text, size, "%s", "no Direct3D 11 adapter on this system");
    return found;
}
