/*
 * Holds the logic side of the map's terrain: waypoints, bridges, trigger areas, water levels, the
 * active boundary and changes to the ground. loadMap builds the waypoints and then their links,
 * and newMap afterwards settles their heights and the water grid. Water queries and changes pass
 * handles around, with one fixed handle standing for the grid, and update moves the timed changes
 * one step per call. Whatever the client must show goes through toClient as a queued request.
 * Pathfinder, partition and ghost managers are told when water, bridges or the boundary change, in
 * an order that matters.
 */
#include "GameEngine/GameLogic/Map/TerrainLogic.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The water grid's handle points to no trigger.
const WaterHandle gridHandle{};
// Part of the save layout. With another value, a saved grid change would be looked up as a trigger
// with ID -1.
constexpr int32_t WATER_GRID_SAVE_ID = -1;

// Null while there is no AI, so callers test the result before use.
Pathfinder* pathfinder()
{
    return TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
}

// Without a pathfinder the height is 0, and onWall is false as well, so the layer searches do not
// choose the wall.
float wallHeight()
{
    const Pathfinder* finder = pathfinder();
    return finder != nullptr ? finder->getWallHeight() : 0.0f;
}

bool onWall(const Coord3D& position)
{
    const Pathfinder* finder = pathfinder();
    return finder != nullptr && finder->isPointOnWall(position);
}

using LogicHelpers::key;

// Case-insensitive equality of the whole names, or of their parts after the last backslash (a name
// without one is its own last part).
bool sameMapName(const AsciiString& entry, const AsciiString& map)
{
    // An empty entry matches no map, not even an empty map name.
    if (entry.isEmpty())
        return false;
    if (entry.compareNoCase(map.str()) == 0)
        return true;
    const auto lastPart = [](const AsciiString& name) {
        const char* slash = std::strrchr(name.str(), '\\');
        return AsciiString(slash != nullptr ? slash + 1 : name.str());
    };
    // The entry "Alpha.map" matches the map "Maps\Alpha\ALPHA.MAP": the whole names differ, but
    // both last parts agree when case is ignored.
    return lastPart(entry).compareNoCase(lastPart(map).str()) == 0;
}

} // namespace

// Reads pairs of waypoint IDs and links them. The waypoints must already be in the list, which is
// why loadMap adds them before it parses the file.
bool TerrainLogic::parseWaypointsListChunk(ChunkFileReader& file, DataChunkInfo*, void* terrainLogic)
{
    TerrainLogic* terrain = static_cast<TerrainLogic*>(terrainLogic);
    const int32_t count = file.readInt();
    // A link takes two 4-byte integers, so 24 bytes left allow at most 3 links. Checking first
    // stops a damaged count from driving reads past the chunk.
    if (count < 0 || count > file.getChunkDataSizeLeft() / 8)
        throw ERROR_CORRUPT_FILE;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t fromID = file.readInt();
        const int32_t toID = file.readInt();
        Waypoint* from = terrain->getWaypointByID(fromID);
        Waypoint* to = terrain->getWaypointByID(toID);
        // Unknown IDs, links to itself and duplicates are dropped without failing the load. Both
        // IDs are read by then, so the next pair still starts at the right place.
        if (from == nullptr || to == nullptr || from == to || from->isLinkedTo(to))
            continue;
        from->addLink(to);
        // The flag of the start waypoint alone decides on the way back. The second test avoids a
        // double link when the file also lists the reverse pair.
        if (from->getBiDirectional() && !to->isLinkedTo(from))
            to->addLink(from);
    }
    return true;
}

TerrainLogic::TerrainLogic() = default;

// The triggers live in a list that PolygonTrigger holds for the whole program, so destroying this
// object empties that list for everyone.
TerrainLogic::~TerrainLogic()
{
    deleteWaypoints();
    deleteBridges();
    PolygonTrigger::deleteTriggers();
}

// The grid is recognised by this address, so code compares handles by pointer and must test for it
// before following a handle's polygon.
const WaterHandle* TerrainLogic::waterGridHandle()
{
    return &gridHandle;
}

void TerrainLogic::pushWaterSurface(float x, float y, float velocity, float preferredHeight) const
{
    toClient([x, y, velocity, preferredHeight](TerrainClient& client) {
        client.pushWaterSurface(x, y, velocity, preferredHeight);
    });
}

// Asks the client to swap the base skybox textures for the map's. If both settings are the same
// object, or name the same five textures, nothing is sent.
void TerrainLogic::requestMapSkyboxTextures() const
{
    const WaterTransparencySetting* base =
        TheWaterSettings != nullptr ? TheWaterSettings->getBaseTransparency() : nullptr;
    const WaterTransparencySetting* map = TheWaterSettings != nullptr ? TheWaterSettings->getTransparency() : nullptr;
    if (base == nullptr || map == nullptr || base == map)
        return;
    // Both arrays use the same order, so the texture at an index in `from` is paired with the one
    // at that index in `to`.
    const auto names = [](const WaterTransparencySetting& s) {
        return std::array<AsciiString, 5>{s.skyboxTextureN, s.skyboxTextureE, s.skyboxTextureS, s.skyboxTextureW,
                                          s.skyboxTextureT};
    };
    const std::array<AsciiString, 5> from = names(*base);
    const std::array<AsciiString, 5> to = names(*map);
    if (from == to)
        return;
    toClient([from, to](TerrainClient& client) { client.replaceSkyboxTextures(from, to); });
}

