/*
 * Passes damage on to ActiveBody and steps in for one blow only: the first that would use up the
 * health is cut short, after which the body is refilled and given other armor. m_secondLife
 * separates the two phases; attemptDamage only ever sets it, and it travels in the save, so a body
 * gets this rescue once.
 */
#include "GameEngine/GameLogic/Object/Body/UndeadBody.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"

namespace {

constexpr int32_t SECOND_LIFE_ARMOR_FLAG = 5;

// The damage kinds that never take the second-life path: kill pilot, subdual, kill garrisoned and
// status damage.
bool passesToActiveBody(int32_t type)
{
    return type == 16 || (type >= 31 && type <= 34) || type == 36 || type == 37;
}

} // namespace

void UndeadBodyModuleData::buildFieldParse(FieldParseChain& chain)
{
    ActiveBodyModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"SecondLifeMaxHealth", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(UndeadBodyModuleData, secondLifeMaxHealth)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void UndeadBody::attemptDamage(DamageInfo& damage)
{
    // A blow equal to the health counts as fatal: at 50 health, 49 passes through unchanged and 50
    // goes on to the code below.
    if (damage.in.damageType == DAMAGE_UNRESISTABLE || m_secondLife || damage.in.amount < getHealth() ||
        passesToActiveBody(damage.in.damageType)) {
        ActiveBody::attemptDamage(damage);
        return;
    }
    damage.in.amount = getHealth() - 1.0f;
    ActiveBody::attemptDamage(damage);
    m_secondLife = true;
    setMaxHealth(getData().secondLifeMaxHealth, FULLY_HEAL);
    setArmorSetFlag(SECOND_LIFE_ARMOR_FLAG);
    beginOneSlowDeath(damage);
}

void UndeadBody::beginOneSlowDeath(const DamageInfo& damage)
{
    beginWeightedSlowDeath(*getObject(), damage);
}

void UndeadBody::xfer(Xfer& xfer)
{
    xferVersionAndBase<ActiveBody>(this, xfer);
    xfer.xferBool(m_secondLife);
}
