// The partition's queries: distances, ring walks, iterators, collisions, heights and angles.
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include <algorithm>
#include <cmath>

namespace {

// The one arc cosine of the partition's angle queries.
float partitionAcos(float value)
{
    return std::acos(value);
}

constexpr float OFFSET_LIMIT = 999999995904.0f;
// How many members ahead the ring walk asks for what the test of a candidate reads.
constexpr uint32_t PREFETCH_AHEAD = 4;

} // namespace

float CellPartitionManager::distanceForMode(const Coord3D& a, const Object* objectA, const Coord3D& b,
                                            const Object* objectB, DistanceCalculationType mode, Coord3D* delta) const
{
    Coord3D from = a, to = b;
    float radiusA = 0.0f, radiusB = 0.0f;
    if (mode == FROM_BOUNDINGSPHERE_2D) {
        radiusA = objectA != nullptr ? objectA->getGeometryInfo().getBoundingCircleRadius() : 0.0f;
        radiusB = objectB != nullptr ? objectB->getGeometryInfo().getBoundingCircleRadius() : 0.0f;
    } else if (mode == FROM_BOUNDINGSPHERE_3D) {
        if (objectA != nullptr) {
            radiusA = objectA->getGeometryInfo().getBoundingSphereRadius();
            from.z += objectA->getGeometryInfo().getZDeltaToCenterPosition();
        }
        if (objectB != nullptr) {
            radiusB = objectB->getGeometryInfo().getBoundingSphereRadius();
            to.z += objectB->getGeometryInfo().getZDeltaToCenterPosition();
        }
    }
    return partitionDistanceSquared(from, radiusA, to, radiusB, mode, delta);
}

float CellPartitionManager::distanceBetweenObjects(const Object& a, const Object& b, DistanceCalculationType mode,
                                                   Coord3D* delta) const
{
    return distanceForMode(*a.getPosition(), &a, *b.getPosition(), &b, mode, delta);
}

float CellPartitionManager::distanceFromPositionToObject(const Coord3D& position, const Object& a, const Object& b,
                                                         DistanceCalculationType mode, Coord3D* delta) const
{
    return distanceForMode(position, &a, *b.getPosition(), &b, mode, delta);
}

float CellPartitionManager::distanceObjectToPosition(const Object& object, const Coord3D& position,
                                                     DistanceCalculationType mode, Coord3D* delta) const
{
    return distanceForMode(*object.getPosition(), &object, position, nullptr, mode, delta);
}

float CellPartitionManager::distanceObjectAtPositionToPosition(const Object& object, const Coord3D& objectPosition,
                                                               const Coord3D& position, DistanceCalculationType mode,
                                                               Coord3D* delta) const
{
    return distanceForMode(objectPosition, &object, position, nullptr, mode, delta);
}

bool CellPartitionManager::offsetBetweenObjects(const Object& a, const Object& b, DistanceCalculationType mode,
                                                Coord3D* offset) const
{
    return distanceBetweenObjects(a, b, mode, offset) < OFFSET_LIMIT;
}

bool CellPartitionManager::offsetObjectToPosition(const Object& object, const Coord3D& position,
                                                  DistanceCalculationType mode, Coord3D* offset) const
{
    return distanceObjectToPosition(object, position, mode, offset) < OFFSET_LIMIT;
}

// An entry covering several cells counts only where a walk meets it first (its stamp tells); a
// member with an object belongs to that object's entry. Then every filter must allow the object.
inline bool CellPartitionManager::firstPassingMeeting(const CellMember& member, Object& candidate, uint64_t stamp,
                                                      PartitionFilter* const* filters)
{
    if (member.shared != 0) {
        auto* entry = static_cast<CellPartitionData*>(candidate.friend_getPartitionData());
        if (entry->m_queryStamp == stamp)
            return false;
        entry->m_queryStamp = stamp;
    }
    for (PartitionFilter* const* filter = filters; filter != nullptr && *filter != nullptr; ++filter)
        if (!(*filter)->allow(candidate))
            return false;
    return true;
}

