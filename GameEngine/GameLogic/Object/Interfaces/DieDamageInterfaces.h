#pragma once
// The modules that react to damage and death: damage, die, slow death and pilot ejection.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/INI/GlobalDataValues.h" // BodyDamageType

#include <cstdint>

class DamageInfo;
class Object;
class ObjectCreationList;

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
