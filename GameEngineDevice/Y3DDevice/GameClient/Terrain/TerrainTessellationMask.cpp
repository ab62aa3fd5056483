/*
 * Keeps one byte per map vertex that is 0 at water, roads, bridges, scorches and structures and
 * rises to 255 away from them, and uploads it to the render device. The fixed features are stamped
 * once per map into a base mask; scorches and objects go into a working copy that is made afresh
 * from the base. Both use the same stamping code, which writes wherever m_target points, so the
 * target has to be set first. Stamps only ever lower a value, which makes their order irrelevant
 * but means that a stamp can be removed only by starting again from the base. A hash of the moving
 * features decides whether that work and the upload are needed.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTessellationMask.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainUnits.h"

#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using TerrainUnits::CELL_UNITS;
using TerrainUnits::saturatingInt;
constexpr uint32_t FNV_PRIME = 16777619u;
constexpr uint32_t FNV_BASIS = 0x811C9DC5u;
// Used when the road list is missing or does not know the road's name.
constexpr float UNKNOWN_ROAD_HALF_WIDTH = 4.0f;
constexpr float BRIDGE_HALF_WIDTH = 30.0f;
// Stamps reach this far outside their shape (where the falloff reaches 255).
constexpr float STAMP_REACH = 11.0f;

// One step of an FNV-1a style hash, taking a whole 32-bit word at a time instead of a byte. The
// result depends on the order of the values.
uint32_t mix(uint32_t h, uint32_t value)
{
    return (h ^ value) * FNV_PRIME;
}

uint32_t quantised(float value)
{
    return static_cast<uint32_t>(saturatingInt(value * 4.0f));
}

// Whether the object's kind takes part in the dynamic stamps.
bool isStampedObject(const Object& object)
{
    // The bits are looked up by name on the first call only and kept, as this runs for every
    // object in both the hash and the stamping.
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType bridge = KindOfMaskType::bitOf("BRIDGE");
    static const KindOfType tower = KindOfMaskType::bitOf("BRIDGE_TOWER");
    return object.hasKindOf(structure) || object.hasKindOf(bridge) || object.hasKindOf(tower);
}

} // namespace

// Up to 3 units from a shape the value is 0, from 11 units on it is 255, with a straight line
// between: at 7 units t is 0.5 and the rounded result 128.
uint8_t TerrainTessellationMask::falloff(float d)
{
    const float t = std::clamp((d - 3.0f) / 8.0f, 0.0f, 1.0f);
    return static_cast<uint8_t>(static_cast<int32_t>(t * 255.0f + 0.5f));
}

// Shrinking gives the memory back, which clear alone does not. The pointers are dropped too, so
// stamp does nothing until a target is set and the next update with a map builds anew.
void TerrainTessellationMask::release()
{
    m_base.clear();
    m_base.shrink_to_fit();
    m_working.clear();
    m_working.shrink_to_fit();
    m_target = nullptr;
    m_map = nullptr;
    m_width = 0;
    m_height = 0;
    m_border = 0;
}

// Lowers the vertices around the box (x0, y0) to (x1, y1), grown by reach, to the falloff of their
// distance. The reach must extend to where the falloff is 255, or the stamp would end in a hard
// edge. Shapes that are not finite are ignored.
template <typename Distance>
void TerrainTessellationMask::stamp(float x0, float y0, float x1, float y1, float reach, Distance distance)
{
    if (m_target == nullptr || m_target->empty() || !std::isfinite(reach) || !std::isfinite(x0) || !std::isfinite(y0) ||
        !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // With border 5, a point at x = 30 and reach 11 takes columns floor(1.9) + 5 = 6 to ceil(4.1)
    // + 5 = 10; column 8 lies on the point. A shape beside the map gives an empty range.
    const int32_t c0 = std::max(0, saturatingInt(std::floor((x0 - reach) / CELL_UNITS)) + m_border);
    const int32_t c1 = std::min(m_width - 1, saturatingInt(std::ceil((x1 + reach) / CELL_UNITS)) + m_border);
    const int32_t r0 = std::max(0, saturatingInt(std::floor((y0 - reach) / CELL_UNITS)) + m_border);
    const int32_t r1 = std::min(m_height - 1, saturatingInt(std::ceil((y1 + reach) / CELL_UNITS)) + m_border);
    std::vector<uint8_t>& target = *m_target;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            const float px = static_cast<float>(c - m_border) * CELL_UNITS;
            const float py = static_cast<float>(r - m_border) * CELL_UNITS;
            uint8_t& cell =
                target[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(c)];
            // The minimum lets overlapping shapes merge: a weak edge never raises what a nearer
            // shape has lowered.
            cell = std::min(cell, falloff(distance(px, py)));
        }
}

// The distance counts from the rim and is 0 everywhere inside, so the whole disc gets the value 0.
void TerrainTessellationMask::stampDisc(float x, float y, float radius)
{
    stamp(x, y, x, y, radius + STAMP_REACH,
          [=](float px, float py) { return std::max(0.0f, std::hypot(px - x, py - y) - radius); });
}

void TerrainTessellationMask::stampSegment(float x1, float y1, float x2, float y2, float halfWidth)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float lengthSquared = dx * dx + dy * dy;
    stamp(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), halfWidth + STAMP_REACH,
          [=](float px, float py) {
              // t is the nearest point along the segment, held between its ends, which gives the
              // strip round caps. For two equal points it stays 0, and the strip becomes a disc
              // without a division by zero.
              float t = 0.0f;
              if (lengthSquared > 0.0f)
                  t = std::clamp(((px - x1) * dx + (py - y1) * dy) / lengthSquared, 0.0f, 1.0f);
              return std::max(0.0f, std::hypot(px - (x1 + t * dx), py - (y1 + t * dy)) - halfWidth);
          });
}

void TerrainTessellationMask::stampBox(float x, float y, float angle, float halfLength, float halfWidth)
{
    // Half the diagonal covers the box at any angle, so the loop range need not follow the
    // rotation.
    const float reach = std::sqrt(halfLength * halfLength + halfWidth * halfWidth);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    stamp(x, y, x, y, reach + STAMP_REACH, [=](float px, float py) {
        const float dx = px - x;
        const float dy = py - y;
        // The offset is turned into the box's own axes; u and v are how far it lies beyond each
        // side, negative inside. For half sizes 20 and 10, a point at 23 and 14 is 3 and 4
        // outside, so 5 units away, and the falloff gives 64.
        const float u = std::fabs(dx * c + dy * s) - halfLength;
        const float v = std::fabs(dy * c - dx * s) - halfWidth;
        const float mu = std::max(0.0f, u);
        const float mv = std::max(0.0f, v);
        return std::sqrt(mu * mu + mv * mv);
    });
}

// Needs m_target to be set and sized, as it writes there without a check; buildBase does so just
// before the call.
void TerrainTessellationMask::stampWater()
{
    const TerrainLogic* logic = TheTerrainLogic;
    if (logic == nullptr)
        return;
    // Only cells inside a water area's box can be under water: the boxes of the water polygons and
    // of the water grid, grown by a cell for the rounding of the point test.
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    const auto addBox = [&](const WaterHandle* handle) {
        Region3D region{};
        logic->getWaterExtent(handle, region);
        if (region.lo.x <= region.hi.x && region.lo.y <= region.hi.y)
            boxes.push_back({region.lo.x - CELL_UNITS, region.lo.y - CELL_UNITS, region.hi.x + CELL_UNITS,
                             region.hi.y + CELL_UNITS});
    };
    for (const PolygonTrigger* t = PolygonTrigger::getFirstPolygonTrigger(); t != nullptr; t = t->getNext())
        if (t->isWaterArea())
            addBox(t->getWaterHandle());
    if (logic->isWaterGridEnabled())
        addBox(TerrainLogic::waterGridHandle());
    if (boxes.empty())
        return;
    std::vector<uint8_t>& target = *m_target;
    // 0 means not asked yet, 1 under water, 2 dry. The separate dry mark keeps overlapping boxes
    // from repeating the water test.
    std::vector<uint8_t> wet(target.size(), 0);
    for (const Box& box : boxes) {
        const int32_t c0 = std::max(0, saturatingInt(std::floor(box.x0 / CELL_UNITS)) + m_border);
        const int32_t c1 = std::min(m_width - 1, saturatingInt(std::ceil(box.x1 / CELL_UNITS)) + m_border);
        const int32_t r0 = std::max(0, saturatingInt(std::floor(box.y0 / CELL_UNITS)) + m_border);
        const int32_t r1 = std::min(m_height - 1, saturatingInt(std::ceil(box.y1 / CELL_UNITS)) + m_border);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) {
                const std::size_t index =
                    static_cast<std::size_t>(r) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(c);
                if (wet[index] != 0)
                    continue;
                const float px = static_cast<float>(c - m_border) * CELL_UNITS;
                const float py = static_cast<float>(r - m_border) * CELL_UNITS;
                wet[index] = logic->isUnderwater(px, py, nullptr, nullptr) ? 1 : 2;
            }
    }
    // Stamping waits until all boxes are tested, so a point in several boxes is stamped and
    // counted once.
    for (int32_t r = 0; r < m_height; ++r)
        for (int32_t c = 0; c < m_width; ++c) {
            if (wet[static_cast<std::size_t>(r) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(c)] != 1)
                continue;
            ++m_underwaterCells;
            for (int32_t dy = -4; dy <= 4; ++dy)
                for (int32_t dx = -4; dx <= 4; ++dx) {
                    const int32_t x = c + dx;
                    const int32_t y = r + dy;
                    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
                        continue;
                    // Distance is in cells here, not units: 0 up to 2 cells from a wet point, 128
                    // at 3 and 255 from 4 on, which is why the loops stop at 4.
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    const float t = std::clamp((d - 2.0f) * 0.5f, 0.0f, 1.0f);
                    const auto value = static_cast<uint8_t>(static_cast<int32_t>(t * 255.0f + 0.5f));
                    uint8_t& cell = target[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                                           static_cast<std::size_t>(x)];
                    cell = std::min(cell, value);
                }
        }
}

void TerrainTessellationMask::buildBase(const WorldHeightMap* map)
{
    // Resets everything first, so after a null map or an empty one the masks stay empty and update
    // returns early.
    release();
    m_map = map;
    m_underwaterCells = 0;
    m_segments = 0;
    if (map == nullptr)
        return;
    m_width = map->getXExtent();
    m_height = map->getYExtent();
    m_border = map->getBorderSize();
    if (m_width < 1 || m_height < 1)
        return;
    const std::size_t cells = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    m_base.assign(cells, 255);
    m_working.assign(cells, 255);
    m_target = &m_base;
    stampWater();
    // A road or bridge is two neighbouring list entries, the first flagged as point 1 and the
    // second as point 2. The list is walked one entry at a time, and the last entry cannot begin a
    // pair.
    for (const MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext()) {
        const MapObject* next = object->getNext();
        if (next == nullptr)
            break;
        float halfWidth = 0.0f;
        if ((object->getFlags() & MapObject::FILE_FLAG_ROAD_POINT1) != 0 &&
            (next->getFlags() & MapObject::FILE_FLAG_ROAD_POINT2) != 0) {
            halfWidth = UNKNOWN_ROAD_HALF_WIDTH;
            if (TheTerrainRoads != nullptr)
                if (const TerrainRoadType* road = TheTerrainRoads->findRoad(object->getName()))
                    halfWidth = road->roadWidth * road->roadWidthInTexture * 0.5f;
        } else if ((object->getFlags() & MapObject::FILE_FLAG_BRIDGE_POINT1) != 0 &&
                   (next->getFlags() & MapObject::FILE_FLAG_BRIDGE_POINT2) != 0) {
            halfWidth = BRIDGE_HALF_WIDTH;
        } else {
            continue;
        }
        stampSegment(object->getLocation()->x, object->getLocation()->y, next->getLocation()->x, next->getLocation()->y,
                     halfWidth);
        ++m_segments;
    }
    // The last figure counts bridges as well as roads.
    char line[128];
    std::snprintf(line, sizeof(line), "TERRAINTESS maske %d x %d wasserpunkte %d strassen %d", m_width, m_height,
                  m_underwaterCells, m_segments);
    writeLogLine(line);
}

// Covers the scorches and the stamped objects' numbers and positions. The object filter must stay
// the same as in update, or a change could go unnoticed. The count must not be negative and
// scorches must hold three floats for each.
uint32_t TerrainTessellationMask::featureHash(const float* scorches, int32_t count) const
{
    uint32_t h = (static_cast<uint32_t>(count) ^ FNV_BASIS) * FNV_PRIME;
    for (int32_t i = 0; i < 3 * count; ++i)
        h = mix(h, quantised(scorches[i]));
    if (TheGameLogic != nullptr)
        for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr;
             object = object->getNextObject()) {
            if (!isStampedObject(*object))
                continue;
            h = mix(h, static_cast<uint32_t>(object->getID()));
            h = mix(h, quantised(object->getPosition()->x));
            h = mix(h, quantised(object->getPosition()->y));
        }
    return h;
}

void TerrainTessellationMask::update(const WorldHeightMap* map, const float* scorches, int32_t count)
{
    if (map == nullptr)
        return;
    bool rebuilt = false;
    // The base belongs to one map address and size; a difference in either rebuilds it and forces
    // an evaluation in this same call.
    if (map != m_map || map->getXExtent() != m_width || map->getYExtent() != m_height) {
        buildBase(map);
        m_countdown = 0;
        rebuilt = true;
    }
    if (m_working.empty())
        return;
    // After an evaluation the next EVALUATION_INTERVAL calls only count down, so a change shows
    // with that much delay at most.
    if (!rebuilt && m_countdown > 0) {
        --m_countdown;
        return;
    }
    m_countdown = EVALUATION_INTERVAL;
    // A null list is treated as empty, which keeps the hash and the stamping loop from reading it.
    count = scorches != nullptr ? std::max(0, count) : 0;
    const uint32_t h = featureHash(scorches, count);
    // After a rebuild the old hash says nothing about the new base, so an equal value must not
    // stop the upload.
    if (!rebuilt && h == m_lastHash)
        return;
    m_lastHash = h;
    // Starting from the base removes the stamps of scorches and objects that have gone or moved.
    m_working = m_base;
    m_target = &m_working;
    for (int32_t i = 0; i < count; ++i)
        stampDisc(scorches[3 * i], scorches[3 * i + 1], scorches[3 * i + 2]);
    if (TheGameLogic != nullptr)
        for (const Object* object = TheGameLogic->getFirstObject(); object != nullptr;
             object = object->getNextObject()) {
            if (!isStampedObject(*object))
                continue;
            const GeometryInfo& geometry = object->getGeometryInfo();
            const Coord3D& p = *object->getPosition();
            // Boxes follow the object's orientation; every other shape is taken as a disc of its
            // major radius.
            if (geometry.getGeomType() == GEOMETRY_BOX)
                stampBox(p.x, p.y, object->getOrientation(), geometry.getMajorRadius(), geometry.getMinorRadius());
            else
                stampDisc(p.x, p.y, geometry.getMajorRadius());
        }
    RenderDevice::Upload_Tessellation_Mask(m_working.data(), static_cast<uint32_t>(m_width),
                                           static_cast<uint32_t>(m_height));
}
