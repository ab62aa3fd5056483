// Guided missiles: ignition and fuel, the lock on a point, garrison hits, the harmless diverted
// blast, jamming, removal below the ground plane, a lost victim, and the checksum without a client.
// The missiles here have no locomotor: they stay where they are put, so each distance is the one
// the test sets.

#include "GameEngine/GameLogic/Object/Update/MissileAIUpdate.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Flies guided missiles through their states and checks what each step does to the target, the
// missile and the client. The world struct loads the types, places one missile 50 units up and
// runs the first frame, after which a test launches it with fireAt and advances it frame by frame.
// Movement is made by setting positions, and hits by calling the collision handler, so the order
// of launch, ignition and contact lies with the test. Ignition matters most, because it arms the
// missile and starts its fuel and its exhaust.
const char* const MISSILE_WORLD =
    "Weapon Warhead\n  PrimaryDamage = 40\n  PrimaryDamageRadius = 30\n  AttackRange = 400\n  WeaponSpeed = 12\n"
    "  DamageType = EXPLOSION\nEnd\n"
    "Object Launcher\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Dummy\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n"
    "  End\nEnd\n"
    "Object Rifleman\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
    "    InitialHealth = 100\n  End\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object House\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n"
    "    InitialHealth = 1000\n  End\n  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 5\n  End\nEnd\n";

std::string missileType(const std::string& fields)
{
    return "Object Missile\n  KindOf = PROJECTILE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n"
           "    InitialHealth = 1\n  End\n  Behavior = MissileAIUpdate ModuleTag_AI\n" +
           fields + "  End\nEnd\n";
}

struct MissileWorld {
    explicit MissileWorld(const std::string& fields = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(std::string(MISSILE_WORLD) + missileType(fields));
        missile = harness.place("Missile", 0, {0.0f, 0.0f, 50.0f});
        // Kept beside the pointer so that removed() can ask about a missile that has already been
        // freed.
        missileId = missile->getID();
        ai = DamageTestHarness::module<MissileAIUpdate>(missile);
        // A new object's modules first update in the frame after the one that made it.
        harness.runCombatFrame();
    }
    void fireAtPoint(const Coord3D& offset) const
    {
        const Coord3D target = DamageTestHarness::at(offset);
        ai->fireAt(nullptr, &target, harness.weapon("Warhead"), AsciiString());
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runCombatFrame();
    }
    bool removed() const
    {
        const Object* found = harness.logic.findObjectByID(missileId);
        // Both stages count as removed: the object marked for destruction and the one no longer
        // found.
        return found == nullptr || found->testStatus(OBJECT_STATUS_DESTROYED);
    }
    DamageTestHarness harness;
    Object* missile = nullptr;
    ObjectID missileId = INVALID_ID;
    MissileAIUpdate* ai = nullptr;
};

TEST(MissileAITest, IgnitionAndFuelFollowTheirDelays)
{
    struct Case {
        const char* fields;
        uint32_t framesToIgnition; // updates after the launch until state 3
        uint32_t fuelFrames;       // 0: endless
    };
    // Without a delay the first update ignites the missile. 100 ms are 3 frames, so it stays
    // launched for three updates and ignites in the fourth; 1000 ms of fuel are 30 frames, counted
    // from the ignition and not from the launch.
    const Case cases[] = {
        {"", 1, 0},
        {"    IgnitionDelay = 100\n    FuelLifetime = 1000\n", 4, 30},
    };
    for (const Case& c : cases) {
        MissileWorld world(c.fields);
        world.fireAtPoint({500.0f, 0.0f, 0.0f});
        EXPECT_EQ(world.ai->getFlightState(), MISSILE_LAUNCHED) << c.fields;
        EXPECT_FALSE(world.ai->isArmed());
        // Stops one update short of the ignition; with a count of 1 nothing runs, and the state
        // just after the launch is read again.
        world.run(static_cast<int>(c.framesToIgnition) - 1);
        EXPECT_EQ(world.ai->getFlightState(), MISSILE_LAUNCHED) << c.fields;
        world.run(1);
        EXPECT_EQ(world.ai->getFlightState(), MISSILE_DUMB) << c.fields;
        EXPECT_TRUE(world.ai->isArmed());
        // The counter already stands at the next frame when the run returns, so the frame that
        // ignited the missile is one less.
        const uint32_t ignitionFrame = world.harness.logic.getFrame() - 1;
        EXPECT_EQ(world.ai->getFuelEndFrame(), c.fuelFrames == 0 ? 2147483647u : ignitionFrame + c.fuelFrames)
            << c.fields;
    }
}

