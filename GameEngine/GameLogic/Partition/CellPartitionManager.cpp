// The partition's grid, entries, coverage, dirty list, contact pass and save.
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// How many pairs ahead the contact pass fetches the objects of a pair it will test.
constexpr std::size_t PAIR_LOOKAHEAD = 8;

// The bit is looked up by its name on the first call and kept, so the per-pair tests of the
// contact pass pay for the name lookup once. A function-local static also puts that lookup off
// until something asks, rather than running it during static initialisation.
const KindOfType& immobileKind()
{
    static const KindOfType kind = KindOfMaskType::bitOf("IMMOBILE");
    return kind;
}

bool isImmobile(const Object& object)
{
    return object.hasKindOf(immobileKind());
}

bool isDestroyed(const Object& object)
{
    return object.testStatus(OBJECT_STATUS_DESTROYED);
}

// Saturating float-to-cell conversion: NaN and values beyond the int32 range land far outside.
int32_t saturatingCell(float offset, float cellSize)
{
    // Rounding goes down, not toward zero. An offset of -5 with a cell size of 10 gives -0.5 and
    // so cell -1, outside the grid; a plain cast would give 0 and put a point left of the map into
    // its first column.
    const float cells = std::floor(offset / cellSize);
    // NaN is the one value unequal to itself. It has to be caught before the cast, as do the two
    // bounds below: converting a float outside the int32 range is undefined behaviour. 2147483520
    // is the largest float below 2^31.
    if (!(cells == cells))
        return std::numeric_limits<int32_t>::min();
    if (cells >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (cells <= -2147483520.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(cells);
}

// The same saturation as saturatingCell, but rounding up: 2.1 gives 3. NaN comes out as the lowest
// int32, so the callers that clamp the result end at their lower bound instead of at some huge
// count.
int32_t ceilToInt(float value)
{
    const float up = std::ceil(value);
    if (!(up == up) || up <= -2147483520.0f)
        return std::numeric_limits<int32_t>::min();
    if (up >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(up);
}

} // namespace

// --- The contact list of one update ---

// The pairs of entries an update meets, each once, in the order first met (the pass walks them
// newest first). The update itself tells a pair met before from the entries' pass stamps (see
// CellPartitionManager::update); the open-addressed table on the two entries' addresses serves
// only a pass in which an entry is filed a second time. The table is only ever asked, never
// walked: the addresses cannot reach the results. The manager keeps the storage from one update
// to the next: a frame's pass allocates nothing once it has grown to the frame's pairs.
struct PartitionContactList {
    // `a` is the entry whose filing found the pair and `b` the one met in its cells; the pass
    // notifies a's object first, so the two are not interchangeable. Both are null once the pair
    // has been handled or one of its entries has gone.
    struct Pair {
        CellPartitionData* a;
        CellPartitionData* b;
    };
    // A slot of the table: a pair's two entries (the lower address first), valid while the slot's
    // pass is the current one.
    struct Slot {
        const CellPartitionData* low = nullptr;
        const CellPartitionData* high = nullptr;
        uint32_t pass = 0;
    };
    std::vector<Pair> pairs;
    std::vector<Slot> slots;
    uint32_t pass = 1;
    bool tableInUse = false;

    // Raising the pass number empties the table at once, because slotOf treats a slot of another
    // pass as free. The slots themselves are not touched and their storage stays for the next
    // update.
    void clear()
    {
        pairs.clear();
        tableInUse = false;
        if (++pass == 0) {
            // Wrapped: no slot may look current.
            std::fill(slots.begin(), slots.end(), Slot{});
            pass = 1;
        }
    }

    // From now on every pair is looked up in the table; the pairs so far go into it.
    void startTable()
    {
        // From here until the next clear, update sends each pair through addPairOnce. The slot
        // count has to be a power of two, since slotOf finds its place with a bit mask: it starts
        // at 1024 and grow doubles it.
        tableInUse = true;
        if (slots.empty())
            slots.assign(1024, Slot{});
        for (const Pair& pair : pairs)
            if (pair.a != nullptr)
                file(*slotOf(pair.a, pair.b), pair.a, pair.b);
    }

    // The pair of `entry` and `other` (both with an object, never the same), unless the table holds it.
    void addPairOnce(CellPartitionData* entry, CellPartitionData* other)
    {
        Slot* slot = slotOf(entry, other);
        if (slot->pass == pass)
            return;
        // The table grows before the new pair would fill more than half of it, which keeps the
        // probe runs short. With 1024 slots the 513th pair triggers it: 2 * 513 = 1026. Growing
        // replaces the storage, so the slot found above is gone and must be looked up again.
        if (2 * (pairs.size() + 1) > slots.size()) {
            grow();
            slot = slotOf(entry, other);
        }
        file(*slot, entry, other);
        pairs.push_back(Pair{entry, other});
    }

private:
    // The slot of the pair: the one holding it, or the free one where it belongs.
    Slot* slotOf(const CellPartitionData* a, const CellPartitionData* b)
    {
        // Sorting the two addresses makes (a, b) and (b, a) the same key. std::less is used
        // because a plain `<` on pointers to unrelated objects has no guaranteed order.
        const CellPartitionData* low = std::min(a, b, std::less<>());
        const CellPartitionData* high = std::max(a, b, std::less<>());
        const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(low)) * 0x9E3779B97F4A7C15ull ^
                               static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(high));
        const std::size_t mask = slots.size() - 1;
        // The start comes from the upper half of the product, since the low bits of allocated
        // addresses vary little. From there the probe goes slot by slot and wraps at the end.
        // Nothing is taken out of the table during a pass, so a free slot proves that the pair is
        // not filed further on.
        for (std::size_t at = static_cast<std::size_t>((mixed * 0xFF51AFD7ED558CCDull) >> 32) & mask;;
             at = (at + 1) & mask) {
            Slot& slot = slots[at];
            if (slot.pass != pass || (slot.low == low && slot.high == high))
                return &slot;
        }
    }
    void file(Slot& slot, const CellPartitionData* a, const CellPartitionData* b)
    {
        slot = Slot{std::min(a, b, std::less<>()), std::max(a, b, std::less<>()), pass};
    }

    // Twice the slots, the pairs filed again.
    void grow()
    {
        // Only slots of the current pass move over. Each has to be placed anew through slotOf,
        // because the mask, and with it the starting slot, changes with the table's size.
        std::vector<Slot> old = std::move(slots);
        slots.assign(2 * old.size(), Slot{});
        for (const Slot& slot : old)
            if (slot.pass == pass)
                *slotOf(slot.low, slot.high) = slot;
    }
};

// --- Entries ---

CellPartitionData::~CellPartitionData() = default;

// False, with both outputs left alone, while the entry has no centre cell: before its first
// filing, after the grid was cleared, or when its object was last filed off the map.
bool CellPartitionData::getLastCell(int32_t& column, int32_t& row) const
{
    if (m_centreCell == nullptr)
        return false;
    column = m_centreCell->getCellX();
    row = m_centreCell->getCellY();
    return true;
}

// Coordinates outside the grid give a null cell, so getLastCell answers false afterwards. The grid
// must exist before this is called, or the saved cell is lost.
void CellPartitionData::restoreLastCell(int32_t column, int32_t row)
{
    m_centreCell = m_manager->getCellAt(column, row);
}

// The level only rises while the entry waits: a coverage request overrides a contacts request, and
// a later contacts request leaves it alone. So makeDirty(false), makeDirty(true), makeDirty(false)
// ends at DIRTY_COVERAGE. An entry already on the list keeps its place there, which matters
// because the list's order decides the order of filing and of collisions.
void CellPartitionData::makeDirty(bool needToUpdateCells)
{
    if (m_onDirtyList) {
        if (needToUpdateCells)
            m_dirtyLevel = DIRTY_COVERAGE;
        return;
    }
    if (needToUpdateCells)
        m_dirtyLevel = DIRTY_COVERAGE;
    else if (m_dirtyLevel == DIRTY_NONE)
        m_dirtyLevel = DIRTY_CONTACTS;
    m_manager->pushDirty(*this);
}

