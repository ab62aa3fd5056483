/*
 * Holds the polygon areas of the loaded map in one owning global list and answers containment,
 * centre and radius questions about them. Bounds and radius are a cache: changing a point only
 * marks them dirty, and the next question recomputes them. The chunk parser replaces the whole
 * list in file order and then sets the identifier counter above the highest identifier it read.
 * Saving and loading covers the points and the cache, not the names or flags, which come from the
 * map.
 */
#include "GameEngine/Common/Map/PolygonTrigger.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/OwnedChain.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/Thing.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

PolygonTrigger* triggerList = nullptr;
int32_t nextTriggerID = 1;

// Bounds before the first point.
constexpr int32_t BOUNDS_START = 0x7FFFF0;

} // namespace

PolygonTrigger::PolygonTrigger(int32_t initialCapacity) : m_triggerID(nextTriggerID++)
{
    // The lower limit of 2 also keeps a negative capacity from turning into a huge unsigned size.
    m_points.reserve(static_cast<std::size_t>(std::max(initialCapacity, 2)));
    // The handle points into this object, which works because triggers cannot be copied.
    m_waterHandle.polygon = this;
}

PolygonTrigger::~PolygonTrigger()
{
    deleteFollowingEntries(*this, &PolygonTrigger::m_next);
}

void PolygonTrigger::addPoint(const ICoord3D& point)
{
    m_points.push_back(point);
    m_boundsDirty = true;
}

void PolygonTrigger::setPoint(const ICoord3D& point, int32_t index)
{
    if (index < 0 || index > getNumPoints())
        return;
    if (index == getNumPoints())
        m_points.push_back(point);
    else
        m_points[static_cast<std::size_t>(index)] = point;
    m_boundsDirty = true;
}

const ICoord3D* PolygonTrigger::getPoint(int32_t index) const
{
    return index >= 0 && index < getNumPoints() ? &m_points[static_cast<std::size_t>(index)] : nullptr;
}

void PolygonTrigger::updateBounds() const
{
    // Starting inverted lets the first point replace both corners. Without points the bounds stay
    // inverted, lo above hi, so containsPoint() tests for an empty polygon by itself.
    m_bounds.lo = {BOUNDS_START, BOUNDS_START};
    m_bounds.hi = {-BOUNDS_START, -BOUNDS_START};
    for (const ICoord3D& point : m_points) {
        m_bounds.lo.x = std::min(m_bounds.lo.x, point.x);
        m_bounds.lo.y = std::min(m_bounds.lo.y, point.y);
        m_bounds.hi.x = std::max(m_bounds.hi.x, point.x);
        m_bounds.hi.y = std::max(m_bounds.hi.y, point.y);
    }
    // Differences in 64 bits: points from a damaged map may span more than 32 bits.
    const float halfHeight = static_cast<float>(int64_t{m_bounds.hi.y} - m_bounds.lo.y) * 0.5f;
    const float halfWidth = static_cast<float>(int64_t{m_bounds.hi.x} - m_bounds.lo.x) * 0.5f;
    // A 60 x 80 area has half sides 30 and 40 and so a radius of 50.
    m_radius = std::sqrt(halfHeight * halfHeight + halfWidth * halfWidth);
    m_boundsDirty = false;
}

IRegion2D PolygonTrigger::getBounds() const
{
    if (m_boundsDirty)
        updateBounds();
    return m_bounds;
}

bool PolygonTrigger::containsPoint(const ICoord3D& point) const
{
    if (m_points.empty())
        return false;
    if (m_boundsDirty)
        updateBounds();
    if (point.x < m_bounds.lo.x || point.y < m_bounds.lo.y || point.x > m_bounds.hi.x || point.y > m_bounds.hi.y)
        return false;
    // Counts the edges that a ray from the point toward larger x meets; an odd number means
    // inside. For the square (0,0) to (10,10), the point (10,5) meets only the right edge and is
    // inside, while (0,5) meets the left and right edges and is outside.
    bool inside = false;
    const std::size_t count = m_points.size();
    for (std::size_t i = 0; i < count; ++i) {
        const ICoord3D& a = m_points[i];
        const ICoord3D& b = m_points[(i + 1) % count];
        // A horizontal edge cannot cross the ray, and skipping it keeps the division below from
        // dividing by zero.
        if (a.y == b.y)
            continue;
        // One end must lie strictly below the point and the other at its height or above. A corner
        // exactly at the point's height, with one edge rising to it and one leaving upward, is
        // therefore counted once.
        const bool crosses = (a.y < point.y && b.y >= point.y) || (b.y < point.y && a.y >= point.y);
        // An edge with both ends left of the point cannot meet the ray.
        if (!crosses || (a.x < point.x && b.x < point.x))
            continue;
        // The product in 32-bit integers, the division and sum in floats. Map coordinates stay far
        // below the range where the product could overflow; it is formed in 64 bits and cut to 32
        // so damaged data cannot make it undefined.
        const int64_t wide = (int64_t{point.y} - a.y) * (int64_t{b.x} - a.x);
        const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
        const float crossing =
            static_cast<float>(product) / static_cast<float>(int64_t{b.y} - a.y) + static_cast<float>(a.x);
        if (crossing >= static_cast<float>(point.x))
            inside = !inside;
    }
    return inside;
}

