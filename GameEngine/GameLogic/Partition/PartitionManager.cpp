/*
 * Supplies the partition code that works without a cell grid: the bare order marker, the plain
 * facing angle, the query filters and the ordering of query results. The filters read the
 * candidate's current state at each call, and the collision filter hands the overlap question to
 * the pair tests. Results are stored back to front, so sorting reverses them, merges, and reverses
 * them again.
 */
#include "GameEngine/GameLogic/Partition/PartitionManager.h"

#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionGeometry.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

void PartitionManager::crcPartitionOrder(Xfer& xfer)
{
    AsciiString label("MARKER:PartitionOrder");
    xfer.xferAsciiString(label);
}

float PartitionManager::angleWithoutCells(const Object& object, const Coord3D& position)
{
    const float dx = position.x - object.getPosition()->x;
    const float dy = position.y - object.getPosition()->y;
    // Without this, atan2(0, 0) would give 0 and the result would be minus the orientation instead
    // of 0.
    if (dx == 0.0f && dy == 0.0f)
        return 0.0f;
    // An object facing 90 degrees with the position due east gets 0 - 90, a quarter turn
    // clockwise. The raw difference can exceed half a turn, hence the normalising.
    return normalizeAngle(std::atan2(dy, dx) - object.getOrientation());
}

bool PartitionFilterAcceptByKindOf::allow(const Object& other) const
{
    return other.matchesKindOfMasks(m_required, m_forbidden);
}

bool PartitionFilterSameMapStatus::allow(const Object& other) const
{
    return m_object.isOffMap() == other.isOffMap();
}

PartitionFilterWouldCollide::PartitionFilterWouldCollide(const Coord3D& position, const GeometryInfo& geometry,
                                                         float angle, bool match)
    : m_position(position), m_geometry(geometry), m_angle(angle), m_match(match)
{}

bool PartitionFilterWouldCollide::allow(const Object& other) const
{
    const PlacedGeometry placed{m_position, m_geometry, m_angle};
    const PlacedGeometry candidate{*other.getPosition(), other.getGeometryInfo(), other.getOrientation()};
    // No contact is wanted, only the answer. A candidate of a shape the pair tests don't know
    // never collides, so it passes when `m_match` is false.
    return placedGeometriesCollide(placed, candidate, nullptr) == m_match;
}

void SimpleObjectIterator::sort(IterOrderType order)
{
    // Runs before the early return, so even an order that sorts nothing rewinds the cursor.
    m_next = 0;
    if (order < ITER_SORTED_NEAR_TO_FAR || order > ITER_SORTED_EXPENSIVE_FIRST || m_entries.size() < 2)
        return;
    const auto cost = [](const Entry& entry) {
        const ThingTemplate* thing = entry.object != nullptr ? entry.object->resolvedTemplate() : nullptr;
        // Entries without an object or template cost 0, so they lead the cheapest-first order and
        // end the other.
        return thing != nullptr ? static_cast<float>(thing->getBuildCost()) : 0.0f;
    };
    // first - second <= 0 keeps the first ahead.
    const auto keepsLeft = [order, &cost](const Entry& left, const Entry& right) {
        switch (order) {
        case ITER_SORTED_NEAR_TO_FAR: return left.value - right.value <= 0.0f;
        case ITER_SORTED_FAR_TO_NEAR: return right.value - left.value <= 0.0f;
        case ITER_SORTED_CHEAPEST_FIRST: return cost(left) - cost(right) <= 0.0f;
        default: return cost(right) - cost(left) <= 0.0f;
        }
    };
    // The list order is the reverse of the stored order; runs of 1, 2, 4, ... are merged pairwise.
    std::vector<Entry> list(m_entries.rbegin(), m_entries.rend());
    std::vector<Entry> merged(list.size());
    const std::size_t count = list.size();
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            // Clamping handles a short tail: with 5 entries and width 2, the last run starts at 4,
            // has no partner, and is copied as it is.
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            std::size_t left = low, right = middle, out = low;
            while (left < middle && right < high)
                merged[out++] = keepsLeft(list[left], list[right]) ? list[left++] : list[right++];
            while (left < middle)
                merged[out++] = list[left++];
            while (right < high)
                merged[out++] = list[right++];
        }
        // After each pass `list` holds the longer runs and `merged` is scratch space for the next.
        list.swap(merged);
    }
    // Back to stored order, head last. Values inserted as 9, 4, 7 list as 7, 4, 9, sort near to
    // far as 4, 7, 9 and are stored as 9, 7, 4, so the next read from the back gives 4.
    m_entries.assign(list.rbegin(), list.rend());
}

Object* SimpleObjectIterator::first()
{
    m_next = 0;
    return next();
}
