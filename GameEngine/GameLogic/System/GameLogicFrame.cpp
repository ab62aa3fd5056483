// The logic frame and the match state around it: pause, grace period, mode predicates, network
// load bookkeeping, script overrides and the timing record.
//
// Every peer and every replay run executes the frame's steps in the same order; the order is part of
// the simulation.

#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/System/LogicTimingReport.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <cstdio>

namespace {

// Times one phase of the frame into the timing record (nothing without a record). The phase ends
// also when the frame leaves it by an error.
class PhaseTimer {
public:
    // The clock is read only when a record exists, so a frame without timing pays for no clock
    // calls. The clock must outlive the timer, which keeps a reference to it.
    PhaseTimer(LogicTimingReport* report, LogicTimingReport::Phase phase, Os::Clock& clock)
        : m_report(report), m_phase(phase), m_clock(clock),
          m_started(report != nullptr ? clock.monotonicNanoseconds() : 0)
    {}
    ~PhaseTimer()
    {
        // Nanoseconds divided by 1e6 are milliseconds: a phase of 2,500,000 ns adds 2.5. The
        // subtraction is done on integers first, so a large clock value costs no precision.
        if (m_report != nullptr)
            m_report->addPhase(m_phase, static_cast<double>(m_clock.monotonicNanoseconds() - m_started) / 1e6);
    }
    // A copy would add the same phase to the record a second time when it is destroyed.
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    LogicTimingReport* m_report;
    LogicTimingReport::Phase m_phase;
    Os::Clock& m_clock;
    uint64_t m_started;
};

template <typename... Args>
void writeDiagnosticLine(const char* format, Args... args)
{
    char line[256];
    // snprintf cuts the text at 255 characters plus the terminator, so a line of 300 characters
    // loses its last 45.
    std::snprintf(line, sizeof(line), format, args...);
    writeLogLine(line);
}

const GlobalData* globalData()
{
    return TheWritableGlobalData;
}

bool hasDiagnosticLog()
{
    // True also implies that the global data exists, so a caller may read it afterwards without a
    // null check of its own.
    return globalData() != nullptr && !globalData()->diagnosticLogFile.empty();
}

// Modes that are not a match of their own: the shell map and none.
bool isCheckedMode(int32_t mode)
{
    return mode != GAME_SHELL && mode != GAME_NONE;
}

} // namespace

Os::Clock& GameLogic::clock() const
{
    // The timing phases and the load timeout both take their time from here, so a clock set in
    // m_clock drives both.
    return m_clock != nullptr ? *m_clock : Os::systemClock();
}

void GameLogic::update()
{
    // The old value is kept instead of assuming false: an update called inside another one leaves
    // the flag true for the outer call. The destructor restores it also when runFrame throws.
    const bool wasInUpdate = m_inUpdate;
    struct RestoreInUpdate {
        bool& flag;
        bool value;
        ~RestoreInUpdate() { flag = value; }
    } restore{m_inUpdate, wasInUpdate};
    m_inUpdate = true;
    // Must come before any simulation arithmetic, so the frame's float results do not depend on
    // what ran on this thread before.
    resetFloatingPointState();
    runFrame();
}

