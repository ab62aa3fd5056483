/*
 * Builds a game object from its template, ties it to the systems around it and takes it apart
 * again. The constructor gives it an id and a team, then creates the helpers and the template's
 * modules in one owning list; initObject is a second stage that adds the drawable, power bits,
 * upgrades and weapon set. Teardown runs onDestroy's notices with the modules still alive, while
 * the destructor unhooks the object and deletes them. In between, queries walk the module list or
 * use pointers cached from it, and changes of status, geometry, model conditions or transform are
 * passed on to the partition data and, as request messages, to the drawable.
 */
#include "GameEngine/GameLogic/Object/Object.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <cmath>
#include <stdexcept>

namespace {

using LogicHelpers::kindOf;

// The neutral player's default team, or null without players.
Team* neutralDefaultTeam()
{
    // Both the player list and the neutral player may be missing, so callers must accept a null
    // team.
    if (ThePlayerList == nullptr)
        return nullptr;
    const Player* neutral = ThePlayerList->getNeutralPlayer();
    return neutral != nullptr ? neutral->getDefaultTeam() : nullptr;
}

// A team whose controlling player is out of play is not joined: the neutral default team instead.
Team* teamInPlay(Team* team)
{
    // A null team stays null, and a team without a controlling player is kept as it is; only a
    // team whose player is out of play is swapped.
    if (team != nullptr) {
        const Player* player = team->getControllingPlayer();
        if (player != nullptr && !player->isInPlay())
            return neutralDefaultTeam();
    }
    return team;
}

using LogicHelpers::currentFrame;

// Flags the object set as changed for both the scripts and the game logic. Projectiles and inert
// objects are left out, so firing a shot does not mark the whole set as changed.
void markObjectsChangedUnlessInert(const Object& object)
{
    // The kind names are looked up once, on the first call, and kept for later calls. The same
    // pattern is used throughout this code.
    static const KindOfType projectile = kindOf("PROJECTILE");
    static const KindOfType inert = kindOf("INERT");
    if (object.hasKindOf(projectile) || object.hasKindOf(inert))
        return;
    if (TheScriptEngine != nullptr)
        TheScriptEngine->markObjectsChanged();
    if (TheGameLogic != nullptr)
        TheGameLogic->markObjectsChanged();
}

} // namespace

Object::Object(const ThingTemplate* thing, uint64_t statusBits, Team* team)
    : Thing(thing != nullptr ? thing->getFinalOverride() : nullptr),
      // The given type's geometry, before its overrides are followed (as the object type is built).
      m_geometryInfo(thing != nullptr ? thing->getTemplateGeometryInfo() : GeometryInfo())
{
    // A shell has no modules, team or id table entry; the destructor recognises it by its missing
    // id and returns at once.
    if (TheGameLogic == nullptr || thing == nullptr)
        return; // an inert shell
    try {
        // When a constructor throws, C++ does not run the destructor of that object, so the
        // clean-up has to happen here before the exception goes on to the caller.
        construct(resolvedTemplate(), statusBits, team);
    } catch (...) {
        // Nothing half-made stays behind: modules, id table entry and team membership go.
        deleteModules();
        TheGameLogic->removeObjectFromIDTable(this);
        changeTeam(nullptr, false);
        throw;
    }
}

// The order matters: id and team come first, then helpers and template modules, then whatever
// needs the full module list, and registration with the radar and game logic only when the object
// is complete.
void Object::construct(const ThingTemplate* thing, uint64_t statusBits, Team* team)
{
    m_status = statusBits;
    m_visionRange = thing->getVisionRange();
    // A clearing range of -1 means "same as vision". With a vision range of 150, a clearing range
    // of -1 gives 150, while 0 stays 0.
    m_shroudClearingRange = thing->getShroudClearingRange() == -1.0f ? m_visionRange : thing->getShroudClearingRange();

    setID(TheGameLogic->allocateObjectID());
    // Room for the template's entries plus the helpers, so that filling the list need not
    // reallocate it. This is capacity only; the list is still empty.
    m_modules.reserve(static_cast<std::size_t>(thing->getBehaviorModuleInfo().getCount() + EXTRA_MODULE_SLOTS));

    // A missing team becomes the neutral default team before the in-play test. The result can
    // still be null when there are no players, and the team name is then empty.
    changeTeam(teamInPlay(team != nullptr ? team : neutralDefaultTeam()), false);
    m_teamName = m_team != nullptr ? m_team->getPrototypeName() : AsciiString();

    createHelpers();
    // Runs after createHelpers, so the helpers stand before the template modules in m_modules, and
    // every search through the list meets them in that order.
    createTemplateModules();
    // Collects the collide interfaces once, in module order, so notifyCollision need not query the
    // whole list for each collision.
    for (BehaviorModule* module : m_modules)
        if (CollideModuleInterface* collide = module->getCollide())
            m_collides.push_back(collide);
    m_firstModuleCollides = !m_modules.empty() && m_modules.front()->getCollide() != nullptr;

    // m_ai is filled in by createTemplateModules, so the team's attitude cannot be handed over any
    // earlier.
    if (m_ai != nullptr && m_team != nullptr && m_team->hasPrototype())
        m_ai->setAttitude(m_team->getPrototypeAttitude());

    m_experienceTracker = new ExperienceTracker(this);
    // The player may produce this type at a raised level, looked up by template name. Without a
    // controlling player the tracker keeps the level it starts with.
    if (const Player* player = getControllingPlayer())
        m_experienceTracker->setVeterancyLevel(player->getProductionVeterancyLevel(thing->getName()), true);

    // A separate pass once all modules exist, so a module can look up its siblings, the cached
    // interfaces and the experience tracker in its onObjectCreated.
    for (BehaviorModule* module : m_modules)
        module->onObjectCreated();

    static const KindOfType selectable = kindOf("SELECTABLE");
    m_selectable = thing->isKindOf(selectable);
    // Set before the object is registered, so whoever finds it through the game logic sees a
    // finished object.
    m_constructed = true;
    // The radar decides whether it shows the object (by its radar priority).
    if (TheLogicToClient != nullptr)
        TheLogicToClient->radarTrackObject(m_id);
    TheGameLogic->registerObject(this);
    // An absolute frame: created at frame 1000 with a delay of 30, the object gets 1030.
    m_safeOcclusionFrame = currentFrame() + thing->getOcclusionDelay();
}