Object* CellPartitionManager::scanCellRings(const Object* searcher, const Coord3D* centre, float radius,
                                            DistanceCalculationType mode, PartitionFilter* const* filters,
                                            SimpleObjectIterator* found, float* distance, Coord3D* offset)
{
    const Coord3D origin = centre != nullptr ? *centre : *searcher->getPosition();
    const Object* first = centre != nullptr ? nullptr : searcher;
    const int32_t centreColumn = cellColumn(origin.x), centreRow = cellRow(origin.y);
    int32_t ringLimit = m_highestRing;
    if (radius < UNLIMITED_RADIUS)
        ringLimit = std::min(m_highestRing, std::max(ceilToRing(radius), 0));
    const uint64_t stamp = ++m_queryStamp;
    float maximum = radius * radius;
    Object* best = nullptr;
    Coord3D bestOffset{};
    std::vector<const CellMemberList*>& lists = m_ringLists;
    const bool centreMode = mode == FROM_CENTER_2D || mode == FROM_CENTER_3D;
    CellTeamTest teams(filters);
    // No ring is walked when the blocks tell that none of its cells holds an object the first
    // filter lets through (a cell of ring k lies at most k + 1 columns and rows from the centre).
    const int32_t firstRing = blocksHoldNothingFor(centreColumn, centreRow,
                                                   std::min(ringLimit + 1, std::max(m_cellCountX, m_cellCountY)), teams)
                                  ? ringLimit + 1
                                  : 0;
    // An iterator takes every ring in one batch; the closest-object search goes ring by ring, as it
    // may stop early.
    for (int32_t ring = firstRing; ring <= ringLimit;) {
        const int32_t lastRing = found != nullptr ? ringLimit : ring;
        std::size_t cellCount = 0;
        for (int32_t walked = ring; walked <= lastRing; ++walked)
            cellCount += m_rings[static_cast<std::size_t>(walked)].size();
        // Grown only: the walk writes its lists over the front and reads back just those.
        if (lists.size() < cellCount)
            lists.resize(cellCount);
        // The covered flags tell the empty cells without reading their member lists. About half
        // the cells are empty in a crowded map, unpredictably: the list is stored whatever it is and
        // only a non-empty one is counted, unless the first filter refuses its objects' one team.
        // The arrays are read through locals, which the stores into the list cannot change.
        const CellMemberList** const taken = lists.data();
        const CellMemberList* const cellMembers = m_cellMembers.data();
        const uint8_t* const cellCovered = m_cellCovered.data();
        const Team* const* const cellTeams = m_cellTeams.data();
        cellCount = 0;
        const auto take = [&](std::size_t index) {
            taken[cellCount] = &cellMembers[index];
            cellCount += cellCovered[index] != 0 && !teams.refuses(cellTeams[index]) ? 1 : 0;
        };
        const int64_t reach = static_cast<int64_t>(lastRing) + 1;
        if (centreColumn - reach >= 0 && centreRow - reach >= 0 && centreColumn + reach < m_cellCountX &&
            centreRow + reach < m_cellCountY) {
            // Every cell of these rings lies inside the grid.
            const int64_t centre = static_cast<int64_t>(centreColumn) + static_cast<int64_t>(centreRow) * m_cellCountX;
            for (; ring <= lastRing; ++ring)
                for (const int32_t offset : m_ringOffsets[static_cast<std::size_t>(ring)])
                    take(static_cast<std::size_t>(centre + offset));
        }
        for (; ring <= lastRing; ++ring)
            for (const ICoord2D& step : m_rings[static_cast<std::size_t>(ring)]) {
                const int64_t column = static_cast<int64_t>(centreColumn) + step.x;
                const int64_t row = static_cast<int64_t>(centreRow) + step.y;
                if (column >= 0 && row >= 0 && column < m_cellCountX && row < m_cellCountY)
                    take(static_cast<std::size_t>(column + row * m_cellCountX));
            }
        // Each cell's members newest first (the coverage list's order); an entry covering several
        // cells counts where the walk meets it first. Only the objects in range are read.
        const std::size_t listCount = cellCount;
        for (std::size_t i = 0; i < listCount; ++i)
            __builtin_prefetch(lists[i]);
        if (found != nullptr && centreMode) {
            if (mode == FROM_CENTER_2D)
                gatherNearCentre<FROM_CENTER_2D>(lists.data(), listCount, origin, maximum, searcher, stamp, filters,
                                                 *found);
            else
                gatherNearCentre<FROM_CENTER_3D>(lists.data(), listCount, origin, maximum, searcher, stamp, filters,
                                                 *found);
            continue;
        }
        // Room for about one object per non-empty cell, the usual case; the list grows past it.
        if (found != nullptr)
            found->reserve(found->getCount() + listCount);
        // A shape's gap is at least its centre's flat distance less both radii, so a centre farther
        // than the reach, the searcher's radius and the largest radius any shape has (with room for
        // rounding) is out of range: it is passed over without reading its shape.
        const float searcherRadius = first == nullptr ? 0.0f
                                     : mode == FROM_BOUNDINGSPHERE_2D
                                         ? first->getGeometryInfo().getBoundingCircleRadius()
                                         : first->getGeometryInfo().getBoundingSphereRadius();
        const auto farLimit = [&] {
            const float reach =
                (std::sqrt(maximum) + searcherRadius + GeometryInfo::largestBoundingRadius()) * 1.0001f + 0.01f;
            return reach * reach;
        };
        float farSquared = centreMode ? 0.0f : farLimit();
        for (std::size_t i = 0; i < listCount; ++i) {
            const CellMember* members = lists[i]->data();
            const uint32_t size = lists[i]->size();
            // What the test of a candidate reads, a few members ahead (hints only: the members' own
            // positions are on hand, a candidate's shape and status lie in its object).
            for (uint32_t k = size; k-- > 0 && k + PREFETCH_AHEAD >= size;)
                if (const Object* ahead = members[k].object)
                    ahead->prefetchForSearch();
            for (uint32_t k = size; k-- > 0;) {
                if (k >= PREFETCH_AHEAD)
                    if (const Object* ahead = members[k - PREFETCH_AHEAD].object)
                        ahead->prefetchForSearch();
                const CellMember& member = members[k];
                Object* candidate = member.object;
                if (candidate == nullptr || candidate == searcher)
                    continue;
                if (!centreMode) {
                    const float dx = member.position.x - origin.x;
                    const float dy = member.position.y - origin.y;
                    if (dx * dx + dy * dy > farSquared)
                        continue;
                }
                // Only the closest-object search keeps the offset.
                Coord3D delta{};
                Coord3D* const wanted = found != nullptr ? nullptr : &delta;
                const float squared = centreMode
                                          ? partitionDistanceSquared(origin, 0.0f, member.position, 0.0f, mode, wanted)
                                          : distanceForMode(origin, first, member.position, candidate, mode, wanted);
                if (!(squared < maximum))
                    continue;
                if (!firstPassingMeeting(member, *candidate, stamp, filters))
                    continue;
                if (found != nullptr) {
                    found->insert(candidate, squared);
                    continue;
                }
                // A cell of ring k lies more than k - 1 cell sizes from every point of the centre
                // cell, so the walk goes on only through the rings that can still hold something
                // closer than this candidate.
                ringLimit = std::min(ringLimit, std::max(lastRing, ceilToRing(std::sqrt(squared))));
                best = candidate;
                bestOffset = delta;
                maximum = squared;
                if (!centreMode)
                    farSquared = farLimit();
            }
        }
    }
    if (found == nullptr) {
        if (distance != nullptr)
            *distance = std::sqrt(maximum);
        if (offset != nullptr)
            *offset = best != nullptr ? bestOffset : Coord3D{};
    }
    return best;
}

