/*
 * Answers damage without any health to subtract from: results are zeroed, and only the death
 * notice can follow. Damage and healing calls are sorted by type, whichever method they enter
 * through.
 */
#include "GameEngine/GameLogic/Object/Body/InactiveBody.h"

#include "GameEngine/GameLogic/Object/Object.h"

InactiveBody::InactiveBody(Thing* thing, const ModuleData* moduleData) : BodyModule(thing, moduleData)
{
    if (getObject() != nullptr)
        getObject()->setEffectivelyDead(true);
}

void InactiveBody::attemptDamage(DamageInfo& damage)
{
    // Each method forwards only what the other handles itself, so the two cannot call each other
    // endlessly.
    if (damage.in.damageType == DAMAGE_HEALING) {
        attemptHealing(damage);
        return;
    }
    damage.out.noEffect = true;
    damage.out.actualDamageDealt = damage.out.actualDamageClipped = 0.0f;
    if (damage.in.damageType != DAMAGE_UNRESISTABLE)
        return;
    damage.out.noEffect = false;
    if (!m_dieStarted) {
        // Set before onDie, so further damage during the death cannot start it again.
        m_dieStarted = true;
        getObject()->onDie(damage);
    }
}

void InactiveBody::attemptHealing(DamageInfo& damage)
{
    if (damage.in.damageType != DAMAGE_HEALING) {
        attemptDamage(damage);
        return;
    }
    damage.out.noEffect = true;
    damage.out.actualDamageDealt = damage.out.actualDamageClipped = 0.0f;
}

void InactiveBody::xfer(Xfer& xfer)
{
    xferVersionAndBase<BodyModule>(this, xfer);
}
