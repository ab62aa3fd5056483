// The client physics of a drawable: small spring models that tilt, turn and lift a vehicle's render
// transform from its locomotor's look, its physics module and the terrain under it. Client-side
// only: the state lives in the drawable's DrawableLocoInfo, the random bounces and bumps draw from
// the client generator, and nothing here is read by the simulation.
#include "GameEngine/GameClient/Drawable/Drawable.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI_8 = 0.3926991f;
// The small forward kick, about 1.4 degrees per call, that physicsTreads adds to the pitch rate as
// a vehicle comes off something it overlapped.
constexpr float PI_128 = 0.024543693f;
constexpr float TINY = 1e-20f;

// What the models read of the object each frame.
struct Motion {
    float c = 1.0f; // cos of the facing
    float s = 0.0f; // sin of the facing
    Coord3D velocity{};
    Coord3D acceleration{};
    float speed = 0.0f;
    float forwardSpeed = 0.0f;
    int32_t turning = 0;
    bool driving = false;
    float topSpeed = 0.0f;
    // Straight up, so both tilt targets are 0 when motionOf finds no terrain to ask.
    Coord3D normal{0.0f, 0.0f, 1.0f};
    float majorRadius = 0.0f;
    float minorRadius = 0.0f;
    const PhysicsBehaviorInterface* physics = nullptr;
};

// Gathers one frame's inputs. Without a physics module the velocities, speeds and turning stay 0
// and driving stays false, so accelerationKick and randomBounce do nothing. A body's damage state
// lowers or raises topSpeed through the locomotor; an object without a body counts as pristine.
Motion motionOf(const Object& object, const Locomotor& locomotor)
{
    Motion m;
    const Coord3D* facing = object.facingDirection2D();
    m.c = facing->x;
    m.s = facing->y;
    m.physics = physicsOf(object);
    if (m.physics != nullptr) {
        m.velocity = m.physics->getVelocity();
        m.acceleration = m.physics->getAcceleration();
        m.speed = m.physics->speedMagnitude();
        m.forwardSpeed = m.physics->signedForwardSpeed();
        m.turning = m.physics->getTurning();
        m.driving = m.physics->isDrivingForceActive();
    }
    const BodyModuleInterface* body = object.getBodyModule();
    m.topSpeed = locomotor.getMaxSpeedForCondition(body != nullptr ? body->getDamageState() : BODY_PRISTINE);
    const Coord3D* position = object.getPosition();
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->getLayerHeight(position->x, position->y, object.getLayer(), &m.normal, true);
    m.majorRadius = object.getGeometryInfo().getMajorRadius();
    m.minorRadius = object.getGeometryInfo().getMinorRadius();
    return m;
}

// The part of the ground normal along the facing, scaled linearly to an angle. Facing +x (c 1, s
// 0) with n.x 0.1 gives 0.157: the ground falls away ahead, and a positive pitch dips the nose.
// Level ground gives 0.
float pitchTarget(const Motion& m, const Coord3D& n)
{
    return (n.y * m.s + n.x * m.c) * HALF_PI;
}

// The same for the sideways part of the normal. A positive result means the ground falls toward
// the transform's second axis, the side that a positive roll lowers.
float rollTarget(const Motion& m, const Coord3D& n)
{
    return (n.y * m.c - n.x * m.s) * HALF_PI;
}

// r = r - c x r - (x - t) x k.
void springStep(float& rate, float value, float stiffness, float damping, float target = 0.0f)
{
    // Changes the rate alone; the caller must then add the rate to the angle. With rate 0, value
    // 0.2, target 0, stiffness 0.1 and damping 0.5 the new rate is -0.02, which pulls the value
    // back. There is no time step in it, so one call is one frame.
    rate = rate - damping * rate - (value - target) * stiffness;
}

