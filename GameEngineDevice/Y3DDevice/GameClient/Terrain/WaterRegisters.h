#pragma once
// The water pixel shaders' registers (b3, float4 each), member for member as
// shaders/sm4/water_common.hlsli declares them; the set-up code names a register by its member, so
// the numbers it sets are the ones the compiled shaders read (a layout test compares the two).

#include <cstddef>
#include <cstdint>

struct WaterPixelRegisters {
    float glitterWeight[4];      // c0
    float unusedRegisters[4][4]; // c1..c4
    float refractionMapping[4];  // c5
    float waveOffset[4];         // c6
    float refractionStrength[4]; // c7
    float turbidityRange[4];     // c8
    float extinction[4];         // c9
    float wavePhases[4];         // c10
    float waveWeights[4];        // c11
    float waterColour[4];        // c12
    float sunView[4];            // c13
    float sunColour[4];          // c14
    float sunFlat[4];            // c15
    float skyTint[4];            // c16
    float waveScales[4];         // c17
    float waveScrollA[4];        // c18
    float waveScrollB[4];        // c19
    float foamValues[4];         // c20
    float glintValues[4];        // c21
    float windScroll[4];         // c22
    float screenReflection[4];   // c23
    float fresnelValues[4];      // c24
    float variantOrFlow[4];      // c25
    float swellDirection[4];     // c26
    float swellScroll[4];        // c27
};

namespace WaterRegister {
#define WATER_REGISTER(member) static_cast<int32_t>(offsetof(WaterPixelRegisters, member) / 16)
inline constexpr int32_t GLITTER_WEIGHT = WATER_REGISTER(glitterWeight);
inline constexpr int32_t REFRACTION_MAPPING = WATER_REGISTER(refractionMapping);
inline constexpr int32_t WAVE_OFFSET = WATER_REGISTER(waveOffset);
inline constexpr int32_t REFRACTION_STRENGTH = WATER_REGISTER(refractionStrength);
inline constexpr int32_t TURBIDITY_RANGE = WATER_REGISTER(turbidityRange);
inline constexpr int32_t EXTINCTION = WATER_REGISTER(extinction);
inline constexpr int32_t WAVE_PHASES = WATER_REGISTER(wavePhases);
inline constexpr int32_t WAVE_WEIGHTS = WATER_REGISTER(waveWeights);
inline constexpr int32_t WATER_COLOUR = WATER_REGISTER(waterColour);
inline constexpr int32_t SUN_VIEW = WATER_REGISTER(sunView);
inline constexpr int32_t SUN_COLOUR = WATER_REGISTER(sunColour);
inline constexpr int32_t SUN_FLAT = WATER_REGISTER(sunFlat);
inline constexpr int32_t SKY_TINT = WATER_REGISTER(skyTint);
inline constexpr int32_t WAVE_SCALES = WATER_REGISTER(waveScales);
inline constexpr int32_t WAVE_SCROLL_A = WATER_REGISTER(waveScrollA);
inline constexpr int32_t WAVE_SCROLL_B = WATER_REGISTER(waveScrollB);
inline constexpr int32_t FOAM_VALUES = WATER_REGISTER(foamValues);
inline constexpr int32_t GLINT_VALUES = WATER_REGISTER(glintValues);
inline constexpr int32_t WIND_SCROLL = WATER_REGISTER(windScroll);
inline constexpr int32_t SCREEN_REFLECTION = WATER_REGISTER(screenReflection);
inline constexpr int32_t FRESNEL_VALUES = WATER_REGISTER(fresnelValues);
inline constexpr int32_t VARIANT_OR_FLOW = WATER_REGISTER(variantOrFlow);
inline constexpr int32_t SWELL_DIRECTION = WATER_REGISTER(swellDirection);
inline constexpr int32_t SWELL_SCROLL = WATER_REGISTER(swellScroll);
#undef WATER_REGISTER
} // namespace WaterRegister