void GameLogic::runFrame()
{
    // What the interface counted on the main thread since the last step.
    if (TheStatsCollector != nullptr)
        TheStatsCollector->applyStagedNotes();
    if (ThePlayerList != nullptr)
        for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
            if (Player* player = ThePlayerList->getNthPlayer(i))
                player->applyStagedInterfaceNotes();
    // A pending start waits for the movie, but the rest of the frame still runs meanwhile. The
    // flag drops only after startNewGame returns, so a start that throws stays pending.
    if (m_newGamePending && !(TheLogicToClient != nullptr && TheLogicToClient->clientMoviePlaying())) {
        startNewGame(false);
        m_newGamePending = false;
    }
    if (TheLogicToClient != nullptr)
        TheLogicToClient->setClientFrame(m_frame);

    // Created on the first frame that qualifies and then kept across frames until
    // deleteLogicTimingReport drops it.
    if (m_timing == nullptr && hasDiagnosticLog() && isCheckedMode(m_gameMode))
        m_timing = std::make_unique<LogicTimingReport>();
    if (m_timing != nullptr)
        m_timing->beginTick();
    LogicTimingReport* const timing = m_timing.get();

    {
        PhaseTimer phase(timing, LogicTimingReport::SCRIPTS, clock());
        if (TheScriptEngine != nullptr)
            TheScriptEngine->update();
    }
    if (TheLogicToClient != nullptr)
        TheLogicToClient->onLogicFrame();

    // Frozen time is the scripts' own state, the camera's freeze included: the view is never asked,
    // so every peer, with or without a display, holds the same frames.
    const bool scriptsFrozen =
        TheScriptEngine != nullptr && (TheScriptEngine->isHeldByDebugWindow() || TheScriptEngine->isTimeFrozen() ||
                                       TheScriptEngine->holdsTimeForCameraMove());
    // A frozen frame ends here: its commands stay in the list and m_frame does not advance. The
    // scripts have already run above, so they can still end the freeze. A waiting
    // MSG_CLEAR_GAME_DATA lets the frame through, because commands are processed only further down
    // and a frozen match could not be left otherwise.
    if (scriptsFrozen) {
        if (TheCommandList == nullptr || !TheCommandList->hasType(MSG_CLEAR_GAME_DATA))
            return;
        if (TheScriptEngine != nullptr)
            TheScriptEngine->continueFromDebugWindow();
    }

    {
        PhaseTimer phase(timing, LogicTimingReport::TERRAIN, clock());
        if (TheTerrainLogic != nullptr)
            TheTerrainLogic->update();
    }
    // The CRC taken here covers the state after this frame's scripts and terrain but before its
    // commands and updates. Moving the call would change the values that peers and replays
    // compare.
    writeFrameDiagnostics();
    if (TheStatsCollector != nullptr)
        TheStatsCollector->update();
    // Runs while TheCommandList still holds the frame's commands: they are processed next and
    // cleared at the end of the tick.
    if (TheRecorder != nullptr)
        TheRecorder->update();
    {
        PhaseTimer phase(timing, LogicTimingReport::COMMANDS, clock());
        if (TheCommandList != nullptr)
            processCommandList(*TheCommandList);
    }
    {
        PhaseTimer phase(timing, LogicTimingReport::UPDATES, clock());
        updateSleepyModules();
    }
    {
        PhaseTimer phase(timing, LogicTimingReport::AI, clock());
        if (TheAI != nullptr)
            TheAI->update();
    }
    {
        PhaseTimer phase(timing, LogicTimingReport::BUILD, clock());
        if (TheBuildAssistant != nullptr)
            TheBuildAssistant->update();
    }
    {
        PhaseTimer phase(timing, LogicTimingReport::PARTITION, clock());
        if (ThePartitionManager != nullptr)
            ThePartitionManager->update();
    }
    {
        PhaseTimer phase(timing, LogicTimingReport::END_OF_TICK, clock());
        // Comes after the module, AI, build and partition updates, so objects they gave up for
        // destruction are handled in the same tick, before the victory conditions are judged.
        processDestroyList();
        // Without this the same commands would run again in the next frame.
        if (TheCommandList != nullptr)
            TheCommandList->reset();
        if (TheWeaponStore != nullptr)
            TheWeaponStore->update();
        if (TheLocomotorStore != nullptr)
            TheLocomotorStore->update();
        if (TheVictoryConditions != nullptr)
            TheVictoryConditions->update();
    }
    // The tick closes here, so the disabled checks, the CRC report and the state line below do not
    // count as simulation time.
    if (timing != nullptr)
        timing->endTick(m_frame);

    for (Object* object = m_objectList; object != nullptr; object = object->getNextObject())
        if (object->getDisabledFlags() != 0)
            object->checkDisabledStatus();

    // An end frame of 0 means no grace period. The start is announced on frame 1 and the end on
    // the end frame itself, the first frame on which hostile actions are no longer blocked.
    if (m_graceEndFrame != 0 && (m_frame == 1 || m_frame == m_graceEndFrame)) {
        const AsciiString label(m_frame == 1 ? "ORV:GracePeriodStart" : "ORV:GracePeriodEnded");
        // A missing label or client drops only the on-screen message; the log line below is
        // written regardless.
        if (TheGameText != nullptr && TheGameText->labelExists(label) && TheLogicToClient != nullptr) {
            // Whole minutes only: the division drops the rest, so an end frame two and a half
            // minutes in announces 2.
            if (m_frame == 1)
                TheLogicToClient->uiMessage(label, static_cast<int32_t>(m_graceEndFrame / FRAMES_PER_MINUTE));
            else
                TheLogicToClient->uiMessage(label);
        }
        writeDiagnosticLine("GRACE frame %u end %u", m_frame, m_graceEndFrame);
    }

    // This report shows the state at the end of the frame, after commands and updates, unlike the
    // periodic CRC of the same frame number. A setting of 0 switches it off, so frame 0 cannot be
    // chosen.
    if (const GlobalData* data = globalData(); data != nullptr && data->crcReportFrame != 0 &&
                                               static_cast<uint32_t>(data->crcReportFrame) == m_frame &&
                                               !data->crcReportFile.empty()) {
        if (writeCRCReport(data->crcReportFile.c_str()))
            writeLogLine("CRCREPORT written");
        else
            logFormat(LogCategory::Logic, LogLevel::Error, "CRC report '%s' could not be written",
                      data->crcReportFile.c_str());
    }

    // Frame 0 is excluded by hand because 0 is a multiple of every interval. In the line, -1
    // players or recorder means that the object does not exist.
    if (hasDiagnosticLog() && (m_frame == 1 || (m_frame != 0 && m_frame % STATE_LINE_INTERVAL == 0))) {
        const int32_t players = ThePlayerList != nullptr ? ThePlayerList->getPlayerCount() : -1;
        const int32_t recorder = TheRecorder != nullptr ? TheRecorder->getMode() : -1;
        // Diagnostics only: this machine's particle counts, read while the main thread waits.
        int32_t systems = 0;
        int32_t particles = 0;
        if (TheLogicToClient != nullptr)
            TheLogicToClient->clientParticleCounts(systems, particles);
        writeDiagnosticLine("STATE frame %u mode %d players %d objects %u recorder %d particles %d/%d", m_frame,
                            m_gameMode, players, getObjectCount(), recorder, systems, particles);
    }

    // While a start waits for its movie the frame number stands still, so the length of the movie
    // never shows in the frame count.
    if (!m_newGamePending)
        ++m_frame;
}