// The second pair of springs, which holds the lean from speeding up, braking and cornering. It has
// no target and so settles at 0; the ground's slope is followed by pitch and roll instead, and the
// drawn tilt is the sum of both pairs.
void accelerationSprings(DrawableLocoInfo& info, const LocomotorTemplateValues& v)
{
    springStep(info.accelerationPitchRate, info.accelerationPitch, v.pitchStiffness, v.pitchDamping);
    info.accelerationPitch += info.accelerationPitchRate;
    springStep(info.accelerationRollRate, info.accelerationRoll, v.rollStiffness, v.rollDamping);
    info.accelerationRoll += info.accelerationRollRate;
}

// Adds the ground springs' rates to their angles, scaled by uniformAxialDamping. At 0 the rates
// still change but pitch and roll do not follow them.
void axialStep(DrawableLocoInfo& info, const LocomotorTemplateValues& v)
{
    info.pitch += v.uniformAxialDamping * info.pitchRate;
    info.roll += v.uniformAxialDamping * info.rollRate;
}

// Turns the acceleration into the facing's frame and takes it off the rates, so speeding up lifts
// the nose. With 0.5 along the facing and a coefficient of 0.2 the pitch rate drops by 0.1. The
// callers run it after they have read the output tilt, so a kick shows from the next frame.
void accelerationKick(DrawableLocoInfo& info, const LocomotorTemplateValues& v, const Motion& m)
{
    if (!m.driving)
        return;
    const Coord3D& a = m.acceleration;
    info.accelerationPitchRate -= (m.s * a.y + m.c * a.x) * v.forwardAccelCoef;
    info.accelerationRollRate -= (m.c * a.y - m.s * a.x) * v.lateralAccelCoef;
}

// Both tilts within [-AccelerationPitchLimit, DecelerationPitchLimit].
void limits(DrawableLocoInfo& info, const LocomotorTemplateValues& v)
{
    // The std::max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With limits 0.1 and 0.05 a tilt of 0.2 becomes 0.05 and one of -0.2 becomes -0.1.
    info.accelerationPitch =
        std::clamp(info.accelerationPitch, -v.accelPitchLimit, std::max(-v.accelPitchLimit, v.decelPitchLimit));
    info.accelerationRoll =
        std::clamp(info.accelerationRoll, -v.accelPitchLimit, std::max(-v.accelPitchLimit, v.decelPitchLimit));
}

void randomBounce(DrawableLocoInfo& info, const LocomotorTemplateValues& v, const Motion& m)
{
    // The first test also guards the division below; the second leaves a vehicle at a tenth of its
    // top speed or less without bounces.
    if (m.topSpeed <= 0.0f || m.speed <= m.topSpeed / 10.0f)
        return;
    const float b = m.speed / m.topSpeed * v.bounceKick;
    // A new bounce waits until the last has nearly died out, so kicks do not pile up. At half
    // speed with bounceKick 0.1, b is 0.05: the pitch rate must be under 0.0125 and the roll rate
    // under 0.00625.
    if (!(b * 0.25f > std::fabs(info.pitchRate) && b * 0.125f > std::fabs(info.rollRate)))
        return;
    // The four values give the four sign pairs: 0 is pitch down and roll down, 1 pitch up and roll
    // down, 2 pitch down and roll up, 3 both up, where up means a higher rate. Roll gets half the
    // kick.
    const int k = getClientRandomInt(0, 3);
    info.pitchRate += (k == 0 || k == 2) ? -b : b;
    info.rollRate += (k == 0 || k == 1) ? -b / 2.0f : b / 2.0f;
}

float heightFactor(float outputPitch, float target)
{
    const float d = std::fabs(outputPitch - target);
    // The divisor for the lift. Up to PI_8 off the target it is 4; past that it shrinks, so a
    // steep tilt lifts the body more. The two branches meet: at d = PI_8 the formula also gives
    // HALF_PI / PI_8 = 4, and at d = HALF_PI it gives 1.75. The division is reached with d above
    // PI_8, so d is not 0.
    return d > PI_8 ? (d - PI_8 + HALF_PI) / d : 4.0f;
}

