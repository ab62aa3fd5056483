#pragma once
// The engine room of one network match: the datagram transport, a connection per other human slot,
// a frame store per playing slot, and the packet router star. It sends the local commands (through
// the router, which relays them to the slots of their relay mask), receives and checks everything
// that arrives, acknowledges and relays, answers whether a frame's commands are complete and hands a
// frame's commands over in slot order.
//
// Received commands are outside data: a command is taken only from its issuer's address or the
// router's, never with the local slot as issuer, and frame-bound commands only for frames the
// stores can hold (up to FRAME_WINDOW_AHEAD frames ahead of the current one).
//
// Main thread only.
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Network/Connection.h"
#include "GameEngine/Network/FrameData.h"
#include "GameEngine/Network/FrameMetrics.h"
#include "GameEngine/Network/NetCommandList.h"
#include "GameEngine/Network/ReturnSnapshot.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class DisconnectManager;
class LockstepEvents;
class NetCommandWrapperList;
class NetPlayerReturnCommandMsg;
class NetworkInterface;
class LockstepHost;
class Transport;
struct TransportOptions;

// The mask bit of a slot 0..7.
constexpr uint8_t slotBit(int slot)
{
    return uint8_t(1u << slot);
}

class ConnectionManager {
public:
    static constexpr int SLOTS = 8;
    static constexpr uint32_t RECENT_IDS = 128;
    static constexpr uint32_t KEEP_ALIVE_SPACING_MS = 1000;
    // Frames ahead of the current one a frame-bound command may name: the store's ring holds
    // FRAMES_TO_KEEP behind, the current frame and this many ahead.
    static constexpr uint32_t FRAME_WINDOW_AHEAD = FRAME_DATA_LENGTH - FRAMES_TO_KEEP - 1;
    static constexpr int MIN_RUN_AHEAD = 6;
    static constexpr int MAX_RUN_AHEAD = 64;
    // The return window a new manager has, in frames (300 s at 30 frames a second).
    static constexpr uint32_t DEFAULT_RETURN_WINDOW_FRAMES = 9000;

    enum RemoveResult : int { REMOVED = 0, REMOVED_LOCAL = 1, ROUTER_CHANGED = 2, BAD_SLOT = 3 };

    // The host is not owned; events default to the process's lockstep events.
    explicit ConnectionManager(LockstepHost& host, LockstepEvents* events = nullptr);
    ~ConnectionManager();
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    void init();
    // Connections, users, stores, sessions and the router order from the host's setup records.
    void setupFromGameInfo();
    // Takes ownership, destroying the previous transport.
    void attachTransport(std::unique_ptr<Transport> transport);
    // Hands the transport back (the connections lose it): a new match on the same sockets, with the
    // sessions and their keys going on.
    std::unique_ptr<Transport> detachTransport();
    Transport* getTransport() const { return m_transport.get(); }
    // Opens a transport of its own on the local port (see setLocalPort); false when it cannot.
    bool openTransport(uint32_t localIPv4, const TransportOptions& options);
    void setEvents(LockstepEvents* events);
    LockstepEvents& events() const { return *m_events; }
    // The network whose execution frame new frame-bound commands of the disconnect handling use; without
    // one they use the logic frame + run-ahead.
    void setNetwork(NetworkInterface* network) { m_network = network; }
    uint32_t nextExecutionFrame();

    // One network update: receive, intake, keep-alives, send passes, flush.
    void update(bool full);
    void setLocalPort(uint16_t port) { m_localPort = port; }
    void setRunAhead(int frames) { m_runAhead = frames; }

