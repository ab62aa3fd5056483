#pragma once
// PartitionCell: one square of the partition grid. It lists the entries whose geometry covers it
// (newest first), keeps each player's shroud counters, the terrain height range under it and each
// player's threat and value sums. CellDisc: the row spans of a disc of cells. SightingInfo: a
// remembered area application (a queued undo of a look).
//
// Shroud counters per player p:
//   level s: 1 shrouded with no looker, 0 fogged with no looker, -n = n lookers (clear);
//   shrouder count k: active shrouders.
// Both are 16-bit and saturate at the int16 range rather than wrap.
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <memory>
#include <vector>

class CellPartitionData;
class Object;
class PartitionCell;
class Team;

constexpr int32_t PARTITION_PLAYERS = 16;

namespace LogicHelpers {
inline bool validPlayer(int32_t player)
{
    return player >= 0 && player < PARTITION_PLAYERS;
}
} // namespace LogicHelpers

enum CellShroudStatus : int32_t { CELL_STATUS_CLEAR = 0, CELL_STATUS_FOGGED = 1, CELL_STATUS_SHROUDED = 2 };

// One cell of an entry's coverage; linked into the cell's list while in use, and the index of its
// member in the cell's member list. A record with a null data pointer is free.
struct CellCoverage {
    PartitionCell* cell = nullptr;
    CellPartitionData* data = nullptr;
    CellCoverage* prev = nullptr;
    CellCoverage* next = nullptr;
    int32_t slot = -1;
};

// What a query reads of an entry that covers a cell, kept in the cell's own array so that a walk
// over many cells reads contiguous memory instead of one entry after another: a copy of the entry's
// position, its object (null for a ghost's entry), whether the entry covers other cells too (only
// such an entry can be met twice by one walk) and its coverage record.
struct CellMember {
    Coord3D position{};
    uint32_t shared = 0;
    Object* object = nullptr;
};

// A cell's members in the reverse order of its coverage list (oldest first, so that attaching at the
// list's head appends); each coverage record keeps its member's index (its slot). Up to two members
// live inside the list itself, on the list's one cache line; more move to the heap.
class alignas(64) CellMemberList {
public:
    CellMemberList() = default;
    CellMemberList(const CellMemberList&) = delete;
    CellMemberList& operator=(const CellMemberList&) = delete;
    CellMemberList(CellMemberList&& other) noexcept { *this = std::move(other); }
    CellMemberList& operator=(CellMemberList&& other) noexcept;

    uint32_t size() const { return m_size; }
    const CellMember* data() const { return m_heap != nullptr ? m_heap.get() : m_inline; }
    CellMember* data() { return m_heap != nullptr ? m_heap.get() : m_inline; }
    CellMember& operator[](uint32_t index) { return data()[index]; }
    void pushBack(const CellMember& member);
    // Removes the member at `index`, keeping the others' order (the cell renumbers the slots).
    void erase(uint32_t index);
    void clear();

private:
    static constexpr uint32_t INLINE_MEMBERS = 2;
    CellMember m_inline[INLINE_MEMBERS];
    std::unique_ptr<CellMember[]> m_heap;
    uint32_t m_size = 0;
    uint32_t m_capacity = INLINE_MEMBERS;
};
static_assert(sizeof(CellMemberList) == 64);

// What a square block of cells holds, for walks that pass over whole blocks: how many of its cells
// are covered, and a team every covered cell's members' team note names (null when the notes may
// differ). The team is set by the first cell covered in an empty block and kept while each cell
// covered later notes it too; a cell noting another team, or none, clears it until the block empties.
struct CellBlockNote {
    uint32_t coveredCells = 0;
    const Team* team = nullptr;

    void cellCovered(const Team* cellTeam) { team = ++coveredCells == 1 || team == cellTeam ? cellTeam : nullptr; }
    // A covered cell's note after a change.
    void cellNoted(const Team* cellTeam) { team = team == cellTeam ? team : nullptr; }
    void cellEmptied() { --coveredCells; }
};

