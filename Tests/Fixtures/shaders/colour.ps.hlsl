// Pixel shader of the draw tests: the interpolated vertex colour.
struct PixelInput
{
  float4 position : SV_Position;
  float4 color : COLOR0;
  float2 uv : TEXCOORD0;
};

float4 main(PixelInput input) : SV_Target0
{
  return input.color;
}
