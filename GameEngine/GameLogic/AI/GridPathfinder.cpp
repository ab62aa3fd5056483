/*
 * Keeps the cell grid that ground movement is planned on: ground cells typed from terrain, bridge
 * and wall-top layers above them, and obstacles painted by objects. newMap sizes the grid,
 * classifies terrain and layers, paints the existing objects and then computes zones; each step
 * reads what the one before left. Later changes come through updateObstacleForObject and
 * changeBridgeState, which retype the affected cells and mark the zones dirty where needed. Cells
 * keep their extra records in the shared m_pool, so they are reset before their storage is
 * dropped.
 */
#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

using LogicHelpers::kindOf;

// Without terrain logic the whole map counts as dry.
bool isUnderwaterAt(float x, float y)
{
    return TheTerrainLogic != nullptr && TheTerrainLogic->isUnderwater(x, y, nullptr, nullptr);
}

// The 2D box of an object's geometry at its position and facing.
Region2D geometryBounds(const Object& object)
{
    const GeometryInfo& geometry = object.getGeometryInfo();
    const Coord3D& pos = *object.getPosition();
    float halfX = geometry.getMajorRadius();
    float halfY = geometry.getMajorRadius();
    if (geometry.getGeomType() == GEOMETRY_BOX) {
        // A turned box needs the extent of both its sides along each axis. With radii 20 and 10 at
        // 90 degrees halfX is 10 and halfY is 20. Other shapes use the major radius both ways,
        // whatever their facing.
        const float c = std::fabs(GameMath::cos(object.getOrientation()));
        const float s = std::fabs(GameMath::sin(object.getOrientation()));
        halfX = geometry.getMajorRadius() * c + geometry.getMinorRadius() * s;
        halfY = geometry.getMajorRadius() * s + geometry.getMinorRadius() * c;
    }
    return {{pos.x - halfX, pos.y - halfY}, {pos.x + halfX, pos.y + halfY}};
}

// Whether (x, y) lies in the piece's rectangle (its own axes; a sphere or cylinder uses the major
// radius both ways).
bool insideWallPiece(const Object& piece, float x, float y)
{
    const GeometryInfo& geometry = piece.getGeometryInfo();
    const Coord3D& pos = *piece.getPosition();
    // Turning the offset by the negative facing brings the point into the piece's own axes, where
    // the test is a plain comparison. Points exactly on the edge count as inside.
    const float c = GameMath::cos(-piece.getOrientation());
    const float s = GameMath::sin(-piece.getOrientation());
    const float dx = x - pos.x;
    const float dy = y - pos.y;
    const float localX = dx * c - dy * s;
    const float localY = dx * s + dy * c;
    const float minor = geometry.getGeomType() == GEOMETRY_BOX ? geometry.getMinorRadius() : geometry.getMajorRadius();
    return std::fabs(localX) <= geometry.getMajorRadius() && std::fabs(localY) <= minor;
}

// Resets a bridge or wall layer's cell to the layer and types it by how many of its corners
// (10x, 10y), (10x, 10y + 10), (10x + 10, 10y + 10), (10x + 10, 10y) lie on the layer's surface:
// all four CELL_CLEAR, one to three CELL_BRIDGE_IMPASSABLE, none CELL_IMPASSABLE.
template <typename OnSurface>
void classifyLayerCell(PathfindCell& cell, PathfindCellInfoPool& pool, int32_t layer, int32_t x, int32_t y,
                       const OnSurface& onSurface)
{
    const float wx = static_cast<float>(x) * PATHFIND_CELL_SIZE;
    const float wy = static_cast<float>(y) * PATHFIND_CELL_SIZE;
    const float corners[4][2] = {{wx, wy}, {wx, wy + 10.0f}, {wx + 10.0f, wy + 10.0f}, {wx + 10.0f, wy}};
    int32_t on = 0;
    for (const auto& corner : corners)
        on += onSurface(corner[0], corner[1]) ? 1 : 0;
    // Layers are classified again when a bridge breaks or is repaired, so each pass starts from a
    // reset cell and not from what the last one left.
    cell.reset(pool);
    cell.setLayer(layer);
    cell.setType(on == 4 ? CELL_CLEAR : on > 0 ? CELL_BRIDGE_IMPASSABLE : CELL_IMPASSABLE);
}

} // namespace

GridPathfinder* GridPathfinder::installed()
{
    // Null without TheAI, and also when the pathfinder in use is of another class, so callers have
    // to check the result.
    return TheAI != nullptr ? dynamic_cast<GridPathfinder*>(TheAI->getPathfinder()) : nullptr;
}

GridPathfinder::GridPathfinder()
{
    reset();
}

GridPathfinder::~GridPathfinder()
{
    reset();
}

PathfindCell* GridPathfinder::cellAtWorld(int32_t layer, const Coord3D& pos)
{
    return cellAt(layer, cellCoordinate(pos.x), cellCoordinate(pos.y));
}

bool GridPathfinder::worldToCell(const Coord3D& pos, ICoord2D* cell) const
{
    const int32_t x = cellCoordinate(pos.x);
    const int32_t y = cellCoordinate(pos.y);
    // The inner max keeps the upper bound from falling below the lower one on an empty extent (0
    // to -1), which std::clamp does not allow. The result is true when the position had to be
    // moved: x = -25 lies in cell -3, is clamped to 0 and returns true.
    cell->x = std::clamp(x, m_extent.lo.x, std::max(m_extent.lo.x, m_extent.hi.x));
    cell->y = std::clamp(y, m_extent.lo.y, std::max(m_extent.lo.y, m_extent.hi.y));
    return cell->x != x || cell->y != y;
}

