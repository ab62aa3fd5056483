// Bloom, with s = effect[11].xy (1 / source size) and uv the target pixel centre over the target:
//   BLOOM_PASS 0 (quarter-size level from the scene): the mean of four bilinear taps at uv ± s,
//     weighted by saturate((luminance - (t - k)) / (2k)), t = effect[11].z, k = effect[11].w;
//   BLOOM_PASS 1 (a level from the next larger one): the mean of four bilinear taps at uv ± s;
//   BLOOM_PASS 2 (added onto the next larger level): a 3 × 3 tent (1 2 1 / 2 4 2 / 1 2 1, / 16) of
//     bilinear taps s apart;
//   BLOOM_PASS 3 (added onto the scene): min((level 0 + level 3) × effect[12].x, effect[12].y).
#ifndef BLOOM_PASS
#define BLOOM_PASS 0
#endif

#include "effect_common.hlsli"

float3 Tap(float2 uv) { return source.SampleLevel(linearClamp, uv, 0).rgb; }

float3 Four_Taps(float2 uv, float2 step)
{
  return 0.25 * (Tap(uv + float2(-step.x, -step.y)) + Tap(uv + float2(step.x, -step.y)) +
                 Tap(uv + float2(-step.x, step.y)) + Tap(uv + float2(step.x, step.y)));
}

float4 main(FullscreenOutput input) : SV_Target
{
  const float2 uv = Target_Uv(input.position);
  const float2 step = effect[11].xy;
#if BLOOM_PASS == 0
  const float3 colour = Four_Taps(uv, step);
  const float knee = max(effect[11].w, 1e-4);
  const float weight = saturate((Luminance(colour) - (effect[11].z - knee)) / (2.0 * knee));
  return float4(colour * weight, 1.0);
#elif BLOOM_PASS == 1
  return float4(Four_Taps(uv, step), 1.0);
#elif BLOOM_PASS == 2
  float3 sum = 4.0 * Tap(uv);
  sum += 2.0 * (Tap(uv + float2(step.x, 0.0)) + Tap(uv - float2(step.x, 0.0)) + Tap(uv + float2(0.0, step.y)) +
                Tap(uv - float2(0.0, step.y)));
  sum += Tap(uv + step) + Tap(uv - step) + Tap(uv + float2(step.x, -step.y)) + Tap(uv + float2(-step.x, step.y));
  return float4(sum / 16.0, 1.0);
#else
  const float3 glow = (source.SampleLevel(linearClamp, uv, 0).rgb + second.SampleLevel(linearClamp, uv, 0).rgb) *
                      effect[12].x;
  return float4(min(glow, effect[12].y), 0.0);
#endif
}