// updateCoverage calls this after each filing, since values worked out for the old cells no longer
// hold. removeObject compares the stored values, and an unset one does not count as fogged there.
void CellPartitionData::invalidateAllShroudedness()
{
    for (int32_t& value : m_shroudedness)
        value = SHROUDEDNESS_UNSET;
}

// The object's own data wins while there is one; the ghost's stored geometry is used only after
// the object has gone or when there never was one. With neither, `placed` is left as it was and
// the result is false.
bool CellPartitionData::placement(PlacedGeometry& placed) const
{
    if (m_object != nullptr) {
        placed.position = *m_object->getPosition();
        placed.geometry = m_object->getGeometryInfo();
        placed.angle = m_object->getOrientation();
        return true;
    }
    if (m_ghostObject != nullptr) {
        placed.position = m_ghostObject->getPosition();
        placed.geometry.set(m_ghostObject->getGeometryType(), m_ghostObject->getGeometrySmall(), 0.0f,
                            m_ghostObject->getGeometryMajorRadius(), m_ghostObject->getGeometryMinorRadius());
        placed.angle = m_ghostObject->getGeometryAngle();
        return true;
    }
    return false;
}

// Sizes the record storage for the largest number of cells the shape can touch. With a cell size
// of 40 and a cylinder of radius 50, 2 * 50 / 40 = 2.5 rounds up to 3, plus 1 makes 4 cells a side
// and 16 records. A box uses its half diagonal, so it fits at any angle: 30 by 40 also reaches 50.
// Other shapes get the minimum of four.
void CellPartitionData::allocateCoverage(GeometryType kind, float majorRadius, float minorRadius)
{
    int32_t capacity = 4;
    if (kind == GEOMETRY_SPHERE || kind == GEOMETRY_CYLINDER || kind == GEOMETRY_BOX) {
        const float reach =
            kind == GEOMETRY_BOX ? std::sqrt(majorRadius * majorRadius + minorRadius * minorRadius) : majorRadius;
        const float size = m_manager->m_cellSize > 0.0f ? m_manager->m_cellSize : 1.0f;
        // Bounded by the grid: a shape cannot cover more cells than exist.
        const int64_t span = std::clamp<int64_t>(ceilToInt(2.0f * reach / size), 0, 65535) + 1;
        const int64_t wanted = std::max<int64_t>(4, span * span);
        const int64_t grid = std::max<int64_t>(4, m_manager->m_totalCellCount);
        capacity = static_cast<int32_t>(std::min(wanted, grid));
    }
    // The cells link to the records in this storage, so it may be replaced only while no record is
    // attached. bindToObject therefore calls releaseCoverage first, and registerGhostObject calls
    // this on a new entry.
    m_coverage.assign(static_cast<std::size_t>(capacity));
    m_coverageInUse = 0;
}

// Takes the entry out of its cells but keeps the record storage, so the next filing can fill it
// again without allocating. Each record is blanked after its cell has let go of it, as the cell
// needs the record's links to do that.
void CellPartitionData::detachCoverage()
{
    for (int32_t i = 0; i < m_coverageInUse; ++i) {
        CellCoverage& record = m_coverage[static_cast<std::size_t>(i)];
        if (record.cell != nullptr)
            record.cell->detachCoverage(record);
        record = CellCoverage{};
    }
    m_coverageInUse = 0;
}

// Unlike detachCoverage this gives up the storage too, leaving room for no cell at all.
// allocateCoverage has to follow before the next update files the entry, otherwise addCell finds
// no free record.
void CellPartitionData::releaseCoverage()
{
    detachCoverage();
    m_coverage.clear();
    makeDirty(true);
}

void CellPartitionData::addCell(int32_t column, int32_t row, bool checkCapacity)
{
    // Cells off the grid are dropped here, so the shape code may pass any column and row.
    PartitionCell* cell = m_manager->getCellAt(column, row);
    if (cell == nullptr)
        return;
    // A cell holds at most one record of an entry. The box sampling hits the same cell several
    // times and the circle's rows can overlap, so repeats are normal. Restoring a cell's order
    // after a load also relies on this, as it stops at the first matching record.
    for (int32_t i = 0; i < m_coverageInUse; ++i)
        if (m_coverage[static_cast<std::size_t>(i)].cell == cell)
            return;
    // Small shapes need at most four records and every entry has at least four; the test stays for
    // safety.
    (void)checkCapacity;
    if (m_coverageInUse >= static_cast<int32_t>(m_coverage.size()))
        return;
    CellCoverage& record = m_coverage[static_cast<std::size_t>(m_coverageInUse++)];
    record.data = this;
    // The last argument says whether the entry covers more than one cell. For the first cell it is
    // still false even if others follow, so syncMembers must run once all cells are added to
    // correct the earlier members.
    cell->attachCoverage(record, m_position, m_object, m_coverageInUse > 1);
}

// Rewrites what the entry's cells hold about it: position, object and whether it covers several
// cells. It must run whenever m_object or the number of records changes, or readers of the cells'
// member lists would see the old object. handOverToGhost depends on it to clear the pointer to an
// object that is leaving.
void CellPartitionData::syncMembers()
{
    for (int32_t i = 0; i < m_coverageInUse; ++i) {
        const CellCoverage& record = m_coverage[static_cast<std::size_t>(i)];
        if (record.cell == nullptr || record.slot < 0)
            continue;
        CellMember& member = record.cell->members()[static_cast<uint32_t>(record.slot)];
        member.position = m_position;
        member.object = m_object;
        member.shared = m_coverageInUse > 1 ? 1u : 0u;
        record.cell->noteMemberTeam(m_object);
    }
}

// Only the cells' team notes are refreshed. A change of team moves nothing, so the entry is
// neither filed again nor put on the dirty list.
void CellPartitionData::objectChangedTeam()
{
    for (int32_t i = 0; i < m_coverageInUse; ++i) {
        const CellCoverage& record = m_coverage[static_cast<std::size_t>(i)];
        if (record.cell != nullptr && record.slot >= 0)
            record.cell->noteMemberTeam(m_object);
    }
}

// Updates the position copies at once but leaves the coverage alone. Until the entry is next filed
// with DIRTY_COVERAGE, a member's position can therefore lie outside the cell that holds it.
void CellPartitionData::objectMoved(const Coord3D& position)
{
    m_position = position;
    for (int32_t i = 0; i < m_coverageInUse; ++i) {
        const CellCoverage& record = m_coverage[static_cast<std::size_t>(i)];
        if (record.cell != nullptr && record.slot >= 0)
            record.cell->members()[static_cast<uint32_t>(record.slot)].position = position;
    }
}

// The columns are cut to the grid before the loop, so a very wide span costs at most one grid row
// of steps. A row off the grid adds nothing.
void CellPartitionData::addRowSpan(int32_t row, int32_t firstColumn, int32_t lastColumn)
{
    const int32_t first = std::max(firstColumn, 0);
    const int32_t last = std::min(lastColumn, m_manager->m_cellCountX - 1);
    if (row < 0 || row >= m_manager->m_cellCountY)
        return;
    for (int32_t column = first; column <= last; ++column)
        addCell(column, row, true);
}

