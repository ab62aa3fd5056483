// Locomotor templates, the store's reading and reset, locomotor sets with their saves and the set
// choice, and the locomotor's own state and save.

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "Tests/Support/LocomotorFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Tests::LocomotorHarness;

using Tests::DEGREE;

// Checks the path of locomotor data from text block to template, from template to locomotor, and
// through sets into a save and back. Blocks are read into the harness's store, which converts
// units and fills in missing values; sets then build locomotors from the stored templates and pick
// one by surface. The save tests write to a byte vector and read it into fresh objects, comparing
// bytes, getters or the error thrown. Making a locomotor draws from the logic random numbers and
// reads the current frame, so some tests fix the seed or the frame first.
class LocomotorTemplates : public ::testing::Test {
protected:
    LocomotorHarness harness;
};

TEST_F(LocomotorTemplates, OnlySpeedGivesPerFrameValuesAndTheDamagedFixUps)
{
    // A fatal check, because the tests go on to use the pointer that find returns, and that is
    // null for a template that was not read.
    ASSERT_EQ(harness.loadLocomotors("Locomotor Plain\n  Speed = 30\nEnd\n"), ErrorCode{}) << harness.message;
    const LocomotorTemplate* plain = harness.find("Plain");
    ASSERT_NE(plain, nullptr);
    const LocomotorTemplateValues& v = plain->values();
    EXPECT_FLOAT_EQ(v.maxSpeed, 1.0f);
    // The damaged speed was not given, so it follows the converted normal speed of 1. The damaged
    // turn rate, acceleration and lift follow their normal values in the same way, and those are 0
    // here.
    EXPECT_FLOAT_EQ(v.maxSpeedDamaged, 1.0f);
    EXPECT_EQ(v.maxTurnRateDamaged, 0.0f);
    EXPECT_EQ(v.accelerationDamaged, 0.0f);
    EXPECT_EQ(v.liftDamaged, 0.0f);
    // A given braking of 99999 would be divided by 900 and come out near 111. The untouched number
    // shows that only values read from a block are converted.
    EXPECT_EQ(v.braking, 99999.0f); // the defaults are stored as they stand
    EXPECT_EQ(v.closeEnoughDist, 1.0f);
    EXPECT_EQ(v.appearance, LOCO_OTHER);
    EXPECT_EQ(v.behaviorZ, Z_NO_Z_MOTIVE_FORCE);
    EXPECT_EQ(v.movePriority, LOCO_MOVES_MIDDLE);
    EXPECT_EQ(v.airborneTargetingHeight, 2147483647);
    EXPECT_EQ(plain->getName(), "Plain");
}

TEST_F(LocomotorTemplates, FieldsTakeTheirUnitsAndNames)
{
    ASSERT_EQ(
        harness.loadLocomotors("Locomotor Full\n"
                               "  Surfaces = GROUND WATER AIR\n  Appearance = HOVER\n"
                               "  ZAxisBehavior = RELATIVE_TO_HIGHEST_LAYER\n  GroupMovementPriority = MOVES_FRONT\n"
                               "  TurnRate = 90\n  Acceleration = 900\n  Extra2DFriction = 60\n"
                               "  SlideIntoPlaceTime = 100\n  MaxThrustAngle = 45\n  CloseEnoughDist3D = Yes\n"
                               "  SpeedDamaged = 15\nEnd\n"),
        ErrorCode{})
        << harness.message;
    const LocomotorTemplateValues& v = harness.find("Full")->values();
    EXPECT_EQ(v.surfaces, LOCOMOTORSURFACE_GROUND | LOCOMOTORSURFACE_WATER | LOCOMOTORSURFACE_AIR);
    EXPECT_EQ(v.appearance, LOCO_HOVER);
    EXPECT_EQ(v.behaviorZ, Z_RELATIVE_TO_HIGHEST_LAYER);
    EXPECT_EQ(v.movePriority, LOCO_MOVES_FRONT);
    // 90 degrees a second is 3 degrees a frame, about 0.0524 radians.
    EXPECT_NEAR(v.maxTurnRate, 90.0f * DEGREE / 30.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v.acceleration, 1.0f);
    EXPECT_FLOAT_EQ(v.extra2DFriction, 2.0f); // per second x 1/30
    // The time of 100 is in milliseconds, and at 30 frames a second that is 3 frames.
    EXPECT_FLOAT_EQ(v.ultraAccurateSlideIntoPlaceFactor, 3.0f);
    // This is an angle and not a rate, so it is turned into radians without a division by 30.
    EXPECT_NEAR(v.maxThrustAngle, 45.0f * DEGREE, 1e-6f);
    EXPECT_TRUE(v.isCloseEnoughDist3D);
    EXPECT_FLOAT_EQ(v.maxSpeedDamaged, 0.5f); // given, so no fix-up
}

