#pragma once
// CellPartitionManager: the engine's partition (PartitionManager.h is the interface the object code
// calls). The active map area is cut into square cells; every registered object and ghost object
// has an entry (CellPartitionData) listing the cells its geometry covers. One update per logic
// frame re-files the dirty entries and reports each colliding pair once; queries walk rings of
// cells around a point; every cell keeps each player's shroud, threat and value.
//
// Determinism: every list (entries newest first, the dirty list, each cell's coverage list, the
// contact pairs) is walked in stored order, saved in that order and restored by
// restoreOrderAfterLoad, because query results and the order of collision reports enter the
// simulation. No hash container is iterated and nothing is sorted by pointer. Each cell's member
// array (what the queries read) holds its coverage list in reverse and follows every change of it.
//
// Cell math converts world positions with one saturating conversion (cellColumn/cellRow): huge or
// non-finite positions give cells far outside the grid, never an overflow.
//
// Logic thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Partition/PartitionCell.h"
#include "GameEngine/GameLogic/Partition/PartitionGeometry.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

class CellPartitionManager;
class GhostObject;
struct PartitionContactList;

enum PartitionDirtyLevel : int32_t { DIRTY_NONE = 0, DIRTY_CONTACTS = 1, DIRTY_COVERAGE = 2 };

enum ObjectShroudedness : int32_t {
    SHROUDEDNESS_UNSET = 0,
    SHROUDEDNESS_CLEAR = 1,
    SHROUDEDNESS_PARTIAL = 2,
    SHROUDEDNESS_FOGGED = 3,
    SHROUDEDNESS_SHROUDED = 4,
};

// An entry's coverage records: up to four (every small shape, most units) inside the entry itself,
// next to the fields a query reads, more on the heap. Never resized while records are linked.
class CoverageArray {
public:
    void assign(std::size_t count)
    {
        clear();
        if (count > INLINE_RECORDS)
            m_heap = std::make_unique<CellCoverage[]>(count);
        m_size = count;
    }
    void clear()
    {
        m_heap.reset();
        std::fill(std::begin(m_inline), std::end(m_inline), CellCoverage{});
        m_size = 0;
    }
    std::size_t size() const { return m_size; }
    CellCoverage& operator[](std::size_t index) { return (m_heap != nullptr ? m_heap.get() : m_inline)[index]; }
    const CellCoverage& operator[](std::size_t index) const
    {
        return (m_heap != nullptr ? m_heap.get() : m_inline)[index];
    }

private:
    static constexpr std::size_t INLINE_RECORDS = 4;
    CellCoverage m_inline[INLINE_RECORDS];
    std::unique_ptr<CellCoverage[]> m_heap;
    std::size_t m_size = 0;
};

// An entry of the partition: an object's (or, after a hand-over, a ghost's) cells. Pool
// "PartitionDataPool".
class CellPartitionData : public MemoryPoolObject, public PartitionData {
    MEMORY_POOL_GLUE_WITH_NAME(CellPartitionData, "PartitionDataPool")

public:
    explicit CellPartitionData(CellPartitionManager& manager) : m_manager(&manager) {}
    ~CellPartitionData() override;

    // PartitionData: onto the dirty list; `needToUpdateCells` raises the level to DIRTY_COVERAGE.
    void makeDirty(bool needToUpdateCells) override;
    // Keeps the copies of the position the queries read (the entry's and its cells' members).
    void objectMoved(const Coord3D& position) override;
    // The covered cells learn the object's new team.
    void objectChangedTeam() override;
    // The logic's shroudedness, from the cell states alone (never the display cache): 0 before the
    // first update, 1 every covered cell clear, 2 some clear, 3 none clear and not all shrouded, 4
    // all shrouded or no cell.
    int32_t getShroudedStatus(int32_t playerIndex) override;
    // The display's shroudedness with its cache and the ghost hooks (0 to 4).
    int32_t getShroudedness(int32_t playerIndex);
    void setPreviousShroudedness(int32_t playerIndex, int32_t value);
    void invalidateShroudedness(int32_t playerIndex) { m_shroudedness[playerIndex] = SHROUDEDNESS_UNSET; }
    void invalidateAllShroudedness();

