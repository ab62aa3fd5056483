#pragma once
// The three GPU interfaces the render core talks to: GpuOutput (one per back end), GpuDevice (object
// creation and shader compilation) and GpuContext (binding, drawing, copies, queries).
//
// Principles:
// - Operations carry the names, argument orders and meanings of the Direct3D 11 methods of the same
//   name; records are those of GpuTypes.h; results are HRESULT codes.
// - A creating operation writes the new object (one reference, owned by the caller) to its last
//   argument. A null out argument only validates the description: the platform's result comes back
//   and no object is left behind. A platform call that succeeds without producing an object gives
//   E_FAIL and a null output.
// - Arrays of objects hold at most 16 entries, null entries allowed; a null object argument unbinds.
// - Objects are accepted only from the same back end and device (GpuObjects.h).
// - Everything is used from the one thread that renders; nothing here locks.

#include <cstddef>
#include <cstdint>

#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/GpuTypes.h"

namespace Os {
class Window;
}

class GpuDevice;
class GpuContext;

// One object per back end, a process-wide singleton owned by the back end.
class GpuOutput {
public:
    // Creates the back end's root object once; true when it exists.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    virtual void* Get_Native() = 0;
    // Adapters Get_Adapter_Desc can describe; 0 before Init.
    virtual uint32_t Get_Adapter_Count() = 0;
    // Zeroes the record, then fills it; false for an unknown index.
    virtual bool Get_Adapter_Desc(uint32_t index, GPU_ADAPTER_DESC* desc) = 0;
    // Creates the device, its context and a swap chain for the window's client area (width × height
    // pixels). Both outputs are set to null first and stay null on failure.
    virtual bool Create_Device(Os::Window* window, uint32_t width, uint32_t height, GpuDevice** device,
                               GpuContext** context) = 0;
    // Destroys swap chain, context and device; sets both to null.
    virtual void Destroy_Device(GpuDevice** device, GpuContext** context) = 0;
    // The texture the frame is drawn into and presented from, with one reference for the caller; null
    // when there is none.
    virtual GpuTexture2D* Get_Back_Buffer() = 0;
    // E_FAIL without a back buffer and swap chain. The caller has released its back-buffer references.
    virtual HRESULT Resize_Buffers(uint32_t width, uint32_t height) = 0;
    // 0 = at once, 1 = every refresh, 2 and 3 as the platform defines; E_FAIL without a swap chain.
    virtual HRESULT Present(uint32_t syncInterval) = 0;
    virtual bool Supports_Tearing() = 0;
    // Whether a result of Present or Resize_Buffers means the device is lost.
    virtual bool Is_Device_Lost_Code(HRESULT code) = 0;
    virtual bool Is_Device_Removed() = 0;
    virtual void Release_Shared_State() = 0;
    // Bytes of device-local memory the application may still use; 0 when unknown.
    virtual uint64_t Get_Available_Video_Memory() = 0;
    virtual ~GpuOutput() = default;
};

class GpuDevice {
public:
    virtual HRESULT CreateBuffer(const GPU_BUFFER_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuBuffer** out) = 0;
    virtual HRESULT CreateTexture2D(const GPU_TEXTURE2D_DESC* desc, const GPU_SUBRESOURCE_DATA* initial,
                                    GpuTexture2D** out) = 0;
    virtual HRESULT CreateShaderResourceView(GpuResource* resource, const GPU_SHADER_RESOURCE_VIEW_DESC* desc,
                                             GpuShaderResourceView** out) = 0;
    virtual HRESULT CreateRenderTargetView(GpuResource* resource, const GPU_RENDER_TARGET_VIEW_DESC* desc,
                                           GpuRenderTargetView** out) = 0;
    virtual HRESULT CreateDepthStencilView(GpuResource* resource, const GPU_DEPTH_STENCIL_VIEW_DESC* desc,
                                           GpuDepthStencilView** out) = 0;
    // reserved: ignored (the platform's class-linkage argument).
    virtual HRESULT CreateVertexShader(const void* bytecode, size_t length, void* reserved, GpuVertexShader** out) = 0;
    virtual HRESULT CreatePixelShader(const void* bytecode, size_t length, void* reserved, GpuPixelShader** out) = 0;
    virtual HRESULT CreateHullShader(const void* bytecode, size_t length, void* reserved, GpuHullShader** out) = 0;
    virtual HRESULT CreateDomainShader(const void* bytecode, size_t length, void* reserved, GpuDomainShader** out) = 0;
    virtual HRESULT CreateInputLayout(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count,
                                      const void* vertexShaderBytecode, size_t length, GpuInputLayout** out) = 0;
    virtual HRESULT CreateBlendState(const GPU_BLEND_DESC* desc, GpuBlendState** out) = 0;
    virtual HRESULT CreateDepthStencilState(const GPU_DEPTH_STENCIL_DESC* desc, GpuDepthStencilState** out) = 0;
    virtual HRESULT CreateRasterizerState(const GPU_RASTERIZER_DESC* desc, GpuRasterizerState** out) = 0;
    virtual HRESULT CreateSamplerState(const GPU_SAMPLER_DESC* desc, GpuSamplerState** out) = 0;
    virtual HRESULT CreateQuery(const GPU_QUERY_DESC* desc, GpuQuery** out) = 0;
    // *levels 0 means the sample count is not supported for the format.
    virtual HRESULT CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) = 0;
    // Shader model 4/5 targets ("vs_4_0", "ps_5_0", ...) and compile flag bits as the platform defines
    // them. Both blobs are written when produced, also on failure; the caller releases them.
    virtual HRESULT Compile_Shader(const void* source, size_t length, const char* sourceName,
                                   const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, const char* entryPoint,
                                   const char* target, uint32_t flags, GpuBlob** code, GpuBlob** errors) = 0;
    // Only the preprocessed text, and only on success.
    virtual HRESULT Preprocess_Shader(const void* source, size_t length, const char* sourceName,
                                      const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, GpuBlob** text) = 0;
    // "dxbc" or "spirv".
    virtual const char* Get_Shader_Binary_Kind() = 0;
    // Changes whenever the shader compiler changes (part of the compiled-shader cache key).
    virtual uint32_t Get_Compiler_Version() = 0;
    // Writes an empty text unless a back end has statistics to show.
    virtual void Get_Statistics_Text(char* out, uint32_t size)
    {
        if (out != nullptr && size != 0)
            out[0] = '\0';
    }
    virtual ~GpuDevice() = default;
};

