// Device layer resources: texture creation with the out-of-memory retry, the missing texture,
// render-target switching with the remembered default target, and the texture trackers.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Owns the trackers, so erasing an entry deletes its tracker. Entries stay in the order they were
// added, which is also the order of release and recreation. The functions below follow each
// tracker's texture pointer without a test, so a tracker must be removed before its texture goes
// away.
std::vector<std::unique_ptr<TextureTrackerClass>> trackers;

// Takes the pointer by reference and clears it even when nothing could be released, so a second
// call on the same variable does nothing.
void Release_Surface_Reference(RenderBackend* backend, CoreSurface*& surface)
{
    if (surface != nullptr && backend != nullptr)
        backend->Release_Surface(surface);
    surface = nullptr;
}

// Level `level` becomes the 2 × 2 box filter of the level above (both 32-bit texels).
YY3DResult Box_Filter_Level(RenderBackend& backend, CoreTexture* texture, uint32_t level, uint32_t width,
                            uint32_t height)
{
    YY3DLockedRect source = {};
    YY3DLockedRect destination = {};
    // The source is level - 1, so level must be at least 1 and the level above must already hold
    // its final texels.
    YY3DResult result = backend.Lock_Texture_Level(texture, level - 1, &source, nullptr, 0);
    if (result != YY3D_OK)
        return result;
    result = backend.Lock_Texture_Level(texture, level, &destination, nullptr, 0);
    if (result != YY3D_OK) {
        // The source level is already locked at this point and must be unlocked before leaving.
        backend.Unlock_Texture_Level(texture, level - 1);
        return result;
    }
    // Each side halves per level but never falls below 1. For an 8 × 2 texture, level 2 is 2 × 1
    // and level 3 is 1 × 1, because 2 >> 3 would give 0.
    const uint32_t sourceWidth = std::max(width >> (level - 1), 1u);
    const uint32_t sourceHeight = std::max(height >> (level - 1), 1u);
    const uint32_t levelWidth = std::max(width >> level, 1u);
    const uint32_t levelHeight = std::max(height >> level, 1u);
    for (uint32_t y = 0; y < levelHeight; ++y) {
        // The pitch counts bytes and may exceed the width times 4, so the row is found on a byte
        // pointer before the cast to texels.
        auto* out =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(destination.bits) + size_t(y) * destination.pitch);
        for (uint32_t x = 0; x < levelWidth; ++x) {
            uint32_t sums[4] = {};
            for (uint32_t dy = 0; dy < 2; ++dy) {
                // Clamping repeats the last row when the source is only one row high: for y = 0
                // and dy = 1 the row is min(1, 0) = 0. Four samples are still added, so the
                // divisor stays 4. Columns are clamped the same way.
                const uint32_t sy = std::min(y * 2 + dy, sourceHeight - 1);
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source.bits) +
                                                                    size_t(sy) * source.pitch);
                for (uint32_t dx = 0; dx < 2; ++dx) {
                    const uint32_t texel = row[std::min(x * 2 + dx, sourceWidth - 1)];
                    for (uint32_t channel = 0; channel < 4; ++channel)
                        sums[channel] += (texel >> (channel * 8)) & 0xFF;
                }
            }
            uint32_t texel = 0;
            // Adding 2 before dividing by 4 rounds to nearest: samples 1, 1, 0, 0 sum to 2 and
            // give 1. The largest sum, 4 × 255 = 1020, gives 255, so no channel spills into the
            // next.
            for (uint32_t channel = 0; channel < 4; ++channel)
                texel |= ((sums[channel] + 2) / 4) << (channel * 8);
            out[x] = texel;
        }
    }
    backend.Unlock_Texture_Level(texture, level);
    return backend.Unlock_Texture_Level(texture, level - 1);
}

} // namespace

