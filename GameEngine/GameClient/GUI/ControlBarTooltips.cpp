// The command bar's popup description: the tooltip of command, purchase and shortcut buttons and of
// the money, power and experience windows. Every text is a string-table format used through the
// checked formatter.

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// These numbers are compared with the command of a button's definition, so they must stay equal to
// the values stored there.
constexpr int32_t TIP_KIND_PLAYER_UPGRADE = 5;
constexpr int32_t TIP_KIND_OBJECT_UPGRADE = 6;
constexpr int32_t TIP_KIND_PURCHASE_SCIENCE = 22;
constexpr int32_t TIP_KIND_TOGGLE_OVERCHARGE = 24;
constexpr uint32_t TIP_QUEUE_ENTRIES = 9;
// The smallest height of the popup's root window; fillPopupDescription never shrinks it below
// this, however short the text.
constexpr int32_t TIP_MIN_HEIGHT = 102;
const char* const TIP_LAYOUT = "ControlBarPopupDescription.wnd";

// Without the string table each label gives an empty text, so callers need no check of their own.
UnicodeString tipText(const char* label)
{
    return TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString(u"");
}

UnicodeString tipText(const AsciiString& label)
{
    return tipText(label.str());
}

bool tipLabelExists(const char* label)
{
    return TheGameText != nullptr && TheGameText->labelExists(AsciiString(label));
}

bool tipCountdownRuns()
{
    return TheScriptEngine != nullptr && TheScriptEngine->isEndOfGameCountdownRunning();
}

GameWindow* tipWindow(const char* name)
{
    if (TheWindowManager == nullptr || TheNameKeyGenerator == nullptr)
        return nullptr;
    // The layout name and the colon take 31 characters, which leaves room for a window name of 64.
    // A longer one would be cut by snprintf and give the key of another name.
    char full[96];
    std::snprintf(full, sizeof full, "%s:%s", TIP_LAYOUT, name);
    return TheWindowManager->getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(full)));
}

bool isBarWindowNamed(const GameWindow* window, const char* name)
{
    if (window == nullptr || TheNameKeyGenerator == nullptr)
        return false;
    char full[96];
    std::snprintf(full, sizeof full, "ControlBar.wnd:%s", name);
    // Windows are recognised by id, which is the key of their full name, so no pointer to the
    // bar's windows has to be kept.
    return window->getId() == static_cast<int32_t>(TheNameKeyGenerator->nameToKey(full));
}

uint32_t tipNowMs()
{
    return currentTimeMs();
}

// The breaks come before the line: 0 continues the text, 1 starts a new line and 2 leaves an empty
// line between.
void appendLine(UnicodeString& text, const UnicodeString& line, int32_t breaks)
{
    for (int32_t i = 0; i < breaks; ++i)
        text.concat(u'\n');
    text.concat(line);
}

// Only the first drawable of the selection counts, also when several are selected. The result is
// null for an empty selection and for a drawable that stands for no object.
Object* firstSelectedObject()
{
    const InGameUI* ui = TheInGameUI;
    if (ui == nullptr || ui->selectedDrawables().empty())
        return nullptr;
    Drawable* drawable = ui->selectedDrawables().front();
    return drawable != nullptr ? drawable->getObject() : nullptr;
}

// The joined texts of what the template's prerequisites miss for the player.
UnicodeString requirementList(const ThingTemplate& thing, const Player* player)
{
    UnicodeString joined;
    // The cast gives null for a null player and for one that is not a ProductionPlayer;
    // requirementText is then called with that null.
    const auto* production = dynamic_cast<const ProductionPlayer*>(player);
    for (const ProductionPrerequisite& prerequisite : thing.getPrerequisites()) {
        const UnicodeString missing = prerequisite.requirementText(production);
        if (missing.isEmpty())
            continue;
        // Met prerequisites are skipped before the separator is added, so missing, met, missing
        // gives "A, C" without a stray comma.
        if (!joined.isEmpty())
            joined.concat(u", ");
        joined.concat(missing);
    }
    return joined;
}

void appendRequirements(UnicodeString& description, const UnicodeString& list)
{
    if (list.isEmpty())
        return;
    // The requirement line opens a new line only when there is text above it, so an empty
    // description does not begin with a blank line.
    appendLine(description, UnicodeString().format(tipText("CONTROLBAR:Requirements"), list),
               description.isEmpty() ? 0 : 1);
}

} // namespace

