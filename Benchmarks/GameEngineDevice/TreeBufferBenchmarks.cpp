// The tree buffer on the recording render back end, 4,000 trees of the test pine (48 vertices,
// 16 triangles each: 3.2 of the four buffer pairs):
// - a full fill of the buffers (placement, rotation, CPU lighting, indices) against a plain copy
//   of the same vertex and index volume. Goal: at most 4 times.
// - the in-place refresh of 200 bending trees against a full fill. Goal: at least 5 times faster
//   (a ratio of at most 0.2).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/GameEngineDevice/Y3DDevice/TreeFixtures.h"

namespace {

constexpr int TREES = 4000;
constexpr int MOVING = 200;

struct Forest {
    Tests::TreeWorld world;
    std::unique_ptr<Y3DTreeDrawModuleData> data = Tests::treeData("Tree.PINE", "Oak.tga", 3);

    Forest()
    {
        world.global.terrainObjectsLighting[world.global.timeOfDay][0].diffuse = {0.6f, 0.6f, 0.5f};
        for (int i = 0; i < TREES; ++i)
            world.buffer->addTree(static_cast<DrawableID>(i + 1),
                                  Coord3D{static_cast<float>(i % 63) * 15.0f, static_cast<float>(i / 63) * 15.0f, 0.0f},
                                  1.0f, static_cast<float>(i) * 0.37f, 0.0f, data.get());
        world.showAll();
        world.buffer->fillBuffers();
        if (world.buffer->getVertexCount(3) == 0)
            std::fprintf(stderr, "the trees do not reach the fourth pair\n");
    }
};

Forest& forest()
{
    static Forest instance;
    return instance;
}

void BM_PlainCopy(benchmark::State& state)
{
    Forest& f = forest();
    // The same bytes as the fill writes into each pair, copied from one source each.
    std::vector<std::vector<uint8_t>> vertices;
    std::vector<std::vector<uint8_t>> indices;
    for (int32_t pair = 0; pair < Y3DTreeBuffer::MAX_BUFFERS; ++pair) {
        vertices.emplace_back(
            static_cast<std::size_t>(f.world.buffer->getVertexCount(pair)) * sizeof(Y3DTreeBuffer::Vertex), 1);
        indices.emplace_back(static_cast<std::size_t>(f.world.buffer->getIndexCount(pair)) * sizeof(uint16_t), 2);
    }
    for (auto _ : state) {
        for (int32_t pair = 0; pair < Y3DTreeBuffer::MAX_BUFFERS; ++pair) {
            const auto p = static_cast<std::size_t>(pair);
            if (vertices[p].empty())
                continue;
            VertexBufferLockClass vertexLock(f.world.buffer->peekVertexBuffer(pair), 0);
            IndexBufferLockClass indexLock(f.world.buffer->peekIndexBuffer(pair), 0);
            std::memcpy(vertexLock.Get_Data(), vertices[p].data(), vertices[p].size());
            std::memcpy(indexLock.Get_Index_Array(), indices[p].data(), indices[p].size());
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullFill(benchmark::State& state)
{
    Forest& f = forest();
    for (auto _ : state) {
        f.world.buffer->fillBuffers();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullFill)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RefreshMoving(benchmark::State& state)
{
    Forest& f = forest();
    f.world.buffer->fillBuffers();
    for (int i = 0; i < MOVING; ++i) {
        Y3DTreeBuffer::Tree& tree = f.world.buffer->getTree(i * (TREES / MOVING));
        tree.pushFraction = 0.5f;
        tree.pushSpeed = 0.01f;
    }
    for (auto _ : state) {
        f.world.buffer->refreshMovingTrees();
        benchmark::ClobberMemory();
    }
    for (int i = 0; i < MOVING; ++i)
        f.world.buffer->getTree(i * (TREES / MOVING)).pushSpeed = 0.0f;
}
BENCHMARK(BM_RefreshMoving)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_FullFill/repeats:5", "BM_PlainCopy/repeats:5", 4.0);
    reporter.printTimeRatio("BM_RefreshMoving/repeats:5", "BM_FullFill/repeats:5", 0.2);
    benchmark::Shutdown();
    return 0;
}
