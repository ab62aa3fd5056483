// The terrain's lighting modes and dynamic lights.
//
// GPU mode: the vertex colours are white with the blend alpha; the render core lights the terrain
// per pixel from the light record and the dynamic lights near the window. CPU mode: the vertex
// colours carry the static light and every frame the cells touched by dynamic lights are
// re-coloured from the blocks' CPU copies (which keep the static colours, so every frame starts
// from the static light and a light that moved away leaves no trace).
//
// Cell ranges of a light are (p - r) / 10 .. (p + r) / 10 + 1 in cells relative to the border,
// half-open; a switched-off light keeps its last range for one more frame so its cells are
// re-coloured once without it.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainUnits.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <cmath>

namespace {

using TerrainUnits::CELL_UNITS;
using TerrainUnits::positiveModulo;
using TerrainUnits::ROW_VERTICES;
using TerrainUnits::saturatingInt;
// Point lights with a smaller inner radius light nothing.
constexpr float MIN_INNER_RADIUS = 0.1f;

// Both ranges are half-open, so ranges that only share an edge do not overlap: a light range 8 to
// 13 misses a window that starts at 13.
bool overlaps(const Y3DDynamicLight::CellRange& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return !(r.x0 >= x1 || r.y0 >= y1 || x0 >= r.x1 || y0 >= r.y1);
}

void copy3(float* out, const Vector3& v)
{
    out[0] = v.X;
    out[1] = v.Y;
    out[2] = v.Z;
}

// Blue ends in slot 2 and red in slot 0, the reverse of the byte order of the atlas images.
void copy3(float* out, const RGBColor& c)
{
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
}

// The inner radius is the start of the far attenuation range, the distance up to which a point
// light shines at full strength. The near range is not consulted.
float innerRadius(const LightClass& light)
{
    float start = 0.0f;
    float end = 0.0f;
    light.Get_Far_Attenuation_Range(start, end);
    return start;
}

// The outer radius is the end of the far attenuation range; the falloff reaches zero there, and
// the cell ranges are built from it.
float outerRadius(const LightClass& light)
{
    float start = 0.0f;
    float end = 0.0f;
    light.Get_Far_Attenuation_Range(start, end);
    return end;
}

// One point or directional entry of the render core's light lists (false: the light gives none).
bool lightEntry(const LightClass& light, const Vector3& directionToGround, TerrainLightRecord& entry)
{
    // The caller's entry is reset even when the light then gives none, so a reused array slot
    // holds nothing from an earlier light.
    entry = TerrainLightRecord{};
    if (light.Get_Type() == LightClass::DIRECTIONAL) {
        // A directional light has no place, so the position slot carries its direction instead,
        // negated so that it points from the ground to the light.
        copy3(entry.position, -directionToGround);
        entry.directional = 1.0f;
    } else {
        // The caller must not count an entry for which this answers false. Directional lights skip
        // the test, as their radii play no part.
        if (innerRadius(light) < MIN_INNER_RADIUS)
            return false;
        copy3(entry.position, light.Get_Transform().Get_Translation());
        entry.directional = 0.0f;
        entry.attenuation[0] = innerRadius(light);
        entry.attenuation[1] = outerRadius(light);
    }
    copy3(entry.colour1, light.Get_Diffuse());
    copy3(entry.colour2, light.Get_Ambient());
    return true;
}

// The colour of `vertex` with the lights added; `normalOf` gives the vertex normal, asked at most
// once and only when some light reaches the vertex. A vertex no light reaches keeps its colour.
template <typename NormalOf>
void addLightColour(TerrainVertex& out, const TerrainVertex& vertex, const NormalOf& normalOf,
                    Y3DDynamicLight* const* lights, int32_t count)
{
    bool reached = false;
    Vector3 normal;
    // The channels are unpacked as red, green, blue from the 16, 8 and 0 bit positions; alpha
    // stays out of the sum and is put back unchanged at the end.
    float colour[3] = {static_cast<float>((vertex.diffuse >> 16) & 0xFFu) / 255.0f,
                       static_cast<float>((vertex.diffuse >> 8) & 0xFFu) / 255.0f,
                       static_cast<float>(vertex.diffuse & 0xFFu) / 255.0f};
    for (int32_t n = 0; n < count; ++n) {
        const Y3DDynamicLight& light = *lights[n];
        if (!light.isEnabled())
            continue;
        Vector3 l;
        float a = 1.0f;
        if (light.Get_Type() == LightClass::DIRECTIONAL) {
            l = light.Get_Spot_Direction();
        } else {
            const Vector3 v = Vector3(vertex.x, vertex.y, vertex.z) - light.Get_Transform().Get_Translation();
            const float inner = innerRadius(light);
            const float outer = outerRadius(light);
            // The squared distance is compared first, so most far vertices need no square root.
            // Writing the test as a negated less-than also rejects a NaN distance.
            if (inner < MIN_INNER_RADIUS || !(Vector3::Dot_Product(v, v) < outer * outer))
                continue;
            const float dist = v.Length();
            // Rounding in the square root can bring a vertex that passed the squared test up to
            // the outer radius, so the length is tested again.
            if (!(dist < outer))
                continue;
            // The strength falls in a straight line from 1 at the inner radius to 0 at the outer
            // one: with radii 10 and 30, a vertex 20 away gets 1 - 10 / 20 = 0.5. Nearer than 10
            // the term exceeds 1 and the clamp holds it there.
            a = std::clamp(1.0f - (dist - inner) / (outer - inner), 0.0f, 1.0f);
            // A vertex exactly at the light has no direction. The zero vector avoids a division by
            // zero; such a vertex gets the ambient part in full and no diffuse part.
            l = dist > 0.0f ? v * (1.0f / dist) : Vector3(0.0f, 0.0f, 0.0f);
        }
        if (!reached) {
            normal = normalOf();
            reached = true;
        }
        // l runs from the light to the vertex, so the dot product with the normal is negative on a
        // surface that faces the light, hence the sign change. Surfaces turned away clamp to 0 and
        // receive ambient only.
        const float k = std::clamp(-Vector3::Dot_Product(l, normal) * a, 0.0f, 1.0f);
        const Vector3& diffuse = light.Get_Diffuse();
        const Vector3& ambient = light.Get_Ambient();
        colour[0] += k * diffuse.X + a * ambient.X;
        colour[1] += k * diffuse.Y + a * ambient.Y;
        colour[2] += k * diffuse.Z + a * ambient.Z;
    }
    if (!reached) {
        out.diffuse = vertex.diffuse;
        return;
    }
    // The sum of several lights can pass 1, so each channel is clamped before it is packed;
    // otherwise it would spill into its neighbour. The conversion truncates: 0.5 becomes 127.
    uint32_t channels[3];
    for (int32_t c = 0; c < 3; ++c)
        channels[c] = static_cast<uint32_t>(std::clamp(colour[c], 0.0f, 1.0f) * 255.0f);
    out.diffuse = (vertex.diffuse & 0xFF000000u) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
}

} // namespace

