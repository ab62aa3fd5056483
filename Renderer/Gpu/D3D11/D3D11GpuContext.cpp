/*
 * Forwards binding, drawing, copying, clearing and query calls to a Direct3D 11 context, swapping
 * GPU objects for the native interfaces behind them. Single objects pass through Native_Of and
 * arrays through Convert_Array, and both hand the context's generation to D3D11_Native_Of. The
 * constructor takes the references and finds out which 11.1 features exist; ClearView and the
 * constant buffer calls with offsets do nothing when the 11.1 interface is absent. No bindings are
 * remembered here, so the native context alone knows what is set.
 */
#include "Renderer/Gpu/D3D11/D3D11GpuContext.h"

#include "Renderer/Gpu/D3D11/D3D11Wrap.h"

namespace {

// Convert_Array takes its output by reference to an array of exactly this size, so a local array
// of another length does not compile.
constexpr uint32_t kMaxArrayEntries = 16;

// Converts the first entries of a caller's object array (a null array gives null entries) into
// natives and answers the count to pass on. The platform's arrays have 16 slots, so a larger count is
// cut to 16 rather than let the platform read past the local array.
template <class Native, class Gpu>
uint32_t Convert_Array(Gpu* const* objects, uint32_t count, Native* (&natives)[kMaxArrayEntries], uint32_t generation)
{
    // A count of 3 stays 3; a count of 20 becomes 16, and the caller's entries 16 to 19 are
    // neither read nor passed on.
    uint32_t used = count < kMaxArrayEntries ? count : kMaxArrayEntries;
    for (uint32_t i = 0; i < used; ++i) {
        // The null test sits inside the loop so that a null array with a count of 3 still yields
        // three null natives, which lets the slot setters unbind three slots.
        natives[i] = objects != nullptr ? D3D11_Native_Of<Native>(objects[i], generation) : nullptr;
    }
    // Callers must pass this value to Direct3D in place of their own count, as natives holds no
    // more converted entries than this.
    return used;
}

} // namespace

// Uses device for the feature question alone and does not keep it. Nothing here reports failure: a
// missing 11.1 interface or a failed feature query leaves both support flags false, and the plain
// Direct3D 11 calls work all the same.
D3D11GpuContext::D3D11GpuContext(ID3D11DeviceContext* context, ID3D11Device* device, uint32_t generation)
    : context(context), generation(generation)
{
    context->AddRef();
    if (SUCCEEDED(Query_Interface(context, &context1)) && context1 != nullptr) {
        D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
        if (SUCCEEDED(device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options, sizeof(options)))) {
            clearViewSupported = options.ClearView != 0;
            // Both options are required, so a driver that reports offsetting without no-overwrite
            // mapping yields false. Together they let successive draws take constants from
            // different parts of one dynamic buffer while the GPU still reads earlier parts.
            constantBufferOffsetsSupported =
                options.ConstantBufferOffsetting != 0 && options.MapNoOverwriteOnDynamicConstantBuffer != 0;
        }
    } else {
        // Clears whatever the query left behind, because the destructor and the 11.1 methods
        // decide by comparing this pointer with null.
        context1 = nullptr;
    }
}

D3D11GpuContext::~D3D11GpuContext()
{
    // The 11.1 interface is optional and holds a reference separate from the one on context, so
    // each gets its own Release.
    if (context1 != nullptr)
        context1->Release();
    context->Release();
}

// Supplies this context's generation to the lookup. The parameter is the common base type, so the
// signature does not tie Native to the kind of object; each caller has to name the matching
// interface.
template <class Native>
Native* D3D11GpuContext::Native_Of(GpuObject* object) const
{
    return D3D11_Native_Of<Native>(object, generation);
}

void D3D11GpuContext::IASetInputLayout(GpuInputLayout* layout)
{
    context->IASetInputLayout(Native_Of<ID3D11InputLayout>(layout));
}

