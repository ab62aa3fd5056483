// The shadow map's pixel shader for alpha-tested casters: depth only, texels that fail the caster's
// alpha test are dropped.

#include "shadow_common.hlsli"

Texture2D alphaTexture : register(t0);
SamplerState wrapSampler : register(s0);

bool Passes(float alpha, float reference, float comparison)
{
  const uint f = (uint)comparison;
  if (f == 1) return false;
  if (f == 2) return alpha < reference;
  if (f == 3) return alpha == reference;
  if (f == 4) return alpha <= reference;
  if (f == 5) return alpha > reference;
  if (f == 6) return alpha != reference;
  if (f == 7) return alpha >= reference;
  return true;
}

void main(ShadowVertexOutput input)
{
  const float alpha = floor(alphaTexture.Sample(wrapSampler, input.uv).a * 255.0 + 0.5);
  if (!Passes(alpha, alphaTest.x, alphaTest.y)) discard;
}
