// Command buttons pressed for one object: production and upgrades, orders to its AI, weapon locks,
// special powers, building and selling through the build assistant.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

namespace {

// Read again on each call, so a change of the setting takes effect with the next button. Missing
// global data counts as off, which leaves selling and the AI attack orders below available.
bool scriptsLikeValdors()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->scriptsLikeValdors;
}

// Hands the order to the AI's command entry; nothing without an AI that takes commands.
void orderAI(Object& object, AICommandType kind, CommandSourceType source, Object* target, const Coord3D& position,
             int32_t integer = 0)
{
    // The cast gives null both for an object without an AI and for an AI that lacks the command
    // interface, so one test covers both cases.
    auto* commands = dynamic_cast<AICommandInterface*>(object.getAI());
    if (commands == nullptr)
        return;
    AICommandRecord command;
    command.command = kind;
    command.source = source;
    command.object = target;
    command.position = position;
    // Attack and attack-move orders carry the button's maxShotsToFire here; the other orders leave
    // it at 0.
    command.integer = integer;
    commands->dispatchCommand(command);
}

// Calls the AI directly instead of sending a command record, so it also reaches an AI that does
// not implement AICommandInterface.
void orderIdle(Object& object, CommandSourceType source)
{
    if (AIUpdateInterface* ai = object.getAI())
        ai->aiIdle(source);
}

// The special-power module serving the button's power, when the object may use it now; a script
// (source CMD_FROM_SCRIPT) skips the special-power check.
SpecialPowerModuleInterface* powerModuleFor(Object& object, const CommandButtonDefinition& button,
                                            CommandSourceType source)
{
    if (button.specialPower == nullptr)
        return nullptr;
    if (source != CMD_FROM_SCRIPT && !SpecialPowerStore::canUseSpecialPower(&object, button.specialPower))
        return nullptr;
    // Null here means the object has no module for this power. A script's order still needs the
    // module, so callers test the result whatever the source.
    return object.findSpecialPowerModule(button.specialPower);
}

} // namespace

// The press without a target. A disabled object ignores every button, even stop, and commands
// without a case here do nothing. Buttons that need an object, a position or waypoints are served
// by the three methods that follow.
void Object::doCommandButton(const CommandButton* button, CommandSourceType source)
{
    if (button == nullptr || isDisabled())
        return;
    const CommandButtonDefinition& data = button->definition();
    switch (data.command) {
    // Without a position both commands queue a unit at this object's own production module. The
    // dozer command with a position takes another way, through the build assistant in
    // doCommandButtonAtPosition.
    case GUI_COMMAND_DOZER_CONSTRUCT:
    case GUI_COMMAND_UNIT_BUILD:
        if (data.thingTemplate != nullptr) {
            if (ProductionUpdateInterface* production = findProductionUpdate()) {
                // The final override is queued, not the type the button names, so a redefined type
                // is built in its latest form. The unit id must come from the same production
                // module that takes the order.
                const ThingTemplate* unit = data.thingTemplate->getFinalOverride();
                production->queueCreateUnit(unit, production->requestUniqueUnitID());
            }
        }
        break;
    case GUI_COMMAND_PLAYER_UPGRADE:
    case GUI_COMMAND_OBJECT_UPGRADE:
        if (data.upgradeTemplate != nullptr) {
            // An object upgrade the object already has, or that none of its upgrade modules takes,
            // is refused.
            const UpgradeMaskType& mask = data.upgradeTemplate->getUpgradeMask();
            // Player upgrades skip this test. The break leaves the switch, so a refused upgrade
            // never reaches the production queue: an object that already has the upgrade gets no
            // second entry for it.
            if (data.command == GUI_COMMAND_OBJECT_UPGRADE && (hasUpgrade(mask) || !isAffectedByUpgrade(mask)))
                break;
            if (ProductionUpdateInterface* production = findProductionUpdate())
                production->queueUpgrade(data.upgradeTemplate);
        }
        break;
    case GUI_COMMAND_STOP: orderIdle(*this, source); break;
    case GUI_COMMAND_SELL:
        // With the script setting on, the button does nothing.
        if (!scriptsLikeValdors() && TheBuildAssistant != nullptr)
            TheBuildAssistant->sellObject(this);
        break;
    case GUI_COMMAND_FIRE_WEAPON:
        // With the setting on, the press only locks the weapon: no attack is ordered, and neither
        // the AI nor the button's target options are looked at.
        if (scriptsLikeValdors()) {
            // Either target option is enough to refuse the press here. A button with only
            // NEED_TARGET_POS, for example, does nothing in this method and attacks through
            // doCommandButtonAtPosition instead.
            setWeaponLock(data.weaponSlot, LOCKED_TEMPORARILY);
        } else if (getAI() != nullptr && (data.options & (NEED_TARGET_OBJECT_OPTIONS | NEED_TARGET_POS)) == 0) {
            // The button names no target: the attack is of the object's own position.
            setWeaponLock(data.weaponSlot, LOCKED_TEMPORARILY);
            orderAI(*this, AICMD_ATTACK_POSITION, source, nullptr, *getPosition(), data.maxShotsToFire);
        }
        break;
    case GUI_COMMAND_SPECIAL_POWER:
        // The module gets the button's own options with one more bit set. The other three
        // special-power calls add the same bit, so a change to it belongs in all four.
        if (SpecialPowerModuleInterface* power = powerModuleFor(*this, data, source))
            power->doSpecialPower(data.options | COMMAND_OPTION_DO_NOT_USE);
        break;
    case GUI_COMMAND_HACK_INTERNET: orderAI(*this, AICMD_HACK_INTERNET, source, nullptr, Coord3D{}); break;
    // This lock is permanent, unlike the temporary one of the fire buttons, and it needs no AI
    // because no order follows.
    case GUI_COMMAND_SWITCH_WEAPON: setWeaponLock(data.weaponSlot, LOCKED_PERMANENTLY); break;
    default: break;
    }
}

