// The cell search: open-list order (and the open list against a sorted reference), step costs, the straight line-of-sight run, the diagonal rule,
// tunneling out of a structure, layer changes, an exhausted record pool; findPath and its failure
// history; the statistics lines.
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/AI/PathfindOpenList.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tests;

// Gives the cell a record from the pool and returns it, so a test can put the cell on a list or
// read its costs. The record is held until the test releases it or the list cleaning takes it
// back. A failed allocation is reported, but the test runs on.
PathfindCellInfo* recordFor(GridPathfinder& pathfinder, int32_t x, int32_t y, int32_t layer = LAYER_GROUND)
{
    PathfindCell* cell = pathfinder.cellAt(layer, x, y);
    EXPECT_TRUE(cell->allocateInfo(pathfinder.getInfoPool(), x, y));
    return cell->getInfo(pathfinder.getInfoPool());
}

// Runs the search from `start` toward `goal` the way the queries do, calling `onPop` for every
// popped cell; true when the goal was popped. The lists are cleaned afterwards.
template <typename OnPop>
bool search(GridPathfinder& pathfinder, ICoord2D start, ICoord2D goal, OnPop onPop)
{
    // Both ends get their records before the search begins: the estimate reads their coordinates,
    // and the loop recognises the goal by the address of its record.
    PathfindCellInfo* startInfo = recordFor(pathfinder, start.x, start.y);
    PathfindCellInfo* goalInfo = recordFor(pathfinder, goal.x, goal.y);
    pathfinder.startOpenList(startInfo, GridPathfinder::estimate(*startInfo, *goalInfo));
    bool found = false;
    while (!pathfinder.isOpenListEmpty()) {
        PathfindCellInfo* info = pathfinder.popBestOpen();
        onPop(*info);
        if (info == goalInfo) {
            found = true;
            break;
        }
        // A popped record is on no list, so it is closed here before its neighbours are opened;
        // that keeps it within reach of the cleaning at the end.
        pathfinder.putOnClosedList(info);
        pathfinder.openConnectedLayerCell(info->cell);
        pathfinder.examineNeighboringCells(info->cell, goalInfo->cell, GROUND_MOVER, true, true, 0, startInfo->cell,
                                           nullptr, 0);
    }
    // The goal's record is on neither list once it has been popped, so the cleaning below would
    // not meet it; it has to be released by itself.
    startInfo->cell->releaseInfo(pathfinder.getInfoPool());
    goalInfo->cell->releaseInfo(pathfinder.getInfoPool());
    pathfinder.cleanOpenAndClosedLists();
    return found;
}

// Turns the path's world positions back into cells, first node to last. A cell is 10 units wide
// with its centre at 5, so a node at x = 25 lies in cell 2.
std::vector<ICoord2D> pathCells(const Path& path)
{
    std::vector<ICoord2D> cells;
    for (const PathNode* node = path.getFirstNode(); node != nullptr; node = node->getNext())
        cells.push_back({cellCoordinate(node->getPosition().x), cellCoordinate(node->getPosition().y)});
    return cells;
}

