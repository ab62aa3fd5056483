// The lobby's internet side: its rendezvous server list and the chat commands that edit it.

#include "GameEngine/Network/Lobby/GameLobby.h"

std::vector<std::string> GameLobby::serverTexts() const
{
    return m_serverList.servers();
}

int GameLobby::changeServerList(bool add, const std::string& server)
{
    return add ? m_serverList.addServer(server) : m_serverList.removeServer(server);
}
