/*
 * Builds a team prototype from its map dictionary, owns the teams made from it and answers
 * questions about their members. Teams hang on a doubly linked list starting at m_firstTeam, and
 * most queries walk that list and ask each team or member in turn. The constructor registers the
 * prototype with the factory and its owner, and the destructor undoes both. Script names are read
 * at construction but looked up on first use, when the prototype takes its own copies. Loading
 * matches saved teams with existing ones by id, then restores the saved list order.
 */
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// TheNameKeyGenerator is used without a null test, so it must exist before a prototype is built.
NameKeyType teamKey(const char* name)
{
    return TheNameKeyGenerator->nameToKey(name);
}

NameKeyType teamKey(const std::string& name)
{
    return TheNameKeyGenerator->nameToKey(name.c_str());
}

// Null covers an empty name and an absent script engine, so a non-null result also proves that the
// engine exists.
Script* findTeamScript(const AsciiString& name)
{
    return name.isEmpty() || TheScriptEngine == nullptr ? nullptr : TheScriptEngine->findScript(name);
}

bool isLivingMember(const Object& member)
{
    return !member.isEffectivelyDead() && !member.testStatus(OBJECT_STATUS_DESTROYED);
}

} // namespace

// --- Template info ---

TeamTemplateInfo::TeamTemplateInfo(const NameKeyDictionary& dict)
{
    // Unit keys are numbered from 1, while the entries are packed from 0. If types 1 and 3 are
    // valid and type 2 has a maximum of 0, entries 0 and 1 are filled and numUnitsInfo grows by 2.
    // A reader must therefore not take an entry's index for its key number.
    for (int32_t i = 1; i <= MAX_UNIT_TYPES; ++i) {
        const std::string suffix = std::to_string(i);
        bool typeFound = false;
        const AsciiString type = dict.getAsciiString(teamKey("teamUnitType" + suffix), &typeFound);
        const int32_t maxCount = dict.getInt(teamKey("teamUnitMaxCount" + suffix));
        if (!typeFound || maxCount <= 0)
            continue;
        UnitEntry& entry = unitsInfo[static_cast<std::size_t>(numUnitsInfo++)];
        entry.minUnits = dict.getInt(teamKey("teamUnitMinCount" + suffix));
        entry.maxUnits = maxCount;
        entry.unitThingName = type;
    }
    bool homeFound = false;
    const AsciiString home = dict.getAsciiString(teamKey("teamHome"), &homeFound);
    // The walk goes on after a match, so the last waypoint of that name sets the location.
    // Waypoints have to be present by now, because the location is copied here and the name is not
    // kept.
    if (homeFound && TheTerrainLogic != nullptr)
        for (const Waypoint* way = TheTerrainLogic->getFirstWaypoint(); way != nullptr; way = way->getNext())
            if (way->getName() == home) {
                homeLocation = *way->getLocation();
                hasHomeLocation = true;
            }
    scriptOnCreate = dict.getAsciiString(teamKey("teamOnCreateScript"));
    scriptOnIdle = dict.getAsciiString(teamKey("teamOnIdleScript"));
    initialIdleFrames = dict.getInt(teamKey("teamInitialIdleFrames"));
    scriptOnEnemySighted = dict.getAsciiString(teamKey("teamEnemySightedScript"));
    scriptOnAllClear = dict.getAsciiString(teamKey("teamAllClearScript"));
    scriptOnUnitDestroyed = dict.getAsciiString(teamKey("teamOnUnitDestroyedScript"));
    scriptOnDestroyed = dict.getAsciiString(teamKey("teamOnDestroyedScript"));
    destroyedThreshold = dict.getReal(teamKey("teamDestroyedThreshold"));
    isAIRecruitable = dict.getBool(teamKey("teamIsAIRecruitable"));
    isBaseDefense = dict.getBool(teamKey("teamIsBaseDefense"));
    isPerimeterDefense = dict.getBool(teamKey("teamIsPerimeterDefense"));
    automaticallyReinforce = dict.getBool(teamKey("teamAutoReinforce"));
    transportsReturn = dict.getBool(teamKey("teamTransportsReturn"));
    avoidThreats = dict.getBool(teamKey("teamAvoidThreats"));
    attackCommonTarget = dict.getBool(teamKey("teamAttackCommonTarget"));
    maxInstances = dict.getInt(teamKey("teamMaxInstances"));
    productionPriority = dict.getInt(teamKey("teamProductionPriority"));
    productionPrioritySuccessIncrease = dict.getInt(teamKey("teamProductionPrioritySuccessIncrease"));
    productionPriorityFailureDecrease = dict.getInt(teamKey("teamProductionPriorityFailureDecrease"));
    initialTeamAttitude = dict.getInt(teamKey("teamAggressiveness"));
    transportUnitType = dict.getAsciiString(teamKey("teamTransport"));
    startReinforceWaypoint = dict.getAsciiString(teamKey("teamReinforcementOrigin"));
    teamStartsFull = dict.getBool(teamKey("teamStartsFull"));
    transportsExit = dict.getBool(teamKey("teamTransportsExit"));
    veterancy = dict.getInt(teamKey("teamVeterancy"));
    productionCondition = dict.getAsciiString(teamKey("teamProductionCondition"));
    executeActions = dict.getBool(teamKey("teamExecutesActionsOnCreate"));
    // These keys count from 0, unlike the unit keys: the first is "teamGenericScriptHook0".
    for (int32_t i = 0; i < MAX_GENERIC_SCRIPTS; ++i) {
        char key[64];
        std::snprintf(key, sizeof(key), "%s%d", "teamGenericScriptHook", i);
        teamGenericScripts[static_cast<std::size_t>(i)] = dict.getAsciiString(teamKey(key));
    }
}

