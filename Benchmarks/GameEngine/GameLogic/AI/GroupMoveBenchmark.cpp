// A player's group move inside one logic frame: groupMoveToPosition for 100 and 300 members (three
// infantry to one vehicle, in a block) across a flat 512 x 512-cell map: the shared path, the
// column layout, goal adjustment and reservations. Reported as a share of the 16.7 ms logic frame.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "Tests/Support/PathfindFixtures.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;

void BM_GroupMoveToPosition(benchmark::State& state)
{
    GlobalData global;
    GlobalData* previous = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    global.groupMovesClampedToMap = false;
    {
        Tests::PathfindHarness world;
        world.setFlatMap(512, 512);
        world.pathfinder.newMap();
        const int32_t count = static_cast<int32_t>(state.range(0));
        std::vector<Object*> members;
        for (int32_t i = 0; i < count; ++i)
            members.push_back(world.place(i % 4 == 3 ? "Buggy" : "Trooper", 200.0f + 20.0f * static_cast<float>(i / 20),
                                          1000.0f + 20.0f * static_cast<float>(i % 20), 0.0f, world.teamOf(0)));
        AIGroup& group = *world.logic.ai.createGroup();
        for (Object* member : members)
            group.addMember(member);
        for (auto _ : state) {
            group.groupMoveToPosition({4600.0f, 4000.0f, 0.0f}, false, CMD_FROM_PLAYER);
            state.PauseTiming();
            for (Object* member : members)
                dynamic_cast<Tests::TestAIUpdate&>(*member->getAI()).commands.clear();
            state.ResumeTiming();
        }
        state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAME_SECONDS,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    TheWritableGlobalData = previous;
}

} // namespace

BENCHMARK(BM_GroupMoveToPosition)->ArgName("members")->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
