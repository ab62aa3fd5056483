// Domain shader: places the tessellated point and lifts it by a height texture.
#include "common.hlsl"

Texture2D heights : register(t0);
SamplerState heightSampler : register(s0);

struct ControlPoint
{
  float3 position : POSITION;
};

struct PatchConstants
{
  float edges[3] : SV_TessFactor;
  float inside : SV_InsideTessFactor;
};

struct DomainOutput
{
  float4 position : SV_Position;
  float2 uv : TEXCOORD0;
};

[domain("tri")]
DomainOutput main(PatchConstants constants, float3 weights : SV_DomainLocation,
                  const OutputPatch<ControlPoint, 3> patch)
{
  float3 position = patch[0].position * weights.x + patch[1].position * weights.y + patch[2].position * weights.z;
  DomainOutput output;
  output.uv = position.xz;
  position.y += heights.SampleLevel(heightSampler, output.uv, 0).r;
  output.position = mul(float4(position, 1.0), worldViewProjection);
  return output;
}
