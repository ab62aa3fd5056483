#pragma once
// FakeGpu: a GPU back end on the CPU for render-core tests. Output, device and context record every
// call; textures keep their bytes in memory, so maps, copies, clears and updates behave as the
// Direct3D 11 rules say (mapping only staging and dynamic resources with the matching CPU access,
// views only for the bindings a texture was made with, copies only between equal sizes and pixel
// sizes). Multisampled textures hold one sample; a resolve copies it.
//
// Scripted: the largest sample count with quality levels, whether ClearView is offered, a creation
// that fails, the result of Present and Resize_Buffers, device removal and the adapter count.
// Objects carry the Direct3D 11 tag, whose rules the fake follows.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"

namespace FakeGpu {

// One recorded call: its name and what the tests look at.
struct Call {
    std::string name;
    const void* object = nullptr; // the view, resource or texture the call is about
    float colour[4] = {};
    GPU_RECT rect = {};
    uint32_t count = 0;               // also the size of a mapped buffer
    uint32_t value = 0;               // mapping kind, sync interval, format, clear flags, offset, vertex count
    std::vector<const void*> objects; // bound arrays: buffers, views, samplers
    std::vector<uint32_t> numbers;    // first constants of offset bindings
};

// Live fake objects of every kind (textures, views, other objects), for leak checks.
int64_t Live_Objects();

// Bytes of one pixel (of one 4 × 4 block for the compressed formats); 0 for a format the fake does
// not hold.
uint32_t Format_Bytes(uint32_t format);
bool Is_Block_Format(uint32_t format);

class Texture final : public GpuTexture2D {
public:
    // Rows of staging textures are padded to a multiple of rowAlignment bytes (0: packed).
    Texture(const GPU_TEXTURE2D_DESC& desc, uint32_t generation, uint32_t rowAlignment = 0);
    ~Texture() override;
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override;
    void* Get_Native() override { return nullptr; }
    void GetDesc(void* desc) override { std::memcpy(desc, &description, sizeof(description)); }

    const GPU_TEXTURE2D_DESC& Desc() const { return description; }
    uint32_t Subresource_Width(uint32_t subresource) const;
    uint32_t Subresource_Height(uint32_t subresource) const;
    uint32_t Row_Pitch(uint32_t subresource) const;
    uint32_t Rows(uint32_t subresource) const;
    // The bytes of a subresource, made (zeroed) on first use so large targets cost nothing untouched.
    std::vector<uint8_t>& Bytes(uint32_t subresource)
    {
        std::vector<uint8_t>& bytes = subresources[subresource];
        if (bytes.empty())
            bytes.assign(static_cast<size_t>(Row_Pitch(subresource)) * Rows(subresource), 0);
        return bytes;
    }
    uint32_t Subresource_Count() const { return static_cast<uint32_t>(subresources.size()); }
    std::vector<bool> mapped;

private:
    GPU_TEXTURE2D_DESC description;
    uint32_t alignment;
    std::vector<std::vector<uint8_t>> subresources;
    uint32_t references = 1;
};

// A vertex or index buffer: its bytes in memory.
class Buffer final : public GpuBuffer {
public:
    Buffer(const GPU_BUFFER_DESC& desc, uint32_t generation);
    ~Buffer() override;
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override;
    void* Get_Native() override { return nullptr; }
    void GetDesc(void* desc) override { std::memcpy(desc, &description, sizeof(description)); }
    const GPU_BUFFER_DESC& Desc() const { return description; }
    std::vector<uint8_t> bytes;
    bool mapped = false;

private:
    GPU_BUFFER_DESC description;
    uint32_t references = 1;
};

// A timestamp or disjoint query. A timestamp takes the device's clock at End.
class Query final : public GpuQuery {
public:
    Query(const GPU_QUERY_DESC& desc, uint32_t generation);
    ~Query() override;
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override;
    void* Get_Native() override { return nullptr; }
    GPU_QUERY_DESC desc;
    bool ended = false;
    uint64_t timestamp = 0;

private:
    uint32_t references = 1;
};

// A fake object counted in Live_Objects that is deleted when its last reference goes.
template <class Interface>
class Counted : public Interface {
public:
    explicit Counted(uint32_t generation);
    ~Counted() override;
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override
    {
        const uint32_t left = --references;
        if (left == 0)
            delete this;
        return left;
    }
    void* Get_Native() override { return nullptr; }

private:
    uint32_t references = 1;
};

// Shaders and input layouts of the fake compiler: nothing but their references.
template <class Interface>
class Plain final : public Counted<Interface> {
public:
    using Counted<Interface>::Counted;
};

// Views keep their texture alive, as the platform's do.
template <class Interface>
class View final : public Counted<Interface> {
public:
    View(Texture* texture, uint32_t format, uint32_t dimension, uint32_t generation);
    Texture* Target() const { return texture.Get(); }
    uint32_t format;
    uint32_t dimension;

private:
    GpuRef<Texture> texture;
};
using RenderTargetView = View<GpuRenderTargetView>;
using DepthStencilView = View<GpuDepthStencilView>;
using ShaderResourceView = View<GpuShaderResourceView>;

class Device final : public GpuDevice, public GpuContext {
public:
    Device(uint32_t width, uint32_t height);
    ~Device() override;

