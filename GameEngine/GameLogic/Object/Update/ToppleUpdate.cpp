/*
 * Tips an upright object over in a given direction, lets it bounce and then leaves it lying,
 * killed or replaced by rubble, as its data says. A fall starts through Object::topple or through
 * a collision with a heavy enough crusher; both lead to startTopple, which fixes the direction,
 * speeds and yaw plan and wakes the module. From then on update turns the object's transform a
 * little each frame until the bounces die out and finishTopple settles the result. The state only
 * moves from upright to falling to down, and the module sleeps except while falling.
 */
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>

namespace {

// The nearer of two angles to `target` by their normalised difference; the first on a tie.
float toppleNearerAngle(float first, float second, float target)
{
    // The differences must be normalised because angles wrap: 3.0 and -3.0 differ by 6.0 as plain
    // numbers but by only about 0.28 on the circle.
    const float a = std::fabs(normalizeAngle(first - target));
    const float b = std::fabs(normalizeAngle(second - target));
    return b < a ? second : first;
}

void toppleFX(const FXList* fx, const Object& object)
{
    if (fx != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(fx, object.getID(), INVALID_ID);
}

void toppleFinalDamage(Object& victim)
{
    // Unresistable damage of this size is meant to exceed any health, and the death type lets
    // death handling tell a toppled object from others.
    DamageInfo damage;
    damage.in.damageType = DAMAGE_UNRESISTABLE;
    damage.in.deathType = DEATH_TOPPLED;
    damage.in.amount = 999999.0f;
    victim.attemptDamage(damage);
}

} // namespace

void ToppleUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = ToppleUpdateModuleData;
    static const FieldParse table[] = {
        {"ToppleFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, toppleFX)},
        {"BounceFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, bounceFX)},
        {"StumpName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, stumpName)},
        {"KillWhenStartToppling", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, killWhenStartToppling)},
        {"KillWhenFinishedToppling", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, killWhenFinishedToppling)},
        {"KillStumpWhenToppled", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, killStumpWhenToppled)},
        {"ToppleLeftOrRightOnly", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, toppleLeftOrRightOnly)},
        {"ReorientToppledRubble", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, reorientToppledRubble)},
        {"InitialVelocityPercent", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, initialVelocityPercent)},
        {"InitialAccelPercent", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, initialAccelPercent)},
        {"BounceVelocityPercent", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, bounceVelocityPercent)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

