#pragma once
// MissileLauncherBuildingUpdate: the launch doors of a building whose special-power module fires
// the power; the module itself takes no part in the effect. The doors start opening DoorOpenTime
// frames before the power is ready (fully open one frame before), stand open with DoorOpenIdleAudio
// looping while the power waits, and after a firing wait DoorWaitOpenTime frames and close within
// DoorCloseTime, at most half the frames left until the power is ready again. A power that becomes
// ready while the doors are closed or closing opens them at once. Each state has its DOOR_1 model
// conditions and an effect list played at the building. Without its power module on the building
// the doors stay closed; the module does not run while the building has any disabled state.
//
// Saves: version byte 1, UpdateModule's part, the door state and the next door state (raw ints,
// 0..4, else a bad save) and the transition frame (0: none).

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/PowerUpdateModule.h"

#include <cstdint>

class FXList;

enum LauncherDoorState : int32_t {
    LAUNCHER_DOOR_CLOSED = 0,
    LAUNCHER_DOOR_OPENING = 1,
    LAUNCHER_DOOR_OPEN = 2,
    LAUNCHER_DOOR_WAITING_TO_CLOSE = 3,
    LAUNCHER_DOOR_CLOSING = 4,
};

class MissileLauncherBuildingUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const SpecialPowerTemplate* specialPower = nullptr;
    uint32_t doorOpenTime = 0; // frames, as all times here
    uint32_t doorWaitOpenTime = 0;
    uint32_t doorCloseTime = 0;
    const FXList* doorOpeningFX = nullptr;
    const FXList* doorOpenFX = nullptr;
    const FXList* doorWaitingToCloseFX = nullptr;
    const FXList* doorClosingFX = nullptr;
    const FXList* doorClosedFX = nullptr;
    AudioEventRTS doorOpenIdleAudio;
};

class MissileLauncherBuildingUpdate : public SpecialPowerUpdateModule {
    MODULE_GLUE(MissileLauncherBuildingUpdate, MissileLauncherBuildingUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    MissileLauncherBuildingUpdate(Thing* thing, const ModuleData* moduleData);
    // The module going with its building stops the idle sound.
    void onDelete() override;

    // Accepted for the module's own power: the doors wait to close (a firing while they already
    // wait changes nothing).
    bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                        const Coord3D* location, const Waypoint* path,
                                        uint32_t commandOptions) override;
    bool isSpecialAbility() const override { return false; }
    bool isActive() const override { return m_doorState != m_nextDoorState; }
    bool hasOverridableDestination() const override { return false; }
    void setSpecialPowerOverridableDestination(const Coord3D*) override {}
    bool isPowerCurrentlyInUse(const CommandButton*) const override { return false; }
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().specialPower; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    int32_t getDoorState() const { return m_doorState; }
    int32_t getNextDoorState() const { return m_nextDoorState; }
    uint32_t getTransitionFrame() const { return m_transitionFrame; }

private:
    void enterDoorState(int32_t state);
    void stopIdleSound();

    SpecialPowerModuleInterface* m_powerModule = nullptr; // found by the update; not saved
    uint32_t m_idleSoundHandle = 0;                       // the playing idle loop; not saved
    int32_t m_doorState = LAUNCHER_DOOR_CLOSED;
    int32_t m_nextDoorState = LAUNCHER_DOOR_CLOSED;
    uint32_t m_transitionFrame = 0;
};
