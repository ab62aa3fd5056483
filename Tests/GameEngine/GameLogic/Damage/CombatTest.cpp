// A whole fight on flat ground: a vehicle's cannon (no projectile, scattered shots, a random delay
// between shots) fires at an infantry unit every frame it can until the unit dies.

#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

namespace {

// The body entry of a unit of `health`: the damage-test body, or the logic's own active body.
std::string bodyEntry(bool activeBody, int health)
{
    // Both bodies get the same number, so a fight can swap one for the other and still need the
    // same damage for a kill.
    const std::string value = std::to_string(health);
    return activeBody ? "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = " + value +
                            "\n    InitialHealth = " + value + "\n  End\n"
                      : "  Body = DamageBody ModuleTag_Body\n    MaxHealth = " + value + "\n  End\n";
}

// Joins the fixed text with a body entry from bodyEntry for each side: 300 health for the tank,
// 100 for the infantry. The infantry has no weapon set, so nothing shoots back and the tank
// outlives the fight.
std::string fightDefinitions(bool activeBody)
{
    return "Armor Vest\n  Armor = Default 100%\n  Armor = ARMOR_PIERCING 80%\nEnd\n"
           "Weapon FieldCannon\n  PrimaryDamage = 40\n  PrimaryDamageRadius = 3\n  ScatterRadius = 6\n"
           "  AttackRange = 150\n  DamageType = ARMOR_PIERCING\n  DelayBetweenShots = Min 200 Max 500\n"
           "  RadiusDamageAffects = ENEMIES\nEnd\n"
           "Object Tank\n  KindOf = VEHICLE\n  IsTrainable = Yes\n  ExperienceRequired = 0 100 200 400\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 4\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY FieldCannon\n  End\n" +
           bodyEntry(activeBody, 300) +
           "End\n"
           "Object Infantry\n  KindOf = INFANTRY\n  ExperienceValue = 120 150 180 200\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  ArmorSet\n    Conditions = None\n    Armor = Vest\n  End\n" +
           bodyEntry(activeBody, 100) +
           "  Behavior = DestroyDie ModuleTag_Die\n  End\n"
           "End\n";
}

// What one run is judged by. The defaulted comparison covers all four fields, so two runs are
// equal only if death frame, level, experience and shot count all agree.
struct FightResult {
    // Stays 0 when the target outlives the frame limit, which the test reads as a failed fight.
    uint32_t deathFrame = 0;
    int32_t killerLevel = -1;
    int32_t killerExperience = -1;
    int shots = 0;
    bool operator==(const FightResult&) const = default;
};

FightResult fight(uint32_t seed, bool activeBody = false)
{
    Tests::DamageTestHarness harness;
    // Comes before the definitions are loaded, because their text names ActiveBody.
    if (activeBody)
        Tests::useLogicModuleKinds(harness.modules);
    harness.loadDefinitions(fightDefinitions(activeBody));
    // Set in both directions, as each call covers one side's view of the other; the cannon's
    // radius damage affects ENEMIES only.
    harness.players.setRelation(1, 2, ENEMIES);
    harness.players.setRelation(2, 1, ENEMIES);
    // Seeding before anything is placed puts the whole fight on the same random sequence.
    seedRandom(seed);
    Object* tank = harness.place("Tank", 1, {0, 0, 0});
    // About 85 units away (the root of 80 x 80 + 30 x 30), well inside the range of 150.
    Object* infantry = harness.place("Infantry", 2, {80, 30, 0});
    const ObjectID infantryId = infantry->getID();

    FightResult result;
    // The limit ends a fight that can't be won instead of hanging the test.
    for (int frame = 0; frame < 3000 && result.deathFrame == 0; ++frame) {
        // Looked up by ID each frame: DestroyDie removes the dead unit, and the pointer from
        // placing it could then dangle.
        Object* target = harness.logic.findObjectByID(infantryId);
        if (target == nullptr || target->isEffectivelyDead()) {
            result.deathFrame = harness.frame();
            break;
        }
        Weapon* cannon = tank->getWeaponSet()->getCurrentWeapon();
        if (cannon != nullptr && cannon->getStatus() == READY_TO_FIRE) {
            cannon->fireWeapon(tank, target, nullptr);
            ++result.shots;
        }
        harness.runCombatFrame();
    }
    result.killerLevel = tank->getVeterancyLevel();
    result.killerExperience = tank->getExperienceTracker()->getCurrentExperience();
    return result;
}

TEST(Combat, AVehicleKillsAnInfantryUnitTheSameWayFromTheSameSeed)
{
    const FightResult first = fight(1234);
    ASSERT_GT(first.deathFrame, 0u) << "the infantry unit survived";
    EXPECT_GE(first.shots, 4); // 32 a hit through the vest: at least four shots, more when some miss
    // A regular victim is worth the first ExperienceValue, 120, which lies between the thresholds
    // 100 and 200 and so makes the tank a veteran.
    EXPECT_EQ(first.killerExperience, 120);
    EXPECT_EQ(first.killerLevel, LEVEL_VETERAN);
    EXPECT_EQ(fight(1234), first);

    // The same fight on the logic's own active body.
    const FightResult real = fight(1234, true);
    ASSERT_GT(real.deathFrame, 0u) << "the infantry unit survived";
    EXPECT_GE(real.shots, 4);
    EXPECT_EQ(real.killerExperience, 120);
    EXPECT_EQ(real.killerLevel, LEVEL_VETERAN);
    EXPECT_EQ(fight(1234, true), real);
}

} // namespace
