/*
 * Carries the lobby's requests to the menu windows, the shell, the message boxes and the
 * map-transfer screen. List boxes travel as opaque handles that are cast back to windows, while
 * chat lists and the lobby's own lists are looked up by name at each call, so a closed screen
 * gives null and the request is dropped. Three file-level flags are shared by the lobby and the
 * menus through plain getters and setters. The transfer screen is the one object owned here, and
 * calls that feed it do nothing while it is absent, except the step, which falls back to the base
 * class.
 */
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/LanguageFilter.h"
#include "GameEngine/GameClient/Menus/LanGameOptionsMenu.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "Platform/Os/Clipboard.h"

namespace {

// These flags live outside the class, so they keep their values when a MenusLobbyScreens object is
// destroyed and are the same for every instance.
bool g_lobbyScreenLeaving = false;
bool g_lobbySocketFailed = false;
bool g_lobbyInternetMode = false;

const char* chatListName(LobbyChatBox box)
{
    switch (box) {
    case LobbyChatBox::LanLobby: return LanLobbyChatListName;
    case LobbyChatBox::LanSetup: return LanSetupChatListName;
    case LobbyChatBox::ScoreScreen: return ScoreScreenChatListName;
    }
    // Reached when the value matches none of the cases; the line then goes to the LAN lobby's chat
    // list.
    return LanLobbyChatListName;
}

} // namespace

bool lobbyScreenLeaving()
{
    return g_lobbyScreenLeaving;
}

void setLobbyScreenLeaving(bool leaving)
{
    g_lobbyScreenLeaving = leaving;
}

bool lobbySocketFailed()
{
    return g_lobbySocketFailed;
}

void setLobbySocketFailed(bool failed)
{
    g_lobbySocketFailed = failed;
}

bool lobbyInternetMode()
{
    return g_lobbyInternetMode;
}

void setLobbyInternetMode(bool internet)
{
    g_lobbyInternetMode = internet;
}

void MenusLobbyScreens::clearListBox(LobbyListBox* listBox)
{
    if (listBox != nullptr)
        listBoxClear(windowOf(listBox));
}

// Returns the new row, or a negative number when there is no list or the text could not be added;
// no item is stored then.
int MenusLobbyScreens::addListBoxRow(LobbyListBox* listBox, const UnicodeString& text, uint32_t color, const void* item)
{
    if (listBox == nullptr)
        return -1;
    GameWindow* window = windowOf(listBox);
    const int32_t row = listBoxAddText(window, text, color);
    // Just the address goes into the row, so the item must live as long as the row may be read.
    // The const is cast away to fit the list's data type and comes back in selectedListBoxItem.
    if (row >= 0)
        listBoxSetDataAt(window, const_cast<void*>(item), row, 0);
    return row;
}

// Null means no list, no selection, or a row that was added with a null item; the caller cannot
// tell these apart.
const void* MenusLobbyScreens::selectedListBoxItem(const LobbyListBox* listBox) const
{
    if (listBox == nullptr)
        return nullptr;
    GameWindow* window = windowOf(listBox);
    const int32_t row = listBoxSelection(window);
    return row >= 0 ? listBoxDataAt(window, row, 0) : nullptr;
}

void MenusLobbyScreens::selectListBoxRow(LobbyListBox* listBox, int row)
{
    if (listBox != nullptr)
        listBoxSelect(windowOf(listBox), row);
}

LobbyListBox* MenusLobbyScreens::lobbyListBox(LobbyList which)
{
    const char* name = which == LobbyList::LanGames ? LanLobbyGamesListName : LanLobbyPlayersListName;
    return handleOf(findMenuWindow(nullptr, name));
}

void MenusLobbyScreens::addChatLine(LobbyChatBox box, const UnicodeString& prefix, const UnicodeString& text,
                                    uint32_t color, bool filtered)
{
    GameWindow* list = findMenuWindow(nullptr, chatListName(box));
    if (list == nullptr)
        return;
    // The filter works on a copy, and on the text alone: the prefix is joined afterwards and is
    // shown as given. Without a language filter the text stays unfiltered.
    UnicodeString shown = text;
    if (filtered && TheLanguageFilter != nullptr)
        TheLanguageFilter->filterText(shown);
    UnicodeString line = prefix;
    line += shown;
    listBoxAddText(list, line, color);
}

void MenusLobbyScreens::refreshSetupSlots()
{
    refreshLanSlots();
}

void MenusLobbyScreens::refreshSetupMap()
{
    refreshLanMapOptions();
}

void MenusLobbyScreens::enableSetupControls(bool enabled)
{
    enableLanStartButtons(enabled);
}

// Makes the same call as enableSetupControls, so the two cannot set different states.
void MenusLobbyScreens::enableStartButton(bool enabled)
{
    enableLanStartButtons(enabled);
}

void MenusLobbyScreens::pushScreen(const AsciiString& layout)
{
    if (TheShell != nullptr)
        TheShell->pushScreen(layout);
}

void MenusLobbyScreens::popScreen()
{
    if (TheShell != nullptr)
        TheShell->popScreen();
}

void MenusLobbyScreens::showOkMessage(const UnicodeString& title, const UnicodeString& text)
{
    // With no callback, pressing Ok just closes the box.
    showOkMessageBox(title, text, nullptr);
}

void MenusLobbyScreens::hideGameInformation()
{
    if (GameWindow* parent = findMenuWindow(nullptr, GameInfoParentName))
        parent->hide(true);
}

void MenusLobbyScreens::showMapTransferScreen(bool shown)
{
    // The old screen is destroyed before the new one is built. Assigning the new one straight over
    // it would have both alive for a moment.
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

void MenusLobbyScreens::setShellAside(bool aside)
{
    if (TheShell == nullptr)
        return;
    if (aside)
        TheShell->setAsideShell();
    else
        TheShell->bringBackShell(true);
}

void MenusLobbyScreens::setClipboardText(const UnicodeString& text)
{
    Os::writeClipboardText(std::u16string_view(text.str(), static_cast<std::size_t>(text.getLength())));
}

bool MenusLobbyScreens::isShellShown() const
{
    return TheShell != nullptr && TheShell->isShellActive();
}

InstalledMenusLobbyScreens::InstalledMenusLobbyScreens()
{
    // A later instance takes over from an earlier one, as the pointer is simply overwritten.
    TheLobbyScreens = this;
}

InstalledMenusLobbyScreens::~InstalledMenusLobbyScreens()
{
    clearSingleton<LobbyScreens>(TheLobbyScreens, this);
}
