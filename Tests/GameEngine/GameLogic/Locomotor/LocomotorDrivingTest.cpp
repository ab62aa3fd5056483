// Locomotor driving: turning, the drive entry points, the appearance steps and the height control,
// on a Mover (bounding radius 10, mass 1) with a recording physics module.

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "Tests/Support/LocomotorFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using Tests::LocomotorHarness;
using Tests::RecordingPhysics;

using Tests::DEGREE;

// Drives single locomotors through one or a few frames and compares the result with values worked
// out by hand. A test reads a template from a text block, builds a locomotor on it, places a Mover
// and calls a drive or hold method. It then looks at two outputs: the object's own position, angle
// and status, and the forces, clamps and turning value that the recording physics module
// collected. Rates in the blocks are per second and come out per frame at 30 frames a second, so
// speeds divide by 30 and accelerations by 900. A locomotor keeps flags, deadlines and its hold
// point between calls, so the order of calls within a test matters.
class LocomotorDriving : public ::testing::Test {
protected:
    // A locomotor of a template read from `body` (the block's lines) under `name`.
    Locomotor& make(const char* name, const std::string& body)
    {
        // The closing End follows the body directly, so a body has to finish its last line with a
        // newline.
        const std::string text = std::string("Locomotor ") + name + "\n" + body + "End\n";
        // EXPECT is used because the fatal ASSERT macros only compile in functions returning void.
        // A block that fails to load is therefore reported here with the reader's message, and the
        // test runs on.
        EXPECT_EQ(harness.loadLocomotors(text), ErrorCode{}) << harness.message;
        // Each locomotor is allocated on its own, so a reference returned earlier stays valid when
        // the vector grows. Several tests hold two locomotors at once and rely on this.
        locomotors.emplace_back(new Locomotor(harness.find(name)));
        return *locomotors.back();
    }
    Object& mover(const Coord3D& position, float angle = 0.0f) { return *harness.mover(position, angle); }
    static RecordingPhysics& physics(Object& object) { return LocomotorHarness::physics(object); }

    LocomotorHarness harness;
    // Declared after the harness so that it is destroyed first: the locomotors go while the store
    // holding their templates still exists.
    std::vector<std::unique_ptr<Locomotor>> locomotors;
};

// --- Turning and the entry points ---

using LocomotorTurning = LocomotorDriving;

TEST_F(LocomotorTurning, ARearPivotSwingsTheObjectAndBrakingTurnsAboutTheCentre)
{
    // 0.5 radians a frame.
    Locomotor& rear = make("Rear", "  TurnPivotOffset = -1\n  TurnRate = 859.43669\n  Speed = 30\n");
    // The turn rate of 859.43669 degrees a second is 28.6479 degrees a frame, which is 0.5
    // radians. The offset of -1 times the bounding radius of 10 puts the pivot at (-10, 0).
    Object& swung = mover({0.0f, 0.0f, 0.0f});
    float relative = 0.0f;
    // The goal lies about 1.47 radians to the left as seen from the pivot, far more than one frame
    // allows, so the turn stops at 0.5. The return value of 1 stands for a turn to the left, and
    // the full angle still comes back through the last argument.
    EXPECT_EQ(rear.turnTowards(swung, {0.0f, 100.0f, 0.0f}, 0.5f, &relative), 1);
    EXPECT_NEAR(relative, std::atan2(100.0f, 10.0f), 1e-5f); // measured from the pivot
    EXPECT_NEAR(swung.getOrientation(), 0.5f, 1e-5f);
    // The centre rides on a circle of radius 10 around the pivot, so the turn also moves the
    // object, to about (-1.22, 4.79).
    EXPECT_NEAR(swung.getPosition()->x, -10.0f + 10.0f * std::cos(0.5f), 1e-4f);
    EXPECT_NEAR(swung.getPosition()->y, 10.0f * std::sin(0.5f), 1e-4f);

    // A point within 0.1 of the pivot turns nothing.
    Object& still = mover({0.0f, 0.0f, 0.0f});
    // The point is (-0.05, 0.05) from the pivot, a distance of about 0.07. Its direction would ask
    // for a turn of 135 degrees, so the unchanged angle and position come from the distance limit.
    EXPECT_EQ(rear.turnTowards(still, {-10.05f, 0.05f, 0.0f}, 0.5f), 0);
    EXPECT_EQ(still.getOrientation(), 0.0f);
    EXPECT_EQ(*still.getPosition(), (Coord3D{0.0f, 0.0f, 0.0f}));

    // Far off the path the locomotor brakes, and a braking turn is about the centre.
    Object& braking = mover({0.0f, 0.0f, 0.0f});
    // The path distance passed in is 10 while the goal is 100 away in a straight line. The same
    // 0.5 radian turn as above now leaves the position at the origin, which shows that the pivot
    // offset is dropped while braking.
    rear.driveTowards(braking, {0.0f, 100.0f, 0.0f}, 10.0f, 1.0f, nullptr);
    EXPECT_TRUE(rear.getFlag(Locomotor::IS_BRAKING));
    EXPECT_TRUE(braking.testStatus(OBJECT_STATUS_IS_BRAKING));
    EXPECT_NEAR(braking.getOrientation(), 0.5f, 1e-5f);
    EXPECT_NEAR(braking.getPosition()->x, 0.0f, 1e-5f);
    EXPECT_NEAR(braking.getPosition()->y, 0.0f, 1e-5f);
}

