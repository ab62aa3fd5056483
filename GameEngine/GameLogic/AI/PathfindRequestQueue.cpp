// GridPathfinder: the request queue through which units take turns at the path search, within a
// budget of searched cells per logic frame.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>

// Requests sit in a ring from m_queueHead up to, but not including, m_queueTail. Equal indices
// mean empty, so one slot stays free: a ring of 8 with head 6 and tail 5 holds 7 ids and refuses
// the next. An id already waiting is reported as queued and keeps its place.
bool GridPathfinder::queueForPath(ObjectID id)
{
    for (int32_t i = m_queueHead; i != m_queueTail; i = (i + 1) % PATHFIND_QUEUE_LENGTH)
        if (m_queue[static_cast<std::size_t>(i)] == id)
            return true;
    const int32_t next = (m_queueTail + 1) % PATHFIND_QUEUE_LENGTH;
    if (next == m_queueHead) {
        ++m_statistics.requestsRefused;
        return false;
    }
    m_queue[static_cast<std::size_t>(m_queueTail)] = id;
    m_queueTail = next;
    return true;
}

void GridPathfinder::processPathfindQueue()
{
    if (!m_mapReady)
        return;
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // When the zones are due, this call goes to calculateZones alone and the requests wait for a
    // later one.
    if (frame >= m_zones.getZoneRecomputeFrame()) {
        calculateZones();
        return;
    }
    if (TheTerrainLogic != nullptr) {
        const Region2D boundary = TheTerrainLogic->getActiveBoundary();
        // The extent is inclusive, hence the minus one: an upper bound in cell 50 makes 49 the
        // last active cell.
        m_activeExtent = {{cellCoordinate(boundary.lo.x), cellCoordinate(boundary.lo.y)},
                          {cellCoordinate(boundary.hi.x) - 1, cellCoordinate(boundary.hi.y) - 1}};
    }
    m_cellsThisFrame = 0;
    const int32_t lengthAtStart = queueLength();
    if (lengthAtStart == 0)
        return;
    const uint64_t tickStart = steadyMicroseconds();
    uint32_t served = 0;
    // The budget is tested between requests only. cleanOpenAndClosedLists adds a search's cells
    // when it ends, so the last request served may overshoot.
    while (m_queueHead != m_queueTail && m_cellsThisFrame < PATHFIND_CELLS_PER_FRAME) {
        const ObjectID id = m_queue[static_cast<std::size_t>(m_queueHead)];
        // Checksum and save take every slot of the array, so a served one is blanked. Taking the
        // id out before the search also lets the unit queue itself again while it is being served.
        m_queue[static_cast<std::size_t>(m_queueHead)] = INVALID_ID;
        m_queueHead = (m_queueHead + 1) % PATHFIND_QUEUE_LENGTH;
        Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        AIUpdateInterface* ai = object != nullptr ? object->getAI() : nullptr;
        // An object that is gone or has no AI loses its request without counting as served.
        if (ai == nullptr)
            continue;
        const uint64_t requestStart = steadyMicroseconds();
        ai->computeQueuedPath();
        const double milliseconds = static_cast<double>(steadyMicroseconds() - requestStart) / 1000.0;
        m_statistics.longestRequestMilliseconds = std::max(m_statistics.longestRequestMilliseconds, milliseconds);
        ++served;
    }
    const double tick = static_cast<double>(steadyMicroseconds() - tickStart) / 1000.0;
    m_statistics.queueMilliseconds += tick;
    m_statistics.longestTickMilliseconds = std::max(m_statistics.longestTickMilliseconds, tick);
    m_statistics.queueCells += m_cellsThisFrame;
    m_statistics.queueLengthSum += lengthAtStart;
    m_statistics.remainingLengthSum += queueLength();
    m_statistics.longestQueue = std::max(m_statistics.longestQueue, static_cast<uint32_t>(lengthAtStart));
    ++m_statistics.ticksWithRequests;
    m_statistics.requestsServed += served;
    // Classes are 0-1, 2-3, 4-7 and 8 or more served, so 5 requests count in class 2.
    const std::size_t servedClass = served <= 1 ? 0 : served <= 3 ? 1 : served <= 7 ? 2 : 3;
    ++m_statistics.servedPerTick[servedClass];
}
