#pragma once
// The operations through which the shell menus and the lobby's own records reach the lobby object
// (TheGameLobby). The lobby object implements them; while none exists the slot is null and callers
// behave as without a lobby.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>

class LANGameInfo;
struct LobbyPlayer;

class GameLobbyInterface : public SubsystemInterface {
public:
    ~GameLobbyInterface() override = default;

    virtual void setActive(bool active) = 0;
    virtual void serviceInGame() = 0;
    virtual void queryGames() = 0;
    virtual void joinListedGame(LANGameInfo* game) = 0;
    virtual void joinByPeerId(uint32_t peerId) = 0;
    virtual void leaveGame() = 0;
    virtual void acceptSetup() = 0;
    virtual void reportMapStatus() = 0;
    virtual void sendChat(const UnicodeString& text, int chatKind) = 0;
    virtual void startGameNow() = 0;
    virtual void countdownTick(int32_t secondsLeft) = 0;
    // `targetPlayerId` 0: every member.
    virtual void sendSetupChange(const AsciiString& text, bool ignored, uint32_t targetPlayerId) = 0;
    virtual void createGame(const UnicodeString& displayName, bool isPrivate) = 0;
    virtual void announceGameNow() = 0;
    virtual void setPlayerName(const UnicodeString& name) = 0;
    virtual void leaveLobby() = 0;
    virtual void cancelCountdown() = 0;
    virtual void onGameListChanged(LANGameInfo* firstGame) = 0;
    virtual void onPlayerListChanged(LobbyPlayer* firstPlayer) = 0;
    virtual void onJoinResult(int32_t result, LANGameInfo* game) = 0;
    virtual void onPlayerSeated(int slot, const UnicodeString& name) = 0;
    virtual void onHostLeft() = 0;
    virtual void onPlayerLeft(const UnicodeString& name) = 0;
    virtual void onAcceptReceived(uint32_t playerId, bool accepted) = 0;
    virtual void onMapStatus(uint32_t playerId, bool hasMap) = 0;
    virtual void showChatLine(const UnicodeString& name, uint32_t playerId, const UnicodeString& text,
                              int chatKind) = 0;
    virtual void startGame() = 0;
    virtual void onCountdown(int32_t seconds) = 0;
    virtual void onSetupChange(uint32_t playerId, int slot, const AsciiString& text) = 0;
    virtual void onCreateResult(int32_t result) = 0;
    virtual void onPlayerRenamed(uint32_t playerId, const UnicodeString& name) = 0;
    virtual LANGameInfo* findGameByName(const UnicodeString& name) = 0;
    virtual LANGameInfo* gameAt(int index) = 0;
    virtual void setBindAddressText(const AsciiString& text) = 0;
    virtual bool setBindAddress(uint32_t address) = 0;
    virtual bool isHost() const = 0;
    virtual UnicodeString playerName() const = 0;
    virtual LANGameInfo* currentGame() = 0;
    // Two hooks with empty bodies: the first runs every 30,000 ms and on entering the LAN lobby.
    virtual void periodicRefresh() = 0;
    virtual void reservedHook() = 0;
    virtual LobbyPlayer* findPlayer(uint32_t peerId) = 0;
    virtual uint32_t localId() const = 0;
    // The host sends the member seated under `name` (ignoring case) out of the current game; nothing
    // for a member, the host's own name or a name no member has.
    virtual void removePlayer(const UnicodeString& name) = 0;
    // The host's internet game listed publicly (or not).
    virtual void setListPublicly(bool listed) = 0;
    virtual bool isListedPublicly() const = 0;
};
