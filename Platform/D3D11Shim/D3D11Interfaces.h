/*
 * Declares the abstract classes through which the renderer creates and drives its graphics
 * objects. Control starts at the free functions: CreateDXGIFactory1 gives a factory, which lists
 * adapters and makes the swap chain, and D3D11CreateDevice gives a device and its immediate
 * context. The device creates buffers, views, shaders and state objects; the context binds them
 * and draws with whatever is bound at that moment. Extended interfaces such as
 * ID3D11DeviceContext1 are asked for by id with Query_Interface. Since methods are left out and
 * the ids differ, the virtual tables do not match the platform's own, so a pointer from its
 * libraries cannot be used directly through these types.
 */
#pragma once
// The Direct3D 11, DXGI and shader-compiler interfaces the Direct3D 11 back end calls, written for this
// tree: an IUnknown-style base with interface ids of our own, and only the methods the back end uses,
// with the platform's argument lists. Records passed through them are those of D3D11Records.h; the
// GPU_* records of the renderer have the same layouts.
//
// The free functions (CreateDXGIFactory1, D3D11CreateDevice, D3DCompile, D3DPreprocess) call the
// runtime selected in D3D11Runtime.h.

#include <cstddef>
#include <cstdint>

#include "Platform/D3D11Shim/D3D11Records.h"

using ULONG = uint32_t;
using WCHAR = char16_t;
using LPCVOID = const void*;
using HWND = void*;
using UINT64 = uint64_t;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using REFIID = const GUID&;

// Compares member by member, which also works in constant expressions, where memcmp does not.
constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i])
            return false;
    }
    return true;
}

// Our own interface ids: a fixed prefix and one number per interface.
constexpr GUID Shim_Interface_Id(uint32_t number)
{
    // Only the low byte of the number is kept, so ids must stay within 0 to 255: 257 would become
    // 1 and collide with IUnknown.
    return GUID{0x4F52564Eu, 0x4433, 0x3131, {0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(number)}};
}
// Each interface needs its own line of this: without one, T::IID would silently find the base's
// id, and a query for the derived type would ask for the base instead.
#define SHIM_INTERFACE_ID(number) static constexpr GUID IID = Shim_Interface_Id(number)

// Interface id of an interface type, as the platform's __uuidof.
template <class T>
constexpr REFIID IID_Of()
{
    // The reference is to a static member, so it stays valid after the call.
    return T::IID;
}

struct IUnknown {
    SHIM_INTERFACE_ID(1);
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected and not virtual, so deleting through an interface pointer does not compile; an
    // object's lifetime ends through Release.
    ~IUnknown() = default;
};

// QueryInterface for a typed result.
template <class T>
HRESULT Query_Interface(IUnknown* object, T** result)
{
    *result = nullptr;
    // The result was cleared above, so it is null if the object refuses without writing. The cast
    // adjusts nothing: the object must store a pointer to exactly the interface the id names. On
    // success the caller holds a new reference and must Release it. The object itself must not be
    // null.
    return object->QueryInterface(IID_Of<T>(), reinterpret_cast<void**>(result));
}

// ---- DXGI ----
constexpr UINT DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;
// Tearing takes three steps: ask the factory for the feature, create the swap chain with this flag
// (and repeat it in ResizeBuffers), then pass the present flag with sync interval 0.
constexpr UINT DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING = 0x800;
constexpr UINT DXGI_PRESENT_ALLOW_TEARING = 0x200;
constexpr UINT DXGI_MWA_NO_ALT_ENTER = 2;
constexpr UINT DXGI_FEATURE_PRESENT_ALLOW_TEARING = 0;
constexpr UINT DXGI_SCALING_STRETCH = 0;
constexpr UINT DXGI_SWAP_EFFECT_FLIP_DISCARD = 4;
constexpr UINT DXGI_ALPHA_MODE_UNSPECIFIED = 0;
constexpr UINT DXGI_MEMORY_SEGMENT_GROUP_LOCAL = 0;

struct LUID {
    uint32_t LowPart;
    int32_t HighPart;
};

