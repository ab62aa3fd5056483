// Shots by projectile: the launch, the stream, the detonation's credit and the collision rule.

#include "Tests/GameEngine/GameLogic/Damage/CombatFixtures.h"
#include "Tests/Support/DamageTestHarness.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

const char* const missileDefinitions =
    "Weapon Missile\n  PrimaryDamage = 25\n  PrimaryDamageRadius = 4\n  AttackRange = 200\n"
    "  ProjectileObject = Shell\n  ProjectileStreamName = Stream\n  RadiusDamageAffects = ENEMIES\nEnd\n"
    "Object Shell\n  KindOf = PROJECTILE\n  Behavior = TestProjectile ModuleTag_Flight\n  End\nEnd\n"
    "Object Stream\n  Behavior = ProjectileStreamUpdate ModuleTag_Stream\n  End\nEnd\n";

class ProjectileTest : public ::testing::Test {
protected:
    ProjectileTest()
    {
        harness.loadDefinitions(Tests::combatDefinitions());
        harness.loadDefinitions(missileDefinitions);
        harness.weaponStore.postProcessLoad(); // resolves ProjectileObject
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
        harness.logic.setFrame(10);
    }
    DamageTestHarness harness;
};

TEST_F(ProjectileTest, AProjectileCarriesTheShotAndItsDetonationCreditsTheLauncher)
{
    Object* launcher = harness.place("Rover", 1, {0, 0, 0});
    Object* victim = harness.place("Trooper", 2, {80, 0, 0});
    std::unique_ptr<Weapon> missile = harness.loadedWeapon("Missile", launcher);
    ObjectID projectileId = INVALID_ID;
    EXPECT_EQ(harness.weapon("Missile")->fireWeaponTemplate(launcher, 0, 0, victim, nullptr, WeaponBonus(), false, false,
                                                            missile.get(), &projectileId, true),
              0u);
    Object* projectile = harness.logic.findObjectByID(projectileId);
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->getProducerID(), launcher->getID());
    EXPECT_EQ(projectile->getControllingPlayer(), launcher->getControllingPlayer());
    const auto* flight = DamageTestHarness::module<Tests::TestProjectile>(projectile);
    EXPECT_EQ(flight->launchedAt, victim->getID());
    EXPECT_EQ(flight->launcherId, launcher->getID());
    EXPECT_TRUE(DamageTestHarness::body(victim)->received.empty()); // the projectile deals the damage

    // Every projectile of the weapon joins the one stream object.
    harness.weapon("Missile")->fireWeaponTemplate(launcher, 0, 0, victim, nullptr, WeaponBonus(), false, false,
                                                  missile.get(), &projectileId, true);
    const Object* stream = harness.logic.findObjectByID(missile->getProjectileStreamID());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(DamageTestHarness::module<Tests::ProjectileStreamUpdate>(stream)->projectiles.size(), 2u);

    // The detonation deals the damage in the launcher's name.
    harness.weaponStore.handleProjectileDetonation(harness.weapon("Missile"), projectile, *victim->getPosition(), 0, true);
    ASSERT_EQ(DamageTestHarness::body(victim)->received.size(), 1u);
    EXPECT_EQ(DamageTestHarness::body(victim)->received[0].in.sourceID, launcher->getID());
}

TEST_F(ProjectileTest, AProjectileCollidesByItsWeaponsMask)
{
    Object* launcher = harness.place("Rover", 1, {0, 0, 0});
    Object* projectile = harness.place("Shell", 1, {10, 0, 0});
    const WeaponTemplate& missile = *harness.weapon("Missile"); // collides with STRUCTURES
    struct Case {
        const Object* candidate;
        ObjectID target;
        bool collides;
    };
    Object* enemyPost = harness.place("Post", 2, {40, 0, 0});
    Object* ownPost = harness.place("Post", 1, {-40, 0, 0});
    Object* enemy = harness.place("Trooper", 2, {20, 0, 0});
    const Case cases[] = {
        {enemyPost, INVALID_ID, true}, {ownPost, INVALID_ID, false}, {enemy, INVALID_ID, false},
        {enemy, enemy->getID(), true}, {launcher, launcher->getID(), true}, {launcher, INVALID_ID, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missile.shouldProjectileCollideWith(launcher, projectile, c.candidate, c.target), c.collides)
            << c.candidate->getTemplate()->getName().str() << " " << c.target;
}

TEST_F(ProjectileTest, ALaunchPlacesTheProjectileAtItsLauncher)
{
    Object* launcher = harness.place("Rover", 1, {30, 40, 0});
    Object* projectile = harness.place("Shell", 1, {0, 0, 0});
    Weapon::positionProjectileForLaunch(projectile, launcher, 0, 0);
    EXPECT_EQ(projectile->getPosition()->x, launcher->getPosition()->x);
    EXPECT_EQ(projectile->getPosition()->y, launcher->getPosition()->y);
    EXPECT_EQ(projectile->getExperienceTracker()->getExperienceSink(), launcher->getID());

    Weapon::positionProjectileForLaunch(projectile, nullptr, 0, 0);
    EXPECT_TRUE(projectile->testStatus(OBJECT_STATUS_DESTROYED));
}

} // namespace
