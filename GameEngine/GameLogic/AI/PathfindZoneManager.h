#pragma once
// PathfindZoneManager: connected zones of the pathfinding grid and the 10 x 10 cell blocks that the
// block-level search walks.
//
// Every cell carries a zone number (14 bits of its flags; 0 means none): cells of one zone are
// joined through cells of the same type. Six equivalence arrays indexed by zone join zones further
// for what a mover can cross: cliff (clear with cliff), water (clear with water, rubble or broken
// bridge cells), rubble, obstacle-as-clear (structures ignored), crusher (clear with fences) and
// ground (same-type cells across block borders and the layer connections). Whatever the ground
// array joins, every other array joins too. Each block keeps the same joins for the zones inside it.
//
// A map whose zones do not fit the 14-bit field is refused (calculateZones throws
// ERROR_CORRUPT_FILE and leaves the cells as they were). Logic thread only; deterministic.

#include "GameEngine/Common/System/GameType.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class GridPathfinder;
class PathfindCell;
class Xfer;

// What the block-level search reads of the cells on a block's edge (four edges of ten cells, in
// the search's order), taken from the zones alone, for a plain ground mover without and with the
// crusher join (case 0 and 1). Every popped node reads one case's facts of all forty cells, so each
// case keeps them in a few bytes a cell: whether the cell lies on the map, its zone inside its
// block, the zone inside its block of the cell across the edge, and whether the search may step
// across there (the cell across lies on the map, the cell's zone is its zone inside the block, and
// the mover joins that zone with the one across).
//
// A block's edge holds few zones, so each case also keeps, per zone, the cells that lie in it: a
// search for a plain ground mover reads those masks and the two bit sets and touches the zone
// arrays only for the cells it steps from.
struct PathfindEdgeFacts {
    static constexpr int32_t CELL_COUNT = 40;
    // The most zones an edge's masks are kept for; an edge with more has zoneCount above it.
    static constexpr int32_t MASKED_ZONES = 3;
    struct Case {
        // Bit k for edge cell k.
        uint64_t present = 0;
        uint64_t steps = 0;
        // The present cells of zones[i] inside the block (bit k for edge cell k) for the zones
        // met first; zoneCount is the number of zones kept, or above MASKED_ZONES when the cells
        // hold more (and the masks are not to be read).
        std::array<uint64_t, MASKED_ZONES> zoneCells{};
        std::array<uint16_t, MASKED_ZONES> zones{};
        uint16_t zoneCount = 0;
        std::array<uint16_t, CELL_COUNT> blockZone{};
        std::array<uint16_t, CELL_COUNT> acrossZone{};

        bool isPresent(int32_t k) const { return (present >> k & 1) != 0; }
        bool stepsAcross(int32_t k) const { return (steps >> k & 1) != 0; }
        bool hasZoneMasks() const { return zoneCount <= MASKED_ZONES; }
        // The present cells whose zone inside the block is `zone` (hasZoneMasks only).
        uint64_t cellsInZone(uint16_t zone) const
        {
            for (int32_t i = 0; i < zoneCount; ++i)
                if (zones[static_cast<std::size_t>(i)] == zone)
                    return zoneCells[static_cast<std::size_t>(i)];
            return 0;
        }
        void addToZone(uint16_t zone, uint64_t bit)
        {
            for (int32_t i = 0; i < std::min<int32_t>(zoneCount, MASKED_ZONES); ++i)
                if (zones[static_cast<std::size_t>(i)] == zone) {
                    zoneCells[static_cast<std::size_t>(i)] |= bit;
                    return;
                }
            if (zoneCount < MASKED_ZONES) {
                zones[zoneCount] = zone;
                zoneCells[zoneCount] = bit;
            }
            ++zoneCount;
        }
    };
    std::array<Case, 2> cases{};
};

// A block starts a cache line with what the block-level search reads of it for every node: its
// zone range, its flags and the first case of its edge facts up to the cell arrays.
class alignas(64) PathfindZoneBlock {
public:
    // Four edges (west, east, south, north) of ten cells each, in the block-level search's order.
    static constexpr int32_t EDGE_COUNT = 4;
    static constexpr int32_t CELLS_PER_EDGE = 10;

    // The block's cells run from `lo` to `hi` (inclusive); computes the block-local joins.
    void buildEquivalences(GridPathfinder& grid, const IRegion2D& cells);
    // The zone of a cell inside this block as a mover with `surfaces` sees it inside the block.
    uint16_t zoneFor(uint32_t surfaces, bool isCrusher, uint16_t zone) const;
    bool touchesLayer() const { return m_touchesLayer; }
    void setTouchesLayer(bool touches) { m_touchesLayer = touches; }
    uint16_t getFirstZone() const { return m_firstZone; }
    uint16_t getZoneCount() const { return m_zoneCount; }
    ICoord2D getFirstCell() const { return m_firstCell; }

