#pragma once
// Clipping a segment against an axis-aligned rectangle of integer points (edges belong to it), the
// inside tests of a point against a rectangle and a polygon, and scaling a rectangle about its
// centre.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

// Writes the part of the segment p1-p2 that lies in `region` to out1-out2 and returns true; false
// when no part of it lies in the region (the outputs are then unspecified).
bool clipLineToRegion(const ICoord2D& p1, const ICoord2D& p2, ICoord2D& out1, ICoord2D& out2, const IRegion2D& region);

// Whether (x, y) of `point` lies inside the polygon of `count` corners (x, y of each; z is ignored):
// the segment from the point to the far point (1,000,000, 1,000,000) crosses an odd number of its
// edges (corner i to corner i + 1, the last to the first). An edge parallel to that segment crosses
// nothing; a crossing at either end of an edge or of the segment counts.
bool pointInPolygon(const Coord3D& point, const Coord3D* corners, int count);

// Whether low.x <= x <= high.x and low.y <= y <= high.y (edges included).
bool pointInRegion(const Coord2D& point, const Coord2D& low, const Coord2D& high);

// Grows (factor > 1) or shrinks the rectangle about its centre: each side moves out by
// (high - low) × (factor - 1) / 2 on its axis.
void scaleRegionAboutCentre(Coord2D& low, Coord2D& high, float factor);