// Only the priority is transferred; the other settings come from the dictionary when the prototype
// is constructed.
void TeamTemplateInfo::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferInt(productionPriority);
}

// --- Prototype ---

TeamPrototype::TeamPrototype(GameTeamFactory& factory, const AsciiString& name, GamePlayer* owner, bool singleton,
                             const NameKeyDictionary& dict, uint32_t id)
    : m_factory(factory), m_owner(owner), m_id(id), m_name(name), m_nameKey(TheNameKeyGenerator->nameToKey(name)),
      m_flags(singleton ? TEAM_SINGLETON : 0), m_info(dict)
{
    // Registration comes last, once the members are initialised, because it hands out a reference
    // to this object.
    factory.registerPrototype(m_nameKey, *this);
    if (m_owner != nullptr)
        m_owner->addTeamPrototype(this);
}

// Teams go first, while the factory can still be asked to drop the relationship overrides that
// point at them. Unlinking moves m_firstTeam on, which is what ends the loop.
TeamPrototype::~TeamPrototype()
{
    while (m_firstTeam != nullptr) {
        GameTeam* team = m_firstTeam;
        unlinkTeam(*team);
        // Must precede the delete, since the team's id is needed to find the overrides.
        m_factory.removeOverridesToTeam(team);
        delete team;
    }
    if (m_owner != nullptr)
        m_owner->removeTeamPrototype(this);
    m_factory.unregisterPrototype(m_nameKey, *this);
    deleteScripts();
}

// The scripts are duplicates owned by this prototype. Resetting the pointers to null makes a
// second call harmless.
void TeamPrototype::deleteScripts()
{
    delete m_productionConditionScript;
    m_productionConditionScript = nullptr;
    for (Script*& script : m_genericScripts) {
        delete script;
        script = nullptr;
    }
}

// A null owner is ignored, so a prototype cannot lose its owner this way. The prototype leaves the
// old owner's list before it joins the new one, and the cached team relations are marked stale
// because the teams now belong to another player.
void TeamPrototype::setControllingPlayer(GamePlayer* owner)
{
    if (owner == nullptr || owner == m_owner)
        return;
    if (m_owner != nullptr)
        m_owner->removeTeamPrototype(this);
    m_owner = owner;
    m_owner->addTeamPrototype(this);
    TeamRelationCache::invalidate();
}

