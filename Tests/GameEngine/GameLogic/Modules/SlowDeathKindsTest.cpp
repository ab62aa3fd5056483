// The special slow deaths run for real: a helicopter's blades and its fall into the trees, a
// neutron missile's timed blasts, a battle bus that lives on as a hulk until it stands empty, and a
// jet that explodes at once on the ground but rolls down from the air.
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathKinds.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests count frames at 30 a second, so 100 ms is 3 frames, 300 ms is 9 and 500 ms is 15. The
// destruction delay of 100000 ms for the helicopter and the jet is over 3000 frames, far beyond
// what the tests run, so it cannot be what ends them.
const char* slowDeathKindDefinitions()
{
    // Blast 2 has a damage of 999 but no Enabled line, so it would stand out in the damage record
    // if it ran. Blast 3 is due before blast 1, which shows that the delays set the order and not
    // the numbers.
    return "Object Pilot\nEnd\n"
           "Object HeliRubble\nEnd\n"
           "ObjectCreationList OCL_Pilot\n  CreateObject\n    ObjectNames = Pilot\n  End\nEnd\n"
           "Object Heli\n"
           "  KindOf = VEHICLE\n  CrusherLevel = 1\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = HelicopterSlowDeathBehavior ModuleTag_Death\n"
           "    DestructionDelay = 100000\n    MinBladeFlyOffDelay = 1000\n    MaxBladeFlyOffDelay = 2000\n"
           "    BladeBoneName = Rotor\n    FXBlade = FX_Blade\n    OCLEjectPilot = OCL_Pilot\n"
           "    FXHitGround = FX_Hit\n    FXFinalBlowUp = FX_BlowUp\n    DelayFromGroundToFinalDeath = 300\n"
           "    FinalRubbleObject = HeliRubble\n    SpiralOrbitForwardSpeed = 30\n    SpiralOrbitTurnRate = 90\n"
           "    MinSelfSpin = 30\n    MaxSelfSpin = 90\n    SelfSpinUpdateDelay = 100\n    SelfSpinUpdateAmount = 300\n"
           "  End\n"
           "End\n"
           "Object Tree\n"
           "  KindOf = SHRUBBERY IMMOBILE\n  CrushableLevel = 0\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n  GeometryHeight = 20\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 1000\n  End\n"
           "  Behavior = ToppleUpdate ModuleTag_Topple\n  End\n"
           "End\n"
           "Object Missile\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = NeutronMissileSlowDeathBehavior ModuleTag_Death\n    DestructionDelay = 5000\n"
           "    ScorchMarkSize = 40\n    FXList = FX_Neutron\n"
           "    Blast1Enabled = Yes\n    Blast1Delay = 500\n    Blast1ScorchDelay = 600\n"
           "    Blast1InnerRadius = 10\n    Blast1OuterRadius = 50\n    Blast1MaxDamage = 100\n    Blast1MinDamage = 10\n"
           "    Blast1ToppleSpeed = 0.5\n"
           "    Blast3Enabled = Yes\n    Blast3Delay = 100\n    Blast3ScorchDelay = 100\n"
           "    Blast3InnerRadius = 10\n    Blast3OuterRadius = 50\n    Blast3MaxDamage = 20\n    Blast3MinDamage = 20\n"
           "    Blast2Delay = 10\n    Blast2OuterRadius = 50\n    Blast2MaxDamage = 999\n"
           "  End\n"
           "End\n"
           "Object Target\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 1000\n  End\n"
           "End\n"
           "Object Bus\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\n"
           "  Body = UndeadBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n"
           "    SecondLifeMaxHealth = 50\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = TestContain ModuleTag_Contain\n  End\n"
           "  Behavior = BattleBusSlowDeathBehavior ModuleTag_Death\n    ThrowForce = 6\n"
           "    EmptyHulkDestructionDelay = 1000\n    DestructionDelay = 3000\n    FXHitGround = FX_BusLands\n"
           "  End\n"
           "End\n"
           "Object Passenger\nEnd\n"
           "Object Jet\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = JetSlowDeathBehavior ModuleTag_Death\n    DestructionDelay = 100000\n"
           "    FXOnGroundDeath = FX_JetGround\n    RollRate = 0.1\n    RollRateDelta = 110%\n"
           "    DelayFinalBlowUpFromHitGround = 200\n"
           "  End\n"
           "End\n";
}

