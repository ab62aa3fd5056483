#pragma once
// What the lobby's match start needs of the engine around it: the network subsystem of the match
// (made with the engine's lockstep host and transport options), the match record handed to the
// start (the game-start services' network setup and the lockstep host's local slot), the end of
// the running shell game and the new-game message of a network game. The engine installs its form
// at start-up; tests install their own. Without one the lobby cannot start a match and says so.
//
// Main thread only.

#include <memory>

class GameInfo;
class NetworkInterface;

class LobbyMatchStart {
public:
    virtual ~LobbyMatchStart() = default;

    // A new network subsystem, not initialised yet.
    virtual std::unique_ptr<NetworkInterface> makeNetwork() = 0;
    // The record becomes the running match's (null: the lobby's record is withdrawn again).
    virtual void setMatchRecord(GameInfo* game) = 0;
    // Ends the running game (the shell map) when the logic runs one.
    virtual void endRunningGame() = 0;
    // Appends the new-game message of a network game to the message stream.
    virtual void postNewGame() = 0;
};

// The installed start (not owned; null while none is installed).
LobbyMatchStart* lobbyMatchStart();
void setLobbyMatchStart(LobbyMatchStart* start);