// Compares addresses only and does not dereference `team`; null gives false.
bool TeamPrototype::hasTeam(const GameTeam* team) const
{
    for (const GameTeam* t = m_firstTeam; t != nullptr; t = t->getNextTeam())
        if (t == team)
            return true;
    return false;
}

// The team must not be linked already, as its old links are overwritten without repairing its
// neighbours. friend_setLinks sets both links at once, so the old head's next link is passed back
// unchanged.
void TeamPrototype::linkTeamAtFront(GameTeam& team)
{
    team.friend_setLinks(nullptr, m_firstTeam);
    if (m_firstTeam != nullptr)
        m_firstTeam->friend_setLinks(&team, m_firstTeam->getNextTeam());
    m_firstTeam = &team;
}

void TeamPrototype::unlinkTeam(GameTeam& team)
{
    GameTeam* prev = team.getPrevTeam();
    GameTeam* next = team.getNextTeam();
    // A sole team has two null links as well, so only the comparison with the head tells it from
    // an unlinked one.
    if (prev == nullptr && next == nullptr && m_firstTeam != &team)
        return; // not linked
    // With teams A, B and C, removing B gives A the next link C, and below gives C the previous
    // link A. Without a previous team the head itself moves on.
    if (prev != nullptr)
        prev->friend_setLinks(prev->getPrevTeam(), next);
    else
        m_firstTeam = next;
    if (next != nullptr)
        next->friend_setLinks(prev, next->getNextTeam());
    // Cleared links let a repeated call return early and let the team be linked again.
    team.friend_setLinks(nullptr, nullptr);
}

// Has three states: known to be unavailable, already holding a copy of the script, or not yet
// looked up. The first call that finds an enabled script copies it and evaluates it at once; later
// calls use the copy and respect its evaluation interval.
bool TeamPrototype::evaluateProductionCondition()
{
    if (m_productionConditionUnavailable)
        return false;
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    if (m_productionConditionScript != nullptr) {
        if (frame < m_productionConditionScript->nextEvaluationFrame)
            return false;
        // Converts seconds to frames at 30 per second: an interval of 5 checked at frame 300
        // allows the next check at frame 450. An interval of 0 or less leaves the frame untouched,
        // so every call evaluates.
        if (m_productionConditionScript->intervalSeconds > 0)
            m_productionConditionScript->nextEvaluationFrame =
                frame + static_cast<uint32_t>(m_productionConditionScript->intervalSeconds) * 30u;
        return TheScriptEngine != nullptr &&
               TheScriptEngine->evaluateConditions(*m_productionConditionScript, nullptr, m_owner);
    }
    if (const Script* script = findTeamScript(m_info.productionCondition)) {
        // Without an owner the normal difficulty is assumed. A difficulty outside 0 to 2 leaves
        // the script enabled.
        const int32_t difficulty = m_owner != nullptr ? m_owner->getDifficulty() : 1;
        bool enabled = true;
        if (difficulty == 0)
            enabled = script->easy;
        else if (difficulty == 1)
            enabled = script->normal;
        else if (difficulty == 2)
            enabled = script->hard;
        if (enabled) {
            // A copy is needed because nextEvaluationFrame is written to it; prototypes naming the
            // same script would otherwise share one timer.
            m_productionConditionScript = script->duplicate();
            return TheScriptEngine->evaluateConditions(*m_productionConditionScript, nullptr, m_owner);
        }
    }
    // Remembers the failure, whether the name was empty, the script not found or disabled for this
    // difficulty, so the lookup is not repeated. The flag is also part of the save.
    m_productionConditionUnavailable = true;
    return false;
}

