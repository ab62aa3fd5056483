#pragma once
// What boxes, rings, spheres and 3D lines share when they draw: their vertex (position, normal,
// A8R8G8B8 colour, one texture-coordinate pair) in the dynamic vertex format, the draw of an indexed
// triangle list from the shared dynamic buffers, and the colour packing.

#include <cstdint>

#include "BaseLib/Boxes.h"
#include "BaseLib/Vector2.h"
#include "BaseLib/Vector3.h"

class ShaderClass;

// The render core's shared translucent word (alpha-blended, no depth write, culling) and its
// textured form.
inline constexpr uint32_t PRIMITIVE_TRANSLUCENT_WORD = 0x000884B3;
inline constexpr uint32_t PRIMITIVE_TEXTURED_WORD = 0x000984B3;

struct PrimitiveVertex {
    Vector3 position;
    Vector3 normal;
    uint32_t colour = 0;
    Vector2 uv;
};

// Each component times 255, truncated (no clamping: callers keep them in 0..1), packed A8R8G8B8.
uint32_t Pack_Primitive_Colour(float red, float green, float blue, float alpha);

// Translucent words (a destination blend other than zero, no alpha test) go through the sorting
// renderer; the others are drawn at once.
bool Is_Sorted_Primitive(const ShaderClass& shader);

// Writes the vertices (normals and texture coordinates only when asked; the rest of each vertex is
// zero) and the 16-bit triangle indices into dynamic ranges of the sorting buffers when sorted,
// else of the device buffers, binds both and draws: queued in the sorting renderer with the sphere
// when sorted, else at once. False when the ranges could not be had (nothing drawn).
bool Draw_Primitive_Triangles(const PrimitiveVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                              uint32_t triangleCount, bool normals, bool textured, bool sorted,
                              const SphereClass& sphere);
