// The terrain's pixel shader. The plain path draws the base texture (stage 0) with the blend texture
// (stage 1) over it by the blend's alpha, times the vertex colour, as the terrain's two fixed-function
// passes draw them (an empty stage reads white: with both empty the vertex colour shows).
// While the terrain pass is on the render core compiles variants with these defines:
//
// TERRAIN_DETAIL: the detail table (b6) maps the atlas cell under stage 0's coordinates to a class;
//   class k > 0 mixes detail_a (t9, odd k) or detail_b (t10, even k), sampled at 40 × the coordinates
//   (s9), into the colour: colour × lerp(1, 2 × detail, saturate(0.5 × strength × weight[k - 1])).
// TERRAIN_ROCK: steep ground of the height field (t11, s11) takes the rock textures (t12, t13, s10);
//   flat ground of snow cells takes the snow colour by the flat-snow amount.
// TERRAIN_NORMAL: the relief atlas (t14) and the height field's slope shade the colour.
// TERRAIN_LIGHT: the terrain lights (b8) and the light set's directional lights light each pixel.
//
// The rock, relief and light layers read the pixel's world position from stage 3's coordinates (x, y,
// z): while one of them is drawn the render core has the vertex stage put the world position there.
#ifndef TERRAIN_DETAIL
#define TERRAIN_DETAIL 0
#endif
#ifndef TERRAIN_ROCK
#define TERRAIN_ROCK 0
#endif
#ifndef TERRAIN_NORMAL
#define TERRAIN_NORMAL 0
#endif
#ifndef TERRAIN_LIGHT
#define TERRAIN_LIGHT 0
#endif

#include "ffp_common.hlsli"
#include "terrain_common.hlsli"

Texture2D stageTexture0 : register(t0);
Texture2D stageTexture1 : register(t1);
SamplerState stageSampler0 : register(s0);
SamplerState stageSampler1 : register(s1);

#if TERRAIN_DETAIL || TERRAIN_ROCK
// Words 0-3 atlas width, height, 1 / pitch, 1 / tile size; 4-7 40, 1/70, strength, 0; 8-15 class
// weights; 16-19 3, 1, 0, 0; 20, 21 columns, rows; then the class words.
cbuffer TerrainDetail : register(b6)
{
  float4 detailHeader[6];
  uint4 detailClasses[256];
};

uint Detail_Class(float2 uv)
{
  const float2 texel = uv * detailHeader[0].xy;
  const int2 cell = (int2)floor(texel * detailHeader[0].z);
  const int columns = asint(detailHeader[5].x);
  const int rows = asint(detailHeader[5].y);
  if (cell.x < 0 || cell.y < 0 || cell.x >= columns || cell.y >= rows) return 0;
  const uint index = (uint)(cell.y * columns + cell.x);
  return detailClasses[index / 4][index % 4] & 0xFF;
}
#endif

#if TERRAIN_DETAIL
Texture2D detailA : register(t9);
Texture2D detailB : register(t10);
SamplerState detailSampler : register(s9);

float3 Apply_Detail(float3 colour, float2 uv)
{
  const uint detailClass = Detail_Class(uv);
  if (detailClass == 0) return colour;
  const float2 detailUv = uv * detailHeader[1].x;
  const float3 detail = (detailClass & 1) != 0 ? detailA.Sample(detailSampler, detailUv).rgb
                                               : detailB.Sample(detailSampler, detailUv).rgb;
  const uint weightIndex = min(detailClass - 1, 7u);
  const float weight = weightIndex < 4 ? detailHeader[2][weightIndex] : detailHeader[3][weightIndex - 4];
  return colour * lerp(float3(1, 1, 1), 2.0 * detail, saturate(0.5 * detailHeader[1].z * weight));
}
#endif

#if TERRAIN_ROCK || TERRAIN_NORMAL || TERRAIN_LIGHT
SamplerState clampSampler : register(s11);

// The height field's texel position of a world position.
float2 Field_Uv(float2 world, float inverseCell, float border, float2 inverseSize)
{
  return (world * inverseCell + border) * inverseSize;
}

// The ground normal from the height field's slope (heights in world units: texel × scale).
float3 Field_Normal(float2 uv, float2 inverseSize, float heightScale, float cellSize)
{
  const float left = terrainHeights.SampleLevel(clampSampler, uv - float2(inverseSize.x, 0), 0).r;
  const float right = terrainHeights.SampleLevel(clampSampler, uv + float2(inverseSize.x, 0), 0).r;
  const float down = terrainHeights.SampleLevel(clampSampler, uv - float2(0, inverseSize.y), 0).r;
  const float up = terrainHeights.SampleLevel(clampSampler, uv + float2(0, inverseSize.y), 0).r;
  return normalize(float3((left - right) * heightScale, (down - up) * heightScale, 2.0 * cellSize));
}
#endif

