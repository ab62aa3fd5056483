#pragma once
// The world of the bridge module load fuzzer and its seeds: a bridge object with its towers, a
// scaffold piece, two buildings that go down when they die and a flood wave. An input's first byte
// chooses the module (modulo 6: bridge, tower, scaffold piece, collapsing building, toppling
// building, wave); the rest is that module's save block.

#include "GameEngine/GameLogic/Object/Behavior/BridgeBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeScaffoldBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeTowerBehavior.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/StructureCollapseUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StructureToppleUpdate.h"
#include "GameEngine/GameLogic/Object/Update/WaveGuideUpdate.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <cstdint>
#include <vector>

namespace Fuzz {

struct BridgeModuleWorld {
    BridgeModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(
            "Object Span\n  KindOf = BRIDGE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
            "  Behavior = BridgeBehavior ModuleTag_Module\n  End\nEnd\n"
            "Object Tower\n  KindOf = BRIDGE_TOWER\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = BridgeTowerBehavior ModuleTag_Module\n  End\nEnd\n"
            "Object Piece\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
            "  Behavior = BridgeScaffoldBehavior ModuleTag_Module\n  End\nEnd\n"
            "Object Workshop\n  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryHeight = 10\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = StructureCollapseUpdate ModuleTag_Module\n    MaxShudder = 1\n"
            "    BigBurstFrequency = 2\n  End\nEnd\n"
            "Object Silo\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 40\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = StructureToppleUpdate ModuleTag_Module\n  End\nEnd\n"
            "Object Wave\n  KindOf = WAVEGUIDE\n  Behavior = WaveGuideUpdate ModuleTag_Module\n"
            "    YSize = 40\n    LinearWaveSpacing = 10\n    DamageRadius = 5\n    DamageAmount = 10\n"
            "  End\nEnd\n");
    }
    static constexpr uint8_t MODULE_CHOICES = 6;
    static constexpr const char* TYPES[] = {"Span", "Tower", "Piece", "Workshop", "Silo", "Wave"};
    // The chosen type's object; a bridge gets a tower and a tower its bridge.
    Object* place(uint8_t selector)
    {
        const uint8_t choice = selector % MODULE_CHOICES;
        Object* object = harness.place(TYPES[choice], 0, {});
        if (choice == 0) {
            Object* tower = harness.place("Tower", 0, {10, 0, 0});
            object->findBridgeBehaviorInterface()->assignTower(BRIDGE_TOWER_TO_LEFT, tower);
            tower->findBridgeTowerInterface()->linkBridge(object);
        } else if (choice == 1) {
            Object* span = harness.place("Span", 0, {-10, 0, 0});
            object->findBridgeTowerInterface()->linkBridge(span);
            span->findBridgeBehaviorInterface()->assignTower(BRIDGE_TOWER_FROM_LEFT, object);
        }
        return object;
    }
    static BehaviorModule& chosen(Object& object) { return *Tests::findModuleByTag(object, "ModuleTag_Module"); }

    Tests::DamageTestHarness harness;
};

// Seeds: each module's block of a fresh object and of one in motion (a dead bridge, a tower of the
// far corner, a rising scaffold piece, a collapsing and a toppling building, a running wave).
inline std::vector<std::vector<uint8_t>> bridgeModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (uint8_t selector = 0; selector < BridgeModuleWorld::MODULE_CHOICES; ++selector)
        for (bool busy : {false, true}) {
            BridgeModuleWorld world;
            Object* object = world.place(selector);
            if (busy) {
                if (auto* scaffold = object->findBridgeScaffoldInterface()) {
                    scaffold->setTrackPoints({0, 0, -20}, {0, 0, 10}, {50, 0, 10});
                    scaffold->changeMotion(SCAFFOLD_RISING);
                }
                if (auto* tower = object->findBridgeTowerInterface())
                    tower->assignCorner(BRIDGE_TOWER_TO_RIGHT);
                if (object->findBridgeBehaviorInterface() != nullptr || selector == 3 || selector == 4)
                    object->kill();
                if (selector == 5) {
                    world.harness.runFrame();
                    object->clearDisabled(DISABLED_DEFAULT); // as a broken dam does
                }
                for (int frame = 0; frame < 3; ++frame)
                    world.harness.runFrame();
            }
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            BridgeModuleWorld::chosen(*object).xfer(out);
            std::vector<uint8_t> seed{selector};
            seed.insert(seed.end(), out.bytes().begin(), out.bytes().end());
            seeds.push_back(seed);
        }
    return seeds;
}

} // namespace Fuzz
