// The view pass: screen-filter hooks and their end, the wire-frame hand-over, the debug path and the
// drawables' overlays.
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Tests/GameEngineDevice/Y3DDevice/ViewFixture.h"
#include "Tests/Support/RecordingDisplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A filter that is active for `frames` draws and then says it is done.
class EndingFilter final : public Y3DFilterInterface {
public:
    bool init() override { return true; }
    bool preRender(bool& skipScene, int32_t& passMode) override
    {
        ++preRenders;
        skipScene = false;
        passMode = 0;
        return true;
    }
    bool postRender(int32_t mode, const float[2], bool& extraPass) override
    {
        ++postRenders;
        lastMode = mode;
        extraPass = false;
        return --frames > 0;
    }
    int32_t set(int32_t) override { return 1; }
    void reset() override {}

    int32_t frames = 2;
    int preRenders = 0;
    int postRenders = 0;
    int32_t lastMode = -1;
};

class ViewDrawTest : public Tests::ViewFixture {
protected:
    ~ViewDrawTest() override { Y3DShaderManager::registerFilter(Y3DShaderManager::FT_MOTION_BLUR, nullptr); }
};

TEST_F(ViewDrawTest, AMotionBlurThatEndsLeavesTheDefaultFilterAndMode)
{
    EndingFilter blur;
    Y3DShaderManager::registerFilter(Y3DShaderManager::FT_MOTION_BLUR, &blur);
    ASSERT_TRUE(view->setViewFilter(Y3DShaderManager::FT_MOTION_BLUR));
    ASSERT_TRUE(view->setViewFilterMode(5));
    view->drawView();
    EXPECT_EQ(blur.postRenders, 1);
    EXPECT_EQ(blur.lastMode, 5);
    EXPECT_EQ(view->viewFilter(), Y3DShaderManager::FT_MOTION_BLUR) << "still going on";
    view->drawView();
    EXPECT_EQ(view->viewFilter(), 4);
    EXPECT_EQ(view->viewFilterMode(), 13);
    // Mode 0 runs no hook at all.
    ASSERT_TRUE(view->setViewFilter(Y3DShaderManager::FT_MOTION_BLUR));
    ASSERT_TRUE(view->setViewFilterMode(0));
    view->drawView();
    EXPECT_EQ(blur.preRenders, 2);
}

TEST_F(ViewDrawTest, WireFrameTakesEffectFromTheNextFrame)
{
    view->setWireFrameMode(true);
    EXPECT_FALSE(view->isWireFrameNow());
    view->drawView();
    EXPECT_TRUE(view->isWireFrameNow());
    EXPECT_EQ(scene->Get_Extra_Pass_Polygon_Mode(), SceneClass::EXTRA_PASS_DISABLE) << "only for the render";
    view->setWireFrameMode(false);
    view->drawView();
    EXPECT_FALSE(view->isWireFrameNow());
}

TEST_F(ViewDrawTest, ASelectedDrawableInTheViewGetsItsHealthBarAndIsCounted)
{
    // The overlays project through the tactical view: this device view, over a recording display.
    Tests::RecordingDisplay display;
    Display* const savedDisplay = TheDisplay;
    View* const savedView = TheTacticalView;
    TheDisplay = &display;
    TheTacticalView = view.get();
    scope.data->showObjectHealth = true;
    const auto unitAt = [&](float x, float y) {
        Drawable* unit = c.make("TestTank");
        DrawableIconState state;
        state.hasObject = true;
        state.position = Coord3D{x, y, 0.0f};
        state.healthBoxPosition = Coord3D{x, y, 10.0f};
        state.hasHealthBox = true;
        state.healthBoxHeight = 3.0f;
        state.healthBoxWidth = 40.0f;
        state.hasBody = true;
        state.health = 100.0f;
        state.maxHealth = 100.0f;
        unit->setPosition(state.position);
        unit->restoreIconState(state);
        unit->onSelected();
        return unit;
    };
    unitAt(MAP / 2.0f, MAP / 2.0f);
    unitAt(MAP / 2.0f + 20.0f, MAP / 2.0f)->setHidden(true);
    unitAt(50.0f, 50.0f); // far outside the view's region

    view->drawView();
    TheDisplay = savedDisplay;
    TheTacticalView = savedView;
    EXPECT_EQ(c.client.getRenderedObjectCount(), 1u) << "the hidden one and the one outside are not drawn";
    std::vector<uint32_t> fills;
    for (const Tests::RecordedDraw& d : display.draws)
        if (d.operation == "drawFillRect")
            fills.push_back(d.colours[0]);
    // One full bar of an undamaged unit: its fill is (0.5 * 0, (1 + 1) / 2, 0), opaque green.
    EXPECT_EQ(fills, (std::vector<uint32_t>{0xFF00FF00u}));
}

TEST(ViewDebugPathTest, PiecesOutsideTheViewAreNotDrawnAndTheRestIsClipped)
{
    // World x, y are the pixel: a link from (50, 50) inside the 100 x 100 view to (250, 50) far
    // outside it, then on to (250, 250).
    const auto project = [](const Coord3D& at, PixelPoint& pixel) {
        pixel = {static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
        return true;
    };
    const std::vector<Coord3D> nodes = {{50.0f, 50.0f, 0.0f}, {250.0f, 50.0f, 0.0f}, {250.0f, 250.0f, 0.0f}};
    const Coord3D goal{40.0f, 60.0f, 0.0f};
    Tests::RecordingDisplay display;
    Y3DView::drawDebugPath(nodes, &goal, project, PixelRegion{{0, 0}, {100, 100}}, display);

    std::vector<std::vector<int32_t>> yellow;
    std::vector<std::vector<int32_t>> red;
    for (const Tests::RecordedDraw& d : display.draws) {
        if (d.operation == "drawOpenRect") {
            EXPECT_EQ(d.values, (std::vector<int32_t>{47, 47, 6, 6}));
            continue;
        }
        ASSERT_EQ(d.operation, "drawLine");
        (d.colours[0] == 0xFFFFFF00u ? yellow : red).push_back(d.values);
    }
    // Pieces of 20 pixels: (50..70), (70..90), (90..110) clipped at x 99; none of the second link.
    EXPECT_EQ(yellow, (std::vector<std::vector<int32_t>>{{50, 50, 70, 50}, {70, 50, 90, 50}, {90, 50, 99, 50}}));
    for (const auto& line : yellow)
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_LT(line[i], 100);
    EXPECT_EQ(red, (std::vector<std::vector<int32_t>>{{37, 60, 43, 60}, {40, 57, 40, 63}}));

    // A path wholly outside draws nothing but its goal cross.
    Tests::RecordingDisplay outside;
    const std::vector<Coord3D> away = {{300.0f, 300.0f, 0.0f}, {500.0f, 300.0f, 0.0f}};
    Y3DView::drawDebugPath(away, nullptr, project, PixelRegion{{0, 0}, {100, 100}}, outside);
    EXPECT_TRUE(outside.draws.empty());
}

} // namespace
