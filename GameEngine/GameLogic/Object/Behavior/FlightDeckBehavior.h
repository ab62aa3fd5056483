#pragma once
// FlightDeckBehavior: a carrier's flight deck and the carrier's AI. The deck has NumRunways (1 or
// 2) runways of NumSpacesPerRunway spaces each, from the bones named in RunwayNSpaces (front
// first), ordered slot by slot (space = slot x NumRunways + runway, so the first NumRunways spaces
// are the front row). Built on first need (never while the carrier is under construction or sold),
// it fills every space with a PayloadTemplate aircraft; a load builds it without aircraft.
//
// Orders the carrier gets from a player or a script are relayed to its aircraft: attack and
// force-attack an object, attack a position, attack-move and guard go at once to every aircraft in
// the air or busy off the deck, and each runway launches its front aircraft one per
// LaunchWaveDelay, each LaunchRampDelay after raising the runway's ramp (DOOR_2 / DOOR_3 model
// conditions); an idle order calls the flying aircraft home. Lost aircraft are replaced through
// the carrier's production queue, one at a time, DockAnimationDelay + ReplacementDelay apart, while
// the queue is empty; idle aircraft move forward into free spaces every ParkingCleanupPeriod.
// Parked aircraft are healed as on an airfield; the carrier is NO_ATTACK while its deck is empty.
//
// Saves: version byte 2, AIUpdate's part, the occupants (count), the runways' take-off and landing
// holders (count), the healing list (count), the healing, cleanup, last-order and replacement
// frames, the relayed target, kind and position, then the two runways' launch timers and ramp
// flags (count 2). Version 1 writes the three counts as bytes, version 2 as 16 bits. A load checks
// the counts against the built deck; a timer count above 2 has its extra timers read and dropped.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <array>
#include <cstdint>
#include <vector>

struct AICommandRecord;

class FlightDeckBehaviorModuleData : public AIUpdateModuleData {
public:
    static constexpr int32_t MAX_RUNWAYS = 2;

    static void buildFieldParse(FieldParseChain& chain);
    // "Runway1Takeoff = Start End": the next two bone names (the second may be missing).
    static void parseBonePair(INI& ini, void* instance, void* store, const void* userData);
    // Refuses a runway count outside 1..2 and a space list shorter than NumSpacesPerRunway.
    void checkNamesAfterLoad() const override;

    struct RunwayBones {
        std::vector<AsciiString> spaces;
        std::array<AsciiString, 2> takeoff; // start, end
        std::array<AsciiString, 2> landing;
        std::vector<AsciiString> taxi;
        std::vector<AsciiString> creation;
        AsciiString catapultSystem;
    };

    int32_t numRunways = 0;
    int32_t numSpacesPerRunway = 0;
    RunwayBones runways[MAX_RUNWAYS];
    float approachHeight = 0.0f;
    float landingDeckHeightOffset = 0.0f;
    float healAmountPerSecond = 0.0f;
    uint32_t parkingCleanupPeriod = 0; // frames
    uint32_t humanFollowPeriod = 0;
    AsciiString payloadTemplateName;
    uint32_t replacementDelay = 0;
    uint32_t dockAnimationDelay = 0;
    uint32_t launchWaveDelay = 0;
    uint32_t launchRampDelay = 0;
    uint32_t lowerRampDelay = 0;
    uint32_t catapultFireDelay = 0;
};

