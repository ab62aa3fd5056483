// The window callbacks of "ControlBar.wnd": the bar's system callback (fixed buttons, beacons,
// command buttons), the radar area's input (cursors, camera jumps and orders on the minimap), the
// whole bar shown, hidden and toggled, and the observer list with its player info window.

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/CommandTranslator.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/LanguageFilter.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/ScoreKeeper.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <cstdio>
#include <string>

namespace {

// These kinds are compared with the command field of a button's definition: 8 selects the
// attack-move cursor and order, while pendingNeedsPosition treats 21 and 31 alike.
constexpr int32_t HUD_KIND_ATTACK_MOVE = 8;
constexpr int32_t HUD_KIND_SPECIAL_POWER = 21;
constexpr int32_t HUD_KIND_SPECIAL_POWER_FROM_SHORTCUT = 31;
// A message holds at most 255 arguments: the beacon text keeps 254 characters and its end mark.
constexpr int32_t BEACON_TEXT_LIMIT = 254;
// Shared by showBar and toggleBar, so the bar slides in over the same time whichever way it is
// opened.
constexpr uint32_t BAR_SLIDE_MS = 500;

bool barCountdownRuns()
{
    // Without a script engine there is no countdown, so the bar stays usable.
    return TheScriptEngine != nullptr && TheScriptEngine->isEndOfGameCountdownRunning();
}

int32_t barKey(const char* name)
{
    // Zero stands for "no key"; ControlBarSystem relies on that to tell whether its stored key was
    // ever set.
    if (TheNameKeyGenerator == nullptr)
        return 0;
    // The prefix "ControlBar.wnd:" takes 15 characters, which leaves 80 for the name and one for
    // the end mark. A longer name would be cut by snprintf and yield the key of a different
    // string.
    char full[96];
    std::snprintf(full, sizeof full, "ControlBar.wnd:%s", name);
    return static_cast<int32_t>(TheNameKeyGenerator->nameToKey(full));
}

bool isNetworkGame()
{
    if (TheGameLogic == nullptr)
        return false;
    // Only LAN and internet games count; the three beacon buttons are tested against this.
    const int32_t mode = TheGameLogic->getGameMode();
    return mode == GAME_LAN || mode == GAME_INTERNET;
}

GameMessage* appendBarMessage(int32_t type)
{
    // May return null, so a caller that pushes arguments has to test the result first. A message
    // without arguments can ignore it.
    return TheMessageStream != nullptr ? TheMessageStream->newMessage(type) : nullptr;
}

void closeQuitMenu()
{
    if (TheInGameUI != nullptr)
        TheInGameUI->hideQuitMenu();
}

UnicodeString barText(const char* label)
{
    // A missing text system gives an empty string, so callers can format or display the result
    // without a test.
    return TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString(u"");
}

bool pendingNeedsPosition(const CommandButton* command)
{
    if (command == nullptr)
        return false;
    // Both parts must hold: the kind is one of the two special powers and the definition asks for
    // a position. A pending attack move (kind 8) therefore gives false even if its options held
    // NEED_TARGET_POS, and takes the ordinary move path.
    const CommandButtonDefinition& definition = command->definition();
    return (definition.command == HUD_KIND_SPECIAL_POWER ||
            definition.command == HUD_KIND_SPECIAL_POWER_FROM_SHORTCUT) &&
           (definition.options & NEED_TARGET_POS) != 0;
}

void setHudCursor(ClientInGameUI& ui, const char* name)
{
    // A negative index means the name is unknown; the current cursor is then left as it is.
    const int32_t cursor = Mouse::cursorIndexOf(name);
    if (cursor >= 0)
        ui.setMouseCursor(cursor);
}

// Move, AttackMove or Arrow, as the selection and the pending command say.
void setMoveCursor(ClientInGameUI& ui, bool leaving)
{
    // With nothing selected a click on the radar turns the camera and gives no order, hence the
    // Arrow. The same cursor is set when the mouse leaves the area, whatever is selected.
    const bool selected = !ui.getAllSelectedLocalDrawables().empty();
    const CommandButton* pending = ui.getGUICommand();
    if (selected && !leaving)
        setHudCursor(ui, pending != nullptr && pending->definition().command == HUD_KIND_ATTACK_MOVE ? "AttackMove"
                                                                                                     : "Move");
    else
        setHudCursor(ui, "Arrow");
}

bool useAlternateMouse()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->useAlternateMouse;
}

