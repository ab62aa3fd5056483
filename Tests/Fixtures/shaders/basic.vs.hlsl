// Vertex shader whose outputs (TEXCOORD0, COLOR0, FOG) the pixel shader declares in another order.
#include "./common.hlsl"

struct VertexInput
{
  float3 position : POSITION;
  float2 uv : TEXCOORD0;
  float4 color : COLOR0;
};

struct VertexOutput
{
  float4 position : SV_Position;
  float2 uv : TEXCOORD0;
  float4 color : COLOR0;
  float fog : FOG;
};

VertexOutput main(VertexInput input)
{
  VertexOutput output;
  output.position = mul(float4(input.position, 1.0), worldViewProjection);
  output.uv = input.uv;
#ifdef VERTEX_TINT
  output.color = input.color * tint;
#else
  output.color = input.color;
#endif
  output.fog = saturate(output.position.z / 100.0);
  return output;
}
