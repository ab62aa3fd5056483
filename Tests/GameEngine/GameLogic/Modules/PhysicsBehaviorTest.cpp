// The physics module run for real: a body at rest sleeps until a force wakes it, a driving force
// leaves only sideways pushes acting, ground friction brings a slide to rest, steep falls hurt, the
// stun and free-fall states end on the ground, contacts push apart and crushers crush, and a body
// saved in mid-flight continues identically after its load.
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The crate's mass of 2 halves each force in the tests below, and its body records damage. The
// shell and the bouncer have no body, so they serve only for movement and flags.
const char* crateDefinition()
{
    return "Object Crate\n"
           "  KindOf = VEHICLE\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 1000\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 2\n  End\n"
           "End\n"
           "Object Shell\n"
           "  KindOf = PROJECTILE\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "End\n"
           "Object Bouncer\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n    AllowBouncing = Yes\n  End\n"
           "End\n";
}

// Gives each test a crate on the ground at 50, 50 and its physics module. No frame has run yet, so
// a test can still change the height or the state before the first update.
class PhysicsBehaviorTest : public ::testing::Test {
protected:
    PhysicsBehaviorTest()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(crateDefinition());
        crate = harness.create("Crate", harness.players.player(0).getDefaultTeam());
        crate->setPosition(Coord3D{50.0f, 50.0f, 0.0f});
        // Null if the module is missing or of another type, which is why the tests assert on it
        // before anything else.
        physics = dynamic_cast<::PhysicsBehavior*>(physicsOf(*crate));
    }
    // There is no flag to ask: a wake frame more than 1000 ahead counts as sleeping, while a
    // module that is merely due next frame does not.
    bool asleep() const { return physics->getWakeFrame() > harness.logic.getFrame() + 1000; }

    Tests::DamageTestHarness harness;
    Object* crate = nullptr;
    ::PhysicsBehavior* physics = nullptr;
};

TEST_F(PhysicsBehaviorTest, ARestingBodySleepsUntilAForceWakesIt)
{
    ASSERT_NE(physics, nullptr);
    harness.runFrame();
    harness.runFrame();
    EXPECT_TRUE(asleep());
    EXPECT_EQ(crate->getPosition()->x, 50.0f);

    physics->applyForce({4.0f, 0.0f, 0.0f}); // mass 2: 2 a frame
    // The force itself must bring the wake frame forward. Otherwise the sleeping module would not
    // be updated and the push would have no effect.
    EXPECT_EQ(physics->getWakeFrame(), harness.logic.getFrame() + 1);
    harness.runFrame();
    harness.runFrame();
    EXPECT_GT(crate->getPosition()->x, 50.0f);
    EXPECT_EQ(crate->getPosition()->z, 0.0f); // gravity keeps it on the ground
}

