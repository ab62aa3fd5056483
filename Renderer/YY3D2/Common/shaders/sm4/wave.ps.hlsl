// The sea plane's pixel shader ("shaders\wave.pso"): the reflection texture (stage 1) looked up
// where the eye sees it, moved by the caustic bump frame's signed slopes (stage 0, du and dv)
// through the 2 x 2 bump matrix of register c0 (m00, m01, m10, m11), times the vertex colour; the
// vertex alpha is the sea's opacity.
#include "ffp_common.hlsli"

cbuffer PixelRegisters : register(b3)
{
  float4 bumpMatrix; // c0
};

Texture2D causticTexture : register(t0);
Texture2D reflectionTexture : register(t1);
SamplerState causticSampler : register(s0);
SamplerState reflectionSampler : register(s1);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  const float2 slope = causticTexture.Sample(causticSampler, input.stage0.xy).rg;
  const float2 offset = float2(dot(bumpMatrix.xy, slope), dot(bumpMatrix.zw, slope));
  const float2 at = input.stage1.xy / max(input.stage1.w, 1.0e-6) + offset;
  float4 colour;
  colour.rgb = reflectionTexture.Sample(reflectionSampler, at).rgb * input.diffuse.rgb;
  colour.a = input.diffuse.a;
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