void D3D11GpuContext::IASetPrimitiveTopology(uint32_t topology)
{
    context->IASetPrimitiveTopology(topology);
}

void D3D11GpuContext::IASetVertexBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                                         const uint32_t* strides, const uint32_t* offsets)
{
    ID3D11Buffer* natives[kMaxArrayEntries] = {};
    uint32_t used = Convert_Array(buffers, count, natives, generation);
    // strides and offsets run parallel to buffers and need no conversion; Direct3D reads as many
    // of them as the cut count says.
    context->IASetVertexBuffers(startSlot, used, natives, strides, offsets);
}

void D3D11GpuContext::IASetIndexBuffer(GpuBuffer* buffer, uint32_t format, uint32_t offset)
{
    context->IASetIndexBuffer(Native_Of<ID3D11Buffer>(buffer), format, offset);
}

// The four stages share the shape of their array slots.
#define D3D11_STAGE_ARRAYS(Stage)                                                                                  \
    void D3D11GpuContext::Stage##SetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) \
    {                                                                                                              \
        ID3D11Buffer* natives[kMaxArrayEntries] = {};                                                              \
        uint32_t used = Convert_Array(buffers, count, natives, generation);                                        \
        context->Stage##SetConstantBuffers(startSlot, used, natives);                                              \
    }                                                                                                              \
    void D3D11GpuContext::Stage##SetShaderResources(uint32_t startSlot, uint32_t count,                            \
                                                    GpuShaderResourceView* const* views)                           \
    {                                                                                                              \
        ID3D11ShaderResourceView* natives[kMaxArrayEntries] = {};                                                  \
        uint32_t used = Convert_Array(views, count, natives, generation);                                          \
        context->Stage##SetShaderResources(startSlot, used, natives);                                              \
    }                                                                                                              \
    void D3D11GpuContext::Stage##SetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) \
    {                                                                                                              \
        ID3D11SamplerState* natives[kMaxArrayEntries] = {};                                                        \
        uint32_t used = Convert_Array(samplers, count, natives, generation);                                       \
        context->Stage##SetSamplers(startSlot, used, natives);                                                     \
    }

// Pasting the stage prefix into the names makes three methods per line: VS gives
// VSSetConstantBuffers, VSSetShaderResources and VSSetSamplers, so the four lines define twelve.
// An edit to the macro body changes all four stages at once.
D3D11_STAGE_ARRAYS(VS)
D3D11_STAGE_ARRAYS(HS)
D3D11_STAGE_ARRAYS(DS)
D3D11_STAGE_ARRAYS(PS)
#undef D3D11_STAGE_ARRAYS

void D3D11GpuContext::VSSetShader(GpuVertexShader* shader)
{
    // The null pointer and the zero mean that no class instances are bound, here and in the other
    // three shader setters.
    context->VSSetShader(Native_Of<ID3D11VertexShader>(shader), nullptr, 0);
}

void D3D11GpuContext::HSSetShader(GpuHullShader* shader)
{
    context->HSSetShader(Native_Of<ID3D11HullShader>(shader), nullptr, 0);
}

void D3D11GpuContext::DSSetShader(GpuDomainShader* shader)
{
    context->DSSetShader(Native_Of<ID3D11DomainShader>(shader), nullptr, 0);
}

void D3D11GpuContext::PSSetShader(GpuPixelShader* shader)
{
    context->PSSetShader(Native_Of<ID3D11PixelShader>(shader), nullptr, 0);
}

// Without the 11.1 interface there is nothing to call; callers ask Supports_Constant_Buffer_Offsets.
void D3D11GpuContext::Set_Constant_Buffers1(Set_Buffers1 set, uint32_t startSlot, uint32_t count,
                                            GpuBuffer* const* buffers, const uint32_t* firstConstant,
                                            const uint32_t* numConstants)
{
    // The call is dropped silently and earlier bindings stay; without this test the member call
    // below would go through a null pointer.
    if (context1 == nullptr)
        return;
    ID3D11Buffer* natives[kMaxArrayEntries] = {};
    // firstConstant and numConstants count in constants of 16 bytes: a first constant of 16 with a
    // number of 32 covers bytes 256 to 767 of that buffer.
    uint32_t used = Convert_Array(buffers, count, natives, generation);
    (context1->*set)(startSlot, used, natives, firstConstant, numConstants);
}

