/*
 * Keeps a spawner supplied with slave objects through a queue of frame numbers, one for each slave
 * still to be made. The update serves the queue at intervals: each due entry makes or reclaims one
 * slave and sends it out through the spawner's exit, and each reported slave death puts a new
 * entry in. Slaves are held by ID and looked up again on each use, so one that no longer exists is
 * passed over. The other methods hand orders, status changes and damage news on to the slaves, or
 * sum up their answers. With aggregate health on, the spawner also takes its health and veterancy
 * from them.
 */
#include "GameEngine/GameLogic/Object/Behavior/SpawnBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstdint>

namespace {

// Orphans farther than this (squared) from the spawner are not reclaimed; budding uses the slave
// nearest the spawner within the other limit.
constexpr float RECLAIM_RANGE_SQUARED = 100000000.0f;
// Both limits are squared so that no root is needed: this one is about 1000 units, the reclaim
// limit is 10000 units.
constexpr float BUD_RANGE_SQUARED = 999999.9f;

// Height is left out, and the result is a squared distance to be compared only with other squared
// distances or the limits above.
float distance2DSquared(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

Object* findSpawnObject(ObjectID id)
{
    return TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

// The first module that answers is used; an object without such a module gives null, which callers
// must test.
SlavedUpdateInterface* slavedOf(const Object& object)
{
    for (BehaviorModule* module : object.getModules())
        if (SlavedUpdateInterface* slaved = module->getSlavedUpdate())
            return slaved;
    return nullptr;
}

// Null both when the object has no AI and when its AI does not take these commands.
AICommandInterface* ordersOf(const Object& object)
{
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

uint64_t statusBitOf(ObjectStatusType bit)
{
    return objectStatusBit(bit);
}

} // namespace

// The name is only stored here, with its file and line, because the template it names may not be
// loaded yet; checkNamesAfterLoad resolves it later. Every SpawnTemplateName line adds to the
// list, and createSlave takes the names in turn, so repeating a name gives it a larger share.
void SpawnBehaviorModuleData::parseSpawnTemplateName(INI& ini, void*, void* store, const void*)
{
    auto& names = *static_cast<std::vector<TemplateName>*>(store);
    names.push_back({AsciiString(ini.nextToken()), ini.getFilename(), ini.getLineNumber()});
}

// Needs all templates to be loaded. The first unknown name throws, quoting the file and line kept
// at parse time.
void SpawnBehaviorModuleData::checkNamesAfterLoad() const
{
    if (TheThingFactory == nullptr)
        return;
    for (const TemplateName& entry : spawnTemplateNames) {
        if (TheThingFactory->findTemplateByName(entry.name) != nullptr)
            continue;
        char message[INIException::MAX_MESSAGE_LENGTH + 1];
        formatChecked(message, sizeof(message), "Error parsing INI file '%s' (Line: %u): no object type named '%s'\n",
                      entry.file.str(), entry.line, entry.name.str());
        throw INIException(message);
    }
}

void SpawnBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = SpawnBehaviorModuleData;
    static const FieldParse table[] = {
        {"SpawnNumber", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, spawnNumber)},
        {"SpawnReplaceDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, spawnReplaceDelay)},
        {"OneShot", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, oneShot)},
        {"CanReclaimOrphans", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, canReclaimOrphans)},
        {"AggregateHealth", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, aggregateHealth)},
        {"ExitByBudding", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, exitByBudding)},
        {"SpawnTemplateName", &parseSpawnTemplateName, nullptr, MODULE_DATA_OFFSET(D, spawnTemplateNames)},
        {"SpawnedRequireSpawner", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, spawnedRequireSpawner)},
        {"PropagateDamageTypesToSlavesWhenExisting", &INI::parseBitMask39, nullptr,
         MODULE_DATA_OFFSET(D, propagateDamageTypesToSlavesWhenExisting)},
        {"InitialBurst", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, initialBurst)},
        {"SlavesHaveFreeWill", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, slavesHaveFreeWill)},
        {nullptr, nullptr, nullptr, 0},
    };
    // The spawner's own offsets count from the start of the module data, while the shared die
    // fields count from dieMuxData and so need its offset added.
    chain.add(table, 0);
    chain.add(DieMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, dieMuxData));
}

