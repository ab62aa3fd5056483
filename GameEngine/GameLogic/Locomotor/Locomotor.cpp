// Locomotor: state, limits, turning, the three entry points and the save.

#include "GameEngine/GameLogic/Locomotor/Locomotor.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

// Path distance handed to driveTowards when there is no real goal to stop at; it is far larger
// than a straight distance to a point just ahead, so that call does not start braking.
constexpr float BIG_LIMIT = 99999.0f;

using LogicHelpers::currentFrame;

// Zero gives 0, which lets the middle row and column of the probe grid in escapeInvalidCell add
// nothing on their axis.
float sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// Higher above the terrain of its layer (less a carrier deck it stands on) than -9 x gravity.
bool isSignificantlyAirborne(const Object& object)
{
    // With a gravity of -1 the threshold is 9: an object 45 up over a deck of height 40 counts as
    // 5 high and is not airborne, while without the deck status it would be.
    float height = object.getHeightAboveTerrain();
    if (object.testStatus(OBJECT_STATUS_DECK_HEIGHT_OFFSET))
        height -= object.getCarrierDeckHeight();
    return height > -9.0f * globalGravity();
}

bool isProjectile(const Object& object)
{
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    return object.hasKindOf(projectile);
}

} // namespace

// An object without a body module counts as undamaged, so callers need no null test of their own.
BodyDamageType locomotorDamageState(const Object& object)
{
    const BodyModuleInterface* body = object.getBodyModule();
    return body != nullptr ? body->getDamageState() : BODY_PRISTINE;
}

// Relies on the damage states being ordered from pristine to worst: the global threshold state and
// each one after it select the damaged limits.
bool isMovementDamaged(BodyDamageType damage)
{
    return damage >= globalMovementPenaltyDamageState();
}

Locomotor::Locomotor(const LocomotorTemplate* locomotorTemplate) : m_template(locomotorTemplate)
{
    // The values copied below become this locomotor's own state and are saved with it; the speed,
    // turn and lift limits are instead read from the template at each query.
    const LocomotorTemplateValues& v = values();
    m_closeEnoughDist = v.closeEnoughDist;
    if (v.isCloseEnoughDist3D)
        m_flags |= CLOSE_ENOUGH_DIST_3D;
    m_preferredHeight = v.preferredHeight;
    m_preferredHeightDamping = v.preferredHeightDamping;
    // Three draws in this order on every peer, also for a locomotor a save is about to fill.
    m_wanderAngle = getLogicRandomReal(-0.5235988f, 0.5235988f, __FILE__, __LINE__);
    // Drawn even when WanderLengthFactor is 0, so the number of random draws does not depend on
    // the template. With a factor of 1 the rate ends between about 0.063 and 0.094.
    const float rateDraw = getLogicRandomReal(0.8f, 1.2f, __FILE__, __LINE__);
    // A WanderLengthFactor of 0 would divide by zero: such a locomotor does not wander.
    m_wanderRate = v.wanderLengthFactor != 0.0f ? rateDraw / v.wanderLengthFactor * 0.07853982f : 0.0f;
    if (getLogicRandomInt(0, 1, __FILE__, __LINE__) == 1)
        m_flags |= WANDER_DIRECTION;
    m_nearGoalDeadline = currentFrame() + NEAR_GOAL_FRAMES;
}

// The order of the fields is the save format. A version 1 save has no near-goal deadline, so the
// one set by the constructor stays. The template is not written either: the locomotor must already
// have been made with the right one.
void Locomotor::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    if (version >= 2)
        xfer.xferUnsignedInt(m_nearGoalDeadline);
    xfer.xferCoord3D(m_maintainPos);
    xfer.xferReal(m_brakingFactor);
    xfer.xferReal(m_maxLift);
    xfer.xferReal(m_maxSpeed);
    xfer.xferReal(m_maxAccel);
    xfer.xferReal(m_maxBraking);
    xfer.xferReal(m_maxTurnRate);
    xfer.xferReal(m_closeEnoughDist);
    xfer.xferUnsignedInt(m_flags);
    xfer.xferReal(m_preferredHeight);
    xfer.xferReal(m_preferredHeightDamping);
    xfer.xferReal(m_wanderAngle);
    xfer.xferReal(m_wanderRate);
}