// Creates the built-in modules that no template entry asks for. Which ones depends on the
// template, so slots in m_helpers may stay null and readers must test them.
void Object::createHelpers()
{
    const ThingTemplate* thing = resolvedTemplate();
    bool inactiveBody = false;
    // The body module does not exist yet at this point, so the template's entries are searched by
    // name instead.
    for (const ModuleInfo::Entry& entry : thing->getBehaviorModuleInfo().entries())
        if (entry.moduleName == "InactiveBody")
            inactiveBody = true;
    static const KindOfType repulsed = kindOf("CAN_BE_REPULSED");
    static const KindOfType shrubbery = kindOf("SHRUBBERY");
    const bool repulsors = TheAI != nullptr && TheAI->getAiData().enableRepulsors && thing->isKindOf(repulsed);
    const bool armed = thing->canPossiblyHaveAnyWeapon();

    // A helper is stored twice: m_modules owns it and deletes it, m_helpers only gives quick
    // access by slot. It starts asleep and does nothing until something sets a nearer wake frame.
    auto add = [this](ObjectHelperSlot slot, UpdateModule* helper) {
        m_helpers[slot] = helper;
        m_modules.push_back(helper);
        helper->setWakeFrame(this, UPDATE_SLEEP_FOREVER);
    };
    add(HELPER_SPECIAL_MODEL_CONDITION, new ObjectSMCHelper(this));
    if (!inactiveBody) {
        add(HELPER_STATUS_DAMAGE, new StatusDamageHelper(this));
        add(HELPER_SUBDUAL_DAMAGE, new SubdualDamageHelper(this));
    }
    // Decided once, at creation. An object made while repulsors are switched off has no such
    // helper later either, which is why setStatus tests the slot.
    if (repulsors)
        add(HELPER_REPULSOR, new ObjectRepulsorHelper(this));
    if (!thing->isKindOf(shrubbery))
        add(HELPER_DEFECTION, new ObjectDefectionHelper(this));
    if (armed) {
        add(HELPER_WEAPON_STATUS, new ObjectWeaponStatusHelper(this));
        add(HELPER_FIRING_TRACKER, new FiringTracker(this));
        add(HELPER_TEMP_WEAPON_BONUS, new TempWeaponBonusHelper(this));
        // Replaces the endless sleep that add() has just set: this helper is awake from the start,
        // unlike the others.
        m_helpers[HELPER_WEAPON_STATUS]->setWakeFrame(this, UPDATE_SLEEP_NONE);
    }
}

// Turns the template's behaviour entries into modules, in template order, and caches the
// interfaces that are asked for most. Without a module factory the object has its helpers only.
void Object::createTemplateModules()
{
    if (TheModuleFactory == nullptr)
        return;
    static const LazyNameKey physicsKey("PhysicsBehavior");
    for (const ModuleInfo::Entry& entry : resolvedTemplate()->getBehaviorModuleInfo().entries()) {
        if (entry.moduleName.isEmpty())
            continue;
        Module* made = TheModuleFactory->createModule(this, entry.moduleName, entry.data, MODULE_KIND_BEHAVIOR);
        // An entry for which the factory makes nothing is skipped, and the object is built without
        // it.
        if (made == nullptr)
            continue;
        auto* module = dynamic_cast<BehaviorModule*>(made);
        // The module is not in m_modules yet, so deleteModules would miss it; it must be deleted
        // here before the throw.
        if (module == nullptr) {
            delete made;
            throw ERROR_BUG; // a behaviour entry names a kind that is no behaviour module
        }
        // From here on the list owns the module, so an exception in a later entry still frees it
        // through the constructor's clean-up.
        m_modules.push_back(module);
        // The cached pointers are overwritten by each module that answers, so with two bodies the
        // last one counts. The find functions below work the other way round and return the first.
        if (BodyModuleInterface* body = module->getBody())
            m_body = body;
        if (ContainModuleInterface* contain = module->getContain())
            m_contain = contain;
        if (StealthUpdateInterface* stealth = module->getStealth())
            m_stealth = stealth;
        if (AIUpdateInterface* ai = module->getAIUpdate())
            m_ai = ai;
        // Physics is recognised by its module name rather than by a query. The interface pointer
        // comes from a cast and is null if the module does not implement it.
        if (module->getModuleNameKey() == physicsKey.key()) {
            m_physics = module;
            m_physicsInterface = dynamic_cast<PhysicsBehaviorInterface*>(module);
        }
    }
}