// Half way toward a lower target, at once to a higher one.
void moveWheel(float& wheel, float target)
{
    // Lower means further extended. From 0 toward -1 a wheel goes to -0.5, then -0.75, but a
    // target of 0 brings it back in one call, so ground pushing up is not lagged.
    if (target < wheel)
        wheel += (target - wheel) * 0.5f;
    else
        wheel = target;
}

void steer(DrawableLocoInfo& info, const LocomotorTemplateValues& v, const Motion& m)
{
    float target = m.turning < 0 ? -v.wheelTurnAngle : (m.turning > 0 ? v.wheelTurnAngle : 0.0f);
    // In reverse the wheels point the other way for the same turn.
    if (m.forwardSpeed < 0.0f)
        target = -target;
    // Closes a tenth of the gap per call: from 0 toward 0.5 the angle goes to 0.05, then 0.095.
    info.frontWheelAngle += (target - info.frontWheelAngle) / 10.0f;
}

// The front and rear suspension terms of a pitch offset hp.
void pitchTerms(float hp, float& front, float& rear)
{
    // The end that hangs away from the ground drops by 0.75 of hp and the other rises by 0.25. For
    // hp -1 (nose high) front is -0.75 and rear 0.25; for hp 1 front is 0.25 and rear -0.75.
    if (hp < 0.0f) {
        front = (hp / 3.0f + hp / 2.0f) * 0.9f;
        rear = hp / 4.0f - hp / 2.0f;
    } else {
        front = hp / 2.0f - hp / 4.0f;
        rear = (-hp / 2.0f - hp / 3.0f) * 0.9f;
    }
}

void airborneCount(DrawableLocoInfo& info, const LocomotorTemplateValues& v)
{
    if (!v.hasSuspension)
        return;
    info.previousAirborneFrames = 0;
    info.airborneFrames += 1;
}

void landedCount(DrawableLocoInfo& info)
{
    // The first grounded call moves the length of the jump here; a second one in a row sets it to
    // 0 again. The copy must come before the reset.
    info.previousAirborneFrames = info.airborneFrames;
    info.airborneFrames = 0;
}

// Makes tiny values an exact 0, which the == 0 tests in applyClientPhysics rely on to skip the
// turn.
float clean(float value)
{
    return std::fabs(value) < TINY ? 0.0f : value;
}

} // namespace

DrawableLocoInfo& Drawable::ensureLocoInfo()
{
    // Made on first use. Until then the pointer stays null, and the drawable's save records that
    // the client physics is absent.
    if (m_locoInfo == nullptr)
        m_locoInfo = std::make_unique<DrawableLocoInfo>();
    return *m_locoInfo;
}

