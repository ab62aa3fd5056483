// The temporal resolve over the view rectangle, with the resolve block at constant slot 5:
//   TAA_PASS 0 (into the history written this frame): texture 0 = this frame's scene colour, texture 1
//     = the scene depth, texture 2 = the history of the previous frame. The pixel's view-space
//     position (from the depth and the projection of effect[2-3]) goes through the reprojection into
//     the previous frame's clip space; where that lands inside the view rectangle and the
//     reprojection is usable (reprojectionUsable = 1), the history there, clamped to the range of the
//     3 × 3 neighbourhood of the new image, is blended with the new pixel at weight newWeight for the
//     new one. Elsewhere the new pixel is taken as it is.
//   TAA_PASS 1 (into the scene): texture 0 = the history just written, copied pixel for pixel.
// jitter holds this frame's jitter less one half (pixels); the reprojection answers for the pixel
// centre itself, so a still view keeps reading the history where it wrote it.
#ifndef TAA_PASS
#define TAA_PASS 0
#endif

#include "effect_common.hlsli"

cbuffer TemporalResolve : register(b5)
{
  row_major float4x4 reprojection;
  float newWeight;
  float reprojectionUsable;
  float2 jitter;
};

Texture2D history : register(t2);

float4 main(FullscreenOutput input) : SV_Target
{
  const int2 pixel = int2(input.position.xy);
#if TAA_PASS == 0
  const float4 current = source.Load(int3(pixel, 0));
  if (reprojectionUsable < 0.5) return current;
  const int2 lowest = int2(effect[1].xy);
  const int2 highest = int2(effect[1].zw) - 1;
  float3 smallest = current.rgb;
  float3 largest = current.rgb;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const float3 around = source.Load(int3(clamp(pixel + int2(x, y), lowest, highest), 0)).rgb;
      smallest = min(smallest, around);
      largest = max(largest, around);
    }
  }
  const float depth = Projected_Depth(second.Load(int3(pixel, 0)).r);
  const float4 previous = mul(float4(View_Position(input.position.xy, depth), 1.0), reprojection);
  if (previous.w <= 1e-6) return current;
  const float2 ndc = previous.xy / previous.w;
  const float2 extent = effect[1].zw - effect[1].xy;
  const float2 at = effect[1].xy + float2(ndc.x + 1.0, 1.0 - ndc.y) * 0.5 * extent;
  if (any(at < effect[1].xy) || any(at > effect[1].zw)) return current;
  const float3 earlier = clamp(history.SampleLevel(linearClamp, at * effect[0].xy, 0).rgb, smallest, largest);
  return float4(lerp(earlier, current.rgb, newWeight), current.a);
#else
  return source.Load(int3(pixel, 0));
#endif
}
