/*
 * Carries units into and out of a transport by setting their positions step by step while they are
 * held. action() takes hold of a docker that is near enough and stores its id and speed; update()
 * then moves it until it reaches the transport and goes into the container. Unloading runs the
 * other way: unloadNext() takes out the front passenger, update() pushes it to the exit, and its
 * arrival starts the next one. The two ids decide which steps run, with INVALID_ID for no unit,
 * and m_unloadCount limits the chain.
 */
#include "GameEngine/GameLogic/Object/Update/DockUpdate/RailedTransportDockUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

const int MOVING_CONDITION = ModelConditionFlags::bitOf("MOVING");

// Arrival distances, squared: into the transport (in the plane) and at the exit.
constexpr float PULLED_IN_DISTANCE_SQUARED = 36.0f;
// Compared with squared lengths, which spares a square root: 9 stands for 3 units at the exit, and
// 36 above for 6 units at the transport.
constexpr float PUSHED_OUT_DISTANCE_SQUARED = 9.0f;

// Units are kept by id and looked up again for each step, because one may be destroyed between
// frames; null means it is gone.
Object* findUnit(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Frames of 0 move the whole distance in one frame instead of dividing by zero.
float speedOver(float distance, uint32_t frames)
{
    return distance / static_cast<float>(std::max<uint32_t>(frames, 1));
}

// Moves `at` in the plane towards `to` by `speed` along the three-dimensional direction, never past
// `to` (a fast move stops on it).
void stepTowards(Coord3D& at, const Coord3D& to, float speed)
{
    // Height counts in the length, but at.z is left to the caller. With a target 3 along x and 4
    // up the length is 5, so a speed of 1 moves the unit 0.6 along x.
    const float dx = to.x - at.x;
    const float dy = to.y - at.y;
    const float dz = to.z - at.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A unit already on the target stays put; dividing by a length of 0 would turn its position
    // into NaN.
    if (length <= 0.0f)
        return;
    const float step = std::min(speed, length) / length;
    at.x += dx * step;
    at.y += dy * step;
}

void idle(Object& unit)
{
    if (AIUpdateInterface* ai = unit.getAI())
        ai->aiIdle(CMD_FROM_AI);
}

// Loaded speeds are distances per frame.
void checkLoadedSpeed(float speed)
{
    // The test is negated so that NaN, which fails the comparison, is refused along with negative
    // and infinite speeds.
    if (!(speed >= 0.0f && std::isfinite(speed)))
        throw SAVE_CODE_INVALID_DATA;
}

} // namespace

void RailedTransportDockUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    DockUpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"PullInsideDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(RailedTransportDockUpdateModuleData, pullInsideFrames)},
        {"PushOutsideDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(RailedTransportDockUpdateModuleData, pushOutsideFrames)},
        {"ToleranceDistance", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(RailedTransportDockUpdateModuleData, toleranceDistance)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

RailedTransportDockUpdate::RailedTransportDockUpdate(Thing* thing, const ModuleData* moduleData)
    : DockUpdate(thing, moduleData)
{}

bool RailedTransportDockUpdate::isClearToEnter(const Object& docker) const
{
    if (!DockUpdate::isClearToEnter(docker))
        return false;
    // A transport without a container module refuses nobody at this point; with one, the docker
    // must also be acceptable as a passenger.
    const ContainModuleInterface* contain = getObject()->getContain();
    return contain == nullptr || contain->isValidContainerFor(&docker, true);
}

bool RailedTransportDockUpdate::action(Object& docker, Object* drone)
{
    (void)drone;
    // The speed must be set once per pull. Over 30 frames 60 units give 2 per frame; worked out
    // again halfway it would drop to 1, and the unit would keep slowing down.
    if (m_pullInsideID == docker.getID())
        return true;
    Object* transport = getObject();
    const Coord3D& to = *transport->getPosition();
    const Coord3D& from = *docker.getPosition();
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float dz = to.z - from.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A docker still too far away is not held and m_pullInsideID stays as it was, so a later call
    // can still take it.
    if (distance > getData().toleranceDistance)
        return true;
    m_pullInsideID = docker.getID();
    if (TheGameLogic != nullptr)
        TheGameLogic->deselectObject(&docker, 0xFFFF, true);
    docker.setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE));
    docker.setDisabled(DISABLED_HELD);
    m_pullInsideSpeed = speedOver(distance, getData().pullInsideFrames);
    // The unit turns towards the transport's centre; standing exactly on it there is no direction,
    // and the angle is 0.
    docker.setFacingAngle(dx == 0.0f && dy == 0.0f ? 0.0f : std::atan2(dy, dx));
    return true;
}

