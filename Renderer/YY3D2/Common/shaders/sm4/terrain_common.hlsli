// The terrain passes' shared inputs: the terrain-light block (b8, 2464 bytes) with the height field's
// parameters, the height field itself (t11, R16 texels of byte × 257) and the control point the
// TERRAIN_TESS vertex shader hands the hull shader.

// Rows of the block: 0 = 1 / cell size, border, height scale × 255, dynamic light count; 1 = height-field
// width and height (integers); 2-21, 22-41, 42-61, 62-81 = the dynamic lights' position (w 1 for a
// directional light), attenuation start and end, colour 1, colour 2; 82 = set given, directional count,
// point count; 83 = ambient; 84-86 = directions; 87-89 = colours; 90-105, 106-121, 122-137, 138-153 =
// the set's points as the dynamic lights.
cbuffer TerrainLights : register(b8)
{
  float4 terrainLight[154];
};
Texture2D terrainHeights : register(t11);

static const int TERRAIN_DYNAMIC_ROW = 2;
static const int TERRAIN_POINT_ROW = 90;

// What one terrain light adds at a world position (an up-facing ground for the facing term).
float3 Terrain_Light_At(int row, int stride, float3 worldPosition, float3 normal)
{
  const float4 position = terrainLight[row];
  const float2 range = terrainLight[row + stride].xy;
  const float3 colour = terrainLight[row + 2 * stride].rgb;
  if (position.w > 0.5) return colour * saturate(dot(normal, position.xyz));
  const float3 offset = position.xyz - worldPosition;
  const float distance = length(offset);
  const float fade = range.y > range.x ? saturate((range.y - distance) / (range.y - range.x)) : 0.0;
  return colour * fade * saturate(dot(normal, offset / max(distance, 1e-3)) * 0.5 + 0.5);
}

// The sum of the dynamic lights and, with a light set, its points.
float3 Terrain_Lights_Sum(float3 worldPosition, float3 normal)
{
  float3 sum = float3(0, 0, 0);
  const int dynamicCount = (int)terrainLight[0].w;
  for (int i = 0; i < dynamicCount && i < 20; ++i) sum += Terrain_Light_At(TERRAIN_DYNAMIC_ROW + i, 20, worldPosition, normal);
  if (terrainLight[82].x > 0.0) {
    const int pointCount = (int)terrainLight[82].z;
    for (int j = 0; j < pointCount && j < 16; ++j) sum += Terrain_Light_At(TERRAIN_POINT_ROW + j, 16, worldPosition, normal);
  }
  return sum;
}

// The ambient colour and the set's directional lights on a ground of this normal, saturated.
float3 Terrain_Set_Light(float3 normal)
{
  float3 lit = terrainLight[83].rgb;
  const int directional = (int)terrainLight[82].y;
  for (int i = 0; i < directional && i < 3; ++i) lit += terrainLight[87 + i].rgb * saturate(dot(normal, terrainLight[84 + i].xyz));
  return saturate(lit);
}

// The height field's normal at a world position, from the four neighbouring texels of the one under
// it (central differences, as the terrain's CPU lighting takes them); texels are read, not sampled,
// so the vertex stage needs no sampler.
float3 Terrain_Field_Normal_At(float2 world)
{
  const int2 size = int2(asint(terrainLight[1].x), asint(terrainLight[1].y));
  if (size.x < 1 || size.y < 1) return float3(0, 0, 1);
  const float inverseCell = terrainLight[0].x;
  const int2 texel = (int2)floor(world * inverseCell + terrainLight[0].y + 0.5);
  const int2 high = size - 1;
  const float left = terrainHeights.Load(int3(clamp(texel - int2(1, 0), 0, high), 0)).r;
  const float right = terrainHeights.Load(int3(clamp(texel + int2(1, 0), 0, high), 0)).r;
  const float down = terrainHeights.Load(int3(clamp(texel - int2(0, 1), 0, high), 0)).r;
  const float up = terrainHeights.Load(int3(clamp(texel + int2(0, 1), 0, high), 0)).r;
  const float scale = terrainLight[0].z;
  return normalize(float3((left - right) * scale, (down - up) * scale, 2.0 / max(inverseCell, 1e-4)));
}

// The tessellated terrain's control point: the vertex in world space with what the pixel stage reads.
struct TerrainControlPoint
{
  float3 worldPosition : WORLDPOSITION;
  float4 diffuse : COLOR0;
  float4 specular : COLOR1;
  float4 stage0 : TEXCOORD0;
  float4 stage1 : TEXCOORD1;
  float4 stage2 : TEXCOORD2;
  float4 stage3 : TEXCOORD3;
  float fog : FOG;
};

// The tessellation constants (b13, 4224 bytes): header[0] half viewport width and height, 1 / pixels per
// segment, maximum factor; header[1] lod scale, 40, 1/60, displacement amount; header[2] 1 / cell size,
// border, 1 / mask width and height; header[3] height scale × 255, upper bound, 0.13, 20; header[4]
// class atlas scale u and v, probe, any class heights; header[5] rock displacement, 0.2, 10, 0.35;
// header[6] 1/64, 1/16, 20, 1/30; header[7] 0.5, segment length, pixel bound, 0. Then per class: u
// start, v start, size, has heights.
cbuffer Tessellation : register(b13)
{
  float4 tessHeader[8];
  float4 tessClasses[256];
};
