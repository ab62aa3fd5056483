#pragma once
// WeaponTemplate (pool "WeaponTemplate"): one "Weapon" block of the definition files. It holds the
// block's values, the names the store resolves after loading, the template's own extra bonus set
// and the historic damage list, and answers the values that depend on a shot's bonus.
//
// Per-level fields (FireFX, FireOCL, ...) hold one entry per veterancy level; the plain token sets
// all four, the "Veterancy" token sets the named level only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <cstdint>
#include <list>
#include <vector>

class FXList;
class Object;
class ObjectCreationList;
class ThingTemplate;
class Weapon;

// Damage types the weapon code tests by index (the order of DamageTypeNames).
constexpr int32_t WEAPON_DAMAGE_EXPLOSION = 0;
constexpr int32_t WEAPON_DAMAGE_SNIPER = 8;
constexpr int32_t WEAPON_DAMAGE_UNRESISTABLE = 11;
constexpr int32_t WEAPON_DAMAGE_DEPLOY = 13;
constexpr int32_t WEAPON_DAMAGE_SURRENDER = 14;
constexpr int32_t WEAPON_DAMAGE_HACK = 15;
constexpr int32_t WEAPON_DAMAGE_KILL_PILOT = 16;
constexpr int32_t WEAPON_DAMAGE_DISARM = 20;
// Death types the weapon code tests by index (the order of DeathTypeNames).
constexpr int32_t WEAPON_DEATH_BURNED = 3;

// Bits of the anti mask.
enum WeaponAntiMask : uint32_t {
    WEAPON_ANTI_AIRBORNE_VEHICLE = 0x01,
    WEAPON_ANTI_GROUND = 0x02,
    WEAPON_ANTI_PROJECTILE = 0x04,
    WEAPON_ANTI_SMALL_MISSILE = 0x08,
    WEAPON_ANTI_MINE = 0x10,
    WEAPON_ANTI_AIRBORNE_INFANTRY = 0x20,
    WEAPON_ANTI_BALLISTIC_MISSILE = 0x40,
    WEAPON_ANTI_PARACHUTE = 0x80,
};

enum WeaponReloadType : int32_t { AUTO_RELOAD = 0, NO_RELOAD = 1, RETURN_TO_BASE_TO_RELOAD = 2 };
enum WeaponPrefireType : int32_t { PREFIRE_PER_SHOT = 0, PREFIRE_PER_ATTACK = 1, PREFIRE_PER_CLIP = 2 };

// Names of the mask and index fields, null-ended, in bit or index order.
extern const char* const WeaponAffectsMaskNames[];
extern const char* const WeaponCollideMaskNames[];
extern const char* const WeaponReloadNames[];
extern const char* const WeaponPrefireNames[];

// The margin every range test leaves, so that a unit stops a little inside its range.
constexpr float ATTACK_RANGE_FUDGE = 2.5f;
// Below this (after the margin) a weapon touches its victim.
constexpr float CONTACT_WEAPON_RANGE = 10.0f;
// Ammunition of a weapon without a clip.
constexpr uint32_t UNLIMITED_AMMO = 0x7FFFFFFF;

struct HistoricDamageEntry {
    uint32_t frame = 0;
    Coord3D position{};
};

class WeaponTemplate : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(WeaponTemplate, "WeaponTemplate")

