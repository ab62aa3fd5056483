// The fullscreen pass kit, the targets made from the scene (scene copy, depth copy, colour copy,
// display-format conversion), the gamma pass, the end of the scene and of a view, and the effect
// slots 102-104 and 107-110.
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "GameEngine/Common/System/EngineLog.h"
#include "Platform/Os/Clock.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"

namespace {

// Format of the depth copy made for a multisampled scene, for the texture and its view alike,
// because that copy is drawn by a shader instead of being copied.
constexpr uint32_t DEPTH_COPY_MS_FORMAT = 41;

// Chooses how shaders read the depth copy. Without multisampling the view must belong to the same
// typeless family as the texture that Create_Depth_Copy_Target makes, so the depth32 choice here
// and there has to stay paired.
uint32_t Depth_Copy_View_Format(bool multisampled, bool depth32)
{
    return multisampled ? DEPTH_COPY_MS_FORMAT
           : depth32    ? GPU_FORMAT_R32_FLOAT_X8X24_TYPELESS
                        : GPU_FORMAT_R24_UNORM_X8_TYPELESS;
}
constexpr uint32_t FULLSCREEN_TOPOLOGY = 4;
// Has to match Draw_Fullscreen: 13 state calls before the draw and one after it, the draw itself
// not counted. Adding or removing a state call there means changing this number.
constexpr uint32_t FULLSCREEN_STATE_CHANGES = 14;
// Positions in a 16-float matrix, row times 4 plus column: P23 is 2 * 4 + 3 = 11.
// Resolve_Scene_Depth packs the entries in this order, so P23 lands at EC_PROJECTION + 5.
constexpr uint32_t PROJECTION_ENTRIES[8] = {0, 5, 8, 9, 10, 11, 14, 15}; // P00 P11 P20 P21 P22 P23 P32 P33
// Flags that need the scene depth: soft particles, SSAO, haze, lights, GTAO, temporal anti-aliasing.
constexpr uint32_t DEPTH_EFFECTS = 0x6000C0C;

// Describes the blend for the first render target with the operation fixed at 1 for colour and
// alpha. When blending is false the four factors have no effect and only the write mask matters.
GPU_BLEND_DESC Effect_Blend(bool blending, uint32_t source, uint32_t destination, uint32_t sourceAlpha,
                            uint32_t destinationAlpha, uint8_t mask)
{
    GPU_BLEND_DESC desc = {};
    desc.RenderTarget[0] = {blending ? 1 : 0, source, destination, 1, sourceAlpha, destinationAlpha, 1, mask};
    return desc;
}

// Requires a success code and a non-null object. The reference parameter matters: callers fill the
// same GpuRef through Put() in the first argument, so it must be looked at inside the body, after
// creation has run.
template <class T>
bool Made_Effect_Object(HRESULT result, const GpuRef<T>& made)
{
    return SUCCEEDED(result) && made;
}

bool Make_Display_Format_Target(GpuDevice& device, uint32_t width, uint32_t height, GpuRef<GpuTexture2D>* texture,
                                GpuRef<GpuRenderTargetView>* targetView, GpuRef<GpuShaderResourceView>* view)
{
    return Make_Effect_Target(device, width, height, GPU_FORMAT_B8G8R8A8_UNORM, texture, targetView, view);
}

// Builds the texture object that the scene copies are handed out as. It takes its own references
// on the texture and view; the caller owns the result and gives it back through Release_Texture.
CoreTexture* Wrap_Texture(const GpuRef<GpuTexture2D>& texture, const GpuRef<GpuShaderResourceView>& view,
                          uint32_t format, uint32_t width, uint32_t height, uint32_t generation)
{
    auto* wrapped = new CoreTexture();
    wrapped->texture = texture;
    wrapped->view = view;
    wrapped->gpuFormat = format;
    wrapped->width = width;
    wrapped->height = height;
    wrapped->levels = 1;
    wrapped->deviceGeneration = generation;
    return wrapped;
}

} // namespace

// Makes a buffer that the CPU rewrites, hence dynamic usage with write access. Direct3D 11 wants
// the size of a constant buffer to be a multiple of 16 bytes, so structures passed by size must be
// padded to that. On failure the output is left empty.
bool Make_Effect_Constant_Buffer(GpuDevice& device, uint32_t bytes, GpuRef<GpuBuffer>* out)
{
    GPU_BUFFER_DESC desc = {};
    desc.ByteWidth = bytes;
    desc.Usage = D3D11_USAGE_DYNAMIC;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
    if (SUCCEEDED(device.CreateBuffer(&desc, nullptr, out->Put())) && *out)
        return true;
    out->Reset();
    return false;
}

