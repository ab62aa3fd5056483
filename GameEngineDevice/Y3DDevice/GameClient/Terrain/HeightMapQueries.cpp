// The ground queries of the terrain render object: heights and line of sight from the logic height
// field, display-only cliff bits, the ray cast, the camera's ground box and static vertex light.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameClient/TerrainVisual.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"

#include <algorithm>
#include <cmath>

namespace {

// World units per cell side and per height step: a stored height byte of 16 stands at 16 * 0.625 =
// 10 units, and the highest byte, 255, at 159.375.
constexpr float CELL = 10.0f;
constexpr float SCALE = 0.625f;

bool finite(const Vector3& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// Cell index of a coordinate already bounded by the search box.
int32_t floorCell(float v)
{
    // floor, not a plain cast, because casts round toward zero: a coordinate of -5 lies in cell
    // -1, while a cast of -0.5 would give cell 0.
    return static_cast<int32_t>(std::floor(v / CELL));
}
int32_t ceilCell(float v)
{
    return static_cast<int32_t>(std::ceil(v / CELL));
}

struct Box {
    Vector3 lo;
    Vector3 hi;
};

// The part of p0 + t (p1 - p0), t in 0..1, inside the box; false when none.
bool clipToBox(const Vector3& p0, const Vector3& p1, const Box& box, float& enter, float& exit)
{
    // The interval starts as the whole segment, so nothing before p0 or past p1 can count. Each
    // axis then narrows it to the part between its two planes.
    enter = 0.0f;
    exit = 1.0f;
    const float start[3] = {p0.X, p0.Y, p0.Z};
    const float delta[3] = {p1.X - p0.X, p1.Y - p0.Y, p1.Z - p0.Z};
    const float lo[3] = {box.lo.X, box.lo.Y, box.lo.Z};
    const float hi[3] = {box.hi.X, box.hi.Y, box.hi.Z};
    for (int axis = 0; axis < 3; ++axis) {
        // A segment parallel to this pair of planes has no crossing to compute, and dividing by
        // the zero delta would give infinity or NaN. It either lies between the planes for its
        // whole length or misses the box.
        if (delta[axis] == 0.0f) {
            if (start[axis] < lo[axis] || start[axis] > hi[axis])
                return false;
            continue;
        }
        float a = (lo[axis] - start[axis]) / delta[axis];
        float b = (hi[axis] - start[axis]) / delta[axis];
        // A negative delta meets the high plane first. From 50 with delta -100 and planes at 0 and
        // 20, a is 0.5 and b is 0.3, so they swap to enter at 0.3 and leave at 0.5.
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        exit = std::min(exit, b);
        // Equality passes, so a segment that touches the box in a single point still counts as
        // inside.
        if (enter > exit)
            return false;
    }
    return true;
}

// World cells count from the map origin inside the border and may be negative. Add the border size
// to get array indices.
struct CellRange {
    int32_t x0, x1, y0, y1; // world cells, inclusive
};

// World position of the height sample at array index (i, j). Index border maps to coordinate 0, so
// samples in the border get negative coordinates. Both indices must lie inside the map.
Vector3 corner(const WorldHeightMap& map, int32_t i, int32_t j)
{
    const int32_t border = map.getBorderSize();
    return Vector3(static_cast<float>(i - border) * CELL, static_cast<float>(j - border) * CELL,
                   static_cast<float>(map.getHeight(i, j)) * SCALE);
}

// The triangles of array cells [i0, i1] x [j0, j1], rows then columns; the first hit ends it.
bool testCells(const WorldHeightMap& map, const LineSegmentClass& ray, CollisionResult& result, int32_t i0, int32_t i1,
               int32_t j0, int32_t j1)
{
    // Callers may pass ranges that hang over the map. The upper limit is extent - 2 because each
    // cell also reads the samples at i + 1 and j + 1: a map 100 samples wide has cells 0 to 98.
    i0 = std::max(i0, 0);
    j0 = std::max(j0, 0);
    i1 = std::min(i1, map.getXExtent() - 2);
    j1 = std::min(j1, map.getYExtent() - 2);
    for (int32_t j = j0; j <= j1; ++j)
        for (int32_t i = i0; i <= i1; ++i) {
            const Vector3 p00 = corner(map, i, j);
            const Vector3 p10 = corner(map, i + 1, j);
            const Vector3 p01 = corner(map, i, j + 1);
            const Vector3 p11 = corner(map, i + 1, j + 1);
            // Each cell is split along the diagonal from p00 to p11, and both triangles are wound
            // counter-clockwise seen from above. startsUnderGround uses the same split, so change
            // the two together or the ray and the start test will disagree about the surface.
            TriClass lower{Vector3(), {p00, p10, p11}};
            lower.Compute_Normal();
            if (ray.Intersect_Triangle(lower, result))
                return true;
            TriClass upper{Vector3(), {p11, p01, p00}};
            upper.Compute_Normal();
            if (ray.Intersect_Triangle(upper, result))
                return true;
        }
    return false;
}

} // namespace

// Picks the logic height field when the terrain visual has one and otherwise falls back to
// boundMap, so callers must still expect null.
const WorldHeightMap* BaseHeightMapRenderObjClass::heightMap() const
{
    if (TheTerrainVisual != nullptr)
        if (const WorldHeightMap* logic = TheTerrainVisual->getLogicHeightMap())
            return logic;
    return boundMap();
}

// Hands out m_map while the visual's current logic map is the very object m_map was bound to,
// compared by pointer. After the logic map is replaced this returns null until the binding is
// renewed. Without a terrain visual there is nothing to compare, and m_map is returned as it is.
const WorldHeightMap* BaseHeightMapRenderObjClass::boundMap() const
{
    if (m_map == nullptr || TheTerrainVisual == nullptr)
        return m_map;
    return TheTerrainVisual->getLogicHeightMap() == m_heightSource ? m_map : nullptr;
}

float BaseHeightMapRenderObjClass::heightAndNormalAt(float x, float y, Coord3D* normal) const
{
    // The leading :: is needed here and in the next three methods: without it, name lookup would
    // stop at the member of the same name.
    return ::heightAndNormalAt(heightMap(), x, y, normal);
}

float BaseHeightMapRenderObjClass::maxCornerHeightAt(float x, float y) const
{
    return ::maxCornerHeightAt(heightMap(), x, y);
}

bool BaseHeightMapRenderObjClass::isLineOfSightClear(const Coord3D& from, const Coord3D& to) const
{
    return ::isLineOfSightClear(heightMap(), from, to);
}

bool BaseHeightMapRenderObjClass::mapCliffStateAt(float x, float y) const
{
    return ::mapCliffStateAt(heightMap(), x, y);
}

// Reads the bits stored by updateCliffCells, unlike mapCliffStateAt, which asks the height field.
// Cells are array indices with the border included, and anything outside the map is no cliff.
bool BaseHeightMapRenderObjClass::isCliffCell(int32_t cellX, int32_t cellY) const
{
    if (m_map == nullptr || cellX < 0 || cellY < 0 || cellX >= m_map->getXExtent() || cellY >= m_map->getYExtent())
        return false;
    const std::size_t index = static_cast<std::size_t>(cellY) * static_cast<std::size_t>(m_map->getXExtent()) +
                              static_cast<std::size_t>(cellX);
    // The size test covers the time before the first update, when the bit array is still shorter
    // than the map.
    return index < m_cliffCells.size() && m_cliffCells[index];
}

// Recomputes the cliff bit of array cells x0 to x1 - 1 and y0 to y1 - 1; without partial the four
// bounds are ignored and the whole map is done. A cell looks at its neighbours at +1, so after a
// height change at (x, y) the range must also take in x - 1 and y - 1.
void BaseHeightMapRenderObjClass::updateCliffCells(bool partial, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    if (boundMap() == nullptr)
        return;
    const int32_t width = m_map->getXExtent();
    const int32_t height = m_map->getYExtent();
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A new map size drops all old bits. If that happens on a partial update, cells outside the
    // range read as no cliff until they are updated themselves.
    if (m_cliffCells.size() != cells)
        m_cliffCells.assign(cells, false);
    if (!partial) {
        x0 = 0;
        y0 = 0;
        x1 = width;
        y1 = height;
    }
    // Clamping to the extents keeps the indices valid and turns a range wholly off the map into an
    // empty loop.
    x0 = std::clamp(x0, 0, width);
    x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height);
    y1 = std::clamp(y1, 0, height);
    // The angle in degrees becomes a slope, rise over run. At 45 degrees the threshold is 1: 17
    // height steps along a cell side give 10.625 / 10 and make a cliff, 15 steps give 9.375 / 10
    // and do not.
    const float threshold = std::tan(m_cliffAngle * PI / 180.0f);
    // Samples past the edge count as height 0, so cells of the last column and row are also
    // measured against a drop to zero.
    const auto h = [this, width, height](int32_t x, int32_t y) {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : static_cast<float>(m_map->getHeight(x, y));
    };
    // Right, diagonal and upper neighbour, each with its horizontal distance. A steep step to the
    // left or below is found when that neighbour looks back at this cell.
    static constexpr int32_t dx[3] = {1, 1, 0};
    static constexpr int32_t dy[3] = {0, 1, 1};
    static constexpr float distance[3] = {10.0f, 14.142136f, 10.0f};
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            bool cliff = false;
            for (int k = 0; k < 3 && !cliff; ++k)
                cliff = std::fabs(h(x + dx[k], y + dy[k]) - h(x, y)) * SCALE / distance[k] > threshold;
            m_cliffCells[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                cliff;
        }
}