// Used by the destructor and by a failed construction, so it must cope with a partly filled
// object: null pointers and empty lists are fine here.
void Object::deleteModules()
{
    // The cached pointers go before the modules they point into, so a module destructor that asks
    // the object for its body or AI gets null instead of a deleted sibling.
    m_ai = nullptr;
    m_physics = nullptr;
    m_physicsInterface = nullptr;
    m_body = nullptr;
    m_contain = nullptr;
    m_stealth = nullptr;
    m_collides.clear();
    m_firstModuleCollides = false;
    for (BehaviorModule* module : m_modules)
        delete module;
    m_modules.clear();
    // After the modules: a module's destructor may still ask for the object's veterancy.
    delete m_experienceTracker;
    m_experienceTracker = nullptr;
    // The helpers were deleted with m_modules above; these are only the second pointers to them
    // and must not be deleted again.
    for (UpdateModule*& helper : m_helpers)
        helper = nullptr;
}

// The outside ties (group, pathfinder, radar, drawable, team, partition) are cut while the modules
// and the id are still there; only then are the modules deleted and the id cleared.
Object::~Object()
{
    if (!m_constructed && m_id == INVALID_ID)
        return; // an inert shell owns nothing
    leaveGroup();
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->updateObstacleForObject(*this, false);
    markObjectsChangedUnlessInert(*this);
    // The radar knows the object by its id, so this must come before m_id is reset.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->radarUntrackObject(m_id);
    if (TheGameLogic != nullptr)
        TheGameLogic->destroyDrawableOfObject(this);
    changeTeam(nullptr, false);
    m_teamName = AsciiString();
    if (m_partitionData != nullptr && ThePartitionManager != nullptr)
        ThePartitionManager->removeObject(*this);
    deleteModules();
    m_id = INVALID_ID;
    if (TheScriptEngine != nullptr)
        TheScriptEngine->notifyOfObjectDestruction(*this);
}

// Second stage of set-up, which relies on the modules, team and experience tracker made by
// construct.
void Object::initObject()
{
    for (int8_t& row : m_weaponStatusRows)
        row = -1;
    if (TheGameLogic != nullptr)
        TheGameLogic->createDrawableForObject(this);
    for (BehaviorModule* module : m_modules)
        if (const SpecialPowerModuleInterface* power = module->getSpecialPower())
            if (const SpecialPowerTemplate* held = power->getSpecialPowerTemplate()) {
                const int32_t type = held->getSpecialPowerType();
                // One bit per power type, 64 to a word: type 10 is bit 10 of word 0, and a type of
                // 64 would be bit 0 of word 1. hasSpecialPowerBit reads the same layout. Types
                // outside the range are ignored, so they cannot write past the array.
                if (type >= 0 && type < SPECIALPOWER_COUNT)
                    m_specialPowerBits[type / 64] |= uint64_t{1} << (type % 64);
            }
    updateUpgradeModules();
    if (Player* player = getControllingPlayer()) {
        // Asks first whether the bonus is already there, so it is not switched on a second time.
        if (!m_receivingDifficultyBonus && TheScriptEngine != nullptr &&
            TheScriptEngine->getObjectsShouldReceiveDifficultyBonus())
            setReceivingDifficultyBonus(true);
        if (player->getBattlePlansActive() > 0)
            player->changeBattlePlanBonuses(*this);
    }
    markObjectsChangedUnlessInert(*this);
    m_weaponSet.updateWeaponSet(this);
    static const KindOfType mine = kindOf("MINE");
    static const KindOfType boobyTrap = kindOf("BOOBY_TRAP");
    static const KindOfType demoTrap = kindOf("DEMOTRAP");
    // Counted on the neutral player, whichever team the object itself is on.
    if ((hasKindOf(mine) || hasKindOf(boobyTrap) || hasKindOf(demoTrap)) && ThePlayerList != nullptr)
        if (Player* neutral = ThePlayerList->getNeutralPlayer())
            neutral->addMineLikeObject();
}

// The farewell step while the object is still whole: it leaves its container and group, then the
// modules hear of the deletion. They are freed later, in the destructor.
void Object::onDestroy()
{
    if (m_containedBy != nullptr)
        if (ContainModuleInterface* contain = m_containedBy->getContain())
            contain->removeFromContain(this, false);
    leaveGroup();
    for (BehaviorModule* module : m_modules)
        module->onDelete();
    refreshSighting();
}

// --- Identity and lists ---

void Object::setID(ObjectID id)
{
    // Setting the same id again must not disturb the table.
    if (id == m_id)
        return;
    // The old entry has to go while m_id still holds the old id, and the new one can be added only
    // after the change. Reversing the steps would leave a stale entry behind.
    if (TheGameLogic != nullptr)
        TheGameLogic->removeObjectFromIDTable(this);
    m_id = id;
    if (TheGameLogic != nullptr)
        TheGameLogic->addObjectToIDTable(this);
}

