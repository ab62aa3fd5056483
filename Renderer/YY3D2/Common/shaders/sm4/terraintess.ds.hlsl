// Domain shader of the tessellated terrain: places the new point in the triangle, raises it by the
// class height of its map cell (t1, red channel, 0..1) times the displacement amount and 20 world
// units, where the mask (t2) allows, modulated by the class atlas (t3) when the classes have height
// tiles; with rock displacement (header[5].x above 0) also by the rock textures (t4, t5) on steep
// ground of the height field (t0). The result goes through the view and projection of the per-view block.
#include "ffp_common.hlsli"
#include "terrain_common.hlsli"

Texture2D fieldHeights : register(t0);
Texture2D classHeights : register(t1);
Texture2D displacementMask : register(t2);
Texture2D classAtlas : register(t3);
Texture2D rockCoarse : register(t4);
Texture2D rockFine : register(t5);
SamplerState clampSampler : register(s0);
SamplerState wrapSampler : register(s1);

struct PatchConstants
{
  float edges[3] : SV_TessFactor;
  float inside : SV_InsideTessFactor;
};

[domain("tri")]
FixedFunctionVertexOutput main(PatchConstants constants, float3 weights : SV_DomainLocation,
                               const OutputPatch<TerrainControlPoint, 3> patch)
{
  float3 position = patch[0].worldPosition * weights.x + patch[1].worldPosition * weights.y +
                    patch[2].worldPosition * weights.z;
  // The map cell of the point and its place in the class image (which has the mask's size).
  const float2 cell = position.xy * tessHeader[2].x + tessHeader[2].y;
  const float2 classUv = cell * tessHeader[2].zw;
  const float classHeight = classHeights.SampleLevel(clampSampler, classUv, 0).r;
  const float allowed = displacementMask.SampleLevel(clampSampler, classUv, 0).r;
  float detail = 1.0;
  if (tessHeader[4].w > 0.0) {
    detail = lerp(1.0, classAtlas.SampleLevel(wrapSampler, frac(cell) * tessHeader[4].xy, 0).a, 0.5 * tessHeader[3].z);
  }
  float lift = tessHeader[1].w * classHeight * tessHeader[3].w * detail;
  if (tessHeader[5].x > 0.0) {
    const float2 fieldUv = cell * tessHeader[6].x;
    const float centre = fieldHeights.SampleLevel(clampSampler, fieldUv, 0).r;
    const float across = fieldHeights.SampleLevel(clampSampler, fieldUv + float2(tessHeader[6].x, 0), 0).r;
    const float steep = saturate(abs(across - centre) * tessHeader[3].x * tessHeader[5].z - tessHeader[5].y);
    const float rock = rockCoarse.SampleLevel(wrapSampler, cell * tessHeader[6].y, 0).g * 0.6 +
                       rockFine.SampleLevel(wrapSampler, cell * tessHeader[5].w, 0).g * 0.4;
    lift += tessHeader[5].x * steep * (rock - 0.5) * 2.0;
  }
  position.z += min(lift * allowed, tessHeader[3].y * 20.0);

  FixedFunctionVertexOutput output;
  output.position = mul(float4(position, 1.0), viewProjection);
  output.diffuse = patch[0].diffuse * weights.x + patch[1].diffuse * weights.y + patch[2].diffuse * weights.z;
  output.specular = patch[0].specular * weights.x + patch[1].specular * weights.y + patch[2].specular * weights.z;
  output.stage0 = patch[0].stage0 * weights.x + patch[1].stage0 * weights.y + patch[2].stage0 * weights.z;
  output.stage1 = patch[0].stage1 * weights.x + patch[1].stage1 * weights.y + patch[2].stage1 * weights.z;
  output.stage2 = patch[0].stage2 * weights.x + patch[1].stage2 * weights.y + patch[2].stage2 * weights.z;
  output.stage3 = patch[0].stage3 * weights.x + patch[1].stage3 * weights.y + patch[2].stage3 * weights.z;
  output.fog = patch[0].fog * weights.x + patch[1].fog * weights.y + patch[2].fog * weights.z;
  return output;
}
