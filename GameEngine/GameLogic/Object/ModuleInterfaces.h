#pragma once
// The interfaces that behaviour modules hand out through their queries (BehaviorModule.h), with the
// operations the object code calls on them. The module kinds that implement them come with their
// own subsystems (unit AI, update, behaviour and container, body/death/upgrade/special-power
// modules); each kind answers the queries of the interfaces it implements.
//
// Logic thread only.

#include "GameEngine/Common/INI/GlobalDataValues.h" // BodyDamageType
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <list>

class DamageInfo;
class ExitInterface;
class JetAIUpdateInterface;
class Locomotor;
class CommandButton;
class Object;
class PhysicsBehaviorInterface;
class Player;
class Team;
struct Coord3D;

class SpecialPowerTemplate;
class ThingTemplate;
class UpgradeTemplate;
class Waypoint;
class WeaponTemplate;

// Interfaces of which no operation is called from these layers yet.
class BridgeBehaviorInterface;
class BridgeScaffoldBehaviorInterface;
class BridgeTowerBehaviorInterface;
class CaveInterface;
class DamageModuleInterface;
class DestroyModuleInterface;
class DockUpdateInterface;
class EjectPilotDieInterface;
class HordeUpdateInterface;
class PowerPlantUpdateInterface;
class RailedTransportDockUpdateInterface;
class SlowDeathBehaviorInterface;


class BodyModuleInterface {
public:
    virtual ~BodyModuleInterface() = default;
    // Applies armor and the damage; at 0 health the body calls Object::onDie once.
    virtual void attemptDamage(DamageInfo& damage) = 0;
    virtual void attemptHealing(DamageInfo& damage) = 0;
    // The last damage the body took (null before any).
    virtual const DamageInfo* getLastDamageInfo() const = 0;
    // Armor-set flags (bit numbers of ArmorSetFlagNames) choose the type's armor set.
    virtual void setArmorSetFlag(int32_t flag) = 0;
    virtual void clearArmorSetFlag(int32_t flag) = 0;
    virtual bool testArmorSetFlag(int32_t flag) const = 0;
    virtual void onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool provideFeedback) = 0;
    virtual float getHealth() const = 0;
    virtual float getMaxHealth() const = 0;
    // Change kind 0: the current health keeps its value.
    virtual void setMaxHealth(float maxHealth, int32_t changeKind) = 0;
    // Whole percent of the maximum.
    virtual void setInitialHealth(int32_t percent) = 0;
    virtual void setIndestructible(bool indestructible) = 0;
    // A body that cannot be made indestructible never is.
    virtual bool isIndestructible() const { return false; }
    virtual BodyDamageType getDamageState() const = 0;
    // The damage the request would deal after the body's own adjustments (armor), without dealing
    // it; the weapon choice compares weapons by it.
    virtual float estimateDamage(const DamageInfo& damage) const = 0;
    // Subdual healing, read by the subdual-damage helper: every SubdualDamageHealRate frames the
    // body heals SubdualDamageHealAmount; a body without subdual damage answers 0 and false.
    virtual uint32_t getSubdualDamageHealRate() const { return 0; }
    virtual float getSubdualDamageHealAmount() const { return 0.0f; }
    virtual bool hasAnySubdualDamage() const { return false; }
    // The factor the body applies to incoming damage (1 at start).
    virtual float getDamageScalar() const { return 1.0f; }
    // The logic frame of the last damage taken; the source of the last damage unless the mark was
    // cleared since (INVALID_ID then), and the clearing of that mark (the next damage sets it again).
    virtual uint32_t getLastDamageFrame() const { return 0; }
    virtual ObjectID getLastAttackerId() const { return INVALID_ID; }
    virtual void clearLastAttacker() {}
};


// The behaviour of a bridge object: its towers and whether its repair scaffold stands.
class BridgeBehaviorInterface {
public:
    virtual ~BridgeBehaviorInterface() = default;
    // Tower `towerIndex` (a BridgeTowerType) of the bridge.
    virtual void setTower(int32_t towerIndex, Object* tower) = 0;
    virtual ObjectID getTowerID(int32_t towerIndex) const = 0;
    // True while the repair scaffold is still up: a bridge back from rubble stays closed then.
    virtual bool isScaffoldPresent() const = 0;
};