int32_t displayHeight()
{
    // Zero without a display; the height that showBar and hideBar derive from it is then zero too.
    return TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
}

void setViewHeight(int32_t height)
{
    if (TheTacticalView != nullptr)
        TheTacticalView->setHeight(height);
}

GameWindow* observerResolve(WindowRef ref)
{
    // A serial of zero marks a reference that was never bound, so the window manager is not asked
    // about it.
    return TheWindowManager != nullptr && ref.serial != 0 ? TheWindowManager->resolve(ref) : nullptr;
}

const Image* imageNamed(const AsciiString& name)
{
    // Null for an empty name as well as for a missing collection. The callers pass that null on to
    // setEnabledImage, so an image left from an earlier player does not stay on the window.
    return TheMappedImageCollection != nullptr && !name.isEmpty() ? TheMappedImageCollection->findImageByName(name)
                                                                  : nullptr;
}

const PlayerTemplate* factionOf(const Player& player)
{
    // A player that has no game player behind it has no faction here, and its row is drawn without
    // an image.
    const auto* game = gamePlayerOf(&player);
    return game != nullptr ? game->getPlayerTemplate() : nullptr;
}

// The player of the side "player<slot>" of a multiplayer start.
Player* playerOfSlot(int32_t slot)
{
    if (ThePlayerList == nullptr)
        return nullptr;
    char name[16];
    std::snprintf(name, sizeof name, "player%d", static_cast<int>(slot));
    // The slot is matched by name because a slot number need not equal the player's index in the
    // list: slot 2 looks for "player2" wherever it stands. An unused slot ends in null.
    for (int32_t index = 0; index < ThePlayerList->getPlayerCount(); ++index)
        if (Player* player = ThePlayerList->getNthPlayer(index); player != nullptr && player->getPlayerName() == name)
            return player;
    return nullptr;
}

} // namespace

// ---- The bar's system callback.

