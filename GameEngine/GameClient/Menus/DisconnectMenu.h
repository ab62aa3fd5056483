#pragma once
// The disconnect screen ("Menus/DisconnectScreen.wnd") of a network game whose simulation stopped
// because players stopped answering: a row per other player (name, the time-out the network reports,
// a vote button and the votes to drop them), a text log with a chat entry and a quit button. The
// lockstep network's events drive it through LockstepDisconnectMenu; its buttons call the network.
// One instance at a time, made by the program's lockstep host through disconnectMenuFactory; its
// layout is loaded on the first show or hide and destroyed with it. Main thread only.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/Network/LockstepHost.h"

#include <cstdint>
#include <memory>

class DisconnectMenu final : public LockstepDisconnectMenu {
public:
    // Rows 0..6 show the other players; a row outside that is ignored (rows come from the network).
    static constexpr int ROWS = 7;

    DisconnectMenu();
    ~DisconnectMenu() override;
    DisconnectMenu(const DisconnectMenu&) = delete;
    DisconnectMenu& operator=(const DisconnectMenu&) = delete;

    bool isScreenVisible() const override { return !m_hidden; }
    // Hides the diplomacy window, closes the chat and the quit menu, shows the layout with its log
    // restarted.
    void showScreen() override;
    void hideScreen() override;
    void hidePacketRouterTimeout() override;
    void playerLeft(int row, const UnicodeString& name) override;
    void addChatText(const UnicodeString& line) override { showText(line); }
    void setPlayerName(int row, const UnicodeString& name) override;
    void setPlayerVotes(int row, int32_t votes) override;
    void setPlayerTimeout(int row, int32_t milliseconds) override;

    // Hides the row's four windows.
    void clearPlayerSlot(int row);
    // A line of the log in the game events' colour.
    void showText(const UnicodeString& text);

private:
    bool m_hidden = true;
};

// The one disconnect menu that exists (none before the network makes it).
DisconnectMenu* theDisconnectMenu();
// The disconnect menu exists and its screen is shown.
bool isDisconnectScreenShown();
std::unique_ptr<LockstepDisconnectMenu> makeDisconnectMenu();

WindowMsgHandledType DisconnectControlSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2);