ToppleUpdate::ToppleUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // Nothing needs updating while the object stands, so the module sleeps until startTopple wakes
    // it.
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void ToppleUpdate::startTopple(const Coord3D& direction, float speed, uint32_t options)
{
    Object& object = *getObject();
    if (object.isEffectivelyDead())
        return;
    setWakeFrame(&object, UPDATE_SLEEP_NONE);
    const Data& data = getData();
    // Here death replaces the fall: the wake-up just requested is cancelled before the kill, the
    // state stays upright, and no effect or stump is made.
    if (data.killWhenStartToppling) {
        setWakeFrame(&object, UPDATE_SLEEP_FOREVER);
        object.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        return;
    }
    // The fall is purely horizontal in direction, so z is dropped before normalising. A zero
    // vector is left as it is, which avoids dividing by zero; the angle below then comes out as 0.
    m_direction = {direction.x, direction.y, 0.0f};
    const float length = GameMath::sqrt(m_direction.x * m_direction.x + m_direction.y * m_direction.y);
    if (length != 0.0f) {
        m_direction.x /= length;
        m_direction.y /= length;
    }
    // Both are angles per frame scaled by the hit: at speed 0.5, an initial velocity of 20 percent
    // gives 0.1 radians per frame.
    m_angularVelocity = speed * data.initialVelocityPercent;
    m_angularAcceleration = speed * data.initialAccelPercent;
    m_state = TOPPLE_FALLING;
    m_options = options;

    const float facing = normalizeAngle(object.getOrientation());
    float angle = normalizeAngle(GameMath::atan2(m_direction.y, m_direction.x));
    if (data.toppleLeftOrRightOnly) {
        // The fall is snapped to the side nearer the requested direction. With facing 0 and a
        // request of 2.0 radians, the sides are 1.571 and -1.571, lying 0.43 and 2.71 away, so
        // 1.571 wins and the direction becomes (0, 1).
        angle = toppleNearerAngle(facing + PI / 2.0f, facing - PI / 2.0f, angle);
        m_direction = {GameMath::cos(angle), GameMath::sin(angle), 0.0f};
        if (GridPathfinder* pathfinder = GridPathfinder::installed())
            pathfinder->removeObjectCells(object);
    }
    // While falling, the object also yaws until its facing lies square to the fall, choosing the
    // perpendicular that needs the smaller turn. With facing 0 and a fall angle of 2.0, the
    // choices are -2.712 and 0.429, so it turns by 0.429.
    const float across =
        toppleNearerAngle(normalizeAngle(angle + PI / 2.0f), normalizeAngle(angle - PI / 2.0f), facing);
    // The yaw takes half the frames the fall would need at its starting velocity: if FALLEN_ANGLE
    // is 50 times that velocity, 25 frames. A zero velocity makes the quotient infinite, so the
    // finite test must come before the cast; such results and those below 1 become a single frame,
    // which also keeps the next division valid.
    const float frames = std::floor(FALLEN_ANGLE / (2.0f * m_angularVelocity));
    m_yawFrames = std::isfinite(frames) && frames >= 1.0f ? static_cast<int32_t>(frames) : 1;
    m_yawStep = (across - facing) / static_cast<float>(m_yawFrames);

    object.setModelConditionState(ModelConditionFlags::bitOf("TOPPLED"));
    toppleFX(data.toppleFX, object);

    if (!data.stumpName.isEmpty() && TheThingFactory != nullptr)
        if (const ThingTemplate* stumpType = TheThingFactory->findTemplateByName(data.stumpName))
            if (Object* stump = TheThingFactory->createObject(stumpType, nullptr)) {
                // The stump copies the place and facing from before the first rotation, since
                // update has not yet touched the transform. It is remembered by id, so
                // finishTopple can cope with a stump that has gone in the meantime.
                stump->setPosition(*object.getPosition());
                stump->setFacingAngle(object.getOrientation());
                m_stump = stump->getID();
                static const int burned = ModelConditionFlags::bitOf("BURNED");
                if (object.getModelConditionFlags().test(burned))
                    stump->setModelConditionState(burned);
            }
}

void ToppleUpdate::onCollide(Object* other, const Coord3D*, const Coord3D*)
{
    // The upright test matters because contact can be reported again while the object falls, and a
    // second startTopple would reset the speeds and create another stump.
    if (other == nullptr || other->getCrusherLevel() < 2 || m_state != TOPPLE_UPRIGHT)
        return;
    const Object& object = *getObject();
    // Pointing from the other object to this one makes it fall away from whatever hit it. Length
    // does not matter, as startTopple normalises it.
    const Coord3D direction{object.getPosition()->x - other->getPosition()->x,
                            object.getPosition()->y - other->getPosition()->y, 0.0f};
    const PhysicsBehaviorInterface* physics = physicsOf(*other);
    startTopple(direction, physics != nullptr ? physics->speedMagnitude() : 0.0f, 0);
}

