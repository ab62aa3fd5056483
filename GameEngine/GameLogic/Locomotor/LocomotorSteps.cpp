// Locomotor: the appearance steps (legs, climbing legs, wheels, treads, the generic model of HOVER,
// WINGS and OTHER, thrust), the height control and the vector helpers they use.
//
// Every step receives the on-path distance d to the goal and the speed limit of the frame. Where a
// value divides by the braking or by d, braking of 0 or less means "cannot plan a stop" (distances
// 0, factor 1) and d = 0 takes the largest braking factor, so no NaN or infinite force ever reaches
// the physics module.

#include "GameEngine/GameLogic/Locomotor/Locomotor.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float QUARTER_PI = 0.7853982f;

float length3(const Coord3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Coord3D scaled(const Coord3D& v, float factor)
{
    return {v.x * factor, v.y * factor, v.z * factor};
}

// Unit vector of `v`; false (and `out` untouched) for a zero vector.
bool normalised(const Coord3D& v, Coord3D& out)
{
    const float length = length3(v);
    // Written as a negated test so that a NaN length is refused as well as zero.
    if (!(length > 0.0f))
        return false;
    out = scaled(v, 1.0f / length);
    return true;
}

Coord3D cross(const Coord3D& a, const Coord3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Heading in the ground plane; heights are ignored, and two equal points give 0.
float angleTo(const Coord3D& from, const Coord3D& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

using LogicHelpers::currentFrame;

// With no AI or no pathfinder every cell counts as usable, so the caller's turn test never blocks
// movement.
bool cellUsable(const Object& object, const Locomotor& locomotor, const Coord3D& point)
{
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    return pathfinder == nullptr || pathfinder->isCellUsableForSurfaces(object.getLayer(), locomotor, point);
}

} // namespace

// Turns first and pushes second: driveTowardsAngle changes the heading, then the force is applied
// along the facing read after the turn.
void Locomotor::stepLegs(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d,
                         float speedLimit, BodyDamageType damage)
{
    const LocomotorTemplateValues& v = values();
    const Coord3D position = *object.getPosition();
    // A downhill-only object with a higher goal gets neither a turn nor a force in this frame.
    if (v.downhillOnly && goal.z > position.z)
        return;
    const float maxAccel = getMaxAccelerationForCondition(damage);
    const float maxSpeed = getMaxSpeedForCondition(damage);
    const float speed = physics.signedForwardSpeed();
    float target = std::min(maxSpeed, speedLimit);

    float goalAngle = angleTo(position, goal);
    if (v.wanderWidthFactor != 0.0f) {
        // The swing grows with forward speed, so a standing object does not sway. It may pass the
        // bound by one step before the direction flag flips; with a width factor of 1 the bound is
        // about 0.39 radians to either side.
        const float step = speed * m_wanderRate;
        const float bound = v.wanderWidthFactor * 0.3926991f;
        if (getFlag(WANDER_DIRECTION)) {
            m_wanderAngle += step;
            if (m_wanderAngle > bound)
                clearFlags(WANDER_DIRECTION);
        } else {
            m_wanderAngle -= step;
            if (m_wanderAngle < -bound)
                m_flags |= WANDER_DIRECTION;
        }
        goalAngle = normalizeAngle(m_wanderAngle + goalAngle);
    }
    const float relative = normalizeAngle(goalAngle - object.getOrientation());
    // Called from inside a step this only turns; m_inStep keeps it from driving and so from
    // entering the step again.
    driveTowardsAngle(object, goalAngle);

    // Slows in proportion to the heading error measured before the turn: 22.5 degrees off leaves
    // half the speed, 45 degrees or more leaves 0, so the object turns on the spot.
    target *= 1.0f - std::min(1.0f, std::fabs(relative) / QUARTER_PI);
    if (d < stoppingDistance(speed) && !getFlag(NO_SLOW_DOWN_AS_APPROACHING_DEST))
        target = v.minSpeed;
    const float delta = target - speed;
    // The limit carries the sign of delta because applyLimitedForce picks the smaller magnitude.
    // With delta -0.5 and braking 0.2 the force is -0.2 times the mass.
    applyLimitedForce(physics, delta, delta > 0.0f ? maxAccel : -getMaxBraking(), *object.facingDirection2D());
}

void Locomotor::stepClimber(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d,
                            float speedLimit, BodyDamageType damage)
{
    const LocomotorTemplateValues& v = values();
    const Coord3D position = *object.getPosition();
    const float maxAccel = getMaxAccelerationForCondition(damage);
    const float maxSpeed = getMaxSpeedForCondition(damage);
    const float gap = position.z - goal.z;
    // Two thresholds keep the flag from flickering: a height gap over 10 sets it, a gap under 1
    // clears it, and anything between leaves it alone. A gap shrinking from 12 to 6 still counts
    // as climbing.
    if (gap * gap > 100.0f)
        m_flags |= CLIMBING;
    else if (std::fabs(gap) < 1.0f)
        clearFlags(CLIMBING);
    float target = std::min(maxSpeed, speedLimit);

    bool descending = false;
    if (getFlag(CLIMBING)) {
        Coord3D toward{goal.x - position.x, goal.y - position.y, 0.0f};
        // A goal straight above or below has no horizontal direction, so the slope is sampled
        // along the facing.
        if (!normalised(toward, toward))
            toward = *object.facingDirection2D();
        // Ground height one unit ahead, which makes the height difference below a measure of the
        // slope.
        const float ahead = TheTerrainLogic != nullptr
                                ? TheTerrainLogic->getGroundHeight(position.x + toward.x, position.y + toward.y)
                                : 0.0f;
        const float steepness = std::max(1.0f, std::fabs(ahead - position.z));
        descending = position.z - 0.1f > ahead;
        // Slopes of up to 1 per unit keep full speed; beyond that the cut starts at once at more
        // than a factor of 4. A height difference of 2 divides the target by 8.
        if (steepness > 1.0f)
            target /= 4.0f * steepness;
    }
    // Outside climbing, descending is still false, so this also ends a backward descent once the
    // flag CLIMBING is gone.
    setFlag(MOVING_BACKWARDS, descending);
    // Descending, the object backs down with its face to the slope.
    const float goalAngle = normalizeAngle(angleTo(position, goal) + (descending ? PI : 0.0f));
    const float relative = normalizeAngle(goalAngle - object.getOrientation());
    driveTowardsAngle(object, goalAngle);

    target *= 1.0f - std::min(1.0f, std::fabs(relative) / QUARTER_PI);
    const float speed = physics.signedForwardSpeed();
    // Speed in the direction of travel: backing down at a forward speed of -2 gives 2, so the
    // stopping distance is worked out the same way in both directions.
    const float travel = descending ? -speed : speed;
    if (d < stoppingDistance(travel) && !getFlag(NO_SLOW_DOWN_AS_APPROACHING_DEST))
        target = v.minSpeed;
    float delta = 0.0f;
    float limit = 0.0f;
    // Signs are reversed here because the force acts along the facing, which points away from the
    // travel. Travel 1 with target 3 gives delta -2, a push further backward; travel 3 with target
    // 1 gives +2, which brakes.
    if (descending) {
        delta = travel - target;
        limit = delta < 0.0f ? -maxAccel : getMaxBraking();
    } else {
        delta = target - travel;
        limit = delta > 0.0f ? maxAccel : -getMaxBraking();
    }
    applyLimitedForce(physics, delta, limit, *object.facingDirection2D());
}

void Locomotor::stepGeneric(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d,
                            float speedLimit, BodyDamageType damage)
{
    const LocomotorTemplateValues& v = values();
    const Coord3D position = *object.getPosition();
    const float maxAccel = getMaxAccelerationForCondition(damage);
    const float maxSpeed = getMaxSpeedForCondition(damage);
    const float speed = physics.signedForwardSpeed();
    float target = std::min(maxSpeed, speedLimit);
    // Copied before the turn, so the force acts along the heading the object had at the start of
    // the step.
    Coord3D direction = *object.facingDirection2D();

    // The slide window is a square that grows with the target speed: target 4 and factor 0.5 allow
    // 2 units on each axis.
    const float slide = target * v.ultraAccurateSlideIntoPlaceFactor;
    if (getFlag(ULTRA_ACCURATE) && std::fabs(goal.x - position.x) < slide && std::fabs(goal.y - position.y) < slide) {
        // Close enough to slide straight onto the goal without turning.
        physics.setTurning(0);
        const Coord3D toward{goal.x - position.x, goal.y - position.y, 0.0f};
        // Exactly on the goal the vector is zero and direction keeps the facing copied above.
        normalised(toward, direction);
    } else {
        physics.setTurning(turnTowards(object, goal, getMaxTurnRateForCondition(damage)));
    }
    if (!getFlag(NO_SLOW_DOWN_AS_APPROACHING_DEST) && d < stoppingDistance(speed))
        target = v.minSpeed;
    const float delta = target - speed;
    applyLimitedForce(physics, delta, delta > 0.0f ? maxAccel : -getMaxBraking(), direction);
}

void Locomotor::stepTreads(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d,
                           float speedLimit, BodyDamageType damage)
{
    const Coord3D position = *object.getPosition();
    const float maxSpeed = getMaxSpeedForCondition(damage);
    const float maxAccel = getMaxAccelerationForCondition(damage);
    float target = std::min(maxSpeed, speedLimit);
    float relative = 0.0f;
    // relative receives the angle before this turn, so the speed cut below reflects how far off
    // the goal was at the start of the frame.
    physics.setTurning(turnTowards(object, goal, getMaxTurnRateForCondition(damage), &relative));
    const float off = std::min(1.0f, std::fabs(relative) / QUARTER_PI);
    target *= 1.0f - off;

    const float speed = physics.signedForwardSpeed();
    const float dx = goal.x - position.x;
    const float dy = goal.y - position.y;
    // Within 20 units and still more than about 2 degrees off, the target becomes 60% of the
    // present speed, which replaces the heading cut: 5 becomes 3. Shedding speed tightens the
    // turn, so the vehicle does not orbit a close goal.
    if (dx * dx + dy * dy < 400.0f && off > 0.05f)
        target = 0.6f * speed;

    const float braking = getMaxBraking();
    // Distance planned for a stop: speed 3 with braking 0.5 gives 9 / 0.75 = 12. Braking of 0 or
    // less gives 0, which keeps the division out and never starts braking through the test below.
    const float w = braking > 0.0f ? speed * speed / (1.5f * braking) : 0.0f;
    if (d < w && !getFlag(IS_BRAKING) && !getFlag(NO_SLOW_DOWN_AS_APPROACHING_DEST)) {
        m_flags |= IS_BRAKING;
        m_brakingFactor = 1.1f;
    }
    // Braking starts below w but ends only beyond twice w and beyond 10 units. With w = 12 it
    // starts under 12 and ends above 24, so small changes of d do not toggle it.
    if (d > 10.0f && d > 2.0f * w)
        clearFlags(IS_BRAKING);

    if (getFlag(IS_BRAKING)) {
        // The factor is the square of w / d, capped at 5: w = 12 at d = 8 gives 2.25. The first
        // two cases keep 0 / 0 and a division by 0 away from the last one.
        if (w <= 0.0f)
            m_brakingFactor = 1.0f;
        else if (d <= 0.0f)
            m_brakingFactor = 5.0f;
        else
            m_brakingFactor = std::min(5.0f, (w / d) * (w / d));
        // Three bands, shown with w = 12: under 12 the target drops by the full braking, from 12
        // to just under 16 by half of it, and from 16 on the speed is held. This replaces the
        // heading cut made earlier.
        if (d < w)
            target = std::max(0.0f, speed - braking);
        else if (w > 0.75f * d)
            target = std::max(0.0f, speed - 0.5f * braking);
        else
            target = speed;
    }
    const float delta = target - speed;
    applyLimitedForce(physics, delta, delta > 0.0f ? maxAccel : -braking * m_brakingFactor,
                      *object.facingDirection2D());
}

void Locomotor::stepWheels(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d,
                           float speedLimit, BodyDamageType damage)
{
    const LocomotorTemplateValues& v = values();
    const Coord3D position = *object.getPosition();
    const float maxSpeed = getMaxSpeedForCondition(damage);
    const float turnRate = getMaxTurnRateForCondition(damage);
    const float maxAccel = getMaxAccelerationForCondition(damage);
    const float target = std::min(maxSpeed, speedLimit);
    // Full turning needs at least a quarter of the top speed, or MinTurnSpeed when that is higher.
    const float turnSpeed = std::max(0.25f * maxSpeed, v.minTurnSpeed);
    float relative = normalizeAngle(angleTo(position, goal) - object.getOrientation());
    const float speed = physics.signedForwardSpeed();
    const float farAway = 5.0f * object.getGeometryInfo().getMajorRadius();

    // Reverse is chosen only from a complete stop and only for a goal more than 90 degrees off the
    // nose, so a vehicle rolling forward does not switch direction.
    if (speed == 0.0f) {
        clearFlags(MOVING_BACKWARDS);
        if (v.canMoveBackward && std::fabs(relative) > HALF_PI) {
            m_flags |= MOVING_BACKWARDS;
            setFlag(TURN_AROUND, d > farAway);
        }
    }
    // Once the goal comes within 90 degrees of the nose the vehicle goes back to forward, even
    // while it is still rolling.
    if (getFlag(MOVING_BACKWARDS) && std::fabs(relative) < HALF_PI) {
        clearFlags(MOVING_BACKWARDS);
    } else if (getFlag(MOVING_BACKWARDS)) {
        setFlag(TURN_AROUND, d > farAway);
        // A near goal is reached in reverse, so the error is taken from the tail: a goal 170
        // degrees off becomes -10 degrees, and the sharp-turn tests below do not fire. A far goal
        // keeps the true angle because the nose is to be brought round.
        if (!getFlag(TURN_AROUND))
            relative = normalizeAngle(relative + PI); // measured to the direction away from the goal
    }
    const bool backwards = getFlag(MOVING_BACKWARDS);
    const bool far = getFlag(TURN_AROUND);

    // t is the speed in the chosen direction, positive when reversing too; u is the wanted speed
    // on the same scale. Both are turned back into forward-axis signs when delta is formed.
    const float t = backwards ? -speed : speed;
    float u = std::fabs(relative) > 0.15707964f ? std::min(turnSpeed, target) : target;
    // Share of the turn speed reached (1 once at it; a turn speed of 0 counts as reached).
    auto turnShare = [turnSpeed](float value) { return turnSpeed > 0.0f ? std::min(1.0f, value / turnSpeed) : 1.0f; };

    if (std::fabs(relative) > 0.2617994f) {
        // A sharp turn must fit on the ground: test the swept arc at full and half reach.
        const float sweep = turnShare((t + u) * 0.5f) * 15.0f * turnRate * 0.25f;
        const float swept = object.getOrientation() + (relative > 0.0f ? sweep : -sweep);
        // Distance covered in 15 frames at the mean of present and wanted speed: t = u = 2 gives
        // 30, so the cells 30 and 15 units out are tested.
        const float reach = (t + u) * 15.0f * 0.5f;
        const Coord3D full{position.x + reach * std::cos(swept), position.y + reach * std::sin(swept), position.z};
        const Coord3D half{position.x + 0.5f * reach * std::cos(swept), position.y + 0.5f * reach * std::sin(swept),
                           position.z};
        if (!cellUsable(object, *this, full) || !cellUsable(object, *this, half)) {
            // Uses the full turn rate, not the share that depends on speed, since a standing
            // vehicle would otherwise get no turn and stay stuck. The early return leaves the
            // braking flag and the near-goal deadline as they were.
            physics.setTurning(turnTowards(object, goal, turnRate));
            physics.applyDrivingForce({0.0f, 0.0f, 0.0f});
            return;
        }
    }

    const float braking = getMaxBraking();
    // Stopping distance with extra room for the frames in between: t = 2 and braking 0.5 give 5 *
    // 2 / 1.5 + 2, about 8.7. The test below raises this to at least 10.
    const float k = braking > 0.0f ? (t / braking + 1.0f) * t / 1.5f + t : 0.0f;
    if (d < std::max(10.0f, k) && !getFlag(IS_BRAKING) && !getFlag(NO_SLOW_DOWN_AS_APPROACHING_DEST)) {
        m_flags |= IS_BRAKING;
        m_brakingFactor = 1.1f;
    }
    if (d > 10.0f && d > 2.0f * k)
        clearFlags(IS_BRAKING);
    // The deadline moves along while the goal is more than 40 units away and then runs out. This
    // comes after the clearing above so that a lingering vehicle ends the frame braking, and it
    // applies even when slowing down on approach is switched off.
    if (d > 40.0f)
        m_nearGoalDeadline = currentFrame() + NEAR_GOAL_FRAMES;
    else if (currentFrame() > m_nearGoalDeadline)
        m_flags |= IS_BRAKING; // lingering near the goal

    if (getFlag(IS_BRAKING)) {
        // Unlike treads, wheels keep the factor at 1; only the distance bands below decide how
        // much speed is shed.
        m_brakingFactor = 1.0f;
        if (d < k)
            u = std::max(0.0f, t - braking);
        else if (k > 0.75f * d)
            u = std::max(0.0f, t - 0.5f * braking);
        else
            u = t;
    }

    // Wheels turn only while rolling: at a quarter of the turn speed they get a quarter of the
    // turn rate, and at a standstill none unless the turn speed is 0.
    const float turnAmount = turnShare(std::fabs(t)) * turnRate;
    float delta = 0.0f;
    // TURN_AROUND is not cleared when the vehicle goes back to forward, but forward travel takes
    // this branch whatever its value.
    if (!backwards || far) {
        physics.setTurning(turnTowards(object, goal, turnAmount));
        delta = backwards ? t - u : u - t;
    } else {
        // The goal mirrored through the object, so steering the nose at it points the tail at the
        // goal: from (10, 10) a goal at (4, 10) becomes (16, 10).
        const Coord3D mirrored{2.0f * position.x - goal.x, 2.0f * position.y - goal.y, goal.z};
        physics.setTurning(turnTowards(object, mirrored, turnAmount));
        delta = t - u;
    }
    float limit = 0.0f;
    if (backwards)
        limit = delta < 0.0f ? -maxAccel : braking * m_brakingFactor;
    else
        limit = delta > 0.0f ? maxAccel : -braking * m_brakingFactor;
    applyLimitedForce(physics, delta, limit, *object.facingDirection2D());
}

void Locomotor::stepThrust(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d,
                           float speedLimit, BodyDamageType damage)
{
    const LocomotorTemplateValues& v = values();
    const Coord3D position = *object.getPosition();
    const float maxSpeed = getMaxSpeedForCondition(damage);
    const float speed = physics.signedForwardSpeed3D();
    // A limit below the minimum speed is raised to it, so the step does not plan for a standstill
    // unless the minimum itself is 0.
    float target = speedLimit < v.minSpeed ? v.minSpeed : std::min(maxSpeed, speedLimit);
    const float braking = getMaxBraking();
    if (braking > 0.0f && !getFlag(NO_SLOW_DOWN_AS_APPROACHING_DEST) && d < stoppingDistance(speed))
        target = v.minSpeed;

    Coord3D aim = goal;
    // The preferred height replaces the goal's height and is approached by a fraction: at height
    // 50 over ground 0, with preferred height 100 and damping 0.1, the aim is 55.
    if (m_preferredHeight != 0.0f && !getFlag(PRECISE_Z_POS))
        aim.z = position.z +
                (surfaceHeightAt(position.x, position.y) + m_preferredHeight - position.z) * m_preferredHeightDamping;

    const float delta = target - speed;
    const float maxAccel = getMaxAccelerationForCondition(damage);
    // Negative when slowing, which turns the push against the thrust direction. Braking of 0 falls
    // back to the positive acceleration.
    const float accel = delta > 0.0f ? maxAccel : (braking != 0.0f ? -braking : maxAccel);
    const Coord3D desired = thrustDirectionTo(object, physics, aim, accel);

    Coord3D forward;
    object.unitDirectionVector3D(forward);
    const float maxTurn = getMaxTurnRateForCondition(damage);
    Coord3D thrust;
    // A turn rate of 0 also locks the thrust to the nose. A negative MaxThrustAngle is taken as a
    // fraction of the angle to the desired direction.
    const float deflection = rotateVectorTowards(maxTurn == 0.0f ? 0.0f : v.maxThrustAngle, forward, desired, thrust);

    const Coord3D velocity = physics.getVelocity();
    // Almost at rest the velocity has no usable direction, so the nose stays where it is.
    if (physics.speedMagnitude() >= 0.001f) {
        // The nose follows the flight path, or the goal while braking (three times as fast).
        Coord3D noseTarget = velocity;
        float noseRate = maxTurn;
        bool turnNose = true;
        if (object.testStatus(OBJECT_STATUS_IS_BRAKING)) {
            noseTarget = {goal.x - position.x, goal.y - position.y, goal.z - position.z};
            noseRate = 3.0f * maxTurn;
            turnNose =
                noseTarget.x * noseTarget.x + noseTarget.y * noseTarget.y + noseTarget.z * noseTarget.z >= 0.001f;
        }
        Coord3D nose;
        // A result of 0 means nothing was turned, and the transform is left alone.
        if (turnNose && rotateVectorTowards(noseRate, forward, noseTarget, nose) != 0.0f) {
            Matrix3D transform;
            transform.Set_From_Direction(Vector3(position.x, position.y, position.z), Vector3(nose.x, nose.y, nose.z));
            object.setTransform(transform);
        }
    }

    if (delta == 0.0f && deflection == 0.0f)
        return;
    const float topSpeed = maxSpeed > 0.0f ? maxSpeed : 0.01f;
    // Drag makes the thrust fade out at top speed: acceleration 0.5 and top speed 10 give 0.05,
    // and at velocity 10 along the thrust 0.5 - 0.05 * 10 = 0. With a negative accel the clamp
    // leaves no drag.
    const float drag = std::clamp(accel / topSpeed, 0.0f, 1.0f);
    const float mass = physics.totalMass();
    physics.applyDrivingForce({(accel * thrust.x - drag * velocity.x) * mass,
                               (accel * thrust.y - drag * velocity.y) * mass,
                               (accel * thrust.z - drag * velocity.z) * mass});
}

// Looks for the time at which a constant push would bring the object to the aim, then points along
// the velocity change needed for it. Falls back to the straight line when no such time exists.
Coord3D Locomotor::thrustDirectionTo(const Object& object, const PhysicsBehaviorInterface& physics, const Coord3D& aim,
                                     float accel) const
{
    const Coord3D* position = object.getPosition();
    const Coord3D p{aim.x - position->x, aim.y - position->y, aim.z - position->z};
    const float pSquared = p.x * p.x + p.y * p.y + p.z * p.z;
    if (pSquared < 0.001f) {
        Coord3D forward;
        object.unitDirectionVector3D(forward);
        return forward;
    }
    Coord3D w = physics.getVelocity();
    // Gravity is added up front so that the thrust also makes up for one frame of fall.
    w.z += globalGravity();
    const float wLength = length3(w);
    const float k = wLength * wLength - accel * accel;
    // k is (wLength + accel) * (wLength - accel), so near 0 the divisions below would blow up.
    if (std::fabs(k) >= 0.001f) {
        const float pLength = std::sqrt(pSquared);
        // The two values reduce to the distance over wLength - accel and over wLength + accel.
        // With wLength 3, accel 1 and distance 12 they are 6 and 3; the smaller one that is not
        // negative, 3, is used.
        const float first = (wLength + accel) * pLength / k;
        const float second = (wLength - accel) * pLength / k;
        float time = -1.0f;
        if (first >= 0.0f)
            time = first;
        if (second >= 0.0f && (time < 0.0f || second < time))
            time = second;
        if (time >= 0.001f) {
            Coord3D direction;
            // p / time is the velocity needed and w the one at hand. If they are equal there is no
            // direction to return and the straight line is used.
            if (normalised({p.x / time - w.x, p.y / time - w.y, p.z / time - w.z}, direction))
                return direction;
        }
    }
    return scaled(p, 1.0f / std::sqrt(pSquared));
}

float Locomotor::rotateVectorTowards(float maxAngle, const Coord3D& from, const Coord3D& to, Coord3D& out)
{
    out = from;
    if (std::fabs(maxAngle) < 0.001f)
        return 0.0f;
    Coord3D f;
    Coord3D g;
    if (!normalised(from, f) || !normalised(to, g))
        return 0.0f; // no direction to turn from or toward
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN.
    const float theta = std::acos(std::clamp(f.x * g.x + f.y * g.y + f.z * g.z, -1.0f, 1.0f));
    if (maxAngle < 0.0f) {
        // Fraction mode: -0.5 with vectors 1 radian apart allows a turn of 0.5 radians.
        maxAngle = -maxAngle * theta;
        if (maxAngle < 0.001f)
            return 0.0f;
    }
    if (maxAngle >= theta) {
        // From here on the result is a unit vector, whereas the early returns above keep the
        // length of from.
        out = g;
        return theta;
    }
    Coord3D axis;
    // Aligned vectors have already returned, so a zero cross product here means opposite ones. If
    // f is itself vertical, its product with the z axis is zero too and the x axis is used
    // instead.
    if (!normalised(cross(f, g), axis)) {
        // Opposite vectors: any perpendicular axis will do; take a fixed one so every peer agrees.
        if (!normalised(cross(f, {0.0f, 0.0f, 1.0f}), axis))
            normalised(cross(f, {1.0f, 0.0f, 0.0f}), axis);
    }
    // Rotation of f about the unit axis: f cos a + (axis x f) sin a + axis (axis . f)(1 - cos a).
    const float c = std::cos(maxAngle);
    const float s = std::sin(maxAngle);
    const Coord3D across = cross(axis, f);
    const float along = (axis.x * f.x + axis.y * f.y + axis.z * f.z) * (1.0f - c);
    out = {f.x * c + across.x * s + axis.x * along, f.y * c + across.y * s + axis.y * along,
           f.z * c + across.z * s + axis.z * along};
    return maxAngle;
}

float Locomotor::surfaceHeightAt(float x, float y)
{
    if (TheTerrainLogic == nullptr)
        return 0.0f;
    float water = 0.0f;
    if (TheTerrainLogic->isUnderwater(x, y, &water, nullptr))
        return water;
    return TheTerrainLogic->getGroundHeight(x, y);
}

bool Locomotor::applyZBehavior(Object& object, PhysicsBehaviorInterface* physics, const Coord3D& goal)
{
    const LocomotorTemplateValues& v = values();
    const Coord3D position = *object.getPosition();
    // A preferred height of 0 means no height control, unless the goal's own height is asked for.
    const bool heightControl = m_preferredHeight != 0.0f || getFlag(PRECISE_Z_POS);
    auto liftToward = [&](float target) {
        if (physics == nullptr)
            return;
        // Aims only part of the way each frame: from 40 toward 100 with damping 0.5 the lift is
        // worked out for 70.
        const float damped = position.z + (target - position.z) * m_preferredHeightDamping;
        const float lift = computeLift(*physics, position.z, damped, locomotorDamageState(object));
        if (lift != 0.0f)
            physics->applyDrivingForce({0.0f, 0.0f, physics->totalMass() * lift});
    };
    // Sets the height directly without any force, so the fixed modes work without a physics module
    // too.
    auto placeAt = [&](float z) {
        Coord3D placed = position;
        placed.z = z;
        object.setPosition(placed);
    };

    switch (v.behaviorZ) {
    case Z_NO_Z_MOTIVE_FORCE: return false;
    case Z_SEA_LEVEL:
        // A held object keeps its height. Without water the height comes from the object's layer,
        // so one on a raised layer is not dropped to the ground.
        if (!object.isDisabledByType(DISABLED_HELD) && TheTerrainLogic != nullptr) {
            float water = 0.0f;
            placeAt(TheTerrainLogic->isUnderwater(position.x, position.y, &water, nullptr)
                        ? water
                        : TheTerrainLogic->getLayerHeight(position.x, position.y, object.getLayer()));
        }
        break;
    case Z_SURFACE_RELATIVE_HEIGHT:
    case Z_ABSOLUTE_HEIGHT:
        if (heightControl) {
            const float base =
                v.behaviorZ == Z_SURFACE_RELATIVE_HEIGHT ? surfaceHeightAt(position.x, position.y) : 0.0f;
            // With precise Z the goal's height wins over base and preferred height in both modes.
            liftToward(getFlag(PRECISE_Z_POS) ? goal.z : base + m_preferredHeight);
        }
        break;
    case Z_FIXED_SURFACE_RELATIVE_HEIGHT: placeAt(surfaceHeightAt(position.x, position.y) + m_preferredHeight); break;
    case Z_FIXED_ABSOLUTE_HEIGHT: placeAt(m_preferredHeight); break;
    case Z_FIXED_RELATIVE_TO_GROUND_AND_BUILDINGS: {
        float base = 0.0f;
        // The partition manager's height takes structures into account; the fallback knows only
        // the terrain.
        if (ThePartitionManager != nullptr)
            base = ThePartitionManager->groundOrStructureHeightAt(position.x, position.y);
        else if (TheTerrainLogic != nullptr)
            base = TheTerrainLogic->getGroundHeight(position.x, position.y);
        placeAt(base + m_preferredHeight);
        break;
    }
    case Z_RELATIVE_TO_HIGHEST_LAYER:
        if (heightControl) {
            float layerHeight = 0.0f;
            if (TheTerrainLogic != nullptr) {
                constexpr int32_t GROUND_LAYER = 1;
                int32_t layer = object.getLayer();
                // An object on the ground layer uses the layer chosen for its goal, but the height
                // is still read at its own position.
                if (layer == GROUND_LAYER)
                    layer = TheTerrainLogic->chooseLayerAtDestination(goal, false);
                layerHeight = TheTerrainLogic->getLayerHeight(position.x, position.y, layer);
            }
            liftToward(getFlag(PRECISE_Z_POS) ? goal.z : layerHeight + m_preferredHeight);
        }
        break;
    default: break;
    }
    return true;
}

float Locomotor::computeLift(const PhysicsBehaviorInterface& physics, float currentZ, float targetZ,
                             BodyDamageType damage) const
{
    const float maxLift = getMaxLiftForCondition(damage);
    const float gravity = globalGravity();
    // Strongest net climb, gravity being a negative acceleration: gravity -1 and lift 3 give 2.
    const float up = std::max(0.0f, gravity + maxLift);
    const float vz = physics.getVelocity().z;
    const bool ultra = getFlag(ULTRA_ACCURATE);
    float h = 0.0f;
    // Starts from the acceleration that works against the present vertical motion: upward when
    // falling, otherwise downward, by gravity alone in the normal case. Ultra-accurate mode uses
    // twice the net climb both ways.
    if (ultra)
        h = vz < 0.0f ? 2.0f * up : -2.0f * up;
    else
        h = vz < 0.0f ? up : gravity;
    if (std::fabs(h) > 0.001f) {
        const float dz = targetZ - currentZ;
        // Keep the chosen acceleration while it cannot stop before the target anyway.
        if (!(vz * vz / std::fabs(h) > std::fabs(dz))) {
            // Above the vertical speed limit the speed is pulled back: rising at 3 with limit 2
            // gives -1. Otherwise, with dz 1.5 and vz 0.5, h is 2; taking off gravity -1 makes 3.
            const float limitZ = values().speedLimitZ;
            h = std::fabs(vz) > limitZ ? limitZ - vz : 2.0f * (dz - vz);
        }
    } else {
        h = 0.0f;
    }
    h -= gravity;
    // Normal lift can only push up, so descending is left to gravity; ultra-accurate mode may also
    // push down and may use three times the lift.
    const float low = ultra ? -maxLift : 0.0f;
    const float high = ultra ? 3.0f * maxLift : maxLift;
    return std::min(std::max(h, low), high);
}

void Locomotor::circleAround(Object& object, PhysicsBehaviorInterface& physics, BodyDamageType damage)
{
    physics.setTurning(0);
    // Circles only while airborne and under driving force; otherwise just the turning indicator is
    // reset.
    if (!physics.isDrivingForceActive() || !(object.cachedHeightAboveTerrain() > 0.0f))
        return;
    const LocomotorTemplateValues& v = values();
    float radius = v.circlingRadius;
    // A radius of 0 means the tightest circle at minimum speed: speed 3 and turn rate 0.05 give
    // 60. A turn rate of 0 gives a radius near 0.
    if (radius == 0.0f) {
        const float turnRate = getMaxTurnRateForCondition(damage);
        radius = v.minSpeed / (turnRate > 0.0f ? turnRate : 99999.0f);
    }
    const Coord3D position = *object.getPosition();
    const float dx = m_maintainPos.x - position.x;
    const float dy = m_maintainPos.y - position.y;
    // Right over the hold point the bearing would be noise, so the present heading is used.
    float bearing = std::fabs(dx) < 0.001f && std::fabs(dy) < 0.001f ? object.getOrientation() : std::atan2(dy, dx);
    // 157.5 degrees past the bearing to the hold point: 22.5 degrees ahead on the circle.
    bearing += radius < 0.0f ? -2.7488937f : 2.7488937f;
    // The sign of the radius picks only the direction. An object at 180 degrees on the circle aims
    // at 157.5 for a positive radius, clockwise, and at 202.5 for a negative one.
    const float reach = std::fabs(radius);
    const Coord3D target{m_maintainPos.x + reach * std::cos(bearing), m_maintainPos.y + reach * std::sin(bearing),
                         m_maintainPos.z};
    // The aim point moves ahead with the object each frame, so it is not reached. Distance 0
    // together with the minimum speed as limit keeps the target speed from rising above that
    // minimum.
    stepGeneric(object, physics, target, 0.0f, v.minSpeed, damage);
}
