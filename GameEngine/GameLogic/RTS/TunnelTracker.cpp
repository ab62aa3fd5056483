/*
 * Keeps the passengers of a tunnel network in one list, whichever tunnel they entered by, and
 * keeps the tunnels only as ids that are looked up when needed. A passenger's own container link
 * names a single tunnel, so removing a tunnel has to relink its passengers or, with no tunnel
 * left, destroy everyone inside. The passenger count is held beside the list and must change
 * together with it. Loading takes two steps: xfer reads the passenger ids, then loadPostProcess
 * turns them into objects.
 */
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

void TunnelTracker::addTunnel(const Object& tunnel)
{
    ++m_tunnelCount;
    m_tunnelIds.push_back(tunnel.getID());
}

void TunnelTracker::removeTunnel(const Object& tunnel)
{
    const ObjectID id = tunnel.getID();
    const auto before = m_tunnelIds.size();
    m_tunnelIds.remove(id);
    if (m_tunnelIds.size() == before)
        return; // never registered
    // Taken from the list instead of decremented, since removing by id can drop more than one
    // entry when a tunnel was added twice.
    m_tunnelCount = static_cast<uint32_t>(m_tunnelIds.size());

    // The removed id has already left the list, so the lost tunnel cannot be picked as the new
    // home. With 7, 9 and 12 registered, 7 removed and 9 no longer found, 12 takes the passengers.
    Object* home = nullptr;
    for (ObjectID remaining : m_tunnelIds)
        if ((home = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(remaining) : nullptr) != nullptr)
            break;
    // Only the container link changes here. Passengers linked to another tunnel keep it, and list
    // and count stay as they are because nobody leaves the network.
    if (home != nullptr) {
        for (Object* passenger : m_passengers)
            if (passenger->getContainedBy() == &tunnel)
                passenger->onContainedBy(home);
        return;
    }
    // The last tunnel is gone: everything inside the network dies with it.
    const std::vector<Object*> inside = std::move(m_passengers);
    // List and count are reset before the callbacks below, so a removePassenger reached from them
    // finds nothing and cannot push the count below zero.
    m_passengers.clear();
    m_passengerCount = 0;
    for (Object* passenger : inside) {
        passenger->onReleasedFromContainer();
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(passenger);
    }
}

bool TunnelTracker::canAdmit(const Object* object, bool checkCapacity) const
{
    static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    if (object == nullptr || object->hasKindOf(aircraft))
        return false;
    // Strictly below: with a capacity of 10, the tenth passenger is admitted and the eleventh
    // refused. A capacity of 0 refuses everyone.
    return !checkCapacity || m_passengerCount < capacity();
}

int32_t TunnelTracker::capacity()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->maxTunnelCapacity : 0;
}

void TunnelTracker::forEachPassenger(const std::function<void(Object&)>& visit, bool reverse)
{
    if (reverse) {
        // Walks the live list, so adding or removing a passenger during a visit would invalidate
        // the iterators.
        for (auto entry = m_passengers.rbegin(); entry != m_passengers.rend(); ++entry)
            visit(**entry);
        return;
    }
    // A copy, so the visitor may remove the passenger it is given.
    const std::vector<Object*> inside = m_passengers;
    // The copy may hold passengers that an earlier visit removed. hasPassenger compares addresses
    // only, so such an entry is skipped without being dereferenced.
    for (Object* passenger : inside)
        if (hasPassenger(*passenger))
            visit(*passenger);
}

void TunnelTracker::healPassengers(float fullHealFrames)
{
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    for (Object* passenger : std::vector<Object*>(m_passengers)) {
        const BodyModuleInterface* body = passenger->getBodyModule();
        if (body == nullptr)
            continue;
        const uint32_t inside = now - passenger->getContainedByFrame();
        const float maxHealth = body->getMaxHealth();
        // With a maximum health of 300 and fullHealFrames of 150, each call heals 2, and from 150
        // frames inside it heals 300. A fullHealFrames of 0 always takes the first branch, so
        // there is no division by zero.
        const float amount = static_cast<float>(inside) >= fullHealFrames ? maxHealth : maxHealth / fullHealFrames;
        passenger->attemptHealing(amount, nullptr);
    }
}

