/*
 * Records the commands of a running game into a replay file and feeds a file's commands back into
 * the command list at the frames they were recorded for. update() picks the direction by mode: a
 * new-game command opens a recording and a clear-game-data command closes it, while beginPlayback
 * opens a file, queues the new game and reads the first frame number. During playback the stream
 * stands just behind the frame number held in m_nextFrame, or before the next one while
 * m_waitingForData is set. Recording and playback share m_file and the setup, so both begin with
 * reset().
 */
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/CrashHandler.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace {

// The desync report file is written once per process run.
std::atomic<bool> desyncReportWritten{false};

uint32_t logicFrameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

int32_t logicGameMode()
{
    return TheGameLogic != nullptr ? TheGameLogic->getGameMode() : GAME_NONE;
}

// std::tm counts years from 1900 and months from 0, hence the additions: tm_year 100 and tm_mon 0
// become 2000 and 1. The clock has whole seconds only, so the milliseconds are 0.
ReplayStartDate localStartDate(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
            static_cast<uint16_t>(local.tm_wday),        static_cast<uint16_t>(local.tm_mday),
            static_cast<uint16_t>(local.tm_hour),        static_cast<uint16_t>(local.tm_min),
            static_cast<uint16_t>(local.tm_sec),         0};
}

// The path from the root, so a log read elsewhere finds the file; as given when that cannot be had.
std::string absolutePathText(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// The pointer belongs to the list and lasts no longer than it does.
const char* modListShown(const AsciiString& list)
{
    return list.isEmpty() ? "-" : list.str();
}

// A crash report names the replay being recorded or played back and keeps a copy of it; empty
// while none runs (also when the path is too long for the report).
void nameReplayForCrashReports(const std::string& enginePath)
{
    if (enginePath.empty() || !setCrashReplayPath(Os::diskPath(enginePath)))
        setCrashReplayPath({});
}

} // namespace

ReplayRecorder* theReplayRecorder()
{
    // Gives null both when no recorder is set and when the one set is of another class.
    return dynamic_cast<ReplayRecorder*>(TheRecorder);
}

ReplayRecorder::ReplayRecorder() : m_processId(static_cast<uint64_t>(getpid()))
{
    // Only the first recorder becomes the global one. A further instance can work beside it, and
    // the destructor clears the global pointer and the crash report's replay only for the instance
    // that holds it.
    if (TheRecorder == nullptr)
        TheRecorder = this;
    init();
}

ReplayRecorder::~ReplayRecorder()
{
    if (TheRecorder == this) {
        TheRecorder = nullptr;
        nameReplayForCrashReports({});
    }
}

int64_t ReplayRecorder::nowSeconds() const
{
    // An injected clock, when set, replaces the system time for every time stamp a recording
    // writes.
    return m_clockSeconds ? m_clockSeconds() : static_cast<int64_t>(std::time(nullptr));
}

// Puts the recorder back to idle without touching the replay named for crash reports, so
// constructing a second recorder leaves that name alone. m_playbackEnded and the CRC checker also
// stay as they are; a successful beginPlayback renews both.
void ReplayRecorder::init()
{
    m_mode = IDLE;
    m_file.reset();
    m_gameMode = GAME_NONE;
    m_recordingName.clear();
    m_live = m_liveFinished = m_waitingForData = false;
    m_nextFrame = -1;
    m_recordStart = -1;
    m_previousRecordFrame = 0;
    m_headerFrameCount = 0;
    m_headerFinished = false;
    m_replayGameInfo.closeAllSlots();
    m_replayGameInfo.reset();
    // A pending map goes before the current one, as it is the map of the game about to start.
    if (TheWritableGlobalData != nullptr)
        m_replayGameInfo.setMap(TheWritableGlobalData->pendingMapName.isEmpty()
                                    ? TheWritableGlobalData->mapName
                                    : TheWritableGlobalData->pendingMapName);
    m_replayGameInfo.setSeed(static_cast<int32_t>(getRandomSeed()));
}

// Drops whatever recording or playback runs, without patching an end time or frame count into its
// file; stopRecording does that.
void ReplayRecorder::reset()
{
    m_file.reset();
    m_recordingName.clear();
    nameReplayForCrashReports({});
    init();
}

// --- Names and places ---

