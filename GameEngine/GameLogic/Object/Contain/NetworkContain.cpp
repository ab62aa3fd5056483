/*
 * Answers the container calls of one entrance by asking network() for the tracker each time, so
 * without a tracker it counts nobody, admits nobody and removes nobody. Mass removals and orders
 * loop over the vector that passengers() returns, because removing a unit changes the tracker's
 * own set. A unit leaves through removeFromContain, which unlinks it from the tracker before
 * onRemoving puts it back on the map and lifts the hold that onContaining set.
 */
#include "GameEngine/GameLogic/Object/Contain/NetworkContain.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

NetworkContain::NetworkContain(Thing* thing, const ModuleData* moduleData) : OpenContain(thing, moduleData) {}

std::vector<Object*> NetworkContain::passengers() const
{
    const TunnelTracker* tracker = network();
    return tracker != nullptr ? tracker->getPassengers() : std::vector<Object*>{};
}

int32_t NetworkContain::getContainMax() const
{
    return TunnelTracker::capacity();
}

uint32_t NetworkContain::getContainCount() const
{
    const TunnelTracker* tracker = network();
    return tracker != nullptr ? static_cast<uint32_t>(tracker->getContainCount()) : 0;
}

const std::list<Object*>* NetworkContain::getContainedItemsList() const
{
    const std::vector<Object*> inside = passengers();
    // The returned pointer stays the same, but its contents are overwritten by the next call on
    // this entrance, so a caller must not ask again while it walks the list.
    m_listView.assign(inside.begin(), inside.end());
    return &m_listView;
}

void NetworkContain::iterateContained(ContainIterateFunc func, void* userData, bool reverse)
{
    if (func == nullptr)
        return;
    if (TunnelTracker* tracker = network())
        tracker->forEachPassenger([func, userData](Object& passenger) { func(&passenger, userData); }, reverse);
}

bool NetworkContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    const TunnelTracker* tracker = network();
    return tracker != nullptr && tracker->canAdmit(object, checkCapacity);
}

void NetworkContain::addToContainList(Object* object)
{
    if (object == nullptr)
        return;
    if (TunnelTracker* tracker = network())
        tracker->addPassenger(*object);
}

void NetworkContain::removeFromContain(Object* object, bool exposeStealthUnits)
{
    TunnelTracker* tracker = network();
    // Membership is asked of the tracker, not of the unit's own container link, since that link
    // may name the entrance it came in by.
    if (object == nullptr || tracker == nullptr || !tracker->hasPassenger(*object))
        return;
    tracker->removePassenger(*object);
    static const KindOfType stealthGarrison = LogicHelpers::kindOf("STEALTH_GARRISON");
    if (exposeStealthUnits && object->hasKindOf(stealthGarrison) && object->getStealth() != nullptr)
        object->getStealth()->markRevealed(0);
    getObject()->getContain()->onRemoving(object);
    object->onReleasedFromContainer();
}

void NetworkContain::removeAllContained(bool exposeStealthUnits)
{
    for (Object* passenger : passengers())
        removeFromContain(passenger, exposeStealthUnits);
}

void NetworkContain::killAllContained()
{
    for (Object* passenger : passengers()) {
        // The unit is put out at this entrance first, so it dies on the map and no longer as a
        // passenger.
        removeFromContain(passenger, true);
        passenger->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    }
}

void NetworkContain::harmAllContained(DamageInfo* damage)
{
    for (Object* passenger : passengers()) {
        // Passengers leave even when damage is null; the call then just empties the network.
        removeFromContain(passenger, true);
        if (damage != nullptr)
            passenger->attemptDamage(*damage);
    }
}

void NetworkContain::orderAllPassengersToExit(CommandSourceType source, bool instantly)
{
    for (Object* passenger : passengers())
        if (AICommandInterface* commands = commandInterfaceOf(*passenger)) {
            AICommandRecord exit(instantly ? AICMD_EXIT_INSTANTLY : AICMD_EXIT, source);
            // The order names this entrance, so passengers that came in elsewhere are sent out
            // here.
            exit.object = getObject();
            commands->dispatchCommand(exit);
        }
}

void NetworkContain::onContaining(Object* object, bool wasSelected)
{
    OpenContain::onContaining(object, wasSelected);
    if (object == nullptr)
        return;
    object->setDisabled(DISABLED_HELD);
    if (Player* player = isTunnelContain() ? object->getControllingPlayer() : nullptr)
        player->addAcademyTunnelUse();
}

void NetworkContain::onRemoving(Object* object)
{
    OpenContain::onRemoving(object);
    if (object == nullptr)
        return;
    object->clearDisabled(DISABLED_HELD);
    // OpenContain's removal, which would call setInWorld, is bypassed here, so the partition
    // entry, position and visibility are restored by hand.
    if (ThePartitionManager != nullptr)
        ThePartitionManager->addObject(*object);
    object->setPosition(*getObject()->getPosition());
    object->tellDrawable(DrawableRequest::SET_HIDDEN, false);
    playExitSound();
}
