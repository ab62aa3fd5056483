// Shots by projectile: the launch, the stream, the detonation's credit and the collision rule.

#include "Tests/GameEngine/GameLogic/Damage/CombatFixtures.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/ScopedBoneTable.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Fires the Missile weapon and checks what becomes of the projectile object it launches: whose it
// is, which stream it joins, who is credited with its damage, what it may hit and from which
// barrel it leaves. The fixture loads the common combat definitions, then these, and resolves the
// names last, so that a launch can find its Shell. Test modules on the Shell, the Tank and the
// Bunker record the launch or play the turret and the container. Tests about barrels fill a bone
// table of their own before they launch anything.
const char* const missileDefinitions =
    "Weapon Missile\n  PrimaryDamage = 25\n  PrimaryDamageRadius = 4\n  AttackRange = 200\n"
    "  ProjectileObject = Shell\n  ProjectileStreamName = Stream\n  RadiusDamageAffects = ENEMIES\nEnd\n"
    "Object Shell\n  KindOf = PROJECTILE\n  Behavior = TestProjectile ModuleTag_Flight\n  End\nEnd\n"
    "Object Stream\n  Behavior = ProjectileStreamUpdate ModuleTag_Stream\n  End\nEnd\n"
    "Object Tank\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Bunker\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n";

