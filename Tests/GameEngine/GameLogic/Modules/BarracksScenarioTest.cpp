// A sample workshop trains troopers on a real grid: they leave by its door and walk to the rally
// point; killing it with entries still queued refunds each of them once. The score screen counts
// both types (their kinds name them scored).

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/RTS/ScoreKeeper.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace Tests;

constexpr int DOOR_1_OPENING = 18;

TEST(BarracksScenario, FiveTroopersLeaveAndReachTheRallyPoint)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    SpecialPowerStore powers; // the workshop's power, by name
    ScenarioRunner s;
    useLogicModuleKinds(s.h.logic.modules); // the sample's own bodies and physics
    for (const char* upgrade : {"Upgrade_SampleArmor", "Upgrade_SampleRadar", "Upgrade_SampleControlRods"})
        s.h.logic.upgrades.addUpgrade(upgrade);
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    s.loadTypes("SpecialPower SuperweaponSampleAirDrop\nEnd\n");
    // The workshop as the sample data defines it, and the trooper it trains.
    s.loadTypes(objectBlock(sampleFile(source, "Object/SampleStructures.ini"), "SampleWorkshop") +
                objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleTrooper"));
    s.setFlatMap(64, 64);

    FakePlayer& player = s.h.logic.players.player(1);
    player.money = 5000;
    player.testAidFlags = ProductionPlayer::TEST_AID_INSTANT_BUILD; // one frame per trooper: the door paces them
    Object* workshop = s.place("SampleWorkshop", 1, 300.0f, 300.0f);
    ProductionUpdateInterface* production = workshop->findProductionUpdate();
    ASSERT_NE(production, nullptr);
    const Coord3D rally{300.0f, 150.0f, 0.0f};
    workshop->findExitInterface()->setRallyPoint(&rally);
    const ThingTemplate* trooper = s.h.logic.thing("SampleTrooper");
    for (int entry = 0; entry < 5; ++entry)
        ASSERT_TRUE(production->queueCreateUnit(trooper, production->requestUniqueUnitID()));
    EXPECT_EQ(player.withdrawals, std::vector<uint32_t>(5, 150u));

    bool doorOpened = false;
    for (int frame = 0; frame < 1200; ++frame) {
        s.step();
        doorOpened = doorOpened || workshop->getModelConditionFlags().test(DOOR_1_OPENING);
    }
    EXPECT_TRUE(doorOpened);
    EXPECT_EQ(production->getProductionCount(), 0u);
    std::vector<Object*> troopers;
    for (Object* object = s.h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getTemplate() == trooper)
            troopers.push_back(object);
    ASSERT_EQ(troopers.size(), 5u);
    for (Object* unit : troopers) {
        EXPECT_EQ(unit->getProducerID(), workshop->getID());
        const float dx = unit->getPosition()->x - rally.x;
        const float dy = unit->getPosition()->y - rally.y;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy), 40.0f)
            << "trooper " << unit->getID() << " at " << unit->getPosition()->x << ", " << unit->getPosition()->y;
    }
    ScoreKeeper score;
    score.reset(1);
    score.addObjectBuilt(*workshop);
    for (Object* unit : troopers)
        score.addObjectBuilt(*unit);
    EXPECT_EQ(score.getBuildingsBuilt(), 1);
    EXPECT_EQ(score.getUnitsBuilt(), 5);

    // Three more queued, then the workshop dies: each is refunded once.
    player.testAidFlags = 0;
    for (int entry = 0; entry < 3; ++entry)
        ASSERT_TRUE(production->queueCreateUnit(trooper, production->requestUniqueUnitID()));
    s.step();
    player.deposits.clear(); // the workshop's own trickle of money before
    workshop->kill();
    s.run(2);
    EXPECT_EQ(player.deposits, std::vector<uint32_t>(3, 150u));
}

} // namespace
