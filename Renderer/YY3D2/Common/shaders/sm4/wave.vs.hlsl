// The sea plane's vertex shader ("shaders\wave.vso"): one 15 x 15 tile of the sea mesh, whose points
// hold (column, water height, row), the colour and the caustic coordinates (3 column, 3 row).
// Registers (four floats each): 0 an offset added to the caustic coordinates; 1 a factor of the
// colour; 2 to 5 the rows of projection x view x tile placement (mesh point to clip space); 6 and 7
// the clip-space to reflection-texture mapping (x scale, y scale, x offset, y offset; then the same
// applied to w); 8 and 9 unused (0, 0, 0, 1).
#include "ffp_common.hlsli"

cbuffer VertexRegisters : register(b2)
{
  float4 vertexRegisters[10];
};

struct SeaVertexInput
{
  float3 position : POSITION;
  float4 diffuse : COLOR0;
  float2 texcoord : TEXCOORD0;
};

FixedFunctionVertexOutput main(SeaVertexInput input)
{
  const float4 mesh = float4(input.position, 1.0);
  FixedFunctionVertexOutput output;
  output.position = float4(dot(vertexRegisters[2], mesh), dot(vertexRegisters[3], mesh), dot(vertexRegisters[4], mesh),
                           dot(vertexRegisters[5], mesh));
  output.diffuse = input.diffuse * vertexRegisters[1];
  output.specular = float4(0.0, 0.0, 0.0, 0.0);
  output.stage0 = float4(input.texcoord + vertexRegisters[0].xy, 0.0, 1.0);
  // The reflection texture seen through this point: projective coordinates (divided in the pixel stage).
  const float4 mapping = vertexRegisters[6];
  output.stage1 = float4(mapping.x * output.position.x + mapping.z * output.position.w,
                         mapping.y * output.position.y + mapping.w * output.position.w, 0.0, output.position.w);
  output.stage2 = vertexRegisters[8];
  output.stage3 = vertexRegisters[9];
  output.fog = 1.0;
#if PIXEL_LIGHT
  output.worldPosition = input.position.xzy;
  output.worldNormal = float3(0.0, 0.0, 1.0);
#endif
  return output;
}