#if TERRAIN_ROCK
// 0, 1: 1 / field width, height; 2, 3: border + 0.5, 1 / cell size; 4-7: 0.13, 0.25, 10, 0.35; 8-11: 1/64,
// 1/16, 4, strength; 12, 13: 1.2, height scale × 255; 14-23 shading terms; 24-26 snow colour; 27 flat snow.
cbuffer TerrainRock : register(b7)
{
  float4 rock[7];
  uint4 rockColours[256];
};
Texture2D rockCoarse : register(t12);
Texture2D rockFine : register(t13);
SamplerState rockSampler : register(s10);

float3 Apply_Rock(float3 colour, float2 uv, float3 world)
{
  const float2 fieldUv = Field_Uv(world.xy, rock[0].w, rock[0].z, rock[0].xy);
  const float3 normal = Field_Normal(fieldUv, rock[0].xy, rock[3].y, 1.0 / max(rock[0].w, 1e-4));
  const float slope = 1.0 - normal.z;
  const float steep = saturate((slope - rock[1].x) * rock[1].z);
  const float3 coarse = rockCoarse.Sample(rockSampler, world.xy * rock[2].x).rgb;
  const float3 fine = rockFine.Sample(rockSampler, world.xy * rock[2].y).rgb;
  const float3 stone = lerp(coarse, fine, rock[1].w) * rock[2].z * 0.5;
  float3 result = lerp(colour, colour * stone, steep * rock[2].w);
#if TERRAIN_DETAIL
  const bool snowCell = Detail_Class(uv) == 7;
#else
  const bool snowCell = false;
#endif
  if (snowCell) result = lerp(result, rock[6].rgb, rock[6].w * (1.0 - steep));
  return result;
}
#endif

#if TERRAIN_NORMAL
// 1 / field width, height, border + 0.5, 1 / cell size; strength, height scale × 255, 0.5, 1.5; 0.15,
// 2.857143, shade, 48; light direction x, y, strength, 0.
cbuffer TerrainRelief : register(b12)
{
  float4 relief[4];
};
Texture2D reliefAtlas : register(t14);

float3 Apply_Relief(float3 colour, float2 uv, float3 world)
{
  const float2 fieldUv = Field_Uv(world.xy, relief[0].w, relief[0].z, relief[0].xy);
  const float3 field = Field_Normal(fieldUv, relief[0].xy, relief[1].y, 1.0 / max(relief[0].w, 1e-4));
  const float3 bump = reliefAtlas.Sample(clampSampler, uv).xyz * 2.0 - 1.0;
  const float3 normal = normalize(field + float3(bump.xy * relief[3].z, 0));
  const float3 light = normalize(float3(relief[3].x, relief[3].y, 1.0));
  const float shade = saturate(dot(normal, light)) * relief[1].w;
  return colour * lerp(1.0, shade, relief[3].z);
}
#endif

#if TERRAIN_LIGHT
float3 Apply_Light(float3 colour, float3 world)
{
  const float2 inverseSize = 1.0 / max(float2(asint(terrainLight[1].x), asint(terrainLight[1].y)), 1.0);
  const float2 fieldUv = Field_Uv(world.xy, terrainLight[0].x, terrainLight[0].y + 0.5, inverseSize);
  const float3 normal = Field_Normal(fieldUv, inverseSize, terrainLight[0].z, 1.0 / max(terrainLight[0].x, 1e-4));
  return colour * Terrain_Set_Light(normal) + colour * Terrain_Lights_Sum(world, normal);
}
#endif

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  const float4 base = stageTexture0.Sample(stageSampler0, input.stage0.xy);
  const float4 blend = stageTexture1.Sample(stageSampler1, input.stage1.xy);
  float4 colour = float4(lerp(base.rgb, blend.rgb, blend.a), base.a) * input.diffuse;
  const float3 world = input.stage3.xyz;
#if TERRAIN_DETAIL
  colour.rgb = Apply_Detail(colour.rgb, input.stage0.xy);
#endif
#if TERRAIN_ROCK
  colour.rgb = Apply_Rock(colour.rgb, input.stage0.xy, world);
#endif
#if TERRAIN_NORMAL
  colour.rgb = Apply_Relief(colour.rgb, input.stage0.xy, world);
#endif
#if TERRAIN_LIGHT
  colour.rgb = Apply_Light(colour.rgb, world);
#endif
  colour.rgb = saturate(colour.rgb + input.specular.rgb);
  colour.rgb = lerp(fogColour.rgb, colour.rgb, input.fog);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
