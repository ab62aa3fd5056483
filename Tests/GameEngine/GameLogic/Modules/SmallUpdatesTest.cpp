// The small state updates: the enemy-near scan, the steering conditions, the attack decal and base
// regeneration, and their saves.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/SmallStateUpdates.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingRadiusDecals.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// These are bit positions, not masks: they are passed to test() and compared directly with
// getCurrentCondition(), which gives -1 when no condition is held.
const int ENEMYNEAR = ModelConditionFlags::bitOf("ENEMYNEAR");
const int CENTER_TO_LEFT = ModelConditionFlags::bitOf("CENTER_TO_LEFT");
const int LEFT_TO_CENTER = ModelConditionFlags::bitOf("LEFT_TO_CENTER");

// ScanDelayTime is in milliseconds: 300 at 30 frames a second is the 9 frame countdown the test
// relies on. The tests put the Target 50 away, well inside the vision range of 100.
const char* const SCOUT =
    "Object Scout\n  KindOf = VEHICLE\n  VisionRange = 100\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = EnemyNearUpdate ModuleTag_Near\n    ScanDelayTime = 300\n  End\nEnd\n"
    "Object Target\n  KindOf = VEHICLE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";

const char* const GUNNER = "Object Gunner\n  KindOf = VEHICLE\n"
                           "  Behavior = RadiusDecalUpdate ModuleTag_Decal\n  End\nEnd\n";

// A decal keeps its template, as the creation lists' own templates live with their definitions.
const RadiusDecalTemplate& targetRing()
{
    // A function static is built on the first call and lives until the program ends, so it
    // outlasts the worlds whose decals refer to it.
    static const RadiusDecalTemplate ring = [] {
        RadiusDecalTemplate shape;
        shape.texture = "TargetRing";
        shape.opacityMin = 0.5f;
        shape.opacityMax = 1.0f;
        shape.opacityThrobTime = 30;
        return shape;
    }();
    return ring;
}

// A relation has one direction, so both are set to make players 0 and 1 enemies of each other.
// They are in place before a test places its first object.
struct SmallWorld {
    explicit SmallWorld(const std::string& definitions)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        harness.loadDefinitions(definitions);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    DamageTestHarness harness;
};

TEST(SmallUpdatesTest, EnemyNearChangesOnlyWhenTheScanComes)
{
    SmallWorld world(SCOUT);
    Object* scout = world.harness.place("Scout", 0, {});
    Object* target = world.harness.place("Target", 1, {50.0f, 0.0f, 0.0f});
    int frames = 0;
    // Stopping on the frame the flag appears lines up the counts below with a scan that has just
    // run. The limit of 12 is a little over one 10 update cycle, so a scan that finds nothing ends
    // in the assertion and not in an endless loop.
    while (!scout->getModelConditionFlags().test(ENEMYNEAR) && frames < 12) {
        world.harness.runFrame();
        ++frames;
    }
    ASSERT_TRUE(scout->getModelConditionFlags().test(ENEMYNEAR)) << "noticed within one scan";
    world.harness.logic.destroyObject(target);
    // The next scan is 10 updates after this one (9 frames of countdown, then the search).
    world.run(9);
    EXPECT_TRUE(scout->getModelConditionFlags().test(ENEMYNEAR)) << "kept until the next scan";
    world.run(1);
    EXPECT_FALSE(scout->getModelConditionFlags().test(ENEMYNEAR)) << "cleared by the next scan";

    // One that comes and goes between two scans is not noticed.
    world.run(1);
    // Counting from the scan that cleared the flag as 0, the passer arrives after update 1 and is
    // destroyed after update 6, so it is gone before the search at update 10. The last run ends at
    // 16, past that search.
    Object* passer = world.harness.place("Target", 1, {50.0f, 0.0f, 0.0f});
    world.run(5);
    world.harness.logic.destroyObject(passer);
    world.run(10);
    EXPECT_FALSE(scout->getModelConditionFlags().test(ENEMYNEAR));
}