struct DXGI_ADAPTER_DESC1 {
    WCHAR Description[128];
    UINT VendorId;
    UINT DeviceId;
    UINT SubSysId;
    UINT Revision;
    SIZE_T DedicatedVideoMemory;
    SIZE_T DedicatedSystemMemory;
    SIZE_T SharedSystemMemory;
    LUID AdapterLuid;
    UINT Flags;
};
// 256 bytes of text, 16 for four UINTs, 24 for three sizes, 8 for the LUID and 4 for Flags make
// 308, padded to 312. This holds only with 8-byte SIZE_T and 2-byte WCHAR, hence char16_t and not
// wchar_t, which has 4 bytes on Linux.
static_assert(sizeof(DXGI_ADAPTER_DESC1) == 312);

struct DXGI_SWAP_CHAIN_DESC1 {
    UINT Width;
    UINT Height;
    UINT Format;
    BOOL Stereo;
    DXGI_SAMPLE_DESC SampleDesc;
    UINT BufferUsage;
    UINT BufferCount;
    UINT Scaling;
    UINT SwapEffect;
    UINT AlphaMode;
    UINT Flags;
};
// Ten 4-byte members and the 8-byte SampleDesc, without padding; a BOOL of another width would
// break this.
static_assert(sizeof(DXGI_SWAP_CHAIN_DESC1) == 48);

// Byte counts, all unsigned: usage can exceed the budget, and Budget - CurrentUsage then wraps to
// a huge number, so compare before subtracting.
struct DXGI_QUERY_VIDEO_MEMORY_INFO {
    UINT64 Budget;
    UINT64 CurrentUsage;
    UINT64 AvailableForReservation;
    UINT64 CurrentReservation;
};

// Has no methods of its own; it is the type D3D11CreateDevice takes, and an IDXGIAdapter1 pointer
// converts to it without a query.
struct IDXGIAdapter : IUnknown {
    SHIM_INTERFACE_ID(10);
};
struct IDXGIAdapter1 : IDXGIAdapter {
    SHIM_INTERFACE_ID(11);
    virtual HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) = 0;
};
struct IDXGIAdapter3 : IDXGIAdapter1 {
    SHIM_INTERFACE_ID(12);
    virtual HRESULT QueryVideoMemoryInfo(UINT nodeIndex, UINT segmentGroup, DXGI_QUERY_VIDEO_MEMORY_INFO* info) = 0;
};

struct IDXGISwapChain1 : IUnknown {
    SHIM_INTERFACE_ID(13);
    virtual HRESULT Present(UINT syncInterval, UINT flags) = 0;
    // The surface comes back with a reference. It and the views made on it must be released before
    // ResizeBuffers, which fails while back buffers are still held.
    virtual HRESULT GetBuffer(UINT buffer, REFIID iid, void** surface) = 0;
    virtual HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, UINT format, UINT flags) = 0;
};

struct IDXGIFactory1 : IUnknown {
    SHIM_INTERFACE_ID(14);
    // Called with rising indices from 0 until it fails; a failure past the last adapter is the
    // normal end of the list. Each adapter returned carries a reference.
    virtual HRESULT EnumAdapters1(UINT index, IDXGIAdapter1** adapter) = 0;
    virtual HRESULT MakeWindowAssociation(HWND window, UINT flags) = 0;
};
struct IDXGIFactory2 : IDXGIFactory1 {
    SHIM_INTERFACE_ID(15);
    // The last two inputs are untyped because this header declares no records for them.
    virtual HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                           const void* fullscreenDesc, void* restrictToOutput,
                                           IDXGISwapChain1** swapChain) = 0;
};
struct IDXGIFactory5 : IDXGIFactory2 {
    SHIM_INTERFACE_ID(16);
    // The meaning of data depends on feature, and size must be that of the matching record: for
    // DXGI_FEATURE_PRESENT_ALLOW_TEARING it is a single BOOL.
    virtual HRESULT CheckFeatureSupport(UINT feature, void* data, UINT size) = 0;
};

// Not related to ID3D11Device by inheritance, so a device is turned into this with
// Query_Interface; a static_cast does not compile.
struct IDXGIDevice1 : IUnknown {
    SHIM_INTERFACE_ID(17);
    virtual HRESULT SetMaximumFrameLatency(UINT maxLatency) = 0;
};

