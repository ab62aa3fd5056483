/*
 * Carries one rider from an aircraft down to the ground, with update driving the fall once the
 * parachute itself is no longer held. Each update decides whether to open, advances the swing,
 * refreshes the offsets between parachute and rider and then places the rider from them, so those
 * steps depend on their order. Boarding, opening and removal raise the flags that make
 * updateBonePositions look bones up again. The rider leaves through onCollide on the ground or
 * through onDie in the air, and onRemoving undoes what boarding set and settles the rider's orders
 * or death.
 */
#include "GameEngine/GameLogic/Object/Contain/ParachuteContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>
#include <optional>

namespace {

// Limits the search for a clear landing spot, which open makes only when no drop target was given.
constexpr float CLEAR_SPOT_RADIUS = 100.0f;

// The bone of the object's type in the object's own frame; (0,0,0) when the source has none.
bool localBone(const Object& object, const char* name, Coord3D& bone)
{
    Matrix3D transform;
    if (TheBoneSource == nullptr || object.getTemplate() == nullptr ||
        !TheBoneSource->findBone(*object.getTemplate(), object.getModelConditionFlags(), AsciiString(name),
                                 transform)) {
        // The bone is written on failure too, so a caller may ignore the result.
        // updateBonePositions uses the false result to choose a better point for the rider.
        bone = {0.0f, 0.0f, 0.0f};
        return false;
    }
    const Vector3 translation = transform.Get_Translation();
    bone = {translation.X, translation.Y, translation.Z};
    return true;
}

// The object's transform applied to a point of its own frame, less the object's position.
Coord3D worldOffset(const Object& object, const Coord3D& local)
{
    // Taking the position off leaves an offset that follows the object's rotation but not its
    // place, so offsets of the parachute and the rider can be added and subtracted directly.
    const Vector3 world = object.getTransformMatrix()->Transform_Vector(Vector3(local.x, local.y, local.z));
    const Coord3D* position = object.getPosition();
    return {world.X - position->x, world.Y - position->y, world.Z - position->z};
}

Coord3D minus(const Coord3D& a, const Coord3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Translation to the pivot, roll about x, pitch about y, translation back.
Matrix3D swingAbout(const Coord3D& pivot, float roll, float pitch)
{
    // The pivot is the fixed point of the result: back carries it to the origin, the rotations
    // leave the origin alone and the first translation returns it.
    Matrix3D swing;
    swing.Set_Translation(Vector3(pivot.x, pivot.y, pivot.z));
    swing.Rotate_X(roll);
    swing.Rotate_Y(pitch);
    Matrix3D back;
    back.Set_Translation(Vector3(-pivot.x, -pivot.y, -pivot.z));
    return swing * back;
}

// An empty optional takes the extra transform off again, which positionRider relies on for a rider
// that is no longer held.
void setExtraTransform(Object& object, const std::optional<Matrix3D>& transform)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->drawableSetExtraTransform(object.getDrawable(), transform);
}

// One call clears the one look and sets the other, so no state with both lies between.
void setFreefallLook(Object& object)
{
    object.clearAndSetModelConditionState(ModelConditionFlags::bitOf("PARACHUTING"),
                                          ModelConditionFlags::bitOf("FREEFALL"));
}

// The cast gives null when the object has no physics and also when its physics is of another
// class, so callers test the result.
PhysicsBehavior* physicsModuleOf(Object& object)
{
    return dynamic_cast<PhysicsBehavior*>(object.getPhysics());
}

// Over water and within `slop` of its surface, on the ground layer.
bool landsInWater(const Object& object, float slop)
{
    // There is no lower bound: with water at 50 and a slop of 10, heights of 59 and 45 both count,
    // while 60 does not. The ground layer test leaves out an object on a layer above the water,
    // such as a bridge.
    float waterZ = 0.0f;
    const Coord3D* position = object.getPosition();
    return object.getLayer() == LAYER_GROUND && TheTerrainLogic != nullptr &&
           TheTerrainLogic->isUnderwater(position->x, position->y, &waterZ, nullptr) && position->z - waterZ < slop;
}

} // namespace