// All or nothing: either the texture and both views exist, or the three outputs are empty. Callers
// rely on this when they test only the texture to learn whether the target was already made.
bool Make_Effect_Target(GpuDevice& device, uint32_t width, uint32_t height, uint32_t format,
                        GpuRef<GpuTexture2D>* texture, GpuRef<GpuRenderTargetView>* targetView,
                        GpuRef<GpuShaderResourceView>* view)
{
    const GPU_TEXTURE2D_DESC desc = Texture_Desc(width, height, format, 1, D3D11_USAGE_DEFAULT,
                                                 D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
    // The short-circuit order is needed, since both views are created from the texture made by the
    // first call.
    if (Made_Effect_Object(device.CreateTexture2D(&desc, nullptr, texture->Put()), *texture) &&
        Made_Effect_Object(device.CreateRenderTargetView(texture->Get(), nullptr, targetView->Put()), *targetView) &&
        Made_Effect_Object(device.CreateShaderResourceView(texture->Get(), nullptr, view->Put()), *view)) {
        return true;
    }
    view->Reset();
    targetView->Reset();
    texture->Reset();
    return false;
}

// ---- the kit ----

GpuPixelShader* RenderCore::Compile_Effect_Pixel_Shader(const char* file, const GPU_SHADER_MACRO* defines,
                                                        const char* profile)
{
    RenderCoreState& s = *state;
    if (s.device == nullptr)
        return nullptr;
    uint32_t length = 0;
    std::unique_ptr<char[]> source = Load_Shader_Source(file, &length);
    if (!source)
        return nullptr;
    GpuBlob* code = nullptr;
    if (Compile_Cached_Shader(source.get(), length, file, defines, profile, &code) < 0 || code == nullptr) {
        return nullptr;
    }
    GpuPixelShader* shader = nullptr;
    if (FAILED(s.device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader))) {
        shader = nullptr;
    }
    // The bytecode is not needed once the shader object exists, so it is released whether or not
    // creation succeeded.
    code->Release();
    return shader;
}

bool RenderCore::Are_Effects_Unavailable() const
{
    return state->effects.unavailable;
}
double RenderCore::Get_Effect_State_Changes() const
{
    return state->counters.stateChanges;
}

// Sets effects-unavailable once with one log line naming what failed: every fullscreen pass, the
// gamma pass among them, is off from here on.
void RenderCore::Latch_Effects_Unavailable(const char* what, const GPU_SHADER_MACRO* defines)
{
    EffectPassState& e = state->effects;
    // The first failure wins: later ones neither log again nor replace the reason already given.
    if (e.unavailable)
        return;
    e.unavailable = true;
    std::string names;
    // The define list ends at an entry with a null name, so arrays passed in need that terminator.
    // TONEMAP and SCENE_ALPHA together are logged as "TONEMAP=1 SCENE_ALPHA=1".
    for (const GPU_SHADER_MACRO* define = defines; define != nullptr && define->Name != nullptr; ++define) {
        names += names.empty() ? "" : " ";
        names += define->Name;
        names += "=";
        names += define->Definition != nullptr ? define->Definition : "";
    }
    logFormat(LogCategory::Client, LogLevel::Warn,
              "effect passes switched off until restart (gamma included): %s%s%s failed", what,
              names.empty() ? "" : " with ", names.c_str());
}

// Builds the shared kit on first use and returns true at once afterwards. Each step runs only
// while failed is still null, so the first failure skips the rest and names itself in the log
// line.
bool RenderCore::Ensure_Fullscreen_Resources()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (e.unavailable || s.device == nullptr)
        return false;
    // The vertex shader stands for the whole kit. This holds because any later failure goes
    // through Release_Effect_Resources, which resets it, so a partly built kit is not taken for a
    // finished one.
    if (e.fullscreenShader)
        return true;
    // A failure here returns without latching, so a later call may try again, unlike the failures
    // below.
    if (!Create_Frame_Resources())
        return false;
    GpuDevice& device = *s.device;
    const char* failed = nullptr;

    uint32_t length = 0;
    std::unique_ptr<char[]> source = Load_Shader_Source("fullscreen.vs.hlsl", &length);
    GpuBlob* code = nullptr;
    if (!source || Compile_Cached_Shader(source.get(), length, "fullscreen.vs.hlsl", nullptr, "vs_4_0", &code) < 0 ||
        code == nullptr) {
        failed = "fullscreen.vs.hlsl (vs_4_0)";
    } else {
        if (!Made_Effect_Object(device.CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr,
                                                          e.fullscreenShader.Put()),
                                e.fullscreenShader)) {
            failed = "fullscreen.vs.hlsl (vs_4_0)";
        }
        code->Release();
    }
    if (failed == nullptr && !Make_Effect_Constant_Buffer(device, sizeof(EffectConstants), &e.constantBuffer)) {
        failed = "the effect constant buffer";
    }
    if (failed == nullptr) {
        GPU_SAMPLER_DESC sampler = {};
        sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        sampler.AddressU = sampler.AddressV = sampler.AddressW = 3;
        sampler.ComparisonFunc = 1;
        // The zeroed description would otherwise limit sampling to the most detailed mip level.
        sampler.MaxLOD = FLT_MAX;
        if (!Made_Effect_Object(device.CreateSamplerState(&sampler, e.linearClamp.Put()), e.linearClamp)) {
            failed = "the effect sampler";
        }
    }
    if (failed == nullptr) {
        // The first two entries overwrite the target and differ in the mask: 7 keeps the target's
        // alpha as it was, 15 writes it too. The three blending entries also use 7, so they leave
        // alpha alone.
        const struct {
            GPU_BLEND_DESC desc;
            GpuRef<GpuBlendState>* out;
        } blends[] = {{Effect_Blend(false, 2, 1, 2, 1, 7), &e.blendOpaqueRgb},
                      {Effect_Blend(false, 2, 1, 2, 1, 15), &e.blendOpaqueRgba},
                      {Effect_Blend(true, 1, 3, 1, 2, 7), &e.blendMultiply},
                      {Effect_Blend(true, 2, 2, 1, 2, 7), &e.blendAdditive},
                      {Effect_Blend(true, 2, 6, 1, 2, 7), &e.blendPremultiplied}};
        for (const auto& blend : blends) {
            if (!Made_Effect_Object(device.CreateBlendState(&blend.desc, blend.out->Put()), *blend.out)) {
                failed = "the effect blend states";
                break;
            }
        }
    }
    if (failed == nullptr) {
        // The zeroed description leaves the depth and stencil tests disabled, so fullscreen passes
        // neither test nor write depth.
        GPU_DEPTH_STENCIL_DESC depth = {};
        depth.DepthFunc = 8;
        if (!Made_Effect_Object(device.CreateDepthStencilState(&depth, e.depthOff.Put()), e.depthOff)) {
            failed = "the effect depth state";
        }
    }
    if (failed == nullptr) {
        GPU_RASTERIZER_DESC rasterizer = {};
        rasterizer.FillMode = 3;
        rasterizer.CullMode = 1;
        rasterizer.DepthClipEnable = 1;
        if (!Made_Effect_Object(device.CreateRasterizerState(&rasterizer, e.noCull.Put()), e.noCull)) {
            failed = "the effect rasterizer state";
        }
    }
    if (failed == nullptr)
        return true;
    // Release comes before the latch so that nothing half built stays behind. It also drops the
    // size-dependent targets and the other effect shaders, not just the kit.
    Release_Effect_Resources();
    Latch_Effects_Unavailable(failed, nullptr);
    return false;
}

