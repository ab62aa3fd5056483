// The terrain object's shoreline tiles: the soft water edge. Tiles stay in the order of the
// rebuild's outer loop (rows when the map is at least as tall as wide, else columns); the index
// gives each row's (or column's) run and its range of the other coordinate, so the draw visits only
// visible keys and stops a key at the first tile past the window.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cstring>

namespace {

// World units between neighbouring height map points: the tile corners and the water height
// lookups both use it, so a corner two points past the border lies at 20.0.
constexpr float SHORE_CELL = 10.0f;
constexpr float SHORE_HEIGHT_SCALE = 0.625f;
constexpr uint32_t SHORE_STATE_COLOUR_WRITE = 168;
// Bit masks for the colour write state: 8 is the alpha channel alone, 7 is red, green and blue (1
// + 2 + 4) without alpha.
constexpr uint32_t SHORE_WRITE_ALPHA = 8;
constexpr uint32_t SHORE_WRITE_RGB = 7;

// With no global data yet the option counts as on. A transparent depth of 0 turns the edge off
// whatever the option says. The rebuild and the draw both ask here, so tiles left from an earlier
// setting are not drawn.
bool shoreSoftEdgeOn()
{
    return (TheWritableGlobalData == nullptr || TheWritableGlobalData->showSoftWaterEdge) &&
           WaterRenderObjClass::transparency().transparentWaterDepth != 0.0f;
}

// Takes map points, border included, not world positions. A point outside the map counts as height
// 0 instead of reading past the height data; a stored height of 16 gives 10.0.
float shoreGroundAt(const WorldHeightMap& map, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= map.getXExtent() || y >= map.getYExtent())
        return 0.0f;
    return static_cast<float>(map.getHeight(x, y)) * SHORE_HEIGHT_SCALE;
}

} // namespace

// The water depth at which a tile's depth coordinate reaches 1. A transparent depth of 2.5 with a
// minimum opacity of 0.5 gives 1.25. The product can be 0, which shorelineCellTest handles before
// it divides.
float BaseHeightMapRenderObjClass::shorelineDepthScale() const
{
    // The depth-based water mode (its own depth value) joins with the water's drawing work.
    const WaterTransparencySetting& water = WaterRenderObjClass::transparency();
    return water.transparentWaterDepth * water.minWaterOpacity;
}

// Decides whether the cell with its low corner at (x, y) needs a shoreline tile, and fills `tile`
// only when it does. Passing null for `tile` asks the question alone.
bool BaseHeightMapRenderObjClass::shorelineCellTest(int32_t x, int32_t y, int32_t border, const WorldHeightMap& map,
                                                    float depthScale, ShorelineTile* tile)
{
    // Corners run around the cell: 0 at (x, y), 1 at x + 1, 2 diagonally opposite, 3 at y + 1. The
    // two index patterns in drawShoreline depend on this order.
    const int32_t cx[4] = {x, x + 1, x + 1, x};
    const int32_t cy[4] = {y, y, y + 1, y + 1};
    float water[4];
    float ground[4];
    uint32_t bits = 0;
    bool allDeep = true;
    float product = 1.0f;
    for (int32_t k = 0; k < 4; ++k) {
        const float wx = static_cast<float>(cx[k] - border) * SHORE_CELL;
        const float wy = static_cast<float>(cy[k] - border) * SHORE_CELL;
        water[k] = WaterRenderObjClass::waterHeightAt(wx, wy);
        ground[k] = shoreGroundAt(map, cx[k], cy[k]);
        // One bit per corner under water. Water level with the ground counts as dry, because the
        // comparison is strict.
        if (water[k] > ground[k])
            bits |= 1u << k;
        if (water[k] - ground[k] < depthScale)
            allDeep = false;
        product *= water[k];
    }
    // Three kinds of cell get no tile: no corner under water, a product of the four water heights
    // that is not positive (one corner with water height 0 is enough), and all four corners under
    // water at full depth or more. A cell with four wet corners stays if just one of them is
    // shallower than depthScale.
    if (bits == 0 || product <= 0.0f || (bits == 15 && allDeep))
        return false;
    if (tile != nullptr) {
        // Packs x into the low and y into the high 16 bits: x 5, y 3 gives 196613. Readers mask
        // again after shifting y down, since the shift of a negative value would carry the sign
        // along.
        tile->cell = (x & 0xFFFF) | (y << 16);
        for (int32_t k = 0; k < 4; ++k) {
            tile->corners[k] = Vector3(static_cast<float>(cx[k] - border) * SHORE_CELL,
                                       static_cast<float>(cy[k] - border) * SHORE_CELL, ground[k]);
            // Depth as a fraction of the scale: water at 10.0 over ground at 9.375 with a scale of
            // 1.25 gives 0.5. A dry corner gets a negative value. The zero test keeps a minimum
            // opacity of 0 from causing a division by zero.
            tile->depth[k] = depthScale != 0.0f ? (water[k] - ground[k]) / depthScale : 0.0f;
        }
    }
    return true;
}