TEST_F(PhysicsBehaviorTest, ADrivingForceLeavesOnlySidewaysPushesForTenFrames)
{
    ASSERT_NE(physics, nullptr);
    crate->setFacingAngle(0.0f); // facing +x
    // A driving force of zero adds no acceleration, but it still opens the window in which other
    // forces are limited.
    physics->applyDrivingForce({0.0f, 0.0f, 0.0f});
    // Divided by the mass of 2 this would be 3 along x and 2 along y. The crate faces +x, so the
    // part along x is dropped and the sideways 2 stays.
    physics->applyForce({6.0f, 4.0f, 0.0f});
    EXPECT_EQ(physics->getAcceleration().x, 0.0f);
    EXPECT_FLOAT_EQ(physics->getAcceleration().y, 2.0f);
    EXPECT_TRUE(physics->isDrivingForceActive());
    for (int frame = 0; frame < ::PhysicsBehavior::DRIVING_FORCE_FRAMES; ++frame)
        harness.runFrame();
    EXPECT_FALSE(physics->isDrivingForceActive());
    // The same push along the facing now counts in full: 6 / 2 = 3. The exact value also shows
    // that nothing is left over from the earlier push.
    physics->applyForce({6.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(physics->getAcceleration().x, 3.0f);
}

TEST_F(PhysicsBehaviorTest, GroundFrictionBringsASlideToRest)
{
    ASSERT_NE(physics, nullptr);
    physics->applyForce({20.0f, 0.0f, 0.0f});
    harness.runFrame();
    const float first = crate->getPosition()->x;
    for (int frame = 0; frame < 150; ++frame)
        harness.runFrame();
    EXPECT_GT(crate->getPosition()->x, first);
    // Compared with exactly zero: friction that only takes a share each frame would leave a tiny
    // speed for ever, and a body still moving could not fall asleep.
    EXPECT_EQ(physics->getVelocity().x, 0.0f);
    EXPECT_TRUE(asleep());
}

TEST_F(PhysicsBehaviorTest, OnlyASteepFallFromAboveTheDamageHeightHurts)
{
    ASSERT_NE(physics, nullptr);
    // Gravity 1 a frame squared: from 60 the body lands after 11 frames at 11 a frame; the
    // default damage height 40 is a landing speed of sqrt(80). Ground friction slows the sideways
    // speed by 15% in the last frame (below 9 the body is no longer far off the ground).
    struct Case {
        float height;
        float sideways;
        bool hurts;
    };
    // From 60 the fall covers 1 + 2 + ... + 11 = 66, so it lands at speed 11, above sqrt(80) =
    // 8.94. From 30 it takes 8 frames (36) and lands at 8, which is too slow. Sideways 5 is still
    // 4.25 at the landing, too flat a path, while 3 becomes 2.55 and still counts as steep.
    for (const Case& c :
         {Case{60.0f, 0.0f, true}, Case{60.0f, 5.0f, false}, Case{60.0f, 3.0f, true}, Case{30.0f, 0.0f, false}}) {
        SCOPED_TRACE(c.height + c.sideways);
        // A new body for each case, so its damage list starts empty and the count of one hit
        // belongs to this fall.
        Object* body = harness.create("Crate", harness.players.player(0).getDefaultTeam());
        body->setPosition(Coord3D{50.0f, 50.0f, c.height});
        auto* fall = dynamic_cast<::PhysicsBehavior*>(physicsOf(*body));
        fall->addVelocity({c.sideways, 0.0f, 0.0f});
        // Three frames more than the longest fall takes, which also shows that lying on the ground
        // does not hurt again.
        for (int frame = 0; frame < 14; ++frame)
            harness.runFrame();
        EXPECT_EQ(body->getPosition()->z, 0.0f);
        const auto& received = Tests::DamageTestHarness::body(body)->received;
        ASSERT_EQ(received.size(), c.hurts ? 1u : 0u);
        if (c.hurts) {
            EXPECT_EQ(received[0].in.damageType, DAMAGE_FALLING);
            EXPECT_EQ(received[0].in.deathType, DEATH_SPLATTED);
            EXPECT_EQ(received[0].in.sourceID, body->getID());
            // The mass of 2 times the landing speed above the limit: 2 x (11 - 8.94) is about
            // 4.11.
            EXPECT_NEAR(received[0].in.amount, 2.0f * (11.0f - std::sqrt(80.0f)), 1e-3f);
        }
    }
}

TEST_F(PhysicsBehaviorTest, ALandingPlaysTheBounceSoundOnce)
{
    ASSERT_NE(physics, nullptr);
    // Makes the sound known to the test's audio before anything plays it.
    harness.audio.known.insert("CrateThud");
    const AudioEventRTS thud{AsciiString("CrateThud")};
    physics->setBounceAudio(&thud);
    crate->setPosition(Coord3D{50.0f, 50.0f, 10.0f});
    // A fall from 10 takes 1 + 2 + 3 + 4 = 10, four frames. The other four are spent on the
    // ground, where the sound must not come again.
    for (int frame = 0; frame < 8; ++frame)
        harness.runFrame();
    EXPECT_EQ(std::count(harness.audio.played.begin(), harness.audio.played.end(), "CrateThud"), 1);
    // Null is a valid argument and takes the sound away.
    physics->setBounceAudio(nullptr);
    EXPECT_FALSE(physics->hasBounceSound());
}

TEST_F(PhysicsBehaviorTest, BouncingBrakingAndGroundContact)
{
    // A bouncer that starts on the ground loses its bounce: the landing makes no upward force.
    Object* bouncer = harness.create("Bouncer", harness.players.player(0).getDefaultTeam());
    bouncer->setPosition(Coord3D{60.0f, 60.0f, 0.0f});
    auto* bounce = dynamic_cast<::PhysicsBehavior*>(physicsOf(*bouncer));
    // The flag comes from AllowBouncing in the definition; the check shows that it was set before
    // the update clears it.
    EXPECT_NE(bounce->getFlags() & ::PhysicsBehavior::ALLOW_BOUNCE, 0u);
    harness.runFrame();
    harness.runFrame(); // the first update
    EXPECT_EQ(bounce->getFlags() & ::PhysicsBehavior::ALLOW_BOUNCE, 0u);

    // Braking: a projectile holds still, anything else still falls.
    Object* shell = harness.create("Shell", harness.players.player(0).getDefaultTeam());
    // Both get the same height, status and push, so only the KindOf = PROJECTILE of the shell can
    // make the difference.
    for (Object* braking : {shell, crate}) {
        braking->setPosition(Coord3D{70.0f, 70.0f, 20.0f});
        braking->setStatus(objectStatusBit(OBJECT_STATUS_IS_BRAKING));
        physicsOf(*braking)->applyForce({6.0f, 0.0f, 0.0f}); // wakes it too
    }
    for (int frame = 0; frame < 3; ++frame)
        harness.runFrame();
    EXPECT_EQ(*shell->getPosition(), (Coord3D{70.0f, 70.0f, 20.0f}));
    // Braking stops the crate's sideways push as well, but not gravity: x is held while z sinks.
    EXPECT_EQ(crate->getPosition()->x, 70.0f);
    EXPECT_LT(crate->getPosition()->z, 20.0f);
}

TEST_F(PhysicsBehaviorTest, AStunnedBodyFlailsInTheAirAndRecoversAfterLanding)
{
    ASSERT_NE(physics, nullptr);
    const int flailing = ModelConditionFlags::bitOf("STUNNED_FLAILING");
    const int stunned = ModelConditionFlags::bitOf("STUNNED");
    // Ten frames of falling cover 1 + 2 + ... + 10 = 55 exactly, and after nine the crate is at 55
    // - 45 = 10.
    crate->setPosition(Coord3D{50.0f, 50.0f, 55.0f}); // last seen at 10 in the air, then lands at 0
    physics->setStunned(true);
    // The flailing pose is set by hand along with the stun; what is tested is how the module ends
    // it.
    crate->setModelConditionState(flailing);
    physics->addVelocity({2.0f, 0.0f, 0.0f});
    int frames = 0;
    // The limit of 20 frames ends the loop for a body that does not land, and the assert after it
    // then reports the height.
    while (crate->getPosition()->z > 0.0f && frames++ < 20) {
        EXPECT_TRUE(crate->getModelConditionFlags().test(flailing));
        harness.runFrame();
    }
    ASSERT_EQ(crate->getPosition()->z, 0.0f);
    EXPECT_TRUE(physics->isStunned());
    EXPECT_FALSE(crate->getModelConditionFlags().test(flailing));
    EXPECT_TRUE(crate->getModelConditionFlags().test(stunned));
    // Recovery takes one more frame on the ground: the landing changes flailing to stunned, and
    // the next update ends the stun and its condition together.
    harness.runFrame();
    EXPECT_FALSE(physics->isStunned());
    EXPECT_FALSE(crate->getModelConditionFlags().test(stunned));
}

TEST_F(PhysicsBehaviorTest, FreeFallLastsUntilTheGround)
{
    ASSERT_NE(physics, nullptr);
    const int freefall = ModelConditionFlags::bitOf("FREEFALL");
    crate->setPosition(Coord3D{50.0f, 50.0f, 30.0f});
    physics->setFreefall(true);
    // Two frames, since the first update comes in the second; only then are the disabled state and
    // the condition set.
    harness.runFrame();
    harness.runFrame();
    EXPECT_TRUE(crate->isDisabledByType(DISABLED_FREEFALL));
    EXPECT_TRUE(crate->getModelConditionFlags().test(freefall));
    // From 30 the ground is reached after 8 frames of falling, so these ten include the landing
    // and the end of the free fall.
    for (int frame = 0; frame < 10; ++frame)
        harness.runFrame();
    EXPECT_EQ(crate->getPosition()->z, 0.0f);
    EXPECT_FALSE(crate->isDisabledByType(DISABLED_FREEFALL));
    EXPECT_FALSE(crate->getModelConditionFlags().test(freefall));
    EXPECT_EQ(physics->getFlags() & ::PhysicsBehavior::IS_IN_FREEFALL, 0u);
}

TEST_F(PhysicsBehaviorTest, OverlappingBodiesArePushedApartUnlessBothParachute)
{
    ASSERT_NE(physics, nullptr);
    Object* other = harness.create("Crate", harness.players.player(0).getDefaultTeam());
    // The centres are 2 apart and the radii add up to 3 + 3 = 6, so the two overlap.
    other->setPosition(Coord3D{52.0f, 50.0f, 0.0f});
    const Coord3D normal{1.0f, 0.0f, 0.0f};
    for (Object* body : {crate, other})
        body->setStatus(objectStatusBit(OBJECT_STATUS_PARACHUTING));
    // Called directly and without running a frame, so the acceleration read afterwards is the
    // contact's alone, with no gravity or friction in it.
    physics->onCollide(other, crate->getPosition(), &normal);
    EXPECT_EQ(physics->getAcceleration(), (Coord3D{}));

    // The crate itself is still parachuting: one body that is not is enough for the push.
    other->setStatus(objectStatusBit(OBJECT_STATUS_PARACHUTING), false);
    physics->onCollide(other, crate->getPosition(), &normal);
    EXPECT_LT(physics->getAcceleration().x, 0.0f); // pushed away from the other, along -x
    EXPECT_EQ(physics->getLastCollidee(), other->getID());
}

TEST(PhysicsBehaviorSave, ABodySavedInMidFlightContinuesIdentically)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = crateDefinition();
    bench.typeName = "Crate";
    bench.moduleTag = "ModuleTag_Physics";
    bench.setup = [](Tests::DamageTestHarness&, Object& crate) {
        crate.setPosition(Coord3D{50.0f, 50.0f, 0.0f});
        auto* physics = dynamic_cast<::PhysicsBehavior*>(physicsOf(crate));
        ASSERT_NE(physics, nullptr);
        // The crate's definition does not allow bouncing, so it is switched on here; the save then
        // has to carry it, or the loaded body would land differently.
        physics->setAllowBouncing(true);
        // With mass 2 the upward 40 is 20 a frame, against a gravity of 1. The flight lasts about
        // 40 frames, so the save after 5 catches the crate rising and the landing falls within the
        // 40 that follow.
        physics->applyForce({3.0f, -2.0f, 40.0f}); // thrown up and sideways, spinning
        physics->setFirstAngularRate(0.05f);
        physics->setThirdAngularRate(0.02f);
    };
    bench.framesBefore = 5;
    bench.framesAfter = 40; // lands and bounces after the split
    Tests::checkSaveRoundTrip(bench);
}

TEST(PhysicsBehaviorSave, OutOfRangeTurningAndUnknownFlagsAreInvalidData)
{
    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.load(crateDefinition());
    Object* crate = harness.create("Crate", harness.players.player(0).getDefaultTeam());
    auto* physics = dynamic_cast<::PhysicsBehavior*>(physicsOf(*crate));
    const std::vector<uint8_t> saved = Tests::savedBytes(*physics);
    // From the end: mass, two overlaps, the end frame and three reals (32 bytes) follow the flags;
    // the ignored object lies between the turning and the flags.
    const size_t flagsAt = saved.size() - 32;
    // Steps back over the ignored object and the turning, 4 bytes each.
    const size_t turningAt = flagsAt - 8;
    // Both signs of the turning are tried, and two flag bits that the module does not know. Each
    // case changes a single field of a good save, so the refusal can only come from that field.
    for (const auto& [offset, value] :
         {std::pair{turningAt, 2}, std::pair{turningAt, -2}, std::pair{flagsAt, 0x100}, std::pair{flagsAt, 0x1000}}) {
        std::vector<uint8_t> bad = saved;
        std::memcpy(bad.data() + offset, &value, sizeof(value));
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*physics, bad); }), SAVE_CODE_INVALID_DATA)
            << offset << " " << value;
    }
    // After the refused loads the same module must still take good data and give it back byte for
    // byte.
    Tests::loadBytes(*physics, saved);
    EXPECT_EQ(Tests::savedBytes(*physics), saved);
}

