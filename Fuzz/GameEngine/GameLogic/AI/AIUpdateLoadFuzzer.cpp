// A unit AI module's save block: any bytes loaded into the AI module of a live unit must load or be
// refused with a save code, a transfer status or an engine error code, never crash or index its
// waypoint queue, locomotor sets or enumerations outside their ranges. A load that succeeds runs
// the post-load step (which reserves cells again), a few frames, a checksum and a save.
//
// The first input byte chooses: even, the next two bytes give how much of a valid block (a unit with
// queued waypoints, a goal, a reserved cell and a guard order) comes before the rest of the input;
// odd, the bytes are the whole block.
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ScenarioRunner.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

std::unique_ptr<ScenarioRunner> makeWorld()
{
    auto world = std::make_unique<ScenarioRunner>();
    world->loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\nEnd\n"
                          "Locomotor Wheels\n  Surfaces = GROUND\n  Speed = 40\nEnd\n");
    world->loadTypes("Object Grunt\n"
                     "  KindOf = INFANTRY\n  VisionRange = 100\n"
                     "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "  Behavior = AIUpdateInterface ModuleTag_AI\n    AutoAcquireEnemiesWhenIdle = YES\n  End\n"
                     "  Locomotor = SET_NORMAL Legs\n  Locomotor = SET_PANIC Wheels\n"
                     "End\n");
    world->setFlatMap(32, 32);
    return world;
}

const std::vector<uint8_t>& validBlock()
{
    static const std::vector<uint8_t> bytes = [] {
        std::unique_ptr<ScenarioRunner> world = makeWorld();
        Object* grunt = world->place("Grunt", 1, 53.0f, 57.0f);
        AIUpdate& ai = ScenarioRunner::ai(*grunt);
        world->run(3);
        for (int32_t i = 0; i < 5; ++i)
            ai.queueWaypoint({10.0f * static_cast<float>(i), 20.0f, 0.0f});
        ai.executeWaypointQueue();
        ai.chooseLocomotorSet(LOCOMOTORSET_PANIC);
        AICommandRecord guard(AICMD_GUARD_POSITION, CMD_FROM_SCRIPT);
        guard.position = {100.0f, 120.0f, 0.0f};
        guard.integer = 1;
        ai.dispatchCommand(guard);
        SnapshotXfer<RecordingXfer> out;
        ai.xfer(out);
        std::vector<uint8_t> saved = out.bytes();
        world->h.logic.logic.reset();
        return saved;
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, validBlock());

    static std::unique_ptr<ScenarioRunner> world = makeWorld();
    Object* grunt = world->place("Grunt", 1, 83.0f, 87.0f);
    AIUpdate& ai = ScenarioRunner::ai(*grunt);
    bool loaded = false;
    try {
        SnapshotXfer<ReplayXfer> in(bytes);
        ai.xfer(in);
        loaded = true;
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    if (loaded) {
        // As the match load does: the wake-up heap is rebuilt after the blocks are loaded.
        world->h.logic.logic.rebuildSleepyHeap({});
        ai.getStateMachine()->unlock();
        ai.loadPostProcess();
        world->run(3);
        SnapshotXfer<RecordingXfer> crc;
        ai.crc(crc);
        SnapshotXfer<RecordingXfer> out;
        ai.xfer(out);
    }
    world->h.logic.logic.reset();
    Fuzz::endSteadyLogicInput(world->h.logic);
    return 0;
}
