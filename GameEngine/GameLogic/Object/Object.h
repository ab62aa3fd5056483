#pragma once
// Object: one simulated thing of the game logic (a unit, a building, a projectile, a tree), made
// only by the thing factory (ThingFactory::createObject: constructor, create modules, partition,
// initObject) and freed only by the game logic's destroy list. Pool "ObjectPool".
//
// Its behaviour lives in its modules: first up to eight helper update modules it makes for itself
// (ObjectHelper.h), then one module per behaviour entry of its object type, made through the module
// registry. The object keeps what every module and subsystem reads: id, team, status bits, geometry,
// upgrades, interface shortcuts (body, contain, stealth, AI, physics) and its place in the logic's
// object list and its team's member list.
//
// An object made while no game logic exists, or from a null type, stays an inert shell: no id, no
// modules, never registered.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/Thing.h"
#include "GameEngine/Common/Thing/ThingTemplate.h" // RadarPriorityType
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/TeamRelationCache.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <vector>

class AIGroup;
class AIUpdateInterface;
class CommandButton;
class UpgradeTemplate;
class BehaviorModule;
class ExperienceTracker;
class BodyModuleInterface;
class CollideModuleInterface;
class BridgeBehaviorInterface;
class BridgeTowerBehaviorInterface;
class BridgeScaffoldBehaviorInterface;
class ContainModuleInterface;
class DamageInfo;
class CountermeasuresBehaviorInterface;
class DockUpdateInterface;
class ExitInterface;
class NameKeyDictionary;
class PartitionData;
class PhysicsBehaviorInterface;
class ProductionUpdateInterface;
class ProjectileUpdateInterface;
class RebuildHoleBehaviorInterface;
class SpecialPowerModuleInterface;
class SpecialPowerTemplate;
class SpecialPowerUpdateInterface;
class SpawnBehaviorInterface;
class StealthUpdateInterface;
class UpdateModule;
class Waypoint;

// The helper update modules, in module-array order.
enum ObjectHelperSlot : int32_t {
    HELPER_SPECIAL_MODEL_CONDITION,
    HELPER_STATUS_DAMAGE,
    HELPER_SUBDUAL_DAMAGE,
    HELPER_REPULSOR,
    HELPER_DEFECTION,
    HELPER_WEAPON_STATUS,
    HELPER_FIRING_TRACKER,
    HELPER_TEMP_WEAPON_BONUS,
    HELPER_SLOT_COUNT
};

// Every AI of the game moves its references from `oldId` to `newId` (an object replaced by another).
void retargetEveryAI(ObjectID oldId, ObjectID newId);

class PolygonTrigger;
class Object : public Thing, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Object, "ObjectPool")

