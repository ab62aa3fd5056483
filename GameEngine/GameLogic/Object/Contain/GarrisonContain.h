#pragma once
// GarrisonContain: the container of buildings that infantry occupy and fire from. While occupied the
// building joins the first occupant's player's default team and has CAN_ATTACK; its occupants carry
// the weapon bonus GARRISONED and shoot from the "FIREPOINT" bones of the building's damage level
// (40 fire positions per level, from the logic bone source), each taking the free one nearest its
// target. Every frame an occupant that stops attacking, or whose target is out of its weapon's
// reach, gives its position up, and an attacker takes a free one nearer its target when there is
// one. With a "GarrisonGun" type, the client shows a gun at each held position of an enclosing
// building, turned to the target, flashing (FIRING_A) for 5 frames after a shot that is not poison;
// the logic asks for it by the building's id and the slot and never holds it. A building that does
// not enclose its occupants stands them at its "STATION" bones instead.
// The last one out gives the building back to its previous team (held by id, so a team
// that is gone is simply not found). A really damaged building orders everybody out unless it is
// GARRISONABLE_UNTIL_DESTROYED; a sale puts everybody out at once; an evacuation side of 1 or 2 puts
// occupants on one side of the building and sends them 10 minor radii away; emptying it keeps a
// clear evacuation spot beside it.
//
// Saves: version byte 1, the OpenContain part, the previous team's id, the disguised flag, the
// number of garrison slots (40) and per slot the occupant, the target, the frame assigned, the
// muzzle-flash frame and a gun drawable id (always 0: gun drawables are the client's own), the
// slots in use, the 120 garrison points (1440 raw bytes), the garrison-points-ready flag, the
// evacuation spot flag and the evacuation spot.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"

#include <cstdint>
#include <vector>

class GarrisonContainModuleData : public OpenContainModuleData {
public:
    // The occupants a new garrison starts with.
    struct InitialRoster {
        AsciiString templateName;
        int32_t count = 0;
        AsciiString file; // where the line was read
        uint32_t line = 0;
    };

    GarrisonContainModuleData();
    static void buildFieldParse(FieldParseChain& chain);
    // Field parser of "InitialRoster": a template name, then an optional count (1 without one).
    // Each line replaces both values. `store` is the record itself (row offset 0 at base offset 0).
    // A line without a name, or a count that is not a whole number: ERROR_BAD_INI.
    static void parseInitialRoster(INI& ini, void* instance, void* store, const void* userData);
    // An InitialRoster type that names no object type stops the start-up with its file and line.
    void checkNamesAfterLoad() const override;

    const InitialRoster& getInitialRoster() const { return m_initialRoster; }

    bool mobileGarrison = false;
    bool healObjects = false;
    float framesForFullHeal = 1.0f;
    bool immuneToClearBuildingAttacks = false;
    bool isEnclosingContainer = true;

private:
    InitialRoster m_initialRoster;
};

class GarrisonContain : public OpenContain {
    MODULE_GLUE(GarrisonContain, GarrisonContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t MAX_GARRISON_POINTS = 40;
    static constexpr int32_t DAMAGE_LEVELS = 3;

    GarrisonContain(Thing* thing, const ModuleData* moduleData);

    void onObjectCreated() override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    bool isGarrisonable() const override { return true; }
    bool isBunkerBustable() const override { return true; }
    bool isImmuneToClearBuildingAttacks() const override { return getData().immuneToClearBuildingAttacks; }
    bool isEnclosingContainerFor(const Object*) const override { return getData().isEnclosingContainer; }
    bool showsContentsInInterface() const override { return true; }
    bool isPassengerAllowedToFire(ObjectID passenger) const override;
    const Player* getApparentControllingPlayer(const Player* observer) const override;
    void recalcApparentControllingPlayer() override;
    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    void onContainerSold() override;
    void removeAllContained(bool exposeStealthUnits) override;
    void redeployOccupants() override;
    bool getGarrisonPointNear(Coord3D& position, const Coord3D& target) const override;
    bool positionPassengerToFireAtPosition(Object* passenger, const Weapon* weapon, const Coord3D& target) override;
    bool positionPassengerToFireAtObject(Object* passenger, const Weapon* weapon, const Object* victim) override;
    void setEvacuationSide(int32_t side) override { m_evacuationSide = side; }
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState) override;

    int32_t getSlotsInUse() const { return m_slotsInUse; }
    // The slot the object holds; -1 for none.
    int32_t findSlot(const Object* object) const;
    // The position of the station the object stands at; null when it holds none.
    const Coord3D* findStation(const Object* object) const;
    const Coord3D* getEvacuationSpot() const { return m_evacuationSpotValid ? &m_evacuationSpot : nullptr; }

private:
    struct Station {
        ObjectID occupant = INVALID_ID;
        Coord3D position{0.0f, 0.0f, 0.0f};
    };
    struct GarrisonSlot {
        Object* occupant = nullptr;
        ObjectID target = INVALID_ID;
        uint32_t frameAssigned = 0;
        uint32_t muzzleFlashFrame = 0;
        bool hasGun = false; // the client shows a gun drawable at the position
    };

    // 0 pristine, 1 damaged, 2 really damaged or rubble; -1 without a body.
    int32_t damageLevel() const;
    // Up to `count` positions of the numbered bones `prefix` as the building's model poses them at
    // the damage level; the number found.
    int32_t readLevelBones(const char* prefix, int32_t level, int32_t count, Coord3D* positions) const;
    void readGarrisonPoints();
    void readStations();
    // Where an occupant leaves: the building's position, or a usable cell behind or in front of it
    // for a unit whose locomotor cannot stand on the building's cell.
    Coord3D doorStart(const Object& object) const;
    // The occupant's attack target while it attacks: its AI's goal object (the id in `victim`),
    // else its goal position (`victim` INVALID_ID). False when it attacks nothing.
    bool attackTarget(const Object* occupant, Coord3D& target, ObjectID& victim) const;
    // The frame's bookkeeping: fire positions of an enclosing building, stations of another.
    void trackFirePositions();
    void trackStations();
    // Keeps the evacuation spot clear beside the building, searching a new one when it is not.
    void refreshEvacuationSpot();
    // The free slot whose point of the level is nearest the target; -1 when none is free.
    int32_t closestFreeSlot(int32_t level, const Coord3D& target) const;
    void putAtGarrisonPoint(Object* object, ObjectID target, int32_t level, int32_t slot);
    void releaseSlot(Object* object);
    // Asks the client for an operation on the gun drawable of the slot.
    void tellGun(int32_t slot, GarrisonGunRequest request) const;
    // The muzzle flashes of the occupants that fired in the previous frame, and the end of those
    // older than 4 frames.
    void trackMuzzleFlashes();
    bool takeFirePosition(Object* passenger, const Weapon* weapon, const Coord3D& target, const Object* victim);
    Team* previousTeam() const;

    uint32_t m_previousTeamID = 0;
    GarrisonSlot m_slots[MAX_GARRISON_POINTS];
    ObjectID m_loadedOccupants[MAX_GARRISON_POINTS] = {};
    int32_t m_slotsInUse = 0;
    Coord3D m_points[DAMAGE_LEVELS][MAX_GARRISON_POINTS] = {};
    Coord3D m_evacuationSpot{0.0f, 0.0f, 0.0f};
    std::vector<Station> m_stations;
    bool m_stationsReady = false;
    bool m_pointsReady = false;
    bool m_disguised = false;
    bool m_evacuationSpotValid = false;
    int32_t m_evacuationSide = 3;
};
