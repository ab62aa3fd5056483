// Pixel shader of the draw tests that reads t3 and the constant buffer b1, so that empty slots and
// constant-buffer ranges show in the pixels.
Texture2D extra : register(t3);

cbuffer Tint : register(b1)
{
  float4 tint;
};

float4 main(float4 position : SV_Position) : SV_Target0
{
  return extra.Load(int3(0, 0, 0)) + tint;
}
