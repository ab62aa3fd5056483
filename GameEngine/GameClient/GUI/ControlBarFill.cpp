// What each context of the command bar shows for its object: the command set with its exit slots
// and production queue, the merge of a multi-selection, a garrison, a beacon, a building under
// construction and a timed creation; the portrait; the binding of a button to a command window.

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/HotKey.h"
#include "GameEngine/GameLogic/Object/Create/CreateModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/OCLUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cstdio>
#include <list>
#include <string>

namespace {

// updateOclTimerContext divides logic frames by this to get whole seconds, rounding down, so 95
// remaining frames show as 3 seconds.
constexpr int32_t LOGIC_FRAMES_PER_SECOND = 30;

// Turns a window pointer into the reference form that the exit slots store. Without a window
// manager the result is an empty reference, so callers need no check of their own.
WindowRef refOf(GameWindow* window)
{
    return TheWindowManager != nullptr ? TheWindowManager->refOf(window) : WindowRef{};
}

// A push button is recognised by its input callback, as a window carries no other mark tested
// here. Null counts as no push button, which lets callers pass the result of a failed lookup
// straight in.
bool isPushButton(const GameWindow* window)
{
    return window != nullptr && window->getInputFunction() == GadgetPushButtonInput;
}

// Puts one picture on a button. Entries 5 and 6 are emptied along with it, so that no image from
// an earlier binding stays behind in them. The window must not be null.
void setButtonImage(GameWindow* window, const Image* image)
{
    window->setEnabledImage(0, image);
    window->setEnabledImage(5, nullptr);
    window->setEnabledImage(6, nullptr);
}

// Looks the kind up by its name and tests it on the template. An object without a template belongs
// to no kind.
bool isKind(const Object& object, const char* kind)
{
    return object.getTemplate() != nullptr && object.getTemplate()->isKindOf(KindOfMaskType::bitOf(kind));
}

// An object without a command set name yields null, and callers take null to mean that there is
// nothing to command.
const CommandSet* commandSetOf(const ControlBar& bar, const Object& object)
{
    const AsciiString& name = object.getCommandSetString();
    return name.isEmpty() ? nullptr : bar.commandSetByName(name);
}

UnicodeString fetch(const char* label)
{
    return TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString(u"");
}

// The list belongs to the contain module and is not copied, so the pointer is good for immediate
// use but not for keeping. Null means that the object cannot hold anything or offers no list.
const std::list<Object*>* occupantsOf(const Object& object)
{
    const ContainModuleInterface* contain = object.getContain();
    return contain != nullptr ? contain->getContainedItemsList() : nullptr;
}

// The module is found by its name key and then checked by type, so an absent module and one of
// another class both give null.
OCLUpdate* oclUpdateOf(const Object& object)
{
    if (TheNameKeyGenerator == nullptr)
        return nullptr;
    return dynamic_cast<OCLUpdate*>(object.findModuleByNameKey(TheNameKeyGenerator->nameToKey("OCLUpdate")));
}

} // namespace

// ---- Small pieces.

GameWindow* ControlBar::commandWindow(int32_t index) const
{
    // An index out of range gives null, as does a reference that no longer resolves. Loops over
    // the slots therefore test the window before each use.
    return index >= 0 && index < COMMAND_WINDOW_COUNT ? resolve(m_windows.commands[static_cast<std::size_t>(index)])
                                                      : nullptr;
}

GameWindow* ControlBar::queueWindow(int32_t index) const
{
    return index >= 0 && index < QUEUE_BUTTON_COUNT ? resolve(m_queueButtons[static_cast<std::size_t>(index)].window)
                                                    : nullptr;
}

Object* ControlBar::contextObject() const
{
    return m_contextDrawable != nullptr ? m_contextDrawable->getObject() : nullptr;
}

// Levels count from 1 while the array counts from 0: level 1 takes m_chevrons[0] and level 3 takes
// m_chevrons[2]. Level 0 or 4 gives null, which callers pass on as an overlay to remove the old
// one.
const Image* ControlBar::chevron(int32_t level) const
{
    return level >= 1 && level <= 3 ? m_chevrons[static_cast<std::size_t>(level - 1)] : nullptr;
}

const Image* ControlBar::veterancyChevronForObject(const Object* object) const
{
    return object != nullptr ? chevron(object->getVeterancyLevel()) : nullptr;
}

// Tells which chevron a unit would carry when built now by the local player. It takes the highest
// starting level among the VeterancyGainCreate entries that apply, so entries for levels 1 and 2
// that both apply give chevron 2. With no such entry the level stays 0 and there is no chevron.
const Image* ControlBar::veterancyChevronForTemplate(const ThingTemplate* thing) const
{
    const Player* local = localPlayer();
    if (local == nullptr || thing == nullptr || thing->getBehaviorModuleInfo().empty())
        return nullptr;
    int32_t level = 0;
    for (const ModuleInfo::Entry& entry : thing->getBehaviorModuleInfo().entries()) {
        if (entry.moduleName != "VeterancyGainCreate")
            continue;
        const auto* data = dynamic_cast<const VeterancyGainCreateModuleData*>(entry.data);
        // A required science of -1 stands for no requirement. Any other value has to be a science
        // the local player already holds, or the entry is passed over.
        if (data == nullptr || (data->scienceRequired != -1 && !local->hasScience(data->scienceRequired)))
            continue;
        if (data->startingLevel > level)
            level = data->startingLevel;
    }
    return chevron(level);
}

