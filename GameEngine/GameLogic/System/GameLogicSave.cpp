// The match's save block (GameLogic::xfer), version 15. Layout, in order, with the version that
// added each part:
//   1  frame; object type table (version 1, count, name and 16-bit id per entry); object count;
//      per object in list order: its type's table id (16 bits) and a sized block with the object;
//      the campaign's block; the caves' block
//   2  score keeping
//   3  trigger areas: count, then per area of the map its id and its block
//   5  rank level limit
//   6  the build assistant's own data
//   7  buildable-status overrides: key and 4-byte value per entry (key order), ended by ""
//   8  the three script switches, hulk lifetime override, command-button overrides: key and button
//      name per entry (key order), ended by ""
//   9  rank points
//   10 superweapon limit
//   11 grace end frame
//   12 the logic random state (7 words), the next object id, the wake-up heap as (object id, ordinal
//      among the object's update modules) pairs from heap index 0 up
//   13 the weapons' pending delayed damage (weapons without a projectile): count, then per record the
//      weapon's name, position, due frame, source and victim ids and the bonus's five factors
//   14 the orders (message types 1001 to 1998) waiting in the message stream for the next frame:
//      count, then per order its type, player index, argument count and each argument's type code
//      and bytes (the type's width)
//   15 the victory conditions: the condition word (32 bits), game over (bool), the end frame (32
//      bits), the local player out (bool), then 16 bools, per listed player whether its defeat was
//      handled (older saves load with none decided: a player already out is handled again)
// Every inconsistency of a loaded save is SaveCode 6; nothing grows before the values that size it
// are checked.
#include "GameEngine/GameLogic/System/GameLogic.h"

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"
#include "GameEngine/GameLogic/System/CaveSystem.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/System/StandInTransfer.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Network/GameMessageParser.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <list>
#include <map>
#include <string>

namespace {

constexpr uint8_t TOC_VERSION = 1;
// More orders than a frame's messages could hold are bad data.
constexpr int32_t MAX_WAITING_COMMANDS = 4096;

std::vector<UpdateModule*> updateModulesOf(const Object& object)
{
    std::vector<UpdateModule*> modules;
    for (BehaviorModule* behavior : object.getModules())
        if (auto* update = dynamic_cast<UpdateModule*>(behavior))
            modules.push_back(update);
    return modules;
}

// A map keyed by text: per entry its key, then its value, in key order (so equal matches save
// equal bytes), ended by an empty key. A load needs an empty map.
template <typename Map, typename SaveValue, typename LoadValue>
void xferKeyedEntries(Xfer& xfer, Map& entries, SaveValue saveValue, LoadValue loadValue)
{
    if (xfer.mode() != XFER_MODE_LOAD) {
        const std::map<std::string, typename Map::mapped_type> ordered(entries.begin(), entries.end());
        for (const auto& [key, value] : ordered) {
            AsciiString name(key.c_str());
            xfer.xferAsciiString(name);
            saveValue(value);
        }
        AsciiString end;
        xfer.xferAsciiString(end);
        return;
    }
    if (!entries.empty())
        throw SAVE_CODE_INVALID_DATA;
    for (;;) {
        AsciiString name;
        xfer.xferAsciiString(name);
        if (name.isEmpty())
            break;
        entries[name.str()] = loadValue();
    }
}

const char* templateNameOf(const Object& object)
{
    const ThingTemplate* thing = object.resolvedTemplate();
    return thing != nullptr ? thing->getName().str() : "";
}

// The campaign block of a match without a campaign manager: the manager's layout (version 5) with no
// campaign, no mission, no rank points, normal difficulty and no challenge. A load reads every older
// version of the layout, checks it as the manager would and keeps nothing.
class NoCampaignBlock : public Snapshot {
public:
    static constexpr XferVersion VERSION = 5;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = VERSION;
        xfer.xferVersion(version, VERSION);
        AsciiString campaign;
        AsciiString mission;
        xfer.xferAsciiString(campaign);
        xfer.xferAsciiString(mission);
        int32_t rankPoints = 0;
        if (version > 1)
            xfer.xferInt(rankPoints);
        if (version > 2) {
            int32_t difficulty = 1;
            xfer.xferUser(&difficulty, sizeof(difficulty));
            if (static_cast<uint32_t>(difficulty) > 2)
                throw XFER_STATUS_NO_SNAPSHOT;
        }
        if (version > 3) {
            bool challenge = false;
            xfer.xferBool(challenge);
            if (challenge) {
                SkirmishGameInfo challengeSetup;
                xfer.xferSnapshot(&challengeSetup);
            }
        }
        if (version > 4) {
            int32_t challengeTemplate = -1;
            xfer.xferInt(challengeTemplate);
        }
    }
    void loadPostProcess() override {}
};

} // namespace

