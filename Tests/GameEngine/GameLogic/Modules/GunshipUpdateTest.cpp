// The gunship power: the pad sending its gunship from the chosen map edge and handing it the
// selection, the gunship's insertion, orbit, targeting, howitzer, departure and decals, and the saves
// of both modules.

#include "GameEngine/GameLogic/Object/Update/GunshipUpdate.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Power/PowerModule.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/GunshipDeploymentUpdate.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/NamedParticleSystems.h"
#include "Tests/Support/ObjectCreationFakes.h"
#include "Tests/Support/RecordingDamageParticles.h"
#include "Tests/Support/RecordingRadiusDecals.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Tests::CommandRecordingAI;
using Tests::DamageTestHarness;

// The power and the science are loaded apart from the object types because the types name both.
// ReloadTime is in milliseconds: 1000 ms is 30 logic frames, so a pad that fires on frame 10 is
// ready again on frame 40.
const char* const GUNSHIP_POWERS = "Science SCIENCE_HeavyGunship\nEnd\n"
                                   "SpecialPower PowerGunship\n  ReloadTime = 1000\nEnd\n";

// The target of every test, in the middle of a 1000 x 1000 map.
constexpr Coord3D TARGET{500.0f, 500.0f, 0.0f};
// Inside GunshipOrbitRadius (250) of the target, on its +x side.
constexpr Coord3D IN_ORBIT{740.0f, 500.0f, 0.0f};

using Tests::NamedParticleSystems;

// Makes the behaviour name TestCommandAI, used by the types below, create an AI that records the
// orders it gets. It must run before the types are loaded into the harness.
void registerRecordingAI(DamageTestHarness& harness)
{
    // The pool registry is reached through a global function and is shared by the many harnesses
    // one test run builds, so the row is added only while it is absent.
    if (!theMemoryPoolRegistry().hasPoolSizeRow("CommandRecordingAI"))
        theMemoryPoolRegistry().addPoolSizeRow("CommandRecordingAI", 256, 256);
    Tests::registerCreationFake<CommandRecordingAI>(harness.modules, MODULE_IFACE_UPDATE);
}

// The gunship pad with its gunship and gattling; `gunshipLines` and `padLines` go into the two
// modules' blocks.
std::string gunshipTypes(const std::string& gunshipLines, const std::string& padLines = "")
{
    // The two arguments are spliced in differently. `gunshipLines` are fields inside the
    // SpectreGunshipUpdate block, while `padLines` are whole Behavior blocks placed between the
    // pad's power and its ModuleTag_Deploy, so a module added there stands ahead of the plain one.
    // Pad and gunship share one power template, which lets the pad's use set off the gunship's own
    // power.
    return "Weapon GattlingGun\n  PrimaryDamage = 5\n  AttackRange = 1000\n  DelayBetweenShots = 100\nEnd\n"
           "Weapon HowitzerGun\n  PrimaryDamage = 50\n  PrimaryDamageRadius = 10\n  AttackRange = 1000\nEnd\n"
           "Object Gattling\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY GattlingGun\n  End\n"
           "  Behavior = TestCommandAI ModuleTag_AI\n  End\nEnd\n"
           "Object Gunship\n  KindOf = AIRCRAFT\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY GattlingGun\n  End\n"
           "  UnitSpecificSounds\n    HowitzerFire = Boom\n    Afterburner = Roar\n  End\n"
           "  VoiceAttack = OnMyWay\n"
           "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerGunship\n"
           "    UpdateModuleStartsAttack = Yes\n  End\n"
           "  Behavior = SpectreGunshipUpdate ModuleTag_Gunship\n    SpecialPowerTemplate = PowerGunship\n"
           "    GattlingTemplateName = Gattling\n"
           "    AttackAreaDecal\n      Texture = AreaRing\n    End\n"
           "    TargetingReticleDecal\n      Texture = Reticle\n    End\n" +
           gunshipLines +
           "  End\n"
           "  Behavior = TestCommandAI ModuleTag_AI\n  End\n"
           "  Behavior = OpenContain ModuleTag_Contain\n  End\nEnd\n"
           "Object Tank\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\nEnd\n"
           "Object GunshipPad\n  KindOf = STRUCTURE\n"
           "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerGunship\n"
           "    UpdateModuleStartsAttack = Yes\n  End\n" +
           padLines +
           "  Behavior = SpectreGunshipDeploymentUpdate ModuleTag_Deploy\n    SpecialPowerTemplate = PowerGunship\n"
           "    GunshipTemplateName = Gunship\n  End\nEnd\n";
}

// Every harness of these tests: a 1000 x 1000 map, players 1 (the local one) and 2 enemies.
void prepareWorld(DamageTestHarness& harness)
{
    // The tests read their edges from this extent: the pad's start points lie on 0 or 1000, and a
    // departing gunship at x = 1000 counts as off the map. The relation is set in both directions
    // because it is stored per ordered pair of players.
    harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {1000.0f, 1000.0f, 100.0f}};
    harness.players.setRelation(1, 2, ENEMIES);
    harness.players.setRelation(2, 1, ENEMIES);
}

