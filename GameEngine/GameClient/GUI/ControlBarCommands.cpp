// What a command button means for an object: how it is shown (commandAvailability) and what a
// click on it does (onCommandButtonClicked).

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/GameClient/EvaMessages.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/Input/CommandTranslator.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/BattlePlanUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <list>
#include <string_view>

namespace {

// The nine queue buttons: a queue of nine entries is full for the bar whatever its own limit.
constexpr uint32_t BAR_QUEUE_ENTRIES = 9;
// The options that make a click wait for a target: the three object targets, a position, a
// context command.
constexpr uint32_t TARGETING_OPTIONS = 0x227;

// Numbers matched against a button definition's command field, which the code reads as int32_t.
// The entries after K_NONE count up from 1 without explicit values (K_UNIT_BUILD is 3, K_STOP is
// 12), so inserting or moving one renumbers those behind it and changes which button each case
// below answers to.
enum Kind : int32_t {
    K_NONE = 0,
    K_DOZER_CONSTRUCT,
    K_DOZER_CONSTRUCT_CANCEL,
    K_UNIT_BUILD,
    K_CANCEL_UNIT_BUILD,
    K_PLAYER_UPGRADE,
    K_OBJECT_UPGRADE,
    K_CANCEL_UPGRADE,
    K_ATTACK_MOVE,
    K_GUARD,
    K_GUARD_WITHOUT_PURSUIT,
    K_GUARD_FLYING_UNITS_ONLY,
    K_STOP,
    K_WAYPOINTS,
    K_EXIT_CONTAINER,
    K_EVACUATE,
    K_EXECUTE_RAILED_TRANSPORT,
    K_BEACON_DELETE,
    K_SET_RALLY_POINT,
    K_SELL,
    K_FIRE_WEAPON,
    K_SPECIAL_POWER,
    K_PURCHASE_SCIENCE,
    K_HACK_INTERNET,
    K_TOGGLE_OVERCHARGE,
    K_COMBATDROP,
    K_SWITCH_WEAPON,
    K_HIJACK_VEHICLE,
    K_CONVERT_TO_CARBOMB,
    K_SABOTAGE_BUILDING,
    K_PLACE_BEACON,
    K_SPECIAL_POWER_FROM_SHORTCUT,
    K_SPECIAL_POWER_CONSTRUCT,
    K_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT,
    K_SELECT_ALL_UNITS_OF_TYPE,
};

// True when at least one bit of option is set. That matters for masks of several bits: with
// TARGETING_OPTIONS, one matching bit is enough, not the whole mask.
bool has(const CommandButtonDefinition& button, uint32_t option)
{
    return (button.options & option) != 0;
}

// Decides between hiding a build button and merely greying it. A type that only the AI may build
// is hidden from human owners and also when there is no owner. A button without a type is not
// hidden here, so its callers still have to cope with a null type.
bool hiddenByBuildable(const ThingTemplate* thing, const Player* owner)
{
    if (thing == nullptr)
        return false;
    const BuildableStatus buildable = thing->getBuildable();
    return buildable == BSTATUS_NO ||
           (buildable == BSTATUS_ONLY_BY_AI && (owner == nullptr || !owner->isComputerPlayer()));
}

// The can-make answer of the build assistant; "cannot" while it does not exist.
int32_t canMake(const Object* builder, const ThingTemplate* thing)
{
    return TheBuildAssistant != nullptr ? TheBuildAssistant->canMakeUnit(builder, thing)
                                        : BuildAssistant::CANMAKE_NO_PREREQ;
}

// Does nothing when the in-game UI is absent or is not a client UI, so refusals can be reported
// without a check at the caller.
void showLabel(const char* label)
{
    if (ClientInGameUI* ui = ControlBar::clientInterface())
        ui->messageLabel(AsciiString(label));
}

// The labels of the can-make answers that refuse with a message; false for the others.
bool showCanMakeRefusal(int32_t answer)
{
    // The numbers are can-make answers. Case 2 is the one that also asks for a spoken warning; the
    // unit and construction clicks share these labels, so a new refusal text belongs here and not
    // in the callers.
    switch (answer) {
    case 2:
        if (TheEva != nullptr)
            TheEva->setShouldPlay(EVA_INSUFFICIENT_FUNDS);
        showLabel("GUI:NotEnoughMoneyToBuild");
        return true;
    case 4: showLabel("GUI:ProductionQueueFull"); return true;
    case 5: showLabel("GUI:ParkingPlacesFull"); return true;
    case 6: showLabel("GUI:UnitMaxedOut"); return true;
    default: return false;
    }
}

// Creates a message of the given type on the stream, or gives null when there is no stream.
// Callers that push arguments must test the result first; callers whose message has no arguments
// can ignore it.
GameMessage* post(int32_t type)
{
    return TheMessageStream != nullptr ? TheMessageStream->newMessage(type) : nullptr;
}

// An empty science list counts as owned, even with no owner. As soon as the list has one entry, a
// null owner fails.
bool sciencesOwned(const CommandButtonDefinition& button, const Player* owner)
{
    for (ScienceType science : button.sciences)
        if (owner == nullptr || !owner->hasScience(science))
            return false;
    return true;
}

// Looks the flag's index up by name, so the code does not depend on its position in the flag
// table. The search stops at the first match.
int32_t mineClearingFlag()
{
    int32_t flag = 0;
    while (flag < WEAPONSET_COUNT && std::string_view(WeaponSetFlagNames[flag]) != "MINE_CLEARING_DETAIL")
        ++flag;
    return flag;
}

// A weapon that became ready this frame or the one before still shows as not ready, so a click on a
// button that just came back does not race the weapon's own timer.
CommandAvailability fireWeaponAvailability(const CommandButtonDefinition& button, const Object& object,
                                           GameWindow* clock, Color clockColour)
{
    // Objects without an AI update are refused before the weapon set is read.
    if (object.getAI() == nullptr)
        return CMD_RESTRICTED;
    Weapon* weapon = object.getWeaponSet()->weaponInSlot(button.weaponSlot);
    // With the slot empty, a mine-clearing button can still be pressed as long as the object is
    // not yet using that weapon set. Once the flag is set and the slot is still empty, the button
    // is restricted like any other.
    if (weapon == nullptr)
        return has(button, USES_MINE_CLEARING_WEAPONSET) && !object.testWeaponSetFlag(mineClearingFlag())
                   ? CMD_AVAILABLE
                   : CMD_RESTRICTED;
    // A clip size of zero skips the readiness test altogether, so such a weapon's button does not
    // go grey between shots.
    if (weapon->getTemplate() != nullptr && weapon->getTemplate()->getClipSize() == 0)
        return CMD_AVAILABLE;
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    const uint32_t ready = weapon->getPossibleNextShotFrame();
    // With a next-shot frame of 100 and a ready status, frames 100 and 101 still answer not ready
    // and frame 102 is the first after it to answer available. The comparison is by equality, so
    // only those two frames are held back.
    if (weapon->getStatus() == READY_TO_FIRE && ready != now && ready + 1 != now)
        return CMD_AVAILABLE;
    // The clock is drawn for a clip reload alone; other waits grey the button without one. The
    // fraction becomes a whole percentage by truncation, so 0.259 is shown as 25.
    if (clock != nullptr && weapon->getStatus() == RELOADING_CLIP)
        pushButtonSetClock(clock, static_cast<int32_t>(weapon->getPercentReadyToFire() * 100.0f), clockColour);
    return CMD_NOT_READY;
}

// Compares by name through the type table. A negative type or a null table entry gives false
// instead of being read as a string.
bool isPowerType(int32_t type, std::string_view name)
{
    return type >= 0 && SpecialPowerTypeNames[type] != nullptr && name == SpecialPowerTypeNames[type];
}

// Finds the module by name key and casts it. The result is null when the name generator is absent,
// when the object has no such module, or when the cast fails, so callers need just one null test.
BattlePlanUpdate* battlePlanOf(const Object& object)
{
    if (TheNameKeyGenerator == nullptr)
        return nullptr;
    return dynamic_cast<BattlePlanUpdate*>(
        object.findModuleByNameKey(TheNameKeyGenerator->nameToKey("BattlePlanUpdate")));
}

// The local player's object whose shortcut power of that kind is the most ready; null when none.
Object* mostReadyShortcutObject(const SpecialPowerTemplate* power)
{
    const auto* local = gamePlayerOf(ControlBar::localPlayer());
    if (local == nullptr || power == nullptr)
        return nullptr;
    return local->findMostReadyShortcutSpecialPowerOfType(power->getSpecialPowerType());
}

// Works through the answers in order: no module, still charging, in use, active plan, available.
// The order counts, because a charging power is reported as not ready before anything asks whether
// it is in use.
CommandAvailability specialPowerAvailability(const CommandButton& command, const Object& object, GameWindow* clock,
                                             Color clockColour)
{
    const CommandButtonDefinition& button = command.definition();
    const SpecialPowerTemplate* power = button.specialPower;
    const SpecialPowerModuleInterface* module = power != nullptr ? object.findSpecialPowerModule(power) : nullptr;
    // Covers both a button without a special power and an object without the matching module.
    // Neither has a timer to wait for, so the button stays available.
    if (module == nullptr)
        return CMD_AVAILABLE;
    // The clock is painted as a side effect of asking for availability, for instance at 40 when
    // the module reports 0.4. A null clock skips the drawing and leaves the answer the same.
    if (!module->isReady()) {
        if (clock != nullptr)
            pushButtonSetClock(clock, static_cast<int32_t>(module->getPercentReady() * 100.0f), clockColour);
        return CMD_NOT_READY;
    }
    // When an update exists for this power type it settles the answer by itself. It is given the
    // button as well, so its answer can depend on which button is asking.
    if (const SpecialPowerUpdateInterface* update = object.findSpecialPowerUpdate(power->getSpecialPowerType()))
        return update->isPowerCurrentlyInUse(&command) ? CMD_RESTRICTED : CMD_AVAILABLE;
    if (isPowerType(power->getSpecialPowerType(), "SPECIAL_CHANGE_BATTLE_PLANS"))
        if (const BattlePlanUpdate* plans = battlePlanOf(object)) {
            // Entry 0 is filler, so the plan number can index the table directly: plan 2 tests
            // OPTION_TWO. The range check has to come first, since a plan outside 1 to 3 would
            // give no entry or the filler.
            constexpr uint32_t planOptions[] = {0, OPTION_ONE, OPTION_TWO, OPTION_THREE};
            const int32_t plan = plans->getCurrentPlan();
            if (plan >= 1 && plan <= 3 && (button.options & planOptions[plan]) != 0)
                return CMD_ACTIVE;
        }
    return CMD_AVAILABLE;
}

// One occupant able to rappel is enough. No container, no occupant list and an empty list all give
// false, as do null entries on their own.
bool hasRappeller(const Object& object)
{
    const ContainModuleInterface* contain = object.getContain();
    const std::list<Object*>* occupants = contain != nullptr ? contain->getContainedItemsList() : nullptr;
    if (occupants == nullptr)
        return false;
    // The kind bit is looked up by name once, on the first call that gets this far, and kept for
    // later calls.
    static const KindOfType rappel = KindOfMaskType::bitOf("CAN_RAPPEL");
    for (const Object* occupant : *occupants)
        if (occupant != nullptr && occupant->getTemplate()->isKindOf(rappel))
            return true;
    return false;
}

} // namespace