SpawnBehavior::SpawnBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    const Data& data = getData();
    // A one-shot spawner counts down the slaves it may still make; -1 marks one without that
    // limit, and createSlave leaves it untouched.
    m_oneShotCountdown = data.oneShot ? data.spawnNumber : -1;
    m_aggregateHealth = data.aggregateHealth;
    m_initialBurstCountdown = data.initialBurst;
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// The list is walked in place, so an action must not add or remove slave IDs. IDs that find no
// object are skipped without being dropped from the list.
template <typename Action>
void SpawnBehavior::forEachSlave(Action&& action) const
{
    for (ObjectID id : m_slaveIDs)
        if (Object* slave = findSpawnObject(id))
            action(*slave);
}

UpdateSleepTime SpawnBehavior::update()
{
    const Data& data = getData();
    Object& spawner = *getObject();
    // Runs on each update, ahead of the interval and the active test, so that health and veterancy
    // keep following the slaves after spawning has stopped.
    if (m_aggregateHealth)
        aggregateStep();
    // Fills the queue once, on the first update rather than in the constructor, since the producer
    // is looked up here. Without an initial burst the entries are 0, 1, 2 and so on, so late in a
    // game they are all due at the first check; with a burst they are all 1 or all 0.
    if (!m_queueFilled) {
        m_queueFilled = true;
        for (int32_t index = 0; index < data.spawnNumber; ++index) {
            if (data.initialBurst <= 0)
                m_replacementFrames.push_back(index);
            else
                m_replacementFrames.push_back(findSpawnObject(spawner.getProducerID()) != nullptr ? 1 : 0);
        }
    }
    // The part below runs once in CHECK_FRAMES updates, so a due slave may appear a few frames
    // late.
    if (--m_framesToWait > 0)
        return UPDATE_SLEEP_NONE;
    m_framesToWait = CHECK_FRAMES;
    if (!m_active)
        return UPDATE_SLEEP_NONE;
    // A one-shot spawner under reconstruction stops for good, so that rebuilding it does not yield
    // a second set of slaves.
    if (spawner.testStatus(OBJECT_STATUS_RECONSTRUCTING) && data.oneShot) {
        m_active = false;
        return UPDATE_SLEEP_NONE;
    }
    // These states only postpone the work: the queue is left as it is and served at a later check.
    if (spawner.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || spawner.testStatus(OBJECT_STATUS_SOLD) ||
        spawner.isControlledByNeutralPlayer())
        return UPDATE_SLEEP_NONE;
    const int32_t now = static_cast<int32_t>(TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0);
    // An entry is due once its frame has passed, so 590 is served from frame 591 on. It is erased
    // only if createSlave succeeds; with no free door or no template it stays and is tried again
    // at the next check.
    for (auto entry = m_replacementFrames.begin(); entry != m_replacementFrames.end();) {
        if (*entry < now && createSlave())
            entry = m_replacementFrames.erase(entry);
        else
            ++entry;
    }
    if (data.oneShot && m_oneShotCountdown <= 0)
        m_active = false;
    return UPDATE_SLEEP_NONE;
}

// Looks for objects of the spawner's player that have no producer and match a listed template.
// Null means that createSlave has to build a new slave.
Object* SpawnBehavior::reclaimOrphan() const
{
    const Object& spawner = *getObject();
    const Player* owner = spawner.getControllingPlayer();
    if (owner == nullptr || TheGameLogic == nullptr || TheThingFactory == nullptr)
        return nullptr;
    Object* found = nullptr;
    const AsciiString* previous = nullptr;
    for (const SpawnBehaviorModuleData::TemplateName& entry : getData().spawnTemplateNames) {
        // Equal names standing next to each other would repeat the same walk over all objects, so
        // only the first of them is searched.
        if (previous != nullptr && *previous == entry.name)
            continue;
        previous = &entry.name;
        const ThingTemplate* wanted = TheThingFactory->findTemplateByName(entry.name);
        found = nullptr;
        float best = RECLAIM_RANGE_SQUARED;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            // Templates are compared by their final override, so an object made from an overridden
            // form of the template still matches.
            if (wanted == nullptr || object->getControllingPlayer() != owner || object->getProducerID() != INVALID_ID ||
                object->getTemplate() == nullptr ||
                object->getTemplate()->getFinalOverride() != wanted->getFinalOverride())
                continue;
            const float distance = distance2DSquared(*object->getPosition(), *spawner.getPosition());
            if (distance < best) {
                best = distance;
                found = object;
            }
        }
    }
    return found;
}