// A self-contained world for one test case. The constructor goes from module kinds to powers to
// object types, since each step uses names set up by the one before. The recording AI takes orders
// without flying the aircraft, so the tests move the gunship with setPosition and a position holds
// until they change it.
struct GunshipWorld {
    explicit GunshipWorld(const std::string& gunshipLines = "    OrbitTime = 10000\n", const std::string& padLines = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        registerRecordingAI(harness);
        harness.loadDefinitions(GUNSHIP_POWERS);
        harness.loadDefinitions(gunshipTypes(gunshipLines, padLines));
        prepareWorld(harness);
    }
    Object* put(const char* type, int32_t player, const Coord3D& at)
    {
        // The object belongs to the player through that player's team, which decides whether it is
        // an enemy of the gunship and whether the local player owns it.
        Object* object = harness.create(type, &harness.players.player(player).team);
        object->setPosition(at);
        return object;
    }
    // The partition's shroudedness of the object for player 1 (1 clear, 3 fogged).
    void setShroud(const Object* object, int32_t status)
    {
        // Uses at(), so an object without a partition record throws here instead of silently
        // getting a new one. Index 1 is the viewing player, not the owner.
        harness.partition.records.at(object)->shroudedStatus[1] = status;
    }
    Object* enemy(const Coord3D& at, int32_t shroud = 1)
    {
        Object* tank = put("Tank", 2, at);
        setShroud(tank, shroud);
        return tank;
    }
    // A gunship of player 1 sent at the target.
    Object* launch(uint32_t options = 0, const Coord3D& from = {900.0f, 500.0f, 0.0f})
    {
        // Launches without a pad: the gunship's own power module is fired directly, as the pad's
        // module does after creating one. The default start is 400 from the target, outside the
        // orbit radius of 250, so the gunship begins by inserting.
        Object* gunship = put("Gunship", 1, from);
        EXPECT_TRUE(DamageTestHarness::module<SpecialPowerModule>(gunship)->doSpecialPowerAtLocation(&TARGET, -100.0f,
                                                                                                     options));
        return gunship;
    }
    static SpectreGunshipUpdate& update(const Object* gunship)
    {
        return *DamageTestHarness::module<SpectreGunshipUpdate>(gunship);
    }
    // Looks the gattling up by ID on each call, so the result is null once the gattling is
    // destroyed and no stale pointer is kept across frames.
    Object* gattling(const Object* gunship) const
    {
        return harness.logic.findObjectByID(update(gunship).getGattlingID());
    }
    // Dereferences the gattling without a test, so call it only while the gattling exists, that
    // is, before the gunship departs.
    std::vector<AICommandRecord>& gattlingOrders(const Object* gunship) const
    {
        return DamageTestHarness::module<CommandRecordingAI>(gattling(gunship))->commands;
    }
    // Runs whole combat frames from the current one. runTo passes the difference to the current
    // frame, so its frame must not lie in the past: the subtraction is unsigned and would wrap to
    // a huge count.
    void run(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i)
            harness.runCombatFrame();
    }
    // Runs until the frame about to run is `frame`.
    void runTo(uint32_t frame) { run(frame - harness.frame()); }
    // Sounds wait in the audio queue until it is flushed, so the flush comes before the count. The
    // count covers the whole life of the world, not just the time since the last call.
    int played(const char* sound)
    {
        harness.audioQueue.flush();
        return static_cast<int>(std::count(harness.audio.played.begin(), harness.audio.played.end(), sound));
    }

    // Members are built in this order and destroyed in reverse, so the stores and the particle
    // systems exist before the harness loads definitions and outlast the objects in it.
    SpecialPowerStore powers;
    ScienceStore sciences;
    NamedParticleSystems particles;
    DamageTestHarness harness;
};

using LogicHelpers::distance2D;

// Loads the bytes into the module and puts it back into the wake-up heap, as a game load does.
void reload(DamageTestHarness& harness, UpdateModule& module, const std::vector<uint8_t>& bytes)
{
    // The list is copied before the load and handed back after it, so the heap is rebuilt from the
    // same modules once the module holds its loaded state.
    const std::vector<UpdateModule*> heap = harness.logic.getSleepyHeap();
    Tests::loadBytes(module, bytes);
    harness.logic.rebuildSleepyHeap(heap);
}

// Follows one gunship from the use of its power to the first orbiting frame. The distance to the
// target is what switches the state: 400 away it keeps inserting, 240 away it orbits on its next
// update.
TEST(SpectreGunshipUpdateTest, AnInitiationSendsTheGunshipInWithAParalysedGattlingAndOrbitsOnceWithinTheRadius)
{
    GunshipWorld world;
    Object* gunship = world.launch();
    const SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
    EXPECT_EQ(update.getStatus(), GUNSHIP_STATUS_INSERTING);
    EXPECT_TRUE(update.isActive());
    EXPECT_TRUE(update.isOverridableDestinationActive());
    Object* gattling = world.gattling(gunship);
    // An ASSERT, because the lines below dereference the gattling.
    ASSERT_NE(gattling, nullptr);
    EXPECT_EQ(gattling->getContainedBy(), gunship);
    EXPECT_TRUE(gattling->isDisabledByType(DISABLED_PARALYZED)) << "it cannot fire on the way in";
    EXPECT_TRUE(gunship->getModelConditionFlags().test(ModelConditionFlags::bitOf("JETAFTERBURNER")));
    EXPECT_EQ(world.played("Roar"), 1);

    world.run(2); // the module's first update comes on frame 1
    EXPECT_EQ(update.getStatus(), GUNSHIP_STATUS_INSERTING) << "400 away";
    // The goal lies on the circle ahead of the gunship, counter-clockwise: slope 0.7 of the radial.
    const Coord3D goal = update.getOrbitGoal();
    // The gunship lies on the +x side, so the radial is (1, 0) and a quarter turn to the left is
    // (0, 1). The goal takes 0.7 of the radius along the first and 0.3 along the second: (675,
    // 575), about 190 from the target.
    EXPECT_NEAR(goal.x, 500.0f + 250.0f * 0.7f, 0.01f);
    EXPECT_NEAR(goal.y, 500.0f + 250.0f * 0.3f, 0.01f);
    const auto& moves = DamageTestHarness::module<CommandRecordingAI>(gunship)->commands;
    // Guards the back() calls, which are undefined on an empty list.
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().command, AICMD_MOVE_TO_POSITION);
    EXPECT_EQ(moves.back().source, CMD_FROM_AI);

    gunship->setPosition(IN_ORBIT);
    // Read before the run, because the orbit starts within this frame and its end is counted from
    // it: 10000 ms is 300 frames.
    const uint32_t frame = world.harness.frame();
    world.run(1);
    EXPECT_EQ(update.getStatus(), GUNSHIP_STATUS_ORBITING);
    EXPECT_EQ(update.getOrbitEndFrame(), frame + 300u) << "10 s";
    // Reaching the orbit undoes the state of the approach: the paralysis is lifted so the gattling
    // may fire, the afterburner look goes off and the door opens.
    EXPECT_FALSE(gattling->isDisabledByType(DISABLED_PARALYZED));
    EXPECT_FALSE(gunship->getModelConditionFlags().test(ModelConditionFlags::bitOf("JETAFTERBURNER")));
    EXPECT_TRUE(gunship->getModelConditionFlags().test(ModelConditionFlags::bitOf("DOOR_1_OPENING")));
}

