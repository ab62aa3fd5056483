// findPath against a plain A* written here (8 neighbours, octile estimate, binary heap, passability
// from validMovementPosition, no penalties) on the same grids and the same 200 start/goal pairs
// (fixed seed). Counters per map: mean and p95 microseconds and mean cells expanded of both, the
// speed ratio, and the mean path length ratio (findPath / A*) over pairs both solve; each map also
// with a unit (2 x 2, reservations on, standing and aiming at its cells' corners, where the engine
// places an even footprint), the time of findPath's three parts and the hash of every
// path (pinned by the path search identity test). On the river map (no bridges) every pair crosses
// the river: the zone answer against A*'s flood. Last, zone
// numbering on 512 x 512 (open and with blobs) and 1024 x 1024 cells (open) as a share of the 16.7 ms logic frame.
// The request queue: 300 queued requests of mixed length drained under the per-frame cell budget
// (frames, mean and worst ms per frame); findClosestPath to a walled-in goal against plain A*'s
// flood of the reachable area; 200 units queued for that walled-in goal (worst frame against a
// quarter of the logic frame, frames until all are served).
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/PathSearchMaps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
using Tests::BLOBS_512;
using Tests::MAZE_256;
using Tests::OPEN_256;
using Tests::RIVER_256;
using MapKind = Tests::PathSearchMapKind;
constexpr PathfindMover GROUND_MOVER = Tests::PATH_SEARCH_MOVER;

struct BenchGrid : Tests::PathSearchMap {
    BenchGrid(int32_t side, MapKind kind) : PathSearchMap(side, kind) {}

    // Plain A*: returns the path length in world units (negative when none) and counts expansions.
    double plainAStar(ICoord2D start, ICoord2D goal, int64_t& expanded)
    {
        const std::size_t count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
        g.assign(count, INT32_MAX);
        closed.assign(count, 0);
        const auto index = [&](int32_t x, int32_t y) {
            return static_cast<std::size_t>(x) * static_cast<std::size_t>(side) + static_cast<std::size_t>(y);
        };
        const auto octile = [&](int32_t x, int32_t y) {
            const int32_t dx = std::abs(x - goal.x);
            const int32_t dy = std::abs(y - goal.y);
            return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
        };
        using Entry = std::pair<int64_t, uint32_t>; // (f << 32 | counter, cell)
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        uint32_t counter = 0;
        g[index(start.x, start.y)] = 0;
        open.push({static_cast<int64_t>(octile(start.x, start.y)) << 32 | counter++,
                   static_cast<uint32_t>(index(start.x, start.y))});
        static constexpr int32_t DELTAS[8][3] = {{1, 0, 10}, {0, 1, 10},  {-1, 0, 10},  {0, -1, 10},
                                                 {1, 1, 14}, {-1, 1, 14}, {-1, -1, 14}, {1, -1, 14}};
        while (!open.empty()) {
            const std::size_t at = open.top().second;
            open.pop();
            if (closed[at] != 0)
                continue;
            closed[at] = 1;
            ++expanded;
            const int32_t x = static_cast<int32_t>(at / static_cast<std::size_t>(side));
            const int32_t y = static_cast<int32_t>(at % static_cast<std::size_t>(side));
            if (x == goal.x && y == goal.y)
                return g[at];
            for (const auto& d : DELTAS) {
                const int32_t nx = x + d[0];
                const int32_t ny = y + d[1];
                if (nx < 0 || ny < 0 || nx >= side || ny >= side || !passable(nx, ny))
                    continue;
                if (d[2] == 14 && (!passable(x + d[0], y) || !passable(x, y + d[1])))
                    continue;
                const std::size_t next = index(nx, ny);
                const int32_t cost = g[at] + d[2];
                if (closed[next] != 0 || cost >= g[next])
                    continue;
                g[next] = cost;
                open.push({static_cast<int64_t>(cost + octile(nx, ny)) << 32 | counter++, static_cast<uint32_t>(next)});
            }
        }
        return -1.0;
    }

    std::vector<int32_t> g;
    std::vector<uint8_t> closed;
};

Coord3D centre(ICoord2D cell)
{
    return Tests::cellCentre(cell);
}

// The length a unit drives: along the optimised chain.
double pathLength(const Path& path)
{
    double length = 0.0;
    for (const PathNode* node = path.getFirstNode(); node != nullptr; node = node->getNextOptimized())
        length += node->getOptimizedDistance();
    return length;
}

double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::min(values.size() - 1, values.size() * 95 / 100)];
}

double mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (const double value : values)
        sum += value;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// The parts of one findPath, run one by one the way findPath runs them: the block-level search
// (with the reachability answer before it), the cell search, and the smoothing of the path it
// built (timed again on a copy of the unsmoothed nodes). Microseconds; the path is the caller's.
struct PartTimes {
    double block = 0.0;
    double cells = 0.0;
    double smoothing = 0.0;
};

double microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

PartTimes timeParts(GridPathfinder& pathfinder, const Object* unit, const Coord3D& from, const Coord3D& to)
{
    PartTimes times;
    auto start = std::chrono::steady_clock::now();
    if (!pathfinder.isGoalReachable(GROUND_MOVER, from, to)) {
        times.block = microsecondsSince(start);
        return times;
    }
    PathfindZoneManager& zones = pathfinder.getZoneManager();
    zones.disableAllBlocks();
    if (Path* route = pathfinder.findHierarchicalPath(GridPathfinder::isHumanMover(unit), GROUND_MOVER.surfaces, from,
                                                      to, false, false))
        delete route;
    else
        zones.enableAllBlocks();
    times.block = microsecondsSince(start);
    start = std::chrono::steady_clock::now();
    Path* path = pathfinder.internalFindPath(unit, GROUND_MOVER, from, to);
    const double search = microsecondsSince(start);
    if (path != nullptr) {
        Path copy;
        for (const PathNode* node = path->getFirstNode(); node != nullptr; node = node->getNext()) {
            copy.appendNode(node->getPosition(), node->getLayer());
            copy.getLastNode()->setCanOptimize(node->getCanOptimize());
        }
        start = std::chrono::steady_clock::now();
        copy.optimize(pathfinder, unit, GROUND_MOVER.surfaces, false);
        times.smoothing = microsecondsSince(start);
    }
    times.cells = std::max(0.0, search - times.smoothing);
    delete path;
    return times;
}