// The request may run after the caller has returned, so it must capture values and not references
// to locals. The client pointer is captured as it is now and must stay valid until the request has
// run. Without a client or a queue the request is dropped.
void TerrainLogic::toClient(std::function<void(TerrainClient&)> request) const
{
    if (m_client == nullptr || TheLogicToClient == nullptr)
        return;
    TheLogicToClient->push([client = m_client, request = std::move(request)] { request(*client); });
}

void TerrainLogic::deleteWaypoints()
{
    while (m_waypoints != nullptr) {
        // The link is read before the delete, as the node cannot be touched afterwards.
        Waypoint* next = m_waypoints->getNext();
        delete m_waypoints;
        m_waypoints = next;
    }
}

// Keeps plain pointers into PolygonTrigger's list, in its order. It must run again after triggers
// are added or deleted, or the vector would point at stale entries.
void TerrainLogic::rebuildTriggerList()
{
    m_triggers.clear();
    for (const PolygonTrigger* t = PolygonTrigger::getFirstPolygonTrigger(); t != nullptr; t = t->getNext())
        m_triggers.push_back(t);
}

void TerrainLogic::deleteBridges()
{
    Pathfinder* finder = pathfinder();
    while (m_bridges != nullptr) {
        Bridge* next = m_bridges->getNext();
        // The pathfinder lets go of the bridge while the object still exists; after the delete it
        // would hold a dangling pointer.
        if (finder != nullptr)
            finder->removeBridge(m_bridges);
        delete m_bridges;
        m_bridges = next;
    }
    // Both fields are cleared together, so the next use looks the bridge type up again instead of
    // trusting a remembered answer.
    m_genericBridge = nullptr;
    m_genericBridgeLookedUp = false;
}

void TerrainLogic::reset()
{
    deleteWaypoints();
    deleteBridges();
    PolygonTrigger::deleteTriggers();
    m_triggers.clear();
    // Pending changes hold handles that belong to the triggers just deleted, so none may survive
    // to the next update.
    m_numWaterChanges = 0;
}

// Appends to the current waypoint list, so a fresh map needs reset() first. A file that cannot be
// opened, or is not a chunk file, still gives true with waypoints but no links from it; an empty
// name or a failed parse gives false. A query load leaves the client's visuals alone.
bool TerrainLogic::loadMap(const AsciiString& filename, bool query)
{
    if (filename.isEmpty())
        return false;
    // enableWaterGrid later matches this name against the grid settings, so it has to be set
    // before newMap runs.
    m_sourceFilename = filename;
    for (const MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext())
        if (object->isWaypoint())
            addWaypoint(*object);
    CachedFileInputStream stream;
    if (stream.open(filename.str())) {
        ChunkFileReader file(stream);
        if (file.isChunkFile()) {
            file.registerParser("WaypointsList", "", parseWaypointsListChunk, this);
            if (!file.parse(this))
                return false;
        }
    }
    rebuildTriggerList();
    if (!query)
        toClient([filename](TerrainClient& client) { client.loadTerrainVisual(filename); });
    return true;
}

// Waypoint heights are taken again from the ground, since the z stored by addWaypoint reflects the
// ground as it was at that moment.
void TerrainLogic::newMap(bool query)
{
    for (Waypoint* waypoint = m_waypoints; waypoint != nullptr; waypoint = waypoint->getNext()) {
        Coord3D position = *waypoint->getLocation();
        position.z = getGroundHeight(position.x, position.y);
        waypoint->setLocation(position);
    }
    // The presence of this waypoint is the map's switch for the water grid; without it the grid is
    // turned off.
    enableWaterGrid(getWaypointByName("WaveGuide1") != nullptr);
}

// Puts the waypoint at the head, so the list runs in reverse of the map objects. If two share a
// name or ID, the lookups find the one added last. The z from the map object is replaced by the
// ground height.
void TerrainLogic::addWaypoint(const MapObject& mapObject)
{
    const NameKeyDictionary* properties = mapObject.getProperties();
    Coord3D position = *mapObject.getLocation();
    position.z = getGroundHeight(position.x, position.y);
    Waypoint* waypoint = new Waypoint(
        mapObject.getWaypointID(), mapObject.getWaypointName(), position,
        properties->getAsciiString(key("waypointPathLabel1")), properties->getAsciiString(key("waypointPathLabel2")),
        properties->getAsciiString(key("waypointPathLabel3")), properties->getBool(key("waypointPathBiDirectional")));
    waypoint->setNext(m_waypoints);
    m_waypoints = waypoint;
}

Waypoint* TerrainLogic::getWaypointByName(const AsciiString& name) const
{
    for (Waypoint* waypoint = m_waypoints; waypoint != nullptr; waypoint = waypoint->getNext())
        if (waypoint->getName() == name)
            return waypoint;
    return nullptr;
}

Waypoint* TerrainLogic::getWaypointByID(int32_t id) const
{
    for (Waypoint* waypoint = m_waypoints; waypoint != nullptr; waypoint = waypoint->getNext())
        if (waypoint->getID() == id)
            return waypoint;
    return nullptr;
}