// ---- Direct3D 11 objects ----
struct ID3D11DeviceChild : IUnknown {
    SHIM_INTERFACE_ID(20);
};
// Common base that lets Map, the copies and the view creation take buffers and textures alike.
// GetDesc is not here, so code holding only a resource must know or query its kind first.
struct ID3D11Resource : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(21);
};
struct ID3D11Buffer : ID3D11Resource {
    SHIM_INTERFACE_ID(22);
    virtual void GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};
struct ID3D11Texture2D : ID3D11Resource {
    SHIM_INTERFACE_ID(23);
    virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};
struct ID3D11View : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(24);
};
struct ID3D11ShaderResourceView : ID3D11View {
    SHIM_INTERFACE_ID(25);
};
struct ID3D11RenderTargetView : ID3D11View {
    SHIM_INTERFACE_ID(26);
};
struct ID3D11DepthStencilView : ID3D11View {
    SHIM_INTERFACE_ID(27);
};
// The shader and state types below add no methods. They exist as separate types so that the
// compiler refuses, say, a pixel shader where a vertex shader is expected.
struct ID3D11VertexShader : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(28);
};
struct ID3D11PixelShader : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(29);
};
struct ID3D11HullShader : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(30);
};
struct ID3D11DomainShader : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(31);
};
struct ID3D11InputLayout : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(32);
};
struct ID3D11BlendState : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(33);
};
struct ID3D11DepthStencilState : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(34);
};
struct ID3D11RasterizerState : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(35);
};
struct ID3D11SamplerState : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(36);
};
struct ID3D11Asynchronous : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(37);
};
struct ID3D11Query : ID3D11Asynchronous {
    SHIM_INTERFACE_ID(38);
};
// No method declared here creates a class linkage or instance; they only give types to the
// parameters of the shader calls, for which null and a count of 0 are the plain case.
struct ID3D11ClassLinkage : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(39);
};
struct ID3D11ClassInstance : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(40);
};

constexpr UINT D3D11_FEATURE_D3D11_OPTIONS = 2;
constexpr UINT D3D11_CREATE_DEVICE_BGRA_SUPPORT = 0x20;
constexpr UINT D3D11_SDK_VERSION = 7;
constexpr UINT D3D_DRIVER_TYPE_HARDWARE = 1;
// Major version in the top hex digit and minor in the next: 0xB and 0 give 11.0. Higher levels
// therefore compare greater.
constexpr UINT D3D_FEATURE_LEVEL_11_0 = 0xB000;

struct D3D11_FEATURE_DATA_D3D11_OPTIONS {
    BOOL OutputMergerLogicOp;
    BOOL UAVOnlyRenderingForcedSampleCount;
    BOOL DiscardAPIsSeenByDriver;
    BOOL FlagsForUpdateAndCopySeenByDriver;
    BOOL ClearView;
    BOOL CopyWithOverlap;
    BOOL ConstantBufferPartialUpdate;
    BOOL ConstantBufferOffsetting;
    BOOL MapNoOverwriteOnDynamicConstantBuffer;
    BOOL MapNoOverwriteOnDynamicBufferSRV;
    BOOL MultisampleRTVWithForcedSampleCountOne;
    BOOL SAD4ShaderInstructions;
    BOOL ExtendedDoublesShaderInstructions;
    BOOL ExtendedResourceSharing;
};
// Fourteen BOOLs of 4 bytes. CheckFeatureSupport fills the record as raw memory, so the order of
// the members matters as much as the size.
static_assert(sizeof(D3D11_FEATURE_DATA_D3D11_OPTIONS) == 56);

