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
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType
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

// One AI command: the kind, its source and its arguments (the target object where the kind names
// one).
enum AICommandType : int32_t {
    AICMD_ATTACK_OBJECT = 11,
    AICMD_ATTACK_POSITION = 14,
    AICMD_ATTACKMOVE_TO_POSITION = 15,
    AICMD_ENTER = 23,
    AICMD_EXIT = 25,
    AICMD_HACK_INTERNET = 34,
    AICMD_COMBATDROP = 38,
};
struct AICommandRecord {
    AICommandType command = AICMD_ATTACK_POSITION;
    CommandSourceType source = CMD_FROM_AI;
    Object* object = nullptr;
    Coord3D position{};
    int32_t integer = 0;
};

// The unit AI's command entry, through Object::getAI.
class AICommandInterface {
public:
    virtual ~AICommandInterface() = default;
    virtual void aiDoCommand(const AICommandRecord& command) = 0;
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

// The script engine's object names (TheScriptEngine): moves the script name of `from` to `to`,
// unregistering the old name of `to` first.
class ScriptNameTransferInterface {
public:
    virtual ~ScriptNameTransferInterface() = default;
    virtual void transferObjectName(const Object& from, Object& to) = 0;
};

// The model of a debris piece and the animation set drawn for each debris draw module of its type,
// handed to the drawable through the logic-to-client queue when this machine shows the piece.
struct DebrisDrawSettings {
    AsciiString modelName;
    Color colour = 0;
    uint32_t shadow = 0;
    // One picked set (initial, flying, final) per debris draw entry of the type, in entry order.
    std::vector<std::array<AsciiString, 3>> animations;
    const void* finalFX = nullptr; // FXFinal (FXList)
};
// The client's receiver of debris settings (null: nothing shown). Called on the main thread.
using DebrisDrawReceiver = void (*)(Drawable* drawable, const DebrisDrawSettings& settings);
extern DebrisDrawReceiver TheDebrisDrawReceiver;

// The client's receiver of fades of new objects (null: nothing shown): `fadeIn` starts at opacity 0
// and fades in over `frames`, else starts at 1 and fades out. Called on the main thread.
using DrawableFadeReceiver = void (*)(Drawable* drawable, bool fadeIn, uint32_t frames);
extern DrawableFadeReceiver TheDrawableFadeReceiver;

// The client's particle system on a new object (null: none made): a system of the named template,
// when there is one, attached to the object of that id. Called on the main thread.
using ParticleSystemRequestReceiver = void (*)(ObjectID object, const AsciiString& templateName);
extern ParticleSystemRequestReceiver TheParticleSystemRequestReceiver;

// The client's hiding of an object put inside a container (null: nothing hidden): hides `drawable`
// when the drawable of the object `container` is hidden in either of its two ways. Called on the
// main thread.
using HiddenContainerReceiver = void (*)(Drawable* drawable, ObjectID container);
extern HiddenContainerReceiver TheHiddenContainerReceiver;