TEST_F(LocomotorTurning, ABlockedWandererWaitsWithoutTurningUntilItMaySpeedUp)
{
    // Speed 30 is 1 a frame and TurnRate 900 is 30 degrees a frame, so a turn that did run would
    // show clearly in the angle.
    Locomotor& wanderer = make("Wanderer", "  WanderWidthFactor = 0.5\n  Speed = 30\n  TurnRate = 900\n");
    Object& object = mover({0.0f, 0.0f, 0.0f});
    physics(object).moveAlong(2.0f, 0.0f);
    bool blocked = true;
    // The object moves at 2 while 1 is wanted. It is too fast to be let go, so the call leaves the
    // blocked flag set, skips the turn and only clamps the speed to 1.
    wanderer.driveTowards(object, {0.0f, 100.0f, 0.0f}, 100.0f, 1.0f, &blocked);
    EXPECT_TRUE(blocked);
    EXPECT_EQ(object.getOrientation(), 0.0f);
    ASSERT_EQ(physics(object).clamps.size(), 1u);
    EXPECT_FLOAT_EQ(physics(object).clamps[0], 1.0f);

    // At 0.5 the object is slower than the wanted 1, so it may speed up. That clears the flag and
    // lets the same call go on to the normal step, turn included.
    physics(object).moveAlong(0.5f, 0.0f);
    wanderer.driveTowards(object, {0.0f, 100.0f, 0.0f}, 100.0f, 1.0f, &blocked);
    EXPECT_FALSE(blocked);
    EXPECT_GT(object.getOrientation(), 0.0f); // the step ran
}

TEST_F(LocomotorTurning, ABlockedObjectWithoutWanderTurnsAndIsFreedWhenTheTurnEnds)
{
    Locomotor& turner = make("Turner", "  Speed = 30\n  TurnRate = 900\n"); // 30 degrees a frame
    Object& object = mover({0.0f, 0.0f, 0.0f});
    physics(object).moveAlong(2.0f, 0.0f);
    // The goal is placed at 80 degrees on a circle of 100, so at 30 degrees a frame the turn takes
    // three frames: 30, 60 and then the last 20.
    const Coord3D goal{100.0f * std::cos(80.0f * DEGREE), 100.0f * std::sin(80.0f * DEGREE), 0.0f};
    bool blocked = true;
    for (int frame = 1; frame <= 2; ++frame) {
        turner.driveTowards(object, goal, 100.0f, 1.0f, &blocked);
        EXPECT_TRUE(blocked) << frame;
        EXPECT_NEAR(object.getOrientation(), frame * 30.0f * DEGREE, 1e-4f);
        EXPECT_EQ(physics(object).turning, 1);
    }
    // The speed is still 2, above the wanted 1, which kept the wanderer blocked. Here it is the
    // completed turn that clears the flag, and the turning value drops back to 0 in the same
    // frame.
    turner.driveTowards(object, goal, 100.0f, 1.0f, &blocked);
    EXPECT_FALSE(blocked);
    EXPECT_NEAR(object.getOrientation(), 80.0f * DEGREE, 1e-4f);
    EXPECT_EQ(physics(object).turning, 0);
}