void GameLogic::xfer(Xfer& xfer)
{
    auto transfer = [this, &xfer] {
        XferVersion version = SAVE_VERSION;
        xfer.xferVersion(version, SAVE_VERSION);
        const bool loading = xfer.mode() == XFER_MODE_LOAD;

        xfer.xferUnsignedInt(m_frame);
        xferObjectTOC(xfer);
        if (loading)
            removeMapObjectsSavedAgain();
        xferObjects(xfer, version);

        // Without a campaign manager or a cave system their blocks are still written (empty) and
        // read past.
        if (m_campaignSnapshot != nullptr) {
            xfer.xferSnapshot(m_campaignSnapshot);
        } else {
            NoCampaignBlock standIn;
            xferStandIn(xfer, standIn);
        }
        if (TheCaveSystem != nullptr) {
            xfer.xferSnapshot(TheCaveSystem);
        } else {
            CaveSystem standIn;
            TheCaveSystem = nullptr;
            xferStandIn(xfer, standIn);
        }

        if (version >= 2)
            xfer.xferBool(m_scoreKeepingEnabled);
        if (version >= 3)
            xferTriggerAreas(xfer);
        if (version >= 5)
            xfer.xferInt(m_rankLevelLimit);
        if (version >= 6 && TheBuildAssistant != nullptr)
            TheBuildAssistant->xferSellList(xfer);
        xferOverrides(xfer, version);
        if (version >= 9)
            xfer.xferInt(m_rankPoints);
        if (version >= 10)
            xfer.xferUnsignedShort(m_superweaponLimit);
        else if (loading)
            m_superweaponLimit = 0;
        if (version >= 11)
            xfer.xferUnsignedInt(m_graceEndFrame);
        else if (loading)
            m_graceEndFrame = 0;

        if (version >= 12) {
            RandomState state = loading ? RandomState{} : getLogicRandomState();
            for (uint32_t& word : state)
                xfer.xferUnsignedInt(word);
            ObjectID nextID = m_nextObjectID;
            xfer.xferObjectID(nextID);
            if (loading) {
                if (nextID > MAX_OBJECT_ID + 1)
                    throw SAVE_CODE_INVALID_DATA;
                m_loadedRandomState = state;
                m_loadedRandomPending = true;
                m_savedIDFloor = nextID;
            }
            xferHeapOrder(xfer);
        } else if (loading) {
            m_savedHeapOrder.clear();
            m_savedIDFloor = INVALID_ID;
        }
        if (version >= 13)
            xferDelayedDamage(xfer);
        else if (loading && TheWeaponStore != nullptr)
            TheWeaponStore->clearDelayedDamage();
        if (version >= 14)
            xferWaitingCommands(xfer);
        else if (loading)
            m_loadedCommands.clear();
        if (version >= 15)
            xferVictoryState(xfer);
    };
    if (xfer.mode() != XFER_MODE_LOAD) {
        transfer();
        return;
    }
    try {
        transfer();
    } catch (...) {
        // Loaded modules left the heap's bookkeeping; a refused load leaves a consistent heap.
        rebuildSleepyHeap({});
        throw;
    }
}

void GameLogic::xferVictoryState(Xfer& xfer)
{
    // The loaded match's player list is made by its start, before this block; the defeats handled
    // and the end come from the save, or a player already out would get its defeat (and its
    // whole-map look) a second time in the first frame after the load.
    VictoryState state = TheVictoryConditions != nullptr && xfer.mode() != XFER_MODE_LOAD
                             ? TheVictoryConditions->savedState()
                             : VictoryState{};
    xfer.xferUnsignedInt(state.conditions);
    xfer.xferBool(state.gameOver);
    xfer.xferUnsignedInt(state.endFrame);
    xfer.xferBool(state.localDefeated);
    for (bool& handled : state.defeatHandled)
        xfer.xferBool(handled);
    if (xfer.mode() == XFER_MODE_LOAD && TheVictoryConditions != nullptr)
        TheVictoryConditions->restoreState(state);
}

