// Screen-space ambient occlusion from the scene depth (texture 1), with a = effect[5] (radius in scene
// pixels, strength, depth bias as a share of the depth, fade distance):
//   SSAO_PASS 0 (half size, from the depth): of eight taps on a spiral of radius a.x around the pixel,
//     turned by a per-pixel angle, the share that lies nearer the camera than the centre by more than
//     a.z × depth and less than the radius in view units counts as occluded; the term is
//     1 - a.y × share, faded to 1 towards the distance a.w;
//   SSAO_PASS 1 (half size, from pass 0 in texture 0): the 3 × 3 mean of the term, taps whose depth
//     differs from the centre's by more than a tenth left out;
//   SSAO_PASS 2 (the scene, multiplied in): the smoothed term of texture 0 as the factor for RGB.
#ifndef SSAO_PASS
#define SSAO_PASS 0
#endif

#include "effect_common.hlsli"

int2 Scene_Pixel(float2 at) { return clamp(int2(at), int2(0, 0), int2(effect[0].zw) - 1); }

float Depth_At(float2 at) { return Projected_Depth(second.Load(int3(Scene_Pixel(at), 0)).r); }

float4 main(FullscreenOutput input) : SV_Target
{
#if SSAO_PASS == 0
  const float2 centre = floor(input.position.xy) * 2.0 + 1.0;
  const float depth = Depth_At(centre);
  const float3 origin = View_Position(centre, depth);
  const float angle = frac(sin(dot(floor(input.position.xy), float2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
  const float pixelsPerUnit = abs(effect[2].x) * effect[0].z * 0.5 / max(abs(origin.z), 1e-3);
  const float reach = effect[5].x / max(pixelsPerUnit, 1e-3);
  float occluded = 0.0;
  for (int i = 0; i < 8; ++i) {
    const float turn = angle + 2.3999632 * i;
    const float2 tap = centre + float2(cos(turn), sin(turn)) * effect[5].x * (i + 1) / 8.0;
    const float3 other = View_Position(tap, Depth_At(tap));
    const float nearer = origin.z - other.z;
    occluded += (nearer > effect[5].z * abs(origin.z) && nearer < reach) ? 1.0 : 0.0;
  }
  const float fade = saturate(1.0 - abs(origin.z) / max(effect[5].w, 1e-3));
  return float4(1.0 - effect[5].y * occluded / 8.0 * fade, 0.0, 0.0, 1.0);
#elif SSAO_PASS == 1
  const int2 cell = int2(input.position.xy);
  const int2 last = (int2(effect[0].zw) + 1) / 2 - 1;
  const float depth = Depth_At(float2(cell) * 2.0 + 1.0);
  float sum = 0.0;
  float weight = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const int2 at = clamp(cell + int2(x, y), int2(0, 0), last);
      const float close = abs(Depth_At(float2(at) * 2.0 + 1.0) - depth) <= 0.1 * abs(depth) ? 1.0 : 0.0;
      sum += source.Load(int3(at, 0)).r * close;
      weight += close;
    }
  }
  return float4(sum / max(weight, 1.0), 0.0, 0.0, 1.0);
#else
  const float term = source.SampleLevel(linearClamp, Target_Uv(input.position), 0).r;
  return float4(term, term, term, 1.0);
#endif
}