bool CellPartitionManager::blocksHoldNothingFor(int32_t centreColumn, int32_t centreRow, int32_t reach,
                                                CellTeamTest& teams) const
{
    // The cells of the square that lie inside the grid (none for a centre far outside it).
    const int64_t lowColumn = std::max<int64_t>(static_cast<int64_t>(centreColumn) - reach, 0);
    const int64_t highColumn = std::min<int64_t>(static_cast<int64_t>(centreColumn) + reach, m_cellCountX - 1);
    const int64_t lowRow = std::max<int64_t>(static_cast<int64_t>(centreRow) - reach, 0);
    const int64_t highRow = std::min<int64_t>(static_cast<int64_t>(centreRow) + reach, m_cellCountY - 1);
    if (lowColumn > highColumn || lowRow > highRow)
        return true;
    for (int64_t row = lowRow / BLOCK_CELLS; row <= highRow / BLOCK_CELLS; ++row)
        for (int64_t column = lowColumn / BLOCK_CELLS; column <= highColumn / BLOCK_CELLS; ++column) {
            const CellBlockNote& block = m_blockNotes[static_cast<std::size_t>(column + row * m_blockCountX)];
            if (block.coveredCells != 0 && !teams.refuses(block.team))
                return false;
        }
    return true;
}

// The iterators' member loop in a centre mode: the same measure, checks and order as the general
// loop, with the mode fixed and the finds written to a kept buffer, then handed over at once.
template <DistanceCalculationType MODE>
void CellPartitionManager::gatherNearCentre(const CellMemberList* const* lists, std::size_t listCount,
                                            const Coord3D& origin, float maximum, const Object* searcher,
                                            uint64_t stamp, PartitionFilter* const* filters,
                                            SimpleObjectIterator& found)
{
    // Taken out while in use: a query run from inside a filter gets a buffer of its own.
    std::vector<SimpleObjectIterator::Entry> finds = std::move(m_nearFinds);
    std::size_t count = 0;
    for (std::size_t i = 0; i < listCount; ++i) {
        const CellMember* members = lists[i]->data();
        const uint32_t size = lists[i]->size();
        if (count + size > finds.size())
            finds.resize(std::max(finds.size() * 2, count + size));
        SimpleObjectIterator::Entry* out = finds.data();
        for (uint32_t k = size; k-- > 0;) {
            const CellMember& member = members[k];
            Object* candidate = member.object;
            if (candidate == nullptr || candidate == searcher)
                continue;
            const float squared = partitionDistanceSquared(origin, 0.0f, member.position, 0.0f, MODE, nullptr);
            if (!(squared < maximum))
                continue;
            if (firstPassingMeeting(member, *candidate, stamp, filters))
                out[count++] = {candidate, squared};
        }
    }
    found.append(finds.data(), count);
    m_nearFinds = std::move(finds);
}

