#pragma once
// PartitionManager: the cell grid that finds objects by place (ThePartitionManager). The object code
// registers objects with it, marks their placement dirty, measures distances, asks for objects near
// a point or in a footprint, and hands it the areas objects reveal, shroud, and weigh for the
// computer opponents. A null slot means no partition exists.
//
// Distances are squared world units. The four distance modes:
//   FROM_CENTER_2D          centres in the map plane
//   FROM_CENTER_3D          centres in space
//   FROM_BOUNDINGSPHERE_2D  between bounding circles in the plane (0 when they overlap)
//   FROM_BOUNDINGSPHERE_3D  between bounding spheres in space (0 when they overlap)
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/KindOfMask.h"

#include <cmath>
#include <cstdint>
#include <vector>

class GhostObject;
class Object;
class Snapshot;
class Team;
class Xfer;

enum DistanceCalculationType : int32_t {
    FROM_CENTER_2D = 0,
    FROM_CENTER_3D = 1,
    FROM_BOUNDINGSPHERE_2D = 2,
    FROM_BOUNDINGSPHERE_3D = 3,
};

// Orders of a query's list: as found (reverse discovery order), by squared distance, by the build
// cost of the object's type.
enum IterOrderType : int32_t {
    ITER_FASTEST = 0,
    ITER_SORTED_NEAR_TO_FAR = 1,
    ITER_SORTED_FAR_TO_NEAR = 2,
    ITER_SORTED_CHEAPEST_FIRST = 3,
    ITER_SORTED_EXPENSIVE_FIRST = 4,
};

