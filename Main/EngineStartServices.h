#pragma once
// The engine's own game-start services (TheGameStartServices): what a new-game start asks of the
// client. Each service forwards to its subsystem when that exists; every other hook keeps the
// base's do-nothing answer until its subsystem is built.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameTextInterface.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"

class EngineStartServices final : public GameStartServices {
public:
    // The map's own strings go to the string table.
    void loadMapStrings(const AsciiString& path) override
    {
        if (TheGameText != nullptr)
            TheGameText->loadMapStrings(path);
    }
    // Every drawable learns that the game started.
    void drawablesGameStarted() override
    {
        if (TheGameClient != nullptr)
            TheGameClient->notifyDrawablesGameStarted();
    }
};
