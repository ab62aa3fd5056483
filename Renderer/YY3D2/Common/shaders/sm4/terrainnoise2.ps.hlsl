// Terrain with both light layers: as terrainnoise.ps.hlsl, multiplied by the cloud shadows on stage
// 2 and the noise texture on stage 3.
#include "ffp_common.hlsli"

Texture2D stageTexture0 : register(t0);
Texture2D stageTexture1 : register(t1);
Texture2D stageTexture2 : register(t2);
Texture2D stageTexture3 : register(t3);
SamplerState stageSampler0 : register(s0);
SamplerState stageSampler1 : register(s1);
SamplerState stageSampler2 : register(s2);
SamplerState stageSampler3 : register(s3);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  // The base texture with the blend texture over it by the blend's alpha, as the two fixed-function
  // passes draw them.
  const float4 base = stageTexture0.Sample(stageSampler0, input.stage0.xy);
  const float4 blend = stageTexture1.Sample(stageSampler1, input.stage1.xy);
  float4 colour = float4(lerp(base.rgb, blend.rgb, blend.a), base.a) * input.diffuse;
  colour.rgb *= stageTexture2.Sample(stageSampler2, input.stage2.xy).rgb *
                stageTexture3.Sample(stageSampler3, input.stage3.xy).rgb;
  colour.rgb = saturate(colour.rgb + input.specular.rgb);
  colour.rgb = lerp(fogColour.rgb, colour.rgb, input.fog);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
