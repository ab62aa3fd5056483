// The partition's shroud, threat and value: cell counters spread over discs, the delayed undo of
// looks, whole-map operations, status and shroudedness queries, snapshots across a change of grid,
// and the computer opponents' cell searches.
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cmath>

namespace {

using LogicHelpers::validPlayer;

} // namespace

// --- Entries ---

int32_t CellPartitionData::getShroudedStatus(int32_t playerIndex)
{
    // Until m_updatedOnce is set the coverage says nothing, so the answer is unset rather than
    // shrouded.
    if (!validPlayer(playerIndex) || !m_manager->m_updatedOnce)
        return SHROUDEDNESS_UNSET;
    // The covered cells are counted afresh on each call; unlike getShroudedness, this neither
    // reads nor writes the kept value and knows nothing of ghosts or of what was seen before.
    int32_t shrouded = 0, fogged = 0;
    for (int32_t i = 0; i < m_coverageInUse; ++i) {
        const int32_t status = m_coverage[static_cast<std::size_t>(i)].cell->shroudStatus(playerIndex);
        shrouded += status == CELL_STATUS_SHROUDED ? 1 : 0;
        fogged += status == CELL_STATUS_FOGGED ? 1 : 0;
    }
    // An entry covering no cell counts as shrouded. This test must come before the fogged one:
    // with 4 of 4 cells shrouded, shrouded + fogged is 4 as well and would read as fogged.
    if (m_coverageInUse == 0 || shrouded == m_coverageInUse)
        return SHROUDEDNESS_SHROUDED;
    // No covered cell is clear here, but at least one is fogged: 3 shrouded and 1 fogged of 4 give
    // fogged.
    if (shrouded + fogged == m_coverageInUse)
        return SHROUDEDNESS_FOGGED;
    // At least one cell is clear from here on. With 6 cells, 2 shrouded and 1 fogged give partial;
    // none of either gives clear.
    return shrouded + fogged == 0 ? SHROUDEDNESS_CLEAR : SHROUDEDNESS_PARTIAL;
}

// Answers from the value kept per player while that is set, and otherwise counts the covered cells
// again. The recount has side effects: it updates m_everSeen and the previous value, and has the
// ghost object capture or release its picture for the player.
int32_t CellPartitionData::getShroudedness(int32_t player)
{
    // The kind bits are looked up by name once, on the first call, and kept for all entries.
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    static const KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    if (!validPlayer(player))
        return SHROUDEDNESS_UNSET;
    // Storing unset keeps the answer open, so the first call after the partition's update does a
    // real count.
    if (!m_manager->m_updatedOnce)
        return m_shroudedness[player] = SHROUDEDNESS_UNSET;
    if (m_shroudedness[player] != SHROUDEDNESS_UNSET)
        return m_shroudedness[player];
    int32_t shrouded = 0, fogged = 0;
    for (int32_t i = 0; i < m_coverageInUse; ++i) {
        const int32_t status = m_coverage[static_cast<std::size_t>(i)].cell->shroudStatus(player);
        shrouded += status == CELL_STATUS_SHROUDED ? 1 : 0;
        fogged += status == CELL_STATUS_FOGGED ? 1 : 0;
    }
    const int32_t count = m_coverageInUse;
    // Read before it is overwritten below, because both the capture and the release of the ghost's
    // picture depend on the change from this value to the new one.
    const int32_t previous = m_previousShroudedness[player];
    int32_t value;
    if (count == 0) {
        value = SHROUDEDNESS_SHROUDED;
        m_everSeen[player] = false;
    } else if (shrouded == count) {
        value = SHROUDEDNESS_SHROUDED;
        m_everSeen[player] = false;
    } else if (shrouded + fogged == count) {
        value = SHROUDEDNESS_FOGGED;
        // Fogged cells alone do not make an object with a ghost fogged; it must also be allowed to
        // stay in the fog. An entry without an object or a ghost skips this rule and stays fogged.
        if (m_object != nullptr && m_ghostObject != nullptr) {
            const bool isImmobile = m_object->hasKindOf(immobile);
            const Player* viewer = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(player) : nullptr;
            const bool neutral = viewer != nullptr && viewer->relationWithTeam(m_object->getTeam()) == NEUTRAL;
            // For a neutral viewer being immobile is enough. Otherwise the object must also have
            // been seen by this player and must not be a mine: an immobile enemy object whose
            // cells were never clear for the player is reported as shrouded, even with all its
            // cells fogged.
            const bool keepsFog = neutral ? isImmobile : isImmobile && m_everSeen[player] && !m_object->hasKindOf(mine);
            if (!keepsFog)
                value = SHROUDEDNESS_SHROUDED;
        }
        // An entry that was fogged already does not pass the comparison, so its picture is not
        // captured a second time while it stays in the fog.
        if (value == SHROUDEDNESS_FOGGED && previous < SHROUDEDNESS_FOGGED && m_ghostObject != nullptr)
            m_ghostObject->captureForPlayer(player);
    } else {
        // Reached only with at least one clear cell, so a single clear cell among many is enough
        // to count the object as seen. The mark lasts until all its cells are shrouded or it
        // covers none.
        m_everSeen[player] = true;
        value = shrouded != 0 || fogged != 0 ? SHROUDEDNESS_PARTIAL : SHROUDEDNESS_CLEAR;
    }
    // A fogged picture goes whenever the entry stops being fogged: seen again, all shrouded, kept
    // out of fog though its cells are fogged, or covering nothing.
    if (m_ghostObject != nullptr && previous == SHROUDEDNESS_FOGGED && value != SHROUDEDNESS_FOGGED)
        m_ghostObject->releaseForPlayer(player);
    if (count > 0)
        m_previousShroudedness[player] = value;
    return m_shroudedness[player] = value;
}