WindowMsgHandledType ControlBarSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    // While the end-of-game countdown runs, every message is refused, WMSG_CREATE included. The
    // key stored below can therefore still be zero later on.
    if (barCountdownRuns())
        return MSG_IGNORED;
    ControlBar* bar = TheControlBar;
    // Kept between calls: WMSG_CREATE fills it and later clicks read it.
    static int32_t communicatorKey = 0;
    switch (message) {
    case WMSG_CREATE: communicatorKey = barKey("PopupCommunicator"); return MSG_HANDLED;
    case WMSG_GADGET_ENTERING:
    case WMSG_GADGET_LEAVING:
        if (bar != nullptr)
            bar->hasValidContext();
        return MSG_HANDLED;
    // Left and right clicks on a gadget run the same chain. The fixed buttons are tested by id
    // first; what matches none of them may be a command button.
    case WMSG_SELECTED:
    case WMSG_SELECTED_RIGHT: {
        auto* gadget = parameterPointer<GameWindow>(data1);
        if (gadget == nullptr || bar == nullptr)
            return MSG_IGNORED;
        const int32_t id = gadget->getId();
        ClientInGameUI* ui = ControlBar::clientInterface();
        const Player* local = ControlBar::localPlayer();
        // Falls back to a fresh lookup when the stored key is still zero, as when the window was
        // created during a countdown or before the key generator existed.
        if (id == (communicatorKey != 0 ? communicatorKey : barKey("PopupCommunicator"))) {
            // The diplomacy window is reached through a hook that may be unset; the click then
            // counts as handled and does nothing.
            if (diplomacyHooks().toggle != nullptr)
                diplomacyHooks().toggle();
        } else if (id == barKey("ButtonPlaceBeacon") && isNetworkGame() && local != nullptr && local->isInPlay()) {
            // This only makes the beacon the pending command; no message is sent yet. A press that
            // fails the tests above, say outside a network game, goes on down the chain and, on a
            // push button, ends in onCommandButtonClicked.
            if (ui != nullptr)
                ui->setGUICommand(bar->commandButtonByName(AsciiString("Command_PlaceBeacon")));
        } else if (id == barKey("ButtonDeleteBeacon") && isNetworkGame()) {
            // The message carries no arguments, so the result needs no null test.
            appendBarMessage(MSG_REMOVE_BEACON);
        } else if (id == barKey("ButtonClearBeaconText") && isNetworkGame()) {
            if (GameWindow* entry = ControlBar::barWindow("EditBeaconText")) {
                const UnicodeString empty;
                // The entry receives just the address of a local string, so it has to take the
                // text before this call returns.
                TheWindowManager->sendSystemMessage(entry, WMSG_ENTRY_SET_TEXT, pointerParameter(&empty), 0);
            }
        } else if (id == barKey("ButtonGeneral")) {
            // The quit menu is closed first so that it does not stay open together with the
            // promotion window.
            closeQuitMenu();
            bar->togglePromotionWindow();
        } else if (id == barKey("ButtonLarge")) {
            bar->toggleBarStage();
        } else if (id == barKey("ButtonOptions")) {
            if (quitMenuHooks().toggle != nullptr)
                quitMenuHooks().toggle();
        } else if (id == barKey("ButtonIdleWorker")) {
            closeQuitMenu();
            if (ui != nullptr)
                ui->selectNextIdleWorker();
        } else if (gadget->getInputFunction() == GadgetPushButtonInput) {
            // Only push buttons carry a command button.
            bar->onCommandButtonClicked(gadget);
        }
        return MSG_HANDLED;
    }
    case WMSG_ENTRY_DONE: {
        const auto* entry = parameterPointer<GameWindow>(data1);
        // Other text entries are not answered here; only the beacon text is sent from this
        // callback.
        if (entry == nullptr || entry->getId() != barKey("EditBeaconText"))
            return MSG_IGNORED;
        const InGameUI* ui = TheInGameUI;
        // The message built below holds characters only and names no object, so the text is sent
        // only while exactly one drawable is selected. With none or several it is dropped, yet the
        // event counts as handled.
        if (ui == nullptr || ui->selectedDrawables().size() != 1)
            return MSG_HANDLED;
        UnicodeString text = entry->getText();
        // The filter changes the text in place and must run before the characters are copied, so
        // that the message carries the filtered words.
        if (TheLanguageFilter != nullptr)
            TheLanguageFilter->filterText(text);
        GameMessage* beacon = appendBarMessage(MSG_SET_BEACON_TEXT);
        if (beacon != nullptr) {
            const char16_t* characters = text.str();
            // A text of 300 characters sends the first 254, and the end mark below brings the
            // message to 255 arguments. An empty text sends the end mark alone.
            for (int32_t i = 0; i < text.getLength() && i < BEACON_TEXT_LIMIT; ++i)
                beacon->pushWideChar(characters[i]);
            beacon->pushWideChar(u'\0');
        }
        return MSG_HANDLED;
    }
    default: break;
    }
    (void)window;
    (void)data2;
    return MSG_IGNORED;
}

// ---- The radar area's input.

