#pragma once
// HijackerUpdate: the hijacker riding hidden inside the vehicle he took (ConvertToHijackedVehicle-
// CrateCollide sets the vehicle and the riding flags). While the vehicle exists he stays at its
// position and both share the higher veterancy level, every frame. Once it is gone he is put back
// into the world where it was last seen: into the partition, shown, selectable and colliding again,
// idle; when the vehicle was last significantly airborne, inside a new parachute of ParachuteName
// (none, or a parachute that refuses him: he stays where he was released). AttachToTargetBone is
// read and kept; nothing uses it. Runs every frame; never while the object is disabled.
//
// Saves: version byte 1, UpdateModule's part, the vehicle's id, the eject position, the active,
// in-vehicle and eject-in-the-air flags. A loaded vehicle id that names no object becomes 0.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class HijackerUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString attachToTargetBone; // read and kept
    AsciiString parachuteName;
};

class HijackerUpdate : public UpdateModule {
    MODULE_GLUE(HijackerUpdate, HijackerUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    HijackerUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}

    UpdateSleepTime update() override;

    // The vehicle ridden (null: none).
    void setTargetObject(const Object* vehicle);
    ObjectID getTargetID() const { return m_targetID; }
    // Sets (or clears) the active and in-vehicle flags together.
    void setRiding(bool riding);
    bool isActive() const { return m_active; }
    bool isInVehicle() const { return m_inVehicle; }
    bool isEjectInTheAir() const { return m_ejectInTheAir; }
    const Coord3D& getEjectPosition() const { return m_ejectPosition; }

    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    void followVehicle(const Object& vehicle);
    void release();

    ObjectID m_targetID = INVALID_ID;
    Coord3D m_ejectPosition{};
    bool m_active = false;
    bool m_inVehicle = false;
    bool m_ejectInTheAir = false;
};
