/*
 * Decides whether a script condition currently holds. evaluateCondition screens the type number
 * and evaluate picks a case, which resolves the condition's parameters to players, objects, teams
 * or areas and either answers directly or passes the condition to a member function. Slow answers
 * are kept inside the Condition itself, in cachedResult and cachedFrame, and are reused until the
 * matching change frame moves on. Parameters serve as storage too: a resolved player mask or the
 * next frame to look again is written back into intValue. A few tests depend on earlier
 * evaluations, through the transport records held here and the lost-object counts held by the
 * script engine.
 */
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace ScriptConditionType;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

// Yields null both when there is no script engine and when the engine is of another class, so one
// null test in the callers covers both.
GameScriptEngine* engine()
{
    return dynamic_cast<GameScriptEngine*>(TheScriptEngine);
}
uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}
// Switches several tests in this file to a second set of rules: disguise in isHidden, cache
// ageing, how the attacker's type is found, and how units are located in an area. Without global
// data the normal rules apply.
bool scriptsLikeValdors()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->scriptsLikeValdors;
}

// Callers name T explicitly, which converts both operands to one type before the comparison;
// counts and money go through int64_t, the power ratio through float. The order matters: x is the
// left operand and v the right one.
template <typename T>
bool compareBy(T x, int32_t code, T v)
{
    return ScriptConditions::compare(x, code, v);
}

KindOfType kindOf(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

// A missing engine or a missing parameter gives null, so the cases in evaluate need no separate
// test for either before they look at the object.
Object* findObject(Condition& condition, int32_t index)
{
    GameScriptEngine* scripts = engine();
    return scripts != nullptr && condition.getParameter(index) != nullptr
               ? scripts->findObject(textOf(condition, index))
               : nullptr;
}

// The cast means that a team which is not a GameTeam is treated like a team that does not exist.
GameTeam* findTeam(Condition& condition, int32_t index)
{
    GameScriptEngine* scripts = engine();
    return scripts != nullptr && condition.getParameter(index) != nullptr
               ? dynamic_cast<GameTeam*>(scripts->findTeam(textOf(condition, index)))
               : nullptr;
}

PolygonTrigger* findArea(Condition& condition, int32_t index)
{
    GameScriptEngine* scripts = engine();
    return scripts != nullptr && condition.getParameter(index) != nullptr
               ? scripts->findTriggerArea(textOf(condition, index))
               : nullptr;
}

// Every member of every team of the player, in team order.
void forEachObjectOf(const Player& player, const std::function<void(Object&)>& visit)
{
    player.forEachTeam([&visit](Team& team) {
        for (Object* member = team.getFirstMember(); member != nullptr;) {
            // The successor is read before the visit, so the walk can go on even if the callback
            // takes the member out of its team.
            Object* next = member->getNextTeamMember();
            visit(*member);
            member = next;
        }
    });
}

bool anyObjectOf(const Player& player, const std::function<bool(Object&)>& test)
{
    bool found = false;
    // The walk cannot be stopped early. Once found is true, the short circuit skips the test for
    // the remaining objects, but they are still stepped through.
    forEachObjectOf(player, [&](Object& object) { found = found || test(object); });
    return found;
}

// The names of the object-type list the text names, else the text itself.
std::vector<AsciiString> objectTypeNames(const AsciiString& text)
{
    if (GameScriptEngine* scripts = engine())
        if (const ObjectTypes* list = scripts->getObjectTypeList(text))
            return list->typeNames();
    // A text that names no list becomes a list of one, so callers handle a single type and a group
    // of types in the same way.
    return {text};
}

// Names without a template are dropped, so the result can be shorter than the list of names or
// empty. countOfTypes turns an empty result into 0, and lostObjectType gives up on it.
std::vector<const ThingTemplate*> templatesOf(const AsciiString& text)
{
    std::vector<const ThingTemplate*> templates;
    if (TheThingFactory == nullptr)
        return templates;
    for (const AsciiString& name : objectTypeNames(text))
        if (const ThingTemplate* thing = TheThingFactory->findTemplateByName(name))
            templates.push_back(thing);
    return templates;
}

bool typeListed(const std::vector<const ThingTemplate*>& templates, const ThingTemplate* thing)
{
    if (thing == nullptr)
        return false;
    // Two different template objects with the same name count as the same type, so a match does
    // not depend on both sides holding the same pointer.
    for (const ThingTemplate* listed : templates)
        if (listed == thing || listed->getName() == thing->getName())
            return true;
    return false;
}

// The player's objects of the types, dead ones as asked, never those under construction.
int32_t countOfTypes(const Player& player, const std::vector<const ThingTemplate*>& templates, bool skipDead)
{
    const auto* side = gamePlayerOf(&player);
    if (side == nullptr || templates.empty())
        return 0;
    // One slot for each template, in the same order; countObjectsOfTypes fills the array and the
    // slots are then added up. The array must be as long as the template list, because the callee
    // gets just a pointer and the size.
    std::vector<int32_t> counts(templates.size(), 0);
    const_cast<GamePlayer*>(side)->countObjectsOfTypes(static_cast<int32_t>(templates.size()), templates.data(),
                                                       skipDead, counts.data(), true);
    int32_t total = 0;
    for (int32_t count : counts)
        total += count;
    return total;
}

// Hidden from scripts: stealthed and not detected; a disguised object is not hidden unless the
// rules say otherwise.
bool isHidden(const Object& object)
{
    // A stealthed, undetected and disguised object is therefore visible under the normal rules,
    // but hidden when scriptsLikeValdors is set, because the stealth test below then decides.
    if (object.testStatus(OBJECT_STATUS_DISGUISED) && !scriptsLikeValdors())
        return false;
    return object.testStatus(OBJECT_STATUS_STEALTHED) && !object.testStatus(OBJECT_STATUS_DETECTED);
}

bool aliveAndActive(const Object& object)
{
    // The kind name is looked up once, on the first call, and the bit is kept for the rest of the
    // run, which matters because this test runs for each object of a player. The other static
    // kinds in this file work the same way.
    static const KindOfType inert = kindOf("INERT");
    return !object.isEffectivelyDead() && !object.hasKindOf(inert);
}

// Whether the unit's AI last completed a waypoint that carries the path's label as one of its three.
bool reachedPathEnd(const Object* unit, const Parameter* path)
{
    // Each link of this chain may be missing: the unit, the path parameter, the AI, its unit AI
    // and the completed waypoint. A gap anywhere ends in a null waypoint and the answer false.
    AIUpdateInterface* ai = unit != nullptr && path != nullptr ? unit->getAI() : nullptr;
    const AIUpdate* unitAI = ai != nullptr ? ai->getUnitAI() : nullptr;
    const Waypoint* completed = unitAI != nullptr ? unitAI->getCompletedWaypoint() : nullptr;
    if (completed == nullptr)
        return false;
    const AsciiString& label = path->string;
    return completed->getPathLabel1() == label || completed->getPathLabel2() == label ||
           completed->getPathLabel3() == label;
}

GamePlayer* localPlayer()
{
    // The player list hands out a Player, so the index is used to fetch the same player again as a
    // GamePlayer. A non-null local player implies that the list exists, which is why the next line
    // uses it untested.
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return local != nullptr ? ThePlayerList->playerAt(local->getPlayerIndex()) : nullptr;
}

} // namespace

ScriptConditions::ScriptConditions() = default;

ScriptConditions::~ScriptConditions()
{
    // m_transportStatus holds raw pointers that this object owns, so they must be deleted here.
    clearTransportStatus();
}

void ScriptConditions::reset()
{
    clearTransportStatus();
}

void ScriptConditions::clearTransportStatus()
{
    for (TransportStatus* status : m_transportStatus)
        delete status;
    // Without emptying the list the deleted records would be read again by unitEmptied and deleted
    // a second time by the next clear.
    m_transportStatus.clear();
}

