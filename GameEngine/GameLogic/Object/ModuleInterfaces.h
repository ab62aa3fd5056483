#pragma once
// The interfaces that behaviour modules hand out through their queries (BehaviorModule.h), with the
// operations the object code calls on them. The module kinds that implement them come with their
// own subsystems (unit AI, update, behaviour and container, body/death/upgrade/special-power
// modules); each kind answers the queries of the interfaces it implements.
//
// Logic thread only.

#include "GameEngine/Common/INI/GlobalDataValues.h" // BodyDamageType
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType
#include "GameEngine/GameLogic/Object/Update/DozerAIInterface.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

class BehaviorModuleInterface;
class AudioEventRTS;
class CommandButton;
class DamageInfo;
class DestroyModuleInterface;
class JetAIUpdateInterface;
class Locomotor;
class Object;
class ObjectCreationList;
class PhysicsBehaviorInterface;
class Player;
class ProductionEntry;
class SpecialPowerTemplate;
class Team;
class ThingTemplate;
class UpgradeTemplate;
class Waypoint;
class Weapon;
class WeaponTemplate;
struct Coord3D;

// Operations come in the fixed order in which other modules and the unit AI know them. An
// operation that only some implementers need has a neutral default (nothing done, false, 0 or
// null), so a module kind overrides exactly what it implements.

// ---------------------------------------------------------------------------------------------
// Update-module families

// How a new maximum health carries the current health along (BodyModuleInterface::setMaxHealth).
// Definition files accept the first three names.
enum MaxHealthChangeType : int32_t {
    SAME_CURRENTHEALTH = 0,
    PRESERVE_RATIO = 1,
    ADD_CURRENT_HEALTH_TOO = 2,
    FULLY_HEAL = 3,
};
// The names definition files accept, in value order, ending in null.
inline const char* const MaxHealthChangeTypeNames[] = {"SAME_CURRENTHEALTH", "PRESERVE_RATIO", "ADD_CURRENT_HEALTH_TOO",
                                                       nullptr};

// A production building's way out. Door numbers are 0 and up; DOOR_NONE_AVAILABLE: no door is free;
// DOOR_NONE_NEEDED: the exit has no doors.
class ExitInterface {
public:
    static constexpr int32_t DOOR_NONE_AVAILABLE = -1;
    static constexpr int32_t DOOR_NONE_NEEDED = -2;

    virtual ~ExitInterface() = default;
    // True while the exit can take no object.
    virtual bool isExitBusy() const { return false; }
    // Reserves a way out for one object of the type (`object` may be null); a door number.
    virtual int32_t reserveExitDoor(const ThingTemplate* thing, const Object* object)
    {
        (void)thing;
        (void)object;
        return DOOR_NONE_AVAILABLE;
    }
    // Places the object and sends it on its way.
    virtual void exitObjectThroughDoor(Object* object, int32_t door)
    {
        (void)object;
        (void)door;
    }
    // Places the new object where `host` stands (or where the exit's owner stands) and sends it out.
    virtual void exitObjectByBudding(Object* object, Object* host)
    {
        (void)object;
        (void)host;
    }
    // Gives back a reserved door that will not be used.
    virtual void releaseExitDoor(int32_t door) { (void)door; }
    // Containers only: lets a passenger out along the container's exit path.
    virtual void exitObjectDirectly(Object* object) { (void)object; }
    virtual void setRallyPoint(const Coord3D* position) = 0;
    // Null while no rally point is set.
    virtual const Coord3D* getRallyPoint() const { return nullptr; }
    // Whether produced objects use the spawn rally point.
    virtual bool useSpawnRallyPoint() const { return false; }
    // The world position of the natural rally point, moved 20 units further along its own direction
    // from the owner when `extend` is set; false when the exit has none.
    virtual bool getNaturalRallyPoint(Coord3D& position, bool extend) const
    {
        (void)position;
        (void)extend;
        return false;
    }
    // The world position where new objects appear; false when the exit has none.
    virtual bool getCreatePosition(Coord3D& position) const
    {
        (void)position;
        return false;
    }
};

