#pragma once
// MobNexusContain: the holder of a mob's members. Only allies come in, room is counted in transport
// slots (Slots), members are made with the nexus (InitialPayload), heal HealthRegen%PerSec while
// inside and are held (DISABLED_HELD); the nexus shows LOADED while it holds anybody. A leaving member
// stands at ExitBone, optionally with the nexus's facing, velocity and a pitch spin, and is scattered
// around the nexus. releaseAllPassengers lets every member out that finds a door.
//
// Saves: version byte 1, the OpenContain part, the extra slots in use.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"
#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"

#include <cstdint>

class MobNexusContainModuleData : public OpenContainModuleData {
public:
    MobNexusContainModuleData();
    static void buildFieldParse(FieldParseChain& chain);

    int32_t slots = 0;
    bool scatterNearbyOnExit = true;
    bool orientLikeContainerOnExit = false;
    bool keepContainerVelocityOnExit = false;
    AsciiString exitBone;
    float exitPitchRate = 0.0f; // radians per frame
    TransportContainModuleData::Payload initialPayload;
    float healthRegenPercentPerSecond = 0.0f;
};

class MobNexusContain : public OpenContain, public TransportPassengerInterface {
    MODULE_GLUE(MobNexusContain, MobNexusContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    MobNexusContain(Thing* thing, const ModuleData* moduleData);

    TransportPassengerInterface* getTransportPassenger() override { return this; }
    void onObjectCreated() override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    int32_t getContainMax() const override { return getData().slots; }
    int32_t getExtraSlotsInUse() const override { return m_extraSlotsInUse; }
    int32_t reserveExitDoor(const ThingTemplate* thing, const Object* object) override;

    bool releaseAllPassengers(bool revealStealth) override;

private:
    int32_t m_extraSlotsInUse = 0;
};
