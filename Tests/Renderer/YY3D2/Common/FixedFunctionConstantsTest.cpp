// Values computed into the fixed-function constant blocks: house colour, normal matrix and lights.
#include <gtest/gtest.h>

#include <cmath>

#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"

namespace {

TEST(FixedFunctionConstants, HouseColourGivesHueAndSaturation)
{
  struct Case {
    uint32_t rgb;
    float hue, saturation;
  } cases[] = {
      {0xFF0000, 0.0f, 1.0f},   {0x00FF00, 120.0f, 1.0f}, {0x0000FF, 240.0f, 1.0f}, {0xFF00FF, 300.0f, 1.0f},
      {0x808080, -1.0f, 0.0f},  {0x000000, -1.0f, 0.0f},  {0xFF8080, 0.0f, 127.0f / 255.0f},
  };
  for (const Case& c : cases) {
    float hue = 0, saturation = 0;
    House_Colour_Hue_Saturation(c.rgb, &hue, &saturation);
    EXPECT_FLOAT_EQ(hue, c.hue) << std::hex << c.rgb;
    EXPECT_FLOAT_EQ(saturation, c.saturation) << std::hex << c.rgb;
  }
}

TEST(FixedFunctionConstants, NormalMatrixIsTheInverseTransposeOfTheWorldBlock)
{
  // Scale (2, 4, 8), a shear of x into y, and a translation that must not matter.
  const float world[16] = {2, 1, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 5, 6, 7, 1};
  float normal[16];
  Normal_Matrix(world, normal);
  // The normal matrix times the world block's transpose is the identity.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      float sum = 0;
      for (int k = 0; k < 3; ++k) sum += normal[i * 4 + k] * world[j * 4 + k];
      EXPECT_NEAR(sum, i == j ? 1.0f : 0.0f, 1e-6f) << i << "," << j;
    }
    EXPECT_EQ(normal[i * 4 + 3], 0.0f);
    EXPECT_EQ(normal[12 + i], 0.0f);
  }
  EXPECT_EQ(normal[15], 1.0f);

  // A determinant of 1e-15: the cofactors are used as they are.
  const float tiny[16] = {1e-5f, 0, 0, 0, 0, 1e-5f, 0, 0, 0, 0, 1e-5f, 0, 0, 0, 0, 1};
  Normal_Matrix(tiny, normal);
  EXPECT_FLOAT_EQ(normal[0], 1e-10f);
  EXPECT_FLOAT_EQ(normal[5], 1e-10f);
}

TEST(FixedFunctionConstants, LightBlocksCarryHalfAngleCosines)
{
  YY3DLight light = {};
  light.type = YY3D_LIGHT_SPOT;
  light.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
  light.direction = {0, -1, 0};
  light.attenuation1 = 0.125f;
  light.theta = 1.0f;
  light.phi = 2.0f;
  LightConstants block;
  Light_Constants(light, &block);
  EXPECT_EQ(block.type, 2.0f);
  EXPECT_EQ(block.direction[1], -1.0f);
  EXPECT_EQ(block.diffuse[1], 0.25f);
  EXPECT_EQ(block.attenuation[1], 0.125f);
  EXPECT_FLOAT_EQ(block.cosHalfTheta, std::cos(0.5f));
  EXPECT_FLOAT_EQ(block.cosHalfPhi, std::cos(1.0f));
}

} // namespace
