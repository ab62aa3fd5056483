/*
 * Creates Direct3D 11 objects and compiles shaders, handing the results out as wrappers stamped
 * with the device's generation. The creating methods expand D3D11_CREATE, which makes the native
 * call and lets Finish_Create settle ownership and the output pointer. View creation first checks
 * that the resource belongs to this back end and generation. The shader methods run the platform
 * compiler with an Include_Bridge on the stack and pass the blobs through Hand_Over_Blob, which
 * wraps or releases them.
 */
#include "Renderer/Gpu/D3D11/D3D11GpuDevice.h"

#include <new>

#include "Renderer/Gpu/D3D11/D3D11Wrap.h"

namespace {

// The record of the platform with the same layout as a GPU record.
template <class Platform, class Gpu>
const Platform* As_Platform(const Gpu* record)
{
    // Size and alignment are checked at compile time, but the order and meaning of fields are not,
    // so a change to a GPU record must be compared with the platform's by hand.
    static_assert(sizeof(Platform) == sizeof(Gpu) && alignof(Platform) == alignof(Gpu));
    // A null record stays null, which keeps optional arguments optional. Equal sizes also let
    // arrays of records, such as input elements and macros, pass through the same cast.
    return reinterpret_cast<const Platform*>(record);
}

// The end of every creating operation: with no output only the platform's result counts; otherwise
// the produced interface is wrapped, or the failure is answered with a null output.
template <class Wrapper, class Native, class Out>
HRESULT Finish_Create(HRESULT result, Native* produced, Out** out, uint32_t generation)
{
    // Direct3D takes a null output as a request to validate the arguments and answers S_FALSE when
    // they are good, so that code is returned untouched.
    if (out == nullptr) {
        if (produced != nullptr)
            produced->Release();
        return result;
    }
    *out = nullptr;
    // *out is already null at this point, so a caller never sees a stale pointer after a failure.
    if (FAILED(result)) {
        if (produced != nullptr)
            produced->Release();
        return result;
    }
    // A success code without an interface becomes a failure, so no wrapper is built around null.
    if (produced == nullptr)
        return E_FAIL;
    // The reference from the creating call goes to the wrapper, and nothing here releases it after
    // success.
    Wrapper* wrapper = new (std::nothrow) Wrapper(produced, generation);
    if (wrapper == nullptr) {
        // With no wrapper to take the reference it must be dropped here, or the native object
        // would leak.
        produced->Release();
        return E_OUTOFMEMORY;
    }
    *out = wrapper;
    return result;
}

// Wraps a blob the compiler produced into *out when the caller asked for it, else releases it.
void Hand_Over_Blob(ID3DBlob* blob, GpuBlob** out, uint32_t generation)
{
    // A missing blob leaves *out as it was, which is why callers set it to null beforehand.
    if (blob == nullptr)
        return;
    if (out != nullptr) {
        *out = new (std::nothrow) D3D11Blob(blob, generation);
        // If the allocation failed, *out is now null and control falls through to the Release
        // below.
        if (*out != nullptr)
            return;
    }
    blob->Release();
}

} // namespace

// The include type and parent data are dropped, so the resolver gets the same request for quoted
// and angle bracket includes.
HRESULT Include_Bridge::Open(UINT, LPCSTR fileName, LPCVOID, LPCVOID* data, UINT* bytes)
{
    // Without a resolver the compiler sees a failed open, so a source with an #include does not
    // compile while one without it is unaffected.
    if (resolver == nullptr)
        return E_FAIL;
    return resolver->Open(fileName, data, bytes);
}

// Gives the data back to the resolver that supplied it and reports success in either case.
HRESULT Include_Bridge::Close(LPCVOID data)
{
    if (resolver != nullptr)
        resolver->Close(data);
    return S_OK;
}

D3D11GpuDevice::D3D11GpuDevice(ID3D11Device* device, uint32_t generation) : device(device), generation(generation)
{
    // Keeps the device alive as long as this object, whatever the caller does with its own
    // reference; the destructor gives it back.
    device->AddRef();
}

D3D11GpuDevice::~D3D11GpuDevice()
{
    device->Release();
}

// The native call must name its output target, which is null when the caller passed no out. The
// expansion declares local variables and ends in a return, so it has to be the last statement of a
// method that has out and generation in scope.
#define D3D11_CREATE(Wrapper, Native, call)                 \
    Native* produced = nullptr;                             \
    Native** target = out != nullptr ? &produced : nullptr; \
    HRESULT result = call;                                  \
    return Finish_Create<Wrapper>(result, produced, out, generation)