// The production queue. The queue checks answer 0 (may queue), 4 (the queue is full) or 5 (the
// parking places are full), numbered as the build assistant's can-make answers.
class ProductionUpdateInterface {
public:
    virtual ~ProductionUpdateInterface() = default;
    virtual int32_t canQueueCreateUnit(const ThingTemplate* unitType) const
    {
        (void)unitType;
        return 0;
    }
    virtual int32_t canQueueUpgrade(const UpgradeTemplate* upgrade) const
    {
        (void)upgrade;
        return 0;
    }
    // The next unique production id (each call increments it).
    virtual uint32_t requestUniqueUnitID() = 0;
    virtual bool queueUpgrade(const UpgradeTemplate* upgrade) = 0;
    virtual void cancelUpgrade(const UpgradeTemplate* upgrade) = 0;
    virtual bool isUpgradeInQueue(const UpgradeTemplate* upgrade) const
    {
        (void)upgrade;
        return false;
    }
    // Unit entries whose type is this one.
    virtual uint32_t countUnitTypeInQueue(const ThingTemplate* unitType) const
    {
        (void)unitType;
        return 0;
    }
    virtual bool queueCreateUnit(const ThingTemplate* unitType, uint32_t productionId) = 0;
    virtual void cancelUnitCreate(uint32_t productionId) = 0;
    virtual void cancelAllUnitsOfType(const ThingTemplate* unitType) { (void)unitType; }
    virtual void cancelAndRefundAllProduction() = 0;
    // The number of entries (units and upgrades) in the queue.
    virtual uint32_t getProductionCount() const { return 0; }
    // The queue head, and the entry after `entry` (null after the last and for a null argument).
    virtual const ProductionEntry* firstProduction() const { return nullptr; }
    virtual const ProductionEntry* nextProduction(const ProductionEntry* entry) const
    {
        (void)entry;
        return nullptr;
    }
    // Door 0..3 held open (or released).
    virtual void setHoldDoorOpen(int32_t door, bool holdOpen)
    {
        (void)door;
        (void)holdOpen;
    }
    // The construction button of the special power being used through this module; null when none.
    virtual const CommandButton* getSpecialPowerConstructionCommandButton() const { return nullptr; }
    virtual void setSpecialPowerConstructionCommandButton(const CommandButton* button) { (void)button; }
    // Whether the queue holds MaxQueueEntries entries.
    virtual bool isQueueFull() const = 0;
};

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

// A unit that serves a master (spawned slaves, drones).
class SlavedUpdateInterface {
public:
    virtual ~SlavedUpdateInterface() = default;
    // INVALID_ID: no master.
    virtual ObjectID getMasterID() const = 0;
    virtual void attachToMaster(const Object* master) = 0;
    virtual void onMasterDeath(const DamageInfo* damage) { (void)damage; }
    virtual void onMasterDamaged(const DamageInfo* damage) { (void)damage; }
    // True while a mob member attacks a target of its own choosing.
    virtual bool isActingAlone() const { return false; }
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

// ---------------------------------------------------------------------------------------------
// Behaviour and contain modules

// Traffic through a container's doors (ContainModuleInterface::setObjectTraffic).
enum ObjectTrafficState : int32_t {
    OBJECT_ENTERING = 0,
    OBJECT_EXITING = 1,
    OBJECT_TRAFFIC_DONE = 2,
};

class ContainModuleInterface {
public:
    using ContainIterateFunc = void (*)(Object* object, void* userData);

