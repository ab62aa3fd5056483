/*
 * Runs three small shell windows: the single-player menu, a modal difficulty box and a message
 * window whose close button toggles it. The menu and the box keep their state in function-local
 * statics that outlive the windows, so their Init functions reset what a new showing needs. In the
 * menu a button pushes or pops a screen, Shutdown starts the leave, and Update ends it when the
 * shell's animations are done. In the box, Ok stores the difficulty and starts the campaign's
 * current mission with it, while Cancel resets the campaign.
 */
#include "GameEngine/GameClient/Menus/SinglePlayerMenu.h"

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t AnimationMs = 200; // the load button's delay behind the new-game button

// ---- single player ----

struct SinglePlayerState {
    int32_t newKey = 0;
    int32_t loadKey = 0;
    int32_t backKey = 0;
    // Set by the first accepted button and reset in Init; while it is set, further presses and
    // keys have no effect here.
    bool leaving = false;
    ScreenLeaving exit;
};

SinglePlayerState& singlePlayer()
{
    static SinglePlayerState state;
    return state;
}

// ---- difficulty box ----

struct DifficultyState {
    // Held from Init until closeDifficultyBox, which deletes it, so the box owns the layout it was
    // given.
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    int32_t okKey = 0;
    int32_t cancelKey = 0;
    int32_t easyKey = 0;
    int32_t mediumKey = 0;
    int32_t hardKey = 0;
    // 0 is easy, 1 medium, 2 hard. Closing the box leaves the value alone, so
    // difficultySelectChoice still answers afterwards.
    int32_t chosen = 1;
};

DifficultyState& difficultyBox()
{
    static DifficultyState state;
    return state;
}

// The box's windows go and its layout is deleted (its windows are freed by the window manager's
// next update, after the running callback).
void closeDifficultyBox()
{
    DifficultyState& box = difficultyBox();
    WindowLayout* layout = box.layout;
    // Both pointers are cleared before anything is destroyed, so a second call finds no layout and
    // cannot delete it twice.
    box.layout = nullptr;
    box.parent = nullptr;
    if (layout != nullptr) {
        layout->destroyWindows();
        delete layout;
    }
}

} // namespace

void SinglePlayerMenuInit(WindowLayout* layout, void* /*userData*/)
{
    SinglePlayerState& state = singlePlayer();
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);
    state.leaving = false;
    state.exit.clear();
    if (layout != nullptr)
        layout->setHidden(false);
    GameWindow* parent = findMenuWindow(nullptr, "SinglePlayerMenu.wnd:SinglePlayerMenuParent");
    if (parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(parent);
    registerMenuAnimation(findMenuWindow(parent, "SinglePlayerMenu.wnd:ButtonNew"), 3, true, 1);
    // With a delay of 1 ms for the new-game button and 200 ms here, this button follows 199 ms
    // later.
    registerMenuAnimation(findMenuWindow(parent, "SinglePlayerMenu.wnd:ButtonLoad"), 3, true, AnimationMs);
    registerMenuAnimation(findMenuWindow(parent, "SinglePlayerMenu.wnd:ButtonBack"), 1, true, 1);
}

void SinglePlayerMenuUpdate(WindowLayout* layout, void* /*userData*/)
{
    // This screen waits for the shell's animations only, not for the transition groups.
    SinglePlayerState& state = singlePlayer();
    if (!state.exit.isPending() || (TheShell != nullptr && !TheShell->isTransitionDone()))
        return;
    // Cleared first so that the shell is told once. ScreenLeaving::update is not called here
    // because it would also wait for the transition handler.
    state.exit.clear();
    if (layout != nullptr)
        layout->setHidden(true);
    if (TheShell != nullptr)
        TheShell->shutdownComplete(layout);
}

void SinglePlayerMenuShutdown(WindowLayout* layout, void* userData)
{
    singlePlayer().exit.shutdown(layout, userData);
}

WindowMsgHandledType SinglePlayerMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    SinglePlayerState& state = singlePlayer();
    switch (message) {
    // The keys are looked up on creation, so they are ready before a button can be pressed. They
    // stay 0 without a name key generator, hence the tests for id 0 below.
    case WMSG_CREATE:
        state.newKey = menuKey("SinglePlayerMenu.wnd:ButtonNew");
        state.loadKey = menuKey("SinglePlayerMenu.wnd:ButtonLoad");
        state.backKey = menuKey("SinglePlayerMenu.wnd:ButtonBack");
        return MSG_HANDLED;
    case WMSG_DESTROY:
    // The case labels have already decided the answer, so the result is dropped; the call matters
    // for the reply to the input focus.
    case WMSG_INPUT_FOCUS: claimScreenMessage(message, data1, data2); return MSG_HANDLED;
    case WMSG_SELECTED: {
        // Claimed but dropped: a quick second click would otherwise push or pop another screen
        // during the leave.
        if (state.leaving)
            return MSG_HANDLED;
        const int32_t id = controlWindowId(data1);
        if (id != 0 && id == state.newKey) {
            if (TheShell != nullptr)
                TheShell->pushScreen(AsciiString("Menus/MapSelectMenu.wnd"));
            state.leaving = true;
        } else if (id != 0 && id == state.backKey) {
            if (TheShell != nullptr)
                TheShell->popScreen();
            state.leaving = true;
        }
        return MSG_HANDLED;
    }
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType SinglePlayerMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2)
{
    if (singlePlayer().leaving)
        return MSG_IGNORED;
    return escapeAsBackButton(window, "SinglePlayerMenu.wnd:ButtonBack", message, data1, data2);
}