// The Create methods hand back a new reference through their last parameter, which the caller must
// Release.
struct ID3D11Device : IUnknown {
    SHIM_INTERFACE_ID(41);
    virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial,
                                 ID3D11Buffer** buffer) = 0;
    // For a texture, initial is an array with one entry per subresource, the mips of slice 0
    // first: 9 mips and 6 slices need 54 entries.
    virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial,
                                    ID3D11Texture2D** texture) = 0;
    virtual HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                             ID3D11ShaderResourceView** view) = 0;
    virtual HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                           ID3D11RenderTargetView** view) = 0;
    virtual HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                           ID3D11DepthStencilView** view) = 0;
    // The bytecode is that of a vertex shader, whose input signature the elements are checked
    // against, so the shader must be compiled before its layout can be made.
    virtual HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                      SIZE_T length, ID3D11InputLayout** layout) = 0;
    virtual HRESULT CreateVertexShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                       ID3D11VertexShader** shader) = 0;
    virtual HRESULT CreatePixelShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                      ID3D11PixelShader** shader) = 0;
    virtual HRESULT CreateHullShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                     ID3D11HullShader** shader) = 0;
    virtual HRESULT CreateDomainShader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,
                                       ID3D11DomainShader** shader) = 0;
    virtual HRESULT CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) = 0;
    virtual HRESULT CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** state) = 0;
    virtual HRESULT CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** state) = 0;
    virtual HRESULT CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) = 0;
    virtual HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) = 0;
    // A call can succeed and still answer 0 levels, which means that the sample count is not
    // supported for the format. Otherwise the highest usable quality is levels - 1.
    virtual HRESULT CheckMultisampleQualityLevels(UINT format, UINT sampleCount, UINT* levels) = 0;
    virtual HRESULT CheckFeatureSupport(UINT feature, void* data, UINT size) = 0;
    // Asked after another call reported the device as lost, to learn the cause; the device and its
    // objects must then be created anew.
    virtual HRESULT GetDeviceRemovedReason() = 0;
};

// Bindings stay until they are replaced or ClearState drops them, so a draw also sees what earlier
// code left bound. The prefixes name the stage: IA input, VS, HS, DS and PS shaders, RS
// rasterizer, OM output.
struct ID3D11DeviceContext : ID3D11DeviceChild {
    SHIM_INTERFACE_ID(42);
    virtual void IASetInputLayout(ID3D11InputLayout* layout) = 0;
    virtual void IASetPrimitiveTopology(UINT topology) = 0;
    // Three parallel arrays of count entries; entry i goes to slot startSlot + i, so start 2 and
    // count 3 set slots 2 to 4. Strides and offsets are in bytes.
    virtual void IASetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                    const UINT* offsets) = 0;
    virtual void IASetIndexBuffer(ID3D11Buffer* buffer, UINT format, UINT offset) = 0;
    virtual void VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void VSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void VSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void VSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) = 0;
    // Hull and domain shaders work as a pair with a patch topology. Null switches the stage off,
    // which is needed before drawing plain triangles again.
    virtual void HSSetShader(ID3D11HullShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void HSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void HSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void HSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void DSSetShader(ID3D11DomainShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void DSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void DSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void DSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const* instances, UINT count) = 0;
    virtual void PSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
    // Null entries unbind their slots. A texture cannot be read and rendered to at once, so its
    // view must leave these slots before it becomes a render target.
    virtual void PSSetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) = 0;
    virtual void PSSetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) = 0;
    virtual void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                    ID3D11DepthStencilView* depth) = 0;
    virtual void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) = 0;
    // The reference value is passed here and is not part of the state object, so one state serves
    // many values.
    virtual void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) = 0;
    virtual void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) = 0;
    virtual void RSSetState(ID3D11RasterizerState* state) = 0;
    virtual void Draw(UINT vertexCount, UINT startVertex) = 0;
    // baseVertex is signed and added to each index read: index 5 with base 100 fetches vertex 105.
    // This lets several meshes share one vertex buffer.
    virtual void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;
    virtual void DrawInstanced(UINT verticesPerInstance, UINT instanceCount, UINT startVertex, UINT startInstance) = 0;
    // startInstance shifts only the reading of per-instance vertex data; the instance id the
    // shader sees still starts at 0.
    virtual void DrawIndexedInstanced(UINT indicesPerInstance, UINT instanceCount, UINT startIndex, INT baseVertex,
                                      UINT startInstance) = 0;
    // Subresource is mip + slice * mip count: mip 2 of slice 3 with 9 mips is 29. The mapped row
    // pitch can exceed the row's own size, so texture rows are copied one at a time. The pointer
    // is valid only until Unmap with the same subresource.
    virtual HRESULT Map(ID3D11Resource* resource, UINT subresource, UINT mapType, UINT mapFlags,
                        D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
    virtual void Unmap(ID3D11Resource* resource, UINT subresource) = 0;
    // A null box means the whole subresource. The pitches describe the source data; for
    // block-compressed formats a row is a row of blocks: 256 texels at 8 bytes per 4x4 block give
    // 64 * 8 = 512.
    virtual void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                                   UINT rowPitch, UINT depthPitch) = 0;
    virtual void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) = 0;
    // x, y and z are the target position, while box selects the source. Its right and bottom edges
    // are exclusive: left 0 and right 64 copy 64 columns.
    virtual void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                                       ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box) = 0;
    virtual void ResolveSubresource(ID3D11Resource* destination, UINT destinationSubresource, ID3D11Resource* source,
                                    UINT sourceSubresource, UINT format) = 0;
    virtual void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) = 0;
    virtual void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) = 0;
    virtual void Begin(ID3D11Asynchronous* query) = 0;
    virtual void End(ID3D11Asynchronous* query) = 0;
    // While the result is pending this answers S_FALSE, which counts as success in a SUCCEEDED
    // test; compare with S_OK before using the data.
    virtual HRESULT GetData(ID3D11Asynchronous* query, void* data, UINT size, UINT flags) = 0;
    virtual void ClearState() = 0;
    virtual void Flush() = 0;
};

