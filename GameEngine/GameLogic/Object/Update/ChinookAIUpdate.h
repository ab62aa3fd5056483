#pragma once
// ChinookAIUpdate: the AI module of transport helicopters (module kind "ChinookAIUpdate"). It is a
// supply truck (it ferries boxes while it carries nobody) that keeps a flight status: it takes off
// before it flies anywhere, lands before passengers get out or in, drops CAN_RAPPEL passengers by
// ropes onto a building or a spot (the combat drop), delivers and unloads reinforcements and then
// leaves the map, lands near an airfield to be repaired, and relays the attack orders of players and
// scripts to passengers that may fire from inside.
//
// An order given while taking off, landing or dropping waits as the stored command (the pending
// flag) and runs once the helicopter is idle again. The machine is ChinookAIStateMachine
// (ChinookAIStates.h).
//
// The combat drop reads its ropes from logic data only: rope start and end bones ("RopeStart01",
// "RopeEnd01", ...) come from TheBoneSource, so a peer without drawables drops the same troops with
// the same logic random draws. The rope visuals are client objects made, lengthened and let go by
// LogicToClient requests keyed by the helicopter's id and the rope's index; the rotor wash is a
// request whose random draw is the client's.
//
// Save (version 2; the checksum runs the same transfer): the supply truck's part, pending flag,
// the stored command when pending, flight status (0..4), servicing airfield, (version 2) creation
// point. A flight status outside 0..4 is XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/AI/StoredAICommand.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"

#include <cstdint>

class ParkingPlaceBehaviorInterface;
class UpgradeTemplate;

enum ChinookFlightStatus : int32_t {
    CHINOOK_TAKING_OFF = 0,
    CHINOOK_FLYING = 1,
    CHINOOK_DOING_COMBAT_DROP = 2,
    CHINOOK_LANDING = 3,
    CHINOOK_LANDED = 4,
};

class ChinookAIUpdateModuleData : public SupplyTruckAIUpdateModuleData {
public:
    // The largest signed 32-bit value: a delay that never ends.
    static constexpr uint32_t NEVER = 2147483647u;

    ChinookAIUpdateModuleData();
    static void buildFieldParse(FieldParseChain& chain);
    // The per-rope delay range in order (a reversed pair in the data would be a reversed random
    // range), each bound held to the signed 32-bit range.
    uint32_t ropeDelayLow() const;
    uint32_t ropeDelayHigh() const;

    float rappelSpeed = 0.0f;    // per frame
    float ropeDropSpeed = 1e10f; // per frame
    AsciiString ropeName = "GenericRope";
    float ropeFinalHeight = 0.0f;
    float ropeWidth = 0.5f;
    float ropeWobbleLen = 10.0f;
    float ropeWobbleAmplitude = 1.0f;
    float ropeWobbleRate = 0.1f; // radians a frame when given; the default stays unconverted
    float ropeColor[3] = {0.9f, 0.8f, 0.7f};
    uint32_t numRopes = 4;
    // Frames, as given; the drop reads them through ropeDelayLow/High.
    uint32_t perRopeDelayMin = NEVER;
    uint32_t perRopeDelayMax = NEVER;
    float minDropHeight = 30.0f;
    bool waitForRopesToDrop = true;
    AsciiString rotorWashParticleSystem;
    int32_t upgradedSupplyBoost = 0;
};

class ChinookAIUpdate : public SupplyTruckAIUpdate {
    MODULE_GLUE(ChinookAIUpdate, ChinookAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    // The upgrade that adds UpgradedSupplyBoost to each load.
    static constexpr const char* SUPPLY_UPGRADE = "Upgrade_AmericaSupplyLines";
    // Where a move-and-unload order counts as here (squared distance).
    static constexpr float UNLOAD_HERE_DISTANCE_SQUARED = 9.0f;

    ChinookAIUpdate(Thing* thing, const ModuleData* moduleData);
    ~ChinookAIUpdate() override;

    // --- Module ---
    UpdateSleepTime update() override;

    // --- Orders ---
    void dispatchCommand(const AICommandRecord& command) override;

    // --- Unit AI hooks ---
    int32_t getPassengerExitStatus(const Object* passenger) const override;
    bool mayAdjustDestination() const override;
    // The target building while flying over it or dropping onto it (the move may pass it).
    ObjectID getIgnoredObstacleID() const override;
    bool isIdle() const override;
    bool chooseLocomotorSet(LocomotorSetType set) override;

    // --- Supply ---
    bool isCurrentlyFerryingSupplies() const override;
    int32_t getUpgradedSupplyBoost() const override;
    // Drops every box carried (removeBox until none is left).
    void dropAllBoxes();

    // --- Flight ---
    ChinookFlightStatus getFlightStatus() const { return m_flightStatus; }
    void setFlightStatus(ChinookFlightStatus status) { m_flightStatus = status; }
    ObjectID getServicingAirfield() const { return m_airfieldForHealing; }
    const Coord3D& getCreationPoint() const { return m_creationPoint; }
    void setCreationPoint(const Coord3D& point) { m_creationPoint = point; }
    bool hasPendingCommand() const { return m_hasPendingCommand; }
    const StoredAICommand& getStoredCommand() const { return m_pendingCommand; }
    // The live airfield (FS_AIRFIELD, alive; a sold one counts) with `id` and its first parking
    // module, or null.
    static ParkingPlaceBehaviorInterface* airfieldParking(ObjectID id, Object** airfield = nullptr);
    // The first passenger of kind CAN_RAPPEL, or null.
    Object* firstRappeller() const;
    // Abandons the current state, sets the goal object and goal position (for `source`), records
    // the source and enters `state`.
    void switchStateWithGoal(StateID state, const Object* goal, const Coord3D* position, CommandSourceType source);
    // The current state's id, INVALID_STATE_ID without one.
    StateID stateId() const { return currentStateId(); }

    // --- Save ---
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;

protected:
    AIStateMachine* makeStateMachine() override;
    void idleCommand(CommandSourceType source) override;
    void attackObjectCommand(Object* victim, int32_t maxShots, bool forced, CommandSourceType source) override;
    void attackPositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source) override;
    void getRepairedCommand(Object* repairer, CommandSourceType source) override;
    void combatDropCommand(Object* target, const Coord3D& position, CommandSourceType source) override;

private:
    // The passengers that may fire from inside get the order (`victim` or `position`), as does a
    // portable-structure rider; true when the helicopter may attack at all.
    bool relayAttack(Object* victim, const Coord3D* position, int32_t maxShots, bool forced, CommandSourceType source);
    void storePending(const AICommandRecord& command);
    void setServicing(ObjectID airfield, bool add);
    // The clear spot nearest `centre` within 100 times `radius`, or `centre` when there is none.
    static Coord3D clearSpotAround(const Coord3D& centre, float radius);
    void updateRotorWash() const;
    void xferBody(Xfer& xfer, bool forChecksum);

    StoredAICommand m_pendingCommand;
    ChinookFlightStatus m_flightStatus = CHINOOK_FLYING;
    ObjectID m_airfieldForHealing = INVALID_ID;
    Coord3D m_creationPoint{};
    bool m_hasPendingCommand = false;
    mutable const UpgradeTemplate* m_supplyUpgrade = nullptr;
    mutable bool m_supplyUpgradeLookedUp = false;
};

// The helicopter's ChinookAIUpdate, or null.
ChinookAIUpdate* chinookAIOf(const Object* object);
