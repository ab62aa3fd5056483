// The path request queue: the ring's limits, single entries per id, the frame of a zone
// recomputation, dropped requests and the per-frame cell budget.
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Tests;

// Drives the path request queue from request to service. queueForPath stores object ids, and
// processPathfindQueue later looks each one up and lets the unit's AI compute its path, which the
// tests observe through a callback. Serving can be put off by a zone recomputation or cut short by
// the cell budget, and requests still waiting then stay queued for a later call.
class PathfindQueue : public ::testing::Test {
protected:
    PathfindQueue()
    {
        h.setFlatMap(40, 40);
        h.pathfinder.newMap();
    }
    // A unit that notes when the queue serves it.
    Object* unit(std::vector<ObjectID>& served)
    {
        Object* object = h.place("Buggy", 55.0f, 55.0f, 0.0f, h.teamOf(1));
        // The callback keeps a reference to the caller's vector, so that vector must outlive any
        // processing of the queue.
        aiOf(object)->onComputeQueuedPath = [&served, object] { served.push_back(object->getID()); };
        return object;
    }

    PathfindHarness h;
};

TEST_F(PathfindQueue, TheRingHoldsAtMost511DistinctIds)
{
    // No objects exist for these ids: queueing does not look them up, only processing does.
    for (int32_t id = 1; id <= 511; ++id)
        ASSERT_TRUE(h.pathfinder.queueForPath(static_cast<ObjectID>(id))) << id;
    EXPECT_EQ(h.pathfinder.queueLength(), 511);
    // A waiting id is recognised before the ring's limit matters, so a repeated request succeeds
    // even when the queue is full.
    EXPECT_TRUE(h.pathfinder.queueForPath(static_cast<ObjectID>(7))) << "an id already waiting is answered true";
    EXPECT_FALSE(h.pathfinder.queueForPath(static_cast<ObjectID>(512)));
    EXPECT_EQ(h.pathfinder.getStatistics().requestsRefused, 1u) << "a refusal is counted";
    EXPECT_EQ(h.pathfinder.queueLength(), 511);

    // Objects that do not exist are dropped; the ring wraps around.
    h.pathfinder.processPathfindQueue();
    EXPECT_EQ(h.pathfinder.queueLength(), 0);
    EXPECT_EQ(h.pathfinder.getStatistics().requestsServed, 0u);
    // These 300 follow the 511 already taken, 811 in all, which is more than the ring's 512
    // places.
    for (int32_t id = 1; id <= 300; ++id)
        ASSERT_TRUE(h.pathfinder.queueForPath(static_cast<ObjectID>(id)));
    EXPECT_EQ(h.pathfinder.queueLength(), 300);
}

TEST_F(PathfindQueue, UnitsAreServedOnceInQueueOrder)
{
    std::vector<ObjectID> served;
    Object* a = unit(served);
    Object* b = unit(served);
    Object* gone = unit(served);
    ASSERT_TRUE(h.pathfinder.queueForPath(b->getID()));
    ASSERT_TRUE(h.pathfinder.queueForPath(gone->getID()));
    ASSERT_TRUE(h.pathfinder.queueForPath(a->getID()));
    // The repeat adds no entry and does not move b back, hence a longest queue of 3 and b served
    // first.
    ASSERT_TRUE(h.pathfinder.queueForPath(b->getID()));
    h.logic.logic.destroyObject(gone);
    // Running a frame completes the destruction, so the queued id no longer finds an object and is
    // skipped without counting as served.
    h.logic.runFrame();
    h.pathfinder.processPathfindQueue();
    EXPECT_EQ(served, (std::vector<ObjectID>{b->getID(), a->getID()}));
    EXPECT_EQ(h.pathfinder.getStatistics().requestsServed, 2u);
    EXPECT_EQ(h.pathfinder.getStatistics().ticksWithRequests, 1u);
    EXPECT_EQ(h.pathfinder.getStatistics().longestQueue, 3u);
}

TEST_F(PathfindQueue, AZoneRecomputationFrameServesNobody)
{
    std::vector<ObjectID> served;
    Object* a = unit(served);
    h.pathfinder.getZoneManager().markZonesDirty(h.logic.frame());
    ASSERT_EQ(h.pathfinder.getZoneManager().getZoneRecomputeFrame(), 2u);
    ASSERT_TRUE(h.pathfinder.queueForPath(a->getID()));
    while (h.logic.frame() < 2)
        h.logic.runFrame();
    // The call on the recompute frame spends itself on the zones and clears the pending frame. The
    // request stays queued, and the next call serves it even though the frame number has not
    // moved.
    h.pathfinder.processPathfindQueue();
    EXPECT_TRUE(served.empty());
    EXPECT_EQ(h.pathfinder.getZoneManager().getZoneRecomputeFrame(), PathfindZoneManager::NO_RECOMPUTE);
    h.pathfinder.processPathfindQueue();
    EXPECT_EQ(served, (std::vector<ObjectID>{a->getID()}));
}

TEST_F(PathfindQueue, TheCellBudgetIsCheckedBetweenRequests)
{
    // Every served unit prices a route into a closed ring: a search of about 500 records.
    for (int32_t x = 30; x <= 34; ++x)
        for (int32_t y = 30; y <= 34; ++y)
            if (x == 30 || x == 34 || y == 30 || y == 34)
                h.pathfinder.cellAt(LAYER_GROUND, x, y)->setType(CELL_IMPASSABLE);
    std::vector<int32_t> cellsBefore;
    std::vector<ObjectID> served;
    for (int32_t i = 0; i < 30; ++i) {
        Object* object = unit(served);
        // This replaces the callback set by unit(), so served stays empty here. The count is read
        // before the search to show what the budget check saw. The goal at 325 lies in cell 32,
        // the open middle of the ring from 30 to 34, so no route reaches it and each search runs
        // long.
        aiOf(object)->onComputeQueuedPath = [this, &cellsBefore, object] {
            cellsBefore.push_back(h.pathfinder.getCellsThisFrame());
            h.pathfinder.checkPathCost(object, GROUND_MOVER, {55.0f, 55.0f, 0.0f}, {325.0f, 325.0f, 0.0f});
        };
        ASSERT_TRUE(h.pathfinder.queueForPath(object->getID()));
    }
    h.pathfinder.processPathfindQueue();
    ASSERT_GT(cellsBefore.size(), 1u);
    // The last request began under the budget and finished at or over it. A search is never cut
    // off midway, so one frame can overshoot by up to a whole search.
    EXPECT_LT(cellsBefore.back(), GridPathfinder::PATHFIND_CELLS_PER_FRAME);
    EXPECT_GE(h.pathfinder.getCellsThisFrame(), GridPathfinder::PATHFIND_CELLS_PER_FRAME);
    EXPECT_EQ(h.pathfinder.queueLength(), 30 - static_cast<int32_t>(cellsBefore.size()));
    // The next frame starts a new budget.
    const std::size_t firstFrame = cellsBefore.size();
    h.pathfinder.processPathfindQueue();
    // The entry at index firstFrame is the first one added by the second call, and its 0 shows the
    // counter was reset before serving began.
    EXPECT_EQ(cellsBefore[firstFrame], 0);
}

} // namespace
