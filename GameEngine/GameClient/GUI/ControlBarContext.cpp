// The command bar's contexts: which part of the bar the selection shows, the bar's stages, the
// attack warning and the per-frame refresh.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/HotKey.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cstdio>
#include <string>

// Turns the current selection into one bar context and keeps the bar's windows in step with it.
// Selecting or deselecting only marks the UI dirty; chooseContext clears that mark, picks the
// context and passes it to showContext, which hides, shows and fills the windows. Window
// references are collected by findWindows, which therefore has to run first, and are resolved
// again at each use so that a missing window is simply skipped. The bar stage moves or hides the
// bar as a whole, while the attack warning and the flashing buttons advance a step at a time in
// their update methods.
ClientInGameUI* ControlBar::clientInterface()
{
    return dynamic_cast<ClientInGameUI*>(TheInGameUI);
}

Player* ControlBar::localPlayer()
{
    return ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
}

namespace {

// The command-set name an object shows: its own when set, else its type's.
const AsciiString& commandSetNameOf(const Object& object)
{
    return object.getCommandSetString();
}

// The beacon template's name comes from the object's owner, so this recognises a beacon of any
// player. The test for an empty name keeps a player without a beacon from matching a template that
// has no name.
bool isBeaconOfItsPlayer(const Object& object)
{
    const Player* owner = object.getControllingPlayer();
    if (owner == nullptr || object.getTemplate() == nullptr)
        return false;
    const AsciiString beacon = owner->getBeaconTemplateName();
    return !beacon.isEmpty() && beacon == object.getTemplate()->getName();
}

// Presence of the module is all that counts here; chooseContext uses it to pick the timer context.
bool hasOclUpdate(const Object& object)
{
    return TheNameKeyGenerator != nullptr &&
           object.findModuleByNameKey(TheNameKeyGenerator->nameToKey("OCLUpdate")) != nullptr;
}

} // namespace

// Window names are qualified by their layout: "CommandWindow" is looked up under the key of
// "ControlBar.wnd:CommandWindow". Gives null while the window manager or the name generator does
// not exist.
GameWindow* ControlBar::barWindow(const char* name)
{
    if (TheWindowManager == nullptr || TheNameKeyGenerator == nullptr)
        return nullptr;
    const std::string key = std::string("ControlBar.wnd:") + name;
    return TheWindowManager->getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(key.c_str())));
}

// Serial 0 marks a reference that was not set and gives null without asking the manager. The
// pointer is meant for immediate use; keep the reference, not the pointer, between calls.
GameWindow* ControlBar::resolve(WindowRef ref)
{
    return TheWindowManager != nullptr && ref.serial != 0 ? TheWindowManager->resolve(ref) : nullptr;
}

void ControlBar::findWindows()
{
    // Reset before the manager check, so a call without a manager leaves unset references behind
    // and not those of an earlier layout.
    m_windows = Windows{};
    if (TheWindowManager == nullptr)
        return;
    auto find = [](const char* name) { return TheWindowManager->refOf(barWindow(name)); };
    m_windows.parent = find("ControlBarParent");
    m_windows.command = find("CommandWindow");
    m_windows.productionQueue = find("ProductionQueueWindow");
    m_windows.beacon = find("BeaconWindow");
    m_windows.underConstruction = find("UnderConstructionWindow");
    m_windows.oclTimer = find("OCLTimerWindow");
    m_windows.observerInfo = find("ObserverPlayerInfoWindow");
    m_windows.observerList = find("ObserverPlayerListWindow");
    m_windows.attackWarning = find("WinUAttack");
    m_windows.rightHud = find("RightHUD");
    m_windows.cameo = find("CameoWindow");
    m_windows.unitSelected = find("WinUnitSelected");
    // Window names count from 1 while the array counts from 0: index 0 holds UnitUpgrade1 and
    // index 4 holds UnitUpgrade5.
    for (int32_t i = 0; i < 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "UnitUpgrade%d", i + 1);
        m_windows.upgradeCameos[static_cast<std::size_t>(i)] = find(name);
    }
    if (GameWindow* cameo = resolve(m_windows.cameo))
        cameo->setStatus(WIN_STATUS_USE_OVERLAY_STATES);
    for (int32_t i = 0; i < QUEUE_BUTTON_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ButtonQueue%02d", i + 1);
        // The entry is cleared as a whole before it gets its window, so a production ID or upgrade
        // from before does not end up attached to a new button. The names are padded to two
        // digits: index 0 is ButtonQueue01.
        m_queueButtons[static_cast<std::size_t>(i)] = QueueButtonEntry{};
        m_queueButtons[static_cast<std::size_t>(i)].window = find(name);
    }
    const char* const chevrons[] = {"SSChevron1L", "SSChevron2L", "SSChevron3L"};
    for (std::size_t i = 0; i < m_chevrons.size(); ++i)
        m_chevrons[i] = TheMappedImageCollection != nullptr
                            ? TheMappedImageCollection->findImageByName(AsciiString(chevrons[i]))
                            : nullptr;
    for (int32_t i = 0; i < COMMAND_WINDOW_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ButtonCommand%02d", i + 1);
        GameWindow* window = barWindow(name);
        if (window != nullptr)
            window->setStatus(WIN_STATUS_USE_OVERLAY_STATES);
        m_windows.commands[static_cast<std::size_t>(i)] = TheWindowManager->refOf(window);
    }
    // setBarStage returns the bar to this position for the full stage. It has to be read while the
    // bar is in its normal place; taken after a move to the low stage, it would make the low
    // position the default.
    if (GameWindow* parent = resolve(m_windows.parent)) {
        int32_t x = 0;
        int32_t y = 0;
        parent->getPosition(&x, &y);
        m_defaultBarPosition = {x, y};
    }
}