// The first call loads all slots, whichever one is asked for. The returned copy stays owned by the
// prototype; null means an empty slot or one out of range.
Script* TeamPrototype::getGenericScript(int32_t slot)
{
    if (!m_genericScriptsLoaded) {
        // Set before the lookups and regardless of their outcome, so missing scripts are not
        // searched for again.
        m_genericScriptsLoaded = true;
        for (int32_t i = 0; i < TeamTemplateInfo::MAX_GENERIC_SCRIPTS; ++i)
            if (const Script* script = findTeamScript(m_info.teamGenericScripts[static_cast<std::size_t>(i)]))
                m_genericScripts[static_cast<std::size_t>(i)] = script->duplicate();
    }
    return slot >= 0 && slot < TeamTemplateInfo::MAX_GENERIC_SCRIPTS ? m_genericScripts[static_cast<std::size_t>(slot)]
                                                                     : nullptr;
}

// Updates every team first and only then removes empty ones, so no team is deleted during the
// update walk. Singletons, teams not yet active and the owner's default team survive without
// members.
void TeamPrototype::updateTeams()
{
    for (GameTeam* team = m_firstTeam; team != nullptr; team = team->getNextTeam())
        team->updateState();
    // Deletes one team per pass and searches again from the head, because the deleted team's next
    // link can no longer be read.
    for (;;) {
        GameTeam* empty = nullptr;
        for (GameTeam* team = m_firstTeam; team != nullptr && empty == nullptr; team = team->getNextTeam())
            if (team->getFirstMember() == nullptr && !isSingleton() && team->isActive() &&
                (m_owner == nullptr || m_owner->getDefaultTeam() != team))
                empty = team;
        if (empty == nullptr)
            return;
        m_factory.removeOverridesToTeam(empty);
        delete empty;
    }
}

int32_t TeamPrototype::countTeams() const
{
    int32_t count = 0;
    for (const GameTeam* team = m_firstTeam; team != nullptr; team = team->getNextTeam())
        ++count;
    return count;
}

// The visitor cannot stop the walk; callers looking for a single hit keep a flag and skip further
// tests once it is set.
void TeamPrototype::forEachMember(const std::function<void(Object&)>& visit) const
{
    for (const GameTeam* team = m_firstTeam; team != nullptr; team = team->getNextTeam())
        team->iterateMembers(visit);
}

// Every team receives the same `counts` array, and this method does not zero it.
void TeamPrototype::countObjectsOfTypes(int32_t count, const ThingTemplate* const* templates, bool skipDead,
                                        int32_t* counts, bool skipUnderConstruction) const
{
    for (const GameTeam* team = m_firstTeam; team != nullptr; team = team->getNextTeam())
        team->countObjectsOfTypes(count, templates, skipDead, counts, skipUnderConstruction);
}

// Applies no test for dead members, unlike hasAnyBuildings.
int32_t TeamPrototype::countBuildings() const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    int32_t count = 0;
    forEachMember([&count](Object& member) { count += member.getTemplate()->isKindOf(structure) ? 1 : 0; });
    return count;
}

int32_t TeamPrototype::countObjectsByKindOf(const KindOfMaskType& required, const KindOfMaskType& forbidden) const
{
    int32_t count = 0;
    forEachMember([&](Object& member) { count += member.matchesKindOfMasks(required, forbidden) ? 1 : 0; });
    return count;
}

// STRUCTURE is added to the requested kinds, so an empty mask asks for any living structure, and
// other kinds must all be present on one member.
bool TeamPrototype::hasAnyBuildings(const KindOfMaskType& kinds) const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    KindOfMaskType required = kinds;
    required.set(structure);
    bool found = false;
    forEachMember([&](Object& member) {
        found = found || (isLivingMember(member) && member.matchesKindOfMasks(required, KindOfMaskType()));
    });
    return found;
}

bool TeamPrototype::hasAnyUnits() const
{
    for (const GameTeam* team = m_firstTeam; team != nullptr; team = team->getNextTeam())
        if (team->hasAnyUnits())
            return true;
    return false;
}

bool TeamPrototype::hasAnyUnitsExceptStructures() const
{
    for (const GameTeam* team = m_firstTeam; team != nullptr; team = team->getNextTeam())
        if (team->hasAnyUnitsExceptStructures())
            return true;
    return false;
}