    Object* getObject() const { return m_object; }
    GhostObject* getGhostObject() const { return m_ghostObject; }
    // The ghost manager's hooks: which ghost stands for the entry (null: none), and the remembered
    // shroudedness it saves and restores with its pictures.
    void friend_setGhostObject(GhostObject* ghost) { m_ghostObject = ghost; }
    int32_t getPreviousShroudedness(int32_t playerIndex) const { return m_previousShroudedness[playerIndex]; }
    int32_t getDirtyLevel() const { return m_dirtyLevel; }
    bool isEverSeen(int32_t playerIndex) const { return m_everSeen[playerIndex]; }
    int32_t getCachedShroudedness(int32_t playerIndex) const { return m_shroudedness[playerIndex]; }
    int32_t getCoverageInUse() const { return m_coverageInUse; }
    int32_t getCoverageCapacity() const { return static_cast<int32_t>(m_coverage.size()); }
    const CellCoverage& getCoverage(int32_t index) const { return m_coverage[static_cast<std::size_t>(index)]; }
    PartitionCell* getCentreCell() const { return m_centreCell; }
    bool getLastCell(int32_t& column, int32_t& row) const override;
    void restoreLastCell(int32_t column, int32_t row) override;
    CellPartitionData* getNext() const { return m_next; }
    CellPartitionData* getNextDirty() const { return m_nextDirty; }

    // Hints only: the lines a filing reads of the entry.
    void prefetchForFiling() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_position);
        __builtin_prefetch(&m_nextDirty);
        __builtin_prefetch(&m_centreCell);
    }

private:
    friend class CellPartitionManager;

    // Geometry, position and facing of what the entry stands for.
    bool placement(PlacedGeometry& placed) const;
    // Coverage capacity for a shape: max(4, (ceil(2R / size) + 1)^2).
    void allocateCoverage(GeometryType kind, float majorRadius, float minorRadius);
    void releaseCoverage();
    void detachCoverage();
    void addCell(int32_t column, int32_t row, bool checkCapacity);
    void addRowSpan(int32_t row, int32_t firstColumn, int32_t lastColumn);
    void updateCoverage();
    // Copies position, object and whether the entry covers more than one cell into the members of
    // its cells.
    void syncMembers();
    bool collidesWith(const CellPartitionData& other, CollisionContact* contact) const;
    // Whether one of the entry's records lies in one of the cells.
    bool coversAnyOf(const std::vector<const PartitionCell*>& cells) const;

    // The object, the query stamp (read by a walk only for an entry covering several cells), the
    // contact pass's stamps (the last pass that filed the entry and walked its cells, the last walk
    // that met it), the coverage records, and a copy of the object's position (kept on every move,
    // here and in the members of the covered cells, so that a query measures without fetching the
    // object).
    Object* m_object = nullptr;
    uint64_t m_queryStamp = 0;
    uint64_t m_contactPass = 0;
    uint64_t m_contactVisit = 0;
    CoverageArray m_coverage;
    Coord3D m_position{};
    CellPartitionManager* m_manager;
    GhostObject* m_ghostObject = nullptr;
    CellPartitionData* m_next = nullptr;
    CellPartitionData* m_prev = nullptr;
    CellPartitionData* m_nextDirty = nullptr;
    CellPartitionData* m_prevDirty = nullptr;
    bool m_onDirtyList = false;
    int32_t m_coverageInUse = 0;
    int32_t m_dirtyLevel = DIRTY_NONE;
    int32_t m_shroudedness[PARTITION_PLAYERS] = {};
    int32_t m_previousShroudedness[PARTITION_PLAYERS] = {};
    bool m_everSeen[PARTITION_PLAYERS] = {};
    PartitionCell* m_centreCell = nullptr;
};

// Each player's explored (1) and looked-at (2) cells, carried across a change of grid.
struct ShroudSnapshot {
    std::vector<uint8_t> players[PARTITION_PLAYERS];
    int32_t columns = 0;
};

