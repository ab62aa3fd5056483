// The particle key table copy and the texture filter settings.
#include <gtest/gtest.h>

#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"

namespace {

struct Vector3 {
  float x, y, z;
};

TEST(RenderAssetHelpers, AnEmptyKeyTableCopiesStartAndSpreadWithoutArrays)
{
  const ParticleKeyTableStruct<Vector3> source = {{1, 2, 3}, {0.5f, 0.25f, 0.125f}, 0, nullptr, nullptr};
  ParticleKeyTableStruct<Vector3> copy = {};
  copy.KeyTimes = reinterpret_cast<float*>(uintptr_t(0x10)); // a holder's stale pointer is not freed
  Copy_Particle_Key_Table(copy, source);
  EXPECT_EQ(copy.Start.z, 3.0f);
  EXPECT_EQ(copy.Rand.y, 0.25f);
  EXPECT_EQ(copy.NumKeyFrames, 0u);
  EXPECT_EQ(copy.KeyTimes, nullptr);
  EXPECT_EQ(copy.Values, nullptr);
}

TEST(RenderAssetHelpers, ACopyOwnsItsArraysAndOutlivesItsSource)
{
  ParticleKeyTableStruct<float> source = {1.0f, 0.5f, 0, nullptr, nullptr};
  const float times[3] = {0.1f, 0.2f, 0.3f};
  const float values[3] = {4.0f, 5.0f, 6.0f};
  ParticleKeyTableStruct<float> staging = {1.0f, 0.5f, 3, const_cast<float*>(times), const_cast<float*>(values)};
  Copy_Particle_Key_Table(source, staging);
  ParticleKeyTableStruct<float> copy = {};
  Copy_Particle_Key_Table(copy, source);
  EXPECT_NE(copy.KeyTimes, source.KeyTimes);
  Free_Particle_Key_Table(source);
  ASSERT_EQ(copy.NumKeyFrames, 3u);
  EXPECT_EQ(copy.KeyTimes[2], 0.3f);
  EXPECT_EQ(copy.Values[0], 4.0f);
  Free_Particle_Key_Table(copy);
  EXPECT_EQ(copy.Values, nullptr);
}

TEST(RenderAssetHelpers, OnlyASingleMipLevelTurnsMipFilteringOff)
{
  for (const auto& [levels, mipFilter] : {std::pair{1, 0}, std::pair{0, 3}, std::pair{2, 3}}) {
    const TextureFilterSettingsClass settings(levels);
    EXPECT_EQ(settings.MipFilter, mipFilter) << levels;
    EXPECT_EQ(settings.MinFilter, 3);
    EXPECT_EQ(settings.MagFilter, 3);
    EXPECT_EQ(settings.UAddressMode, 0);
    EXPECT_EQ(settings.VAddressMode, 0);
  }
}

} // namespace
