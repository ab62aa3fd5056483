// The electromagnetic pulse: the frame it strikes, what its sweep disables, destroys or spares, the
// producer's target, and the save.

#include "GameEngine/GameLogic/Object/Update/EMPUpdate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SnapshotFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

const std::string HEALTH = "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n";

// The given fields follow the defaults, so a repeated field replaces its default. At 30 frames a
// second the defaults are a lifetime of 18 frames, a fade start at 9 and a disabling of 90.
std::string pulseTypes(const std::string& fields)
{
    std::string text = "Object Pulse\n  KindOf = IMMOBILE\n" + HEALTH +
                       "  Behavior = EMPUpdate ModuleTag_EMP\n"
                       "    Lifetime = 600\n    StartFadeTime = 300\n    DisabledDuration = 3000\n"
                       "    EffectRadius = 100\n" +
                       fields + "  End\nEnd\n";
    for (const char* kinds : {"INFANTRY", "VEHICLE", "STRUCTURE FS_POWER", "STRUCTURE FS_FACTORY", "STRUCTURE",
                              "VEHICLE AIRCRAFT EMP_HARDENED", "VEHICLE AIRCRAFT TRANSPORT"}) {
        // Each victim type is named after its kinds with underscores for the spaces: "STRUCTURE
        // FS_POWER" becomes STRUCTURE_FS_POWER.
        std::string name = kinds;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        text += "Object " + name + "\n  KindOf = " + kinds + "\n" + HEALTH + "End\n";
    }
    // The launcher needs the test AI, since that holds the attack target the pulse finds through
    // its producer.
    text += "Object Launcher\n  KindOf = VEHICLE\n" + HEALTH + "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n";
    return text;
}

// Player 0 is the enemy of players 1 and 2, who are allies of each other. A relation counts in one
// direction, so each pair is set both ways.
struct PulseWorld {
    explicit PulseWorld(const std::string& fields = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        for (int32_t other : {1, 2}) {
            harness.players.setRelation(0, other, ENEMIES);
            harness.players.setRelation(other, 0, ENEMIES);
        }
        harness.players.setRelation(1, 2, ALLIES);
        harness.players.setRelation(2, 1, ALLIES);
        harness.loadDefinitions(pulseTypes(fields));
    }
    Object* placeVictim(const char* type, int32_t player = 1, bool airborne = false)
    {
        // 20 units from the pulse's centre, well within its radius of 100. Being airborne is a
        // status bit here; the victim's height stays the same.
        Object* victim = harness.place(type, player, {20.0f, 0.0f, 0.0f});
        if (airborne)
            victim->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET));
        return victim;
    }
    // A pulse of player 2 (an ally of player 1).
    Object* fire(const Object* producer = nullptr)
    {
        Object* pulse = harness.place("Pulse", 2, {});
        // Set before the next frame runs, so the pulse's first update already finds its producer.
        // Null means that it has none.
        pulse->setProducer(producer);
        return pulse;
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    static bool disabled(const Object* object) { return object->isDisabledByType(DISABLED_EMP); }

    DamageTestHarness harness;
};

TEST(EMPUpdateTest, StrikesOnlyOnTheFadeStartFrameAndDiesOnTime)
{
    struct Case {
        const char* fade;
        bool strikes;
    };
    for (const Case& test : {Case{"300", true}, Case{"0", false}}) {
        SCOPED_TRACE(test.fade);
        PulseWorld world("    StartFadeTime = " + std::string(test.fade) + "\n");
        Object* tank = world.placeVictim("VEHICLE", 0);
        Object* pulse = world.fire();
        const ObjectID id = pulse->getID();
        EMPUpdate* emp = DamageTestHarness::module<EMPUpdate>(pulse);
        // Both frames are read as plain numbers now, because the module goes away with its pulse.
        const uint32_t fadeStart = emp->getFadeStartFrame();
        const uint32_t dieFrame = emp->getDieFrame();
        // The first update comes the frame after creation: a fade starting on creation is missed.
        while (world.harness.logic.getFrame() <= fadeStart)
            world.harness.runFrame();
        // The disabling lasts 90 frames, so a tank that was struck is still disabled when this is
        // checked.
        EXPECT_EQ(PulseWorld::disabled(tank), test.strikes);
        while (world.harness.logic.getFrame() <= dieFrame + 1)
            world.harness.runFrame();
        const Object* after = world.harness.logic.findObjectByID(id);
        // A killed pulse may still be in the world or may already have been removed; either counts
        // as dead.
        EXPECT_TRUE(after == nullptr || after->isEffectivelyDead()) << "killed from its die frame";
    }
}