    virtual ~ContainModuleInterface() = default;
    // The module object that implements this interface (its update, its saves).
    virtual BehaviorModuleInterface* containModule() { return nullptr; }
    virtual void redeployOccupants() {}
    // Contained objects look out only from such containers.
    virtual bool isGarrisonable() const = 0;
    // The bunker-buster behaviour harms the occupants of such containers only.
    virtual bool isBunkerBustable() const { return false; }
    // The container's own transport-slot count is the sum of its contents'.
    virtual bool countsContentsAsTransportSlots() const { return false; }
    virtual bool isHealContain() const { return false; }
    virtual bool isTunnelContain() const { return false; }
    virtual bool isRiderChangeContain() const { return false; }
    // Attacks that clear a garrisoned building do not work on this one.
    virtual bool isImmuneToClearBuildingAttacks() const = 0;
    // A carrier whose rider answers some questions for it.
    virtual bool isRiderCarrier() const { return false; }
    virtual bool isAnyPassengerAttacking() const { return false; }
    virtual void flashRiderAsSelected() {}
    virtual void setObjectTraffic(Object* object, ObjectTrafficState state)
    {
        (void)object;
        (void)state;
    }
    virtual bool hasObjectTraffic() const { return false; }
    // The player the container shows to `observer`: for a garrisoned building it can be the
    // occupants' player; null when it shows none.
    virtual const Player* getApparentControllingPlayer(const Player* observer) const = 0;
    virtual void recalcApparentControllingPlayer() {}
    virtual void onContaining(Object* object, bool wasSelected)
    {
        (void)object;
        (void)wasSelected;
    }
    virtual void onRemoving(Object* object) { (void)object; }
    virtual void onCapture(Player* oldOwner, Player* newOwner)
    {
        (void)oldOwner;
        (void)newOwner;
    }
    virtual void onContainerSold() {}
    virtual int32_t getContainMax() const { return 0; }
    virtual ExitInterface* getContainExitInterface() = 0;
    // Orders of the unit AI (nothing by default): every passenger gets AICMD_EXIT, or
    // AICMD_EXIT_INSTANTLY, with the container and `source`.
    virtual void orderAllPassengersToExit(CommandSourceType source, bool instantly)
    {
        (void)source;
        (void)instantly;
    }
    virtual void orderAllPassengersToIdle(CommandSourceType source) { (void)source; }
    virtual void orderAllPassengersToHackInternet(CommandSourceType source) { (void)source; }
    virtual void markAllPassengersDetected() {}
    // Whether `object` may come in (with `checkCapacity`, only while there is room), and taking it in.
    virtual bool isValidContainerFor(const Object* object, bool checkCapacity) const
    {
        (void)object;
        (void)checkCapacity;
        return false;
    }
    virtual void addToContain(Object* object) { (void)object; }
    // Puts the object on the list without the entering work (loading a save, rebuilding a list).
    virtual void addToContainList(Object* object) { (void)object; }
    virtual void removeFromContain(Object* object, bool exposeStealthUnits) = 0;
    virtual void removeAllContained(bool exposeStealthUnits) = 0;
    virtual void killAllContained() {}
    virtual void harmAllContained(DamageInfo* damage) { (void)damage; }
    virtual bool isEnclosingContainerFor(const Object* object) const = 0;
    // INVALID_ID asks about any passenger.
    virtual bool isPassengerAllowedToFire(ObjectID passenger) const = 0;
    virtual void setPassengerAllowedToFire(bool allowed) { (void)allowed; }
    virtual void setDropTarget(const Coord3D& position) { (void)position; }
    // The control bar lists the passengers.
    virtual bool showsContentsInInterface() const { return false; }
    // Slots taken beyond one per passenger.
    virtual int32_t getExtraSlotsInUse() const { return 0; }
    virtual bool releasesPassengersOnDefection() const { return false; }
    virtual void iterateContained(ContainIterateFunc func, void* userData, bool reverse)
    {
        (void)func;
        (void)userData;
        (void)reverse;
    }
    virtual uint32_t getContainCount() const = 0;
    // The contained objects in order; null for a container without a list.
    virtual const std::list<Object*>* getContainedItemsList() const = 0;
    virtual Object* getRiderObject() const { return nullptr; }
    virtual float getContainedItemsMass() const { return 0.0f; }
    // Occupants of kind STEALTH_GARRISON.
    virtual uint32_t getStealthUnitsContained() const { return 0; }
    virtual bool getGarrisonPointNear(Coord3D& position, const Coord3D& target) const
    {
        (void)position;
        (void)target;
        return false;
    }
    virtual bool positionPassengerToFireAtPosition(Object* passenger, const Weapon* weapon, const Coord3D& target)
    {
        (void)passenger;
        (void)weapon;
        (void)target;
        return false;
    }
    virtual bool positionPassengerToFireAtObject(Object* passenger, const Weapon* weapon, const Object* victim)
    {
        (void)passenger;
        (void)weapon;
        (void)victim;
        return false;
    }
    // Bit i: player i has entered.
    virtual uint16_t getPlayersEnteredMask() const { return 0; }
    virtual void damageAllPassengersByFraction(float fraction) { (void)fraction; }
    virtual Object* getClosestPassenger(const Coord3D& position) const
    {
        (void)position;
        return nullptr;
    }
    virtual void setEnterSoundEnabled(bool enabled) { (void)enabled; }
    virtual void setEvacuationSide(int32_t side) { (void)side; }
    // The container's weapon-bonus conditions count for the shots of its passengers.
    virtual bool isWeaponBonusPassedToPassengers() const = 0;
    virtual uint32_t getContainerWeaponBonusMask() const { return 0; }
    // The pips of the selection display: total and full; false when the container shows none.
    virtual bool getPipInfo(int32_t& total, int32_t& full) const
    {
        (void)total;
        (void)full;
        return false;
    }