WindowMsgHandledType LeftHUDInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    (void)data2;
    const Player* local = ControlBar::localPlayer();
    // Without a usable radar the input is swallowed: the event counts as handled but moves neither
    // camera nor units. A forced radar skips this test, even when it is hidden or the local player
    // has none.
    if (TheRadar != nullptr && !TheRadar->isForced() &&
        (TheRadar->isHidden() || local == nullptr || !local->hasRadar()))
        return MSG_HANDLED;
    // While the middle button is not up, the radar gives every event back unhandled.
    if (TheMouse != nullptr && TheMouse->state().middle.state != MBS_UP)
        return MSG_IGNORED;
    ClientInGameUI* ui = ControlBar::clientInterface();
    if (ui == nullptr)
        return MSG_IGNORED;
    const CommandButton* pending = ui->getGUICommand();
    switch (message) {
    case 0:
    case WMSG_MOUSE_ENTERING:
    case WMSG_MOUSE_LEAVING:
        // A pending power that needs a position keeps its own cursor, which WMSG_MOUSE_POSITION
        // sets; the move cursor would overwrite it.
        if (!pendingNeedsPosition(pending))
            setMoveCursor(*ui, message == WMSG_MOUSE_LEAVING);
        break;
    case WMSG_MOUSE_POSITION: {
        // The hidden state is tested again because a forced radar passes the first test even while
        // hidden.
        if (TheRadar == nullptr || TheRadar->isHidden() || window == nullptr)
            break;
        int32_t x = 0;
        int32_t y = 0;
        window->getScreenPosition(&x, &y);
        // Turns screen coordinates into window ones: the mouse at (130, 620) over a window at
        // (100, 600) gives (30, 20).
        const ICoord2D point{unpackX(data1) - x, unpackY(data1) - y};
        ICoord2D cell{};
        // When the point maps to no radar cell, the cursor stays as it was.
        if (!TheRadar->windowPointToRadar(&point, &cell))
            break;
        if (pendingNeedsPosition(pending)) {
            // The command's own cursor comes first; "Target" steps in when its name is unknown.
            const int32_t cursor = Mouse::cursorIndexOf(pending->definition().cursorName.str());
            if (cursor >= 0)
                ui->setMouseCursor(cursor);
            else
                setHudCursor(*ui, "Target");
        } else {
            setMoveCursor(*ui, false);
        }
        break;
    }
    case WMSG_LEFT_DOWN:
    case WMSG_RIGHT_DOWN: {
        if (TheRadar == nullptr || window == nullptr)
            break;
        int32_t x = 0;
        int32_t y = 0;
        window->getScreenPosition(&x, &y);
        const ICoord2D point{unpackX(data1) - x, unpackY(data1) - y};
        ICoord2D cell{};
        Coord3D world{};
        // Both conversions have to succeed, window to radar cell and cell to world; otherwise the
        // click gives no order and moves no camera.
        if (!TheRadar->windowPointToRadar(&point, &cell) || !TheRadar->radarToWorld(&cell, &world))
            break;
        // With the alternate mouse the left button moves the camera and the right one gives
        // orders; without it the roles are swapped.
        const bool cameraButton = useAlternateMouse() ? message == WMSG_LEFT_DOWN : message == WMSG_RIGHT_DOWN;
        const std::vector<Drawable*>& selection = ui->getAllSelectedLocalDrawables();
        // With nothing selected there is nobody to order, so either button moves the camera. This
        // test stands before the pending power, so the camera button never fires one.
        if (selection.empty() || cameraButton) {
            if (TheTacticalView != nullptr)
                TheTacticalView->lookAt(world);
        } else if (pendingNeedsPosition(pending)) {
            // The pending command is carried out by the command translator, with the radar's world
            // position in place of a click in the main view.
            if (TheGameClient != nullptr)
                TheGameClient->forwardToCommandTranslator(nullptr, world, CommandTranslator::DO_COMMAND);
        } else {
            // The same test as in setMoveCursor, so the order given matches the cursor shown.
            const bool attackMove = pending != nullptr && pending->definition().command == HUD_KIND_ATTACK_MOVE;
            const int32_t type = attackMove ? MSG_DO_ATTACKMOVETO : MSG_DO_MOVETO;
            if (GameMessage* order = appendBarMessage(type))
                order->pushLocation(world);
            CommandTranslator::playOrderVoice(selection, type, nullptr);
        }
        break;
    }
    // Releases do nothing of their own, since the work is done on the press, but they count as
    // handled and still reach the reset below.
    case WMSG_LEFT_UP:
    case WMSG_RIGHT_UP: break;
    default: return MSG_IGNORED;
    }
    // Runs for every message that left the switch by break, failed conversions included; messages
    // of other kinds return before it.
    ui->setKeepSelectionOnNextClick(false);
    return MSG_HANDLED;
}

