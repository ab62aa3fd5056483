/*
 * Replaces the Direct3D 11, DXGI and shader compiler entry points with functions that hand out
 * in-memory COM objects and write their calls down as text. While a Runtime lives, it is the
 * `active` one: new objects register with it for a number, log lines name them by that number, and
 * its options decide which calls fail and which interfaces are offered. Buffers and textures hold
 * real bytes, so uploads, copies, maps and colour clears can be read back, while draws and state
 * changes are merely logged. Objects keep a reference to their Runtime and report their
 * destruction to it, so they must all be released before it ends.
 */
#include "Tests/Support/FakeD3D11Runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>

namespace FakeD3D11 {
namespace {

// Set by the Runtime constructor and cleared by its destructor. FakeCom and the entry points
// dereference it unchecked, so a Runtime must exist before anything here is created.
Runtime* active = nullptr;

// ---- argument formatting ----
struct Hex {
    // A wrapper type whose sole use is to pick the hexadecimal Arg overload: a plain 255 is logged
    // as 255, Hex{255} as 0xFF.
    uint64_t value;
};

// The Arg overloads turn one logged argument into text. They all take the Runtime, though just the
// pointer and array forms need it, so that Record can call them alike.
std::string Arg(const Runtime&, Hex value)
{
    char text[24];
    std::snprintf(text, sizeof(text), "0x%llX", static_cast<unsigned long long>(value.value));
    return text;
}
std::string Arg(const Runtime&, uint32_t value)
{
    return std::to_string(value);
}
std::string Arg(const Runtime&, int32_t value)
{
    return std::to_string(value);
}
std::string Arg(const Runtime&, uint64_t value)
{
    return std::to_string(value);
}
std::string Arg(const Runtime&, float value)
{
    char text[32];
    // %g drops trailing zeros, so 1.0f is logged as 1 and 0.5f as 0.5; expected lines in tests
    // have to be written that way.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
std::string Arg(const Runtime&, const char* text)
{
    return text != nullptr ? text : "null";
}
// Gives #number, null or ptr instead of an address, which keeps the log the same from run to run.
std::string Arg(const Runtime& runtime, const void* object)
{
    return runtime.Name(object);
}

// An array of interface pointers: "[#1,null]", or "null" for a null array.
template <class T>
struct Objects {
    // Borrowed from the caller and read while the line is built; `count` entries must be readable
    // unless the array is null.
    T* const* entries;
    uint32_t count;
};
template <class T>
std::string Arg(const Runtime& runtime, Objects<T> array)
{
    if (array.entries == nullptr)
        return "null";
    std::string text = "[";
    for (uint32_t i = 0; i < array.count; ++i) {
        if (i != 0)
            text += ",";
        text += runtime.Name(array.entries[i]);
    }
    return text + "]";
}

// Builds one log line, such as Draw(3,0) for the name Draw with the arguments 3 and 0. Without an
// active Runtime, or with its recording switched off, nothing is formatted or stored.
template <class... Args>
void Record(const char* name, const Args&... args)
{
    if (active == nullptr || !active->recording)
        return;
    // The fold over the comma operator below runs strictly left to right, so the arguments appear
    // in call order and `first` suppresses the comma before the first one.
    std::string line = std::string(name) + "(";
    bool first = true;
    ((line += (first ? "" : ","), line += Arg(*active, args), first = false), ...);
    active->Record(line + ")");
}

// ---- objects ----
// The reference count and number of every fake object; Interfaces are the interfaces it implements
// (the first is its primary one).
template <class Primary, class... More>
class FakeCom : public Primary, public More... {
public:
    // `runtime` is declared ahead of `number` and so is initialised first, which the call to
    // Attach depends on. Registering both base addresses lets a pointer to either interface be
    // traced to the same number.
    FakeCom() : runtime(*active), number(runtime.Attach(Primary_Pointer(), Secondary_Pointer())) {}
    // Runs after the derived destructor, so a view or swap chain has already released what it
    // holds when its own number is detached.
    virtual ~FakeCom() { runtime.Detach(Primary_Pointer(), Secondary_Pointer(), number); }
    FakeCom(const FakeCom&) = delete;
    FakeCom& operator=(const FakeCom&) = delete;

    // A successful query adds a reference that the caller must release; a failed one leaves null
    // in *object. Find decides which interfaces exist, so options can hide one simply by making
    // Find return null.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        *object = Find(iid);
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override
    {
        // Kept in a local because the member `count` is gone after `delete this`.
        ULONG left = --count;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // The interface asked for, or null.
    virtual void* Find(REFIID iid) = 0;
    // The cast to the base matters: with two interface bases their addresses differ, and the log
    // must match the pointers that callers really hold.
    const void* Primary_Pointer() const { return static_cast<const Primary*>(this); }
    const void* Secondary_Pointer() const
    {
        // With one interface there is no second address, and null is stored in its place. Of
        // several further interfaces just the first is registered, so pointers to a third would be
        // logged as ptr.
        if constexpr (sizeof...(More) == 0) {
            return nullptr;
        } else {
            return static_cast<const std::tuple_element_t<0, std::tuple<More...>>*>(this);
        }
    }
    // Read at the moment of each call, so a test can change an option midway and affect the next
    // call on objects that already exist.
    Options& options() { return runtime.options; }

    Runtime& runtime;
    // Starts from 1 and is not reused, so a number in the log stands for one object even after its
    // address has been recycled.
    const uint32_t number;

private:
    // Starts at one: whoever writes `new` owns that reference and passes it on or releases it.
    ULONG count = 1;
};

// An object of a Direct3D 11 kind without methods of its own; Chain lists its interface and bases.
template <class Interface, class... Chain>
class FakeChild final : public FakeCom<Interface> {
protected:
    void* Find(REFIID iid) override
    {
        // The fold adds the extra bases given in Chain; with an empty Chain it is false. The query
        // object, for example, lists ID3D11Asynchronous so that it can be asked for that base as
        // well.
        if (iid == IID_Of<IUnknown>() || iid == IID_Of<ID3D11DeviceChild>() || iid == IID_Of<Interface>() ||
            ((iid == IID_Of<Chain>()) || ...)) {
            // The pointer travels on as void*, so it must be cast to the interface type first; a
            // caller will cast it straight back to that type without adjustment.
            return static_cast<Interface*>(this);
        }
        return nullptr;
    }
};

// Sizes the rows of fake textures and the copies between them. Formats not listed, among them the
// 8-bit RGBA and BGRA ones, count as four bytes.
uint32_t Bytes_Per_Pixel(UINT format)
{
    switch (format) {
    case DXGI_FORMAT_R32G32B32A32_FLOAT: return 16;
    case DXGI_FORMAT_R16G16B16A16_FLOAT:
    case DXGI_FORMAT_R16G16B16A16_UNORM: return 8;
    case DXGI_FORMAT_R8_UNORM: return 1;
    case DXGI_FORMAT_R16_UINT:
    case DXGI_FORMAT_R16_FLOAT: return 2;
    default: return 4;
    }
}

class FakeBuffer final : public FakeCom<ID3D11Buffer> {
public:
    // The storage starts zeroed. Initial data, when given, must supply the full ByteWidth, as all
    // of it is copied.
    FakeBuffer(const D3D11_BUFFER_DESC& desc, const D3D11_SUBRESOURCE_DATA* initial) : desc(desc), bytes(desc.ByteWidth)
    {
        if (initial != nullptr && initial->pSysMem != nullptr)
            std::memcpy(bytes.data(), initial->pSysMem, bytes.size());
    }
    void GetDesc(D3D11_BUFFER_DESC* out) override { *out = desc; }

    const D3D11_BUFFER_DESC desc;
    std::vector<uint8_t> bytes;

protected:
    void* Find(REFIID iid) override
    {
        if (iid == IID_Of<IUnknown>() || iid == IID_Of<ID3D11DeviceChild>() || iid == IID_Of<ID3D11Resource>() ||
            iid == IID_Of<ID3D11Buffer>()) {
            return static_cast<ID3D11Buffer*>(this);
        }
        return nullptr;
    }
};

// One mip level, one array slice: rows of Width pixels without padding.
class FakeTexture final : public FakeCom<ID3D11Texture2D> {
public:
    // `rowPitch` must stay declared before `bytes`, whose size is computed from it. A 3 x 2
    // texture of four-byte pixels gets a pitch of 12 and 24 bytes in all.
    FakeTexture(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initial)
        : desc(desc), rowPitch(desc.Width * Bytes_Per_Pixel(desc.Format)), bytes(size_t{rowPitch} * desc.Height)
    {
        if (initial != nullptr && initial->pSysMem != nullptr) {
            for (UINT y = 0; y < desc.Height; ++y) {
                // Copied row by row because the source may be padded: with a SysMemPitch of 16 and
                // a row of 12 bytes, row 1 is read at byte 16 and stored at byte 12.
                std::memcpy(bytes.data() + size_t{y} * rowPitch,
                            static_cast<const uint8_t*>(initial->pSysMem) + size_t{y} * initial->SysMemPitch, rowPitch);
            }
        }
    }
    void GetDesc(D3D11_TEXTURE2D_DESC* out) override { *out = desc; }

    const D3D11_TEXTURE2D_DESC desc;
    const uint32_t rowPitch;
    std::vector<uint8_t> bytes;

protected:
    void* Find(REFIID iid) override
    {
        if (iid == IID_Of<IUnknown>() || iid == IID_Of<ID3D11DeviceChild>() || iid == IID_Of<ID3D11Resource>() ||
            iid == IID_Of<ID3D11Texture2D>()) {
            return static_cast<ID3D11Texture2D*>(this);
        }
        return nullptr;
    }
};

// A view keeps a reference to its resource.
template <class Interface>
class FakeView final : public FakeCom<Interface> {
public:
    explicit FakeView(ID3D11Resource* resource) : resource(resource)
    {
        // Keeps the texture or buffer alive as long as the view, even when the caller has dropped
        // its own reference. Clearing a render target later reaches the pixels through this
        // pointer.
        if (resource != nullptr)
            resource->AddRef();
    }
    ~FakeView() override
    {
        if (resource != nullptr)
            resource->Release();
    }
    ID3D11Resource* const resource;

protected:
    void* Find(REFIID iid) override
    {
        if (iid == IID_Of<IUnknown>() || iid == IID_Of<ID3D11DeviceChild>() || iid == IID_Of<ID3D11View>() ||
            iid == IID_Of<Interface>()) {
            return static_cast<Interface*>(this);
        }
        return nullptr;
    }
};

class FakeBlob final : public FakeCom<ID3DBlob> {
public:
    explicit FakeBlob(std::string text) : bytes(std::move(text)) {}
    // Points into the string itself, so it is valid while the blob is referenced. The size leaves
    // out the terminating zero: the text "code" has size 4.
    void* GetBufferPointer() override { return bytes.data(); }
    SIZE_T GetBufferSize() override { return bytes.size(); }

protected:
    void* Find(REFIID iid) override
    {
        return iid == IID_Of<IUnknown>() || iid == IID_Of<ID3DBlob>() ? static_cast<ID3DBlob*>(this) : nullptr;
    }

private:
    std::string bytes;
};

// The resource's bytes and row pitch; null for what holds none.
uint8_t* Bytes_Of(ID3D11Resource* resource, uint32_t* rowPitch, size_t* size)
{
    // Receives the interface pointer as void*, so it is cast back to exactly the interface queried
    // and then down to the fake class. The downcast relies on the resource having been made by
    // this fake runtime.
    void* found = nullptr;
    if (resource == nullptr)
        return nullptr;
    if (SUCCEEDED(resource->QueryInterface(IID_Of<ID3D11Texture2D>(), &found))) {
        auto* texture = static_cast<FakeTexture*>(static_cast<ID3D11Texture2D*>(found));
        // Gives back the reference QueryInterface added. The bytes returned are borrowed and stay
        // valid because the caller still holds the resource.
        texture->Release();
        *rowPitch = texture->rowPitch;
        *size = texture->bytes.size();
        return texture->bytes.data();
    }
    if (SUCCEEDED(resource->QueryInterface(IID_Of<ID3D11Buffer>(), &found))) {
        auto* buffer = static_cast<FakeBuffer*>(static_cast<ID3D11Buffer*>(found));
        // A buffer has no rows, so its whole size serves as the pitch. When null is returned, both
        // outputs are left as they were.
        buffer->Release();
        *rowPitch = static_cast<uint32_t>(buffer->bytes.size());
        *size = buffer->bytes.size();
        return buffer->bytes.data();
    }
    return nullptr;
}

// Null for a null resource or a buffer, which is how UpdateSubresource tells the two kinds apart.
// The result is borrowed and must not be released by the caller.
FakeTexture* Texture_Of(ID3D11Resource* resource)
{
    void* found = nullptr;
    if (resource == nullptr || FAILED(resource->QueryInterface(IID_Of<ID3D11Texture2D>(), &found)))
        return nullptr;
    auto* texture = static_cast<FakeTexture*>(static_cast<ID3D11Texture2D*>(found));
    texture->Release();
    return texture;
}

// ---- context ----
class FakeContext final : public FakeCom<ID3D11DeviceContext1> {
public:
    // Binding calls write a line and keep no state or reference: what is bound can be learned from
    // the log alone, and binding does not prolong an object's life.
    void IASetInputLayout(ID3D11InputLayout* layout) override { Record("IASetInputLayout", Ptr(layout)); }
    void IASetPrimitiveTopology(UINT topology) override { Record("IASetPrimitiveTopology", topology); }
    void IASetVertexBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                            const UINT* offsets) override
    {
        // The buffers are logged one by one, but strides and offsets appear just as ptr or null,
        // so a test cannot see their values here.
        Record("IASetVertexBuffers", startSlot, count, Objects<ID3D11Buffer>{buffers, count}, Ptr(strides),
               Ptr(offsets));
    }
    void IASetIndexBuffer(ID3D11Buffer* buffer, UINT format, UINT offset) override
    {
        Record("IASetIndexBuffer", Ptr(buffer), format, offset);
    }
// Generates the four binding methods of one shader stage. The stage prefix is pasted into both the
// method name and the logged name, so VS yields VSSetShader and a line such as
// VSSetShader(#4,null,0).
#define FAKE_STAGE(Stage, ShaderInterface)                                                                      \
    void Stage##SetShader(ShaderInterface* shader, ID3D11ClassInstance* const* instances, UINT count) override  \
    {                                                                                                           \
        Record(#Stage "SetShader", Ptr(shader), Ptr(instances), count);                                         \
    }                                                                                                           \
    void Stage##SetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) override           \
    {                                                                                                           \
        Record(#Stage "SetConstantBuffers", startSlot, count, Objects<ID3D11Buffer>{buffers, count});           \
    }                                                                                                           \
    void Stage##SetShaderResources(UINT startSlot, UINT count, ID3D11ShaderResourceView* const* views) override \
    {                                                                                                           \
        Record(#Stage "SetShaderResources", startSlot, count, Objects<ID3D11ShaderResourceView>{views, count}); \
    }                                                                                                           \
    void Stage##SetSamplers(UINT startSlot, UINT count, ID3D11SamplerState* const* samplers) override           \
    {                                                                                                           \
        Record(#Stage "SetSamplers", startSlot, count, Objects<ID3D11SamplerState>{samplers, count});           \
    }
    // These stages have the same four methods with the same arguments, so they differ just in
    // prefix and shader type.
    FAKE_STAGE(VS, ID3D11VertexShader)
    FAKE_STAGE(HS, ID3D11HullShader)
    FAKE_STAGE(DS, ID3D11DomainShader)
    FAKE_STAGE(PS, ID3D11PixelShader)
#undef FAKE_STAGE
    void OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) override
    {
        Record("OMSetRenderTargets", count, Objects<ID3D11RenderTargetView>{views, count}, Ptr(depth));
    }
    void OMSetBlendState(ID3D11BlendState* state, const FLOAT blendFactor[4], UINT sampleMask) override
    {
        // The mask is logged in hexadecimal, so one with all bits set reads 0xFFFFFFFF; the blend
        // factor shows just whether it was passed.
        Record("OMSetBlendState", Ptr(state), Ptr(blendFactor), Hex{sampleMask});
    }
    void OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) override
    {
        Record("OMSetDepthStencilState", Ptr(state), stencilRef);
    }
    void RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) override
    {
        // Logs the count and the width of the first viewport, or 0 when there is none to read; its
        // other fields and further viewports do not reach the log.
        Record("RSSetViewports", count, count != 0 && viewports != nullptr ? viewports[0].Width : 0.0f);
    }
    void RSSetState(ID3D11RasterizerState* state) override
    {
        Record("RSSetState", Ptr(state));
    }
    void Draw(UINT vertexCount, UINT startVertex) override
    {
        // Draws touch no pixels, so a read-back after one still shows the last clear, upload or
        // copy.
        Record("Draw", vertexCount, startVertex);
    }
    void DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override
    {
        Record("DrawIndexed", indexCount, startIndex, baseVertex);
    }
    void DrawInstanced(UINT verticesPerInstance, UINT instanceCount, UINT startVertex, UINT startInstance) override
    {
        Record("DrawInstanced", verticesPerInstance, instanceCount, startVertex, startInstance);
    }
    void DrawIndexedInstanced(UINT indicesPerInstance, UINT instanceCount, UINT startIndex, INT baseVertex,
                              UINT startInstance) override
    {
        Record("DrawIndexedInstanced", indicesPerInstance, instanceCount, startIndex, baseVertex, startInstance);
    }
    HRESULT Map(ID3D11Resource* resource, UINT subresource, UINT mapType, UINT mapFlags,
                D3D11_MAPPED_SUBRESOURCE* mapped) override
    {
        // Logged before the checks, so a rejected call still leaves its line.
        Record("Map", Ptr(resource), subresource, mapType, Hex{mapFlags});
        uint32_t rowPitch = 0;
        size_t size = 0;
        uint8_t* bytes = Bytes_Of(resource, &rowPitch, &size);
        // Reached for a null resource as well, as Bytes_Of finds no storage for it. The
        // subresource, map type and flags have no say in the result.
        if (bytes == nullptr || mapped == nullptr)
            return E_INVALIDARG;
        *mapped = {bytes, rowPitch, static_cast<UINT>(size)};
        // The caller now writes straight into the object's storage. Its old contents remain
        // whatever the map type, and the data is in place without waiting for Unmap.
        return S_OK;
    }
    void Unmap(ID3D11Resource* resource, UINT subresource) override
    {
        // Nothing to write back, because Map handed out the storage itself.
        Record("Unmap", Ptr(resource), subresource);
    }
    void UpdateSubresource(ID3D11Resource* resource, UINT subresource, const D3D11_BOX* box, const void* data,
                           UINT rowPitch, UINT depthPitch) override
    {
        // The row pitch and depth pitch are logged as passed, whichever kind of resource is
        // updated.
        Record("UpdateSubresource", Ptr(resource), subresource, Ptr(box), rowPitch, depthPitch);
        uint32_t pitch = 0;
        size_t size = 0;
        uint8_t* bytes = Bytes_Of(resource, &pitch, &size);
        if (bytes == nullptr || data == nullptr)
            return;
        if (FakeTexture* texture = Texture_Of(resource)) {
            // Stands in for a null box: left, top, front, then right, bottom, back, with the last
            // three exclusive.
            D3D11_BOX whole = {0, 0, 0, texture->desc.Width, texture->desc.Height, 1};
            const D3D11_BOX& area = box != nullptr ? *box : whole;
            uint32_t pixel = Bytes_Per_Pixel(texture->desc.Format);
            // The data begins with the box's first row, hence y - area.top on the source side. For
            // a box from (2, 1) to (4, 3) in a texture with four-byte pixels and a pitch of 32,
            // row 1 goes from data byte 0 to byte 40 and row 2 from one rowPitch to byte 72. The
            // box must lie inside the texture.
            for (UINT y = area.top; y < area.bottom; ++y) {
                std::memcpy(bytes + size_t{y} * pitch + size_t{area.left} * pixel,
                            static_cast<const uint8_t*>(data) + size_t{y - area.top} * rowPitch,
                            size_t{area.right - area.left} * pixel);
            }
            return;
        }
        // For a buffer the box is a byte range, cut off at the end of the storage: a box from 8 to
        // 32 on a 16-byte buffer copies 8 bytes to offset 8.
        size_t begin = box != nullptr ? box->left : 0;
        size_t end = box != nullptr ? std::min<size_t>(box->right, size) : size;
        // An empty or reversed range copies nothing; without this test the unsigned difference
        // could wrap.
        if (begin < end)
            std::memcpy(bytes + begin, data, end - begin);
    }
    void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override
    {
        Record("CopyResource", Ptr(destination), Ptr(source));
        uint32_t pitch = 0;
        // The equal total size is the sole condition for copying; format and dimensions are not
        // compared, and a mismatch leaves the destination unchanged without an error.
        size_t destinationSize = 0, sourceSize = 0;
        uint8_t* to = Bytes_Of(destination, &pitch, &destinationSize);
        uint8_t* from = Bytes_Of(source, &pitch, &sourceSize);
        if (to != nullptr && from != nullptr && destinationSize == sourceSize)
            std::memcpy(to, from, sourceSize);
    }
    void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y, UINT z,
                               ID3D11Resource* source, UINT sourceSubresource, const D3D11_BOX* box) override
    {
        Record("CopySubresourceRegion", Ptr(destination), destinationSubresource, x, y, z, Ptr(source),
               sourceSubresource, Ptr(box));
        // Pixels move between textures only; with a buffer on either side the call is logged and
        // changes nothing.
        FakeTexture* to = Texture_Of(destination);
        FakeTexture* from = Texture_Of(source);
        if (to == nullptr || from == nullptr)
            return;
        D3D11_BOX whole = {0, 0, 0, from->desc.Width, from->desc.Height, 1};
        const D3D11_BOX& area = box != nullptr ? *box : whole;
        // Taken from the source and applied to both sides, so the two textures need formats of the
        // same pixel size.
        uint32_t pixel = Bytes_Per_Pixel(from->desc.Format);
        // Rows that would fall below the destination are dropped: with y = 6 and a destination 8
        // high, a source area of 4 rows copies its first 2.
        for (UINT row = area.top; row < area.bottom && y + row - area.top < to->desc.Height; ++row) {
            // The width is cut at the source's right edge, then at the destination's. A box from 6
            // to 10 in a source 8 wide gives 2 pixels, and with x = 63 in a destination 64 wide 1
            // of them is left.
            UINT width = std::min(area.right, from->desc.Width) - area.left;
            width = std::min(width, to->desc.Width - x);
            std::memcpy(to->bytes.data() + size_t{y + row - area.top} * to->rowPitch + size_t{x} * pixel,
                        from->bytes.data() + size_t{row} * from->rowPitch + size_t{area.left} * pixel,
                        size_t{width} * pixel);
        }
    }
    void ResolveSubresource(ID3D11Resource* destination, UINT destinationSubresource, ID3D11Resource* source,
                            UINT sourceSubresource, UINT format) override
    {
        // Logged without moving pixels, so the destination keeps its earlier contents.
        Record("ResolveSubresource", Ptr(destination), destinationSubresource, Ptr(source), sourceSubresource, format);
    }
    void ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) override
    {
        Record("ClearRenderTargetView", Ptr(view), color[0], color[1], color[2], color[3]);
        // Views handed out by this runtime are FakeView objects, which makes the downcast valid; a
        // null view stays null and ends at the return below.
        auto* fake = static_cast<FakeView<ID3D11RenderTargetView>*>(view);
        FakeTexture* texture = fake != nullptr ? Texture_Of(fake->resource) : nullptr;
        // Formats of any other pixel size keep their bytes: the clear is logged but cannot be read
        // back.
        if (texture == nullptr || Bytes_Per_Pixel(texture->desc.Format) != 4)
            return;
        // Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 2.0
        // becomes 255.
        auto channel = [&](int i) { return static_cast<uint8_t>(std::clamp(color[i], 0.0f, 1.0f) * 255.0f + 0.5f); };
        bool bgra =
            texture->desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM || texture->desc.Format == DXGI_FORMAT_B8G8R8X8_UNORM;
        // Red and blue trade places for the BGR formats. Opaque red is stored as 0, 0, 255, 255
        // there and as 255, 0, 0, 255 otherwise.
        const uint8_t pixel[4] = {channel(bgra ? 2 : 0), channel(1), channel(bgra ? 0 : 2), channel(3)};
        for (size_t i = 0; i < texture->bytes.size(); i += 4)
            std::memcpy(texture->bytes.data() + i, pixel, 4);
    }
    void ClearDepthStencilView(ID3D11DepthStencilView* view, UINT clearFlags, FLOAT depth, UINT8 stencil) override
    {
        // The depth texture's bytes are left alone; a test checks the clear through this line.
        Record("ClearDepthStencilView", Ptr(view), clearFlags, depth, uint32_t{stencil});
    }
    void Begin(ID3D11Asynchronous* query) override
    {
        Record("Begin", Ptr(query));
    }
    void End(ID3D11Asynchronous* query) override
    {
        Record("End", Ptr(query));
    }
    HRESULT GetData(ID3D11Asynchronous* query, void* data, UINT size, UINT flags) override
    {
        Record("GetData", Ptr(query), size, flags);
        // Queries are reported finished at once with an all-zero result, so code that polls for
        // one does not wait.
        if (data != nullptr)
            std::memset(data, 0, size);
        return S_OK;
    }
    void ClearState() override
    {
        Record("ClearState");
    }
    void Flush() override
    {
        Record("Flush");
    }
    void VSSetConstantBuffers1(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* firstConstant,
                               const UINT* numConstants) override
    {
        // Only the presence of the offset and size arrays is logged, not the constants they
        // select.
        Record("VSSetConstantBuffers1", startSlot, count, Objects<ID3D11Buffer>{buffers, count}, Ptr(firstConstant),
               Ptr(numConstants));
    }
    void PSSetConstantBuffers1(UINT startSlot, UINT count, ID3D11Buffer* const* buffers, const UINT* firstConstant,
                               const UINT* numConstants) override
    {
        Record("PSSetConstantBuffers1", startSlot, count, Objects<ID3D11Buffer>{buffers, count}, Ptr(firstConstant),
               Ptr(numConstants));
    }
    void ClearView(ID3D11View* view, const FLOAT color[4], const D3D11_RECT* rects, UINT count) override
    {
        // Records just the first colour component, and the view's pixels stay unchanged.
        Record("ClearView", Ptr(view), color[0], Ptr(rects), count);
    }

protected:
    void* Find(REFIID iid) override
    {
        // With context1 off, the query for ID3D11DeviceContext1 fails although the object
        // implements it, which sends callers down their path for a plain context.
        if (iid == IID_Of<IUnknown>() || iid == IID_Of<ID3D11DeviceChild>() || iid == IID_Of<ID3D11DeviceContext>() ||
            (iid == IID_Of<ID3D11DeviceContext1>() && options().context1)) {
            return static_cast<ID3D11DeviceContext1*>(this);
        }
        return nullptr;
    }

private:
    // Converts any object pointer to const void*, the type whose Arg overload looks the object up
    // by number.
    static const void* Ptr(const void* pointer)
    {
        return pointer;
    }
};

// ---- device ----
class FakeDevice final : public FakeCom<ID3D11Device, IDXGIDevice1> {
public:
    HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial,
                         ID3D11Buffer** buffer) override
    {
        // The description may be null as far as logging goes, and is otherwise read when Produce
        // really makes the object.
        Record("CreateBuffer", desc != nullptr ? desc->ByteWidth : 0u, Ptr(initial), Ptr(buffer));
        return Produce(buffer, [&] { return new FakeBuffer(*desc, initial); });
    }
    HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial,
                            ID3D11Texture2D** texture) override
    {
        Record("CreateTexture2D", desc != nullptr ? desc->Width : 0u, desc != nullptr ? desc->Height : 0u, Ptr(initial),
               Ptr(texture));
        return Produce(texture, [&] { return new FakeTexture(*desc, initial); });
    }
    HRESULT CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                     ID3D11ShaderResourceView** view) override
    {
        // The view description is logged as ptr or null and otherwise ignored: the view stands for
        // its resource as a whole.
        Record("CreateShaderResourceView", Ptr(resource), Ptr(desc), Ptr(view));
        return Produce(view, [&] { return new FakeView<ID3D11ShaderResourceView>(resource); });
    }
    HRESULT CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                   ID3D11RenderTargetView** view) override
    {
        Record("CreateRenderTargetView", Ptr(resource), Ptr(desc), Ptr(view));
        return Produce(view, [&] { return new FakeView<ID3D11RenderTargetView>(resource); });
    }
    HRESULT CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                   ID3D11DepthStencilView** view) override
    {
        Record("CreateDepthStencilView", Ptr(resource), Ptr(desc), Ptr(view));
        return Produce(view, [&] { return new FakeView<ID3D11DepthStencilView>(resource); });
    }
    HRESULT CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode, SIZE_T length,
                              ID3D11InputLayout** layout) override
    {
        Record("CreateInputLayout", Ptr(elements), count, Ptr(bytecode), uint64_t{length}, Ptr(layout));
        return Produce(layout, [] { return new FakeChild<ID3D11InputLayout>(); });
    }
