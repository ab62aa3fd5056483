#pragma once
// The shell menus' side of the lobby for tests and lobby peers: installs itself as TheLobbyScreens
// and records what the lobby shows: the LAN lobby screen's game and player lists (rows, colours,
// items, the selection), every chat line with its list and colour, the screens pushed and popped,
// message boxes and the clipboard. The flags shared with the menus are plain fields the test sets.
// The chat word filter is not applied: lines are recorded as the lobby gives them, with the flag.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tests {

class ScriptedLobbyScreens final : public LobbyScreens {
public:
    struct Row {
        std::u16string text;
        uint32_t color = 0;
        const void* item = nullptr;
    };
    struct ListBox {
        std::vector<Row> rows;
        int selected = -1;
    };
    struct ChatLine {
        LobbyChatBox box = LobbyChatBox::LanLobby;
        std::u16string prefix;
        std::u16string text;
        uint32_t color = 0;
        bool filtered = false;
        std::u16string shown() const { return prefix + text; }
    };

    ScriptedLobbyScreens() { TheLobbyScreens = this; }
    ~ScriptedLobbyScreens() override
    {
        if (TheLobbyScreens == this)
            TheLobbyScreens = nullptr;
    }
    ScriptedLobbyScreens(const ScriptedLobbyScreens&) = delete;
    ScriptedLobbyScreens& operator=(const ScriptedLobbyScreens&) = delete;

    ListBox games;
    ListBox players;
    bool lobbyScreenShown = true; // the LAN lobby screen's lists exist
    std::vector<ChatLine> chat;
    std::vector<std::string> screenStack;
    std::vector<std::u16string> messages;
    std::u16string clipboard;
    bool pending = false;
    bool socketError = false;
    bool shellShown = false;
    int lobbyMode = 0;
    bool startEnabled = false;
    // The map-transfer screen: whether shown, how often shown, each slot's row (percent, label), the
    // files shown, the seconds left and the passes stepped.
    struct TransferRow {
        int32_t percent = -1;
        std::string label;
    };
    bool transferShown = false;
    int transferScreens = 0;
    std::array<TransferRow, 8> transferRows{};
    std::vector<std::string> transferFiles;
    int32_t transferSecondsLeft = -1;
    int transferSteps = 0;
    std::function<void(int32_t)> onTransferStep;
    bool shellAside = false;
    int slotRefreshes = 0;
    int mapRefreshes = 0;

    ListBox& box(LobbyListBox* handle) { return *reinterpret_cast<ListBox*>(handle); }
    const ListBox& box(const LobbyListBox* handle) const { return *reinterpret_cast<const ListBox*>(handle); }
    // The chat lines shown so far, as text.
    std::vector<std::u16string> chatTexts() const
    {
        std::vector<std::u16string> texts;
        for (const ChatLine& line : chat)
            texts.push_back(line.shown());
        return texts;
    }

    void clearListBox(LobbyListBox* listBox) override
    {
        box(listBox).rows.clear();
        box(listBox).selected = -1;
    }
    int addListBoxRow(LobbyListBox* listBox, const UnicodeString& text, uint32_t color, const void* item) override
    {
        box(listBox).rows.push_back({text.str(), color, item});
        return static_cast<int>(box(listBox).rows.size()) - 1;
    }
    const void* selectedListBoxItem(const LobbyListBox* listBox) const override
    {
        const ListBox& list = box(listBox);
        return list.selected >= 0 && list.selected < int(list.rows.size()) ? list.rows[std::size_t(list.selected)].item
                                                                           : nullptr;
    }
    void selectListBoxRow(LobbyListBox* listBox, int row) override { box(listBox).selected = row; }
    LobbyListBox* lobbyListBox(LobbyList which) override
    {
        if (!lobbyScreenShown)
            return nullptr;
        return reinterpret_cast<LobbyListBox*>(which == LobbyList::LanGames ? &games : &players);
    }
    void addChatLine(LobbyChatBox chatBox, const UnicodeString& prefix, const UnicodeString& text, uint32_t color,
                     bool filtered) override
    {
        chat.push_back({chatBox, prefix.str(), text.str(), color, filtered});
    }
    void pushScreen(const AsciiString& layout) override { screenStack.emplace_back(layout.str()); }
    void popScreen() override
    {
        if (!screenStack.empty())
            screenStack.pop_back();
    }
    void showOkMessage(const UnicodeString&, const UnicodeString& text) override { messages.emplace_back(text.str()); }
    void refreshSetupSlots() override { ++slotRefreshes; }
    void refreshSetupMap() override { ++mapRefreshes; }
    void enableSetupControls(bool) override {}
    void enableStartButton(bool enabled) override { startEnabled = enabled; }
    void hideGameInformation() override {}
    void showMapTransferScreen(bool shown) override
    {
        transferShown = shown;
        transferScreens += shown ? 1 : 0;
    }
    void setTransferProgress(int32_t slot, int32_t percent, const AsciiString& statusLabel) override
    {
        if (slot >= 0 && slot < 8)
            transferRows[std::size_t(slot)] = {percent, statusLabel.str()};
    }
    void setTransferSecondsLeft(int32_t seconds) override { transferSecondsLeft = seconds; }
    void setTransferFile(const AsciiString& path) override { transferFiles.emplace_back(path.str()); }
    // Serves the network as the null screens do; `onTransferStep` runs first when set.
    void stepTransferScreen(int32_t percent) override
    {
        ++transferSteps;
        if (onTransferStep)
            onTransferStep(percent);
        NullLobbyScreens().stepTransferScreen(percent);
    }
    void setShellAside(bool aside) override { shellAside = aside; }
    void setClipboardText(const UnicodeString& text) override { clipboard = text.str(); }
    bool isShellShown() const override { return shellShown; }
    bool screenChangePending() const override { return pending; }
    void setScreenChangePending(bool value) override { pending = value; }
    void setLobbySocketError(bool failed) override { socketError = failed; }
    int requestedLobbyMode() const override { return lobbyMode; }
};

} // namespace Tests
