/*
 * Places new objects at their producer and gives them their first orders. reserveExitDoor says
 * whether an exit is open now, and exitObjectThroughDoor does the placing; the door number carries
 * nothing between them. The three point-based kinds share the points and the optional player rally
 * point of PointExitUpdate and send the path as one AI command. The queue kind also counts frames
 * and a starting burst between exits. The spawn-point kind keeps a table of occupant ids instead,
 * over points read from the owner's bones on first use.
 */
#include "GameEngine/GameLogic/Object/Update/ProductionExitUpdates.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float NATURAL_RALLY_EXTENSION = 20.0f;
constexpr float AIRBORNE_PITCH_RATE_PER_OFFSET = 0.04f;

// The height of the owner's path layer at (x, y); the ground without a terrain logic.
float layerHeight(float x, float y, int32_t layer)
{
    if (TheTerrainLogic != nullptr)
        return TheTerrainLogic->getLayerHeight(x, y, layer);
    return TheThingTerrain != nullptr ? TheThingTerrain->getGroundHeight(x, y) : 0.0f;
}

float groundHeight(float x, float y)
{
    if (TheTerrainLogic != nullptr)
        return TheTerrainLogic->getGroundHeight(x, y);
    return TheThingTerrain != nullptr ? TheThingTerrain->getGroundHeight(x, y) : 0.0f;
}

Coord3D ownerPoint(const Object& owner, const Coord3D& offset)
{
    // The owner's whole transform is applied, so the result is a world point and the offset turns
    // with the owner.
    const Vector3 world = owner.getTransformMatrix()->Transform_Vector({offset.x, offset.y, offset.z});
    return {world.X, world.Y, world.Z};
}

