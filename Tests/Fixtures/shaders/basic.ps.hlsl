// Pixel shader with the last texture and sampler registers; its inputs are declared in another
// order than the vertex shader writes them.
#include "Shaders\Common.hlsl"

Texture2D diffuse : register(t15);
SamplerState diffuseSampler : register(s3);

struct PixelInput
{
  float4 position : SV_Position;
  float fog : FOG;
  float2 uv : TEXCOORD0;
  float4 color : COLOR0;
};

float4 main(PixelInput input) : SV_Target0
{
  float4 color = diffuse.Sample(diffuseSampler, input.uv) * input.color;
#if ALPHA_TEST
  clip(color.a - 0.5);
#endif
  return float4(lerp(color.rgb, tint.rgb, input.fog), color.a);
}