void CellPartitionData::setPreviousShroudedness(int32_t player, int32_t value)
{
    if (!validPlayer(player))
        return;
    m_previousShroudedness[player] = value;
    // Any value but shrouded counts as having been seen; the fog rule in getShroudedness needs
    // this mark for immobile objects that are not neutral to the player.
    m_everSeen[player] = value != SHROUDEDNESS_SHROUDED;
}

// --- Cells and discs ---

int32_t CellPartitionManager::localPlayerIndex() const
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // With -1, onCellShroudChanged matches no player index of 0 or more and pushes nothing to the
    // client.
    return local != nullptr ? local->getPlayerIndex() : -1;
}

// To be called after a cell's status changed for the player. The local player's index is passed in
// so that a walk over many cells looks it up once.
void CellPartitionManager::onCellShroudChanged(PartitionCell& cell, int32_t player, int32_t localPlayer)
{
    // Entries covering this cell hold an answer counted from its old status; dropping it makes
    // their next getShroudedness count again.
    for (CellCoverage* record = cell.getFirstCoverage(); record != nullptr; record = record->next)
        record->data->invalidateShroudedness(player);
    if (player == localPlayer && TheLogicToClient != nullptr)
        TheLogicToClient->pushShroudCellChange(cell.getCellX(), cell.getCellY(), cell.shroudStatus(player));
}

