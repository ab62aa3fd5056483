#pragma once
// The world of the dock module load fuzzer and its seeds: a warehouse with a fixed line and a truck
// docked inside, a warehouse with places on need and trucks waiting in line, a supply centre with
// an arrived truck, a repair pad with a damaged truck inside, a railed transport with riders, an
// airfield with parked jets, one holding its runway and one waiting in line, and a carrier deck
// launching against a target, on the logic's own classes. An input's first byte chooses the
// module (its value modulo the count); the rest is that module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Behavior/FlightDeckBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/DockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 7> LOADED_DOCK_TYPES = {"Depot", "Yard",     "Centre", "Pad",
                                                                 "Train", "Airfield", "Carrier"};
// The loaded module's tag, by type.
inline constexpr std::array<const char*, 7> LOADED_DOCK_TAGS = {"ModuleTag_Dock", "ModuleTag_Dock", "ModuleTag_Dock",
                                                                "ModuleTag_Dock", "ModuleTag_Dock", "ModuleTag_Parking",
                                                                "ModuleTag_Deck"};
inline constexpr std::size_t AIRFIELD_INDEX = 5;
inline constexpr std::size_t CARRIER_INDEX = 6;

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
            "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\nEnd\n"
            "Object Train\n  KindOf = VEHICLE\n  Behavior = RailedTransportContain ModuleTag_Contain\n    Slots = 4\n  End\n"
            "  Behavior = RailedTransportDockUpdate ModuleTag_Dock\n    NumberApproachPositions = 2\n"
            "    PullInsideDuration = 300\n  End\nEnd\n"
            "Object Rider\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n" +
            Tests::airfieldDefinitions("    HealAmountPerSecond = 5\n") + Tests::carrierDefinitions() +
            Tests::aircraftDefinitions());
        bones.add("Train", {Tests::ScopedBoneTable::bone("DockStart", 30.0f, 0.0f),
                            Tests::ScopedBoneTable::bone("DockEnd", 40.0f, 0.0f)});
        Tests::addAirfieldBones(bones, "Airfield");
        Tests::addCarrierBones(bones, "Carrier");
        harness.players.player(0).money = 100000;
    }
    // The module's object in its seeded state (see the file comment).
    Object* place(std::size_t index)
    {
        if (index == AIRFIELD_INDEX)
            return placeAirfield();
        if (index == CARRIER_INDEX)
            return placeCarrier();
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
        if (ContainModuleInterface* contain = dock->getContain())
            for (int rider = 0; rider < 2; ++rider)
                contain->addToContain(harness.place("Rider", 0, {5.0f, 0.0f, 0.0f}));
        harness.runFrame();
        harness.runFrame();
        if (index == 0 || index == 3)
            if (Object* docker = harness.logic.findObjectByID(frame.getActiveDocker())) {
                frame.onEnter(*docker);
                frame.onDock(*docker);
            }
        return dock;
    }
    // Three jets parked, the first holding its runway, the third waiting in line behind it, the
    // second on the healing list, and one more jet queued.
    Object* placeAirfield()
    {
        Object* airfield = harness.place("Airfield", 0, {});
        auto& parking = *Tests::DamageTestHarness::module<ParkingPlaceBehavior>(airfield);
        std::vector<Object*> jets;
        for (int jet = 0; jet < 3; ++jet) {
            jets.push_back(harness.place("Jet", 0, {0.0f, -50.0f, 0.0f}));
            parking.reserveSpace(jets.back()->getID(), 0.0f, nullptr);
        }
        parking.reserveRunway(jets[0]->getID(), false);
        parking.reserveRunway(jets[2]->getID(), false);
        parking.setHealee(jets[1], true);
        auto& production = *Tests::DamageTestHarness::module<ProductionUpdate>(airfield);
        production.queueCreateUnit(harness.thing("Jet"), production.requestUniqueUnitID());
        harness.runFrame();
        harness.runFrame();
        return airfield;
    }
    // A full deck whose front row is ready and launching against a target.
    Object* placeCarrier()
    {
        Object* carrier = harness.place("Carrier", 0, {});
        auto& deck = *Tests::DamageTestHarness::module<FlightDeckBehavior>(carrier);
        deck.hasAvailableSpaceFor(nullptr);
        for (int32_t space = 0; space < 2 && space < deck.getSpaceCount(); ++space)
            if (Object* jet = harness.logic.findObjectByID(deck.getSpaceOccupant(space))) {
                dynamic_cast<Tests::TestAIUpdate*>(jet->getAI())->idle = false;
                deck.reserveRunway(jet->getID(), false);
            }
        AICommandRecord attack(AICMD_ATTACK_OBJECT, CMD_FROM_PLAYER);
        attack.object = harness.place("Target", 1, {300.0f, 0.0f, 0.0f});
        deck.dispatchCommand(attack);
        harness.runFrame();
        harness.runFrame();
        return carrier;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, LOADED_DOCK_TAGS[index]);
    }

    Tests::ScopedBoneTable bones;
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
        seeds.push_back(moduleSeed(DockModuleWorld::module(*dock, index), index));
    }
    return seeds;
}

} // namespace Fuzz
