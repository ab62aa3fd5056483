#pragma once
// HealContain: a healing building. Each passenger heals maximum health / TimeForFullHeal per frame
// from the frame it entered, and once it has been inside that long it is healed whole and sent out
// through a free door (a TimeForFullHeal of 0 heals at once and sends out at the next update).
// Units at full health are not let in (the action manager asks isHealContain).
//
// Saves: version byte 1, the OpenContain part.

#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"

#include <cstdint>

class HealContainModuleData : public OpenContainModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t framesForFullHeal = 0;
};

class HealContain : public OpenContain {
    MODULE_GLUE(HealContain, HealContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    HealContain(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
    bool isHealContain() const override { return true; }

private:
    // Heals the passenger by one frame's share; true once it is whole and its time is up.
    bool healPassenger(Object& passenger);
};
