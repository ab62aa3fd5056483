// Copies between surfaces and textures: Copy_Rects, Update_Texture, Copy_Scene_To_Texture, and the
// detail level of a texture's view.
#include <algorithm>
#include <cstring>
#include <vector>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Where a surface's pixels live on the GPU: its texture level or its own texture.
struct GpuPlace {
    // A null resource means that the surface has no usable GPU pixels; Copy_Rect then copies
    // nothing to or from the GPU.
    GpuTexture2D* resource = nullptr;
    uint32_t subresource = 0;
    CoreTexture* texture = nullptr; // the parent of a texture-level surface
};

// A surface's own texture made by an earlier device is never handed to the current one.
GpuPlace Gpu_Place(CoreSurface& surface, uint32_t deviceGeneration)
{
    // A texture level is taken as it is, without a generation check: Copy_Rects has already
    // revived the parent texture. The mip level serves directly as the subresource index.
    if (surface.parent != nullptr)
        return {surface.parent->texture.Get(), surface.level, surface.parent};
    if (!surface.ownTexture || surface.ownTexture->Get_Device_Generation() != deviceGeneration)
        return {};
    return {surface.ownTexture.Get(), 0, nullptr};
}

// Bytes of one pixel of a system-memory surface.
uint32_t Memory_Pixel_Bytes(const CoreSurface& surface)
{
    // The pitch gives the size directly: 256 bytes for 64 pixels is 4 bytes each. A zero width
    // would divide by zero, so the format answers then.
    return surface.width != 0 ? surface.pitch / surface.width
                              : Layout_Pixel_Bytes(Device_To_Engine_Format(surface.deviceFormat));
}

// Goes row by row because the two pitches may differ. rowBytes must fit in both pitches, and the
// two ranges must not overlap, as memcpy does not allow it.
void Copy_Rows(const uint8_t* source, uint32_t sourcePitch, uint8_t* destination, uint32_t destinationPitch,
               uint32_t rowBytes, uint32_t rows)
{
    for (uint32_t row = 0; row < rows; ++row) {
        std::memcpy(destination + static_cast<size_t>(row) * destinationPitch,
                    source + static_cast<size_t>(row) * sourcePitch, rowBytes);
    }
}

} // namespace

// Frees the system-memory copies of the levels named by the bit mask, because the GPU level is
// about to receive other pixels. Returns true when nothing was held. With copies on levels 0 and 2
// (mask 5) and a request for level 2 (mask 4), only level 2 is freed.
bool RenderCore::Drop_Level_Copies(CoreTexture& texture, uint32_t levels, const char* operation)
{
    const uint32_t held = texture.copyLevels & levels;
    // Tested before anything is freed, so one locked level refuses the whole request and leaves
    // all copies in place.
    if ((held & texture.lockedLevels) != 0) {
        // Freeing the copy would pull the memory from under whoever writes into it.
        logFormat(LogCategory::Client, LogLevel::Warn, "%s into a locked texture level skipped", operation);
        return false;
    }
    for (uint32_t index = 0; index < CORE_TEXTURE_MAX_LEVELS; ++index) {
        if ((held & (1u << index)) == 0)
            continue;
        CoreTextureLevel& level = texture.level[index];
        level.copy.reset();
        level.pitch = 0;
        level.lockedBefore = false;
    }
    texture.copyLevels &= ~held;
    texture.dirtyLevels &= ~held;
    return true;
}