// The caller owns the reference on the returned texture. Null means there is no backend or
// creation failed; in the second case the error has been reported.
CoreTexture* RenderDevice::Create_Texture(uint32_t width, uint32_t height, uint32_t engineFormat, uint32_t levels,
                                          uint32_t pool, bool renderTarget)
{
    if (backend == nullptr)
        return nullptr;
    const uint32_t deviceFormat = Engine_To_Device_Format(engineFormat);
    CoreTexture* texture = nullptr;
    YY3DResult result =
        backend->Create_Texture(width, height, levels, renderTarget ? 1u : 0u, deviceFormat, pool, &texture);
    // Only running out of video memory is retried, and only once, after the mesh cache has been
    // invalidated. Other errors would fail the same way again.
    if (result == YY3D_ERR_OUTOFVIDEOMEMORY) {
        YY3D::Invalidate_Mesh_Cache();
        texture = nullptr;
        result = backend->Create_Texture(width, height, levels, renderTarget ? 1u : 0u, deviceFormat, pool, &texture);
    }
    // Tested after the retry, so a first failure that the retry cured is not reported.
    if (result != YY3D_OK) {
        Report_Error(result);
        return nullptr;
    }
    return texture;
}

void RenderDevice::Create_Missing_Texture()
{
    // Drops the texture of an earlier call first; otherwise overwriting the pointer would leak its
    // reference.
    Release_Missing_Texture();
    CoreTexture* texture = Create_Texture(MISSING_TEXTURE_SIZE, MISSING_TEXTURE_SIZE, YY3D_FORMAT_A8R8G8B8, 0,
                                          TextureClass::POOL_MANAGED, false);
    if (texture == nullptr)
        return;
    // The reference from Create_Texture passes to this field and is given back in
    // Release_Missing_Texture.
    missingTexture = texture;
    YY3DLockedRect locked = {};
    YY3DResult result = backend->Lock_Texture_Level(texture, 0, &locked, nullptr, 0);
    if (result == YY3D_OK) {
        for (uint32_t y = 0; y < MISSING_TEXTURE_SIZE; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
            // Filled row by row, since the pitch may leave unused bytes between rows.
            std::fill_n(row, MISSING_TEXTURE_SIZE, MISSING_TEXTURE_TEXEL);
        }
        result = backend->Unlock_Texture_Level(texture, 0);
    }
    if (result != YY3D_OK)
        Report_Error(result);
    result = Box_Filter_Levels(texture, MISSING_TEXTURE_SIZE, MISSING_TEXTURE_SIZE);
    if (result != YY3D_OK)
        Report_Error(result);
}

YY3DResult RenderDevice::Box_Filter_Levels(CoreTexture* texture, uint32_t width, uint32_t height)
{
    // The real level count comes from the backend, because a creator may have asked for 0 levels,
    // as Create_Missing_Texture does. The backend must exist when this is called. With a single
    // level the loop does not run and the result is YY3D_OK.
    const uint32_t levels = backend->Get_Level_Count(texture);
    // Levels go upwards because each one is computed from the one before it. The first failure
    // stops the chain, since later levels would be built on unfinished texels.
    for (uint32_t level = 1; level < levels; ++level) {
        const YY3DResult result = Box_Filter_Level(*backend, texture, level, width, height);
        if (result != YY3D_OK)
            return result;
    }
    return YY3D_OK;
}

void RenderDevice::Release_Missing_Texture()
{
    if (missingTexture != nullptr && backend != nullptr)
        backend->Release_Texture(missingTexture);
    missingTexture = nullptr;
}

CoreTexture* RenderDevice::Get_Missing_Texture()
{
    // The caller gets a reference of its own and must release it; the one held by missingTexture
    // stays.
    if (missingTexture != nullptr && backend != nullptr)
        backend->Add_Ref_Texture(missingTexture);
    return missingTexture;
}

void RenderDevice::Set_Render_Target_With_Depth(CoreSurface* colour, CoreSurface* depth)
{
    Bind_Render_Target(colour, depth, false);
}

void RenderDevice::Set_Render_Target(CoreSurface* colour, bool useDefaultDepth)
{
    // The null depth means that, with useDefaultDepth false, the colour surface is bound without
    // depth. A null colour goes back to the default target.
    Bind_Render_Target(colour, nullptr, useDefaultDepth);
}