// The pointer to member picks the shader stage, so the null test and the conversion are written
// once for both stages. It belongs to ID3D11DeviceContext1, which is why context cannot serve
// here.
void D3D11GpuContext::VSSetConstantBuffers1(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                                            const uint32_t* firstConstant, const uint32_t* numConstants)
{
    Set_Constant_Buffers1(&ID3D11DeviceContext1::VSSetConstantBuffers1, startSlot, count, buffers, firstConstant,
                          numConstants);
}

void D3D11GpuContext::PSSetConstantBuffers1(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                                            const uint32_t* firstConstant, const uint32_t* numConstants)
{
    Set_Constant_Buffers1(&ID3D11DeviceContext1::PSSetConstantBuffers1, startSlot, count, buffers, firstConstant,
                          numConstants);
}

void D3D11GpuContext::OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth)
{
    ID3D11RenderTargetView* natives[kMaxArrayEntries] = {};
    uint32_t used = Convert_Array(views, count, natives, generation);
    // Unlike in the slot setters above, a null views array goes on as null and not as an array of
    // nulls, while the count is kept.
    context->OMSetRenderTargets(used, views != nullptr ? natives : nullptr, Native_Of<ID3D11DepthStencilView>(depth));
}

void D3D11GpuContext::OMSetBlendState(GpuBlendState* state, const float blendFactor[4], uint32_t sampleMask)
{
    context->OMSetBlendState(Native_Of<ID3D11BlendState>(state), blendFactor, sampleMask);
}

void D3D11GpuContext::OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencilRef)
{
    context->OMSetDepthStencilState(Native_Of<ID3D11DepthStencilState>(state), stencilRef);
}

void D3D11GpuContext::RSSetViewports(uint32_t count, const GPU_VIEWPORT* viewports)
{
    // The records are read in place without a local array, so count is not cut to 16. The cast
    // relies on GPU_VIEWPORT matching D3D11_VIEWPORT field by field.
    context->RSSetViewports(count, reinterpret_cast<const D3D11_VIEWPORT*>(viewports));
}

void D3D11GpuContext::RSSetState(GpuRasterizerState* state)
{
    context->RSSetState(Native_Of<ID3D11RasterizerState>(state));
}

void D3D11GpuContext::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    context->Draw(vertexCount, startVertex);
}

void D3D11GpuContext::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    // baseVertex is added to each index and may be negative: index 5 with a base of 100 fetches
    // vertex 105.
    context->DrawIndexed(indexCount, startIndex, baseVertex);
}

void D3D11GpuContext::DrawInstanced(uint32_t verticesPerInstance, uint32_t instanceCount, uint32_t startVertex,
                                    uint32_t startInstance)
{
    context->DrawInstanced(verticesPerInstance, instanceCount, startVertex, startInstance);
}

void D3D11GpuContext::DrawIndexedInstanced(uint32_t indicesPerInstance, uint32_t instanceCount, uint32_t startIndex,
                                           int32_t baseVertex, uint32_t startInstance)
{
    context->DrawIndexedInstanced(indicesPerInstance, instanceCount, startIndex, baseVertex, startInstance);
}

HRESULT D3D11GpuContext::Map(GpuResource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                             GPU_MAPPED_SUBRESOURCE* out)
{
    // Direct3D writes the address and pitches straight into the caller's record through the cast.
    // The result must be checked before out is used, and a successful Map needs an Unmap of the
    // same resource and subresource.
    return context->Map(Native_Of<ID3D11Resource>(resource), subresource, mapType, mapFlags,
                        reinterpret_cast<D3D11_MAPPED_SUBRESOURCE*>(out));
}

