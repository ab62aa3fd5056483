#include "GameEngine/GameLogic/RTS/TunnelTracker.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

void TunnelTracker::addTunnel(const Object& tunnel)
{
    ++m_tunnelCount;
    m_tunnelIds.push_back(tunnel.getID());
}

void TunnelTracker::addPassenger(Object& passenger)
{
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
    if (!m_passengers.empty())
        throw SAVE_CODE_INVALID_DATA;
    for (ObjectID id : m_pendingPassengerIds) {
        Object* passenger = id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        if (passenger == nullptr)
            throw SAVE_CODE_INVALID_DATA;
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