void GameLogic::writeFrameDiagnostics()
{
    if (!isCheckedMode(m_gameMode))
        return;
    bool computed = false;
    if (TheRecorder != nullptr) {
        // An interval below 1 switches the periodic CRC message off (reported once per logic).
        const int32_t interval = TheRecorder->isMultiplayer()
                                     ? (TheGameInfo != nullptr ? TheGameInfo->getCRCInterval() : 0)
                                     : TheRecorder->getReplayCRCInterval();
        // A network match without its setup also yields interval 0, but that is not a configured
        // value: it sends nothing and leaves the one-time warning unused.
        const bool networkWithoutSetup = TheRecorder->isMultiplayer() && TheGameInfo == nullptr;
        if (interval < 1 && !networkWithoutSetup) {
            if (!m_crcIntervalReported)
                logFormat(LogCategory::Logic, LogLevel::Warn, "CRC interval %d below 1: no periodic CRC messages",
                          interval);
            m_crcIntervalReported = true;
        } else if (interval >= 1 && m_frame % static_cast<uint32_t>(interval) == 0) {
            // Interval 100 hits frames 0, 100, 200 and so on. The value stays in m_lastLogicCRC,
            // where the log line and the desync report below read it.
            m_lastLogicCRC = getCRC();
            computed = true;
            if (TheMessageStream != nullptr) {
                GameMessage* message = TheMessageStream->newMessage(MSG_LOGIC_CRC);
                // The cast keeps the 32 bits, so a CRC above 0x7FFFFFFF travels as a negative
                // integer and must be cast back before it is compared or printed.
                message->pushInteger(static_cast<int32_t>(m_lastLogicCRC));
                message->pushBoolean(TheRecorder->getMode() == RecorderClass::PLAYBACK);
            }
        }
    }
    const GlobalData* data = globalData();
    if (data == nullptr)
        return;
    // Raised to at least 1, so a setting of 0 or less logs every frame instead of dividing by
    // zero.
    const uint32_t logInterval = static_cast<uint32_t>(std::max(data->crcLogInterval, 1));
    // Logging stops once this player has left the network game. A CRC already computed above is
    // reused, so the frame does not pay for it twice.
    if (!data->diagnosticLogFile.empty() && m_frame % logInterval == 0 &&
        !(TheNetwork != nullptr && TheNetwork->hasLeftGame()))
        writeDiagnosticLine("%u %08X", m_frame, computed ? m_lastLogicCRC : getCRC());
    if (data->aiStatsInterval > 0 && m_frame % static_cast<uint32_t>(data->aiStatsInterval) == 0 && TheAI != nullptr &&
        m_gameMode != GAME_SHELL && m_gameMode != GAME_NONE)
        TheAI->writeStatistics(m_frame);
    // Both ends are included: 100 to 102 dumps three frames. A negative end switches the dump off
    // and is tested before the cast, which would turn -1 into 4294967295.
    if (!data->diagnosticLogFile.empty() && data->deepCRCFirstFrame >= 0 &&
        m_frame >= static_cast<uint32_t>(data->deepCRCFirstFrame) && data->deepCRCLastFrame >= 0 &&
        m_frame <= static_cast<uint32_t>(data->deepCRCLastFrame)) {
        char dumpName[1024];
        // Each frame gets its own file beside the log: "crc.txt" at frame 120 gives
        // "crc.txt.f120.deep".
        std::snprintf(dumpName, sizeof(dumpName), "%s.f%u.deep", data->diagnosticLogFile.c_str(), m_frame);
        getCRC(CRC_RECALC, AsciiString(dumpName));
    }
    // The second value is the first with its lowest bit flipped, for example 0x1A and 0x1B, so the
    // two differ whatever the CRC is. The base is the last periodic CRC, which can stem from an
    // earlier frame.
    if (data->desyncReportFrame > 0 && static_cast<uint32_t>(data->desyncReportFrame) == m_frame) {
        // The desync test: a report as if two players had disagreed by one bit.
        const std::map<int32_t, uint32_t> reports{{0, m_lastLogicCRC}, {1, m_lastLogicCRC ^ 1u}};
        writeDesyncReport(reports, 2);
    }
}