// Turns the verdict on a command into the look of its window. CMD_HIDDEN hides the window and no
// other case shows it again: the update loops skip hidden windows, so it stays away until a fill
// method shows it.
void ControlBar::applyAvailability(GameWindow* window, const CommandButton* button, CommandAvailability result)
{
    if (window == nullptr)
        return;
    // Both flags are dropped before the switch because windows are reused from update to update.
    // Otherwise a button that was CMD_NOT_READY would still carry that mark once it becomes
    // available.
    window->clearStatus(WIN_STATUS_NOT_READY | WIN_STATUS_ALWAYS_COLOR);
    switch (result) {
    case CMD_RESTRICTED: window->enable(false); break;
    case CMD_HIDDEN: window->hide(true); break;
    case CMD_NOT_READY:
        window->enable(false);
        window->setStatus(WIN_STATUS_NOT_READY);
        break;
    case CMD_DONE:
        window->enable(false);
        window->setStatus(WIN_STATUS_ALWAYS_COLOR);
        break;
    case CMD_AVAILABLE:
    case CMD_ACTIVE: window->enable(true); break;
    }
    // The checked state is set on each pass for check-like buttons, also to false, so a mode that
    // has been switched off loses its mark.
    if (button != nullptr && (button->definition().options & CHECK_LIKE) != 0)
        pushButtonSetChecked(window, result == CMD_ACTIVE);
}

// The exit commands listed here share the marker image as long as one is loaded. They show an
// empty place, which fillExitSlots later covers with the picture of the occupant.
const Image* ControlBar::buttonImageOf(const CommandButton& button) const
{
    static const char* const exitCommands[] = {"Command_StructureExit", "Command_TransportExit", "Command_BunkerExit",
                                               "Command_FireBaseExit"};
    if (m_commandMarkerImage != nullptr)
        for (const char* name : exitCommands)
            if (button.getName() == name)
                return m_commandMarkerImage;
    return button.definition().buttonImage;
}

// Makes a window stand for a command: image, text, border, hot key and click sound. With a null
// button or a window of another type it changes nothing, so the window then keeps its former
// command.
void ControlBar::bindCommandButton(GameWindow* window, const CommandButton* button)
{
    if (!isPushButton(window) || button == nullptr)
        return;
    const CommandButtonDefinition& definition = button->definition();
    pushButtonSetCheckLike(window, (definition.options & CHECK_LIKE) != 0, false);
    if (const Image* image = buttonImageOf(*button))
        setButtonImage(window, image);
    // The popup description joins with its own window; a button without a label shows no text.
    if (definition.textLabel.isEmpty() && definition.sciences.empty())
        window->setText(UnicodeString(u""));
    // The window now carries the command itself. updateCommandContext and updateMultiSelectContext
    // read it back through pushButtonCommand to work out the availability.
    pushButtonSetCommand(window, button);
    // The table is indexed directly by borderType, whose drawn values run from 1 to 4; entry 0
    // just keeps the positions aligned. Any other value switches the border off.
    static constexpr Color borders[] = {0xFFFFFF, 0xFF00FF00, 0xFF0080FF, 0xFFFFFF00, 0xFFFF0000};
    const int32_t border = definition.borderType;
    if (border >= 1 && border <= 4)
        pushButtonSetBorder(window, borders[border], true);
    else
        pushButtonSetBorder(window, 0xFFFFFF, false);
    // The hot key is derived from the label, so a command without a label gets none, and a label
    // that yields an empty key registers nothing.
    if (TheHotKeyManager != nullptr && !definition.textLabel.isEmpty()) {
        const AsciiString key = TheHotKeyManager->searchHotKey(definition.textLabel);
        if (!key.isEmpty())
            TheHotKeyManager->addHotKey(window, key);
    }
    pushButtonSetAltSound(window, AsciiString("GUICommandBarClick"));
}

void ControlBar::clearPortraitArea()
{
    if (GameWindow* window = resolve(m_windows.unitSelected))
        window->hide(true);
    for (WindowRef ref : m_windows.upgradeCameos)
        if (GameWindow* window = resolve(ref))
            window->hide(true);
    // The image flag of the right panel and that of the cameo are opposites: here the panel gets
    // it and the cameo loses it, and showPortrait swaps them back. Change both places together.
    if (GameWindow* hud = resolve(m_windows.rightHud))
        hud->setStatus(WIN_STATUS_IMAGE);
    if (GameWindow* cameo = resolve(m_windows.cameo)) {
        cameo->clearStatus(WIN_STATUS_IMAGE);
        pushButtonSetOverlayImage(cameo, nullptr);
    }
}