// With no OrbitTime the orbit ends on the frame it begins, so one update takes the gunship from
// inserting through to departing. The enemy is there so that a targeting step would have something
// to find.
TEST(SpectreGunshipUpdateTest, WithoutOrbitTimeTheGunshipDepartsOnTheFrameItReachesTheOrbitWithoutTargeting)
{
    GunshipWorld world("");
    world.enemy({330.0f, 500.0f, 0.0f});
    Object* gunship = world.launch();
    // Keeps the ID instead of a pointer, since the gattling is destroyed during the run and is
    // then looked up to prove it is gone.
    const ObjectID gattling = GunshipWorld::update(gunship).getGattlingID();
    world.run(1);
    gunship->setPosition(IN_ORBIT);
    world.run(1);
    const SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
    EXPECT_EQ(update.getStatus(), GUNSHIP_STATUS_DEPARTING);
    EXPECT_FALSE(update.isActive());
    EXPECT_EQ(world.harness.logic.findObjectByID(gattling), nullptr) << "the gattling goes with the orbit";
    // Facing 0: straight on along +x, 99999 ahead.
    const AICommandRecord& order = DamageTestHarness::module<CommandRecordingAI>(gunship)->commands.back();
    EXPECT_EQ(order.command, AICMD_MOVE_TO_POSITION);
    // The gunship was never turned, so its heading is 0 and the order leads from (740, 500) to
    // about (100739, 500), far beyond the map, with y unchanged.
    EXPECT_FLOAT_EQ(order.position.x, IN_ORBIT.x + SpectreGunshipUpdate::DEPARTURE_DISTANCE);
    EXPECT_FLOAT_EQ(order.position.y, IN_ORBIT.y);
    EXPECT_TRUE(gunship->getModelConditionFlags().test(ModelConditionFlags::bitOf("JETAFTERBURNER")));
}

// Targeting runs on frames that are multiples of 10, not 10 frames after the orbit starts. An
// orbit from frame 3 waits until 10, one from frame 10 acts at once, and one from frame 19 waits a
// single frame.
TEST(SpectreGunshipUpdateTest, TheFirstTargetingStepComesOnTheFirstMultipleOfTheFiringRateFromTheOrbitStart)
{
    struct Case {
        uint32_t orbitFrame;
        uint32_t firstTargeting;
    };
    for (const Case test : {Case{3, 10}, Case{10, 10}, Case{19, 20}}) {
        GunshipWorld world;
        world.enemy({330.0f, 500.0f, 0.0f});
        Object* gunship = world.launch();
        world.runTo(test.orbitFrame);
        gunship->setPosition(IN_ORBIT);
        // 0 means no order seen yet, which works because no order can come on frame 0. The limit
        // of 40 ends the loop if the gattling is never ordered, and the comparison below then
        // fails with 0.
        uint32_t first = 0;
        while (first == 0 && world.harness.frame() < 40) {
            // Taken before the run, which advances the counter: an order found afterwards was
            // given during this frame.
            const uint32_t frame = world.harness.frame();
            world.run(1);
            if (!world.gattlingOrders(gunship).empty())
                first = frame;
        }
        EXPECT_EQ(first, test.firstTargeting) << "orbiting from frame " << test.orbitFrame;
    }
}

// Counts howitzer shots by their sound over five targeting frames. The aim point must have rested
// for more frames than the lag. On frame 10 the count is still 0, so even without a lag there is
// no shot; by frame 20 it is 10, which passes a lag of 9 but not one of 12.
TEST(SpectreGunshipUpdateTest, TheHowitzerFiresOnlyOnceTheAimPointRestedLongerThanTheLagWhileTheGattlingStrafes)
{
    // Orbiting from frame 10; targeting frames 10, 20, 30, 40 and 50. Lags: 300 ms 9 frames, 400 ms 12.
    struct Case {
        const char* name;
        const char* lines;
        // Whether the gattling carries the firing status. The aim point counts as resting only
        // while the gattling fires and a strafe effect is configured.
        bool gattlingFires;
        int shots;
    };
    // With no lag or a lag of 9 the shots fall on frames 20, 30, 40 and 50, which makes 4. With a
    // lag of 12 frame 20 drops out and 3 remain.
    const Case cases[] = {
        {"no strafe effect: the aim point never rests", "    HowitzerWeaponTemplate = HowitzerGun\n", true, 0},
        {"no lag", "    HowitzerWeaponTemplate = HowitzerGun\n    GattlingStrafeFXParticleSystem = Strafe\n", true, 4},
        {"lag 9: 10 frames rested by frame 20",
         "    HowitzerWeaponTemplate = HowitzerGun\n    GattlingStrafeFXParticleSystem = Strafe\n"
         "    HowitzerFollowLag = 300\n",
         true, 4},
        {"lag 12: not before frame 30",
         "    HowitzerWeaponTemplate = HowitzerGun\n    GattlingStrafeFXParticleSystem = Strafe\n"
         "    HowitzerFollowLag = 400\n",
         true, 3},
        {"a gattling that does not fire never rests",
         "    HowitzerWeaponTemplate = HowitzerGun\n"
         "    GattlingStrafeFXParticleSystem = Strafe\n",
         false, 0},
        {"no howitzer weapon", "    GattlingStrafeFXParticleSystem = Strafe\n", true, 0},
    };
    for (const Case& test : cases) {
        GunshipWorld world(std::string("    OrbitTime = 10000\n") + test.lines);
        Object* gunship = world.launch();
        world.runTo(10);
        gunship->setPosition(IN_ORBIT);
        // Frame 50 is included, so the fifth targeting step still counts. Stopping before it would
        // lose one shot in the firing cases.
        while (world.harness.frame() <= 50) {
            // The test decides whether the gattling counts as firing, and sets the status ahead of
            // each frame so that the update sees the value the case asks for.
            world.gattling(gunship)->setStatus(objectStatusBit(OBJECT_STATUS_IS_FIRING_WEAPON), test.gattlingFires);
            world.run(1);
        }
        EXPECT_EQ(world.played("Boom"), test.shots) << test.name;
        const SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
        // Holds for the first case alone, the one whose lines have no strafe effect. There the aim
        // point must not have moved from the target and no rest may have been counted.
        if (test.shots == 0 && std::string(test.lines).find("Strafe") == std::string::npos) {
            EXPECT_EQ(update.getAimRestCount(), 0u) << test.name;
            EXPECT_FLOAT_EQ(update.getAimPoint().x, TARGET.x) << test.name;
        }
    }
}

