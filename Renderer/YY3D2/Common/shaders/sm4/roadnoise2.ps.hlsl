// Roads with both light layers in one pass: the road texture (stage 0) times the vertex colour,
// its colour multiplied by the cloud shadows (stage 1) and the noise texture (stage 2); drawn with
// source alpha / inverse source alpha blending, so the layers darken the road where it is opaque.
#include "ffp_common.hlsli"

Texture2D stageTexture0 : register(t0);
Texture2D stageTexture1 : register(t1);
Texture2D stageTexture2 : register(t2);
SamplerState stageSampler0 : register(s0);
SamplerState stageSampler1 : register(s1);
SamplerState stageSampler2 : register(s2);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  float4 colour = stageTexture0.Sample(stageSampler0, input.stage0.xy) * input.diffuse;
  colour.rgb *= stageTexture1.Sample(stageSampler1, input.stage1.xy).rgb *
                stageTexture2.Sample(stageSampler2, input.stage2.xy).rgb;
  colour.rgb = lerp(fogColour.rgb, colour.rgb, input.fog);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