TEST(MissileAITest, APointTargetLocksAtHalfTheDistanceAndIsFlownTenAbove)
{
    MissileWorld world("    DistanceToTargetForLock = 75\n");
    world.missile->setPosition(DamageTestHarness::at({-38.0f, 0.0f, 50.0f}));
    world.fireAtPoint({0.0f, 0.0f, 5.0f});
    EXPECT_FLOAT_EQ(world.ai->getStateMachine()->getGoalPosition()->z, 15.0f) << "10 above the point";
    // Three updates take the missile past its launch and ignition into the attack, where the
    // distance for the lock is checked.
    world.run(3);
    EXPECT_EQ(world.ai->getFlightState(), MISSILE_ATTACK) << "38 is beyond 37.5";
    // Half of 75 is 37.5, so 37 is near enough. The missile is 35 units above its goal here, which
    // would make about 51 along a straight line; the lock therefore goes by the horizontal
    // distance.
    world.missile->setPosition(DamageTestHarness::at({-37.0f, 0.0f, 50.0f}));
    world.run(1);
    EXPECT_EQ(world.ai->getFlightState(), MISSILE_LOCKED);
}

TEST(MissileAITest, AGarrisonHitKillsMatchingOccupantsOrExplodes)
{
    struct Case {
        const char* fields;
        int survivors;
        bool exploded;
    };
    // Three infantrymen sit in the house. With a matching kind two of them die and one is left;
    // with VEHICLE none matches, so all three live and the missile goes on to explode.
    const Case cases[] = {
        {"    GarrisonHitKillCount = 2\n    GarrisonHitKillRequiredKindOf = INFANTRY\n", 1, false},
        {"    GarrisonHitKillCount = 2\n    GarrisonHitKillRequiredKindOf = VEHICLE\n", 3, true},
    };
    for (const Case& c : cases) {
        MissileWorld world(c.fields);
        Object* house = world.harness.place("House", 1, {100.0f, 0.0f, 0.0f});
        std::vector<Object*> riflemen;
        for (int i = 0; i < 3; ++i) {
            riflemen.push_back(world.harness.place("Rifleman", 1, {120.0f, 0.0f, 0.0f}));
            house->getContain()->addToContain(riflemen.back());
        }
        // No weapon is passed, so the loss of occupants comes from the garrison hit and not from a
        // warhead.
        world.ai->fireAt(house, house->getPosition(), nullptr, AsciiString());
        EXPECT_TRUE(world.ai->handleCollision(house, house->getPosition(), nullptr));
        EXPECT_FALSE(world.missile->isEffectivelyDead()) << "not armed yet: contacts do not count";
        // One update ignites and arms the missile, so the same contact now counts.
        world.run(1);
        ASSERT_TRUE(world.ai->isArmed());
        world.ai->handleCollision(house, house->getPosition(), nullptr);
        int alive = 0;
        for (const Object* rifleman : riflemen)
            alive += rifleman->isEffectivelyDead() ? 0 : 1;
        EXPECT_EQ(alive, c.survivors) << c.fields;
        // The outcomes exclude each other: an exploding missile enters its kill-self state, while
        // one that killed occupants is marked destroyed directly. No frame runs after the contact,
        // so its pointer can still be read.
        EXPECT_EQ(world.ai->getFlightState() == MISSILE_KILL_SELF, c.exploded) << c.fields;
        EXPECT_EQ(world.missile->testStatus(OBJECT_STATUS_KILLING_SELF), c.exploded) << c.fields;
        EXPECT_EQ(world.missile->testStatus(OBJECT_STATUS_DESTROYED), !c.exploded) << "removed without a blast";
    }
}

TEST(MissileAITest, ADivertedMissileExplodesWithoutDamage)
{
    // Both passes differ only in the decoy call. The pass without it proves that this warhead does
    // hurt a victim at this spot, without which the unharmed one would show nothing.
    for (const bool diverted : {false, true}) {
        MissileWorld world;
        Object* decoyVictim = world.harness.place("Dummy", 1, {0.0f, 0.0f, 50.0f});
        world.ai->fireAt(decoyVictim, decoyVictim->getPosition(), world.harness.weapon("Warhead"), AsciiString());
        if (diverted)
            world.ai->setDecoyDelay(1);
        // Long enough for the missile to ignite and for the decoy delay of 1 to run out before the
        // contact.
        world.run(2);
        EXPECT_EQ(world.ai->isDiverted(), diverted);
        world.ai->handleCollision(decoyVictim, decoyVictim->getPosition(), nullptr);
        world.run(1);
        EXPECT_EQ(world.ai->getFlightState(), MISSILE_KILL_SELF);
        const float health = decoyVictim->getBodyModule()->getHealth();
        if (diverted)
            EXPECT_EQ(health, 100.0f) << "a diverted blast is harmless";
        else
            EXPECT_LT(health, 100.0f);
    }
}