// The shroud state of the gunship, not of the gattling or the ground below, decides whether the
// local player gets the effect. Clear and partially clear both show it, fogged does not.
TEST(SpectreGunshipUpdateTest, TheStrafeEffectShowsWhereTheLocalPlayerSeesTheGunshipByTheLogicsCellStates)
{
    // The partition's answer for the local player: 1 clear, 2 partially clear, 3 fogged.
    for (int32_t shroud : {1, 2, 3}) {
        GunshipWorld world("    OrbitTime = 10000\n    GattlingStrafeFXParticleSystem = Strafe\n");
        Tests::RecordingDamageParticles particles;
        Object* gunship = world.launch();
        world.setShroud(gunship, shroud);
        world.runTo(10);
        gunship->setPosition(IN_ORBIT);
        // Five orbiting frames with the gattling firing give five effects, one a frame; strafing
        // does not wait for the targeting frames.
        for (int frame = 0; frame < 5; ++frame) {
            world.gattling(gunship)->setStatus(objectStatusBit(OBJECT_STATUS_IS_FIRING_WEAPON), true);
            world.run(1);
        }
        // The effects reach the recorder through the queue, so without this flush the list would
        // be empty in all three cases.
        world.harness.queue.flush();
        EXPECT_EQ(particles.calls.size(), shroud <= 2 ? 5u : 0u) << "shroudedness " << shroud;
        for (const std::string& call : particles.calls)
            EXPECT_EQ(call.rfind("create 0 Strafe ", 0), 0u) << call;
    }
}

// The reticle must stay wholly inside the attack area: area radius 200 less reticle radius 25
// leaves 175 for its centre. The steering call stores the point, and the next update pulls it
// back.
TEST(SpectreGunshipUpdateTest, ASteeredReticleIsPulledBackOntoTheAttackAreaAndADisabledGunshipIgnoresSteering)
{
    GunshipWorld world;
    Object* gunship = world.launch();
    SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
    // 400 from the target along +y, so the pulled-back reticle lands at (500, 675): the direction
    // is kept and only the distance shrinks.
    const Coord3D outside{500.0f, 900.0f, 0.0f};
    update.setSpecialPowerOverridableDestination(&outside);
    EXPECT_EQ(world.played("OnMyWay"), 1) << "the local player hears the acknowledgement";
    // Two frames, because the module's first update comes on frame 1; a single run would leave the
    // reticle where it was steered.
    world.run(2);
    EXPECT_NEAR(distance2D(update.getReticle(), TARGET), 200.0f - 25.0f, 0.01f);
    EXPECT_NEAR(update.getReticle().x, 500.0f, 0.01f) << "along the line to the target";

    // An offset of (60, 20) is about 63 from the target, below the limit of 175, so the point is
    // kept exactly.
    const Coord3D inside{560.0f, 520.0f, 0.0f};
    update.setSpecialPowerOverridableDestination(&inside);
    world.run(1);
    EXPECT_FLOAT_EQ(update.getReticle().x, 560.0f) << "inside the area it stays";

    // Being hacked blocks the player's steering but not the module's update. The reticle is
    // therefore compared at once, and then a frame is run to see the gunship enter its orbit.
    gunship->setDisabled(DISABLED_HACKED);
    const Coord3D ignored{450.0f, 450.0f, 0.0f};
    update.setSpecialPowerOverridableDestination(&ignored);
    EXPECT_FLOAT_EQ(update.getReticle().x, 560.0f) << "a disabled gunship is not steered";
    gunship->setPosition(IN_ORBIT);
    world.run(1);
    EXPECT_EQ(update.getStatus(), GUNSHIP_STATUS_ORBITING) << "it still flies while hacked";
}

// Each case runs exactly one targeting step, on frame 10, and examines the one order it gives. The
// order goes to an enemy object if a suitable one is found, otherwise to the ground at the aim
// point.
TEST(SpectreGunshipUpdateTest, TheGattlingIsOrderedAtAVisibleEnemyUnderTheReticleAwayFromTheAircraftElseAtTheGround)
{
    // The gunship orbits at (740, 500); the reticle is steered to `reticle`.
    struct Case {
        const char* name;
        Coord3D reticle;
        Coord3D enemy;
        int32_t shroud;
        PlayerType playerType;
        bool attacksEnemy;
    };
    // The distances set the cases apart. (335, 500) is 5 from its reticle and 405 from the
    // aircraft. (665, 500) is 75 from the aircraft and (680, 500) only 60, both too close. (500,
    // 650) is about 227 from the reticle but 150 from the target, so it is found only by a search
    // of the whole attack area.
    const Case cases[] = {
        {"an enemy under the reticle", {330.0f, 500.0f, 0.0f}, {335.0f, 500.0f, 0.0f}, 1, PLAYER_HUMAN, true},
        {"an enemy under the aircraft (75 away)",
         {665.0f, 500.0f, 0.0f},
         {665.0f, 500.0f, 0.0f},
         1,
         PLAYER_HUMAN,
         false},
        {"an enemy in the fog", {330.0f, 500.0f, 0.0f}, {335.0f, 500.0f, 0.0f}, 3, PLAYER_HUMAN, false},
        {"a human's gattling does not look beyond the reticle",
         {330.0f, 500.0f, 0.0f},
         {500.0f, 650.0f, 0.0f},
         1,
         PLAYER_HUMAN,
         false},
        {"a computer's gattling searches the attack area",
         {330.0f, 500.0f, 0.0f},
         {500.0f, 650.0f, 0.0f},
         1,
         PLAYER_COMPUTER,
         true},
        {"but not under the aircraft either",
         {330.0f, 500.0f, 0.0f},
         {680.0f, 500.0f, 0.0f},
         1,
         PLAYER_COMPUTER,
         false},
    };
    for (const Case& test : cases) {
        GunshipWorld world;
        // Set before the launch and the targeting step, because the owner's type decides whether
        // the search goes on beyond the reticle.
        world.harness.players.player(1).type = test.playerType;
        Object* enemy = world.enemy(test.enemy, test.shroud);
        Object* gunship = world.launch();
        SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
        // The reticles used lie 170 and 165 from the target, inside the limit of 175, so they are
        // not pulled back and can be compared exactly below.
        update.setSpecialPowerOverridableDestination(&test.reticle);
        world.runTo(10);
        gunship->setPosition(IN_ORBIT);
        world.run(1);
        const std::vector<AICommandRecord>& orders = world.gattlingOrders(gunship);
        // An ASSERT, since the lines below index the first order. The count also shows that one
        // targeting step gives one order.
        ASSERT_EQ(orders.size(), 1u) << test.name;
        EXPECT_EQ(orders[0].source, CMD_FROM_AI) << test.name;
        EXPECT_EQ(orders[0].integer, SpectreGunshipUpdate::GATTLING_MAX_SHOTS) << test.name;
        if (test.attacksEnemy) {
            EXPECT_EQ(orders[0].command, AICMD_ATTACK_OBJECT) << test.name;
            EXPECT_EQ(orders[0].object, enemy) << test.name;
        } else {
            EXPECT_EQ(orders[0].command, AICMD_ATTACK_POSITION) << test.name;
            // Without a strafe effect the aim point stays on the target, so the shot at the ground
            // goes there although the aim goal is the reticle.
            EXPECT_FLOAT_EQ(orders[0].position.x, TARGET.x) << test.name << ": the aim point";
        }
        // The wide search moves the aim goal onto the enemy it finds. A human's goal stays on the
        // reticle even when an enemy is hit: in the first case it is 330, not the enemy's 335.
        const Coord3D expectedGoal =
            test.playerType == PLAYER_COMPUTER && test.attacksEnemy ? test.enemy : test.reticle;
        EXPECT_FLOAT_EQ(update.getAimGoal().x, expectedGoal.x) << test.name;
        EXPECT_FLOAT_EQ(update.getAimGoal().y, expectedGoal.y) << test.name;
    }
}

