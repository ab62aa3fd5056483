// Updates that use weapons of their own: the self-centred weapon, the creation list after a burst,
// timed weapon bonuses for allies, the point-defence laser's target choice and rescans, and their
// saves.

#include "GameEngine/GameLogic/Object/Update/WeaponLinkedUpdates.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// Builds a small world for each test from the definition text below, lets it run and reads the
// result from health, weapon bonus bits or the module's own state. LinkedWorld loads the text and
// sets who is whose enemy; the tests then place objects at offsets from the harness's origin and
// either run combat frames or call a module directly. Times in the text are milliseconds while the
// tests count frames, 30 to the second. The last test hands the same text to the save bench, which
// brings its own harness.
const char* const LINKED_TYPES =
    "Weapon Pulse\n  PrimaryDamage = 10\n  PrimaryDamageRadius = 30\n  AttackRange = 10\n  DelayBetweenShots = 1000\n"
    "  DamageType = EXPLOSION\n  RadiusDamageAffects = ENEMIES\nEnd\n"
    "Weapon Zapper\n  PrimaryDamage = 1\n  AttackRange = 100\n  DelayBetweenShots = 100\n  DamageType = LASER\nEnd\n"
    "Object Dummy\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Gunner\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Zapper\n  End\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Plane\n  KindOf = AIRCRAFT\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n"
    "    InitialHealth = 1000\n  End\nEnd\n"
    "Object Aura\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = FireWeaponUpdate ModuleTag_Fire\n    Weapon = Pulse\n  End\nEnd\n"
    "Object LateAura\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = FireWeaponUpdate ModuleTag_Fire\n    Weapon = Pulse\n    InitialDelay = 1000\n  End\nEnd\n"
    "Object Dud\n  Behavior = FireWeaponUpdate ModuleTag_Fire\n  End\nEnd\n"
    "Object Scorcher\n  Behavior = FireOCLAfterWeaponCooldownUpdate ModuleTag_OCL\n  End\nEnd\n"
    "Object Banner\n  Behavior = WeaponBonusUpdate ModuleTag_Bonus\n    BonusConditionType = ENTHUSIASTIC\n"
    "    BonusDuration = 1000\n    BonusRange = 50\n  End\nEnd\n"
    "Object Defender\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = PointDefenseLaserUpdate ModuleTag_Laser\n    WeaponTemplate = Zapper\n"
    "    PrimaryTargetTypes = AIRCRAFT\n    ScanRate = 300\n    ScanRange = 200\n  End\nEnd\n";

struct LinkedWorld {
    LinkedWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(LINKED_TYPES);
        // Both directions are set, and player 0 is made its own ally: Pulse harms enemies only,
        // and Banner's bonus has to tell the Gunners of player 0 from those of player 1.
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        harness.players.setRelation(0, 0, ALLIES);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runCombatFrame();
    }
    DamageTestHarness harness;
};

TEST(WeaponLinkedUpdatesTest, TheOwnWeaponFiresAtTheObjectOnceReadyAndNeverWithoutAWeapon)
{
    struct Case {
        const char* type;
        int frames;
        float health; // of an enemy beside the object
    };
    // Pulse takes 10 from an enemy within 30 and then waits 1000 ms, or 30 frames. So 3 frames
    // hold one shot (100 to 90) and 32 hold two (80). LateAura's first shot waits 30 frames and
    // cannot have come after 25; Dud names no weapon.
    const Case cases[] = {{"Aura", 3, 90.0f}, {"Aura", 32, 80.0f}, {"LateAura", 25, 100.0f}, {"Dud", 40, 100.0f}};
    for (const Case& c : cases) {
        LinkedWorld world;
        Object* source = world.harness.place(c.type, 0, {});
        Object* enemy = world.harness.place("Dummy", 1, {10.0f, 0.0f, 0.0f});
        world.run(c.frames);
        EXPECT_EQ(enemy->getBodyModule()->getHealth(), c.health) << c.type << " after " << c.frames;
        if (std::string(c.type) == "Dud") {
            EXPECT_EQ(DamageTestHarness::module<FireWeaponUpdate>(source)->getWeapon(), nullptr);
        }
    }
}

TEST(WeaponLinkedUpdatesTest, ABurstGivesALifetimeOfItsLengthUpToTheCap)
{
    LinkedWorld world;
    const auto* burst =
        DamageTestHarness::module<FireOCLAfterWeaponCooldownUpdate>(world.harness.place("Scorcher", 0, {}));
    // Scorcher sets no fields, so the defaults apply: 90 frames are 3 seconds, 3 seconds give 3000
    // ms, and that is 90 frames again. The cap is in frames too: 1200 frames would come out as
    // 1200 and are cut to 1000.
    EXPECT_EQ(burst->lifetimeForBurst(90), 90u) << "3 seconds at 1000 ms a second";
    EXPECT_EQ(burst->lifetimeForBurst(1200), 1000u) << "40 seconds, capped";
    EXPECT_EQ(burst->lifetimeForBurst(0), 0u);
}

