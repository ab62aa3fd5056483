// The damage estimates by which weapons are chosen and attack tests decide whether a weapon is of
// any use against a victim.

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

// Scores a shot without firing it, so that weapons can be compared. Weapon::estimateWeaponDamage
// first rules out a weapon that cannot shoot, then passes the source's bonus to its template. The
// template answers special pairings of damage type and victim with a flat 1 or 0, and the first
// match returns, so the order of the tests matters. Whatever is left goes to the victim's own
// estimateDamage with the primary damage.
float WeaponTemplate::estimateWeaponTemplateDamage(const Object* source, const Object* victim, const Coord3D* position,
                                                   const WeaponBonus& bonus) const
{
    if (source == nullptr || (victim == nullptr && position == nullptr))
        return 0.0f;
    if (victim != nullptr) {
        static const KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
        static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
        static const KindOfType mine = KindOfMaskType::bitOf("MINE");
        static const KindOfType boobyTrap = KindOfMaskType::bitOf("BOOBY_TRAP");
        static const KindOfType demoTrap = KindOfMaskType::bitOf("DEMOTRAP");
        if (victim->hasKindOf(shrubbery))
            return m_deathType == WEAPON_DEATH_BURNED ? 1.0f : 0.0f;
        const ContainModuleInterface* contain = victim->getContain();
        // A sniper shot at an empty building hits nobody.
        if (m_damageType == WEAPON_DAMAGE_SNIPER && victim->hasKindOf(structure) && contain != nullptr &&
            contain->getContainCount() == 0)
            return 0.0f;
        // This case only ever says yes. A surrender weapon against an empty building falls through
        // to the ordinary estimate below instead of scoring 0.
        if ((m_damageType == WEAPON_DAMAGE_SURRENDER || m_allowAttackGarrisonedBldgs) && contain != nullptr &&
            contain->getContainCount() > 0 && contain->isGarrisonable() && !contain->isImmuneToClearBuildingAttacks())
            return 1.0f;
        // Disarming is decided both ways here, so such a weapon never reaches the victim's own
        // estimate.
        if (m_damageType == WEAPON_DAMAGE_DISARM)
            return victim->hasKindOf(mine) || victim->hasKindOf(boobyTrap) || victim->hasKindOf(demoTrap) ? 1.0f : 0.0f;
        if (m_damageType == WEAPON_DAMAGE_DEPLOY && !victim->testStatus(OBJECT_STATUS_AIRBORNE_TARGET))
            return 1.0f;
    }

    const float amount = getPrimaryDamage(bonus);
    // Bare ground has no object to ask, so the bonus-adjusted primary damage stands as it is.
    if (victim == nullptr)
        return amount;
    DamageInfo damage;
    damage.in.sourceID = source->getID();
    damage.in.damageType = m_damageType;
    damage.in.deathType = m_deathType;
    damage.in.amount = amount;
    return victim->estimateDamage(damage);
}

float Weapon::estimateWeaponDamage(const Object* source, const Object* victim, const Coord3D* position)
{
    if (m_template == nullptr)
        return 0.0f;
    // An empty weapon with AUTO_RELOAD is still scored, since it will be able to shoot again.
    if (getStatus() == OUT_OF_AMMO && m_template->getReloadType() != AUTO_RELOAD)
        return 0.0f;
    return m_template->estimateWeaponTemplateDamage(source, victim, position, computeBonus(source, 0));
}
