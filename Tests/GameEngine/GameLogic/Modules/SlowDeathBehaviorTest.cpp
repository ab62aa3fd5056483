// Slow deaths run for real: the weighted choice among an object's slow deaths, the overkill bonus,
// the timers (the hulk override, a plain delayed removal), a fling that freezes the clocks in the
// air and a body caught in a tree that sinks through it; a weight below 1 is refused when the
// definitions load.
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathBehavior.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The delays are in milliseconds and the tests count frames at 30 a second: 3000 is 90 frames,
// 9000 is 270 and 1000 is 30. The expected numbers in the tests follow from these lines, so the
// two must be changed together.
const char* slowDeathDefinitions()
{
    // ModuleTag_Light stands before ModuleTag_Heavy, and the weighted choice test counts on that
    // order. Light has no overkill bonus, which makes it the control for the bonus of Heavy.
    return "Object TwoDeaths\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
           "  Behavior = SlowDeathBehavior ModuleTag_Light\n    ProbabilityModifier = 10\n    DestructionDelay = 3000\n  End\n"
           "  Behavior = SlowDeathBehavior ModuleTag_Heavy\n    ProbabilityModifier = 30\n"
           "    ModifierBonusPerOverkillPercent = 200%\n    DestructionDelay = 3000\n  End\n"
           "End\n"
           "Object Hulk\n"
           "  KindOf = HULK\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = SlowDeathBehavior ModuleTag_Death\n    SinkRate = 3\n    DestructionDelay = 9000\n  End\n"
           "End\n"
           "Object Wreck\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = SlowDeathBehavior ModuleTag_Death\n    DestructionDelay = 3000\n  End\n"
           "End\n"
           "Object Flung\n"
           "  KindOf = INFANTRY\n  CrusherLevel = 1\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 6\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = SlowDeathBehavior ModuleTag_Death\n    SinkRate = 6\n    DestructionDelay = 1000\n"
           "    SinkDelay = 2000\n    FlingForce = 8\n    FlingPitch = 60\n  End\n"
           "End\n"
           "Object Bush\n"
           "  KindOf = SHRUBBERY IMMOBILE\n  CrushableLevel = 0\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 12\n"
           "End\n";
}

// A new fixture is built for each test, so a script override, a seed's placements or a dead object
// in one harness does not reach the next test.
class SlowDeathBehaviorTest : public ::testing::Test {
protected:
    SlowDeathBehaviorTest()
    {
        // The module kinds must be known before the definitions are read, because the text names
        // them.
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(slowDeathDefinitions());
    }
    // Gives null when the tag belongs to a module of another kind or is not found. The callers
    // dereference the result directly, so the tags must match the definitions.
    static SlowDeathBehavior* death(const Object* object, const char* tag)
    {
        return dynamic_cast<SlowDeathBehavior*>(Tests::findModuleByTag(*object, tag));
    }
    // The blow of 1000 exceeds the health of each type here, so one hit kills. It also leaves a
    // large overkill, which is why the test of the plain weights deals its own blow.
    static void killOutright(Object& object)
    {
        DamageInfo damage;
        damage.in.amount = 1000.0f;
        damage.in.damageType = DAMAGE_UNRESISTABLE;
        object.attemptDamage(damage);
    }

    // Owns the objects the tests place; the pointers they hold go stale once an object has been
    // destroyed.
    Tests::DamageTestHarness harness;
};

