// Shared declarations of the test shaders.
cbuffer Transforms : register(b0)
{
  float4x4 worldViewProjection;
  float4 tint;
};