    // The block's part of the zone manager's save; `zoneCount` bounds the loaded zone range.
    // `enabled` is the block's flag, which the manager keeps.
    void xfer(Xfer& xfer, uint16_t zoneCount, bool& enabled);

    // The edge cells' zone facts are derived again on their next use.
    void invalidateEdgeCells() { m_edgeCasesValid = 0; }
    // Starts fetching what the block-level search reads of the block for a node: the block's first
    // line, the case's bit sets and masks, and the zones across the edge that its steps read.
    void prefetch(bool isCrusher) const
    {
        const PathfindEdgeFacts::Case& facts = m_edgeCells.cases[isCrusher ? 1 : 0];
        __builtin_prefetch(this);
        __builtin_prefetch(&facts.present);
        __builtin_prefetch(&facts.zoneCount);
        __builtin_prefetch(facts.acrossZone.data());
        __builtin_prefetch(facts.acrossZone.data() + facts.acrossZone.size() - 1);
    }

private:
    friend class PathfindZoneManager;
    enum { CLIFF, WATER, RUBBLE, CRUSHER, ARRAY_COUNT };
    void allocateArrays(uint16_t count);
    void merge(int32_t array, uint16_t a, uint16_t b);

    uint16_t m_firstZone = 0;
    uint16_t m_zoneCount = 0;
    uint16_t m_capacity = 0;
    uint8_t m_edgeCasesValid = 0; // bit c: case c of m_edgeCells is derived
    bool m_touchesLayer = false;
    bool m_hasArrays = false; // m_arrays hold the joins (not when the block holds one zone)
    // From byte 16: the first case's bit sets, masks and zones end the first line.
    PathfindEdgeFacts m_edgeCells;
    static_assert(EDGE_COUNT * CELLS_PER_EDGE == PathfindEdgeFacts::CELL_COUNT);
    ICoord2D m_firstCell{0, 0};
    std::array<std::vector<uint16_t>, ARRAY_COUNT> m_arrays; // empty when the block holds one zone
};

class PathfindZoneManager {
public:
    static constexpr int32_t BLOCK_SIZE = 10;
    // The largest zone number a cell can hold.
    static constexpr uint32_t MAX_ZONE = 0x3FFF;
    static constexpr uint32_t NO_RECOMPUTE = 0xFFFFFFFFu;
    static constexpr uint32_t RECOMPUTE_DELAY = 300;

    // One zone for every place: flyers, and ground movers that also cross water and cliffs.
    static bool movesEverywhere(uint32_t surfaces);

    // Frees the old blocks and makes empty ones for the extent (in cells, inclusive).
    void allocateBlocks(const IRegion2D& extent);
    // Numbers every cell of the grid and its layers and rebuilds every join. Throws
    // ERROR_CORRUPT_FILE (nothing changed) when the zones would not fit in 14 bits.
    void calculateZones(GridPathfinder& grid);
    // The zone that a mover with `surfaces` (locomotor surface bits) shares with `zone`.
    uint16_t effectiveZone(uint32_t surfaces, bool isCrusher, uint16_t zone) const;
    uint16_t zoneIgnoringObstacles(uint16_t zone) const;
    // The zone of the ground cell (x, y) as seen inside its block; 0 outside the block grid.
    uint16_t blockZone(uint32_t surfaces, bool isCrusher, int32_t x, int32_t y, GridPathfinder& grid) const;
    // The surface-array choice of effectiveZone applied to `zone` (no crusher step, no zone-1 rule).
    uint16_t surfaceZone(uint32_t surfaces, uint16_t zone) const;
    uint16_t crusherZone(uint16_t zone) const { return zone < m_crusher.size() ? m_crusher[zone] : 0; }