// Clears pixel texture slots 0 to 8. Direct3D 11 does not let a resource be read as a texture
// while it is written as a target, so passes call this before they resolve or draw into something
// an earlier draw may have sampled.
void RenderCore::Unbind_Pixel_Textures()
{
    if (state->context == nullptr)
        return;
    GpuShaderResourceView* none[9] = {};
    Call().PSSetShaderResources(0, 9, none);
}

// Sends the CPU copy of the constants to the GPU and clears the changed flag. Code that writes
// constants must either call this or set constantsChanged, or the next pass draws with the old
// values.
void RenderCore::Upload_Effect_Constants()
{
    EffectPassState& e = state->effects;
    if (state->context == nullptr || !e.constantBuffer)
        return;
    Write_Constants(e.constantBuffer.Get(), &e.constants, sizeof(e.constants), "effect");
    e.constantsChanged = false;
}

// Gives direct access to the CPU copy. Writing through the reference does not set
// constantsChanged, so the writer has to see to the upload.
EffectConstants& RenderCore::Effect_Constants()
{
    return state->effects.constants;
}

// Stores the size and its reciprocal, which is the step of one texel: 1920 by 1080 gives about
// 0.00052 and 0.00093. A zero dimension gives 0 instead of a division by zero. Nothing is uploaded
// or marked changed here.
void RenderCore::Set_Target_Constants(uint32_t width, uint32_t height)
{
    float* c = state->effects.constants.effect;
    c[EC_INV_TARGET] = width != 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    c[EC_INV_TARGET + 1] = height != 0 ? 1.0f / static_cast<float>(height) : 0.0f;
    c[EC_TARGET] = static_cast<float>(width);
    c[EC_TARGET + 1] = static_cast<float>(height);
}

// Draws one pass into rect of the target. It returns silently when the context, target, shader or
// kit is absent, so callers run Ensure_Fullscreen_Resources first. It leaves its own target,
// viewport, shaders and states bound, and the callers in this file follow it with
// Reset_Pass_State.
void RenderCore::Draw_Fullscreen(GpuRenderTargetView* target, const PixelRect& rect, GpuPixelShader* shader,
                                 GpuShaderResourceView* texture0, GpuShaderResourceView* texture1, GpuBlendState* blend)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (s.context == nullptr || target == nullptr || shader == nullptr || !e.fullscreenShader)
        return;
    // Picks up constants that were changed but deliberately not uploaded, as Resolve_Scene_Depth
    // does.
    if (e.constantsChanged)
        Upload_Effect_Constants();
    // The two slots are emptied before the target is bound, in case the target is still bound
    // there as a texture from an earlier draw.
    GpuShaderResourceView* none[2] = {};
    Call().PSSetShaderResources(0, 2, none);
    Call().OMSetRenderTargets(1, &target, nullptr);
    const GPU_VIEWPORT viewport = {static_cast<float>(rect.x),
                                   static_cast<float>(rect.y),
                                   static_cast<float>(rect.width),
                                   static_cast<float>(rect.height),
                                   0.0f,
                                   1.0f};
    Call().RSSetViewports(1, &viewport);
    // No input layout is set and three vertices are drawn, so the vertex shader has to work out
    // the corners from the vertex index instead of from vertex data.
    Call().IASetInputLayout(nullptr);
    Call().IASetPrimitiveTopology(FULLSCREEN_TOPOLOGY);
    Call().VSSetShader(e.fullscreenShader.Get());
    Call().PSSetShader(shader);
    GpuBuffer* constants = e.constantBuffer.Get();
    Call().PSSetConstantBuffers(EFFECT_CONSTANT_SLOT, 1, &constants);
    GpuShaderResourceView* textures[2] = {texture0, texture1};
    Call().PSSetShaderResources(0, 2, textures);
    GpuSamplerState* sampler = e.linearClamp.Get();
    Call().PSSetSamplers(0, 1, &sampler);
    Call().OMSetBlendState(blend, nullptr, 0xFFFFFFFF);
    Call().OMSetDepthStencilState(e.depthOff.Get(), 0);
    Call().RSSetState(e.noCull.Get());
    Call().Draw(3, 0);
    // Frees the inputs again, so that the next pass can bind one of them as its target.
    Call().PSSetShaderResources(0, 2, none);
    s.counters.stateChanges += FULLSCREEN_STATE_CHANGES;
}