// Files the entry anew from where its object or ghost stands now: the old cells are dropped, the
// shape's cells are added, the member copies are brought in line, and then the centre cell is
// updated. Small shapes take the cells under their bounding square, circles are filled row by row,
// and boxes are sampled along their rotated axes. An entry with neither object nor ghost ends up
// in no cell.
void CellPartitionData::updateCoverage()
{
    detachCoverage();
    PlacedGeometry placed;
    if (!placement(placed))
        return;
    const CellPartitionManager& manager = *m_manager;
    const float size = manager.m_cellSize;
    const float x = placed.position.x, y = placed.position.y;
    const GeometryInfo& geometry = placed.geometry;
    if (size > 0.0f) {
        if (geometry.getIsSmall()) {
            // Capping the radius at half a cell keeps the square at most one cell wide, so it
            // touches at most two columns and two rows, which fits the four records each entry
            // has. With size 40, radius 30 becomes 20; at x = 50 the square runs from 30 to 70 and
            // covers columns 0 and 1.
            const float r = std::min(geometry.getMajorRadius(), size / 2.0f);
            const int32_t lastColumn = std::min(manager.cellColumn(x + r), manager.m_cellCountX - 1);
            const int32_t lastRow = std::min(manager.cellRow(y + r), manager.m_cellCountY - 1);
            for (int32_t column = std::max(manager.cellColumn(x - r), 0); column <= lastColumn; ++column)
                for (int32_t row = std::max(manager.cellRow(y - r), 0); row <= lastRow; ++row)
                    addCell(column, row, false);
        } else if (geometry.getGeomType() == GEOMETRY_SPHERE || geometry.getGeomType() == GEOMETRY_CYLINDER) {
            // The radius is counted in whole cells, rounded up: 70 at a cell size of 40 gives 2.
            // The upper bound of one more than the longer grid side keeps the loop short for huge
            // shapes while still reaching across the grid.
            int32_t radius = std::clamp(ceilToInt(geometry.getMajorRadius() / size), 0,
                                        std::max(manager.m_cellCountX, manager.m_cellCountY) + 1);
            int32_t t, e;
            // A radius of zero is treated like 1. Both start with t = 0 and e = 1 and add a single
            // span of one column, so a circle of up to one cell's radius covers just its centre
            // cell.
            if (radius < 1) {
                radius = 1;
                t = 0;
                e = 1;
            } else {
                t = radius - 1;
                e = 3 - 2 * radius;
            }
            // A centre further out than the radius covers nothing either way; clamping keeps the
            // spans' arithmetic in range.
            const int32_t cx = std::clamp(manager.cellColumn(x), -radius - 1, manager.m_cellCountX + radius + 1);
            const int32_t cy = std::clamp(manager.cellRow(y), -radius - 1, manager.m_cellCountY + radius + 1);
            // A span the step has added already (a row met twice, or the same span again) is left
            // out: it would add no cell.
            for (int32_t i = 0; i < radius; ++i) {
                // An integer circle walk in which each step fills the rows at +-t and +-i. For
                // radius 2 it starts with t = 1 and e = -1. Step i = 0 adds one cell in each of
                // the rows +1 and -1 and three in the middle row; e becomes 5. Step i = 1 widens
                // the rows +1 and -1 to three, so the result is a block of 3 by 3 cells.
                addRowSpan(cy + t, cx - i, cx + i);
                if (t != 0)
                    addRowSpan(cy - t, cx - i, cx + i);
                if (i != t) {
                    addRowSpan(cy + i, cx - t, cx + t);
                    if (i != 0)
                        addRowSpan(cy - i, cx - t, cx + t);
                }
                if (e >= 0) {
                    // This uses t before it is lowered; swapping the two lines would change the
                    // shape of the larger circles.
                    e += 4 - 4 * t;
                    t -= 1;
                }
                e += 4 * i + 6;
            }
        } else if (geometry.getGeomType() == GEOMETRY_BOX) {
            // The box is sampled on a grid of points half a cell apart, turned by its angle, and
            // each point adds the cell it falls in. With a cell size of 40 and a major radius of
            // 40, 80 / 20 gives 4 points along that axis, 0, 20, 40 and 60 units from the starting
            // corner.
            const float half = size / 2.0f;
            const float c = std::cos(placed.angle), s = std::sin(placed.angle);
            const float major = geometry.getMajorRadius(), minor = geometry.getMinorRadius();
            // The cap bounds the sampling for oversized boxes. At half a cell per step it still
            // spans more than the grid's width and height put together, so it reaches across the
            // diagonal.
            const int32_t limit = 2 * (manager.m_cellCountX + manager.m_cellCountY) + 4;
            const int32_t along = std::clamp(ceilToInt(2.0f * major / half), 0, limit);
            const int32_t across = std::clamp(ceilToInt(2.0f * minor / half), 0, limit);
            // The starting corner is the box's local point (-major, +minor) after rotation. Points
            // then run along the major axis by (c, s), and rows run toward -minor by (s, -c). At
            // angle 0 that is from the upper left corner, going right and then down.
            float rowX = x - c * major - s * minor;
            float rowY = y - s * major + c * minor;
            for (int32_t j = 0; j < across; ++j) {
                float sampleX = rowX, sampleY = rowY;
                for (int32_t i = 0; i < along; ++i) {
                    addCell(manager.cellColumn(sampleX), manager.cellRow(sampleY), true);
                    sampleX += c * half;
                    sampleY += s * half;
                }
                rowX += s * half;
                rowY += -c * half;
            }
        }
    }
    syncMembers();
    // The centre cell comes from the position alone and is null for an object off the map. Sight
    // is refreshed only when that cell changes, so moving about within one cell costs nothing
    // here. The new cell is stored before refreshSighting runs, so a call to getLastCell from
    // there already gets it. Ghost-only entries keep the centre they had.
    PartitionCell* centre = m_manager->getCellAt(manager.cellColumn(x), manager.cellRow(y));
    if (m_object != nullptr && centre != m_centreCell) {
        m_centreCell = centre;
        m_object->refreshSighting();
    }
    invalidateAllShroudedness();
}

// Update uses this to ask whether an entry filed earlier in the pass could have met another one in
// its former cells. Both lists are short for ordinary shapes, so a plain search does.
bool CellPartitionData::coversAnyOf(const std::vector<const PartitionCell*>& cells) const
{
    for (int32_t i = 0; i < m_coverageInUse; ++i)
        if (std::find(cells.begin(), cells.end(), m_coverage[static_cast<std::size_t>(i)].cell) != cells.end())
            return true;
    return false;
}

// The tests run from cheap to costly: missing objects, distance of the centres, the NO_COLLIDE
// kind, then the full geometry test. Only that last one is handed `contact`, so a pair rejected
// earlier leaves it untouched. Entries that hold just a ghost do not collide.
bool CellPartitionData::collidesWith(const CellPartitionData& other, CollisionContact* contact) const
{
    static const KindOfType noCollide = KindOfMaskType::bitOf("NO_COLLIDE");
    if (m_object == nullptr || other.m_object == nullptr)
        return false;
    // Most pairs of a cell lie far apart: they are known apart from their centres alone.
    const Coord3D& here = *m_object->getPosition();
    const Coord3D& there = *other.m_object->getPosition();
    // Only the horizontal distance counts at this point; height is left to the full test.
    // Comparing squares avoids a square root for each pair.
    const float dx = there.x - here.x, dy = there.y - here.y;
    const float reach = placedGeometriesReach(m_object->getGeometryInfo(), other.m_object->getGeometryInfo());
    if (dx * dx + dy * dy > reach * reach)
        return false;
    if (m_object->hasKindOf(noCollide) || other.m_object->hasKindOf(noCollide))
        return false;
    PlacedGeometry a, b;
    placement(a);
    other.placement(b);
    return placedGeometriesCollideWithDepth(a, b, contact);
}

// --- The manager ---

CellPartitionManager::CellPartitionManager() = default;

// Objects and ghosts may outlive the manager, so their pointers to the entries are cleared before
// these are deleted. Coverage is detached first, while the cells that link to the records still
// exist: members are destroyed only after this body has run.
CellPartitionManager::~CellPartitionManager()
{
    clearPendingUndoReveals();
    while (m_dataList != nullptr) {
        CellPartitionData* entry = m_dataList;
        if (entry->m_object != nullptr)
            entry->m_object->friend_setPartitionData(nullptr);
        if (entry->m_ghostObject != nullptr)
            entry->m_ghostObject->friend_setPartitionData(nullptr);
        entry->detachCoverage();
        unlinkEntry(*entry);
        delete entry;
    }
    m_dirtyList = nullptr;
}

// The result is not cut to the grid; getCellAt turns anything outside into null. With the low edge
// at -100 and a cell size of 40, x = 30 gives 130 / 40 = 3.25 and so column 3, while x = -110
// gives column -1. Without a grid the answer is -1.
int32_t CellPartitionManager::cellColumn(float x) const
{
    return m_cellSize > 0.0f ? saturatingCell(x - m_extentLow.x, m_cellSize) : -1;
}