// The object's own limit can only lower the template's value, never raise it: with an own limit of
// 5, a template speed of 3 still gives 3. The acceleration, lift and braking queries work the same
// way.
float Locomotor::getMaxSpeedForCondition(BodyDamageType damage) const
{
    const LocomotorTemplateValues& v = values();
    return std::min(m_maxSpeed, isMovementDamaged(damage) ? v.maxSpeedDamaged : v.maxSpeed);
}

float Locomotor::getMaxTurnRateForCondition(BodyDamageType damage) const
{
    const LocomotorTemplateValues& v = values();
    const float rate = std::min(m_maxTurnRate, isMovementDamaged(damage) ? v.maxTurnRateDamaged : v.maxTurnRate);
    // Doubled after the minimum is taken, so an ultra-accurate object may turn faster than both
    // limits: an own limit of 0.05 against a template rate of 0.08 gives 0.1.
    return getFlag(ULTRA_ACCURATE) ? 2.0f * rate : rate;
}

float Locomotor::getMaxAccelerationForCondition(BodyDamageType damage) const
{
    const LocomotorTemplateValues& v = values();
    return std::min(m_maxAccel, isMovementDamaged(damage) ? v.accelerationDamaged : v.acceleration);
}

float Locomotor::getMaxLiftForCondition(BodyDamageType damage) const
{
    const LocomotorTemplateValues& v = values();
    return std::min(m_maxLift, isMovementDamaged(damage) ? v.liftDamaged : v.lift);
}

float Locomotor::getMaxBraking() const
{
    return std::min(m_maxBraking, values().braking);
}

void Locomotor::restartNearGoalTimer()
{
    m_nearGoalDeadline = currentFrame() + NEAR_GOAL_FRAMES;
}

// Distance needed to slow from the given speed to the template's minimum speed, as excess squared
// over twice the braking, plus a margin of 5 percent. Speed 5, minimum 1 and braking 0.4 give 16 /
// 0.4 * 0.5 * 1.05 = 21.
float Locomotor::stoppingDistance(float speed) const
{
    const float minSpeed = values().minSpeed;
    const float braking = std::fabs(getMaxBraking());
    // Without braking the object cannot plan a stop: no slowing down before the goal.
    if (speed <= minSpeed || braking <= 0.0f)
        return 0.0f;
    const float excess = speed - minSpeed;
    return excess * excess / braking * 0.5f * 1.05f;
}

// Pushes horizontally along the direction to change the speed by delta, but by no more than limit.
// The limit must carry the sign of delta, since it replaces the wanted force as it stands: with
// mass 50, delta -3 and limit -1 the force is -50.
void Locomotor::applyLimitedForce(PhysicsBehaviorInterface& physics, float delta, float limit, const Coord3D& direction)
{
    if (delta == 0.0f)
        return;
    const float mass = physics.totalMass();
    const float wanted = mass * delta;
    const float magnitude = std::fabs(wanted) < std::fabs(limit * mass) ? wanted : limit * mass;
    physics.applyDrivingForce({magnitude * direction.x, magnitude * direction.y, 0.0f});
}

