/*
 * Keeps the list of objects held by one container and carries them through entering, riding,
 * leaving, death and saving. addToContain links, hides and places a passenger; removeFromContain
 * reverses that, and the two exit methods add a walk along the exit bones. m_contained and
 * m_containCount have to agree, or saving is refused. Hooks are called through the object's
 * contain module, so derived containers join the sequence. Orders and damage to everybody walk a
 * copy of the list, since a passenger may leave it on the way. Loading takes two steps: xfer reads
 * IDs and loadPostProcess turns them into passengers.
 */
#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BitNamesXfer.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The fire-point transforms are saved as 3 rows of 4 reals each.
constexpr int32_t FIRE_POINT_BYTES = 48;
// xfer writes m_firePoints as raw bytes, 3 * 4 reals of 4 bytes = 48 for each point, so a matrix
// of another size would shift everything saved after it.
static_assert(sizeof(Matrix3D) == FIRE_POINT_BYTES, "a fire point is saved as its 12 reals");

uint32_t containNow()
{
    // Without game logic the frame reads as 0, so the sound limits below still have a number to
    // compare.
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

Pathfinder* pathfinder()
{
    return TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
}

void registerObstacle(Object& object, bool add)
{
    if (Pathfinder* finder = pathfinder())
        finder->updateObstacleForObject(object, add);
}

void dispatchToAI(Object& object, const AICommandRecord& command)
{
    // An object without a command interface ignores the order silently; callers get no sign of it.
    if (AICommandInterface* commands = commandInterfaceOf(object))
        commands->dispatchCommand(command);
}

void playSoundAttachedTo(const AudioEventRTS& sound, ObjectID id)
{
    if (TheLogicAudioQueue == nullptr || sound.getEventName().isEmpty())
        return;
    // The shared sound from the template or module data is const, so a copy takes the object ID.
    // An attached sound belongs to the object, unlike playSoundAt, which fixes it to a point.
    AudioEventRTS event(sound);
    event.attachToObject(id);
    TheLogicAudioQueue->addAudioEvent(event);
}

void playSoundAt(const AudioEventRTS& sound, const Coord3D* position)
{
    if (TheLogicAudioQueue == nullptr || sound.getEventName().isEmpty())
        return;
    AudioEventRTS event(sound);
    event.setPosition(position);
    TheLogicAudioQueue->addAudioEvent(event);
}

// "ExitStart"/"ExitEnd" with the path's number when the container has several paths.
AsciiString exitBoneName(const char* base, int32_t path, int32_t pathCount)
{
    // With one path the bare name is used. With 3 paths, path 2 gives "ExitStart02", so path
    // numbers start at 1 to match the bones.
    if (pathCount <= 1)
        return AsciiString(base);
    char name[32];
    std::snprintf(name, sizeof(name), "%s%02d", base, path);
    return AsciiString(name);
}

bool hasStealthGarrisonKind(const Object& object)
{
    // The kind is looked up by name on the first call only and kept for later ones.
    static const KindOfType stealthGarrison = LogicHelpers::kindOf("STEALTH_GARRISON");
    return object.hasKindOf(stealthGarrison);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data

OpenContainModuleData::OpenContainModuleData()
{
    // All kinds start allowed, so a container whose data has no AllowInsideKindOf refuses by kind
    // only what ForbidInsideKindOf names.
    for (KindOfType bit = 0; bit < KindOfMaskType::BIT_COUNT; ++bit)
        allowInsideKindOf.set(bit);
}

void OpenContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = OpenContainModuleData;
    // The row of nulls closes the table, so new fields go above it.
    static const FieldParse table[] = {
        {"ContainMax", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, containMax)},
        {"EnterSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, enterSound)},
        {"ExitSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, exitSound)},
        {"DamagePercentToUnits", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, damagePercentToUnits)},
        {"BurnedDeathToUnits", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, burnedDeathToUnits)},
        {"AllowInsideKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, allowInsideKindOf)},
        {"ForbidInsideKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, forbidInsideKindOf)},
        {"PassengersAllowedToFire", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, passengersAllowedToFire)},
        {"PassengersInTurret", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, passengersInTurret)},
        {"NumberOfExitPaths", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, numberOfExitPaths)},
        {"DoorOpenTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, doorOpenTime)},
        {"WeaponBonusPassedToPassengers", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, weaponBonusPassedToPassengers)},
        {"AllowAlliesInside", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, allowAlliesInside)},
        {"AllowEnemiesInside", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, allowEnemiesInside)},
        {"AllowNeutralInside", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, allowNeutralInside)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    // The die table counts its offsets from the start of the die data, so the offset of dieMuxData
    // is added to reach the fields inside this class.
    chain.add(DieMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, dieMuxData));
}

// ---------------------------------------------------------------------------------------------
// Module

OpenContain::OpenContain(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData), m_passengersMayFire(getData().passengersAllowedToFire)
{}