// Calls apply once for each chosen player and each disc cell inside the grid. It is handed the
// clamped centre and the disc too, so that applyFalloff can work out a cell's offset from the
// centre.
template <typename Apply>
void CellPartitionManager::forEachDiscCell(float x, float y, float radius, uint16_t playerMask, Apply&& apply)
{
    if (m_totalCellCount <= 0)
        return;
    // Radii are clamped to the grid; so are centres far outside it (which then reach no cell).
    const int32_t limit = std::max(m_cellCountX, m_cellCountY) + 1;
    // A radius of 0 still uses a disc of one cell's radius. With cells of 40, a radius of 95 gives
    // 2.375, rounded up to 3.
    const int32_t cells = std::clamp(ceilToRing(radius), 1, limit);
    // On a grid 100 columns wide and 80 rows high the limit is 101, and the centre column is held
    // within -102 to 202. The largest disc then ends at column -1 or starts at column 101, both
    // outside, while the sums stay far from overflow.
    const int32_t cx = std::clamp(cellColumn(x), -limit - 1, m_cellCountX + limit + 1);
    const int32_t cy = std::clamp(cellRow(y), -limit - 1, m_cellCountY + limit + 1);
    const CellDisc& disc = discOfRadius(cells);
    const int32_t playerCount = ThePlayerList != nullptr ? ThePlayerList->getPlayerCount() : PARTITION_PLAYERS;
    // Without a player list each number up to PARTITION_PLAYERS serves as the player index itself.
    for (int32_t nth = playerCount - 1; nth >= 0; --nth) {
        int32_t player = nth;
        if (ThePlayerList != nullptr) {
            const Player* listed = ThePlayerList->getNthPlayer(nth);
            if (listed == nullptr)
                continue;
            // The place in the list and the player's own index may differ; the mask and the cells'
            // counters go by the index.
            player = listed->getPlayerIndex();
        }
        // The validity test must stand first, as shifting by a negative or too large index is
        // undefined.
        if (!validPlayer(player) || (playerMask & (1u << player)) == 0)
            continue;
        disc.forEachSpan(cx, cy, [&](const CellDisc::Span& span) {
            // Rows outside the grid are passed over and columns are clipped to it: a span from -3
            // to 2 touches columns 0 to 2. Without this the index would fall into another row or
            // outside the array.
            if (span.row < 0 || span.row >= m_cellCountY)
                return;
            for (int32_t column = std::max(span.firstColumn, 0); column <= std::min(span.lastColumn, m_cellCountX - 1);
                 ++column)
                apply(m_cells[static_cast<std::size_t>(column + span.row * m_cellCountX)], player, cx, cy, disc);
        });
    }
}

// The result of the change tells whether entries and client must hear of it, so cells for which it
// returns false cost no walk over their coverage.
void CellPartitionManager::changeShroudOverDisc(float x, float y, float radius, uint16_t playerMask,
                                                bool (PartitionCell::*change)(int32_t))
{
    const int32_t local = localPlayerIndex();
    forEachDiscCell(x, y, radius, playerMask,
                    [&](PartitionCell& cell, int32_t player, int32_t, int32_t, const CellDisc&) {
                        if ((cell.*change)(player))
                            onCellShroudChanged(cell, player, local);
                    });
}

void CellPartitionManager::revealAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask)
{
    changeShroudOverDisc(x, y, radius, playerMask, &PartitionCell::addLooker);
}

// Give the same centre, radius and mask as the reveal: the cells are found anew from these, and
// other values would take lookers from cells that never got one.
void CellPartitionManager::undoRevealAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask)
{
    changeShroudOverDisc(x, y, radius, playerMask, &PartitionCell::removeLooker);
}

void CellPartitionManager::shroudAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask)
{
    changeShroudOverDisc(x, y, radius, playerMask, &PartitionCell::addShrouder);
}

void CellPartitionManager::undoShroudAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask)
{
    changeShroudOverDisc(x, y, radius, playerMask, &PartitionCell::removeShrouder);
}

void CellPartitionManager::applyFalloff(float x, float y, float radius, uint32_t amount, uint16_t playerMask,
                                        bool threat, bool add)
{
    if (amount == 0)
        return; // every cell's part is 0
    const float full = static_cast<float>(amount);
    forEachDiscCell(x, y, radius, playerMask,
                    [&](PartitionCell& cell, int32_t player, int32_t cx, int32_t cy, const CellDisc& disc) {
                        // The offset is taken from the clamped centre handed to the walk, not from
                        // the world position, so it matches the disc's own cells.
                        const float share = disc.falloffShare(cell.getCellX() - cx, cell.getCellY() - cy);
                        // The fraction is cut off: 100 at a share of 0.335 gives 33. Adding and
                        // removing run the same sum, so a removal with the same arguments takes
                        // off exactly what was added.
                        const auto part = static_cast<int32_t>(std::trunc(full * share));
                        if (threat)
                            add ? cell.addThreat(player, part) : cell.removeThreat(player, part);
                        else
                            add ? cell.addValue(player, part) : cell.removeValue(player, part);
                    });
}

