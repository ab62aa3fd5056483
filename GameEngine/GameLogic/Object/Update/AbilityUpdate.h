#pragma once
// SpecialAbilityUpdate: carries out a unit's special ability (the power of SpecialPowerTemplate)
// as one sequence: approach the target to StartAbilityRange, face it, unpack, prepare for
// PreparationTime frames, trigger the ability kind's effect, pack up and flee. PersistentPrepTime
// re-triggers every so many frames (with PersistenceRequiresRecharge only when the power is ready
// again). The ability stops when the unit dies, when the player or a script gives it another order,
// when its target dies or is lost, and when it has no AI. Charges, bombs and lasers it makes are its
// special objects, at most MaxSpecialObjects alive at once; the action manager asks it about them.
//
// The effects by kind: remote and timed charges, booby traps and the tank-hunter charge stick a
// special object to the target through its StickyBombUpdate (remote charges without a target
// detonate every placed charge); hacks disable the target; captures take the building over for the
// unit's player (a garrisoned building is emptied instead); the cash hack steals up to 1000; the
// disguise poses the unit as the target. With LoseStealthOnTrigger the unit is revealed around the
// trigger. Captures and thefts tell the victim's player and the radar.
//
// The approach and the flight afterwards pass through the target. The unit stops at once when it
// turns to face its target, and flees from rest, stepping past the closest of its player's own
// mines near the flee point.
//
// Saves: version byte 1, UpdateModule's part, the active flag, the preparation and pack frames
// left, the target object and location, a reserved int, the special objects and their count, the
// no-target flag, the pack state, the facing, acknowledgement and range flags, the disable-effect
// toggle and the capture flash phase. A pack state outside 0..4 or a count that disagrees with the
// list is a bad save.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/PowerUpdateModule.h"

#include <cstdint>
#include <list>

class ParticleSystemTemplate;

// The ability kinds: the Enum of the power's template.
enum SpecialAbilityKind : int32_t {
    ABILITY_LASER_GUIDED_MISSILES = 21,
    ABILITY_REMOTE_CHARGES = 22,
    ABILITY_TIMED_CHARGES = 23,
    ABILITY_NAPALM_BOMB = 24,
    ABILITY_DISABLE_BUILDING_HACK = 25,
    ABILITY_TNT_ATTACK = 26,
    ABILITY_CAPTURE_BUILDING_HACK = 27,
    ABILITY_DISABLE_VEHICLE_HACK = 28,
    ABILITY_STEAL_CASH_HACK = 29,
    ABILITY_INFANTRY_CAPTURE_BUILDING = 30,
    ABILITY_DISGUISE_AS_VEHICLE = 33,
    ABILITY_BOOBY_TRAP = 34,
};

enum SpecialAbilityPackState : int32_t {
    PACK_STATE_NONE = 0,
    PACK_STATE_PACKING = 1,
    PACK_STATE_UNPACKING = 2,
    PACK_STATE_PACKED = 3,
    PACK_STATE_UNPACKED = 4,
};

class SpecialAbilityUpdateModuleData : public UpdateModuleData {
public:
    // The "no range" value of both ranges.
    static constexpr float UNLIMITED_RANGE = 10000000.0f;

    static void buildFieldParse(FieldParseChain& chain);

    const SpecialPowerTemplate* specialPower = nullptr;
    float startAbilityRange = UNLIMITED_RANGE;
    float abilityAbortRange = UNLIMITED_RANGE;
    uint32_t preparationTime = 0; // frames, as all times here
    uint32_t persistentPrepTime = 0;
    uint32_t packTime = 0;
    uint32_t unpackTime = 0;
    uint32_t preTriggerUnstealthTime = 0;
    bool skipPackingWithNoTarget = false;
    float packUnpackVariationFactor = 0.0f;
    AsciiString specialObject;
    AsciiString specialObjectAttachToBone;
    uint32_t maxSpecialObjects = 1;
    bool specialObjectsPersistent = false;
    uint32_t effectDuration = 0;
    int32_t effectValue = 1;
    bool uniqueSpecialObjectTargets = false;
    bool specialObjectsPersistWhenOwnerDies = false;
    bool alwaysValidateSpecialObjects = false;
    bool flipOwnerAfterPacking = false;
    bool flipOwnerAfterUnpacking = false;
    float fleeRangeAfterCompletion = 0.0f;
    const ParticleSystemTemplate* disableFXParticleSystem = nullptr;
    bool doCaptureFX = false;
    AudioEventRTS packSound;
    AudioEventRTS unpackSound;
    AudioEventRTS prepSoundLoop;
    AudioEventRTS triggerSound;
    bool loseStealthOnTrigger = false;
    int32_t awardXPForTriggering = 0;
    int32_t skillPointsForTriggering = -1; // -1: as AwardXPForTriggering
    bool approachRequiresLOS = true;
    bool needToFaceTarget = true;
    bool persistenceRequiresRecharge = false;
};

