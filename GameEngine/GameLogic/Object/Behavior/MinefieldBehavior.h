#pragma once
// MinefieldBehavior: its object is a land mine holding NumVirtualMines detonations, its health
// showing how many are left (each one a share of the maximum health).
//  - A unit touching it whose relationship is in DetonatedBy sets it off at the contact point
//    pulled onto the mine's footprint: the detonation weapon fires there, one virtual mine is spent
//    and the health drops to its share. The same unit sets it off again only after moving more
//    than RepeatDetonateMoveThresh from where it last did. Workers (INFANTRY and DOZER) pass unless
//    WorkersDetonate. Units attacking with an anti-mine weapon toward a goal are immune while they
//    keep touching it (three slots; a slot frees 3 frames after the last contact; a fourth such
//    unit passes unrecorded).
//  - Damage that takes the health below a share sets the mine off once per share, at the mine;
//    healing restores shares.
//  - The last detonation removes the mine, unless it Regenerates: then it stays as masked rubble
//    at 0.1 health until healing brings a share back. When its producer dies (checked every
//    CreatorDeathCheckRate frames with StopsRegenAfterCreatorDies) it stops regenerating, halts its
//    own AutoHealBehavior and decays DegenPercentPerSecondAfterCreatorDies of its maximum health a
//    second, shares lost to decay going off silently.
//  - setScootParameters moves a mine from its layer's start to its spot over the scoot time (at
//    least the fall time from a higher start); a scooting mine cannot be set off. disarm removes a
//    mine, or leaves a regenerating one spent.
// NumVirtualMines 0 is a definition error (file and line); a scoot with no gravity has no fall
// time.
//
// Saves: version byte 2, UpdateModule's part, virtual mines left, next creator check frame, scoot
// frames left, scoot velocity and acceleration, ignore damage, regenerates, decaying, the immune
// slot count (always 3; another count is refused) and each slot's id and last contact frame;
// version 2 adds the detonators (a count of 16 bits, then each id and position), so a unit standing
// on the mine does not set it off again after a load. A version 1 block loads no detonators.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <array>
#include <vector>

class ObjectCreationList;
class WeaponTemplate;

class MinefieldBehaviorModuleData : public UpdateModuleData {
public:
    // DetonatedBy bits: the mine's relationship to the unit.
    static constexpr uint8_t DETONATED_BY_ENEMIES = 1u << 0;
    static constexpr uint8_t DETONATED_BY_NEUTRAL = 1u << 1;
    static constexpr uint8_t DETONATED_BY_ALLIES = 1u << 2;

    static void buildFieldParse(FieldParseChain& chain);

    const WeaponTemplate* detonationWeapon = nullptr;
    uint8_t detonatedBy = DETONATED_BY_ENEMIES | DETONATED_BY_NEUTRAL;
    bool stopsRegenAfterCreatorDies = true;
    bool regenerates = false;
    bool workersDetonate = false;
    uint32_t creatorDeathCheckRate = 30;     // frames
    uint32_t scootFromStartingPointTime = 0; // frames
    uint32_t numVirtualMines = 1;
    float repeatDetonateMoveThresh = 1.0f;
    float degenPercentPerSecondAfterCreatorDies = 0.0f;
    const ObjectCreationList* creationList = nullptr;
};

class MinefieldBehavior : public UpdateModule,
                          public CollideModuleInterface,
                          public DamageModuleInterface,
                          public DieModuleInterface,
                          public LandMineInterface {
    MODULE_GLUE(MinefieldBehavior, MinefieldBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr uint8_t IMMUNE_SLOT_COUNT = 3;
    // The health a spent regenerating mine keeps.
    static constexpr float SPENT_HEALTH = 0.1f;

    MinefieldBehavior(Thing* thing, const ModuleData* moduleData);

    CollideModuleInterface* getCollide() override { return this; }
    DamageModuleInterface* getDamage() override { return this; }
    DieModuleInterface* getDie() override { return this; }
    LandMineInterface* getLandMine() override { return this; }

    UpdateSleepTime update() override;
    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    bool isCrate() const override { return false; }
    void onDamage(const DamageInfo* damage) override { followHealth(*damage); }
    void onHealing(const DamageInfo* damage) override { followHealth(*damage); }
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}
    void onDie(const DamageInfo& damage) override;

    void setScootParameters(const Coord3D& start, const Coord3D& end) override;
    void disarm() override;

    uint32_t getVirtualMinesLeft() const { return m_virtualMinesLeft; }
    bool isRegenerating() const { return m_regenerates; }
    bool isDecaying() const { return m_decaying; }
    bool isScooting() const { return m_scootFramesLeft > 0; }
    // The ids held in the immune slots (INVALID_ID for a free one).
    std::array<ObjectID, IMMUNE_SLOT_COUNT> getImmuneIDs() const;

    void xfer(Xfer& xfer) override;

private:
    struct ImmuneSlot {
        ObjectID id = INVALID_ID;
        uint32_t lastContactFrame = 0;
    };
    struct Detonator {
        ObjectID id = INVALID_ID;
        Coord3D position{};
    };

    UpdateSleepTime sleepTime() const;
    // Whether the unit is clearing mines: attacking toward a goal with an anti-mine weapon.
    static bool isClearingMines(const Object& other);
    // Records the unit in a free slot or its own; false when all three hold others.
    bool recordImmune(const Object& other, uint32_t now);
    // Whether the unit may set the mine off again (moved beyond the threshold); records it.
    bool noteDetonator(const Object& other);
    void detonate(Object& mine, const Coord3D& point);
    // The mine's health down to `health` by its own unresistable damage, not followed by this module.
    void damageSelfTo(Object& mine, float health, int32_t deathType);
    void showSpent(Object& mine) const;
    void followHealth(const DamageInfo& damage);
    void checkCreator(Object& mine);

    uint32_t m_virtualMinesLeft = 0;
    bool m_regenerates = false;
    bool m_decaying = false;
    bool m_ignoreDamage = false;
    uint32_t m_nextCreatorCheckFrame = 0;
    uint32_t m_scootFramesLeft = 0;
    Coord3D m_scootVelocity{};
    Coord3D m_scootAcceleration{};
    std::array<ImmuneSlot, IMMUNE_SLOT_COUNT> m_immune{};
    std::vector<Detonator> m_detonators;
};
