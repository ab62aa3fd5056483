/*
 * Sets up, clears and drives the command bar, and lets one command button take over another's
 * labels or image. init binds callbacks and finds the windows the rest relies on, and reset drops
 * what belongs to the finished game. After that update does the work once per client frame:
 * scheme, per-player setup, flashing and slides, then a rebuild if the bar is dirty, then the
 * refresh of the current context. Changes elsewhere only set the dirty mark, so several in one
 * frame cost one rebuild. The scheme's chosen flag and m_setUpFor make their steps run once per
 * game or player, and reset clears both.
 */
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

namespace {

// A window whose callback the layout left at the default takes the bar's own.
bool hasDefaultSystem(const GameWindow& window)
{
    // Null, the stock callback and the manager's current default all count as unset; a callback
    // the layout did name is kept by init.
    const WindowSystemCallback system = window.getSystemFunction();
    return system == nullptr || system == GameWinDefaultSystem || system == TheWindowManager->getDefaultSystem();
}

// The bar's windows the tooltip callback reaches: every push button, the money, power and
// experience windows.
void giveTooltips(GameWindow* window)
{
    for (; window != nullptr; window = window->getNext()) {
        // A tooltip callback already present wins. The children are visited even when this window
        // does not qualify, so buttons nested in plain containers are reached.
        if (window->getTooltipFunction() == nullptr &&
            (window->getInputFunction() == GadgetPushButtonInput || window->getStyle() & GWS_STATIC_TEXT ||
             window->getStyle() & GWS_USER_WINDOW))
            window->setTooltipFunction(ControlBarPopupDescriptionTooltip);
        giveTooltips(window->getFirstChild());
    }
}

} // namespace

void ControlBar::init()
{
    if (TheFunctionLexicon != nullptr) {
        TheFunctionLexicon->bind(FunctionLexicon::TABLE_GAME_WIN_INPUT, "BeaconWindowInput", BeaconWindowInput);
        TheFunctionLexicon->bind(FunctionLexicon::TABLE_GAME_WIN_SYSTEM, "ControlBarSystem", ControlBarSystem);
        TheFunctionLexicon->bind(FunctionLexicon::TABLE_GAME_WIN_SYSTEM, "ControlBarObserverSystem",
                                 ControlBarObserverSystem);
        TheFunctionLexicon->bind(FunctionLexicon::TABLE_GAME_WIN_INPUT, "LeftHUDInput", LeftHUDInput);
    }
    // Has to precede the loop below, which resolves the references found here.
    findWindows();
    for (WindowRef area : {m_windows.parent, m_windows.command, m_windows.productionQueue, m_windows.underConstruction,
                           m_windows.oclTimer})
        if (GameWindow* window = resolve(area); window != nullptr && hasDefaultSystem(*window))
            window->setSystemFunction(ControlBarSystem);
    if (GameWindow* leftHud = barWindow("LeftHUD"))
        if (leftHud->getInputFunction() == nullptr || leftHud->getInputFunction() == GameWinDefaultInput)
            leftHud->setInputFunction(LeftHUDInput);
    if (GameWindow* parent = resolve(m_windows.parent)) {
        // Starts at the first child because giveTooltips also walks siblings: given the parent, it
        // would go on to windows beside the bar.
        giveTooltips(parent->getFirstChild());
        // A repeated init keeps the existing manager and the animations it holds.
        if (m_barAnimations == nullptr)
            m_barAnimations = std::make_shared<AnimateWindowManager>();
    }
    initPromotionWindow();
    initPopupDescription();
    bindObserverWindows();
    // The layout was read before the name was bound.
    if (GameWindow* beacon = barWindow("BeaconWindow"))
        beacon->setInputFunction(BeaconWindowInput);
    if (GameWindow* marker = barWindow("BackgroundMarker")) {
        ICoord2D& stored = TheControlBarSchemeLooks.backgroundMarkerPosition;
        marker->getScreenPosition(&stored.x, &stored.y);
        TheControlBarSchemeLooks.foregroundMarkerPosition = stored;
    }
    // Makes the first update inside a real game apply the local player's scheme.
    TheControlBarSchemeLooks.chosen = false;
    m_initialized = true;
    showContext(CONTEXT_NONE, nullptr);
    m_uiDirty = true;
}

void ControlBar::reset()
{
    m_observedPlayerIndex = -1;
    // The marker drawable goes with the game.
    m_rallyPointDrawableId = INVALID_DRAWABLE_ID;
    if (GameWindow* warning = resolve(m_windows.attackWarning))
        warning->enable(true);
    m_attackWarningFlashing = false;
    m_attackWarningFrames = 0;
    // No real percentage is negative, so -1 cannot be mistaken for a displayed 0.
    m_displayedConstructionPercent = -1.0f;
    m_displayedOclSeconds = 0;
    showContext(CONTEXT_NONE, nullptr);
    // Keyed by object id: an entry left over would mark an unrelated object that gets the same id
    // in the next game.
    m_singleUseCommandUsed.clear();
    hidePopupDescription();
    m_popupRequested = false;
    m_hoveredWindow = WindowRef{};
    m_rankFlash = false;
    m_lastPurchasePoints = 0;
    hidePromotionWindowNow();
    // Players are compared by address, so a stale pointer could equal the next game's player and
    // skip its setup.
    m_setUpFor = nullptr;
    // The next game's scheme gives the arrow again.
    m_genArrowImage = nullptr;
    TheControlBarSchemeLooks.chosen = false;
    m_uiDirty = true;
}