class SpecialAbilityUpdate : public SpecialPowerUpdateModule {
    MODULE_GLUE(SpecialAbilityUpdate, SpecialAbilityUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The most a cash hack takes at once.
    static constexpr uint32_t MAX_STOLEN_CASH = 1000;

    SpecialAbilityUpdate(Thing* thing, const ModuleData* moduleData);
    // The module going with its object stops the ability as for a dead unit.
    void onDelete() override;

    bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                        const Coord3D* location, const Waypoint* path,
                                        uint32_t commandOptions) override;
    bool isSpecialAbility() const override { return true; }
    bool isActive() const override { return m_active; }
    bool hasOverridableDestination() const override { return false; }
    void setSpecialPowerOverridableDestination(const Coord3D*) override {}
    bool isPowerCurrentlyInUse(const CommandButton* button) const override;
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().specialPower; }
    uint32_t getSpecialObjectCount() const override { return m_specialObjectCount; }
    uint32_t getSpecialObjectMax() const override { return getData().maxSpecialObjects; }
    Object* findSpecialObjectOnTarget(const Object* target) const override;

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    int32_t getPackState() const { return m_packState; }
    uint32_t getPrepFramesLeft() const { return m_prepFrames; }
    bool isWithinRange() const { return m_withinRange; }

private:
    int32_t abilityKind() const;
    Object* targetObject() const;
    SpecialPowerModuleInterface* powerModule() const;
    bool skipsPacking() const { return m_noTarget && getData().skipPackingWithNoTarget; }
    UpdateSleepTime idleSleep() const;
    // The AI order of the module (command source AI); false without an AI.
    void orderIdle() const;
    void orderBusy() const;

    void pruneSpecialObjects();
    bool isTargetLost(const Object* target) const;
    bool isWithinAbilityRange(float range, bool approach) const;
    // Whether the target's geometry overlaps the unit's where the unit stands.
    bool touchesUnit(const Object& target) const;
    bool continuePreparation();
    void startPreparation();
    void endPreparation();
    // The trigger of a finished countdown: the effect, then preparing again or packing up.
    void triggerAndRearm(bool rearmOnlyWithRecharge);
    void triggerAbility();
    // Ends the sequence after the effect: packs up when there is something to pack, else finishes.
    void packOrFinish(bool completionVoice);
    void startPacking(bool completionVoice);
    void finishAbility();
    // Moves a flee point that lies within the flee range of one of the player's own mines (the
    // closest) to the flee range past that mine.
    void stepAroundOwnMine(Coord3D& flee) const;
    void ignoreAsObstacle(const Object* target) const;
    // The selection flash in the unit's colour and the defector tick on a building being captured.
    void flashCaptureTarget(const Object& target) const;
    void stopAbility(bool ownerDied);
    uint32_t variedFrames(uint32_t frames) const;

    Object* createSpecialObject();
    // Sticks a new special object to the target; false when that object has no sticky-bomb module
    // (all special objects are destroyed then).
    bool attachSpecialObject(Object* target);
    bool aimSpecialObject(Object* special, const Object* target) const;
    void destroySpecialObjects();
    // True when an attached booby trap went off and left the target or the unit dead.
    bool boobyTrapKilled(Object* target) const;
    void revealUnit(uint32_t frames) const;

    void hackTarget(Object* target);
    // The hack's effect on the target at a random point inside it (a logic draw, on every peer), for
    // `frames` frames.
    void showDisableEffect(const Object& target, uint32_t frames) const;
    void captureTarget(Object* target);

    uint32_t m_prepSoundHandle = 0; // the playing PrepSoundLoop; not saved
    uint32_t m_prepFrames = 0;
    uint32_t m_packFrames = 0;
    ObjectID m_targetID = INVALID_ID;
    Coord3D m_targetPosition{};
    int32_t m_reserved = 0;
    std::list<ObjectID> m_specialObjects;
    uint32_t m_specialObjectCount = 0;
    float m_captureFlashPhase = 0.0f;
    int32_t m_packState = PACK_STATE_NONE;
    bool m_active = false;
    bool m_noTarget = false;
    bool m_facingOrdered = false;
    bool m_facingAcknowledged = false;
    bool m_withinRange = false;
    bool m_disableFXToggle = true;
};
