// Every physics, topple and slow-death kind saved in the middle of what it does and loaded back
// continues identically; loaded raw values outside their range are refused.
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathKinds.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Feeds one block of definition text to two tests of module saves. The first gives the shared
// bench a type, a module tag, a setup step that starts a fall or a death, and the frame counts on
// both sides of the save. The second saves freshly placed modules, overwrites a few bytes near the
// end of the block and expects the load to throw. Modules are found by their tags and damaged
// bytes by their offsets, so a renamed tag or a changed order of saved fields has to be followed
// here.
const char* savedKindDefinitions()
{
    return "Object Target\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 1000\n  End\nEnd\n"
           "Object Body\n"
           "  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n  GeometryHeight = 6\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 3\n    AllowBouncing = Yes\n  End\n"
           "  Behavior = ToppleUpdate ModuleTag_Topple\n  End\n"
           "  Behavior = SlowDeathBehavior ModuleTag_Death\n    SinkRate = 3\n    SinkDelay = 500\n"
           "    SinkDelayVariance = 300\n    DestructionDelay = 2000\n    DestructionDelayVariance = 500\n"
           "    FlingForce = 6\n    FlingForceVariance = 2\n    FlingPitch = 50\n    FlingPitchVariance = 20\n  End\n"
           "End\n"
           "Object Heli\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = HelicopterSlowDeathBehavior ModuleTag_Death\n    DestructionDelay = 9000\n"
           "    MinBladeFlyOffDelay = 300\n    MaxBladeFlyOffDelay = 900\n    MinSelfSpin = 20\n    MaxSelfSpin = 80\n"
           "    SelfSpinUpdateDelay = 100\n    SelfSpinUpdateAmount = 200\n    SpiralOrbitForwardSpeed = 20\n"
           "    SpiralOrbitTurnRate = 60\n    SpiralOrbitForwardSpeedDamping = 0.9\n    DelayFromGroundToFinalDeath = 200\n"
           "  End\n"
           "End\n"
           "Object Missile\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = NeutronMissileSlowDeathBehavior ModuleTag_Death\n    DestructionDelay = 9000\n"
           "    Blast1Enabled = Yes\n    Blast1Delay = 200\n    Blast1ScorchDelay = 400\n    Blast1OuterRadius = 30\n"
           "    Blast1MaxDamage = 10\n    Blast1MinDamage = 1\n"
           "    Blast2Enabled = Yes\n    Blast2Delay = 600\n    Blast2OuterRadius = 60\n    Blast2MaxDamage = 20\n"
           "  End\n"
           "End\n"
           "Object Bus\n"
           "  Body = UndeadBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n"
           "    SecondLifeMaxHealth = 50\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = TestContain ModuleTag_Contain\n  End\n"
           "  Behavior = BattleBusSlowDeathBehavior ModuleTag_Death\n    ThrowForce = 6\n"
           "    EmptyHulkDestructionDelay = 500\n    DestructionDelay = 1000\n  End\n"
           "End\n"
           "Object Jet\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = JetSlowDeathBehavior ModuleTag_Death\n    DestructionDelay = 9000\n"
           "    RollRate = 0.05\n    RollRateDelta = 120%\n    PitchRate = 0.1\n    DelaySecondaryFromInitialDeath = 300\n"
           "    DelayFinalBlowUpFromHitGround = 300\n  End\n"
           "End\n";
}

// Uses one hit of 100000, a hundred times the largest MaxHealth in the definitions (the Target's
// 1000), so the start of a death does not depend on the health values in the text.
void killOutright(Object& object)
{
    DamageInfo damage;
    damage.in.damageType = DAMAGE_EXPLOSION;
    damage.in.amount = 100000.0f;
    object.attemptDamage(damage);
}

