/*
 * Answers terrain questions from the height map's grid: height and normal at a point, the highest
 * corner of a cell, the cliff state, and whether terrain blocks a line. World positions are
 * clamped, divided by the cell size and shifted by the border to give grid indices. The functions
 * keep no state, and each has a fixed answer for a null map.
 */
#include "GameEngine/Common/Map/HeightFieldQueries.h"

#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/System/GameMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float SCALE = WorldHeightMap::HEIGHT_SCALE;

// Rounds down, so a position just below 0 falls in the cell before the border offset, not in the
// same cell as 0.
int32_t cellOf(const WorldHeightMap& map, float v)
{
    return map.getBorderSize() + static_cast<int32_t>(std::floor(v / WorldHeightMap::CELL_SIZE));
}

// Cell coordinates computed from a float far outside the map would overflow an int: clamp first.
// A NaN (a position loaded from a damaged save), which no comparison bounds, counts as 0.
float clampCoordinate(float v)
{
    return std::isnan(v) ? 0.0f : std::clamp(v, -1.0e7f, 1.0e7f);
}

// Reads i + 1 and j + 1 as well, so callers must keep both indices at most the extent minus 2.
float cornerMax(const WorldHeightMap& map, int32_t i, int32_t j)
{
    const uint8_t a = std::max(map.getHeight(i, j), map.getHeight(i + 1, j));
    const uint8_t b = std::max(map.getHeight(i, j + 1), map.getHeight(i + 1, j + 1));
    return static_cast<float>(std::max(a, b)) * SCALE;
}

} // namespace

float heightAndNormalAt(const WorldHeightMap* map, float x, float y, Coord3D* normal)
{
    // Set before the early returns, so a missing map or a point near the edge still yields an
    // upright normal.
    if (normal != nullptr)
        *normal = {0.0f, 0.0f, 1.0f};
    if (map == nullptr || map->getXExtent() <= 0)
        return 0.0f;
    x = clampCoordinate(x);
    y = clampCoordinate(y);
    const float cellX = std::floor(x / WorldHeightMap::CELL_SIZE);
    const float cellY = std::floor(y / WorldHeightMap::CELL_SIZE);
    const float fx = x / WorldHeightMap::CELL_SIZE - cellX;
    const float fy = y / WorldHeightMap::CELL_SIZE - cellY;
    const int32_t i = map->getBorderSize() + static_cast<int32_t>(cellX);
    const int32_t j = map->getBorderSize() + static_cast<int32_t>(cellY);
    const int32_t width = map->getXExtent();
    const int32_t height = map->getYExtent();
    // The slopes below read from i - 1 to i + 2, so i must lie in 1..width - 3, and j likewise.
    // Outside that, the nearest grid height is returned without interpolation.
    if (i < 1 || i > width - 3 || j < 1 || j > height - 3) {
        const int32_t ci = std::clamp(i, 0, width - 1);
        const int32_t cj = std::clamp(j, 0, height - 1);
        return static_cast<float>(map->getHeight(ci, cj)) * SCALE;
    }
    const auto h = [&](int32_t a, int32_t b) { return static_cast<float>(map->getHeight(i + a, j + b)); };
    float result;
    // The cell is split into two triangles along the diagonal from (0,0) to (1,1), where both
    // formulas agree. With fx 0.75, fy 0.25 and heights 10 at (0,0), 20 at (1,0) and 40 at (1,1),
    // the result is 20 + 5 - 2.5 = 22.5 before scaling.
    if (fy <= fx)
        result = (h(1, 0) + (h(1, 1) - h(1, 0)) * fy + (1.0f - fx) * (h(0, 0) - h(1, 0))) * SCALE;
    else
        result = (h(0, 1) + (h(0, 0) - h(0, 1)) * (1.0f - fy) + fx * (h(1, 1) - h(0, 1))) * SCALE;
    if (normal != nullptr) {
        const float slopeA = (1.0f - fy) * ((1.0f - fx) * (h(1, 0) - h(-1, 0)) + fx * (h(2, 0) - h(0, 0))) +
                             fy * (fx * (h(2, 1) - h(0, 1)) + (1.0f - fx) * (h(2, 0) - h(0, 0)));
        const float slopeB = (1.0f - fy) * ((1.0f - fx) * (h(0, 1) - h(0, -1)) + fx * (h(0, 2) - h(0, 0))) +
                             fy * ((1.0f - fx) * (h(1, 1) - h(1, -1)) + fx * (h(1, 2) - h(1, 0)));
        // The constant z keeps the length above 0, so the division below is defined on flat ground
        // too.
        const Coord3D raw{-32.0f * slopeA, -32.0f * slopeB, 1024.0f};
        const float length = GameMath::sqrt(raw.x * raw.x + raw.y * raw.y + raw.z * raw.z);
        *normal = {raw.x / length, raw.y / length, raw.z / length};
    }
    return result;
}

