#pragma once
// DeliverPayloadAIUpdate: the AI module of aircraft that fly in from the map edge, deliver a payload
// over a target and leave the map again (module kind "DeliverPayloadAIUpdate"): troop and cargo
// drops, bomb releases, dives and strafing runs. Beside the ordinary unit AI (its machine is named
// "DeliverPayloadBasicAI") it owns the delivery machine (DeliverPayloadStates.h) that the three
// entries start: the creation lists' delivery nugget (deliverPayload, with the nugget's record), the
// unit AI's move-evacuate-and-exit order (kind 4) and the reinforcement script actions (both
// beginDeliveryWithModuleData).
//
// Frame update: the decal's throb, the delivery machine (not while the AI is dead), the dive and
// strafing run, then the unit AI; always runs again next frame.
//
// Passengers leave only while the delivering state has its doors open (getPassengerExitStatus);
// once the aircraft heads off the map it takes no command at all.
//
// Visible payload items are made whether or not this machine shows the aircraft: their positions
// come from the bone source (the aircraft's position when the bone is missing); the sub-objects
// shown and hidden are drawable requests only.
//
// Save (version 6): version byte, AIUpdate's block, target and move-to positions, visible items
// dropped, dive state (4 raw bytes), the delivery record field by field (pre-open distance from
// version 5; weapon template by name; the decal template's own block), machine present, the
// machine's block (version 2 on), the decal's (empty) block, passengers may exit (2), accepts
// commands (3), last squared distance (4); version 6 adds whether the delivery decal was shown (it is
// remade after loading). The strafe effect is not saved (a loaded delivery strafes without it: it is
// a client effect). Dive states, drop counts, the strafing slot and the weapon name are checked
// (XFER_STATUS_BAD_VALUE / XFER_STATUS_UNKNOWN_NAME).
//
// Logic thread only.

#include "GameEngine/GameClient/System/RadiusDecal.h"
#include "GameEngine/GameClient/System/RadiusDecalTemplate.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNuggets.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

class DeliverPayloadStateMachine;
class ThingTemplate;

class DeliverPayloadAIUpdateModuleData : public AIUpdateModuleData {
public:
    DeliverPayloadAIUpdateModuleData() = default;
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t doorDelay = 0; // frames
    AsciiString putInContainerName;
    float deliveryDistance = 0.0f;
    int32_t maxAttempts = 0;
    uint32_t dropDelay = 0; // frames
    Coord3D dropOffset{};
    Coord3D dropVariance{};
    RadiusDecalTemplate deliveryDecal;
    float deliveryDecalRadius = 0.0f;
};

enum DeliverPayloadDiveState : int32_t {
    DIVE_PENDING = 0,
    DIVE_ACTIVE = 1,
    DIVE_OVER = 2,
};