int32_t CellPartitionManager::ceilToRing(float radius) const
{
    const float rings = std::ceil(radius / m_cellSize);
    if (!(rings == rings) || rings >= 2147483520.0f)
        return m_highestRing;
    return rings < 0.0f ? 0 : static_cast<int32_t>(rings);
}

Object* CellPartitionManager::closestObjectToPosition(const Coord3D& position, float radius,
                                                      DistanceCalculationType mode, PartitionFilter* const* filters,
                                                      float* distance, Coord3D* offset)
{
    return scanCellRings(nullptr, &position, radius, mode, filters, nullptr, distance, offset);
}

Object* CellPartitionManager::closestObjectToObject(const Object& object, float radius, DistanceCalculationType mode,
                                                    PartitionFilter* const* filters, float* distance, Coord3D* offset)
{
    return scanCellRings(&object, nullptr, radius, mode, filters, nullptr, distance, offset);
}

SimpleObjectIterator* CellPartitionManager::iterateObjectsNearPosition(const Coord3D& position, float radius,
                                                                       DistanceCalculationType mode,
                                                                       PartitionFilter* const* filters,
                                                                       IterOrderType order)
{
    auto* found = new SimpleObjectIterator;
    scanCellRings(nullptr, &position, radius, mode, filters, found, nullptr, nullptr);
    found->sort(order);
    return found;
}

SimpleObjectIterator* CellPartitionManager::iterateObjectsNearObject(const Object& object, float radius,
                                                                     DistanceCalculationType mode,
                                                                     PartitionFilter* const* filters,
                                                                     IterOrderType order)
{
    auto* found = new SimpleObjectIterator;
    scanCellRings(&object, nullptr, radius, mode, filters, found, nullptr, nullptr);
    found->sort(order);
    return found;
}

