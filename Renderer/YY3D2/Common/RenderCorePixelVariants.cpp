// The ffp.ps variants the draw preparation may choose instead of the plain fixed-function pixel
// shader: soft particles fading near opaque geometry, alpha testing as coverage with multisampling,
// per-pixel lighting; and the normal-map pair of slot 123.
#include <algorithm>
#include <cstring>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"

namespace {

// Decides from the render states and effect settings which variant of the fixed-function pixel
// shader a draw may use, and supplies the inputs those variants read. Get_Soft_Particle_Mode
// classifies the blending, and its result is handed to Bind_Soft_Particle_Inputs as a shader
// constant. Get_Pixel_Variant compiles each variant on first request and keeps either the shader
// or the failure until Release_Pixel_Variants clears both. The normal map is stored as a pair with
// its texture and bound only while that texture is in stage 0.
constexpr uint32_t BLEND_ZERO = 1;
constexpr uint32_t BLEND_ONE = 2;
constexpr uint32_t BLEND_SOURCE_COLOUR = 3;
constexpr uint32_t BLEND_SOURCE_ALPHA = 5;
constexpr uint32_t BLEND_INVERSE_SOURCE_ALPHA = 6;
constexpr uint32_t BLEND_DESTINATION_COLOUR = 9;
constexpr uint32_t COMPARE_GREATER = 5;
constexpr uint32_t COMPARE_GREATER_EQUAL = 7;
constexpr uint32_t SCENE_DEPTH_SLOT = 8;
constexpr uint32_t NORMAL_MAP_SLOT = 9; // past the eight stages and the scene depth

// Room for two macros and the null entry that ends the list. The name appears only in the log.
struct VariantRow {
    GPU_SHADER_MACRO defines[3];
    const char* profile;
    const char* name;
};
// The row number is the variant index, so the order matters. Rows 1 and 2 are coverage and
// lighting alone, and row 3 is both.
const VariantRow VARIANTS[4] = {
    {{{"SOFT_PARTICLES", "1"}, {nullptr, nullptr}}, "ps_4_0", "SOFT_PARTICLES=1 (ps_4_0)"},
    {{{"ALPHA_COVERAGE", "1"}, {nullptr, nullptr}}, "ps_5_0", "ALPHA_COVERAGE=1 (ps_5_0)"},
    {{{"PIXEL_LIGHT", "1"}, {nullptr, nullptr}}, "ps_4_0", "PIXEL_LIGHT=1 (ps_4_0)"},
    {{{"PIXEL_LIGHT", "1"}, {"ALPHA_COVERAGE", "1"}, {nullptr, nullptr}},
     "ps_5_0",
     "PIXEL_LIGHT=1 ALPHA_COVERAGE=1 (ps_5_0)"},
};

} // namespace

CorePixelShader* RenderCore::Get_Pixel_Variant(uint32_t variant)
{
    // The variant must be 0 to 3, as it indexes the arrays unchecked. The returned record belongs
    // to the state and lives until Release_Pixel_Variants.
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    if (p.variants[variant] != nullptr)
        return p.variants[variant];
    if (p.variantFailed[variant] || s.device == nullptr)
        return nullptr;
    uint32_t length = 0;
    const char* source = s.fixedFunction->Pixel_Source(&length);
    // No failure is recorded here, so the variant is tried again once the source has been loaded.
    if (source == nullptr)
        return nullptr; // the plain shader loads it
    const VariantRow& row = VARIANTS[variant];
    GpuBlob* code = nullptr;
    GpuPixelShader* shader = nullptr;
    if (Compile_Cached_Shader(source, length, "ffp.ps.hlsl", row.defines, row.profile, &code) >= 0 && code != nullptr) {
        if (FAILED(s.device->CreatePixelShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader))) {
            shader = nullptr;
        }
        // The shader object does not need the compiled code any more, so it is released whether or
        // not the creation succeeded.
        code->Release();
    }
    if (shader == nullptr) {
        // Remembering the failure avoids a new compile attempt and a new warning at each draw.
        p.variantFailed[variant] = true;
        logFormat(LogCategory::Client, LogLevel::Warn,
                  "ffp.ps.hlsl with %s failed: the plain pixel shader draws instead until the effects are reset",
                  row.name);
        return nullptr;
    }
    auto* record = new CorePixelShader;
    record->shader = shader;
    p.variants[variant] = record;
    return record;
}

void RenderCore::Release_Pixel_Variants()
{
    // Clearing the failure marks gives each variant another attempt. Only the normal map is
    // released, because no reference is held on the texture it is paired with.
    ParticleInstancingState& p = state->particles;
    for (uint32_t i = 0; i < 4; ++i) {
        Release_Pixel_Shader_Record(p.variants[i]);
        p.variants[i] = nullptr;
        p.variantFailed[i] = false;
    }
    if (p.normalMap != nullptr)
        Release_Texture(p.normalMap);
    p.normalMap = nullptr;
    p.normalTexture = nullptr;
}