    // Also asked by the object code:
    virtual bool isKickOutOnCapture() const = 0;
    virtual bool isSpecialOverlordStyleContainer() const = 0;
    // The container object moved or turned.
    virtual void containReactToTransformChange() = 0;
    // A firing position inside the container from which a passenger shoots at `target`; false
    // when the container has none.
    virtual bool getFiringPositionForTarget(const Coord3D& target, Coord3D& position) const = 0;
    // Records what the object wants of the container by the object's id (an EntryOrExitWish);
    // WISH_NEITHER removes the record.
    virtual void noteEntryOrExitWish(const Object* object, int32_t wish)
    {
        (void)object;
        (void)wish;
    }
    // Stealthed passengers are revealed; the passengers are dropped onto `target` (may be null) or
    // `position`.
    virtual void revealStealthedPassengers() {}
    virtual void dropAllPassengers(Object* target, const Coord3D& position, CommandSourceType source)
    {
        (void)target;
        (void)position;
        (void)source;
    }
};

class TransportPassengerInterface {
public:
    virtual ~TransportPassengerInterface() = default;
    // Every passenger that finds a free door leaves (a STEALTH_GARRISON one revealed with
    // `revealStealth`); false when nobody could leave.
    virtual bool releaseAllPassengers(bool revealStealth) = 0;
};

class CaveInterface {
public:
    virtual ~CaveInterface() = default;
    // Moves this cave to another cave network.
    virtual bool changeCaveIndex(int32_t newIndex) = 0;
    // The team the cave returns to when its network empties.
    virtual void setPreviousTeam(Team* team) = 0;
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

class SpawnBehaviorInterface {
public:
    virtual ~SpawnBehaviorInterface() = default;
    virtual bool maySlaveActAlone(float squirrelliness) const
    {
        (void)squirrelliness;
        return false;
    }
    virtual void onSlaveDeath(ObjectID slave, const DamageInfo* damage) = 0;
    // The slave closest to the position; null without slaves.
    virtual Object* closestSlaveTo(const Coord3D& position) const
    {
        (void)position;
        return nullptr;
    }
    virtual void orderSlavesToForceAttack(Object* target, int32_t maxShots, CommandSourceType source)
    {
        (void)target;
        (void)maxShots;
        (void)source;
    }
    virtual void orderSlavesToFireAtPosition(const Coord3D* position, int32_t maxShots, CommandSourceType source)
    {
        (void)position;
        (void)maxShots;
        (void)source;
    }
    // The attack test answered for the slaves (a CanAttackResult).
    virtual CanAttackResult slavesAbilityToAttackObject(AbleToAttackType type, const Object* victim,
                                                        CommandSourceType source) const
    {
        return slavesAbilityToAttackPosition(type, victim, nullptr, source);
    }
    virtual CanAttackResult slavesAbilityToAttackPosition(AbleToAttackType type, const Object* victim,
                                                          const Coord3D* position, CommandSourceType source) const = 0;
    virtual bool anySlaveAbleToAttack() const = 0;
    virtual void orderSlavesIdle(CommandSourceType source) { (void)source; }
    virtual void disableSlavesUntil(int32_t disabledType, uint32_t untilFrame) = 0;
    virtual void enableSlaves(int32_t disabledType) = 0;
    virtual void setSlavesCanStealth(bool canStealth) { (void)canStealth; }
    // Whether every slave may hide now (true without slaves); a spawner whose slaves may not
    // exposes them all.
    virtual bool allSlavesStealthed() const { return true; }
    virtual void exposeSlaves() {}
    // Slaves with free will are not ordered.
    virtual bool doSlavesHaveFreeWill() const { return true; }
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

// ---------------------------------------------------------------------------------------------
// Body, death, collide, upgrade, create and special-power modules

class BodyModuleInterface {
public:
    virtual ~BodyModuleInterface() = default;
    // Applies armor and the damage (the output part is filled); at 0 health the body has the object
    // die once.
    virtual void attemptDamage(DamageInfo& damage) = 0;
    virtual void attemptHealing(DamageInfo& damage) = 0;
    // The damage the request would deal after the body's own adjustments (armor), without dealing
    // it; the weapon choice compares weapons by it.
    virtual float estimateDamage(const DamageInfo& damage) const = 0;
    virtual float getHealth() const = 0;
    virtual float getMaxHealth() const = 0;
    virtual float getInitialHealth() const { return getMaxHealth(); }
    // The health before the last change.
    virtual float getPreviousHealth() const { return getHealth(); }
    // Subdual healing, read by the subdual-damage helper: every getSubdualHealRate frames the body
    // heals getSubdualHealAmount; a body without subdual damage answers 0 and false.
    virtual uint32_t getSubdualHealRate() const { return 0; }
    virtual float getSubdualHealAmount() const { return 0.0f; }
    virtual bool hasAnySubdualDamage() const { return false; }
    virtual float getSubdualDamage() const { return 0.0f; }
    virtual BodyDamageType getDamageState() const = 0;
    virtual void setDamageState(BodyDamageType state) { (void)state; }
    // Kept for the interface's order; bodies ignore it.
    virtual void setAflame(bool aflame) { (void)aflame; }
    virtual void onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool provideFeedback) = 0;
    // Armor-set flags (bit numbers of ArmorSetFlagNames) choose the type's armor set.
    virtual void setArmorSetFlag(int32_t flag) = 0;
    virtual void clearArmorSetFlag(int32_t flag) = 0;
    virtual bool testArmorSetFlag(int32_t flag) const = 0;
    // The last damage the body took (null before any).
    virtual const DamageInfo* getLastDamageInfo() const = 0;
    // The logic frame of the last damage and of the last healing; the source of the last damage
    // unless the mark was cleared since (INVALID_ID then), and the clearing of that mark (the next
    // damage sets it again).
    virtual uint32_t getLastDamageFrame() const { return 0; }
    virtual uint32_t getLastHealingFrame() const { return 0; }
    virtual ObjectID getLastAttackerId() const { return INVALID_ID; }
    virtual void clearLastAttacker() {}
    virtual bool isFrontCrushed() const { return false; }
    virtual bool isBackCrushed() const { return false; }
    // Whole percent of the maximum.
    virtual void setInitialHealthPercent(int32_t percent) = 0;
    virtual void setMaxHealth(float maxHealth, MaxHealthChangeType change) = 0;
    virtual void setFrontCrushed(bool crushed) { (void)crushed; }
    virtual void setBackCrushed(bool crushed) { (void)crushed; }
    // Multiplies the factor the body applies to incoming damage (1 at start).
    virtual void applyDamageScalar(float scalar) { (void)scalar; }
    virtual float getDamageScalar() const { return 1.0f; }
    // Adds `delta` (signed) to the health within 0..max without damage or healing rules.
    virtual void changeHealth(float delta) { (void)delta; }
    virtual void setIndestructible(bool indestructible) = 0;
    // A body that cannot be made indestructible never is.
    virtual bool isIndestructible() const { return false; }
    virtual void refreshDamageVisuals() {}
    virtual void refreshBodyParticleSystems() {}
};

// Modules that react to the body's changes (called by the body).
class DamageModuleInterface {
public:
    virtual ~DamageModuleInterface() = default;
    // After a damage that left health below the previous health.
    virtual void onDamage(const DamageInfo* damage) = 0;
    // After a healing that raised health.
    virtual void onHealing(const DamageInfo* damage) = 0;
    // After a damage or healing that changed the damage state.
    virtual void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState,
                                         BodyDamageType newState) = 0;
};

class DieModuleInterface {
public:
    virtual ~DieModuleInterface() = default;
    // The object has died of `damage`; the module carries out its consequence.
    virtual void onDie(const DamageInfo& damage) = 0;
};

class SlowDeathBehaviorInterface {
public:
    virtual ~SlowDeathBehaviorInterface() = default;
    // Starts this slow death.
    virtual void beginSlowDeath(const DamageInfo* damage) = 0;
    // The weight of this slow death for the damage.
    virtual int32_t getProbabilityModifier(const DamageInfo* damage) const = 0;
    // The die conditions of the module's data.
    virtual bool isDieApplicable(const DamageInfo* damage) const = 0;
};

// The die module that ejects a pilot: its eject step, which other deaths (a helicopter's blade)
// run with their own creation list: the list at the object with the killer, then the object's
// "VoiceEject" and "SoundEject".
class EjectPilotDieInterface {
public:
    virtual ~EjectPilotDieInterface() = default;
    virtual void ejectPilot(const ObjectCreationList* creationList, const Object* killer) = 0;
};

class CreateModuleInterface {
public:
    virtual ~CreateModuleInterface() = default;
    // Called once at the object's creation, before it enters the partition.
    virtual void onCreate() = 0;
    // Map objects and starting objects: building is complete.
    virtual void onBuildComplete() = 0;
    virtual bool shouldDoOnBuildComplete() const { return true; }
};

class CollideModuleInterface {
public:
    virtual ~CollideModuleInterface() = default;
    // The contact handler (`other` null: the ground).
    virtual void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) = 0;
    // Whether the module would act on a contact with `other`; the action checks ask it before
    // ordering a unit onto the object.
    virtual bool acceptsCollisionWith(const Object* other) const
    {
        (void)other;
        return false;
    }
    virtual bool isHijackerCollide() const { return false; }
    virtual bool isSaboteurCollide() const { return false; }
    virtual bool isCarBombCollide() const { return false; }
    virtual bool isRailroadCollide() const { return false; }
    virtual bool isSalvagerCollide() const { return false; }
    // True for the crate kinds.
    virtual bool isCrate() const = 0;
};