    // Sending.
    void sendGameCommand(NetGameCommandMsg* command, uint32_t frame); // takes the caller's reference
    void sendLocalLeave(uint32_t frame);
    void sendFrameInfo(uint32_t frame);
    void requestFrameResend(int slot, uint32_t frame);
    void sendChat(const UnicodeString& text, uint8_t recipientMask, uint32_t frame);
    void sendDisconnectChat(const UnicodeString& text);
    void sendLoadProgress(uint8_t percent);
    void sendLoadComplete();
    void sendTimeOutGameStart();
    void sendDisconnectFrame(uint32_t frame);
    void sendDisconnectScreenOff(uint32_t frame);
    // Tells every peer the local player goes, sends what is queued and drops every peer.
    void disconnectLocalPlayer();
    void sendCommand(NetCommandMsg* command, uint8_t mask);
    void sendCommandDirect(NetCommandMsg* command, uint8_t mask);
    // Fills the issuer (and a fresh id when the type needs one), sends and releases the creator's reference.
    void sendNew(NetCommandMsg* command, uint8_t mask, bool direct);
    uint8_t allButLocalMask() const { return allButLocal(); }
    void flushConnections();
    void resendPendingCommands();

    // Intake and readiness.
    void readIncoming();
    bool isValidIncomingCommand(const NetCommandMsg& command) const;
    bool isDuplicateCommand(const NetCommandMsg& command);
    bool processCommand(NetCommandRef& ref);
    void relayCommand(NetCommandRef& ref, bool store);
    void sendAck(const NetCommandRef& ref);
    void processAck(const NetCommandMsg& ack);
    bool allCommandsReady(uint32_t frame, bool lookAhead);
    // The playing slots whose commands for the frame are not all here (a bit per slot).
    uint8_t getWaitingSlots(uint32_t frame);
    // A new list of the frame's commands in slot order (the caller owns it).
    std::unique_ptr<NetCommandList> getFrameCommandList(uint32_t frame);
    void resendFrames(int slot, uint32_t frame);
    // resendFrames for a slot with a live connection, at most once per logic frame: `servedFrames`
    // keeps, per slot, the logic frame + 1 it was last served in.
    void resendFramesOnce(std::array<uint64_t, SLOTS>& servedFrames, int slot, uint32_t frame);
    // Frames that count as ready and empty on every store (the frames before the first announced one).
    void zeroFrames(uint32_t firstFrame, uint32_t count);
    void destroyGameMessages();

    // Queries.
    UnicodeString getPlayerName(int slot) const;
    bool isPlayerConnected(int slot) const;
    int getNumPlayers() const;
    int getLocalSlot() const { return m_localSlot; }
    int getPacketRouterSlot() const { return m_packetRouterSlot; }
    void setPacketRouterSlot(int slot) { m_packetRouterSlot = slot; }
    bool isPacketRouter() const { return m_localSlot >= 0 && m_localSlot == m_packetRouterSlot; }
    int getPacketRouterCandidate(int index) const
    {
        return index < 0 || index >= SLOTS ? SLOTS : m_packetRouterOrder[index];
    }
    int getNextPacketRouterSlot(int slot) const;
    uint32_t takeMinimumCushion();

    // Run-ahead pacing. The decision runs every network update while the match is running: players
    // report their latency and frame rate to the router at the metrics interval, and the router
    // sends the new run-ahead and frame rate as a frame-bound command.
    void updateRunAhead(int runAhead, int frameRate, uint32_t executionFrame);
    void processRunAheadMetrics(const NetCommandMsg& report);
    // Every connection's send interval; halved on the router.
    void setFrameGrouping(int64_t milliseconds);
    // The sum of the two largest non-zero latencies of the connected players (spectators left out).
    float getRunAheadLatency() const;
    struct SlowestPlayer {
        int32_t fps = -1;
        int slot = -1;
    };
    // The lowest reported frame rate of the local slot and the connected players; ties keep the
    // lower slot.
    SlowestPlayer findSlowestPlayer() const;
    FrameMetrics& metrics() { return m_metrics; }
    const FrameMetrics& metrics() const { return m_metrics; }
    // A slot's reported frame rate; -1 until reported (and without a connection).
    int32_t getSlotAverageFPS(int slot) const;
    float getSlotLatency(int slot) const { return validSlot(slot) ? m_latencyBySlot[slot] : 0.0f; }
    bool areAllQueuesEmpty() const;
    uint8_t getSpectatorMask() const { return m_spectatorMask; }
    const NetCommandList& getPendingCommands() const { return *m_pendingCommands; }
    const NetCommandList& getRelayedCommands() const { return *m_relayedCommands; }
    const NetCommandWrapperList& getWrapperList() const { return *m_wrappers; }
    Connection* getConnection(int slot) const { return validSlot(slot) ? m_connections[slot].get() : nullptr; }
    FrameDataManager* getFrameStore(int slot) const { return validSlot(slot) ? m_frameStores[slot].get() : nullptr; }

