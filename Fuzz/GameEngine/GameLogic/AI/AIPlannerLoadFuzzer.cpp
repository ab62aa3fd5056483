// Saved games come from disk: any bytes read as the commander planner's block (versions 1 to 4: the
// input block with its records, candidates and squads, and the applied result with its counter list)
// must load or be refused with a transfer status, never crash, allocate by an unchecked count or hand
// a job a type index outside the table. A block that loads is resubmitted as after a load, its result
// is collected at its collect frame (the plan computed from the loaded records) and it is saved again.
//
// Input as Fuzz::withValidPrefix reads it; the valid block is that of a planner of player 1 saved
// with a job outstanding, over a world of player 1's rifleman and tank against player 2's bunker and
// depot.

#include "Fuzz/Support/LoadRefusal.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/GameLogic/AI/AIPlanner.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct PlannerFuzzWorld {
    PlannerFuzzWorld()
    {
        world.harness.players.setRelation(1, 2, ENEMIES);
        world.harness.players.setRelation(2, 1, ENEMIES);
        const Object* rifleman = world.harness.place("Rifleman", 1, {0, 0, 0});
        world.harness.place("Tank", 1, {30, 0, 0});
        world.harness.place("Bunker", 2, {900, 0, 0});
        world.harness.place("Depot", 2, {1200, 300, 0});
        for (const auto& [object, record] : world.harness.partition.records)
            record->shroudedStatus.fill(1);
        AIPlanner planner;
        planner.bindToPlayer(player(), 0);
        planner.setInputs({{world.type("Tank"), 700}, {world.type("Rifleman"), 100}}, 2, {rifleman->getID()},
                          {rifleman->getID()});
        for (uint32_t frame = 0; frame <= 35; ++frame)
            planner.tick(player(), frame);
        Tests::SaveMemoryXfer out;
        planner.xfer(out);
        valid = out.bytes();
    }
    Tests::FakePlayer& player() { return world.harness.players.player(1); }

    Tests::PlannerWorld world;
    std::vector<uint8_t> valid;
};

bool loads(AIPlanner& planner, const std::vector<uint8_t>& bytes)
{
    return Fuzz::loadsOrRefuses([&] {
        Tests::LoadMemoryXfer in(bytes);
        planner.xfer(in);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static PlannerFuzzWorld* world = new PlannerFuzzWorld();
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, world->valid);
    Fuzz::beginSteadyInput();
    {
        AIPlanner planner;
        planner.bindToPlayer(world->player(), 0);
        if (loads(planner, bytes)) {
            planner.restartAfterLoad();
            planner.tick(world->player(), planner.getCollectFrame());
            Tests::SaveMemoryXfer out;
            planner.xfer(out);
        }
    }
    Fuzz::endSteadyLogicInputKeepingObjects(world->world.harness);
    return 0;
}