const AsciiString& Object::getCommandSetString() const
{
    // The function returns a reference, so without a template it hands back the override member,
    // even if empty, rather than a temporary.
    if (!m_commandSetOverride.isEmpty() || resolvedTemplate() == nullptr)
        return m_commandSetOverride;
    return resolvedTemplate()->getCommandSetString();
}

// The links live in the object itself, so it can be in only one such list at a time. It must not
// be linked already, or its old neighbours would keep pointing to it.
void Object::prependToList(Object** head)
{
    m_prev = nullptr;
    m_next = *head;
    if (*head != nullptr)
        (*head)->m_prev = this;
    *head = this;
}

// Does nothing harmful when the object is in no list: both links are null and the head is another
// object. The links are cleared at the end because isInList relies on them.
void Object::removeFromList(Object** head)
{
    if (m_next != nullptr)
        m_next->m_prev = m_prev;
    if (m_prev != nullptr)
        m_prev->m_next = m_next;
    else if (*head == this)
        *head = m_next;
    m_next = nullptr;
    m_prev = nullptr;
}

bool Object::isInList(Object* const* head) const
{
    // The only object in a list has no neighbours, so the head must be compared too. A set link
    // shows that the object is in some list, not that it is in this one.
    return m_next != nullptr || m_prev != nullptr || *head == this;
}

// --- Status ---

void Object::setStatus(uint64_t mask, bool set)
{
    const uint64_t old = m_status;
    m_status = set ? m_status | mask : m_status & ~mask & OBJECT_STATUS_DEFINED_BITS;
    // Everything below reacts to a change, so setting a status that is already set wakes nothing
    // and refreshes nothing.
    if (m_status == old)
        return;
    // The repulsor helper sleeps forever by default; gaining the status gives it a wake frame
    // REPULSOR_WAKE_DELAY frames from now.
    if (set && (mask & objectStatusBit(OBJECT_STATUS_REPULSOR)) != 0 && m_helpers[HELPER_REPULSOR] != nullptr &&
        TheGameLogic != nullptr)
        m_helpers[HELPER_REPULSOR]->setWakeFrameAbsolute(TheGameLogic->getFrame() + REPULSOR_WAKE_DELAY);
    const uint64_t concealment = objectStatusBit(OBJECT_STATUS_STEALTHED) | objectStatusBit(OBJECT_STATUS_DETECTED) |
                                 objectStatusBit(OBJECT_STATUS_DISGUISED);
    // Only types that reveal themselves to all players within a range need this: whether they are
    // concealed affects what others see.
    if ((mask & concealment) != 0 && resolvedTemplate() != nullptr &&
        resolvedTemplate()->getShroudRevealToAllRange() > 0.0f)
        refreshSighting();
    // The XOR holds the bits that really changed, so mines are cleared both when construction
    // begins and when it ends, but not when the bit is merely set again.
    const uint64_t construction = objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
    if (((old ^ m_status) & construction) != 0)
        clearMinesUnderneath();
}

// Removes the mines that touch this object's footprint. Enemy mines are killed by damage and so
// die as in combat; the others are taken out of the game without a death.
void Object::clearMinesUnderneath()
{
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    if (ThePartitionManager != nullptr) {
        SimpleObjectIterator* iterator =
            ThePartitionManager->iteratePotentialCollisions(*getPosition(), m_geometryInfo, getOrientation());
        // A null iterator gives a null first object, so the loop body is skipped; deleting null
        // afterwards is allowed.
        for (Object* other = iterator != nullptr ? iterator->first() : nullptr; other != nullptr;
             other = iterator->next()) {
            if (other == this || !other->hasKindOf(mine))
                continue;
            // Counts as friendly unless the teams are known enemies. Having no team, or an
            // undetected defector on either side, is enough to be friendly.
            const bool friendly = m_team == nullptr || isUndetectedDefector() || other->isUndetectedDefector() ||
                                  m_team->relationWithTeam(other->getTeam()) != ENEMIES;
            if (!friendly)
                other->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
            else if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(other);
        }
        delete iterator;
    }
    if (m_partitionData != nullptr)
        m_partitionData->makeDirty(true);
}

bool Object::testStatus(ObjectStatusType bit) const
{
    // An invalid status is an error in the caller and throws, as std::bitset::test does; it is not
    // treated as "not set".
    if (bit < 0 || bit >= OBJECT_STATUS_COUNT)
        throw std::out_of_range("invalid bitset position");
    return (m_status & objectStatusBit(bit)) != 0;
}

