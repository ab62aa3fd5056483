#pragma once
// The pathfinder's cell record and the pool of the extra records that cells borrow while they carry
// an obstacle, a reservation or search state.
//
// A cell covers 10 x 10 world units of one path layer. Its four bytes of map data (flags, type and
// units, layers) are always present; anything else lives in a PathfindCellInfo taken from a pool of
// 30,000 records. Searches and reservations fail when the pool is empty (a failure counter grows);
// obstacles never do: once the pool is empty they take records from a reserve that grows as needed,
// so removing a building always clears every cell it painted.
//
// Logic thread only.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

class Object;
class PathfindCell;

enum PathfindCellType : uint8_t {
    CELL_CLEAR = 0,
    CELL_WATER = 1,
    CELL_CLIFF = 2,
    CELL_RUBBLE = 3,
    CELL_OBSTACLE = 4,
    CELL_BRIDGE_IMPASSABLE = 5,
    CELL_IMPASSABLE = 6,
};

enum PathfindCellUnits : uint8_t {
    UNITS_NONE = 0,
    UNITS_GOAL = 1,
    UNITS_PRESENT = 2,
    UNITS_GOAL_AND_PRESENT = 3,
    UNITS_GOAL_OTHER_PRESENT = 5,
};

// World units per cell side.
constexpr float PATHFIND_CELL_SIZE = 10.0f;

// floor(value / 10) as a cell coordinate, saturated into [-2^30, 2^30]; NaN gives -2^30. Every
// world-to-cell conversion of the pathfinder goes through here.
inline int32_t cellCoordinate(float value)
{
    constexpr float limit = 1073741824.0f;
    const float cells = value / PATHFIND_CELL_SIZE;
    if (!(cells > -limit))
        return -1073741824;
    if (cells >= limit)
        return 1073741824;
    const int32_t truncated = static_cast<int32_t>(cells);
    return static_cast<float>(truncated) > cells ? truncated - 1 : truncated;
}

// One cache line: the hot search fields come first and every flag shares one 16-bit unit. Grid
// coordinates fit 16 bits (a side has at most 2,048 cells).
struct alignas(64) PathfindCellInfo {
    // Search links and costs belong to the path search; the map side only reads whether they are set.
    PathfindCellInfo* nextOpen = nullptr;
    PathfindCellInfo* prevOpen = nullptr;
    PathfindCell* cell = nullptr;
    // Path search state: the cell this one was reached from, the costs (total = so far + estimate),
    // the slot of its open-list entry (NOT_OPEN when it has none), whether the search stepped in
    // over allied units, and the line-of-sight memo (generation x 2, plus 1 when blocked).
    static constexpr uint16_t NOT_OPEN = 0xFFFF;
    PathfindCellInfo* parent = nullptr;
    int16_t x = 0;
    int16_t y = 0;
    uint16_t totalCost = 0;
    uint16_t costSoFar = 0;
    uint16_t openSlot = NOT_OPEN;
    // Ten bits that belong to the record, not to its current cell: kept when it is taken again.
    uint16_t keptFlags : 10 = 0;
    bool free : 1 = true;
    bool obstacleIsFence : 1 = false;
    bool obstacleCanSeeThrough : 1 = false;
    bool open : 1 = false;
    bool closed : 1 = false;
    bool passesAllies : 1 = false;
    uint32_t lineMemo = 0;
    ObjectID goalUnitID = INVALID_ID;
    ObjectID posUnitID = INVALID_ID;
    ObjectID pinnedUnitID = INVALID_ID;
    ObjectID obstacleID = INVALID_ID;

    bool inSearchList() const { return nextOpen != nullptr || prevOpen != nullptr || open || closed; }
};
static_assert(sizeof(PathfindCellInfo) == 64, "a search record spans one cache line");

// One bit per cell of the ground grid it serves (in the grid's column-major order): whether the
// cell holds units (any state but UNITS_NONE). A cell reports every change of its units to the
// bits of its pool, so they are always exact, and a footprint is known to be free from a word per
// column instead of a look at each cell. Cells outside the served grid (those of the bridge and
// wall layers) have no bit.
class PathfindUnitCells {
public:
    // Serves the column-major grid of `count` cells at `cells`, `columnHeight` cells a column,
    // reading its cells afresh; no grid with a null `cells`.
    void serve(const PathfindCell* cells, std::size_t count, int32_t columnHeight);
    // The cell now holds units, or no longer does.
    void note(const PathfindCell* cell, bool holds);
    // A box of cells around a cell of the grid: `below` cells to the left and down from it, `width`
    // by `height` in all; boxes over 56 cells high cannot be read (readable false).
    struct Box {
        std::size_t back = 0; // bits from the box's lowest cell to the cell
        int32_t columns = 0;
        uint64_t rows = 0; // the box's height in low bits
        bool readable = false;
    };
    Box box(int32_t below, int32_t width, int32_t height) const
    {
        if (height > 56 || height < 1 || width < 1)
            return {};
        return {static_cast<std::size_t>(below) * static_cast<std::size_t>(m_columnHeight) +
                    static_cast<std::size_t>(below),
                width, (uint64_t{1} << height) - 1, true};
    }
    // Whether a cell of the readable box around the cell at grid index `cell` holds units; the box
    // lies inside the grid.
    bool anyAround(const Box& box, std::size_t cell) const
    {
        uint64_t found = 0;
        std::size_t bit = cell - box.back;
        for (int32_t x = 0; x < box.columns; ++x, bit += static_cast<std::size_t>(m_columnHeight)) {
            uint64_t word;
            std::memcpy(&word, &m_bits[bit >> 3], sizeof word);
            found |= (word >> (bit & 7)) & box.rows;
        }
        return found != 0;
    }

private:
    const PathfindCell* m_cells = nullptr;
    std::size_t m_cellCount = 0;
    int32_t m_columnHeight = 0;
    std::vector<uint8_t> m_bits; // eight bytes past the last cell's, so that any bit starts a whole word
};