// ---- The whole bar.

void ControlBar::hideBar(bool immediately)
{
    if (ClientInGameUI* ui = clientInterface())
        ui->hideReplayControls();
    hideShortcutBar();
    GameWindow* parent = resolve(m_windows.parent);
    if (TheWindowManager != nullptr && parent != nullptr) {
        // The bar no longer needs its strip of the screen, so the view takes the full height.
        setViewHeight(displayHeight());
        if (immediately) {
            parent->hide(true);
            hideShortcutBar();
        } else {
            // On the animated path this method does not hide the parent, since a hidden window
            // could not be seen sliding out. Without an animation manager it is hidden at once.
            if (m_barAnimations != nullptr)
                m_barAnimations->playBackwards();
            else
                parent->hide(true);
            slideShortcutBar(false);
        }
    }
    // Stands outside the test above, so the promotion window closes even when the bar's own window
    // is gone.
    hidePromotionWindowNow();
}

void ControlBar::showBar(bool immediately)
{
    // The replay controls come up only in a replay; hideBar takes them down in any mode.
    if (ClientInGameUI* ui = clientInterface();
        ui != nullptr && TheGameLogic != nullptr && TheGameLogic->getGameMode() == GAME_REPLAY)
        ui->showReplayControls();
    showShortcutBarIfUseful();
    if (GameWindow* parent = resolve(m_windows.parent)) {
        setBarStage(BAR_STAGE_FULL);
        // The view keeps the upper four fifths: a height of 768 gives 614. The product comes first
        // because 80 / 100 in integers would be 0.
        setViewHeight(displayHeight() * 80 / 100);
        if (!immediately && m_barAnimations != nullptr) {
            // The manager is reset before the parent is added, and the parent is shown only after
            // its slide is set up.
            m_barAnimations->reset();
            m_barAnimations->addWindow(parent, 5, true, BAR_SLIDE_MS);
            slideShortcutBar(true);
        }
        parent->hide(false);
    }
    markUIDirty();
}

void ControlBar::toggleBar(bool immediately)
{
    // Done before the parent is looked up, so in a replay the controls flip even when the bar's
    // window is missing. In any other mode they are hidden.
    if (ClientInGameUI* ui = clientInterface()) {
        if (TheGameLogic != nullptr && TheGameLogic->getGameMode() == GAME_REPLAY)
            ui->toggleReplayControls();
        else
            ui->hideReplayControls();
    }
    GameWindow* parent = resolve(m_windows.parent);
    if (TheWindowManager == nullptr || parent == nullptr)
        return;
    // The window's own hidden state decides the direction; no separate flag is kept that could
    // drift from it.
    if (parent->isHidden()) {
        showShortcutBarIfUseful();
        setViewHeight(displayHeight() * 80 / 100);
        parent->hide(false);
        setBarStage(BAR_STAGE_FULL);
        if (!immediately && m_barAnimations != nullptr) {
            m_barAnimations->reset();
            m_barAnimations->addWindow(parent, 5, true, BAR_SLIDE_MS);
            slideShortcutBar(true);
        }
    } else {
        // Hiding here has no slide: the immediately flag matters only when the bar is shown.
        hideShortcutBar();
        setViewHeight(displayHeight());
        parent->hide(true);
    }
}

