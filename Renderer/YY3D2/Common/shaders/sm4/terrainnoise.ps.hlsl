// Terrain with one light layer: the base texture (stage 0) with the blend texture (stage 1) over it
// by the blend's alpha, times the vertex colour, multiplied by the cloud-shadow or noise texture on
// stage 2, whose coordinates come from the camera-space position through that stage's transform.
#include "ffp_common.hlsli"

Texture2D stageTexture0 : register(t0);
Texture2D stageTexture1 : register(t1);
Texture2D stageTexture2 : register(t2);
SamplerState stageSampler0 : register(s0);
SamplerState stageSampler1 : register(s1);
SamplerState stageSampler2 : register(s2);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  // The base texture with the blend texture over it by the blend's alpha, as the two fixed-function
  // passes draw them.
  const float4 base = stageTexture0.Sample(stageSampler0, input.stage0.xy);
  const float4 blend = stageTexture1.Sample(stageSampler1, input.stage1.xy);
  float4 colour = float4(lerp(base.rgb, blend.rgb, blend.a), base.a) * input.diffuse;
  colour.rgb *= stageTexture2.Sample(stageSampler2, input.stage2.xy).rgb;
  colour.rgb = saturate(colour.rgb + input.specular.rgb);
  colour.rgb = lerp(fogColour.rgb, colour.rgb, input.fog);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
