// The post passes over the view rectangle: texture 0 = the picture, texture 1 = the scene depth (with
// DO_HAZE or DO_LIGHTS), the light block at constant slot 8 (DO_LIGHTS). Each DO_ define switches one
// stage on; the stages run in the order FXAA, sharpening, haze, lights, grade, deband. DO_GAMMA is the
// present-time gamma pass on its own.
//
// DO_GAMMA with g = effect[10] (1 / gamma, brightness, contrast, contrast term), per channel:
//   c = saturate(c) ^ g.x;  c = c + g.y;  c = (c - 0.5) * g.z + 0.5;
//   c = c + g.w * c * (1 - c) * (2c - 1);  out = saturate(c)
// Output encoding effect[13].w: 0 the colour as it is, 1 clamped to 0..1 (a display-format or 16-bit
// unorm target), 2 kept at or above 0 (the R11G11B10 scene, no negative values).
#ifndef DO_GAMMA
#define DO_GAMMA 0
#endif
#ifndef DO_FXAA
#define DO_FXAA 0
#endif
#ifndef DO_CAS
#define DO_CAS 0
#endif
#ifndef DO_GRADE
#define DO_GRADE 0
#endif
#ifndef DO_HAZE
#define DO_HAZE 0
#endif
#ifndef DO_LIGHTS
#define DO_LIGHTS 0
#endif
#ifndef DO_DEBAND
#define DO_DEBAND 0
#endif

#include "effect_common.hlsli"

cbuffer PostLights : register(b8)
{
  float4 lightHeader;        // count, strength, 0, 0
  float4 lightPositions[32]; // view-space position, radius
  float4 lightColours[32];
};

float3 Picture(float2 uv) { return source.SampleLevel(linearClamp, uv, 0).rgb; }

// Edge smoothing along the local luminance gradient (four diagonal probes, two or four taps along
// the edge, the wider result kept when it stays within the neighbourhood's luminance range).
float3 Smooth_Edges(float2 uv, float3 centre)
{
  const float2 texel = effect[0].xy;
  const float lumaNW = Luminance(Picture(uv + float2(-1.0, -1.0) * texel));
  const float lumaNE = Luminance(Picture(uv + float2(1.0, -1.0) * texel));
  const float lumaSW = Luminance(Picture(uv + float2(-1.0, 1.0) * texel));
  const float lumaSE = Luminance(Picture(uv + float2(1.0, 1.0) * texel));
  const float lumaM = Luminance(centre);
  const float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
  const float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
  float2 direction = float2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
  const float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.03125, 1.0 / 128.0);
  const float scale = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
  direction = clamp(direction * scale, -8.0, 8.0) * texel;
  const float3 near = 0.5 * (Picture(uv - direction / 6.0) + Picture(uv + direction / 6.0));
  const float3 wide = 0.5 * near + 0.25 * (Picture(uv - direction * 0.5) + Picture(uv + direction * 0.5));
  const float lumaWide = Luminance(wide);
  return lumaWide < lumaMin || lumaWide > lumaMax ? near : wide;
}

// Contrast-adaptive sharpening with the cross neighbours; strength effect[6].x.
float3 Sharpen(float2 uv, float3 centre)
{
  const float2 texel = effect[0].xy;
  const float3 north = Picture(uv + float2(0.0, -texel.y));
  const float3 south = Picture(uv + float2(0.0, texel.y));
  const float3 west = Picture(uv + float2(-texel.x, 0.0));
  const float3 east = Picture(uv + float2(texel.x, 0.0));
  const float3 lowest = min(centre, min(min(north, south), min(west, east)));
  const float3 highest = max(centre, max(max(north, south), max(west, east)));
  const float3 amount = sqrt(saturate(min(lowest, 1.0 - highest) / max(highest, 1e-4)));
  const float3 weight = -amount * lerp(0.125, 0.2, saturate(effect[6].x));
  return saturate((centre + weight * (north + south + west + east)) / (1.0 + 4.0 * weight));
}

float4 main(FullscreenOutput input) : SV_Target
{
  const float2 uv = Target_Uv(input.position);
  const int3 pixel = int3(input.position.xy, 0);
  float4 colour = source.Load(pixel);
#if DO_GAMMA
  float3 c = pow(saturate(colour.rgb), effect[10].x);
  c = c + effect[10].y;
  c = (c - 0.5) * effect[10].z + 0.5;
  c = c + effect[10].w * c * (1.0 - c) * (2.0 * c - 1.0);
  return float4(saturate(c), 1.0);
#else
#if DO_FXAA
  colour.rgb = Smooth_Edges(uv, colour.rgb);
#endif
#if DO_CAS
  colour.rgb = Sharpen(uv, colour.rgb);
#endif
#if DO_HAZE || DO_LIGHTS
  // The pixel's view-space position from the rectangle, the depth and the projection (either
  // handedness: the view depth is |z|).
  const float3 position = View_Position(input.position.xy, Projected_Depth(second.Load(pixel).r));
#endif
#if DO_HAZE
  // Haze from effect[13].y on over 1 / effect[13].z units, at most effect[13].x.
  const float haze = effect[13].x * saturate((abs(position.z) - effect[13].y) * effect[13].z);
  colour.rgb = lerp(colour.rgb, float3(0.70, 0.74, 0.80), haze);
#endif
#if DO_LIGHTS
  // Each light adds colour × (1 - distance / radius)² × strength × 0.25.
  float3 glow = 0.0;
  const uint count = (uint)lightHeader.x;
  for (uint i = 0; i < count && i < 32; ++i) {
    const float falloff = saturate(1.0 - length(position - lightPositions[i].xyz) / lightPositions[i].w);
    glow += lightColours[i].rgb * falloff * falloff;
  }
  colour.rgb += glow * lightHeader.y * 0.25;
#endif
#if DO_GRADE
  // Saturation × effect[6].y, an S-curve of strength effect[6].z, shadows lifted by effect[6].w.
  const float luma = Luminance(colour.rgb);
  float3 graded = max(lerp(luma.xxx, colour.rgb, effect[6].y), 0.0);
  const float3 clamped = saturate(graded);
  graded += effect[6].z * clamped * (1.0 - clamped) * (2.0 * clamped - 1.0);
  colour.rgb = graded * (1.0 - effect[6].w) + effect[6].w;
#endif
#if DO_DEBAND
  // Half a step of 8-bit noise from the pixel position breaks up bands of flat gradients.
  const float noise = frac(sin(dot(input.position.xy, float2(12.9898, 78.233))) * 43758.5453) - 0.5;
  colour.rgb += noise / 255.0;
#endif
  if (effect[13].w == 1.0) {
    colour = saturate(colour);
  } else if (effect[13].w == 2.0) {
    colour = max(colour, 0.0);
  }
  return colour;
#endif
}