TEST_F(LocomotorTurning, AnObjectThatWasBrakingSlidesOntoItsGoal)
{
    Locomotor& slider = make("Slider", "  Speed = 30\n  TurnRate = 90\n");
    Object& object = mover({0.0f, 0.0f, 0.0f});
    const Coord3D goal{5.0f, 0.0f, 0.0f};
    struct Case {
        float startX;
        float speed;
        float endX;
    };
    // A standing object still slides a third of a unit, a moving one slides by its own speed of 2,
    // and one that is 0.1 short moves just that 0.1, so the slide never passes the goal.
    for (const Case& c : {Case{0.0f, 0.0f, 1.0f / 3.0f}, Case{0.0f, 2.0f, 2.0f}, Case{4.9f, 0.0f, 5.0f}}) {
        object.setPosition({c.startX, 0.0f, 0.0f});
        // The status is set again for each case, so each drive starts from a braking object
        // whatever the drive before it left behind.
        object.setStatus(objectStatusBit(OBJECT_STATUS_IS_BRAKING));
        physics(object).moveAlong(c.speed, 0.0f);
        slider.driveTowards(object, goal, goal.x - c.startX, 1.0f, nullptr);
        EXPECT_NEAR(object.getPosition()->x, c.endX, 1e-5f) << c.startX << " at " << c.speed;
    }
    // Without the status nothing slides.
    object.setPosition({0.0f, 0.0f, 0.0f});
    object.setStatus(objectStatusBit(OBJECT_STATUS_IS_BRAKING), false);
    slider.driveTowards(object, goal, 5.0f, 1.0f, nullptr);
    // The comparison is exact because without the slide nothing in the call may write the
    // position.
    EXPECT_EQ(object.getPosition()->x, 0.0f);
}

TEST_F(LocomotorTurning, AnUnusableCellPushesTheObjectOut)
{
    Locomotor& ground = make("Ground", "  Surfaces = GROUND\n  Speed = 30\n  TurnRate = 90\n");
    // The object at (5, 5) stands in cell {0, 0}. Its own cell, the cells above and below it and
    // the whole column at -1 are unusable, which leaves the column at +1 as the way out.
    harness.logic.ai.pathfinder.unusableCells = {{0, 0}, {-1, 0}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}};
    Object& object = mover({5.0f, 5.0f, 0.0f});
    ground.driveTowards(object, {5.0f, 100.0f, 0.0f}, 95.0f, 1.0f, nullptr);
    const std::vector<Coord3D>& forces = physics(object).forces;
    ASSERT_EQ(forces.size(), 1u); // the push ends the frame
    // The three blocked cells at -1 have no blocked partner at +1, which leaves a sum of 3 in x,
    // scaled by the mass of 1 over 5. In y the blocked cells mirror each other and cancel to 0.
    EXPECT_FLOAT_EQ(forces[0].x, 3.0f / 5.0f);
    EXPECT_FLOAT_EQ(forces[0].y, 0.0f);
    EXPECT_EQ(object.getOrientation(), 0.0f);

    // The recorder adds up forces across calls, so it is emptied before the second drive. The
    // cells stay unusable, and only the flag on the locomotor differs.
    physics(object).forces.clear();
    ground.setAllowInvalidPosition(true);
    ground.driveTowards(object, {5.0f, 100.0f, 0.0f}, 95.0f, 1.0f, nullptr);
    EXPECT_GT(object.getOrientation(), 0.0f); // no escape: the step ran
}

TEST_F(LocomotorTurning, PhysicsOptionsComeFromTheTemplate)
{
    Locomotor& sticky =
        make("Sticky", "  Extra2DFriction = 30\n  Apply2DFrictionWhenAirborne = Yes\n  StickToGround = Yes\n");
    Object& object = mover({0.0f, 0.0f, 0.0f});
    // The options reach the physics module only through this call. After a change such as the
    // ultra-accurate flag below it has to run again, and the friction then rises from 1 to 1.5.
    sticky.applyPhysicsOptions(object);
    EXPECT_FLOAT_EQ(physics(object).extraFriction, 1.0f);
    EXPECT_TRUE(physics(object).airborneFriction);
    EXPECT_TRUE(physics(object).stickToGround);
    sticky.setUltraAccurate(true);
    sticky.applyPhysicsOptions(object);
    EXPECT_FLOAT_EQ(physics(object).extraFriction, 1.5f);
}

// --- Appearance steps ---

using LocomotorTreads = LocomotorDriving;
using LocomotorWheels = LocomotorDriving;
using LocomotorHover = LocomotorDriving;
using LocomotorThrust = LocomotorDriving;
using LocomotorLegs = LocomotorDriving;
using LocomotorClimber = LocomotorDriving;
using LocomotorWings = LocomotorDriving;

