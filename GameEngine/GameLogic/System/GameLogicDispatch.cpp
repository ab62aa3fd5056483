// The logic's message dispatcher: one message of a frame's command list, executed inside the
// simulation on behalf of the player it names. Every peer and every replay run executes the same
// messages in the same order, so what changes the simulation here depends only on the message, its
// player and the simulation state; the local player is asked only for presentation (interface
// messages, sounds, hidden beacons, a replayed player's selection).
//
// Messages of types 1000 to 1999 come from peers: their player must exist, every real and location
// they carry must be finite and locations must lie within +-1,000,000, and they act through a group
// of the sender's own selected objects. Types below 1000 are this machine's own and must never be
// delivered from peers.

#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

// Type 1086 has no entry in the message-name table.
constexpr int32_t MSG_SET_SPECIAL_POWER_DESTINATION = 1086;
// Beyond any map: a location component outside this drops the message.
constexpr float MAX_LOCATION_COMPONENT = 1000000.0f;
// The types of a team family are consecutive: setTeams registers this many from the first on, and
// the handlers get the team back by subtracting that first type.
constexpr int32_t HOTKEY_TEAMS = 10;

// Both bounds are included. The dispatcher uses this to decide which types need an existing player
// and which get a selection group.
bool isNetworkMessage(int32_t type)
{
    return type >= MSG_BEGIN_NETWORK_MESSAGES && type <= MSG_END_NETWORK_MESSAGES;
}

// Every real finite, every location component finite and within MAX_LOCATION_COMPONENT.
bool argumentsAreSound(const GameMessage& message)
{
    // Integers, booleans and object ids pass unchecked, so each handler has to test the ranges and
    // objects it depends on.
    for (int i = 0; i < message.getArgumentCount(); ++i) {
        switch (message.argumentTypeAt(i)) {
        case ARG_REAL:
            if (!std::isfinite(message.realAt(i)))
                return false;
            break;
        case ARG_LOCATION: {
            const Coord3D location = message.locationAt(i);
            // The finite test is needed besides the limit, because every comparison with a NaN is
            // false and it would pass. A component of exactly 1,000,000 is accepted.
            for (float component : {location.x, location.y, location.z})
                if (!std::isfinite(component) || std::fabs(component) > MAX_LOCATION_COMPONENT)
                    return false;
            break;
        }
        default: break;
        }
    }
    return true;
}

bool isReplayPlayback()
{
    return TheRecorder != nullptr && TheRecorder->getMode() == RecorderClass::PLAYBACK;
}

bool isNetworkMode(int32_t mode)
{
    return mode == GAME_LAN || mode == GAME_INTERNET;
}

// An id can outlive its object between the sending of a message and its execution, so callers must
// expect null.
Object* objectAt(const GameMessage& message, int n)
{
    return TheGameLogic->findObjectByID(message.objectIdAt(n));
}

using LogicHelpers::isLocalPlayer;

void markControlBarDirty()
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->controlBarMarkUIDirty();
}

// A valid weapon slot from a peer: 0 to 2.
bool isWeaponSlot(int32_t slot)
{
    return slot >= 0 && slot < 3;
}

// The upgrade the upgrade centre knows by the key; null when none.
const UpgradeTemplate* upgradeByKey(int32_t key)
{
    return TheUpgradeCenter != nullptr ? TheUpgradeCenter->findUpgradeByKey(static_cast<NameKeyType>(key)) : nullptr;
}

// The player's beacon type; null when it has none the thing factory knows.
const ThingTemplate* beaconTypeOf(const Player& player)
{
    // placeBeacon relies on a non-null result also proving that TheThingFactory exists.
    const AsciiString name = player.getBeaconTemplateName();
    if (name.isEmpty() || TheThingFactory == nullptr)
        return nullptr;
    return TheThingFactory->findTemplateByName(name);
}

// Whether `player` and `other` are allies both ways.
bool alliedBothWays(const Player& player, const Player& other)
{
    // Relations are held per direction: one player may count the other as an ally without the
    // reverse being true, so both are asked.
    return player.relationWithTeam(other.getDefaultTeam()) == ALLIES &&
           other.relationWithTeam(player.getDefaultTeam()) == ALLIES;
}

// A group made for one message, ended with the holder. The group ends by itself when it loses its
// last member (a member entering a container leaves it), so the holder keeps its id.
struct GroupHolder {
    // Zero stands for no group. Copying is deleted because two holders of one id would both try to
    // end the same group.
    uint32_t id = 0;
    GroupHolder() = default;
    GroupHolder(const GroupHolder&) = delete;
    GroupHolder& operator=(const GroupHolder&) = delete;
    ~GroupHolder() { release(); }
    // The old id is overwritten without ending its group, so a holder that already has one needs
    // release() first.
    void make() { id = TheAI != nullptr ? TheAI->createGroup()->getID() : 0; }
    // The group while it lives; null after it ended.
    AIGroup* get() const { return id != 0 && TheAI != nullptr ? TheAI->findGroup(id) : nullptr; }
    void release()
    {
        // Looking the group up again means that one which ended by itself is simply not found.
        // With the id back at 0, a second call does nothing.
        if (AIGroup* group = get())
            TheAI->removeGroup(group);
        id = 0;
    }
};

// The live objects of a list of ids, in order.
void addLiveObjects(AIGroup& group, const std::vector<ObjectID>& ids)
{
    // Ids whose object has died are skipped without notice, so the group can stay empty; callers
    // have to check for that.
    for (ObjectID id : ids)
        if (Object* object = TheGameLogic->findObjectByID(id))
            group.addMember(object);
}

// Ids instead of pointers, so the list can be walked without depending on the group's own member
// list.
std::vector<ObjectID> idsOf(const AIGroup& group)
{
    std::vector<ObjectID> ids;
    for (const Object* member : group.getMembers())
        ids.push_back(member->getID());
    return ids;
}

// An object without a template is of no kind.
bool isKindOf(const Object& object, const char* kind)
{
    return object.getTemplate() != nullptr && object.getTemplate()->isKindOf(KindOfMaskType::bitOf(kind));
}

// Whether the command set of the producer offers a button that builds `thing`, or its production
// module's special-power construction button builds it.
bool producerOffersUnit(const Object& producer, const ThingTemplate* thing);

} // namespace

// --- Selection ---

