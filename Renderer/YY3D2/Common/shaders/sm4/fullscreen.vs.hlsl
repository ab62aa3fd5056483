// One triangle covering the viewport, made from the vertex index alone (no vertex buffer, no input
// layout): vertices 0, 1, 2 lie at clip (-1, 1), (3, 1), (-1, -3).
struct FullscreenOutput {
  float4 position : SV_Position;
};

FullscreenOutput main(uint vertexId : SV_VertexID)
{
  FullscreenOutput output;
  const float2 corner = float2((vertexId << 1) & 2, vertexId & 2);
  output.position = float4(corner * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
  return output;
}
