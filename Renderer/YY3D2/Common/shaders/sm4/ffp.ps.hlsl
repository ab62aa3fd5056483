// Fixed-function pixel processing: the texture-stage combiner of stages 0 to 3, house-colour
// recolouring, specular add, alpha test, linear fog, the alpha output modes and the scene-alpha target
// modes of scenes without an alpha channel.
//
// Variants: SOFT_PARTICLES fades the draw where it nears the scene depth (mode 0 by alpha, 1 additive
// or premultiplied by the whole colour, 2 multiplicative towards white); ALPHA_COVERAGE turns the
// alpha test into a sample coverage mask (ps_5_0); PIXEL_LIGHT lights each pixel from the world
// position and normal of the per-pixel-lighting vertex shader, whose colours are the vertex colours
// as they are. With PIXEL_LIGHT a normal map at t9 (tangent-space, read with stage 0's coordinates
// and sampler) turns the normal in a frame built from the position's and coordinates' screen
// derivatives; an empty slot reads 0 on every back end and leaves the normal as it is.
//
// House colour: a texel of stage 0 or 1 (by the mode) is recolourable when its hue lies within 30
// degrees of magenta (300) and its saturation is at least 0.25; it takes the house colour's hue and
// saturation and keeps its own value (brightness). A grey house colour (hue -1) leaves the value only.
#ifndef PIXEL_LIGHT
#define PIXEL_LIGHT 0
#endif
#ifndef SOFT_PARTICLES
#define SOFT_PARTICLES 0
#endif
#ifndef ALPHA_COVERAGE
#define ALPHA_COVERAGE 0
#endif

#include "ffp_common.hlsli"

Texture2D stageTexture0 : register(t0);
Texture2D stageTexture1 : register(t1);
Texture2D stageTexture2 : register(t2);
Texture2D stageTexture3 : register(t3);
Texture2D sceneAlpha : register(t15);
SamplerState stageSampler0 : register(s0);
SamplerState stageSampler1 : register(s1);
SamplerState stageSampler2 : register(s2);
SamplerState stageSampler3 : register(s3);

#if SOFT_PARTICLES
// effect[7].xy 1 / fade distance, mode; effect[8] P22, P23, P32, P33; effect[9].xyz min depth,
// max depth, 1 / (max - min).
cbuffer EffectConstants : register(b4)
{
  float4 effect[16];
};
Texture2D sceneDepth : register(t8);

// View-space depth of a depth-buffer value.
float View_Depth(float depth)
{
  const float d = (depth - effect[9].x) * effect[9].z;
  const float denominator = d * effect[8].y - effect[8].x;
  return abs(denominator) > 1e-6 ? (effect[8].z - d * effect[8].w) / denominator : 0.0;
}

float4 Soft_Fade(float4 colour, float4 position)
{
  const float scene = sceneDepth.Load(int3(position.xy, 0)).r;
  const float fade = saturate((View_Depth(scene) - View_Depth(position.z)) * effect[7].x);
  const int mode = (int)effect[7].y;
  if (mode == 0) colour.a *= fade;
  else if (mode == 1) colour *= fade;
  else colour.rgb = lerp(float3(1, 1, 1), colour.rgb, fade);
  return colour;
}
#endif

#if ALPHA_COVERAGE
static float testedAlpha = 1.0;
#endif

#if PIXEL_LIGHT
Texture2D normalMap : register(t9);

// The interpolated normal turned by the normal map's texel, when one is bound.
float3 Pixel_Normal(FixedFunctionVertexOutput input)
{
  const float3 normal = normalize(input.worldNormal);
  const float4 texel = normalMap.Sample(stageSampler0, input.stage0.xy);
  const float3 dp1 = ddx(input.worldPosition);
  const float3 dp2 = ddy(input.worldPosition);
  const float2 duv1 = ddx(input.stage0.xy);
  const float2 duv2 = ddy(input.stage0.xy);
  if (dot(texel, texel) < 0.01) return normal;
  const float3 dp2Across = cross(dp2, normal);
  const float3 dp1Across = cross(normal, dp1);
  const float3 tangent = dp2Across * duv1.x + dp1Across * duv2.x;
  const float3 bitangent = dp2Across * duv1.y + dp1Across * duv2.y;
  // The frame's length does not matter, its orientation does: the sign of the system's determinant.
  const float orientation = dot(dp1, dp2Across) < 0.0 ? -1.0 : 1.0;
  const float scale = orientation * rsqrt(max(max(dot(tangent, tangent), dot(bitangent, bitangent)), 1e-20));
  const float3 mapped = texel.xyz * 2.0 - 1.0;
  return normalize(mapped.x * tangent * scale + mapped.y * bitangent * scale + mapped.z * normal);
}
#endif

