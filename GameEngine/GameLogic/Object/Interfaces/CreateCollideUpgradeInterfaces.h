#pragma once
// The create, collide and upgrade modules' interfaces.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class Object;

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