// There are three cases: a new colour surface is bound, null or the default colour restores the
// default target, and the colour already current changes nothing. In the last case the depth
// argument is not looked at.
void RenderDevice::Bind_Render_Target(CoreSurface* colour, CoreSurface* depth, bool useDefaultDepth)
{
    if (backend == nullptr)
        return;
    if (colour != nullptr && colour != defaultColour && colour != currentColour) {
        // The first switch away from the default target remembers it (each surface with a reference).
        if (defaultColour == nullptr) {
            // A failed query leaves the depth null, which later restores the default target
            // without a depth surface.
            if (backend->Get_Depth_Stencil_Surface(&defaultDepth) != YY3D_OK)
                defaultDepth = nullptr;
            if (backend->Get_Render_Target(&defaultColour) != YY3D_OK)
                defaultColour = nullptr;
        }
        Release_Surface_Reference(backend, currentColour);
        Release_Surface_Reference(backend, currentDepth);
        currentColour = colour;
        currentDepth = depth;
        // The device layer takes its own references, so callers may release theirs right after the
        // call, as Set_Render_Target_Texture does.
        backend->Add_Ref_Surface(colour);
        if (depth != nullptr)
            backend->Add_Ref_Surface(depth);
        // The default depth is bound without being stored in currentDepth; defaultDepth already
        // holds its reference.
        const YY3DResult result = backend->Set_Render_Target_Surface(colour, useDefaultDepth ? defaultDepth : depth);
        if (result != YY3D_OK)
            Report_Error(result);
        return;
    }
    if (colour == nullptr || colour == defaultColour) {
        // A null defaultColour means that no switch away is remembered, so there is nothing to
        // restore.
        if (defaultColour != nullptr) {
            const YY3DResult result = backend->Set_Render_Target_Surface(defaultColour, defaultDepth);
            if (result != YY3D_OK)
                Report_Error(result);
            // Released only after the default target is bound again. Clearing both pointers also
            // makes the next switch ask the backend for the default target afresh.
            Release_Surface_Reference(backend, defaultColour);
            Release_Surface_Reference(backend, defaultDepth);
        }
        Release_Surface_Reference(backend, currentColour);
        Release_Surface_Reference(backend, currentDepth);
    }
}

void RenderDevice::Set_Render_Target_Texture(uint32_t section, CoreTexture* texture, CoreTexture* depthTexture)
{
    if (backend == nullptr)
        return;
    // The section opens before the target changes and Restore_Render_Target closes it after
    // changing back, so both switches lie inside it.
    Begin_Section(section);
    CoreSurface* colour = nullptr;
    CoreSurface* depth = nullptr;
    // A failed lookup leaves colour null, which the calls below take as a return to the default
    // target.
    if (texture != nullptr && backend->Get_Surface_Level(texture, 0, &colour) != YY3D_OK)
        colour = nullptr;
    if (depthTexture != nullptr && backend->Get_Surface_Level(depthTexture, 0, &depth) != YY3D_OK)
        depth = nullptr;
    // The choice depends on whether a depth texture was passed, not on whether its surface was
    // obtained. The default depth is used only when no depth texture was passed.
    if (depthTexture != nullptr) {
        Set_Render_Target_With_Depth(colour, depth);
    } else {
        Set_Render_Target(colour, true);
    }
    // Gives back the references obtained from Get_Surface_Level; the bound target keeps those
    // taken in Bind_Render_Target.
    Release_Surface_Reference(backend, colour);
    Release_Surface_Reference(backend, depth);
}

void RenderDevice::Restore_Render_Target(uint32_t section)
{
    Set_Render_Target(nullptr, false);
    End_Section(section);
}

YY3DResult RenderDevice::Begin_Target_Section(uint32_t section, CoreSurface* surface, CoreSurface* depth)
{
    if (backend == nullptr || !Is_Device_Ready())
        return YY3D_ERR_INVALIDCALL;
    // Goes straight to the backend and leaves currentColour and the remembered default alone, so
    // Get_Render_Target_Resolution does not notice this target. The section opens only if binding
    // succeeded.
    const YY3DResult result = backend->Set_Render_Target_Surface(surface, depth);
    if (result == YY3D_OK)
        Begin_Section(section);
    return result;
}

YY3DResult RenderDevice::End_Target_Section(uint32_t section, CoreSurface* surface, CoreSurface* depth)
{
    // The section is closed before any check, so call this only after Begin_Target_Section
    // succeeded. Nothing was remembered there, so the caller passes the surfaces to bind next.
    End_Section(section);
    if (backend == nullptr || !Is_Device_Ready())
        return YY3D_ERR_INVALIDCALL;
    return backend->Set_Render_Target_Surface(surface, depth);
}