void GridPathfinder::markZonesDirty()
{
    // Without game logic the change is stamped with frame 0. The callback is optional and runs
    // after the zones have been marked.
    m_zones.markZonesDirty(TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0);
    if (m_zonesDirty)
        m_zonesDirty();
}

void GridPathfinder::reset()
{
    // The cells are reset while the pool still holds their records; clearing the map first would
    // lose track of them.
    for (PathfindCell& cell : m_map)
        cell.reset(m_pool);
    m_map.clear();
    m_columnHeight = 0;
    // The pool's unit cells were given a pointer into m_map, so that pointer is taken back as soon
    // as the map is emptied.
    m_pool.unitCells().serve(nullptr, 0, 0);
    for (PathfindLayer& layer : m_layers)
        layer.reset(m_pool);
    m_pool.releaseAll();
    // High below low is the empty extent: loops over the cells run zero times and nothing lies
    // inside it.
    m_extent = {{0, 0}, {-1, -1}};
    m_mapReady = false;
    m_wallPieces.fill(INVALID_ID);
    m_numWallPieces = 0;
    m_wallHeight = TheAI != nullptr ? TheAI->getAiData().wallHeight : 0.0f;
    m_ignoreObstacleID = INVALID_ID;
    m_queue.fill(INVALID_ID);
    m_queueHead = 0;
    m_queueTail = 0;
    m_moveAsideDepth = 0;
    resetSearchState();
}

void GridPathfinder::newMap()
{
    m_wallHeight = TheAI != nullptr ? TheAI->getAiData().wallHeight : 0.0f;
    int32_t highX = 0;
    int32_t highY = 0;
    // The grid covers the largest boundary on each axis. Boundaries of 200 x 100 and 150 x 180
    // give cells 0..199 by 0..179; without a height map both sides stay 0 and the grid is empty.
    if (m_heightMap != nullptr)
        for (const ICoord2D& boundary : m_heightMap->getAllBoundaries()) {
            highX = std::max(highX, boundary.x);
            highY = std::max(highY, boundary.y);
        }
    // Boundaries are in cells already: the world extent is 10 x boundary, one cell per 10 units.
    if (highX > MAX_GRID_SIDE || highY > MAX_GRID_SIDE)
        throw ERROR_CORRUPT_FILE;
    const IRegion2D extent{{0, 0}, {highX - 1, highY - 1}};
    // A map of the same size keeps its cells and layer grids, and classifyMap then retypes them in
    // place. Otherwise the old cells give back their records before assign overwrites them.
    if (m_map.empty() || extent.hi != m_extent.hi) {
        for (PathfindCell& cell : m_map)
            cell.reset(m_pool);
        m_extent = extent;
        m_columnHeight = extent.hi.y + 1;
        const int32_t columns = extent.hi.x + 1;
        m_map.assign(columns > 0 && m_columnHeight > 0
                         ? static_cast<std::size_t>(columns) * static_cast<std::size_t>(m_columnHeight)
                         : 0,
                     PathfindCell{});
        // Served after assign, since assign may move the storage the pool points into.
        m_pool.unitCells().serve(m_map.data(), m_map.size(), m_columnHeight);
        // Layer grids are clipped to the ground extent, so a new extent means building them again.
        for (int32_t i = 0; i < LAYER_WALL; ++i)
            if (!m_layers[static_cast<std::size_t>(i)].isUnused())
                buildBridgeGrid(m_layers[static_cast<std::size_t>(i)]);
        if (m_numWallPieces > 0) {
            m_layers[LAYER_WALL].setLayerNumber(LAYER_WALL);
            buildWallGrid();
        }
    }
    // Terrain comes before the objects: painting a footprint looks at the clear cells around it,
    // so their types must be in place.
    classifyMap();
    if (TheGameLogic != nullptr)
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            updateObstacleForObject(*object, true);
    m_activeExtent = m_extent;
    // Zones are computed last, from the finished cell types. m_mapReady is set only after that.
    m_zones.allocateBlocks(m_extent);
    m_zones.calculateZones(*this);
    m_mapReady = true;
}

void GridPathfinder::markNearCliff()
{
    for (int32_t y = m_extent.lo.y; y <= m_extent.hi.y; ++y)
        for (int32_t x = m_extent.lo.x; x <= m_extent.hi.x; ++x) {
            const PathfindCell* cell = groundCell(x, y);
            if ((cell->getType() & CELL_CLIFF) == 0)
                continue;
            // Flags the clear cells among the eight neighbours and changes no types. Since the
            // flags do not feed back into the test above, the scan order has no effect on the
            // result.
            for (int32_t j = y - 1; j <= y + 1; ++j)
                for (int32_t i = x - 1; i <= x + 1; ++i)
                    if (PathfindCell* near = groundCell(i, j); near != nullptr && near->getType() == CELL_CLEAR)
                        near->setNearCliff(true);
        }
}

