/*
 * Keeps two maps over the same prototypes: m_byId owns them, m_byName only points to them.
 * initFromSides makes the prototypes and the singletons' teams; createTeam and findOrCreateTeam
 * serve later requests by name and draw team ids from the shared counter. A load fills prototypes
 * that already exist, so initFromSides must have run before xfer reads, and loadPostProcess then
 * settles the counters.
 */
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <vector>

GameTeamFactory::GameTeamFactory()
{
    if (TheTeamFactory == nullptr)
        TheTeamFactory = this;
}

GameTeamFactory::~GameTeamFactory()
{
    clear();
    clearSingleton(TheTeamFactory, this);
}

void GameTeamFactory::reset()
{
    // clear leaves the counters alone, so only a reset makes ids start again at 1. Without it, a
    // second initFromSides after 5 prototypes would number its first one 6.
    m_lastPrototypeID = 0;
    m_lastTeamID = 0;
    clear();
}

void GameTeamFactory::clear()
{
    std::map<uint32_t, TeamPrototype*> doomed;
    // The map is emptied before the first delete, so a prototype that unregisters itself on the
    // way out finds nothing to erase; erasing from the map being walked would break the loop.
    doomed.swap(m_byId);
    m_byName.clear();
    for (auto& [id, prototype] : doomed)
        delete prototype;
}

void GameTeamFactory::initFromSides(SidesList& sides)
{
    clear();
    PlayerList* players = ThePlayerList;
    const NameKeyType nameKey = TheNameKeyGenerator->nameToKey("teamName");
    const NameKeyType ownerKey = TheNameKeyGenerator->nameToKey("teamOwner");
    const NameKeyType singletonKey = TheNameKeyGenerator->nameToKey("teamIsSingleton");
    for (int32_t i = 0; i < sides.getNumTeams(); ++i) {
        const NameKeyDictionary* dict = sides.getTeamInfo(i);
        if (dict == nullptr)
            continue;
        const AsciiString name = dict->getAsciiString(nameKey);
        const AsciiString ownerName = dict->getAsciiString(ownerKey);
        const bool singleton = dict->getBool(singletonKey);
        GamePlayer* owner =
            players != nullptr ? players->findPlayerByNameKey(TheNameKeyGenerator->nameToKey(ownerName)) : nullptr;
        if (owner == nullptr && players != nullptr)
            owner = players->playerAt(0);
        const uint32_t id = ++m_lastPrototypeID;
        auto* prototype = new TeamPrototype(*this, name, owner, singleton, *dict, id);
        m_byId[id] = prototype;
        // createTeam searches m_byName, which this method never fills itself: the prototype must
        // have gone through registerPrototype by now, or the lookup fails and createTeam throws.
        if (singleton)
            createTeam(name);
    }
    logFormat(LogCategory::Engine, LogLevel::Info, "team factory: %d prototypes, %u teams",
              static_cast<int>(m_byId.size()), m_lastTeamID);
    for (const auto& [id, prototype] : m_byId)
        for (const GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
            logFormat(LogCategory::Engine, LogLevel::Info, "team %u '%s' made for player %d", team->getTeamID(),
                      prototype->getName().str(),
                      prototype->getControllingPlayer() != nullptr ? prototype->getControllingPlayer()->getPlayerIndex()
                                                                   : -1);
}

void GameTeamFactory::registerPrototype(NameKeyType key, TeamPrototype& prototype)
{
    m_byName[key] = &prototype;
}

void GameTeamFactory::unregisterPrototype(NameKeyType key, const TeamPrototype& prototype)
{
    const auto found = m_byName.find(key);
    // The pointer is compared because the name may since have passed to a later prototype, whose
    // entry must survive the end of the earlier one.
    if (found != m_byName.end() && found->second == &prototype)
        m_byName.erase(found);
    const auto byId = m_byId.find(prototype.getID());
    if (byId != m_byId.end() && byId->second == &prototype)
        m_byId.erase(byId);
}

TeamPrototype* GameTeamFactory::findPrototype(const AsciiString& name) const
{
    if (TheNameKeyGenerator == nullptr)
        return nullptr;
    const auto found = m_byName.find(TheNameKeyGenerator->nameToKey(name));
    return found != m_byName.end() ? found->second : nullptr;
}

TeamPrototype* GameTeamFactory::findPrototypeById(uint32_t id) const
{
    const auto found = m_byId.find(id);
    return found != m_byId.end() ? found->second : nullptr;
}

GameTeam* GameTeamFactory::createTeam(const AsciiString& name)
{
    TeamPrototype* prototype = findPrototype(name);
    if (prototype == nullptr)
        throw ERROR_TEMPLATE_MISSING;
    // Only a singleton reuses a team, and no id is spent then. The script actions below run in
    // both cases, so repeated calls for one singleton repeat them.
    GameTeam* team = prototype->isSingleton() ? prototype->getFirstTeam() : nullptr;
    if (team == nullptr)
        team = new GameTeam(*prototype, nextTeamID());
    const TeamTemplateInfo& info = prototype->getTemplateInfo();
    if (info.executeActions && TheScriptEngine != nullptr && !info.productionCondition.isEmpty())
        if (Script* script = TheScriptEngine->findScript(info.productionCondition))
            TheScriptEngine->executeActions(script->trueActions, nullptr);
    return team;
}

GameTeam* GameTeamFactory::createActiveTeam(const AsciiString& name)
{
    GameTeam* team = createTeam(name);
    team->setActive();
    return team;
}

Team* GameTeamFactory::findOrCreateTeam(const AsciiString& name)
{
    TeamPrototype* prototype = findPrototype(name);
    if (prototype == nullptr)
        return nullptr;
    if (prototype->getFirstTeam() != nullptr)
        return prototype->getFirstTeam();
    // Unlike createTeam, this never gives a singleton a new team: without an existing one the
    // answer is null, the same as for an unknown name.
    if (prototype->isSingleton())
        return nullptr;
    return createTeam(name);
}

GameTeam* GameTeamFactory::findTeamById(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& [protoId, prototype] : m_byId)
        for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
            if (team->getTeamID() == id)
                return team;
    return nullptr;
}

