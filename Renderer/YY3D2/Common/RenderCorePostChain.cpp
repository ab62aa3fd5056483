// The post chain at the end of each 3D view: bloom, heat haze, the post variants (FXAA, sharpening,
// grading, haze, light glow, debanding) and the early bloom of an HDR scene.
#include <algorithm>
#include <cstring>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

// Applies full-screen effects to the finished scene, clipped to the view's rectangle.
// Run_Early_Bloom may fill the bloom targets ahead of time; Run_Post_Chain then reuses them, or
// runs the bloom chain itself, and adds the result to the scene. After that it draws a list of
// post passes that alternate between the scene or its resolved copy and a second texture, arranged
// so that the last one writes the scene. Shaders and targets are created on first use and kept in
// the effect state, and an effect whose resources are missing is left out.
constexpr uint32_t POST_LIGHT_SLOT = 8;
// fxaa, sharpen, colorgrade, bloom, heat, haze, lights, deband, taa.
constexpr uint32_t POST_CHAIN_EFFECTS = 0x4800F13;
// An index into the shaders, whereas the next two index the bloom targets; the equal 4 does not
// link them.
constexpr uint32_t HEAT_SHADER = 4;
constexpr uint32_t HEAT_SOURCE = 4;
constexpr uint32_t HEAT_BLURRED = 5;
// The value of the pass macro for each shader. The last entry starts again at 0 because it belongs
// to the heat file, whose pass 1 is compiled by Get_Post_Shader.
const char* const BLOOM_DIGITS[BLOOM_SHADERS] = {"0", "1", "2", "3", "0"};

} // namespace

GpuPixelShader* RenderCore::Get_Bloom_Shader(uint32_t index)
{
    // Shaders 0 to 3 are bloom passes and 4 is the first heat pass. Null means a bad index or a
    // failed compile, so callers check the shaders they need before they start drawing.
    EffectPassState& e = state->effects;
    if (index >= BLOOM_SHADERS)
        return nullptr;
    if (!e.bloomShaders[index]) {
        const bool heat = index == HEAT_SHADER;
        const GPU_SHADER_MACRO defines[2] = {{heat ? "HEAT_PASS" : "BLOOM_PASS", BLOOM_DIGITS[index]},
                                             {nullptr, nullptr}};
        const char* file = heat ? "heat.ps.hlsl" : "bloom.ps.hlsl";
        e.bloomShaders[index] = GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader(file, defines, "ps_4_0"));
        if (!e.bloomShaders[index])
            Latch_Effects_Unavailable(file, defines);
    }
    return e.bloomShaders[index].Get();
}

GpuPixelShader* RenderCore::Get_Post_Shader(uint32_t passWord)
{
    // The pass word is both a set of feature bits and the index into the shader cache, so each
    // combination is compiled once. Zero stands for no feature and has no shader.
    EffectPassState& e = state->effects;
    if (passWord == 0 || passWord >= POST_VARIANTS)
        return nullptr;
    if (e.postShaders[passWord])
        return e.postShaders[passWord].Get();
    // Up to six macros fit, and the zeroed seventh entry ends the list.
    GPU_SHADER_MACRO defines[7] = {};
    const char* file = "post.ps.hlsl";
    if (passWord == POST_HEAT) {
        file = "heat.ps.hlsl";
        defines[0] = {"HEAT_PASS", "1"};
    } else {
        const char* names[6] = {};
        uint32_t count = 0;
        if (!Post_Variant_Defines(passWord, names, &count))
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            defines[i] = {names[i], "1"};
    }
    e.postShaders[passWord] = GpuRef<GpuPixelShader>::Adopt(Compile_Effect_Pixel_Shader(file, defines, "ps_4_0"));
    if (!e.postShaders[passWord])
        Latch_Effects_Unavailable(file, defines);
    return e.postShaders[passWord].Get();
}