UpdateSleepTime OpenContain::update()
{
    // The mask covers just the time between two updates: addToContain sets it and the next update
    // wipes it.
    m_playersEntered = 0;
    redeployIfModelChanged();
    // Counts down the time set by leaveByExitPath. With a value of 3 the door starts closing on
    // the third update; a value of 0 means nothing is pending and is never decremented. Another
    // exit in the meantime starts the count afresh.
    if (m_doorCountdown > 0 && --m_doorCountdown == 0)
        getObject()->clearAndSetModelConditionState(ModelConditionFlags::bitOf("DOOR_1_OPENING"),
                                                    ModelConditionFlags::bitOf("DOOR_1_CLOSING"));
    // Units that died or vanished cannot withdraw their own wish, so their entries are dropped
    // here. erase returns the next entry, which keeps the walk valid.
    for (auto entry = m_traffic.begin(); entry != m_traffic.end();) {
        const Object* object = entry->first != INVALID_ID && TheGameLogic != nullptr
                                   ? TheGameLogic->findObjectByID(entry->first)
                                   : nullptr;
        if (object == nullptr || object->isEffectivelyDead())
            entry = m_traffic.erase(entry);
        else
            ++entry;
    }
    // The door countdown and the traffic clean-up count on running each frame, so the module never
    // sleeps.
    return UPDATE_SLEEP_NONE;
}

// Passengers still inside go down with a deleted container. onDie is the way that lets them out,
// and after it the list is empty here.
void OpenContain::onDelete()
{
    // Each passenger's own destruction takes it off the list.
    const std::list<Object*> passengers = m_contained;
    for (Object* passenger : passengers)
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(passenger);
}

// ---------------------------------------------------------------------------------------------
// Entering

bool OpenContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    (void)checkCapacity; // the base container never runs out of room
    const Data& data = getData();
    // One matching kind is enough on either side, and a forbidden kind outweighs an allowed one.
    // An object with no kinds at all is refused.
    if (object == nullptr || !object->hasAnyKindOf(data.allowInsideKindOf) ||
        object->hasAnyKindOf(data.forbidInsideKindOf))
        return false;
    // The relationship is asked from the entrant's side towards the container, and a value outside
    // the three known ones is refused.
    switch (object->getRelationshipTo(getObject())) {
    case ENEMIES: return data.allowEnemiesInside;
    case NEUTRAL: return data.allowNeutralInside;
    case ALLIES: return data.allowAlliesInside;
    default: return false;
    }
}

// Puts an object inside in a fixed order: refusals, list, world, fire points, hook, then the
// object's own link. It does not ask isValidContainerFor, so callers that need the admission rules
// check them first, as onCollide does.
void OpenContain::addToContain(Object* object)
{
    Object* container = getObject();
    if (object == nullptr)
        return;
    // A destroyed object is gone at the end of the frame: it cannot enter, nor can anything enter a
    // destroyed container.
    if (object->testStatus(OBJECT_STATUS_DESTROYED) || container->testStatus(OBJECT_STATUS_DESTROYED))
        return;
    // Entering can set off a trap on the container. Entry is dropped if that killed either side
    // and goes on if both lived through it.
    if (container->detonateAttachedBoobyTraps(object) &&
        (container->isEffectivelyDead() || object->isEffectivelyDead()))
        return;
    // An object has one container at a time, and this also keeps the same passenger from being
    // listed twice.
    if (object->getContainedBy() != nullptr)
        return;
    // Selection lives in the client; the logic never reads it.
    const bool wasSelected = false;
    // This step is virtual: NetworkContain hands the object to its tracker here and leaves
    // m_contained empty.
    addToContainList(object);
    const Player* player = object->getControllingPlayer();
    const int32_t index = player != nullptr ? player->getPlayerIndex() : -1;
    // The mask has 16 bits, one for each player index. Index 2 gives 4; no player, or an index
    // outside 0 to 15, gives 0.
    m_playersEntered = index >= 0 && index < 16 ? static_cast<uint16_t>(1u << index) : 0;
    // A passenger that is not enclosed rides in plain view, so it stays in the partition, visible
    // and known to the pathfinder.
    if (isEnclosingContainerFor(object))
        setInWorld(object, false);
    // Everybody is placed again from the first fire point, which gives the newcomer the place
    // after those already listed.
    redeployOccupants();
    container->getContain()->onContaining(object, wasSelected);
    object->onContainedBy(container);
    // Placing the passenger can destroy it (a position that is not a number) or the container
    // (whose end destroys its passengers). That destruction found no container to leave, as the
    // passenger named none yet: it leaves now, as it would have then.
    if (object->testStatus(OBJECT_STATUS_DESTROYED)) {
        // unlinkPassenger accepts only an object that names this container, so this removal has to
        // come after onContainedBy.
        container->getContain()->removeFromContain(object, false);
        return;
    }
    playEnterSound();
}

// The list and its counters change together here; unlinkPassenger is the counterpart that takes an
// object out of all of them.
void OpenContain::addToContainList(Object* object)
{
    if (object == nullptr)
        return;
    m_contained.push_back(object);
    ++m_containCount;
    if (hasStealthGarrisonKind(*object))
        ++m_stealthUnitsContained;
}

void OpenContain::onContaining(Object* object, bool wasSelected)
{
    (void)object;
    (void)wasSelected;
    // This is the sound named by the container's template. The EnterSound of the module data is
    // separate and comes from playEnterSound.
    if (m_playEnterSound)
        if (const ThingTemplate* thing = getObject()->resolvedTemplate())
            playSoundAttachedTo(thing->findPerUnitSound(AsciiString("SoundEnter")), getObject()->getID());
}

void OpenContain::onRemoving(Object* object)
{
    // The exit sound is tied to the place and not to the container, while the falling sound below
    // goes with the unit. A template without such a sound gives an empty name, which the helpers
    // skip.
    if (const ThingTemplate* thing = getObject()->resolvedTemplate())
        playSoundAt(thing->findPerUnitSound(AsciiString("SoundExit")), getObject()->getPosition());
    if (object != nullptr)
        if (const ThingTemplate* thing = object->resolvedTemplate())
            playSoundAttachedTo(thing->findPerUnitSound(AsciiString("SoundFallingFromPlane")), object->getID());
}