// Uses the parameter's intValue as a memory for the lookup. 0 means not looked up yet, a single
// low bit is the mask of the player found, and UNRESOLVED_PLAYER records a failed search. Player
// index 3 is stored as 1 << 3 = 8, and the next call turns 8 back into the player without
// searching by name. A failure is remembered as well, so a name that did not resolve stays
// unresolved until intValue is set back to 0.
Player* ScriptConditions::playerFromParameter(Parameter* parameter)
{
    if (parameter == nullptr)
        return nullptr;
    if (parameter->intValue != 0) {
        // A mask with bits above the sixteen players (the unresolved mark, a damaged save) names
        // nobody.
        const auto mask = static_cast<uint32_t>(parameter->intValue);
        // The range test comes before the cast to sixteen bits. Without it the high bits would be
        // cut off and a damaged value such as 0x10002 would pass for mask 2, the player with index
        // 1.
        const PlayerList* players = ThePlayerList;
        return players != nullptr && mask <= 0xFFFFu ? players->getPlayerFromMask(static_cast<uint16_t>(mask))
                                                     : nullptr;
    }
    GameScriptEngine* scripts = engine();
    Player* found = scripts != nullptr ? scripts->findPlayer(parameter->string) : nullptr;
    // Only names that resolve alike in every context are kept.
    const AsciiString& name = parameter->string;
    // These four names return before the write below, so intValue stays 0 and they are searched
    // for on each call. A stored mask would tie the condition to whichever player the name meant
    // the first time.
    if (name == "<This Player>" || name == "<This Player's Enemy>" || name == "<Local Player>" || name == "ThePlayer")
        return found;
    parameter->intValue = found != nullptr ? static_cast<int32_t>(1u << found->getPlayerIndex())
                                           : static_cast<int32_t>(UNRESOLVED_PLAYER);
    return found;
}

bool ScriptConditions::evaluateCondition(Condition& condition)
{
    if (condition.type < 5 || condition.type >= NUM_CONDITION_TYPES)
        return false;
    return evaluate(condition);
}

// Tells whether the stored answer may be reused. cachedResult is 0 before the first stored answer,
// then 1 for true or -1 for false. Under the normal rules the answer holds as long as the engine's
// last object change frame is the one it was stored with: stored with 900, it is dropped once an
// object change is recorded in frame 950.
bool ScriptConditions::objectCountCacheValid(const Condition& condition) const
{
    if (condition.cachedResult == 0)
        return false;
    const GameScriptEngine* scripts = engine();
    const uint32_t changed = scripts != nullptr ? scripts->getLastObjectChangeFrame() : 0;
    // Here the stored frame is not looked at; the answer counts once the last change is at least
    // two frames old. With a change in frame 100, frame 101 recomputes because 101 < 101 fails,
    // and frame 102 reuses.
    if (scriptsLikeValdors())
        return changed + 1 < currentFrame();
    return changed == condition.cachedFrame;
}

// Adds a second ground for dropping an answer that depends on position. Units can cross an area's
// edge without an object being created or lost, so the answer is also dropped when a team of the
// player reports that it entered or exited. The flag is not tied to the condition's own area, so a
// crossing elsewhere merely costs a recount.
bool ScriptConditions::areaCountCacheValid(const Condition& condition, Player* player) const
{
    if (!objectCountCacheValid(condition))
        return false;
    bool moved = false;
    if (player != nullptr)
        player->forEachTeam([&moved](Team& team) {
            if (const auto* gameTeam = dynamic_cast<const GameTeam*>(&team))
                moved = moved || gameTeam->getEnteredOrExited();
        });
    return !moved;
}

// False is stored as -1 because 0 already means that nothing is stored. The frame must be the
// value that the caller's own validity test compares with: the object change frame for counts, the
// selection change frame for NAMED_SELECTED. The answer is handed back so that callers can store
// and return in one statement.
bool ScriptConditions::storeCached(Condition& condition, bool answer, uint32_t frame)
{
    condition.cachedResult = answer ? 1 : -1;
    condition.cachedFrame = frame;
    return answer;
}

namespace {
// Gives the same value that objectCountCacheValid compares with. Storing the current frame instead
// would make the normal comparison fail, and the count would be repeated on each evaluation.
uint32_t lastObjectChange()
{
    const GameScriptEngine* scripts = engine();
    return scripts != nullptr ? scripts->getLastObjectChangeFrame() : 0;
}
} // namespace

