#pragma once
// Convex polygon clipping against a plane (Sutherland-Hodgman, one plane per pass).

#include "BaseLib/Frustum.h"
#include "BaseLib/SimpleVec.h"
#include "BaseLib/Vector3.h"

// The polygon's points in order; an edge joins each point to the next and the last to the first.
using ClipPolygonClass = SimpleDynVecClass<Vector3>;

// Writes into `out` the part of `in` where N . p <= D: the points on that side in order, and where
// an edge crosses the plane, the crossing point. Fewer than 3 input points give an empty output.
// `out` is emptied first and must not be `in`.
void Clip_Polygon_To_Plane(const ClipPolygonClass& in, const PlaneClass& plane, ClipPolygonClass& out);

// The vector form: this polygon clipped into `out`.
template <>
void SimpleDynVecClass<Vector3>::Clip_To_Plane(const PlaneClass& plane, SimpleDynVecClass<Vector3>& out) const;
