// The library front over one scripted back end and a recording render core: frames, skipped frames
// of a lost device, and the library settings.
#include <gtest/gtest.h>

#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace {

using yy3d_fixture::invalidations;

TEST_F(YY3DFrame, BeginRenderClearsOnlyWhenAskedAndEndRenderCountsAndInvalidates)
{
  ASSERT_EQ(YY3D::Begin_Render(false, false, blue), 0);
  EXPECT_TRUE(YY3D::Is_Rendering());
  EXPECT_EQ(core.Count(21), 0u);
  EXPECT_EQ(core.Count(20), 0u);
  RenderDevice::Set_Render_State(7, 1);
  const uint32_t frames = YY3D::Get_Frame_Count();
  ASSERT_EQ(YY3D::End_Render(true), 0);
  EXPECT_EQ(YY3D::Get_Frame_Count(), frames + 1);
  EXPECT_EQ(RenderDevice::Get_Render_State(7), RenderDevice::INVALID_STATE);
  EXPECT_EQ(core.Count(19), 1u);

  ASSERT_EQ(YY3D::Begin_Render(true, true, blue, 1.0f), 0);
  ASSERT_EQ(core.Count(21), 1u);
  EXPECT_EQ(core.viewport.width, 800u);
  EXPECT_EQ(core.viewport.height, 600u);
  const std::vector<RecordedCall> clears = core.Calls_Of(20);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0].args[2], 0xFF0000FFu);
  YY3D::End_Render(false);
}

TEST_F(YY3DFrame, ALostDeviceSkipsFramesAndIsResetOnceItCanBe)
{
  core.testDeviceResult = YY3D_ERR_DEVICELOST;
  EXPECT_EQ(YY3D::Begin_Render(true, true, blue), YY3D::FRAME_SKIPPED);
  EXPECT_EQ(core.Count(14), 0u);
  EXPECT_EQ(core.Count(20), 0u);
  EXPECT_EQ(YY3D::End_Render(true), 0);

  core.testDeviceResult = YY3D_ERR_DEVICENOTRESET;
  EXPECT_EQ(YY3D::Begin_Render(true, true, blue), YY3D::FRAME_SKIPPED);
  // The reset itself asks the device state and stops while it is not reset.
  EXPECT_EQ(core.Count(14), 1u);
  EXPECT_EQ(core.Count(20), 0u);
  EXPECT_EQ(invalidations, 1);
  core.testDeviceResult = YY3D_OK;
  EXPECT_EQ(YY3D::Begin_Render(false, false, blue), 0);
  YY3D::End_Render(false);
}

TEST_F(YY3DFrame, SettingsStoreWhatTheyAreGiven)
{
  YY3D::Set_Texture_Reduction(1, 32);
  YY3D::Set_Texture_Reduction(1, 32);
  EXPECT_EQ(invalidations, 1);
  YY3D::Set_Texture_Reduction(1, 16);
  EXPECT_EQ(invalidations, 2);
  EXPECT_EQ(YY3D::Get_Texture_Min_Dimension(), 16);
  YY3D::Set_Texture_Reduction(0, 1);

  YY3D::Set_Texture_Filter(7);
  EXPECT_EQ(YY3D::Get_Texture_Filter(), 2);
  YY3D::Set_Texture_Filter(-3);
  EXPECT_EQ(YY3D::Get_Texture_Filter(), 0);

  YY3D::Sync(100);
  YY3D::Sync(133);
  EXPECT_EQ(YY3D::Get_Previous_Sync_Time(), 100u);
  EXPECT_EQ(YY3D::Get_Sync_Time(), 133u);
}

} // namespace
