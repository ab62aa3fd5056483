// Paths: building, the two optimisers, the steering point with its cache, the remaining distance
// and the save.
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tests;

class PathTest : public ::testing::Test {
protected:
    PathTest()
    {
        h.setFlatMap(20, 20);
        h.pathfinder.newMap();
    }
    // A path through the cell centres of `cells`, every node optimisable.
    static std::unique_ptr<Path> pathThrough(const std::vector<ICoord2D>& cells)
    {
        auto path = std::make_unique<Path>();
        for (const ICoord2D& cell : cells) {
            path->appendNode({cell.x * 10.0f + 5.0f, cell.y * 10.0f + 5.0f, 0.0f}, LAYER_GROUND);
            path->getLastNode()->setCanOptimize(true);
        }
        return path;
    }
    // The nodes of the optimised chain as cells.
    static std::vector<ICoord2D> chain(const Path& path)
    {
        std::vector<ICoord2D> cells;
        for (const PathNode* node = path.getFirstNode(); node != nullptr; node = node->getNextOptimized())
            cells.push_back({cellCoordinate(node->getPosition().x), cellCoordinate(node->getPosition().y)});
        return cells;
    }

    PathfindHarness h;
    LocomotorSet locomotors; // no surfaces: a line is passable only where the line test lets everything by
};

TEST_F(PathTest, AppendingTheTailsPointAddsNothingOnlyToAnOptimisedPath)
{
    auto path = pathThrough({{1, 1}, {2, 2}});
    path->appendNode({25.0f, 25.0f, 7.0f}, LAYER_GROUND);
    EXPECT_NE(path->getLastNode()->getPrevious()->getPosition().x, 5.0f) << "a node was added";
    int nodes = 0;
    for (const PathNode* node = path->getFirstNode(); node != nullptr; node = node->getNext())
        ++nodes;
    EXPECT_EQ(nodes, 3);

    path->optimize(h.pathfinder, nullptr, 1, false);
    const PathNode* tail = path->getLastNode();
    path->appendNode({25.0f, 25.0f, 9.0f}, LAYER_GROUND);
    EXPECT_EQ(path->getLastNode(), tail);
    // A new point becomes the old tail's optimised successor.
    path->appendNode({55.0f, 25.0f, 0.0f}, LAYER_GROUND);
    EXPECT_EQ(tail->getNextOptimized(), path->getLastNode());
    EXPECT_FLOAT_EQ(tail->getOptimizedDistance(), 30.0f);
    EXPECT_FLOAT_EQ(tail->getOptimizedDirection().x, 1.0f);

    PathNode* last = path->getLastNode();
    last->getPrevious()->setNextOptimized(last->getPrevious());
    EXPECT_FLOAT_EQ(last->getPrevious()->getOptimizedDistance(), 0.01f) << "a zero-length link";
    path->prependNode({0.0f, 0.0f, 0.0f}, LAYER_GROUND);
    EXPECT_FALSE(path->isOptimized());
}

TEST_F(PathTest, OptimisationLinksAcrossClearGroundAndStopsAtObstacles)
{
    auto open = pathThrough({{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}});
    open->optimize(h.pathfinder, nullptr, 1, false);
    EXPECT_EQ(chain(*open), (std::vector<ICoord2D>{{1, 1}, {6, 4}}));

    // A hut on cells x 3..5, y 6..8 stands between the first node and the rest.
    h.pathfinder.updateObstacleForObject(*h.place("Hut", 45.0f, 75.0f), true);
    auto around = pathThrough({{1, 7}, {2, 9}, {3, 10}, {4, 10}, {5, 10}, {6, 9}, {7, 7}});
    around->optimize(h.pathfinder, nullptr, 1, false);
    const std::vector<ICoord2D> links = chain(*around);
    ASSERT_GE(links.size(), 3u) << h.picture();
    EXPECT_EQ(links.front(), (ICoord2D{1, 7}));
    EXPECT_EQ(links.back(), (ICoord2D{7, 7}));

    // A node that may not be optimised past ends the look-ahead.
    auto held = pathThrough({{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 3}});
    held->getFirstNode()->getNext()->setCanOptimize(false);
    held->optimize(h.pathfinder, nullptr, 1, false);
    EXPECT_EQ(chain(*held), (std::vector<ICoord2D>{{1, 1}, {2, 1}, {5, 3}}));
}

