#pragma once
// Network: the engine subsystem that runs a network match in lockstep. Once per engine update, before
// the logic step, update() sends the local player's network messages for a frame run-ahead frames in
// the future, lets the connection manager exchange datagrams, and releases the current logic frame
// when every playing slot's commands for it are present and the frame clock allows it; the released
// commands of all players go to the command list in slot order. The engine steps the logic only
// while isFrameDataReady() holds.
//
// Everything around the match (frame counter, message stream, command list, setup, clock, the
// mismatch reactions) is reached through the LockstepHost. Main thread only.

#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Network/ReturnSnapshot.h"
#include "GameEngine/Network/Transport.h"

#include <array>
#include <cstdint>
#include <memory>

class ConnectionManager;
class GameMessage;
class LockstepHost;
class NetCommandMsg;
class NetPlayerReturnCommandMsg;
class NetRemovePlayerVoteCommandMsg;
class ReturnFeed;

// Where a returning player can be reached: family 4 (IPv4) or 6 (IPv6), else none.
struct ReturnEndpoint {
    uint8_t family = 0;
    std::array<uint8_t, 16> address{};
    uint16_t port = 0;
};

class Network final : public NetworkInterface {
public:
    enum State : int32_t { Idle = 0, Running = 1, Leaving = 2, Left = 3, Closed = 4, Streaming = 5 };

    static constexpr int32_t FRAME_WINDOW = 128;
    static constexpr int32_t MIN_RUN_AHEAD = 6;
    static constexpr int32_t INITIAL_RUN_AHEAD = 30;
    static constexpr int32_t INITIAL_FRAME_RATE = 30;
    // A run-ahead change is logged at most this often.
    static constexpr uint32_t RUN_AHEAD_LOG_INTERVAL_MS = 10'000;
    // Frames a remove vote counts for.
    static constexpr uint32_t REMOVE_VOTE_WINDOW = 3600;
    static constexpr int32_t MIN_REMOVE_VOTERS = 2;
    // Frames between a return command's execution frame + run-ahead and its return frame.
    static constexpr uint32_t RETURN_FRAME_MARGIN = 45;
    // A return must be sent this many frames (plus the run-ahead) before the window ends.
    static constexpr uint32_t RETURN_SEND_MARGIN = 105;
    // A streamed game runs unpaced while the feed holds more than this many frames beyond it.
    static constexpr uint32_t STREAM_LOOK_AHEAD = 8;
    // With at least this many the engine steps it back to back (catchUp), handing the main loop back
    // after each slice of CATCH_UP_SLICE_MS.
    static constexpr uint32_t STREAM_CATCH_UP_FRAMES = 20;
    static constexpr uint32_t CATCH_UP_SLICE_MS = 50;

    // The host is not owned and outlives the network.
    explicit Network(LockstepHost& host);
    ~Network() override;

    void init() override;
    void reset() override { init(); }
    void update() override;