// Clips the rectangle, then takes one of four routes by where each side keeps its pixels: memory
// to memory, memory to GPU, GPU to memory, or GPU to GPU. It expects Copy_Rects to have revived
// the parent textures and dropped the destination level's copy.
void RenderCore::Copy_Rect(CoreSurface& source, RECT rect, CoreSurface& destination, int32_t x, int32_t y)
{
    // Only the overlap of the rectangle with the source and, moved to (x, y), with the destination.
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, static_cast<LONG>(source.width));
    rect.bottom = std::min<LONG>(rect.bottom, static_cast<LONG>(source.height));
    // A negative target position cuts the same amount off the source: with x = -10 a rectangle
    // starting at 0 starts at 10 and lands at 0.
    if (x < 0) {
        rect.left -= x;
        x = 0;
    }
    if (y < 0) {
        rect.top -= y;
        y = 0;
    }
    // Runs after the shift above because it measures from the final left edge. With left 10, right
    // 100, x 0 and a destination 50 wide, right becomes min(100, 60), so 50 pixels are copied.
    rect.right = std::min<LONG>(rect.right, rect.left + static_cast<LONG>(destination.width) - x);
    rect.bottom = std::min<LONG>(rect.bottom, rect.top + static_cast<LONG>(destination.height) - y);
    // Clipping can leave nothing or even cross the edges; the unsigned conversions below would
    // turn a negative size into a huge one.
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    const uint32_t width = static_cast<uint32_t>(rect.right - rect.left);
    const uint32_t height = static_cast<uint32_t>(rect.bottom - rect.top);
    const uint32_t left = static_cast<uint32_t>(rect.left);
    const uint32_t top = static_cast<uint32_t>(rect.top);
    const uint32_t toX = static_cast<uint32_t>(x);
    const uint32_t toY = static_cast<uint32_t>(y);
    const GpuPlace from = Gpu_Place(source, state->deviceGeneration);
    const GpuPlace to = Gpu_Place(destination, state->deviceGeneration);

    if (source.pixels) {
        const uint32_t bytes = Memory_Pixel_Bytes(source);
        const uint8_t* corner =
            source.pixels.get() + static_cast<size_t>(top) * source.pitch + static_cast<size_t>(left) * bytes;
        if (destination.pixels) {
            if (Memory_Pixel_Bytes(destination) != bytes)
                return; // rows of another pixel size would overrun
            Copy_Rows(corner, source.pitch,
                      destination.pixels.get() + static_cast<size_t>(toY) * destination.pitch +
                          static_cast<size_t>(toX) * bytes,
                      destination.pitch, width * bytes, height);
            return;
        }
        if (to.resource == nullptr || (to.texture == nullptr && destination.ownTexture))
            return; // staging: not updatable
        // Right, bottom and back are exclusive in a box, so the depth range 0 to 1 is the single
        // slice of a 2D texture.
        const GPU_BOX region = {toX, toY, 0, toX + width, toY + height, 1};
        // Pixel index in the destination, used only for the trace: row 2, column 3 of a 256-wide
        // surface is 515.
        const uint32_t position = toY * destination.width + toX;
        // An expanded texture holds 4 bytes per pixel on the GPU while the surface still has its
        // legacy layout, so the pixels are converted into a tightly packed buffer before the
        // upload.
        if (to.texture != nullptr && to.texture->expanded) {
            std::vector<uint8_t> expanded(static_cast<size_t>(width) * 4 * height);
            if (!Expand_Legacy_Pixels(Device_To_Engine_Format(to.texture->deviceFormat), corner, source.pitch,
                                      expanded.data(), width * 4, width, height)) {
                return;
            }
            Call().UpdateSubresource(to.resource, to.subresource, &region, expanded.data(), width * 4, 0);
            UploadTrace::Record_Rows("copy", to.resource, position, expanded.data(), width * 4, height, width * 4,
                                     false);
            return;
        }
        Call().UpdateSubresource(to.resource, to.subresource, &region, corner, source.pitch, 0);
        UploadTrace::Record_Rows("copy", to.resource, position, corner, width * bytes, height, source.pitch, false);
        return;
    }

    if (from.resource == nullptr)
        return;
    if (destination.pixels) {
        const uint32_t bytes = Memory_Pixel_Bytes(destination);
        uint8_t* target =
            destination.pixels.get() + static_cast<size_t>(toY) * destination.pitch + static_cast<size_t>(toX) * bytes;
        if (from.texture != nullptr && from.texture->expanded) {
            // Only the level's copy in the device format holds pixels of a size the destination can take.
            const CoreTextureLevel* level =
                source.level < CORE_TEXTURE_MAX_LEVELS ? &from.texture->level[source.level] : nullptr;
            const uint32_t copyBytes = Layout_Pixel_Bytes(Device_To_Engine_Format(from.texture->deviceFormat));
            // The copy must exist and match the destination's pixel size; otherwise the row copy
            // would read or write beyond its rows.
            if (level == nullptr || !level->copy || copyBytes != bytes)
                return;
            Copy_Rows(level->copy.get() + static_cast<size_t>(top) * level->pitch + static_cast<size_t>(left) * bytes,
                      level->pitch, target, destination.pitch, width * bytes, height);
            return;
        }
        // GPU rows of an expanded format are B8G8R8A8, not the surface's pixels: nothing to copy.
        const uint32_t engineFormat = Device_To_Engine_Format(destination.deviceFormat);
        if (bytes != Layout_Pixel_Bytes(engineFormat) || Needs_Pixel_Expansion(engineFormat))
            return;
        // The CPU reads GPU pixels through a staging texture, which is made just as large as the
        // clipped rectangle and lives only for this call.
        const GPU_TEXTURE2D_DESC desc =
            Texture_Desc(width, height, destination.gpuFormat, 1, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ);
        GpuRef<GpuTexture2D> staging;
        if (FAILED(state->device->CreateTexture2D(&desc, nullptr, staging.Put())) || !staging)
            return;
        const GPU_BOX region = {left, top, 0, left + width, top + height, 1};
        Call().CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, from.resource, from.subresource, &region);
        GPU_MAPPED_SUBRESOURCE mapped = {};
        // Mapping for read waits until the GPU has finished the copy above, so this route stalls
        // the caller.
        if (FAILED(Call().Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped)) || mapped.pData == nullptr)
            return;
        // The driver chooses RowPitch, which can be larger than the row itself, so it must not be
        // replaced by width * bytes.
        Copy_Rows(static_cast<const uint8_t*>(mapped.pData), mapped.RowPitch, target, destination.pitch, width * bytes,
                  height);
        Call().Unmap(staging.Get(), 0);
        return;
    }
    if (to.resource == nullptr)
        return;
    const GPU_BOX region = {left, top, 0, left + width, top + height, 1};
    Call().CopySubresourceRegion(to.resource, to.subresource, toX, toY, 0, from.resource, from.subresource, &region);
    UploadTrace::Record_Copy("copy", to.resource, toY * destination.width + toX, from.resource);
}

