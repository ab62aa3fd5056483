// The sample drone carrier on a real grid: its two drones come out and guard it, repair it when it
// is hurt, and a destroyed drone is replaced once its delay has passed.

#include "GameEngine/GameLogic/Object/Behavior/SpawnBehavior.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace Tests;

TEST(Drones, GuardRepairAndReplace)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ScenarioRunner s;
    useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    s.loadTypes(objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleDroneCarrier") +
                objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleDrone"));
    s.setFlatMap(64, 64);
    Object* carrier = s.place("SampleDroneCarrier", 1, 300.0f, 300.0f);
    auto* spawn = dynamic_cast<SpawnBehavior*>(findModuleByTag(*carrier, "ModuleTag_Spawn"));
    ASSERT_NE(spawn, nullptr);
    s.run(300);
    ASSERT_EQ(spawn->getSlaveIDs().size(), 2u);
    for (ObjectID id : spawn->getSlaveIDs()) {
        const Object* drone = s.h.logic.logic.findObjectByID(id);
        ASSERT_NE(drone, nullptr);
        const float dx = drone->getPosition()->x - carrier->getPosition()->x;
        const float dy = drone->getPosition()->y - carrier->getPosition()->y;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy), 40.0f) << "drone " << id << " guards within its range";
    }

    BodyModuleInterface* body = carrier->getBodyModule();
    body->changeHealth(body->getMaxHealth() * 0.3f - body->getHealth());
    const float hurt = body->getHealth();
    s.run(600);
    EXPECT_GT(body->getHealth(), hurt) << "the drones weld the carrier";

    // SpawnReplaceDelay 10 s: 300 frames, then the next check.
    Object* lost = s.h.logic.logic.findObjectByID(spawn->getSlaveIDs().front());
    lost->kill();
    s.run(290);
    EXPECT_EQ(spawn->getSlaveIDs().size(), 1u) << "not before the delay";
    s.run(40);
    EXPECT_EQ(spawn->getSlaveIDs().size(), 2u);
}

} // namespace