// Puts the scene's own state back after a pass: the overriding target and depth views if there are
// any, otherwise the scene's, then the viewport the caller last asked for.
void RenderCore::Reset_Pass_State()
{
    RenderCoreState& s = *state;
    if (s.context == nullptr)
        return;
    Undo_Target_Mode();
    Bind_Targets(s.targetViewOverride ? s.targetViewOverride.Get() : s.sceneTargetView.Get(),
                 s.depthViewOverride ? s.depthViewOverride.Get() : s.depthView.Get());
    // Copied to a local so that the pointer given to Set_Viewport does not point into the shared
    // state.
    const YY3DViewport viewport = s.callerViewport;
    s.viewport = {}; // applied again whatever it was
    Set_Viewport(&viewport);
    s.fixedState.dirty.perView = true;
}

bool RenderCore::Off_Screen_Target_Bound() const
{
    return state->targetOverride != nullptr;
}

// Refuses only when the off bit is set and the on bit is clear. With neither bit set the answer is
// yes, and with both set the on bit wins.
bool RenderCore::Msaa_Depth_Allowed() const
{
    const uint32_t flags = Effects().flags;
    return !((flags & EFFECT_MSAA_DEPTH_OFF) != 0 && (flags & EFFECT_MSAA_DEPTH) == 0);
}

// ---- scene copies ----

bool RenderCore::Ensure_Scene_Copy()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (s.device == nullptr || !s.sceneTexture)
        return false;
    if (!e.copyTexture && !Make_Display_Format_Target(*s.device, s.sceneWidth, s.sceneHeight, &e.copyTexture,
                                                      &e.copyTargetView, &e.copyView)) {
        return false;
    }
    if (s.sampleCount > 1 && s.resolveTexture && !e.resolveView) {
        if (!Made_Effect_Object(
                s.device->CreateShaderResourceView(s.resolveTexture.Get(), nullptr, e.resolveView.Put()),
                e.resolveView) ||
            !Made_Effect_Object(
                s.device->CreateRenderTargetView(s.resolveTexture.Get(), nullptr, e.resolveTargetView.Put()),
                e.resolveTargetView)) {
            // Both views are dropped together because the test above looks only at resolveView;
            // leaving that one alone would hide the lack of the target view on the next call.
            e.resolveView.Reset();
            e.resolveTargetView.Reset();
            return false;
        }
    }
    return true;
}

// Without multisampling this is the view of the live scene, not a copy, so the caller must not
// draw into the scene while reading it. With multisampling each call resolves again, so the result
// has what was drawn up to that moment.
GpuShaderResourceView* RenderCore::Scene_As_Texture()
{
    RenderCoreState& s = *state;
    if (s.sampleCount <= 1)
        return s.sceneView.Get();
    if (!Ensure_Scene_Copy() || !s.resolveTexture || !s.effects.resolveView)
        return nullptr;
    Call().ResolveSubresource(s.resolveTexture.Get(), 0, s.sceneTexture.Get(), 0, s.sceneFormat);
    return s.effects.resolveView.Get();
}

// Draws the scene into target through the convert shader, with tone mapping on request. It returns
// false when nothing was drawn, and callers use that to avoid showing or publishing old contents.
bool RenderCore::Convert_Scene(GpuRenderTargetView* target, const PixelRect& rect, bool tonemap)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (s.context == nullptr || target == nullptr || !Ensure_Fullscreen_Resources())
        return false;
    // The variant without tone mapping is kept at index 0 and the one with it at index 1, each
    // compiled on first use.
    GpuRef<GpuPixelShader>& shader = e.convertShaders[tonemap ? 1 : 0];
    if (!shader) {
        // Three entries for at most two defines, so the last one stays zeroed and ends the list.
        GPU_SHADER_MACRO defines[3] = {};
        uint32_t count = 0;
        if (tonemap)
            defines[count++] = {"TONEMAP", "1"};
        if (s.sceneAlphaTexture)
            defines[count++] = {"SCENE_ALPHA", "1"};
        shader = GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("sceneconvert.ps.hlsl", defines, "ps_4_0"));
        if (!shader) {
            Latch_Effects_Unavailable("sceneconvert.ps.hlsl (ps_4_0)", defines);
            return false;
        }
    }
    float* c = e.constants.effect;
    Set_Target_Constants(s.sceneWidth, s.sceneHeight);
    if (tonemap) {
        c[EC_TONEMAP] = Effects().hdrKnee;
        c[EC_TONEMAP + 1] = Effects().hdrNight;
        c[EC_TONEMAP + 2] = 0.0f;
        c[EC_TONEMAP + 3] = 0.0f;
    }
    Upload_Effect_Constants();
    // Must come before Scene_As_Texture, which may resolve into a texture that is still bound for
    // reading.
    Unbind_Pixel_Textures();
    GpuShaderResourceView* scene = Scene_As_Texture();
    if (scene == nullptr) {
        // The texture slots have already been cleared at this point, so state is restored on this
        // path too.
        Reset_Pass_State();
        return false;
    }
    Draw_Fullscreen(target, rect, shader.Get(), scene, s.sceneAlphaView.Get(), e.blendOpaqueRgba.Get());
    Reset_Pass_State();
    return true;
}

