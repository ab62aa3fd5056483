/*
 * Splits the ground cells into zones, numbers that say which cells connect, so that reachability
 * can be tested by comparing two numbers. calculateZones numbers same-type regions inside each
 * block, compacts the numbers, gives each layer one, and then builds join arrays both per block
 * and for the whole map. An array entry names the representative of its class for one kind of
 * movement, and the query methods look a cell's zone up in the array that fits the mover's
 * surfaces. Between full passes, fillZonesAfterObstacleChange patches cells whose zone is 0, and
 * edge facts are derived on demand and kept until invalidated. Zone 0 stands for no zone
 * throughout.
 */
#include "GameEngine/GameLogic/AI/PathfindZoneManager.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <utility>

namespace {

// CELL_WATER, CELL_RUBBLE and CELL_BRIDGE_IMPASSABLE: the types that water movers join to clear ground.
bool joinsWater(PathfindCellType type)
{
    // The test reads the lowest bit of the enumerator, so it depends on the numeric values of
    // PathfindCellType; renumbering or adding a type can change what counts as water here.
    return (type & 1) != 0 && type != CELL_IMPASSABLE;
}

bool isFence(const PathfindCellInfoPool& pool, const PathfindCell& cell)
{
    return cell.getType() == CELL_OBSTACLE && cell.isObstacleFence(pool);
}

// The largest array capacity: 256 doubled until it exceeds the largest zone count.
constexpr uint32_t MAX_CAPACITY = 32768;

// Returns start doubled until it is strictly greater than count, so an equal count still doubles:
// count 256 with start 256 gives 512. A start of 0 would loop for ever, which is why callers pass
// a nonzero one.
uint16_t capacityFor(uint32_t count, uint32_t start)
{
    uint32_t capacity = start;
    while (capacity <= count)
        capacity *= 2;
    return static_cast<uint16_t>(capacity);
}

} // namespace

// --- Blocks ---

void PathfindZoneBlock::allocateArrays(uint16_t count)
{
    // The arrays are kept when the new count still fits, so a block that shrinks and grows again
    // does not reallocate. Once it no longer fits, all of them are dropped together and sized anew
    // below.
    if (count >= m_capacity || m_arrays[0].empty())
        for (std::vector<uint16_t>& joins : m_arrays)
            joins.clear();
    // A block with a single zone has nothing to join, so it gets no arrays. Five zones in a block
    // with capacity 4 give a new capacity of 8.
    if (count > 1 && m_arrays[0].empty()) {
        m_capacity = capacityFor(count, m_capacity == 0 ? 4 : m_capacity);
        for (std::vector<uint16_t>& joins : m_arrays)
            joins.resize(m_capacity);
    }
    m_hasArrays = !m_arrays[0].empty();
}

// Joins the classes of two zones of this block. Entries are indexed by zone minus m_firstZone but
// hold full zone numbers. With first zone 10 and entries 10, 11, 12, merging 11 and 12 gives 10,
// 11, 11; merging 10 and 12 then gives 10, 10, 10. Both zones must lie in the block's range, which
// is not checked here.
void PathfindZoneBlock::merge(int32_t which, uint16_t a, uint16_t b)
{
    std::vector<uint16_t>& joins = m_arrays[static_cast<std::size_t>(which)];
    const uint16_t va = joins[a - m_firstZone];
    const uint16_t vb = joins[b - m_firstZone];
    if (va == vb)
        return;
    const uint16_t low = std::min(va, vb);
    const uint16_t high = std::max(va, vb);
    // Rewriting every entry of the higher class keeps the array flat, so a lookup needs one read
    // and no chain to follow.
    for (uint16_t& entry : joins)
        if (entry == high)
            entry = low;
}

// Derives the block's zone range and its join arrays from the zones already written into the
// cells, so calculateZones may call it only after compaction has reached the grid. Only neighbours
// inside the block are joined; links across block borders belong to the manager's arrays.
void PathfindZoneBlock::buildEquivalences(GridPathfinder& grid, const IRegion2D& cells)
{
    m_firstCell = cells.lo;
    uint16_t first = 0xFFFF;
    uint16_t last = 0;
    for (int32_t x = cells.lo.x; x <= cells.hi.x; ++x)
        for (int32_t y = cells.lo.y; y <= cells.hi.y; ++y) {
            // Compaction keeps the block-by-block order of the numbering, so the lowest and
            // highest zone found here enclose only zones of this block.
            const uint16_t zone = grid.cellAt(LAYER_GROUND, x, y)->getZone();
            first = std::min(first, zone);
            last = std::max(last, zone);
        }
    // Only an empty cell range leaves first above last; the block then ends up with first zone 0
    // and a count of 1.
    if (first > last)
        first = last;
    m_firstZone = first;
    m_zoneCount = static_cast<uint16_t>(last - first + 1);
    allocateArrays(m_zoneCount);
    if (m_arrays[0].empty())
        return;
    // Each zone starts as its own class. The whole capacity is filled, including entries past the
    // zone count, so no stale value from an earlier build survives.
    for (std::vector<uint16_t>& joins : m_arrays)
        for (std::size_t j = 0; j < joins.size(); ++j)
            joins[j] = static_cast<uint16_t>(first + j);
    const PathfindCellInfoPool& pool = grid.getInfoPool();
    const auto join = [this, &pool](const PathfindCell& a, const PathfindCell& b) {
        if (a.getZone() == b.getZone())
            return;
        const PathfindCellType ta = a.getType();
        const PathfindCellType tb = b.getType();
        // The tests are independent, not exclusive: a clear cell beside rubble is joined both in
        // WATER, through joinsWater, and in RUBBLE.
        if ((ta == CELL_CLEAR && joinsWater(tb)) || (tb == CELL_CLEAR && joinsWater(ta)))
            merge(WATER, a.getZone(), b.getZone());
        if ((ta == CELL_CLEAR && tb == CELL_RUBBLE) || (tb == CELL_CLEAR && ta == CELL_RUBBLE))
            merge(RUBBLE, a.getZone(), b.getZone());
        if ((ta == CELL_CLEAR && tb == CELL_CLIFF) || (tb == CELL_CLEAR && ta == CELL_CLIFF))
            merge(CLIFF, a.getZone(), b.getZone());
        if ((isFence(pool, a) && tb == CELL_CLEAR) || (isFence(pool, b) && ta == CELL_CLEAR))
            merge(CRUSHER, a.getZone(), b.getZone());
    };
    // Looking only left and to the previous row visits each adjacent pair once, which is enough
    // because join treats both orders alike.
    for (int32_t y = cells.lo.y; y <= cells.hi.y; ++y)
        for (int32_t x = cells.lo.x; x <= cells.hi.x; ++x) {
            const PathfindCell& cell = *grid.cellAt(LAYER_GROUND, x, y);
            if (x > cells.lo.x)
                join(cell, *grid.cellAt(LAYER_GROUND, x - 1, y));
            if (y > cells.lo.y)
                join(cell, *grid.cellAt(LAYER_GROUND, x, y - 1));
        }
}