// Discs are built on first use and kept by radius, so repeated looks of one size share one. The
// radius must not be negative; forEachDiscCell passes at least 1.
const CellDisc& CellPartitionManager::discOfRadius(int32_t radius)
{
    // The radius is itself the index, so a radius of 5 needs six places. Growing the table moves
    // the pointers but not the discs, so references handed out earlier stay valid.
    if (static_cast<std::size_t>(radius) >= m_discs.size())
        m_discs.resize(static_cast<std::size_t>(radius) + 1);
    std::unique_ptr<CellDisc>& disc = m_discs[static_cast<std::size_t>(radius)];
    if (disc == nullptr)
        disc = std::make_unique<CellDisc>(radius);
    return *disc;
}

void CellPartitionManager::addValue(float x, float y, float radius, uint32_t value, uint16_t playerMask)
{
    applyFalloff(x, y, radius, value, playerMask, false, true);
}

void CellPartitionManager::removeValue(float x, float y, float radius, uint32_t value, uint16_t playerMask)
{
    applyFalloff(x, y, radius, value, playerMask, false, false);
}

void CellPartitionManager::addThreat(float x, float y, float radius, uint32_t value, uint16_t playerMask)
{
    applyFalloff(x, y, radius, value, playerMask, true, true);
}

void CellPartitionManager::removeThreat(float x, float y, float radius, uint32_t value, uint16_t playerMask)
{
    applyFalloff(x, y, radius, value, playerMask, true, false);
}

// --- Delayed undo of looks ---

void CellPartitionManager::queueUndoReveal(float x, float y, float radius, uint16_t playerMask)
{
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    const uint32_t delay = TheWritableGlobalData != nullptr ? TheWritableGlobalData->unlookPersistDuration : 0;
    // The queue owns this record; it is deleted when its look is undone or when the queue is
    // cleared.
    auto* info = new SightingInfo;
    info->position = {x, y, 0.0f};
    info->radius = radius;
    info->playerMask = playerMask;
    // Here data holds the frame that must have passed before the look is undone.
    info->data = frame + delay;
    m_pendingUndoReveals.push_back(info);
}

void CellPartitionManager::processPendingUndoReveals(bool onlyDue)
{
    // Without onlyDue the limit is the largest 32-bit number, so looks whose time has not come
    // pass the test as well.
    const uint32_t limit = onlyDue ? (TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0) : 0xFFFFFFFFu;
    // The comparison is strict: a look queued at frame 1000 with a delay of 30 stays at frame 1030
    // and goes at 1031. The walk stops at the first look not yet due, which relies on the queue
    // being in order of due frame, as it is while the delay does not change.
    while (!m_pendingUndoReveals.empty() && m_pendingUndoReveals.front()->data < limit) {
        SightingInfo* info = m_pendingUndoReveals.front();
        m_pendingUndoReveals.pop_front();
        undoRevealAreaForPlayerMask(info->position.x, info->position.y, info->radius, info->playerMask);
        delete info;
    }
}

// Frees the queued looks without undoing them, so their lookers stay counted in the cells.
// processPendingUndoReveals is the way to take them off.
void CellPartitionManager::clearPendingUndoReveals()
{
    for (SightingInfo* info : m_pendingUndoReveals)
        delete info;
    m_pendingUndoReveals.clear();
}

// --- Whole map ---

void CellPartitionManager::changeShroudOfAllCells(int32_t player,
                                                  std::initializer_list<bool (PartitionCell::*)(int32_t)> changes)
{
    const int32_t local = localPlayerIndex();
    for (PartitionCell& cell : m_cells) {
        // The status is compared across the whole series of changes, so a cell that goes through a
        // passing state and comes back is not reported.
        const int32_t before = cell.shroudStatus(player);
        for (bool (PartitionCell::*change)(int32_t) : changes)
            (cell.*change)(player);
        if (cell.shroudStatus(player) != before)
            onCellShroudChanged(cell, player, local);
    }
}

