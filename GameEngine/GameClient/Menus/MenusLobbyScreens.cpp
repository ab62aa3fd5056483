#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"

#include "GameEngine/Common/Singletons.h"

void MenusLobbyScreens::showMapTransferScreen(bool shown)
{
    m_mapTransfer.reset();
    if (!shown)
        return;
    m_mapTransfer = std::make_unique<MapTransferLoadScreen>();
    m_mapTransfer->init(TheGameInfo);
}