// Counters per map, with and without a unit (a 2 x 2 crusher reserving its position and goal, both
// at cell corners):
// findPath's and plain A*'s mean and p95 microseconds and mean cells, the speed ratio, the path
// length ratio, the mean microseconds of the three parts of findPath (block-level search, cell
// search, smoothing) and their shares of the three together, and the path hash of all 200 pairs
// (two 32-bit halves).
void BM_FindPathAgainstPlainAStar(benchmark::State& state)
{
    const auto kind = static_cast<MapKind>(state.range(0));
    const bool withUnit = state.range(1) != 0;
    BenchGrid grid(Tests::pathSearchMapSide(kind), kind);
    std::vector<double> ours;
    std::vector<double> theirs;
    PartTimes parts;
    double ourCells = 0.0;
    double theirCells = 0.0;
    double lengthRatio = 0.0;
    int32_t bothSolved = 0;
    int32_t ourFound = 0;
    int32_t theirFound = 0;
    uint64_t hash = Tests::PATH_HASH_START;
    const int32_t failedTakesBefore = grid.h.pathfinder.getInfoPool().failureCount();
    for (auto _ : state) {
        ours.clear();
        theirs.clear();
        parts = PartTimes{};
        ourCells = theirCells = lengthRatio = 0.0;
        bothSolved = ourFound = theirFound = 0;
        hash = Tests::PATH_HASH_START;
        for (const auto& [from, to] : grid.pairs) {
            Object* unit = withUnit ? &grid.unit() : nullptr;
            const Coord3D start = unit != nullptr ? grid.unitPosition(from) : centre(from);
            const Coord3D goal = unit != nullptr ? grid.unitPosition(to) : centre(to);
            if (unit != nullptr) {
                unit->setPosition(start);
                grid.h.pathfinder.updateObjectCells(*unit, start);
                grid.h.pathfinder.reserveGoalCells(*unit, goal, LAYER_GROUND);
            }
            const double cellsBefore = grid.h.pathfinder.getStatistics().cellsExamined;
            const auto t0 = std::chrono::steady_clock::now();
            Path* path = grid.h.pathfinder.findPath(unit, GROUND_MOVER, start, goal);
            const auto t1 = std::chrono::steady_clock::now();
            ourCells += grid.h.pathfinder.getStatistics().cellsExamined - cellsBefore;
            const PartTimes part = timeParts(grid.h.pathfinder, unit, start, goal);
            parts.block += part.block;
            parts.cells += part.cells;
            parts.smoothing += part.smoothing;
            if (unit != nullptr)
                grid.h.pathfinder.removeUnitReservations(*unit);
            int64_t expanded = 0;
            const auto t2 = std::chrono::steady_clock::now();
            const double reference = grid.plainAStar(from, to, expanded);
            const auto t3 = std::chrono::steady_clock::now();
            theirCells += static_cast<double>(expanded);
            ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            theirs.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
            ourFound += path != nullptr ? 1 : 0;
            theirFound += reference >= 0.0 ? 1 : 0;
            if (path != nullptr && reference > 0.0) {
                lengthRatio += pathLength(*path) / reference;
                ++bothSolved;
            }
            hash = Tests::hashPath(hash, path);
            delete path;
        }
    }
    const double pairs = static_cast<double>(grid.pairs.size());
    state.counters["findPath_mean_us"] = mean(ours);
    state.counters["findPath_p95_us"] = percentile95(ours);
    state.counters["findPath_cells"] = ourCells / pairs;
    state.counters["astar_mean_us"] = mean(theirs);
    state.counters["astar_p95_us"] = percentile95(theirs);
    state.counters["astar_cells"] = theirCells / pairs;
    state.counters["speedup"] = mean(ours) > 0.0 ? mean(theirs) / mean(ours) : 0.0;
    state.counters["length_ratio"] = bothSolved > 0 ? lengthRatio / bothSolved : 0.0;
    state.counters["found"] = ourFound;
    state.counters["astar_found"] = theirFound;
    const double partSum = parts.block + parts.cells + parts.smoothing;
    state.counters["block_us"] = parts.block / pairs;
    state.counters["cells_us"] = parts.cells / pairs;
    state.counters["smooth_us"] = parts.smoothing / pairs;
    state.counters["block_share"] = partSum > 0.0 ? parts.block / partSum : 0.0;
    state.counters["cells_share"] = partSum > 0.0 ? parts.cells / partSum : 0.0;
    state.counters["smooth_share"] = partSum > 0.0 ? parts.smoothing / partSum : 0.0;
    state.counters["hash_hi"] = static_cast<double>(hash >> 32);
    state.counters["hash_lo"] = static_cast<double>(hash & 0xFFFFFFFFu);
    // Record takes refused by the full pool: searches that ran out of their 30,000 records.
    state.counters["failed_takes"] = grid.h.pathfinder.getInfoPool().failureCount() - failedTakesBefore;
}
BENCHMARK(BM_FindPathAgainstPlainAStar)
    ->ArgNames({"map", "unit"})
    ->ArgsProduct({{OPEN_256, BLOBS_512, MAZE_256, RIVER_256}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_CalculateZones(benchmark::State& state)
{
    BenchGrid grid(static_cast<int32_t>(state.range(0)), static_cast<MapKind>(state.range(1)));
    for (auto _ : state)
        grid.h.pathfinder.calculateZones();
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAME_SECONDS,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalculateZones)
    ->ArgNames({"side", "map"})
    ->Args({512, OPEN_256})
    ->Args({512, BLOBS_512})
    ->Args({1024, OPEN_256})
    ->Unit(benchmark::kMillisecond);

// --- Request queue ---

constexpr double QUARTER_FRAME_MS = 1000.0 * FRAME_SECONDS / 4.0;

// Units of the bench grid whose queued request runs `compute` (the unit and its index).
struct QueuedUnits {
    QueuedUnits(BenchGrid& grid, int32_t count, const std::function<void(Object&, int32_t)>& compute) : grid(grid)
    {
        const float extent = static_cast<float>(grid.side) * 10.0f;
        grid.h.logic.terrain.boundary = Region2D{{0.0f, 0.0f}, {extent, extent}};
        for (int32_t i = 0; i < count; ++i) {
            const ICoord2D at = grid.pairs[static_cast<std::size_t>(i) % grid.pairs.size()].first;
            Object* unit = grid.h.place("Buggy", centre(at).x, centre(at).y);
            units.push_back(unit);
            dynamic_cast<Tests::TestAIUpdate*>(unit->getAI())->onComputeQueuedPath = [&compute, unit, i] {
                compute(*unit, i);
            };
        }
    }
    // Queues every unit, then runs frames until the queue is empty: frames, mean and worst ms of
    // the thread's processor time (what the frame costs on a machine of its own), and the worst
    // wall-clock frame.
    void drain(benchmark::State& state)
    {
        GridPathfinder& pathfinder = grid.h.pathfinder;
        int32_t frames = 0;
        double total = 0.0;
        double worst = 0.0;
        double worstWall = 0.0;
        const uint32_t servedBefore = pathfinder.getStatistics().requestsServed;
        for (Object* unit : units)
            pathfinder.queueForPath(unit->getID());
        while (pathfinder.queueLength() > 0) {
            const double cpu0 = threadMilliseconds();
            const auto t0 = std::chrono::steady_clock::now();
            pathfinder.processPathfindQueue();
            const double wall =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            const double ms = threadMilliseconds() - cpu0;
            total += ms;
            worst = std::max(worst, ms);
            worstWall = std::max(worstWall, wall);
            ++frames;
        }
        state.counters["frames"] = frames;
        state.counters["mean_frame_ms"] = frames > 0 ? total / frames : 0.0;
        state.counters["worst_frame_ms"] = worst;
        state.counters["worst_wall_frame_ms"] = worstWall;
        state.counters["served"] = pathfinder.getStatistics().requestsServed - servedBefore;
    }
    static double threadMilliseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
    }
    BenchGrid& grid;
    std::vector<Object*> units;
};

void BM_QueueDrainMixedRequests(benchmark::State& state)
{
    BenchGrid grid(256, BLOBS_512);
    // Requests 200 and more run the pairs backwards.
    const std::function<void(Object&, int32_t)> compute = [&grid](Object& unit, int32_t i) {
        const auto& [from, to] = grid.pairs[static_cast<std::size_t>(i) % grid.pairs.size()];
        const ICoord2D goal = i < static_cast<int32_t>(grid.pairs.size()) ? to : from;
        delete grid.h.pathfinder.findPath(&unit, GROUND_MOVER, *unit.getPosition(), centre(goal));
    };
    QueuedUnits queued(grid, 300, compute);
    for (auto _ : state)
        queued.drain(state);
}
BENCHMARK(BM_QueueDrainMixedRequests)->Iterations(1)->Unit(benchmark::kMillisecond);

// A goal walled in at the middle of the open map; the zones know it cannot be reached.
ICoord2D wallInGoal(BenchGrid& grid)
{
    const ICoord2D goal{grid.side / 2, grid.side / 2};
    for (int32_t x = goal.x - 4; x <= goal.x + 4; ++x)
        for (int32_t y = goal.y - 4; y <= goal.y + 4; ++y)
            if (std::max(std::abs(x - goal.x), std::abs(y - goal.y)) == 4)
                grid.h.pathfinder.cellAt(LAYER_GROUND, x, y)->setType(CELL_IMPASSABLE);
    grid.h.pathfinder.calculateZones();
    return goal;
}

void BM_ClosestPathToUnreachableGoal(benchmark::State& state)
{
    BenchGrid grid(256, OPEN_256);
    const ICoord2D goal = wallInGoal(grid);
    Object* unit = grid.h.place("Buggy", 5.0f, 5.0f);
    constexpr int32_t QUERIES = 20;
    std::vector<double> ours;
    std::vector<double> theirs;
    int32_t found = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < QUERIES; ++i) {
            const ICoord2D from = grid.pairs[static_cast<std::size_t>(i)].first;
            unit->setPosition(centre(from));
            Coord3D to = centre(goal);
            const auto t0 = std::chrono::steady_clock::now();
            Path* path = grid.h.pathfinder.findClosestPath(unit, GROUND_MOVER, centre(from), to, false, 0.5f);
            const auto t1 = std::chrono::steady_clock::now();
            found += path != nullptr ? 1 : 0;
            delete path;
            int64_t expanded = 0;
            const auto t2 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(grid.plainAStar(from, goal, expanded));
            const auto t3 = std::chrono::steady_clock::now();
            ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            theirs.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        }
    }
    state.counters["closest_mean_us"] = mean(ours);
    state.counters["astar_flood_mean_us"] = mean(theirs);
    state.counters["speedup"] = mean(ours) > 0.0 ? mean(theirs) / mean(ours) : 0.0;
    state.counters["speedup_goal"] = 10.0;
    state.counters["found"] = found;
}
BENCHMARK(BM_ClosestPathToUnreachableGoal)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_QueueCrowdToUnreachableGoal(benchmark::State& state)
{
    BenchGrid grid(256, OPEN_256);
    const ICoord2D goal = wallInGoal(grid);
    const std::function<void(Object&, int32_t)> compute = [&grid, goal](Object& unit, int32_t) {
        Coord3D to = centre(goal);
        delete grid.h.pathfinder.findClosestPath(&unit, GROUND_MOVER, *unit.getPosition(), to, false, 0.5f);
    };
    QueuedUnits queued(grid, 200, compute);
    for (auto _ : state)
        queued.drain(state);
    state.counters["budget_ms"] = QUARTER_FRAME_MS;
}
BENCHMARK(BM_QueueCrowdToUnreachableGoal)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
