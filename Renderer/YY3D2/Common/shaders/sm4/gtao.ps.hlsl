// Horizon-based ambient occlusion at scene size from the scene depth (texture 1), with a = effect[5]
// (radius in scene pixels, strength, unused, fade distance):
//   GTAO_PASS 0 (from the depth): along four directions, turned by a per-pixel angle, and both ways
//     along each, the highest horizon within the radius (the sine of its angle above the plane facing
//     the camera, from four steps); the term is 1 - a.y × the mean of the eight sines, faded to 1
//     towards the distance a.w;
//   GTAO_PASS 1 (the scene, multiplied in): the 3 × 3 mean of the term in texture 0 as the factor for
//     RGB.
#ifndef GTAO_PASS
#define GTAO_PASS 0
#endif

#include "effect_common.hlsli"

int2 Scene_Pixel(float2 at) { return clamp(int2(at), int2(0, 0), int2(effect[0].zw) - 1); }

float3 Position_At(float2 at)
{
  const int2 pixel = Scene_Pixel(at);
  return View_Position(float2(pixel) + 0.5, Projected_Depth(second.Load(int3(pixel, 0)).r));
}

float4 main(FullscreenOutput input) : SV_Target
{
#if GTAO_PASS == 0
  const float2 centre = input.position.xy;
  const float3 origin = Position_At(centre);
  const float angle = frac(sin(dot(floor(centre), float2(12.9898, 78.233))) * 43758.5453) * 3.1415927;
  float sines = 0.0;
  for (int d = 0; d < 4; ++d) {
    const float turn = angle + 0.7853982 * d;
    const float2 direction = float2(cos(turn), sin(turn));
    for (int side = -1; side <= 1; side += 2) {
      float highest = 0.0;
      for (int k = 1; k <= 4; ++k) {
        const float3 other = Position_At(centre + direction * side * effect[5].x * k / 4.0);
        const float3 towards = other - origin;
        const float span = length(towards);
        if (span > 1e-4) highest = max(highest, saturate(-towards.z / span));
      }
      sines += highest;
    }
  }
  const float fade = saturate(1.0 - abs(origin.z) / max(effect[5].w, 1e-3));
  return float4(saturate(1.0 - effect[5].y * sines / 8.0 * fade), 0.0, 0.0, 1.0);
#else
  const int2 pixel = int2(input.position.xy);
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) sum += source.Load(int3(Scene_Pixel(float2(pixel + int2(x, y)) + 0.5), 0)).r;
  }
  const float term = sum / 9.0;
  return float4(term, term, term, 1.0);
#endif
}
