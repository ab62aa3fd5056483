/*
 * Runs the per-frame behaviour of objects around a shot: the trail of a stream weapon, bombs stuck
 * to a target, bombs steered as they fall, and units joining another's attack. The four modules do
 * not call each other. Direct calls such as addProjectile, initStickyBomb or setTargetPosition put
 * state in, and update() acts on it in later frames; assistance instead acts within the call
 * itself. Other objects are kept as ids and looked up again when needed, so one that has vanished
 * is found as null.
 */
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/LifetimeUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <memory>

namespace {
using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
using LogicHelpers::kindOf;

// Points of a stream within this many major radii of a vehicle owner are kept above its top.
constexpr float STREAM_OWNER_REACH = 1.5f;
constexpr float STREAM_OWNER_CLEARANCE = 0.5f;

// Without terrain logic the ground counts as height 0, so bombs can still be placed.
float bombGroundHeight(float x, float y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
}

// The bomb type's per-unit sound `name`, at the bomb or attached to it.
void playBombSound(const Object& bomb, const char* name, bool attached)
{
    if (TheLogicAudioQueue == nullptr)
        return;
    // A bomb type that names no such sound yields an empty event name and stays silent.
    const AudioEventRTS& sound = bomb.resolvedTemplate()->findPerUnitSound(AsciiString(name));
    if (sound.getEventName().isEmpty())
        return;
    // The template's sound is shared by all bombs of the type and is const, so the position or
    // attachment goes on a copy. An attached sound is tied to the bomb's id, while the other kind
    // gets the bomb's position at this moment.
    AudioEventRTS event(sound);
    if (attached)
        event.attachToObject(bomb.getID());
    else
        event.setPosition(bomb.getPosition());
    TheLogicAudioQueue->addAudioEvent(event);
}
} // namespace

// --- ProjectileStreamUpdate ---

ProjectileStreamUpdate::ProjectileStreamUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Equal indexes mean an empty ring, so one slot stays unused and at most STREAM_SIZE - 1 entries,
// gaps included, are held. With first 0 and next 19, the write goes to slot 19, next wraps to 0
// and meets first, and first moves to 1: slots 1 to 19 remain.
void ProjectileStreamUpdate::push(ObjectID id)
{
    m_projectiles[static_cast<size_t>(m_nextIndex)] = id;
    m_nextIndex = (m_nextIndex + 1) % STREAM_SIZE;
    if (m_nextIndex == m_firstIndex)
        m_firstIndex = (m_firstIndex + 1) % STREAM_SIZE;
}

// The first source to fire becomes the owner for the life of the stream; later sources do not
// replace it.
void ProjectileStreamUpdate::addProjectile(ObjectID source, ObjectID projectile, ObjectID victim, const Coord3D& target)
{
    if (m_owner == INVALID_ID)
        m_owner = source;
    // A shot at an object is compared by id alone, so a moving victim does not break the stream. A
    // shot at the ground starts a new stretch when the previous one was aimed at an object or at a
    // point that is not exactly equal.
    const bool newTarget = victim != INVALID_ID
                               ? victim != m_lastTargetObject
                               : (m_lastTargetObject != INVALID_ID || !(target == m_lastTargetPosition));
    if (newTarget) {
        // The gap must go in before the projectile, so that it separates the last shot at the old
        // target from the first at the new one. Such a shot therefore uses two slots of the ring.
        push(INVALID_ID);
        m_lastTargetObject = victim;
        // The position is zeroed for an object victim, because only ground shots are compared by
        // position.
        m_lastTargetPosition = victim != INVALID_ID ? Coord3D{} : target;
    }
    push(projectile);
}

void ProjectileStreamUpdate::getAllPoints(std::vector<Coord3D>& points) const
{
    points.clear();
    const Object* owner = findObject(m_owner);
    static const KindOfType vehicle = kindOf("VEHICLE");
    const bool raise = owner != nullptr && owner->hasKindOf(vehicle);
    for (int32_t index = m_firstIndex; index != m_nextIndex; index = (index + 1) % STREAM_SIZE) {
        const Object* projectile = findObject(m_projectiles[static_cast<size_t>(index)]);
        Coord3D point = projectile != nullptr ? *projectile->getPosition() : Coord3D{};
        // Gaps and vanished projectiles must keep their (0, 0, 0), so they are not raised. For an
        // owner at height 20 with major radius 10 and top 8 above its position, points within 15
        // horizontally are lifted to at least 28.5.
        if (raise && projectile != nullptr) {
            const GeometryInfo& geometry = owner->getGeometryInfo();
            if (LogicHelpers::distance2D(point, *owner->getPosition()) <=
                STREAM_OWNER_REACH * geometry.getMajorRadius())
                point.z = std::max(point.z, owner->getPosition()->z + geometry.getMaxHeightAbovePosition() +
                                                STREAM_OWNER_CLEARANCE);
        }
        points.push_back(point);
    }
}