void ControlBar::preloadAssets()
{
    if (TheControlBarSchemeManager != nullptr)
        TheControlBarSchemeManager->preloadTextures();
}

void ControlBar::setUpForLocalPlayer()
{
    // Called on every update, but works only when the local player differs from the one last set
    // up. Without a local player nothing is recorded, so the next update tries again.
    Player* local = localPlayer();
    if (local == nullptr || local == m_setUpFor)
        return;
    m_setUpFor = local;
    initShortcutBar(local);
    fillShortcutBar(local);
    m_observerBar = local->isObserver();
    if (m_observerBar)
        fillObserverList();
}

void ControlBar::update()
{
    ++m_clientFrame;
    // The scheme of the local player's side, once per game (the shell has no bar to dress).
    if (!TheControlBarSchemeLooks.chosen && TheGameLogic != nullptr && TheGameLogic->isInGame() &&
        !TheGameLogic->isInShellGame())
        applyControlBarSchemeForPlayer(localPlayer());
    if (TheControlBarSchemeManager != nullptr)
        TheControlBarSchemeManager->update();
    m_buildClockColor = TheControlBarSchemeLooks.buildUpClockColor;
    setUpForLocalPlayer();
    updateRankFlash();
    updateSlideOuts();
    updateAttackWarning();
    updateFlashingButtons();
    // chooseContext clears the mark, so this block runs once per batch of changes. The promotion
    // window and popup are refreshed here too, as they may show the same changed state.
    if (m_uiDirty) {
        ++m_refreshCount;
        chooseContext();
        if (isPromotionWindowShown())
            refreshPromotionWindow();
        refreshPopupDescription();
    }
    if (isPromotionWindowShown())
        refreshExperienceBar();
    updatePopupDescription();
    updateShortcutBar();
    // Counts logic frames (0, 15, 30), not client frames: while the logic stays on frame 30, each
    // update refreshes the info again.
    if (m_observerBar && TheGameLogic != nullptr && TheGameLogic->getFrame() % 15 == 0)
        updateObserverInfo();
    updateBeaconButton();
    // Handled before the null test below, since a multi-selection has no context drawable and
    // would otherwise never be updated.
    if (m_currentContext == CONTEXT_MULTI_SELECT) {
        updateMultiSelectContext();
        return;
    }
    if (m_contextDrawable == nullptr)
        return;
    // A drawable can outlive its object. The context is dropped before any of the updaters below
    // runs for it.
    if (m_contextDrawable->getObject() == nullptr) {
        showContext(CONTEXT_NONE, nullptr);
        return;
    }
    switch (m_currentContext) {
    case CONTEXT_COMMAND: updateCommandContext(); break;
    case CONTEXT_GARRISON: updateGarrisonContext(); break;
    case CONTEXT_UNDER_CONSTRUCTION: updateUnderConstructionContext(); break;
    case CONTEXT_OCL_TIMER: updateOclTimerContext(); break;
    default: break;
    }
}

void ControlBar::updateBeaconButton()
{
    const Player* local = localPlayer();
    GameWindow* button = barWindow("ButtonPlaceBeacon");
    if (local == nullptr || button == nullptr || local->getPlayerTemplateName().isEmpty())
        return;
    const ThingTemplate* beacon =
        TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(local->getBeaconTemplateName()) : nullptr;
    const int32_t placed = beacon != nullptr ? local->countObjectsOfType(beacon) : 0;
    const int32_t limit = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->maxBeaconsPerPlayer : 0;
    // With a limit of 3, two placed beacons leave the button enabled and a third disables it.
    // Without multiplayer settings the limit is 0, and 0 < 0 keeps it disabled.
    button->enable(placed < limit);
}

void ControlBar::postDraw()
{
    refreshShortcutCounts();
}

// ---- The look of another button, shown on this one.

void CommandButton::copyLabelsFrom(const CommandButton* other, bool useConflictingLabel, bool markDirty)
{
    if (other == nullptr)
        return;
    const CommandButtonDefinition& source = other->definition();
    bool changed = false;
    // An empty conflicting label does not fall back to the ordinary one; this button then keeps
    // its title.
    const AsciiString& title = useConflictingLabel ? source.conflictingLabel : source.textLabel;
    if (!title.isEmpty() && title != m_definition.textLabel) {
        m_definition.textLabel = title;
        changed = true;
    }
    if (!source.descriptLabel.isEmpty() && source.descriptLabel != m_definition.descriptLabel) {
        m_definition.descriptLabel = source.descriptLabel;
        changed = true;
    }
    // Only a real change marks the bar, so repeating the same copy during a refresh does not make
    // it dirty again.
    if (changed && markDirty && TheControlBar != nullptr)
        TheControlBar->markUIDirty();
}

void CommandButton::copyImageFrom(const CommandButton* other, bool markDirty)
{
    // Unlike the labels, the image is not tested for being empty: whatever the other button has
    // replaces this one's.
    if (other == nullptr || other->definition().buttonImage == m_definition.buttonImage)
        return;
    m_definition.buttonImage = other->definition().buttonImage;
    if (markDirty && TheControlBar != nullptr)
        TheControlBar->markUIDirty();
}