// Runs the model for the locomotor's appearance and applies its result to the transform. Each call
// moves the springs on by one step, so call it once per drawn frame. On an early return the
// transform is left as it came and the model's state stands still.
void Drawable::applyClientPhysics(Matrix3D& transform)
{
    if (m_object == nullptr || m_object->isDisabledByType(DISABLED_HELD))
        return;
    if (TheWritableGlobalData == nullptr || !TheWritableGlobalData->showClientPhysics)
        return;
    if (TheGameClient != nullptr && TheGameClient->isTimeHeld())
        return;
    const AIUpdateInterface* ai = m_object->getAI();
    const Locomotor* locomotor = ai != nullptr ? ai->getCurLocomotor() : nullptr;
    if (locomotor == nullptr)
        return;

    // A model may leave some fields unwritten, and an appearance without a case writes none; those
    // keep PhysicsXform's own initial values.
    PhysicsXform out;
    switch (locomotor->values().appearance) {
    case LOCO_WHEELS_FOUR: physicsFourWheels(*locomotor, out); break;
    case LOCO_TREADS: physicsTreads(*locomotor, out); break;
    case LOCO_HOVER:
    case LOCO_WINGS: physicsHoverOrWings(*locomotor, out); break;
    case LOCO_THRUST: physicsThrust(*locomotor, out); break;
    case LOCO_MOTORCYCLE: physicsMotorcycle(*locomotor, out); break;
    default: break;
    }
    const float pitch = clean(out.pitch);
    const float roll = clean(out.roll);
    const float yaw = clean(out.yaw);
    const float height = clean(out.height);

    // The rotation's columns c0, c1, c2; the height moves along c2.
    Vector3 c0(transform[0][0], transform[1][0], transform[2][0]);
    Vector3 c1(transform[0][1], transform[1][1], transform[2][1]);
    Vector3 c2(transform[0][2], transform[1][2], transform[2][2]);
    if (height != 0.0f) {
        const Vector3 at = transform.Get_Translation();
        // c2 was read before any tilt, so the lift follows the up axis of the incoming transform,
        // not the world's z on a slope and not the tilted body's.
        transform.Set_Translation(Vector3(at.X + c2.X * height, at.Y + c2.Y * height, at.Z + c2.Z * height));
    }
    if (pitch == 0.0f && roll == 0.0f && yaw == 0.0f)
        return;
    const float cp = GameMath::cos(pitch), sp = GameMath::sin(pitch);
    // Pitch turns about c1, roll about the pitched forward axis p0, yaw about the resulting up
    // axis r2. Each step uses the axes left by the one before, so the order cannot be changed
    // freely. From an identity rotation, pitch 0.1 gives p0 = (0.995, 0, -0.0998), a dipped nose.
    const Vector3 p0 = c0 * cp - c2 * sp;
    const Vector3 p2 = c2 * cp + c0 * sp;
    const float cr = GameMath::cos(roll), sr = GameMath::sin(roll);
    const Vector3 r2 = p2 * cr + c1 * sr;
    const Vector3 r1 = c1 * cr - p2 * sr;
    const float cy = GameMath::cos(yaw), sy = GameMath::sin(yaw);
    const Vector3 y0 = p0 * cy + r1 * sy;
    const Vector3 y1 = r1 * cy - p0 * sy;
    const Vector3 columns[3] = {y0, y1, r2};
    // Writes the three rotation columns; the fourth, the translation set above, is left alone.
    for (int column = 0; column < 3; ++column) {
        transform[0][column] = columns[column].X;
        transform[1][column] = columns[column].Y;
        transform[2][column] = columns[column].Z;
    }
}

