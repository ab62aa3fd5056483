/*
 * Runs the disconnect screen: network events arrive as DisconnectMenu calls that change the row
 * windows and the log, and button or chat input arrives in DisconnectControlSystem, which passes
 * it on to TheNetwork. Both sides share one static state record, because the window callback is a
 * free function and is handed no menu object. The layout is loaded by whichever call needs it
 * first, and the calls that use it do nothing to the windows when it cannot be loaded. The
 * destructor takes the windows down and resets the record.
 */
#include "GameEngine/GameClient/Menus/DisconnectMenu.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Menus/Diplomacy.h"
#include "GameEngine/GameClient/Menus/QuitMenu.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"

#include <array>
#include <string>

namespace {

// Used for the lines added through showText, chat included; the intro line has the other colour.
constexpr Color DisconnectEventColor = 0xFFFF0000u;
constexpr Color DisconnectIntroColor = 0xFFFFFFFFu;
// Fewer occupied slots than this and nobody can be voted out.
constexpr int MinimumPlayersForVotes = 3;

// The four windows of one screen row. They belong to the layout, and each is tested for null
// before use because the layout file may lack it.
struct DisconnectRow {
    GameWindow* name = nullptr;
    GameWindow* timeout = nullptr;
    GameWindow* vote = nullptr;
    GameWindow* votes = nullptr;
};

// The layout is owned and deleted by the DisconnectMenu destructor; the window pointers are
// borrowed from it and must be cleared together with it.
struct DisconnectLayoutState {
    DisconnectMenu* menu = nullptr;
    WindowLayout* layout = nullptr;
    GameWindow* entry = nullptr;
    GameWindow* log = nullptr;
    GameWindow* quit = nullptr;
    std::array<DisconnectRow, DisconnectMenu::ROWS> rows{};
};

DisconnectLayoutState& disconnectScreen()
{
    static DisconnectLayoutState state;
    return state;
}

std::string disconnectName(const char* format, int number)
{
    // Room for the longest name built here: "DisconnectScreen.wnd:StaticPlayer1Timeout" has 41
    // characters. snprintf would cut a longer one.
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// The layout on first use and its windows; false when it cannot be loaded.
bool loadDisconnectLayout()
{
    DisconnectLayoutState& state = disconnectScreen();
    // Only a successful load is remembered; after a failure the next call tries again.
    if (state.layout != nullptr)
        return true;
    if (TheWindowManager == nullptr)
        return false;
    state.layout = TheWindowManager->loadLayout(AsciiString("Menus/DisconnectScreen.wnd"));
    if (state.layout == nullptr)
        return false;
    state.entry = findMenuWindow(nullptr, "DisconnectScreen.wnd:TextEntry");
    state.log = findMenuWindow(nullptr, "DisconnectScreen.wnd:ListboxTextDisplay");
    state.quit = findMenuWindow(nullptr, "DisconnectScreen.wnd:ButtonQuitGame");
    // Rows count from 0 but the window names from 1, so row 0 finds StaticPlayer1Name and row 6
    // StaticPlayer7Name.
    for (int row = 0; row < DisconnectMenu::ROWS; ++row) {
        DisconnectRow& windows = state.rows[static_cast<std::size_t>(row)];
        windows.name =
            findMenuWindow(nullptr, disconnectName("DisconnectScreen.wnd:StaticPlayer%dName", row + 1).c_str());
        windows.timeout =
            findMenuWindow(nullptr, disconnectName("DisconnectScreen.wnd:StaticPlayer%dTimeout", row + 1).c_str());
        windows.vote =
            findMenuWindow(nullptr, disconnectName("DisconnectScreen.wnd:ButtonKickPlayer%d", row + 1).c_str());
        windows.votes =
            findMenuWindow(nullptr, disconnectName("DisconnectScreen.wnd:StaticPlayer%dVotes", row + 1).c_str());
    }
    return true;
}

const DisconnectRow* disconnectRow(int row)
{
    // The range is tested first, so a bad row from the network does not load the layout.
    if (row < 0 || row >= DisconnectMenu::ROWS || !loadDisconnectLayout())
        return nullptr;
    return &disconnectScreen().rows[static_cast<std::size_t>(row)];
}

// Votes count only with enough players: without a game setup they always do.
bool votesAllowed()
{
    if (TheGameInfo == nullptr)
        return true;
    int occupied = 0;
    for (int slot = 0; slot < MAX_SLOTS; ++slot)
        if (const GameSlot* record = TheGameInfo->slotAt(slot); record != nullptr && record->hasPlayer())
            ++occupied;
    return occupied >= MinimumPlayersForVotes;
}

void setDisconnectText(GameWindow* window, const UnicodeString& text)
{
    // The message carries the address of the text, and callers pass temporaries, so the pointer is
    // good only for the length of this call.
    if (window != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(window, WMSG_SET_TEXT, pointerParameter(&text), 0);
}

void showDisconnectWindow(GameWindow* window, bool shown)
{
    if (window != nullptr)
        window->hide(!shown);
}

void addDisconnectLogLine(const UnicodeString& text, Color colour)
{
    if (GameWindow* log = disconnectScreen().log)
        listBoxAddText(log, text, colour);
}

// The network's slot of a screen row: the rows skip the local player.
int32_t slotOfDisconnectRow(int row)
{
    // With the local player in slot 2, rows 0 and 1 are slots 0 and 1, row 2 is slot 3 and row 6
    // is slot 7. Without a network the row number is used unchanged.
    const int32_t local = TheNetwork != nullptr ? TheNetwork->getLocalPlayerSlot() : -1;
    return local >= 0 && row >= local ? row + 1 : row;
}

} // namespace

DisconnectMenu::DisconnectMenu()
{
    disconnectScreen().menu = this;
}

DisconnectMenu::~DisconnectMenu()
{
    DisconnectLayoutState& state = disconnectScreen();
    // Once the window manager is gone its windows went with it, and the layout is left behind.
    if (state.layout != nullptr && TheWindowManager != nullptr) {
        // The windows are destroyed before the layout object that lists them is deleted.
        state.layout->destroyWindows();
        delete state.layout;
    }
    // Clears the window pointers and the menu pointer, so theDisconnectMenu() returns null and a
    // later menu loads a new layout.
    state = DisconnectLayoutState{};
}

void DisconnectMenu::showScreen()
{
    hideDiplomacy(true);
    if (TheInGameUI != nullptr)
        TheInGameUI->closeChat();
    hideQuitMenu();
    // On a failed load m_hidden stays as it was, so a screen that never appeared is not reported
    // as visible.
    if (!loadDisconnectLayout())
        return;
    DisconnectLayoutState& state = disconnectScreen();
    textEntryPut(state.entry, UnicodeString());
    if (TheWindowManager != nullptr && state.entry != nullptr)
        TheWindowManager->setFocus(state.entry);
    state.layout->setHidden(false);
    // Pressing a vote or quit button disables it, so both kinds are set again for each new
    // showing.
    const bool votes = votesAllowed();
    for (const DisconnectRow& row : state.rows)
        if (row.vote != nullptr)
            row.vote->enable(votes);
    if (state.quit != nullptr)
        state.quit->enable(true);
    state.layout->bringForward();
    // Cleared before the intro line is added, which makes that line the first of the log.
    if (state.log != nullptr)
        listBoxClear(state.log);
    addDisconnectLogLine(menuText("GUI:InternetDisconnectionMenuBody1"), DisconnectIntroColor);
    m_hidden = false;
}

void DisconnectMenu::hideScreen()
{
    if (loadDisconnectLayout())
        disconnectScreen().layout->setHidden(true);
    // Set even when the layout could not be loaded.
    m_hidden = true;
}

void DisconnectMenu::hidePacketRouterTimeout()
{
    if (!loadDisconnectLayout())
        return;
    showDisconnectWindow(findMenuWindow(nullptr, "DisconnectScreen.wnd:StaticPacketRouterTimeout"), false);
    showDisconnectWindow(findMenuWindow(nullptr, "DisconnectScreen.wnd:StaticPacketRouterTimeoutLabel"), false);
}

void DisconnectMenu::clearPlayerSlot(int row)
{
    const DisconnectRow* windows = disconnectRow(row);
    if (windows == nullptr)
        return;
    showDisconnectWindow(windows->name, false);
    showDisconnectWindow(windows->timeout, false);
    showDisconnectWindow(windows->vote, false);
    showDisconnectWindow(windows->votes, false);
    // A vote cast earlier may have left the button disabled; it is reset here for the next player
    // shown in this row.
    if (windows->vote != nullptr)
        windows->vote->enable(votesAllowed());
}

void DisconnectMenu::setPlayerName(int row, const UnicodeString& name)
{
    const DisconnectRow* windows = disconnectRow(row);
    if (windows == nullptr)
        return;
    if (name.isEmpty()) {
        clearPlayerSlot(row);
        return;
    }
    setDisconnectText(windows->name, name);
    // Blank until setPlayerTimeout reports a number for this player.
    setDisconnectText(windows->timeout, UnicodeString());
    showDisconnectWindow(windows->name, true);
    showDisconnectWindow(windows->timeout, true);
    showDisconnectWindow(windows->vote, true);
    showDisconnectWindow(windows->votes, true);
    if (windows->vote != nullptr)
        windows->vote->enable(votesAllowed());
}

void DisconnectMenu::setPlayerTimeout(int row, int32_t milliseconds)
{
    if (const DisconnectRow* windows = disconnectRow(row))
        setDisconnectText(windows->timeout, UnicodeString().format(u"%d", milliseconds));
}

void DisconnectMenu::setPlayerVotes(int row, int32_t votes)
{
    if (const DisconnectRow* windows = disconnectRow(row))
        setDisconnectText(windows->votes, UnicodeString().format(u"%d", votes));
}

void DisconnectMenu::showText(const UnicodeString& text)
{
    if (loadDisconnectLayout())
        addDisconnectLogLine(text, DisconnectEventColor);
}

void DisconnectMenu::playerLeft(int row, const UnicodeString& name)
{
    // Tested here as well as in clearPlayerSlot, because showText takes no row and would still log
    // a line for a bad one.
    if (row < 0 || row >= ROWS)
        return;
    clearPlayerSlot(row);
    // The text comes from the string files: the name is only ever an argument.
    showText(UnicodeString().format(menuText("Network:PlayerLeftGame"), name));
}

DisconnectMenu* theDisconnectMenu()
{
    return disconnectScreen().menu;
}

bool isDisconnectScreenShown()
{
    const DisconnectMenu* menu = theDisconnectMenu();
    return menu != nullptr && menu->isScreenVisible();
}

std::unique_ptr<LockstepDisconnectMenu> makeDisconnectMenu()
{
    return std::make_unique<DisconnectMenu>();
}

WindowMsgHandledType DisconnectControlSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                             WindowMsgData /*data2*/)
{
    DisconnectLayoutState& state = disconnectScreen();
    if (message == WMSG_ENTRY_DONE) {
        if (isControlWindow(data1, state.entry)) {
            // The text is copied before the entry is emptied; a line of blanks only is trimmed to
            // nothing and not sent.
            UnicodeString line = textEntryContents(state.entry);
            textEntryPut(state.entry, UnicodeString());
            line.trim();
            if (!line.isEmpty() && TheNetwork != nullptr)
                TheNetwork->sendDisconnectChat(line);
        }
        return MSG_HANDLED;
    }
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    GameWindow* pressed = parameterPointer<GameWindow>(data1);
    if (pressed == nullptr)
        return MSG_HANDLED;
    if (pressed == state.quit) {
        if (TheNetwork != nullptr)
            TheNetwork->quitGame();
        // One press is enough; showScreen enables the button again.
        pressed->enable(false);
        return MSG_HANDLED;
    }
    // pressed is not null here, so a row whose vote window is missing cannot match.
    for (int row = 0; row < DisconnectMenu::ROWS; ++row)
        if (pressed == state.rows[static_cast<std::size_t>(row)].vote) {
            if (TheNetwork != nullptr)
                TheNetwork->voteForPlayerDisconnect(slotOfDisconnectRow(row));
            // Stops a second vote from the same press target until showScreen, setPlayerName or
            // clearPlayerSlot sets the button again.
            pressed->enable(false);
        }
    return MSG_HANDLED;
}
