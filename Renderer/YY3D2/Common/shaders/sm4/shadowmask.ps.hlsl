// The shadow mask: every scene pixel's depth compared with the shadow maps; the result multiplies the
// scene colour. With ATMOSPHERE the same constants give height fog and sun shafts, blended as
// premultiplied colour.
//
// mask[0-3]   scene clip space → shadow-map space (p × M)
// mask[4]     light direction in view space, texel size × 1.2
// mask[5]     light colour, depth bias
// mask[6]     1 / map size, 1, 0.03, 0.5 (shadow strength)
// mask[7]     shadow distance, 1 / (distance × 0.15), displacement bias, soft bias
// mask[8]     terrain strength, terrain split on, 0.25, 0.001
// mask[9]     soft shadows: radius in texels, 2, steps, on
// mask[10]    contact shadows: 8, 4, 0.002, on
// mask[11]    cascade: scale, offset x, offset y, edge
// mask[12]    (atmosphere) world height as a function of clip position
// mask[13]    (atmosphere) fog density, 1 / 30, lowest terrain height, sun shafts
// mask[14]    (atmosphere) fog colour, fog on
// mask[15]    (atmosphere) sun colour, 0.5

#include "effect_common.hlsli"

cbuffer ShadowMask : register(b5)
{
  float4 mask[16];
};

Texture2D<float> mainMap : register(t2);
Texture2D<float> terrainMap : register(t3);
Texture2D<float> terrainDepth : register(t4);
Texture2D<float> cascadeMap : register(t5);
SamplerComparisonState shadowCompare : register(s1);

float4 Clip_Position(float4 position, out float depth)
{
  depth = second.Load(int3(position.xy, 0)).r;
  const float4 rect = effect[1];
  const float2 ndc = (position.xy - rect.xy) / max(rect.zw - rect.xy, float2(1.0, 1.0)) * 2.0 - 1.0;
  return float4(ndc.x, -ndc.y, depth, 1.0);
}

float3 Shadow_Position(float4 clip)
{
  const float4 p = mul(clip, float4x4(mask[0], mask[1], mask[2], mask[3]));
  return p.xyz / p.w;
}

float2 Map_Uv(float2 xy) { return float2(xy.x * 0.5 + 0.5, 0.5 - xy.y * 0.5); }

float Lit(Texture2D<float> map, float2 uv, float depth)
{
  const float bias = mask[5].w;
  if (mask[9].w <= 0.0) return map.SampleCmpLevelZero(shadowCompare, uv, depth - bias);
  // A small filter over the neighbouring texels.
  const float texel = mask[6].x;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      sum += map.SampleCmpLevelZero(shadowCompare, uv + float2(x, y) * texel, depth - bias);
    }
  }
  return sum / 9.0;
}

float Shadow_Light(float4 clip, float depth)
{
  if (depth >= 1.0) return 1.0; // nothing drawn: the sky
  const float3 s = Shadow_Position(clip);
  if (any(abs(s.xy) > 1.0) || s.z > 1.0) return 1.0;
  float lit;
  const float2 cascade = s.xy * mask[11].x + mask[11].yz;
  if (mask[11].x > 0.0 && all(abs(cascade) < 1.0 - mask[11].w * 0.1)) {
    lit = Lit(cascadeMap, Map_Uv(cascade), s.z);
  } else {
    lit = Lit(mainMap, Map_Uv(s.xy), s.z);
  }
  if (mask[8].y > 0.0) {
    const float terrainLit = Lit(terrainMap, Map_Uv(s.xy), s.z);
    lit = min(lit, lerp(1.0, terrainLit, mask[8].x));
  }
  return lit;
}

float4 main(FullscreenOutput input) : SV_Target
{
  float depth;
  const float4 clip = Clip_Position(input.position, depth);
  const float lit = Shadow_Light(clip, depth);
#if defined(ATMOSPHERE)
  const float height = dot(clip, mask[12]);
  float fog = 0.0;
  if (mask[14].w > 0.0 && depth < 1.0) {
    fog = saturate(1.0 - exp(-depth * mask[13].x * 1000.0)) * saturate(1.0 - (height - mask[13].z) * mask[13].y);
    fog *= mask[14].w;
  }
  const float shafts = mask[13].w * lit * 0.1 * (1.0 - depth);
  const float3 colour = mask[14].rgb * fog + mask[15].rgb * shafts;
  return float4(colour, saturate(fog));
#else
  const float darkness = mask[6].w;
  const float value = 1.0 - (1.0 - lit) * darkness;
  return float4(value, value, value, 1.0);
#endif
}