float maxCornerHeightAt(const WorldHeightMap* map, float x, float y)
{
    if (map == nullptr || map->getXExtent() < 2 || map->getYExtent() < 2)
        return 0.0f;
    x = clampCoordinate(x);
    y = clampCoordinate(y);
    // The cast drops the fraction toward 0, so half a cell either side of 0 gives the same index,
    // unlike cellOf. The clamp leaves room for the i + 1 corner.
    const int32_t i = std::clamp(map->getBorderSize() - static_cast<int32_t>(x / -WorldHeightMap::CELL_SIZE), 0,
                                 map->getXExtent() - 2);
    const int32_t j = std::clamp(map->getBorderSize() - static_cast<int32_t>(y / -WorldHeightMap::CELL_SIZE), 0,
                                 map->getYExtent() - 2);
    return cornerMax(*map, i, j);
}

bool mapCliffStateAt(const WorldHeightMap* map, float x, float y)
{
    if (map == nullptr)
        return false;
    return map->getCliffState(cellOf(*map, clampCoordinate(x)), cellOf(*map, clampCoordinate(y)));
}

bool isLineOfSightClear(const WorldHeightMap* map, const Coord3D& from, const Coord3D& to)
{
    if (map == nullptr)
        return false;
    int32_t i = cellOf(*map, clampCoordinate(from.x));
    int32_t j = cellOf(*map, clampCoordinate(from.y));
    const int32_t toI = cellOf(*map, clampCoordinate(to.x));
    const int32_t toJ = cellOf(*map, clampCoordinate(to.y));
    // Also ensures that steps is at least 1 for the division below.
    if (i == toI && j == toJ)
        return true;
    const int32_t dx = std::abs(toI - i);
    const int32_t dy = std::abs(toJ - j);
    const int32_t stepI = toI > i ? 1 : -1;
    const int32_t stepJ = toJ > j ? 1 : -1;
    const int32_t steps = std::max(dx, dy);
    const int32_t minor = std::min(dx, dy);
    // Integer line stepping: the longer axis moves every time, the shorter when error drops below
    // 0. For dx 5 and dy 2, error starts at 2 and the short axis moves after the second and fourth
    // steps.
    int32_t error = steps / 2;
    float lineZ = from.z;
    const float deltaZ = (to.z - from.z) / static_cast<float>(steps);
    const float maxTerrain = static_cast<float>(map->getMaxHeight()) * SCALE;
    // Tests the starting cell but not the target cell, which is reached only as the loop ends.
    for (int32_t step = 0; step < steps; ++step) {
        // Leaving the grid ends the walk as clear, even at the first cell.
        if (i < 0 || j < 0 || i >= map->getXExtent() - 1 || j >= map->getYExtent() - 1)
            break;
        if (cornerMax(*map, i, j) > lineZ + 0.5f)
            return false;
        // A rising line at or above the map's maximum height cannot be blocked further on.
        if (deltaZ > 0.0f && lineZ >= maxTerrain)
            break;
        if (dx >= dy)
            i += stepI;
        else
            j += stepJ;
        error -= minor;
        if (error < 0) {
            if (dx >= dy)
                j += stepJ;
            else
                i += stepI;
            error += steps;
        }
        lineZ += deltaZ;
    }
    return true;
}