// Three records go in as a (20), b (20) and c (19). c was pushed last yet leaves first because it
// is cheapest; a and b tie, and a leaves first because it was pushed before b.
TEST(PathSearchTest, EqualTotalCostsPopInPushOrder)
{
    PathfindHarness h;
    h.setFlatMap(10, 10);
    h.pathfinder.newMap();
    // B has the lower record index, so only the push order can put A first.
    PathfindCellInfo* b = recordFor(h.pathfinder, 1, 1);
    PathfindCellInfo* a = recordFor(h.pathfinder, 2, 2);
    PathfindCellInfo* c = recordFor(h.pathfinder, 3, 3);
    // putOnOpenList takes no cost argument and sorts by the record's own total, so the totals must
    // be set before the pushes. The total of a is the 20 handed to startOpenList.
    b->totalCost = 20;
    c->totalCost = 19;
    h.pathfinder.startOpenList(a, 20);
    h.pathfinder.putOnOpenList(b);
    h.pathfinder.putOnOpenList(c);
    EXPECT_EQ(h.pathfinder.popBestOpen(), c);
    EXPECT_EQ(h.pathfinder.popBestOpen(), a);
    EXPECT_EQ(h.pathfinder.popBestOpen(), b);
    EXPECT_TRUE(h.pathfinder.isOpenListEmpty());
    // Popped records are on no list, so each is given back by hand; the full free count then shows
    // that none leaked.
    for (PathfindCellInfo* info : {a, b, c})
        info->cell->releaseInfo(h.pathfinder.getInfoPool());
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

// Random pushes, pops and removals, with costs at and around the edges of the list's bit words,
// against a map on (cost, push number); a clear in the middle, then the same again.
TEST(PathSearchTest, TheOpenListPopsByCostThenPushOrderThroughRemovalsAndClears)
{
    constexpr std::size_t CAPACITY = 300;
    std::vector<PathfindCellInfo> records(CAPACITY);
    // slots[i] is the handle that push returned for records[i], needed to remove it later; NO_SLOT
    // marks a record that is not in the list.
    std::vector<uint16_t> slots(CAPACITY, PathfindOpenList::NO_SLOT);
    // The values straddle 64 and 64 * 64 = 4096 from both sides and include both ends of the
    // 16-bit range.
    const std::vector<uint16_t> costs = {0, 1, 63, 64, 65, 4095, 4096, 4097, 30000, 65534, 65535};
    PathfindOpenList list(CAPACITY);
    // The key orders by cost and then by push number, so begin() is the record that must pop next.
    // Push numbers are unique, so equal costs never overwrite one another.
    std::map<std::pair<uint16_t, int32_t>, PathfindCellInfo*> reference;
    // The fixed seed makes a failing sequence repeat exactly.
    std::mt19937 random(141);
    int32_t pushes = 0;
    for (int32_t round = 0; round < 2; ++round) {
        for (int32_t step = 0; step < 20000; ++step) {
            // 0 to 3 push, 4 and 5 pop, 6 and 7 remove. A push drawn while the list is full falls
            // through to the pop branch.
            const uint32_t action = random() % 8;
            if (action < 4 && reference.size() < CAPACITY) {
                PathfindCellInfo* info = &records[random() % CAPACITY];
                const auto index = static_cast<std::size_t>(info - records.data());
                // A record may be in the list only once, since it has one slot entry here; a drawn
                // record that is already in is skipped.
                if (slots[index] != PathfindOpenList::NO_SLOT)
                    continue;
                // Half the costs come from the edge values, the other half from 0 to 199, a range
                // narrow enough for ties to occur, which is where the push order matters.
                const uint16_t cost =
                    random() % 2 == 0 ? costs[random() % costs.size()] : static_cast<uint16_t>(random() % 200);
                slots[index] = list.push(info, cost);
                reference[{cost, pushes++}] = info;
            } else if (action < 6) {
                PathfindCellInfo* popped = list.popBest();
                // Popping an empty list is a legal step and must give null, leaving nothing to
                // update in the reference.
                if (reference.empty()) {
                    ASSERT_EQ(popped, nullptr);
                    continue;
                }
                ASSERT_EQ(popped, reference.begin()->second);
                reference.erase(reference.begin());
                // Forgetting the slot lets the same record be pushed again in a later step.
                slots[static_cast<std::size_t>(popped - records.data())] = PathfindOpenList::NO_SLOT;
            } else if (!reference.empty()) {
                // The victim may have any rank, so removal is tried in the middle of the order and
                // not just at the best entry.
                auto victim = reference.begin();
                std::advance(victim, random() % reference.size());
                const auto index = static_cast<std::size_t>(victim->second - records.data());
                // A slot that holds another record is refused.
                EXPECT_FALSE(list.remove(slots[index], &records[(index + 1) % CAPACITY]));
                // The order of the three calls matters: the refused removal must have left the
                // entry in place, the real one then succeeds, and a second one with the same, now
                // stale, slot must be refused.
                ASSERT_TRUE(list.remove(slots[index], victim->second));
                EXPECT_FALSE(list.remove(slots[index], victim->second));
                slots[index] = PathfindOpenList::NO_SLOT;
                reference.erase(victim);
            }
            // After each completed step the list must agree with the reference on being empty, on
            // being full and on its best record, so a fault shows at the step that caused it.
            ASSERT_EQ(list.empty(), reference.empty());
            ASSERT_EQ(list.full(), reference.size() == CAPACITY);
            if (!reference.empty()) {
                ASSERT_EQ(list.best(), reference.begin()->second);
            }
        }
        // Clearing voids every slot handed out, so the slots are reset together with the
        // reference. The second round then runs on the reused list and would reveal anything the
        // clear left behind.
        list.clear();
        reference.clear();
        std::fill(slots.begin(), slots.end(), PathfindOpenList::NO_SLOT);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.popBest(), nullptr);
    }
}