void OpenContain::playEnterSound()
{
    const uint32_t now = containNow();
    // One sound a frame is enough: five units entering in the same frame are heard once.
    if (!m_playEnterSound || m_lastEnterSoundFrame == now)
        return;
    m_lastEnterSoundFrame = now;
    playSoundAttachedTo(getData().enterSound, getObject()->getID());
}

void OpenContain::playExitSound()
{
    const uint32_t now = containNow();
    // Entry and exit keep separate frames, so one of each can sound in the same frame. The
    // m_playEnterSound switch has no say here.
    if (m_lastExitSoundFrame == now)
        return;
    m_lastExitSoundFrame = now;
    playSoundAt(getData().exitSound, getObject()->getPosition());
}

// Adds an object to the map or takes it off: partition, visibility and pathfinder obstacle change
// together. It sets no position and leaves the containment links alone, so callers do both.
void OpenContain::setInWorld(Object* object, bool inWorld)
{
    if (object == nullptr)
        return;
    if (inWorld) {
        if (ThePartitionManager != nullptr)
            ThePartitionManager->addObject(*object);
        object->tellDrawable(DrawableRequest::SET_HIDDEN, false);
        registerObstacle(*object, true);
    } else {
        // Group membership is given up on the way in and is not restored when the object comes
        // out.
        object->leaveGroup();
        if (ThePartitionManager != nullptr)
            ThePartitionManager->removeObject(*object);
        object->tellDrawable(DrawableRequest::SET_HIDDEN, true);
        registerObstacle(*object, false);
    }
    // Riders standing visibly on a passenger go with it.
    if (ContainModuleInterface* inner = object->getContain())
        if (const std::list<Object*>* riders = inner->getContainedItemsList())
            for (Object* rider : *riders)
                if (!inner->isEnclosingContainerFor(rider)) {
                    // The inner container handles its own riders, so riders of riders are reached
                    // as well. Enclosed riders are skipped: they went off the map when they
                    // boarded and must stay hidden when their carrier reappears.
                    if (auto* open = dynamic_cast<OpenContain*>(inner))
                        open->setInWorld(rider, inWorld);
                    else
                        setInWorld(rider, inWorld);
                }
}

// ---------------------------------------------------------------------------------------------
// Leaving

bool OpenContain::unlinkPassenger(Object* object, bool exposeStealth)
{
    // Both the object's link and the list have to name the passenger. A false result makes
    // removeFromContain stop, so hooks and sounds do not run for an object that is not inside.
    if (object == nullptr || object->getContainedBy() != getObject())
        return false;
    for (auto entry = m_contained.begin(); entry != m_contained.end(); ++entry)
        if (*entry == object) {
            m_contained.erase(entry);
            // The check keeps the counter from wrapping round below zero.
            if (m_containCount > 0)
                --m_containCount;
            if (hasStealthGarrisonKind(*object)) {
                if (m_stealthUnitsContained > 0)
                    --m_stealthUnitsContained;
                // Leaving breaks stealth only when the caller asks for it; exits by path and the
                // release in onDie pass false.
                if (exposeStealth && object->getStealth() != nullptr)
                    object->getStealth()->markRevealed(0);
            }
            return true;
        }
    return false;
}

void OpenContain::removeFromContain(Object* object, bool exposeStealthUnits)
{
    if (!unlinkPassenger(object, exposeStealthUnits))
        return;
    Object* container = getObject();
    // An enclosed passenger comes out at the container's position. One that rode in view stays
    // where it stood, as it never left the map.
    if (isEnclosingContainerFor(object)) {
        setInWorld(object, true);
        object->setPosition(*container->getPosition());
    }
    object->setLayer(container->getLayer());
    playExitSound();
    // The hook runs when the object is off the list and placed, but before it is told of its
    // release, so a derived onRemoving can still move it.
    container->getContain()->onRemoving(object);
    object->onReleasedFromContainer();
}

void OpenContain::removeAllContained(bool exposeStealthUnits)
{
    while (!m_contained.empty()) {
        // The front is fetched anew on each round because the hooks run by a removal may change
        // the list, which would spoil a kept iterator.
        Object* first = m_contained.front();
        const size_t before = m_contained.size();
        removeFromContain(first, exposeStealthUnits);
        // An unchanged size means the removal was refused. Without this step the loop would meet
        // the same front entry forever.
        if (m_contained.size() == before) {
            // A passenger that no longer names this container as its own still leaves the list.
            m_contained.pop_front();
            if (m_containCount > 0)
                --m_containCount;
        }
    }
}

// Kills passengers without bringing them out onto the map first: no setInWorld, no placing and no
// ExitSound, unlike harmAllContained.
void OpenContain::killAllContained()
{
    Object* container = getObject();
    while (!m_contained.empty()) {
        Object* passenger = m_contained.front();
        // Each passenger is unlinked before it dies, so anything its death sets off finds it gone
        // from the list, and the loop moves on even if the kill has no effect.
        m_contained.pop_front();
        if (m_containCount > 0)
            --m_containCount;
        if (hasStealthGarrisonKind(*passenger) && m_stealthUnitsContained > 0)
            --m_stealthUnitsContained;
        container->getContain()->onRemoving(passenger);
        passenger->onReleasedFromContainer();
        passenger->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    }
}

