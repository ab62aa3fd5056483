#pragma once
// The engine's side of the lobby's match start (installed with setLobbyMatchStart while the engine
// exists): the match's network on the engine's lockstep host with the global data's transport
// options, the match record handed to the game-start services and the lockstep host, the shell
// game's end and MSG_NEW_GAME of a LAN game.

#include "GameEngine/Network/Lobby/LobbyMatchStart.h"

class EngineStartServices;

class EngineLobbyMatchStart final : public LobbyMatchStart {
public:
    explicit EngineLobbyMatchStart(EngineStartServices& services) : m_services(services) {}

    std::unique_ptr<NetworkInterface> makeNetwork() override;
    void setMatchRecord(GameInfo* game) override;
    void endRunningGame() override;
    void postNewGame() override;

private:
    EngineStartServices& m_services;
};
