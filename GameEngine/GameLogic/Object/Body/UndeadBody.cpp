#include "GameEngine/GameLogic/Object/Body/UndeadBody.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/RandomValue.h"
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
        {"SecondLifeMaxHealth", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(UndeadBodyModuleData, secondLifeMaxHealth)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void UndeadBody::attemptDamage(DamageInfo& damage)
{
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
    const std::vector<BehaviorModule*>& modules = getObject()->getModules();
    int32_t total = 0;
    for (BehaviorModule* module : modules)
        if (const SlowDeathBehaviorInterface* death = module->getSlowDeath(); death != nullptr && death->isDieApplicable(&damage))
            total += death->getProbabilityModifier(&damage);
    if (total <= 0)
        return;
    int32_t pick = getLogicRandomInt(1, total, __FILE__, __LINE__);
    for (BehaviorModule* module : modules) {
        SlowDeathBehaviorInterface* death = module->getSlowDeath();
        if (death == nullptr || !death->isDieApplicable(&damage))
            continue;
        pick -= death->getProbabilityModifier(&damage);
        if (pick <= 0) {
            death->beginSlowDeath(&damage);
            return;
        }
    }
}

void UndeadBody::xfer(Xfer& xfer)
{
    xferVersionAndBase<ActiveBody>(this, xfer);
    xfer.xferBool(m_secondLife);
}