void Object::setScriptStatus(uint8_t mask, bool set)
{
    const uint8_t old = m_scriptStatus;
    m_scriptStatus = set ? static_cast<uint8_t>(m_scriptStatus | mask) : static_cast<uint8_t>(m_scriptStatus & ~mask);
    // Only bits that differ count. If SCRIPT_STATUS_DISABLED is already set and is set again, the
    // XOR is 0 and setDisabled is not called a second time.
    const uint8_t changed = static_cast<uint8_t>(old ^ m_scriptStatus);
    // Pairs each script bit with the disabled type it drives. Other bits in the mask are stored
    // but have no further effect here.
    const std::pair<uint8_t, DisabledType> switched[] = {{SCRIPT_STATUS_DISABLED, DISABLED_SCRIPT_DISABLED},
                                                         {SCRIPT_STATUS_UNPOWERED, DISABLED_SCRIPT_UNDERPOWERED}};
    for (const auto& [bit, type] : switched) {
        if ((changed & bit) == 0)
            continue;
        if (m_partitionData != nullptr)
            m_partitionData->makeDirty(true);
        if ((m_scriptStatus & bit) != 0)
            setDisabled(type);
        else
            clearDisabled(type);
    }
}

// --- Modules ---

BehaviorModule* Object::findModuleByNameKey(NameKeyType key) const
{
    // With several modules of the same kind, the first in list order is returned.
    for (BehaviorModule* module : m_modules)
        if (module->getModuleNameKey() == key)
            return module;
    return nullptr;
}

namespace {

// Calls the given query on the modules in list order and returns the first non-null answer, or
// null. The interface type must be named by the caller, while the query's type is deduced from the
// member pointer.
template <typename Interface, typename Query>
Interface* firstAnswer(const std::vector<BehaviorModule*>& modules, Query query)
{
    for (BehaviorModule* module : modules)
        if (Interface* found = (module->*query)())
            return found;
    return nullptr;
}

} // namespace

ExitInterface* Object::findExitInterface() const
{
    // An exit module takes precedence; the container's own exit is only the fallback.
    if (ExitInterface* exit = firstAnswer<ExitInterface>(m_modules, &BehaviorModule::getExitUpdate))
        return exit;
    return m_contain != nullptr ? m_contain->getContainExitInterface() : nullptr;
}

DockUpdateInterface* Object::findDockUpdate() const
{
    return firstAnswer<DockUpdateInterface>(m_modules, &BehaviorModule::getDockUpdate);
}

ProductionUpdateInterface* Object::findProductionUpdate() const
{
    return firstAnswer<ProductionUpdateInterface>(m_modules, &BehaviorModule::getProductionUpdate);
}

ProjectileUpdateInterface* Object::findProjectileUpdate() const
{
    return firstAnswer<ProjectileUpdateInterface>(m_modules, &BehaviorModule::getProjectileUpdate);
}

SpawnBehaviorInterface* Object::findSpawnBehavior() const
{
    return firstAnswer<SpawnBehaviorInterface>(m_modules, &BehaviorModule::getSpawnBehavior);
}

CountermeasuresBehaviorInterface* Object::findCountermeasures() const
{
    return firstAnswer<CountermeasuresBehaviorInterface>(m_modules, &BehaviorModule::getCountermeasures);
}

RebuildHoleBehaviorInterface* Object::findRebuildHoleInterface() const
{
    return firstAnswer<RebuildHoleBehaviorInterface>(m_modules, &BehaviorModule::getRebuildHole);
}

BridgeBehaviorInterface* Object::findBridgeBehaviorInterface() const
{
    return firstAnswer<BridgeBehaviorInterface>(m_modules, &BehaviorModule::getBridgeBehavior);
}

BridgeTowerBehaviorInterface* Object::findBridgeTowerInterface() const
{
    return firstAnswer<BridgeTowerBehaviorInterface>(m_modules, &BehaviorModule::getBridgeTower);
}

BridgeScaffoldBehaviorInterface* Object::findBridgeScaffoldInterface() const
{
    return firstAnswer<BridgeScaffoldBehaviorInterface>(m_modules, &BehaviorModule::getBridgeScaffold);
}

SpecialPowerModuleInterface* Object::findSpecialPowerModule(const SpecialPowerTemplate* power) const
{
    // A module that holds some other power does not end the search, since an object can have
    // several special-power modules.
    for (BehaviorModule* module : m_modules)
        if (SpecialPowerModuleInterface* special = module->getSpecialPower();
            special != nullptr && special->isModuleForPower(power))
            return special;
    return nullptr;
}

bool Object::hasSpecialPowerBit(int32_t type) const
{
    // Out of range simply means the object lacks the power, in contrast to testStatus, which
    // throws.
    if (type < 0 || type >= SPECIALPOWER_COUNT)
        return false;
    return ((m_specialPowerBits[type / 64] >> (type % 64)) & 1u) != 0;
}

SpecialPowerUpdateInterface* Object::findSpecialPowerUpdateInUse() const
{
    for (BehaviorModule* module : m_modules)
        if (SpecialPowerUpdateInterface* update = module->getSpecialPowerUpdate();
            update != nullptr && update->isPowerCurrentlyInUse(nullptr))
            return update;
    return nullptr;
}

SpecialPowerUpdateInterface* Object::findOverridableSpecialPowerUpdate() const
{
    for (BehaviorModule* module : m_modules)
        if (SpecialPowerUpdateInterface* update = module->getSpecialPowerUpdate();
            update != nullptr && update->hasOverridableDestination())
            return update;
    return nullptr;
}

