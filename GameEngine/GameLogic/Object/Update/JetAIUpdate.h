#pragma once
// JetAIUpdate: the AI module of aircraft that belong to an airfield (module kind "JetAIUpdate"):
// runway jets, aircraft that land vertically on their space, and helicopters (PRODUCED_AT_HELIPAD).
// The airfield is the aircraft's producer; the "live airfield" is a producer that exists, is not
// effectively dead or sold, is an FS_AIRFIELD and has a parking-place module (the first one).
//
// A parked aircraft takes off before it carries out an order (the order waits as the stored
// command with PENDING_COMMAND); it flies home to re-arm when its weapons that reload only at base
// are empty or when it idled in the air for ReturnToBaseIdleTime; it lands, taxis to its space,
// turns to the space's orientation and refills its clips. Runway aircraft run JetAIStateMachine,
// the others HeliAIStateMachine (JetAIStates.h); both add the airfield states 1001..1013.
//
// Lock-on: attackers that start aiming at the aircraft may complete their aim only LockonTime
// frames after the first of them started. The cursor that shows it is a client visual: the logic
// posts its look (template, place, facing, shown) each frame by the aircraft's id and never reads
// the client back.
//
// Save (version 3; the checksum runs the same transfer): AIUpdate's part, home position, stored
// command, attack-locomotor-until, attackers-miss-until, return-to-base frame, aiming attackers
// (object-id list, must be empty when loading), lock-on end, cursor template name (empty: no
// cursor shown: the name comes from logic data, never from the client), flags, ambient on (version
// 2; version 1 derives it), the helicopter landing spot (version 3). Unknown flag bits and a
// non-empty attacker list are XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/GameLogic/AI/StoredAICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>
#include <list>

class ParkingPlaceBehaviorInterface;

class JetAIUpdateModuleData : public AIUpdateModuleData {
public:
    JetAIUpdateModuleData();
    static void buildFieldParse(FieldParseChain& chain);

    float outOfAmmoDamagePerSecond = 0.0f; // fraction of the maximum health
    bool needsRunway = true;
    bool keepsParkingSpaceWhenAirborne = true;
    float takeoffDistForMaxLift = 0.0f; // read, used by nothing
    float takeoffSpeedForMaxLift = 0.0f;
    uint32_t takeoffPause = 0; // frames
    float minHeight = 0.0f;
    float parkingOffset = 0.0f;
    float sneakyOffsetWhenAttacking = 0.0f;
    int32_t attackLocomotorType = LOCOMOTORSET_NORMAL;
    uint32_t attackLocomotorPersistTime = 0; // frames
    uint32_t attackersMissPersistTime = 0;   // frames
    int32_t returnForAmmoLocomotorType = LOCOMOTORSET_NORMAL;
    uint32_t lockonTime = 0; // frames
    AsciiString lockonCursor;
    float lockonInitialDist = 100.0f;
    float lockonFreq = 0.5f;
    // Radians when given; the default stays the unconverted 720.
    float lockonAngleSpin = 720.0f;
    bool lockonBlinky = false;
    uint32_t returnToBaseIdleTime = 0; // frames
};