int32_t CellPartitionManager::cellRow(float y) const
{
    return m_cellSize > 0.0f ? saturatingCell(y - m_extentLow.y, m_cellSize) : -1;
}

PartitionCell* CellPartitionManager::getCellAt(int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || column >= m_cellCountX || row >= m_cellCountY)
        return nullptr;
    // Cells lie row by row. The same formula gives the flat index used in the save, so it cannot
    // change without breaking the reading of saved cell indices.
    return &m_cells[static_cast<std::size_t>(column + row * m_cellCountX)];
}

const PartitionCell* CellPartitionManager::getCellAt(int32_t column, int32_t row) const
{
    // Dropping const is sound here because the other overload changes nothing, and the result is
    // handed back as const.
    return const_cast<CellPartitionManager*>(this)->getCellAt(column, row);
}

// Takes any column and row, on the grid or not. Column 3 with a cell size of 40 and the low edge
// at -100 gives 120 - 100 + 20 = 40.
Coord2D CellPartitionManager::cellCentre(int32_t column, int32_t row) const
{
    return {static_cast<float>(column) * m_cellSize + m_extentLow.x + m_cellSize / 2.0f,
            static_cast<float>(row) * m_cellSize + m_extentLow.y + m_cellSize / 2.0f};
}

void CellPartitionManager::init()
{
    const float setting = TheWritableGlobalData != nullptr ? TheWritableGlobalData->partitionCellSize : 0.0f;
    initGrid(setting);
}

// Builds the grid over the terrain's active boundary: cell counts, cells and their side arrays,
// height ranges, then the ring tables, which need the counts. Entries survive a rebuild but lose
// their cells, so at the end each is marked for filing. Without a terrain only the cell size is
// set, and getCellAt finds no cell.
void CellPartitionManager::initGrid(float cellSize)
{
    clearContents();
    // Written so that NaN fails the comparison too and becomes 1, as does anything smaller. The
    // size is divided by throughout, so it must not be zero.
    m_cellSize = cellSize >= 1.0f ? cellSize : 1.0f;
    m_cellSizeInverse = 1.0f / m_cellSize;
    if (TheTerrainLogic == nullptr)
        return;
    const Region2D boundary = TheTerrainLogic->getActiveBoundary();
    m_extentLow = {boundary.lo.x, boundary.lo.y, 0.0f};
    m_extentHigh = {boundary.hi.x, boundary.hi.y, 0.0f};
    // The negated test also catches NaN and a boundary whose high edge lies below its low one.
    // Either way the side becomes one unit long, so the grid has at least one column and one row.
    if (!(m_extentHigh.x - m_extentLow.x >= 1.0f))
        m_extentHigh.x = m_extentLow.x + 1.0f;
    if (!(m_extentHigh.y - m_extentLow.y >= 1.0f))
        m_extentHigh.y = m_extentLow.y + 1.0f;
    // 32,767 cells a side at most: cell coordinates are 16-bit.
    m_cellCountX = std::clamp(ceilToInt((m_extentHigh.x - m_extentLow.x) / m_cellSize), 1, 32767);
    m_cellCountY = std::clamp(ceilToInt((m_extentHigh.y - m_extentLow.y) / m_cellSize), 1, 32767);
    // The limit on the sides also keeps this product in range: 32767 * 32767 = 1073676289 fits in
    // an int32.
    m_totalCellCount = m_cellCountX * m_cellCountY;
    m_cells = std::vector<PartitionCell>(static_cast<std::size_t>(m_totalCellCount));
    // The side arrays run parallel to m_cells and have to reach their full size before the loop
    // below, which hands each cell the addresses of its elements. Resizing one of them later would
    // leave those addresses dangling.
    m_cellHeads.assign(m_cells.size(), nullptr);
    m_cellMembers = std::vector<CellMemberList>(m_cells.size());
    m_cellCovered.assign(m_cells.size(), 0);
    m_cellTeams.assign(m_cells.size(), nullptr);
    // Rounded up, so a last block only partly filled with cells still has its own note. All cells
    // of a block are bound to the same note.
    m_blockCountX = (m_cellCountX + BLOCK_CELLS - 1) / BLOCK_CELLS;
    m_blockNotes.assign(static_cast<std::size_t>(m_blockCountX) * ((m_cellCountY + BLOCK_CELLS - 1) / BLOCK_CELLS), {});
    for (std::size_t index = 0; index < m_cells.size(); ++index) {
        const auto column = static_cast<int32_t>(index % static_cast<std::size_t>(m_cellCountX));
        const auto row = static_cast<int32_t>(index / static_cast<std::size_t>(m_cellCountX));
        CellBlockNote& block =
            m_blockNotes[static_cast<std::size_t>(column / BLOCK_CELLS + row / BLOCK_CELLS * m_blockCountX)];
        m_cells[index].bindCoverageHead(&m_cellHeads[index]);
        m_cells[index].bindMembers(&m_cellMembers[index], &m_cellCovered[index], &m_cellTeams[index], &block);
    }
    // Divides the cell evenly into steps of at most 10 units. A size of 40 gives a step of 10 and
    // five samples a side, at 0 to 40; a size of 25 gives ceil(2.5) = 3 steps of about 8.3. Both
    // edges belong to the sampled range, so neighbouring cells look at their common border.
    const float step = m_cellSize / std::ceil(m_cellSize / 10.0f);
    float lowest = 1000000.0f, highest = -1000000.0f;
    for (int32_t row = 0; row < m_cellCountY; ++row)
        for (int32_t column = 0; column < m_cellCountX; ++column) {
            PartitionCell& cell = m_cells[static_cast<std::size_t>(column + row * m_cellCountX)];
            cell.setCoordinates(static_cast<int16_t>(column), static_cast<int16_t>(row));
            const float baseX = m_extentLow.x + static_cast<float>(column) * m_cellSize;
            const float baseY = m_extentLow.y + static_cast<float>(row) * m_cellSize;
            float low = 1000000.0f, high = -1000000.0f;
            for (float dy = 0.0f; dy <= m_cellSize; dy += step)
                for (float dx = 0.0f; dx <= m_cellSize; dx += step) {
                    const float height = TheTerrainLogic->getGroundHeight(baseX + dx, baseY + dy);
                    low = std::min(low, height);
                    high = std::max(high, height);
                }
            cell.setHeightRange(low, high);
            lowest = std::min(lowest, low);
            highest = std::max(highest, high);
        }
    m_extentLow.z = lowest;
    m_extentHigh.z = highest;
    buildRings();
    // Objects made before the grid (the road bridges of the map load) take their cells at the next
    // update, as every object made later does.
    for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next)
        entry->makeDirty(true);
}

// Sorts each possible offset between two cells by the smallest distance between their corners, in
// cell sizes rounded up. Offsets (0, 0), (1, 0) and (1, 1) touch and fall in ring 0; (2, 0) leaves
// a gap of one cell and falls in ring 1; (2, 2) has a gap of about 1.41 and falls in ring 2.
void CellPartitionManager::buildRings()
{
    const float size = m_cellSize;
    const float diagonal = std::sqrt(static_cast<float>(m_cellCountY) * size * static_cast<float>(m_cellCountY) * size +
                                     static_cast<float>(m_cellCountX) * size * static_cast<float>(m_cellCountX) * size);
    // No two cells of the grid are further apart than its diagonal. A grid of 3 by 4 cells has a
    // diagonal of 5 and so gets the rings 0 to 5.
    m_highestRing = ceilToInt(diagonal / size);
    m_rings.assign(static_cast<std::size_t>(m_highestRing + 1), {});
    m_ringOffsets.assign(static_cast<std::size_t>(m_highestRing + 1), {});
    for (int32_t dy = 1 - m_cellCountY; dy <= m_cellCountY - 1; ++dy)
        for (int32_t dx = 1 - m_cellCountX; dx <= m_cellCountX - 1; ++dx) {
            float best = 1.0e12f;
            for (int32_t cornerA = 0; cornerA < 4; ++cornerA)
                for (int32_t cornerB = 0; cornerB < 4; ++cornerB) {
                    const float ax = static_cast<float>(cornerA & 1) * size,
                                ay = static_cast<float>(cornerA >> 1) * size;
                    const float bx = (static_cast<float>(dx) + static_cast<float>(cornerB & 1)) * size;
                    const float by = (static_cast<float>(dy) + static_cast<float>(cornerB >> 1)) * size;
                    const float squared = std::min((bx - ax) * (bx - ax) + (by - ay) * (by - ay), 1.0e12f);
                    best = std::min(best, squared);
                }
            const int32_t ring = ceilToInt(std::sqrt(best) / size);
            if (ring <= m_highestRing) {
                m_rings[static_cast<std::size_t>(ring)].push_back(ICoord2D{dx, dy});
                // The same offset as a step in the flat cell array. It is usable only if column +
                // dx and row + dy have been found to lie on the grid; otherwise the index wraps
                // into a neighbouring row. Both tables are filled together, so position n in one
                // matches position n in the other.
                m_ringOffsets[static_cast<std::size_t>(ring)].push_back(dx + dy * m_cellCountX);
            }
        }
}