// Fills m_lightRecord with the ambient colour, the global directional lights and the scene's
// static lights. The answer says whether the GPU can do the whole static lighting; on false the
// record may be only partly filled. It is rebuilt from empty on each call, so nothing carries over
// from the frame before.
bool HeightMapRenderObjClass::gatherTerrainLights()
{
    const GlobalData* global = TheWritableGlobalData;
    m_lightRecord = TerrainLightSet{};
    int32_t globalCount = 0;
    if (global != nullptr) {
        copy3(m_lightRecord.ambient, global->currentTerrainLighting[0].ambient);
        // The clamp keeps the loop inside the record's arrays. The unclamped number is tested
        // again below, so a surplus of global lights selects the CPU path instead of dropping
        // some.
        globalCount = std::clamp(global->numberGlobalLights, 0, static_cast<int32_t>(TERRAIN_DIRECTIONAL_LIGHTS));
        for (int32_t i = 0; i < globalCount; ++i) {
            const Coord3D& p = global->currentTerrainLighting[i].lightPos;
            // lightPos is negated to give the direction in which the light travels, the opposite
            // of what lightEntry stores for a directional light.
            m_lightRecord.directions[i][0] = -p.x;
            m_lightRecord.directions[i][1] = -p.y;
            m_lightRecord.directions[i][2] = -p.z;
            copy3(m_lightRecord.colours[i], global->currentTerrainLighting[i].diffuse);
        }
    }
    m_lightRecord.directionalCount = globalCount;
    m_lightRecord.pointCount = 0;
    if ((global != nullptr && global->cpuTerrainLights) || !RenderDevice::Has_Device() ||
        (global != nullptr && global->numberGlobalLights > static_cast<int32_t>(TERRAIN_DIRECTIONAL_LIGHTS)))
        return false;
    auto* rtsScene = dynamic_cast<RTS3DScene*>(Peek_Scene());
    // Without a scene of this type there are no static lights to collect, and the global lights
    // alone always fit.
    if (rtsScene == nullptr)
        return true;
    SceneIterator* lights = rtsScene->createLightIterator();
    if (lights == nullptr)
        return true;
    bool fits = true;
    for (lights->First(); !lights->Is_Done(); lights->Next()) {
        RenderObjClass* item = lights->Current_Item();
        if (item == nullptr || item->Get_Class_Id() != RenderObjClass::CLASS_ID_LIGHT)
            continue;
        const auto& light = *static_cast<const LightClass*>(item);
        // A static light's direction is the Z axis of its transform. It is normalised on a local
        // copy, so a scaled transform does not change the brightness.
        Vector3 direction = light.Get_Transform().Get_Z_Vector();
        direction.Normalize();
        TerrainLightRecord entry{};
        if (!lightEntry(light, direction, entry))
            continue;
        // The limit is tested after lightEntry, so a light that gives no entry never causes the
        // fallback. The first usable light beyond the limit ends the search with false.
        if (m_lightRecord.pointCount >= static_cast<int32_t>(TERRAIN_POINT_LIGHTS)) {
            fits = false;
            break;
        }
        m_lightRecord.points[m_lightRecord.pointCount++] = entry;
    }
    // The loop leaves by break rather than by return, so the iterator is given back when the
    // lights do not fit as well.
    rtsScene->destroyLightIterator(lights);
    return fits;
}