TEST_F(LocomotorTemplates, DecelerationPitchLimitFollowsTheBuild)
{
    ASSERT_EQ(harness.loadLocomotors("Locomotor Pitch\n  AccelerationPitchLimit = 10\nEnd\n"), ErrorCode{});
    EXPECT_EQ(harness.find("Pitch")->values().decelPitchLimit, 0.0f); // this program is the expansion build

    // The program itself can only load as one build, so the other rule is reached by calling the
    // fix-ups by hand with false. Nothing is parsed on this way, so the limit is set in radians
    // directly: 10 degrees is 0.1745, and the fix-up copies it to the deceleration limit.
    LocomotorTemplate base;
    base.values().accelPitchLimit = 10.0f * DEGREE;
    base.applyFixUps(false);
    EXPECT_NEAR(base.values().decelPitchLimit, 0.1745f, 1e-4f);
}

TEST_F(LocomotorTemplates, WingsKeepMovingAndThrustRefusesLift)
{
    ASSERT_EQ(harness.loadLocomotors("Locomotor Glider\n  Appearance = WINGS\n  MinSpeed = 0\nEnd\n"), ErrorCode{});
    // Wings may not stand still in the air, so a minimum speed of 0 is raised to 0.01 even though
    // the block asks for 0.
    EXPECT_FLOAT_EQ(harness.find("Glider")->values().minSpeed, 0.01f);
    EXPECT_EQ(harness.find("Glider")->values().minTurnSpeed, 99999.0f);

    ASSERT_EQ(harness.loadLocomotors("Locomotor Rocket\n  Appearance = THRUST\nEnd\n"), ErrorCode{});
    const LocomotorTemplateValues& rocket = harness.find("Rocket")->values();
    // No speed is given at all, yet the maximum, the damaged maximum and the minimum are each
    // lifted from 0 to 0.01 for THRUST.
    EXPECT_FLOAT_EQ(rocket.maxSpeed, 0.01f);
    EXPECT_FLOAT_EQ(rocket.maxSpeedDamaged, 0.01f);
    EXPECT_FLOAT_EQ(rocket.minSpeed, 0.01f);

    // The first two lines are valid fields that THRUST does not accept, while the third is an
    // appearance name that does not exist. They fail with the same error code, and the message has
    // to lead to the file and the block.
    for (const char* line : {"  Lift = 1\n", "  ZAxisBehavior = SEA_LEVEL\n", "  Appearance = HOVERING\n"}) {
        const std::string text = std::string("\nLocomotor Broken\n  Appearance = THRUST\n") + line + "End\n";
        EXPECT_EQ(harness.loadLocomotors(text), ERROR_BAD_INI) << line;
        EXPECT_NE(harness.message.find("Locomotor.ini"), std::string::npos) << harness.message;
        EXPECT_NE(harness.message.find("Locomotor Broken"), std::string::npos) << harness.message;
        // The three passes share one name, so a leftover template would also spoil the next pass
        // by giving it something to start from.
        EXPECT_EQ(harness.find("Broken"), nullptr) << "a failed block leaves no template";
    }
}

