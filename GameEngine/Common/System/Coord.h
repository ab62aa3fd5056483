#pragma once
// Coordinates of the game layer.

// A point or vector of the game world: x and y across the map, z up; world units.
struct Coord3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    bool operator==(const Coord3D&) const = default;
};
