// Resource records: creation of textures, buffers and image surfaces, descriptions, every kind of
// lock, reference counts, the re-creation of records after a new device, and the capabilities.
#include <algorithm>
#include <cstring>
#include <vector>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/CapabilitySink.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// 0 vertex, 1 index: the kind of copy that keeps a buffer's bytes for the shadow casters.
uint32_t Shadow_Buffer_Kind(const CoreBuffer& buffer)
{
    // Any buffer without the index bind flag counts as a vertex buffer, including one with no
    // flags at all.
    return (buffer.bindFlags & D3D11_BIND_INDEX_BUFFER) != 0 ? 1 : 0;
}

// Bits of the caller's usage word, not values of D3D11_USAGE; the creation methods translate them
// into Direct3D 11 usage and bind flags.
constexpr uint32_t USAGE_RENDER_TARGET = 0x1;
constexpr uint32_t USAGE_DYNAMIC = 0x200;

uint32_t Level_Bit(uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++. Level 3 gives 8; level 32 gives
    // 0, which leaves every mask unchanged and tests as not set.
    return level < 32 ? 1u << level : 0u;
}

// The device format a locked pointer moves by: the texture's own for expanded textures (their CPU
// copies hold it), else that of the GPU format.
uint32_t Lock_Engine_Format(const CoreTexture& texture)
{
    return Device_To_Engine_Format(texture.expanded ? texture.deviceFormat
                                                    : Legacy_From_Dxgi_Format(texture.gpuFormat));
}

// Moves a locked pointer from the level's origin to the rectangle's corner.
void Move_To_Corner(YY3DLockedRect* locked, const RECT& rect, uint32_t engineFormat)
{
    uint32_t left = static_cast<uint32_t>(rect.left);
    uint32_t top = static_cast<uint32_t>(rect.top);
    // Block formats are addressed in blocks of 4 x 4 pixels, and their pitch spans one row of
    // blocks. A corner at left 8, top 4 lies two blocks along in the second block row; a corner
    // inside a block rounds down to that block's start.
    if (engineFormat >= YY3D_FORMAT_DXT1 && engineFormat <= YY3D_FORMAT_BC7) {
        left /= 4;
        top /= 4;
    }
    locked->bits = static_cast<uint8_t*>(locked->bits) +
                   static_cast<size_t>(top) * static_cast<uint32_t>(locked->pitch) +
                   static_cast<size_t>(left) * Lock_Pixel_Size(engineFormat);
}

bool Rect_Inside(const RECT& rect, uint32_t width, uint32_t height)
{
    // The signs are tested before the casts, since a negative edge would turn into a huge unsigned
    // number. Right and bottom are exclusive, so they may equal the size, and an empty rectangle
    // passes.
    return rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom &&
           static_cast<uint32_t>(rect.right) <= width && static_cast<uint32_t>(rect.bottom) <= height;
}

// Initial data for every level of a texture filled with one byte: one block of the largest level's
// size that all levels point at. Empty when the format has no byte size.
struct FillData {
    // The entries in levels point into this vector's memory: it must not be resized after they are
    // made and must live until the texture has been created.
    std::vector<uint8_t> bytes;
    std::vector<GPU_SUBRESOURCE_DATA> levels;
};

bool Make_Fill_Data(const GPU_TEXTURE2D_DESC& desc, int fill, FillData* data)
{
    // Bytes per block for block formats, bytes per pixel for the others.
    const uint32_t bytes = Is_Block_Format(desc.Format)
                               ? Lock_Pixel_Size(Device_To_Engine_Format(Legacy_From_Dxgi_Format(desc.Format)))
                               : Gpu_Pixel_Bytes(desc.Format);
    // A negative fill byte means that no filling is wanted; the callers then create the texture
    // without initial data.
    if (fill < 0 || bytes == 0)
        return false;
    uint32_t levels = desc.MipLevels;
    // A level count of 0 asks for the full chain, so its length is worked out here. For 256 x 64
    // the larger side is halved from 256 to 1 in eight steps, which makes 9 levels.
    if (levels == 0) {
        levels = 1;
        for (uint32_t size = std::max(desc.Width, desc.Height); size > 1; size /= 2)
            ++levels;
    }
    const uint32_t pitch =
        Is_Block_Format(desc.Format) ? Packed_Block_Pitch(desc.Format, desc.Width) : desc.Width * bytes;
    // Level 0 is the largest and all bytes are equal, so each smaller level can read from the
    // start of the same block with its own pitch. At 4 bytes per pixel and width 256, level 0 has
    // a pitch of 1024 and level 1 of 512.
    data->bytes.assign(static_cast<size_t>(pitch) * Level_Rows(desc.Format, desc.Height), static_cast<uint8_t>(fill));
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t width = Level_Size(desc.Width, level);
        const uint32_t levelPitch =
            Is_Block_Format(desc.Format) ? Packed_Block_Pitch(desc.Format, width) : width * bytes;
        data->levels.push_back({data->bytes.data(), levelPitch, 0});
    }
    return true;
}

} // namespace

// ---- 56 to 63: creation and descriptions ----

YY3DResult RenderCore::Make_Texture_Objects(CoreTexture& t, uint32_t levels)
{
    RenderCoreState& s = *state;
    const bool renderTarget = (t.usage & USAGE_RENDER_TARGET) != 0;
    GPU_TEXTURE2D_DESC desc =
        Texture_Desc(t.width, t.height, t.gpuFormat, 1, t.dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT,
                     D3D11_BIND_SHADER_RESOURCE | (renderTarget ? D3D11_BIND_RENDER_TARGET : 0u),
                     t.dynamic ? D3D11_CPU_ACCESS_WRITE : 0u);
    // Direct3D 11 accepts a dynamic texture only with a single level, so the caller's count is
    // dropped for those.
    desc.MipLevels = t.dynamic ? 1 : levels;
    FillData fill;
    const bool filled = !renderTarget && Make_Fill_Data(desc, UploadTrace::Get_Fill_Byte(), &fill);

    // Everything is built in locals and moved into the record once all of it exists, so a failure
    // leaves the record's fields as they were.
    GpuRef<GpuTexture2D> texture;
    GpuRef<GpuShaderResourceView> view;
    GpuRef<GpuRenderTargetView> targetView;
    HRESULT result = s.device->CreateTexture2D(&desc, filled ? fill.levels.data() : nullptr, texture.Put());
    if (SUCCEEDED(result) && texture)
        result = s.device->CreateShaderResourceView(texture.Get(), nullptr, view.Put());
    if (SUCCEEDED(result) && renderTarget) {
        result = s.device->CreateRenderTargetView(texture.Get(), nullptr, targetView.Put());
    }
    if (FAILED(result))
        return result;
    // A call can report success and still leave no object, which counts as a failure too. The
    // target view is demanded only of render targets.
    if (!texture || !view || (renderTarget && !targetView))
        return E_FAIL;
    texture->GetDesc(&desc); // a level count of 0 became the full chain
    t.texture = std::move(texture);
    t.view = std::move(view);
    t.targetView = std::move(targetView);
    // The staging texture matched the old GPU texture, so the next lock that needs one makes it
    // anew. Its mappings end with it, which is why both masks are cleared; copyLevels stays,
    // because the CPU copies outlive the GPU objects.
    t.staging.Reset();
    t.levels = desc.MipLevels;
    t.width = desc.Width;
    t.height = desc.Height;
    t.mappedLevels = t.writtenLevels = 0;
    // Revive_Texture compares this stamp with the device's current generation to tell whether the
    // record is stale.
    t.deviceGeneration = t.texture->Get_Device_Generation();
    UploadTrace::Forget(t.texture.Get());
    return YY3D_OK;
}

