/*
 * Runs the LAN lobby screen, where the player names himself, chats, picks a listed game and joins
 * or hosts. Init looks up the windows, creates or revives the shared lobby object and gives it a
 * bind address and a player name; Update then drives that object, while the message handlers turn
 * clicks and typing into calls on it. Selecting a game fills an info panel loaded from its own
 * layout and laid over an area of this screen. Leaving takes two steps: Shutdown saves the name
 * and starts the closing animation, and finishLanLobbyShutdown reports to the shell once the
 * animation is over. The lobby object can outlive the screen, so Init handles both a fresh and an
 * existing one; the Back button deletes it.
 */
#include "GameEngine/GameClient/Menus/LanLobbyMenu.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Network/Lobby/LobbyPlayer.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/HostInfo.h"

#include <string>

namespace {

// Played forwards by Update when the screen opens and backwards by Shutdown when it closes.
constexpr const char* LanLobbyFadeGroup = "LanLobbyFade";
// Counted in calls of Update: the first call lowers 2 to 1, the second sees 1 and starts the fade.
constexpr int32_t FadeCountdown = 2;
constexpr Color ChatWhite = 0xFFFFFFFFu;

// Window pointers here are looked up again by each Init and may be null when the layout lacks the
// control, so uses test them first. They are borrowed from the window layouts; infoLayout is the
// one object this state owns.
struct LanLobbyState {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* buttonBack = nullptr;
    GameWindow* buttonClear = nullptr;
    GameWindow* buttonHost = nullptr;
    GameWindow* buttonJoin = nullptr;
    GameWindow* buttonDirectConnect = nullptr;
    GameWindow* buttonEmote = nullptr;
    GameWindow* nameEntry = nullptr;
    GameWindow* chatEntry = nullptr;
    GameWindow* players = nullptr;
    GameWindow* chat = nullptr;
    GameWindow* games = nullptr;
    GameWindow* infoArea = nullptr;
    // The name Init settled on. It stands in for the typed name while the entry box is empty, and
    // Shutdown clears it.
    UnicodeString storedName;
    // The frame limit switch as read when the lobby was created. It is written back when an
    // existing lobby is revived and when the screen shuts down.
    bool savedFpsLimitSwitch = true;
    // Set by Shutdown while the closing animation plays; Update completes the shutdown and
    // finishLanLobbyShutdown clears it.
    bool shutdownPending = false;
    // A failed bind noted by Init, reported once by the next Update and dropped if the screen
    // shuts down first.
    bool socketError = false;
    bool fadeInArmed = false;
    int32_t fadeInCountdown = 0;
    // Loaded on demand by createGameInfoWindow and deleted by Shutdown. The pointers in
    // GameInfoState lead into it and must be reset together with it.
    WindowLayout* infoLayout = nullptr;
};

LanLobbyState& lanLobby()
{
    static LanLobbyState state;
    return state;
}

// Windows of the info panel. Shutdown puts all of them back to null after destroying the layout,
// which turns the show and hide functions into no-ops until the panel is loaded again.
struct GameInfoState {
    GameWindow* parent = nullptr;
    GameWindow* gameName = nullptr;
    GameWindow* mapName = nullptr;
    GameWindow* players = nullptr;
};

GameInfoState& gameInfo()
{
    static GameInfoState state;
    return state;
}

constexpr int32_t GameInfoImageWidth = 22;
constexpr int32_t GameInfoImageHeight = 25;
// Differs from other negative side numbers, which stand for a side not yet known: -2 gives the
// observer image, -1 the random one.
constexpr int32_t ObserverSide = -2;

const Image* mappedImage(const char* name)
{
    return TheMappedImageCollection != nullptr
               ? static_cast<const ImageCollection*>(TheMappedImageCollection)->findImageByName(AsciiString(name))
               : nullptr;
}

// The observer image for the observer side, the random image for a random side or an unknown
// template, else the side's icon.
const Image* sideImage(int32_t playerTemplate)
{
    // Tested before the template lookup, because the observer side is negative as well and would
    // otherwise end up with the random image.
    if (playerTemplate == ObserverSide)
        return mappedImage("GameinfoOBSRVR");
    // The sign test keeps negative side numbers away from templateAt.
    const PlayerTemplate* side = ThePlayerTemplateStore != nullptr && playerTemplate >= 0
                                     ? ThePlayerTemplateStore->templateAt(playerTemplate)
                                     : nullptr;
    if (side == nullptr || side->getSideIconImage().isEmpty())
        return mappedImage("GameinfoRANDOM");
    return mappedImage(side->getSideIconImage().str());
}

// Puts the layout's file name in front, so "ButtonBack" is looked up as
// "LanLobbyMenu.wnd:ButtonBack".
GameWindow* lanWindow(const char* name)
{
    return findMenuWindow(nullptr, (std::string("LanLobbyMenu.wnd:") + name).c_str());
}

void signalUiEvent(const char* name)
{
    if (TheScriptEngine != nullptr)
        TheScriptEngine->signalUIEvent(AsciiString(name));
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string textOf(const UnicodeString& text)
{
    return std::u16string(text.str(), static_cast<std::size_t>(text.getLength()));
}

UnicodeString unicodeOf(const std::u16string& text)
{
    return UnicodeString(text.c_str(), static_cast<int>(text.size()));
}

// Shared by the Enter key in the chat box and the emote button. The text is taken by value because
// trimming changes it; a line of nothing but blanks is dropped.
void sendChatLine(UnicodeString text)
{
    text.trim();
    if (text.getLength() > 0 && TheGameLobby != nullptr)
        TheGameLobby->sendChat(text, 0);
}

// The list row doubles as the index into the lobby's games, so the list box must keep the lobby's
// order. A row of -1 (no selection) or one without a game does nothing.
void joinGameAtRow(int32_t row)
{
    if (row < 0 || TheGameLobby == nullptr)
        return;
    if (LANGameInfo* game = TheGameLobby->gameAt(row))
        TheGameLobby->joinListedGame(game);
}

// The leaving flag goes up first, so that Update and the message handlers stop using the lobby.
// The global is set to null after the delete because the rest of the screen, Shutdown included,
// tests it before use.
void leaveWithBack()
{
    setLobbyScreenLeaving(true);
    if (TheShell != nullptr)
        TheShell->popScreen();
    delete TheGameLobby;
    TheGameLobby = nullptr;
}

// Runs after every edit of the name box and after the Clear button. The lobby gets the cleaned
// name at once, without waiting for the player to confirm it.
void applyTypedName()
{
    LanLobbyState& state = lanLobby();
    if (state.nameEntry == nullptr)
        return;
    const UnicodeString typed = textEntryContents(state.nameEntry);
    const UnicodeString name = lanTypedPlayerName(typed);
    // With an empty box the lobby falls back to the stored name while the box itself stays empty,
    // leaving the player free to type a new one.
    if (TheGameLobby != nullptr)
        TheGameLobby->setPlayerName(name.getLength() > 0 ? name : state.storedName);
    // The box is rewritten only when cleaning changed something, so ordinary typing is left
    // undisturbed.
    if (!(name == typed))
        textEntryPut(state.nameEntry, name);
}

// A nonzero loopback address for a local test instance wins over the preferred address from the
// global data. Without global data the instance counts as 0 and the preferred address as 0.
uint32_t lobbyLocalAddress()
{
    const int instance = TheWritableGlobalData != nullptr ? TheWritableGlobalData->localNetworkTestCount : 0;
    if (const uint32_t loopback = localInstanceAddress(instance); loopback != 0)
        return loopback;
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->preferredLocalAddress : 0;
}

} // namespace

// Cleans a name while it is being typed. Blanks at the end are kept on purpose of the result: a
// name such as "Big Bob" passes through "Big " on its way, and trimming there would swallow the
// space.
UnicodeString lanTypedPlayerName(const UnicodeString& typed)
{
    std::u16string name = textOf(typed);
    std::size_t first = 0;
    while (first < name.size() && isBlank(name[first]))
        ++first;
    name.erase(0, first);
    // The cut comes after the leading blanks are gone, so they do not use up any of the permitted
    // length.
    if (name.size() > static_cast<std::size_t>(LanPlayerNameCharacters))
        name.resize(LanPlayerNameCharacters);
    // Looks at the end of the name after the cut, so a separator that the cut left in last place
    // is caught too: "Bob," becomes "Bob".
    for (const char16_t separator : {u',', u':', u';'})
        if (!name.empty() && name.back() == separator)
            name.pop_back();
    return unicodeOf(name);
}

// Prepares a saved or default name for Init. Unlike the typed variant it trims both ends, and it
// marks test instances 1 to 8 with their number: "Bob" in instance 3 becomes "Bob3", while
// instance 0 leaves it as "Bob".
UnicodeString lanStoredPlayerName(const UnicodeString& setting, int localInstance)
{
    UnicodeString trimmed = setting;
    trimmed.trim();
    std::u16string name = textOf(trimmed);
    if (localInstance >= 1 && localInstance <= 8) {
        const char16_t digit = static_cast<char16_t>(u'0' + localInstance);
        // Makes room for the digit beforehand; otherwise the final cut would remove it from a
        // full-length name and the instances would share one name.
        if (name.size() > static_cast<std::size_t>(LanPlayerNameCharacters - 1))
            name.resize(LanPlayerNameCharacters - 1);
        name.push_back(digit);
    }
    if (name.size() > static_cast<std::size_t>(LanPlayerNameCharacters))
        name.resize(LanPlayerNameCharacters);
    return unicodeOf(name);
}

void LanLobbyMenuInit(WindowLayout* layout, void* /*userData*/)
{
    LanLobbyState& state = lanLobby();
    // Back leaves this flag set, and while it is set the screen ignores its controls and does not
    // update the lobby.
    setLobbyScreenLeaving(false);
    state.shutdownPending = false;
    state.layout = layout;
    state.parent = lanWindow("LanLobbyMenuParent");
    state.buttonBack = lanWindow("ButtonBack");
    state.buttonClear = lanWindow("ButtonClear");
    state.buttonHost = lanWindow("ButtonHost");
    state.buttonJoin = lanWindow("ButtonJoin");
    state.buttonDirectConnect = lanWindow("ButtonDirectConnect");
    state.buttonEmote = lanWindow("ButtonEmote");
    state.nameEntry = lanWindow("TextEntryPlayerName");
    state.chatEntry = lanWindow("TextEntryChat");
    state.players = lanWindow("ListboxPlayers");
    state.chat = lanWindow("ListboxChatWindowLanLobby");
    state.games = lanWindow("ListboxGames");
    state.infoArea = lanWindow("StaticTextGameInfo");
    if (state.players != nullptr)
        state.players->setTooltipFunction(lanLobbyPlayerTooltip);
    if (layout != nullptr)
        layout->setHidden(false);

    // Coming back from a game or from the game options screen keeps the lobby.
    if (TheGameLobby != nullptr) {
        if (TheWritableGlobalData != nullptr)
            TheWritableGlobalData->useFPSLimit = state.savedFpsLimitSwitch;
        TheGameLobby->reset();
    } else {
        createGameLobby();
        // Read only when a lobby is created; a revived one has this value written back instead.
        // Missing global data counts as the limit being on.
        state.savedFpsLimitSwitch = TheWritableGlobalData == nullptr || TheWritableGlobalData->useFPSLimit;
    }

    if (TheGameLobby != nullptr) {
        // The lobby reads the mode the main menu asked for (requestedLobbyMode) as it initialises.
        TheGameLobby->init();
        // The failure is only noted here; Update shows the message and then leaves the screen.
        if (!TheGameLobby->setBindAddress(lobbyLocalAddress()))
            state.socketError = true;
    }

    const int instance = TheWritableGlobalData != nullptr ? TheWritableGlobalData->localNetworkTestCount : 0;
    UnicodeString setting = unicodeFromUtf8(SettingsStore::instance().getValue("Lan.UserName"));
    // Trimmed before the length test, so a saved name made of blanks counts as missing and the
    // next source is tried.
    setting.trim();
    if (setting.getLength() == 0 && TheGameLobby != nullptr)
        setting = TheGameLobby->playerName();
    // Neither a stored name nor the lobby's own: the computer's host name.
    if (setting.getLength() == 0)
        setting = unicodeFromUtf8(Os::hostName());
    state.storedName = lanStoredPlayerName(setting, instance);

    if (state.nameEntry != nullptr)
        textEntryPut(state.nameEntry, state.storedName);
    if (state.chatEntry != nullptr)
        textEntryPut(state.chatEntry, UnicodeString());
    if (state.players != nullptr)
        listBoxClear(state.players);
    if (state.games != nullptr)
        listBoxClear(state.games);

    if (TheGameLobby != nullptr) {
        TheGameLobby->setPlayerName(state.storedName);
        TheGameLobby->queryGames();
    }

    // Typing goes to the chat box at first, not into the player's name.
    if (state.chatEntry != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.chatEntry);
    createGameInfoWindow(state.infoArea);
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);
    if (state.parent != nullptr)
        state.parent->bringToTop();
    state.fadeInArmed = true;
    state.fadeInCountdown = FadeCountdown;
    // Keeps the controls out of sight during the updates that pass before the fade group starts.
    if (GameWindow* gadgets = lanWindow("GadgetParent"))
        gadgets->hide(true);
}