// The turn is measured between the step from grandparent to parent and the step from parent to
// cell. Here the first goes from (0,0) to (1,0), which is due east.
TEST(PathSearchTest, StepCostsAddTurnAndCliffPenalties)
{
    PathfindCellInfo grand;
    PathfindCellInfo parent;
    parent.x = 1;
    parent.costSoFar = 10;
    parent.parent = &grand;
    struct Case {
        int32_t x, y;
        bool nearCliff;
        uint16_t cost;
    };
    // Worked from the parent's 10, with 10 for a straight step and 14 for a diagonal: (2,1) is 10
    // + 14 + 4 = 28, (1,1) is 10 + 10 + 8 = 28, (0,1) is 10 + 14 + 16 = 40, and the cliff adds 14
    // to the 20 of going straight on.
    const Case cases[] = {
        {2, 0, false, 20}, // straight on
        {2, 1, false, 28}, // 45 degrees: diagonal + 4
        {1, 1, false, 28}, // 90 degrees: 8 more than straight on
        {0, 1, false, 40}, // 135 degrees: diagonal + 16
        {2, 0, true, 34},  // near a cliff
    };
    for (const Case& c : cases) {
        PathfindCellInfo cell;
        cell.x = c.x;
        cell.y = c.y;
        EXPECT_EQ(GridPathfinder::costTo(cell, &parent, c.nearCliff), c.cost) << c.x << "," << c.y;
    }
    // The diagonal step alone takes 65530 to 65544, past the 16-bit limit. Wrapping would give 8
    // and make the dearest route look like the cheapest.
    PathfindCellInfo expensive;
    expensive.costSoFar = 65530;
    PathfindCellInfo next;
    next.x = 1;
    next.y = 1;
    EXPECT_EQ(GridPathfinder::costTo(next, &expensive, true), 65535) << "costs saturate";
}

TEST(PathSearchTest, OnOpenGroundTheLineOfSightRunReachesTheLineAtFivePerCell)
{
    PathfindHarness h;
    h.setFlatMap(30, 20);
    h.pathfinder.newMap();
    // Steps into blocks that are not enabled cost 1000 more, which would hide the 5 per cell
    // checked here.
    h.pathfinder.getZoneManager().enableAllBlocks();
    const ICoord2D start{2, 3};
    const ICoord2D goal{22, 11};
    std::vector<ICoord2D> line;
    // Collects the reference line with the pathfinder's own line walk, so the test does not depend
    // on how that walk rounds between cells. The callback returns 0 to let it go on.
    h.pathfinder.iterateCellsAlongLine(start, goal, LAYER_GROUND,
                                       [&](PathfindCell*, PathfindCell*, int32_t x, int32_t y) {
                                           line.push_back({x, y});
                                           return 0;
                                       });
    // The run from the start opens the whole line, the goal last and cheapest, so the goal comes
    // next off the open list; its parents are the line back to the start at 5 per cell.
    int32_t pops = 0;
    std::vector<ICoord2D> route;
    std::vector<uint16_t> costs;
    // The callback rebuilds route and costs at every pop, so after the search they describe the
    // last popped cell, the goal. The parent chain has to be read here, because the records are
    // released before search returns.
    ASSERT_TRUE(search(h.pathfinder, start, goal, [&](const PathfindCellInfo& info) {
        ++pops;
        route.clear();
        costs.clear();
        for (const PathfindCellInfo* step = &info; step != nullptr; step = step->parent) {
            // The chain runs from the goal to the start; inserting at the front turns it round to
            // match the line.
            route.insert(route.begin(), ICoord2D{step->x, step->y});
            costs.insert(costs.begin(), step->costSoFar);
        }
    }));
    // One pop for the start and one for the goal; no cell in between had to be expanded.
    EXPECT_EQ(pops, 2);
    ASSERT_EQ(route.size(), line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_EQ(route[i], line[i]) << i;
        // The third cell of the line costs 10, for example, where two ordinary straight steps
        // would cost 20.
        EXPECT_EQ(costs[i], 5 * i) << i;
    }

    // The same trip through the full query, which must keep every cell of the line as a node. The
    // returned path belongs to the caller, who deletes it.
    Path* path = h.pathfinder.findPath(nullptr, GROUND_MOVER, at(start.x, start.y), at(goal.x, goal.y));
    ASSERT_NE(path, nullptr);
    std::vector<ICoord2D> cells = pathCells(*path);
    EXPECT_EQ(cells, line) << "the path is the straight line";
    delete path;
}