void BaseHeightMapRenderObjClass::addShorelineTile(int32_t x, int32_t y, int32_t border, const WorldHeightMap& map)
{
    ShorelineTile tile;
    if (!shorelineCellTest(x, y, border, map, shorelineDepthScale(), &tile))
        return;
    // Grows the storage by a fixed step before push_back would have to apply the vector's own
    // growth.
    if (m_shoreTiles.size() == m_shoreTiles.capacity())
        m_shoreTiles.reserve(m_shoreTiles.capacity() + SHORELINE_TILES_STEP);
    m_shoreTiles.push_back(tile);
}

// Replaces the tiles of the cells from (x0, y0) up to but not including (x1, y1), then indexes the
// whole list again. The rectangle may reach past the map; it is clamped here.
void BaseHeightMapRenderObjClass::rebuildShorelineTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                                        const WorldHeightMap& map)
{
    if (m_shoreTiles.capacity() < static_cast<std::size_t>(SHORELINE_TILES_START))
        m_shoreTiles.reserve(SHORELINE_TILES_START);
    const int32_t width = map.getXExtent();
    const int32_t height = map.getYExtent();
    const int32_t startX = std::max(x0, 0);
    // A cell needs the point at x + 1, so a map 100 points wide has cells 0 to 98 and the
    // exclusive end is 99.
    const int32_t endX = std::min(width - 1, x1);
    const int32_t startY = std::max(y0, 0);
    const int32_t endY = std::min(height - 1, y1);
    // Old tiles of the rectangle go first, otherwise a cell tested again would appear twice. This
    // also runs with the soft edge off, which then leaves the rectangle without tiles.
    std::erase_if(m_shoreTiles, [&](const ShorelineTile& tile) {
        const int32_t x = tile.cell & 0xFFFF;
        const int32_t y = (tile.cell >> 16) & 0xFFFF;
        return x >= startX && x < endX && y >= startY && y < endY;
    });
    if (shoreSoftEdgeOn()) {
        const int32_t border = map.getBorderSize();
        // The outer loop runs over the index key, so that tiles with the same key come out as one
        // run with the other coordinate rising. A square map goes by rows. The flag set after the
        // loops has to follow the same comparison.
        if (height >= width) {
            for (int32_t y = startY; y < endY; ++y)
                for (int32_t x = startX; x < endX; ++x)
                    addShorelineTile(x, y, border, map);
        } else {
            for (int32_t x = startX; x < endX; ++x)
                for (int32_t y = startY; y < endY; ++y)
                    addShorelineTile(x, y, border, map);
        }
    }
    m_shoreIndexByColumn = height < width;
    indexShorelineTiles();
}