void GameLogic::xferWaitingCommands(Xfer& xfer)
{
    // Orders a step or the client appended after the last frame run in the next one: a save taken
    // between frames carries them, or the loaded game would miss them.
    std::vector<const GameMessage*> waiting;
    if (xfer.mode() != XFER_MODE_LOAD && TheMessageStream != nullptr)
        for (const GameMessage* message = TheMessageStream->getFirstMessage(); message != nullptr;
             message = message->next())
            if (isRecordedMessageType(message->getType()))
                waiting.push_back(message);
    int32_t count = static_cast<int32_t>(waiting.size());
    xfer.xferInt(count);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (const GameMessage* message : waiting) {
            int32_t type = message->getType();
            int32_t player = message->getPlayerIndex();
            int32_t arguments = message->getArgumentCount();
            xfer.xferInt(type);
            xfer.xferInt(player);
            xfer.xferInt(arguments);
            for (int32_t i = 0; i < arguments; ++i) {
                int32_t typeCode = message->argumentTypeAt(i);
                xfer.xferInt(typeCode);
                GameMessageArgumentValue value = message->argumentAt(i);
                xfer.xferUser(&value, gameMessageArgumentWidth(typeCode));
            }
        }
        return;
    }
    // Every count and code is checked before it sizes anything.
    m_loadedCommands.clear();
    if (count < 0 || count > MAX_WAITING_COMMANDS)
        throw SAVE_CODE_INVALID_DATA;
    for (int32_t n = 0; n < count; ++n) {
        int32_t type = 0;
        int32_t player = 0;
        int32_t arguments = 0;
        xfer.xferInt(type);
        xfer.xferInt(player);
        xfer.xferInt(arguments);
        if (!isRecordedMessageType(type) || arguments < 0 || arguments > GameMessage::MAX_ARGUMENTS)
            throw SAVE_CODE_INVALID_DATA;
        std::unique_ptr<GameMessage, MessageDelete> message(new GameMessage(type, player));
        for (int32_t i = 0; i < arguments; ++i) {
            int32_t typeCode = 0;
            xfer.xferInt(typeCode);
            if (typeCode < ARG_INTEGER || typeCode > ARG_WIDE_CHAR)
                throw SAVE_CODE_INVALID_DATA;
            unsigned char bytes[sizeof(GameMessageArgumentValue)] = {};
            xfer.xferUser(bytes, gameMessageArgumentWidth(typeCode));
            pushMessageArgument(*message, typeCode, bytes);
        }
        m_loadedCommands.push_back(std::move(message));
    }
}

void GameLogic::MessageDelete::operator()(GameMessage* message) const
{
    delete message;
}

void GameLogic::queueLoadedCommands()
{
    for (auto& message : m_loadedCommands)
        if (TheMessageStream != nullptr)
            TheMessageStream->pushBack(message.release());
    m_loadedCommands.clear();
}

void GameLogic::xferDelayedDamage(Xfer& xfer)
{
    // Damage dealt a few frames after the shot: a save between the two must deal it after the load.
    constexpr int32_t MAX_RECORDS = 65535;
    if (xfer.mode() != XFER_MODE_LOAD) {
        const std::list<DelayedDamageRecord> none;
        const std::list<DelayedDamageRecord>& records =
            TheWeaponStore != nullptr ? TheWeaponStore->getDelayedDamage() : none;
        int32_t count = static_cast<int32_t>(records.size());
        xfer.xferInt(count);
        for (const DelayedDamageRecord& record : records) {
            AsciiString name = record.weapon != nullptr ? record.weapon->getName() : AsciiString();
            xfer.xferAsciiString(name);
            Coord3D position = record.position;
            xfer.xferCoord3D(position);
            uint32_t due = record.dueFrame;
            xfer.xferUnsignedInt(due);
            ObjectID source = record.source;
            ObjectID victim = record.victim;
            xfer.xferObjectID(source);
            xfer.xferObjectID(victim);
            for (int32_t field = 0; field < WEAPONBONUSFIELD_COUNT; ++field) {
                float factor = record.bonus.getField(static_cast<WeaponBonusField>(field));
                xfer.xferReal(factor);
            }
        }
        return;
    }
    int32_t count = 0;
    xfer.xferInt(count);
    if (count < 0 || count > MAX_RECORDS || (count > 0 && TheWeaponStore == nullptr))
        throw SAVE_CODE_INVALID_DATA;
    if (TheWeaponStore != nullptr)
        TheWeaponStore->clearDelayedDamage();
    for (int32_t i = 0; i < count; ++i) {
        AsciiString name;
        xfer.xferAsciiString(name);
        const WeaponTemplate* weapon = TheWeaponStore->findWeaponTemplate(name);
        if (weapon == nullptr)
            throw SAVE_CODE_INVALID_DATA;
        Coord3D position{};
        xfer.xferCoord3D(position);
        uint32_t due = 0;
        xfer.xferUnsignedInt(due);
        ObjectID source = INVALID_ID;
        ObjectID victim = INVALID_ID;
        xfer.xferObjectID(source);
        xfer.xferObjectID(victim);
        WeaponBonus bonus;
        for (int32_t field = 0; field < WEAPONBONUSFIELD_COUNT; ++field) {
            float factor = 1.0f;
            xfer.xferReal(factor);
            bonus.setField(static_cast<WeaponBonusField>(field), factor);
        }
        TheWeaponStore->setDelayedDamage(weapon, position, due, source, victim, bonus);
    }
}

