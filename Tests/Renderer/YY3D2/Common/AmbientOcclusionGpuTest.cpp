// Ambient occlusion on the Vulkan back end (Mesa's CPU renderer under the validation layers, virtual
// X server), read back from the window: a white wall seen through a perspective projection, with a
// white board one unit in front of its left half. SSAO and GTAO darken the wall beside the board's
// edge and leave the open wall and the board as they were drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Tests/Renderer/YY3D2/Common/EffectGpuFixture.h"

namespace {

constexpr float WALL = 10.0f;
constexpr float BOARD = 9.0f;

class AmbientOcclusionGpuTest : public EffectGpuTest {
protected:
    // The wall, then the board over the left half of the view (the screen's middle lies at x = 0), the
    // end of the scene, present; twice, as FIFO presentation shows a frame by the next one.
    std::vector<int> Draw_And_Read_Middle_Row()
    {
        for (int frame = 0; frame < 2; ++frame) {
            const YY3DViewport viewport = {0, 0, WIDTH, HEIGHT, 0.0f, 1.0f};
            core().Set_Viewport(&viewport);
            core().Clear(true, true, 0xFF000000, 1.0f, 0);
            // Left-handed perspective, near 1, far 100: x spans ±z / 0.75 and y ±z.
            Matrix4x4 projection;
            projection[0] = {0.75f, 0, 0, 0};
            projection[1] = {0, 1.0f, 0, 0};
            projection[2] = {0, 0, 100.0f / 99.0f, 1.0f};
            projection[3] = {0, 0, -100.0f / 99.0f, 0};
            core().Set_Transform(3, projection);
            const GpuTest::QuadVertex wall[4] = {{-20, 20, WALL, 0, 0, -1, 0, 0},
                                                 {20, 20, WALL, 0, 0, -1, 1, 0},
                                                 {-20, -20, WALL, 0, 0, -1, 0, 1},
                                                 {20, -20, WALL, 0, 0, -1, 1, 1}};
            const GpuTest::QuadVertex board[4] = {{-20, 20, BOARD, 0, 0, -1, 0, 0},
                                                  {0, 20, BOARD, 0, 0, -1, 1, 0},
                                                  {-20, -20, BOARD, 0, 0, -1, 0, 1},
                                                  {0, -20, BOARD, 0, 0, -1, 1, 1}};
            GpuTest::Draw_Flat_Quad(core(), wall, 0xFFFFFFFF);
            GpuTest::Draw_Flat_Quad(core(), board, 0xFFFFFFFF);
            core().Finish_Scene_Effects();
            EXPECT_EQ(core().Present(), S_OK);
        }
        return Middle_Row();
    }
};

TEST_F(AmbientOcclusionGpuTest, TheWallDarkensBesideTheBoardAndNowhereElse)
{
    const struct {
        const char* name;
        uint32_t flags;
    } cases[] = {{"none", 0}, {"ssao", EFFECT_SSAO}, {"gtao", EFFECT_GTAO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.flags = c.flags;
        const std::vector<int> row = Draw_And_Read_Middle_Row();
        ASSERT_EQ(row.size(), static_cast<size_t>(WIDTH));
        const int besideEdge = row[WIDTH / 2 + 1];
        std::cout << c.name << ": columns 58 to 67 read";
        for (int x = 58; x < 68; ++x)
            std::cout << " " << row[x];
        std::cout << std::endl;
        // The estimators reach 14 pixels from the edge at column 64; SSAO's half-size smoothing spreads
        // its term a few pixels onto the board.
        for (int x = 0; x < WIDTH; ++x) {
            if (x < 58) {
                EXPECT_NEAR(row[x], 255, 2) << "the board has nothing in front of it: column " << x;
            }
            if (x >= 82) {
                EXPECT_NEAR(row[x], 255, 2) << "the open wall is flat: column " << x;
            }
        }
        if (c.flags == 0) {
            EXPECT_EQ(besideEdge, 255);
        } else {
            EXPECT_LT(besideEdge, 230) << "the board shades the wall beside it";
        }
    }
}

} // namespace
