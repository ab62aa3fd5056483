// The script engine's save block ("CHUNK_ScriptEngine"), version 8:
//   version byte; sequential scripts (unsigned 16 count, then the first script of each slot, a
//   SequentialScript record); counters (unsigned 16 n,
//   n records {int32 value, name, bool timer} for indexes 0..n-1, int32 number in use); flags (the
//   same with {bool value, name}); attack priority sets (unsigned 16 n, n set records, int32
//   number in use); end-of-game and close-window countdowns (int32 each); named objects (unsigned
//   16 n, n pairs {name, object id}); bool named objects to rebuild; fade (int32 kind, three
//   floats, four int32 frame counts); finished movies (name list); speech and sound clocks (two
//   name-and-frame lists); shell events of the frame (name list); triggered, midway and finished
//   special powers and built upgrades (each unsigned 16 count 16, then 16 name-and-object lists);
//   sciences gained (unsigned 16 count 16, then 16 science vectors); topple directions
//   (name-and-position list); wind (six floats, int16 frames, int16 version); int32 global
//   difficulty; bool time frozen; from version 2 the named reveals (unsigned 16 n, n records {name,
//   waypoint, float radius, player}) and the object-type lists (unsigned 16 n, n records); from 3
//   bool difficulty bonuses; from 4 the music track; from 5 bool victim choice at normal
//   difficulty; from 6 the clocks the client's effects are answered from (unsigned 32 frame the
//   scripted camera moves until, movie clocks and music plays as name-and-value lists) and the
//   units the condition evaluator watches for an emptying (list of {object id, unsigned 32 frame,
//   int32 count}, the count not negative); from 7 the camera's time freeze (bool a script froze time
//   for the move under way, bool the last update was held for it; an older block loads with the
//   freeze off and the camera clock as saved); from 8 the scripts queued behind each slot's first
//   (per slot of the sequential-script row, in its order: unsigned 16 count, then the records; an
//   older block loads with empty queues).
// Each small list is version byte 1, unsigned 16 count, entries.
//
// A load reads into a fresh engine and takes its state only when the whole block was valid, so a
// refused load leaves the engine as it was. Refusals: counts above 256 or a number in use outside
// 1..256, a per-player count other than 16, a named-object id that names no object, a value outside
// its range (fade kind, difficulty, wind frames, a held update without a freeze), a sequential
// script whose team id names no team, a table or list of this engine that is not empty, and a
// repeated object-type list name: XFER_STATUS_BAD_VALUE. A sequential script whose name names no
// script of the map (the map's scripts changed) is dropped with an engine-log line. A loaded fade
// that is off restarts the new map's fade-in.
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <memory>

namespace {

constexpr XferVersion SMALL_LIST_VERSION = 1;

void xferListHeader(Xfer& xfer, uint16_t& count)
{
    XferVersion version = SMALL_LIST_VERSION;
    xfer.xferVersion(version, SMALL_LIST_VERSION);
    xfer.xferUnsignedShort(count);
}

// Saves or loads a vector through `entry` (called for every element; on load on a new element).
template <typename T, typename Entry>
void xferSmallList(Xfer& xfer, std::vector<T>& values, Entry entry)
{
    uint16_t count = static_cast<uint16_t>(values.size());
    xferListHeader(xfer, count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        if (!values.empty())
            throw XFER_STATUS_BAD_VALUE;
        for (uint16_t i = 0; i < count; ++i) {
            T value{};
            entry(value);
            values.push_back(value);
        }
        return;
    }
    for (T& value : values)
        entry(value);
}

void xferNames(Xfer& xfer, std::vector<AsciiString>& names)
{
    xferSmallList(xfer, names, [&](AsciiString& name) { xfer.xferAsciiString(name); });
}

void xferNamesAndFrames(Xfer& xfer, std::vector<GameScriptEngine::NameAndValue>& entries)
{
    xferSmallList(xfer, entries, [&](GameScriptEngine::NameAndValue& entry) {
        xfer.xferAsciiString(entry.name);
        xfer.xferUnsignedInt(entry.value);
    });
}

// A count that must lie in 0..limit.
void checkCount(int64_t count, int64_t limit)
{
    if (count < 0 || count > limit)
        throw XFER_STATUS_BAD_VALUE;
}

// A number of records in use: 1..limit (record 0 is always there).
void checkInUse(int32_t used, int32_t limit)
{
    if (used < 1 || used > limit)
        throw XFER_STATUS_BAD_VALUE;
}

void xferPlayerCount(Xfer& xfer)
{
    uint16_t players = GameScriptEngine::MAX_PLAYERS;
    xfer.xferUnsignedShort(players);
    if (players != GameScriptEngine::MAX_PLAYERS)
        throw XFER_STATUS_BAD_VALUE;
}

} // namespace