void LanLobbyMenuUpdate(WindowLayout* /*layout*/, void* /*userData*/)
{
    LanLobbyState& state = lanLobby();
    if (state.fadeInArmed) {
        if (state.fadeInCountdown <= 1) {
            if (TheTransitionHandler != nullptr)
                TheTransitionHandler->startGroup(AsciiString(LanLobbyFadeGroup), false);
            state.fadeInArmed = false;
        } else {
            --state.fadeInCountdown;
        }
    }
    // Without a shell there is no transition to wait for, so it counts as done.
    const bool transitionDone = TheShell == nullptr || TheShell->isTransitionDone();
    // Both the shell's animation and the fade must have ended, since finishing hides the layout.
    if (state.shutdownPending && transitionDone && (TheTransitionHandler == nullptr || TheTransitionHandler->allDone()))
        finishLanLobbyShutdown();
    // The lobby is left alone while the screen is still moving or already on its way out.
    if (transitionDone && !lobbyScreenLeaving() && TheGameLobby != nullptr)
        TheGameLobby->update();
    if (state.socketError) {
        // Cleared before the box is shown, so one failed bind gives one message.
        state.socketError = false;
        showOkMessageBox(menuText("GUI:NetworkError"), menuText("GUI:SocketError"), nullptr);
        // Sends the message a click on Back would send, so a failed bind leaves through the same
        // path, including the deletion of the lobby.
        if (state.parent != nullptr && state.buttonBack != nullptr && TheWindowManager != nullptr)
            TheWindowManager->sendSystemMessage(state.parent, WMSG_SELECTED, pointerParameter(state.buttonBack),
                                                static_cast<WindowMsgData>(state.buttonBack->getId()));
    }
}

