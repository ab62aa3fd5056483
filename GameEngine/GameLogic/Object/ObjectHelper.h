#pragma once
// The helper update modules every object makes for itself, outside its type's module lists: each
// from a module data record that exists once per program with a fixed module tag, from a pool of its
// own, asleep until something wakes it (the weapon-status helper starts with the next frame).
//
// | class                    | tag                              | pool                           | phase | runs disabled |
// | ObjectSMCHelper          | ModuleTag_SMCHelper              | ObjectSMCHelperPool            | 2     | no            |
// | StatusDamageHelper       | ModuleTag_StatusDamageHelper     | StatusDamageHelper             | 2     | all states    |
// | SubdualDamageHelper      | ModuleTag_SubdualDamageHelper    | SubdualDamageHelper            | 2     | all states    |
// | ObjectRepulsorHelper     | ModuleTag_RepulsorHelper         | ObjectRepulsorHelper           | 2     | no            |
// | ObjectDefectionHelper    | ModuleTag_DefectionHelper        | ObjectDefectionHelperPool      | 2     | all states    |
// | ObjectWeaponStatusHelper | ModuleTag_WeaponStatusHelper     | ObjectWeaponStatusHelperPool   | 3     | no            |
// | FiringTracker            | ModuleTag_FiringTrackerHelper    | FiringTrackerPool              | 3     | no            |
// | TempWeaponBonusHelper    | ModuleTag_TempWeaponBonusHelper  | TempWeaponBonusHelper          | 2     | all states    |
//
// Each holds at most one timed effect: a new one replaces the held one. Their state and timing
// (held values, end frames, countdowns, the flash phase) advance the same with or without a
// drawable; only the requests to the drawable depend on one. Saves: the helper's version byte 1,
// the ObjectHelper part, then its own fields. Like every module, the helpers add nothing to the
// logic CRC.

#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class AudioEventRTS;
class MiscAudio;

// A miscellaneous sound (a member of MiscAudio) attached to the object; nothing without the logic
// audio queue, its sounds or an event name.
void playMiscSound(const Object& object, AudioEventRTS MiscAudio::*sound);

class ObjectHelper : public UpdateModule {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    // Version byte 1, then the UpdateModule part.
    void xfer(Xfer& xfer) override;

protected:
    ObjectHelper(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}
};

class ObjectSMCHelper : public ObjectHelper {
    MODULE_GLUE_WITH_NAMES(ObjectSMCHelper, ModuleData, "ObjectSMCHelper", "ObjectSMCHelperPool")
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    // The data defaults to the kind's one record with its fixed tag.
    explicit ObjectSMCHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    // Ends the object's special model condition (the end frame is the object's).
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
};

class StatusDamageHelper : public ObjectHelper {
    MODULE_GLUE(StatusDamageHelper, ModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    explicit StatusDamageHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
    UpdateSleepTime update() override;

    // Holds status `status` for the whole frames of `duration` (the fraction dropped); a different
    // held status is cleared first, the same one restarts its timer. A status outside 0..44 throws
    // std::out_of_range before anything changes.
    void doStatusDamage(ObjectStatusType status, float duration);
    void clearStatusCondition();
    int32_t getHeldStatus() const { return m_statusToHeal; }
    uint32_t getEndFrame() const { return m_frameToHeal; }

    // Version 1: the held status as 4 raw bytes and the end frame.
    void xfer(Xfer& xfer) override;

private:
    int32_t m_statusToHeal = 0; // 0: none
    uint32_t m_frameToHeal = 0;
};

class SubdualDamageHelper : public ObjectHelper {
    MODULE_GLUE(SubdualDamageHelper, ModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    explicit SubdualDamageHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
    // Every SubdualDamageHealRate frames the body heals SubdualDamageHealAmount of subdual damage,
    // until none is left. A body whose heal rate is 0 never heals subdual damage.
    UpdateSleepTime update() override;

    // Any amount above 0 restarts the heal countdown and wakes the helper next frame.
    void notifySubdualDamage(float amount);
    uint32_t getHealCountdown() const { return m_healingStepCountdown; }

    // Version 1: the countdown.
    void xfer(Xfer& xfer) override;

private:
    uint32_t m_healingStepCountdown = 0;
};

class ObjectRepulsorHelper : public ObjectHelper {
    MODULE_GLUE(ObjectRepulsorHelper, ModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    explicit ObjectRepulsorHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    // Clears REPULSOR (Object::setStatus wakes the helper 60 frames after setting it).
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
};

class ObjectDefectionHelper : public ObjectHelper {
    MODULE_GLUE_WITH_NAMES(ObjectDefectionHelper, ModuleData, "ObjectDefectionHelper", "ObjectDefectionHelperPool")
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    explicit ObjectDefectionHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
    // The object stays an undetected defector until the end frame, or until it dies or fires. With
    // effects the drawable flashes with a tick as the flash phase crosses from an odd to an even
    // whole number (gaps widen while more than FLASH_TURN_FRAMES remain, then shrink), and at the
    // end flashes white with a ding.
    UpdateSleepTime update() override;

