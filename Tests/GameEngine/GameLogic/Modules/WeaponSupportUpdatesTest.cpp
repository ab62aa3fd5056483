// The updates serving projectiles: the stream's ring with its gaps, the sticky bomb's ride, pings,
// end with its target and blast by the target's size, the smart bomb's homing, and their saves.

#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Drives the updates that accompany projectiles by calling their modules directly, then runs
// frames where time matters and checks positions, health, sounds or the ring's slots. SupportWorld
// loads the definition text into a fresh harness; object positions are given as offsets, and at()
// turns an offset into a map position. The save test edits the tail of a real save to show that
// the loader checks the ring index. The last test loads further types into the same kind of world
// and lets one shot ask the neighbours for help.
const char* const SUPPORT_TYPES =
    "Weapon StickyBlast\n  PrimaryDamage = 60\n  PrimaryDamageRadius = 5\n  SecondaryDamage = 20\n"
    "  SecondaryDamageRadius = 30\n  DamageType = EXPLOSION\nEnd\n"
    "Object Stream\n  Behavior = ProjectileStreamUpdate ModuleTag_Stream\n  End\nEnd\n"
    "Object Dart\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n  End\nEnd\n"
    "Object Tank\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 10\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 200\n    InitialHealth = 200\n  End\nEnd\n"
    "Object Bomb\n  UnitSpecificSounds\n    UnitBombPing = Ping\n  End\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n  End\n"
    "  Behavior = StickyBombUpdate ModuleTag_Sticky\n    GeometryBasedDamageWeapon = StickyBlast\n  End\nEnd\n"
    "Object SmartBomb\n  Behavior = SmartBombTargetHomingUpdate ModuleTag_Homing\n  End\nEnd\n"
    "Object SteadyBomb\n  Behavior = SmartBombTargetHomingUpdate ModuleTag_Homing\n    CourseCorrectionScalar = 1\n"
    "  End\nEnd\n"
    "Object SnapBomb\n  Behavior = SmartBombTargetHomingUpdate ModuleTag_Homing\n    CourseCorrectionScalar = 0\n"
    "  End\nEnd\n";

struct SupportWorld {
    SupportWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(SUPPORT_TYPES);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    int pings() const
    {
        // Counts over the world's whole life, so a test compares running totals, not pings since
        // its last step.
        return static_cast<int>(std::count(harness.audio.played.begin(), harness.audio.played.end(), "Ping"));
    }
    DamageTestHarness harness;
};

TEST(WeaponSupportUpdatesTest, AStreamKeepsItsNewestProjectilesWithAGapWhereTheTargetChanged)
{
    SupportWorld world;
    Object* stream = world.harness.place("Stream", 0, {});
    auto* ring = DamageTestHarness::module<ProjectileStreamUpdate>(stream);
    Object* owner = world.harness.place("Tank", 0, {});
    Object* first = world.harness.place("Tank", 1, {100.0f, 0.0f, 0.0f});
    std::vector<ObjectID> darts;
    // The first shot starts a target: its gap and 20 darts fill the ring, the 21st drops the gap.
    for (int shot = 0; shot < 21; ++shot) {
        darts.push_back(world.harness.place("Dart", 0, {})->getID());
        ring->addProjectile(owner->getID(), darts.back(), first->getID(), *first->getPosition());
    }
    // One gap and 21 darts make 22 entries for 20 slots: entry 21 overwrites the gap in slot 0 and
    // entry 22 the first dart in slot 1, which leaves darts 2 to 21. Both sides are sorted because
    // slot order is no longer shot order after the wrap.
    std::vector<ObjectID> held(ring->getProjectiles().begin(), ring->getProjectiles().end());
    std::sort(held.begin(), held.end());
    std::vector<ObjectID> newest(darts.begin() + 1, darts.end());
    std::sort(newest.begin(), newest.end());
    EXPECT_EQ(held, newest);
    EXPECT_EQ(ring->getOwner(), owner->getID());

    // A shot at a position after the object: one gap, then the dart; the same position again: none.
    const Coord3D spot = DamageTestHarness::at({50.0f, 50.0f, 0.0f});
    const int32_t before = ring->getNextIndex();
    ring->addProjectile(owner->getID(), world.harness.place("Dart", 0, {})->getID(), INVALID_ID, spot);
    ring->addProjectile(owner->getID(), world.harness.place("Dart", 0, {})->getID(), INVALID_ID, spot);
    // The target changes from an object to a position, so the first call writes a gap and a dart
    // and the second one dart: index 2 becomes 5, a step of 3. Adding 20 keeps the difference from
    // going negative when the index wraps.
    EXPECT_EQ((ring->getNextIndex() - before + 20) % 20, 3);
    EXPECT_EQ(ring->getProjectiles()[static_cast<size_t>(before)], INVALID_ID);
    EXPECT_NE(ring->getProjectiles()[static_cast<size_t>((before + 1) % 20)], INVALID_ID);
}