TEST_F(LocomotorTemplates, ASecondBlockChangesTheTemplateAndOverridesLastUntilReset)
{
    // The second block has no TurnRate. It changes only the fields it names, so the speed becomes
    // 60 / 30 = 2 while the turn rate stays at 1 degree a frame.
    ASSERT_EQ(harness.loadLocomotors("Locomotor Tank\n  Speed = 30\n  TurnRate = 30\nEnd\n"
                                     "Locomotor Tank\n  Speed = 60\n  Braking = 900\nEnd\n"),
              ErrorCode{});
    EXPECT_EQ(harness.store.getTemplateCount(), 1u);
    const LocomotorTemplate* tank = harness.find("Tank");
    EXPECT_FLOAT_EQ(tank->values().maxSpeed, 2.0f);
    EXPECT_NEAR(tank->values().maxTurnRate, DEGREE, 1e-6f); // kept from the first block
    EXPECT_FLOAT_EQ(tank->values().braking, 1.0f);

    // In override mode a known name is changed only for the time being, and a new name is kept
    // only until the reset. The override speed is 90 / 30 = 3.
    ASSERT_EQ(harness.loadLocomotors("Locomotor Tank\n  Speed = 90\nEnd\n"
                                     "Locomotor MapOnly\n  Speed = 15\nEnd\n",
                                     INI_LOAD_OVERRIDE),
              ErrorCode{});
    EXPECT_FLOAT_EQ(harness.find("Tank")->values().maxSpeed, 3.0f);
    EXPECT_FLOAT_EQ(harness.find("Tank")->values().braking, 1.0f); // the override starts from the template
    ASSERT_NE(harness.find("MapOnly"), nullptr);

    // The speed returns to 2 and not to the 1 of the first block, so an override must leave the
    // merged base values alone. The template known only from the override load disappears, and the
    // count is back to 1.
    harness.store.reset();
    EXPECT_FLOAT_EQ(harness.find("Tank")->values().maxSpeed, 2.0f);
    EXPECT_EQ(harness.find("MapOnly"), nullptr);
    EXPECT_EQ(harness.store.getTemplateCount(), 1u);
    // Key 0 finds nothing, and a null template gives a null override; neither call may add an
    // entry to the store.
    EXPECT_EQ(harness.store.findTemplate(0), nullptr);
    EXPECT_EQ(harness.store.createOverride(nullptr), nullptr);
}

// --- Sets ---

class LocomotorSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three templates differ in surface so that a lookup by surface has one clear answer.
        // Only Water is downhill only, which lets a test switch that property on by adding it.
        ASSERT_EQ(harness.loadLocomotors("Locomotor Ground\n  Surfaces = GROUND\n  Speed = 30\nEnd\n"
                                         "Locomotor Air\n  Surfaces = AIR\n  Appearance = WINGS\nEnd\n"
                                         "Locomotor Water\n  Surfaces = WATER\n  DownhillOnly = Yes\nEnd\n"),
                  ErrorCode{})
            << harness.message;
        ground = harness.find("Ground");
        air = harness.find("Air");
        water = harness.find("Water");
    }

    // The pointer is a copy because the transfer takes it by reference for loading as well. That
    // lets callers pass a getter's result or nullptr directly.
    static std::vector<uint8_t> save(LocomotorSet& set, Locomotor* current)
    {
        return Tests::savedBytes([&](Xfer& xfer) { set.xferCurrentLocomotor(xfer, current); });
    }

    LocomotorHarness harness;
    const LocomotorTemplate* ground = nullptr;
    const LocomotorTemplate* air = nullptr;
    const LocomotorTemplate* water = nullptr;
};