    // File transfer from the host (slot 0) into the folder of the match's map. Received paths are
    // outside data: only a file directly inside one folder under a maps folder, with a map's extension,
    // in the map's own folder, is taken, and it never replaces a file that is there already.
    static bool isTransferablePath(const AsciiString& portablePath);
    // The new file id, or 0 when the file cannot be read or is empty.
    uint16_t sendFileAnnounce(const AsciiString& realPath, uint8_t recipientMask);
    void sendFile(const AsciiString& realPath, uint8_t recipientMask, uint16_t fileId);
    // Percent of the announced file with exactly this real path the slot has; 0 when none.
    int32_t getFileProgress(int slot, const AsciiString& realPath);

    // Player removal; see RemoveResult.
    int removePlayer(int slot);
    int processPlayerLeave(int slot);
    int processSpectatorLeave(NetCommandRef& ref);
    void checkSpectators();
    void disconnectAll();

    // Disconnect handling.
    DisconnectManager* getDisconnectManager() const { return m_disconnectManager.get(); }
    // The disconnect manager learns that the current frame is ready.
    void updateDisconnectManager();
    // The local player votes the slot's player out on the disconnect screen.
    void voteForPlayerDisconnect(int slot);

    // Return windows: a dropped player may come back into its slot for this many frames (0: never).
    void setReturnWindowFrames(uint32_t frames) { m_returnWindowFrames = frames; }
    uint32_t getReturnWindowFrames() const { return m_returnWindowFrames; }
    void openReturnWindow(int slot);
    void closeReturnWindow(int slot);
    bool hasReturnWindow(int slot) const { return validSlot(slot) && m_returnWindows[slot].open; }
    // The window is open and the slot has no connection: its commands are not taken.
    bool isAwaitingReturn(int slot) const { return hasReturnWindow(slot) && !m_connections[slot]; }
    uint32_t getReturnWindowStart(int slot) const { return hasReturnWindow(slot) ? m_returnWindows[slot].start : 0; }
    // On the packet router: one destroy for each window that ran out without the player.
    void expireReturnWindows(uint32_t frame, uint32_t executionFrame);
    // Executes a return command at its frame; whether the player was admitted. `lastAnnouncedFrame`
    // is the last frame whose local command count was announced.
    bool admitReturningPlayer(const NetPlayerReturnCommandMsg& command, uint32_t lastAnnouncedFrame);
    // The lockstep part of a return snapshot (frame, connected mask, router, candidates, windows).
    void buildSnapshot(ReturnSnapshot& snapshot) const;
    void applySnapshot(const ReturnSnapshot& snapshot);
    void resetFrameStores();
    // The first frame a streaming peer plays live (0 when none): frames from it on are taken as if it
    // were the current frame.
    void setStreamStartFrame(uint32_t frame) { m_streamStartFrame = frame; }

private:
    static bool validSlot(int slot) { return slot >= 0 && slot < SLOTS; }
    bool isLive(int slot) const { return validSlot(slot) && m_connections[slot] && !m_connections[slot]->isQuitting(); }
    uint8_t allButLocal() const { return uint8_t(0xFF & ~(m_localSlot >= 0 ? 1u << m_localSlot : 0u)); }
    // "[name] text", the name only for the local slot or a live connection.
    UnicodeString chatLine(const NetCommandMsg& command, const UnicodeString& text) const;
    // The last frame a received frame-bound command may name.
    uint32_t intakeHorizon() const;
    // Sends a disconnect-family command to every other slot and hands it to the local disconnect
    // manager as the local player's own.
    void sendAndHandleLocally(NetCommandMsg* command);
    // The packet router's replay to a returning player: every other store's commands and counts from
    // the return frame on (the local counts only as far as announced, the others' only where known).
    void replayRecentFrames(int slot, uint32_t fromFrame, uint32_t lastAnnouncedFrame);
    void processChat(const NetCommandMsg& command);
    void processDisconnectChat(const NetCommandMsg& command);
    void processFile(const NetCommandMsg& command);
    void processFileAnnounce(const NetCommandMsg& command);
    void processFileProgress(const NetCommandMsg& command);
    // Progress of a file arriving in chunks, told to every other slot as it rises.
    void reportFileChunk(const NetWrapperCommandMsg& chunk);
    void sendFileProgress(uint16_t fileId, int32_t percent);
    // The whole file; false, with the notice, when it cannot be read or is empty.
    bool readFileToSend(const AsciiString& realPath, uint8_t recipientMask, std::string& contents);
    // Whether a received file path may be written here: the path rules, the host as issuer, and the
    // folder of the match's map.
    bool acceptsFilePath(const AsciiString& portablePath, const AsciiString& realPath, int issuer) const;
    // Clears a departed slot's bit in every relayed command, completing the ones it empties.
    void forgetRelayTarget(int slot);
    void completeRelayed(NetCommandRef* ref);
    void intake(NetCommandRef& ref);
    // Acknowledges and dispatches the commands whose chunks are all in, as if received whole.
    void intakeReassembled();