void GameLogic::xferObjectTOC(Xfer& xfer)
{
    XferVersion version = TOC_VERSION;
    xfer.xferVersion(version, TOC_VERSION);
    m_objectTOC.clear();
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (const Object* object = m_objectList; object != nullptr; object = object->getNextObject()) {
            const AsciiString name(templateNameOf(*object));
            const bool known = std::any_of(m_objectTOC.begin(), m_objectTOC.end(),
                                           [&name](const auto& entry) { return entry.first == name; });
            if (!known) {
                if (m_objectTOC.size() >= 0xFFFF)
                    throw SAVE_CODE_INVALID_DATA; // no 16-bit id left
                m_objectTOC.emplace_back(name, static_cast<uint16_t>(m_objectTOC.size() + 1));
            }
        }
    }
    auto count = static_cast<uint32_t>(m_objectTOC.size());
    xfer.xferUnsignedInt(count);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (auto& [name, id] : m_objectTOC) {
            xfer.xferAsciiString(name);
            xfer.xferUnsignedShort(id);
        }
        return;
    }
    // Entries are read one by one, so a wild count ends at the end of the data.
    for (uint32_t i = 0; i < count; ++i) {
        AsciiString name;
        uint16_t id = 0;
        xfer.xferAsciiString(name);
        xfer.xferUnsignedShort(id);
        m_objectTOC.emplace_back(name, id);
    }
}

void GameLogic::removeMapObjectsSavedAgain()
{
    // The map load made the bridges, their towers and the wall pieces; the save holds them again.
    static const KindOfType bridgeKind = KindOfMaskType::bitOf("BRIDGE");
    static const KindOfType wallKind = KindOfMaskType::bitOf("WALK_ON_TOP_OF_WALL");
    for (Object* object = m_objectList; object != nullptr; object = object->getNextObject()) {
        if (object->hasKindOf(bridgeKind)) {
            // The terrain's bridge under it names the objects: a bridge object without one stays.
            if (const Bridge* bridge =
                    TheTerrainLogic != nullptr ? TheTerrainLogic->findBridgeAt(*object->getPosition()) : nullptr) {
                const BridgeInfo& info = bridge->getInfo();
                for (ObjectID tower : info.towerObjectID)
                    destroyObject(findObjectByID(tower));
                destroyObject(findObjectByID(info.bridgeObjectID));
            }
        } else if (object->hasKindOf(wallKind)) {
            destroyObject(object);
        }
    }
    processDestroyList();
}

