/*
 * Tracks which entries cover a grid cell and what each player sees there, and computes the row
 * spans and falloff shares of a disc of cells. Attaching and detaching coverage keeps several
 * views in step: the linked list, the contiguous member list, the covered flag, the team note and
 * the block's note. All but the list are optional and are skipped while unbound. Shroud changes
 * alter one player's counters and report whether the visible status changed, so a caller can react
 * to transitions only.
 */
#include "GameEngine/GameLogic/Partition/PartitionCell.h"

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

using LogicHelpers::validPlayer;

// Negative levels count lookers, so everything except 1 and 0 reads as clear.
int32_t statusOfLevel(int16_t level)
{
    return level == 1 ? CELL_STATUS_SHROUDED : level == 0 ? CELL_STATUS_FOGGED : CELL_STATUS_CLEAR;
}

} // namespace

PartitionCell::PartitionCell() = default;

// A copy (only of cells without coverage, while the grid is built) keeps its own head.
PartitionCell::PartitionCell(const PartitionCell& other) : Snapshot(other)
{
    // The coverage head, count and bound pointers are left at their defaults. Copying
    // m_firstCoverage would make this cell edit the other cell's list.
    std::copy(std::begin(other.m_shroud), std::end(other.m_shroud), std::begin(m_shroud));
    m_lowestHeight = other.m_lowestHeight;
    m_highestHeight = other.m_highestHeight;
    std::copy(std::begin(other.m_threat), std::end(other.m_threat), std::begin(m_threat));
    std::copy(std::begin(other.m_value), std::end(other.m_value), std::begin(m_value));
    m_cellX = other.m_cellX;
    m_cellY = other.m_cellY;
}

CellMemberList& CellMemberList::operator=(CellMemberList&& other) noexcept
{
    if (this != &other) {
        // The inline members are copied even when the heap is in use; data() ignores them while
        // m_heap is set.
        std::copy(std::begin(other.m_inline), std::end(other.m_inline), std::begin(m_inline));
        m_heap = std::move(other.m_heap);
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        // Resets the source's capacity along with its size. With a capacity of 4 but no heap, its
        // next pushes would run past the two inline members.
        other.clear();
    }
    return *this;
}

void CellMemberList::pushBack(const CellMember& member)
{
    if (m_size == m_capacity) {
        const uint32_t capacity = m_capacity * 2;
        // The old storage stays in place until the copy is done, because data() still has to read
        // from it. Capacity goes 2, 4, 8 and shrinks only in clear().
        auto grown = std::make_unique<CellMember[]>(capacity);
        std::copy(data(), data() + m_size, grown.get());
        m_heap = std::move(grown);
        m_capacity = capacity;
    }
    data()[m_size++] = member;
}

void CellMemberList::erase(uint32_t index)
{
    if (index >= m_size)
        return;
    CellMember* members = data();
    std::copy(members + index + 1, members + m_size, members + index);
    // Blanks the vacated last place so that no stale object pointer remains there.
    members[--m_size] = CellMember{};
}

void CellMemberList::clear()
{
    m_heap.reset();
    std::fill(std::begin(m_inline), std::end(m_inline), CellMember{});
    m_size = 0;
    m_capacity = INLINE_MEMBERS;
}

void PartitionCell::attachCoverage(CellCoverage& record, const Coord3D& position, Object* object, bool shared)
{
    CellCoverage*& first = *m_firstCoverage;
    record.prev = nullptr;
    record.next = first;
    if (first != nullptr)
        first->prev = &record;
    first = &record;
    record.cell = this;
    ++m_coverageCount;
    if (m_members != nullptr) {
        // The slot is the size before the push, which is the index the new member gets.
        record.slot = static_cast<int32_t>(m_members->size());
        m_members->pushBack(CellMember{position, shared ? 1u : 0u, object});
        // The first member replaces whatever team note was left from before the cell emptied;
        // later ones can only keep or clear it.
        if (record.slot == 0 && m_team != nullptr)
            *m_team = object != nullptr ? object->getTeam() : nullptr;
        else
            noteMemberTeam(object);
    }
    if (m_covered != nullptr) {
        if (m_block != nullptr) {
            // Read after the team note is updated and before the covered flag is set: the old flag
            // tells the block whether to count a newly covered cell or just compare teams.
            const Team* team = m_team != nullptr ? *m_team : nullptr;
            if (*m_covered == 0)
                m_block->cellCovered(team);
            else
                m_block->cellNoted(team);
        }
        *m_covered = 1;
    }
}