// Tells whether a world point lies below the terrain surface, interpolated on the triangles that
// testCells uses. Points outside the map and points exactly on the ground are not under it.
bool startsUnderGround(const WorldHeightMap& map, const Vector3& start)
{
    // The limit keeps the casts below in range: 1e7 / 10 is a million cells, well within int32_t.
    // Casting NaN or a huge float to an integer would be undefined.
    if (!finite(start) || std::fabs(start.X) > 1.0e7f || std::fabs(start.Y) > 1.0e7f)
        return false;
    const float cx = std::floor(start.X / CELL);
    const float cy = std::floor(start.Y / CELL);
    const int32_t i = map.getBorderSize() + static_cast<int32_t>(cx);
    const int32_t j = map.getBorderSize() + static_cast<int32_t>(cy);
    if (i < 0 || j < 0 || i > map.getXExtent() - 2 || j > map.getYExtent() - 2)
        return false;
    const float fx = start.X / CELL - cx;
    const float fy = start.Y / CELL - cy;
    const auto h = [&](int32_t a, int32_t b) { return static_cast<float>(map.getHeight(i + a, j + b)); };
    // fy <= fx selects the triangle with corner (1, 0), otherwise the one with corner (0, 1). With
    // heights 0 at (0,0), 16 at (1,0) and 32 at (1,1), the point fx 0.5, fy 0.25 gives 16 + 16 *
    // 0.25 + 0.5 * -16 = 12 steps, or 7.5 units.
    const float ground = fy <= fx ? (h(1, 0) + (h(1, 1) - h(1, 0)) * fy + (1.0f - fx) * (h(0, 0) - h(1, 0))) * SCALE
                                  : (h(0, 1) + (h(0, 0) - h(0, 1)) * (1.0f - fy) + fx * (h(1, 1) - h(0, 1))) * SCALE;
    return start.Z < ground;
}

