// Hull shader of the tessellated terrain: each triangle's edges are split by their length on screen,
// one segment per (1 / header[0].z) pixels, up to the maximum factor header[0].w. The patch keeps its
// three control points.
#include "ffp_common.hlsli"
#include "terrain_common.hlsli"

struct PatchConstants
{
  float edges[3] : SV_TessFactor;
  float inside : SV_InsideTessFactor;
};

// A world position in pixels of the viewport (behind the camera: far off, so the edge splits fully).
float2 Screen_Point(float3 worldPosition)
{
  const float4 clip = mul(float4(worldPosition, 1.0), viewProjection);
  const float w = max(clip.w, 1e-3);
  return clip.xy / w * tessHeader[0].xy;
}

float Edge_Factor(float3 a, float3 b)
{
  const float pixels = length(Screen_Point(a) - Screen_Point(b));
  return clamp(pixels * tessHeader[0].z, 1.0, tessHeader[0].w);
}

PatchConstants Patch_Factors(InputPatch<TerrainControlPoint, 3> patch)
{
  PatchConstants constants;
  constants.edges[0] = Edge_Factor(patch[1].worldPosition, patch[2].worldPosition);
  constants.edges[1] = Edge_Factor(patch[2].worldPosition, patch[0].worldPosition);
  constants.edges[2] = Edge_Factor(patch[0].worldPosition, patch[1].worldPosition);
  constants.inside = max(constants.edges[0], max(constants.edges[1], constants.edges[2]));
  return constants;
}

[domain("tri")]
[partitioning("fractional_odd")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("Patch_Factors")]
[maxtessfactor(64.0)]
TerrainControlPoint main(InputPatch<TerrainControlPoint, 3> patch, uint id : SV_OutputControlPointID)
{
  return patch[id];
}