// On a new gunship the reticle and aim point start at (0, 0), so a launch that keeps them shows 0
// and one that resets them shows the target's 500.
TEST(SpectreGunshipUpdateTest, AScriptInitiationKeepsReticleAndAimPointWhileAPlayersMovesThemToTheTarget)
{
    for (uint32_t options : {0u, static_cast<uint32_t>(COMMAND_OPTION_DO_NOT_USE)}) {
        GunshipWorld world;
        Object* gunship = world.launch(options);
        const SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
        const float expected = options == 0 ? TARGET.x : 0.0f;
        EXPECT_FLOAT_EQ(update.getTarget().x, TARGET.x);
        EXPECT_FLOAT_EQ(update.getReticle().x, expected) << "options " << options;
        EXPECT_FLOAT_EQ(update.getAimPoint().x, expected) << "options " << options;
        world.run(2);
        // The kept reticle at (0, 0) is about 707 from the target, so the first update pulls it in
        // to 175. The reset one is already at distance 0.
        EXPECT_NEAR(distance2D(update.getReticle(), TARGET), options == 0 ? 0.0f : 175.0f, 0.01f)
            << "a kept reticle is pulled onto the attack-area circle";
    }
}

// The orbit lasts 100 ms, or 3 frames, so a run of 5 passes its end. The same gunship is then used
// twice, to show that departing does not rule out a new start.
TEST(SpectreGunshipUpdateTest, ADepartingGunshipIsDestroyedOnceItLeavesTheMapAndANewInitiationStartsAgain)
{
    GunshipWorld world("    OrbitTime = 100\n");
    Object* gunship = world.launch();
    world.run(1);
    gunship->setPosition(IN_ORBIT);
    world.run(5);
    SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
    ASSERT_EQ(update.getStatus(), GUNSHIP_STATUS_DEPARTING);

    // A second use while departing: a new insertion with a new gattling from where it is.
    const ObjectID firstGattling = update.getGattlingID();
    // The position is unchanged and still 240 from the target, so this insertion lasts until the
    // next update, which goes straight to orbiting.
    ASSERT_TRUE(DamageTestHarness::module<SpecialPowerModule>(gunship)->doSpecialPowerAtLocation(&TARGET, -100.0f, 0));
    EXPECT_EQ(update.getStatus(), GUNSHIP_STATUS_INSERTING);
    EXPECT_NE(update.getGattlingID(), firstGattling);
    world.run(1);
    EXPECT_EQ(update.getStatus(), GUNSHIP_STATUS_ORBITING) << "it is still within the orbit";
    world.run(5);
    ASSERT_EQ(update.getStatus(), GUNSHIP_STATUS_DEPARTING);

    // Saved before the gunship can be destroyed; after the last run the pointer must not be used.
    const ObjectID id = gunship->getID();
    gunship->setPosition({999.0f, 500.0f, 0.0f});
    world.run(1);
    ASSERT_NE(world.harness.logic.findObjectByID(id), nullptr) << "still strictly inside";
    // Exactly on the border counts as outside, so the gunship goes at 1000 although it stayed at
    // 999.
    gunship->setPosition({1000.0f, 500.0f, 0.0f});
    world.run(1);
    EXPECT_EQ(world.harness.logic.findObjectByID(id), nullptr);
}

// Covers the two ways the decals disappear, with one gunship for each: a load into the first, and
// the end of the orbit for the second.
TEST(SpectreGunshipUpdateTest, TheDecalsShowTheAreaAndReticleInTheAirAndGoOnDepartureAndAfterALoad)
{
    GunshipWorld world("    OrbitTime = 100\n");
    Tests::RecordingRadiusDecals decals;
    Object* gunship = world.launch();
    // The decals are moved into place by the update, whose first call comes on frame 1, and reach
    // the recorder only once the queue is flushed.
    world.run(2);
    world.harness.queue.flush();
    ASSERT_EQ(decals.shown.size(), 2u);
    // Keyed by texture, so the comparisons do not depend on the order in which the two decals were
    // recorded.
    std::map<std::string, Coord3D> byTexture;
    for (const auto& [key, shown] : decals.shown)
        byTexture[shown.shape.texture.str()] = shown.position;
    EXPECT_EQ(static_cast<int>(decals.shown.begin()->second.shape.playerIndex), 1);
    EXPECT_FLOAT_EQ(byTexture["AreaRing"].x, TARGET.x) << "moved to the target";
    EXPECT_FLOAT_EQ(byTexture["Reticle"].x, TARGET.x) << "moved to the reticle";
    // The sizes are diameters: twice the area radius of 200 and twice the reticle radius of 25.
    for (const auto& [key, shown] : decals.shown)
        EXPECT_EQ(shown.shape.size, shown.shape.texture == "AreaRing" ? 400.0f : 50.0f);

    const std::vector<uint8_t> saved = Tests::savedBytes(GunshipWorld::update(gunship));
    // Loading into the module that still shows its decals proves that the load itself clears them.
    reload(world.harness, GunshipWorld::update(gunship), saved);
    world.harness.queue.flush();
    EXPECT_TRUE(decals.shown.empty()) << "a loaded gunship shows no decals";
    EXPECT_TRUE(GunshipWorld::update(gunship).getAttackAreaDecal().isEmpty());

    // A new gunship is needed because the loaded one no longer has decals whose removal could be
    // seen.
    Object* second = world.launch();
    world.run(1);
    second->setPosition(IN_ORBIT);
    world.run(5);
    ASSERT_EQ(GunshipWorld::update(second).getStatus(), GUNSHIP_STATUS_DEPARTING);
    world.harness.queue.flush();
    EXPECT_TRUE(decals.shown.empty()) << "the orbit's end clears them";
}

// --- The pad ---

