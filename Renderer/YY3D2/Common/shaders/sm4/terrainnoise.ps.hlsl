// Terrain with one light layer: the terrain's plain colour (stage 0 x stage 1 x vertex colour, as
// terrain.ps.hlsl draws it) multiplied by the cloud-shadow or noise texture on stage 2, whose
// coordinates come from the camera-space position through that stage's transform.
#include "ffp_common.hlsli"

Texture2D stageTexture0 : register(t0);
Texture2D stageTexture1 : register(t1);
Texture2D stageTexture2 : register(t2);
SamplerState stageSampler0 : register(s0);
SamplerState stageSampler1 : register(s1);
SamplerState stageSampler2 : register(s2);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  float4 colour = stageTexture0.Sample(stageSampler0, input.stage0.xy) *
                  stageTexture1.Sample(stageSampler1, input.stage1.xy) * input.diffuse;
  colour.rgb *= stageTexture2.Sample(stageSampler2, input.stage2.xy).rgb;
  colour.rgb = saturate(colour.rgb + input.specular.rgb);
  colour.rgb = lerp(fogColour.rgb, colour.rgb, input.fog);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