void CellPartitionManager::revealAllCellsForPlayer(int32_t player)
{
    // The looker stays on each cell until dropRevealOfAllCellsForPlayer takes it off, so the two
    // calls belong in pairs.
    changeShroudOfAllCells(player, {&PartitionCell::addLooker});
}

void CellPartitionManager::dropRevealOfAllCellsForPlayer(int32_t player)
{
    // Looks waiting for their delayed undo still hold lookers, which would keep cells clear after
    // the whole-map looker is gone.
    processAllPendingUndoReveals();
    changeShroudOfAllCells(player, {&PartitionCell::removeLooker});
}

void CellPartitionManager::exploreAllCellsForPlayer(int32_t player)
{
    // The looker is taken off at once, so no lasting sight remains; applyShroudSnapshot uses the
    // same pair to bring back a fogged cell.
    changeShroudOfAllCells(player, {&PartitionCell::addLooker, &PartitionCell::removeLooker});
}

void CellPartitionManager::shroudAllCellsForPlayer(int32_t player)
{
    // Waiting looks must come off first, or their lookers would still be on the cells while these
    // are being shrouded.
    processAllPendingUndoReveals();
    changeShroudOfAllCells(player, {&PartitionCell::addShrouder, &PartitionCell::removeShrouder});
}

// --- Queries ---

int32_t CellPartitionManager::shroudStatusAtCellXY(int32_t player, int32_t column, int32_t row) const
{
    const PartitionCell* cell = getCellAt(column, row);
    return player < 0 || cell == nullptr ? CELL_STATUS_SHROUDED : cell->shroudStatus(player);
}

int32_t CellPartitionManager::shroudStatusAtCell(int32_t player, const Coord3D& position) const
{
    return shroudStatusAtCellXY(player, cellColumn(position.x), cellRow(position.y));
}

int32_t CellPartitionManager::shroudednessAtPoint(int32_t player, const Coord3D& position) const
{
    // Stepping back half a cell finds the four cells whose centres surround the point. With cells
    // of 40 and a point 50 and 30 from the grid's edges, 30 and 10 give column 0 and row 0; the
    // centres at 20 and 60 lie on both sides of it.
    const float half = m_cellSize / 2.0f;
    const int32_t column = cellColumn(position.x - half), row = cellRow(position.y - half);
    const int64_t around[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    int32_t first = CELL_STATUS_SHROUDED;
    for (int32_t i = 0; i < 4; ++i) {
        // Widened to 64 bits so that adding 1 to the column or row of a far-off point cannot
        // overflow.
        const int64_t c = static_cast<int64_t>(column) + around[i][0], r = static_cast<int64_t>(row) + around[i][1];
        // Places outside the grid count as shrouded, so a point on the map's rim reads as partial
        // even when its cells inside are clear.
        const bool inside = c >= 0 && r >= 0 && c < m_cellCountX && r < m_cellCountY;
        const int32_t status = inside ? shroudStatusAtCellXY(player, static_cast<int32_t>(c), static_cast<int32_t>(r))
                                      : CELL_STATUS_SHROUDED;
        // The first cell sets the status the others must share. Any mixture is partial, also one
        // of shrouded and fogged, which getShroudedStatus would call fogged.
        if (i == 0)
            first = status;
        else if (status != first)
            return SHROUDEDNESS_PARTIAL;
    }
    return first == CELL_STATUS_SHROUDED ? SHROUDEDNESS_SHROUDED
           : first == CELL_STATUS_FOGGED ? SHROUDEDNESS_FOGGED
                                         : SHROUDEDNESS_CLEAR;
}

void CellPartitionManager::refreshShroudDisplay()
{
    const int32_t local = localPlayerIndex();
    // The full refresh is requested before the cells are pushed, and also when there is no local
    // player to push them for.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->requestFullShroudRefresh();
    if (!validPlayer(local))
        return;
    for (PartitionCell& cell : m_cells) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->pushShroudCellChange(cell.getCellX(), cell.getCellY(), cell.shroudStatus(local));
        // Kept answers are dropped as well, so objects are judged again along with the redrawn
        // cells.
        for (CellCoverage* record = cell.getFirstCoverage(); record != nullptr; record = record->next)
            record->data->invalidateShroudedness(local);
    }
}

