#pragma once
// One path layer's own cell grid: a bridge deck (layers 2..14) or the wall tops (layer 15). The
// ground's cells belong to the pathfinder itself; layer records 0 and 1 never carry a grid.
//
// Logic thread only.

#include "GameEngine/GameLogic/AI/PathfindCell.h"

#include <cstdint>
#include <vector>

class Bridge;
class GridPathfinder;
class PathfindZoneManager;

class PathfindLayer {
public:
    // The layer's cell at map cell (x, y); null outside the grid and for CELL_IMPASSABLE cells.
    PathfindCell* getCell(int32_t x, int32_t y);
    const PathfindCell* getCell(int32_t x, int32_t y) const { return const_cast<PathfindLayer*>(this)->getCell(x, y); }
    // The cell at map cell (x, y) whatever its type; null outside the grid.
    PathfindCell* getRawCell(int32_t x, int32_t y);
    bool hasGrid() const { return !m_cells.empty(); }
    // The wall layer is in use once it has cells; any other layer while it serves a bridge.
    bool isUnused() const;
    // Takes the bridge when the layer has none (not destroyed); false otherwise.
    bool setBridge(const Bridge* bridge, int32_t layerNumber);
    // The bridge's deck; null once its record was deleted (the layer stays taken until reset).
    const Bridge* getBridge() const { return m_bridge; }
    void releaseBridge() { m_bridge = nullptr; }
    // A new grid of new cells over map cells [lowX, lowX + width) x [lowY, lowY + height).
    void allocateGrid(PathfindCellInfoPool& pool, int32_t lowX, int32_t lowY, int32_t width, int32_t height);
    void freeGrid(PathfindCellInfoPool& pool);
    // Frees the grid; no bridge, layer number 1, no ends, not destroyed.
    void reset(PathfindCellInfoPool& pool);
    // Every cell takes the layer's zone.
    void applyZone();
    // Whether the layer's end cells (those that lead to the ground) touch both zones, as a mover
    // with `surfaces` sees the ground below them with obstacles ignored.
    bool connectsZones(GridPathfinder& grid, const PathfindZoneManager& zones, uint32_t surfaces, uint16_t zoneA,
                       uint16_t zoneB) const;

    int32_t getLayerNumber() const { return m_layerNumber; }
    void setLayerNumber(int32_t number) { m_layerNumber = number; }
    bool isDestroyed() const { return m_destroyed; }
    void setDestroyedFlag(bool destroyed) { m_destroyed = destroyed; }
    int32_t getLowX() const { return m_lowX; }
    int32_t getLowY() const { return m_lowY; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    uint16_t getZone() const { return m_zone; }
    void setZone(uint16_t zone) { m_zone = zone; }
    ICoord2D getStartCell() const { return m_startCell; }
    ICoord2D getEndCell() const { return m_endCell; }
    // The cells just beyond the deck's two ends (-1, -1 until the layer is classified).
    void setEnds(ICoord2D startCell, ICoord2D endCell)
    {
        m_startCell = startCell;
        m_endCell = endCell;
    }

private:
    std::vector<PathfindCell> m_cells; // column-major: x * height + y
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_lowX = 0;
    int32_t m_lowY = 0;
    ICoord2D m_startCell{-1, -1};
    ICoord2D m_endCell{-1, -1};
    int32_t m_layerNumber = LAYER_GROUND;
    uint16_t m_zone = 0;
    const Bridge* m_bridge = nullptr;
    bool m_hasBridge = false; // stays set when the record goes
    bool m_destroyed = false;
};
