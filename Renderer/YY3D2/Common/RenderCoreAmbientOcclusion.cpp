// Ambient occlusion at the end of the scene: SSAO (two half-size terms, then applied to the scene) and
// GTAO (one term at scene size, then applied), both read from the readable scene depth and multiplied
// into the scene colour.
#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Darkens the scene colour by an occlusion term computed from the scene depth copy.
// Run_Ambient_Occlusion picks one of two paths from the effect flags; each path makes its targets
// and shaders on first use, writes the shared effect constants, draws its passes in order and
// multiplies the last result into the scene target. Both paths return before drawing when the
// depth copy, a target or a shader is not available. The digits here become macro values for both
// shader families, so GTAO_SHADERS must not exceed SSAO_SHADERS.
const char* const AO_PASS_DIGITS[SSAO_SHADERS] = {"0", "1", "2"};
constexpr float SSAO_DEPTH_BIAS = 0.002f;

void Release_Target(BloomTarget& target)
{
    target = BloomTarget{};
}

} // namespace

// The first target's view stands for the whole set: a failure empties every target, so a set view
// means that all of them were made.
bool RenderCore::Ensure_Ssao_Targets()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (e.ssao[0].view)
        return true;
    if (s.device == nullptr || s.sceneWidth == 0 || s.sceneHeight == 0)
        return false;
    for (BloomTarget& target : e.ssao) {
        // Rounding up keeps the last odd column and row covered: a 1281 x 721 scene gets 641 x 361
        // targets.
        target.width = (s.sceneWidth + 1) / 2;
        target.height = (s.sceneHeight + 1) / 2;
        if (!Make_Effect_Target(*s.device, target.width, target.height, GPU_FORMAT_R8_UNORM, &target.texture,
                                &target.targetView, &target.view)) {
            for (BloomTarget& made : e.ssao)
                Release_Target(made);
            return false;
        }
    }
    return true;
}

GpuPixelShader* RenderCore::Get_Ssao_Shader(uint32_t pass)
{
    EffectPassState& e = state->effects;
    if (pass >= SSAO_SHADERS)
        return nullptr;
    if (!e.ssaoShaders[pass]) {
        const GPU_SHADER_MACRO defines[2] = {{"SSAO_PASS", AO_PASS_DIGITS[pass]}, {nullptr, nullptr}};
        e.ssaoShaders[pass] =
            GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("ssao.ps.hlsl", defines, "ps_4_0"));
        if (!e.ssaoShaders[pass])
            Latch_Effects_Unavailable("ssao.ps.hlsl", defines);
    }
    return e.ssaoShaders[pass].Get();
}

// A failed compile sets gtaoFailed, which makes each later call return null at once instead of
// compiling again every frame. Release_Gtao_Shaders clears it.
GpuPixelShader* RenderCore::Get_Gtao_Shader(uint32_t pass)
{
    EffectPassState& e = state->effects;
    if (pass >= GTAO_SHADERS || e.gtaoFailed)
        return nullptr;
    if (!e.gtaoShaders[pass]) {
        const GPU_SHADER_MACRO defines[2] = {{"GTAO_PASS", AO_PASS_DIGITS[pass]}, {nullptr, nullptr}};
        e.gtaoShaders[pass] =
            GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("gtao.ps.hlsl", defines, "ps_4_0"));
        if (!e.gtaoShaders[pass]) {
            // Only ambient occlusion goes: the other effect passes carry on.
            e.gtaoFailed = true;
            logFormat(
                LogCategory::Client, LogLevel::Warn,
                "GTAO switched off until the effect resources are made again: gtao.ps.hlsl with GTAO_PASS=%s failed",
                AO_PASS_DIGITS[pass]);
        }
    }
    return e.gtaoShaders[pass].Get();
}

// Fills four neighbouring floats of the shared effect block and uploads them. The draws that
// follow read this block, so it has to be written before the first pass.
void RenderCore::Write_Ambient_Occlusion_Constants(bool gtao)
{
    const EffectSettings& settings = Effects();
    float* c = state->effects.constants.effect;
    c[EC_AMBIENT_OCCLUSION] = settings.ambientOcclusion0;
    c[EC_AMBIENT_OCCLUSION + 1] = settings.ambientOcclusion1;
    c[EC_AMBIENT_OCCLUSION + 2] = gtao ? 0.0f : SSAO_DEPTH_BIAS;
    c[EC_AMBIENT_OCCLUSION + 3] = settings.ambientOcclusion2;
    Upload_Effect_Constants();
}