TEST(WeaponSupportUpdatesTest, AStreamGoesWhenItsProjectilesAndItsOwnerAreGone)
{
    SupportWorld world;
    Object* stream = world.harness.place("Stream", 0, {});
    auto* ring = DamageTestHarness::module<ProjectileStreamUpdate>(stream);
    Object* owner = world.harness.place("Tank", 0, {});
    Object* dart = world.harness.place("Dart", 0, {});
    ring->addProjectile(owner->getID(), dart->getID(), INVALID_ID, DamageTestHarness::at({40.0f, 0.0f, 0.0f}));
    std::vector<Coord3D> points;
    ring->getAllPoints(points);
    EXPECT_EQ(points.size(), 2u) << "the gap and the dart";
    world.harness.logic.destroyObject(dart);
    world.harness.logic.destroyObject(owner);
    // Read before the frames run: the stream is expected to be gone afterwards, and its pointer
    // must not be used then.
    const ObjectID streamId = stream->getID();
    world.run(3);
    EXPECT_EQ(world.harness.logic.findObjectByID(streamId), nullptr);
}

TEST(WeaponSupportUpdatesTest, AStickyBombRidesPingsAndDiesWithoutABlastWithItsTarget)
{
    SupportWorld world;
    Object* tank = world.harness.place("Tank", 1, {});
    // Placed 80 away from the tank, so a position over the tank can only come from riding it.
    Object* bomb = world.harness.place("Bomb", 0, {80.0f, 0.0f, 0.0f});
    auto* sticky = DamageTestHarness::module<StickyBombUpdate>(bomb);
    sticky->initStickyBomb(tank, nullptr, nullptr);
    EXPECT_EQ(sticky->getNextPingFrame(), world.harness.frame() + 30) << "no lifetime: 30 frames on";
    tank->setPosition(DamageTestHarness::at({20.0f, 5.0f, 0.0f}));
    world.run(2);
    EXPECT_EQ(*bomb->getPosition(), DamageTestHarness::at({20.0f, 5.0f, 10.0f})) << "OffsetZ above the target";
    // With the 2 frames above this makes 31, just past the first ping at 30; 30 more make 61, just
    // past the second at 60.
    world.run(29);
    EXPECT_EQ(world.pings(), 1);
    world.run(30);
    EXPECT_EQ(world.pings(), 2);

    // Only 5 from the tank, well inside the blast's primary reach, so full health later shows that
    // no blast happened.
    Object* bystander = world.harness.place("Tank", 1, {25.0f, 5.0f, 0.0f});
    const ObjectID bombId = bomb->getID();
    tank->kill();
    world.run(2);
    EXPECT_EQ(world.harness.logic.findObjectByID(bombId), nullptr);
    EXPECT_EQ(bystander->getBodyModule()->getHealth(), 200.0f) << "removed, not blown up";
}