Waypoint* TerrainLogic::getClosestWaypointOnPath(const Coord3D& position, const AsciiString& label) const
{
    // An empty label would otherwise match waypoints through their own empty label slots.
    if (label.isEmpty())
        return nullptr;
    Waypoint* best = nullptr;
    float bestDistance = 0.0f;
    for (Waypoint* waypoint = m_waypoints; waypoint != nullptr; waypoint = waypoint->getNext()) {
        // One matching label of the three is enough, and case is ignored.
        if (waypoint->getPathLabel1().compareNoCase(label.str()) != 0 &&
            waypoint->getPathLabel2().compareNoCase(label.str()) != 0 &&
            waypoint->getPathLabel3().compareNoCase(label.str()) != 0)
            continue;
        const float dx = waypoint->getLocation()->x - position.x;
        const float dy = waypoint->getLocation()->y - position.y;
        // Squared distance orders the candidates just as the true distance would, without a root.
        // Height is left out, and on a tie the waypoint earlier in the list stays.
        const float distance = dx * dx + dy * dy;
        if (best == nullptr || distance < bestDistance) {
            best = waypoint;
            bestDistance = distance;
        }
    }
    return best;
}

bool TerrainLogic::isPurposeOfPath(const Waypoint* waypoint, const AsciiString& label) const
{
    if (waypoint == nullptr || label.isEmpty())
        return false;
    return waypoint->getPathLabel1() == label || waypoint->getPathLabel2() == label ||
           waypoint->getPathLabel3() == label;
}

PolygonTrigger* TerrainLogic::getTriggerAreaByName(const AsciiString& name) const
{
    for (PolygonTrigger* t = PolygonTrigger::getFirstPolygonTrigger(); t != nullptr; t = t->getNext())
        if (t->getTriggerName() == name)
            return t;
    return nullptr;
}

// Gives flat ground at height 0 with a normal straight up, whatever the point. The normal is
// optional and may be null.
float TerrainLogic::getGroundHeight(float, float, Coord3D* normal) const
{
    if (normal != nullptr)
        *normal = {0.0f, 0.0f, 1.0f};
    return 0.0f;
}

// Gives the same flat answer for every layer; the point, the layer and the flag have no effect
// here.
float TerrainLogic::getLayerHeight(float, float, int32_t, Coord3D* normal, bool) const
{
    if (normal != nullptr)
        *normal = {0.0f, 0.0f, 1.0f};
    return 0.0f;
}

Region2D TerrainLogic::getActiveBoundary() const
{
    // Without boundaries the region is as wide as a float allows, so a containment test against it
    // excludes no finite point.
    if (m_boundaries.empty())
        return {{-FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX}};
    Region3D extent;
    getExtent(extent);
    return {{extent.lo.x, extent.lo.y}, {extent.hi.x, extent.hi.y}};
}

// Builds a transform that faces `angle` and tilts with the surface under the position. The layer
// is chosen from the given z first, so an object on a deck follows the deck and not the ground
// below. Returns that layer for the caller.
int32_t TerrainLogic::alignOnTerrain(float angle, const Coord3D& position, bool stickToGround,
                                     Matrix3D& transform) const
{
    const int32_t layer = layerClosestToHeight(position);
    Coord3D n;
    const float height = getLayerHeight(position.x, position.y, layer, &n, true);
    const float c = GameMath::cos(angle);
    const float s = GameMath::sin(angle);
    Vector3 xAxis(c, s, 0.0f);
    // Picks z so that the heading is at right angles to the normal. With angle 0 and normal (-0.6,
    // 0, 0.8), z is 0.6 / 0.8 = 0.75, which normalizes to (0.8, 0, 0.6). A zero n.z would divide
    // by zero, so the heading stays level then.
    if (n.z != 0.0f)
        xAxis.Z = -(n.x * c + n.y * s) / n.z;
    xAxis.Normalize();
    const Vector3 normal(n.x, n.y, n.z);
    // Normal times heading, in this order, gives the left-hand side; swapping them would mirror
    // the object.
    Vector3 yAxis = Vector3::Cross_Product(normal, xAxis);
    yAxis.Normalize();
    float z = position.z;
    // Off the ground layer the object sits 2.5 above the surface. Without stickToGround the
    // caller's z is kept and just the tilt is applied.
    if (stickToGround)
        z = layer == LAYER_GROUND ? height : height + 2.5f;
    // The rows hold x, y and z; the axes are the columns, with the position in the fourth.
    transform = Matrix3D(Vector4(xAxis.X, yAxis.X, normal.X, position.x),
                         Vector4(xAxis.Y, yAxis.Y, normal.Y, position.y), Vector4(xAxis.Z, yAxis.Z, normal.Z, z));
    return layer;
}

void TerrainLogic::findClosestEdgePoint(Coord3D* out, const Coord3D& position) const
{
    Region3D extent;
    getExtent(extent);
    // The order is low y, high x, high y, low x, and the switch below relies on it. In an extent
    // from 0 to 100, the point (90, 50) gives 50, 10, 50, 90, so its x moves to 100. On a tie the
    // earlier edge wins.
    const float distances[4] = {std::fabs(position.y - extent.lo.y), std::fabs(position.x - extent.hi.x),
                                std::fabs(position.y - extent.hi.y), std::fabs(position.x - extent.lo.x)};
    int32_t edge = 0;
    for (int32_t i = 1; i < 4; ++i)
        if (distances[i] < distances[edge])
            edge = i;
    *out = position;
    switch (edge) {
    case 0: out->y = extent.lo.y; break;
    case 1: out->x = extent.hi.x; break;
    case 2: out->y = extent.hi.y; break;
    default: out->x = extent.lo.x; break;
    }
    out->z = getGroundHeight(out->x, out->y);
}