TEST_F(LocomotorSets, FindBySurfacesAnswersTheFirstSharingABit)
{
    LocomotorSet set;
    set.addLocomotor(ground);
    set.addLocomotor(air);
    EXPECT_EQ(set.findBySurfaces(0), nullptr);
    // Both locomotors share a bit with this mask, so the order of adding decides. An empty mask
    // shares a bit with nothing and gives null.
    EXPECT_EQ(set.findBySurfaces(LOCOMOTORSURFACE_GROUND | LOCOMOTORSURFACE_AIR), set.getNth(0));
    EXPECT_EQ(set.findBySurfaces(LOCOMOTORSURFACE_AIR), set.getNth(1));
    EXPECT_EQ(set.findBySurfaces(LOCOMOTORSURFACE_WATER), nullptr);
    // The valid surfaces are the union over the set's members, and one downhill-only member is
    // enough to make the whole set downhill only. Clearing has to reset both along with the list.
    EXPECT_EQ(set.getValidSurfaces(), LOCOMOTORSURFACE_GROUND | LOCOMOTORSURFACE_AIR);
    EXPECT_FALSE(set.isDownhillOnly());
    set.addLocomotor(water);
    EXPECT_TRUE(set.isDownhillOnly());
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_EQ(set.getValidSurfaces(), 0u);
    EXPECT_FALSE(set.isDownhillOnly());
}

TEST_F(LocomotorSets, SaveLoadSaveGivesTheSameBytesAndTheCurrentLocomotor)
{
    LocomotorSet set;
    set.addLocomotor(ground);
    set.addLocomotor(air);
    // These two changes give the second locomotor a state that a newly built one would not have,
    // so a load that only rebuilt it from its template would be noticed.
    set.getNth(1)->setMaxSpeed(3.5f);
    set.getNth(1)->setUltraAccurate(true);
    const std::vector<uint8_t> first = save(set, set.getNth(1));

    LocomotorSet loaded;
    Locomotor* current = nullptr;
    Tests::loadBytes(first, [&](Xfer& xfer) { loaded.xferCurrentLocomotor(xfer, current); });
    ASSERT_EQ(loaded.size(), 2u);
    // The current locomotor is saved by name and looked up again on loading, so the pointer has to
    // lead into the loaded set and not into the one that was saved.
    EXPECT_EQ(current, loaded.getNth(1));
    EXPECT_TRUE(current->getFlag(Locomotor::ULTRA_ACCURATE));
    EXPECT_EQ(loaded.getValidSurfaces(), set.getValidSurfaces());
    // Saving the loaded set again and comparing bytes also covers the saved fields that have no
    // getter here.
    EXPECT_EQ(save(loaded, current), first);

    // No current locomotor is saved as an empty name and loads as none.
    LocomotorSet none;
    // The pointer starts out valid on purpose of the check: it can only be null afterwards if the
    // load wrote it.
    Locomotor* noCurrent = set.getNth(0);
    Tests::loadBytes(save(set, nullptr), [&](Xfer& xfer) { none.xferCurrentLocomotor(xfer, noCurrent); });
    EXPECT_EQ(noCurrent, nullptr);
}

TEST_F(LocomotorSets, LoadingRefusesUnknownTemplatesAndAFilledSet)
{
    LocomotorSet set;
    set.addLocomotor(ground);
    const std::vector<uint8_t> bytes = save(set, set.getNth(0));

    LocomotorSet filled;
    filled.addLocomotor(air);
    // A set is loaded only into an empty one. Otherwise the saved locomotors would be mixed with
    // those already there.
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(bytes, [&](Xfer& xfer) { filled.xfer(xfer); }); }),
              XFER_STATUS_LIST_NOT_EMPTY);

    // The same save naming a template the store does not hold.
    std::vector<uint8_t> renamed = bytes;
    // The first match is the entry inside the set, which comes before the name of the current
    // locomotor at the end of the save.
    const std::size_t at = std::string(renamed.begin(), renamed.end()).find("Ground");
    ASSERT_NE(at, std::string::npos);
    // Exchanging one letter keeps the length of the name, so the rest of the save still lines up
    // and only the lookup can fail.
    renamed[at] = 'X';
    LocomotorSet unknown;
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(renamed, [&](Xfer& xfer) { unknown.xfer(xfer); }); }),
              XFER_STATUS_UNKNOWN_NAME);

    // A current-locomotor name that no locomotor of the set has.
    LocomotorSet other;
    other.addLocomotor(air);
    // The save is put together by hand in the order that loading expects, first the set and then
    // the current name. Ground is a known template, so the set loads well and the failure comes
    // from looking for that name among its members.
    const std::vector<uint8_t> mismatched = Tests::savedBytes([&](Xfer& xfer) {
        other.xfer(xfer);
        AsciiString name("Ground");
        xfer.xferAsciiString(name);
    });
    LocomotorSet loaded;
    Locomotor* current = nullptr;
    EXPECT_EQ(Tests::thrownXferStatus([&] {
                  Tests::loadBytes(mismatched, [&](Xfer& xfer) { loaded.xferCurrentLocomotor(xfer, current); });
              }),
              XFER_STATUS_UNKNOWN_NAME);
}