// A crusher (level 2) driving over a victim (major radius 10: its front and back lie 5 from its
// centre along its facing +x) at the victim's origin 200, 200.
TEST(PhysicsCrushTest, TheCrushedEndIsTheOneNearestTheLineOfTravel)
{
    // The victim's front is at 205, its centre at 200 and its back at 195, all at y = 200. The
    // crusher's line picks the point nearest to it, a tie going to the one nearer the crusher, and
    // that point must lie behind within 7.5.
    struct Case {
        const char* what;
        Coord3D crusher;
        float facing;
        bool killed; // the chosen end lies behind the crusher within 1.5 x 5
    };
    // A quarter turn, so the crusher drives along +y, across the victim's length.
    const float north = 1.5707964f;
    const Case cases[] = {
        {"head on from behind: front and centre tie, the nearer centre is ahead", {190, 200, 0}, 0.0f, false},
        {"past the centre: the tie goes to the nearer centre, behind", {202, 200, 0}, 0.0f, true},
        {"from ahead: the tie goes to the nearer front, behind", {204, 200, 0}, 3.1415927f, true},
        {"across, line through the centre beside it", {198, 199.5f, 0}, north, false},
        {"across past the centre: centre alone is nearest the line", {200, 203, 0}, north, true},
        {"across near the back, back behind", {195.5f, 203, 0}, north, true},
        {"across well ahead of the back: nothing behind in reach", {195.5f, 190, 0}, north, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case: the victim's damage list must hold the hits of this contact
        // alone.
        Tests::DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions("Object Crusher\n  KindOf = VEHICLE\n  CrusherLevel = 2\n"
                                "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n"
                                "Object Victim\n  KindOf = VEHICLE\n  CrushableLevel = 1\n"
                                "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 5\n"
                                "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
                                "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n");
        Object* victim = harness.place("Victim", 2, {0, 0, 0});
        // place adds the origin of 200, 200 itself, so it is taken off the case's map position
        // first.
        Object* crusher = harness.place("Crusher", 1, {c.crusher.x - 200.0f, c.crusher.y - 200.0f, 0});
        crusher->setFacingAngle(c.facing);
        auto* physics = dynamic_cast<::PhysicsBehavior*>(physicsOf(*crusher));
        // The crusher has to be moving, as one at rest only pushes. The velocity is the same in
        // each case; the described direction of travel comes from the facing set above.
        physics->addVelocity({1.0f, 0.0f, 0.0f});
        const Coord3D normal{1.0f, 0.0f, 0.0f};
        physics->onCollide(victim, crusher->getPosition(), &normal);

        const auto& received = Tests::DamageTestHarness::body(victim)->received;
        // Asserted before the list is indexed: each contact gives a touch without damage, and a
        // kill adds a second hit.
        ASSERT_EQ(received.size(), c.killed ? 2u : 1u);
        EXPECT_EQ(received[0].in.amount, 0.0f); // the first touch
        EXPECT_EQ(received[0].in.damageType, DAMAGE_CRUSH);
        EXPECT_EQ(received[0].in.deathType, DEATH_CRUSHED);
        EXPECT_EQ(received[0].in.sourceID, crusher->getID());
        if (c.killed) {
            // Far above the victim's 100 health, so it dies whatever is left of it.
            EXPECT_EQ(received[1].in.amount, 999999.0f);
        }
        // The contact was the crusher's: no push-apart.
        EXPECT_EQ(physics->getAcceleration(), (Coord3D{}));
    }
}

TEST(PhysicsCrushTest, ARestingCrusherOrAVictimThatCrushesBackOnlyPushes)
{
    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    // Crusher and crushable level are both 2 and both tanks are of this type, so neither has the
    // upper hand.
    harness.loadDefinitions("Object Tank\n  KindOf = VEHICLE\n  CrusherLevel = 2\n  CrushableLevel = 2\n"
                            "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n"
                            "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
                            "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n");
    Object* tank = harness.place("Tank", 1, {0, 0, 0});
    Object* enemy = harness.place("Tank", 2, {3, 0, 0});
    auto* physics = dynamic_cast<::PhysicsBehavior*>(physicsOf(*tank));
    const Coord3D normal{1.0f, 0.0f, 0.0f};
    // The levels do not matter for this first contact: without speed nothing is crushed.
    physics->onCollide(enemy, tank->getPosition(), &normal); // at rest
    physics->addVelocity({1.0f, 0.0f, 0.0f});
    physics->onCollide(enemy, tank->getPosition(), &normal); // each could crush the other
    // Not even the touch with zero damage is recorded, so neither contact was taken for a crushing
    // one.
    EXPECT_TRUE(Tests::DamageTestHarness::body(enemy)->received.empty());
    // The tank is pushed along -x, away from the enemy at +3; the contacts end in the ordinary
    // push instead.
    EXPECT_LT(physics->getAcceleration().x, 0.0f);
}

} // namespace
