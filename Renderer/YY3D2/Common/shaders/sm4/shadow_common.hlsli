// The per-caster block of the shadow map's replay (constant slot 5 of both stages), as the render core
// fills it (ShadowCasterConstants): the caster's world × light matrix, the alpha texture's transform
// and test, and the tree block of tree casters. Matrices are row_major and used as p × M.

cbuffer ShadowCaster : register(b5)
{
  row_major float4x4 worldLight; // zero for instanced casters: their matrix comes from stream 1
  row_major float4x4 textureMatrix;
  float4 uvSetup;                // transformed (1/0), components (1-4)
  float4 alphaTest;              // reference (0-255), comparison (1 never … 8 always)
  float4 tree[11];
};

struct ShadowVertexOutput
{
  float4 position : SV_Position;
  float2 uv : TEXCOORD0;
};
