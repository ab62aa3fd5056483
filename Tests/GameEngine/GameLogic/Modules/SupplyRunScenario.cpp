// The sample docks and airfield on a real grid with the unit AI's own dock states: a supply truck
// brings the five boxes of the sample warehouse to the sample workshop, a damaged rover is repaired
// to full on the sample repair pad, and four jets (the real airfield AI) built by the sample airfield
// taxi from their hangars to its spaces and park.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace Tests;

using LogicHelpers::distance2D;

// Three independent jobs share one world and one clock. The orders are set for frame 2, a single
// loop of 3000 steps plays them out, and the results are read only after it. The loop steps in
// just once, to send the loaded truck on to the workshop.
TEST(SupplyRun, FiveBoxesRepairAndFourParkedJets)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    SpecialPowerStore powers; // the workshop's power, by name
    ScenarioRunner s;
    // The module kinds are registered before any type is loaded, because the definitions below
    // name their modules by kind.
    useLogicModuleKinds(s.h.logic.modules);
    for (const char* upgrade : {"Upgrade_SampleArmor", "Upgrade_SampleRadar", "Upgrade_SampleControlRods"})
        s.h.logic.upgrades.addUpgrade(upgrade);
    ScopedBoneTable bones;
    addAirfieldBones(bones, "SampleAirfield");
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    s.loadTypes("SpecialPower SuperweaponSampleAirDrop\nEnd\n");
    const std::string structures = sampleFile(source, "Object/SampleStructures.ini");
    // The workshop block is taken without its income, so that the money at the end depends only on
    // the boxes delivered and the jets bought. The truck and jet are defined here with few
    // settings: MaxBoxes = 5 lets one trip empty the warehouse, and BuildTime = 0.1 keeps the
    // production short.
    s.loadTypes(
        sampleWorkshopWithoutIncome(structures) + objectBlock(structures, "SampleWarehouse") +
        objectBlock(structures, "SampleRepairPad") + sampleAirfieldBlock(structures) +
        objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleRover") +
        "Object ScenarioTruck\n  KindOf = VEHICLE HARVESTER\n"
        "  Geometry = BOX\n  GeometryMajorRadius = 8\n  GeometryMinorRadius = 5\n  GeometryHeight = 6\n"
        "  Behavior = SupplyTruckAIUpdate ModuleTag_AI\n    MaxBoxes = 5\n  End\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n  Locomotor = SET_NORMAL SampleRoverWheels\nEnd\n"
        "Object ScenarioJet\n  KindOf = AIRCRAFT VEHICLE\n  BuildCost = 100\n  BuildTime = 0.1\n"
        "  Geometry = BOX\n  GeometryMajorRadius = 4\n  GeometryMinorRadius = 4\n  GeometryHeight = 3\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
        "  Behavior = JetAIUpdate ModuleTag_AI\n    ParkingOffset = 5\n  End\n"
        "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
        "  Locomotor = SET_NORMAL SampleGliderWings\n  Locomotor = SET_TAXIING SampleJetTaxi\nEnd\n");
    s.setFlatMap(96, 96);

    FakePlayer& player = s.h.logic.players.player(1);
    player.money = 1000;
    Object* workshop = s.place("SampleWorkshop", 1, 200.0f, 200.0f);
    Object* warehouse = s.place("SampleWarehouse", 1, 420.0f, 200.0f);
    Object* pad = s.place("SampleRepairPad", 1, 200.0f, 500.0f);
    Object* airfield = s.place("SampleAirfield", 1, 600.0f, 600.0f);
    Object* truck = s.place("ScenarioTruck", 1, 320.0f, 260.0f);
    Object* rover = s.place("SampleRover", 1, 320.0f, 500.0f);
    DamageInfo hurt;
    // Unresistable damage takes exactly the amount given. The rover starts at 400, so 250 must
    // leave 150, and the repair has a known distance to make up.
    hurt.in.damageType = DAMAGE_UNRESISTABLE;
    hurt.in.amount = 250.0f;
    rover->attemptDamage(hurt);
    ASSERT_FLOAT_EQ(rover->getBodyModule()->getHealth(), 150.0f);
    auto& hold = *dynamic_cast<SupplyTruckAIUpdate*>(truck->getAI());
    auto& parking = *DamageTestHarness::module<ParkingPlaceBehavior>(airfield);
    ProductionUpdateInterface* airfieldProduction = airfield->findProductionUpdate();
    ASSERT_NE(airfieldProduction, nullptr);

    // The lambdas capture by reference and run later, from inside the steps, so the objects they
    // use must stay in scope until the loop has ended.
    s.at(2, [&] { ScenarioRunner::ai(*truck).commandDock(warehouse, CMD_FROM_PLAYER); });
    s.at(2, [&] { ScenarioRunner::ai(*rover).commandDock(pad, CMD_FROM_PLAYER); });
    s.at(2, [&] {
        // Each queued jet needs a production id of its own. At 100 each the four cost 400, which
        // the starting 1000 covers before any box is sold.
        for (int jet = 0; jet < 4; ++jet)
            ASSERT_TRUE(airfieldProduction->queueCreateUnit(s.h.logic.thing("ScenarioJet"),
                                                            airfieldProduction->requestUniqueUnitID()));
    });
    // This latch gives the second order once at most, and afterwards tells whether the truck ever
    // came back full.
    bool sentToWorkshop = false;
    for (int frame = 0; frame < 3000; ++frame) {
        s.step();
        // Five boxes alone are not enough, since the truck may still be finishing its visit to the
        // warehouse. Waiting for idle as well keeps the new order from cutting that visit short.
        if (!sentToWorkshop && hold.getNumberBoxes() == 5 && ScenarioRunner::ai(*truck).isIdle()) {
            sentToWorkshop = true;
            ScenarioRunner::ai(*truck).commandDock(workshop, CMD_FROM_PLAYER);
        }
    }
    EXPECT_TRUE(sentToWorkshop) << "the truck loaded " << hold.getNumberBoxes() << " boxes";
    EXPECT_EQ(hold.getNumberBoxes(), 0);
    // 1000 less 400 for the jets plus 500 for the boxes gives 1100. A jet charged twice or a box
    // lost on the way would show here.
    EXPECT_EQ(player.money, 1000u - 4u * 100u + 500u) << "five boxes at 100 each, four jets at 100 each";
    // An emptied warehouse must remain in the world, so the lookup by id has to find it before its
    // stock is read.
    const Object* pile = s.h.logic.logic.findObjectByID(warehouse->getID());
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(DamageTestHarness::module<SupplyWarehouseDockUpdate>(pile)->getBoxesStored(), 0);

    EXPECT_FLOAT_EQ(rover->getBodyModule()->getHealth(), 400.0f) << "repaired to full";

    ASSERT_EQ(parking.getSpaceCount(), 4);
    for (int32_t space = 0; space < 4; ++space) {
        // A space without a living occupant gives null here, so the assertion below also proves
        // that all four spaces are taken.
        Object* jet = s.h.logic.logic.findObjectByID(parking.getSpaceOccupant(space));
        ASSERT_NE(jet, nullptr) << space;
        ParkingPlaceInfo info;
        parking.calcPPInfo(jet->getID(), info);
        Coord3D spot = info.parkingPosition;
        // The jet stands ParkingOffset = 5 ahead of the space's own position, along its
        // orientation. At orientation 0 the expected spot is 5 further in x and unchanged in y.
        // The number must follow the ScenarioJet definition above.
        spot.x += 5.0f * std::cos(info.parkingOrientation); // the jet's parking offset
        spot.y += 5.0f * std::sin(info.parkingOrientation);
        // The distance is taken in the plane and may be just under 10, so the jet has to be at its
        // own space but not on the exact point.
        EXPECT_LT(distance2D(*jet->getPosition(), spot), 10.0f)
            << "jet " << space << " at " << jet->getPosition()->x << ", " << jet->getPosition()->y;
        // Taxied in from its hangar, turned to the space and re-armed: parked and idle.
        const JetAIUpdate* ai = jetAIOf(jet);
        ASSERT_NE(ai, nullptr) << space;
        EXPECT_EQ(ai->stateId(), AI_IDLE) << space;
        EXPECT_FALSE(ai->testFlag(JetAIUpdate::FLYING)) << space;
        // The difference is normalized first, so that headings a full turn apart, such as 0 and 2
        // pi, count as the same.
        EXPECT_NEAR(normalizeAngle(jet->getOrientation() - info.parkingOrientation), 0.0f, 0.01f) << space;
    }
}

} // namespace