// Finds the first terrain triangle the ray hits in scan order. It narrows the ray to a small block
// of cells in up to three passes, then tests the triangles there. The result and the collided
// object are filled in on a hit; a start below the ground sets StartBad and reports no hit.
bool BaseHeightMapRenderObjClass::Cast_Ray(RayCollisionQuery& query)
{
    const WorldHeightMap* map = heightMap();
    if (map == nullptr || query.Result == nullptr || map->getXExtent() < 2 || map->getYExtent() < 2)
        return false;
    const Vector3 p0 = query.Ray.Get_P0();
    const Vector3 p1 = query.Ray.Get_P1();
    if (!finite(p0) || !finite(p1))
        return false;
    if (startsUnderGround(*map, p0)) {
        query.Result->StartBad = true;
        return false;
    }
    const int32_t border = map->getBorderSize();
    const int32_t width = map->getXExtent();
    const int32_t height = map->getYExtent();
    // The first box is generous: 64 cells beyond the border on each side, and 10 units below and
    // above the possible heights 0 to 159.375. Clipping to it also bounds the coordinates before
    // they are cast to cells.
    Box box{Vector3(-static_cast<float>(border + 64) * CELL, -static_cast<float>(border + 64) * CELL, -10.0f),
            Vector3(static_cast<float>(width + border + 64) * CELL, static_cast<float>(height + border + 64) * CELL,
                    169.375f)};
    CellRange cells{};
    const Vector3 delta = p1 - p0;
    // Each pass clips the ray, takes the cells under what is left, and shrinks the box to the
    // heights found there. A lower height range shortens a slanting ray, which then covers fewer
    // cells on the next pass.
    for (int pass = 0; pass < 3; ++pass) {
        float enter = 0.0f;
        float exit = 1.0f;
        if (!clipToBox(p0, p1, box, enter, exit)) {
            // Missing the first box means the ray does not come near the terrain. A miss in a
            // later pass just stops the narrowing, and the cells of the pass before are still
            // tested.
            if (pass == 0)
                return false;
            break;
        }
        const Vector3 a = p0 + delta * enter;
        const Vector3 b = p0 + delta * exit;
        cells = {floorCell(std::min(a.X, b.X)), ceilCell(std::max(a.X, b.X)), floorCell(std::min(a.Y, b.Y)),
                 ceilCell(std::max(a.Y, b.Y))};
        uint8_t low = 255;
        uint8_t high = 0;
        // A range off the map collapses onto an edge row or column, so the loop reads at least one
        // sample and low and high do not keep their starting values.
        const int32_t i0 = std::clamp(cells.x0 + border, 0, width - 1);
        const int32_t i1 = std::clamp(cells.x1 + border, 0, width - 1);
        const int32_t j0 = std::clamp(cells.y0 + border, 0, height - 1);
        const int32_t j1 = std::clamp(cells.y1 + border, 0, height - 1);
        for (int32_t j = j0; j <= j1; ++j)
            for (int32_t i = i0; i <= i1; ++i) {
                low = std::min(low, map->getHeight(i, j));
                high = std::max(high, map->getHeight(i, j));
            }
        // One cell and one height step of slack on each side keep rounding from cutting off a hit
        // and give flat ground some thickness: with every sample at 16 the box spans 9.375 to
        // 10.625.
        box = {Vector3(static_cast<float>(cells.x0 - 1) * CELL, static_cast<float>(cells.y0 - 1) * CELL,
                       (static_cast<float>(low) - 1.0f) * SCALE),
               Vector3(static_cast<float>(cells.x1 + 1) * CELL, static_cast<float>(cells.y1 + 1) * CELL,
                       (static_cast<float>(high) + 1.0f) * SCALE)};
    }
    CollisionResult& result = *query.Result;
    result.ComputeContactPoint = true;
    // The block is tried with one extra cell around it and, if that misses, with three. testCells
    // trims both ranges to the map.
    for (const int32_t margin : {1, 3})
        if (testCells(*map, query.Ray, result, cells.x0 + border - margin, cells.x1 + border + margin,
                      cells.y0 + border - margin, cells.y1 + border + margin)) {
            result.SurfaceType = TERRAIN_SURFACE_TYPE;
            query.CollidedRenderObj = this;
            return true;
        }
    return false;
}