TEST_F(SlowDeathBehaviorTest, WeightsTenAndThirtyAreChosenOneAndThreeTimesInFour)
{
    constexpr int KILLS = 400;
    // Each kill starts from its own seed; the replica's first draw over the weights 10 + 30 is the
    // choice.
    std::vector<char> expected;
    for (int kill = 0; kill < KILLS; ++kill) {
        // The same seed is set again before the real kill, so the prediction and the module read
        // the same first number. Filling the whole list first is harmless, as each kill starts
        // from its own seed.
        seedLogicRandom(7000 + kill);
        // The weights add up to 40. A draw of 1 to 10 falls to Light and 11 to 40 to Heavy, so a
        // draw of 10 is still light and 11 is heavy.
        expected.push_back(getLogicRandomInt(1, 40) <= 10 ? 'L' : 'H');
    }
    std::vector<char> chosen;
    for (int kill = 0; kill < KILLS; ++kill) {
        Object* object = harness.place("TwoDeaths", 0, {});
        // Seeded after the placement, so that a draw made while the object is created cannot shift
        // the one that makes the choice.
        seedLogicRandom(7000 + kill);
        // The whole blow is clipped: no overkill, the plain weights.
        DamageInfo damage;
        // Exactly the maximum health. With an overkill of 900 the bonus would add 18 and Heavy
        // would weigh 48 instead of 30, and the prediction over 40 would no longer fit.
        damage.in.amount = 100.0f;
        damage.in.damageType = DAMAGE_UNRESISTABLE;
        object->attemptDamage(damage);
        const bool light = death(object, "ModuleTag_Light")->isSlowDeathActivated();
        const bool heavy = death(object, "ModuleTag_Heavy")->isSlowDeathActivated();
        // Exactly one of the two may be active: none would mean no death was chosen, and both
        // would mean a second draw took place.
        ASSERT_NE(light, heavy) << "the dead AI stops the second module's draw";
        chosen.push_back(light ? 'L' : 'H');
    }
    EXPECT_EQ(chosen, expected);
    const auto lights = std::count(chosen.begin(), chosen.end(), 'L');
    // One kill in four is 100 of 400, and the count must stay between 71 and 129. This checks the
    // weights themselves, apart from the replica's prediction.
    EXPECT_GT(lights, KILLS / 4 - 30);
    EXPECT_LT(lights, KILLS / 4 + 30);
}

TEST_F(SlowDeathBehaviorTest, OverkillRaisesTheWeightByWholeSteps)
{
    // The object stays alive: the weight is asked for directly with damage results filled in by
    // hand, so no draw is involved.
    Object* object = harness.place("TwoDeaths", 0, {});
    struct Case {
        float dealt;
        float clipped;
        int32_t weight;
    };
    // Max health 100, 200% a whole max health of overkill; a huge overkill stays a weight the sum
    // of weights can hold.
    for (const Case& c : {Case{100, 100, 30}, Case{150, 100, 31}, Case{149, 100, 30}, Case{300, 50, 35},
                          Case{3.3e35f, 0, SlowDeathBehavior::MAX_PROBABILITY_WEIGHT}}) {
        // The overkill is dealt minus clipped, as a share of the maximum health of 100. 150 - 100
        // = 50 is half, times 200% gives +1, so 31. 149 gives 0.98, which is cut to 0 and stays at
        // 30. 300 - 50 = 250 gives +5, so 35.
        DamageInfo damage;
        damage.out.actualDamageDealt = c.dealt;
        damage.out.actualDamageClipped = c.clipped;
        EXPECT_EQ(death(object, "ModuleTag_Heavy")->getProbabilityModifier(&damage), c.weight) << c.dealt;
        // Without a bonus line the weight must not move, not even under the huge overkill of the
        // last case.
        EXPECT_EQ(death(object, "ModuleTag_Light")->getProbabilityModifier(&damage), 10) << c.dealt;
    }
}

TEST_F(SlowDeathBehaviorTest, AHulkUnderTheScriptOverrideSinksAtOneAndGoesAtThirtyOne)
{
    // Set before the kill, because the timers are worked out at the moment of death. Its effect is
    // plain in the numbers: the definition's 9000 ms would give 270 frames, not 31.
    harness.logic.setHulkLifetimeOverride(5);
    Object* hulk = harness.place("Hulk", 0, {});
    // The ID is kept because the object is looked up after its removal, when the pointer can no
    // longer be used.
    const ObjectID id = hulk->getID();
    killOutright(*hulk);
    SlowDeathBehavior& module = *death(hulk, "ModuleTag_Death");
    const uint32_t start = harness.frame();
    EXPECT_EQ(module.getSinkFrame(), start + 1);
    // Halfway between the sinking and the end: (1 + 31) / 2 = 16.
    EXPECT_EQ(module.getMidpointFrame(), start + 16);
    EXPECT_EQ(module.getDestructionFrame(), start + 31);

    // Zero stands for "not seen yet" in both variables, and it ends the search loop once goneAt
    // has been set.
    uint32_t heldAt = 0;
    uint32_t goneAt = 0;
    for (int frame = 0; frame < 40 && goneAt == 0; ++frame) {
        // The frame counter is read after the run and is then one past the frame just updated. The
        // update of start + 1 is therefore noted as start + 2, and that of start + 31 as start +
        // 32.
        harness.runFrame();
        Object* alive = harness.logic.findObjectByID(id);
        if (alive == nullptr)
            goneAt = harness.frame();
        else if (heldAt == 0 && alive->isDisabledByType(DISABLED_HELD))
            heldAt = harness.frame();
    }
    EXPECT_EQ(heldAt - start, 2u);  // sinking starts in the update of frame start + 1
    EXPECT_EQ(goneAt - start, 32u); // destroyed in the update of frame start + 31
}