// Shows picture, veterancy and upgrade cameos of an object, or empties the area for null.
// updateCommandContext uses the null form to make room for the production queue.
void ControlBar::showPortrait(Object* object)
{
    if (object == nullptr || (isKind(*object, "SHOW_PORTRAIT_WHEN_CONTROLLED") && !object->isLocallyControlled())) {
        clearPortraitArea();
        return;
    }
    const ThingTemplate* thing = object->getTemplate();
    const Player* player = object->getControllingPlayer();
    const Drawable* drawable = object->getDrawable();
    // An enemy in disguise must not be given away by its portrait, so the template and the player
    // of the disguise replace the real ones for the picture and the upgrade lookup below.
    if (drawable != nullptr && drawable->stealthLook() == STEALTHLOOK_DISGUISED_ENEMY) {
        if (const StealthUpdateInterface* stealth = object->getStealth();
            stealth != nullptr && stealth->isDisguised()) {
            if (stealth->getDisguisedTemplate() != nullptr)
                thing = stealth->getDisguisedTemplate();
            if (ThePlayerList != nullptr)
                if (const Player* disguise = ThePlayerList->getNthPlayer(stealth->getDisguisedPlayerIndex()))
                    player = disguise;
        }
        // The kind is tested a second time because thing may now be the template of the disguise,
        // which the first test on the object did not cover.
        if (thing != nullptr && thing->isKindOf(KindOfMaskType::bitOf("SHOW_PORTRAIT_WHEN_CONTROLLED"))) {
            clearPortraitArea();
            return;
        }
    }
    if (GameWindow* window = resolve(m_windows.unitSelected))
        window->hide(false);
    if (GameWindow* cameo = resolve(m_windows.cameo)) {
        cameo->setEnabledImage(0, thing != nullptr ? thing->getSelectedPortraitImage() : nullptr);
        pushButtonSetOverlayImage(cameo, veterancyChevronForObject(object));
        cameo->setStatus(WIN_STATUS_IMAGE);
    }
    if (GameWindow* hud = resolve(m_windows.rightHud))
        hud->clearStatus(WIN_STATUS_IMAGE);
    for (int32_t i = 0; i < 5; ++i) {
        GameWindow* window = resolve(m_windows.upgradeCameos[static_cast<std::size_t>(i)]);
        if (window == nullptr)
            continue;
        // Binding to a const reference keeps the temporary string alive for the rest of the loop
        // body, so the name can still be used in the lookup below.
        const AsciiString& name = thing != nullptr ? thing->getUpgradeCameoName(i) : AsciiString();
        const UpgradeTemplate* upgrade =
            !name.isEmpty() && TheUpgradeCenter != nullptr ? TheUpgradeCenter->findUpgrade(name) : nullptr;
        if (upgrade == nullptr) {
            window->hide(true);
            continue;
        }
        window->hide(false);
        window->setEnabledImage(0, upgrade->getButtonImage());
        // A cameo is lit when the object itself has the upgrade or when the player has completed
        // it, so both unit upgrades and player-wide ones are covered. Otherwise it stays visible
        // but disabled.
        window->enable(object->hasUpgrade(upgrade->getUpgradeMask()) ||
                       (player != nullptr && player->hasUpgradeComplete(upgrade)));
    }
}

// Moves the one rally point marker, creating it on first use. A null position removes it, which is
// how an object without a rally point clears the marker of the previous selection.
void ControlBar::updateRallyPointMarker(const Coord3D* position)
{
    if (position == nullptr) {
        removeRallyPointMarker();
        return;
    }
    // The marker is remembered by id and looked up each time. If the drawable has gone in the
    // meantime, the lookup yields null and a new one is created instead of a stale pointer being
    // used.
    Drawable* marker = m_rallyPointDrawableId != INVALID_DRAWABLE_ID && TheGameClient != nullptr
                           ? TheGameClient->findDrawable(m_rallyPointDrawableId)
                           : nullptr;
    if (marker == nullptr && TheThingFactory != nullptr) {
        if (const ThingTemplate* thing = TheThingFactory->findTemplateByName(AsciiString("RallyPointMarker"))) {
            marker = TheThingFactory->createDrawable(thing, DRAWABLE_STATUS_NO_SAVE);
            if (marker != nullptr)
                m_rallyPointDrawableId = marker->drawableId();
        }
    }
    if (marker != nullptr)
        marker->setPosition(*position);
}

// ---- The command context.

void ControlBar::clearQueueButtons()
{
    // Resets just what each button stands for and leaves its window reference in place. Kind 0
    // means empty, 1 a unit known by its production id, 2 an upgrade known by its template.
    for (QueueButtonEntry& entry : m_queueButtons) {
        entry.kind = 0;
        entry.productionId = 0;
        entry.upgrade = nullptr;
    }
}

// Has to run before slots are filled again, since updateCommandContext treats a slot with a valid
// object id as occupied and would otherwise go on with a former occupant.
void ControlBar::clearExitSlots()
{
    m_exitSlots.fill(ExitSlot{});
}

// Assigns the occupants in list order to the slots first to last, both included. The slot number
// simply counts up, so the exit buttons are expected to sit side by side. Occupants beyond last
// are not shown: with slots 2 to 4 and five occupants, the first three appear.
void ControlBar::fillExitSlots(Object& object, int32_t first, int32_t last)
{
    const std::list<Object*>* occupants = occupantsOf(object);
    if (occupants == nullptr)
        return;
    int32_t slot = first;
    for (Object* occupant : *occupants) {
        if (slot > last)
            break;
        GameWindow* window = commandWindow(slot);
        if (occupant != nullptr && window != nullptr) {
            // The slot keeps the id of the occupant and not its pointer, so an occupant that is
            // destroyed while shown leaves no dangling pointer here.
            m_exitSlots[static_cast<std::size_t>(slot)] = {refOf(window), occupant->getID()};
            setButtonImage(window, occupant->getTemplate()->getButtonImage());
            pushButtonSetOverlayImage(window, veterancyChevronForObject(occupant));
            window->enable(true);
        }
        // The slot advances even when the occupant or the window is missing, which keeps the
        // position in the list tied to the position on the bar.
        ++slot;
    }
}

