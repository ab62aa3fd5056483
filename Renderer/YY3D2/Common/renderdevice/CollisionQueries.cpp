/*
 * Computes the bounds of a box sweep: an oriented box is first reduced to its half extents along
 * the world axes, then both kinds share one calculation.
 */
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"

#include <algorithm>
#include <cmath>

namespace {

void Sweep_Bounds(const Vector3& center, const Vector3& extent, const Vector3& move, Vector3& min, Vector3& max)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Ordering the two ends handles moves in either direction: centre 2, extent 1 and move -5
        // give ends 2 and -3, hence bounds -4..3.
        const float start = center[axis];
        const float end = center[axis] + move[axis];
        min[axis] = std::min(start, end) - extent[axis];
        max[axis] = std::max(start, end) + extent[axis];
    }
}

} // namespace

Vector3 Oriented_Box_World_Extent(const OrientedBoxClass& box)
{
    Vector3 extent;
    // Absolute values make every box axis widen the extent, whichever way it points.
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(box.Basis[i][0]) * box.Extent.X + std::fabs(box.Basis[i][1]) * box.Extent.Y +
                    std::fabs(box.Basis[i][2]) * box.Extent.Z;
    return extent;
}

void AABoxCollisionTestClass::Compute_Sweep_Bounds()
{
    Sweep_Bounds(Box.Center, Box.Extent, Move, SweepMin, SweepMax);
}

void OBBoxCollisionTestClass::Compute_Sweep_Bounds()
{
    Sweep_Bounds(Box.Center, Oriented_Box_World_Extent(Box), Move, SweepMin, SweepMax);
}