// Adds one object both to the group message and to the local selection. The two halves are
// independent: a null message still selects the drawable, and an object without a drawable still
// has its ID sent. The caller filters by owner; this method checks the type alone.
void ControlBar::addSameTypeToSelection(Object& object, const ThingTemplate* thing, GameMessage* group)
{
    if (thing == nullptr || object.getTemplate() == nullptr || !object.getTemplate()->isSameTypeAs(thing))
        return;
    if (group != nullptr)
        group->pushObjectId(object.getID());
    if (ClientInGameUI* ui = clientInterface())
        if (Drawable* drawable = object.getDrawable())
            ui->selectDrawable(drawable);
}

// Runs a series of gates that hold for all commands, then a switch on the command kind. The first
// gate that applies decides, so hiding tests placed early win over the greying ones behind them.
// Besides answering, it may draw a recharge clock on a window.
CommandAvailability ControlBar::commandAvailability(const CommandButton* command, Object* object, GameWindow* window,
                                                    GameWindow* applyToWindow, bool forced) const
{
    if (command == nullptr)
        return CMD_HIDDEN;
    const CommandButtonDefinition& button = command->definition();
    const int32_t kind = button.command;
    // Shortcut buttons ignore the object passed in and ask about the local player's most ready
    // source. If there is none the object becomes null and the button is hidden by the next test.
    if (kind == K_SPECIAL_POWER_FROM_SHORTCUT || kind == K_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT)
        object = mostReadyShortcutObject(button.specialPower);
    if (object == nullptr)
        return CMD_HIDDEN;
    // The clock goes on applyToWindow when one is given, otherwise on the button's own window.
    // Both may be null, and the helpers then skip the drawing.
    GameWindow* clock = applyToWindow != nullptr ? applyToWindow : window;
    // These states hide the button outright. They are tested ahead of the general disabled check,
    // which would otherwise leave many buttons visible but grey.
    if ((object->getScriptStatus() & (Object::SCRIPT_STATUS_DISABLED | Object::SCRIPT_STATUS_UNPOWERED)) != 0 ||
        object->isDisabledByType(DISABLED_UNMANNED))
        return CMD_HIDDEN;
    // The lookup uses the object's ID alone, so the answer does not depend on which of its buttons
    // was the single-use one.
    if (isSingleUseCommandUsed(object->getID()))
        return CMD_RESTRICTED;
    if (has(button, MUST_BE_STOPPED) && object->getAI() != nullptr && object->getAI()->isBusyOrMoving())
        return CMD_RESTRICTED;

    // DISABLED_UNDERPOWERED is a bit position and has to be shifted into a mask. The comparison
    // below is for equality: an object that is underpowered and also disabled for a second reason
    // gets no exemption.
    const DisabledMaskType underpowered = static_cast<DisabledMaskType>(1u << DISABLED_UNDERPOWERED);
    if (object->isDisabled() && !forced &&
        !(has(button, IGNORES_UNDERPOWERED) && object->getDisabledFlags() == underpowered)) {
        // The kinds listed here stay usable on a disabled object and go on to the ordinary tests,
        // where some are still restricted while it is subdued.
        switch (kind) {
        case K_STOP:
        case K_EXIT_CONTAINER:
        case K_EVACUATE:
        case K_BEACON_DELETE:
        case K_SET_RALLY_POINT:
        case K_SELL:
        case K_SWITCH_WEAPON: break;
        default:
            // Asks again with forced set, which skips this block and so ends the recursion after
            // one level. Just the hidden answer survives; available, active, done or not ready all
            // turn into restricted. The second pass can still paint the recharge clock.
            return commandAvailability(command, object, window, applyToWindow, true) == CMD_HIDDEN ? CMD_HIDDEN
                                                                                                   : CMD_RESTRICTED;
        }
    }

    Player* owner = object->getControllingPlayer();
    // A player upgrade is looked up on the owner and any other type on the object. A missing owner
    // counts as not having the player upgrade.
    if (has(button, NEED_UPGRADE) && button.upgradeTemplate != nullptr) {
        const UpgradeTemplate* upgrade = button.upgradeTemplate;
        const bool done = upgrade->getUpgradeType() == UPGRADE_TYPE_PLAYER
                              ? owner != nullptr && owner->hasUpgradeComplete(upgrade)
                              : object->hasUpgrade(upgrade->getUpgradeMask());
        if (!done)
            return CMD_RESTRICTED;
    }
    const ProductionUpdateInterface* queue = object->findProductionUpdate();
    if (has(button, NOT_QUEUEABLE) && queue != nullptr && queue->getProductionCount() > 0)
        return CMD_RESTRICTED;
    // The ninth entry fills the queue here: with 8 entries another can be added, with 9 the unit
    // and upgrade buttons go grey.
    const bool queueFull = queue != nullptr && queue->getProductionCount() >= BAR_QUEUE_ENTRIES;
    const bool subdued = object->isDisabledByType(DISABLED_SUBDUED);

    switch (kind) {
    // Hiding is tested before affordability, so a type that may not be built at all does not show
    // up as a grey button. Money equal to the cost is enough: 1000 in hand covers a cost of 1000,
    // 999 does not.
    case K_DOZER_CONSTRUCT:
        if (hiddenByBuildable(button.thingTemplate, owner))
            return CMD_HIDDEN;
        if (!object->getTemplate()->isKindOf(KindOfMaskType::bitOf("DOZER")) || object->getAI() == nullptr ||
            owner == nullptr || button.thingTemplate == nullptr || !owner->canBuild(button.thingTemplate) ||
            owner->getMoneyAmount() < button.thingTemplate->getBuildCost())
            return CMD_RESTRICTED;
        return CMD_AVAILABLE;
    case K_UNIT_BUILD: {
        if (hiddenByBuildable(button.thingTemplate, owner))
            return CMD_HIDDEN;
        if (queueFull || owner == nullptr || !owner->canBuild(button.thingTemplate))
            return CMD_RESTRICTED;
        const int32_t answer = canMake(object, button.thingTemplate);
        // Only these three answers grey the button. Answer 4, a full production queue, leaves it
        // clickable so that the click can show its label; the bar's own nine-entry limit has
        // already been tested above.
        if (answer == 2 || answer == 5 || answer == 6)
            return CMD_RESTRICTED;
        return CMD_AVAILABLE;
    }
    case K_PLAYER_UPGRADE:
    case K_OBJECT_UPGRADE: {
        const UpgradeTemplate* upgrade = button.upgradeTemplate;
        // An object upgrade needs a production queue. This return is also what allows queue to be
        // dereferenced without a null check in the object branch below, so it must stay ahead of
        // it.
        if (queueFull || (kind == K_OBJECT_UPGRADE && queue == nullptr))
            return CMD_RESTRICTED;
        // Done is decided before cost, so an upgrade already owned or in production is not shown
        // as merely unaffordable. For an object upgrade, done also covers an object the upgrade
        // does not affect.
        if (upgrade != nullptr) {
            if (kind == K_PLAYER_UPGRADE) {
                if (owner != nullptr && (owner->hasUpgradeComplete(upgrade) || owner->hasUpgradeInProduction(upgrade)))
                    return CMD_DONE;
            } else if (object->hasUpgrade(upgrade->getUpgradeMask()) || queue->isUpgradeInQueue(upgrade) ||
                       !object->isAffectedByUpgrade(upgrade->getUpgradeMask())) {
                return CMD_DONE;
            }
            if (TheUpgradeCenter != nullptr && !TheUpgradeCenter->canAffordUpgrade(owner, upgrade, false))
                return CMD_RESTRICTED;
        }
        return sciencesOwned(button, owner) ? CMD_AVAILABLE : CMD_RESTRICTED;
    }
    // A script can forbid selling, and that hides the button; being subdued only greys it.
    case K_SELL:
        if ((object->getScriptStatus() & Object::SCRIPT_STATUS_UNSELLABLE) != 0)
            return CMD_HIDDEN;
        return subdued ? CMD_RESTRICTED : CMD_AVAILABLE;
    case K_EVACUATE:
        if (object->getContain() == nullptr || object->getContain()->getContainCount() == 0)
            return CMD_RESTRICTED;
        return subdued ? CMD_RESTRICTED : CMD_AVAILABLE;
    case K_EXIT_CONTAINER: return subdued ? CMD_RESTRICTED : CMD_AVAILABLE;
    case K_FIRE_WEAPON: return fireWeaponAvailability(button, *object, clock, m_buildClockColor);
    // A plain stop button is available at once. With OPTION_ONE set it depends on the battle plan:
    // available when the object has no plan module or when plan 1 is active, and restricted for
    // other plans.
    case K_STOP: {
        if (!has(button, OPTION_ONE))
            return CMD_AVAILABLE;
        const BattlePlanUpdate* plans = battlePlanOf(*object);
        return plans == nullptr || plans->getActiveBattlePlan() == 1 ? CMD_AVAILABLE : CMD_RESTRICTED;
    }
    // Available as soon as one module offers a railed transport dock. Null entries in the module
    // list are skipped.
    case K_EXECUTE_RAILED_TRANSPORT:
        for (BehaviorModule* module : object->getModules())
            if (module != nullptr && module->getRailedTransportDockUpdate() != nullptr)
                return CMD_AVAILABLE;
        return CMD_RESTRICTED;
    case K_SPECIAL_POWER:
    case K_SPECIAL_POWER_FROM_SHORTCUT:
    case K_SPECIAL_POWER_CONSTRUCT:
    case K_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT:
        return specialPowerAvailability(*command, *object, clock, m_buildClockColor);
    // Restricted during the hack itself and also while packing or unpacking, so the order is not
    // offered again halfway through. An object without a hacking AI is not restricted here.
    case K_HACK_INTERNET: {
        const AIUpdateInterface* ai = object->getAI();
        const HackInternetAIInterface* hacker = ai != nullptr ? ai->getHackInternetAIInterface() : nullptr;
        return hacker != nullptr && (hacker->isHacking() || hacker->isHackingPackingOrUnpacking()) ? CMD_RESTRICTED
                                                                                                   : CMD_AVAILABLE;
    }
    // The button doubles as an indicator: it shows active while one of the modules reports
    // overcharge running, and plain available otherwise.
    case K_TOGGLE_OVERCHARGE:
        for (BehaviorModule* module : object->getModules())
            if (const OverchargeBehaviorInterface* overcharge = module != nullptr ? module->getOvercharge() : nullptr;
                overcharge != nullptr && overcharge->isOverchargeActive())
                return CMD_ACTIVE;
        return CMD_AVAILABLE;
    case K_COMBATDROP: return hasRappeller(*object) ? CMD_AVAILABLE : CMD_RESTRICTED;
    case K_SWITCH_WEAPON: {
        if (object->getWeaponSet()->weaponInSlot(button.weaponSlot) == nullptr)
            return CMD_RESTRICTED;
        // Looks at the whole selection and not just at this object. One locally controlled unit on
        // another slot makes the button available: with units on slots 0, 0 and 1, the button for
        // slot 0 can be pressed. If none differs, the slot is shown as active.
        if (const ClientInGameUI* ui = clientInterface())
            for (const Drawable* drawable : ui->selectedDrawables()) {
                const Object* selected = drawable != nullptr ? drawable->getObject() : nullptr;
                int32_t slot = -1;
                if (selected != nullptr && selected->isLocallyControlled() &&
                    selected->getCurrentWeapon(&slot) != nullptr && slot != button.weaponSlot)
                    return CMD_AVAILABLE;
            }
        return CMD_ACTIVE;
    }
    default: return CMD_AVAILABLE;
    }
}