// Returns a borrowed pointer to a single-sampled picture in display format. A scene already in
// that format is returned itself, or resolved if multisampled, and tonemap has no effect then.
// Only other formats are drawn into displayTexture.
GpuTexture2D* RenderCore::Convert_Scene_To_Display_Format(bool tonemap)
{
    RenderCoreState& s = *state;
    if (!s.sceneTexture || s.context == nullptr)
        return nullptr;
    if (s.sceneFormat == GPU_FORMAT_B8G8R8A8_UNORM) {
        if (s.sampleCount <= 1)
            return s.sceneTexture.Get();
        if (!s.resolveTexture)
            return nullptr;
        Call().ResolveSubresource(s.resolveTexture.Get(), 0, s.sceneTexture.Get(), 0, GPU_FORMAT_B8G8R8A8_UNORM);
        return s.resolveTexture.Get();
    }
    if (!s.displayTexture && !Make_Display_Format_Target(*s.device, s.sceneWidth, s.sceneHeight, &s.displayTexture,
                                                         &s.displayTargetView, &s.displayView)) {
        return nullptr;
    }
    // With scaling active the whole scene target is converted, otherwise only the requested size.
    // For a 2048 by 1200 target and a requested 1920 by 1080, the unscaled case fills just the top
    // left 1920 by 1080.
    const PixelRect rect =
        s.effects.scaleActive
            ? PixelRect{0, 0, static_cast<int32_t>(s.sceneWidth), static_cast<int32_t>(s.sceneHeight)}
            : PixelRect{0, 0, static_cast<int32_t>(s.requestedWidth), static_cast<int32_t>(s.requestedHeight)};
    // A conversion that did not draw hands over nothing rather than a stale picture.
    return Convert_Scene(s.displayTargetView.Get(), rect, tonemap) ? s.displayTexture.Get() : nullptr;
}

// Exchanges the scene and display textures with their views, so that code using the scene members
// goes on with the converted picture. Calling it a second time undoes the first.
void RenderCore::Swap_Display_Target()
{
    RenderCoreState& s = *state;
    // Has to be worked out before the swap, because afterwards sceneTargetView already names the
    // other target.
    const bool current = s.targetViewOverride.Get() == s.sceneTargetView.Get();
    std::swap(s.sceneTexture, s.displayTexture);
    std::swap(s.sceneTargetView, s.displayTargetView);
    std::swap(s.sceneView, s.displayView);
    if (s.defaultTarget != nullptr)
        s.defaultTarget->targetView = s.sceneTargetView;
    // With an off-screen target in use the override belongs to that target and is left alone.
    if (current && s.targetOverride == nullptr)
        s.targetViewOverride = s.sceneTargetView;
}

// Makes the converted picture the scene target for the rest of the frame's work. The
// sceneConverted flag turns further calls into no-ops, which lets End_View call this twice.
void RenderCore::Switch_To_Converted_Scene()
{
    RenderCoreState& s = *state;
    if (s.sceneConverted || s.sceneFormat == GPU_FORMAT_B8G8R8A8_UNORM || s.sampleCount > 1)
        return;
    if (Convert_Scene_To_Display_Format(Is_Hdr_Active()) == nullptr)
        return;
    Swap_Display_Target();
    // The format changes only after the conversion, which reads sceneFormat to decide whether a
    // draw is needed. The old value is kept for Restore_Scene_Target.
    s.savedSceneFormat = s.sceneFormat;
    s.sceneFormat = GPU_FORMAT_B8G8R8A8_UNORM;
    s.sceneConverted = true;
    // Convert_Scene has already restored state, but with the target from before the swap; this
    // binds the new one.
    Reset_Pass_State();
}

// Undoes Switch_To_Converted_Scene by swapping back and restoring the saved format. The targets
// are bound again only when no off-screen target is in use, so that target is not disturbed.
void RenderCore::Restore_Scene_Target()
{
    RenderCoreState& s = *state;
    if (!s.sceneConverted)
        return;
    Swap_Display_Target();
    s.sceneFormat = s.savedSceneFormat;
    s.sceneConverted = false;
    if (s.context != nullptr && s.targetOverride == nullptr) {
        Bind_Targets(s.targetViewOverride.Get(), s.depthViewOverride.Get());
    }
}

// Applies the gamma settings to the scene in place. Since the scene is the output, the input must
// be another texture: the resolve texture when multisampled, a plain copy when the formats match,
// or a converted copy without tone mapping.
bool RenderCore::Apply_Gamma()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (s.context == nullptr || !s.sceneTexture || !Ensure_Fullscreen_Resources())
        return false;
    if (!e.gammaShader) {
        const GPU_SHADER_MACRO defines[2] = {{"DO_GAMMA", "1"}, {nullptr, nullptr}};
        e.gammaShader = GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("post.ps.hlsl", defines, "ps_4_0"));
        if (!e.gammaShader) {
            Latch_Effects_Unavailable("post.ps.hlsl (ps_4_0)", defines);
            return false;
        }
    }
    if (!Ensure_Scene_Copy())
        return false;
    const PixelRect window = {0, 0, static_cast<int32_t>(s.requestedWidth), static_cast<int32_t>(s.requestedHeight)};
    GpuShaderResourceView* source = nullptr;
    if (s.sampleCount > 1) {
        source = Scene_As_Texture();
    } else if (s.sceneFormat == GPU_FORMAT_B8G8R8A8_UNORM) {
        Call().CopyResource(e.copyTexture.Get(), s.sceneTexture.Get());
        source = e.copyView.Get();
    } else if (Convert_Scene(e.copyTargetView.Get(), window, false)) {
        source = e.copyView.Get();
    }
    if (source == nullptr)
        return false;
    float* c = e.constants.effect;
    Set_Target_Constants(s.sceneWidth, s.sceneHeight);
    c[EC_RECT] = 0.0f;
    c[EC_RECT + 1] = 0.0f;
    c[EC_RECT + 2] = static_cast<float>(s.requestedWidth);
    c[EC_RECT + 3] = static_cast<float>(s.requestedHeight);
    std::memcpy(&c[EC_GAMMA], s.gamma, sizeof(s.gamma));
    Upload_Effect_Constants();
    // The RGB-only blend leaves the alpha already stored in the scene untouched.
    Draw_Fullscreen(s.sceneTargetView.Get(), window, e.gammaShader.Get(), source, nullptr, e.blendOpaqueRgb.Get());
    Reset_Pass_State();
    return true;
}