// Bounds the part of the view that can show terrain. Each of the four side edges, from near corner
// i to far corner i + 4, is cut where it falls to the lowest ground, and the box encloses the
// resulting eight points. A null box is accepted, and the return value is true in every case.
bool BaseHeightMapRenderObjClass::cameraTerrainBox(CameraClass& camera, AxisBoxClass* box) const
{
    const FrustumClass& frustum = camera.Get_Frustum();
    Vector3 points[8];
    for (int i = 0; i < 8; ++i)
        points[i] = frustum.Corners[i];
    const float ground = m_minHeight;
    for (int i = 0; i < 4; ++i) {
        const Vector3& nearPoint = points[i];
        Vector3& farPoint = points[i + 4];
        const float dz = farPoint.Z - nearPoint.Z;
        // A level edge never crosses the ground plane and would divide by zero, so its far corner
        // stays.
        if (dz == 0.0f)
            continue;
        // With the near corner at height 100, the far one at -300 and ground at 0, t is -100 /
        // -400 = 0.25 and the far corner moves to a quarter of the edge. A t outside 0 to 1 means
        // no crossing, and the corner is kept.
        const float t = (ground - nearPoint.Z) / dz;
        if (t >= 0.0f && t <= 1.0f)
            farPoint = nearPoint + (farPoint - nearPoint) * t;
    }
    Vector3 lo = points[0];
    Vector3 hi = points[0];
    for (const Vector3& p : points) {
        lo = Vector3(std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z));
        hi = Vector3(std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z));
    }
    if (box != nullptr) {
        box->Center = (lo + hi) * 0.5f;
        box->Extent = (hi - lo) * 0.5f;
    }
    return true;
}

