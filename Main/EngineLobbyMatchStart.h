#pragma once
// The engine's side of the lobby's match start (installed with setLobbyMatchStart while the engine
// exists): the match's network on the engine's lockstep host with the global data's transport
// options, the match record handed to the game-start services and the lockstep host, the shell
// game's end and MSG_NEW_GAME of a LAN game; the replay recorder, the logic frame and the in-game
// interface's messages for the lobby's in-game service.

#include "GameEngine/Network/Lobby/LobbyMatchStart.h"

class EngineStartServices;

class EngineLobbyMatchStart final : public LobbyMatchStart {
public:
    explicit EngineLobbyMatchStart(EngineStartServices& services) : m_services(services) {}

    std::unique_ptr<NetworkInterface> makeNetwork() override;
    void setMatchRecord(GameInfo* game) override;
    void endRunningGame() override;
    void postNewGame() override;
    std::string recordingPath() override;
    std::string replayFolder() override;
    uint32_t logicFrame() override;
    bool replaySetupText(const std::string& path, std::string& text) override;
    bool startLivePlayback(const std::string& path) override;
    void setLiveProgress(uint32_t frames, bool finished) override;
    bool isLivePlaybackRunning() override;
    void showInGameMessage(const UnicodeString& text) override;
    bool readReplayStart(std::FILE* file, std::string& setupText) override;
    bool readRecordedCommand(std::FILE* file, CommandList& commands) override;
    bool isGameRunning() override;
    void postClearGameData() override;

private:
    EngineStartServices& m_services;
};
