/*
 * Runs the in-game quit menu on one shared state that records the layout in use, whether the menu
 * counts as shown, and which screen was opened from it. toggleQuitMenu closes whatever lies on top
 * first and only then switches the menu itself, while QuitMenuSystem turns button presses into a
 * confirmation box, the options screen or the save/load popup. The confirmed choices run later as
 * the boxes' callbacks; they destroy the menu before acting on the game. Network games are never
 * paused here; other games pause when the menu shows and resume when it hides.
 */
#include "GameEngine/GameClient/Menus/QuitMenu.h"

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <string>

namespace {

constexpr int32_t ArrowCursor = 2;

// One of the two quit layouts and the buttons the menu resolves in it (names are the file's name,
// ".wnd:" and the button's; the no-save layout has no save/load button).
struct QuitLayout {
    // `prefix` plus a button's name gives the full window name, for example "QuitMenu.wnd:" and
    // "ButtonExit" make "QuitMenu.wnd:ButtonExit". `group` is the transition group played forwards
    // to show the menu and backwards to hide it.
    const char* file;
    const char* prefix;
    const char* group;
    bool hasSaveLoad;
    WindowLayout* layout = nullptr;
    // Zero until loadQuitLayout fills them. saveLoadKey stays 0 in the layout without that button,
    // and code using the keys takes 0 as "no such button".
    int32_t exitKey = 0, restartKey = 0, returnKey = 0, optionsKey = 0, saveLoadKey = 0;

    // The button of that key in the layout's windows (none for key 0 or before the layout is loaded).
    GameWindow* button(int32_t key) const
    {
        if (layout == nullptr || key == 0)
            return nullptr;
        // Each top-level window of the layout is searched in turn, since the button may lie under
        // any of them. Staying inside this layout keeps the other quit layout's buttons out of the
        // result.
        for (GameWindow* window = layout->getFirstWindow(); window != nullptr; window = window->getNextInLayout())
            if (GameWindow* found = findMenuWindowById(window, key))
                return found;
        return nullptr;
    }
};

// `current` points at `full` or `noSave` of this same object, so it stays valid as long as the
// state does. `visible` is the menu's logical state, not the layout's hidden flag: it remains true
// while the options screen covers for a hidden layout.
struct QuitMenuState {
    QuitLayout full{"Menus/QuitMenu.wnd", "QuitMenu.wnd:", "QuitFull", true};
    QuitLayout noSave{"Menus/QuitNoSave.wnd", "QuitNoSave.wnd:", "QuitNoSave", false};
    QuitLayout* current = nullptr;
    bool visible = false;
    WindowRef confirmation;           // the open confirmation box
    WindowLayout* saveLoad = nullptr; // the save/load popup opened from the menu
    // Set while the options screen stands in for the menu. Non-null means that this layout still
    // has to be shown again.
    WindowLayout* hiddenForOptions = nullptr;
    ShellStateQuery disconnectShown = nullptr;
};

QuitMenuState& state()
{
    static QuitMenuState quitMenu;
    return quitMenu;
}

int32_t gameMode()
{
    return TheGameLogic != nullptr ? TheGameLogic->getGameMode() : GAME_NONE;
}

bool isNetworkGame(int32_t mode)
{
    return mode == GAME_LAN || mode == GAME_INTERNET;
}

UnicodeString text(const char* label)
{
    return TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString();
}

void setGamePaused(bool paused)
{
    if (TheGameLogic != nullptr)
        TheGameLogic->setGamePaused(paused, false);
}

// The box is looked up through its reference, because it may have closed by itself since it was
// remembered; then only the reference is reset.
void destroyConfirmation()
{
    QuitMenuState& menu = state();
    if (TheWindowManager != nullptr)
        if (GameWindow* box = TheWindowManager->resolve(menu.confirmation))
            TheWindowManager->winDestroy(box);
    menu.confirmation = WindowRef{};
}

// Drops the reference without destroying the box. It serves as the No callback and in
// destroyQuitMenu, which runs inside a Yes callback; there the box is still at work and goes by
// itself afterwards.
void forgetConfirmation()
{
    state().confirmation = WindowRef{};
}

void rememberConfirmation(GameWindow* box)
{
    state().confirmation = TheWindowManager != nullptr ? TheWindowManager->refOf(box) : WindowRef{};
}

// Sends the press of the named button to the first window of the layout (the screen's parent).
void pressButtonOf(WindowLayout* layout, const char* buttonName)
{
    if (layout == nullptr || TheWindowManager == nullptr)
        return;
    GameWindow* parent = layout->getFirstWindow();
    GameWindow* button = findMenuWindow(nullptr, buttonName);
    if (parent != nullptr && button != nullptr)
        TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
}

void playBackwards(const QuitLayout* layout)
{
    if (layout == nullptr)
        return;
    // The reversed transition takes the menu off the screen. Without a transition handler nothing
    // would do that, so the layout is hidden directly.
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(layout->group));
    else if (layout->layout != nullptr)
        layout->layout->setHidden(true);
}