void DifficultySelectInit(WindowLayout* layout, void* /*userData*/)
{
    DifficultyState& box = difficultyBox();
    box.layout = layout;
    box.parent = findMenuWindow(nullptr, "DifficultySelect.wnd:DifficultySelectParent");
    box.okKey = menuKey("DifficultySelect.wnd:ButtonOk");
    box.cancelKey = menuKey("DifficultySelect.wnd:ButtonCancel");
    box.easyKey = menuKey("DifficultySelect.wnd:RadioButtonEasy");
    box.mediumKey = menuKey("DifficultySelect.wnd:RadioButtonMedium");
    box.hardKey = menuKey("DifficultySelect.wnd:RadioButtonHard");

    box.chosen = 1;
    if (TheScriptEngine != nullptr) {
        const int stored = getSettingInt("General.CampaignDifficulty", -1000);
        // The default -1000 lies outside 0 to 2 and so marks a missing setting, for which the
        // script engine's difficulty is used. A stored 7 is clamped to 2, which picks hardKey and
        // makes the choice 2; a stored -5 becomes 0 and picks easyKey.
        const int difficulty = stored == -1000 ? TheScriptEngine->getGlobalDifficulty() : std::clamp(stored, 0, 2);
        const int32_t key = difficulty <= 0 ? box.easyKey : difficulty == 1 ? box.mediumKey : box.hardKey;
        radioButtonMark(findMenuWindowById(box.parent, key), true);
        // Clamped here as well because the script engine's value arrives unclamped: a 3 would mark
        // the hard button and must give 2.
        box.chosen = std::clamp(difficulty, 0, 2);
    }
    if (box.parent != nullptr) {
        box.parent->bringToTop();
        // Ok and Cancel both undo this with unsetModal; a new way to close the box has to do the
        // same.
        if (TheWindowManager != nullptr)
            TheWindowManager->setModal(box.parent);
    }
}

int32_t difficultySelectChoice()
{
    return difficultyBox().chosen;
}

WindowMsgHandledType DifficultySelectSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    DifficultyState& box = difficultyBox();
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    switch (message) {
    case WMSG_SELECTED: {
        const int32_t id = controlWindowId(data1);
        if (id == 0)
            return MSG_HANDLED;
        if (id == box.okKey) {
            const int32_t chosen = box.chosen;
            setSettingInt("General.CampaignDifficulty", chosen);
            SettingsStore::save();
            // Must come before closeDifficultyBox, which sets box.parent to null; the other way
            // round this test would fail and the modal state would stay.
            if (TheWindowManager != nullptr && box.parent != nullptr)
                TheWindowManager->unsetModal(box.parent);
            closeDifficultyBox();
            const AsciiString map =
                TheCampaignManager != nullptr ? TheCampaignManager->currentMissionMap() : AsciiString();
            // Comes last, when the setting is saved and the box is closed, and uses the local copy
            // of the choice.
            startCampaignWithDifficulty(map, chosen);
        } else if (id == box.cancelKey) {
            if (TheCampaignManager != nullptr)
                TheCampaignManager->setCampaign(AsciiString());
            if (TheWindowManager != nullptr && box.parent != nullptr)
                TheWindowManager->unsetModal(box.parent);
            closeDifficultyBox();
        } else if (id == box.easyKey) {
            box.chosen = 0;
        } else if (id == box.mediumKey) {
            box.chosen = 1;
        } else if (id == box.hardKey) {
            box.chosen = 2;
        }
        return MSG_HANDLED;
    }
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType DifficultySelectInput(GameWindow*, uint32_t, WindowMsgData, WindowMsgData)
{
    // Keys are left unclaimed, Esc included, so the box is answered through its two buttons.
    return MSG_IGNORED;
}

WindowMsgHandledType MOTDSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData /*data2*/)
{
    // Kept between calls: filled at WMSG_CREATE and read at WMSG_SELECTED. While it is 0, no press
    // matches.
    static int32_t closeKey = 0;
    switch (message) {
    case WMSG_CREATE: closeKey = menuKey("MOTD.wnd:CloseMOTD"); return MSG_HANDLED;
    case WMSG_DESTROY: return MSG_HANDLED;
    case WMSG_SELECTED:
        // Flips the visibility and keeps the window alive: a shown window hides, a hidden one
        // would show again.
        if (closeKey != 0 && controlWindowId(data1) == closeKey && window != nullptr)
            window->hide(!window->isHidden());
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}