void BaseHeightMapRenderObjClass::indexShorelineTiles()
{
    // Leaves the old index in place; drawShoreline returns on an empty list before it reads the
    // index.
    if (m_shoreTiles.empty())
        return;
    const WorldHeightMap* map = m_map;
    const int32_t width = map != nullptr ? map->getXExtent() : 0;
    const int32_t height = map != nullptr ? map->getYExtent() : 0;
    if (map != nullptr)
        m_shoreIndexByColumn = height < width;
    // Keys come from the tiles themselves, so an index without a bound map still covers them.
    int32_t largestKey = 0;
    const auto keyOf = [this](const ShorelineTile& t) {
        return m_shoreIndexByColumn ? (t.cell & 0xFFFF) : ((t.cell >> 16) & 0xFFFF);
    };
    const auto otherOf = [this](const ShorelineTile& t) {
        return m_shoreIndexByColumn ? ((t.cell >> 16) & 0xFFFF) : (t.cell & 0xFFFF);
    };
    for (const ShorelineTile& tile : m_shoreTiles)
        largestKey = std::max(largestKey, keyOf(tile));
    // Room for each row or column of cells, or up to the largest key found if that is more. The
    // index is never shrunk, so the fill below also has to clear entries left from a larger map.
    const auto entries =
        static_cast<std::size_t>(std::max({m_shoreIndexByColumn ? width - 1 : height - 1, largestKey + 1, 0}));
    if (m_shoreIndex.size() < entries)
        m_shoreIndex.resize(entries);
    std::fill(m_shoreIndex.begin(), m_shoreIndex.end(), ShorelineIndexEntry{});
    int32_t i = 0;
    const auto count = static_cast<int32_t>(m_shoreTiles.size());
    // Each pass takes one run of equal keys. Keys 4, 4, 4, 6 give entry 4 the first tile 0 and
    // count 3, and entry 6 the first tile 3 and count 1; the key range is then 4 to 6.
    while (i < count) {
        const int32_t key = keyOf(m_shoreTiles[static_cast<std::size_t>(i)]);
        ShorelineIndexEntry& entry = m_shoreIndex[static_cast<std::size_t>(key)];
        entry.firstTile = i;
        entry.minOther = static_cast<uint16_t>(otherOf(m_shoreTiles[static_cast<std::size_t>(i)]));
        int32_t largest = entry.minOther;
        int32_t j = i;
        while (j < count && keyOf(m_shoreTiles[static_cast<std::size_t>(j)]) == key) {
            largest = std::max(largest, otherOf(m_shoreTiles[static_cast<std::size_t>(j)]));
            ++j;
        }
        entry.tileCount = j - i;
        entry.maxOther = static_cast<uint16_t>(largest);
        i = j;
    }
    // Reads the range from the two ends of the list, which needs the tiles in key order. The draw
    // clamps its window to this range and so stays inside the index.
    m_shoreMinKey = keyOf(m_shoreTiles.front());
    m_shoreMaxKey = keyOf(m_shoreTiles.back());
}

