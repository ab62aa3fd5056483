#include "GameEngine/GameLogic/AI/AIGroup.h"

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/ModuleInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"

#include <algorithm>

AIGroup* AI::createGroup()
{
    return new AIGroup;
}

void AI::removeGroup(AIGroup* group)
{
    delete group;
}

void AIGroup::add(Object* object)
{
    if (object != nullptr && std::find(m_members.begin(), m_members.end(), object) == m_members.end())
        m_members.push_back(object);
}

bool AIGroup::remove(Object* object)
{
    m_members.erase(std::remove(m_members.begin(), m_members.end(), object), m_members.end());
    return m_members.empty();
}

void AIGroup::removeMembersNotOwnedBy(const Player* player)
{
    m_members.erase(std::remove_if(m_members.begin(), m_members.end(),
                                   [player](const Object* member) { return member->getControllingPlayer() != player; }),
                    m_members.end());
}

bool AIGroup::setWeaponLockForGroup(int32_t slot, WeaponLockType lock)
{
    bool anyLocked = false;
    for (Object* member : m_members)
        anyLocked = member->setWeaponLock(slot, lock) || anyLocked;
    return anyLocked;
}

void AIGroup::releaseWeaponLockForGroup(WeaponLockType lock)
{
    for (Object* member : m_members)
        member->releaseWeaponLock(lock);
}

namespace {

// The member's module for the power when its player owns the power's science; null otherwise.
SpecialPowerModuleInterface* usablePowerModule(const Object& member, const SpecialPowerTemplate* power)
{
    const ScienceType science = power->getRequiredScience();
    const Player* player = member.getControllingPlayer();
    if (science != SCIENCE_INVALID && player != nullptr && !player->hasScience(science))
        return nullptr;
    return member.findSpecialPowerModule(power);
}

const SpecialPowerTemplate* powerById(uint32_t id)
{
    return TheSpecialPowerStore != nullptr ? TheSpecialPowerStore->findTemplateById(id) : nullptr;
}

} // namespace

void AIGroup::groupDoSpecialPower(uint32_t powerId, uint32_t commandOptions)
{
    const SpecialPowerTemplate* power = powerById(powerId);
    if (power == nullptr || TheActionManager == nullptr)
        return;
    for (Object* member : m_members) {
        SpecialPowerModuleInterface* module = usablePowerModule(*member, power);
        if (module == nullptr ||
            !TheActionManager->canDoSpecialPower(member, power, CMD_FROM_PLAYER, commandOptions, true))
            continue;
        module->doSpecialPower(commandOptions);
        member->setNeutralOverride(false);
    }
}

void AIGroup::groupDoSpecialPowerAtLocation(uint32_t powerId, const Coord3D& location, float angle,
                                            const Object* objectAtLocation, uint32_t commandOptions)
{
    const SpecialPowerTemplate* power = powerById(powerId);
    if (power == nullptr || TheActionManager == nullptr)
        return;
    for (Object* member : m_members) {
        SpecialPowerModuleInterface* module = usablePowerModule(*member, power);
        if (module == nullptr || !TheActionManager->canDoSpecialPowerAtLocation(member, &location, CMD_FROM_PLAYER, power,
                                                                                objectAtLocation, commandOptions, true))
            continue;
        module->doSpecialPowerAtLocation(&location, angle, commandOptions);
        member->setNeutralOverride(false);
    }
}

void AIGroup::groupDoSpecialPowerAtObject(uint32_t powerId, Object* target, uint32_t commandOptions)
{
    const SpecialPowerTemplate* power = powerById(powerId);
    if (power == nullptr || TheActionManager == nullptr || target == nullptr)
        return;
    for (Object* member : m_members) {
        SpecialPowerModuleInterface* module = usablePowerModule(*member, power);
        if (module == nullptr ||
            !TheActionManager->canDoSpecialPowerAtObject(member, target, CMD_FROM_PLAYER, power, commandOptions, true))
            continue;
        module->doSpecialPowerAtObject(target, commandOptions);
        member->setNeutralOverride(false);
    }
}

void AIGroup::groupSetSpecialPowerDestination(const Coord3D& location)
{
    for (Object* member : m_members)
        for (BehaviorModule* module : member->getModules())
            if (SpecialPowerUpdateInterface* update = module->getSpecialPowerUpdate();
                update != nullptr && update->doesSpecialPowerHaveOverridableDestination()) {
                update->setSpecialPowerOverridableDestination(&location);
                break;
            }
}