TEST_F(PathTest, GroundPathThinningSkipsShortLinks)
{
    auto path = pathThrough({{1, 1}, {2, 1}, {2, 3}, {2, 5}});
    path->getFirstNode()->getNext()->setCanOptimize(false); // ignored by the ground optimiser
    h.pathfinder.updateObstacleForObject(*h.place("Hut", 45.0f, 35.0f), true);
    path->optimizeGroundPath(h.pathfinder, false, 1);
    EXPECT_TRUE(path->isOptimized());
    EXPECT_EQ(chain(*path).back(), (ICoord2D{2, 5}));
    for (const PathNode* node = path->getFirstNode(); node->getNextOptimized() != nullptr;
         node = node->getNextOptimized())
        if (node->getNextOptimized()->getNextOptimized() != nullptr) {
            EXPECT_GE(node->getOptimizedDistance() * node->getOptimizedDistance(), 390.0f - 1e-3f);
        }
}

TEST_F(PathTest, TheSteeringCacheAnswersAtMostTwentyTimesWithinATenth)
{
    auto path = pathThrough({{1, 1}, {2, 2}, {3, 3}});
    path->optimize(h.pathfinder, nullptr, 1, false);
    PathPointResult first;
    path->computePointOnPath(h.pathfinder, nullptr, locomotors, {15.0f, 15.0f, 0.0f}, first);
    // Changing the path behind the cache's back shows which answers come from it.
    path->getLastNode()->setPosition({195.0f, 195.0f, 0.0f});
    int cached = 0;
    for (int i = 0; i < 25; ++i) {
        // An onlooker's peek gives the cached answer and uses none of the cache's answers.
        PathPointResult peeked;
        ASSERT_TRUE(path->peekPointOnPath(h.pathfinder, nullptr, locomotors, {15.05f, 15.0f, 0.0f}, peeked));
        if (i < Path::CACHE_ANSWERS) {
            EXPECT_EQ(peeked.posOnPath, first.posOnPath);
        }
        PathPointResult again;
        path->computePointOnPath(h.pathfinder, nullptr, locomotors, {15.05f, 15.0f, 0.0f}, again);
        if (again.posOnPath == first.posOnPath && again.distAlongPath == first.distAlongPath)
            ++cached;
        else
            break;
    }
    EXPECT_EQ(cached, Path::CACHE_ANSWERS);
    PathPointResult moved;
    path->computePointOnPath(h.pathfinder, nullptr, locomotors, {15.2f, 15.0f, 0.0f}, moved);
    EXPECT_NE(moved.posOnPath, first.posOnPath) << "a position beyond 0.1 is computed again";
    // A peek away from the cached position computes afresh and leaves the cache as it was.
    PathPointResult peeked;
    ASSERT_TRUE(path->peekPointOnPath(h.pathfinder, nullptr, locomotors, {75.0f, 75.0f, 0.0f}, peeked));
    PathPointResult cachedAgain;
    path->computePointOnPath(h.pathfinder, nullptr, locomotors, {15.25f, 15.0f, 0.0f}, cachedAgain);
    EXPECT_EQ(cachedAgain.posOnPath, moved.posOnPath);
    EXPECT_EQ(cachedAgain.distAlongPath, moved.distAlongPath);
    Path empty;
    EXPECT_FALSE(empty.peekPointOnPath(h.pathfinder, nullptr, locomotors, {5.0f, 5.0f, 0.0f}, peeked));
}