void GameTeamFactory::removeOverridesToTeam(const Team* team)
{
    for (const auto& [id, prototype] : m_byId)
        prototype->removeOverridesToTeam(team);
    if (ThePlayerList != nullptr)
        ThePlayerList->teamAboutToBeDeleted(team);
}

void GameTeamFactory::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferUser(&m_lastTeamID, sizeof(m_lastTeamID));
    m_loadedLastTeamID = m_lastTeamID;
    // The cast keeps the low 16 bits, so 65536 prototypes would become 0. The comparison below
    // therefore stops a save that can't hold its count as well as a load whose count differs.
    uint16_t count = static_cast<uint16_t>(m_byId.size());
    xfer.xferUnsignedShort(count);
    if (count != m_byId.size())
        throw SAVE_CODE_INVALID_DATA;
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (auto& [id, prototype] : m_byId) {
            uint32_t saved = id;
            xfer.xferUser(&saved, sizeof(saved));
            xfer.xferSnapshot(prototype);
        }
        return;
    }
    std::vector<uint32_t> seen;
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        xfer.xferUser(&id, sizeof(id));
        TeamPrototype* prototype = findPrototypeById(id);
        // An equal count, known ids and no repeats together mean that each prototype is loaded
        // exactly once. With prototypes 1, 2 and 3, a save listing 1, 1, 2 is refused at its
        // second entry.
        if (prototype == nullptr || std::find(seen.begin(), seen.end(), id) != seen.end())
            throw SAVE_CODE_INVALID_DATA;
        seen.push_back(id);
        xfer.xferSnapshot(prototype);
    }
}

void GameTeamFactory::loadPostProcess()
{
    m_lastPrototypeID = m_byId.empty() ? 0 : m_byId.rbegin()->first;
    m_lastTeamID = m_loadedLastTeamID;
    // The counter can only rise here. A loaded 7 with teams 3 and 9 gives 9; with teams 3 and 5 it
    // stays 7, so the ids of teams already gone aren't given out again.
    for (const auto& [id, prototype] : m_byId)
        for (const GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
            m_lastTeamID = std::max(m_lastTeamID, team->getTeamID());
}