void GameLogic::xferObjects(Xfer& xfer, uint32_t version)
{
    (void)version;
    uint32_t count = getObjectCount();
    xfer.xferUnsignedInt(count);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (Object* object = m_objectList; object != nullptr; object = object->getNextObject()) {
            const AsciiString name(templateNameOf(*object));
            const auto entry = std::find_if(m_objectTOC.begin(), m_objectTOC.end(),
                                            [&name](const auto& e) { return e.first == name; });
            if (entry == m_objectTOC.end())
                throw SAVE_CODE_INVALID_DATA;
            uint16_t id = entry->second;
            xfer.xferUnsignedShort(id);
            xfer.beginBlock();
            xfer.xferSnapshot(object);
            xfer.endBlock();
        }
        return;
    }

    static const KindOfType wallKind = KindOfMaskType::bitOf("WALK_ON_TOP_OF_WALL");
    Team* neutralTeam = nullptr;
    if (ThePlayerList != nullptr)
        if (Player* neutral = ThePlayerList->getNeutralPlayer())
            neutralTeam = neutral->getDefaultTeam();
    ObjectID highestLoaded = INVALID_ID;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t tocID = 0;
        xfer.xferUnsignedShort(tocID);
        const auto entry =
            std::find_if(m_objectTOC.begin(), m_objectTOC.end(), [tocID](const auto& e) { return e.second == tocID; });
        if (entry == m_objectTOC.end())
            throw SAVE_CODE_INVALID_DATA;
        const int32_t size = xfer.beginBlock();
        const ThingTemplate* thing =
            TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(entry->first) : nullptr;
        if (thing == nullptr) {
            xfer.skip(size); // a type since removed: its object drops out
            xfer.endBlock();
            continue;
        }
        // The new object's own id stays above every id loaded so far, so it never takes one.
        if (m_nextObjectID <= highestLoaded)
            m_nextObjectID = static_cast<ObjectID>(highestLoaded + 1);
        Object* object = TheThingFactory->createObject(thing, neutralTeam, 0);
        if (object == nullptr)
            throw SAVE_CODE_INVALID_DATA;
        xfer.xferSnapshot(object);
        highestLoaded = std::max(highestLoaded, object->getID());
        xfer.endBlock();
        // As the start registers the objects it makes: a loaded structure blocks its cells again
        // (the pathfinder's save holds no obstacle footprints), a wall piece joins the wall layer.
        if (TheAI != nullptr)
            if (Pathfinder* pathfinder = TheAI->getPathfinder()) {
                pathfinder->updateObstacleForObject(*object, true);
                if (object->hasKindOf(wallKind))
                    pathfinder->addWallPiece(*object);
            }
    }
    // Creation put each object at the head: restore the saved order.
    std::vector<Object*> order;
    for (Object* object = m_objectList; object != nullptr; object = object->getNextObject())
        order.push_back(object);
    for (Object* object : order)
        object->removeFromList(&m_objectList);
    for (Object* object : order)
        object->prependToList(&m_objectList);
}

void GameLogic::xferTriggerAreas(Xfer& xfer)
{
    uint32_t count = 0;
    for (PolygonTrigger* trigger = PolygonTrigger::getFirstPolygonTrigger(); trigger != nullptr;
         trigger = trigger->getNext())
        ++count;
    uint32_t saved = count;
    xfer.xferUnsignedInt(saved);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (PolygonTrigger* trigger = PolygonTrigger::getFirstPolygonTrigger(); trigger != nullptr;
             trigger = trigger->getNext()) {
            int32_t id = trigger->getID();
            xfer.xferInt(id);
            xfer.xferSnapshot(trigger);
        }
        return;
    }
    if (saved != count)
        throw SAVE_CODE_INVALID_DATA; // the save belongs to another map
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        xfer.xferInt(id);
        PolygonTrigger* trigger = PolygonTrigger::getPolygonTriggerByID(id);
        if (trigger == nullptr)
            throw SAVE_CODE_INVALID_DATA;
        xfer.xferSnapshot(trigger);
    }
    // The loaded areas may hold other water levels: the pathfinder classifies its cells again and,
    // as at the start of a game, then registers the obstacles, whose passes close the gaps too narrow
    // to pass beside each structure (classifying opens them again).
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder()) {
            pathfinder->classifyMap();
            for (Object* object = m_objectList; object != nullptr; object = object->getNextObject())
                pathfinder->updateObstacleForObject(*object, true);
        }
}