// Dispatches on the type. The engine pointer may be null here, so cases that use it directly test
// it themselves. What a missing player, team or unit means differs from case to case, and
// conditions that sound like opposites are not always exact negations of each other.
bool ScriptConditions::evaluate(Condition& condition)
{
    GameScriptEngine* scripts = engine();
    switch (condition.type) {
    case PLAYER_ALL_DESTROYED: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        // A player that cannot be found counts as wiped out, so the condition holds. The build
        // facility case below does the same, whereas TEAM_DESTROYED gives false for a missing
        // team.
        return player == nullptr || !player->hasAnyUnits();
    }
    case PLAYER_ALL_BUILDFACILITIES_DESTROYED: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        return player == nullptr || !player->hasAnyPrerequisiteObject();
    }
    case TEAM_INSIDE_AREA_PARTIALLY: return teamAreaTest(condition, TEAM_INSIDE_AREA_PARTIALLY);
    case TEAM_DESTROYED: {
        const GameTeam* team = findTeam(condition, 0);
        return team != nullptr && !team->hasAnyUnits();
    }
    // Without a script engine no camera movement can be running, so the movement counts as
    // finished.
    case CAMERA_MOVEMENT_FINISHED: return scripts == nullptr || !scripts->isCameraMoving();
    case TEAM_HAS_UNITS: return teamHasUnits(condition);
    case TEAM_STATE_IS:
    case TEAM_STATE_IS_NOT: {
        const GameTeam* team = findTeam(condition, 0);
        // A missing team gives false for both TEAM_STATE_IS and TEAM_STATE_IS_NOT, so the two are
        // opposites just for a team that exists.
        if (team == nullptr)
            return false;
        const bool same = team->getState() == textOf(condition, 1);
        return condition.type == TEAM_STATE_IS ? same : !same;
    }
    case NAMED_INSIDE_AREA: return namedInsideArea(condition);
    // Plain negation: if the unit or the area cannot be found, namedInsideArea is false and this
    // condition is true.
    case NAMED_OUTSIDE_AREA: return !namedInsideArea(condition);
    case NAMED_DESTROYED: {
        // As long as the object can be found, its own state decides. Afterwards the script engine
        // is asked about the name, since there is no object left to test.
        if (const Object* unit = findObject(condition, 0))
            return unit->isEffectivelyDead();
        return scripts != nullptr && scripts->isNamedObjectDead(textOf(condition, 0));
    }
    case NAMED_NOT_DESTROYED: {
        const Object* unit = findObject(condition, 0);
        // Needs a unit that can be found and is alive. A name that leads to no object gives false
        // here, even if the engine does not list that name as dead.
        return unit != nullptr && !unit->isEffectivelyDead();
    }
    case TEAM_INSIDE_AREA_ENTIRELY: return teamAreaTest(condition, TEAM_INSIDE_AREA_ENTIRELY);
    case TEAM_OUTSIDE_AREA_ENTIRELY:
        // A missing team or area makes both inner tests false, so the team then counts as outside.
        return !teamAreaTest(condition, TEAM_INSIDE_AREA_ENTIRELY) &&
               !teamAreaTest(condition, TEAM_INSIDE_AREA_PARTIALLY);
    case NAMED_ATTACKED_BY_OBJECTTYPE: return namedAttackedByType(findObject(condition, 0), condition.getParameter(1));
    case TEAM_ATTACKED_BY_OBJECTTYPE: {
        const GameTeam* team = findTeam(condition, 0);
        if (team == nullptr)
            return false;
        // One member whose last damage came from a listed type is enough.
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            if (namedAttackedByType(member, condition.getParameter(1)))
                return true;
        return false;
    }
    case NAMED_ATTACKED_BY_PLAYER: return namedAttackedByPlayer(condition);
    case TEAM_ATTACKED_BY_PLAYER: return teamAttackedByPlayer(condition);
    case BUILT_BY_PLAYER: return builtByPlayer(condition);
    // Created means that the name leads to an object at this moment; there is no memory of an
    // object that existed earlier.
    case NAMED_CREATED: return findObject(condition, 0) != nullptr;
    case TEAM_CREATED: {
        const GameTeam* team = findTeam(condition, 0);
        return team != nullptr && team->isCreated();
    }
    case PLAYER_HAS_CREDITS: {
        const Player* player = playerFromParameter(condition.getParameter(2));
        // The script's number is the left operand and the player's money the right one, the
        // reverse of the count conditions. With 5000 in the script and 7200 in the account the
        // call compares 5000 against 7200, so the comparison code has to be read from the number's
        // side. The player is parameter 2 here, not 0.
        return player != nullptr && condition.getParameter(0) != nullptr &&
               compareBy<int64_t>(intOf(condition, 0), intOf(condition, 1), player->getMoneyAmount());
    }
    case NAMED_DISCOVERED:
        return namedDiscovered(findObject(condition, 0), playerFromParameter(condition.getParameter(1)));
    case TEAM_DISCOVERED: return teamDiscovered(condition);
    case MISSION_ATTEMPTS: return false;
    case NAMED_OWNED_BY_PLAYER: {
        const Object* unit = findObject(condition, 0);
        const Player* player = playerFromParameter(condition.getParameter(1));
        return unit != nullptr && player != nullptr && unit->getControllingPlayer() == player;
    }
    case TEAM_OWNED_BY_PLAYER: {
        const GameTeam* team = findTeam(condition, 0);
        const Player* player = playerFromParameter(condition.getParameter(1));
        return team != nullptr && player != nullptr && team->getControllingPlayer() == player;
    }
    case PLAYER_HAS_N_OR_FEWER_BUILDINGS: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        return player != nullptr && player->countBuildings() <= intOf(condition, 1);
    }
    case PLAYER_HAS_POWER: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        return player != nullptr && player->getEnergy().hasSufficientPower();
    }
    case PLAYER_HAS_NO_POWER: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        // The exact negation of PLAYER_HAS_POWER: a missing player has no power.
        return player == nullptr || !player->getEnergy().hasSufficientPower();
    }
    case NAMED_REACHED_WAYPOINTS_END: return reachedPathEnd(findObject(condition, 0), condition.getParameter(1));
    case TEAM_REACHED_WAYPOINTS_END: {
        const GameTeam* team = findTeam(condition, 0);
        if (team == nullptr)
            return false;
        // The first member whose last completed waypoint carries the path's label settles it; the
        // rest of the team may still be on the way.
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            if (reachedPathEnd(member, condition.getParameter(1)))
                return true;
        return false;
    }
    case NAMED_SELECTED: {
        // The selection belongs to the local player, so machines in one session would give
        // different answers. The condition is therefore false in multiplayer.
        if (TheGameEngine != nullptr && TheGameEngine->isMultiplayerSession())
            return false;
        const GamePlayer* local = localPlayer();
        // This cache is tied to the frame of the last selection change instead of the object
        // change frame. As long as the selection stays the same, the stored answer is returned
        // without going through the selected objects.
        const uint32_t changed = local != nullptr ? local->getSelectionChangeFrame() : 0;
        if (condition.cachedResult != 0 && condition.cachedFrame == changed)
            return condition.cachedResult == 1;
        bool selected = false;
        // The selection holds ids, not pointers, so an id whose object no longer exists is
        // skipped. Objects are matched by their script name.
        if (local != nullptr && TheGameLogic != nullptr)
            for (ObjectID id : local->getCurrentSelection())
                if (const Object* object = TheGameLogic->findObjectByID(id);
                    object != nullptr && object->getName() == textOf(condition, 0))
                    selected = true;
        return storeCached(condition, selected, changed);
    }
    case NAMED_ENTERED_AREA:
    case NAMED_EXITED_AREA: {
        const Object* unit = findObject(condition, 0);
        const PolygonTrigger* area = findArea(condition, 1);
        if (unit == nullptr || area == nullptr)
            return false;
        // The exit test takes the unit as it is, while the entry test below gives false for an
        // object of kind INERT.
        if (condition.type == NAMED_EXITED_AREA)
            return unit->didExitTriggerArea(area);
        return unit->hasKindOf(kindOf("INERT")) ? false : unit->didEnterTriggerArea(area);
    }
    case TEAM_ENTERED_AREA_ENTIRELY:
    case TEAM_ENTERED_AREA_PARTIALLY:
    case TEAM_EXITED_AREA_ENTIRELY:
    case TEAM_EXITED_AREA_PARTIALLY: return teamAreaTest(condition, condition.type);
    case MULTIPLAYER_ALLIED_VICTORY: return TheVictoryConditions != nullptr && TheVictoryConditions->localSideWon();
    case MULTIPLAYER_ALLIED_DEFEAT: return TheVictoryConditions != nullptr && TheVictoryConditions->localSideLost();
    // Holds while the local player is out but the side has not lost. Once the whole side has lost,
    // this turns false and MULTIPLAYER_ALLIED_DEFEAT applies instead.
    case MULTIPLAYER_PLAYER_DEFEAT:
        return TheVictoryConditions != nullptr && TheVictoryConditions->isLocalPlayerOut() &&
               !TheVictoryConditions->localSideLost();
    case HAS_FINISHED_VIDEO: return scripts != nullptr && scripts->consumeCompletedMovie(textOf(condition, 0), true);
    case HAS_FINISHED_SPEECH: return scripts != nullptr && scripts->hasSpeechFinished(textOf(condition, 0), true);
    case HAS_FINISHED_AUDIO: return scripts != nullptr && scripts->hasSoundFinished(textOf(condition, 0), true);
    case BUILDING_ENTERED_BY_PLAYER: {
        const Player* player = playerFromParameter(condition.getParameter(0));
        const Object* unit = findObject(condition, 1);
        if (player == nullptr || unit == nullptr || unit->getContain() == nullptr)
            return false;
        const uint16_t entered = unit->getContain()->getPlayersEnteredMask();
        // The mask must be exactly this player's bit. For player index 1 the bit is 2; if players
        // 1 and 3 have both entered, the mask is 2 + 8 = 10 and the condition is false for either
        // of them.
        return entered != 0 && entered == static_cast<uint16_t>(1u << player->getPlayerIndex());
    }
    case ENEMY_SIGHTED: return enemySighted(condition);
    case UNIT_HEALTH: return unitHealth(condition);
    case BRIDGE_REPAIRED:
    case BRIDGE_BROKEN: {
        const Object* bridge = findObject(condition, 0);
        if (bridge == nullptr || TheTerrainLogic == nullptr)
            return false;
        return condition.type == BRIDGE_BROKEN ? TheTerrainLogic->bridgeJustBroke(bridge)
                                               : TheTerrainLogic->bridgeJustRepaired(bridge);
    }
    case NAMED_DYING: {
        const Object* unit = findObject(condition, 0);
        // Covers the time in which the object is dead but can still be found. NAMED_TOTALLY_DEAD
        // below takes over once it cannot be found, and together the two cover the same ground as
        // NAMED_DESTROYED.
        return unit != nullptr && unit->isEffectivelyDead();
    }
    case NAMED_TOTALLY_DEAD:
        return findObject(condition, 0) == nullptr && scripts != nullptr &&
               scripts->isNamedObjectDead(textOf(condition, 0));
    case PLAYER_HAS_OBJECT_COMPARISON: return hasObjectComparison(condition);
    // The variants with FROM_NAMED pass true, which makes playerNotice also demand the unit named
    // in parameter 2 as the source. The others accept the event without naming a source.
    case PLAYER_TRIGGERED_SPECIAL_POWER: return playerNotice(condition, NoticeKind::POWER_STARTED, false);
    case PLAYER_COMPLETED_SPECIAL_POWER: return playerNotice(condition, NoticeKind::POWER_FINISHED, false);
    case PLAYER_MIDWAY_SPECIAL_POWER: return playerNotice(condition, NoticeKind::POWER_MIDWAY, false);
    case PLAYER_TRIGGERED_SPECIAL_POWER_FROM_NAMED: return playerNotice(condition, NoticeKind::POWER_STARTED, true);
    case PLAYER_COMPLETED_SPECIAL_POWER_FROM_NAMED: return playerNotice(condition, NoticeKind::POWER_FINISHED, true);
    case PLAYER_MIDWAY_SPECIAL_POWER_FROM_NAMED: return playerNotice(condition, NoticeKind::POWER_MIDWAY, true);
    case PLAYER_BUILT_UPGRADE: return playerNotice(condition, NoticeKind::UPGRADE_BUILT, false);
    case PLAYER_BUILT_UPGRADE_FROM_NAMED: return playerNotice(condition, NoticeKind::UPGRADE_BUILT, true);
    case PLAYER_DESTROYED_N_BUILDINGS_PLAYER:
        (void)playerFromParameter(condition.getParameter(0));
        (void)playerFromParameter(condition.getParameter(2));
        return false;
    case PLAYER_HAS_COMPARISON_UNIT_TYPE_IN_TRIGGER_AREA: return unitsInArea(condition, false);
    case PLAYER_HAS_COMPARISON_UNIT_KIND_IN_TRIGGER_AREA: return unitsInArea(condition, true);
    case UNIT_EMPTIED: return unitEmptied(condition);
    case TYPE_SIGHTED: return typeSighted(condition);
    case NAMED_BUILDING_IS_EMPTY: {
        const Object* unit = findObject(condition, 0);
        // An object without a contain module gives false, not true: being empty requires the
        // ability to hold something.
        return unit != nullptr && unit->getContain() != nullptr && unit->getContain()->getContainCount() == 0;
    }
    case PLAYER_HAS_N_OR_FEWER_FACTION_BUILDINGS: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        if (player == nullptr)
            return false;
        KindOfMaskType required;
        required.set(kindOf("STRUCTURE"));
        required.set(kindOf("MP_COUNT_FOR_VICTORY"));
        return player->countObjects(required, KindOfMaskType()) <= intOf(condition, 1);
    }
    case UNIT_HAS_OBJECT_STATUS: {
        const Object* unit = findObject(condition, 0);
        const Parameter* status = condition.getParameter(1);
        // One shared bit is enough; a mask with several statuses does not require all of them.
        return unit != nullptr && status != nullptr && (unit->getStatusBits() & status->statusMask) != 0;
    }
    case TEAM_ALL_HAS_OBJECT_STATUS: return teamStatus(condition, true);
    case TEAM_SOME_HAVE_OBJECT_STATUS: return teamStatus(condition, false);
    case PLAYER_POWER_COMPARE_PERCENT: return powerComparePercent(condition);
    case PLAYER_EXCESS_POWER_COMPARE_VALUE: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        if (player == nullptr)
            return false;
        // Widened before the subtraction, so the difference cannot overflow and can be negative: a
        // production of 5 with a consumption of 8 gives -3.
        const int64_t excess =
            static_cast<int64_t>(player->getEnergy().getProduction()) - player->getEnergy().getConsumption();
        return compareBy<int64_t>(excess, intOf(condition, 1), intOf(condition, 2));
    }
    case ScriptConditionType::SKIRMISH_SPECIAL_POWER_READY: return specialPowerReady(condition);
    case SKIRMISH_VALUE_IN_AREA: return valueInArea(condition);
    case SKIRMISH_PLAYER_FACTION: {
        const Player* player = playerFromParameter(condition.getParameter(0));
        return player != nullptr && player->getSide() == textOf(condition, 1);
    }
    case SKIRMISH_SUPPLIES_VALUE_WITHIN_DISTANCE: return suppliesWithinDistance(condition);
    case SKIRMISH_TECH_BUILDING_WITHIN_DISTANCE: return techBuildingWithinDistance(condition);
    case SKIRMISH_COMMAND_BUTTON_READY_ALL:
    case SKIRMISH_COMMAND_BUTTON_READY_PARTIAL:
        return isCommandButtonReady(condition.getParameter(0), condition.getParameter(1), condition.getParameter(2),
                                    condition.type == SKIRMISH_COMMAND_BUTTON_READY_ALL);
    case SKIRMISH_UNOWNED_FACTION_UNIT_EXISTS: return countNeutralUnmanned(condition);
    case SKIRMISH_PLAYER_HAS_PREREQUISITE_TO_BUILD: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        if (player == nullptr || condition.getParameter(1) == nullptr)
            return false;
        // The text may name a list of types. The names are gathered in a temporary list, and one
        // buildable type among them is enough.
        ObjectTypes types;
        for (const AsciiString& name : objectTypeNames(textOf(condition, 1)))
            types.addType(name);
        return types.anyBuildableBy(*player);
    }
    case SKIRMISH_PLAYER_HAS_COMPARISON_GARRISONED: return countGarrisoned(condition);
    case SKIRMISH_PLAYER_HAS_COMPARISON_CAPTURED_UNITS: return countCaptured(condition);
    case SKIRMISH_NAMED_AREA_EXIST: return findArea(condition, 1) != nullptr;
    case SKIRMISH_PLAYER_HAS_UNITS_IN_AREA: return hasUnitsInAreaCached(condition);
    case SKIRMISH_PLAYER_HAS_BEEN_ATTACKED_BY_PLAYER: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        const Player* attacker = playerFromParameter(condition.getParameter(1));
        return player != nullptr && attacker != nullptr && player->getAttackedBy(attacker->getPlayerIndex());
    }
    case SKIRMISH_PLAYER_IS_OUTSIDE_AREA: {
        Player* player = playerFromParameter(condition.getParameter(0));
        PolygonTrigger* area = findArea(condition, 1);
        // The cache stores whether units are inside, and the negation happens after it, so a
        // stored 1 means false for this condition. Unlike NAMED_OUTSIDE_AREA, a missing player or
        // area gives false.
        return player != nullptr && area != nullptr && !hasUnitsInAreaCached(condition);
    }
    case SKIRMISH_PLAYER_HAS_DISCOVERED_PLAYER: return hasDiscoveredPlayer(condition);
    case PLAYER_ACQUIRED_SCIENCE: return scienceNotice(condition);
    case PLAYER_HAS_SCIENCEPURCHASEPOINTS: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        return player != nullptr && player->getSciencePurchasePoints() >= intOf(condition, 1);
    }
    case PLAYER_CAN_PURCHASE_SCIENCE: return canPurchaseScience(condition);
    case MUSIC_TRACK_HAS_COMPLETED:
        return scripts != nullptr && scripts->hasMusicTrackCompleted(textOf(condition, 0), intOf(condition, 1));
    case PLAYER_LOST_OBJECT_TYPE: return lostObjectType(condition);
    case SUPPLY_SOURCE_SAFE: return supplySourceSafe(condition);
    case SUPPLY_SOURCE_ATTACKED: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        return player != nullptr && player->isSupplySourceAttacked();
    }
    case START_POSITION_IS: {
        const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
        // Scripts number start positions from 1 and the player's index runs from 0, so position 1
        // matches index 0. The subtraction is done in 64 bits so that the smallest 32-bit value
        // cannot overflow.
        return player != nullptr && static_cast<int64_t>(intOf(condition, 1)) - 1 == player->getMultiplayerStartIndex();
    }
    case NAMED_HAS_FREE_CONTAINER_SLOTS: {
        const Object* unit = findObject(condition, 0);
        const ContainModuleInterface* contain = unit != nullptr ? unit->getContain() : nullptr;
        // There must be room for at least one more: 4 of 5 gives true, 5 of 5 gives false. An
        // object that cannot contain anything has no free slots.
        return contain != nullptr && static_cast<int64_t>(contain->getContainCount()) < contain->getContainMax();
    }
    default: return false;
    }
}