// A new selection drops the pending command at once; the context itself is chosen later, through
// the dirty mark.
void ControlBar::onDrawableSelected(const Drawable*)
{
    markUIDirty();
    if (ClientInGameUI* ui = clientInterface())
        ui->setGUICommand(nullptr);
}

void ControlBar::onDrawableDeselected(const Drawable*)
{
    markUIDirty();
    ClientInGameUI* ui = clientInterface();
    if (ui == nullptr)
        return;
    // The pending command survives as long as something is still selected. The building placement
    // is reset in either case.
    if (ui->getSelectCount() == 0)
        ui->setGUICommand(nullptr);
    ui->placeBuildAvailable(nullptr, nullptr);
}

void ControlBar::chooseContext()
{
    m_uiDirty = false;
    // The bar is emptied first, so the early returns below leave it in the empty context without
    // having to clean up.
    showContext(CONTEXT_NONE, nullptr);
    ClientInGameUI* ui = clientInterface();
    if (ui == nullptr || ui->getSelectCount() == 0)
        return;
    const Player* local = localPlayer();
    Drawable* first = ui->firstSelectedDrawable();
    Object* firstObject = first != nullptr ? first->getObject() : nullptr;

    // Another player's object: its portrait or its beacon, or the garrison of a building whose
    // occupants and owner are both neutral to us.
    if (firstObject != nullptr && !firstObject->isLocallyControlled()) {
        // Shown before the garrison test, so that the returns below leave the portrait or beacon
        // of the foreign object in place.
        showContext(isBeaconOfItsPlayer(*firstObject) ? CONTEXT_BEACON : CONTEXT_NONE, first);
        const ContainModuleInterface* contain = firstObject->getContain();
        if (contain == nullptr || contain->getContainCount() == 0 || !contain->isGarrisonable() || local == nullptr)
            return;
        // The container is asked who appears to control it from the local player's side; the real
        // owner is the fallback. Unless that player is neutral to us, the foreign object gets no
        // further context.
        const Player* apparent = contain->getApparentControllingPlayer(local);
        if (apparent == nullptr)
            apparent = firstObject->getControllingPlayer();
        if (apparent == nullptr || local->relationWithTeam(apparent->getDefaultTeam()) != NEUTRAL)
            return;
    }

    Drawable* lead = first;
    // With two or more drawables selected, a sole mob nexus stands for all of them and is treated
    // like a single selection. Without one, or when its drawable cannot be found, the multi-select
    // context is shown.
    if (ui->getSelectCount() >= 2) {
        lead = nullptr;
        const DrawableID nexus = ui->getSoleMobNexusDrawableID();
        if (nexus != INVALID_DRAWABLE_ID && TheGameClient != nullptr)
            lead = TheGameClient->findDrawable(nexus);
        if (lead == nullptr) {
            showContext(CONTEXT_MULTI_SELECT, nullptr);
            return;
        }
    }
    Object* object = lead != nullptr ? lead->getObject() : nullptr;
    if (object == nullptr || object->testStatus(OBJECT_STATUS_SOLD))
        return;
    ControlBarContext context = CONTEXT_NONE;
    const ContainModuleInterface* contain = object->getContain();
    // The order sets the priority. An unfinished building shows its construction state whatever
    // commands it has, a garrisonable object counts as a garrison only if it has no command set of
    // its own, and the timer wins over a command set.
    if (object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)) {
        context = CONTEXT_UNDER_CONSTRUCTION;
    } else if (contain != nullptr && contain->isGarrisonable() && commandSetNameOf(*object).isEmpty()) {
        const bool neutral =
            local != nullptr && object->getTeam() != nullptr && local->relationWithTeam(object->getTeam()) == NEUTRAL;
        if (!object->isLocallyControlled() && !neutral)
            return;
        context = CONTEXT_GARRISON;
    } else if (hasOclUpdate(*object)) {
        context = CONTEXT_OCL_TIMER;
    } else if (!commandSetNameOf(*object).isEmpty()) {
        context = CONTEXT_COMMAND;
    } else if (isBeaconOfItsPlayer(*object)) {
        context = CONTEXT_BEACON;
    }
    showContext(context, lead);
}