void OpenContain::harmAllContained(DamageInfo* damage)
{
    const std::list<Object*> passengers = m_contained;
    for (Object* passenger : passengers) {
        // Passengers are put out first and hurt afterwards. A null damage record still empties the
        // container.
        removeFromContain(passenger, true);
        if (damage != nullptr)
            passenger->attemptDamage(*damage);
    }
}

// Shared first half of both exits: takes the object out, works the door and puts it on the start
// bone. It returns false when the container has no exit paths; the object then stays where the
// removal left it, and end is not set.
bool OpenContain::leaveByExitPath(Object& object, Coord3D& end)
{
    Object* container = getObject();
    removeFromContain(&object, false);
    const Data& data = getData();
    // Each exit restarts the countdown, so the door stays open while units keep coming. A
    // DoorOpenTime of 0 leaves the door conditions untouched.
    m_doorCountdown = data.doorOpenTime;
    if (m_doorCountdown != 0)
        container->clearAndSetModelConditionState(ModelConditionFlags::bitOf("DOOR_1_CLOSING"),
                                                  ModelConditionFlags::bitOf("DOOR_1_OPENING"));
    if (data.numberOfExitPaths <= 0) {
        // Both callers return at once on false, so the obstacle has to be registered here; on true
        // they do it themselves after the object has been placed.
        registerObstacle(object, true);
        return false;
    }
    const int32_t path = data.numberOfExitPaths > 1 ? m_nextExitPath : 1;
    // Paths are taken in turn and numbered from 1. With 3 paths the next number runs 1, 2, 3 and
    // then 3 % 3 + 1 = 1 again.
    if (data.numberOfExitPaths > 1)
        m_nextExitPath = m_nextExitPath % data.numberOfExitPaths + 1;
    // Both points begin at the container's position, and the bone look-ups may then replace them.
    Coord3D start = *container->getPosition();
    end = start;
    container->getSingleBonePosition(exitBoneName("ExitStart", path, data.numberOfExitPaths), &start, nullptr);
    container->getSingleBonePosition(exitBoneName("ExitEnd", path, data.numberOfExitPaths), &end, nullptr);
    object.setPosition(start);
    object.setFacingAngle(container->getOrientation());
    object.setLayer(container->getLayer());
    return true;
}

namespace {

// Frames after an exit in which the unit does not react to being blocked by other units.
constexpr uint32_t EXIT_COLLISION_HOLD_OFF = 30;

// The AI part of both exits before the goal is adjusted: the idle vehicle container takes its cells
// again, the unit forgets its obstacle and is not blocked by others for a while.
void prepareExitGoal(Object& container, Object& object, Coord3D& end)
{
    static const KindOfType vehicle = LogicHelpers::kindOf("VEHICLE");
    Pathfinder* finder = pathfinder();
    if (finder != nullptr && container.getAI() != nullptr && container.getAI()->isIdle() &&
        container.hasKindOf(vehicle)) {
        // The old cells are cleared before the present ones are marked and the goal is set to
        // where the vehicle stands. A container that is moving is skipped, as its goal lies
        // elsewhere.
        finder->removeObjectCells(container);
        finder->updateObjectCells(container, *container.getPosition());
        finder->reserveGoalCells(container, *container.getPosition(), container.getLayer());
    }
    auto* unit = dynamic_cast<AIUpdate*>(object.getAI());
    if (unit == nullptr)
        return;
    // scatterToNearbyPosition may have told the unit to walk through a container; that exception
    // ends here.
    unit->setObstacleToIgnore(nullptr);
    // An exit on frame 1000 holds off collision reactions until frame 1030.
    unit->setIgnoreCollisionsUntil(LogicHelpers::currentFrame() + EXIT_COLLISION_HOLD_OFF);
}

} // namespace

void OpenContain::adjustExitGoal(Object& object, Coord3D& goal)
{
    auto* unit = dynamic_cast<AIUpdate*>(object.getAI());
    // The goal is changed in place. It stays as it was when the pathfinder is not the grid one or
    // the object's AI has no locomotor set to offer.
    if (auto* grid = dynamic_cast<GridPathfinder*>(pathfinder()); grid != nullptr && unit != nullptr)
        grid->adjustGoalForAttack(object, PathfindMover::of(unit->getLocomotorSet()), goal);
}

// Sends the unit from the start bone to the adjusted end and on to the rally point if one is set.
// The door number plays no part, since leaveByExitPath picks the path.
void OpenContain::exitObjectThroughDoor(Object* object, int32_t door)
{
    (void)door;
    if (object == nullptr)
        return;
    Coord3D end{};
    if (!leaveByExitPath(*object, end))
        return;
    PhysicsBehavior* physics = dynamic_cast<PhysicsBehavior*>(object->getPhysics());
    // The flag is remembered because falling is switched off while the order is given and the goal
    // cells are claimed. It is put back at the end, so every way out after the switch has to
    // restore it.
    const bool allowedToFall = physics != nullptr && (physics->getFlags() & PhysicsBehavior::ALLOW_TO_FALL) != 0;
    registerObstacle(*object, true);
    // An object without AI cannot walk, so it stays on the start bone.
    if (object->getAI() == nullptr)
        return;
    prepareExitGoal(*getObject(), *object, end);
    adjustExitGoal(*object, end);
    AICommandRecord command(AICMD_FOLLOW_PATH, CMD_FROM_AI);
    command.positionList.push_back(end);
    if (m_rallyPointValid)
        command.positionList.push_back(m_rallyPoint);
    command.object = getObject();
    if (physics != nullptr)
        physics->setAllowToFall(false);
    dispatchToAI(*object, command);
    // The cells are claimed at the adjusted end, where the unit will stop, and not at the bone.
    if (Pathfinder* finder = pathfinder())
        finder->reserveGoalCells(*object, end, LogicHelpers::layerAt(end));
    if (physics != nullptr)
        physics->setAllowToFall(allowedToFall);
}

