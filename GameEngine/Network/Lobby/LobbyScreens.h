#pragma once
// The one narrow way from the lobby to the shell menus: list boxes, the screen stack, message boxes,
// the setup screen's refreshes and controls, the game-information window, the map-transfer load
// screen, setting the shell aside, the clipboard and the flags shared with the menus. The shell menus
// fill TheLobbyScreens; while it is null the lobby talks to NullLobbyScreens, which shows nothing and
// answers "no".
//
// Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>

// A list box of a lobby screen, as the shell menus know it.
class LobbyListBox;

// The list boxes the lobby fills itself.
enum class LobbyList : uint8_t { LanGames, LanPlayers };
// The chat lists a lobby line can go to.
enum class LobbyChatBox : uint8_t { LanLobby, LanSetup, ScoreScreen };

class LobbyScreens {
public:
    virtual ~LobbyScreens() = default;

    // List boxes: rows of text with a colour (alpha, red, green, blue) and an item pointer.
    virtual void clearListBox(LobbyListBox* listBox) = 0;
    virtual int addListBoxRow(LobbyListBox* listBox, const UnicodeString& text, uint32_t color, const void* item) = 0;
    // The item of the selected row, null when none is selected.
    virtual const void* selectedListBoxItem(const LobbyListBox* listBox) const = 0;
    virtual void selectListBoxRow(LobbyListBox* listBox, int row) = 0;

    // The LAN lobby screen's list box of that kind; null while the screen is not shown.
    virtual LobbyListBox* lobbyListBox(LobbyList which) = 0;
    // Adds one row at the end of the chat list: `prefix` then `text`, in `color`. With `filtered`
    // the text (not the prefix) goes through the chat word filter first. Nothing happens when the
    // list does not exist.
    virtual void addChatLine(LobbyChatBox box, const UnicodeString& prefix, const UnicodeString& text, uint32_t color,
                             bool filtered) = 0;

    virtual void pushScreen(const AsciiString& layout) = 0;
    virtual void popScreen() = 0;
    virtual void showOkMessage(const UnicodeString& title, const UnicodeString& text) = 0;

    // The LAN game-setup screen.
    virtual void refreshSetupSlots() = 0;
    virtual void refreshSetupMap() = 0;
    virtual void enableSetupControls(bool enabled) = 0;
    virtual void enableStartButton(bool enabled) = 0;
    // The LAN lobby screen's game-information window.
    virtual void hideGameInformation() = 0;

    virtual void showMapTransferScreen(bool shown) = 0;
    // The map-transfer screen's row of a slot (percent done and a string-table label), the seconds
    // left and the file being sent; nothing while the screen is hidden.
    virtual void setTransferProgress(int32_t slot, int32_t percent, const AsciiString& statusLabel) = 0;
    virtual void setTransferSecondsLeft(int32_t seconds) = 0;
    virtual void setTransferFile(const AsciiString& path) = 0;
    // One pass of the transfer: serves the network (TheNetwork) and redraws the screen with the
    // overall percentage.
    virtual void stepTransferScreen(int32_t percent) = 0;
    virtual void setShellAside(bool aside) = 0;
    virtual void setClipboardText(const UnicodeString& text) = 0;
    virtual bool isShellShown() const = 0;

    // The flags shared with the menus: a screen change is under way; the lobby transport failed.
    virtual bool screenChangePending() const = 0;
    virtual void setScreenChangePending(bool pending) = 0;
    virtual void setLobbySocketError(bool failed) = 0;
    // The lobby mode the shell asked for (0 LAN, 1 internet).
    virtual int requestedLobbyMode() const = 0;
};

class NullLobbyScreens : public LobbyScreens {
public:
    void clearListBox(LobbyListBox*) override {}
    int addListBoxRow(LobbyListBox*, const UnicodeString&, uint32_t, const void*) override { return -1; }
    const void* selectedListBoxItem(const LobbyListBox*) const override { return nullptr; }
    void selectListBoxRow(LobbyListBox*, int) override {}
    LobbyListBox* lobbyListBox(LobbyList) override { return nullptr; }
    void addChatLine(LobbyChatBox, const UnicodeString&, const UnicodeString&, uint32_t, bool) override {}
    void pushScreen(const AsciiString&) override {}
    void popScreen() override {}
    void showOkMessage(const UnicodeString&, const UnicodeString&) override {}
    void refreshSetupSlots() override {}
    void refreshSetupMap() override {}
    void enableSetupControls(bool) override {}
    void enableStartButton(bool) override {}
    void hideGameInformation() override {}
    void showMapTransferScreen(bool) override {}
    void setTransferProgress(int32_t, int32_t, const AsciiString&) override {}
    void setTransferSecondsLeft(int32_t) override {}
    void setTransferFile(const AsciiString&) override {}
    void stepTransferScreen(int32_t percent) override; // serves the network only
    void setShellAside(bool) override {}
    void setClipboardText(const UnicodeString&) override {}
    bool isShellShown() const override { return false; }
    bool screenChangePending() const override { return false; }
    void setScreenChangePending(bool) override {}
    void setLobbySocketError(bool) override {}
    int requestedLobbyMode() const override { return 0; }
};

// TheLobbyScreens, else the null form.
LobbyScreens& lobbyScreens();