// Makes the switch in a fixed order: portrait and hot keys are reset, windows are shown or hidden,
// the command slots are emptied, and then the context's own fill runs. In multi-select the
// drawable is ignored, since no single object speaks for the group.
void ControlBar::showContext(ControlBarContext context, Drawable* drawable)
{
    clearPortraitArea();
    Object* object = drawable != nullptr && context != CONTEXT_MULTI_SELECT ? drawable->getObject() : nullptr;
    showPortrait(object);
    if (TheHotKeyManager != nullptr)
        TheHotKeyManager->reset();
    if (ClientInGameUI* ui = clientInterface())
        ui->setRadiusCursorNone();
    m_contextDrawable = context == CONTEXT_MULTI_SELECT ? nullptr : drawable;

    struct Shown {
        bool command, beacon, construction, oclTimer, observerList;
    };
    // Starts with everything off, and the switch turns on one window at most. A context without a
    // case, such as CONTEXT_NONE, hides them all.
    Shown shown{};
    switch (context) {
    case CONTEXT_COMMAND:
    case CONTEXT_GARRISON:
    case CONTEXT_MULTI_SELECT: shown.command = true; break;
    case CONTEXT_BEACON: shown.beacon = true; break;
    case CONTEXT_UNDER_CONSTRUCTION: shown.construction = true; break;
    case CONTEXT_OCL_TIMER: shown.oclTimer = true; break;
    case CONTEXT_OBSERVER_LIST: shown.observerList = true; break;
    default: break;
    }
    auto show = [](WindowRef ref, bool on) {
        if (GameWindow* window = resolve(ref))
            window->hide(!on);
    };
    show(m_windows.command, shown.command);
    show(m_windows.beacon, shown.beacon);
    show(m_windows.underConstruction, shown.construction);
    show(m_windows.oclTimer, shown.oclTimer);
    show(m_windows.observerList, shown.observerList);
    show(m_windows.observerInfo, false);
    // Only the command context shows the production queue, and only while the object has entries.
    show(m_windows.productionQueue, false);

    // The slots are emptied before a fill so that updateFlashingButtons does not act on buttons of
    // the previous context.
    m_commandSlots.fill(nullptr);
    switch (context) {
    case CONTEXT_NONE:
        for (WindowRef ref : m_windows.commands)
            if (GameWindow* window = resolve(ref))
                window->clearStatus(WIN_STATUS_FLASHING);
        removeRallyPointMarker();
        break;
    case CONTEXT_COMMAND: {
        // The fill's own refresh may show the queue already; a queue with entries hides the portrait.
        m_currentContext = context;
        fillCommandContext(object);
        const ProductionUpdateInterface* production = object != nullptr ? object->findProductionUpdate() : nullptr;
        GameWindow* queue = resolve(m_windows.productionQueue);
        // All three are needed: a production module, a first entry and the queue window. If one is
        // missing, the portrait is shown in place of the queue.
        if (production != nullptr && production->firstProduction() != nullptr && queue != nullptr) {
            queue->hide(false);
            fillProductionQueue(object);
            clearPortraitArea();
        } else {
            showPortrait(object);
        }
        break;
    }
    case CONTEXT_GARRISON: fillGarrisonContext(object); break;
    case CONTEXT_BEACON: fillBeaconContext(object); break;
    case CONTEXT_UNDER_CONSTRUCTION: fillUnderConstructionContext(object); break;
    case CONTEXT_MULTI_SELECT: fillMultiSelectContext(); break;
    case CONTEXT_OCL_TIMER: fillOclTimerContext(object); break;
    default: break;
    }
    // For most contexts the new value is set only now, after the fill; the command context has
    // already set it before its own.
    m_currentContext = context;
}