TEST(WeaponSupportUpdatesTest, AStickyBombBlastReachesByTheTargetsSize)
{
    SupportWorld world;
    Object* tank = world.harness.place("Tank", 1, {});
    // Bounding circle 10: primary reach 15, secondary 40, to the others' bounding spheres (radius
    // about 11.2).
    Object* near = world.harness.place("Tank", 1, {20.0f, 0.0f, 0.0f});
    Object* far = world.harness.place("Tank", 1, {45.0f, 0.0f, 0.0f});
    Object* away = world.harness.place("Tank", 1, {90.0f, 0.0f, 0.0f});
    Object* bomb = world.harness.place("Bomb", 0, {});
    auto* sticky = DamageTestHarness::module<StickyBombUpdate>(bomb);
    sticky->initStickyBomb(tank, nullptr, nullptr);
    // The tank itself takes the primary 60. The others count from 11.2 nearer than their centre:
    // 20 becomes 8.8, within 15, so 60; 45 becomes 33.8, within 40, so 20; 90 becomes 78.8 and
    // takes nothing.
    sticky->detonate();
    EXPECT_EQ(tank->getBodyModule()->getHealth(), 140.0f);
    EXPECT_EQ(near->getBodyModule()->getHealth(), 140.0f);
    EXPECT_EQ(far->getBodyModule()->getHealth(), 180.0f);
    EXPECT_EQ(away->getBodyModule()->getHealth(), 200.0f);
    // No frame has run since the blast, so the bomb can still be asked whether it is dead.
    EXPECT_TRUE(bomb->isEffectivelyDead());
}

TEST(WeaponSupportUpdatesTest, ASmartBombHomesByItsScalarAndIgnoresTheOrigin)
{
    struct Case {
        const char* type;
        float expectedX; // relative to the origin, after its first update
    };
    // The scalar is the share of the old position that is kept: x = 0 * scalar + 100 * (1 -
    // scalar). So 1 stays at 0, 0 jumps onto the target's x, and 0.99 moves 1 of the 100.
    const Case cases[] = {{"SteadyBomb", 0.0f}, {"SnapBomb", 100.0f}, {"SmartBomb", 1.0f}}; // the default keeps 0.99
    for (const Case& c : cases) {
        SupportWorld world;
        Object* bomb = world.harness.place(c.type, 0, {0.0f, 0.0f, 200.0f});
        auto* homing = DamageTestHarness::module<SmartBombTargetHomingUpdate>(bomb);
        // An all-zero position counts as no target: the call answers 0 and leaves the bomb without
        // one.
        EXPECT_EQ(homing->setTargetPosition(Coord3D{}), 0.0f);
        EXPECT_FALSE(homing->hasTarget()) << c.type;
        homing->setTargetPosition(DamageTestHarness::at({100.0f, 0.0f, 0.0f}));
        // Only one correction falls within the two frames; two at 0.99 would give 1.99.
        world.run(2);
        EXPECT_NEAR(bomb->getPosition()->x - DamageTestHarness::ORIGIN.x, c.expectedX, 1e-3f) << c.type;
        // Homing leaves the height alone, though the target lies 200 lower.
        EXPECT_EQ(bomb->getPosition()->z, 200.0f) << c.type;
    }
}

