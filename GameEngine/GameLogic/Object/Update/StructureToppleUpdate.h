#pragma once
// StructureToppleUpdate: a dead building tips over as one piece, away from its killer (a random
// way when the killer is gone). After a delay it falls with a speed that grows with its tilt while
// its structural integrity decays, plays effects as the tilt passes their angles, and fires its
// crushing weapon along the strip of ground it lands on; once down it lies as post-collapse rubble
// along the fall. The object is not destroyed (its other modules decide that).
//
// Phases: INITIAL at the death, DELAY at each delay burst (at the topple point), FINAL on landing
// and after each crushed strip. Effects play only when the body's last damage is of a type in
// DamageFXTypes (or there is none).
//
// Saves: version byte 1, the UpdateModule part, the topple frame, the direction, the state
// (0 idle, 1 waiting, 2 falling, 3 down, 4 done), the angular speed, the tilt, the structural
// integrity, the crush progress, the next burst frame and the topple point.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/DieMux.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/StructureFall.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>
#include <utility>
#include <vector>

class WeaponTemplate;

enum StructureTopplePhase : int32_t { ST_PHASE_INITIAL = 0, ST_PHASE_DELAY, ST_PHASE_FINAL, ST_PHASE_COUNT };

class StructureToppleUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const DieMuxData& getDieMuxData() const { return dieMuxData; }

    DieMuxData dieMuxData;
    uint32_t minToppleDelay = 0; // frames
    uint32_t maxToppleDelay = 0;
    uint32_t minToppleBurstDelay = 0;
    uint32_t maxToppleBurstDelay = 0;
    float structuralIntegrity = 0.1f;
    float structuralDecay = 0.0f;
    uint64_t damageFXTypes = ~0ull;
    const FXList* toppleStartFX = nullptr;
    const FXList* toppleDelayFX = nullptr;
    const FXList* topplingFX = nullptr; // read and kept; nothing plays it
    const FXList* toppleDoneFX = nullptr;
    const FXList* crushingFX = nullptr;
    AsciiString crushingWeaponName;
    StructurePhaseLists<ST_PHASE_COUNT> lists;            // creation lists only
    std::vector<std::pair<float, const FXList*>> angleFX; // tilt in radians, effect
};

class StructureToppleUpdate : public UpdateModule, public DieModuleInterface {
    MODULE_GLUE(StructureToppleUpdate, StructureToppleUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    enum ToppleState : int32_t {
        STRUCTURE_TOPPLE_IDLE = 0,
        STRUCTURE_TOPPLE_WAITING,
        STRUCTURE_TOPPLE_FALLING,
        STRUCTURE_TOPPLE_DOWN,
        STRUCTURE_TOPPLE_DONE
    };
    // Crushed points lie this far apart along and across the landing strip.
    static constexpr float CRUSH_STEP = 25.0f;

    StructureToppleUpdate(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    void onDie(const DamageInfo& damage) override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    ToppleState getState() const { return m_state; }
    Coord2D getDirection() const { return m_direction; }
    float getTiltAngle() const { return m_tiltAngle; }
    const Coord3D& getTopplePoint() const { return m_topplePoint; }

private:
    bool effectsPass() const;
    void playAtObject(const FXList* fx) const;
    void doPhase(StructureTopplePhase phase, const Coord3D& position) const;
    void delayBurst();
    uint32_t drawBurstDelay() const;
    void crush(float remainingAngle);
    void crushStrip(const WeaponTemplate& weapon, float distance, float angle, float halfWidth);

    uint32_t m_toppleFrame = 0;
    Coord2D m_direction{};
    ToppleState m_state = STRUCTURE_TOPPLE_IDLE;
    float m_angularSpeed = 0.0f;
    float m_tiltAngle = 0.001f;
    float m_structuralIntegrity = 0.0f;
    float m_crushProgress = 0.0f;
    int32_t m_nextBurstFrame = -1;
    Coord3D m_topplePoint{};
    float m_extent = 0.0f; // the geometry's height above the position, at construction; not saved
};
