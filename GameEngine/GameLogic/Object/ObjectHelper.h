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
// Their timed effects (model conditions, status and subdual damage, repulsion, defection, weapon
// status, weapon bonuses, shot counting) come with the object operations that start them; until
// then a helper that wakes goes back to sleep, and the weapon-status helper runs every frame.

#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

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
    MODULE_GLUE_WITH_POOL_NAME(ObjectSMCHelper, "ObjectSMCHelperPool")
public:
    // The data defaults to the kind's one record with its fixed tag.
    explicit ObjectSMCHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
};

class StatusDamageHelper : public ObjectHelper {
    MODULE_GLUE_WITH_POOL_NAME(StatusDamageHelper, "StatusDamageHelper")
public:
    explicit StatusDamageHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
};

class SubdualDamageHelper : public ObjectHelper {
    MODULE_GLUE_WITH_POOL_NAME(SubdualDamageHelper, "SubdualDamageHelper")
public:
    explicit SubdualDamageHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
};

class ObjectRepulsorHelper : public ObjectHelper {
    MODULE_GLUE_WITH_POOL_NAME(ObjectRepulsorHelper, "ObjectRepulsorHelper")
public:
    explicit ObjectRepulsorHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
};

class ObjectDefectionHelper : public ObjectHelper {
    MODULE_GLUE_WITH_POOL_NAME(ObjectDefectionHelper, "ObjectDefectionHelperPool")
public:
    explicit ObjectDefectionHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
};

class ObjectWeaponStatusHelper : public ObjectHelper {
    MODULE_GLUE_WITH_POOL_NAME(ObjectWeaponStatusHelper, "ObjectWeaponStatusHelperPool")
public:
    explicit ObjectWeaponStatusHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    int32_t getUpdatePhase() const override { return 3; }
    // Every frame.
    UpdateSleepTime update() override { return UPDATE_SLEEP_NONE; }
};

class TempWeaponBonusHelper : public ObjectHelper {
    MODULE_GLUE_WITH_POOL_NAME(TempWeaponBonusHelper, "TempWeaponBonusHelper")
public:
    explicit TempWeaponBonusHelper(Thing* thing, const ModuleData* data = fixedData());
    static const ModuleData* fixedData();
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
};

// Counts consecutive shots at one victim and turns long bursts into the continuous-fire bonuses
// (MEAN above ContinuousFireOne shots, FAST above ContinuousFireTwo, cooling down through SLOW),
// keeps a looping fire sound running, reloads after idle time (AutoReloadWhenIdle) and marks shots
// at a FAERIE_FIRE victim. An update module of phase 3 like the weapon status (FiringTracker.cpp);
// it sleeps until its next pending frame. Its handle of the looping sound is local to this machine.
class Weapon;
class FiringTracker : public UpdateModule {
    MODULE_GLUE_WITH_POOL_NAME(FiringTracker, "FiringTrackerPool")
public:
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
    void crc(Xfer& checksum) override { xfer(checksum); }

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