// Maps a cell's zone to its class within this block for the given mover. With first zone 10 and
// three zones, a crusher in zone 12 whose CRUSHER entry is 11 continues with index 1, and a cliff
// mover then gets CLIFF entry 1.
uint16_t PathfindZoneBlock::zoneFor(uint32_t surfaces, bool isCrusher, uint16_t zone) const
{
    const uint16_t first = m_firstZone;
    // This also covers a zone outside the block's range: it is answered with the first zone
    // instead of being used as an index.
    if (m_zoneCount <= 1 || !m_hasArrays || zone < first || zone >= first + m_zoneCount)
        return first;
    int32_t c = zone - first;
    // The crusher step comes first because its result is the index for the surface lookup that
    // follows.
    if (isCrusher)
        c = m_arrays[CRUSHER][static_cast<std::size_t>(c)] - first;
    if ((surfaces & LOCOMOTORSURFACE_GROUND) == 0)
        return static_cast<uint16_t>(first + c);
    // The first matching surface decides, in the order cliff, water, rubble; a mover with both
    // cliff and water is answered from CLIFF alone.
    if ((surfaces & LOCOMOTORSURFACE_CLIFF) != 0)
        return m_arrays[CLIFF][static_cast<std::size_t>(c)];
    if ((surfaces & LOCOMOTORSURFACE_WATER) != 0)
        return m_arrays[WATER][static_cast<std::size_t>(c)];
    if ((surfaces & LOCOMOTORSURFACE_RUBBLE) != 0)
        return m_arrays[RUBBLE][static_cast<std::size_t>(c)];
    return static_cast<uint16_t>(first + c);
}

// Saves or loads the block in one fixed field order, which both directions share. The enabled flag
// is passed in by reference because the manager keeps it outside the block.
void PathfindZoneBlock::xfer(Xfer& xfer, uint16_t zoneCount, bool& enabled)
{
    xfer.xferUnsignedShort(m_firstZone);
    xfer.xferUnsignedShort(m_zoneCount);
    // A capacity of 0 in the stream means that no arrays follow, even if m_capacity still
    // remembers an earlier size.
    uint16_t capacity = m_arrays[0].empty() ? 0 : m_capacity;
    xfer.xferUnsignedShort(capacity);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // The sum is taken in 32 bits so that a large first zone cannot wrap around and pass. A
        // nonzero capacity must exceed the zone count, because the check below indexes up to that
        // count.
        if (static_cast<uint32_t>(m_firstZone) + m_zoneCount > zoneCount || capacity > MAX_CAPACITY ||
            (capacity != 0 && capacity <= m_zoneCount))
            throw SAVE_CODE_INVALID_DATA;
        for (std::vector<uint16_t>& joins : m_arrays)
            joins.assign(capacity, 0);
        m_hasArrays = capacity != 0;
        if (capacity != 0)
            m_capacity = capacity;
    }
    if (capacity != 0)
        for (std::vector<uint16_t>& joins : m_arrays) {
            // zoneFor subtracts the first zone from a CRUSHER entry and uses the result as an
            // index, so an entry outside the range would read outside the array.
            for (uint16_t& value : joins)
                xfer.xferUnsignedShort(value);
            // Entries inside the block's range must name a zone of the block.
            if (xfer.mode() == XFER_MODE_LOAD)
                for (uint16_t j = 0; j < m_zoneCount; ++j)
                    if (joins[j] < m_firstZone || joins[j] >= m_firstZone + m_zoneCount)
                        throw SAVE_CODE_INVALID_DATA;
        }
    xfer.xferBool(m_touchesLayer);
    xfer.xferBool(enabled);
}

// --- Manager ---