void GameScriptEngine::xferNoticeLists(Xfer& xfer, NoticeLists& lists)
{
    xferPlayerCount(xfer);
    for (auto& list : lists)
        xferSmallList(xfer, list, [&](NameAndValue& entry) {
            xfer.xferAsciiString(entry.name);
            ObjectID id = static_cast<ObjectID>(entry.value);
            xfer.xferObjectID(id);
            entry.value = static_cast<uint32_t>(id);
        });
}

void GameScriptEngine::xfer(Xfer& xfer)
{
    if (xfer.mode() != XFER_MODE_LOAD) {
        xferState(xfer);
        return;
    }
    // The lists a load fills must be empty (the save-game load resets the game first).
    bool listsEmpty = m_finishedMovies.empty() && m_speechClocks.empty() && m_soundClocks.empty() &&
                      m_shellEventsThisFrame.empty() && m_toppleDirections.empty() && m_namedReveals.empty() &&
                      m_objectTypeLists.empty() && m_sequentialScripts.empty();
    for (const NoticeLists* lists : {&m_startedPowers, &m_midwayPowers, &m_finishedPowers, &m_builtUpgrades})
        for (const auto& list : *lists)
            listsEmpty = listsEmpty && list.empty();
    if (!listsEmpty)
        throw XFER_STATUS_BAD_VALUE;
    auto loaded = std::make_unique<GameScriptEngine>();
    loaded->m_difficultyBonusesEnabled = true;
    loaded->m_musicTrack = m_musicTrack; // kept by a block older than version 4
    loaded->xferState(xfer);
    takeSavedState(*loaded);
}

void GameScriptEngine::takeSavedState(GameScriptEngine& loaded)
{
    m_counters = loaded.m_counters;
    m_numCounters = loaded.m_numCounters;
    m_flags = loaded.m_flags;
    m_numFlags = loaded.m_numFlags;
    m_prioritySets = loaded.m_prioritySets;
    m_numPrioritySets = loaded.m_numPrioritySets;
    m_endGameTimer = loaded.m_endGameTimer;
    m_closeWindowTimer = loaded.m_closeWindowTimer;
    m_namedObjects = std::move(loaded.m_namedObjects);
    m_rebuildNamedObjects = loaded.m_rebuildNamedObjects;
    m_fade = loaded.m_fade;
    m_finishedMovies = std::move(loaded.m_finishedMovies);
    m_speechClocks = std::move(loaded.m_speechClocks);
    m_soundClocks = std::move(loaded.m_soundClocks);
    m_shellEventsThisFrame = std::move(loaded.m_shellEventsThisFrame);
    m_startedPowers = std::move(loaded.m_startedPowers);
    m_midwayPowers = std::move(loaded.m_midwayPowers);
    m_finishedPowers = std::move(loaded.m_finishedPowers);
    m_builtUpgrades = std::move(loaded.m_builtUpgrades);
    m_gainedSciences = std::move(loaded.m_gainedSciences);
    m_toppleDirections = std::move(loaded.m_toppleDirections);
    m_wind = loaded.m_wind;
    m_globalDifficulty = loaded.m_globalDifficulty;
    m_timeFrozen = loaded.m_timeFrozen;
    m_namedReveals = std::move(loaded.m_namedReveals);
    m_objectTypeLists = std::move(loaded.m_objectTypeLists);
    m_difficultyBonusesEnabled = loaded.m_difficultyBonusesEnabled;
    m_musicTrack = loaded.m_musicTrack;
    m_victimUsesNormalDifficulty = loaded.m_victimUsesNormalDifficulty;
    m_cameraMovementEnd = loaded.m_cameraMovementEnd;
    m_cameraFreezesTime = loaded.m_cameraFreezesTime;
    m_cameraHoldsUpdate = loaded.m_cameraHoldsUpdate;
    m_movieClocks = std::move(loaded.m_movieClocks);
    m_musicPlays = std::move(loaded.m_musicPlays);
    // Slots whose every record was dropped are not kept.
    for (SequentialSlot& slot : loaded.m_sequentialScripts)
        if (!slot.empty())
            m_sequentialScripts.push_back(std::move(slot));
    if (auto* conditions = dynamic_cast<ScriptConditions*>(TheScriptConditions))
        conditions->setTransportRecords(loaded.m_loadedTransportRecords);
}