// Turns the object toward the point by at most maxTurn and returns 0 when this call completes the
// turn, else 1 or -1 for the side it is still turning to. With maxTurn 0.1, an angle of 0.25 turns
// 0.1 and returns 1, while -0.05 is turned in full and returns 0. The optional output receives the
// angle before the turn.
int32_t Locomotor::turnTowards(Object& object, const Coord3D& point, float maxTurn, float* relativeAngle)
{
    // While braking the object turns about its own centre, so the turn does not shift its
    // position.
    const float offset = getFlag(IS_BRAKING) ? 0.0f : values().turnPivotOffset;
    const Coord3D position = *object.getPosition();
    const float facing = object.getOrientation();

    Coord3D pivot = position;
    if (offset != 0.0f) {
        const Coord3D* direction = object.facingDirection2D();
        const float reach = offset * object.getGeometryInfo().getBoundingCircleRadius();
        pivot.x += reach * direction->x;
        pivot.y += reach * direction->y;
        // A point on the pivot has no usable direction, so the object keeps its facing and counts
        // as turned.
        if (std::fabs(point.x - pivot.x) < 0.1f && std::fabs(point.y - pivot.y) < 0.1f) {
            if (relativeAngle != nullptr)
                *relativeAngle = 0.0f;
            return 0;
        }
    }

    const float relative = normalizeAngle(std::atan2(point.y - pivot.y, point.x - pivot.x) - facing);
    if (relativeAngle != nullptr)
        *relativeAngle = relative;
    int32_t result = 0;
    float turn = relative;
    if (relative > maxTurn) {
        turn = maxTurn;
        result = 1;
    } else if (relative < -maxTurn) {
        turn = -maxTurn;
        result = -1;
    }

    if (offset == 0.0f) {
        object.setFacingAngle(normalizeAngle(facing + turn));
        return result;
    }
    // Swing about the vertical axis through the pivot: pivot + R (p - pivot).
    Matrix3D swing;
    swing.Set_Z_Rotation(turn, Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 turnedPivot = swing.Rotate_Vector(Vector3(pivot.x, pivot.y, 0.0f));
    // Rotating about the origin moves the pivot, and this translation moves it back. For a pivot
    // at (10, 0) and a quarter turn, the rotated pivot is (0, 10), the translation is (10, -10)
    // and the pivot lands on (10, 0) again. The zero z keeps the height.
    swing.Set_Translation(Vector3(pivot.x - turnedPivot.X, pivot.y - turnedPivot.Y, 0.0f));
    object.setTransform(swing * *object.getTransformMatrix());
    return result;
}

// Aims at a point 1000 units away in the wanted direction, far enough that a pivot off the
// object's centre hardly changes the angle. The result goes to the physics as the turning
// direction.
void Locomotor::turnTowardsAngle(Object& object, PhysicsBehaviorInterface& physics, float angle, BodyDamageType damage)
{
    const Coord3D* position = object.getPosition();
    const Coord3D point{position->x + 1000.0f * std::cos(angle), position->y + 1000.0f * std::sin(angle), position->z};
    physics.setTurning(turnTowards(object, point, getMaxTurnRateForCondition(damage)));
}

// Drives the object for one frame: settles the braking flag, leaves an unusable cell if needed,
// handles a blocked object, runs the step for the appearance, then the height behavior, and at
// last slides a braking object onto the goal. The blocked argument is optional and works both
// ways: the caller sets it, and it is cleared here when the object may go on.
void Locomotor::driveTowards(Object& object, const Coord3D& goal, float onPathDistance, float desiredSpeed,
                             bool* blocked)
{
    // Makes the next holdPosition take a fresh spot instead of returning to the one held before
    // this move.
    clearFlags(MAINTAIN_POS_IS_VALID);
    const LocomotorTemplateValues& v = values();
    const BodyDamageType damage = locomotorDamageState(object);
    const float maxSpeed = getMaxSpeedForCondition(damage);

    // Far enough from the goal to stop in time: no braking. Without braking there is no stopping
    // distance to compare with.
    const float braking = getMaxBraking();
    // Speed squared over twice the braking: a top speed of 4 with braking 0.5 gives 16. It uses
    // the top speed, not the present one, so the flag is kept earlier than a slow object would
    // need.
    const float brakingDistance = braking > 0.0f ? maxSpeed / braking * maxSpeed * 0.5f : 0.0f;
    float d = onPathDistance;
    if (d > 10.0f && d > brakingDistance) {
        clearFlags(IS_BRAKING);
        m_brakingFactor = 1.0f;
    }

    PhysicsBehaviorInterface* physics = physicsOf(object);
    if (physics == nullptr || physics->isStunned())
        return;

    // Only for locomotors without the air surface. The escape applies forces itself, so it is
    // tried last, after the cell has proved unusable; when it pushes, that push replaces the drive
    // for this frame.
    if ((v.surfaces & LOCOMOTORSURFACE_AIR) == 0 && !getFlag(ALLOW_INVALID_POSITION)) {
        Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
        if (pathfinder != nullptr &&
            !pathfinder->isCellUsableForSurfaces(object.getLayer(), *this, *object.getPosition()) &&
            escapeInvalidCell(object, *physics))
            return;
    }

    const Coord3D position = *object.getPosition();
    const float dx = goal.x - position.x;
    const float dy = goal.y - position.y;
    const float straight = std::sqrt(dx * dx + dy * dy);
    // The path cannot be shorter than the straight line, so the larger distance is used. The
    // factor of two must be tested before d is overwritten: a path distance of 10 with 25 in a
    // straight line sets braking, even if it was cleared above.
    if (straight > d) {
        if (straight > 2.0f * d && !isProjectile(object))
            m_flags |= IS_BRAKING;
        d = straight;
    }

    const bool airborne = isSignificantlyAirborne(object);
    physics->applyDrivingForce({0.0f, 0.0f, 0.0f}); // keeps the driving-force window open
    const float speedLimit = std::min(maxSpeed, desiredSpeed);

    if (blocked != nullptr && *blocked) {
        // An object slower than it is allowed to go is released from the block, as is an airborne
        // one with the air surface.
        if (speedLimit > physics->speedMagnitude())
            *blocked = false;
        if (airborne && (v.surfaces & LOCOMOTORSURFACE_AIR) != 0)
            *blocked = false;
        if (*blocked) {
            physics->clampHorizontalSpeed(speedLimit);
            if (v.wanderWidthFactor == 0.0f) {
                // A blocked object that does not wander turns on the spot, and the block is lifted
                // once it faces the goal. A wandering one neither turns nor is released here.
                const int32_t turning = turnTowards(object, goal, getMaxTurnRateForCondition(damage));
                physics->setTurning(turning);
                *blocked = turning != 0;
            }
            applyZBehavior(object, physics, goal);
            return;
        }
    }

    if (v.appearance == LOCO_WINGS)
        clearFlags(IS_BRAKING);
    // Read before the status is renewed below, so the slide begins on the frame after braking was
    // first recorded.
    const bool wasBraking = object.testStatus(OBJECT_STATUS_IS_BRAKING);
    // Reset before the step, so a frame whose step is skipped in the air does not keep the turning
    // direction of the last one.
    physics->setTurning(0);

    if (!airborne || v.allowMotiveForceWhileAirborne) {
        runStep(object, *physics, goal, d, speedLimit, damage);
        if (v.appearance == LOCO_HOVER && TheTerrainLogic != nullptr) {
            static const int overWater = ModelConditionFlags::bitOf("OVER_WATER");
            // Read again because the step may have moved or turned the object. The model condition
            // is touched only when the water state changes.
            const Coord3D* now = object.getPosition();
            const bool water = TheTerrainLogic->isUnderwater(now->x, now->y, nullptr, nullptr);
            if (water != getFlag(OVER_WATER)) {
                setFlag(OVER_WATER, water);
                if (water)
                    object.setModelConditionState(overWater);
                else
                    object.clearModelConditionState(overWater);
            }
        }
    }

    applyZBehavior(object, physics, goal);
    object.setStatus(objectStatusBit(OBJECT_STATUS_IS_BRAKING), getFlag(IS_BRAKING));

    if (!wasBraking)
        return;
    // Braking: slide onto the goal, so the object arrives even at speed 0.
    Coord3D slid = *object.getPosition();
    if (isProjectile(object)) {
        // The status was just renewed from the flag; setting it again keeps a projectile braking
        // once it has begun, even if the flag was cleared this frame.
        object.setStatus(objectStatusBit(OBJECT_STATUS_IS_BRAKING), true);
        const Coord3D to{goal.x - slid.x, goal.y - slid.y, goal.z - slid.z};
        const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        if (distance <= 0.001f)
            return;
        // Covers at least a third of a unit but never passes the goal: at speed 0 a distance of 5
        // takes 15 frames, and at speed 4 a distance of 2.5 is closed at once.
        const float step = std::min(distance, std::max(1.0f / 3.0f, physics->speedMagnitude()));
        slid.x += to.x / distance * step;
        slid.y += to.y / distance * step;
        slid.z += to.z / distance * step;
    } else {
        const float tx = goal.x - slid.x;
        const float ty = goal.y - slid.y;
        const float distance = std::sqrt(tx * tx + ty * ty);
        if (distance <= 0.001f)
            return;
        // The same step in the plane only, leaving the height to applyZBehavior. The absolute
        // value lets an object that moves backwards slide at its real pace.
        const float step = std::min(distance, std::max(1.0f / 3.0f, std::fabs(physics->signedForwardSpeed())));
        slid.x += tx / distance * step;
        slid.y += ty / distance * step;
    }
    object.setPosition(slid);
}

// Turns toward a direction without a goal. An object with a minimum speed has to keep moving, so
// it is driven to a point ahead; one without turns where it is and only has its height maintained.
void Locomotor::driveTowardsAngle(Object& object, float angle)
{
    clearFlags(MAINTAIN_POS_IS_VALID);
    PhysicsBehaviorInterface* physics = physicsOf(object);
    if (m_template == nullptr || physics == nullptr || physics->isStunned())
        return;
    const BodyDamageType damage = locomotorDamageState(object);
    const float minSpeed = values().minSpeed;
    if (minSpeed > 0.0f) {
        if (m_inStep) {
            // Driving from inside a step would run the step again without end: only turn.
            turnTowardsAngle(object, *physics, angle, damage);
            return;
        }
        const Coord3D* position = object.getPosition();
        // Two frames of travel at minimum speed: with 3 and an angle of 0 the point lies 6 units
        // along x.
        const Coord3D ahead{position->x + 2.0f * minSpeed * std::cos(angle),
                            position->y + 2.0f * minSpeed * std::sin(angle), position->z};
        bool blocked = false;
        driveTowards(object, ahead, BIG_LIMIT, minSpeed, &blocked);
        return;
    }
    turnTowardsAngle(object, *physics, angle, damage);
    const Coord3D here = *object.getPosition();
    applyZBehavior(object, physics, here);
}

// Keeps the object at a spot that the first call records and later calls reuse until a drive call
// clears the flag. The near-goal deadline is pushed on each time, so it does not run out while
// holding. Walkers, climbers and ground vehicles return the answer of the height behavior; the
// other kinds return true.
bool Locomotor::holdPosition(Object& object)
{
    if (!getFlag(MAINTAIN_POS_IS_VALID)) {
        m_maintainPos = *object.getPosition();
        m_flags |= MAINTAIN_POS_IS_VALID;
    }
    m_nearGoalDeadline = currentFrame() + NEAR_GOAL_FRAMES;
    clearFlags(IS_BRAKING);

    PhysicsBehaviorInterface* physics = physicsOf(object);
    if (physics == nullptr)
        return true;
    const LocomotorTemplateValues& v = values();
    const Coord3D hold = m_maintainPos;

    auto standStill = [&] {
        physics->setTurning(0);
        // Speed is removed only while a driving force is active, so motion from other causes is
        // not stopped here.
        if (physics->isDrivingForceActive())
            physics->clampHorizontalSpeed(0.0f);
        return applyZBehavior(object, physics, hold);
    };

    switch (v.appearance) {
    case LOCO_LEGS_TWO:
    case LOCO_CLIMBER:
    case LOCO_WHEELS_FOUR:
    case LOCO_TREADS:
    case LOCO_MOTORCYCLE: return standStill();
    case LOCO_HOVER:
        physics->setTurning(0);
        if (physics->isDrivingForceActive()) {
            // The tiny floor keeps the tolerance above zero, so a hovering object at rest gets no
            // force. With a minimum speed of 2 the forward speeds from 0 to 4 are left alone,
            // while 5 gives a delta of -3 and brakes.
            const float keep = std::max(1.0e-10f, v.minSpeed);
            const float delta = keep - physics->signedForwardSpeed();
            if (std::fabs(delta) > keep)
                applyLimitedForce(*physics, delta,
                                  delta > 0.0f ? getMaxAccelerationForCondition(locomotorDamageState(object))
                                               : -getMaxBraking(),
                                  *object.facingDirection2D());
        }
        break;
    // The position held is the goal at distance 0, with the minimum speed as limit. This does not
    // go through runStep, so the call itself does not set m_inStep.
    case LOCO_THRUST: stepThrust(object, *physics, hold, 0.0f, v.minSpeed, locomotorDamageState(object)); break;
    case LOCO_WINGS: circleAround(object, *physics, locomotorDamageState(object)); break;
    default: standStill(); break;
    }
    applyZBehavior(object, physics, hold);
    return true;
}

// Pushes an object out of a cell it cannot use and returns true if it did; false lets driveTowards
// go on as usual. Dozers are never pushed.
bool Locomotor::escapeInvalidCell(Object& object, PhysicsBehaviorInterface& physics)
{
    static const KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    if (object.hasKindOf(dozer))
        return false;
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    if (pathfinder == nullptr)
        return false;
    const Coord3D position = *object.getPosition();
    float a = 0.0f;
    float b = 0.0f;
    // Probes a 3 by 3 grid spaced 10 units apart, and each unusable point pushes away from its
    // side. If the three points at +x are unusable, a is -3 and b is 0, since the upper and lower
    // ones cancel, and the push is -0.6 times the mass along x.
    for (float ox : {-10.0f, 0.0f, 10.0f}) {
        for (float oy : {-10.0f, 0.0f, 10.0f}) {
            const Coord3D probe{position.x + ox, position.y + oy, position.z};
            if (!pathfinder->isCellUsableForSurfaces(object.getLayer(), *this, probe)) {
                a -= sign(ox);
                b -= sign(oy);
            }
        }
    }
    // Usable or unusable points all around cancel out and give no direction. Leaving here also
    // keeps the length below from being zero.
    if (a == 0.0f && b == 0.0f)
        return false;
    const float mass = physics.totalMass();
    const Coord3D push{mass * a / 5.0f, mass * b / 5.0f, 0.0f};
    const float length = std::sqrt(a * a + b * b);
    const Coord3D n{a / length, b / length, 0.0f};
    const Coord3D velocity = physics.getVelocity();
    // Speed along the way out: positive when leaving, negative when moving further in.
    const float along = n.x * velocity.x + n.y * velocity.y;
    if (along > 0.25f)
        return false; // already leaving fast enough
    if (along < 0.0f) {
        const float cancel = mass * std::sqrt(-along);
        physics.applyDrivingForce({cancel * n.x, cancel * n.y, 0.0f});
    }
    physics.applyDrivingForce(push);
    return true;
}

// Copies the template's friction and ground settings to the physics. The extra 0.5 for
// ULTRA_ACCURATE is read at the time of the call, so a change of that flag counts from the next
// call.
void Locomotor::applyPhysicsOptions(Object& object) const
{
    PhysicsBehaviorInterface* physics = physicsOf(object);
    if (physics == nullptr)
        return;
    const LocomotorTemplateValues& v = values();
    physics->setExtraFriction(v.extra2DFriction + (getFlag(ULTRA_ACCURATE) ? 0.5f : 0.0f));
    physics->setAllowAirborneFriction(v.apply2DFrictionWhenAirborne);
    physics->setStickToGround(v.stickToGround);
}

void Locomotor::runStep(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d,
                        float speedLimit, BodyDamageType damage)
{
    // Marks the step for driveTowardsAngle until it ends, also when it throws.
    struct StepMark {
        bool& inStep;
        bool outer;
        // Only the mark that found the flag clear resets it, so a nested step cannot end the outer
        // one's mark early.
        explicit StepMark(bool& flag) : inStep(flag), outer(!flag) { inStep = true; }
        ~StepMark()
        {
            if (outer)
                inStep = false;
        }
    } mark(m_inStep);
    // Hover and wings have no case of their own and take the generic step.
    switch (values().appearance) {
    case LOCO_LEGS_TWO: stepLegs(object, physics, goal, d, speedLimit, damage); break;
    case LOCO_WHEELS_FOUR:
    case LOCO_MOTORCYCLE: stepWheels(object, physics, goal, d, speedLimit, damage); break;
    case LOCO_TREADS: stepTreads(object, physics, goal, d, speedLimit, damage); break;
    case LOCO_THRUST: stepThrust(object, physics, goal, d, speedLimit, damage); break;
    case LOCO_CLIMBER: stepClimber(object, physics, goal, d, speedLimit, damage); break;
    default: stepGeneric(object, physics, goal, d, speedLimit, damage); break;
    }
}