// Resolves the name in three steps: the team the script is running for, then that same team when
// the name is its prototype's, then the teams built from the prototype. Each step uses a test that
// leaves out structures, so a team with nothing but buildings has no units here.
bool ScriptConditions::teamHasUnits(Condition& condition)
{
    GameScriptEngine* scripts = engine();
    if (scripts == nullptr || condition.getParameter(0) == nullptr)
        return false;
    const AsciiString name = textOf(condition, 0);
    Team* current = scripts->findTeam(AsciiString("<This Team>"));
    if (name == "<This Team>") {
        const auto* team = dynamic_cast<const GameTeam*>(current);
        return team != nullptr && team->hasAnyUnitsExceptStructures();
    }
    // The script's own team takes precedence over its siblings. If three teams come from one
    // prototype and the script runs for the second, just the second is tested, even if the others
    // still have units.
    if (current != nullptr && current->getPrototypeName() == name) {
        const auto* team = dynamic_cast<const GameTeam*>(current);
        return team != nullptr && team->hasAnyUnitsExceptStructures();
    }
    const TeamFactory* teams = TheTeamFactory;
    const TeamPrototype* prototype = teams != nullptr ? teams->findPrototype(name) : nullptr;
    if (prototype == nullptr)
        return false;
    // Without a matching current team, one team of the prototype that still has units is enough.
    for (const GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
        if (team->hasAnyUnitsExceptStructures())
            return true;
    return false;
}

bool ScriptConditions::namedInsideArea(Condition& condition)
{
    const Object* unit = findObject(condition, 0);
    const PolygonTrigger* area = findArea(condition, 1);
    if (unit == nullptr || area == nullptr)
        return false;
    const Coord3D* position = unit->getPosition();
    // The area works with whole numbers, so the position is cut towards zero: x = 12.9 becomes 12
    // and x = -3.7 becomes -3. A unit can thus count up to one unit off its true place at the
    // area's edge.
    return area->containsPoint(
        {static_cast<int32_t>(position->x), static_cast<int32_t>(position->y), static_cast<int32_t>(position->z)});
}

bool ScriptConditions::teamAreaTest(Condition& condition, int32_t kind)
{
    const GameTeam* team = findTeam(condition, 0);
    const PolygonTrigger* area = findArea(condition, 1);
    if (team == nullptr || area == nullptr)
        return false;
    // Parameter 2 is passed on as a bit mask of surfaces, which the team's area tests take into
    // account.
    const auto surfaces = static_cast<uint32_t>(intOf(condition, 2));
    switch (kind) {
    case TEAM_INSIDE_AREA_PARTIALLY:
        // The second test makes a team that is wholly inside count as partially inside too, so the
        // result does not depend on how isInsideAreaPartially treats that case.
        return team->isInsideAreaPartially(area, surfaces) || team->isEntirelyInsideArea(area, surfaces);
    case TEAM_INSIDE_AREA_ENTIRELY: return team->isEntirelyInsideArea(area, surfaces);
    case TEAM_ENTERED_AREA_ENTIRELY: return team->didAllEnterArea(area, surfaces);
    case TEAM_ENTERED_AREA_PARTIALLY: return team->didAnyEnterArea(area, surfaces);
    case TEAM_EXITED_AREA_ENTIRELY: return team->didAllExitArea(area, surfaces);
    case TEAM_EXITED_AREA_PARTIALLY: return team->didAnyExitArea(area, surfaces);
    default: return false;
    }
}

bool ScriptConditions::namedAttackedByType(Object* unit, Parameter* types)
{
    if (unit == nullptr || types == nullptr || unit->getBodyModule() == nullptr)
        return false;
    // Just the last damage is kept by the body, so a later hit from another source hides an
    // earlier one.
    const DamageInfo* last = unit->getBodyModule()->getLastDamageInfo();
    if (last == nullptr)
        return false;
    const ThingTemplate* attacker = last->in.sourceTemplate;
    // The template recorded with the damage still names the attacker's type after the attacker has
    // gone. When it is missing, or when scriptsLikeValdors is set, the type comes from the source
    // object instead, and the answer is false if that object can no longer be found.
    if (scriptsLikeValdors() || attacker == nullptr) {
        const Object* source = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(last->in.sourceID) : nullptr;
        if (source == nullptr)
            return false;
        attacker = source->getTemplate();
    }
    return typeListed(templatesOf(types->string), attacker);
}

bool ScriptConditions::namedAttackedByPlayer(Condition& condition)
{
    const Object* unit = findObject(condition, 0);
    if (unit == nullptr || unit->getBodyModule() == nullptr)
        return false;
    const DamageInfo* last = unit->getBodyModule()->getLastDamageInfo();
    if (last == nullptr)
        return false;
    Player* player = playerFromParameter(condition.getParameter(1));
    PlayerList* players = ThePlayerList;
    // The mask was recorded with the hit, so it can name the attacking player even if the source
    // object has since gone or changed hands. 0 means that no player was recorded.
    const Player* fromMask = players != nullptr && last->in.sourcePlayerMask != 0
                                 ? players->getPlayerFromMask(last->in.sourcePlayerMask)
                                 : nullptr;
    const Object* source = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(last->in.sourceID) : nullptr;
    if (player == nullptr)
        // A missing player: the attacker is nobody's when the mask names no player and the source
        // object exists, or when the source object has no controlling player.
        return source != nullptr && (fromMask == nullptr || source->getControllingPlayer() == nullptr);
    // A player named by the mask settles the question; the present owner of the source object is
    // consulted just when the mask gives nobody.
    if (fromMask != nullptr)
        return fromMask == player;
    return source != nullptr && source->getControllingPlayer() == player;
}

bool ScriptConditions::teamAttackedByPlayer(Condition& condition)
{
    const GameTeam* team = findTeam(condition, 0);
    if (team == nullptr)
        return false;
    Player* player = playerFromParameter(condition.getParameter(1));
    for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        const DamageInfo* last =
            member->getBodyModule() != nullptr ? member->getBodyModule()->getLastDamageInfo() : nullptr;
        const Object* source =
            last != nullptr && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(last->in.sourceID) : nullptr;
        // Judges by the present owner of the source object and ignores the recorded player mask,
        // so damage from an attacker that can no longer be found does not count, unlike in
        // namedAttackedByPlayer. If the player is missing, a source without a controlling player
        // matches, because both sides are null.
        if (source != nullptr && source->getControllingPlayer() == player)
            return true;
    }
    return false;
}

