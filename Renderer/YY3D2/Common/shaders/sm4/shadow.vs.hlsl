// The shadow map's vertex shader: a caster's position into the light's clip space.
// SHADOW_UV = 0..3: alpha-tested, the texture coordinates of that set go to the pixel shader.
// SHADOW_TREES: a tree caster, placed through the tree shader's include, texture set 0.
// SHADOW_SKIN: skinned; TEXCOORD2 holds two bone indices and the first bone's weight (x, y, z).
// SHADOW_INSTANCED: the world × light matrix comes per instance from stream 1 (WORLDLIGHT0-3).

#include "shadow_common.hlsli"
#include "trees_common.hlsli"

cbuffer ShadowBones : register(b9)
{
  float4 boneHeader; // count, 0, 0, 0
  float4 bones[192]; // three rows of a 3 × 4 transform per bone
};

struct ShadowVertexInput
{
  float3 position : POSITION;
#if defined(SHADOW_UV)
#if SHADOW_UV == 0
  float4 texcoord : TEXCOORD0;
#elif SHADOW_UV == 1
  float4 texcoord : TEXCOORD1;
#elif SHADOW_UV == 2
  float4 texcoord : TEXCOORD2;
#else
  float4 texcoord : TEXCOORD3;
#endif
#elif defined(SHADOW_TREES)
  float4 texcoord : TEXCOORD0;
  float3 treeNormal : NORMAL; // (sway channel, darkening, trunk base height)
#endif
#if defined(SHADOW_SKIN)
  float4 skin : TEXCOORD2;
#endif
#if defined(SHADOW_INSTANCED)
  float4 worldLight0 : WORLDLIGHT0;
  float4 worldLight1 : WORLDLIGHT1;
  float4 worldLight2 : WORLDLIGHT2;
  float4 worldLight3 : WORLDLIGHT3;
#endif
};

#if defined(SHADOW_SKIN)
float3 Bone_Transform(uint bone, float3 p)
{
  const uint row = min(bone, 63u) * 3;
  const float4 q = float4(p, 1.0);
  return float3(dot(bones[row], q), dot(bones[row + 1], q), dot(bones[row + 2], q));
}
#endif

ShadowVertexOutput main(ShadowVertexInput input)
{
  float3 position = input.position;
#if defined(SHADOW_TREES)
  position = Tree_Position(position, input.treeNormal, tree);
#endif
#if defined(SHADOW_SKIN)
  const float weight = saturate(input.skin.z);
  position = Bone_Transform((uint)input.skin.x, position) * weight +
             Bone_Transform((uint)input.skin.y, position) * (1.0 - weight);
#endif

  ShadowVertexOutput output;
#if defined(SHADOW_INSTANCED)
  const float4x4 instance = float4x4(input.worldLight0, input.worldLight1, input.worldLight2, input.worldLight3);
  output.position = mul(float4(position, 1.0), instance);
#else
  output.position = mul(float4(position, 1.0), worldLight);
#endif
  output.uv = float2(0.0, 0.0);
#if defined(SHADOW_UV) || defined(SHADOW_TREES)
  float4 coordinates = input.texcoord;
  if (uvSetup.x != 0.0) {
    // The stage's transform on the set as the fixed-function pipeline pads it: (u, v, 1, 0) for pairs.
    const float4 padded = uvSetup.y < 2.5 ? float4(coordinates.xy, 1.0, 0.0) : float4(coordinates.xyz, 1.0);
    coordinates = mul(padded, textureMatrix);
  }
  output.uv = coordinates.xy;
#endif
  return output;
}