TEST_F(LocomotorTreads, BrakeWithinTheirBrakingDistance)
{
    // Speed 2 a frame, braking 0.2 a frame²: w = 2² / (1.5 x 0.2) = 13.33.
    const std::string treads =
        "  Appearance = TREADS\n  Speed = 60\n  Braking = 180\n  Acceleration = 90\n  TurnRate = 180\n";
    Locomotor& far = make("TreadsFar", treads);
    Object& farObject = mover({0.0f, 0.0f, 0.0f});
    physics(farObject).moveAlong(2.0f, 0.0f);
    // 15 is just beyond the 13.33 worked out above, so no braking starts and the factor keeps its
    // resting value of 1. The speed already equals the wanted 2, so no push is needed either.
    far.driveTowards(farObject, {15.0f, 0.0f, 0.0f}, 15.0f, 2.0f, nullptr);
    EXPECT_FALSE(far.getFlag(Locomotor::IS_BRAKING));
    EXPECT_EQ(far.getBrakingFactor(), 1.0f);
    EXPECT_TRUE(physics(farObject).pushes().empty()); // at its target speed

    // A second locomotor is made because the braking flag and factor live in the locomotor, and
    // this case has to begin without them.
    Locomotor& near = make("TreadsNear", treads);
    Object& nearObject = mover({0.0f, 0.0f, 0.0f});
    physics(nearObject).moveAlong(2.0f, 0.0f);
    near.driveTowards(nearObject, {12.0f, 0.0f, 0.0f}, 12.0f, 2.0f, nullptr);
    EXPECT_TRUE(near.getFlag(Locomotor::IS_BRAKING));
    // The factor is the square of braking distance over remaining distance: 13.33 / 12 is 1.111,
    // squared about 1.235. The closer the goal at the same speed, the harder the braking.
    EXPECT_NEAR(near.getBrakingFactor(), (13.3333f / 12.0f) * (13.3333f / 12.0f), 1e-3f);
    const std::vector<Coord3D> pushes = physics(nearObject).pushes();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_NEAR(pushes[0].x, 1.8f - 2.0f, 1e-5f); // toward the target 2 - 0.2
    EXPECT_TRUE(nearObject.testStatus(OBJECT_STATUS_IS_BRAKING));
}

TEST_F(LocomotorWheels, BrakeAfterLingeringNearTheGoal)
{
    const std::string wheels =
        "  Appearance = FOUR_WHEELS\n  Speed = 30\n  Braking = 900\n  Acceleration = 30\n  TurnRate = 180\n";
    Locomotor& car = make("Car", wheels); // made at frame 0: deadline 75
    Object& object = mover({0.0f, 0.0f, 0.0f});
    // The deadline is the last frame that still counts as in time. Frame 75 does not brake and
    // frame 76 does, with the same goal and distance, so time alone makes the difference.
    harness.logic.logic.setFrame(75);
    car.driveTowards(object, {30.0f, 0.0f, 0.0f}, 30.0f, 1.0f, nullptr);
    EXPECT_FALSE(car.getFlag(Locomotor::IS_BRAKING));
    harness.logic.logic.setFrame(76);
    car.driveTowards(object, {30.0f, 0.0f, 0.0f}, 30.0f, 1.0f, nullptr);
    EXPECT_TRUE(car.getFlag(Locomotor::IS_BRAKING));
    EXPECT_TRUE(object.testStatus(OBJECT_STATUS_IS_BRAKING));

    // Farther than 40 the deadline moves on.
    car.driveTowards(object, {50.0f, 0.0f, 0.0f}, 50.0f, 1.0f, nullptr);
    // At frame 76 with 75 frames of grace the new deadline is 151. Moving it on also ends the
    // braking in the same call, so a car sent farther away drives off at once.
    EXPECT_EQ(car.getNearGoalDeadline(), 76u + Locomotor::NEAR_GOAL_FRAMES);
    EXPECT_FALSE(car.getFlag(Locomotor::IS_BRAKING));
}

TEST_F(LocomotorWheels, ReverseToAGoalBehind)
{
    const std::string wheels = "  Appearance = FOUR_WHEELS\n  CanMoveBackwards = Yes\n  Speed = 30\n  Braking = 900\n"
                               "  Acceleration = 30\n  TurnRate = 180\n  MinTurnSpeed = 15\n";
    struct Case {
        const char* name;
        Coord3D goal;
        bool far;
    };
    // Five major radii are 50.
    for (const Case& c : {Case{"Near", {-30.0f, 0.0f, 0.0f}, false}, Case{"Far", {-80.0f, 0.5f, 0.0f}, true}}) {
        Locomotor& car = make(c.name, wheels);
        Object& object = mover({0.0f, 0.0f, 0.0f});
        const float d = std::fabs(c.goal.x);
        // This first call with the car at rest picks the direction and sets both flags. The second
        // call, with the car already rolling backwards, has to keep them.
        car.driveTowards(object, c.goal, d, 1.0f, nullptr); // standing: the choice is made
        EXPECT_TRUE(car.getFlag(Locomotor::MOVING_BACKWARDS)) << c.name;
        EXPECT_EQ(car.getFlag(Locomotor::TURN_AROUND), c.far) << c.name;
        ASSERT_EQ(physics(object).pushes().size(), 1u) << c.name;
        EXPECT_LT(physics(object).pushes()[0].x, 0.0f) << c.name; // backwards along the facing

        // The speed of 0.5 equals MinTurnSpeed 15 in units a frame, so the far car gets its full
        // turn of 180 / 30 = 6 degrees.
        physics(object).moveAlong(-0.5f, 0.0f);
        car.driveTowards(object, c.goal, d, 1.0f, nullptr);
        EXPECT_TRUE(car.getFlag(Locomotor::MOVING_BACKWARDS)) << c.name;
        if (c.far)
            EXPECT_NEAR(object.getOrientation(), 6.0f * DEGREE, 1e-4f) << "turns toward the goal while reversing";
        else
            EXPECT_EQ(object.getOrientation(), 0.0f) << "reverses straight back";
    }
}