    // ---- scripted behaviour ----
    uint32_t maxSampleCount = 8; // quality levels for powers of two up to this count
    bool clearViewSupported = true;
    int64_t failTextureCreation = -1; // index (from 0) of the CreateTexture2D call that fails
    uint32_t stagingRowAlignment = 0; // rows of staging textures padded to this many bytes, as GPUs do
    // Queries: whether results are ready, the frequency the disjoint query reports and how far the
    // clock moves at each timestamp.
    bool queryResultsReady = true;
    // Hull and domain shaders are refused unless this is set.
    bool tessellationShaders = false;
    // What a pipeline-statistics query reports (Direct3D order: ..., clipper 5, ..., hull 8, domain 9).
    uint64_t pipelineStatistics[11] = {};
    uint64_t timestampFrequency = 1000000;
    uint64_t timestampStep = 1000;
    // Shader compiler (off by default: both calls fail). Preprocessing gives a "#define" line per
    // define before the source; compiling gives "code:<target>:" and that text, or fails with
    // compileFailure when it is set.
    bool compilerWorks = false;
    HRESULT compileFailure = 0;
    std::string shaderBinaryKind = "dxbc";
    uint32_t compilerVersion = 1;
    uint32_t compileCount = 0;
    // Every compile of the fake compiler: "<source name> <target> NAME=value…".
    std::vector<std::string> compileAttempts;
    uint32_t preprocessCount = 0;
    // A real compiler to forward to instead (benchmarks); both set or neither.
    using CompileFunction = HRESULT (*)(const void*, size_t, const char*, const GPU_SHADER_MACRO*, GpuShaderInclude*,
                                        const char*, const char*, uint32_t, GpuBlob**, GpuBlob**);
    using PreprocessFunction = HRESULT (*)(const void*, size_t, const char*, const GPU_SHADER_MACRO*, GpuShaderInclude*,
                                           GpuBlob**);
    CompileFunction realCompile = nullptr;
    PreprocessFunction realPreprocess = nullptr;
    // Shaders and input layouts are made only while the compiler works; the element lists of the
    // layouts made, in order.
    std::vector<std::vector<GPU_INPUT_ELEMENT_DESC>> createdLayouts;
    // Constant-buffer offsets (VSSetConstantBuffers1) offered; maps of buffers of this size fail.
    bool constantOffsets = false;
    uint32_t failMapByteWidth = 0;
    uint32_t failBufferByteWidth = 0; // creations of buffers of this size fail
    // State objects are made unless refused; the blend descriptions made, in order.
    bool refuseStateObjects = false;
    int64_t failBlendCreation = -1; // index (from 0) of the CreateBlendState call that fails
    int64_t blendCreations = 0;     // attempts
    std::vector<GPU_BLEND_DESC> createdBlends;
    std::vector<GPU_SAMPLER_DESC> createdSamplers;

    // ---- what happened ----
    std::vector<Call> calls;
    std::vector<GPU_TEXTURE2D_DESC> createdTextures; // every successful CreateTexture2D, in order
    int64_t textureCreations = 0;                    // attempts
    int64_t queryCreations = 0;
    std::vector<GPU_BUFFER_DESC> createdBuffers; // every successful CreateBuffer, in order
    uint32_t ruleViolations = 0;                 // calls the platform would reject or ignore
    GpuRenderTargetView* boundTarget = nullptr;
    GpuDepthStencilView* boundDepth = nullptr;
    uint32_t Generation() const { return generation; }
    uint64_t Counted_Calls() const { return calls.size(); }
    // Calls of one name.
    std::vector<Call> Calls_Named(const std::string& name) const;