YY3DResult RenderCore::Create_Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                      uint32_t pool, CoreTexture** texture)
{
    RenderCoreState& s = *state;
    if (texture == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *texture = nullptr;
    if (s.device == nullptr)
        return YY3D_ERR_INVALIDCALL;
    // Only level 0 is measured. A format without a known byte size counts as one byte per pixel,
    // so the limit still bounds its width and height.
    const uint32_t gpuFormat = Dxgi_From_Legacy_Format(format);
    // Sizes are counted in 64 bits: 16384 × 16384 × 4 bytes does not fit in 32.
    const uint64_t bytes = Is_Block_Format(gpuFormat)
                               ? uint64_t(Packed_Block_Pitch(gpuFormat, width)) * Level_Rows(gpuFormat, height)
                               : uint64_t(width) * height * std::max(1u, Gpu_Pixel_Bytes(gpuFormat));
    if (bytes > MAX_RESOURCE_BYTES)
        return YY3D_ERR_INVALIDCALL;
    // The unique_ptr frees the record if the GPU objects cannot be made. On success the caller
    // receives it with the one reference it starts with and gives that back through
    // Release_Texture.
    auto record = std::make_unique<CoreTexture>();
    record->gpuFormat = gpuFormat;
    record->width = width;
    record->height = height;
    record->usage = usage;
    record->pool = pool;
    record->dynamic = (usage & USAGE_DYNAMIC) != 0;
    record->deviceFormat = format;
    record->expanded = Needs_Pixel_Expansion(Device_To_Engine_Format(format));
    const YY3DResult result = Make_Texture_Objects(*record, levels);
    if (result != YY3D_OK)
        return result;
    *texture = record.release();
    return YY3D_OK;
}

CoreTexture* RenderCore::Create_Texture_Variant(CoreTexture* texture, uint32_t houseColour)
{
    // Only the low 24 bits are colour, and 0 stands for none. 0xFF000000 is therefore refused just
    // like 0, and a source without GPU objects cannot be shared.
    if (texture == nullptr || !texture->texture || !texture->view || (houseColour & 0xFFFFFF) == 0)
        return nullptr;
    CoreTexture* variant = new CoreTexture;
    // No pixels are copied: both records hold references to the same GPU texture and view, so
    // either may be released first. CPU copies, the staging texture and the lock masks are not
    // taken over.
    variant->texture = GpuRef<GpuTexture2D>::Share(texture->texture.Get());
    variant->view = GpuRef<GpuShaderResourceView>::Share(texture->view.Get());
    variant->gpuFormat = texture->gpuFormat;
    variant->width = texture->width;
    variant->height = texture->height;
    variant->levels = texture->levels;
    variant->usage = texture->usage; // the dynamic flag stays with the source
    variant->pool = texture->pool;
    variant->deviceFormat = texture->deviceFormat;
    variant->expanded = texture->expanded;
    variant->houseColour = houseColour & 0xFFFFFF;
    // Taken from the source and not from the device, so a variant of a stale texture is stale as
    // well.
    variant->deviceGeneration = texture->deviceGeneration;
    return variant;
}

YY3DResult RenderCore::Revive_Texture(CoreTexture* texture)
{
    RenderCoreState& s = *state;
    if (texture == nullptr || s.device == nullptr || s.context == nullptr)
        return YY3D_ERR_INVALIDCALL;
    // The common case. Lock_Texture_Level comes through here at every lock, so a current record
    // must cost no more than this comparison.
    if (texture->texture && texture->deviceGeneration == s.deviceGeneration)
        return YY3D_OK;
    texture->targetView.Reset();
    texture->view.Reset();
    texture->texture.Reset();
    // These pointers led into mappings of the old device; an unlock that wrote a packed copy back
    // through them would hit memory that is gone. The packed copies themselves stay, since a
    // caller may still be writing into one.
    for (CoreTextureLevel& level : texture->level)
        level.mappedBits = nullptr;
    // The levels field already holds the real count, because the first creation replaced a 0 with
    // the length of the full chain.
    const YY3DResult result = Make_Texture_Objects(*texture, texture->levels);
    if (result != YY3D_OK)
        return result;
    // Levels held in CPU memory come back whole; the others are written again by their owners.
    for (uint32_t index = 0; index < std::min(texture->levels, CORE_TEXTURE_MAX_LEVELS); ++index) {
        // The loop stops at the size of the level array, as a texture may have more levels than
        // are tracked.
        CoreTextureLevel& level = texture->level[index];
        if (!level.copy)
            continue;
        const uint32_t width = Level_Size(texture->width, index);
        const uint32_t height = Level_Size(texture->height, index);
        // The copy holds device-format pixels while the GPU texture has 4 bytes per pixel, so the
        // level is converted into a temporary with rows of width * 4 bytes.
        if (texture->expanded) {
            std::vector<uint8_t> expanded(static_cast<size_t>(width) * 4 * height);
            Expand_Legacy_Pixels(Device_To_Engine_Format(texture->deviceFormat), level.copy.get(), level.pitch,
                                 expanded.data(), width * 4, width, height);
            Call().UpdateSubresource(texture->texture.Get(), index, nullptr, expanded.data(), width * 4, 0);
        } else {
            Call().UpdateSubresource(texture->texture.Get(), index, nullptr, level.copy.get(), level.pitch, 0);
        }
    }
    // Every copy has just gone up in full, so no rectangle is owed any more. Lock_Level_Copy sets
    // new ones only after this method has returned.
    texture->dirtyLevels = 0;
    return YY3D_OK;
}

// ---- 57, 58, 72 to 75, 78, 79: vertex and index buffers ----

YY3DResult RenderCore::Make_Gpu_Buffer(CoreBuffer& buffer, bool withShadow)
{
    RenderCoreState& s = *state;
    GPU_BUFFER_DESC desc = {};
    desc.ByteWidth = buffer.size;
    desc.Usage = buffer.dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT;
    desc.BindFlags = buffer.bindFlags;
    desc.CPUAccessFlags = buffer.dynamic ? D3D11_CPU_ACCESS_WRITE : 0u;
    const int fill = UploadTrace::Get_Fill_Byte();
    std::vector<uint8_t> filled;
    GPU_SUBRESOURCE_DATA initial = {};
    // The initial bytes come from the shadow if wanted and present, else from the fill byte, else
    // there are none. A dynamic buffer has no shadow, so after a new device its contents must be
    // written again.
    if (withShadow && buffer.shadow) {
        initial.pSysMem = buffer.shadow.get();
    } else if (fill >= 0) {
        filled.assign(buffer.size, static_cast<uint8_t>(fill));
        initial.pSysMem = filled.data();
    }
    GpuRef<GpuBuffer> made;
    const HRESULT result = s.device->CreateBuffer(&desc, initial.pSysMem != nullptr ? &initial : nullptr, made.Put());
    if (FAILED(result))
        return result;
    if (!made)
        return E_FAIL;
    // Replaced only after success. Any earlier mapping belonged to the old GPU buffer, so the lock
    // state is reset along with it.
    buffer.buffer = std::move(made);
    buffer.mapped = false;
    buffer.mappedBits = nullptr;
    buffer.deviceGeneration = buffer.buffer->Get_Device_Generation();
    UploadTrace::Forget(buffer.buffer.Get());
    return YY3D_OK;
}

YY3DResult RenderCore::Create_Buffer(uint32_t size, uint32_t usage, uint32_t bindFlags, CoreBuffer** buffer)
{
    if (buffer == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *buffer = nullptr;
    // Direct3D 11 has no buffers of zero bytes.
    if (state->device == nullptr || size == 0)
        return YY3D_ERR_INVALIDCALL;
    auto record = std::make_unique<CoreBuffer>();
    record->size = size;
    record->dynamic = (usage & USAGE_DYNAMIC) != 0;
    record->bindFlags = bindFlags;
    // Static buffers keep their bytes in CPU memory: locks hand out pointers into this shadow,
    // unlocks upload from it, and Revive_Buffer restores the GPU buffer from it. The parentheses
    // after the array size zero it.
    if (!record->dynamic) {
        record->shadow.reset(new uint8_t[size]());
        const int fill = UploadTrace::Get_Fill_Byte();
        if (fill >= 0)
            std::memset(record->shadow.get(), fill, size);
    }
    // With a fill byte set, the shadow already holds it, so shadow and GPU buffer start out equal.
    const YY3DResult result = Make_Gpu_Buffer(*record, UploadTrace::Get_Fill_Byte() >= 0);
    if (result != YY3D_OK)
        return result;
    *buffer = record.release();
    return YY3D_OK;
}

YY3DResult RenderCore::Create_Vertex_Buffer(uint32_t size, uint32_t usage, uint32_t vertexFormat, uint32_t pool,
                                            CoreBuffer** buffer)
{
    return Create_Buffer(size, usage, D3D11_BIND_VERTEX_BUFFER, buffer);
}

YY3DResult RenderCore::Create_Index_Buffer(uint32_t size, uint32_t usage, uint32_t indexFormat, uint32_t pool,
                                           CoreBuffer** buffer)
{
    return Create_Buffer(size, usage, D3D11_BIND_INDEX_BUFFER, buffer);
}

YY3DResult RenderCore::Revive_Buffer(CoreBuffer* buffer)
{
    RenderCoreState& s = *state;
    if (buffer == nullptr || s.device == nullptr)
        return YY3D_ERR_INVALIDCALL;
    if (buffer->buffer && buffer->deviceGeneration == s.deviceGeneration)
        return YY3D_OK;
    buffer->buffer.Reset();
    // Passing true brings a static buffer back with the contents of its shadow.
    return Make_Gpu_Buffer(*buffer, true);
}

YY3DResult RenderCore::Lock_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    RenderCoreState& s = *state;
    if (data == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *data = nullptr;
    // The sum is made in 64 bits: offset 16 with size 4294967290 would wrap to 10 in 32 bits and
    // pass. Only dynamic buffers set mapped, so a second lock before the unlock is refused for
    // them alone.
    if (buffer == nullptr || s.context == nullptr || offset > buffer->size || uint64_t(offset) + size > buffer->size ||
        buffer->mapped) {
        return YY3D_ERR_INVALIDCALL;
    }
    const YY3DResult revived = Revive_Buffer(buffer);
    if (revived != YY3D_OK)
        return revived;
    // Size 0 means everything from the offset on: 800 bytes for a buffer of 1000 locked at 200.
    const uint32_t lockedSize = size != 0 ? size : buffer->size - offset;
    // Has to come before a pointer is handed out, while the buffer still holds the bytes that the
    // casters used.
    Protect_Shadow_Buffer(buffer, offset, size, (flags & YY3D_LOCK_DISCARD) != 0, Shadow_Buffer_Kind(*buffer));
    if (!buffer->dynamic) {
        // No GPU call is needed here; Unlock_Buffer uploads this range from the shadow. Only one
        // range is remembered per buffer, so each lock should be followed by its unlock before the
        // next.
        buffer->lockedOffset = offset;
        buffer->lockedSize = lockedSize;
        *data = buffer->shadow.get() + offset;
        return YY3D_OK;
    }
    // Discard gives the buffer new memory with undefined contents. Any other lock is a
    // no-overwrite map, under which the caller must leave alone the bytes that the GPU may still
    // be reading from earlier draws.
    const bool discard = (flags & YY3D_LOCK_DISCARD) != 0;
    GPU_MAPPED_SUBRESOURCE mapped = {};
    const HRESULT result = Call().Map(buffer->buffer.Get(), 0,
                                      discard ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped);
    if (FAILED(result))
        return result;
    buffer->mapped = true;
    buffer->lockedOffset = offset;
    buffer->lockedSize = lockedSize;
    buffer->discard = discard;
    buffer->mappedBits = mapped.pData;
    // Only after a discard: then all of the old bytes are gone, whereas a no-overwrite lock would
    // destroy data that is still in use outside the locked range.
    const int fill = UploadTrace::Get_Fill_Byte();
    if (discard && fill >= 0)
        std::memset(mapped.pData, fill, buffer->size);
    *data = static_cast<uint8_t*>(mapped.pData) + offset;
    return YY3D_OK;
}

YY3DResult RenderCore::Unlock_Buffer(CoreBuffer* buffer, const char* name)
{
    RenderCoreState& s = *state;
    if (buffer == nullptr || s.context == nullptr)
        return YY3D_ERR_INVALIDCALL;
    if (buffer->deviceGeneration != s.deviceGeneration) {
        // Locked on an earlier device: its mapping went with it; the shadow reaches the new buffer at
        // the next lock.
        buffer->mapped = false;
        buffer->mappedBits = nullptr;
        return YY3D_OK;
    }
    const uint32_t offset = buffer->lockedOffset;
    const uint32_t size = buffer->lockedSize;
    if (!buffer->dynamic) {
        // A lock at the very end of the buffer with size 0 covers nothing and uploads nothing. For
        // buffers the box counts bytes along x, so offset 200 and size 800 cover 200 up to, not
        // including, 1000.
        if (size != 0) {
            const GPU_BOX region = {offset, 0, 0, offset + size, 1, 1};
            Call().UpdateSubresource(buffer->buffer.Get(), 0, &region, buffer->shadow.get() + offset, size, 0);
            UploadTrace::Record_Upload(name, buffer->buffer.Get(), offset, buffer->shadow.get() + offset, size, false);
        }
    } else if (buffer->mapped) {
        // Recorded before the unmap, because the mapped pointer is invalid afterwards.
        UploadTrace::Record_Upload(name, buffer->buffer.Get(), offset,
                                   static_cast<uint8_t*>(buffer->mappedBits) + offset, size, buffer->discard);
        Call().Unmap(buffer->buffer.Get(), 0);
        buffer->mapped = false;
        buffer->mappedBits = nullptr;
    }
    // With the size at 0, a second unlock of a static buffer uploads nothing.
    buffer->lockedSize = 0;
    return YY3D_OK;
}

void RenderCore::Release_Buffer(CoreBuffer* buffer)
{
    // The null test comes first, so null is accepted; only the call that takes the count to 0 goes
    // on.
    if (buffer == nullptr || --buffer->references != 0)
        return;
    // The last chance to keep the bytes for the casters, since the buffer is deleted below. It is
    // treated like a discard of the whole buffer.
    Protect_Shadow_Buffer(buffer, 0, 0, true, Shadow_Buffer_Kind(*buffer));
    // A mapping is ended only on the device that made it; one from an earlier device has gone with
    // that device.
    if (buffer->mapped && state->context != nullptr && buffer->deviceGeneration == state->deviceGeneration) {
        Call().Unmap(buffer->buffer.Get(), 0);
    }
    delete buffer;
}

CoreSurface* RenderCore::Create_Image_Surface(uint32_t width, uint32_t height, uint32_t format)
{
    RenderCoreState& s = *state;
    if (s.device == nullptr || width == 0 || height == 0)
        return nullptr;
    const uint32_t bytes = Layout_Pixel_Bytes(Device_To_Engine_Format(format));
    const uint32_t gpuFormat = Dxgi_From_Legacy_Format(format);
    // Formats with a byte size per pixel need no GPU object: the surface is a zeroed block of
    // system memory with tight rows.
    if (bytes != 0) {
        const uint64_t size = static_cast<uint64_t>(width) * height * bytes;
        // The product is made in 64 bits. Exactly 2^31 bytes still pass, such as 16384 x 32768 at
        // 4 bytes per pixel.
        if (size > (uint64_t(1) << 31))
            return nullptr;
        CoreSurface* surface = New_Surface();
        surface->pitch = width * bytes;
        surface->pixels.reset(new uint8_t[size]());
        surface->gpuFormat = gpuFormat;
        surface->deviceFormat = format;
        surface->width = width;
        surface->height = height;
        return surface;
    }
    // Compressed formats: a staging texture the surface owns.
    const GPU_TEXTURE2D_DESC desc = Texture_Desc(width, height, gpuFormat, 1, D3D11_USAGE_STAGING, 0,
                                                 D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE);
    // Staging textures can be mapped for reading and writing but never bound for drawing, which is
    // all that an image surface's locks need.
    GpuRef<GpuTexture2D> staging;
    if (FAILED(s.device->CreateTexture2D(&desc, nullptr, staging.Put())) || !staging)
        return nullptr;
    CoreSurface* surface = New_Surface();
    surface->ownTexture = std::move(staging);
    surface->gpuFormat = gpuFormat;
    surface->deviceFormat = format;
    surface->width = width;
    surface->height = height;
    return surface;
}

YY3DResult RenderCore::Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface)
{
    if (surface == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *surface = nullptr;
    if (texture == nullptr)
        return YY3D_ERR_INVALIDCALL;
    // The surface has no pixels of its own: locks and unlocks go on to the parent with this level
    // number, and the level is tested there. The reference taken here keeps the texture alive
    // until Release_Surface returns it.
    CoreSurface* made = New_Surface();
    made->parent = texture;
    ++texture->references;
    made->level = level;
    made->gpuFormat = texture->gpuFormat;
    made->width = Level_Size(texture->width, level);
    made->height = Level_Size(texture->height, level);
    made->deviceGeneration = texture->deviceGeneration;
    *surface = made;
    return YY3D_OK;
}

YY3DResult RenderCore::Get_Level_Desc(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc* desc)
{
    if (texture == nullptr || desc == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *desc = {};
    // The format given at creation, even when the GPU texture stores the pixels expanded.
    desc->format = texture->deviceFormat;
    desc->usage = texture->usage;
    desc->pool = texture->pool;
    desc->width = Level_Size(texture->width, level);
    desc->height = Level_Size(texture->height, level);
    return YY3D_OK;
}

YY3DResult RenderCore::Get_Surface_Desc(CoreSurface* surface, YY3DSurfaceDesc* desc)
{
    if (surface == nullptr || desc == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *desc = {};
    desc->width = surface->width;
    desc->height = surface->height;
    // Callers must see the format in which a lock hands out the bytes: the parent's device format
    // for expanded textures, the surface's own for system memory, and otherwise what the GPU
    // format corresponds to.
    if (surface->parent != nullptr && surface->parent->expanded) {
        desc->format = surface->parent->deviceFormat;
    } else if (surface->pixels && surface->deviceFormat != 0) {
        desc->format = surface->deviceFormat;
    } else {
        desc->format = Legacy_From_Dxgi_Format(surface->gpuFormat);
    }
    const bool target = surface->targetView || (surface->parent != nullptr && surface->parent->targetView);
    // 1 marks a render target, the same bit as USAGE_RENDER_TARGET, and 2 a depth surface. A
    // surface with both kinds of view reports 1.
    desc->usage = target ? 1u : surface->depthView ? 2u : 0u;
    return YY3D_OK;
}

uint32_t RenderCore::Get_Level_Count(CoreTexture* texture)
{
    return texture != nullptr ? texture->levels : 0;
}

// ---- 68 to 75: locks ----

YY3DResult RenderCore::Lock_Surface(CoreSurface* surface, YY3DLockedRect* locked, const RECT* rect, uint32_t flags)
{
    RenderCoreState& s = *state;
    if (surface == nullptr || locked == nullptr)
        return YY3D_ERR_INVALIDCALL;
    if (surface->parent != nullptr)
        return Lock_Texture_Level(surface->parent, surface->level, locked, rect, flags);
    // Locks the whole surface through a second call without a rectangle, then moves the pointer to
    // the corner. The pitch stays that of the whole surface, so stepping down a row works the same
    // way.
    if (rect != nullptr) {
        const YY3DResult result = Lock_Surface(surface, locked, nullptr, flags);
        if (result != YY3D_OK)
            return result;
        const uint32_t device =
            surface->deviceFormat != 0 ? surface->deviceFormat : Legacy_From_Dxgi_Format(surface->gpuFormat);
        const uint32_t engine = Device_To_Engine_Format(device);
        uint32_t left = static_cast<uint32_t>(rect->left);
        uint32_t top = static_cast<uint32_t>(rect->top);
        if (engine >= YY3D_FORMAT_DXT1 && engine <= YY3D_FORMAT_BC7) {
            left /= 4;
            top /= 4;
        }
        locked->bits = static_cast<uint8_t*>(locked->bits) + static_cast<size_t>(top) * locked->pitch +
                       static_cast<size_t>(left) * Lock_Pixel_Size(engine);
        return YY3D_OK;
    }
    // No state is set: the pixels do not move, so such locks may overlap and Unlock_Surface has
    // nothing to do for them.
    if (surface->pixels) {
        locked->pitch = static_cast<int32_t>(surface->pitch);
        locked->bits = surface->pixels.get();
        return YY3D_OK;
    }
    if (!surface->ownTexture || s.context == nullptr || surface->mapped ||
        surface->ownTexture->Get_Device_Generation() != s.deviceGeneration) {
        return YY3D_ERR_INVALIDCALL; // an own texture of an earlier device is gone with it
    }
    // READ_WRITE keeps the present contents visible, so a caller may change a few pixels and leave
    // the rest.
    const bool readOnly = (flags & YY3D_LOCK_READONLY) != 0;
    GPU_MAPPED_SUBRESOURCE mapped = {};
    const HRESULT result =
        Call().Map(surface->ownTexture.Get(), 0, readOnly ? D3D11_MAP_READ : D3D11_MAP_READ_WRITE, 0, &mapped);
    if (FAILED(result))
        return result;
    surface->mapped = true;
    // Cleared at each lock, so that a value from an earlier one cannot make Unlock_Surface copy
    // rows back after a read-only lock.
    surface->mappedBits = nullptr;
    surface->lockBits = readOnly ? nullptr : mapped.pData;
    if (!readOnly)
        UploadTrace::Begin_Lock(mapped.pData, 0, surface->ownTexture.Get(), mapped.RowPitch);
    locked->pitch = static_cast<int32_t>(mapped.RowPitch);
    locked->bits = mapped.pData;
    if (Is_Block_Format(surface->gpuFormat)) {
        // The driver may pad rows. With 8-byte blocks, 256 pixels are 64 blocks or 512 packed
        // bytes, while RowPitch may well be larger; if both agree, the mapped memory is handed out
        // directly.
        const uint32_t packedPitch = Packed_Block_Pitch(surface->gpuFormat, surface->width);
        if (mapped.RowPitch != packedPitch) {
            // Hand out the blocks packed row after row, as callers of a compressed surface expect.
            const uint32_t blockRows = (surface->height + 3) / 4;
            // Allocated once and kept for later locks, but filled again from the mapped rows each
            // time.
            if (!surface->packedCopy)
                surface->packedCopy.reset(new uint8_t[static_cast<size_t>(packedPitch) * blockRows]());
            for (uint32_t row = 0; row < blockRows; ++row) {
                std::memcpy(surface->packedCopy.get() + static_cast<size_t>(row) * packedPitch,
                            static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                            packedPitch);
            }
            // Only a write lock remembers the mapped rows; mappedBits staying null tells
            // Unlock_Surface that there is nothing to copy back.
            if (!readOnly) {
                surface->mappedBits = mapped.pData;
                surface->mappedPitch = mapped.RowPitch;
            }
            locked->pitch = static_cast<int32_t>(packedPitch);
            locked->bits = surface->packedCopy.get();
        }
    }
    return YY3D_OK;
}

YY3DResult RenderCore::Unlock_Surface(CoreSurface* surface)
{
    if (surface == nullptr)
        return YY3D_ERR_INVALIDCALL;
    if (surface->parent != nullptr)
        return Unlock_Texture_Level(surface->parent, surface->level);
    if (surface->pixels)
        return YY3D_OK;
    // Unlocking a surface that is not locked is an error here, unlike for surfaces in system
    // memory.
    if (!surface->mapped || state->context == nullptr)
        return YY3D_ERR_INVALIDCALL;
    if (surface->ownTexture->Get_Device_Generation() != state->deviceGeneration) {
        // Mapped on an earlier device: the mapping went with it.
        surface->mapped = false;
        surface->mappedBits = surface->lockBits = nullptr;
        return YY3D_OK;
    }
    // Must run before the unmap below, while mappedBits still leads to the staging texture. The
    // height is rounded up to whole blocks: 10 pixels make 3 block rows.
    if (surface->mappedBits != nullptr && surface->packedCopy) {
        const uint32_t packedPitch = Packed_Block_Pitch(surface->gpuFormat, surface->width);
        const uint32_t blockRows = (surface->height + 3) / 4;
        for (uint32_t row = 0; row < blockRows; ++row) {
            std::memcpy(static_cast<uint8_t*>(surface->mappedBits) + static_cast<size_t>(row) * surface->mappedPitch,
                        surface->packedCopy.get() + static_cast<size_t>(row) * packedPitch, packedPitch);
        }
    }
    if (surface->lockBits != nullptr) {
        // Recorded from the mapped rows, after a packed copy went back into them.
        const uint32_t rowBytes = Is_Block_Format(surface->gpuFormat)
                                      ? Packed_Block_Pitch(surface->gpuFormat, surface->width)
                                      : surface->width * Gpu_Pixel_Bytes(surface->gpuFormat);
        UploadTrace::End_Lock("surface", surface->lockBits, 0, rowBytes,
                              Level_Rows(surface->gpuFormat, surface->height));
    }
    surface->lockBits = nullptr;
    surface->mappedBits = nullptr;
    surface->mapped = false;
    Call().Unmap(surface->ownTexture.Get(), 0);
    return YY3D_OK;
}

YY3DResult RenderCore::Lock_Level_Copy(CoreTexture& t, uint32_t index, YY3DLockedRect* locked, const RECT* rect,
                                       bool readOnly)
{
    CoreTextureLevel& level = t.level[index];
    // A read-only lock leaves the dirty state alone, so its unlock uploads nothing.
    if (!readOnly) {
        const RECT whole = {0, 0, static_cast<LONG>(Level_Size(t.width, index)),
                            static_cast<LONG>(Level_Size(t.height, index))};
        const RECT& area = rect != nullptr ? *rect : whole;
        // The bit tells whether level.dirty holds a live rectangle; without it an old one would be
        // joined in. Two writes before an unlock are merged into their bounding box: {0, 0, 16,
        // 16} and {32, 8, 64, 24} become {0, 0, 64, 24}.
        if ((t.dirtyLevels & Level_Bit(index)) != 0) {
            level.dirty = {std::min(level.dirty.left, area.left), std::min(level.dirty.top, area.top),
                           std::max(level.dirty.right, area.right), std::max(level.dirty.bottom, area.bottom)};
        } else {
            level.dirty = area;
            t.dirtyLevels |= Level_Bit(index);
        }
    }
    // The pointer leads straight into the copy. The GPU texture is not touched until
    // Unlock_Texture_Level uploads the dirty rectangle.
    locked->pitch = static_cast<int32_t>(level.pitch);
    locked->bits = level.copy.get();
    if (rect != nullptr)
        Move_To_Corner(locked, *rect, Lock_Engine_Format(t));
    t.lockedLevels |= Level_Bit(index);
    return YY3D_OK;
}

bool RenderCore::Read_Back_Level(CoreTexture& t, uint32_t index)
{
    const uint32_t width = Level_Size(t.width, index);
    const uint32_t height = Level_Size(t.height, index);
    // With no byte size per pixel the rows cannot be laid out, so the method gives up and
    // Lock_Texture_Level goes on with an ordinary staging lock.
    const uint32_t bytes = Gpu_Pixel_Bytes(t.gpuFormat);
    const uint64_t size = uint64_t(width) * bytes * height;
    if (bytes == 0 || size > MAX_RESOURCE_BYTES)
        return false;
    // Copies all levels into the staging texture, so that texture must exist and none of its
    // levels may be mapped. Lock_Texture_Level tests both before it calls.
    Call().CopyResource(t.staging.Get(), t.texture.Get());
    GPU_MAPPED_SUBRESOURCE mapped = {};
    // Mapping for reading waits until the GPU has finished the copy, a stall that is paid once per
    // level because later locks use the CPU copy.
    if (FAILED(Call().Map(t.staging.Get(), index, D3D11_MAP_READ, 0, &mapped)) || mapped.pData == nullptr)
        return false;
    CoreTextureLevel& level = t.level[index];
    level.pitch = width * bytes;
    level.copy.reset(new uint8_t[size]);
    // Row by row, because the mapped rows may be padded while the copy's rows are tight.
    for (uint32_t row = 0; row < height; ++row) {
        std::memcpy(level.copy.get() + static_cast<size_t>(row) * level.pitch,
                    static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                    level.pitch);
    }
    Call().Unmap(t.staging.Get(), index);
    // From here on, locks of this level go to Lock_Level_Copy and unlocks upload from the copy
    // instead of going through the staging texture.
    t.copyLevels |= Level_Bit(index);
    return true;
}

YY3DResult RenderCore::Lock_Texture_Level(CoreTexture* texture, uint32_t index, YY3DLockedRect* locked,
                                          const RECT* rect, uint32_t flags)
{
    RenderCoreState& s = *state;
    if (locked == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *locked = {};
    if (texture == nullptr || s.device == nullptr || s.context == nullptr || index >= texture->levels) {
        return YY3D_ERR_INVALIDCALL;
    }
    CoreTexture& t = *texture;
    const uint32_t width = Level_Size(t.width, index);
    const uint32_t height = Level_Size(t.height, index);
    // Tested before the revival, so a bad rectangle costs no device work.
    if (rect != nullptr && !Rect_Inside(*rect, width, height))
        return YY3D_ERR_INVALIDCALL;
    // Comes before the masks are read, because making new GPU objects clears mappedLevels and
    // drops the staging texture.
    const YY3DResult revived = Revive_Texture(texture);
    if (revived != YY3D_OK)
        return revived;
    const bool readOnly = (flags & YY3D_LOCK_READONLY) != 0;
    const uint32_t bit = Level_Bit(index);
    // Levels past the array have no record. They can still be locked through the GPU, but without
    // a CPU copy, packed rows or trace pointer.
    const bool tracked = index < CORE_TEXTURE_MAX_LEVELS;

    if (t.expanded) {
        // Held in CPU memory in the device format, expanded into the GPU texture at unlock.
        const uint32_t bytes = Layout_Pixel_Bytes(Device_To_Engine_Format(t.deviceFormat));
        if (!tracked || bytes == 0)
            return YY3D_ERR_INVALIDCALL;
        CoreTextureLevel& level = t.level[index];
        // Made zeroed at the first lock and never replaced by later ones, so a pointer that was
        // handed out earlier stays valid.
        if (!level.copy) {
            const uint64_t size = uint64_t(width) * bytes * height;
            if (size > MAX_RESOURCE_BYTES)
                return YY3D_ERR_INVALIDCALL;
            level.copy.reset(new uint8_t[size]());
            level.pitch = width * bytes;
        }
        locked->pitch = static_cast<int32_t>(level.pitch);
        locked->bits = level.copy.get();
        if (rect != nullptr)
            Move_To_Corner(locked, *rect, Lock_Engine_Format(t));
        t.lockedLevels |= bit;
        return YY3D_OK;
    }
    if (tracked && (t.copyLevels & bit) != 0)
        return Lock_Level_Copy(t, index, locked, rect, readOnly);
    // Direct3D 11 allows one mapping of a level at a time. Expanded levels and CPU copies have
    // returned above, so their locks may overlap.
    if ((t.mappedLevels & bit) != 0)
        return YY3D_ERR_INVALIDCALL; // already locked through the GPU

    GPU_MAPPED_SUBRESOURCE mapped = {};
    if (t.dynamic) {
        // A discard leaves the level's old contents undefined, even when only a rectangle is asked
        // for.
        const HRESULT result = Call().Map(t.texture.Get(), index, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
        if (FAILED(result))
            return result;
        const int fill = UploadTrace::Get_Fill_Byte();
        // The size includes the padding at the row ends, as RowPitch times the rows spans the
        // whole mapping.
        if (fill >= 0)
            std::memset(mapped.pData, fill, static_cast<size_t>(mapped.RowPitch) * Level_Rows(t.gpuFormat, height));
        t.mappedLevels |= bit;
    } else {
        // The first write lock goes through the staging texture and sets lockedBefore; the second
        // one reads the level back. No level may be mapped then, as the read-back overwrites the
        // whole staging texture. Render targets and block formats stay with staging, and so does a
        // level whose read-back fails.
        CoreTextureLevel* level = tracked ? &t.level[index] : nullptr;
        // A level written a second time is read back once and lives in CPU memory from then on.
        if (!readOnly && level != nullptr && t.staging && !t.targetView && t.mappedLevels == 0 &&
            !Is_Block_Format(t.gpuFormat) && level->lockedBefore && Read_Back_Level(t, index)) {
            return Lock_Level_Copy(t, index, locked, rect, readOnly);
        }
        if (!readOnly && level != nullptr)
            level->lockedBefore = true;
        if (!t.staging) {
            // Starts from the GPU texture's own description, because CopyResource needs equal
            // sizes, formats and level counts. A staging texture may have no bind flags.
            GPU_TEXTURE2D_DESC desc = {};
            t.texture->GetDesc(&desc);
            desc.Usage = D3D11_USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
            desc.MiscFlags = 0;
            FillData fill;
            const bool filled = Make_Fill_Data(desc, UploadTrace::Get_Fill_Byte(), &fill);
            if (FAILED(s.device->CreateTexture2D(&desc, filled ? fill.levels.data() : nullptr, t.staging.Put())) ||
                !t.staging) {
                t.staging.Reset();
                return YY3D_ERR_OUTOFVIDEOMEMORY;
            }
            // Only a read-only lock fetches the texture's pixels. A write lock gets whatever the
            // staging texture holds, and the unlock copies the entire level back, so a writer must
            // not count on seeing the current pixels.
            if (readOnly)
                Call().CopyResource(t.staging.Get(), t.texture.Get());
        } else if (readOnly && t.mappedLevels == 0) {
            // Skipped while any level is mapped, since Direct3D 11 does not allow copying into a
            // mapped resource.
            Call().CopyResource(t.staging.Get(), t.texture.Get());
        }
        const HRESULT result =
            Call().Map(t.staging.Get(), index, readOnly ? D3D11_MAP_READ : D3D11_MAP_READ_WRITE, 0, &mapped);
        if (FAILED(result))
            return result;
        t.mappedLevels |= bit;
        // Marks the level for the copy to the GPU texture that Unlock_Texture_Level makes; a level
        // that was only read is never copied.
        if (!readOnly)
            t.writtenLevels |= bit;
        if (level != nullptr && Is_Block_Format(t.gpuFormat)) {
            const uint32_t packedPitch = Packed_Block_Pitch(t.gpuFormat, width);
            const uint32_t blockRows = Level_Rows(t.gpuFormat, height);
            if (mapped.RowPitch != packedPitch) {
                // Hand out the blocks packed row after row, as callers of a compressed level expect.
                if (!level->packed)
                    level->packed.reset(new uint8_t[static_cast<size_t>(packedPitch) * blockRows]);
                for (uint32_t row = 0; row < blockRows; ++row) {
                    std::memcpy(level->packed.get() + static_cast<size_t>(row) * packedPitch,
                                static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                                packedPitch);
                }
                // Null after a read-only lock, which keeps the unlock from writing the packed rows
                // back.
                level->mappedBits = readOnly ? nullptr : mapped.pData;
                level->mappedPitch = mapped.RowPitch;
                // From here the packed copy stands in for the mapping, so the code below hands it
                // out and traces it like mapped rows.
                mapped.pData = level->packed.get();
                mapped.RowPitch = packedPitch;
            }
        }
    }
    locked->pitch = static_cast<int32_t>(mapped.RowPitch);
    locked->bits = mapped.pData;
    if (!readOnly)
        UploadTrace::Begin_Lock(mapped.pData, 0, t.texture.Get(), mapped.RowPitch);
    // Records the level's origin; the move to the rectangle's corner comes after it, so the trace
    // at unlock covers the level from its first row.
    if (tracked)
        t.level[index].lockBits = mapped.pData;
    if (rect != nullptr)
        Move_To_Corner(locked, *rect, Lock_Engine_Format(t));
    t.lockedLevels |= bit;
    return YY3D_OK;
}

YY3DResult RenderCore::Unlock_Texture_Level(CoreTexture* texture, uint32_t index)
{
    RenderCoreState& s = *state;
    if (texture == nullptr || s.device == nullptr || s.context == nullptr || index >= texture->levels) {
        return YY3D_ERR_INVALIDCALL;
    }
    CoreTexture& t = *texture;
    const uint32_t bit = Level_Bit(index);
    const bool tracked = index < CORE_TEXTURE_MAX_LEVELS;
    const uint32_t width = Level_Size(t.width, index);
    const uint32_t height = Level_Size(t.height, index);
    // Cleared first, so the level counts as unlocked on every later path, including those that
    // return an error.
    t.lockedLevels &= ~bit;
    // A mapping of an earlier device went with it; the levels in CPU memory come back whole.
    if (t.deviceGeneration != s.deviceGeneration) {
        if (tracked)
            t.level[index].lockBits = nullptr;
        // The revival uploads the CPU copies whole, and with them what was just written into one.
        // Data written to a staging or dynamic mapping of the old device is lost.
        return Revive_Texture(texture);
    }

    // Read while the mapping, or the packed copy that stands in for it, still holds what the
    // caller wrote. Expanded levels and CPU copies are recorded at their uploads below.
    if (tracked && !t.expanded && (t.copyLevels & bit) == 0 && t.level[index].lockBits != nullptr) {
        const uint32_t rowBytes = Is_Block_Format(t.gpuFormat) ? Packed_Block_Pitch(t.gpuFormat, width)
                                                               : width * Gpu_Pixel_Bytes(t.gpuFormat);
        UploadTrace::End_Lock("texture", t.level[index].lockBits, 0, rowBytes, Level_Rows(t.gpuFormat, height));
        t.level[index].lockBits = nullptr;
    }

    if (t.dynamic) {
        if ((t.mappedLevels & bit) == 0)
            return YY3D_ERR_INVALIDCALL;
        Call().Unmap(t.texture.Get(), index);
        t.mappedLevels &= ~bit;
        return YY3D_OK;
    }
    if (t.expanded) {
        if (!tracked || !t.level[index].copy)
            return YY3D_ERR_INVALIDCALL;
        const CoreTextureLevel& level = t.level[index];
        // The whole level is converted at each unlock, as no dirty rectangle is kept for expanded
        // textures. A 256 x 128 level needs rows of 1024 bytes, 131072 in all.
        std::vector<uint8_t> expanded(static_cast<size_t>(width) * 4 * height);
        Expand_Legacy_Pixels(Device_To_Engine_Format(t.deviceFormat), level.copy.get(), level.pitch, expanded.data(),
                             width * 4, width, height);
        Call().UpdateSubresource(t.texture.Get(), index, nullptr, expanded.data(), width * 4, 0);
        UploadTrace::Record_Rows("texture", t.texture.Get(), 0, expanded.data(), width * 4, height, width * 4, false);
        return YY3D_OK;
    }
    if (tracked && (t.copyLevels & bit) != 0) {
        // No dirty bit means that the lock was read-only and the GPU texture is already up to
        // date.
        if ((t.dirtyLevels & bit) == 0)
            return YY3D_OK;
        // Cleared before the test for an empty rectangle, so the next write lock starts a new
        // rectangle in that case too.
        t.dirtyLevels &= ~bit;
        const CoreTextureLevel& level = t.level[index];
        const RECT& dirty = level.dirty;
        if (dirty.left >= dirty.right || dirty.top >= dirty.bottom)
            return YY3D_OK;
        const uint32_t bytes = Gpu_Pixel_Bytes(t.gpuFormat);
        // The source pointer must start at the rectangle's corner, while the box gives the place
        // in the texture. With a pitch of 1024 and 4 bytes per pixel, left 8 and top 2 give 2 *
        // 1024 + 32 = 2080.
        const uint32_t offset =
            static_cast<uint32_t>(dirty.top) * level.pitch + static_cast<uint32_t>(dirty.left) * bytes;
        const GPU_BOX region = {static_cast<uint32_t>(dirty.left),  static_cast<uint32_t>(dirty.top),    0,
                                static_cast<uint32_t>(dirty.right), static_cast<uint32_t>(dirty.bottom), 1};
        Call().UpdateSubresource(t.texture.Get(), index, &region, level.copy.get() + offset, level.pitch, 0);
        UploadTrace::Record_Rows("texture", t.texture.Get(), offset, level.copy.get() + offset,
                                 static_cast<uint32_t>(dirty.right - dirty.left) * bytes,
                                 static_cast<uint32_t>(dirty.bottom - dirty.top), level.pitch, false);
        return YY3D_OK;
    }
    if (!t.staging || (t.mappedLevels & bit) == 0)
        return YY3D_ERR_INVALIDCALL;
    if (tracked) {
        CoreTextureLevel& level = t.level[index];
        // Both are set only after a write lock that handed out packed rows. They go back at the
        // driver's pitch, before the unmap ends access to that memory.
        if (level.mappedBits != nullptr && level.packed) {
            const uint32_t packedPitch = Packed_Block_Pitch(t.gpuFormat, width);
            for (uint32_t row = 0; row < Level_Rows(t.gpuFormat, height); ++row) {
                std::memcpy(static_cast<uint8_t*>(level.mappedBits) + static_cast<size_t>(row) * level.mappedPitch,
                            level.packed.get() + static_cast<size_t>(row) * packedPitch, packedPitch);
            }
        }
        level.mappedBits = nullptr;
    }
    Call().Unmap(t.staging.Get(), index);
    t.mappedLevels &= ~bit;
    // The staging texture cannot be copied from while a level is mapped, so the copies wait for
    // the last unlock. With levels 0 and 1 locked for writing, unlocking 0 leaves mappedLevels at
    // 2 and copies nothing; unlocking 1 then copies both.
    if (t.mappedLevels == 0 && t.writtenLevels != 0) {
        // The mask has 32 bits, so no higher level can be marked in it.
        for (uint32_t level = 0; level < std::min(t.levels, 32u); ++level) {
            if ((t.writtenLevels & Level_Bit(level)) != 0) {
                Call().CopySubresourceRegion(t.texture.Get(), level, 0, 0, 0, t.staging.Get(), level, nullptr);
            }
        }
        t.writtenLevels = 0;
    }
    return YY3D_OK;
}

YY3DResult RenderCore::Lock_Vertex_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                          uint32_t flags)
{
    return Lock_Buffer(buffer, offset, size, data, flags);
}

YY3DResult RenderCore::Unlock_Vertex_Buffer(CoreBuffer* buffer)
{
    return Unlock_Buffer(buffer, "vb");
}

YY3DResult RenderCore::Lock_Index_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                         uint32_t flags)
{
    return Lock_Buffer(buffer, offset, size, data, flags);
}

YY3DResult RenderCore::Unlock_Index_Buffer(CoreBuffer* buffer)
{
    return Unlock_Buffer(buffer, "ib");
}

// ---- 76, 77, 83, 84: references ----

void RenderCore::Add_Ref_Surface(CoreSurface* surface)
{
    // The counts are plain integers, not atomic ones, so calls for the same record must not run on
    // two threads at once.
    if (surface != nullptr)
        ++surface->references;
}

void RenderCore::Add_Ref_Texture(CoreTexture* texture)
{
    if (texture != nullptr)
        ++texture->references;
}

void RenderCore::Release_Surface(CoreSurface* surface)
{
    if (surface == nullptr || --surface->references != 0)
        return;
    // Only a mapping made on the current device may be ended; system-memory surfaces and texture
    // levels have no own texture and skip this.
    if (surface->mapped && surface->ownTexture && state->context != nullptr &&
        surface->ownTexture->Get_Device_Generation() == state->deviceGeneration) {
        Call().Unmap(surface->ownTexture.Get(), 0);
    }
    // targetOverride holds no reference of its own, so it must be cleared here or it would point
    // at freed memory.
    if (surface == state->targetOverride)
        state->targetOverride = nullptr;
    // Returns the reference taken in Get_Surface_Level, which may delete the texture. Surfaces
    // without a parent pass null, which Release_Texture accepts.
    Release_Texture(surface->parent);
    delete surface; // its views, textures and pixels go with it
}

void RenderCore::Release_Texture(CoreTexture* texture)
{
    if (texture == nullptr || --texture->references != 0)
        return;
    // The record drops its own references to the GPU objects; a texture that is shared with a
    // variant lives on until the variant goes as well.
    delete texture;
}

// ---- 94, 97, 101 ----

uint64_t RenderCore::Get_Available_Texture_Memory()
{
    return state->output != nullptr ? state->output->Get_Available_Video_Memory() : 0;
}

void RenderCore::Fill_Caps()
{
    if (capabilitySink == nullptr)
        return;
    // The values are told apart only by their position, so an entry must not be moved or left out.
    // C++ would fill a list that is too short with zeros at the end, without an error.
    static const uint32_t CAPS[DEVICE_CAPS_VALUE_COUNT] = {1,     0,  0, 0, 1, 1, 1024, 1024, 8,        16384,
                                                           16384, 16, 1, 1, 1, 1, 1,    0,    65535999, 128};
    capabilitySink->Set_Device_Caps(CAPS);
    for (uint32_t format = 0; format < YY3D_FORMAT_COUNT; ++format) {
        // Formats 0 and 1 are always reported as unsupported. The others count as supported when
        // they map to a GPU format; the device itself is not asked.
        capabilitySink->Set_Format_Support(format, format > 1 && Dxgi_From_Engine_Format(format) != GPU_FORMAT_UNKNOWN);
    }
}