bool RenderCore::Ensure_Bloom_Targets()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    // The last target's view is the last object made, and a failure clears all targets, so its
    // presence proves that the whole set exists.
    if (e.bloom[BLOOM_TARGETS - 1].view)
        return true;
    if (s.device == nullptr || s.sceneWidth == 0 || s.sceneHeight == 0)
        return false;
    for (uint32_t i = 0; i < BLOOM_TARGETS; ++i) {
        BloomTarget& target = e.bloom[i];
        Bloom_Target_Size(i, s.sceneWidth, s.sceneHeight, &target.width, &target.height);
        const GPU_TEXTURE2D_DESC desc =
            Texture_Desc(target.width, target.height, GPU_FORMAT_R11G11B10_FLOAT, 1, D3D11_USAGE_DEFAULT,
                         D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
        if (FAILED(s.device->CreateTexture2D(&desc, nullptr, target.texture.Put())) || !target.texture ||
            FAILED(s.device->CreateRenderTargetView(target.texture.Get(), nullptr, target.targetView.Put())) ||
            !target.targetView ||
            FAILED(s.device->CreateShaderResourceView(target.texture.Get(), nullptr, target.view.Put())) ||
            !target.view) {
            // Targets from earlier rounds are dropped too, or a later call would start from an
            // incomplete set.
            for (BloomTarget& made : e.bloom)
                made = BloomTarget{};
            return false;
        }
    }
    return true;
}

void RenderCore::Draw_Bloom_Step(uint32_t index, GpuPixelShader* shader, GpuShaderResourceView* source,
                                 uint32_t sourceWidth, uint32_t sourceHeight, GpuBlendState* blend)
{
    // The constants must be uploaded before the draw, since target size and source texel size
    // change from step to step: a source 960 wide gives 1/960. A zero size counts as 1 to avoid
    // dividing by zero.
    EffectPassState& e = state->effects;
    const BloomTarget& target = e.bloom[index];
    float* c = e.constants.effect;
    Set_Target_Constants(target.width, target.height);
    c[EC_INV_SOURCE] = 1.0f / static_cast<float>(std::max(sourceWidth, 1u));
    c[EC_INV_SOURCE + 1] = 1.0f / static_cast<float>(std::max(sourceHeight, 1u));
    // The response depends on whether the chain runs early, so Run_Early_Bloom has to set the mark
    // before its first step.
    c[EC_BLOOM_RESPONSE] = e.earlyBloomDone ? 1.0f : 0.8f;
    c[EC_BLOOM_RESPONSE + 1] = e.earlyBloomDone ? 0.25f : 0.12f;
    Upload_Effect_Constants();
    const PixelRect rect = {0, 0, static_cast<int32_t>(target.width), static_cast<int32_t>(target.height)};
    Draw_Fullscreen(target.targetView.Get(), rect, shader, source, nullptr, blend);
}

void RenderCore::Run_Bloom_Chain(GpuShaderResourceView* source)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    // Target 0 is made from the full scene, and each of targets 1 to 3 from the one before it.
    Draw_Bloom_Step(0, Get_Bloom_Shader(0), source, s.sceneWidth, s.sceneHeight, e.blendOpaqueRgb.Get());
    for (uint32_t i = 1; i <= 3; ++i) {
        Draw_Bloom_Step(i, Get_Bloom_Shader(1), e.bloom[i - 1].view.Get(), e.bloom[i - 1].width, e.bloom[i - 1].height,
                        e.blendOpaqueRgb.Get());
    }
    // The loop runs with i = 2, 1, 0. Each step adds the next higher target onto what the way down
    // left in target i, so target 0 ends up holding the sum. Target 3 is only read.
    for (uint32_t i = 3; i-- > 0;) {
        Draw_Bloom_Step(i, Get_Bloom_Shader(2), e.bloom[i + 1].view.Get(), e.bloom[i + 1].width, e.bloom[i + 1].height,
                        e.blendAdditive.Get());
    }
}