    Texture* Back_Buffer() const { return backBuffer.Get(); }
    void Make_Back_Buffer(uint32_t width, uint32_t height);

    // ---- GpuDevice ----
    HRESULT CreateBuffer(const GPU_BUFFER_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuBuffer** out) override;
    HRESULT CreateTexture2D(const GPU_TEXTURE2D_DESC* desc, const GPU_SUBRESOURCE_DATA* initial,
                            GpuTexture2D** out) override;
    HRESULT CreateShaderResourceView(GpuResource* resource, const GPU_SHADER_RESOURCE_VIEW_DESC* desc,
                                     GpuShaderResourceView** out) override;
    HRESULT CreateRenderTargetView(GpuResource* resource, const GPU_RENDER_TARGET_VIEW_DESC* desc,
                                   GpuRenderTargetView** out) override;
    HRESULT CreateDepthStencilView(GpuResource* resource, const GPU_DEPTH_STENCIL_VIEW_DESC* desc,
                                   GpuDepthStencilView** out) override;
    HRESULT CreateVertexShader(const void*, size_t, void*, GpuVertexShader** out) override { return Make_Plain(out); }
    HRESULT CreatePixelShader(const void*, size_t, void*, GpuPixelShader** out) override { return Make_Plain(out); }
    HRESULT CreateHullShader(const void*, size_t, void*, GpuHullShader** out) override
    {
        return tessellationShaders ? Make_Plain(out) : Refuse(out);
    }
    HRESULT CreateDomainShader(const void*, size_t, void*, GpuDomainShader** out) override
    {
        return tessellationShaders ? Make_Plain(out) : Refuse(out);
    }
    HRESULT CreateInputLayout(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, const void*, size_t,
                              GpuInputLayout** out) override;
    HRESULT CreateBlendState(const GPU_BLEND_DESC* desc, GpuBlendState** out) override;
    HRESULT CreateDepthStencilState(const GPU_DEPTH_STENCIL_DESC*, GpuDepthStencilState** out) override
    {
        return Make_State(out);
    }
    HRESULT CreateRasterizerState(const GPU_RASTERIZER_DESC*, GpuRasterizerState** out) override
    {
        return Make_State(out);
    }
    HRESULT CreateSamplerState(const GPU_SAMPLER_DESC* desc, GpuSamplerState** out) override
    {
        if (desc != nullptr)
            createdSamplers.push_back(*desc);
        return Make_State(out);
    }
    HRESULT CreateQuery(const GPU_QUERY_DESC* desc, GpuQuery** out) override;
    HRESULT CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) override;
    HRESULT Compile_Shader(const void*, size_t, const char*, const GPU_SHADER_MACRO*, GpuShaderInclude*, const char*,
                           const char*, uint32_t, GpuBlob** code, GpuBlob** errors) override;
    HRESULT Preprocess_Shader(const void*, size_t, const char*, const GPU_SHADER_MACRO*, GpuShaderInclude*,
                              GpuBlob** text) override;
    const char* Get_Shader_Binary_Kind() override { return shaderBinaryKind.c_str(); }
    uint32_t Get_Compiler_Version() override { return compilerVersion; }