TEST(PhysicsModuleSaveTest, EveryKindSavedMidWayContinuesIdentically)
{
    // The save is taken after framesBefore, and framesAfter is the stretch compared from there.
    // The height matters for the Heli and the Jet, which start in the air so that part of their
    // fall still lies ahead at the save.
    struct Case {
        const char* type;
        const char* tag;
        float height;
        uint32_t framesBefore;
        uint32_t framesAfter;
    };
    // Each run ends before the object's slow death removes it.
    const Case cases[] = {
        {"Body", "ModuleTag_Physics", 0, 3, 40},  {"Body", "ModuleTag_Topple", 0, 3, 40},
        {"Body", "ModuleTag_Death", 0, 4, 45},    {"Heli", "ModuleTag_Death", 2000, 8, 50},
        {"Missile", "ModuleTag_Death", 0, 5, 30}, {"Bus", "ModuleTag_Death", 0, 4, 45},
        {"Jet", "ModuleTag_Death", 600, 6, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.tag);
        Tests::ModuleBenchCase bench;
        bench.definitions = savedKindDefinitions();
        bench.typeName = c.type;
        bench.moduleTag = c.tag;
        const bool topples = std::strcmp(c.tag, "ModuleTag_Topple") == 0;
        // Capturing c by reference is sound because it names an element of cases, which outlives
        // the bench built in this round.
        bench.setup = [&c, topples](Tests::DamageTestHarness& harness, Object& object) {
            object.setPosition(Tests::DamageTestHarness::at({0.0f, 0.0f, c.height}));
            // The two targets stand on either side of the missile's first blast radius: 10 is
            // inside Blast1OuterRadius 30, while 45 is reached by Blast2OuterRadius 60 alone. They
            // must be in place before the death starts.
            harness.place("Target", 1, {10.0f, 0.0f, 0.0f});
            harness.place("Target", 1, {45.0f, 0.0f, 0.0f});
            // The topple case is left alive and just pushed over; the other cases, the physics one
            // included, are killed. A failed ASSERT_TRUE leaves this lambda, not the test.
            if (topples)
                ASSERT_TRUE(object.topple({0.0f, 1.0f, 0.0f}, 0.8f, 0));
            else
                killOutright(object);
        };
        bench.framesBefore = c.framesBefore;
        bench.framesAfter = c.framesAfter;
        Tests::checkSaveRoundTrip(bench);
    }
}

// Starts from a valid saved block and spoils a single field, so a refusal can be put down to that
// field and not to a malformed block.
TEST(PhysicsModuleSaveTest, OutOfRangeSlowDeathValuesAreInvalidData)
{
    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.loadDefinitions(savedKindDefinitions());
    // Places a new object at each call, so a load that failed partway in one case cannot affect
    // the next. The harness keeps the object alive while its module is used.
    const auto moduleOf = [&](const char* type) {
        return Tests::findModuleByTag(*harness.place(type, 0, {}), "ModuleTag_Death");
    };
    struct Case {
        const char* type;
        size_t fromEnd; // the value's first byte, counted from the end of the block
        std::vector<uint8_t> value;
    };
    // The offset includes the value itself: 9 + 9 + 1 bytes follow the missile's count, which puts
    // it at 20, and 25 bytes follow the helicopter's four-byte direction, which puts it at 29. The
    // counts 8 and 10 lie on both sides of the nine flags.
    const Case cases[] = {
        // Nine blast-done and nine scorch-done flags and the scorch mark follow the count byte.
        {"Missile", 20, {8}},
        {"Missile", 20, {10}},
        // The base's flags are the last four bytes; its time scale the four before them.
        {"Body", 4, {0x10, 0, 0, 0}},
        {"Body", 8, {0, 0, 0, 0}},
        // A helicopter's orbit direction: eight fields of 4, 4, 4, 1, 4, 4 and 4 bytes after it.
        {"Heli", 29, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        BehaviorModule& module = *moduleOf(c.type);
        std::vector<uint8_t> bad = Tests::savedBytes(module);
        // memcpy checks no bounds: the block must hold at least fromEnd bytes, and fromEnd must be
        // no smaller than the value's size, or the write leaves the vector. The tightest case is 4
        // bytes at offset 4.
        std::memcpy(bad.data() + bad.size() - c.fromEnd, c.value.data(), c.value.size());
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(module, bad); }), SAVE_CODE_INVALID_DATA)
            << c.type << " " << c.fromEnd;
    }
}

} // namespace