void GridPathfinder::classifyMap()
{
    // Water is asked once per cell corner: two rows of corner answers slide up the map.
    const int32_t corners = m_extent.hi.x - m_extent.lo.x + 2;
    std::vector<uint8_t> below(static_cast<std::size_t>(std::max(corners, 0)));
    std::vector<uint8_t> above(below.size());
    const auto fillRow = [&](std::vector<uint8_t>& row, int32_t y) {
        for (int32_t i = 0; i < corners; ++i)
            row[static_cast<std::size_t>(i)] = isUnderwaterAt(
                static_cast<float>(m_extent.lo.x + i) * PATHFIND_CELL_SIZE, static_cast<float>(y) * PATHFIND_CELL_SIZE);
    };
    // The first lower corner row is filled here; the loop then fills just the upper row, and the
    // swap at its end makes that the next lower row. A row of 200 cells has 201 corners.
    if (corners > 0)
        fillRow(below, m_extent.lo.y);
    for (int32_t y = m_extent.lo.y; y <= m_extent.hi.y; ++y) {
        fillRow(above, y + 1);
        for (int32_t x = m_extent.lo.x; x <= m_extent.hi.x; ++x) {
            PathfindCell* cell = groundCell(x, y);
            cell->setNearCliff(false);
            const std::size_t i = static_cast<std::size_t>(x - m_extent.lo.x);
            PathfindCellType type = mapCliffStateAt(m_heightMap, static_cast<float>(x) * PATHFIND_CELL_SIZE,
                                                    static_cast<float>(y) * PATHFIND_CELL_SIZE)
                                        ? CELL_CLIFF
                                        : CELL_CLEAR;
            // Later tests win: one wet corner turns a cliff or clear cell into water, and a cell
            // that is already an obstacle stays one.
            if (below[i] != 0 || below[i + 1] != 0 || above[i] != 0 || above[i + 1] != 0)
                type = CELL_WATER;
            if (cell->getType() == CELL_OBSTACLE)
                type = CELL_OBSTACLE;
            cell->setType(type);
            cell->releaseInfo(m_pool);
        }
        below.swap(above);
    }
    // Cliffs are widened by one cell. The first pass flags the clear cells around them, the loop
    // turns those into cliffs, and the second pass flags the next ring. With a cliff at x = 10,
    // cells 9 and 11 become cliffs and 8 and 12 end up near a cliff.
    markNearCliff();
    for (PathfindCell& cell : m_map)
        if (cell.isNearCliff() && cell.getType() == CELL_CLEAR)
            cell.setType(cell.getObstacleID(m_pool) != INVALID_ID ? CELL_OBSTACLE : CELL_CLIFF);
    markNearCliff();
    // Layers follow the ground, because a bridge reads the ground types, links ground cells to
    // itself and may close the ground under a low deck.
    for (int32_t i = 0; i < LAYER_WALL; ++i)
        if (!m_layers[static_cast<std::size_t>(i)].isUnused())
            classifyBridgeLayer(m_layers[static_cast<std::size_t>(i)]);
    if (!m_layers[LAYER_WALL].isUnused())
        classifyWallLayer();
    markZonesDirty();
}

void GridPathfinder::allocateLayerGrid(PathfindLayer& layer, const Region2D& bounds)
{
    // floor(low / 10) - 1 up to ceil(high / 10) + 1, the high row and column left out.
    const int32_t lowX = std::max(m_extent.lo.x, cellCoordinate(bounds.lo.x) - 1);
    const int32_t lowY = std::max(m_extent.lo.y, cellCoordinate(bounds.lo.y) - 1);
    // Negating before and after turns the floor of cellCoordinate into a ceiling. Bounds from 103
    // to 147 give a low cell of 9 and an excluded high of 16, so the grid holds cells 9..15 if the
    // map reaches that far.
    const int32_t highX = std::min(m_extent.hi.x, -cellCoordinate(-bounds.hi.x) + 1);
    const int32_t highY = std::min(m_extent.hi.y, -cellCoordinate(-bounds.hi.y) + 1);
    layer.allocateGrid(m_pool, lowX, lowY, highX - lowX, highY - lowY);
}

void GridPathfinder::buildBridgeGrid(PathfindLayer& layer)
{
    // The old grid is freed even when the layer has no bridge any more, and such a layer is then
    // left without one.
    layer.freeGrid(m_pool);
    if (layer.getBridge() != nullptr)
        allocateLayerGrid(layer, layer.getBridge()->getBounds());
}