// Called by the shell when the screen is left. Releases the info panel and leaves the lobby at
// once, but the layout stays visible until the closing animation has finished, unless the caller
// asks for an immediate shutdown.
void LanLobbyMenuShutdown(WindowLayout* layout, void* userData)
{
    LanLobbyState& state = lanLobby();
    if (state.nameEntry != nullptr) {
        // Saves what the box holds, even when it is empty; the next Init then falls back to the
        // lobby's own name or the host name.
        SettingsStore::instance().setValue("Lan.UserName", utf8FromUnicode(textEntryContents(state.nameEntry)));
        SettingsStore::save();
    }
    state.storedName = UnicodeString();
    if (state.infoLayout != nullptr) {
        // The windows go before the layout object that is needed to destroy them.
        state.infoLayout->destroyWindows();
        delete state.infoLayout;
        state.infoLayout = nullptr;
    }
    gameInfo() = GameInfoState{};
    // Null when Back has already deleted the lobby.
    if (TheGameLobby != nullptr)
        TheGameLobby->leaveLobby();
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->useFPSLimit = state.savedFpsLimitSwitch;
    state.shutdownPending = true;
    state.socketError = false;
    state.layout = layout;
    // An immediate shutdown plays no animation and must complete here; otherwise Update completes
    // it later.
    if (shutdownImmediately(userData)) {
        finishLanLobbyShutdown();
        return;
    }
    if (TheShell != nullptr)
        TheShell->reverseAnimateWindow();
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(LanLobbyFadeGroup));
}