AsciiString ReplayRecorder::runningReplayName() const
{
    // The base name is fixed, so a new recording replaces the last one. Processes that share a
    // folder are kept apart by a suffix: the process id (process 4711 gives "00000000_4711") or,
    // failing a record folder, the local test number ("00000000_local2").
    AsciiString name("00000000");
    if (TheWritableGlobalData == nullptr)
        return name;
    if (!TheWritableGlobalData->recordReplayFolder.empty())
        return AsciiString().format("%s_%lu", name.str(), static_cast<unsigned long>(m_processId));
    if (TheWritableGlobalData->localNetworkTestCount > 0)
        return AsciiString().format("%s_local%d", name.str(), TheWritableGlobalData->localNetworkTestCount);
    return name;
}

AsciiString ReplayRecorder::replayFolder() const
{
    const std::string userData =
        TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : std::string();
    // Joined without a separator, so the user data folder has to end with one. The result ends
    // with a slash, and callers append file names directly.
    return AsciiString((userData + "Replays/").c_str());
}

AsciiString ReplayRecorder::getRecordingPath() const
{
    // The mode alone is not enough: it stays RECORDING when the file could not be opened and after
    // stopRecording has closed it.
    if (m_mode != RECORDING || !m_file || m_recordingName.isEmpty())
        return AsciiString();
    AsciiString path = replayFolder();
    path += m_recordingName;
    return path;
}

std::string ReplayRecorder::replayPathFor(const AsciiString& fileName) const
{
    const std::string_view name(fileName.str(), static_cast<std::size_t>(fileName.getLength()));
    // A full path is taken as it is; anything else is looked for in the replay folder.
    if (Os::isRootedPath(name) || Os::hasDriveLetter(name))
        return std::string(name);
    return std::string(replayFolder().str()) + std::string(name);
}

// --- Recording ---

bool ReplayRecorder::isMultiplayer() const
{
    // In playback the replay's setup answers, since neither a network nor a skirmish setup need
    // exist: one slot with a player is enough.
    if (m_mode == PLAYBACK) {
        for (int slot = 0; slot < MAX_SLOTS; ++slot)
            if (const GameSlot* at = m_replayGameInfo.slotAt(slot); at != nullptr && at->hasPlayer())
                return true;
        return false;
    }
    // The running game's mode: a game that is not recorded leaves the recorder's own at none.
    const int32_t mode = TheGameLogic != nullptr ? TheGameLogic->getGameMode() : m_gameMode;
    if (mode == GAME_SINGLE_PLAYER || mode == GAME_SHELL)
        return false;
    // A skirmish setup counts as well, not only a network game.
    return TheNetwork != nullptr ||
           (TheGameStartServices != nullptr && TheGameStartServices->skirmishGameInfo() != nullptr);
}

