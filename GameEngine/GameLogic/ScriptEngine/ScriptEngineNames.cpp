// The script engine's name lookups: players, teams, objects, trigger areas, scripts and groups by
// name, the named-object list and subroutine calls.
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <string>

namespace {

constexpr const char* CHALLENGE_PLAYER = "ThePlayer";

PlayerList* gamePlayers()
{
    return ThePlayerList;
}

// `prefix` followed by the decimal number.
AsciiString numbered(const char* prefix, int32_t number)
{
    return AsciiString((std::string(prefix) + std::to_string(number)).c_str());
}

// Compares name keys, not texts; false when the player has no GamePlayer or no key generator
// exists.
bool isSideNamed(const Player& player, const char* name)
{
    const auto* side = gamePlayerOf(&player);
    return side != nullptr && TheNameKeyGenerator != nullptr &&
           side->getPlayerNameKey() == TheNameKeyGenerator->nameToKey(name);
}

} // namespace

bool GameScriptEngine::isChallenge() const
{
    return TheCampaignManager != nullptr && TheCampaignManager->isChallengeCampaign();
}

// Reports a missing current player but still returns null, so callers must test the result.
Player* GameScriptEngine::thisPlayerChecked()
{
    if (m_currentPlayer == nullptr)
        debugMessage("***Unexpected NULL player:***");
    return m_currentPlayer;
}

// Names that depend on the context are resolved before the key lookup, because their answer
// changes with the running script. "ThePlayer" means the local player only in a challenge
// campaign; elsewhere it is looked up like any other name.
Player* GameScriptEngine::findPlayer(const AsciiString& name)
{
    if (name == "<Local Player>" || (name == CHALLENGE_PLAYER && isChallenge()))
        return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    if (name == "<This Player>")
        return thisPlayerChecked();
    if (name == "<This Player's Enemy>")
        return thisPlayersEnemy();
    PlayerList* players = gamePlayers();
    Player* found = players != nullptr && TheNameKeyGenerator != nullptr
                        ? players->findPlayerByNameKey(TheNameKeyGenerator->nameToKey(name))
                        : nullptr;
    if (found == nullptr) {
        debugMessage("***Invalid Player name:***");
        debugMessage(name);
    }
    return found;
}

// The AI's own choice of enemy wins. Without one, the player list is walked by index and the first
// player that is not a computer is taken; in a challenge campaign "ThePlayer" is passed over in
// that walk and considered only at the end.
Player* GameScriptEngine::thisPlayersEnemy()
{
    if (m_currentPlayer == nullptr)
        return nullptr;
    if (auto* side = gamePlayerOf(m_currentPlayer))
        if (Player* enemy = side->getAIEnemy())
            return enemy;
    if (ThePlayerList == nullptr)
        return nullptr;
    const bool challenge = isChallenge();
    Player* last = nullptr;
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i) {
        Player* player = ThePlayerList->getNthPlayer(i);
        if (player == nullptr)
            continue;
        last = player;
        if (player->getPlayerType() == PLAYER_COMPUTER)
            continue;
        if (challenge && isSideNamed(*player, CHALLENGE_PLAYER))
            continue;
        return player;
    }
    // Reached when the walk returned nobody. With a computer player followed by "ThePlayer" in a
    // challenge campaign, both are skipped above, `last` is "ThePlayer", and it is returned here
    // if human. A list of computer players alone gives null.
    return last != nullptr && last->getPlayerType() == PLAYER_HUMAN && isSideNamed(*last, CHALLENGE_PLAYER) ? last
                                                                                                            : nullptr;
}