// Makes or reclaims one slave and returns whether it did, which decides if update may drop the
// queue entry. Nothing is counted or listed until the slave exists.
bool SpawnBehavior::createSlave()
{
    const Data& data = getData();
    Object& spawner = *getObject();
    ExitInterface* exit = spawner.findExitInterface();
    if (exit == nullptr)
        return false;
    // The door is reserved before anything is made, so a blocked exit costs nothing. From here on
    // each path must use the door or release it, or it would stay reserved.
    const int32_t door = exit->reserveExitDoor(nullptr, nullptr);
    if (door == -1)
        return false;
    Object* slave = data.canReclaimOrphans && !data.oneShot ? reclaimOrphan() : nullptr;
    const bool reclaimed = slave != nullptr;
    if (!reclaimed) {
        if (data.spawnTemplateNames.empty() || TheThingFactory == nullptr) {
            exit->releaseExitDoor(door);
            return false;
        }
        // Brings the cursor into range before it is used as an index, since a loaded value may
        // exceed the present list. The empty list was turned away above, so the divisor is not
        // zero.
        m_templateCursor %= static_cast<uint32_t>(data.spawnTemplateNames.size());
        m_spawnTemplate = TheThingFactory->findTemplateByName(data.spawnTemplateNames[m_templateCursor].name);
        slave =
            m_spawnTemplate != nullptr ? TheThingFactory->createObject(m_spawnTemplate, spawner.getTeam()) : nullptr;
        if (slave == nullptr) {
            exit->releaseExitDoor(door);
            return false;
        }
        // Only newly made slaves are reported to the player as produced; a reclaimed orphan is
        // not.
        if (Player* owner = spawner.getControllingPlayer())
            owner->onUnitProduced(&spawner, *slave);
        // Moves on only after a success, so a failed attempt tries the same name again. With three
        // names the cursor runs 0, 1, 2, 0.
        m_templateCursor = (m_templateCursor + 1) % static_cast<uint32_t>(data.spawnTemplateNames.size());
    }
    // For an orphan this also ends its being one: reclaimOrphan passes over objects that have a
    // producer.
    slave->setProducer(&spawner);
    if (SlavedUpdateInterface* slaved = slavedOf(*slave))
        slaved->attachToMaster(&spawner);
    m_slaveIDs.push_back(slave->getID());
    leave(*slave, *exit, door, reclaimed);
    if (data.oneShot)
        --m_oneShotCountdown;
    // The count starts at -1, so adding one to it would give 0 for the first slave; it is set to 1
    // instead. The upper test keeps it from overflowing.
    if (m_spawnCount == -1)
        m_spawnCount = 1;
    else if (m_spawnCount < INT32_MAX)
        ++m_spawnCount;
    return true;
}

// Sends the slave out and settles the door that createSlave reserved. A reclaimed orphan is
// already in the world, so its door is simply given back.
void SpawnBehavior::leave(Object& slave, ExitInterface& exit, int32_t door, bool reclaimed)
{
    Object& spawner = *getObject();
    if (reclaimed) {
        exit.releaseExitDoor(door);
        return;
    }
    if (!getData().exitByBudding) {
        exit.exitObjectThroughDoor(&slave, door);
        return;
    }
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    Object* producer = findSpawnObject(spawner.getProducerID());
    // While the burst lasts, slaves of a spawner that itself came from a structure leave by that
    // structure's exit, so the spawner's own door is released unused. If no such exit is found,
    // the slave buds as usual.
    if (m_initialBurstCountdown > 0 && producer != nullptr && producer->hasKindOf(structure)) {
        if (ExitInterface* producerExit = producer->findExitInterface()) {
            exit.releaseExitDoor(door);
            producerExit->exitObjectThroughDoor(&slave, producerExit->reserveExitDoor(nullptr, nullptr));
            // Named again after the producer's exit has handled the slave, so that it ends up
            // belonging to this spawner whatever that call has set.
            slave.setProducer(&spawner);
            --m_initialBurstCountdown;
            return;
        }
    }
    Object* bud = nullptr;
    float best = BUD_RANGE_SQUARED;
    forEachSlave([&](Object& other) {
        // createSlave has already listed the new slave, so it must be kept from being chosen as
        // its own bud. With no other slave in range, bud stays null.
        if (&other == &slave)
            return;
        const float distance = distance2DSquared(*other.getPosition(), *spawner.getPosition());
        if (distance < best) {
            best = distance;
            bud = &other;
        }
    });
    exit.exitObjectByBudding(&slave, bud);
}