UpdateSleepTime ProjectileStreamUpdate::update()
{
    // Trimming happens only at the oldest end. A projectile that vanishes behind a living one
    // keeps its slot, and shows as a zero point, until the entries before it have gone.
    while (m_firstIndex != m_nextIndex && findObject(m_projectiles[static_cast<size_t>(m_firstIndex)]) == nullptr)
        m_firstIndex = (m_firstIndex + 1) % STREAM_SIZE;
    // An owner must have been recorded first, so a stream object into which nothing has been fired
    // yet is not destroyed. While the owner exists, an empty stream stays ready for its next
    // shots.
    if (m_firstIndex == m_nextIndex && m_owner != INVALID_ID && findObject(m_owner) == nullptr &&
        TheGameLogic != nullptr)
        TheGameLogic->destroyObject(getObject());
    return UPDATE_SLEEP_NONE;
}

void ProjectileStreamUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUser(m_projectiles.data(), static_cast<int32_t>(sizeof(ObjectID) * STREAM_SIZE));
    xfer.xferInt(m_nextIndex);
    xfer.xferInt(m_firstIndex);
    // Both indexes are used as array subscripts and as loop ends that wrap modulo STREAM_SIZE. A
    // loaded next index of 25 would never be reached by an index running from 0 to 19, so such
    // data is refused.
    if (xfer.mode() == XFER_MODE_LOAD &&
        (m_nextIndex < 0 || m_nextIndex >= STREAM_SIZE || m_firstIndex < 0 || m_firstIndex >= STREAM_SIZE))
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferObjectID(m_owner);
    if (version >= 2) {
        xfer.xferObjectID(m_lastTargetObject);
        xfer.xferCoord3D(m_lastTargetPosition);
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        // Version 1 data holds no last target. With this reset, the next shot at an object counts
        // as a new target and is preceded by a gap.
        m_lastTargetObject = INVALID_ID;
        m_lastTargetPosition = Coord3D{};
    }
}

// --- StickyBombUpdate ---

void StickyBombUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = StickyBombUpdateModuleData;
    // The row of nulls ends the table. Field offsets are relative to the module data object, hence
    // the 0 passed to add().
    static const FieldParse table[] = {
        {"AttachToTargetBone", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, attachToTargetBone)},
        {"OffsetZ", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, offsetZ)},
        {"GeometryBasedDamageWeapon", &INI::parseWeaponTemplate, nullptr,
         MODULE_DATA_OFFSET(D, geometryBasedDamageWeapon)},
        {"GeometryBasedDamageFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, geometryBasedDamageFX)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

StickyBombUpdate::StickyBombUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // The bomb sleeps until initStickyBomb wakes it; setting a target through setTargetObject
    // alone does not.
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

// The target is the goal object of the producer's AI state machine. The producer has to be read
// before initStickyBomb runs, since that makes the target the bomb's producer.
void StickyBombUpdate::onObjectCreated()
{
    const Object* producer = findObject(getObject()->getProducerID());
    const auto* ai = producer != nullptr ? dynamic_cast<const AIUpdate*>(producer->getAI()) : nullptr;
    const AIStateMachine* machine = ai != nullptr ? ai->getStateMachine() : nullptr;
    if (machine == nullptr)
        return;
    // No bomber or position is passed, so the bomb starts OffsetZ above the target even when that
    // is immobile; its next update then sets it on the ground at the same x and y.
    if (Object* goal = findObject(machine->getGoalObjectID()))
        initStickyBomb(goal, nullptr, nullptr);
}

// Changes just the remembered id: position, producer, ping schedule and booby-trap status stay as
// they were.
void StickyBombUpdate::setTargetObject(const Object* target)
{
    m_targetID = target != nullptr ? target->getID() : INVALID_ID;
}

Object* StickyBombUpdate::getTargetObject() const
{
    return findObject(m_targetID);
}

void StickyBombUpdate::initStickyBomb(Object* target, const Object* bomber, const Coord3D* specificPosition)
{
    Object* bomb = getObject();
    const uint32_t now = currentFrame();
    m_targetID = target != nullptr ? target->getID() : INVALID_ID;
    bomb->setProducer(target);
    static const LazyNameKey lifetimeKey("LifetimeUpdate");
    if (const auto* lifetime = dynamic_cast<const LifetimeUpdate*>(bomb->findModuleByNameKey(lifetimeKey.key()))) {
        // Pings fall on frames a whole number of intervals before the end.
        m_dieFrame = lifetime->getDieFrame();
        // Integer division drops the odd frames. With the end at 100 and now at 5, 95 / 30 gives
        // 3, so the first ping is at 10 and the next ones at 40, 70 and 100. With less than one
        // interval left, the ping falls on the end itself.
        m_nextPingFrame = m_dieFrame - ((m_dieFrame - now) / PING_INTERVAL) * PING_INTERVAL;
    } else {
        m_dieFrame = 0;
        // With no lifetime there is no end to align with, so pings count from now and the die
        // frame stays 0.
        m_nextPingFrame = now + PING_INTERVAL;
    }
    // Waking comes before the null check, so a bomb without a target still pings where it lies.
    setWakeFrame(bomb, UPDATE_SLEEP_NONE);
    if (target == nullptr)
        return;
    static const KindOfType immobile = kindOf("IMMOBILE");
    if (specificPosition != nullptr)
        bomb->setPosition(Coord3D{specificPosition->x, specificPosition->y,
                                  bombGroundHeight(specificPosition->x, specificPosition->y)});
    else if (target->hasKindOf(immobile) && bomber != nullptr)
        bomb->setPosition(Coord3D{bomber->getPosition()->x, bomber->getPosition()->y,
                                  bombGroundHeight(bomber->getPosition()->x, bomber->getPosition()->y)});
    else
        bomb->setPosition(
            Coord3D{target->getPosition()->x, target->getPosition()->y, target->getPosition()->z + getData().offsetZ});
    static const KindOfType boobyTrap = kindOf("BOOBY_TRAP");
    // Marks the target as trapped; detonate() takes the mark off again.
    if (bomb->hasKindOf(boobyTrap))
        target->setStatus(objectStatusBit(OBJECT_STATUS_BOOBY_TRAPPED), true);
    playBombSound(*bomb, "StickyBombCreated", false);
}

UpdateSleepTime StickyBombUpdate::update()
{
    Object* bomb = getObject();
    // If the target can no longer be found, the bomb stays at its last position and goes on
    // pinging. It is removed here only while the target still exists and is effectively dead.
    if (const Object* target = findObject(m_targetID)) {
        if (target->isEffectivelyDead()) {
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(bomb);
        } else if (target->hasKindOf(kindOf("IMMOBILE"))) {
            // Only the height is renewed: the bomb keeps its own x and y, which may lie away from
            // the target's centre, and follows the ground if its height changes.
            bomb->setPosition(Coord3D{bomb->getPosition()->x, bomb->getPosition()->y,
                                      bombGroundHeight(bomb->getPosition()->x, bomb->getPosition()->y)});
        } else {
            bomb->setPosition(Coord3D{target->getPosition()->x, target->getPosition()->y,
                                      target->getPosition()->z + getData().offsetZ});
        }
    }
    if (currentFrame() >= m_nextPingFrame) {
        // Adding to the planned frame rather than to the current one keeps the pings in step with
        // the end frame, even if an update comes late.
        m_nextPingFrame += PING_INTERVAL;
        playBombSound(*bomb, "UnitBombPing", true);
    }
    return UPDATE_SLEEP_NONE;
}

// The area damage needs a weapon, a living id for the target and the partition manager; the bomb
// is killed at the end whether or not these are present.
void StickyBombUpdate::detonate()
{
    Object* bomb = getObject();
    Object* target = findObject(m_targetID);
    const WeaponTemplate* weapon = getData().geometryBasedDamageWeapon;
    if (weapon != nullptr && target != nullptr && ThePartitionManager != nullptr) {
        // Both radii grow by the target's bounding circle, so a blast centred on a large building
        // still reaches past its walls. A primary radius of 10 on a target of size 5 becomes 15.
        const float size = target->getGeometryInfo().getBoundingCircleRadius();
        const float primary = weapon->getPrimaryDamageRadius(WeaponBonus()) + size;
        const float secondary = weapon->getSecondaryDamageRadius(WeaponBonus()) + size;
        const Coord3D centre = *target->getPosition();
        const Player* player = bomb->getControllingPlayer();
        PartitionFilter* const noFilters[] = {nullptr};
        // The larger radius is searched because nothing requires the secondary one to exceed the
        // primary. No filter is passed, so the search is not narrowed by side or kind.
        std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
            centre, std::max(primary, secondary), FROM_BOUNDINGSPHERE_3D, noFilters, ITER_FASTEST));
        // Damage may destroy what was found: collect first.
        std::vector<std::pair<ObjectID, float>> victims;
        if (found != nullptr) {
            float squared = 0.0f;
            for (Object* other = found->nextWithDistance(&squared); other != nullptr;
                 other = found->nextWithDistance(&squared))
                victims.emplace_back(other->getID(), squared);
        }
        for (const auto& [id, squared] : victims) {
            // Damage to an earlier victim may have removed this one, so each id is looked up again
            // just before use.
            Object* victim = findObject(id);
            if (victim == nullptr)
                continue;
            DamageInfo damage;
            damage.in.sourceID = bomb->getID();
            damage.in.sourceTemplate = bomb->resolvedTemplate();
            // The mask has one bit per player: index 3 gives 8. A bomb without a controlling
            // player leaves it 0.
            damage.in.sourcePlayerMask = player != nullptr ? static_cast<uint16_t>(1u << player->getPlayerIndex()) : 0;
            damage.in.damageType = weapon->getDamageType();
            damage.in.deathType = weapon->getDeathType();
            damage.in.damageStatusType = weapon->getDamageStatusType();
            // The iterator delivers squared distances, so the radius is squared too. With a
            // primary radius of 15, a victim at 14 (196 against 225) takes the primary value and
            // one at 16 (256) the secondary.
            damage.in.amount =
                squared <= primary * primary ? weapon->getPrimaryDamageValue() : weapon->getSecondaryDamageValue();
            victim->attemptDamage(damage);
        }
        if (getData().geometryBasedDamageFX != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtPosition(getData().geometryBasedDamageFX, centre);
    }
    static const KindOfType boobyTrap = kindOf("BOOBY_TRAP");
    if (bomb->hasKindOf(boobyTrap))
        if (Object* trapped = findObject(m_targetID))
            trapped->setStatus(objectStatusBit(OBJECT_STATUS_BOOBY_TRAPPED), false);
    bomb->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
}

void StickyBombUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_targetID);
    xfer.xferUnsignedInt(m_dieFrame);
    xfer.xferUnsignedInt(m_nextPingFrame);
}

// --- SmartBombTargetHomingUpdate ---

void SmartBombTargetHomingUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"CourseCorrectionScalar", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(SmartBombTargetHomingUpdateModuleData, courseCorrectionScalar)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

SmartBombTargetHomingUpdate::SmartBombTargetHomingUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

float SmartBombTargetHomingUpdate::setTargetPosition(const Coord3D& position)
{
    // The length is measured from the map origin, not from the bomb: (3, 4, 0) gives 5. A zero
    // vector leaves any earlier target in force.
    const float length = GameMath::sqrt(position.x * position.x + position.y * position.y + position.z * position.z);
    if (length > 0.0f) {
        m_target = position;
        m_targetReceived = true;
    }
    return length;
}

UpdateSleepTime SmartBombTargetHomingUpdate::update()
{
    Object* bomb = getObject();
    if (!m_targetReceived || !bomb->isSignificantlyAirborne())
        return UPDATE_SLEEP_NONE;
    // Clamping keeps the blend between the two points; a factor outside 0 to 1 would push the bomb
    // past the target or away from it.
    const float keep = std::clamp(getData().courseCorrectionScalar, 0.0f, 1.0f);
    const Coord3D& own = *bomb->getPosition();
    // At 0.99 the remaining horizontal distance shrinks by one percent per frame: from x 0 towards
    // 100 the bomb goes to 1, then 1.99. A factor of 1 means no steering, 0 puts it over the
    // target at once. Height is left as it is, so the fall is not affected.
    bomb->setPosition(
        Coord3D{(1.0f - keep) * m_target.x + keep * own.x, (1.0f - keep) * m_target.y + keep * own.y, own.z});
    return UPDATE_SLEEP_NONE;
}

// --- AssistedTargetingUpdate ---

void AssistedTargetingUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = AssistedTargetingUpdateModuleData;
    // The slot is written as a name from WeaponSlotNames and stored as its index.
    static const FieldParse table[] = {
        {"AssistingClipSize", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, assistingClipSize)},
        {"AssistingWeaponSlot", &INI::parseNameIndex, WeaponSlotNames, MODULE_DATA_OFFSET(D, assistingWeaponSlot)},
        {"LaserFromAssisted", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, laserFromAssisted)},
        {"LaserToTarget", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, laserToTarget)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