TEST(PathSearchTest, ADiagonalGapBetweenTwoBlockedCellsIsNeverUsed)
{
    PathfindHarness h;
    h.setFlatMap(12, 12);
    h.pathfinder.newMap();
    h.pathfinder.getZoneManager().enableAllBlocks();
    // A wall two cells thick with one diagonal gap: (5,5) and (6,6) are clear, (6,5) and (5,6) not.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 5; x <= 6; ++x)
            if (!((x == 5 && y == 5) || (x == 6 && y == 6)))
                h.pathfinder.cellAt(LAYER_GROUND, x, y)->setType(CELL_IMPASSABLE);
    // Latches once any cell in or beyond the wall's second column is popped, so even a crossing
    // that fails to reach the goal is noticed.
    bool crossed = false;
    EXPECT_FALSE(search(h.pathfinder, {3, 5}, {8, 6}, [&](const PathfindCellInfo& info) { crossed |= info.x >= 6; }))
        << h.picture();
    EXPECT_FALSE(crossed);
    // Opening one of the two orthogonal cells lets the search through.
    h.pathfinder.cellAt(LAYER_GROUND, 6, 5)->setType(CELL_CLEAR);
    // With (6,5) clear the search can step straight from (5,5) to (6,5) and needs no diagonal. It
    // runs on the same pathfinder, which works because search cleans its lists and releases its
    // records.
    EXPECT_TRUE(search(h.pathfinder, {3, 5}, {8, 6}, [](const PathfindCellInfo&) {}));
}

TEST(PathSearchTest, AUnitInsideAStructureTunnelsOutByTheCheapestRoute)
{
    PathfindHarness h;
    h.setFlatMap(30, 30);
    h.place("Hut", 100.0f, 150.0f);
    h.pathfinder.newMap();
    const Coord3D inside{100.0f, 150.0f, 0.0f};
    // Guards the setup: unless the start cell (10,15) really is an obstacle, the test would pass
    // without any tunneling.
    ASSERT_EQ(h.pathfinder.cellAtWorld(LAYER_GROUND, inside)->getType(), CELL_OBSTACLE) << h.picture();
    Path* path = h.pathfinder.findPath(nullptr, GROUND_MOVER, inside, at(25, 15));
    ASSERT_NE(path, nullptr) << h.picture();
    // Tunneling is a state of the pathfinder, not of one path, so it must be off again when the
    // query returns.
    EXPECT_FALSE(h.pathfinder.isTunneling());
    // The cells blocked on the way out: the route leaves toward the goal and never re-enters.
    int32_t blockedCells = 0;
    bool left = false;
    for (const ICoord2D& cell : pathCells(*path)) {
        const PathfindCellType type = h.typeAt(cell.x, cell.y);
        const bool blocked = type == CELL_OBSTACLE || type == CELL_IMPASSABLE;
        // Tested before left is updated, so the first clear cell ends the way out and only blocked
        // cells after it count as entering again.
        EXPECT_FALSE(left && blocked) << "the path enters the structure again at " << cell.x << "," << cell.y
                                      << h.picture();
        left = left || !blocked;
        blockedCells += blocked ? 1 : 0;
    }
    // From (10,15) eastward the footprint ends two cells further on.
    int32_t exitDistance = 0;
    // Counts from the start cell itself, just as blockedCells does, so the two numbers can be
    // compared directly: the route may cross no more blocked cells than the straight way east.
    for (int32_t x = 10; h.typeAt(x, 15) == CELL_OBSTACLE || h.typeAt(x, 15) == CELL_IMPASSABLE; ++x)
        ++exitDistance;
    EXPECT_EQ(blockedCells, exitDistance) << h.picture();
    delete path;
}