void GameScriptEngine::xferClocksAndWatches(Xfer& xfer)
{
    xfer.xferUnsignedInt(m_cameraMovementEnd);
    const auto nameAndValue = [&xfer](NameAndValue& entry) {
        xfer.xferAsciiString(entry.name);
        xfer.xferUnsignedInt(entry.value);
    };
    xferSmallList(xfer, m_movieClocks, nameAndValue);
    xferSmallList(xfer, m_musicPlays, nameAndValue);
    // The units the evaluator watches for an emptying.
    if (xfer.mode() != XFER_MODE_LOAD) {
        const auto* conditions = dynamic_cast<const ScriptConditions*>(TheScriptConditions);
        m_loadedTransportRecords =
            conditions != nullptr ? conditions->transportRecords() : std::vector<ScriptConditions::TransportRecord>();
        if (m_loadedTransportRecords.size() > UINT16_MAX)
            m_loadedTransportRecords.resize(UINT16_MAX);
    } else {
        m_loadedTransportRecords.clear();
    }
    xferSmallList(xfer, m_loadedTransportRecords, [&xfer](ScriptConditions::TransportRecord& record) {
        xfer.xferObjectID(record.objectID);
        xfer.xferUnsignedInt(record.frameNumber);
        xfer.xferInt(record.unitCount);
        if (record.unitCount < 0)
            throw XFER_STATUS_BAD_VALUE;
    });
    if (xfer.mode() != XFER_MODE_LOAD)
        m_loadedTransportRecords.clear();
}