TEST_F(PathTest, SteeringPointsFollowTheChain)
{
    auto single = pathThrough({{4, 4}});
    PathPointResult result;
    single->computePointOnPath(h.pathfinder, nullptr, locomotors, {5.0f, 5.0f, 0.0f}, result);
    EXPECT_EQ(result.posOnPath, (Coord3D{45.0f, 45.0f, 0.0f}));

    Path empty;
    empty.computePointOnPath(h.pathfinder, nullptr, locomotors, {5.0f, 5.0f, 0.0f}, result);
    EXPECT_EQ(result.posOnPath, Coord3D{});
    EXPECT_EQ(result.layer, LAYER_GROUND);

    // On a clear map the chain runs straight from the first node to the last, and a unit at the
    // start steers to the end.
    auto bend = pathThrough({{1, 1}, {5, 1}, {5, 5}});
    bend->optimize(h.pathfinder, nullptr, 1, false);
    ASSERT_EQ(chain(*bend), (std::vector<ICoord2D>{{1, 1}, {5, 5}}));
    bend->computePointOnPath(h.pathfinder, nullptr, locomotors, {15.0f, 15.0f, 0.0f}, result);
    EXPECT_EQ(result.posOnPath, (Coord3D{55.0f, 55.0f, 0.0f}));
    EXPECT_FLOAT_EQ(result.distAlongPath, std::sqrt(3200.0f));
    Coord3D next;
    EXPECT_FLOAT_EQ(bend->computeRemainingDistance({15.0f, 15.0f, 0.0f}, &next), std::sqrt(3200.0f));
    EXPECT_EQ(next, (Coord3D{55.0f, 55.0f, 0.0f}));
    // Past the end nothing remains.
    EXPECT_FLOAT_EQ(bend->computeRemainingDistance({75.0f, 75.0f, 0.0f}, &next), 0.0f);
}

TEST_F(PathTest, AUnitSteppingOffABridgeSteersOnTheLayerOfTheSegmentItFollows)
{
    // Deck node, then two ground nodes; the unit is past the deck, on the ground segment.
    Path path;
    path.appendNode({15.0f, 15.0f, 0.0f}, 2);
    path.appendNode({35.0f, 15.0f, 0.0f}, LAYER_GROUND);
    path.appendNode({85.0f, 15.0f, 0.0f}, LAYER_GROUND);
    PathNode* deck = path.getFirstNode();
    deck->setNextOptimized(deck->getNext());
    deck->getNext()->setNextOptimized(path.getLastNode());
    PathPointResult result;
    path.computePointOnPath(h.pathfinder, nullptr, locomotors, {50.0f, 16.0f, 0.0f}, result);
    EXPECT_EQ(result.layer, LAYER_GROUND);
    // On the deck segment the deck's layer holds.
    Path onDeck;
    onDeck.appendNode({15.0f, 15.0f, 0.0f}, LAYER_GROUND);
    onDeck.appendNode({35.0f, 15.0f, 0.0f}, 2);
    onDeck.appendNode({85.0f, 15.0f, 0.0f}, 2);
    onDeck.getFirstNode()->setNextOptimized(onDeck.getFirstNode()->getNext());
    onDeck.getFirstNode()->getNext()->setNextOptimized(onDeck.getLastNode());
    onDeck.computePointOnPath(h.pathfinder, nullptr, locomotors, {50.0f, 16.0f, 0.0f}, result);
    EXPECT_EQ(result.layer, 2);
}

TEST_F(PathTest, ASavedPathLoadsWithEveryLink)
{
    auto path = pathThrough({{1, 1}, {2, 2}, {3, 2}, {4, 3}, {9, 9}});
    path->getFirstNode()->getNext()->setLayer(3);
    path->optimize(h.pathfinder, nullptr, 1, false);
    path->setBlockedByAllies(true);
    RecordingXfer save;
    path->xfer(save);

    Path loaded;
    ReplayXfer load(save.bytes());
    loaded.xfer(load);
    EXPECT_TRUE(loaded.isOptimized());
    EXPECT_TRUE(loaded.isBlockedByAllies());
    const PathNode* a = path->getFirstNode();
    const PathNode* b = loaded.getFirstNode();
    for (; a != nullptr && b != nullptr; a = a->getNext(), b = b->getNext()) {
        EXPECT_EQ(a->getPosition(), b->getPosition());
        EXPECT_EQ(a->getLayer(), b->getLayer());
        EXPECT_EQ(a->getCanOptimize(), b->getCanOptimize());
        ASSERT_EQ(a->getNextOptimized() == nullptr, b->getNextOptimized() == nullptr);
        if (a->getNextOptimized() != nullptr) {
            EXPECT_EQ(a->getNextOptimized()->getPosition(), b->getNextOptimized()->getPosition());
            EXPECT_EQ(a->getOptimizedDistance(), b->getOptimizedDistance());
        }
    }
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);

    RecordingXfer again;
    loaded.xfer(again);
    EXPECT_EQ(again.bytes(), save.bytes());
}