// Generates the creation methods for the shader kinds. The bytecode is not examined, so a test may
// pass arbitrary bytes; its length and the pointers are all that is logged.
#define FAKE_SHADER(Kind)                                                                            \
    HRESULT Create##Kind##Shader(const void* bytecode, SIZE_T length, ID3D11ClassLinkage* linkage,   \
                                 ID3D11##Kind##Shader** shader) override                             \
    {                                                                                                \
        Record("Create" #Kind "Shader", Ptr(bytecode), uint64_t{length}, Ptr(linkage), Ptr(shader)); \
        return Produce(shader, [] { return new FakeChild<ID3D11##Kind##Shader>(); });                \
    }
    // The state macro after these works the same way, and its objects do not remember the
    // description they were made from.
    FAKE_SHADER(Vertex)
    FAKE_SHADER(Pixel)
    FAKE_SHADER(Hull)
    FAKE_SHADER(Domain)
#undef FAKE_SHADER
#define FAKE_STATE(Method, Desc, Interface)                               \
    HRESULT Method(const Desc* desc, Interface** state) override          \
    {                                                                     \
        Record(#Method, Ptr(desc), Ptr(state));                           \
        return Produce(state, [] { return new FakeChild<Interface>(); }); \
    }
    FAKE_STATE(CreateBlendState, D3D11_BLEND_DESC, ID3D11BlendState)
    FAKE_STATE(CreateDepthStencilState, D3D11_DEPTH_STENCIL_DESC, ID3D11DepthStencilState)
    FAKE_STATE(CreateRasterizerState, D3D11_RASTERIZER_DESC, ID3D11RasterizerState)
    FAKE_STATE(CreateSamplerState, D3D11_SAMPLER_DESC, ID3D11SamplerState)
#undef FAKE_STATE
    HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) override
    {
        // The kind of query is logged here and not kept; GetData answers alike for them all.
        Record("CreateQuery", desc != nullptr ? desc->Query : 0u, Ptr(query));
        return Produce(query, [] { return new FakeChild<ID3D11Query, ID3D11Asynchronous>(); });
    }
    HRESULT CheckMultisampleQualityLevels(UINT format, UINT sampleCount, UINT* levels) override
    {
        Record("CheckMultisampleQualityLevels", format, sampleCount);
        // Reports one quality level up to 8 samples and none above, for any format: 8 gives 1, 16
        // gives 0. The call succeeds either way, so callers have to look at the level count.
        if (levels != nullptr)
            *levels = sampleCount <= 8 ? 1 : 0;
        return S_OK;
    }
    HRESULT CheckFeatureSupport(UINT feature, void* data, UINT size) override
    {
        Record("CheckFeatureSupport", feature, size);
        // The failure chosen by the test comes before the argument checks, so it applies to any
        // feature asked for.
        if (FAILED(options().optionsResult))
            return options().optionsResult;
        // Just the options record is supported, and its size must match exactly before it is
        // written through the cast.
        if (feature != D3D11_FEATURE_D3D11_OPTIONS || size != sizeof(D3D11_FEATURE_DATA_D3D11_OPTIONS))
            return E_INVALIDARG;
        auto* record = static_cast<D3D11_FEATURE_DATA_D3D11_OPTIONS*>(data);
        *record = {};
        // Each capability can be switched off by itself; fields not set here stay zero from the
        // reset above.
        record->ClearView = options().clearView;
        record->ConstantBufferOffsetting = options().constantBufferOffsetting;
        record->MapNoOverwriteOnDynamicConstantBuffer = options().mapNoOverwriteOnDynamicConstantBuffer;
        return S_OK;
    }
    HRESULT GetDeviceRemovedReason() override
    {
        // Answers from the options without a log line, so checks for a lost device do not disturb
        // the sequence of recorded calls.
        return options().deviceRemovedReason;
    }
    HRESULT SetMaximumFrameLatency(UINT maxLatency) override
    {
        Record("SetMaximumFrameLatency", maxLatency);
        return S_OK;
    }

protected:
    void* Find(REFIID iid) override
    {
        // IUnknown leads to the ID3D11Device base whichever interface is asked, as COM identity
        // requires. The explicit cast also settles which of the two IUnknown bases is meant.
        if (iid == IID_Of<IUnknown>() || iid == IID_Of<ID3D11Device>())
            return static_cast<ID3D11Device*>(this);
        // This base lies at another address than the first, which is why FakeCom registers a
        // second pointer. Both share one reference count.
        if (iid == IID_Of<IDXGIDevice1>() && options().dxgiDevice1)
            return static_cast<IDXGIDevice1*>(this);
        return nullptr;
    }

private:
    static const void* Ptr(const void* pointer)
    {
        return pointer;
    }

    template <class Out, class Make>
    HRESULT Produce(Out** out, Make make)
    {
        // A null output pointer means the caller merely wants the arguments validated, so nothing
        // is created and validateResult is the answer.
        if (out == nullptr)
            return options().validateResult;
        *out = nullptr;
        // The output is already null at this point, so a failing creation does not leave a stale
        // pointer with the caller.
        if (FAILED(options().createResult))
            return options().createResult;
        // With createProducesObject off and a successful result, the caller gets success together
        // with a null object, a case that options alone can produce.
        if (options().createProducesObject)
            *out = make();
        return options().createResult;
    }
};

// ---- DXGI ----
class FakeSwapChain final : public FakeCom<IDXGISwapChain1> {
public:
    // The chain registers before this body runs, so its back buffer takes the next number: chain
    // #5 has buffer #6.
    explicit FakeSwapChain(const DXGI_SWAP_CHAIN_DESC1& desc)
    {
        D3D11_TEXTURE2D_DESC texture = {
            desc.Width, desc.Height, 1, 1, desc.Format, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
        backBuffer = new FakeTexture(texture, nullptr);
    }
    // Drops the chain's own reference; a back buffer still held elsewhere, say by a view, lives
    // on.
    ~FakeSwapChain() override { backBuffer->Release(); }
    HRESULT Present(UINT syncInterval, UINT flags) override
    {
        Record("Present", syncInterval, Hex{flags});
        // Leaves the back buffer as it is, so its pixels can still be read after presenting.
        return options().presentResult;
    }
    HRESULT GetBuffer(UINT buffer, REFIID iid, void** surface) override
    {
        // The index is logged, but there is one texture, returned for any index.
        Record("GetBuffer", buffer);
        *surface = nullptr;
        if (FAILED(options().getBufferResult))
            return options().getBufferResult;
        // The query adds a reference for the caller, who has to release it; an interface the
        // texture lacks gives E_NOINTERFACE.
        return backBuffer->QueryInterface(iid, surface);
    }
    HRESULT ResizeBuffers(UINT bufferCount, UINT width, UINT height, UINT format, UINT flags) override
    {
        Record("ResizeBuffers", bufferCount, width, height, format, Hex{flags});
        // The texture is neither replaced nor resized: after a successful call GetBuffer still
        // returns the one with the original dimensions.
        return options().resizeResult;
    }

protected:
    void* Find(REFIID iid) override
    {
        return iid == IID_Of<IUnknown>() || iid == IID_Of<IDXGISwapChain1>() ? static_cast<IDXGISwapChain1*>(this)
                                                                             : nullptr;
    }

private:
    FakeTexture* backBuffer;
};

class FakeAdapter final : public FakeCom<IDXGIAdapter3> {
public:
    HRESULT GetDesc1(DXGI_ADAPTER_DESC1* desc) override
    {
        *desc = {};
        // Description holds 128 characters, so a longer name is cut. A shorter one ends in the
        // zeros left by the reset above.
        size_t length = std::min<size_t>(options().adapterName.size(), 128);
        std::memcpy(desc->Description, options().adapterName.data(), length * sizeof(WCHAR));
        desc->VendorId = options().vendorId;
        desc->DeviceId = options().deviceId;
        desc->SubSysId = options().subSysId;
        desc->Revision = options().revision;
        desc->DedicatedVideoMemory = options().dedicatedVideoMemory;
        return S_OK;
    }
    HRESULT QueryVideoMemoryInfo(UINT nodeIndex, UINT segmentGroup, DXGI_QUERY_VIDEO_MEMORY_INFO* info) override
    {
        Record("QueryVideoMemoryInfo", nodeIndex, segmentGroup);
        // On failure *info is not touched. On success any node and segment group get the same
        // budget and usage.
        if (FAILED(options().memoryInfoResult))
            return options().memoryInfoResult;
        *info = {options().budget, options().usage, 0, 0};
        return S_OK;
    }

protected:
    void* Find(REFIID iid) override
    {
        // With adapter3 off, the video memory query cannot be reached, since IDXGIAdapter3 is
        // refused while the older interfaces remain.
        if (iid == IID_Of<IUnknown>() || iid == IID_Of<IDXGIAdapter>() || iid == IID_Of<IDXGIAdapter1>() ||
            (iid == IID_Of<IDXGIAdapter3>() && options().adapter3)) {
            return static_cast<IDXGIAdapter3*>(this);
        }
        return nullptr;
    }
};

class FakeFactory final : public FakeCom<IDXGIFactory5> {
public:
    HRESULT EnumAdapters1(UINT index, IDXGIAdapter1** adapter) override
    {
        *adapter = nullptr;
        // Ends the caller's enumeration loop: with an adapterCount of 2, indices 0 and 1 succeed
        // and 2 is not found.
        if (index >= options().adapterCount)
            return DXGI_ERROR_NOT_FOUND;
        *adapter = new FakeAdapter();
        // Each successful call makes a new object with its own number, so asking twice for index 0
        // gives two adapters with the same description. The caller owns the reference.
        return S_OK;
    }
    HRESULT MakeWindowAssociation(HWND window, UINT flags) override
    {
        Record("MakeWindowAssociation", Ptr(window), flags);
        return S_OK;
    }
    HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                   const void* fullscreenDesc, void* restrictToOutput,
                                   IDXGISwapChain1** swapChain) override
    {
        // Writes the description out field by field, so a test can compare the whole request in
        // one line. The description must not be null.
        Record("CreateSwapChainForHwnd", Ptr(device), Ptr(window), desc->Width, desc->Height, desc->Format,
               desc->Stereo, desc->SampleDesc.Count, desc->SampleDesc.Quality, Hex{desc->BufferUsage},
               desc->BufferCount, desc->Scaling, desc->SwapEffect, desc->AlphaMode, Hex{desc->Flags},
               Ptr(fullscreenDesc), Ptr(restrictToOutput));
        *swapChain = nullptr;
        // Fails after logging, so a test can see what was asked for in the attempt that was
        // refused.
        if (FAILED(options().swapChainResult))
            return options().swapChainResult;
        *swapChain = new FakeSwapChain(*desc);
        return S_OK;
    }
    HRESULT CheckFeatureSupport(UINT feature, void* data, UINT size) override
    {
        Record("CheckFeatureSupport", feature, size);
        // Tearing support is the one feature known here; another feature or a data size other than
        // BOOL's is refused before anything is written.
        if (feature != DXGI_FEATURE_PRESENT_ALLOW_TEARING || size != sizeof(BOOL))
            return E_INVALIDARG;
        *static_cast<BOOL*>(data) = options().tearing ? 1 : 0;
        return S_OK;
    }

protected:
    void* Find(REFIID iid) override
    {
        // IDXGIFactory5 extends IDXGIFactory2, so switching factory2 off hides both, whatever
        // factory5 says.
        if (iid == IID_Of<IUnknown>() || iid == IID_Of<IDXGIFactory1>() ||
            (iid == IID_Of<IDXGIFactory2>() && options().factory2) ||
            (iid == IID_Of<IDXGIFactory5>() && options().factory2 && options().factory5)) {
            return static_cast<IDXGIFactory5*>(this);
        }
        return nullptr;
    }

private:
    static const void* Ptr(const void* pointer) { return pointer; }
};

// ---- entry points ----
HRESULT Fake_Create_Factory(REFIID iid, void** factory)
{
    // Logged without the interface id; what was requested shows in the result alone.
    Record("CreateDXGIFactory1");
    *factory = nullptr;
    if (FAILED(active->options.factoryResult))
        return active->options.factoryResult;
    auto* created = new FakeFactory();
    // The query takes a second reference and the Release below drops the first. On success the
    // caller is left with one; when the interface is hidden by an option, the Release destroys the
    // factory and *factory is null.
    HRESULT result = created->QueryInterface(iid, factory);
    created->Release();
    return result;
}

HRESULT Fake_Create_Device(IDXGIAdapter* adapter, UINT driverType, void* software, UINT flags,
                           const UINT* featureLevels, UINT featureLevelCount, UINT sdkVersion, ID3D11Device** device,
                           UINT* featureLevel, ID3D11DeviceContext** immediateContext)
{
    // The requested levels become one argument in request order, for example [0xB100,0xB000]. The
    // text is built even with recording off.
    std::string levels = "[";
    for (UINT i = 0; i < featureLevelCount; ++i)
        levels += (i != 0 ? "," : "") + Arg(*active, Hex{featureLevels[i]});
    levels += "]";
    Record("D3D11CreateDevice", static_cast<const void*>(adapter), driverType, static_cast<const void*>(software),
           Hex{flags}, levels.c_str(), sdkVersion);
    // Both outputs may be null. Those given are cleared before the failure check, so a failing
    // call hands back null instead of an old pointer.
    if (device != nullptr)
        *device = nullptr;
    if (immediateContext != nullptr)
        *immediateContext = nullptr;
    if (FAILED(active->options.createDeviceResult))
        return active->options.createDeviceResult;
    // Reports level 11.0 whatever levels were requested.
    if (featureLevel != nullptr)
        *featureLevel = D3D_FEATURE_LEVEL_11_0;
    // The device is made before the context, so when both are wanted their numbers follow one
    // another. They are independent objects, each with one reference owned by the caller.
    if (device != nullptr)
        *device = new FakeDevice();
    if (immediateContext != nullptr)
        *immediateContext = new FakeContext();
    return S_OK;
}

HRESULT Fake_Compile(LPCVOID, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines, ID3DInclude* include,
                     LPCSTR entryPoint, LPCSTR target, UINT flags1, UINT flags2, ID3DBlob** code, ID3DBlob** errors)
{
    // The source text is neither read nor logged, just its length. Include handlers are logged by
    // presence, as they are not called.
    Record("D3DCompile", uint64_t{length}, sourceName, static_cast<const void*>(defines),
           include != nullptr ? "include" : "null", entryPoint, target, Hex{flags1}, flags2);
    *code = nullptr;
    *errors = nullptr;
    // Code, errors and the result are chosen separately, so a test can combine success with
    // messages, or success with no code. The caller releases whichever blobs it receives.
    if (active->options.compileCode)
        *code = new FakeBlob("code");
    if (active->options.compileErrors)
        *errors = new FakeBlob("errors");
    return active->options.compileResult;
}

HRESULT Fake_Preprocess(LPCVOID, SIZE_T length, LPCSTR sourceName, const D3D_SHADER_MACRO* defines,
                        ID3DInclude* include, ID3DBlob** text, ID3DBlob** errors)
{
    // Both blobs are made whatever the result, so even after a failure the caller has two
    // references to release.
    Record("D3DPreprocess", uint64_t{length}, sourceName, static_cast<const void*>(defines),
           include != nullptr ? "include" : "null");
    *text = new FakeBlob("text");
    *errors = new FakeBlob("errors");
    return active->options.preprocessResult;
}

// Filled by position: the order has to match the fields of D3D11Runtime.
const D3D11Runtime kFakeRuntime = {Fake_Create_Factory, Fake_Create_Device, Fake_Compile, Fake_Preprocess};

} // namespace

// Puts the fake table in place and keeps what Select_D3D11_Runtime returned, so that the
// destructor can hand it back.
Runtime::Runtime(Options chosen) : options(std::move(chosen)), before(Select_D3D11_Runtime(&kFakeRuntime))
{
    active = this;
}

Runtime::~Runtime()
{
    // From here on, newly requested entry points are no longer the fakes. Fake objects still alive
    // would detach into a dead Runtime, so releases must come first.
    Select_D3D11_Runtime(before);
    active = nullptr;
}

// Appends one slot to each of the three parallel lists. Slot number - 1 belongs to the object with
// that number, so the lists must grow together and entries must not be erased.
uint32_t Runtime::Attach(const void* primary, const void* secondary)
{
    ++live;
    pointers.push_back(primary);
    secondaryPointers.push_back(secondary);
    destroyed.push_back(0);
    return nextNumber++;
}

// Works by number alone. The slot stays so that later numbers keep their places, and the object's
// entry in `destroyed` rises from 0 to 1.
void Runtime::Detach(const void*, const void*, uint32_t number)
{
    --live;
    ++destroyed[number - 1];
    // A later object may reuse the address; forget this one's.
    pointers[number - 1] = nullptr;
    secondaryPointers[number - 1] = nullptr;
}

int Runtime::Destroyed(uint32_t number) const
{
    // Numbers count from 1, so 0 and numbers not yet given out are answered with 0 instead of
    // indexing outside the list.
    return number >= 1 && number <= destroyed.size() ? destroyed[number - 1] : 0;
}

uint32_t Runtime::Number_Of(const void* object) const
{
    // Must come before the search: slots of destroyed objects and absent second interfaces hold
    // null, and a null argument would match one of them.
    if (object == nullptr)
        return 0;
    for (size_t i = 0; i < pointers.size(); ++i) {
        // Either address identifies the object, so a device logged through its IDXGIDevice1
        // pointer has the same number as through ID3D11Device.
        if (pointers[i] == object || secondaryPointers[i] == object)
            return static_cast<uint32_t>(i + 1);
    }
    return 0;
}

std::string Runtime::Name(const void* object) const
{
    if (object == nullptr)
        return "null";
    uint32_t number = Number_Of(object);
    // Anything not registered, such as the address of a caller's variable, a description or an
    // object already destroyed, reads ptr.
    return number != 0 ? "#" + std::to_string(number) : "ptr";
}

void Runtime::Record(std::string line)
{
    // Stores the finished line as it is; the check for `recording` was made by the free Record
    // function.
    calls.push_back(std::move(line));
}

std::vector<std::string> Runtime::Calls_Starting(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // The prefix decides how narrow the match is: Draw also finds DrawIndexed and
        // DrawInstanced, while Draw( finds plain draws alone. An empty prefix returns the whole
        // log, in call order.
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    }
    return found;
}

} // namespace FakeD3D11
