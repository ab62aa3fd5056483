// Render scale: the start of a 3D view (slot 105), the rectangle mapping while a scaled view is drawn,
// the scaled end of a view and the upscale pass.
#include <algorithm>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Draws a 3D view at the scene's own size and filters it to the requested size when the view ends.
// Begin_View stores the factors and sets scaleActive; while that flag is set and no off-screen
// target is bound, the getters report the factors instead of 1 and 0. End_Scaled_View clips the
// view, runs the post chain on the scaled rectangle, has Upscale_View draw the result and clears
// the flag. A failed upscale sets scaleFailed, and from then on Begin_View leaves scaling off.
constexpr uint32_t UPSCALE_CONSTANT_SLOT = 5;
const char* const UPSCALE_DIGITS[UPSCALE_FILTERS] = {"0", "1", "2", "3"};

} // namespace

void RenderCore::Begin_View(int32_t x, int32_t y, int32_t width, int32_t height)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    Write_Timestamp(18);
    Begin_Temporal_AA_View();
    // Cleared before the early returns, so a view that fails a test below is drawn unscaled
    // instead of inheriting the last view's scale.
    e.scaleActive = false;
    if (e.scaleFailed || s.context == nullptr || Off_Screen_Target_Bound())
        return;
    RenderScaleGeometry geometry;
    if (!Compute_Render_Scale(Effects().renderScale, s.requestedWidth, s.requestedHeight, s.sceneWidth, s.sceneHeight,
                              &geometry)) {
        return;
    }
    e.scaleX = geometry.scaleX;
    e.scaleY = geometry.scaleY;
    e.mipBias = geometry.mipBias;
    e.scaleActive = true;
    Select_Reported_Size(geometry.supersampling);
    // A local copy, so that the argument of Set_Viewport does not point into the state it works
    // on.
    const YY3DViewport viewport = s.callerViewport;
    Set_Viewport(&viewport);
}

void RenderCore::Get_Render_Scale(float* x, float* y)
{
    const EffectPassState& e = state->effects;
    // scaleActive survives a switch to an off-screen target; the factors only read as 1 until that
    // target is unbound.
    const bool scaled = e.scaleActive && !Off_Screen_Target_Bound();
    if (x != nullptr)
        *x = scaled ? e.scaleX : 1.0f;
    if (y != nullptr)
        *y = scaled ? e.scaleY : 1.0f;
}

float RenderCore::Render_Scale_Lod_Bias() const
{
    const EffectPassState& e = state->effects;
    return e.scaleActive && !Off_Screen_Target_Bound() ? e.mipBias : 0.0f;
}

PixelRect RenderCore::Scale_Rect(const PixelRect& rect) const
{
    // Does not test scaleActive: the stored factors are applied as they are, so callers must know
    // that a scaled view is under way.
    return Scale_Rect_By(state->effects.scaleX, state->effects.scaleY, rect);
}

void RenderCore::Select_Reported_Size(bool scene)
{
    RenderCoreState& s = *state;
    if (s.defaultTarget == nullptr)
        return;
    // Only the numbers in the record change, no GPU object. With a requested size of 1920 x 1080
    // and a scene of 3840 x 2160, Get_Surface_Desc reports 3840 x 2160 after a call with true.
    s.defaultTarget->width = scene ? s.sceneWidth : s.requestedWidth;
    s.defaultTarget->height = scene ? s.sceneHeight : s.requestedHeight;
}

void RenderCore::End_Scaled_View(int32_t x, int32_t y, int32_t width, int32_t height)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    // Clipped in 64 bits because x + width can overflow 32. A view at x = -10 with width 100 gives
    // left 0 and right 90, so 90 columns remain.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, s.requestedWidth);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, s.requestedHeight);
    // Nothing visible: the flag must still be cleared, or later drawing would go on being scaled.
    if (left >= right || top >= bottom) {
        e.scaleActive = false;
        Reset_Pass_State();
        return;
    }
    const PixelRect clipped = {static_cast<int32_t>(left), static_cast<int32_t>(top),
                               static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
    PixelRect source = Scale_Rect(clipped);
    Run_Post_Chain(source.x, source.y, source.width, source.height);
    e.earlyBloomDone = false;
    PixelRect destination = clipped;
    Write_Timestamp(16);
    // One smaller side is enough. At factors of 2, a 1920 x 880 view of a 1920 x 1080 frame has a
    // 3840 x 1760 source, so both rectangles grow to the full frame.
    if (destination.width < source.width || destination.height < source.height) {
        // Supersampling reduces the whole frame, not only the view.
        destination = {0, 0, static_cast<int32_t>(s.requestedWidth), static_cast<int32_t>(s.requestedHeight)};
        source = Scale_Rect(destination);
    }
    const bool upscaled = Upscale_View(source, destination);
    Write_Timestamp(17);
    // Done whether or not the upscale worked, so that whatever follows the view is unscaled either
    // way.
    e.scaleActive = false;
    Reset_Pass_State();
    Switch_To_Converted_Scene();
    if (upscaled) {
        s.counters.upscaledViews += 1.0;
    } else if (!e.scaleFailed) {
        e.scaleFailed = true;
        // The same test on the same rectangles as in Upscale_View, so the message names the filter
        // that was tried. It appears once, as scaleFailed is set by now.
        const bool reducing = destination.width < source.width || destination.height < source.height;
        logFormat(LogCategory::Client, LogLevel::Warn,
                  "render scale switched off until restart: upscale.ps.hlsl (ps_4_0) with UPSCALE_FILTER=%u or its "
                  "targets could not be used",
                  Upscale_Filter_Index(reducing, Effects().renderScaleFilter));
    }
}