void PartitionCell::noteMemberTeam(const Object* object)
{
    // Once null, the note stays null here even if the next member's team matches the others, since
    // the differing member may still be present.
    if (m_team != nullptr && (object == nullptr || object->getTeam() != *m_team)) {
        *m_team = nullptr;
        if (m_block != nullptr)
            m_block->cellNoted(nullptr);
    }
}

void PartitionCell::detachCoverage(CellCoverage& record)
{
    // Must run before unlinking, as the renumbering walks record.prev. With slots A 0, B 1, C 2
    // the list is C, B, A; detaching B erases member 1 and moves C to slot 1.
    if (m_members != nullptr && record.slot >= 0) {
        m_members->erase(static_cast<uint32_t>(record.slot));
        // The members run opposite to the list: the records before this one hold the later members.
        for (CellCoverage* newer = record.prev; newer != nullptr; newer = newer->prev)
            --newer->slot;
    }
    if (record.prev != nullptr)
        record.prev->next = record.next;
    else
        *m_firstCoverage = record.next;
    if (record.next != nullptr)
        record.next->prev = record.prev;
    record.prev = record.next = nullptr;
    --m_coverageCount;
    record.slot = -1;
    if (m_covered != nullptr) {
        // The flag follows the list after unlinking, so the block's count drops only when the last
        // record leaves. The team note is not recomputed for the members that remain.
        const uint8_t covered = *m_firstCoverage != nullptr ? 1 : 0;
        if (*m_covered != 0 && covered == 0 && m_block != nullptr)
            m_block->cellEmptied();
        *m_covered = covered;
    }
}

int32_t PartitionCell::shroudStatus(int32_t player) const
{
    return validPlayer(player) ? statusOfLevel(m_shroud[player].level) : CELL_STATUS_SHROUDED;
}

bool PartitionCell::addLooker(int32_t player)
{
    if (!validPlayer(player))
        return false;
    // The first looker takes 1 or 0 straight to -1 and changes the status; a second gives -2 and
    // does not.
    int16_t& level = m_shroud[player].level;
    const int32_t before = statusOfLevel(level);
    if (level < 0)
        level = level == std::numeric_limits<int16_t>::min() ? level : static_cast<int16_t>(level - 1);
    else
        level = -1;
    return statusOfLevel(level) != before;
}

bool PartitionCell::removeLooker(int32_t player)
{
    if (!validPlayer(player))
        return false;
    ShroudCounters& counters = m_shroud[player];
    // Without a looker there is nothing to take away: an unbalanced removal must not count the
    // level up into the "looked at" range.
    if (counters.level >= 0)
        return false;
    const int32_t before = statusOfLevel(counters.level);
    // The last looker's departure brings the shrouders back into effect: with 3 of them the level
    // becomes 1 (shrouded), with none 0 (fogged).
    if (counters.level == -1)
        counters.level = std::min<int16_t>(counters.shrouders, 1);
    else
        ++counters.level;
    return statusOfLevel(counters.level) != before;
}

bool PartitionCell::addShrouder(int32_t player)
{
    if (!validPlayer(player))
        return false;
    ShroudCounters& counters = m_shroud[player];
    // Counted even while lookers keep the cell clear, because removeLooker consults this count
    // later.
    if (counters.shrouders < std::numeric_limits<int16_t>::max())
        ++counters.shrouders;
    if (counters.level == 0) {
        counters.level = 1;
        return true;
    }
    return false;
}