// Adds up ambient light, scene lights and global lights at one vertex and packs the sum with alpha
// in the top byte, then red, green and blue. The normal must have unit length. A null lights or
// lightDirections leaves out that group.
uint32_t BaseHeightMapRenderObjClass::shadeVertex(const Vector3& vertex, const Vector3* lightDirections,
                                                  const Vector3& normal, SceneIterator* lights, uint8_t alpha)
{
    const GlobalData* global = TheWritableGlobalData;
    Vector3 colour(0.0f, 0.0f, 0.0f);
    if (global != nullptr) {
        const RGBColor& ambient = global->currentTerrainLighting[0].ambient;
        colour = Vector3(ambient.red, ambient.green, ambient.blue);
    }
    if (lights != nullptr)
        for (lights->First(); !lights->Is_Done(); lights->Next()) {
            RenderObjClass* item = lights->Current_Item();
            // The class id check is what makes the static_cast below valid, since the iterator can
            // yield other render objects.
            if (item == nullptr || item->Get_Class_Id() != RenderObjClass::CLASS_ID_LIGHT)
                continue;
            const auto* light = static_cast<const LightClass*>(item);
            float strength = 1.0f;
            Vector3 direction;
            if (light->Get_Type() == LightClass::DIRECTIONAL) {
                direction = light->Get_Transform().Get_Z_Vector();
            } else {
                float start = 0.0f;
                float end = 0.0f;
                light->Get_Far_Attenuation_Range(start, end);
                const Vector3 position = light->Get_Transform().Get_Translation();
                direction = vertex - position;
                const float d = direction.Length();
                // !(d < end) also rejects a NaN distance. Skipping lights with end <= start keeps
                // the divisor of the falloff positive.
                if (std::fabs(direction.X) > end || std::fabs(direction.Y) > end || !(d < end) || start < 0.1f ||
                    end <= start)
                    continue;
                // Full strength up to start, then a linear fall to zero at end: with a range of 50
                // to 100, a distance of 75 gives 0.5.
                strength = std::clamp(1.0f - (d - start) / (end - start), 0.0f, 1.0f);
            }
            const float length = direction.Length();
            // A vertex exactly at the light has no direction; the zero vector then gives no
            // diffuse share, only the light's ambient.
            const Vector3 unit = length > 0.0f ? direction / length : direction;
            // direction runs from the light to the surface, so a lit face has a negative dot
            // product and needs the minus sign. The global directions below are used with the
            // opposite sense and have none.
            const float facing = std::clamp(-Vector3::Dot_Product(unit, normal) * strength, 0.0f, 1.0f);
            colour += light->Get_Diffuse() * facing + light->Get_Ambient() * strength;
        }
    if (global != nullptr && lightDirections != nullptr) {
        const int32_t count = std::clamp(global->numberGlobalLights, 0, MAX_GLOBAL_LIGHTS);
        for (int32_t i = 0; i < count; ++i) {
            const float facing = std::clamp(Vector3::Dot_Product(lightDirections[i], normal), 0.0f, 1.0f);
            const RGBColor& diffuse = global->currentTerrainLighting[i].diffuse;
            colour += Vector3(diffuse.red, diffuse.green, diffuse.blue) * facing;
        }
    }
    // Sums above 1 saturate instead of spilling into the next channel. The cast truncates, so 0.5
    // becomes 127.
    const auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return (static_cast<uint32_t>(alpha) << 24) | (byte(colour.X) << 16) | (byte(colour.Y) << 8) | byte(colour.Z);
}