class FlightDeckBehavior : public AIUpdate,
                           public ParkingPlaceBehaviorInterface,
                           public DieModuleInterface,
                           public ExitInterface {
    MODULE_GLUE(FlightDeckBehavior, FlightDeckBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    FlightDeckBehavior(Thing* thing, const ModuleData* moduleData);

    ParkingPlaceBehaviorInterface* getParkingPlace() override { return this; }
    DieModuleInterface* getDie() override { return this; }
    ExitInterface* getExitUpdate() override { return this; }

    // --- ParkingPlaceBehaviorInterface ---
    bool shouldReserveDoorWhenQueued(const ThingTemplate* aircraft) const override;
    bool hasAvailableSpaceFor(const ThingTemplate* aircraft) const override;
    bool hasReservedSpace(ObjectID aircraft) const override;
    int32_t getSpaceIndex(ObjectID aircraft) const override;
    bool reserveSpace(ObjectID aircraft, float parkingOffset, ParkingPlaceInfo* info) override;
    void releaseSpace(ObjectID aircraft) override;
    bool reserveRunway(ObjectID aircraft, bool forLanding) override;
    void calcPPInfo(ObjectID aircraft, ParkingPlaceInfo& info) const override;
    void releaseRunway(ObjectID aircraft) override;
    int32_t getRunwayCount() const override { return static_cast<int32_t>(m_runways.size()); }
    ObjectID getRunwayReservation(int32_t runway, RunwayReservationType kind) const override;
    float getApproachHeight() const override { return getData().approachHeight; }
    float getLandingDeckHeightOffset() const override { return getData().landingDeckHeightOffset; }
    void setHealee(Object* object, bool add) override;
    void killAllParkedUnits() override;
    void defectAllParkedUnits(Team* newTeam, uint32_t detectionTime) override;
    bool reassignParkingSpace(ObjectID aircraft, Coord3D& space, int32_t& oldIndex, int32_t& newIndex) override;
    const std::vector<Coord3D>* getRunwayCreationPoints(ObjectID aircraft) const override;
    const std::vector<Coord3D>* getRunwayTaxiPoints(ObjectID aircraft) const override;

    // --- ExitInterface ---
    int32_t reserveExitDoor(const ThingTemplate*, const Object*) override { return 0; }
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    void setRallyPoint(const Coord3D*) override {}

    // --- DieModuleInterface ---
    void onDie(const DamageInfo& damage) override;

    // --- The carrier's orders ---
    void dispatchCommand(const AICommandRecord& command) override;

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    // For tests and the fuzz target.
    int32_t getSpaceCount() const { return static_cast<int32_t>(m_spaces.size()); }
    ObjectID getSpaceOccupant(int32_t index) const { return m_spaces[static_cast<std::size_t>(index)].occupant; }
    const Coord3D& getSpacePosition(int32_t index) const { return m_spaces[static_cast<std::size_t>(index)].position; }
    int32_t getRelayedCommand() const { return m_relayedCommand; }
    bool isRampRaised(int32_t runway) const { return m_launch[static_cast<std::size_t>(runway)].rampRaised; }
    uint32_t getNextReplacementFrame() const { return m_nextReplacementFrame; }

private:
    struct Space {
        Coord3D position{};
        float orientation = 0.0f;
        int32_t runway = 0;
        ObjectID occupant = INVALID_ID;

        bool isFree() const { return occupant == INVALID_ID; }
    };
    struct Runway {
        Coord3D takeoffStart{};
        Matrix3D creationTransform;
        Coord3D takeoffEnd{};
        Coord3D landingStart{};
        Coord3D landingEnd{};
        std::vector<Coord3D> taxi;
        std::vector<Coord3D> creation;
        float creationOrientation = 0.0f;
        ObjectID takeoffHolder = INVALID_ID;
        ObjectID landingHolder = INVALID_ID;
    };
    struct LaunchTimers {
        uint32_t nextLaunchFrame = 0;
        uint32_t launchFrame = 0;
        uint32_t catapultFrame = 0;
        uint32_t lowerRampFrame = 0;
        bool rampRaised = false;
    };

    // Builds the deck on first need, filled with aircraft (a load builds it without), and frees
    // the spaces and runways of aircraft that no longer live.
    void buildAndPurge() const;
    void buildDeck(bool createAircraft) const;
    void purgeDead() const;
    const Runway* runwayOf(ObjectID aircraft) const;
    bool holdsTakeoff(ObjectID aircraft) const;
    // Whether the aircraft takes the relayed order now: in the air, or busy off the deck and not
    // on its way in (a jet about to enter, or any aircraft under an idle order, forgets its pending
    // order instead).
    bool isEligible(Object& aircraft) const;
    // The same test for an aircraft on the deck, without the airborne case.
    bool isBusyOffDeck(Object& aircraft) const;
    void giveRelayedOrder(Object& aircraft) const;
    void relayToEligible() const;
    void cleanUpParking(uint32_t now);
    void orderReplacement(uint32_t now);
    void runLaunches(uint32_t now);
    void switchRamp(int32_t runway, bool raised);
    bool hasRelayTarget() const;

    mutable const ThingTemplate* m_payload = nullptr; // resolved again after a load
    mutable ParkingSpaces<Space> m_spaces;
    mutable std::vector<Runway> m_runways;
    mutable ParkedAircraftHealing m_healing;
    uint32_t m_nextCleanupFrame = 0;
    uint32_t m_lastReplacementOrderFrame = 0x3FFFFFFF;
    uint32_t m_nextReplacementFrame = 0;
    int32_t m_relayedCommand = -1;
    ObjectID m_relayedTarget = INVALID_ID;
    Coord3D m_relayedPosition{};
    std::array<LaunchTimers, FlightDeckBehaviorModuleData::MAX_RUNWAYS> m_launch{};
};
