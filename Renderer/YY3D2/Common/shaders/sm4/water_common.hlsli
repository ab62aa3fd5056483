// The water shaders' pixel registers (b3, one float4 each) and the pieces the four water shaders
// share. The C++ side (WaterQuality.cpp, WaterAreaDraw.cpp) sets them by these numbers:
//   c0 glitter weight; c5 clip space to refraction coordinates; c6 wave offset; c7 refraction
//   strength; c8 turbidity range; c9 extinction per unit and reflection strength; c10 wave phases;
//   c11 wave weights; c12 water colour; c13 sun in view space (w: its height); c14 sun colour;
//   c15 horizontal sun direction (w: reflection texture present); c16 sky tint; c17 wave scales;
//   c18, c19, c22, c27 scrolls; c20, c21, c24, c26 foam and glint values; c23 screen-space
//   reflection switch; c25 variant (standing water) or flow speed and phase (rivers).
#include "ffp_common.hlsli"

cbuffer PixelRegisters : register(b3)
{
  float4 glitterWeight;      // c0
  float4 unusedRegisters[4]; // c1..c4
  float4 refractionMapping;  // c5
  float4 waveOffset;         // c6
  float4 refractionStrength; // c7
  float4 turbidityRange;     // c8
  float4 extinction;         // c9
  float4 wavePhases;         // c10
  float4 waveWeights;        // c11
  float4 waterColour;        // c12
  float4 sunView;            // c13
  float4 sunColour;          // c14
  float4 sunFlat;            // c15
  float4 skyTint;            // c16
  float4 waveScales;         // c17
  float4 waveScrollA;        // c18
  float4 waveScrollB;        // c19
  float4 foamValues;         // c20
  float4 glintValues;        // c21
  float4 windScroll;         // c22
  float4 screenReflection;   // c23
  float4 fresnelValues;      // c24
  float4 variantOrFlow;      // c25
  float4 swellDirection;     // c26
  float4 swellScroll;        // c27
};

// A normal from the wave texture's red and green (0.5 flat).
float3 Wave_Normal(float4 texel, float weight)
{
  return float3((texel.rg * 2.0 - 1.0) * weight, 0.0);
}

// Fresnel reflectance of water for a view-space normal and view direction.
float Water_Fresnel(float3 normal, float3 toEye, float strength)
{
  const float facing = saturate(dot(normal, toEye));
  const float f = 0.02 + 0.98 * pow(1.0 - facing, 5.0);
  return saturate(f * strength);
}
