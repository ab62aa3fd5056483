#pragma once
// Triangles of indexed meshes: three 16-bit vertex indices.

#include <cstdint>

struct Vector3i16 {
    uint16_t I = 0;
    uint16_t J = 0;
    uint16_t K = 0;

    uint16_t& operator[](int i) { return (&I)[i]; }
    const uint16_t& operator[](int i) const { return (&I)[i]; }
};