class PathfindCellInfoPool {
public:
    static constexpr int32_t POOL_SIZE = 30000;

    PathfindCellInfoPool();
    PathfindCellInfoPool(const PathfindCellInfoPool&) = delete;
    PathfindCellInfoPool& operator=(const PathfindCellInfoPool&) = delete;

    // Records are named by handles: 0 none, 1..POOL_SIZE the pool's records, past that the reserve's.
    PathfindCellInfo* record(uint32_t handle)
    {
        if (handle == 0)
            return nullptr;
        return handle <= POOL_SIZE ? &m_records[handle - 1] : &m_reserve[handle - POOL_SIZE - 1];
    }
    const PathfindCellInfo* record(uint32_t handle) const
    {
        return const_cast<PathfindCellInfoPool*>(this)->record(handle);
    }
    // A cleared record for the cell at (x, y); 0 when all 30,000 are in use (the failure count
    // grows).
    uint32_t allocate(PathfindCell* cell, int32_t x, int32_t y);
    // As allocate, but never 0: past the pool, a reserve record.
    uint32_t allocateForObstacle(PathfindCell* cell, int32_t x, int32_t y);
    void release(uint32_t handle);
    // Counts one record as in use without taking one, for a cell that a search marks without a
    // record; false (and a failure counted) when all are in use, as allocate would answer. Every
    // allocate and hold then sees one free record fewer until releaseHeld gives the places back.
    bool hold();
    void releaseHeld(int32_t count);

    // Free records, less the held places.
    int32_t freeCount() const { return m_freeCount; }
    int32_t failureCount() const { return m_failures; }
    // Reserve records in use.
    int32_t reserveInUse() const { return m_reserveInUse; }
    // Takes every record back (the grid is being freed).
    void releaseAll();
    // Which cells of the ground grid whose cells take records here hold units.
    PathfindUnitCells& unitCells() { return m_unitCells; }
    const PathfindUnitCells& unitCells() const { return m_unitCells; }

private:
    static void clear(PathfindCellInfo& info, PathfindCell* cell, int32_t x, int32_t y);
    // The record of `handle`, cleared for the cell and marked in use.
    uint32_t take(uint32_t handle, PathfindCell* cell, int32_t x, int32_t y);

    // The pool's free records are bits (set: free) and the lowest is taken next, so that the
    // records of one search lie together and are read in address order; m_lowestFreeWord is at or
    // below the first word with a free bit. The reserve's free records are a stack whose top is
    // taken next. Both are kept apart from the records so that a take reads no cold record.
    std::vector<PathfindCellInfo> m_records;
    std::deque<PathfindCellInfo> m_reserve;
    std::vector<uint64_t> m_freeBits;
    std::size_t m_lowestFreeWord = 0;
    std::vector<uint32_t> m_freeReserve;
    int32_t m_freeCount = 0;
    int32_t m_failures = 0;
    int32_t m_reserveInUse = 0;
    // A record changes only while taken: with none taken since the last releaseAll, every record
    // is still as that left it (a reset with no map, or of a map nothing was searched on).
    bool m_takenSinceReleaseAll = true;
    PathfindUnitCells m_unitCells;
};

class PathfindCell {
public:
    static constexpr uint16_t ZONE_MASK = 0x3FFF;
    static constexpr uint16_t CELL_FLAG_PINNED = 0x4000;
    static constexpr uint16_t CELL_FLAG_NEAR_CLIFF = 0x8000;