SpecialPowerUpdateInterface* Object::findSpecialPowerUpdate(int32_t type) const
{
    // The template is tested for null before its type is read, and updates that are not special
    // abilities are passed over even if their type matches.
    for (BehaviorModule* module : m_modules)
        if (SpecialPowerUpdateInterface* update = module->getSpecialPowerUpdate();
            update != nullptr && update->isSpecialAbility() && update->getSpecialPowerTemplate() != nullptr &&
            update->getSpecialPowerTemplate()->getSpecialPowerType() == type)
            return update;
    return nullptr;
}

void Object::notifyCollision(Object* other, const Coord3D* location, const Coord3D* normal)
{
    // Every module in turn, the collision ending once one has set NO_COLLISIONS: a collide module
    // is told unless the status is set after an earlier module (any, when it is not the first).
    for (std::size_t i = 0; i < m_collides.size(); ++i) {
        if ((i > 0 || !m_firstModuleCollides) && testStatus(OBJECT_STATUS_NO_COLLISIONS))
            return;
        m_collides[i]->onCollide(other, location, normal);
    }
}

bool Object::anyCollideModuleClaims() const
{
    // True as soon as one collide module says it is a crate; other collide modules do not count.
    for (BehaviorModule* module : m_modules)
        if (CollideModuleInterface* collide = module->getCollide(); collide != nullptr && collide->isCrate())
            return true;
    return false;
}

// --- Geometry and kinds ---

void Object::setGeometryInfo(const GeometryInfo& geometry)
{
    m_geometryInfo = geometry;
    // The partition holds the object by its old shape, so it is taken out and entered again with
    // the new one. An object outside the partition just stores the geometry.
    if (m_partitionData != nullptr && ThePartitionManager != nullptr) {
        ThePartitionManager->removeObject(*this);
        ThePartitionManager->addObject(*this);
    }
    tellDrawable(DrawableRequest::GEOMETRY_CHANGED);
}

bool Object::isStructure() const
{
    static const KindOfType structure = kindOf("STRUCTURE");
    return hasKindOf(structure);
}

bool Object::isFactionStructure() const
{
    // The mask is built on the first call and then kept, so later calls are a single mask test.
    static const KindOfMaskType factionKinds = [] {
        KindOfMaskType kinds;
        for (const char* name : {"FS_FACTORY", "FS_BASE_DEFENSE", "FS_TECHNOLOGY", "FS_SUPPLY_DROPZONE",
                                 "FS_SUPERWEAPON", "FS_BLACK_MARKET", "FS_SUPPLY_CENTER", "FS_STRATEGY_CENTER",
                                 "FS_FAKE", "FS_INTERNET_CENTER", "FS_ADVANCED_TECH", "FS_BARRACKS", "FS_WARFACTORY"})
            kinds.set(kindOf(name));
        kinds.set(kindOf(kindOfNames()[106])); // the airfield: FS_AIRFIELD, or AIRFIELD in the base game
        return kinds;
    }();
    return hasAnyKindOf(factionKinds);
}

bool Object::isNonFactionStructure() const
{
    return isStructure() && !isFactionStructure();
}

bool Object::isMobile() const
{
    static const KindOfType immobile = kindOf("IMMOBILE");
    // Any disabled reason makes the object immobile for as long as it lasts, not only the IMMOBILE
    // kind.
    return !hasKindOf(immobile) && m_disabledMask == 0;
}

uint8_t Object::getCrusherLevel() const
{
    return resolvedTemplate() != nullptr ? resolvedTemplate()->getCrusherLevel() : 0;
}

uint8_t Object::getCrushableLevel() const
{
    return resolvedTemplate() != nullptr ? resolvedTemplate()->getCrushableLevel() : 0;
}

// --- Drawable ---

void Object::tellDrawable(int32_t kind, bool flag)
{
    // Requests are dropped, not queued, when there is no drawable, so state that a new drawable
    // needs has to be sent when it is bound (see setDrawable).
    if (m_drawable == nullptr || TheLogicToClient == nullptr)
        return;
    DrawableRequest request;
    request.kind = static_cast<DrawableRequest::Kind>(kind);
    request.flag = flag;
    TheLogicToClient->drawableRequest(m_drawable, request);
}

void Object::changeModelConditions(const ModelConditionFlags& clear, const ModelConditionFlags& set)
{
    // A bit in both sets ends up set; the sets never hold a bit past the last condition.
    m_modelConditions.clearThenSet(clear, set);
    // The object's own flags are already updated here, so they stay right even with no drawable to
    // tell.
    if (m_drawable == nullptr || TheLogicToClient == nullptr)
        return;
    DrawableRequest request;
    request.kind = DrawableRequest::CHANGE_MODEL_CONDITIONS;
    for (int word = 0; word < 2; ++word) {
        request.clearConditions[word] = clear.words()[word];
        request.setConditions[word] = set.words()[word];
    }
    TheLogicToClient->drawableRequest(m_drawable, request);
}

void Object::setModelConditionState(int bit)
{
    ModelConditionFlags set;
    set.set(bit);
    changeModelConditions(ModelConditionFlags(), set);
}

void Object::clearModelConditionState(int bit)
{
    ModelConditionFlags clear;
    clear.set(bit);
    changeModelConditions(clear, ModelConditionFlags());
}