void ReplayRecorder::startRecording(int32_t difficulty, int32_t gameMode, int32_t third, int32_t logicRate)
{
    // Has to come before the mode is set, because init() puts it back to IDLE. It also closes the
    // file of a recording still open.
    reset();
    m_mode = RECORDING;
    m_gameMode = gameMode;

    const AsciiString folder = replayFolder();
    Os::createFolders(folder.str());
    m_recordingName = runningReplayName();
    m_recordingName += replayExtension().str();
    const std::string path = std::string(folder.str()) + m_recordingName.str();
    // "wb" empties an existing file of that name, and unlike an append mode it lets the later
    // patches write inside the header.
    m_file = Os::openFileByPath(path, "wb");
    if (!m_file) {
        // The game goes on without a replay: m_file stays null, and the code that writes records
        // or patches does nothing then.
        logFormat(LogCategory::Logic, LogLevel::Warn, "replay %s could not be written: game not recorded",
                  path.c_str());
        return;
    }
    nameReplayForCrashReports(path);

    ReplayHeaderFront front;
    if (TheGameText != nullptr)
        front.replayName = TheGameText->lookUp("GUI:LastReplay");
    front.startDate = localStartDate(nowSeconds());
    front.versionText = m_buildTexts.versionText;
    front.buildTimeText = m_buildTexts.buildTimeText;
    front.versionNumber = m_buildTexts.versionNumber;
    if (TheWritableGlobalData != nullptr) {
        front.programCRC = TheWritableGlobalData->getProgramCRC();
        front.gameDataCRC = TheWritableGlobalData->getGameDataCRC();
    }
    // The fixed part must be in the file before the start time can be patched into it below.
    writeReplayHeaderFront(m_file.get(), front);

    GameInfo* setup = nullptr;
    int32_t localSlot = -1;
    GameInfo* skirmish = TheGameStartServices != nullptr ? TheGameStartServices->skirmishGameInfo() : nullptr;
    if (TheNetwork != nullptr) {
        setup = TheGameStartServices != nullptr ? TheGameStartServices->networkGameInfo() : nullptr;
        // The local player is the first slot whose address equals the setup's local address.
        // Without such a slot, or without a setup, the slot stays -1.
        for (int slot = 0; setup != nullptr && slot < MAX_SLOTS && localSlot < 0; ++slot)
            if (const GameSlot* at = setup->slotAt(slot); at != nullptr && at->getAddress() == setup->getLocalAddress())
                localSlot = slot;
    } else if (skirmish != nullptr) {
        setup = skirmish;
        // The smaller of the two intervals wins, so CRCs are never further apart than the default.
        // It is set before the setup text is formed, because playback takes its interval from that
        // text.
        setup->setCRCInterval(std::min(m_replayCRCInterval, DEFAULT_CRC_INTERVAL));
        localSlot = 0;
    } else {
        // Neither network nor skirmish: the recorder's own setup, filled by init() with map and
        // seed, describes the game, and there is no local slot.
        setup = &m_replayGameInfo;
        setup->setCRCInterval(std::min(m_replayCRCInterval, DEFAULT_CRC_INTERVAL));
    }
    const AsciiString setupText = formatGameInfoText(setup);

    const int64_t started = nowSeconds();
    // The patch restores the stream position, so the rest of the header follows directly behind
    // the front.
    patchReplayFile(m_file.get(), ReplayFormat::START_TIME_OFFSET, &started, sizeof(started));
    writeReplayHeaderRest(m_file.get(), setupText, localSlot, {difficulty, gameMode, third, logicRate});
    std::fflush(m_file.get());
}

void ReplayRecorder::writeMessage(const GameMessage& message)
{
    // The frame is the logic's current one; playback hands the command out when its own logic has
    // reached the same number.
    if (m_file)
        writeReplayRecord(m_file.get(), logicFrameNow(), message);
}

void ReplayRecorder::stopRecording()
{
    // Skipped when the file could not be opened; the cleanup below is needed either way.
    if (m_file) {
        const int64_t ended = nowSeconds();
        const uint32_t frame = logicFrameNow();
        // These two patches mark the file as finished: beginPlayback trusts the frame count only
        // when at least one of them is not zero.
        patchReplayFile(m_file.get(), ReplayFormat::END_TIME_OFFSET, &ended, sizeof(ended));
        patchReplayFile(m_file.get(), ReplayFormat::FRAME_COUNT_OFFSET, &frame, sizeof(frame));
        // Closing writes out what is still buffered, so it must come before the file is copied
        // below.
        m_file.reset();
    }
    nameReplayForCrashReports({});
    const AsciiString dumpBase = GameLogic::getDesyncReportBase();
    // After a desync the replay is also copied next to the desync report, under the report's base
    // name with ".rep". The recording name is cleared last because the copy still needs it.
    if (!dumpBase.isEmpty() && !m_recordingName.isEmpty()) {
        AsciiString copy = dumpBase;
        copy += ".rep";
        Os::copyFileOver(std::string(replayFolder().str()) + m_recordingName.str(), copy.str());
    }
    GameLogic::forgetDesyncReport();
    m_recordingName.clear();
}

void ReplayRecorder::markDesync()
{
    if (m_mode != RECORDING)
        return;
    const uint8_t flag = 1;
    // In this mode the file may still be null, which patchReplayFile ignores.
    patchReplayFile(m_file.get(), ReplayFormat::DESYNC_FLAG_OFFSET, &flag, 1);
}

void ReplayRecorder::markDisconnect(int32_t slot)
{
    // Slots 0 to 7 fill bytes 28 to 35, so slot 3 sets byte 31. A slot of 8 would overwrite the
    // start of the replay name at 36, hence the range check.
    if (m_mode != RECORDING || slot < 0 || slot >= ReplayFormat::SLOTS)
        return;
    const uint8_t flag = 1;
    patchReplayFile(m_file.get(), ReplayFormat::DISCONNECT_FLAGS_OFFSET + slot, &flag, 1);
}

