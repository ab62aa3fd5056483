// Standing water in the classic look: the water texture (stage 0) times the vertex colour, alpha
// the sum of both (stage 0's alpha operation ADD); glitter (stage 1) where the noise (stage 2) is
// bright, weighted by c0; times the shroud on stage 3 (a white texel without a shroud).
#include "water_common.hlsli"

Texture2D waterTexture : register(t0);
Texture2D glitterTexture : register(t1);
Texture2D noiseTexture : register(t2);
Texture2D shroudTexture : register(t3);
SamplerState waterSampler : register(s0);
SamplerState glitterSampler : register(s1);
SamplerState noiseSampler : register(s2);
SamplerState shroudSampler : register(s3);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  const float4 water = waterTexture.Sample(waterSampler, input.stage0.xy);
  float4 colour;
  colour.rgb = water.rgb * input.diffuse.rgb;
  colour.a = saturate(water.a + input.diffuse.a);
  const float3 glitter = glitterTexture.Sample(glitterSampler, input.stage1.xy).rgb *
                         noiseTexture.Sample(noiseSampler, input.stage2.xy).rgb;
  colour.rgb = saturate(colour.rgb + glitter * glitterWeight.rgb);
  colour.rgb *= shroudTexture.Sample(shroudSampler, input.stage3.xy).rgb;
  colour.rgb = lerp(fogColour.rgb, colour.rgb, input.fog);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