// Binds or, with null, unbinds the drawable. A new one is brought into line with the weapon set
// flags and, if configured, night and snow. The modules are told in both cases.
void Object::setDrawable(Drawable* drawable)
{
    m_drawable = drawable;
    if (drawable != nullptr) {
        ModelConditionFlags set;
        ModelConditionFlags clear;
        for (int32_t flag = 0; flag < WEAPONSET_COUNT; ++flag) {
            const int condition = weaponSetFlagModelCondition(flag);
            // The conditional expression picks one of the two flag sets, so each condition is
            // either set or explicitly cleared and nothing stale remains on the drawable.
            if (condition != MODELCONDITION_INVALID)
                (testWeaponSetFlag(flag) ? set : clear).set(condition);
        }
        if (const GlobalData* global = TheWritableGlobalData) {
            if (global->forceModelsToFollowTimeOfDay)
                (global->timeOfDay == TIME_OF_DAY_NIGHT ? set : clear).set(MODELCONDITION_NIGHT);
            if (global->forceModelsToFollowWeather)
                (global->weather == WEATHER_SNOWY ? set : clear).set(MODELCONDITION_SNOW);
        }
        changeModelConditions(clear, set);
    }
    for (BehaviorModule* module : m_modules)
        module->onDrawableBoundToObject();
}

int Object::weaponSetFlagModelCondition(int32_t flag)
{
    // Indexed by weapon set flag, so the entries must keep the order of those flags. Flags 6 to 8
    // have no model condition; from 9 on come the riders, so flag 10 gives MODELCONDITION_RIDER1 +
    // 1.
    static constexpr int conditions[WEAPONSET_COUNT] = {MODELCONDITION_WEAPONSET_VETERAN,
                                                        MODELCONDITION_WEAPONSET_ELITE,
                                                        MODELCONDITION_WEAPONSET_HERO,
                                                        MODELCONDITION_WEAPONSET_PLAYER_UPGRADE,
                                                        MODELCONDITION_WEAPONSET_CRATEUPGRADE_ONE,
                                                        MODELCONDITION_WEAPONSET_CRATEUPGRADE_TWO,
                                                        MODELCONDITION_INVALID,
                                                        MODELCONDITION_INVALID,
                                                        MODELCONDITION_INVALID,
                                                        MODELCONDITION_RIDER1,
                                                        MODELCONDITION_RIDER1 + 1,
                                                        MODELCONDITION_RIDER1 + 2,
                                                        MODELCONDITION_RIDER1 + 3,
                                                        MODELCONDITION_RIDER1 + 4,
                                                        MODELCONDITION_RIDER1 + 5,
                                                        MODELCONDITION_RIDER1 + 6,
                                                        MODELCONDITION_RIDER1 + 7};
    return flag >= 0 && flag < WEAPONSET_COUNT ? conditions[flag] : MODELCONDITION_INVALID;
}

void Object::setWeaponSetFlag(int32_t flag)
{
    if (flag < 0 || flag >= WEAPONSET_COUNT)
        throw ERROR_BUG;
    // The bit must be changed before updateWeaponSet, which is given the object and is to see the
    // new flags.
    m_weaponSetFlags |= 1u << flag;
    m_weaponSet.updateWeaponSet(this);
    if (const int condition = weaponSetFlagModelCondition(flag); condition != MODELCONDITION_INVALID)
        setModelConditionState(condition);
}

void Object::clearWeaponSetFlag(int32_t flag)
{
    if (flag < 0 || flag >= WEAPONSET_COUNT)
        throw ERROR_BUG;
    m_weaponSetFlags &= ~(1u << flag);
    m_weaponSet.updateWeaponSet(this);
    if (const int condition = weaponSetFlagModelCondition(flag); condition != MODELCONDITION_INVALID)
        clearModelConditionState(condition);
}

void Object::setWeaponBonusCondition(int32_t condition)
{
    if (condition < 0 || condition >= WEAPONBONUSCONDITION_COUNT)
        throw ERROR_BUG;
    const WeaponBonusConditionFlags before = m_weaponBonusCondition;
    m_weaponBonusCondition |= 1u << condition;
    // Bonuses are recalculated only on a real change, so callers may set the same condition
    // repeatedly at little cost.
    if (m_weaponBonusCondition != before)
        m_weaponSet.onWeaponBonusChange(this);
}

void Object::clearWeaponBonusCondition(int32_t condition)
{
    if (condition < 0 || condition >= WEAPONBONUSCONDITION_COUNT)
        throw ERROR_BUG;
    const WeaponBonusConditionFlags before = m_weaponBonusCondition;
    m_weaponBonusCondition &= ~(1u << condition);
    if (m_weaponBonusCondition != before)
        m_weaponSet.onWeaponBonusChange(this);
}

