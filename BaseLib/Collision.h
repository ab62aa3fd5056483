#pragma once
// Intersection and overlap tests between segments, boxes, spheres and triangles.
// Sweeps and rays report into a CollisionResult and replace only a nearer hit (the box-triangle
// sweeps also an equally near one).

#include "BaseLib/Boxes.h"
#include "BaseLib/LineSeg.h"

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
// Oriented-box pairs: `box` moves by `move`, `other` by `otherMove` (zero for a static box; only the
// relative motion counts). Same rules as the axis-aligned pair: overlap at the start (touching
// counts, as in the overlap tests) gives StartBad and fraction 0; otherwise a first contact within
// the move below result.Fraction replaces fraction and normal (unit, facing the moving box).
bool Collision_Sweep_AABox_OBBox(const AxisBoxClass& box, const Vector3& move, const OrientedBoxClass& other,
                                 const Vector3& otherMove, CollisionResult& result);
bool Collision_Sweep_OBBox_AABox(const OrientedBoxClass& box, const Vector3& move, const AxisBoxClass& other,
                                 const Vector3& otherMove, CollisionResult& result);
bool Collision_Sweep_OBBox_OBBox(const OrientedBoxClass& box, const Vector3& move, const OrientedBoxClass& other,
                                 const Vector3& otherMove, CollisionResult& result);

// Box moving by `move` against a static triangle (both faces solid). True when the result changed.
// A box that penetrates the triangle at the start (touching is not penetrating) gives fraction 0,
// StartBad and normal = triangle.N. Otherwise the first contact at fraction f replaces the result
// when f <= result.Fraction and f < 1; the normal (unit, facing the moving box) is replaced too when
// |f - old fraction| > 0.0001, or when the move runs more against the new normal than the old one,
// so among near-simultaneous hits the face that opposes the move most wins.
// The axis-aligned version never writes ContactPoint; the oriented one writes a point of the
// contact on the triangle when ComputeContactPoint is set.
bool Collision_Sweep_AABox_Triangle(const AxisBoxClass& box, const Vector3& move, const TriClass& triangle,
                                    CollisionResult& result);
bool Collision_Sweep_OBBox_Triangle(const OrientedBoxClass& box, const Vector3& move, const TriClass& triangle,
                                    CollisionResult& result);
// True when the oriented box and the triangle overlap (touching counts). The triangle's plane is
// taken from its corners; a degenerate triangle is tested as its segment or point.
bool Collision_Overlap_OBBox_Triangle(const OrientedBoxClass& box, const TriClass& triangle);