// Replaces both x and y, so the result is a corner of the extent, where findClosestEdgePoint moves
// a single coordinate.
void TerrainLogic::findFarthestEdgePoint(Coord3D* out, const Coord3D& position) const
{
    Region3D extent;
    getExtent(extent);
    *out = position;
    out->x = position.x < (extent.hi.x - extent.lo.x) * 0.5f ? extent.hi.x : extent.lo.x;
    out->y = position.y < (extent.hi.y - extent.lo.y) * 0.5f ? extent.hi.y : extent.lo.y;
    out->z = getGroundHeight(out->x, out->y);
}

// Switches the map to another boundary and rebuilds what depends on its size: shroud, partition,
// ghost data, obstacles and off-map flags. The order is strict: state is saved and objects are
// taken out under the old extent, then the partition is reset, then objects and state go back in.
// An index out of range, the current one, or a boundary with a zero side changes nothing.
void TerrainLogic::setActiveBoundary(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_boundaries.size()) || index == m_activeBoundary)
        return;
    const ICoord2D& boundary = m_boundaries[static_cast<std::size_t>(index)];
    if (boundary.x == 0 || boundary.y == 0)
        return;
    // The radar steps (objects out of and back into the radar, its new extent) wait for the radar.
    if (ThePartitionManager != nullptr)
        ThePartitionManager->storeShroudSnapshot();
    m_activeBoundary = index;
    if (TheGhostObjectManager != nullptr)
        TheGhostObjectManager->releaseAllPartitionData();
    // Objects leave the partition before resetForExtent, while the old layout they were entered in
    // still stands.
    if (TheGameLogic != nullptr && ThePartitionManager != nullptr)
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            ThePartitionManager->removeObject(*object);
    // Read after the index has changed, so that the new boundary's extent is used from here on.
    Region3D extent;
    getExtent(extent);
    if (ThePartitionManager != nullptr) {
        ThePartitionManager->resetForExtent(extent);
        ThePartitionManager->restoreShroudSnapshot(false);
    }
    if (TheGhostObjectManager != nullptr)
        TheGhostObjectManager->setUpdatingMapBoundary(true);
    if (TheGameLogic != nullptr)
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            if (ThePartitionManager != nullptr)
                ThePartitionManager->addObject(*object);
            if (Pathfinder* finder = pathfinder())
                finder->updateObstacleForObject(*object, true);
            const Coord3D* p = object->getPosition();
            // The comparison is strict, so an object exactly on the boundary line counts as off
            // the map.
            object->setOffMap(!(p->x > extent.lo.x && p->x < extent.hi.x && p->y > extent.lo.y && p->y < extent.hi.y));
        }
    // The second half of the restore waits until the objects are back in the partition; the first
    // half ran before they were added.
    if (ThePartitionManager != nullptr)
        ThePartitionManager->restoreShroudSnapshot(true);
    if (TheGhostObjectManager != nullptr) {
        TheGhostObjectManager->restoreAllPartitionData();
        TheGhostObjectManager->setUpdatingMapBoundary(false);
    }
    toClient([](TerrainClient& client) { client.refitCamera(); });
}

// Picks the surface with the smallest vertical distance to the position, above or below it. The
// comparisons are strict, so on a tie the ground beats the wall, the wall beats a bridge, and an
// earlier bridge beats a later one.
int32_t TerrainLogic::layerClosestToHeight(const Coord3D& position) const
{
    float d = std::fabs(position.z - getGroundHeight(position.x, position.y));
    int32_t layer = LAYER_GROUND;
    const float wall = wallHeight();
    // The wall is considered once the position is more than half the wall's height away from the
    // ground. On a wall 20 high over ground 0, z = 18 passes with 18 > 10 and then wins with a
    // distance of 2.
    if (d > wall * 0.5f && onWall(position)) {
        const float e = std::fabs(position.z - wall);
        if (d > e) {
            layer = LAYER_WALL;
            d = e;
        }
    }
    for (const Bridge* bridge = m_bridges; bridge != nullptr; bridge = bridge->getNext()) {
        if (!bridge->isPointOnBridge(position))
            continue;
        const float e = std::fabs(position.z - bridge->getDeckHeight(position, nullptr));
        if (d > e) {
            layer = bridge->getLayer();
            d = e;
        }
    }
    return layer;
}

// Gives two points on the deck's centre line, half a deck width in from either end. With a width
// of 40 and ends at x = 0 and x = 200 they lie at 20 and 180. If the object has no bridge, both
// are its own position.
void TerrainLogic::getBridgeAttackPoints(const Object& bridgeObject, Coord3D& first, Coord3D& second) const
{
    const Bridge* bridge = findBridgeOfObject(&bridgeObject);
    if (bridge == nullptr) {
        first = second = *bridgeObject.getPosition();
        return;
    }
    const BridgeInfo& info = bridge->getInfo();
    const float wx = info.fromRight.x - info.fromLeft.x;
    const float wy = info.fromRight.y - info.fromLeft.y;
    const float wz = info.fromRight.z - info.fromLeft.z;
    const float halfWidth = GameMath::sqrt(wx * wx + wy * wy + wz * wz) * 0.5f;
    Coord3D d{info.to.x - info.from.x, info.to.y - info.from.y, info.to.z - info.from.z};
    const float length = GameMath::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // When both ends coincide, d stays zero and the points are the ends themselves, instead of a
    // division by zero.
    if (length > 0.0f)
        d = {d.x / length, d.y / length, d.z / length};
    first = {info.from.x + halfWidth * d.x, info.from.y + halfWidth * d.y, info.from.z + halfWidth * d.z};
    second = {info.to.x - halfWidth * d.x, info.to.y - halfWidth * d.y, info.to.z - halfWidth * d.z};
}