// --- Snapshots across a change of grid ---

void CellPartitionManager::takeShroudSnapshot(ShroudSnapshot& snapshot, bool firstPass) const
{
    const auto count = static_cast<std::size_t>(m_totalCellCount);
    // The first pass sizes the arrays and must run before the second, which skips a player whose
    // array does not fit the grid. In the arrays 0 means nothing to restore, 1 fogged and 2 clear.
    if (firstPass) {
        snapshot.columns = m_cellCountX;
        for (std::vector<uint8_t>& cells : snapshot.players)
            cells.assign(count, 0);
    }
    for (int32_t player = 0; player < PARTITION_PLAYERS; ++player) {
        std::vector<uint8_t>& cells = snapshot.players[player];
        if (cells.size() != count)
            continue;
        for (std::size_t index = 0; index < count; ++index) {
            const int32_t status = m_cells[index].shroudStatus(player);
            if (firstPass && status == CELL_STATUS_FOGGED)
                cells[index] = 1;
            else if (!firstPass && status == CELL_STATUS_CLEAR)
                cells[index] = 2;
        }
    }
}

void CellPartitionManager::applyShroudSnapshot(const ShroudSnapshot& snapshot, bool secondPass)
{
    // A snapshot without columns holds nothing to restore, and the division below needs a count
    // above 0.
    if (snapshot.columns <= 0)
        return;
    const int32_t local = localPlayerIndex();
    const auto rows = static_cast<int32_t>(snapshot.players[0].size() / static_cast<std::size_t>(snapshot.columns));
    for (int32_t player = 0; player < PARTITION_PLAYERS; ++player) {
        const std::vector<uint8_t>& cells = snapshot.players[player];
        for (int32_t row = 0; row < rows && row < m_cellCountY; ++row)
            for (int32_t column = 0; column < snapshot.columns && column < m_cellCountX; ++column) {
                // Cells are matched by column and row, since the width may have changed: column 5
                // of row 2 is stored at 205 in a grid 100 wide, but lies at 245 in one 120 wide.
                // Stored cells beyond the new grid are dropped.
                const std::size_t stored = static_cast<std::size_t>(row) * static_cast<std::size_t>(snapshot.columns) +
                                           static_cast<std::size_t>(column);
                if (stored >= cells.size())
                    continue;
                // The loop limits keep column and row inside the current grid, which this
                // dereference relies on.
                PartitionCell& cell = *getCellAt(column, row);
                const int32_t before = cell.shroudStatus(player);
                // Fogged cells get a looker that is removed at once; the other pass gives clear
                // cells one that stays.
                if (secondPass && cells[stored] == 1) {
                    cell.addLooker(player);
                    cell.removeLooker(player);
                } else if (!secondPass && cells[stored] == 2) {
                    cell.addLooker(player);
                }
                if (cell.shroudStatus(player) != before)
                    onCellShroudChanged(cell, player, local);
            }
    }
}

// --- Threat and value searches ---

