// What the tree vertex shader and the tree casters of the shadow map share: the tree's eleven vertex
// constants (registers 8 to 18: a zero vector, then the ten sway vectors with the sway time in w)
// and where they place a vertex. The normal of a tree vertex carries (sway channel 0 to 10, darkening,
// trunk base height); channel c reads register 8 + c, so channel 0 stands still.
//
// A sway vector is the offset of a point one unit above the trunk base when the tree leans, so a
// vertex moves by it times its height above the base: the trunk foot stays, the crown moves most.

float3 Tree_Position(float3 position, float3 treeNormal, float4 treeConstants[11])
{
  const uint channel = (uint)clamp(treeNormal.x + 0.5, 0.0, 10.0);
  const float height = max(position.z - treeNormal.z, 0.0);
  return position + treeConstants[channel].xyz * height;
}