bool PathfindZoneManager::movesEverywhere(uint32_t surfaces)
{
    // True for air movers and for movers that combine ground, water and cliff. The zone queries
    // answer 1 for these, so any two valid zones compare as connected.
    return (surfaces & LOCOMOTORSURFACE_AIR) != 0 ||
           ((surfaces & LOCOMOTORSURFACE_GROUND) != 0 && (surfaces & LOCOMOTORSURFACE_WATER) != 0 &&
            (surfaces & LOCOMOTORSURFACE_CLIFF) != 0);
}

// Lets the passes run over all arrays by index. GROUND is served by the default case, as is any
// value without a case of its own.
std::vector<uint16_t>& PathfindZoneManager::array(int32_t which)
{
    switch (which) {
    case CLIFF: return m_cliff;
    case WATER: return m_water;
    case RUBBLE: return m_rubble;
    case OBSTACLE: return m_obstacle;
    case CRUSHER: return m_crusher;
    default: return m_ground;
    }
}

void PathfindZoneManager::reset()
{
    m_blocks.clear();
    m_enabled.clear();
    // The high corner lies below the low one, which marks the extent as empty.
    m_extent = {{0, 0}, {-1, -1}};
    m_blocksX = 0;
    m_blocksY = 0;
    m_zoneCount = 0;
    m_zoneRecomputeFrame = NO_RECOMPUTE;
    m_capacity = 0;
    for (int32_t i = 0; i < ARRAY_COUNT; ++i)
        array(i).clear();
}

// Lays out fresh blocks over the extent, dropping their arrays and edge facts, with all of them
// disabled. Blocks are stored column by column, so the index is bx * m_blocksY + by everywhere.
void PathfindZoneManager::allocateBlocks(const IRegion2D& extent)
{
    m_blocks.clear();
    m_extent = extent;
    // Rounds the cell count up to whole blocks. With a block size of 10, cells 0 to 24 give (24 +
    // 10) / 10 = 3 blocks, the last one partly filled; an empty extent gives 0.
    m_blocksX = std::max(0, (extent.hi.x - extent.lo.x + BLOCK_SIZE) / BLOCK_SIZE);
    m_blocksY = std::max(0, (extent.hi.y - extent.lo.y + BLOCK_SIZE) / BLOCK_SIZE);
    m_blocks.resize(static_cast<std::size_t>(m_blocksX) * static_cast<std::size_t>(m_blocksY));
    m_enabled.assign(m_blocks.size(), 0);
}

void PathfindZoneManager::setBlockEnabled(int32_t x, int32_t y, bool enabled)
{
    // A negative index means there is no such block, and the request is ignored.
    if (const std::ptrdiff_t index = blockIndex(x, y); index >= 0)
        m_enabled[static_cast<std::size_t>(index)] = enabled ? 1 : 0;
}

void PathfindZoneManager::enableAllBlocks()
{
    std::fill(m_enabled.begin(), m_enabled.end(), uint8_t{1});
}

void PathfindZoneManager::disableAllBlocks()
{
    std::fill(m_enabled.begin(), m_enabled.end(), uint8_t{0});
}

void PathfindZoneManager::invalidateAllEdgeCells()
{
    for (PathfindZoneBlock& block : m_blocks)
        block.invalidateEdgeCells();
}

// Returns the facts about the cells along the block's four kinds of edge slot for a ground mover,
// with separate cases for crushers and others. They are computed on the first request and reused
// until invalidateEdgeCells. The block coordinates must be in range, and the reference points into
// the block, so it does not outlive a new block layout.
const PathfindEdgeFacts::Case& PathfindZoneManager::edgeCells(int32_t bx, int32_t by, bool isCrusher,
                                                              GridPathfinder& grid)
{
    PathfindZoneBlock& block =
        m_blocks[static_cast<std::size_t>(bx) * static_cast<std::size_t>(m_blocksY) + static_cast<std::size_t>(by)];
    const auto c = static_cast<std::size_t>(isCrusher ? 1 : 0);
    PathfindEdgeFacts::Case& facts = block.m_edgeCells.cases[c];
    const auto validBit = static_cast<uint8_t>(1u << c);
    if ((block.m_edgeCasesValid & validBit) != 0)
        return facts;
    constexpr uint32_t ground = LOCOMOTORSURFACE_GROUND;
    // Neighbouring edge cells mostly share their block and zone: per side of the edge, the answers
    // for the last block and cell zone and for the last zone inside a block are kept and reused.
    struct LastAnswer {
        const PathfindZoneBlock* block = nullptr;
        uint16_t zone = 0;
        uint16_t answer = 0;
        bool set = false;
    };
    // Index 0 serves the block's own cells and index 1 the cells across the edge. Sharing one
    // entry would make the two sides evict each other at every step.
    LastAnswer lastCellZone[2];
    LastAnswer lastEffective[2];
    const auto inBlock = [&](LastAnswer& last, const PathfindZoneBlock* inside, const PathfindCell* cell) {
        if (!last.set || last.block != inside || last.zone != cell->getZone())
            last = {inside, cell->getZone(), zoneInBlock(ground, isCrusher, inside, cell), true};
        return last.answer;
    };
    const auto effective = [&](LastAnswer& last, uint16_t zone) {
        if (!last.set || last.zone != zone)
            last = {nullptr, zone, effectiveZone(ground, isCrusher, zone), true};
        return last.answer;
    };
    // The masks below are only ever added to, so facts left from before an invalidation must be
    // cleared first.
    facts = PathfindEdgeFacts::Case{};
    for (int32_t e = 0; e < PathfindZoneBlock::EDGE_COUNT; ++e)
        for (int32_t k = 0; k < PathfindZoneBlock::CELLS_PER_EDGE; ++k) {
            const int32_t slot = e * PathfindZoneBlock::CELLS_PER_EDGE + k;
            const auto index = static_cast<std::size_t>(slot);
            // Each slot owns one bit of a 64-bit mask, so the edge count times the cells per edge
            // must not exceed 64. With 10 cells per edge, edge 2 and cell 3 use bit 23.
            const uint64_t bit = uint64_t{1} << slot;
            const ICoord2D at = edgeCellAt(bx, by, e, k);
            const PathfindCell* cell = grid.cellAt(LAYER_GROUND, at.x, at.y);
            if (cell == nullptr)
                continue;
            const ICoord2D across{at.x + edgeDirection(e).x, at.y + edgeDirection(e).y};
            const PathfindCell* acrossCell = grid.cellAt(LAYER_GROUND, across.x, across.y);
            facts.present |= bit;
            const uint16_t blockZone =
                inBlock(lastCellZone[0], blockAt(at.x - m_extent.lo.x, at.y - m_extent.lo.y), cell);
            facts.blockZone[index] = blockZone;
            facts.addToZone(blockZone, bit);
            // A cell at the border of the map still counts as present and belongs to its zone, but
            // it has no step across.
            if (acrossCell == nullptr)
                continue;
            const uint16_t acrossZone =
                inBlock(lastCellZone[1], blockAt(across.x - m_extent.lo.x, across.y - m_extent.lo.y), acrossCell);
            facts.acrossZone[index] = acrossZone;
            // A step needs the cell to lie in the zone that represents its class in the block, and
            // both sides to share a whole-map class. For a crusher, a fence cell of zone 12 joined
            // to clear zone 10 is listed under 10 but gets no step bit.
            if (cell->getZone() == blockZone &&
                effective(lastEffective[0], blockZone) == effective(lastEffective[1], acrossZone))
                facts.steps |= bit;
        }
    block.m_edgeCasesValid |= validBit;
    return facts;
}