TEST(SpectreGunshipUpdateTest, ThePadSendsItsGunshipFromTheChosenEdgeFacingTheTargetAndSelectsIt)
{
    // The pad at (200, 300), the target at (600, 700) of a 1000 x 1000 map.
    struct Case {
        const char* location;
        Coord2D start;
    };
    // The near cases drop straight to the closest edge: the pad is 200 from x = 0, the target 300
    // from y = 1000. The farthest cases give corners: (1000, 1000) is about 1063 from the pad, and
    // (0, 0) about 922 from the target.
    const Case cases[] = {
        {"CREATE_AT_EDGE_NEAR_SOURCE", {0.0f, 300.0f}},
        {"CREATE_AT_EDGE_FARTHEST_FROM_SOURCE", {1000.0f, 1000.0f}},
        {"CREATE_AT_EDGE_NEAR_TARGET", {600.0f, 1000.0f}},
        {"CREATE_AT_EDGE_FARTHEST_FROM_TARGET", {0.0f, 0.0f}},
        {"", {0.0f, 0.0f}}, // the default: farthest from the target
    };
    const Coord3D location{600.0f, 700.0f, 0.0f};
    for (const Case& test : cases) {
        // An empty name writes no CreateLocation line at all, so the module's default is what gets
        // tested.
        const std::string lines =
            *test.location != '\0' ? std::string("    CreateLocation = ") + test.location + "\n" : "";
        // The module under test is added ahead of the plain ModuleTag_Deploy, so it is offered the
        // power first and the plain one must stay idle.
        GunshipWorld world("    OrbitTime = 10000\n",
                           "  Behavior = SpectreGunshipDeploymentUpdate ModuleTag_Chosen\n"
                           "    SpecialPowerTemplate = PowerGunship\n    GunshipTemplateName = Gunship\n" +
                               lines + "  End\n");
        Object* pad = world.put("GunshipPad", 1, {200.0f, 300.0f, 0.0f});
        auto* power = DamageTestHarness::module<SpecialPowerModule>(pad);
        // Starting from a frame other than 0 gives the recharge an unmistakable result: 10 + 30 =
        // 40.
        world.harness.logic.setFrame(10);
        ASSERT_TRUE(power->doSpecialPowerAtLocation(&location, -100.0f, 0)) << test.location;
        // The pad carries two modules of the same class, so they must be told apart by tag; a
        // lookup by class could return the wrong one.
        auto* chosen = dynamic_cast<SpectreGunshipDeploymentUpdate*>(Tests::findModuleByTag(*pad, "ModuleTag_Chosen"));
        Object* gunship = world.harness.logic.findObjectByID(chosen->getGunshipID());
        ASSERT_NE(gunship, nullptr) << test.location;
        EXPECT_EQ(dynamic_cast<SpectreGunshipDeploymentUpdate*>(Tests::findModuleByTag(*pad, "ModuleTag_Deploy"))
                      ->getGunshipID(),
                  INVALID_ID)
            << "the first module that takes the power sends the only gunship";
        EXPECT_FLOAT_EQ(gunship->getPosition()->x, test.start.x) << test.location;
        EXPECT_FLOAT_EQ(gunship->getPosition()->y, test.start.y) << test.location;
        // The heading points from the start to the target. From (0, 300) to (600, 700) it is
        // atan2(400, 600), about 0.588 radians.
        EXPECT_NEAR(gunship->getOrientation(), std::atan2(location.y - test.start.y, location.x - test.start.x), 1e-5f)
            << test.location;
        EXPECT_EQ(gunship->getProducerID(), pad->getID());
        EXPECT_EQ(GunshipWorld::update(gunship).getStatus(), GUNSHIP_STATUS_INSERTING) << "its own power was fired";
        EXPECT_FLOAT_EQ(GunshipWorld::update(gunship).getTarget().x, location.x);
        EXPECT_EQ(power->getReadyFrame(), 40u) << "the pad's power recharges";
        // The selection changes in the player's logic state at once, while the client hears of it
        // only after the flush. `requests` is a reference, so it shows both moments.
        EXPECT_EQ(world.harness.players.player(1).getCurrentSelection(), std::vector<ObjectID>{gunship->getID()});
        const std::vector<std::string>& requests = world.harness.client.interfaceRequests;
        EXPECT_TRUE(requests.empty()) << "the client is told through the queue";
        world.harness.queue.flush();
        // The order matters: the old selection is dropped first, as a deselect after the select
        // would clear the gunship again.
        EXPECT_EQ(requests, (std::vector<std::string>{"deselect all", "select " + std::to_string(gunship->getID())}));
    }
}

// The module with the science stands ahead of the plain one. If the player lacks the science it
// declines and the plain module sends the gunship; if the player owns it, it takes the power and
// the plain one gets nothing.
TEST(SpectreGunshipUpdateTest, APadModuleNeedingAScienceIsPassedOverUntilThePlayerOwnsIt)
{
    const std::string heavy = "  Behavior = SpectreGunshipDeploymentUpdate ModuleTag_Heavy\n"
                              "    SpecialPowerTemplate = PowerGunship\n    GunshipTemplateName = Gunship\n"
                              "    RequiredScience = SCIENCE_HeavyGunship\n  End\n";
    for (bool owned : {false, true}) {
        GunshipWorld world("    OrbitTime = 10000\n", heavy);
        if (owned)
            world.harness.players.player(1).sciences.insert(
                world.sciences.scienceTypeOfName(AsciiString("SCIENCE_HeavyGunship")));
        Object* pad = world.put("GunshipPad", 1, {200.0f, 300.0f, 0.0f});
        auto* heavyModule =
            dynamic_cast<SpectreGunshipDeploymentUpdate*>(Tests::findModuleByTag(*pad, "ModuleTag_Heavy"));
        // Shows that the science name was resolved while loading. An unresolved one would make the
        // two cases below meaningless.
        EXPECT_NE(heavyModule->getExtraRequiredScience(), -1);
        ASSERT_TRUE(DamageTestHarness::module<SpecialPowerModule>(pad)->doSpecialPowerAtLocation(&TARGET, -100.0f, 0));
        const auto* plain =
            dynamic_cast<SpectreGunshipDeploymentUpdate*>(Tests::findModuleByTag(*pad, "ModuleTag_Deploy"));
        EXPECT_EQ(heavyModule->getGunshipID() != INVALID_ID, owned);
        EXPECT_EQ(plain->getGunshipID() != INVALID_ID, !owned);
    }
}

