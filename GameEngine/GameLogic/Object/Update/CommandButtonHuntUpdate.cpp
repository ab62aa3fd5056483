/*
 * Lets a unit keep using one of its own command buttons without further orders. setCommandButton()
 * turns a name into a button and starts the updates; each update then gives a hunt order, rests,
 * or searches the partition manager for a target and uses the button on it. The orders given here
 * carry CMD_FROM_AI, and update() compares the unit's last command source with that to notice that
 * someone else has taken over. The name goes into the save, while the button pointer is looked up
 * from it.
 */
#include "GameEngine/GameLogic/Object/Update/CommandButtonHuntUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AbilityUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The source of the unit's last order; an AI that does not keep one counts as its own.
CommandSourceType lastCommandSource(const Object& object)
{
    const auto* ai = dynamic_cast<const AIUpdate*>(object.getAI());
    return ai != nullptr ? ai->getLastCommandSource() : CMD_FROM_AI;
}

// These commands are judged by the action manager's own tests in actionAllowed(), so the two lists
// must match: a command named here without a case there would find no target.
bool isActionButton(int32_t command)
{
    return command == GUI_COMMAND_HIJACK_VEHICLE || command == GUI_COMMAND_CONVERT_TO_CARBOMB ||
           command == GUI_COMMAND_SABOTAGE_BUILDING;
}

// Whether the action manager lets `unit` use the action button on `target`.
bool actionAllowed(int32_t command, const Object& unit, const Object& target)
{
    if (TheActionManager == nullptr)
        return false;
    switch (command) {
    case GUI_COMMAND_HIJACK_VEHICLE: return TheActionManager->canHijackVehicle(&unit, &target, CMD_FROM_AI);
    case GUI_COMMAND_CONVERT_TO_CARBOMB: return TheActionManager->canMakeCarBomb(&unit, &target, CMD_FROM_AI);
    case GUI_COMMAND_SABOTAGE_BUILDING: return TheActionManager->canSabotageBuilding(&unit, &target, CMD_FROM_AI);
    default: return false;
    }
}

} // namespace

void CommandButtonHuntUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = CommandButtonHuntUpdateModuleData;
    static const FieldParse table[] = {
        {"ScanRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, scanRate)},
        {"ScanRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, scanRange)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

CommandButtonHuntUpdate::CommandButtonHuntUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    // A new module has no button, so it sleeps until setCommandButton() sets a wake frame.
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

const CommandButton* CommandButtonHuntUpdate::findButton() const
{
    if (m_buttonName.isEmpty())
        return nullptr;
    const CommandSet* set = findLogicCommandSet(getObject()->getCommandSetString());
    if (set == nullptr)
        return nullptr;
    for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot)
        if (const CommandButton* button = set->buttonAt(slot); button != nullptr && button->getName() == m_buttonName)
            return button;
    return nullptr;
}

void CommandButtonHuntUpdate::setCommandButton(const AsciiString& name)
{
    // The name is kept even when the lookup below fails, so it is still saved and tried again
    // after a load.
    m_buttonName = name;
    m_button = findButton();
    Object* object = getObject();
    if (m_button == nullptr || object->getAI() == nullptr)
        return;
    // Has to come before update(), which forgets the button when the last recorded source is not
    // CMD_FROM_AI; an earlier player order would otherwise end the hunt at once.
    if (AICommandInterface* commands = commandInterfaceOf(*object))
        commands->issueCommandType5(CMD_FROM_AI);
    // The sleep time returned here is dropped in favour of the wake frame below, so the next
    // update does not wait for ScanRate.
    update();
    setWakeFrame(object, UPDATE_SLEEP_NONE);
}

UpdateSleepTime CommandButtonHuntUpdate::update()
{
    const Object& object = *getObject();
    if (object.getAI() == nullptr || m_button == nullptr)
        return UPDATE_SLEEP_FOREVER;
    // Clearing the name along with the pointer keeps a later save and load from bringing the hunt
    // back.
    if (lastCommandSource(object) != CMD_FROM_AI) {
        m_button = nullptr;
        m_buttonName.clear();
        return UPDATE_SLEEP_FOREVER;
    }
    return huntWithButton();
}

UpdateSleepTime CommandButtonHuntUpdate::huntWithButton()
{
    Object* object = getObject();
    const AIUpdateInterface& ai = *object->getAI();
    const CommandButtonDefinition& button = m_button->definition();
    const auto rest = static_cast<UpdateSleepTime>(getData().scanRate);
    switch (button.command) {
    case GUI_COMMAND_FIRE_WEAPON:
    case GUI_COMMAND_SWITCH_WEAPON:
        // An idle unit gets the hunt order, so a hunt under way is not restarted. The temporary
        // weapon lock is renewed on each update, idle or not.
        if (ai.isIdle())
            if (AICommandInterface* commands = commandInterfaceOf(*object))
                commands->dispatchCommand(AICommandRecord(AICMD_HUNT, CMD_FROM_AI));
        object->setWeaponLock(button.weaponSlot, LOCKED_TEMPORARILY);
        return UPDATE_SLEEP_NONE;
    case GUI_COMMAND_SPECIAL_POWER:
        if (!ai.isIdle())
            return rest;
        // A unit lacking the update for this power sleeps for good, though the button stays set. A
        // button without any power goes on to search(), where findTarget() gives null.
        if (button.specialPower != nullptr) {
            const SpecialPowerUpdateInterface* power =
                object->findSpecialPowerUpdate(button.specialPower->getSpecialPowerType());
            if (power == nullptr)
                return UPDATE_SLEEP_FOREVER;
            if (power->isActive())
                return rest;
        }
        return search();
    case GUI_COMMAND_HIJACK_VEHICLE:
    case GUI_COMMAND_CONVERT_TO_CARBOMB:
    case GUI_COMMAND_SABOTAGE_BUILDING: return ai.isIdle() ? search() : rest;
    default: return UPDATE_SLEEP_FOREVER;
    }
}

UpdateSleepTime CommandButtonHuntUpdate::search()
{
    if (Object* target = findTarget())
        getObject()->doCommandButtonAtObject(m_button, target, CMD_FROM_AI);
    return static_cast<UpdateSleepTime>(getData().scanRate);
}

Object* CommandButtonHuntUpdate::findTarget() const
{
    if (ThePartitionManager == nullptr)
        return nullptr;
    const Object& unit = *getObject();
    const CommandButtonDefinition& button = m_button->definition();
    const bool action = isActionButton(button.command);
    // Past this test a button that is not an action button has a special power, which the capture
    // test below dereferences.
    if (!action && button.specialPower == nullptr)
        return nullptr;
    const bool capture = !action && button.specialPower->getSpecialPowerType() == ABILITY_INFANTRY_CAPTURE_BUILDING;

    PartitionFilterAlive alive;
    PartitionFilterSameMapStatus sameMap(unit);
    PartitionFilterStealthedAndUndetected hidden(unit, false);
    PartitionFilterRelationship relationship(unit, button.command == GUI_COMMAND_CONVERT_TO_CARBOMB
                                                       ? PartitionFilterRelationship::ALLOW_NEUTRAL
                                                       : PartitionFilterRelationship::ALLOW_ENEMIES);
    // A null ends the filter list. For capture it comes one place early, which leaves out the
    // relationship filter, so neutral buildings stay candidates; findSpecialPowerTarget() sorts
    // out own and allied ones instead.
    PartitionFilter* const filters[] = {&alive, &sameMap, &hidden, capture ? nullptr : &relationship, nullptr};
    // Near-to-far order matters twice: an action button takes the first candidate accepted, and a
    // full tie in the scoring keeps the one met first.
    const std::unique_ptr<SimpleObjectIterator> candidates(ThePartitionManager->iterateObjectsNearPosition(
        *unit.getPosition(), getData().scanRange, FROM_CENTER_2D, filters, ITER_SORTED_NEAR_TO_FAR));
    if (candidates == nullptr)
        return nullptr;
    // Tested before the action case, so an action button whose power the unit has a module for is
    // also chosen by score rather than by nearness alone.
    if (unit.findSpecialPowerModule(button.specialPower) != nullptr)
        return findSpecialPowerTarget(*candidates);
    if (!action)
        return nullptr;
    for (Object* candidate = candidates->first(); candidate != nullptr; candidate = candidates->next())
        if (actionAllowed(button.command, unit, *candidate))
            return candidate;
    return nullptr;
}

// Scores each permitted candidate and keeps the best. With priority 10, a modifier of 100 and a
// distance of 350, the distance term is 3.5 cut to 3, and the score is 7.
Object* CommandButtonHuntUpdate::findSpecialPowerTarget(SimpleObjectIterator& candidates) const
{
    const Object& unit = *getObject();
    const CommandButtonDefinition& button = m_button->definition();
    const SpecialPowerTemplate* power = button.specialPower;
    const int32_t kind = power->getSpecialPowerType();
    const auto* ai = dynamic_cast<const AIUpdate*>(unit.getAI());
    const AttackPriorityInfo* priorities = ai != nullptr ? ai->getAttackPriorityInfo() : nullptr;
    // A modifier of 0 or less would divide by zero (or turn distance into a bonus): no distance term.
    const float modifier = TheAI != nullptr ? TheAI->getAiData().attackPriorityDistanceModifier : 0.0f;
    const float scanRange = getData().scanRange;

    Object* best = nullptr;
    int32_t bestScore = 0;
    int32_t bestPriority = 0;
    for (Object* candidate = candidates.first(); candidate != nullptr; candidate = candidates.next()) {
        if (kind == ABILITY_DISABLE_VEHICLE_HACK && candidate->isDisabled())
            continue;
        if (kind == ABILITY_INFANTRY_CAPTURE_BUILDING &&
            (candidate->getControllingPlayer() == unit.getControllingPlayer() ||
             unit.getRelationshipTo(candidate) == ALLIES))
            continue;
        if (TheActionManager == nullptr ||
            !TheActionManager->canDoSpecialPowerAtObject(&unit, candidate, CMD_FROM_AI, power, button.options, true))
            continue;
        // Measured between bounding spheres, while the scan range was measured from centres, so
        // the two distances for one candidate can differ.
        const float distance =
            GameMath::sqrt(ThePartitionManager->distanceBetweenObjects(unit, *candidate, FROM_BOUNDINGSPHERE_2D));
        const int32_t priority = priorities != nullptr ? priorities->priorityOf(candidate->getTemplate())
                                                       : static_cast<int32_t>(std::trunc(scanRange - distance));
        // Priority 0 rules a target out. Without a priority set this also happens at the rim of
        // the scan: range 300 less distance 299.4 is cut to 0.
        if (priority == 0)
            continue;
        int32_t score = priority;
        if (modifier > 0.0f)
            score -= static_cast<int32_t>(std::trunc(distance / modifier));
        // Keeps far targets eligible: priority 3 at distance 900 with modifier 100 gives 3 - 9 =
        // -6, raised to 1. Several targets can meet at this floor, where the higher priority
        // decides.
        score = std::max(score, 1);
        if (best == nullptr || score > bestScore || (score == bestScore && priority > bestPriority)) {
            best = candidate;
            bestScore = score;
            bestPriority = priority;
        }
    }
    return best;
}

void CommandButtonHuntUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferAsciiString(m_buttonName);
}

void CommandButtonHuntUpdate::loadPostProcess()
{
    UpdateModule::loadPostProcess();
    // The pointer is not in the save, so it is rebuilt from the loaded name; setCommandButton() is
    // not used because it would give an order.
    m_button = findButton();
}