// Lets a slave act alone only while the share already doing so is below its squirrelliness, and
// only if the spawner's last command came from the AI. With 10 slaves, 2 of them alone and a value
// of 0.3, the share of 0.2 allows one more; at 3 the shares are equal and the answer is no.
bool SpawnBehavior::maySlaveActAlone(float squirrelliness) const
{
    if (m_spawnCount <= 0 || squirrelliness == 0.0f)
        return false;
    const auto* ai = dynamic_cast<const AIUpdate*>(getObject()->getAI());
    if (ai == nullptr || ai->getLastCommandSource() != CMD_FROM_AI)
        return false;
    return squirrelliness > static_cast<float>(m_selfTaskingSpawnCount) / static_cast<float>(m_spawnCount);
}

// An ID not in the list is ignored, so a second report of the same death neither queues another
// replacement nor lowers the count again.
void SpawnBehavior::onSlaveDeath(ObjectID slave, const DamageInfo* damage)
{
    const auto found = std::find(m_slaveIDs.begin(), m_slaveIDs.end(), slave);
    if (found == m_slaveIDs.end())
        return;
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // A death at frame 500 with a delay of 90 queues 590. A one-shot spawner queues it too, but
    // once it is inactive update returns before reading the queue.
    m_replacementFrames.push_back(static_cast<int32_t>(now + getData().spawnReplaceDelay));
    m_slaveIDs.erase(found);
    // The old value is tested, so 1 means that the last slave has just died. With aggregate health
    // the spawner then goes as well, and whoever killed that slave is credited with the spawner
    // before it is destroyed.
    const int32_t before = m_spawnCount--;
    if (before != 1 || !m_aggregateHealth)
        return;
    if (damage != nullptr)
        if (Object* killer = findSpawnObject(damage->in.sourceID))
            killer->awardKillCredit(getObject());
    if (TheGameLogic != nullptr)
        TheGameLogic->destroyObject(getObject());
}

// Has no range limit: the first slave found is taken whatever its distance, and on a tie the
// earlier one stays. Null if there are no slaves.
Object* SpawnBehavior::closestSlaveTo(const Coord3D& position) const
{
    Object* closest = nullptr;
    float best = 0.0f;
    forEachSlave([&](Object& slave) {
        const float distance = distance2DSquared(*slave.getPosition(), position);
        if (closest == nullptr || distance < best) {
            closest = &slave;
            best = distance;
        }
    });
    return closest;
}

void SpawnBehavior::orderSlavesToForceAttack(Object* target, int32_t maxShots, CommandSourceType source)
{
    forEachSlave([&](Object& slave) {
        if (AICommandInterface* orders = ordersOf(slave))
            orders->commandForceAttackObject(target, maxShots, source);
    });
}

void SpawnBehavior::orderSlavesToFireAtPosition(const Coord3D* position, int32_t maxShots, CommandSourceType source)
{
    if (position == nullptr)
        return;
    forEachSlave([&](Object& slave) {
        if (AICommandInterface* orders = ordersOf(slave))
            orders->issuePositionCommand(*position, maxShots, source);
    });
}

// The group can attack as soon as one slave can, at once or after moving, and the first such
// answer is returned. Otherwise a missing usable weapon outranks the plain refusal, which is also
// the answer without slaves.
CanAttackResult SpawnBehavior::slavesAbilityToAttackObject(AbleToAttackType type, const Object* victim,
                                                           CommandSourceType source) const
{
    CanAttackResult answer = ATTACK_NOT_POSSIBLE;
    for (ObjectID id : m_slaveIDs) {
        const Object* slave = findSpawnObject(id);
        if (slave == nullptr)
            continue;
        const CanAttackResult result = slave->getAbleToAttackSpecificObject(type, victim, source);
        if (result == ATTACK_POSSIBLE || result == ATTACK_POSSIBLE_AFTER_MOVING)
            return result;
        if (result == ATTACK_NO_USABLE_WEAPON)
            answer = ATTACK_NO_USABLE_WEAPON;
    }
    return answer;
}

// Ranks the slaves' answers as slavesAbilityToAttackObject does, but asks each about using its
// weapon against a victim or a position.
CanAttackResult SpawnBehavior::slavesAbilityToAttackPosition(AbleToAttackType type, const Object* victim,
                                                             const Coord3D* position, CommandSourceType source) const
{
    CanAttackResult answer = ATTACK_NOT_POSSIBLE;
    for (ObjectID id : m_slaveIDs) {
        const Object* slave = findSpawnObject(id);
        if (slave == nullptr)
            continue;
        const CanAttackResult result = slave->getAbleToUseWeaponAgainstTarget(type, victim, position, source);
        if (result == ATTACK_POSSIBLE || result == ATTACK_POSSIBLE_AFTER_MOVING)
            return result;
        if (result == ATTACK_NO_USABLE_WEAPON)
            answer = ATTACK_NO_USABLE_WEAPON;
    }
    return answer;
}

