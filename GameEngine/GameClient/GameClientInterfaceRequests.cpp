// The logic's requests to the in-game interface, the command bar, the window manager and the mouse
// (LogicToClientTarget), carried out on the main thread during the flush, and the client state the
// logic step reads; each service that does not exist is skipped.
#include "GameEngine/GameClient/GameClient.h"

#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

// Asks the bar to refresh its display. The thread check precedes the null test here and in the
// other requests, so a call from the wrong thread is checked even while the service does not
// exist.
void GameClient::controlBarMarkUIDirty()
{
    checkMainThread();
    if (TheControlBar != nullptr)
        TheControlBar->markUIDirty();
}

void GameClient::controlBarOnPurchasePointsChanged(int32_t playerIndex)
{
    checkMainThread();
    // The player list turns the logic's index into the player that the bar takes, so both services
    // have to exist before the call.
    if (TheControlBar != nullptr && ThePlayerList != nullptr)
        TheControlBar->onPurchasePointsChanged(ThePlayerList->getNthPlayer(playerIndex));
}

void GameClient::controlBarSetShown(bool shown)
{
    checkMainThread();
    if (TheControlBar == nullptr)
        return;
    // `shown` only picks which of the two calls is made; the argument is true for both.
    if (shown)
        TheControlBar->showBar(true);
    else
        TheControlBar->hideBar(true);
}

// No drawable is looked up here: the object id goes to the interface as it is, and the same holds
// for the deselection below.
void GameClient::uiSelectDrawableOf(ObjectID object)
{
    checkMainThread();
    if (TheInGameUI != nullptr)
        TheInGameUI->selectDrawableOf(object);
}

void GameClient::uiDeselectDrawableOf(ObjectID object)
{
    checkMainThread();
    if (TheInGameUI != nullptr)
        TheInGameUI->deselectDrawableOf(object);
}

void GameClient::uiDeselectAllDrawables()
{
    checkMainThread();
    if (TheInGameUI != nullptr)
        TheInGameUI->deselectAllDrawables();
}

void GameClient::uiHideBeacon(ObjectID beacon)
{
    checkMainThread();
    // A beacon is hidden in two places: in the update modules of its drawable and in the
    // interface. Without a drawable only the interface is told.
    if (Drawable* drawable = findDrawableOfObject(beacon)) {
        // The module array may itself be null, and otherwise ends with a null entry. Modules of
        // other types fail the cast and are passed over.
        if (ClientUpdateModule* const* updates = drawable->clientUpdateModules())
            for (; *updates != nullptr; ++updates)
                if (auto* beaconUpdate = dynamic_cast<BeaconClientUpdate*>(*updates))
                    beaconUpdate->hideBeacon();
    }
    if (TheInGameUI != nullptr)
        TheInGameUI->hideBeacon(beacon);
}

void GameClient::setupLaserBeam(const LaserBeamRequest& beam)
{
    checkMainThread();
    // The request names the laser by object id; its beam is drawn by the LaserUpdate module of
    // that object's drawable. A missing drawable, a missing module and a module of another type
    // all end as a null `laser`, and the request is then dropped.
    Drawable* drawable = findDrawableOfObject(beam.laser);
    auto* laser =
        drawable != nullptr
            ? dynamic_cast<LaserUpdate*>(drawable->clientUpdateModuleByKey(LaserUpdate::getModuleNameKeyStatic()))
            : nullptr;
    if (laser == nullptr)
        return;
    // Either object may be null, when its id names nothing or the game logic does not exist. The
    // beam is set up all the same, since the request also carries its two end points.
    const Object* source = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(beam.source) : nullptr;
    const Object* victim = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(beam.victim) : nullptr;
    laser->setupBeam(source, victim, &beam.start, &beam.end, beam.boneName, 0);
}

void GameClient::uiSetBeaconCaption(ObjectID beacon, const UnicodeString& text)
{
    checkMainThread();
    if (TheInGameUI != nullptr)
        TheInGameUI->setBeaconCaption(beacon, text);
}

void GameClient::uiClearPopupMessage()
{
    checkMainThread();
    if (TheInGameUI != nullptr)
        TheInGameUI->clearPopupMessage();
}