class ProjectileTest : public ::testing::Test {
protected:
    ProjectileTest()
    {
        harness.loadDefinitions(Tests::combatDefinitions());
        harness.loadDefinitions(missileDefinitions);
        // Has to follow the loading: Missile names Shell before the text has defined it.
        harness.weaponStore.postProcessLoad(); // resolves ProjectileObject
        // Set once for each direction, so that either player counts the other as an enemy.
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
    // A shot without a projectile returns the frame in which its damage falls due. Here the result
    // is 0 although the shot went off, so a launch is recognised by the projectile's id and not by
    // the return value.
    EXPECT_EQ(harness.weapon("Missile")->fireWeaponTemplate(launcher, 0, 0, victim, nullptr, WeaponBonus(), false,
                                                            false, missile.get(), &projectileId, true),
              0u);
    Object* projectile = harness.logic.findObjectByID(projectileId);
    // Stops the test here if no projectile was made, since the lines below use the pointer.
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
    // The stream's id is kept in the Weapon, which is why both shots are fired with the same
    // `missile`. A count of 2 shows that the second shot joined the stream of the first and did
    // not open another.
    const Object* stream = harness.logic.findObjectByID(missile->getProjectileStreamID());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(DamageTestHarness::module<Tests::ProjectileStreamUpdate>(stream)->projectiles.size(), 2u);

    // The detonation deals the damage in the launcher's name.
    harness.weaponStore.handleProjectileDetonation(harness.weapon("Missile"), projectile, *victim->getPosition(), 0,
                                                   true);
    // `projectile` is still the first shell, as the second launch was given only projectileId to
    // fill. One entry means that neither launch dealt damage by itself and that the detonation
    // dealt it once.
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
        // The object the shell was fired at, or INVALID_ID if it was fired at none.
        ObjectID target;
        bool collides;
    };
    Object* enemyPost = harness.place("Post", 2, {40, 0, 0});
    Object* ownPost = harness.place("Post", 1, {-40, 0, 0});
    Object* enemy = harness.place("Trooper", 2, {20, 0, 0});
    // Without a target the mask decides: an enemy Post stops the shell, an own Post and an enemy
    // Trooper do not. The object fired at is hit whatever the mask says, as the second Trooper row
    // shows, and that goes even for the launcher, which the shell otherwise passes.
    const Case cases[] = {
        {enemyPost, INVALID_ID, true}, {ownPost, INVALID_ID, false},        {enemy, INVALID_ID, false},
        {enemy, enemy->getID(), true}, {launcher, launcher->getID(), true}, {launcher, INVALID_ID, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(missile.shouldProjectileCollideWith(launcher, projectile, c.candidate, c.target), c.collides)
            << c.candidate->getTemplate()->getName().str() << " " << c.target;
}

TEST_F(ProjectileTest, ALaunchPlacesTheProjectileAtItsLauncher)
{
    Object* launcher = harness.place("Rover", 1, {30, 40, 0});
    // Placed away from the launcher's (30, 40), so that equal coordinates afterwards prove the
    // move.
    Object* projectile = harness.place("Shell", 1, {0, 0, 0});
    Weapon::positionProjectileForLaunch(projectile, launcher, 0, 0);
    EXPECT_EQ(projectile->getPosition()->x, launcher->getPosition()->x);
    EXPECT_EQ(projectile->getPosition()->y, launcher->getPosition()->y);
    // Experience the shell earns is passed on to the launcher, which is named by its id and not by
    // a pointer.
    EXPECT_EQ(projectile->getExperienceTracker()->getExperienceSink(), launcher->getID());

    Weapon::positionProjectileForLaunch(projectile, nullptr, 0, 0);
    // Without a launcher there is no place to start from, so the shell is marked destroyed and not
    // left standing where it was.
    EXPECT_TRUE(projectile->testStatus(OBJECT_STATUS_DESTROYED));
}

TEST_F(ProjectileTest, AShotLeavesFromItsBarrelsBoneTurnedByTheTurretAndTheLauncher)
{
    // Slot 1 has two barrels; barrel 1's bone stands 10 ahead, 2 left and 3 up of the tank's origin.
    Tests::ScopedBoneTable bones;
    BoneTable::State state;
    state.thingName = AsciiString("Tank");
    Matrix3D first;
    first.Set_Translation({10.0f, -2.0f, 3.0f});
    Matrix3D second;
    second.Set_Translation({10.0f, 2.0f, 3.0f});
    // The 1 is the weapon slot, and the place in the list is the barrel number, so `second` is
    // barrel 1. The two bones differ only in the sign of y, which makes a mix-up of barrels
    // visible.
    state.weapons.push_back({1, {first, second}});
    bones.table.addState(std::move(state));

    Object* tank = harness.place("Tank", 1, {0, 0, 0});
    tank->setPosition({100.0f, 50.0f, 0.0f});
    tank->setFacingAngle(1.5707964f);
    auto* ai = dynamic_cast<Tests::TestAIUpdate*>(tank->getAI());
    ASSERT_NE(ai, nullptr);
    ai->hasTurret = true;
    // The turret carries slot 1 only, so the shot from slot 0 must not be turned by it.
    ai->turretSlot = 1;
    // In radians, like the facing: 90 degrees each, 180 together. A shot that missed one of the
    // turns would end up in a different place.
    ai->turretAngle = 1.5707964f;
    struct Case {
        const char* what;
        int32_t slot;
        int32_t barrel;
        Coord3D expected;
    };
    const Case cases[] = {
        // (10, 2, 3) turned 90 degrees by the turret is (-2, 10, 3), by the tank's facing (-10, -2, 3).
        {"barrel 1 on the turret", 1, 1, {90.0f, 48.0f, 3.0f}},
        {"barrel 0 on the turret", 1, 0, {90.0f, 52.0f, 3.0f}},
        // Slot 0 has no bones and no turret: the tank's own position.
        {"a slot without bones", 0, 0, {100.0f, 50.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Matrix3D transform;
        Coord3D position{};
        Weapon::calcProjectileLaunchPosition(tank, c.slot, c.barrel, transform, position);
        // The angles are rounded, so their sines and cosines are not exactly 0 and 1 and the
        // result is only near the expected one.
        EXPECT_NEAR(position.x, c.expected.x, 1.0e-4f) << c.what;
        EXPECT_NEAR(position.y, c.expected.y, 1.0e-4f) << c.what;
        EXPECT_NEAR(position.z, c.expected.z, 1.0e-4f) << c.what;
        // The matrix and the position must name the same point exactly, so that a caller can use
        // either.
        EXPECT_EQ(transform.Get_Translation().X, position.x) << c.what;
    }

    // Pitched up by 90 degrees the barrel's bone points straight up: (10, 2, 3) becomes (-3, 2, 10)
    // before the turret's and the tank's turns, (-2, -3, 10) after the turret, (3, -2, 10) after the tank.
    ai->turretPitch = 1.5707964f;
    Matrix3D transform;
    Coord3D position{};
    Weapon::calcProjectileLaunchPosition(tank, 1, 1, transform, position);
    // The tank stands at (100, 50, 0), so (3, -2, 10) gives 103, 48 and 10.
    EXPECT_NEAR(position.x, 103.0f, 1.0e-4f);
    EXPECT_NEAR(position.y, 48.0f, 1.0e-4f);
    EXPECT_NEAR(position.z, 10.0f, 1.0e-4f);

    // Inside an enclosing container the shot leaves from the container.
    Object* bunker = harness.place("Bunker", 1, {0, 0, 0});
    bunker->setPosition({300.0f, 200.0f, 5.0f});
    // It is this flag that moves the launch to the container.
    DamageTestHarness::module<Tests::TestContain>(bunker)->enclosing = true;
    tank->friend_setContainedBy(bunker);
    Weapon::calcProjectileLaunchPosition(tank, 1, 1, transform, position);
    // Compared exactly, because neither bone, turret nor facing may enter: the shot starts at the
    // bunker's own position although slot 1 still has its bones.
    EXPECT_EQ(position.x, 300.0f);
    EXPECT_EQ(position.y, 200.0f);
    EXPECT_EQ(position.z, 5.0f);
    // Undone so that the tank no longer refers to the bunker when the harness takes both down.
    tank->friend_setContainedBy(nullptr);
}

TEST_F(ProjectileTest, ShotsGoRoundTheSlotsBarrels)
{
    // Slot 0 of the tank has three barrels; one shot each.
    Tests::ScopedBoneTable bones;
    BoneTable::State state;
    state.thingName = AsciiString("Tank");
    // Only the number of bones matters here; where they stand is not checked.
    state.weapons.push_back({0, {Matrix3D(), Matrix3D(), Matrix3D()}});
    bones.table.addState(std::move(state));
    Object* tank = harness.place("Tank", 1, {0, 0, 0});
    Object* rover = harness.place("Rover", 1, {0, 0, 0});
    // Each launcher has a Weapon of its own, though both come from the one Missile template.
    std::unique_ptr<Weapon> onTank = harness.loadedWeapon("Missile", tank);
    std::unique_ptr<Weapon> onRover = harness.loadedWeapon("Missile", rover);
    std::vector<int32_t> tankBarrels;
    std::vector<int32_t> roverBarrels;
    for (uint32_t shot = 0; shot < 4; ++shot) {
        harness.logic.setFrame(100 + 100 * shot);
        // The launchers fire in turn to show that the barrel is counted for each Weapon. One
        // counter running through all the shots would give the tank 0, 2, 1, 0.
        for (auto [weapon, launcher, barrels] :
             {std::tuple{onTank.get(), tank, &tankBarrels}, std::tuple{onRover.get(), rover, &roverBarrels}}) {
            Object* projectile = weapon->fireAtPositionReturningProjectile(launcher, {50.0f, 0.0f, 0.0f});
            ASSERT_NE(projectile, nullptr) << shot;
            barrels->push_back(DamageTestHarness::module<Tests::TestProjectile>(projectile)->barrel);
        }
    }
    // After barrel 2 the fourth shot starts again at 0.
    EXPECT_EQ(tankBarrels, (std::vector<int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(roverBarrels, (std::vector<int32_t>{0, 0, 0, 0}))
        << "a launcher without launch bones fires from barrel 0";
}

} // namespace