// Texture-stage arguments: 0 diffuse, 1 current, 2 texture, 3 factor, 4 specular, 5 temporary;
// 0x10 complement, 0x20 alpha replicated.
float4 Argument(int argument, float4 diffuse, float4 current, float4 texel, float4 specularColour, float4 temporary)
{
  float4 value;
  switch (argument & 0xF) {
  case 0: value = diffuse; break;
  case 2: value = texel; break;
  case 3: value = textureFactor; break;
  case 4: value = specularColour; break;
  case 5: value = temporary; break;
  case 6: value = textureFactor; break;
  default: value = current; break;
  }
  if ((argument & 0x10) != 0) value = 1.0 - value;
  if ((argument & 0x20) != 0) value = value.aaaa;
  return value;
}

// One operation on (a1, a2, a0); alphas carry the blend factors some operations need.
float4 Operate(int operation, float4 a1, float4 a2, float4 a0, float diffuseAlpha, float texelAlpha,
               float currentAlpha)
{
  switch (operation) {
  case 2: return a1;
  case 3: return a2;
  case 4: return a1 * a2;
  case 5: return 2.0 * a1 * a2;
  case 6: return 4.0 * a1 * a2;
  case 7: return a1 + a2;
  case 8: return a1 + a2 - 0.5;
  case 9: return 2.0 * (a1 + a2 - 0.5);
  case 10: return a1 - a2;
  case 11: return a1 + a2 - a1 * a2;
  case 12: return lerp(a2, a1, diffuseAlpha);
  case 13: return lerp(a2, a1, texelAlpha);
  case 14: return lerp(a2, a1, textureFactor.a);
  case 15: return a1 + a2 * (1.0 - texelAlpha);
  case 16: return lerp(a2, a1, currentAlpha);
  case 18: return float4(a1.rgb + a1.a * a2.rgb, a1.a);
  case 19: return float4(a1.rgb * a2.rgb + a1.a, a1.a);
  case 20: return float4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a);
  case 21: return float4((1.0 - a1.rgb) * a2.rgb + a1.a, a1.a);
  case 24: return saturate(dot(a1.rgb - 0.5, a2.rgb - 0.5) * 4.0).xxxx;
  case 25: return a0 + a1 * a2;
  case 26: return lerp(a2, a1, a0);
  default: return a1;
  }
}

float3 Hue_To_Rgb(float hue)
{
  const float h = hue / 60.0;
  return saturate(float3(abs(h - 3.0) - 1.0, 2.0 - abs(h - 2.0), 2.0 - abs(h - 4.0)));
}

float3 House_Colour(float3 texel)
{
  const float high = max(texel.r, max(texel.g, texel.b));
  const float low = min(texel.r, min(texel.g, texel.b));
  if (high <= 0.0) return texel;
  const float saturation = (high - low) / high;
  if (saturation < 0.25) return texel;
  const float range = high - low;
  float hue;
  if (high == texel.r) hue = (texel.g - texel.b) / range;
  else if (high == texel.g) hue = (texel.b - texel.r) / range + 2.0;
  else hue = (texel.r - texel.g) / range + 4.0;
  hue *= 60.0;
  if (hue < 0.0) hue += 360.0;
  if (abs(hue - 300.0) > 30.0) return texel;
  if (houseHue < 0.0) return high.xxx;
  return high * lerp(float3(1, 1, 1), Hue_To_Rgb(houseHue), houseSaturation);
}

// Comparison functions: 1 never, 2 less, 3 equal, 4 less or equal, 5 greater, 6 not equal, 7 greater
// or equal, 8 always.
bool Passes(int function, float value, float reference)
{
  switch (function) {
  case 1: return false;
  case 2: return value < reference;
  case 3: return value == reference;
  case 4: return value <= reference;
  case 5: return value > reference;
  case 6: return value != reference;
  case 7: return value >= reference;
  default: return true;
  }
}