// False without slaves; once one slave is able, the rest are no longer asked.
bool SpawnBehavior::anySlaveAbleToAttack() const
{
    bool able = false;
    forEachSlave([&](Object& slave) { able = able || slave.isAbleToAttack(); });
    return able;
}

void SpawnBehavior::orderSlavesIdle(CommandSourceType source)
{
    forEachSlave([&](Object& slave) {
        if (AIUpdateInterface* ai = slave.getAI())
            ai->aiIdle(source);
    });
}

// Each slave is told to idle before it is disabled, so its current order is dropped first. Slaves
// without an AI are still disabled.
void SpawnBehavior::disableSlavesUntil(int32_t disabledType, uint32_t untilFrame)
{
    forEachSlave([&](Object& slave) {
        if (AIUpdateInterface* ai = slave.getAI())
            ai->aiIdle(CMD_FROM_AI);
        slave.setDisabledUntil(static_cast<DisabledType>(disabledType), untilFrame);
    });
}

void SpawnBehavior::enableSlaves(int32_t disabledType)
{
    forEachSlave([&](Object& slave) { slave.clearDisabled(static_cast<DisabledType>(disabledType)); });
}

void SpawnBehavior::setSlavesCanStealth(bool canStealth)
{
    forEachSlave([&](Object& slave) { slave.setStatus(statusBitOf(OBJECT_STATUS_CAN_STEALTH), canStealth); });
}

// Asks each slave's StealthUpdate whether it may stealth; a slave without that module makes the
// answer false. With no slaves the answer is true.
bool SpawnBehavior::allSlavesStealthed() const
{
    bool all = true;
    forEachSlave([&](Object& slave) {
        auto* stealth = dynamic_cast<StealthUpdate*>(slave.getStealth());
        all = all && stealth != nullptr && stealth->mayStealth(slave);
    });
    return all;
}

void SpawnBehavior::exposeSlaves()
{
    forEachSlave([](Object& slave) {
        if (StealthUpdateInterface* stealth = slave.getStealth())
            stealth->markRevealed(0);
    });
}

// Acts only if the die conditions match this damage. Every slave first hears of the death and
// loses its producer, and only then are slaves that need the spawner killed, so none is killed
// while still tied to it. The others live on without a producer.
void SpawnBehavior::onDie(const DamageInfo& damage)
{
    if (!dieConditionsApply(getData().dieMuxData, *getObject(), damage))
        return;
    forEachSlave([&](Object& slave) {
        if (SlavedUpdateInterface* slaved = slavedOf(slave))
            slaved->onMasterDeath(&damage);
        slave.setProducer(nullptr);
    });
    if (getData().spawnedRequireSpawner)
        forEachSlave([](Object& slave) {
            if (!slave.isEffectivelyDead())
                slave.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        });
}

void SpawnBehavior::onDamage(const DamageInfo* damage)
{
    forEachSlave([&](Object& slave) {
        if (SlavedUpdateInterface* slaved = slavedOf(slave))
            slaved->onMasterDamaged(damage);
    });
}

// Covers a spawner that is removed without dying. Slaves that need it are destroyed outright
// instead of killed, and those already dead are left alone.
void SpawnBehavior::onDelete()
{
    if (!getData().spawnedRequireSpawner || TheGameLogic == nullptr)
        return;
    forEachSlave([](Object& slave) {
        if (!slave.isEffectivelyDead())
            TheGameLogic->destroyObject(&slave);
    });
}

