#pragma once
// Weapon (pool "Weapon"): one weapon of one object, the running state of a WeaponTemplate in a slot
// of the object's weapon set: ammunition, the frames that decide the next shot, barrel rotation and
// the scatter targets not yet used in the clip. Temporary weapons of the weapon store live for one
// shot.
//
// A weapon is made with no ammunition; its creator reloads it at once before use. Status changes
// into READY_TO_FIRE and OUT_OF_AMMO are made by the next status query once the next-shot frame has
// come.

#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

class Matrix3D;
class Object;
class WeaponSet;
class WeaponTemplate;

enum WeaponStatus : int32_t {
    READY_TO_FIRE = 0,
    OUT_OF_AMMO = 1,
    BETWEEN_FIRING_SHOTS = 2,
    RELOADING_CLIP = 3,
    PRE_ATTACK = 4,
};

class Weapon : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Weapon, "Weapon")

public:
    static constexpr uint32_t NEVER = 0x7FFFFFFF;

    Weapon(const WeaponTemplate* weapon, int32_t slot);
    ~Weapon() override;
    Weapon(const Weapon&) = delete;
    Weapon& operator=(const Weapon&) = delete;

    const WeaponTemplate* getTemplate() const { return m_template; }
    int32_t getWeaponSlot() const { return m_slot; }
    WeaponStatus getStatus();

    // The factors of a shot by `source`: its weapon-bonus conditions (and those a container passes
    // on to it) with `extra`, through the global set and then the template's own.
    WeaponBonus computeBonus(const Object* source, WeaponBonusConditionFlags extra) const;

    float getAttackRange(const Object* source) const;
    uint32_t getClipReloadTime(const Object* source) const;
    float getPrimaryDamageRadius(const Object* source) const;
    // The attack range plus the bounding-circle radii of source and victim (the source's alone
    // without a victim).
    float getAttackDistance(const Object* source, const Object* victim) const;

    // Range tests on squared bounding-circle distances in the map plane. A contact weapon reaches a
    // STRUCTURE only when their geometries would touch.
    bool isVictimInRange(const Object* source, const Object* victim) const;
    bool isPositionInRange(const Object* source, const Coord3D& position) const;
    bool isTooClose(const Object* source, const Object* victim) const;
    // Whether the victim's height lies within the weapon's pitch window seen from the source.
    bool isWithinTargetPitch(const Object* source, const Object* victim) const;
    // With the source standing at `goal`: whether the victim (or `target` without one) lies
    // beyond the minimum range plus the margin and within the attack range less a second margin.
    bool isWithinRangeOfObject(const Object* source, const Coord3D& goal, const Object* victim,
                               const Coord3D* target) const;
    // With the source at `sourcePosition`: whether the victim (or `target`) lies between the
    // minimum and the attack range; false for neither.
    bool isGoalPositionWithinAttackRange(const Object* source, const Coord3D& sourcePosition, const Object* victim,
                                         const Coord3D* target) const;
    // Whether the terrain leaves a clear line from `goal`, raised by the source's height, to the
    // victim's centre or to `target`.
    bool isClearGoalFiringLineOfSightTerrain(const Object* source, const Coord3D& goal, const Object* victim) const;
    bool isClearGoalFiringLineOfSightTerrain(const Object* source, const Coord3D& goal, const Coord3D& target) const;
    // The point the source moves to before attacking the victim (or `target`), turned by
    // `angleOffset` around the target; true when the source is already there.
    bool computeApproachTarget(const Object* source, const Object* victim, const Coord3D* target, float angleOffset,
                               Coord3D& point) const;
    // The damage a shot now would deal to the victim (or at `position`); 0 while out of ammunition
    // for good.
    float estimateWeaponDamage(const Object* source, const Object* victim, const Coord3D* position);

    // Fires at a victim or a position (ignoring ranges, or not): true when the shot started a
    // reload. A shot takes its ammunition and delays, picks its barrel and scatter target, and
    // delivers it (a laser, damage at once or after a delay, or a projectile).
    bool fireWeapon(Object* source, Object* victim, ObjectID* projectileId);
    bool fireWeaponAtPosition(Object* source, const Coord3D& position, ObjectID* projectileId);
    // Fires at `position` whatever the range; the projectile launched, or null.
    Object* fireAtPositionReturningProjectile(Object* source, const Coord3D& position);
    bool fireWeaponInternal(Object* source, Object* victim, const Coord3D* position, bool isProjectileDetonation,
                            bool ignoreRanges, WeaponBonusConditionFlags extraBonus, ObjectID* projectileId,
                            bool inflictDamage);
    // The shot of a DISARM weapon, in place of a normal one: the victim's land mine disarmed, a
    // trap (or a mine without a land-mine module) destroyed, each a clearance for the source's
    // player, then one round spent; true when that started the clip's reload.
    bool fireDisarmShot(Object* source, Object* victim, WeaponBonusConditionFlags extraBonus);
    // The beam of a laser weapon from `source` to `target` (raised by 10 for a ground victim): a
    // LaserName object of the source's side, set up by the client. Nothing when it cannot be made.
    void createLaser(const Object* source, const Object* victim, const Coord3D& target) const;
    // Adds a projectile to the weapon's ProjectileStreamName object, made (for the source's side)
    // on the first projectile and remembered by id. Nothing without a stream name.
    void addProjectileToStream(const Object* source, const Object* projectile, const Object* victim,
                               const Coord3D& target);
    // Where a projectile leaves the launcher: the enclosing container's transform, else the slot's
    // launch bone for the barrel (the launcher's origin without one), turned by the turret that
    // carries the slot and taken to world space by the launcher's transform.
    static void calcProjectileLaunchPosition(const Object* launcher, int32_t slot, int32_t barrel, Matrix3D& transform,
                                             Coord3D& position);
    // Places a projectile at its launch point and makes the launcher its experience sink; without a
    // launcher the projectile is destroyed.
    static void positionProjectileForLaunch(Object* projectile, const Object* launcher, int32_t slot, int32_t barrel);

    // The pre-attack delay before a shot at `victim`, when the template's pre-attack type asks for it.
    void preFireWeapon(const Object* source, const Object* victim);
    // The disarm shot's effect on the victim, with its FireFX there.
    void clearMineOrTrap(Object& source, Object& victim) const;
    // Ends a running pre-attack delay without a shot.
    void cancelPreAttack()
    {
        m_whenPreAttackFinished = 0;
        if (m_status == PRE_ATTACK)
            m_status = m_ammoInClip == 0 ? OUT_OF_AMMO : READY_TO_FIRE;
    }

    // Refills the clip: at once when `instant`, else after the clip reload time at `bonus`.
    void reloadWithBonus(const Object* source, const WeaponBonus& bonus, bool instant);
    void loadAmmoNow(const Object* source);
    void reloadAmmo(const Object* source);
    void setClipPercentFull(float fraction, bool allowReduction);
    void transferNextShotStatsFrom(const Weapon& other);
    // Restarts the running wait at the new bonus (only while the global data asks for it).
    void onWeaponBonusChange(const Object* source);

    float getPercentReadyToFire() const;
    bool isDamageWeapon() const;

    uint32_t getRemainingAmmo() const { return m_ammoInClip; }
    uint32_t getPossibleNextShotFrame() const { return m_whenWeCanFireAgain; }
    uint32_t getPreAttackFinishedFrame() const { return m_whenPreAttackFinished; }
    uint32_t getLastReloadStartedFrame() const { return m_whenLastReloadStarted; }
    uint32_t getLastShotFrame() const { return m_lastFireFrame; }
    uint32_t getSuspendFXFrame() const { return m_suspendFXFrame; }
    int32_t getMaxShotCount() const { return m_maxShotCount; }
    int32_t getCurrentBarrel() const { return m_curBarrel; }
    const std::vector<int32_t>& getRemainingScatterTargets() const { return m_scatterTargetsUnused; }
    bool isPitchLimited() const { return m_pitchLimited; }
    bool isLeechRangeActive() const { return m_leechWeaponRangeActive; }
    void clearLeechRangeMode() { m_leechWeaponRangeActive = false; }
    void setMaxShotCount(int32_t count) { m_maxShotCount = count; }
    ObjectID getProjectileStreamID() const { return m_projectileStreamID; }
    // Shared timing of a weapon set: the next-shot frame and status set by another weapon's shot.
    void setNextShot(uint32_t frame, WeaponStatus status)
    {
        m_whenWeCanFireAgain = frame;
        m_status = status;
    }

    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    static uint32_t now();
    // The set whose weapons share their timers with this one, or null.
    static WeaponSet* sharingSet(const Object* source);
    void refillScatterTargets();
    // The squared distance between bounding circles with the source standing at `sourcePosition`,
    // to the victim (a BRIDGE to its attack points when `measureBridges`) or else to `target`;
    // false for neither.
    bool distanceSquaredFrom(const Object* source, const Coord3D& sourcePosition, const Object* victim,
                             const Coord3D* target, bool measureBridges, float& distanceSquared) const;
    // With the source standing at `sourcePosition`: the squared distance to a BRIDGE victim's first
    // attack point, or to its second when the first lies beyond the attack range.
    float distanceSquaredToBridge(const Object* source, const Coord3D& sourcePosition, const Object& bridge) const;

    const WeaponTemplate* m_template;
    int32_t m_slot;
    WeaponStatus m_status = OUT_OF_AMMO;
    uint32_t m_ammoInClip = 0;
    uint32_t m_whenWeCanFireAgain = 0;
    uint32_t m_whenPreAttackFinished = 0;
    uint32_t m_whenLastReloadStarted = 0;
    uint32_t m_lastFireFrame = 0;
    uint32_t m_suspendFXFrame = 0;
    ObjectID m_projectileStreamID = INVALID_ID;
    int32_t m_maxShotCount = 0x7FFFFFFF;
    int32_t m_curBarrel = 0;
    int32_t m_numShotsForCurBarrel = 1;
    std::vector<int32_t> m_scatterTargetsUnused;
    bool m_pitchLimited = false;
    bool m_leechWeaponRangeActive = false;
};