public:
    // Room in the module array beyond the type's behaviour entries: the helpers and an end mark.
    static constexpr int EXTRA_MODULE_SLOTS = 9;
    static constexpr uint32_t NEVER_FRAME = 0x3FFFFFFF;

    // `team` null: the neutral player's default team; a team whose player is out of play is replaced
    // by that too.
    Object(const ThingTemplate* thing, uint64_t statusBits, Team* team);
    ~Object() override;

    const Object* asObject() const override { return this; }
    Object* asObject() override { return this; }

    // After the partition added the object: drawable, upgrades, difficulty and battle-plan bonuses,
    // change notices.
    void initObject();
    // From GameLogic::destroyObject once DESTROYED is set: leaves its container and tells every
    // module.
    void onDestroy();

    // --- Identity ---
    ObjectID getID() const { return m_id; }
    // A different id leaves the id table under the old id and enters it under the new one.
    void setID(ObjectID id);
    ObjectID getProducerID() const { return m_producerID; }
    ObjectID getBuilderID() const { return m_builderID; }
    void setProducer(const Object* producer) { m_producerID = producer != nullptr ? producer->getID() : INVALID_ID; }
    void setBuilder(const Object* builder) { m_builderID = builder != nullptr ? builder->getID() : INVALID_ID; }
    const AsciiString& getName() const { return m_name; }
    void setName(const AsciiString& name) { m_name = name; }
    void setCommandSetOverride(const AsciiString& name) { m_commandSetOverride = name; }
    // The override when not empty, else the type's CommandSet.
    const AsciiString& getCommandSetString() const;
    bool isConstructed() const { return m_constructed; }

    // --- Logic object list ---
    Object* getNextObject() const { return m_next; }
    Object* getPrevObject() const { return m_prev; }
    void prependToList(Object** head);
    void removeFromList(Object** head);
    // Either link is set or the object is the head.
    bool isInList(Object* const* head) const;

    // --- Status ---
    // Sets or clears the bits of `mask`; a clearing leaves only the 45 defined bits in the word. An
    // unchanged word does nothing more; setting REPULSOR wakes the repulsor helper in 60 frames; a
    // change of UNDER_CONSTRUCTION silently removes the friendly mines underneath; stealth, detection
    // and disguise renew the sighting of a type that reveals itself to all.
    static constexpr uint32_t REPULSOR_WAKE_DELAY = 60;
    void setStatus(uint64_t mask, bool set = true);
    // A bit outside 0 to 44 throws std::out_of_range.
    bool testStatus(ObjectStatusType bit) const;
    uint64_t getStatusBits() const { return m_status; }
    DisabledMaskType getDisabledFlags() const { return m_disabledMask; }
    // A hint for a scheduler about to read the disabled states.
    void prefetchDisabledFlags() const { __builtin_prefetch(&m_disabledMask); }
    // What a search's test of a candidate reads: its shape, its status word and its team's slot.
    void prefetchForSearch() const
    {
        __builtin_prefetch(&m_geometryInfo);
        __builtin_prefetch(&m_privateStatus);
    }
    // What a unit's movement step reads: its position, status word, layer and the slot of its
    // physics module.
    void prefetchForMovement() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(getPosition());
        __builtin_prefetch(&m_status);
        __builtin_prefetch(&m_physicsInterface);
        __builtin_prefetch(&m_layer);
    }
    // What a partition entry's filing reads of the object: its position, angle and shape.
    void prefetchForPlacement() const
    {
        __builtin_prefetch(getPosition());
        __builtin_prefetch(&m_geometryInfo);
    }
    // What the physics module's step reads of the object beyond prefetchForMovement's lines: the
    // trigger cell and disabled states, and the slots of its contain and AI.
    void prefetchForPhysicsStep() const
    {
        prefetchForMovement();
        __builtin_prefetch(&m_triggerCell);
        __builtin_prefetch(&m_contain);
    }
    // What updateWeaponStatusRows reads of the object: the weapon set, the rows, the status word
    // and the drawable.
    void prefetchForWeaponStatus() const
    {
        __builtin_prefetch(&m_weaponSet);
        __builtin_prefetch(&m_weaponStatusRows);
        __builtin_prefetch(&m_status);
        __builtin_prefetch(&m_drawable);
    }

    // --- Disabled states ---
    // Each state runs until its until-frame (UNTIL_CLEARED: until cleared). A frame not after the
    // current one is stored with the state left off. Types outside 0 to 12 do nothing.
    static constexpr uint32_t UNTIL_CLEARED = 0x3FFFFFFF;
    void setDisabledUntil(DisabledType type, uint32_t frame);
    void setDisabled(DisabledType type) { setDisabledUntil(type, UNTIL_CLEARED); }
    // True when the state was set.
    bool clearDisabled(DisabledType type);
    // A type outside 0 to 12 throws std::out_of_range.
    bool isDisabledByType(DisabledType type) const;
    bool isDisabled() const { return m_disabledMask != 0; }
    uint32_t getDisabledUntil(DisabledType type) const;
    // Ends every state whose until-frame has come (the logic frame runs it each frame).
    void checkDisabledStatus();
    // Pauses (true) or resumes the countdown of every special power the object's modules serve.
    void pauseSpecialPowers(bool pause);
    // The player's bookkeeping of the object joining (true) or leaving one of its teams: the
    // template's EnergyProduction goes to its production (above 0) or consumption (below 0); a
    // disabled producer changes nothing (its share is already withdrawn).
    void adjustPowerForPlayer(bool adding);

    // --- Team and players ---
    Team* getTeam() const { return m_team; }
    const AsciiString& getTeamName() const { return m_teamName; }
    // A team whose player is out of play becomes the neutral player's default team.
    void setTeam(Team* team);
    Player* getControllingPlayer() const;
    bool isLocallyControlled() const;
    bool isControlledByNeutralPlayer() const;
    Relationship getRelationshipTo(const Object* other) const
    {
        // The common case reads the two objects' own slot and status words and the table between
        // teams; an object without a team or an undetected defector takes the full rules.
        if (other != nullptr && m_teamRelationSlot >= 0 && other->m_teamRelationSlot >= 0 &&
            ((m_privateStatus | other->m_privateStatus) & PRIVATE_UNDETECTED_DEFECTOR) == 0)
            return TeamRelationCache::cached(m_teamRelationSlot, other->m_teamRelationSlot);
        return relationshipByRules(other);
    }
    // Changes sides: with `frames` above 0 the object stays an undetected defector (NEUTRAL to all,
    // seen by all as ALLIES) until its defection helper ends it. Nothing when contained, without team
    // or player, to the player's own default team, or while under construction or sold.
    void defect(Team* team, uint32_t frames);
    void setMasked(bool masked);
    void onContainedBy(Object* container);
    void onReleasedFromContainer();
    uint32_t getContainedByFrame() const { return m_containedByFrame; }
    Object* getNextTeamMember() const { return m_teamNext; }
    Object* getPrevTeamMember() const { return m_teamPrev; }
    // A loaded team putting its members in saved order: the object moves to the front of its
    // team's list (nothing without a team).
    void friend_moveToFrontOfTeamList();
    Color getIndicatorColor() const;
    Color getNightIndicatorColor() const;
    void setCustomIndicatorColor(Color colour);
    void clearCustomIndicatorColor() { setCustomIndicatorColor(0); }
    bool hasCustomIndicatorColor() const { return m_customIndicatorColor != 0; }
    // 0 (REGULAR) while no experience tracker exists.
    int32_t getVeterancyLevel() const;
    ExperienceTracker* getExperienceTracker() const { return m_experienceTracker; }
    // The experience tracker's notice of a new level: upgrade modules, the body, the veterancy
    // weapon-set flags and bonus conditions.
    void onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool provideFeedback);
    void setReceivingDifficultyBonus(bool receive);
    bool isReceivingDifficultyBonus() const { return m_receivingDifficultyBonus; }

    // --- Damage, healing, death (ObjectDamage.cpp) ---
    // Through the body, then the shock-wave push (physics) and the radar's under-attack notice.
    void attemptDamage(DamageInfo& damage);
    // HEALING from `source` (may be null) through the body.
    void attemptHealing(float amount, const Object* source);
    // Refused (false) without a source, or while another healer's claim lasts (up to its end frame
    // inclusive); the claimant renews at any time. Else claims for `duration` frames and heals.
    bool attemptHealingFromSoleBenefactor(float amount, const Object* source, uint32_t duration);
    ObjectID getSoleHealingBenefactor() const;
    void healCompletely();
    // Damage of the body's maximum health with the kill flag, without a source.
    void kill(int32_t damageType = DAMAGE_UNRESISTABLE, int32_t deathType = DEATH_NORMAL);
    // Tells the drawable to show (amount above 0) or drop its subdued tint.
    void notifySubdualDamage(float amount);
    // Armor-set flags of the body (bit numbers of ArmorSetFlagNames); nothing without a body.
    void setArmorSetFlag(int32_t flag);
    void clearArmorSetFlag(int32_t flag);
    bool testArmorSetFlag(int32_t flag) const;
    // The death sequence; called once by the body when the object dies.
    void onDie(const DamageInfo& damage);
    // This object killed `victim`: losses, score, skill points, bounty and experience.
    void awardKillCredit(const Object* victim);
    // Sets off the booby trap this object produced nearby; true when one went off. An allied
    // trigger sets off nothing.
    bool detonateAttachedBoobyTraps(const Object* trigger);
    // Mode 0: by crushable level only; 1: "SquishCollide" targets only; 2: either.
    bool canCrushTarget(const Object* other, int32_t mode) const;
    // Starts the object's fall toward `direction` with `speed` through its "ToppleUpdate" module
    // (options: ToppleUpdate's no-bounce 1 and no-effects 2); false when it has none or is already
    // falling or down.
    bool topple(const Coord3D& direction, float speed, uint32_t options);

    // --- Timed effects (the helpers, ObjectHelper.h) ---
    // Shows model condition `condition` on the drawable for `frames` (at least 1), replacing
    // SPECIAL_CHEERING; the special-model-condition helper ends it.
    void setSpecialModelConditionState(int condition, uint32_t frames);
    // Clears SPECIAL_CHEERING and the end frame.
    void clearSpecialModelConditionStates();
    uint32_t getSpecialModelConditionEndFrame() const { return m_specialModelConditionUntil; }
    // Forwarded to the status-damage and temporary-weapon-bonus helpers; nothing without them.
    void doStatusDamage(ObjectStatusType status, float duration);
    void doTempWeaponBonus(int32_t condition, uint32_t frames);
    // The undetected-defector flag (frames above 0), and the defection timer restarted for `frames`
    // without effects.
    void setUndetectedDefectorTimed(uint32_t frames);
    // The weapon-status step of the weapon-status helper: each slot's row and model conditions,
    // the ammunition display and the pre-attack animation length.
    void updateWeaponStatusRows();

    // --- Weapons ---
    // Weapon-set flags (0..16) choose among the type's weapon sets: changing one rebuilds the
    // weapon set and sets or clears the flag's model condition. A flag outside 0..16 is ERROR_BUG.
    void setWeaponSetFlag(int32_t flag);
    void clearWeaponSetFlag(int32_t flag);
    bool testWeaponSetFlag(int32_t flag) const { return flag >= 0 && flag < 32 && (m_weaponSetFlags >> flag) & 1u; }
    WeaponSetFlags getWeaponSetFlags() const { return m_weaponSetFlags; }
    // Weapon-bonus conditions (0..26) scale what the weapons do; a change lets every weapon re-time
    // its running wait. A condition outside 0..26 is ERROR_BUG.
    void setWeaponBonusCondition(int32_t condition);
    void clearWeaponBonusCondition(int32_t condition);
    bool testWeaponBonusCondition(int32_t condition) const
    {
        return condition >= 0 && condition < 32 && (m_weaponBonusCondition >> condition) & 1u;
    }
    WeaponBonusConditionFlags getWeaponBonusCondition() const { return m_weaponBonusCondition; }
    WeaponSet* getWeaponSet() { return &m_weaponSet; }
    const WeaponSet* getWeaponSet() const { return &m_weaponSet; }
    // The firing tracker's count of consecutive shots at `victim`; 0 while no firing tracker exists.
    int32_t getConsecutiveShotsFiredAtTarget(const Object* victim) const;
    // The anti-mask bits (WeaponAntiMask) a weapon needs to be usable against this object.
    uint32_t getAntiMaskCategory() const;
    // The model condition of a weapon-set flag, or MODELCONDITION_INVALID for a flag without one.
    static int weaponSetFlagModelCondition(int32_t flag);
    // Whether the object can attack at all: its status, container, disabled states, turrets,
    // passengers and spawned units decide.
    bool isAbleToAttack() const;
    // The weapon set's choice of the best weapon against `victim` (WeaponSet::chooseBestWeaponForTarget).
    bool chooseBestWeaponForTarget(const Object* victim, WeaponChoiceCriteria criteria, CommandSourceType source);
    // The weapon set's attack tests; ATTACK_NOT_POSSIBLE while the grace period blocks the attack.
    CanAttackResult getAbleToAttackSpecificObject(AbleToAttackType type, const Object* victim, CommandSourceType source,
                                                  int32_t slot = -1) const;
    CanAttackResult getAbleToUseWeaponAgainstTarget(AbleToAttackType type, const Object* victim,
                                                    const Coord3D* position, CommandSourceType source,
                                                    int32_t slot = -1) const;

    // --- Weapon operations (ObjectWeapons.cpp) ---
    // Null when the weapon set holds no weapon; else the current slot's weapon (may be null), its
    // slot stored in `slot` when given.
    Weapon* getCurrentWeapon(int32_t* slot = nullptr) const;
    bool hasAnyWeapon() const { return m_weaponSet.hasAnyWeapon(); }
    bool hasAnyDamageWeapon() const { return m_weaponSet.hasDamagingWeapon(); }
    // A damage type outside 0..38 throws std::out_of_range.
    bool canDealDamageType(int32_t damageType) const;
    bool isOutOfAmmo() const { return m_weaponSet.isOutOfAmmo(); }
    // The largest attack range of the weapons present; -1.0 without a weapon.
    float getLargestWeaponRange() const;
    // The latest last-fire frame of the weapons present; 0 without a weapon.
    uint32_t getLastShotFiredFrame() const;
    // The first weapon showing ammunition pips: its ClipSize and the rounds in its clip (0 while
    // reloading). False without such a weapon.
    bool getAmmoPipShowingInfo(int32_t& clipSize, int32_t& ammoInClip) const;
    const Weapon* findWaypointFollowingCapableWeapon() const
    {
        return m_weaponSet.findWaypointFollowingCapableWeapon();
    }
    bool setWeaponLock(int32_t slot, WeaponLockType lock) { return m_weaponSet.lockWeaponSlot(slot, lock); }
    void releaseWeaponLock(WeaponLockType lock) { m_weaponSet.releaseWeaponLock(lock); }
    void reloadAllAmmo(bool now) { m_weaponSet.reloadAllAmmo(this, now); }
    void clearLeechRangeModeForAllWeapons() { m_weaponSet.clearLeechRangeModeForAllWeapons(); }

    // Command buttons pressed for this object: production, orders to the AI, weapon locks and
    // special powers. Each does nothing for a null button, while the object has any disabled state,
    // or when the template, module or AI the command needs is missing.
    void doCommandButton(const CommandButton* button, CommandSourceType source);
    void doCommandButtonAtObject(const CommandButton* button, Object* target, CommandSourceType source);
    void doCommandButtonAtPosition(const CommandButton* button, const Coord3D* position, CommandSourceType source);
    // Only a SPECIAL_POWER button allowing CAN_USE_WAYPOINTS uses the path.
    void doCommandButtonUsingWaypoints(const CommandButton* button, const Waypoint* path, CommandSourceType source);
    // Whether a button of the object's command set names the upgrade.
    bool commandSetHasButtonForUpgrade(const UpgradeTemplate* upgrade) const;
    // Whether a button of the object's command set builds the type, or the special-power
    // construction button of its production module does.
    bool commandSetHasButtonForUnit(const ThingTemplate* thing) const;
    // The rally-point request of a player (ObjectRallyPoint.cpp): kept only when the basic human
    // locomotor can reach it.
    void requestRallyPoint(const Coord3D& position);
    // Fires the current weapon when it is READY_TO_FIRE: the firing tracker counts the shot, a shot
    // that empties the clip releases a temporary lock (never a permanent one), and the object stops
    // being an undetected defector. Nothing for a null victim or without a current weapon.
    void fireCurrentWeapon(Object* victim);
    void fireCurrentWeaponAtPosition(const Coord3D& position);
    // Starts the pre-attack when the current weapon can fire by the next frame.
    void preFireCurrentWeapon(const Object* victim);
    void notifyFiringTrackerShotFired(const Weapon& weapon, ObjectID victim);
    // The current slot's weapon conditions become FIRING and USING_WEAPON of that slot.
    void showCurrentWeaponFiring();
    // Countermeasures: every countermeasures module hears of the missile; the victim's first one
    // chooses the decoy this object (with an AI) turns to (INVALID_ID: none).
    void reportMissileForCountermeasures(Object* missile);
    ObjectID calculateCountermeasureToDivertTo(const Object& victim) const;
    bool hasActiveCountermeasures() const;

    // --- Damage ---
    // The body's estimate of the damage the request would deal; 0 without a body.
    float estimateDamage(const DamageInfo& damage) const;

    // --- Upgrades (by the upgrade's mask) ---
    // Adds the upgrade's bits and re-evaluates the upgrade modules.
    void giveUpgrade(const UpgradeMaskType& upgrade);
    // Clears the bits and resets every upgrade module with the mask.
    void removeUpgrade(const UpgradeMaskType& upgrade);
    // Every bit of the mask is completed on the object (true for an empty mask).
    bool hasUpgrade(const UpgradeMaskType& upgrade) const;
    bool isAffectedByUpgrade(const UpgradeMaskType& upgrade) const;
    void updateUpgradeModules();
    void forceRefreshSubObjectUpgrades();
    const UpgradeMaskType& getObjectCompletedUpgradeMask() const { return m_objectUpgradesCompleted; }

    // --- Modules ---
    // Helpers first, then the type's modules; owned.
    const std::vector<BehaviorModule*>& getModules() const { return m_modules; }
    BehaviorModule* findModuleByNameKey(NameKeyType key) const;
    UpdateModule* getHelper(ObjectHelperSlot slot) const { return m_helpers[slot]; }
    BodyModuleInterface* getBodyModule() const { return m_body; }
    ContainModuleInterface* getContain() const { return m_contain; }
    StealthUpdateInterface* getStealth() const { return m_stealth; }
    AIUpdateInterface* getAI() const { return m_ai; }
    BehaviorModule* getPhysics() const { return m_physics; }
    // The physics module's own interface, found once when the modules are made (null without one,
    // or when the module of that name does not implement it); asked by every locomotor step.
    PhysicsBehaviorInterface* getPhysicsInterface() const { return m_physicsInterface; }
    ExitInterface* findExitInterface() const;
    DockUpdateInterface* findDockUpdate() const;
    ProductionUpdateInterface* findProductionUpdate() const;
    ProjectileUpdateInterface* findProjectileUpdate() const;
    SpawnBehaviorInterface* findSpawnBehavior() const;
    CountermeasuresBehaviorInterface* findCountermeasures() const;
    RebuildHoleBehaviorInterface* findRebuildHoleInterface() const;
    BridgeBehaviorInterface* findBridgeBehaviorInterface() const;
    BridgeTowerBehaviorInterface* findBridgeTowerInterface() const;
    BridgeScaffoldBehaviorInterface* findBridgeScaffoldInterface() const;
    // The first special-power module that serves `power`.
    SpecialPowerModuleInterface* findSpecialPowerModule(const SpecialPowerTemplate* power) const;
    // The first special-power update module whose power is in use, respectively whose destination
    // may be overridden now.
    SpecialPowerUpdateInterface* findSpecialPowerUpdateInUse() const;
    SpecialPowerUpdateInterface* findOverridableSpecialPowerUpdate() const;
    // The first special-power update module that is a special ability of the power type `type`.
    SpecialPowerUpdateInterface* findSpecialPowerUpdate(int32_t type) const;
    // The special-power kinds (0..66) of the powers the object's modules serve, gathered when the
    // object is initialised and kept in its save; false for a type outside that range.
    bool hasSpecialPowerBit(int32_t type) const;
    bool hasAnySpecialPower() const { return (m_specialPowerBits[0] | m_specialPowerBits[1]) != 0; }
    // Every collide interface in turn, stopping once the object has NO_COLLISIONS.
    void notifyCollision(Object* other, const Coord3D* location, const Coord3D* normal);
    bool anyCollideModuleClaims() const;

    // --- Containment ---
    Object* getContainedBy() const { return m_containedBy; }
    void friend_setContainedBy(Object* container) { m_containedBy = container; }

    // --- Geometry, ranges, world ---
    const GeometryInfo& getGeometryInfo() const { return m_geometryInfo; }
    // Copies it; an object in the partition is removed and added again; the drawable is told.
    void setGeometryInfo(const GeometryInfo& geometry);
    float getVisionRange() const { return m_visionRange; }
    void setVisionRange(float range) { m_visionRange = range; }
    // While UNDER_CONSTRUCTION the geometry's bounding circle radius, else the stored range.
    float getShroudClearingRange() const;
    // A new range is stored and the sighting refreshed, unless the object stands exactly at the
    // origin (not yet placed).
    void setShroudClearingRange(float range);
    float getShroudRange() const { return m_shroudRange; }
    void setShroudRange(float range) { m_shroudRange = range; }

    // --- Sighting ---
    // What the object reveals, hides, is worth and threatens, each applied to the partition once and
    // undone with the values it was applied with.
    struct SightingInfo {
        Coord3D position;
        float radius = 0.0f;
        uint16_t playerMask = 0;
        uint32_t data = 0;
        bool active = false;
        void reset() { *this = SightingInfo(); }
    };
    enum SightingKind {
        SIGHTING_LOOK,
        SIGHTING_REVEAL_TO_ALL,
        SIGHTING_SHROUD,
        SIGHTING_THREAT,
        SIGHTING_VALUE,
        SIGHTING_COUNT
    };
    const SightingInfo& getSighting(SightingKind kind) const { return m_sighting[kind]; }
    // Undoes and re-applies the look, reveal-to-all, shroud, value and threat areas.
    void refreshSighting();
    // Counts a player spying on the object's vision (true) or stopping; a player index outside 0 to
    // 15 is refused (std::out_of_range).
    void setVisionSpiedBy(bool spying, int32_t playerIndex);
    uint16_t getSpiedByMask() const { return m_spiedByMask; }
    // 1 (clear) for ALWAYS_VISIBLE, else the partition's shroud status for the player.
    int32_t getShroudedStatus(int32_t playerIndex) const;
    bool isEffectivelyDead() const { return (m_privateStatus & PRIVATE_EFFECTIVELY_DEAD) != 0; }

    // --- Trigger areas ---
    static constexpr int32_t MAX_TRIGGER_AREAS = 5;
    // On the frame of the last area change or the next: a record of the area has entered
    // (respectively exited) set. Always false for INERT.
    bool didEnterTriggerArea(const PolygonTrigger* trigger) const;
    bool didExitTriggerArea(const PolygonTrigger* trigger) const;
    bool isInTriggerArea(const PolygonTrigger* trigger) const;
    // After a move: leaves and enters the map's trigger areas at the new whole position.
    void updateTriggerAreas();
    float getConstructionPercent() const { return m_constructionPercent; }
    // -1 when the object is completely built.
    void setConstructionPercent(float percent) { m_constructionPercent = percent; }
    int32_t getLayer() const { return m_layer; }
    // The object is not drawn as occluded before this frame.
    uint32_t getSafeOcclusionFrame() const { return m_safeOcclusionFrame; }
    void setSafeOcclusionFrame(uint32_t frame) { m_safeOcclusionFrame = frame; }
    PartitionData* friend_getPartitionData() const { return m_partitionData; }
    void friend_setPartitionData(PartitionData* data) { m_partitionData = data; }
    // Position z minus the height of the object's path layer below it.
    float getHeightAboveTerrain() const { return calculateHeightAboveTerrain(); }
    void setGeometryInfoZ(float height);
    // A new layer: the pathfinder drops the position reservation and makes it again on the layer.
    void setLayer(int32_t layer);
    int32_t getDestinationLayer() const { return m_destinationLayer; }
    void setDestinationLayer(int32_t layer) { m_destinationLayer = layer; }
    // The type's RadarPriority; an INVALID one is STRUCTURE for a garrisonable container or a
    // CAPTURABLE object; UNIT while the object is a car bomb.
    RadarPriorityType getRadarPriority() const;
    // The type's TransportSlotCount; a container whose passengers' slots count sums its contents.
    int32_t totalTransportSlotCount() const;
    bool isHeroOrHoldsHero() const;
    // The landing-deck height offset of the producer's parking place; 0 without one.
    float getCarrierDeckHeight() const;
    // The health box over the object: above its geometry plus the offset (20 higher for MOB_NEXUS).
    void getHealthBoxPosition(Coord3D& position) const;
    // False (both 0) for IGNORED_IN_GUI; else height 3 and a width from the footprint.
    bool getHealthBoxDimensions(float& height, float& width) const;
    // Bone queries never read the drawable: they ask TheBoneSource for the object's type in the
    // object's own model-condition state. A bone the source does not know answers "no bone" (false,
    // 0), with the object's own position and transform where one is asked for. Numbered bones are the
    // prefix with 01, 02, ... up to the first missing one; a turret bone needs the turret to be known.
    bool getSingleBonePosition(const AsciiString& boneName, Coord3D* position, Matrix3D* transform) const;
    int32_t getBonePositions(const AsciiString& bonePrefix, int32_t maxBones, Coord3D* positions, Matrix3D* transforms,
                             bool convertToWorld) const;
    bool getTurretBonePosition(int32_t turret, const AsciiString& boneName, Coord3D* position,
                               Matrix3D* transform) const;
    bool isStructure() const;
    bool isFactionStructure() const;
    bool isNonFactionStructure() const;
    bool isMobile() const;
    // The AI's current locomotor moves over the AIR surface.
    bool isUsingAirLocomotor() const;
    uint8_t getCrusherLevel() const;
    uint8_t getCrushableLevel() const;
    uint8_t getScriptStatus() const { return m_scriptStatus; }
    // Outside the map's active boundary (private flag bit 3).
    bool isOffMap() const { return (m_privateStatus & 0x08) != 0; }
    // Set by the terrain logic when the active boundary changes.
    void setOffMap(bool offMap) { setPrivateFlag(0x08, offMap); }
    // Script status bits; the disabled and unpowered bits switch the two script disabled states.
    static constexpr uint8_t SCRIPT_STATUS_DISABLED = 1;
    static constexpr uint8_t SCRIPT_STATUS_UNPOWERED = 2;
    static constexpr uint8_t SCRIPT_STATUS_UNSELLABLE = 4;
    static constexpr uint8_t SCRIPT_STATUS_STEALTH_DISABLED = 8;
    static constexpr uint8_t SCRIPT_STATUS_TARGETABLE = 16;
    void setScriptStatus(uint8_t mask, bool set);
    // Private flags: bit 0 effectively dead (the body's death), bit 1 undetected defector (seen by
    // everybody as an ally while it defects), bit 2 captured (re-manned by another player's pilot).
    bool isUndetectedDefector() const { return (m_privateStatus & PRIVATE_UNDETECTED_DEFECTOR) != 0; }
    void setEffectivelyDead(bool dead) { setPrivateFlag(PRIVATE_EFFECTIVELY_DEAD, dead); }
    // The undetected-defector flag alone (no timer).
    void setNeutralOverride(bool neutral) { setPrivateFlag(PRIVATE_UNDETECTED_DEFECTOR, neutral); }
    void setCaptured(bool captured) { setPrivateFlag(PRIVATE_CAPTURED, captured); }
    bool isCaptured() const { return (m_privateStatus & PRIVATE_CAPTURED) != 0; }

    // --- Drawable ---
    Drawable* getDrawable() const { return m_drawable; }
    // A DrawableRequest of that kind for the object's drawable, through the logic-to-client queue.
    void tellDrawable(int32_t kind, bool flag = false);
    // Stores it, hands it the weapon-set, night and snow model conditions, and tells every module.
    void setDrawable(Drawable* drawable);
    // The object keeps its own model-condition set, which modules read; each change updates it and,
    // when the object has a drawable, hands the same change to the drawable.
    const ModelConditionFlags& getModelConditionFlags() const { return m_modelConditions; }
    void setModelConditionState(int bit);
    void clearModelConditionState(int bit);
    void clearAndSetModelConditionState(int clearBit, int setBit);
    void changeModelConditions(const ModelConditionFlags& clear, const ModelConditionFlags& set);
    void setModelConditionFlags(const ModelConditionFlags& set) { changeModelConditions(ModelConditionFlags(), set); }
    void clearModelConditionFlags(const ModelConditionFlags& clear)
    {
        changeModelConditions(clear, ModelConditionFlags());
    }
    bool isSelectable() const;
    void setSelectable(bool selectable);

    // --- Map objects ---
    // Applies the properties of a map object that the dictionary holds.
    void applyMapProperties(const NameKeyDictionary& properties);

    // Snapshot: the object's save comes with the match's save and load.
    // The object's part of the logic CRC (ObjectCRC.cpp).
    void crc(Xfer& xfer) override;
    // Version 12; see ObjectSave.cpp for the layout and the rules for older versions.
    void xfer(Xfer& xfer) override;
    // Resolves the saved container.
    void loadPostProcess() override;
    static constexpr uint8_t SAVE_VERSION = 12;

