#pragma once
// Intersection and overlap tests between segments, boxes, spheres and triangles.
// Sweeps and rays report into a CollisionResult and only replace a nearer hit.

#include "Renderer/BaseLib/Boxes.h"
#include "Renderer/BaseLib/LineSeg.h"

// Plane n . p = distance against the segment start..end: false when parallel; otherwise the fraction
// where the line meets the plane, true when it lies within 0..1.
bool intersectPlaneSegment(const Vector3& normal, float distance, const Vector3& start, const Vector3& end,
                           float& fraction);
// Normalised (p2 - p1) x (p3 - p1); left unnormalised (zero) when its length is 0.
Vector3 triangleNormal(const Vector3& p1, const Vector3& p2, const Vector3& p3);
// Sphere enclosing every point (count >= 1; an empty set gives a zero sphere).
SphereClass boundingSphereOfPoints(const Vector3* points, int count);

// Segment against a box. Starting inside sets StartBad and answers true. Otherwise a hit whose
// fraction is below result.Fraction replaces fraction and face normal, and the contact point
// start + fraction (end - start) when asked.
bool Collision_Ray_AABox(const LineSegmentClass& segment, const AxisBoxClass& box, CollisionResult& result);
bool Collision_Ray_OBBox(const LineSegmentClass& segment, const OrientedBoxClass& box, CollisionResult& result);
// 1 when the segment lies outside the box, 2 when inside, 8 when crossing its surface.
int Collision_Test_AABox_Segment(const Vector3& center, const Vector3& extent, const LineSegmentClass& segment);

// True when the volumes overlap (touching counts).
bool Collision_Overlap_AABox_AABox(const AxisBoxClass& a, const AxisBoxClass& b);
bool Collision_Overlap_AABox_OBBox(const AxisBoxClass& a, const OrientedBoxClass& b);
bool Collision_Overlap_OBBox_AABox(const OrientedBoxClass& a, const AxisBoxClass& b);
bool Collision_Overlap_OBBox_OBBox(const OrientedBoxClass& a, const OrientedBoxClass& b);

// Box moving by `move` against a static box. Overlap at the start: StartBad, fraction 0, true.
// Otherwise a hit within the move below result.Fraction replaces fraction and normal.
bool Collision_Sweep_AABox_AABox(const AxisBoxClass& box, const Vector3& move, const AxisBoxClass& other,
                                 CollisionResult& result);
