#pragma once
// InactiveBody: the body of an object without health. The object is effectively dead from its
// creation; every damage but UNRESISTABLE has no effect, and the first UNRESISTABLE damage starts
// its death (once). Healing has no effect. It answers health 0 and indestructible.
//
// Saves: version byte 1, then BodyModule's part (the death-started flag is not saved).

#include "GameEngine/GameLogic/Object/Body/BodyModule.h"
#include "GameEngine/GameLogic/Object/Damage.h"

class InactiveBody : public BodyModule {
    MODULE_GLUE(InactiveBody, BodyModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    InactiveBody(Thing* thing, const ModuleData* moduleData);

    void attemptDamage(DamageInfo& damage) override;
    void attemptHealing(DamageInfo& damage) override;
    float estimateDamage(const DamageInfo& damage) const override
    {
        return damage.in.damageType == DAMAGE_UNRESISTABLE ? damage.in.amount : 0.0f;
    }
    float getHealth() const override { return 0.0f; }
    float getMaxHealth() const override { return 0.0f; }
    float getInitialHealth() const override { return 0.0f; }
    float getPreviousHealth() const override { return 0.0f; }
    BodyDamageType getDamageState() const override { return BODY_PRISTINE; }
    void onVeterancyLevelChanged(int32_t, int32_t, bool) override {}
    void setArmorSetFlag(int32_t) override {}
    void clearArmorSetFlag(int32_t) override {}
    bool testArmorSetFlag(int32_t) const override { return false; }
    const DamageInfo* getLastDamageInfo() const override { return nullptr; }
    void setInitialHealthPercent(int32_t) override {}
    void setMaxHealth(float, MaxHealthChangeType) override {}
    void setIndestructible(bool) override {}
    bool isIndestructible() const override { return true; }

    void xfer(Xfer& xfer) override;

private:
    bool m_dieStarted = false;
};
