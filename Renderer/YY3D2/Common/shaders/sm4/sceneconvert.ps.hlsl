// The scene converted for a B8G8R8A8 target, pixel for pixel (texture 0 = scene, texture 1 = the
// scene-alpha target when SCENE_ALPHA is set).
//
// TONEMAP: every channel x is first scaled by the night factor n = effect[14].y, then with the knee
// k = effect[14].x:  out = x                                  for x <= k
//                    out = k + (1 - k) * (1 - exp(-(x - k) / (1 - k)))  above it.
// Without TONEMAP the channels are clamped to 0..1. Alpha comes from the scene-alpha target's red
// channel with SCENE_ALPHA, else from the scene.
#ifndef TONEMAP
#define TONEMAP 0
#endif
#ifndef SCENE_ALPHA
#define SCENE_ALPHA 0
#endif

#include "effect_common.hlsli"

float3 Tone_Map(float3 x, float knee, float night)
{
  x = max(x * night, 0.0);
  const float range = max(1.0 - knee, 1e-4);
  const float3 above = knee + range * (1.0 - exp(-(x - knee) / range));
  return lerp(above, x, step(x, knee)); // x where x <= knee
}

float4 main(FullscreenOutput input) : SV_Target
{
  const int3 pixel = int3(input.position.xy, 0);
  float4 colour = source.Load(pixel);
#if TONEMAP
  colour.rgb = Tone_Map(colour.rgb, effect[14].x, effect[14].y);
#endif
#if SCENE_ALPHA
  colour.a = second.Load(pixel).r;
#endif
  return saturate(colour);
}