// A loaded path answers as the saved one would: the steering answer kept for the last position
// (a unit that moved less than a tenth since steers by it) and the segment the remaining distance
// is measured from travel with it. An older save without them answers afresh, from the head.
TEST_F(PathTest, ALoadedPathKeepsItsSteeringAnswerAndTheSegmentReached)
{
    // (5, 5) -> (105, 5) -> (105, 105), linked as they stand.
    auto path = pathThrough({{0, 0}, {10, 0}, {10, 10}});
    PathNode* corner = path->getFirstNode()->getNext();
    path->getFirstNode()->setNextOptimized(corner);
    corner->setNextOptimized(path->getLastNode());
    PathPointResult first;
    path->computePointOnPath(h.pathfinder, nullptr, locomotors, {15.0f, 5.0f, 0.0f}, first);
    EXPECT_FLOAT_EQ(first.distAlongPath, 190.0f);
    Coord3D next;
    path->computeRemainingDistance({110.0f, 50.0f, 0.0f}, &next); // past the first segment
    RecordingXfer save;
    path->xfer(save);
    std::vector<uint8_t> older = save.bytes();
    older[0] = 1; // the version; the kept answer (45 bytes) is what version 2 adds
    older.resize(older.size() - 45);

    for (const bool current : {true, false}) {
        Path loaded;
        ReplayXfer load(current ? save.bytes() : older);
        loaded.xfer(load);
        PathPointResult answer;
        loaded.computePointOnPath(h.pathfinder, nullptr, locomotors, {15.05f, 5.0f, 0.0f}, answer);
        if (current)
            EXPECT_EQ(answer.distAlongPath, first.distAlongPath) << "the kept answer";
        else
            EXPECT_FLOAT_EQ(answer.distAlongPath, 189.95f) << "computed afresh";
        EXPECT_FLOAT_EQ(loaded.computeRemainingDistance({104.0f, 50.0f, 0.0f}, &next), current ? 55.0f : 56.0f)
            << (current ? "from the segment reached" : "from the head");
        if (current) {
            Path again;
            ReplayXfer reload(save.bytes());
            again.xfer(reload);
            RecordingXfer resave;
            again.xfer(resave);
            EXPECT_EQ(resave.bytes(), save.bytes());
        }
    }
}

TEST_F(PathTest, ABadSaveIsInvalidData)
{
    auto path = pathThrough({{1, 1}, {2, 2}, {9, 9}});
    path->optimize(h.pathfinder, nullptr, 1, false);
    RecordingXfer save;
    path->xfer(save);
    const std::vector<uint8_t> good = save.bytes();
    // Offsets: version 0, count 1..4, first node's id 5..8, position 9..20, layer 21..24,
    // canOptimize 25, successor id 26..29.
    struct Case {
        std::size_t offset;
        uint8_t value;
        const char* what;
    };
    // From the end: the kept answers left 44..41, the kept layers 12..5, the segment's id 4..1.
    const std::size_t end = good.size();
    for (const Case& c : {Case{4, 0x80, "negative count"}, Case{21, 16, "layer 16"}, Case{5, 2, "id out of order"},
                          Case{26, 2, "successor before its node"}, Case{end - 44, 21, "21 kept answers"},
                          Case{end - 12, 16, "kept answer on layer 16"}, Case{end - 8, 16, "kept layer 16"},
                          Case{end - 4, 4, "segment past the tail"}, Case{end - 1, 0x80, "negative segment"}}) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        Path loaded;
        ReplayXfer load(bad);
        SaveCode code = SAVE_CODE_OK;
        try {
            loaded.xfer(load);
        } catch (SaveCode thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, SAVE_CODE_INVALID_DATA) << c.what;
        EXPECT_EQ(loaded.getFirstNode(), nullptr) << c.what << ": nothing half-loaded";
    }
}

} // namespace
