// The airfield aircraft's save blocks: any bytes loaded as a jet AI module, as the runway machine
// or as the helicopter machine, on aircraft of a live airfield, must load or be refused with a save
// code, a transfer status or an engine error code, never crash, run a state outside the machine or
// keep an unknown flag. A load that succeeds runs a few frames, a checksum and a save.
//
// The first input byte chooses: bits 1 and up pick the block (module, jet machine, helicopter
// machine, modulo 3); bit 0 even, the next two bytes give how much of a valid block (a jet taking
// off, a helicopter at its airfield) comes before the rest of the input; odd, the bytes are the
// whole block. The airfield world is set up once per process.
#include "Fuzz/Support/AircraftBlockLoad.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/JetAIStates.h"
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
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
    static const auto blocks = Fuzz::blocksSavedFrom(World(), [](auto& world) {
        Fleet fleet = makeFleet(world.runner);
        return std::array<std::vector<uint8_t>, BLOCK_COUNT>{
            Fuzz::savedBytes([&](Xfer& xfer) { fleet.jet->xfer(xfer); }),
            Fuzz::savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(fleet.jet->getStateMachine()); }),
            Fuzz::savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(fleet.heli->getStateMachine()); }),
        };
    });
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::aircraftBlockInput(data, size, &validBlocks, [](std::size_t block, const std::vector<uint8_t>& bytes) {
        static std::unique_ptr<World> world = std::make_unique<World>();
        Fleet fleet = makeFleet(world->runner);
        if (fleet.jet == nullptr || fleet.heli == nullptr)
            __builtin_trap();
        JetAIUpdate& target = block == HELI_MACHINE_BLOCK ? *fleet.heli : *fleet.jet;
        Fuzz::loadAircraftBlock(world->runner, target, block == MODULE_BLOCK ? nullptr : target.getStateMachine(),
                                bytes, [&] {
                                    if ((target.getFlags() & ~static_cast<uint32_t>(JetAIUpdate::ALL_FLAGS)) != 0)
                                        __builtin_trap();
                                    target.getStateMachine()->unlock();
                                });
    });
}