TEST(EMPUpdateTest, TheSweepDisablesMachinesAndSparesTheRest)
{
    struct Case {
        const char* type;
        int32_t player;
        bool airborne;
        bool disabled;
        bool destroyed;
    };
    // Players 0 and 1 are the enemy and the ally of the pulse's owner. Airborne aircraft are
    // destroyed instead of disabled, so no row expects both.
    const Case cases[] = {
        {"INFANTRY", 0, false, false, false}, // never touched
        {"VEHICLE", 0, false, true, false},
        {"VEHICLE", 1, false, false, false},            // allied, with DoesNotAffect ALLIES
        {"STRUCTURE_FS_POWER", 0, false, false, false}, // a power plant is no faction structure of the list
        {"STRUCTURE", 0, false, false, false},
        {"STRUCTURE_FS_FACTORY", 0, false, true, false},
        {"STRUCTURE_FS_FACTORY", 1, false, true, false},         // allied structures are not spared
        {"VEHICLE_AIRCRAFT_EMP_HARDENED", 0, true, false, true}, // spared only as an allied transport
        {"VEHICLE_AIRCRAFT_TRANSPORT", 1, true, false, false},
        {"VEHICLE_AIRCRAFT_TRANSPORT", 0, true, false, true},
        {"VEHICLE_AIRCRAFT_EMP_HARDENED", 0, false, true, false}, // on the ground: disabled like a vehicle
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.type << " of player " << test.player
                                        << (test.airborne ? " airborne" : ""));
        PulseWorld world("    DoesNotAffect = ALLIES\n");
        // With this setting, being hardened no longer spares an airborne aircraft; being an allied
        // transport does.
        world.harness.globalData.empSparesAlliedTransports = true;
        Object* victim = world.placeVictim(test.type, test.player, test.airborne);
        const ObjectID id = victim->getID();
        world.fire();
        // Past the strike at frame 9 but short of the pulse's end at 18.
        world.run(11);
        Object* alive = world.harness.logic.findObjectByID(id);
        EXPECT_EQ(alive == nullptr || alive->isEffectivelyDead(), test.destroyed);
        // A destroyed victim may be gone or dead, so only a survivor is asked whether it is
        // disabled.
        if (alive != nullptr && !test.destroyed) {
            EXPECT_EQ(PulseWorld::disabled(alive), test.disabled);
        }
    }

    // Without the setting an airborne aircraft is spared when hardened, whoever it belongs to.
    PulseWorld world;
    Object* hardened = world.placeVictim("VEHICLE_AIRCRAFT_EMP_HARDENED", 0, true);
    world.fire();
    world.run(11);
    EXPECT_FALSE(hardened->isEffectivelyDead());
    EXPECT_FALSE(PulseWorld::disabled(hardened));
}

TEST(EMPUpdateTest, AnAirborneProducersTargetLimitsTheSweepToAirborneObjects)
{
    PulseWorld world;
    // 500 units away, so the launcher itself lies outside the sweep.
    Object* launcher = world.harness.place("Launcher", 2, {-500.0f, 0.0f, 0.0f});
    Object* aircraft = world.placeVictim("VEHICLE_AIRCRAFT_TRANSPORT", 0, true);
    // Airborne by status but not an aircraft by kind, so the sweep disables it where it destroys
    // the transport.
    Object* lowFlyer = world.harness.place("VEHICLE", 0, {-20.0f, 0.0f, 0.0f});
    lowFlyer->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET));
    // Also within the radius and an enemy, so only the airborne target can be what spares it.
    Object* ground = world.harness.place("VEHICLE", 0, {0.0f, 20.0f, 0.0f});
    // The target has to be set before the pulse is fired and looks it up.
    DamageTestHarness::module<Tests::TestAIUpdate>(launcher)->attackTarget = aircraft->getID();
    world.fire(launcher);
    world.run(11);
    EXPECT_TRUE(PulseWorld::disabled(lowFlyer));
    EXPECT_FALSE(PulseWorld::disabled(ground));
    EXPECT_TRUE(aircraft->isEffectivelyDead());
}

TEST(EMPUpdateTest, ContinuesIdenticallyAfterALoadAndAnOldBlockKeepsItsTimers)
{
    Tests::ModuleBenchCase bench;
    // 90 frames of life, so the pulse outlasts the 34 frames of the bench and is still there to
    // compare at the end.
    bench.definitions = pulseTypes("    Lifetime = 3000\n");
    bench.typeName = "Pulse";
    bench.moduleTag = "ModuleTag_EMP";
    bench.setup = [](DamageTestHarness& harness, Object&) { harness.place("VEHICLE", 0, {20.0f, 0.0f, 0.0f}); };
    bench.framesBefore = 4; // before the strike: a reloaded pulse strikes once, on time
    bench.framesAfter = 30;
    Tests::checkSaveRoundTrip(bench);

    PulseWorld world;
    Object* pulse = world.fire();
    EMPUpdate* emp = DamageTestHarness::module<EMPUpdate>(pulse);
    const uint32_t fadeStart = emp->getFadeStartFrame();
    world.run(3);
    // This block is a lone version byte and carries no timers, so the module has to keep the ones
    // it was created with.
    Tests::loadBytes(*emp, {1});
    EXPECT_EQ(emp->getFadeStartFrame(), fadeStart);
}

} // namespace