// The press on an object. Stop ignores the target; the combat drop and enter orders need one,
// because they read its position.
void Object::doCommandButtonAtObject(const CommandButton* button, Object* target, CommandSourceType source)
{
    if (button == nullptr || isDisabled())
        return;
    const CommandButtonDefinition& data = button->definition();
    switch (data.command) {
    case GUI_COMMAND_STOP: orderIdle(*this, source); break;
    case GUI_COMMAND_FIRE_WEAPON:
        if (!scriptsLikeValdors() && getAI() != nullptr && (data.options & NEED_TARGET_OBJECT_OPTIONS) != 0 &&
            button->isValidObjectTarget<Object>(this, target)) {
            setWeaponLock(data.weaponSlot, LOCKED_TEMPORARILY);
            // With this option the order names no object, only the point where the target stands
            // now, so it holds nothing by which the attack could follow a target that moves away.
            // Otherwise the object goes along with its position.
            if ((data.options & ATTACK_OBJECTS_POSITION) != 0)
                orderAI(*this, AICMD_ATTACK_POSITION, source, nullptr, *target->getPosition(), data.maxShotsToFire);
            else
                orderAI(*this, AICMD_ATTACK_OBJECT, source, target, *target->getPosition(), data.maxShotsToFire);
        }
        break;
    case GUI_COMMAND_SPECIAL_POWER:
        if (SpecialPowerModuleInterface* power = powerModuleFor(*this, data, source))
            power->doSpecialPowerAtObject(target, data.options | COMMAND_OPTION_DO_NOT_USE);
        break;
    case GUI_COMMAND_COMBATDROP:
        if (target != nullptr)
            orderAI(*this, AICMD_COMBATDROP, source, target, *target->getPosition());
        break;
    case GUI_COMMAND_HIJACK_VEHICLE:
    case GUI_COMMAND_CONVERT_TO_CARBOMB:
    case GUI_COMMAND_SABOTAGE_BUILDING:
        // All three buttons become the same enter order, so the record does not tell the AI which
        // one was pressed. With the script setting on only hijacking remains: a sabotage button
        // then gives no order.
        if (target != nullptr && (!scriptsLikeValdors() || data.command == GUI_COMMAND_HIJACK_VEHICLE))
            orderAI(*this, AICMD_ENTER, source, target, *target->getPosition());
        break;
    default: break;
    }
}