// The table is added with offset 0 because its offsets already count from the start of the module
// data, and it is static so that it stays valid after the call. The parsers convert units on the
// way in: a percentage of 50 is stored as 0.5.
void ParachuteContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    OpenContainModuleData::buildFieldParse(chain);
    using D = ParachuteContainModuleData;
    static const FieldParse table[] = {
        {"PitchRateMax", &INI::parseDegreesPerSecond, nullptr, MODULE_DATA_OFFSET(D, pitchRateMax)},
        {"RollRateMax", &INI::parseDegreesPerSecond, nullptr, MODULE_DATA_OFFSET(D, rollRateMax)},
        {"LowAltitudeDamping", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, lowAltitudeDamping)},
        {"ParachuteOpenDist", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, paraOpenDist)},
        {"KillWhenLandingInWaterSlop", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, killWhenLandingInWaterSlop)},
        {"FreeFallDamagePercent", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, freeFallDamagePercent)},
        {"ParachuteOpenSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, parachuteOpenSound)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Only the rates are random, each between minus and plus its limit; the angles start at zero. A
// limit of 0 therefore leaves that axis still for the whole fall. Pitch is drawn before roll, and
// adding or swapping draws would change what later users of the logic random numbers get.
ParachuteContain::ParachuteContain(Thing* thing, const ModuleData* moduleData) : OpenContain(thing, moduleData)
{
    const Data& data = getData();
    m_pitchRate = getLogicRandomReal(-data.pitchRateMax, data.pitchRateMax, __FILE__, __LINE__);
    m_rollRate = getLogicRandomReal(-data.rollRateMax, data.rollRateMax, __FILE__, __LINE__);
    getObject()->setStatus(objectStatusBit(OBJECT_STATUS_PARACHUTING));
}

// isValidContainerFor admits an object only while the list is empty, so the front element is the
// rider. Callers must handle null, before boarding and after a removal.
Object* ParachuteContain::rider() const
{
    return m_contained.empty() ? nullptr : m_contained.front();
}

// One of three properties is enough once the base class agrees: a positive slot count, being
// infantry or being parachutable. The container must be empty whatever checkCapacity says, because
// the offsets and the swing pivot are kept for a single rider.
bool ParachuteContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    static const KindOfType infantry = LogicHelpers::kindOf("INFANTRY");
    static const KindOfType parachutable = LogicHelpers::kindOf("PARACHUTABLE");
    if (object == nullptr || !OpenContain::isValidContainerFor(object, checkCapacity))
        return false;
    if (object->totalTransportSlotCount() <= 0 && !object->hasKindOf(infantry) && !object->hasKindOf(parachutable))
        return false;
    return getContainCount() == 0;
}

// The rider is marked held before it is placed, because positionRider passes the swing only to
// held riders. The bone flag must be raised before updateBonePositions, or the bone of an earlier
// rider would be kept.
void ParachuteContain::onContaining(Object* object, bool wasSelected)
{
    OpenContain::onContaining(object, wasSelected);
    if (object == nullptr)
        return;
    object->setDisabled(DISABLED_HELD);
    object->setStatus(objectStatusBit(OBJECT_STATUS_PARACHUTING));
    setFreefallLook(*object);
    m_needRiderBone = true;
    updateBonePositions();
    positionRider(*object);
}

// Bones are looked up only when a flag asks for it, but the offsets are worked out at each call
// because they turn with the objects. It has to run before positionRider, which only reads the
// results. Without a rider, the rider's flag stays raised and its offsets keep their old values.
void ParachuteContain::updateBonePositions()
{
    Object* parachute = getObject();
    if (m_needParachuteBones) {
        localBone(*parachute, "PARA_COG", m_gravityBone);
        localBone(*parachute, "PARA_ATTCH", m_attachBone);
        m_needParachuteBones = false;
    }
    Object* held = rider();
    if (m_needRiderBone && held != nullptr) {
        // A model without the bone hangs from the top of its geometry; the zero left by localBone
        // would hang it from its own position.
        if (!localBone(*held, "PARA_MAN", m_riderBone))
            m_riderBone = {0.0f, 0.0f, held->getGeometryInfo().getMaxHeightAbovePosition()};
        m_needRiderBone = false;
    }
    m_gravityOffset = worldOffset(*parachute, m_gravityBone);
    m_attachOffset = worldOffset(*parachute, m_attachBone);
    if (held != nullptr) {
        // The rider offset is where the rider must stand, seen from the parachute, for its bone to
        // meet the attach bone. On the z axis, an attach offset of 10 and a rider bone at 15 give
        // 10 - 15 = -5. With the centre of gravity at 20, the pivot is 20 - (-5) = 25 above the
        // rider. That is the same world point the parachute swings about, so both tilt as one
        // body.
        m_riderOffset = minus(m_attachOffset, worldOffset(*held, m_riderBone));
        m_swingPivot = minus(m_gravityOffset, m_riderOffset);
    }
}

