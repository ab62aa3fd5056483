/*
 * Shows the in-game window that lists the players of a multiplayer game, or the briefing lines of
 * a solo game. The layout is loaded on the first show and then only hidden and shown again until
 * destroyDiplomacy frees it. Each show resolves the row windows and fills them from the game's
 * slots; each row remembers its slot, so that a mute button can find its player. An animated hide
 * only starts the backwards run, and diplomacyLayoutUpdate hides the window when that has ended.
 * Briefing labels are stored apart from the window and survive its destruction.
 */
#include "GameEngine/GameClient/Menus/Diplomacy.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/Menus/DisconnectMenu.h"
#include "GameEngine/GameClient/Menus/QuitMenu.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int DiplomacyRows = 8;
// The window's animation: kind 4, waited for, 200 ms after the show.
constexpr int32_t DiplomacyAnimationKind = 4;
constexpr uint32_t DiplomacyAnimationMs = 500;
constexpr uint32_t DiplomacyAnimationDelayMs = 200;

// The windows of one line in the list. Rows are filled without gaps, so a row's number is not its
// slot number.
struct DiplomacyRow {
    GameWindow* player = nullptr;
    GameWindow* side = nullptr;
    GameWindow* team = nullptr;
    GameWindow* status = nullptr;
    GameWindow* mute = nullptr;
    GameWindow* unmute = nullptr;
    // The game slot shown here, or -1 for an unused row, whose buttons are then ignored.
    int slot = -1;
};

// The layout is owned and deleted by destroyDiplomacy. The window pointers are found by name and
// must not be used after that.
struct DiplomacyState {
    WindowLayout* layout = nullptr;
    GameWindow* window = nullptr; // the layout's first window, the one shown and hidden
    std::unique_ptr<AnimateWindowManager> animations;
    GameWindow* radioInGame = nullptr;
    GameWindow* radioBuddies = nullptr;
    GameWindow* inGameParent = nullptr;
    GameWindow* buddiesParent = nullptr;
    GameWindow* soloParent = nullptr;
    std::array<DiplomacyRow, DiplomacyRows> rows{};
};

DiplomacyState& diplomacy()
{
    static DiplomacyState state;
    return state;
}

// Kept outside DiplomacyState, so that resetting the state does not lose the briefing; the next
// load of the layout fills its list from here.
std::vector<std::string>& briefings()
{
    static std::vector<std::string> labels;
    return labels;
}

bool windowAnimationOn()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->shellAnimation;
}

bool isMultiplayerGame()
{
    return TheRecorder != nullptr && TheRecorder->isMultiplayer();
}

