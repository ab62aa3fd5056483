// Vertex shader without vertex input: one triangle over the whole target from the vertex number.
struct VertexOutput
{
  float4 position : SV_Position;
  float4 color : COLOR0;
  float2 uv : TEXCOORD0;
};

VertexOutput main(uint id : SV_VertexID)
{
  float2 corner = float2((id << 1) & 2, id & 2);
  VertexOutput output;
  output.position = float4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0); // clockwise on the screen
  output.color = float4(1.0, 1.0, 1.0, 1.0);
  output.uv = corner;
  return output;
}
