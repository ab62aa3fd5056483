// GridPathfinder: its save block, its part of the checksum and the reservations restored after a
// game has loaded.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

// Each step up adds to the block: 2 the tunneling flag, ignored obstacle and queue, 3 the extent
// and zones, 4 the reservations, 5 the near-cliff bit in the cell words. Reading tests the version
// before each part, so a new field needs a new number and its own test.
constexpr XferVersion PATHFINDER_VERSION = 5;

void xferExtent(Xfer& xfer, IRegion2D& extent)
{
    xfer.xferInt(extent.lo.x);
    xfer.xferInt(extent.lo.y);
    xfer.xferInt(extent.hi.x);
    xfer.xferInt(extent.hi.y);
}

} // namespace

// Saving and loading both run through this one list, so its order is the save format. For ground
// cells x and y are grid coordinates; for a layer they count from the layer's low corner.
void GridPathfinder::ReservationRecord::xfer(Xfer& xfer)
{
    xfer.xferInt(layer);
    xfer.xferInt(x);
    xfer.xferInt(y);
    xfer.xferObjectID(goal);
    xfer.xferObjectID(position);
    xfer.xferObjectID(pinned);
    xfer.xferInt(units);
}

// Every queue slot and wall piece is included, used or not, so leftovers in unused slots would
// alter the checksum. The statistics stay out: they hold measured times, which differ from machine
// to machine.
void GridPathfinder::crcPathfinder(Xfer& xfer)
{
    xferExtent(xfer, m_extent);
    xfer.xferBool(m_mapReady);
    xfer.xferBool(m_isTunneling);
    // A constant zero that still takes its place in the checksum stream; removing it would change
    // what is summed.
    int32_t unused = 0;
    xfer.xferInt(unused);
    xfer.xferObjectID(m_ignoreObstacleID);
    for (ObjectID& id : m_queue)
        xfer.xferObjectID(id);
    xfer.xferInt(m_queueHead);
    xfer.xferInt(m_queueTail);
    xfer.xferInt(m_numWallPieces);
    for (ObjectID& id : m_wallPieces)
        xfer.xferObjectID(id);
    xfer.xferReal(m_wallHeight);
    xfer.xferInt(m_cellsThisFrame);
}

