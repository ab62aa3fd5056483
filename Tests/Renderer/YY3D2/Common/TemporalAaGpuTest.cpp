// Temporal anti-aliasing on the Vulkan back end (Mesa's CPU renderer under the validation layers,
// virtual X server), read back from the window: a still white half-plane whose edge lies 0.3 pixel
// into column 64 is drawn with the jittered projection for several frames; the resolve leaves a
// blend of the jittered samples in that column and every other column as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <vector>

#include "Tests/Renderer/YY3D2/Common/EffectGpuFixture.h"

namespace {

constexpr int EDGE_COLUMN = 64;
constexpr float EDGE = 64.3f; // pixels from the left

class TemporalAaGpuTest : public EffectGpuTest {
protected:
    // One frame: black, the white half-plane left of the edge drawn through the fixed-function
    // shaders in one 3D view, the end of the scene and of the view, present.
    void Draw_Frame()
    {
        const YY3DViewport viewport = {0, 0, WIDTH, HEIGHT, 0.0f, 1.0f};
        core().Set_Viewport(&viewport);
        core().Clear(true, true, 0xFF000000, 1.0f, 0);
        core().Begin_View(0, 0, WIDTH, HEIGHT);
        const float right = EDGE / WIDTH * 2.0f - 1.0f;
        const GpuTest::QuadVertex quad[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                             {right, 1, 0.5f, 0, 0, -1, 1, 0},
                                             {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                                             {right, -1, 0.5f, 0, 0, -1, 1, 1}};
        GpuTest::Draw_Flat_Quad(core(), quad, 0xFFFFFFFF);
        core().Finish_Scene_Effects();
        core().End_View(0, 0, WIDTH, HEIGHT);
        EXPECT_EQ(core().Present(), S_OK);
    }
};

TEST_F(TemporalAaGpuTest, TheEdgeColumnBlendsTheJitteredSamplesAndTheOtherColumnsStayAsTheyAre)
{
    for (const bool temporal : {false, true}) {
        SCOPED_TRACE(temporal ? "with taa" : "without taa");
        effects.flags = temporal ? uint32_t{EFFECT_TAA} : 0u;
        // Eight frames, and one more that FIFO presentation needs to show the eighth.
        for (int frame = 0; frame < 9; ++frame)
            Draw_Frame();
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
            if (x == EDGE_COLUMN)
                continue;
            const int expected = x < EDGE_COLUMN ? 255 : 0;
            EXPECT_NEAR(row[x], expected, temporal ? 2 : 0) << "column " << x;
        }
    }
}

} // namespace
