#pragma once
// The interfaces of single update and behaviour kinds that other modules and the object code ask:
// docks, power plants, hordes, airfields, projectiles and countermeasures, bridges, mines, stealth,
// flammability and the like.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>
#include <vector>

class DamageInfo;
class Object;
class Team;
class ThingTemplate;
class WeaponTemplate;

// A dock (supply warehouse or centre, repair pad, railed transport station). The defaults describe
// a closed dock that accepts nobody and leave every position as it is. `index` is the docker's
// approach slot, written back with `position` on success.
class DockUpdateInterface {
public:
    virtual ~DockUpdateInterface() = default;
    virtual bool isClearToApproach(const Object& docker) const
    {
        (void)docker;
        return false;
    }
    virtual bool reserveApproachPosition(Object& docker, Coord3D& position, int32_t& index)
    {
        (void)docker;
        (void)position;
        (void)index;
        return false;
    }
    virtual bool advanceApproachPosition(Object& docker, Coord3D& position, int32_t& index)
    {
        (void)docker;
        (void)position;
        (void)index;
        return false;
    }
    virtual bool isClearToEnter(const Object& docker) const
    {
        (void)docker;
        return false;
    }
    virtual bool isClearToAdvance(const Object& docker, int32_t index) const
    {
        (void)docker;
        (void)index;
        return false;
    }
    // The world positions of the dock's entry, action and exit points for the docker.
    virtual void getEnterPosition(const Object& docker, Coord3D& position) const { (void)docker, (void)position; }
    virtual void getDockPosition(const Object& docker, Coord3D& position) const { (void)docker, (void)position; }
    virtual void getExitPosition(const Object& docker, Coord3D& position) const { (void)docker, (void)position; }
    virtual void onApproachReached(Object& docker) { (void)docker; }
    virtual void onEnter(Object& docker) { (void)docker; }
    virtual void onDock(Object& docker) { (void)docker; }
    virtual void onExit(Object& docker) { (void)docker; }
    // One dock action; true while the docker should stay docked. `drone` is the docker's drone or null.
    virtual bool action(Object& docker, Object* drone)
    {
        (void)docker;
        (void)drone;
        return false;
    }
    virtual void cancelDock(Object& docker) { (void)docker; }
    virtual bool isDockOpen() const { return false; }
    virtual void setDockOpen(bool open) { (void)open; }
    virtual void setDockCrippled(bool crippled) { (void)crippled; }
    virtual bool isAllowPassthroughType() const { return false; }
    virtual bool isRallyPointAfterDockType() const { return false; }
};

// The railed transport dock (answered through the railed-dock query).
class RailedTransportDockUpdateInterface {
public:
    virtual ~RailedTransportDockUpdateInterface() = default;
    // True while a unit is being pulled in or pushed out.
    virtual bool isLoadingOrUnloading() const = 0;
    virtual void unloadAllPassengers() = 0;
    virtual void unloadSinglePassenger() = 0;
};

// The horde module: whether its object counts as in a horde now.
class HordeUpdateInterface {
public:
    virtual ~HordeUpdateInterface() = default;
    virtual bool isHordeMember() const { return false; }
    // Always false in this game's horde rules; kept for the interface's order.
    virtual bool showsHordeFlag() const { return false; }
    // In the horde and a true member of it.
    virtual bool isCountedHordeMember() const { return isHordeMember(); }
    // The data's AllowedNationalism.
    virtual bool allowsNationalism() const { return true; }
};

// The power plant's rods.
class PowerPlantUpdateInterface {
public:
    virtual ~PowerPlantUpdateInterface() = default;
    // Starts raising (true) or lowering the rods.
    virtual void extendRods(bool extend) = 0;
};

class OverchargeBehaviorInterface {
public:
    virtual ~OverchargeBehaviorInterface() = default;
    // enable(!isOverchargeActive()).
    virtual void toggle() = 0;
    virtual void enable(bool on) { (void)on; }
    virtual bool isOverchargeActive() const = 0;
};

