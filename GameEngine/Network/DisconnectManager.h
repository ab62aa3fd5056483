#pragma once
// DisconnectManager: what a peer does while the logic frame stands still because some player's
// commands do not come. After NetworkDisconnectTime ms of standstill the disconnect screen comes up;
// every peer then keeps the others alive with disconnect keep-alives (one every 500 ms), counts down a
// time-out per player, lets the players vote a stalled player out, agrees with the others on the frame
// everyone stands at, resends frames to peers that are behind, and finally drops the stalled player.
// A frame that becomes ready ends the episode.
//
// Drops must happen at one logic frame on every peer (removing a slot changes which stores a frame
// waits for): a received drop is obeyed only in disconnect mode, from the peer this peer sees acting,
// for another slot than the local one and the issuer, and at the frame this peer stands at. A drop a
// player issues against itself (it quit) only makes that player count as timed out here, so the
// normal agreement drops it.
//
// One per match, owned by the connection manager. Network update thread only.

#include <array>
#include <cstdint>

class ConnectionManager;
class LockstepEvents;
class LockstepHost;
class NetCommandMsg;

class DisconnectManager {
public:
    static constexpr int SLOTS = 8;
    static constexpr int64_t KEEP_ALIVE_SPACING_MS = 500;

    DisconnectManager(ConnectionManager& manager, LockstepHost& host);

    // Normal play, every vote, frame and time forgotten.
    void init();
    // Once per full connection manager update.
    void update();
    // A received or locally issued command of the disconnect family (types 23 to 29).
    void processDisconnectCommand(const NetCommandMsg& command);
    // Every slot's commands for the frame are present: disconnect mode ends.
    void frameReady(uint32_t frame);
    bool isScreenOff() const { return m_screenOff; }
    // The local player votes the player of the peer index out.
    void castVote(int peerIndex);
    // Forgets the slot's votes (cast and received) and its disconnect frame; another slot counts as
    // heard from now.
    void resetPlayer(int slot);
    // Drops the slot here: setup mark, replay mark, removal, return window, player list, resends; the
    // engine log names the frame and the reason.
    void disconnectPlayer(int slot, const char* reason);

    // Peer index of a slot (-1 for the local slot) and back (-1 outside 0..6).
    int peerIndexOf(int slot) const;
    int slotOfPeerIndex(int peerIndex) const;
    bool isPlayerInGame(int slot) const;
    bool isPlayerVotedOut(int slot) const;
    int32_t countVotes(int slot) const;
    bool hasDisconnectFrame(int slot) const { return validSlot(slot) && m_hasDisconnectFrame[slot]; }
    uint32_t getDisconnectFrame(int slot) const { return validSlot(slot) ? m_disconnectFrames[slot] : 0; }
    // Clock value of the last disconnect keep-alive of this episode; -1 for none.
    int64_t getLastKeepAliveTime() const { return m_lastKeepAliveTime; }

    // Counters of this match: disconnect episodes, disconnect votes recorded, players dropped.
    int32_t getEpisodeCount() const { return m_episodes; }
    int32_t getVoteCount() const { return m_votesRecorded; }
    int32_t getDropCount() const { return m_drops; }

private:
    struct Vote {
        bool cast = false;
        uint32_t frame = 0;
    };

    static bool validSlot(int slot) { return slot >= 0 && slot < SLOTS; }
    // The millisecond clock now, extended to 64 bits (also kept in m_clockNow).
    int64_t now();
    void updateScreen();
    // The drop of a slot whose time ran out or that was voted out, when every player agrees and the
    // local player is the one to act.
    void tryDrop(int slot, const char* reason);
    bool playersAgreeOnFrame() const;
    bool awaitsAgreedDrop() const;
    // The peer that drops the target: the first router candidate, from the current router on, that is
    // in the game and is not the target; -1 when none.
    int actingSlotFor(int target) const;
    bool acceptsDrop(const NetCommandMsg& command) const;
    void recordVote(int target, int voter, uint32_t frame);
    // Withdraws the voter's votes cast at or before the frame.
    void withdrawVotes(int voter, uint32_t upToFrame);
    void showVotes(int slot);
    void processDisconnectFrame(int slot, uint32_t frame);
    void processResumeFrame(int slot, uint32_t frame);
    // Serves a resend to the slot from the frame on, at most once per slot per logic frame.
    void resendTo(int slot, uint32_t frame);
    LockstepEvents& events() const;

    ConnectionManager& m_manager;
    LockstepHost& m_host;
    uint32_t m_lastLogicFrame = 0;
    int64_t m_lastFrameChangeTime = -1;
    bool m_screenOff = true;
    int64_t m_lastKeepAliveTime = -1;
    std::array<int64_t, SLOTS> m_lastHeard{};
    std::array<std::array<Vote, SLOTS>, SLOTS> m_votes{}; // [target][voter]
    std::array<uint32_t, SLOTS> m_disconnectFrames{};
    std::array<bool, SLOTS> m_hasDisconnectFrame{};
    bool m_disconnectFrameSent = false;
    int64_t m_screenOnTime = 0;
    // Slots whose players dropped themselves (they quit): counted as timed out once the screen is up.
    uint8_t m_quitMask = 0;
    // The logic frame in which each slot was last served a resend for its disconnect frame (+1; 0 never).
    std::array<uint64_t, SLOTS> m_resendServedFrame{};
    bool m_clockStarted = false;
    uint32_t m_clockRaw = 0;
    int64_t m_clockNow = 0;
    int32_t m_episodes = 0;
    int32_t m_votesRecorded = 0;
    int32_t m_drops = 0;
};
