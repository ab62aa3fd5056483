// findPath against a plain A* written here (8 neighbours, octile estimate, binary heap, passability
// from validMovementPosition, no penalties) on the same grids and the same 200 start/goal pairs
// (fixed seed). Counters per map: mean and p95 microseconds and mean cells expanded of both, the
// speed ratio, and the mean path length ratio (findPath / A*) over pairs both solve. On the river
// map (no bridges) every pair crosses the river: the zone answer against A*'s flood. Last, zone
// numbering on 512 x 512 (open and with blobs) and 1024 x 1024 cells (open) as a share of the 16.7 ms logic frame.
// The request queue: 300 queued requests of mixed length drained under the per-frame cell budget
// (frames, mean and worst ms per frame); findClosestPath to a walled-in goal against plain A*'s
// flood of the reachable area; 200 units queued for that walled-in goal (worst frame against a
// quarter of the logic frame, frames until all are served).
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/LocomotorTemplate.h"
#include "Tests/Support/PathfindFixtures.h"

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
constexpr int PAIR_COUNT = 200;
constexpr PathfindMover GROUND_MOVER{LOCOMOTORSURFACE_GROUND, false};

enum MapKind { OPEN_256, BLOBS_512, MAZE_256, RIVER_256 };

struct BenchGrid {
    BenchGrid(int32_t side, MapKind kind) : side(side), field(side, side, 0)
    {
        h.pathfinder.setHeightMap(&field);
        h.pathfinder.newMap();
        std::mt19937 random(12345);
        const auto block = [&](int32_t x, int32_t y) {
            if (PathfindCell* cell = h.pathfinder.cellAt(LAYER_GROUND, x, y))
                cell->setType(CELL_IMPASSABLE);
        };
        if (kind == BLOBS_512) {
            // Random discs until 30 % of the cells are blocked.
            int64_t blocked = 0;
            const int64_t target = static_cast<int64_t>(side) * side * 3 / 10;
            std::vector<uint8_t> taken(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
            while (blocked < target) {
                const int32_t cx = static_cast<int32_t>(random() % static_cast<uint32_t>(side));
                const int32_t cy = static_cast<int32_t>(random() % static_cast<uint32_t>(side));
                const int32_t r = 2 + static_cast<int32_t>(random() % 9u);
                for (int32_t x = cx - r; x <= cx + r; ++x)
                    for (int32_t y = cy - r; y <= cy + r; ++y)
                        if (x >= 0 && y >= 0 && x < side && y < side && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r &&
                            taken[static_cast<std::size_t>(x) * static_cast<std::size_t>(side) + static_cast<std::size_t>(y)] == 0) {
                            taken[static_cast<std::size_t>(x) * static_cast<std::size_t>(side) + static_cast<std::size_t>(y)] = 1;
                            block(x, y);
                            ++blocked;
                        }
            }
        } else if (kind == MAZE_256) {
            // A maze of 3-cell corridors and 1-cell walls, carved depth first.
            const int32_t rooms = side / 4;
            for (int32_t x = 0; x < side; ++x)
                for (int32_t y = 0; y < side; ++y)
                    if (x % 4 == 3 || y % 4 == 3)
                        block(x, y);
            std::vector<uint8_t> seen(static_cast<std::size_t>(rooms) * static_cast<std::size_t>(rooms), 0);
            std::vector<ICoord2D> stack{{0, 0}};
            seen[0] = 1;
            while (!stack.empty()) {
                const ICoord2D room = stack.back();
                ICoord2D options[4];
                int32_t count = 0;
                for (const ICoord2D d : {ICoord2D{1, 0}, ICoord2D{-1, 0}, ICoord2D{0, 1}, ICoord2D{0, -1}}) {
                    const ICoord2D next{room.x + d.x, room.y + d.y};
                    if (next.x >= 0 && next.y >= 0 && next.x < rooms && next.y < rooms &&
                        seen[static_cast<std::size_t>(next.x * rooms + next.y)] == 0)
                        options[count++] = next;
                }
                if (count == 0) {
                    stack.pop_back();
                    continue;
                }
                const ICoord2D next = options[random() % static_cast<uint32_t>(count)];
                seen[static_cast<std::size_t>(next.x * rooms + next.y)] = 1;
                // Open the wall between the two rooms.
                for (int32_t i = 0; i < 3; ++i) {
                    const int32_t wx = next.x != room.x ? std::max(room.x, next.x) * 4 - 1 : room.x * 4 + i;
                    const int32_t wy = next.y != room.y ? std::max(room.y, next.y) * 4 - 1 : room.y * 4 + i;
                    if (PathfindCell* cell = h.pathfinder.cellAt(LAYER_GROUND, wx, wy))
                        cell->setType(CELL_CLEAR);
                }
                stack.push_back(next);
            }
        } else if (kind == RIVER_256) {
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = side / 2 - 2; x < side / 2 + 2; ++x)
                    h.pathfinder.cellAt(LAYER_GROUND, x, y)->setType(CELL_WATER);
        }
        h.pathfinder.calculateZones();
        // The same pairs for both searches: random passable cells (across the river on that map).
        while (static_cast<int32_t>(pairs.size()) < PAIR_COUNT) {
            ICoord2D a{static_cast<int32_t>(random() % static_cast<uint32_t>(side)), static_cast<int32_t>(random() % static_cast<uint32_t>(side))};
            ICoord2D b{static_cast<int32_t>(random() % static_cast<uint32_t>(side)), static_cast<int32_t>(random() % static_cast<uint32_t>(side))};
            if (kind == RIVER_256) {
                a.x = a.x % (side / 2 - 4);
                b.x = side - 1 - b.x % (side / 2 - 4);
            }
            if (passable(a.x, a.y) && passable(b.x, b.y))
                pairs.push_back({a, b});
        }
    }