public:
    WeaponTemplate();
    ~WeaponTemplate() override;
    WeaponTemplate(const WeaponTemplate&) = delete;
    WeaponTemplate& operator=(const WeaponTemplate&) = delete;

    // Every value of `other`, the extra bonus set included (as a copy, or none), the backup pointer
    // and the historic list.
    void copyFrom(const WeaponTemplate& other);

    static const FieldParse* getFieldParse();

    // ---- Values of a shot with `bonus`.
    float getAttackRange(const WeaponBonus& bonus) const;
    float getMinimumAttackRange() const;
    bool isContactWeapon() const;
    float getPrimaryDamage(const WeaponBonus& bonus) const
    {
        return m_primaryDamage * bonus.getField(WEAPONBONUSFIELD_DAMAGE);
    }
    float getPrimaryDamageRadius(const WeaponBonus& bonus) const
    {
        return m_primaryDamageRadius * bonus.getField(WEAPONBONUSFIELD_RADIUS);
    }
    float getSecondaryDamage(const WeaponBonus& bonus) const
    {
        return m_secondaryDamage * bonus.getField(WEAPONBONUSFIELD_DAMAGE);
    }
    float getSecondaryDamageRadius(const WeaponBonus& bonus) const
    {
        return m_secondaryDamageRadius * bonus.getField(WEAPONBONUSFIELD_RADIUS);
    }
    // Frames; a rate-of-fire factor of 0 or less gives UNLIMITED_AMMO frames (the weapon never
    // becomes ready), never a division by zero or a negative time.
    uint32_t getClipReloadTime(const WeaponBonus& bonus) const;
    // Frames: the minimum, or a logic random draw between minimum and maximum; divided by the
    // rate-of-fire factor as getClipReloadTime.
    uint32_t getDelayBetweenShots(const WeaponBonus& bonus) const;
    // Frames of `time` at the rate-of-fire factor of `bonus`.
    static uint32_t scaleByRateOfFire(uint32_t time, const WeaponBonus& bonus);
    // Whether a shot with this bonus can be fired at all (rate-of-fire factor above 0).
    static bool isRateOfFirePositive(const WeaponBonus& bonus);
    // The damage a shot by `source` with `bonus` would deal to `victim` (through its body), or the
    // plain amount at `position`; 0 without a source or a target. Weapons are chosen by it.
    float estimateWeaponTemplateDamage(const Object* source, const Object* victim, const Coord3D* position,
                                       const WeaponBonus& bonus) const;

    // ---- Identity and store bookkeeping.
    const AsciiString& getName() const { return m_name; }
    NameKeyType getNameKey() const { return m_nameKey; }
    void setName(const AsciiString& name, NameKeyType key)
    {
        m_name = name;
        m_nameKey = key;
    }
    WeaponTemplate* getOverrideBackup() const { return m_overrideBackup; }
    void setOverrideBackup(WeaponTemplate* backup) { m_overrideBackup = backup; }
    WeaponBonusSet* getExtraBonus() const { return m_extraBonus; }
    // Takes over `set` (may be null), freeing the one held.
    void replaceExtraBonus(WeaponBonusSet* set);
    // Hands the extra set over to the caller; the template keeps none.
    WeaponBonusSet* releaseExtraBonus();

    // Resolves ProjectileObject (when the object types exist) and the creation-list names (when
    // their store exists); the resolved names are cleared.
    void resolveNames();
    void clearHistoricDamage() { m_historicDamage.clear(); }
    // A ProjectileObject of "None" (any case) means none.
    void clearNoneProjectile();

    // ---- Read access.
    float getPrimaryDamageValue() const { return m_primaryDamage; }
    float getSecondaryDamageValue() const { return m_secondaryDamage; }
    float getAttackRangeValue() const { return m_attackRange; }
    float getPrimaryDamageRadiusValue() const { return m_primaryDamageRadius; }
    bool isDamageDealtAtSelfPosition() const { return m_damageDealtAtSelfPosition; }
    float getMinimumAttackRangeValue() const { return m_minimumAttackRange; }
    float getRequestAssistRange() const { return m_requestAssistRange; }
    float getScatterRadius() const { return m_scatterRadius; }
    float getScatterTargetScalar() const { return m_scatterTargetScalar; }
    float getMinTargetPitch() const { return m_minTargetPitch; }
    float getMaxTargetPitch() const { return m_maxTargetPitch; }
    int32_t getDamageType() const { return m_damageType; }
    int32_t getDeathType() const { return m_deathType; }
    int32_t getDamageStatusType() const { return m_damageStatusType; }
    float getWeaponSpeed() const { return m_weaponSpeed; }
    float getMinWeaponSpeed() const { return m_minWeaponSpeed; }
    bool isScaleWeaponSpeed() const { return m_scaleWeaponSpeed; }
    bool isMissileCallsOnDie() const { return m_missileCallsOnDie; }
    const AsciiString& getProjectileName() const { return m_projectileName; }
    const ThingTemplate* getProjectileTemplate() const { return m_projectileTemplate; }
    const AsciiString& getFireOCLName(int level) const { return m_fireOCLNames[level]; }
    const ObjectCreationList* getFireOCL(int level) const { return m_fireOCLs[level]; }
    const AsciiString& getProjectileDetonationOCLName(int level) const { return m_projectileDetonationOCLNames[level]; }
    const ObjectCreationList* getProjectileDetonationOCL(int level) const { return m_projectileDetonationOCLs[level]; }
    // The name of the exhaust particle system of the projectiles a shooter of the level fires (may be empty).
    const AsciiString& getProjectileExhaustName(int level) const { return m_projectileExhaustNames[level]; }
    const AsciiString& getFireFXName(int level) const { return m_fireFXNames[level]; }
    // The FireFX effect list of the level; null when the name is empty or names no list.
    const FXList* findFireFX(int level) const;
    int32_t getClipSize() const { return m_clipSize; }
    int32_t getContinuousFireOneShotsNeeded() const { return m_continuousFireOne; }
    int32_t getContinuousFireTwoShotsNeeded() const { return m_continuousFireTwo; }
    uint32_t getContinuousFireCoastFrames() const { return m_continuousFireCoast; }
    uint32_t getAutoReloadWhenIdleFrames() const { return m_autoReloadWhenIdle; }
    uint32_t getClipReloadTimeValue() const { return m_clipReloadTime; }
    uint32_t getMinDelayBetweenShots() const { return m_minDelayBetweenShots; }
    uint32_t getMaxDelayBetweenShots() const { return m_maxDelayBetweenShots; }
    int32_t getShotsPerBarrel() const { return m_shotsPerBarrel; }
    uint32_t getAffectsMask() const { return m_affectsMask; }
    uint32_t getCollideMask() const { return m_collideMask; }
    uint32_t getAntiMask() const { return m_antiMask; }
    int32_t getReloadType() const { return m_reloadType; }
    int32_t getPrefireType() const { return m_prefireType; }
    uint32_t getPreAttackDelay() const { return m_preAttackDelay; }
    uint32_t getSuspendFXDelay() const { return m_suspendFXDelay; }
    bool isLeechRangeWeapon() const { return m_leechRangeWeapon; }
    bool isShowsAmmoPips() const { return m_showsAmmoPips; }
    bool isCapableOfFollowingWaypoints() const { return m_capableOfFollowingWaypoints; }
    bool isAllowAttackGarrisonedBldgs() const { return m_allowAttackGarrisonedBldgs; }
    const std::vector<Coord2D>& getScatterTargets() const { return m_scatterTargets; }
    float getContinueAttackRange() const { return m_continueAttackRange; }
    float getAcceptableAimDelta() const { return m_acceptableAimDelta; }
    const AudioEventRTS& getFireSound() const { return m_fireSound; }
    const std::list<HistoricDamageEntry>& getHistoricDamage() const { return m_historicDamage; }

    // ---- Shots (WeaponFire.cpp).
    // One shot of `firingWeapon` (may be null) from `source` at `victim` or `position`: range
    // test, fire effects, scatter, then a laser, immediate or delayed damage, or a projectile. The
    // frame in which damage is or will be dealt; 0 when nothing fired, a projectile was launched or
    // no damage was scheduled.
    uint32_t fireWeaponTemplate(Object* source, int32_t slot, int32_t barrel, Object* victim, const Coord3D* position,
                                const WeaponBonus& bonus, bool isProjectileDetonation, bool ignoreRanges,
                                Weapon* firingWeapon, ObjectID* projectileId, bool inflictDamage) const;
    // Deals the shot's damage at `position` (or at the victim, when it still exists): historic
    // bonus, area candidates, RadiusDamageAffects, cone and shock wave. Objects may be gone.
    void dealDamageInternal(ObjectID sourceId, ObjectID victimId, const Coord3D& position, const WeaponBonus& bonus,
                            bool isProjectileDetonation) const;
    // Whether a projectile of this weapon hits `candidate` on touching it.
    bool shouldProjectileCollideWith(const Object* launcher, const Object* projectile, const Object* candidate,
                                     ObjectID targetVictim) const;
    const AsciiString& getLaserName() const { return m_laserName; }
    const AsciiString& getLaserBoneName() const { return m_laserBoneName; }
    const AsciiString& getProjectileStreamName() const { return m_projectileStreamName; }
    uint32_t getFireSoundLoopTime() const { return m_fireSoundLoopTime; }

    // Field parsers of the block's own forms.
    static void parseDelayBetweenShots(INI& ini, void* instance, void* store, const void* userData);
    static void parseExtraBonus(INI& ini, void* instance, void* store, const void* userData);
    static void parsePerLevelName(INI& ini, void* instance, void* store, const void* userData);
    static void parseVeterancyName(INI& ini, void* instance, void* store, const void* userData);
    static void parseScatterTarget(INI& ini, void* instance, void* store, const void* userData);