// Runs once a frame: chooses the lighting mode, brings the cell range of each dynamic light up to
// date, collects those that touch the draw window, then hands them to the render device or
// re-colours the blocks they reach. Range and previous range together cover both the cells a light
// has reached and those it has just left.
void HeightMapRenderObjClass::On_Frame_Update()
{
    auto* rtsScene = dynamic_cast<RTS3DScene*>(Peek_Scene());
    WorldHeightMap* map = m_map;
    m_collected.clear();
    if (rtsScene == nullptr || map == nullptr)
        return;
    const GlobalData* global = TheWritableGlobalData;
    // This is decided apart from the static lighting below. With too many static lights the vertex
    // colours take over the static part while the dynamic lights still go to the GPU.
    m_gpuPointLights = !(global != nullptr && global->cpuTerrainLights) && RenderDevice::Has_Device();
    m_gpuTerrainLightingWanted = gatherTerrainLights();
    // The vertex colours differ between the two modes (white or lit), so a change of mode needs
    // all blocks written again.
    if (m_gpuTerrainLightingWanted != m_gpuTerrainLighting)
        m_needFullUpdate = true;

    // The window is expressed relative to the border, the same frame as the light ranges; x1 and
    // y1 are exclusive.
    const int32_t border = map->getBorderSize();
    const int32_t wx0 = map->getDrawOriginX() - border;
    const int32_t wx1 = wx0 + m_drawWidth;
    const int32_t wy0 = map->getDrawOriginY() - border;
    const int32_t wy1 = wy0 + m_drawHeight;
    for (RefMultiListIterator<RenderObjClass> it(rtsScene->dynamicLightList()); !it.Is_Done(); it.Next()) {
        auto* light = static_cast<Y3DDynamicLight*>(it.Peek_Obj());
        light->terrainTouchesWindow = false;
        const bool enabled = light->isEnabled();
        if (enabled) {
            // The last range is saved before the new one is worked out below. For a light that was
            // off there is none worth keeping, and the previous range is set to the new one
            // further down.
            if (light->terrainWasEnabled)
                light->terrainPreviousRange = light->terrainRange;
        } else {
            // Off now and off last frame: its cells have already been re-coloured without it, so
            // there is nothing left to do.
            if (!light->terrainWasEnabled) {
                light->terrainWasEnabled = false;
                continue;
            }
            light->terrainPreviousRange = light->terrainRange;
        }
        const Vector3 p = light->Get_Transform().Get_Translation();
        const float r = outerRadius(*light);
        // A light placed or sized out of all reason (not finite) lights nothing.
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(r)) {
            light->terrainWasEnabled = enabled;
            continue;
        }
        // With 10 units to a cell, a light at 100 with radius 20 gets 80 / 10 = 8 to 120 / 10 + 1
        // = 13, that is cells 8 to 12.
        light->terrainRange = {saturatingInt((p.X - r) / CELL_UNITS), saturatingInt((p.Y - r) / CELL_UNITS),
                               saturatingInt((p.X + r) / CELL_UNITS + 1.0f),
                               saturatingInt((p.Y + r) / CELL_UNITS + 1.0f)};
        if (!light->terrainWasEnabled)
            light->terrainPreviousRange = light->terrainRange;
        if (overlaps(light->terrainRange, wx0, wy0, wx1, wy1) ||
            overlaps(light->terrainPreviousRange, wx0, wy0, wx1, wy1)) {
            light->terrainTouchesWindow = true;
            m_collected.push_back(light);
            if (static_cast<int32_t>(m_collected.size()) == MAX_FRAME_LIGHTS)
                break;
        }
        light->terrainWasEnabled = enabled;
    }

    if (m_gpuPointLights) {
        // The array cannot overflow, because collecting stops at MAX_FRAME_LIGHTS.
        TerrainLightRecord entries[MAX_FRAME_LIGHTS];
        uint32_t count = 0;
        for (Y3DDynamicLight* light : m_collected) {
            // A light that has just been switched off is still collected for the CPU path; here it
            // must be left out or it would shine one frame longer.
            if (!light->isEnabled())
                continue;
            // The count moves on only when an entry was made, so the next light overwrites a
            // refused one.
            if (lightEntry(*light, light->Get_Spot_Direction(), entries[count]))
                ++count;
        }
        RenderDevice::Set_Terrain_Lights(entries, count);
        return;
    }
    if (m_collected.empty() || m_blockCount == 0)
        return;
    // The ring has one cell fewer than the window has vertices per axis. At least 1 is kept
    // because both figures serve as divisors of the modulo.
    const int32_t rows = std::max(1, m_drawHeight - 1);
    const int32_t columns = std::max(1, m_drawWidth - 1);
    const int32_t startX = map->getDrawOriginX();
    const int32_t startY = map->getDrawOriginY();
    // Whether a band [t, u) of border-relative lines is needed on one axis; t >= u holds the seam.
    const auto needed = [this](int32_t t, int32_t u, bool vertical) {
        for (const Y3DDynamicLight* light : m_collected)
            for (const Y3DDynamicLight::CellRange* range : {&light->terrainRange, &light->terrainPreviousRange}) {
                const int32_t lo = vertical ? range->y0 : range->x0;
                const int32_t hi = vertical ? range->y1 : range->x1;
                // An ordinary band is needed unless the range ends at or before t or starts at or
                // after u.
                if (t < u) {
                    if (!(lo >= u || t >= hi))
                        return true;
                } else if (!(u < lo && hi < t)) {
                    // A band with the seam covers t to the end of the window and its start up to
                    // u, so only a range wholly inside the gap between u and t can be skipped.
                    return true;
                }
            }
        return false;
    };
    for (int32_t i = 0; i < m_blocksY; ++i) {
        // Blocks keep their place in a ring while the window scrolls, so the ring offset turns a
        // block's lines into map lines. With 20 rows, offset 3 and blocks of 8, block 0 starts at
        // row -3 mod 20 = 17 and ends after row 4, giving t = 17 and u = 5: it holds the seam.
        const int32_t t = startY + positiveModulo(BLOCK_CELLS * i - m_ringOffsetY, rows) - border;
        const int32_t u = startY + positiveModulo(BLOCK_CELLS * i + BLOCK_CELLS - 1 - m_ringOffsetY, rows) - border + 1;
        if (!needed(t, u, true))
            continue;
        for (int32_t k = 0; k < m_blocksX; ++k) {
            const int32_t tx = startX + positiveModulo(BLOCK_CELLS * k - m_ringOffsetX, columns) - border;
            const int32_t ux =
                startX + positiveModulo(BLOCK_CELLS * k + BLOCK_CELLS - 1 - m_ringOffsetX, columns) - border + 1;
            if (!needed(tx, ux, false))
                continue;
            // The whole block is passed, so its corner serves both as the start of the range and
            // as the origin; relightBlock narrows the work to the touched rows and cells.
            relightBlock(i * m_blocksX + k, BLOCK_CELLS * k, BLOCK_CELLS * i, BLOCK_CELLS * k + BLOCK_CELLS,
                         BLOCK_CELLS * i + BLOCK_CELLS, BLOCK_CELLS * k, BLOCK_CELLS * i, m_collected.data(),
                         static_cast<int32_t>(m_collected.size()));
        }
    }
}

