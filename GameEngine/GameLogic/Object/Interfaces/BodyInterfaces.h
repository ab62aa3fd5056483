#pragma once
// The body module's interface: health, damage states and armour, and how a new maximum health
// carries the current health along.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/INI/GlobalDataValues.h" // BodyDamageType
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class DamageInfo;

// How a new maximum health carries the current health along (BodyModuleInterface::setMaxHealth).
// Definition files accept the first three names.
enum MaxHealthChangeType : int32_t {
    SAME_CURRENTHEALTH = 0,
    PRESERVE_RATIO = 1,
    ADD_CURRENT_HEALTH_TOO = 2,
    FULLY_HEAL = 3,
};
// The names definition files accept, in value order, ending in null.
inline const char* const MaxHealthChangeTypeNames[] = {"SAME_CURRENTHEALTH", "PRESERVE_RATIO", "ADD_CURRENT_HEALTH_TOO",
                                                       nullptr};

class BodyModuleInterface {
public:
    virtual ~BodyModuleInterface() = default;
    // Applies armor and the damage (the output part is filled); at 0 health the body has the object
    // die once.
    virtual void attemptDamage(DamageInfo& damage) = 0;
    virtual void attemptHealing(DamageInfo& damage) = 0;
    // The damage the request would deal after the body's own adjustments (armor), without dealing
    // it; the weapon choice compares weapons by it.
    virtual float estimateDamage(const DamageInfo& damage) const = 0;
    virtual float getHealth() const = 0;
    virtual float getMaxHealth() const = 0;
    virtual float getInitialHealth() const { return getMaxHealth(); }
    // The health before the last change.
    virtual float getPreviousHealth() const { return getHealth(); }
    // Subdual healing, read by the subdual-damage helper: every getSubdualHealRate frames the body
    // heals getSubdualHealAmount; a body without subdual damage answers 0 and false.
    virtual uint32_t getSubdualHealRate() const { return 0; }
    virtual float getSubdualHealAmount() const { return 0.0f; }
    virtual bool hasAnySubdualDamage() const { return false; }
    virtual float getSubdualDamage() const { return 0.0f; }
    virtual BodyDamageType getDamageState() const = 0;
    virtual void setDamageState(BodyDamageType state) { (void)state; }
    // Kept for the interface's order; bodies ignore it.
    virtual void setAflame(bool aflame) { (void)aflame; }
    virtual void onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool provideFeedback) = 0;
    // Armor-set flags (bit numbers of ArmorSetFlagNames) choose the type's armor set.
    virtual void setArmorSetFlag(int32_t flag) = 0;
    virtual void clearArmorSetFlag(int32_t flag) = 0;
    virtual bool testArmorSetFlag(int32_t flag) const = 0;
    // The last damage the body took (null before any).
    virtual const DamageInfo* getLastDamageInfo() const = 0;
    // The logic frame of the last damage and of the last healing; the source of the last damage
    // unless the mark was cleared since (INVALID_ID then), and the clearing of that mark (the next
    // damage sets it again).
    virtual uint32_t getLastDamageFrame() const { return 0; }
    virtual uint32_t getLastHealingFrame() const { return 0; }
    virtual ObjectID getLastAttackerId() const { return INVALID_ID; }
    virtual void clearLastAttacker() {}
    virtual bool isFrontCrushed() const { return false; }
    virtual bool isBackCrushed() const { return false; }
    // Whole percent of the maximum.
    virtual void setInitialHealthPercent(int32_t percent) = 0;
    virtual void setMaxHealth(float maxHealth, MaxHealthChangeType change) = 0;
    virtual void setFrontCrushed(bool crushed) { (void)crushed; }
    virtual void setBackCrushed(bool crushed) { (void)crushed; }
    // Multiplies the factor the body applies to incoming damage (1 at start).
    virtual void applyDamageScalar(float scalar) { (void)scalar; }
    virtual float getDamageScalar() const { return 1.0f; }
    // Adds `delta` (signed) to the health within 0..max without damage or healing rules.
    virtual void changeHealth(float delta) { (void)delta; }
    virtual void setIndestructible(bool indestructible) = 0;
    // A body that cannot be made indestructible never is.
    virtual bool isIndestructible() const { return false; }
    virtual void refreshDamageVisuals() {}
    virtual void refreshBodyParticleSystems() {}
};
