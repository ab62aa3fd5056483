// The transport helicopter's save blocks: any bytes loaded as its AI module or as its state machine,
// on a helicopter in the middle of a combat drop with two ropes in use, must load or be refused with
// a save code, a transfer status or an engine error code, never crash or leave a flight status or a
// rope count outside their ranges. A load that succeeds runs a few frames, a checksum and a save.
//
// The first input byte chooses: bit 1 picks the block (module, machine); bit 0 even, the next two
// bytes give how much of a valid block (the drop of the save tests) comes before the rest of the
// input; odd, the bytes are the whole block. The world is set up once per process.
#include "Fuzz/Support/AircraftBlockLoad.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/GameLogic/Object/Update/ChinookAIStates.h"
#include "GameEngine/GameLogic/Object/Update/ChinookAIUpdate.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TransportHelicopterFixtures.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

enum Block : std::size_t { MODULE_BLOCK = 0, MACHINE_BLOCK = 1, BLOCK_COUNT = 2 };

const char* const AI_LINES = "    RopeName = Rope\n    NumRopes = 2\n    WaitForRopesToDrop = No\n"
                             "    PerRopeDelayMin = 300\n    PerRopeDelayMax = 300\n";

// A helicopter over its drop point with four troopers, two of them on the ropes.
ChinookAIUpdate& dropping(TransportHelicopterWorld& world)
{
    ChinookAIUpdate& ai = world.helicopter(300.0f, 300.0f, 40.0f, 4);
    TransportHelicopterWorld::dropAt(ai, 300.0f, 300.0f);
    world.runUntil(ai, CHINOOK_COMBAT_DROP, 30);
    world.runner.run(2);
    return ai;
}

const std::array<std::vector<uint8_t>, BLOCK_COUNT>& validBlocks()
{
    static const auto blocks = Fuzz::blocksSavedFrom(TransportHelicopterWorld(AI_LINES), [](auto& world) {
        ChinookAIUpdate& ai = dropping(world);
        return std::array<std::vector<uint8_t>, BLOCK_COUNT>{
            Fuzz::savedBytes([&](Xfer& xfer) { ai.xfer(xfer); }),
            Fuzz::savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(ai.getStateMachine()); }),
        };
    });
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::aircraftBlockInput(data, size, &validBlocks, [](std::size_t block, const std::vector<uint8_t>& bytes) {
        static std::unique_ptr<TransportHelicopterWorld> world = std::make_unique<TransportHelicopterWorld>(AI_LINES);
        // A fresh helicopter: a loaded game's states start with no ropes.
        ChinookAIUpdate& ai = world->helicopter(300.0f, 300.0f, 40.0f, 4);
        Fuzz::loadAircraftBlock(world->runner, ai, block == MODULE_BLOCK ? nullptr : ai.getStateMachine(), bytes, [&] {
            if (ai.getFlightStatus() < CHINOOK_TAKING_OFF || ai.getFlightStatus() > CHINOOK_LANDED)
                __builtin_trap();
            const int32_t ropes = chinookRopeCount(ai.getStateMachine()->getCurrentState());
            if (ropes > 2)
                __builtin_trap();
        });
    });
}