    bool passable(int32_t x, int32_t y)
    {
        return h.pathfinder.validMovementPosition(false, LOCOMOTORSURFACE_GROUND, h.pathfinder.cellAt(LAYER_GROUND, x, y));
    }

    // Plain A*: returns the path length in world units (negative when none) and counts expansions.
    double plainAStar(ICoord2D start, ICoord2D goal, int64_t& expanded)
    {
        const std::size_t count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
        g.assign(count, INT32_MAX);
        closed.assign(count, 0);
        const auto index = [&](int32_t x, int32_t y) { return static_cast<std::size_t>(x) * static_cast<std::size_t>(side) + static_cast<std::size_t>(y); };
        const auto octile = [&](int32_t x, int32_t y) {
            const int32_t dx = std::abs(x - goal.x);
            const int32_t dy = std::abs(y - goal.y);
            return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
        };
        using Entry = std::pair<int64_t, uint32_t>; // (f << 32 | counter, cell)
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        uint32_t counter = 0;
        g[index(start.x, start.y)] = 0;
        open.push({static_cast<int64_t>(octile(start.x, start.y)) << 32 | counter++, static_cast<uint32_t>(index(start.x, start.y))});
        static constexpr int32_t DELTAS[8][3] = {{1, 0, 10}, {0, 1, 10}, {-1, 0, 10}, {0, -1, 10},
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

    int32_t side;
    Tests::PathfindHarness h;
    WorldHeightMap field;
    std::vector<std::pair<ICoord2D, ICoord2D>> pairs;
    std::vector<int32_t> g;
    std::vector<uint8_t> closed;
};

Coord3D centre(ICoord2D cell)
{
    return {static_cast<float>(cell.x) * 10.0f + 5.0f, static_cast<float>(cell.y) * 10.0f + 5.0f, 0.0f};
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

void BM_FindPathAgainstPlainAStar(benchmark::State& state)
{
    const auto kind = static_cast<MapKind>(state.range(0));
    BenchGrid grid(kind == BLOBS_512 ? 512 : 256, kind);
    std::vector<double> ours;
    std::vector<double> theirs;
    double ourCells = 0.0;
    double theirCells = 0.0;
    double lengthRatio = 0.0;
    int32_t bothSolved = 0;
    int32_t ourFound = 0;
    int32_t theirFound = 0;
    const int32_t failedTakesBefore = grid.h.pathfinder.getInfoPool().failureCount();
    for (auto _ : state) {
        ours.clear();
        theirs.clear();
        ourCells = theirCells = lengthRatio = 0.0;
        bothSolved = ourFound = theirFound = 0;
        for (const auto& [from, to] : grid.pairs) {
            const double cellsBefore = grid.h.pathfinder.getStatistics().cellsExamined;
            const auto t0 = std::chrono::steady_clock::now();
            Path* path = grid.h.pathfinder.findPath(nullptr, GROUND_MOVER, centre(from), centre(to));
            const auto t1 = std::chrono::steady_clock::now();
            ourCells += grid.h.pathfinder.getStatistics().cellsExamined - cellsBefore;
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
    // Record takes refused by the full pool: searches that ran out of their 30,000 records.
    state.counters["failed_takes"] = grid.h.pathfinder.getInfoPool().failureCount() - failedTakesBefore;
}
BENCHMARK(BM_FindPathAgainstPlainAStar)
    ->ArgName("map")
    ->Arg(OPEN_256)
    ->Arg(BLOBS_512)
    ->Arg(MAZE_256)
    ->Arg(RIVER_256)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_CalculateZones(benchmark::State& state)
{
    BenchGrid grid(static_cast<int32_t>(state.range(0)), static_cast<MapKind>(state.range(1)));
    for (auto _ : state)
        grid.h.pathfinder.calculateZones();
    state.counters["frame_share"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * FRAME_SECONDS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
            dynamic_cast<Tests::TestAIUpdate*>(unit->getAI())->onComputeQueuedPath = [&compute, unit, i] { compute(*unit, i); };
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
            const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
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