class JetAIUpdate : public AIUpdate, public JetAIUpdateInterface {
    MODULE_GLUE(JetAIUpdate, JetAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;

    enum Flag : uint32_t {
        PENDING_COMMAND = 0x001,
        FLYING = 0x002,
        INITIALIZED = 0x004,
        TAKING_OFF = 0x008,
        LANDING = 0x010,
        RETURNING_FOR_AMMO = 0x020,
        AWAITING_RUNWAY = 0x040,
        KEEP_ORDER_WHEN_EMPTY = 0x080,
        TAXIING = 0x100,
        ALL_FLAGS = 0x1FF,
    };

    JetAIUpdate(Thing* thing, const ModuleData* moduleData);
    ~JetAIUpdate() override;

    // --- Module ---
    void onObjectCreated() override;
    void onDelete() override;
    UpdateSleepTime update() override;

    // --- Orders ---
    void dispatchCommand(const AICommandRecord& command) override;

    // --- JetAIUpdateInterface ---
    const JetAIUpdateInterface* getJetAIUpdateInterface() const override { return this; }
    float getParkingOffset() const override { return getData().parkingOffset; }
    bool hasFlag(int32_t bit) const override { return bit >= 0 && bit < 32 && ((m_flags >> bit) & 1u) != 0; }
    int32_t pendingCommandKind() const override;
    void clearPendingCommand() override { setFlag(PENDING_COMMAND, false); }
    bool isReloadingAmmo() const override;

    // --- Unit AI hooks ---
    bool isIdle() const override;
    bool isInAirfieldSequence() const override;
    bool mayStepAside() const override;
    bool getAttackerAimOffset(Coord3D& offset) const override;
    void notifyTargetedBy(const Object* attacker, bool targeted) override;
    bool asksAttackersToHoldFire() const override;
    void onAttackTargetLost() override;
    bool isDoingGroundMovement() const override { return false; }
    bool chooseLocomotorSet(LocomotorSetType set) override;
    bool usesRemainingPathDistance() const override;
    bool mayAdjustDestination() const override;
    void stopSteering() override;

    // --- The airfield routine ---
    bool testFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void setFlag(Flag flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~static_cast<uint32_t>(flag)); }
    uint32_t getFlags() const { return m_flags; }
    // The live airfield's parking-place module (and the airfield), or null.
    ParkingPlaceBehaviorInterface* airfieldParking(Object** airfield = nullptr) const;
    // The nearest allied live airfield that has or gives the aircraft a space; null for none.
    Object* findNearestAirfield() const;
    // Moves the aircraft to `airfield` (enter and get-repaired orders); nothing when it gives no space.
    void assignToAirfield(Object* airfield, CommandSourceType source);
    // At least one weapon reloads only at base, and every such weapon is out of ammunition.
    bool areBaseReloadWeaponsEmpty() const;
    // Abandons the current state and enters `state` with the command source recorded.
    void startAirfieldState(StateID state, CommandSourceType source);
    const Coord3D& getHomePosition() const { return m_homePosition; }
    const Coord3D& getLandingSpot() const { return m_landingSpot; }
    uint32_t getReturnToBaseFrame() const { return m_returnToBaseFrame; }
    uint32_t getLockonEndFrame() const { return m_lockonEndFrame; }
    const std::list<ObjectID>& getAimingAttackers() const { return m_aimingAttackers; }
    const StoredAICommand& getStoredCommand() const { return m_storedCommand; }
    AudioEventRTS& afterburnerSound() { return m_afterburnerSound; }
    bool isAmbientOn() const { return m_ambientOn; }
    bool isCursorShown() const { return m_cursorShown; }
    // The current state's id, INVALID_STATE_ID without one.
    StateID stateId() const { return currentStateId(); }

    // --- Save ---
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

protected:
    AIStateMachine* makeStateMachine() override;
    void followPositionListCommand(const std::vector<Coord3D>& positions, Object* ignoreObject, bool exitPath,
                                   CommandSourceType source) override;
    void getRepairedCommand(Object* repairer, CommandSourceType source) override;
    void enterCommand(Object* container, CommandSourceType source) override;

private:
    void initializeOnFirstUse();
    bool isHelicopter() const;
    void updateDrawnHeight(ParkingPlaceBehaviorInterface* parking);
    void updateLockonCursor();
    void updateAmbientSound();
    void setAmbient(bool on);
    void xferBody(Xfer& xfer, bool forChecksum);

    Coord3D m_homePosition{};
    StoredAICommand m_storedCommand;
    uint32_t m_attackLocomotorUntil = 0;
    uint32_t m_attackersMissUntil = 0;
    uint32_t m_returnToBaseFrame = 0;
    std::list<ObjectID> m_aimingAttackers;
    uint32_t m_lockonEndFrame = 0;
    // Whether the logic shows a lock-on cursor (a cursor template is named and a lock-on runs).
    bool m_cursorShown = false;
    uint32_t m_flags = 0;
    Coord3D m_landingSpot{};
    bool m_ambientOn = true;
    AudioEventRTS m_afterburnerSound;
};

// The aircraft's JetAIUpdate, or null.
JetAIUpdate* jetAIOf(const Object* object);