TEST_F(SlowDeathBehaviorTest, ADelayedRemovalKeepsTheDeadObjectForNinetyFrames)
{
    Object* wreck = harness.place("Wreck", 0, {});
    const ObjectID id = wreck->getID();
    killOutright(*wreck);
    // The death is active as soon as the blow has landed, before any frame has run.
    EXPECT_NE(death(wreck, "ModuleTag_Death")->getFlags() & SlowDeathBehavior::ACTIVATED, 0u);
    int frames = 0;
    // The limit of 200 ends the loop if the wreck is never removed, so a failure shows as a wrong
    // count instead of a hang.
    while (harness.logic.findObjectByID(id) != nullptr && frames < 200) {
        harness.runFrame();
        ++frames;
    }
    // The delay of 3000 ms is 90 frames. The runs cover frames 0 to 90 after the kill, which makes
    // 91.
    EXPECT_EQ(frames, 91); // the removal runs in the destroy phase of frame 90
}

TEST_F(SlowDeathBehaviorTest, AFlungBodyFreezesItsTimersWhileAirborne)
{
    Object* trooper = harness.place("Flung", 0, {});
    killOutright(*trooper);
    SlowDeathBehavior& module = *death(trooper, "ModuleTag_Death");
    // The rest of the test follows the flight, so it ends here if the fling never happened.
    ASSERT_NE(module.getFlags() & SlowDeathBehavior::FLUNG_INTO_AIR, 0u);
    harness.runFrame(); // the first update is the next frame's
    const int flailing = ModelConditionFlags::bitOf("EXPLODED_FLAILING");
    const int bouncing = ModelConditionFlags::bitOf("EXPLODED_BOUNCING");
    EXPECT_TRUE(trooper->getModelConditionFlags().test(flailing));
    // The time left until destruction. A frozen clock keeps this distance, which means the
    // destruction frame itself moves on by one each frame: 38 frames left at frame 2 means frame
    // 40, and at frame 3 it means frame 41.
    const uint32_t offset = module.getDestructionFrame() - harness.frame();

    int airborne = 0;
    for (int frame = 0; frame < 200 && (module.getFlags() & SlowDeathBehavior::BOUNCED) == 0; ++frame) {
        harness.runFrame();
        // The frame in which the body lands is left out, since the clock need not stand still in
        // it any more.
        if ((module.getFlags() & SlowDeathBehavior::BOUNCED) == 0) {
            ++airborne;
            EXPECT_EQ(module.getDestructionFrame() - harness.frame(), offset) << "the clock ran in the air";
        }
    }
    // Makes sure that the check inside the loop really ran for a number of frames.
    EXPECT_GT(airborne, 5);
    // Landing swaps the two conditions: flailing belongs to the flight and bouncing to the ground.
    EXPECT_FALSE(trooper->getModelConditionFlags().test(flailing));
    EXPECT_TRUE(trooper->getModelConditionFlags().test(bouncing));
    // On the ground the clock runs again.
    const uint32_t landed = module.getDestructionFrame();
    harness.runFrame();
    // A running clock is one whose destruction frame stays put while the current frame moves
    // toward it, the reverse of the check in the air.
    EXPECT_EQ(module.getDestructionFrame(), landed);
}