// Gives a special power button the picture and labels of the highest rank the owner has bought.
// The rank is found first, then the purchase button that sells it, whose look is copied. Button
// and owner must not be null; fillCommandButtons sees to both.
void ControlBar::dressAsScienceRank(GameWindow* window, const CommandButton* button, const Player* owner,
                                    bool useConflictingLabel)
{
    const ScienceVec& sciences = button->definition().sciences;
    ScienceType rank = -1;
    // The sciences are read as an ascending chain, and the walk ends at the first one missing.
    // With a list A, B, C and an owner holding A and B, rank becomes B; an owner holding just C
    // gets no rank and the button keeps its look.
    for (ScienceType science : sciences) {
        if (!owner->hasScience(science))
            break;
        rank = science;
    }
    if (rank == -1 || ThePlayerTemplateStore == nullptr)
        return;
    const PlayerTemplate* faction =
        ThePlayerTemplateStore->templateAt(ThePlayerTemplateStore->indexOfName(owner->getPlayerTemplateName()));
    if (faction == nullptr)
        return;
    const CommandSet* sets[3] = {};
    // The arrays go together by position: the set for rank 1 is searched over 4 slots, that for
    // rank 3 over 15 and that for rank 8 over 4. If one of the sets cannot be found, the search is
    // given up altogether.
    const int32_t ranks[3] = {1, 3, 8};
    const int32_t slots[3] = {4, 15, 4};
    for (int32_t i = 0; i < 3; ++i) {
        const AsciiString& name = faction->getPurchaseScienceCommandSet(ranks[i]);
        sets[i] = name.isEmpty() ? nullptr : commandSetByName(name);
        if (sets[i] == nullptr)
            return;
    }
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t slot = 0; slot < slots[i]; ++slot) {
            const CommandButton* purchase = sets[i]->buttonAt(slot);
            // The emptiness test has to come before front(), which is undefined on an empty list.
            // The match is on the first science of the purchase button.
            if (purchase == nullptr || purchase->definition().command != GUI_COMMAND_PURCHASE_SCIENCE ||
                purchase->definition().sciences.empty() || purchase->definition().sciences.front() != rank)
                continue;
            // The change is written into the button object itself and not into a copy, so the new
            // look shows wherever the same button is used, not just in this window.
            auto* dressed = const_cast<CommandButton*>(button);
            dressed->copyImageFrom(purchase, true);
            dressed->copyLabelsFrom(purchase, useConflictingLabel, true);
            // bindCommandButton has already put the former image on the window, so the copied one
            // must be set once more to become visible.
            if (window != nullptr && dressed->definition().buttonImage != nullptr)
                setButtonImage(window, dressed->definition().buttonImage);
            return;
        }
}

void ControlBar::fillCommandButtons(Object& object, const CommandSet& set)
{
    const Player* owner = object.getControllingPlayer();
    for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot) {
        GameWindow* window = commandWindow(slot);
        if (window == nullptr)
            continue;
        const CommandButton* button = set.buttonAt(slot);
        // The slot is recorded before the tests below, so it also names a button whose window is
        // then hidden.
        m_commandSlots[static_cast<std::size_t>(slot)] = button;
        if (button == nullptr || (button->definition().options & SCRIPT_ONLY) != 0) {
            window->hide(true);
            continue;
        }
        const CommandButtonDefinition& definition = button->definition();
        // Exit buttons were prepared by fillCommandContext and may be hidden there for lack of
        // capacity or filled with an occupant. Going on would show, enable and rebind them, and so
        // undo that work.
        if (definition.command == GUI_COMMAND_EXIT_CONTAINER)
            continue;
        window->hide(false);
        window->enable(true);
        bindCommandButton(window, button);
        const SpecialPowerTemplate* power = definition.specialPower;
        // Just commands that use a power bound to a science pass this point. Upgrades and science
        // purchases are left out, as is a power whose required science is -1; those buttons stay
        // as bound above.
        if ((definition.options & NEED_SPECIAL_POWER_SCIENCE) == 0 || power == nullptr ||
            power->getRequiredScience() == -1 || definition.command == GUI_COMMAND_PLAYER_UPGRADE ||
            definition.command == GUI_COMMAND_OBJECT_UPGRADE || definition.command == GUI_COMMAND_PURCHASE_SCIENCE ||
            owner == nullptr)
            continue;
        if (!owner->hasScience(power->getRequiredScience()))
            window->hide(true);
        else
            dressAsScienceRank(window, button, owner);
    }
}

// Builds the normal command view: first the exit buttons, then their occupants, then the other
// commands, and last the availability through updateCommandContext. That final step reads
// contextObject(), so m_contextDrawable should already belong to this object.
void ControlBar::fillCommandContext(Object* object)
{
    clearExitSlots();
    clearQueueButtons();
    const CommandSet* set = object != nullptr ? commandSetOf(*this, *object) : nullptr;
    if (set == nullptr) {
        for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot)
            if (GameWindow* window = commandWindow(slot))
                window->hide(true);
        return;
    }
    const ContainModuleInterface* contain = object->getContain();
    if (contain != nullptr && contain->showsContentsInInterface()) {
        // Slots taken up by oversized occupants or otherwise in use reduce the number of exit
        // buttons. With a maximum of 8 and 3 extra slots in use the capacity is 5, and the sixth
        // exit button is hidden below.
        const int32_t capacity = contain->getContainMax() - contain->getExtraSlotsInUse();
        int32_t count = 0;
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot) {
            GameWindow* window = commandWindow(slot);
            const CommandButton* button = set->buttonAt(slot);
            if (window == nullptr || button == nullptr || button->definition().command != GUI_COMMAND_EXIT_CONTAINER)
                continue;
            window->hide(false);
            window->enable(false);
            pushButtonSetOverlayImage(window, nullptr);
            if (object->isDisabledByType(DISABLED_UNMANNED))
                window->hide(true);
            if (++count > capacity)
                window->hide(true);
            // Binding sets the image of the command itself, so it must come before fillExitSlots,
            // which replaces that image with the picture of the occupant.
            bindCommandButton(window, button);
            if (first < 0)
                first = slot;
            last = slot;
        }
        if (first >= 0)
            fillExitSlots(*object, first, last);
        // The count is stored before updateCommandContext runs at the end. With an old count it
        // would see a difference and choose the context anew in the middle of this fill.
        m_displayedOccupantCount = static_cast<int32_t>(contain->getContainCount());
    }
    fillCommandButtons(*object, *set);
    // An exit interface without a rally point passes null here, which removes the marker. An
    // object without an exit interface leaves the marker as it is.
    if (const ExitInterface* exit = object->findExitInterface())
        updateRallyPointMarker(exit->getRallyPoint());
    updateCommandContext();
}

