// The partition against brute force: 2,000 and 10,000 objects on a 5,000 x 5,000 map with cells of
// 40. Closest-object and near-position queries at radius 100, 300 and 1,000 against a scan over all
// objects (set-up asserts both give the same answers); the contact pass for 1,000 moving of 10,000
// objects against testing those 1,000 with every object; the sighting of 500 units crossing one
// cell per frame. After the runs a table gives the ratios and each frame cost as a share of the
// 16.7 ms logic frame (the logic must run 10,000 objects at 30 Hz in half a core).
#include "Tests/Support/PartitionTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace Tests;

// Builds a map of randomly but repeatably placed objects, then times the partition grid and plain
// loops on the same questions. The benchmarks share one cached world, which is rebuilt when a
// different object count is asked for and checks its answers as it is built, outside the timed
// loops. The last three benchmarks change the 10,000-object world they share by moving objects or
// adding scouts, so later runs start from what earlier ones left. The reporter gathers processor
// times by benchmark name while the library runs, and the table looks them up by those same names
// afterwards.
constexpr float MAP_SIZE = 5000.0f;
constexpr float CELL_SIZE = 40.0f;
// A 30 Hz frame lasts 33.3 ms, and half a core of it is 16.7 ms, the same length as one frame at
// 60 Hz.
constexpr float FRAME_MS = 1000.0f / 60.0f;

// Only the Scout is given sight ranges; 150 units is 3.75 cells of 40. Both types share the same
// radius of 5, so two of them overlap when their centres are less than 10 apart.
const char* const TYPES = "Object Dot\n  KindOf = VEHICLE\n  Geometry = SPHERE\n  GeometryMajorRadius = 5\nEnd\n"
                          "Object Scout\n  KindOf = VEHICLE\n  Geometry = SPHERE\n  GeometryMajorRadius = 5\n"
                          "  VisionRange = 150\n  ShroudClearingRange = 150\nEnd\n";

// A fixed sequence of positions on the map.
class Positions {
public:
    explicit Positions(uint32_t seed) : m_state(seed) {}
    float next()
    {
        // The unsigned state wraps at 32 bits, which is well defined, so one seed gives the same
        // positions on every run. The top 24 bits, which a float holds exactly, are divided by
        // 2^24 to give a fraction from 0 to just below 1. For example, a state of 0x80000000 gives
        // 8388608 / 16777216 = 0.5, which is 2500 on the map.
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<float>(m_state >> 8) / 16777216.0f * MAP_SIZE;
    }

private:
    uint32_t m_state;
};

struct World {
    explicit World(int count)
    {
        fixture.terrain.boundary = {{0.0f, 0.0f}, {MAP_SIZE, MAP_SIZE}};
        fixture.grid.initGrid(CELL_SIZE);
        fixture.harness.load(TYPES);
        Positions place(12345u);
        for (int i = 0; i < count; ++i) {
            // x is drawn in a statement of its own because C++ does not fix the order in which
            // function arguments are evaluated; two draws in one call could swap x and y between
            // compilers.
            const float x = place.next();
            objects.push_back(fixture.place("Dot", x, place.next()));
        }
        // Files the new objects in the grid before anything queries it.
        fixture.grid.update();
        Positions query(777u);
        for (int i = 0; i < 256; ++i) {
            const float x = query.next();
            queries.push_back({x, query.next(), 0.0f});
        }
    }

    // Distances are compared squared, which avoids a square root, and height is ignored to match
    // FROM_CENTER_2D. The limit is strict: at radius 100 the search starts from 10000, so an
    // object 60 and 80 units away (3600 + 6400) is not taken. On a tie the object placed first
    // wins, and null means nothing was in range.
    Object* bruteClosest(const Coord3D& at, float radius) const
    {
        Object* best = nullptr;
        float bestSquared = radius * radius;
        for (Object* object : objects) {
            const float dx = object->getPosition()->x - at.x, dy = object->getPosition()->y - at.y;
            const float squared = dx * dx + dy * dy;
            if (squared < bestSquared) {
                bestSquared = squared;
                best = object;
            }
        }
        return best;
    }
    // Uses the same strict 2D limit as bruteClosest and returns the objects in placement order.
    std::vector<Object*> bruteNear(const Coord3D& at, float radius) const
    {
        std::vector<Object*> found;
        for (Object* object : objects) {
            const float dx = object->getPosition()->x - at.x, dy = object->getPosition()->y - at.y;
            if (dx * dx + dy * dy < radius * radius)
                found.push_back(object);
        }
        return found;
    }
    // The unique_ptr deletes the iterator on return. Results are copied into a vector just as
    // bruteNear does, so both timings include that cost.
    std::vector<Object*> gridNear(const Coord3D& at, float radius)
    {
        std::unique_ptr<SimpleObjectIterator> near(
            fixture.grid.iterateObjectsNearPosition(at, radius, FROM_CENTER_2D, nullptr, ITER_FASTEST));
        std::vector<Object*> found;
        for (Object* object = near->first(); object != nullptr; object = near->next())
            found.push_back(object);
        return found;
    }
    // Both searches give the same answers at every query point, else the program stops.
    void checkAnswers(float radius)
    {
        for (const Coord3D& at : queries) {
            // Pointers are compared, so both searches must pick the same object, not merely one at
            // the same distance.
            if (fixture.grid.closestObjectToPosition(at, radius, FROM_CENTER_2D, nullptr) != bruteClosest(at, radius)) {
                std::fprintf(stderr, "closest object differs at radius %.0f\n", radius);
                std::abort();
            }
            std::vector<Object*> grid = gridNear(at, radius), brute = bruteNear(at, radius);
            // The two lists may come in different orders; sorting by object ID makes the
            // comparison depend on their contents alone.
            const auto byId = [](const Object* a, const Object* b) { return a->getID() < b->getID(); };
            std::sort(grid.begin(), grid.end(), byId);
            std::sort(brute.begin(), brute.end(), byId);
            if (grid != brute) {
                std::fprintf(stderr, "near-position lists differ at radius %.0f\n", radius);
                std::abort();
            }
        }
    }

