// The first frame through the library front on the Vulkan back end (Mesa's CPU renderer, virtual X
// server): start-up without a configured back end finds no Direct3D 11 adapter on this system and
// runs Vulkan; a frame cleared to blue reaches the whole window.
#include <gtest/gtest.h>

#include "Tests/Support/EngineFrameHarness.h"

namespace {

TEST(YY3DGpu, TheFirstClearedFrameReachesTheWindow)
{
  GpuTest::EngineFrame frame(128, 96);
  const std::string failure = frame.Start();
  ASSERT_EQ(failure, "");
  EXPECT_EQ(RenderDevice::Get_Back_End_Name(), "vulkan");
  EXPECT_TRUE(YY3D::Is_Initted());
  EXPECT_TRUE(frame.Is_Solid(frame.Clear_And_Read(0.0f, 0.0f, 1.0f), 255, 0, 0, "yy3d_gpu-first-frame"));
  EXPECT_EQ(YY3D::Get_Frame_Count() >= 2, true);
}

} // namespace
