/*
 * Draws the paths of selected objects as a line with a marker model at its nodes. drawWaypoints
 * walks the selection and, depending on the mode, builds a Route from queued waypoints, from a
 * building's rally point or from the hovered enemy's movement, then hands it to drawRoute. A Route
 * keeps the line's points apart from the marked nodes, as the two can differ. One line object and
 * one marker model are reused for every route, so colour and width set for one route stay until
 * setLineDefaults runs again.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DWaypointBuffer.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/SegmentedLine.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <cmath>

namespace {

// Serves both as the length of a ray and as the starting value when searching for the nearest
// corner.
constexpr float FAR = 99999.9f;

Vector3 toVector(const Coord3D& c)
{
    return Vector3(c.x, c.y, c.z);
}

// A zero vector comes back unchanged instead of being divided by zero; its dot product with
// anything is then 0, which fails the strict sign tests in rallyRoute.
Vector3 unitOf(const Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v / length : v;
}

float dot(const Vector3& a, const Vector3& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

float distanceXY(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// The AI update of an object, when it has that kind of AI.
const AIUpdate* aiUpdateOf(const Object& object)
{
    return dynamic_cast<const AIUpdate*>(object.getAI());
}

} // namespace

// Without an asset manager the marker and texture stay null, and the drawing code checks for that.
// The line is created either way, so it can be used unchecked.
Y3DWaypointBuffer::Y3DWaypointBuffer()
{
    m_node = TheAssetManager != nullptr ? TheAssetManager->Create_Render_Obj("SCMNode") : nullptr;
    m_line = new SegmentedLineClass();
    m_texture = TheAssetManager != nullptr ? TheAssetManager->Get_Texture("EXLaser.tga") : nullptr;
    setLineDefaults();
}

Y3DWaypointBuffer::~Y3DWaypointBuffer()
{
    if (m_node != nullptr)
        m_node->Release_Ref();
    if (m_texture != nullptr)
        m_texture->Release_Ref();
    if (m_line != nullptr)
        m_line->Release_Ref();
}

// Also run at the start of each drawWaypoints call, because an enemy route leaves its own colour
// and width on the shared line.
void Y3DWaypointBuffer::setLineDefaults()
{
    if (m_texture != nullptr)
        m_line->Set_Texture(m_texture);
    m_line->Set_Shader(ShaderClass(SHADER_LINE));
    m_line->Set_Width(LINE_WIDTH);
    m_line->Set_Color(Vector3(0.25f, 0.5f, 1.0f));
    m_line->Set_Texture_Mapping_Mode(2);
}

// Builds a route from start through the waypoints from index first on, with a negative first read
// as 0. Every waypoint used gets a node, but the line stops growing at MAX_POINTS, which includes
// the start. Three waypoints with first = 1 give two nodes and, within that limit, three points.
Y3DWaypointBuffer::Route Y3DWaypointBuffer::waypointRoute(const Vector3& start, const std::vector<Vector3>& waypoints,
                                                          int32_t first)
{
    Route route;
    route.points.push_back(start);
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < waypoints.size(); ++i) {
        route.nodes.push_back(waypoints[i]);
        if (static_cast<int32_t>(route.points.size()) < MAX_POINTS)
            route.points.push_back(waypoints[i]);
    }
    return route;
}

// Rotates the four corners about the centre, in order around the rectangle. With major 10, minor 5
// and a centre at the origin, the first corner is (-10, 5) at angle 0 and (-5, -10) after a
// quarter turn.
std::array<Vector3, 4> Y3DWaypointBuffer::footprintCorners(const Vector3& centre, float major, float minor, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float local[4][2] = {{-major, minor}, {major, minor}, {major, -minor}, {-major, -minor}};
    std::array<Vector3, 4> out;
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = Vector3(centre.X + local[i][0] * c - local[i][1] * s, centre.Y + local[i][0] * s + local[i][1] * c,
                         centre.Z);
    return out;
}

// Leads the line from the exit through the natural point to the rally point, going round the
// footprint by one or two corners when the rally point lies back behind the exit direction. If
// exit and natural coincide, the line runs straight to the rally point.
Y3DWaypointBuffer::Route Y3DWaypointBuffer::rallyRoute(const Vector3& exit, const Vector3& natural,
                                                       const Vector3& rally, const std::array<Vector3, 4>& corners)
{
    Route route;
    route.points.push_back(exit);
    const bool moved = natural.X != exit.X || natural.Y != exit.Y || natural.Z != exit.Z;
    if (moved) {
        route.points.push_back(natural);
        const Vector3 d = unitOf(Vector3(natural.X - exit.X, natural.Y - exit.Y, 0.0f));
        const Vector3 far = natural + d * FAR;
        // This is the direction of the point far as seen from the world origin; it comes close to
        // d as long as the coordinates are small against FAR.
        const Vector3 f = unitOf(far);
        // True when the rally point lies back from the natural point. With exit (0, 0), natural
        // (50, 0) and rally (-100, 0), natural - rally points along +X like f, so the detour is
        // taken.
        if ((far - natural).Length() < (far - rally).Length() + 100.0f && dot(unitOf(natural - rally), f) > 0.0f) {
            int32_t ahead = -1;
            int32_t behind = -1;
            float aheadDistance = FAR;
            float behindDistance = FAR;
            for (int32_t i = 0; i < 4; ++i) {
                const Vector3& corner = corners[static_cast<std::size_t>(i)];
                const float distance = distanceXY(corner, rally);
                // Corners are split into those ahead of the exit and the rest, and the one nearest
                // the rally point is kept from each group. On a tie the lower index wins.
                if (dot(unitOf(exit - corner), f) < 0.0f) {
                    if (distance < aheadDistance) {
                        aheadDistance = distance;
                        ahead = i;
                    }
                } else if (distance < behindDistance) {
                    behindDistance = distance;
                    behind = i;
                }
            }
            if (ahead >= 0) {
                const Vector3& a = corners[static_cast<std::size_t>(ahead)];
                route.nodes.push_back(a);
                route.points.push_back(a);
                // Negative when the line would turn by more than a right angle at the first
                // corner; the corner from the other group is then added to ease the way round.
                if (behind >= 0 && dot(unitOf(natural - a), unitOf(a - rally)) < 0.0f) {
                    route.nodes.push_back(corners[static_cast<std::size_t>(behind)]);
                    route.points.push_back(corners[static_cast<std::size_t>(behind)]);
                }
            }
        }
    }
    route.points.push_back(rally);
    // The natural point is marked in every case, while the rally point only ends the line.
    route.nodes.push_back(natural);
    return route;
}

// Returns false and leaves route untouched if the object has no exit, no rally point or no natural
// rally point. A missing create position is replaced by the object's own position.
bool Y3DWaypointBuffer::rallyRouteOf(const Object& object, Route& route)
{
    const ExitInterface* exit = object.findExitInterface();
    const Coord3D* rally = exit != nullptr ? exit->getRallyPoint() : nullptr;
    if (rally == nullptr)
        return false;
    Coord3D e{};
    if (!exit->getCreatePosition(e))
        e = *object.getPosition();
    Coord3D natural{};
    if (!exit->getNaturalRallyPoint(natural, false))
        return false;
    const GeometryInfo& geometry = object.getGeometryInfo();
    const Vector3 centre = toVector(*object.getPosition());
    route = rallyRoute(
        toVector(e), toVector(natural), toVector(*rally),
        footprintCorners(centre, geometry.getMajorRadius(), geometry.getMinorRadius(), object.getOrientation()));
    return true;
}

// Succeeds only for a hovered enemy that has an AI update and is within the selected object's
// vision range, measured in three dimensions. The route starts at the enemy and follows its queued
// waypoints, or else its current goal.
bool Y3DWaypointBuffer::enemyRoute(const Object& selected, Route& route) const
{
    if (TheInGameUI == nullptr || TheGameClient == nullptr)
        return false;
    const Drawable* hovered = TheGameClient->findDrawable(TheInGameUI->mousedOverDrawableId());
    const Object* enemy = hovered != nullptr ? hovered->getObject() : nullptr;
    if (enemy == nullptr || selected.getRelationshipTo(enemy) != ENEMIES)
        return false;
    const Coord3D& a = *selected.getPosition();
    const Coord3D& b = *enemy->getPosition();
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > selected.getVisionRange())
        return false;
    const AIUpdate* ai = aiUpdateOf(*enemy);
    if (ai == nullptr)
        return false;
    const int32_t count = ai->getWaypointQueueCount();
    if (count > 0) {
        std::vector<Vector3> waypoints;
        for (int32_t i = 0; i < count; ++i)
            waypoints.push_back(toVector(ai->getQueuedWaypoint(i)));
        route = waypointRoute(toVector(b), waypoints, 0);
        return true;
    }
    route.points = {toVector(b)};
    route.nodes.clear();
    const AIStateMachine* machine = ai->getStateMachine();
    const Coord3D* goal = machine != nullptr ? machine->getGoalPosition() : nullptr;
    // A goal within 1 unit of the world origin is treated as no goal. The route then has a single
    // point, and drawRoute draws nothing for it.
    if (goal != nullptr && toVector(*goal).Length() > 1.0f) {
        route.nodes.push_back(toVector(*goal));
        route.points.push_back(toVector(*goal));
    }
    return true;
}

// The single marker model is moved and rendered once per node. Nodes are drawn even when there are
// too few points for a line.
void Y3DWaypointBuffer::drawRoute(RenderInfoClass& info, const Route& route)
{
    for (const Vector3& node : route.nodes)
        if (m_node != nullptr) {
            m_node->Set_Position(node);
            m_node->Render(info);
            ++m_nodesDrawn;
        }
    if (route.points.size() < 2)
        return;
    m_line->Set_Points(static_cast<int32_t>(route.points.size()), route.points.data());
    m_line->Render(info);
    ++m_linesDrawn;
}

// Expects the camera in info to be set up. The counters are cleared before the early return, so
// they read zero when nothing is drawn.
void Y3DWaypointBuffer::drawWaypoints(RenderInfoClass& info)
{
    m_linesDrawn = 0;
    m_nodesDrawn = 0;
    if (TheInGameUI == nullptr)
        return;
    setLineDefaults();
    LightEnvironmentClass environment;
    environment.Reset(info.Camera.Get_Transform().Get_Translation(), Vector3(1.0f, 1.0f, 1.0f));
    environment.Pre_Render_Update(info.Camera.Get_Transform());
    RenderInfoClass lineInfo(info.Camera);
    // lineInfo keeps a pointer to the local environment, so both must live until the last
    // drawRoute call.
    lineInfo.LightEnvironment = &environment;
    static const KindOfType ignoredInGui = KindOfMaskType::bitOf("IGNORED_IN_GUI");
    static const KindOfType revealsPaths = KindOfMaskType::bitOf("REVEALS_ENEMY_PATHS");
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    for (const Drawable* drawable : TheInGameUI->selectedDrawables()) {
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object == nullptr)
            continue;
        Route route;
        // In waypoint mode the selection isn't limited to the local player's objects, but those
        // without queued waypoints are skipped.
        if (m_waypointMode) {
            const AIUpdate* ai = aiUpdateOf(*object);
            if (object->hasKindOf(ignoredInGui) || ai == nullptr || ai->getWaypointQueueCount() <= 0)
                continue;
            std::vector<Vector3> waypoints;
            for (int32_t i = 0; i < ai->getWaypointQueueCount(); ++i)
                waypoints.push_back(toVector(ai->getQueuedWaypoint(i)));
            drawRoute(lineInfo, waypointRoute(toVector(*object->getPosition()), waypoints, 0));
            continue;
        }
        if (local == nullptr || object->getControllingPlayer() != local)
            continue;
        if (object->hasKindOf(revealsPaths)) {
            if (enemyRoute(*object, route)) {
                m_line->Set_Color(Vector3(0.95f, 0.5f, 0.0f));
                m_line->Set_Width(ENEMY_LINE_WIDTH);
                drawRoute(lineInfo, route);
            }
            // The first own object of this kind ends the loop, whether or not an enemy route was
            // found. No rally line can therefore follow in the enemy colour.
            break;
        }
        if (rallyRouteOf(*object, route))
            drawRoute(lineInfo, route);
    }
}