void Drawable::physicsFourWheels(const Locomotor& locomotor, PhysicsXform& out)
{
    DrawableLocoInfo& info = ensureLocoInfo();
    if (m_object == nullptr)
        return;
    const LocomotorTemplateValues& v = locomotor.values();
    const Motion m = motionOf(*m_object, locomotor);
    const float P = pitchTarget(m, m.normal);
    const float R = rollTarget(m, m.normal);

    // In the air the springs, the kick and the steering stand still. The rear wheels move and the
    // height is written, but no tilt is.
    if (m_object->isSignificantlyAirborne()) {
        airborneCount(info, v);
        const float toward =
            m_object->getHeightAboveTerrain() > -v.maximumWheelExtension ? v.maximumWheelExtension : 0.0f;
        // maximumWheelExtension is used as a negative offset. At -2 and 3 above the terrain the
        // wheel heads for -2, reaching -1 and then -1.5 from 0; at a height of 1 it heads back to
        // 0.
        info.rearLeftWheel += (toward - info.rearLeftWheel) * 0.5f;
        info.rearRightWheel += (toward - info.rearRightWheel) * 0.5f;
        out.height = std::fabs(GameMath::sin(info.accelerationPitch + info.pitch - P) * m.majorRadius) * 0.25f +
                     std::fabs(GameMath::sin(info.accelerationRoll + info.roll - R) * m.minorRadius) * 0.25f;
        return;
    }

    // Comes before the springs so that the kick is in this frame's angles.
    randomBounce(info, v, m);
    springStep(info.pitchRate, info.pitch, v.pitchStiffness, v.pitchDamping, P);
    // Halves a nose-down swing, so the nose drops more slowly than it rises.
    if (info.pitchRate > 0.0f)
        info.pitchRate *= 0.5f;
    springStep(info.rollRate, info.roll, v.rollStiffness, v.rollDamping, R);
    axialStep(info, v);
    accelerationSprings(info, v);
    // Read before the kick and the clamp below, which therefore shape the next frame's tilt.
    out.pitch = info.accelerationPitch + info.pitch;
    out.roll = info.accelerationRoll + info.roll;
    accelerationKick(info, v, m);
    limits(info, v);

    // How far the tilt moves the vehicle's end off the slope: 0.1 off the target with a radius of
    // 20 gives about 2, and with the divisor 4 that lifts the body by 0.5.
    const float hp = GameMath::sin(out.pitch - P) * m.majorRadius;
    const float hr = GameMath::sin(out.roll - R) * m.minorRadius;
    if (v.hasSuspension) {
        landedCount(info);
        steer(info, v, m);
        float front = 0.0f, rear = 0.0f;
        pitchTerms(hp, front, rear);
        // The sideways split mirrors pitchTerms. For hr 1 the right wheels get -0.75 and the left
        // 0.25; for hr -1 the right get 0.25 and the left -0.75. Each is added to the front or
        // rear term.
        const float s = (hr / 3.0f + hr / 2.0f) * 0.9f;
        float frontRight = 0.0f, rearRight = 0.0f, left = 0.0f;
        if (hr > 0.0f) {
            frontRight = front - s;
            rearRight = rear - s;
            left = hr / 2.0f - hr / 4.0f;
        } else {
            frontRight = front + hr / 4.0f - hr / 2.0f;
            rearRight = rear + hr / 4.0f - hr / 2.0f;
            left = s;
        }
        moveWheel(info.frontLeftWheel, left + front);
        moveWheel(info.frontRightWheel, frontRight);
        moveWheel(info.rearLeftWheel, left + rear);
        moveWheel(info.rearRightWheel, rearRight);
        // Bounds the drop alone; upward travel has no limit here.
        for (float* wheel : {&info.frontLeftWheel, &info.frontRightWheel, &info.rearLeftWheel, &info.rearRightWheel})
            if (*wheel < v.maximumWheelExtension)
                *wheel = v.maximumWheelExtension;
    }
    const float q = heightFactor(out.pitch, P);
    out.height = std::fabs(hp) / q + std::fabs(hr) / q;
}