TEST_F(LocomotorHover, IsOverWaterOnlyWhileAboveIt)
{
    harness.terrain.waterLevel = 5.0f; // inside the rectangle 100..200
    Locomotor& hover = make("Skimmer", "  Appearance = HOVER\n  Speed = 30\n  TurnRate = 90\n  Acceleration = 30\n");
    Object& object = mover({150.0f, 150.0f, 0.0f});
    const int overWater = ModelConditionFlags::bitOf("OVER_WATER");
    // The condition set is stored in 64-bit words. The index divided by 64 picks the word, as in
    // the checks below, and the remainder picks the bit inside it.
    const uint64_t bit = uint64_t{1} << (overWater % 64);
    auto lastConditions = [&]() {
        // Requests reach the recording client only once the queue is flushed, so this must come
        // before the list is read.
        harness.logic.queue.flush();
        const auto& requests = Tests::RecordingClient::fromHandle(object.getDrawable())->requests;
        // The walk runs from the newest request back, so a condition change from an earlier drive
        // cannot hide the latest one. With no such request an empty one is returned.
        for (auto request = requests.rbegin(); request != requests.rend(); ++request)
            if (request->kind == DrawableRequest::CHANGE_MODEL_CONDITIONS)
                return *request;
        return DrawableRequest{};
    };

    hover.driveTowards(object, {300.0f, 150.0f, 0.0f}, 150.0f, 1.0f, nullptr);
    EXPECT_TRUE(hover.getFlag(Locomotor::OVER_WATER));
    EXPECT_NE(lastConditions().setConditions[overWater / 64] & bit, 0u);

    // x = 250 is outside the water rectangle, so the next drive has to drop the flag and ask for
    // the condition to be cleared, not merely stop setting it.
    object.setPosition({250.0f, 150.0f, 0.0f});
    hover.driveTowards(object, {300.0f, 150.0f, 0.0f}, 50.0f, 1.0f, nullptr);
    EXPECT_FALSE(hover.getFlag(Locomotor::OVER_WATER));
    EXPECT_NE(lastConditions().clearConditions[overWater / 64] & bit, 0u);
}

TEST_F(LocomotorThrust, DeflectsOnlyByItsThrustAngle)
{
    const std::string thrust =
        "  Appearance = THRUST\n  Speed = 60\n  Acceleration = 90\n  TurnRate = 90\n  Braking = 90\n";
    Locomotor& straight = make("Straight", thrust + "  MaxThrustAngle = 0\n");
    Object& object = mover({0.0f, 0.0f, 0.0f});
    // The goal is 90 degrees to the left. With a thrust angle of 0 none of that sideways wish may
    // reach the force, so y and z are compared with exactly 0.
    straight.driveTowards(object, {0.0f, 100.0f, 0.0f}, 100.0f, 2.0f, nullptr);
    std::vector<Coord3D> pushes = physics(object).pushes();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_FLOAT_EQ(pushes[0].x, 0.1f); // the acceleration along the nose only
    EXPECT_EQ(pushes[0].y, 0.0f);
    EXPECT_EQ(pushes[0].z, 0.0f);

    Locomotor& deflected = make("Deflected", thrust + "  MaxThrustAngle = 30\n");
    Object& other = mover({0.0f, 0.0f, 0.0f});
    deflected.driveTowards(other, {0.0f, 100.0f, 0.0f}, 100.0f, 2.0f, nullptr);
    pushes = physics(other).pushes();
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_GT(pushes[0].y, 0.0f);
    EXPECT_NEAR(std::sqrt(pushes[0].x * pushes[0].x + pushes[0].y * pushes[0].y + pushes[0].z * pushes[0].z), 0.1f,
                1e-5f);
    // The force keeps its length of 0.1 and is only tilted by 30 degrees: 0.0866 stays along the
    // nose, which leaves 0.05 for the sideways part.
    EXPECT_NEAR(pushes[0].x, 0.1f * std::cos(30.0f * DEGREE), 1e-5f);
}