void ReplayRecorder::recordCommandList()
{
    if (TheCommandList == nullptr)
        return;
    for (GameMessage* message = TheCommandList->getFirstMessage(); message != nullptr; message = message->next()) {
        const int32_t type = message->getType();
        if (type == MSG_NEW_GAME) {
            const int32_t mode = message->integerAt(0);
            // Story games, the shell and an empty mode are not recorded.
            if (mode == GAME_SINGLE_PLAYER || mode == GAME_SHELL || mode == GAME_NONE)
                continue;
            const int count = message->getArgumentCount();
            // Arguments a shorter message lacks get defaults: difficulty 1, and 0 for the third
            // value and the logic rate.
            startRecording(count >= 2 ? message->integerAt(1) : 1, mode, count >= 3 ? message->integerAt(2) : 0,
                           count >= 4 ? message->integerAt(3) : 0);
        } else if (type == MSG_CLEAR_GAME_DATA) {
            if (m_file) {
                // Written before the file is closed, so the clear command is the last record and
                // carries the same frame as the patched frame count.
                writeMessage(*message);
                stopRecording();
            }
            m_recordingName.clear();
        } else if (isRecordedMessageType(type) && m_file) {
            writeMessage(*message);
        }
    }
}

// --- Playback ---

Os::FileHandle ReplayRecorder::openReplayInfo(ReplayInfo& info, GameInfo& replaySetup)
{
    const std::string path = replayPathFor(info.fileName);
    Os::FileHandle file = Os::openFileByPath(path, "rb");
    if (info.openForPlayback)
        logFormat(LogCategory::Logic, LogLevel::Info, "REPLAY open %s: %s", path.c_str(), file ? "ok" : "FAILED");
    // One null covers both a missing file and an unreadable header; the handle closes the file by
    // itself.
    if (!file || !readReplayHeader(file.get(), info))
        return nullptr;
    // The setup is emptied first, so no slot of an earlier game survives beside those the text
    // describes.
    replaySetup.closeAllSlots();
    replaySetup.reset();
    replaySetup.enterSetup();
    if (!parseGameInfoText(&replaySetup, std::string_view(info.gameSetupText.str(),
                                                          static_cast<std::size_t>(info.gameSetupText.getLength()))))
        return nullptr;
    replaySetup.startGame(0);
    // The slot comes from the file and is checked before it is used as an index. The setup is
    // emptied again so that a refused file leaves no players in it.
    if (info.localSlot < -1 || info.localSlot >= MAX_SLOTS) {
        replaySetup.closeAllSlots();
        replaySetup.reset();
        return nullptr;
    }
    if (const GameSlot* local = replaySetup.slotAt(info.localSlot))
        replaySetup.setLocalAddress(local->getAddress());
    return file;
}

bool ReplayRecorder::readReplayInfo(ReplayInfo& info)
{
    if (!info.openForPlayback) {
        // A query: a stream and setup of its own, so a running recording or playback is untouched.
        ReplayGameInfo scratch;
        return openReplayInfo(info, scratch) != nullptr;
    }
    // Replaces the recorder's stream: whatever was open is closed, and after a failure none is
    // left.
    m_file = openReplayInfo(info, m_replayGameInfo);
    return m_file != nullptr;
}

bool ReplayRecorder::startPlayback(const std::string& fileName)
{
    // The running game has to end before beginPlayback resets the recorder and queues the replay's
    // new game.
    if (TheGameLogic != nullptr && TheGameLogic->getGameMode() != GAME_NONE)
        TheGameLogic->endGame(true);
    return beginPlayback(fileName, false);
}