TEST(SpectreGunshipUpdateTest, APadWithoutAGunshipTypeStillTakesThePowerAndOnlyItsOwn)
{
    GunshipWorld world("", "");
    world.harness.loadDefinitions(
        "SpecialPower PowerOther\nEnd\n"
        "Object EmptyPad\n  KindOf = STRUCTURE\n"
        "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerGunship\n"
        "    UpdateModuleStartsAttack = Yes\n  End\n"
        "  Behavior = SpectreGunshipDeploymentUpdate ModuleTag_Deploy\n"
        "    SpecialPowerTemplate = PowerGunship\n    GunshipTemplateName = NoSuchThing\n"
        "  End\nEnd\n");
    Object* pad = world.put("EmptyPad", 1, {200.0f, 300.0f, 0.0f});
    auto* deploy = DamageTestHarness::module<SpectreGunshipDeploymentUpdate>(pad);
    const SpecialPowerTemplate* other = world.powers.findTemplate("PowerOther");
    // A power other than the module's own is refused, so that the caller can offer it to another
    // module.
    EXPECT_FALSE(deploy->initiateIntentToDoSpecialPower(other, nullptr, &TARGET, nullptr, 0));
    world.harness.logic.setFrame(10);
    // Called on the deployment module directly, without the pad's power module. The new ready
    // frame therefore proves that this module marks the power as triggered, even when the gunship
    // type is unknown and nothing is created.
    EXPECT_TRUE(deploy->initiateIntentToDoSpecialPower(world.powers.findTemplate("PowerGunship"), nullptr, &TARGET,
                                                       nullptr, 0));
    EXPECT_EQ(deploy->getGunshipID(), INVALID_ID);
    EXPECT_EQ(DamageTestHarness::module<SpecialPowerModule>(pad)->getReadyFrame(), 40u) << "marked triggered";
}

// Uses the real AI, physics and locomotors, so here the gunship flies by itself instead of being
// placed. Its type names no gattling, weapons or decals, which leaves the flight alone to be
// tested.
TEST(SpectreGunshipUpdateTest, AGunshipOnRealLocomotorsStartsAtItsPreferredHeightAndDashesInUntilItOrbits)
{
    SpecialPowerStore powers;
    ScienceStore sciences;
    Tests::ScenarioRunner s;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    // The shared tail of both locomotors, including the closing End. They differ in speed and
    // preferred height, so the height shows which one was in use.
    const std::string handling = "  TurnRate = 180\n  Acceleration = 300\n  Braking = 300\n  Lift = 300\nEnd\n";
    s.loadLocomotors("Locomotor Cruise\n  Surfaces = AIR\n  Speed = 150\n  PreferredHeight = 120\n" + handling +
                     "Locomotor Dash\n  Surfaces = AIR\n  Speed = 300\n  PreferredHeight = 150\n" + handling);
    s.loadTypes(GUNSHIP_POWERS);
    s.loadTypes(
        "Object Gunship\n  KindOf = AIRCRAFT\n"
        "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
        "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
        "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerGunship\n"
        "    UpdateModuleStartsAttack = Yes\n  End\n"
        "  Behavior = SpectreGunshipUpdate ModuleTag_Gunship\n    SpecialPowerTemplate = PowerGunship\n"
        "    OrbitTime = 10000\n  End\n"
        "  Locomotor = SET_NORMAL Cruise\n  Locomotor = SET_PANIC Dash\nEnd\n"
        "Object GunshipPad\n  KindOf = STRUCTURE\n"
        "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerGunship\n"
        "    UpdateModuleStartsAttack = Yes\n  End\n"
        "  Behavior = SpectreGunshipDeploymentUpdate ModuleTag_Deploy\n    SpecialPowerTemplate = PowerGunship\n"
        "    GunshipTemplateName = Gunship\n    CreateLocation = CREATE_AT_EDGE_NEAR_SOURCE\n  End\nEnd\n");
    s.setFlatMap(100, 100);
    Object* pad = s.place("GunshipPad", 1, 200.0f, 300.0f);
    ASSERT_TRUE(DamageTestHarness::module<SpecialPowerModule>(pad)->doSpecialPowerAtLocation(&TARGET, -100.0f, 0));
    Object* gunship =
        s.h.logic.logic.findObjectByID(DamageTestHarness::module<SpectreGunshipDeploymentUpdate>(pad)->getGunshipID());
    ASSERT_NE(gunship, nullptr);
    EXPECT_FLOAT_EQ(gunship->getPosition()->x, 0.0f);
    // The start height is read before the switch to the panic set, so it is Cruise's 120 and not
    // Dash's 150, although the set in use below is already the panic one.
    EXPECT_FLOAT_EQ(gunship->getPosition()->z, 120.0f) << "the preferred height of the locomotor it was made with";
    AIUpdate& ai = Tests::ScenarioRunner::ai(*gunship);
    EXPECT_EQ(ai.getCurrentLocomotorSetType(), LOCOMOTORSET_PANIC);
    ASSERT_NE(ai.getCurrentLocomotor(), nullptr);
    EXPECT_TRUE(ai.getCurrentLocomotor()->getFlag(Locomotor::ALLOW_INVALID_POSITION));
    EXPECT_TRUE(ai.getCurrentLocomotor()->getFlag(Locomotor::ULTRA_ACCURATE));

    const SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
    // Flies until the state changes. The limit of 300 frames makes a gunship that never arrives
    // fail the ASSERT below instead of looping forever.
    for (int frame = 0; frame < 300 && update.getStatus() == GUNSHIP_STATUS_INSERTING; ++frame)
        s.advance();
    ASSERT_EQ(update.getStatus(), GUNSHIP_STATUS_ORBITING)
        << "it flew in; now at " << gunship->getPosition()->x << " " << gunship->getPosition()->y;
    EXPECT_LT(distance2D(*gunship->getPosition(), TARGET), 250.0f);
    EXPECT_EQ(ai.getCurrentLocomotorSetType(), LOCOMOTORSET_NORMAL);
    const Coord3D before = *gunship->getPosition();
    for (int frame = 0; frame < 30; ++frame)
        s.advance();
    const Coord3D after = *gunship->getPosition();
    // Counter-clockwise seen from above: the turn from the first radial to the second is positive.
    const float turn = (before.x - TARGET.x) * (after.y - TARGET.y) - (before.y - TARGET.y) * (after.x - TARGET.x);
    // The sign of this cross product gives the sense of rotation: from radial (1, 0) to (0, 1) it
    // is 1 * 1 - 0 * 0 = 1, counter-clockwise. It holds for turns of less than half a circle,
    // hence the short flight of 30 frames.
    EXPECT_GT(turn, 0.0f) << "from " << before.x << " " << before.y << " to " << after.x << " " << after.y;
    // Allows 100 beyond the orbit radius, since a real locomotor swings wide of the goals it
    // steers for.
    EXPECT_LT(distance2D(after, TARGET), 350.0f) << "it keeps circling the target";
}