void GameLogic::selectObject(Object* object, bool newSelection, uint16_t playerMask, bool affectClient)
{
    // An object that cannot be selected is refused when it would join an existing selection, but
    // accepted when it starts a new one.
    if (object == nullptr || ThePlayerList == nullptr || (!object->isSelectable() && !newSelection))
        return;
    // Bit n of the mask stands for player n: 0x0005 changes the selections of players 0 and 2.
    for (int32_t index = 0; index < 16; ++index) {
        if ((playerMask & (1u << index)) == 0)
            continue;
        Player* player = ThePlayerList->getNthPlayer(index);
        if (player == nullptr)
            continue;
        // A new selection starts from an empty list, otherwise the object joins what the player
        // has. The search below keeps an id from appearing twice.
        std::vector<ObjectID> selection = newSelection ? std::vector<ObjectID>() : player->getCurrentSelection();
        if (std::find(selection.begin(), selection.end(), object->getID()) == selection.end())
            selection.push_back(object->getID());
        player->setCurrentSelection(selection);
        // The selection is simulation state and changes on every machine; the drawable is marked
        // only where that player sits.
        if (affectClient && TheLogicToClient != nullptr && isLocalPlayer(player))
            TheLogicToClient->uiSelectDrawableOf(object->getID());
    }
}

void GameLogic::deselectObject(Object* object, uint16_t playerMask, bool affectClient)
{
    if (object == nullptr || ThePlayerList == nullptr)
        return;
    // Works through the mask as selectObject does. An object that is not in a player's selection
    // leaves it unchanged.
    for (int32_t index = 0; index < 16; ++index) {
        if ((playerMask & (1u << index)) == 0)
            continue;
        Player* player = ThePlayerList->getNthPlayer(index);
        if (player == nullptr)
            continue;
        std::vector<ObjectID> selection = player->getCurrentSelection();
        selection.erase(std::remove(selection.begin(), selection.end(), object->getID()), selection.end());
        player->setCurrentSelection(selection);
        if (affectClient && TheLogicToClient != nullptr && isLocalPlayer(player))
            TheLogicToClient->uiDeselectDrawableOf(object->getID());
    }
}

// --- Beacons ---

Object* GameLogic::placeBeacon(Player* player, Coord3D& position, bool& tooMany)
{
    // Cleared first and set only at the limit, so a null result with tooMany false tells the
    // caller that something else prevented the beacon.
    tooMany = false;
    if (player == nullptr)
        return nullptr;
    if (TheTerrainLogic != nullptr) {
        const Region2D boundary = TheTerrainLogic->getActiveBoundary();
        // The comparisons are strict, so a point exactly on the boundary counts as outside and is
        // also sent through findClosestEdgePoint.
        const bool inside = position.x > boundary.lo.x && position.x < boundary.hi.x && position.y > boundary.lo.y &&
                            position.y < boundary.hi.y;
        if (!inside) {
            Coord3D moved = position;
            TheTerrainLogic->findClosestEdgePoint(&moved, position);
            // Written back to the caller's variable, so the sound for a failed placement is played
            // at the moved point too.
            position = moved;
        }
    }
    const ThingTemplate* beaconType = beaconTypeOf(*player);
    if (beaconType == nullptr || (TheVictoryConditions != nullptr && TheVictoryConditions->isPlayerOut(player)))
        return nullptr;
    // Without multiplayer settings the limit is 0 and every request ends as too many. With a limit
    // of 3, a player holding 2 beacons may place one more and a player holding 3 may not.
    const int32_t limit = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->maxBeaconsPerPlayer : 0;
    if (player->countObjectsOfType(beaconType) >= limit) {
        tooMany = true;
        return nullptr;
    }
    // From here the beacon exists in the simulation on every machine. What follows depends on the
    // local player and must stay presentation, or the peers would drift apart.
    Object* beacon = TheThingFactory->createObject(beaconType, player->getDefaultTeam());
    if (beacon == nullptr)
        return nullptr;
    beacon->setPosition(position);

    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    const bool alliedWithLocal = local != nullptr && player->relationWithTeam(local->getDefaultTeam()) == ALLIES;
    const bool localObserves = local != nullptr && local->isObserver();
    // A local player who is neither allied nor observing has the beacon hidden and gets no message
    // or sound, but the beacon is still returned, because the placement succeeded.
    if (!alliedWithLocal && !localObserves) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiHideBeacon(beacon->getID());
        return beacon;
    }
    if (TheLogicToClient != nullptr) {
        TheLogicToClient->uiMessage(AsciiString("GUI:BeaconPlaced"), player->getPlayerDisplayName());
        TheLogicToClient->radarTryEvent(4, *beacon->getPosition());
        // This asks the opposite direction from alliedWithLocal: whether the local player regards
        // the sender as an ally.
        if (local != nullptr && local->relationWithTeam(player->getDefaultTeam()) == ALLIES)
            TheLogicToClient->evaSetShouldPlay(32);
    }
    playLogicSoundAt("BeaconPlaced", position, player);
    markControlBarDirty();
    return beacon;
}

// --- New game ---

void GameLogic::prepareNewGame(int32_t gameMode, int32_t difficulty, int32_t rankPoints)
{
    // Settles mode, map and rank points before startNewGame runs; the MSG_NEW_GAME handler calls
    // the two in that order.
    if (TheScriptEngine != nullptr)
        TheScriptEngine->setGlobalDifficulty(difficulty);
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiShowLoadingBackground(AsciiString("Menus/BlankWindow.wnd"));
    m_gameMode = gameMode;
    // The pending name is moved, not copied: once it has become the map name it is cleared, so it
    // does not replace the map of a later game.
    if (TheWritableGlobalData != nullptr && !TheWritableGlobalData->pendingMapName.isEmpty()) {
        TheWritableGlobalData->mapName = TheWritableGlobalData->pendingMapName;
        TheWritableGlobalData->pendingMapName = AsciiString();
    }
    m_rankPoints = rankPoints;
    if (gameMode != GAME_SHELL && TheLogicToClient != nullptr)
        TheLogicToClient->uiSetShellAside();
    m_loadingGame = false;
}

// --- The dispatcher ---

