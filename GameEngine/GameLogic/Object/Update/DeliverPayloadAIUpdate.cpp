/*
 * Flies a transport to a target and gets its load out there. deliverPayload() copies the
 * parameters, shows the decal and creates m_deliveryMachine, a second state machine that runs
 * beside the unit's basic AI machine. Each frame update() steps the decal, the delivery machine,
 * the dive with its strafing, and then the base AI. dropOnce() performs one drop, taking from the
 * carried objects and from visible items that are created at the moment they fall. Sub-object
 * changes and strafing effects leave as TheLogicToClient requests. The save holds the parameters,
 * dive state and machine, so a delivery can go on after a load.
 */
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Behavior/GenerateMinefieldBehavior.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadStates.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cmath>
#include <string>
#include <vector>

namespace DeliverPayloadModule {

// The turn radius of a locomotor without a turn rate.
constexpr float NO_TURN_RADIUS = 999999.0f;
// The strafing aim point stays this share of the walk behind its end.
constexpr float STRAFE_LAG = 0.33f;

uint32_t frameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Base name followed by the two-digit index (01, 02, ...).
AsciiString numberedName(const AsciiString& base, int32_t index)
{
    // Used for sub-objects and drop bones alike: index 3 gives "03", 12 gives "12", and 120 keeps
    // its three digits.
    std::string name = base.str();
    if (index >= 0 && index < 10)
        name += '0';
    name += std::to_string(index);
    return AsciiString(name.c_str());
}

// Height is left out, so an aircraft straight above the target is at distance 0. Callers compare
// with a squared reach and need no root.
float squared2D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float squared3D(const Coord3D& a, const Coord3D& b)
{
    const float dz = a.z - b.z;
    return squared2D(a, b) + dz * dz;
}

template <typename Module>
Module* moduleNamed(const Object& object, const char* name)
{
    if (TheNameKeyGenerator == nullptr)
        return nullptr;
    // The cast gives null both when no module has the name and when the one found is of another
    // type, so callers need a single null test.
    return dynamic_cast<Module*>(object.findModuleByNameKey(TheNameKeyGenerator->nameToKey(name)));
}

} // namespace DeliverPayloadModule

void DeliverPayloadAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    using D = DeliverPayloadAIUpdateModuleData;
    // DoorDelay and DropDelay are written in milliseconds and stored as frames. The row of nulls
    // ends the table.
    static const FieldParse table[] = {
        {"DoorDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, doorDelay)},
        {"PutInContainer", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, putInContainerName)},
        {"DeliveryDistance", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, deliveryDistance)},
        {"MaxAttempts", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, maxAttempts)},
        {"DropDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, dropDelay)},
        {"DropOffset", &INI::parseCoord3D, nullptr, MODULE_DATA_OFFSET(D, dropOffset)},
        {"DropVariance", &INI::parseCoord3D, nullptr, MODULE_DATA_OFFSET(D, dropVariance)},
        {"DeliveryDecal", &RadiusDecalTemplate::parseRadiusDecalTemplate, nullptr,
         MODULE_DATA_OFFSET(D, deliveryDecal)},
        {"DeliveryDecalRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, deliveryDecalRadius)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// -------------------------------------------------------------------------------------------------

DeliverPayloadAIUpdate* deliverPayloadAIOf(const Object* object)
{
    return object != nullptr ? dynamic_cast<DeliverPayloadAIUpdate*>(object->getAI()) : nullptr;
}

DeliverPayloadAIUpdate::DeliverPayloadAIUpdate(Thing* thing, const ModuleData* moduleData) : AIUpdate(thing, moduleData)
{}

DeliverPayloadAIUpdate::~DeliverPayloadAIUpdate()
{
    // This class owns the delivery machine, made in deliverPayload() or while loading. The machine
    // from makeStateMachine() is a separate object and is not deleted here.
    delete m_deliveryMachine;
}

AIStateMachine* DeliverPayloadAIUpdate::makeStateMachine()
{
    return new AIStateMachine(getObject(), "DeliverPayloadBasicAI");
}

// --- Starting a delivery ---

void DeliverPayloadAIUpdate::deliverPayload(const Coord3D& moveToPosition, const Coord3D& targetPosition,
                                            const DeliverPayloadData& data)
{
    // A new delivery replaces one under way. The old machine goes first and the new one is made
    // last, once target, parameters and dive state are in place for its starting state.
    delete m_deliveryMachine;
    m_deliveryMachine = nullptr;
    m_moveToPosition = moveToPosition;
    m_targetPosition = targetPosition;
    m_params = data;
    makeDeliveryDecal();
    // A start distance of 0 or less means no dive: the state begins at its end, and updateDive()
    // does nothing.
    m_diveState = m_params.diveStartDistance > 0.0f ? DIVE_PENDING : DIVE_OVER;
    m_visibleItemsDropped = 0;

    Object* object = getObject();
    // Shows the sub-objects again at the start of a run, since dropOnce() hides them as they fall.
    // With visibleNumBones 3 the names end in 01, 02 and 03.
    if (object->getDrawable() != nullptr && !m_params.visibleSubObjectName.isEmpty() && TheLogicToClient != nullptr) {
        std::vector<AsciiString> shown;
        for (int32_t index = 1; index <= m_params.visibleNumBones; ++index)
            shown.push_back(DeliverPayloadModule::numberedName(m_params.visibleSubObjectName, index));
        if (!shown.empty())
            TheLogicToClient->drawableShowSubObjects(object->getDrawable(), std::move(shown), {});
    }

    m_deliveryMachine = new DeliverPayloadStateMachine(object);
    m_deliveryMachine->initDefaultState();
}

// Builds a delivery from the module data, with one point serving as both target and destination.
// Parameters not set here, such as those for the dive and the visible items, keep the defaults of
// DeliverPayloadData.
void DeliverPayloadAIUpdate::beginDeliveryWithModuleData(const Coord3D& position)
{
    const DeliverPayloadAIUpdateModuleData& data = getData();
    DeliverPayloadData params;
    params.distToTarget = data.deliveryDistance;
    params.maxAttempts = data.maxAttempts;
    params.dropDelay = data.dropDelay;
    params.dropOffset = data.dropOffset;
    params.dropVariance = data.dropVariance;
    params.deliveryDecal = data.deliveryDecal;
    params.deliveryDecalRadius = data.deliveryDecalRadius;
    deliverPayload(position, position, params);
}

const ThingTemplate* DeliverPayloadAIUpdate::getPutInContainerTemplate() const
{
    const AsciiString& name = getData().putInContainerName;
    if (name.isEmpty() || TheThingFactory == nullptr)
        return nullptr;
    return TheThingFactory->findTemplateByName(name);
}

// For this unit the order means a complete delivery run at the position; the command source plays
// no part.
void DeliverPayloadAIUpdate::moveToPositionEvacuateAndExitCommand(const Coord3D& position, CommandSourceType)
{
    beginDeliveryWithModuleData(position);
}

void DeliverPayloadAIUpdate::makeDeliveryDecal()
{
    m_deliveryDecal.clear();
    const Player* player = getObject()->getControllingPlayer();
    // Without a controlling player the owner is still filled in, with index -1 and colour 0, but a
    // null owner is passed on instead.
    const RadiusDecalOwner owner{player != nullptr ? player->getPlayerIndex() : -1,
                                 player != nullptr ? player->getPlayerColor() : 0};
    m_params.deliveryDecal.createDecal(m_targetPosition, m_params.deliveryDecalRadius,
                                       player != nullptr ? &owner : nullptr, m_deliveryDecal);
    // Saved from version 6 on, so that loadPostProcess() knows to show the decal again.
    m_decalShown = true;
}

float DeliverPayloadAIUpdate::getCurrentLocomotorMaxSpeed() const
{
    const Locomotor* locomotor = getCurLocomotor();
    // The top speed depends on the damage state, so it can change during a flight. Without a
    // locomotor it is 0, for which deliveryOffMapFrames() has its own case.
    return locomotor != nullptr ? locomotor->getMaxSpeedForCondition(locomotorDamageState(*getObject())) : 0.0f;
}

float DeliverPayloadAIUpdate::getCurrentLocomotorPreferredHeight() const
{
    const Locomotor* locomotor = getCurLocomotor();
    return locomotor != nullptr ? locomotor->getPreferredHeight() : 0.0f;
}

// The radius is speed divided by turn rate: 3 per frame at 0.05 radians per frame gives 60. A
// damaged unit can have another radius, as both values are read for its condition.
float DeliverPayloadAIUpdate::turnRadius() const
{
    const Locomotor* locomotor = getCurLocomotor();
    if (locomotor == nullptr)
        return DeliverPayloadModule::NO_TURN_RADIUS;
    const BodyDamageType damage = locomotorDamageState(*getObject());
    const float turnRate = locomotor->getMaxTurnRateForCondition(damage);
    // Written as a negation so that a NaN turn rate is caught along with zero and negative ones
    // before the division.
    if (!(turnRate > 0.0f))
        return DeliverPayloadModule::NO_TURN_RADIUS;
    return locomotor->getMaxSpeedForCondition(damage) / turnRate;
}

// --- Unit AI hooks ---

bool DeliverPayloadAIUpdate::mayTakeCommand(const AICommandRecord& command) const
{
    // The flag can refuse a command but cannot force one through: the base class must agree as
    // well.
    return m_acceptsCommands && AIUpdate::mayTakeCommand(command);
}

bool DeliverPayloadAIUpdate::isPassengerExitBlocked() const
{
    // Death blocks the exit whatever the flag says, and getPassengerExitStatus() then tells
    // passengers to wait.
    return getObject()->isEffectivelyDead() || !m_passengersMayExit;
}

int32_t DeliverPayloadAIUpdate::getPassengerExitStatus(const Object*) const
{
    return isPassengerExitBlocked() ? PASSENGER_WAIT : PASSENGER_MAY_EXIT;
}

// Each call stores the distance it measured, so the answer depends on the call before. While the
// unit draws nearer, preOpenDistance widens the reach. With distToTarget 100 and preOpenDistance
// 50, a unit at 140 is in range when approaching (19600 < 22500) but not when leaving (19600
// against 10000). An extra call within one frame would see no approach and lose the wider reach.
bool DeliverPayloadAIUpdate::isWithinDeliveryRange()
{
    const float distance = DeliverPayloadModule::squared2D(*getObject()->getPosition(), m_targetPosition);
    const float previous = m_lastSquaredDistance;
    m_lastSquaredDistance = distance;
    float reach = m_params.distToTarget;
    if (previous > distance)
        reach += m_params.preOpenDistance;
    return distance < reach * reach;
}

bool DeliverPayloadAIUpdate::isOutsideMap() const
{
    if (TheTerrainLogic == nullptr)
        return false;
    Region3D extent{};
    TheTerrainLogic->getMaximumPathfindExtent(extent);
    const Coord3D* at = getObject()->getPosition();
    // A position exactly on the border counts as outside. Without terrain logic the question is
    // answered with false above.
    const bool inside = at->x > extent.lo.x && at->x < extent.hi.x && at->y > extent.lo.y && at->y < extent.hi.y;
    return !inside;
}

UpdateSleepTime DeliverPayloadAIUpdate::update()
{
    // The decal is stepped even when the unit is dead, while the delivery machine stops at death.
    m_deliveryDecal.update(DeliverPayloadModule::frameNow());
    if (!isDead() && m_deliveryMachine != nullptr)
        m_deliveryMachine->update();
    updateDive();
    AIUpdate::update();
    // The base class's sleep time is ignored: the decal, the delivery machine and the dive
    // distances need a step each frame.
    return UPDATE_SLEEP_NONE;
}

void DeliverPayloadAIUpdate::updateDive()
{
    Object* object = getObject();
    if (m_diveState == DIVE_PENDING) {
        const float start = m_params.diveStartDistance;
        // The start is judged on the map plane, the end further down in three dimensions. The dive
        // thus begins at the same ground distance whatever the height.
        if (start * start >= DeliverPayloadModule::squared2D(*object->getPosition(), m_targetPosition)) {
            m_diveState = DIVE_ACTIVE;
            if (Locomotor* locomotor = getCurrentLocomotor())
                locomotor->setUsePreciseZPos(true);
            const ThingTemplate* type = object->getTemplate();
            if (type != nullptr && TheLogicAudioQueue != nullptr) {
                AudioEventRTS sound = type->findPerUnitSound(AsciiString("StartDive"));
                // An empty event name means the type has no StartDive sound.
                if (!sound.getEventName().isEmpty()) {
                    sound.setPosition(object->getPosition());
                    TheLogicAudioQueue->addAudioEvent(sound);
                }
            }
        }
    }
    // A dive that became active just above passes this test, so its first strafing shot falls in
    // the same frame.
    if (m_diveState != DIVE_ACTIVE)
        return;
    const float distance = GameMath::sqrt(DeliverPayloadModule::squared3D(*object->getPosition(), m_targetPosition));
    const float end = m_params.diveEndDistance;
    // Ending the dive does not return, so strafe() runs once more in this frame. Precise height
    // control is given back to the locomotor here and must be paired with the switch at the start.
    if (end * end >= distance * distance) {
        m_diveState = DIVE_OVER;
        if (Locomotor* locomotor = getCurrentLocomotor())
            locomotor->setUsePreciseZPos(false);
    }
    strafe(distance);
}

void DeliverPayloadAIUpdate::strafe(float distance3D)
{
    // Slot -1 stands for a dive without strafing.
    if (m_params.strafingWeaponSlot == -1)
        return;
    Object* object = getObject();
    PhysicsBehaviorInterface* physics = physicsOf(*object);
    if (physics == nullptr)
        return;
    const Coord3D velocity = physics->getVelocity();
    // Fires while the vertical speed is below the limit, so a unit that has levelled out or climbs
    // past it holds its fire. The negated form also stops a NaN speed.
    if (!(velocity.z < STRAFE_MAX_VERTICAL_SPEED))
        return;
    Coord3D aim = deliveryStrafeAimPoint(m_targetPosition, velocity, m_params.diveStartDistance,
                                         m_params.diveEndDistance, distance3D);
    aim.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(aim.x, aim.y) : 0.0f;
    // The lock must come before the shot, because fireCurrentWeaponAtPosition() uses whichever
    // weapon is current.
    object->setWeaponLock(m_params.strafingWeaponSlot, LOCKED_TEMPORARILY);
    object->fireCurrentWeaponAtPosition(aim);
    if (m_params.strafeFX != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtPosition(m_params.strafeFX, aim);
}

// Moves the aim along the flight heading as the dive goes on. With start 400, end 100 and distance
// 250, half the dive is done, so the walk is half of STRAFE_WALK_LENGTH and the aim lies 0.67 of
// that walk beyond the target. The height is passed through, and strafe() replaces it with the
// ground's.
Coord3D deliveryStrafeAimPoint(const Coord3D& target, const Coord3D& velocity, float diveStart, float diveEnd,
                               float distance3D)
{
    // Dive start equal to dive end leaves no walk: the aim stays on the target.
    const float span = diveStart - diveEnd;
    // The walk can be negative, since the dive starts by ground distance: 400 away and 300 up is
    // 500 in space, giving (400 - 500) / 300, or a third of the length short of zero. The aim then
    // starts in front of the target.
    float walk = span != 0.0f ? (diveStart - distance3D) / span * DeliverPayloadAIUpdate::STRAFE_WALK_LENGTH : 0.0f;
    if (!std::isfinite(walk))
        walk = 0.0f;
    const float speed = GameMath::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    // Stays zero when there is no horizontal speed, which leaves the aim on the target and avoids
    // dividing by 0.
    Coord3D heading{};
    if (speed > 0.0f && std::isfinite(speed))
        heading = Coord3D{velocity.x / speed, velocity.y / speed, 0.0f};
    const float lag = DeliverPayloadModule::STRAFE_LAG;
    return Coord3D{(target.x - lag * walk * heading.x) + walk * heading.x,
                   (target.y - lag * walk * heading.y) + walk * heading.y, target.z};
}

// The frames needed to fly one turn radius, rounded up: radius 300 at speed 7 is 42.9, so 43. Zero
// or negative speed gives 0.
uint32_t deliveryOffMapFrames(float turnRadius, float speed)
{
    if (!(speed > 0.0f))
        return 0;
    const float frames = std::ceil(turnRadius / speed);
    if (!(frames > 0.0f))
        return 0;
    // The limit is applied before the cast, because converting a float too large for uint32_t is
    // undefined. A unit without a turn rate brings a radius of 999999 here.
    return frames >= static_cast<float>(MAX_OFF_MAP_FRAMES) ? MAX_OFF_MAP_FRAMES : static_cast<uint32_t>(frames);
}

// --- Drops ---

bool DeliverPayloadAIUpdate::dropOnce()
{
    Object* object = getObject();
    const ContainModuleInterface* contain = object->getContain();
    const std::list<Object*>* contained = contain != nullptr ? contain->getContainedItemsList() : nullptr;
    const bool hasContained = contained != nullptr && !contained->empty();
    if (!hasContained && m_visibleItemsDropped == m_params.visibleNumBones)
        return true;
    if (hasContained)
        dropContainedItem(*contained->front());

    if (m_visibleItemsDropped < m_params.visibleNumBones && m_params.visibleItemsDroppedPerInterval > 0) {
        std::vector<AsciiString> hidden;
        // The second condition cuts the last batch short: 5 items at 2 per interval fall as 2, 2
        // and 1.
        for (int32_t n = 0;
             n < m_params.visibleItemsDroppedPerInterval && m_visibleItemsDropped < m_params.visibleNumBones; ++n) {
            // Names and bones count from 1, the counter from 0. The counter moves on even if no
            // object could be created, so the delivery still comes to an end.
            dropVisibleItem(m_visibleItemsDropped + 1, hidden);
            ++m_visibleItemsDropped;
        }
        // The names gathered over the batch go out as one request.
        if (!hidden.empty() && object->getDrawable() != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->drawableShowSubObjects(object->getDrawable(), {}, std::move(hidden));
    }
    return false;
}

void DeliverPayloadAIUpdate::dropContainedItem(Object& item)
{
    Object* object = getObject();
    // In this mode the carried object is used up as a round: the weapon fires at the target plus
    // the offset, and the object is destroyed. DropVariance is not applied.
    if (m_params.fireWeapon) {
        const Coord3D& offset = m_params.dropOffset;
        object->fireCurrentWeaponAtPosition(
            Coord3D{m_targetPosition.x + offset.x, m_targetPosition.y + offset.y, m_targetPosition.z + offset.z});
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&item);
        return;
    }
    AIUpdate* itemAI = aiUpdateOf(&item);
    if (itemAI != nullptr)
        itemAI->commandExit(nullptr, CMD_FROM_AI);
    // Read after the exit order, so scatter and offset build on wherever that order has left the
    // item.
    Coord3D position = *item.getPosition();
    const Coord3D& variance = m_params.dropVariance;
    // A variance of 20 scatters by -20 to 20. An axis with 0 makes no draw. The draws come from
    // the logic's random sequence, so their number and their x, y, z order must be the same on
    // every peer.
    if (variance.x > 0.0f)
        position.x += getLogicRandomReal(-variance.x, variance.x);
    if (variance.y > 0.0f)
        position.y += getLogicRandomReal(-variance.y, variance.y);
    if (variance.z > 0.0f)
        position.z += getLogicRandomReal(-variance.z, variance.z);
    position.x += m_params.dropOffset.x;
    position.y += m_params.dropOffset.y;
    position.z += m_params.dropOffset.z;
    item.setPosition(position);
    // This is the item's own container, such as a parachute, not the transport's. An item without
    // one falls through to the move order even when parachuteDirectly is set.
    if (m_params.parachuteDirectly && item.getContain() != nullptr)
        item.getContain()->setDropTarget(m_targetPosition);
    else if (itemAI != nullptr)
        itemAI->commandMoveToPosition(m_moveToPosition, CMD_FROM_AI);
    // Mines and bombs are given m_moveToPosition, while a parachute takes m_targetPosition. The
    // two points differ only if the caller of deliverPayload() passed different ones.
    if (auto* minefield =
            DeliverPayloadModule::moduleNamed<GenerateMinefieldBehavior>(item, "GenerateMinefieldBehavior"))
        minefield->setMinefieldTarget(&m_moveToPosition);
    if (auto* bomb =
            DeliverPayloadModule::moduleNamed<SmartBombTargetHomingUpdate>(item, "SmartBombTargetHomingUpdate"))
        bomb->setTargetPosition(m_moveToPosition);
    if (m_params.inheritTransportVelocity) {
        const PhysicsBehaviorInterface* own = physicsOf(*object);
        PhysicsBehaviorInterface* theirs = physicsOf(item);
        if (own != nullptr && theirs != nullptr)
            theirs->applyForce(own->getVelocity());
    }
}

void DeliverPayloadAIUpdate::dropVisibleItem(int32_t index, std::vector<AsciiString>& hidden)
{
    Object* object = getObject();
    // The name is merely collected here; dropOnce() sends the request after the batch.
    if (object->getDrawable() != nullptr && !m_params.visibleSubObjectName.isEmpty())
        hidden.push_back(DeliverPayloadModule::numberedName(m_params.visibleSubObjectName, index));
    // Without a payload type the sub-object just disappears and no object takes its place.
    if (m_params.visiblePayloadTemplateName.isEmpty() || TheThingFactory == nullptr)
        return;
    const ThingTemplate* type = TheThingFactory->findTemplateByName(m_params.visiblePayloadTemplateName);
    const Player* player = object->getControllingPlayer();
    if (type == nullptr || player == nullptr)
        return;
    Object* item = TheThingFactory->createObject(type, player->getDefaultTeam());
    if (item == nullptr)
        return;
    item->setProducer(object);
    // Every peer places the item at the bone the rules' bone source gives (the aircraft's position
    // when the bone is missing), with or without a drawable.
    Coord3D position = *object->getPosition();
    if (!m_params.visibleDropBoneName.isEmpty())
        object->getSingleBonePosition(DeliverPayloadModule::numberedName(m_params.visibleDropBoneName, index),
                                      &position, nullptr);
    item->setPosition(position);
    item->setFacingAngle(object->getOrientation());

    const PhysicsBehaviorInterface* own = physicsOf(*object);
    PhysicsBehaviorInterface* itemPhysics = physicsOf(*item);
    if (m_params.inheritTransportVelocity && own != nullptr && itemPhysics != nullptr) {
        const Coord3D velocity = own->getVelocity();
        const float mass = itemPhysics->totalMass();
        // Multiplying by the mass cancels the division by it, so heavy and light items gain the
        // same speed. The step back then offsets one frame of travel: at velocity 5 along x and
        // mass 10, the force is 50 and the item starts 5 behind the bone.
        itemPhysics->applyDrivingForce(Coord3D{velocity.x * mass, velocity.y * mass, velocity.z * mass});
        const Coord3D* at = item->getPosition();
        item->setPosition(Coord3D{at->x - velocity.x, at->y - velocity.y, at->z - velocity.z});
    }

    ProjectileUpdateInterface* projectile = item->findProjectileUpdate();
    if (projectile != nullptr && m_params.visiblePayloadWeaponTemplate != nullptr) {
        const WeaponTemplate* weapon = m_params.visiblePayloadWeaponTemplate;
        // The level selects the exhaust name, so a value outside the range is replaced by 0 before
        // the lookup.
        int32_t level = object->getVeterancyLevel();
        if (level < 0 || level >= VETERANCY_LEVEL_COUNT)
            level = 0;
        projectile->launchFrom(nullptr, &m_targetPosition, nullptr, -1, 0, weapon,
                               weapon->getProjectileExhaustName(level));
        // A launched projectile is steered by its own update, so the pitch and the move order
        // below are skipped. A projectile without a payload weapon does get them.
        return;
    }
    if (m_params.exitPitchRate != 0.0f && itemPhysics != nullptr) {
        const auto* physics = dynamic_cast<const PhysicsBehavior*>(item->getPhysics());
        // The pitch rate is scaled by the offset of the centre of mass: 0.2 with an offset of 5
        // gives 1. Without a PhysicsBehavior the offset, and with it the rate, is 0.
        const float centreOffset = physics != nullptr ? physics->getData().centerOfMassOffset : 0.0f;
        itemPhysics->setThirdAngularRate(m_params.exitPitchRate * centreOffset);
    }
    if (AIUpdate* itemAI = aiUpdateOf(item))
        itemAI->commandMoveToPosition(m_moveToPosition, CMD_FROM_AI);
}

// --- Save ---

void DeliverPayloadAIUpdate::xferParams(Xfer& xfer, uint8_t version)
{
    DeliverPayloadData& p = m_params;
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    xfer.xferAsciiString(p.visibleDropBoneName);
    xfer.xferAsciiString(p.visibleSubObjectName);
    xfer.xferAsciiString(p.visiblePayloadTemplateName);
    xfer.xferReal(p.distToTarget);
    // Saves before version 5 lack this distance; 0 makes isWithinDeliveryRange() use the plain
    // reach.
    if (version >= 5)
        xfer.xferReal(p.preOpenDistance);
    else if (loading)
        p.preOpenDistance = 0.0f;
    xfer.xferInt(p.maxAttempts);
    xfer.xferCoord3D(p.dropOffset);
    xfer.xferCoord3D(p.dropVariance);
    xfer.xferUnsignedInt(p.dropDelay);
    xfer.xferBool(p.fireWeapon);
    xfer.xferBool(p.selfDestructObject);
    xfer.xferInt(p.visibleNumBones);
    // Checked at once because xfer() later uses this count as the upper limit for the items
    // already dropped.
    if (loading && p.visibleNumBones < 0)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferReal(p.diveStartDistance);
    xfer.xferReal(p.diveEndDistance);
    xfer.xferUser(&p.strafingWeaponSlot, sizeof(p.strafingWeaponSlot));
    // Accepts slots 0 to 2, and -1 for no strafing.
    if (loading && (p.strafingWeaponSlot < -1 || p.strafingWeaponSlot > 2))
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferInt(p.visibleItemsDroppedPerInterval);
    xfer.xferBool(p.inheritTransportVelocity);
    xfer.xferBool(p.parachuteDirectly);
    xfer.xferReal(p.exitPitchRate);
    xfer.xferReal(p.strafeLength);
    // A template is a pointer into the weapon store, so its name is saved instead. An empty name
    // loads as no weapon, while a name the store does not know makes the load fail.
    AsciiString weaponName =
        p.visiblePayloadWeaponTemplate != nullptr ? p.visiblePayloadWeaponTemplate->getName() : AsciiString();
    xfer.xferAsciiString(weaponName);
    if (loading) {
        p.visiblePayloadWeaponTemplate = nullptr;
        if (!weaponName.isEmpty()) {
            p.visiblePayloadWeaponTemplate =
                TheWeaponStore != nullptr ? TheWeaponStore->findWeaponTemplate(weaponName) : nullptr;
            if (p.visiblePayloadWeaponTemplate == nullptr)
                throw XFER_STATUS_UNKNOWN_NAME;
        }
    }
    p.deliveryDecal.xfer(xfer);
    xfer.xferReal(p.deliveryDecalRadius);
    // The effect is not in the save, so the pointer is cleared and strafe() plays none after a
    // load.
    if (loading)
        p.strafeFX = nullptr;
}

void DeliverPayloadAIUpdate::xfer(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    AIUpdate::xfer(xfer);
    xfer.xferCoord3D(m_targetPosition);
    xfer.xferCoord3D(m_moveToPosition);
    xfer.xferInt(m_visibleItemsDropped);
    // Goes through a plain integer so that the range can be checked before the value becomes an
    // enum.
    int32_t dive = m_diveState;
    xfer.xferUser(&dive, sizeof(dive));
    if (loading && (dive < DIVE_PENDING || dive > DIVE_OVER))
        throw XFER_STATUS_BAD_VALUE;
    m_diveState = static_cast<DeliverPayloadDiveState>(dive);
    xferParams(xfer, version);
    // Must follow xferParams(), which loads the limit. dropOnce() tests the two counts for
    // equality, so a larger count would keep it from ever reporting the end.
    if (loading && (m_visibleItemsDropped < 0 || m_visibleItemsDropped > m_params.visibleNumBones))
        throw XFER_STATUS_BAD_VALUE;

    bool hasMachine = m_deliveryMachine != nullptr;
    xfer.xferBool(hasMachine);
    // initDefaultState() is not called here, unlike in deliverPayload(): from version 2 on, the
    // snapshot below supplies the state.
    if (loading && hasMachine && m_deliveryMachine == nullptr)
        m_deliveryMachine = new DeliverPayloadStateMachine(getObject());
    if (version >= 2 && hasMachine)
        xfer.xferSnapshot(m_deliveryMachine);
    m_deliveryDecal.xfer(xfer);
    if (version >= 2)
        xfer.xferBool(m_passengersMayExit);
    if (version >= 3)
        xfer.xferBool(m_acceptsCommands);
    // Saved because the next isWithinDeliveryRange() call compares with it; otherwise the first
    // answer after a load could differ from that of a game that ran on.
    if (version >= 4)
        xfer.xferReal(m_lastSquaredDistance);

    if (version >= 6) {
        xfer.xferBool(m_decalShown);
    } else if (loading) {
        // Older saves do not say whether a decal was up, so none is made again.
        m_decalShown = false;
    }
}

void DeliverPayloadAIUpdate::loadPostProcess()
{
    // By now xfer() has read the target and the parameters from which the decal is rebuilt.
    AIUpdate::loadPostProcess();
    // The decal is the client's: a load leaves it empty, so the running delivery shows it again.
    if (m_decalShown)
        makeDeliveryDecal();
}