TEST(WeaponSupportUpdatesTest, StreamAndStickyBombSavesResumeAndABadIndexIsRefused)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = SUPPORT_TYPES;
    bench.typeName = "Stream";
    bench.moduleTag = "ModuleTag_Stream";
    bench.setup = [](DamageTestHarness& harness, Object& stream) {
        Object* owner = harness.place("Tank", 0, {});
        for (int shot = 0; shot < 5; ++shot)
            DamageTestHarness::module<ProjectileStreamUpdate>(&stream)->addProjectile(
                owner->getID(), harness.place("Dart", 0, {})->getID(), INVALID_ID,
                DamageTestHarness::at({9.0f, 0.0f, 0.0f}));
    };
    Tests::checkSaveRoundTrip(bench);
    std::vector<uint8_t> bad = Tests::runModuleBench(bench).savedAtSplit;
    // Four values of 4 bytes and a position of 12 make the last 28 bytes. The offset depends on
    // this order, so a change to the end of the saved form must be followed here. Slots run from 0
    // to 19, which makes 20 the first bad index.
    const size_t next = bad.size() - 28; // next, first, owner, last target, its position
    bad[next] = 20;
    SupportWorld world;
    auto* ring = DamageTestHarness::module<ProjectileStreamUpdate>(world.harness.place("Stream", 0, {}));
    EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*ring, bad); }), SAVE_CODE_INVALID_DATA);

    bench.typeName = "Bomb";
    bench.moduleTag = "ModuleTag_Sticky";
    bench.setup = [](DamageTestHarness& harness, Object& bomb) {
        DamageTestHarness::module<StickyBombUpdate>(&bomb)->initStickyBomb(harness.place("Tank", 1, {}), nullptr,
                                                                           nullptr);
    };
    // Longer than the 30 frames from one ping to the next.
    bench.framesAfter = 40;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace

namespace {

const char* const ASSIST_TYPES =
    "Weapon Spot\n  PrimaryDamage = 1\n  AttackRange = 300\n  RequestAssistRange = 100\n  DelayBetweenShots = 1000\nEnd\n"
    "Object Beam\nEnd\n"
    "Object Spotter\n  KindOf = VEHICLE CAN_ATTACK\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Spot\n  End\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
    "  Behavior = AssistedTargetingUpdate ModuleTag_Assist\n    AssistingClipSize = 2\n    LaserToTarget = Beam\n  End\n"
    "End\n"
    "Object Target\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\nEnd\n";

TEST(WeaponSupportUpdatesTest, AFiringUnitGetsTheAttackOfItsFreeNeighboursOfItsType)
{
    SupportWorld world;
    world.harness.load(ASSIST_TYPES);
    world.harness.players.setRelation(0, 1, ENEMIES);
    Object* requester = world.harness.place("Spotter", 0, {});
    Object* neighbour = world.harness.place("Spotter", 0, {50.0f, 0.0f, 0.0f});
    // Nearer to the victim than the other two, with it well inside AttackRange 300, so only its
    // 180 from the requester, against RequestAssistRange 100, rules it out.
    Object* distant = world.harness.place("Spotter", 0, {180.0f, 0.0f, 0.0f});
    Object* victim = world.harness.place("Target", 1, {250.0f, 0.0f, 0.0f});
    world.run(2);
    // All three are loaded so that an empty weapon is no reason for a unit to stay out.
    for (Object* unit : {requester, neighbour, distant})
        unit->getCurrentWeapon()->loadAmmoNow(unit);
    // The request goes out during this call: no frame runs between the shot and the checks.
    requester->getCurrentWeapon()->fireWeapon(requester, victim, nullptr);

    const AIUpdate* helper = aiUpdateOf(neighbour);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->getStateMachine()->getGoalObjectID(), victim->getID()) << "the neighbour attacks the victim";
    EXPECT_TRUE(neighbour->getWeaponSet()->isCurrentlyLocked());
    EXPECT_NE(aiUpdateOf(distant)->getStateMachine()->getGoalObjectID(), victim->getID()) << "beyond the assist range";
    EXPECT_NE(aiUpdateOf(requester)->getStateMachine()->getGoalObjectID(), victim->getID()) << "never itself";
    // The beam's type has no client module to draw it: it is removed at once.
    int beams = 0;
    // The partition still lists the beam although it is marked destroyed, as no frame has run to
    // remove it. One helper makes one beam.
    for (const Object* object : world.harness.partition.objects)
        if (object->getTemplate()->getName() == "Beam") {
            ++beams;
            EXPECT_TRUE(object->testStatus(OBJECT_STATUS_DESTROYED));
        }
    EXPECT_EQ(beams, 1);
}

} // namespace
