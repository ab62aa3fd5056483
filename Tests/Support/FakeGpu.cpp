/*
 * Simulates a Direct3D 11 style device, its context and its output in plain CPU memory, so
 * rendering code can run and be inspected without a GPU. The creation methods check descriptors
 * and hand out reference-counted objects stamped with the device's generation; the context methods
 * log a Call first, then check their arguments and move real bytes between buffers and textures.
 * Misuse raises ruleViolations instead of stopping the run, and fields such as
 * failTextureCreation, compileFailure or queryResultsReady let a test choose failures. Output owns
 * at most one Device at a time, which serves as both device and context and must be destroyed
 * before another can be made.
 */
#include "Tests/Support/FakeGpu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Renderer/YY3D2/Common/ShaderCache.h"

namespace FakeGpu {
namespace {

// Raised by the constructors and lowered by the destructors below, so a test can compare it before
// and after to find leaks. The Device itself is not counted but its back buffer is, so the count
// does not start at zero while a device exists. There is no synchronisation: create and release
// objects on one thread.
int64_t liveObjects = 0;

// The fake follows the Direct3D 11 rules, so its objects carry that back end's tag.
constexpr GpuBackEndTag FAKE_TAG = GpuBackEndTag::D3D11;

// Halves the size once per mip level and stops at 1: 256 at level 3 gives 32, while 5 at level 3
// shifts down to 0 and becomes 1. The level must be below 32, the width of the shifted type.
uint32_t Level_Size(uint32_t size, uint32_t level)
{
    return std::max(1u, size >> level);
}

uint8_t Unorm8(float value)
{
    // Clamping comes first because converting a float outside the range of uint8_t is undefined.
    // Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1.0 becomes 255.5, which truncates to
    // 255.
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

} // namespace

int64_t Live_Objects()
{
    return liveObjects;
}

// Gives the bytes of one pixel, or of one 4 × 4 block for the formats in Is_Block_Format. The
// result 0 also means "not supported": CreateTexture2D refuses such a format and
// CheckMultisampleQualityLevels reports no levels for it. A block format added here must be added
// to Is_Block_Format too, or its pitch is worked out per pixel.
uint32_t Format_Bytes(uint32_t format)
{
    switch (format) {
    case 2: return 16; // R32G32B32A32_FLOAT
    case 10:
    case 11: return 8; // R16G16B16A16
    case 19:
    case 20:
    case 21: return 8; // D32 float S8X24 family
    case 26:
    case 28:
    case 39:
    case 40:
    case 41:
    case 44:
    case 45:
    case 46: return 4;
    case 51:
    case 55:
    case 56:
    case 85:
    case 86: return 2;
    case 61:
    case 65: return 1;
    case 87:
    case 88: return 4;
    case 71: return 8; // BC1 block
    case 74:
    case 77:
    case 98: return 16;
    default: return 0;
    }
}

bool Is_Block_Format(uint32_t format)
{
    return format == 71 || format == 74 || format == 77 || format == 98;
}

// ---- Texture ----

Texture::Texture(const GPU_TEXTURE2D_DESC& desc, uint32_t generation, uint32_t rowAlignment)
    : GpuTexture2D(FAKE_TAG, generation), description(desc),
      alignment(desc.Usage == D3D11_USAGE_STAGING ? rowAlignment : 0)
{
    ++liveObjects;
    // MipLevels must already be resolved to a real count here, because 0 would give no
    // subresources and a division by zero in the size methods. CreateTexture2D does this before it
    // constructs the texture.
    const uint32_t count = description.MipLevels * description.ArraySize;
    subresources.resize(count);
    mapped.assign(count, false);
}

Texture::~Texture()
{
    --liveObjects;
}

uint32_t Texture::Release()
{
    // The remaining count is kept in a local because the member may no longer be read once the
    // object has deleted itself.
    const uint32_t left = --references;
    if (left == 0)
        delete this;
    return left;
}

uint32_t Texture::Subresource_Width(uint32_t subresource) const
{
    // Subresources run through all levels of one array slice before the next slice, so the
    // remainder is the mip level. With 4 levels, subresource 6 is level 2 of slice 1, and a width
    // of 256 gives 64.
    return Level_Size(description.Width, subresource % description.MipLevels);
}

uint32_t Texture::Subresource_Height(uint32_t subresource) const
{
    return Level_Size(description.Height, subresource % description.MipLevels);
}

uint32_t Texture::Row_Pitch(uint32_t subresource) const
{
    // Block formats count whole blocks, rounding up: a BC1 row 10 pixels wide has (10 + 3) / 4 = 3
    // blocks of 8 bytes, 24 in all. Only staging textures have an alignment; with 256, those 24
    // bytes become a pitch of 256. Code that reads a mapped staging texture must therefore step by
    // the pitch, not by the packed width.
    const uint32_t width = Subresource_Width(subresource);
    const uint32_t packed = Is_Block_Format(description.Format) ? (width + 3) / 4 * Format_Bytes(description.Format)
                                                                : width * Format_Bytes(description.Format);
    return alignment != 0 ? (packed + alignment - 1) / alignment * alignment : packed;
}

uint32_t Texture::Rows(uint32_t subresource) const
{
    // For block formats these are rows of blocks, rounded up, so a mip 2 pixels high still has one
    // row.
    const uint32_t height = Subresource_Height(subresource);
    return Is_Block_Format(description.Format) ? (height + 3) / 4 : height;
}

// ---- Buffer and Query ----

Buffer::Buffer(const GPU_BUFFER_DESC& desc, uint32_t generation)
    : GpuBuffer(FAKE_TAG, generation), bytes(desc.ByteWidth, 0), description(desc)
{
    ++liveObjects;
}

Buffer::~Buffer()
{
    --liveObjects;
}

uint32_t Buffer::Release()
{
    const uint32_t left = --references;
    if (left == 0)
        delete this;
    return left;
}

Query::Query(const GPU_QUERY_DESC& queryDesc, uint32_t generation) : GpuQuery(FAKE_TAG, generation), desc(queryDesc)
{
    ++liveObjects;
}

Query::~Query()
{
    --liveObjects;
}

uint32_t Query::Release()
{
    const uint32_t left = --references;
    if (left == 0)
        delete this;
    return left;
}

template <class Interface>
Counted<Interface>::Counted(uint32_t generation) : Interface(FAKE_TAG, generation)
{
    ++liveObjects;
}

template <class Interface>
Counted<Interface>::~Counted()
{
    --liveObjects;
}

template <class Interface>
View<Interface>::View(Texture* viewed, uint32_t viewFormat, uint32_t viewDimension, uint32_t generation)
    : Counted<Interface>(generation), format(viewFormat), dimension(viewDimension),
      texture(GpuRef<Texture>::Share(viewed))
{}

// The template members are defined in this source file, so other files can link only against the
// instantiations listed here. A view of a further interface needs its own line.
template class View<GpuRenderTargetView>;
template class View<GpuDepthStencilView>;
template class View<GpuShaderResourceView>;

// ---- Device ----

Device::Device(uint32_t width, uint32_t height) : generation(Next_Gpu_Device_Generation())
{
    // The back buffer is stamped with `generation`, so this has to follow the initialiser that
    // sets it. Objects left over from an earlier device carry that device's generation and fail
    // the ownership checks of this one.
    Make_Back_Buffer(width, height);
}

Device::~Device() = default;

void Device::Make_Back_Buffer(uint32_t width, uint32_t height)
{
    // The texture is built directly, not through CreateTexture2D, so it neither uses up an index
    // of failTextureCreation nor appears in createdTextures, and its size is not checked.
    GPU_TEXTURE2D_DESC desc = {width, height, 1, 1, 87, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    backBuffer = GpuRef<Texture>::Adopt(new Texture(desc, generation));
}

std::vector<Call> Device::Calls_Named(const std::string& name) const
{
    // The result holds copies in the order of recording, so it stays valid while further calls are
    // logged.
    std::vector<Call> found;
    for (const Call& call : calls) {
        if (call.name == name)
            found.push_back(call);
    }
    return found;
}

Call& Device::Record(const char* name, const void* object)
{
    // The reference points into the growing list, so a caller must fill in its details before the
    // next Record. The object pointer serves for comparison only: logging takes no reference, and
    // the object may be gone when a test reads the entry.
    Call& call = calls.emplace_back();
    call.name = name;
    call.object = object;
    return call;
}

Texture* Device::Own_Texture(GpuResource* resource)
{
    // A null, foreign or non-texture resource is counted here, and several callers count the
    // failed call again. CopyResource with a null destination adds 2, so tests should compare
    // ruleViolations with zero and not with an exact number of mistakes.
    if (resource == nullptr || !Is_Own_Gpu_Object(resource, FAKE_TAG, generation)) {
        ++ruleViolations;
        return nullptr;
    }
    Texture* texture = dynamic_cast<Texture*>(resource);
    if (texture == nullptr)
        ++ruleViolations;
    return texture;
}

Buffer* Device::Own_Buffer(GpuResource* resource)
{
    // Unlike Own_Texture this counts nothing, because Map, Unmap, UpdateSubresource and
    // CopySubresourceRegion use it to ask whether a resource is a buffer before they treat it as a
    // texture. Counting here would turn each valid texture call into a violation.
    if (resource == nullptr || !Is_Own_Gpu_Object(resource, FAKE_TAG, generation))
        return nullptr;
    return dynamic_cast<Buffer*>(resource);
}

HRESULT Device::CreateBuffer(const GPU_BUFFER_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuBuffer** out)
{
    if (out != nullptr)
        *out = nullptr;
    // Dynamic usage and CPU write access must come together: the comparison refuses a dynamic
    // buffer without write access as well as a default buffer with it.
    if (desc == nullptr || desc->ByteWidth == 0 || desc->Usage == D3D11_USAGE_STAGING ||
        (desc->Usage == D3D11_USAGE_DYNAMIC) != (desc->CPUAccessFlags == D3D11_CPU_ACCESS_WRITE)) {
        return E_INVALIDARG;
    }
    // A null `out` only validates the descriptor, as in Direct3D 11: S_FALSE means it would have
    // been accepted, and nothing is created or listed.
    if (out == nullptr)
        return S_FALSE;
    // Zero switches this failure off; it cannot clash with a real request, since a width of 0 was
    // refused above.
    if (failBufferByteWidth != 0 && desc->ByteWidth == failBufferByteWidth)
        return E_OUTOFMEMORY;
    Buffer* buffer = new Buffer(*desc, generation);
    if (initial != nullptr && initial->pSysMem != nullptr) {
        std::memcpy(buffer->bytes.data(), initial->pSysMem, desc->ByteWidth);
    }
    createdBuffers.push_back(*desc);
    *out = buffer;
    return S_OK;
}

template class Counted<GpuBlendState>;
template class Counted<GpuDepthStencilState>;
template class Counted<GpuRasterizerState>;
template class Counted<GpuSamplerState>;

HRESULT Device::CreateBlendState(const GPU_BLEND_DESC* desc, GpuBlendState** out)
{
    // The index counts from zero and includes refused calls: with failBlendCreation at 2 the third
    // call fails, and the fourth succeeds again.
    if (blendCreations++ == failBlendCreation)
        return Refuse(out);
    const HRESULT result = Make_State(out);
    if (SUCCEEDED(result))
        createdBlends.push_back(*desc);
    return result;
}

template class Plain<GpuVertexShader>;
template class Plain<GpuPixelShader>;
template class Plain<GpuInputLayout>;

HRESULT Device::CreateInputLayout(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, const void*, size_t,
                                  GpuInputLayout** out)
{
    // A broken compiler also refuses layouts. The shader bytecode itself is ignored, so a layout
    // is never checked against a shader's inputs.
    if (!compilerWorks)
        return Refuse(out);
    createdLayouts.emplace_back(elements, elements + count);
    *out = new Plain<GpuInputLayout>(generation);
    return S_OK;
}

HRESULT Device::CreateQuery(const GPU_QUERY_DESC* desc, GpuQuery** out)
{
    if (out != nullptr)
        *out = nullptr;
    // Refused and validate-only requests count as well.
    ++queryCreations;
    // Only the kinds that GetData can answer are let through. A new kind needs its own branch
    // there, because the last branch treats whatever remains as a disjoint query.
    if (desc == nullptr || (desc->Query != D3D11_QUERY_TIMESTAMP && desc->Query != D3D11_QUERY_TIMESTAMP_DISJOINT &&
                            desc->Query != D3D11_QUERY_PIPELINE_STATISTICS)) {
        return E_INVALIDARG;
    }
    if (out == nullptr)
        return S_FALSE;
    *out = new Query(*desc, generation);
    return S_OK;
}

void Device::End(GpuQuery* query)
{
    Record("End", query);
    if (query == nullptr || !Is_Own_Gpu_Object(query, FAKE_TAG, generation)) {
        ++ruleViolations;
        return;
    }
    // The cast relies on the ownership check above: an object with this tag and generation was
    // made by this device.
    Query& own = *static_cast<Query*>(query);
    own.ended = true;
    // Time moves only by calls like this one, and before the stamp is taken. With a clock of 0 and
    // a step of 10, the first query ended reads 10 and the second 20, so a measured span is the
    // step times the number of End calls between.
    clock += timestampStep;
    own.timestamp = clock;
}

HRESULT Device::GetData(GpuQuery* query, void* data, uint32_t size, uint32_t)
{
    Record("GetData", query);
    if (query == nullptr || !Is_Own_Gpu_Object(query, FAKE_TAG, generation)) {
        ++ruleViolations;
        return E_INVALIDARG;
    }
    const Query& own = *static_cast<Query*>(query);
    // S_FALSE means "not ready yet" and leaves `data` untouched. Clearing queryResultsReady lets a
    // test hold all results back; a query that was never ended stays in this state.
    if (!own.ended || !queryResultsReady)
        return S_FALSE;
    if (own.desc.Query == D3D11_QUERY_TIMESTAMP) {
        // The size must match exactly; a larger buffer is refused too.
        if (data == nullptr || size != sizeof(uint64_t))
            return E_INVALIDARG;
        std::memcpy(data, &own.timestamp, sizeof(uint64_t));
    } else if (own.desc.Query == D3D11_QUERY_PIPELINE_STATISTICS) {
        if (data == nullptr || size != sizeof pipelineStatistics)
            return E_INVALIDARG;
        std::memcpy(data, pipelineStatistics, sizeof pipelineStatistics);
    } else {
        // The struct mirrors the layout the caller passes, including tail padding: with 8-byte
        // alignment its size is 16, not 12. The disjoint member is always 0, so the timestamps
        // count as usable.
        const struct {
            uint64_t frequency;
            uint32_t disjoint;
        } result = {timestampFrequency, 0};
        if (data == nullptr || size != sizeof(result))
            return E_INVALIDARG;
        std::memcpy(data, &result, sizeof(result));
    }
    return S_OK;
}

HRESULT Device::CreateTexture2D(const GPU_TEXTURE2D_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuTexture2D** out)
{
    if (out != nullptr)
        *out = nullptr;
    // This runs before the descriptor checks, so a request with a bad descriptor also uses up an
    // index, and the chosen failure wins over E_INVALIDARG.
    if (textureCreations++ == failTextureCreation)
        return E_OUTOFMEMORY;
    if (desc == nullptr || desc->Width == 0 || desc->Height == 0 || desc->Width > 16384 || desc->Height > 16384 ||
        desc->ArraySize == 0 || desc->SampleDesc.Count == 0 || Format_Bytes(desc->Format) == 0) {
        return E_INVALIDARG;
    }
    const bool staging = desc->Usage == D3D11_USAGE_STAGING;
    // A staging texture may not be bound and needs some CPU access. A multisampled one must ask
    // for exactly one level; MipLevels of 0 is refused for it, since this check runs before the
    // full chain is worked out.
    if ((staging && (desc->BindFlags != 0 || desc->CPUAccessFlags == 0)) ||
        (desc->SampleDesc.Count > 1 && (desc->MipLevels != 1 || staging))) {
        return E_INVALIDARG;
    }
    if (out == nullptr)
        return S_FALSE;
    GPU_TEXTURE2D_DESC made = *desc;
    // Zero asks for the full mip chain, counted by halving the larger side down to 1: 256 × 64
    // takes 8 halvings and gets 9 levels. The texture's description and createdTextures show the
    // resolved count, not the 0 that was passed.
    if (made.MipLevels == 0) {
        uint32_t levels = 1;
        for (uint32_t size = std::max(made.Width, made.Height); size > 1; size /= 2)
            ++levels;
        made.MipLevels = levels;
    }
    Texture* texture = new Texture(made, generation, stagingRowAlignment);
    // Despite its name, `level` runs over every subresource, so `initial` needs one entry per
    // level of each array slice. An entry without data is skipped.
    for (uint32_t level = 0; initial != nullptr && level < texture->Subresource_Count(); ++level) {
        const auto* bytes = static_cast<const uint8_t*>(initial[level].pSysMem);
        if (bytes == nullptr)
            continue;
        for (uint32_t row = 0; row < texture->Rows(level); ++row) {
            std::memcpy(texture->Bytes(level).data() + static_cast<size_t>(row) * texture->Row_Pitch(level),
                        bytes + static_cast<size_t>(row) * initial[level].SysMemPitch, texture->Row_Pitch(level));
        }
    }
    createdTextures.push_back(made);
    *out = texture;
    return S_OK;
}

// A view of one of the fake's textures, refused (E_INVALIDARG) unless the texture has the binding.
template <class ViewClass, class Interface, class Desc>
HRESULT Device::Make_View(GpuResource* resource, uint32_t bindFlag, const Desc* desc, Interface** out)
{
    if (out != nullptr)
        *out = nullptr;
    Texture* texture = Own_Texture(resource);
    // A missing bind flag is refused without counting a violation, whereas Own_Texture has already
    // counted a null or foreign resource. Without a description the view takes the texture's own
    // format and a dimension of 0.
    if (texture == nullptr || (texture->Desc().BindFlags & bindFlag) == 0)
        return E_INVALIDARG;
    if (out == nullptr)
        return S_FALSE;
    *out = new ViewClass(texture, desc != nullptr ? desc->Format : texture->Desc().Format,
                         desc != nullptr ? desc->ViewDimension : 0, generation);
    return S_OK;
}

HRESULT Device::CreateShaderResourceView(GpuResource* resource, const GPU_SHADER_RESOURCE_VIEW_DESC* desc,
                                         GpuShaderResourceView** out)
{
    return Make_View<ShaderResourceView>(resource, D3D11_BIND_SHADER_RESOURCE, desc, out);
}

HRESULT Device::CreateRenderTargetView(GpuResource* resource, const GPU_RENDER_TARGET_VIEW_DESC* desc,
                                       GpuRenderTargetView** out)
{
    return Make_View<RenderTargetView>(resource, D3D11_BIND_RENDER_TARGET, desc, out);
}

HRESULT Device::CreateDepthStencilView(GpuResource* resource, const GPU_DEPTH_STENCIL_VIEW_DESC* desc,
                                       GpuDepthStencilView** out)
{
    return Make_View<DepthStencilView>(resource, D3D11_BIND_DEPTH_STENCIL, desc, out);
}

HRESULT Device::CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels)
{
    if (levels == nullptr)
        return E_INVALIDARG;
    // Clearing the lowest set bit leaves 0 only for a power of two: 4 & 3 is 0, but 6 & 5 is 4.
    // Zero would pass that test, so it is excluded first. An unsupported count still returns S_OK,
    // and the caller has to look at `levels`.
    const bool powerOfTwo = sampleCount != 0 && (sampleCount & (sampleCount - 1)) == 0;
    *levels = Format_Bytes(format) != 0 && powerOfTwo && sampleCount <= maxSampleCount ? 1 : 0;
    return S_OK;
}

namespace {

// Stands in for a preprocessor by putting the macros as #define lines before the unchanged source:
// A with the value 1 adds "#define A 1". Includes are not expanded and conditions are not
// evaluated, but different macros do give different text. The macro list ends at the first entry
// with a null name.
std::string Preprocessed_Text(const void* source, size_t length, const GPU_SHADER_MACRO* defines)
{
    std::string text;
    for (const GPU_SHADER_MACRO* define = defines; define != nullptr && define->Name != nullptr; ++define) {
        text += std::string("#define ") + define->Name + " " +
                (define->Definition != nullptr ? define->Definition : "") + "\n";
    }
    text.append(static_cast<const char*>(source), length);
    return text;
}

GpuBlob* Blob_Of(const std::string& bytes)
{
    // A failed allocation gives null, which both callers turn into E_OUTOFMEMORY.
    GpuBlob* blob = Memory_Blob_New(bytes.size());
    if (blob != nullptr)
        std::memcpy(blob->GetBufferPointer(), bytes.data(), bytes.size());
    return blob;
}

} // namespace

HRESULT Device::Compile_Shader(const void* source, size_t length, const char* sourceName,
                               const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, const char* entryPoint,
                               const char* target, uint32_t flags, GpuBlob** code, GpuBlob** errors)
{
    // With a real compiler installed, compilerWorks, compileFailure and compileAttempts play no
    // part; only the count is kept.
    if (realCompile != nullptr) {
        ++compileCount;
        return realCompile(source, length, sourceName, defines, include, entryPoint, target, flags, code, errors);
    }
    if (code != nullptr)
        *code = nullptr;
    if (errors != nullptr)
        *errors = nullptr;
    // Calls refused here are neither counted nor listed as attempts.
    if (!compilerWorks || code == nullptr)
        return E_FAIL;
    ++compileCount;
    // An attempt is logged as source name, target and then the macros, separated by spaces, for
    // example "a.hlsl ps_5_0 FOG=1".
    std::string attempt =
        std::string(sourceName != nullptr ? sourceName : "") + " " + (target != nullptr ? target : "");
    for (const GPU_SHADER_MACRO* define = defines; define != nullptr && define->Name != nullptr; ++define) {
        attempt += std::string(" ") + define->Name + "=" + (define->Definition != nullptr ? define->Definition : "");
    }
    compileAttempts.push_back(std::move(attempt));
    // The chosen failure comes after the logging, so failed attempts can be counted as well. Its
    // value is returned unchanged and `errors` stays null. On success the code is "code:", the
    // target and the macro text, so shaders that differ only in entry point or flags get identical
    // code.
    if (compileFailure < 0)
        return compileFailure;
    *code = Blob_Of(std::string("code:") + (target != nullptr ? target : "") + ":" +
                    Preprocessed_Text(source, length, defines));
    return *code != nullptr ? 0 : E_OUTOFMEMORY;
}

HRESULT Device::Preprocess_Shader(const void* source, size_t length, const char* sourceName,
                                  const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, GpuBlob** text)
{
    if (realPreprocess != nullptr) {
        ++preprocessCount;
        return realPreprocess(source, length, sourceName, defines, include, text);
    }
    if (text != nullptr)
        *text = nullptr;
    if (!compilerWorks || text == nullptr)
        return E_FAIL;
    // compileFailure has no effect on preprocessing, so a test can let this step succeed and the
    // compile after it fail.
    ++preprocessCount;
    *text = Blob_Of(Preprocessed_Text(source, length, defines));
    return *text != nullptr ? 0 : E_OUTOFMEMORY;
}

// ---- context ----

void Device::OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth)
{
    // Only the first view is kept; the count shows how many were passed.
    Record("OMSetRenderTargets", count > 0 && views != nullptr ? views[0] : nullptr).count = count;
    boundTarget = count > 0 && views != nullptr ? views[0] : nullptr;
    boundDepth = depth;
}

void Device::RSSetViewports(uint32_t count, const GPU_VIEWPORT* viewports)
{
    Call& call = Record("RSSetViewports");
    call.count = count;
    if (count > 0 && viewports != nullptr) {
        // The edges are summed as floats and truncated afterwards: a left of 0.5 and a width of
        // 10.5 record 0 and 11. The rectangle holds edges, not a size.
        call.rect = {static_cast<int32_t>(viewports[0].TopLeftX), static_cast<int32_t>(viewports[0].TopLeftY),
                     static_cast<int32_t>(viewports[0].TopLeftX + viewports[0].Width),
                     static_cast<int32_t>(viewports[0].TopLeftY + viewports[0].Height)};
    }
}

HRESULT Device::Map(GpuResource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                    GPU_MAPPED_SUBRESOURCE* out)
{
    // Logged before any check, so refused maps appear too.
    Call& call = Record("Map", resource);
    call.value = mapType;
    if (out != nullptr)
        *out = {};
    if (Buffer* buffer = Own_Buffer(resource)) {
        call.count = buffer->Desc().ByteWidth;
        // This simulated failure comes before the rule checks and is not a violation.
        if (buffer->Desc().ByteWidth == failMapByteWidth)
            return E_OUTOFMEMORY;
        // Buffers can be mapped only when dynamic, only for the two write modes, and not twice
        // without an Unmap. Both modes return the same storage with its earlier contents; a
        // discard clears nothing.
        if (out == nullptr || subresource != 0 || buffer->mapped || buffer->Desc().Usage != D3D11_USAGE_DYNAMIC ||
            (mapType != D3D11_MAP_WRITE_DISCARD && mapType != D3D11_MAP_WRITE_NO_OVERWRITE)) {
            ++ruleViolations;
            return E_INVALIDARG;
        }
        buffer->mapped = true;
        out->pData = buffer->bytes.data();
        out->RowPitch = out->DepthPitch = buffer->Desc().ByteWidth;
        return S_OK;
    }
    Texture* texture = Own_Texture(resource);
    if (texture == nullptr || out == nullptr || subresource >= texture->Subresource_Count() ||
        texture->mapped[subresource]) {
        return E_INVALIDARG;
    }
    const GPU_TEXTURE2D_DESC& desc = texture->Desc();
    // Each direction needs its own access flag on a staging texture: READ_WRITE on one with read
    // access alone passes the read test and fails the write test. The upper bound on mapType keeps
    // the discard and no-overwrite modes to dynamic textures.
    const bool reads = mapType == D3D11_MAP_READ || mapType == D3D11_MAP_READ_WRITE;
    const bool writes = mapType != D3D11_MAP_READ;
    const bool allowed =
        (desc.Usage == D3D11_USAGE_STAGING && (!reads || (desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ) != 0) &&
         (!writes || (desc.CPUAccessFlags & D3D11_CPU_ACCESS_WRITE) != 0) && mapType <= D3D11_MAP_READ_WRITE) ||
        (desc.Usage == D3D11_USAGE_DYNAMIC &&
         (mapType == D3D11_MAP_WRITE_DISCARD || mapType == D3D11_MAP_WRITE_NO_OVERWRITE));
    if (!allowed) {
        ++ruleViolations;
        return E_INVALIDARG;
    }
    texture->mapped[subresource] = true;
    out->pData = texture->Bytes(subresource).data();
    out->RowPitch = texture->Row_Pitch(subresource);
    // Covers the whole subresource: a pitch of 256 with 32 rows gives 8192 bytes.
    out->DepthPitch = out->RowPitch * texture->Rows(subresource);
    return S_OK;
}

void Device::Unmap(GpuResource* resource, uint32_t subresource)
{
    Record("Unmap", resource);
    if (Buffer* buffer = Own_Buffer(resource)) {
        if (!buffer->mapped)
            ++ruleViolations;
        buffer->mapped = false;
        return;
    }
    Texture* texture = Own_Texture(resource);
    if (texture == nullptr || subresource >= texture->Subresource_Count() || !texture->mapped[subresource]) {
        ++ruleViolations;
        return;
    }
    texture->mapped[subresource] = false;
}

void Device::UpdateSubresource(GpuResource* resource, uint32_t subresource, const GPU_BOX* box, const void* data,
                               uint32_t rowPitch, uint32_t)
{
    Call& call = Record("UpdateSubresource", resource);
    if (box != nullptr) {
        call.rect = {static_cast<int32_t>(box->left), static_cast<int32_t>(box->top), static_cast<int32_t>(box->right),
                     static_cast<int32_t>(box->bottom)};
    }
    if (Buffer* buffer = Own_Buffer(resource)) {
        // For a buffer the box counts bytes and only left and right matter: 16 to 48 copies 32
        // bytes from the start of `data` to offset 16. Dynamic buffers are refused, as they are
        // written through Map.
        const uint32_t left = box != nullptr ? box->left : 0;
        const uint32_t right = box != nullptr ? box->right : buffer->Desc().ByteWidth;
        if (data == nullptr || subresource != 0 || buffer->Desc().Usage != D3D11_USAGE_DEFAULT || left >= right ||
            right > buffer->Desc().ByteWidth) {
            ++ruleViolations;
            return;
        }
        std::memcpy(buffer->bytes.data() + left, data, right - left);
        return;
    }
    Texture* texture = Own_Texture(resource);
    if (texture == nullptr || data == nullptr || subresource >= texture->Subresource_Count() ||
        texture->Desc().Usage != D3D11_USAGE_DEFAULT) {
        ++ruleViolations;
        return;
    }
    const uint32_t bytes = Format_Bytes(texture->Desc().Format);
    const uint32_t left = box != nullptr ? box->left : 0;
    const uint32_t top = box != nullptr ? box->top : 0;
    const uint32_t right = box != nullptr ? box->right : texture->Subresource_Width(subresource);
    const uint32_t bottom = box != nullptr ? box->bottom : texture->Subresource_Height(subresource);
    // Block formats are refused because the offsets below are worked out per pixel. An empty box
    // counts as a violation too.
    if (left >= right || top >= bottom || right > texture->Subresource_Width(subresource) ||
        bottom > texture->Subresource_Height(subresource) || Is_Block_Format(texture->Desc().Format)) {
        ++ruleViolations;
        return;
    }
    // `data` starts at the box's first row, not the texture's, hence row - top: with a top of 8,
    // the first pass reads row 0 of the data and writes row 8.
    for (uint32_t row = top; row < bottom; ++row) {
        std::memcpy(texture->Bytes(subresource).data() + static_cast<size_t>(row) * texture->Row_Pitch(subresource) +
                        static_cast<size_t>(left) * bytes,
                    static_cast<const uint8_t*>(data) + static_cast<size_t>(row - top) * rowPitch,
                    static_cast<size_t>(right - left) * bytes);
    }
}

void Device::Copy_Region(Texture& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y, Texture& source,
                         uint32_t sourceSubresource, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    const uint32_t bytes = Format_Bytes(source.Desc().Format);
    const bool blocks = Is_Block_Format(source.Desc().Format);
    // Formats may differ as long as their element size and block layout agree. If left exceeds
    // right the unsigned difference wraps, but the left >= right test refuses that case anyway.
    // Block copies must start on multiples of 4, and OR-ing the four starts tests them together:
    // 4, 8, 0 and 6 give 14, whose low bits are not 0. The far edges may be unaligned, as small
    // mips need.
    if (bytes != Format_Bytes(destination.Desc().Format) || blocks != Is_Block_Format(destination.Desc().Format) ||
        right > source.Subresource_Width(sourceSubresource) || bottom > source.Subresource_Height(sourceSubresource) ||
        x + (right - left) > destination.Subresource_Width(destinationSubresource) ||
        y + (bottom - top) > destination.Subresource_Height(destinationSubresource) || left >= right || top >= bottom ||
        (blocks && ((left | top | x | y) & 3) != 0)) {
        ++ruleViolations;
        return;
    }
    if (blocks) {
        // Whole 4 × 4 blocks: rows and columns of blocks.
        left /= 4;
        top /= 4;
        x /= 4;
        y /= 4;
        // The far edges round up: pixels 4 to 10 become blocks 1 to 3, so two blocks are copied.
        // From here on `bytes` is the size of one block, which lets the loop below serve both
        // kinds of format.
        right = (right + 3) / 4;
        bottom = (bottom + 3) / 4;
    }
    // Each side steps by its own pitch, so a padded staging texture can exchange rows with a
    // packed one.
    for (uint32_t row = top; row < bottom; ++row) {
        std::memcpy(destination.Bytes(destinationSubresource).data() +
                        static_cast<size_t>(y + row - top) * destination.Row_Pitch(destinationSubresource) +
                        static_cast<size_t>(x) * bytes,
                    source.Bytes(sourceSubresource).data() +
                        static_cast<size_t>(row) * source.Row_Pitch(sourceSubresource) +
                        static_cast<size_t>(left) * bytes,
                    static_cast<size_t>(right - left) * bytes);
    }
}

void Device::CopyResource(GpuResource* destination, GpuResource* source)
{
    Record("CopyResource", destination);
    Texture* to = Own_Texture(destination);
    Texture* from = Own_Texture(source);
    if (to == nullptr || from == nullptr || to == from || to->Desc().Width != from->Desc().Width ||
        to->Desc().Height != from->Desc().Height || to->Subresource_Count() != from->Subresource_Count() ||
        Format_Bytes(to->Desc().Format) != Format_Bytes(from->Desc().Format)) {
        ++ruleViolations;
        return;
    }
    for (uint32_t i = 0; i < to->Subresource_Count(); ++i)
        to->Bytes(i) = from->Bytes(i);
}

void Device::CopySubresourceRegion(GpuResource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                                   uint32_t, GpuResource* source, uint32_t sourceSubresource, const GPU_BOX* box)
{
    Call& call = Record("CopySubresourceRegion", destination);
    call.rect = {static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0};
    // Both are looked up before choosing a path, so a copy between a buffer and a texture ends in
    // the buffer branch and is counted as a violation there.
    Buffer* toBuffer = Own_Buffer(destination);
    Buffer* fromBuffer = Own_Buffer(source);
    if (toBuffer != nullptr || fromBuffer != nullptr) {
        // Buffers: the box's left..right bytes to x; rect holds the bytes written, objects the source.
        const uint32_t left = box != nullptr ? box->left : 0;
        const uint32_t right = box != nullptr ? box->right : (fromBuffer != nullptr ? fromBuffer->Desc().ByteWidth : 0);
        call.objects = {source};
        call.rect = {static_cast<int32_t>(x), 0, static_cast<int32_t>(x + (right - left)), 1};
        // The sum is taken in 64 bits so that a large x cannot wrap round and pass the bounds
        // check. An empty range is allowed here, unlike in a texture copy.
        if (toBuffer == nullptr || fromBuffer == nullptr || left > right || right > fromBuffer->bytes.size() ||
            uint64_t(x) + (right - left) > toBuffer->bytes.size()) {
            ++ruleViolations;
            return;
        }
        std::memcpy(toBuffer->bytes.data() + x, fromBuffer->bytes.data() + left, right - left);
        return;
    }
    Texture* to = Own_Texture(destination);
    Texture* from = Own_Texture(source);
    if (to == nullptr || from == nullptr || destinationSubresource >= to->Subresource_Count() ||
        sourceSubresource >= from->Subresource_Count()) {
        ++ruleViolations;
        return;
    }
    const uint32_t right = box != nullptr ? box->right : from->Subresource_Width(sourceSubresource);
    const uint32_t bottom = box != nullptr ? box->bottom : from->Subresource_Height(sourceSubresource);
    // For textures the logged rectangle mixes two spaces: left and top are the destination
    // position, right and bottom the source edges. Copying the box 8, 8, 24, 24 to 0, 0 records 0,
    // 0, 24, 24.
    call.rect.right = static_cast<int32_t>(right);
    call.rect.bottom = static_cast<int32_t>(bottom);
    Copy_Region(*to, destinationSubresource, x, y, *from, sourceSubresource, box != nullptr ? box->left : 0,
                box != nullptr ? box->top : 0, right, bottom);
}

void Device::ResolveSubresource(GpuResource* destination, uint32_t destinationSubresource, GpuResource* source,
                                uint32_t sourceSubresource, uint32_t format)
{
    Record("ResolveSubresource", destination).value = format;
    Texture* to = Own_Texture(destination);
    Texture* from = Own_Texture(source);
    if (to == nullptr || from == nullptr || to->Desc().SampleDesc.Count != 1 || from->Desc().SampleDesc.Count < 2) {
        ++ruleViolations;
        return;
    }
    // Nothing is averaged: the stored pixels are copied as they are, and `format` is only logged.
    // The full size of the source fits because a multisampled texture has a single level.
    Copy_Region(*to, destinationSubresource, 0, 0, *from, sourceSubresource, 0, 0, from->Desc().Width,
                from->Desc().Height);
}

void Device::Fill(Texture& texture, uint32_t subresource, const float color[4], const GPU_RECT* rect)
{
    const uint32_t format = texture.Desc().Format;
    if (format != 87 && format != 88)
        return; // other formats keep their bytes; the call is recorded
    // Colours arrive as red, green, blue, alpha and are stored with red and blue swapped: 1, 0.5,
    // 0, 1 becomes the bytes 0, 128, 255, 255.
    const uint8_t pixel[4] = {Unorm8(color[2]), Unorm8(color[1]), Unorm8(color[0]), Unorm8(color[3])};
    const uint32_t width = texture.Subresource_Width(subresource);
    const uint32_t height = texture.Subresource_Height(subresource);
    // Negative edges are raised to 0 before the conversion, which would otherwise turn -1 into a
    // huge unsigned value. Right and bottom are cut to the texture, so a rectangle wholly outside
    // leaves the loops empty.
    const uint32_t left = rect != nullptr ? static_cast<uint32_t>(std::max(rect->left, 0)) : 0;
    const uint32_t top = rect != nullptr ? static_cast<uint32_t>(std::max(rect->top, 0)) : 0;
    const uint32_t right = rect != nullptr ? std::min(static_cast<uint32_t>(std::max(rect->right, 0)), width) : width;
    const uint32_t bottom =
        rect != nullptr ? std::min(static_cast<uint32_t>(std::max(rect->bottom, 0)), height) : height;
    for (uint32_t y = top; y < bottom; ++y) {
        for (uint32_t x = left; x < right; ++x) {
            std::memcpy(texture.Bytes(subresource).data() + static_cast<size_t>(y) * texture.Row_Pitch(subresource) +
                            x * 4,
                        pixel, 4);
        }
    }
}

void Device::ClearRenderTargetView(GpuRenderTargetView* view, const float color[4])
{
    Call& call = Record("ClearRenderTargetView", view);
    std::memcpy(call.colour, color, sizeof(call.colour));
    if (view == nullptr || !Is_Own_Gpu_Object(view, FAKE_TAG, generation)) {
        ++ruleViolations;
        return;
    }
    Fill(*static_cast<RenderTargetView*>(view)->Target(), 0, color, nullptr);
}

void Device::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t clearFlags, float depth, uint8_t stencil)
{
    // Depth clears are only logged and no texture bytes change: the flags go to `value`, the depth
    // to the first colour component and the stencil to `count`.
    Call& call = Record("ClearDepthStencilView", view);
    call.value = clearFlags;
    call.colour[0] = depth;
    call.count = stencil;
    if (view == nullptr || !Is_Own_Gpu_Object(view, FAKE_TAG, generation))
        ++ruleViolations;
}

