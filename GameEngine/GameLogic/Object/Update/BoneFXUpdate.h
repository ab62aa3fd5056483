#pragma once
// BoneFXUpdate: effect lists, creation lists and particle systems at named bones of the object,
// chosen by the body's damage state, fired once or again and again after random delays. Eight
// entries of each kind per state (96 in all). BoneFXDamage hands it the body's state changes; a type
// with one of the two and not the other is refused when the definitions have been read.
//
// Scheduling (on the first update and on every change of state): each effect and creation entry of
// the current state with a bone is due at now + a delay drawn from the logic generator (truncated to
// whole frames), else unscheduled (-1); entries of other states keep their frames. Every frame, for
// i = 0 to 7, the effect, then the creation entry i that is due acts (filtered by the kind's damage
// types against the body's last damage; every entry acts without one) and is scheduled again, or
// unscheduled when it fires only once. Bone positions (object's own space) come from the logic bone
// source, looked up once per state on the first entry that fires in it, and are saved.
//
// Particle entries are client state: on entering a state the module hands the state's particle
// entries with their bone positions to TheDamageParticleClient, which draws their delays from the
// client generator and starts and ends the systems itself. The logic keeps no particle id and no
// particle frame; the save keeps its layout with no live ids and particle entries unscheduled, and
// loaded particle ids and frames are read and dropped. A loaded module hands its current state's
// particle entries to the client again.
//
// Saves: version byte 1, UpdateModule's part, live particle ids (unsigned short count, then 4 bytes
// each; always 0), the next-frame tables of effects, creation lists and particles (4 x 8 signed ints
// each), the three bone-position tables (4 x 8 x 3 reals each), the current state (4 bytes), the
// four bones-resolved flags (4 bytes), started (bool). A state outside 0 to 3, a flag byte other than
// 0 or 1 or a next frame below -1 is XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class FXList;
class ObjectCreationList;

struct BoneFXEntry {
    AsciiString boneName; // empty: entry not used
    bool onlyOnce = false;
    RandomVariable delay; // uniform, frames
};
struct BoneFXListEntry : BoneFXEntry {
    const FXList* fx = nullptr;
};
struct BoneFXOCLEntry : BoneFXEntry {
    const ObjectCreationList* ocl = nullptr;
};
struct BoneFXParticleEntry : BoneFXEntry {
    AsciiString particleTemplate; // empty: none
};

class BoneFXUpdateModuleData : public UpdateModuleData {
public:
    static constexpr int32_t ENTRIES = 8;
    static void buildFieldParse(FieldParseChain& chain);
    void checkModulesAfterLoad(const ModuleInfo& modules) const override;

    uint64_t damageFXTypes = ~0ull;
    uint64_t damageOCLTypes = ~0ull;
    uint64_t damageParticleTypes = ~0ull;
    BoneFXListEntry fxLists[BODY_DAMAGE_COUNT][ENTRIES];
    BoneFXOCLEntry ocls[BODY_DAMAGE_COUNT][ENTRIES];
    BoneFXParticleEntry particleSystems[BODY_DAMAGE_COUNT][ENTRIES];
};

class BoneFXUpdate : public UpdateModule {
    MODULE_GLUE(BoneFXUpdate, BoneFXUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t NOT_SCHEDULED = -1;
    enum Kind { KIND_FX = 0, KIND_OCL = 1, KIND_PARTICLE = 2, KIND_COUNT = 3 };

    BoneFXUpdate(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;
    void onDelete() override;

    // The body's state moved from `oldState` to `newState`: ends the particle systems of this module
    // and schedules the new state's entries from now.
    void changeBodyDamageState(BodyDamageType oldState, BodyDamageType newState);
    // Unschedules every entry of every state and ends the module's particle systems; the state,
    // the started flag and the bone positions stay. Nothing fires until the next change of state.
    void stopAllBoneFX();
    // Looks up the bone of every used entry of the current state in the logic bone source and marks
    // the state's bones resolved; a bone the source does not know leaves its position as it was.
    virtual void resolveBonePositions();

    BodyDamageType getCurrentBodyState() const { return m_currentState; }
    int32_t getNextFrame(Kind kind, BodyDamageType state, int32_t entry) const
    {
        return m_nextFrame[kind][state][entry];
    }
    const Coord3D& getBonePosition(Kind kind, BodyDamageType state, int32_t entry) const
    {
        return m_bonePosition[kind][state][entry];
    }

private:
    const BoneFXEntry& entry(Kind kind, int32_t state, int32_t index) const;
    void scheduleCurrentState();
    void scheduleEntry(Kind kind, int32_t index);
    // Hands the current state's particle entries to the client.
    void handParticlesToClient();
    void removeClientParticles() const;
    uint32_t particleGroup() const;

    BodyDamageType m_currentState = BODY_PRISTINE;
    int32_t m_nextFrame[KIND_COUNT][BODY_DAMAGE_COUNT][BoneFXUpdateModuleData::ENTRIES];
    Coord3D m_bonePosition[KIND_COUNT][BODY_DAMAGE_COUNT][BoneFXUpdateModuleData::ENTRIES];
    bool m_bonesResolved[BODY_DAMAGE_COUNT] = {false, false, false, false};
    bool m_started = false;
};