HRESULT D3D11GpuDevice::CreateBuffer(const GPU_BUFFER_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuBuffer** out)
{
    D3D11_CREATE(D3D11Buffer, ID3D11Buffer,
                 device->CreateBuffer(As_Platform<D3D11_BUFFER_DESC>(desc),
                                      As_Platform<D3D11_SUBRESOURCE_DATA>(initial), target));
}

HRESULT D3D11GpuDevice::CreateTexture2D(const GPU_TEXTURE2D_DESC* desc, const GPU_SUBRESOURCE_DATA* initial,
                                        GpuTexture2D** out)
{
    // initial points to one record per subresource: 2 array slices with 3 mip levels take 6
    // records. Null leaves the contents undefined.
    D3D11_CREATE(D3D11Texture, ID3D11Texture2D,
                 device->CreateTexture2D(As_Platform<D3D11_TEXTURE2D_DESC>(desc),
                                         As_Platform<D3D11_SUBRESOURCE_DATA>(initial), target));
}

// A resource of another back end or device is refused before the platform sees it.
#define D3D11_REFUSE_FOREIGN(resource)                                    \
    if (!Is_Own_Gpu_Object(resource, GpuBackEndTag::D3D11, generation)) { \
        if (out != nullptr)                                               \
            *out = nullptr;                                               \
        return E_INVALIDARG;                                              \
    }

HRESULT D3D11GpuDevice::CreateShaderResourceView(GpuResource* resource, const GPU_SHADER_RESOURCE_VIEW_DESC* desc,
                                                 GpuShaderResourceView** out)
{
    // Has to come before the creation, which returns. The early exit also sets *out to null, so
    // callers can treat it like a failed creation.
    D3D11_REFUSE_FOREIGN(resource);
    // A null desc asks Direct3D for a view of the entire resource in the resource's own format.
    D3D11_CREATE(D3D11ShaderResourceView, ID3D11ShaderResourceView,
                 device->CreateShaderResourceView(D3D11_Native_Of<ID3D11Resource>(resource, generation),
                                                  As_Platform<D3D11_SHADER_RESOURCE_VIEW_DESC>(desc), target));
}

HRESULT D3D11GpuDevice::CreateRenderTargetView(GpuResource* resource, const GPU_RENDER_TARGET_VIEW_DESC* desc,
                                               GpuRenderTargetView** out)
{
    D3D11_REFUSE_FOREIGN(resource);
    D3D11_CREATE(D3D11RenderTargetView, ID3D11RenderTargetView,
                 device->CreateRenderTargetView(D3D11_Native_Of<ID3D11Resource>(resource, generation),
                                                As_Platform<D3D11_RENDER_TARGET_VIEW_DESC>(desc), target));
}

HRESULT D3D11GpuDevice::CreateDepthStencilView(GpuResource* resource, const GPU_DEPTH_STENCIL_VIEW_DESC* desc,
                                               GpuDepthStencilView** out)
{
    D3D11_REFUSE_FOREIGN(resource);
    D3D11_CREATE(D3D11DepthStencilView, ID3D11DepthStencilView,
                 device->CreateDepthStencilView(D3D11_Native_Of<ID3D11Resource>(resource, generation),
                                                As_Platform<D3D11_DEPTH_STENCIL_VIEW_DESC>(desc), target));
}

HRESULT D3D11GpuDevice::CreateVertexShader(const void* bytecode, size_t length, void*, GpuVertexShader** out)
{
    // The unnamed parameter is ignored and null is passed as class linkage, as in the other three
    // shader creators.
    D3D11_CREATE(D3D11VertexShader, ID3D11VertexShader, device->CreateVertexShader(bytecode, length, nullptr, target));
}

HRESULT D3D11GpuDevice::CreatePixelShader(const void* bytecode, size_t length, void*, GpuPixelShader** out)
{
    D3D11_CREATE(D3D11PixelShader, ID3D11PixelShader, device->CreatePixelShader(bytecode, length, nullptr, target));
}

HRESULT D3D11GpuDevice::CreateHullShader(const void* bytecode, size_t length, void*, GpuHullShader** out)
{
    D3D11_CREATE(D3D11HullShader, ID3D11HullShader, device->CreateHullShader(bytecode, length, nullptr, target));
}

HRESULT D3D11GpuDevice::CreateDomainShader(const void* bytecode, size_t length, void*, GpuDomainShader** out)
{
    D3D11_CREATE(D3D11DomainShader, ID3D11DomainShader, device->CreateDomainShader(bytecode, length, nullptr, target));
}