TEST_F(LocomotorSets, TheSetChoiceRebuildsAndPicksTheCurrentLocomotor)
{
    LocomotorTemplateLists lists;
    lists.lists[LOCOMOTORSET_NORMAL] = {ground, air};
    lists.lists[LOCOMOTORSET_NORMAL_UPGRADED] = {air};
    // The choice the unit AI module of a Mover holds.
    Object* mover = harness.mover({0.0f, 0.0f, 0.0f});
    auto* ai = static_cast<Tests::TestLocomotorAI*>(
        mover->findModuleByNameKey(Tests::TestLocomotorAI::getModuleNameKeyStatic()));
    ASSERT_NE(ai, nullptr);
    LocomotorChoice& choice = ai->locomotors;

    // No templates are listed for this type, so the call answers false and the choice stays empty.
    EXPECT_FALSE(chooseLocomotorSet(choice, lists, LOCOMOTORSET_PANIC, LOCOMOTORSURFACE_GROUND));
    EXPECT_EQ(choice.set.size(), 0u);

    ASSERT_TRUE(chooseLocomotorSet(choice, lists, LOCOMOTORSET_NORMAL, LOCOMOTORSURFACE_AIR));
    EXPECT_EQ(choice.currentType, LOCOMOTORSET_NORMAL);
    ASSERT_EQ(choice.set.size(), 2u);
    // Two locomotors are built, and the second is picked because it is the one with the AIR bit.
    EXPECT_EQ(choice.current, choice.set.getNth(1));

    // Nothing usable on the cell: the previous locomotor's template, else the first with GROUND.
    ASSERT_TRUE(chooseLocomotorSet(choice, lists, LOCOMOTORSET_NORMAL, LOCOMOTORSURFACE_WATER));
    EXPECT_EQ(choice.current->getTemplate(), air);
    // With neither a current locomotor nor a previous template to go by, the last rule is left:
    // the first locomotor that can use GROUND.
    choice.current = nullptr;
    chooseCurrentLocomotor(choice, LOCOMOTORSURFACE_WATER, nullptr);
    EXPECT_EQ(choice.current, choice.set.getNth(0));

    // A change of the current locomotor clears the AI's precise-Z, no-slow-down and ultra flags.
    Locomotor* other = choice.set.getNth(1);
    other->setUsePreciseZPos(true);
    other->setNoSlowDownAsApproachingDest(true);
    other->setUltraAccurate(true);
    other->setAllowInvalidPosition(true);
    // The current locomotor is the ground one, so AIR brings a real change to the other. The
    // fourth flag is set as well to show that only the three named ones are cleared.
    chooseCurrentLocomotor(choice, LOCOMOTORSURFACE_AIR, choice.current->getTemplate());
    EXPECT_EQ(choice.current, other);
    EXPECT_EQ(other->getFlags() & (Locomotor::PRECISE_Z_POS | Locomotor::NO_SLOW_DOWN_AS_APPROACHING_DEST |
                                   Locomotor::ULTRA_ACCURATE | Locomotor::ALLOW_INVALID_POSITION),
              uint32_t{Locomotor::ALLOW_INVALID_POSITION});

    // The upgraded flag turns a request for the normal type into the upgraded one, whose list
    // holds only the air template. The previous locomotor was also air, so its template is found
    // again in the rebuilt set.
    choice.upgraded = true;
    ASSERT_TRUE(chooseLocomotorSet(choice, lists, LOCOMOTORSET_NORMAL, LOCOMOTORSURFACE_GROUND));
    EXPECT_EQ(choice.currentType, LOCOMOTORSET_NORMAL_UPGRADED);
    ASSERT_EQ(choice.set.size(), 1u);
    EXPECT_EQ(choice.current, choice.set.getNth(0)); // nothing on GROUND: the previous template
}