bool RenderCore::Ensure_Upscale_Resources()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    // The shaders are not part of this test; Upscale_View compiles each one when its filter is
    // first needed.
    if (e.upscaleBuffer && e.upscaleBlend)
        return true;
    if (s.device == nullptr)
        return false;
    GPU_BLEND_DESC blend = {};
    // In Direct3D 11's field order this turns blending off and writes all four channels, so the
    // pass replaces the pixels below it.
    blend.RenderTarget[0] = {0, 2, 1, 1, 2, 1, 1, 15};
    if (Make_Effect_Constant_Buffer(*s.device, sizeof(UpscaleConstants), &e.upscaleBuffer) &&
        SUCCEEDED(s.device->CreateBlendState(&blend, e.upscaleBlend.Put())) && e.upscaleBlend) {
        return true;
    }
    // Drops a half-made pair, so the next call starts from nothing.
    Release_Upscale_Resources();
    return false;
}

void RenderCore::Release_Upscale_Resources()
{
    EffectPassState& e = state->effects;
    for (auto& shader : e.upscaleShaders)
        shader.Reset();
    e.upscaleBuffer.Reset();
    e.upscaleBlend.Reset();
}

bool RenderCore::Upscale_View(const PixelRect& source, const PixelRect& destination)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (s.context == nullptr || !Ensure_Fullscreen_Resources() || !Ensure_Scene_Copy() || !Ensure_Upscale_Resources()) {
        return false;
    }
    const bool reducing = destination.width < source.width || destination.height < source.height;
    const uint32_t filter = Upscale_Filter_Index(reducing, Effects().renderScaleFilter);
    if (!e.upscaleShaders[filter]) {
        // A failure here stops render scaling only; the other passes go on.
        const GPU_SHADER_MACRO defines[2] = {{"UPSCALE_FILTER", UPSCALE_DIGITS[filter]}, {nullptr, nullptr}};
        e.upscaleShaders[filter] =
            GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("upscale.ps.hlsl", defines, "ps_4_0"));
        if (!e.upscaleShaders[filter])
            return false;
    }
    GpuShaderResourceView* read = nullptr;
    // The pass draws into the scene target and a texture cannot be read while it is the target, so
    // it samples a copy. The copy keeps the scene's coordinates, which lets the source rectangle
    // serve for both.
    if (s.sampleCount <= 1) {
        if (s.sceneFormat == GPU_FORMAT_B8G8R8A8_UNORM) {
            const GPU_BOX box = {static_cast<uint32_t>(source.x),
                                 static_cast<uint32_t>(source.y),
                                 0,
                                 static_cast<uint32_t>(source.x + source.width),
                                 static_cast<uint32_t>(source.y + source.height),
                                 1};
            Call().CopySubresourceRegion(e.copyTexture.Get(), 0, box.left, box.top, 0, s.sceneTexture.Get(), 0, &box);
        } else if (!Convert_Scene(e.copyTargetView.Get(), source, false)) {
            return false;
        }
        read = e.copyView.Get();
    } else {
        read = Scene_As_Texture();
        if (read == nullptr)
            return false;
    }
    UpscaleConstants constants = {};
    float* c = constants.upscale;
    c[0] = 1.0f / static_cast<float>(s.sceneWidth);
    c[1] = 1.0f / static_cast<float>(s.sceneHeight);
    c[2] = static_cast<float>(s.sceneWidth);
    c[3] = static_cast<float>(s.sceneHeight);
    // Rectangles go to the shader as edges, source in c[4] to c[7] and destination in c[8] to
    // c[11]: x 10, y 20, width 100, height 50 becomes 10, 20, 110, 70.
    const PixelRect* rects[2] = {&source, &destination};
    for (uint32_t i = 0; i < 2; ++i) {
        c[4 + 4 * i] = static_cast<float>(rects[i]->x);
        c[5 + 4 * i] = static_cast<float>(rects[i]->y);
        c[6 + 4 * i] = static_cast<float>(rects[i]->x + rects[i]->width);
        c[7 + 4 * i] = static_cast<float>(rects[i]->y + rects[i]->height);
    }
    c[12] = Effects().renderScaleSharpen;
    Write_Constants(e.upscaleBuffer.Get(), &constants, sizeof(constants), "upscale");
    GpuBuffer* buffer = e.upscaleBuffer.Get();
    Call().PSSetConstantBuffers(UPSCALE_CONSTANT_SLOT, 1, &buffer);
    Draw_Fullscreen(s.sceneTargetView.Get(), destination, e.upscaleShaders[filter].Get(), read, nullptr,
                    e.upscaleBlend.Get());
    return true;
}