int32_t RenderCore::Get_Soft_Particle_Mode() const
{
    const RenderCoreState& s = *state;
    const uint32_t* rs = s.fixedState.renderStates;
    // Fading needs the scene depth copy, so it is refused while that is not ready or another
    // target is bound. State 27 must be set and state 15 clear, the opposite of what
    // Wants_Alpha_Coverage demands, so one draw never qualifies for both.
    if ((Effects().flags & EFFECT_SOFT_PARTICLES) == 0 || !s.effects.depthReady || Off_Screen_Target_Bound() ||
        s.effects.unavailable || rs[27] == 0 || rs[15] != 0) {
        return -1;
    }
    const uint32_t source = rs[19];
    const uint32_t destination = rs[20];
    // Source alpha is accepted with any destination factor, so both ordinary and additive alpha
    // blending give mode 0.
    if (source == BLEND_SOURCE_ALPHA)
        return 0;
    if (source == BLEND_ONE && (destination == BLEND_ONE || destination == BLEND_INVERSE_SOURCE_ALPHA))
        return 1;
    // Both pairs multiply the target by the source colour, merely written from opposite sides.
    // Source 9 with destination 1 gives mode 2, while source 9 with destination 3 matches nothing
    // and gives -1.
    if ((source == BLEND_ZERO && destination == BLEND_SOURCE_COLOUR) ||
        (source == BLEND_DESTINATION_COLOUR && destination == BLEND_ZERO)) {
        return 2;
    }
    return -1;
}

void RenderCore::Bind_Soft_Particle_Inputs(int32_t mode)
{
    RenderCoreState& s = *state;
    EffectPassState& e = s.effects;
    if (!Ensure_Fullscreen_Resources())
        return;
    const float* projection = s.fixedState.transforms[3];
    const YY3DViewport& v = s.viewport;
    const float range = v.maxZ - v.minZ;
    // The fade distance is passed as its reciprocal: 0.5 gives 2, and zero is raised to 0.01 and
    // gives 100. The four projection entries are the block relating view z and w to clip z and w.
    // A viewport with almost no depth range gets a factor of 1 instead of a division by zero.
    const float values[12] = {1.0f / std::max(Effects().softParticleFade, 0.01f),
                              static_cast<float>(mode),
                              0.0f,
                              0.0f,
                              projection[10],
                              projection[11],
                              projection[14],
                              projection[15],
                              v.minZ,
                              v.maxZ,
                              range > 1e-6f ? 1.0f / range : 1.0f,
                              0.0f};
    float* c = e.constants.effect + EC_SOFT_PARTICLES;
    if (std::memcmp(c, values, sizeof values) != 0) {
        std::memcpy(c, values, sizeof values);
        e.constantsChanged = true;
    }
    // The mark may also have been set by some other change to the shared block, so it is tested
    // even when these values are the same.
    if (e.constantsChanged)
        Upload_Effect_Constants();
    GpuBuffer* constants = e.constantBuffer.Get();
    Call().PSSetConstantBuffers(EFFECT_CONSTANT_SLOT, 1, &constants);
    // Without a depth copy a null view is bound, which clears whatever the slot held before.
    GpuShaderResourceView* depth = e.depthCopyObject != nullptr ? e.depthCopyObject->view.Get() : nullptr;
    Call().PSSetShaderResources(SCENE_DEPTH_SLOT, 1, &depth);
}

bool RenderCore::Wants_Alpha_Coverage() const
{
    const RenderCoreState& s = *state;
    const uint32_t* rs = s.fixedState.renderStates;
    // Coverage has an effect only with more than one sample, and only the two greater-than
    // comparisons are taken; any other alpha test stays with the other shaders.
    return s.sampleCount > 1 && !Off_Screen_Target_Bound() && (Effects().flags & EFFECT_ALPHA_COVERAGE) != 0 &&
           rs[15] != 0 && rs[27] == 0 && (rs[25] == COMPARE_GREATER || rs[25] == COMPARE_GREATER_EQUAL);
}

bool RenderCore::Wants_Pixel_Lighting() const
{
    const RenderCoreState& s = *state;
    // Shadow-caster recording and the terrain passes keep their own vertex input: they join here with
    // their tracks.
    return (Effects().flags & EFFECT_MODEL_LIGHT) != 0 && s.draw.userPixelShader == nullptr && !s.effects.softDraw &&
           !s.particles.particleDraw && s.fixedState.renderStates[137] != 0 && !s.fixedFunction->pixelLightFailed;
}

void RenderCore::Bind_Normal_Map()
{
    RenderCoreState& s = *state;
    ParticleInstancingState& p = s.particles;
    // The view stays null if stage 0 holds another texture or the map cannot be revived. It is
    // bound even then, so the map of an earlier draw does not carry over.
    GpuShaderResourceView* view = nullptr;
    if (p.normalMap != nullptr && p.normalTexture == s.fixedState.textures[0] &&
        Revive_Texture(p.normalMap) == YY3D_OK) {
        view = p.normalMap->view.Get();
    }
    Call().PSSetShaderResources(NORMAL_MAP_SLOT, 1, &view);
}

// ---- 123 ----

void RenderCore::Set_Normal_Map(CoreTexture* texture, CoreTexture* normalMap)
{
    ParticleInstancingState& p = state->particles;
    // Half a pair counts as none: if either argument is null, the stored pair is cleared.
    const bool both = texture != nullptr && normalMap != nullptr;
    CoreTexture* newTexture = both ? texture : nullptr;
    CoreTexture* newMap = both ? normalMap : nullptr;
    if (newTexture == p.normalTexture && newMap == p.normalMap)
        return;
    // The new reference is taken before the old one is dropped. When only the texture changes,
    // both are the same map, and releasing first could destroy it.
    if (newMap != nullptr)
        Add_Ref_Texture(newMap);
    if (p.normalMap != nullptr)
        Release_Texture(p.normalMap);
    // Kept without a reference, as it only serves for the pointer comparison in Bind_Normal_Map.
    p.normalTexture = newTexture;
    p.normalMap = newMap;
}
