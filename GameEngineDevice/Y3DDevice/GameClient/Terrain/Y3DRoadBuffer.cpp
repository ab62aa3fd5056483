/*
 * Turns the road points of the map into textured strips laid over the terrain and draws them type
 * by type. loadRoads reads pairs of points, sorts them into chains and then cuts junctions,
 * corners and joins into them; each step relies on the end points and connection counts left by
 * the one before, so their order matters. buildMesh gives a segment or piece its own vertices and
 * indices, and fillType copies those of the visible ones into the buffers of their type. drawRoads
 * refreshes the visibility and sends these buffers to the device in draw order.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DRoadBuffer.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A limit that was never read (below 1) takes its cap; the reader clamps what it reads.
int32_t limitOr(int32_t value, int32_t cap)
{
    // With a cap of 10000, a value of 0 gives 10000, 500 stays 500 and 20000 is cut to 10000.
    return value >= 1 ? std::min(value, cap) : cap;
}

// World units per height map cell. Mesh rows are spaced by it, and colourSegment and
// updateVisibility convert between cells and positions with it.
constexpr float CELL = 10.0f;
constexpr float UNLISTED_WIDTH = 30.0f;
constexpr float NO_RECORD_WIDTH = 8.0f;
constexpr float ROW_LIFT = 0.078125f;       // 5/64 above the row's height
constexpr float DECIMATION_LIMIT = 0.6875f; // a row this far below the line between its neighbours stays
// The v coordinate on the centre line of a straight segment. With widthInTexture 1 the edges lie
// 1/8 to either side, so the strip spans about 0.041 to 0.291 of the texture.
constexpr float SEGMENT_V_OFFSET = 0.166015625f;
constexpr float EQUAL_POINT_MOVE = 0.25f;

using Point = Y3DRoadBuffer::Point;

Point minus(const Point& a, const Point& b)
{
    return {a.x - b.x, a.y - b.y};
}
float length(const Point& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}
float dot(const Point& a, const Point& b)
{
    return a.x * b.x + a.y * b.y;
}
Point unit(const Point& p)
{
    const float l = length(p);
    // A zero length gives the zero vector instead of a division by zero; makeJoins tests for
    // exactly that result.
    return l > 0.0f ? Point{p.x / l, p.y / l} : Point{};
}

bool sameSegment(const Y3DRoadBuffer::Segment& a, const Y3DRoadBuffer::Segment& b)
{
    // The direction does not matter: a road from P to Q equals one from Q to P. The type is not
    // compared either.
    return (a.first.point == b.first.point && a.second.point == b.second.point) ||
           (a.first.point == b.second.point && a.second.point == b.first.point);
}

void reverse(Y3DRoadBuffer::Segment& segment)
{
    // Whole End records change places, so flags, connection counts and stored corners travel with
    // their point.
    std::swap(segment.first, segment.second);
}

float cross(const Point& a, const Point& b)
{
    return a.x * b.y - a.y * b.x;
}
Point plus(const Point& a, const Point& b)
{
    return {a.x + b.x, a.y + b.y};
}
Point times(const Point& a, float f)
{
    return {a.x * f, a.y * f};
}
// Turned counter-clockwise by `degrees`.
Point rot(const Point& v, float degrees)
{
    const float a = degrees * PI / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Where the line through a0, a1 meets the line through b0, b1; false for parallel lines.
bool intersect(const Point& a0, const Point& a1, const Point& b0, const Point& b1, Point& at)
{
    const Point r = minus(a1, a0), q = minus(b1, b0);
    const float d = cross(r, q);
    // On parallel lines `at` is left untouched, so a caller can keep the corners it already has.
    if (d == 0.0f)
        return false;
    const float t = cross(minus(b0, a0), q) / d;
    at = plus(a0, times(r, t));
    return true;
}

// The foot of p on the line through a along the unit direction u.
Point foot(const Point& p, const Point& a, const Point& u)
{
    return plus(a, times(u, dot(minus(p, a), u)));
}

// The corners of one end: the left normal of the segment's direction times half the width in texture.
void computeEndCorners(const Y3DRoadBuffer::Segment& segment, Y3DRoadBuffer::End& end)
{
    const Point direction = unit(minus(segment.second.point, segment.first.point));
    // A width of 30 with widthInTexture 0.9 gives a half width of 13.5. For a segment running
    // along +x the top corner then lies 13.5 above the end point in y and the bottom corner 13.5
    // below it.
    const float half = segment.width * segment.widthInTexture / 2.0f;
    const Point left{-direction.y * half, direction.x * half};
    end.top = {end.point.x + left.x, end.point.y + left.y};
    end.bottom = {end.point.x - left.x, end.point.y - left.y};
}

void computeCorners(Y3DRoadBuffer::Segment& segment)
{
    computeEndCorners(segment, segment.first);
    computeEndCorners(segment, segment.second);
}

} // namespace

// The vertex cap of 65532 keeps the indices that fillType writes within 16 bits. The record limit
// has four places on top of the type limit, which leaves room for road names that the road list
// does not know. Listed types are taken in list order until the limit stops them.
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

Y3DRoadBuffer::~Y3DRoadBuffer()
{
    releaseResources();
}

// The records keep their texture names, so reacquireResources can fetch the textures again.
// Setting the pointer to null makes a second release harmless.
void Y3DRoadBuffer::releaseResources()
{
    for (TypeRecord& record : m_records)
        if (record.texture != nullptr) {
            record.texture->Release_Ref();
            record.texture = nullptr;
        }
}

void Y3DRoadBuffer::reacquireResources()
{
    releaseResources();
    for (TypeRecord& record : m_records)
        acquireTexture(record);
}

// The texture pointer is overwritten without a release, so a record must hold none when it comes
// here. addRecord passes a new record, and reacquireResources releases the old textures first.
void Y3DRoadBuffer::acquireTexture(TypeRecord& record)
{
    // The road textures repeat along the road; mip-level argument 3.
    constexpr uint32_t ROAD_TEXTURE_MIPS = 3;
    if (TheAssetManager != nullptr && !record.textureName.isEmpty())
        record.texture = TheAssetManager->Get_Texture(record.textureName.str(), ROAD_TEXTURE_MIPS);
    // Wrapped both ways, whatever another user of the same texture asked for.
    if (record.texture != nullptr)
        record.texture->Get_Filter().UAddressMode = record.texture->Get_Filter().VAddressMode = 0;
}

// The returned reference points into m_records and holds only until another record is added.
// m_highestId is kept up to date here so that recordForUnlisted can hand out an unused id.
Y3DRoadBuffer::TypeRecord& Y3DRoadBuffer::addRecord(const AsciiString& textureName, int32_t typeId)
{
    TypeRecord& record = m_records.emplace_back();
    record.textureName = textureName;
    acquireTexture(record);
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

// The name of a road that is missing from the road list doubles as its texture name. A record that
// already has that texture name is shared, listed or not; otherwise a new one gets the next id,
// for example 13 when the highest so far is 12. Null means that the record limit is reached, and
// loadRoads then falls back to type 1.
Y3DRoadBuffer::TypeRecord* Y3DRoadBuffer::recordForUnlisted(const AsciiString& name)
{
    for (TypeRecord& record : m_records)
        if (record.textureName == name)
            return &record;
    if (static_cast<int32_t>(m_records.size()) >= m_maxRecords)
        return nullptr;
    return &addRecord(name, m_highestId + 1);
}

// Sums the meshes of the segments themselves, so hidden ones count as well.
int32_t Y3DRoadBuffer::totalVertices() const
{
    int32_t total = 0;
    for (const Segment& segment : m_segments)
        total += static_cast<int32_t>(segment.vertices.size());
    return total;
}

// The records survive with their textures and ids. Only their buffers and draw orders are reset,
// because makeJoins works out the orders anew on each load.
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
        // A road is a first point followed directly by a second point in the object list. A first
        // point without such a partner is passed over, and the walk goes on with the next object.
        if ((object->getFlags() & MapObject::FILE_FLAG_ROAD_POINT1) == 0 || next == nullptr ||
            (next->getFlags() & MapObject::FILE_FLAG_ROAD_POINT2) == 0)
            continue;
        if (static_cast<int32_t>(read.size()) >= m_maxSegments)
            break;
        Segment segment;
        segment.first.point = {object->getLocation()->x, object->getLocation()->y};
        segment.second.point = {next->getLocation()->x, next->getLocation()->y};
        // Two equal points would give no direction and so no width to the strip. The small move in
        // x gives the segment a direction along +x.
        if (segment.first.point == segment.second.point)
            segment.second.point.x += EQUAL_POINT_MOVE;
        const TerrainRoadType* type =
            TheTerrainRoads != nullptr ? TheTerrainRoads->findRoad(object->getName()) : nullptr;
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
        // The flag of the first point alone decides the radius of the curve. The value is in road
        // widths; makeCorner multiplies it by the width.
        segment.curveRadius = (object->getFlags() & 0x40) != 0 ? 0.5f : 1.5f;
        segment.first.angled = (object->getFlags() & 0x8) != 0;
        segment.first.join = (object->getFlags() & 0x80) != 0;
        segment.second.angled = (next->getFlags() & 0x8) != 0;
        segment.second.join = (next->getFlags() & 0x80) != 0;
        read.push_back(std::move(segment));
        object = next; // the walk goes on after the second point
    }
    // During this pass a count covers only the segments that are already listed, so a point may
    // look like a simple link until a third road arrives. The second pass places the segments by
    // the finished counts, which have travelled with their ends.
    for (Segment& segment : read)
        insertSegment(std::move(segment), true);
    // Taken out and inserted again without counting: this groups the chains.
    std::vector<Segment> listed = std::move(m_segments);
    m_segments.clear();
    for (Segment& segment : listed)
        insertSegment(std::move(segment), false);
    // Junctions go first: they move the ends they use and set the counts of these ends to zero, so
    // makeCorners, which needs exactly one connection, passes them by. The meshes follow once no
    // end point moves any more.
    countConnections();
    makeJunctions();
    makeCorners();
    makeJoins();
    for (Segment& segment : m_segments) {
        if (segment.kind == KIND_SEGMENT)
            buildSegmentMesh(segment);
        else if (segment.kind == KIND_CURVE)
            buildCurveMesh(segment);
        else if (m_map != nullptr || (segment.kind != KIND_TEE && segment.kind != KIND_FOUR_WAY))
            buildPieceMesh(segment);
        colourSegment(segment);
    }
    // Makes the next updateVisibility test the new segments, whatever the camera has done since.
    m_viewChanged = true;
    for (TypeRecord& record : m_records)
        fillType(record);
}

// Keeps the list in chains: inside a chain the first point of an entry is the second point of the
// entry after it, and makeCorners depends on that. A segment that meets a listed one of its type
// at an end with exactly one connection goes next to it, turned round if needed; one without such
// a link goes to the end. With a segment from (0,0) to (50,0) listed, a new one from (50,0) to
// (90,0) is placed in front of it.
void Y3DRoadBuffer::insertSegment(Segment segment, bool count)
{
    computeCorners(segment);
    if (count) {
        for (Segment& other : m_segments) {
            // Only roads of the same type connect. A road that ends on another type is handled by
            // makeJoins.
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
    std::size_t anchor = at;                     // the chain's open end
    // The search looks only beyond blockEnd, so taking a segment out does not shift the anchor.
    // The range left to search shrinks by one in each round, which ends the loop even when the
    // roads form a ring.
    std::size_t blockEnd = before ? at + 1 : at; // the last entry of the chain being grouped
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
        // With `before`, anchor 0 and blockEnd 1, a segment found at 4 moves to 0, the two old
        // entries shift to 1 and 2, and blockEnd becomes 2. In the other direction the moved
        // segment is itself the last entry of the block.
        blockEnd = before ? blockEnd + 1 : to;
    }
}

// Counts afresh, because insertSegment also counted segments that it then refused. Each pair of
// entries is visited once, so where three roads of a type meet, each of the three ends gets 2.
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
                        // At a shared point only the entry that comes last in the list keeps
                        // freeEnd.
                        b->freeEnd = false;
                    }
        }
}

// Adding to m_segments can move the whole vector, so references and End pointers into it must not
// be used after this call. The result is false when the segment limit is reached, and the piece is
// then dropped.
bool Y3DRoadBuffer::appendPiece(Segment piece)
{
    if (static_cast<int32_t>(m_segments.size()) >= m_maxSegments)
        return false;
    piece.first.freeEnd = piece.second.freeEnd = true;
    computeCorners(piece);
    m_segments.push_back(std::move(piece));
    return true;
}

// Returns the asking segment first, then the ends of other plain segments of the same type that
// lie on the point. The result is empty unless there are exactly `others` + 1 arms, so makeY and
// makeTee can index three and makeFourWay four without checking again. The End pointers hold only
// until m_segments grows.
std::vector<std::pair<std::size_t, Y3DRoadBuffer::End*>> Y3DRoadBuffer::armsAt(std::size_t asking, const Point& point,
                                                                               int32_t others)
{
    std::vector<std::pair<std::size_t, End*>> arms;
    Segment& own = m_segments[asking];
    End* ownEnd = own.first.point == point ? &own.first : &own.second;
    if (ownEnd->connections != others)
        return arms;
    arms.emplace_back(asking, ownEnd);
    for (std::size_t k = 0; k < m_segments.size(); ++k) {
        Segment& other = m_segments[k];
        if (k == asking || other.kind != KIND_SEGMENT || other.typeId != own.typeId)
            continue;
        for (End* end : {&other.first, &other.second})
            if (end->point == point && end->connections >= 0)
                arms.emplace_back(k, end);
    }
    if (static_cast<int32_t>(arms.size()) != others + 1)
        arms.clear();
    return arms;
}

namespace {

// The far end of the segment whose end `near` is.
const Point& farEnd(const Y3DRoadBuffer::Segment& segment, const Y3DRoadBuffer::End* near)
{
    // Compares addresses, so `near` must point into this very segment and not into a copy of it.
    return near == &segment.first ? segment.second.point : segment.first.point;
}

} // namespace

void Y3DRoadBuffer::makeJunctions()
{
    // Taken before the loop, so the pieces appended on the way are not visited themselves.
    const std::size_t count = m_segments.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_segments[i].kind != KIND_SEGMENT)
            continue;
        for (const bool firstEnd : {true, false}) {
            // Looked up again for each end, because a piece appended for the first end may have
            // moved the vector.
            const Segment& segment = m_segments[i];
            const End& end = firstEnd ? segment.first : segment.second;
            // A copy is needed, because moveArmEnd changes the end that this point comes from.
            const Point point = end.point;
            // Two connections mean three arms. makeY refuses arms that do not spread like a Y, and
            // makeTee then takes them.
            if (end.connections == 2) {
                if (!makeY(i, point))
                    makeTee(i, point);
            } else if (end.connections == 3) {
                makeFourWay(i, point);
            }
        }
    }
}

// The zero count takes the end out of later searches: its former partners do not build the
// junction again, and makeCorners does not pair it. Only the corners of this end are worked out
// anew; the far end keeps its own.
void Y3DRoadBuffer::moveArmEnd(const std::pair<std::size_t, End*>& arm, const Point& to)
{
    End& end = *arm.second;
    end.point = to;
    end.freeEnd = true;
    end.connections = 0;
    computeEndCorners(m_segments[arm.first], end);
}

// Looks for a stem from which the other two arms run off backwards, one to each side. The result
// is true once the arms have been moved, even when the piece itself found no room, because makeTee
// must not work on the same point afterwards.
bool Y3DRoadBuffer::makeY(std::size_t asking, const Point& point)
{
    auto arms = armsAt(asking, point, 2);
    if (arms.empty())
        return false;
    Point d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = unit(minus(farEnd(m_segments[arms[k].first], arms[k].second), point));
    // A pair that nearly forms a straight road is a through road with a branch, which makeTee lays
    // out.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (dot(d[a], d[b]) < -0.866f)
                return false; // two arms within 30 degrees of opposite
    int stem = -1;
    float best = 3.0f;
    bool bestValid = false;
    for (int k = 0; k < 3; ++k) {
        const int o1 = (k + 1) % 3, o2 = (k + 2) % 3;
        const float c1 = cross(d[k], d[o1]), c2 = cross(d[k], d[o2]);
        const Point back = times(d[k], -1.0f);
        const bool valid = c1 != 0.0f && c2 != 0.0f && (c1 > 0.0f) != (c2 > 0.0f) && dot(d[o1], back) > 0.0f &&
                           dot(d[o2], back) > 0.0f;
        // The cost is 0 when both other arms stand at 135 degrees to this one. At 120 degrees each
        // the dot products are -0.5 and the cost is about 0.41. A valid arm stays below 1.42, so
        // the 2.0 of an invalid one cannot beat it.
        const float cost = valid ? std::fabs(dot(d[o1], d[k]) + 0.707f) + std::fabs(dot(d[o2], d[k]) + 0.707f) : 2.0f;
        if (cost < best) {
            best = cost;
            stem = k;
            bestValid = valid;
        }
    }
    if (stem < 0 || !bestValid)
        return false;
    const Segment& asker = m_segments[asking];
    // With a width of 30 this vector is 15 long. The stem is then cut 8.25 from the point and the
    // other two arms 16.5 from it on the diagonals, just inside the piece, which reaches 8.7
    // towards the stem.
    const Point v = times(d[stem], asker.width / 2.0f);
    const auto moveEnd = [this, &arms](int k, const Point& to) { moveArmEnd(arms[static_cast<std::size_t>(k)], to); };
    const Point left = rot(v, 135.0f), right = rot(v, -135.0f);
    const int o1 = (stem + 1) % 3, o2 = (stem + 2) % 3;
    const bool o1Left = cross(d[stem], d[o1]) > 0.0f;
    Segment piece;
    piece.first.point = point;
    // This point gives only a direction, to the right of the stem. buildPieceMesh turns it 90
    // degrees to the left and so gets the stem direction back as its across axis.
    piece.second.point = plus(point, rot(v, -90.0f));
    piece.width = asker.width;
    piece.widthInTexture = asker.widthInTexture;
    piece.typeId = asker.typeId;
    piece.kind = KIND_Y;
    moveEnd(stem, plus(point, times(v, 0.55f)));
    moveEnd(o1, plus(point, times(o1Left ? left : right, 1.1f)));
    moveEnd(o2, plus(point, times(o1Left ? right : left, 1.1f)));
    // The negative count keeps the piece out of the tests for 0, 1, 2 or 3 connections. It is set
    // only when the piece was really added, since otherwise back() is some other segment.
    if (appendPiece(std::move(piece)))
        m_segments.back().first.connections = -3;
    return true;
}

// Takes the two most nearly opposite arms as one road and the third as its branch, then cuts the
// three back to make room for the piece. How far depends on how much the branch leans.
void Y3DRoadBuffer::makeTee(std::size_t asking, const Point& point)
{
    auto arms = armsAt(asking, point, 2);
    if (arms.empty())
        return;
    Point d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = unit(minus(farEnd(m_segments[arms[k].first], arms[k].second), point));
    // The most nearly opposite pair is the through road.
    int ta = 0, tb = 1;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (dot(d[a], d[b]) < dot(d[ta], d[tb])) {
                ta = a;
                tb = b;
            }
    // The three arm numbers add up to 3, so through arms 0 and 2 leave 1 as the branch.
    const int branch = 3 - ta - tb;
    const Segment& asker = m_segments[asking];
    const float w = asker.width;
    const Point t = unit(minus(d[tb], d[ta])); // from arm ta to arm tb
    Point s = rot(times(t, w / 2.0f), 90.0f);
    // s must point to the side of the branch, since both the cut of that arm and the direction of
    // the piece are taken from it.
    if (dot(s, d[branch]) < 0.0f)
        s = times(s, -1.0f);
    const auto moveEnd = [this, &arms](int k, const Point& to) { moveArmEnd(arms[static_cast<std::size_t>(k)], to); };
    Segment piece;
    piece.first.point = point;
    piece.second.point = plus(point, s);
    piece.width = asker.width;
    piece.widthInTexture = asker.widthInTexture;
    piece.typeId = asker.typeId;
    // This is the sine of the angle by which the branch is off square. Up to 0.5, or 30 degrees, a
    // plain tee is used; a branch 45 degrees off gives 0.707 and gets an angled one.
    const float lean = dot(t, d[branch]);
    if (std::fabs(lean) <= 0.5f) {
        piece.kind = KIND_TEE;
        // With a width of 30 the arms end 15 from the point, while the piece reaches 15.45, so the
        // two overlap a little and leave no gap.
        moveEnd(ta, minus(point, times(t, w / 2.0f)));
        moveEnd(tb, plus(point, times(t, w / 2.0f)));
        moveEnd(branch, plus(point, s));
    } else {
        // The branch leans towards arm tb (lean > 0) or ta: that arm is cut back further, and the
        // branch end moves round towards it.
        const Point towards = lean > 0.0f ? t : times(t, -1.0f);
        // With a width of 30 the arm on the leaning side ends 30.75 from the point and the other
        // one 6.9, while the branch end lies 31.5 out.
        moveEnd(ta, minus(point, times(t, (lean > 0.0f ? 0.46f : 2.05f) * w / 2.0f)));
        moveEnd(tb, plus(point, times(t, (lean > 0.0f ? 2.05f : 0.46f) * w / 2.0f)));
        const Point turned = dot(rot(s, 45.0f), towards) > 0.0f ? rot(s, 45.0f) : rot(s, -45.0f);
        moveEnd(branch, plus(point, times(turned, 2.1f)));
        // Kind 5 lays its piece mostly to the right of the branch direction, kind 6 to its left.
        const Point normal = rot(unit(s), 90.0f);
        piece.kind = dot(towards, normal) < 0.0f ? KIND_ANGLED_TEE : KIND_ANGLED_TEE_MIRRORED;
    }
    if (appendPiece(std::move(piece)))
        m_segments.back().first.connections = -3;
}

// Works like makeTee with one more arm: the most nearly opposite pair sets the direction, and the
// other two arms are cut at right angles to it. The count of -4 marks the finished piece.
void Y3DRoadBuffer::makeFourWay(std::size_t asking, const Point& point)
{
    auto arms = armsAt(asking, point, 3);
    if (arms.empty())
        return;
    Point d[4];
    for (int k = 0; k < 4; ++k)
        d[k] = unit(
            minus(farEnd(m_segments[arms[static_cast<std::size_t>(k)].first], arms[static_cast<std::size_t>(k)].second),
                  point));
    int ta = 0, tb = 1;
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (dot(d[a], d[b]) < dot(d[ta], d[tb])) {
                ta = a;
                tb = b;
            }
    const Segment& asker = m_segments[asking];
    const float w = asker.width;
    const Point dir = unit(minus(d[tb], d[ta]));
    const Point side = rot(dir, 90.0f);
    // The side arms go to whichever side their own direction points to. Their ends are set exactly
    // square to the through road, so a slanting side road bends slightly over its length.
    for (int k = 0; k < 4; ++k) {
        Point to;
        if (k == ta)
            to = minus(point, times(dir, w / 2.0f));
        else if (k == tb)
            to = plus(point, times(dir, w / 2.0f));
        else
            to = plus(point, times(side, (dot(side, d[k]) >= 0.0f ? 1.0f : -1.0f) * w / 2.0f));
        moveArmEnd(arms[static_cast<std::size_t>(k)], to);
    }
    Segment piece;
    piece.first.point = point;
    // Turned to point towards positive x, so a slanting or level crossing lies the same way
    // whichever of the two opposite arms was found first.
    const Point half = times(dir.x < 0.0f ? times(dir, -1.0f) : dir, w / 2.0f);
    piece.second.point = plus(point, half);
    piece.width = w;
    // Not taken from the road type: with 1.03 the piece reaches as far back as forward in
    // buildPieceMesh, which gives a centred square, 30.9 wide for a road width of 30.
    piece.widthInTexture = 1.03f;
    piece.typeId = asker.typeId;
    piece.kind = KIND_FOUR_WAY;
    if (appendPiece(std::move(piece)))
        m_segments.back().first.connections = -4;
}

// Works in two axes through the first point: u along the stored direction and n across it. The low
// and high values place the corners on these axes and need not be centred. The two lengths only
// tell buildMesh how many rows and samples to use.
void Y3DRoadBuffer::buildPieceMesh(Segment& segment) const
{
    const float w = segment.width;
    const float s = segment.widthInTexture;
    Point delta = minus(segment.second.point, segment.first.point);
    Point u = unit(delta);
    // For these kinds a second point closer than a quarter unit in both x and y gives no usable
    // direction, so the piece is laid along +x.
    if (segment.kind >= KIND_Y && std::fabs(delta.x) < 0.25f && std::fabs(delta.y) < 0.25f)
        u = {1.0f, 0.0f};
    Point n = rot(u, 90.0f);
    float alongLength = 0.0f, acrossLength = 0.0f; // of the along and across vectors
    float lowAlong = 0.0f, highAlong = 0.0f, lowAcross = 0.0f, highAcross = 0.0f;
    float uOffset = 0.0f, vOffset = 0.0f, vScale = w;
    switch (segment.kind) {
    case KIND_TEE:
    case KIND_FOUR_WAY:
        // For a tee of width 30 with widthInTexture 0.9 the mesh runs from 13.5 behind the point,
        // the far edge of the through road, to 15.45 towards the branch, and 15.45 to either side.
        alongLength = w * s / 2.0f + 1.03f * w / 2.0f;
        acrossLength = 1.03f * w / 2.0f;
        lowAlong = -w * s / 2.0f, highAlong = 1.03f * w / 2.0f;
        lowAcross = -1.03f * w / 2.0f, highAcross = 1.03f * w / 2.0f;
        uOffset = 0.830078125f;
        // Tee and crossing share one shape; only the v offset picks a different part of the
        // texture.
        vOffset = segment.kind == KIND_TEE ? 0.498046875f : 0.830078125f;
        break;
    case KIND_Y:
        // At width 30 the piece is 23.85 long to either side of the point and reaches from 23.7
        // behind it to 8.7 towards the stem. The larger part lies where the two arms spread.
        alongLength = 1.59f * w;
        acrossLength = w;
        lowAlong = -0.795f * w, highAlong = 0.795f * w;
        lowAcross = -0.79f * w, highAcross = 0.29f * w;
        uOffset = 0.498046875f;
        vOffset = 0.44140625f;
        break;
    case KIND_ANGLED_TEE:
    case KIND_ANGLED_TEE_MIRRORED: {
        const float m = segment.kind == KIND_ANGLED_TEE ? 0.8f : 0.2f;
        if (segment.kind == KIND_ANGLED_TEE_MIRRORED)
            n = times(n, -1.0f);
        alongLength = w;
        acrossLength = 1.35f * w;
        lowAlong = -w * s / 2.0f, highAlong = 1.2f * w;
        lowAcross = -1.35f * m * w, highAcross = 1.35f * (1.0f - m) * w;
        uOffset = 0.39453125f;
        vOffset = 0.7109375f;
        break;
    }
    case KIND_JOIN:
        // widthInTexture does not hold a share of the texture here but a length derived from the
        // cut by makeJoins. As vScale is that same length, the v span is 1.0625 / 4, about 0.266,
        // however wide the cut is. About two thirds of the piece lies beyond the end of the road
        // and the rest on it.
        alongLength = 0.375f * w;
        acrossLength = 1.0625f * s;
        lowAlong = -0.65f * alongLength, highAlong = 0.35f * alongLength;
        lowAcross = -0.5f * acrossLength, highAcross = 0.5f * acrossLength;
        uOffset = 0.20703125f;
        vOffset = 0.830078125f;
        vScale = s;
        break;
    default: return;
    }
    const Point& p = segment.first.point;
    const auto at = [&](float a, float c) { return plus(p, plus(times(u, a), times(n, c))); };
    const Point corners[4] = {at(lowAlong, lowAcross), at(highAlong, lowAcross), at(lowAlong, highAcross),
                              at(highAlong, highAcross)};
    buildMesh(segment, p, times(u, alongLength), times(n, acrossLength), corners, uOffset, vOffset, w, vScale);
}

// Takes the first plain segment of another type, in list order, that passes under the point. The
// result is its type, and `cut` becomes the direction square to it. When none is found the result
// is 0 and `cut` keeps its value, so makeJoins stays with its own straight cut.
int32_t Y3DRoadBuffer::findRoadUnderPoint(const Point& point, const Point& towards, int32_t typeId, Point& cut) const
{
    for (const Segment& segment : m_segments) {
        if (segment.kind != KIND_SEGMENT || segment.typeId == typeId)
            continue;
        const Point& a = segment.first.point;
        const Point& b = segment.second.point;
        const float grow = segment.width / 2.0f;
        // A cheap test against the bounding box, grown by half the width, before the exact
        // distance is worked out.
        if (point.x < std::min(a.x, b.x) - grow || point.x > std::max(a.x, b.x) + grow ||
            point.y < std::min(a.y, b.y) - grow || point.y > std::max(a.y, b.y) + grow)
            continue;
        const Point v = minus(b, a);
        const float lengthSquared = dot(v, v);
        // The clamp keeps the nearest place on the segment instead of on its endless line; a
        // segment without length counts as its first point. A road 30 wide is hit when that place
        // is less than 16.5 away.
        const float t = lengthSquared > 0.0f ? std::clamp(dot(minus(point, a), v) / lengthSquared, 0.0f, 1.0f) : 0.0f;
        if (length(minus(point, plus(a, times(v, t)))) >= 0.55f * segment.width)
            continue;
        cut = rot(v, 90.0f);
        // Turned to the side `towards` points to, which for makeJoins is the body of the joining
        // road.
        if (dot(cut, towards) < 0.0f)
            cut = times(cut, -1.0f);
        return segment.typeId;
    }
    return 0;
}

void Y3DRoadBuffer::makeJoins()
{
    const std::size_t count = m_segments.size();
    for (std::size_t i = 0; i < count; ++i) {
        Segment& entry = m_segments[i];
        End* joining = nullptr;
        // The second end is asked first, and the first end only if that one does not qualify, so a
        // segment gets at most one join.
        if (entry.second.connections == 0 && entry.second.join)
            joining = &entry.second;
        else if (entry.first.connections == 0 && entry.first.join)
            joining = &entry.first;
        if (joining == nullptr)
            continue;
        const Point e = joining->point;
        const Point u = unit(minus(farEnd(entry, joining), e));
        if (u.x == 0.0f && u.y == 0.0f)
            continue; // no direction to cut across
        // The default cut is square to the road itself. The factor of 100 only gives the vector a
        // length, since the later steps use its direction.
        Point k = times(u, 100.0f);
        const int32_t other = findRoadUnderPoint(e, u, entry.typeId, k);
        // The cut line runs through the end at right angles to k. Over another road that makes it
        // parallel to that road, so a slanting end follows the road it meets.
        const Point lineEnd = plus(e, rot(k, 90.0f));
        Point top, bottom;
        // Each edge of the road is lengthened or shortened to the cut line. When an edge is
        // parallel to that line there is no such point, and the end stays as it was.
        if (!intersect(entry.first.top, entry.second.top, e, lineEnd, top) ||
            !intersect(entry.first.bottom, entry.second.bottom, e, lineEnd, bottom))
            continue;
        joining->top = top;
        joining->bottom = bottom;
        const float cutWidth = length(minus(top, bottom));
        if (other != 0) {
            TypeRecord* mine = nullptr;
            const TypeRecord* theirs = nullptr;
            for (TypeRecord& record : m_records) {
                if (record.typeId == entry.typeId)
                    mine = &record;
                if (record.typeId == other)
                    theirs = &record;
            }
            // Puts this type directly above the type it ends on, so that drawRoads paints the join
            // over it. If A joins B while both have order 0, A gets 1. If D, still at 0, then
            // joins B too, A moves up to 2 and D takes 1.
            if (mine != nullptr && theirs != nullptr && mine->drawOrder <= theirs->drawOrder) {
                const int32_t below = theirs->drawOrder;
                for (TypeRecord& record : m_records)
                    if (record.drawOrder > below)
                        ++record.drawOrder;
                mine->drawOrder = below + 1;
            }
        }
        Segment piece;
        piece.first.point = e;
        piece.second.point = plus(e, k);
        piece.width = entry.width;
        // buildPieceMesh uses this as the length of the cut. A square cut of a road 30 wide with
        // widthInTexture 0.9 measures 27, which gives back 30 here.
        piece.widthInTexture = entry.widthInTexture > 0.0f ? cutWidth / entry.widthInTexture : cutWidth;
        piece.typeId = entry.typeId;
        piece.kind = KIND_JOIN;
        // The segment limit is reached, so no further piece would fit either.
        if (!appendPiece(std::move(piece)))
            return;
    }
}

void Y3DRoadBuffer::makeCorners()
{
    // Over the entries present before this step: entry i and i + 1 meet when i's first point is
    // i + 1's second point with one connection each; a chain whose last entry meets its first is
    // a loop, closed by one more corner.
    const std::size_t count = m_segments.size();
    const auto meet = [this](std::size_t a, std::size_t b) {
        const Segment& first = m_segments[a];
        const Segment& second = m_segments[b];
        return first.kind == KIND_SEGMENT && second.kind == KIND_SEGMENT && first.first.point == second.second.point &&
               first.first.connections == 1 && second.second.connections == 1;
    };
    std::size_t chainStart = 0;
    bool inChain = false;
    // Collected first and worked on afterwards, because makeCorner moves the very points that
    // `meet` compares. Four segments in a closed square give (0,1), (1,2) and (2,3), and then
    // (3,0) from the loop test.
    std::vector<std::pair<std::size_t, std::size_t>> corners;
    for (std::size_t i = 0; i < count; ++i) {
        const bool corner = i + 1 < count && meet(i, i + 1);
        if (corner) {
            if (!inChain)
                chainStart = i;
            inChain = true;
            corners.emplace_back(i, i + 1);
            continue;
        }
        if (inChain && i != chainStart && meet(i, chainStart))
            corners.emplace_back(i, chainStart);
        inChain = false;
    }
    for (const auto& [a, b] : corners)
        makeCorner(a, b);
}

// Segment a leaves the joint with its first point and b arrives there with its second. A slight
// turn gets a mitre, where the edges of both segments are extended until they meet; a sharper one
// is rounded off with curve pieces of 30 degrees each.
void Y3DRoadBuffer::makeCorner(std::size_t aIndex, std::size_t bIndex)
{
    // `meet` compares points and counts but not types, so neighbours of different types can get
    // this far.
    if (m_segments[aIndex].typeId != m_segments[bIndex].typeId)
        return;
    // Taken on its inner side: with cross(A, B) not positive both are turned round, and then the
    // former B leaves the joint.
    bool reversed = false;
    {
        const Segment& a = m_segments[aIndex];
        const Segment& b = m_segments[bIndex];
        // Once both are turned round, the former b leaves the joint with its first point and takes
        // the part of a. This also flips the sign of the cross product, so below the centre of the
        // curve lies to the right of both directions.
        if (cross(minus(a.second.point, a.first.point), minus(b.second.point, b.first.point)) <= 0.0f) {
            reverse(m_segments[aIndex]);
            reverse(m_segments[bIndex]);
            std::swap(aIndex, bIndex);
            reversed = true;
        }
    }
    Segment& a = m_segments[aIndex];
    Segment& b = m_segments[bIndex];
    const Point aUnit = unit(minus(a.second.point, a.first.point));
    const Point bUnit = unit(minus(b.second.point, b.first.point));
    // The turn counted in steps of 30 degrees: 75 degrees gives 2.5. The clamp keeps a dot product
    // just outside -1 to 1 from rounding away from giving acos an invalid argument.
    const float steps = std::acos(std::clamp(dot(aUnit, bUnit), -1.0f, 1.0f)) / (PI / 6.0f);
    const auto mitre = [&] {
        Point at;
        if (intersect(a.first.top, a.second.top, b.first.top, b.second.top, at))
            a.first.top = b.second.top = at;
        if (intersect(a.first.bottom, a.second.bottom, b.first.bottom, b.second.bottom, at))
            a.first.bottom = b.second.bottom = at;
    };
    std::vector<Segment> pieces;
    // Turns below 27 degrees are mitred, and so are those whose joint end on a carries the angled
    // flag.
    if (steps < 0.9f || a.first.angled) {
        mitre();
    } else {
        // For a width of 30 the radius along the centre line is 45, or 15 with the small curve
        // radius.
        const float radius = a.width * a.curveRadius;
        Point centre;
        // Both centre lines are moved sideways by the radius. Where the moved lines cross is the
        // one point equally far from both roads on the inner side of the turn.
        const Point aOffset = times(rot(aUnit, -90.0f), radius), bOffset = times(rot(bUnit, -90.0f), radius);
        if (intersect(plus(a.first.point, aOffset), plus(a.second.point, aOffset), plus(b.first.point, bOffset),
                      plus(b.second.point, bOffset), centre)) {
            const Point ta = foot(centre, a.first.point, aUnit);
            const Point tb = foot(centre, b.first.point, bUnit);
            // Each segment must keep at least half a unit once the curve has taken its share. For
            // a right angle with radius 45 the curve begins 45 from the joint, so both segments
            // have to be at least 45.5 long; otherwise the corner is mitred.
            if (dot(minus(tb, b.first.point), bUnit) >= 0.5f && dot(minus(a.second.point, ta), aUnit) >= 0.5f) {
                const Point back = minus(b.first.point, tb);
                b.second.point = tb;
                a.first.point = ta;
                b.second.freeEnd = a.first.freeEnd = true;
                computeEndCorners(b, b.second);
                computeEndCorners(a, a.first);
                const auto piece = [&](const Point& at, const Point& direction) {
                    Segment curve;
                    curve.first.point = at;
                    curve.second.point = plus(at, direction);
                    curve.width = a.width;
                    curve.widthInTexture = a.widthInTexture;
                    curve.curveRadius = a.curveRadius;
                    curve.typeId = a.typeId;
                    curve.kind = KIND_CURVE;
                    pieces.push_back(std::move(curve));
                };
                // The pieces start at steps of 30 degrees round the centre, counted from where b
                // now ends, and each runs back towards b. A turn of 75 degrees gives starts at 30
                // and 60 and a last one at the new end of a, which overlaps the piece before it by
                // 15 degrees.
                piece(plus(centre, rot(minus(tb, centre), -30.0f)), rot(back, -30.0f));
                for (int32_t k = 2; steps > static_cast<float>(k); ++k)
                    piece(plus(centre, rot(minus(tb, centre), -30.0f * static_cast<float>(k))),
                          rot(back, -30.0f * static_cast<float>(k)));
                if (steps > 1.0f)
                    piece(ta, minus(ta, a.second.point));
            } else {
                mitre();
            }
        }
    }
    // Turned back to the order of the chain, since the corners that still wait in makeCorners
    // expect the joint at the first point of one entry and the second point of the next.
    if (reversed) {
        reverse(a);
        reverse(b);
    }
    // Added only now, because growing m_segments would have made a and b invalid in the middle of
    // the work.
    for (Segment& curve : pieces)
        if (!appendPiece(std::move(curve)))
            break;
}

void Y3DRoadBuffer::buildCurveMesh(Segment& segment) const
{
    const float w = segment.width;
    const float s = segment.widthInTexture;
    const Point u = unit(minus(segment.second.point, segment.first.point));
    const Point n = rot(u, 90.0f);
    const Point along = times(u, w);
    const Point across = times(n, w * s / 2.0f);
    const Point q = minus(segment.first.point, across); // the outer edge point
    const bool tight = segment.curveRadius == 0.5f;
    const auto at = [&](float l, float m) { return plus(q, plus(times(along, l), times(across, m))); };
    // The first number counts road widths along the piece, the second half widths from the outer
    // edge, so 2 is the inner edge. With widthInTexture 1 and radius 1.5 the outer edge runs 2
    // widths from the centre, and 30 degrees of it advance 1 width; 1.1 adds a small overlap. The
    // inner edge needs 0.5 and gets 0.6.
    Point corners[4] = {at(-0.02f, -0.2f), at(1.1f, 0.4f), at(-0.02f, 2.0f), at(0.6f, 2.4f)};
    // At radius 0.5 the outer edge is only 1 width from the centre and advances half a width. The
    // inner edge shrinks to the centre itself, so it gets almost no length.
    if (tight) {
        corners[0] = at(-0.02f, -0.1f);
        corners[1] = at(0.6f, 0.2f);
        corners[3] = at(0.1f, 2.2f);
    }
    buildMesh(segment, segment.first.point, along, across, corners, 0.0078125f, tight ? 0.830078125f : 0.498046875f, w,
              w);
}

// Uses the corners stored in the ends and not a plain rectangle, so mitres and slanted join cuts
// carry over into the mesh.
void Y3DRoadBuffer::buildSegmentMesh(Segment& segment) const
{
    const Point along = minus(segment.second.point, segment.first.point);
    const Point direction = unit(along);
    const float half = segment.width * segment.widthInTexture / 2.0f;
    const Point across{-direction.y * half, direction.x * half};
    const Point corners[4] = {segment.first.bottom, segment.second.bottom, segment.first.top, segment.second.top};
    buildMesh(segment, segment.first.point, along, across, corners, 0.0f, SEGMENT_V_OFFSET, segment.width,
              segment.width);
}

// Covers the quad with rows of two vertices each, set to the terrain height. The corners come as
// start and end of one edge, then start and end of the other. Texture coordinates are measured
// from `base` along the two directions and not between the corners, so a slanted end cuts the
// picture off instead of distorting it.
void Y3DRoadBuffer::buildMesh(Segment& segment, const Point& base, const Point& along, const Point& across,
                              const Point corners[4], float uOffset, float vOffset, float uScale, float vScale) const
{
    segment.vertices.clear();
    segment.indices.clear();
    // About one row per cell: a length of 95 gives 10 rows. The minimum of 2, here and for the
    // samples, keeps the divisions by rows - 1 and samples - 1 away from zero. With `across` 15
    // long there are 4 samples.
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
            // Blends the four corners: v runs from the start to the end and w from the first edge
            // to the other, so v = 1 and w = 1 give corners[3].
            const Point p{corners[0].x + v * (corners[1].x - corners[0].x) +
                              (1.0f - v) * w * (corners[2].x - corners[0].x) + v * w * (corners[3].x - corners[1].x),
                          corners[0].y + v * (corners[1].y - corners[0].y) +
                              (1.0f - v) * w * (corners[2].y - corners[0].y) + v * w * (corners[3].y - corners[1].y)};
            // The whole row takes the greatest height among its samples. Both its vertices share
            // that height, so the strip stays level across and lies above the ground at the
            // sampled points.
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
        // Once a row has been refused, the later ones are refused too. Otherwise the next accepted
        // row would be joined across the gap; like this the strip just ends early.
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
            // The texture repeats once per four road widths, so with a width of 30 u grows by 1
            // over 120 units.
            vertex.u = dot(alongUnit, offset) / (4.0f * uScale) + uOffset;
            vertex.v = vOffset - dot(acrossUnit, offset) / (4.0f * vScale);
            vertices.push_back(vertex);
        }
        const auto n = static_cast<uint16_t>(vertices.size());
        // The first row has nothing to join to and adds only vertices. The second makes n 4 and
        // adds the triangles 1, 0, 2 and 1, 2, 3.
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
        const float z =
            (next.height * static_cast<float>((r + 1) - r) + anchor.height * static_cast<float>(r - anchorIndex)) /
            static_cast<float>((r + 1) - anchorIndex);
        // With z at 11, a row at 10.5 is left out. One at 10.2 stays, since 11 is not below
        // 10.8875, and one at 11.2 stays because it stands above z. Without m_decimate each row is
        // kept.
        const bool leftOut = m_decimate && z >= candidate.height && z < candidate.height + DECIMATION_LIMIT;
        if (!leftOut) {
            keep(candidate);
            anchor = candidate;
            anchorIndex = r;
        }
        candidate = next;
    }
    // The last row is not put to the test, so the strip reaches the far end of the quad.
    keep(candidate);
    // A piece that is too large is emptied as a whole, and fillType passes over pieces without
    // indices.
    if (static_cast<int32_t>(vertices.size()) > PIECE_VERTEX_LIMIT) {
        vertices.clear();
        indices.clear();
    }
}

void Y3DRoadBuffer::colourSegment(Segment& segment) const
{
    const int32_t border = m_map != nullptr ? m_map->getBorderSize() : 0;
    for (Vertex& vertex : segment.vertices) {
        // Takes the colour of the nearest cell corner, counted from the outer edge of the border:
        // x = 47 with a border of 5 gives column 10. Without a colour function the road is plain
        // white.
        const uint32_t colour = m_litColourAt ? m_litColourAt(border + static_cast<int32_t>(vertex.x / CELL + 0.5f),
                                                              border + static_cast<int32_t>(vertex.y / CELL + 0.5f))
                                              : 0xFFFFFFFFu;
        // The alpha is forced to opaque, whatever the colour function returned there.
        vertex.diffuse = colour | 0xFF000000u;
    }
}

void Y3DRoadBuffer::updateLighting()
{
    for (Segment& segment : m_segments)
        colourSegment(segment);
    m_viewChanged = true;
}

// Works only after m_viewChanged has been set, and clears it. The flags are compared with the
// visible block of cells, and the type buffers are rebuilt only when at least one flag has
// changed.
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
        // Hidden only when both ends lie beyond the same side, with half the width allowed for. A
        // road that crosses the view with both ends outside therefore stays visible.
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

// Builds the draw buffers of one type from its visible segments. Kinds are taken in rising order,
// so in a single draw the pieces of a higher kind come after those of a lower one.
void Y3DRoadBuffer::fillType(TypeRecord& record)
{
    record.vertices.clear();
    record.indices.clear();
    for (int32_t kind = 0; kind < KIND_COUNT; ++kind)
        for (const Segment& segment : m_segments) {
            if (segment.kind != kind || segment.typeId != record.typeId || !segment.visible || segment.indices.empty())
                continue;
            const auto vertexCount = static_cast<int32_t>(record.vertices.size());
            // A segment that would reach a limit is left out as a whole, but the loop goes on, so
            // a smaller one after it may still fit.
            if (vertexCount + static_cast<int32_t>(segment.vertices.size()) >= m_maxVertices ||
                static_cast<int32_t>(record.indices.size() + segment.indices.size()) >= m_maxIndices)
                continue;
            record.vertices.insert(record.vertices.end(), segment.vertices.begin(), segment.vertices.end());
            // Indices count from the start of their own segment. After 8 vertices in the buffer, a
            // segment's index 0 becomes 8.
            for (const uint16_t index : segment.indices)
                record.indices.push_back(static_cast<uint16_t>(index + vertexCount));
        }
    record.vertexCount = static_cast<int32_t>(record.vertices.size());
    record.indexCount = static_cast<int32_t>(record.indices.size());
}

int32_t Y3DRoadBuffer::roadShader(bool cloud, bool noise)
{
    if (cloud && noise)
        return Y3DShaderManager::ST_ROAD_BASE_NOISE12;
    if (cloud)
        return Y3DShaderManager::ST_ROAD_BASE_NOISE1;
    return noise ? Y3DShaderManager::ST_ROAD_BASE_NOISE2 : Y3DShaderManager::ST_ROAD_BASE;
}

// Draws the filled types in rising draw order and returns how many were drawn. Types that
// makeJoins has raised come later and so cover the roads they end on.
int32_t Y3DRoadBuffer::drawRoads(TextureClass* cloud, TextureClass* noise, int32_t firstColumn, int32_t lastColumn,
                                 int32_t firstRow, int32_t lastRow)
{
    updateVisibility(firstColumn, lastColumn, firstRow, lastRow);
    int32_t highest = 0;
    for (const TypeRecord& record : m_records)
        highest = std::max(highest, record.drawOrder);
    const int32_t shader = roadShader(cloud != nullptr, noise != nullptr);
    Y3DShaderManager::setTexture(1, cloud);
    Y3DShaderManager::setTexture(2, noise);
    int32_t drawn = 0;
    for (int32_t order = 0; order <= highest; ++order)
        for (const TypeRecord& record : m_records) {
            if (record.drawOrder != order || record.indexCount == 0)
                continue;
            // The render core's dynamic format: position, normal, colour and two coordinate sets.
            DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE,
                                             static_cast<uint32_t>(record.vertexCount));
            DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, static_cast<uint32_t>(record.indexCount));
            // If the device has no room for this type it is skipped for this draw and not counted;
            // the other types still get their turn.
            if (!vertexRange.Is_Valid() || !indexRange.Is_Valid())
                continue;
            {
                // Both locks end with this block, so the buffers are released before they are
                // bound and drawn. The early `continue` below releases them as well.
                DynamicVBLockClass vertexLock(&vertexRange);
                DynamicIBLockClass indexLock(&indexRange);
                auto* out = reinterpret_cast<ThreeWayBlendVertex*>(vertexLock.Get_Formatted_Vertex_Array());
                uint16_t* indices = indexLock.Get_Index_Array();
                if (out == nullptr || indices == nullptr)
                    continue;
                for (int32_t i = 0; i < record.vertexCount; ++i) {
                    const Vertex& v = record.vertices[static_cast<std::size_t>(i)];
                    // The normal points straight up and the second pair of coordinates stays zero,
                    // since the colour already holds the lighting from colourSegment.
                    out[i] = ThreeWayBlendVertex{v.x, v.y, v.z, 0.0f, 0.0f, 1.0f, v.diffuse, v.u, v.v, 0.0f, 0.0f};
                }
                std::copy(record.indices.begin(), record.indices.begin() + record.indexCount, indices);
            }
            RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
            RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
            Y3DShaderManager::setTexture(0, record.texture);
            int32_t passes = Y3DShaderManager::getShaderPasses(shader);
            // No passes means that the shader manager cannot draw with this shader. The road is
            // then drawn once, with its texture set directly on the device.
            const bool withShader = passes > 0;
            if (!withShader) {
                passes = 1;
                RenderDevice::Set_Engine_Texture(0, record.texture);
            }
            for (int32_t pass = 0; pass < passes; ++pass) {
                if (withShader)
                    Y3DShaderManager::setShader(shader, pass);
                RenderDevice::Draw_Triangles(0, static_cast<uint16_t>(record.indexCount / 3), 0,
                                             static_cast<uint16_t>(record.vertexCount));
            }
            if (withShader)
                Y3DShaderManager::resetShader(shader);
            ++drawn;
        }
    return drawn;
}