// Refreshes the view without rebuilding it: a changed number of occupants leads to a new choice of
// context, a changed queue to a refill, and the remaining buttons just get their availability
// again.
void ControlBar::updateCommandContext()
{
    Object* object = contextObject();
    if (object == nullptr)
        return;
    if (const ContainModuleInterface* contain = object->getContain();
        contain != nullptr && contain->getContainMax() > 0 &&
        static_cast<int32_t>(contain->getContainCount()) != m_displayedOccupantCount) {
        // The new count is stored before the context is chosen. Should that lead back here through
        // fillCommandContext, the counts agree and the chain ends.
        m_displayedOccupantCount = static_cast<int32_t>(contain->getContainCount());
        chooseContext();
        return;
    }
    GameWindow* queueParent = resolve(m_windows.productionQueue);
    if (const ProductionUpdateInterface* production = object->findProductionUpdate();
        production != nullptr && queueParent != nullptr) {
        // Queue and portrait take turns: when the first production appears the portrait is cleared
        // and the queue shown, and when the last one ends the object's portrait returns.
        if (queueParent->isHidden() && production->firstProduction() != nullptr) {
            showPortrait(nullptr);
            queueParent->hide(false);
            fillProductionQueue(object);
        } else if (!queueParent->isHidden() && production->firstProduction() == nullptr) {
            queueParent->hide(true);
            showPortrait(object);
        }
        if (!queueParent->isHidden()) {
            showPortrait(nullptr);
            // Just the number of entries is compared, so 3 shown against 2 remaining causes a
            // refill, while an unchanged count leaves the buttons alone. After the refill above,
            // the counts already match and the work is not done twice.
            if (static_cast<int32_t>(production->getProductionCount()) != m_displayedQueueCount)
                fillProductionQueue(object);
            // The progress clock goes on button 0 because fillProductionQueue puts the first entry
            // there. The percentage is cut to a whole number, so 47.9 draws as 47.
            if (const ProductionEntry* entry = production->firstProduction())
                pushButtonSetClock(queueWindow(0), static_cast<int32_t>(entry->getPercentComplete()),
                                   m_buildClockColor);
        }
    }
    for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot) {
        GameWindow* window = commandWindow(slot);
        const CommandButton* button = isPushButton(window) ? pushButtonCommand(window) : nullptr;
        if (window == nullptr || window->isHidden() || button == nullptr)
            continue;
        // An exit button without an occupant stays disabled with its own image.
        if (button->definition().command == GUI_COMMAND_EXIT_CONTAINER &&
            m_exitSlots[static_cast<std::size_t>(slot)].object == INVALID_ID)
            continue;
        applyAvailability(window, button, commandAvailability(button, object, window, nullptr, false));
        // An exit button keeps the chevron of its occupant set by fillExitSlots. The other buttons
        // show the veterancy that the unit they build would start with, and one without a unit
        // gets its overlay removed.
        if (button->definition().command != GUI_COMMAND_EXIT_CONTAINER)
            pushButtonSetOverlayImage(window, veterancyChevronForTemplate(button->definition().thingTemplate));
    }
}

// Empties all queue buttons first and then fills them from the front, so a shorter queue leaves no
// remains of a longer one. Entries beyond QUEUE_BUTTON_COUNT have no button.
void ControlBar::fillProductionQueue(Object* object)
{
    clearQueueButtons();
    for (int32_t i = 0; i < QUEUE_BUTTON_COUNT; ++i)
        if (GameWindow* window = queueWindow(i)) {
            window->enable(false);
            window->clearStatus(WIN_STATUS_USE_OVERLAY_STATES);
            window->setText(UnicodeString(u""));
            pushButtonSetOverlayImage(window, nullptr);
        }
    const ProductionUpdateInterface* production = object != nullptr ? object->findProductionUpdate() : nullptr;
    if (production == nullptr)
        return;
    int32_t index = 0;
    for (const ProductionEntry* entry = production->firstProduction(); entry != nullptr && index < QUEUE_BUTTON_COUNT;
         entry = production->nextProduction(entry), ++index) {
        QueueButtonEntry& shown = m_queueButtons[static_cast<std::size_t>(index)];
        GameWindow* window = queueWindow(index);
        if (entry->getProductionType() == PRODUCTION_UNIT) {
            // The cancel command is bound first because binding brings its own image, which the
            // picture of the unit then replaces. A click therefore means cancel while the button
            // shows what is being built.
            bindCommandButton(window, commandButtonByName(AsciiString("Command_CancelUnitCreate")));
            shown.kind = 1;
            shown.productionId = entry->getProductionID();
            if (window != nullptr && entry->getProductionObject() != nullptr) {
                setButtonImage(window, entry->getProductionObject()->getButtonImage());
                pushButtonSetOverlayImage(window, veterancyChevronForTemplate(entry->getProductionObject()));
            }
        } else if (entry->getProductionType() == PRODUCTION_UPGRADE) {
            bindCommandButton(window, commandButtonByName(AsciiString("Command_CancelUpgradeCreate")));
            shown.kind = 2;
            shown.upgrade = entry->getProductionUpgrade();
            if (window != nullptr && shown.upgrade != nullptr)
                setButtonImage(window, shown.upgrade->getButtonImage());
        } else {
            // In a for loop, continue still runs the step expression, so the walk goes on to the
            // next entry and the next index. An entry of another type leaves a disabled gap in the
            // row.
            continue;
        }
        if (window != nullptr) {
            window->enable(true);
            window->setStatus(WIN_STATUS_USE_OVERLAY_STATES);
        }
    }
    // This is the full length of the queue and not the number of buttons filled, because
    // updateCommandContext compares it with getProductionCount.
    m_displayedQueueCount = static_cast<int32_t>(production->getProductionCount());
}

