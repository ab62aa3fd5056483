#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DRoadBuffer.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A limit that was never read (below 1) takes its cap; the reader clamps what it reads.
int32_t limitOr(int32_t value, int32_t cap) { return value >= 1 ? std::min(value, cap) : cap; }

constexpr float CELL = 10.0f;
constexpr float UNLISTED_WIDTH = 30.0f;
constexpr float NO_RECORD_WIDTH = 8.0f;
constexpr float ROW_LIFT = 0.078125f;        // 5/64 above the row's height
constexpr float DECIMATION_LIMIT = 0.6875f;  // a row this far below the line between its neighbours stays
constexpr float SEGMENT_V_OFFSET = 0.166015625f;
constexpr float EQUAL_POINT_MOVE = 0.25f;

using Point = Y3DRoadBuffer::Point;

Point minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
float length(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }
float dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
Point unit(const Point& p)
{
    const float l = length(p);
    return l > 0.0f ? Point{p.x / l, p.y / l} : Point{};
}

bool sameSegment(const Y3DRoadBuffer::Segment& a, const Y3DRoadBuffer::Segment& b)
{
    return (a.first.point == b.first.point && a.second.point == b.second.point) ||
           (a.first.point == b.second.point && a.second.point == b.first.point);
}

void reverse(Y3DRoadBuffer::Segment& segment) { std::swap(segment.first, segment.second); }

// The corners of both ends: the left normal of the direction times half the width in texture.
void computeCorners(Y3DRoadBuffer::Segment& segment)
{
    const Point direction = unit(minus(segment.second.point, segment.first.point));
    const float half = segment.width * segment.widthInTexture / 2.0f;
    const Point left{-direction.y * half, direction.x * half};
    for (Y3DRoadBuffer::End* end : {&segment.first, &segment.second}) {
        end->top = {end->point.x + left.x, end->point.y + left.y};
        end->bottom = {end->point.x - left.x, end->point.y - left.y};
    }
}

} // namespace

Y3DRoadBuffer::Y3DRoadBuffer()
{
    const GlobalData* global = TheWritableGlobalData;
    m_maxSegments = limitOr(global != nullptr ? global->maxRoadSegments : 0, 10000);
    m_maxVertices = limitOr(global != nullptr ? global->maxRoadVertex : 0, 65532);
    m_maxIndices = limitOr(global != nullptr ? global->maxRoadIndex : 0, 262144);
    m_maxRecords = limitOr(global != nullptr ? global->maxRoadTypes : 0, 256) + 4;
    if (TheTerrainRoads != nullptr)
        for (const TerrainRoadType* type = TheTerrainRoads->firstRoad();
             type != nullptr && static_cast<int32_t>(m_records.size()) < m_maxRecords; type = type->friend_getNext())
            addRecord(type->texture, type->getID());
}

Y3DRoadBuffer::TypeRecord& Y3DRoadBuffer::addRecord(const AsciiString& textureName, int32_t typeId)
{
    TypeRecord& record = m_records.emplace_back();
    record.textureName = textureName;
    record.typeId = typeId;
    m_highestId = std::max(m_highestId, typeId);
    return record;
}

const Y3DRoadBuffer::TypeRecord* Y3DRoadBuffer::findRecord(int32_t typeId) const
{
    for (const TypeRecord& record : m_records)
        if (record.typeId == typeId)
            return &record;
    return nullptr;
}

Y3DRoadBuffer::TypeRecord* Y3DRoadBuffer::recordForUnlisted(const AsciiString& name)
{
    for (TypeRecord& record : m_records)
        if (record.textureName == name)
            return &record;
    if (static_cast<int32_t>(m_records.size()) >= m_maxRecords)
        return nullptr;
    return &addRecord(name, m_highestId + 1);
}

int32_t Y3DRoadBuffer::totalVertices() const
{
    int32_t total = 0;
    for (const Segment& segment : m_segments)
        total += static_cast<int32_t>(segment.vertices.size());
    return total;
}

void Y3DRoadBuffer::clearAllRoads()
{
    m_segments.clear();
    for (TypeRecord& record : m_records) {
        record.vertexCount = record.indexCount = 0;
        record.vertices.clear();
        record.indices.clear();
        record.drawOrder = 0;
    }
}

