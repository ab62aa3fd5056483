#pragma once
// The replay recorder (TheRecorder). Every game but single-player games and the shell map is
// recorded: the new-game message opens the running replay and writes its header, every command of
// the network range the logic executes becomes a record, and clearing the game's data finishes the
// file. Playback starts a replay-mode game from the stored setup and seed, hands the stored commands
// to the logic at their frames while destroying the user's own, and compares the replay's logic CRCs
// with the running logic's; the first mismatch is logged and reported. A live playback follows a
// file another part of the program is still writing and waits at its temporary end.
//
// It reads the logic (frame, game mode, game end, desync reports), the command list, the message
// stream, the player list, the global data (folders, checks, switches), the start services' setups
// and the archive file system's mod list through their slots.
//
// update and handleCRCMessage run inside the logic step; everything else on the main thread between
// logic steps.

#include "GameEngine/Common/Automation.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/GameLogic/Recorder/ReplayCRCChecker.h"
#include "GameEngine/GameLogic/Recorder/ReplayFile.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Platform/Os/NativeFiles.h"

#include <functional>
#include <memory>
#include <string>

class ReplayRecorder final : public SubsystemInterface, public RecorderClass, public ReplayControl {
public:
    static constexpr int32_t IDLE = 2;
    // Frames between CRC messages of a single-player game or replay until a playback sets it.
    static constexpr int32_t DEFAULT_CRC_INTERVAL = 100;
    // A live playback runs without the frame timer while this many frames behind its writer.
    static constexpr uint32_t LIVE_BEHIND_FRAMES = 60;
    // Frames a record may lie after the one before: an hour at the logic rate. A recording holds at
    // least the logic's CRC messages every few seconds, so anything later is a damaged record.
    static constexpr uint32_t MAX_RECORD_GAP = 108'000;

    // The build texts the header carries (the program and data checks come from the global data).
    struct BuildTexts {
        UnicodeString versionText;
        UnicodeString buildTimeText;
        uint32_t versionNumber = 0;
    };

    // Fills TheRecorder where it is empty; the destructor clears it when it points here.
    ReplayRecorder();
    ~ReplayRecorder() override;

    // --- Subsystem ---
    void init() override;
    void reset() override;
    // Recording and idle: the command list's new-game, clear and network messages; playback: the
    // user's commands destroyed and the replay's commands of this frame appended.
    void update() override;

    // --- What the logic asks ---
    int32_t getMode() const override { return m_mode; }
    bool isMultiplayer() const override;
    int32_t getReplayCRCInterval() const override { return m_replayCRCInterval; }
    int32_t getPlaybackGameMode() const override { return m_gameMode; }
    void handleCRCMessage(uint32_t crc, int32_t playerIndex, bool fromPlayback) override;
    void markPlaybackFinished() override { m_playbackEnded = true; }

    // --- Automation ---
    bool isGameRunning() override;
    bool startPlayback(const std::string& file) override;
    bool isPlaybackRunning() override { return m_mode == PLAYBACK && !m_playbackEnded; }

    // --- Recording ---
    void startRecording(int32_t difficulty, int32_t gameMode, int32_t third, int32_t logicRate);
    void stopRecording() override;
    void writeMessage(const GameMessage& message);
    void markDesync();
    void markDisconnect(int32_t slot);

    // --- Playback ---
    // With info.openForPlayback the file stays open after the local slot and the recorder's replay
    // setup holds the replay's; without it the recorder's file and setup are not touched.
    bool readReplayInfo(ReplayInfo& info);
    bool startLivePlayback(const std::string& file);
    void setLiveProgress(uint32_t frames, bool finished);
    bool isLiveBehind() const;
    // A live playback runs and has not reached its end.
    bool isLivePlaybackRunning() const { return m_live && m_mode == PLAYBACK && !m_playbackEnded; }
    // Also while the records of the current frame are not all in the file yet: the logic never runs
    // a frame whose commands are still being written.
    bool isLiveWaiting();