void GameScriptEngine::xferState(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);

    xferSequentialSlots(xfer);

    uint16_t count = static_cast<uint16_t>(m_numCounters);
    xfer.xferUnsignedShort(count);
    checkCount(count, MAX_COUNTERS);
    for (uint16_t i = 0; i < count; ++i) {
        Counter& counter = m_counters[i];
        xfer.xferInt(counter.value);
        xfer.xferAsciiString(counter.name);
        xfer.xferBool(counter.countsDown);
    }
    xfer.xferInt(m_numCounters);
    checkInUse(m_numCounters, MAX_COUNTERS);

    count = static_cast<uint16_t>(m_numFlags);
    xfer.xferUnsignedShort(count);
    checkCount(count, MAX_FLAGS);
    for (uint16_t i = 0; i < count; ++i) {
        Flag& flag = m_flags[i];
        xfer.xferBool(flag.value);
        xfer.xferAsciiString(flag.name);
    }
    xfer.xferInt(m_numFlags);
    checkInUse(m_numFlags, MAX_FLAGS);

    count = static_cast<uint16_t>(m_numPrioritySets);
    xfer.xferUnsignedShort(count);
    checkCount(count, MAX_ATTACK_PRIORITY_SETS);
    for (uint16_t i = 0; i < count; ++i)
        m_prioritySets[i].xfer(xfer);
    xfer.xferInt(m_numPrioritySets);
    checkInUse(m_numPrioritySets, MAX_ATTACK_PRIORITY_SETS);

    xfer.xferInt(m_endGameTimer);
    xfer.xferInt(m_closeWindowTimer);

    count = static_cast<uint16_t>(m_namedObjects.size());
    xfer.xferUnsignedShort(count);
    if (loading) {
        m_namedObjects.clear();
        for (uint16_t i = 0; i < count; ++i) {
            NamedObject entry;
            xfer.xferAsciiString(entry.name);
            xfer.xferObjectID(entry.id);
            if (entry.id != INVALID_ID) {
                entry.identity = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(entry.id) : nullptr;
                if (entry.identity == nullptr)
                    throw XFER_STATUS_BAD_VALUE;
            }
            m_namedObjects.push_back(entry);
        }
    } else {
        for (NamedObject& entry : m_namedObjects) {
            xfer.xferAsciiString(entry.name);
            xfer.xferObjectID(entry.id);
        }
    }
    xfer.xferBool(m_rebuildNamedObjects);

    xfer.xferUser(&m_fade.type, 4);
    checkCount(m_fade.type, FADE_MULTIPLY);
    xfer.xferReal(m_fade.minimum);
    xfer.xferReal(m_fade.maximum);
    xfer.xferReal(m_fade.current);
    xfer.xferInt(m_fade.frame);
    xfer.xferInt(m_fade.increaseFrames);
    xfer.xferInt(m_fade.holdFrames);
    xfer.xferInt(m_fade.decreaseFrames);

    xferNames(xfer, m_finishedMovies);
    xferNamesAndFrames(xfer, m_speechClocks);
    xferNamesAndFrames(xfer, m_soundClocks);
    xferNames(xfer, m_shellEventsThisFrame);
    xferNoticeLists(xfer, m_startedPowers);
    xferNoticeLists(xfer, m_midwayPowers);
    xferNoticeLists(xfer, m_finishedPowers);
    xferNoticeLists(xfer, m_builtUpgrades);
    xferPlayerCount(xfer);
    for (ScienceVec& sciences : m_gainedSciences)
        xfer.xferScienceVector(sciences);
    xferSmallList(xfer, m_toppleDirections, [&](NameAndPosition& entry) {
        xfer.xferAsciiString(entry.name);
        xfer.xferCoord3D(entry.position);
    });

    xfer.xferReal(m_wind.direction);
    xfer.xferReal(m_wind.sine);
    xfer.xferReal(m_wind.cosine);
    xfer.xferReal(m_wind.swayAmount);
    xfer.xferReal(m_wind.leanAmount);
    xfer.xferReal(m_wind.swayRandomness);
    xfer.xferShort(m_wind.swayFrames);
    xfer.xferShort(m_wind.version);
    if (m_wind.swayFrames < 1)
        throw XFER_STATUS_BAD_VALUE;

    xfer.xferUser(&m_globalDifficulty, 4);
    checkCount(m_globalDifficulty, 2);
    xfer.xferBool(m_timeFrozen);

    if (version >= 2) {
        count = static_cast<uint16_t>(m_namedReveals.size());
        xfer.xferUnsignedShort(count);
        if (loading && !m_namedReveals.empty())
            throw XFER_STATUS_BAD_VALUE;
        for (uint16_t i = 0; i < count; ++i) {
            NamedReveal reveal = loading ? NamedReveal{} : m_namedReveals[i];
            xfer.xferAsciiString(reveal.revealName);
            xfer.xferAsciiString(reveal.waypointName);
            xfer.xferReal(reveal.radius);
            xfer.xferAsciiString(reveal.playerName);
            if (loading)
                m_namedReveals.push_back(reveal);
        }

        count = static_cast<uint16_t>(m_objectTypeLists.size());
        xfer.xferUnsignedShort(count);
        if (loading && !m_objectTypeLists.empty())
            throw XFER_STATUS_BAD_VALUE;
        for (uint16_t i = 0; i < count; ++i) {
            if (!loading) {
                m_objectTypeLists[i]->xfer(xfer);
                continue;
            }
            auto list = std::make_unique<ObjectTypes>();
            list->xfer(xfer);
            if (getObjectTypeList(list->getListName()) != nullptr)
                throw XFER_STATUS_BAD_VALUE;
            m_objectTypeLists.push_back(std::move(list));
        }
    }
    if (version >= 3)
        xfer.xferBool(m_difficultyBonusesEnabled);
    if (version >= 4)
        xfer.xferAsciiString(m_musicTrack);
    if (version >= 5)
        xfer.xferBool(m_victimUsesNormalDifficulty);
    if (version >= 6)
        xferClocksAndWatches(xfer);
    if (version >= 7) {
        xfer.xferBool(m_cameraFreezesTime);
        xfer.xferBool(m_cameraHoldsUpdate);
        if (m_cameraHoldsUpdate && !m_cameraFreezesTime)
            throw XFER_STATUS_BAD_VALUE;
    }
    if (version >= 8)
        xferQueuedSequentialScripts(xfer);

    if (loading && m_fade.type == FADE_NONE)
        startNewMapFade();
}