TEST(PathSearchTest, EnteringAnObstacleCostsAThousandOnTheRouteAndTwoThousandOffIt)
{
    PathfindHarness h;
    h.setFlatMap(30, 30);
    Object* hut = h.place("Hut", 55.0f, 55.0f); // cells 4..6 by 4..6
    h.pathfinder.newMap();
    h.pathfinder.setIgnoreObstacleID(hut->getID()); // the unit's own structure: entered, at a price
    // obstacleStep is the cost of one straight step into the hut: 10 + 1000 for the obstacle, and
    // another 1000 when the block is off the route.
    struct Case {
        bool onRoute;
        uint16_t obstacleStep;
    };
    for (const Case c : {Case{true, 1010}, Case{false, 2010}}) {
        PathfindZoneManager& zones = h.pathfinder.getZoneManager();
        // Enabling every block stands for a unit on its route, disabling every block for one off
        // it.
        if (c.onRoute)
            zones.enableAllBlocks();
        else
            zones.disableAllBlocks();
        // (3,5) lies just west of the hut, so (4,5) is a step into it and (2,5) a step onto free
        // ground, both straight and both without a turn since the start has no parent.
        PathfindCellInfo* from = recordFor(h.pathfinder, 3, 5);
        // One round of the search done by hand: open, pop, close, examine. Without a goal cell,
        // just the costs so far are of interest.
        h.pathfinder.startOpenList(from);
        h.pathfinder.popBestOpen();
        h.pathfinder.putOnClosedList(from);
        h.pathfinder.examineNeighboringCells(from->cell, nullptr, GROUND_MOVER, false, true, 0, from->cell, nullptr, 0);
        ASSERT_EQ(h.typeAt(4, 5), CELL_OBSTACLE) << h.picture();
        const PathfindCellInfoPool& pool = h.pathfinder.getInfoPool();
        EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 4, 5)->getInfo(pool)->costSoFar, c.obstacleStep) << c.onRoute;
        // Free ground lacks the obstacle's 1000 but still pays for being off the route: 10 in the
        // first case, 1010 in the second.
        EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 2, 5)->getInfo(pool)->costSoFar, c.obstacleStep - 1000)
            << c.onRoute;
        // Returns the records of this case, so the next one computes its costs afresh instead of
        // meeting cells that are already closed.
        h.pathfinder.cleanOpenAndClosedLists();
    }
    h.pathfinder.setIgnoreObstacleID(INVALID_ID);
}