// Sets the logic position and facing only. The tilt goes to the drawable, so the swing does not
// move the rider in the game logic.
void ParachuteContain::positionRider(Object& rider)
{
    const Object* parachute = getObject();
    Coord3D position = *parachute->getPosition();
    position.x += m_riderOffset.x;
    position.y += m_riderOffset.y;
    position.z += m_riderOffset.z;
    rider.setPosition(position);
    // The height is asked after the first placement because it depends on the rider's position. A
    // rider 3 below the terrain has above = -3, and subtracting that raises z by 3.
    const float above = rider.getHeightAboveTerrain();
    if (above < 0.0f) {
        position.z -= above;
        rider.setPosition(position);
    }
    rider.setFacingAngle(parachute->getOrientation());
    // onRemoving clears the held state before it calls here, so a leaving rider takes the other
    // branch and loses its tilt instead of walking off slanted.
    if (rider.isDisabledByType(DISABLED_HELD)) {
        const Matrix3D swing = swingAbout(m_swingPivot, m_roll, m_pitch);
        setExtraTransform(rider, swing);
    } else {
        setExtraTransform(rider, std::nullopt);
    }
}

void ParachuteContain::positionRiders()
{
    // Walking a copy keeps the loop valid should placing a rider change m_contained.
    const std::list<Object*> riders = m_contained;
    for (Object* held : riders)
        positionRider(*held);
}

// The offsets are refreshed first, as positionRider would otherwise use those of an earlier
// parachute transform.
void ParachuteContain::redeployOccupants()
{
    showCanopy(m_opened);
    updateBonePositions();
    positionRiders();
}

// The hidden state is kept by the drawable, so a newly bound one has to be told again from
// m_opened.
void ParachuteContain::onDrawableBoundToObject()
{
    showCanopy(m_opened);
}

void ParachuteContain::showCanopy(bool shown)
{
    getObject()->tellDrawable(DrawableRequest::SET_HIDDEN, !shown);
}

// open reads the point for its single move order. A target set after opening does not change that
// order.
void ParachuteContain::setDropTarget(const Coord3D& position)
{
    m_landingPoint = position;
    m_landingPointValid = true;
}

// Runs once per fall, since update calls it only while m_opened is false. Both bone flags are
// raised because localBone searches by model condition, which has just changed; the bones of the
// free-fall look may lie elsewhere.
void ParachuteContain::open()
{
    Object* parachute = getObject();
    m_opened = true;
    parachute->clearAndSetModelConditionState(ModelConditionFlags::bitOf("FREEFALL"),
                                              ModelConditionFlags::bitOf("PARACHUTING"));
    m_needParachuteBones = true;
    showCanopy(true);
    if (Object* held = rider()) {
        held->clearAndSetModelConditionState(ModelConditionFlags::bitOf("FREEFALL"),
                                             ModelConditionFlags::bitOf("PARACHUTING"));
        m_needRiderBone = true;
        const AudioEventRTS& sound = getData().parachuteOpenSound;
        if (TheLogicAudioQueue != nullptr && !sound.getEventName().isEmpty()) {
            // The event is copied so that attaching it to this rider leaves the shared module data
            // unchanged.
            AudioEventRTS event(sound);
            event.attachToObject(held->getID());
            TheLogicAudioQueue->addAudioEvent(event);
        }
    }
    auto* steering = dynamic_cast<AIUpdate*>(parachute->getAI());
    if (steering == nullptr)
        return;
    AICommandRecord move(AICMD_MOVE_TO_POSITION, CMD_FROM_AI);
    if (m_landingPointValid) {
        move.position = m_landingPoint;
        if (Locomotor* locomotor = steering->getCurrentLocomotor())
            locomotor->setUltraAccurate(true);
    } else {
        // Starting from the parachute's own position gives the move a goal even when there is no
        // partition manager to search with.
        move.position = *parachute->getPosition();
        SpotSearchOptions options;
        options.maxRadius = CLEAR_SPOT_RADIUS;
        if (ThePartitionManager != nullptr)
            ThePartitionManager->findClearPositionInRings(parachute->getPosition(), &options, &move.position);
    }
    steering->dispatchCommand(move);
}

