// Fixed-function vertex processing: transforms, per-vertex lighting of up to four lights, linear fog
// factor and the texture coordinates of stages 0 to 3 (set selection, generation, transform).
//
// Defines: HAS_NORMAL, HAS_DIFFUSE, HAS_SPECULAR, NUM_TEXCOORDS (0 to 4), INSTANCED (per-instance
// world matrices by the instance index in stream 1), PIXEL_LIGHT (lighting left to the pixel shader),
// TERRAIN_TESS (the control points of the tessellated terrain: world position instead of the clip
// position, for terraintess.hs / terraintess.ds), SKINNED (position and normal moved by the bone whose
// index, relative to the first bone sent, is the x of coordinate set 2; the bones at b9 while skin
// bones are set).
//
// Every permutation reads the terrain-light block at b8: while the terrain lights are on it holds the
// dynamic lights and the map's light set, which add to the lit colours; otherwise a neutral block of
// zeros lights nothing.
#ifndef HAS_NORMAL
#define HAS_NORMAL 0
#endif
#ifndef HAS_DIFFUSE
#define HAS_DIFFUSE 0
#endif
#ifndef HAS_SPECULAR
#define HAS_SPECULAR 0
#endif
#ifndef NUM_TEXCOORDS
#define NUM_TEXCOORDS 0
#endif
#ifndef INSTANCED
#define INSTANCED 0
#endif
#ifndef PIXEL_LIGHT
#define PIXEL_LIGHT 0
#endif
#ifndef TERRAIN_TESS
#define TERRAIN_TESS 0
#endif
#ifndef SKINNED
#define SKINNED 0
#endif

#include "ffp_common.hlsli"
#include "terrain_common.hlsli"

#if INSTANCED
// One 256-byte record per instance: its world matrix in the first four registers.
cbuffer Instances : register(b12)
{
  float4 instanceRecords[1024];
};
#endif

#if SKINNED
// The header (bone count, 0, 0, 0), then three rows of a 3 × 4 transform per bone.
cbuffer SkinBones : register(b9)
{
  float4 boneHeader;
  float4 bones[192];
};

float3 Bone_Point(uint row, float3 p)
{
  const float4 q = float4(p, 1.0);
  return float3(dot(bones[row], q), dot(bones[row + 1], q), dot(bones[row + 2], q));
}

float3 Bone_Direction(uint row, float3 d)
{
  return float3(dot(bones[row].xyz, d), dot(bones[row + 1].xyz, d), dot(bones[row + 2].xyz, d));
}
#endif

struct VertexInput
{
  float3 position : POSITION;
#if HAS_NORMAL
  float3 normal : NORMAL;
#endif
#if HAS_DIFFUSE
  float4 diffuse : COLOR0;
#endif
#if HAS_SPECULAR
  float4 specular : COLOR1;
#endif
#if NUM_TEXCOORDS > 0
  float4 texcoord0 : TEXCOORD0;
#endif
#if NUM_TEXCOORDS > 1
  float4 texcoord1 : TEXCOORD1;
#endif
#if NUM_TEXCOORDS > 2
  float4 texcoord2 : TEXCOORD2;
#endif
#if NUM_TEXCOORDS > 3
  float4 texcoord3 : TEXCOORD3;
#endif
#if INSTANCED
  uint instance : INSTANCEINDEX;
#endif
#if SKINNED && NUM_TEXCOORDS < 3
  float4 skin : TEXCOORD2;
#endif
};

// The coordinates of one stage: the chosen set (padded with 1 after its last component), or
// generated from the camera-space normal, position or reflection, or (generation 4, set by the render
// core on stage 3 for the terrain variants that read it) the world position; then the stage's
// transform.
float4 Stage_Coordinates(StageConstants stage, float4 sets[4], float3 viewNormal, float3 viewPosition,
                         float3 worldPosition, float4x4 transform)
{
  float4 coordinates;
  if (stage.coordinateGeneration == 4) {
    coordinates = float4(worldPosition, 1.0);
  } else if (stage.coordinateGeneration == 1) {
    coordinates = float4(viewNormal, 1.0);
  } else if (stage.coordinateGeneration == 2) {
    coordinates = float4(viewPosition, 1.0);
  } else if (stage.coordinateGeneration == 3) {
    coordinates = float4(reflect(normalize(viewPosition), viewNormal), 1.0);
  } else {
    coordinates = sets[clamp(stage.coordinateSet, 0, 3)];
    const int components = (int)stage.components;
    if (components == 1) coordinates = float4(coordinates.x, 1.0, 0.0, 0.0);
    else if (components == 2) coordinates = float4(coordinates.xy, 1.0, 0.0);
    else if (components == 3) coordinates = float4(coordinates.xyz, 1.0);
  }
  if (stage.transformCount != 0) {
    coordinates = mul(coordinates, transform);
    if (stage.projected != 0) {
      const int last = clamp(stage.transformCount - 1, 0, 3);
      const float w = coordinates[last];
      if (w != 0.0) coordinates.xy /= w;
    }
  }
  return coordinates;
}

