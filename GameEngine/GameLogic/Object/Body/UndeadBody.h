#pragma once
// UndeadBody: an active body with two lives. The first blow that would kill leaves 1 health, then
// the second life starts at full SecondLifeMaxHealth with the SECOND_LIFE armor set, and one of the
// object's applicable slow deaths (chosen by weight with the logic generator) begins; the object
// stays alive. Blows in the second life are those of an active body.
//
// Saves: version byte 1, then ActiveBody's part, then the second-life flag.

#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"

class UndeadBodyModuleData : public ActiveBodyModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float secondLifeMaxHealth = 1.0f;
};

class UndeadBody : public ActiveBody {
    MODULE_GLUE(UndeadBody, UndeadBodyModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    UndeadBody(Thing* thing, const ModuleData* moduleData) : ActiveBody(thing, moduleData) {}

    void attemptDamage(DamageInfo& damage) override;
    bool isSecondLifeUsed() const { return m_secondLife; }
    void xfer(Xfer& xfer) override;

private:
    void beginOneSlowDeath(const DamageInfo& damage);

    bool m_secondLife = false;
};