TEST_F(LocomotorLegs, DownhillOnlyIgnoreAHigherGoal)
{
    Locomotor& legs = make("Downhill", "  Appearance = TWO_LEGS\n  DownhillOnly = Yes\n  Speed = 30\n  TurnRate = 30\n"
                                       "  Acceleration = 30\n");
    Object& object = mover({0.0f, 0.0f, 0.0f});
    // The goal is 10 higher than the object, so the call gives up before turning: the angle, the
    // pushes and the turning value are all untouched.
    legs.driveTowards(object, {50.0f, 10.0f, 10.0f}, 51.0f, 1.0f, nullptr);
    EXPECT_EQ(object.getOrientation(), 0.0f);
    EXPECT_TRUE(physics(object).pushes().empty());
    EXPECT_EQ(physics(object).turning, 0);

    // The goal is now level with the object. Equal height does not count as uphill, so the same
    // locomotor turns and pushes.
    legs.driveTowards(object, {50.0f, 10.0f, 0.0f}, 51.0f, 1.0f, nullptr);
    EXPECT_GT(object.getOrientation(), 0.0f);
    EXPECT_EQ(physics(object).pushes().size(), 1u);
}

TEST_F(LocomotorClimber, ClimbsUntilTheGapIsBelowOne)
{
    Locomotor& climber = make("Climber", "  Appearance = CLIMBER\n  AllowAirborneMotiveForce = Yes\n  Speed = 30\n"
                                         "  TurnRate = 90\n  Acceleration = 30\n");
    Object& object = mover({0.0f, 0.0f, 0.0f});
    const Coord3D goal{50.0f, 0.0f, 20.0f};
    // The gap in height is 20 here, 5 on the next call and 0.5 on the last. One locomotor is used
    // throughout because the climbing flag carries over from frame to frame: 5 keeps it and 0.5
    // drops it.
    climber.driveTowards(object, goal, 50.0f, 1.0f, nullptr);
    EXPECT_TRUE(climber.getFlag(Locomotor::CLIMBING));
    object.setPosition({0.0f, 0.0f, 15.0f});
    climber.driveTowards(object, goal, 50.0f, 1.0f, nullptr);
    EXPECT_TRUE(climber.getFlag(Locomotor::CLIMBING));
    object.setPosition({0.0f, 0.0f, 19.5f});
    climber.driveTowards(object, goal, 50.0f, 1.0f, nullptr);
    EXPECT_FALSE(climber.getFlag(Locomotor::CLIMBING));
}

TEST_F(LocomotorWings, CircleTheHoldPoint)
{
    struct Case {
        const char* name;
        const char* radius;
        float aim; // degrees around the hold point, from the object's own angle 0
    };
    // The sign of the radius picks the direction. The object aims at the point 22.5 degrees
    // further along the circle, which is a negative angle for clockwise and a positive one for the
    // other way.
    for (const Case& c : {Case{"Clockwise", "100", -22.5f}, Case{"Counter", "-100", 22.5f}}) {
        Locomotor& wings = make(c.name, std::string("  Appearance = WINGS\n  Speed = 60\n  MinSpeed = 30\n"
                                                    "  TurnRate = 100000\n  Acceleration = 30\n  CirclingRadius = ") +
                                            c.radius + "\n");
        const Coord3D hold{500.0f, 500.0f, 50.0f};
        Object& object = mover(hold);
        // The first call stores the present position as the hold point, so the object has to stand
        // on it at this moment. The call after the move must keep that point and not take the new
        // position.
        EXPECT_TRUE(wings.holdPosition(object));
        object.setPosition({600.0f, 500.0f, 50.0f});
        EXPECT_TRUE(wings.holdPosition(object));
        EXPECT_EQ(wings.getHoldPosition(), hold);
        // For the clockwise case the aim point is about (592.4, 461.7), which gives a heading of
        // -101.25 degrees. The huge turn rate lets the object reach it in a single frame, so the
        // angle can be compared directly.
        const float tx = hold.x + 100.0f * std::cos(c.aim * DEGREE) - 600.0f;
        const float ty = hold.y + 100.0f * std::sin(c.aim * DEGREE) - 500.0f;
        EXPECT_NEAR(object.getOrientation(), std::atan2(ty, tx), 1e-4f) << c.name;
    }
}

// --- Height control and helpers ---

using LocomotorHeight = LocomotorDriving;