// Checks that the click has something to act on, resets the button's look, plays its sound, then
// either waits for a target or carries the order out, mostly by posting a message. Returns 0 when
// the click is not taken up and 1 otherwise, which includes orders refused along the way.
int32_t ControlBar::onCommandButtonClicked(GameWindow* window)
{
    const CommandButton* command = pushButtonCommand(window);
    if (command == nullptr)
        return 0;
    const CommandButtonDefinition& button = command->definition();
    const int32_t kind = button.command;
    // These clicks do not use the context object. In multi-select there is none, and the listed
    // kinds find their source themselves or act for the player. For all of them actor stays null
    // below, so each case that needs an object has to test it.
    const bool withoutObject = m_currentContext == CONTEXT_MULTI_SELECT || kind == K_PURCHASE_SCIENCE ||
                               kind == K_SPECIAL_POWER_FROM_SHORTCUT ||
                               kind == K_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT || kind == K_SELECT_ALL_UNITS_OF_TYPE;
    // The drawable or its object may be gone by the time of the click. The bar is then emptied,
    // unless it already is, and nothing is ordered.
    if (!withoutObject && (m_contextDrawable == nullptr || m_contextDrawable->getObject() == nullptr)) {
        if (m_currentContext != CONTEXT_NONE)
            showContext(CONTEXT_NONE, nullptr);
        return 0;
    }
    if (window->getInputFunction() != GadgetPushButtonInput)
        return 0;

    // The look of the button: its flashing ends, it shows its own image.
    const_cast<CommandButton*>(command)->definition().flashCount = 0;
    // This flag gates the flashing of the whole bar, so one click stops the other buttons from
    // flashing as well.
    m_commandButtonsFlashing = false;
    if (kind != K_EXIT_CONTAINER) {
        window->setEnabledImage(0, button.buttonImage);
        window->setEnabledImage(5, nullptr);
        window->setEnabledImage(6, nullptr);
    }
    Object* actor = withoutObject ? nullptr : m_contextDrawable->getObject();
    // From here on commandAvailability answers restricted for this object, which keeps the order
    // from being given twice.
    if (actor != nullptr && has(button, SINGLE_USE_COMMAND))
        m_singleUseCommandUsed.insert(actor->getID());

    ClientInGameUI* ui = ControlBar::clientInterface();
    // Runs before the switch on purpose: the construction cases below call it again with a real
    // type, and a later reset would undo their placement.
    if (ui != nullptr)
        ui->placeBuildAvailable(nullptr, nullptr);

    const Player* local = localPlayer();
    if (local != nullptr && TheAudio != nullptr) {
        // Works on a copy, so the player index is not written into the button definition.
        AudioEventRTS sound = button.unitSpecificSound;
        sound.setPlayerIndex(local->getPlayerIndex());
        TheAudio->addAudioEvent(sound);
    }

    // A click that needs a target ends here: the button is handed to the UI as the pending command
    // and the switch below is not reached. The cases below therefore see only buttons without a
    // targeting option.
    if (has(button, TARGETING_OPTIONS)) {
        // Posted ahead of the target choice, so the request to change weapon set goes out before
        // any order the chosen target leads to.
        if (has(button, USES_MINE_CLEARING_WEAPONSET))
            post(MSG_SET_MINE_CLEARING_DETAIL);
        if (ui != nullptr)
            ui->setGUICommand(command);
        return 1;
    }

    // The selection can hold an object of another player, so the cancel cases for construction and
    // units check ownership with this before posting.
    const bool actorIsLocal = actor != nullptr && local != nullptr && actor->getControllingPlayer() == local;
    switch (kind) {
    // Starts placement; no build order is posted here. The shortcut variant takes both builder and
    // drawable from the most ready source, the others from the context. A refusal that has its own
    // label shows it and stops before the placement starts.
    case K_DOZER_CONSTRUCT:
    case K_SPECIAL_POWER_CONSTRUCT:
    case K_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT: {
        Object* builder =
            kind == K_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT ? mostReadyShortcutObject(button.specialPower) : actor;
        Drawable* builderDrawable = kind == K_SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT && builder != nullptr
                                        ? builder->getDrawable()
                                        : m_contextDrawable;
        if (builder == nullptr || builderDrawable == nullptr ||
            showCanMakeRefusal(canMake(builder, button.thingTemplate)))
            break;
        if (ui != nullptr)
            ui->placeBuildAvailable(button.thingTemplate, builderDrawable);
        // Special-power constructions also leave the button with the builder's production module,
        // when it has one. An ordinary dozer construction skips this.
        if (kind != K_DOZER_CONSTRUCT)
            if (ProductionUpdateInterface* production = builder->findProductionUpdate())
                production->setSpecialPowerConstructionCommandButton(command);
        break;
    }
    // The source object's ID is the third argument because it need not be part of the selection.
    // The plain special power case sends INVALID_ID in that position, so the argument order must
    // match between the two.
    case K_SPECIAL_POWER_FROM_SHORTCUT:
        if (Object* source = mostReadyShortcutObject(button.specialPower);
            source != nullptr && button.specialPower != nullptr)
            if (GameMessage* message = post(MSG_DO_SPECIAL_POWER)) {
                message->pushInteger(static_cast<int32_t>(button.specialPower->getID()));
                message->pushInteger(static_cast<int32_t>(button.options));
                message->pushObjectId(source->getID());
            }
        break;
    case K_DOZER_CONSTRUCT_CANCEL:
        if (actorIsLocal)
            post(MSG_DOZER_CANCEL_CONSTRUCT);
        break;
    case K_UNIT_BUILD: {
        if (actor == nullptr || button.thingTemplate == nullptr)
            break;
        const int32_t answer = canMake(actor, button.thingTemplate);
        // Answer 0 is the one that lets production go ahead. A unique unit ID is requested at the
        // click and travels with the template ID, so several queued units of one type can be told
        // apart. Other answers show a label if they have one.
        if (answer == 0) {
            if (ProductionUpdateInterface* production = actor->findProductionUpdate())
                if (GameMessage* message = post(MSG_QUEUE_UNIT_CREATE)) {
                    message->pushInteger(button.thingTemplate->getTemplateID());
                    message->pushInteger(static_cast<int32_t>(production->requestUniqueUnitID()));
                }
        } else {
            showCanMakeRefusal(answer);
        }
        break;
    }
    case K_PLAYER_UPGRADE:
    case K_OBJECT_UPGRADE: {
        const UpgradeTemplate* upgrade = button.upgradeTemplate;
        if (upgrade == nullptr || local == nullptr ||
            (TheUpgradeCenter != nullptr && !TheUpgradeCenter->canAffordUpgrade(local, upgrade, true)))
            break;
        if (actor == nullptr) {
            if (kind == K_OBJECT_UPGRADE)
                if (GameMessage* message = post(MSG_QUEUE_UPGRADE)) {
                    message->pushObjectId(INVALID_ID);
                    message->pushInteger(static_cast<int32_t>(upgrade->getUpgradeNameKey()));
                }
            break;
        }
        // A nonzero answer from canQueueUpgrade is treated as a refusal, in spite of the method's
        // name. An object without a production module skips the test.
        const ProductionUpdateInterface* production = actor->findProductionUpdate();
        if (production != nullptr && production->canQueueUpgrade(upgrade) != 0) {
            showLabel("GUI:ProductionQueueFull");
            break;
        }
        // Repeats the tests behind the button's done state, because the object may have changed
        // since the button was last drawn.
        if (kind == K_OBJECT_UPGRADE &&
            (actor->hasUpgrade(upgrade->getUpgradeMask()) || !actor->isAffectedByUpgrade(upgrade->getUpgradeMask())))
            break;
        if (GameMessage* message = post(MSG_QUEUE_UPGRADE)) {
            message->pushObjectId(actor->getID());
            message->pushInteger(static_cast<int32_t>(upgrade->getUpgradeNameKey()));
        }
        break;
    }
    case K_CANCEL_UNIT_BUILD:
    case K_CANCEL_UPGRADE: {
        // The window tells which queue entry was clicked. References with serial 0 belong to unset
        // buttons and are skipped. The entry's kind must then agree with the command: 1 goes with
        // a unit and is cancelled by production ID, 2 with an upgrade and is cancelled by name
        // key.
        const QueueButtonEntry* entry = nullptr;
        for (const QueueButtonEntry& shown : m_queueButtons)
            if (shown.window.serial != 0 && resolve(shown.window) == window)
                entry = &shown;
        if (entry == nullptr || actor == nullptr)
            break;
        if (kind == K_CANCEL_UNIT_BUILD && entry->kind == 1 && actorIsLocal) {
            if (GameMessage* message = post(MSG_CANCEL_UNIT_CREATE))
                message->pushInteger(static_cast<int32_t>(entry->productionId));
        } else if (kind == K_CANCEL_UPGRADE && entry->kind == 2 && entry->upgrade != nullptr) {
            if (GameMessage* message = post(MSG_CANCEL_UPGRADE))
                message->pushInteger(static_cast<int32_t>(entry->upgrade->getUpgradeNameKey()));
        }
        break;
    }
    case K_EXIT_CONTAINER: {
        // A slot filled for an occupant that has gone since names nothing live: no message.
        ObjectID occupant = INVALID_ID;
        for (const ExitSlot& slot : m_exitSlots)
            if (slot.window.serial != 0 && resolve(slot.window) == window)
                occupant = slot.object;
        if (occupant != INVALID_ID && TheGameLogic != nullptr && TheGameLogic->findObjectByID(occupant) != nullptr)
            if (GameMessage* message = post(MSG_EXIT))
                message->pushObjectId(occupant);
        break;
    }
    case K_ATTACK_MOVE: post(MSG_META_TOGGLE_ATTACKMOVE); break;
    case K_STOP: post(MSG_DO_STOP); break;
    case K_EVACUATE:
        // Voice and pending command are client-side matters and are dealt with first; the evacuate
        // message is posted even without a UI.
        if (ui != nullptr) {
            ui->setGUICommand(nullptr);
            CommandTranslator::playOrderVoice(ui->selectedDrawables(), MSG_EVACUATE, nullptr);
        }
        post(MSG_EVACUATE);
        break;
    case K_EXECUTE_RAILED_TRANSPORT: post(MSG_EXECUTE_RAILED_TRANSPORT); break;
    case K_SELL: post(MSG_SELL); break;
    case K_FIRE_WEAPON:
        if (GameMessage* message = post(MSG_DO_WEAPON)) {
            message->pushInteger(button.weaponSlot);
            message->pushInteger(button.maxShotsToFire);
        }
        break;
    case K_SPECIAL_POWER:
        if (button.specialPower != nullptr)
            if (GameMessage* message = post(MSG_DO_SPECIAL_POWER)) {
                message->pushInteger(static_cast<int32_t>(button.specialPower->getID()));
                message->pushInteger(static_cast<int32_t>(button.options));
                message->pushObjectId(INVALID_ID);
            }
        break;
    case K_PURCHASE_SCIENCE: {
        // The first science not owned whose prerequisites are met and whose cost the purchase
        // points cover (a player without points of its own is asked only what it owns).
        const auto* buyer = gamePlayerOf(local);
        // Buys at most one science per click. With three entries, the first owned, the second
        // costing 3 with 2 points left and the third costing 1 with its prerequisites met, the
        // third is bought. The return leaves the loop, so list order is priority.
        for (ScienceType science : button.sciences) {
            if (local == nullptr || local->hasScience(science))
                continue;
            if (buyer != nullptr && TheScienceStore != nullptr &&
                (!TheScienceStore->playerHasPrerequisites(*buyer, science) ||
                 TheScienceStore->purchaseCost(science) > buyer->getSciencePurchasePoints()))
                continue;
            if (GameMessage* message = post(MSG_PURCHASE_SCIENCE))
                message->pushInteger(static_cast<int32_t>(science));
            markUIDirty();
            return 1;
        }
        // Reached when nothing in the list could be bought, or when there is no local player; the
        // bar then drops its context.
        showContext(CONTEXT_NONE, nullptr);
        break;
    }
    case K_TOGGLE_OVERCHARGE: post(MSG_TOGGLE_OVERCHARGE); break;
    case K_HACK_INTERNET:
        if (ui != nullptr)
            CommandTranslator::playOrderVoice(ui->selectedDrawables(), MSG_INTERNET_HACK, nullptr);
        post(MSG_INTERNET_HACK);
        break;
    case K_SWITCH_WEAPON: {
        if (ui != nullptr) {
            OrderVoiceContext voice;
            // The voice context holds a pointer to the slot in the button definition, not a copy.
            // It is used just for this call, while the definition is still alive.
            voice.weaponSlot = &button.weaponSlot;
            CommandTranslator::playOrderVoice(ui->selectedDrawables(), MSG_SWITCH_WEAPONS, &voice);
        }
        if (GameMessage* message = post(MSG_SWITCH_WEAPONS))
            message->pushInteger(button.weaponSlot);
        break;
    }
    // The order matters: the old selection is cleared first, then the group message is created,
    // and the loop afterwards appends one object ID per match to it. The boolean must go in ahead
    // of the IDs. Without a message stream the drawables are still selected locally.
    case K_SELECT_ALL_UNITS_OF_TYPE: {
        if (local == nullptr || button.thingTemplate == nullptr || ui == nullptr || TheGameLogic == nullptr)
            break;
        ui->deselectAllDrawables(true);
        GameMessage* group = post(MSG_CREATE_SELECTED_GROUP);
        if (group != nullptr)
            group->pushBoolean(true);
        // The local player's objects in the logic's list order.
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getControllingPlayer() == local)
                addSameTypeToSelection(*object, button.thingTemplate, group);
        break;
    }
    // These kinds get here when their button has no targeting option. There is then nothing to
    // carry out, and the click is reported as not taken, like the early exits above.
    case K_NONE:
    case K_HIJACK_VEHICLE:
    case K_CONVERT_TO_CARBOMB:
    case K_SABOTAGE_BUILDING:
    case K_PLACE_BEACON: return 0;
    default: break;
    }
    return 1;
}