// The paths of an aircraft at its airfield, filled by ParkingPlaceBehaviorInterface::calcPPInfo.
struct ParkingPlaceInfo {
    Coord3D parkingPosition{};
    float parkingOrientation = 0.0f;
    Coord3D prepPosition{};
    Coord3D runwayStart{};
    Coord3D runwayEnd{};
    Coord3D runwayExit{};
    Coord3D landingStart{};
    Coord3D landingEnd{};
    Coord3D runwayApproach{};
    Coord3D hangarPosition{};
    float runwayLength = 0.0f;
    float hangarOrientation = 0.0f;
};

// Which holder of a runway getRunwayReservation answers.
enum RunwayReservationType : int32_t {
    RESERVATION_TAKEOFF = 0,
    RESERVATION_LANDING = 1,
};

class ParkingPlaceBehaviorInterface {
public:
    virtual ~ParkingPlaceBehaviorInterface() = default;
    virtual bool shouldReserveDoorWhenQueued(const ThingTemplate* aircraft) const
    {
        (void)aircraft;
        return true;
    }
    // The airfield handles the aircraft's type and has a free space for it.
    virtual bool hasAvailableSpaceFor(const ThingTemplate* aircraft) const
    {
        (void)aircraft;
        return false;
    }
    // Whether the object of that id holds a space.
    virtual bool hasReservedSpace(ObjectID aircraft) const = 0;
    // -1: none.
    virtual int32_t getSpaceIndex(ObjectID aircraft) const
    {
        (void)aircraft;
        return -1;
    }
    virtual bool reserveSpace(ObjectID aircraft, float parkingOffset, ParkingPlaceInfo* info)
    {
        (void)aircraft;
        (void)parkingOffset;
        (void)info;
        return false;
    }
    virtual void releaseSpace(ObjectID aircraft) { (void)aircraft; }
    virtual bool reserveRunway(ObjectID aircraft, bool forLanding)
    {
        (void)aircraft;
        (void)forLanding;
        return false;
    }
    virtual void calcPPInfo(ObjectID aircraft, ParkingPlaceInfo& info) const
    {
        (void)aircraft;
        (void)info;
    }
    virtual void releaseRunway(ObjectID aircraft) { (void)aircraft; }
    virtual int32_t getRunwayCount() const { return 0; }
    virtual ObjectID getRunwayReservation(int32_t runway, RunwayReservationType kind) const
    {
        (void)runway;
        (void)kind;
        return INVALID_ID;
    }
    virtual void transferRunwayReservationToNextInLineForTakeoff(ObjectID aircraft) { (void)aircraft; }
    virtual float getApproachHeight() const { return 0.0f; }
    virtual float getLandingDeckHeightOffset() const = 0;
    virtual void setHealee(Object* object, bool add)
    {
        (void)object;
        (void)add;
    }
    virtual void killAllParkedUnits() {}
    virtual void defectAllParkedUnits(Team* newTeam, uint32_t detectionTime) = 0;
    // A carrier deck moves the aircraft forward into a free space of its runway: true with the new
    // space's position and the old and new space indices; false (nothing written) when it stays,
    // and always for the airfield.
    virtual bool reassignParkingSpace(ObjectID aircraft, Coord3D& space, int32_t& oldIndex, int32_t& newIndex)
    {
        (void)aircraft;
        (void)space;
        (void)oldIndex;
        (void)newIndex;
        return false;
    }
    // The deck's creation and taxi points of the aircraft's runway; null without one (and always
    // for the airfield).
    virtual const std::vector<Coord3D>* getRunwayCreationPoints(ObjectID aircraft) const
    {
        (void)aircraft;
        return nullptr;
    }
    virtual const std::vector<Coord3D>* getRunwayTaxiPoints(ObjectID aircraft) const
    {
        (void)aircraft;
        return nullptr;
    }
};

