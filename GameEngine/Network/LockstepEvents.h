#pragma once
// LockstepEvents: what the connection layer reports to the game (players leaving and returning,
// chat, the disconnect screen, remove votes, file transfers). The connection layer never touches the
// interface itself; GameLockstepEvents turns the reports into in-game messages, sounds, the
// disconnect screen and lobby chat lines, all reached through a LockstepHost, and does nothing for a
// target the host does not have.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Network/LockstepHost.h"

#include <cstdint>
#include <optional>

class LockstepEvents {
public:
    virtual ~LockstepEvents() = default;

    virtual void playerLeft(int slot, const UnicodeString& name) = 0;
    virtual void refreshPlayerList() = 0;
    virtual void chatReceived(int fromSlot, uint8_t recipientMask, int localSlot, const UnicodeString& line) = 0;
    virtual void disconnectChatReceived(const UnicodeString& line) = 0;
    virtual void fileTransferNotice(const AsciiString& path) = 0;
    virtual void showDisconnectScreen(bool show) = 0;
    virtual void setPlayerNameAndVotes(int slot, const UnicodeString& name, int32_t votes) = 0;
    virtual void setPlayerTimeout(int slot, int32_t milliseconds) = 0;
    virtual void shutdown() = 0;
    virtual void removeVoteCast(int voterSlot, int targetSlot, int32_t votes, int32_t eligibleVoters) = 0;
    virtual void removedByVote(int slot, const UnicodeString& name) = 0;
    virtual void playerReturned(int slot, const UnicodeString& name) = 0;
    virtual void returnClosed(int slot) = 0;
};

// The disconnect screen shows the other players only: slot s is row s below the local slot and row
// s - 1 above it; -1 for the local slot (or a slot outside 0..7).
int disconnectScreenRow(int slot, int localSlot);

// How a received chat line is shown.
enum class ChatLineDisplay : uint8_t {
    Hidden,
    Plain,   // the sender has no player: shown whatever the mask, without colour or sound
    Colored, // in the sender's colour, with the incoming-message sound
};

// A line addressed to the local slot is shown when the local player is not in play (an observer or
// defeated) or when the sender is in play and its setup slot is not muted.
ChatLineDisplay chatLineDisplay(const std::optional<LockstepPlayer>& sender, uint8_t recipientMask, int localSlot,
                                bool localInPlay, bool senderMuted);

class GameLockstepEvents final : public LockstepEvents {
public:
    // The host is not owned; without one every report does nothing.
    explicit GameLockstepEvents(LockstepHost* host = nullptr) : m_host(host) {}

    void setHost(LockstepHost* host) { m_host = host; }

    void playerLeft(int slot, const UnicodeString& name) override;
    void refreshPlayerList() override;
    void chatReceived(int fromSlot, uint8_t recipientMask, int localSlot, const UnicodeString& line) override;
    void disconnectChatReceived(const UnicodeString& line) override;
    void fileTransferNotice(const AsciiString& path) override;
    void showDisconnectScreen(bool show) override;
    void setPlayerNameAndVotes(int slot, const UnicodeString& name, int32_t votes) override;
    void setPlayerTimeout(int slot, int32_t milliseconds) override;
    void shutdown() override;
    void removeVoteCast(int voterSlot, int targetSlot, int32_t votes, int32_t eligibleVoters) override;
    void removedByVote(int slot, const UnicodeString& name) override;
    void playerReturned(int slot, const UnicodeString& name) override;
    void returnClosed(int slot) override;

private:
    // The in-game message of a label formatted with the arguments.
    template <typename... Args>
    void message(const char* label, const Args&... args);
    // The menu row of a slot, or nothing when the slot has none.
    int rowOf(int slot);

    LockstepHost* m_host;
};

// The process's events (a function-local instance), reporting through the host installed with
// setLockstepEventsHost.
GameLockstepEvents& getLockstepEvents();
void setLockstepEventsHost(LockstepHost* host);

// The host's disconnect menu, made (hidden) when it has none; null when the host cannot make one.
LockstepDisconnectMenu* getDisconnectMenu(LockstepHost& host);