void Y3DRoadBuffer::loadRoads()
{
    clearAllRoads();
    std::vector<Segment> read;
    for (const MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext()) {
        const MapObject* next = object->getNext();
        if ((object->getFlags() & MapObject::FILE_FLAG_ROAD_POINT1) == 0 || next == nullptr ||
            (next->getFlags() & MapObject::FILE_FLAG_ROAD_POINT2) == 0)
            continue;
        if (static_cast<int32_t>(read.size()) >= m_maxSegments)
            break;
        Segment segment;
        segment.first.point = {object->getLocation()->x, object->getLocation()->y};
        segment.second.point = {next->getLocation()->x, next->getLocation()->y};
        if (segment.first.point == segment.second.point)
            segment.second.point.x += EQUAL_POINT_MOVE;
        const TerrainRoadType* type = TheTerrainRoads != nullptr ? TheTerrainRoads->findRoad(object->getName()) : nullptr;
        if (type != nullptr) {
            segment.width = type->roadWidth;
            segment.widthInTexture = type->roadWidthInTexture;
            segment.typeId = type->getID();
        } else if (const TypeRecord* record = recordForUnlisted(object->getName())) {
            segment.width = UNLISTED_WIDTH;
            segment.widthInTexture = 1.0f;
            segment.typeId = record->typeId;
        } else {
            segment.width = NO_RECORD_WIDTH;
            segment.widthInTexture = 1.0f;
            segment.typeId = 1;
        }
        segment.curveRadius = (object->getFlags() & 0x40) != 0 ? 0.5f : 1.5f;
        segment.first.angled = (object->getFlags() & 0x8) != 0;
        segment.first.join = (object->getFlags() & 0x80) != 0;
        segment.second.angled = (next->getFlags() & 0x8) != 0;
        segment.second.join = (next->getFlags() & 0x80) != 0;
        read.push_back(std::move(segment));
        object = next; // the walk goes on after the second point
    }
    for (Segment& segment : read)
        insertSegment(std::move(segment), true);
    // Taken out and inserted again without counting: this groups the chains.
    std::vector<Segment> listed = std::move(m_segments);
    m_segments.clear();
    for (Segment& segment : listed)
        insertSegment(std::move(segment), false);
    countConnections();
    for (Segment& segment : m_segments) {
        buildSegmentMesh(segment);
        colourSegment(segment);
    }
    m_viewChanged = true;
    for (TypeRecord& record : m_records)
        fillType(record);
}

void Y3DRoadBuffer::insertSegment(Segment segment, bool count)
{
    computeCorners(segment);
    if (count) {
        for (Segment& other : m_segments) {
            if (other.typeId != segment.typeId)
                continue;
            for (End* mine : {&segment.first, &segment.second})
                for (End* theirs : {&other.first, &other.second})
                    if (mine->point == theirs->point) {
                        ++mine->connections;
                        ++theirs->connections;
                        mine->several = mine->connections > 1;
                        theirs->several = theirs->connections > 1;
                    }
        }
    }
    if (static_cast<int32_t>(m_segments.size()) >= m_maxSegments)
        return;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& other = m_segments[i];
        if (sameSegment(other, segment))
            return; // entered twice
        if (other.typeId != segment.typeId)
            continue;
        bool before = false;
        bool hit = false;
        if (segment.first.connections == 1) {
            if (other.second.point == segment.first.point) {
                before = hit = true;
            } else if (other.first.point == segment.first.point) {
                reverse(segment);
                hit = true;
            }
        }
        if (!hit && segment.second.connections == 1) {
            if (other.second.point == segment.second.point) {
                reverse(segment);
                before = hit = true;
            } else if (other.first.point == segment.second.point) {
                hit = true;
            }
        }
        if (!hit)
            continue;
        const std::size_t at = before ? i : i + 1;
        m_segments.insert(m_segments.begin() + static_cast<std::ptrdiff_t>(at), std::move(segment));
        moveChain(at, before);
        return;
    }
    m_segments.push_back(std::move(segment));
}