void RenderCore::Run_Early_Bloom()
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    // Cleared first, so that after any early return Run_Post_Chain runs the bloom chain itself.
    e.earlyBloomDone = false;
    if ((Effects().flags & EFFECT_BLOOM) == 0 || s.context == nullptr || Off_Screen_Target_Bound() || !s.sceneView ||
        !Ensure_Fullscreen_Resources() || !Ensure_Bloom_Targets()) {
        return;
    }
    // Shader 3 is not used by the chain but by the later composite. Checking it here avoids
    // promising a bloom that could not be added.
    for (uint32_t i = 0; i < 4; ++i) {
        if (Get_Bloom_Shader(i) == nullptr)
            return;
    }
    e.earlyBloomDone = true;
    Run_Bloom_Chain(s.sceneView.Get());
    Reset_Pass_State();
}

void RenderCore::Run_Post_Chain(int32_t x, int32_t y, int32_t width, int32_t height)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    const EffectSettings& settings = Effects();
    const uint32_t flags = settings.flags;
    // The open particle timing is closed before any return, so it ends even when no post effect is
    // on.
    if (e.particleSectionOpen) {
        Write_Timestamp(3);
        e.particleSectionOpen = false;
    }
    if ((flags & POST_CHAIN_EFFECTS) == 0 || s.context == nullptr || Off_Screen_Target_Bound() ||
        !Ensure_Fullscreen_Resources()) {
        return;
    }
    // The edges are clipped to the scene in 64 bits, as x + width may exceed 32 bits. With x = -10
    // and width = 100 the result runs from 0 to 90; an empty rectangle ends the call.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, s.sceneWidth);
    const int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + height, s.sceneHeight);
    if (left >= right || top >= bottom)
        return;
    const PixelRect rect = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
                            static_cast<int32_t>(bottom - top)};
    // Temporal antialiasing resolves first, so bloom and the passes below work on its result.
    if ((flags & EFFECT_TAA) != 0) {
        Resolve_Temporal_AA(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                            static_cast<int32_t>(bottom));
    }

    const bool multisampled = s.sampleCount != 1;
    const bool depthForbidden = multisampled && !Msaa_Depth_Allowed();
    const bool depthReady = e.depthReady && e.depthCopyObject != nullptr;
    // Heat is dropped when multisampled depth is not allowed, but unlike haze and lights it does
    // not need the depth copy to be ready.
    bool heat = !depthForbidden && (flags & EFFECT_HEAT) != 0;
    const bool haze = !depthForbidden && (flags & EFFECT_HAZE) != 0 && depthReady;
    if (multisampled && !Ensure_Scene_Copy())
        return;

    bool lights = false;
    if (!depthForbidden && (flags & EFFECT_LIGHTS) != 0 && depthReady && e.lightCount > 0) {
        // Lights count as active only if at least one was selected and the buffer exists. The
        // buffer is created on first need, and if that fails the pass list is built without
        // lights.
        const uint32_t selected =
            Select_Post_Lights(e.lights, e.lightCount, e.savedView, e.savedProjection, settings.lights, &e.lightBlock);
        if (selected > 0 && !e.lightBuffer)
            Make_Effect_Constant_Buffer(*s.device, sizeof(PostLightConstants), &e.lightBuffer);
        lights = selected > 0 && e.lightBuffer;
    }

    bool bloom = (flags & EFFECT_BLOOM) != 0;
    if (bloom || heat) {
        // Bloom and heat stand or fall together: one missing target or shader turns both off,
        // while the remaining post effects go on.
        bool ready = Ensure_Bloom_Targets();
        for (uint32_t i = 0; ready && i < 4; ++i)
            ready = Get_Bloom_Shader(i) != nullptr;
        if (ready && heat)
            ready = Get_Bloom_Shader(HEAT_SHADER) != nullptr;
        if (!ready)
            bloom = heat = false;
    }
    if (bloom || heat) {
        GpuShaderResourceView* source = Scene_As_Texture();
        if (source == nullptr)
            return;
        Write_Timestamp(14);
        if (heat) {
            // The heat image goes into its own target and is then filtered into a second one with
            // bloom shader 1. The heat pass reads that second target.
            Draw_Bloom_Step(HEAT_SOURCE, Get_Bloom_Shader(HEAT_SHADER), source, s.sceneWidth, s.sceneHeight,
                            e.blendOpaqueRgb.Get());
            Draw_Bloom_Step(HEAT_BLURRED, Get_Bloom_Shader(1), e.bloom[HEAT_SOURCE].view.Get(),
                            e.bloom[HEAT_SOURCE].width, e.bloom[HEAT_SOURCE].height, e.blendOpaqueRgb.Get());
        }
        if (bloom) {
            if (!e.earlyBloomDone)
                Run_Bloom_Chain(source);
            float* c = e.constants.effect;
            // The bloom steps left the size of a small target in the constants, so the scene size
            // is set again before drawing to the scene. The strength is scaled, so a setting of
            // 0.5 gives 0.3.
            Set_Target_Constants(s.sceneWidth, s.sceneHeight);
            c[EC_BLOOM_STRENGTH] = 0.6f * settings.bloom;
            c[EC_GLOW_LIMIT] = 0.95f;
            c[EC_HEAT_STRENGTH] = 0.0f;
            c[EC_TIME_PHASE] = 0.0f;
            Upload_Effect_Constants();
            Draw_Fullscreen(s.sceneTargetView.Get(), rect, Get_Bloom_Shader(3), e.bloom[0].view.Get(),
                            e.bloom[3].view.Get(), e.blendAdditive.Get());
        }
        Write_Timestamp(15);
    }

    // Heat, haze and lights are passed as what is really available, not just as requested by the
    // flags.
    PostChainChoice choice;
    choice.flags = flags;
    choice.heat = heat;
    choice.haze = haze;
    choice.lights = lights;
    choice.temporalActive = e.temporal.active;
    uint32_t words[4] = {};
    const uint32_t passes = Post_Pass_List(choice, words);
    // With no passes the bloom has already been added, so only the pass state needs resetting.
    if (passes == 0 || !Ensure_Scene_Copy()) {
        Reset_Pass_State();
        return;
    }
    // All shaders are fetched before the first pass, because a failure halfway could leave the
    // newest image in the copy instead of the scene.
    for (uint32_t i = 0; i < passes; ++i) {
        if (Get_Post_Shader(words[i]) == nullptr) {
            Reset_Pass_State();
            return;
        }
    }
    Write_Timestamp(4);

    const bool display = s.sceneFormat == GPU_FORMAT_B8G8R8A8_UNORM;
    if (multisampled) {
        if (!s.resolveTexture || !e.resolveView || !e.resolveTargetView) {
            Reset_Pass_State();
            return;
        }
        // A multisampled scene is resolved once, and the resolved texture is the input of pass 0.
        Call().ResolveSubresource(s.resolveTexture.Get(), 0, s.sceneTexture.Get(), 0, s.sceneFormat);
    } else if (passes % 2 == 1) {
        // An odd number of passes must start from the copy to end on the scene. CopyResource needs
        // matching formats, so a scene in another format is converted by a draw instead.
        if (display) {
            Call().CopyResource(e.copyTexture.Get(), s.sceneTexture.Get());
        } else {
            const PixelRect scene = {0, 0, static_cast<int32_t>(s.sceneWidth), static_cast<int32_t>(s.sceneHeight)};
            if (!Convert_Scene(e.copyTargetView.Get(), scene, false)) {
                Reset_Pass_State();
                return;
            }
        }
    }

    float* c = e.constants.effect;
    Set_Target_Constants(s.sceneWidth, s.sceneHeight);
    const float rectangle[4] = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                                static_cast<float>(bottom)};
    std::memcpy(&c[EC_RECT], rectangle, sizeof(rectangle));
    c[EC_SHARPEN] = settings.sharpen;
    c[EC_GRADE] = settings.colourGrade0;
    c[EC_GRADE + 1] = settings.colourGrade1;
    c[EC_GRADE + 2] = settings.colourGrade2;
    c[EC_HAZE] = settings.haze;
    c[EC_HAZE + 1] = 500.0f;
    c[EC_HAZE + 2] = 1.0f / 1900.0f;
    c[EC_OUTPUT_ENCODING] = display ? 0.0f : 1.0f;
    c[EC_BLOOM_STRENGTH] = 0.0f;
    c[EC_GLOW_LIMIT] = 0.95f;
    // Scaled by the scene height: with a heat setting of 1 this is 2.5 at 1080 lines and 5 at
    // 2160.
    c[EC_HEAT_STRENGTH] = static_cast<float>(s.sceneHeight) / 1080.0f * settings.heat * 2.5f;
    c[EC_TIME_PHASE] = Time_Phase();
    Upload_Effect_Constants();
    if (lights) {
        Write_Constants(e.lightBuffer.Get(), &e.lightBlock, sizeof(e.lightBlock), "lights");
        GpuBuffer* buffer = e.lightBuffer.Get();
        Call().PSSetConstantBuffers(POST_LIGHT_SLOT, 1, &buffer);
    }

    GpuShaderResourceView* depthView = depthReady ? e.depthCopyObject->view.Get() : nullptr;
    for (uint32_t i = 0; i < passes; ++i) {
        const bool last = i + 1 == passes;
        GpuShaderResourceView* read = nullptr;
        GpuRenderTargetView* write = nullptr;
        if (!multisampled) {
            // Counting from the end makes the last pass write the scene. With three passes, i -
            // passes is -3, -2, -1, so the writes go to scene, copy, scene; with two they go to
            // copy, then scene.
            const bool fromCopy = ((static_cast<int64_t>(i) - passes) & 1) != 0;
            read = fromCopy ? e.copyView.Get() : s.sceneView.Get();
            write = fromCopy ? s.sceneTargetView.Get() : e.copyTargetView.Get();
        } else {
            // Reads alternate between the resolved texture and the copy, and only the last pass
            // writes the multisampled scene. Three passes write copy, resolved texture, scene.
            read = i % 2 == 0 ? e.resolveView.Get() : e.copyView.Get();
            write = last ? s.sceneTargetView.Get() : i % 2 == 1 ? e.resolveTargetView.Get() : e.copyTargetView.Get();
        }
        // Heat passes read the filtered heat target, passes with haze or lights read the depth
        // copy, and the rest get no second texture.
        GpuShaderResourceView* second = nullptr;
        if (words[i] == POST_HEAT) {
            second = e.bloom[HEAT_BLURRED].view.Get();
        } else if ((words[i] & (POST_HAZE | POST_LIGHTS)) != 0) {
            second = depthView;
        }
        // The encoding depends on what is written, so it can change between passes. For an
        // R11G11B10 scene with two passes, the first writes the copy with 1 and the second writes
        // the scene with 2. The constants are uploaded again only on a change.
        const float encoding = display                                                                           ? 0.0f
                               : write == s.sceneTargetView.Get() && s.sceneFormat == GPU_FORMAT_R11G11B10_FLOAT ? 2.0f
                                                                                                                 : 1.0f;
        if (c[EC_OUTPUT_ENCODING] != encoding) {
            c[EC_OUTPUT_ENCODING] = encoding;
            Upload_Effect_Constants();
        }
        Draw_Fullscreen(write, rect, Get_Post_Shader(words[i]), read, second, e.blendOpaqueRgb.Get());
    }
    Reset_Pass_State();
    Write_Timestamp(5);
}
