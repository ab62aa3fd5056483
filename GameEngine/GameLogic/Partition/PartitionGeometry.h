#pragma once
// The pair tests of the partition: whether two placed shapes (sphere, cylinder, box) overlap, and
// where. One table serves the contact pass, PartitionManager::geometriesCollide and the
// would-collide filter; they differ only in the vertical test run before it.
//
// Heights: a shape's top above its position is the sphere's radius or the cylinder's or box's
// height; its depth below the position is the sphere's radius and 0 for the others.
//
// Deterministic float arithmetic in a fixed order; logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/Geometry.h"

struct PlacedGeometry {
    Coord3D position{};
    GeometryInfo geometry;
    float angle = 0.0f;
};

struct CollisionContact {
    Coord3D location{};
    Coord3D normal{};
};

// A distance between the two shapes' centres, seen from above, beyond which no test below finds them
// touching: the sum of the radii for two round shapes; with a box, of each box's half diagonal and
// of each round shape's square (a box is tested against the square around a round shape), and a
// world unit more for the rounding of the corners' arithmetic.
float placedGeometriesReach(const GeometryInfo& a, const GeometryInfo& b);

// The pair table alone, A first. Shapes other than sphere, cylinder and box never match.
bool placedGeometriesTouch(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact);

// The contact pass's test: the two vertical spans (depth included) must overlap, then the table.
bool placedGeometriesCollideWithDepth(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact);

// The placement test: B's position no higher than A's top and A's no higher than B's top (depth
// ignored), then the table.
bool placedGeometriesCollide(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact);