bool PartitionCell::removeShrouder(int32_t player)
{
    if (!validPlayer(player))
        return false;
    ShroudCounters& counters = m_shroud[player];
    // The level is left alone, so a shrouded cell stays shrouded after its last shrouder goes.
    // Only a looker coming and leaving turns it to fogged.
    if (counters.shrouders > 0)
        --counters.shrouders;
    return false;
}

int32_t PartitionCell::threat(int32_t player) const
{
    return validPlayer(player) ? m_threat[player] : 0;
}
int32_t PartitionCell::value(int32_t player) const
{
    return validPlayer(player) ? m_value[player] : 0;
}

void PartitionCell::addThreat(int32_t player, int32_t amount)
{
    // The sum is done unsigned so that overflow wraps instead of being undefined; removeThreat
    // relies on this by adding a negative amount.
    if (validPlayer(player))
        m_threat[player] =
            static_cast<int32_t>(static_cast<uint32_t>(m_threat[player]) + static_cast<uint32_t>(amount));
}

void PartitionCell::addValue(int32_t player, int32_t amount)
{
    if (validPlayer(player))
        m_value[player] = static_cast<int32_t>(static_cast<uint32_t>(m_value[player]) + static_cast<uint32_t>(amount));
}

void PartitionCell::crc(Xfer& xfer)
{
    xfer.xferUser(m_shroud, sizeof(m_shroud));
    xfer.xferUser(&m_cellX, sizeof(m_cellX));
    xfer.xferUser(&m_cellY, sizeof(m_cellY));
}

void PartitionCell::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    // The counters go out as raw memory, so changing their layout or the player count changes the
    // saved format. Coordinates, heights, threat and value are not included.
    xfer.xferUser(m_shroud, sizeof(m_shroud));
}

// Steps along a quarter circle from the top row to the centre row, with d as the running error
// that decides whether to move down, outward or both. Radius 2 gives row 2 from -1 to 1, then rows
// 1 and 0 from -2 to 2. Radius 0 gives the single centre cell.
CellDisc::CellDisc(int32_t radius) : m_radius(radius)
{
    int32_t x = 0;
    int32_t y = radius;
    int32_t d = 2 - 2 * radius;
    while (y >= 0) {
        const Span span{y, -x, x};
        // Of consecutive spans on one row only the last (widest) stays.
        if (!m_spans.empty() && m_spans.back().row == span.row)
            m_spans.back() = span;
        else
            m_spans.push_back(span);
        if (d + y > 0) {
            y -= 1;
            d += 1 - 2 * y;
        }
        if (x > d) {
            x += 1;
            d += 2 * x + 1;
        }
    }
}

float CellDisc::shareAt(int32_t dx, int32_t dy) const
{
    const auto x = static_cast<float>(dx), y = static_cast<float>(dy);
    const auto distance = static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
    // Dividing by radius + 1 leaves cells at the radius a share and avoids dividing by zero at
    // radius 0. For radius 3, a cell 3 away gets 0.25, while the corner at 3, 3 is clamped to 0.
    return std::clamp(1.0f - distance / static_cast<float>(m_radius + 1), 0.0f, 1.0f);
}

// The index must match the one in falloffShare. For radius 2 the side is 5, so dx -1, dy 1 lands
// at 3 * 5 + 1 = 16.
void CellDisc::buildFalloff() const
{
    const int32_t side = 2 * m_radius + 1;
    m_falloff.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int32_t dy = -m_radius; dy <= m_radius; ++dy)
        for (int32_t dx = -m_radius; dx <= m_radius; ++dx)
            m_falloff[static_cast<std::size_t>((dy + m_radius) * side + dx + m_radius)] = shareAt(dx, dy);
}

void SightingInfo::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    xfer.xferCoord3D(position);
    // A radius of 0 carries the unused state, which isInvalid reads back from this field.
    xfer.xferReal(radius);
    xfer.xferUser(&playerMask, sizeof(playerMask));
    xfer.xferUnsignedInt(data);
}
