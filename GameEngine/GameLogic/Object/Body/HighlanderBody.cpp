/*
 * Two ways to stop at 1 health: one lowers the incoming amount, the other limits the health
 * change.
 */
#include "GameEngine/GameLogic/Object/Body/HighlanderBody.h"

#include <algorithm>

void HighlanderBody::attemptDamage(DamageInfo& damage)
{
    if (damage.in.damageType != DAMAGE_UNRESISTABLE)
        damage.in.amount = std::min(damage.in.amount, getHealth() - 1.0f);
    ActiveBody::attemptDamage(damage);
}

void HighlanderBody::xfer(Xfer& xfer)
{
    xferVersionAndBase<ActiveBody>(this, xfer);
}

void ImmortalBody::changeHealth(float delta)
{
    // At health 30, a delta of -50 becomes max(-50, -29) = -29.
    ActiveBody::changeHealth(std::max(delta, 1.0f - getHealth()));
}

void ImmortalBody::xfer(Xfer& xfer)
{
    xferVersionAndBase<ActiveBody>(this, xfer);
}
