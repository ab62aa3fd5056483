// The sample missile flies under its own locomotor on a real grid: fired at a point 300 away it
// ignites, runs straight, homes at its cruising height, dives, locks on near the point and detonates
// there; without drawables the flight gives the same CRCs.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/MissileAIUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct FlightRun {
    std::vector<uint32_t> crcs;
    std::vector<MissileFlightState> states; // each state the missile passed through, in order
    float closestToTarget = 1e9f;
    float highestCruise = 0.0f; // the highest point while homing
    bool removed = false;
    bool deadAtEnd = false;
};

FlightRun flyTheSampleMissile(const char* source, bool drawables)
{
    FlightRun run;
    Tests::ScenarioRunner s;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors(Tests::sampleFile(source, "Locomotor.ini"));
    s.loadTypes(Tests::objectBlock(Tests::sampleFile(source, "Object/SampleUnits.ini"), "SampleMissile"));
    s.setFlatMap(64, 64);
    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    Object* missile = s.place("SampleMissile", 0, 100.0f, 300.0f);
    const ObjectID id = missile->getID();
    missile->setPosition({100.0f, 300.0f, 40.0f});
    MissileAIUpdate* ai = Tests::DamageTestHarness::module<MissileAIUpdate>(missile);
    const Coord3D target{400.0f, 300.0f, 0.0f};
    s.step();
    ai->fireAt(nullptr, &target, nullptr, AsciiString());
    for (int frame = 0; frame < 300; ++frame) {
        run.crcs.push_back(s.step());
        Object* alive = s.h.logic.logic.findObjectByID(id);
        if (alive == nullptr || alive->testStatus(OBJECT_STATUS_DESTROYED)) {
            run.removed = true;
            break;
        }
        if (run.states.empty() || run.states.back() != ai->getFlightState())
            run.states.push_back(ai->getFlightState());
        const Coord3D& at = *alive->getPosition();
        run.closestToTarget = std::min(run.closestToTarget, std::hypot(at.x - target.x, at.y - target.y));
        if (ai->getFlightState() == MISSILE_ATTACK)
            run.highestCruise = std::max(run.highestCruise, at.z);
        run.deadAtEnd = alive->isEffectivelyDead();
    }
    TheThingClient = client;
    return run;
}

TEST(MissileFlightScenario, TheSampleMissileFliesToItsPointAndDetonates)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const FlightRun run = flyTheSampleMissile(source, true);
    // Ignited in its first update, straight for 10, homing, locked on near the point, detonated.
    EXPECT_EQ(run.states,
              (std::vector<MissileFlightState>{MISSILE_DUMB, MISSILE_ATTACK, MISSILE_LOCKED, MISSILE_KILL_SELF}));
    EXPECT_GT(run.highestCruise, 25.0f) << "it holds its cruising height until the dive";
    EXPECT_LT(run.closestToTarget, 1.0f) << "it came down on the point";
    EXPECT_TRUE(run.deadAtEnd) << "without a weapon it destroys itself with its own damage";
    EXPECT_FALSE(run.removed) << "and stays, spent, in state 7";
    EXPECT_EQ(flyTheSampleMissile(source, false).crcs, run.crcs) << "drawables change nothing the flight does";
}

} // namespace