    void liteUpdate() override;
    void setLocalAddress(uint32_t address, uint16_t port) override;
    bool isFrameDataReady() const override { return m_frameReady || m_state == Left; }
    void setupFromGameInfo(GameInfo* setup) override;
    int32_t getRunAhead() const override { return m_runAhead; }
    int32_t getFrameRate() const override { return m_frameRate; }
    int32_t getPacketArrivalCushion() override;
    void sendChat(const UnicodeString& text, uint8_t recipientMask) override;
    void sendDisconnectChat(const UnicodeString& text) override;
    void sendFile(const AsciiString& path, uint8_t recipientMask, uint16_t fileId) override;
    uint16_t sendFileAnnounce(const AsciiString& path, uint8_t recipientMask) override;
    int32_t getFileTransferProgress(int32_t slot, const AsciiString& path) override;
    bool areAllQueuesEmpty() const override;
    void quitGame() override;
    void voteForPlayerDisconnect(int32_t slot) override;
    bool voteToRemovePlayer(int32_t slot) override;
    bool isPacketRouter() const override;
    int32_t getPacketRouterSlot() const override;
    float getIncomingBytesPerSecond() const override;
    float getIncomingPacketsPerSecond() const override;
    float getOutgoingBytesPerSecond() const override;
    float getOutgoingPacketsPerSecond() const override;
    float getRejectedBytesPerSecond() const override;
    float getRejectedPacketsPerSecond() const override;
    void updateLoadProgress(int32_t percent) override;
    void loadProgressComplete() override;
    void sendTimeOutGameStart() override;
    int32_t getLocalPlayerSlot() const override;
    UnicodeString getPlayerName(int32_t slot) const override;
    int32_t getNumPlayers() const override;
    int32_t getAverageFPS() const override;
    int32_t getSlotAverageFPS(int32_t slot) const override;
    void attachTransport(Transport* transport) override;
    void setLockstepEvents(LockstepEvents* events) override;
    void initTransport() override;
    bool sawCRCMismatch() const override { return m_sawCRCMismatch; }
    void setSawCRCMismatch() override;
    bool isPlayerConnected(int32_t slot) const override;
    bool hasLeftGame() const override { return m_state == Left || m_state == Closed; }
    void notifyOthersOfCurrentFrame() override;
    void notifyOthersOfNewFrame(uint32_t frame) override;
    uint32_t getExecutionFrame() override;
    void setReturnWindow(uint32_t seconds) override;
    bool canPlayerReturn(int32_t slot) override;
    bool isStreaming() const override { return m_state == Streaming; }
    bool isSlotInStream(int32_t slot) const override
    {
        return slot >= 0 && slot <= 7 && (m_streamSlotMask & (1u << slot)) != 0;
    }
    void markSlotLeftStream(int32_t slot) override;
    // The disconnect counters of this match: episodes, disconnect votes recorded, players dropped.
    int32_t getDisconnectStallFrame() const override;
    int32_t getDisconnectCounterA() const override;
    int32_t getDisconnectCounterB() const override;

    // Remove votes. The mask of connected players that are not observers.
    uint8_t getActivePlayerMask() const;
    struct RemoveVoteCount {
        int32_t recent = 0;
        int32_t eligible = 0;
    };
    // Votes against the target still counting at the frame, among the voters of the mask.
    RemoveVoteCount countRemoveVotes(int target, uint32_t frame, uint8_t voters) const;
    void processRemoveVote(const NetRemovePlayerVoteCommandMsg& command);

    // Returning players. The return frame (0 when refused); `outCount` is the number of recent frames
    // the returning player gets replayed beyond its snapshot. `identity` is 32 bytes.
    uint32_t sendPlayerReturn(int32_t slot, const uint8_t* identity, uint16_t port, const ReturnEndpoint& endpoint,
                              uint32_t& outCount) override;
    void processPlayerReturn(const NetPlayerReturnCommandMsg& command);
    // After a live frame's hand-over: the snapshots of the returns whose return frame is the next one.
    void takeReturnSnapshots(uint32_t frame);
    // The 52 bytes of the slot's snapshot for its current return; false when none was taken.
    bool getReturnSnapshot(int32_t slot, uint8_t destination[ReturnSnapshot::BYTES]) const override;

    // Streamed frames: a joining peer plays the feed's frames until the start frame, then goes live.
    void beginStream(ReturnFeed* source) override;
    void setStreamStart(uint32_t startFrame, uint32_t frameCount, int32_t packetRouterSlot) override;
    void applyStreamSnapshot(const ReturnSnapshot& snapshot) override;
    bool isStreamFrameReady(uint32_t frame);
    bool isStreamBufferAhead() const;
    bool isCatchingUp() const override;
    int catchUp(const std::function<void()>& logicStep) override;
    // The catch-up rate: streamed frames per second of the host's clock, from the first streamed
    // frame until the logic came within STREAM_CATCH_UP_FRAMES of the feed (or went live before);
    // 0 until then. From there on the feed grows only as fast as the game it records.
    float getStreamedFramesPerSecond() const { return m_streamedFramesPerSecond; }
    uint32_t getStreamStartFrame() const { return m_streamStartFrame; }