TEST(MissileAITest, OnlyTheFirstJamCounts)
{
    MissileWorld world("    DistanceScatterWhenJammed = -40\n");
    world.fireAtPoint({300.0f, 0.0f, 0.0f});
    world.run(2);
    world.ai->jam();
    EXPECT_TRUE(world.ai->isJammed());
    EXPECT_TRUE(world.missile->getModelConditionFlags().test(111)) << "JAMMED";
    // Taken as a copy, so that a second scatter would show as a difference.
    const Coord3D scattered = world.ai->getTargetPoint();
    const Coord3D aimed = DamageTestHarness::at({300.0f, 0.0f, 0.0f});
    // A negative scatter scatters by its magnitude.
    EXPECT_LE(std::fabs(scattered.x - aimed.x), 40.0f);
    EXPECT_LE(std::fabs(scattered.y - aimed.y), 40.0f);
    // Comparing the generator's state finds a draw even if its result were thrown away. Such a
    // draw would shift every later random number of the logic.
    const RandomState before = getLogicRandomState();
    world.ai->jam();
    EXPECT_EQ(world.ai->getTargetPoint(), scattered);
    const RandomState after = getLogicRandomState();
    EXPECT_EQ(before, after) << "no draws";
}

TEST(MissileAITest, BelowTheGroundPlaneOrWithoutItsVictimTheMissileEnds)
{
    {
        MissileWorld world;
        world.fireAtPoint({300.0f, 0.0f, 0.0f});
        world.missile->setPosition(DamageTestHarness::at({0.0f, 0.0f, -1.0f}));
        world.run(1);
        EXPECT_TRUE(world.removed());
    }
    {
        MissileWorld world;
        Object* victim = world.harness.place("Dummy", 1, {300.0f, 0.0f, 0.0f});
        world.ai->fireAt(victim, victim->getPosition(), world.harness.weapon("Warhead"), AsciiString());
        world.run(2);
        ASSERT_TRUE(world.ai->isTracking());
        world.harness.logic.destroyObject(victim);
        // destroyObject only marks the victim; working off the list here removes it before the
        // missile's next update looks for it.
        world.harness.logic.processDestroyList();
        world.run(1);
        EXPECT_EQ(world.ai->getFlightState(), MISSILE_KILL_SELF) << "spent";
        // The fuel ends in the frame that noticed the loss, which is one before the current
        // counter.
        EXPECT_EQ(world.ai->getFuelEndFrame(), world.harness.logic.getFrame() - 1);
        world.run(4);
        EXPECT_TRUE(world.removed()) << "removed KillSelfDelay frames later";
    }
}

TEST(MissileAITest, TheExhaustIsAskedOfTheClientByNameAtIgnitionAndAgainAfterALoad)
{
    // Static, because the lambda below captures nothing and can still reach it. It outlives the
    // test, so it is emptied first in case the test is repeated.
    static std::vector<std::pair<ObjectID, std::string>> requests;
    requests.clear();
    TheParticleSystemRequestReceiver = [](ObjectID object, const AsciiString& name) {
        requests.emplace_back(object, name.str());
    };
    MissileWorld world;
    const Coord3D target = DamageTestHarness::at({300.0f, 0.0f, 0.0f});
    world.ai->fireAt(nullptr, &target, world.harness.weapon("Warhead"), AsciiString("MissileTrail"));
    world.run(1);
    world.harness.queue.flush();
    ASSERT_EQ(requests.size(), 1u) << "at ignition";
    EXPECT_EQ(requests[0], std::make_pair(world.missileId, std::string("MissileTrail")));
    const std::vector<uint8_t> saved = Tests::savedBytes(*world.ai);
    Tests::loadBytes(*world.ai, saved);
    // Reading the bytes does not ask for the trail; this step does, once the state is restored and
    // shows the missile under thrust.
    world.ai->loadPostProcess();
    world.harness.queue.flush();
    EXPECT_EQ(requests.size(), 2u) << "a loaded missile under thrust gets a new trail";
    EXPECT_EQ(Tests::savedBytes(*world.ai), saved);
    // The receiver is global and would otherwise stay in place for the tests that follow.
    TheParticleSystemRequestReceiver = nullptr;
}

// The per-frame checksums of a missile flying with an exhaust, with the client attached and
// without one.
std::vector<uint32_t> flightCrcs(bool withClient)
{
    // 66 ms is just under 2 frames and rounds up to 2, so the ignition and its exhaust request
    // fall in the third update, well inside the eight frames recorded.
    MissileWorld world("    IgnitionDelay = 66\n");
    LogicToClient* client = TheLogicToClient;
    // Detached after the world is built and before the launch, so that the whole flight runs
    // without a client.
    if (!withClient)
        TheLogicToClient = nullptr;
    const Coord3D target = DamageTestHarness::at({300.0f, 0.0f, 0.0f});
    world.ai->fireAt(nullptr, &target, world.harness.weapon("Warhead"), AsciiString("MissileTrail"));
    std::vector<uint32_t> crcs;
    for (int frame = 0; frame < 8; ++frame) {
        world.run(1);
        // One checksum per frame, so a mismatch also shows the frame in which the two flights
        // part.
        crcs.push_back(world.harness.logic.getCRC());
    }
    // Put back while the world still exists, because its members are destroyed on return and the
    // next call needs the client as well.
    TheLogicToClient = client;
    return crcs;
}

TEST(MissileAITest, TheChecksumOfAFlightIsTheSameWithoutAClient)
{
    EXPECT_EQ(flightCrcs(true), flightCrcs(false));
}

} // namespace
