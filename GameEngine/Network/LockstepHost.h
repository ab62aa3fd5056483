#pragma once
// LockstepHost: everything the lockstep layer (connections, frame stores, the connection manager,
// the network subsystem and the lockstep events) needs from the engine around it, behind one
// interface. The game's host (Main/EngineLockstepHost.h) answers from the engine's singletons; tests
// give each peer a host of its own, so one process can hold several peers. The network library
// therefore links neither the game logic nor the client.
//
// Every target a host hands out (in-game interface, disconnect menu, lobby) may be absent (null):
// callers skip what needs it.

#include "GameEngine/Common/System/UnicodeString.h"
#include "Platform/Os/Clock.h"

#include <array>
#include <cstdint>
#include <optional>

class CommandList;
class GameInfo;
class MessageStream;
class RecorderClass;

// The network fields of the global data.
struct LockstepNetworkSettings {
    int32_t fpsHistoryLength = 30;
    int32_t latencyHistoryLength = 200;
    int32_t runAheadMetricsTime = 500; // ms
    int32_t cushionHistoryLength = 10;
    int32_t runAheadSlack = 10;
    int32_t keepAliveDelay = 20;
    int32_t disconnectTime = 5000;              // ms
    int32_t playerTimeoutTime = 60000;          // ms
    int32_t disconnectScreenNotifyTime = 15000; // ms
    int32_t framesPerSecondLimit = 0;           // upper bound of the decided frame rate when positive
};

// The player of a slot (the player named "player%d") as the lockstep layer sees it.
struct LockstepPlayer {
    bool inPlay = true; // neither an observer nor defeated
    uint32_t color = 0; // 0xRRGGBB in the low 24 bits
};

// The game setup's record of a slot, as far as the lockstep layer reads it.
struct LockstepSetupSlot {
    bool human = false; // a human player holds the slot
    bool muted = false; // the slot's third status flag: its chat is hidden from players in play
    UnicodeString name;
    uint32_t address = 0; // the peer id the transport reports for the slot's datagrams
    uint16_t port = 0;
    bool observer = false; // the slot's player template is the observer's
    // The slot's session keys (receive and send), when the setup agreed any.
    std::optional<std::array<uint8_t, 64>> pairKey{};
};

// The in-game interface's message lines.
class LockstepMessageTarget {
public:
    virtual ~LockstepMessageTarget() = default;
    virtual void message(const UnicodeString& text) = 0;
    virtual void messagePlain(const UnicodeString& text) = 0;
    // Colour parts 0..1.
    virtual void messageColor(const UnicodeString& text, float red, float green, float blue) = 0;
    virtual void populateDiplomacyPlayerList() = 0;
};

// The disconnect screen; rows are the other players (see disconnectScreenRow).
class LockstepDisconnectMenu {
public:
    virtual ~LockstepDisconnectMenu() = default;
    virtual bool isScreenVisible() const = 0;
    virtual void showScreen() = 0;
    virtual void hideScreen() = 0;
    virtual void hidePacketRouterTimeout() = 0;
    // Hides the row and adds "the player left" with the name to the text list.
    virtual void playerLeft(int row, const UnicodeString& name) = 0;
    virtual void addChatText(const UnicodeString& line) = 0;
    // An empty name hides the row.
    virtual void setPlayerName(int row, const UnicodeString& name) = 0;
    virtual void setPlayerVotes(int row, int32_t votes) = 0;
    virtual void setPlayerTimeout(int row, int32_t milliseconds) = 0;
};

// The lobby's chat.
class LockstepLobbyChat {
public:
    virtual ~LockstepLobbyChat() = default;
    virtual void addChatLine(const UnicodeString& name, int32_t color, const UnicodeString& line, int32_t kind) = 0;
};

class LockstepHost {
public:
    virtual ~LockstepHost() = default;

    virtual Os::Clock& clock() = 0;
    virtual uint32_t logicFrame() const = 0;
    // The local player's slot; -1 outside a match.
    virtual int localSlot() = 0;
    virtual MessageStream* messageStream() = 0;
    virtual CommandList* commandList() = 0;
    // The running match's setup (null outside one).
    virtual GameInfo* gameInfo() = 0;
    // What the game setup records for a slot; nullopt without a setup or for a slot outside 0..7.
    virtual std::optional<LockstepSetupSlot> setupSlot(int slot) = 0;
    // The player of a slot; nullopt when there is none.
    virtual std::optional<LockstepPlayer> slotPlayer(int slot) = 0;
    // Whether the local player is in play (neither an observer nor defeated).
    virtual bool localPlayerInPlay() = 0;
    // The name the network knows a slot's player by.
    virtual UnicodeString networkPlayerName(int slot) = 0;
    virtual void setLoadProgress(int slot, int32_t percent) = 0;
    // The slot's player finished loading the match.
    virtual void setPlayerLoaded(int slot) = 0;
    // A player timed the game start out: nobody waits for the others' loading any longer.
    virtual void stopWaitingForLoad() = 0;
    virtual RecorderClass* recorder() = 0;
    // The replay being written notes that the slot's player was disconnected.
    virtual void markReplayDisconnect(int slot) = 0;
    // The players' checksums differ: the mismatch screen, the replay marked, the match ending.
    virtual void reportCRCMismatch() = 0;
    virtual float displayFrameRate() = 0;
    virtual const LockstepNetworkSettings& networkSettings() = 0;

    // The text of a label of the game text (the label itself when it has none).
    virtual UnicodeString fetchText(const char* label) = 0;
    // Plays a sound event of the interface.
    virtual void playSound(const char* eventName) = 0;
    virtual LockstepMessageTarget* inGameInterface() = 0;
    // The engine's disconnect menu, null when there is none.
    virtual LockstepDisconnectMenu* disconnectMenu() = 0;
    // Makes (or keeps) the engine's disconnect menu; null when the engine has no menus.
    virtual LockstepDisconnectMenu* createDisconnectMenu() = 0;
    virtual void destroyDisconnectMenu() = 0;
    virtual LockstepLobbyChat* lobby() = 0;
};
