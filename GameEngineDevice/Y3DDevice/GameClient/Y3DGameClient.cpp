#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameClient.h"

#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DInGameUI.h"

std::unique_ptr<GameWindowManager> Y3DGameClient::newWindowManager()
{
    return std::make_unique<Y3DGameWindowManager>();
}

std::unique_ptr<ClientInGameUI> Y3DGameClient::newInGameUI()
{
    return std::make_unique<Y3DInGameUI>(definitionLoader());
}
