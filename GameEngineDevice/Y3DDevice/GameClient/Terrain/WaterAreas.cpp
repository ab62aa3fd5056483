/*
 * Turns map polygons into plain vertex and index lists for standing water and rivers, keeping no
 * state between calls. Standing water is built in steps: the polygon is cut into quads, a quad may
 * be repeated as feather layers, and its side lengths give the cell counts nU and nV. The index
 * and vertex builders must be given the same nU, because the indices assume rows of nU + 1
 * vertices. Rivers take a single call that pairs the two banks and returns finished batches. The
 * phase passed in drives the texture movement in both, and the ripple of feathered heights.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterAreas.h"

#include "BaseLib/FastMath.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/System/GameMath.h"

#include <algorithm>
#include <cmath>

namespace WaterAreas {
namespace {

float length3(const Corner& a, const Corner& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Corner cornerOf(const ICoord3D& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// The argument is the sum of two opposite sides, so dividing by 80 gives about one cell per 40
// units of average side. Sides of 100 and 150 sum to 250, and 250 / 80 = 3.125 is cut to 3 cells.
int32_t cellsFor(float sides)
{
    const float cells = std::clamp(sides / 80.0f, 1.0f, static_cast<float>(MAX_CELLS));
    // The clamp has already bounded infinities, so this catches NaN, whose cast to an integer
    // would be undefined.
    return std::isfinite(cells) ? static_cast<int32_t>(cells) : 1;
}

// Truncated toward zero into 0..255 (a non-finite value gives 0).
uint32_t channel(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, ends here as 0.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

} // namespace

// With 6 points the quads are (P3, P2, P1, P0) and (P5, P4, P3, P0); neighbours share the edge
// from P0 to P3.
std::vector<Quad> standingWaterQuads(const PolygonTrigger& polygon)
{
    std::vector<Quad> quads;
    const int32_t n = polygon.getNumPoints();
    if (n < 3)
        return quads;
    const Corner p0 = cornerOf(*polygon.getPoint(0));
    for (int32_t i = 1; i < n - 1; i += 2) {
        const Corner pi = cornerOf(*polygon.getPoint(i));
        const Corner pi1 = cornerOf(*polygon.getPoint(i + 1));
        // With an even number of points i + 2 always exists. With 5 points the last quad is (P4,
        // P4, P3, P0), a triangle whose C0-C1 side has no length.
        const Corner pi2 = i + 2 < n ? cornerOf(*polygon.getPoint(i + 2)) : pi1;
        quads.push_back({pi2, pi1, pi, p0});
    }
    return quads;
}

void standingWaterCells(const Quad& q, int32_t& nU, int32_t& nV)
{
    nU = cellsFor(length3(q[0], q[1]) + length3(q[3], q[2]));
    nV = cellsFor(length3(q[1], q[2]) + length3(q[0], q[3]));
}

std::vector<uint16_t> standingWaterIndices(int32_t nU, int32_t nV)
{
    std::vector<uint16_t> indices;
    indices.reserve(static_cast<std::size_t>(6 * nU * nV));
    // Must match the row length of standingWaterVertices. With nU = 2 the stride is 3, so the
    // first cell has k = 0 and j = 3 and gives the triangles (0, 4, 3) and (0, 1, 4). At 50 x 50
    // cells there are 2,601 vertices, well within 16 bits.
    const int32_t stride = nU + 1;
    for (int32_t r = 0; r < nV; ++r)
        for (int32_t c = 0; c < nU; ++c) {
            const auto k = static_cast<uint16_t>(r * stride + c);
            const auto j = static_cast<uint16_t>((r + 1) * stride + c);
            for (const uint16_t index :
                 {k, static_cast<uint16_t>(j + 1), j, k, static_cast<uint16_t>(k + 1), static_cast<uint16_t>(j + 1)})
                indices.push_back(index);
        }
    return indices;
}

int32_t featherLayers(int32_t featherWater)
{
    return featherWater < 0 ? -1 : std::min(featherWater, MAX_FEATHER_LAYERS);
}

std::vector<Quad> featherStack(const Quad& quad, int32_t layers)
{
    if (layers < 0)
        return {};
    if (layers == 0)
        return {quad};
    std::vector<Quad> stack;
    Quad layer = quad;
    for (int32_t i = 0; i < layers; ++i) {
        // Stored before it is raised, so the first layer keeps the quad's own height. Four layers
        // have C0 at +0, +1, +2 and +3.
        stack.push_back(layer);
        layer[0].z += 4.0f / static_cast<float>(layers);
    }
    return stack;
}

uint32_t featherAlpha(int32_t layers)
{
    switch (layers) {
    case 1: return 255;
    case 2: return 200;
    case 3: return 140;
    case 4: return 110;
    case 5: return 80;
    default: return 0;
    }
}

uint32_t areaColour(const WaterTransparencySetting& setting, const GlobalData* global, uint32_t diffuse)
{
    const RGBColor& c = setting.standingWaterColor;
    // Exact white acts as a marker for "use the lights"; a colour even slightly off white is
    // returned unlit by the last line.
    if (c.red == 1.0f && c.green == 1.0f && c.blue == 1.0f) {
        RGBColor light{};
        // Without global data the light stays zero and the lit colour comes out black.
        if (global != nullptr) {
            light = global->currentTerrainLighting[0].ambient;
            // Keeps the loop inside the light array whatever count the data holds.
            const int32_t count = std::clamp(global->numberGlobalLights, 0, static_cast<int32_t>(MAX_GLOBAL_LIGHTS));
            for (int32_t i = 0; i < count; ++i) {
                const TerrainLighting& l = global->currentTerrainLighting[i];
                // A light counts when its vector points downwards, weighted by how steeply. With z
                // = -0.5 and a red of 0.8 it adds 0.4; a level or rising one adds nothing.
                if (l.lightPos.z < 0.0f) {
                    light.red += -l.lightPos.z * l.diffuse.red;
                    light.green += -l.lightPos.z * l.diffuse.green;
                    light.blue += -l.lightPos.z * l.diffuse.blue;
                }
            }
        }
        // light · (byte / 255) · 255.
        const auto scale = [](float value, uint32_t byte) { return value * static_cast<float>(byte); };
        // The low byte scales red. With a light of 1 in each channel, a diffuse of 0xFF8040 gives
        // 0x4080FF.
        const uint32_t r = channel(scale(light.red, diffuse & 0xFFu));
        const uint32_t g = channel(scale(light.green, (diffuse >> 8) & 0xFFu));
        const uint32_t b = channel(scale(light.blue, (diffuse >> 16) & 0xFFu));
        return r << 16 | g << 8 | b;
    }
    if (c.red == 0.0f && c.green == 0.0f && c.blue == 0.0f)
        return 0xFFFFFFu;
    return channel(c.red * 255.0f) << 16 | channel(c.green * 255.0f) << 8 | channel(c.blue * 255.0f);
}

std::vector<Vertex> standingWaterVertices(const Quad& q, int32_t nU, int32_t nV, uint32_t colourRgb, uint32_t alpha,
                                          int32_t layers, float phase)
{
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<std::size_t>((nU + 1) * (nV + 1)));
    // A feathered quad ignores the alpha passed in; 0 layers uses its low byte.
    const uint32_t a = layers > 0 ? featherAlpha(layers) : (alpha & 0xFFu);
    const uint32_t colour = a << 24 | (colourRgb & 0xFFFFFFu);
    const float t = phase;
    for (int32_t r = 0; r <= nV; ++r) {
        // Both nU and nV must be at least 1 here and below, which standingWaterCells ensures.
        const float n = static_cast<float>(r) / static_cast<float>(nV);
        for (int32_t c = 0; c <= nU; ++c) {
            const float v = static_cast<float>(c) / static_cast<float>(nU);
            const auto blend = [&](float Corner::*axis) {
                const float c0 = q[0].*axis, c1 = q[1].*axis, c2 = q[2].*axis, c3 = q[3].*axis;
                // Bilinear blend of the corners: v runs from C0 to C1 and n from C0 to C3. At v =
                // n = 1 the terms cancel to exactly C2.
                return c0 + v * (c1 - c0) + n * (c3 - c0) + v * n * ((c2 - c1) - (c3 - c0));
            };
            Vertex out{};
            out.x = blend(&Corner::x);
            out.y = blend(&Corner::y);
            out.z = blend(&Corner::z);
            out.nz = 1.0f;
            out.diffuse = colour;
            if (layers > 0) {
                // Runs from -1 to 0, so the ripple lowers the surface by up to one unit and never
                // lifts it above the quad.
                const float ripple = (std::sin(25.0f * t + out.x * PI / 40.0f) - 1.0f) / 2.0f;
                out.z += ripple;
                out.u = out.x / 150.0f + 0.02f * std::cos(11.0f * t) * ripple;
                out.v = out.y / 150.0f + 0.02f * std::cos(5.0f * t) * ripple;
            } else {
                // The plain look leaves the height flat and sways just the texture. Coordinates
                // come from world positions, so the pattern carries on from one quad to the next.
                out.u = out.x / 150.0f + 0.02f * std::cos(11.0f * t) * Fast_Sin(25.0f * t + out.x * PI / 40.0f);
                out.v = out.y / 150.0f + 0.02f * std::cos(5.0f * t) * Fast_Sin(25.0f * t + out.y * PI / 40.0f);
            }
            out.u2 = out.x / 50.0f;
            out.v2 = (0.3f * out.x + out.y) / 50.0f;
            vertices.push_back(out);
        }
    }
    return vertices;
}

std::vector<RiverBatch> riverGeometry(const PolygonTrigger& river, uint32_t colourArgb, float phase)
{
    std::vector<RiverBatch> batches;
    const int32_t n = river.getNumPoints();
    const int32_t s = river.getRiverStart();
    // The last point cannot be the start, since the edge from s to s + 1 is the river's first
    // width.
    if (n < 4 || s < 0 || s >= n - 1)
        return batches;
    const auto point = [&](int32_t i) { return river.getPoint(std::min(i, n - 1)); };
    const auto planar = [](const ICoord3D* a, const ICoord3D* b) {
        const float dx = static_cast<float>(b->x - a->x), dy = static_cast<float>(b->y - a->y);
        return std::sqrt(dx * dx + dy * dy);
    };
    float total = 0.0f;
    for (int32_t j = 0; j + 1 < n; ++j)
        total += planar(point(j), point(j + 1));
    const float w0 = planar(point(s), point(s + 1));
    // The width is a divisor below; the negated test turns away NaN as well as 0.
    if (!(w0 > 0.0f))
        return batches;
    // Half the points form pairs, and q is the number of segments between them. At least 4 points
    // make q at least 1, so the division by q holds.
    const int32_t h = n / 2;
    const int32_t q = h - 1;
    // Texture advance per segment, measured in first widths. With 10 points, a total of 1000 and a
    // width of 100, it is (500 - 100) / 100 / 4 = 1.
    const float step = (total / 2.0f - w0) / w0 / static_cast<float>(q);
    const float t = phase;
    // Batches share their boundary pair, so the strip runs on unbroken.
    for (int32_t first = 0; first < q; first += MAX_RIVER_PAIRS - 1) {
        // A full batch has 10,922 pairs and 10,921 segments, thus 65,526 indices. The next one
        // starts at this batch's last pair.
        const int32_t last = std::min(first + MAX_RIVER_PAIRS - 1, q); // last pair index in this batch
        RiverBatch batch;
        for (int32_t m = first; m <= last; ++m) {
            const float p = static_cast<float>(m) * step;
            const float w = p - t + Fast_Sin(2.0f * PI * p - 3.0f * t) / 22.0f;
            const ICoord3D* a = river.getPoint((s + 1 + m) % n);
            // One bank walks up from s + 1 and the other down from s. With 8 points and s = 2 the
            // pairs are (3, 2), (4, 1), (5, 0) and (6, 7). Adding n is needed because the
            // remainder of a negative number is negative in C++.
            const ICoord3D* b = river.getPoint(((s - m) % n + n) % n);
            batch.vertices.push_back({static_cast<float>(a->x), static_cast<float>(a->y), static_cast<float>(a->z),
                                      0.0f, 0.0f, 1.0f, colourArgb, 0.5f, w, 1.0f, w});
            batch.vertices.push_back({static_cast<float>(b->x), static_cast<float>(b->y), static_cast<float>(b->z),
                                      0.0f, 0.0f, 1.0f, colourArgb, 0.0f, w, 0.0f, w});
        }
        for (int32_t k = 0; k < last - first; ++k) {
            // Indices count from the start of the batch, not of the river, which keeps them within
            // 16 bits.
            const auto a = static_cast<uint16_t>(2 * k);
            for (const uint16_t index : {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 3), a,
                                         static_cast<uint16_t>(a + 3), static_cast<uint16_t>(a + 2)})
                batch.indices.push_back(index);
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}

} // namespace WaterAreas
