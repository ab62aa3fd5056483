/*
 * Stands in for the lobby behind the global TheGameLobby pointer, so code that reaches the lobby
 * through that global lands here. A test sets the public fields to choose the answers, runs the
 * code, then reads the counters. Calls without a counter or field behind them do nothing or return
 * a fixed value, and leave no trace.
 */
#pragma once
// A lobby object for the lobby records' tests: installs itself as TheGameLobby, answers localId,
// isHost and currentGame from its fields, counts the calls the records make and can report its
// deletion.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"

namespace Tests {

class FakeGameLobby : public GameLobbyInterface {
public:
    // Constructing the object is enough to install it; create it before running code that reads
    // the global.
    FakeGameLobby() { TheGameLobby = this; }
    ~FakeGameLobby() override
    {
        // The global is cleared, not restored to an earlier value, so keep one lobby alive at a
        // time.
        TheGameLobby = nullptr;
        if (destroyed != nullptr)
            *destroyed = true;
    }

    // Returned by localId; change it to make the code under test act as a different peer.
    uint32_t localPeerId = 0;
    bool hosting = false;
    // Borrowed: currentGame hands it out and the destructor does not delete it, so the test keeps
    // the game alive while it is in use. Null means no current game.
    LANGameInfo* current = nullptr;
    int countdownCancels = 0;
    int mapStatusReports = 0;
    // Optional. The bool must outlive the lobby, since the destructor writes through this pointer;
    // it only ever writes true, so start it at false.
    bool* destroyed = nullptr; // set when the lobby is deleted

    void setActive(bool) override {}
    void serviceInGame() override {}
    void queryGames() override {}
    void joinListedGame(LANGameInfo*) override {}
    void joinByPeerId(uint32_t) override {}
    void leaveGame() override {}
    void acceptSetup() override {}
    void reportMapStatus() override { ++mapStatusReports; }
    void sendChat(const UnicodeString&, int) override {}
    void startGameNow() override {}
    void countdownTick(int32_t) override {}
    void sendSetupChange(const AsciiString&, bool, uint32_t) override {}
    void createGame(const UnicodeString&, bool) override {}
    void announceGameNow() override {}
    void setPlayerName(const UnicodeString&) override {}
    void leaveLobby() override {}
    void cancelCountdown() override { ++countdownCancels; }
    void onGameListChanged(LANGameInfo*) override {}
    void onPlayerListChanged(LobbyPlayer*) override {}
    void onJoinResult(int32_t, LANGameInfo*) override {}
    void onPlayerSeated(int, const UnicodeString&) override {}
    void onHostLeft() override {}
    void onPlayerLeft(const UnicodeString&) override {}
    void onAcceptReceived(uint32_t, bool) override {}
    void onMapStatus(uint32_t, bool) override {}
    void showChatLine(const UnicodeString&, uint32_t, const UnicodeString&, int) override {}
    void startGame() override {}
    void onCountdown(int32_t) override {}
    void onSetupChange(uint32_t, int, const AsciiString&) override {}
    void onCreateResult(int32_t) override {}
    void onPlayerRenamed(uint32_t, const UnicodeString&) override {}
    // Lookups by name, index or peer id find nothing, whatever current holds.
    LANGameInfo* findGameByName(const UnicodeString&) override { return nullptr; }
    LANGameInfo* gameAt(int) override { return nullptr; }
    void setBindAddressText(const AsciiString&) override {}
    // Reports success for every address and stores none.
    bool setBindAddress(uint32_t) override { return true; }
    bool isHost() const override { return hosting; }
    UnicodeString playerName() const override { return UnicodeString(); }
    LANGameInfo* currentGame() override { return current; }
    void periodicRefresh() override {}
    void reservedHook() override {}
    LobbyPlayer* findPlayer(uint32_t) override { return nullptr; }
    uint32_t localId() const override { return localPeerId; }
    void removePlayer(const UnicodeString&) override {}
    void setListPublicly(bool) override {}
    bool isListedPublicly() const override { return false; }
};

} // namespace Tests
