#pragma once
// The special-power kinds built so far. Each keeps SpecialPowerModule's data and save (the kind's
// version byte 1 in front) and adds its effect to some initiations, only when the base operation
// acted: a paused or disabled power does nothing at all.
//
// SpecialAbility: no effect of its own; the at-object and at-location forms do nothing without a
// target or a location. The object's special-ability update does the work.
//
// CashHackSpecialPower: at an object, steals money from the target's player: the amount of the first
// UpgradeMoneyAmount line whose science the object's player owns, else MoneyAmount, and at most
// what the target's player has.

#include "GameEngine/GameLogic/Object/SpecialPower/SpecialPowerModule.h"

#include <utility>
#include <vector>

class SpecialAbility : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(SpecialAbility, SpecialPowerModuleData)
    bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) override;
    bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) override;
};

class CashHackSpecialPowerModuleData : public SpecialPowerModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    std::vector<std::pair<ScienceType, int32_t>> upgradeMoneyAmounts; // in the order of the lines
    int32_t moneyAmount = 0;
};

class CashHackSpecialPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(CashHackSpecialPower, CashHackSpecialPowerModuleData)
    bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) override;

    // The amount the object's player may steal (science-keyed).
    int32_t amountToSteal() const;
};
