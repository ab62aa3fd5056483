#pragma once
// ParkingPlaceBehavior: the airfield. A grid of NumRows x NumCols parking spaces, numbered row by
// row (space = row x NumCols + column, which is also the space's door), from the owner's bones
// "Runway{c}Park{r}Han" (hangar), "Runway{c}Parking{r}" and "Runway{c}Prep{r}" (a missing bone
// stands at the owner); with HasRunways one runway per column from "RunwayStart{c}" and
// "RunwayEnd{c}", each with a holder and one aircraft waiting in line to take off. The grid is
// built on first need, never while the owner is under construction or sold; every operation first
// drops the holders that no longer live.
//
// It is the owner's production exit: a space is reserved when the aircraft is queued (except for
// PRODUCED_AT_HELIPAD types, which start at the bone "HeliPark01"), the new aircraft appears in its
// hangar and taxis to its space, and the production door of an occupied space is held open.
// Aircraft on the healing list gain 6 x HealAmountPerSecond / 30 every 6 frames. On death the
// grounded aircraft (and those taking off or landing) die with the airfield.
//
// Saves: version byte 4, UpdateModule's part, the spaces (count; occupant, reserved), the runways
// (count; holder, next in line, came-from-line), the healing list (count; id, frame added), the
// rally point and its flag (version 2), the next healing frame (version 3). Versions 1 to 3 write
// the three counts as bytes, version 4 as 16 bits, so grids and lists above 255 are kept. A load
// checks the counts against the built grid and the bytes left.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingSpaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>
#include <functional>
#include <vector>

class Matrix3D;
class Team;
class Xfer;

// The healing list shared by the airfield and the carrier deck: each listed aircraft is healed
// every PERIOD frames; the next healing frame is UPDATE_SLEEP_FOREVER while the list is empty.
class ParkedAircraftHealing {
public:
    static constexpr uint32_t PERIOD = 6;

    // Adds the object (once) or removes it; then the next healing frame is now + PERIOD, or never
    // for an empty list.
    void set(ObjectID id, bool add);
    // Drops the entries whose object is gone or destroyed; a list that lost any is rescheduled as
    // by set.
    void purge();
    // When the next healing frame has come: heals every living entry by PERIOD x perSecond / 30
    // from `healer` and drops the others.
    void heal(const Object& healer, float perSecond);
    bool contains(ObjectID id) const;
    std::size_t size() const { return m_entries.size(); }
    uint32_t getNextHealingFrame() const { return m_nextFrame; }

    // The entries (count, then id and frame added each; `wideCount`: the count is 16 bits, else a
    // byte). A load sets the next healing frame to 0 until xferNextFrame reads it.
    void xfer(Xfer& xfer, bool wideCount);
    void xferNextFrame(Xfer& xfer);

private:
    struct Entry {
        ObjectID id = INVALID_ID;
        uint32_t added = 0;
    };
    void reschedule();

    std::vector<Entry> m_entries;
    uint32_t m_nextFrame = 0x3FFFFFFF;
};

// The runway exit and approach point: `end` moved on by 0.75 x (end - start) in x and y, raised by
// `height` above `end`.
Coord3D runwayApproachPoint(const Coord3D& start, const Coord3D& end, float height);

// The angle of a bone transform's x axis.
float boneAngle(const Matrix3D& transform);
// The occupants' part of an airfield's death: each living one on the ground, or in its take-off
// or landing, is killed; the others fly on.
void killGroundedAircraft(const std::vector<ObjectID>& occupants);
// The occupants' part of an airfield's defection to `newTeam`: a living one in the air and not in
// its take-off or landing that belongs to another player gives up its space (`release`) and, when
// `airfield` made it, forgets its producer; every other living one defects for `detectionTime`.
void defectParkedAircraft(const std::vector<ObjectID>& occupants, ObjectID airfield, Team* newTeam,
                          uint32_t detectionTime, const std::function<void(ObjectID)>& release);

class ParkingPlaceBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    int32_t numRows = 0; // spaces per runway
    int32_t numCols = 0; // runways
    float approachHeight = 0.0f;
    float landingDeckHeightOffset = 0.0f;
    bool hasRunways = false;
    bool parkInHangars = false;
    float healAmountPerSecond = 0.0f;
};

class ParkingPlaceBehavior : public UpdateModule,
                             public DieModuleInterface,
                             public ParkingPlaceBehaviorInterface,
                             public ExitInterface {
    MODULE_GLUE(ParkingPlaceBehavior, ParkingPlaceBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 4;

    ParkingPlaceBehavior(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    ParkingPlaceBehaviorInterface* getParkingPlace() override { return this; }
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
    void transferRunwayReservationToNextInLineForTakeoff(ObjectID aircraft) override;
    float getApproachHeight() const override { return getData().approachHeight; }
    float getLandingDeckHeightOffset() const override { return getData().landingDeckHeightOffset; }
    void setHealee(Object* object, bool add) override;
    void killAllParkedUnits() override;
    void defectAllParkedUnits(Team* newTeam, uint32_t detectionTime) override;

    // --- ExitInterface ---
    int32_t reserveExitDoor(const ThingTemplate* thing, const Object* object) override;
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    void releaseExitDoor(int32_t door) override;
    void setRallyPoint(const Coord3D* position) override;
    const Coord3D* getRallyPoint() const override { return m_rallyPointSet ? &m_rallyPoint : nullptr; }
    bool getNaturalRallyPoint(Coord3D& position, bool extend) const override;
    bool getCreatePosition(Coord3D& position) const override;

    // --- DieModuleInterface ---
    void onDie(const DamageInfo& damage) override;

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    // For tests and the fuzz target.
    int32_t getSpaceCount() const { return static_cast<int32_t>(m_spaces.size()); }
    ObjectID getSpaceOccupant(int32_t index) const { return m_spaces[static_cast<std::size_t>(index)].occupant; }
    bool isSpaceReservedForExit(int32_t index) const
    {
        return m_spaces[static_cast<std::size_t>(index)].reservedForExit;
    }
    ObjectID getRunwayNextInLine(int32_t runway) const
    {
        return m_runways[static_cast<std::size_t>(runway)].nextInLine;
    }
    std::size_t getHealingCount() const { return m_healing.size(); }
    uint32_t getNextHealingFrame() const { return m_healing.getNextHealingFrame(); }

private:
    struct Space {
        Coord3D hangar{};
        float hangarOrientation = 0.0f;
        Coord3D parking{};
        Coord3D prep{};
        float parkingOrientation = 0.0f;
        int32_t runway = -1;
        int32_t door = -1;
        ObjectID occupant = INVALID_ID;
        bool reservedForExit = false;

        bool isFree() const { return occupant == INVALID_ID && !reservedForExit; }
    };
    struct Runway {
        Coord3D start{};
        Coord3D end{};
        ObjectID holder = INVALID_ID;
        ObjectID nextInLine = INVALID_ID;
        bool holderCameFromLine = false;
    };

    // Builds the grid once (not while the owner is under construction or sold) and frees the
    // spaces, runways and healing entries of objects that no longer live.
    void buildAndPurge() const;
    // `releaseDoors`: the production's doors of the new spaces are let go (not on a load).
    void buildSpaces(bool releaseDoors) const;
    void purgeDead() const;
    // Lets go of the space's exit reservation and its production door.
    void freeSpace(Space& space) const;
    void holdDoorOpen(int32_t door, bool holdOpen) const;
    // The world position of "HeliPark01" (the owner's position without it) and whether it exists.
    bool findHelipad(Coord3D& position, float* orientation) const;

    mutable ParkingSpaces<Space> m_spaces;
    mutable std::vector<Runway> m_runways;
    mutable ParkedAircraftHealing m_healing;
    Coord3D m_rallyPoint{};
    bool m_rallyPointSet = false;
};