void GridPathfinder::classifyBridgeLayer(PathfindLayer& layer)
{
    const Bridge* bridge = layer.getBridge();
    if (bridge == nullptr) { // a deleted bridge's layer keeps its cells, closed
        if (layer.isDestroyed())
            markDestroyedLayer(layer);
        return;
    }
    // Cleared first, so a layer without a grid does not keep the ends of an earlier
    // classification.
    layer.setEnds({-1, -1}, {-1, -1});
    if (!layer.hasGrid())
        return;
    const int32_t number = layer.getLayerNumber();
    const int32_t lowX = layer.getLowX();
    const int32_t lowY = layer.getLowY();
    const int32_t highX = lowX + layer.getWidth();
    const int32_t highY = lowY + layer.getHeight();
    for (int32_t x = lowX; x < highX; ++x)
        for (int32_t y = lowY; y < highY; ++y) {
            PathfindCell* cell = layer.getRawCell(x, y);
            classifyLayerCell(*cell, m_pool, number, x, y, [bridge](float cx, float cy) {
                return bridge->isPointOnBridge({cx, cy, 0.0f});
            });
            const float wx = static_cast<float>(x) * PATHFIND_CELL_SIZE;
            const float wy = static_cast<float>(y) * PATHFIND_CELL_SIZE;
            const Region2D rect{{wx, wy}, {wx + 10.0f, wy + 10.0f}};
            PathfindCell* ground = groundCell(x, y);
            // The side of the bridge wins over the other tests: a cell touching it is closed even
            // where it also meets an end line or an approach.
            if (bridge->isRectOnSide(rect)) {
                cell->setType(CELL_BRIDGE_IMPASSABLE);
            } else {
                if (bridge->isRectOnEndLine(rect))
                    cell->setType(CELL_CLEAR);
                if (bridge->isRectOnApproach(rect)) {
                    // Approach cells are the way on and off. The link is set in both directions,
                    // deck cell to ground and ground cell to this layer, so a path can cross
                    // either way.
                    cell->setType(CELL_CLEAR);
                    cell->setConnectLayer(LAYER_GROUND);
                    if (ground != nullptr)
                        ground->setConnectLayer(number);
                }
            }
            // A deck less than 10 units above the ground closes the ground beneath it.
            if (cell->getType() == CELL_IMPASSABLE || cell->getConnectLayer() == LAYER_GROUND || ground == nullptr ||
                ground->getType() == CELL_OBSTACLE || TheTerrainLogic == nullptr)
                continue;
            const Coord3D centre{wx + 5.0f, wy + 5.0f, 0.0f};
            // Heights are compared at the cell's centre. With ground at 20 a deck at 28 closes the
            // ground cell, as 30 is above 28, while a deck at 30 leaves it open.
            if (TheTerrainLogic->getGroundHeight(centre.x, centre.y) + 10.0f > bridge->getDeckHeight(centre, nullptr))
                ground->setType(CELL_BRIDGE_IMPASSABLE);
        }
    const BridgeInfo& info = bridge->getInfo();
    const float dx = info.to.x - info.from.x;
    const float dy = info.to.y - info.from.y;
    const float dz = info.to.z - info.from.z;
    const float length = GameMath::sqrt(dx * dx + dy * dy + dz * dz);
    // A bridge of zero length gets a zero direction instead of a division by zero, and its ends
    // then stay at the two points.
    const float ux = length > 0.0f ? dx / length : 0.0f;
    const float uy = length > 0.0f ? dy / length : 0.0f;
    // The ends lie 7 units beyond the bridge, so they name cells in front of it. A flat bridge
    // from x = 100 to x = 200 gets 93 and 207, which are cells 9 and 20.
    layer.setEnds({cellCoordinate(info.from.x - 7.0f * ux), cellCoordinate(info.from.y - 7.0f * uy)},
                  {cellCoordinate(info.to.x + 7.0f * ux), cellCoordinate(info.to.y + 7.0f * uy)});
    // Comes last, because it finds the ground links through the connections set above and then
    // overwrites the deck types.
    if (layer.isDestroyed())
        markDestroyedLayer(layer);
}

void GridPathfinder::markDestroyedLayer(PathfindLayer& layer)
{
    for (int32_t x = layer.getLowX(); x < layer.getLowX() + layer.getWidth(); ++x)
        for (int32_t y = layer.getLowY(); y < layer.getLowY() + layer.getHeight(); ++y) {
            PathfindCell* cell = layer.getRawCell(x, y);
            // Just the linked ground cells are touched: they lose the way up to the deck. Ground
            // that was closed beneath a low deck keeps its type.
            if (cell->getConnectLayer() == LAYER_GROUND)
                if (PathfindCell* ground = groundCell(x, y))
                    ground->setConnectLayer(0);
            cell->setType(CELL_BRIDGE_IMPASSABLE);
        }
}

int32_t GridPathfinder::addBridge(const Bridge* bridge)
{
    // Layer 15 is the wall tops: a bridge never takes it and, past layer 14, shares the ground.
    for (int32_t i = LAYER_TOP; i < LAYER_WALL; ++i) {
        PathfindLayer& layer = m_layers[static_cast<std::size_t>(i)];
        // Only the first unused layer is tried; if setBridge refuses it the answer is the ground,
        // and the later layers are not looked at.
        if (layer.isUnused())
            return layer.setBridge(bridge, i) ? i : LAYER_GROUND;
    }
    return LAYER_GROUND;
}

void GridPathfinder::changeBridgeState(int32_t layerNumber, bool repaired)
{
    if (layerNumber < LAYER_TOP || layerNumber > LAYER_LAST)
        return;
    PathfindLayer& layer = m_layers[static_cast<std::size_t>(layerNumber)];
    // Nothing to do when the layer is already in the wanted state, for example a repair of an
    // intact bridge; this spares the reclassification and the new zones.
    if (layer.isDestroyed() == !repaired)
        return;
    // The flag is set before the classification, which reads it to decide whether the layer ends
    // up closed.
    layer.setDestroyedFlag(!repaired);
    if (layerNumber == LAYER_WALL)
        classifyWallLayer();
    else
        classifyBridgeLayer(layer);
    markZonesDirty();
}

void GridPathfinder::updateLayer(Object& object, int32_t layer)
{
    // An object stays on a layer only while the terrain says it still meets that bridge layer;
    // otherwise it drops to the ground. It is not moved to a third layer here.
    const bool stays = layer != LAYER_GROUND && TheTerrainLogic != nullptr &&
                       TheTerrainLogic->objectInteractsWithBridgeLayer(object, layer, true);
    object.setLayer(stays ? layer : LAYER_GROUND);
}

