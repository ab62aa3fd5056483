// The multisampled scene depth made single-sampled: the nearest (smallest) depth of the pixel's
// samples, written to an R32_FLOAT target.
Texture2DMS<float> depthSamples : register(t0);

float main(float4 position : SV_Position) : SV_Target
{
  uint width, height, samples;
  depthSamples.GetDimensions(width, height, samples);
  const int2 pixel = int2(position.xy);
  float nearest = 1.0;
  for (uint i = 0; i < samples; ++i) nearest = min(nearest, depthSamples.Load(pixel, i));
  return nearest;
}