// The ID is reset even if the marker can no longer be found, so a second call returns at once.
void ControlBar::removeRallyPointMarker()
{
    if (m_rallyPointDrawableId == INVALID_DRAWABLE_ID)
        return;
    if (TheGameClient != nullptr)
        if (Drawable* marker = TheGameClient->findDrawable(m_rallyPointDrawableId))
            TheGameClient->destroyDrawable(marker);
    m_rallyPointDrawableId = INVALID_DRAWABLE_ID;
}

// Ignored during a replay and for unknown stages. The stage is recorded before the window is
// looked up, so it is kept even when the parent window is missing.
void ControlBar::setBarStage(int32_t stage)
{
    if (TheGameLogic != nullptr && TheGameLogic->getGameMode() == GAME_REPLAY)
        return;
    if (stage != BAR_STAGE_FULL && stage != BAR_STAGE_LOW && stage != BAR_STAGE_HIDDEN)
        return;
    m_barStage = stage;
    GameWindow* parent = resolve(m_windows.parent);
    if (stage == BAR_STAGE_HIDDEN) {
        if (parent != nullptr)
            parent->hide(true);
        return;
    }
    if (TheDisplay != nullptr && TheTacticalView != nullptr) {
        const int32_t height = static_cast<int32_t>(TheDisplay->height());
        // On a display 1080 high, the full stage gives the view 864 and puts the bar at its
        // default place. The low stage gives the view all 1080 and puts the top of the bar at 972,
        // so a tenth of the height remains for it.
        TheTacticalView->setHeight(stage == BAR_STAGE_FULL ? static_cast<int32_t>(height * 0.8f) : height);
        if (parent != nullptr)
            parent->setPosition(m_defaultBarPosition.x, stage == BAR_STAGE_FULL
                                                            ? m_defaultBarPosition.y
                                                            : height - static_cast<int32_t>(height * 0.1f));
    } else if (parent != nullptr && stage == BAR_STAGE_FULL) {
        parent->setPosition(m_defaultBarPosition.x, m_defaultBarPosition.y);
    }
    if (parent != nullptr)
        parent->hide(false);
}

// A call during a running warning starts the countdown over. The flash begins with the window
// disabled, and nothing is started when the window does not exist.
void ControlBar::startAttackWarningFlash()
{
    GameWindow* window = resolve(m_windows.attackWarning);
    if (window == nullptr)
        return;
    m_attackWarningFlashing = true;
    m_attackWarningFrames = ATTACK_WARNING_FRAMES;
    if (window->isEnabledBit())
        window->enable(false);
}

void ControlBar::updateAttackWarning()
{
    if (!m_attackWarningFlashing)
        return;
    GameWindow* window = resolve(m_windows.attackWarning);
    --m_attackWarningFrames;
    // The countdown ends with the window enabled, whatever phase the flash was in. It also runs
    // down while the window cannot be resolved, so the flashing state does not get stuck.
    if (m_attackWarningFrames <= 0) {
        m_attackWarningFlashing = false;
        m_attackWarningFrames = 0;
        if (window != nullptr)
            window->enable(true);
        return;
    }
    // Toggles at multiples of 15, for example when the counter reaches 30 and then 15; at 0 the
    // branch above takes over.
    if (window != nullptr && m_attackWarningFrames % 15 == 0)
        window->enable(!window->isEnabledBit());
}

void ControlBar::updateFlashingButtons()
{
    // Advances a step on every tenth client frame, so a flash count is measured in those steps and
    // not in frames.
    if (!m_commandButtonsFlashing || m_clientFrame % 10 != 0)
        return;
    for (std::size_t i = 0; i < m_windows.commands.size(); ++i) {
        GameWindow* window = resolve(m_windows.commands[i]);
        // Slot i belongs to command window i, and the two arrays are walked in parallel. Slots
        // without a bound button are skipped.
        const CommandButton* bound = m_commandSlots[i];
        if (window == nullptr || bound == nullptr)
            continue;
        // The count is kept in the button definition itself, so the const has to be cast away to
        // run it down. A click resets the same field to 0.
        auto* button = const_cast<CommandButton*>(bound);
        int32_t& count = button->definition().flashCount;
        if (count <= 0)
            continue;
        const int32_t old = count--;
        // The parity of the count before the decrement picks the phase. Starting from 4 the button
        // goes on, off, on, off; from 3 it goes off, on, off. Either way the last step, from 1 to
        // 0, leaves the flashing status cleared.
        if (old % 2 != 0)
            window->clearStatus(WIN_STATUS_FLASHING);
        else
            window->setStatus(WIN_STATUS_FLASHING);
        if (count == 0)
            m_commandButtonsFlashing = false;
    }
}
