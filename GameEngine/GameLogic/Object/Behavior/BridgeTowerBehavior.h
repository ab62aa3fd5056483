#pragma once
// BridgeTowerBehavior: one of the (up to) four towers at the corners of a bridge. A tower and its
// bridge show the same share of their health and fall together:
//  - damage or healing of a tower reaches the three other towers and then the bridge object, each
//    by its own maximum health x (amount / this tower's maximum health), with this tower as source;
//    what came from the bridge or another tower is not passed on again;
//  - a tower's death kills the bridge object, whose death kills the other towers.
// The terrain logic tells the tower its bridge and its corner when it creates the towers.
//
// Saves: version byte 1, BehaviorModule's part, the bridge id, the corner (4 bytes). A corner
// outside 0..3 is SAVE_CODE_INVALID_DATA.

#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"

// The maximum health of the object's body; 0 without a body.
float bridgePartMaxHealth(const Object& object);

// Damages (or heals) `part` by its maximum health x ratio with `source` as the source, the damage
// and death types taken from `incoming`. Shared by the bridge and its towers.
void passBridgeShare(const Object& source, Object& part, const DamageInfo& incoming, float ratio, bool healing);

// True when the damage came from an object of kind BRIDGE_TOWER (or also BRIDGE, when asked).
bool isFromBridgePart(const DamageInfo& damage, bool bridgeToo);

class BridgeTowerBehavior : public BehaviorModule,
                            public BridgeTowerBehaviorInterface,
                            public DamageModuleInterface,
                            public DieModuleInterface {
    MODULE_GLUE(BridgeTowerBehavior, ModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    BridgeTowerBehavior(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData) {}

    BridgeTowerBehaviorInterface* getBridgeTower() override { return this; }
    DamageModuleInterface* getDamage() override { return this; }
    DieModuleInterface* getDie() override { return this; }

    void linkBridge(Object* bridge) override;
    ObjectID getLinkedBridgeID() const override { return m_bridgeID; }
    void assignCorner(int32_t towerType) override { m_towerType = towerType; }
    int32_t getCorner() const { return m_towerType; }

    void onDamage(const DamageInfo* damage) override;
    void onHealing(const DamageInfo* damage) override;
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}
    void onDie(const DamageInfo& damage) override;

    void xfer(Xfer& xfer) override;

private:
    // Passes the share of the damage or healing to every other tower, then to the bridge object.
    void shareWithBridge(const DamageInfo* damage, bool healing);

    ObjectID m_bridgeID = INVALID_ID;
    int32_t m_towerType = 0;
};