// Null rects means the whole source, null points means that every rectangle goes to (0, 0), and a
// count of 0 still makes one copy.
void RenderCore::Copy_Rects(CoreSurface* source, const RECT* rects, uint32_t count, CoreSurface* destination,
                            const YY3DPoint* points)
{
    if (source == nullptr || destination == nullptr || state->context == nullptr)
        return;
    // Reviving comes first because the pixels of a parent texture can belong to an earlier device;
    // the later steps use its GPU texture directly.
    if ((source->parent != nullptr && Revive_Texture(source->parent) != YY3D_OK) ||
        (destination->parent != nullptr && Revive_Texture(destination->parent) != YY3D_OK)) {
        return;
    }
    // Done once for the level, before any rectangle: if the level is locked, no rectangle is
    // copied at all.
    if (destination->parent != nullptr && destination->level < CORE_TEXTURE_MAX_LEVELS &&
        !Drop_Level_Copies(*destination->parent, 1u << destination->level, "Copy_Rects")) {
        return;
    }
    const uint32_t rectangles = count != 0 ? count : 1;
    for (uint32_t i = 0; i < rectangles; ++i) {
        const RECT rect = rects != nullptr
                              ? rects[i]
                              : RECT{0, 0, static_cast<LONG>(source->width), static_cast<LONG>(source->height)};
        const YY3DPoint point = points != nullptr ? points[i] : YY3DPoint{0, 0};
        if (rect.left >= rect.right || rect.top >= rect.bottom)
            continue;
        Copy_Rect(*source, rect, *destination, point.x, point.y);
    }
}