QuitLayout& loadQuitLayout(QuitLayout& quit)
{
    // The keys are computed only together with a load. If the load gives no layout, the pointer
    // stays null, button() finds nothing, and the next call tries again.
    if (quit.layout == nullptr && TheWindowManager != nullptr) {
        quit.layout = TheWindowManager->loadLayout(AsciiString(quit.file));
        const auto key = [&](const char* name) { return menuKey((std::string(quit.prefix) + name).c_str()); };
        quit.exitKey = key("ButtonExit");
        quit.restartKey = key("ButtonRestart");
        quit.returnKey = key("ButtonReturn");
        quit.optionsKey = key("ButtonOptions");
        quit.saveLoadKey = quit.hasSaveLoad ? key("ButtonSaveLoad") : 0;
    }
    return quit;
}

void enableButton(const QuitLayout& quit, int32_t key, bool enable)
{
    if (GameWindow* button = quit.button(key))
        button->enable(enable);
}

void setButtonText(const QuitLayout& quit, int32_t key, const char* label)
{
    if (GameWindow* button = quit.button(key))
        button->setText(text(label));
}

bool localPlayerOutOrWon()
{
    return TheVictoryConditions != nullptr &&
           (TheVictoryConditions->isLocalPlayerOut() || TheVictoryConditions->localSideWon());
}

bool localSideWon()
{
    return TheVictoryConditions != nullptr && TheVictoryConditions->localSideWon();
}

void setQuitting()
{
    if (TheInGameUI != nullptr)
        TheInGameUI->setQuitting(true);
}

