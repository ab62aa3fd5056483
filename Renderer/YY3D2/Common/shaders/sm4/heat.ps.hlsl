// Heat haze. HEAT_PASS 0 fills the quarter-size heat target from the scene: the mean of four bilinear
// taps at uv ± effect[11].xy, heat = saturate(2 (r - max(g, b))) × saturate(2 luminance) in every
// channel. HEAT_PASS 1 draws the scene (texture 0) shifted by the blurred heat h (texture 1, red):
//   offset = (sin(phase + 120 v), cos(phase + 90 u)) × h × effect[12].z × effect[0].xy,
// phase = effect[12].w, read at uv + offset.
#ifndef HEAT_PASS
#define HEAT_PASS 0
#endif

#include "effect_common.hlsli"

float3 Heat_Tap(float2 uv) { return source.SampleLevel(linearClamp, uv, 0).rgb; }

float4 main(FullscreenOutput input) : SV_Target
{
  const float2 uv = Target_Uv(input.position);
#if HEAT_PASS == 0
  const float2 step = effect[11].xy;
  const float3 colour = 0.25 * (Heat_Tap(uv + float2(-step.x, -step.y)) + Heat_Tap(uv + float2(step.x, -step.y)) +
                                Heat_Tap(uv + float2(-step.x, step.y)) + Heat_Tap(uv + float2(step.x, step.y)));
  const float heat = saturate(2.0 * (colour.r - max(colour.g, colour.b))) * saturate(2.0 * Luminance(colour));
  return float4(heat, heat, heat, 1.0);
#else
  const float h = second.SampleLevel(linearClamp, uv, 0).r;
  const float phase = effect[12].w;
  const float2 offset = float2(sin(phase + 120.0 * uv.y), cos(phase + 90.0 * uv.x)) * h * effect[12].z * effect[0].xy;
  return float4(source.SampleLevel(linearClamp, uv + offset, 0).rgb, 1.0);
#endif
}