void Device::ClearView(GpuView* view, const float color[4], const GPU_RECT* rects, uint32_t count)
{
    Call& call = Record("ClearView", view);
    std::memcpy(call.colour, color, sizeof(call.colour));
    // Every rectangle is filled although the log keeps only the first. A count of 0 fills nothing,
    // unlike ClearRenderTargetView, which fills the whole target.
    call.count = count;
    if (count > 0 && rects != nullptr)
        call.rect = rects[0];
    if (!clearViewSupported || view == nullptr || !Is_Own_Gpu_Object(view, FAKE_TAG, generation)) {
        ++ruleViolations;
        return;
    }
    // The render core clears only render-target views this way.
    for (uint32_t i = 0; i < count; ++i)
        Fill(*static_cast<RenderTargetView*>(view)->Target(), 0, color, &rects[i]);
}

// ---- Output ----

void Output::Reset()
{
    // Has to come before the counters are cleared, because destroying a live device raises
    // destroyCount.
    Destroy_Device(nullptr, nullptr);
    adapterCount = 1;
    presentResult = S_OK;
    resizeResult = S_OK;
    deviceRemoved = false;
    createFails = false;
    maxSampleCount = 8;
    clearViewSupported = true;
    createCount = destroyCount = presentCount = shutdownCount = 0;
    createdWidth = createdHeight = 0;
}

