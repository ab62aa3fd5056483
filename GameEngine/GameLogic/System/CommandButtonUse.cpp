// CommandButton::isValidToUseOn: the button's definitions stay below the game logic, the answer
// comes from the logic's objects and the action manager.
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Object/ModuleInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/ActionManager.h"

bool CommandButton::isValidToUseOn(const Object* source, const Object* target, const Coord3D* position,
                                   CommandSourceType commandSource) const
{
    if (source == nullptr)
        return false;
    if (const UpgradeTemplate* upgrade = m_definition.upgradeTemplate) {
        const ProductionUpdateInterface* queue = source->findProductionUpdate();
        if (queue == nullptr || queue->getProductionCount() != 0)
            return false;
        return source->isAffectedByUpgrade(upgrade->getUpgradeMask()) && !source->hasUpgrade(upgrade->getUpgradeMask());
    }
    const uint32_t options = m_definition.options;
    const bool needsObject = (options & NEED_TARGET_OBJECT_OPTIONS) != 0;
    if (needsObject && target == nullptr)
        return false;
    if ((options & NEED_TARGET_POS) != 0 && position == nullptr) {
        if (target == nullptr)
            return false;
        position = target->getPosition();
    }
    if (TheActionManager == nullptr)
        return false;
    // The power must be usable now, not merely owned: ready and known to the source.
    constexpr bool CHECK_READINESS = true;
    const SpecialPowerTemplate* power = m_definition.specialPower;
    if (needsObject)
        return TheActionManager->canDoSpecialPowerAtObject(source, target, commandSource, power, options, CHECK_READINESS);
    if ((options & NEED_TARGET_POS) != 0)
        return TheActionManager->canDoSpecialPowerAtLocation(source, position, commandSource, power, target, options,
                                                             CHECK_READINESS);
    return TheActionManager->canDoSpecialPower(source, power, commandSource, options, CHECK_READINESS);
}