class GpuContext {
public:
    virtual void IASetInputLayout(GpuInputLayout* layout) = 0;
    virtual void IASetPrimitiveTopology(uint32_t topology) = 0;
    virtual void IASetVertexBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                                    const uint32_t* strides, const uint32_t* offsets) = 0;
    // format: DXGI R16_UINT or R32_UINT.
    virtual void IASetIndexBuffer(GpuBuffer* buffer, uint32_t format, uint32_t offset) = 0;

    virtual void VSSetShader(GpuVertexShader* shader) = 0;
    virtual void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) = 0;
    // Only when Supports_Constant_Buffer_Offsets; counts are 16-byte constants, multiples of 16.
    virtual void VSSetConstantBuffers1(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                                       const uint32_t* firstConstant, const uint32_t* numConstants) = 0;
    virtual void VSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) = 0;
    virtual void VSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) = 0;

    virtual void HSSetShader(GpuHullShader* shader) = 0;
    virtual void HSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) = 0;
    virtual void HSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) = 0;
    virtual void HSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) = 0;

    virtual void DSSetShader(GpuDomainShader* shader) = 0;
    virtual void DSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) = 0;
    virtual void DSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) = 0;
    virtual void DSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) = 0;

    virtual void PSSetShader(GpuPixelShader* shader) = 0;
    virtual void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) = 0;
    virtual void PSSetConstantBuffers1(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                                       const uint32_t* firstConstant, const uint32_t* numConstants) = 0;
    virtual void PSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) = 0;
    virtual void PSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) = 0;

    virtual void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) = 0;
    virtual void OMSetBlendState(GpuBlendState* state, const float blendFactor[4], uint32_t sampleMask) = 0;
    virtual void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencilRef) = 0;
    virtual void RSSetViewports(uint32_t count, const GPU_VIEWPORT* viewports) = 0;
    virtual void RSSetState(GpuRasterizerState* state) = 0;

    virtual void Draw(uint32_t vertexCount, uint32_t startVertex) = 0;
    virtual void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) = 0;
    virtual void DrawInstanced(uint32_t verticesPerInstance, uint32_t instanceCount, uint32_t startVertex,
                               uint32_t startInstance) = 0;
    virtual void DrawIndexedInstanced(uint32_t indicesPerInstance, uint32_t instanceCount, uint32_t startIndex,
                                      int32_t baseVertex, uint32_t startInstance) = 0;

    virtual HRESULT Map(GpuResource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                        GPU_MAPPED_SUBRESOURCE* out) = 0;
    virtual void Unmap(GpuResource* resource, uint32_t subresource) = 0;
    virtual void UpdateSubresource(GpuResource* resource, uint32_t subresource, const GPU_BOX* box, const void* data,
                                   uint32_t rowPitch, uint32_t depthPitch) = 0;
    virtual void CopyResource(GpuResource* destination, GpuResource* source) = 0;
    virtual void CopySubresourceRegion(GpuResource* destination, uint32_t destinationSubresource, uint32_t x,
                                       uint32_t y, uint32_t z, GpuResource* source, uint32_t sourceSubresource,
                                       const GPU_BOX* box) = 0;
    virtual void ResolveSubresource(GpuResource* destination, uint32_t destinationSubresource, GpuResource* source,
                                    uint32_t sourceSubresource, uint32_t format) = 0;

    virtual void ClearRenderTargetView(GpuRenderTargetView* view, const float color[4]) = 0;
    // clearFlags: 1 depth, 2 stencil.
    virtual void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t clearFlags, float depth,
                                       uint8_t stencil) = 0;
    // Does nothing when Supports_Clear_View is false.
    virtual void ClearView(GpuView* view, const float color[4], const GPU_RECT* rects, uint32_t count) = 0;

    virtual void Begin(GpuQuery* query) = 0;
    virtual void End(GpuQuery* query) = 0;
    // S_FALSE while the result is not ready.
    virtual HRESULT GetData(GpuQuery* query, void* data, uint32_t size, uint32_t flags) = 0;

    virtual void ClearState() = 0;
    virtual void Flush() = 0;
    virtual bool Supports_Clear_View() = 0;
    virtual bool Supports_Constant_Buffer_Offsets() = 0;
    virtual ~GpuContext() = default;
};
