#pragma once
// Y3DGameClient: the game client with the device's services. So far it makes the device window
// manager and the device in-game interface; the device's display, fonts and display strings join
// it as they are built.

#include "GameEngine/GameClient/GameClient.h"

class Y3DGameClient : public GameClient {
protected:
    // A Y3DGameWindowManager (it routes the same and draws nothing on the headless display).
    std::unique_ptr<GameWindowManager> newWindowManager() override;
    // A Y3DInGameUI.
    std::unique_ptr<ClientInGameUI> newInGameUI() override;
};
