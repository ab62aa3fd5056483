// Vertex shader of the draw tests: clip-space positions, a colour and texture coordinates passed on.
struct VertexInput
{
  float3 position : POSITION;
  float4 color : COLOR0;
  float2 uv : TEXCOORD0;
};

struct VertexOutput
{
  float4 position : SV_Position;
  float4 color : COLOR0;
  float2 uv : TEXCOORD0;
};

VertexOutput main(VertexInput input)
{
  VertexOutput output;
  output.position = float4(input.position, 1.0);
  output.color = input.color;
  output.uv = input.uv;
  return output;
}