// Resolves from the most specific context to the most general: the placeholders, then the teams
// the running script is bound to, then the team factory's prototypes. Null means no such prototype
// or no suitable instance.
Team* GameScriptEngine::findTeam(const AsciiString& name)
{
    if (name == "teamThePlayer" && isChallenge())
        return ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() != nullptr
                   ? ThePlayerList->getLocalPlayer()->getDefaultTeam()
                   : nullptr;
    if (name == "<This Team>")
        return m_currentTeam != nullptr ? m_currentTeam : m_currentTeamInstance;
    // Several teams can share one prototype name. Testing the bound teams first makes a script
    // that names its own prototype act on its own instance instead of the prototype's first one.
    if (m_currentTeam != nullptr && m_currentTeam->getPrototypeName() == name)
        return m_currentTeam;
    if (m_currentTeamInstance != nullptr && m_currentTeamInstance->getPrototypeName() == name)
        return m_currentTeamInstance;
    const TeamFactory* teams = TheTeamFactory;
    const TeamPrototype* prototype = teams != nullptr ? teams->findPrototype(name) : nullptr;
    if (prototype == nullptr)
        return nullptr;
    GameTeam* first = prototype->getFirstTeam();
    // A singleton's team counts only while active; for other prototypes the first instance is
    // returned without that test.
    if (prototype->isSingleton())
        return first != nullptr && first->isActive() ? first : nullptr;
    // The name is ambiguous once a second instance exists. The first is still returned; the
    // counter only keeps the debug output from flooding.
    if (first != nullptr && first->getNextTeam() != nullptr &&
        m_unspecificTeamWarnings < MAX_UNSPECIFIC_TEAM_WARNINGS) {
        ++m_unspecificTeamWarnings;
        debugMessage("***Referencing multiple team by unspecific instance:***");
        debugMessage(name);
    }
    return first;
}

// The first entry in list order wins, so a later entry with the same name is not reached through
// this lookup. Returns end() for an unknown name.
std::vector<GameScriptEngine::NamedObject>::iterator GameScriptEngine::firstNamed(const AsciiString& name)
{
    return std::find_if(m_namedObjects.begin(), m_namedObjects.end(),
                        [&](const NamedObject& entry) { return entry.name == name; });
}

std::vector<GameScriptEngine::NamedObject>::const_iterator GameScriptEngine::firstNamed(const AsciiString& name) const
{
    return std::find_if(m_namedObjects.begin(), m_namedObjects.end(),
                        [&](const NamedObject& entry) { return entry.name == name; });
}

// An entry with INVALID_ID belongs to a dead object and gives null, just like an unknown name;
// isNamedObjectDead tells the two apart. The object is fetched by its ID on each call, and the
// entry's identity pointer is never followed here.
Object* GameScriptEngine::findObject(const AsciiString& name)
{
    if (name == "<This Object>")
        return m_currentObject != nullptr ? m_currentObject : m_sequentialScriptObject;
    const auto found = firstNamed(name);
    if (found == m_namedObjects.end() || found->id == INVALID_ID || TheGameLogic == nullptr)
        return nullptr;
    return TheGameLogic->findObjectByID(found->id);
}

// Turns the four skirmish perimeter names into numbered map areas, then looks the area up by name.
// Start positions count from 0 and area names from 1: with start index 2,
// "[Skirmish]MyInnerPerimeter" becomes "InnerPerimeter3".
PolygonTrigger* GameScriptEngine::findTriggerArea(const AsciiString& name)
{
    AsciiString areaName = name;
    const bool inner = name == "[Skirmish]MyInnerPerimeter" || name == "[Skirmish]EnemyInnerPerimeter";
    const bool outer = name == "[Skirmish]MyOuterPerimeter" || name == "[Skirmish]EnemyOuterPerimeter";
    if (inner || outer) {
        const char* prefix = inner ? "InnerPerimeter" : "OuterPerimeter";
        const bool mine = name == "[Skirmish]MyInnerPerimeter" || name == "[Skirmish]MyOuterPerimeter";
        auto* side = gamePlayerOf(m_currentPlayer);
        if (mine) {
            if (side == nullptr)
                return nullptr;
            areaName = numbered(prefix, side->getMultiplayerStartIndex() + 1);
        } else {
            const auto* enemy = side != nullptr ? gamePlayerOf(side->getAIEnemy()) : nullptr;
            // Without an enemy the name becomes "InnerPerimeter-1" or "OuterPerimeter-1" and still
            // goes through the lookup below, so a miss is reported with that name.
            areaName = numbered(prefix, enemy != nullptr ? enemy->getMultiplayerStartIndex() + 1 : -1);
        }
    }
    PolygonTrigger* area = TheTerrainLogic != nullptr ? TheTerrainLogic->getTriggerAreaByName(areaName) : nullptr;
    if (area == nullptr)
        debugMessage(
            AsciiString((std::string("!!!WARNING!!! Trigger area '") + areaName.str() + "' not found.").c_str()));
    return area;
}