// The format must hold exactly one integer conversion: "player%d" with 3 gives "player3". A result
// longer than 63 characters would be cut.
std::string diplomacyName(const char* format, int number)
{
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// Null until the layout is loaded; addBriefingText then only stores the label.
GameWindow* soloList()
{
    return diplomacy().window != nullptr ? findMenuWindow(nullptr, "Diplomacy.wnd:ListboxSolo") : nullptr;
}

// A briefing line coloured by its position: the interface's first message colour on even rows.
void addBriefingLine(GameWindow* list, const std::string& label)
{
    const auto* client = dynamic_cast<const ClientInGameUI*>(TheInGameUI);
    // Counted before the line is added: the first line sees 0 entries and gets messageColor1, the
    // second sees 1 and gets messageColor2. White is used when the interface is missing or is not
    // a ClientInGameUI.
    const bool even = listBoxEntryCount(list) % 2 == 0;
    const Color colour = client == nullptr ? 0xFFFFFFFFu
                         : even            ? client->data().messageColor1
                                           : client->data().messageColor2;
    listBoxAddText(list, menuText(label.c_str()), colour);
}

void showDiplomacyWindow(GameWindow* window, bool shown)
{
    if (window != nullptr)
        window->hide(!shown);
}

// Runs on every show, because hideDiplomacy forgets the pointers. A window that is not found stays
// null, which the helpers that fill and hide the rows accept.
void resolveDiplomacyRows()
{
    DiplomacyState& state = diplomacy();
    for (int row = 0; row < DiplomacyRows; ++row) {
        DiplomacyRow& windows = state.rows[static_cast<std::size_t>(row)];
        windows.player = findMenuWindow(nullptr, diplomacyName("Diplomacy.wnd:StaticTextPlayer%d", row).c_str());
        windows.side = findMenuWindow(nullptr, diplomacyName("Diplomacy.wnd:StaticTextSide%d", row).c_str());
        windows.team = findMenuWindow(nullptr, diplomacyName("Diplomacy.wnd:StaticTextTeam%d", row).c_str());
        windows.status = findMenuWindow(nullptr, diplomacyName("Diplomacy.wnd:StaticTextStatus%d", row).c_str());
        windows.mute = findMenuWindow(nullptr, diplomacyName("Diplomacy.wnd:ButtonMute%d", row).c_str());
        windows.unmute = findMenuWindow(nullptr, diplomacyName("Diplomacy.wnd:ButtonUnMute%d", row).c_str());
        windows.slot = -1;
    }
}

// With the pointers null, no button press can match a row until the next show.
void forgetDiplomacyRows()
{
    for (DiplomacyRow& row : diplomacy().rows)
        row = DiplomacyRow{};
}

void setDiplomacyText(GameWindow* window, const UnicodeString& text, Color colour)
{
    if (window == nullptr)
        return;
    // The message carries the address of the text, so the text must live until the send returns; a
    // temporary passed by the caller does.
    if (TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(window, WMSG_SET_TEXT, pointerParameter(&text), 0);
    window->setEnabledTextColors(colour, 0xFF000000u);
    // An earlier refill may have hidden this window as part of an unused row.
    window->hide(false);
}

// Players are matched by name, not by their place in the list: slot 2 belongs to the player named
// "player2", in any letter case.
const Player* slotPlayer(int slot)
{
    if (ThePlayerList == nullptr)
        return nullptr;
    const std::string name = diplomacyName("player%d", slot);
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i)
        if (const Player* player = ThePlayerList->getNthPlayer(i))
            if (player->getPlayerName().compareNoCase(name.c_str()) == 0)
                return player;
    return nullptr;
}

// One slot's row; false when the slot's player does not exist.
bool fillDiplomacyRow(DiplomacyRow& row, int slot, const GameSlot& record)
{
    // Looked up before any window is touched, so that on false the caller can use the same row for
    // the next slot. TheGameInfo must exist here; populateDiplomacyPlayerList checks it.
    const Player* player = slotPlayer(slot);
    if (player == nullptr)
        return false;
    const bool human = record.isHumanPlayer();
    // Without a network every human counts as connected, so nobody is shown as gone.
    const bool connected = TheNetwork != nullptr ? TheNetwork->isPlayerConnected(slot) : human;
    const bool defeated = TheVictoryConditions != nullptr && TheVictoryConditions->isPlayerOut(player);
    const bool observer = player->isObserver();
    const bool gone = human && !connected;
    // Only other humans who are still connected can be muted. At most one of the two buttons is
    // visible, and it offers the opposite of the current state.
    const bool mutable_ = human && slot != TheGameInfo->getLocalSlot() && !gone;
    showDiplomacyWindow(row.mute, mutable_ && !record.isMuted());
    showDiplomacyWindow(row.unmute, mutable_ && record.isMuted());

    Color colour = 0xFFFFFFFFu;
    if (TheMultiplayerSettings != nullptr)
        if (const MultiplayerColorDefinition* definition = TheMultiplayerSettings->colorByIndex(record.apparentColor()))
            colour = definition->color;
    setDiplomacyText(row.player, record.getName(), colour);
    setDiplomacyText(row.side, record.apparentPlayerTemplateName(), colour);
    const bool computerWithoutTeam = record.isComputer() && record.getTeam() == -1;
    // Teams are stored from 0 and labelled from 1: team 0 uses "Team:1". A human without a team
    // (-1) gets "Team:0", a computer without one "Team:AI".
    const std::string teamLabel =
        computerWithoutTeam ? std::string("Team:AI") : diplomacyName("Team:%d", record.getTeam() + 1);
    setDiplomacyText(row.team, menuText(teamLabel.c_str()), colour);

    // Having left outranks defeat: a player who is both gone and defeated is shown as gone.
    if (gone && observer)
        setDiplomacyText(row.status, menuText("GUI:PlayerObserverGone"), 0xFFC4C4C4u);
    else if (gone)
        setDiplomacyText(row.status, menuText("GUI:PlayerGone"), 0xFFC40000u);
    else if (!defeated)
        setDiplomacyText(row.status, menuText("GUI:PlayerAlive"), 0xFF00FF00u);
    else if (observer)
        setDiplomacyText(row.status, menuText("GUI:PlayerObserver"), 0xFFFFFFFFu);
    else
        setDiplomacyText(row.status, menuText("GUI:PlayerDead"), 0xFFFF0000u);
    row.slot = slot;
    return true;
}

} // namespace

const std::vector<std::string>& briefingLabels()
{
    return briefings();
}