    // --- Queries ---
    AsciiString runningReplayName() const;
    AsciiString replayFolder() const;
    static AsciiString replayExtension() { return AsciiString(".rep"); }
    AsciiString getPlaybackFileName() const { return m_mode == PLAYBACK ? m_playbackFileName : AsciiString(); }
    AsciiString getCurrentReplayFilename() const override { return getPlaybackFileName(); }
    bool playbackFile(const AsciiString& fileName) override { return startPlayback(fileName.str()); }
    // The file being written; empty when none.
    AsciiString getRecordingPath() const;
    // The mod list of a replay's setup; false when the header cannot be read.
    bool readReplayModList(const AsciiString& fileName, AsciiString& modList);
    // True when the replay's program or game data check differs from this program's.
    bool isOtherBuild(const AsciiString& fileName);
    GameInfo* getReplayGameInfo() { return &m_replayGameInfo; }
    bool isPlaybackEnded() const { return m_playbackEnded; }
    int32_t getNextFrame() const { return m_nextFrame; }

    // --- Set-up ---
    void setBuildTexts(BuildTexts texts) { m_buildTexts = std::move(texts); }
    // Seconds since 1970 (the system clock unless a test sets one).
    void setClockSeconds(std::function<int64_t()> clock) { m_clockSeconds = std::move(clock); }
    void setProcessId(uint64_t id) { m_processId = id; }

private:
    // The header is read into `info` from a stream of the caller's; `replaySetup` receives the setup.
    Os::FileHandle openReplayInfo(ReplayInfo& info, GameInfo& replaySetup);
    std::string replayPathFor(const AsciiString& fileName) const;
    // Opens the replay and queues its game; a failure returns the recorder to idle.
    bool beginPlayback(const std::string& fileName, bool live);
    // Live: reads ahead over the current frame's records and returns to where the stream stood;
    // complete once a later frame's record has begun after them.
    bool liveFrameComplete();
    // The next record's frame; at the end: a live file waits, else the playback ends.
    void readNextFrame();
    void endPlayback();
    // Logs the record (its offset and frame) and ends the playback; a runner's exit code tells.
    void endOnBadRecord(uint32_t frame, const char* reason);
    // False, with the reason, for a record frame the playback would step an empty game for long to
    // reach: beyond a finished file's frame count, or more than MAX_RECORD_GAP after the record before.
    // (Records come at least every CRC interval, so the gap also guards a damaged frame count.)
    bool isFrameInReach(uint32_t frame, std::string& reason) const;
    // Reads one record at the current position and appends its message to the command list; false
    // when the playback waits for the rest of a live record or ended on a bad record.
    bool readMessage();
    void recordCommandList();
    void playbackCommandList();
    void reportDesync(uint32_t replayCRC, uint32_t localCRC);
    int64_t nowSeconds() const;

    int32_t m_mode = IDLE;
    Os::FileHandle m_file;
    AsciiString m_recordingName;
    AsciiString m_playbackFileName;
    ReplayGameInfo m_replayGameInfo;
    int32_t m_gameMode = 6;
    int32_t m_nextFrame = -1;
    bool m_playbackEnded = false;
    bool m_live = false;
    bool m_liveFinished = false;
    bool m_waitingForData = false;
    uint32_t m_liveFramesAvailable = 0;
    // Offset of the latest record read (its frame number); -1 before the first.
    long m_recordStart = -1;
    uint32_t m_previousRecordFrame = 0;
    uint32_t m_headerFrameCount = 0;
    bool m_headerFinished = false;
    std::unique_ptr<ReplayCRCChecker> m_crcChecker;
    int32_t m_replayCRCInterval = DEFAULT_CRC_INTERVAL;

    BuildTexts m_buildTexts;
    std::function<int64_t()> m_clockSeconds;
    uint64_t m_processId = 0;
};

// TheRecorder as the replay recorder; null when there is none or it is another kind.
ReplayRecorder* theReplayRecorder();