// The behaviour of a bridge tower: the bridge object it belongs to and its corner.
class BridgeTowerBehaviorInterface {
public:
    virtual ~BridgeTowerBehaviorInterface() = default;
    virtual void setBridge(Object* bridge) = 0;
    virtual ObjectID getBridgeID() const = 0;
    virtual void setTowerType(int32_t towerIndex) = 0;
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

class CollideModuleInterface {
public:
    virtual ~CollideModuleInterface() = default;
    virtual void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) = 0;
    // True for the crate kinds.
    virtual bool isCrate() const = 0;
    // The action checks: whether touching `other` would trigger the module, and which crate kind it
    // is (hijack, sabotage, car bomb).
    virtual bool wouldLikeToCollideWith(const Object* other) const { return false; }
    virtual bool isHijackedVehicleCrateCollide() const { return false; }
    virtual bool isSabotageBuildingCrateCollide() const { return false; }
    virtual bool isCarBombCrateCollide() const { return false; }
};

class ContainModuleInterface {
public:
    virtual ~ContainModuleInterface() = default;
    virtual uint32_t getContainCount() const = 0;
    // Contained objects look out only from such containers.
    virtual bool isGarrisonable() const = 0;
    virtual bool isEnclosingContainerFor(const Object* object) const = 0;
    virtual bool isKickOutOnCapture() const = 0;
    virtual bool isSpecialOverlordStyleContainer() const = 0;
    virtual ExitInterface* getContainExitInterface() = 0;
    // The container object moved or turned.
    virtual void containReactToTransformChange() = 0;
    // The contained objects in order; null for a container without a list.
    virtual const std::list<Object*>* getContainedItemsList() const = 0;
    virtual void removeFromContain(Object* object, bool exposeStealthUnits) = 0;
    virtual void removeAllContained(bool exposeStealthUnits) = 0;
    // The container's weapon-bonus conditions count for the shots of its passengers.
    virtual bool isWeaponBonusPassedToPassengers() const = 0;
    virtual bool isPassengerAllowedToFire(ObjectID passenger) const = 0;
    // Attacks that clear a garrisoned building do not work on this one.
    virtual bool isImmuneToClearBuildingAttacks() const = 0;
    // The player the container shows to `observer`: for a garrisoned building it can be the
    // occupants' player; null when it shows none.
    virtual const Player* getApparentControllingPlayer(const Player* observer) const = 0;
    // A firing position inside the container from which a passenger shoots at `target`; false
    // when the container has none.
    virtual bool getFiringPositionForTarget(const Coord3D& target, Coord3D& position) const = 0;
    // Occupants of kind STEALTH_GARRISON, and whether the container heals its passengers.
    virtual uint32_t getStealthUnitsContained() const { return 0; }
    virtual bool isHealContain() const { return false; }
    // Records what the object wants of the container by the object's id (an EntryOrExitWish);
    // WISH_NEITHER removes the record.
    virtual void noteEntryOrExitWish(const Object* object, int32_t wish)
    {
        (void)object;
        (void)wish;
    }
    // Whether `object` may come in (with `checkCapacity`, only while there is room), and taking it in.
    virtual bool mayContain(const Object* object, bool checkCapacity) const
    {
        (void)object;
        (void)checkCapacity;
        return false;
    }
    virtual void takeIn(Object* object) { (void)object; }
    // Orders of the unit AI (nothing by default): every passenger gets AICMD_EXIT, or
    // AICMD_EXIT_INSTANTLY, with the container and `source`; stealthed passengers are revealed;
    // the passengers are dropped onto `target` (may be null) or `position`.
    virtual void orderAllPassengersToExit(CommandSourceType source, bool instantly) {}
    virtual void revealStealthedPassengers() {}
    virtual void dropAllPassengers(Object* target, const Coord3D& position, CommandSourceType source) {}
};