bool isDiplomacyShown()
{
    const DiplomacyState& state = diplomacy();
    return state.window != nullptr && !state.window->isHidden();
}

// Can be called again at any time to refresh the list; it does nothing while the window is not
// loaded.
void populateDiplomacyPlayerList()
{
    DiplomacyState& state = diplomacy();
    if (TheGameInfo == nullptr || ThePlayerList == nullptr || state.window == nullptr)
        return;
    std::size_t next = 0;
    // Occupied slots are packed upwards: with players in slots 0, 2 and 5, rows 0, 1 and 2 are
    // filled and remember those slots. The row index moves on only when a row was really filled.
    for (int slot = 0; slot < MAX_SLOTS && next < state.rows.size(); ++slot) {
        const GameSlot* record = TheGameInfo->slotAt(slot);
        if (record == nullptr || !record->hasPlayer())
            continue;
        if (fillDiplomacyRow(state.rows[next], slot, *record))
            ++next;
    }
    // The remaining rows are hidden and lose their slot, so players from an earlier fill do not
    // linger.
    for (; next < state.rows.size(); ++next) {
        DiplomacyRow& row = state.rows[next];
        row.slot = -1;
        for (GameWindow* window : {row.player, row.side, row.team, row.status, row.mute, row.unmute})
            showDiplomacyWindow(window, false);
    }
}

// Refused while input is off, a movie plays, a game loads, or the quit menu or disconnect screen
// is up. Apart from the immediate hide, the steps are the same for a reused layout and a fresh
// one, so each show starts from the same state.
void showDiplomacy(bool immediately)
{
    if ((TheInGameUI != nullptr && !TheInGameUI->getInputEnabled()) ||
        (TheDisplay != nullptr && TheDisplay->isMoviePlaying()) ||
        (TheGameLogic != nullptr && TheGameLogic->isLoadingGame()) ||
        (TheInGameUI != nullptr && TheInGameUI->isQuitMenuVisible()) || isQuitMenuVisible() ||
        isDisconnectScreenShown())
        return;
    DiplomacyState& state = diplomacy();
    if (state.layout != nullptr) {
        state.window->hide(false);
        state.window->enable(true);
    } else {
        if (TheWindowManager == nullptr)
            return;
        state.layout = TheWindowManager->loadLayout(AsciiString("Diplomacy.wnd"));
        if (state.layout == nullptr || state.layout->getFirstWindow() == nullptr)
            return;
        state.layout->setUpdate(diplomacyLayoutUpdate);
        state.window = state.layout->getFirstWindow();
        state.animations = std::make_unique<AnimateWindowManager>();
        state.radioInGame = findMenuWindow(nullptr, "Diplomacy.wnd:RadioButtonInGame");
        state.radioBuddies = findMenuWindow(nullptr, "Diplomacy.wnd:RadioButtonBuddies");
        state.inGameParent = findMenuWindow(nullptr, "Diplomacy.wnd:InGameParent");
        state.buddiesParent = findMenuWindow(nullptr, "Diplomacy.wnd:BuddiesParent");
        state.soloParent = findMenuWindow(nullptr, "Diplomacy.wnd:SoloParent");
        // Replays the labels collected before the layout existed. This belongs to the load only;
        // later labels are added to the list by addBriefingText, and replaying them on every show
        // would double the lines.
        if (GameWindow* list = soloList(); list != nullptr && !isMultiplayerGame())
            for (const std::string& label : briefings())
                addBriefingLine(list, label);
    }
    state.layout->setHidden(false);
    showDiplomacyWindow(state.radioInGame, false);
    showDiplomacyWindow(state.radioBuddies, false);
    if (state.radioInGame != nullptr)
        radioButtonMark(state.radioInGame, true);
    const bool multiplayer = isMultiplayerGame();
    showDiplomacyWindow(state.inGameParent, multiplayer);
    showDiplomacyWindow(state.soloParent, !multiplayer);
    showDiplomacyWindow(state.buddiesParent, false);

    // Drops the backwards run of an earlier hide; if it still counted as reversed,
    // diplomacyLayoutUpdate would hide the window just shown.
    state.animations->reset();
    if (!immediately && windowAnimationOn())
        state.animations->addWindow(state.window, DiplomacyAnimationKind, true, DiplomacyAnimationMs,
                                    DiplomacyAnimationDelayMs);
    if (TheInGameUI != nullptr)
        TheInGameUI->addLayoutToUpdate(state.layout);
    // The rows must be resolved before the fill, which writes through their pointers.
    resolveDiplomacyRows();
    populateDiplomacyPlayerList();
}