// Writes the tiles in view into destination alpha, in as many dynamic buffer batches as they need.
// The counters are reset before the early returns, so a frame without a shoreline reports 0.
void BaseHeightMapRenderObjClass::drawShoreline(RenderInfoClass& info)
{
    (void)info;
    m_shoreTilesDrawn = 0;
    m_shoreBatches = 0;
    const WorldHeightMap* map = m_map;
    if (!shoreSoftEdgeOn() || m_shoreTiles.empty() || map == nullptr)
        return;
    const int32_t startX = map->getDrawOriginX();
    // Exclusive end in cells, one less than the points in view: origin 50, draw width 129 and
    // extent 200 give 178, so the last cell is 177.
    const int32_t endX = std::min(map->getXExtent(), startX + m_drawWidth) - 1;
    const int32_t startY = map->getDrawOriginY();
    const int32_t endY = std::min(map->getYExtent(), startY + m_drawHeight) - 1;
    const int32_t keyStart = std::max(m_shoreIndexByColumn ? startX : startY, m_shoreMinKey);
    const int32_t keyEnd = std::min(m_shoreIndexByColumn ? endX : endY, m_shoreMaxKey + 1);
    const int32_t otherStart = m_shoreIndexByColumn ? startY : startX;
    const int32_t otherEnd = m_shoreIndexByColumn ? endY : endX;
    if (keyStart >= keyEnd)
        return;

    RenderDevice::Set_Shader(ShaderClass(SHADER_SHORELINE));
    VertexMaterialClass* material = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    RenderDevice::Set_Material(material);
    if (material != nullptr)
        material->Release_Ref();
    RenderDevice::Set_Engine_Texture(0, m_shorelineAlphaTexture);
    RenderDevice::Set_World_Identity();
    // From here on only alpha is written and the colours already in the target stay. The early
    // returns all lie above this line, and the breaks out of the batch loop still reach the call
    // at the end that switches writing to RGB.
    RenderDevice::Set_Render_State(SHORE_STATE_COLOUR_WRITE, SHORE_WRITE_ALPHA);

    // These three variables live outside the batch loop so that a batch can resume in the middle
    // of a key where the previous one ran full.
    int32_t key = keyStart;
    int32_t tileIndex = -1; // the next tile of `key`; -1: start the key
    int32_t tileEnd = 0;
    bool done = false;
    while (!done) {
        DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, THREE_WAY_BLEND_VERTEX_FORMAT,
                                         SHORELINE_BATCH_VERTICES);
        DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, SHORELINE_BATCH_INDICES);
        if (!vertexRange.Is_Valid() || !indexRange.Is_Valid())
            break;
        int32_t vertexCount = 0;
        int32_t indexCount = 0;
        bool locked = true;
        {
            // The locks end with this inner scope, before the ranges are bound and drawn below.
            DynamicVBLockClass vertexLock(&vertexRange);
            DynamicIBLockClass indexLock(&indexRange);
            auto* vertices = reinterpret_cast<ThreeWayBlendVertex*>(vertexLock.Get_Formatted_Vertex_Array());
            uint16_t* indices = indexLock.Get_Index_Array();
            if (vertices == nullptr || indices == nullptr) {
                locked = false;
            } else {
                // Assumes this batch takes everything that is left; only running full sets it back
                // to false.
                done = true;
                for (; key < keyEnd; ++key, tileIndex = -1) {
                    const ShorelineIndexEntry& entry = m_shoreIndex[static_cast<std::size_t>(key)];
                    if (entry.tileCount == 0)
                        continue;
                    if (tileIndex < 0) {
                        tileIndex = entry.firstTile;
                        tileEnd = entry.firstTile + entry.tileCount;
                    }
                    bool full = false;
                    for (; tileIndex < tileEnd; ++tileIndex) {
                        const ShorelineTile& tile = m_shoreTiles[static_cast<std::size_t>(tileIndex)];
                        const int32_t other =
                            m_shoreIndexByColumn ? ((tile.cell >> 16) & 0xFFFF) : (tile.cell & 0xFFFF);
                        if (other < otherStart)
                            continue;
                        // Within a key the other coordinate rises, so no later tile can be in
                        // view. The outer loop then moves on and resets tileIndex for the next
                        // key.
                        if (other >= otherEnd) {
                            tileIndex = tileEnd;
                            break;
                        }
                        // Tested before a tile is written, so the vertex limit must be a multiple
                        // of four and the index limit must allow six indices for every four
                        // vertices.
                        if (vertexCount > SHORELINE_BATCH_VERTICES - 1) {
                            full = true;
                            break;
                        }
                        const auto m = static_cast<uint16_t>(vertexCount);
                        for (int32_t k = 0; k < 4; ++k) {
                            ThreeWayBlendVertex& v = vertices[vertexCount + k];
                            v = ThreeWayBlendVertex{};
                            v.x = tile.corners[k].X;
                            v.y = tile.corners[k].Y;
                            v.z = tile.corners[k].Z;
                            v.u1 = tile.depth[k];
                        }
                        // The flip state picks the diagonal that splits the cell: corners 1 and 3
                        // when flipped, 0 and 2 otherwise.
                        const bool flip = map->getFlipState(tile.cell & 0xFFFF, (tile.cell >> 16) & 0xFFFF);
                        const uint16_t flipped[6] = {
                            static_cast<uint16_t>(m + 1), static_cast<uint16_t>(m + 3), m,
                            static_cast<uint16_t>(m + 1), static_cast<uint16_t>(m + 2), static_cast<uint16_t>(m + 3)};
                        const uint16_t plain[6] = {m, static_cast<uint16_t>(m + 2), static_cast<uint16_t>(m + 3),
                                                   m, static_cast<uint16_t>(m + 1), static_cast<uint16_t>(m + 2)};
                        std::memcpy(indices + indexCount, flip ? flipped : plain, sizeof(plain));
                        vertexCount += 4;
                        indexCount += 6;
                    }
                    // Leaves before the loop's increment runs, so key and tileIndex still name the
                    // tile that did not fit, and the next batch starts with it.
                    if (full) {
                        done = false;
                        break;
                    }
                }
            }
        }
        if (!locked)
            break;
        // A batch stays empty when the keys in view only have tiles outside the other coordinate's
        // window. A hidden terrain skips just the draw call; its tiles and batches are still
        // counted.
        if (indexCount > 0) {
            RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
            RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
            if (!Is_Hidden())
                RenderDevice::Draw_Triangles(0, static_cast<uint16_t>(indexCount / 3), 0,
                                             static_cast<uint16_t>(vertexCount));
            m_shoreTilesDrawn += indexCount / 6;
            ++m_shoreBatches;
        }
    }
    RenderDevice::Set_Render_State(SHORE_STATE_COLOUR_WRITE, SHORE_WRITE_RGB);
}