bool Output::Get_Adapter_Desc(uint32_t index, GPU_ADAPTER_DESC* desc)
{
    if (desc == nullptr)
        return false;
    *desc = {};
    // The description is already zeroed here, so a caller that runs past the last adapter sees no
    // stale values.
    if (index >= adapterCount)
        return false;
    std::snprintf(desc->Name, sizeof(desc->Name), "%s", "CPU fake adapter");
    desc->VendorId = 0x1234;
    desc->DeviceId = 0x5678;
    return true;
}

bool Output::Create_Device(Os::Window*, uint32_t width, uint32_t height, GpuDevice** outDevice, GpuContext** outContext)
{
    if (outDevice != nullptr)
        *outDevice = nullptr;
    if (outContext != nullptr)
        *outContext = nullptr;
    // A second device is refused until Destroy_Device has run, and refused attempts do not raise
    // createCount.
    if (createFails || device != nullptr)
        return false;
    ++createCount;
    createdWidth = width;
    createdHeight = height;
    device = new Device(width, height);
    // These settings are copied once; changing them on the Output later does not reach a device
    // that already exists.
    device->maxSampleCount = maxSampleCount;
    device->clearViewSupported = clearViewSupported;
    // Both pointers lead to the same object, which the Output owns and deletes once in
    // Destroy_Device.
    if (outDevice != nullptr)
        *outDevice = device;
    if (outContext != nullptr)
        *outContext = device;
    return true;
}