// Takes the grid away but keeps the entries with their objects and ghosts. Everything that points
// into the grid is let go first: the dirty list is emptied, each entry leaves its cells and
// forgets its centre cell. Only then may the cells and the arrays bound to them be dropped.
void CellPartitionManager::clearContents()
{
    m_updatedOnce = false;
    while (m_dirtyList != nullptr) {
        CellPartitionData* entry = m_dirtyList;
        removeFromDirty(*entry);
        entry->m_dirtyLevel = DIRTY_NONE;
    }
    for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next) {
        entry->detachCoverage();
        entry->m_centreCell = nullptr;
    }
    m_rings.clear();
    m_ringOffsets.clear();
    m_highestRing = -1;
    m_cells.clear();
    m_cellHeads.clear();
    m_cellMembers.clear();
    m_cellCovered.clear();
    m_cellTeams.clear();
    m_blockNotes.clear();
    m_blockCountX = 0;
    m_extentLow = m_extentHigh = Coord3D{};
    m_cellSize = m_cellSizeInverse = 0.0f;
    m_cellCountX = m_cellCountY = m_totalCellCount = 0;
}

// Entries stay in the data list; only the grid and the waiting work go. Saved orders that were
// read but not yet applied are dropped too, so that restoreOrderAfterLoad cannot apply them to
// another game's objects.
void CellPartitionManager::reset()
{
    clearPendingUndoReveals();
    m_restoreDataList.clear();
    m_restoreDirtyList.clear();
    m_restoreCellLists.clear();
    m_restoreCoverage.clear();
    m_restorePending = false;
    clearContents();
}

// The manager owns the entry through the data list. It goes in at the head, so the list runs from
// newest to oldest, an order that is saved and also enters the partition checksum.
CellPartitionData* CellPartitionManager::newEntry()
{
    auto* entry = new CellPartitionData(*this);
    linkEntry(*entry);
    return entry;
}

namespace {

// The data list and the dirty list are the same kind of list through different links.
template <CellPartitionData* CellPartitionData::*Next, CellPartitionData* CellPartitionData::*Prev>
void pushHead(CellPartitionData*& head, CellPartitionData& entry)
{
    // The entry must not be in this list already: its links are overwritten without a look at its
    // old neighbours.
    entry.*Prev = nullptr;
    entry.*Next = head;
    if (head != nullptr)
        head->*Prev = &entry;
    head = &entry;
}

template <CellPartitionData* CellPartitionData::*Next, CellPartitionData* CellPartitionData::*Prev>
void unlinkFrom(CellPartitionData*& head, CellPartitionData& entry)
{
    // An entry that has no predecessor and is not the head is taken as not linked, so the head
    // stays as it is. Clearing both links at the end makes a second call for the same entry change
    // nothing.
    if (entry.*Prev != nullptr)
        (entry.*Prev)->*Next = entry.*Next;
    else if (head == &entry)
        head = entry.*Next;
    if (entry.*Next != nullptr)
        (entry.*Next)->*Prev = entry.*Prev;
    entry.*Next = entry.*Prev = nullptr;
}

} // namespace

void CellPartitionManager::linkEntry(CellPartitionData& entry)
{
    pushHead<&CellPartitionData::m_next, &CellPartitionData::m_prev>(m_dataList, entry);
}

void CellPartitionManager::unlinkEntry(CellPartitionData& entry)
{
    unlinkFrom<&CellPartitionData::m_next, &CellPartitionData::m_prev>(m_dataList, entry);
}

// New work goes to the head and update takes from the head, so the entry marked last is filed
// first. Callers must make sure that the entry is not on the list yet; makeDirty and the restore
// check or remove it beforehand.
void CellPartitionManager::pushDirty(CellPartitionData& entry)
{
    pushHead<&CellPartitionData::m_nextDirty, &CellPartitionData::m_prevDirty>(m_dirtyList, entry);
    entry.m_onDirtyList = true;
}

// Does nothing for an entry that is not waiting. The dirty level is left as it is, so callers that
// drop the work rather than carry it out reset it themselves.
void CellPartitionManager::removeFromDirty(CellPartitionData& entry)
{
    if (!entry.m_onDirtyList)
        return;
    unlinkFrom<&CellPartitionData::m_nextDirty, &CellPartitionData::m_prevDirty>(m_dirtyList, entry);
    entry.m_onDirtyList = false;
}

// A collision's handler can remove objects while update walks the pairs. Pairs are nulled rather
// than erased, because erasing would shift the indices that the walk is using. Outside a pass
// there is nothing to do.
void CellPartitionManager::removeFromContactPass(const CellPartitionData& entry)
{
    if (m_contactPass == nullptr)
        return;
    for (PartitionContactList::Pair& pair : m_contactPass->pairs)
        if (pair.a == &entry || pair.b == &entry)
            pair.a = pair.b = nullptr;
}

// Ties the entry and the object to each other and prepares the entry's storage, but covers no cell
// yet: releaseCoverage puts the entry on the dirty list, and the next update files it. Immobile
// objects also get a ghost, provided there is a ghost manager and the template has no
// Y3DDefaultDraw module.
void CellPartitionManager::bindToObject(CellPartitionData& entry, Object& object)
{
    entry.m_object = &object;
    entry.m_position = *object.getPosition();
    entry.syncMembers();
    object.friend_setPartitionData(&entry);
    if (isImmobile(object) && TheGhostObjectManager != nullptr) {
        bool defaultDraw = false;
        if (const ThingTemplate* thing = object.resolvedTemplate()) {
            const ModuleInfo& draws = thing->getDrawModuleInfo();
            for (int i = 0; i < draws.getCount(); ++i)
                defaultDraw = defaultDraw || draws.getNth(i).moduleName == "Y3DDefaultDraw";
        }
        if (!defaultDraw)
            entry.m_ghostObject = TheGhostObjectManager->createGhostFor(object, entry);
    }
    entry.releaseCoverage();
    const GeometryInfo& geometry = object.getGeometryInfo();
    entry.allocateCoverage(geometry.getGeomType(), geometry.getMajorRadius(), geometry.getMinorRadius());
}

// An object that already has an entry is left alone, so adding it twice does not create a second
// one.
void CellPartitionManager::addObject(Object& object)
{
    if (object.friend_getPartitionData() != nullptr)
        return;
    bindToObject(*newEntry(), object);
}

// Needs both an object and a ghost. The entry stays in its cells and lists, now standing for the
// ghost alone. Its pairs go first, as the contact pass reads the object through them, and
// syncMembers clears the object from the cells' member copies.
void CellPartitionManager::handOverToGhost(CellPartitionData& entry)
{
    removeFromContactPass(entry);
    entry.m_object->friend_setPartitionData(nullptr);
    entry.m_object = nullptr;
    entry.syncMembers();
    entry.m_ghostObject->updateOwner(nullptr, &entry);
}