    // ---- GpuContext ----
    void IASetInputLayout(GpuInputLayout*) override { Record("IASetInputLayout"); }
    void IASetPrimitiveTopology(uint32_t topology) override { Record("IASetPrimitiveTopology").value = topology; }
    void IASetVertexBuffers(uint32_t, uint32_t count, GpuBuffer* const* buffers, const uint32_t*,
                            const uint32_t* offsets) override
    {
        Record("IASetVertexBuffers", count > 0 ? buffers[0] : nullptr).value = count > 0 ? offsets[0] : 0;
    }
    void IASetIndexBuffer(GpuBuffer*, uint32_t, uint32_t) override { Record("IASetIndexBuffer"); }
    void VSSetShader(GpuVertexShader* shader) override { Record("VSSetShader", shader); }
    void VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override
    {
        Record_Array("VSSetConstantBuffers", count, buffers).value = start;
    }
    void VSSetConstantBuffers1(uint32_t start, uint32_t count, GpuBuffer* const* buffers, const uint32_t* first,
                               const uint32_t*) override
    {
        Call& call = Record_Array("VSSetConstantBuffers1", count, buffers);
        call.numbers.assign(first, first + count);
        call.value = start;
    }
    void VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override
    {
        Record_Array("VSSetShaderResources", count, views).value = start;
    }
    void VSSetSamplers(uint32_t, uint32_t, GpuSamplerState* const*) override { Record("VSSetSamplers"); }
    void HSSetShader(GpuHullShader* shader) override { Record("HSSetShader", shader); }
    void HSSetConstantBuffers(uint32_t, uint32_t, GpuBuffer* const*) override { Record("HSSetConstantBuffers"); }
    void HSSetShaderResources(uint32_t, uint32_t, GpuShaderResourceView* const*) override
    {
        Record("HSSetShaderResources");
    }
    void HSSetSamplers(uint32_t, uint32_t, GpuSamplerState* const*) override { Record("HSSetSamplers"); }
    void DSSetShader(GpuDomainShader* shader) override { Record("DSSetShader", shader); }
    void DSSetConstantBuffers(uint32_t, uint32_t, GpuBuffer* const*) override { Record("DSSetConstantBuffers"); }
    void DSSetShaderResources(uint32_t, uint32_t, GpuShaderResourceView* const*) override
    {
        Record("DSSetShaderResources");
    }
    void DSSetSamplers(uint32_t, uint32_t, GpuSamplerState* const*) override { Record("DSSetSamplers"); }
    void PSSetShader(GpuPixelShader* shader) override { Record("PSSetShader", shader); }
    void PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override
    {
        Record_Array("PSSetConstantBuffers", count, buffers).value = start;
    }
    void PSSetConstantBuffers1(uint32_t start, uint32_t count, GpuBuffer* const* buffers, const uint32_t* first,
                               const uint32_t*) override
    {
        Call& call = Record_Array("PSSetConstantBuffers1", count, buffers);
        call.numbers.assign(first, first + count);
        call.value = start;
    }
    void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override
    {
        Record_Array("PSSetShaderResources", count, views).value = start;
    }
    void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override
    {
        Record_Array("PSSetSamplers", count, samplers).value = start;
    }
    void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) override;
    void OMSetBlendState(GpuBlendState* state, const float*, uint32_t) override { Record("OMSetBlendState", state); }
    void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t reference) override
    {
        Record("OMSetDepthStencilState", state).value = reference;
    }
    void RSSetViewports(uint32_t count, const GPU_VIEWPORT* viewports) override;
    void RSSetState(GpuRasterizerState*) override { Record("RSSetState"); }
    void Draw(uint32_t count, uint32_t) override { Record("Draw").value = count; }
    // Indices in value; the start index and base vertex in numbers.
    void DrawIndexed(uint32_t count, uint32_t start, int32_t base) override
    {
        Call& call = Record("DrawIndexed");
        call.value = count;
        call.numbers = {start, static_cast<uint32_t>(base)};
    }
    // Vertices (or indices) per instance in value, instances in count, the first instance in numbers.
    void DrawInstanced(uint32_t vertices, uint32_t instances, uint32_t, uint32_t first) override
    {
        Call& call = Record("DrawInstanced");
        call.value = vertices;
        call.count = instances;
        call.numbers = {first};
    }
    // The start index, base vertex and first instance in numbers.
    void DrawIndexedInstanced(uint32_t indices, uint32_t instances, uint32_t start, int32_t base,
                              uint32_t first) override
    {
        Call& call = Record("DrawIndexedInstanced");
        call.value = indices;
        call.count = instances;
        call.numbers = {start, static_cast<uint32_t>(base), first};
    }
    HRESULT Map(GpuResource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                GPU_MAPPED_SUBRESOURCE* out) override;
    void Unmap(GpuResource* resource, uint32_t subresource) override;
    void UpdateSubresource(GpuResource* resource, uint32_t subresource, const GPU_BOX* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch) override;
    void CopyResource(GpuResource* destination, GpuResource* source) override;
    void CopySubresourceRegion(GpuResource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, GpuResource* source, uint32_t sourceSubresource,
                               const GPU_BOX* box) override;
    void ResolveSubresource(GpuResource* destination, uint32_t destinationSubresource, GpuResource* source,
                            uint32_t sourceSubresource, uint32_t format) override;
    void ClearRenderTargetView(GpuRenderTargetView* view, const float color[4]) override;
    void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t clearFlags, float depth, uint8_t stencil) override;
    void ClearView(GpuView* view, const float color[4], const GPU_RECT* rects, uint32_t count) override;
    void Begin(GpuQuery* query) override { Record("Begin", query); }
    void End(GpuQuery* query) override;
    HRESULT GetData(GpuQuery* query, void* data, uint32_t size, uint32_t flags) override;
    void ClearState() override { Record("ClearState"); }
    void Flush() override { Record("Flush"); }
    bool Supports_Clear_View() override { return clearViewSupported; }
    bool Supports_Constant_Buffer_Offsets() override { return constantOffsets; }