TEST_F(LocomotorHeight, ComputeLiftStaysWithinItsRange)
{
    Locomotor& lifter = make("Lifter", "  Lift = 1800\n"); // 2 a frame², gravity -1
    Object& object = mover({0.0f, 0.0f, 0.0f});
    struct Case {
        bool ultra;
        float vz;
        float dz;
        float lift;
    };
    // The height errors of 100 ask for far more than the limits allow, so the results are the
    // limits themselves: 0 to 2 normally, and -2 to 6 when ultra accurate, which is three times
    // the lift upwards and a real pull downwards.
    for (const Case& c : {Case{false, 5.0f, -100.0f, 0.0f}, Case{true, 5.0f, -100.0f, -2.0f},
                          Case{false, 0.0f, 100.0f, 2.0f}, Case{true, 0.0f, 100.0f, 6.0f}}) {
        lifter.setUltraAccurate(c.ultra);
        physics(object).velocity = {0.0f, 0.0f, c.vz};
        EXPECT_FLOAT_EQ(lifter.computeLift(physics(object), 0.0f, c.dz, BODY_PRISTINE), c.lift)
            << c.ultra << " " << c.vz << " " << c.dz;
    }
}

TEST_F(LocomotorHeight, RotateVectorTowardsTurnsAtMostTheLimit)
{
    const Coord3D x{1.0f, 0.0f, 0.0f};
    // The length of 2 is deliberate in effect: the results have length 1, so the target counts
    // only by its direction.
    const Coord3D y{0.0f, 2.0f, 0.0f};
    struct Case {
        float limit;
        Coord3D to;
        float turned;
        Coord3D out;
    };
    const float half = std::sqrt(0.5f);
    // A negative limit is a share of the angle, so -0.5 turns half of 90 degrees. A positive one
    // is a cap in radians: 0.1 turns 0.1, and 2 stops at the target. A limit as small as 0.0005,
    // or a target of zero length, returns the input with 0 turned.
    for (const Case& c :
         {Case{-0.5f, y, 0.7853982f, {half, half, 0.0f}}, Case{0.1f, y, 0.1f, {std::cos(0.1f), std::sin(0.1f), 0.0f}},
          Case{2.0f, y, 1.5707964f, {0.0f, 1.0f, 0.0f}}, Case{0.0005f, y, 0.0f, x},
          Case{0.5f, {0.0f, 0.0f, 0.0f}, 0.0f, x}}) {
        Coord3D out;
        EXPECT_NEAR(Locomotor::rotateVectorTowards(c.limit, x, c.to, out), c.turned, 1e-5f) << c.limit;
        EXPECT_NEAR(out.x, c.out.x, 1e-5f) << c.limit;
        EXPECT_NEAR(out.y, c.out.y, 1e-5f) << c.limit;
        EXPECT_NEAR(out.z, c.out.z, 1e-5f) << c.limit;
    }
    // Opposite vectors turn about a fixed perpendicular axis.
    Coord3D out;
    // Opposite vectors have a zero cross product and so give no axis of their own. The checks
    // cover the angle and the unit length but leave open which perpendicular axis is used.
    EXPECT_FLOAT_EQ(Locomotor::rotateVectorTowards(0.5f, x, {-1.0f, 0.0f, 0.0f}, out), 0.5f);
    EXPECT_NEAR(out.x, std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z), 1.0f, 1e-5f);
}

TEST_F(LocomotorHeight, FixedHeightsPlaceTheObject)
{
    // The ground slopes, so a wrong height source shows up: it is 6 at (50, 20), 22.5 at (150,
    // 150) and 31 at (300, 20), against water at 40 and roofs at 30.
    harness.terrain.height = [](float x, float y) { return x * 0.1f + y * 0.05f; };
    harness.terrain.waterLevel = 40.0f;
    harness.logic.partition.structureTop = [](float, float) { return 30.0f; };
    struct Case {
        const char* name;
        const char* behavior;
        Coord3D at;
        float z;
    };
    // With a preferred height of 50 the sums are 40 + 50 = 90 over water, 6 + 50 = 56 over ground
    // and 30 + 50 = 80 over roofs. The absolute height ignores the ground, and sea level ignores
    // the preferred height.
    for (const Case& c : {Case{"Absolute", "FIXED_ABSOLUTE_HEIGHT", {10.0f, 20.0f, 3.0f}, 50.0f},
                          Case{"AbsoluteHill", "FIXED_ABSOLUTE_HEIGHT", {300.0f, 20.0f, 3.0f}, 50.0f},
                          Case{"OverWater", "FIXED_SURFACE_RELATIVE_HEIGHT", {150.0f, 150.0f, 0.0f}, 90.0f},
                          Case{"OverGround", "FIXED_SURFACE_RELATIVE_HEIGHT", {50.0f, 20.0f, 0.0f}, 56.0f},
                          Case{"Roofs", "FIXED_RELATIVE_TO_GROUND_AND_BUILDINGS", {50.0f, 20.0f, 0.0f}, 80.0f},
                          Case{"Sea", "SEA_LEVEL", {150.0f, 150.0f, 0.0f}, 40.0f}}) {
        Locomotor& fixed = make(c.name, std::string("  ZAxisBehavior = ") + c.behavior + "\n  PreferredHeight = 50\n");
        Object& object = mover(c.at);
        fixed.holdPosition(object);
        EXPECT_NEAR(object.getPosition()->z, c.z, 1e-4f) << c.name;
        // The object is put below its proper height again, so the drive has to set z itself and
        // cannot pass on what the hold call left.
        object.setPosition({c.at.x, c.at.y, -7.0f});
        fixed.driveTowards(object, {c.at.x + 5.0f, c.at.y, 0.0f}, 5.0f, 1.0f, nullptr);
        EXPECT_NEAR(object.getPosition()->z, c.z, 1e-4f) << c.name << " driving";
    }
}