protected:
    // On the object's layer when a map is loaded; the things' terrain otherwise.
    float calculateHeightAboveTerrain() const override;
    void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle) override;

private:
    // getRelationshipTo for every case: no team, undetected defectors, teams outside the table.
    Relationship relationshipByRules(const Object* other) const;
    // The named bone of TheBoneSource posed at the object; false when the source knows none.
    bool findBoneInWorld(const AsciiString& boneName, Matrix3D& transform) const;
    void construct(const ThingTemplate* thing, uint64_t statusBits, Team* team);
    void createHelpers();
    void createTemplateModules();
    void deleteModules();
    // The team change of the constructor, setTeam, the destructor and loading.
    void changeTeam(Team* team, bool restoring);
    // Links the object at the head of its new team's list and tells the player and the AI.
    void joinTeamList();
    // Module edges, dozer task, radar and power of becoming disabled (true) or enabled again.
    void onDisabledEdge(bool becomingDisabled);
    // The disabled (true) or re-enabled sound of the state at the object's position.
    void playDisabledSound(bool disabled, DisabledType type);
    // The object riding this one that the contain module names (a rider or a mounted structure),
    // which shares its disabled states; null for none.
    Object* riderObject() const;
    void clearMinesUnderneath();
    // An unmanned vehicle: a car bomb dies crediting its last attacker, any other drops to REGULAR.
    void onUnmanned();
    // The death sound for the death type, at the object's position.
    void playDieSound(int32_t deathType);
    static constexpr uint8_t PRIVATE_EFFECTIVELY_DEAD = 0x01;
    static constexpr uint8_t PRIVATE_UNDETECTED_DEFECTOR = 0x02;
    static constexpr uint8_t PRIVATE_CAPTURED = 0x04;
    void setPrivateFlag(uint8_t flag, bool set)
    {
        m_privateStatus =
            set ? static_cast<uint8_t>(m_privateStatus | flag) : static_cast<uint8_t>(m_privateStatus & ~flag);
    }
    // An open team change between two teams: idle AI, modules told, sighting, sellable, command bar.
    void onCaptured(Player* oldPlayer, Player* newPlayer);

    ObjectID m_id = INVALID_ID;
    ObjectID m_producerID = INVALID_ID;
    ObjectID m_builderID = INVALID_ID;
    Drawable* m_drawable = nullptr;
    AsciiString m_name;
    Object* m_next = nullptr;
    Object* m_prev = nullptr;
    uint64_t m_status = 0;
    GeometryInfo m_geometryInfo;
    float m_visionRange = 0.0f;
    float m_shroudClearingRange = 0.0f;
    float m_shroudRange = 0.0f;
    SightingInfo m_sighting[SIGHTING_COUNT];
    int32_t m_spiedBy[16] = {};
    uint16_t m_spiedByMask = 0;
    struct TriggerAreaRecord {
        const PolygonTrigger* trigger = nullptr;
        bool entered = false;
        bool exited = false;
        bool inside = false;
    };
    bool hasTriggerAreaFlag(const PolygonTrigger* trigger, bool TriggerAreaRecord::*flag) const;
    // Not INERT, and now is the frame of the last area change or the next.
    bool isTriggerAreaChangeRecent() const;
    TriggerAreaRecord m_triggerAreas[MAX_TRIGGER_AREAS];
    int32_t m_triggerAreaCount = 0;
    uint32_t m_triggerAreaFrame = 0;
    ICoord3D m_triggerCell{-1, -1, 0};
    DisabledMaskType m_disabledMask = 0;
    uint64_t m_specialPowerBits[2] = {0, 0}; // bit n: a power of kind n
    uint32_t m_disabledUntil[DISABLED_COUNT] = {};
    UpdateModule* m_helpers[HELPER_SLOT_COUNT] = {};
    std::vector<BehaviorModule*> m_modules;
    // The modules' collide interfaces in module order, found once when the modules are made, and
    // whether the first module is one of them (notifyCollision).
    std::vector<CollideModuleInterface*> m_collides;
    bool m_firstModuleCollides = false;
    ContainModuleInterface* m_contain = nullptr;
    BodyModuleInterface* m_body = nullptr;
    StealthUpdateInterface* m_stealth = nullptr;
    AIUpdateInterface* m_ai = nullptr;
    BehaviorModule* m_physics = nullptr;
    PhysicsBehaviorInterface* m_physicsInterface = nullptr;
    PartitionData* m_partitionData = nullptr;
    Object* m_containedBy = nullptr;
    uint32_t m_containedByFrame = 0;
    float m_constructionPercent = -1.0f;
    UpgradeMaskType m_objectUpgradesCompleted;
    Team* m_team = nullptr;
    AsciiString m_teamName;
    Color m_customIndicatorColor = 0;
    Object* m_teamPrev = nullptr;
    Object* m_teamNext = nullptr;
    int8_t m_weaponStatusRows[3] = {-1, -1, -1};
    WeaponSet m_weaponSet;
    WeaponSetFlags m_weaponSetFlags = 0;
    WeaponBonusConditionFlags m_weaponBonusCondition = 0;
    int32_t m_layer = 1;
    int32_t m_destinationLayer = 1;
    Coord3D m_healthBoxOffset;
    AsciiString m_commandSetOverride;
    uint32_t m_safeOcclusionFrame = 0;
    bool m_selectable = false;
    bool m_constructed = false;
    uint8_t m_scriptStatus = 0;
    uint8_t m_privateStatus = 0;
    // The team's slot in the table of relations between teams (-1: no team, or one outside it);
    // beside the status word, so that a relation lookup reads one block of each object.
    int32_t m_teamRelationSlot = -1;
    bool m_receivingDifficultyBonus = false;
    ExperienceTracker* m_experienceTracker = nullptr;
    ObjectID m_soleHealingBenefactorID = INVALID_ID;
    uint32_t m_soleHealingBenefactorExpirationFrame = 0;
    uint32_t m_specialModelConditionUntil = 0;
    ModelConditionFlags m_modelConditions;
    // Loading: the saved container, resolved by loadPostProcess.
    ObjectID m_xferContainedByID = INVALID_ID;

public:
    // --- AI group and formation (AIGroup.cpp) ---
    // The one group the object belongs to; null for none. enterGroup first leaves the old group
    // (possibly `group` itself) through its removeMember; leaveGroup clears the link, then removes
    // the object from the group, which ends with its last member.
    AIGroup* getGroup() const { return m_group; }
    void enterGroup(AIGroup* group);
    void leaveGroup();
    // Written by the group's formation order: 0 = not in formation; the offset from the group
    // centre when the formation was made.
    uint32_t getFormationId() const { return m_formationId; }
    void setFormationId(uint32_t id) { m_formationId = id; }
    const Coord2D& getFormationOffset() const { return m_formationOffset; }
    void setFormationOffset(const Coord2D& offset) { m_formationOffset = offset; }

private:
    AIGroup* m_group = nullptr;
    uint32_t m_formationId = 0;
    Coord2D m_formationOffset{0.0f, 0.0f};
};
