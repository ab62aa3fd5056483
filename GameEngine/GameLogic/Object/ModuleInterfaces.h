#pragma once
// The interfaces that behaviour modules hand out through their queries (BehaviorModule.h), with the
// operations the object code calls on them. The module kinds that implement them come with their
// own subsystems (unit AI, update, behaviour and container, body/death/upgrade/special-power
// modules); each kind answers the queries of the interfaces it implements.
//
// Logic thread only.

#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <list>

class DamageInfo;
class ExitInterface;
class Object;
class Player;
class Team;
struct Coord3D;

// Interfaces whose operations the object code does not call yet.
class BridgeBehaviorInterface;
class BridgeScaffoldBehaviorInterface;
class BridgeTowerBehaviorInterface;
class CaveInterface;
class CountermeasuresBehaviorInterface;
class DamageModuleInterface;
class DestroyModuleInterface;
class DockUpdateInterface;
class EjectPilotDieInterface;
class HordeUpdateInterface;
class LandMineInterface;
class OverchargeBehaviorInterface;
class PowerPlantUpdateInterface;
class ProductionUpdateInterface;
class ProjectileUpdateInterface;
class RailedTransportDockUpdateInterface;
class RebuildHoleBehaviorInterface;
class SlavedUpdateInterface;
class SlowDeathBehaviorInterface;
class SpawnBehaviorInterface;
class SpecialPowerUpdateInterface;
class SpecialPowerModuleInterface;
class StealthUpdate;


class BodyModuleInterface {
public:
    virtual ~BodyModuleInterface() = default;
    virtual void attemptDamage(DamageInfo& damage) = 0;
    virtual void attemptHealing(DamageInfo& damage) = 0;
    virtual float getHealth() const = 0;
    virtual float getMaxHealth() const = 0;
    // Change kind 0: the current health keeps its value.
    virtual void setMaxHealth(float maxHealth, int32_t changeKind) = 0;
    // Whole percent of the maximum.
    virtual void setInitialHealth(int32_t percent) = 0;
    virtual void setIndestructible(bool indestructible) = 0;
};

class CollideModuleInterface {
public:
    virtual ~CollideModuleInterface() = default;
    virtual void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) = 0;
    // True for the crate kinds.
    virtual bool isCrate() const = 0;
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
};

// The unit AI module's interface, as far as the object code orders it.
class AIUpdateInterface {
public:
    virtual ~AIUpdateInterface() = default;
    // The notice that the object is being destroyed (before its path is freed).
    virtual void onObjectBeingDestroyed() = 0;
    // Frees the current path and clears the path flags.
    virtual void destroyPath() = 0;
    virtual void setAttitude(int32_t attitude) = 0;
    virtual void setRecruitable(bool recruitable) = 0;
    virtual void aiIdle(CommandSourceType source) = 0;
};