bool ScriptConditions::builtByPlayer(Condition& condition)
{
    if (objectCountCacheValid(condition))
        return condition.cachedResult == 1;
    const Player* player = playerFromParameter(condition.getParameter(1));
    // These exits store nothing, so the condition is looked at afresh on the next evaluation
    // instead of keeping a false answer.
    if (player == nullptr || condition.getParameter(0) == nullptr || TheThingFactory == nullptr ||
        TheThingFactory->findTemplateByName(textOf(condition, 0)) == nullptr)
        return false;
    return storeCached(condition, countOfTypes(*player, templatesOf(textOf(condition, 0)), false) > 0,
                       lastObjectChange());
}

bool ScriptConditions::hasObjectComparison(Condition& condition)
{
    if (objectCountCacheValid(condition))
        return condition.cachedResult == 1;
    const Player* player = playerFromParameter(condition.getParameter(0));
    if (player == nullptr || condition.getParameter(3) == nullptr)
        return false;
    // Dead objects are included in this count, as in builtByPlayer; lostObjectType passes true and
    // leaves them out. The parameters are player, comparison code, number and type, in that order.
    const int32_t count = countOfTypes(*player, templatesOf(textOf(condition, 3)), false);
    return storeCached(condition, compareBy<int64_t>(count, intOf(condition, 1), intOf(condition, 2)),
                       lastObjectChange());
}

bool ScriptConditions::isDiscovered(const Object& object, const Player& player) const
{
    const int32_t status = object.getShroudedStatus(player.getPlayerIndex());
    return status == 1 || status == 2;
}

bool ScriptConditions::namedDiscovered(Object* unit, Player* player) const
{
    // Being out of the shroud is not enough: a unit that is disabled as held, or stealthed and
    // undetected, does not count as discovered.
    return unit != nullptr && player != nullptr && !unit->isDisabledByType(DISABLED_HELD) && !isHidden(*unit) &&
           isDiscovered(*unit, *player);
}

bool ScriptConditions::teamDiscovered(Condition& condition)
{
    const GameTeam* team = findTeam(condition, 0);
    Player* player = playerFromParameter(condition.getParameter(1));
    if (team == nullptr || player == nullptr)
        return false;
    for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
        if (namedDiscovered(member, player))
            return true;
    return false;
}

namespace {

// The live, visible objects within the unit's vision range on its side of the map boundary.
std::vector<Object*> sightedAround(const Object& unit)
{
    std::vector<Object*> seen;
    if (ThePartitionManager == nullptr)
        return seen;
    // The list of filters ends at its first null, so this one filters nothing and the loop below
    // has to sort out the dead, the hidden and those across the map boundary.
    PartitionFilter* const none[] = {nullptr};
    // The manager hands over an iterator that has to be released; the smart pointer does this on
    // every way out. The objects collected in the vector are not owned and are meant for use
    // straight away.
    const std::unique_ptr<SimpleObjectIterator> iterator(
        ThePartitionManager->iterateObjectsNearObject(unit, unit.getVisionRange(), FROM_CENTER_2D, none, ITER_FASTEST));
    if (iterator == nullptr)
        return seen;
    for (Object* other = iterator->first(); other != nullptr; other = iterator->next())
        if (!other->isEffectivelyDead() && !isHidden(*other) && other->isOffMap() == unit.isOffMap())
            seen.push_back(other);
    return seen;
}

} // namespace