// ---- Observer list.

void ControlBar::bindObserverWindows()
{
    // All references are cleared first, so a window that the new layout lacks does not keep an old
    // binding. The other observer methods resolve these references at each use and skip those that
    // give null.
    m_observer = ObserverWindows{};
    auto find = [](const char* name) {
        return TheWindowManager != nullptr ? TheWindowManager->refOf(barWindow(name)) : WindowRef{};
    };
    m_observer.info = find("ObserverPlayerInfoWindow");
    m_observer.list = find("ObserverPlayerListWindow");
    m_observer.units = find("StaticTextNumberOfUnits");
    m_observer.buildings = find("StaticTextNumberOfBuildings");
    m_observer.kills = find("StaticTextNumberOfUnitsKilled");
    m_observer.losses = find("StaticTextNumberOfUnitsLost");
    m_observer.name = find("StaticTextPlayerName");
    m_observer.flag = find("WinFlag");
    m_observer.portrait = find("WinGeneralPortrait");
    m_observerCancelId = barKey("ButtonCancel");
    // Needs the list reference bound above; the player buttons and labels are searched for inside
    // this window.
    GameWindow* list = observerResolve(m_observer.list);
    for (int32_t i = 0; i < 8; ++i) {
        char button[32];
        char label[32];
        std::snprintf(button, sizeof button, "ButtonPlayer%d", static_cast<int>(i));
        std::snprintf(label, sizeof label, "StaticTextPlayer%d", static_cast<int>(i));
        const int32_t buttonId = barKey(button);
        // The id is stored even when the list window is missing; only the button and label
        // references are then left empty.
        m_observer.buttonIds[static_cast<std::size_t>(i)] = buttonId;
        if (list == nullptr || TheWindowManager == nullptr)
            continue;
        m_observer.buttons[static_cast<std::size_t>(i)] =
            TheWindowManager->refOf(TheWindowManager->getWindowById(list, buttonId));
        m_observer.labels[static_cast<std::size_t>(i)] =
            TheWindowManager->refOf(TheWindowManager->getWindowById(list, barKey(label)));
    }
    // Both windows share one callback, so it receives the player buttons as well as the cancel
    // button.
    for (WindowRef area : {m_observer.list, m_observer.info})
        if (GameWindow* window = observerResolve(area))
            window->setSystemFunction(ControlBarObserverSystem);
}

GameWindow* ControlBar::observerPlayerButton(int32_t row) const
{
    // A row outside 0 to 7 gives null just as an unbound button does, so callers need a single
    // test.
    return row >= 0 && row < 8 ? resolve(m_observer.buttons[static_cast<std::size_t>(row)]) : nullptr;
}

GameWindow* ControlBar::observerPlayerLabel(int32_t row) const
{
    return row >= 0 && row < 8 ? resolve(m_observer.labels[static_cast<std::size_t>(row)]) : nullptr;
}

Player* ControlBar::observedPlayer() const
{
    // The player is looked up by index at each call and no pointer is kept, so a player who is
    // gone can come back as null. An index of -1 means nobody is observed.
    return m_observedPlayerIndex >= 0 && ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(m_observedPlayerIndex)
                                                                  : nullptr;
}

void ControlBar::setObservedPlayer(Player* player)
{
    m_observedPlayerIndex = player != nullptr ? player->getPlayerIndex() : -1;
}