uint16_t CellPartitionManager::playerMaskByRelation(int32_t player, int32_t relationFlags)
{
    // The flags add up: 1 takes the player itself, 2 allies, 4 enemies and 8 neutrals, so 6 means
    // allies and enemies. With flag 4 and enemies at indices 3 and 5 the mask is 8 + 32 = 40.
    if (ThePlayerList == nullptr)
        return 0;
    const Player* self = ThePlayerList->getNthPlayer(player);
    if (self == nullptr)
        return 0;
    uint16_t mask = 0;
    for (int32_t nth = 0; nth < ThePlayerList->getPlayerCount(); ++nth) {
        const Player* other = ThePlayerList->getNthPlayer(nth);
        if (other == nullptr || !validPlayer(other->getPlayerIndex()))
            continue;
        bool wanted;
        // The player itself is settled first, so its relation to its own team never decides.
        if (other == self) {
            wanted = (relationFlags & 1) != 0;
        } else {
            const Relationship relation = self->relationWithTeam(other->getDefaultTeam());
            wanted = (relation == ALLIES && (relationFlags & 2) != 0) ||
                     (relation == ENEMIES && (relationFlags & 4) != 0) ||
                     (relation == NEUTRAL && (relationFlags & 8) != 0);
        }
        if (wanted)
            mask = static_cast<uint16_t>(mask | (1u << other->getPlayerIndex()));
    }
    return mask;
}

int32_t CellPartitionManager::cellSum(const PartitionCell& cell, uint16_t mask, int32_t kind) const
{
    int32_t sum = 0;
    // Kind 1 sums values, any other kind threats. The sum is made in unsigned numbers because
    // signed overflow is undefined; too large a sum wraps around.
    for (int32_t player = 0; player < PARTITION_PLAYERS; ++player)
        if ((mask & (1u << player)) != 0)
            sum = static_cast<int32_t>(static_cast<uint32_t>(sum) +
                                       static_cast<uint32_t>(kind == 1 ? cell.value(player) : cell.threat(player)));
    return sum;
}

bool CellPartitionManager::findGreatestThreatOrValueCell(int32_t player, int32_t relationFlags, int32_t kind,
                                                         Coord3D* out) const
{
    const uint16_t mask = playerMaskByRelation(player, relationFlags);
    if (mask == 0 || out == nullptr || m_cells.empty())
        return false;
    // The answer is column and row times this size, with no half cell added: column 3 and row 2 at
    // size 40 give 120 and 80, with a height of 0.
    const float size = TheWritableGlobalData != nullptr ? TheWritableGlobalData->partitionCellSize : m_cellSize;
    // Sums start from -1: the first cell with the strictly greatest sum wins.
    int32_t best = -1;
    // The first cell stands in if no sum gets above -1. On a map of zeros it wins too, with a sum
    // of 0, so a true result does not mean that any threat or value was found.
    const PartitionCell* winner = &m_cells.front();
    for (const PartitionCell& cell : m_cells) {
        const int32_t sum = cellSum(cell, mask, kind);
        if (sum > best) {
            best = sum;
            winner = &cell;
        }
    }
    *out = {static_cast<float>(winner->getCellX()) * size, static_cast<float>(winner->getCellY()) * size, 0.0f};
    return true;
}

bool CellPartitionManager::findNearestThreatOrValueCell(int32_t player, int32_t relationFlags, int32_t kind,
                                                        const Coord3D* position, int32_t threshold, bool greater,
                                                        Coord3D* out)
{
    if (position == nullptr || out == nullptr)
        return false;
    const uint16_t mask = playerMaskByRelation(player, relationFlags);
    if (mask == 0)
        return false;
    // The flood tests cells outwards from the position and yields the index of a match, or a
    // negative number for none. Both comparisons are strict: with a threshold of 50, greater
    // accepts 51 but not 50.
    const int32_t index = floodCellsFrom(*position, [&](const PartitionCell& cell) {
        const int32_t sum = cellSum(cell, mask, kind);
        return greater ? sum > threshold : sum < threshold;
    });
    // The caller's position is written only on success, so after a false result it still holds its
    // old contents.
    if (index < 0)
        return false;
    const float size = TheWritableGlobalData != nullptr ? TheWritableGlobalData->partitionCellSize : m_cellSize;
    const PartitionCell& cell = m_cells[static_cast<std::size_t>(index)];
    *out = {static_cast<float>(cell.getCellX()) * size, static_cast<float>(cell.getCellY()) * size, 0.0f};
    return true;
}