// Pausing saves the input and cursor state, and resuming puts it back, so the calls have to
// alternate: a second pause in a row would save the paused state as the one to restore.
void GameClient::uiSetGamePaused(bool paused)
{
    checkMainThread();
    if (paused) {
        // Both values must be read before the lines below change them. A service that does not
        // exist is saved as false.
        m_pauseSavedInputEnabled = TheInGameUI != nullptr && TheInGameUI->getInputEnabled();
        m_pauseSavedCursorVisible = TheMouse != nullptr && TheMouse->getVisibility();
        if (TheMouse != nullptr) {
            TheMouse->setVisibility(true);
            TheMouse->setCursor(Mouse::PAUSE_CURSOR);
        }
        // Input is switched off only if it was on, which mirrors the test on resuming.
        if (m_pauseSavedInputEnabled && TheInGameUI != nullptr)
            TheInGameUI->setInputEnabled(false);
    } else {
        if (TheMouse != nullptr)
            TheMouse->setVisibility(m_pauseSavedCursorVisible);
        // Input that was already disabled when the pause began stays disabled: the saved value is
        // then false and this call is skipped.
        if (m_pauseSavedInputEnabled && TheInGameUI != nullptr)
            TheInGameUI->setInputEnabled(true);
    }
}

void GameClient::uiDestroyWindow(GameWindow* window)
{
    checkMainThread();
    if (TheWindowManager != nullptr)
        TheWindowManager->winDestroy(window);
}

// A script's window (the end of a match's result): the layout's window above the game's.
GameWindow* GameClient::uiLoadWindowFile(const AsciiString& file)
{
    checkMainThread();
    // The caller gets null without a window manager and has to test for it. uiDestroyWindow is the
    // request that takes such a window down again.
    return TheWindowManager != nullptr ? TheWindowManager->loadWindowFile(file) : nullptr;
}

void GameClient::uiShowMouseCursor(bool visible)
{
    checkMainThread();
    if (TheMouse != nullptr)
        TheMouse->setVisibility(visible);
}

void GameClient::uiCloseGameWindows()
{
    checkMainThread();
    if (TheInGameUI != nullptr) {
        TheInGameUI->hideDiplomacy();
        TheInGameUI->closeChat();
    }
    if (TheControlBar != nullptr) {
        TheControlBar->hidePromotionWindow();
        TheControlBar->hidePurchaseWindow();
    }
    if (TheInGameUI != nullptr)
        TheInGameUI->hideQuitMenu();
    // The options menu has no closing call here. Instead its parent window is told that its Back
    // button was selected, as if the player had pressed it. Both names must match the layout file.
    if (TheWindowManager != nullptr)
        TheWindowManager->sendGadgetSelected(AsciiString("OptionsMenu.wnd:OptionsMenuParent"),
                                             AsciiString("OptionsMenu.wnd:ButtonBack"));
}

void GameClient::uiShowScoreScreen()
{
    checkMainThread();
    if (TheShell != nullptr)
        TheShell->showScoreScreen();
}

void GameClient::uiSetShellAside()
{
    checkMainThread();
    if (TheShell != nullptr)
        TheShell->hideForNewGame();
}

void GameClient::uiRaiseScoreScreenBlank()
{
    checkMainThread();
    // The blank belongs to whoever installed the hook; while none is installed the request does
    // nothing.
    if (scoreScreenHooks().raiseBlank != nullptr)
        scoreScreenHooks().raiseBlank();
}

void GameClient::uiShowLoadingBackground(const AsciiString& layout)
{
    checkMainThread();
    if (TheWindowManager != nullptr)
        TheWindowManager->showLoadingBackground(layout);
}

void GameClient::uiMessageBoxOk(const AsciiString& title, const AsciiString& text, const std::string& detail)
{
    checkMainThread();
    if (TheWindowManager != nullptr)
        TheWindowManager->messageBoxOk(title, text, detail);
}

// This query and the three below only read client state for the logic step. Unlike the requests
// above they make no main thread check, and each has a fixed answer for a service that does not
// exist.
bool GameClient::moviePlaying() const
{
    return TheDisplay != nullptr && TheDisplay->isMoviePlaying();
}

void GameClient::particleCounts(int32_t& systems, int32_t& particles) const
{
    // Both outputs are written in either case, so the caller need not initialise them.
    systems = TheParticleSystemManager != nullptr ? TheParticleSystemManager->getParticleSystemCount() : 0;
    particles = TheParticleSystemManager != nullptr ? TheParticleSystemManager->getParticleCount() : 0;
}

bool GameClient::radarSoundsSilenced() const
{
    // Without an interface the answer is false: the sounds count as not silenced.
    return TheInGameUI != nullptr && TheInGameUI->areRadarSoundsSilenced();
}

int32_t GameClient::observedPlayerIndex() const
{
    // Without a control bar the answer is -1, so a caller must test the value before using it as
    // an index.
    return TheControlBar != nullptr ? TheControlBar->getObservedPlayerIndex() : -1;
}
