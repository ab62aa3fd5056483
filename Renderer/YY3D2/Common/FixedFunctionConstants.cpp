#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void House_Colour_Hue_Saturation(uint32_t rgb, float* hue, float* saturation)
{
  const float r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
  const float g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
  const float b = static_cast<float>(rgb & 0xFF) / 255.0f;
  const float high = std::max({r, g, b});
  const float low = std::min({r, g, b});
  *hue = -1.0f;
  *saturation = 0.0f;
  if (high == 0.0f) return;
  *saturation = (high - low) / high;
  if (*saturation == 0.0f) return;
  const float range = high - low;
  float h;
  if (high == r) {
    h = (g - b) / range;
  } else if (high == g) {
    h = (b - r) / range + 2.0f;
  } else {
    h = (r - g) / range + 4.0f;
  }
  h *= 60.0f;
  if (h < 0.0f) h += 360.0f;
  *hue = h;
}

void Normal_Matrix(const float world[16], float out[16])
{
  auto m = [&](int row, int column) { return world[row * 4 + column]; };
  // Cofactors of the upper 3 × 3 block: the inverse transposed is the cofactor matrix / determinant.
  float cofactor[3][3];
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
      cofactor[row][column] = m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0);
    }
  }
  const float determinant = m(0, 0) * cofactor[0][0] + m(0, 1) * cofactor[0][1] + m(0, 2) * cofactor[0][2];
  const float reciprocal = std::fabs(determinant) <= 1e-12f ? 1.0f : 1.0f / determinant;
  std::memset(out, 0, 16 * sizeof(float));
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) out[row * 4 + column] = cofactor[row][column] * reciprocal;
  }
  out[15] = 1.0f;
}

void Light_Constants(const YY3DLight& light, LightConstants* out)
{
  *out = {};
  out->position[0] = light.position.x;
  out->position[1] = light.position.y;
  out->position[2] = light.position.z;
  out->type = static_cast<float>(light.type);
  out->direction[0] = light.direction.x;
  out->direction[1] = light.direction.y;
  out->direction[2] = light.direction.z;
  std::memcpy(out->diffuse, &light.diffuse, sizeof out->diffuse);
  std::memcpy(out->specular, &light.specular, sizeof out->specular);
  std::memcpy(out->ambient, &light.ambient, sizeof out->ambient);
  out->range = light.range;
  out->attenuation[0] = light.attenuation0;
  out->attenuation[1] = light.attenuation1;
  out->attenuation[2] = light.attenuation2;
  out->falloff = light.falloff;
  out->cosHalfTheta = std::cos(light.theta / 2.0f);
  out->cosHalfPhi = std::cos(light.phi / 2.0f);
}
