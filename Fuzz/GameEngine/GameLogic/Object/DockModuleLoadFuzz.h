#pragma once
// The world of the dock module load fuzzer and its seeds: a warehouse with a fixed line and a truck
// docked inside, a warehouse with places on need and trucks waiting in line, a supply centre with
// an arrived truck and a repair pad with a damaged truck inside, on the logic's own classes. An
// input's first byte chooses the dock (its value modulo the dock count); the rest is that module's
// save block.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/DockUpdate.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 4> LOADED_DOCK_TYPES = {"Depot", "Yard", "Centre", "Pad"};
inline constexpr const char* DOCK_MODULE_TAG = "ModuleTag_Dock";

// A truck's hold that takes and gives boxes without end.
class FuzzTruck : public SupplyTruckAIInterface {
public:
    bool isAvailableForSupplying() const override { return true; }
    bool isCurrentlyFerryingSupplies() const override { return true; }
    bool gainOneBox(int32_t) override { return true; }
    bool loseOneBox() override { return (++given % 4) != 0; }
    int32_t getUpgradedSupplyBoost() const override { return 10; }
    int32_t given = 0;
};

struct DockModuleWorld {
    DockModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        const char* geometry = "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\n";
        harness.loadDefinitions(
            std::string("Object Depot\n  KindOf = STRUCTURE SUPPLY_SOURCE\n"
                        "  Behavior = SupplyWarehouseDockUpdate ModuleTag_Dock\n    NumberApproachPositions = 3\n"
                        "    StartingBoxes = 8\n  End\n") +
            geometry +
            "End\n"
            "Object Yard\n  KindOf = STRUCTURE SUPPLY_SOURCE\n"
            "  Behavior = SupplyWarehouseDockUpdate ModuleTag_Dock\n    NumberApproachPositions = -1\n"
            "    StartingBoxes = 2\n    DeleteWhenEmpty = Yes\n  End\n" +
            geometry +
            "End\n"
            "Object Centre\n  KindOf = STRUCTURE\n"
            "  Behavior = SupplyCenterDockUpdate ModuleTag_Dock\n    NumberApproachPositions = 2\n  End\n" +
            geometry +
            "End\n"
            "Object Pad\n  KindOf = STRUCTURE\n"
            "  Behavior = RepairDockUpdate ModuleTag_Dock\n    NumberApproachPositions = 2\n    TimeForFullHeal = 500\n  End\n" +
            geometry +
            "End\n"
            "Object Truck\n  KindOf = VEHICLE DOZER HARVESTER\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 30\n  End\n"
            "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\nEnd\n");
    }
    // The dock with two trucks in its line, the first arrived (and inside the depot and the pad).
    Object* place(std::size_t index)
    {
        Object* dock = harness.place(LOADED_DOCK_TYPES[index], 0, {});
        DockUpdate& frame = *Tests::DamageTestHarness::module<DockUpdate>(dock);
        for (float y : {0.0f, 30.0f}) {
            Object* truck = harness.place("Truck", 0, {25.0f, y, 0.0f});
            dynamic_cast<Tests::TestAIUpdate*>(truck->getAI())->supplyTruck = &hold;
            Coord3D position;
            int32_t slot = -1;
            frame.reserveApproachPosition(*truck, position, slot);
            if (y == 0.0f)
                frame.onApproachReached(*truck);
        }
        harness.runFrame();
        harness.runFrame();
        if (index == 0 || index == 3)
            if (Object* docker = harness.logic.findObjectByID(frame.getActiveDocker())) {
                frame.onEnter(*docker);
                frame.onDock(*docker);
            }
        return dock;
    }
    static BehaviorModule& module(Object& dock) { return *Tests::findModuleByTag(dock, DOCK_MODULE_TAG); }

    Tests::DamageTestHarness harness;
    FuzzTruck hold;
};

// One seed per dock: its selector byte, then its save after a few frames.
inline std::vector<std::vector<uint8_t>> dockModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < LOADED_DOCK_TYPES.size(); ++index) {
        DockModuleWorld world;
        Object* dock = world.place(index);
        for (int frame = 0; frame < 4; ++frame)
            world.harness.runFrame();
        seeds.push_back(moduleSeed(DockModuleWorld::module(*dock), index));
    }
    return seeds;
}

} // namespace Fuzz