// If a player has once seen the object and now has it under fog, the entry lives on for the ghost,
// and one such player is enough. In all other cases the ghost is destroyed and the entry deleted.
// An object without an entry is ignored, so a repeated call does nothing.
void CellPartitionManager::removeObject(Object& object)
{
    auto* entry = static_cast<CellPartitionData*>(object.friend_getPartitionData());
    if (entry == nullptr)
        return;
    if (entry->m_ghostObject != nullptr)
        for (int32_t player = 0; player < PARTITION_PLAYERS; ++player)
            if (entry->m_everSeen[player] && entry->m_shroudedness[player] == SHROUDEDNESS_FOGGED) {
                handOverToGhost(*entry);
                return;
            }
    // The entry has to leave each place that could still reach it before it is deleted: the
    // running contact pass, the object, the cells, the ghost, the data list and the dirty list. A
    // new list of entries elsewhere would need its own removal here.
    removeFromContactPass(*entry);
    object.friend_setPartitionData(nullptr);
    entry->m_object = nullptr;
    entry->detachCoverage();
    if (entry->m_ghostObject != nullptr && TheGhostObjectManager != nullptr)
        TheGhostObjectManager->destroyGhost(entry->m_ghostObject);
    entry->m_ghostObject = nullptr;
    unlinkEntry(*entry);
    removeFromDirty(*entry);
    delete entry;
}

// Makes an entry for a ghost that has no object with one. A ghost that already has an entry is
// left alone. The coverage storage is sized before the entry is marked, so that the next update
// can file it.
void CellPartitionManager::registerGhostObject(GhostObject* ghost)
{
    if (ghost == nullptr || ghost->friend_getPartitionData() != nullptr)
        return;
    CellPartitionData* entry = newEntry();
    entry->m_ghostObject = ghost;
    ghost->friend_setPartitionData(entry);
    entry->allocateCoverage(ghost->getGeometryType(), ghost->getGeometryMajorRadius(), ghost->getGeometryMinorRadius());
    entry->makeDirty(true);
    ghost->updateOwner(nullptr, entry);
}

void CellPartitionManager::unregisterGhostObject(GhostObject* ghost)
{
    if (ghost == nullptr || ghost->friend_getPartitionData() == nullptr)
        return;
    auto* entry = static_cast<CellPartitionData*>(ghost->friend_getPartitionData());
    removeFromContactPass(*entry);
    entry->detachCoverage();
    entry->m_coverage.clear();
    entry->m_object = nullptr;
    entry->m_ghostObject = nullptr;
    ghost->friend_setPartitionData(nullptr);
    unlinkEntry(*entry);
    removeFromDirty(*entry);
    delete entry;
}

bool CellPartitionManager::geometriesCollide(const Coord3D& positionA, const GeometryInfo& geometryA, float angleA,
                                             const Coord3D& positionB, const GeometryInfo& geometryB,
                                             float angleB) const
{
    // Null for the contact, since callers of this form want only a yes or no. The placements are
    // taken from the arguments; no grid and no entry is involved.
    return placedGeometriesCollide({positionA, geometryA, angleA}, {positionB, geometryB, angleB}, nullptr);
}

// The list must not be empty. The level is reset and the entry taken off before updateCoverage
// runs, so if the filing itself marks the entry dirty again, it goes back on the list instead of
// losing that request. The caller gets the level it had, since the entry no longer shows it.
CellPartitionData& CellPartitionManager::fileFirstDirty(int32_t& level)
{
    CellPartitionData& entry = *m_dirtyList;
    level = entry.m_dirtyLevel;
    entry.m_dirtyLevel = DIRTY_NONE;
    removeFromDirty(entry);
    if (level == DIRTY_COVERAGE)
        entry.updateCoverage();
    return entry;
}

// Runs in two phases. First the dirty list is emptied: each entry is filed again if it needs to
// be, and the pairs it forms with others in its cells are collected. Then the pairs are tested and
// the objects told of their collisions. Keeping these apart means that handlers run only after all
// waiting entries have their new cells.
void CellPartitionManager::update()
{
    m_updatedOnce = true;
    // A pass started from inside this one (by a collision's handler) takes fresh storage.
    std::unique_ptr<PartitionContactList> contacts = std::move(m_contactStorage);
    if (contacts == nullptr)
        contacts = std::make_unique<PartitionContactList>();
    contacts->clear();
    m_contactPass = contacts.get();
    // A pair is met before only by an entry filed earlier in the pass (the other one, its
    // `m_contactPass` the pass), then while that one walked its cells, or by this entry through an
    // earlier cell of its own (the other's `m_contactVisit` this walk). The one filed earlier met
    // this entry when it found this entry's records in its cells: the records before this entry
    // was filed anew (`m_filedCells`), in the cells that one still covers.
    const uint64_t pass = ++m_contactPassCount;
    while (m_dirtyList != nullptr) {
        CellPartitionData& head = *m_dirtyList;
        // Hints only, a step ahead: the entry after the next one, and what the next one's filing
        // reads of its object.
        if (const CellPartitionData* next = head.m_nextDirty) {
            if (const CellPartitionData* after = next->m_nextDirty)
                after->prefetchForFiling();
            if (const Object* object = next->m_object)
                object->prefetchForPlacement();
        }
        if (head.m_contactPass == pass && !contacts->tableInUse)
            contacts->startTable(); // filed twice in one pass: its earlier cells are gone
        // The cells have to be copied before fileFirstDirty, which may replace the entry's
        // records. They are needed below to tell what entries filed earlier have already seen.
        m_filedCells.clear();
        for (int32_t i = 0; i < head.m_coverageInUse; ++i)
            m_filedCells.push_back(head.m_coverage[static_cast<std::size_t>(i)].cell);
        int32_t level = DIRTY_NONE;
        CellPartitionData& entry = fileFirstDirty(level);
        // Immobile objects are filed but do not look for contacts: a moving object finds them in
        // the cells they share, and two immobile ones are not paired. This comes before the pass
        // stamp, so an immobile entry is not taken for one that has already searched its cells.
        if (level == DIRTY_NONE || entry.m_object == nullptr || isImmobile(*entry.m_object))
            continue;
        entry.m_contactPass = pass;
        const uint64_t visit = ++m_contactVisitCount;
        for (int32_t i = 0; i < entry.m_coverageInUse; ++i) {
            const PartitionCell* cell = entry.m_coverage[static_cast<std::size_t>(i)].cell;
            // A single record is this entry's own, so there is nobody to meet in the cell.
            if (cell == nullptr || cell->getCoverageCount() <= 1)
                continue;
            for (const CellCoverage* record = cell->getFirstCoverage(); record != nullptr; record = record->next) {
                CellPartitionData* other = record->data;
                if (other == &entry || other->m_object == nullptr)
                    continue;
                if (contacts->tableInUse) {
                    contacts->addPairOnce(&entry, other);
                    continue;
                }
                if (other->m_contactVisit == visit)
                    continue;
                other->m_contactVisit = visit;
                // Say A was filed first and B now. If A still covers a cell B was in before, A
                // found B there and the pair exists. If B has only just moved into A's cells, A
                // could not have seen it, and the pair is added now.
                if (other->m_contactPass == pass && other->coversAnyOf(m_filedCells))
                    continue;
                contacts->pairs.push_back(PartitionContactList::Pair{&entry, other});
            }
        }
    }
    // Newest first; nothing is added while the pass runs, so the pairs stay where they are.
    std::vector<PartitionContactList::Pair>& pairs = contacts->pairs;
    // The index is lowered after the comparison, so the walk starts at the last pair, ends with
    // index 0 and does nothing for an empty list.
    for (std::size_t index = pairs.size(); index-- > 0;) {
        // Hints only, some pairs ahead: what the test reads of their objects. A pair whose entry
        // went is nulled, so a set one names a live entry.
        if (index >= PAIR_LOOKAHEAD) {
            const PartitionContactList::Pair& ahead = pairs[index - PAIR_LOOKAHEAD];
            for (const CellPartitionData* entry : {ahead.a, ahead.b})
                if (entry != nullptr && entry->m_object != nullptr)
                    entry->m_object->prefetchForPlacement();
        }
        PartitionContactList::Pair& pair = pairs[index];
        if (pair.a == nullptr || pair.b == nullptr)
            continue;
        CollisionContact contact;
        if (!pair.a->collidesWith(*pair.b, &contact))
            continue;
        Object* a = pair.a->m_object;
        Object* b = pair.b->m_object;
        // The status is read now and not when the pair was collected, so a change made by the
        // handler of an earlier collision in this pass takes effect.
        if (a->testStatus(OBJECT_STATUS_NO_COLLISIONS) || b->testStatus(OBJECT_STATUS_NO_COLLISIONS))
            continue;
        // The pair is spent before the handlers run, and from here only the two object pointers
        // are used. They are read again after each notification, so an object that a handler
        // destroys has to stay allocated until the pass is over.
        pair.a = pair.b = nullptr;
        a->notifyCollision(b, &contact.location, &contact.normal);
        // The second object gets the same location but the opposite normal, so each side sees it
        // from its own point of view. If the first notification destroyed either object, the
        // second is left out.
        contact.normal = {-contact.normal.x, -contact.normal.y, -contact.normal.z};
        if (!isDestroyed(*a) && !isDestroyed(*b))
            b->notifyCollision(a, &contact.location, &contact.normal);
        // Marking both sides with DIRTY_CONTACTS makes the next update test them again even if
        // neither moves, so objects that keep touching keep being notified. Their cells are not
        // worked out anew for this. A destroyed object may have lost its entry already, hence the
        // check before it is used.
        for (Object* side : {a, b})
            if (!isDestroyed(*side) && side->friend_getPartitionData() != nullptr && !isImmobile(*side))
                side->friend_getPartitionData()->makeDirty(false);
    }
    // After this, removing an entry no longer searches the pairs. The storage goes back to the
    // manager for the next update.
    m_contactPass = nullptr;
    m_contactStorage = std::move(contacts);
    processPendingUndoReveals(true);
}

