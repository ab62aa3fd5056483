// Temporal anti-aliasing: each 3D view is drawn with its projection shifted by a sub-pixel jitter of an
// 8-step sequence, and the view's post chain blends the new image with the history of earlier frames,
// found again through the previous frame's view-projection.
#include <algorithm>
#include <cstring>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Shifts the projection while a view is drawn and later merges the finished scene image into one
// of two history textures, which swap roles after a completed resolve. Begin_Temporal_AA_View
// decides whether the view takes part, and Get_Jittered_Projection then hands out the shifted
// matrix until End_Temporal_AA_View. Resolve_Temporal_AA works out the same jitter step again,
// reprojects with the matrix saved at the last resolve and brings the result back to the scene
// target. They are linked by TemporalAaState: stamp and historyValid tell whether the history
// continues from the frame before, and jitterBase tells where the sequence began.
constexpr uint32_t JITTER_STEPS = 8;
constexpr uint32_t RESOLVE_CONSTANT_SLOT = 5;
constexpr uint32_t HISTORY_SLOT = 2;
constexpr float NEW_IMAGE_WEIGHT = 0.1f;
const char* const TAA_PASS_DIGITS[2] = {"0", "1"};

// Gives the number the shaders receive in EC_OUTPUT_ENCODING: 0 for BGRA8, 2 for R11G11B10 and 1
// for other formats.
float Scene_Format_Code(uint32_t format)
{
    if (format == GPU_FORMAT_B8G8R8A8_UNORM)
        return 0.0f;
    return format == GPU_FORMAT_R11G11B10_FLOAT ? 2.0f : 1.0f;
}

} // namespace

void RenderCore::Begin_Temporal_AA_View()
{
    RenderCoreState& s = *state;
    TemporalAaState& t = s.effects.temporal;
    const bool ready = s.context != nullptr && !s.effects.unavailable && s.sceneTexture;
    t.wanted = (Effects().flags & EFFECT_TAA) != 0 && !t.failed && !Off_Screen_Target_Bound() && ready;
    // A frame without a resolve breaks the history.
    if (t.stamp != s.frameCounter && t.stamp != s.frameCounter + 1)
        t.historyValid = false;
    // While there is no usable history the base follows the frame counter, which gives step 1.
    // Once a resolve has completed the base stays put and the steps run from 1 to 8 and round
    // again.
    if (!t.historyValid)
        t.jitterBase = s.frameCounter;
    t.active = t.wanted;
    s.fixedState.dirty.perView = true;
    s.fixedState.dirty.fixedFunction = true;
}

void RenderCore::End_Temporal_AA_View()
{
    RenderCoreState& s = *state;
    TemporalAaState& t = s.effects.temporal;
    if (!t.wanted)
        return;
    t.wanted = false;
    s.fixedState.dirty.perView = true;
    s.fixedState.dirty.fixedFunction = true;
}

// The result points either at the plain projection or at t.jittered, which the next jittered call
// overwrites.
const float* RenderCore::Get_Jittered_Projection()
{
    RenderCoreState& s = *state;
    TemporalAaState& t = s.effects.temporal;
    const float* projection = s.fixedState.transforms[3];
    const YY3DViewport& viewport = s.viewport;
    if (!t.wanted || Off_Screen_Target_Bound() || viewport.width == 0 || viewport.height == 0)
        return projection;
    float jx = 0.0f;
    float jy = 0.0f;
    Temporal_Jitter((s.frameCounter - t.jitterBase) % JITTER_STEPS + 1, &jx, &jy);
    // A jitter of 0.5 means no shift. Clip space is 2 units wide, so with a width of 1000 a jx of
    // 0.75 gives 0.25 * 2 / 1000 = 0.0005.
    const float dx = (jx - 0.5f) * 2.0f / static_cast<float>(viewport.width);
    const float dy = (jy - 0.5f) * 2.0f / static_cast<float>(viewport.height);
    std::memcpy(t.jittered, projection, sizeof(t.jittered));
    // Adding dx times the w column to the x column moves clip x by dx * w, which the division by w
    // turns into the same shift at every depth. The y shift is subtracted because pixel rows grow
    // downwards and clip y upwards.
    for (uint32_t row = 0; row < 4; ++row) {
        t.jittered[row * 4] += dx * projection[row * 4 + 3];
        t.jittered[row * 4 + 1] -= dy * projection[row * 4 + 3];
    }
    return t.jittered;
}

bool RenderCore::Create_Temporal_AA_Resources()
{
    RenderCoreState& s = *state;
    TemporalAaState& t = s.effects.temporal;
    if (s.device == nullptr)
        return false;
    // Histories of another size or format cannot be blended with the scene, so both are dropped
    // and made anew below.
    if (t.history[0].view && (t.historyFormat != s.sceneFormat || t.history[0].width != s.sceneWidth ||
                              t.history[0].height != s.sceneHeight)) {
        Release_Temporal_AA_Histories();
    }
    if (!t.history[0].view) {
        for (BloomTarget& history : t.history) {
            if (!Make_Effect_Target(*s.device, s.sceneWidth, s.sceneHeight, s.sceneFormat, &history.texture,
                                    &history.targetView, &history.view)) {
                Release_Temporal_AA_Histories();
                return false;
            }
            history.width = s.sceneWidth;
            history.height = s.sceneHeight;
        }
        t.historyFormat = s.sceneFormat;
        t.historyValid = false;
    }
    if (!t.constantBuffer &&
        !Make_Effect_Constant_Buffer(*s.device, sizeof(TemporalResolveConstants), &t.constantBuffer)) {
        return false;
    }
    for (uint32_t pass = 0; pass < 2; ++pass) {
        if (t.shaders[pass])
            continue;
        const GPU_SHADER_MACRO defines[2] = {{"TAA_PASS", TAA_PASS_DIGITS[pass]}, {nullptr, nullptr}};
        t.shaders[pass] = GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader("taa.ps.hlsl", defines, "ps_4_0"));
        if (!t.shaders[pass]) {
            // This flag keeps later views from asking for the effect until Release_Temporal_AA
            // clears it. A failed texture or buffer does not set it, so those are tried again at a
            // later resolve.
            t.failed = true;
            logFormat(LogCategory::Client, LogLevel::Warn,
                      "temporal anti-aliasing switched off until the effect resources are made again: taa.ps.hlsl with "
                      "TAA_PASS=%s failed",
                      TAA_PASS_DIGITS[pass]);
            return false;
        }
    }
    return true;
}