    static constexpr float FLASH_TURN_FRAMES = 300.0f;
    // Nothing (asleep) unless the object is an undetected defector.
    void startDefectionTimer(uint32_t frames, bool withEffects);
    uint32_t getStartFrame() const { return m_defectionDetectionStart; }
    uint32_t getEndFrame() const { return m_defectionDetectionEnd; }
    float getFlashPhase() const { return m_defectionDetectionFlashPhase; }
    bool isWithEffects() const { return m_doDefectorFX; }

    // Version 1: start and end frames, the flash phase, with effects.
    void xfer(Xfer& xfer) override;

private:
    uint32_t m_defectionDetectionStart = 0;
    uint32_t m_defectionDetectionEnd = 0;
    float m_defectionDetectionFlashPhase = 0.0f;
    bool m_doDefectorFX = false;
};

class ObjectWeaponStatusHelper : public ObjectHelper {
    MODULE_GLUE_WITH_NAMES(ObjectWeaponStatusHelper, ModuleData, "ObjectWeaponStatusHelper",
                           "ObjectWeaponStatusHelperPool")
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    explicit ObjectWeaponStatusHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    int32_t getUpdatePhase() const override { return 3; }
    // Every frame: the weapon-status row of slots 0..2 (Object::updateWeaponStatusRows).
    UpdateSleepTime update() override;
    void prefetchForUpdate() const override;
    void prefetchDependentsForUpdate() const override;
    void xfer(Xfer& xfer) override;
};

class TempWeaponBonusHelper : public ObjectHelper {
    MODULE_GLUE(TempWeaponBonusHelper, ModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    explicit TempWeaponBonusHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
    UpdateSleepTime update() override;

    // Holds weapon-bonus condition `condition` for `frames`; a different held one is cleared first.
    // The drawable shows the weapon-bonus tint while one is held.
    void doTempWeaponBonus(int32_t condition, uint32_t frames);
    void clearTempWeaponBonus();
    int32_t getHeldCondition() const { return m_currentBonus; }
    uint32_t getEndFrame() const { return m_frameToRemove; }

    // Version 1: the held condition as 4 raw bytes and the end frame.
    void xfer(Xfer& xfer) override;

private:
    int32_t m_currentBonus = -1; // -1: none
    uint32_t m_frameToRemove = 0;
};

// Counts consecutive shots at one victim and turns long bursts into the continuous-fire bonuses
// (MEAN above ContinuousFireOne shots, FAST above ContinuousFireTwo, cooling down through SLOW),
// keeps a looping fire sound running, reloads after idle time (AutoReloadWhenIdle) and marks shots
// at a FAERIE_FIRE victim. An update module of phase 3 like the weapon status (FiringTracker.cpp);
// it sleeps until its next pending frame. Its handle of the looping sound is local to this machine.
class Weapon;
class FiringTracker : public UpdateModule {
    MODULE_GLUE_WITH_NAMES(FiringTracker, ModuleData, "FiringTracker", "FiringTrackerPool")
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    explicit FiringTracker(Thing* thing, const ModuleData* data = fixedData());
    // Stops the looping fire sound.
    ~FiringTracker() override;
    static const ModuleData* fixedData();
    int32_t getUpdatePhase() const override { return 3; }
    UpdateSleepTime update() override;

    // After each shot of the owner's current weapon at `victim` (INVALID_ID: a position).
    void shotFired(const Weapon& weapon, ObjectID victim);
    // The shots of the current burst when `victim` is its victim, else 0.
    int32_t getNumConsecutiveShotsAtVictim(const Object* victim) const;
    int32_t getConsecutiveShots() const { return m_consecutiveShots; }
    ObjectID getVictimID() const { return m_victimID; }
    uint32_t getCoolDownFrame() const { return m_frameToStartCooldown; }

    // Version 1: the update-module part, consecutive shots, victim, cool-down frame.
    void xfer(Xfer& xfer) override;

private:
    void speedUp();
    void coolDown();
    // The frames still pending as a sleep time (UPDATE_SLEEP_FOREVER when none).
    UpdateSleepTime pendingSleep() const;

    int32_t m_consecutiveShots = 0;
    ObjectID m_victimID = INVALID_ID;
    uint32_t m_frameToStartCooldown = 0;
    uint32_t m_frameToForceReload = 0;
    uint32_t m_frameToStopLoopingSound = 0;
    uint32_t m_loopingSoundHandle = 0; // AHSV_NoSound
};