void Output::Destroy_Device(GpuDevice** outDevice, GpuContext** outContext)
{
    if (device != nullptr) {
        ++destroyCount;
        // The device is deleted directly, whatever pointers to it remain. Textures, buffers and
        // views still referenced elsewhere outlive it and stay in the live count.
        delete device;
        device = nullptr;
    }
    if (outDevice != nullptr)
        *outDevice = nullptr;
    if (outContext != nullptr)
        *outContext = nullptr;
}

GpuTexture2D* Output::Get_Back_Buffer()
{
    if (device == nullptr || device->Back_Buffer() == nullptr)
        return nullptr;
    // The extra reference belongs to the caller, who must Release it.
    device->Back_Buffer()->AddRef();
    return device->Back_Buffer();
}

HRESULT Output::Resize_Buffers(uint32_t width, uint32_t height)
{
    if (device == nullptr)
        return E_FAIL;
    if (FAILED(resizeResult))
        return resizeResult;
    // Makes a new texture, so the old pixels are not carried over and callers must fetch the back
    // buffer again.
    device->Make_Back_Buffer(width, height);
    return S_OK;
}

HRESULT Output::Present(uint32_t syncInterval)
{
    // Counted even when there is no device or the chosen result is a failure.
    ++presentCount;
    if (device == nullptr)
        return E_FAIL;
    return presentResult;
}

Output& The_Output()
{
    // Built on first use and shared by all tests in the process, so state carries over from one
    // test to the next unless Reset is called.
    static Output output;
    return output;
}

namespace {
bool Fake_Probe(char*, uint32_t)
{
    return true;
}
GpuOutput* Fake_Get_Output()
{
    return &The_Output();
}
} // namespace

// A renderer started through this description gets the same Output that The_Output returns, which
// is how a test can steer and inspect what the renderer uses.
const GpuBackendDesc Fake_Back_End_Desc = {"fake", "CPU fake", "nothing", 50, Fake_Probe, Fake_Get_Output, nullptr};

} // namespace FakeGpu