class CellPartitionManager : public SubsystemInterface, public PartitionManager, public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 4;
    // Ring walks of radius at least this walk every ring.
    static constexpr float UNLIMITED_RADIUS = 1000000.0f;

    CellPartitionManager();
    ~CellPartitionManager() override;

    // --- Subsystem ---
    // Builds the grid over the terrain logic's active boundary (no terrain logic: no cells).
    void init() override;
    // The same with the cell size given (below 1: 1).
    void initGrid(float cellSize);
    void reset() override;
    // The contact pass, then the due undo-reveals.
    void update() override;

    // --- Registration ---
    void addObject(Object& object) override;
    void removeObject(Object& object) override;
    void registerGhostObject(GhostObject* ghost) override;
    void unregisterGhostObject(GhostObject* ghost) override;

    // --- Grid ---
    float getCellSize() const override { return m_cellSize; }
    int32_t getCellCountX() const { return m_cellCountX; }
    int32_t getCellCountY() const { return m_cellCountY; }
    int32_t getTotalCellCount() const { return m_totalCellCount; }
    const Coord3D& getExtentLow() const { return m_extentLow; }
    const Coord3D& getExtentHigh() const { return m_extentHigh; }
    // Saturating: any float (huge, infinite, NaN) gives a column or row, possibly outside the grid.
    int32_t cellColumn(float x) const;
    int32_t cellRow(float y) const;
    PartitionCell* getCellAt(int32_t column, int32_t row);
    const PartitionCell* getCellAt(int32_t column, int32_t row) const;
    PartitionCell* getCellAtPosition(float x, float y) { return getCellAt(cellColumn(x), cellRow(y)); }
    Coord2D cellCentre(int32_t column, int32_t row) const;
    int32_t getHighestRing() const { return m_highestRing; }
    const std::vector<ICoord2D>& getRing(int32_t ring) const { return m_rings[static_cast<std::size_t>(ring)]; }
    CellPartitionData* getFirstData() const { return m_dataList; }
    CellPartitionData* getFirstDirty() const { return m_dirtyList; }
    bool isUpdatedOnce() const { return m_updatedOnce; }

    bool geometriesCollide(const Coord3D& positionA, const GeometryInfo& geometryA, float angleA,
                           const Coord3D& positionB, const GeometryInfo& geometryB, float angleB) const;

    // --- Save ---
    // Each cell's crc in index order.
    void crc(Xfer& xfer) override;
    // Version 4 ("CHUNK_Partition"): cell size and count (must match the current grid), the cells'
    // shroud counters, the pending undo-reveals, the three list orders, then (v >= 4) each object
    // entry's covered cells in its own order. A mismatch or a count beyond its bound is
    // XFER_STATUS_READ_FAILED.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
    Snapshot* getSnapshot() override { return this; }
    // After every block of a loaded game: the saved list orders put back (else one update). A
    // version 4 save's entries cover the cells they covered when saved (an entry moved since its
    // last filing keeps its old cells until the next update files it, as in the running game);
    // older saves file every entry where its object stands.
    void restoreOrderAfterLoad() override;
    // The deep-CRC section after "MARKER:PartitionOrder" (ghost-only entries are skipped).
    void crcPartitionOrder(Xfer& xfer) override;

    // --- Distances (PartitionManager) ---
    float distanceBetweenObjects(const Object& a, const Object& b, DistanceCalculationType mode,
                                 Coord3D* delta = nullptr) const override;
    float distanceFromPositionToObject(const Coord3D& position, const Object& a, const Object& b,
                                       DistanceCalculationType mode, Coord3D* delta = nullptr) const override;
    float distanceObjectToPosition(const Object& object, const Coord3D& position, DistanceCalculationType mode,
                                   Coord3D* delta = nullptr) const override;
    float distanceObjectAtPositionToPosition(const Object& object, const Coord3D& objectPosition,
                                             const Coord3D& position, DistanceCalculationType mode,
                                             Coord3D* delta = nullptr) const;
    // Each writes the offset; true when the squared distance is below 999,999,995,904.
    bool offsetBetweenObjects(const Object& a, const Object& b, DistanceCalculationType mode, Coord3D* offset) const;
    bool offsetObjectToPosition(const Object& object, const Coord3D& position, DistanceCalculationType mode,
                                Coord3D* offset) const;

    // --- Queries ---
    // Nothing found: the radius as distance and a zero offset. The searcher is never a result.
    Object* closestObjectToPosition(const Coord3D& position, float radius, DistanceCalculationType mode,
                                    PartitionFilter* const* filters, float* distance = nullptr,
                                    Coord3D* offset = nullptr) override;
    Object* closestObjectToObject(const Object& object, float radius, DistanceCalculationType mode,
                                  PartitionFilter* const* filters, float* distance = nullptr,
                                  Coord3D* offset = nullptr) override;
    SimpleObjectIterator* iterateObjectsNearPosition(const Coord3D& position, float radius,
                                                     DistanceCalculationType mode, PartitionFilter* const* filters,
                                                     IterOrderType order) override;
    SimpleObjectIterator* iterateObjectsNearObject(const Object& object, float radius, DistanceCalculationType mode,
                                                   PartitionFilter* const* filters, IterOrderType order) override;
    SimpleObjectIterator* iteratePotentialCollisions(const Coord3D& position, const GeometryInfo& geometry,
                                                     float angle) override;
    SimpleObjectIterator* iteratePotentialCollisions(const Coord3D& position, const GeometryInfo& geometry, float angle,
                                                     bool flat);
    SimpleObjectIterator* iterateAllObjects(PartitionFilter* const* filters);
    // The ground height plus the tallest STRUCTURE top standing on (x, y).
    float groundOrStructureHeightAt(float x, float y) override;
    // Radians, positive counter-clockwise of the object's facing; 0 for a target on the object.
    float signedAngleToObject(const Object& object, const Object& other) const;
    float signedAngleToPosition(const Object& object, const Coord3D& position) const override;
    // Visits the cells of the line (a Bresenham walk over columns and rows); a visitor's non-zero
    // answer ends the walk and is returned.
    template <typename Visit>
    int32_t walkCellsAlongLine(const Coord3D& from, const Coord3D& to, Visit&& visit);
    // Lowest and highest terrain of the cells along the line; false when no cell of the grid lies on it.
    bool terrainExtremesAlongLine(const Coord3D& from, const Coord3D& to, float* lowest, float* highest,
                                  Coord2D* lowestCell, Coord2D* highestCell) override;
    // Spots on rings of radius min, min + 5, ... up to max around the centre, each ring from the start
    // angle outwards both ways; the first that fits goes to `result`. A centre off the map is its
    // own answer. At most MAX_SPOTS_TESTED spots are tried.
    static constexpr int32_t MAX_SPOTS_TESTED = 100000;
    bool findClearPositionInRings(const Coord3D* centre, const SpotSearchOptions* options, Coord3D* result) override;
    // Whether the spot `radius` from the centre at `angle` fits; its position (on its layer's
    // height) goes to `result`.
    bool footprintFitsAt(const Coord3D& centre, float radius, float angle, const SpotSearchOptions& options,
                         Coord3D* result);
    // Terrain line of sight between the two ends, each an object's top or else the position.
    bool isClearLineOfSight(const Object* objectA, const Coord3D& positionA, const Object* objectB,
                            const Coord3D& positionB) const override;

    // --- Shroud (player indices 0..15) ---
    void revealAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask) override;
    void undoRevealAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask) override;
    void shroudAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask) override;
    void undoShroudAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask) override;
    void addValue(float x, float y, float radius, uint32_t value, uint16_t playerMask) override;
    void removeValue(float x, float y, float radius, uint32_t value, uint16_t playerMask) override;
    void addThreat(float x, float y, float radius, uint32_t value, uint16_t playerMask) override;
    void removeThreat(float x, float y, float radius, uint32_t value, uint16_t playerMask) override;
    // The undo of a look, applied UnlookPersistDuration frames from now.
    void queueUndoReveal(float x, float y, float radius, uint16_t playerMask) override;
    // Applies queued undo-reveals whose due frame is below the current frame (all of them when
    // `onlyDue` is clear).
    void processPendingUndoReveals(bool onlyDue);
    void processAllPendingUndoReveals() { processPendingUndoReveals(false); }
    void clearPendingUndoReveals();
    std::size_t getPendingUndoRevealCount() const { return m_pendingUndoReveals.size(); }
    void revealAllCellsForPlayer(int32_t player) override;
    void dropRevealOfAllCellsForPlayer(int32_t player) override;
    void exploreAllCellsForPlayer(int32_t player) override;
    void shroudAllCellsForPlayer(int32_t player) override;
    // 2 (shrouded) for a negative player or a cell outside the grid.
    int32_t shroudStatusAtCell(int32_t player, const Coord3D& position) const override;
    int32_t shroudStatusAtCellXY(int32_t player, int32_t column, int32_t row) const;
    // 1 to 4 from the four cells around the point.
    int32_t shroudednessAtPoint(int32_t player, const Coord3D& position) const override;
    // The local player's whole shroud to the client; every entry's local cache cleared.
    void refreshShroudDisplay() override;
    // Across a change of the active boundary: two takes before, two applies after (first pass
    // explored cells, second pass looked-at cells).
    void takeShroudSnapshot(ShroudSnapshot& snapshot, bool firstPass) const;
    void applyShroudSnapshot(const ShroudSnapshot& snapshot, bool secondPass);
    // Computer opponents' searches: kind 1 value, anything else threat; relation flags as
    // playerMaskByRelation (1 self, 2 allies, 4 enemies, 8 neutral).
    bool findGreatestThreatOrValueCell(int32_t player, int32_t relationFlags, int32_t kind, Coord3D* out) const;
    bool findNearestThreatOrValueCell(int32_t player, int32_t relationFlags, int32_t kind, const Coord3D* position,
                                      int32_t threshold, bool greater, Coord3D* out) override;
    // Breadth-first from the cell under the position (clamped into the grid); the index of the first
    // cell passing the test, or -1.
    template <typename Test>
    int32_t floodCellsFrom(const Coord3D& position, Test&& test);
    // Players whose relation to `player` matches the flags (bit i for player index i).
    static uint16_t playerMaskByRelation(int32_t player, int32_t relationFlags);

    // The cell's status changed for the player: the entries' caches and the local display follow.
    void onCellShroudChanged(PartitionCell& cell, int32_t player, int32_t localPlayer);