// --- The locomotor's own state ---

class LocomotorState : public LocomotorSets {};

TEST_F(LocomotorState, ANewLocomotorDrawsThreeLogicNumbers)
{
    seedRandom(7);
    const RandomState before = getLogicRandomState();
    Locomotor made(ground);
    const RandomState afterMaking = getLogicRandomState();
    // The generator is put back and advanced by three draws by hand. Equal states then prove the
    // number of draws, whatever values they gave. Logic code shares this sequence, so one draw
    // more or less would shift the numbers that follow.
    setLogicRandomState(before);
    for (int draw = 0; draw < 3; ++draw)
        getLogicRandomInt(0, 1);
    EXPECT_EQ(afterMaking, getLogicRandomState());
    // The offset lies within 30 degrees to either side, and the rate within 20 percent of 0.0785.
    // The rate's bounds carry a small margin for rounding.
    EXPECT_GE(made.getWanderOffset(), -0.5235988f);
    EXPECT_LE(made.getWanderOffset(), 0.5235988f);
    EXPECT_GE(made.getWanderRate(), 0.8f * 0.07853982f - 1e-6f);
    EXPECT_LE(made.getWanderRate(), 1.2f * 0.07853982f + 1e-6f);
    EXPECT_EQ(made.getCloseEnoughDist(), 1.0f);

    // Loading a set makes its locomotors the same way.
    LocomotorSet set;
    set.addLocomotor(ground);
    const std::vector<uint8_t> bytes = save(set, nullptr);
    // The state is rewound once more so that only the load is measured. The constructor's three
    // draws are still made although the saved wander values then replace the results.
    setLogicRandomState(before);
    LocomotorSet loaded;
    Locomotor* current = nullptr;
    Tests::loadBytes(bytes, [&](Xfer& xfer) { loaded.xferCurrentLocomotor(xfer, current); });
    EXPECT_EQ(afterMaking, getLogicRandomState());
}

TEST_F(LocomotorState, AVersionOneSaveKeepsTheConstructorsNearGoalDeadline)
{
    harness.logic.logic.setFrame(40);
    Locomotor fresh(ground);
    // The constructor counts from the current frame: 40 plus the 75 frames of grace is 115.
    EXPECT_EQ(fresh.getNearGoalDeadline(), 40u + Locomotor::NEAR_GOAL_FRAMES);

    Coord3D hold{1.0f, 2.0f, 3.0f};
    uint32_t flags = Locomotor::MAINTAIN_POS_IS_VALID | Locomotor::CLIMBING;
    const std::vector<uint8_t> old = Tests::savedBytes([&](Xfer& xfer) {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        xfer.xferCoord3D(hold);
        // The order is fixed by the format: the braking factor comes first and the close-enough
        // distance last, and both are checked below. The fractions here are powers of two or their
        // sums, so they can be compared exactly.
        for (float value : {1.5f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 2.5f})
            xfer.xferReal(value);
        xfer.xferUnsignedInt(flags);
        for (float value : {7.0f, 0.25f, 0.125f, 0.0625f})
            xfer.xferReal(value);
    });
    Tests::loadBytes(old, [&](Xfer& xfer) { fresh.xfer(xfer); });
    // A version 1 save has no deadline in it, so the load must leave the one from the constructor
    // in place and not reset it to 0.
    EXPECT_EQ(fresh.getNearGoalDeadline(), 40u + Locomotor::NEAR_GOAL_FRAMES);
    EXPECT_EQ(fresh.getHoldPosition(), hold);
    EXPECT_EQ(fresh.getBrakingFactor(), 1.5f);
    EXPECT_EQ(fresh.getCloseEnoughDist(), 2.5f);
    EXPECT_EQ(fresh.getFlags(), flags);
    EXPECT_EQ(fresh.getPreferredHeight(), 7.0f);
    EXPECT_EQ(fresh.getWanderOffset(), 0.125f);
    EXPECT_EQ(fresh.getWanderRate(), 0.0625f);

    // Version 2 carries the deadline.
    harness.logic.logic.setFrame(500);
    // Restarting counts from the new frame and moves the deadline from 115 to 500 + 75 = 575.
    fresh.restartNearGoalTimer();
    const std::vector<uint8_t> current = Tests::savedBytes([&](Xfer& xfer) { fresh.xfer(xfer); });
    Locomotor other(ground);
    Tests::loadBytes(current, [&](Xfer& xfer) { other.xfer(xfer); });
    EXPECT_EQ(other.getNearGoalDeadline(), 575u);
}