// The horde module (module "HordeUpdate"): whether its object counts as in a horde now, and its
// data's AllowedNationalism.
class HordeUpdateInterface {
public:
    virtual ~HordeUpdateInterface() = default;
    virtual bool isInHorde() const { return false; }
    virtual bool isAllowedNationalism() const { return true; }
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

class CreateModuleInterface {
public:
    virtual ~CreateModuleInterface() = default;
    // Called once at the object's creation, before it enters the partition.
    virtual void onCreate() = 0;
    // Map objects and starting objects: building is complete.
    virtual void onBuildComplete() = 0;
};

class DieModuleInterface {
public:
    virtual ~DieModuleInterface() = default;
    virtual void onDie(const DamageInfo& damage) = 0;
};

class UpgradeModuleInterface {
public:
    virtual ~UpgradeModuleInterface() = default;
    virtual bool isAlreadyUpgraded() const = 0;
    virtual bool attemptUpgrade(const UpgradeMaskType& mask) = 0;
    virtual bool wouldUpgrade(const UpgradeMaskType& mask) const = 0;
    // Forgets an applied upgrade that the mask activates.
    virtual bool resetUpgrade(const UpgradeMaskType& mask) = 0;
    virtual bool isSubObjectsUpgrade() = 0;
    virtual void forceRefreshUpgrade() = 0;
};

class ParkingPlaceBehaviorInterface {
public:
    virtual ~ParkingPlaceBehaviorInterface() = default;
    virtual void defectAllParkedUnits(Team* newTeam, uint32_t detectionTime) = 0;
    virtual float getLandingDeckHeightOffset() const = 0;
    // Whether the object of that id is one of the airfield's own aircraft.
    virtual bool hasReservedSpace(ObjectID aircraft) const = 0;
    // The airfield handles the aircraft's type and has a free space for it.
    virtual bool hasAvailableSpaceFor(const ThingTemplate* aircraft) const { return false; }
};

class ExitInterface {
public:
    virtual ~ExitInterface() = default;
    virtual void setRallyPoint(const Coord3D* position) = 0;
    // Null while no rally point is set.
    virtual const Coord3D* getRallyPoint() const { return nullptr; }
    // True while the exit cannot release an object.
    virtual bool exitIsBlocked() const { return false; }
    // A free door for an object of the type; -1 when none is free.
    virtual int32_t claimDoor(const ThingTemplate* thing, const Object* object)
    {
        (void)thing;
        (void)object;
        return -1;
    }
    virtual void releaseThroughDoor(Object* object, int32_t door)
    {
        (void)object;
        (void)door;
    }
    virtual void releaseThroughExit(Object* object) { (void)object; }
};

class ProductionUpdateInterface {
public:
    virtual ~ProductionUpdateInterface() = default;
    virtual bool queueUpgrade(const UpgradeTemplate* upgrade) = 0;
    virtual void cancelUpgrade(const UpgradeTemplate* upgrade) = 0;
    virtual bool queueCreateUnit(const ThingTemplate* unitType, uint32_t productionId) = 0;
    virtual void cancelUnitCreate(uint32_t productionId) = 0;
    virtual bool isQueueFull() const = 0;
    virtual uint32_t requestUniqueUnitID() = 0;
    virtual void cancelAndRefundAllProduction() = 0;
    // The number of entries (units and upgrades) in the queue.
    virtual uint32_t getProductionCount() const { return 0; }
    // The construction button of the special power being used through this module; null when none.
    virtual const CommandButton* getSpecialPowerConstructionCommandButton() const { return nullptr; }
};

class SpecialPowerModuleInterface {
public:
    virtual ~SpecialPowerModuleInterface() = default;
    virtual bool isSpecialPowerTemplate(const SpecialPowerTemplate* power) const = 0;
    virtual const SpecialPowerTemplate* getSpecialPowerTemplate() const = 0;
    virtual void pauseCountdown(bool pause) = 0;
    // 1.0 when ready.
    virtual float getPercentReady() const = 0;
    virtual bool doSpecialPower(uint32_t commandOptions) = 0;
    virtual bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) = 0;
    virtual bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) = 0;
    // Does the power along the waypoint path that starts at `path`.
    virtual bool doSpecialPowerUsingWaypoints(const Waypoint* path, uint32_t commandOptions) = 0;
};