bool ReplayRecorder::beginPlayback(const std::string& fileName, bool live)
{
    reset();
    m_mode = PLAYBACK;
    m_playbackEnded = false;
    m_live = live;
    m_liveFinished = false;
    m_waitingForData = false;
    // setLiveProgress only ever raises this count, and reset() does not clear it, so the count of
    // an earlier live replay must go here.
    m_liveFramesAvailable = 0;

    ReplayInfo info;
    info.fileName = AsciiString(fileName.c_str());
    info.openForPlayback = true;
    ReplayGameStart start;
    // The four start values follow the local slot directly, so they are read right after the
    // header, and only if it was read.
    if (!readReplayInfo(info) || !readReplayGameStart(m_file.get(), start)) {
        // A failed start leaves nothing half done: the next game is recorded as usual.
        reset();
        return false;
    }

    const AsciiString replayMods = replayModListOf(info.gameSetupText);
    const AsciiString loadedMods =
        TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->mountedModList() : AsciiString();
    // Different mods are only logged; the playback still starts.
    if (!modListsMatch(replayMods.str(), loadedMods.str()))
        logFormat(LogCategory::Logic, LogLevel::Warn, "REPLAY mods %s loaded %s", modListShown(replayMods),
                  modListShown(loadedMods));

    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->pendingMapName = m_replayGameInfo.getMap();
    m_crcChecker = std::make_unique<ReplayCRCChecker>(info.localSlot);
    // The interval comes from the replay, as its CRCs can only be compared with local ones taken
    // at the same distance.
    m_replayCRCInterval = m_replayGameInfo.getCRCInterval();
    m_gameMode = start.gameMode;
    // The stopped recording patched its frame count (and end time); a file still being written, or
    // left behind by a program that ended while recording, has neither.
    m_headerFrameCount = info.frameCount;
    // A live file never counts as finished here, so isFrameInReach does not hold its frames
    // against a count that is still growing.
    m_headerFinished = !live && (info.frameCount != 0 || info.endTime != 0);

    if (TheMessageStream != nullptr) {
        // The same order recordCommandList reads, but with GAME_REPLAY as the mode; the recorded
        // mode stays in m_gameMode. A logic rate of 0 is left out, which stands for none given.
        GameMessage* newGame = TheMessageStream->newMessage(MSG_NEW_GAME);
        newGame->pushInteger(GAME_REPLAY);
        newGame->pushInteger(start.difficulty);
        newGame->pushInteger(start.third);
        if (start.logicRate != 0)
            newGame->pushInteger(start.logicRate);
    }
    // After the new game: a file without a usable record queues its clear after the game it ends.
    readNextFrame();
    // The commands lead to the same game only if the random numbers start from the recorded seed.
    seedRandom(static_cast<uint32_t>(m_replayGameInfo.getSeed()));
    m_playbackFileName = info.fileName;
    nameReplayForCrashReports(replayPathFor(info.fileName));
    return true;
}

bool ReplayRecorder::startLivePlayback(const std::string& fileName)
{
    if (TheGameLogic != nullptr && TheGameLogic->getGameMode() != GAME_NONE)
        TheGameLogic->endGame(true);
    return beginPlayback(fileName, true);
}

void ReplayRecorder::setLiveProgress(uint32_t frames, bool finished)
{
    if (!m_live)
        return;
    // Reports may arrive late or twice, so the count never falls: 120 followed by 90 stays 120.
    // The finished mark, once set, is not taken back either.
    m_liveFramesAvailable = std::max(m_liveFramesAvailable, frames);
    if (finished)
        m_liveFinished = true;
}

bool ReplayRecorder::isLiveBehind() const
{
    const int32_t mode = logicGameMode();
    // Strictly more than LIVE_BEHIND_FRAMES behind the writer; at exactly that distance it is
    // still false.
    return m_live && m_mode == PLAYBACK && mode != GAME_SHELL && mode != GAME_NONE &&
           logicFrameNow() + LIVE_BEHIND_FRAMES < m_liveFramesAvailable;
}

bool ReplayRecorder::isLiveWaiting()
{
    const int32_t mode = logicGameMode();
    if (!m_live || m_liveFinished || m_mode != PLAYBACK || mode == GAME_SHELL || mode == GAME_NONE)
        return false;
    // While the playback's new game is pending, the logic's frame is still the last one of what ran
    // before (a shell's frame 900, say), which says nothing of the writer's count (0 frames at the
    // start): the pending game is never held. From the game's frame 0 on, a frame is held while it
    // is at or past the writer's count or its records are not all written.
    if (TheGameLogic != nullptr && TheGameLogic->isNewGamePending())
        return false;
    // With 30 frames available, frames 0 to 29 may run and frame 30 is held. The file is searched
    // only when the count alone does not hold the frame already.
    return logicFrameNow() >= m_liveFramesAvailable || !liveFrameComplete();
}

