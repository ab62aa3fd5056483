/*
 * Holds one layer's cells in a single vector and maps map coordinates onto it by subtracting the
 * grid's low corner. Cells live from allocateGrid to freeGrid, while the bridge claim set by
 * setBridge lasts until reset, so a layer can be taken before it has a grid. connectsZones reads
 * the cells' connect layers against the ground grid to tell whether the layer joins two zones.
 */
#include "GameEngine/GameLogic/AI/PathfindLayer.h"

#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/PathfindZoneManager.h"

PathfindCell* PathfindLayer::getRawCell(int32_t x, int32_t y)
{
    const int32_t i = x - m_lowX;
    const int32_t j = y - m_lowY;
    if (i < 0 || j < 0 || i >= m_width || j >= m_height)
        return nullptr;
    // With low corner (10, 20) and height 5, map cell (12, 23) gives i = 2, j = 3 and index 13.
    return &m_cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(m_height) + static_cast<std::size_t>(j)];
}

PathfindCell* PathfindLayer::getCell(int32_t x, int32_t y)
{
    PathfindCell* cell = getRawCell(x, y);
    return cell != nullptr && cell->getType() != CELL_IMPASSABLE ? cell : nullptr;
}

bool PathfindLayer::isUnused() const
{
    if (m_layerNumber == LAYER_WALL)
        return m_cells.empty();
    return !m_hasBridge;
}

bool PathfindLayer::setBridge(const Bridge* bridge, int32_t layerNumber)
{
    // Tests the flag, not the pointer, because releaseBridge nulls the pointer while the layer
    // stays taken.
    if (m_hasBridge)
        return false;
    m_bridge = bridge;
    m_hasBridge = true;
    m_layerNumber = layerNumber;
    m_destroyed = false;
    return true;
}

void PathfindLayer::allocateGrid(PathfindCellInfoPool& pool, int32_t lowX, int32_t lowY, int32_t width, int32_t height)
{
    // Runs before the size check, so a zero or negative size still drops the old grid and leaves
    // the layer empty.
    freeGrid(pool);
    if (width <= 0 || height <= 0)
        return;
    m_lowX = lowX;
    m_lowY = lowY;
    m_width = width;
    m_height = height;
    m_cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), PathfindCell{});
}

void PathfindLayer::freeGrid(PathfindCellInfoPool& pool)
{
    // Each cell is reset with the pool before clear() destroys it; afterwards no cell is left to
    // reset.
    for (PathfindCell& cell : m_cells)
        cell.reset(pool);
    m_cells.clear();
    m_width = m_height = 0;
    m_lowX = m_lowY = 0;
}

void PathfindLayer::reset(PathfindCellInfoPool& pool)
{
    freeGrid(pool);
    m_bridge = nullptr;
    m_hasBridge = false;
    m_layerNumber = LAYER_GROUND;
    m_startCell = {-1, -1};
    m_endCell = {-1, -1};
    m_destroyed = false;
    m_zone = 0;
}

void PathfindLayer::applyZone()
{
    for (PathfindCell& cell : m_cells)
        cell.setZone(m_zone);
}

bool PathfindLayer::connectsZones(GridPathfinder& grid, const PathfindZoneManager& zones, uint32_t surfaces,
                                  uint16_t zoneA, uint16_t zoneB) const
{
    const bool everywhere = PathfindZoneManager::movesEverywhere(surfaces);
    bool touchesA = false;
    bool touchesB = false;
    for (int32_t x = m_lowX; x < m_lowX + m_width; ++x)
        for (int32_t y = m_lowY; y < m_lowY + m_height; ++y) {
            const PathfindCell& cell =
                m_cells[static_cast<std::size_t>(x - m_lowX) * static_cast<std::size_t>(m_height) +
                        static_cast<std::size_t>(y - m_lowY)];
            if (cell.getConnectLayer() != LAYER_GROUND)
                continue;
            const PathfindCell* ground = grid.cellAt(LAYER_GROUND, x, y);
            if (ground == nullptr)
                continue;
            // A mover that goes everywhere gets zone 1 for every cell, so both tests then compare
            // against the same mapped value. Otherwise the ground zone passes through the crusher,
            // surface and obstacle mappings in that order, and zoneA and zoneB must already be in
            // that final form to match.
            const uint16_t zone = everywhere ? 1 : zones.surfaceZone(surfaces, zones.crusherZone(ground->getZone()));
            const uint16_t mapped = zones.zoneIgnoringObstacles(zone);
            touchesA = touchesA || mapped == zoneA;
            touchesB = touchesB || mapped == zoneB;
        }
    return touchesA && touchesB;
}
