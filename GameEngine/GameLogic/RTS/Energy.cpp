/*
 * Keeps one player's power balance and tells the EnergyOwner about the brown-out state when a
 * count, the bonus or the unlimited flag changes. Objects feed the balance through adjustPower,
 * which sorts a signed template value into production or consumption, and the queries combine
 * those counts with the bonus, the sabotage and the unlimited power. Sabotage is compared with the
 * logic frame at the moment of asking, so neither its start nor its end notifies the owner from
 * here; GamePlayer does that. Loaded counts wait apart until applyLoadedCounts.
 */
#include "GameEngine/GameLogic/RTS/Energy.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

uint32_t energyFrame()
{
    // Without a game logic the frame is 0, so a sabotage frame above 0 then counts as still
    // running.
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

} // namespace

// Does not call evaluate, so the owner hears nothing until the next change.
void Energy::reset(EnergyOwner* owner)
{
    m_production = 0;
    m_consumption = 0;
    m_owner = owner;
    m_unlimitedPower = false;
    m_productionBonus = 0;
}

void Energy::adjustProduction(int32_t delta)
{
    m_production += delta;
    evaluate();
}

void Energy::adjustConsumption(int32_t delta)
{
    m_consumption += delta;
    evaluate();
}

void Energy::adjustPower(int32_t energyValue, bool adding)
{
    // A value of -5 becomes adjustConsumption(5) on joining and adjustConsumption(-5) on leaving,
    // so leaving undoes exactly what joining did.
    if (energyValue > 0)
        adjustProduction(adding ? energyValue : -energyValue);
    else if (energyValue < 0)
        adjustConsumption(adding ? -energyValue : energyValue);
}

void Energy::objectEnteringInfluence(const Object* object)
{
    if (object != nullptr)
        adjustPower(object->getTemplate()->getEnergyProduction(), true);
}

void Energy::objectLeavingInfluence(const Object* object)
{
    if (object != nullptr)
        adjustPower(object->getTemplate()->getEnergyProduction(), false);
}

void Energy::addPowerBonus(const Object* object)
{
    if (object != nullptr)
        adjustProduction(object->getTemplate()->getEnergyBonus());
}

void Energy::removePowerBonus(const Object* object)
{
    if (object != nullptr)
        adjustProduction(-object->getTemplate()->getEnergyBonus());
}

void Energy::setProductionBonus(int32_t bonus)
{
    m_productionBonus = bonus;
    evaluate();
}

void Energy::setUnlimitedPower(bool on)
{
    m_unlimitedPower = on;
    evaluate();
}

bool Energy::isSabotaged() const
{
    return !m_unlimitedPower && energyFrame() < m_sabotagedUntilFrame;
}

int32_t Energy::effectiveProduction() const
{
    // The floor at 0 applies only with a bonus: production 10 and bonus -30 give 0, while with
    // bonus 0 the raw count is returned as it is.
    return m_productionBonus == 0 ? m_production : std::max(0, m_production + m_productionBonus);
}

bool Energy::hasSufficientPower() const
{
    if (m_unlimitedPower)
        return true;
    if (isSabotaged())
        return false;
    return effectiveProduction() >= m_consumption;
}

int32_t Energy::getProduction() const
{
    return isSabotaged() ? 0 : effectiveProduction();
}

float Energy::getEnergySupplyRatio() const
{
    if (isSabotaged())
        return 0.0f;
    float ratio = static_cast<float>(effectiveProduction());
    // Skipped at zero consumption to avoid a division by zero; 150 produced against 100 consumed
    // gives 1.5.
    if (m_consumption != 0)
        ratio /= static_cast<float>(m_consumption);
    return m_unlimitedPower ? std::max(ratio, 1.0f) : ratio;
}

void Energy::evaluate()
{
    if (m_owner == nullptr)
        return;
    bool brownOut = false;
    if (!m_unlimitedPower)
        brownOut = energyFrame() < m_sabotagedUntilFrame || effectiveProduction() < m_consumption;
    m_owner->onPowerBrownOutChange(brownOut);
}

void Energy::crc(Xfer& xfer)
{
    XferVersion version = 3;
    xfer.xferVersion(version, 3);
    int32_t ownerIndex = m_owner != nullptr ? m_owner->energyOwnerIndex() : -1;
    xfer.xferInt(ownerIndex);
    uint32_t sabotaged = m_sabotagedUntilFrame;
    xfer.xferUnsignedInt(sabotaged);
}

void Energy::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    if (version < 2) {
        xfer.xferInt(m_production);
        xfer.xferInt(m_consumption);
    }
    int32_t ownerIndex = m_owner != nullptr ? m_owner->energyOwnerIndex() : -1;
    xfer.xferInt(ownerIndex);
    if (loading && m_owner != nullptr && ownerIndex != m_owner->energyOwnerIndex())
        throw SAVE_CODE_INVALID_DATA;
    if (version >= 3)
        xfer.xferUnsignedInt(m_sabotagedUntilFrame);
    // Cleared on each pass, so counts from an earlier load cannot be applied after a save or the
    // load of an older version.
    m_countsLoaded = false;
    if (version >= 4) {
        int32_t production = m_production;
        int32_t consumption = m_consumption;
        xfer.xferInt(production);
        xfer.xferInt(consumption);
        if (loading) {
            m_loadedProduction = production;
            m_loadedConsumption = consumption;
            m_countsLoaded = true;
        }
    }
}

void Energy::applyLoadedCounts()
{
    if (!m_countsLoaded)
        return;
    // Cleared first so that a second call changes nothing.
    m_countsLoaded = false;
    m_production = m_loadedProduction;
    m_consumption = m_loadedConsumption;
    evaluate();
}