// The upgrade modules' trigger ("mux") and effect. Masks are upgrade masks.
class UpgradeModuleInterface {
public:
    virtual ~UpgradeModuleInterface() = default;
    virtual bool hasApplied() const = 0;
    // Fires when wouldApply(keyMask) holds.
    virtual bool tryApply(const UpgradeMaskType& keyMask) = 0;
    // The trigger test, including "not yet applied".
    virtual bool wouldApply(const UpgradeMaskType& keyMask) const = 0;
    // Clears the applied flag when a removed upgrade is one of the triggers.
    virtual bool rearmOnRemoval(const UpgradeMaskType& removedMask) = 0;
    virtual bool isSubObjectsKind() = 0;
    virtual void reapplyIfApplied() = 0;
    // The trigger test without the applied flag.
    virtual bool meetsTriggerConditions(const UpgradeMaskType& keyMask) const
    {
        (void)keyMask;
        return false;
    }
    virtual void upgradeImplementation() {}
    virtual void getTriggerMasks(UpgradeMaskType& activation, UpgradeMaskType& conflicting) const
    {
        activation = {};
        conflicting = {};
    }
    virtual void playUpgradeFX() {}
    virtual bool requiresAllTriggers() const { return false; }
    virtual void removeNamedUpgrades() {}
};