void ControlBarPopupDescriptionTooltip(GameWindow* window, WinInstanceData*, uint32_t)
{
    if (TheControlBar != nullptr)
        TheControlBar->showPopupDescription(window);
}

// Installed as the layout's update function by initPopupDescription and run from
// updatePopupDescription. It takes the popup away once no hover asks for it or the end-of-game
// countdown has begun.
void popupDescriptionUpdate(WindowLayout* /*layout*/, void* /*userData*/)
{
    if (TheControlBar != nullptr && (tipCountdownRuns() || !TheControlBar->isPopupDescriptionWanted()))
        TheControlBar->hidePopupDescription();
}

// Loads the layout only once and leaves it hidden; a later call just resets the hover state, and a
// failed load is tried again then.
void ControlBar::initPopupDescription()
{
    if (m_popupLayout == nullptr && TheWindowManager != nullptr) {
        m_popupLayout = TheWindowManager->loadLayout(AsciiString(TIP_LAYOUT));
        if (m_popupLayout != nullptr) {
            m_popupLayout->setHidden(true);
            m_popupLayout->setUpdate(popupDescriptionUpdate);
        }
    }
    m_popupRequested = false;
    m_hoveredWindow = WindowRef{};
    m_popupShownForHover = false;
    m_popupMarkerOffset = {0, 0};
}

// The last window of the layout serves as the root that fillPopupDescription resizes and moves.
GameWindow* ControlBar::popupDescriptionRoot() const
{
    return m_popupLayout != nullptr ? m_popupLayout->getLastWindow() : nullptr;
}

bool ControlBar::isPopupDescriptionShown() const
{
    return m_popupLayout != nullptr && !m_popupLayout->isHidden();
}

void ControlBar::hidePopupDescription()
{
    // The next hover over any button, this one too, fills and shows the popup anew.
    m_popupRequested = false;
    m_hoveredWindow = WindowRef{};
    m_popupShownForHover = false;
    if (m_popupLayout != nullptr)
        m_popupLayout->setHidden(true);
}

// Called again and again while the mouse rests on a window, and works as a small state machine.
// The first call notes the window and the time, later calls wait for the delay, and one call then
// fills and shows the popup. Until the mouse moves on, further calls only renew the request.
void ControlBar::showPopupDescription(GameWindow* window)
{
    const ClientInGameUI* ui = clientInterface();
    if ((ui != nullptr && ui->militarySubtitleData() != nullptr) || tipCountdownRuns() || window == nullptr)
        return;
    // A new window never shows its text in the same call. If a popup is still open, this call only
    // hides it, which also clears the hovered window, and the next call starts the timer.
    if (window != hoveredWindow()) {
        if (!isPopupDescriptionShown()) {
            // The hovered window is kept as a reference from the window manager rather than a raw
            // pointer, and is read back through hoveredWindow.
            m_hoveredWindow = TheWindowManager != nullptr ? TheWindowManager->refOf(window) : WindowRef{};
            m_hoverStartMs = tipNowMs();
            m_popupShownForHover = false;
        } else {
            hidePopupDescription();
        }
        return;
    }
    // Raised before the delay is checked and also when the popup is already open, because
    // updatePopupDescription lowers it after each run.
    m_popupRequested = true;
    if (m_popupShownForHover)
        return;
    const int32_t delay = window->getInstanceData()->m_tooltipDelay;
    // A negative delay counts as 0. With the hover begun at 1000 and a delay of 500 the time to
    // reach is 1501. The sum is unsigned, so it wraps around with the clock instead of
    // overflowing.
    if (!Os::millisecondsReached(tipNowMs(), m_hoverStartMs + static_cast<uint32_t>(std::max(delay, 0)) + 1))
        return;
    // Set before the checks below, so a window that turns out to have no description is tried once
    // per hover and not on each call.
    m_popupShownForHover = true;
    const CommandButton* button = nullptr;
    const uint32_t style = window->getStyle();
    if ((style & GWS_PUSH_BUTTON) != 0) {
        // The command is read only from windows driven by GadgetPushButtonInput; another kind of
        // button, or one without a command, gets no popup.
        button = window->getInputFunction() == GadgetPushButtonInput ? pushButtonCommand(window) : nullptr;
        if (button == nullptr)
            return;
        // Buttons stay without a popup during a replay and while the quit menu is open; the money,
        // power and experience windows are not held back by this.
        if ((TheGameLogic != nullptr && TheGameLogic->getGameMode() == GAME_REPLAY) ||
            (ui != nullptr && ui->isQuitMenuVisible()))
            return;
    } else if ((style & (GWS_USER_WINDOW | GWS_STATIC_TEXT)) == 0) {
        return;
    }
    // The popup is filled while still hidden, so neither the previous text nor the previous size
    // appears for a moment.
    if (fillPopupDescription(button, window) && m_popupLayout != nullptr) {
        m_popupLayout->setHidden(false);
        m_popupLayout->bringForward();
    }
}

