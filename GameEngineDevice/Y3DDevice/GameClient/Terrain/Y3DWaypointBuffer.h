#pragma once
// Y3DWaypointBuffer: the path lines of the local selection on top of the terrain: the remaining
// waypoints of selected units while the player places waypoints, the rally route of a selected
// production building (around one or two corners of its footprint when the rally point lies behind
// the exit), and the path of the enemy under the cursor for units that reveal enemy paths. One
// segmented line ("EXLaser.tga", additive) through at most 513 points and the node model "SCMNode"
// at the points. The point lists are built by the static helpers below; the draw renders them.
//
// Main thread only; reads the logic's objects without changing them.

#include "BaseLib/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

class Object;
class RenderInfoClass;
class RenderObjClass;
class SegmentedLineClass;
class TextureClass;

class Y3DWaypointBuffer {
public:
    static constexpr int32_t MAX_POINTS = 513;
    static constexpr uint32_t SHADER_LINE = 0x00094433u | 0x7u;
    static constexpr float LINE_WIDTH = 1.5f;
    static constexpr float ENEMY_LINE_WIDTH = 3.0f;

    // One line: the points it passes and where nodes are drawn.
    struct Route {
        std::vector<Vector3> points;
        std::vector<Vector3> nodes;
    };

    Y3DWaypointBuffer();
    ~Y3DWaypointBuffer();
    Y3DWaypointBuffer(const Y3DWaypointBuffer&) = delete;
    Y3DWaypointBuffer& operator=(const Y3DWaypointBuffer&) = delete;

    void setLineDefaults();
    // Whether the player is placing waypoints: set by the interface's waypoint placement.
    void setWaypointMode(bool on) { m_waypointMode = on; }
    bool isWaypointMode() const { return m_waypointMode; }
    void drawWaypoints(RenderInfoClass& info);
    // How many lines and nodes the last draw rendered.
    int32_t getLinesDrawn() const { return m_linesDrawn; }
    int32_t getNodesDrawn() const { return m_nodesDrawn; }
    SegmentedLineClass* peekLine() const { return m_line; }

    // From `start` through `waypoints[first ..]`: a node at every waypoint, the points while fewer
    // than 513 are held.
    static Route waypointRoute(const Vector3& start, const std::vector<Vector3>& waypoints, int32_t first);
    // Exit point `exit`, natural rally point `natural`, rally point `rally`, footprint `corners` (in
    // the order (-major, +minor), (+major, +minor), (+major, -minor), (-major, -minor)) at height z.
    static Route rallyRoute(const Vector3& exit, const Vector3& natural, const Vector3& rally,
                            const std::array<Vector3, 4>& corners);
    // The footprint corners of a box at `centre` with half sizes major x minor turned by `angle`.
    static std::array<Vector3, 4> footprintCorners(const Vector3& centre, float major, float minor, float angle);

    // Renders the route with the line's current settings: a node at each of its nodes, the line
    // through its points (nothing for fewer than two).
    void drawRoute(RenderInfoClass& info, const Route& route);

private:
    bool enemyRoute(const Object& selected, Route& route) const;
    static bool rallyRouteOf(const Object& object, Route& route);

    RenderObjClass* m_node = nullptr;
    SegmentedLineClass* m_line = nullptr;
    TextureClass* m_texture = nullptr;
    int32_t m_linesDrawn = 0;
    int32_t m_nodesDrawn = 0;
    bool m_waypointMode = false;
};
