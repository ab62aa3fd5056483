/*
 * Ties a tunnel object's life events to its membership in a player's TunnelTracker, which holds
 * what the tunnels share. Two saved flags steer this: m_needsRegistration lets the creation step
 * run once, and m_registered tells whether this tunnel currently counts as joined. Capture, sale,
 * death and deletion all test m_registered before they touch a tracker, so these events can follow
 * one another in one object's life. The update step passes healing and a possible target to the
 * tracker.
 */
#include "GameEngine/GameLogic/Object/Contain/TunnelContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

TunnelTracker* trackerOf(const Player* player)
{
    return player != nullptr ? player->getTunnelTracker() : nullptr;
}

} // namespace

TunnelContainModuleData::TunnelContainModuleData()
{
    // Drops whatever mask the base constructor left, so infantry is the sole kind allowed by
    // default.
    allowInsideKindOf.clear();
    allowInsideKindOf.set(KindOfMaskType::bitOf("INFANTRY"));
}

void TunnelContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    OpenContainModuleData::buildFieldParse(chain);
    using D = TunnelContainModuleData;
    static const FieldParse table[] = {
        {"TimeForFullHeal", &INI::parseMillisecondsToFramesReal, nullptr, MODULE_DATA_OFFSET(D, framesForFullHeal)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

TunnelContain::TunnelContain(Thing* thing, const ModuleData* moduleData) : NetworkContain(thing, moduleData) {}

TunnelTracker* TunnelContain::network() const
{
    return trackerOf(getObject()->getControllingPlayer());
}

void TunnelContain::onObjectCreated()
{
    if (!m_needsRegistration)
        return;
    // Cleared before the tracker is looked up: a tunnel whose player has no tracker stays
    // unregistered, and a second call does not try again.
    m_needsRegistration = false;
    if (TunnelTracker* tracker = network()) {
        tracker->addTunnel(*getObject());
        m_registered = true;
    }
}

// Death or sale may be followed by deletion; the flag makes the later call do nothing, so the
// tunnel is not removed twice.
void TunnelContain::leaveNetwork()
{
    if (!m_registered)
        return;
    if (TunnelTracker* tracker = network())
        tracker->removeTunnel(*getObject());
    m_registered = false;
}

UpdateSleepTime TunnelContain::update()
{
    const UpdateSleepTime sleep = OpenContain::update();
    TunnelTracker* tracker = network();
    if (tracker == nullptr)
        return sleep;
    tracker->healPassengers(getData().framesForFullHeal);
    const Object* tunnel = getObject();
    const BodyModuleInterface* body = tunnel->getBodyModule();
    const DamageInfo* hit = body != nullptr ? body->getLastDamageInfo() : nullptr;
    // A hit on frame 100 counts through frame 129, since 129 < 100 + 30 and 130 is not. The source
    // must still exist and be an enemy, so friendly fire sets no target.
    if (hit != nullptr && TheGameLogic != nullptr && hit->in.sourceID != INVALID_ID &&
        TheGameLogic->getFrame() < body->getLastDamageFrame() + SHARED_TARGET_HIT_FRAMES) {
        const Object* attacker = TheGameLogic->findObjectByID(hit->in.sourceID);
        if (attacker != nullptr && attacker->getRelationshipTo(tunnel) == ENEMIES)
            tracker->updateSharedTarget(attacker);
    }
    return sleep;
}

void TunnelContain::onDelete()
{
    leaveNetwork();
}

void TunnelContain::onRemoving(Object* object)
{
    NetworkContain::onRemoving(object);
    if (object == nullptr)
        return;
    // Leaving on frame 500 with an occlusion delay of 20 stores frame 520.
    if (const ThingTemplate* thing = object->resolvedTemplate())
        object->setSafeOcclusionFrame((TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0) +
                                      thing->getOcclusionDelay());
}

// A count of 1 is taken to be this tunnel. Passengers must go out before leaveNetwork, while the
// tunnel still belongs to the network.
void TunnelContain::onContainerSold()
{
    // The last way out is going: nobody may be left inside.
    if (const TunnelTracker* tracker = network(); tracker != nullptr && tracker->getTunnelCount() == 1)
        removeAllContained(false);
    leaveNetwork();
}

// Uses the owners passed in because network() sees just the present controlling player. A tunnel
// that has already left its network is not added to the new one.
void TunnelContain::onCapture(Player* oldOwner, Player* newOwner)
{
    if (!m_registered)
        return;
    if (TunnelTracker* old = trackerOf(oldOwner))
        old->removeTunnel(*getObject());
    if (TunnelTracker* joined = trackerOf(newOwner))
        joined->addTunnel(*getObject());
    else
        m_registered = false;
}

void TunnelContain::onDie(const DamageInfo& damage)
{
    if (!dieConditionsApply(getData().getDieMuxData(), *getObject(), damage))
        return;
    leaveNetwork();
}

void TunnelContain::xfer(Xfer& xfer)
{
    xferVersionAndBase<OpenContain>(this, xfer);
    xfer.xferBool(m_needsRegistration);
    xfer.xferBool(m_registered);
}