// --- Save ---

void CellPartitionManager::crc(Xfer& xfer)
{
    for (PartitionCell& cell : m_cells)
        cell.crc(xfer);
}

// Writes or reads the cells, then the blocks later versions added: pending reveals from version 2,
// list orders from 3, each entry's cells from 4. Loading needs the grid built beforehand, as the
// saved cell size and count must match it exactly. The orders are kept as object ids, and
// restoreOrderAfterLoad applies them once the objects can be found.
void CellPartitionManager::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    float cellSize = m_cellSize;
    xfer.xferReal(cellSize);
    if (loading && cellSize != m_cellSize)
        throw XFER_STATUS_READ_FAILED;
    int32_t cellCount = m_totalCellCount;
    xfer.xferInt(cellCount);
    if (loading && cellCount != m_totalCellCount)
        throw XFER_STATUS_READ_FAILED;
    for (PartitionCell& cell : m_cells)
        xfer.xferSnapshot(&cell);
    if (loading) {
        m_updatedOnce = false;
        // The shroud has just changed under the client, so the state of each cell is sent for the
        // local player. Without a client link or a local player this step is left out.
        const int32_t local = localPlayerIndex();
        if (TheLogicToClient != nullptr && local >= 0)
            for (const PartitionCell& cell : m_cells)
                TheLogicToClient->pushShroudCellChange(cell.getCellX(), cell.getCellY(), cell.shroudStatus(local));
    }
    if (version >= 2) {
        int32_t pending = static_cast<int32_t>(m_pendingUndoReveals.size());
        xfer.xferInt(pending);
        if (loading) {
            if (pending < 0)
                throw XFER_STATUS_READ_FAILED;
            // Entries are made as they are read: a count beyond the bytes left ends in a short read.
            clearPendingUndoReveals();
            for (int32_t i = 0; i < pending; ++i) {
                auto* info = new SightingInfo;
                // The new entry goes on the list before it is read. If the read throws, it is
                // still held there and can be cleared with the others.
                m_pendingUndoReveals.push_back(info);
                xfer.xferSnapshot(info);
            }
        } else {
            for (SightingInfo* info : m_pendingUndoReveals)
                xfer.xferSnapshot(info);
        }
    }
    if (version < 3)
        return;
    // Each block is a count followed by its records, so the counting loop and the writing loop
    // must apply the same filter. Entries with only a ghost are left out, having no object id to
    // be found by. Lists are written from head to tail.
    if (!loading) {
        int32_t count = 0;
        for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next)
            count += entry->m_object != nullptr ? 1 : 0;
        xfer.xferInt(count);
        for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next)
            if (entry->m_object != nullptr) {
                ObjectID id = entry->m_object->getID();
                xfer.xferObjectID(id);
            }
        count = 0;
        for (CellPartitionData* entry = m_dirtyList; entry != nullptr; entry = entry->m_nextDirty)
            count += entry->m_object != nullptr ? 1 : 0;
        xfer.xferInt(count);
        for (CellPartitionData* entry = m_dirtyList; entry != nullptr; entry = entry->m_nextDirty)
            if (entry->m_object != nullptr) {
                ObjectID id = entry->m_object->getID();
                int32_t level = entry->m_dirtyLevel;
                xfer.xferObjectID(id);
                xfer.xferInt(level);
            }
        // Cells are counted if they hold any record, a ghost's included, and the writing loop
        // skips by the same test. A cell that holds only ghosts is therefore written with a record
        // count of 0.
        count = 0;
        for (const PartitionCell& cell : m_cells)
            count += cell.getFirstCoverage() != nullptr ? 1 : 0;
        xfer.xferInt(count);
        for (int32_t index = 0; index < m_totalCellCount; ++index) {
            const PartitionCell& cell = m_cells[static_cast<std::size_t>(index)];
            if (cell.getFirstCoverage() == nullptr)
                continue;
            int32_t cellIndex = index;
            xfer.xferInt(cellIndex);
            int32_t records = 0;
            for (const CellCoverage* record = cell.getFirstCoverage(); record != nullptr; record = record->next)
                records += record->data->m_object != nullptr ? 1 : 0;
            xfer.xferInt(records);
            for (const CellCoverage* record = cell.getFirstCoverage(); record != nullptr; record = record->next)
                if (record->data->m_object != nullptr) {
                    ObjectID id = record->data->m_object->getID();
                    xfer.xferObjectID(id);
                }
        }
        count = 0;
        for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next)
            count += entry->m_object != nullptr ? 1 : 0;
        xfer.xferInt(count);
        for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next) {
            if (entry->m_object == nullptr)
                continue;
            ObjectID id = entry->m_object->getID();
            xfer.xferObjectID(id);
            int32_t records = entry->m_coverageInUse;
            xfer.xferInt(records);
            for (int32_t i = 0; i < records; ++i) {
                const PartitionCell* cell = entry->m_coverage[static_cast<std::size_t>(i)].cell;
                // The flat index, as in getCellAt: column 3, row 2 on a grid 100 cells wide is
                // 203. The restore splits it again with the remainder and the quotient.
                int32_t cellIndex = cell->getCellX() + cell->getCellY() * m_cellCountX;
                xfer.xferInt(cellIndex);
            }
        }
        return;
    }
    // Loading: every count is checked against its bound, and lists grow only as their ids are read.
    const auto readCount = [&xfer](int64_t bound) {
        int32_t count = 0;
        xfer.xferInt(count);
        if (count < 0 || count > bound)
            throw XFER_STATUS_READ_FAILED;
        return count;
    };
    const int64_t maxObjects = static_cast<int64_t>(GameLogic::MAX_OBJECT_ID);
    m_restoreDataList.clear();
    m_restoreDirtyList.clear();
    m_restoreCellLists.clear();
    m_restoreCoverage.clear();
    for (int32_t i = 0, count = readCount(maxObjects); i < count; ++i) {
        ObjectID id = INVALID_ID;
        xfer.xferObjectID(id);
        m_restoreDataList.push_back(id);
    }
    for (int32_t i = 0, count = readCount(maxObjects); i < count; ++i) {
        ObjectID id = INVALID_ID;
        int32_t level = 0;
        xfer.xferObjectID(id);
        xfer.xferInt(level);
        if (level < DIRTY_NONE || level > DIRTY_COVERAGE)
            throw XFER_STATUS_READ_FAILED;
        m_restoreDirtyList.emplace_back(id, level);
    }
    for (int32_t i = 0, count = readCount(m_totalCellCount); i < count; ++i) {
        CellOrder order;
        xfer.xferInt(order.cellIndex);
        if (order.cellIndex < 0 || order.cellIndex >= m_totalCellCount)
            throw XFER_STATUS_READ_FAILED;
        for (int32_t j = 0, records = readCount(maxObjects); j < records; ++j) {
            ObjectID id = INVALID_ID;
            xfer.xferObjectID(id);
            order.ids.push_back(id);
        }
        m_restoreCellLists.push_back(std::move(order));
    }
    // Saves before version 4 hold no cells for the entries. The restore then files the entries
    // from their objects' positions and afterwards applies just the saved orders.
    m_restoreSavedCoverage = version >= 4;
    if (version >= 4)
        for (int32_t i = 0, count = readCount(maxObjects); i < count; ++i) {
            EntryCells coverage;
            xfer.xferObjectID(coverage.id);
            for (int32_t j = 0, records = readCount(m_totalCellCount); j < records; ++j) {
                int32_t cellIndex = -1;
                xfer.xferInt(cellIndex);
                if (cellIndex < 0 || cellIndex >= m_totalCellCount)
                    throw XFER_STATUS_READ_FAILED;
                coverage.cells.push_back(cellIndex);
            }
            m_restoreCoverage.push_back(std::move(coverage));
        }
    // Set after everything has been read, so a read that throws halfway does not mark half-filled
    // lists as ready.
    m_restorePending = true;
}