void Object::doCommandButtonAtPosition(const CommandButton* button, const Coord3D* position, CommandSourceType source)
{
    if (button == nullptr || isDisabled())
        return;
    const CommandButtonDefinition& data = button->definition();
    switch (data.command) {
    case GUI_COMMAND_DOZER_CONSTRUCT:
        // Built through the build assistant for the controlling player, so this object needs no
        // production module here.
        if (data.thingTemplate != nullptr && position != nullptr && TheBuildAssistant != nullptr)
            TheBuildAssistant->buildObjectNow(this, data.thingTemplate->getFinalOverride(), *position, 0.0f,
                                              getControllingPlayer());
        break;
    case GUI_COMMAND_ATTACK_MOVE:
        // Depends neither on the script setting nor on the button's target options, and leaves the
        // weapon lock alone.
        if (position != nullptr)
            orderAI(*this, AICMD_ATTACKMOVE_TO_POSITION, source, nullptr, *position, data.maxShotsToFire);
        break;
    case GUI_COMMAND_STOP: orderIdle(*this, source); break;
    case GUI_COMMAND_FIRE_WEAPON:
        // The counterpart of the fire case in doCommandButton: only buttons that ask for a
        // position are taken, and the order attacks that position instead of the object's own.
        if (!scriptsLikeValdors() && getAI() != nullptr && (data.options & NEED_TARGET_POS) != 0 &&
            position != nullptr) {
            setWeaponLock(data.weaponSlot, LOCKED_TEMPORARILY);
            orderAI(*this, AICMD_ATTACK_POSITION, source, nullptr, *position, data.maxShotsToFire);
        }
        break;
    case GUI_COMMAND_SPECIAL_POWER:
        if (SpecialPowerModuleInterface* power = powerModuleFor(*this, data, source))
            power->doSpecialPowerAtLocation(position, -100.0f, data.options | COMMAND_OPTION_DO_NOT_USE);
        break;
    default: break;
    }
}

void Object::doCommandButtonUsingWaypoints(const CommandButton* button, const Waypoint* path, CommandSourceType source)
{
    if (button == nullptr || isDisabled())
        return;
    const CommandButtonDefinition& data = button->definition();
    // Waypoints serve special powers alone, and only those whose button allows them. Any other
    // command, stop included, is ignored here.
    if (data.command != GUI_COMMAND_SPECIAL_POWER || (data.options & CAN_USE_WAYPOINTS) == 0)
        return;
    if (SpecialPowerModuleInterface* power = powerModuleFor(*this, data, source))
        power->doSpecialPowerUsingWaypoints(path, data.options | COMMAND_OPTION_DO_NOT_USE);
}

namespace {

// Whether one of the 18 buttons of the object's command set (its override, else its type's) answers
// `offers`. A slot override of the game logic replaces the button the set defines, even by none.
// Without the command sets no button offers anything.
template <typename Offers>
bool commandSetOffers(const Object& object, Offers offers)
{
    const CommandSet* set = findLogicCommandSet(object.getCommandSetString());
    if (set == nullptr)
        return false;
    // Stops at the first button that matches. An empty slot gives null and is passed over, so
    // `offers` may rely on having a definition.
    for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot)
        if (const CommandButton* button = set->buttonAt(slot); button != nullptr && offers(button->definition()))
            return true;
    return false;
}

} // namespace

bool Object::commandSetHasButtonForUnit(const ThingTemplate* thing) const
{
    if (thing == nullptr)
        return false;
    // A button builds its type's final override; either names the type.
    const auto builds = [thing](const CommandButtonDefinition& button) {
        // Only the button's type is resolved. If the button names A and A's final override is B,
        // asking for B matches through the second test and asking for A through the first.
        return button.thingTemplate != nullptr &&
               (button.thingTemplate == thing || button.thingTemplate->getFinalOverride() == thing);
    };
    // The production module's construction button is asked before the set, so the answer can be
    // true although no slot of the command set builds the type.
    if (const ProductionUpdateInterface* production = findProductionUpdate())
        if (const CommandButton* construction = production->getSpecialPowerConstructionCommandButton();
            construction != nullptr && builds(construction->definition()))
            return true;
    return commandSetOffers(*this, builds);
}

bool Object::commandSetHasButtonForUpgrade(const UpgradeTemplate* upgrade) const
{
    // A null upgrade has to be refused first: buttons without an upgrade hold null as well, and
    // the comparison would match them.
    return upgrade != nullptr && commandSetOffers(*this, [upgrade](const CommandButtonDefinition& button) {
               return button.upgradeTemplate == upgrade;
           });
}