// Each test starts with a new harness, but the bones are reached through a global pointer, which
// the fixture has to set and clear itself.
class SlowDeathKindsTest : public ::testing::Test {
protected:
    SlowDeathKindsTest()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(slowDeathKindDefinitions());
        // The rotor stands 10 above the helicopter's origin.
        Matrix3D rotor;
        // The bone lies on the vertical axis of the body, so a helicopter that spins about that
        // axis still has its rotor straight above its origin.
        rotor.Set_Translation(Vector3(0.0f, 0.0f, 10.0f));
        bones.addState({"Heli", {}, {{"Rotor", rotor}}, {}, {}});
        TheBoneSource = &bones;
    }
    // The table is a member of the fixture, so the global pointer must be cleared before the table
    // is destroyed, or it would be left dangling.
    ~SlowDeathKindsTest() override { TheBoneSource = nullptr; }

    // 1000 is more than any object killed here can hold. The type is a parameter because the bus
    // is hit with explosion damage.
    static void kill(Object& object, int32_t type = DAMAGE_UNRESISTABLE)
    {
        DamageInfo damage;
        damage.in.amount = 1000.0f;
        damage.in.damageType = type;
        object.attemptDamage(damage);
    }
    // Walks the list of all objects and compares the names of their templates. The pointers hold
    // until the next frame that destroys one of them.
    std::vector<Object*> objectsOfType(const char* name) const
    {
        std::vector<Object*> found;
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getTemplate()->getName() == name)
                found.push_back(object);
        return found;
    }
    // Where the effect list was played at a position, in order.
    std::vector<Coord3D> playedAt(const char* fx)
    {
        // Effects still waiting in the queue must reach the client before its record is read. The
        // record is never cleared here, so the result covers the whole test, and tests that repeat
        // a case compare with a count taken beforehand.
        harness.queue.flush();
        std::vector<Coord3D> at;
        for (const auto& [played, position] : harness.client.positionEffects)
            if (played == lists.fx(fx))
                at.push_back(position);
        return at;
    }
    // Counts the effects played on an object, which the client records apart from those played at
    // a position. An effect asked for through the wrong helper would give zero.
    int playedOnObjects(const char* fx)
    {
        harness.queue.flush();
        int count = 0;
        for (const auto& effect : harness.client.effects)
            count += effect.fx == lists.fx(fx) ? 1 : 0;
        return count;
    }

    // Declared before the harness, so the effect and creation lists are built earlier and outlive
    // the harness and its objects.
    Tests::NamedFXLists lists;
    ObjectCreationListStore creationLists;
    Tests::DamageTestHarness harness;
    BoneTable bones;
};

TEST_F(SlowDeathKindsTest, BladesFlyOffBetweenThirtyAndSixtyFramesAndOnlyAVeteranPilotIsEjected)
{
    // The regular level comes twice, so two pilots have to stay aboard before the veteran's is
    // ejected, and the countdown is drawn three times.
    for (const int32_t level : {LEVEL_REGULAR, LEVEL_REGULAR, LEVEL_VETERAN}) {
        SCOPED_TRACE(level);
        // The three helicopters share one harness and their pilots and effects stay on record, so
        // each round measures against its own starting counts.
        const size_t pilotsBefore = objectsOfType("Pilot").size();
        const size_t bladesBefore = playedAt("FX_Blade").size();
        // High enough that the ground is not reached while the blades are still on, so the fall
        // plays no part in the countdown.
        Object* heli = harness.place("Heli", 0, {0, 0, 5000});
        // The level must be set before the kill, since the dying helicopter is judged by it.
        heli->getExperienceTracker()->setVeterancyLevel(level, false);
        kill(*heli);
        auto* death = Tests::DamageTestHarness::module<HelicopterSlowDeathBehavior>(heli);
        // Read right after the kill, before an update has taken anything off, so it is the full
        // number drawn between 1000 ms and 2000 ms.
        const uint32_t countdown = death->getBladeCountdown();
        EXPECT_GE(countdown, 30u);
        EXPECT_LE(countdown, 60u);
        uint32_t frames = 0;
        // Runs until a new blade effect appears; the limit of 100 lies well above the longest
        // countdown of 60.
        while (playedAt("FX_Blade").size() == bladesBefore && frames < 100) {
            harness.runFrame();
            ++frames;
        }
        EXPECT_EQ(frames, countdown) << "one frame of the countdown each update";
        const std::vector<Coord3D> blades = playedAt("FX_Blade");
        ASSERT_EQ(blades.size(), bladesBefore + 1);
        // At the rotor bone of the logic's bones, above the body.
        EXPECT_NEAR(blades.back().z, heli->getPosition()->z + 10.0f, 0.01f);
        EXPECT_NEAR(blades.back().x, heli->getPosition()->x, 0.01f);
        // Only a level above regular adds a pilot. The test looks at the moment the blades come
        // off.
        EXPECT_EQ(objectsOfType("Pilot").size(), pilotsBefore + (level > LEVEL_REGULAR ? 1 : 0));
        // The helicopter is still in the air, so no hit may have been noted.
        EXPECT_EQ(death->getHitGroundFrame(), 0u);
    }
}