    // The options initTransport opens the transport with (the "-netz" switches).
    void setTransportOptions(const TransportOptions& options) { m_transportOptions = options; }
    // Takes the local network messages out of the command list (first step of update).
    void processLocalMessages();
    // A command released with a frame that is not a game command.
    void processFrameCommand(const NetCommandMsg& command);
    // MSG_SELF_DESTRUCT for the player of "player<slot>", when there is one.
    void postSelfDestruct(int slot, bool flag);

    State getState() const { return m_state; }
    uint32_t getReturnWindowFrames() const { return m_returnWindowFrames; }
    int64_t getNextFrameTime() const { return m_nextFrameTime; }
    ConnectionManager* getConnectionManager() const { return m_connectionManager.get(); }

private:
    void teardown();
    // The run-ahead range of the match, and an engine-log line for a change of more than 2 frames
    // from the last one logged (at most one per RUN_AHEAD_LOG_INTERVAL_MS).
    void noteRunAhead();
    // Once per match that ran: datagrams, refusals, run-ahead range and worst round trip.
    void logMatchSummary();
    // A streamed frame handed over: times the catch-up from the first one to its end.
    void noteStreamProgress(uint32_t frame);
    void noteCatchUpEnd(uint32_t frame);
    // The frame announcements and the switch to Running, once per intake pass.
    void runFrameBookkeeping();
    void beginLeaving();
    // Whether the frame clock lets the current frame go now (and advances it when so).
    bool frameClockAllows();
    void handOverFrame(uint32_t frame);
    bool isObserverSlot(int slot) const;
    void clearRemoveVotes(int slot);
    float trafficStatistic(double (Transport::*statistic)() const) const;

    LockstepHost& m_host;
    std::unique_ptr<ConnectionManager> m_connectionManager;
    LockstepEvents* m_events = nullptr;
    int32_t m_lastIntakeFrame = 0;
    State m_state = Idle;
    int32_t m_runAhead = INITIAL_RUN_AHEAD;
    int32_t m_lowestRunAhead = INITIAL_RUN_AHEAD;
    int32_t m_highestRunAhead = INITIAL_RUN_AHEAD;
    int32_t m_loggedRunAhead = INITIAL_RUN_AHEAD;
    bool m_runAheadLogged = false;
    uint32_t m_runAheadLogTime = 0;
    // A match ran (frames went out) and its summary is not written yet.
    bool m_matchStarted = false;
    int32_t m_frameRate = INITIAL_FRAME_RATE;
    uint32_t m_executionFrame = 0;
    uint32_t m_lastAnnouncedFrame = 0;
    int64_t m_clockFrequency = 0;
    int64_t m_nextFrameTime = 0;
    bool m_frameReady = false;
    bool m_sawCRCMismatch = false;
    uint32_t m_returnWindowFrames = 9000;
    std::array<std::array<int32_t, 8>, 8> m_removeVotes{}; // [target][voter]: frame + 1 of the last vote
    ReturnFeed* m_streamSource = nullptr;
    // The first streamed frame and when it was handed over (the host's millisecond clock); where
    // and how long after that the catch-up ended.
    bool m_streamTimed = false;
    bool m_streamCaughtUp = false;
    uint32_t m_streamFirstFrame = 0;
    uint32_t m_streamFirstTime = 0;
    uint32_t m_caughtUpFrame = 0;
    uint32_t m_caughtUpMilliseconds = 0;
    float m_streamedFramesPerSecond = 0.0f;
    uint32_t m_streamStartFrame = 0;
    bool m_snapshotApplied = false;
    uint8_t m_streamSlotMask = 0;
    uint8_t m_streamDepartureMask = 0;
    std::array<uint32_t, 8> m_returnFrames{};
    std::array<ReturnSnapshot, 8> m_returnSnapshots{};
    uint8_t m_snapshotValidMask = 0;
    uint32_t m_localAddress = 0;
    TransportOptions m_transportOptions;
};

// A new network for the host, not yet initialised.
std::unique_ptr<Network> makeNetwork(LockstepHost& host);