// The handlers of the message types, by family, as a table: a type without a row does nothing.
// Every handler sees the message as the dispatcher prepared it.
struct GameLogic::MessageHandlers {
    // Made anew for each message and valid during that one call, since it holds references and a
    // group pointer that the dispatcher's holder owns.
    struct Context {
        GameLogic& logic;
        GameMessage& message;
        const int32_t type;
        const int32_t playerIndex;
        // Null only for this machine's own types (below 1000).
        Player* const player;
        // The group of the sender's own selected objects; null when there is none.
        AIGroup* const group;
        // The single bit of playerIndex, in the form selectObject takes: player 3 gives 8. It is 0
        // when there is no player.
        const uint16_t playerMask;
    };
    using Handler = void (*)(Context& context);
    using Table = std::unordered_map<int32_t, Handler>;

    static const Table& table();

private:
    // Handler is a plain function pointer, so a lambda given here can capture nothing and must
    // reach its data through the context.
    static void set(Table& table, std::initializer_list<int32_t> types, Handler handler)
    {
        // Assignment replaces an existing row, so a type registered twice keeps the handler set
        // last.
        for (int32_t type : types)
            table[type] = handler;
    }
    // The ten hotkey-team types from `first` on.
    static void setTeams(Table& table, int32_t first, Handler handler)
    {
        // For MSG_CREATE_TEAM0 this fills the rows from that type up to that type plus 9.
        for (int32_t team = 0; team < HOTKEY_TEAMS; ++team)
            table[first + team] = handler;
    }

    // The group's order without a target.
    template <void (AIGroup::*order)(CommandSourceType), bool releaseLock = false>
    static void groupOrder(Context& c)
    {
        if (c.group == nullptr)
            return;
        // The temporary lock set by an earlier weapon order is released before the new order is
        // given, so the order does not start under the old choice of weapon.
        if (releaseLock)
            c.group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
        (c.group->*order)(CMD_FROM_PLAYER);
    }
    // The group's order on the object of argument `argument`; nothing when it or the group is gone.
    template <void (AIGroup::*order)(Object*, CommandSourceType), int argument = 0, bool releaseLock = false>
    static void groupOrderOnObject(Context& c)
    {
        // The target is looked up when the message is executed, so one that died on the way
        // cancels the order. MSG_ENTER uses argument 1 for its target; the other rows keep the
        // default 0.
        if (Object* target = objectAt(c.message, argument); target != nullptr && c.group != nullptr) {
            if (releaseLock)
                c.group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            (c.group->*order)(target, CMD_FROM_PLAYER);
        }
    }
    // The group's action that takes no command source.
    template <void (AIGroup::*action)()>
    static void groupAction(Context& c)
    {
        // A template of its own because these methods have another signature; they get no
        // CMD_FROM_PLAYER.
        if (c.group != nullptr)
            (c.group->*action)();
    }
    // The group's first member when the sender controls it; null otherwise.
    static Object* ownFirstMember(const Context& c)
    {
        // Cancelling handlers use this to pick the one building they act on: the first member,
        // whatever else is selected.
        Object* first = c.group != nullptr ? c.group->getFirstMember() : nullptr;
        return first != nullptr && first->getControllingPlayer() == c.player ? first : nullptr;
    }
    static const ThingTemplate* templateOfArgument(const Context& c, int n)
    {
        // The id arrives as a 32-bit integer and is narrowed to the 16 bits of a template id.
        // Callers must handle null, both for an unknown id and for a missing factory.
        return TheThingFactory != nullptr
                   ? TheThingFactory->findByTemplateID(static_cast<uint16_t>(c.message.integerAt(n)))
                   : nullptr;
    }

    static void addGameHandlers(Table& table);
    static void addSelectionHandlers(Table& table);
    static void addWeaponAndPowerHandlers(Table& table);
    static void addProductionHandlers(Table& table);
    static void addOrderHandlers(Table& table);
    static void addBeaconAndCameraHandlers(Table& table);
    static void addPlayerHandlers(Table& table);
};

const GameLogic::MessageHandlers::Table& GameLogic::MessageHandlers::table()
{
    // Built once, on the first message, and constant afterwards. A new family needs its own
    // function called here, or its types are ignored without notice.
    static const Table handlers = [] {
        Table made;
        addGameHandlers(made);
        addSelectionHandlers(made);
        addWeaponAndPowerHandlers(made);
        addProductionHandlers(made);
        addOrderHandlers(made);
        addBeaconAndCameraHandlers(made);
        addPlayerHandlers(made);
        return made;
    }();
    return handlers;
}

void GameLogic::MessageHandlers::addGameHandlers(Table& table)
{
    set(table, {MSG_CLEAR_GAME_DATA}, [](Context& c) {
        // In runner mode the end of a replay is only marked on the recorder, and the game is not
        // ended from inside the message loop.
        if (TheWritableGlobalData != nullptr && TheWritableGlobalData->runnerMode && isReplayPlayback()) {
            TheRecorder->markPlaybackFinished();
            return;
        }
        // This may empty the command list and destroy the message being handled, so nothing may
        // read c.message after it.
        c.logic.endGame(true);
    });
    set(table, {MSG_NEW_GAME}, [](Context& c) {
        const GameMessage& message = c.message;
        const int count = message.getArgumentCount();
        const int32_t mode = message.integerAt(0);
        // Trailing arguments are optional: a message with just a mode starts at difficulty 1 with
        // 0 rank points and leaves the frame rate alone.
        const int32_t difficulty = count >= 2 ? message.integerAt(1) : 1;
        const int32_t rankPoints = count >= 3 ? message.integerAt(2) : 0;
        if (count >= 4) {
            int32_t rate = message.integerAt(3);
            // A rate outside 1 to 1000 is replaced by the configured limit, or by 30 without
            // global data. So 0 falls back while 1000 is still taken.
            if (rate < 1 || rate > 1000)
                rate = TheWritableGlobalData != nullptr ? TheWritableGlobalData->framesPerSecondLimit : 30;
            if (TheGameEngine != nullptr)
                TheGameEngine->setFramesPerSecondLimit(rate);
            if (TheWritableGlobalData != nullptr)
                TheWritableGlobalData->useFPSLimit = true;
        }
        // The mode and map name have to be in place before startNewGame runs.
        c.logic.prepareNewGame(mode, difficulty, rankPoints);
        c.logic.startNewGame(false);
    });
    set(table, {MSG_META_BEGIN_PATH_BUILD, MSG_META_END_PATH_BUILD}, [](Context&) {});
    set(table, {MSG_CLEAR_INGAME_POPUP_MESSAGE}, [](Context&) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiClearPopupMessage();
    });
    set(table, {MSG_LOGIC_CRC}, [](Context& c) { c.logic.recordReportedCRC(c.message, *c.player); });
    set(table, {MSG_TEST_AID}, [](Context& c) {
        // Test commands (instant building and the like) never run in a network game or its replay.
        const bool networkGame = isNetworkMode(c.logic.m_gameMode) ||
                                 (isReplayPlayback() && isNetworkMode(TheRecorder->getPlaybackGameMode()));
        // The handler is an optional hook; without one the message has no effect. The replay's
        // recorded mode is tested as well, because m_gameMode during playback need not be that of
        // the recorded game.
        if (!networkGame && c.logic.m_testAidHandler)
            c.logic.m_testAidHandler(c.message, c.player, c.group);
    });
}