// ---- The multi-selection.

void ControlBar::fillMultiSelectContext()
{
    // Starts from an empty bar, then merges the selected objects one by one. The slots must be
    // null beforehand, since mergeMultiSelectCommands fills just the ones it accepts for the first
    // object.
    for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot) {
        m_commandSlots[static_cast<std::size_t>(slot)] = nullptr;
        if (GameWindow* window = commandWindow(slot)) {
            pushButtonSetOverlayImage(window, nullptr);
            window->hide(true);
        }
    }
    ClientInGameUI* ui = clientInterface();
    if (ui == nullptr)
        return;
    Object* shown = nullptr;
    const std::vector<Drawable*> selected = ui->selectedDrawables();
    for (Drawable* drawable : selected) {
        Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object == nullptr || isKind(*object, "IGNORED_IN_GUI") || object->testStatus(OBJECT_STATUS_SOLD))
            continue;
        // The flag is true up to the first object that passes the filter, which need not be the
        // first in the selection. That same object lends its portrait to the group, so shown may
        // be set just after the merge.
        mergeMultiSelectCommands(drawable, shown == nullptr);
        if (shown == nullptr)
            shown = object;
    }
    showPortrait(shown);
}

// Keeps what the objects have in common, slot by slot. If the first offers A and B and the second
// A and C, slot 0 keeps A and slot 1 is emptied. An object without a command set empties every
// slot.
void ControlBar::mergeMultiSelectCommands(Drawable* drawable, bool first)
{
    Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
    if (object == nullptr || isKind(*object, "IGNORED_IN_GUI"))
        return;
    const CommandSet* set = commandSetOf(*this, *object);
    for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot) {
        GameWindow* window = commandWindow(slot);
        // A reference to the pointer in the array, so that assigning to stored changes what the
        // next object is compared with.
        const CommandButton*& stored = m_commandSlots[static_cast<std::size_t>(slot)];
        if (set == nullptr) {
            stored = nullptr;
            if (window != nullptr)
                window->hide(true);
            continue;
        }
        if (window == nullptr)
            continue;
        const CommandButton* button = set->buttonAt(slot);
        auto take = [&] {
            stored = button;
            window->hide(false);
            window->enable(true);
            bindCommandButton(window, button);
        };
        // The first object lays down the candidates, limited to buttons marked
        // OK_FOR_MULTI_SELECT. A slot refused here stays empty, because a later button differs
        // from null; attack move is the exception.
        if (first) {
            if (button != nullptr && (button->definition().options & OK_FOR_MULTI_SELECT) != 0)
                take();
            continue;
        }
        const bool attackMove = (button != nullptr && button->definition().command == GUI_COMMAND_ATTACK_MOVE) ||
                                (stored != nullptr && stored->definition().command == GUI_COMMAND_ATTACK_MOVE);
        // Attack move is joined and not intersected: one object that has it is enough, and an
        // object without it does not take it away from the group.
        if (attackMove) {
            if (stored == nullptr)
                take();
        } else if (button != stored) {
            // Buttons are compared by address, so both sets must refer to the same CommandButton
            // in the same slot. A null button against a stored one counts as a difference too.
            stored = nullptr;
            window->hide(true);
        }
    }
}

// A group command is usable as soon as one member can carry it out. The members are asked in turn,
// the positive answers are counted per slot, and the count decides at the end.
void ControlBar::updateMultiSelectContext()
{
    ClientInGameUI* ui = clientInterface();
    if (ui == nullptr)
        return;
    std::array<int32_t, COMMAND_WINDOW_COUNT> usable{};
    const std::vector<Drawable*> selected = ui->selectedDrawables();
    for (Drawable* drawable : selected) {
        Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object == nullptr || isKind(*object, "IGNORED_IN_GUI"))
            continue;
        for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot) {
            GameWindow* window = commandWindow(slot);
            const CommandButton* button = isPushButton(window) ? pushButtonCommand(window) : nullptr;
            if (window == nullptr || window->isHidden() || button == nullptr)
                continue;
            const CommandAvailability result = commandAvailability(button, object, window, nullptr, false);
            // Each member overwrites the look left by the one before, so the enabled state after
            // this loop is that of the last member. The loop below corrects it from the counts:
            // with two of three able, the count is 2 and the button is enabled.
            applyAvailability(window, button, result);
            if (result == CMD_AVAILABLE || result == CMD_ACTIVE)
                ++usable[static_cast<std::size_t>(slot)];
        }
    }
    for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot) {
        GameWindow* window = commandWindow(slot);
        if (window != nullptr && !window->isHidden() && m_commandSlots[static_cast<std::size_t>(slot)] != nullptr)
            window->enable(usable[static_cast<std::size_t>(slot)] > 0);
    }
}