void GridPathfinder::removeBridge(const Bridge* bridge)
{
    for (int32_t i = LAYER_TOP; i < LAYER_WALL; ++i)
        if (m_layers[static_cast<std::size_t>(i)].getBridge() == bridge)
            m_layers[static_cast<std::size_t>(i)].releaseBridge();
}

// --- Wall pieces ---

void GridPathfinder::addWallPiece(Object& object)
{
    // Pieces past the limit are ignored without a report. This only records the id; the wall grid
    // is built in newMap.
    if (m_numWallPieces < MAX_WALL_PIECES - 1)
        m_wallPieces[static_cast<std::size_t>(m_numWallPieces++)] = object.getID();
}

void GridPathfinder::removeWallPiece(Object& object)
{
    for (int32_t i = 0; i < m_numWallPieces; ++i)
        if (m_wallPieces[static_cast<std::size_t>(i)] == object.getID()) {
            // The last piece fills the gap, so the ids stay packed at the front but their order
            // changes.
            m_wallPieces[static_cast<std::size_t>(i)] = m_wallPieces[static_cast<std::size_t>(m_numWallPieces - 1)];
            m_wallPieces[static_cast<std::size_t>(--m_numWallPieces)] = INVALID_ID;
            return;
        }
}

void GridPathfinder::buildWallGrid()
{
    PathfindLayer& layer = m_layers[LAYER_WALL];
    layer.freeGrid(m_pool);
    bool any = false;
    Region2D bounds{};
    for (int32_t i = 0; i < m_numWallPieces; ++i) {
        const Object* piece =
            TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_wallPieces[static_cast<std::size_t>(i)]) : nullptr;
        if (piece == nullptr)
            continue;
        const Region2D box = geometryBounds(*piece);
        // The first box found replaces the zero bounds; otherwise the grid would stretch to the
        // map's origin.
        if (!any)
            bounds = box;
        bounds.lo.x = std::min(bounds.lo.x, box.lo.x);
        bounds.lo.y = std::min(bounds.lo.y, box.lo.y);
        bounds.hi.x = std::max(bounds.hi.x, box.hi.x);
        bounds.hi.y = std::max(bounds.hi.y, box.hi.y);
        any = true;
    }
    if (any)
        allocateLayerGrid(layer, bounds);
}

void GridPathfinder::classifyWallLayer()
{
    PathfindLayer& layer = m_layers[LAYER_WALL];
    if (layer.getLayerNumber() != LAYER_WALL || !layer.hasGrid())
        return;
    std::vector<const Object*> pieces;
    // Ids that no longer find an object are skipped, so a destroyed piece simply stops carrying
    // cells.
    for (int32_t i = 0; i < m_numWallPieces; ++i)
        if (const Object* piece = TheGameLogic != nullptr
                                      ? TheGameLogic->findObjectByID(m_wallPieces[static_cast<std::size_t>(i)])
                                      : nullptr)
            pieces.push_back(piece);
    const int32_t lowX = layer.getLowX();
    const int32_t lowY = layer.getLowY();
    const int32_t highX = lowX + layer.getWidth();
    const int32_t highY = lowY + layer.getHeight();
    for (int32_t x = lowX; x < highX; ++x)
        for (int32_t y = lowY; y < highY; ++y)
            classifyLayerCell(*layer.getRawCell(x, y), m_pool, LAYER_WALL, x, y, [&pieces](float cx, float cy) {
                // Each corner may lie on a different piece, so a cell across the seam of two
                // touching pieces is still clear.
                return std::any_of(pieces.begin(), pieces.end(),
                                   [cx, cy](const Object* piece) { return insideWallPiece(*piece, cx, cy); });
            });
    if (layer.isDestroyed())
        markDestroyedLayer(layer);
    // The outer ring is left out because its 3 x 3 block would reach beyond the grid, and
    // getRawCell is called without a check here.
    for (int32_t x = lowX + 1; x < highX - 1; ++x)
        for (int32_t y = lowY + 1; y < highY - 1; ++y) {
            bool nearEdge = false;
            for (int32_t i = x - 1; i <= x + 1 && !nearEdge; ++i)
                for (int32_t j = y - 1; j <= y + 1; ++j)
                    if (layer.getRawCell(i, j)->getType() != CELL_CLEAR) {
                        nearEdge = true;
                        break;
                    }
            if (nearEdge)
                layer.getRawCell(x, y)->setNearCliff(true);
        }
    // The walkable top shrinks by one cell along its edges: of a clear strip three cells wide only
    // the middle row stays clear. Types change in this separate loop, since doing it while
    // flagging would let the edge spread inwards. The flag was just a marker and is cleared again.
    for (int32_t x = lowX; x < highX; ++x)
        for (int32_t y = lowY; y < highY; ++y) {
            PathfindCell* cell = layer.getRawCell(x, y);
            if (cell->isNearCliff() && cell->getType() == CELL_CLEAR)
                cell->setType(CELL_CLIFF);
            cell->setNearCliff(false);
        }
}

