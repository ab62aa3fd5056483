#pragma once
// The shell menus' side of the lobby (installed as TheLobbyScreens by the program beside the menu
// callbacks): the lobby's list boxes are the LAN lobby screen's game and player lists, its chat
// lines go to the chat list of the screen they name (through the chat word filter when asked), its
// screens, Ok boxes, shell aside and clipboard are the shell's, and the map-transfer load screen is
// shown over the lobby for the game setup of the match (TheGameInfo) while the host sends the map
// files. The flags shared with the menus are the menus library's (lobbyScreenLeaving and the rest
// below). The setup refreshes and the Start and Select Map buttons are the LAN game options
// screen's. Main thread only.

#include "GameEngine/GameClient/Menus/LoadScreens.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"

#include <memory>

class GameWindow;

// The window names of the lobby's lists.
inline constexpr const char* LanLobbyGamesListName = "LanLobbyMenu.wnd:ListboxGames";
inline constexpr const char* LanLobbyPlayersListName = "LanLobbyMenu.wnd:ListboxPlayers";
inline constexpr const char* LanLobbyChatListName = "LanLobbyMenu.wnd:ListboxChatWindowLanLobby";
inline constexpr const char* LanSetupChatListName = "LanGameOptionsMenu.wnd:ListboxChatWindowLanGame";
inline constexpr const char* ScoreScreenChatListName = "ScoreScreen.wnd:ListboxChatWindowScoreScreen";
inline constexpr const char* GameInfoParentName = "GameInfoWindow.wnd:ParentGameInfo";

// The flags the lobby screens share with the lobby: a screen change is under way (cleared by each
// lobby screen's Init, set by the lobby), the lobby transport failed, and the mode the main menu
// asked for (false LAN, true internet).
bool lobbyScreenLeaving();
void setLobbyScreenLeaving(bool leaving);
bool lobbySocketFailed();
void setLobbySocketFailed(bool failed);
bool lobbyInternetMode();
void setLobbyInternetMode(bool internet);

class MenusLobbyScreens : public NullLobbyScreens {
public:
    // The lobby's handle of a list box window, and back.
    static LobbyListBox* handleOf(GameWindow* listBox) { return reinterpret_cast<LobbyListBox*>(listBox); }
    static GameWindow* windowOf(const LobbyListBox* listBox)
    {
        return reinterpret_cast<GameWindow*>(const_cast<LobbyListBox*>(listBox));
    }

    void clearListBox(LobbyListBox* listBox) override;
    // The row's item is the data of its first cell.
    int addListBoxRow(LobbyListBox* listBox, const UnicodeString& text, uint32_t color, const void* item) override;
    const void* selectedListBoxItem(const LobbyListBox* listBox) const override;
    void selectListBoxRow(LobbyListBox* listBox, int row) override;
    // The list while the LAN lobby screen's window exists, else null.
    LobbyListBox* lobbyListBox(LobbyList which) override;
    void addChatLine(LobbyChatBox box, const UnicodeString& prefix, const UnicodeString& text, uint32_t color,
                     bool filtered) override;

    void pushScreen(const AsciiString& layout) override;
    void popScreen() override;
    void showOkMessage(const UnicodeString& title, const UnicodeString& text) override;
    void hideGameInformation() override;
    void refreshSetupSlots() override;
    void refreshSetupMap() override;
    void enableSetupControls(bool enabled) override;
    void enableStartButton(bool enabled) override;

    // Shown: a new transfer screen (one shown already goes first); hidden: the screen goes.
    void showMapTransferScreen(bool shown) override;
    void setTransferProgress(int32_t slot, int32_t percent, const AsciiString& statusLabel) override;
    void setTransferSecondsLeft(int32_t seconds) override;
    void setTransferFile(const AsciiString& path) override;
    // The screen's update (which serves the network); without the screen the network alone.
    void stepTransferScreen(int32_t percent) override;
    // Aside: the shell is set aside for the match; back: the shell returns and its top screen's
    // Init runs again.
    void setShellAside(bool aside) override;
    void setClipboardText(const UnicodeString& text) override;
    bool isShellShown() const override;

    bool screenChangePending() const override { return lobbyScreenLeaving(); }
    void setScreenChangePending(bool pending) override { setLobbyScreenLeaving(pending); }
    void setLobbySocketError(bool failed) override { setLobbySocketFailed(failed); }
    int requestedLobbyMode() const override { return lobbyInternetMode() ? 1 : 0; }

    // The screen the map sender drives; none while it is hidden.
    MapTransferLoadScreen* mapTransferScreen() const { return m_mapTransfer.get(); }

private:
    std::unique_ptr<MapTransferLoadScreen> m_mapTransfer;
};

// The shell's lobby screens installed as TheLobbyScreens from construction to destruction.
class InstalledMenusLobbyScreens final : public MenusLobbyScreens {
public:
    InstalledMenusLobbyScreens();
    ~InstalledMenusLobbyScreens() override;
    InstalledMenusLobbyScreens(const InstalledMenusLobbyScreens&) = delete;
    InstalledMenusLobbyScreens& operator=(const InstalledMenusLobbyScreens&) = delete;
};