// Gathers name, description and cost first, from the button's definition or, without a button,
// from the name of the window. Only then does it write them into the popup and fit its height to
// the text. It does not show the popup; that is left to the caller.
bool ControlBar::fillPopupDescription(const CommandButton* button, GameWindow* window)
{
    Player* player = localPlayer();
    const auto* game = gamePlayerOf(player);
    UnicodeString name;
    UnicodeString description;
    int32_t cost = 0;
    bool scienceCost = false;
    if (button != nullptr) {
        const CommandButtonDefinition& definition = button->definition();
        const ThingTemplate* thing =
            definition.thingTemplate != nullptr ? definition.thingTemplate->getFinalOverride() : nullptr;
        const UpgradeTemplate* upgrade = definition.upgradeTemplate;
        const int32_t command = definition.command;
        const bool upgradeCommand = command == TIP_KIND_PLAYER_UPGRADE || command == TIP_KIND_OBJECT_UPGRADE;
        ScienceType science = SCIENCE_INVALID;
        bool scienceBranch = false;
        // For the upgrade commands the list of sciences is a requirement, checked further down,
        // and so does not select a science to describe here.
        if (!upgradeCommand && !definition.sciences.empty()) {
            if (definition.sciences.size() == 1) {
                science = definition.sciences.front();
                scienceBranch = command == TIP_KIND_PURCHASE_SCIENCE;
            } else if (command == TIP_KIND_PURCHASE_SCIENCE) {
                // With several sciences the first one the player lacks is described: if A of A, B,
                // C is owned, B is shown. When all are owned the last one, C, remains from this
                // line.
                science = definition.sciences.back();
                for (ScienceType candidate : definition.sciences)
                    if (player == nullptr || !player->hasScience(candidate)) {
                        science = candidate;
                        break;
                    }
                scienceBranch = true;
            } else {
                science = definition.sciences.front();
            }
        }
        Object* selected = firstSelectedObject();
        // The reasons why something can't be made are added only to a button that has a
        // description label, and only with an object selected.
        if (!definition.descriptLabel.isEmpty()) {
            description = tipText(definition.descriptLabel);
            if (selected != nullptr) {
                // Each module of the object that offers the overcharge interface adds a line
                // telling whether it is on or off.
                if (command == TIP_KIND_TOGGLE_OVERCHARGE)
                    for (BehaviorModule* module : selected->getModules())
                        if (OverchargeBehaviorInterface* overcharge = module->getOvercharge())
                            appendLine(description,
                                       tipText(overcharge->isOverchargeActive()
                                                   ? "TOOLTIP:TooltipNukeReactorOverChargeIsOn"
                                                   : "TOOLTIP:TooltipNukeReactorOverChargeIsOff"),
                                       1);
                if (thing != nullptr && TheBuildAssistant != nullptr) {
                    // The numbers are the results of canMakeUnit, each matched to its explanation;
                    // any other result adds nothing.
                    switch (TheBuildAssistant->canMakeUnit(selected, thing)) {
                    case 2: appendLine(description, tipText("TOOLTIP:TooltipNotEnoughMoneyToBuild"), 2); break;
                    case 4: appendLine(description, tipText("TOOLTIP:TooltipCannotPurchaseBecauseQueueFull"), 2); break;
                    case 5:
                        appendLine(description, tipText("TOOLTIP:TooltipCannotBuildUnitBecauseParkingFull"), 2);
                        break;
                    case 6: {
                        const char* building = "TOOLTIP:TooltipCannotBuildBuildingBecauseMaximumNumber";
                        const bool structure = thing->isKindOf(KindOfMaskType::bitOf("STRUCTURE"));
                        // The text for buildings is used only if the string table has it;
                        // otherwise a structure shares the text for units.
                        appendLine(description,
                                   tipText(structure && tipLabelExists(building)
                                               ? building
                                               : "TOOLTIP:TooltipCannotBuildUnitBecauseMaximumNumber"),
                                   2);
                        break;
                    }
                    default: break;
                    }
                }
                // An upgrade already in production gets no reason line. For the others a full
                // queue is reported before a lack of money, and never both.
                if (upgrade != nullptr && upgradeCommand && player != nullptr &&
                    !player->hasUpgradeInProduction(upgrade)) {
                    const ProductionUpdateInterface* queue = selected->findProductionUpdate();
                    if (queue != nullptr && queue->getProductionCount() == TIP_QUEUE_ENTRIES)
                        appendLine(description, tipText("TOOLTIP:TooltipCannotPurchaseBecauseQueueFull"), 2);
                    else if (TheUpgradeCenter != nullptr && !TheUpgradeCenter->canAffordUpgrade(player, upgrade, false))
                        appendLine(description, tipText("TOOLTIP:TooltipNotEnoughMoneyToBuild"), 2);
                }
            }
        }
        name = tipText(definition.textLabel);
        // The order of these branches decides whose cost is shown: a thing comes before an
        // upgrade, and an upgrade before a science. A purchase command that names a thing passes
        // over this branch, so that its science can be described below.
        if (thing != nullptr && command != TIP_KIND_PURCHASE_SCIENCE) {
            cost = game != nullptr ? static_cast<int32_t>(thing->calcCostForPlayer(game)) : 0;
            appendRequirements(description, requirementList(*thing, player));
        } else if (upgrade != nullptr) {
            const bool objectHas = selected != nullptr && selected->hasUpgrade(upgrade->getUpgradeMask());
            const bool playerHas = player != nullptr && player->hasUpgradeComplete(upgrade);
            // The text is replaced, not extended, so reason lines added above vanish for an
            // upgrade already owned. The cost stays 0, which hides the cost window.
            if (upgradeCommand && (playerHas || objectHas)) {
                description = definition.purchasedLabel.isEmpty() ? tipText("TOOLTIP:AlreadyUpgradedDefault")
                                                                  : tipText(definition.purchasedLabel);
            } else if (command == TIP_KIND_OBJECT_UPGRADE && selected != nullptr &&
                       !selected->isAffectedByUpgrade(upgrade->getUpgradeMask()) && !objectHas) {
                // Reached when the selected object neither has the upgrade nor can be affected by
                // it. Here too the new text replaces the old one and no cost is shown.
                description = definition.conflictingLabel.isEmpty() ? tipText("TOOLTIP:HasConflictingUpgradeDefault")
                                                                    : tipText(definition.conflictingLabel);
            } else if (!upgradeCommand && objectHas) {
                // Owned by the object: no cost, the text unchanged.
            } else {
                cost = TheUpgradeCenter != nullptr && player != nullptr ? upgrade->getBuildCost() : 0;
                // One missing science is enough, and a single line is added however many are
                // missing. A null player lacks each of them, while an empty list requires nothing.
                bool lacksScience = false;
                for (ScienceType required : definition.sciences)
                    lacksScience = lacksScience || player == nullptr || !player->hasScience(required);
                if (lacksScience)
                    appendLine(description,
                               UnicodeString().format(tipText("CONTROLBAR:Requirements"),
                                                      tipText("CONTROLBAR:ValdorsPromotion")),
                               description.isEmpty() ? 0 : 1);
            }
        } else if (science != SCIENCE_INVALID && scienceBranch && TheScienceStore != nullptr) {
            // The science store writes over both the name and the description, so the texts taken
            // from the button's labels are lost here.
            TheScienceStore->nameAndDescription(science, name, description);
            cost = TheScienceStore->purchaseCost(science);
            scienceCost = true;
            // The prerequisites have to be added after the store has replaced the description, or
            // they would be overwritten.
            if (thing != nullptr)
                appendRequirements(description, requirementList(*thing, player));
        }
    } else if (isBarWindowNamed(window, "MoneyDisplay")) {
        name = tipText("CONTROLBAR:Money");
        description = tipText("CONTROLBAR:MoneyDescription");
    } else if (isBarWindowNamed(window, "PowerWindow")) {
        name = tipText("CONTROLBAR:Power");
        const GamePlayer* shown = game;
        // On the observer bar the figures are those of the observed player; if none is observed,
        // they are the local player's.
        if (m_observerBar && observedPlayer() != nullptr)
            shown = gamePlayerOf(observedPlayer());
        const int32_t production = shown != nullptr ? shown->getEnergy().getProduction() : 0;
        const int32_t consumption = shown != nullptr ? shown->getEnergy().getConsumption() : 0;
        description = UnicodeString().format(tipText("CONTROLBAR:PowerDescription"), production, consumption);
    } else if (isBarWindowNamed(window, "ValdorsExp")) {
        name = tipText("CONTROLBAR:ValdorsExp");
        description = tipText("CONTROLBAR:ValdorsExpDescription");
    } else {
        // Leaves before any popup window is touched, so the former contents stay and the caller
        // does not show them.
        return false;
    }

    if (GameWindow* nameWindow = tipWindow("StaticTextName"))
        setGadgetText(nameWindow, name);
    if (GameWindow* costWindow = tipWindow("StaticTextCost")) {
        // A cost of 0 stands for nothing to pay, so the window is hidden instead of showing a
        // zero. It must be unhidden in the other case because an earlier fill may have hidden it.
        if (cost != 0) {
            setGadgetText(costWindow,
                          UnicodeString().format(tipText(scienceCost ? "TOOLTIP:ScienceCost" : "TOOLTIP:Cost"), cost));
            costWindow->hide(false);
        } else {
            costWindow->hide(true);
        }
    }
    GameWindow* descriptionWindow = tipWindow("StaticTextDescription");
    GameWindow* root = popupDescriptionRoot();
    if (descriptionWindow != nullptr && root != nullptr) {
        int32_t measured = 0;
        if (TheDisplayStringManager != nullptr) {
            // A temporary display string with the window's font measures the wrapped height. It
            // comes from the manager and must go back to it, as done below. If it can't be made,
            // the height stays 0 and the popup shrinks, at most to its minimum.
            if (DisplayString* measure = TheDisplayStringManager->newDisplayString()) {
                measure->setFont(descriptionWindow->getFont());
                measure->setWordWrap(descriptionWindow->getWidth() - 10);
                measure->setText(description);
                measure->getSize(nullptr, &measured);
                TheDisplayStringManager->freeDisplayString(measure);
            }
        }
        // With a text of 100 in a description window of 60 and a root of 150, the root grows by 40
        // to 190. With a text of 10 it would shrink by 50 to 100, but the minimum makes it 102.
        const int32_t grow = measured - descriptionWindow->getHeight();
        const int32_t oldHeight = root->getHeight();
        const int32_t newHeight = std::max(oldHeight + grow, TIP_MIN_HEIGHT);
        // Taken after the limit is applied, so -48 and not -50 in the short case. Root and
        // description window must change by this same amount, or the margin between them would
        // drift with each fill.
        const int32_t change = newHeight - oldHeight;
        root->setSize(root->getWidth(), newHeight);
        int32_t markerX = 0;
        int32_t markerY = 0;
        if (GameWindow* parent = resolve(m_windows.parent))
            parent->getPosition(&markerX, &markerY);
        // How far the bar now stands below its default place; it is negative when the bar stands
        // higher.
        const int32_t offsetY = markerY - m_defaultBarPosition.y;
        int32_t x = 0;
        int32_t y = 0;
        root->getPosition(&x, &y);
        // Only the part of the bar's shift not yet applied is added: a bar moved from 400 to 480
        // pushes the popup down by 80 once, and by 0 at the next fill. Subtracting the change in
        // height keeps the bottom edge in place, so the popup grows upwards.
        root->setPosition(x, y + (offsetY - m_popupMarkerOffset.y) - change);
        // Must be stored after the move above, which still needs the previous offset.
        m_popupMarkerOffset = {markerX - m_defaultBarPosition.x, offsetY};
        descriptionWindow->setSize(descriptionWindow->getWidth(), descriptionWindow->getHeight() + change);
        setGadgetText(descriptionWindow, description);
    }
    return true;
}

// Fills the popup again for the button under the mouse, without waiting for the delay and without
// showing a hidden popup. The money, power and experience windows are not push buttons, so their
// texts are not renewed here.
void ControlBar::refreshPopupDescription()
{
    GameWindow* hovered = hoveredWindow();
    if (m_popupLayout == nullptr || hovered == nullptr || (hovered->getStyle() & GWS_PUSH_BUTTON) == 0 ||
        hovered->getInputFunction() != GadgetPushButtonInput)
        return;
    fillPopupDescription(pushButtonCommand(hovered), hovered);
}

void ControlBar::updatePopupDescription()
{
    // This check also guards the call below, since a popup counts as shown only when its layout
    // exists.
    if (!isPopupDescriptionShown())
        return;
    m_popupLayout->runUpdate();
    // Lowered after the layout's update has run, so a request made since the last call is still
    // standing during it. While the mouse stays on the window, showPopupDescription raises it
    // again before the next call.
    m_popupRequested = false;
}
