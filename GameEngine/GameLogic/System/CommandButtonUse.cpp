// CommandButton::isValidToUseOn and isReadyFor: the button's definitions stay below the game logic,
// the answer comes from the logic's objects, their modules and the action manager.
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/ActionManager.h"

namespace {

// Whether `object` is affected by the upgrade and does not have it yet.
bool lacksUpgradeItTakes(const Object& object, const UpgradeTemplate& upgrade)
{
    // An object that already has the upgrade fails here just like one the upgrade does not affect.
    return object.isAffectedByUpgrade(upgrade.getUpgradeMask()) && !object.hasUpgrade(upgrade.getUpgradeMask());
}

} // namespace

// The special power is asked first. A power that is missing on the object or still charging does
// not end the answer: the upgrade test follows, so a button carrying both can be ready through its
// upgrade alone.
bool CommandButton::isReadyFor(const Object* object) const
{
    if (object == nullptr)
        return false;
    if (const SpecialPowerTemplate* power = m_definition.specialPower)
        if (const SpecialPowerModuleInterface* module = object->findSpecialPowerModule(power);
            module != nullptr && module->getPercentReady() >= 1.0f)
            return true;
    return m_definition.upgradeTemplate != nullptr && lacksUpgradeItTakes(*object, *m_definition.upgradeTemplate);
}

// An upgrade button is answered from the source alone, without looking at target or position.
// Other buttons pass their option checks here and then go to the action manager as one of three
// questions: at an object, at a location, or without a target.
bool CommandButton::isValidToUseOn(const Object* source, const Object* target, const Coord3D* position,
                                   CommandSourceType commandSource) const
{
    if (source == nullptr)
        return false;
    if (const UpgradeTemplate* upgrade = m_definition.upgradeTemplate) {
        // The source needs a production queue, and it must be empty: a single entry in progress
        // makes the button invalid.
        const ProductionUpdateInterface* queue = source->findProductionUpdate();
        if (queue == nullptr || queue->getProductionCount() != 0)
            return false;
        return lacksUpgradeItTakes(*source, *upgrade);
    }
    const uint32_t options = m_definition.options;
    const bool needsObject = (options & NEED_TARGET_OBJECT_OPTIONS) != 0;
    if (needsObject && target == nullptr)
        return false;
    if ((options & NEED_TARGET_POS) != 0 && position == nullptr) {
        if (target == nullptr)
            return false;
        // A button that needs a position but was given none borrows the target's, so a click on an
        // object also works for location powers.
        position = target->getPosition();
    }
    if (TheActionManager == nullptr)
        return false;
    // The power must be usable now, not merely owned: ready and known to the source.
    constexpr bool CHECK_READINESS = true;
    const SpecialPowerTemplate* power = m_definition.specialPower;
    // The object question goes first: options that ask for both an object and a position are
    // judged by the object.
    if (needsObject)
        return TheActionManager->canDoSpecialPowerAtObject(source, target, commandSource, power, options,
                                                           CHECK_READINESS);
    if ((options & NEED_TARGET_POS) != 0)
        return TheActionManager->canDoSpecialPowerAtLocation(source, position, commandSource, power, target, options,
                                                             CHECK_READINESS);
    return TheActionManager->canDoSpecialPower(source, power, commandSource, options, CHECK_READINESS);
}
