// The scripts' requests the game client answers itself: the tactical view they drive (only while
// one exists), the positions of the selected drawables, and a drawable's scripted flashes.
#include "GameEngine/Common/System/LogicToClient.h"
#include "Tests/Support/DrawableFakes.h"

#include <gtest/gtest.h>

using namespace Tests;

namespace {

TEST(GameClientScriptRequests, TheViewSelectionAndFlashes)
{
    ClientHarness c;
    c.client.init();
    ASSERT_NE(c.client.tacticalView(), nullptr);
    c.client.tacticalView()->lookAt(Coord3D{12.0f, 34.0f, 0.0f});
    ASSERT_EQ(c.view.lookedAt.size(), 1u);
    EXPECT_EQ(c.view.lookedAt[0].x, 12.0f);
    EXPECT_EQ(c.view.lookedAt[0].y, 34.0f);

    Drawable* picked = c.make("TestTank");
    Drawable* other = c.make("TestTank");
    picked->setPosition(Coord3D{5.0f, 6.0f, 7.0f});
    other->setPosition(Coord3D{50.0f, 60.0f, 70.0f});
    EXPECT_TRUE(c.client.selectedDrawablePositions().empty());
    picked->onSelected();
    const std::vector<Coord3D> selected = c.client.selectedDrawablePositions();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].x, 5.0f);
    EXPECT_EQ(selected[0].z, 7.0f);

    c.client.drawableFlash(*other, static_cast<Color>(0xFFFFFF), 6);
    EXPECT_EQ(other->flashCount(), 6);

    View* const installed = TheTacticalView;
    TheTacticalView = nullptr;
    EXPECT_EQ(c.client.tacticalView(), nullptr) << "no view, no camera requests";
    TheTacticalView = installed;
}

} // namespace
