#pragma once
// A player's power: what its objects produce and consume, a production bonus of the test aids, a
// sabotage that cuts the power until a frame, and the unlimited power of the test aids. Every change
// re-evaluates the brown-out state of the owner.
//
// Save block, version 4 (version 1 is read too): version byte; version 1 only: production and
// consumption (int32 each); the owner's player index (int32); version 3 on: the sabotage end frame
// (uint32); version 4 on: production and consumption as saved (int32 each). Versions 2 and 3 save
// neither: the loaded objects bring them back. A version 4 load keeps the saved counts aside and
// applyLoadedCounts puts them in force once every object has loaded (the objects' own shares, added
// while they load, may differ from what the running game counted). The CRC holds the version 3
// form.
//
// Logic thread only.

#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class Object;

// What the energy tells its owner.
class EnergyOwner {
public:
    virtual ~EnergyOwner() = default;
    virtual int32_t energyOwnerIndex() const = 0;
    virtual void onPowerBrownOutChange(bool brownOut) = 0;
};

class Energy : public ::Snapshot {
public:
    static constexpr uint8_t SAVE_VERSION = 4;

    // Production, consumption and the bonus to 0, no unlimited power; the sabotage frame stays.
    void reset(EnergyOwner* owner);

    void adjustProduction(int32_t delta);
    void adjustConsumption(int32_t delta);
    // A positive value is production, a negative one consumption; 0 does nothing.
    void adjustPower(int32_t energyValue, bool adding);
    // The template's EnergyProduction of an object joining or leaving the owner.
    void objectEnteringInfluence(const Object* object);
    void objectLeavingInfluence(const Object* object);
    // The template's EnergyBonus (overcharge).
    void addPowerBonus(const Object* object);
    void removePowerBonus(const Object* object);
    void setProductionBonus(int32_t bonus);
    int32_t getProductionBonus() const { return m_productionBonus; }
    void setUnlimitedPower(bool on);
    bool isUnlimitedPower() const { return m_unlimitedPower; }
    // The power is cut until that frame (0: not sabotaged).
    void setSabotagedUntilFrame(uint32_t frame) { m_sabotagedUntilFrame = frame; }
    uint32_t getSabotagedUntilFrame() const { return m_sabotagedUntilFrame; }

    bool hasSufficientPower() const;
    // 0 while sabotaged, else the effective production (with the bonus, never below 0).
    int32_t getProduction() const;
    int32_t getConsumption() const { return m_consumption; }
    // Production over consumption (production when nothing consumes); 0 while sabotaged; at least
    // 1 with unlimited power.
    float getEnergySupplyRatio() const;

    // Tells the owner whether it is browned out.
    void evaluate();

    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    // The counts of a version 4 load replace the ones the loaded objects added (and the brown-out
    // state follows); without such a load nothing changes.
    void applyLoadedCounts();
    void loadPostProcess() override {}

private:
    bool isSabotaged() const;
    int32_t effectiveProduction() const;

    int32_t m_production = 0;
    int32_t m_consumption = 0;
    uint32_t m_sabotagedUntilFrame = 0;
    EnergyOwner* m_owner = nullptr;
    bool m_unlimitedPower = false;
    int32_t m_productionBonus = 0;
    bool m_countsLoaded = false;
    int32_t m_loadedProduction = 0;
    int32_t m_loadedConsumption = 0;
};
