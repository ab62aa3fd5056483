#pragma once
// The geometry of the map's water areas, rebuilt every frame: standing water as a fan of quads from
// the polygon's first point, each quad a grid of 1..50 x 1..50 cells (feather layers stacked on
// top), and rivers as a strip between the polygon's two banks with texture coordinates flowing from
// the start index. Vertex format 0x252 (44 bytes); 16-bit indices.
//
// Sound forms: `FeatherWater` is clamped to 0..16 layers (negative still draws no standing water);
// lit colours are clamped to 0..255 per channel; rivers with fewer than 4 points, a start index
// outside the points or a first width of 0 are skipped; long rivers come in batches whose indices
// stay within 16 bits.
//
// Display-only. Units: world units; the phase is the water's animation phase.

#include <array>
#include <cstdint>
#include <vector>

class GlobalData;
class PolygonTrigger;
struct WaterTransparencySetting;

namespace WaterAreas {

inline constexpr uint32_t VERTEX_FORMAT = 0x252; // position, normal, diffuse, two coordinate pairs
inline constexpr int32_t MAX_CELLS = 50;
inline constexpr int32_t MAX_FEATHER_LAYERS = 16;
inline constexpr int32_t MAX_RIVER_PAIRS = 10922; // 6 indices a pair stay within 65,535

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
    float u2, v2;
};
static_assert(sizeof(Vertex) == 44);

struct Corner {
    float x, y, z;
    bool operator==(const Corner&) const = default;
};
using Quad = std::array<Corner, 4>; // C0..C3

// The quads of a standing-water polygon: (P[i+2], P[i+1], P[i], P0) for i = 1, 3, 5, ... while
// i < n - 1; P[i+1] stands for a missing P[i+2]. Empty below 3 points.
std::vector<Quad> standingWaterQuads(const PolygonTrigger& polygon);
// Cells along C0-C1 (nU) and C1-C2 (nV): the opposite sides' summed lengths / 80, clamped to 1..50.
void standingWaterCells(const Quad& quad, int32_t& nU, int32_t& nV);
// Two triangles a cell, rows of nU + 1 vertices.
std::vector<uint16_t> standingWaterIndices(int32_t nU, int32_t nV);
// Layers drawn for `FeatherWater`: 0 draws once (no feathering), 1..16 layers, -1 for none.
int32_t featherLayers(int32_t featherWater);
// The quads drawn for one quad and a layer count: once for 0, else `layers` times with C0 (only
// that corner) 4 / layers higher after each; none for a negative count.
std::vector<Quad> featherStack(const Quad& quad, int32_t layers);
// Alpha of each layer for a layer count (1: 255, 2: 200, 3: 140, 4: 110, 5: 80, else 0).
uint32_t featherAlpha(int32_t layers);
// The water's colour 0x00RRGGBB: lit by the terrain's current lights when StandingWaterColor is
// exactly white (scaled by the time-of-day diffuse colour, whose blue byte scales red and red byte
// blue), else StandingWaterColor (black standing for white).
uint32_t areaColour(const WaterTransparencySetting& setting, const GlobalData* global, uint32_t diffuse);
// The (nU + 1) x (nV + 1) vertices of one quad; `layers` 0 for the plain look, else the feather
// layer count (colour's alpha replaced by featherAlpha, heights rippled).
std::vector<Vertex> standingWaterVertices(const Quad& quad, int32_t nU, int32_t nV, uint32_t colourRgb, uint32_t alpha,
                                          int32_t layers, float phase);

// One river draw: pairs of bank vertices (A, B) and two triangles a quad.
struct RiverBatch {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};
// The river's batches; empty when the river draws nothing.
std::vector<RiverBatch> riverGeometry(const PolygonTrigger& river, uint32_t colourArgb, float phase);

} // namespace WaterAreas