// One routine for both directions: on saving the values pass out unchanged, on loading they are
// overwritten and checked. Loading needs the map classified and the layers set up beforehand,
// because extent, cells and layer sizes are compared with what is already there. Bad data throws
// SAVE_CODE_INVALID_DATA.
void GridPathfinder::xferPathfinder(Xfer& xfer)
{
    XferVersion version = PATHFINDER_VERSION;
    xfer.xferVersion(version, PATHFINDER_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    const auto check = [](bool good) {
        if (!good)
            throw SAVE_CODE_INVALID_DATA;
    };
    if (version >= 2) {
        xfer.xferBool(m_isTunneling);
        xfer.xferObjectID(m_ignoreObstacleID);
        // Queue and indices are read into copies and stored only after the check. An index outside
        // the ring would never be met by the wrapping loop in queueForPath, which would then run
        // forever.
        std::array<ObjectID, PATHFIND_QUEUE_LENGTH> queue = m_queue;
        for (ObjectID& id : queue)
            xfer.xferObjectID(id);
        int32_t head = m_queueHead;
        int32_t tail = m_queueTail;
        int32_t cells = m_cellsThisFrame;
        xfer.xferInt(head);
        xfer.xferInt(tail);
        xfer.xferInt(cells);
        check(head >= 0 && head < PATHFIND_QUEUE_LENGTH && tail >= 0 && tail < PATHFIND_QUEUE_LENGTH && cells >= 0);
        m_queue = queue;
        m_queueHead = head;
        m_queueTail = tail;
        m_cellsThisFrame = cells;
    }
    if (version >= 3) {
        IRegion2D extent = m_extent;
        xferExtent(xfer, extent);
        // The cell words below carry no coordinates and are matched to cells by order alone, so
        // the saved extent must equal the current one.
        check(extent.lo == m_extent.lo && extent.hi == m_extent.hi);
        // From version 5 the word also holds the near-cliff mark: obstacles added and removed
        // during play clear and set it again around themselves, so the map alone cannot rebuild it.
        // Older saves keep the marks of the freshly classified map.
        if (!m_map.empty())
            for (PathfindCell& cell : m_map) {
                // On saving, the word is the zone with the near-cliff bit added; on loading, the
                // transfer replaces it and the two parts are split again below.
                uint16_t word = cell.getZone();
                if (version >= 5 && cell.isNearCliff())
                    word |= PathfindCell::CELL_FLAG_NEAR_CLIFF;
                xfer.xferUnsignedShort(word);
                if (!loading)
                    continue;
                // The pinned bit is never written here, so a version 5 word that has it set is
                // rejected. Older words are only masked down to their zone.
                if (version >= 5) {
                    check((word & PathfindCell::CELL_FLAG_PINNED) == 0);
                    cell.setNearCliff((word & PathfindCell::CELL_FLAG_NEAR_CLIFF) != 0);
                }
                cell.setZone(word & PathfindCell::ZONE_MASK);
            }
        for (int32_t i = LAYER_TOP; i < LAYER_COUNT; ++i) {
            PathfindLayer& layer = m_layers[static_cast<std::size_t>(i)];
            int32_t zone = layer.getZone();
            xfer.xferInt(zone);
            // Only a layer whose saved zone differs is touched. The range check comes before the
            // cast, which would otherwise cut a large value down to 16 bits unnoticed.
            if (loading && zone != layer.getZone()) {
                check(zone >= 0 && zone <= PathfindCell::ZONE_MASK);
                layer.setZone(static_cast<uint16_t>(zone));
                layer.applyZone();
            }
        }
        xferZones(xfer);
    }
    if (version < 4)
        return;

    if (!loading) {
        std::vector<ReservationRecord> records;
        const auto collect = [&](const PathfindCell* cell, int32_t layer, int32_t x, int32_t y) {
            if (cell == nullptr)
                return;
            // Cells with no id and no units state are left out, so the list grows with the
            // reservations and not with the map.
            if (cell->getGoalUnitID(m_pool) == INVALID_ID && cell->getPosUnitID(m_pool) == INVALID_ID &&
                cell->getPinnedUnitID(m_pool) == INVALID_ID && cell->getUnits() == UNITS_NONE)
                return;
            records.push_back({layer, x, y, cell->getGoalUnitID(m_pool), cell->getPosUnitID(m_pool),
                               cell->getPinnedUnitID(m_pool), static_cast<int32_t>(cell->getUnits())});
        };
        if (!m_map.empty()) {
            for (int32_t x = m_extent.lo.x; x <= m_extent.hi.x; ++x)
                for (int32_t y = m_extent.lo.y; y <= m_extent.hi.y; ++y)
                    collect(groundCell(x, y), LAYER_GROUND, x, y);
            for (int32_t i = LAYER_TOP; i < LAYER_COUNT; ++i) {
                PathfindLayer& layer = m_layers[static_cast<std::size_t>(i)];
                // Layer cells are recorded relative to the low corner: with a low x of 40, cell 43
                // is saved as 3, and restoreReservations adds the 40 back.
                for (int32_t x = 0; x < layer.getWidth(); ++x)
                    for (int32_t y = 0; y < layer.getHeight(); ++y)
                        collect(layer.getRawCell(layer.getLowX() + x, layer.getLowY() + y), i, x, y);
            }
        }
        int32_t count = static_cast<int32_t>(records.size());
        xfer.xferInt(count);
        for (ReservationRecord& record : records)
            record.xfer(xfer);
        return;
    }

    // At most one record per cell of the ground and the layers.
    std::size_t cellCount = m_map.size();
    for (int32_t i = LAYER_TOP; i < LAYER_COUNT; ++i) {
        const PathfindLayer& layer = m_layers[static_cast<std::size_t>(i)];
        cellCount += static_cast<std::size_t>(layer.getWidth()) * static_cast<std::size_t>(layer.getHeight());
    }
    int32_t count = 0;
    xfer.xferInt(count);
    // The count is checked before it sizes the vector, so a damaged number cannot ask for a huge
    // allocation. A ground of 100 by 100 cells with one layer of 10 by 4 allows 10040 records.
    check(count >= 0 && static_cast<std::size_t>(count) <= cellCount);
    std::vector<ReservationRecord> records(static_cast<std::size_t>(count));
    for (ReservationRecord& record : records) {
        record.xfer(xfer);
        check(record.layer >= LAYER_GROUND && record.layer < LAYER_COUNT);
        check(record.units >= UNITS_NONE && record.units <= UNITS_GOAL_OTHER_PRESENT);
        // The layer was checked just above, so it can index m_layers here. Coordinates are tested
        // against the extent or the layer's size, according to how they were saved.
        if (record.layer == LAYER_GROUND) {
            check(insideExtent(record.x, record.y));
        } else {
            const PathfindLayer& layer = m_layers[static_cast<std::size_t>(record.layer)];
            check(record.x >= 0 && record.y >= 0 && record.x < layer.getWidth() && record.y < layer.getHeight());
        }
    }
    // The records are only parked here; restoreReservations puts them on the cells. A save older
    // than version 4 has returned earlier and leaves the flag alone.
    m_loadedReservations = std::move(records);
    m_restoreReservations = true;
}

// Works once per load: the flag is dropped at the start, and further calls do nothing. All cells
// are cleared before any record is applied, so the ids left on the map are those of the save and
// not a mixture with what the cells held before.
void GridPathfinder::restoreReservations()
{
    if (!m_restoreReservations)
        return;
    m_restoreReservations = false;
    const auto clear = [&](PathfindCell* cell, int32_t x, int32_t y) {
        if (cell == nullptr || !cell->hasInfo())
            return;
        cell->setGoalUnit(m_pool, INVALID_ID, x, y);
        cell->setPosUnit(m_pool, INVALID_ID, x, y);
        cell->setPinnedUnit(m_pool, INVALID_ID, x, y);
    };
    for (int32_t x = m_extent.lo.x; x <= m_extent.hi.x; ++x)
        for (int32_t y = m_extent.lo.y; y <= m_extent.hi.y; ++y)
            clear(groundCell(x, y), x, y);
    for (int32_t i = LAYER_TOP; i < LAYER_COUNT; ++i) {
        PathfindLayer& layer = m_layers[static_cast<std::size_t>(i)];
        // These loops use grid coordinates, unlike the saving loops, which count from zero within
        // the layer.
        for (int32_t x = layer.getLowX(); x < layer.getLowX() + layer.getWidth(); ++x)
            for (int32_t y = layer.getLowY(); y < layer.getLowY() + layer.getHeight(); ++y)
                clear(layer.getRawCell(x, y), x, y);
    }
    for (const ReservationRecord& record : m_loadedReservations) {
        int32_t x = record.x;
        int32_t y = record.y;
        PathfindCell* cell = nullptr;
        if (record.layer == LAYER_GROUND) {
            cell = insideExtent(x, y) ? groundCell(x, y) : nullptr;
        } else {
            PathfindLayer& layer = m_layers[static_cast<std::size_t>(record.layer)];
            x += layer.getLowX();
            y += layer.getLowY();
            cell = layer.getRawCell(x, y);
        }
        // A record whose cell does not exist is passed over, and the remaining ones are still
        // applied.
        if (cell == nullptr)
            continue;
        // The units state follows from the ids, as when they were reserved.
        if (record.pinned != INVALID_ID)
            cell->setPinnedUnit(m_pool, record.pinned, x, y);
        if (record.position != INVALID_ID)
            cell->setPosUnit(m_pool, record.position, x, y);
        if (record.goal != INVALID_ID)
            cell->setGoalUnit(m_pool, record.goal, x, y);
    }
    m_loadedReservations.clear();
}