class ProjectileUpdateInterface {
public:
    virtual ~ProjectileUpdateInterface() = default;
    // The projectile leaves the launcher's weapon (`victim` may be null: a position shot at
    // `target`); ends by calling fireAt. `exhaustName` names the exhaust particle system (may be
    // empty).
    virtual void launchFrom(const Object* victim, const Coord3D* target, const Object* launcher, int32_t weaponSlot,
                            int32_t barrel, const WeaponTemplate* detonationWeapon, const AsciiString& exhaustName) = 0;
    virtual void fireAt(const Object* victim, const Coord3D* target, const WeaponTemplate* detonationWeapon,
                        const AsciiString& exhaustName)
    {
        (void)victim;
        (void)target;
        (void)detonationWeapon;
        (void)exhaustName;
    }
    // Whether contacts may detonate it.
    virtual bool isArmed() const { return true; }
    virtual ObjectID getLauncherId() const = 0;
    // A contact; true when the projectile handled it (physics then does nothing more).
    virtual bool handleCollision(Object* other, const Coord3D* location, const Coord3D* normal)
    {
        (void)other;
        (void)location;
        (void)normal;
        return false;
    }
    // The projectile turns to a decoy after that many frames.
    virtual void setDecoyDelay(uint32_t frames) { (void)frames; }
    // The projectile becomes jammed (its victim was subdued).
    virtual void jam() {}
};

class CountermeasuresBehaviorInterface {
public:
    virtual ~CountermeasuresBehaviorInterface() = default;
    // The notice of an incoming missile that has locked on.
    virtual void reportMissileForCountermeasures(Object* missile) = 0;
    // The flare the missile should chase; INVALID_ID for none.
    virtual ObjectID calcCountermeasureToDivertTo(const Object& missile) = 0;
    virtual void reloadCountermeasures() {}
    // The upgrade has switched the countermeasures on.
    virtual bool isActive() const = 0;
};

// The behaviour of a bridge object: its towers (a BridgeTowerType, 0..3) and its repair scaffold.
class BridgeBehaviorInterface {
public:
    virtual ~BridgeBehaviorInterface() = default;
    // Stores the tower's id (INVALID_ID for null); other types are ignored.
    virtual void assignTower(int32_t towerType, Object* tower) = 0;
    // INVALID_ID for a type above 3.
    virtual ObjectID towerIdFor(int32_t towerType) const = 0;
    virtual void raiseScaffold() {}
    virtual void dismantleScaffold() {}
    virtual bool isScaffoldMoving() const { return false; }
    // True while the repair scaffold is still up: a bridge back from rubble stays closed then.
    virtual bool hasScaffold() const = 0;
};

// The behaviour of a bridge tower: the bridge object it belongs to and its corner.
class BridgeTowerBehaviorInterface {
public:
    virtual ~BridgeTowerBehaviorInterface() = default;
    virtual void linkBridge(Object* bridge) = 0;
    virtual ObjectID getLinkedBridgeID() const = 0;
    virtual void assignCorner(int32_t towerType) = 0;
};

enum ScaffoldMotion : int32_t {
    SCAFFOLD_STILL = 0,
    SCAFFOLD_RISING = 1,
    SCAFFOLD_BUILDING_ACROSS = 2,
    SCAFFOLD_TEARING_DOWN = 3,
    SCAFFOLD_SINKING = 4,
};

class BridgeScaffoldBehaviorInterface {
public:
    virtual ~BridgeScaffoldBehaviorInterface() = default;
    virtual void setTrackPoints(const Coord3D& createPoint, const Coord3D& risePoint, const Coord3D& buildPoint) = 0;
    virtual void changeMotion(ScaffoldMotion motion) = 0;
    virtual ScaffoldMotion currentMotion() const = 0;
    virtual void turnBack() = 0;
    virtual void setAcrossSpeed(float speed) = 0;
    virtual void setRiseSpeed(float speed) = 0;
};

