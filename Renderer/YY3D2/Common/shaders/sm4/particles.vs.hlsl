// Particles: one instance per 24-byte record, six vertices building its quad from the vertex index.
// Record: POSITION = centre (xyz) and size (w); COLOR = the A8R8G8B8 word read as b, g, r, a;
// TEXCOORD = four 8-bit values, the first the orientation.
// Constants: 0 camera-facing, 1 lighting, 2 ground lighting, 3 terrain lighting, 4-11 the corners'
// texture coordinates (u0, v0 … u3, v3), 12-14 tint, 15 the particle-light value.
// Tables: A holds four corner (x, y) per orientation in two float4; B the rotation (cos, -sin, sin, cos).

#ifndef PIXEL_LIGHT
#define PIXEL_LIGHT 0
#endif

#include "ffp_common.hlsli"

cbuffer ParticleConstants : register(b10)
{
  float4 particle[4];
};

cbuffer ParticleTables : register(b11)
{
  float4 tableA[512];
  float4 tableB[256];
};

struct ParticleInput
{
  float4 position : POSITION;
  float4 colour : COLOR;
  uint4 values : TEXCOORD;
  uint vertexIndex : SV_VertexID;
};

float2 Corner(uint orientation, uint corner)
{
  const float4 pair = tableA[orientation * 2 + corner / 2];
  return (corner & 1) != 0 ? pair.zw : pair.xy;
}

FixedFunctionVertexOutput main(ParticleInput input)
{
  // Two triangles: corners 0, 1, 2 and 0, 2, 3.
  static const uint CORNERS[6] = {0, 1, 2, 0, 2, 3};
  const uint corner = CORNERS[input.vertexIndex % 6];
  const uint orientation = input.values.x & 255;
  const float size = input.position.w;

  float3 worldPosition;
  if (particle[0].x == 1.0) {
    // Facing the camera: the corner along the view's right and up axes.
    const float2 offset = Corner(orientation, corner) * size;
    const float3 right = float3(view[0][0], view[1][0], view[2][0]);
    const float3 up = float3(view[0][1], view[1][1], view[2][1]);
    worldPosition = input.position.xyz + right * offset.x + up * offset.y;
  } else {
    // Lying in the world x-y plane, turned by the orientation's rotation.
    const float2 local = Corner(0, corner) * size;
    const float4 rotation = tableB[orientation];
    worldPosition = input.position.xyz + float3(rotation.x * local.x + rotation.y * local.y,
                                                rotation.z * local.x + rotation.w * local.y, 0.0);
  }

  const float4 coordinates[2] = {particle[1], particle[2]};
  const float4 pair = coordinates[corner / 2];
  const float2 uv = (corner & 1) != 0 ? pair.zw : pair.xy;

  FixedFunctionVertexOutput output;
  output.position = mul(float4(worldPosition, 1.0), viewProjection);
  float4 colour = input.colour.zyxw;
  colour.rgb *= particle[3].xyz;
  output.diffuse = saturate(colour);
  output.specular = float4(0, 0, 0, 0);
  output.stage0 = float4(uv, 0, 1);
  output.stage1 = output.stage0;
  output.stage2 = output.stage0;
  output.stage3 = output.stage0;
  output.fog = 1.0;
  return output;
}
