// Frame targets, render-target switching, read-back, screenshots and the cursor.
#include <cstdio>
#include <cstring>
#include <vector>

#include "GameEngine/Common/System/EngineLog.h"
#include "Platform/Os/Display.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Whether a creating call made its object. The holder is read after the call has run.
template <class T>
bool Made(HRESULT result, const GpuRef<T>& made)
{
    // Taking the holder by reference matters: the creating call fills it through Put() while the
    // first argument is evaluated, and it is only tested here, after both arguments are ready.
    return SUCCEEDED(result) && made;
}

// A longer path is refused with one log line rather than cut to another name.
bool Screenshot_Path_Fits(const char* path)
{
    // strlen leaves out the terminator, so 259 characters pass and fill the 260-byte path buffer
    // exactly, and 260 are refused.
    const size_t length = std::strlen(path);
    if (length <= SCREENSHOT_PATH_MAX)
        return true;
    logFormat(LogCategory::Client, LogLevel::Warn, "screenshot path of %d characters refused (at most %d)",
              static_cast<int>(length), static_cast<int>(SCREENSHOT_PATH_MAX));
    return false;
}

// Writes the low byte first, as BMP files want, one byte at a time so that neither the host's byte
// order nor an unaligned offset matters.
void Bmp_Put16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Bmp_Put32(uint8_t* at, uint32_t value)
{
    // For example 54 becomes the bytes 54, 0, 0, 0, and 0x1234 becomes 0x34, 0x12, 0, 0.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// ---- frame targets ----

uint32_t RenderCore::Depth_Format() const
{
    return depth32 ? GPU_FORMAT_D32_FLOAT_S8X24_UINT : GPU_FORMAT_D24_UNORM_S8_UINT;
}

// Gives the size of the scene textures for a frame size. Both outputs start as the unscaled size,
// so each early return leaves a usable answer. 1920 x 1080 at scale 1.5 gives 2880 x 1620.
void RenderCore::Wanted_Scene_Size(uint32_t width, uint32_t height, uint32_t* sceneWidth, uint32_t* sceneHeight) const
{
    *sceneWidth = width;
    *sceneHeight = height;
    // The negated comparison also sends a NaN scale to the unscaled size.
    float scale = Effects().renderScale;
    if (!(scale > 1.001f))
        return;
    if (scale > 2.0f)
        scale = 2.0f;
    // The added half makes the later truncating cast round to nearest: 1366 at 1.25 is 1707.5, and
    // becomes 1708.
    const double scaledWidth = static_cast<double>(width) * scale + 0.5;
    const double scaledHeight = static_cast<double>(height) * scale + 0.5;
    // The limit is tested against the value before the cast, so anything that truncates to 16384
    // still passes. If one side is too large both stay unscaled, which keeps the aspect ratio:
    // 10000 x 5000 at 2.0 stays 10000 x 5000.
    if (scaledWidth >= MAX_TARGET_SIZE + 1.0 || scaledHeight >= MAX_TARGET_SIZE + 1.0)
        return;
    *sceneWidth = static_cast<uint32_t>(scaledWidth);
    *sceneHeight = static_cast<uint32_t>(scaledHeight);
}

// Tells what the settings ask for before targets exist; Is_Hdr_Active tells what the made targets
// deliver.
bool RenderCore::Wants_Hdr_Targets() const
{
    return (Effects().flags & EFFECT_HDR) != 0 && state->requestedSamples < 2;
}

bool RenderCore::Is_Hdr_Active() const
{
    // The flag is read again because it may have been cleared since the targets were made, and a
    // scene already converted to the display format no longer counts.
    const RenderCoreState& s = *state;
    return s.hdrTargets && (Effects().flags & EFFECT_HDR) != 0 && !s.sceneConverted &&
           s.sceneFormat != GPU_FORMAT_B8G8R8A8_UNORM && s.sampleCount == 1;
}

// Old targets go first, so a zero size or an absent device leaves no targets at all. A failure
// halfway is cleaned up here, which lets the creating method simply return false.
bool RenderCore::Create_Frame_Targets(uint32_t width, uint32_t height)
{
    Release_Frame_Targets();
    if (state->device == nullptr || width == 0 || height == 0)
        return false;
    if (!Create_Frame_Target_Objects(width, height)) {
        Release_Frame_Targets();
        return false;
    }
    return true;
}

// Makes the textures and views, then records their sizes and format, binds them and refills the
// default surfaces. On false some holders may be filled already; Create_Frame_Targets empties
// them.
bool RenderCore::Create_Frame_Target_Objects(uint32_t width, uint32_t height)
{
    RenderCoreState& s = *state;
    GpuDevice& device = *s.device;
    uint32_t sceneWidth = 0;
    uint32_t sceneHeight = 0;
    Wanted_Scene_Size(width, height, &sceneWidth, &sceneHeight);
    s.hdrTargets = Wants_Hdr_Targets();

    // Also the format for a setting that the switch does not list.
    uint32_t format = GPU_FORMAT_B8G8R8A8_UNORM;
    switch (Effects().sceneFormat) {
    case SCENE_FORMAT_RGBA16F: format = GPU_FORMAT_R16G16B16A16_FLOAT; break;
    case SCENE_FORMAT_RGBA16: format = GPU_FORMAT_R16G16B16A16_UNORM; break;
    case SCENE_FORMAT_R11G11B10:
        // Both cases that pick R11G11B10_FLOAT need fewer than two requested samples: this one
        // tests it, and hdrTargets implies it. The separate alpha target below is therefore
        // single-sampled.
        format = s.requestedSamples < 2 ? GPU_FORMAT_R11G11B10_FLOAT : GPU_FORMAT_R16G16B16A16_FLOAT;
        break;
    case SCENE_FORMAT_BGRA8: format = s.hdrTargets ? GPU_FORMAT_R11G11B10_FLOAT : GPU_FORMAT_B8G8R8A8_UNORM; break;
    default: break;
    }
    const uint32_t depthFormat = Depth_Format();
    // A depth buffer that shaders also read needs typeless storage, with one typed view for depth
    // testing and another for reading. The three formats must stay in the same family.
    const uint32_t depthTypeless = depth32 ? GPU_FORMAT_R32G8X24_TYPELESS : GPU_FORMAT_R24G8_TYPELESS;
    const uint32_t depthReadable = depth32 ? GPU_FORMAT_R32_FLOAT_X8X24_TYPELESS : GPU_FORMAT_R24_UNORM_X8_TYPELESS;

    // The largest sample count up to the requested one that both the scene and the depth format offer.
    uint32_t samples = s.requestedSamples;
    // Counts down from the request: with 8 asked for and only 4 and 2 offered by both formats, it
    // stops at 4. The level counts start at 0 in each round, so a failed query counts as not
    // offered.
    for (; samples >= 2; --samples) {
        uint32_t sceneLevels = 0;
        uint32_t depthLevels = 0;
        device.CheckMultisampleQualityLevels(format, samples, &sceneLevels);
        device.CheckMultisampleQualityLevels(depthFormat, samples, &depthLevels);
        if (sceneLevels >= 1 && depthLevels >= 1)
            break;
    }
    if (samples < 2)
        samples = 1;

    // Only a single-sampled scene can be read by shaders directly. A multisampled one gets no
    // sceneView, and the resolve texture below is its one-sample counterpart.
    const GPU_TEXTURE2D_DESC sceneDesc =
        Texture_Desc(sceneWidth, sceneHeight, format, samples, D3D11_USAGE_DEFAULT,
                     D3D11_BIND_RENDER_TARGET | (samples == 1 ? D3D11_BIND_SHADER_RESOURCE : 0u));
    if (!Made(device.CreateTexture2D(&sceneDesc, nullptr, s.sceneTexture.Put()), s.sceneTexture))
        return false;
    if (!Made(device.CreateRenderTargetView(s.sceneTexture.Get(), nullptr, s.sceneTargetView.Put()),
              s.sceneTargetView)) {
        return false;
    }
    if (samples == 1 &&
        !Made(device.CreateShaderResourceView(s.sceneTexture.Get(), nullptr, s.sceneView.Put()), s.sceneView)) {
        return false;
    }

    // With one sample this block is skipped and depthReadView stays empty.
    if (samples > 1) {
        // A readable multisampled depth buffer; without its views the plain one below is made instead.
        const GPU_TEXTURE2D_DESC depthDesc =
            Texture_Desc(sceneWidth, sceneHeight, depthTypeless, samples, D3D11_USAGE_DEFAULT,
                         D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE);
        if (Made(device.CreateTexture2D(&depthDesc, nullptr, s.depthTexture.Put()), s.depthTexture)) {
            GPU_DEPTH_STENCIL_VIEW_DESC dsv = {};
            dsv.Format = depthFormat;
            dsv.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DMS;
            GPU_SHADER_RESOURCE_VIEW_DESC srv = {};
            srv.Format = depthReadable;
            srv.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DMS;
            if (!Made(device.CreateDepthStencilView(s.depthTexture.Get(), &dsv, s.depthView.Put()), s.depthView) ||
                !Made(device.CreateShaderResourceView(s.depthTexture.Get(), &srv, s.depthReadView.Put()),
                      s.depthReadView)) {
                // All three are dropped together because the next block looks only at
                // depthTexture; a texture left behind would suppress the plain depth buffer and
                // leave no depth view.
                s.depthReadView.Reset();
                s.depthView.Reset();
                s.depthTexture.Reset();
            }
        }
    }
    // Reached with one sample, or when the readable buffer failed. The texture has a typed format
    // here, so a null view description is enough.
    if (!s.depthTexture) {
        const GPU_TEXTURE2D_DESC depthDesc =
            Texture_Desc(sceneWidth, sceneHeight, depthFormat, samples, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL);
        if (!Made(device.CreateTexture2D(&depthDesc, nullptr, s.depthTexture.Put()), s.depthTexture))
            return false;
        if (!Made(device.CreateDepthStencilView(s.depthTexture.Get(), nullptr, s.depthView.Put()), s.depthView)) {
            return false;
        }
    }

    if (format == GPU_FORMAT_R11G11B10_FLOAT) {
        // The HDR format has no alpha channel: alpha goes to a target of its own.
        const GPU_TEXTURE2D_DESC alphaDesc =
            Texture_Desc(sceneWidth, sceneHeight, GPU_FORMAT_R8_UNORM, samples, D3D11_USAGE_DEFAULT,
                         D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
        if (!Made(device.CreateTexture2D(&alphaDesc, nullptr, s.sceneAlphaTexture.Put()), s.sceneAlphaTexture) ||
            !Made(device.CreateRenderTargetView(s.sceneAlphaTexture.Get(), nullptr, s.sceneAlphaTargetView.Put()),
                  s.sceneAlphaTargetView) ||
            !Made(device.CreateShaderResourceView(s.sceneAlphaTexture.Get(), nullptr, s.sceneAlphaView.Put()),
                  s.sceneAlphaView)) {
            return false;
        }
    }
    if (samples > 1) {
        const GPU_TEXTURE2D_DESC resolveDesc = Texture_Desc(sceneWidth, sceneHeight, format, 1, D3D11_USAGE_DEFAULT,
                                                            D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
        device.CreateTexture2D(&resolveDesc, nullptr, s.resolveTexture.Put()); // without it there is no read-back
    }

    // The values actually used are stored, not the requested ones; Set_Render_Target_Surface
    // compares against this sample count.
    s.sampleCount = samples;
    s.sceneWidth = sceneWidth;
    s.sceneHeight = sceneHeight;
    s.sceneFormat = format;
    Bind_Targets(s.sceneTargetView.Get(), s.depthView.Get());
    // Uses the frame size asked for, not the scaled scene size: with scale 1.5 the scene may be
    // 2880 x 1620 while this stays 1920 x 1080.
    const YY3DViewport viewport = {0, 0, width, height, 0.0f, 1.0f};
    Set_Viewport(&viewport);

    // The surface object is kept when the targets are remade and only its contents are replaced,
    // so a pointer handed out earlier by Get_Render_Target picks up the new view.
    if (s.defaultTarget == nullptr)
        s.defaultTarget = New_Surface();
    s.defaultTarget->targetView = s.sceneTargetView;
    s.defaultTarget->width = width;
    s.defaultTarget->height = height;
    // The surface reports the display format even when the scene texture is a 16-bit or float one.
    s.defaultTarget->gpuFormat = GPU_FORMAT_B8G8R8A8_UNORM;
    s.defaultTarget->deviceGeneration = s.deviceGeneration;
    if (s.defaultDepth == nullptr)
        s.defaultDepth = New_Surface();
    s.defaultDepth->depthView = s.depthView;
    s.defaultDepth->width = width;
    s.defaultDepth->height = height;
    // Reported as 24-bit depth even when depth32 chose the 32-bit format.
    s.defaultDepth->gpuFormat = GPU_FORMAT_D24_UNORM_S8_UINT;
    s.defaultDepth->deviceGeneration = s.deviceGeneration;
    // Two nulls select the frame's own pair, which also fills the override views and sets the
    // viewport from the requested size.
    Set_Render_Target_Surface(nullptr, nullptr);
    return true;
}

// Also runs when little or nothing was made, since resetting an empty holder does nothing. Targets
// are unbound before the holders let go, because the context keeps what is bound alive.
void RenderCore::Release_Frame_Targets()
{
    RenderCoreState& s = *state;
    if (s.context != nullptr) {
        Undo_Target_Mode();
        Call().OMSetRenderTargets(0, nullptr, nullptr);
    }
    s.draw.boundTargetMode = TARGET_MODE_NORMAL; // without a context nothing is bound
    if (s.draw.targetMode != TARGET_MODE_NORMAL) {
        // The blend state and the fixed-function constants carry the mode: both are sent again.
        s.draw.targetMode = TARGET_MODE_NORMAL;
        s.fixedState.dirty.stateObjects = true;
        s.fixedState.dirty.fixedFunction = true;
    }
    s.targetOverride = nullptr;
    s.targetViewOverride.Reset();
    s.depthViewOverride.Reset();
    // The default surfaces hold references to the views too. Only these are dropped; the surface
    // objects remain for the next set of targets.
    if (s.defaultTarget != nullptr)
        s.defaultTarget->targetView.Reset();
    if (s.defaultDepth != nullptr)
        s.defaultDepth->depthView.Reset();
    Release_Size_Dependent_Targets();
    s.effects.scaleActive = false; // a scaled view does not outlive its targets
    s.effects.convertShaders[0].Reset();
    s.effects.convertShaders[1].Reset();
    s.sceneConverted = false;
    s.displayView.Reset();
    s.displayTargetView.Reset();
    s.displayTexture.Reset();
    s.sceneAlphaView.Reset();
    s.sceneAlphaTargetView.Reset();
    s.sceneAlphaTexture.Reset();
    s.resolveTexture.Reset();
    s.depthReadView.Reset();
    s.depthView.Reset();
    s.depthTexture.Reset();
    s.sceneView.Reset();
    s.sceneTargetView.Reset();
    s.sceneTexture.Reset();
    s.sceneWidth = 0;
    s.sceneHeight = 0;
}

// Binding one target also clears the other colour slots, so a second target from a special target
// mode does not stay bound.
void RenderCore::Bind_Targets(GpuRenderTargetView* target, GpuDepthStencilView* depth)
{
    Call().OMSetRenderTargets(1, &target, depth);
    // What the draws bound is bound again after a change of targets.
    Forget_Bound_State();
}

// ---- 88 to 96: render targets and read-back ----

CoreSurface* RenderCore::New_Surface() const
{
    // Stamped with the current device generation. The caller takes over the surface, as
    // Save_Screenshot does when it ends with Release_Surface.
    CoreSurface* surface = new CoreSurface();
    surface->deviceGeneration = state->deviceGeneration;
    return surface;
}

YY3DResult RenderCore::Get_Render_Target(CoreSurface** surface)
{
    if (surface == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *surface = state->targetOverride != nullptr ? state->targetOverride : state->defaultTarget;
    if (*surface == nullptr)
        return YY3D_ERR_INVALIDCALL;
    // The caller gets a reference of its own and has to release it.
    ++(*surface)->references;
    return YY3D_OK;
}

// Answers the frame's depth surface even while another target is bound with a depth buffer of its
// own.
YY3DResult RenderCore::Get_Depth_Stencil_Surface(CoreSurface** surface)
{
    if (surface == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *surface = state->defaultDepth;
    if (*surface == nullptr)
        return YY3D_ERR_INVALIDCALL;
    ++(*surface)->references;
    return YY3D_OK;
}

// Null or the default target selects the frame's own colour and depth pair, and depth is then
// ignored. Any other surface becomes the override, with a depth buffer that matches it and a
// viewport covering all of it.
YY3DResult RenderCore::Set_Render_Target_Surface(CoreSurface* surface, CoreSurface* depth)
{
    RenderCoreState& s = *state;
    if (s.context == nullptr)
        return YY3D_ERR_INVALIDCALL;
    // A scene-alpha binding of a draw in progress belongs to the target being left.
    Undo_Target_Mode();
    if (surface != nullptr && surface != s.defaultTarget) {
        // The surface's own view wins; otherwise the view of the texture it belongs to is used.
        GpuRenderTargetView* target = surface->targetView          ? surface->targetView.Get()
                                      : surface->parent != nullptr ? surface->parent->targetView.Get()
                                                                   : nullptr;
        // Returning here keeps the previous target, since nothing has been bound yet.
        if (target == nullptr)
            return YY3D_ERR_INVALIDCALL;
        GpuDepthStencilView* depthView = nullptr;
        // Colour and depth must agree in size and sample count. A 1024 x 1024 target given a 1920
        // x 1080 depth surface uses its own buffer instead, and so does one given the frame's
        // depth while that is multisampled.
        if (depth != nullptr && depth->depthView && depth->width == surface->width &&
            depth->height == surface->height && !(depth == s.defaultDepth && s.sampleCount > 1)) {
            depthView = depth->depthView.Get();
        } else {
            if (!surface->depthView) {
                // The target's own depth buffer, made once and kept with the surface.
                const GPU_TEXTURE2D_DESC desc = Texture_Desc(surface->width, surface->height, Depth_Format(), 1,
                                                             D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL);
                if (Made(s.device->CreateTexture2D(&desc, nullptr, surface->ownDepthTexture.Put()),
                         surface->ownDepthTexture) &&
                    !Made(s.device->CreateDepthStencilView(surface->ownDepthTexture.Get(), nullptr,
                                                           surface->depthView.Put()),
                          surface->depthView)) {
                    // Texture and view are kept together or not at all, so the next switch to this
                    // surface tries again.
                    surface->ownDepthTexture.Reset();
                }
            }
            // Null when the buffer could not be made; the target is then bound without depth.
            depthView = surface->depthView.Get();
        }
        Bind_Targets(target, depthView);
        // A bare pointer: the surface has to stay alive while it is the current target, because
        // Get_Render_Target writes to its reference count.
        s.targetOverride = surface;
        s.targetViewOverride = GpuRef<GpuRenderTargetView>::Share(target);
        s.depthViewOverride = GpuRef<GpuDepthStencilView>::Share(depthView);
        const YY3DViewport viewport = {0, 0, surface->width, surface->height, 0.0f, 1.0f};
        Set_Viewport(&viewport);
        return YY3D_OK;
    }
    Bind_Targets(s.sceneTargetView.Get(), s.depthView.Get());
    s.targetOverride = nullptr;
    s.targetViewOverride = s.sceneTargetView;
    s.depthViewOverride = s.depthView;
    const YY3DViewport viewport = {0, 0, s.requestedWidth, s.requestedHeight, 0.0f, 1.0f};
    Set_Viewport(&viewport);
    return YY3D_OK;
}

// Unlike Get_Render_Target, this answers null while the frame's own target is current and adds no
// reference.
CoreSurface* RenderCore::Get_Current_Target()
{
    return state->targetOverride;
}

// Returns a new surface with a copy of the scene, which the caller must release, or null when the
// copy fails.
CoreSurface* RenderCore::Get_Front_Buffer()
{
    CoreSurface* surface = nullptr;
    return Read_Back_Buffer(0, &surface) == YY3D_OK ? surface : nullptr;
}

// Brings the scene into the display format, copies it into a staging texture the CPU can read, and
// wraps that in a new surface for the caller. On failure the output stays null.
YY3DResult RenderCore::Read_Back_Buffer(uint32_t ignored, CoreSurface** surface)
{
    RenderCoreState& s = *state;
    if (surface == nullptr)
        return YY3D_ERR_INVALIDCALL;
    *surface = nullptr;
    if (s.device == nullptr || s.context == nullptr || !s.sceneTexture)
        return YY3D_ERR_INVALIDCALL;
    GpuTexture2D* frame = Convert_Scene_To_Display_Format(false);
    if (frame == nullptr)
        return YY3D_ERR_INVALIDCALL;
    const GPU_TEXTURE2D_DESC desc = Texture_Desc(s.requestedWidth, s.requestedHeight, GPU_FORMAT_B8G8R8A8_UNORM, 1,
                                                 D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ);
    GpuRef<GpuTexture2D> staging;
    if (!Made(s.device->CreateTexture2D(&desc, nullptr, staging.Put()), staging))
        return YY3D_ERR_OUTOFVIDEOMEMORY;
    // The right and bottom edges are exclusive, so this covers the requested size from the top
    // left corner.
    const GPU_BOX region = {0, 0, 0, s.requestedWidth, s.requestedHeight, 1};
    Call().CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, frame, 0, &region);
    CoreSurface* made = New_Surface();
    made->ownTexture = std::move(staging);
    made->gpuFormat = GPU_FORMAT_B8G8R8A8_UNORM;
    made->width = s.requestedWidth;
    made->height = s.requestedHeight;
    *surface = made;
    return YY3D_OK;
}

// ---- 31, 32: screenshots ----

void RenderCore::Request_Screenshot(const char* path)
{
    // Null withdraws a waiting request. A path that is too long, by contrast, leaves an earlier
    // request in place.
    if (path == nullptr) {
        state->screenshotPath[0] = '\0';
        return;
    }
    if (!Screenshot_Path_Fits(path))
        return;
    // The extra byte carries the terminator; the length check above keeps the copy within the
    // buffer.
    std::memcpy(state->screenshotPath, path, std::strlen(path) + 1);
}

// Reads the frame back, locks it, writes the file and undoes both steps in reverse order. The
// surface is released on each way out after the read-back succeeded.
bool RenderCore::Save_Screenshot(const char* path)
{
    if (path == nullptr)
        return false;
    if (!Screenshot_Path_Fits(path))
        return false;
    CoreSurface* surface = nullptr;
    if (Read_Back_Buffer(0, &surface) != YY3D_OK)
        return false;
    YY3DLockedRect locked = {};
    if (Lock_Surface(surface, &locked, nullptr, YY3D_LOCK_READONLY) != YY3D_OK) {
        Release_Surface(surface);
        return false;
    }
    const bool written = Write_Screenshot(path, locked, surface->width, surface->height);
    Unlock_Surface(surface);
    Release_Surface(surface);
    return written;
}

// A 24-bit uncompressed BMP, rows bottom-up, each padded to 4 bytes; the path is UTF-8 text.
bool RenderCore::Write_Screenshot(const char* path, const YY3DLockedRect& locked, uint32_t width, uint32_t height) const
{
    // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets 16, a width of 4 needs 12
    // and stays at 12.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * height;
    // Fields not written below stay zero, among them the compression field, where zero means
    // uncompressed. The 54 bytes are the 14-byte file header and the 40-byte info header.
    uint8_t header[54] = {'B', 'M'};
    Bmp_Put32(header + 2, 54 + imageBytes);
    Bmp_Put32(header + 10, 54);
    Bmp_Put32(header + 14, 40);
    Bmp_Put32(header + 18, width);
    // A positive height declares bottom-up rows, which the loop below has to match.
    Bmp_Put32(header + 22, height);
    Bmp_Put16(header + 26, 1);
    Bmp_Put16(header + 28, 24);
    Bmp_Put32(header + 34, imageBytes);
    Bmp_Put32(header + 38, 2835);
    Bmp_Put32(header + 42, 2835);

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        logFormat(LogCategory::Client, LogLevel::Warn, "screenshot '%s' cannot be written", path);
        return false;
    }
    bool written = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    // The pixel loop writes only the first width * 3 bytes, so the padding at the end stays zero
    // in each row.
    std::vector<uint8_t> row(rowBytes, 0);
    // The test comes before the decrement, so y runs from height - 1 down to 0 and a height of 0
    // writes no rows. A short write ends the loop.
    for (uint32_t y = height; written && y-- > 0;) {
        const uint8_t* pixels = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
        // Source pixels have four bytes in the order blue, green, red, alpha. The first three
        // already match the BMP order and the alpha is left out.
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(&row[x * 3], pixels + x * 4, 3);
        written = std::fwrite(row.data(), 1, rowBytes, file) == rowBytes;
    }
    // Closing flushes buffered data and can fail by itself, for example on a full disk. It is
    // called even after a failed write, so the file handle is not leaked.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

// ---- 98 to 100: cursor ----

void RenderCore::Destroy_Cursor()
{
    // The stored pointer is cleared as it is handed over, so a second call does nothing.
    if (state->cursor != nullptr)
        Display().destroyCursor(std::exchange(state->cursor, nullptr));
}

bool RenderCore::Show_Cursor(bool show)
{
    // Hiding passes null to the display but keeps the image, so showing it again needs no new
    // Set_Cursor_Image. The previous setting is returned for the caller to restore.
    const bool previous = state->cursorShown;
    state->cursorShown = show;
    Display().showCursor(show ? state->cursor : nullptr);
    return previous;
}

YY3DResult RenderCore::Set_Cursor_Image(uint32_t hotX, uint32_t hotY, CoreSurface* surface)
{
    RenderCoreState& s = *state;
    if (surface == nullptr || s.device == nullptr || s.context == nullptr || surface->width == 0 ||
        surface->height == 0) {
        return YY3D_ERR_INVALIDCALL;
    }
    const uint32_t format = surface->gpuFormat;
    // Both formats have four bytes per pixel with blue first, which the row copy and the alpha
    // fill below rely on.
    if (format != GPU_FORMAT_B8G8R8A8_UNORM && format != GPU_FORMAT_B8G8R8X8_UNORM)
        return YY3D_ERR_INVALIDCALL;
    const uint32_t width = surface->width;
    const uint32_t height = surface->height;

    const uint8_t* rows = nullptr;
    uint32_t pitch = 0;
    GpuRef<GpuTexture2D> staging;
    // Pixels already in system memory are used directly; otherwise the texture goes through a
    // staging copy.
    if (surface->pixels) {
        rows = surface->pixels.get();
        pitch = surface->pitch;
    } else {
        GpuTexture2D* source = surface->ownTexture          ? surface->ownTexture.Get()
                               : surface->parent != nullptr ? surface->parent->texture.Get()
                                                            : nullptr;
        if (source == nullptr)
            return YY3D_ERR_INVALIDCALL;
        const GPU_TEXTURE2D_DESC desc =
            Texture_Desc(width, height, format, 1, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ);
        if (!Made(s.device->CreateTexture2D(&desc, nullptr, staging.Put()), staging)) {
            return YY3D_ERR_OUTOFVIDEOMEMORY;
        }
        // A surface without a parent has its image in level 0. The null box copies the whole
        // level.
        Call().CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, source, surface->parent != nullptr ? surface->level : 0,
                                     nullptr);
        GPU_MAPPED_SUBRESOURCE mapped = {};
        // Mapping without flags waits until the GPU has finished the copy.
        if (FAILED(Call().Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped)) || mapped.pData == nullptr) {
            return YY3D_ERR_INVALIDCALL;
        }
        rows = static_cast<const uint8_t*>(mapped.pData);
        pitch = mapped.RowPitch;
    }

    std::vector<uint8_t> image(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        // Source rows may be longer than width * 4 bytes, so each is copied on its own into an
        // image without gaps.
        std::memcpy(&image[static_cast<size_t>(y) * width * 4], rows + static_cast<size_t>(y) * pitch,
                    static_cast<size_t>(width) * 4);
    }
    if (format == GPU_FORMAT_B8G8R8X8_UNORM) {
        for (size_t i = 3; i < image.size(); i += 4)
            image[i] = 255; // the X byte carries no alpha
    }
    // The mapping must last until here, because rows points into it during the copy above.
    if (staging)
        Call().Unmap(staging.Get(), 0);
    staging.Reset();

    Os::CursorImage* cursor = Display().createColourCursor(image.data(), width * 4, width, height,
                                                           static_cast<int>(hotX), static_cast<int>(hotY));
    if (cursor == nullptr)
        return YY3D_ERR_INVALIDCALL;
    // The old cursor goes only once the new one exists, so a failure above leaves the current
    // cursor in place.
    Destroy_Cursor();
    s.cursor = cursor;
    // A hidden cursor is only stored, and appears at the next Show_Cursor(true).
    if (s.cursorShown)
        Display().showCursor(cursor);
    return YY3D_OK;
}
