// The two register files as a user shader declares them, for the constant-buffer layout check.
cbuffer VertexRegisters : register(b2)
{
  float4 vertexRegisters[96];
};
cbuffer PixelRegisters : register(b3)
{
  float4 pixelRegisters[32];
};

float4 main(float4 position : POSITION) : SV_Position
{
  return position * vertexRegisters[95] + pixelRegisters[31];
}
