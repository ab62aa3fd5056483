/*
 * Measures distances between bounded objects, tests candidates against filters and walks a found
 * list of objects in a chosen order. The iterator's entries carry a squared distance, so sorting
 * compares stored values and needs no square roots. Sorting also rewinds the walk.
 */
#include "GameEngine/GameLogic/Object/PartitionManager.h"

#include "GameEngine/GameLogic/Object/Object.h"

#include <algorithm>
#include <cmath>

float partitionDistanceSquared(const Coord3D& a, float radiusA, const Coord3D& b, float radiusB,
                               DistanceCalculationType mode, Coord3D* delta)
{
    Coord3D d{b.x - a.x, b.y - a.y, b.z - a.z};
    const bool flat = mode == FROM_CENTER_2D || mode == FROM_BOUNDINGSPHERE_2D;
    // Done before the delta is handed out, so in the 2D modes the caller's delta is flat as well.
    if (flat)
        d.z = 0.0f;
    if (delta != nullptr)
        *delta = d;
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    if (mode == FROM_CENTER_2D || mode == FROM_CENTER_3D)
        return squared;
    // The gap runs between sphere surfaces. Centres 10 apart with radii 3 and 2 leave 5 and return
    // 25; radii 6 and 6 give -2, an overlap, which returns 0.
    const float gap = std::sqrt(squared) - radiusA - radiusB;
    return gap > 0.0f ? gap * gap : 0.0f;
}

bool PartitionFilterAcceptByKindOf::allow(const Object& other) const
{
    return other.matchesKindOfMasks(m_required, m_forbidden);
}

bool PartitionFilterSameMapStatus::allow(const Object& other) const
{
    return m_object.isOffMap() == other.isOffMap();
}

void SimpleObjectIterator::sort(IterOrderType order)
{
    // Stable sorting keeps equally distant entries in their earlier order.
    if (order == ITER_SORTED_NEAR_TO_FAR)
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.distanceSquared < b.distanceSquared; });
    else if (order == ITER_SORTED_FAR_TO_NEAR)
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.distanceSquared > b.distanceSquared; });
    m_next = 0;
}

Object* SimpleObjectIterator::first()
{
    m_next = 0;
    return next();
}

Object* SimpleObjectIterator::nextWithDistance(float* distanceSquared)
{
    if (m_next >= m_entries.size())
        return nullptr;
    const Entry& entry = m_entries[m_next++];
    if (distanceSquared != nullptr)
        *distanceSquared = entry.distanceSquared;
    return entry.object;
}