// --- Saves ---

Tests::ModuleBenchCase gunshipBench(const char* type, const char* tag,
                                    std::function<void(DamageTestHarness&, Object&)> setup)
{
    Tests::ModuleBenchCase bench;
    // Has to come before the definitions are read, because they name the TestCommandAI behaviour.
    bench.beforeLoad = [](DamageTestHarness& harness) { registerRecordingAI(harness); };
    bench.definitions = gunshipTypes("    OrbitTime = 10000\n    HowitzerWeaponTemplate = HowitzerGun\n"
                                     "    GattlingStrafeFXParticleSystem = Strafe\n");
    bench.typeName = type;
    bench.moduleTag = tag;
    // `setup` is captured by value, since the bench is returned and runs it after this function's
    // parameter is gone.
    bench.setup = [setup](DamageTestHarness& harness, Object& object) {
        prepareWorld(harness);
        // The bench's object is player 0's.
        harness.players.setRelation(0, 2, ENEMIES);
        harness.players.setRelation(2, 0, ENEMIES);
        setup(harness, object);
    };
    // Splits the run between targeting steps, so the later part depends on the restored aim point,
    // rest count and gattling ID.
    bench.framesBefore = 25;
    bench.framesAfter = 30;
    return bench;
}

TEST(SpectreGunshipUpdateTest, BothModulesResumeFromTheirSavesWithEqualCRCs)
{
    SpecialPowerStore powers;
    ScienceStore sciences;
    NamedParticleSystems particles;
    // The temporary harness only feeds the definitions into the stores above, which outlive it.
    // The bench's types can then refer to the power and the science.
    DamageTestHarness().loadDefinitions(GUNSHIP_POWERS);
    // A gunship orbiting over an enemy, its gattling firing: targeting, strafing and howitzer shots on
    // both sides of the split.
    Tests::checkSaveRoundTrip(
        gunshipBench("Gunship", "ModuleTag_Gunship", [](DamageTestHarness& harness, Object& gunship) {
            Object* tank = harness.create("Tank", &harness.players.player(2).team);
            tank->setPosition({335.0f, 500.0f, 0.0f});
            // Index 0 here, not 1, because the bench's gunship belongs to player 0 and it is that
            // player's view that must be clear.
            harness.partition.records.at(tank)->shroudedStatus[0] = 1;
            // Placed inside the radius before the power is used, so the orbit begins with the
            // first update and the frames before the save include targeting.
            gunship.setPosition(IN_ORBIT);
            const Coord3D reticle{330.0f, 500.0f, 0.0f};
            auto* power = DamageTestHarness::module<SpecialPowerModule>(&gunship);
            ASSERT_TRUE(power->doSpecialPowerAtLocation(&TARGET, -100.0f, 0));
            auto* update = DamageTestHarness::module<SpectreGunshipUpdate>(&gunship);
            update->setSpecialPowerOverridableDestination(&reticle);
            // Set once in the setup, as the bench then runs the frames itself; strafing and
            // howitzer shots rely on the status staying on.
            harness.logic.findObjectByID(update->getGattlingID())
                ->setStatus(objectStatusBit(OBJECT_STATUS_IS_FIRING_WEAPON), true);
        }));
    // Using the power in the setup gives the pad a gunship ID to carry through the save, instead
    // of the empty state of an unused pad.
    Tests::checkSaveRoundTrip(gunshipBench("GunshipPad", "ModuleTag_Deploy", [](DamageTestHarness&, Object& pad) {
        pad.setPosition({200.0f, 300.0f, 0.0f});
        ASSERT_TRUE(DamageTestHarness::module<SpecialPowerModule>(&pad)->doSpecialPowerAtLocation(&TARGET, -100.0f, 0));
    }));
}

TEST(SpectreGunshipUpdateTest, AnOldSaveDropsItsDecalRecordsAndABadStatusOrShortBlockIsRefused)
{
    GunshipWorld world;
    Object* gunship = world.launch();
    world.run(1);
    SpectreGunshipUpdate& update = GunshipWorld::update(gunship);
    const std::vector<uint8_t> saved = Tests::savedBytes(update);
    ASSERT_EQ(saved[0], SpectreGunshipUpdate::CURRENT_VERSION);
    // From the end: the gattling, the rest count, the aim goal and point, the end frame, the status.
    const std::size_t status = saved.size() - 40;
    const std::size_t afterEndFrame = saved.size() - 32;
    // Makes sure the offset really hits the status before it is overwritten; otherwise the
    // refusals below could come from another field.
    ASSERT_EQ(saved[status], static_cast<uint8_t>(GUNSHIP_STATUS_INSERTING));

    for (const uint8_t bad : {uint8_t{4}, uint8_t{0xFF}}) {
        std::vector<uint8_t> bytes = saved;
        // Fills all four bytes of the status, giving 0x04040404 and 0xFFFFFFFF, so values out of
        // range are tried with the high bit clear and set.
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(status),
                  bytes.begin() + static_cast<std::ptrdiff_t>(status) + 4, bad);
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(update, bytes); }), SAVE_CODE_INVALID_DATA)
            << "status byte " << int(bad);
    }

    // Version 1: the fields up to the end frame, then two decal records.
    std::vector<uint8_t> old(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(afterEndFrame));
    old[0] = 1;
    // Two records of 24 bytes. The filler makes no sense as data, so the load succeeds only if the
    // records are skipped and not interpreted.
    old.insert(old.end(), 48, 0xAB);
    // A gunship that was never launched, so its aim point and gattling ID still have their initial
    // values and what the old block does not supply can be seen.
    Object* loaded = world.put("Gunship", 1, {900.0f, 500.0f, 0.0f});
    SpectreGunshipUpdate& fresh = GunshipWorld::update(loaded);
    reload(world.harness, fresh, old);
    EXPECT_EQ(fresh.getStatus(), GUNSHIP_STATUS_INSERTING);
    EXPECT_FLOAT_EQ(fresh.getTarget().x, TARGET.x);
    EXPECT_FLOAT_EQ(fresh.getAimPoint().x, 0.0f) << "a version-1 block has no aim point";
    EXPECT_EQ(fresh.getGattlingID(), INVALID_ID);
    EXPECT_EQ(Tests::savedBytes(fresh)[0], SpectreGunshipUpdate::CURRENT_VERSION) << "it saves as the current version";

    // One byte less leaves 47 of the 48, so the records must be consumed in full even though their
    // contents are dropped.
    old.pop_back();
    EXPECT_ANY_THROW(Tests::loadBytes(fresh, old)) << "a short decal record";
}

} // namespace
