/*
 * Declares the device that makes wrapped Direct3D 11 objects, and the adapter that lets the shader
 * compiler fetch includes. The device holds one native reference and a generation number; it
 * stamps the number on the wrappers it makes and checks it on resources passed in for views.
 * Compiling and preprocessing need no native device, as they call the compiler directly.
 */
#pragma once
// The GpuDevice of the Direct3D 11 back end: creating operations forward to the ID3D11Device and wrap
// what it makes; shader compilation goes to the platform compiler.

#include "Platform/D3D11Shim/D3D11Interfaces.h"
#include "Renderer/Gpu/GpuInterfaces.h"

// The compiler's include callback over a GpuShaderInclude (which may be null). Lives for one compile or
// preprocess call.
class Include_Bridge final : public ID3DInclude {
public:
    // Stores the pointer without owning it, so the resolver must outlive the bridge.
    explicit Include_Bridge(GpuShaderInclude* resolver) : resolver(resolver) {}
    HRESULT Open(UINT includeType, LPCSTR fileName, LPCVOID parentData, LPCVOID* data, UINT* bytes) override;
    // Called by the compiler for data that Open delivered, so the resolver can free it.
    HRESULT Close(LPCVOID data) override;

private:
    // May be null, in which case Open fails and Close does nothing.
    GpuShaderInclude* resolver;
};

class D3D11GpuDevice final : public GpuDevice {
public:
    // Adds a reference of its own to device.
    D3D11GpuDevice(ID3D11Device* device, uint32_t generation);
    ~D3D11GpuDevice() override;
    // A copy would release the device reference a second time.
    D3D11GpuDevice(const D3D11GpuDevice&) = delete;
    D3D11GpuDevice& operator=(const D3D11GpuDevice&) = delete;

    // As in the other creating methods, a null out checks the arguments without making an object.
    HRESULT CreateBuffer(const GPU_BUFFER_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuBuffer** out) override;
    HRESULT CreateTexture2D(const GPU_TEXTURE2D_DESC* desc, const GPU_SUBRESOURCE_DATA* initial,
                            GpuTexture2D** out) override;
    // The three view methods answer E_INVALIDARG for a resource of another back end or generation.
    HRESULT CreateShaderResourceView(GpuResource* resource, const GPU_SHADER_RESOURCE_VIEW_DESC* desc,
                                     GpuShaderResourceView** out) override;
    HRESULT CreateRenderTargetView(GpuResource* resource, const GPU_RENDER_TARGET_VIEW_DESC* desc,
                                   GpuRenderTargetView** out) override;
    HRESULT CreateDepthStencilView(GpuResource* resource, const GPU_DEPTH_STENCIL_VIEW_DESC* desc,
                                   GpuDepthStencilView** out) override;
    // reserved has no effect in any of the four shader methods.
    HRESULT CreateVertexShader(const void* bytecode, size_t length, void* reserved, GpuVertexShader** out) override;
    HRESULT CreatePixelShader(const void* bytecode, size_t length, void* reserved, GpuPixelShader** out) override;
    HRESULT CreateHullShader(const void* bytecode, size_t length, void* reserved, GpuHullShader** out) override;
    HRESULT CreateDomainShader(const void* bytecode, size_t length, void* reserved, GpuDomainShader** out) override;
    HRESULT CreateInputLayout(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, const void* vertexShaderBytecode,
                              size_t length, GpuInputLayout** out) override;
    HRESULT CreateBlendState(const GPU_BLEND_DESC* desc, GpuBlendState** out) override;
    HRESULT CreateDepthStencilState(const GPU_DEPTH_STENCIL_DESC* desc, GpuDepthStencilState** out) override;
    HRESULT CreateRasterizerState(const GPU_RASTERIZER_DESC* desc, GpuRasterizerState** out) override;
    HRESULT CreateSamplerState(const GPU_SAMPLER_DESC* desc, GpuSamplerState** out) override;
    HRESULT CreateQuery(const GPU_QUERY_DESC* desc, GpuQuery** out) override;
    HRESULT CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) override;
    // Both outputs may be null; the blobs that do not reach the caller are released.
    HRESULT Compile_Shader(const void* source, size_t length, const char* sourceName, const GPU_SHADER_MACRO* defines,
                           GpuShaderInclude* include, const char* entryPoint, const char* target, uint32_t flags,
                           GpuBlob** code, GpuBlob** errors) override;
    HRESULT Preprocess_Shader(const void* source, size_t length, const char* sourceName,
                              const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, GpuBlob** text) override;
    // Names the bytecode container that the platform compiler writes; the string is a literal and
    // must not be freed.
    const char* Get_Shader_Binary_Kind() override { return "dxbc"; }
    // A fixed number that is not asked from the compiler at run time.
    uint32_t Get_Compiler_Version() override { return 47; }

    // Not part of the overridden interface, so it takes a pointer to this class to call it.
    uint32_t Get_Device_Generation() const { return generation; }

private:
    ID3D11Device* const device;
    // Fixed for the life of the device, so its wrappers all carry the same number.
    const uint32_t generation;
};