bool ScriptConditions::enemySighted(Condition& condition)
{
    if (condition.getNumParameters() < 3)
        return false;
    const Object* unit = findObject(condition, 0);
    const Player* player = playerFromParameter(condition.getParameter(2));
    if (unit == nullptr || player == nullptr)
        return false;
    const int32_t asked = intOf(condition, 1);
    // 0 asks for enemies and 2 for allies; any other number, 1 included, asks for neutral objects.
    // The relationship is measured from the unit to the other object, and the other object must
    // also belong to the player in parameter 2.
    const Relationship wanted = asked == 0 ? ENEMIES : asked == 2 ? ALLIES : NEUTRAL;
    for (const Object* other : sightedAround(*unit))
        if (unit->getRelationshipTo(other) == wanted && other->getControllingPlayer() == player)
            return true;
    return false;
}

bool ScriptConditions::typeSighted(Condition& condition)
{
    const Object* unit = findObject(condition, 0);
    const Player* player = playerFromParameter(condition.getParameter(2));
    if (unit == nullptr || player == nullptr || condition.getParameter(1) == nullptr)
        return false;
    // Compares template names directly and needs no lookup in the thing factory. The names are
    // fetched once, before the walk over the objects in sight.
    const std::vector<AsciiString> names = objectTypeNames(textOf(condition, 1));
    for (const Object* other : sightedAround(*unit))
        if (other->getControllingPlayer() == player &&
            std::find(names.begin(), names.end(), other->getTemplate()->getName()) != names.end())
            return true;
    return false;
}

bool ScriptConditions::unitHealth(Condition& condition)
{
    const Object* unit = findObject(condition, 0);
    if (unit == nullptr || unit->getBodyModule() == nullptr)
        return false;
    const float maximum = unit->getBodyModule()->getMaxHealth();
    // Adding half the maximum before the division rounds to the nearest percent when the fraction
    // is cut off. With 333 of 500 health this is (250 + 33300) / 500 = 67.1, so 67, where plain
    // cutting of 66.6 would give 66. A maximum of 0 gives infinity or not-a-number, and both fail
    // the range test below, which avoids an undefined conversion to int.
    const float ratio = (maximum * 0.5f + unit->getBodyModule()->getHealth() * 100.0f) / maximum;
    // Outside the 32-bit range (a maximum of 0 included) the percentage is the smallest integer.
    const int32_t percent = ratio >= -2147483648.0f && ratio < 2147483648.0f ? static_cast<int32_t>(ratio) : INT32_MIN;
    return compareBy<int64_t>(percent, intOf(condition, 1), intOf(condition, 2));
}

bool ScriptConditions::playerNotice(Condition& condition, NoticeKind kind, bool fromNamed)
{
    GameScriptEngine* scripts = engine();
    const Player* player = playerFromParameter(condition.getParameter(0));
    if (scripts == nullptr || player == nullptr)
        return false;
    // INVALID_ID is passed on when the condition names no source. With a named source the unit
    // must still be found, otherwise the answer is false before the engine is asked about the
    // event.
    ObjectID source = INVALID_ID;
    if (fromNamed) {
        const Object* unit = findObject(condition, 2);
        if (unit == nullptr)
            return false;
        source = unit->getID();
    }
    const int32_t index = player->getPlayerIndex();
    const AsciiString name = textOf(condition, 1);
    switch (kind) {
    case NoticeKind::POWER_STARTED: return scripts->hasSpecialPowerStarted(index, name, true, source);
    case NoticeKind::POWER_FINISHED: return scripts->hasSpecialPowerFinished(index, name, true, source);
    case NoticeKind::POWER_MIDWAY: return scripts->hasSpecialPowerMidway(index, name, true, source);
    case NoticeKind::UPGRADE_BUILT: return scripts->hasUpgradeBeenBuilt(index, name, true, source);
    }
    return false;
}

// Counts the player's objects in the area by type or by kind. The parameters are player,
// comparison code, number, type or kind, and area. Missing players and areas give false without
// storing anything, so they are tried again.
bool ScriptConditions::unitsInArea(Condition& condition, bool byKindOf)
{
    if (condition.getNumParameters() < 5)
        return false;
    Player* player = playerFromParameter(condition.getParameter(0));
    if (player == nullptr)
        return false;
    if (areaCountCacheValid(condition, player))
        return condition.cachedResult == 1;
    const PolygonTrigger* area = findArea(condition, 4);
    if (area == nullptr)
        return false;
    static const KindOfType crate = kindOf("CRATE");
    const int32_t kind = intOf(condition, 3);
    // A kind outside the valid range matches no object, so the count is taken as 0 and still
    // compared: a condition asking for a count equal to 0 can hold. It also keeps the bad number
    // away from hasKindOf.
    if (byKindOf && (kind < 0 || kind >= KINDOF_COUNT))
        return storeCached(condition, compareBy<int64_t>(0, intOf(condition, 1), intOf(condition, 2)),
                           lastObjectChange());
    const std::vector<const ThingTemplate*> templates =
        byKindOf ? std::vector<const ThingTemplate*>() : templatesOf(textOf(condition, 3));
    int32_t count = 0;
    forEachObjectOf(*player, [&](Object& member) {
        if (byKindOf ? !member.hasKindOf(kind) : !typeListed(templates, member.getTemplate()))
            return;
        if (!member.isInTriggerArea(area))
            return;
        // Dead and inert objects are left out, with one exception: when counting by type, a crate
        // counts even if it is inert. When counting by kind there is no such exception.
        if (aliveAndActive(member) || (!byKindOf && member.hasKindOf(crate)))
            ++count;
    });
    return storeCached(condition, compareBy<int64_t>(count, intOf(condition, 1), intOf(condition, 2)),
                       lastObjectChange());
}

// Detects the change from loaded to empty by comparing with the record of the previous evaluation.
// It can notice the change just when it is evaluated in consecutive frames; after a gap it merely
// renews the record and answers false.
bool ScriptConditions::unitEmptied(Condition& condition)
{
    const Object* unit = findObject(condition, 0);
    if (unit == nullptr)
        return false;
    const int32_t held =
        unit->getContain() != nullptr ? static_cast<int32_t>(unit->getContain()->getContainCount()) : 0;
    const uint32_t frame = currentFrame();
    for (TransportStatus* status : m_transportStatus) {
        if (status->objectID != unit->getID())
            continue;
        // With 3 held in frame 200 and none in frame 201 this is true. The record is left
        // untouched, so another condition asking about the same unit in frame 201 also gets true;
        // in frame 202 the frames no longer fit, the record is renewed and the answer is false.
        if (frame == status->frameNumber + 1 && status->unitCount > 0 && held == 0)
            return true;
        status->frameNumber = frame;
        status->unitCount = held;
        return false;
    }
    // The first look at a unit can just start a record, as there is nothing to compare with. The
    // list owns the record, which stays until clearTransportStatus runs, even if the unit is gone
    // by then.
    m_transportStatus.insert(m_transportStatus.begin(), new TransportStatus(unit->getID(), frame, held));
    return false;
}

bool ScriptConditions::powerComparePercent(Condition& condition)
{
    const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
    if (player == nullptr)
        return false;
    // The script gives a percentage and the energy object a ratio, so 150 is turned into 1.5
    // before the comparison.
    return compareBy<float>(player->getEnergy().getEnergySupplyRatio(), intOf(condition, 1),
                            static_cast<float>(intOf(condition, 2)) / 100.0f);
}