void Drawable::physicsMotorcycle(const Locomotor& locomotor, PhysicsXform& out)
{
    DrawableLocoInfo& info = ensureLocoInfo();
    if (m_object == nullptr)
        return;
    const LocomotorTemplateValues& v = locomotor.values();
    const Motion m = motionOf(*m_object, locomotor);
    const float P = pitchTarget(m, m.normal);
    const float R = rollTarget(m, m.normal);
    const bool airborne = m_object->isSignificantlyAirborne();

    if (airborne) {
        airborneCount(info, v);
        const float toward =
            m_object->getHeightAboveTerrain() > -v.maximumWheelExtension ? v.maximumWheelExtension : 0.0f;
        info.rearLeftWheel += (toward - info.rearLeftWheel) * 0.5f;
        // The two sides are kept equal, since a motorcycle's front and rear each move as one
        // wheel.
        info.rearRightWheel = info.rearLeftWheel;
        // Uses the angles from before this call's spring step. The block at the end leaves this
        // height in place while airborne.
        out.height = std::fabs(GameMath::sin(info.accelerationPitch + info.pitch - P) * m.majorRadius) * 0.25f;
        // No target in the air, so the bike swings back toward level, while on the ground the
        // springs follow the slope.
        springStep(info.pitchRate, info.pitch, v.pitchStiffness, v.pitchDamping);
        springStep(info.rollRate, info.roll, v.rollStiffness, v.rollDamping);
    } else {
        randomBounce(info, v, m);
        springStep(info.pitchRate, info.pitch, v.pitchStiffness, v.pitchDamping, P);
        springStep(info.rollRate, info.roll, v.rollStiffness, v.rollDamping, R);
    }

    axialStep(info, v);
    accelerationSprings(info, v);
    out.pitch = info.accelerationPitch + info.pitch;
    // The model's own roll (accelerationRoll + roll) is not handed on: the bike is drawn upright.
    accelerationKick(info, v, m);
    limits(info, v);

    const float hp = GameMath::sin(out.pitch - P) * m.majorRadius;
    // No radius yet: it is applied where the height is worked out. As out.roll is not set by this
    // model, hr depends on the ground's roll target and not on the roll springs.
    const float hr = GameMath::sin(out.roll - R);
    if (v.hasSuspension) {
        landedCount(info);
        steer(info, v, m);
        float front = 0.0f, rear = 0.0f;
        pitchTerms(hp, front, rear);
        moveWheel(info.frontLeftWheel, front);
        info.frontRightWheel = info.frontLeftWheel;
        moveWheel(info.rearLeftWheel, rear);
        info.rearRightWheel = info.rearLeftWheel;
        if (info.frontLeftWheel < v.maximumWheelExtension)
            info.frontLeftWheel = info.frontRightWheel = v.maximumWheelExtension;
        if (info.rearLeftWheel < v.maximumWheelExtension)
            info.rearLeftWheel = info.rearRightWheel = v.maximumWheelExtension;
    }
    if (!airborne) {
        const float q = heightFactor(out.pitch, P);
        out.height = std::fabs(hr * m.minorRadius) / q + std::fabs(hp) / q;
    }
}

