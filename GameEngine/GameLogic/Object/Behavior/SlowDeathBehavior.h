#pragma once
// SlowDeathBehavior: a death played over time. When the object dies one of its slow deaths is drawn,
// weighted by each one's probability modifier (which may grow with the overkill); the chosen one may
// fling the body into the air, sinks it into the ground after a delay and destroys it at the end,
// drawing an effect list, a creation list and a weapon at three phases (INITIAL at the start, MIDPOINT
// between 35% and 65% of the destruction delay, FINAL at destruction). While a flung body is in the
// air its clocks stand still; a body that lands in a tree hangs there and sinks through it.
//
// Timers are absolute frames at the slow-death scale 1.0: the local detail level never shortens
// the simulation's slow deaths (the client may shorten only what it shows).
//
// Saves: version byte 1, the UpdateModule part, the sink, midpoint and destruction frames, the time
// scale and the flags (activated 1, midpoint done 2, flung 4, landed 8).

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/DieMux.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>
#include <vector>

class DamageInfo;
class FXList;
class Object;
class ObjectCreationList;
class WeaponTemplate;

enum SlowDeathPhaseType : int32_t {
    SDPHASE_INITIAL = 0,
    SDPHASE_MIDPOINT = 1,
    SDPHASE_FINAL = 2,
    SDPHASE_COUNT = 3,
};

// The effect, creation and weapon candidates of each phase. A "None" or unknown name is an empty
// candidate: it is drawn like any other and does nothing.
struct SlowDeathPhaseLists {
    static constexpr uint32_t HAS_FX = 0x1;
    static constexpr uint32_t HAS_OCL = 0x2;
    static constexpr uint32_t HAS_WEAPON = 0x4;

    std::vector<const FXList*> fx[SDPHASE_COUNT];
    std::vector<const ObjectCreationList*> ocl[SDPHASE_COUNT];
    std::vector<const WeaponTemplate*> weapons[SDPHASE_COUNT];
    uint32_t has = 0; // set by a line naming an existing entry
};

class SlowDeathBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // An int of at least 1: a weight below it would make the choice of a slow death fail.
    static void parseProbabilityModifier(INI& ini, void* instance, void* store, const void* userData);

    const DieMuxData& getDieMuxData() const { return dieMuxData; }
    bool hasNonLethalLists() const
    {
        return (lists.has & (SlowDeathPhaseLists::HAS_OCL | SlowDeathPhaseLists::HAS_WEAPON)) != 0;
    }

    float sinkRate = 0.0f; // per frame
    int32_t probabilityModifier = 10;
    float modifierBonusPerOverkillPercent = 0.0f;
    uint32_t sinkDelay = 0; // frames
    uint32_t sinkDelayVariance = 0;
    uint32_t destructionDelay = 0;
    uint32_t destructionDelayVariance = 0;
    float destructionAltitude = -10.0f; // read and kept; nothing acts on it
    SlowDeathPhaseLists lists;
    float flingForce = 0.0f;
    float flingForceVariance = 0.0f;
    float flingPitch = 0.0f; // radians
    float flingPitchVariance = 0.0f;
    DieMuxData dieMuxData;
};

class SlowDeathBehavior : public UpdateModule, public DieModuleInterface, public SlowDeathBehaviorInterface {
    MODULE_GLUE(SlowDeathBehavior, SlowDeathBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    enum Flag : uint32_t { ACTIVATED = 0x1, MIDPOINT_EXECUTED = 0x2, FLUNG_INTO_AIR = 0x4, BOUNCED = 0x8 };
    static constexpr uint32_t FLAGS_DEFINED = 0xF;
    // The largest weight: the weights of a few dozen slow deaths still sum within an int.
    static constexpr int32_t MAX_PROBABILITY_WEIGHT = 1 << 24;

    SlowDeathBehavior(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    SlowDeathBehaviorInterface* getSlowDeath() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    // The weighted choice among the object's applicable slow deaths.
    void onDie(const DamageInfo& damage) override;

    // --- SlowDeathBehaviorInterface ---
    void beginSlowDeath(const DamageInfo* damage) override;
    // ProbabilityModifier + whole part of (overkill / max health x bonus per overkill); at least 1,
    // at most MAX_PROBABILITY_WEIGHT.
    int32_t getProbabilityModifier(const DamageInfo* damage) const override;
    bool isDieApplicable(const DamageInfo* damage) const override;

    bool isSlowDeathActivated() const { return (m_flags & ACTIVATED) != 0; }
    uint32_t getFlags() const { return m_flags; }
    uint32_t getSinkFrame() const { return m_sinkFrame; }
    uint32_t getMidpointFrame() const { return m_midpointFrame; }
    uint32_t getDestructionFrame() const { return m_destructionFrame; }

protected:
    // Draws one candidate of each list of the phase and plays, runs or fires it at the object.
    void doPhaseStuff(SlowDeathPhaseType phase);

private:
    void flingObject(Object& object);
    // A flung body that stopped in a tree hangs there and sinks through it.
    void hangInTree(Object& object);

    uint32_t m_sinkFrame = 0;
    uint32_t m_midpointFrame = 0;
    uint32_t m_destructionFrame = 0;
    float m_acceleratedTimeScale = 1.0f;
    uint32_t m_flags = 0;
};

// The weighted choice of one slow death: the weights of the object's applicable slow deaths are
// summed, one draw in [1, total] picks a module in module order and it begins its slow death.
// Nothing when none applies.
void beginWeightedSlowDeath(Object& object, const DamageInfo& damage);

// Plays the effect list at the object / runs the creation list at it; nothing for null.
void slowDeathFX(const FXList* fx, const Object& object);
void slowDeathOCL(const ObjectCreationList* list, const Object& object);