void GameScriptEngine::addLoadedSequentialScript(SequentialSlot& slot, std::unique_ptr<SequentialScript> loaded)
{
    if (loaded->teamId != 0 && sequentialTeam(*loaded) == nullptr)
        throw XFER_STATUS_BAD_VALUE;
    loaded->script = findScript(loaded->loadedScriptName);
    if (loaded->script == nullptr) {
        logFormat(LogCategory::Engine, LogLevel::Warn,
                  "scripts: a saved sequential script names the script '%s', which the map does not have; dropped",
                  loaded->loadedScriptName.str());
        return;
    }
    loaded->loadedScriptName.clear();
    slot.push_back(std::move(loaded));
}

void GameScriptEngine::xferSequentialSlots(Xfer& xfer)
{
    // A u16 count cannot say more: slots beyond it are not saved (a map never has that many owners).
    uint16_t count = static_cast<uint16_t>(std::min<std::size_t>(m_sequentialScripts.size(), UINT16_MAX));
    xfer.xferUnsignedShort(count);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (uint16_t i = 0; i < count; ++i)
            m_sequentialScripts[i].front()->xfer(xfer);
        return;
    }
    if (!m_sequentialScripts.empty())
        throw XFER_STATUS_BAD_VALUE;
    // Records are read one by one: a count larger than the block fails at the block's end, before
    // it makes more than one record. A slot keeps its place while empty so that the queued rows of
    // version 8 find their slot.
    for (uint16_t i = 0; i < count; ++i) {
        auto loaded = std::make_unique<SequentialScript>();
        loaded->xfer(xfer);
        m_sequentialScripts.emplace_back();
        addLoadedSequentialScript(m_sequentialScripts.back(), std::move(loaded));
    }
}

void GameScriptEngine::xferQueuedSequentialScripts(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    const std::size_t slots = std::min<std::size_t>(m_sequentialScripts.size(), UINT16_MAX);
    for (std::size_t i = 0; i < slots; ++i) {
        SequentialSlot& slot = m_sequentialScripts[i];
        uint16_t count = loading ? 0 : static_cast<uint16_t>(std::min<std::size_t>(slot.size() - 1, UINT16_MAX));
        xfer.xferUnsignedShort(count);
        for (uint16_t j = 0; j < count; ++j) {
            if (!loading) {
                slot[j + 1u]->xfer(xfer);
                continue;
            }
            auto loaded = std::make_unique<SequentialScript>();
            loaded->xfer(xfer);
            addLoadedSequentialScript(slot, std::move(loaded));
        }
    }
}

void GameScriptEngine::loadPostProcess()
{
    // The objects take the loaded bonus switch when they become active; the music starts again.
    if (m_musicTrack.isEmpty() || TheLogicAudioQueue == nullptr)
        return;
    AudioEventRTS track(m_musicTrack);
    if (ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() != nullptr)
        track.setPlayerIndex(ThePlayerList->getLocalPlayer()->getPlayerIndex());
    TheLogicAudioQueue->addAudioEvent(track);
}