// Takes cells relative to the low corner of the extent, unlike blockZone, which takes map cells
// and subtracts the corner itself. A position without a block answers false.
bool PathfindZoneManager::blockTouchesLayerAt(int32_t x, int32_t y) const
{
    const PathfindZoneBlock* block = blockAt(x, y);
    return block != nullptr && block->touchesLayer();
}

// Grows all arrays together once the zone count reaches the capacity. Arrays that are large enough
// keep their old contents, so calculateZones resets every entry afterwards.
void PathfindZoneManager::allocateArrays()
{
    if (m_zoneCount >= m_capacity || m_ground.empty()) {
        m_capacity = capacityFor(m_zoneCount, 256);
        for (int32_t i = 0; i < ARRAY_COUNT; ++i)
            array(i).assign(m_capacity, 0);
    }
}

void PathfindZoneManager::merge(std::vector<uint16_t>& joins, uint16_t a, uint16_t b)
{
    // The arrays stay flat (every entry names its class's root), so a merge is one scan.
    const uint16_t ra = joins[joins[a]];
    const uint16_t rb = joins[joins[b]];
    if (ra == rb)
        return;
    const uint16_t root = joins[joins[std::min(ra, rb)]];
    // Entries of both classes are rewritten, so the array is flat again before the next merge
    // relies on it.
    for (uint16_t i = 0; i < m_zoneCount; ++i)
        if (joins[i] == ra || joins[i] == rb)
            joins[i] = root;
}

namespace {

// The whole-map pass joins classes as a forest whose links always point to a smaller zone, so each
// class's root is its smallest zone; flattening then gives the same arrays as merging by scans.
uint16_t rootOf(std::vector<uint16_t>& joins, uint16_t zone)
{
    while (joins[zone] != zone) {
        joins[zone] = joins[joins[zone]];
        zone = joins[zone];
    }
    return zone;
}

void unite(std::vector<uint16_t>& joins, uint16_t a, uint16_t b)
{
    const uint16_t ra = rootOf(joins, a);
    const uint16_t rb = rootOf(joins, b);
    // Linking the larger root to the smaller one is what keeps links pointing downwards; flatten
    // and rootOf both rely on it.
    if (ra != rb)
        joins[std::max(ra, rb)] = std::min(ra, rb);
}

void flatten(std::vector<uint16_t>& joins, uint16_t count)
{
    // The ascending order matters: a link leads to a smaller index that is already flat, so one
    // pass is enough. With 5 linked to 3 and 8 to 5, entry 5 is settled as 3 before entry 8 reads
    // it.
    for (uint16_t i = 0; i < count; ++i)
        joins[i] = joins[joins[i]];
}

} // namespace