// Makes the spawner mirror its slaves: it recounts those acting alone, levels veterancy, and
// derives the centre offset and health.
void SpawnBehavior::aggregateStep()
{
    Object& spawner = *getObject();
    m_selfTaskingSpawnCount = 0;
    forEachSlave([&](Object& slave) {
        if (const SlavedUpdateInterface* slaved = slavedOf(slave); slaved != nullptr && slaved->isActingAlone())
            ++m_selfTaskingSpawnCount;
    });
    // Both levels are read anew for each slave, since the spawner's may rise during the walk. With
    // the spawner at 0 and slaves at 0, 2 and 1, the second lifts the spawner to 2 and the third
    // is lifted to 2; the first follows on the next update.
    forEachSlave([&](Object& slave) {
        const int32_t own = spawner.getVeterancyLevel();
        const int32_t theirs = slave.getVeterancyLevel();
        if (theirs > own && spawner.getExperienceTracker() != nullptr)
            spawner.getExperienceTracker()->setVeterancyLevel(theirs, true);
        else if (theirs < own && slave.getExperienceTracker() != nullptr)
            slave.getExperienceTracker()->setVeterancyLevel(own, true);
    });
    Coord3D sum{};
    float health = 0.0f;
    float maxHealth = 0.0f;
    int32_t count = 0;
    forEachSlave([&](Object& slave) {
        sum.x += slave.getPosition()->x;
        sum.y += slave.getPosition()->y;
        sum.z += slave.getPosition()->z;
        if (const BodyModuleInterface* body = slave.getBodyModule()) {
            health += body->getHealth();
            maxHealth += body->getMaxHealth();
        }
        ++count;
    });
    int32_t percent = 0;
    if (count > 0) {
        const float n = static_cast<float>(count);
        m_slaveCentreOffset = {sum.x / n - spawner.getPosition()->x, sum.y / n - spawner.getPosition()->y,
                               sum.z / n - spawner.getPosition()->z};
        // Full health is that of a complete set, the average maximum times spawnNumber, so missing
        // slaves count as lost health. With 5 of 10 slaves left at 50 of 100 each, it is 250 of
        // 1000, or 25 percent; fractions are cut off.
        const float full = maxHealth / n * static_cast<float>(getData().spawnNumber);
        percent = full > 0.0f ? static_cast<int32_t>(100.0f * health / full) : 0;
    }
    if (BodyModuleInterface* body = spawner.getBodyModule())
        body->setInitialHealthPercent(percent);
    spawner.setStatus(statusBitOf(OBJECT_STATUS_MASKED), true);
}

// The order of the fields is the save format, so a new field needs a higher version and a test on
// it. Bad data is refused by throwing.
void SpawnBehavior::xfer(Xfer& xfer)
{
    // From version 4 the update part (with the wake frame) stands where older blocks held the
    // behaviour part alone; those leave the wake frame the module was built with.
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    if (version >= 4)
        UpdateModule::xfer(xfer);
    else
        BehaviorModule::xfer(xfer);
    if (version >= 2)
        xfer.xferBool(m_queueFilled);
    // The template is saved by name, because a pointer means nothing in another session. An empty
    // name stands for no template; a name that is no longer known makes the load fail.
    AsciiString name = m_spawnTemplate != nullptr ? m_spawnTemplate->getName() : AsciiString();
    xfer.xferAsciiString(name);
    if (xfer.mode() == XFER_MODE_LOAD) {
        m_spawnTemplate = nullptr;
        if (!name.isEmpty()) {
            m_spawnTemplate = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
            if (m_spawnTemplate == nullptr)
                throw SAVE_CODE_INVALID_DATA;
        }
    }
    xfer.xferInt(m_oneShotCountdown);
    xfer.xferInt(m_framesToWait);
    // The countdown to the next check never leaves 0..CHECK_FRAMES.
    if (xfer.mode() == XFER_MODE_LOAD && (m_framesToWait < 0 || m_framesToWait > CHECK_FRAMES))
        throw SAVE_CODE_INVALID_DATA;
    // Carried only to keep its place in the layout; without it the fields after it would be read
    // from the wrong position.
    xfer.xferInt(m_unusedInt);
    // Emptied first so that no frame queued before the load remains among the loaded ones.
    if (xfer.mode() == XFER_MODE_LOAD)
        m_replacementFrames.clear();
    xfer.xferIntList(&m_replacementFrames);
    xfer.xferObjectIDList(m_slaveIDs);
    xfer.xferBool(m_active);
    xfer.xferBool(m_aggregateHealth);
    xfer.xferInt(m_spawnCount);
    // -1 until the first slave; a count below that is no count.
    if (xfer.mode() == XFER_MODE_LOAD && m_spawnCount < -1)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferUnsignedInt(m_selfTaskingSpawnCount);
    // Older blocks lack these two fields, so the module keeps the values it already has.
    if (version >= 3) {
        xfer.xferUnsignedInt(m_templateCursor);
        xfer.xferInt(m_initialBurstCountdown);
    }
}
