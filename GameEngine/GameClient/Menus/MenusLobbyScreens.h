#pragma once
// The shell menus' side of the lobby (installed as TheLobbyScreens): the map-transfer load screen,
// shown over the lobby while the host sends the map files, for the game setup of the match
// (TheGameInfo). What the menus do not show yet answers as NullLobbyScreens. Main thread only.

#include "GameEngine/GameClient/Menus/LoadScreens.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"

#include <memory>

class MenusLobbyScreens : public NullLobbyScreens {
public:
    // Shown: a new transfer screen (one shown already goes first); hidden: the screen goes.
    void showMapTransferScreen(bool shown) override;
    void setTransferProgress(int32_t slot, int32_t percent, const AsciiString& statusLabel) override;
    void setTransferSecondsLeft(int32_t seconds) override;
    void setTransferFile(const AsciiString& path) override;
    // The screen's update (which serves the network); without the screen the network alone.
    void stepTransferScreen(int32_t percent) override;
    // The screen the map sender drives; none while it is hidden.
    MapTransferLoadScreen* mapTransferScreen() const { return m_mapTransfer.get(); }

private:
    std::unique_ptr<MapTransferLoadScreen> m_mapTransfer;
};
