// Render scale on the CPU fake back end: when a view is scaled, how viewports and rectangles map, the
// filter choice, the failure latch and the count of upscaled views.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Tests/Renderer/YY3D2/Common/EffectPassFixture.h"

class RenderScaleTest : public EffectPassTest {};

TEST_F(RenderScaleTest, TheFactorDecidesWhetherAndHowAViewIsScaled)
{
    struct Case {
        const char* name;
        float factor;
        int width, height;
        float scaleX, scaleY, bias;
        uint32_t sceneWidth;
    };
    // Below 1 the scene target keeps its full size and only the viewport shrinks, with a mip bias
    // of log2(0.5) = -1 to go with it. Above 1 the target itself grows, 1920 x 1.5 = 2880, and the
    // bias stays 0. A size that would become too large falls back to no scaling.
    const Case cases[] = {
        {"1.0005: inside the tolerance", 1.0005f, 1920, 1080, 1.0f, 1.0f, 0.0f, 1920},
        {"0.5", 0.5f, 1920, 1080, 0.5f, 0.5f, -1.0f, 1920},
        {"1.5: supersampled", 1.5f, 1920, 1080, 1.5f, 1.5f, 0.0f, 2880},
        {"1.5 on a 12000-wide window: too large", 1.5f, 12000, 100, 1.0f, 1.0f, 0.0f, 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.renderScale = c.factor;
        ASSERT_TRUE(Start_Effects(c.width, c.height));
        EXPECT_EQ(core->Get_Scene_Width(), c.sceneWidth);
        const YY3DViewport viewport = {100, 50, 200, 100, 0.0f, 1.0f};
        // The viewport is set in unscaled pixels before the view begins; Begin_View then scales
        // it.
        core->Set_Viewport(&viewport);
        core->Begin_View(0, 0, c.width, c.height);
        float x = 0.0f;
        float y = 0.0f;
        core->Get_Render_Scale(&x, &y);
        EXPECT_FLOAT_EQ(x, c.scaleX);
        EXPECT_FLOAT_EQ(y, c.scaleY);
        EXPECT_FLOAT_EQ(core->Get_Render_Scale_Lod_Bias(), c.bias);
        YY3DViewport scaled = {};
        core->Get_Viewport(&scaled);
        // Sides are rounded to the nearest pixel: 100 x 1.5 + 0.5 = 150.5, cut to 150.
        EXPECT_EQ(scaled.x, static_cast<uint32_t>(100 * c.scaleX + 0.5f));
        EXPECT_EQ(scaled.width, static_cast<uint32_t>(200 * c.scaleX + 0.5f));
        EXPECT_EQ(scaled.height, static_cast<uint32_t>(100 * c.scaleY + 0.5f));
        core->Get_Render_Scale(nullptr, nullptr); // null pointers are skipped
        core->Release_Device();
    }
}

TEST_F(RenderScaleTest, RectanglesFiltersAndBloomSizesFollowTheirRules)
{
    RenderScaleGeometry geometry;
    ASSERT_TRUE(Compute_Render_Scale(0.5f, 1920, 1080, 1920, 1080, &geometry));
    const PixelRect target = Scale_Rect_By(geometry.scaleX, geometry.scaleY, {0, 0, 1920, 1080});
    EXPECT_EQ(target.width, 960);
    EXPECT_EQ(target.height, 540);
    const PixelRect half = Scale_Rect_By(0.5f, 0.5f, {100, 50, 200, 100});
    EXPECT_EQ((std::vector<int32_t>{half.x, half.y, half.width, half.height}), (std::vector<int32_t>{50, 25, 100, 50}));
    const PixelRect thin = Scale_Rect_By(0.5f, 0.5f, {10, 10, 0, 0});
    // At least one pixel is kept, so an empty rectangle never leads to a target or viewport of
    // size 0.
    EXPECT_EQ(thin.width, 1) << "a zero-width rectangle maps to width 1";
    EXPECT_EQ(thin.height, 1);

    struct FilterCase {
        bool reducing;
        int32_t setting;
        uint32_t filter;
    };
    // When reducing, the setting is ignored and filter 3 is used. Otherwise 0 and 2 are taken as
    // they are, while 7 and -1, outside the range, fall back to 1.
    for (const FilterCase& c : {FilterCase{true, 0, 3}, FilterCase{true, 2, 3}, FilterCase{false, 0, 0},
                                FilterCase{false, 2, 2}, FilterCase{false, 7, 1}, FilterCase{false, -1, 1}}) {
        EXPECT_EQ(Upscale_Filter_Index(c.reducing, c.setting), c.filter) << c.reducing << " " << c.setting;
    }
}

TEST_F(RenderScaleTest, AnUpscaledViewIsCountedAndShownInTheStatistics)
{
    effects.renderScale = 0.5f;
    ASSERT_TRUE(Start_Effects(64, 48));
    const YY3DViewport full = {0, 0, 64, 48, 0.0f, 1.0f};
    core->Set_Viewport(&full);
    core->Begin_View(0, 0, 64, 48);
    // Marks the end of the log before End_View, so that the one draw found afterwards belongs to
    // the upscale.
    const size_t from = Gpu().calls.size();
    core->End_View(0, 0, 64, 48);
    const std::vector<FakeGpu::Call> draws = Calls_Since(from, "Draw");
    ASSERT_EQ(draws.size(), 1u) << "the upscale pass";
    const FakeGpu::Call viewport = Calls_Since(from, "RSSetViewports").front();
    // The view was drawn at 32 x 24; the upscale has to set the full viewport again or it would
    // fill only a quarter.
    EXPECT_EQ(viewport.rect.right, 64) << "into the whole view";
    float x = 0.0f;
    core->Get_Render_Scale(&x, nullptr);
    EXPECT_EQ(x, 1.0f) << "the view is over";
    char text[2048];
    core->Get_Frame_Statistics_Text(text, sizeof(text));
    EXPECT_NE(std::string(text).find(" renderskalierung"), std::string::npos) << text;
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderScaleTest, AFailedUpscaleKeepsLaterViewsUnscaledForGood)
{
    effects.renderScale = 0.5f;
    // The named shader is the one that fails, so the scaled view starts normally and goes wrong
    // only when it is upscaled.
    ASSERT_TRUE(Start_Effects(64, 48, 1, "upscale.ps.hlsl"));
    auto lines = [] {
        const std::vector<std::string> recent = theEngineLog().recentLines();
        return std::count_if(recent.begin(), recent.end(), [](const std::string& line) {
            return line.find("render scale switched off") != std::string::npos;
        });
    };
    // The engine log may already hold such a line, so the test compares counts before and after.
    const auto before = lines();
    for (int view = 0; view < 3; ++view) {
        core->Begin_View(0, 0, 64, 48);
        float x = 0.0f;
        core->Get_Render_Scale(&x, nullptr);
        // View 0 is still scaled because the failure shows only in its End_View. Views 1 and 2
        // stay at 1.0: Present starts a new frame but does not bring scaling back.
        EXPECT_EQ(x, view == 0 ? 0.5f : 1.0f) << "view " << view;
        core->End_View(0, 0, 64, 48);
        core->Present();
    }
    // Later views no longer try the upscale, so the message is not repeated each frame.
    EXPECT_EQ(lines(), before + 1) << "one log line";
    char text[2048];
    core->Get_Frame_Statistics_Text(text, sizeof(text));
    EXPECT_EQ(std::string(text).find(" renderskalierung"), std::string::npos) << text;
}