TEST_F(SlowDeathKindsTest, AHelicopterFallingIntoTreesHasHitTheGroundAndBlowsUpLeavingRubble)
{
    Object* heli = harness.place("Heli", 0, {0, 0, 400});
    Object* tree = harness.place("Tree", 1, {0, 0, 0});
    kill(*heli);
    auto* death = Tests::DamageTestHarness::module<HelicopterSlowDeathBehavior>(heli);
    auto* physics = dynamic_cast<PhysicsBehavior*>(physicsOf(*heli));
    ASSERT_NE(physics, nullptr);
    // Waits for the helicopter to start falling before the contact with the tree is reported, for
    // at most 5 frames.
    for (int frame = 0; frame < 5 && physics->getVelocity().z == 0.0f; ++frame)
        harness.runFrame();
    // The body must still be high above the terrain, or the hit below could come from the ground
    // instead of the tree.
    ASSERT_GT(heli->getHeightAboveTerrain(), 100.0f);
    const Coord3D normal{0.0f, 0.0f, 1.0f};
    physics->onCollide(tree, tree->getPosition(), &normal);
    // Taken after the contact and before the next run: the update of this very frame is the one
    // that has to note the hit.
    const uint32_t hitFrame = harness.frame();
    harness.runFrame();
    EXPECT_EQ(death->getHitGroundFrame(), hitFrame);
    EXPECT_TRUE(heli->isDisabledByType(DISABLED_HELD));
    EXPECT_TRUE(heli->getModelConditionFlags().test(ModelConditionFlags::bitOf("SPECIAL_DAMAGED")));
    EXPECT_EQ(playedOnObjects("FX_Hit"), 1);

    const ObjectID id = heli->getID();
    int frames = 0;
    while (harness.logic.findObjectByID(id) != nullptr && frames < 30) {
        harness.runFrame();
        ++frames;
    }
    // The delay of 300 ms is 9 frames. After a hit in frame H the updates H + 1 to H + 9 still
    // wait, and the one of H + 10 is the tenth run of this loop.
    EXPECT_EQ(frames, 10); // more than 9 frames after the hit, then the destroy phase
    EXPECT_EQ(playedOnObjects("FX_BlowUp"), 1);
    const std::vector<Object*> rubble = objectsOfType("HeliRubble");
    ASSERT_EQ(rubble.size(), 1u);
    // The rubble belongs to the side of the lost helicopter, not to the neutral side or to the
    // owner of the tree.
    EXPECT_EQ(rubble[0]->getTeam(), &harness.players.player(0).team);
}