// Copies all levels in one call. CopyResource needs two different textures of equal size, level
// count and compatible format; this method doesn't compare them, so the caller has to.
void RenderCore::Update_Texture(CoreTexture* source, CoreTexture* destination)
{
    if (source == nullptr || destination == nullptr || state->context == nullptr)
        return;
    if (Revive_Texture(source) != YY3D_OK || Revive_Texture(destination) != YY3D_OK)
        return;
    // The mask names levels 0 to 15 because the whole destination is overwritten, not one level.
    if (!Drop_Level_Copies(*destination, 0xFFFFu, "Update_Texture"))
        return;
    Call().CopyResource(destination->texture.Get(), source->texture.Get());
    UploadTrace::Record_Copy("update", destination->texture.Get(), 0, source->texture.Get());
}

// Copies the current render target into level 0 of the texture: the override's texture level if
// one is set, else the scene converted to the display format. Returns false when there is no
// source or the two don't match.
bool RenderCore::Copy_Scene_To_Texture(CoreTexture* texture)
{
    RenderCoreState& s = *state;
    if (texture == nullptr || s.context == nullptr || Revive_Texture(texture) != YY3D_OK || !texture->texture) {
        return false;
    }
    GpuTexture2D* source = nullptr;
    uint32_t format = 0;
    uint32_t level = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    const bool fromOverride = s.targetOverride != nullptr;
    if (fromOverride) {
        CoreTexture* parent = s.targetOverride->parent;
        // An override surface without a parent texture is not supported as a source.
        if (parent == nullptr || !parent->texture)
            return false;
        source = parent->texture.Get();
        format = parent->gpuFormat;
        level = s.targetOverride->level;
        width = s.targetOverride->width;
        height = s.targetOverride->height;
    } else {
        source = Convert_Scene_To_Display_Format(false);
        if (source == nullptr)
            return false;
        format = GPU_FORMAT_B8G8R8A8_UNORM;
        width = s.defaultTarget != nullptr ? s.defaultTarget->width : s.requestedWidth;
        height = s.defaultTarget != nullptr ? s.defaultTarget->height : s.requestedHeight;
    }
    // A region copy neither scales nor converts, so size and format have to be identical.
    if (texture->width != width || texture->height != height || texture->gpuFormat != format)
        return false;
    const GPU_BOX region = {0, 0, 0, width, height, 1};
    // With an override the whole level is copied; the converted scene is limited to the default
    // target's size, as its texture is not checked against that size here.
    Call().CopySubresourceRegion(texture->texture.Get(), 0, 0, 0, 0, source, level, fromOverride ? nullptr : &region);
    UploadTrace::Record_Copy("scene", texture->texture.Get(), 0, source);
    return true;
}

// Changes the detail by building a new view that starts at the requested level; the texture itself
// stays as it is.
void RenderCore::Set_Texture_LOD(CoreTexture* texture, uint32_t level)
{
    RenderCoreState& s = *state;
    if (texture == nullptr || s.device == nullptr || Revive_Texture(texture) != YY3D_OK || texture->levels == 0)
        return;
    GPU_TEXTURE2D_DESC desc = {};
    texture->texture->GetDesc(&desc);
    // A shader view can only be made of a texture created with this bind flag.
    if ((desc.BindFlags & D3D11_BIND_SHADER_RESOURCE) == 0)
        return;
    // Clamped so that at least one level stays visible: with 5 levels, level 2 gives a view of 3
    // levels from 2 on, and level 9 gives only level 4.
    const uint32_t mostDetailed = std::min(level, texture->levels - 1);
    GPU_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
    viewDesc.Format = texture->gpuFormat;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MostDetailedMip = mostDetailed;
    viewDesc.Texture2D.MipLevels = texture->levels - mostDetailed;
    GpuRef<GpuShaderResourceView> view;
    // The new view is built in a local reference, so a failure leaves the texture with its old,
    // working view.
    if (FAILED(s.device->CreateShaderResourceView(texture->texture.Get(), &viewDesc, view.Put())) || !view)
        return;
    texture->view = std::move(view); // the old view is released
}