TEST(WeaponLinkedUpdatesTest, ABonusReachesAlliesInRangeAndAZeroDelaySleepsUntilTheNextFrame)
{
    LinkedWorld world;
    Object* banner = world.harness.place("Banner", 0, {});
    // Armed objects keep timed weapon bonuses.
    Object* ally = world.harness.place("Gunner", 0, {20.0f, 0.0f, 0.0f});
    Object* far = world.harness.place("Gunner", 0, {90.0f, 0.0f, 0.0f});
    // Stands where the ally stands, so only the relation can keep the bonus from it; the far
    // Gunner is at 90, past BonusRange 50.
    Object* enemy = world.harness.place("Gunner", 1, {20.0f, 0.0f, 0.0f});
    auto* bonus = DamageTestHarness::module<WeaponBonusUpdate>(banner);
    EXPECT_EQ(bonus->update(), 0) << "BonusDelay 0";
    const uint32_t enthusiastic = 1u << WEAPONBONUSCONDITION_ENTHUSIASTIC;
    EXPECT_NE(ally->getWeaponBonusCondition() & enthusiastic, 0u);
    EXPECT_EQ(far->getWeaponBonusCondition() & enthusiastic, 0u);
    EXPECT_EQ(enemy->getWeaponBonusCondition() & enthusiastic, 0u);
}

TEST(WeaponLinkedUpdatesTest, APointDefenceTargetLeavingRangeIsDroppedAndRescannedWithinThreeFrames)
{
    LinkedWorld world;
    Object* defender = world.harness.place("Defender", 0, {});
    Object* far = world.harness.place("Plane", 1, {150.0f, 0.0f, 50.0f});
    Object* near = world.harness.place("Plane", 1, {60.0f, 0.0f, 50.0f});
    // Plane has nothing but a body, so the test sets the airborne status itself.
    far->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
    near->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
    auto* laser = DamageTestHarness::module<PointDefenseLaserUpdate>(defender);
    world.run(2);
    EXPECT_EQ(laser->getTarget(), near->getID()) << "the nearest in range";
    EXPECT_TRUE(laser->isInRange());
    // A Zapper shot takes 1 of 1000, so the plane survives and the target can be lost through
    // range alone.
    EXPECT_LT(near->getBodyModule()->getHealth(), 1000.0f);

    // From 60 out to 170: still inside ScanRange 200 but past Zapper's 100, and now farther off
    // than the other plane at 150.
    near->setPosition(DamageTestHarness::at({170.0f, 0.0f, 50.0f}));
    world.run(1);
    const ObjectID after = laser->getTarget();
    if (after == INVALID_ID) {
        EXPECT_GE(laser->getScanCountdown(), 0);
        EXPECT_LE(laser->getScanCountdown(), PointDefenseLaserUpdate::MAX_RESCAN_DELAY);
    } else {
        // A delay of 0 rescans at once and finds the nearer of the two, now both out of range.
        EXPECT_EQ(after, far->getID());
        EXPECT_FALSE(laser->isInRange());
    }
    // One frame more than the longest countdown, so a new scan has come whichever delay was taken
    // above.
    world.run(PointDefenseLaserUpdate::MAX_RESCAN_DELAY + 1);
    EXPECT_EQ(laser->getTarget(), far->getID());
}

TEST(WeaponLinkedUpdatesTest, SavesResumeWithEqualCRCs)
{
    struct Case {
        const char* type;
        const char* tag;
    };
    for (const Case& c : {Case{"Aura", "ModuleTag_Fire"}, Case{"Scorcher", "ModuleTag_OCL"},
                          Case{"Banner", "ModuleTag_Bonus"}, Case{"Defender", "ModuleTag_Laser"}}) {
        Tests::ModuleBenchCase bench;
        bench.definitions = LINKED_TYPES;
        bench.typeName = c.type;
        bench.moduleTag = c.tag;
        // The bench passes in its own harness, so relations and targets are set up again here: the
        // plane is something for Defender to shoot at, and the dummy stands inside Aura's Pulse
        // radius.
        bench.setup = [](DamageTestHarness& harness, Object&) {
            harness.players.setRelation(0, 1, ENEMIES);
            harness.players.setRelation(1, 0, ENEMIES);
            Object* plane = harness.place("Plane", 1, {60.0f, 0.0f, 50.0f});
            plane->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
            harness.place("Dummy", 1, {10.0f, 0.0f, 0.0f});
        };
        // Longer than the 30 frames of Pulse's delay and of Banner's bonus.
        bench.framesAfter = 40;
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