void RenderDevice::Get_Render_Target_Resolution(int32_t& width, int32_t& height, int32_t& bits, bool& windowed)
{
    // The device's values are the starting point. A redirected target replaces only width and
    // height; bits and windowed still describe the device.
    Get_Device_Resolution(width, height, bits, windowed);
    YY3DSurfaceDesc desc = {};
    if (backend != nullptr && currentColour != nullptr && backend->Get_Surface_Desc(currentColour, &desc) == YY3D_OK) {
        width = int32_t(desc.width);
        height = int32_t(desc.height);
    }
}

TextureClass* RenderDevice::Create_Render_Target_Texture(int32_t width, int32_t height, uint32_t engineFormat)
{
    if (backend == nullptr)
        return nullptr;
    // Format 0 asks for the format of the current display mode.
    if (engineFormat == 0) {
        uint32_t modeWidth = 0;
        uint32_t modeHeight = 0;
        uint32_t deviceFormat = 0;
        if (!backend->Get_Display_Mode(0, &modeWidth, &modeHeight, &deviceFormat))
            return nullptr;
        engineFormat = Device_To_Engine_Format(deviceFormat);
    }
    if (!Device_Caps::Is_Format_Supported(engineFormat))
        return nullptr;
    // The texture is square and starts from the shorter side; a height of 0 or less leaves the
    // width to decide.
    const int32_t side = height > 0 && height < width ? height : width;
    uint32_t size = 1;
    // Rounds up to a power of two: 800 × 600 gives side 600 and size 1024, while 512 stays 512. A
    // side of 0 or less counts as 1. The largest int32_t stops at 2^31, so the doubling does not
    // overflow.
    while (size < uint32_t(std::max(side, 1)))
        size *= 2;
    const uint32_t maxWidth = Device_Caps::Get_Value(Device_Caps::MAX_TEXTURE_WIDTH);
    const uint32_t maxHeight = Device_Caps::Get_Value(Device_Caps::MAX_TEXTURE_HEIGHT);
    // A limit of 0 is taken as no limit; applying it would shrink the size to 0.
    if (maxWidth > 0)
        size = std::min(size, maxWidth);
    if (maxHeight > 0)
        size = std::min(size, maxHeight);
    auto* texture = new TextureClass(size, size, engineFormat, 1, TextureClass::POOL_DEFAULT, true, false);
    // The constructor cannot return an error, so a missing device texture is the sign of failure.
    // The object is counted, hence Release_Ref instead of delete.
    if (texture->Peek_Device_Texture() == nullptr) {
        texture->Release_Ref();
        return nullptr;
    }
    return texture;
}

// ---- texture trackers ----

void DeviceTextureTrackerClass::Recreate()
{
    // On failure made is null and the texture is left without a device texture. A non-null result
    // implies a backend, so the release below needs no test for one.
    CoreTexture* made = RenderDevice::Create_Texture(width, height, format, levels, 0, renderTarget);
    texture->Set_Device_Texture(made);
    // The texture keeps its own reference.
    if (made != nullptr)
        RenderDevice::Get_Render_Backend()->Release_Texture(made);
}

void RenderDevice::Add_Texture_Tracker(TextureTrackerClass* tracker)
{
    // Takes ownership, so the tracker must come from new and must not be added twice, or it would
    // be deleted twice.
    if (tracker != nullptr)
        trackers.emplace_back(tracker);
}

void RenderDevice::Remove_Texture_Tracker(TextureBaseClass* texture)
{
    // Matches by the tracked texture, not by the tracker. Only the first match is erased, and an
    // unknown texture is ignored.
    const auto found = std::find_if(trackers.begin(), trackers.end(),
                                    [texture](const auto& tracker) { return tracker->Get_Texture() == texture; });
    if (found != trackers.end())
        trackers.erase(found);
}

void RenderDevice::Clear_Texture_Trackers()
{
    trackers.clear();
}

void RenderDevice::Release_Tracked_Textures()
{
    // Only the device textures are dropped. The trackers stay, since Recreate_Tracked_Textures
    // needs their sizes and formats to build the textures again.
    for (const auto& tracker : trackers)
        tracker->Get_Texture()->Set_Device_Texture(nullptr);
}

void RenderDevice::Recreate_Tracked_Textures()
{
    for (const auto& tracker : trackers) {
        tracker->Recreate();
        tracker->Get_Texture()->Set_Ready(true);
        tracker->Get_Texture()->Set_Has_Tracker(true);
    }
}

uint32_t RenderDevice::Get_Texture_Tracker_Count()
{
    return uint32_t(trackers.size());
}