// Differs from exitObjectThroughDoor in two ways: the path passes through the end bone itself
// before the adjusted goal, and the fall flag is not touched.
void OpenContain::exitObjectDirectly(Object* object)
{
    if (object == nullptr)
        return;
    Coord3D end{};
    if (!leaveByExitPath(*object, end))
        return;
    registerObstacle(*object, true);
    if (object->getAI() == nullptr)
        return;
    // adjustExitGoal overwrites its argument, so the bone's own point is copied beforehand.
    const Coord3D boneEnd = end;
    prepareExitGoal(*getObject(), *object, end);
    adjustExitGoal(*object, end);
    AICommandRecord command(AICMD_FOLLOW_PATH, CMD_FROM_AI);
    command.positionList = {boneEnd, end};
    if (m_rallyPointValid)
        command.positionList.push_back(m_rallyPoint);
    command.object = getObject();
    dispatchToAI(*object, command);
    if (Pathfinder* finder = pathfinder())
        finder->reserveGoalCells(*object, end, LogicHelpers::layerAt(end));
}

void OpenContain::setRallyPoint(const Coord3D* position)
{
    // Null withdraws the rally point. The old coordinates remain in m_rallyPoint, so readers have
    // to look at the flag first.
    m_rallyPointValid = position != nullptr;
    if (position != nullptr)
        m_rallyPoint = *position;
}