bool GridPathfinder::isPointOnWall(const Coord3D& pos) const
{
    if (m_numWallPieces == 0 || m_layers[LAYER_WALL].isUnused())
        return false;
    // Only x and y matter; the height of the position is not looked at. Edge cells, typed as
    // cliffs by classifyWallLayer, do not count as on the wall.
    const PathfindCell* cell = m_layers[LAYER_WALL].getCell(cellCoordinate(pos.x), cellCoordinate(pos.y));
    return cell != nullptr && cell->getLayer() == LAYER_WALL && cell->getType() == CELL_CLEAR;
}

// --- Obstacles ---

void GridPathfinder::updateObstacleForObject(Object& object, bool add)
{
    static const KindOfType mine = kindOf("MINE");
    static const KindOfType projectile = kindOf("PROJECTILE");
    static const KindOfType bridgeTower = kindOf("BRIDGE_TOWER");
    static const KindOfType defensiveWall = kindOf("DEFENSIVE_WALL");
    static const KindOfType blastCrater = kindOf("BLAST_CRATER");
    static const KindOfType wallWalker = kindOf("WALK_ON_TOP_OF_WALL");
    static const KindOfType structure = kindOf("STRUCTURE");
    if (object.hasKindOf(mine) || object.hasKindOf(projectile) || object.hasKindOf(bridgeTower))
        return;
    // Objects with a fence width are painted as a line of cells and skip the footprint, except
    // defensive walls, which go on to be handled like other structures.
    if (object.getTemplate()->getFenceWidth() > 0.0f && !object.hasKindOf(defensiveWall)) {
        paintFence(object, add);
        return;
    }
    if (!add) {
        // A blast crater keeps its cells when it is taken away.
        if (object.hasKindOf(blastCrater))
            return;
        removeObjectCells(object);
        if (object.hasKindOf(wallWalker) && !m_layers[LAYER_WALL].isUnused()) {
            // The slot is emptied but the count stays, so a hole may remain in the list; the loops
            // over the pieces pass over ids without an object.
            for (int32_t i = 0; i < m_numWallPieces; ++i)
                if (m_wallPieces[static_cast<std::size_t>(i)] == object.getID())
                    m_wallPieces[static_cast<std::size_t>(i)] = INVALID_ID;
            killUnitsOnWallPiece(object);
            classifyWallLayer();
        }
    }
    // From here only immobile structures that are not small block the ground. One standing more
    // than 10 units above the terrain does not, unless it is a blast crater.
    if (!object.hasKindOf(structure) || object.isMobile() || object.getGeometryInfo().getIsSmall())
        return;
    if (object.getHeightAboveTerrain() > 10.0f && !object.hasKindOf(blastCrater))
        return;
    paintObstacleFootprint(object, add);
}

void GridPathfinder::killUnitsOnWallPiece(const Object& piece)
{
    if (TheGameLogic == nullptr)
        return;
    // Collected first: a death may change the object list.
    std::vector<ObjectID> victims;
    for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object != &piece && !object->isEffectivelyDead() && object->getLayer() == LAYER_WALL &&
            insideWallPiece(piece, object->getPosition()->x, object->getPosition()->y))
            victims.push_back(object->getID());
    for (const ObjectID id : victims) {
        // Looked up again by id, as an earlier death in this loop may already have removed this
        // unit.
        Object* victim = TheGameLogic->findObjectByID(id);
        if (victim == nullptr)
            continue;
        DamageInfo damage;
        damage.in.damageType = DAMAGE_FALLING;
        damage.in.deathType = DEATH_SPLATTED;
        damage.in.sourceID = id;
        damage.in.amount = 999999.0f;
        victim->attemptDamage(damage);
    }
}