// Fills the ramp that the tiles' depth coordinate looks up, and remembers the opacity it was made
// for so that refreshShoreline can tell when it is out of date.
void BaseHeightMapRenderObjClass::fillShorelineAlphaTexture()
{
    const WaterTransparencySetting& water = WaterRenderObjClass::transparency();
    const bool depthMode = false; // the depth-based water mode joins with the water's drawing work
    m_shoreOpacity = water.minWaterOpacity;
    m_shoreDepthMode = depthMode;
    if (m_shorelineAlphaTexture == nullptr)
        return;
    CoreTexture* core = m_shorelineAlphaTexture->Peek_Device_Texture();
    YY3DLockedRect locked = {};
    if (core == nullptr || RenderDevice::Lock_Texture_Level(core, 0, &locked, nullptr, 0) != YY3D_OK ||
        locked.bits == nullptr)
        return;
    const int32_t limit = shorelineRampLimit(water.minWaterOpacity, depthMode);
    auto* texels = static_cast<uint32_t*>(locked.bits);
    // Alpha rises with the texel index and stays level from the limit on, over white. With a limit
    // of 128, texel 64 is 0x40FFFFFF and texel 200 is 0x80FFFFFF. Only the first row of level 0 is
    // written.
    for (int32_t i = 0; i < 256; ++i)
        texels[i] = static_cast<uint32_t>(std::clamp(std::min(i, limit), 0, 255)) << 24 | 0x00FFFFFFu;
    RenderDevice::Unlock_Texture_Level(core, 0);
}

void BaseHeightMapRenderObjClass::refreshShoreline()
{
    if (m_map == nullptr)
        return;
    // Goes over the whole map, because each tile stores depths already divided by the scale and a
    // changed water setting makes them all stale.
    rebuildShorelineTiles(0, 0, m_map->getXExtent(), m_map->getYExtent(), *m_map);
    const WaterTransparencySetting& water = WaterRenderObjClass::transparency();
    // A change of the transparent depth alone needs no new ramp, since it acts through the tiles'
    // depth values.
    if (water.minWaterOpacity != m_shoreOpacity || m_shoreDepthMode)
        fillShorelineAlphaTexture();
}