float4 Fixed_Function_Pixel(FixedFunctionVertexOutput input)
{
  float4 texels[4];
  texels[0] = stages[0].textured != 0.0 ? stageTexture0.Sample(stageSampler0, input.stage0.xy) : float4(1, 1, 1, 1);
  texels[1] = stages[1].textured != 0.0 ? stageTexture1.Sample(stageSampler1, input.stage1.xy) : float4(1, 1, 1, 1);
  texels[2] = stages[2].textured != 0.0 ? stageTexture2.Sample(stageSampler2, input.stage2.xy) : float4(1, 1, 1, 1);
  texels[3] = stages[3].textured != 0.0 ? stageTexture3.Sample(stageSampler3, input.stage3.xy) : float4(1, 1, 1, 1);
  if ((houseMode & 1) != 0) texels[0].rgb = House_Colour(texels[0].rgb);
  if ((houseMode & 2) != 0) texels[1].rgb = House_Colour(texels[1].rgb);

  float4 diffuse = input.diffuse;
  float4 specularColour = input.specular;
#if PIXEL_LIGHT
  if (lighting != 0) Lit_Colours(input.worldPosition, Pixel_Normal(input), input.diffuse, input.specular, diffuse,
                                 specularColour);
#endif
  float4 current = diffuse;
  float4 temporary = float4(0, 0, 0, 0);
  [unroll] for (int i = 0; i < 4; ++i) {
    const StageConstants stage = stages[i];
    if (stage.colourOperation <= 1) break;
    const float4 texel = texels[i];
    const float4 c1 = Argument(stage.colourArguments.x, diffuse, current, texel, specularColour, temporary);
    const float4 c2 = Argument(stage.colourArguments.y, diffuse, current, texel, specularColour, temporary);
    const float4 c0 = Argument(stage.colourArguments.z, diffuse, current, texel, specularColour, temporary);
    const float3 colour = Operate(stage.colourOperation, c1, c2, c0, diffuse.a, texel.a, current.a).rgb;
    float alpha = current.a;
    if (stage.alphaOperation > 1) {
      const float4 x1 = Argument(stage.alphaArguments.x, diffuse, current, texel, specularColour, temporary);
      const float4 x2 = Argument(stage.alphaArguments.y, diffuse, current, texel, specularColour, temporary);
      const float4 x0 = Argument(stage.alphaArguments.z, diffuse, current, texel, specularColour, temporary);
      alpha = Operate(stage.alphaOperation, x1.aaaa, x2.aaaa, x0.aaaa, diffuse.a, texel.a, current.a).a;
    }
    current = saturate(float4(colour, alpha));
  }

  float4 result = current;
  if (specular != 0) result.rgb = saturate(result.rgb + specularColour.rgb);
#if ALPHA_COVERAGE
  testedAlpha = result.a; // the coverage mask stands for the alpha test
#else
  if (alphaTest != 0 && !Passes(alphaFunction, result.a, alphaReference)) discard;
#endif
  if (fogOn != 0.0) result.rgb = lerp(fogColour.rgb, result.rgb, input.fog);

#if SOFT_PARTICLES
  result = Soft_Fade(result, input.position);
#endif
  if (alphaOutputMode == 5) result.rgb *= additiveLightWeight;
  if (targetMode == 2) return result.aaaa; // the scene-alpha target takes alpha in red
  if (targetMode == 1) result.a = sceneAlpha.Load(int3(input.position.xy, 0)).r;
  return result;
}

#if ALPHA_COVERAGE
struct CoverageOutput
{
  float4 colour : SV_Target;
  uint coverage : SV_Coverage;
};

// The share of samples covered follows how far alpha lies above the reference, over one pixel's
// change of alpha.
CoverageOutput main(FixedFunctionVertexOutput input)
{
  CoverageOutput output;
  output.colour = Fixed_Function_Pixel(input);
  const float width = max(fwidth(testedAlpha), 1.0 / 255.0);
  const float covered = saturate((testedAlpha - alphaReference) / width + 0.5);
  const uint samples = (uint)clamp(sampleCount, 1, 32);
  const uint count = (uint)round(covered * samples);
  output.coverage = count >= 32 ? 0xFFFFFFFF : (1u << count) - 1u;
  return output;
}
#else
float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  return Fixed_Function_Pixel(input);
}
#endif
