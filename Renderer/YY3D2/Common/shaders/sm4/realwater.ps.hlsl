// Standing water in the quality look, drawn opaque over the scene (blend one / zero): the scene
// behind the water (stage 4, a copy of the render target) bent by the waves and dimmed by the
// water's turbidity, the sky of the time of day (stage 2) reflected by Fresnel's law, sun glints,
// foam (stage 1) where the wind (stage 6) blows, times the shroud (stage 3). Waves come from the
// wave texture (stage 5) in three scrolling layers. The water texture (stage 0) tints the water.
// Stage 1's coordinates are the camera-space position. c25.x selects a test view: 1 the refraction
// alone, 2 the wave normals.
#include "water_common.hlsli"

Texture2D waterTexture : register(t0);
Texture2D foamTexture : register(t1);
Texture2D skyTexture : register(t2);
Texture2D shroudTexture : register(t3);
Texture2D refractionTexture : register(t4);
Texture2D waveTexture : register(t5);
Texture2D windTexture : register(t6);
Texture2D reflectionTexture : register(t7);
SamplerState waterSampler : register(s0);
SamplerState foamSampler : register(s1);
SamplerState skySampler : register(s2);
SamplerState shroudSampler : register(s3);
SamplerState refractionSampler : register(s4);
SamplerState waveSampler : register(s5);
SamplerState windSampler : register(s6);
SamplerState reflectionSampler : register(s7);

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  // The water's own coordinates are world units / 150 (stage 0).
  const float2 world = input.stage0.xy * 150.0;
  float3 bend = Wave_Normal(waveTexture.Sample(waveSampler, world * waveScales.x + waveScrollA.xy + wavePhases.xy), waveWeights.x);
  bend += Wave_Normal(waveTexture.Sample(waveSampler, world * waveScales.y + waveScrollA.zw + wavePhases.zw), waveWeights.y);
  bend += Wave_Normal(waveTexture.Sample(waveSampler, world * waveScales.z + waveScrollB.xy), waveWeights.z);
  const float3 normal = normalize(float3(bend.xy, 1.0));
  const float3 normalView = normalize(mul(float4(normal, 0.0), view).xyz);
  const float3 toEye = normalize(-input.stage1.xyz + float3(0.0, 0.0, 1.0e-4));

  // The pixel in clip space, then in the scene copy.
  const float2 clip = float2((input.position.x - viewport.x) / viewport.z * 2.0 - 1.0,
                             1.0 - (input.position.y - viewport.y) / viewport.w * 2.0);
  const float2 behindAt = clip * refractionMapping.xy + refractionMapping.zw + bend.xy * (refractionStrength.w + waveOffset.w);
  const float3 behind = refractionTexture.Sample(refractionSampler, behindAt).rgb;

  // Light passing a fixed depth of turbid water: exp(-extinction x depth), the rest scattered in the
  // water's colour.
  const float3 passed = exp(-extinction.rgb * turbidityRange.w * 0.25);
  const float3 tint = waterTexture.Sample(waterSampler, input.stage0.xy).rgb;
  const float3 body = behind * passed + waterColour.rgb * tint * (1.0 - passed);

  const float3 mirrored = reflect(-toEye, normalView);
  float3 sky = skyTexture.Sample(skySampler, saturate(mirrored.xy * 0.5 + 0.5)).rgb * (skyTint.rgb + (1.0 - skyTint.w));
  if (screenReflection.x > 0.5 && sunFlat.w > 0.5) {
    sky = lerp(sky, reflectionTexture.Sample(reflectionSampler, behindAt).rgb, fresnelValues.w);
  }
  const float fresnel = Water_Fresnel(normalView, toEye, extinction.w * fresnelValues.y + fresnelValues.x);
  const float facingSun = saturate(dot(mirrored, sunView.xyz));
  const float3 glint = pow(facingSun, glintValues.x * 16.0 + 1.0) * sunView.w * sunColour.rgb * fresnelValues.z;

  const float wind = windTexture.Sample(windSampler, world * swellDirection.z + swellScroll.xy).r;
  const float foam = foamTexture.Sample(foamSampler, world * waveScales.w * glintValues.y + windScroll.zw).r *
                     saturate(wind - foamValues.w + foamValues.x) * foamValues.y;

  float3 colour = lerp(body, sky, fresnel) + glint + foam * sunColour.rgb;
  if (variantOrFlow.x > 0.5 && variantOrFlow.x < 1.5) colour = behind;
  if (variantOrFlow.x > 1.5) colour = normal * 0.5 + 0.5;
  colour *= shroudTexture.Sample(shroudSampler, input.stage3.xy).rgb;
  float4 result = float4(lerp(fogColour.rgb, saturate(colour), input.fog), 1.0);
  KEEP_EVERY_INPUT(input, result);
  return result;
}
