/*
 * Runs the direct-connect screen from one static state record, which Init fills, button messages
 * and Update act on, and Shutdown winds down. Joining goes through decideAndJoin, which parks the
 * request for Update to repeat, reports an error, or hands a target to the lobby. The player name
 * is saved before the lobby is told to create or join a game, so the lobby has it by then. Closing
 * normally takes two steps: Shutdown starts the animations, and a later Update reports completion
 * once they have ended.
 */
#include "GameEngine/GameClient/Menus/NetworkDirectConnect.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Menus/DirectConnectEntries.h"
#include "GameEngine/GameClient/Menus/LanLobbyMenu.h"
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Settings/SettingsStore.h"

#include <string>
#include <vector>

namespace {

constexpr const char* DirectConnectFadeGroup = "NetworkDirectConnectFade";
constexpr Color HistoryRowColor = 0xFFFFFFFFu;

// The window pointers are borrowed: nothing here frees them, and Init looks them up again each
// time the screen is entered.
struct DirectConnectState {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* buttonBack = nullptr;
    GameWindow* buttonHost = nullptr;
    GameWindow* buttonJoin = nullptr;
    GameWindow* nameEntry = nullptr;
    GameWindow* targets = nullptr;
    GameWindow* localAddress = nullptr;
    std::vector<std::string> history; // the combo box's rows
    bool shutdownPending = false;
    bool lookupPending = false; // a host name whose lookup is still running
    // Set when the lobby made by Init accepted its bind address; lobbyHasIPv6 tests it before
    // touching the transport.
    bool lobbyOpen = false;
    // The address Init asked for, kept as the answer of lobbyLocalAddress when there is no lobby.
    uint32_t boundAddress = 0;
};

DirectConnectState& directConnect()
{
    static DirectConnectState state;
    return state;
}

GameWindow* dcWindow(const char* name)
{
    return findMenuWindow(nullptr, (std::string("NetworkDirectConnect.wnd:") + name).c_str());
}

// One byte per character: the entry accepts printable ASCII only.
std::string narrowEntry(const UnicodeString& text)
{
    std::string out;
    for (int i = 0; i < text.getLength(); ++i) {
        const char16_t c = text.str()[i];
        // Each UTF-16 unit outside 32 to 126 becomes one '?', so the length is kept: "Bär" gives
        // "B?r".
        out.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    }
    return out;
}

std::string entryText()
{
    DirectConnectState& state = directConnect();
    return state.targets != nullptr ? narrowEntry(comboBoxEditText(state.targets)) : std::string();
}

void storePlayerName()
{
    // The settings keep the whole typed name, while the lobby gets it cut to
    // LanPlayerNameCharacters. A missing entry window counts as an empty name, which Init replaces
    // with the "GUI:Player" text.
    DirectConnectState& state = directConnect();
    const UnicodeString typed = state.nameEntry != nullptr ? textEntryContents(state.nameEntry) : UnicodeString();
    SettingsStore::instance().setValue("Lan.UserName", utf8FromUnicode(typed));
    SettingsStore::save();
    std::u16string cut(typed.str(), static_cast<std::size_t>(typed.getLength()));
    if (cut.size() > static_cast<std::size_t>(LanPlayerNameCharacters))
        cut.resize(LanPlayerNameCharacters);
    if (TheGameLobby != nullptr)
        TheGameLobby->setPlayerName(UnicodeString(cut.c_str(), static_cast<int>(cut.size())));
}

// A non-zero loopback address for the local test instance wins over the preferred address from the
// global data; without global data the result is that of instance 0, or else 0.
uint32_t localLobbyAddress()
{
    const int instance = TheWritableGlobalData != nullptr ? TheWritableGlobalData->localNetworkTestCount : 0;
    if (const uint32_t loopback = localInstanceAddress(instance); loopback != 0)
        return loopback;
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->preferredLocalAddress : 0;
}

uint32_t lobbyLocalAddress()
{
    if (GameLobby* lobby = theGameLobby(); lobby != nullptr)
        return lobby->bindAddress();
    return directConnect().boundAddress;
}

bool lobbyHasIPv6()
{
    GameLobby* lobby = theGameLobby();
    return lobby != nullptr && directConnect().lobbyOpen && lobby->lobbyTransport().hasIPv6();
}

void showJoinFailed(const char* label)
{
    showOkMessageBox(menuText("LAN:JoinFailed"), menuText(label), nullptr);
}

void setWaiting(bool waiting)
{
    // The flag and the Join button change together here, so a finished or abandoned lookup cannot
    // leave the button disabled.
    DirectConnectState& state = directConnect();
    state.lookupPending = waiting;
    if (state.buttonJoin != nullptr)
        state.buttonJoin->enable(!waiting);
}

HostResolver* g_directConnectResolver = nullptr;

// Acts on the entry once its target is known; a pending host name waits for a later Update.
void decideAndJoin()
{
    // The entry is read afresh on each attempt, so text edited while a lookup is pending is what
    // the next Update decides on.
    const std::string entry = entryText();
    HostResolver& resolver = g_directConnectResolver != nullptr ? *g_directConnectResolver : HostResolver::instance();
    const DirectConnectDecision decision = decideDirectJoin(entry, lobbyHasIPv6(), resolver);
    if (decision.pending) {
        setWaiting(true);
        return;
    }
    setWaiting(false);
    GameLobby* lobby = theGameLobby();
    // A rendezvous target returns before the history is touched, so it is not added to the
    // remembered addresses. The lobby gets the entry as text, without its comment.
    if (decision.rendezvous) {
        storePlayerName();
        if (lobby != nullptr)
            lobby->joinByText(entryBeforeComment(entry));
        return;
    }
    // A rejected entry leaves both the stored name and the history as they were.
    if (decision.error != nullptr) {
        showJoinFailed(decision.error);
        return;
    }
    storePlayerName();
    // Remember first, then refill: the refill reads the list back from the settings, and it
    // selects the first row.
    rememberRemoteAddress();
    fillRemoteAddressHistory();
    if (lobby != nullptr) {
        // The expected key is set before the join starts, and on each join by address, so a key
        // from an earlier attempt does not carry over to this one.
        lobby->setExpectedHostKey(AsciiString(decision.joinCode.c_str()));
        lobby->joinByAddress(decision.address);
    }
}

} // namespace

