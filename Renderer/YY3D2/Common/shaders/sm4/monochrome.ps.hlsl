// The black-and-white screen filter: the frame (stage 0) mixed towards its luminance in a colour
// mask by the fade amount: src x (1 - a) + dot(src, c0) x c1 x a, a = c2.x. c0 holds the luminance
// weights, c1 the colour mask (white, red or green), c2 the amount; the pixel registers are b3.
#include "ffp_common.hlsli"

Texture2D stageTexture0 : register(t0);
SamplerState stageSampler0 : register(s0);

cbuffer PixelRegisters : register(b3)
{
  float4 pixelRegister[224];
};

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  const float4 source = stageTexture0.Sample(stageSampler0, input.stage0.xy);
  const float amount = pixelRegister[2].x;
  float4 colour;
  colour.rgb = source.rgb * (1.0 - amount) + dot(source.rgb, pixelRegister[0].rgb) * pixelRegister[1].rgb * amount;
  colour.a = source.a;
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
