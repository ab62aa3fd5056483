// The skin-bone block as a skinned user shader declares it, for the constant-buffer layout check.
cbuffer SkinBones : register(b9)
{
  float4 boneHeader;
  float4 bones[192];
};

float4 main(float4 position : POSITION, uint4 indices : BLENDINDICES) : SV_Position
{
  const uint bone = min(indices.x, (uint)boneHeader.x) * 3;
  return float4(dot(position, bones[bone]), dot(position, bones[bone + 1]), dot(position, bones[bone + 2]), 1.0);
}
