#pragma once
// What the creation lists ask of module kinds whose subsystems come later (physics, lifetime,
// floating, the payload aircraft's AI, the special-power completion notice, the radius decal, the
// AI's commands). Each module kind implements the interface here when it is built; the creation
// code finds a module by its kind's name (Object::findModuleByNameKey) or through the object's
// shortcut and asks it for the interface, so a module that does not implement it counts as absent.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/LogicToClient.h"       // DebrisDrawSettings
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"    // CommandSourceType
#include "GameEngine/GameLogic/Object/Update/AICommand.h" // the AI's commands
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"

#include <array>
#include <cstdint>
#include <vector>

class AudioEventRTS;
class Drawable;
class Object;
class Player;
struct DeliverPayloadData;
struct RadiusDecalTemplate;

// "LifetimeUpdate": the object dies after a logic random number of frames in [min, max].
class LifetimeUpdateInterface {
public:
    virtual ~LifetimeUpdateInterface() = default;
    virtual void setLifetimeRange(uint32_t minFrames, uint32_t maxFrames) = 0;
};

// "FloatUpdate": the object floats on water once switched on.
class FloatUpdateInterface {
public:
    virtual ~FloatUpdateInterface() = default;
    virtual void setEnabled(bool enabled) = 0;
};

// "SpecialPowerCompletionDie": reports its special power's completion when its object dies; keeps
// only the first creator id it is given.
class SpecialPowerCompletionDieInterface {
public:
    virtual ~SpecialPowerCompletionDieInterface() = default;
    virtual void setCreator(ObjectID creator) = 0;
};

// "RadiusDecalUpdate": shows a decal for the object's player.
class RadiusDecalUpdateInterface {
public:
    virtual ~RadiusDecalUpdateInterface() = default;
    virtual void createRadiusDecal(const RadiusDecalTemplate& decal, float radius, const Coord3D& position) = 0;
    // Removes the decal once the object no longer has status IS_ATTACKING.
    virtual void killWhenNoLongerAttacking(bool kill) = 0;
};

// "DeliverPayloadAIUpdate": the payload aircraft's AI.
class DeliverPayloadAIInterface {
public:
    virtual ~DeliverPayloadAIInterface() = default;
    // Starts a delivery: fly to `moveToPosition`, drop at `targetPosition` with `data`.
    virtual void deliverPayload(const Coord3D& moveToPosition, const Coord3D& targetPosition,
                                const DeliverPayloadData& data) = 0;
    // The current locomotor's top speed for the object's damage state and its preferred height; 0
    // without a locomotor.
    virtual float getCurrentLocomotorMaxSpeed() const = 0;
    virtual float getCurrentLocomotorPreferredHeight() const = 0;
};

// What a contain module (Object::getContain) offers for putting a new object inside.
class ContainAdmissionInterface {
public:
    virtual ~ContainAdmissionInterface() = default;
    // Whether the object may go in; with `checkCapacity` a full container refuses.
    virtual bool isValidContainerFor(const Object* object, bool checkCapacity) const = 0;
    virtual void addToContain(Object* object) = 0;
};

// A module that makes its object invulnerable for a while (the first module of the object offering
// it is asked).
class TimedInvulnerabilityInterface {
public:
    virtual ~TimedInvulnerabilityInterface() = default;
    virtual void goInvulnerable(uint32_t frames) = 0;
};

// The client's particle system on a new object (null: none made): a system of the named template,
// when there is one, attached to the object of that id. Called on the main thread.
using ParticleSystemRequestReceiver = void (*)(ObjectID object, const AsciiString& templateName);
extern ParticleSystemRequestReceiver TheParticleSystemRequestReceiver;