// Like layerClosestToHeight, but a wall or deck must lie at or below the position. At z = 12 over
// ground 0 with a deck at 15, this gives the ground, while the other picks the deck as 3 is less
// than 12.
int32_t TerrainLogic::chooseLayerAtDestination(const Coord3D& position, bool ignoreBrokenBridges) const
{
    float d = position.z - getGroundHeight(position.x, position.y);
    int32_t layer = LAYER_GROUND;
    const float wall = wallHeight();
    if (d > wall * 0.5f && onWall(position)) {
        const float e = position.z - wall;
        if (e >= 0.0f && std::fabs(d) > std::fabs(e)) {
            layer = LAYER_WALL;
            d = e;
        }
    }
    for (const Bridge* bridge = m_bridges; bridge != nullptr; bridge = bridge->getNext()) {
        if (!bridge->isPointOnBridge(position))
            continue;
        // Rubble is skipped on request, so a destination above a destroyed bridge falls through to
        // what remains beneath it.
        if (ignoreBrokenBridges && bridge->getInfo().curDamageState == BODY_RUBBLE)
            continue;
        const float e = position.z - bridge->getDeckHeight(position, nullptr);
        if (e >= 0.0f && std::fabs(d) > std::fabs(e)) {
            layer = bridge->getLayer();
            d = e;
        }
    }
    return layer;
}

// --- Water.

bool TerrainLogic::gridHeightAt(float x, float y, float& height) const
{
    if (!m_waterGridEnabled || m_waterGrid == nullptr)
        return false;
    // Into the grid's own frame: translate, then turn back by its angle.
    const float dx = x - m_waterGrid->xPosition;
    const float dy = y - m_waterGrid->yPosition;
    const float c = GameMath::cos(-m_waterGrid->angle);
    const float s = GameMath::sin(-m_waterGrid->angle);
    const float gx = dx * c - dy * s;
    const float gy = dx * s + dy * c;
    const float sizeX = static_cast<float>(m_waterGrid->xGridCells) * m_waterGrid->gridSize;
    const float sizeY = static_cast<float>(m_waterGrid->yGridCells) * m_waterGrid->gridSize;
    // The grid's edges count as inside. On failure `height` is left as the caller set it.
    if (gx < 0.0f || gy < 0.0f || gx > sizeX || gy > sizeY)
        return false;
    height = m_waterGridHeight;
    return true;
}

// Finds the highest water at the point. On equal levels a later trigger replaces an earlier one,
// and the grid beats them both: areas at 5 and 8 give the one at 8, while a grid also at 8 gives
// the grid.
const WaterHandle* TerrainLogic::getWaterHandle(float x, float y) const
{
    // Triggers are tested in whole units, so the point is rounded to the nearest one first.
    const ICoord3D point{static_cast<int32_t>(std::floor(x + 0.5f)), static_cast<int32_t>(std::floor(y + 0.5f)), 0};
    float best = 0.0f;
    const WaterHandle* handle = nullptr;
    for (const PolygonTrigger* t = PolygonTrigger::getFirstPolygonTrigger(); t != nullptr; t = t->getNext()) {
        if (!t->isWaterArea() || !t->containsPoint(point))
            continue;
        // A water area's level is the z of its first point; setWaterHeight keeps all points at one
        // level.
        const float level = static_cast<float>(t->getPoint(0)->z);
        if (level >= best) {
            best = level;
            handle = t->getWaterHandle();
        }
    }
    float grid = 0.0f;
    if (gridHeightAt(x, y, grid) && grid >= best)
        return waterGridHandle();
    return handle;
}

const WaterHandle* TerrainLogic::getWaterHandleByName(const AsciiString& name) const
{
    if (name == "Water Grid")
        return waterGridHandle();
    for (const PolygonTrigger* t = PolygonTrigger::getFirstPolygonTrigger(); t != nullptr; t = t->getNext())
        if (t->isWaterArea() && t->getTriggerName() == name)
            return t->getWaterHandle();
    return nullptr;
}

// Covers trigger water alone. The grid's level depends on the grid being enabled and on the point,
// so isUnderwater asks gridHeightAt for it.
float TerrainLogic::getWaterHeight(const WaterHandle* handle) const
{
    if (handle == nullptr || handle == waterGridHandle() || handle->polygon == nullptr ||
        handle->polygon->getNumPoints() == 0)
        return 0.0f;
    return static_cast<float>(handle->polygon->getPoint(0)->z);
}

bool TerrainLogic::isUnderwater(float x, float y, float* waterZ, float* groundZ) const
{
    const WaterHandle* handle = getWaterHandle(x, y);
    const float ground = getGroundHeight(x, y);
    // With no water here waterZ is not written, so callers must look at the result before reading
    // it. The ground height is delivered either way.
    if (handle == nullptr) {
        if (groundZ != nullptr)
            *groundZ = ground;
        return false;
    }
    float water = 0.0f;
    if (handle == waterGridHandle())
        gridHeightAt(x, y, water);
    else
        water = getWaterHeight(handle);
    if (waterZ != nullptr)
        *waterZ = water;
    if (groundZ != nullptr)
        *groundZ = ground;
    // Water level with the ground does not cover it.
    return water > ground;
}