// Reads ahead through the records of the current frame without playing them, then puts the stream
// back. At frame 10, a record of frame 10 followed by the number 12 means complete; the same
// record followed by the end of the file does not.
bool ReplayRecorder::liveFrameComplete()
{
    std::FILE* file = m_file.get();
    if (file == nullptr)
        return true;
    const long position = std::ftell(file);
    const int64_t now = logicFrameNow();
    bool complete = true;
    // While waiting the stream stands before the next frame number; else after it.
    int64_t frame = m_waitingForData ? -1 : m_nextFrame;
    for (;;) {
        if (frame < 0) {
            uint32_t value = 0;
            // Counted in bytes, so a frame number of which only two of four bytes have arrived is
            // told from a whole one.
            const std::size_t got = std::fread(&value, 1, sizeof(value), file);
            // Nothing more written: more records of this frame may follow, whatever frame the
            // writer reports (its report may run ahead of its bytes). Only a later frame's record
            // or the writer's end shows the frame complete.
            if (got < sizeof(value)) {
                complete = false;
                break;
            }
            frame = value;
        }
        // A record of another frame shows that the writer has left this one. That holds on the
        // first pass too, when the pending record belongs to a later frame.
        if (frame != now)
            break;
        const ReplayRecordRead read = readReplayRecord(file);
        delete read.message;
        if (read.outcome == ReplayRecordRead::CUT || read.outcome == ReplayRecordRead::NONE) {
            complete = false;
            break;
        }
        if (read.outcome == ReplayRecordRead::BAD_RUNS)
            break; // the frame's update ends the playback
        frame = -1;
    }
    // Running into the end leaves a mark on the stream. Mark and position must both be restored,
    // because playbackCommandList reads the same bytes again.
    std::clearerr(file);
    std::fseek(file, position, SEEK_SET);
    return complete;
}

// Closes the file but leaves the mode at PLAYBACK, so update() keeps going to playbackCommandList,
// which finds no file and plays nothing more.
void ReplayRecorder::endPlayback()
{
    m_nextFrame = -1;
    m_live = false;
    m_waitingForData = false;
    m_file.reset();
    m_recordingName.clear();
    nameReplayForCrashReports({});
    // A runner gets only the flag and no clear command; otherwise the game is ended through the
    // message stream.
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->runnerMode)
        m_playbackEnded = true;
    else if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
}

void ReplayRecorder::endOnBadRecord(uint32_t frame, const char* reason)
{
    // The offset is that of the record's frame number, so the damaged place can be found in the
    // file.
    logFormat(LogCategory::Logic, LogLevel::Error, "REPLAY bad record at offset %ld frame %u: %s: playback ends",
              m_recordStart, frame, reason);
    // A runner reports the failed playback unless an earlier failure (a desync) was reported.
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->runnerMode && processExitCode() == 0)
        setProcessExitCode(Automation::ReplayFailedExitCode);
    endPlayback();
}

bool ReplayRecorder::isFrameInReach(uint32_t frame, std::string& reason) const
{
    // m_nextFrame is a signed 32-bit value in which negative means no record; a larger frame would
    // turn negative there and look like none.
    if (frame > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        reason = "beyond the frames a game counts";
        return false;
    }
    // A frame equal to the count is valid: the closing clear command is recorded at the very frame
    // stopRecording patches in.
    if (m_headerFinished && frame > m_headerFrameCount) {
        reason = "beyond the file's frame count " + std::to_string(m_headerFrameCount);
        return false;
    }
    // Also in a finished file: its frame count may be the damaged field.
    if (frame > m_previousRecordFrame && frame - m_previousRecordFrame > MAX_RECORD_GAP) {
        reason = "more than " + std::to_string(MAX_RECORD_GAP) + " frames after frame " +
                 std::to_string(m_previousRecordFrame);
        return false;
    }
    return true;
}