HRESULT D3D11GpuDevice::CreateInputLayout(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count,
                                          const void* vertexShaderBytecode, size_t length, GpuInputLayout** out)
{
    // Direct3D checks the elements against the input signature in the vertex shader bytecode, so a
    // layout serves shaders with a compatible signature.
    D3D11_CREATE(D3D11InputLayout, ID3D11InputLayout,
                 device->CreateInputLayout(As_Platform<D3D11_INPUT_ELEMENT_DESC>(elements), count, vertexShaderBytecode,
                                           length, target));
}

HRESULT D3D11GpuDevice::CreateBlendState(const GPU_BLEND_DESC* desc, GpuBlendState** out)
{
    // Direct3D may return an existing state object for an equal description, so two wrappers can
    // share one native interface, each with its own reference.
    D3D11_CREATE(D3D11BlendState, ID3D11BlendState,
                 device->CreateBlendState(As_Platform<D3D11_BLEND_DESC>(desc), target));
}

HRESULT D3D11GpuDevice::CreateDepthStencilState(const GPU_DEPTH_STENCIL_DESC* desc, GpuDepthStencilState** out)
{
    D3D11_CREATE(D3D11DepthStencilState, ID3D11DepthStencilState,
                 device->CreateDepthStencilState(As_Platform<D3D11_DEPTH_STENCIL_DESC>(desc), target));
}

HRESULT D3D11GpuDevice::CreateRasterizerState(const GPU_RASTERIZER_DESC* desc, GpuRasterizerState** out)
{
    D3D11_CREATE(D3D11RasterizerState, ID3D11RasterizerState,
                 device->CreateRasterizerState(As_Platform<D3D11_RASTERIZER_DESC>(desc), target));
}

HRESULT D3D11GpuDevice::CreateSamplerState(const GPU_SAMPLER_DESC* desc, GpuSamplerState** out)
{
    D3D11_CREATE(D3D11SamplerState, ID3D11SamplerState,
                 device->CreateSamplerState(As_Platform<D3D11_SAMPLER_DESC>(desc), target));
}

HRESULT D3D11GpuDevice::CreateQuery(const GPU_QUERY_DESC* desc, GpuQuery** out)
{
    D3D11_CREATE(D3D11Query, ID3D11Query, device->CreateQuery(As_Platform<D3D11_QUERY_DESC>(desc), target));
}

#undef D3D11_REFUSE_FOREIGN
#undef D3D11_CREATE

HRESULT D3D11GpuDevice::CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels)
{
    // Success with *levels at 0 means that the format does not support this sample count, so the
    // result code alone is not enough.
    return device->CheckMultisampleQualityLevels(format, sampleCount, levels);
}

HRESULT D3D11GpuDevice::Compile_Shader(const void* source, size_t length, const char* sourceName,
                                       const GPU_SHADER_MACRO* defines, GpuShaderInclude* include,
                                       const char* entryPoint, const char* target, uint32_t flags, GpuBlob** code,
                                       GpuBlob** errors)
{
    Include_Bridge bridge(include);
    ID3DBlob* codeBlob = nullptr;
    ID3DBlob* errorBlob = nullptr;
    // The bridge is passed even when include is null, so an #include then fails in Open. The
    // codeBlob and errorBlob pointers start null because the compiler may leave either unset.
    HRESULT result = D3DCompile(source, length, sourceName, As_Platform<D3D_SHADER_MACRO>(defines), &bridge, entryPoint,
                                target, flags, 0, &codeBlob, &errorBlob);
    if (errors != nullptr)
        *errors = nullptr;
    if (code != nullptr)
        *code = nullptr;
    // Messages are handed over whatever the result, since a successful compile can still carry
    // warnings.
    Hand_Over_Blob(errorBlob, errors, generation);
    Hand_Over_Blob(codeBlob, code, generation);
    // This is the compiler's own result and does not cover the wrapping, so *code can be null
    // after success if memory ran out.
    return result;
}

HRESULT D3D11GpuDevice::Preprocess_Shader(const void* source, size_t length, const char* sourceName,
                                          const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, GpuBlob** text)
{
    Include_Bridge bridge(include);
    ID3DBlob* textBlob = nullptr;
    ID3DBlob* errorBlob = nullptr;
    HRESULT result = D3DPreprocess(source, length, sourceName, As_Platform<D3D_SHADER_MACRO>(defines), &bridge,
                                   &textBlob, &errorBlob);
    // There is no output for messages here, so the blob is dropped at once and the caller gets
    // just the result code.
    if (errorBlob != nullptr)
        errorBlob->Release();
    if (text != nullptr)
        *text = nullptr;
    // After a failure the null output makes Hand_Over_Blob release any partial text, and *text
    // stays null.
    Hand_Over_Blob(textBlob, SUCCEEDED(result) ? text : nullptr, generation);
    return result;
}