private:
    friend class CellPartitionData;

    void clearContents();
    void buildRings();
    CellPartitionData* newEntry();
    void linkEntry(CellPartitionData& entry);
    void unlinkEntry(CellPartitionData& entry);
    void pushDirty(CellPartitionData& entry);
    void removeFromDirty(CellPartitionData& entry);
    void removeFromContactPass(const CellPartitionData& entry);
    // Takes the head of the dirty list off it and re-files its cells when its level asks; `level`
    // receives the level it had.
    CellPartitionData& fileFirstDirty(int32_t& level);
    void bindToObject(CellPartitionData& entry, Object& object);
    void handOverToGhost(CellPartitionData& entry);
    // The ring walk behind every query. With an iterator every accepted object goes into it; without,
    // the closest one is answered.
    Object* scanCellRings(const Object* searcher, const Coord3D* centre, float radius, DistanceCalculationType mode,
                          PartitionFilter* const* filters, SimpleObjectIterator* found, float* distance,
                          Coord3D* offset);
    // ceil(radius / cell size), the highest ring for radii beyond the grid.
    int32_t ceilToRing(float radius) const;
    float distanceForMode(const Coord3D& a, const Object* objectA, const Coord3D& b, const Object* objectB,
                          DistanceCalculationType mode, Coord3D* delta) const;
    bool firstPassingMeeting(const CellMember& member, Object& candidate, uint64_t stamp,
                             PartitionFilter* const* filters);
    // A walk's test of whole cells by the first filter of its list (none: no cell is refused).
    class CellTeamTest {
    public:
        explicit CellTeamTest(PartitionFilter* const* filters) : m_first(filters != nullptr ? *filters : nullptr) {}
        // True when every object of the cell is on one team (`team`, null for none) that the first
        // filter refuses: each would fail at that filter, so the walk passes over them without
        // asking any.
        bool refuses(const Team* team)
        {
            if (m_first == nullptr || team == nullptr)
                return false;
            if (team != m_team) {
                m_team = team;
                m_refused = m_first->refusesTeam(*team);
            }
            return m_refused;
        }

    private:
        const PartitionFilter* m_first;
        const Team* m_team = nullptr; // the last team asked about, and its answer
        bool m_refused = false;
    };
    // True when every cell within `reach` columns and rows of the centre cell is empty or holds
    // only objects of a team the test refuses, told from the blocks' notes.
    bool blocksHoldNothingFor(int32_t centreColumn, int32_t centreRow, int32_t reach, CellTeamTest& teams) const;
    template <DistanceCalculationType MODE>
    void gatherNearCentre(const CellMemberList* const* lists, std::size_t listCount, const Coord3D& origin,
                          float maximum, const Object* searcher, uint64_t stamp, PartitionFilter* const* filters,
                          SimpleObjectIterator& found);
    // The disc of cells of the radius (at least 1), built on first use.
    const CellDisc& discOfRadius(int32_t radius);
    // One operation on every cell of the disc for each player of the mask, last player first; the
    // operation gets the cell, the player, the disc's centre cell and the disc.
    template <typename Apply>
    void forEachDiscCell(float x, float y, float radius, uint16_t playerMask, Apply&& apply);
    void changeShroudOverDisc(float x, float y, float radius, uint16_t playerMask,
                              bool (PartitionCell::*change)(int32_t));
    // The changes in turn on every cell; a cell whose status differs afterwards is spread.
    void changeShroudOfAllCells(int32_t player, std::initializer_list<bool (PartitionCell::*)(int32_t)> changes);
    void applyFalloff(float x, float y, float radius, uint32_t amount, uint16_t playerMask, bool threat, bool add);
    int32_t localPlayerIndex() const;
    int32_t cellSum(const PartitionCell& cell, uint16_t mask, int32_t kind) const;

    CellPartitionData* m_dataList = nullptr;
    Coord3D m_extentLow{};
    Coord3D m_extentHigh{};
    float m_cellSize = 0.0f;
    float m_cellSizeInverse = 0.0f;
    int32_t m_cellCountX = 0;
    int32_t m_cellCountY = 0;
    int32_t m_totalCellCount = 0;
    std::vector<PartitionCell> m_cells;
    // Each cell's coverage-list head, member list and covered flag, in cell order (bound to the
    // cells at init). The flags tell a walk the empty cells at one byte a cell.
    std::vector<CellCoverage*> m_cellHeads;
    std::vector<CellMemberList> m_cellMembers;
    std::vector<uint8_t> m_cellCovered;
    std::vector<const Team*> m_cellTeams; // each cell's members' team
    // The notes of the grid's blocks of BLOCK_CELLS x BLOCK_CELLS cells, row by row.
    static constexpr int32_t BLOCK_CELLS = 4;
    std::vector<CellBlockNote> m_blockNotes;
    int32_t m_blockCountX = 0;
    CellPartitionData* m_dirtyList = nullptr;
    bool m_updatedOnce = false;
    std::deque<SightingInfo*> m_pendingUndoReveals;
    std::vector<ObjectID> m_restoreDataList;
    std::vector<std::pair<ObjectID, int32_t>> m_restoreDirtyList;
    struct CellOrder {
        int32_t cellIndex;
        std::vector<ObjectID> ids;
    };
    std::vector<CellOrder> m_restoreCellLists;
    // Per object entry (data list order): the cells its records lie in, in record order.
    struct EntryCells {
        ObjectID id = INVALID_ID;
        std::vector<int32_t> cells;
    };
    std::vector<EntryCells> m_restoreCoverage;
    bool m_restoreSavedCoverage = false;
    bool m_restorePending = false;
    int32_t m_highestRing = -1;
    std::vector<std::vector<ICoord2D>> m_rings;
    // The same steps as offsets in the cell array, for walks that stay inside the grid. A step of
    // ring k moves at most k + 1 cells along either axis.
    std::vector<std::vector<int32_t>> m_ringOffsets;
    uint64_t m_queryStamp = 0;
    // A ring walk's non-empty member lists (kept to spare an allocation per query).
    std::vector<const CellMemberList*> m_ringLists;
    // A near-object walk's finds before they go to the iterator in one step.
    std::vector<SimpleObjectIterator::Entry> m_nearFinds;
    // The discs of the area operations by radius (null: not used yet).
    std::vector<std::unique_ptr<CellDisc>> m_discs;
    // The pairs of the running contact pass (null between passes), and the storage the next pass
    // reuses.
    PartitionContactList* m_contactPass = nullptr;
    std::unique_ptr<PartitionContactList> m_contactStorage;
    // The contact passes and the entries' walks so far (never wrapping), and the cells the entry
    // being filed covered before.
    uint64_t m_contactPassCount = 0;
    uint64_t m_contactVisitCount = 0;
    std::vector<const PartitionCell*> m_filedCells;
};