void TerrainLogic::getWaterExtent(const WaterHandle* handle, Region3D& region) const
{
    Region3D extent;
    getExtent(extent);
    // Starts x and y inside out, low above high, so the first point grown sets both sides. With an
    // extent from 0 to 1000, lo starts at 100999.9 and hi at -99999.9. A null handle or one
    // without a polygon leaves it that way.
    region.lo.x = extent.hi.x + 99999.9f;
    region.lo.y = extent.hi.y + 99999.9f;
    region.hi.x = extent.lo.x - 99999.9f;
    region.hi.y = extent.lo.y - 99999.9f;
    const auto grow = [&region](float x, float y, float z, bool withZ) {
        region.lo.x = std::min(region.lo.x, x);
        region.lo.y = std::min(region.lo.y, y);
        region.hi.x = std::max(region.hi.x, x);
        region.hi.y = std::max(region.hi.y, y);
        if (withZ) {
            region.lo.z = std::min(region.lo.z, z);
            region.hi.z = std::max(region.hi.z, z);
        }
    };
    if (handle == waterGridHandle()) {
        if (m_waterGrid == nullptr)
            return;
        const float sizeX = static_cast<float>(m_waterGrid->xGridCells) * m_waterGrid->gridSize;
        const float sizeY = static_cast<float>(m_waterGrid->yGridCells) * m_waterGrid->gridSize;
        const float c = GameMath::cos(m_waterGrid->angle);
        const float s = GameMath::sin(m_waterGrid->angle);
        // Turns the four corners by the grid's angle into the map, the reverse of gridHeightAt,
        // and takes the upright box around them.
        for (const auto& [gx, gy] : {std::pair{0.0f, 0.0f}, {sizeX, 0.0f}, {sizeX, sizeY}, {0.0f, sizeY}})
            grow(m_waterGrid->xPosition + gx * c - gy * s, m_waterGrid->yPosition + gx * s + gy * c, m_waterGridHeight,
                 true);
        return;
    }
    if (handle == nullptr || handle->polygon == nullptr)
        return;
    for (int32_t i = 0; i < handle->polygon->getNumPoints(); ++i) {
        const ICoord3D* p = handle->polygon->getPoint(i);
        grow(static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(p->z), true);
    }
}

// Sets the level first, then updates paths, then does damage, because the drowning test below must
// see the new water. A null handle is ignored.
void TerrainLogic::setWaterHeight(const WaterHandle* handle, float height, float damageAmount, bool forcePathfindUpdate)
{
    if (handle == nullptr)
        return;
    float oldHeight;
    float newHeight;
    if (handle == waterGridHandle()) {
        oldHeight = m_waterGridHeight;
        m_waterGridHeight = height;
        newHeight = height;
    } else {
        oldHeight = getWaterHeight(handle);
        PolygonTrigger* polygon = handle->polygon;
        const int32_t level = static_cast<int32_t>(height); // polygon points are whole units
        for (int32_t i = 0; i < polygon->getNumPoints(); ++i) {
            ICoord3D point = *polygon->getPoint(i);
            point.z = level;
            polygon->setPoint(point, i);
        }
        // Read back because the cast drops the fraction: going from 7.2 to 7.9 stores 7 both
        // times, so it counts as no change. The grid keeps the full float.
        newHeight = getWaterHeight(handle);
    }
    Region3D region;
    getWaterExtent(handle, region);
    // Reclassifying covers the whole map, so it is skipped while the stored level stays the same,
    // unless the caller insists.
    if (forcePathfindUpdate || newHeight != oldHeight)
        if (Pathfinder* finder = pathfinder())
            finder->classifyMap();
    // Falling or unchanged water does no damage, whatever amount was passed.
    if (damageAmount > 0.0f && newHeight > oldHeight && ThePartitionManager != nullptr) {
        const Coord3D centre{(region.lo.x + region.hi.x) * 0.5f, (region.lo.y + region.hi.y) * 0.5f, 0.0f};
        const float dx = region.hi.x - region.lo.x;
        const float dy = region.hi.y - region.lo.y;
        // The full diagonal is twice what is needed to reach the corners from the centre, so the
        // search covers the region with room to spare; isUnderwater then sorts out the dry
        // objects.
        const float radius = GameMath::sqrt(dx * dx + dy * dy);
        SimpleObjectIterator* objects =
            ThePartitionManager->iterateObjectsNearPosition(centre, radius, FROM_CENTER_2D, nullptr, ITER_FASTEST);
        if (objects != nullptr) {
            for (Object* object = objects->first(); object != nullptr; object = objects->next()) {
                const Coord3D* p = object->getPosition();
                if (isUnderwater(p->x, p->y, nullptr, nullptr))
                    applyDrowningDamage(*object, damageAmount);
            }
            // The iterator belongs to the caller and must be freed here.
            delete objects;
        }
    }
}

void TerrainLogic::applyDrowningDamage(Object& object, float amount)
{
    // Water damage has no source: the rising water kills with the normal death.
    DamageInfo damage;
    damage.in.damageType = DAMAGE_WATER;
    damage.in.deathType = DEATH_NORMAL;
    damage.in.amount = amount;
    object.attemptDamage(damage);
}