void GameLogic::xferOverrides(Xfer& xfer, uint32_t version)
{
    if (version >= 7) {
        xferKeyedEntries(
            xfer, m_buildableOverrides, [&xfer](int32_t value) { xfer.xferUser(&value, sizeof(value)); },
            [&xfer] {
                int32_t value = 0;
                xfer.xferUser(&value, sizeof(value));
                return value;
            });
    }
    if (version < 8)
        return;
    for (bool& flag : m_scriptFlags)
        xfer.xferBool(flag);
    xfer.xferInt(m_hulkLifetimeOverride);
    xferKeyedEntries(
        xfer, m_commandButtonOverrides,
        [&xfer](const CommandButton* button) {
            AsciiString name = button != nullptr ? button->getName() : AsciiString();
            xfer.xferAsciiString(name);
        },
        [&xfer]() -> const CommandButton* {
            AsciiString name;
            xfer.xferAsciiString(name);
            if (name.isEmpty())
                return nullptr;
            // A name no button has would silently empty the slot.
            const CommandButton* button = findLogicCommandButton(name);
            if (button == nullptr)
                throw SAVE_CODE_INVALID_DATA;
            return button;
        });
    // Each key is the slot's character (48 + slot) then the set's name: a slot outside 0..17 names
    // no slot of any set.
    if (xfer.mode() == XFER_MODE_LOAD)
        for (const auto& [key, button] : m_commandButtonOverrides)
            if (key.empty() || key[0] < '0' || key[0] >= '0' + CommandSet::SLOT_COUNT)
                throw SAVE_CODE_INVALID_DATA;
}

void GameLogic::xferHeapOrder(Xfer& xfer)
{
    if (xfer.mode() != XFER_MODE_LOAD) {
        std::map<const UpdateModule*, std::pair<ObjectID, int32_t>> places;
        for (const Object* object = m_objectList; object != nullptr; object = object->getNextObject()) {
            int32_t ordinal = 0;
            for (const UpdateModule* module : updateModulesOf(*object))
                places[module] = {object->getID(), ordinal++};
        }
        auto count = static_cast<uint32_t>(m_sleepyHeap.size());
        xfer.xferUnsignedInt(count);
        for (const UpdateModule* module : m_sleepyHeap.items()) {
            const auto found = places.find(module);
            ObjectID id = found != places.end() ? found->second.first : INVALID_ID;
            int32_t ordinal = found != places.end() ? found->second.second : -1;
            xfer.xferObjectID(id);
            xfer.xferInt(ordinal);
        }
        return;
    }
    m_savedHeapOrder.clear();
    uint32_t count = 0;
    xfer.xferUnsignedInt(count);
    for (uint32_t i = 0; i < count; ++i) {
        ObjectID id = INVALID_ID;
        int32_t ordinal = 0;
        xfer.xferObjectID(id);
        xfer.xferInt(ordinal);
        m_savedHeapOrder.emplace_back(id, ordinal);
    }
}

void GameLogic::loadPostProcess()
{
    ObjectID highest = INVALID_ID;
    for (const Object* object = m_objectList; object != nullptr; object = object->getNextObject())
        highest = std::max(highest, object->getID());
    m_nextObjectID = static_cast<ObjectID>(highest + 1);
    if (m_savedIDFloor > m_nextObjectID)
        m_nextObjectID = m_savedIDFloor;
    m_savedIDFloor = INVALID_ID;

    const uint32_t now = m_frame == 0 ? 1 : m_frame;
    std::map<std::pair<ObjectID, int32_t>, UpdateModule*> byPlace;
    for (Object* object = m_objectList; object != nullptr; object = object->getNextObject()) {
        int32_t ordinal = 0;
        for (UpdateModule* module : updateModulesOf(*object)) {
            if (module->friend_getNextCallFrameAndPhase() < 4)
                module->friend_setNextCallFrameAndPhase((std::min(now, MAX_WAKE_FRAME) << 2) |
                                                        static_cast<uint32_t>(module->getUpdatePhase() & 3));
            byPlace[{object->getID(), ordinal++}] = module;
        }
    }
    std::vector<UpdateModule*> savedOrder;
    for (const auto& place : m_savedHeapOrder)
        if (const auto found = byPlace.find(place); found != byPlace.end())
            savedOrder.push_back(found->second);
    m_savedHeapOrder.clear();
    // Saved modules first in their saved positions, then the others in list order; then heapified.
    rebuildSleepyHeap(savedOrder);

    // Runs once every block has loaded: the pathfinder's cells take the loaded reservations.
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->restoreReservations();
}

void GameLogic::applyLoadedRandomState()
{
    if (!m_loadedRandomPending)
        return;
    setLogicRandomState(m_loadedRandomState);
    m_loadedRandomPending = false;
}
