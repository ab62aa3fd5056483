// The object's side of attacking: whether it can attack at all, the weapon set's attack tests
// behind the grace period, and the body's damage estimate.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

// Answers whether an object may attack, and passes weapon choice, target tests and damage
// estimates on to its weapon set and body. isAbleToAttack runs its vetoes first and its grants
// after them, and the first one that applies returns, so a check moved across that border changes
// the result. The two target tests do not call isAbleToAttack themselves; they answer for one
// target, not for the object's general state.
bool Object::isAbleToAttack() const
{
    // Function statics, so the names are looked up on the first call only and the bits are shared
    // by all objects.
    static const KindOfType portableStructure = KindOfMaskType::bitOf("PORTABLE_STRUCTURE");
    static const KindOfType spawnsAreTheWeapons = KindOfMaskType::bitOf("SPAWNS_ARE_THE_WEAPONS");
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    static const KindOfType canAttack = KindOfMaskType::bitOf("CAN_ATTACK");

    if (testStatus(OBJECT_STATUS_NO_ATTACK))
        return false;
    // A carried object needs its carrier's permission; a carrier with no contain interface counts
    // as a refusal.
    if (m_containedBy != nullptr) {
        const ContainModuleInterface* contain = m_containedBy->getContain();
        if (contain == nullptr || !contain->isPassengerAllowedToFire(getID()))
            return false;
    }
    if (testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || testStatus(OBJECT_STATUS_SOLD) ||
        isDisabledByType(DISABLED_SUBDUED))
        return false;

    // Hacked and EMP disabling veto only these two kinds at this point; other objects go on to the
    // checks below.
    if (hasKindOf(portableStructure) || hasKindOf(spawnsAreTheWeapons)) {
        if (isDisabledByType(DISABLED_HACKED) || isDisabledByType(DISABLED_EMP))
            return false;
        if (hasKindOf(infantry)) {
            // A spawned unit goes down with its subdued master.
            for (BehaviorModule* module : m_modules) {
                SlavedUpdateInterface* slaved = module->getSlavedUpdate();
                if (slaved == nullptr)
                    continue;
                // A master that cannot be found does not block the attack.
                const Object* master =
                    TheGameLogic != nullptr ? TheGameLogic->findObjectByID(slaved->getMasterID()) : nullptr;
                if (master != nullptr && master->isDisabledByType(DISABLED_SUBDUED))
                    return false;
                // Only the first module with a slaved interface decides; later ones are not asked.
                break;
            }
        }
    }

    // CAN_ATTACK objects skip this test, but those with only the CAN_ATTACK status do not. With
    // slot 0 on disabled turret 0 and slot 1 on turret -1, slot 1 makes the object usable; without
    // slot 1 it is refused.
    if (m_ai != nullptr && !hasKindOf(canAttack)) {
        // Weapons on disabled turrets do not count; one weapon off the turrets or on an enabled
        // turret does.
        bool anyWeapon = false;
        bool anyUsable = false;
        for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
            if (m_weaponSet.weaponInSlot(slot) == nullptr)
                continue;
            anyWeapon = true;
            const int32_t turret = m_ai->getWhichTurretForWeaponSlot(slot, nullptr, nullptr);
            if (turret < 0 || m_ai->isTurretEnabled(turret))
                anyUsable = true;
        }
        // An object with no weapons must pass, or a carrier would be refused before its passengers
        // are considered.
        if (anyWeapon && !anyUsable)
            return false;
    }

    if (hasKindOf(canAttack) || testStatus(OBJECT_STATUS_CAN_ATTACK))
        return true;
    // One passenger with permission to fire is enough. The passenger's own isAbleToAttack is not
    // called.
    if (m_contain != nullptr && m_contain->getContainCount() > 0) {
        if (const std::list<Object*>* passengers = m_contain->getContainedItemsList()) {
            for (const Object* passenger : *passengers) {
                if (passenger != nullptr && m_contain->isPassengerAllowedToFire(passenger->getID()))
                    return true;
            }
        }
    }
    // CAN_ATTACK objects have returned by now, so the turret test has already run for whatever
    // arrives here with an AI.
    if (m_ai != nullptr && m_weaponSet.hasAnyWeapon())
        return true;
    if (const SpawnBehaviorInterface* spawn = findSpawnBehavior(); spawn != nullptr && spawn->anySlaveAbleToAttack())
        return true;
    // Last resort: the template's enter-guard flag decides, and no template means no.
    return getTemplate() != nullptr && getTemplate()->isEnterGuard();
}

// Does not consult the grace period, unlike the two tests below.
bool Object::chooseBestWeaponForTarget(const Object* victim, WeaponChoiceCriteria criteria, CommandSourceType source)
{
    return m_weaponSet.chooseBestWeaponForTarget(this, victim, criteria, source);
}

CanAttackResult Object::getAbleToAttackSpecificObject(AbleToAttackType type, const Object* victim,
                                                      CommandSourceType source, int32_t slot) const
{
    // Runs before the weapon set, so a blocked target is refused whatever the weapons could do.
    // Without a game logic the weapon set alone decides.
    if (TheGameLogic != nullptr && TheGameLogic->isHostileActionBlockedByGracePeriod(victim, this, 0))
        return ATTACK_NOT_POSSIBLE;
    return m_weaponSet.getAbleToAttackSpecificObject(type, this, victim, source, slot);
}

CanAttackResult Object::getAbleToUseWeaponAgainstTarget(AbleToAttackType type, const Object* victim,
                                                        const Coord3D* position, CommandSourceType source,
                                                        int32_t slot) const
{
    // The grace period check receives the victim but not the position, which only the weapon set
    // sees.
    if (TheGameLogic != nullptr && TheGameLogic->isHostileActionBlockedByGracePeriod(victim, this, 0))
        return ATTACK_NOT_POSSIBLE;
    return m_weaponSet.getAbleToUseWeaponAgainstTarget(type, this, victim, position, source, slot);
}

float Object::estimateDamage(const DamageInfo& damage) const
{
    // An object without a body is estimated to take no damage.
    return m_body != nullptr ? m_body->estimateDamage(damage) : 0.0f;
}