// Tells which anti-weapon bits can apply to this object as a target. The first match wins, so the
// special kinds must be tested before the general ones.
uint32_t Object::getAntiMaskCategory() const
{
    static const KindOfType smallMissile = kindOf("SMALL_MISSILE");
    static const KindOfType ballisticMissile = kindOf("BALLISTIC_MISSILE");
    static const KindOfType projectile = kindOf("PROJECTILE");
    static const KindOfType mine = kindOf("MINE");
    static const KindOfType demoTrap = kindOf("DEMOTRAP");
    static const KindOfType vehicle = kindOf("VEHICLE");
    static const KindOfType infantry = kindOf("INFANTRY");
    static const KindOfType parachute = kindOf("PARACHUTE");
    // An object that is both a small missile and a projectile is reported only as a small missile;
    // testing projectile first would hide the difference.
    if (hasKindOf(smallMissile))
        return WEAPON_ANTI_SMALL_MISSILE;
    if (hasKindOf(ballisticMissile))
        return WEAPON_ANTI_BALLISTIC_MISSILE;
    if (hasKindOf(projectile))
        return WEAPON_ANTI_PROJECTILE;
    if (hasKindOf(mine) || hasKindOf(demoTrap))
        return WEAPON_ANTI_MINE | WEAPON_ANTI_GROUND;
    // Comes after missiles and mines, which are classified the same way in the air or on the
    // ground. Whatever else is not an airborne target counts as ground.
    if (!testStatus(OBJECT_STATUS_AIRBORNE_TARGET))
        return WEAPON_ANTI_GROUND;
    if (hasKindOf(vehicle))
        return WEAPON_ANTI_AIRBORNE_VEHICLE;
    if (hasKindOf(infantry))
        return WEAPON_ANTI_AIRBORNE_INFANTRY;
    if (hasKindOf(parachute))
        return WEAPON_ANTI_PARACHUTE;
    // An airborne target of none of these kinds has no category, so no bit in a weapon's mask
    // matches it.
    return 0;
}

int32_t Object::getConsecutiveShotsFiredAtTarget(const Object* victim) const
{
    // The cast is valid because createHelpers puts nothing but a FiringTracker in this slot. Types
    // that can never be armed have none and report 0 shots.
    const auto* tracker = static_cast<const FiringTracker*>(m_helpers[HELPER_FIRING_TRACKER]);
    return tracker != nullptr ? tracker->getNumConsecutiveShotsAtVictim(victim) : 0;
}

bool Object::isSelectable() const
{
    static const KindOfType always = kindOf("ALWAYS_SELECTABLE");
    static const KindOfType drone = kindOf("DRONE");
    // Tested first, so such an object stays selectable even when it is dead, marked unselectable
    // or switched off through setSelectable.
    if (hasKindOf(always))
        return true;
    if (!m_selectable || testStatus(OBJECT_STATUS_UNSELECTABLE) || isEffectivelyDead())
        return false;
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->dronesNeverSelectable && hasKindOf(drone))
        return false;
    return true;
}

void Object::setSelectable(bool selectable)
{
    m_selectable = selectable;
    // The drawable gets the plain switch, while isSelectable also weighs status, death and the
    // drone setting, so the two can differ.
    tellDrawable(DrawableRequest::SET_SELECTABLE, selectable);
}

// --- Transform ---

void Object::reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle)
{
    (void)oldTransform;
    const Coord3D* position = getPosition();
    // NaN makes every ordinary comparison false, so the distance tests below could not catch such
    // a position; it has to be checked for explicitly.
    if (std::isnan(position->x) || std::isnan(position->y) || std::isnan(position->z))
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(this);
    // Sent before the threshold test, so even the smallest movement reaches the drawable.
    if (m_drawable != nullptr && TheLogicToClient != nullptr) {
        DrawableRequest request;
        request.kind = DrawableRequest::SET_TRANSFORM;
        const Matrix3D& transform = *getTransformMatrix();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                request.transform[row * 4 + column] = transform[row][column];
        TheLogicToClient->drawableRequest(m_drawable, request);
    }
    if (m_partitionData != nullptr)
        m_partitionData->objectMoved(*position);
    // Measured per axis against the position before this call. A step of 0.008 in both x and y
    // does not count as moved, and a series of such steps does not add up.
    const bool moved = std::fabs(position->x - oldPosition->x) > 0.01f ||
                       std::fabs(position->y - oldPosition->y) > 0.01f ||
                       std::fabs(position->z - oldPosition->z) > 0.01f;
    const bool turned = std::fabs(getOrientation() - oldAngle) > 0.01f;
    if (!moved && !turned)
        return;
    // The partition heard of the new position above in any case; only a noticeable move or turn
    // marks its data dirty.
    if (m_partitionData != nullptr)
        m_partitionData->makeDirty(true);
    if (m_contain != nullptr)
        m_contain->containReactToTransformChange();
    // Turning on the spot cannot cross the boundary, so only a move updates the flag.
    if (moved && TheTerrainLogic != nullptr) {
        const Region2D boundary = TheTerrainLogic->getActiveBoundary();
        // The edge itself counts as outside: with hi.x at 1000, an x of 1000 is out and 999.9 is
        // in. Height plays no part.
        const bool inside = position->x > boundary.lo.x && position->x < boundary.hi.x && position->y > boundary.lo.y &&
                            position->y < boundary.hi.y;
        // Bit 0x08 records that the object is outside the active boundary; the other private
        // status bits are left alone.
        m_privateStatus =
            inside ? static_cast<uint8_t>(m_privateStatus & ~0x08) : static_cast<uint8_t>(m_privateStatus | 0x08);
    }
    if (moved)
        updateTriggerAreas();
}