void ControlBar::fillObserverRow(int32_t row, Player& player, const UnicodeString& label)
{
    if (GameWindow* button = observerPlayerButton(row)) {
        // The button remembers its player; ControlBarObserverSystem reads it back with
        // pushButtonPlayer when the row is clicked.
        pushButtonSetPlayer(button, &player);
        const PlayerTemplate* faction = factionOf(player);
        button->setEnabledImage(0, faction != nullptr ? imageNamed(faction->getEnabledImage()) : nullptr);
        button->setEnabledImage(5, nullptr);
        button->setEnabledImage(6, nullptr);
        button->setText(player.getPlayerDisplayName());
        button->hide(false);
        button->setStatus(WIN_STATUS_USE_OVERLAY_STATES);
    }
    if (GameWindow* text = observerPlayerLabel(row)) {
        // The label takes the player's own colour, as the name in the info window does.
        text->setEnabledTextColors(player.getPlayerColor(), 0xFF000000);
        text->hide(false);
        text->setText(label);
    }
}

void ControlBar::fillObserverList()
{
    int32_t row = 0;
    if (TheRecorder != nullptr && TheRecorder->isMultiplayer()) {
        // Rows are filled without gaps: with players in slots 0, 2 and 5, rows 0 to 2 are used and
        // the rest are hidden at the end.
        for (int32_t slot = 0; slot < 8; ++slot) {
            Player* player = playerOfSlot(slot);
            if (player == nullptr || player->isObserver())
                continue;
            const GameSlot* setup = TheGameInfo != nullptr ? TheGameInfo->slotAt(slot) : nullptr;
            // Without setup data the team counts as -1, the same value as no team.
            const int32_t team = setup != nullptr ? setup->getTeam() : -1;
            UnicodeString teamText;
            // A computer player without a team gets its own label; one with a team is labelled
            // like a human.
            if (setup != nullptr && setup->isComputer() && team == -1) {
                teamText = barText("Team:AI");
            } else {
                char label[24];
                // Teams are stored from zero but labelled from one: team 0 looks up "Team:1", and
                // no team (-1) looks up "Team:0".
                std::snprintf(label, sizeof label, "Team:%d", static_cast<int>(team + 1));
                teamText = barText(label);
            }
            fillObserverRow(
                row, *player,
                UnicodeString().format(barText("CONTROLBAR:ObsPlayerLabel"), player->getPlayerDisplayName(), teamText));
            ++row;
        }
    } else if (ThePlayerList != nullptr) {
        // Outside multiplayer one row is enough: the first human who is not an observer among at
        // most 16 players.
        for (int32_t index = 0; index < 16 && index < ThePlayerList->getPlayerCount(); ++index) {
            Player* player = ThePlayerList->getNthPlayer(index);
            if (player == nullptr || player->getPlayerType() != PLAYER_HUMAN || player->isObserver())
                continue;
            fillObserverRow(0, *player, player->getPlayerDisplayName());
            row = 1;
            break;
        }
    }
    // Hides what was not filled, so rows from an earlier call do not linger. With no player found,
    // all eight rows go.
    for (; row < 8; ++row) {
        if (GameWindow* button = observerPlayerButton(row))
            button->hide(true);
        if (GameWindow* label = observerPlayerLabel(row))
            label->hide(true);
    }
}

