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

void MenusLobbyScreens::setTransferProgress(int32_t slot, int32_t percent, const AsciiString& statusLabel)
{
    if (m_mapTransfer)
        m_mapTransfer->setPlayerTransfer(slot, percent, statusLabel);
}

void MenusLobbyScreens::setTransferSecondsLeft(int32_t seconds)
{
    if (m_mapTransfer)
        m_mapTransfer->setSecondsLeft(seconds);
}

void MenusLobbyScreens::setTransferFile(const AsciiString& path)
{
    if (m_mapTransfer)
        m_mapTransfer->setCurrentFile(path);
}

void MenusLobbyScreens::stepTransferScreen(int32_t percent)
{
    if (m_mapTransfer)
        m_mapTransfer->update(percent);
    else
        NullLobbyScreens::stepTransferScreen(percent);
}