    // Declared first, so it is built before the constructor body uses it and destroyed after the
    // vectors, which hold plain pointers and delete nothing.
    PartitionFixture fixture{CELL_SIZE};
    std::vector<Object*> objects;
    std::vector<Coord3D> queries;
};

// One world at a time: the harness owns the engine's slots.
World& world(int count)
{
    static std::unique_ptr<World> current;
    static int currentCount = 0;
    // The library may call a benchmark function several times while it settles on an iteration
    // count, so the world is kept between calls. The count must be above 0, since 0 matches the
    // starting value and nothing would be built. A change of count invalidates references and
    // object pointers taken from the earlier world.
    if (currentCount != count) {
        // The old world must be gone before the new one is constructed; assigning alone would
        // build the new one while the old still held the engine's slots.
        current.reset();
        current = std::make_unique<World>(count);
        currentCount = count;
        for (float radius : {100.0f, 300.0f, 1000.0f})
            current->checkAnswers(radius);
    }
    return *current;
}

void BM_GridClosest(benchmark::State& state)
{
    World& w = world(static_cast<int>(state.range(0)));
    const auto radius = static_cast<float>(state.range(1));
    std::size_t i = 0;
    // The index cycles through the 256 query points, so the time is an average over many places,
    // and DoNotOptimize stops the compiler from dropping the unused result.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            w.fixture.grid.closestObjectToPosition(w.queries[i++ % w.queries.size()], radius, FROM_CENTER_2D, nullptr));
}

void BM_BruteClosest(benchmark::State& state)
{
    World& w = world(static_cast<int>(state.range(0)));
    const auto radius = static_cast<float>(state.range(1));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.bruteClosest(w.queries[i++ % w.queries.size()], radius));
}

void BM_GridNear(benchmark::State& state)
{
    World& w = world(static_cast<int>(state.range(0)));
    const auto radius = static_cast<float>(state.range(1));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.gridNear(w.queries[i++ % w.queries.size()], radius));
}

void BM_BruteNear(benchmark::State& state)
{
    World& w = world(static_cast<int>(state.range(0)));
    const auto radius = static_cast<float>(state.range(1));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.bruteNear(w.queries[i++ % w.queries.size()], radius));
}

void queryArguments(benchmark::internal::Benchmark* bench)
{
    // The argument order fixes the run names, such as BM_GridClosest/2000/100, which printTable
    // puts together again; change both together.
    for (int count : {2000, 10000})
        for (int radius : {100, 300, 1000})
            bench->Args({count, radius});
}
BENCHMARK(BM_GridClosest)->Apply(queryArguments);
BENCHMARK(BM_BruteClosest)->Apply(queryArguments);
BENCHMARK(BM_GridNear)->Apply(queryArguments);
BENCHMARK(BM_BruteNear)->Apply(queryArguments);

// 1,000 of the 10,000 objects step 3 units; one update re-files them and tests their contacts.
void BM_ContactPass(benchmark::State& state)
{
    World& w = world(10000);
    float step = 3.0f;
    for (auto _ : state) {
        for (std::size_t i = 0; i < 1000; ++i) {
            // Every tenth object moves, from index 0 to 9990, so the world needs at least 9,991
            // objects.
            Object* object = w.objects[i * 10];
            const Coord3D at = *object->getPosition();
            object->setPosition({at.x + step, at.y, at.z});
        }
        w.fixture.grid.update();
        // Reversing the step makes the movers swing back and forth instead of drifting across the
        // map.
        step = -step;
    }
}
BENCHMARK(BM_ContactPass)->Unit(benchmark::kMillisecond);

