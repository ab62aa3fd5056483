// Pixel shader of the draw tests: the texture in t0 through the sampler in s0.
Texture2D image : register(t0);
SamplerState imageSampler : register(s0);

struct PixelInput
{
  float4 position : SV_Position;
  float4 color : COLOR0;
  float2 uv : TEXCOORD0;
};

float4 main(PixelInput input) : SV_Target0
{
  return image.Sample(imageSampler, input.uv);
}