// ---- The garrison.

void ControlBar::fillGarrisonContext(Object* object)
{
    // Slots 0 to 9 hold the occupants, 10 and 11 the commands for the whole garrison. Everything
    // is hidden first, so an object that cannot contain anything ends with an empty bar.
    clearExitSlots();
    // Old hot keys must go before the binding below, since bindCommandButton registers the keys of
    // the new buttons.
    if (TheHotKeyManager != nullptr)
        TheHotKeyManager->reset();
    for (int32_t slot = 0; slot < COMMAND_WINDOW_COUNT; ++slot)
        if (GameWindow* window = commandWindow(slot))
            window->hide(true);
    const ContainModuleInterface* contain = object != nullptr ? object->getContain() : nullptr;
    if (contain == nullptr)
        return;
    constexpr int32_t STOP_SLOT = 10;
    constexpr int32_t EVACUATE_SLOT = 11;
    constexpr int32_t OCCUPANT_SLOTS = 10;
    const struct {
        int32_t slot;
        const char* name;
    } fixed[] = {{EVACUATE_SLOT, "Command_Evacuate"}, {STOP_SLOT, "Command_Stop"}};
    for (const auto& entry : fixed)
        if (GameWindow* window = commandWindow(entry.slot)) {
            const CommandButton* button = commandButtonByName(AsciiString(entry.name));
            bindCommandButton(window, button);
            m_commandSlots[static_cast<std::size_t>(entry.slot)] = button;
            window->enable(false);
        }
    const CommandButton* exitButton = commandButtonByName(AsciiString("Command_StructureExit"));
    for (int32_t slot = 0; slot < OCCUPANT_SLOTS; ++slot) {
        GameWindow* window = commandWindow(slot);
        if (window == nullptr)
            continue;
        window->hide(false);
        window->enable(false);
        window->setStatus(WIN_STATUS_ALWAYS_COLOR);
        window->clearStatus(WIN_STATUS_NOT_READY);
        bindCommandButton(window, exitButton);
        m_commandSlots[static_cast<std::size_t>(slot)] = exitButton;
        pushButtonSetOverlayImage(window, nullptr);
        // The slot counts from 0 and the capacity from 1, hence the added 1. With room for 5,
        // slots 0 to 4 remain and slot 5 is hidden, as 5 is less than 6.
        if (contain->getContainMax() < slot + 1)
            window->hide(true);
    }
    for (int32_t slot : {STOP_SLOT, EVACUATE_SLOT})
        if (GameWindow* window = commandWindow(slot)) {
            window->hide(false);
            // Stop and evacuate need someone inside to act on, so an empty building shows both of
            // them disabled.
            window->enable(contain->getContainCount() > 0);
        }
    // Comes after the loop, which disables each slot and gives it the exit image. Here the taken
    // slots are enabled and receive the picture of their occupant.
    fillExitSlots(*object, 0, OCCUPANT_SLOTS - 1);
    m_displayedOccupantCount = static_cast<int32_t>(contain->getContainCount());
}

// The view holds while the building is one's own or neutral, and is refilled when the number of
// occupants changes. Once it belongs to any other side it is deselected, since its garrison is not
// to be commanded or seen.
void ControlBar::updateGarrisonContext()
{
    Object* object = contextObject();
    if (object == nullptr)
        return;
    const Player* local = localPlayer();
    const bool neutral =
        local != nullptr && object->getTeam() != nullptr && local->relationWithTeam(object->getTeam()) == NEUTRAL;
    if (object->isLocallyControlled() || neutral) {
        const ContainModuleInterface* contain = object->getContain();
        if (contain != nullptr && static_cast<int32_t>(contain->getContainCount()) != m_displayedOccupantCount)
            fillGarrisonContext(object);
        return;
    }
    if (ClientInGameUI* ui = clientInterface())
        ui->deselectDrawable(m_contextDrawable);
}

// ---- The beacon.

void ControlBar::fillBeaconContext(Object* object)
{
    // The portrait appears for any beacon, while text field, label and clear button are reserved
    // for the local player's own. For those the present caption is put in the field and the focus
    // set, so typing can begin at once.
    showPortrait(object);
    GameWindow* text = barWindow("EditBeaconText");
    GameWindow* label = barWindow("StaticTextBeaconLabel");
    GameWindow* clear = barWindow("ButtonClearBeaconText");
    const bool own = object != nullptr && object->isLocallyControlled();
    for (GameWindow* window : {text, label, clear})
        if (window != nullptr)
            window->hide(!own);
    if (!own || text == nullptr || TheWindowManager == nullptr)
        return;
    // A named local is needed because its address travels as a message parameter and must stay
    // valid while sendSystemMessage runs.
    UnicodeString caption =
        object->getDrawable() != nullptr ? object->getDrawable()->captionText() : UnicodeString(u"");
    TheWindowManager->sendSystemMessage(text, WMSG_ENTRY_SET_TEXT, pointerParameter(&caption), 0);
    TheWindowManager->setFocus(text);
}

// Escape ends the editing of a beacon by dropping the selection. Any other message is reported as
// ignored, so that normal handling of keys can go on.
WindowMsgHandledType BeaconWindowInput(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData)
{
    constexpr uint32_t KEY_ESC = 1;
    if (message != WMSG_KEY || static_cast<uint32_t>(data1) != KEY_ESC)
        return MSG_IGNORED;
    if (ClientInGameUI* ui = ControlBar::clientInterface())
        ui->deselectAllDrawables(true);
    return MSG_HANDLED;
}

