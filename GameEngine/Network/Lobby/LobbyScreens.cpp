/*
 * Gives lobby code a screen object to call at any time, so callers never test TheLobbyScreens for
 * null themselves.
 */
#include "GameEngine/Network/Lobby/LobbyScreens.h"

#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"

LobbyScreens& lobbyScreens()
{
    static NullLobbyScreens nullScreens; // stateless
    return TheLobbyScreens != nullptr ? *TheLobbyScreens : nullScreens;
}

void NullLobbyScreens::stepTransferScreen(int32_t)
{
    if (TheNetwork != nullptr)
        TheNetwork->liteUpdate();
}
