#pragma once
// BridgeBehavior: the object of a bridge, standing at the middle of the terrain logic's deck. It
// knows the bridge's four towers (by corner), shares damage and healing with them by share of the
// maximum health (what a tower passed on is not echoed back), plays the bridge type's transition
// sound, creation lists and effects on every change of damage state (the repair set on the way
// up), drops what stands on the deck when it turns to rubble and when it dies (physics objects fall
// to the ground layer, the others die; the terrain then kills what is left on the layer), plays its death effects by delay after the death, and raises and dismantles the
// scaffold through which a dozer rebuilds it.
//
// Scaffold: pieces of the type's scaffold object, 2 x its radius apart, are placed alternately
// from both ends of the deck line (ceil(length / spacing) + 1 in all), each with supports of the
// support object under it, one per support height down to z 0 (none for a deck below 0). The counts
// are capped, and the bridge type's piece heights and spacing must be positive (else nothing rises).
// The pieces rise out of the ground below their end, then move across to their place.
//
// Saves: version byte 1, UpdateModule's part, the four tower ids, the scaffold flag, the scaffold
// piece ids (unsigned short count, then the ids), the death frame. A load gives the terrain bridge
// under the object its object and tower ids; with no bridge there the ids are kept and nothing is
// written.

#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <vector>

class Bridge;
class FXList;
class ObjectCreationList;
class TerrainRoadType;
class ThingTemplate;

struct BridgeDieEffect {
    const void* effect = nullptr; // an FXList or an ObjectCreationList; null for "None"
    uint32_t delay = 0;           // frames after the death
    AsciiString boneName;         // empty: none
};

class BridgeBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float lateralScaffoldSpeed = 1.0f;  // per frame
    float verticalScaffoldSpeed = 1.0f; // per frame
    std::vector<BridgeDieEffect> dieFX;
    std::vector<BridgeDieEffect> dieOCL;
};

class BridgeBehavior : public UpdateModule,
                       public BridgeBehaviorInterface,
                       public DamageModuleInterface,
                       public DieModuleInterface {
    MODULE_GLUE(BridgeBehavior, BridgeBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The most pieces along the deck and supports under one piece that a scaffold gets.
    static constexpr int32_t MAX_SCAFFOLD_PIECES = 512;
    static constexpr int32_t MAX_SUPPORTS_PER_PIECE = 256;

    BridgeBehavior(Thing* thing, const ModuleData* moduleData);

    BridgeBehaviorInterface* getBridgeBehavior() override { return this; }
    DamageModuleInterface* getDamage() override { return this; }
    DieModuleInterface* getDie() override { return this; }

    void assignTower(int32_t towerType, Object* tower) override;
    ObjectID towerIdFor(int32_t towerType) const override;
    void raiseScaffold() override;
    void dismantleScaffold() override;
    bool isScaffoldMoving() const override;
    bool hasScaffold() const override { return m_scaffoldPresent; }
    const std::vector<ObjectID>& getScaffoldIDs() const { return m_scaffoldIDs; }
    uint32_t getDeathFrame() const { return m_deathFrame; }

    void onDamage(const DamageInfo* damage) override;
    void onHealing(const DamageInfo* damage) override;
    void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState) override;
    void onDie(const DamageInfo& damage) override;

    UpdateSleepTime update() override;
    void onDelete() override;
    void xfer(Xfer& xfer) override;

private:
    Bridge* bridgeUnderObject() const;
    void shareWithTowers(const DamageInfo* damage, bool healing);
    void dropObjectsOffDeck();
    Coord3D pickDeckPoint(const Bridge& bridge, const TerrainRoadType& type) const;
    void playTransitionEffects(const TerrainRoadType& type, const Bridge& bridge, const ObjectCreationList* ocl,
                               const FXList* fx) const;
    void resolveTransitionEffects();
    Coord3D deathEffectPosition(const BridgeDieEffect& entry, const Bridge* bridge, const TerrainRoadType* type) const;
    void launchScaffoldPiece(const ThingTemplate& pieceType, float angle, float height, const Coord3D& rise,
                             const Coord3D& build, const Coord3D& reference);

    ObjectID m_towers[4] = {INVALID_ID, INVALID_ID, INVALID_ID, INVALID_ID};
    // Per damage state and slot; filled on the first change of damage state, not saved.
    const ObjectCreationList* m_damageOCL[BODY_DAMAGE_COUNT][3] = {};
    const FXList* m_damageFX[BODY_DAMAGE_COUNT][3] = {};
    const ObjectCreationList* m_repairOCL[BODY_DAMAGE_COUNT][3] = {};
    const FXList* m_repairFX[BODY_DAMAGE_COUNT][3] = {};
    AsciiString m_damageSound[BODY_DAMAGE_COUNT];
    AsciiString m_repairSound[BODY_DAMAGE_COUNT];
    bool m_effectsResolved = false;
    bool m_scaffoldPresent = false;
    std::vector<ObjectID> m_scaffoldIDs;
    uint32_t m_deathFrame = 0; // 0: alive
};