void TunnelTracker::addPassenger(Object& passenger)
{
    // Duplicates are not checked: an object added twice counts twice and needs two removals.
    m_passengers.push_back(&passenger);
    ++m_passengerCount;
}

void TunnelTracker::removePassenger(const Object& passenger)
{
    const auto found = std::find(m_passengers.begin(), m_passengers.end(), &passenger);
    if (found == m_passengers.end())
        return;
    m_passengers.erase(found);
    --m_passengerCount;
}

bool TunnelTracker::hasPassenger(const Object& passenger) const
{
    return std::find(m_passengers.begin(), m_passengers.end(), &passenger) != m_passengers.end();
}

Object* TunnelTracker::getSharedTarget() const
{
    if (m_sharedTargetId == INVALID_ID || TheGameLogic == nullptr)
        return nullptr;
    // A target set at frame 1000 is returned up to frame 1119 and is null from 1120 on.
    if (TheGameLogic->getFrame() >= m_sharedTargetFrame + SHARED_TARGET_FRAMES)
        return nullptr;
    return TheGameLogic->findObjectByID(m_sharedTargetId);
}

void TunnelTracker::updateSharedTarget(const Object* target)
{
    m_sharedTargetId = target != nullptr ? target->getID() : INVALID_ID;
    m_sharedTargetFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

void TunnelTracker::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    xfer.xferObjectIDList(m_tunnelIds);
    // On saving, this count must equal the length of m_passengers, because loading reads exactly
    // that many ids. On loading, it is already set while the list stays empty until
    // loadPostProcess.
    xfer.xferInt(m_passengerCount);
    if (xfer.mode() == XFER_MODE_LOAD) {
        if (m_passengerCount < 0)
            throw SAVE_CODE_INVALID_DATA;
        // Grows only as ids are read, so a wild count ends at the end of the data.
        for (int32_t i = 0; i < m_passengerCount; ++i) {
            ObjectID id = INVALID_ID;
            xfer.xferObjectID(id);
            m_pendingPassengerIds.push_back(id);
        }
    } else {
        for (Object* passenger : m_passengers) {
            ObjectID id = passenger->getID();
            xfer.xferObjectID(id);
        }
    }
    xfer.xferUnsignedInt(m_tunnelCount);
    // Version 2: the shared target, which the network's guards read for SHARED_TARGET_FRAMES.
    if (version >= 2) {
        xfer.xferObjectID(m_sharedTargetId);
        xfer.xferUnsignedInt(m_sharedTargetFrame);
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        m_sharedTargetId = INVALID_ID;
        m_sharedTargetFrame = 0;
    }
}

void TunnelTracker::loadPostProcess()
{
    // The loaded count covers only the pending ids, so passengers already in the list would make
    // the two disagree.
    if (!m_passengers.empty())
        throw SAVE_CODE_INVALID_DATA;
    for (ObjectID id : m_pendingPassengerIds) {
        Object* passenger = id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        if (passenger == nullptr)
            throw SAVE_CODE_INVALID_DATA;
        // Appended directly, not through addPassenger, which would raise the already loaded count
        // a second time.
        m_passengers.push_back(passenger);
        if (ThePartitionManager != nullptr)
            ThePartitionManager->removeObject(*passenger);
        if (Drawable* drawable = passenger->getDrawable(); drawable != nullptr && TheLogicToClient != nullptr) {
            DrawableRequest request;
            request.kind = DrawableRequest::SET_HIDDEN;
            request.flag = true;
            TheLogicToClient->drawableRequest(drawable, request);
        }
        if (TheAI != nullptr)
            if (Pathfinder* pathfinder = TheAI->getPathfinder())
                pathfinder->updateObstacleForObject(*passenger, false);
    }
    m_pendingPassengerIds.clear();
}