// Rebuilds every zone number and join array from the cell types. The order is fixed: number the
// cells, compact, number the layers, size the arrays, build the block arrays, then join over the
// whole map. Each stage reads what the one before it wrote.
void PathfindZoneManager::calculateZones(GridPathfinder& grid)
{
    const IRegion2D extent = grid.getExtent();
    if (extent.hi.x < extent.lo.x || extent.hi.y < extent.lo.y) {
        reset();
        return;
    }
    // An unchanged extent keeps the existing blocks, and with them their enabled flags and array
    // storage.
    if (m_blocks.empty() || m_extent.lo != extent.lo || m_extent.hi != extent.hi)
        allocateBlocks(extent);
    invalidateAllEdgeCells();

    // Provisional numbering inside each block, kept beside the grid so that no number is cut to
    // the cell's 14 bits before compaction.
    const int32_t width = extent.hi.x - extent.lo.x + 1;
    const int32_t height = extent.hi.y - extent.lo.y + 1;
    std::vector<uint32_t> provisional(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const auto at = [&](int32_t x, int32_t y) -> uint32_t& {
        return provisional[static_cast<std::size_t>(x - extent.lo.x) * static_cast<std::size_t>(height) +
                           static_cast<std::size_t>(y - extent.lo.y)];
    };
    // Entry j names the class of provisional zone j. Entry 0 is reserved so that 0 can mean not
    // yet numbered.
    std::vector<uint32_t> classes;
    classes.reserve(24000);
    classes.push_back(0);
    for (int32_t bx = 0; bx < m_blocksX; ++bx)
        for (int32_t by = 0; by < m_blocksY; ++by) {
            PathfindZoneBlock& block = m_blocks[static_cast<std::size_t>(bx) * static_cast<std::size_t>(m_blocksY) +
                                                static_cast<std::size_t>(by)];
            block.setTouchesLayer(false);
            const uint32_t blockFirst = static_cast<uint32_t>(classes.size());
            const int32_t loX = extent.lo.x + bx * BLOCK_SIZE;
            const int32_t loY = extent.lo.y + by * BLOCK_SIZE;
            const int32_t hiX = std::min(extent.hi.x, loX + BLOCK_SIZE - 1);
            const int32_t hiY = std::min(extent.hi.y, loY + BLOCK_SIZE - 1);
            // The first matching neighbour gives the cell its class; a second one with another
            // class merges the two. If the left cell has class 5 and the one in the previous row
            // 7, the cell takes 5 and every 7 in the table becomes 5. The cells keep their
            // provisional numbers, since only the table is rewritten.
            const auto join = [&](uint32_t& zone, uint32_t other) {
                if (zone == 0) {
                    zone = classes[other];
                    return;
                }
                const uint32_t a = classes[zone];
                const uint32_t b = classes[other];
                if (a == b)
                    return;
                const uint32_t low = std::min(a, b);
                const uint32_t high = std::max(a, b);
                // Classes never cross a block border, so the scan can start at the first number
                // given out in this block.
                for (std::size_t j = blockFirst; j < classes.size(); ++j)
                    if (classes[j] == high)
                        classes[j] = low;
            };
            for (int32_t y = loY; y <= hiY; ++y)
                for (int32_t x = loX; x <= hiX; ++x) {
                    const PathfindCell& cell = *grid.cellAt(LAYER_GROUND, x, y);
                    uint32_t& zone = at(x, y);
                    zone = 0;
                    // Neighbours outside the block are ignored, so a region that spans two blocks
                    // gets two zones; the GROUND array reunites them later.
                    if (x > loX && grid.cellAt(LAYER_GROUND, x - 1, y)->getType() == cell.getType())
                        join(zone, at(x - 1, y));
                    if (y > loY && grid.cellAt(LAYER_GROUND, x, y - 1)->getType() == cell.getType())
                        join(zone, at(x, y - 1));
                    if (zone == 0) {
                        zone = static_cast<uint32_t>(classes.size());
                        classes.push_back(zone);
                    }
                    if (cell.getConnectLayer() > LAYER_GROUND)
                        block.setTouchesLayer(true);
                }
        }

    // Compaction, then one zone per layer entry.
    std::vector<uint32_t> compact(classes.size(), 0);
    uint32_t next = 1;
    // A class is named by its smallest member, so its compact number is known before any other
    // member asks for it. A table of 0, 1, 2, 1, 4 compacts to 0, 1, 2, 1, 3.
    for (std::size_t j = 1; j < classes.size(); ++j)
        compact[j] = classes[j] == j ? next++ : compact[classes[j]];
    // The layers take the numbers from next to next + LAYER_COUNT - 1, so the last of them is what
    // must fit. The check runs before any cell's zone is overwritten.
    if (next + LAYER_COUNT - 1 > MAX_ZONE) {
        logText(LogCategory::Engine, LogLevel::Error,
                "Pathfinding: the map has " + std::to_string(next + LAYER_COUNT - 1) +
                    " zones, more than the 16383 a cell can name; the map is refused");
        throw ERROR_CORRUPT_FILE;
    }
    for (int32_t x = extent.lo.x; x <= extent.hi.x; ++x)
        for (int32_t y = extent.lo.y; y <= extent.hi.y; ++y)
            grid.cellAt(LAYER_GROUND, x, y)->setZone(static_cast<uint16_t>(compact[at(x, y)]));
    m_zoneCount = static_cast<uint16_t>(next);
    for (int32_t l = 0; l < LAYER_COUNT; ++l) {
        PathfindLayer& layer = grid.getLayer(l);
        // Every layer entry uses up a number, in use or not, so the zone count is always the
        // compacted count plus LAYER_COUNT.
        layer.setZone(m_zoneCount++);
        layer.applyZone();
        const bool inUse = l == LAYER_WALL ? layer.hasGrid() : layer.getBridge() != nullptr;
        // Layers that are unused or destroyed have a zone but do not mark the blocks at their
        // ends.
        if (inUse && !layer.isDestroyed())
            for (const ICoord2D end : {layer.getStartCell(), layer.getEndCell()})
                if (PathfindZoneBlock* block = blockAt(end.x - extent.lo.x, end.y - extent.lo.y))
                    block->setTouchesLayer(true);
    }

    allocateArrays();
    for (int32_t bx = 0; bx < m_blocksX; ++bx)
        for (int32_t by = 0; by < m_blocksY; ++by) {
            const int32_t loX = extent.lo.x + bx * BLOCK_SIZE;
            const int32_t loY = extent.lo.y + by * BLOCK_SIZE;
            const IRegion2D cells{
                {loX, loY}, {std::min(extent.hi.x, loX + BLOCK_SIZE - 1), std::min(extent.hi.y, loY + BLOCK_SIZE - 1)}};
            m_blocks[static_cast<std::size_t>(bx) * static_cast<std::size_t>(m_blocksY) + static_cast<std::size_t>(by)]
                .buildEquivalences(grid, cells);
        }
    for (int32_t i = 0; i < ARRAY_COUNT; ++i) {
        std::vector<uint16_t>& joins = array(i);
        for (std::size_t j = 0; j < joins.size(); ++j)
            joins[j] = static_cast<uint16_t>(j);
    }

    const PathfindCellInfoPool& pool = grid.getInfoPool();
    // Joins two adjacent cells in the whole-map arrays. Adjacent cells of one type inside a block
    // already share a zone, so the same-type case only acts across block borders.
    const auto join = [this, &pool](const PathfindCell& a, const PathfindCell& b) {
        const uint16_t za = a.getZone();
        const uint16_t zb = b.getZone();
        if (za == zb)
            return;
        const PathfindCellType ta = a.getType();
        const PathfindCellType tb = b.getType();
        if (ta == tb) {
            unite(m_ground, za, zb);
            return;
        }
        const auto asClear = [](PathfindCellType type) { return type == CELL_OBSTACLE ? CELL_CLEAR : type; };
        // The types differ here, so this holds only for a clear cell beside an obstacle.
        if (asClear(ta) == asClear(tb))
            unite(m_obstacle, za, zb);
        if ((isFence(pool, a) && tb == CELL_CLEAR) || (isFence(pool, b) && ta == CELL_CLEAR))
            unite(m_crusher, za, zb);
        if ((ta == CELL_CLEAR && joinsWater(tb)) || (tb == CELL_CLEAR && joinsWater(ta)))
            unite(m_water, za, zb);
        if ((ta == CELL_CLEAR && tb == CELL_RUBBLE) || (tb == CELL_CLEAR && ta == CELL_RUBBLE))
            unite(m_rubble, za, zb);
        if ((ta == CELL_CLEAR && tb == CELL_CLIFF) || (tb == CELL_CLEAR && ta == CELL_CLIFF))
            unite(m_cliff, za, zb);
    };
    for (int32_t y = extent.lo.y; y <= extent.hi.y; ++y)
        for (int32_t x = extent.lo.x; x <= extent.hi.x; ++x) {
            const PathfindCell& cell = *grid.cellAt(LAYER_GROUND, x, y);
            // A clear cell that connects to a layer puts the layer's zone in its own ground class,
            // which is how ground on both ends of a layer can become connected.
            if (cell.getType() == CELL_CLEAR && cell.getConnectLayer() > LAYER_GROUND)
                unite(m_ground, cell.getZone(), grid.getLayer(cell.getConnectLayer()).getZone());
            if (x > extent.lo.x)
                join(cell, *grid.cellAt(LAYER_GROUND, x - 1, y));
            if (y > extent.lo.y)
                join(cell, *grid.cellAt(LAYER_GROUND, x, y - 1));
        }

    for (int32_t i = 0; i < ARRAY_COUNT; ++i)
        flatten(array(i), m_zoneCount);

    for (uint16_t l = 1; l < m_zoneCount; ++l)
        m_ground[l] = m_ground[m_ground[l]];
    // Folds the ground classes into each other array, so that a mover with an extra surface also
    // keeps every plain ground connection. If ground joins 7 to 3 and water joins 9 to 7, water
    // entry 9 goes from 7 through ground to 3.
    for (int32_t i = 0; i < ARRAY_COUNT; ++i) {
        if (i == GROUND)
            continue;
        std::vector<uint16_t>& joins = array(i);
        for (uint16_t b = 0; b < m_zoneCount; ++b)
            joins[b] = m_ground[joins[m_ground[joins[b]]]];
        // Catches a ground root left outside its members' class. If ground joins 7 to 3 and water
        // joins 7 to 2, entry 3 still says 3 after the loop above; merging 2 and 3 sets it to 2,
        // so 3 and 7 agree again.
        for (uint16_t c = 0; c < m_zoneCount; ++c)
            if (joins[c] != m_ground[c])
                merge(joins, joins[joins[c]], joins[m_ground[c]]);
    }
    // The full pass satisfies any pending request.
    m_zoneRecomputeFrame = NO_RECOMPUTE;
}

// Looks a zone up in the whole-map array for the surfaces, with the same order of precedence as
// the block's zoneFor. Without the ground surface the plain ground class is used, and a zone
// beyond the arrays gives 0.
uint16_t PathfindZoneManager::surfaceZone(uint32_t surfaces, uint16_t zone) const
{
    if (zone >= m_ground.size())
        return 0;
    if ((surfaces & LOCOMOTORSURFACE_GROUND) != 0) {
        if ((surfaces & LOCOMOTORSURFACE_CLIFF) != 0)
            return m_cliff[zone];
        if ((surfaces & LOCOMOTORSURFACE_WATER) != 0)
            return m_water[zone];
        if ((surfaces & LOCOMOTORSURFACE_RUBBLE) != 0)
            return m_rubble[zone];
    }
    return m_ground[zone];
}

// Gives the whole-map class of a zone for a mover; two zones connect when the results match. The
// crusher class is resolved first and then looked up by surface, so the stored entries must
// themselves be valid indices.
uint16_t PathfindZoneManager::effectiveZone(uint32_t surfaces, bool isCrusher, uint16_t zone) const
{
    if (zone > m_zoneCount || zone >= m_ground.size())
        return 0;
    if (movesEverywhere(surfaces))
        return 1;
    if (isCrusher)
        zone = m_crusher[zone];
    return surfaceZone(surfaces, zone);
}

uint16_t PathfindZoneManager::zoneIgnoringObstacles(uint16_t zone) const
{
    if (zone >= m_obstacle.size())
        return 0;
    // The obstacle array joins clear cells with obstacles, and the ground lookup then names the
    // class that results.
    return m_ground[m_obstacle[zone]];
}

uint16_t PathfindZoneManager::blockZone(uint32_t surfaces, bool isCrusher, int32_t x, int32_t y,
                                        GridPathfinder& grid) const
{
    return zoneInBlock(surfaces, isCrusher, blockAt(x - m_extent.lo.x, y - m_extent.lo.y),
                       grid.cellAt(LAYER_GROUND, x, y));
}

// Answers for connections inside one block only, where effectiveZone answers for the whole map. A
// missing block or cell, a cell without a zone, or a result beyond the zone count gives 0.
uint16_t PathfindZoneManager::zoneInBlock(uint32_t surfaces, bool isCrusher, const PathfindZoneBlock* block,
                                          const PathfindCell* cell) const
{
    if (block == nullptr || cell == nullptr || cell->getZone() == 0)
        return 0;
    if (movesEverywhere(surfaces))
        return 1;
    const uint16_t zone = block->zoneFor(surfaces, isCrusher, cell->getZone());
    return zone >= m_zoneCount ? 0 : zone;
}

void PathfindZoneManager::markZonesDirty(uint32_t currentFrame)
{
    if (currentFrame < 2)
        m_zoneRecomputeFrame = 2;
    else
        m_zoneRecomputeFrame = std::min(m_zoneRecomputeFrame, currentFrame + RECOMPUTE_DELAY);
}

// Gives cells with zone 0 in or just past the changed region the zone of a connected same-type
// neighbour, without renumbering the map. Cells that already have a zone are left alone, and so
// are the join arrays. A cell with no suitable neighbour keeps zone 0.
void PathfindZoneManager::fillZonesAfterObstacleChange(GridPathfinder& grid, const IRegion2D& changed)
{
    // Every block that holds a changed cell or a neighbour of one derives its edge facts again.
    for (int32_t bx = std::max(0, (changed.lo.x - 1 - m_extent.lo.x) / BLOCK_SIZE);
         bx <= std::min(m_blocksX - 1, (changed.hi.x + 1 - m_extent.lo.x) / BLOCK_SIZE); ++bx)
        for (int32_t by = std::max(0, (changed.lo.y - 1 - m_extent.lo.y) / BLOCK_SIZE);
             by <= std::min(m_blocksY - 1, (changed.hi.y + 1 - m_extent.lo.y) / BLOCK_SIZE); ++by)
            m_blocks[static_cast<std::size_t>(bx) * static_cast<std::size_t>(m_blocksY) + static_cast<std::size_t>(by)]
                .invalidateEdgeCells();
    IRegion2D area{changed.lo, {changed.hi.x + 1, changed.hi.y + 1}};
    area.lo.x = std::max(area.lo.x, m_extent.lo.x);
    area.lo.y = std::max(area.lo.y, m_extent.lo.y);
    area.hi.x = std::min(area.hi.x, m_extent.hi.x);
    area.hi.y = std::min(area.hi.y, m_extent.hi.y);
    // After clamping, an area without cells means the change lies outside the map. It also
    // guarantees that the unchecked cell lookups below stay on the grid.
    if (area.hi.x < area.lo.x || area.hi.y < area.lo.y)
        return;
    const auto cell = [&grid](int32_t x, int32_t y) { return grid.cellAt(LAYER_GROUND, x, y); };
    const auto sameType = [&](int32_t x, int32_t y, PathfindCellType type) { return cell(x, y)->getType() == type; };
    for (int32_t bx = (area.lo.x - m_extent.lo.x) / BLOCK_SIZE; bx <= (area.hi.x - m_extent.lo.x) / BLOCK_SIZE; ++bx)
        for (int32_t by = (area.lo.y - m_extent.lo.y) / BLOCK_SIZE; by <= (area.hi.y - m_extent.lo.y) / BLOCK_SIZE;
             ++by) {
            PathfindZoneBlock* block = blockAt(bx * BLOCK_SIZE, by * BLOCK_SIZE);
            if (block == nullptr)
                continue;
            block->setTouchesLayer(false);
            // Neighbours are read only within this block's part of the area, because a zone copied
            // from another block would fall outside the range that zoneFor accepts.
            const int32_t loX = std::max(area.lo.x, m_extent.lo.x + bx * BLOCK_SIZE);
            const int32_t loY = std::max(area.lo.y, m_extent.lo.y + by * BLOCK_SIZE);
            const int32_t hiX = std::min(area.hi.x, m_extent.lo.x + bx * BLOCK_SIZE + BLOCK_SIZE - 1);
            const int32_t hiY = std::min(area.hi.y, m_extent.lo.y + by * BLOCK_SIZE + BLOCK_SIZE - 1);
            for (int32_t y = loY; y <= hiY; ++y)
                for (int32_t x = loX; x <= hiX; ++x) {
                    PathfindCell* c = cell(x, y);
                    if (c->getZone() != 0)
                        continue;
                    const PathfindCellType type = c->getType();
                    if (x > loX && sameType(x - 1, y, type))
                        c->setZone(cell(x - 1, y)->getZone());
                    if (c->getZone() == 0 && y > loY && sameType(x, y - 1, type))
                        c->setZone(cell(x, y - 1)->getZone());
                    // The diagonal neighbour counts only if the cell between the two has the same
                    // type, so that a real path of adjacent cells joins them.
                    if (c->getZone() == 0 && y > loY && x < hiX && sameType(x + 1, y - 1, type) &&
                        sameType(x + 1, y, type))
                        c->setZone(cell(x + 1, y - 1)->getZone());
                }
            // The reverse pass carries zones the way the first one could not. In a row of one type
            // with zones 0, 0, 5, the forward pass changes nothing, and this one copies the 5 to
            // the middle cell and then to the first.
            for (int32_t y = hiY; y >= loY; --y)
                for (int32_t x = hiX; x >= loX; --x) {
                    PathfindCell* c = cell(x, y);
                    if (c->getZone() != 0)
                        continue;
                    const PathfindCellType type = c->getType();
                    if (x < hiX && sameType(x + 1, y, type))
                        c->setZone(cell(x + 1, y)->getZone());
                    if (c->getZone() == 0 && y < hiY && sameType(x, y + 1, type))
                        c->setZone(cell(x, y + 1)->getZone());
                    if (c->getZone() == 0 && y < hiY && x < hiX && sameType(x + 1, y + 1, type) &&
                        sameType(x + 1, y, type))
                        c->setZone(cell(x + 1, y + 1)->getZone());
                }
        }
}

// Writes or reads the zone count, recompute frame, arrays and blocks. The two branches must keep
// the same field order. The extent is not stored, so loading needs a manager already laid out for
// the same map.
void PathfindZoneManager::xfer(Xfer& xfer)
{
    if (xfer.mode() != XFER_MODE_LOAD) {
        uint16_t capacity = m_ground.empty() ? 0 : m_capacity;
        xfer.xferUnsignedShort(m_zoneCount);
        xfer.xferUnsignedInt(m_zoneRecomputeFrame);
        xfer.xferUnsignedShort(capacity);
        if (capacity != 0)
            for (int32_t i = 0; i < ARRAY_COUNT; ++i)
                for (uint16_t& value : array(i))
                    xfer.xferUnsignedShort(value);
        xfer.xferInt(m_blocksX);
        xfer.xferInt(m_blocksY);
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            bool enabled = m_enabled[b] != 0;
            m_blocks[b].xfer(xfer, m_zoneCount, enabled);
        }
        return;
    }

    // Loaded into a copy that replaces this manager only when the whole block was good.
    PathfindZoneManager loaded;
    loaded.m_extent = m_extent;
    loaded.m_blocks = m_blocks;
    loaded.m_enabled = m_enabled;
    loaded.m_blocksX = m_blocksX;
    loaded.m_blocksY = m_blocksY;
    xfer.xferUnsignedShort(loaded.m_zoneCount);
    xfer.xferUnsignedInt(loaded.m_zoneRecomputeFrame);
    uint16_t capacity = 0;
    xfer.xferUnsignedShort(capacity);
    // Zone numbers start at 0, so the count may be one more than the highest zone. The capacity
    // must exceed the count, since lookups use zones as indices.
    if (loaded.m_zoneCount > MAX_ZONE + 1 || capacity > MAX_CAPACITY ||
        (capacity != 0 && capacity <= loaded.m_zoneCount))
        throw SAVE_CODE_INVALID_DATA;
    loaded.m_capacity = capacity;
    if (capacity != 0)
        for (int32_t i = 0; i < ARRAY_COUNT; ++i) {
            std::vector<uint16_t>& joins = loaded.array(i);
            joins.assign(capacity, 0);
            for (uint16_t& value : joins) {
                xfer.xferUnsignedShort(value);
                // Entries are used as indices into these arrays in effectiveZone and merge, so
                // each one must lie below the capacity.
                if (value >= capacity)
                    throw SAVE_CODE_INVALID_DATA;
            }
        }
    int32_t blocksX = 0;
    int32_t blocksY = 0;
    xfer.xferInt(blocksX);
    xfer.xferInt(blocksY);
    // The block records carry no position and are matched by order alone, so a different layout
    // would assign them to the wrong blocks.
    if (blocksX != m_blocksX || blocksY != m_blocksY)
        throw SAVE_CODE_INVALID_DATA;
    for (std::size_t b = 0; b < loaded.m_blocks.size(); ++b) {
        bool enabled = false;
        loaded.m_blocks[b].xfer(xfer, loaded.m_zoneCount, enabled);
        loaded.m_enabled[b] = enabled ? 1 : 0;
    }
    *this = std::move(loaded);
    // Edge facts are not in the stream, and the copied blocks still carry those derived before
    // loading.
    invalidateAllEdgeCells(); // the cells' zones were loaded too
}
