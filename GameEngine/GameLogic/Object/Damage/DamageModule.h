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
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"

#include <span>
#include <string>
#include <vector>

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
    // The same for `frames` frames only: the system ends by itself then.
    virtual void attachParticleSystemFor(ObjectID object, uint32_t group, const AsciiString& templateName,
                                         const Coord3D& position, uint32_t frames) = 0;
    // Destroys the systems kept under the object's `group` that still exist and forgets them.
    virtual void removeParticleSystems(ObjectID object, uint32_t group) = 0;

    // A system started again and again at a bone (BoneFXUpdate): the first start `minDelay` to
    // `maxDelay` frames after it is scheduled, the next ones the same after each start, or only one
    // start.
    struct RepeatedSystem {
        AsciiString templateName;
        Coord3D position; // object's own space
        bool onlyOnce = false;
        float minDelay = 0.0f; // frames
        float maxDelay = 0.0f;
    };
    // Keeps the systems under `group` and runs their schedule from the next client frame, drawing
    // the delays from the client generator; each start follows the object, and a start while the
    // object's drawable is hidden stops emitting at once. removeParticleSystems ends the schedule.
    virtual void scheduleParticleSystems(ObjectID object, uint32_t group, std::vector<RepeatedSystem> systems) = 0;
    // Makes a system of the named template at a world position (not following the object) and keeps
    // it under `group`.
    virtual void createParticleSystemAt(ObjectID object, uint32_t group, const AsciiString& templateName,
                                        const Coord3D& position) = 0;
    // Sets the emission radius of the systems kept under `group` whose emission volume is a sphere
    // or a cylinder (kinds 4 and 5); systems that no longer exist are forgotten.
    virtual void setEmissionRadius(ObjectID object, uint32_t group, float radius) = 0;
};
extern DamageParticleClient* TheDamageParticleClient;

// Queues the removal of the systems the client keeps under the object's `group` (nothing for a null
// object or without a queue).
void removeClientParticleSystems(const Object* object, uint32_t group);

// BoneFXDamage: hands every change of the body's damage state to the object's BoneFXUpdate. The two
// come as a pair: a type with one and not the other is refused when the definitions have been read
// (checkModulesAfterLoad), so no object of such a type is ever made. No fields; saves: version byte
// 1, then DamageModule's part.
class BoneFXDamageModuleData : public DamageModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain) { DamageModuleData::buildFieldParse(chain); }
    void checkModulesAfterLoad(const ModuleInfo& modules) const override;
};

class BoneFXDamage : public DamageModule {
    MODULE_GLUE(BoneFXDamage, BoneFXDamageModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    BoneFXDamage(Thing* thing, const ModuleData* moduleData) : DamageModule(thing, moduleData) {}

    void onDamage(const DamageInfo* damage) override { (void)damage; }
    void onHealing(const DamageInfo* damage) override { (void)damage; }
    void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<DamageModule>(this, xfer); }
};

// True when the body holds no reference damage or its type is in `types` (bit per damage type).
bool damageTypeAllowed(uint64_t types, const DamageInfo* reference);

// One kind of effect entry of the damage-state modules: its field-name suffix, its parser, the
// offset of its [state][entry] table in the module data and the size of one entry.
struct DamageEntryKind {
    const char* suffix;
    INIFieldParseProc parse;
    int32_t base;
    int32_t size;
};
// Fills `names` and `rows` (kept by the caller for the program's life) with the field rows
// "<state><suffix><n>", n = 1 to `entries`, for each kind and each state name, the state names
// standing for the damage states from `firstState` on; answers the table, ended by the end row.
const FieldParse* buildDamageEntryRows(std::vector<std::string>& names, std::vector<FieldParse>& rows,
                                       std::span<const char* const> states, int32_t firstState,
                                       std::span<const DamageEntryKind> kinds, int32_t entries);

// Throws an INIException naming the file and line of `data`'s block when the type's modules have no
// module of kind `companion`; `self` names the kind of `data` in the message.
void requireCompanionModule(const ModuleData& data, const ModuleInfo& modules, const char* self, const char* companion);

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
