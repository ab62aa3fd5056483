#include "GameEngine/Network/Lobby/LobbyScreens.h"

#include "GameEngine/Common/Singletons.h"

LobbyScreens& lobbyScreens()
{
    static NullLobbyScreens nullScreens; // stateless
    return TheLobbyScreens != nullptr ? *TheLobbyScreens : nullScreens;
}