// directions must have room for MAX_GLOBAL_LIGHTS entries. Without global data they stay zero,
// which adds no light in shadeVertex.
void BaseHeightMapRenderObjClass::globalLightDirections(Vector3* directions)
{
    for (int i = 0; i < MAX_GLOBAL_LIGHTS; ++i)
        directions[i] = Vector3(0.0f, 0.0f, 0.0f);
    if (TheWritableGlobalData != nullptr)
        for (int i = 0; i < MAX_GLOBAL_LIGHTS; ++i) {
            const Coord3D& p = TheWritableGlobalData->currentTerrainLighting[i].lightPos;
            directions[i] = Vector3(-p.x, -p.y, -p.z);
        }
}

// Takes array indices. The height is clamped to the map edge but the position is not, so a corner
// past the edge is lit at its own place with the edge's height.
uint32_t BaseHeightMapRenderObjClass::litCorner(const WorldHeightMap& map, int32_t cellX, int32_t cellY,
                                                const Vector3* directions, SceneIterator* lights, uint8_t alpha)
{
    const int32_t width = map.getXExtent();
    const int32_t height = map.getYExtent();
    const float z =
        static_cast<float>(map.getHeight(std::clamp(cellX, 0, width - 1), std::clamp(cellY, 0, height - 1))) * SCALE;
    const int32_t border = map.getBorderSize();
    const Vector3 vertex(static_cast<float>(cellX - border) * CELL, static_cast<float>(cellY - border) * CELL, z);
    return shadeVertex(vertex, directions, cornerNormal(map, cellX, cellY), lights, alpha);
}

Vector3 BaseHeightMapRenderObjClass::cornerNormal(const WorldHeightMap& map, int32_t cellX, int32_t cellY)
{
    const int32_t width = map.getXExtent();
    const int32_t height = map.getYExtent();
    const auto h = [&map, width, height](int32_t x, int32_t y) {
        return static_cast<float>(map.getHeight(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1))) * SCALE;
    };
    const float dx = h(cellX + 1, cellY) - h(cellX - 1, cellY);
    const float dy = h(cellX, cellY + 1) - h(cellX, cellY - 1);
    // The cross product of the steps (20, 0, dx) and (0, 20, dy) between the neighbours on either
    // side. A rise of 20 along x gives (-400, 0, 400), a normal leaning 45 degrees away from the
    // slope. The constant 400 keeps the vector from having zero length.
    Vector3 normal(-20.0f * dx, -20.0f * dy, 400.0f);
    normal.Normalize();
    return normal;
}

uint32_t BaseHeightMapRenderObjClass::litColourAt(int32_t cellX, int32_t cellY) const
{
    const WorldHeightMap* map = heightMap();
    if (map == nullptr || map->getXExtent() <= 0 || map->getYExtent() <= 0)
        return 0;
    cellX = std::clamp(cellX, 0, map->getXExtent() - 1);
    cellY = std::clamp(cellY, 0, map->getYExtent() - 1);
    Vector3 directions[MAX_GLOBAL_LIGHTS];
    globalLightDirections(directions);
    SceneIterator* lights = nullptr;
    auto* rtsScene = dynamic_cast<RTS3DScene*>(scene);
    if (rtsScene != nullptr)
        lights = rtsScene->createLightIterator();
    const uint32_t colour = litCorner(*map, cellX, cellY, directions, lights, 255);
    // The iterator comes from the scene and must go back to it after use. Without an RTS3DScene
    // there is none, and the corner gets just ambient and global light.
    if (lights != nullptr)
        rtsScene->destroyLightIterator(lights);
    return colour;
}