void registerObstacle(Object& object)
{
    // Callers place the object first, so the pathfinder is told of it at its new position. Without
    // an AI or a pathfinder nothing is registered.
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->updateObstacleForObject(object, true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data

void ProductionExitUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"UnitCreatePoint", &INI::parseCoord3D, nullptr,
         MODULE_DATA_OFFSET(ProductionExitUpdateModuleData, unitCreatePoint)},
        {"NaturalRallyPoint", &INI::parseCoord3D, nullptr,
         MODULE_DATA_OFFSET(ProductionExitUpdateModuleData, naturalRallyPoint)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void DefaultProductionExitUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    ProductionExitUpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"UseSpawnRallyPoint", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(DefaultProductionExitUpdateModuleData, useSpawnRallyPoint)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void QueueProductionExitUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    ProductionExitUpdateModuleData::buildFieldParse(chain);
    // ExitDelay is written in milliseconds and stored in frames, the unit update counts down in;
    // InitialBurst is a plain number of exits.
    static const FieldParse table[] = {
        {"ExitDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(QueueProductionExitUpdateModuleData, exitDelay)},
        {"AllowAirborneCreation", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(QueueProductionExitUpdateModuleData, allowAirborneCreation)},
        {"InitialBurst", &INI::parseUnsignedInt, nullptr,
         MODULE_DATA_OFFSET(QueueProductionExitUpdateModuleData, initialBurst)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void SupplyCenterProductionExitUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    ProductionExitUpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"GrantTemporaryStealth", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SupplyCenterProductionExitUpdateModuleData, grantTemporaryStealth)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void SpawnPointProductionExitUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The create and natural rally points are not parsed for this kind: its data derives straight
    // from UpdateModuleData and its places come from bones.
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"SpawnPointBoneName", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(SpawnPointProductionExitUpdateModuleData, spawnPointBoneName)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// ---------------------------------------------------------------------------------------------
// Shared points

PointExitUpdate::PointExitUpdate(Thing* thing, const ModuleData* moduleData,
                                 const ProductionExitUpdateModuleData& points)
    : UpdateModule(thing, moduleData), m_points(points)
{}

void PointExitUpdate::setRallyPoint(const Coord3D* position)
{
    // A null position withdraws the rally point but leaves the old coordinates in m_rallyPoint, so
    // readers have to test the flag first.
    m_rallyPointSet = position != nullptr;
    if (position != nullptr)
        m_rallyPoint = *position;
}

bool PointExitUpdate::getNaturalRallyPoint(Coord3D& position, bool extend) const
{
    const Object* owner = getObject();
    if (owner == nullptr)
        return false;
    Coord3D offset = m_points.naturalRallyPoint;
    // The extension lengthens the offset without turning it: (30, 40, 0) has length 50, gains (12,
    // 16, 0) and becomes (42, 56, 0) with length 70. A zero offset has no direction and stays as
    // it is, which also keeps the division away from zero.
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    if (extend && length != 0.0f) {
        offset.x += NATURAL_RALLY_EXTENSION * offset.x / length;
        offset.y += NATURAL_RALLY_EXTENSION * offset.y / length;
        offset.z += NATURAL_RALLY_EXTENSION * offset.z / length;
    }
    position = ownerPoint(*owner, offset);
    return true;
}

// Without an owner this returns false and leaves position untouched. The z it gives is that of the
// transformed offset; exits on the ground replace it.
bool PointExitUpdate::getCreatePosition(Coord3D& position) const
{
    const Object* owner = getObject();
    if (owner == nullptr)
        return false;
    position = ownerPoint(*owner, m_points.unitCreatePoint);
    return true;
}

bool PointExitUpdate::adjustedRallyPoint(Object& object, Coord3D& goal) const
{
    AIUpdateInterface* ai = object.getAI();
    if (ai == nullptr || !ai->isDoingGroundMovement())
        return false;
    goal = m_rallyPoint;
    Pathfinder* grid = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    // The locomotor set is reached through the concrete AIUpdate, so an AI of another class is
    // treated like a missing grid.
    auto* unit = dynamic_cast<AIUpdate*>(ai);
    if (grid == nullptr || unit == nullptr)
        return true; // no grid to adjust on: the point stands as set
    return grid->adjustGoalNearby(object, unit->getLocomotorSet(), goal, nullptr);
}

void PointExitUpdate::exitOnGround(Object& object, ExitHeight height, RallyPath rally) const
{
    // The reference needs an owner that is not null; both callers test for that before the call.
    const Object& owner = *getObject();
    Coord3D position{};
    getCreatePosition(position);
    // Only x and y of the create point count here, as its own height is overwritten.
    position.z = height == ExitHeight::OWNER_LAYER ? layerHeight(position.x, position.y, owner.getLayer())
                                                   : groundHeight(position.x, position.y);
    object.setPosition(position);
    object.setFacingAngle(owner.getOrientation());
    // Height and layer have to agree, so the object takes the owner's layer only when its height
    // was read from that layer.
    if (height == ExitHeight::OWNER_LAYER)
        object.setLayer(owner.getLayer());
    registerObstacle(object);

    const bool adjusted = rally == RallyPath::ADJUSTED;
    std::vector<Coord3D> path(1);
    getNaturalRallyPoint(path[0], adjusted);
    if (m_rallyPointSet) {
        // With AS_SET the test stops before adjustedRallyPoint and goal keeps the raw point. With
        // ADJUSTED the call rewrites goal, and when it fails the path holds the natural rally
        // point alone, as for a unit that does not move on the ground.
        Coord3D goal = m_rallyPoint;
        if (!adjusted || adjustedRallyPoint(object, goal))
            path.push_back(goal);
    }
    followExitPath(object, path);
}

void PointExitUpdate::followExitPath(Object& object, const std::vector<Coord3D>& path) const
{
    AICommandInterface* commands = commandInterfaceOf(object);
    // An object that takes no commands stays where it was placed.
    if (commands == nullptr)
        return;
    AICommandRecord command(AICMD_FOLLOW_EXIT_PATH, CMD_FROM_AI);
    command.positionList = path;
    command.object = getObject();
    commands->dispatchCommand(command);
}

void PointExitUpdate::xferRallyPoint(Xfer& xfer)
{
    // The coordinates are transferred even when no rally point is set, so the block has the same
    // size in both cases.
    xfer.xferCoord3D(m_rallyPoint);
    xfer.xferBool(m_rallyPointSet);
}

// ---------------------------------------------------------------------------------------------
// Default

DefaultProductionExitUpdate::DefaultProductionExitUpdate(Thing* thing, const ModuleData* moduleData)
    : PointExitUpdate(thing, moduleData, static_cast<const DefaultProductionExitUpdateModuleData&>(*moduleData))
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void DefaultProductionExitUpdate::exitObjectThroughDoor(Object* object, int32_t door)
{
    (void)door;
    if (object != nullptr && getObject() != nullptr)
        exitOnGround(*object, ExitHeight::OWNER_LAYER, RallyPath::ADJUSTED);
}

void DefaultProductionExitUpdate::xfer(Xfer& xfer)
{
    // The base named here is UpdateModule, not PointExitUpdate, so the shared rally point needs
    // its own call.
    xferVersionAndBase<UpdateModule>(this, xfer);
    xferRallyPoint(xfer);
}

// ---------------------------------------------------------------------------------------------
// Queue

QueueProductionExitUpdate::QueueProductionExitUpdate(Thing* thing, const ModuleData* moduleData)
    : PointExitUpdate(thing, moduleData, static_cast<const QueueProductionExitUpdateModuleData&>(*moduleData)),
      m_burstLeft(getData().initialBurst)
{}

UpdateSleepTime QueueProductionExitUpdate::update()
{
    // While burst exits remain, the delay is wiped on each update. Afterwards it falls by one per
    // frame and stops at zero, so the unsigned value cannot wrap.
    if (m_burstLeft == 0 && m_currentDelay > 0)
        --m_currentDelay;
    else
        m_currentDelay = 0;
    return UPDATE_SLEEP_NONE;
}

int32_t QueueProductionExitUpdate::reserveExitDoor(const ThingTemplate*, const Object*)
{
    // The whole "or" is the condition of the choice: a remaining burst opens the door even while a
    // delay is set. Nothing is claimed here; the delay starts in noteExit, once an object has
    // left.
    return m_burstLeft > 0 || m_currentDelay == 0 ? 0 : DOOR_NONE_AVAILABLE;
}

void QueueProductionExitUpdate::noteExit()
{
    // With ExitDelay at 30 frames and InitialBurst 2, the first exit leaves a burst of 1 and the
    // door stays open. The second leaves a burst of 0 and a delay of 30, so the third has to wait
    // for 30 updates.
    m_currentDelay = getData().exitDelay;
    if (m_burstLeft > 0)
        --m_burstLeft;
}

void QueueProductionExitUpdate::exitObjectThroughDoor(Object* object, int32_t door)
{
    (void)door;
    Object* owner = getObject();
    if (object == nullptr || owner == nullptr)
        return;
    Coord3D position{};
    getCreatePosition(position);
    const float ground = groundHeight(position.x, position.y);
    // Taken before the height is lowered, and true for any difference from the ground, above or
    // below. The physics step further down goes by this flag, not by the final height.
    const bool airborne = position.z != ground;
    if (airborne && !getData().allowAirborneCreation)
        position.z = ground;
    object->setPosition(position);
    object->setFacingAngle(owner->getOrientation());

    PhysicsBehaviorInterface* ownerPhysics = physicsOf(*owner);
    PhysicsBehaviorInterface* physics = physicsOf(*object);
    if (airborne && ownerPhysics != nullptr && physics != nullptr) {
        // Leaves at the owner's speed.
        const Coord3D velocity = ownerPhysics->getVelocity();
        // The mass is the new object's, not the owner's. Force over mass is acceleration, so the
        // product stands for a change equal to the owner's velocity: velocity 2 with mass 50 gives
        // a force of 100, and 100 / 50 is 2 again.
        const float mass = physics->totalMass();
        physics->applyDrivingForce({velocity.x * mass, velocity.y * mass, velocity.z * mass});
        // The centre of mass offset is in the data of the concrete class, hence the cast; with
        // another physics class no rate is set. An offset of 5 gives 5 * 0.04 = 0.2.
        if (const auto* real = dynamic_cast<const PhysicsBehavior*>(object->getPhysics()))
            physics->setThirdAngularRate(real->getData().centerOfMassOffset * AIRBORNE_PITCH_RATE_PER_OFFSET);
    }
    registerObstacle(*object);

    std::vector<Coord3D> path(1);
    getNaturalRallyPoint(path[0], true);
    // This exit also moves the natural rally point to a cell centre for the object, which
    // exitOnGround does not do. Without a pathfinder the extended point is used as computed.
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->snapToCellCentre(*object, path[0]);
    Coord3D rally{};
    // adjustedRallyPoint fills rally itself, so the zero start value never enters the path; on
    // failure the path keeps its single point.
    if (m_rallyPointSet && adjustedRallyPoint(*object, rally))
        path.push_back(rally);
    followExitPath(*object, path);
    // The early return above skips this, so a call without an object uses up neither the delay nor
    // the burst.
    noteExit();
}

void QueueProductionExitUpdate::exitObjectByBudding(Object* object, Object* host)
{
    Object* owner = getObject();
    if (object == nullptr || owner == nullptr)
        return;
    // Budding ignores the create point: the object appears exactly where the host stands, or at
    // the owner when there is no host.
    const Object& from = host != nullptr ? *host : *owner;
    object->setPosition(*from.getPosition());
    object->setFacingAngle(from.getOrientation());
    if (host != nullptr)
        object->setLayer(host->getLayer());
    // The goal is the spot the object already stands on, so it gets no exit path and no rally
    // point.
    if (AICommandInterface* commands = commandInterfaceOf(*object))
        commands->commandMoveToPosition(*object->getPosition(), CMD_FROM_AI);
    // Budding counts as an exit too, so it starts the delay and uses up the burst like a door
    // exit.
    noteExit();
}

void QueueProductionExitUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_currentDelay);
    xferRallyPoint(xfer);
    // The zero keeps its place between the flag and the burst; dropping it would shift the value
    // after it in the save.
    xfer.xferReal(m_zero);
    // The loaded count replaces the one set by the constructor, so a restored building does not
    // begin a new burst.
    xfer.xferUnsignedInt(m_burstLeft);
}

// ---------------------------------------------------------------------------------------------
// Supply centre

SupplyCenterProductionExitUpdate::SupplyCenterProductionExitUpdate(Thing* thing, const ModuleData* moduleData)
    : PointExitUpdate(thing, moduleData, static_cast<const SupplyCenterProductionExitUpdateModuleData&>(*moduleData))
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void SupplyCenterProductionExitUpdate::exitObjectThroughDoor(Object* object, int32_t door)
{
    (void)door;
    Object* owner = getObject();
    if (object == nullptr || owner == nullptr)
        return;
    // AS_SET gives the raw rally point to every unit, also to those adjustedRallyPoint turns away
    // for not moving on the ground.
    exitOnGround(*object, ExitHeight::GROUND, RallyPath::AS_SET);
    // The supply run is asked for after the exit path has been ordered; an object without an AI or
    // a supply truck interface skips this.
    if (AIUpdateInterface* ai = object->getAI())
        if (SupplyTruckAIInterface* truck = ai->getSupplyTruckInterface())
            truck->setWantsSupplyRun(true);
    grantSupplyCenterStealth(*owner, *object, getData().grantTemporaryStealth);
}

void SupplyCenterProductionExitUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xferRallyPoint(xfer);
}

// ---------------------------------------------------------------------------------------------
// Spawn points

SpawnPointProductionExitUpdate::SpawnPointProductionExitUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    // firstFreePoint knows a free point by INVALID_ID, so the table has to be filled with it
    // before the first search.
    m_occupants.fill(INVALID_ID);
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void SpawnPointProductionExitUpdate::readBones()
{
    const Object* owner = getObject();
    m_spawnPointCount = 0;
    // m_bonesRead stays false on this return, so the next use tries again; the count is already
    // zero and no point is offered meanwhile.
    if (owner == nullptr || TheBoneSource == nullptr || owner->getTemplate() == nullptr)
        return;
    const Matrix3D& ownerTransform = *owner->getTransformMatrix();
    // Bone numbers start at 1 with two digits and slots at 0, so number 01 fills slot 0 and number
    // 10 slot 9. The first missing number ends the search: with 01, 02 and 04 present, only two
    // points are found.
    for (int32_t number = 1; number <= MAX_SPAWN_POINTS; ++number) {
        char name[128];
        std::snprintf(name, sizeof(name), "%s%02d", getData().spawnPointBoneName.str(), number);
        Matrix3D bone;
        if (!TheBoneSource->findBone(*owner->getTemplate(), owner->getModelConditionFlags(), AsciiString(name), bone))
            break;
        // The bone is relative to the model, so the owner's transform goes on the left to give
        // world values. These are cached and match the owner's place at the time of reading.
        const Matrix3D world = ownerTransform * bone;
        const Vector3 position = world.Get_Translation();
        const Vector3 axis = world.Get_X_Vector();
        m_positions[m_spawnPointCount] = {position.X, position.Y, position.Z};
        // The facing is the direction of the bone's X axis in the ground plane: an axis of (0, 1)
        // gives atan2(1, 0), about 1.57 radians or a quarter turn.
        m_angles[m_spawnPointCount] = std::atan2(axis.Y, axis.X);
        ++m_spawnPointCount;
    }
    // Set even when no bone was found, so a model without spawn bones is not searched at each
    // call.
    m_bonesRead = true;
}

void SpawnPointProductionExitUpdate::freeGoneOccupants()
{
    // A point comes free only when its occupant no longer exists; one that has merely moved away
    // still holds it. Without a game logic all ids count as gone.
    for (ObjectID& occupant : m_occupants)
        if (occupant != INVALID_ID && (TheGameLogic == nullptr || TheGameLogic->findObjectByID(occupant) == nullptr))
            occupant = INVALID_ID;
}

int32_t SpawnPointProductionExitUpdate::firstFreePoint() const
{
    for (int32_t point = 0; point < m_spawnPointCount; ++point)
        if (m_occupants[point] == INVALID_ID)
            return point;
    // Reached when all points are taken and also when the model has none.
    return -1;
}

int32_t SpawnPointProductionExitUpdate::reserveExitDoor(const ThingTemplate*, const Object*)
{
    if (!m_bonesRead)
        readBones();
    // Has to run before the search, or an object that is gone would go on blocking its point. The
    // result is 0 for any free point, not the index of that point.
    freeGoneOccupants();
    return firstFreePoint() >= 0 ? 0 : DOOR_NONE_AVAILABLE;
}

void SpawnPointProductionExitUpdate::exitObjectThroughDoor(Object* object, int32_t door)
{
    (void)door;
    Object* owner = getObject();
    if (!m_bonesRead)
        readBones();
    // The point is searched for again, since reserveExitDoor claims none. Gone occupants are not
    // dropped here, so this relies on the clearing done by an earlier reservation.
    const int32_t point = firstFreePoint();
    if (object == nullptr || owner == nullptr || point < 0)
        return;
    // This is the actual claim: from here on firstFreePoint passes over the slot.
    m_occupants[point] = object->getID();
    Coord3D position = m_positions[point];
    // The bone gives x, y and the facing; the height comes from the owner's layer, which the
    // object then joins.
    position.z = layerHeight(position.x, position.y, owner->getLayer());
    object->setPosition(position);
    object->setFacingAngle(m_angles[point]);
    object->setLayer(owner->getLayer());
    registerObstacle(*object);
    object->setDisabled(DISABLED_HELD);
}

void SpawnPointProductionExitUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    static_assert(sizeof(ObjectID) == 4);
    // The ids go out as one raw block, so both the number of slots and the id width belong to the
    // save format; the assert above stops a build in which the width differs.
    xfer.xferUser(m_occupants.data(), static_cast<int32_t>(sizeof(ObjectID) * MAX_SPAWN_POINTS));
}

void SpawnPointProductionExitUpdate::loadPostProcess()
{
    // Occupants come from the save and points from the model, matched only by slot, so the bone
    // numbering is what ties an object to its place.
    UpdateModule::loadPostProcess();
    m_bonesRead = false; // positions and angles are read from the bones again on first use
}
