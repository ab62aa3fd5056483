#pragma once
// What the line drawers share: their vertex (camera- or world-space position, A8R8G8B8 colour, one
// texture-coordinate pair) and the draw of an indexed triangle list from the shared dynamic buffers,
// sorted or at once.

#include <cstdint>

#include "BaseLib/Boxes.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"

class ShaderClass;
class TextureClass;

// Fields of the shader word the point and line drawers adjust or test.
namespace LineShaderBits {
inline constexpr uint32_t GRADIENT = 7u << 10;
inline constexpr uint32_t DST_BLEND = 7u << 5;
inline constexpr uint32_t SRC_BLEND = 3u << 14;
// A default colour component counts as full when above this.
inline constexpr float FULL_COMPONENT = 0.9961f;
} // namespace LineShaderBits

struct LineVertex {
    Vector3 position;
    uint32_t colour;
    float u;
    float v;
};

// Each component clamped to 0..1, times 255, truncated, packed A8R8G8B8.
uint32_t Pack_Line_Colour(const Vector4& colour);

// Makes vertex material preset 0, the shader word and the stage-0 texture current.
void Apply_Line_State(const ShaderClass& shader, TextureClass* texture);

// Copies the vertices and the indices (16-bit, relative to the first vertex) into dynamic ranges
// (the sorting ones when sorted), binds both and draws the triangles: queued in the sorting renderer
// with the sphere when sorted, else at once. False when the ranges could not be had (nothing drawn).
bool Draw_Line_Triangles(const LineVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                         uint32_t triangleCount, bool sorted, const SphereClass& sphere);