AssistedTargetingUpdate::AssistedTargetingUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// An empty name or a missing factory leaves the type null, which createLaser takes as no laser.
// The pointers are not saved, so this also runs after a load.
void AssistedTargetingUpdate::findLaserTypes()
{
    const auto find = [](const AsciiString& name) -> const ThingTemplate* {
        return TheThingFactory != nullptr && !name.isEmpty() ? TheThingFactory->findTemplateByName(name) : nullptr;
    };
    m_laserFromAssisted = find(getData().laserFromAssisted);
    m_laserToTarget = find(getData().laserToTarget);
}

UpdateSleepTime AssistedTargetingUpdate::update()
{
    findLaserTypes();
    // The lookup is the only work done here, so one run is enough; from then on the module acts
    // when requestAssistance calls it.
    return UPDATE_SLEEP_FOREVER;
}

bool AssistedTargetingUpdate::isFreeToAssist() const
{
    const Object* object = getObject();
    Weapon* weapon = object->getCurrentWeapon();
    // The weapon tested is the current one, which need not be the one in the assisting slot that
    // assist() then locks.
    return object->isAbleToAttack() && weapon != nullptr && weapon->getStatus() == READY_TO_FIRE;
}

void AssistedTargetingUpdate::createLaser(const ThingTemplate* type, const Object& from, const Object& to) const
{
    if (type == nullptr || TheThingFactory == nullptr)
        return;
    const Player* player = getObject()->getControllingPlayer();
    // Both lasers belong to the default team of the helper's player, including the one that starts
    // at the requester.
    Object* laser = TheThingFactory->createObject(type, player != nullptr ? player->getDefaultTeam() : nullptr);
    if (laser == nullptr)
        return;
    laser->setPosition(*from.getPosition());
    const auto& drawers = type->getClientUpdateModuleInfo().entries();
    // The test reads the type's module list, not whether anything is being drawn, so the laser's
    // fate does not depend on a local display.
    const bool drawn = std::any_of(drawers.begin(), drawers.end(),
                                   [](const ModuleInfo::Entry& entry) { return entry.moduleName == "LaserUpdate"; });
    if (!drawn) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(laser);
        return;
    }
    if (TheLogicToClient == nullptr)
        return;
    LaserBeamRequest beam;
    beam.laser = laser->getID();
    beam.source = from.getID();
    beam.victim = to.getID();
    beam.start = *from.getPosition();
    beam.end = *to.getPosition();
    TheLogicToClient->setupLaserBeam(beam);
}

void AssistedTargetingUpdate::assist(const Object* requester, Object* target)
{
    Object* object = getObject();
    AIUpdate* ai = aiUpdateOf(object);
    if (ai == nullptr)
        return;
    const Data& data = getData();
    // The slot is locked before the attack order so that the attack starts with the assisting
    // weapon; the clip size is passed as the limit on shots.
    object->getWeaponSet()->lockWeaponSlot(data.assistingWeaponSlot, LOCKED_TEMPORARILY);
    ai->commandAttackObject(target, data.assistingClipSize, CMD_FROM_AI);
    if (requester != nullptr)
        createLaser(m_laserFromAssisted, *requester, *object);
    if (target != nullptr)
        createLaser(m_laserToTarget, *object, *target);
}

void AssistedTargetingUpdate::requestAssistance(const Object& requester, Object& target, float range)
{
    if (ThePartitionManager == nullptr)
        return;
    PartitionFilter* const noFilters[] = {nullptr};
    std::unique_ptr<SimpleObjectIterator> found(
        ThePartitionManager->iterateObjectsNearObject(requester, range, FROM_CENTER_2D, noFilters, ITER_FASTEST));
    if (found == nullptr)
        return;
    static const LazyNameKey assistKey("AssistedTargetingUpdate");
    // Ids are gathered before anyone assists, because assist() creates and may destroy laser
    // objects, which should not happen while the partition search is still being walked.
    std::vector<ObjectID> helpers;
    for (const Object* other = found->first(); other != nullptr; other = found->next())
        if (other != &requester && other->getTemplate() == requester.getTemplate() &&
            other->getControllingPlayer() == requester.getControllingPlayer())
            helpers.push_back(other->getID());
    const ObjectID targetId = target.getID();
    for (ObjectID id : helpers) {
        Object* helper = findObject(id);
        auto* module = helper != nullptr
                           ? dynamic_cast<AssistedTargetingUpdate*>(helper->findModuleByNameKey(assistKey.key()))
                           : nullptr;
        // Readiness is checked per helper at the moment of its turn. The target's id is checked
        // again as well, so helpers stop joining once it can no longer be found.
        if (module != nullptr && module->isFreeToAssist() && findObject(targetId) != nullptr)
            module->assist(&requester, &target);
    }
}
