// The unit AI's orders around containers, healers, repair docks, command buttons and team mates,
// and the morale bonus of hordes.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/XferServices.h"

namespace {

// How many of the 18 slots of the object's command set (the game logic's slot overrides applied)
// hold `button` with the command type `command`.
int32_t slotsWithButton(const Object& object, const CommandButton* button, int32_t command)
{
    const CommandSet* set = findLogicCommandSet(object.getCommandSetString());
    if (set == nullptr || button->definition().command != command)
        return 0;
    int32_t count = 0;
    for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT; ++slot)
        count += set->buttonAt(slot) == button ? 1 : 0;
    return count;
}

// Whether the player has completed the upgrade of that name (false for a name no upgrade has).
bool playerHasUpgrade(const Player* player, const char* name)
{
    UpgradeMaskType mask;
    if (player == nullptr || TheXferServices == nullptr || !TheXferServices->findUpgradeMask(AsciiString(name), mask) ||
        mask == UpgradeMaskType())
        return false;
    return player->getCompletedUpgradeMask().containsAll(mask);
}

} // namespace

void AIUpdate::getHealedCommand(Object* healer, CommandSourceType source)
{
    if (TheActionManager == nullptr || !TheActionManager->canGetHealedAt(getObject(), healer, source))
        return;
    AICommandRecord enter(AICMD_ENTER, source);
    enter.object = healer;
    dispatchCommand(enter);
}

void AIUpdate::getRepairedCommand(Object* repairer, CommandSourceType source)
{
    if (TheActionManager == nullptr || !TheActionManager->canGetRepairedAt(getObject(), repairer, source))
        return;
    AICommandRecord dock(AICMD_DOCK, source);
    dock.object = repairer;
    dispatchCommand(dock);
}

void AIUpdate::enterCommand(Object* container, CommandSourceType source)
{
    if (!isMobileUnit() || TheActionManager == nullptr ||
        !TheActionManager->canEnterObject(getObject(), container, source, ENTER_NORMAL))
        return;
    m_stateMachine->clear();
    m_stateMachine->setGoalObject(container);
    startState(AI_ENTER, source);
}

void AIUpdate::exitCommand(Object* container, bool instantly, CommandSourceType source)
{
    if (container == nullptr)
        container = getObject()->getContainedBy();
    if (container == nullptr || container->isDisabledByType(DISABLED_SUBDUED))
        return;
    m_stateMachine->clear();
    m_stateMachine->setGoalObject(container);
    startState(instantly ? AI_EXIT_INSTANTLY : AI_EXIT, source);
}

void AIUpdate::evacuateCommand(int32_t revealStealthed, bool instantly, CommandSourceType source)
{
    Object& object = *getObject();
    ContainModuleInterface* contain = object.getContain();
    if (object.isDisabledByType(DISABLED_SUBDUED) || contain == nullptr)
        return;
    if (revealStealthed != 0)
        contain->revealStealthedPassengers();
    contain->orderAllPassengersToExit(source, instantly);
}

void AIUpdate::goProneCommand(const DamageInfo& damage, CommandSourceType source)
{
    static const LazyNameKey prone("ProneUpdate");
    if (auto* module = dynamic_cast<ProneUpdateInterface*>(getObject()->findModuleByNameKey(prone.key())))
        module->goProne(damage);
}

void AIUpdate::hackInternetCommand(CommandSourceType source)
{
    // The hacker's own AI module starts the hacking (its override of this handler).
    m_stateMachine->clear();
    m_lastCommandSource = source;
}

void AIUpdate::rappelIntoCommand(Object* target, const Coord3D& position, CommandSourceType source)
{
    m_stateMachine->clear();
    m_stateMachine->setGoalObject(target);
    setGoalPositionClipped(&position, source);
    unblock();
    startState(AI_RAPPEL_INTO, source);
}

void AIUpdate::combatDropCommand(Object* target, const Coord3D& position, CommandSourceType source)
{
    // The base drops onto the position only; transports that drop onto a target override this.
    if (ContainModuleInterface* contain = getObject()->getContain())
        contain->dropAllPassengers(nullptr, position, source);
}

void AIUpdate::commandButtonCommand(const CommandButton* button, CommandSourceType source)
{
    if (button == nullptr || isProjectile())
        return;
    for (int32_t n = slotsWithButton(*getObject(), button, GUI_COMMAND_STOP); n > 0; --n)
        dispatchCommand(AICommandRecord(AICMD_IDLE, source));
}

void AIUpdate::commandButtonObjectCommand(const CommandButton* button, Object* object, CommandSourceType source)
{
    if (button == nullptr || object == nullptr || isProjectile())
        return;
    for (int32_t n = slotsWithButton(*getObject(), button, GUI_COMMAND_COMBATDROP); n > 0; --n) {
        AICommandRecord drop(AICMD_COMBAT_DROP, source);
        drop.object = object;
        drop.position = *object->getPosition();
        dispatchCommand(drop);
    }
}

void AIUpdate::joinTeamMateOrders()
{
    Object& self = *getObject();
    if (m_isDead || !self.isMobile())
        return;
    chooseLocomotorSet(LOCOMOTORSET_NORMAL);
    m_stateMachine->clear();
    m_stateMachine->setGoalWaypoint(nullptr);
    const Team* team = self.getTeam();
    for (Object* mate = team != nullptr ? team->getFirstMember() : nullptr; mate != nullptr;
         mate = mate->getNextTeamMember()) {
        AIUpdate* other = aiUpdateOf(mate);
        if (mate == &self || other == nullptr || mate->isDisabledByType(DISABLED_HELD))
            continue;
        if (other->isIdle()) {
            commandMoveToPosition(*mate->getPosition(), CMD_FROM_AI);
            return;
        }
        const AIStateMachine& machine = *other->getStateMachine();
        if (const Object* goal = machine.resolveGoalObject())
            m_stateMachine->setGoalObject(goal);
        else
            m_stateMachine->setGoalPosition(machine.getGoalPosition());
        m_lastCommandSource = CMD_FROM_AI;
        m_stateMachine->setState(other->currentStateId());
        return;
    }
}

void AIUpdate::evaluateMoraleBonus()
{
    Object& object = *getObject();
    const Player* player = object.getControllingPlayer();
    bool nationalism = playerHasUpgrade(player, "Upgrade_Nationalism");
    bool fanaticism = playerHasUpgrade(player, "Upgrade_Fanaticism");
    bool inHorde = false;
    for (BehaviorModule* module : object.getModules()) {
        const HordeUpdateInterface* horde = module->getHordeUpdate();
        if (horde == nullptr || !horde->isHordeMember())
            continue;
        inHorde = true;
        if (!horde->allowsNationalism())
            nationalism = fanaticism = false;
    }
    if (inHorde)
        object.setWeaponBonusCondition(WEAPONBONUSCONDITION_HORDE);
    else
        object.clearWeaponBonusCondition(WEAPONBONUSCONDITION_HORDE);
    if (!nationalism) {
        object.clearWeaponBonusCondition(WEAPONBONUSCONDITION_NATIONALISM);
        return;
    }
    object.setWeaponBonusCondition(WEAPONBONUSCONDITION_NATIONALISM);
    if (fanaticism)
        object.setWeaponBonusCondition(WEAPONBONUSCONDITION_FANATICISM);
    else
        object.clearWeaponBonusCondition(WEAPONBONUSCONDITION_FANATICISM);
}