// --- Faults handled soundly ---

using LocomotorFaults = LocomotorDriving;

TEST_F(LocomotorFaults, NoBrakingAndZeroDistanceGiveOnlyFiniteForces)
{
    int index = 0;
    // The name table ends with a null entry, which stops the loop. A new appearance added to the
    // table is tested without a change here.
    for (const char* appearance : LocomotorAppearanceNames) {
        if (appearance == nullptr)
            break;
        for (const char* braking : {"0", "900"}) {
            // The counter gives each pass its own template name. Reading a block under a known
            // name would change that template and carry over its old values.
            const std::string name = std::string("F") + std::to_string(index++);
            Locomotor& locomotor =
                make(name.c_str(), std::string("  Appearance = ") + appearance + "\n  Braking = " + braking +
                                       "\n  Speed = 30\n  Acceleration = 30\n  TurnRate = 90\n");
            Object& object = mover({20.0f, 20.0f, 0.0f});
            physics(object).moveAlong(1.0f, 0.0f);
            // With this status set the calls also go through the slide onto the goal, where a
            // distance of 0 would matter too.
            object.setStatus(objectStatusBit(OBJECT_STATUS_IS_BRAKING));
            // The three drives cover a zero distance with no direction at all, a zero distance
            // with a direction left, and the latter at zero speed. These are the inputs where a
            // division by distance, braking or speed could give an infinite or undefined force.
            locomotor.driveTowards(object, {20.0f, 20.0f, 0.0f}, 0.0f, 1.0f, nullptr); // at the goal
            locomotor.driveTowards(object, {25.0f, 20.0f, 0.0f}, 0.0f, 1.0f, nullptr); // d = 0 short of it
            physics(object).moveAlong(0.0f, 0.0f);
            locomotor.driveTowards(object, {25.0f, 20.0f, 0.0f}, 0.0f, 1.0f, nullptr);
            locomotor.holdPosition(object);
            EXPECT_TRUE(physics(object).allFinite()) << appearance << " braking " << braking;
            const Coord3D* position = object.getPosition();
            EXPECT_TRUE(std::isfinite(position->x) && std::isfinite(position->y) && std::isfinite(position->z))
                << appearance << " braking " << braking;
            EXPECT_TRUE(std::isfinite(locomotor.getBrakingFactor())) << appearance;
        }
    }

    // TREADS braking at d = 0 takes the largest braking factor.
    Locomotor& treads = make("TreadsAtGoal", "  Appearance = TREADS\n  Braking = 900\n  Speed = 30\n  TurnRate = 90\n");
    Object& object = mover({0.0f, 0.0f, 0.0f});
    physics(object).moveAlong(1.0f, 0.0f);
    treads.driveTowards(object, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, nullptr);
    // The braking distance is 1 / 1.5 = 0.667, and over a remaining distance of 0 the ratio has no
    // bound, so the factor ends at its cap of 5.
    EXPECT_EQ(treads.getBrakingFactor(), 5.0f);
}

TEST_F(LocomotorFaults, LegsAndClimbersWithAMinimumSpeedDriveOneFrame)
{
    for (const char* appearance : {"TWO_LEGS", "CLIMBER"}) {
        Locomotor& walker =
            make(appearance, std::string("  Appearance = ") + appearance +
                                 "\n  MinSpeed = 15\n  Speed = 30\n  TurnRate = 90\n  Acceleration = 30\n");
        Object& object = mover({0.0f, 0.0f, 0.0f});
        walker.driveTowards(object, {50.0f, 50.0f, 0.0f}, 70.0f, 1.0f, nullptr); // returns
        EXPECT_GT(object.getOrientation(), 0.0f) << appearance;

        // Outside a step the angle drive still drives ahead at the minimum speed.
        physics(object).forces.clear();
        // The forces of the step above are cleared first, so whatever is found afterwards comes
        // from the angle drive. MinSpeed 15 means 0.5 a frame, and the object stands still, so a
        // force is needed to reach it.
        walker.driveTowardsAngle(object, 0.0f);
        EXPECT_FALSE(physics(object).forces.empty()) << appearance;
    }
}

} // namespace