TEST(PathSearchTest, ABridgeEndContinuesOnTheBridgeLayerAtTheSameCost)
{
    PathfindHarness h;
    h.setFlatMap(20, 10);
    h.pathfinder.newMap();
    PathfindLayer& deck = h.pathfinder.getLayer(2);
    // The deck's grid starts at (4,4) and is 8 cells by 1, so it covers x from 4 to 11, the range
    // of the loop below.
    deck.allocateGrid(h.pathfinder.getInfoPool(), 4, 4, 8, 1);
    for (int32_t x = 4; x < 12; ++x)
        deck.getRawCell(x, 4)->setLayer(2);
    // The link is set on both sides: the deck's end names the ground, and the ground cell below it
    // names layer 2.
    deck.getRawCell(4, 4)->setConnectLayer(LAYER_GROUND);
    h.pathfinder.cellAt(LAYER_GROUND, 4, 4)->setConnectLayer(2);

    PathfindCellInfo* end = recordFor(h.pathfinder, 4, 4);
    // 90 in total and 37 so far are distinct values, so the checks below can tell that the deck's
    // cell took over both unchanged, with no step cost added.
    h.pathfinder.startOpenList(end, 90);
    end->costSoFar = 37;
    h.pathfinder.popBestOpen();
    h.pathfinder.putOnClosedList(end);
    h.pathfinder.openConnectedLayerCell(end->cell);
    PathfindCellInfo* onDeck = h.pathfinder.popBestOpen();
    ASSERT_NE(onDeck, nullptr);
    EXPECT_EQ(onDeck->cell, deck.getCell(4, 4));
    EXPECT_EQ(onDeck->parent, end);
    EXPECT_EQ(onDeck->costSoFar, 37);
    EXPECT_EQ(onDeck->totalCost, 90);
    // The popped record is closed so that the cleaning finds it; otherwise the free count at the
    // end would be short.
    h.pathfinder.putOnClosedList(onDeck);
    h.pathfinder.cleanOpenAndClosedLists();
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

TEST(PathSearchTest, WithEveryRecordReservedThereIsNoPathAndTheFailedTakesAreCounted)
{
    PathfindHarness h;
    h.setFlatMap(200, 200);
    h.pathfinder.newMap();
    PathfindCellInfoPool& pool = h.pathfinder.getInfoPool();
    // Each reservation takes one record, and each i names a different cell: 151 gives (1,51). All
    // of them have y of 50 or more, away from the query between y = 10 and y = 30, so it fails for
    // lack of records and not because a unit is in the way.
    for (int32_t i = 0; i < PathfindCellInfoPool::POOL_SIZE; ++i)
        h.pathfinder.cellAt(LAYER_GROUND, i / 150, 50 + i % 150)->setGoalUnit(pool, ObjectID{9}, i / 150, 50 + i % 150);
    ASSERT_EQ(pool.freeCount(), 0);
    // Taken after the pool was drained, so that just the failures of the query itself count.
    const int32_t failedBefore = pool.failureCount();
    EXPECT_EQ(h.pathfinder.findPath(nullptr, GROUND_MOVER, at(190, 10), at(190, 30)), nullptr);
    EXPECT_GT(pool.failureCount(), failedBefore);
    const std::vector<std::string> lines = h.pathfinder.statisticsLines();
    EXPECT_NE(lines[0].find("vorrat_leer " + std::to_string(pool.failureCount())), std::string::npos) << lines[0];
}

TEST(PathQueryTest, FindPathBetweenZonesThatCannotConnectExaminesNoCell)
{
    PathfindHarness h;
    h.setFlatMap(20, 10);
    h.pathfinder.newMap();
    for (int32_t y = 0; y < 10; ++y)
        h.pathfinder.cellAt(LAYER_GROUND, 10, y)->setType(CELL_IMPASSABLE);
    // The zones must be computed after the wall is in place; they are what lets findPath reject
    // the goal without a cell search.
    h.pathfinder.calculateZones();
    EXPECT_EQ(h.pathfinder.findPath(nullptr, GROUND_MOVER, at(2, 5), at(17, 5)), nullptr);
    const PathfindStatistics& statistics = h.pathfinder.getStatistics();
    EXPECT_EQ(statistics.kinds[PATHFIND_QUERY_PATH].count, 1u);
    EXPECT_EQ(statistics.kinds[PATHFIND_QUERY_PATH].cells, 0.0);
    EXPECT_EQ(statistics.freeAtStartCount, 0u) << "the cell search never started";
}

TEST(PathQueryTest, ASecondFailureToTheSameGoalWithin300FramesCountsAsRepeated)
{
    PathfindHarness h;
    h.setFlatMap(20, 10);
    h.pathfinder.newMap();
    // A downhill-only mover on ground that rises eastward never gets east: the search runs dry.
    h.logic.terrain.height = [](float x, float) { return x; };
    Object* trooper = h.place("Trooper", 25.0f, 55.0f);
    // The second field makes the mover downhill-only. The terrain's height equals x, so every step
    // east is a climb.
    const PathfindMover downhill{LOCOMOTORSURFACE_GROUND, true};
    const PathfindStatistics& statistics = h.pathfinder.getStatistics();
    // The first failure to (15,5) is new; the second, in the same frame and to the same cell, is
    // the repeated one. Both count as failures.
    EXPECT_EQ(h.pathfinder.internalFindPath(trooper, downhill, at(2, 5), at(15, 5)), nullptr);
    EXPECT_EQ(h.pathfinder.internalFindPath(trooper, downhill, at(2, 5), at(15, 5)), nullptr);
    EXPECT_EQ(statistics.pathFailures, 2u);
    EXPECT_EQ(statistics.repeatedFailures, 1u);
    EXPECT_EQ(h.pathfinder.internalFindPath(trooper, downhill, at(2, 5), at(16, 5)), nullptr);
    EXPECT_EQ(statistics.repeatedFailures, 1u) << "another goal cell is a new failure";
    // Exactly 300 frames after the failure to (16,5) still counts as repeated: the limit is
    // inclusive.
    for (int i = 0; i < 300; ++i)
        h.logic.runFrame();
    EXPECT_EQ(h.pathfinder.internalFindPath(trooper, downhill, at(2, 5), at(16, 5)), nullptr);
    EXPECT_EQ(statistics.repeatedFailures, 2u) << "300 frames later";
    // Counted from the latest failure to (16,5), this is one frame beyond the limit, so the
    // repeated count stays at 2.
    for (int i = 0; i < 301; ++i)
        h.logic.runFrame();
    EXPECT_EQ(h.pathfinder.internalFindPath(trooper, downhill, at(2, 5), at(16, 5)), nullptr);
    EXPECT_EQ(statistics.repeatedFailures, 2u) << "301 frames later";
}

TEST(PathQueryTest, FindClosestPathIntoAnEnclosureEndsAtTheBestReachableCell)
{
    PathfindHarness h;
    h.setFlatMap(30, 30);
    h.pathfinder.newMap();
    // A closed ring around (20..24, 10..14) with the goal inside.
    for (int32_t x = 19; x <= 25; ++x)
        for (int32_t y = 9; y <= 15; ++y)
            if (x == 19 || x == 25 || y == 9 || y == 15)
                h.pathfinder.cellAt(LAYER_GROUND, x, y)->setType(CELL_IMPASSABLE);
    // Needed after the ring is drawn, so that the zones know its inside is cut off.
    h.pathfinder.calculateZones();
    // The unit stands in cell (3,12), in the goal's row and west of the ring.
    Object* trooper = h.place("Trooper", 35.0f, 125.0f);
    const ICoord2D goal{22, 12};
    for (const float weight : {0.0f, 1.0f}) {
        // findClosestPath writes the point it settled on back into its goal argument, so each
        // weight needs a fresh copy of the goal.
        Coord3D to = at(goal.x, goal.y);
        Path* path = h.pathfinder.findClosestPath(trooper, GROUND_MOVER, *trooper->getPosition(), to, false, weight);
        ASSERT_NE(path, nullptr) << weight;
        const ICoord2D end{cellCoordinate(to.x), cellCoordinate(to.y)};
        EXPECT_EQ(to.x, static_cast<float>(end.x) * 10.0f + 5.0f) << "the goal moves to the cell's centre";
        EXPECT_EQ(pathCells(*path).back(), end);
        // The squared distance in cells. (26,12) gives 16, and so does (18,12) on the near side,
        // so without weight either side of the ring is an equal answer.
        const int32_t reached = (end.x - goal.x) * (end.x - goal.x) + (end.y - goal.y) * (end.y - goal.y);
        if (weight == 0.0f) {
            // Without cost weight the nearest cell outside the ring wins: two cells from the goal.
            EXPECT_EQ(reached, (26 - goal.x) * (26 - goal.x)) << end.x << "," << end.y << h.picture();
        } else {
            // With weight, the route's cost counts: the chosen cell lies on the unit's side of the ring.
            EXPECT_LT(end.x, 19) << end.x << "," << end.y;
        }
        delete path;
    }
    EXPECT_EQ(h.pathfinder.getStatistics().kinds[PATHFIND_QUERY_CLOSEST].count, 2u);
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE - 1)
        << "only the unit's position reservation keeps a record";
}