// To be called once the loaded objects exist and have entries. The order of the steps matters:
// first the cells each entry covers, then the order of the data list, then the order within each
// cell, which can only rearrange records already attached, and last the dirty list, which the
// first step empties.
void CellPartitionManager::restoreOrderAfterLoad()
{
    // Loading may have placed objects without moving them: the queries' position copies follow.
    for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next)
        if (entry->m_object != nullptr)
            entry->objectMoved(*entry->m_object->getPosition());
    // With no saved orders an ordinary update does the filing, including its contact pass and the
    // notifications that come with it. The other path notifies nobody of collisions.
    if (!m_restorePending) {
        update();
        return;
    }
    m_restorePending = false;
    m_updatedOnce = true;
    const auto entryOf = [](ObjectID id) -> CellPartitionData* {
        Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        return object != nullptr ? static_cast<CellPartitionData*>(object->friend_getPartitionData()) : nullptr;
    };
    // The saved cells stand for the objects' entries: they are not filed where their objects stand
    // now (a pushed object keeps the cells of its last filing, and its sight moves when the next
    // update files it). Ghost entries, never saved, are filed.
    while (m_dirtyList != nullptr) {
        CellPartitionData& entry = *m_dirtyList;
        int32_t level = DIRTY_NONE;
        if (entry.m_object == nullptr || !m_restoreSavedCoverage) {
            fileFirstDirty(level);
        } else {
            removeFromDirty(entry);
            entry.m_dirtyLevel = DIRTY_NONE;
        }
    }
    // Whatever the entry covers now is replaced by the saved cells: 203 on a grid 100 wide becomes
    // column 3, row 2. Ids that no longer lead to an object with an entry are skipped, here and in
    // the steps below. syncMembers then sets the shared mark for all cells alike.
    for (const EntryCells& saved : m_restoreCoverage) {
        CellPartitionData* entry = entryOf(saved.id);
        if (entry == nullptr)
            continue;
        entry->detachCoverage();
        for (const int32_t cellIndex : saved.cells)
            entry->addCell(cellIndex % m_cellCountX, cellIndex / m_cellCountX, true);
        entry->syncMembers();
    }
    // Entries go back in at the head, so the saved ids are taken last to first: for A, B, C the
    // pushes are C, B, A, and the list reads A, B, C again. Entries the save does not name end up
    // behind them.
    for (auto id = m_restoreDataList.rbegin(); id != m_restoreDataList.rend(); ++id)
        if (CellPartitionData* entry = entryOf(*id)) {
            unlinkEntry(*entry);
            linkEntry(*entry);
        }
    for (const CellOrder& order : m_restoreCellLists) {
        PartitionCell& cell = m_cells[static_cast<std::size_t>(order.cellIndex)];
        for (auto id = order.ids.rbegin(); id != order.ids.rend(); ++id) {
            CellPartitionData* entry = entryOf(*id);
            if (entry == nullptr)
                continue;
            // Taking the record out and attaching it again moves it within the cell's list. An id
            // whose entry does not cover this cell changes nothing.
            for (int32_t i = 0; i < entry->m_coverageInUse; ++i) {
                CellCoverage& record = entry->m_coverage[static_cast<std::size_t>(i)];
                if (record.cell == &cell) {
                    cell.detachCoverage(record);
                    cell.attachCoverage(record, entry->m_position, entry->m_object, entry->m_coverageInUse > 1);
                    break;
                }
            }
        }
    }
    // Also last to first, for the same reason. The level is set directly rather than through
    // makeDirty, so the saved level comes back exactly. An entry named twice is taken off before
    // it is pushed again, as pushDirty needs.
    for (auto pair = m_restoreDirtyList.rbegin(); pair != m_restoreDirtyList.rend(); ++pair) {
        CellPartitionData* entry = entryOf(pair->first);
        if (entry == nullptr || pair->second == DIRTY_NONE)
            continue;
        removeFromDirty(*entry);
        entry->m_dirtyLevel = pair->second;
        pushDirty(*entry);
    }
    m_restoreDataList.clear();
    m_restoreDirtyList.clear();
    m_restoreCellLists.clear();
    m_restoreCoverage.clear();
}

// Writes the orders that decide how contacts are met, so that two peers whose lists differ only in
// order still get different checksums. Example: objects 7 and 5 in the data list, nothing dirty
// and 7 alone in cell 12 give 7, 5, -1, 0, -1, 12, 7.
void CellPartitionManager::crcPartitionOrder(Xfer& xfer)
{
    // Ghost-only entries exist only where a display does: they stay out of the dump, so peers with
    // and without one agree.
    xfer.xferMarkerLabel("MARKER:PartitionOrder");
    const auto putId = [&xfer](const CellPartitionData* entry) {
        int32_t id = static_cast<int32_t>(entry->m_object->getID());
        xfer.xferInt(id);
    };
    for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next)
        if (entry->m_object != nullptr)
            putId(entry);
    int32_t separator = -1;
    xfer.xferInt(separator);
    bool anyDirty = false;
    for (CellPartitionData* entry = m_dirtyList; entry != nullptr; entry = entry->m_nextDirty)
        if (entry->m_object != nullptr) {
            putId(entry);
            anyDirty = true;
        }
    // An empty dirty list still leaves a 0, so this part of the dump has at least one value.
    if (!anyDirty) {
        int32_t none = 0;
        xfer.xferInt(none);
    }
    for (int32_t index = 0; index < m_totalCellCount; ++index) {
        const PartitionCell& cell = m_cells[static_cast<std::size_t>(index)];
        bool anyObject = false;
        // Stops at the first record with an object. Cells without one are left out entirely, index
        // included, so a cell that holds only ghosts leaves no trace in the dump.
        for (const CellCoverage* record = cell.getFirstCoverage(); record != nullptr && !anyObject;
             record = record->next)
            anyObject = record->data->m_object != nullptr;
        if (!anyObject)
            continue;
        int32_t mark = -1, cellIndex = index;
        xfer.xferInt(mark);
        xfer.xferInt(cellIndex);
        for (const CellCoverage* record = cell.getFirstCoverage(); record != nullptr; record = record->next)
            if (record->data->m_object != nullptr)
                putId(record->data);
    }
}