PixelRect RenderCore::Ambient_Occlusion_Rect() const
{
    const YY3DViewport& v = state->viewport;
    return {static_cast<int32_t>(v.x), static_cast<int32_t>(v.y), static_cast<int32_t>(v.width),
            static_cast<int32_t>(v.height)};
}

void RenderCore::Run_Ssao()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (!e.depthReady || e.depthCopyObject == nullptr || !Ensure_Ssao_Targets())
        return;
    // All shaders are fetched before the first draw, so a failed compile leaves the scene
    // untouched and no pass runs on a missing input.
    for (uint32_t pass = 0; pass < SSAO_SHADERS; ++pass) {
        if (Get_Ssao_Shader(pass) == nullptr)
            return;
    }
    Write_Ambient_Occlusion_Constants(false);
    const PixelRect rect = Ambient_Occlusion_Rect();
    // The viewport in half-size target pixels, with the size rounded up like the targets: x 10 and
    // width 101 become x 5 and width 51.
    const PixelRect half = {rect.x / 2, rect.y / 2, (rect.width + 1) / 2, (rect.height + 1) / 2};
    GpuShaderResourceView* depth = e.depthCopyObject->view.Get();
    Draw_Fullscreen(e.ssao[0].targetView.Get(), half, Get_Ssao_Shader(0), nullptr, depth, e.blendOpaqueRgb.Get());
    // Each pass reads the target the previous one wrote, so the order is fixed; the last draw
    // blends by multiplication into the scene itself.
    Draw_Fullscreen(e.ssao[1].targetView.Get(), half, Get_Ssao_Shader(1), e.ssao[0].view.Get(), depth,
                    e.blendOpaqueRgb.Get());
    Draw_Fullscreen(s.sceneTargetView.Get(), rect, Get_Ssao_Shader(2), e.ssao[1].view.Get(), depth,
                    e.blendMultiply.Get());
    Reset_Pass_State();
}

void RenderCore::Run_Gtao()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (!e.depthReady || e.depthCopyObject == nullptr || s.device == nullptr)
        return;
    if (!e.gtao.view) {
        if (!Make_Effect_Target(*s.device, s.sceneWidth, s.sceneHeight, GPU_FORMAT_R8_UNORM, &e.gtao.texture,
                                &e.gtao.targetView, &e.gtao.view)) {
            return;
        }
        // The size is recorded only after the target exists; a failed attempt returned above and
        // is tried again on the next call.
        e.gtao.width = s.sceneWidth;
        e.gtao.height = s.sceneHeight;
    }
    if (Get_Gtao_Shader(0) == nullptr || Get_Gtao_Shader(1) == nullptr)
        return;
    Write_Ambient_Occlusion_Constants(true);
    const PixelRect rect = Ambient_Occlusion_Rect();
    GpuShaderResourceView* depth = e.depthCopyObject->view.Get();
    Draw_Fullscreen(e.gtao.targetView.Get(), rect, Get_Gtao_Shader(0), nullptr, depth, e.blendOpaqueRgb.Get());
    Draw_Fullscreen(s.sceneTargetView.Get(), rect, Get_Gtao_Shader(1), e.gtao.view.Get(), depth, e.blendMultiply.Get());
    Reset_Pass_State();
}

void RenderCore::Run_Ambient_Occlusion()
{
    const uint32_t flags = Effects().flags;
    // GTAO wins when both flags are set, so the scene is never darkened twice.
    if ((flags & EFFECT_GTAO) != 0) {
        Run_Gtao();
    } else if ((flags & EFFECT_SSAO) != 0) {
        Run_Ssao();
    }
}

void RenderCore::Release_Gtao_Shaders()
{
    EffectPassState& e = state->effects;
    for (auto& shader : e.gtaoShaders)
        shader.Reset();
    e.gtaoFailed = false;
}

// Clearing the view is what makes the next Run_Gtao create the target again at the scene size of
// that time.
void RenderCore::Release_Gtao_Targets()
{
    Release_Target(state->effects.gtao);
}

void RenderCore::Release_Ambient_Occlusion_Targets()
{
    for (BloomTarget& target : state->effects.ssao)
        Release_Target(target);
    Release_Gtao_Targets();
}

void RenderCore::Release_Ambient_Occlusion_Shaders()
{
    for (auto& shader : state->effects.ssaoShaders)
        shader.Reset();
    Release_Gtao_Shaders();
}
