/*
 * Carries one scaffold piece along a track of three fixed points, one straight leg at a time.
 * During play changeMotion sets the motion and its target point together; update steps the piece
 * toward that target each frame and calls changeMotion when a leg ends, and turnBack calls it to
 * reverse the piece partway. The track points must be set before the piece is set moving, because
 * changeMotion copies the target out of them.
 */
#include "GameEngine/GameLogic/Object/Behavior/BridgeScaffoldBehavior.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

Coord3D minus(const Coord3D& a, const Coord3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(const Coord3D& a, const Coord3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float length(const Coord3D& v)
{
    return GameMath::sqrt(dot(v, v));
}

} // namespace

// Only stores the points. A piece already under way keeps its old target until the next
// changeMotion.
void BridgeScaffoldBehavior::setTrackPoints(const Coord3D& createPoint, const Coord3D& risePoint,
                                            const Coord3D& buildPoint)
{
    m_createPoint = createPoint;
    m_risePoint = risePoint;
    m_buildPoint = buildPoint;
}

void BridgeScaffoldBehavior::changeMotion(ScaffoldMotion motion)
{
    m_motion = motion;
    switch (motion) {
    case SCAFFOLD_RISING:
    case SCAFFOLD_TEARING_DOWN: m_targetPoint = m_risePoint; break;
    case SCAFFOLD_BUILDING_ACROSS: m_targetPoint = m_buildPoint; break;
    case SCAFFOLD_SINKING: m_targetPoint = m_createPoint; break;
    // The old target stays in place, which is harmless because update returns before reading it
    // while the piece stands still.
    case SCAFFOLD_STILL: break;
    }
}

// Turning back twice restores the forward direction: a piece building across tears down, then
// builds across again from wherever it is.
void BridgeScaffoldBehavior::turnBack()
{
    switch (m_motion) {
    case SCAFFOLD_STILL:
    case SCAFFOLD_BUILDING_ACROSS: changeMotion(SCAFFOLD_TEARING_DOWN); break;
    case SCAFFOLD_RISING: changeMotion(SCAFFOLD_SINKING); break;
    case SCAFFOLD_TEARING_DOWN: changeMotion(SCAFFOLD_BUILDING_ACROSS); break;
    case SCAFFOLD_SINKING: changeMotion(SCAFFOLD_RISING); break;
    }
}

UpdateSleepTime BridgeScaffoldBehavior::update()
{
    if (m_motion == SCAFFOLD_STILL)
        return UPDATE_SLEEP_NONE;
    Object* piece = getObject();
    const Coord3D position = *piece->getPosition();
    const Coord3D toTarget = minus(m_targetPoint, position);
    const float distance = length(toTarget);
    // A piece already on its target gets a zero direction instead of a division by zero; the
    // arrival test below then sees 0 and ends the leg at once.
    const Coord3D direction =
        distance != 0.0f ? Coord3D{toTarget.x / distance, toTarget.y / distance, toTarget.z / distance} : toTarget;

    const bool vertical = m_motion == SCAFFOLD_RISING || m_motion == SCAFFOLD_SINKING;
    // The leg is measured between the fixed track points, not from where the piece turned, so a
    // reversed piece slows over the same last quarter.
    const Coord3D& start = m_motion == SCAFFOLD_RISING         ? m_createPoint
                           : m_motion == SCAFFOLD_TEARING_DOWN ? m_buildPoint
                                                               : m_risePoint;
    const Coord3D& end = m_motion == SCAFFOLD_BUILDING_ACROSS ? m_buildPoint
                         : m_motion == SCAFFOLD_SINKING       ? m_createPoint
                                                              : m_risePoint;
    const float speed = vertical ? m_verticalSpeed : m_lateralSpeed;
    const float remaining = length(minus(end, position));
    const float total = length(minus(end, start));
    // A leg of no length is the last quarter throughout: the piece moves at its full speed.
    float step = total > 0.0f ? remaining / (total * 0.25f) * speed : speed;
    // On a leg of 40 at speed 2, 20 remaining gives 4, cut to 2; 5 remaining gives 1; 0.5
    // remaining gives 0.1, raised to 0.16. Without the floor the steps would shrink with the
    // distance and the piece would hardly arrive.
    step = std::max(std::min(std::max(step, speed * MIN_SPEED_SHARE), speed), MIN_STEP);

    Coord3D next{position.x + direction.x * step, position.y + direction.y * step, position.z + direction.z * step};
    if (dot(minus(m_targetPoint, next), toTarget) <= 0.0f) {
        // Taken before the switch, because changeMotion replaces m_targetPoint with the end of the
        // next leg.
        next = m_targetPoint;
        switch (m_motion) {
        case SCAFFOLD_RISING: changeMotion(SCAFFOLD_BUILDING_ACROSS); break;
        case SCAFFOLD_BUILDING_ACROSS: changeMotion(SCAFFOLD_STILL); break;
        case SCAFFOLD_TEARING_DOWN: changeMotion(SCAFFOLD_SINKING); break;
        case SCAFFOLD_SINKING:
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(piece);
            break;
        case SCAFFOLD_STILL: break;
        }
    }
    piece->setPosition(next);
    return UPDATE_SLEEP_NONE;
}

void BridgeScaffoldBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    int32_t motion = m_motion;
    xfer.xferInt(motion);
    // The test relies on SCAFFOLD_STILL being the lowest motion value and SCAFFOLD_SINKING the
    // highest.
    if (motion < SCAFFOLD_STILL || motion > SCAFFOLD_SINKING)
        throw SAVE_CODE_INVALID_DATA;
    m_motion = static_cast<ScaffoldMotion>(motion);
    xfer.xferCoord3D(m_createPoint);
    xfer.xferCoord3D(m_risePoint);
    xfer.xferCoord3D(m_buildPoint);
    xfer.xferReal(m_lateralSpeed);
    xfer.xferReal(m_verticalSpeed);
    // Loading sets m_motion without changeMotion, so the target has to come from the save as well.
    xfer.xferCoord3D(m_targetPoint);
}