// Queues a gradual change that update carries out. A new change for the same water replaces the
// old one and starts from the present level.
void TerrainLogic::changeWaterHeightOverTime(const WaterHandle* handle, float finalHeight, float seconds,
                                             float damageAmount)
{
    if (handle == nullptr)
        return;
    if (seconds <= 0.0f) {
        // A change over no time is a change at once (a per-frame step would divide by zero).
        setWaterHeight(handle, finalHeight, damageAmount, true);
        return;
    }
    for (int32_t i = 0; i < m_numWaterChanges; ++i)
        if (m_waterChanges[i].waterHandle == handle) {
            // The last entry fills the gap. This frees a slot, so replacing a change works even
            // when the table was full.
            m_waterChanges[i] = m_waterChanges[m_numWaterChanges - 1];
            --m_numWaterChanges;
            break;
        }
    // With the table full and no entry to replace, the request is dropped and the water stays as
    // it is.
    if (m_numWaterChanges >= MAX_DYNAMIC_WATER)
        return;
    WaterChange& change = m_waterChanges[m_numWaterChanges++];
    change.waterHandle = handle;
    change.currentHeight = getWaterHeight(handle);
    change.targetHeight = finalHeight;
    // Spreads the difference evenly over the frames: from 10 to 40 in 3 seconds is 30 / (3 *
    // LOGIC_FRAMES_PER_SECOND) per frame, and negative when the water falls.
    change.changePerFrame = (finalHeight - change.currentHeight) / (seconds * LOGIC_FRAMES_PER_SECOND);
    change.damageAmount = damageAmount;
}

// Closes the gap by shifting and so keeps the order of the rest; update depends on that while it
// walks the table. The index must name a live entry.
void TerrainLogic::removeWaterChange(int32_t index)
{
    for (int32_t i = index; i + 1 < m_numWaterChanges; ++i)
        m_waterChanges[i] = m_waterChanges[i + 1];
    --m_numWaterChanges;
}

void TerrainLogic::update()
{
    m_bridgeDamageStatesChanged = false;
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // Walks backward, so a removal shifts just the entries that were already handled and none is
    // skipped or stepped twice.
    for (int32_t i = m_numWaterChanges - 1; i >= 0; --i) {
        WaterChange& change = m_waterChanges[i];
        const float next = change.currentHeight + change.changePerFrame;
        const bool rising = change.changePerFrame > 0.0f;
        // A step of 0 gives false here, since next already equals the target, and the change ends
        // at once.
        const bool notThere = rising ? next < change.targetHeight : next > change.targetHeight;
        if (notThere) {
            // Keeps the fraction that polygon points lose. At 0.25 a frame from 10, the polygon
            // shows 10 for three frames and 11 on the fourth; reading the level back from it would
            // stay at 10 for good.
            change.currentHeight = next;
            // Damage is offered on one frame in each second, so the amount works per second and
            // not per frame.
            const float damage = frame % LOGIC_FRAMES_PER_SECOND == 0 ? change.damageAmount : 0.0f;
            setWaterHeight(change.waterHandle, next, damage, false);
        } else {
            // A copy is needed because `change` refers to a slot that the removal overwrites or
            // gives up.
            const WaterChange last = change;
            removeWaterChange(i);
            // Ends on the exact target rather than on the last step, so there is no overshoot, and
            // forces the paths to be classified for the final level.
            setWaterHeight(last.waterHandle, last.targetHeight, last.damageAmount, true);
        }
    }
}

// Turns the grid on or off and picks the first setting whose map name matches the loaded map.
// Enabled without a match, m_waterGrid stays null and gridHeightAt reports no grid.
void TerrainLogic::enableWaterGrid(bool enable)
{
    m_waterGridEnabled = enable;
    m_waterGrid = nullptr;
    if (!enable) {
        toClient([](TerrainClient& client) { client.enableWaterGrid(false); });
        return;
    }
    const GlobalData* global = TheWritableGlobalData;
    if (global == nullptr)
        return;
    for (const WaterGridSetting& setting : global->vertexWater) {
        if (!sameMapName(setting.availableMaps, m_sourceFilename))
            continue;
        // Points into the global settings list, so that list must not be rebuilt while the grid is
        // in use.
        m_waterGrid = &setting;
        // The grid is a surface at its placed rest height; its animation stays in the client.
        m_waterGridHeight = setting.zPosition;
        // The client request may run later, so it carries its own copy instead of the pointer.
        const WaterGridSetting copy = setting;
        toClient([copy](TerrainClient& client) {
            client.setWaterGrid(copy);
            client.enableWaterGrid(true);
        });
        return;
    }
}

// --- Shaping.

