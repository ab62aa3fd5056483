#pragma once
// Three per-object watchers, run every frame while their object is not disabled:
//  - HeightDieUpdate kills an object that comes below TargetHeight above the ground under it (with
//    TargetHeightIncludesStructures also above a bridge or wall layer under it and above the tallest
//    structure touching it, whose height then replaces TargetHeight), optionally only in a frame in
//    which it moved down, once InitialDelay has passed; below DestroyAttachedParticlesAtHeight it
//    strips the object's attached particle systems. A contained object is never tested.
//  - FloatUpdate holds an enabled object at the water surface under it; over ground without water
//    the object keeps its height.
//  - ProneUpdate puts infantry down for (damage dealt, whole points) x DamageToFramesRatio frames:
//    model condition PRONE and status NO_ATTACK until the count runs out.
//
// Saves (version byte first, then UpdateModule's part):
//  - HeightDieUpdate, version 2: has died, particles destroyed, the last position, and (version 2)
//    the earliest test frame; a version 1 block tests at once;
//  - FloatUpdate, version 1: enabled;
//  - ProneUpdate, version 1: the prone frames left.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class HeightDieUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float targetHeight = 0.0f;
    bool targetHeightIncludesStructures = false;
    bool onlyWhenMovingDown = false;
    float destroyAttachedParticlesAtHeight = -1.0f;
    bool snapToGroundOnDeath = false;
    uint32_t initialDelay = 0; // frames
};

class HeightDieUpdate : public UpdateModule {
    MODULE_GLUE(HeightDieUpdate, HeightDieUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    // The earliest test frame before the first update has set it.
    static constexpr uint32_t TEST_FRAME_UNSET = 0xFFFFFFFFu;

    HeightDieUpdate(Thing* thing, const ModuleData* moduleData);

    bool hasDied() const { return m_hasDied; }
    bool particlesDestroyed() const { return m_particlesDestroyed; }
    uint32_t getEarliestTestFrame() const { return m_earliestTestFrame; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    // The ground under the object, with the layer under it when structures count.
    float groundUnder(const Object& object) const;
    // The tallest structure touching the object (0 when none).
    float tallestTouchingStructure(const Object& object) const;

    bool m_hasDied = false;
    bool m_particlesDestroyed = false;
    Coord3D m_lastPosition{-1.0f, -1.0f, -1.0f};
    uint32_t m_earliestTestFrame = TEST_FRAME_UNSET;
};

class FloatUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    bool enabled = false;
};

class FloatUpdate : public UpdateModule, public FloatUpdateInterface {
    MODULE_GLUE(FloatUpdate, FloatUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    FloatUpdate(Thing* thing, const ModuleData* moduleData);

    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    bool m_enabled = false;
};

class ProneUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float damageToFramesRatio = 1.0f;
};

class ProneUpdate : public UpdateModule, public ProneUpdateInterface {
    MODULE_GLUE(ProneUpdate, ProneUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    ProneUpdate(Thing* thing, const ModuleData* moduleData);

    // One damage event adds prone frames; the first that gives any puts the unit down.
    void goProne(const DamageInfo& damage) override;
    int32_t getProneFrames() const { return m_proneFrames; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    int32_t m_proneFrames = 0;
};