class RebuildHoleBehaviorInterface {
public:
    virtual ~RebuildHoleBehaviorInterface() = default;
    virtual void beginRebuild(const ThingTemplate* building, ObjectID formerStructure) = 0;
    virtual ObjectID getFormerStructureID() const { return INVALID_ID; }
    virtual ObjectID getRebuildingStructureID() const { return INVALID_ID; }
    virtual const ThingTemplate* getTemplateToRebuild() const { return nullptr; }
};

class LandMineInterface {
public:
    virtual ~LandMineInterface() = default;
    // Moves the mine from `start` to `end` over the scoot time, or places it at the end at once.
    virtual void setScootParameters(const Coord3D& start, const Coord3D& end)
    {
        (void)start;
        (void)end;
    }
    virtual void disarm() = 0;
};

// The stream object of a weapon's projectiles ("ProjectileStreamUpdate").
class ProjectileStreamUpdateInterface {
public:
    virtual ~ProjectileStreamUpdateInterface() = default;
    // Records one projectile of the stream (victim INVALID_ID: a position shot).
    virtual void addProjectile(ObjectID source, ObjectID projectile, ObjectID victim, const Coord3D& target) = 0;
};

// A sticky bomb ("StickyBombUpdate") attached to a target.
class StickyBombUpdateInterface {
public:
    virtual ~StickyBombUpdateInterface() = default;
    virtual void detonate() = 0;
};

// The prone module of infantry (module "ProneUpdate"): the unit drops prone after `damage`.
class ProneUpdateInterface {
public:
    virtual ~ProneUpdateInterface() = default;
    virtual void goProne(const DamageInfo& damage) {}
};

// The stealth module's answers about a disguise (the object's stealth shortcut).
class StealthUpdateInterface {
public:
    virtual ~StealthUpdateInterface() = default;
    virtual bool isDisguised() const = 0;
    // The type the object poses as; null without a disguise.
    virtual const ThingTemplate* getDisguisedTemplate() const = 0;
    // The index of the player the object poses as; -1 without a disguise.
    virtual int32_t getDisguisedPlayerIndex() const = 0;
    // The module data's GrantedBySpecialPower and StealthDelay (frames).
    virtual bool isGrantedBySpecialPower() const { return false; }
    virtual uint32_t getStealthDelay() const { return 0; }
    // The module data's FriendlyOpacityMin; -1 when it names none (the global opacity applies).
    virtual float getFriendlyOpacityMin() const { return -1.0f; }
    // The announcer message of a discovery for the owner (`own`) or the detecting side; -1 none.
    virtual int32_t getDetectionEvaEvent(bool own) const
    {
        (void)own;
        return -1;
    }
    // Reveals the object for `frames` (0: the module's StealthDelay from now, replacing a longer
    // reveal; more: extends the reveal to at least now + frames).
    virtual void markRevealed(uint32_t frames) { (void)frames; }
    // Switches a granted stealth on for `frames` (0: until switched off) or off.
    virtual void grantStealth(bool on, uint32_t frames)
    {
        (void)on;
        (void)frames;
    }
};

// The boxes a supply warehouse's dock still stores.
class SupplyWarehouseDockInterface {
public:
    virtual ~SupplyWarehouseDockInterface() = default;
    virtual int32_t getBoxesStored() const = 0;
};

// The flammability module's state as others read it (module "FlammableUpdate"): true in its normal
// state, neither aflame nor burnt out, when a fire would set it alight.
class FlammableUpdateInterface {
public:
    virtual ~FlammableUpdateInterface() = default;
    virtual bool wouldIgnite() const = 0;
};

// A railroad carriage's module ("RailroadBehavior"): whether it is already coupled into a train.
class RailroadBehaviorInterface {
public:
    virtual ~RailroadBehaviorInterface() = default;
    virtual bool isAttachedToTrain() const = 0;
};

// What the cleanup-area power asks of the object's CleanupHazardUpdate.
class CleanupHazardUpdateInterface {
public:
    virtual ~CleanupHazardUpdateInterface() = default;
    // Cleans up around `location`, going at most `maxMoveDistance` from it.
    virtual void setCleanupAreaParameters(const Coord3D& location, float maxMoveDistance) = 0;
};