void ReplayRecorder::readNextFrame()
{
    std::FILE* file = m_file.get();
    if (file == nullptr)
        return;
    // Kept so that an incomplete record can be read again from its frame number, and for the error
    // log. It is -1 when the position cannot be had, and then nothing is retried.
    m_recordStart = std::ftell(file);
    uint32_t frame = 0;
    if (std::fread(&frame, sizeof(frame), 1, file) == 1) {
        std::string reason;
        if (!isFrameInReach(frame, reason)) {
            endOnBadRecord(frame, reason.c_str());
            return;
        }
        m_nextFrame = static_cast<int32_t>(frame);
        m_previousRecordFrame = frame;
        return;
    }
    // Even part of a frame number may have been consumed, so a live file goes back to the start of
    // the record and tries again on a later update. In any other file this is the normal end.
    if (m_live && !m_liveFinished && m_recordStart >= 0) {
        std::clearerr(file);
        std::fseek(file, m_recordStart, SEEK_SET);
        m_nextFrame = -1;
        m_waitingForData = true;
        return;
    }
    endPlayback();
}

bool ReplayRecorder::readMessage()
{
    const ReplayRecordRead read = readReplayRecord(m_file.get());
    if (read.outcome != ReplayRecordRead::WHOLE && m_live && !m_liveFinished && m_recordStart >= 0) {
        // The writer has not finished this record: read it again once more has arrived.
        delete read.message;
        std::clearerr(m_file.get());
        // Back to the frame number and not just to the type, because the retry begins with
        // readNextFrame.
        std::fseek(m_file.get(), m_recordStart, SEEK_SET);
        m_nextFrame = -1;
        m_waitingForData = true;
        return false;
    }
    if (read.outcome == ReplayRecordRead::BAD_RUNS) {
        endOnBadRecord(static_cast<uint32_t>(m_nextFrame), "runs of more than 255 arguments");
        return false;
    }
    // The command list takes over the message. Types outside the network range come back as null;
    // deleting null does nothing, and the playback goes on.
    if (read.message != nullptr && TheCommandList != nullptr)
        TheCommandList->pushBack(read.message);
    else
        delete read.message;
    return true;
}

void ReplayRecorder::playbackCommandList()
{
    // During playback the replay gives the commands, so those issued locally are removed, except
    // the logic CRCs that handleCRCMessage needs. This runs before the file's commands are added,
    // which would otherwise be removed too, and also when the file is already closed.
    if (TheCommandList != nullptr) {
        GameMessage* message = TheCommandList->getFirstMessage();
        while (message != nullptr) {
            // Fetched first, as the message may be gone afterwards.
            GameMessage* next = message->next();
            if (isRecordedMessageType(message->getType()) && message->getType() != MSG_LOGIC_CRC)
                delete message;
            message = next;
        }
    }
    if (!m_file)
        return;
    if (m_waitingForData) {
        // Cleared for the attempt: readNextFrame sets it again if there is still nothing to read,
        // and closes the file if the playback ends.
        m_waitingForData = false;
        readNextFrame();
        if (m_waitingForData || !m_file)
            return;
    }
    // 64 bits signed hold both the unsigned logic frame and the signed m_nextFrame, so the
    // comparisons below need no casts.
    const int64_t now = logicFrameNow();
    // Before the replayed game starts the logic's frame is not the replay's.
    const bool gameRuns =
        logicGameMode() != GAME_NONE && !(TheCommandList != nullptr && TheCommandList->hasType(MSG_NEW_GAME));
    // Such a record could never come due and would stall the playback: with the logic at frame 50,
    // a record of frame 40 ends it.
    if (m_nextFrame >= 0 && m_nextFrame < now && gameRuns) {
        endOnBadRecord(static_cast<uint32_t>(m_nextFrame), ("behind frame " + std::to_string(now)).c_str());
        return;
    }
    if (m_nextFrame < 0 || m_nextFrame != now)
        return;
    // Hands out all records of this frame, as several commands may share one. readNextFrame sets
    // m_nextFrame to -1 when it has to wait or the file ends, which also leaves the loop.
    while (!m_waitingForData && m_file) {
        if (!readMessage())
            return;
        readNextFrame();
        if (m_nextFrame != now)
            break;
    }
}

void ReplayRecorder::update()
{
    // An idle recorder goes the recording way too; there the new-game command is noticed that
    // starts a recording.
    if (m_mode == PLAYBACK)
        playbackCommandList();
    else
        recordCommandList();
}