// ---- scene depth ----

bool RenderCore::Can_Read_Scene_Depth() const
{
    const RenderCoreState& s = *state;
    if (!s.depthTexture)
        return false;
    return s.sampleCount == 1 || (Msaa_Depth_Allowed() && s.depthReadView && !s.effects.depthResolveFailed);
}

// Makes the depth copy once and keeps it until Release_Size_Dependent_Targets. The shader view is
// not stored separately; the wrapped texture object holds it.
bool RenderCore::Make_Depth_Copy()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (e.depthCopy)
        return true;
    GpuRef<GpuShaderResourceView> view;
    if (!Create_Depth_Copy_Target(&e.depthCopy, &e.depthCopyTargetView, &view))
        return false;
    e.depthCopyObject = Wrap_Texture(e.depthCopy, view, Depth_Copy_View_Format(s.sampleCount > 1, depth32),
                                     s.sceneWidth, s.sceneHeight, s.deviceGeneration);
    return true;
}

// A multisampled scene gets a target that a shader can draw into. Otherwise the texture keeps the
// depth buffer's typeless format so that CopyResource accepts it, and the target output stays
// empty.
bool RenderCore::Create_Depth_Copy_Target(GpuRef<GpuTexture2D>* texture, GpuRef<GpuRenderTargetView>* target,
                                          GpuRef<GpuShaderResourceView>* view)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (s.device == nullptr || !s.depthTexture)
        return false;
    const bool multisampled = s.sampleCount > 1;
    if (multisampled && (!Msaa_Depth_Allowed() || !s.depthReadView || e.depthResolveFailed))
        return false;
    const uint32_t textureFormat = multisampled ? DEPTH_COPY_MS_FORMAT
                                   : depth32    ? GPU_FORMAT_R32G8X24_TYPELESS
                                                : GPU_FORMAT_R24G8_TYPELESS;
    const uint32_t viewFormat = Depth_Copy_View_Format(multisampled, depth32);
    const GPU_TEXTURE2D_DESC desc =
        Texture_Desc(s.sceneWidth, s.sceneHeight, textureFormat, 1, D3D11_USAGE_DEFAULT,
                     D3D11_BIND_SHADER_RESOURCE | (multisampled ? D3D11_BIND_RENDER_TARGET : 0u));
    // A typeless texture has no format that a default view could use, so the view description must
    // be spelled out.
    GPU_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
    viewDesc.Format = viewFormat;
    viewDesc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
    viewDesc.Texture2D.MipLevels = 1;
    if (!Made_Effect_Object(s.device->CreateTexture2D(&desc, nullptr, texture->Put()), *texture) ||
        (multisampled &&
         !Made_Effect_Object(s.device->CreateRenderTargetView(texture->Get(), nullptr, target->Put()), *target)) ||
        !Made_Effect_Object(s.device->CreateShaderResourceView(texture->Get(), &viewDesc, view->Put()), *view)) {
        view->Reset();
        target->Reset();
        texture->Reset();
        return false;
    }
    return true;
}

bool RenderCore::Resolve_Depth_Into(GpuRenderTargetView* target)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (target == nullptr || !s.depthReadView || e.depthResolveFailed || !Ensure_Fullscreen_Resources())
        return false;
    if (!e.depthResolveShader) {
        e.depthResolveShader =
            GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("depthresolve.ps.hlsl", nullptr, "ps_5_0"));
        if (!e.depthResolveShader) {
            // Turns off only the reading of multisampled depth, through the check in
            // Can_Read_Scene_Depth; the other effect passes keep working.
            e.depthResolveFailed = true;
            return false;
        }
    }
    Unbind_Pixel_Textures();
    const PixelRect scene = {0, 0, static_cast<int32_t>(s.sceneWidth), static_cast<int32_t>(s.sceneHeight)};
    Draw_Fullscreen(target, scene, e.depthResolveShader.Get(), s.depthReadView.Get(), nullptr, e.blendOpaqueRgba.Get());
    Reset_Pass_State();
    return true;
}

// Fills the depth copy and records the camera and viewport that go with it, so that later passes
// can interpret the stored depth. If the copy cannot be made or drawn, the constants and saved
// matrices stay as they were.
void RenderCore::Resolve_Scene_Depth()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (s.context == nullptr || !Make_Depth_Copy())
        return;
    if (s.sampleCount > 1) {
        if (!Resolve_Depth_Into(e.depthCopyTargetView.Get()))
            return;
    } else {
        Call().CopyResource(e.depthCopy.Get(), s.depthTexture.Get());
    }
    e.depthReady = true;
    std::memcpy(e.savedView, s.fixedState.transforms[2], sizeof(e.savedView));
    std::memcpy(e.savedProjection, s.fixedState.transforms[3], sizeof(e.savedProjection));
    float* c = e.constants.effect;
    for (uint32_t i = 0; i < 8; ++i)
        c[EC_PROJECTION + i] = e.savedProjection[PROJECTION_ENTRIES[i]];
    const YY3DViewport& v = s.viewport;
    const float range = v.maxZ - v.minZ;
    c[EC_DEPTH_RANGE] = v.minZ;
    c[EC_DEPTH_RANGE + 1] = v.maxZ;
    // Reciprocal of the viewport's depth range, for mapping stored depth back to 0 to 1: a range
    // of 0.1 to 0.9 gives 1.25. An empty or inverted range uses 1 and so avoids dividing by zero.
    c[EC_DEPTH_RANGE + 2] = range > 1e-6f ? 1.0f / range : 1.0f;
    c[EC_DEPTH_RANGE + 3] = 0.0f;
    // Holds edges, not sizes: x = 100 with a width of 800 is stored as 100 and 900.
    const float rect[4] = {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.x + v.width),
                           static_cast<float>(v.y + v.height)};
    std::memcpy(&c[EC_RECT], rect, sizeof(rect));
    // Apply_Gamma later overwrites EC_RECT with the window rectangle but leaves this second copy
    // alone.
    std::memcpy(&c[EC_RECT_COPY], rect, sizeof(rect));
    Set_Target_Constants(s.sceneWidth, s.sceneHeight);
    // The upload is left to the next Draw_Fullscreen, which sends the changed constants once.
    e.constantsChanged = true;
}

