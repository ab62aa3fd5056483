// The tessellation probe: every tessellated terrain pixel in pure green, over the red clear colour
// the render core uses while the probe is on, so uncovered pixels (cracks, holes) stand out.
#include "ffp_common.hlsli"

float4 main(FixedFunctionVertexOutput input) : SV_Target
{
  float4 colour = float4(0.0, 1.0, 0.0, 1.0);
  KEEP_EVERY_INPUT(input, colour);
  return colour;
}