TEST(PathQueryTest, PatchPathRoutesAroundABlockedNodeAndKeepsTheClearTail)
{
    PathfindHarness h;
    h.setFlatMap(30, 10);
    h.pathfinder.newMap();
    // Different teams make the cart an enemy. The trooper starts in cell (2,5), so the straight
    // path along row 5 has (5,5) as its fourth cell.
    Object* trooper = h.place("Trooper", 25.0f, 55.0f, 0.0f, h.teamOf(1));
    Object* cart = h.place("Cart", 250.0f, 15.0f, 0.0f, h.teamOf(2));
    Path* path = h.pathfinder.findPath(trooper, GROUND_MOVER, *trooper->getPosition(), at(25, 5));
    ASSERT_NE(path, nullptr);
    // An enemy the trooper cannot crush stands on the path's fourth cell.
    PathfindCellInfoPool& pool = h.pathfinder.getInfoPool();
    PathfindCell* blocked = h.pathfinder.cellAt(LAYER_GROUND, 5, 5);
    // The cart itself stands elsewhere, in cell (25,1); only its ID is entered here, as both goal
    // and position, to make the cell look occupied.
    blocked->setGoalUnit(pool, cart->getID(), 5, 5);
    blocked->setPosUnit(pool, cart->getID(), 5, 5);
    // The patch is a new path beside the old one, so the test has two paths to delete.
    Path* patched = h.pathfinder.patchPath(trooper, GROUND_MOVER, *path, false);
    ASSERT_NE(patched, nullptr);
    const std::vector<ICoord2D> cells = pathCells(*patched);
    EXPECT_EQ(cells.back(), (ICoord2D{25, 5}));
    EXPECT_EQ(std::count(cells.begin(), cells.end(), ICoord2D{5, 5}), 0) << "the patch avoids the blocked cell";
    EXPECT_EQ(h.pathfinder.getStatistics().kinds[PATHFIND_QUERY_PATCH].count, 1u);
    delete patched;
    // The reservations were made by hand and so have to be taken back by hand.
    blocked->setGoalUnit(pool, INVALID_ID, 5, 5);
    blocked->setPosUnit(pool, INVALID_ID, 5, 5);
    delete path;
}