void Drawable::physicsTreads(const Locomotor& locomotor, PhysicsXform& out)
{
    DrawableLocoInfo& info = ensureLocoInfo();
    if (m_object == nullptr)
        return;
    const LocomotorTemplateValues& v = locomotor.values();
    const Motion m = motionOf(*m_object, locomotor);
    // Starts as the terrain's normal and is replaced when the vehicle is far enough onto another
    // object, so the same springs can climb it.
    Coord3D bumpNormal = m.normal;
    float h = 0.0f;

    // The names are looked up once, on the first call, and the bits kept for all vehicles.
    static const KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
    static const KindOfType lowOverlappable = KindOfMaskType::bitOf("LOW_OVERLAPPABLE");
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    const Object* overlapped = nullptr;
    if (m.physics != nullptr && m.physics->getCurrentOverlap() != INVALID_ID && TheGameLogic != nullptr)
        overlapped = TheGameLogic->findObjectByID(m.physics->getCurrentOverlap());
    // Shrubbery counts as no overlap at all, so it neither lifts nor tilts the vehicle.
    if (overlapped != nullptr && overlapped->hasKindOf(shrubbery))
        overlapped = nullptr;

    if (overlapped != nullptr) {
        const Coord3D* here = m_object->getPosition();
        const Coord3D* there = overlapped->getPosition();
        const float dx = there->x - here->x;
        const float dy = there->y - here->y;
        const float d = GameMath::sqrt(dx * dx + dy * dy);
        // The climb starts within 0.8 of the summed radii. For radii 10 and 5, u is 12: at d = 9
        // the depth w is 0.25, at d = 3 it is 0.75. As d is not negative, d < u also means u is
        // above 0 for the division.
        const float u = (m_object->getGeometryInfo().getBoundingCircleRadius() +
                         overlapped->getGeometryInfo().getBoundingCircleRadius()) *
                        0.8f;
        if (d < u) {
            const float w = std::clamp(1.0f - d / u, 0.0f, 1.0f);
            // The jitter grows with the square of the ground speed and stops at 0.5: speed 0.2
            // gives 0.2, and a standing vehicle gets none.
            const float mm = std::min(0.5f, 5.0f * (m.velocity.x * m.velocity.x + m.velocity.y * m.velocity.y));
            const GeometryInfo& geometry = overlapped->getGeometryInfo();
            h = geometry.getGeomType() == GEOMETRY_SPHERE ? geometry.getMajorRadius() : geometry.getHeight();
            const BodyModuleInterface* body = overlapped->getBodyModule();
            // Infantry, low objects and bodies crushed at both ends give a fixed small bump in
            // place of their real height.
            const bool soft = overlapped->hasKindOf(lowOverlappable) || overlapped->hasKindOf(infantry) ||
                              (body != nullptr && body->isFrontCrushed() && body->isBackCrushed());
            if (soft)
                h = 0.5f;
            const float r1 = getClientRandomReal(-mm, mm);
            const float r2 = getClientRandomReal(-mm, mm);
            Vector3 b(r1, r2, 1.0f);
            b.Normalize();
            if (w < 0.5f && !soft && d > 0.0f) {
                // The lift ramps up over the outer half: with h 8 and w 0.25 it is 4, and it nears
                // the full 8 as w nears 0.5, where the other branch takes over without a jump.
                h = 2.0f * h * w;
                const Vector3 a(dx / d, dy / d, 0.2f);
                // The double cross product keeps the part of b at right angles to a, the normal of
                // a ramp rising toward the object. With a = (1, 0, 0.2) and b straight up, n is
                // about (-0.196, 0, 0.981); facing +x, that is a pitch target of about -0.31, nose
                // up.
                Vector3 n = Vector3::Cross_Product(Vector3::Cross_Product(a, b), a);
                n.Normalize();
                bumpNormal = Coord3D{n.X, n.Y, n.Z};
            } else {
                bumpNormal = Coord3D{b.X, b.Y, b.Z};
            }
        }
    }

    const float P = pitchTarget(m, bumpNormal);
    const float R = rollTarget(m, bumpNormal);
    // Just off an object and still raised: tip the nose down.
    if (overlapped == nullptr && m.physics != nullptr && m.physics->getPreviousOverlap() != INVALID_ID &&
        info.bumpHeight > 0.0f)
        info.pitchRate += PI_128;
    // While the hull drops after leaving an object the ground springs are skipped, so the rates
    // are kept and axialStep goes on turning the body with them. They take hold again once
    // bumpHeight is back at 0.
    if (overlapped != nullptr || info.bumpHeight <= 0.0f) {
        springStep(info.pitchRate, info.pitch, v.pitchStiffness, v.pitchDamping, P);
        if (info.pitchRate > 0.0f)
            info.pitchRate *= 0.5f;
        springStep(info.rollRate, info.roll, v.rollStiffness, v.rollDamping, R);
    }
    axialStep(info, v);
    accelerationSprings(info, v);
    out.pitch = info.accelerationPitch + info.pitch;
    out.roll = info.accelerationRoll + info.roll;
    accelerationKick(info, v, m);
    limits(info, v);

    // A higher bump lifts the hull at once and cancels any fall, which also holds it up while it
    // stays on the object.
    if (h > info.bumpHeight) {
        info.bumpHeight = h;
        info.bumpVelocity = 0.0f;
    }
    // The height before this frame's fall is the one drawn, at half size. After a bump of 1 with
    // nothing under it, out.height goes 0.5, 0.4, 0.2, 0 as the fall speeds up by 0.2 a frame.
    const float b0 = info.bumpHeight;
    if (b0 > 0.0f) {
        info.bumpVelocity -= 0.2f;
        info.bumpHeight += info.bumpVelocity;
    }
    if (info.bumpHeight <= 0.0f) {
        info.bumpHeight = 0.0f;
        info.bumpVelocity = 0.0f;
    }
    out.height = b0 * 0.5f;
}