// --- Match state ---

bool GameLogic::isSingleGameOrItsReplay() const
{
    if (m_gameMode == GAME_SINGLE_PLAYER)
        return true;
    // During playback the recorder knows the mode of the recorded match, which m_gameMode need not
    // show.
    return TheRecorder != nullptr && TheRecorder->getMode() == RecorderClass::PLAYBACK &&
           TheRecorder->getPlaybackGameMode() == GAME_SINGLE_PLAYER;
}

bool GameLogic::isStartWaitingForMovie() const
{
    // The same condition that holds back the start in runFrame; the two must change together.
    return m_newGamePending && TheLogicToClient != nullptr && TheLogicToClient->clientMoviePlaying();
}

void GameLogic::prepareForNewMap(bool keepObjectIDs)
{
    m_mapWidth = m_mapHeight = 64.0f;
    m_frame = 0;
    // Only the head pointer is dropped and no object is deleted, so the old objects must be
    // released before this call.
    m_objectList = nullptr;
    m_aiEventLog.clear();
    // The heap points at modules of the old objects, so it has to be emptied together with the
    // list.
    clearSleepyHeap();
    m_currentUpdateModule = nullptr;
    if (!keepObjectIDs)
        m_nextObjectID = static_cast<ObjectID>(1);
}

// --- Pause ---

void GameLogic::setGamePaused(bool paused, bool pauseMusic)
{
    // Pauses are not counted: two pauses in a row are undone by a single resume.
    if (paused == m_paused)
        return;
    m_paused = paused;
    // Bit 0 is the music: the mask is 0xF with it and 0xE without. The resume builds its mask from
    // its own argument, so both calls need the same pauseMusic or the music is left out of one of
    // them.
    const uint32_t mask = (pauseMusic ? 1u : 0u) | 0xEu;
    // The interface saves its input switch and cursor at the pause and restores them at the resume.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiSetGamePaused(paused);
    if (TheLogicAudioQueue != nullptr) {
        if (paused)
            TheLogicAudioQueue->pauseAudio(mask);
        else
            TheLogicAudioQueue->resumeAudio(mask);
    }
}

// --- Grace period ---