void hideDiplomacy(bool immediately)
{
    forgetDiplomacyRows();
    DiplomacyState& state = diplomacy();
    if (state.window == nullptr)
        return;
    // Only starts the closing animation and returns with the window still visible. A second call
    // while it runs backwards does not start it again.
    if (!immediately && windowAnimationOn()) {
        if (!state.animations->isReversed())
            state.animations->playBackwards();
        return;
    }
    state.window->hide(true);
    state.window->enable(false);
}

void toggleDiplomacy(bool immediately)
{
    // The quit menu has to go first, since showDiplomacy refuses to open while it is visible.
    hideQuitMenu();
    if (!isDiplomacyShown())
        showDiplomacy(immediately);
    else
        hideDiplomacy(immediately);
}

void destroyDiplomacy()
{
    DiplomacyState& state = diplomacy();
    if (state.layout != nullptr) {
        // Taken off the update list before the deletion, so the interface is not left with a
        // pointer to a freed layout.
        if (TheInGameUI != nullptr)
            TheInGameUI->removeLayoutFromUpdate(state.layout);
        state.layout->destroyWindows();
        delete state.layout;
    }
    // Clears every pointer and frees the animation manager, so that the next show loads the layout
    // afresh.
    state = DiplomacyState{};
}

// Adds a label to the stored briefing and, when the window is loaded, to its list. Clearing comes
// first, so a call with clear set leaves just the new label, or nothing when the label is empty. A
// label already stored is not added twice.
void addBriefingText(const AsciiString& label, bool clear)
{
    std::vector<std::string>& labels = briefings();
    GameWindow* list = soloList();
    if (clear) {
        labels.clear();
        if (list != nullptr)
            listBoxClear(list);
    }
    const std::string text(label.str());
    if (text.empty() || std::find(labels.begin(), labels.end(), text) != labels.end())
        return;
    labels.push_back(text);
    if (list != nullptr)
        addBriefingLine(list, text);
}

void diplomacyLayoutUpdate(WindowLayout* /*layout*/, void* /*userData*/)
{
    DiplomacyState& state = diplomacy();
    if (!windowAnimationOn() || state.animations == nullptr)
        return;
    state.animations->update();
    // Hides the window only after a backwards run has finished; a forward run that ends leaves it
    // open.
    if (state.animations->isReversed() && !state.animations->isWaitListAnimating() && state.window != nullptr) {
        state.window->hide(true);
        state.window->enable(false);
    }
}

WindowMsgHandledType DiplomacyInput(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                    WindowMsgData /*data2*/)
{
    if (message != WMSG_KEY)
        return MSG_IGNORED;
    // Esc closes without the animation. Other keys are claimed too, so they go no further while
    // this window receives them.
    if ((data1 & 0xFFu) == KEY_ESC)
        hideDiplomacy(true);
    return MSG_HANDLED;
}

WindowMsgHandledType DiplomacySystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    DiplomacyState& state = diplomacy();
    switch (message) {
    case WMSG_INPUT_FOCUS:
        // The window never takes the focus from the game.
        if (auto* accepted = parameterPointer<bool>(data2))
            *accepted = false;
        return MSG_HANDLED;
    case WMSG_FOCUS_CHANGED: return MSG_HANDLED;
    case WMSG_SELECTED: break;
    default: return MSG_IGNORED;
    }
    GameWindow* pressed = parameterPointer<GameWindow>(data1);
    if (pressed == nullptr)
        return MSG_HANDLED;
    // The id is looked up on the first press and kept for later ones.
    static const int32_t hideKey = menuKey("Diplomacy.wnd:ButtonHide");
    if (pressed->getId() == hideKey) {
        hideDiplomacy(false);
    } else if (pressed == state.radioInGame) {
        showDiplomacyWindow(state.inGameParent, true);
        showDiplomacyWindow(state.buddiesParent, false);
    } else if (pressed == state.radioBuddies) {
        showDiplomacyWindow(state.inGameParent, false);
        showDiplomacyWindow(state.buddiesParent, true);
    } else {
        for (const DiplomacyRow& row : state.rows) {
            const bool mute = pressed == row.mute;
            // The slot test rejects rows that show nobody. Pressing mute stores true, unmute
            // false.
            if ((mute || pressed == row.unmute) && row.slot >= 0 && TheGameInfo != nullptr) {
                if (GameSlot* record = TheGameInfo->slotAt(row.slot))
                    record->setMuted(mute);
                // The refill swaps the visible button to match the new state. It may also reassign
                // the rows, so the loop stops right after it.
                populateDiplomacyPlayerList();
                break;
            }
        }
    }
    return MSG_HANDLED;
}