void RenderCore::Resolve_Temporal_AA(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    TemporalAaState& t = e.temporal;
    if (t.failed || t.stamp == s.frameCounter + 1)
        return;
    // Stored before the checks, so a second call in the same frame returns above even if the first
    // gave up. A resolve in frame 41 stores 42, which Begin_Temporal_AA_View accepts in frames 41
    // and 42 but not in 43.
    t.stamp = s.frameCounter + 1;
    if (s.context == nullptr || !e.depthReady || e.depthCopyObject == nullptr || !Ensure_Scene_Copy()) {
        t.historyValid = false;
        return;
    }
    GpuShaderResourceView* source = Scene_As_Texture();
    if (source == nullptr || !Create_Temporal_AA_Resources()) {
        t.historyValid = false;
        return;
    }

    float viewProjection[16];
    Multiply_Matrices(e.savedView, e.savedProjection, viewProjection);
    const int32_t rect[4] = {x0, y0, x1, y1};
    TemporalResolveConstants constants = {};
    float inverseView[16];
    // The inverse view leads from view space to the world, and the saved matrix from there to the
    // earlier clip space. With a changed rectangle or no history, reprojectionUsable stays 0.
    if (t.historyValid && std::equal(rect, rect + 4, t.previousRect) && Invert_View_Matrix(e.savedView, inverseView)) {
        Multiply_Matrices(inverseView, t.previousViewProjection, constants.reprojection);
        constants.reprojectionUsable = 1.0f;
    }
    constants.newWeight = NEW_IMAGE_WEIGHT;
    float jx = 0.0f;
    float jy = 0.0f;
    // This has to be the formula of Get_Jittered_Projection, so that the shader is told the shift
    // the scene was drawn with.
    Temporal_Jitter((s.frameCounter - t.jitterBase) % JITTER_STEPS + 1, &jx, &jy);
    constants.jitter[0] = jx - 0.5f;
    constants.jitter[1] = jy - 0.5f;
    Write_Constants(t.constantBuffer.Get(), &constants, sizeof(constants), "cb");

    float* c = e.constants.effect;
    Set_Target_Constants(s.sceneWidth, s.sceneHeight);
    c[EC_OUTPUT_ENCODING] = Scene_Format_Code(s.sceneFormat);
    const float rectangle[4] = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                static_cast<float>(y1)};
    std::memcpy(&c[EC_RECT], rectangle, sizeof(rectangle));
    Upload_Effect_Constants();

    // EC_RECT takes corners, the pass takes a size: corners 10, 20 and 110, 220 become 100 by 200
    // at 10, 20.
    const PixelRect pass = {x0, y0, x1 - x0, y1 - y0};
    BloomTarget& written = t.history[t.current];
    GpuShaderResourceView* previous = t.history[1 - t.current].view.Get();
    GpuBuffer* buffer = t.constantBuffer.Get();
    Unbind_Pixel_Textures();
    Call().PSSetShaderResources(HISTORY_SLOT, 1, &previous);
    Call().PSSetConstantBuffers(RESOLVE_CONSTANT_SLOT, 1, &buffer);
    // The first pass fills the current history from the scene copy, the depth and the other
    // history. The second draws from it into the scene target.
    Draw_Fullscreen(written.targetView.Get(), pass, t.shaders[0].Get(), source, e.depthCopyObject->view.Get(),
                    e.blendOpaqueRgba.Get());
    // The other history is the target of the next resolve, and Direct3D 11 does not let a texture
    // be read while it is a target.
    GpuShaderResourceView* none = nullptr;
    Call().PSSetShaderResources(HISTORY_SLOT, 1, &none);
    Draw_Fullscreen(s.sceneTargetView.Get(), pass, t.shaders[1].Get(), written.view.Get(), nullptr,
                    e.blendOpaqueRgba.Get());
    Reset_Pass_State();

    t.current = 1 - t.current;
    std::memcpy(t.previousViewProjection, viewProjection, sizeof(viewProjection));
    std::copy(rect, rect + 4, t.previousRect);
    t.historyValid = true;
}

void RenderCore::Release_Temporal_AA_Histories()
{
    TemporalAaState& t = state->effects.temporal;
    for (BloomTarget& history : t.history)
        history = BloomTarget{};
    t.historyValid = false;
}

void RenderCore::Release_Temporal_AA()
{
    TemporalAaState& t = state->effects.temporal;
    Release_Temporal_AA_Histories();
    for (auto& shader : t.shaders)
        shader.Reset();
    t.constantBuffer.Reset();
    t.failed = false;
}
