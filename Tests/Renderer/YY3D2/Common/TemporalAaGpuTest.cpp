// Temporal anti-aliasing on the Vulkan back end (Mesa's CPU renderer under the validation layers,
// virtual X server), read back from the window: a still white half-plane whose edge lies 0.3 pixel
// into column 64 is drawn with the jittered projection for several frames; the resolve leaves a
// blend of the jittered samples in that column and every other column as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/EffectSettings.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/RenderCoreTestDevice.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr uint32_t TRIANGLE_STRIP = 5;
constexpr int EDGE_COLUMN = 64;
constexpr float EDGE = 64.3f; // pixels from the left

class TemporalAaGpuTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    GpuTest::Use_Shaders_Beside_Program(std::filesystem::temp_directory_path() / "orvane-temporal-aa-gpu");
    device = std::make_unique<GpuTest::RenderCoreDevice>(WIDTH, HEIGHT, WIDTH, HEIGHT);
    ASSERT_TRUE(device->Ready()) << device->Failure();
    core().Set_Effect_Settings(&effects);
  }
  void TearDown() override
  {
    if (device && device->Ready()) core().Set_Effect_Settings(nullptr);
    device.reset();
    Reset_Shader_Cache();
  }
  RenderCore& core() { return device->Core(); }

  // One frame: black, the white half-plane left of the edge drawn through the fixed-function
  // shaders in one 3D view, the end of the scene and of the view, present.
  void Draw_Frame()
  {
    const YY3DViewport viewport = {0, 0, WIDTH, HEIGHT, 0.0f, 1.0f};
    core().Set_Viewport(&viewport);
    core().Clear(true, true, 0xFF000000, 1.0f, 0);
    core().Begin_View(0, 0, WIDTH, HEIGHT);
    CoreVertexDeclaration* declaration = nullptr;
    ASSERT_EQ(core().Create_Vertex_Declaration(GpuTest::QUAD_VERTEX_ELEMENTS, &declaration), YY3D_OK);
    core().Set_Vertex_Declaration(declaration);
    core().Set_Render_State(22, 1);         // no culling
    core().Set_Render_State(137, 0);        // no lighting
    core().Set_Render_State(60, 0xFFFFFFFF); // texture factor white
    core().Set_Texture_Stage_State(0, 1, 2); // colour: argument 1
    core().Set_Texture_Stage_State(0, 2, 3); // the texture factor
    const float right = EDGE / WIDTH * 2.0f - 1.0f;
    const GpuTest::QuadVertex quad[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                         {right, 1, 0.5f, 0, 0, -1, 1, 0},
                                         {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                                         {right, -1, 0.5f, 0, 0, -1, 1, 1}};
    core().Draw_Primitive_User(TRIANGLE_STRIP, 2, quad, sizeof(GpuTest::QuadVertex));
    core().Set_Vertex_Declaration(nullptr);
    core().Release_Vertex_Declaration(declaration);
    core().Finish_Scene_Effects();
    core().End_View(0, 0, WIDTH, HEIGHT);
    EXPECT_EQ(core().Present(), S_OK);
  }
  // The green byte of each column along the middle row of the window.
  std::vector<int> Middle_Row()
  {
    const std::vector<uint8_t> pixels = GpuTest::Read_Window(device->Window(), WIDTH, HEIGHT);
    std::vector<int> row;
    if (pixels.size() != static_cast<size_t>(WIDTH) * HEIGHT * 4) return row;
    for (int x = 0; x < WIDTH; ++x) row.push_back(pixels[((HEIGHT / 2) * WIDTH + x) * 4 + 1]);
    return row;
  }

  std::unique_ptr<GpuTest::RenderCoreDevice> device;
  EffectSettings effects;
};

TEST_F(TemporalAaGpuTest, TheEdgeColumnBlendsTheJitteredSamplesAndTheOtherColumnsStayAsTheyAre)
{
  for (const bool temporal : {false, true}) {
    SCOPED_TRACE(temporal ? "with taa" : "without taa");
    effects.flags = temporal ? EFFECT_TAA : 0;
    // Eight frames, and one more that FIFO presentation needs to show the eighth.
    for (int frame = 0; frame < 9; ++frame) Draw_Frame();
    const std::vector<int> row = Middle_Row();
    ASSERT_EQ(row.size(), static_cast<size_t>(WIDTH));
    std::cout << (temporal ? "with" : "without") << " taa: columns 63, 64, 65 read " << row[EDGE_COLUMN - 1] << ", "
              << row[EDGE_COLUMN] << ", " << row[EDGE_COLUMN + 1] << std::endl;
    if (temporal) {
      EXPECT_GT(row[EDGE_COLUMN], 10);
      EXPECT_LT(row[EDGE_COLUMN], 245);
    } else {
      EXPECT_TRUE(row[EDGE_COLUMN] == 0 || row[EDGE_COLUMN] == 255) << row[EDGE_COLUMN];
    }
    for (int x = 0; x < WIDTH; ++x) {
      if (x == EDGE_COLUMN) continue;
      const int expected = x < EDGE_COLUMN ? 255 : 0;
      EXPECT_NEAR(row[x], expected, temporal ? 2 : 0) << "column " << x;
    }
  }
}

} // namespace