TEST(PathQueryTest, FindSafePathLeavesBothThreatsBehind)
{
    PathfindHarness h;
    h.setFlatMap(30, 30);
    h.pathfinder.newMap();
    Object* trooper = h.place("Trooper", 155.0f, 155.0f);
    // The trooper starts about 10 units from each threat, one to the west and one to the east,
    // well inside both radii of 60, so staying put cannot pass.
    const Coord3D threatA{145.0f, 155.0f, 0.0f};
    const Coord3D threatB{165.0f, 150.0f, 0.0f};
    Path* path = h.pathfinder.findSafePath(trooper, GROUND_MOVER, threatA, threatB, 60.0f);
    ASSERT_NE(path, nullptr);
    const Coord3D end = path->getLastNode()->getPosition();
    for (const Coord3D& threat : {threatA, threatB})
        EXPECT_GT(std::hypot(end.x - threat.x, end.y - threat.y), 60.0f);
    delete path;
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE - 1)
        << "only the unit's position reservation keeps a record";
}

TEST(PathStatisticsTest, LinesWithoutQueriesAndNestedQueries)
{
    PathfindHarness h;
    std::vector<std::string> lines = h.pathfinder.statisticsLines();
    ASSERT_EQ(lines.size(), 1u) << "a queue that never held a request writes no line";
    EXPECT_EQ(lines[0], "PFADSUCHE_ARTEN sichtlinie 0 schritte 0 abbrueche 0 vorrat_leer 0 pfad_fehlschlaege 0 "
                        "davon_vorrat_leer 0 wiederholt 0 frei_beim_start mittel 0 kleinste 0 frei_bei_vorrat_leer 0");
    // Filled beforehand, so the empty result shows that the call really wrote the terminator.
    char queue[64] = "x";
    h.pathfinder.getStatistics().formatQueueStatistics(queue, sizeof(queue));
    EXPECT_STREQ(queue, "");

    h.setFlatMap(30, 30);
    h.pathfinder.newMap();
    Path* path = h.pathfinder.findPath(nullptr, GROUND_MOVER, at(2, 2), at(25, 27));
    ASSERT_NE(path, nullptr);
    delete path;
    const PathfindStatistics& statistics = h.pathfinder.getStatistics();
    EXPECT_EQ(statistics.kinds[PATHFIND_QUERY_PATH].count, 1u);
    // A query started within another is not counted under its own kind, so one findPath gives one
    // count in total.
    EXPECT_EQ(statistics.kinds[PATHFIND_QUERY_HIERARCHICAL].count, 0u) << "the block search ran inside findPath";
    EXPECT_GT(statistics.kinds[PATHFIND_QUERY_PATH].cells, 0.0);
    lines = h.pathfinder.statisticsLines();
    // rfind with position 0 can match only at the very start, which makes it a test of the line's
    // beginning.
    EXPECT_EQ(lines[0].rfind("PFADSUCHE_ARTEN pfad 1 zellen ", 0), 0u) << lines[0];

    // A bounded buffer cuts the line instead of overrunning it.
    char small[20];
    // 20 bytes hold 19 characters and the terminator: the 15 of the first word, a space and the
    // first three letters of the kind's name.
    statistics.formatKindStatistics(small, sizeof(small), 0);
    EXPECT_STREQ(small, "PFADSUCHE_ARTEN pfa");
}

} // namespace