bool GameLogic::isHostileActionBlockedByGracePeriod(const Object* victim, const Object* source,
                                                    uint16_t sourcePlayerMask) const
{
    // With an end frame of 0 this is true on every frame, so no grace period blocks nothing.
    if (m_frame >= m_graceEndFrame || victim == nullptr || ThePlayerList == nullptr)
        return false;
    const Player* victimPlayer = victim->getControllingPlayer();
    if (victimPlayer == nullptr || victimPlayer->getDefaultTeam() == nullptr)
        return false;
    // The controlling player of the source decides when there is one; the player mask is used only
    // without it.
    const Player* sourcePlayer = source != nullptr ? source->getControllingPlayer() : nullptr;
    const int32_t count = ThePlayerList->getPlayerCount();
    for (int32_t index = 0; index < count; ++index) {
        const Player* player = ThePlayerList->getNthPlayer(index);
        if (player == nullptr || player == victimPlayer)
            continue;
        // Bit n of the mask stands for player n, so 0x0006 names players 1 and 2. The limit of 16
        // matches the width of the mask.
        const bool matches =
            sourcePlayer != nullptr ? sourcePlayer == player : index < 16 && (sourcePlayerMask & (1u << index)) != 0;
        // The relation is read from the attacker towards the victim's default team. One enemy
        // among the masked players is enough to block the action.
        if (matches && player->relationWithTeam(victimPlayer->getDefaultTeam()) == ENEMIES)
            return true;
    }
    return false;
}

// --- Network loading ---

uint32_t GameLogic::currentMilliseconds() const
{
    return static_cast<uint32_t>(clock().monotonicNanoseconds() / 1000u / 1000u);
}

void GameLogic::onNetworkLoadProgress(int32_t slot, int32_t percent)
{
    // Every report renews the slot's time, whatever the percentage, so a slow machine that keeps
    // reporting is not timed out.
    if (slot >= 0 && slot < NETWORK_SLOTS)
        m_slotProgressTime[slot] = currentMilliseconds();
    if (m_loadScreen != nullptr)
        m_loadScreen->setPlayerProgress(slot, percent);
}

void GameLogic::onNetworkLoadComplete(int32_t slot)
{
    // A repeated completion report changes neither the flag nor the time.
    if (slot >= 0 && slot < NETWORK_SLOTS && !m_slotLoaded[slot]) {
        m_slotLoaded[slot] = true;
        m_slotProgressTime[slot] = currentMilliseconds();
    }
}

void GameLogic::resetNetworkLoadTimes()
{
    if (TheNetwork == nullptr)
        return;
    const uint32_t now = currentMilliseconds();
    // The player count is capped at the size of the array before it is used as an index limit.
    const int32_t count = std::min(TheNetwork->getNumPlayers(), NETWORK_SLOTS);
    for (int32_t i = 0; i < count; ++i)
        m_slotProgressTime[i] = now;
}

void GameLogic::checkNetworkLoadTimeout()
{
    if (!isInMultiplayerGame() || TheNetwork == nullptr || m_stopWaitingForLoads || TheNetwork->isStreaming())
        return;
    const uint32_t now = currentMilliseconds();
    bool anyMissing = false;
    for (int32_t i = 0; i < NETWORK_SLOTS; ++i) {
        if (m_slotLoaded[i])
            continue;
        anyMissing = true;
        // One unfinished slot that reported recently keeps everybody waiting. With a limit of
        // 60,000 ms, a slot last heard at 10,000 holds the start until 70,000.
        if (m_slotProgressTime[i] + NETWORK_LOAD_TIMEOUT_MS > now)
            return; // still reporting
    }
    if (anyMissing) {
        logText(LogCategory::Logic, LogLevel::Warn,
                "game start: a player sent no load report for 60 s; the game starts without waiting for it");
        // From now on areNetworkLoadsDone answers true and this check returns at its first line,
        // so the warning appears once per wait.
        m_stopWaitingForLoads = true;
    }
}

bool GameLogic::areNetworkLoadsDone() const
{
    // The conditions under which checkNetworkLoadTimeout has nothing to time are those under which
    // nothing is waited for here; keep both lists alike.
    if (!isInMultiplayerGame() || TheNetwork == nullptr || m_stopWaitingForLoads || TheNetwork->isStreaming())
        return true;
    // Every entry of the array counts, so slots without a player must be marked loaded too, or the
    // start waits for the timeout.
    return std::all_of(std::begin(m_slotLoaded), std::end(m_slotLoaded), [](bool loaded) { return loaded; });
}

void GameLogic::abandonGameStart(const std::string& reason)
{
    logFormat(LogCategory::Logic, LogLevel::Error, "game start abandoned: %s", reason.c_str());
    m_lastStartFailure = reason;
    m_loadScreen.reset();
    showMouseCursor(true);
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->loading = false;
    m_loadingGame = false;
    // endGame reads this flag, shows the stored reason in a message box and clears it.
    m_startFailed = true;
    // The match is not torn down here: a network game leaves through the network, any other queues
    // the clear message, which also gets through a frame frozen by scripts.
    if (isInMultiplayerGame() && TheNetwork != nullptr)
        TheNetwork->quitGame();
    else if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
}