void GameLogic::MessageHandlers::addSelectionHandlers(Table& table)
{
    set(table, {MSG_CREATE_SELECTED_GROUP, MSG_CREATE_SELECTED_GROUP_NO_SOUND}, [](Context& c) {
        // Argument 0 says whether to replace the selection; the objects follow from argument 1.
        bool newSelection = c.message.booleanAt(0);
        for (int i = 1; i < c.message.getArgumentCount(); ++i) {
            Object* object = objectAt(c.message, i);
            if (object == nullptr)
                continue;
            c.logic.selectObject(object, newSelection, c.playerMask, false);
            // Cleared after the first object found, so the rest join it. With true and the ids 7
            // (dead), 8 and 9, object 8 replaces the selection and 9 is added. If no object is
            // found, the old selection stays.
            newSelection = false;
        }
    });
    set(table, {MSG_DESTROY_SELECTED_GROUP}, [](Context& c) { c.player->setCurrentSelection({}); });
    set(table, {MSG_REMOVE_FROM_SELECTED_GROUP}, [](Context& c) {
        // Ids without a live object are passed over, so the message may name objects that have
        // died since.
        for (int i = 0; i < c.message.getArgumentCount(); ++i)
            if (Object* object = objectAt(c.message, i))
                c.logic.deselectObject(object, c.playerMask, false);
    });
    setTeams(table, MSG_CREATE_TEAM0, [](Context& c) {
        Player* player = c.player;
        // MSG_CREATE_TEAM0 + 3 means team 3; setTeams guarantees a result from 0 to 9.
        const int32_t team = c.type - MSG_CREATE_TEAM0;
        std::vector<ObjectID> members;
        for (int i = 0; i < c.message.getArgumentCount(); ++i) {
            Object* object = objectAt(c.message, i);
            if (object == nullptr)
                continue;
            // An object belongs to one hotkey team at most, so joining this one takes it out of
            // the nine others.
            for (int32_t other = 0; other < HOTKEY_TEAMS; ++other) {
                std::vector<ObjectID> ids;
                if (other != team && player->getHotkeyTeam(other, ids)) {
                    ids.erase(std::remove(ids.begin(), ids.end(), object->getID()), ids.end());
                    player->setHotkeyTeam(other, ids);
                }
            }
            // The sender may list an object twice; it is stored once.
            if (std::find(members.begin(), members.end(), object->getID()) == members.end())
                members.push_back(object->getID());
        }
        // The new list replaces the old team, so a message without live objects leaves the team
        // empty.
        player->setHotkeyTeam(team, members);
    });
    setTeams(table, MSG_SELECT_TEAM0, [](Context& c) {
        std::vector<ObjectID> ids;
        // When the player has no such team, the present selection is kept.
        if (!c.player->getHotkeyTeam(c.type - MSG_SELECT_TEAM0, ids))
            return;
        // Dead members are filtered out of the selection, but the stored team is not rewritten.
        std::vector<ObjectID> live;
        for (ObjectID id : ids)
            if (c.logic.findObjectByID(id) != nullptr)
                live.push_back(id);
        c.player->setCurrentSelection(live);
        // A team whose members have all died still clears the selection, but does not count as a
        // use of the control group.
        if (!live.empty())
            c.player->addControlGroupUse();
    });
    setTeams(table, MSG_ADD_TEAM0, [](Context& c) {
        std::vector<ObjectID> ids;
        if (!c.player->getHotkeyTeam(c.type - MSG_ADD_TEAM0, ids))
            return;
        // Starts from the present selection, unlike the select handler above, and appends those
        // members that are alive and not yet in it.
        std::vector<ObjectID> selectionIds = c.player->getCurrentSelection();
        for (ObjectID id : ids)
            if (c.logic.findObjectByID(id) != nullptr &&
                std::find(selectionIds.begin(), selectionIds.end(), id) == selectionIds.end())
                selectionIds.push_back(id);
        c.player->setCurrentSelection(selectionIds);
    });
    set(table, {MSG_CREATE_FORMATION}, [](Context& c) {
        if (c.group != nullptr)
            c.group->groupCreateFormation(CMD_FROM_PLAYER);
    });
}

