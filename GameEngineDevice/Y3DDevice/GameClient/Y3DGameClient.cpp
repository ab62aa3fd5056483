#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameClient.h"

#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"

std::unique_ptr<GameWindowManager> Y3DGameClient::newWindowManager()
{
    return std::make_unique<Y3DGameWindowManager>();
}