// The squared distance between two bodies at the given centres with the given radii (bounding circle
// radii in the 2D sphere mode, bounding sphere radii in the 3D one, 0 for a bare position); `delta`
// (may be null) receives the offset from a toward b: the whole offset in the centre modes, the gap
// along it in the sphere modes (zero when the bodies touch). The one measure every partition uses.
// Inline: the query loops measure every candidate with it.
inline float partitionDistanceSquared(const Coord3D& a, float radiusA, const Coord3D& b, float radiusB,
                                      DistanceCalculationType mode, Coord3D* delta)
{
    Coord3D d{b.x - a.x, b.y - a.y, b.z - a.z};
    const bool flat = mode == FROM_CENTER_2D || mode == FROM_BOUNDINGSPHERE_2D;
    if (flat)
        d.z = 0.0f;
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    if (mode == FROM_CENTER_2D || mode == FROM_CENTER_3D) {
        if (delta != nullptr)
            *delta = d;
        return squared;
    }
    const float length = std::sqrt(squared);
    const float gap = length - (radiusA + radiusB);
    if (gap <= 0.0f) {
        if (delta != nullptr)
            *delta = Coord3D{0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    if (delta != nullptr) {
        const float scale = gap / length;
        *delta = Coord3D{d.x * scale, d.y * scale, d.z * scale};
    }
    return gap * gap;
}

// A test an object must pass to be handed out by a query.
class PartitionFilter {
public:
    virtual ~PartitionFilter() = default;
    virtual bool allow(const Object& other) const = 0;
    // True only when `allow` refuses every object on `team`. The ring walk asks the first filter of
    // a list, and passes over a cell whose objects are all on a team it refuses without asking any
    // filter about them.
    virtual bool refusesTeam(const Team& team) const
    {
        (void)team;
        return false;
    }
};

// Objects with every bit of `required` and none of `forbidden`.
class PartitionFilterAcceptByKindOf : public PartitionFilter {
public:
    PartitionFilterAcceptByKindOf(const KindOfMaskType& required, const KindOfMaskType& forbidden)
        : m_required(required), m_forbidden(forbidden)
    {}
    bool allow(const Object& other) const override;

private:
    KindOfMaskType m_required;
    KindOfMaskType m_forbidden;
};

// Objects on the same side of the map's active boundary as `object`.
class PartitionFilterSameMapStatus : public PartitionFilter {
public:
    explicit PartitionFilterSameMapStatus(const Object& object) : m_object(object) {}
    bool allow(const Object& other) const override;

private:
    const Object& m_object;
};

// A placed shape (position, geometry, facing) and the objects whose own shape would collide with it
// (`match` true) or would not (false): the partition's placement pair test.
class PartitionFilterWouldCollide : public PartitionFilter {
public:
    PartitionFilterWouldCollide(const Coord3D& position, const GeometryInfo& geometry, float angle, bool match);
    bool allow(const Object& other) const override;

private:
    Coord3D m_position;
    GeometryInfo m_geometry;
    float m_angle;
    bool m_match;
};

// The objects a query found, each with a value (its squared distance, or 0), in the order asked for.
// Each insertion goes to the head of the list, so an unsorted list holds the objects in reverse
// discovery order; sort is a stable bottom-up merge sort (equal keys keep their list order). Pool
// "SimpleObjectIteratorPool"; the caller deletes it.
class SimpleObjectIterator : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(SimpleObjectIterator, "SimpleObjectIteratorPool")

public:
    SimpleObjectIterator() = default;

    struct Entry {
        Object* object;
        float value;
    };

    void insert(Object* object, float value) { m_entries.push_back({object, value}); }
    // Appends `count` entries at once, in their order.
    void append(const Entry* entries, std::size_t count)
    {
        m_entries.insert(m_entries.end(), entries, entries + count);
    }
    // Room for `count` objects in all.
    void reserve(std::size_t count) { m_entries.reserve(count); }
    // Orders outside 1..4 leave the list as it is; the cursor goes back to the head.
    void sort(IterOrderType order);
    // The first object (null when none) and the rest in turn.
    Object* first();
    Object* next() { return nextWithDistance(nullptr); }
    // Also hands out the value (`value` may be null; 0 at the end). Inline: the callers step
    // through every result with it.
    Object* nextWithDistance(float* value)
    {
        if (m_next >= m_entries.size()) {
            if (value != nullptr)
                *value = 0.0f;
            return nullptr;
        }
        const Entry& entry = m_entries[m_entries.size() - 1 - m_next++];
        if (value != nullptr)
            *value = entry.value;
        return entry.object;
    }
    void rewind() { m_next = 0; }
    void makeEmpty()
    {
        m_entries.clear();
        m_next = 0;
    }
    std::size_t getCount() const { return m_entries.size(); }

private:
    // Stored in discovery order; the list runs from the back to the front.
    std::vector<Entry> m_entries;
    std::size_t m_next = 0;
};

// An object's record in the partition, given by addObject and taken by removeObject.
class PartitionData {
public:
    virtual ~PartitionData() = default;

    // Has the partition re-file the object into its cells at its next update.
    virtual void makeDirty(bool needToUpdateCells) = 0;
    // The object's position after every change of its transform, however small.
    virtual void objectMoved(const Coord3D& position) { (void)position; }
    // After every change of the object's team.
    virtual void objectChangedTeam() {}
    // 0 shroud off, 1 clear, 2 partially clear, 3 fogged, 4 shrouded, for the player.
    virtual int32_t getShroudedStatus(int32_t playerIndex) = 0;
    // The grid cell the object last stood in (the object's save keeps it); false for none.
    virtual bool getLastCell(int32_t& column, int32_t& row) const
    {
        (void)column;
        (void)row;
        return false;
    }
    // After a load: the saved cell when it lies in the grid, else none.
    virtual void restoreLastCell(int32_t column, int32_t row)
    {
        (void)column;
        (void)row;
    }
};

// What a free-spot search accepts.
enum SpotSearchFlags : int32_t {
    SPOT_SKIP_WATER_TEST = 1 << 0,
    SPOT_WATER_ONLY = 1 << 1,
    SPOT_SKIP_OBJECTS = 1 << 2,
    SPOT_IGNORE_NON_ENEMY_UNITS = 1 << 3,
    SPOT_IGNORE_NON_ENEMY_STRUCTURES = 1 << 4,
    SPOT_IGNORE_ENEMY_UNITS = 1 << 5,
    SPOT_IGNORE_ENEMY_STRUCTURES = 1 << 6,
    SPOT_ALLOW_LAYERS = 1 << 7,
    SPOT_CLEAR_CELLS_ONLY = 1 << 8,
};

// A free-spot search: where to look around the centre and what a spot must satisfy.
struct SpotSearchOptions {
    // The start angle that asks for a random one.
    static constexpr float RANDOM_START_ANGLE = -99999.9f;

    int32_t flags = 0; // SpotSearchFlags
    float minRadius = 0.0f;
    float maxRadius = 0.0f;
    float startAngle = RANDOM_START_ANGLE;
    // Largest height difference between a spot and the centre (1e10: any).
    float maxHeightDifference = 1.0e10f;
    // Never counts as in the way.
    const Object* ignoredObject = nullptr;
    // The object to be placed: it does not block its own spot, and with a unit AI the spot must be
    // reachable for it.
    const Object* placedObject = nullptr;
    // Whose relationships the SPOT_IGNORE_* flags follow (none: the flags do nothing).
    const Object* relationshipObject = nullptr;
};

class PartitionManager {
public:
    virtual ~PartitionManager() = default;

    // The start of a match: the grid over the terrain logic's active boundary. A partition without
    // cells has nothing to build.
    virtual void init() {}
    // The block the save game and the logic's CRC hold of the partition; null for none.
    virtual Snapshot* getSnapshot() { return nullptr; }
    // After every block of a loaded game: the saved orders put back. Nothing without cells.
    virtual void restoreOrderAfterLoad() {}
    // The deep-CRC section that starts with "MARKER:PartitionOrder"; a partition without cells
    // writes the label alone.
    virtual void crcPartitionOrder(Xfer& xfer);
    // The ghost objects of the display (ghost-only entries, never in the CRC). Nothing without cells.
    virtual void registerGhostObject(GhostObject* ghost) { (void)ghost; }
    virtual void unregisterGhostObject(GhostObject* ghost) { (void)ghost; }
    // The cell size in world units; 0 for a partition without cells.
    virtual float getCellSize() const { return 0.0f; }

    // Gives the object its PartitionData (Object::friend_setPartitionData) unless it has one and
    // registers it; removeObject takes it away and clears the object's record.
    virtual void addObject(Object& object) = 0;
    virtual void removeObject(Object& object) = 0;
    // The logic frame's partition phase, and the reset between matches.
    virtual void update() = 0;
    virtual void reset() = 0;

    // A change of the active boundary (TerrainLogic::setActiveBoundary), in this order:
    // storeShroudSnapshot runs the pending delayed shroud changes and keeps every player's cell
    // states; resetForExtent empties the partition and sets it up for the new extent;
    // restoreShroudSnapshot applies the kept states, once before the objects return (false) and once
    // after (true). Until a partition implements them they do nothing.
    virtual void storeShroudSnapshot() {}
    virtual void resetForExtent(const Region3D& extent) {}
    virtual void restoreShroudSnapshot(bool afterObjects) {}

    virtual float distanceBetweenObjects(const Object& a, const Object& b, DistanceCalculationType mode,
                                         Coord3D* delta = nullptr) const = 0;
    // As if `a` stood at `position`.
    virtual float distanceFromPositionToObject(const Coord3D& position, const Object& a, const Object& b,
                                               DistanceCalculationType mode, Coord3D* delta = nullptr) const = 0;
    virtual float distanceObjectToPosition(const Object& object, const Coord3D& position, DistanceCalculationType mode,
                                           Coord3D* delta = nullptr) const = 0;
    // The ground height at (x, y), raised to the top of the highest STRUCTURE standing there.
    virtual float groundOrStructureHeightAt(float x, float y) = 0;
    // Lowest and highest terrain of the cells along the line (each output may be null); false when
    // no cell lies on it. A partition without cells finds none.
    virtual bool terrainExtremesAlongLine(const Coord3D& from, const Coord3D& to, float* lowest, float* highest,
                                          Coord2D* lowestCell, Coord2D* highestCell)
    {
        return false;
    }
    // Terrain line of sight between the two ends, each an object's top or else the position. A
    // partition without terrain sees nothing in between.
    virtual bool isClearLineOfSight(const Object* objectA, const Coord3D& positionA, const Object* objectB,
                                    const Coord3D& positionB) const
    {
        return true;
    }
    // A free spot for an object in rings around `centre` (see SpotSearchOptions); false when none
    // is found. A partition without the search finds none.
    virtual bool findClearPositionInRings(const Coord3D* centre, const SpotSearchOptions* options, Coord3D* result)
    {
        return false;
    }
    // The objects within `radius` of `position` that pass every filter of the null-ended list.
    virtual SimpleObjectIterator* iterateObjectsNearPosition(const Coord3D& position, float radius,
                                                             DistanceCalculationType mode,
                                                             PartitionFilter* const* filters, IterOrderType order) = 0;
    // The objects whose geometry would overlap `geometry` placed at `position` with `angle`.
    virtual SimpleObjectIterator* iteratePotentialCollisions(const Coord3D& position, const GeometryInfo& geometry,
                                                             float angle) = 0;
    // The object nearest to `position` within `radius` that passes every filter, with its squared
    // distance and offset (each may be null). A partition without object queries finds none.
    virtual Object* closestObjectToPosition(const Coord3D& position, float radius, DistanceCalculationType mode,
                                            PartitionFilter* const* filters, float* distance = nullptr,
                                            Coord3D* offset = nullptr)
    {
        return nullptr;
    }
    // The object nearest to `object` (never `object` itself) within `radius` that passes every
    // filter, with its squared distance and offset (each may be null). A partition without object
    // queries finds none.
    virtual Object* closestObjectToObject(const Object& object, float radius, DistanceCalculationType mode,
                                          PartitionFilter* const* filters, float* distance = nullptr,
                                          Coord3D* offset = nullptr)
    {
        return nullptr;
    }
    // The objects near `object` that pass every filter, in `order` (null without object queries);
    // the caller deletes the iterator.
    virtual SimpleObjectIterator* iterateObjectsNearObject(const Object& object, float radius,
                                                           DistanceCalculationType mode,
                                                           PartitionFilter* const* filters, IterOrderType order)
    {
        return nullptr;
    }

    // Looks, shrouds, value and threat areas (x, y, radius, player mask; value and threat carry a
    // number).
    virtual void revealAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask) = 0;
    // Reveals every cell to the player for good (a defeated player watches the rest of the match).
    virtual void revealAllCellsForPlayer(int32_t playerIndex) { (void)playerIndex; }
    // Every cell shrouded again for the player. Nothing without cells.
    virtual void shroudAllCellsForPlayer(int32_t playerIndex) { (void)playerIndex; }
    // Takes back revealAllCellsForPlayer.
    virtual void dropRevealOfAllCellsForPlayer(int32_t playerIndex) { (void)playerIndex; }
    // The player's status of the cell under the position: 0 clear, 1 fogged, 2 shrouded (2 for a
    // negative player). A partition without cells answers clear to every player of the match.
    virtual int32_t shroudStatusAtCell(int32_t playerIndex, const Coord3D& position) const
    {
        (void)position;
        return playerIndex < 0 ? 2 : 0;
    }
    // 1 (clear) to 4 from the four cells around the point; clear without cells.
    virtual int32_t shroudednessAtPoint(int32_t playerIndex, const Coord3D& position) const
    {
        (void)playerIndex;
        (void)position;
        return 1;
    }
    // The local player's whole shroud to the client. Nothing without cells.
    virtual void refreshShroudDisplay() {}
    // Radians from the object's facing to the position, positive counter-clockwise; 0 for a
    // position on the object. Without cells (and without a partition): the direction's angle less
    // the orientation.
    virtual float signedAngleToPosition(const Object& object, const Coord3D& position) const
    {
        return angleWithoutCells(object, position);
    }
    static float angleWithoutCells(const Object& object, const Coord3D& position);
    // The computer opponents' search for the nearest cell whose value (kind 1) or threat passes
    // `threshold` (greater: above, else below) among the players the relation flags name; false
    // when none, and always without cells.
    virtual bool findNearestThreatOrValueCell(int32_t playerIndex, int32_t relationFlags, int32_t kind,
                                              const Coord3D* position, int32_t threshold, bool greater, Coord3D* out)
    {
        (void)playerIndex, (void)relationFlags, (void)kind, (void)position, (void)threshold, (void)greater, (void)out;
        return false;
    }
    // Every cell seen once by the player, then left fogged (a map-reveal crate).
    virtual void exploreAllCellsForPlayer(int32_t playerIndex) { (void)playerIndex; }
    virtual void undoRevealAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask) = 0;
    // The undo of a look, applied UnlookPersistDuration frames from now (a look lingers after its
    // looker has moved on or died).
    virtual void queueUndoReveal(float x, float y, float radius, uint16_t playerMask) = 0;
    virtual void shroudAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask) = 0;
    virtual void undoShroudAreaForPlayerMask(float x, float y, float radius, uint16_t playerMask) = 0;
    virtual void addValue(float x, float y, float radius, uint32_t value, uint16_t playerMask) = 0;
    virtual void removeValue(float x, float y, float radius, uint32_t value, uint16_t playerMask) = 0;
    virtual void addThreat(float x, float y, float radius, uint32_t value, uint16_t playerMask) = 0;
    virtual void removeThreat(float x, float y, float radius, uint32_t value, uint16_t playerMask) = 0;
};