void showQuitMenu()
{
    QuitMenuState& menu = state();
    if (TheMouse != nullptr)
        TheMouse->setCursor(ArrowCursor);
    if (TheControlBar != nullptr)
        TheControlBar->hidePromotionWindow();

    const int32_t mode = gameMode();
    // Skirmish and single player get the full layout; LAN, internet and replay get the one without
    // save/load.
    const bool noSave = mode == GAME_LAN || mode == GAME_REPLAY || mode == GAME_INTERNET;
    QuitLayout& quit = loadQuitLayout(noSave ? menu.noSave : menu.full);
    menu.current = &quit;
    if (quit.layout != nullptr) {
        quit.layout->setHidden(false);
        quit.layout->bringForward();
    }
    // The group is stopped before it is started, so a backwards run from a recent close does not
    // go on against the new one.
    if (TheTransitionHandler != nullptr) {
        TheTransitionHandler->stopGroup(AsciiString(quit.group), false);
        TheTransitionHandler->startGroup(AsciiString(quit.group), false);
    }

    // While the game refuses input, only save/load and options are disabled; return, exit and
    // restart stay usable. On the layout without save/load the first call does nothing, as its key
    // is 0.
    const bool inputEnabled = TheInGameUI == nullptr || TheInGameUI->getInputEnabled();
    enableButton(quit, quit.saveLoadKey, inputEnabled);
    enableButton(quit, quit.optionsKey, inputEnabled);

    switch (mode) {
    case GAME_LAN:
    case GAME_SKIRMISH:
    case GAME_INTERNET:
        // The layout is kept between openings, so a button disabled last time has to be enabled
        // again before the mode's own rules apply.
        enableButton(quit, quit.restartKey, true);
        if (mode != GAME_SKIRMISH)
            setButtonText(quit, quit.restartKey, "GUI:Surrender");
        if (mode == GAME_SKIRMISH)
            setGamePaused(true);
        // A player who is out, or whose side has won, has nothing left to surrender. In a skirmish
        // the same button restarts the game and therefore stays enabled.
        if (isNetworkGame(mode) && localPlayerOutOrWon())
            enableButton(quit, quit.restartKey, false);
        break;
    default: // single player, replay, shell, none and any other mode
        enableButton(quit, quit.restartKey, true);
        // A replay keeps the texts the layout already has; the mission wording is set for the
        // other modes that reach this case.
        if (mode != GAME_REPLAY) {
            setButtonText(quit, quit.restartKey, "GUI:RestartMission");
            setButtonText(quit, quit.exitKey, "GUI:ExitMission");
        }
        setGamePaused(true);
        break;
    }

    // A confirmation left from an earlier opening must not stay beside the freshly shown menu.
    destroyConfirmation();
    if (TheInGameUI != nullptr) {
        TheInGameUI->hideDiplomacy();
        TheInGameUI->closeChat();
    }
    if (TheControlBar != nullptr)
        TheControlBar->hidePromotionWindow();
    menu.visible = true;
}

// ---- the confirmed choices ----

void exitGame()
{
    destroyQuitMenu();
    const int32_t mode = gameMode();
    if (isNetworkGame(mode)) {
        // Tells whether everyone still in the game is on the local player's team. With the local
        // team 1 and all other players on team 1 it is true; one player on team 2, or a local team
        // of -1 (no team), makes it false.
        bool allOnLocalTeam = false;
        if (TheGameInfo != nullptr) {
            const GameSlot* local = TheGameInfo->slotAt(TheGameInfo->getLocalSlot());
            allOnLocalTeam = local != nullptr && local->getTeam() >= 0;
            for (int slot = 0; slot < MAX_SLOTS && allOnLocalTeam; ++slot) {
                const GameSlot* other = TheGameInfo->slotAt(slot);
                if (slot != TheGameInfo->getLocalSlot() && other != nullptr && other->hasPlayer() &&
                    other->getTeam() != local->getTeam())
                    allOnLocalTeam = false;
            }
        }
        // The self-destruct goes out only when someone outside the local team is playing. It has
        // to be queued ahead of the message that clears the game data, since it concerns the game
        // being left.
        if (!allOnLocalTeam && TheMessageStream != nullptr)
            TheMessageStream->newMessage(MSG_SELF_DESTRUCT)->pushBoolean(true);
    }
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
    if (!isNetworkGame(mode))
        setGamePaused(false);
    setQuitting();
}

