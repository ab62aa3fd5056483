#pragma once
// A spawner and the units it serves: the spawn behaviour and the slaved update of its slaves.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"

#include <cstdint>

class DamageInfo;
class Object;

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
