// The airfield aircraft's save blocks: any bytes loaded as a jet AI module, as the runway machine
// or as the helicopter machine, on aircraft of a live airfield, must load or be refused with a save
// code, a transfer status or an engine error code, never crash, run a state outside the machine or
// keep an unknown flag. A load that succeeds runs a few frames, a checksum and a save.
//
// The first input byte chooses: bits 1 and up pick the block (module, jet machine, helicopter
// machine, modulo 3); bit 0 even, the next two bytes give how much of a valid block (a jet taking
// off, a helicopter at its airfield) comes before the rest of the input; odd, the bytes are the
// whole block. The airfield world is set up once per process.
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Update/JetAIStates.h"
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScenarioRunner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

enum Block : std::size_t { MODULE_BLOCK = 0, JET_MACHINE_BLOCK = 1, HELI_MACHINE_BLOCK = 2, BLOCK_COUNT = 3 };

std::string aircraft(const char* name, const char* kinds, const char* lines)
{
    return std::string("Object ") + name + "\n  KindOf = " + kinds +
           "\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = JetAIUpdate ModuleTag_AI\n    LockonTime = 1000\n    ReturnToBaseIdleTime = 1000\n" +
           lines + "  End\n  Locomotor = SET_NORMAL Wings\n  Locomotor = SET_TAXIING Tracks\nEnd\n";
}

struct World {
    World()
    {
        addAirfieldBones(bones, "Airfield");
        useLogicModuleKinds(runner.h.logic.modules);
        runner.loadLocomotors("Locomotor Tracks\n  Surfaces = GROUND\n  Speed = 30\nEnd\n"
                              "Locomotor Wings\n  Surfaces = AIR\n  Speed = 30\nEnd\n");
        runner.loadTypes(airfieldDefinitions() + aircraft("Jet", "AIRCRAFT VEHICLE", "") +
                         aircraft("Heli", "AIRCRAFT VEHICLE PRODUCED_AT_HELIPAD", "    NeedsRunway = No\n"));
        runner.setFlatMap(40, 40);
        runner.run(1);
    }
    ScopedBoneTable bones;
    ScenarioRunner runner;
};

struct Fleet {
    Object* airfield = nullptr;
    JetAIUpdate* jet = nullptr;
    JetAIUpdate* heli = nullptr;
};

// An airfield with a jet ordered away from its space and a parked helicopter, a few frames on.
Fleet makeFleet(ScenarioRunner& runner)
{
    Fleet fleet;
    fleet.airfield = runner.place("Airfield", 1, 150.0f, 150.0f);
    const auto park = [&](const char* type, float x) {
        Object* object = runner.place(type, 1, x, 60.0f);
        object->setProducer(fleet.airfield);
        for (BehaviorModule* module : fleet.airfield->getModules())
            if (ParkingPlaceBehaviorInterface* parking = module->getParkingPlace())
                parking->reserveSpace(object->getID(), 0.0f, nullptr);
        return jetAIOf(object);
    };
    fleet.jet = park("Jet", 60.0f);
    fleet.heli = park("Heli", 90.0f);
    runner.run(2);
    if (fleet.jet != nullptr)
        fleet.jet->commandMoveToPosition({300.0f, 300.0f, 0.0f}, CMD_FROM_PLAYER);
    runner.run(5);
    return fleet;
}

const std::array<std::vector<uint8_t>, BLOCK_COUNT>& validBlocks()
{
    static const std::array<std::vector<uint8_t>, BLOCK_COUNT> blocks = [] {
        World world;
        Fleet fleet = makeFleet(world.runner);
        std::array<std::vector<uint8_t>, BLOCK_COUNT> made = {
            Fuzz::savedBytes([&](Xfer& xfer) { fleet.jet->xfer(xfer); }),
            Fuzz::savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(fleet.jet->getStateMachine()); }),
            Fuzz::savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(fleet.heli->getStateMachine()); }),
        };
        world.runner.h.logic.logic.reset();
        return made;
    }();
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    const auto block = static_cast<Block>((data[0] >> 1) % BLOCK_COUNT);
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, validBlocks()[block]);

    static std::unique_ptr<World> world = std::make_unique<World>();
    Fleet fleet = makeFleet(world->runner);
    if (fleet.jet == nullptr || fleet.heli == nullptr)
        __builtin_trap();
    JetAIUpdate& target = block == HELI_MACHINE_BLOCK ? *fleet.heli : *fleet.jet;
    bool loaded = false;
    try {
        SnapshotXfer<ReplayXfer> in(bytes);
        if (block == MODULE_BLOCK)
            target.xfer(in);
        else
            in.xferSnapshot(target.getStateMachine());
        loaded = true;
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    if (loaded) {
        if ((target.getFlags() & ~static_cast<uint32_t>(JetAIUpdate::ALL_FLAGS)) != 0)
            __builtin_trap();
        world->runner.h.logic.logic.rebuildSleepyHeap({});
        target.getStateMachine()->unlock();
        try {
            target.loadPostProcess();
            world->runner.run(3);
            SnapshotXfer<RecordingXfer> crc;
            target.crc(crc);
            SnapshotXfer<RecordingXfer> out;
            target.xfer(out);
        } catch (XferStatus) {
        } catch (SaveCode) {
        }
    }
    world->runner.h.logic.logic.reset();
    Fuzz::endSteadyLogicInput(world->runner.h.logic);
    return 0;
}