private:
    template <class T>
    static HRESULT Refuse(T** out)
    {
        if (out != nullptr)
            *out = nullptr;
        return E_FAIL;
    }
    template <class T>
    HRESULT Make_Plain(T** out)
    {
        if (!compilerWorks)
            return Refuse(out);
        *out = new Plain<T>(generation);
        return S_OK;
    }
    Call& Record(const char* name, const void* object = nullptr);
    template <class T>
    Call& Record_Array(const char* name, uint32_t count, T* const* objects)
    {
        Call& call = Record(name, count > 0 ? objects[0] : nullptr);
        call.objects.assign(objects, objects + count);
        return call;
    }
    template <class T>
    HRESULT Make_State(T** out)
    {
        if (refuseStateObjects)
            return Refuse(out);
        *out = new Counted<T>(generation);
        return S_OK;
    }
    template <class ViewClass, class Interface, class Desc>
    HRESULT Make_View(GpuResource* resource, uint32_t bindFlag, const Desc* desc, Interface** out);
    Texture* Own_Texture(GpuResource* resource);
    Buffer* Own_Buffer(GpuResource* resource);
    void Copy_Region(Texture& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y, Texture& source,
                     uint32_t sourceSubresource, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
    void Fill(Texture& texture, uint32_t subresource, const float color[4], const GPU_RECT* rect);

    const uint32_t generation;
    GpuRef<Texture> backBuffer;
    uint64_t clock = 0;
};

class Output final : public GpuOutput {
public:
    // ---- scripted behaviour ----
    uint32_t adapterCount = 1;
    HRESULT presentResult = S_OK;
    HRESULT resizeResult = S_OK;
    bool deviceRemoved = false;
    bool createFails = false;
    uint32_t maxSampleCount = 8;    // handed to each new device
    bool clearViewSupported = true; // handed to each new device

    // ---- what happened ----
    int createCount = 0;
    int destroyCount = 0;
    int presentCount = 0;
    int shutdownCount = 0;
    uint32_t createdWidth = 0;
    uint32_t createdHeight = 0;
    Device* Current() const { return device; }
    // Back to the freshly made state (no device, defaults).
    void Reset();

    bool Init() override { return true; }
    void Shutdown() override { ++shutdownCount; }
    void* Get_Native() override { return this; }
    uint32_t Get_Adapter_Count() override { return adapterCount; }
    bool Get_Adapter_Desc(uint32_t index, GPU_ADAPTER_DESC* desc) override;
    bool Create_Device(Os::Window* window, uint32_t width, uint32_t height, GpuDevice** outDevice,
                       GpuContext** outContext) override;
    void Destroy_Device(GpuDevice** outDevice, GpuContext** outContext) override;
    GpuTexture2D* Get_Back_Buffer() override;
    HRESULT Resize_Buffers(uint32_t width, uint32_t height) override;
    HRESULT Present(uint32_t syncInterval) override;
    bool Supports_Tearing() override { return false; }
    bool Is_Device_Lost_Code(HRESULT code) override
    {
        return code == DXGI_ERROR_DEVICE_REMOVED || code == DXGI_ERROR_DEVICE_RESET;
    }
    bool Is_Device_Removed() override { return deviceRemoved; }
    void Release_Shared_State() override {}
    uint64_t Get_Available_Video_Memory() override { return 256ull << 20; }
    ~Output() override { Destroy_Device(nullptr, nullptr); }

private:
    Device* device = nullptr;
};

// The process-wide fake output (made on first use, living to the end of the process) and a
// descriptor whose getOutput answers it.
Output& The_Output();
extern const GpuBackendDesc Fake_Back_End_Desc;

} // namespace FakeGpu
