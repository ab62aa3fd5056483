#pragma once
// FakeD3D11Runtime: a Direct3D 11 runtime in memory for the Direct3D 11 back end's tests. While one
// exists it is the runtime the shim's free functions call; its destructor selects the one before.
// One at a time.
//
// Devices, contexts and objects have real reference counts; every object has a number ("#n" in the
// record) and the runtime counts the living ones. Every call of the back end is recorded with its
// arguments as one line ("Present(0,0x200)"), pointers as object numbers or "null". Buffers and
// textures keep their bytes in memory: Map, UpdateSubresource, CopyResource, CopySubresourceRegion,
// ClearRenderTargetView and GetDesc work on them. Options choose what the system offers and what its
// calls answer. Never linked into a program.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/D3D11Shim/D3D11Runtime.h"

namespace FakeD3D11 {

struct Options {
    // Factory and adapters.
    HRESULT factoryResult = S_OK;
    uint32_t adapterCount = 1;
    std::u16string adapterName = u"Fake Direct3D 11 adapter";
    UINT vendorId = 0x1234, deviceId = 0x5678, subSysId = 0x9ABC, revision = 3;
    bool factory2 = true;
    bool factory5 = true;
    bool tearing = false;
    // Video memory: IDXGIAdapter3 and its answer, else DedicatedVideoMemory.
    bool adapter3 = true;
    HRESULT memoryInfoResult = S_OK;
    uint64_t budget = 512u << 20, usage = 128u << 20;
    uint64_t dedicatedVideoMemory = 256u << 20;
    // Device and swap chain.
    HRESULT createDeviceResult = S_OK;
    HRESULT swapChainResult = S_OK;
    bool dxgiDevice1 = true;
    HRESULT deviceRemovedReason = S_OK;
    HRESULT presentResult = S_OK;
    HRESULT resizeResult = S_OK;
    HRESULT getBufferResult = S_OK;
    // The 11.1 context and its options.
    bool context1 = true;
    HRESULT optionsResult = S_OK;
    bool clearView = true, constantBufferOffsetting = true, mapNoOverwriteOnDynamicConstantBuffer = true;
    // Object creation: its result, whether a success produces an object, and the answer to a call
    // without an output (validation only).
    HRESULT createResult = S_OK;
    bool createProducesObject = true;
    HRESULT validateResult = S_FALSE;
    // The compiler: its result and which blobs it produces.
    HRESULT compileResult = S_OK;
    bool compileCode = true, compileErrors = false;
    HRESULT preprocessResult = S_OK;
};

class Runtime {
public:
    explicit Runtime(Options options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Options options;
    // Calls are recorded while this is true.
    bool recording = true;
    std::vector<std::string> calls;

    // Objects alive now, and how often the object with the number was destroyed.
    int Live() const { return live; }
    int Destroyed(uint32_t number) const;
    // The number of the object behind an interface pointer; 0 for null or an unknown pointer.
    uint32_t Number_Of(const void* object) const;
    // The recorded calls whose line starts with prefix.
    std::vector<std::string> Calls_Starting(const std::string& prefix) const;

    // Used by the fake objects.
    uint32_t Attach(const void* primary, const void* secondary);
    void Detach(const void* primary, const void* secondary, uint32_t number);
    void Record(std::string line);
    std::string Name(const void* object) const;

private:
    const D3D11Runtime* before;
    int live = 0;
    uint32_t nextNumber = 1;
    std::vector<const void*> pointers; // index: number - 1, then the secondary pointer
    std::vector<const void*> secondaryPointers;
    std::vector<int> destroyed;
};

} // namespace FakeD3D11