    // Blocks by cell coordinates; cells outside the block grid answer false and are ignored.
    bool isBlockEnabled(int32_t x, int32_t y) const
    {
        const std::ptrdiff_t index = blockIndex(x, y);
        return index >= 0 && m_enabled[static_cast<std::size_t>(index)] != 0;
    }
    void setBlockEnabled(int32_t x, int32_t y, bool enabled);
    void enableAllBlocks();
    void disableAllBlocks();
    bool blockTouchesLayerAt(int32_t x, int32_t y) const;
    // The cells on the edges of block (bx, by) in the block-level search's visiting order (edge e,
    // then the k-th cell from the middle outward), each with its zone facts for a mover with or
    // without the crusher join; each case derived from the zones when first asked after they
    // changed (numbering, a fill after an obstacle change, a load).
    const PathfindEdgeFacts::Case& edgeCells(int32_t bx, int32_t by, bool isCrusher, GridPathfinder& grid);
    static ICoord2D edgeCellAt(int32_t bx, int32_t by, int32_t edge, int32_t k)
    {
        static constexpr int32_t OFFSETS[PathfindZoneBlock::CELLS_PER_EDGE] = {0, 1, -1, 2, -2, 3, -3, 4, -4, -5};
        const bool vertical = edge < 2; // west and east edges run along y
        const int32_t fixed = (vertical ? bx : by) * BLOCK_SIZE + (edge % 2 == 0 ? 0 : BLOCK_SIZE - 1);
        const int32_t along = (vertical ? by : bx) * BLOCK_SIZE + 5 + OFFSETS[k];
        return vertical ? ICoord2D{fixed, along} : ICoord2D{along, fixed};
    }
    static ICoord2D edgeDirection(int32_t edge)
    {
        static constexpr ICoord2D DIRECTIONS[PathfindZoneBlock::EDGE_COUNT] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        return DIRECTIONS[edge];
    }
    PathfindZoneBlock* blockAt(int32_t x, int32_t y)
    {
        const std::ptrdiff_t index = blockIndex(x, y);
        return index >= 0 ? &m_blocks[static_cast<std::size_t>(index)] : nullptr;
    }
    const PathfindZoneBlock* blockAt(int32_t x, int32_t y) const
    {
        return const_cast<PathfindZoneManager*>(this)->blockAt(x, y);
    }

    // Schedules calculateZones: frame 2 while the logic is before frame 2, else at the latest
    // `currentFrame` + 300 (an earlier pending frame stays).
    void markZonesDirty(uint32_t currentFrame);
    uint32_t getZoneRecomputeFrame() const { return m_zoneRecomputeFrame; }
    // Gives the cells of the changed rectangle (and one more column and row) whose zone was cleared
    // the zone of a same-type neighbour; the joins stay until the next calculateZones.
    void fillZonesAfterObstacleChange(GridPathfinder& grid, const IRegion2D& changed);

    uint16_t getZoneCount() const { return m_zoneCount; }
    int32_t getBlocksX() const { return m_blocksX; }
    int32_t getBlocksY() const { return m_blocksY; }

    void reset();
    // Zone count, recompute frame, the six arrays, the block grid size (a different one is
    // SaveCode 6) and every block. A bad save is SaveCode 6 and leaves the manager unchanged.
    void xfer(Xfer& xfer);

private:
    enum { CLIFF, WATER, RUBBLE, OBSTACLE, CRUSHER, GROUND, ARRAY_COUNT };
    // The position of the block holding cell (x, y) in m_blocks; -1 outside the block grid.
    std::ptrdiff_t blockIndex(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0)
            return -1;
        const int32_t bx = x / BLOCK_SIZE;
        const int32_t by = y / BLOCK_SIZE;
        if (bx >= m_blocksX || by >= m_blocksY)
            return -1;
        return static_cast<std::ptrdiff_t>(bx) * m_blocksY + by;
    }
    std::vector<uint16_t>& array(int32_t which);
    void invalidateAllEdgeCells();
    // blockZone for a cell already looked up with its block (either may be null).
    uint16_t zoneInBlock(uint32_t surfaces, bool isCrusher, const PathfindZoneBlock* block,
                         const PathfindCell* cell) const;
    void allocateArrays();
    void merge(std::vector<uint16_t>& joins, uint16_t a, uint16_t b);

    std::vector<PathfindZoneBlock> m_blocks; // column by column: block (bx, by) at bx * blocksY + by
    // Whether each block (in m_blocks' order) is open to the cell search: one byte a block, so that
    // switching them all and reading them from the search stays within a few cache lines.
    std::vector<uint8_t> m_enabled;
    IRegion2D m_extent{{0, 0}, {-1, -1}};
    int32_t m_blocksX = 0;
    int32_t m_blocksY = 0;
    uint16_t m_zoneCount = 0;
    uint32_t m_zoneRecomputeFrame = NO_RECOMPUTE;
    uint16_t m_capacity = 0;
    std::vector<uint16_t> m_cliff;
    std::vector<uint16_t> m_water;
    std::vector<uint16_t> m_rubble;
    std::vector<uint16_t> m_obstacle;
    std::vector<uint16_t> m_crusher;
    std::vector<uint16_t> m_ground;
};