    struct RecentIds {
        std::array<uint16_t, RECENT_IDS> ids{};
        uint64_t head = 0;
        uint64_t count = 0;
    };

    struct ReturnWindow {
        bool open = false;
        uint32_t start = 0;
        bool destroySent = false;
    };

    LockstepHost& m_host;
    LockstepEvents* m_events;
    NetworkInterface* m_network = nullptr;
    std::unique_ptr<DisconnectManager> m_disconnectManager;
    std::array<ReturnWindow, SLOTS> m_returnWindows{};
    uint32_t m_returnWindowFrames = DEFAULT_RETURN_WINDOW_FRAMES;
    // Slots whose players left on their own (a leave command): they get no return window.
    uint8_t m_leftMask = 0;
    uint32_t m_streamStartFrame = 0;
    std::unique_ptr<Transport> m_transport;
    std::array<std::unique_ptr<Connection>, SLOTS> m_connections;
    std::array<std::unique_ptr<FrameDataManager>, SLOTS> m_frameStores;
    int m_localSlot = -1;
    uint8_t m_spectatorMask = 0;
    std::array<uint32_t, SLOTS> m_spectatorFrame{};
    int m_runAhead = 30;
    int m_packetRouterSlot = 0;
    std::array<int, SLOTS> m_packetRouterOrder{};
    uint16_t m_localPort = 0;
    std::unique_ptr<User> m_localUser;
    std::unique_ptr<NetCommandList> m_pendingCommands;
    std::unique_ptr<NetCommandList> m_relayedCommands;
    std::unique_ptr<NetCommandWrapperList> m_wrappers;
    std::map<uint16_t, AsciiString> m_announcedFiles;
    std::map<uint16_t, uint8_t> m_fileRecipients;
    std::array<std::map<uint16_t, int32_t>, SLOTS> m_fileProgress;
    uint32_t m_minimumCushion = UINT32_MAX;
    FrameMetrics m_metrics;
    std::array<float, SLOTS> m_latencyBySlot{};
    std::array<int32_t, SLOTS> m_fpsBySlot{};
    int32_t m_runAheadLowering = 0;
    // The router has decided from a measured round trip of its own.
    bool m_runAheadMeasured = false;
    bool m_decided = false;
    uint32_t m_lastDecisionTime = 0;
    uint64_t m_keepAliveCycleStart = 0;
    int m_keepAliveSlot = 0;
    std::array<RecentIds, SLOTS> m_recentCommandIds{};
    // The logic frame in which each slot's resend request was last served (+1; 0 never).
    std::array<uint64_t, SLOTS> m_resendServedFrame{};
};