void GameLogic::MessageHandlers::addWeaponAndPowerHandlers(Table& table)
{
    set(table, {MSG_DO_WEAPON}, [](Context& c) {
        const int32_t slot = c.message.integerAt(0);
        // The lock is the last condition because it changes the group: it must not be set for an
        // invalid slot, and the attack is ordered only if the lock succeeded. Argument 1 is the
        // shot limit, and no position is given.
        if (c.group != nullptr && isWeaponSlot(slot) && c.group->setWeaponLockForGroup(slot, LOCKED_TEMPORARILY))
            c.group->groupAttackPosition(nullptr, c.message.integerAt(1), CMD_FROM_PLAYER);
    });
    set(table, {MSG_DO_WEAPON_AT_LOCATION}, [](Context& c) {
        const int32_t slot = c.message.integerAt(0);
        const Coord3D location = c.message.locationAt(1);
        // Same chain as above, with the location at argument 1 and the shot limit moved to
        // argument 2.
        if (c.group != nullptr && isWeaponSlot(slot) && c.group->setWeaponLockForGroup(slot, LOCKED_TEMPORARILY))
            c.group->groupAttackPosition(&location, c.message.integerAt(2), CMD_FROM_PLAYER);
    });
    set(table, {MSG_DO_WEAPON_AT_OBJECT}, [](Context& c) {
        const int32_t slot = c.message.integerAt(0);
        Object* target = objectAt(c.message, 1);
        // The target is tested before the lock, so a vanished target leaves the group's weapons as
        // they were. The false marks an ordinary attack, not a forced one.
        if (target != nullptr && c.group != nullptr && isWeaponSlot(slot) &&
            c.group->setWeaponLockForGroup(slot, LOCKED_TEMPORARILY))
            c.group->groupAttackObject(target, false, c.message.integerAt(2), CMD_FROM_PLAYER);
    });
    set(table, {MSG_SWITCH_WEAPONS}, [](Context& c) {
        const int32_t slot = c.message.integerAt(0);
        // A lasting choice of weapon with no attack, hence the permanent lock in place of the
        // temporary one the fire orders use.
        if (c.group != nullptr && isWeaponSlot(slot))
            c.group->setWeaponLockForGroup(slot, LOCKED_PERMANENTLY);
    });
    set(table, {MSG_DO_SPECIAL_POWER, MSG_DO_SPECIAL_POWER_AT_LOCATION, MSG_DO_SPECIAL_POWER_AT_OBJECT},
        [](Context& c) {
            const GameMessage& message = c.message;
            const int32_t type = c.type;
            const uint32_t powerId = static_cast<uint32_t>(message.integerAt(0));
            // The layout depends on the type, with the options directly before the source. Without
            // a target the options are at 1 and the source at 2; with a location they are at 4 and
            // 5; with a target object at 2 and 3.
            int sourceArgument = 2;
            if (type == MSG_DO_SPECIAL_POWER_AT_LOCATION)
                sourceArgument = 5;
            else if (type == MSG_DO_SPECIAL_POWER_AT_OBJECT)
                sourceArgument = 3;
            const uint32_t options = static_cast<uint32_t>(message.integerAt(sourceArgument - 1));
            Object* target = type == MSG_DO_SPECIAL_POWER_AT_OBJECT ? objectAt(message, 1) : nullptr;
            // Dropped here, because a power aimed at an object cannot go on without it.
            if (type == MSG_DO_SPECIAL_POWER_AT_OBJECT && target == nullptr)
                return;
            // Lives until the handler returns, so the one-member group exists for the whole order
            // and is removed on every return path.
            GroupHolder single;
            AIGroup* runner = c.group;
            // A named source acts alone in place of the selection. If its id finds no object, the
            // sender's selected group carries out the power.
            if (Object* source = objectAt(message, sourceArgument)) {
                // A source controlled by another player drops the message; it does not fall back
                // to the selection.
                if (source->getControllingPlayer() != c.player)
                    return;
                single.make();
                runner = single.get();
                if (runner == nullptr)
                    return;
                runner->addMember(source);
                // Fetched again by id after the change of members, as a group pointer is good only
                // while the group lives.
                runner = single.get();
            }
            if (runner == nullptr)
                return;
            if (type == MSG_DO_SPECIAL_POWER)
                runner->groupDoSpecialPower(powerId, options);
            else if (type == MSG_DO_SPECIAL_POWER_AT_LOCATION)
                runner->groupDoSpecialPowerAtLocation(powerId, message.locationAt(1), message.realAt(2),
                                                      objectAt(message, 3), options);
            else
                runner->groupDoSpecialPowerAtObject(powerId, target, options);
        });
    set(table, {MSG_SET_SPECIAL_POWER_DESTINATION}, [](Context& c) {
        GroupHolder single;
        AIGroup* runner = c.group;
        // Unlike the handler above, a source the sender does not control is passed over here, and
        // the selected group is redirected.
        if (Object* source = objectAt(c.message, 2); source != nullptr && source->getControllingPlayer() == c.player) {
            single.make();
            if (AIGroup* made = single.get())
                made->addMember(source);
            // Taken whether or not the group could be made; a null runner then ends the handler
            // without an order.
            runner = single.get();
        }
        if (runner != nullptr)
            runner->groupRedirectSpecialPower(c.message.locationAt(0));
    });
}

