// Pixel shader of the draw tests that reads t3 and the constant buffer b1, so that empty slots and
// constant-buffer ranges show in the pixels. It takes what the full-screen vertex shader writes.
Texture2D extra : register(t3);

cbuffer Tint : register(b1)
{
  float4 tint;
};

struct PixelInput
{
  float4 position : SV_Position;
  float4 color : COLOR0;
  float2 uv : TEXCOORD0;
};

float4 main(PixelInput input) : SV_Target0
{
  return extra.Load(int3(0, 0, 0)) + tint;
}
