// Camera locks and scrolling of the device view: a lock on an object that goes away, the tether
// that holds the pivot near its object, and a scroll of nothing.

#include "Tests/GameEngineDevice/Y3DDevice/ViewFixture.h"

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

using namespace Tests;

namespace {

// Tests here advance the view with update(), one call to a frame, and compare the pivot, the ease
// or the rebuild count before and after. The lock's ease is read from the Y3DView class itself,
// not from one view.
class ViewLockTest : public ViewFixture {
protected:
    Object* objectAt(float x, float y)
    {
        // The harness's logic makes the object, and the lock test ends it through that same logic;
        // the view is given just its ID.
        Object* object = c.h.create("TestTank");
        object->setPosition({x, y, 0.0f});
        return object;
    }
    float distanceTo(const Object& object) const
    {
        // Measured in the ground plane, heights left out: an object at (1000, 1300) with the pivot
        // at (1000, 1000) is 300 away.
        const Coord3D at = pivot();
        return std::hypot(object.getPosition()->x - at.x, object.getPosition()->y - at.y);
    }
};

TEST_F(ViewLockTest, ALockOnAnObjectThatIsGoneIsReleasedWithinOneFrame)
{
    Object* object = objectAt(900.0f, 1100.0f);
    view->setCameraLock(object->getID());
    view->update();
    EXPECT_FLOAT_EQ(Y3DView::lockEase(), 0.05f);
    view->update();
    EXPECT_FLOAT_EQ(Y3DView::lockEase(), 0.10f) << "the ease grows by 0.05 a frame";
    // Taken after the last frame that follows the object, so the comparison after the release
    // shows any extra movement.
    const Coord3D followed = pivot();

    c.h.logic.destroyObject(object);
    c.h.runFrame();
    // The lookup has to fail before the view updates; otherwise the next frame would still be
    // following a live object and not releasing a dead one.
    ASSERT_EQ(c.h.logic.findObjectByID(view->getCameraLock()), nullptr);
    view->update();
    EXPECT_EQ(view->getCameraLock(), INVALID_ID);
    EXPECT_EQ(Y3DView::lockEase(), -1.0f);
    EXPECT_EQ(pivot(), followed) << "the pivot stays where the lock left it";
}

TEST_F(ViewLockTest, ATetherPullsThePivotBackWithinTheCellSizeOfItsObject)
{
    // The pivot starts 300 from the object, far outside this cell size, so twelve frames have to
    // bring it from 300 to about 40.
    scope.data->partitionCellSize = 40.0f;
    Object* object = objectAt(1000.0f, 1300.0f);
    view->setCameraLock(object->getID());
    view->setSnapMode(View::LOCK_TETHER, 10.0f);
    ASSERT_GT(distanceTo(*object), 200.0f);
    float last = distanceTo(*object);
    for (int frame = 0; frame < 12; ++frame) {
        view->update();
        const float now = distanceTo(*object);
        EXPECT_LE(now, last) << "frame " << frame;
        last = now;
    }
    EXPECT_LT(distanceTo(*object), 40.0f + 0.5f);
    EXPECT_GE(distanceTo(*object), 40.0f - 0.01f) << "outside the cell size the tether pulls only toward its edge";

    // Inside the cell size the pivot creeps by the lock distance x 0.01 of the way.
    view->lookAt({1000.0f, 1280.0f, 0.0f});
    // The lookAt() has not ended the lock: this update still pulls. From 20 away at lock distance
    // 10 it covers a tenth, leaving 18.
    view->update();
    EXPECT_NEAR(distanceTo(*object), 20.0f * (1.0f - 10.0f * 0.01f), 0.01f);
}

TEST_F(ViewLockTest, ScrollingByNothingRebuildsNothingAndKeepsTheLastDelta)
{
    view->scrollBy({2.0f, -1.0f});
    EXPECT_EQ(view->lastScrollDelta(), (Coord2D{2.0f, -1.0f}));
    const Coord3D moved = pivot();
    // Read after the first scroll, so a rebuild made by that scroll is not charged to the empty
    // one.
    const uint32_t rebuilds = view->transformRebuilds();
    view->scrollBy({0.0f, 0.0f});
    EXPECT_EQ(view->transformRebuilds(), rebuilds);
    EXPECT_EQ(view->lastScrollDelta(), (Coord2D{2.0f, -1.0f}));
    EXPECT_EQ(pivot(), moved);
    EXPECT_GT(moved.x, MAP / 2.0f) << "a scroll to the right moves the pivot along +x at angle 0";
}

TEST_F(ViewLockTest, APendingLockModeRebuildsTheCameraEveryFrameUntilAMoveStopsIt)
{
    uint32_t rebuilds = view->transformRebuilds();
    view->update();
    EXPECT_EQ(view->transformRebuilds(), rebuilds) << "nothing changed";
    // No object is locked here; the snap mode alone is enough to cause the rebuilds.
    view->setSnapMode(View::LOCK_TETHER, 5.0f);
    for (int frame = 0; frame < 3; ++frame) {
        // Read again for each frame, so the check is exactly one rebuild per update and not a
        // total.
        rebuilds = view->transformRebuilds();
        view->update();
        EXPECT_EQ(view->transformRebuilds(), rebuilds + 1) << "frame " << frame;
    }
    // The target is the pivot's own position, so it is the call that ends the pending mode, not a
    // distance moved. The count is read after it for the same reason.
    view->lookAt(pivot());
    rebuilds = view->transformRebuilds();
    view->update();
    EXPECT_EQ(view->transformRebuilds(), rebuilds);
}

TEST_F(ViewLockTest, TheScreenShakeSwingsThePivotAndDecays)
{
    view->shakeAt(pivot(), 3); // 5.0
    EXPECT_FLOAT_EQ(view->shakeIntensity(), 5.0f);
    view->update();
    const Coord2D first = view->shakeOffset();
    // The offset has the full length 5 although the intensity already reads 3.75: the decay comes
    // after the offset is made.
    EXPECT_NEAR(std::hypot(first.x, first.y), 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(view->shakeIntensity(), 5.0f * 0.75f);
    view->update();
    const Coord2D second = view->shakeOffset();
    EXPECT_NEAR(second.x, -first.x * 0.75f, 1e-4f) << "the direction flips each frame";
    for (int frame = 0; frame < 40; ++frame)
        view->update();
    // Decay by 0.75 alone would leave about 0.00003 after 42 frames, so an exact zero means the
    // shake is cut off once it is small.
    EXPECT_EQ(view->shakeIntensity(), 0.0f);
    EXPECT_EQ(view->shakeOffset(), (Coord2D{0.0f, 0.0f}));
}

} // namespace

namespace {

TEST_F(ViewLockTest, DrawablesInTheViewRegionAreDrawnOnceWhenTheRenderClockMoved)
{
    Drawable* inView = c.make("TestTank");
    inView->setPosition({MAP / 2.0f, MAP / 2.0f + 50.0f, 0.0f});
    Drawable* farAway = c.make("TestTank");
    farAway->setPosition({50.0f, 50.0f, 0.0f});
    // The draws of the first draw module (the second one needs a higher detail level).
    const auto drawn = [] {
        std::vector<std::string> calls;
        for (const std::string& call : drawCalls())
            if (call.rfind("draw 1: draw at ", 0) == 0)
                calls.push_back(call);
        return calls;
    };
    // The log is shared by the drawables, so entries from the setup are dropped before counting.
    drawCalls().clear();
    const int updates = ClientHarness::counter(inView)->runs;
    // Moving the render clock is what makes the next update draw; the second update below runs
    // without it.
    YY3D::Sync(YY3D::Get_Sync_Time() + 33);
    view->update();
    EXPECT_EQ(drawn(), std::vector<std::string>{"draw 1: draw at 1000 1050 0"}) << "only the drawable in view is drawn";
    EXPECT_EQ(ClientHarness::counter(inView)->runs, updates) << "the client update belongs to the drawable pass";
    view->update();
    // The log was not cleared in between, so a size still at 1 means the second update added
    // nothing.
    EXPECT_EQ(drawn().size(), 1u) << "the render clock did not move";
}

} // namespace