void GameLogic::MessageHandlers::addProductionHandlers(Table& table)
{
    set(table, {MSG_SET_RALLY_POINT}, [](Context& c) {
        // The building comes from the message and not from the selection, so its controller has to
        // be compared with the sender here.
        Object* building = objectAt(c.message, 0);
        if (building != nullptr && building->getControllingPlayer() == c.player)
            building->requestRallyPoint(c.message.locationAt(1));
    });
    set(table, {MSG_PURCHASE_SCIENCE}, [](Context& c) {
        const int32_t science = c.message.integerAt(0);
        // SCIENCE_INVALID is the value for no science and is not passed on as a purchase.
        if (science != SCIENCE_INVALID)
            c.player->purchaseScience(science);
    });
    set(table, {MSG_QUEUE_UPGRADE}, [](Context& c) {
        // The key is argument 1 here, but argument 0 in the cancel message below.
        const UpgradeTemplate* upgrade = upgradeByKey(c.message.integerAt(1));
        if (upgrade != nullptr && c.group != nullptr)
            c.group->queueUpgrade(upgrade);
    });
    set(table, {MSG_CANCEL_UPGRADE}, [](Context& c) {
        const UpgradeTemplate* upgrade = upgradeByKey(c.message.integerAt(0));
        Object* producer = ownFirstMember(c);
        // Both are needed: a known upgrade and a first selected member that the sender controls. A
        // producer without a production update ignores the message.
        if (upgrade != nullptr && producer != nullptr)
            if (ProductionUpdateInterface* production = producer->findProductionUpdate())
                production->cancelUpgrade(upgrade);
    });
    set(table, {MSG_QUEUE_UNIT_CREATE}, [](Context& c) {
        Object* producer = c.group != nullptr ? c.group->getFirstMember() : nullptr;
        const ThingTemplate* thing = templateOfArgument(c, 0);
        // The message can name any template, so the order counts only if this producer offers the
        // unit. The null tests come first, because the last one dereferences the producer.
        if (producer == nullptr || thing == nullptr || !producerOffersUnit(*producer, thing))
            return;
        if (ProductionUpdateInterface* production = producer->findProductionUpdate())
            production->queueCreateUnit(thing, static_cast<uint32_t>(c.message.integerAt(1)));
    });
    set(table, {MSG_CANCEL_UNIT_CREATE}, [](Context& c) {
        // The number identifies the queued unit, so no template has to be looked up.
        if (Object* producer = ownFirstMember(c))
            if (ProductionUpdateInterface* production = producer->findProductionUpdate())
                production->cancelUnitCreate(static_cast<uint32_t>(c.message.integerAt(0)));
    });
    set(table, {MSG_DOZER_CONSTRUCT, MSG_DOZER_CONSTRUCT_LINE}, [](Context& c) {
        const GameMessage& message = c.message;
        Object* builder = c.group != nullptr ? c.group->getFirstMember() : nullptr;
        const ThingTemplate* thing = templateOfArgument(c, 0);
        // The first selected object must be a dozer of the sender and allowed to make the thing
        // now. canMakeUnit is asked at execution, as money or prerequisites may have changed since
        // the player clicked. The null tests must stay ahead of the calls that use the pointers.
        if (thing == nullptr || builder == nullptr || !isKindOf(*builder, "DOZER") ||
            builder->getControllingPlayer() != c.player || TheBuildAssistant == nullptr ||
            TheBuildAssistant->canMakeUnit(builder, thing) != BuildAssistant::CANMAKE_OK)
            return;
        // Both forms carry a location at 1 and a real at 2; the line form adds its second location
        // at 3.
        if (c.type == MSG_DOZER_CONSTRUCT)
            TheBuildAssistant->buildObjectNow(builder, thing, message.locationAt(1), message.realAt(2), c.player);
        else
            TheBuildAssistant->buildObjectLineNow(builder, thing, message.locationAt(1), message.locationAt(3),
                                                  message.realAt(2), c.player);
        // The sound goes through the logic's audio queue, tied to the builder's id, and changes
        // nothing in the simulation.
        if (TheLogicAudioQueue != nullptr) {
            AudioEventRTS event(AsciiString("PlaceBuilding"), builder->getID());
            TheLogicAudioQueue->addAudioEvent(event);
        }
    });
    set(table, {MSG_DOZER_CANCEL_CONSTRUCT}, [](Context& c) {
        Object* structure = ownFirstMember(c);
        // Only an unfinished building can be cancelled; for a finished one the message does
        // nothing.
        if (structure == nullptr || !structure->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
            return;
        // The full cost for this player is paid back, except for a building under reconstruction,
        // which is removed without a refund.
        if (!structure->testStatus(OBJECT_STATUS_RECONSTRUCTING) && structure->getTemplate() != nullptr)
            c.player->depositMoney(
                structure->getTemplate()->calcCostForPlayer(dynamic_cast<const ProductionPlayer*>(c.player)), true);
        // Comes last, because the refund still reads the structure's status and template.
        structure->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    });
    set(table, {MSG_SELL}, groupAction<&AIGroup::groupSell>);
}

void GameLogic::MessageHandlers::addOrderHandlers(Table& table)
{
    set(table, {MSG_EXIT}, [](Context& c) {
        Object* leaving = objectAt(c.message, 0);
        Object* container = c.group != nullptr ? c.group->getFirstMember() : nullptr;
        // The leaving object is named by the message and must be the sender's; the container is
        // the first selected object.
        if (leaving == nullptr || container == nullptr || leaving->getControllingPlayer() != c.player)
            return;
        leaving->releaseWeaponLock(LOCKED_TEMPORARILY);
        // The cast yields null both when the object has no AI and when its AI takes no commands,
        // and then nothing is ordered.
        if (auto* commands = dynamic_cast<AICommandInterface*>(leaving->getAI())) {
            AICommandRecord command;
            command.command = AICMD_EXIT;
            command.source = CMD_FROM_PLAYER;
            command.object = container;
            commands->aiDoCommand(command);
        }
    });
    set(table, {MSG_EVACUATE}, groupOrder<&AIGroup::groupEvacuate, true>);
    set(table, {MSG_EXECUTE_RAILED_TRANSPORT}, groupOrder<&AIGroup::groupExecuteRailedTransport>);
    set(table, {MSG_COMBATDROP_AT_LOCATION}, [](Context& c) {
        // No target object: the drop is bound to the ground point alone.
        if (c.group != nullptr)
            c.group->groupCombatDrop(nullptr, c.message.locationAt(0), CMD_FROM_PLAYER);
    });
    set(table, {MSG_COMBATDROP_AT_OBJECT}, [](Context& c) {
        // Uses the target's position at execution, not the one the sender saw.
        if (Object* target = objectAt(c.message, 0); target != nullptr && c.group != nullptr)
            c.group->groupCombatDrop(target, *target->getPosition(), CMD_FROM_PLAYER);
    });
    set(table, {MSG_DO_ATTACK_OBJECT, MSG_DO_FORCE_ATTACK_OBJECT}, [](Context& c) {
        if (Object* target = objectAt(c.message, 0); target != nullptr && c.group != nullptr) {
            // An attack order without a weapon choice ends an earlier temporary lock, so that lock
            // does not decide the weapon.
            c.group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            c.group->groupAttackObject(target, c.type == MSG_DO_FORCE_ATTACK_OBJECT, AIGroup::UNLIMITED_SHOTS,
                                       CMD_FROM_PLAYER);
        }
    });
    set(table, {MSG_DO_FORCE_ATTACK_GROUND}, [](Context& c) {
        if (c.group == nullptr)
            return;
        const Coord3D location = c.message.locationAt(0);
        // An idle group attacks with its lock released. A busy one is locked to slot 0 while the
        // order is given and released right after, so the lock covers just the giving of the
        // order. The lock, order and release must keep this sequence.
        if (c.group->isIdle()) {
            c.group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            c.group->groupAttackPosition(&location, AIGroup::UNLIMITED_SHOTS, CMD_FROM_PLAYER);
        } else {
            c.group->setWeaponLockForGroup(0, LOCKED_TEMPORARILY);
            c.group->groupAttackPosition(&location, AIGroup::UNLIMITED_SHOTS, CMD_FROM_PLAYER);
            c.group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
        }
    });
    set(table, {MSG_GET_REPAIRED}, groupOrderOnObject<&AIGroup::groupGetRepaired>);
    set(table, {MSG_GET_HEALED}, groupOrderOnObject<&AIGroup::groupGetHealed>);
    set(table, {MSG_DO_REPAIR}, groupOrderOnObject<&AIGroup::groupRepair>);
    set(table, {MSG_RESUME_CONSTRUCTION}, groupOrderOnObject<&AIGroup::groupResumeConstruction>);
    set(table, {MSG_ENTER}, groupOrderOnObject<&AIGroup::groupEnter, 1, true>);
    set(table, {MSG_DOCK}, groupOrderOnObject<&AIGroup::groupDock>);
    set(table, {MSG_DO_MOVETO, MSG_DO_FORCEMOVETO, MSG_DO_SALVAGE, MSG_ADD_WAYPOINT}, [](Context& c) {
        if (c.group != nullptr) {
            c.group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            // All four types move the group the same way; the flag is true for MSG_ADD_WAYPOINT
            // alone.
            c.group->groupMoveToPosition(c.message.locationAt(0), c.type == MSG_ADD_WAYPOINT, CMD_FROM_PLAYER);
        }
    });
    set(table, {MSG_DO_ATTACKMOVETO}, [](Context& c) {
        if (c.group != nullptr) {
            c.group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            c.group->groupAttackMoveToPosition(c.message.locationAt(0), AIGroup::UNLIMITED_SHOTS, CMD_FROM_PLAYER);
        }
    });
    set(table, {MSG_DO_GUARD_POSITION}, [](Context& c) {
        if (c.group != nullptr) {
            // A named copy is needed because the group takes the address of the position.
            const Coord3D position = c.message.locationAt(0);
            c.group->groupGuardPosition(&position, c.message.integerAt(1), CMD_FROM_PLAYER);
        }
    });
    set(table, {MSG_DO_GUARD_OBJECT}, [](Context& c) {
        // The mode at argument 1 is passed on as received, as in the position form above.
        if (Object* guarded = objectAt(c.message, 0); guarded != nullptr && c.group != nullptr)
            c.group->groupGuardObject(guarded, c.message.integerAt(1), CMD_FROM_PLAYER);
    });
    set(table, {MSG_DO_STOP}, groupOrder<&AIGroup::groupIdle>);
    set(table, {MSG_DO_SCATTER}, groupOrder<&AIGroup::groupScatter>);
    set(table, {MSG_INTERNET_HACK}, groupOrder<&AIGroup::groupHackInternet, true>);
    set(table, {MSG_DO_CHEER}, groupAction<&AIGroup::groupCheer>);
    set(table, {MSG_TOGGLE_OVERCHARGE}, groupAction<&AIGroup::groupToggleOvercharge>);
    set(table, {MSG_SET_MINE_CLEARING_DETAIL}, [](Context& c) {
        if (c.group != nullptr)
            c.group->groupSetMineClearingDetail(true);
    });
}

void GameLogic::MessageHandlers::addBeaconAndCameraHandlers(Table& table)
{
    set(table, {MSG_PLACE_BEACON}, [](Context& c) {
        // A copy, since placeBeacon may move it to the map's edge; the failure sound then uses the
        // moved point.
        Coord3D position = c.message.locationAt(0);
        bool tooMany = false;
        // The placement runs on every machine, while its failure is shown to the sender alone.
        if (c.logic.placeBeacon(c.player, position, tooMany) == nullptr && isLocalPlayer(c.player)) {
            if (TheLogicToClient != nullptr)
                TheLogicToClient->uiMessage(AsciiString(tooMany ? "GUI:TooManyBeacons" : "GUI:BeaconPlacementFailed"));
            playLogicSoundAt("BeaconPlacementFailed", position, c.player);
        }
    });
    set(table, {MSG_REMOVE_BEACON}, [](Context& c) {
        Player* player = c.player;
        const ThingTemplate* beaconType = beaconTypeOf(*player);
        // A group of its own, because c.group has lost the members the sender does not control,
        // and the selected beacons of other players matter here.
        GroupHolder selected;
        selected.make();
        if (selected.get() == nullptr || beaconType == nullptr)
            return;
        addLiveObjects(*selected.get(), player->getCurrentSelection());
        // Walks a copy of the member list: destroying a beacon can take it out of the group and
        // even end the group.
        for (Object* member : std::vector<Object*>(selected.get()->getMembers())) {
            if (member->getTemplate() == nullptr || !member->getTemplate()->isSameTypeAs(beaconType))
                continue;
            // An own beacon is destroyed in the simulation on every machine. Another player's
            // beacon stays and is merely hidden on the sender's screen.
            if (member->getControllingPlayer() == player) {
                c.logic.destroyObject(member);
                markControlBarDirty();
            } else if (isLocalPlayer(player) && TheLogicToClient != nullptr) {
                TheLogicToClient->uiHideBeacon(member->getID());
            }
        }
    });
    set(table, {MSG_SET_BEACON_TEXT}, [](Context& c) {
        const ThingTemplate* beaconType = beaconTypeOf(*c.player);
        if (c.group == nullptr || beaconType == nullptr)
            return;
        // Each argument carries one UTF-16 unit, so a five-letter caption arrives as five
        // arguments and a message without arguments clears the text.
        std::u16string characters;
        for (int i = 0; i < c.message.getArgumentCount(); ++i)
            characters.push_back(c.message.wideCharAt(i));
        const UnicodeString text(characters.c_str(), static_cast<int>(characters.size()));
        // The caption goes to the client side only; the objects themselves do not change, so it
        // cannot affect the CRC.
        for (Object* member : c.group->getMembers())
            if (member->getTemplate() != nullptr && member->getTemplate()->isSameTypeAs(beaconType) &&
                member->getDrawable() != nullptr && TheLogicToClient != nullptr)
                TheLogicToClient->uiSetBeaconCaption(member->getID(), text);
    });
    set(table, {MSG_SET_REPLAY_CAMERA}, [](Context& c) {
        const GameMessage& message = c.message;
        // The recorded camera moves the view only during playback, with the camera option on and
        // while the viewer watches the player who sent it.
        if (isReplayPlayback() && getUseCamera() && TheLogicToClient != nullptr &&
            TheLogicToClient->clientObservedPlayerIndex() == c.playerIndex) {
            const int32_t cursor = message.integerAt(4);
            // Pitch and zoom are reals as the look-at translator records them; older replays hold
            // integers there.
            const auto value = [&message](int n) {
                // The stored argument type decides how the value is read, so recordings of both
                // kinds yield a float.
                return message.argumentTypeAt(n) == ARG_REAL ? message.realAt(n)
                                                             : static_cast<float>(message.integerAt(n));
            };
            TheLogicToClient->camera(message.locationAt(0), message.realAt(1), value(2), value(3), cursor,
                                     message.pixelAt(5));
        }
    });
}

void GameLogic::MessageHandlers::addPlayerHandlers(Table& table)
{
    set(table, {MSG_SELF_DESTRUCT}, [](Context& c) {
        Player* player = c.player;
        Player* heir = nullptr;
        // Argument 0 asks for the assets to be handed over; when it is false no heir is sought and
        // the player is just defeated.
        if (c.message.booleanAt(0)) {
            // The first suitable player by index wins, which gives the same heir on every peer.
            // With allies 4 and 5, player 4 inherits unless already out, and then player 5 does.
            for (int32_t index = 0; index < ThePlayerList->getPlayerCount() && heir == nullptr; ++index) {
                Player* other = ThePlayerList->getNthPlayer(index);
                if (other != nullptr && other != player && alliedBothWays(*player, *other) &&
                    !(TheVictoryConditions != nullptr && TheVictoryConditions->isPlayerOut(other)))
                    heir = other;
            }
        }
        // The transfer must come before markDefeated, so the assets change hands while the player
        // still counts as in the game.
        if (heir != nullptr)
            heir->takeOverAssetsOf(*player);
        player->markDefeated();
    });
    set(table, {MSG_ENABLE_RETALIATION_MODE}, [](Context& c) {
        // The message repeats the player's index, and it takes effect only if that equals the
        // sender's.
        if (c.message.integerAt(0) == c.playerIndex)
            c.player->setRetaliationMode(c.message.booleanAt(1));
    });
}

// Checks the message, gathers the sender's selected objects into a temporary group, runs the
// type's handler and, in a replay, shows the selection. A dropped message leaves the simulation
// unchanged.
void GameLogic::logicMessageDispatcher(GameMessage* message, void* /*userData*/)
{
    if (message == nullptr)
        return;
    // Type and player index are copied out first, because the handler may destroy the message; the
    // code after the handler uses just these copies.
    const int32_t type = message->getType();
    const int32_t playerIndex = message->getPlayerIndex();
    Player* player = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(playerIndex) : nullptr;
    // This machine's own types go on without a player, so their handlers must cope with a null
    // player.
    if (player == nullptr && isNetworkMessage(type))
        return;
    if (type > MSG_BEGIN_NETWORK_MESSAGES && type < MSG_END_NETWORK_MESSAGES && !argumentsAreSound(*message))
        return;

    // Declared at function level so that the group lasts through the handler and the replay code
    // and ends on return.
    GroupHolder selection;
    // The camera and CRC messages come without any action of the player on objects, so no group is
    // made for them. With no game running there is nothing to select.
    if (m_gameMode != GAME_NONE && isNetworkMessage(type) && type != MSG_SET_REPLAY_CAMERA && type != MSG_LOGIC_CRC) {
        selection.make();
        if (AIGroup* made = selection.get()) {
            addLiveObjects(*made, player->getCurrentSelection());
            // A group with nobody left is released at once, so handlers see null and not an empty
            // group. Release goes by id and therefore copes with a group that has already ended.
            if (made->isEmpty() || made->removeMembersNotControlledBy(player))
                selection.release();
        }
        // Sees the same messages that get a group, before the handler changes anything.
        if (TheStatsCollector != nullptr)
            TheStatsCollector->observeMessage(*message);
    }

    const MessageHandlers::Table& handlers = MessageHandlers::table();
    if (const auto row = handlers.find(type); row != handlers.end()) {
        MessageHandlers::Context context{*this,
                                         *message,
                                         type,
                                         playerIndex,
                                         player,
                                         selection.get(),
                                         player != nullptr ? static_cast<uint16_t>(1u << playerIndex) : uint16_t(0)};
        // After this call neither the message nor the context's group pointer may be trusted to
        // exist.
        row->second(context);
    }

    // The holder is asked again because the group may have ended during the handler. The block
    // changes the viewer's drawables and no simulation state.
    if (selection.get() != nullptr && isReplayPlayback() && getUseCamera() && TheLogicToClient != nullptr &&
        TheLogicToClient->clientObservedPlayerIndex() == playerIndex) {
        TheLogicToClient->uiDeselectAllDrawables();
        // The ids are collected before the client is called, so the loop does not hold on to the
        // group.
        for (ObjectID id : idsOf(*selection.get()))
            TheLogicToClient->uiSelectDrawableOf(id);
    }
}

// Without a network the CRC goes to the recorder during playback; in a network game it is stored
// for the comparison in processCommandList. The two paths exclude each other.
void GameLogic::recordReportedCRC(const GameMessage& message, const Player& player)
{
    const uint32_t crc = static_cast<uint32_t>(message.integerAt(0));
    if (TheNetwork == nullptr) {
        if (isReplayPlayback())
            TheRecorder->handleCRCMessage(crc, player.getPlayerIndex(), message.booleanAt(1));
        return;
    }
    if (player.getPlayerType() != PLAYER_HUMAN)
        return;
    // The side name the multiplayer start gives by slot names the slot; the display name is the
    // fall-back, because two players may share one.
    int32_t slot = -1;
    // A side such as player3 gives slot 3. The extra %c must fail for sscanf to return 1, so
    // player3x gives 2 and is refused, and the range test refuses player-1.
    const AsciiString side = player.getSide();
    int32_t sideSlot = -1;
    char tail = 0;
    if (std::sscanf(side.str(), "player%d%c", &sideSlot, &tail) == 1 && sideSlot >= 0 && sideSlot < NETWORK_SLOTS)
        slot = sideSlot;
    // Runs only while no slot is known, and stops at the first slot whose name matches.
    for (int32_t index = 0; index < NETWORK_SLOTS && slot < 0; ++index)
        if (TheNetwork->getPlayerName(index) == player.getPlayerDisplayName())
            slot = index;
    if (slot < 0 || !TheNetwork->isPlayerConnected(slot))
        return;
    // The slot's first CRC marks the end of its time in the stream and is not compared; from then
    // on processCommandList expects one from it.
    if (TheNetwork->isSlotInStream(slot)) {
        TheNetwork->markSlotLeftStream(slot);
        return;
    }
    // processCommandList compares nothing in a frame where this stays false.
    if (isLocalPlayer(&player))
        m_localCRCArrived = true;
    // Keyed by player index, so a second CRC from the same player in one frame replaces the first.
    // The slot goes into the mask separately, because player index and slot need not be equal.
    m_reportedCRCs[player.getPlayerIndex()] = crc;
    m_reportedCRCSlots |= uint8_t(1u << slot);
}

namespace {

// Defined down here but declared near the top, since the MSG_QUEUE_UNIT_CREATE handler needs it;
// both must stay in the unnamed namespace to be the same function.
bool producerOffersUnit(const Object& producer, const ThingTemplate* thing)
{
    return producer.commandSetHasButtonForUnit(thing);
}

} // namespace