// --- Overrides ---

void GameLogic::setBuildableStatusOverride(const ThingTemplate* thing, int32_t value)
{
    // Keyed by name, not by pointer, because the save writes the key as text. A second override
    // for the same name replaces the first.
    if (thing != nullptr)
        m_buildableOverrides[thing->getName().str()] = value;
}

bool GameLogic::getBuildableStatusOverride(const ThingTemplate* thing, int32_t& value) const
{
    if (thing == nullptr)
        return false;
    const auto found = m_buildableOverrides.find(thing->getName().str());
    // Without an override the caller's value stays untouched, so it may hold a default.
    if (found == m_buildableOverrides.end())
        return false;
    value = found->second;
    return true;
}

namespace {

std::string commandButtonKey(const AsciiString& commandSetName, int32_t slot)
{
    // One character per slot keeps the keys distinct: slot 0 is '0', 10 is ':' and 17 is 'A', so
    // slot 10 of "Base" is ":Base". The save stores these keys, so changing the form breaks
    // existing saves.
    return static_cast<char>(48 + slot) + std::string(commandSetName.str());
}

} // namespace

void GameLogic::setCommandButtonOverride(const AsciiString& commandSetName, int32_t slot, const CommandButton* button)
{
    // The load refuses a key whose first character lies outside the slot range, so an override let
    // through here would make the save unreadable.
    if (slot < 0 || slot >= CommandSet::SLOT_COUNT)
        return;
    // A null button is stored on purpose: it empties the slot, while a missing entry means no
    // override.
    m_commandButtonOverrides[commandButtonKey(commandSetName, slot)] = button;
}

bool GameLogic::getCommandButtonOverride(const AsciiString& commandSetName, int32_t slot,
                                         const CommandButton*& button) const
{
    const auto found = m_commandButtonOverrides.find(commandButtonKey(commandSetName, slot));
    if (found == m_commandButtonOverrides.end())
        return false;
    // The result can be true with a null button, so callers must tell an emptied slot from a
    // missing override by the return value.
    button = found->second;
    return true;
}

// --- Logic timing ---

bool GameLogic::formatLogicTimingReport(std::string& phases, std::string& modules, std::string& peak) const
{
    return m_timing != nullptr && m_timing->format(phases, modules, peak);
}

void GameLogic::deleteLogicTimingReport()
{
    m_timing.reset();
}

// --- Game end ---

void GameLogic::endGame(bool showScoreScreen)
{
    // The mode becomes GAME_NONE further down, so ending a match that has already ended does
    // nothing.
    if (m_gameMode == GAME_NONE)
        return;
    m_ending = true;
    // Has to come before the reset, which clears the match the report is about.
    if (TheStatsCollector != nullptr)
        TheStatsCollector->writeFinalReport();
    if (TheScriptActions != nullptr)
        TheScriptActions->closeWindows(false);
    // The shell pushes the score screen when the client runs the request, after the reset below.
    const bool scoreScreen = m_gameMode != GAME_SHELL && showScoreScreen && TheLogicToClient != nullptr;
    if (scoreScreen)
        TheLogicToClient->uiShowScoreScreen();
    if (TheGameEngine != nullptr)
        TheGameEngine->reset();
    else
        reset();
    // The reset showed the shell's blank background; the score screen's own stays on top of it.
    if (scoreScreen)
        TheLogicToClient->uiRaiseScoreScreenBlank();
    m_gameMode = GAME_NONE;
    // A run started with a replay file quits when that replay ends instead of going back to the
    // shell.
    if (TheGameEngine != nullptr && globalData() != nullptr && !globalData()->replayFile.empty())
        TheGameEngine->setQuitting(true);
    if (TheLogicToClient != nullptr)
        TheLogicToClient->controlBarSetShown(false);
    closeWindows();
    showMouseCursor(true);
    // The loading background comes with the new-game start.
    m_ending = false;
    // Shown last, so the reset and closeWindows above cannot take the box down with the match's
    // windows. The flag is cleared first, so the next normal end shows no error.
    if (m_startFailed) {
        m_startFailed = false;
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiMessageBoxOk(AsciiString("GUI:Error"), AsciiString("GUI:ErrorStartingGame"),
                                             m_lastStartFailure);
    }
}

void GameLogic::closeWindows()
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiCloseGameWindows();
}