void D3D11GpuContext::Unmap(GpuResource* resource, uint32_t subresource)
{
    context->Unmap(Native_Of<ID3D11Resource>(resource), subresource);
}

void D3D11GpuContext::UpdateSubresource(GpuResource* resource, uint32_t subresource, const GPU_BOX* box,
                                        const void* data, uint32_t rowPitch, uint32_t depthPitch)
{
    // A null box means the entire subresource. With a box, data points to the first element of the
    // box and not of the subresource.
    context->UpdateSubresource(Native_Of<ID3D11Resource>(resource), subresource,
                               reinterpret_cast<const D3D11_BOX*>(box), data, rowPitch, depthPitch);
}

void D3D11GpuContext::CopyResource(GpuResource* destination, GpuResource* source)
{
    context->CopyResource(Native_Of<ID3D11Resource>(destination), Native_Of<ID3D11Resource>(source));
}

void D3D11GpuContext::CopySubresourceRegion(GpuResource* destination, uint32_t destinationSubresource, uint32_t x,
                                            uint32_t y, uint32_t z, GpuResource* source, uint32_t sourceSubresource,
                                            const GPU_BOX* box)
{
    // x, y and z place the copy in the destination while box selects the source part. The far
    // edges of a box are exclusive, so left 0 and right 64 copy 64 texels.
    context->CopySubresourceRegion(Native_Of<ID3D11Resource>(destination), destinationSubresource, x, y, z,
                                   Native_Of<ID3D11Resource>(source), sourceSubresource,
                                   reinterpret_cast<const D3D11_BOX*>(box));
}

void D3D11GpuContext::ResolveSubresource(GpuResource* destination, uint32_t destinationSubresource, GpuResource* source,
                                         uint32_t sourceSubresource, uint32_t format)
{
    context->ResolveSubresource(Native_Of<ID3D11Resource>(destination), destinationSubresource,
                                Native_Of<ID3D11Resource>(source), sourceSubresource, format);
}

void D3D11GpuContext::ClearRenderTargetView(GpuRenderTargetView* view, const float color[4])
{
    context->ClearRenderTargetView(Native_Of<ID3D11RenderTargetView>(view), color);
}

void D3D11GpuContext::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t clearFlags, float depth,
                                            uint8_t stencil)
{
    context->ClearDepthStencilView(Native_Of<ID3D11DepthStencilView>(view), clearFlags, depth, stencil);
}

void D3D11GpuContext::ClearView(GpuView* view, const float color[4], const GPU_RECT* rects, uint32_t count)
{
    // The flag can be true only if context1 was obtained, but having context1 does not imply the
    // flag. An unsupported clear is dropped without notice, so callers ask Supports_Clear_View
    // first.
    if (!clearViewSupported || context1 == nullptr)
        return;
    context1->ClearView(Native_Of<ID3D11View>(view), color, reinterpret_cast<const D3D11_RECT*>(rects), count);
}

void D3D11GpuContext::Begin(GpuQuery* query)
{
    context->Begin(Native_Of<ID3D11Query>(query));
}

void D3D11GpuContext::End(GpuQuery* query)
{
    context->End(Native_Of<ID3D11Query>(query));
}

HRESULT D3D11GpuContext::GetData(GpuQuery* query, void* data, uint32_t size, uint32_t flags)
{
    // Direct3D answers S_FALSE while the GPU has not finished, and SUCCEEDED accepts that value,
    // so callers must compare with S_OK before they read data.
    return context->GetData(Native_Of<ID3D11Query>(query), data, size, flags);
}

void D3D11GpuContext::ClearState()
{
    // Unbinds everything and restores the defaults. No copy of the bindings is kept in this class,
    // so nothing else needs a reset, but callers must bind again before the next draw.
    context->ClearState();
}

void D3D11GpuContext::Flush()
{
    context->Flush();
}