// The same 1,000 movers, each tested against every object with the same pair test.
void BM_ContactAllPairs(benchmark::State& state)
{
    World& w = world(10000);
    for (auto _ : state) {
        int touching = 0;
        for (std::size_t i = 0; i < 1000; ++i) {
            const Object* mover = w.objects[i * 10];
            // Each iteration makes 1,000 x 9,999 = 9,999,000 pair tests; a touching pair of two
            // movers is counted from both sides.
            for (const Object* other : w.objects)
                if (other != mover)
                    touching += w.fixture.grid.geometriesCollide(*mover->getPosition(), mover->getGeometryInfo(), 0.0f,
                                                                 *other->getPosition(), other->getGeometryInfo(), 0.0f);
        }
        benchmark::DoNotOptimize(touching);
    }
}
BENCHMARK(BM_ContactAllPairs)->Unit(benchmark::kMillisecond);

// 500 scouts (vision 150) each cross one cell per frame among the 10,000 objects.
void BM_SightingCrossingCells(benchmark::State& state)
{
    World& w = world(10000);
    // Kept across calls so that repeated calls do not add another 500 scouts each time. The
    // pointers belong to the 10,000-object world and hold only while it stands, so no benchmark
    // that asks for another count may run between calls. The scouts are not in the world's objects
    // list.
    static std::vector<Object*> scouts;
    if (scouts.empty()) {
        Positions place(4242u);
        for (int i = 0; i < 500; ++i) {
            // Scaling x keeps the starting places below 4,500, leaving 500 units, or 12.5 cells,
            // before the right edge for the step of 40.
            const float x = place.next() * 0.9f;
            scouts.push_back(w.fixture.place("Scout", x, place.next()));
        }
        w.fixture.grid.update();
    }
    float step = CELL_SIZE;
    for (auto _ : state) {
        for (Object* scout : scouts) {
            const Coord3D at = *scout->getPosition();
            scout->setPosition({at.x + step, at.y, at.z});
        }
        // Gives each iteration its own logic frame number before the update runs.
        w.fixture.harness.logic.setFrame(w.fixture.harness.logic.getFrame() + 1);
        w.fixture.grid.update();
        step = -step;
    }
}
BENCHMARK(BM_SightingCrossingCells)->Unit(benchmark::kMillisecond);

// Keeps every run's processor time per iteration (nanoseconds) by name: on a shared machine the
// wall-clock time also counts the waits for a processor.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregate rows such as means are skipped, as are runs without iterations, which would
        // divide by zero. The accumulated time is in seconds over all iterations: 0.5 s over 1,000
        // iterations is stored as 500,000 ns, whatever display unit the benchmark chose.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.cpu_accumulated_time * 1.0e9 / static_cast<double>(run.iterations);
        // Passes the runs on so the usual console output still appears.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void printTable(const std::map<std::string, double>& times)
{
    // A benchmark left out by a command-line filter yields 0, and the ratios below then print 0
    // instead of dividing by it.
    const auto time = [&](const std::string& name) {
        const auto found = times.find(name);
        return found != times.end() ? found->second : 0.0;
    };
    std::printf("\nPartition against brute force (same answers asserted in set-up)\n");
    std::printf("%8s %7s | %12s %12s %7s | %12s %12s %7s\n", "objects", "radius", "closest ns", "brute ns", "ratio",
                "near ns", "brute ns", "ratio");
    for (int count : {2000, 10000})
        for (int radius : {100, 300, 1000}) {
            const std::string args = "/" + std::to_string(count) + "/" + std::to_string(radius);
            const double closest = time("BM_GridClosest" + args), bruteClosest = time("BM_BruteClosest" + args);
            const double near = time("BM_GridNear" + args), bruteNear = time("BM_BruteNear" + args);
            // The ratio is brute force over grid, so a value above 1 means the grid is faster.
            std::printf("%8d %7d | %12.0f %12.0f %6.1fx | %12.0f %12.0f %6.1fx\n", count, radius, closest, bruteClosest,
                        closest > 0 ? bruteClosest / closest : 0.0, near, bruteNear, near > 0 ? bruteNear / near : 0.0);
        }
    // Nanoseconds to milliseconds.
    const double contacts = time("BM_ContactPass") / 1.0e6, allPairs = time("BM_ContactAllPairs") / 1.0e6;
    const double sighting = time("BM_SightingCrossingCells") / 1.0e6;
    std::printf(
        "\nContact pass, 1,000 moving of 10,000: %.3f ms (%.1f%% of a %.1f ms frame); all pairs %.3f ms (%.1fx)\n",
        contacts, 100.0 * contacts / FRAME_MS, FRAME_MS, allPairs, contacts > 0 ? allPairs / contacts : 0.0);
    std::printf("Sighting, 500 units crossing a cell per frame: %.3f ms (%.1f%% of a %.1f ms frame)\n", sighting,
                100.0 * sighting / FRAME_MS, FRAME_MS);
}

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so whatever remains is reported as unrecognized
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter.times);
    benchmark::Shutdown();
    return 0;
}