    PathfindCellType getType() const { return static_cast<PathfindCellType>(m_typeAndUnits & TYPE_MASK); }
    PathfindCellUnits getUnits() const { return static_cast<PathfindCellUnits>(m_typeAndUnits >> 4); }
    // The cell's layer (1 ground, 2..15) and the layer it connects to (0 none).
    int32_t getLayer() const { return m_layers >> 4; }
    int32_t getConnectLayer() const { return m_layers & 0x0F; }
    void setLayer(int32_t layer) { m_layers = static_cast<uint8_t>((m_layers & 0x0F) | ((layer & 0x0F) << 4)); }
    void setConnectLayer(int32_t layer) { m_layers = static_cast<uint8_t>((m_layers & 0xF0) | (layer & 0x0F)); }
    uint16_t getZone() const { return m_flags & ZONE_MASK; }
    void setZone(uint16_t zone) { m_flags = static_cast<uint16_t>((m_flags & ~ZONE_MASK) | (zone & ZONE_MASK)); }
    bool isPinned() const { return (m_flags & CELL_FLAG_PINNED) != 0; }
    bool isNearCliff() const { return (m_flags & CELL_FLAG_NEAR_CLIFF) != 0; }
    void setNearCliff(bool on)
    {
        m_flags = static_cast<uint16_t>(on ? (m_flags | CELL_FLAG_NEAR_CLIFF) : (m_flags & ~CELL_FLAG_NEAR_CLIFF));
    }
    uint16_t getFlags() const { return m_flags; }
    uint8_t getRawLayers() const { return m_layers; }

    // The cell's record lives in the pool that gave it.
    bool hasInfo() const { return m_info != 0; }
    const PathfindCellInfo* getInfo(const PathfindCellInfoPool& pool) const { return pool.record(m_info); }
    PathfindCellInfo* getInfo(PathfindCellInfoPool& pool) { return pool.record(m_info); }
    // Takes a record for the cell at (x, y) unless it has one; false when the pool is empty.
    bool allocateInfo(PathfindCellInfoPool& pool, int32_t x, int32_t y) { return ensureInfo(pool, x, y); }
    ObjectID getObstacleID(const PathfindCellInfoPool& pool) const
    {
        return hasInfo() ? getInfo(pool)->obstacleID : INVALID_ID;
    }
    ObjectID getGoalUnitID(const PathfindCellInfoPool& pool) const
    {
        return hasInfo() ? getInfo(pool)->goalUnitID : INVALID_ID;
    }
    ObjectID getPosUnitID(const PathfindCellInfoPool& pool) const
    {
        return hasInfo() ? getInfo(pool)->posUnitID : INVALID_ID;
    }
    ObjectID getPinnedUnitID(const PathfindCellInfoPool& pool) const
    {
        return hasInfo() ? getInfo(pool)->pinnedUnitID : INVALID_ID;
    }
    bool isObstacleFence(const PathfindCellInfoPool& pool) const { return hasInfo() && getInfo(pool)->obstacleIsFence; }
    bool isObstacleSeeThrough(const PathfindCellInfoPool& pool) const
    {
        return hasInfo() && getInfo(pool)->obstacleCanSeeThrough;
    }

    // A cell whose info holds an obstacle stays CELL_OBSTACLE whatever is asked.
    void setType(PathfindCellType type);
    // Back to a new cell: clear, no units, flags 0, layers 0x10, the info returned.
    void reset(PathfindCellInfoPool& pool);
    // Returns the info unless the cell is an obstacle, holds units, is pinned or is being searched.
    void releaseInfo(PathfindCellInfoPool& pool);
    // Paints `object` on a CELL_CLEAR or CELL_IMPASSABLE cell (false for any other); an object whose
    // body is rubble leaves CELL_RUBBLE and no obstacle id.
    bool setObstacle(PathfindCellInfoPool& pool, const Object& object, bool isFence, int32_t x, int32_t y);
    // Clears the obstacle of `id` from this cell (units kept); true when the cell changed.
    bool removeObstacle(PathfindCellInfoPool& pool, ObjectID id);
    void setGoalUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y);
    void setPosUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y);
    void setPinnedUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y);

private:
    void setUnits(PathfindCellInfoPool& pool, PathfindCellUnits units)
    {
        const bool held = getUnits() != UNITS_NONE;
        m_typeAndUnits = static_cast<uint8_t>((m_typeAndUnits & 0x0F) | (static_cast<uint8_t>(units) << 4));
        if (held != (units != UNITS_NONE))
            pool.unitCells().note(this, !held);
    }
    void setTypeNibble(PathfindCellType type)
    {
        m_typeAndUnits = static_cast<uint8_t>((m_typeAndUnits & ~TYPE_MASK) | static_cast<uint8_t>(type));
    }
    void setObstacleHeld(bool held)
    {
        m_typeAndUnits =
            static_cast<uint8_t>(held ? (m_typeAndUnits | OBSTACLE_HELD) : (m_typeAndUnits & ~OBSTACLE_HELD));
    }

    // The low nibble holds the type in three bits and whether the record holds an obstacle id (so the
    // type is kept without a look at the record); the high nibble the units.
    static constexpr uint8_t TYPE_MASK = 0x07;
    static constexpr uint8_t OBSTACLE_HELD = 0x08;
    bool ensureInfo(PathfindCellInfoPool& pool, int32_t x, int32_t y)
    {
        if (m_info == 0)
            m_info = pool.allocate(this, x, y);
        return m_info != 0;
    }

    uint32_t m_info = 0;
    uint16_t m_flags = 0;
    uint8_t m_typeAndUnits = CELL_CLEAR;
    uint8_t m_layers = 0x10;
};
static_assert(sizeof(PathfindCell) == 8, "eight cells share a cache line");
