#include "Main/EngineLobbyMatchStart.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Network/Network.h"
#include "Main/EngineLockstepHost.h"
#include "Main/EngineStartServices.h"

std::unique_ptr<NetworkInterface> EngineLobbyMatchStart::makeNetwork()
{
    std::unique_ptr<Network> network = ::makeNetwork(theEngineLockstepHost());
    if (TheWritableGlobalData != nullptr)
        network->setTransportOptions(transportOptionsFrom(*TheWritableGlobalData));
    return network;
}

void EngineLobbyMatchStart::setMatchRecord(GameInfo* game)
{
    m_services.setNetworkGameInfo(game);
    theEngineLockstepHost().setLocalSlot(game != nullptr ? game->getLocalSlot() : -1);
}

void EngineLobbyMatchStart::endRunningGame()
{
    if (TheGameLogic != nullptr && TheGameLogic->isInGame())
        TheGameLogic->endGame(false);
}

void EngineLobbyMatchStart::postNewGame()
{
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_NEW_GAME)->pushInteger(GAME_LAN);
}