void Y3DRoadBuffer::moveChain(std::size_t at, bool before)
{
    // Inserted before a segment: the segments further down that end at the new second point go in
    // front of it, turned so that their first point is there; inserted after one: those ending at
    // its first point go behind it, their second point there. Each continues from the moved
    // segment's far end while the open end has exactly one connection.
    std::size_t anchor = at;                       // the chain's open end
    std::size_t blockEnd = before ? at + 1 : at;   // the last entry of the chain being grouped
    for (;;) {
        const End& open = before ? m_segments[anchor].second : m_segments[anchor].first;
        if (open.connections != 1)
            return;
        const Point point = open.point;
        const int32_t type = m_segments[anchor].typeId;
        std::size_t found = m_segments.size();
        for (std::size_t k = blockEnd + 1; k < m_segments.size(); ++k) {
            const Segment& other = m_segments[k];
            if (other.typeId == type && (other.first.point == point || other.second.point == point)) {
                found = k;
                break;
            }
        }
        if (found == m_segments.size())
            return;
        Segment moved = std::move(m_segments[found]);
        m_segments.erase(m_segments.begin() + static_cast<std::ptrdiff_t>(found));
        if (before ? moved.second.point == point : moved.first.point == point)
            reverse(moved);
        const std::size_t to = before ? anchor : anchor + 1;
        m_segments.insert(m_segments.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
        anchor = to;
        blockEnd = before ? blockEnd + 1 : to;
    }
}

void Y3DRoadBuffer::countConnections()
{
    for (Segment& segment : m_segments)
        for (End* end : {&segment.first, &segment.second}) {
            end->connections = 0;
            end->freeEnd = true;
        }
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            Segment& later = m_segments[i];
            Segment& earlier = m_segments[j];
            if (later.typeId != earlier.typeId)
                continue;
            for (End* a : {&later.first, &later.second})
                for (End* b : {&earlier.first, &earlier.second})
                    if (a->point == b->point) {
                        ++a->connections;
                        ++b->connections;
                        b->freeEnd = false;
                    }
        }
}

void Y3DRoadBuffer::buildSegmentMesh(Segment& segment) const
{
    const Point along = minus(segment.second.point, segment.first.point);
    const Point direction = unit(along);
    const float half = segment.width * segment.widthInTexture / 2.0f;
    const Point across{-direction.y * half, direction.x * half};
    const Point corners[4] = {segment.first.bottom, segment.second.bottom, segment.first.top, segment.second.top};
    buildMesh(segment, segment.first.point, along, across, corners, 0.0f, SEGMENT_V_OFFSET, segment.width, segment.width);
}

void Y3DRoadBuffer::buildMesh(Segment& segment, const Point& base, const Point& along, const Point& across,
                              const Point corners[4], float uOffset, float vOffset, float uScale, float vScale) const
{
    segment.vertices.clear();
    segment.indices.clear();
    const int32_t rows = std::max(2, static_cast<int32_t>(length(along) / CELL + 1.0f));
    const int32_t samples = std::clamp(static_cast<int32_t>(2.0f * length(across) / CELL + 1.0f), 2, 100);
    const Point alongUnit = unit(along);
    const Point acrossUnit = unit(across);
    struct Row {
        Point firstPoint, lastPoint;
        float height = 0.0f;
    };
    const auto sampleRow = [&](int32_t r) {
        const float v = static_cast<float>(r) / static_cast<float>(rows - 1);
        Row row;
        row.height = -1.0e30f;
        for (int32_t k = 0; k < samples; ++k) {
            const float w = static_cast<float>(k) / static_cast<float>(samples - 1);
            const Point p{corners[0].x + v * (corners[1].x - corners[0].x) + (1.0f - v) * w * (corners[2].x - corners[0].x) +
                              v * w * (corners[3].x - corners[1].x),
                          corners[0].y + v * (corners[1].y - corners[0].y) + (1.0f - v) * w * (corners[2].y - corners[0].y) +
                              v * w * (corners[3].y - corners[1].y)};
            row.height = std::max(row.height, maxCornerHeightAt(m_map, p.x, p.y));
            if (k == 0)
                row.firstPoint = p;
            if (k == samples - 1)
                row.lastPoint = p;
        }
        return row;
    };
    std::vector<Vertex>& vertices = segment.vertices;
    std::vector<uint16_t>& indices = segment.indices;
    bool full = false;
    const auto keep = [&](const Row& row) {
        if (full || static_cast<int32_t>(vertices.size()) + 2 > PIECE_BUILD_LIMIT ||
            (vertices.size() >= 2 && static_cast<int32_t>(indices.size()) + 6 > PIECE_BUILD_LIMIT)) {
            full = true;
            return;
        }
        for (const Point& p : {row.firstPoint, row.lastPoint}) {
            const Point offset = minus(p, base);
            Vertex vertex;
            vertex.x = p.x;
            vertex.y = p.y;
            vertex.z = row.height + ROW_LIFT;
            vertex.u = dot(alongUnit, offset) / (4.0f * uScale) + uOffset;
            vertex.v = vOffset - dot(acrossUnit, offset) / (4.0f * vScale);
            vertices.push_back(vertex);
        }
        const auto n = static_cast<uint16_t>(vertices.size());
        if (n >= 4) {
            const auto previousFirst = static_cast<uint16_t>(n - 4), previousLast = static_cast<uint16_t>(n - 3);
            const auto first = static_cast<uint16_t>(n - 2), last = static_cast<uint16_t>(n - 1);
            indices.insert(indices.end(), {previousLast, previousFirst, first, previousLast, first, last});
        }
    };
    // Rows are decided one behind: the candidate goes when the line from the anchor (the last row
    // kept) to the row after it passes at or above it, by less than the limit.
    Row anchor = sampleRow(0);
    int32_t anchorIndex = 0;
    keep(anchor);
    Row candidate = sampleRow(1);
    for (int32_t r = 1; r + 1 < rows; ++r) {
        const Row next = sampleRow(r + 1);
        const float z = (next.height * static_cast<float>((r + 1) - r) + anchor.height * static_cast<float>(r - anchorIndex)) /
                        static_cast<float>((r + 1) - anchorIndex);
        const bool leftOut = m_decimate && z >= candidate.height && z < candidate.height + DECIMATION_LIMIT;
        if (!leftOut) {
            keep(candidate);
            anchor = candidate;
            anchorIndex = r;
        }
        candidate = next;
    }
    keep(candidate);
    if (static_cast<int32_t>(vertices.size()) > PIECE_VERTEX_LIMIT) {
        vertices.clear();
        indices.clear();
    }
}