UpdateSleepTime ToppleUpdate::update()
{
    // After finishTopple the module gets one more call, which ends here and puts it to sleep.
    if (m_state != TOPPLE_FALLING)
        return UPDATE_SLEEP_FOREVER;
    Object& object = *getObject();
    const Data& data = getData();
    Matrix3D transform = *object.getTransformMatrix();
    if (m_yawFrames > 0) {
        transform.In_Place_Pre_Rotate_Z(m_yawStep);
        --m_yawFrames;
    }
    // The step is cut so that the total lands exactly on FALLEN_ANGLE. After a bounce the velocity
    // is negative, so the step is too, and the object lifts again.
    const float step = std::min(m_angularVelocity, FALLEN_ANGLE - m_accumulatedAngle);
    // Together these turn about the horizontal axis (-y, x) of the direction, which carries the
    // top towards it. For direction (1, 0) only the Y rotation acts and the top moves along +x;
    // for (0, 1) only the X rotation acts and it moves along +y.
    transform.In_Place_Pre_Rotate_X(-step * m_direction.y);
    transform.In_Place_Pre_Rotate_Y(step * m_direction.x);
    m_accumulatedAngle += step;
    object.setTransform(transform);

    if (m_accumulatedAngle >= FALLEN_ANGLE && m_angularVelocity > 0.0f) {
        // Each landing reverses the velocity and scales it down. With a factor of 0.3, landing at
        // 0.2 rebounds at -0.06 with the bounce effect; the next landing, near 0.06, rebounds at
        // about -0.018 silently; the one after falls below 0.01 and ends the topple.
        m_angularVelocity = -data.bounceVelocityPercent * m_angularVelocity;
        if ((m_options & TOPPLE_OPTIONS_NO_BOUNCE) != 0 || std::fabs(m_angularVelocity) < 0.01f) {
            finishTopple(object);
        } else if (std::fabs(m_angularVelocity) >= 0.03f && (m_options & TOPPLE_OPTIONS_NO_FX) == 0) {
            toppleFX(data.bounceFX, object);
        }
    } else {
        // The acceleration is added in frames without a landing. It speeds up the fall and, after
        // a bounce, turns the negative velocity positive again.
        m_angularVelocity += m_angularAcceleration;
    }
    if (TheLogicToClient != nullptr)
        TheLogicToClient->drawableSetShadowsEnabled(object.getDrawable(), false);
    return UPDATE_SLEEP_NONE;
}

void ToppleUpdate::finishTopple(Object& object)
{
    const Data& data = getData();
    m_angularVelocity = 0.0f;
    // The state is set before any damage is dealt, so code that runs on the object's death already
    // sees it as down.
    m_state = TOPPLE_DOWN;
    if (data.killWhenFinishedToppling) {
        toppleFinalDamage(object);
        if (data.reorientToppledRubble) {
            // The rubble stands up at the tip of the fallen length.
            const Matrix3D& transform = *object.getTransformMatrix();
            // The tip must be taken from the fallen transform before setPosition and
            // setFacingAngle replace it.
            const Vector3 tip = transform * Vector3(0.0f, 0.0f, object.getGeometryInfo().getMaxHeightAbovePosition());
            object.setPosition(Coord3D{tip.X, tip.Y, tip.Z});
            object.setFacingAngle(object.getOrientation());
        }
    }
    // The stump is handled apart from the object: it can be destroyed even when the toppled object
    // itself is left lying.
    if (data.killStumpWhenToppled && TheGameLogic != nullptr)
        if (Object* stump = TheGameLogic->findObjectByID(m_stump))
            toppleFinalDamage(*stump);
}

void ToppleUpdate::xfer(Xfer& xfer)
{
    // The field order is the save layout. Since the velocities, the accumulated angle and the
    // remaining yaw are all stored, a fall saved halfway continues from the same point.
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferReal(m_angularVelocity);
    xfer.xferReal(m_angularAcceleration);
    xfer.xferCoord3D(m_direction);
    int32_t state = m_state;
    xfer.xferInt(state);
    // The value is checked as an integer before the cast, so m_state never takes a number outside
    // the enumeration.
    if (state < TOPPLE_UPRIGHT || state > TOPPLE_DOWN)
        throw SAVE_CODE_INVALID_DATA;
    m_state = static_cast<ToppleState>(state);
    xfer.xferReal(m_accumulatedAngle);
    xfer.xferReal(m_yawStep);
    xfer.xferInt(m_yawFrames);
    xfer.xferBool(m_reserved);
    xfer.xferUnsignedInt(m_options);
    xfer.xferObjectID(m_stump);
}

bool Object::topple(const Coord3D& direction, float speed, uint32_t options)
{
    static const LazyNameKey toppleKey("ToppleUpdate");
    // An object without this module yields null here, and the caller gets false. True means the
    // request was passed on; startTopple may still return early for an object that is effectively
    // dead.
    auto* topple = dynamic_cast<ToppleUpdate*>(findModuleByNameKey(toppleKey.key()));
    if (topple == nullptr || !topple->isAbleToBeToppled())
        return false;
    topple->startTopple(direction, speed, options);
    return true;
}