bool OpenContain::getNaturalRallyPoint(Coord3D& position, bool extend) const
{
    (void)extend;
    const Object* container = getObject();
    position = *container->getPosition();
    const int32_t paths = getData().numberOfExitPaths;
    // The first path stands for all: with 3 paths this is "ExitEnd01", with one it is "ExitEnd".
    // Without paths the answer is the container's own position.
    if (paths > 0)
        container->getSingleBonePosition(exitBoneName("ExitEnd", 1, paths), &position, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Fire points

void OpenContain::redeployOccupants()
{
    // Clearing both the flag and the count makes the next placement read the bones again, which is
    // needed after a model change because the points may have moved or gone.
    m_noFirePoints = false;
    m_nextFirePoint = 0;
    m_firePointCount = 0;
    m_reservedFirePoint = -1;
    for (Object* passenger : m_contained)
        placeAtNextFirePoint(passenger);
}

void OpenContain::redeployIfModelChanged()
{
    // The logic's own model conditions: every peer, with a display or without, moves the same.
    const ModelConditionFlags& current = getObject()->getModelConditionFlags();
    // The whole set of conditions is compared, so the door flags set by this class count as well:
    // opening the door leads to one redeployment.
    if (current == m_deployedModelState)
        return;
    redeployOccupants();
    m_deployedModelState = current;
}

void OpenContain::placeAtNextFirePoint(Object* object)
{
    if (object == nullptr)
        return;
    Object* container = getObject();
    const Data& data = getData();
    // Bones are read for the first passenger after a reset and reused for the rest. m_noFirePoints
    // remembers a miss, so a model without such bones is not searched once for each passenger.
    if (m_firePointCount == 0 && !m_noFirePoints) {
        m_firePointCount =
            container->getBonePositions(AsciiString("FIREPOINT"), MAX_FIRE_POINTS, nullptr, m_firePoints, false);
        m_noFirePoints = m_firePointCount <= 0;
        // A negative count is turned into 0, since a load refuses negative values.
        if (m_noFirePoints)
            m_firePointCount = 0;
    }
    // Without fire points all passengers share the container's position.
    if (m_noFirePoints) {
        object->setPosition(*container->getPosition());
        return;
    }
    Matrix3D local = m_firePoints[m_nextFirePoint];
    if (data.passengersInTurret) {
        char name[32];
        // Bones are numbered from 1 and the array from 0, so index 0 looks for "FIREPOINT01". When
        // the turret does not have the bone, the point read from the model stays in use.
        std::snprintf(name, sizeof(name), "FIREPOINT%02d", m_nextFirePoint + 1);
        Matrix3D turretBone;
        if (container->getTurretBonePosition(0, AsciiString(name), nullptr, &turretBone))
            local = turretBone;
    }
    Matrix3D world;
    container->transformToWorld(nullptr, &local, nullptr, &world);
    // An enclosed passenger takes just the position and keeps its facing. One riding in view takes
    // the full transform, so it is also turned the way the bone points.
    if (isEnclosingContainerFor(object)) {
        const Vector3 translation = world.Get_Translation();
        object->setPosition({translation.X, translation.Y, translation.Z});
    } else {
        object->setTransform(world);
    }
    // Points are shared once they run out: five passengers on 3 points get indices 0, 1, 2, 0, 1.
    if (++m_nextFirePoint >= m_firePointCount)
        m_nextFirePoint = 0;
}

// ---------------------------------------------------------------------------------------------
// Contacts, death, orders

void OpenContain::noteEntryOrExitWish(const Object* object, int32_t wish)
{
    if (object == nullptr)
        return;
    // Only these two wishes are kept, one for each unit, with the newest replacing the last; any
    // other value withdraws it. The key is the ID and not a pointer, so an entry can outlive its
    // unit until update drops it.
    if (wish == WISH_TO_ENTER || wish == WISH_TO_EXIT)
        m_traffic[object->getID()] = wish;
    else
        m_traffic.erase(object->getID());
}

void OpenContain::setObjectTraffic(Object* object, ObjectTrafficState state)
{
    // The state number is stored as the wish number, so the two sets of values have to line up.
    noteEntryOrExitWish(object, state);
}

void OpenContain::onCollide(Object* other, const Coord3D* location, const Coord3D* normal)
{
    (void)location;
    (void)normal;
    if (other == nullptr || other->getAI() == nullptr)
        return;
    // The unit walks in while its AI has announced entering this container.
    const auto wish = m_traffic.find(other->getID());
    // Touching the container is not enough: without an announced wish to enter, a unit merely
    // brushing past is ignored.
    if (wish == m_traffic.end() || wish->second != WISH_TO_ENTER)
        return;
    const Player* entrant = other->getControllingPlayer();
    const std::list<Object*> passengers = m_contained;
    for (Object* passenger : passengers) {
        // Owners are compared, not relationships, so the passengers of an allied player have to
        // make way too.
        if (passenger->getControllingPlayer() == entrant)
            continue;
        if (passenger->getAI() != nullptr) {
            AICommandRecord exit(AICMD_EXIT, CMD_FROM_AI);
            exit.object = getObject();
            dispatchToAI(*passenger, exit);
        } else {
            // A passenger without AI cannot obey an exit order, so it is taken out at once.
            removeFromContain(passenger, true);
        }
    }
    // Room is judged after the others were sent off, so places already freed count.
    if (isValidContainerFor(other, true))
        addToContain(other);
}

// Lets the passengers out when the container dies in a way its die conditions cover; otherwise
// nothing happens to them here. Damage comes first, while they are still inside, so those it kills
// do not walk away.
void OpenContain::onDie(const DamageInfo& damage)
{
    const Data& data = getData();
    if (!dieConditionsApply(data.getDieMuxData(), *getObject(), damage))
        return;
    if (data.damagePercentToUnits > 0.0f)
        damageAllPassengersByFraction(data.damagePercentToUnits);
    prepareOccupantsForDeath();
    removeAllContained(false);
}

void OpenContain::damageAllPassengersByFraction(float fraction)
{
    const std::list<Object*> passengers = m_contained;
    for (Object* passenger : passengers) {
        const BodyModuleInterface* body = passenger->getBodyModule();
        DamageInfo damage;
        damage.in.damageType = DAMAGE_UNRESISTABLE;
        damage.in.deathType = getData().burnedDeathToUnits ? DEATH_BURNED : DEATH_NORMAL;
        damage.in.sourceID = getObject()->getID();
        // The amount is a share of each passenger's own maximum: 200 health at a fraction of 0.25
        // gives 50. A passenger without a body gets 0.
        damage.in.amount = body != nullptr ? body->getMaxHealth() * fraction : 0.0f;
        passenger->attemptDamage(damage);
        // A fraction of exactly 1 means death, so a passenger that came through the full damage is
        // killed outright.
        if (fraction == 1.0f && !passenger->isEffectivelyDead())
            passenger->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    }
}

void OpenContain::scatterToNearbyPosition(Object* object)
{
    if (object == nullptr)
        return;
    const Object* container = getObject();
    // Both values come from the logic random sequence, angle first. Adding, dropping or swapping a
    // draw changes the results of later draws too.
    const float angle = getLogicRandomReal(0.0f, TWO_PI, __FILE__, __LINE__);
    const float radius = container->getGeometryInfo().getBoundingCircleRadius();
    // The spot lies between the edge of the bounding circle and half a radius beyond it: a radius
    // of 20 gives 20 to 30 from the centre.
    const float distance = getLogicRandomReal(radius, radius * 1.5f, __FILE__, __LINE__);
    Coord3D target = *container->getPosition();
    target.x += distance * GameMath::cos(angle);
    target.y += distance * GameMath::sin(angle);
    target.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getLayerHeight(target.x, target.y, container->getLayer())
                                          : target.z;
    // The object faces outward, along the line from the container to its spot.
    object->setFacingAngle(angle);
    if (auto* unit = dynamic_cast<AIUpdate*>(object->getAI())) {
        object->setPosition(*container->getPosition());
        // The unit starts in the middle of the container, so it has to disregard it as an obstacle
        // to get out.
        unit->setObstacleToIgnore(container);
        AICommandRecord move(AICMD_MOVE_TO_POSITION, CMD_FROM_AI);
        move.position = target;
        dispatchToAI(*object, move);
    } else {
        // Without AI there is nobody to carry out a move order, so the object is put on the spot
        // directly.
        object->setPosition(target);
    }
}

void OpenContain::onContainerSold()
{
    orderAllPassengersToExit(CMD_FROM_AI, false);
}

void OpenContain::orderAllPassengersToExit(CommandSourceType source, bool instantly)
{
    const std::list<Object*> passengers = m_contained;
    for (Object* passenger : passengers)
        if (passenger->getAI() != nullptr) {
            // This only gives the order; the passenger stays listed until its AI carries the order
            // out. Passengers without AI get none and remain inside.
            AICommandRecord exit(instantly ? AICMD_EXIT_INSTANTLY : AICMD_EXIT, source);
            exit.object = getObject();
            dispatchToAI(*passenger, exit);
        }
}

void OpenContain::orderAllPassengersToIdle(CommandSourceType source)
{
    const std::list<Object*> passengers = m_contained;
    for (Object* passenger : passengers)
        if (passenger->getAI() != nullptr)
            dispatchToAI(*passenger, AICommandRecord(AICMD_IDLE, source));
}

void OpenContain::orderAllPassengersToHackInternet(CommandSourceType source)
{
    static const KindOfType moneyHacker = LogicHelpers::kindOf("MONEY_HACKER");
    const std::list<Object*> passengers = m_contained;
    // Other passengers keep what they are doing, since the order goes just to those with the kind.
    for (Object* passenger : passengers)
        if (passenger->getAI() != nullptr && passenger->hasKindOf(moneyHacker))
            dispatchToAI(*passenger, AICommandRecord(AICMD_HACK_INTERNET, source));
}

void OpenContain::markAllPassengersDetected()
{
    const std::list<Object*> passengers = m_contained;
    // Reveals the stealthy passengers where they are; nobody leaves the container.
    for (Object* passenger : passengers)
        if (hasStealthGarrisonKind(*passenger) && passenger->getStealth() != nullptr)
            passenger->getStealth()->markRevealed(0);
}

// ---------------------------------------------------------------------------------------------
// Questions

bool OpenContain::isAnyPassengerAttacking() const
{
    for (const Object* passenger : m_contained)
        if (passenger->testStatus(OBJECT_STATUS_IS_ATTACKING))
            return true;
    return false;
}

bool OpenContain::isPassengerAllowedToFire(ObjectID passenger) const
{
    (void)passenger;
    if (!m_passengersMayFire)
        return false;
    const Object* outer = getObject()->getContainedBy();
    if (outer == nullptr || outer->getContain() == nullptr)
        return true;
    // A container carried inside another may let its passengers fire only if the outer one agrees,
    // and so on outwards, so one refusal in the chain is enough. INVALID_ID is passed because the
    // question concerns this container as a whole, not a single rider.
    return outer->getContain()->isPassengerAllowedToFire(INVALID_ID);
}

void OpenContain::iterateContained(ContainIterateFunc func, void* userData, bool reverse)
{
    if (func == nullptr)
        return;
    if (reverse) {
        for (auto entry = m_contained.rbegin(); entry != m_contained.rend();) {
            Object* passenger = *entry++;
            func(passenger, userData);
        }
        return;
    }
    for (auto entry = m_contained.begin(); entry != m_contained.end();) {
        // The iterator moves on before the call, so func may take the passenger it was given off
        // the list. Removing the following one would still break the walk.
        Object* passenger = *entry++;
        func(passenger, userData);
    }
}

float OpenContain::getContainedItemsMass() const
{
    float mass = 0.0f;
    // Passengers without physics add nothing.
    for (const Object* passenger : m_contained)
        if (const PhysicsBehaviorInterface* physics = physicsOf(*passenger))
            mass += physics->totalMass();
    return mass;
}

Object* OpenContain::getClosestPassenger(const Coord3D& position) const
{
    Object* closest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Object* passenger : m_contained) {
        const float dx = passenger->getPosition()->x - position.x;
        const float dy = passenger->getPosition()->y - position.y;
        // Squared distance on the ground plane is enough to compare, so no root is taken: offsets
        // 3 and 4 give 25. Height is ignored, a tie keeps the earlier passenger, and an empty
        // container gives null.
        const float distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            closest = passenger;
        }
    }
    return closest;
}

