#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"

namespace {

// A selected button of a context area runs its command. The bar's full window callbacks (tooltips,
// the observer buttons) belong to the bar's own system function; this is the part the contexts need.
WindowMsgHandledType contextAreaSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    if (message == WMSG_SELECTED && TheControlBar != nullptr) {
        TheControlBar->onCommandButtonClicked(parameterPointer<GameWindow>(data1));
        return MSG_HANDLED;
    }
    return GameWinDefaultSystem(window, message, data1, data2);
}

} // namespace

void ControlBar::init()
{
    if (TheFunctionLexicon != nullptr)
        TheFunctionLexicon->bind(FunctionLexicon::TABLE_GAME_WIN_INPUT, "BeaconWindowInput", BeaconWindowInput);
    findWindows();
    for (WindowRef area : {m_windows.command, m_windows.productionQueue, m_windows.underConstruction, m_windows.oclTimer})
        if (GameWindow* window = resolve(area); window != nullptr) {
            const WindowSystemCallback system = window->getSystemFunction();
            if (system == nullptr || system == GameWinDefaultSystem || system == TheWindowManager->getDefaultSystem())
                window->setSystemFunction(contextAreaSystem);
        }
    // The layout was read before the name was bound.
    if (GameWindow* beacon = barWindow("BeaconWindow"))
        beacon->setInputFunction(BeaconWindowInput);
    if (GameWindow* marker = barWindow("BackgroundMarker")) {
        ICoord2D& stored = TheControlBarSchemeLooks.backgroundMarkerPosition;
        marker->getScreenPosition(&stored.x, &stored.y);
        TheControlBarSchemeLooks.foregroundMarkerPosition = stored;
    }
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
    m_displayedConstructionPercent = -1.0f;
    m_displayedOclSeconds = 0;
    showContext(CONTEXT_NONE, nullptr);
    m_singleUseCommandUsed.clear();
    TheControlBarSchemeLooks.chosen = false;
    m_uiDirty = true;
}

void ControlBar::update()
{
    ++m_clientFrame;
    if (!TheControlBarSchemeLooks.chosen)
        applyControlBarSchemeForPlayer(localPlayer());
    if (TheControlBarSchemeManager != nullptr)
        TheControlBarSchemeManager->update();
    m_buildClockColor = TheControlBarSchemeLooks.buildUpClockColor;
    updateAttackWarning();
    updateFlashingButtons();
    if (m_uiDirty) {
        ++m_refreshCount;
        chooseContext();
    }
    updateBeaconButton();
    if (m_currentContext == CONTEXT_MULTI_SELECT) {
        updateMultiSelectContext();
        return;
    }
    if (m_contextDrawable == nullptr)
        return;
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
    button->enable(placed < limit);
}

void ControlBar::postDraw() {}

// ---- The look of another button, shown on this one.

void CommandButton::copyLabelsFrom(const CommandButton* other, bool useConflictingLabel, bool markDirty)
{
    if (other == nullptr)
        return;
    const CommandButtonDefinition& source = other->definition();
    bool changed = false;
    const AsciiString& title = useConflictingLabel ? source.conflictingLabel : source.textLabel;
    if (!title.isEmpty() && title != m_definition.textLabel) {
        m_definition.textLabel = title;
        changed = true;
    }
    if (!source.descriptLabel.isEmpty() && source.descriptLabel != m_definition.descriptLabel) {
        m_definition.descriptLabel = source.descriptLabel;
        changed = true;
    }
    if (changed && markDirty && TheControlBar != nullptr)
        TheControlBar->markUIDirty();
}

void CommandButton::copyImageFrom(const CommandButton* other, bool markDirty)
{
    if (other == nullptr || other->definition().buttonImage == m_definition.buttonImage)
        return;
    m_definition.buttonImage = other->definition().buttonImage;
    if (markDirty && TheControlBar != nullptr)
        TheControlBar->markUIDirty();
}