// Sides are searched in index order and the first match wins, so a group name used by two sides
// resolves to the lower side.
ScriptGroup* GameScriptEngine::findGroup(const AsciiString& name)
{
    const int32_t sides = TheSidesList != nullptr ? TheSidesList->getNumSides() : 0;
    for (int32_t i = 0; i < sides; ++i)
        if (const ScriptList* list = TheSidesList->getSideInfo(i)->getScriptList())
            for (ScriptGroup* group = list->groups; group != nullptr; group = group->next)
                if (group->name == name)
                    return group;
    return nullptr;
}

// Within a side, ungrouped scripts come before those in groups, but a side is finished before the
// next begins: a grouped script of side 0 hides an ungrouped one of the same name in side 1.
Script* GameScriptEngine::findScript(const AsciiString& name)
{
    const int32_t sides = TheSidesList != nullptr ? TheSidesList->getNumSides() : 0;
    for (int32_t i = 0; i < sides; ++i) {
        const ScriptList* list = TheSidesList->getSideInfo(i)->getScriptList();
        if (list == nullptr)
            continue;
        for (Script* script = list->scripts; script != nullptr; script = script->next)
            if (script->name == name)
                return script;
        for (const ScriptGroup* group = list->groups; group != nullptr; group = group->next)
            for (Script* script = group->scripts; script != nullptr; script = script->next)
                if (script->name == name)
                    return script;
    }
    return nullptr;
}

// True only for a name that is still listed but whose object is gone; a name never listed gives
// false.
bool GameScriptEngine::isNamedObjectDead(const AsciiString& name) const
{
    const auto found = firstNamed(name);
    return found != m_namedObjects.end() && found->id == INVALID_ID;
}

// The first entry that matches by object or by name decides. A live entry of this object under an
// older name is renamed in place; a dead entry with the name is taken over; a live entry with the
// name keeps its object. Only when nothing matches is a new entry appended.
void GameScriptEngine::reassignDeadObjectName(Object* object)
{
    if (object == nullptr || object->getName().isEmpty())
        return;
    const AsciiString& name = object->getName();
    for (NamedObject& entry : m_namedObjects) {
        if (entry.name != name && entry.identity == object && entry.id != INVALID_ID) {
            entry.name = name;
            return;
        }
        if (entry.name == name) {
            if (entry.id == INVALID_ID) {
                debugMessage(AsciiString(
                    (std::string("Reassigning dead object's name '") + name.str() + "' to object (" +
                     std::to_string(object->getID()) + ") of type '" +
                     (object->getTemplate() != nullptr ? object->getTemplate()->getName().str() : "") + "'\n")
                        .c_str()));
                entry.id = object->getID();
                entry.identity = object;
            }
            return;
        }
    }
    m_namedObjects.push_back({name, object->getID(), object});
}

// The entry stays in the list, marked dead, so that isNamedObjectDead can answer for it and
// another object can take the name over. The identity is cleared because a new object may later
// occupy the same address.
void GameScriptEngine::forgetNamedObject(const Object* object)
{
    for (NamedObject& entry : m_namedObjects)
        if (entry.identity == object && entry.id != INVALID_ID) {
            entry.id = INVALID_ID;
            entry.identity = nullptr;
            return;
        }
}

