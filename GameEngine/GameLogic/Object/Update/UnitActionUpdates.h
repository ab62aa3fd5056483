#pragma once
// Update modules that give a unit a small piece of behaviour of its own. Their orders go to the
// unit's AI as the AI's own (CMD_FROM_AI); distances are between centres in the map plane. None runs
// while its object is disabled.
//  - CleanupHazardUpdate: attacks the CLEANUP_HAZARD object nearest to it (within ScanRange, on its
//    side of the map boundary) with the weapon of WeaponSlot, searching every ScanRate frames. Once
//    the unit has been in range of its hazard, a hazard out of range is dropped after a logic random
//    0..3 frames (0: a new search at once). The cleanup-area power (setCleanupAreaParameters) sends
//    it to a place: it walks there, keeps busy, cleans every hazard within ScanRange + the area's
//    radius of it without the range test, and forgets the area within 25 of its centre with nothing
//    left, or when the player or a script orders the unit. A unit without a weapon in WeaponSlot is
//    never in range, so it only attacks on an area order.
//  - AutoFindHealingUpdate: an idle unit of a computer player whose health is at most NeverHeal of
//    its maximum goes to the nearest HEAL_PAD within ScanRange, checked every ScanRate frames.
//  - PilotFindVehicleUpdate: an idle pilot of a computer player enters the nearest living VEHICLE of
//    his player within ScanRange with at least MinHealth of its maximum health that one of his collide
//    modules accepts; without one he walks once to his player's base centre (again only after he has
//    entered a vehicle). It sleeps for good for a human player's pilot or one without an AI.
//  - DemoTrapUpdate: a trap whose current weapon slot chooses its mode: ManualModeWeaponSlot (no
//    scan), ProximityModeWeaponSlot (every ScanRate frames, an enemy on the ground within
//    TriggerDetonationRange sets it off; a non-enemy near it holds it back unless
//    AutoDetonationWithFriendsInvolved; IgnoreTargetTypes, the dead and a dozer disarming it with a
//    DISARM weapon are left out) or DetonationWeaponSlot (detonates on the next update). Detonating
//    fires DetonationWeapon at the trap's position (never while it is under construction or sold)
//    and kills the trap; with DetonateWhenKilled it detonates when it dies. A trap without any weapon
//    stays in manual mode.
//
// Saves (each version 1, after UpdateModule's part): CleanupHazard the target id, the in-range flag,
// the scan countdown, a reserved countdown (always 0), the area's position and radius; AutoFindHealing
// the scan countdown; PilotFindVehicle the moved-to-base flag; DemoTrap the scan countdown and the
// detonated flag. A loaded countdown below 0 or beyond what the module's data allows, or a negative
// area radius, is refused.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class WeaponTemplate;

class CleanupHazardUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    int32_t weaponSlot = 0; // PRIMARY
    uint32_t scanRate = 0;  // frames
    float scanRange = 0.0f;
};

class CleanupHazardUpdate : public UpdateModule, public CleanupHazardUpdateInterface {
    MODULE_GLUE(CleanupHazardUpdate, CleanupHazardUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // Within this of the area's centre with nothing left to clean, the area is done.
    static constexpr float AREA_DONE_DISTANCE = 25.0f;
    // The frames after which a hazard that went out of range is dropped: a draw of 0..this.
    static constexpr int32_t MAX_DROP_DELAY = 3;

    CleanupHazardUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}

    void onObjectCreated() override;
    UpdateSleepTime update() override;
    // Sends the unit to clean up around `position` out to `radius` (the cleanup-area power).
    void setCleanupAreaParameters(const Coord3D& position, float radius) override;

    ObjectID getTargetID() const { return m_targetID; }
    bool isInRange() const { return m_inRange; }
    int32_t getScanCountdown() const { return m_scanCountdown; }
    bool hasCleanupArea() const { return m_areaRadius > 0.0f; }

    void xfer(Xfer& xfer) override;

private:
    // The nearest hazard to the area's centre (or the unit) becomes the target; null for none.
    Object* findHazard();
    void attackHazard();

    const WeaponTemplate* m_weaponTemplate = nullptr;
    ObjectID m_targetID = INVALID_ID;
    bool m_inRange = false;
    int32_t m_scanCountdown = 0;
    int32_t m_reservedCountdown = 0;
    Coord3D m_areaPosition{};
    float m_areaRadius = 0.0f;
};

class AutoFindHealingUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t scanRate = 0; // frames
    float scanRange = 0.0f;
    float neverHeal = 0.95f;  // fraction of the maximum health
    float alwaysHeal = 0.25f; // read and kept; no behaviour uses it
};

class AutoFindHealingUpdate : public UpdateModule {
    MODULE_GLUE(AutoFindHealingUpdate, AutoFindHealingUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    AutoFindHealingUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}

    UpdateSleepTime update() override;
    int32_t getScanCountdown() const { return m_scanCountdown; }
    void xfer(Xfer& xfer) override;

private:
    int32_t m_scanCountdown = 0;
};

class PilotFindVehicleUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t scanRate = 0; // frames
    float scanRange = 0.0f;
    float minHealth = 0.5f; // fraction of the vehicle's maximum health
};

class PilotFindVehicleUpdate : public UpdateModule {
    MODULE_GLUE(PilotFindVehicleUpdate, PilotFindVehicleUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    PilotFindVehicleUpdate(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    // The nearest vehicle the pilot may take now; null for none.
    Object* findVehicle() const;
    bool hasMovedToBase() const { return m_movedToBase; }
    void xfer(Xfer& xfer) override;

private:
    bool m_movedToBase = false;
};

class DemoTrapUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    bool defaultProximityMode = false;
    int32_t detonationWeaponSlot = 0;
    int32_t proximityModeWeaponSlot = 0;
    int32_t manualModeWeaponSlot = 0;
    float triggerDetonationRange = 0.0f;
    KindOfMaskType ignoreTargetTypes;
    uint32_t scanRate = 0; // frames
    bool autoDetonationWithFriendsInvolved = false;
    const WeaponTemplate* detonationWeapon = nullptr;
    bool detonateWhenKilled = false;
};

class DemoTrapUpdate : public UpdateModule {
    MODULE_GLUE(DemoTrapUpdate, DemoTrapUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    DemoTrapUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}

    void onObjectCreated() override;
    UpdateSleepTime update() override;
    void detonate();
    bool hasDetonated() const { return m_detonated; }
    int32_t getScanCountdown() const { return m_scanCountdown; }
    void xfer(Xfer& xfer) override;

private:
    // The proximity scan: true when the trap should go off now.
    bool proximityTriggered() const;

    int32_t m_scanCountdown = 0;
    bool m_detonated = false;
};