// Refreshes the colour copy in display format, creating it on first use. The result also decides
// whether Get_Scene_Colour_Copy hands anything out, so a failed conversion withdraws the earlier
// copy.
bool RenderCore::Make_Colour_Copy()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (s.device == nullptr || !s.sceneTexture)
        return false;
    const bool display = s.sceneFormat == GPU_FORMAT_B8G8R8A8_UNORM;
    if (!e.colourCopy) {
        if (s.sampleCount > 1 && !Msaa_Depth_Allowed())
            return false;
        const GPU_TEXTURE2D_DESC desc =
            Texture_Desc(s.sceneWidth, s.sceneHeight, GPU_FORMAT_B8G8R8A8_UNORM, 1, D3D11_USAGE_DEFAULT,
                         D3D11_BIND_SHADER_RESOURCE | (display ? 0u : D3D11_BIND_RENDER_TARGET));
        GpuRef<GpuShaderResourceView> view;
        if (!Made_Effect_Object(s.device->CreateTexture2D(&desc, nullptr, e.colourCopy.Put()), e.colourCopy) ||
            (!display && !Made_Effect_Object(s.device->CreateRenderTargetView(e.colourCopy.Get(), nullptr,
                                                                              e.colourCopyTargetView.Put()),
                                             e.colourCopyTargetView)) ||
            !Made_Effect_Object(s.device->CreateShaderResourceView(e.colourCopy.Get(), nullptr, view.Put()), view)) {
            e.colourCopyTargetView.Reset();
            e.colourCopy.Reset();
            return false;
        }
        e.colourCopyObject = Wrap_Texture(e.colourCopy, view, GPU_FORMAT_B8G8R8A8_UNORM, s.sceneWidth, s.sceneHeight,
                                          s.deviceGeneration);
    }
    // The target view exists only if the scene was in another format when the copy was made, so
    // its presence selects the drawn conversion. The other branches copy or resolve directly,
    // which needs matching formats.
    if (e.colourCopyTargetView) {
        const PixelRect scene = {0, 0, static_cast<int32_t>(s.sceneWidth), static_cast<int32_t>(s.sceneHeight)};
        e.colourCopyReady = Convert_Scene(e.colourCopyTargetView.Get(), scene, false);
    } else if (s.sampleCount <= 1) {
        Call().CopyResource(e.colourCopy.Get(), s.sceneTexture.Get());
        e.colourCopyReady = true;
    } else {
        Call().ResolveSubresource(e.colourCopy.Get(), 0, s.sceneTexture.Get(), 0, GPU_FORMAT_B8G8R8A8_UNORM);
        e.colourCopyReady = true;
    }
    return e.colourCopyReady;
}

// ---- 102, 103, 107 to 110 ----

void RenderCore::Set_Soft_Draw(bool on)
{
    EffectPassState& e = state->effects;
    e.softDraw = on;
    if (on && Effects().flags != 0 && !e.particleSectionOpen) {
        Write_Timestamp(2);
        e.particleSectionOpen = true;
    }
}

// Replaces the earlier request instead of adding to it. Finish_Scene_Effects reads bit 1 as depth
// and bit 2 as colour, so 3 asks for both.
void RenderCore::Request_Scene_Copies(uint32_t bits)
{
    state->effects.copyRequest = bits;
}

// Copies the records, so the caller's array need not outlive the call. A null pointer counts as no
// lights, and a count above MAX_POINT_LIGHTS is cut to that limit.
void RenderCore::Set_Point_Lights(const PointLightRecord* lights, uint32_t count)
{
    EffectPassState& e = state->effects;
    e.lightCount = lights == nullptr ? 0u : std::min(count, MAX_POINT_LIGHTS);
    if (e.lightCount != 0)
        std::memcpy(e.lights, lights, sizeof(PointLightRecord) * e.lightCount);
}

// Null until a depth copy has been filled, so an allocated but unfilled texture is not handed out.
// The pointer is borrowed and ends with Release_Size_Dependent_Targets.
CoreTexture* RenderCore::Get_Scene_Depth_Texture()
{
    const EffectPassState& e = state->effects;
    return e.depthReady ? e.depthCopyObject : nullptr;
}

CoreTexture* RenderCore::Get_Scene_Colour_Copy()
{
    const EffectPassState& e = state->effects;
    return e.colourCopyReady ? e.colourCopyObject : nullptr;
}