// Gives the object the name and, if the name is listed, points its entry at the object. No entry
// is added: for an unlisted name only the object's own name changes.
void GameScriptEngine::giveObjectScriptName(const AsciiString& name, Object* object)
{
    if (object == nullptr || name.isEmpty())
        return;
    // The old entry is found by identity, so it must be released before the new entry is pointed
    // at this object; afterwards the search could hit the new one. The old name then counts as
    // dead.
    if (!object->getName().isEmpty())
        forgetNamedObject(object);
    object->setName(name);
    const auto found = firstNamed(name);
    if (found == m_namedObjects.end())
        return;
    // The new holder takes over the previous holder's indicator colour, including having none.
    // When the previous object can no longer be found, the colour stays as it is.
    if (const Object* previous =
            TheGameLogic != nullptr && found->id != INVALID_ID ? TheGameLogic->findObjectByID(found->id) : nullptr) {
        if (previous->hasCustomIndicatorColor())
            object->setCustomIndicatorColor(previous->getIndicatorColor());
        else
            object->clearCustomIndicatorColor();
    }
    found->id = object->getID();
    found->identity = object;
}

// `from` keeps its own name text, but the list entry now identifies `to`. When `from` is destroyed
// later, the search by identity no longer finds that entry, so the name stays alive. An unnamed
// `from` changes nothing.
void GameScriptEngine::transferObjectName(const Object& from, Object& to)
{
    giveObjectScriptName(from.getName(), &to);
}

void GameScriptEngine::onNamedObjectDestroyed(Object& object)
{
    if (!object.getName().isEmpty())
        forgetNamedObject(&object);
    // These are raw pointers that findObject hands out for "<This Object>", so they must be
    // dropped before the object is gone.
    if (m_sequentialScriptObject == &object)
        m_sequentialScriptObject = nullptr;
    if (m_currentObject == &object)
        m_currentObject = nullptr;
}

// A group hides a script of the same name: once a group is found the search ends, even if it is no
// subroutine. An inactive group is skipped without a message.
void GameScriptEngine::runSubroutine(const AsciiString& name)
{
    if (ScriptGroup* group = findGroup(name)) {
        if (!group->subroutine) {
            debugMessage("***Attempting to call script that is not a subroutine:***");
            debugMessage(name);
        } else if (group->active) {
            evaluateScriptList(group->scripts);
        }
        return;
    }
    if (Script* script = findScript(name)) {
        if (script->subroutine) {
            evaluateScript(*script);
        } else {
            debugMessage("***Attempting to call script that is not a subroutine:***");
            debugMessage(name);
        }
        return;
    }
    debugMessage("***Script not defined:***");
    debugMessage(name);
}

void GameScriptEngine::callSubroutine(const AsciiString& name, Team* team)
{
    if (name.isEmpty() || name == "<none>")
        return;
    const ContextGuard guard(*this);
    m_currentTeam = team;
    // Cleared so that "<This Team>" cannot fall back to the caller's team instance; called with a
    // null team, it resolves to null.
    m_currentTeamInstance = nullptr;
    m_currentPlayer = team != nullptr ? team->getControllingPlayer() : nullptr;
    runSubroutine(name);
}

void GameScriptEngine::callSubroutineForObject(const AsciiString& name, Object* object)
{
    if (name.isEmpty() || name == "<none>")
        return;
    // Puts the caller's object back on leaving the function, so nested calls each return to their
    // own "<This Object>". Current team and player are left as the caller set them.
    struct ObjectRestore {
        Object*& slot;
        Object* saved;
        ~ObjectRestore() { slot = saved; }
    } restore{m_currentObject, m_currentObject};
    m_currentObject = object;
    runSubroutine(name);
}