void Y3DRoadBuffer::colourSegment(Segment& segment) const
{
    const int32_t border = m_map != nullptr ? m_map->getBorderSize() : 0;
    for (Vertex& vertex : segment.vertices) {
        const uint32_t colour =
            m_litColourAt ? m_litColourAt(border + static_cast<int32_t>(vertex.x / CELL + 0.5f),
                                          border + static_cast<int32_t>(vertex.y / CELL + 0.5f))
                          : 0xFFFFFFFFu;
        vertex.diffuse = colour | 0xFF000000u;
    }
}

void Y3DRoadBuffer::updateLighting()
{
    for (Segment& segment : m_segments)
        colourSegment(segment);
    m_viewChanged = true;
}

void Y3DRoadBuffer::updateVisibility(int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow)
{
    if (!m_viewChanged)
        return;
    m_viewChanged = false;
    const float left = static_cast<float>(firstColumn) * CELL, right = static_cast<float>(lastColumn) * CELL;
    const float bottom = static_cast<float>(firstRow) * CELL, top = static_cast<float>(lastRow) * CELL;
    bool changed = false;
    for (Segment& segment : m_segments) {
        const float half = segment.width / 2.0f;
        const Point& a = segment.first.point;
        const Point& b = segment.second.point;
        const bool beyond = (a.x + half < left && b.x + half < left) || (a.x - half > right && b.x - half > right) ||
                            (a.y + half < bottom && b.y + half < bottom) || (a.y - half > top && b.y - half > top);
        if (segment.visible == beyond) {
            segment.visible = !beyond;
            changed = true;
        }
    }
    if (changed)
        for (TypeRecord& record : m_records)
            fillType(record);
}

void Y3DRoadBuffer::fillType(TypeRecord& record)
{
    record.vertices.clear();
    record.indices.clear();
    for (int32_t kind = 0; kind < KIND_COUNT; ++kind)
        for (const Segment& segment : m_segments) {
            if (segment.kind != kind || segment.typeId != record.typeId || !segment.visible || segment.indices.empty())
                continue;
            const auto vertexCount = static_cast<int32_t>(record.vertices.size());
            if (vertexCount + static_cast<int32_t>(segment.vertices.size()) >= m_maxVertices ||
                static_cast<int32_t>(record.indices.size() + segment.indices.size()) >= m_maxIndices)
                continue;
            record.vertices.insert(record.vertices.end(), segment.vertices.begin(), segment.vertices.end());
            for (const uint16_t index : segment.indices)
                record.indices.push_back(static_cast<uint16_t>(index + vertexCount));
        }
    record.vertexCount = static_cast<int32_t>(record.vertices.size());
    record.indexCount = static_cast<int32_t>(record.indices.size());
}