// Keeps the next useful frame in the power parameter's intValue to avoid going through the
// player's objects on each evaluation. -1 means that no such power exists, 1 or more is the frame
// before which the answer is false without a search, and 0 means nothing is known yet.
bool ScriptConditions::specialPowerReady(Condition& condition)
{
    Parameter* power = condition.getParameter(1);
    const Player* player = playerFromParameter(condition.getParameter(0));
    if (player == nullptr || power == nullptr)
        return false;
    const uint32_t frame = currentFrame();
    if (power->intValue == -1)
        return false;
    if (power->intValue >= 1 && frame < static_cast<uint32_t>(power->intValue))
        return false;
    const SpecialPowerTemplate* found =
        TheSpecialPowerStore != nullptr ? TheSpecialPowerStore->findTemplate(power->string) : nullptr;
    if (found == nullptr) {
        power->intValue = -1;
        return false;
    }
    // The longest pause before the next search. Objects that are built or finished in the meantime
    // are not announced here, so even a player without a suitable object is searched again after
    // SPECIAL_POWER_WAIT frames.
    uint32_t earliest = frame + SPECIAL_POWER_WAIT;
    bool ready = false;
    forEachObjectOf(*player, [&](Object& object) {
        if (ready || object.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || object.isDisabled())
            return;
        SpecialPowerModuleInterface* module = object.findSpecialPowerModule(found);
        if (module == nullptr || !SpecialPowerStore::canUseSpecialPower(&object, found))
            return;
        // A module that is still charging brings the next search forward. If the current frame is
        // 1000 and a module is ready in frame 1040, the next search is in frame 1040, or sooner if
        // the longest pause ends first.
        if (module->isReady())
            ready = true;
        else
            earliest = std::min(earliest, module->getReadyFrame());
    });
    // Leaves intValue as it is, so the next evaluation searches again and notices when the power
    // has been used.
    if (ready)
        return true;
    // Capped so that the signed field cannot turn negative, where -1 would be read as an unknown
    // power.
    power->intValue = static_cast<int32_t>(std::min<uint32_t>(earliest, INT32_MAX));
    return false;
}

bool ScriptConditions::valueInArea(Condition& condition)
{
    Player* player = playerFromParameter(condition.getParameter(0));
    if (player == nullptr)
        return false;
    if (areaCountCacheValid(condition, player))
        return condition.cachedResult == 1;
    const PolygonTrigger* area = findArea(condition, 3);
    if (area == nullptr)
        return false;
    int64_t value = 0;
    forEachObjectOf(*player, [&](Object& member) {
        // Adds the build cost from the template of each live, active object inside. The sum is
        // kept in 64 bits, so many costly objects cannot overflow it.
        if (member.isInTriggerArea(area) && aliveAndActive(member))
            value += member.getTemplate()->getBuildCost();
    });
    return storeCached(condition, compareBy<int64_t>(value, intOf(condition, 1), intOf(condition, 2)),
                       lastObjectChange());
}

namespace {

// Every object within `distance` plus the area's radius of the area's centre.
std::vector<Object*> objectsAroundArea(PolygonTrigger& area, float distance)
{
    std::vector<Object*> found;
    if (ThePartitionManager == nullptr)
        return found;
    const Coord3D centre = area.getCenterPoint();
    PartitionFilter* const none[] = {nullptr};
    // The search circle is widened by the area's radius, so the distance is roughly measured from
    // the area's edge: a distance of 200 around an area of radius 50 searches 250 from its centre.
    const std::unique_ptr<SimpleObjectIterator> iterator(ThePartitionManager->iterateObjectsNearPosition(
        centre, distance + area.getRadius(), FROM_CENTER_2D, none, ITER_FASTEST));
    if (iterator == nullptr)
        return found;
    // Nothing is sorted out here, neither by map side nor by owner or life, so callers have to
    // make those checks.
    for (Object* object = iterator->first(); object != nullptr; object = iterator->next())
        found.push_back(object);
    return found;
}

} // namespace

bool ScriptConditions::suppliesWithinDistance(Condition& condition)
{
    const Player* player = playerFromParameter(condition.getParameter(0));
    PolygonTrigger* area = findArea(condition, 2);
    if (player == nullptr || area == nullptr)
        return false;
    static const KindOfType structure = kindOf("STRUCTURE");
    const NameKeyType warehouse =
        TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey("SupplyWarehouseDockUpdate") : NAMEKEY_INVALID;
    const int32_t perBox = TheWritableGlobalData != nullptr ? TheWritableGlobalData->valuePerSupplyBox : 0;
    float best = 0.0f;
    bool any = false;
    for (Object* object : objectsAroundArea(*area, realOf(condition, 1))) {
        if (!object->hasKindOf(structure) || object->isOffMap())
            continue;
        // Accepts warehouses of the player and those on teams the player is neutral towards; those
        // of allies and enemies are passed over.
        if (object->getControllingPlayer() != player && player->relationWithTeam(object->getTeam()) != NEUTRAL)
            continue;
        // The module is looked up by its name key and then asked for the warehouse interface. A
        // structure without such a module is skipped.
        const auto* dock = dynamic_cast<const SupplyWarehouseDockInterface*>(object->findModuleByNameKey(warehouse));
        if (dock == nullptr)
            continue;
        const float value = static_cast<float>(dock->getBoxesStored()) * static_cast<float>(perBox);
        // Keeps the richest single warehouse. The any flag lets the first one set the value
        // whatever it is worth.
        if (!any || value > best)
            best = value;
        any = true;
    }
    // The stores are not added up. With warehouses worth 2250 and 1500 and a script value of 3000
    // the answer is false, although together they hold 3750. The best one must be strictly above
    // the script's value.
    return any && realOf(condition, 3) < best;
}

bool ScriptConditions::techBuildingWithinDistance(Condition& condition)
{
    // Once stored, the answer is reused without looking at any frame, so a later change of owner
    // or the loss of the building does not alter it. Exits for a missing player or area store
    // nothing and are tried again.
    if (condition.cachedResult != 0)
        return condition.cachedResult == 1;
    const Player* player = playerFromParameter(condition.getParameter(0));
    PolygonTrigger* area = findArea(condition, 2);
    if (player == nullptr || area == nullptr)
        return false;
    static const KindOfType tech = kindOf("TECH_BUILDING");
    bool found = false;
    // Buildings held by neutral and hostile teams count; those of the player and of allies do not.
    for (Object* object : objectsAroundArea(*area, realOf(condition, 1)))
        if (object->hasKindOf(tech) && !object->isOffMap() && object->getControllingPlayer() != player &&
            player->relationWithTeam(object->getTeam()) != ALLIES)
            found = true;
    return storeCached(condition, found, currentFrame());
}

bool ScriptConditions::countNeutralUnmanned(Condition& condition)
{
    // The objects examined belong to the neutral player, so parameter 0 is not read; parameters 1
    // and 2 still supply the comparison code and the number.
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNeutralPlayer() : nullptr;
    return compareObjectCount(condition, neutral,
                              [](const Object& object) { return object.isDisabledByType(DISABLED_UNMANNED); });
}

bool ScriptConditions::countGarrisoned(Condition& condition)
{
    // Counts the buildings that hold someone, not the units inside: one building with five
    // soldiers adds 1.
    return compareObjectCount(condition, playerFromParameter(condition.getParameter(0)), [](const Object& object) {
        const ContainModuleInterface* contain = object.getContain();
        return contain != nullptr && contain->isGarrisonable() && contain->getContainCount() > 0;
    });
}

bool ScriptConditions::countCaptured(Condition& condition)
{
    return compareObjectCount(condition, playerFromParameter(condition.getParameter(0)),
                              [](const Object& object) { return object.isCaptured(); });
}

bool ScriptConditions::compareObjectCount(Condition& condition, const Player* player,
                                          const std::function<bool(const Object&)>& counts)
{
    // A missing player gives false even where the script asks for a count of 0. The result is not
    // cached, so the player's objects are counted on each evaluation.
    if (player == nullptr)
        return false;
    int32_t count = 0;
    forEachObjectOf(*player, [&](Object& object) { count += counts(object) ? 1 : 0; });
    return compareBy<int64_t>(count, intOf(condition, 1), intOf(condition, 2));
}

// Both pointers must be non-null, as they are used untested; hasUnitsInAreaCached checks them
// first.
bool ScriptConditions::playerHasUnitsInArea(Player* player, PolygonTrigger* area)
{
    static const KindOfType projectile = kindOf("PROJECTILE");
    if (!scriptsLikeValdors())
        return anyObjectOf(*player, [&](Object& member) {
            return member.isInTriggerArea(area) && aliveAndActive(member) && !member.hasKindOf(projectile);
        });
    // Under scriptsLikeValdors the present position is tested instead of the object's own record
    // of the areas it is in. The position must lie in the polygon and within the area's radius of
    // its centre, and dead, inert or projectile objects are not left out.
    const Coord3D centre = area->getCenterPoint();
    const float radius = area->getRadius();
    return anyObjectOf(*player, [&](Object& object) {
        const Coord3D* at = object.getPosition();
        const float dx = at->x - centre.x;
        const float dy = at->y - centre.y;
        // Squares are compared with the squared radius, which gives the same result as comparing
        // distances without taking a root.
        return !object.isOffMap() &&
               area->containsPoint(
                   {static_cast<int32_t>(at->x), static_cast<int32_t>(at->y), static_cast<int32_t>(at->z)}) &&
               dx * dx + dy * dy <= radius * radius;
    });
}