private:
    // Looks a creation-list name up into `list` and clears it; nothing without the store.
    static void resolveCreationList(AsciiString& name, const ObjectCreationList*& list);
    friend struct WeaponTemplateFields;

    AsciiString m_name{"NoNameWeapon"};
    NameKeyType m_nameKey = 0;
    WeaponTemplate* m_overrideBackup = nullptr;
    WeaponBonusSet* m_extraBonus = nullptr;
    const ThingTemplate* m_projectileTemplate = nullptr;
    const ObjectCreationList* m_fireOCLs[VETERANCY_LEVEL_COUNT] = {};
    const ObjectCreationList* m_projectileDetonationOCLs[VETERANCY_LEVEL_COUNT] = {};
    mutable std::list<HistoricDamageEntry> m_historicDamage; // the shots' own bookkeeping

    float m_primaryDamage = 0.0f;
    float m_primaryDamageRadius = 0.0f;
    float m_secondaryDamage = 0.0f;
    float m_secondaryDamageRadius = 0.0f;
    float m_shockWaveAmount = 0.0f;
    float m_shockWaveRadius = 0.0f;
    float m_shockWaveTaperOff = 0.0f;
    float m_attackRange = 0.0f;
    float m_minimumAttackRange = 0.0f;
    float m_requestAssistRange = 0.0f;
    float m_acceptableAimDelta = 0.0f;
    float m_scatterRadius = 0.0f;
    float m_scatterTargetScalar = 0.0f;
    float m_scatterRadiusVsInfantry = 0.0f;
    int32_t m_damageType = WEAPON_DAMAGE_EXPLOSION;
    int32_t m_damageStatusType = 0;
    int32_t m_deathType = 0;
    float m_weaponSpeed = 999999.0f;
    float m_minWeaponSpeed = 999999.0f;
    bool m_scaleWeaponSpeed = false;
    float m_weaponRecoil = 0.0f;
    float m_minTargetPitch = -PI;
    float m_maxTargetPitch = PI;
    float m_radiusDamageAngle = PI;
    AsciiString m_projectileName;
    AudioEventRTS m_fireSound;
    uint32_t m_fireSoundLoopTime = 0;
    AsciiString m_fireFXNames[VETERANCY_LEVEL_COUNT];
    AsciiString m_projectileDetonationFXNames[VETERANCY_LEVEL_COUNT];
    AsciiString m_fireOCLNames[VETERANCY_LEVEL_COUNT];
    AsciiString m_projectileDetonationOCLNames[VETERANCY_LEVEL_COUNT];
    AsciiString m_projectileExhaustNames[VETERANCY_LEVEL_COUNT];
    int32_t m_clipSize = 0;
    int32_t m_continuousFireOne = 0x7FFFFFFF;
    int32_t m_continuousFireTwo = 0x7FFFFFFF;
    uint32_t m_continuousFireCoast = 0;
    uint32_t m_autoReloadWhenIdle = 0;
    uint32_t m_clipReloadTime = 0;
    uint32_t m_minDelayBetweenShots = 0;
    uint32_t m_maxDelayBetweenShots = 0;
    int32_t m_shotsPerBarrel = 1;
    bool m_damageDealtAtSelfPosition = false;
    uint32_t m_affectsMask = 0x2 | 0x4 | 0x8;
    uint32_t m_collideMask = 0x4;
    uint32_t m_antiMask = WEAPON_ANTI_GROUND;
    int32_t m_reloadType = AUTO_RELOAD;
    AsciiString m_projectileStreamName;
    AsciiString m_laserName;
    AsciiString m_laserBoneName;
    uint32_t m_historicBonusTime = 0;
    float m_historicBonusRadius = 0.0f;
    int32_t m_historicBonusCount = 0;
    const WeaponTemplate* m_historicBonusWeapon = nullptr;
    bool m_leechRangeWeapon = false;
    std::vector<Coord2D> m_scatterTargets;
    bool m_capableOfFollowingWaypoints = false;
    bool m_showsAmmoPips = false;
    bool m_allowAttackGarrisonedBldgs = false;
    bool m_playFXWhenStealthed = false;
    uint32_t m_preAttackDelay = 0;
    int32_t m_prefireType = PREFIRE_PER_SHOT;
    float m_continueAttackRange = 0.0f;
    uint32_t m_suspendFXDelay = 0;
    bool m_missileCallsOnDie = false;
};