// Reached from Shutdown directly or from a later Update. Clearing the pending flag first keeps
// Update from reporting the same shutdown twice.
void finishLanLobbyShutdown()
{
    LanLobbyState& state = lanLobby();
    state.shutdownPending = false;
    if (state.layout != nullptr)
        state.layout->setHidden(true);
    if (TheShell != nullptr)
        TheShell->shutdownComplete(state.layout);
}

WindowMsgHandledType LanLobbyMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    // Once the screen is being left, Escape must not press Back a second time.
    if (lobbyScreenLeaving())
        return MSG_IGNORED;
    return escapeAsBackButton(window, "LanLobbyMenu.wnd:ButtonBack", message, data1, data2);
}

// Turns window messages into lobby calls. While the screen is being left, control messages are
// still answered as handled but have no effect, because the lobby may already be gone.
WindowMsgHandledType LanLobbyMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                        WindowMsgData data2)
{
    LanLobbyState& state = lanLobby();
    switch (message) {
    case WMSG_CREATE: signalUiEvent("ShellLANOpened"); return MSG_HANDLED;
    case WMSG_DESTROY: signalUiEvent("ShellLANClosed"); return MSG_HANDLED;
    default: break;
    }
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    const bool leaving = lobbyScreenLeaving();
    switch (message) {
    case WMSG_SELECTED:
        if (leaving)
            return MSG_HANDLED;
        if (isControlWindow(data1, state.buttonBack)) {
            leaveWithBack();
        } else if (isControlWindow(data1, state.buttonHost)) {
            if (TheGameLobby != nullptr)
                TheGameLobby->createGame(UnicodeString(), false);
        } else if (isControlWindow(data1, state.buttonClear)) {
            if (state.nameEntry != nullptr) {
                textEntryPut(state.nameEntry, UnicodeString());
                // Called directly so that the lobby switches to the stored name whether or not the
                // entry box reports the change itself.
                applyTypedName();
            }
        } else if (isControlWindow(data1, state.buttonJoin)) {
            // A missing list is treated like a missing selection: both give -1 and lead to the
            // error line in the chat.
            const int32_t row = state.games != nullptr ? listBoxSelection(state.games) : -1;
            if (row >= 0)
                joinGameAtRow(row);
            else if (state.chat != nullptr)
                listBoxAddText(state.chat, menuText("LAN:ErrorNoGameSelected"), ChatWhite, -1, 0);
        } else if (isControlWindow(data1, state.buttonEmote)) {
            sendChatLine(takeEntryText(state.chatEntry));
        } else if (isControlWindow(data1, state.buttonDirectConnect)) {
            // Leaves the lobby but keeps the object, so if it still exists on return, Init takes
            // the path that revives it.
            if (TheGameLobby != nullptr)
                TheGameLobby->leaveLobby();
            if (TheShell != nullptr)
                TheShell->pushScreen(AsciiString("Menus/NetworkDirectConnect.wnd"));
        }
        return MSG_HANDLED;
    case WMSG_LISTBOX_SELECTED:
        if (!leaving && isControlWindow(data1, state.games)) {
            // The cast makes the row signed, so a cleared selection arrives as -1 and hides the
            // panel instead of being used as an index.
            const int32_t row = static_cast<int32_t>(data2);
            LANGameInfo* game = row >= 0 && TheGameLobby != nullptr ? TheGameLobby->gameAt(row) : nullptr;
            if (game != nullptr)
                showGameInfoWindow(game);
            else
                hideGameInfoWindow(true);
        }
        return MSG_HANDLED;
    case WMSG_LISTBOX_DOUBLE_CLICKED:
        if (!leaving && isControlWindow(data1, state.games))
            joinGameAtRow(static_cast<int32_t>(data2));
        return MSG_HANDLED;
    case WMSG_ENTRY_DONE:
        if (!leaving && isControlWindow(data1, state.chatEntry))
            sendChatLine(takeEntryText(state.chatEntry));
        return MSG_HANDLED;
    case WMSG_ENTRY_CHANGED:
        if (!leaving && isControlWindow(data1, state.nameEntry))
            applyTypedName();
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

void GameInfoWindowInit(WindowLayout* /*layout*/, void* /*userData*/)
{
    GameInfoState& state = gameInfo();
    // The parent comes first because the other windows are searched for beneath it.
    state.parent = findMenuWindow(nullptr, GameInfoParentName);
    state.gameName = findMenuWindow(state.parent, "GameInfoWindow.wnd:StaticTextGameName");
    state.mapName = findMenuWindow(state.parent, "GameInfoWindow.wnd:StaticTextMapName");
    state.players = findMenuWindow(state.parent, "GameInfoWindow.wnd:ListBoxPlayers");
    if (state.gameName != nullptr)
        setGadgetText(state.gameName, UnicodeString());
    if (state.mapName != nullptr)
        setGadgetText(state.mapName, UnicodeString());
    if (state.players != nullptr)
        listBoxClear(state.players);
}

WindowMsgHandledType GameInfoWindowSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2)
{
    return claimScreenMessage(message, data1, data2) ? MSG_HANDLED : MSG_IGNORED;
}

// Loads the panel once and reuses it on later calls, then lays it exactly over the given area. If
// the layout cannot be loaded, the lobby works without a panel.
void createGameInfoWindow(GameWindow* area)
{
    LanLobbyState& state = lanLobby();
    if (state.infoLayout == nullptr && TheWindowManager != nullptr)
        state.infoLayout = TheWindowManager->loadLayout(AsciiString("Menus/GameInfoWindow.wnd"));
    if (state.infoLayout == nullptr)
        return;
    // Must precede the lines below: the panel's Init fills in the window pointers that hiding and
    // placing rely on.
    state.infoLayout->runInit();
    state.infoLayout->bringForward();
    hideGameInfoWindow(true);
    GameWindow* parent = gameInfo().parent;
    if (parent != nullptr && area != nullptr) {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        area->getScreenPosition(&x, &y);
        area->getSize(&width, &height);
        parent->setPosition(x, y);
        parent->setSize(width, height);
    }
}

void hideGameInfoWindow(bool hide)
{
    if (GameWindow* parent = gameInfo().parent)
        parent->hide(hide);
}

// Fills the panel from the game's present slots, rebuilding the list on each call. It takes a
// snapshot: later changes in the game appear only when the panel is shown again.
void showGameInfoWindow(LANGameInfo* game)
{
    GameInfoState& state = gameInfo();
    if (game == nullptr || state.parent == nullptr)
        return;
    hideGameInfoWindow(false);
    state.parent->bringToTop();
    // Slot 0 belongs to the host, whose name serves as the game's title.
    const GameSlot* host = game->slotAt(0);
    if (state.gameName != nullptr)
        setGadgetText(state.gameName, host != nullptr ? host->getName() : UnicodeString());
    const std::string path = game->getMap().str();
    // Keeps what follows the last backslash: "Maps\Foo\Foo.map" is shown as "Foo.map", and a path
    // without one is shown whole.
    const std::size_t cut = path.find_last_of('\\');
    const std::string shown = cut == std::string::npos ? path : path.substr(cut + 1);
    if (state.mapName != nullptr)
        setGadgetText(state.mapName, unicodeFromUtf8(shown));
    if (state.players == nullptr)
        return;
    listBoxClear(state.players);
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = game->slotAt(i);
        if (slot == nullptr || !slot->hasPlayer())
            continue;
        Color colour = ChatWhite;
        // A slot without a chosen colour (negative index) stays white. The top byte is forced to
        // full so the text is opaque: 0x0000FF becomes 0xFF0000FF.
        if (TheMultiplayerSettings != nullptr)
            if (const MultiplayerColorDefinition* definition = TheMultiplayerSettings->colorByIndex(slot->getColor());
                definition != nullptr && slot->getColor() >= 0)
                colour = definition->color | 0xFF000000u;
        UnicodeString text;
        if (slot->isComputer()) {
            // Computer states other than easy and medium are labelled hard.
            const char* label = slot->getState() == SLOT_EASY_AI  ? "GUI:EasyAI"
                                : slot->getState() == SLOT_MED_AI ? "GUI:MediumAI"
                                                                  : "GUI:HardAI";
            text = menuText(label);
            if (slot->getComputerKind() == COMPUTER_KIND_NEW) {
                text.concat(u" ");
                text.concat(menuText("ORV:NewAISuffix"));
            }
        } else {
            text = slot->getName();
        }
        // The text in column 1 creates the row, and the returned number places the side image in
        // column 0 of that same row. A negative result means no row was added, so there is nothing
        // to attach an image to.
        const int32_t row = listBoxAddText(state.players, text, colour, -1, 1);
        if (row >= 0)
            listBoxAddEntry(state.players, sideImage(slot->getPlayerTemplate()), row, 0, GameInfoImageHeight,
                            GameInfoImageWidth, true, ChatWhite);
    }
}

// Shows who is behind the list row under the mouse, as the tooltip callback Init sets on the
// player list.
void lanLobbyPlayerTooltip(GameWindow* window, WinInstanceData* /*instance*/, uint32_t mousePosition)
{
    if (window == nullptr || TheMouse == nullptr || TheGameLobby == nullptr)
        return;
    int32_t row = -1;
    int32_t column = -1;
    listBoxRowColumnAt(window, unpackX(mousePosition), unpackY(mousePosition), &row, &column);
    if (row < 0 || column < 0)
        return;
    // The row's data pointer carries the peer's number itself, not an address. Looking the player
    // up by number means one who has left meanwhile gives null instead of a stale pointer.
    const auto peerId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(listBoxDataAt(window, row, 0)));
    const LobbyPlayer* player = TheGameLobby->findPlayer(peerId);
    if (player == nullptr)
        return;
    // Names from peers are arguments of the format, never the format itself.
    UnicodeString text;
    text.format(menuText("TOOLTIP:LANPlayer"), player->name, player->loginName, player->computerName);
    TheMouse->showCursorText(text, -1, nullptr, 1.0f);
}
