// Fixed-function vertex processing: transforms, per-vertex lighting of up to four lights, linear fog
// factor and the texture coordinates of stages 0 to 3 (set selection, generation, transform).
//
// Defines: HAS_NORMAL, HAS_DIFFUSE, HAS_SPECULAR, NUM_TEXCOORDS (0 to 4), INSTANCED (per-instance
// world matrices by the instance index in stream 1), PIXEL_LIGHT (lighting left to the pixel shader).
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

#include "ffp_common.hlsli"

#if INSTANCED
// One 256-byte record per instance: its world matrix in the first four registers.
cbuffer Instances : register(b12)
{
  float4 instanceRecords[1024];
};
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
};

// Material colour by its source: 0 the material, 1 vertex colour 0, 2 vertex colour 1.
float4 Material_Source(int source, float4 material, float4 vertexDiffuse, float4 vertexSpecular)
{
  if (source == 1) return vertexDiffuse;
  if (source == 2) return vertexSpecular;
  return material;
}

struct LightSums
{
  float3 ambientSum;
  float3 diffuseSum;
  float3 specularSum;
};

LightSums Light_Vertex(float3 worldPosition, float3 normal)
{
  LightSums sums;
  sums.ambientSum = float3(0, 0, 0);
  sums.diffuseSum = float3(0, 0, 0);
  sums.specularSum = float3(0, 0, 0);
  // A distant viewer looks along the view's z axis.
  const float3 toCamera = localViewer != 0 ? normalize(cameraPosition - worldPosition)
                                           : -normalize(float3(view[0][2], view[1][2], view[2][2]));
  [unroll] for (int i = 0; i < 4; ++i) {
    if ((lightEnables & (1 << i)) == 0) continue;
    const LightConstants light = lights[i];
    float3 toLight;
    float strength = 1.0;
    if (light.type == 3.0) {
      toLight = -normalize(light.direction);
    } else {
      const float3 offset = light.position - worldPosition;
      const float distance = length(offset);
      if (distance > light.range) continue;
      toLight = offset / max(distance, 1e-6);
      const float falloff = light.attenuation.x + light.attenuation.y * distance +
                            light.attenuation.z * distance * distance;
      strength = falloff > 0.0 ? 1.0 / falloff : 1.0;
      if (light.type == 2.0) {
        const float rho = dot(-toLight, normalize(light.direction));
        if (rho <= light.cosHalfPhi) {
          strength = 0.0;
        } else if (rho < light.cosHalfTheta) {
          const float cone = (rho - light.cosHalfPhi) / max(light.cosHalfTheta - light.cosHalfPhi, 1e-6);
          strength *= pow(saturate(cone), light.falloff);
        }
      }
    }
    sums.ambientSum += strength * light.ambient.rgb;
    const float facing = dot(normal, toLight);
    if (facing > 0.0) {
      sums.diffuseSum += strength * facing * light.diffuse.rgb;
      if (specular != 0) {
        const float3 halfway = normalize(toCamera + toLight);
        sums.specularSum += strength * pow(max(dot(normal, halfway), 0.0), materialPower) * light.specular.rgb;
      }
    }
  }
  return sums;
}

// The coordinates of one stage: the chosen set (padded with 1 after its last component), or
// generated from the camera-space normal, position or reflection; then the stage's transform.
float4 Stage_Coordinates(StageConstants stage, float4 sets[4], float3 viewNormal, float3 viewPosition,
                         float4x4 transform)
{
  float4 coordinates;
  if (stage.coordinateGeneration == 1) {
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

FixedFunctionVertexOutput main(VertexInput input)
{
  FixedFunctionVertexOutput output;
  const float4 local = float4(input.position, 1.0);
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
  output.position = mul(local, worldViewProjection);
#endif

#if HAS_NORMAL
#if INSTANCED
  float3 worldNormal = mul(input.normal, (float3x3)objectWorld);
#else
  float3 worldNormal = mul(input.normal, (float3x3)normalMatrix);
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
    const float4 diffuseColour = Material_Source(materialSources.x, materialDiffuse, vertexDiffuse, vertexSpecular);
    const float4 ambientColour = Material_Source(materialSources.y, materialAmbient, vertexDiffuse, vertexSpecular);
    const float4 emissiveColour = Material_Source(materialSources.z, materialEmissive, vertexDiffuse, vertexSpecular);
    const float4 specularColour = Material_Source(materialSources.w, materialSpecular, vertexDiffuse, vertexSpecular);
    const LightSums sums = Light_Vertex(worldPosition.xyz, worldNormal);
    output.diffuse.rgb = saturate(emissiveColour.rgb + ambient.rgb * ambientColour.rgb +
                                  sums.ambientSum * ambientColour.rgb + sums.diffuseSum * diffuseColour.rgb);
    output.diffuse.a = diffuseColour.a;
    output.specular = float4(saturate(sums.specularSum * specularColour.rgb), 0.0);
  } else {
    output.diffuse = vertexDiffuse;
    output.specular = vertexSpecular;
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
  output.stage0 = Stage_Coordinates(stages[0], sets, viewNormal, viewPosition.xyz, textureTransforms[0]);
  output.stage1 = Stage_Coordinates(stages[1], sets, viewNormal, viewPosition.xyz, textureTransforms[1]);
  output.stage2 = Stage_Coordinates(stages[2], sets, viewNormal, viewPosition.xyz, textureTransforms[2]);
  output.stage3 = Stage_Coordinates(stages[3], sets, viewNormal, viewPosition.xyz, textureTransforms[3]);
#if PIXEL_LIGHT
  output.worldPosition = worldPosition.xyz;
  output.worldNormal = worldNormal;
#endif
  return output;
}
