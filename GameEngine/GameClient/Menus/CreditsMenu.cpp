/*
 * Shows the credits for one visit by creating a credits manager, updating it until its lines have
 * run out and then popping the screen. Esc pops it earlier through the same helper. TheCredits
 * links the callbacks: CreditsMenuInit fills it, CreditsMenuUpdate drives it and
 * CreditsMenuShutdown deletes it. The shell map is switched off on entry and back on at shutdown,
 * and the music is stopped at both ends.
 */
#include "GameEngine/GameClient/Menus/CreditsMenu.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameClient/Credits.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"

namespace {

struct CreditsScreenState {
    GameWindow* parent = nullptr;
};

CreditsScreenState& creditsScreen()
{
    static CreditsScreenState state;
    return state;
}

void stopCreditsMusic()
{
    if (TheAudio != nullptr)
        TheAudio->removeAudioEvent(AHSV_StopTheMusicFade);
}

void deleteCreditsManager()
{
    if (TheCredits == nullptr)
        return;
    TheCredits->reset();
    delete TheCredits; // clears the slot
}

void popCreditsScreen()
{
    if (TheShell != nullptr)
        TheShell->popScreen();
}

} // namespace

void CreditsMenuInit(WindowLayout* layout, void* /*userData*/)
{
    if (TheShell != nullptr)
        TheShell->toggleShellMap(false);
    // A manager still in the slot is deleted first, so the new one does not replace a pointer that
    // nobody would free.
    deleteCreditsManager();
    auto* credits = new CreditsManager; // fills TheCredits; the screen's shutdown deletes it
    credits->load();
    credits->init();
    CreditsScreenState& state = creditsScreen();
    state.parent = findMenuWindow(nullptr, "CreditsMenu.wnd:ParentCreditsWindow");
    if (layout != nullptr)
        layout->setHidden(false);
    if (TheWindowManager != nullptr && state.parent != nullptr)
        TheWindowManager->setFocus(state.parent);
    // Stopped before the credits event is added, so the stop request is not issued after the new
    // music has been asked for.
    stopCreditsMusic();
    if (TheAudio != nullptr)
        TheAudio->addAudioEvent(AudioEventRTS(AsciiString("Credits")));
}

void CreditsMenuUpdate(WindowLayout* /*layout*/, void* /*userData*/)
{
    if (TheCredits != nullptr) {
        // The focus is taken again on each update, so another window cannot keep the keys from
        // this screen for long.
        if (TheWindowManager != nullptr && creditsScreen().parent != nullptr)
            TheWindowManager->setFocus(creditsScreen().parent);
        TheCredits->update();
        if (!TheCredits->isFinished())
            return;
    }
    // Reached when the lines have ended, and also when there is no manager, so the screen cannot
    // stay open with nothing to show.
    popCreditsScreen();
}

void CreditsMenuShutdown(WindowLayout* layout, void* /*userData*/)
{
    // Always at once, whatever the flag.
    deleteCreditsManager();
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);
    // The layout is hidden before the shell is told that the shutdown is complete.
    if (layout != nullptr)
        layout->setHidden(true);
    if (TheShell != nullptr)
        TheShell->shutdownComplete(layout);
    stopCreditsMusic();
    creditsScreen().parent = nullptr;
}

WindowMsgHandledType CreditsMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                       WindowMsgData data2)
{
    if (claimScreenMessage(message, data1, data2) || message == WMSG_SELECTED)
        return MSG_HANDLED;
    return MSG_IGNORED;
}

WindowMsgHandledType CreditsMenuInput(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                      WindowMsgData data2)
{
    // The low byte of data1 is the key; other keys are left unhandled.
    if (message != WMSG_KEY || (data1 & 0xFFu) != KEY_ESC)
        return MSG_IGNORED;
    // The press is claimed as well but does nothing, so one stroke of Esc pops only one screen.
    if ((data2 & 1u) != 0) // the release
        popCreditsScreen();
    return MSG_HANDLED;
}