#if TERRAIN_TESS
#define VertexOutput TerrainControlPoint
#else
#define VertexOutput FixedFunctionVertexOutput
#endif

VertexOutput main(VertexInput input)
{
  VertexOutput output;
#if SKINNED
#if NUM_TEXCOORDS > 2
  const float boneIndex = input.texcoord2.x;
#else
  const float boneIndex = input.skin.x;
#endif
  // An index beyond the bones sent takes the last one.
  const uint boneRow = (uint)clamp(boneIndex + 0.5, 0.0, max(boneHeader.x - 1.0, 0.0)) * 3;
  const float4 local = float4(Bone_Point(boneRow, input.position), 1.0);
#else
  const float4 local = float4(input.position, 1.0);
#endif
#if INSTANCED
  const uint record = input.instance * 16;
  const float4x4 objectWorld = float4x4(instanceRecords[record], instanceRecords[record + 1],
                                        instanceRecords[record + 2], instanceRecords[record + 3]);
  const float4 worldPosition = mul(local, objectWorld);
  const float4 viewPosition = mul(worldPosition, view);
  output.position = mul(worldPosition, viewProjection);
#else
  const float4 worldPosition = mul(local, world);
  const float4 viewPosition = mul(local, worldView);
#if TERRAIN_TESS
  output.worldPosition = worldPosition.xyz;
#else
  output.position = mul(local, worldViewProjection);
#endif
#endif

#if HAS_NORMAL
#if SKINNED
  const float3 objectNormal = Bone_Direction(boneRow, input.normal);
#else
  const float3 objectNormal = input.normal;
#endif
#if INSTANCED
  float3 worldNormal = mul(objectNormal, (float3x3)objectWorld);
#else
  float3 worldNormal = mul(objectNormal, (float3x3)normalMatrix);
#endif
  if (normalizeNormals != 0) worldNormal = normalize(worldNormal);
#else
  const float3 worldNormal = float3(0, 0, 0);
#endif

#if HAS_DIFFUSE
  const float4 vertexDiffuse = input.diffuse.zyxw; // the colour's bytes are B, G, R, A
#else
  const float4 vertexDiffuse = float4(1, 1, 1, 1);
#endif
#if HAS_SPECULAR
  const float4 vertexSpecular = input.specular.zyxw;
#else
  const float4 vertexSpecular = float4(0, 0, 0, 0);
#endif

  if (lighting != 0 && PIXEL_LIGHT == 0) {
    Lit_Colours(worldPosition.xyz, worldNormal, vertexDiffuse, vertexSpecular, output.diffuse, output.specular);
  } else {
    output.diffuse = vertexDiffuse;
    output.specular = vertexSpecular;
  }
  if (terrainLight[82].x > 0.0) {
    // A light set: the terrain is lit here as the light variant of the terrain shader lights it per
    // pixel, from the height field's normal under the vertex.
    const float3 normal = Terrain_Field_Normal_At(worldPosition.xy);
    output.diffuse.rgb = saturate(output.diffuse.rgb * Terrain_Set_Light(normal) +
                                  Terrain_Lights_Sum(worldPosition.xyz, normal) * vertexDiffuse.rgb);
  } else if (terrainLight[0].w > 0.0) {
    const float3 up = HAS_NORMAL ? normalize(worldNormal + float3(0, 0, 1e-4)) : float3(0, 0, 1);
    output.diffuse.rgb = saturate(output.diffuse.rgb + Terrain_Lights_Sum(worldPosition.xyz, up) * vertexDiffuse.rgb);
  }

  output.fog = 1.0;
  if (fogOn != 0.0 && fogEnd != fogStart) output.fog = saturate((fogEnd - viewPosition.z) / (fogEnd - fogStart));

  float4 sets[4] = {float4(0, 0, 0, 1), float4(0, 0, 0, 1), float4(0, 0, 0, 1), float4(0, 0, 0, 1)};
#if NUM_TEXCOORDS > 0
  sets[0] = input.texcoord0;
#endif
#if NUM_TEXCOORDS > 1
  sets[1] = input.texcoord1;
#endif
#if NUM_TEXCOORDS > 2
  sets[2] = input.texcoord2;
#endif
#if NUM_TEXCOORDS > 3
  sets[3] = input.texcoord3;
#endif
  const float3 viewNormal = mul(worldNormal, (float3x3)view);
  output.stage0 = Stage_Coordinates(stages[0], sets, viewNormal, viewPosition.xyz, worldPosition.xyz,
                                   textureTransforms[0]);
  output.stage1 = Stage_Coordinates(stages[1], sets, viewNormal, viewPosition.xyz, worldPosition.xyz,
                                   textureTransforms[1]);
  output.stage2 = Stage_Coordinates(stages[2], sets, viewNormal, viewPosition.xyz, worldPosition.xyz,
                                   textureTransforms[2]);
  output.stage3 = Stage_Coordinates(stages[3], sets, viewNormal, viewPosition.xyz, worldPosition.xyz,
                                   textureTransforms[3]);
#if PIXEL_LIGHT
  output.worldPosition = worldPosition.xyz;
  output.worldNormal = worldNormal;
#endif
  return output;
}
