#pragma once
// The GPU objects of the Direct3D 11 back end: each wraps one Direct3D interface and owns one reference
// of it. The wrapper's own count starts at 1; the release that brings it to 0 releases the interface
// and deletes the wrapper.
//
// Every wrapped interface derives from its base interfaces in a single line, so the pointer Get_Native
// answers is also the pointer of the base interface (ID3D11Resource, ID3D11View, ID3D11Asynchronous).

#include <cstdint>

#include "Platform/D3D11Shim/D3D11Interfaces.h"
#include "Renderer/Gpu/GpuObjects.h"

template <class Base, class Native>
class D3D11Wrap : public Base {
public:
    D3D11Wrap(Native* wrapped, uint32_t generation) : Base(GpuBackEndTag::D3D11, generation), native(wrapped) {}

    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override
    {
        uint32_t left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    void* Get_Native() override { return native; }

protected:
    ~D3D11Wrap() override { native->Release(); }
    Native* const native;

private:
    uint32_t count = 1;
};

class D3D11Buffer final : public D3D11Wrap<GpuBuffer, ID3D11Buffer> {
public:
    using D3D11Wrap::D3D11Wrap;
    void GetDesc(void* desc) override { native->GetDesc(static_cast<D3D11_BUFFER_DESC*>(desc)); }
};

class D3D11Texture final : public D3D11Wrap<GpuTexture2D, ID3D11Texture2D> {
public:
    using D3D11Wrap::D3D11Wrap;
    void GetDesc(void* desc) override { native->GetDesc(static_cast<D3D11_TEXTURE2D_DESC*>(desc)); }
};

class D3D11Blob final : public D3D11Wrap<GpuBlob, ID3DBlob> {
public:
    using D3D11Wrap::D3D11Wrap;
    void* GetBufferPointer() override { return native->GetBufferPointer(); }
    uint64_t GetBufferSize() override { return native->GetBufferSize(); }
};

// The wrappers without extra slots.
template <class Base, class Native>
class D3D11Plain final : public D3D11Wrap<Base, Native> {
public:
    using D3D11Wrap<Base, Native>::D3D11Wrap;
};

using D3D11ShaderResourceView = D3D11Plain<GpuShaderResourceView, ID3D11ShaderResourceView>;
using D3D11RenderTargetView = D3D11Plain<GpuRenderTargetView, ID3D11RenderTargetView>;
using D3D11DepthStencilView = D3D11Plain<GpuDepthStencilView, ID3D11DepthStencilView>;
using D3D11VertexShader = D3D11Plain<GpuVertexShader, ID3D11VertexShader>;
using D3D11PixelShader = D3D11Plain<GpuPixelShader, ID3D11PixelShader>;
using D3D11HullShader = D3D11Plain<GpuHullShader, ID3D11HullShader>;
using D3D11DomainShader = D3D11Plain<GpuDomainShader, ID3D11DomainShader>;
using D3D11InputLayout = D3D11Plain<GpuInputLayout, ID3D11InputLayout>;
using D3D11BlendState = D3D11Plain<GpuBlendState, ID3D11BlendState>;
using D3D11DepthStencilState = D3D11Plain<GpuDepthStencilState, ID3D11DepthStencilState>;
using D3D11RasterizerState = D3D11Plain<GpuRasterizerState, ID3D11RasterizerState>;
using D3D11SamplerState = D3D11Plain<GpuSamplerState, ID3D11SamplerState>;
using D3D11Query = D3D11Plain<GpuQuery, ID3D11Query>;

// The Direct3D interface behind a GPU object of this back end and device generation; null for a null
// object and for an object of another back end or device.
template <class Native>
Native* D3D11_Native_Of(GpuObject* object, uint32_t generation)
{
    if (object == nullptr || !Is_Own_Gpu_Object(object, GpuBackEndTag::D3D11, generation))
        return nullptr;
    return static_cast<Native*>(object->Get_Native());
}
