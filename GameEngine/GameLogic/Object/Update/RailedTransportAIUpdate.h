#pragma once
// RailedTransportAIUpdate: the AI module of a transport that shuttles between stations along fixed
// waypoint paths (module kind "RailedTransportAIUpdate"). The map names path i (1..32) by the
// waypoints "<PathPrefixName>Start<ii>" and "<PathPrefixName>End<ii>"; a number missing either end
// is skipped. One run order (kind 27) follows the next path from its start waypoint with the dock
// closed; on arrival (within 5.0 of the path's end, or when the unit AI idles) the dock opens
// again. A new unit first heads for the nearest path end. A player may only order unloading (kind
// 26) and the next run; a run is refused while the dock loads or unloads, unloading while in
// transit.
//
// Save (version 1): AIUpdate's part, in transit, path count (0..32, else XFER_STATUS_BAD_VALUE),
// the pairs of waypoint ids (an id no waypoint has, while waypoints are known, is
// XFER_STATUS_BAD_VALUE), current path (a value other than -1 outside the paths loads as -1),
// paths resolved.
//
// Logic thread only.

#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

class RailedTransportDockUpdateInterface;

class RailedTransportAIUpdateModuleData : public AIUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString pathPrefixName;
};

class RailedTransportAIUpdate : public AIUpdate {
    MODULE_GLUE(RailedTransportAIUpdate, RailedTransportAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t MAX_PATHS = 32;
    static constexpr float ARRIVAL_DISTANCE = 5.0f;

    RailedTransportAIUpdate(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void dispatchCommand(const AICommandRecord& command) override;

    bool isInTransit() const { return m_inTransit; }
    int32_t getPathCount() const { return m_pathCount; }
    int32_t getCurrentPath() const { return m_currentPath; }
    // The start and end waypoint ids of path `index` (0 ≤ index < path count).
    uint32_t getPathStart(int32_t index) const { return m_paths[index].start; }
    uint32_t getPathEnd(int32_t index) const { return m_paths[index].end; }

    void xfer(Xfer& xfer) override;

protected:
    void evacuateCommand(int32_t revealStealthed, bool instantly, CommandSourceType source) override;
    void executeRailedTransportCommand(CommandSourceType source) override;

private:
    struct PathEnds {
        uint32_t start = 0;
        uint32_t end = 0;
    };
    RailedTransportDockUpdateInterface* railedDock() const;
    void setDockOpen(bool open);
    void resolvePaths();
    void startPath(int32_t index, uint32_t fromWaypoint);

    bool m_inTransit = false;
    PathEnds m_paths[MAX_PATHS];
    int32_t m_pathCount = 0;
    int32_t m_currentPath = -1;
    bool m_pathsResolved = false;
};
