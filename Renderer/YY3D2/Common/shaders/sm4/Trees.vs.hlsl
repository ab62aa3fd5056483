// The tree buffer's vertex shader ("shaders\Trees.vso"): the crowns sway by the tree constants, the
// colour is the CPU light times the darkening of a bent tree, stage 0 takes the atlas coordinates and
// stage 1 the shroud coordinates from the world position. Registers (four floats each): 4 to 7 the
// world x view x projection rows, 8 to 18 the tree constants, 32 (x + a, y + b offsets) and 33 (the
// scales) the shroud mapping; zero without a shroud.

#include "ffp_common.hlsli"
#include "trees_common.hlsli"

cbuffer VertexRegisters : register(b2)
{
  float4 vertexRegisters[34];
};

struct TreeVertexInput
{
  float3 position : POSITION;
  float3 normal : NORMAL;
  float4 diffuse : COLOR0;
  float2 texcoord : TEXCOORD0;
};

FixedFunctionVertexOutput main(TreeVertexInput input)
{
  float4 tree[11];
  [unroll] for (uint i = 0; i < 11; ++i) tree[i] = vertexRegisters[8 + i];
  const float4 world = float4(Tree_Position(input.position, input.normal, tree), 1.0);
  FixedFunctionVertexOutput output;
  output.position = float4(dot(vertexRegisters[4], world), dot(vertexRegisters[5], world),
                           dot(vertexRegisters[6], world), dot(vertexRegisters[7], world));
  output.diffuse = float4(input.diffuse.rgb * saturate(input.normal.y), input.diffuse.a);
  output.specular = float4(0.0, 0.0, 0.0, 0.0);
  output.stage0 = float4(input.texcoord, 0.0, 1.0);
  output.stage1 = float4((world.xy + vertexRegisters[32].xy) * vertexRegisters[33].xy, 0.0, 1.0);
  output.stage2 = float4(0.0, 0.0, 0.0, 1.0);
  output.stage3 = float4(0.0, 0.0, 0.0, 1.0);
  output.fog = 1.0;
#if PIXEL_LIGHT
  output.worldPosition = world.xyz;
  output.worldNormal = float3(0.0, 0.0, 1.0);
#endif
  return output;
}