void RailedTransportDockUpdate::pullInsideStep()
{
    Object* unit = findUnit(m_pullInsideID);
    // The unit was destroyed on its way in, so the pull ends and the id is freed for another
    // docker.
    if (unit == nullptr) {
        m_pullInsideID = INVALID_ID;
        return;
    }
    Object* transport = getObject();
    const Coord3D& to = *transport->getPosition();
    Coord3D at = *unit->getPosition();
    stepTowards(at, to, m_pullInsideSpeed);
    unit->setPosition(at);
    unit->setModelConditionState(MOVING_CONDITION);
    const float ex = to.x - at.x;
    const float ey = to.y - at.y;
    // Height is left out because stepTowards() does not change it: a unit standing lower than the
    // transport's centre must still count as arrived.
    if (ex * ex + ey * ey > PULLED_IN_DISTANCE_SQUARED)
        return;
    unit->clearModelConditionState(MOVING_CONDITION);
    // The unit gives up its docking and its orders before it becomes a passenger. The id is
    // cleared last, which ends the pulling steps.
    cancelDock(*unit);
    idle(*unit);
    if (ContainModuleInterface* contain = transport->getContain())
        contain->addToContain(unit);
    m_pullInsideID = INVALID_ID;
}

void RailedTransportDockUpdate::unloadNext()
{
    // Clearing the id first means that each early return below leaves no unit marked as being
    // pushed out.
    m_pushOutsideID = INVALID_ID;
    if (m_unloadCount == 0)
        return;
    Object* transport = getObject();
    ContainModuleInterface* contain = transport->getContain();
    const std::list<Object*>* passengers = contain != nullptr ? contain->getContainedItemsList() : nullptr;
    if (passengers == nullptr || passengers->empty())
        return;
    Object* unit = passengers->front();
    contain->removeFromContain(unit, true);
    // The push starts at the transport's own position and heading, so the distance and speed below
    // are measured from there.
    unit->setPosition(*transport->getPosition());
    unit->setFacingAngle(transport->getOrientation());
    unit->setDisabled(DISABLED_HELD);
    Coord3D exit;
    getExitPosition(*unit, exit);
    const Coord3D& at = *unit->getPosition();
    const float distance = std::sqrt((exit.x - at.x) * (exit.x - at.x) + (exit.y - at.y) * (exit.y - at.y) +
                                     (exit.z - at.z) * (exit.z - at.z));
    m_pushOutsideSpeed = speedOver(distance, getData().pushOutsideFrames);
    m_pushOutsideID = unit->getID();
    // A count of -1 is never lowered and lasts until the container is empty. A count of 1 drops to
    // 0 here, and the next call stops at the check above.
    if (m_unloadCount != -1)
        --m_unloadCount;
}

void RailedTransportDockUpdate::pushOutsideStep()
{
    Object* unit = findUnit(m_pushOutsideID);
    // When the unit is destroyed on its way out the next passenger follows, so the chain does not
    // stall.
    if (unit == nullptr) {
        unloadNext();
        return;
    }
    Coord3D exit;
    getExitPosition(*unit, exit);
    Coord3D at = *unit->getPosition();
    stepTowards(at, exit, m_pushOutsideSpeed);
    // The height is the ground's at the exit, not under the unit.
    at.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(exit.x, exit.y) : exit.z;
    unit->setPosition(at);
    unit->setModelConditionState(MOVING_CONDITION);
    const float ex = exit.x - at.x;
    const float ey = exit.y - at.y;
    const float ez = exit.z - at.z;
    if (ex * ex + ey * ey + ez * ez > PUSHED_OUT_DISTANCE_SQUARED)
        return;
    unit->clearModelConditionState(MOVING_CONDITION);
    idle(*unit);
    unit->clearDisabled(DISABLED_HELD);
    unit->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE), false);
    Coord3D waiting;
    // Without this bone the unit simply stays idle at the exit.
    if (getObject()->getSingleBonePosition(AsciiString("DOCKWAITING07"), &waiting, nullptr))
        if (AICommandInterface* commands = commandInterfaceOf(*unit)) {
            AICommandRecord command(AICMD_MOVE_TO_POSITION, CMD_FROM_AI);
            command.position = waiting;
            commands->dispatchCommand(command);
        }
    unloadNext();
}

bool RailedTransportDockUpdate::isLoadingOrUnloading() const
{
    return m_pullInsideID != INVALID_ID || m_pushOutsideID != INVALID_ID;
}

void RailedTransportDockUpdate::unloadAllPassengers()
{
    // While a unit is on its way out the call changes nothing, the count included.
    if (m_pushOutsideID != INVALID_ID)
        return;
    m_unloadCount = -1;
    unloadNext();
}

void RailedTransportDockUpdate::unloadSinglePassenger()
{
    m_unloadCount = 1;
    unloadNext();
}

UpdateSleepTime RailedTransportDockUpdate::update()
{
    DockUpdate::update();
    // Pulling and pushing keep separate ids and speeds, so both steps can run in one frame.
    if (m_pullInsideID != INVALID_ID)
        pullInsideStep();
    if (m_pushOutsideID != INVALID_ID)
        pushOutsideStep();
    return UPDATE_SLEEP_NONE;
}

void RailedTransportDockUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<DockUpdate>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    xfer.xferObjectID(m_pullInsideID);
    xfer.xferReal(m_pullInsideSpeed);
    xfer.xferObjectID(m_pushOutsideID);
    xfer.xferReal(m_pushOutsideSpeed);
    xfer.xferInt(m_unloadCount);
    if (loading) {
        checkLoadedSpeed(m_pullInsideSpeed);
        checkLoadedSpeed(m_pushOutsideSpeed);
        if (m_unloadCount < -1)
            throw SAVE_CODE_INVALID_DATA;
    }
}