void setDirectConnectResolver(HostResolver* resolver)
{
    g_directConnectResolver = resolver;
}

void fillRemoteAddressHistory()
{
    DirectConnectState& state = directConnect();
    state.history = splitRemoteAddresses(SettingsStore::instance().getValue("Lan.RemoteIPs"));
    if (state.targets == nullptr)
        return;
    // Rows are added in the order of state.history, because rememberRemoteAddress passes the
    // selected row number together with that list. Sorting or filtering only one of them would
    // make the number point at a different address.
    comboBoxClear(state.targets);
    for (const std::string& row : state.history)
        comboBoxAddText(state.targets, unicodeFromUtf8(row), HistoryRowColor);
    if (!state.history.empty())
        comboBoxSelect(state.targets, 0, false);
}

void rememberRemoteAddress()
{
    DirectConnectState& state = directConnect();
    // Without the combo box the selection counts as -1, meaning no row.
    const int selected = state.targets != nullptr ? comboBoxSelection(state.targets) : -1;
    const std::vector<std::string> history = rememberedRemoteAddresses(state.history, selected, entryText());
    // An unchanged list returns early, which spares writing the settings to disk.
    if (history == state.history)
        return;
    SettingsStore::instance().setValue("Lan.RemoteIPs", joinRemoteAddresses(history));
    SettingsStore::save();
    state.history = history;
}

void hostDirectGame()
{
    if (TheGameLobby == nullptr)
        createGameLobby();
    const std::string address = formatIPv4(lobbyLocalAddress());
    storePlayerName();
    if (TheGameLobby != nullptr)
        TheGameLobby->createGame(unicodeFromUtf8(address), true);
}

void joinDirectGame()
{
    if (TheGameLobby == nullptr)
        createGameLobby();
    decideAndJoin();
}