class PartitionCell : public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    PartitionCell();
    PartitionCell(const PartitionCell& other);
    PartitionCell& operator=(const PartitionCell&) = delete;

    int16_t getCellX() const { return m_cellX; }
    int16_t getCellY() const { return m_cellY; }
    void setCoordinates(int16_t x, int16_t y)
    {
        m_cellX = x;
        m_cellY = y;
    }
    float getLowestHeight() const { return m_lowestHeight; }
    float getHighestHeight() const { return m_highestHeight; }
    void setHeightRange(float lowest, float highest)
    {
        m_lowestHeight = lowest;
        m_highestHeight = highest;
    }

    // --- Coverage list ---
    // The list head lives in the grid's compact array of heads (walks over many cells read only
    // that array); the grid binds each cell to its slot once the cells stop moving.
    void bindCoverageHead(CellCoverage** slot)
    {
        *slot = *m_firstCoverage;
        m_firstCoverage = slot;
    }
    CellCoverage* getFirstCoverage() const { return *m_firstCoverage; }
    int16_t getCoverageCount() const { return m_coverageCount; }
    // The member list, a flag set while the cell is covered and the members' team live in the
    // grid's compact arrays, bound like the list head; so does the note of the cell's block.
    void bindMembers(CellMemberList* members, uint8_t* covered, const Team** team, CellBlockNote* block)
    {
        m_members = members;
        m_covered = covered;
        m_team = team;
        m_block = block;
    }
    CellMemberList& members() const { return *m_members; }
    // At the head of the list; the member (position, object, shared) goes to the end of the members.
    void attachCoverage(CellCoverage& record, const Coord3D& position, Object* object, bool shared);
    void detachCoverage(CellCoverage& record);
    // The members' team: the team every member's object is on, or null (members of several teams,
    // a member without an object or a team). A cell keeps null until it empties, and its first
    // member sets it anew; each member that joins, and each member whose object changes teams,
    // is noted.
    void noteMemberTeam(const Object* object);

    // --- Shroud (p in 0..15; anything else reads shrouded and changes nothing) ---
    int32_t shroudStatus(int32_t player) const;
    int16_t getShroudLevel(int32_t player) const { return m_shroud[player].level; }
    int16_t getShrouderCount(int32_t player) const { return m_shroud[player].shrouders; }
    // Each answers whether the cell's status for the player changed; the manager spreads the change.
    bool addLooker(int32_t player);
    bool removeLooker(int32_t player);
    bool addShrouder(int32_t player);
    bool removeShrouder(int32_t player);

    // --- Threat and value (0 and nothing for players above 15) ---
    int32_t threat(int32_t player) const;
    int32_t value(int32_t player) const;
    void addThreat(int32_t player, int32_t amount);
    void removeThreat(int32_t player, int32_t amount) { addThreat(player, -amount); }
    void addValue(int32_t player, int32_t amount);
    void removeValue(int32_t player, int32_t amount) { addValue(player, -amount); }

    // The 64 bytes of shroud counters, then the cell x and y.
    void crc(Xfer& xfer) override;
    // Version 1: the 16 players' level and shrouder count as 64 raw bytes.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    struct ShroudCounters {
        int16_t level = 1;
        int16_t shrouders = 0;
    };
    static_assert(sizeof(ShroudCounters) == 4);

    CellCoverage* m_ownHead = nullptr;
    CellCoverage** m_firstCoverage = &m_ownHead;
    CellMemberList* m_members = nullptr;
    uint8_t* m_covered = nullptr;
    const Team** m_team = nullptr;
    CellBlockNote* m_block = nullptr;
    ShroudCounters m_shroud[PARTITION_PLAYERS];
    float m_lowestHeight = 1000000.0f;
    float m_highestHeight = -1000000.0f;
    int32_t m_threat[PARTITION_PLAYERS] = {};
    int32_t m_value[PARTITION_PLAYERS] = {};
    int16_t m_coverageCount = 0;
    int16_t m_cellX = 0;
    int16_t m_cellY = 0;
};

// The row spans of a disc of cells of one radius, relative to its centre cell; the lower half is
// stored and mirrored. A disc is the same around every centre, so one is built per radius.
class CellDisc {
public:
    struct Span {
        int32_t row;
        int32_t firstColumn;
        int32_t lastColumn;
    };

    explicit CellDisc(int32_t radius);
    // Every span of the disc around the centre: the stored ones, and for each not on the centre row
    // its mirror.
    template <typename Visit>
    void forEachSpan(int32_t centreX, int32_t centreY, Visit&& visit) const
    {
        for (const Span& span : m_spans) {
            visit(Span{centreY + span.row, centreX + span.firstColumn, centreX + span.lastColumn});
            if (span.row != 0)
                visit(Span{centreY - span.row, centreX + span.firstColumn, centreX + span.lastColumn});
        }
    }
    int32_t getRadius() const { return m_radius; }
    // The share of a falloff that reaches the cell `dx`, `dy` off the centre (each within the
    // radius): 1 at the centre, down to 0 at radius + 1 cells.
    float falloffShare(int32_t dx, int32_t dy) const
    {
        if (m_radius > FALLOFF_TABLE_RADIUS)
            return shareAt(dx, dy);
        if (m_falloff.empty())
            buildFalloff();
        const int32_t side = 2 * m_radius + 1;
        return m_falloff[static_cast<std::size_t>((dy + m_radius) * side + dx + m_radius)];
    }

private:
    // Discs up to this radius keep their shares in a table (at most 129 x 129).
    static constexpr int32_t FALLOFF_TABLE_RADIUS = 64;
    float shareAt(int32_t dx, int32_t dy) const;
    void buildFalloff() const;

    std::vector<Span> m_spans;
    int32_t m_radius = 0;
    mutable std::vector<float> m_falloff; // row by row over the square around the disc, built on first use
};

// An area application remembered for later: position, radius (0: not in use), player mask, and a
// number (the due frame of a queued undo-reveal). Pool "SightingInfo".
class SightingInfo : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(SightingInfo, "SightingInfo")

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    SightingInfo() = default;

    bool isInvalid() const { return radius == 0.0f; }
    void reset() { position = Coord3D{}, radius = 0.0f, playerMask = 0, data = 0; }

    void crc(Xfer&) override {}
    // Version 1: position, radius, player mask (2 raw bytes), data.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    Coord3D position{};
    float radius = 0.0f;
    uint16_t playerMask = 0;
    uint32_t data = 0;
};