void GridPathfinder::paintObstacleFootprint(Object& object, bool add)
{
    if (m_map.empty())
        return;
    const Coord3D& pos = *object.getPosition();
    const GeometryInfo& geometry = object.getGeometryInfo();
    const int32_t centreX = cellCoordinate(pos.x + 0.5f);
    const int32_t centreY = cellCoordinate(pos.y + 0.5f);
    IRegion2D region{{centreX, centreY}, {centreX, centreY}};
    std::vector<ICoord2D> covered;
    const auto cover = [&](int32_t i, int32_t j) {
        if (i < 0 || j < 0 || i >= m_extent.hi.x || j >= m_extent.hi.y)
            return;
        covered.push_back({i, j});
    };
    if (geometry.getGeomType() == GEOMETRY_SPHERE || geometry.getGeomType() == GEOMETRY_CYLINDER) {
        markZonesDirty();
        // The radius is counted in cells with 0.4 added, and a cell is covered when its centre
        // lies within it. A radius of 20 at (100, 100) gives r = 2.4 and covers cells 8..11 both
        // ways: the corner centres are at 1.5 and 1.5, and 4.5 is below 5.76.
        const float r = geometry.getMajorRadius() / PATHFIND_CELL_SIZE + 0.4f;
        const float cx = pos.x / PATHFIND_CELL_SIZE;
        const float cy = pos.y / PATHFIND_CELL_SIZE;
        const int32_t startY = static_cast<int32_t>(std::floor((pos.y - geometry.getMajorRadius()) / 10.0f + 0.5f)) - 1;
        const int32_t startX = static_cast<int32_t>(std::floor((pos.x - geometry.getMajorRadius()) / 10.0f + 0.5f)) - 1;
        const int32_t endY = static_cast<int32_t>(static_cast<float>(startY) + 2.0f * r + 2.0f);
        const int32_t endX = static_cast<int32_t>(static_cast<float>(startX) + 2.0f * r + 2.0f);
        for (int32_t j = startY; j < endY; ++j)
            for (int32_t i = startX; i < endX; ++i) {
                const float dx = static_cast<float>(i) + 0.5f - cx;
                const float dy = static_cast<float>(j) + 0.5f - cy;
                if (r * r >= dx * dx + dy * dy)
                    cover(i, j);
            }
    } else if (geometry.getGeomType() == GEOMETRY_BOX) {
        markZonesDirty();
        const float major = geometry.getMajorRadius();
        const float minor = geometry.getMinorRadius();
        const float c = GameMath::cos(object.getOrientation());
        const float s = GameMath::sin(object.getOrientation());
        // The box is sampled every 5 units, half a cell, so that a turned box leaves no gaps.
        // Radii 20 and 10 give 4 rows of 8 points. Neighbouring points often fall into the same
        // cell, so it may be listed more than once.
        const int32_t rows = static_cast<int32_t>(std::ceil(2.0f * minor / 5.0f));
        const int32_t points = static_cast<int32_t>(std::ceil(2.0f * major / 5.0f));
        // Sampling starts at the corner behind and to the left of the facing; k walks forward
        // along the major side and row steps to the right across the minor one.
        const float cornerX = pos.x - major * c + minor * -s;
        const float cornerY = pos.y - major * s + minor * c;
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t k = 0; k < points; ++k) {
                const float px = cornerX + 5.0f * c * static_cast<float>(k) + 5.0f * s * static_cast<float>(row);
                const float py = cornerY + 5.0f * s * static_cast<float>(k) - 5.0f * c * static_cast<float>(row);
                cover(cellCoordinate(px + 0.5f), cellCoordinate(py + 0.5f));
            }
    }
    IRegion2D changed{{centreX, centreY}, {centreX, centreY}};
    for (const ICoord2D& at : covered) {
        changed.lo.x = std::min(changed.lo.x, at.x);
        changed.lo.y = std::min(changed.lo.y, at.y);
        changed.hi.x = std::max(changed.hi.x, at.x);
        changed.hi.y = std::max(changed.hi.y, at.y);
        region.lo.x = std::min(region.lo.x, at.x);
        region.lo.y = std::min(region.lo.y, at.y);
        region.hi.x = std::max(region.hi.x, at.x);
        region.hi.y = std::max(region.hi.y, at.y);
        PathfindCell* cell = groundCell(at.x, at.y);
        if (cell == nullptr)
            continue;
        const bool changed =
            add ? cell->setObstacle(m_pool, object, false, at.x, at.y) : cell->removeObstacle(m_pool, object.getID());
        // The old zone no longer fits a cell whose obstacle state changed; zone 0 leaves it to the
        // refill below. Cells that did not change keep theirs.
        if (changed)
            cell->setZone(0);
    }
    // Widened by two cells, because an obstacle also alters the neighbour counts around it, and
    // cut to the map so that pinchPass can use its cells without null checks.
    region.lo.x = std::max(m_extent.lo.x, region.lo.x - 2);
    region.lo.y = std::max(m_extent.lo.y, region.lo.y - 2);
    region.hi.x = std::min(m_extent.hi.x, region.hi.x + 2);
    region.hi.y = std::min(m_extent.hi.y, region.hi.y + 2);
    pinchPass(region, !add);
    if (!covered.empty())
        m_zones.fillZonesAfterObstacleChange(*this, changed);
}

void GridPathfinder::pinchPass(IRegion2D region, bool removing)
{
    if (removing)
        for (int32_t y = region.lo.y; y <= region.hi.y; ++y)
            for (int32_t x = region.lo.x; x <= region.hi.x; ++x) {
                PathfindCell* cell = groundCell(x, y);
                // Cells closed by an earlier pass are opened first, so the counts below decide
                // afresh whether the gap is still too narrow once the obstacle is gone.
                if (cell->getType() == CELL_IMPASSABLE)
                    cell->setType(CELL_CLEAR); // an obstacle id keeps it CELL_OBSTACLE
            }
    const auto isClear = [this](int32_t x, int32_t y) {
        const PathfindCell* cell = groundCell(x, y);
        return cell != nullptr && cell->getType() == CELL_CLEAR;
    };
    for (int32_t y = region.lo.y; y <= region.hi.y; ++y)
        for (int32_t x = region.lo.x; x <= region.hi.x; ++x) {
            PathfindCell* cell = groundCell(x, y);
            cell->setNearCliff(false);
            if (cell->getType() != CELL_CLEAR)
                continue;
            int32_t orthogonal = 0;
            int32_t all = 0;
            for (int32_t j = y - 1; j <= y + 1; ++j)
                for (int32_t i = x - 1; i <= x + 1; ++i) {
                    if ((i == x && j == y) || !insideExtent(i, j) || !isClear(i, j))
                        continue;
                    ++all;
                    if (i == x || j == y)
                        ++orthogonal;
                }
            // Finds gaps too narrow to use. In a corridor one cell wide a cell has two clear
            // neighbours in all, fewer than 4, and is closed; in one two cells wide it has three
            // orthogonal and five in all, and stays open. Neighbours outside the map do not count
            // as clear.
            if (orthogonal < 2 || all < 4)
                cell->setNearCliff(true);
        }
    // Closing waits until the whole region has been judged. Closing a cell at once would lower the
    // counts of the cells after it and make the result depend on scan order.
    for (int32_t y = region.lo.y; y <= region.hi.y; ++y)
        for (int32_t x = region.lo.x; x <= region.hi.x; ++x) {
            PathfindCell* cell = groundCell(x, y);
            if (cell->isNearCliff() && cell->getType() == CELL_CLEAR) {
                cell->setType(CELL_IMPASSABLE); // an obstacle id makes it CELL_OBSTACLE
                cell->setNearCliff(false);
            }
        }
    for (int32_t y = region.lo.y; y <= region.hi.y; ++y)
        for (int32_t x = region.lo.x; x <= region.hi.x; ++x) {
            PathfindCell* cell = groundCell(x, y);
            if (cell->getType() != CELL_CLEAR)
                continue;
            // Of the cells still clear, those sharing a side with an obstacle are flagged near a
            // cliff; a diagonal contact does not count.
            const ICoord2D sides[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const ICoord2D& side : sides)
                if (const PathfindCell* near = groundCell(side.x, side.y);
                    near != nullptr && near->getType() == CELL_OBSTACLE)
                    cell->setNearCliff(true);
        }
}

