#pragma once
// CountermeasuresBehavior: flares against guided missiles, switched on by its upgrade trigger. A
// missile that locks on reports itself; with EvasionRate it is told to turn to a decoy after
// MissileDecoyDelay frames, and the first such report (while no flare is in the air) fires the first
// volley ReactionLaunchLatency frames later; further volleys follow every DelayBetweenVolleys frames
// while flares are left and the object is an airborne target. A volley fans VolleySize flares over
// VolleyArcAngle either side of the forward direction, pushed along the aircraft's speed (backwards at
// 10 when it flies slower than 1) times VolleyVelocityFactor. An empty aircraft reloads ReloadTime
// frames after its last flare when that is set. Due volleys and reloads fire on the first update at
// or after their frame, so an update skipped while disabled loses none.
//
// Saves: version byte 3, UpdateModule's part, the upgrade trigger's part, the flares in the air, then
// available, active, diverted and reported counts, the reaction and next volley frames; and
// (version 3) the reload frame. An older block loads with no reload pending.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

#include <cstdint>
#include <vector>

class CountermeasuresBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    UpgradeMuxData* getUpgradeMuxData() override { return &upgradeMuxData; }

    UpgradeMuxData upgradeMuxData;
    AsciiString flareTemplateName;
    AsciiString flareBoneBaseName;
    uint32_t volleySize = 0;
    float volleyArcAngle = 0.0f; // radians
    float volleyVelocityFactor = 1.0f;
    uint32_t delayBetweenVolleys = 0; // frames
    uint32_t numberOfVolleys = 0;
    uint32_t reloadTime = 0; // frames
    float evasionRate = 0.0f;
    bool mustReloadAtAirfield = false;
    uint32_t missileDecoyDelay = 0;     // frames
    uint32_t reactionLaunchLatency = 0; // frames
};

class CountermeasuresBehavior : public UpdateModule, public UpgradeMux, public CountermeasuresBehaviorInterface {
    MODULE_GLUE(CountermeasuresBehavior, CountermeasuresBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;
    // The backward push of flares thrown by an aircraft slower than 1.
    static constexpr float SLOW_FLARE_SPEED = -10.0f;

    CountermeasuresBehavior(Thing* thing, const ModuleData* moduleData);

    UpgradeModuleInterface* getUpgrade() override { return this; }
    CountermeasuresBehaviorInterface* getCountermeasures() override { return this; }
    CountermeasuresBehaviorInterface* getCountermeasuresBehavior() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return 1u << DISABLED_HELD; }

    // --- CountermeasuresBehaviorInterface ---
    void reportMissileForCountermeasures(Object* missile) override;
    ObjectID calcCountermeasureToDivertTo(const Object& missile) override;
    void reloadCountermeasures() override;
    bool isActive() const override { return hasApplied(); }

    // The trigger wakes the module for the next frame.
    void upgradeImplementation() override;

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    const std::vector<ObjectID>& getFlares() const { return m_flares; }
    uint32_t getAvailable() const { return m_available; }
    uint32_t getActive() const { return m_active; }
    uint32_t getDiverted() const { return m_diverted; }
    uint32_t getReported() const { return m_reported; }
    uint32_t getReactionFrame() const { return m_reactionFrame; }
    uint32_t getReloadFrame() const { return m_reloadFrame; }

protected:
    const UpgradeMuxData& upgradeTriggerData() const override { return getData().upgradeMuxData; }
    Object* upgradeMuxObject() const override { return getObject(); }

private:
    void launchVolley();

    std::vector<ObjectID> m_flares; // oldest first
    uint32_t m_available = 0;
    uint32_t m_active = 0;
    uint32_t m_diverted = 0;
    uint32_t m_reported = 0;
    uint32_t m_reactionFrame = 0;
    uint32_t m_nextVolleyFrame = 0;
    uint32_t m_reloadFrame = 0;
};