struct ID3D11DeviceContext1 : ID3D11DeviceContext {
    SHIM_INTERFACE_ID(43);
    // Binds a part of a buffer. Both arrays count 16-byte constants and must be multiples of 16,
    // so parts start at 256-byte steps: byte offset 512 is firstConstant 32. Only the vertex and
    // pixel stages have this form here.
    virtual void VSSetConstantBuffers1(UINT startSlot, UINT count, ID3D11Buffer* const* buffers,
                                       const UINT* firstConstant, const UINT* numConstants) = 0;
    virtual void PSSetConstantBuffers1(UINT startSlot, UINT count, ID3D11Buffer* const* buffers,
                                       const UINT* firstConstant, const UINT* numConstants) = 0;
    // Unlike ClearRenderTargetView it can be limited to rectangles; with count 0 it clears the
    // whole view.
    virtual void ClearView(ID3D11View* view, const FLOAT color[4], const D3D11_RECT* rects, UINT count) = 0;
};

// ---- shader compiler ----
struct ID3DBlob : IUnknown {
    SHIM_INTERFACE_ID(50);
    // The memory belongs to the blob, so the pointer is dead after the last Release.
    virtual void* GetBufferPointer() = 0;
    virtual SIZE_T GetBufferSize() = 0;
};

// Include callback of the compiler; not reference counted.
struct ID3DInclude {
    // The data must stay alive until the compiler hands the same pointer to Close. Its length
    // comes from bytes, not from a terminator. parentData is the buffer of the including file,
    // which lets nested includes be resolved relative to it.
    virtual HRESULT Open(UINT includeType, LPCSTR fileName, LPCVOID parentData, LPCVOID* data, UINT* bytes) = 0;
    virtual HRESULT Close(LPCVOID data) = 0;

protected:
    ~ID3DInclude() = default;
};

#undef SHIM_INTERFACE_ID

// ---- free functions ----
HRESULT CreateDXGIFactory1(REFIID iid, void** factory);
// The levels are tried in the order given, so the preferred one comes first; featureLevel receives
// the one obtained.
HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, UINT driverType, void* software, UINT flags, const UINT* featureLevels,
                          UINT featureLevelCount, UINT sdkVersion, ID3D11Device** device, UINT* featureLevel,
                          ID3D11DeviceContext** immediateContext);
// errors can hold warnings even when compilation succeeds, so it is released on both paths. On
// failure there is no code blob to read.
HRESULT D3DCompile(LPCVOID source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                   ID3DInclude* include, LPCSTR entryPoint, LPCSTR target, UINT flags1, UINT flags2, ID3DBlob** code,
                   ID3DBlob** errors);
HRESULT D3DPreprocess(LPCVOID source, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                      ID3DInclude* include, ID3DBlob** text, ID3DBlob** errors);

constexpr UINT CP_ACP = 0;
// UTF-16 to this system's code page (UTF-8). With bytes 0 answers the bytes needed; otherwise writes at
// most bytes and answers how many it wrote, or 0 when they do not fit. count -1 converts up to and with
// the terminator. Unpaired surrogates become U+FFFD.
int WideCharToMultiByte(UINT codePage, UINT flags, const WCHAR* text, int count, char* out, int bytes,
                        const char* defaultChar, BOOL* usedDefault);