void Drawable::physicsHoverOrWings(const Locomotor& locomotor, PhysicsXform& out)
{
    DrawableLocoInfo& info = ensureLocoInfo();
    if (m_object == nullptr)
        return;
    const LocomotorTemplateValues& v = locomotor.values();
    const Motion m = motionOf(*m_object, locomotor);
    // No target: these models level out whatever the ground's slope.
    springStep(info.pitchRate, info.pitch, v.pitchStiffness, v.pitchDamping);
    springStep(info.rollRate, info.roll, v.rollStiffness, v.rollDamping);
    axialStep(info, v);
    accelerationSprings(info, v);
    out.pitch = info.accelerationPitch + info.pitch;
    out.roll = info.accelerationRoll + info.roll;
    if (m.driving) {
        const Coord3D& vel = m.velocity;
        // Climbing lifts the nose by a share of the climb angle: rising 1 for 10 forward with a
        // coefficient of 0.5 takes about 0.05 off the pitch. This goes into the angle itself on
        // each driven frame, and the springs pull against it.
        if (v.pitchByZVelCoef != 0.0f && std::fabs(vel.z) > 0.001f)
            info.pitch -= GameMath::atan2(vel.z, GameMath::sqrt(vel.x * vel.x + vel.y * vel.y)) * v.pitchByZVelCoef;
        info.pitch -= (m.s * vel.y + m.c * vel.x) * v.forwardVelCoef;
        info.roll -= (m.c * vel.y - m.s * vel.x) * v.lateralVelCoef;
        accelerationKick(info, v, m);
    }
    limits(info, v);
    info.rudderPhase += v.rudderCorrectionRate;
    out.yaw = GameMath::sin(info.rudderPhase) * v.rudderCorrectionDegree;
    info.elevatorPhase += v.elevatorCorrectionRate;
    // Added to the output alone, after the springs were read, so the sway does not feed back into
    // info.pitch. It and the yaw sway are not held by limits().
    out.pitch += GameMath::cos(info.elevatorPhase) * v.elevatorCorrectionDegree;
    out.height = 0.0f;
}

// Uses no springs: pitch and yaw sweep back and forth in step between minWobble and maxWobble, and
// roll turns steadily. It keeps its state in the same pitch, yaw and roll fields that the other
// models use.
void Drawable::physicsThrust(const Locomotor& locomotor, PhysicsXform& out)
{
    DrawableLocoInfo& info = ensureLocoInfo();
    const LocomotorTemplateValues& v = locomotor.values();
    const float rate = v.wobbleRate;
    if (rate != 0.0f) {
        if (info.wobbleDirection >= 1.0f) {
            // Half steps near the end soften the turn. With maxWobble 0.5 and rate 0.1 the step is
            // 0.1 below 0.3 and 0.05 from there on.
            const float step = info.pitch < v.maxWobble - 2.0f * rate ? rate : rate / 2.0f;
            info.pitch += step;
            info.yaw += step;
            // Tested after the step, so pitch can pass the end by less than one step before it
            // turns back.
            if (info.pitch >= v.maxWobble)
                info.wobbleDirection = -1.0f;
        } else {
            const float step = info.pitch >= v.minWobble + 2.0f * rate ? rate : rate / 2.0f;
            info.pitch -= step;
            info.yaw -= step;
            if (info.pitch <= v.minWobble)
                info.wobbleDirection = 1.0f;
        }
        out.pitch = info.pitch;
        out.yaw = info.yaw;
    }
    if (v.thrustRoll != 0.0f) {
        // Grows by thrustRoll per call without a bound, which gives a continuous spin.
        info.roll += v.thrustRoll;
        out.roll = info.roll;
    }
}