void TerrainLogic::flattenTerrain(const Object& object)
{
    const GeometryInfo& geometry = object.getGeometryInfo();
    if (geometry.getIsSmall())
        return;
    const Coord3D* position = object.getPosition();
    const float major = geometry.getMajorRadius();
    std::vector<ICoord2D> points;
    float sum = 0.0f;
    // Grid points lie 10 units apart; rounding outward takes in each one that the major radius can
    // reach.
    const int32_t x0 = static_cast<int32_t>(std::floor((position->x - major) / 10.0f));
    const int32_t x1 = static_cast<int32_t>(std::ceil((position->x + major) / 10.0f));
    const int32_t y0 = static_cast<int32_t>(std::floor((position->y - major) / 10.0f));
    const int32_t y1 = static_cast<int32_t>(std::ceil((position->y + major) / 10.0f));
    const bool box = geometry.getGeomType() == GEOMETRY_BOX;
    const float c = GameMath::cos(object.getOrientation());
    const float s = GameMath::sin(object.getOrientation());
    for (int32_t j = y0; j <= y1; ++j)
        for (int32_t i = x0; i <= x1; ++i) {
            const float dx = static_cast<float>(i) * 10.0f - position->x;
            const float dy = static_cast<float>(j) * 10.0f - position->y;
            bool inside;
            if (box) {
                // Turns the offset into the box's own axes, so a rotated building is tested
                // against its true outline.
                const float along = dx * c + dy * s;
                const float across = -dx * s + dy * c;
                inside = std::fabs(along) <= major && std::fabs(across) <= geometry.getMinorRadius();
            } else {
                inside = dx * dx + dy * dy < major * major;
            }
            if (!inside)
                continue;
            points.push_back({i, j});
            sum += getGroundHeight(static_cast<float>(i) * 10.0f, static_cast<float>(j) * 10.0f);
        }
    if (points.empty())
        return;
    // Turns the average into a raw level and rounds it: 6.5 / 0.625 = 10.4 gives 10. For a box
    // with its centre at height 6, 9.6 rounds down to 9, and the lower of the two is used.
    int32_t level = static_cast<int32_t>(std::floor(sum / static_cast<float>(points.size()) / 0.625f + 0.5f));
    if (box)
        level = std::min(level, static_cast<int32_t>(std::floor(getGroundHeight(position->x, position->y) / 0.625f)));
    // Handles the neighbours of each point too, so the level ground reaches one grid step past the
    // footprint.
    for (const ICoord2D& point : points)
        for (int32_t dj = -1; dj <= 1; ++dj)
            for (int32_t di = -1; di <= 1; ++di)
                lowerRawHeight(point.x + di, point.y + dj, level);
}

// Lowers the ground in a cone, deepest at the object's centre and fading to nothing at its major
// radius.
void TerrainLogic::createCraterInTerrain(const Object& object)
{
    const GeometryInfo& geometry = object.getGeometryInfo();
    const float radius = geometry.getMajorRadius();
    if (geometry.getIsSmall() || radius <= 0.0f)
        return;
    const Coord3D* position = object.getPosition();
    const int32_t x0 = static_cast<int32_t>(std::floor((position->x - radius) / 10.0f));
    const int32_t x1 = static_cast<int32_t>(std::ceil((position->x + radius) / 10.0f));
    const int32_t y0 = static_cast<int32_t>(std::floor((position->y - radius) / 10.0f));
    const int32_t y1 = static_cast<int32_t>(std::ceil((position->y + radius) / 10.0f));
    for (int32_t j = y0; j <= y1; ++j)
        for (int32_t i = x0; i <= x1; ++i) {
            const float dx = static_cast<float>(i) * 10.0f - position->x;
            const float dy = static_cast<float>(j) * 10.0f - position->y;
            const float distance = GameMath::sqrt(dx * dx + dy * dy);
            if (distance >= radius)
                continue;
            int32_t current;
            // Points without a raw height are passed over.
            if (!getRawHeight(i, j, current))
                continue;
            // Comes to radius - distance in raw steps. With radius 20 and distance 5 a raw height
            // of 100 drops by 15 to 85, while one of 10 would reach -5 and is held at 1.
            const float depth = (1.0f - distance / radius) * radius;
            const int32_t lowered = static_cast<int32_t>(static_cast<float>(current) - depth);
            lowerRawHeight(i, j, std::max(lowered, 1));
        }
}

// --- Save.

void TerrainLogic::xfer(Xfer& xfer)
{
    XferVersion version = 2;
    xfer.xferVersion(version, 2);
    int32_t active = m_activeBoundary;
    xfer.xferInt(active);
    // Goes through the setter so that partition, shroud and off-map flags follow; assigning the
    // index would leave them on the old extent.
    if (xfer.mode() == XFER_MODE_LOAD)
        setActiveBoundary(active);
    if (version < 2)
        return;
    int32_t count = m_numWaterChanges;
    xfer.xferInt(count);
    // Checked before the loop, because a larger count would write past the fixed table.
    if (count < 0 || count > MAX_DYNAMIC_WATER)
        throw SAVE_CODE_INVALID_DATA;
    for (int32_t i = 0; i < count; ++i) {
        WaterChange& change = m_waterChanges[i];
        // The water grid has no trigger: it is saved as id -1, so its change loads again.
        int32_t id = WATER_GRID_SAVE_ID;
        if (xfer.mode() != XFER_MODE_LOAD && change.waterHandle != waterGridHandle())
            id = change.waterHandle->polygon->getID();
        xfer.xferInt(id);
        if (xfer.mode() == XFER_MODE_LOAD) {
            if (id == WATER_GRID_SAVE_ID) {
                change.waterHandle = waterGridHandle();
            } else {
                const PolygonTrigger* trigger = PolygonTrigger::getPolygonTriggerByID(id);
                // A change whose water no longer exists makes the load fail instead of leaving a
                // null handle for update to follow.
                if (trigger == nullptr || trigger->getWaterHandle() == nullptr)
                    throw SAVE_CODE_INVALID_DATA;
                change.waterHandle = trigger->getWaterHandle();
            }
        }
        xfer.xferReal(change.changePerFrame);
        xfer.xferReal(change.targetHeight);
        xfer.xferReal(change.damageAmount);
        xfer.xferReal(change.currentHeight);
    }
    // Set once all entries are read; when saving it is the same number.
    m_numWaterChanges = count;
}