TEST_F(LocomotorState, LimitsTakeTheCapsAndTheDamagedValues)
{
    ASSERT_EQ(harness.loadLocomotors("Locomotor Limited\n  Speed = 60\n  SpeedDamaged = 30\n  TurnRate = 60\n"
                                     "  TurnRateDamaged = 30\n  Acceleration = 900\n  AccelerationDamaged = 450\n"
                                     "  Lift = 1800\n  LiftDamaged = 900\n  Braking = 900\nEnd\n"),
              ErrorCode{});
    Locomotor limited(harness.find("Limited"));
    EXPECT_FLOAT_EQ(limited.getMaxSpeedForCondition(BODY_DAMAGED), 2.0f); // the penalty starts at REALLYDAMAGED
    EXPECT_FLOAT_EQ(limited.getMaxSpeedForCondition(BODY_REALLYDAMAGED), 1.0f);
    // Acceleration 450 / 900 gives 0.5, and RUBBLE, being worse than REALLYDAMAGED, uses the
    // damaged value too.
    EXPECT_FLOAT_EQ(limited.getMaxAccelerationForCondition(BODY_RUBBLE), 0.5f);
    EXPECT_FLOAT_EQ(limited.getMaxLiftForCondition(BODY_PRISTINE), 2.0f);
    // The normal rate is kept first, because the ultra-accurate flag doubles the result of this
    // same getter.
    const float turn = limited.getMaxTurnRateForCondition(BODY_PRISTINE);
    limited.setUltraAccurate(true);
    EXPECT_FLOAT_EQ(limited.getMaxTurnRateForCondition(BODY_PRISTINE), 2.0f * turn);
    // The setters put caps on top of the template: 0.5 wins over the speed of 2, and 0.25 over the
    // braking of 1.
    limited.setMaxSpeed(0.5f);
    limited.setMaxBraking(0.25f);
    EXPECT_FLOAT_EQ(limited.getMaxSpeedForCondition(BODY_PRISTINE), 0.5f);
    EXPECT_FLOAT_EQ(limited.getMaxBraking(), 0.25f);
}

TEST_F(LocomotorState, AZeroWanderLengthGivesNoWanderButStillDrawsThree)
{
    ASSERT_EQ(harness.loadLocomotors("Locomotor Still\n  WanderLengthFactor = 0\nEnd\n"), ErrorCode{});
    seedRandom(3);
    const RandomState before = getLogicRandomState();
    // A length factor of 0 has to give a rate of exactly 0 and no undefined number. The three
    // draws are still made, so a template's wander settings do not change the sequence for the
    // code that follows.
    Locomotor still(harness.find("Still"));
    EXPECT_EQ(still.getWanderRate(), 0.0f);
    const RandomState after = getLogicRandomState();
    setLogicRandomState(before);
    for (int draw = 0; draw < 3; ++draw)
        getLogicRandomInt(0, 1);
    EXPECT_EQ(after, getLogicRandomState());
}

} // namespace
