#pragma once
// The effect settings record: which optional render effects are on and with what strength. The
// display fills it from the global data at start-up and every frame; the render core and the effect
// passes read it. 39 fields of 32 bits, in this order, copied whole.

#include <cstdint>

// Bits of the render effect mask (the global data's effect list fills it).
enum EffectBits : uint32_t {
    EFFECT_FXAA = 0x1,
    EFFECT_SHARPEN = 0x2,
    EFFECT_SOFT_PARTICLES = 0x4,
    EFFECT_SSAO = 0x8,
    EFFECT_COLOR_GRADE = 0x10,
    EFFECT_ALL_BASIC = 0x1F,
    EFFECT_SHADOW_MAP = 0x20,
    EFFECT_TERRAIN_DETAIL = 0x40,
    EFFECT_TERRAIN_ROCK = 0x80,
    EFFECT_BLOOM = 0x100,
    EFFECT_HEAT = 0x200,
    EFFECT_HAZE = 0x400,
    EFFECT_LIGHTS = 0x800,
    EFFECT_PARTICLE_LIGHT = 0x1000,
    EFFECT_PARTICLE_GROUND = 0x2000,
    EFFECT_TERRAIN_NORMAL = 0x4000,
    EFFECT_TERRAIN_TESS = 0x8000,
    EFFECT_ROCK_TESS = 0x10000,
    EFFECT_ALPHA_COVERAGE = 0x20000,
    EFFECT_SOFT_SHADOWS = 0x40000,
    EFFECT_CONTACT_SHADOWS = 0x80000,
    EFFECT_SHADOW_CASCADES = 0x100000,
    EFFECT_MSAA_DEPTH = 0x200000,
    EFFECT_HDR = 0x400000,
    EFFECT_DEBAND = 0x800000,
    EFFECT_WATER_SSR = 0x1000000,
    EFFECT_GTAO = 0x2000000,
    EFFECT_TAA = 0x4000000,
    EFFECT_TERRAIN_LIGHT = 0x8000000,
    EFFECT_MSAA_DEPTH_OFF = 0x10000000, // "msaadepth" was switched off explicitly
    EFFECT_FLAT_SNOW = 0x20000000,
    EFFECT_MODEL_LIGHT = 0x40000000,
    EFFECT_HEIGHT_FOG_SUN_SHAFTS = 0x80000000,
};

// Values of the scene target format (field sceneFormat).
enum SceneFormatSetting : int32_t {
    SCENE_FORMAT_BGRA8 = 0,
    SCENE_FORMAT_RGBA16F = 1,
    SCENE_FORMAT_RGBA16 = 2,
    SCENE_FORMAT_R11G11B10 = 3,
};

struct EffectSettings {
    uint32_t flags = 0;                       // 1: EffectBits
    float sharpen = 0.5f;                     // 2: sharpening strength, 0..1
    float softParticleFade = 12.0f;           // 3: depth-fade distance of soft particles (read as 1 / max(v, 0.01))
    float ambientOcclusion0 = 14.0f;          // 4: ambient-occlusion constants
    float ambientOcclusion1 = 1.0f;           // 5
    float ambientOcclusion2 = 1600.0f;        // 6
    float colourGrade0 = 1.15f;               // 7: colour-grade constants
    float colourGrade1 = 0.15f;               // 8
    float colourGrade2 = 0.015f;              // 9
    int32_t shadowMapSize = 2048;             // 10: texels, 512..8192
    float shadowDistance = 1500.0f;           // 11: world units, scaled by the display's zoom factor
    float shadowTerrain = 0.5f;               // 12: 0..1
    float softShadows = 1.0f;                 // 13: 0..2
    float terrainDetail = 1.0f;               // 14: 0..2
    int32_t terrainAnisotropy = 0;            // 15: 0..16
    float textureLodBias = 0.0f;              // 16: -2..1
    float terrainRock = 1.0f;                 // 17: 0..2
    float flatSnow = 0.6f;                    // 18: 0..1
    float heightFog = 0.0f;                   // 19: 0..2
    float sunShafts = 0.0f;                   // 20: 0..2
    float bloom = 1.0f;                       // 21: 0..2
    float heat = 1.0f;                        // 22: 0..2
    float haze = 0.4f;                        // 23: 0..1
    float lights = 1.0f;                      // 24: dynamic-light strength, 0..2
    float particleLight = 1.0f;               // 25: 0..1
    float relief = 1.0f;                      // 26: terrain normal strength, 0..2
    float tessellation = 1.0f;                // 27: terrain tessellation strength, 0..2
    float terrainTessMax = 16.0f;             // 28: maximum tessellation factor, 1..64
    float terrainTessPixels = 8.0f;           // 29: target pixels per tessellated edge, 2..64
    uint32_t terrainTessProbe = 0;            // 30: 1 = tessellation probe on
    float rockTessellation = 1.0f;            // 31: 0..2
    float renderScale = 1.0f;                 // 32: render scale of the 3D view
    int32_t renderScaleFilter = 1;            // 33: upscale filter number
    float renderScaleSharpen = 0.5f;          // 34: 0..1
    uint32_t gpuTiming = 0;                   // 35: 1 = GPU timing of the render-scale passes
    int32_t sceneFormat = SCENE_FORMAT_BGRA8; // 36: SceneFormatSetting
    float hdrKnee = 0.8f;                     // 37: tone-mapping knee, 0.6..0.95
    float hdrNight = 1.0f;                    // 38: night exposure factor, 0.5..2
    float hdrAdditive = 1.0f;                 // 39: additive-light weight, 0..1
};
static_assert(sizeof(EffectSettings) == 39 * 4, "EffectSettings is 39 fields of 32 bits");