void NetworkDirectConnectInit(WindowLayout* layout, void* /*userData*/)
{
    DirectConnectState& state = directConnect();
    // Back sets this flag before leaving; if it stayed set, Input and System would disregard the
    // buttons and Escape on the next visit.
    setLobbyScreenLeaving(false);
    state.shutdownPending = false;
    state.layout = layout;
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);
    state.parent = dcWindow("NetworkDirectConnectParent");
    state.buttonBack = dcWindow("ButtonBack");
    state.buttonHost = dcWindow("ButtonHost");
    state.buttonJoin = dcWindow("ButtonJoin");
    state.nameEntry = dcWindow("EditPlayerName");
    state.targets = dcWindow("ComboboxRemoteIP");
    state.localAddress = dcWindow("StaticLocalIP");
    if (state.targets != nullptr) {
        comboBoxSetMaxChars(state.targets, static_cast<int32_t>(DirectConnectEntryCharacters));
        comboBoxSetEditText(state.targets, UnicodeString());
    }
    // An empty stored name, as on a first visit, falls back to the translated default.
    UnicodeString name = unicodeFromUtf8(SettingsStore::instance().getValue("Lan.UserName"));
    if (name.getLength() == 0)
        name = menuText("GUI:Player");
    if (state.nameEntry != nullptr)
        textEntryPut(state.nameEntry, name);
    fillRemoteAddressHistory();
    setWaiting(false);

    // A fresh lobby bound to the local address.
    delete TheGameLobby;
    // Cleared at once so that the pointer does not dangle while createGameLobby runs.
    TheGameLobby = nullptr;
    createGameLobby();
    state.boundAddress = localLobbyAddress();
    // Stays false unless the bind below succeeds, so a result from the previous visit is not taken
    // for this one.
    state.lobbyOpen = false;
    if (TheGameLobby != nullptr) {
        TheGameLobby->init();
        state.lobbyOpen = TheGameLobby->setBindAddress(state.boundAddress);
    }
    // Shown after the bind, since the text comes from the lobby's own bind address when there is a
    // lobby.
    if (state.localAddress != nullptr)
        setGadgetText(state.localAddress, unicodeFromUtf8(formatIPv4(lobbyLocalAddress())));
    if (TheGameLobby != nullptr)
        TheGameLobby->leaveLobby();

    if (layout != nullptr) {
        layout->setHidden(false);
        layout->bringForward();
    }
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->startGroup(AsciiString(DirectConnectFadeGroup), false);
}

void NetworkDirectConnectUpdate(WindowLayout* layout, void* /*userData*/)
{
    DirectConnectState& state = directConnect();
    // Repeats the whole decision while a host name is unresolved, but not once the screen is being
    // left, so a late answer cannot start a join.
    if (state.lookupPending && !lobbyScreenLeaving())
        decideAndJoin();
    // Both the shell's animation and the transition group must have finished; a missing shell or
    // handler counts as finished.
    if (state.shutdownPending && (TheShell == nullptr || TheShell->isTransitionDone()) &&
        (TheTransitionHandler == nullptr || TheTransitionHandler->allDone())) {
        // Cleared before the shell is told, so completion is reported once per shutdown.
        state.shutdownPending = false;
        if (layout != nullptr)
            layout->setHidden(true);
        if (TheShell != nullptr)
            TheShell->shutdownComplete(layout);
    }
}

void NetworkDirectConnectShutdown(WindowLayout* layout, void* userData)
{
    DirectConnectState& state = directConnect();
    // Drops a pending lookup, since Update keeps running during the closing animation and would
    // otherwise go on to join.
    setWaiting(false);
    // An immediate shutdown completes within this call and does not wait for Update or play an
    // animation.
    if (shutdownImmediately(userData)) {
        state.shutdownPending = false;
        if (layout != nullptr)
            layout->setHidden(true);
        if (TheShell != nullptr)
            TheShell->shutdownComplete(layout);
        return;
    }
    state.shutdownPending = true;
    if (TheShell != nullptr)
        TheShell->reverseAnimateWindow();
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(DirectConnectFadeGroup));
}

WindowMsgHandledType NetworkDirectConnectInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                               WindowMsgData data2)
{
    // Ignored keys remain unhandled here, whereas System below swallows button presses while
    // leaving.
    if (lobbyScreenLeaving())
        return MSG_IGNORED;
    return escapeAsBackButton(window, "NetworkDirectConnect.wnd:ButtonBack", message, data1, data2);
}

WindowMsgHandledType NetworkDirectConnectSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                                WindowMsgData data2)
{
    DirectConnectState& state = directConnect();
    if (claimScreenMessage(message, data1, data2) || message == WMSG_ENTRY_DONE)
        return MSG_HANDLED;
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    if (lobbyScreenLeaving())
        return MSG_HANDLED;
    if (isControlWindow(data1, state.buttonBack)) {
        // The name is read from its entry while the screen is still up, and the leaving flag is
        // set before popScreen so that a second press does not pop another screen.
        storePlayerName();
        setLobbyScreenLeaving(true);
        if (TheShell != nullptr)
            TheShell->popScreen();
    } else if (isControlWindow(data1, state.buttonHost)) {
        hostDirectGame();
    } else if (isControlWindow(data1, state.buttonJoin)) {
        // Tested as well as disabling the button, so a press message arriving during a lookup
        // starts no second attempt.
        if (!state.lookupPending)
            joinDirectGame();
    }
    return MSG_HANDLED;
}