TEST(SmallUpdatesTest, AnAttackDecalGoesTheFirstFrameTheObjectStopsAttacking)
{
    // The same steps run with the kill switch on and off, so the false case shows that the end of
    // the attack alone does not remove a decal.
    for (const bool kill : {true, false}) {
        SmallWorld world(GUNNER);
        Tests::RecordingRadiusDecals device;
        Object* gunner = world.harness.place("Gunner", 0, {});
        auto* update = DamageTestHarness::module<RadiusDecalUpdate>(gunner);
        // Set before any frame runs, because with the switch on the decal goes on the first frame
        // that finds the object not attacking.
        gunner->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING));
        update->createRadiusDecal(targetRing(), 40.0f, {10.0f, 20.0f, 0.0f});
        update->killWhenNoLongerAttacking(kill);
        world.run(5);
        // The recorder is read only after the queue is flushed, here and below, so that queued
        // work has been carried out.
        world.harness.queue.flush();
        ASSERT_EQ(device.shown.size(), 1u) << kill;
        // Half opacity is 0.5 * 255 = 127.5, so the bound of 127 allows for the fraction being cut
        // off.
        EXPECT_GE(device.shown.begin()->second.opacity, 127) << "it throbs between half and full";

        gunner->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), false);
        world.run(1);
        world.harness.queue.flush();
        // The module's own decal and the one on the device must agree: both gone when kill is
        // true, both still there when it is false.
        EXPECT_EQ(update->getDecal().isEmpty(), kill) << kill;
        EXPECT_EQ(device.shown.empty(), kill) << kill;
    }
}

TEST(SmallUpdatesTest, TheAttackDecalModuleHasNoFields)
{
    // Uses a bare harness because this load is meant to fail and its error code is the result. The
    // radius is an argument of createRadiusDecal, so a Radius line in the definition is an unknown
    // field.
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    const std::string text =
        "Object Gunner\n  Behavior = RadiusDecalUpdate ModuleTag_Decal\n    Radius = 5\n  End\nEnd\n";
    EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), text, nullptr, INI_LOAD_NORMAL, "Object.ini"),
              ERROR_BAD_INI);
}

TEST(SmallUpdatesTest, SteeringHoldsTheTurnAndStraightensOut)
{
    SmallWorld world("Object Buggy\n  KindOf = VEHICLE\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
                     "  Behavior = AnimationSteeringUpdate ModuleTag_Steer\n    MinTransitionTime = 100\n  End\nEnd\n");
    Object* buggy = world.harness.place("Buggy", 0, {});
    PhysicsBehaviorInterface* physics = physicsOf(*buggy);
    auto* steering = DamageTestHarness::module<AnimationSteeringUpdate>(buggy);
    world.run(2);
    physics->setTurning(1);
    // Far longer than the 3 frame minimum, so the condition is still set because the turn goes on
    // and not because its minimum time is running.
    world.run(20);
    EXPECT_TRUE(buggy->getModelConditionFlags().test(CENTER_TO_LEFT)) << "held while turning left";
    EXPECT_EQ(steering->getCurrentCondition(), CENTER_TO_LEFT);
    physics->setTurning(0);
    // The minimum time of the left turn ran out long ago, so one frame is enough to swap it for
    // the return to centre.
    world.run(1);
    EXPECT_FALSE(buggy->getModelConditionFlags().test(CENTER_TO_LEFT));
    EXPECT_TRUE(buggy->getModelConditionFlags().test(LEFT_TO_CENTER));
    // LEFT_TO_CENTER holds for MinTransitionTime (3 frames), then clears with no wait for a new turn.
    world.run(3);
    EXPECT_FALSE(buggy->getModelConditionFlags().test(LEFT_TO_CENTER));
    EXPECT_EQ(steering->getCurrentCondition(), -1);
    physics->setTurning(1);
    world.run(1);
    EXPECT_TRUE(buggy->getModelConditionFlags().test(CENTER_TO_LEFT)) << "a new turn on the next frame";
}

// The rate works out to 1000 * 0.01 = 10 health a second, or 1 every 3 frames at 30 frames a
// second, and baseRegenDelay is in frames. Both settings are made before the bunker is placed, so
// it runs no frame under other values.
struct RegenWorld : SmallWorld {
    RegenWorld()
        : SmallWorld("Object Bunker\n  KindOf = STRUCTURE\n"
                     "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
                     "  Behavior = BaseRegenerateUpdate ModuleTag_Regen\n  End\nEnd\n")
    {
        harness.globalData.baseRegenHealthPercentPerSecond = 0.01f;
        harness.globalData.baseRegenDelay = 30;
        bunker = harness.place("Bunker", 0, {});
    }
    // Names no source and meets no armor in the definition, so the full amount comes off: 100
    // takes the bunker from 1000 to 900.
    void hit(float amount)
    {
        DamageInfo damage;
        damage.in.damageType = DAMAGE_EXPLOSION;
        damage.in.deathType = DEATH_NORMAL;
        damage.in.amount = amount;
        bunker->attemptDamage(damage);
    }
    float health() const { return bunker->getBodyModule()->getHealth(); }
    Object* bunker = nullptr;
};

