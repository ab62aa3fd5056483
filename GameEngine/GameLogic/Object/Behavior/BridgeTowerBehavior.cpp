/*
 * Spreads a health change on one tower over the rest of its bridge as a ratio of maximum health,
 * so strong and weak parts lose or regain the same proportion. The source id stops the echo: each
 * share names the tower that sent it, and a tower receiving it recognises a bridge part and passes
 * nothing on. The bridge is kept as an id and looked up on every call, so sharing and death do
 * nothing once it cannot be found.
 */
#include "GameEngine/GameLogic/Object/Behavior/BridgeTowerBehavior.h"

#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

using LogicHelpers::findObject;
using LogicHelpers::kindOf;

float bridgePartMaxHealth(const Object& object)
{
    const BodyModuleInterface* body = object.getBodyModule();
    return body != nullptr ? body->getMaxHealth() : 0.0f;
}

// A ratio of 0.25 costs a part with 400 maximum health 100 points. A part without a body comes out
// at 0, and healing does not use the incoming types.
void passBridgeShare(const Object& source, Object& part, const DamageInfo& incoming, float ratio, bool healing)
{
    const float amount = bridgePartMaxHealth(part) * ratio;
    if (healing) {
        part.attemptHealing(amount, &source);
        return;
    }
    DamageInfo damage;
    // isFromBridgePart reads this id on the receiving side; without it the share would count as
    // outside damage and be passed round again.
    damage.in.sourceID = source.getID();
    damage.in.damageType = incoming.in.damageType;
    damage.in.deathType = incoming.in.deathType;
    damage.in.amount = amount;
    part.attemptDamage(damage);
}

bool isFromBridgePart(const DamageInfo& damage, bool bridgeToo)
{
    static const KindOfType bridge = kindOf("BRIDGE");
    static const KindOfType bridgeTower = kindOf("BRIDGE_TOWER");
    const Object* source = findObject(damage.in.sourceID);
    // A source that can no longer be found counts as an outsider, so its damage is still shared.
    return source != nullptr && (source->hasKindOf(bridgeTower) || (bridgeToo && source->hasKindOf(bridge)));
}

void BridgeTowerBehavior::linkBridge(Object* bridge)
{
    m_bridgeID = bridge != nullptr ? bridge->getID() : INVALID_ID;
}

void BridgeTowerBehavior::shareWithBridge(const DamageInfo* damage, bool healing)
{
    Object* bridge = findObject(m_bridgeID);
    if (damage == nullptr || bridge == nullptr)
        return;
    const BridgeBehaviorInterface* bridgeBehavior = bridge->findBridgeBehaviorInterface();
    if (bridgeBehavior == nullptr || isFromBridgePart(*damage, true))
        return;
    Object* self = getObject();
    const float maxHealth = bridgePartMaxHealth(*self);
    // Also covers a tower without a body, and keeps the division below from dividing by zero.
    if (maxHealth <= 0.0f)
        return;
    // 50 damage on a tower of 200 gives 0.25, so a bridge of 1000 takes 250.
    const float ratio = damage->in.amount / maxHealth;
    for (int32_t type = 0; type < BRIDGE_MAX_TOWERS; ++type) {
        Object* tower = findObject(bridgeBehavior->towerIdFor(type));
        // Empty corners yield no object, and this tower is skipped because it has already taken
        // the original hit.
        if (tower != nullptr && tower != self)
            passBridgeShare(*self, *tower, *damage, ratio, healing);
    }
    passBridgeShare(*self, *bridge, *damage, ratio, healing);
}

void BridgeTowerBehavior::onDamage(const DamageInfo* damage)
{
    shareWithBridge(damage, false);
}

void BridgeTowerBehavior::onHealing(const DamageInfo* damage)
{
    shareWithBridge(damage, true);
}

void BridgeTowerBehavior::onDie(const DamageInfo&)
{
    if (Object* bridge = findObject(m_bridgeID))
        bridge->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
}

void BridgeTowerBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
    xfer.xferObjectID(m_bridgeID);
    xfer.xferInt(m_towerType);
    if (xfer.mode() == XFER_MODE_LOAD && (m_towerType < 0 || m_towerType >= BRIDGE_MAX_TOWERS))
        throw SAVE_CODE_INVALID_DATA;
}