class SpecialPowerUpdateInterface {
public:
    virtual ~SpecialPowerUpdateInterface() = default;
    virtual bool isSpecialAbility() const = 0;
    virtual bool isPowerCurrentlyInUse() const = 0;
    virtual bool doesSpecialPowerHaveOverridableDestination() const = 0;
    virtual void setSpecialPowerOverridableDestination(const Coord3D* position) = 0;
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

class SlavedUpdateInterface {
public:
    virtual ~SlavedUpdateInterface() = default;
    virtual void onEnslave(const Object* master) = 0;
    virtual ObjectID getSlaverID() const = 0;
};

// The stealth module's answers about a disguise (the object's stealth shortcut).
class StealthUpdate {
public:
    virtual ~StealthUpdate() = default;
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
};

class SpawnBehaviorInterface {
public:
    virtual ~SpawnBehaviorInterface() = default;
    // The attack test answered for the spawned units (`victim` or `position`).
    virtual CanAttackResult getCanAnySlavesUseWeaponAgainstTarget(AbleToAttackType type, const Object* victim,
                                                                  const Coord3D* position,
                                                                  CommandSourceType source) const = 0;
    virtual void onSpawnDeath(ObjectID slave, const DamageInfo* damage) = 0;
    virtual void giveSlavesDisabledStatus(int32_t disabledType, uint32_t untilFrame) = 0;
    virtual void clearSlavesDisabledStatus(int32_t disabledType) = 0;
    virtual bool canAnySlavesAttack() const = 0;
    // The slave closest to the position; null without slaves.
    virtual Object* getClosestSlave(const Coord3D& position) const { return nullptr; }
    // Group orders passed on to the slaves: the module data's SlavesHaveFreeWill (slaves with free
    // will are not ordered), attack an object or a position, go idle.
    virtual bool doSlavesHaveFreeWill() const { return true; }
    virtual void orderSlavesToAttackTarget(Object* target, int32_t maxShots, CommandSourceType source) {}
    virtual void orderSlavesToAttackPosition(const Coord3D* position, int32_t maxShots, CommandSourceType source) {}
    virtual void orderSlavesToGoIdle(CommandSourceType source) {}
};

class ProjectileUpdateInterface {
public:
    virtual ~ProjectileUpdateInterface() = default;
    virtual void projectileLaunchAtObjectOrPosition(const Object* victim, const Coord3D* target, const Object* launcher,
                                                    int32_t weaponSlot, int32_t barrel, const WeaponTemplate* weapon) = 0;
    virtual ObjectID projectileGetLauncherID() const = 0;
};

class CountermeasuresBehaviorInterface {
public:
    virtual ~CountermeasuresBehaviorInterface() = default;
    virtual bool isActive() const = 0;
    // The notice of an incoming projectile.
    virtual void reportMissileForCountermeasures(Object* missile) = 0;
    virtual ObjectID calculateCountermeasureToDivertTo(const Object& victim) = 0;
};

class LandMineInterface {
public:
    virtual ~LandMineInterface() = default;
    virtual void disarm() = 0;
};

class OverchargeBehaviorInterface {
public:
    virtual ~OverchargeBehaviorInterface() = default;
    virtual void toggle() = 0;
    virtual bool isOverchargeActive() const = 0;
};

class RebuildHoleBehaviorInterface {
public:
    virtual ~RebuildHoleBehaviorInterface() = default;
    virtual void transferBuildingReconstructionDied(const ThingTemplate* building, ObjectID buildingId) = 0;
};

// The task interface of dozer and worker AI.
class DozerAIInterface {
public:
    virtual ~DozerAIInterface() = default;
    // -1: none.
    virtual int32_t getCurrentTask() const = 0;
    virtual void cancelTask(int32_t task) = 0;
    // The object a task works on (task 0: build); none when the task is idle.
    virtual ObjectID getTaskTarget(int32_t task) const { return INVALID_ID; }
    // Some task is still pending (the dozer's work is not finished).
    virtual bool isAnyTaskPending() const { return false; }
};

// A dock (supply warehouse or centre, repair pad, railed transport station); the docking steps
// belong to the dock modules.
class DockUpdateInterface {
public:
    virtual ~DockUpdateInterface() = default;
    // The docking steps the unit AI's dock states call. The defaults describe a dock that accepts
    // nobody and leave every position as it is. `slot` is the docker's approach slot index,
    // written back with `position` on success.
    virtual bool isAcceptingDockers() const { return false; }
    virtual bool claimApproachSlot(Object& docker, Coord3D& position, int32_t& slot)
    {
        (void)docker;
        (void)position;
        (void)slot;
        return false;
    }
    virtual bool moveUpApproachSlot(Object& docker, Coord3D& position, int32_t& slot)
    {
        (void)docker;
        (void)position;
        (void)slot;
        return false;
    }
    virtual bool mayMoveUp(const Object& docker, int32_t slot) const
    {
        (void)docker;
        (void)slot;
        return false;
    }
    virtual bool mayEnterNow(const Object& docker) const
    {
        (void)docker;
        return false;
    }
    // The world positions of the dock's entry, action and exit points for the docker.
    virtual void getEntryPoint(const Object& docker, Coord3D& position) const { (void)docker, (void)position; }
    virtual void getActionPoint(const Object& docker, Coord3D& position) const { (void)docker, (void)position; }
    virtual void getExitPoint(const Object& docker, Coord3D& position) const { (void)docker, (void)position; }
    virtual void noteApproachSlotReached(Object& docker) { (void)docker; }
    virtual void noteEntryReached(Object& docker) { (void)docker; }
    virtual void noteActionPointReached(Object& docker) { (void)docker; }
    virtual void noteExitReached(Object& docker) { (void)docker; }
    // True while the docker should stay docked; `drone` is the docker's own drone or null.
    virtual bool performDockAction(Object& docker, Object* drone)
    {
        (void)docker;
        (void)drone;
        return false;
    }
    virtual void releaseDocker(Object& docker) { (void)docker; }
    virtual bool letsDockersPassThrough() const { return false; }
    virtual bool sendsDockersToRallyPoint() const { return false; }
};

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
    virtual void retargetReplacedObject(ObjectID oldId, ObjectID newId) = 0;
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