template <typename Visit>
int32_t CellPartitionManager::walkCellsAlongLine(const Coord3D& from, const Coord3D& to, Visit&& visit)
{
    int32_t column = cellColumn(from.x), row = cellRow(from.y);
    const int32_t endColumn = cellColumn(to.x), endRow = cellRow(to.y);
    const int64_t dx = static_cast<int64_t>(endColumn) - column, dy = static_cast<int64_t>(endRow) - row;
    const int64_t absX = dx < 0 ? -dx : dx, absY = dy < 0 ? -dy : dy;
    const int32_t stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
    const bool majorX = absX >= absY;
    const int64_t major = majorX ? absX : absY, minor = majorX ? absY : absX;
    int64_t error = major / 2;
    for (int64_t i = 0; i <= major; ++i) {
        if (PartitionCell* cell = getCellAt(column, row))
            if (const int32_t answer = visit(*cell); answer != 0)
                return answer;
        error += minor;
        if (error >= major && major != 0) {
            error -= major;
            (majorX ? row : column) += majorX ? stepY : stepX;
        }
        (majorX ? column : row) += majorX ? stepX : stepY;
    }
    return 0;
}

template <typename Test>
int32_t CellPartitionManager::floodCellsFrom(const Coord3D& position, Test&& test)
{
    if (m_totalCellCount <= 0)
        return -1;
    const int32_t startColumn = std::clamp(cellColumn(position.x), 0, m_cellCountX - 1);
    const int32_t startRow = std::clamp(cellRow(position.y), 0, m_cellCountY - 1);
    std::vector<uint8_t> marked(static_cast<std::size_t>(m_totalCellCount), 0);
    std::deque<int32_t> queue;
    const auto enqueue = [&](int32_t column, int32_t row) {
        if (column < 0 || row < 0 || column >= m_cellCountX || row >= m_cellCountY)
            return;
        const int32_t index = column + row * m_cellCountX;
        if (marked[static_cast<std::size_t>(index)] != 0)
            return;
        marked[static_cast<std::size_t>(index)] = 1;
        queue.push_back(index);
    };
    enqueue(startColumn, startRow);
    while (!queue.empty()) {
        const int32_t index = queue.front();
        queue.pop_front();
        const int32_t column = index % m_cellCountX, row = index / m_cellCountX;
        enqueue(column - 1, row);
        enqueue(column, row - 1);
        enqueue(column + 1, row);
        enqueue(column, row + 1);
        if (test(m_cells[static_cast<std::size_t>(index)]))
            return index;
    }
    return -1;
}