class SpecialPowerModuleInterface {
public:
    virtual ~SpecialPowerModuleInterface() = default;
    virtual bool isModuleForPower(const SpecialPowerTemplate* power) const = 0;
    virtual bool isReady() const { return getPercentReady() >= 1.0f; }
    // 1.0 when ready.
    virtual float getPercentReady() const = 0;
    virtual uint32_t getReadyFrame() const { return 0; }
    virtual AsciiString getPowerName() const { return AsciiString(); }
    virtual const SpecialPowerTemplate* getSpecialPowerTemplate() const = 0;
    // -1: none.
    virtual ScienceType getRequiredScience() const { return -1; }
    virtual void onSpecialPowerCreation() {}
    virtual void setReadyFrame(uint32_t frame) { (void)frame; }
    virtual void pauseCountdown(bool pause) = 0;
    virtual bool doSpecialPower(uint32_t commandOptions) = 0;
    virtual bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) = 0;
    // `facing` in radians; NO_FACING for none.
    virtual bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) = 0;
    // Does the power along the waypoint path that starts at `path`.
    virtual bool doSpecialPowerUsingWaypoints(const Waypoint* path, uint32_t commandOptions) = 0;
    virtual void markSpecialPowerTriggered(const Coord3D* location) { (void)location; }
    virtual void startPowerRecharge() {}
    // The sound played when the power starts; null for none.
    virtual const AudioEventRTS* getInitiateSound() const { return nullptr; }
    virtual bool isScriptOnly() const { return false; }
    virtual const ThingTemplate* getReferenceThingTemplate() const { return nullptr; }

    static constexpr float NO_FACING = -100.0f;
};

class SpecialPowerUpdateInterface {
public:
    virtual ~SpecialPowerUpdateInterface() = default;
    // True when getExtraRequiredScience is none (-1) or the controlling player owns it; the
    // implementers share one answer built on the two operations.
    virtual bool doesSpecialPowerUpdatePassScienceTest() const { return getExtraRequiredScience() < 0; }
    virtual ScienceType getExtraRequiredScience() const { return -1; }
    // Starts carrying out the power; true when accepted.
    virtual bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                                const Coord3D* location, const Waypoint* path, uint32_t commandOptions)
    {
        (void)power;
        (void)target;
        (void)location;
        (void)path;
        (void)commandOptions;
        return false;
    }
    virtual bool isSpecialAbility() const = 0;
    virtual bool isSpecialPower() const { return !isSpecialAbility(); }
    virtual bool isActive() const { return false; }
    virtual uint32_t getCommandOption() const { return 0; }
    virtual bool isOverridableDestinationActive() const { return false; }
    virtual bool hasOverridableDestination() const = 0;
    virtual void setSpecialPowerOverridableDestination(const Coord3D* position) = 0;
    // Whether the command button of the power (null: any) shows as in use.
    virtual bool isPowerCurrentlyInUse(const CommandButton* button) const = 0;

    // Also asked by the object code:
    // The special-power template of the module's data; null when it names none.
    virtual const SpecialPowerTemplate* getSpecialPowerTemplate() const { return nullptr; }
    // The special objects (charges, bombs) the module has placed and still has alive, and how many
    // it may have at once; a module that places none answers 0 for both.
    virtual uint32_t getSpecialObjectCount() const { return 0; }
    virtual uint32_t getSpecialObjectMax() const { return 0; }
    // The first living special object whose producer is `target` (a charge stuck on it); null when
    // none.
    virtual Object* findSpecialObjectOnTarget(const Object* target) const
    {
        (void)target;
        return nullptr;
    }
};

// ---------------------------------------------------------------------------------------------
// Interfaces of the unit AI and of single module kinds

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