void GridPathfinder::paintFence(Object& object, bool add)
{
    if (m_map.empty())
        return;
    const ThingTemplate& type = *object.getTemplate();
    const Coord3D& pos = *object.getPosition();
    const float c = GameMath::cos(object.getOrientation());
    const float s = GameMath::sin(object.getOrientation());
    // One point every 5 units, rounded up: a fence width of 32 gives 7 points. The line starts at
    // the fence's x offset behind the position and one unit to its left, then runs along the
    // facing.
    const int32_t count = static_cast<int32_t>(std::ceil(type.getFenceWidth() / 5.0f));
    float px = pos.x - type.getFenceXOffset() * c - s;
    float py = pos.y - type.getFenceXOffset() * s + c;
    bool changed = false;
    // Starts inside out, high corner as low and low as high, so the first changed cell sets both
    // ends. It is used only when a cell did change.
    IRegion2D changedCells{{m_extent.hi.x, m_extent.hi.y}, {m_extent.lo.x, m_extent.lo.y}};
    for (int32_t k = 0; k < count; ++k, px += 5.0f * c, py += 5.0f * s) {
        const int32_t i = cellCoordinate(px + 0.5f);
        const int32_t j = cellCoordinate(py + 0.5f);
        if (i < 0 || j < 0 || i >= m_extent.hi.x || j >= m_extent.hi.y)
            continue;
        PathfindCell* cell = groundCell(i, j);
        const bool cellChanged =
            add ? cell->setObstacle(m_pool, object, true, i, j) : cell->removeObstacle(m_pool, object.getID());
        if (cellChanged) {
            cell->setZone(0);
            changed = true;
            changedCells.lo.x = std::min(changedCells.lo.x, i);
            changedCells.lo.y = std::min(changedCells.lo.y, j);
            changedCells.hi.x = std::max(changedCells.hi.x, i);
            changedCells.hi.y = std::max(changedCells.hi.y, j);
        }
    }
    // A fence that altered no cell leaves the zones alone and does not mark them dirty.
    if (changed) {
        m_zones.fillZonesAfterObstacleChange(*this, changedCells);
        markZonesDirty();
    }
}

// --- Dumps ---

std::vector<int32_t> GridPathfinder::deepCellDump() const
{
    std::vector<int32_t> values;
    values.reserve(m_map.size() * 9);
    // Runs column by column, x outside and y inside, with nine integers per cell. Dumps are
    // comparable only while this order and the field order stay the same.
    for (int32_t x = m_extent.lo.x; x <= m_extent.hi.x; ++x)
        for (int32_t y = m_extent.lo.y; y <= m_extent.hi.y; ++y) {
            const PathfindCell* cell = groundCell(x, y);
            values.insert(values.end(), {x, y, static_cast<int32_t>(cell->getGoalUnitID(m_pool)),
                                         static_cast<int32_t>(cell->getPosUnitID(m_pool)),
                                         static_cast<int32_t>(cell->getPinnedUnitID(m_pool)),
                                         static_cast<int32_t>(cell->getObstacleID(m_pool)), cell->getType(),
                                         cell->getUnits(), cell->getZone()});
        }
    return values;
}

void GridPathfinder::xferCellDump(Xfer& xfer)
{
    // The values go through the stream one by one from a temporary list, without a count; nothing
    // is written back into the grid.
    for (int32_t value : deepCellDump())
        xfer.xferInt(value);
}

std::string GridPathfinder::describeGround() const
{
    static constexpr char symbols[] = ".~^r#bx";
    std::string text;
    // Rows run from the highest y down, so the text reads like a map with y pointing up.
    for (int32_t y = m_extent.hi.y; y >= m_extent.lo.y; --y) {
        for (int32_t x = m_extent.lo.x; x <= m_extent.hi.x; ++x) {
            const PathfindCell* cell = groundCell(x, y);
            const int32_t type = cell->getType();
            // The cell type indexes the symbol string directly, so its characters must follow the
            // order of the type values. A clear cell near a cliff shows as '+', and a type of 7 or
            // more as '?'.
            text += type == CELL_CLEAR && cell->isNearCliff() ? '+' : type < 7 ? symbols[type] : '?';
        }
        text += '\n';
    }
    return text;
}
