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
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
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
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

// Type 1086 has no entry in the message-name table.
constexpr int32_t MSG_SET_SPECIAL_POWER_DESTINATION = 1086;
// Beyond any map: a location component outside this drops the message.
constexpr float MAX_LOCATION_COMPONENT = 1000000.0f;
constexpr int32_t HOTKEY_TEAMS = 10;

bool isNetworkMessage(int32_t type)
{
    return type >= MSG_BEGIN_NETWORK_MESSAGES && type <= MSG_END_NETWORK_MESSAGES;
}

// Every real finite, every location component finite and within MAX_LOCATION_COMPONENT.
bool argumentsAreSound(const GameMessage& message)
{
    for (int i = 0; i < message.getArgumentCount(); ++i) {
        switch (message.argumentTypeAt(i)) {
        case ARG_REAL:
            if (!std::isfinite(message.realAt(i)))
                return false;
            break;
        case ARG_LOCATION: {
            const Coord3D location = message.locationAt(i);
            for (float component : {location.x, location.y, location.z})
                if (!std::isfinite(component) || std::fabs(component) > MAX_LOCATION_COMPONENT)
                    return false;
            break;
        }
        default:
            break;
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
    const AsciiString name = player.getBeaconTemplateName();
    if (name.isEmpty() || TheThingFactory == nullptr)
        return nullptr;
    return TheThingFactory->findTemplateByName(name);
}

// Whether `player` and `other` are allies both ways.
bool alliedBothWays(const Player& player, const Player& other)
{
    return player.relationWithTeam(other.getDefaultTeam()) == ALLIES &&
           other.relationWithTeam(player.getDefaultTeam()) == ALLIES;
}

// A group made for one message, ended with the holder. The group ends by itself when it loses its
// last member (a member entering a container leaves it), so the holder keeps its id.
struct GroupHolder {
    uint32_t id = 0;
    GroupHolder() = default;
    GroupHolder(const GroupHolder&) = delete;
    GroupHolder& operator=(const GroupHolder&) = delete;
    ~GroupHolder() { release(); }
    void make() { id = TheAI != nullptr ? TheAI->createGroup()->getID() : 0; }
    // The group while it lives; null after it ended.
    AIGroup* get() const { return id != 0 && TheAI != nullptr ? TheAI->findGroup(id) : nullptr; }
    void release()
    {
        if (AIGroup* group = get())
            TheAI->removeGroup(group);
        id = 0;
    }
};

// The live objects of a list of ids, in order.
void addLiveObjects(AIGroup& group, const std::vector<ObjectID>& ids)
{
    for (ObjectID id : ids)
        if (Object* object = TheGameLogic->findObjectByID(id))
            group.addMember(object);
}

std::vector<ObjectID> idsOf(const AIGroup& group)
{
    std::vector<ObjectID> ids;
    for (const Object* member : group.getMembers())
        ids.push_back(member->getID());
    return ids;
}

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
    if (object == nullptr || ThePlayerList == nullptr || (!object->isSelectable() && !newSelection))
        return;
    for (int32_t index = 0; index < 16; ++index) {
        if ((playerMask & (1u << index)) == 0)
            continue;
        Player* player = ThePlayerList->getNthPlayer(index);
        if (player == nullptr)
            continue;
        std::vector<ObjectID> selection = newSelection ? std::vector<ObjectID>() : player->getCurrentSelection();
        if (std::find(selection.begin(), selection.end(), object->getID()) == selection.end())
            selection.push_back(object->getID());
        player->setCurrentSelection(selection);
        if (affectClient && TheLogicToClient != nullptr && isLocalPlayer(player))
            TheLogicToClient->uiSelectDrawableOf(object->getID());
    }
}

void GameLogic::deselectObject(Object* object, uint16_t playerMask, bool affectClient)
{
    if (object == nullptr || ThePlayerList == nullptr)
        return;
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
    tooMany = false;
    if (player == nullptr)
        return nullptr;
    if (TheTerrainLogic != nullptr) {
        const Region2D boundary = TheTerrainLogic->getActiveBoundary();
        const bool inside = position.x > boundary.lo.x && position.x < boundary.hi.x && position.y > boundary.lo.y &&
                            position.y < boundary.hi.y;
        if (!inside) {
            Coord3D moved = position;
            TheTerrainLogic->findClosestEdgePoint(&moved, position);
            position = moved;
        }
    }
    const ThingTemplate* beaconType = beaconTypeOf(*player);
    if (beaconType == nullptr || (TheVictoryConditions != nullptr && TheVictoryConditions->isPlayerOut(player)))
        return nullptr;
    const int32_t limit = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->maxBeaconsPerPlayer : 0;
    if (player->countObjectsOfType(beaconType) >= limit) {
        tooMany = true;
        return nullptr;
    }
    Object* beacon = TheThingFactory->createObject(beaconType, player->getDefaultTeam());
    if (beacon == nullptr)
        return nullptr;
    beacon->setPosition(position);

    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    const bool alliedWithLocal = local != nullptr && player->relationWithTeam(local->getDefaultTeam()) == ALLIES;
    const bool localObserves = local != nullptr && local->isObserver();
    if (!alliedWithLocal && !localObserves) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiHideBeacon(beacon->getID());
        return beacon;
    }
    if (TheLogicToClient != nullptr) {
        TheLogicToClient->uiMessage(AsciiString("GUI:BeaconPlaced"), player->getPlayerDisplayName());
        TheLogicToClient->radarTryEvent(4, *beacon->getPosition());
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
    if (TheScriptEngine != nullptr)
        TheScriptEngine->setGlobalDifficulty(difficulty);
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiShowLoadingBackground(AsciiString("Menus/BlankWindow.wnd"));
    m_gameMode = gameMode;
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

void GameLogic::logicMessageDispatcher(GameMessage* message, void* /*userData*/)
{
    if (message == nullptr)
        return;
    const int32_t type = message->getType();
    const int32_t playerIndex = message->getPlayerIndex();
    Player* player = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(playerIndex) : nullptr;
    if (player == nullptr && isNetworkMessage(type))
        return;
    if (type > MSG_BEGIN_NETWORK_MESSAGES && type < MSG_END_NETWORK_MESSAGES && !argumentsAreSound(*message))
        return;

    GroupHolder selection;
    if (m_gameMode != GAME_NONE && isNetworkMessage(type) && type != MSG_SET_REPLAY_CAMERA && type != MSG_LOGIC_CRC) {
        selection.make();
        if (AIGroup* made = selection.get()) {
            addLiveObjects(*made, player->getCurrentSelection());
            if (made->isEmpty() || made->removeMembersNotControlledBy(player))
                selection.release();
        }
        if (TheStatsCollector != nullptr)
            TheStatsCollector->observeMessage(*message);
    }
    AIGroup* group = selection.get();
    const uint16_t playerMask = player != nullptr ? static_cast<uint16_t>(1u << playerIndex) : 0;

    switch (type) {
    case MSG_CLEAR_GAME_DATA:
        if (TheWritableGlobalData != nullptr && TheWritableGlobalData->runnerMode && isReplayPlayback()) {
            TheRecorder->markPlaybackFinished();
            break;
        }
        endGame(true);
        break;

    case MSG_NEW_GAME: {
        const int count = message->getArgumentCount();
        const int32_t mode = message->integerAt(0);
        const int32_t difficulty = count >= 2 ? message->integerAt(1) : 1;
        const int32_t rankPoints = count >= 3 ? message->integerAt(2) : 0;
        if (count >= 4) {
            int32_t rate = message->integerAt(3);
            if (rate < 1 || rate > 1000)
                rate = TheWritableGlobalData != nullptr ? TheWritableGlobalData->framesPerSecondLimit : 30;
            if (TheGameEngine != nullptr)
                TheGameEngine->setFramesPerSecondLimit(rate);
            if (TheWritableGlobalData != nullptr)
                TheWritableGlobalData->useFPSLimit = true;
        }
        prepareNewGame(mode, difficulty, rankPoints);
        startNewGame(false);
        break;
    }

    case MSG_META_BEGIN_PATH_BUILD:
    case MSG_META_END_PATH_BUILD:
        break;

    case MSG_CREATE_SELECTED_GROUP:
    case MSG_CREATE_SELECTED_GROUP_NO_SOUND: {
        bool newSelection = message->booleanAt(0);
        for (int i = 1; i < message->getArgumentCount(); ++i) {
            Object* object = objectAt(*message, i);
            if (object == nullptr)
                continue;
            selectObject(object, newSelection, playerMask, false);
            newSelection = false;
        }
        break;
    }

    case MSG_DESTROY_SELECTED_GROUP:
        player->setCurrentSelection({});
        break;

    case MSG_REMOVE_FROM_SELECTED_GROUP:
        for (int i = 0; i < message->getArgumentCount(); ++i)
            if (Object* object = objectAt(*message, i))
                deselectObject(object, playerMask, false);
        break;

    case MSG_CREATE_TEAM0: case MSG_CREATE_TEAM1: case MSG_CREATE_TEAM2: case MSG_CREATE_TEAM3:
    case MSG_CREATE_TEAM4: case MSG_CREATE_TEAM5: case MSG_CREATE_TEAM6: case MSG_CREATE_TEAM7:
    case MSG_CREATE_TEAM8: case MSG_CREATE_TEAM9: {
        const int32_t team = type - MSG_CREATE_TEAM0;
        std::vector<ObjectID> members;
        for (int i = 0; i < message->getArgumentCount(); ++i) {
            Object* object = objectAt(*message, i);
            if (object == nullptr)
                continue;
            for (int32_t other = 0; other < HOTKEY_TEAMS; ++other) {
                std::vector<ObjectID> ids;
                if (other != team && player->getHotkeyTeam(other, ids)) {
                    ids.erase(std::remove(ids.begin(), ids.end(), object->getID()), ids.end());
                    player->setHotkeyTeam(other, ids);
                }
            }
            if (std::find(members.begin(), members.end(), object->getID()) == members.end())
                members.push_back(object->getID());
        }
        player->setHotkeyTeam(team, members);
        break;
    }

    case MSG_SELECT_TEAM0: case MSG_SELECT_TEAM1: case MSG_SELECT_TEAM2: case MSG_SELECT_TEAM3:
    case MSG_SELECT_TEAM4: case MSG_SELECT_TEAM5: case MSG_SELECT_TEAM6: case MSG_SELECT_TEAM7:
    case MSG_SELECT_TEAM8: case MSG_SELECT_TEAM9: {
        std::vector<ObjectID> ids;
        if (!player->getHotkeyTeam(type - MSG_SELECT_TEAM0, ids))
            break;
        std::vector<ObjectID> live;
        for (ObjectID id : ids)
            if (findObjectByID(id) != nullptr)
                live.push_back(id);
        player->setCurrentSelection(live);
        if (!live.empty())
            player->addControlGroupUse();
        break;
    }

    case MSG_ADD_TEAM0: case MSG_ADD_TEAM1: case MSG_ADD_TEAM2: case MSG_ADD_TEAM3: case MSG_ADD_TEAM4:
    case MSG_ADD_TEAM5: case MSG_ADD_TEAM6: case MSG_ADD_TEAM7: case MSG_ADD_TEAM8: case MSG_ADD_TEAM9: {
        std::vector<ObjectID> ids;
        if (!player->getHotkeyTeam(type - MSG_ADD_TEAM0, ids))
            break;
        std::vector<ObjectID> selectionIds = player->getCurrentSelection();
        for (ObjectID id : ids)
            if (findObjectByID(id) != nullptr &&
                std::find(selectionIds.begin(), selectionIds.end(), id) == selectionIds.end())
                selectionIds.push_back(id);
        player->setCurrentSelection(selectionIds);
        break;
    }

    case MSG_DO_WEAPON: {
        const int32_t slot = message->integerAt(0);
        if (group != nullptr && isWeaponSlot(slot) && group->setWeaponLockForGroup(slot, LOCKED_TEMPORARILY))
            group->groupAttackPosition(nullptr, message->integerAt(1), CMD_FROM_PLAYER);
        break;
    }
    case MSG_DO_WEAPON_AT_LOCATION: {
        const int32_t slot = message->integerAt(0);
        const Coord3D location = message->locationAt(1);
        if (group != nullptr && isWeaponSlot(slot) && group->setWeaponLockForGroup(slot, LOCKED_TEMPORARILY))
            group->groupAttackPosition(&location, message->integerAt(2), CMD_FROM_PLAYER);
        break;
    }
    case MSG_DO_WEAPON_AT_OBJECT: {
        const int32_t slot = message->integerAt(0);
        Object* target = objectAt(*message, 1);
        if (target != nullptr && group != nullptr && isWeaponSlot(slot) &&
            group->setWeaponLockForGroup(slot, LOCKED_TEMPORARILY))
            group->groupAttackObject(target, false, message->integerAt(2), CMD_FROM_PLAYER);
        break;
    }

    case MSG_DO_SPECIAL_POWER:
    case MSG_DO_SPECIAL_POWER_AT_LOCATION:
    case MSG_DO_SPECIAL_POWER_AT_OBJECT: {
        const uint32_t powerId = static_cast<uint32_t>(message->integerAt(0));
        int sourceArgument = 2;
        if (type == MSG_DO_SPECIAL_POWER_AT_LOCATION)
            sourceArgument = 5;
        else if (type == MSG_DO_SPECIAL_POWER_AT_OBJECT)
            sourceArgument = 3;
        const uint32_t options = static_cast<uint32_t>(message->integerAt(sourceArgument - 1));
        Object* target = type == MSG_DO_SPECIAL_POWER_AT_OBJECT ? objectAt(*message, 1) : nullptr;
        if (type == MSG_DO_SPECIAL_POWER_AT_OBJECT && target == nullptr)
            break;
        GroupHolder single;
        AIGroup* runner = group;
        if (Object* source = objectAt(*message, sourceArgument)) {
            if (source->getControllingPlayer() != player)
                break;
            single.make();
            runner = single.get();
            if (runner == nullptr)
                break;
            runner->addMember(source);
            runner = single.get();
        }
        if (runner == nullptr)
            break;
        if (type == MSG_DO_SPECIAL_POWER)
            runner->groupDoSpecialPower(powerId, options);
        else if (type == MSG_DO_SPECIAL_POWER_AT_LOCATION)
            runner->groupDoSpecialPowerAtLocation(powerId, message->locationAt(1), message->realAt(2),
                                                  objectAt(*message, 3), options);
        else
            runner->groupDoSpecialPowerAtObject(powerId, target, options);
        break;
    }

    case MSG_SET_RALLY_POINT: {
        Object* building = objectAt(*message, 0);
        if (building != nullptr && building->getControllingPlayer() == player)
            building->requestRallyPoint(message->locationAt(1));
        break;
    }

    case MSG_PURCHASE_SCIENCE: {
        const int32_t science = message->integerAt(0);
        if (science != SCIENCE_INVALID)
            player->purchaseScience(science);
        break;
    }

    case MSG_QUEUE_UPGRADE: {
        const UpgradeTemplate* upgrade = upgradeByKey(message->integerAt(1));
        if (upgrade != nullptr && group != nullptr)
            group->queueUpgrade(upgrade);
        break;
    }

    case MSG_CANCEL_UPGRADE: {
        const UpgradeTemplate* upgrade = upgradeByKey(message->integerAt(0));
        Object* producer = group != nullptr ? group->getFirstMember() : nullptr;
        if (upgrade != nullptr && producer != nullptr && producer->getControllingPlayer() == player)
            if (ProductionUpdateInterface* production = producer->findProductionUpdate())
                production->cancelUpgrade(upgrade);
        break;
    }

    case MSG_QUEUE_UNIT_CREATE: {
        Object* producer = group != nullptr ? group->getFirstMember() : nullptr;
        const ThingTemplate* thing =
            TheThingFactory != nullptr ? TheThingFactory->findByTemplateID(static_cast<uint16_t>(message->integerAt(0)))
                                       : nullptr;
        if (producer == nullptr || thing == nullptr || !producerOffersUnit(*producer, thing))
            break;
        if (ProductionUpdateInterface* production = producer->findProductionUpdate())
            production->queueCreateUnit(thing, static_cast<uint32_t>(message->integerAt(1)));
        break;
    }

    case MSG_CANCEL_UNIT_CREATE: {
        Object* producer = group != nullptr ? group->getFirstMember() : nullptr;
        if (producer != nullptr && producer->getControllingPlayer() == player)
            if (ProductionUpdateInterface* production = producer->findProductionUpdate())
                production->cancelUnitCreate(static_cast<uint32_t>(message->integerAt(0)));
        break;
    }

    case MSG_DOZER_CONSTRUCT:
    case MSG_DOZER_CONSTRUCT_LINE: {
        Object* builder = group != nullptr ? group->getFirstMember() : nullptr;
        const ThingTemplate* thing =
            TheThingFactory != nullptr ? TheThingFactory->findByTemplateID(static_cast<uint16_t>(message->integerAt(0)))
                                       : nullptr;
        if (thing == nullptr || builder == nullptr || !isKindOf(*builder, "DOZER") ||
            builder->getControllingPlayer() != player || TheBuildAssistant == nullptr ||
            TheBuildAssistant->canMakeUnit(builder, thing) != BuildAssistant::CANMAKE_OK)
            break;
        if (type == MSG_DOZER_CONSTRUCT)
            TheBuildAssistant->buildObjectNow(builder, thing, message->locationAt(1), message->realAt(2), player);
        else
            TheBuildAssistant->buildObjectLineNow(builder, thing, message->locationAt(1), message->locationAt(3),
                                                  message->realAt(2), player);
        if (TheLogicAudioQueue != nullptr) {
            AudioEventRTS event(AsciiString("PlaceBuilding"), builder->getID());
            TheLogicAudioQueue->addAudioEvent(event);
        }
        break;
    }

    case MSG_DOZER_CANCEL_CONSTRUCT: {
        Object* structure = group != nullptr ? group->getFirstMember() : nullptr;
        if (structure == nullptr || structure->getControllingPlayer() != player ||
            !structure->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
            break;
        if (!structure->testStatus(OBJECT_STATUS_RECONSTRUCTING) && structure->getTemplate() != nullptr)
            player->depositMoney(
                structure->getTemplate()->calcCostForPlayer(dynamic_cast<const ProductionPlayer*>(player)), true);
        structure->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        break;
    }

    case MSG_SELL:
        if (group != nullptr)
            group->groupSell();
        break;

    case MSG_EXIT: {
        Object* leaving = objectAt(*message, 0);
        Object* container = group != nullptr ? group->getFirstMember() : nullptr;
        if (leaving == nullptr || container == nullptr || leaving->getControllingPlayer() != player)
            break;
        leaving->releaseWeaponLock(LOCKED_TEMPORARILY);
        if (auto* commands = dynamic_cast<AICommandInterface*>(leaving->getAI())) {
            AICommandRecord command;
            command.command = AICMD_EXIT;
            command.source = CMD_FROM_PLAYER;
            command.object = container;
            commands->aiDoCommand(command);
        }
        break;
    }

    case MSG_EVACUATE:
        if (group != nullptr) {
            group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            group->groupEvacuate(CMD_FROM_PLAYER);
        }
        break;
    case MSG_EXECUTE_RAILED_TRANSPORT:
        if (group != nullptr)
            group->groupExecuteRailedTransport(CMD_FROM_PLAYER);
        break;
    case MSG_COMBATDROP_AT_LOCATION:
        if (group != nullptr)
            group->groupCombatDrop(nullptr, message->locationAt(0), CMD_FROM_PLAYER);
        break;
    case MSG_COMBATDROP_AT_OBJECT:
        if (Object* target = objectAt(*message, 0); target != nullptr && group != nullptr)
            group->groupCombatDrop(target, *target->getPosition(), CMD_FROM_PLAYER);
        break;
    case MSG_DO_ATTACK_OBJECT:
    case MSG_DO_FORCE_ATTACK_OBJECT:
        if (Object* target = objectAt(*message, 0); target != nullptr && group != nullptr) {
            group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            group->groupAttackObject(target, type == MSG_DO_FORCE_ATTACK_OBJECT, AIGroup::UNLIMITED_SHOTS,
                                     CMD_FROM_PLAYER);
        }
        break;
    case MSG_DO_FORCE_ATTACK_GROUND:
        if (group != nullptr) {
            const Coord3D location = message->locationAt(0);
            if (group->isIdle()) {
                group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
                group->groupAttackPosition(&location, AIGroup::UNLIMITED_SHOTS, CMD_FROM_PLAYER);
            } else {
                group->setWeaponLockForGroup(0, LOCKED_TEMPORARILY);
                group->groupAttackPosition(&location, AIGroup::UNLIMITED_SHOTS, CMD_FROM_PLAYER);
                group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            }
        }
        break;
    case MSG_GET_REPAIRED:
        if (Object* target = objectAt(*message, 0); target != nullptr && group != nullptr)
            group->groupGetRepaired(target, CMD_FROM_PLAYER);
        break;
    case MSG_GET_HEALED:
        if (Object* target = objectAt(*message, 0); target != nullptr && group != nullptr)
            group->groupGetHealed(target, CMD_FROM_PLAYER);
        break;
    case MSG_DO_REPAIR:
        if (Object* target = objectAt(*message, 0); target != nullptr && group != nullptr)
            group->groupRepair(target, CMD_FROM_PLAYER);
        break;
    case MSG_RESUME_CONSTRUCTION:
        if (Object* target = objectAt(*message, 0); target != nullptr && group != nullptr)
            group->groupResumeConstruction(target, CMD_FROM_PLAYER);
        break;
    case MSG_ENTER:
        if (Object* container = objectAt(*message, 1); container != nullptr && group != nullptr) {
            group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            group->groupEnter(container, CMD_FROM_PLAYER);
        }
        break;
    case MSG_DOCK:
        if (Object* dock = objectAt(*message, 0); dock != nullptr && group != nullptr)
            group->groupDock(dock, CMD_FROM_PLAYER);
        break;
    case MSG_DO_MOVETO:
    case MSG_DO_FORCEMOVETO:
    case MSG_DO_SALVAGE:
    case MSG_ADD_WAYPOINT:
        if (group != nullptr) {
            group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            group->groupMoveToPosition(message->locationAt(0), type == MSG_ADD_WAYPOINT, CMD_FROM_PLAYER);
        }
        break;
    case MSG_DO_ATTACKMOVETO:
        if (group != nullptr) {
            group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            group->groupAttackMoveToPosition(message->locationAt(0), AIGroup::UNLIMITED_SHOTS, CMD_FROM_PLAYER);
        }
        break;
    case MSG_DO_GUARD_POSITION:
        if (group != nullptr) {
            const Coord3D position = message->locationAt(0);
            group->groupGuardPosition(&position, message->integerAt(1), CMD_FROM_PLAYER);
        }
        break;
    case MSG_DO_GUARD_OBJECT:
        if (Object* guarded = objectAt(*message, 0); guarded != nullptr && group != nullptr)
            group->groupGuardObject(guarded, message->integerAt(1), CMD_FROM_PLAYER);
        break;
    case MSG_DO_STOP:
        if (group != nullptr)
            group->groupIdle(CMD_FROM_PLAYER);
        break;
    case MSG_DO_SCATTER:
        if (group != nullptr)
            group->groupScatter(CMD_FROM_PLAYER);
        break;
    case MSG_INTERNET_HACK:
        if (group != nullptr) {
            group->releaseWeaponLockForGroup(LOCKED_TEMPORARILY);
            group->groupHackInternet(CMD_FROM_PLAYER);
        }
        break;
    case MSG_DO_CHEER:
        if (group != nullptr)
            group->groupCheer();
        break;
    case MSG_TOGGLE_OVERCHARGE:
        if (group != nullptr)
            group->groupToggleOvercharge();
        break;
    case MSG_SWITCH_WEAPONS: {
        const int32_t slot = message->integerAt(0);
        if (group != nullptr && isWeaponSlot(slot))
            group->setWeaponLockForGroup(slot, LOCKED_PERMANENTLY);
        break;
    }

    case MSG_SET_SPECIAL_POWER_DESTINATION: {
        GroupHolder single;
        AIGroup* runner = group;
        if (Object* source = objectAt(*message, 2); source != nullptr && source->getControllingPlayer() == player) {
            single.make();
            if (AIGroup* made = single.get())
                made->addMember(source);
            runner = single.get();
        }
        if (runner != nullptr)
            runner->groupRedirectSpecialPower(message->locationAt(0));
        break;
    }

    case MSG_CLEAR_INGAME_POPUP_MESSAGE:
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiClearPopupMessage();
        break;

    case MSG_PLACE_BEACON: {
        Coord3D position = message->locationAt(0);
        bool tooMany = false;
        if (placeBeacon(player, position, tooMany) == nullptr && isLocalPlayer(player)) {
            if (TheLogicToClient != nullptr)
                TheLogicToClient->uiMessage(AsciiString(tooMany ? "GUI:TooManyBeacons" : "GUI:BeaconPlacementFailed"));
            playLogicSoundAt("BeaconPlacementFailed", position, player);
        }
        break;
    }

    case MSG_REMOVE_BEACON: {
        const ThingTemplate* beaconType = beaconTypeOf(*player);
        GroupHolder selected;
        selected.make();
        if (selected.get() == nullptr || beaconType == nullptr)
            break;
        addLiveObjects(*selected.get(), player->getCurrentSelection());
        for (Object* member : std::vector<Object*>(selected.get()->getMembers())) {
            if (member->getTemplate() == nullptr || !member->getTemplate()->isSameTypeAs(beaconType))
                continue;
            if (member->getControllingPlayer() == player) {
                destroyObject(member);
                markControlBarDirty();
            } else if (isLocalPlayer(player) && TheLogicToClient != nullptr) {
                TheLogicToClient->uiHideBeacon(member->getID());
            }
        }
        break;
    }

    case MSG_SET_BEACON_TEXT: {
        const ThingTemplate* beaconType = beaconTypeOf(*player);
        if (group == nullptr || beaconType == nullptr)
            break;
        std::u16string characters;
        for (int i = 0; i < message->getArgumentCount(); ++i)
            characters.push_back(message->wideCharAt(i));
        const UnicodeString text(characters.c_str(), static_cast<int>(characters.size()));
        for (Object* member : group->getMembers())
            if (member->getTemplate() != nullptr && member->getTemplate()->isSameTypeAs(beaconType) &&
                member->getDrawable() != nullptr && TheLogicToClient != nullptr)
                TheLogicToClient->uiSetBeaconCaption(member->getID(), text);
        break;
    }

    case MSG_SET_REPLAY_CAMERA:
        if (isReplayPlayback() && getUseCamera() && TheLogicToClient != nullptr &&
            TheLogicToClient->clientObservedPlayerIndex() == playerIndex) {
            const int32_t cursor = message->integerAt(4);
            // Pitch and zoom are reals as the look-at translator records them; older replays hold
            // integers there.
            const auto value = [message](int n) {
                return message->argumentTypeAt(n) == ARG_REAL ? message->realAt(n)
                                                              : static_cast<float>(message->integerAt(n));
            };
            TheLogicToClient->camera(message->locationAt(0), message->realAt(1), value(2), value(3), cursor,
                                     message->pixelAt(5));
        }
        break;

    case MSG_SELF_DESTRUCT: {
        Player* heir = nullptr;
        if (message->booleanAt(0)) {
            for (int32_t index = 0; index < ThePlayerList->getPlayerCount() && heir == nullptr; ++index) {
                Player* other = ThePlayerList->getNthPlayer(index);
                if (other != nullptr && other != player && alliedBothWays(*player, *other) &&
                    !(TheVictoryConditions != nullptr && TheVictoryConditions->isPlayerOut(other)))
                    heir = other;
            }
        }
        if (heir != nullptr)
            heir->takeOverAssetsOf(*player);
        player->markDefeated();
        break;
    }

    case MSG_CREATE_FORMATION:
        if (group != nullptr)
            group->groupCreateFormation(CMD_FROM_PLAYER);
        break;

    case MSG_LOGIC_CRC:
        recordReportedCRC(*message, *player);
        break;

    case MSG_SET_MINE_CLEARING_DETAIL:
        if (group != nullptr)
            group->groupSetMineClearingDetail(true);
        break;

    case MSG_ENABLE_RETALIATION_MODE:
        if (message->integerAt(0) == playerIndex)
            player->setRetaliationMode(message->booleanAt(1));
        break;

    case MSG_TEST_AID: {
        // Test commands (instant building and the like) never run in a network game or its replay.
        const bool networkGame = isNetworkMode(m_gameMode) ||
                                 (isReplayPlayback() && isNetworkMode(TheRecorder->getPlaybackGameMode()));
        if (!networkGame && m_testAidHandler)
            m_testAidHandler(*message, player, group);
        break;
    }

    default:
        break;
    }

    if (selection.get() != nullptr && isReplayPlayback() && getUseCamera() && TheLogicToClient != nullptr &&
        TheLogicToClient->clientObservedPlayerIndex() == playerIndex) {
        TheLogicToClient->uiDeselectAllDrawables();
        for (ObjectID id : idsOf(*selection.get()))
            TheLogicToClient->uiSelectDrawableOf(id);
    }
}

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
    const AsciiString side = player.getSide();
    int32_t sideSlot = -1;
    char tail = 0;
    if (std::sscanf(side.str(), "player%d%c", &sideSlot, &tail) == 1 && sideSlot >= 0 && sideSlot < NETWORK_SLOTS)
        slot = sideSlot;
    for (int32_t index = 0; index < NETWORK_SLOTS && slot < 0; ++index)
        if (TheNetwork->getPlayerName(index) == player.getPlayerDisplayName())
            slot = index;
    if (slot < 0 || !TheNetwork->isPlayerConnected(slot))
        return;
    if (TheNetwork->isSlotInStream(slot)) {
        TheNetwork->markSlotLeftStream(slot);
        return;
    }
    if (isLocalPlayer(&player))
        m_localCRCArrived = true;
    m_reportedCRCs[player.getPlayerIndex()] = crc;
    m_reportedCRCSlots |= uint8_t(1u << slot);
}

namespace {

bool producerOffersUnit(const Object& producer, const ThingTemplate* thing)
{
    return producer.commandSetHasButtonForUnit(thing);
}

} // namespace