// ---- Under construction.

void ControlBar::fillUnderConstructionContext(Object* object)
{
    // The bar offers just the cancel command while the building goes up, along with the percentage
    // and the portrait.
    if (object == nullptr)
        return;
    if (GameWindow* cancel = barWindow("ButtonCancelConstruction")) {
        bindCommandButton(cancel, commandButtonByName(AsciiString("Command_CancelConstruction")));
        cancel->setStatus(WIN_STATUS_USE_OVERLAY_STATES);
    }
    showConstructionPercent(object);
    showPortrait(object);
    // The rally point is tested here as well, because passing null on would remove the marker.
    if (const ExitInterface* exit = object->findExitInterface(); exit != nullptr && exit->getRallyPoint() != nullptr)
        updateRallyPointMarker(exit->getRallyPoint());
}

// Writes the percentage and remembers it. The looked-up text serves as the format string, so its
// placeholder must suit a floating-point value.
void ControlBar::showConstructionPercent(Object* object)
{
    const float percent = object->getConstructionPercent();
    if (GameWindow* text = barWindow("UnderConstructionDesc")) {
        UnicodeString shown;
        shown.format(fetch("CONTROLBAR:UnderConstructionDesc"), percent);
        setGadgetText(text, shown);
    }
    // Stored even when the text window is absent, so updateUnderConstructionContext does not
    // repeat the attempt for the same value.
    m_displayedConstructionPercent = percent;
}

void ControlBar::updateUnderConstructionContext()
{
    Object* object = contextObject();
    if (object == nullptr)
        return;
    // A finished building no longer has this status and needs another context. Otherwise the exact
    // comparison of the floats is enough, since the stored value is a plain copy of the one last
    // shown.
    if (!object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        chooseContext();
    else if (object->getConstructionPercent() != m_displayedConstructionPercent)
        showConstructionPercent(object);
}

// ---- A timed creation.

void ControlBar::fillOclTimerContext(Object* object)
{
    if (object == nullptr)
        return;
    if (GameWindow* button = barWindow("OCLTimerSellButton")) {
        // One button serves three cases: an ordinary building gets the sell command, a
        // TECH_BUILDING with AUTO_RALLYPOINT gets the rally point command, and any other
        // TECH_BUILDING has the button hidden.
        if (!isKind(*object, "TECH_BUILDING")) {
            bindCommandButton(button, commandButtonByName(AsciiString("Command_Sell")));
            button->setStatus(WIN_STATUS_USE_OVERLAY_STATES);
        } else if (isKind(*object, "AUTO_RALLYPOINT")) {
            bindCommandButton(button, commandButtonByName(AsciiString("Command_SetRallyPoint")));
            button->setStatus(WIN_STATUS_USE_OVERLAY_STATES);
            if (const ExitInterface* exit = object->findExitInterface())
                updateRallyPointMarker(exit->getRallyPoint());
        } else {
            button->hide(true);
        }
    }
    // Takes its object from contextObject() and not from the parameter, so the context drawable
    // has to be set before this fill.
    updateOclTimerContext();
    showPortrait(object);
}

void ControlBar::updateOclTimerContext()
{
    Object* object = contextObject();
    const OCLUpdate* update = object != nullptr ? oclUpdateOf(*object) : nullptr;
    if (update == nullptr)
        return;
    // The module answers a fraction of 1 when its interval is empty.
    const uint32_t seconds = update->getRemainingFrames() / LOGIC_FRAMES_PER_SECOND;
    // The display changes once per whole second and not on each frame. The progress bar moves in
    // the same steps, as it is drawn by the same call.
    if (seconds != m_displayedOclSeconds)
        showOclTimer(seconds, update->getCountdownFraction());
}

void ControlBar::showOclTimer(uint32_t seconds, float fraction)
{
    if (GameWindow* text = barWindow("OCLTimerStaticText")) {
        // The padded label is chosen for seconds below 10: 125 seconds give 2 and 5 and use it,
        // while 75 give 1 and 15 and use the plain one.
        const char* label = seconds % 60 < 10 ? "CONTROLBAR:OCLTimerDescWithPadding" : "CONTROLBAR:OCLTimerDesc";
        UnicodeString shown;
        shown.format(fetch(label), static_cast<int32_t>(seconds / 60), static_cast<int32_t>(seconds % 60));
        setGadgetText(text, shown);
    }
    // The bar wants whole percent, so the fraction is scaled and cut: 0.456 becomes 45.
    progressBarSetPercent(barWindow("OCLTimerProgressBar"), static_cast<int32_t>(fraction * 100.0f));
    m_displayedOclSeconds = seconds;
}

bool ControlBar::hasValidContext()
{
    // A multi-selection is valid without a context object, because it works on the selection and
    // not on a single drawable.
    if (m_currentContext == CONTEXT_MULTI_SELECT || contextObject() != nullptr)
        return true;
    // When the object has gone, the bar falls back to CONTEXT_NONE. The observer contexts are left
    // standing as they do not depend on an object, and an empty context is not shown anew; the
    // answer is false in these cases too.
    if (m_currentContext != CONTEXT_NONE && m_currentContext != CONTEXT_OBSERVER_INFO &&
        m_currentContext != CONTEXT_OBSERVER_LIST)
        showContext(CONTEXT_NONE, nullptr);
    return false;
}
