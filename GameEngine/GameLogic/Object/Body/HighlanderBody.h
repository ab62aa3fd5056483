#pragma once
// HighlanderBody: an active body that resistable damage never brings below 1 health (the raw
// amount is lowered to health - 1 before the active body's steps); UNRESISTABLE and kill-flagged
// damage still kill. ImmortalBody: an active body whose health never drops below 1 by any change,
// so it never dies through its body.
//
// Both save: version byte 1, then ActiveBody's part.

#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"

class HighlanderBody : public ActiveBody {
    MODULE_GLUE(HighlanderBody, ActiveBodyModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    HighlanderBody(Thing* thing, const ModuleData* moduleData) : ActiveBody(thing, moduleData) {}

    void attemptDamage(DamageInfo& damage) override;
    void xfer(Xfer& xfer) override;
};

class ImmortalBody : public ActiveBody {
    MODULE_GLUE(ImmortalBody, ActiveBodyModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    ImmortalBody(Thing* thing, const ModuleData* moduleData) : ActiveBody(thing, moduleData) {}

    void changeHealth(float delta) override;
    void xfer(Xfer& xfer) override;
};