bool ReplayRecorder::isGameRunning()
{
    return TheGameLogic != nullptr && TheGameLogic->isInGame() && !TheGameLogic->isInShellGame();
}

// --- Desync detection ---

void ReplayRecorder::handleCRCMessage(uint32_t crc, int32_t playerIndex, bool fromPlayback)
{
    // No checker exists until a playback has started, so CRCs of other games are ignored.
    if (m_crcChecker == nullptr)
        return;
    // With fromPlayback set, the CRC is one the running logic has just produced and is queued;
    // without it, it comes from the replay and is compared.
    if (fromPlayback) {
        m_crcChecker->addLocalCRC(crc, logicFrameNow());
        return;
    }
    const int32_t slot = m_crcChecker->getRecordingSlot();
    // Only CRCs of the player who made the recording are compared: for slot 3 the name must be
    // "player3". With slot -1, or when the player is not found, the CRC is compared whoever sent
    // it.
    if (slot >= 0 && ThePlayerList != nullptr) {
        if (const Player* player = ThePlayerList->getNthPlayer(playerIndex);
            player != nullptr && player->getPlayerName() != AsciiString().format("player%d", slot))
            return;
    }
    // Called even when its result is ignored below, because the checker also needs these CRCs to
    // align the two sequences.
    const ReplayCRCChecker::Comparison comparison = m_crcChecker->compare(crc);
    if (logicFrameNow() > 0 && !comparison.matched && !m_crcChecker->isDesyncReported())
        reportDesync(crc, comparison.localCRC);
}

void ReplayRecorder::reportDesync(uint32_t replayCRC, uint32_t localCRC)
{
    // Set first, so each playback reports at most one desync, however many CRCs differ afterwards.
    m_crcChecker->setDesyncReported();
    const uint32_t frame = logicFrameNow();
    logFormat(LogCategory::Logic, LogLevel::Error, "DESYNC frame %d replay %08X now %08X", static_cast<int32_t>(frame),
              replayCRC, localCRC);
    // endOnBadRecord leaves a code that is already set, so a bad record found later does not hide
    // the desync.
    setProcessExitCode(2);
    // exchange returns the old value, so only the first desync of the process gets past here.
    // Without a logic the flag is not touched, and a later desync can still write the report.
    if (TheGameLogic == nullptr || desyncReportWritten.exchange(true))
        return;
    const std::string name = "DesyncReport-" + std::to_string(frame) + ".txt";
    std::string path = name;
    // Tried in the working folder first, then in the user data folder; an empty path afterwards
    // means both failed.
    if (!TheGameLogic->writeCRCReport(path.c_str())) {
        path = (TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : std::string()) + name;
        if (!TheGameLogic->writeCRCReport(path.c_str()))
            path.clear();
    }
    if (path.empty())
        logFormat(LogCategory::Logic, LogLevel::Error, "desync report %s could not be written", name.c_str());
    else
        logFormat(LogCategory::Logic, LogLevel::Info, "desync report written to %s", absolutePathText(path).c_str());
}

// --- Queries ---

bool ReplayRecorder::readReplayModList(const AsciiString& fileName, AsciiString& modList)
{
    ReplayInfo info;
    info.fileName = fileName;
    // openForPlayback stays false, so this is a query that leaves m_file alone. On failure modList
    // keeps its old value.
    if (!readReplayInfo(info))
        return false;
    modList = replayModListOf(info.gameSetupText);
    return true;
}

bool ReplayRecorder::isOtherBuild(const AsciiString& fileName)
{
    ReplayInfo info;
    info.fileName = fileName;
    // Read like a playback's open (logged), on a stream and setup of the query's own.
    ReplayGameInfo scratch;
    // Only switches the log line on: openReplayInfo is called directly, since readReplayInfo would
    // replace the recorder's stream with this flag set.
    info.openForPlayback = true;
    Os::FileHandle file = openReplayInfo(info, scratch);
    // A replay that cannot be read counts as not from another build, so false does not prove that
    // the file is usable.
    if (!file || TheWritableGlobalData == nullptr)
        return false;
    // The two CRCs alone decide; version number and build texts are not compared.
    return info.programCRC != TheWritableGlobalData->getProgramCRC() ||
           info.gameDataCRC != TheWritableGlobalData->getGameDataCRC();
}