Coord3D PolygonTrigger::getCenterPoint() const
{
    if (m_boundsDirty)
        updateBounds();
    Coord3D centre;
    // The sum is formed in 64 bits, so two large coordinates cannot overflow before they are
    // halved.
    centre.x = static_cast<float>(int64_t{m_bounds.lo.x} + m_bounds.hi.x) * 0.5f;
    centre.y = static_cast<float>(int64_t{m_bounds.lo.y} + m_bounds.hi.y) * 0.5f;
    centre.z = TheThingTerrain != nullptr ? TheThingTerrain->getGroundHeight(centre.x, centre.y) : 0.0f;
    return centre;
}

float PolygonTrigger::getRadius() const
{
    if (m_boundsDirty)
        updateBounds();
    return m_radius;
}

PolygonTrigger* PolygonTrigger::getFirstPolygonTrigger()
{
    return triggerList;
}

PolygonTrigger* PolygonTrigger::getPolygonTriggerByID(int32_t id)
{
    for (PolygonTrigger* trigger = triggerList; trigger != nullptr; trigger = trigger->m_next)
        if (trigger->m_triggerID == id)
            return trigger;
    return nullptr;
}

void PolygonTrigger::addPolygonTrigger(PolygonTrigger* trigger)
{
    // Linking a listed trigger again would overwrite its successor and could close the list into a
    // loop.
    for (PolygonTrigger* listed = triggerList; listed != nullptr; listed = listed->m_next)
        if (listed == trigger)
            return;
    trigger->m_next = triggerList;
    triggerList = trigger;
}

void PolygonTrigger::deleteTriggers()
{
    // The head's destructor deletes the rest.
    delete triggerList;
    triggerList = nullptr;
    nextTriggerID = 1;
}

bool PolygonTrigger::parsePolygonTriggersDataChunk(ChunkFileReader& file, DataChunkInfo* info, void*)
{
    deleteTriggers();
    int32_t maxID = 0;
    const int32_t count = file.readInt();
    if (count < 0 || count > file.getChunkDataSizeLeft())
        throw ERROR_CORRUPT_FILE;
    PolygonTrigger* last = nullptr;
    const auto append = [&last](PolygonTrigger* trigger) {
        // Appending at the tail keeps file order, unlike addPolygonTrigger(), which inserts at the
        // head.
        if (last == nullptr)
            triggerList = trigger;
        else
            last->m_next = trigger;
        last = trigger;
    };
    for (int32_t i = 0; i < count; ++i) {
        const AsciiString name = file.readAsciiString();
        AsciiString layerName;
        // Later versions insert fields between the older ones, so these reads must keep this
        // order; a field the version lacks keeps its default.
        if (info->version >= 4)
            layerName = file.readAsciiString();
        const int32_t id = file.readInt();
        const bool water = info->version >= 2 && file.readByte() != 0;
        bool river = false;
        int32_t riverStart = 0;
        if (info->version >= 3) {
            river = file.readByte() != 0;
            riverStart = file.readInt();
        }
        const int32_t numPoints = file.readInt();
        // A point takes 12 bytes, three ints: with 120 bytes left, at most 10 points are accepted.
        // This comes before the count is used to reserve memory.
        if (numPoints < 0 || numPoints > file.getChunkDataSizeLeft() / 12)
            throw ERROR_CORRUPT_FILE;
        PolygonTrigger* trigger = new PolygonTrigger(numPoints + 1);
        trigger->m_triggerName = name;
        trigger->m_layerName = layerName;
        trigger->m_triggerID = id;
        trigger->m_isWaterArea = water;
        trigger->m_isRiver = river;
        trigger->m_riverStart = riverStart;
        // Counted even when the trigger is dropped below. With identifiers 3 and 7 the next new
        // trigger gets 8.
        maxID = std::max(maxID, id);
        // The trigger is not in the list yet, so nothing else would free it if a read throws.
        try {
            for (int32_t p = 0; p < numPoints; ++p) {
                ICoord3D point;
                point.x = file.readInt();
                point.y = file.readInt();
                point.z = file.readInt();
                trigger->addPoint(point);
            }
        } catch (...) {
            delete trigger;
            throw;
        }
        // A polygon of fewer than two points is read to keep the stream in step, then dropped.
        if (trigger->getNumPoints() > 1)
            append(trigger);
        else
            delete trigger;
    }
    if (info->version == 1) {
        // Maps of the first version list no water: one area covers the whole map.
        ++maxID;
        PolygonTrigger* water = new PolygonTrigger(4);
        water->m_isWaterArea = true;
        water->m_triggerID = maxID;
        const GlobalData* global = TheWritableGlobalData;
        const int32_t x = static_cast<int32_t>((global != nullptr ? global->waterExtentX : 0.0f) + 300.0f);
        const int32_t y = static_cast<int32_t>((global != nullptr ? global->waterExtentY : 0.0f) + 300.0f);
        water->addPoint({-300, -300, 7});
        water->addPoint({x, -300, 7});
        water->addPoint({x, y, 7});
        water->addPoint({-300, y, 7});
        append(water);
    }
    nextTriggerID = maxID + 1;
    return true;
}

void PolygonTrigger::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    int32_t numPoints = getNumPoints();
    xfer.xferInt(numPoints);
    // Checked before any point is transferred, since the loop below runs over the points this
    // trigger already has.
    if (numPoints != getNumPoints())
        throw SAVE_CODE_INVALID_DATA; // the save belongs to another map
    for (ICoord3D& point : m_points)
        xfer.xferIntCoord3D(point);
    xfer.xferIntCoord2D(m_bounds.lo);
    xfer.xferIntCoord2D(m_bounds.hi);
    xfer.xferReal(m_radius);
    xfer.xferBool(m_boundsDirty);
}
