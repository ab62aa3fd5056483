// Rivers in the classic look: the river texture (stage 0) times the vertex colour, alpha the sum of
// both times the edge alpha (stage 3, across the river); glitter (stage 1) where the noise (stage 2)
// is bright, weighted by c0.
#include "water_common.hlsli"

Texture2D riverTexture : register(t0);
Texture2D glitterTexture : register(t1);
Texture2D noiseTexture : register(t2);
Texture2D edgeTexture : register(t3);
SamplerState riverSampler : register(s0);
SamplerState glitterSampler : register(s1);
SamplerState noiseSampler : register(s2);
SamplerState edgeSampler : register(s3);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  const float4 river = riverTexture.Sample(riverSampler, input.stage0.xy);
  float4 colour;
  colour.rgb = river.rgb * input.diffuse.rgb;
  colour.a = saturate(river.a + input.diffuse.a) * edgeTexture.Sample(edgeSampler, input.stage3.xy).a;
  const float3 glitter = glitterTexture.Sample(glitterSampler, input.stage1.xy).rgb *
                         noiseTexture.Sample(noiseSampler, input.stage2.xy).rgb;
  colour.rgb = saturate(colour.rgb + glitter * glitterWeight.rgb);
  colour.rgb = lerp(fogColour.rgb, colour.rgb, input.fog);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