// Asks for no sleep on every return, so it runs each frame. A held parachute stops early, which
// means the start height is taken at the first update after release.
UpdateSleepTime ParachuteContain::update()
{
    OpenContain::update();
    Object* parachute = getObject();
    // Still aboard the aircraft that drops it.
    if (parachute->isDisabledByType(DISABLED_HELD))
        return UPDATE_SLEEP_NONE;
    const Data& data = getData();
    const Coord3D* position = parachute->getPosition();
    // Low drops get a raised start height so that they open in time. With an opening distance of
    // 100 over ground at 0, a drop at 150 counts as starting at 200 and opens at 100. A drop at 80
    // is already 120 below 200 and opens in this same update, while a drop at 300 keeps its height
    // and opens at 200.
    if (m_startHeight == UNKNOWN_START_HEIGHT) {
        m_startHeight = position->z;
        const float ground =
            TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(position->x, position->y) : 0.0f;
        if (m_startHeight - ground < 2.0f * data.paraOpenDist)
            m_startHeight = ground + 2.0f * data.paraOpenDist;
        showCanopy(m_opened);
    }
    Object* held = rider();
    if (!m_opened) {
        if (data.paraOpenDist <= std::fabs(m_startHeight - position->z))
            open();
        else if (held != nullptr)
            setFreefallLook(*held);
    }
    // Collisions stay off during the free fall and for an empty parachute. m_opened is read after
    // open may have run, so both objects can collide from the very update that opens the canopy.
    const uint64_t noCollisions = objectStatusBit(OBJECT_STATUS_NO_COLLISIONS);
    const bool collides = m_opened && held != nullptr;
    parachute->setStatus(noCollisions, !collides);
    if (held != nullptr)
        held->setStatus(noCollisions, !collides);

    auto* steering = dynamic_cast<AIUpdate*>(parachute->getAI());
    if (steering != nullptr && !parachute->isEffectivelyDead()) {
        steering->chooseLocomotorSet(m_opened ? LOCOMOTORSET_NORMAL : LOCOMOTORSET_FREEFALL);
        Locomotor* locomotor = steering->getCurrentLocomotor();
        if (m_opened && locomotor != nullptr) {
            const LocomotorTemplateValues& values = locomotor->values();
            const float extra =
                held != nullptr && held->getHeightAboveTerrain() <= LOW_ALTITUDE ? data.lowAltitudeDamping : 0.0f;
            // Stiffness pulls each angle back to zero and damping slows its rate; the angle then
            // moves by the new rate. With an angle of 0.1, a rate of 0 and a stiffness of 0.05,
            // the rate becomes -0.005 and the angle 0.095. Near the ground the extra damping adds
            // to the template's and calms the swing for the landing.
            m_pitchRate += -values.pitchStiffness * m_pitch - (values.pitchDamping + extra) * m_pitchRate;
            m_rollRate += -values.rollStiffness * m_roll - (values.rollDamping + extra) * m_rollRate;
            m_pitch += m_pitchRate;
            m_roll += m_rollRate;
            if (m_landingPointValid) {
                // Set after chooseLocomotorSet at each update, as the locomotor in use may have
                // changed with the set.
                locomotor->setCloseEnoughDist(10.0f);
                locomotor->setCloseEnoughDist3D(false);
            }
        }
        updateBonePositions();
        // The parachute turns about m_gravityOffset and the rider about m_swingPivot, one point
        // seen from two positions, so both need the offsets refreshed just before.
        const Matrix3D swing = swingAbout(m_gravityOffset, m_roll, m_pitch);
        setExtraTransform(*parachute, swing);
        positionRiders();
    }

    if (TheTerrainLogic != nullptr) {
        // The rider takes the parachute's layer, so the two cannot end up one on a bridge and one
        // under it. landsInWater reads this layer further down.
        const int32_t layer = TheTerrainLogic->chooseLayerAtDestination(*position, false);
        parachute->setLayer(layer);
        if (held != nullptr)
            held->setLayer(layer);
    }
    // A parachute that has lost its rider by whatever means ends itself here.
    if (held == nullptr) {
        parachute->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        return UPDATE_SLEEP_NONE;
    }
    if (!parachute->isEffectivelyDead() && landsInWater(*parachute, data.killWhenLandingInWaterSlop))
        parachute->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    return UPDATE_SLEEP_NONE;
}

// A null other stands for the ground, so hits on objects are ignored, as is any contact while the
// parachute is still inside a carrier. The rider is let out before the kill, so onDie finds nobody
// to drop and a normal landing costs no falling damage.
void ParachuteContain::onCollide(Object* other, const Coord3D* location, const Coord3D* normal)
{
    (void)location;
    (void)normal;
    Object* parachute = getObject();
    if (other != nullptr || parachute->getContainedBy() != nullptr)
        return;
    removeAllContained(false);
    parachute->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
}

