#pragma once
// ActiveBody: the body with health. It answers every damage and healing of its object: armor of
// the armor set its flags choose, the damage kinds with their own handling (KILL_PILOT,
// KILL_GARRISONED, STATUS, subdual damage), the damage scalar, health and the damage state, the
// damage modules' notices, damage sounds and effects, the last damage, the object's death (once, on
// the change from positive to zero health) and the retaliation of a human player's idle units.
//
// A maximum health of 0 or less gives a health ratio of 0 (no division by it), and subdual damage
// never drops below 0. Particle systems on damage bones are client work: the logic finds the bones
// of each group (a deterministic answer of the bone source) and queues one request that, on the
// main thread, replaces the object's systems, choosing bones with the client generator. The save
// keeps their count at 0 and a load drops saved ids.
//
// Saves: version byte 1, then BodyModule's part, then health, subdual damage, previous, maximum and
// initial health, damage state, next damage-effect frame and last damage-effect type, the last
// damage, the last damage and healing frames, four flags (front crushed, back crushed, last
// attacker cleared, indestructible), the particle count (always 0; loaded ids are dropped) and the
// armor-set flags by name. A loaded damage state outside 0..3 or an effect type outside -1..38 is
// SAVE_CODE_INVALID_DATA; an unknown flag name is XFER_STATUS_UNKNOWN_NAME; a particle count past
// the block's end fails at the first short read.

#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Body/BodyModule.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"

class ArmorTemplate;
class DamageFX;

// The client's particle systems on bodies' damage bones (null: none are made). Called on the main
// thread from the logic-to-client queue; the client keeps the systems it made for each object, so
// their ids never enter the logic, its save or its CRC.
class BodyParticleClient {
public:
    virtual ~BodyParticleClient() = default;
    // Whether a particle system template of the name exists (looked up once per name for the run).
    virtual bool hasParticleTemplate(const AsciiString& name) = 0;
    // Makes a system of the template at the position (in the object's own frame), following the
    // object, and keeps it as one of the object's body systems.
    virtual void addBodyParticleSystem(ObjectID object, const AsciiString& templateName, const Coord3D& position) = 0;
    // Marks each of the object's body systems that still exists destroyed and forgets them all.
    virtual void removeBodyParticleSystems(ObjectID object) = 0;
};
extern BodyParticleClient* TheBodyParticleClient;

class ActiveBodyModuleData : public BodyModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float maxHealth = 0.0f;
    float initialHealth = 0.0f;
    float subdualDamageCap = 0.0f;
    uint32_t subdualDamageHealRate = 0; // frames
    float subdualDamageHealAmount = 0.0f;
};

class ActiveBody : public BodyModule {
    MODULE_GLUE(ActiveBody, ActiveBodyModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The damage-effect type before any effect played.
    static constexpr int32_t NO_DAMAGE_FX = -1;

    ActiveBody(Thing* thing, const ModuleData* moduleData);

    void attemptDamage(DamageInfo& damage) override;
    void attemptHealing(DamageInfo& damage) override;
    float estimateDamage(const DamageInfo& damage) const override;
    float getHealth() const override { return m_health; }
    float getMaxHealth() const override { return m_maxHealth; }
    float getInitialHealth() const override { return m_initialHealth; }
    float getPreviousHealth() const override { return m_previousHealth; }
    uint32_t getSubdualHealRate() const override { return getData().subdualDamageHealRate; }
    float getSubdualHealAmount() const override { return getData().subdualDamageHealAmount; }
    bool hasAnySubdualDamage() const override { return m_subdualDamage > 0.0f; }
    float getSubdualDamage() const override { return m_subdualDamage; }
    BodyDamageType getDamageState() const override { return m_damageState; }
    void setDamageState(BodyDamageType state) override;
    void setAflame(bool aflame) override;
    void onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool provideFeedback) override;
    void setArmorSetFlag(int32_t flag) override;
    void clearArmorSetFlag(int32_t flag) override;
    bool testArmorSetFlag(int32_t flag) const override;
    const DamageInfo* getLastDamageInfo() const override { return &m_lastDamageInfo; }
    uint32_t getLastDamageFrame() const override { return m_lastDamageFrame; }
    uint32_t getLastHealingFrame() const override { return m_lastHealingFrame; }
    ObjectID getLastAttackerId() const override
    {
        return m_lastAttackerCleared ? INVALID_ID : m_lastDamageInfo.in.sourceID;
    }
    void clearLastAttacker() override { m_lastAttackerCleared = true; }
    bool isFrontCrushed() const override { return m_frontCrushed; }
    bool isBackCrushed() const override { return m_backCrushed; }
    void setInitialHealthPercent(int32_t percent) override;
    void setMaxHealth(float maxHealth, MaxHealthChangeType change) override;
    void setFrontCrushed(bool crushed) override { m_frontCrushed = crushed; }
    void setBackCrushed(bool crushed) override { m_backCrushed = crushed; }
    void changeHealth(float delta) override;
    void setIndestructible(bool indestructible) override;
    bool isIndestructible() const override { return m_indestructible; }
    void refreshDamageVisuals() override;
    void refreshBodyParticleSystems() override;
    // Removal from the world: the client drops the body's particle systems.
    void onDelete() override;

    // Subdual damage: subdued at subdual damage >= max health; only a cap above 0 lets it build.
    virtual bool isSubdued() const { return m_subdualDamage >= m_maxHealth; }
    virtual bool canBeSubdued() const { return getData().subdualDamageCap > 0.0f; }
    virtual void onSubdualChange(bool nowSubdued);
    // Adds (or, negative, removes) subdual damage within 0 and the cap.
    virtual void addSubdualDamage(float amount);

    void xfer(Xfer& xfer) override;

protected:
    // The damage-state ratio: health over max health, 0 when the maximum is 0 or less.
    float healthRatio(float health) const { return m_maxHealth > 0.0f ? health / m_maxHealth : 0.0f; }

private:
    void chooseArmorSet();
    void recomputeDamageState();
    void playDamageFX(const DamageInfo& damage);
    void killPilot(const DamageInfo& damage, Object* source);
    void killGarrisoned(const DamageInfo& damage, Object* source);
    bool isGarrisonKillable() const;
    void keepLastDamage(const DamageInfo& damage, Object* source);
    void notifyDamageModules(const DamageInfo& damage, BodyDamageType oldState, bool healing);
    void retaliate(Object* source);

    float m_health = 0.0f;
    float m_previousHealth = 0.0f;
    float m_maxHealth = 0.0f;
    float m_initialHealth = 0.0f;
    float m_subdualDamage = 0.0f;
    BodyDamageType m_damageState = BODY_PRISTINE;
    uint32_t m_nextDamageFXFrame = 0;
    int32_t m_lastDamageFXType = NO_DAMAGE_FX;
    DamageInfo m_lastDamageInfo;
    uint32_t m_lastDamageFrame = 0xFFFFFFFFu;
    uint32_t m_lastHealingFrame = 0xFFFFFFFFu;
    bool m_frontCrushed = false;
    bool m_backCrushed = false;
    bool m_lastAttackerCleared = false;
    bool m_indestructible = false;
    ArmorSetFlags m_armorSetFlags = 0;
    const ArmorTemplateSet* m_currentArmorSet = nullptr;
    const ArmorTemplate* m_armor = nullptr;
    const DamageFX* m_damageFX = nullptr;
};