TEST(SmallUpdatesTest, ABaseHealsOneEveryThreeFramesAfterTheDelay)
{
    RegenWorld world;
    world.hit(100.0f);
    ASSERT_FLOAT_EQ(world.health(), 900.0f);
    world.run(20);
    world.hit(10.0f); // pushes the start back
    // Had the second hit not restarted the delay, the first heal would come 30 frames after the
    // first hit, which is only lastHit + 10.
    const uint32_t lastHit = world.harness.frame();
    uint32_t firstHeal = 0;
    // The upper limit ends the loop if no heal comes. firstHeal then stays 0 and the comparison
    // below fails.
    while (firstHeal == 0 && world.harness.frame() < lastHit + 60) {
        const float before = world.health();
        world.harness.runFrame();
        // runFrame has already moved the counter on, so the frame that did the healing is one less
        // than the current number.
        if (world.health() > before)
            firstHeal = world.harness.frame() - 1;
    }
    EXPECT_EQ(firstHeal, lastHit + 30);
    const float afterFirst = world.health();
    // Any 9 frames in a row hold exactly three steps of a 3 frame cycle, so the sum does not
    // depend on where the cycle stands.
    world.run(9);
    EXPECT_FLOAT_EQ(world.health(), afterFirst + 3.0f) << "1 health every 3 frames";

    // Under construction it waits; sold, it stops.
    for (ObjectStatusType status : {OBJECT_STATUS_UNDER_CONSTRUCTION, OBJECT_STATUS_SOLD}) {
        // Each status gets a new bunker with a single hit. In 60 frames an unhindered one would
        // pass its 30 frame delay and gain about 10 health, so an unchanged 900 shows the status
        // at work.
        RegenWorld paused;
        paused.hit(100.0f);
        paused.bunker->setStatus(objectStatusBit(status));
        paused.run(60);
        EXPECT_FLOAT_EQ(paused.health(), 900.0f) << status;
    }
}

TEST(ProductionModuleSaveTest, SmallUpdatesContinueIdenticallyAfterALoad)
{
    // One module to save: the definitions, the object type, the tag of the module under test and
    // the step that gives it some state worth saving.
    struct Case {
        std::string definitions;
        const char* type;
        const char* tag;
        std::function<void(DamageTestHarness&, Object&)> setup;
    };
    // The Bunker starts at 500 of 1000 health, so it has something to regenerate without being hit
    // first.
    const Case cases[] = {
        {SCOUT, "Scout", "ModuleTag_Near",
         [](DamageTestHarness& h, Object&) {
             // The bench is given definitions and not a SmallWorld, so the hostile relation has to
             // be set here for the Target to count as an enemy.
             h.players.setRelation(0, 1, ENEMIES);
             h.place("Target", 1, {50.0f, 0.0f, 0.0f});
         }},
        {"Object Buggy\n  KindOf = VEHICLE\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
         "  Behavior = AnimationSteeringUpdate ModuleTag_Steer\n  End\nEnd\n",
         "Buggy", "ModuleTag_Steer", [](DamageTestHarness&, Object& o) { physicsOf(o)->setTurning(-1); }},
        {GUNNER, "Gunner", "ModuleTag_Decal",
         [](DamageTestHarness&, Object& o) {
             // Without this status the kill switch below would drop the decal in the frames before
             // the save.
             o.setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING));
             auto* update = DamageTestHarness::module<RadiusDecalUpdate>(&o);
             update->createRadiusDecal(targetRing(), 40.0f, {10.0f, 20.0f, 0.0f});
             update->killWhenNoLongerAttacking(true);
         }},
        {"Object Bunker\n  KindOf = STRUCTURE\n"
         "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 500\n  End\n"
         "  Behavior = BaseRegenerateUpdate ModuleTag_Regen\n  End\nEnd\n",
         "Bunker", "ModuleTag_Regen",
         [](DamageTestHarness& h, Object&) { h.globalData.baseRegenHealthPercentPerSecond = 0.01f; }},
    };
    for (const Case& test : cases) {
        Tests::ModuleBenchCase bench;
        bench.definitions = test.definitions;
        bench.typeName = test.type;
        bench.moduleTag = test.tag;
        bench.setup = test.setup;
        // Seven frames are fewer than the Scout's 10 update scan cycle, and the 30 afterwards span
        // three such cycles, so a countdown restored wrongly has time to show.
        bench.framesBefore = 7;
        bench.framesAfter = 30;
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
