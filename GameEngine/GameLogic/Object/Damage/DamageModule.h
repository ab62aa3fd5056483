#pragma once
// DamageModule: the base of the modules the body tells about its changes (a damage that lowered
// health, a healing that raised it, a change of the damage state). It answers the damage query.
//
// TransitionDamageFX: when the damage state worsens, plays the new state's effect lists, runs its
// creation lists and attaches its particle systems, each at a bone or a fixed point in the object's
// own space. Each kind of entry plays only when the body's stored last damage is of a type in the
// kind's set (every entry plays when the body holds no last damage). Leaving a state, either way,
// removes the particle systems that state attached. Bones come from the logic bone source, so a
// peer without a display draws the same random bone and creates the same objects.
//
// Particle systems are client state: the logic asks for them through closures on TheLogicToClient,
// and the client's TheDamageParticleClient keeps them per object, module and damage state. They
// take no part in a logic decision, the CRC or the save.
//
// Saves: DamageModule version byte 1, then BehaviorModule's part. TransitionDamageFX: version byte 1,
// DamageModule's part, then 4 x 12 particle-system ids (unsigned 32, state-major): written as 0,
// read and dropped on load.
//
// Logic thread only (the particle client runs on the main thread).

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"

class FXList;
class ObjectCreationList;

class DamageModule : public BehaviorModule, public DamageModuleInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    DamageModuleInterface* getDamage() override { return this; }
    void xfer(Xfer& xfer) override;

protected:
    DamageModule(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData) {}
};

// The client side of the particle systems damage modules attach to their object (main thread).
class DamageParticleClient {
public:
    virtual ~DamageParticleClient() = default;
    // Makes a system of the named template at the position (object's own space), following the
    // object, and keeps it under `group`; an unknown template makes nothing.
    virtual void attachParticleSystem(ObjectID object, uint32_t group, const AsciiString& templateName,
                                      const Coord3D& position) = 0;
    // Destroys the systems kept under the object's `group` that still exist and forgets them.
    virtual void removeParticleSystems(ObjectID object, uint32_t group) = 0;
};
extern DamageParticleClient* TheDamageParticleClient;

// Where an effect of a damage-state change plays, in the object's own space.
struct TransitionEffectLocation {
    static constexpr int32_t AT_BONE = 0;
    static constexpr int32_t AT_POINT = 1;
    int32_t kind = AT_BONE;
    AsciiString boneName;
    bool randomBone = false;
    Coord3D point{0.0f, 0.0f, 0.0f};
};

struct TransitionFXEntry {
    const FXList* fx = nullptr;
    TransitionEffectLocation location;
};
struct TransitionOCLEntry {
    const ObjectCreationList* ocl = nullptr;
    TransitionEffectLocation location;
};
struct TransitionParticleEntry {
    AsciiString particleTemplate; // empty: none
    TransitionEffectLocation location;
};

class TransitionDamageFXModuleData : public DamageModuleData {
public:
    static constexpr int32_t ENTRIES = 12;
    static void buildFieldParse(FieldParseChain& chain);

    uint64_t damageFXTypes = ~0ull;
    uint64_t damageOCLTypes = ~0ull;
    uint64_t damageParticleTypes = ~0ull;
    // A PRISTINE row is kept for each kind; no field fills it.
    TransitionFXEntry fxLists[BODY_DAMAGE_COUNT][ENTRIES];
    TransitionOCLEntry ocls[BODY_DAMAGE_COUNT][ENTRIES];
    TransitionParticleEntry particleSystems[BODY_DAMAGE_COUNT][ENTRIES];
};

class TransitionDamageFX : public DamageModule {
    MODULE_GLUE(TransitionDamageFX, TransitionDamageFXModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    TransitionDamageFX(Thing* thing, const ModuleData* moduleData) : DamageModule(thing, moduleData) {}

    void onDamage(const DamageInfo* damage) override { (void)damage; }
    void onHealing(const DamageInfo* damage) override { (void)damage; }
    void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState) override;
    void onDelete() override;
    void xfer(Xfer& xfer) override;

    // The key under which the client keeps the particle systems this module attached in `state`.
    uint32_t particleGroup(BodyDamageType state) const;

private:
    // The entry's position in the object's own space; a random bone takes one logic draw.
    Coord3D effectPosition(const TransitionEffectLocation& location) const;
};