enum EntryOrExitWish : int32_t {
    WISH_TO_ENTER = 0,
    WISH_TO_EXIT = 1,
    WISH_NEITHER = 2,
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

// The task interface of dozer and worker AI: DozerAIInterface (Update/DozerAIInterface.h).

// The supply gathering of a supply truck's AI.
class SupplyTruckAIInterface {
public:
    virtual ~SupplyTruckAIInterface() = default;
    virtual bool isAvailableForSupplying() const = 0;
    virtual bool isCurrentlyFerryingSupplies() const = 0;
    // Frames between two dock actions at the dock.
    virtual uint32_t getActionDelayForDock(const Object* dock) const
    {
        (void)dock;
        return 0;
    }
    // Asks the truck to start a supply run again when it next looks for work (a truck without
    // its own supply states ignores it).
    virtual void setWantsSupplyRun(bool wants) { (void)wants; }
    // Takes one box from a warehouse that has `boxesLeft` after it; false when the truck is full.
    virtual bool gainOneBox(int32_t boxesLeft)
    {
        (void)boxesLeft;
        return false;
    }
    // Hands one box over at a supply centre; false when the truck carries none.
    virtual bool loseOneBox() { return false; }
    // Money added to every delivery on top of the boxes.
    virtual int32_t getUpgradedSupplyBoost() const { return 0; }
};

// The boxes a supply warehouse's dock still stores.
class SupplyWarehouseDockInterface {
public:
    virtual ~SupplyWarehouseDockInterface() = default;
    virtual int32_t getBoxesStored() const = 0;
};

// How eagerly a computer player's unit looks for a fight.
enum AttitudeType : int32_t {
    ATTITUDE_SLEEP = -2,
    ATTITUDE_PASSIVE = -1,
    ATTITUDE_NORMAL = 0,
    ATTITUDE_ALERT = 1,
    ATTITUDE_AGGRESSIVE = 2,
};

// Bits of AIUpdateInterface::getMoodFlags.
enum MoodFlags : uint32_t {
    MOOD_HUMAN = 1,
    MOOD_COMPUTER = 2,
    MOOD_ATTITUDE_SLEEP = 256,
    MOOD_ATTITUDE_PASSIVE = 512,
    MOOD_ATTITUDE_NORMAL = 1024,
    MOOD_ATTITUDE_ALERT = 2048,
    MOOD_ATTITUDE_AGGRESSIVE = 4096,
};

// The unit AI module's interface, as far as the object code orders it.
class AIUpdateInterface {
public:
    virtual ~AIUpdateInterface() = default;
    // Non-null for dozer and worker AI.
    virtual DozerAIInterface* getDozerInterface() { return nullptr; }
    // Non-null for supply trucks.
    virtual const SupplyTruckAIInterface* getSupplyTruckInterface() const { return nullptr; }
    // The same interface for orders; a module hands out itself, so it may be changed.
    SupplyTruckAIInterface* getSupplyTruckInterface()
    {
        return const_cast<SupplyTruckAIInterface*>(std::as_const(*this).getSupplyTruckInterface());
    }
    virtual void retargetReplacedObject(ObjectID oldId, ObjectID newId) = 0;
    // A builder's AI starts `what` at `position` facing `angle` for `owner` (a rebuild skips the
    // placement check and the cost) and answers the structure under construction; an AI that
    // builds nothing answers null.
    virtual Object* buildStructureAt(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner,
                                     bool isRebuild)
    {
        (void)what;
        (void)position;
        (void)angle;
        (void)owner;
        (void)isRebuild;
        return nullptr;
    }
    // The object the AI is attacking now; null when none.
    virtual Object* getAttackTargetObject() const { return nullptr; }
    // The notice that the object is being destroyed (before its path is freed).
    virtual void onObjectBeingDestroyed() = 0;
    // Frees the current path and clears the path flags.
    virtual void destroyPath() = 0;
    virtual void setAttitude(int32_t attitude) = 0;
    // The attitude (AttitudeType) and the mood flags: 1 for a human player's unit; for a computer
    // player's unit 2 with the attitude's bit (MOOD_ATTITUDE_SLEEP ...); 0 without a controlling
    // player. The defaults describe a unit at the normal attitude with no player.
    virtual int32_t getAttitude() const { return ATTITUDE_NORMAL; }
    virtual uint32_t getMoodFlags() const { return 0; }
    virtual void setRecruitable(bool recruitable) = 0;
    virtual void aiIdle(CommandSourceType source) = 0;