void ControlBar::updateObserverInfo()
{
    GameWindow* info = resolve(m_observer.info);
    // Nothing is refreshed while the info window is hidden, so a caller has to show it before
    // calling this.
    if (info == nullptr || info->isHidden())
        return;
    Player* observed = observedPlayer();
    // When nobody is observed any more, the info window gives way to the list, which is filled
    // anew.
    if (observed == nullptr) {
        info->hide(true);
        if (GameWindow* list = resolve(m_observer.list))
            list->hide(false);
        fillObserverList();
        return;
    }
    if (GameWindow* name = resolve(m_observer.name)) {
        name->setText(observed->getPlayerDisplayName());
        name->setEnabledTextColors(observed->getPlayerColor(), 0xFF000000);
    }
    if (GameWindow* portrait = resolve(m_observer.portrait))
        portrait->hide(false);
    // The counts and the flag come from the player's own records.
    auto* player = gamePlayerOf(observed);
    // Name and portrait are already up at this point; without a game player the counts and the
    // flag keep what they showed before.
    if (player == nullptr)
        return;
    auto mask = [](std::initializer_list<const char*> names) {
        // Starts empty and sets one bit for each name, so the kinds below can be written as plain
        // lists.
        KindOfMaskType kinds;
        for (const char* name : names)
            kinds.set(KindOfMaskType::bitOf(name));
        return kinds;
    };
    const int32_t units = player->countObjects(mask({"SCORE"}), mask({"STRUCTURE"}));
    // The building figure is the sum of three counts, one for each score mark paired with
    // STRUCTURE.
    const int32_t buildings = player->countObjects(mask({"STRUCTURE", "SCORE"}), KindOfMaskType{}) +
                              player->countObjects(mask({"STRUCTURE", "SCORE_CREATE"}), KindOfMaskType{}) +
                              player->countObjects(mask({"STRUCTURE", "SCORE_DESTROY"}), KindOfMaskType{});
    const int32_t kills = player->getScoreKeeper().totalUnitsDestroyed();
    const int32_t losses = player->getScoreKeeper().getUnitsLost();
    // Pairs each text window with its value so that one loop writes them all; a window that does
    // not resolve is skipped.
    const std::pair<WindowRef, int32_t> numbers[] = {{m_observer.units, units},
                                                     {m_observer.buildings, buildings},
                                                     {m_observer.kills, kills},
                                                     {m_observer.losses, losses}};
    for (const auto& [ref, value] : numbers)
        if (GameWindow* text = resolve(ref))
            text->setText(UnicodeString().format(u"%d", value));
    if (GameWindow* flag = resolve(m_observer.flag)) {
        const PlayerTemplate* faction = player->getPlayerTemplate();
        // A null image clears the flag when the faction is unknown or names no watermark.
        flag->setEnabledImage(0, faction != nullptr ? imageNamed(faction->getFlagWaterMark()) : nullptr);
    }
}

WindowMsgHandledType ControlBarObserverSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2)
{
    (void)window;
    (void)data2;
    ControlBar* bar = TheControlBar;
    switch (message) {
    case WMSG_SELECTED:
    case WMSG_SELECTED_RIGHT: {
        const auto* gadget = parameterPointer<GameWindow>(data1);
        if (gadget == nullptr || bar == nullptr)
            return MSG_HANDLED;
        const int32_t id = gadget->getId();
        GameWindow* info = ControlBar::barWindow("ObserverPlayerInfoWindow");
        GameWindow* list = ControlBar::barWindow("ObserverPlayerListWindow");
        // Cancel is tested before the rows: it forgets the observed player, swaps the two windows
        // back and refills the list, as players may have changed meanwhile.
        if (id == bar->observerCancelId()) {
            bar->setObservedPlayer(nullptr);
            if (info != nullptr)
                info->hide(true);
            if (list != nullptr)
                list->hide(false);
            bar->fillObserverList();
            return MSG_HANDLED;
        }
        for (int32_t row = 0; row < 8; ++row) {
            GameWindow* button = bar->observerPlayerButton(row);
            // Unbound rows are passed over, and the clicked gadget is found by comparing ids with
            // the bound buttons.
            if (button == nullptr || button->getId() != id)
                continue;
            // Shown before updateObserverInfo is called, because that method returns at once while
            // the info window is hidden.
            if (info != nullptr)
                info->hide(false);
            if (list != nullptr)
                list->hide(true);
            Player* player = pushButtonPlayer(button);
            // Must also come before updateObserverInfo, which reads the observed player from the
            // bar.
            bar->setObservedPlayer(player);
            if (player != nullptr)
                bar->updateObserverInfo();
            break;
        }
        return MSG_HANDLED;
    }
    case WMSG_CREATE:
    case WMSG_GADGET_ENTERING:
    case WMSG_GADGET_LEAVING: return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}