bool ScriptConditions::hasUnitsInAreaCached(Condition& condition)
{
    Player* player = playerFromParameter(condition.getParameter(0));
    if (player == nullptr)
        return false;
    if (areaCountCacheValid(condition, player))
        return condition.cachedResult == 1;
    PolygonTrigger* area = findArea(condition, 1);
    if (area == nullptr)
        return false;
    const bool answer = playerHasUnitsInArea(player, area);
    // cachedFrame is not written here because objectCountCacheValid does not read it under these
    // rules.
    if (scriptsLikeValdors()) {
        condition.cachedResult = answer ? 1 : -1;
        return answer;
    }
    return storeCached(condition, answer, lastObjectChange());
}

bool ScriptConditions::hasDiscoveredPlayer(Condition& condition)
{
    const Player* player = playerFromParameter(condition.getParameter(0));
    const Player* other = playerFromParameter(condition.getParameter(1));
    if (player == nullptr || other == nullptr)
        return false;
    // The direction matters: the objects belong to the player in parameter 0 and the shroud is
    // that of the player in parameter 1, so this tells whether parameter 1 has discovered
    // parameter 0. Stealth is not considered, unlike in namedDiscovered.
    return anyObjectOf(*player, [&](Object& object) { return isDiscovered(object, *other); });
}

bool ScriptConditions::scienceNotice(Condition& condition)
{
    GameScriptEngine* scripts = engine();
    const Player* player = playerFromParameter(condition.getParameter(0));
    if (scripts == nullptr || player == nullptr || TheScienceStore == nullptr)
        return false;
    const ScienceType science = TheScienceStore->scienceTypeOfName(textOf(condition, 1));
    // -1 means that the name matches no science, so the engine is not asked about it.
    return science != -1 && scripts->hasScienceBeenGained(player->getPlayerIndex(), science, true);
}

bool ScriptConditions::canPurchaseScience(Condition& condition)
{
    const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
    if (player == nullptr || TheScienceStore == nullptr)
        return false;
    const ScienceType science = TheScienceStore->scienceTypeOfName(textOf(condition, 1));
    return science != -1 && player->canPurchaseScience(science);
}

bool ScriptConditions::lostObjectType(Condition& condition)
{
    GameScriptEngine* scripts = engine();
    const Player* player = playerFromParameter(condition.getParameter(0));
    if (scripts == nullptr || player == nullptr || condition.getParameter(1) == nullptr)
        return false;
    const AsciiString text = textOf(condition, 1);
    const std::vector<const ThingTemplate*> templates = templatesOf(text);
    if (templates.empty())
        return false;
    // Dead objects are left out, so a loss shows as soon as the object dies, not when it is
    // finally removed.
    const int32_t count = countOfTypes(*player, templates, true);
    const int32_t stored = scripts->getLostObjectCount(player->getPlayerIndex(), text);
    // The stored count follows the real one up and down, so a loss is reported once. With 5 stored
    // and 4 left, 4 is stored and the answer is true; the next call finds 4 and 4 and answers
    // false. Conditions with the same player and type text share this count, so the first one
    // evaluated takes the report.
    if (count != stored)
        scripts->setLostObjectCount(player->getPlayerIndex(), text, count);
    return count < stored;
}

bool ScriptConditions::supplySourceSafe(Condition& condition)
{
    const uint32_t frame = currentFrame();
    // Here cachedFrame is the end of a waiting time, not the frame of a change. Until it has
    // passed the old answer is returned. Under scriptsLikeValdors the check falls instead on
    // frames 31, 63, 95 and so on, plus the first evaluation.
    const bool due =
        condition.cachedResult == 0 || (scriptsLikeValdors() ? frame % 32 == 31 : frame > condition.cachedFrame);
    if (!due)
        return condition.cachedResult == 1;
    condition.cachedFrame = frame + SUPPLY_SOURCE_INTERVAL;
    const auto* player = gamePlayerOf(playerFromParameter(condition.getParameter(0)));
    if (player == nullptr)
        return false;
    const bool safe = player->isSupplySourceSafe(intOf(condition, 1));
    // Set directly instead of through storeCached, because cachedFrame already holds the end of
    // the waiting time.
    condition.cachedResult = safe ? 1 : -1;
    return safe;
}

bool ScriptConditions::teamStatus(Condition& condition, bool every)
{
    const GameTeam* team = findTeam(condition, 0);
    const Parameter* status = condition.getParameter(1);
    if (team == nullptr || status == nullptr)
        return false;
    for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        const bool has = (member->getStatusBits() & status->statusMask) != 0;
        // One comparison serves both uses. When every member must match, the first one without the
        // status ends the walk with false; when one is enough, the first one with it ends the walk
        // with true.
        if (has != every)
            return has;
    }
    // Reached when no member settled the matter, so a team without members gives true for the test
    // on all members and false for the test on some.
    return every;
}

bool ScriptConditions::isCommandButtonReady(Parameter* player, Parameter* team, Parameter* button, bool all)
{
    (void)player;
    GameScriptEngine* scripts = engine();
    if (scripts == nullptr || team == nullptr || button == nullptr)
        return false;
    const auto* found = dynamic_cast<const GameTeam*>(scripts->findTeam(team->string));
    // The button from the store of logic data every peer has, never through the command bar.
    const CommandButton* command =
        TheCommandButtonStore != nullptr ? TheCommandButtonStore->findCommandButton(button->string) : nullptr;
    if (found == nullptr || command == nullptr)
        return false;
    const SpecialPowerTemplate* power = command->finalOverride()->definition().specialPower;
    for (Object* member = found->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        // A button with a special power concerns just the members that have that power, one with
        // an upgrade concerns each member, and a button with neither concerns nobody. Members it
        // does not concern are skipped and cannot make the test for all fail.
        const bool applies = power != nullptr ? member->hasSpecialPowerBit(power->getSpecialPowerType())
                                              : command->finalOverride()->definition().upgradeTemplate != nullptr;
        if (!applies)
            continue;
        const bool ready = command->isReadyFor(member);
        if (!all && ready)
            return true;
        if (all && !ready)
            return false;
    }
    // If the button concerns no member, the answer is true for the test on all and false for the
    // test on some.
    return all;
}

bool ScriptConditions::isTeamContained(Parameter* team, bool all)
{
    GameScriptEngine* scripts = engine();
    if (scripts == nullptr || team == nullptr)
        return false;
    const auto* found = dynamic_cast<const GameTeam*>(scripts->findTeam(team->string));
    // An empty team gives false in both modes, unlike in teamStatus, where the test on all members
    // holds for an empty team.
    if (found == nullptr || found->getFirstMember() == nullptr)
        return false;
    for (Object* member = found->getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
        const bool inside = member->getContainedBy() != nullptr;
        if (all && !inside)
            return false;
        if (!all && inside)
            return true;
    }
    return all;
}

// Hands out copies of the values in list order, so the caller gets no pointers into the owned
// records and the copies outlast a later clear.
std::vector<ScriptConditions::TransportRecord> ScriptConditions::transportRecords() const
{
    std::vector<TransportRecord> records;
    records.reserve(m_transportStatus.size());
    for (const TransportStatus* status : m_transportStatus)
        records.push_back({status->objectID, status->frameNumber, status->unitCount});
    return records;
}

void ScriptConditions::setTransportRecords(const std::vector<TransportRecord>& records)
{
    // Frees the old records first, so none of them is left ahead of the new ones, where
    // unitEmptied would find it first. Appending keeps the order that transportRecords gave out.
    clearTransportStatus();
    m_transportStatus.reserve(records.size());
    for (const TransportRecord& record : records)
        m_transportStatus.push_back(new TransportStatus(record.objectID, record.frameNumber, record.unitCount));
}
