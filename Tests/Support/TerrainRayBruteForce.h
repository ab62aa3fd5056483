#pragma once
// The terrain ray cast done the slow way: every triangle of the height field, rows then columns,
// each cell split into (P00, P10, P11) and (P11, P01, P00); the first triangle hit wins. The ray
// tests and the ray benchmark compare the terrain render object's cast with it.

#include "BaseLib/LineSeg.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"

namespace Tests {

inline bool bruteForceTerrainRay(const WorldHeightMap& map, const LineSegmentClass& ray, CollisionResult& result)
{
    const int32_t border = map.getBorderSize();
    const auto corner = [&](int32_t i, int32_t j) {
        return Vector3(static_cast<float>(i - border) * 10.0f, static_cast<float>(j - border) * 10.0f,
                       static_cast<float>(map.getHeight(i, j)) * 0.625f);
    };
    result.ComputeContactPoint = true;
    for (int32_t j = 0; j + 1 < map.getYExtent(); ++j)
        for (int32_t i = 0; i + 1 < map.getXExtent(); ++i) {
            TriClass lower{Vector3(), {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)}};
            lower.Compute_Normal();
            if (ray.Intersect_Triangle(lower, result))
                return true;
            TriClass upper{Vector3(), {corner(i + 1, j + 1), corner(i, j + 1), corner(i, j)}};
            upper.Compute_Normal();
            if (ray.Intersect_Triangle(upper, result))
                return true;
        }
    return false;
}

} // namespace Tests
