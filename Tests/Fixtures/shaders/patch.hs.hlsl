// Hull shader: triangle patches with a constant tessellation factor from b1.
cbuffer Tessellation : register(b1)
{
  float tessellationFactor;
};

struct ControlPoint
{
  float3 position : POSITION;
};

struct PatchConstants
{
  float edges[3] : SV_TessFactor;
  float inside : SV_InsideTessFactor;
};

PatchConstants ConstantsForPatch(InputPatch<ControlPoint, 3> patch)
{
  PatchConstants constants;
  constants.edges[0] = tessellationFactor;
  constants.edges[1] = tessellationFactor;
  constants.edges[2] = tessellationFactor;
  constants.inside = tessellationFactor;
  return constants;
}

[domain("tri")]
[partitioning("integer")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("ConstantsForPatch")]
ControlPoint main(InputPatch<ControlPoint, 3> patch, uint id : SV_OutputControlPointID)
{
  return patch[id];
}