SimpleObjectIterator* CellPartitionManager::iteratePotentialCollisions(const Coord3D& position,
                                                                       const GeometryInfo& geometry, float angle)
{
    return iteratePotentialCollisions(position, geometry, angle, false);
}

SimpleObjectIterator* CellPartitionManager::iteratePotentialCollisions(const Coord3D& position,
                                                                       const GeometryInfo& geometry, float angle,
                                                                       bool flat)
{
    PartitionFilterWouldCollide wouldCollide(position, geometry, angle, true);
    PartitionFilter* filters[] = {&wouldCollide, nullptr};
    auto* found = new SimpleObjectIterator;
    scanCellRings(nullptr, &position, geometry.getBoundingSphereRadius() * 1.1f,
                  flat ? FROM_BOUNDINGSPHERE_2D : FROM_BOUNDINGSPHERE_3D, filters, found, nullptr, nullptr);
    return found;
}

SimpleObjectIterator* CellPartitionManager::iterateAllObjects(PartitionFilter* const* filters)
{
    auto* found = new SimpleObjectIterator;
    for (CellPartitionData* entry = m_dataList; entry != nullptr; entry = entry->m_next) {
        if (entry->m_object == nullptr)
            continue;
        bool allowed = true;
        for (PartitionFilter* const* filter = filters; allowed && filter != nullptr && *filter != nullptr; ++filter)
            allowed = (*filter)->allow(*entry->m_object);
        if (allowed)
            found->insert(entry->m_object, 0.0f);
    }
    return found;
}

float CellPartitionManager::groundOrStructureHeightAt(float x, float y)
{
    const float ground = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
    KindOfMaskType structures;
    structures.set(KindOfMaskType::bitOf("STRUCTURE"));
    PartitionFilterAcceptByKindOf onlyStructures(structures, KindOfMaskType());
    PartitionFilter* filters[] = {&onlyStructures, nullptr};
    SimpleObjectIterator found;
    const Coord3D point{x, y, ground};
    scanCellRings(nullptr, &point, 1.0f, FROM_BOUNDINGSPHERE_2D, filters, &found, nullptr, nullptr);
    float tallest = 0.0f;
    bool any = false;
    for (Object* object = found.first(); object != nullptr; object = found.next()) {
        const float top = object->getGeometryInfo().getMaxHeightAbovePosition();
        tallest = any ? std::max(tallest, top) : top;
        any = true;
    }
    return any ? ground + tallest : ground;
}

float CellPartitionManager::signedAngleToPosition(const Object& object, const Coord3D& position) const
{
    const float dx = position.x - object.getPosition()->x;
    const float dy = position.y - object.getPosition()->y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f)
        return 0.0f;
    const float ux = dx / length, uy = dy / length;
    Coord3D facing;
    object.facingDirection2D(facing);
    const float angle = partitionAcos(std::clamp(ux * facing.x + uy * facing.y, -1.0f, 1.0f));
    return facing.x * uy - facing.y * ux < 0.0f ? -angle : angle;
}

float CellPartitionManager::signedAngleToObject(const Object& object, const Object& other) const
{
    return signedAngleToPosition(object, *other.getPosition());
}

bool CellPartitionManager::terrainExtremesAlongLine(const Coord3D& from, const Coord3D& to, float* lowest,
                                                    float* highest, Coord2D* lowestCell, Coord2D* highestCell)
{
    if (lowest != nullptr)
        *lowest = 1000000.0f;
    if (highest != nullptr)
        *highest = -1000000.0f;
    bool any = false;
    walkCellsAlongLine(from, to, [&](const PartitionCell& cell) {
        any = true;
        if (lowest != nullptr && cell.getLowestHeight() < *lowest) {
            *lowest = cell.getLowestHeight();
            if (lowestCell != nullptr)
                *lowestCell = cellCentre(cell.getCellX(), cell.getCellY());
        }
        if (highest != nullptr && cell.getHighestHeight() > *highest) {
            *highest = cell.getHighestHeight();
            if (highestCell != nullptr)
                *highestCell = cellCentre(cell.getCellX(), cell.getCellY());
        }
        return 0;
    });
    return any;
}