void ParachuteContain::onRemoving(Object* object)
{
    OpenContain::onRemoving(object);
    if (object == nullptr)
        return;
    // Must come before positionRider, which removes the tilt only from a rider that is no longer
    // held.
    object->clearDisabled(DISABLED_HELD);
    object->setStatus(objectStatusBit(OBJECT_STATUS_PARACHUTING), false);
    getObject()->setStatus(objectStatusBit(OBJECT_STATUS_NO_COLLISIONS));
    positionRider(*object);
    object->clearModelConditionState(ModelConditionFlags::bitOf("PARACHUTING"));
    object->clearModelConditionState(ModelConditionFlags::bitOf("FREEFALL"));
    m_needRiderBone = true;
    if (PhysicsBehavior* physics = physicsModuleOf(*object)) {
        physics->setAllowToFall(true);
        physics->applyForce({0.0f, 0.0f, 0.0f});
    }

    if (AICommandInterface* commands = commandInterfaceOf(*object)) {
        const Player* owner = object->getControllingPlayer();
        ExitInterface* rally = nullptr;
        // Goes two producers back, from the rider to what produced it and on to what produced
        // that. A null at either step leaves rally null.
        const Object* producer =
            TheGameLogic != nullptr ? TheGameLogic->findObjectByID(object->getProducerID()) : nullptr;
        const Object* factory = producer != nullptr && TheGameLogic != nullptr
                                    ? TheGameLogic->findObjectByID(producer->getProducerID())
                                    : nullptr;
        if (factory != nullptr)
            if (ExitInterface* exit = factory->findExitInterface(); exit != nullptr && exit->useSpawnRallyPoint())
                rally = exit;
        // The computer player's case comes first, so its riders hunt even when the factory offers
        // a rally point. Idle is left for riders with neither.
        if (owner != nullptr && owner->isComputerPlayer())
            commands->dispatchCommand(AICommandRecord(AICMD_HUNT, CMD_FROM_AI));
        else if (rally != nullptr)
            rally->exitObjectThroughDoor(object, 0);
        else
            commands->dispatchCommand(AICommandRecord(AICMD_IDLE, CMD_FROM_AI));
    }

    // The checks on the landing place come last because they need the rider's final position and
    // layer. A rider that withstands the water damage still faces the map and path cell test
    // below.
    if (landsInWater(*object, getData().killWhenLandingInWaterSlop)) {
        DamageInfo drown;
        drown.in.damageType = DAMAGE_WATER;
        drown.in.deathType = DEATH_FLOODED;
        drown.in.sourceID = INVALID_ID;
        drown.in.amount = 999999.0f;
        object->attemptDamage(drown);
    }
    if (!object->isEffectivelyDead() && (object->isOffMap() || standsOnBadPathCell(*object)))
        object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
}

void ParachuteContain::onDie(const DamageInfo& damage)
{
    Object* parachute = getObject();
    Object* held = rider();
    // Only a parachute well off the ground drops its rider here. The rider is removed first, so
    // the falling damage and the free fall apply to an object that is no longer held.
    if (held != nullptr && parachute->isSignificantlyAirborne()) {
        removeFromContain(held, false);
        const float fraction = getData().freeFallDamagePercent;
        if (fraction > 0.0f && held->getBodyModule() != nullptr) {
            DamageInfo fall;
            fall.in.damageType = DAMAGE_FALLING;
            fall.in.deathType = DEATH_SPLATTED;
            fall.in.sourceID = damage.in.sourceID;
            // The share is of maximum health, not of what is left: with a maximum of 120 and a
            // fraction of 0.5 the rider takes 60, which kills one already down to 50 unless its
            // body reduces the damage.
            fall.in.amount = held->getBodyModule()->getMaxHealth() * fraction;
            held->attemptDamage(fall);
        }
        if (PhysicsBehavior* physics = physicsModuleOf(*held)) {
            physics->setAllowToFall(true);
            physics->setFreefall(true);
            physics->applyForce({0.0f, 0.0f, 0.0f});
        }
    }
    OpenContain::onDie(damage);
}

void ParachuteContain::xfer(Xfer& xfer)
{
    xferVersionAndBase<OpenContain>(this, xfer);
    // The order and types of these calls are the save layout for both directions, so a field put
    // in between would shift everything after it when an existing save is read.
    xfer.xferReal(m_pitch);
    xfer.xferReal(m_roll);
    xfer.xferReal(m_pitchRate);
    xfer.xferReal(m_rollRate);
    xfer.xferReal(m_startHeight);
    xfer.xferBool(m_landingPointValid);
    xfer.xferCoord3D(m_landingPoint);
    for (Coord3D* position : {&m_riderBone, &m_reservedPosition, &m_attachBone, &m_gravityBone, &m_riderOffset,
                              &m_swingPivot, &m_attachOffset, &m_gravityOffset})
        xfer.xferCoord3D(*position);
    xfer.xferBool(m_needRiderBone);
    xfer.xferBool(m_needParachuteBones);
    xfer.xferBool(m_opened);
}