// Runs the passes that need the finished scene, at most once per frame. Depth is resolved first
// because the shadow mask depends on it, and the colour copy is taken last so that it includes
// whatever the earlier passes drew into the scene.
void RenderCore::Finish_Scene_Effects()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    const uint32_t flags = Effects().flags;
    ShadowPassState& sh = s.shadows;
    // Read before the two flags below are cleared, since the pending test depends on active.
    const bool shadowMaskPending = sh.active && sh.casterCount != 0;
    sh.active = false;
    sh.casterOnly = false;
    const bool depthNeeded = (flags & DEPTH_EFFECTS) != 0 || (e.copyRequest & 1) != 0 || shadowMaskPending;
    const bool colourWanted = (e.copyRequest & 2) != 0;
    // This return and the next leave the frame unmarked, so a later call in the same frame can
    // still do the work.
    if (!depthNeeded && !colourWanted)
        return;
    if (s.context == nullptr || Off_Screen_Target_Bound())
        return;
    if (e.finishedFrame == s.frameCounter + 1)
        return;
    // Stored as the counter plus one, so a zeroed finishedFrame does not match frame 0. It is set
    // before the checks below, so a failed attempt is not repeated within the frame. Unreadable
    // depth also skips a request for colour alone.
    e.finishedFrame = s.frameCounter + 1;
    if (!Can_Read_Scene_Depth())
        return;
    if (!Ensure_Fullscreen_Resources())
        return;
    Write_Timestamp(0);
    if (depthNeeded)
        Resolve_Scene_Depth();
    if (shadowMaskPending && e.depthReady) {
        Render_Shadow_Map();
        Apply_Shadow_Mask();
        if (sh.casterCount != 0)
            Clear_Shadow_Casters();
    }
    Run_Ambient_Occlusion();
    if (sh.maskValid) {
        Apply_Atmosphere();
        // Cleared after use so that one mask does not feed the atmosphere pass again in a later
        // frame.
        sh.maskValid = false;
    }
    if (colourWanted)
        Make_Colour_Copy();
    Write_Timestamp(1);
}

// ---- 104: the end of a view ----

void RenderCore::End_View(int32_t x, int32_t y, int32_t width, int32_t height)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    Write_Timestamp(19);
    End_Temporal_AA_View();
    e.earlyBloomDone = false;
    if (Is_Hdr_Active()) {
        // Early bloom must run before the switch, because the switch tone maps the scene and
        // replaces the HDR target with the display-format one.
        Run_Early_Bloom();
        Switch_To_Converted_Scene();
    }
    if (!e.scaleActive) {
        Run_Post_Chain(x, y, width, height);
        e.earlyBloomDone = false;
        // Catches a scene in another format that was not converted above, such as one without HDR.
        // If the earlier call already converted it, this returns at once.
        Switch_To_Converted_Scene();
        return;
    }
    End_Scaled_View(x, y, width, height);
}

// Turns a millisecond tick into a phase from 0 to about 6.2831, one full turn of a sine, repeating
// every 62.832 seconds. A tick of 70000 leaves 7168 and gives 0.7168. The remainder is taken on
// integers so that large ticks lose no precision as floats.
float RenderCore::Time_Phase() const
{
    const uint32_t tick = frameTimeSource != nullptr ? frameTimeSource() : Os::systemClock().multimediaTimeMs();
    return static_cast<float>(tick % 62832u) * 0.0001f;
}

// ---- releases ----

void RenderCore::Release_Size_Dependent_Targets()
{
    EffectPassState& e = state->effects;
    for (BloomTarget& target : e.bloom)
        target = BloomTarget{};
    state->shadows.splitValid = false;
    Release_Terrain_Depth_Copy();
    Release_Ambient_Occlusion_Targets();
    Release_Temporal_AA_Histories();
    // The member is nulled as the pointer is taken, so no released object stays reachable through
    // it. The wrapper has its own references, which is why the texture members are reset
    // separately.
    Release_Texture(std::exchange(e.depthCopyObject, nullptr));
    e.depthCopyTargetView.Reset();
    e.depthCopy.Reset();
    Release_Texture(std::exchange(e.colourCopyObject, nullptr));
    e.colourCopyTargetView.Reset();
    e.colourCopy.Reset();
    e.copyView.Reset();
    e.copyTargetView.Reset();
    e.copyTexture.Reset();
    // These are views of the scene's resolve texture, so they must go when that texture is
    // replaced; Ensure_Scene_Copy makes new ones.
    e.resolveView.Reset();
    e.resolveTargetView.Reset();
    e.depthReady = false;
    e.colourCopyReady = false;
}

// Frees effect objects so they can be rebuilt; Ensure_Fullscreen_Resources also uses it to clean
// up after a failed build. Resetting fullscreenShader is what makes that method build the kit
// again. The unavailable latch is not cleared here.
void RenderCore::Release_Effect_Resources()
{
    EffectPassState& e = state->effects;
    Release_Size_Dependent_Targets();
    Release_Pixel_Variants();
    for (auto& shader : e.postShaders)
        shader.Reset();
    for (auto& shader : e.bloomShaders)
        shader.Reset();
    e.gammaShader.Reset();
    e.convertShaders[0].Reset();
    e.depthResolveShader.Reset();
    Release_Upscale_Resources();
    Release_Shadow_Resources();
    Release_Ambient_Occlusion_Shaders();
    Release_Temporal_AA();
    Release_Terrain_Resources();
    e.fullscreenShader.Reset();
    e.constantBuffer.Reset();
    e.linearClamp.Reset();
    e.blendOpaqueRgb.Reset();
    e.blendOpaqueRgba.Reset();
    e.blendMultiply.Reset();
    e.blendAdditive.Reset();
    e.blendPremultiplied.Reset();
    e.depthOff.Reset();
    e.noCull.Reset();
    e.lightBuffer.Reset();
    Release_Timing_Queries();
    // Allows the depth resolve shader another compile attempt, since its earlier failure is
    // forgotten along with the shader.
    e.depthResolveFailed = false;
    e.particleSectionOpen = false;
}