class DeliverPayloadAIUpdate : public AIUpdate, public DeliverPayloadAIInterface {
    MODULE_GLUE(DeliverPayloadAIUpdate, DeliverPayloadAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 6;
    // Length of the strafing run's walk from the target, before its 0.67 share.
    static constexpr float STRAFE_WALK_LENGTH = 100.0f;
    // Strafing fires only while the aircraft climbs or sinks slower than this (units a frame).
    static constexpr float STRAFE_MAX_VERTICAL_SPEED = 5.0f;

    DeliverPayloadAIUpdate(Thing* thing, const ModuleData* moduleData);
    ~DeliverPayloadAIUpdate() override;

    // --- Starting a delivery ---
    // Replaces a running delivery: positions and record kept, decal made at the target, dive
    // pending (or over without a dive start), the loaded sub-objects shown, machine in its approach.
    void deliverPayload(const Coord3D& moveToPosition, const Coord3D& targetPosition,
                        const DeliverPayloadData& data) override;
    // A delivery to `position` (as move-to and target) with the module data's distance, attempts,
    // drop delay, offset, variance and decal; everything else keeps the record's defaults.
    void beginDeliveryWithModuleData(const Coord3D& position);
    // The container each reinforcement goes into first ("PutInContainer"); null for none.
    const ThingTemplate* getPutInContainerTemplate() const;
    float getCurrentLocomotorMaxSpeed() const override;
    float getCurrentLocomotorPreferredHeight() const override;

    // --- Unit AI hooks ---
    UpdateSleepTime update() override;
    bool mayTakeCommand(const AICommandRecord& command) const override;
    int32_t getPassengerExitStatus(const Object* passenger) const override;
    bool isPassengerExitBlocked() const;

    // --- What the delivery states read and change ---
    DeliverPayloadStateMachine* getDeliveryMachine() const { return m_deliveryMachine; }
    const Coord3D& getTargetPosition() const { return m_targetPosition; }
    const Coord3D& getMoveToPosition() const { return m_moveToPosition; }
    const DeliverPayloadData& getParams() const { return m_params; }
    int32_t getVisibleItemsDropped() const { return m_visibleItemsDropped; }
    DeliverPayloadDiveState getDiveState() const { return m_diveState; }
    bool getPassengersMayExit() const { return m_passengersMayExit; }
    void setPassengersMayExit(bool may) { m_passengersMayExit = may; }
    bool getAcceptsCommands() const { return m_acceptsCommands; }
    void setAcceptsCommands(bool accepts) { m_acceptsCommands = accepts; }
    float getLastSquaredDistance() const { return m_lastSquaredDistance; }
    const RadiusDecal& getDeliveryDecal() const { return m_deliveryDecal; }
    void clearDeliveryDecal()
    {
        m_deliveryDecal.clear();
        m_decalShown = false;
    }
    // Passes while closing in within delivery + pre-open distance, else within the delivery distance;
    // remembers the squared distance for the next test.
    bool isWithinDeliveryRange();
    // Outside the whole map (border included).
    bool isOutsideMap() const;
    // One drop of the delivering state: true when nothing is left to deliver.
    bool dropOnce();
    // The current locomotor's speed / turn rate for the body's damage state (999999 for no turn rate).
    float turnRadius() const;

    // --- Save (the checksum is the unit AI's) ---
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

protected:
    AIStateMachine* makeStateMachine() override;
    void moveToPositionEvacuateAndExitCommand(const Coord3D& position, CommandSourceType source) override;

private:
    void makeDeliveryDecal();
    void updateDive();
    void strafe(float distance3D);
    void dropContainedItem(Object& item);
    void dropVisibleItem(int32_t index, std::vector<AsciiString>& hidden);
    void xferParams(Xfer& xfer, uint8_t version);

    DeliverPayloadStateMachine* m_deliveryMachine = nullptr;
    Coord3D m_targetPosition{};
    Coord3D m_moveToPosition{};
    DeliverPayloadData m_params;
    int32_t m_visibleItemsDropped = 0;
    RadiusDecal m_deliveryDecal;
    float m_lastSquaredDistance = 0.0f;
    bool m_passengersMayExit = false;
    bool m_acceptsCommands = true;
    DeliverPayloadDiveState m_diveState = DIVE_PENDING;
    // Whether the decal was made and not yet cleared by heading off (so a load remakes it).
    bool m_decalShown = false;
};

// The object's payload delivery module, or null.
DeliverPayloadAIUpdate* deliverPayloadAIOf(const Object* object);

// The strafing aim point (its height still the target's): the target moved along the horizontal
// velocity direction by 0.67 x t x 100, t = (dive start - distance) / (dive start - dive end). Equal
// dive distances or no horizontal velocity aim at the target; the result is always finite.
Coord3D deliveryStrafeAimPoint(const Coord3D& target, const Coord3D& velocity, float diveStart, float diveEnd,
                               float distance3D);
// Frames an aircraft stays off the map before it re-enters: ceil(turn radius / speed); 0 without
// speed, at most MAX_OFF_MAP_FRAMES (so the re-entry frame never wraps).
uint32_t deliveryOffMapFrames(float turnRadius, float speed);