TEST_F(SlowDeathKindsTest, NeutronBlastsRunByDelayTheScorchMarkOnce)
{
    harness.runFrame(); // frame 0 is no start frame
    Object* missile = harness.place("Missile", 0, {0, 0, 0});
    // The distances are chosen against the radii of 10 and 50: 5 is inside the inner radius, 20
    // lies between the two, and 60 is out of reach. The tree stands 30 away along y only, which
    // gives its fall a plain direction.
    Object* near = harness.place("Target", 1, {5, 0, 0});
    Object* far = harness.place("Target", 1, {20, 0, 0});
    Object* tree = harness.place("Tree", -1, {0, 30, 0});
    Object* outside = harness.place("Target", 1, {60, 0, 0});
    kill(*missile);
    auto* death = Tests::DamageTestHarness::module<NeutronMissileSlowDeathBehavior>(missile);
    // Lists the amounts a target was hit for, in the order they came. The size of the list tells
    // how many blasts have reached it.
    const auto damageTaken = [](const Object* object) {
        std::vector<float> amounts;
        for (const DamageInfo& damage : Tests::DamageTestHarness::body(object)->received)
            amounts.push_back(damage.in.amount);
        return amounts;
    };
    // Blast 3 (after 3 frames) before blast 1 (after 15); blast 2 is not enabled.
    for (int frame = 0; frame < 25; ++frame) {
        harness.runFrame();
        const size_t blasts = damageTaken(near).size();
        // A single hit marks the time between the two blasts. The blast indices start at zero, so
        // index 2 is blast 3 and index 0 is blast 1. The mark is already placed here, as blast 3
        // scorches after 3 frames.
        if (blasts == 1) {
            EXPECT_TRUE(death->isBlastDone(2));
            EXPECT_FALSE(death->isBlastDone(0));
            EXPECT_TRUE(death->isScorchMarkPlaced());
        }
    }
    // Index 1 is the blast that is not enabled: it must not count as done even though its delay of
    // 10 ms has long passed.
    EXPECT_FALSE(death->isBlastDone(1));
    const std::vector<float> nearDamage = damageTaken(near);
    ASSERT_EQ(nearDamage.size(), 2u);
    // Blast 3 has the same minimum and maximum of 20, so the distance makes no difference to its
    // damage.
    EXPECT_FLOAT_EQ(nearDamage[0], 20.0f);
    EXPECT_FLOAT_EQ(nearDamage[1], 100.0f); // inside the inner radius
    const std::vector<float> farDamage = damageTaken(far);
    ASSERT_EQ(farDamage.size(), 2u);
    // The target is 20 - 10 = 10 past the inner radius. The falloff runs over 50 - 10 = 40 units,
    // with 0.01 added to the span, so about 75 of the 100 remain, well above the minimum of 10.
    EXPECT_NEAR(farDamage[1], (1.0f - 10.0f / 40.01f) * 100.0f, 0.001f);
    // The second entry is blast 1. The missile stays the source of the damage although it is
    // already dying.
    const DamageInfo& blast = Tests::DamageTestHarness::body(far)->received[1];
    EXPECT_EQ(blast.in.sourceID, missile->getID());
    EXPECT_EQ(blast.in.damageType, DAMAGE_EXPLOSION);
    EXPECT_EQ(blast.in.deathType, DEATH_EXPLODED);
    EXPECT_TRUE(damageTaken(outside).empty());
    // The first blast topples the tree away from the missile; scorching burns what is in reach.
    auto* topple = Tests::DamageTestHarness::module<ToppleUpdate>(tree);
    EXPECT_NE(topple->getState(), ToppleUpdate::TOPPLE_UPRIGHT);
    // The missile is at the origin and the tree at y = 30, so falling away from it means along
    // positive y.
    EXPECT_NEAR(topple->getDirection().y, 1.0f, 1e-5f);
    const int burned = ModelConditionFlags::bitOf("BURNED");
    EXPECT_TRUE(near->getModelConditionFlags().test(burned));
    EXPECT_FALSE(outside->getModelConditionFlags().test(burned));
    // Two blasts and two scorchings ran, but the effect list belongs to the death as a whole and
    // is played a single time.
    EXPECT_EQ(playedAt("FX_Neutron").size(), 1u);
}

TEST_F(SlowDeathKindsTest, TheBusIsThrownLandsAsAHulkAndDiesOnceItStandsEmpty)
{
    Object* bus = harness.place("Bus", 0, {0, 0, 0});
    Object* passenger = harness.place("Passenger", 0, {0, 0, 0});
    auto* contain = Tests::DamageTestHarness::module<Tests::TestContain>(bus);
    // The containment is set on both sides by hand: the bus lists the passenger, and the passenger
    // knows its container. Emptying the bus later has to undo both.
    contain->contained.push_back(passenger);
    passenger->friend_setContainedBy(bus);
    auto* death = Tests::DamageTestHarness::module<BattleBusSlowDeathBehavior>(bus);

    kill(*bus, DAMAGE_EXPLOSION); // the first life ends: thrown
    EXPECT_TRUE(death->isThrown());
    // The throw is not yet the slow death. If the death were already active, the bus would be on
    // its way to removal instead of living on as a hulk.
    EXPECT_FALSE(death->isSlowDeathActivated());
    // The second life starts with its own maximum of 50, untouched by the rest of the blow of
    // 1000.
    EXPECT_FLOAT_EQ(bus->getBodyModule()->getHealth(), 50.0f);
    int frames = 0;
    bool airborne = false;
    while (death->isThrown() && frames < 200) {
        harness.runFrame();
        // Remembers whether the bus ever left the ground, because it is back down when the loop
        // ends.
        airborne = airborne || bus->getHeightAboveTerrain() > 0.0f;
        ++frames;
    }
    EXPECT_TRUE(airborne);
    // The remaining steps need a bus that has landed, so the test ends here if the throw never
    // finished.
    ASSERT_FALSE(death->isThrown());
    EXPECT_GT(frames, 10);
    EXPECT_TRUE(bus->getModelConditionFlags().test(ModelConditionFlags::bitOf("SECOND_LIFE")));
    EXPECT_TRUE(bus->isDisabledByType(DISABLED_HELD));
    EXPECT_EQ(playedOnObjects("FX_BusLands"), 1);
    // The passenger has come through both the blow and the landing; the next part depends on it
    // still being aboard.
    EXPECT_EQ(contain->getContainCount(), 1u);

    // An empty hulk would be dead within 60 frames, so surviving 120 shows that the passenger
    // holds the countdown off.
    for (int frame = 0; frame < 120; ++frame)
        harness.runFrame();
    EXPECT_EQ(death->getEmptyHulkDeadline(), 0u) << "a passenger keeps the hulk";
    EXPECT_FALSE(bus->isEffectivelyDead());

    contain->contained.clear();
    passenger->friend_setContainedBy(nullptr);
    frames = 0;
    while (!death->isSlowDeathActivated() && frames < 200) {
        harness.runFrame();
        ++frames;
    }
    ASSERT_TRUE(death->isSlowDeathActivated()) << "the hulk kills itself";
    EXPECT_GE(frames, 30); // the 30-frame delay, checked every 15 frames
    // The emptiness may be noticed up to one check interval late, and so may the end of the delay.
    // With checks every 15 frames that is 30 + 2 * 15 = 60 at the latest.
    EXPECT_LE(frames, 30 + 2 * BattleBusSlowDeathBehavior::EMPTY_CHECK_FRAMES);
    const DamageInfo* last = bus->getBodyModule()->getLastDamageInfo();
    ASSERT_NE(last, nullptr);
    // The damage and death types show that the last blow came from the hulk's own end and not from
    // the explosion that ended the first life.
    EXPECT_EQ(last->in.damageType, DAMAGE_PENALTY);
    EXPECT_EQ(last->in.deathType, DEATH_EXTRA_4);
    // The real death is a plain slow death: removed after its 90 frames.
    const ObjectID id = bus->getID();
    // The delay of 3000 ms is 90 frames, and the two extra runs allow for the update and the
    // destroy phase that follow it.
    for (int frame = 0; frame < 92; ++frame)
        harness.runFrame();
    EXPECT_EQ(harness.logic.findObjectByID(id), nullptr);
}