    // Turrets: the turret (0 or 1) that carries a weapon slot, or -1, with its current angle and
    // pitch (either output may be null); whether a turret is enabled; whether the slot's turret is
    // aiming at `victim` now. An AI without turrets answers -1, true and false.
    virtual int32_t getWhichTurretForWeaponSlot(int32_t, float* angle, float* pitch) const
    {
        if (angle != nullptr)
            *angle = 0.0f;
        if (pitch != nullptr)
            *pitch = 0.0f;
        return -1;
    }
    virtual bool isTurretEnabled(int32_t) const { return true; }
    virtual bool isWeaponSlotOnTurretAndAimingAtTarget(int32_t, const Object*) const { return false; }
    // Whether the current locomotor has the pathfinder move an approach point to a cell from which
    // the object can attack.
    virtual bool isAttackPositionAdjustedByPathfinder() const { return false; }
    // True while attackers should aim at the object's position plus `offset` (jets after a
    // manoeuvre); the default never asks for it.
    virtual bool getAttackerAimOffset(Coord3D& offset) const
    {
        (void)offset;
        return false;
    }
    // The obstacle the unit may pass through (its own structure while leaving it); INVALID_ID for none.
    virtual ObjectID getIgnoredObstacleID() const = 0;
    // True when the current locomotor lands where it stops (hover or wings).
    virtual bool landsAtDestination() const = 0;

    // What the pathfinder asks of the unit's AI beyond the two above. The defaults describe a unit
    // standing idle on the ground with nothing reserved; the AI update module answers for itself.
    //
    // The reserved goal cell and reserved position cell, kept for the pathfinder's reservations;
    // (-1, -1) for none.
    virtual ICoord2D getReservedGoalCell() const { return {-1, -1}; }
    virtual void setReservedGoalCell(const ICoord2D& cell) { (void)cell; }
    virtual ICoord2D getReservedPositionCell() const { return {-1, -1}; }
    virtual void setReservedPositionCell(const ICoord2D& cell) { (void)cell; }
    // True while the unit moves over the ground (not flying, not held); its cells are reserved then.
    virtual bool isDoingGroundMovement() const { return true; }
    // True while the unit searches or follows a path to step aside for another.
    virtual bool isMovingAway() const { return false; }
    // False when idle; else true while a locomotor goal or the moving flag is set.
    virtual bool isBusyOrMoving() const { return false; }
    // The current state's predicates: idle (also with no state), attacking, busy.
    virtual bool isIdle() const { return true; }
    virtual bool isAttacking() const { return false; }
    virtual bool isBusy() const { return false; }
    // The pathfinder's request queue computes the unit's pending path through this.
    virtual void computeQueuedPath() {}
    // The locomotor moving the object now; null while it has none.
    virtual const Locomotor* getCurLocomotor() const { return nullptr; }
    // Runs the module in the next frame when it would sleep longer (its state machine changed).
    virtual void wakeUpNow() {}
    // Whether a passenger of this unit (a transport) may leave now: PASSENGER_MAY_EXIT or
    // PASSENGER_WAIT.
    virtual int32_t getPassengerExitStatus(const Object* passenger) const
    {
        (void)passenger;
        return 0;
    }
    // Non-null for jet AI (whose weapons reload by returning to base).
    virtual const JetAIUpdateInterface* getJetAIUpdateInterface() const { return nullptr; }
    // The same interface for orders; a module hands out itself, so it may be changed.
    JetAIUpdateInterface* getJetAIUpdateInterface()
    {
        return const_cast<JetAIUpdateInterface*>(std::as_const(*this).getJetAIUpdateInterface());
    }
    // True while an aircraft goes through its airfield's ground routine (taxiing, parking,
    // reloading); false for every other unit.
    virtual bool isInAirfieldSequence() const { return false; }
};

// What the airfields and carrier decks ask of a jet's AI.
class JetAIUpdateInterface {
public:
    // Bits of the jet AI's flags that the airfields test.
    enum FlagBit : int32_t {
        PENDING_COMMAND = 0,
        TAKING_OFF = 3,
        LANDING = 4,
    };
    virtual ~JetAIUpdateInterface() = default;
    // The offset along the parking orientation at which the aircraft parks (ParkingOffset).
    virtual float getParkingOffset() const = 0;
    virtual bool hasFlag(int32_t bit) const = 0;
    // The kind of the command the jet will issue again once idle while PENDING_COMMAND is set,
    // else -1.
    virtual int32_t pendingCommandKind() const = 0;
    // Clears PENDING_COMMAND.
    virtual void clearPendingCommand() = 0;
    // True while the jet reloads its weapons on its space.
    virtual bool isReloadingAmmo() const = 0;
};

enum PassengerExitStatus : int32_t {
    PASSENGER_MAY_EXIT = 0,
    PASSENGER_WAIT = 2,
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
