// Resampling of the source rectangle of texture 0 into the destination rectangle. With the upscale
// block u (constant slot 5): u[0] = 1 / scene size, scene size; u[1] = source left, top, right,
// bottom; u[2] = destination left, top, right, bottom; u[3].x = sharpness.
//
// A destination pixel centre p reads the source at s = S.lt + (p - D.lt) / (D.rb - D.lt) × (S.rb - S.lt)
// (pixels), clamped to [S.lt + 0.5, S.rb - 0.5]. UPSCALE_FILTER
//   0 bilinear: the bilinear mean of the four texels around s (texel centres at integer + 0.5);
//   1 bicubic: Catmull-Rom over the 4 × 4 texels around s;
//   2 sharpened: the bilinear value with contrast-adaptive sharpening of strength u[3].x;
//   3 reduction: the mean of four bilinear taps a quarter of the footprint around s.
#ifndef UPSCALE_FILTER
#define UPSCALE_FILTER 1
#endif

cbuffer UpscaleConstants : register(b5)
{
  float4 upscale[4];
};

Texture2D source : register(t0);
SamplerState linearClamp : register(s0);

float3 Bilinear(float2 s) { return source.SampleLevel(linearClamp, s * upscale[0].xy, 0).rgb; }

float3 Texel(int2 at)
{
  const int2 lowest = int2(upscale[1].xy);
  const int2 highest = int2(upscale[1].zw) - 1;
  return source.Load(int3(clamp(at, lowest, highest), 0)).rgb;
}

float4 Catmull_Rom_Weights(float t)
{
  const float t2 = t * t;
  const float t3 = t2 * t;
  return float4(-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t,
                0.5 * t3 - 0.5 * t2);
}

float4 main(float4 position : SV_Position) : SV_Target
{
  const float2 fraction = (position.xy - upscale[2].xy) / max(upscale[2].zw - upscale[2].xy, 1.0);
  float2 s = upscale[1].xy + fraction * (upscale[1].zw - upscale[1].xy);
  s = clamp(s, upscale[1].xy + 0.5, upscale[1].zw - 0.5);
#if UPSCALE_FILTER == 0
  return float4(Bilinear(s), 1.0);
#elif UPSCALE_FILTER == 1
  const float2 t = s - 0.5;
  const int2 base = int2(floor(t));
  const float2 f = t - floor(t);
  const float4 wx = Catmull_Rom_Weights(f.x);
  const float4 wy = Catmull_Rom_Weights(f.y);
  float3 sum = 0.0;
  for (int y = 0; y < 4; ++y) {
    float3 row = 0.0;
    for (int x = 0; x < 4; ++x) row += wx[x] * Texel(base + int2(x - 1, y - 1));
    sum += wy[y] * row;
  }
  return float4(saturate(sum), 1.0);
#elif UPSCALE_FILTER == 2
  const float3 centre = Bilinear(s);
  const float3 north = Bilinear(s + float2(0.0, -1.0));
  const float3 south = Bilinear(s + float2(0.0, 1.0));
  const float3 west = Bilinear(s + float2(-1.0, 0.0));
  const float3 east = Bilinear(s + float2(1.0, 0.0));
  const float3 lowest = min(centre, min(min(north, south), min(west, east)));
  const float3 highest = max(centre, max(max(north, south), max(west, east)));
  const float3 amount = sqrt(saturate(min(lowest, 1.0 - highest) / max(highest, 1e-4)));
  const float3 weight = -amount * lerp(0.125, 0.2, saturate(upscale[3].x));
  return float4(saturate((centre + weight * (north + south + west + east)) / (1.0 + 4.0 * weight)), 1.0);
#else
  const float2 footprint = (upscale[1].zw - upscale[1].xy) / max(upscale[2].zw - upscale[2].xy, 1.0) * 0.25;
  const float3 sum = Bilinear(s + float2(-footprint.x, -footprint.y)) + Bilinear(s + float2(footprint.x, -footprint.y)) +
                     Bilinear(s + float2(-footprint.x, footprint.y)) + Bilinear(s + float2(footprint.x, footprint.y));
  return float4(sum * 0.25, 1.0);
#endif
}