void restartGame()
{
    destroyQuitMenu();
    const int32_t mode = gameMode();
    AsciiString map = TheWritableGlobalData != nullptr ? TheWritableGlobalData->mapName : AsciiString();
    // A game loaded from a save runs on a map file inside the save folder. Restarting from that
    // would not begin the mission afresh, so the path of the untouched map is used instead.
    if (TheGameState != nullptr && TheGameState->isInSaveFolder(map))
        map = TheGameState->info().pristineMapPath;

    AsciiString replay;
    // A replay being watched is restarted as a replay, so its file name is kept. In any other mode
    // the running recording is ended before the game is.
    if (TheRecorder != nullptr) {
        if (TheRecorder->getMode() == RecorderClass::PLAYBACK)
            replay = TheRecorder->getCurrentReplayFilename();
        else
            TheRecorder->stopRecording();
    }

    // These values are read before endGame, while the old game still holds them, and are handed to
    // the new one. Without their owners the start uses 0 rank points, difficulty 1 and the initial
    // frame rate.
    const int32_t rankPoints = TheGameLogic != nullptr ? TheGameLogic->getRankPoints() : 0;
    const int32_t difficulty = TheScriptEngine != nullptr ? TheScriptEngine->getGlobalDifficulty() : 1;
    const int32_t logicRate =
        TheGameEngine != nullptr ? TheGameEngine->getFramesPerSecondLimit() : GameEngine::InitialFramesPerSecond;
    if (TheGameLogic != nullptr)
        TheGameLogic->endGame(false);
    if (TheGameEngine != nullptr)
        TheGameEngine->setQuitting(false);

    // The name can be non-empty only if the recorder existed above, which is why it is used here
    // without another check.
    if (!replay.isEmpty()) {
        TheRecorder->playbackFile(replay);
    } else {
        startShellGame(map, false, {mode, difficulty, rankPoints, logicRate});
    }
    setQuitting();
}

void surrender()
{
    destroyQuitMenu();
    // Network games run on while the question is open, so the local side may win between opening
    // the menu and pressing Yes. The menu is gone by then, but no self-destruct is sent.
    if (localSideWon())
        return;
    if (TheMessageStream != nullptr)
        TheMessageStream->newMessage(MSG_SELF_DESTRUCT)->pushBoolean(true);
    setQuitting();
}

} // namespace

void setDisconnectScreenQuery(ShellStateQuery query)
{
    state().disconnectShown = query;
}

bool isQuitMenuVisible()
{
    return state().visible;
}

void toggleQuitMenu()
{
    QuitMenuState& menu = state();
    if (TheDisplay != nullptr && TheDisplay->isMoviePlaying())
        return;
    if (TheGameLogic != nullptr && TheGameLogic->isLoadingGame())
        return;
    if (TheScriptEngine != nullptr && TheScriptEngine->isEndOfGameCountdownRunning())
        return;
    if (menu.disconnectShown != nullptr && menu.disconnectShown())
        return;

    // From here on the topmost screen is dealt with first, and each case returns, so one Esc
    // closes one thing. The argument false only asks for an options screen that already exists;
    // QuitMenuSystem passes true to have one made.
    if (TheShell != nullptr)
        if (WindowLayout* options = TheShell->getOptionsLayout(false)) {
            pressButtonOf(options, "OptionsMenu.wnd:ButtonBack");
            // However the options screen answered its Back, once it is gone the menu shows again.
            if (const WindowLayout* still = TheShell->getOptionsLayout(false); still == nullptr || still->isHidden())
                restoreQuitMenuAfterOptions();
            return;
        }
    if (menu.hiddenForOptions != nullptr) {
        // The options screen went without showing the menu again: Esc brings the menu back first.
        restoreQuitMenuAfterOptions();
        return;
    }
    // The popup pointer may remain after the popup closed through its own button. The hidden check
    // lets Esc fall through to the menu in that case.
    if (menu.saveLoad != nullptr && !menu.saveLoad->isHidden()) {
        pressButtonOf(menu.saveLoad, "PopupSaveLoad.wnd:ButtonBack");
        menu.saveLoad = nullptr;
        return;
    }

    if (menu.visible) {
        menu.visible = false;
        destroyConfirmation();
        if (!isNetworkGame(gameMode()))
            setGamePaused(false);
        playBackwards(menu.current);
    } else {
        showQuitMenu();
    }
    // Reached only when the menu itself was switched. The early returns above leave `visible`
    // unchanged, so there is nothing new to report.
    if (TheInGameUI != nullptr)
        TheInGameUI->setQuitMenuVisible(menu.visible);
}

// Does the hiding half of toggleQuitMenu without its refusals or nested screens, so the end of a
// game is not held up by them. The layouts stay loaded for the next opening.
void hideQuitMenu()
{
    QuitMenuState& menu = state();
    if (!menu.visible)
        return;
    playBackwards(menu.current);
    if (TheInGameUI != nullptr)
        TheInGameUI->setQuitMenuVisible(false);
    menu.visible = false;
    destroyConfirmation();
    if (!isNetworkGame(gameMode()))
        setGamePaused(false);
}

