// What the tree vertex shader and the tree casters of the shadow map share: the tree's eleven vertex
// constants (registers 8 to 18) and where they place a vertex. The placement is the vertex's own
// position for now: the sway that moves the crowns comes with the tree shader itself.

float3 Tree_Position(float3 position, float4 treeConstants[11])
{
  return position;
}
