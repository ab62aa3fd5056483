/*
 * Runs a shuttle between waypoint pairs. The first update resolves the pairs, a unit without a
 * current path is sent to the nearest path end, and while in transit the arrival test decides when
 * the dock reopens. startPath begins both kinds of trip, so the path index, the dock and the
 * in-transit flag change together. Orders pass the filter in dispatchCommand before the base class
 * handles them.
 */
#include "GameEngine/GameLogic/Object/Update/RailedTransportAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cstdio>

namespace {
// Path ends farther than this (3D) from the unit are never the nearest.
constexpr float FAR_AWAY = 100000000.0f;

const Waypoint* waypointOf(uint32_t id)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByID(static_cast<int32_t>(id)) : nullptr;
}
} // namespace

void RailedTransportAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    using D = RailedTransportAIUpdateModuleData;
    static const FieldParse table[] = {
        {"PathPrefixName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, pathPrefixName)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

RailedTransportAIUpdate::RailedTransportAIUpdate(Thing* thing, const ModuleData* moduleData)
    : AIUpdate(thing, moduleData)
{}

RailedTransportDockUpdateInterface* RailedTransportAIUpdate::railedDock() const
{
    // The first module offering the interface wins. Without one the result is null, which both
    // callers test.
    for (BehaviorModule* module : getObject()->getModules())
        if (RailedTransportDockUpdateInterface* dock = module->getRailedTransportDockUpdate())
            return dock;
    return nullptr;
}

void RailedTransportAIUpdate::setDockOpen(bool open)
{
    for (BehaviorModule* module : getObject()->getModules())
        if (DockUpdateInterface* dock = module->getDockUpdate()) {
            dock->setDockOpen(open);
            return;
        }
}

void RailedTransportAIUpdate::dispatchCommand(const AICommandRecord& command)
{
    if (!mayTakeCommand(command))
        return;
    // Orders from other sources, such as the CMD_FROM_AI path order in startPath, are not narrowed
    // here.
    if (command.source == CMD_FROM_PLAYER && command.command != AICMD_EVACUATE &&
        command.command != AICMD_EXECUTE_RAILED_TRANSPORT)
        return;
    AIUpdate::dispatchCommand(command);
}

void RailedTransportAIUpdate::evacuateCommand(int32_t, bool, CommandSourceType)
{
    RailedTransportDockUpdateInterface* dock = railedDock();
    // A refused order is dropped, not kept for later.
    if (dock != nullptr && !m_inTransit && !dock->isLoadingOrUnloading())
        dock->unloadAllPassengers();
}

void RailedTransportAIUpdate::startPath(int32_t index, uint32_t fromWaypoint)
{
    // fromWaypoint need not be the path's start: a run order passes the start, while the first
    // trip passes the end waypoint.
    m_currentPath = index;
    commandFollowWaypointPath(waypointOf(fromWaypoint), CMD_FROM_AI);
    setDockOpen(false);
    m_inTransit = true;
}

void RailedTransportAIUpdate::executeRailedTransportCommand(CommandSourceType)
{
    RailedTransportDockUpdateInterface* dock = railedDock();
    if (dock == nullptr || dock->isLoadingOrUnloading() || m_pathCount <= 0)
        return;
    // Wraps to the first path: with 3 paths, 0 leads to 1 and 2 leads to 0. The count test above
    // keeps index 0 valid.
    const int32_t next = m_currentPath + 1 >= m_pathCount ? 0 : m_currentPath + 1;
    startPath(next, m_paths[next].start);
}

void RailedTransportAIUpdate::resolvePaths()
{
    // Set before the terrain test, so the lookup is tried once even when it finds nothing.
    m_pathsResolved = true;
    if (TheTerrainLogic == nullptr)
        return;
    const char* prefix = getData().pathPrefixName.str();
    for (int32_t number = 1; number <= MAX_PATHS; ++number) {
        char startName[300];
        char endName[300];
        // Numbers are padded to two digits, so 7 gives "Start07".
        std::snprintf(startName, sizeof(startName), "%sStart%02d", prefix, number);
        std::snprintf(endName, sizeof(endName), "%sEnd%02d", prefix, number);
        const Waypoint* start = TheTerrainLogic->getWaypointByName(AsciiString(startName));
        const Waypoint* end = TheTerrainLogic->getWaypointByName(AsciiString(endName));
        if (start == nullptr || end == nullptr)
            continue;
        // Found pairs are packed without gaps. If only numbers 1 and 3 are complete they get
        // indexes 0 and 1, so an index is not the map's number.
        m_paths[m_pathCount].start = static_cast<uint32_t>(start->getID());
        m_paths[m_pathCount].end = static_cast<uint32_t>(end->getID());
        ++m_pathCount;
    }
}

UpdateSleepTime RailedTransportAIUpdate::update()
{
    if (!m_pathsResolved)
        resolvePaths();
    (void)AIUpdate::update();
    if (Locomotor* locomotor = getCurrentLocomotor())
        locomotor->setUltraAccurate(true);

    const Object* object = getObject();
    if (m_currentPath == -1 && m_pathCount > 0) {
        int32_t nearest = -1;
        float best = FAR_AWAY;
        for (int32_t index = 0; index < m_pathCount; ++index)
            if (const Waypoint* end = waypointOf(m_paths[index].end)) {
                const float distance = LogicHelpers::distance3D(*end->getLocation(), *object->getPosition());
                // On equal distances the lower index stays.
                if (distance < best) {
                    best = distance;
                    nearest = index;
                }
            }
        if (nearest >= 0)
            startPath(nearest, m_paths[nearest].end);
    }

    // A trip begun just above is tested in the same call, so a unit already at its nearest end
    // reopens the dock at once.
    if (m_inTransit && m_currentPath >= 0) {
        const Waypoint* end = waypointOf(m_paths[m_currentPath].end);
        const bool near =
            end != nullptr && LogicHelpers::distance3D(*end->getLocation(), *object->getPosition()) <= ARRIVAL_DISTANCE;
        // If the end waypoint can't be found, near stays false and idling is what ends the trip.
        if (near || isIdle()) {
            setDockOpen(true);
            m_inTransit = false;
        }
    }
    return UPDATE_SLEEP_NONE;
}

void RailedTransportAIUpdate::xfer(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    xferVersionAndAIPart(xfer, CURRENT_VERSION, false);
    xfer.xferBool(m_inTransit);
    int32_t count = m_pathCount;
    xfer.xferInt(count);
    // Checked before the loop, because a larger count would write past m_paths.
    if (loading && (count < 0 || count > MAX_PATHS))
        throw XFER_STATUS_BAD_VALUE;
    for (int32_t index = 0; index < count; ++index) {
        xfer.xferUnsignedInt(m_paths[index].start);
        xfer.xferUnsignedInt(m_paths[index].end);
        if (loading && TheTerrainLogic != nullptr &&
            (waypointOf(m_paths[index].start) == nullptr || waypointOf(m_paths[index].end) == nullptr))
            throw XFER_STATUS_BAD_VALUE;
    }
    xfer.xferInt(m_currentPath);
    xfer.xferBool(m_pathsResolved);
    if (!loading)
        return;
    m_pathCount = count;
    // Clears the unused slots so that no ids from before the load remain.
    for (int32_t index = count; index < MAX_PATHS; ++index)
        m_paths[index] = PathEnds{};
    // Needs the loaded m_pathCount assigned above. With -1 the next update picks the nearest end
    // again.
    if (m_currentPath != -1 && (m_currentPath < 0 || m_currentPath >= m_pathCount))
        m_currentPath = -1;
}
