// Rivers in the quality look: the river texture (stage 0) times the vertex colour with waves that
// stream along the river (stage 5, flow speed c25.x, phase c25.y, length scale c25.z), the sky of
// the time of day (stage 2) reflected by Fresnel's law (strength c9.w), sun glints and foam
// (stage 1) where the wind (stage 6) blows; alpha fades at the banks by the edge texture (stage 3).
// Stage 1's coordinates are the camera-space position.
#include "water_common.hlsli"

Texture2D riverTexture : register(t0);
Texture2D foamTexture : register(t1);
Texture2D skyTexture : register(t2);
Texture2D edgeTexture : register(t3);
Texture2D waveTexture : register(t5);
Texture2D windTexture : register(t6);
SamplerState riverSampler : register(s0);
SamplerState foamSampler : register(s1);
SamplerState skySampler : register(s2);
SamplerState edgeSampler : register(s3);
SamplerState waveSampler : register(s5);
SamplerState windSampler : register(s6);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  const float2 flow = float2(input.stage0.x * 4.0, input.stage0.y * variantOrFlow.z);
  float3 bend = Wave_Normal(waveTexture.Sample(waveSampler, flow + float2(0.0, -variantOrFlow.y)), 0.5);
  bend += Wave_Normal(waveTexture.Sample(waveSampler, flow * 0.5 + windScroll.zw), 0.3);
  const float3 normal = normalize(float3(bend.xy, 1.0));
  const float3 normalView = normalize(mul(float4(normal, 0.0), view).xyz);
  const float3 toEye = normalize(-input.stage1.xyz + float3(0.0, 0.0, 1.0e-4));

  const float4 river = riverTexture.Sample(riverSampler, input.stage0.xy + bend.xy * waveOffset.w);
  const float3 body = river.rgb * input.diffuse.rgb;
  const float3 mirrored = reflect(-toEye, normalView);
  const float3 sky = skyTexture.Sample(skySampler, saturate(mirrored.xy * 0.5 + 0.5)).rgb * (skyTint.rgb + (1.0 - skyTint.w));
  const float fresnel = Water_Fresnel(normalView, toEye, extinction.w * fresnelValues.y + fresnelValues.x);
  const float facingSun = saturate(dot(mirrored, sunView.xyz));
  const float3 glint = pow(facingSun, glintValues.x * 16.0 + 1.0) * sunView.w * sunColour.rgb * fresnelValues.z;
  const float wind = windTexture.Sample(windSampler, flow * swellDirection.z * 100.0 + swellScroll.xy).r;
  const float foam = foamTexture.Sample(foamSampler, flow * 0.5).r * saturate(wind - foamValues.w + foamValues.x) *
                     foamValues.y * min(variantOrFlow.x * 4.0, 1.0);

  float4 colour;
  colour.rgb = saturate(lerp(body, sky, fresnel) + glint + foam * sunColour.rgb);
  colour.a = saturate(river.a + input.diffuse.a) * edgeTexture.Sample(edgeSampler, input.stage3.xy).a;
  colour.rgb = lerp(fogColour.rgb, colour.rgb, input.fog);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