uint32_t OpenContain::getContainerWeaponBonusMask() const
{
    return static_cast<uint32_t>(getObject()->getWeaponBonusCondition());
}

bool OpenContain::getPipInfo(int32_t& total, int32_t& full) const
{
    total = getContainMax();
    // Passengers taking more than one slot are covered by the extra slots: 3 passengers with 2
    // extra slots show 5 as full.
    full = getExtraSlotsInUse() + static_cast<int32_t>(getContainCount());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Save

void OpenContain::xfer(Xfer& xfer)
{
    // Saves or loads with one sequence of calls, so the order of the fields is the format.
    // Passengers are only read as IDs here, and loadPostProcess looks the objects up.
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    uint32_t count = m_containCount;
    xfer.xferUnsignedInt(count);
    if (loading) {
        m_containCount = count;
        m_stealthUnitsContained = 0;
        m_loadedIDs.clear();
        for (uint32_t index = 0; index < count; ++index) {
            ObjectID id = INVALID_ID;
            xfer.xferObjectID(id);
            m_loadedIDs.push_back(id);
        }
        // What the container's creation put inside (an initial payload) gives way to the saved
        // passengers; a held object that is itself one of them is only unlinked, to be linked again.
        while (!m_contained.empty()) {
            Object* held = m_contained.front();
            m_contained.pop_front();
            // The link is cleared before the object is destroyed, so its destruction finds no
            // container to leave while the loop is emptying the list.
            held->friend_setContainedBy(nullptr);
            if (std::find(m_loadedIDs.begin(), m_loadedIDs.end(), held->getID()) == m_loadedIDs.end() &&
                TheGameLogic != nullptr)
                TheGameLogic->destroyObject(held);
        }
    } else {
        // The loader reads exactly as many IDs as the count says, so a count that differs from the
        // list would misplace everything after it.
        if (count != m_contained.size())
            throw SAVE_CODE_INVALID_DATA;
        for (Object* passenger : m_contained) {
            ObjectID id = passenger->getID();
            xfer.xferObjectID(id);
        }
    }

    xfer.xferUser(&m_playersEntered, sizeof(m_playersEntered));
    xfer.xferUnsignedInt(m_lastExitSoundFrame);
    xfer.xferUnsignedInt(m_lastEnterSoundFrame);
    xfer.xferUnsignedInt(m_stealthUnitsContained);
    xfer.xferUnsignedInt(m_doorCountdown);
    // Stealthy passengers are a part of all passengers, so the saved numbers must agree.
    if (loading && m_stealthUnitsContained > m_containCount)
        throw SAVE_CODE_INVALID_DATA;

    xferModelConditionFlags(m_deployedModelState, xfer);
    xfer.xferUser(m_firePoints, MAX_FIRE_POINTS * FIRE_POINT_BYTES);
    xfer.xferInt(m_reservedFirePoint);
    xfer.xferInt(m_nextFirePoint);
    xfer.xferInt(m_firePointCount);
    xfer.xferBool(m_noFirePoints);
    // m_nextFirePoint is an index into m_firePoints, so the loaded values are bounded before use.
    // With a count of 3 the next index has to be 0, 1 or 2.
    if (loading && (m_firePointCount < 0 || m_firePointCount > MAX_FIRE_POINTS || m_nextFirePoint < 0 ||
                    m_nextFirePoint > MAX_FIRE_POINTS || (m_firePointCount > 0 && m_nextFirePoint >= m_firePointCount)))
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferCoord3D(m_rallyPoint);
    xfer.xferBool(m_rallyPointValid);

    // The number of entries is stored in 16 bits. More than 65535 stops the save, as a shortened
    // count would no longer match the entries written.
    if (!loading && m_traffic.size() > UINT16_MAX)
        throw SAVE_CODE_INVALID_DATA;
    uint16_t trafficCount = static_cast<uint16_t>(m_traffic.size());
    xfer.xferUnsignedShort(trafficCount);
    if (loading) {
        // Loaded entries are not merged with live ones, so the container must not have collected
        // wishes yet.
        if (!m_traffic.empty())
            throw XFER_STATUS_BAD_VALUE;
        for (uint16_t index = 0; index < trafficCount; ++index) {
            ObjectID id = INVALID_ID;
            int32_t state = 0;
            xfer.xferObjectID(id);
            xfer.xferUser(&state, sizeof(state));
            if (state < OBJECT_ENTERING || state > OBJECT_TRAFFIC_DONE)
                throw SAVE_CODE_INVALID_DATA;
            m_traffic[id] = state;
        }
    } else {
        for (auto& [id, state] : m_traffic) {
            ObjectID saved = id;
            int32_t savedState = state;
            xfer.xferObjectID(saved);
            xfer.xferUser(&savedState, sizeof(savedState));
        }
    }

    xfer.xferInt(m_nextExitPath);
    const int32_t paths = getData().numberOfExitPaths;
    // The range depends on the module data in use now: with 3 paths 1 to 3 are accepted, with one
    // or none just 1.
    if (loading && (m_nextExitPath < 1 || m_nextExitPath > (paths > 1 ? paths : 1)))
        throw SAVE_CODE_INVALID_DATA;

    // Version 1 data does not hold this switch, so it falls back to the module data, as in the
    // constructor.
    if (version >= 2)
        xfer.xferBool(m_passengersMayFire);
    else if (loading)
        m_passengersMayFire = getData().passengersAllowedToFire;
}

namespace {

// Whether `holder` is `object` or one of the containers around it. The chain comes from a save, so
// a loop in it (which never includes `holder` by the time the walk meets it) ends the walk too.
bool isHolderOf(const Object* holder, const Object* object)
{
    // fast takes two steps for each one of slow, and the two meet only in a loop. holder is
    // compared after each step of fast, so none of the containers is passed over. slow trails
    // behind and never reaches null.
    const Object* slow = object;
    for (const Object* fast = object; fast != nullptr;) {
        if (fast == holder)
            return true;
        fast = fast->getContainedBy();
        if (fast == nullptr)
            return false;
        if (fast == holder)
            return true;
        fast = fast->getContainedBy();
        slow = slow->getContainedBy();
        if (fast == slow)
            return false;
    }
    return false;
}

} // namespace

void OpenContain::loadPostProcess()
{
    UpdateModule::loadPostProcess();
    // xfer emptied the list, so a passenger found here got in between the two steps.
    if (!m_contained.empty())
        throw XFER_STATUS_BAD_VALUE;
    Object* container = getObject();
    for (ObjectID id : m_loadedIDs) {
        Object* passenger = id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        // The count is already loaded, so a passenger that cannot be found stops the load instead
        // of being left out.
        if (passenger == nullptr || passenger->testStatus(OBJECT_STATUS_DESTROYED))
            throw XFER_STATUS_BAD_VALUE;
        // A passenger rides in one container at a time, once, and never in itself or in one of
        // the containers that hold this one: containment has to stay a tree.
        if ((passenger->getContainedBy() != nullptr && passenger->getContainedBy() != container) ||
            std::find(m_contained.begin(), m_contained.end(), passenger) != m_contained.end() ||
            isHolderOf(passenger, container))
            throw XFER_STATUS_BAD_VALUE;
        // The list is filled directly and not by addToContain, which would raise the loaded
        // counters again, play sounds, run the hooks and move the passengers.
        m_contained.push_back(passenger);
        // The loaded passenger is taken off the map again here, by the same step that addToContain
        // uses.
        if (isEnclosingContainerFor(passenger))
            setInWorld(passenger, false);
        passenger->friend_setContainedBy(container);
    }
    m_loadedIDs.clear();
}