// The windows are destroyed before the layout object that lists them is deleted. Every pointer
// into the layouts is cleared as well; with `current` null, a late button press is swallowed by
// QuitMenuSystem. Resuming the game is left to the caller, as exitGame does.
void destroyQuitMenu()
{
    QuitMenuState& menu = state();
    forgetConfirmation();
    for (QuitLayout* quit : {&menu.full, &menu.noSave}) {
        if (quit->layout != nullptr) {
            quit->layout->destroyWindows();
            delete quit->layout;
        }
        quit->layout = nullptr;
    }
    menu.current = nullptr;
    menu.hiddenForOptions = nullptr;
    menu.saveLoad = nullptr;
    menu.visible = false;
}

void restoreQuitMenuAfterOptions()
{
    QuitMenuState& menu = state();
    // The layout is shown only if it is still the current one; otherwise just the marker is
    // cleared. Calling this with nothing hidden changes nothing.
    if (menu.hiddenForOptions != nullptr && menu.current != nullptr && menu.hiddenForOptions == menu.current->layout)
        menu.hiddenForOptions->setHidden(false);
    menu.hiddenForOptions = nullptr;
}

WindowMsgHandledType QuitMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    (void)window;
    (void)data2;
    if (message == WMSG_CREATE || message == WMSG_DESTROY)
        return MSG_HANDLED;
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    QuitMenuState& menu = state();
    const GameWindow* button = parameterPointer<GameWindow>(data1);
    if (button == nullptr || menu.current == nullptr)
        return MSG_HANDLED;
    const QuitLayout& quit = *menu.current;
    const int32_t id = button->getId();
    if (quit.saveLoadKey != 0 && id == quit.saveLoadKey) {
        // runInit comes before the popup is unhidden, so it is set up when it first appears.
        // Remembering it lets toggleQuitMenu press its Back button on Esc.
        if (WindowLayout* popup = TheShell != nullptr ? TheShell->getSaveLoadMenuLayout() : nullptr) {
            popup->runInit();
            popup->setHidden(false);
            popup->bringForward();
            menu.saveLoad = popup;
        }
    } else if (id == quit.exitKey) {
        // Nothing happens to the game yet: exitGame runs from the Yes button and
        // forgetConfirmation from No. The box is remembered so that closing the menu can take it
        // away too.
        rememberConfirmation(showQuitYesNoMessageBox(text("GUI:QuitPopupTitle"), text("GUI:QuitPopupMessage"), exitGame,
                                                     forgetConfirmation));
    } else if (id == quit.returnKey) {
        toggleQuitMenu();
    } else if (id == quit.optionsKey) {
        // The options screen takes the menu's place until it closes; one that cannot be made (the
        // shell tells the user) leaves the menu as it is.
        if (WindowLayout* options = TheShell != nullptr ? TheShell->getOptionsLayout(true) : nullptr) {
            if (quit.layout != nullptr)
                quit.layout->setHidden(true);
            menu.hiddenForOptions = quit.layout;
            options->runInit();
            options->setHidden(false);
            options->bringForward();
        }
    } else if (id == quit.restartKey) {
        // One button serves both purposes, so the mode at the time of the press decides between
        // surrender and restart, matching the text showQuitMenu gave it.
        if (isNetworkGame(gameMode()))
            rememberConfirmation(showYesNoMessageBox(text("GUI:SurrenderConfirmationTitle"),
                                                     text("GUI:SurrenderConfirmation"), surrender, forgetConfirmation));
        else
            rememberConfirmation(showYesNoMessageBox(text("GUI:RestartConfirmationTitle"),
                                                     text("GUI:RestartConfirmation"), restartGame, forgetConfirmation));
    }
    return MSG_HANDLED;
}