TEST_F(SlowDeathBehaviorTest, ABodyCaughtInATreeHangsAndSinksThroughIt)
{
    // The body starts at height 30 above a bush that is 12 high and stands on the same spot, so
    // its way down leads through the bush.
    Object* caught = harness.place("Flung", 0, {0, 0, 30});
    Object* bush = harness.place("Bush", 1, {0, 0, 0});
    killOutright(*caught);
    SlowDeathBehavior& module = *death(caught, "ModuleTag_Death");
    auto* physics = dynamic_cast<PhysicsBehavior*>(physicsOf(*caught));
    ASSERT_NE(physics, nullptr);
    // The body must be in motion before the first contact is reported. The limit of 5 keeps the
    // wait finite.
    for (int frame = 0; frame < 5 && physics->getVelocity().z == 0.0f; ++frame)
        harness.runFrame(); // until the fling moves the body
    const Coord3D normal{0.0f, 0.0f, 1.0f};
    // A sink rate of 6 a second is 0.2 a frame, and a body hanging in a tree is expected to sink
    // fifty times as fast: 10 units a frame.
    const float sinkPerFrame = 50.0f * 6.0f / 30.0f;
    const ObjectID caughtId = caught->getID();
    int hung = 0;
    float caughtZ = caught->getPosition()->z;
    uint32_t destruction = module.getDestructionFrame();
    for (int frame = 0; frame < 60; ++frame) {
        // The contact pass finds the body in the bush every frame.
        physics->onCollide(bush, bush->getPosition(), &normal);
        harness.runFrame();
        // Looked up by ID before the pointer is touched, since this frame may have destroyed the
        // body. caughtZ still holds the height from the frame before, and one more step of 10 must
        // have taken it to the ground or below.
        if (harness.logic.findObjectByID(caughtId) == nullptr) {
            EXPECT_LE(caughtZ - sinkPerFrame, 0.0f) << "it goes once it is through";
            break;
        }
        ++hung;
        ASSERT_TRUE(caught->isDisabledByType(DISABLED_HELD));
        EXPECT_TRUE(caught->getModelConditionFlags().test(ModelConditionFlags::bitOf("PARACHUTING")));
        EXPECT_FALSE(caught->getModelConditionFlags().test(ModelConditionFlags::bitOf("EXPLODED_FLAILING")));
        // Held, the body moves only by the sinking; the clocks still stand.
        if (hung > 1) {
            // Skipped for the first hanging frame, as that one can still contain movement from the
            // fling.
            EXPECT_NEAR(caughtZ - caught->getPosition()->z, sinkPerFrame, 0.001f) << frame;
        }
        // The destruction frame moves on by exactly one each frame, so the time left does not
        // shrink while the body hangs.
        EXPECT_EQ(module.getDestructionFrame(), destruction + 1u);
        destruction = module.getDestructionFrame();
        caughtZ = caught->getPosition()->z;
        EXPECT_GT(caughtZ, 0.0f);
    }
    // At least two hanging frames are needed for the sinking distance to have been compared at
    // all.
    EXPECT_GT(hung, 1);
    // The loop also ends after 60 frames, so the removal has to be confirmed once more here.
    EXPECT_EQ(harness.logic.findObjectByID(caughtId), nullptr);
}

TEST(SlowDeathBehaviorData, AWeightBelowOneIsRefusedWithItsLine)
{
    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    // Zero is the largest whole weight that must be refused, and -3 stands for the negative ones.
    for (const char* weight : {"0", "-3"}) {
        const std::string text = std::string("Object Bad\n  Behavior = SlowDeathBehavior ModuleTag_Death\n"
                                             "    ProbabilityModifier = ") +
                                 weight + "\n  End\nEnd\n";
        std::string message;
        // The loader hands back the error as a code and fills in the message, so both can be
        // checked. The file name passed in is used only for that message.
        const ErrorCode code =
            Tests::loadDefinitionText(definitionBlockTable(), text, &message, INI_LOAD_NORMAL, "Deaths.ini");
        EXPECT_EQ(static_cast<uint32_t>(code), 0xDEAD0006u) << weight;
        EXPECT_NE(message.find("Deaths.ini"), std::string::npos) << message;
    }
}

} // namespace