// Writes the diffuse colours of the touched cells among ring cells x0 to x1 and y0 to y1 of one
// block; left and top are the block's first ring column and row. It answers -1 for a missing map
// or a bad block number and 0 otherwise, also when nothing was touched or the buffer could not be
// locked.
int32_t HeightMapRenderObjClass::relightBlock(int32_t block, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                              int32_t left, int32_t top, Y3DDynamicLight* const* lights, int32_t count)
{
    const WorldHeightMap* map = m_map;
    if (m_blockCount == 0 || map == nullptr || block < 0 || block >= m_blockCount)
        return -1;
    if (y0 >= y1)
        return 0;
    const int32_t border = map->getBorderSize();
    const int32_t width = map->getXExtent();
    const int32_t height = map->getYExtent();
    const int32_t rows = std::max(1, m_drawHeight - 1);
    const int32_t columns = std::max(1, m_drawWidth - 1);
    // Window rows and columns beyond the drawn window hold no cells.
    y1 = std::min(y1, m_drawHeight - 1);
    x1 = std::min(x1, m_drawWidth - 1);
    // The test is deliberately wider than the half-open range by a cell on each side: a range 8 to
    // 13 takes rows 7 to 13. A null c tests the row alone.
    const auto touches = [lights, count](const int32_t* c, int32_t r) {
        for (int32_t n = 0; n < count; ++n)
            for (const Y3DDynamicLight::CellRange* range : {&lights[n]->terrainRange, &lights[n]->terrainPreviousRange})
                if (r + 1 >= range->y0 && range->y1 >= r && (c == nullptr || (*c + 1 >= range->x0 && range->x1 >= *c)))
                    return true;
        return false;
    };
    // These two must use the same ring arithmetic as the block bands in On_Frame_Update, or blocks
    // would be chosen by other cells than the ones lit here.
    const auto mapRow = [&](int32_t b) { return map->getDrawOriginY() + positiveModulo(b - m_ringOffsetY, rows); };
    const auto mapColumn = [&](int32_t a) {
        return map->getDrawOriginX() + positiveModulo(a - m_ringOffsetX, columns);
    };
    // One span from the first to the last touched row is locked. When the ring seam lies inside
    // the block, the span can enclose rows that no light touches; they are skipped below and keep
    // their contents.
    int32_t first = -1;
    int32_t end = -1;
    for (int32_t b = y0; b < y1; ++b)
        if (touches(nullptr, mapRow(b) - border)) {
            if (first < 0)
                first = b - top;
            end = b - top + 1;
        }
    if (first < 0)
        return 0;
    const TerrainVertex* copy = m_blockCopies[static_cast<std::size_t>(block)].data();
    VertexBufferLockClass lock(m_blockBuffers[static_cast<std::size_t>(block)],
                               static_cast<uint32_t>(ROW_VERTICES * first),
                               static_cast<uint32_t>(ROW_VERTICES * (end - first)));
    auto* locked = static_cast<TerrainVertex*>(lock.Get_Data());
    // On a failed lock the colours simply stay as they are.
    if (locked == nullptr)
        return 0;
    // Per row the lights whose ranges reach it, per cell those of them that reach the cell (with the
    // directional ones, which reach every cell): lights outside a cell's ranges add nothing to it.
    Y3DDynamicLight* rowLights[MAX_FRAME_LIGHTS];
    Y3DDynamicLight* cellLights[MAX_FRAME_LIGHTS];
    // This must not accept a row that touches refused: such a row could lie outside the locked
    // span, and the writes below would miss the buffer.
    const auto reaches = [](const Y3DDynamicLight& light, const int32_t* c, int32_t r) {
        for (const Y3DDynamicLight::CellRange* range : {&light.terrainRange, &light.terrainPreviousRange})
            if (r + 1 >= range->y0 && range->y1 >= r && (c == nullptr || (*c + 1 >= range->x0 && range->x1 >= *c)))
                return true;
        return false;
    };
    // The two light arrays hold MAX_FRAME_LIGHTS entries, so a longer list from a caller is cut
    // here.
    count = std::min(count, MAX_FRAME_LIGHTS);
    for (int32_t b = y0; b < y1; ++b) {
        const int32_t my = mapRow(b);
        const int32_t r = my - border;
        int32_t rowCount = 0;
        bool rowTouched = false;
        for (int32_t n = 0; n < count; ++n) {
            const bool reached = reaches(*lights[n], nullptr, r);
            rowTouched = rowTouched || reached;
            if (reached || lights[n]->Get_Type() == LightClass::DIRECTIONAL)
                rowLights[rowCount++] = lights[n];
        }
        // A directional light alone does not open a row; it only joins rows that some range
        // reaches.
        if (!rowTouched)
            rowCount = 0;
        if (rowCount == 0)
            continue;
        for (int32_t a = x0; a < x1; ++a) {
            const int32_t mx = mapColumn(a);
            const int32_t c = mx - border;
            bool touched = false;
            int32_t cellCount = 0;
            for (int32_t n = 0; n < rowCount; ++n) {
                const bool reached = reaches(*rowLights[n], &c, r);
                touched = touched || reached;
                if (reached || rowLights[n]->Get_Type() == LightClass::DIRECTIONAL)
                    cellLights[cellCount++] = rowLights[n];
            }
            if (!touched)
                continue;
            const int32_t cornerX[4] = {mx, mx + 1, mx + 1, mx};
            const int32_t cornerY[4] = {my, my, my + 1, my + 1};
            const bool flip = map->getFlipState(mx, my);
            // The index counts from the block's own corner, with four vertices to a cell, and is
            // the same in the CPU copy and in the vertex buffer.
            const int32_t cell = 4 * ((b - top) * BLOCK_CELLS + (a - left));
            for (int32_t k = 0; k < 4; ++k) {
                // A flipped cell stores its vertices starting from corner 1, so vertex 3 is corner
                // 0. The normal has to follow that order, while the position already comes from
                // the copy.
                const int32_t corner = flip ? (k + 1) % 4 : k;
                TerrainVertex out = copy[cell + k];
                addLightColour(
                    out, copy[cell + k],
                    [&] {
                        return cornerNormal(*map, std::min(cornerX[corner], width - 1),
                                            std::min(cornerY[corner], height - 1));
                    },
                    cellLights, cellCount);
                // Only the colour is written. The lock starts at row first, so that many rows are
                // taken off the index; this relies on ROW_VERTICES being 4 x BLOCK_CELLS.
                locked[cell + k - ROW_VERTICES * first].diffuse = out.diffuse;
            }
        }
    }
    return 0;
}

// Gives other code the same light sum with a normal it already has. The lights' cell ranges are
// not consulted, so the caller chooses which lights to pass.
void HeightMapRenderObjClass::addDynamicLightColour(TerrainVertex& out, const TerrainVertex& vertex,
                                                    const Vector3& normal, Y3DDynamicLight* const* lights,
                                                    int32_t count)
{
    addLightColour(
        out, vertex, [&normal] { return normal; }, lights, count);
}