TEST_F(SlowDeathKindsTest, AJetOnTheGroundOrADeckExplodesAtOnceAndInTheAirRollsFasterAndFaster)
{
    struct Case {
        float height;
        bool onDeck;
        bool explodesAtOnce;
    };
    // The height alone does not decide: the second jet is as high as the third, but its deck
    // status makes it count as standing.
    for (const Case& c : {Case{0, false, true}, Case{300, true, true}, Case{300, false, false}}) {
        // The trace value tells the cases apart: 0 for the ground, 301 for the deck and 300 for
        // the air.
        SCOPED_TRACE(c.height + (c.onDeck ? 1.0f : 0.0f));
        const int explosionsBefore = playedOnObjects("FX_JetGround");
        Object* jet = harness.place("Jet", 0, {0, 0, c.height});
        if (c.onDeck)
            jet->setStatus(uint64_t{1} << OBJECT_STATUS_DECK_HEIGHT_OFFSET);
        kill(*jet);
        // Checked without running a frame, so the explosion has to happen inside the killing blow
        // itself.
        EXPECT_EQ(jet->testStatus(OBJECT_STATUS_DESTROYED), c.explodesAtOnce);
        EXPECT_EQ(playedOnObjects("FX_JetGround"), explosionsBefore + (c.explodesAtOnce ? 1 : 0));
        // The deck status must be off after the death in each case, also for the jet that had it.
        EXPECT_FALSE(jet->testStatus(OBJECT_STATUS_DECK_HEIGHT_OFFSET));
        auto* death = Tests::DamageTestHarness::module<JetSlowDeathBehavior>(jet);
        EXPECT_EQ(death->isSlowDeathActivated(), !c.explodesAtOnce);
        if (c.explodesAtOnce) {
            // One frame lets the destroyed jet be removed before the next case places its own.
            harness.runFrame();
            continue;
        }
        auto* physics = dynamic_cast<PhysicsBehavior*>(physicsOf(*jet));
        float rate = 0.0f;
        for (int frame = 0; frame < 4; ++frame) {
            harness.runFrame();
            // The first frame only supplies the value to compare with. From the second on, the
            // rate must exceed that of the frame before, as a delta of 110% asks: 0.1 would grow
            // to 0.11 and then to 0.121.
            if (frame > 0) {
                EXPECT_GT(physics->getRollRate(), rate) << frame;
            }
            rate = physics->getRollRate();
        }
        // Four frames are too few to come down from a height of 300, so the rolling seen above
        // happened in the air.
        EXPECT_EQ(death->getHitGroundFrame(), 0u);
    }
}

} // namespace