// Members without a resolved template are passed over, and dead ones are not filtered out.
bool TeamPrototype::hasAnyPrerequisiteObject() const
{
    bool found = false;
    forEachMember([&found](Object& member) {
        const ThingTemplate* thing = member.resolvedTemplate();
        found = found || (thing != nullptr && thing->isPrerequisite());
    });
    return found;
}

void TeamPrototype::healAllObjects()
{
    forEachMember([](Object& member) { member.healCompletely(); });
}

// Removes the overrides held by this prototype's own teams toward the given team. Null becomes id
// 0, which names no team.
void TeamPrototype::removeOverridesToTeam(const Team* team)
{
    const uint32_t id = team != nullptr ? team->getTeamID() : 0;
    for (GameTeam* each = m_firstTeam; each != nullptr; each = each->getNextTeam())
        each->removeOverrideTeamRelationship(id);
}

// The owner comes first, then the prototype's own values, then each team as an id followed by its
// snapshot. Every mode other than load takes the writing branch, checksums included.
void TeamPrototype::xfer(Xfer& xfer)
{
    XferVersion version = 2;
    xfer.xferVersion(version, 2);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    int32_t ownerIndex = m_owner != nullptr ? m_owner->getPlayerIndex() : -1;
    xfer.xferInt(ownerIndex);
    if (loading) {
        PlayerList* players = ThePlayerList;
        GamePlayer* owner = players != nullptr ? players->playerAt(ownerIndex) : nullptr;
        if (owner == nullptr)
            throw SAVE_CODE_INVALID_DATA;
        // Goes through the setter so that both players' prototype lists follow the change.
        setControllingPlayer(owner);
    }
    // Version 1 data has no such name; reading one would shift everything after it.
    if (version >= 2)
        xfer.xferAsciiString(m_attackPrioritySetName);
    xfer.xferBool(m_productionConditionUnavailable);
    xfer.xferSnapshot(&m_info);

    if (!loading) {
        std::vector<GameTeam*> teams;
        for (GameTeam* team = m_firstTeam; team != nullptr; team = team->getNextTeam())
            teams.push_back(team);
        // The count is stored in 16 bits, so a larger list is refused rather than cut short.
        if (teams.size() > 0xFFFF)
            throw SAVE_CODE_INVALID_DATA;
        uint16_t count = static_cast<uint16_t>(teams.size());
        xfer.xferUnsignedShort(count);
        for (GameTeam* team : teams) {
            // The id precedes the snapshot because a load must find or create the team before it
            // can fill it.
            uint32_t id = team->getTeamID();
            xfer.xferUser(&id, sizeof(id));
            xfer.xferSnapshot(team);
        }
        return;
    }

    uint16_t count = 0;
    xfer.xferUnsignedShort(count);
    std::vector<GameTeam*> loaded;
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        xfer.xferUser(&id, sizeof(id));
        // Team id 0 names no team.
        if (id == 0)
            throw SAVE_CODE_INVALID_DATA;
        GameTeam* team = m_factory.findTeamById(id);
        if (team != nullptr && &team->getPrototype() != this)
            throw SAVE_CODE_INVALID_DATA; // a team of another prototype
        // A singleton reuses the team it already has, even under another id, instead of gaining a
        // second one.
        if (team == nullptr && isSingleton() && m_firstTeam != nullptr)
            team = m_firstTeam;
        if (team == nullptr) {
            // The fresh id is temporary; the saved one replaces it below.
            team = new GameTeam(*this, m_factory.nextTeamID());
            team->setActive();
        }
        // A save lists each team once (a singleton's team included).
        if (std::find(loaded.begin(), loaded.end(), team) != loaded.end())
            throw SAVE_CODE_INVALID_DATA;
        team->friend_setTeamID(id);
        xfer.xferSnapshot(team);
        loaded.push_back(team);
    }
    // Linking at the front reverses the order, so the teams are taken from last to first: saved
    // ids 5, 7, 9 are linked as 9, 7, 5 and end up as 5, 7, 9. Teams that the save did not mention
    // stay behind them.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        unlinkTeam(**it);
        linkTeamAtFront(**it);
    }
}
