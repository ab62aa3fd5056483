/*
 * Declares the context that turns GpuContext calls into Direct3D 11 calls. Its members are settled
 * during construction and no method changes them afterwards: two interface pointers, the
 * generation used to look up native objects, and two support flags. Most calls use the base
 * interface, while ClearView and the two SetConstantBuffers1 methods need the 11.1 one. Callers
 * are expected to ask the matching Supports method before using those, since a call that cannot be
 * carried out returns without a sign.
 */
#pragma once
// The GpuContext of the Direct3D 11 back end: every slot forwards to the immediate context with GPU
// objects replaced by their Direct3D interfaces. Object arrays go through a local array of 16
// pointers, so no slot allocates.

#include "Platform/D3D11Shim/D3D11Interfaces.h"
#include "Renderer/Gpu/GpuInterfaces.h"

// Owns one reference on each interface it holds and gives them back in the destructor. The
// wrappers passed to its methods stay the property of the caller.
class D3D11GpuContext final : public GpuContext {
public:
    // Adds a reference of its own to context and asks for its 11.1 interface; with that, device answers
    // which 11.1 options exist.
    D3D11GpuContext(ID3D11DeviceContext* context, ID3D11Device* device, uint32_t generation);
    ~D3D11GpuContext() override;
    // A copy would hold the same pointers without references of its own, and its destructor would
    // release them a second time.
    D3D11GpuContext(const D3D11GpuContext&) = delete;
    D3D11GpuContext& operator=(const D3D11GpuContext&) = delete;

    void IASetInputLayout(GpuInputLayout* layout) override;
    void IASetPrimitiveTopology(uint32_t topology) override;
    // The three arrays run in parallel, one entry per slot from startSlot on.
    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers, const uint32_t* strides,
                            const uint32_t* offsets) override;
    void IASetIndexBuffer(GpuBuffer* buffer, uint32_t format, uint32_t offset) override;
    void VSSetShader(GpuVertexShader* shader) override;
    void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) override;
    // Binds parts of buffers in place of whole ones. This form exists for the vertex and pixel
    // stages; the hull and domain stages have the plain form alone.
    void VSSetConstantBuffers1(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                               const uint32_t* firstConstant, const uint32_t* numConstants) override;
    void VSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) override;
    void VSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) override;
    void HSSetShader(GpuHullShader* shader) override;
    void HSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) override;
    void HSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) override;
    void HSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) override;
    void DSSetShader(GpuDomainShader* shader) override;
    void DSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) override;
    void DSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) override;
    void DSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) override;
    void PSSetShader(GpuPixelShader* shader) override;
    void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) override;
    void PSSetConstantBuffers1(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                               const uint32_t* firstConstant, const uint32_t* numConstants) override;
    void PSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) override;
    void PSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) override;
    // Sets the color targets and the depth view together, so changing one of them means passing
    // the other again.
    void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) override;
    void OMSetBlendState(GpuBlendState* state, const float blendFactor[4], uint32_t sampleMask) override;
    void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencilRef) override;
    void RSSetViewports(uint32_t count, const GPU_VIEWPORT* viewports) override;
    void RSSetState(GpuRasterizerState* state) override;
    void Draw(uint32_t vertexCount, uint32_t startVertex) override;
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override;
    void DrawInstanced(uint32_t verticesPerInstance, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance) override;
    void DrawIndexedInstanced(uint32_t indicesPerInstance, uint32_t instanceCount, uint32_t startIndex,
                              int32_t baseVertex, uint32_t startInstance) override;
    // Hands the Direct3D result back as it is; out holds usable values only after success.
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
    // Clears the given rectangles of a view, or the entire view when count is 0. Does nothing
    // where Supports_Clear_View answers false.
    void ClearView(GpuView* view, const float color[4], const GPU_RECT* rects, uint32_t count) override;
    void Begin(GpuQuery* query) override;
    void End(GpuQuery* query) override;
    // Does not wait for the GPU, so callers poll until the result is S_OK.
    HRESULT GetData(GpuQuery* query, void* data, uint32_t size, uint32_t flags) override;
    void ClearState() override;
    void Flush() override;
    // The answer was fixed by the constructor, so it costs no driver call and can be asked before
    // each clear.
    bool Supports_Clear_View() override { return clearViewSupported; }
    // False can also mean that offsets work but no-overwrite mapping of dynamic constant buffers
    // does not, as the constructor demands both.
    bool Supports_Constant_Buffer_Offsets() override { return constantBufferOffsetsSupported; }

private:
    using Set_Buffers1 = void (ID3D11DeviceContext1::*)(UINT, UINT, ID3D11Buffer* const*, const UINT*, const UINT*);
    // Shared body of the two SetConstantBuffers1 methods; set is the ID3D11DeviceContext1 method
    // of the wanted stage.
    void Set_Constant_Buffers1(Set_Buffers1 set, uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                               const uint32_t* firstConstant, const uint32_t* numConstants);
    // The body stands in the .cpp file, so the template can be used just there, where its
    // instantiations are made.
    template <class Native>
    Native* Native_Of(GpuObject* object) const;

    // Never null after construction, as the constructor calls AddRef through it; the destructor
    // releases it.
    ID3D11DeviceContext* const context;
    // Null when the system has no 11.1 interface, so each use must be preceded by a test.
    ID3D11DeviceContext1* context1 = nullptr;
    // Passed with each object lookup, to D3D11_Native_Of, together with the wrapper.
    const uint32_t generation;
    // Starts false and turns true only after a successful feature query, so a failed query counts
    // as no support.
    bool clearViewSupported = false;
    // Holds the combined answer for two driver options, not for offsetting alone.
    bool constantBufferOffsetsSupported = false;
};
