/*
 * Draws the visible part of a height map as a window of vertex blocks that moves with the camera.
 * attachHeightMap builds the blocks, trackCamera picks the window's new place, scrollRing and
 * updatePartialRegion choose the stale cells, and updateBlock sends those to fillBlockCells. The
 * blocks form a ring: when the window moves, the ring offsets and the map's draw origin change
 * together and the cells that entered are rewritten, while the others stay where they are. Both
 * must hold their new values before a fill, because the fill derives the map cell from them.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBridgeBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DRoadBuffer.h"

#include "BaseLib/Frustum.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTessellationMask.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainUnits.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using TerrainUnits::CELL_UNITS;
using TerrainUnits::HEIGHT_UNITS;
using TerrainUnits::positiveModulo;
using TerrainUnits::ROW_VERTICES;
using TerrainUnits::saturatingInt;
// Rays that come down less steeply than this never reach the ground in the estimate.
constexpr float LEVEL_RAY = 1e-6f;

// Where ray P + t d meets height z, in x and y, each kept within +-GROUND_REACH; a ray that never
// comes down to z reaches the limit in its own direction.
void groundPoint(const Vector3& p, const Vector3& d, float z, float& x, float& y)
{
    constexpr float reach = HeightMapRenderObjClass::GROUND_REACH;
    // The negated test also sends a NaN slope here, so the division below never sees a zero or
    // near-level slope. With no movement along an axis the point keeps the ray's own coordinate on
    // that axis.
    if (!(d.Z < -LEVEL_RAY)) {
        x = d.X > 0.0f ? reach : d.X < 0.0f ? -reach : p.X;
        y = d.Y > 0.0f ? reach : d.Y < 0.0f ? -reach : p.Y;
    } else {
        // Falling from height 100 to 0 with d.Z = -0.5 gives t = 200, so d.X = 0.5 moves the point
        // 100 units in x. A start below z gives a negative t, a point behind the ray, which is why
        // trackCamera checks the camera height before asking for the top points.
        const float t = (z - p.Z) / d.Z;
        x = p.X + t * d.X;
        y = p.Y + t * d.Y;
    }
    // Shallow rays can land very far out; the limit keeps the later cell conversion within bounds.
    x = std::clamp(x, -reach, reach);
    y = std::clamp(y, -reach, reach);
}

} // namespace

HeightMapRenderObjClass::HeightMapRenderObjClass()
{
    TheHeightMapRenderObject = this;
}

HeightMapRenderObjClass::~HeightMapRenderObjClass()
{
    BaseHeightMapRenderObjClass::releaseMapResources();
    freeBlocks();
    m_tessellationMask.reset();
    m_roadBuffer.reset();
    m_bridgeBuffer.reset();
    clearSingleton(TheHeightMapRenderObject, this);
}

// Inverse of the ring placement in x: with 128 cell columns, draw origin 40 and ring offset 3,
// buffer column 3 is map column 40 and buffer column 0 is 40 + 125 = 165. The max with 1 keeps the
// modulo valid before a window size is set.
int32_t HeightMapRenderObjClass::mapColumnOf(int32_t c) const
{
    const int32_t startX = m_map != nullptr ? m_map->getDrawOriginX() : 0;
    return startX + positiveModulo(c - m_ringOffsetX, std::max(1, m_drawWidth - 1));
}

int32_t HeightMapRenderObjClass::mapRowOf(int32_t r) const
{
    const int32_t startY = m_map != nullptr ? m_map->getDrawOriginY() : 0;
    return startY + positiveModulo(r - m_ringOffsetY, std::max(1, m_drawHeight - 1));
}

// ---- buffers ----

void HeightMapRenderObjClass::freeBlocks()
{
    // The buffers are reference counted, so they are given up with Release_Ref and not deleted.
    // The pointer is cleared so that a second call does nothing.
    if (m_blockIndexBuffer != nullptr) {
        m_blockIndexBuffer->Release_Ref();
        m_blockIndexBuffer = nullptr;
    }
    for (DeviceVertexBufferClass* buffer : m_blockBuffers)
        if (buffer != nullptr)
            buffer->Release_Ref();
    m_blockBuffers.clear();
    m_blockCopies.clear();
    m_blockBounds.clear();
    m_blockBoundsStale.clear();
    // A count of 0 is the sign for "no blocks": updateBlock then stops before it writes,
    // trackCamera returns at once, and the next attachHeightMap with a usable map builds new ones.
    m_blockCount = 0;
}

int32_t HeightMapRenderObjClass::releaseMapResources()
{
    BaseHeightMapRenderObjClass::releaseMapResources();
    freeBlocks();
    if (m_tessellationMask != nullptr)
        m_tessellationMask->release();
    return 0;
}

// Adds a cell key without looking for duplicates; callers clear the list or erase the affected
// keys first. Room grows by a fixed step, so a long run of appends does not reallocate each time.
void HeightMapRenderObjClass::appendThreeWayCell(uint32_t key)
{
    if (static_cast<int32_t>(m_threeWayCells.size()) >= m_threeWayCapacity) {
        m_threeWayCapacity = m_threeWayCapacity == 0 ? THREE_WAY_FIRST_CAPACITY : m_threeWayCapacity + THREE_WAY_GROWTH;
        m_threeWayCells.reserve(static_cast<std::size_t>(m_threeWayCapacity));
    }
    m_threeWayCells.push_back(key);
}

int32_t HeightMapRenderObjClass::attachHeightMap(int32_t drawWidth, int32_t drawHeight, WorldHeightMap* map,
                                                 SceneIterator* lights, bool rebuildBlendList)
{
    // The base keeps the window size it was given; the blocks below decide whether it changed.
    const int32_t oldWidth = m_drawWidth;
    // The old size and the texture state are read before the base call, which can change them; the
    // decision to rebuild the blocks further down compares against these.
    const int32_t oldHeight = m_drawHeight;
    const bool hadTextures = m_cloudTexture != nullptr;
    BaseHeightMapRenderObjClass::attachHeightMap(drawWidth, drawHeight, map, lights, rebuildBlendList);
    if (map == nullptr) {
        m_roadBuffer.reset();
        m_bridgeBuffer.reset();
    } else if (rebuildBlendList || m_roadBuffer == nullptr) {
        // A new road buffer gets its map and its lighting callback before loadRoads. The callback
        // holds `this`, so the buffer must not outlive this object; the destructor resets it.
        m_roadBuffer = std::make_unique<Y3DRoadBuffer>();
        m_roadBuffer->setHeightMap(map);
        m_roadBuffer->setLighting([this](int32_t x, int32_t y) { return litColourAt(x, y); });
        m_roadBuffer->loadRoads();
        // The bridge pairs as the logic read them (a render-mode map reads no objects of its own).
        const WorldHeightMap& pairs = map->logicMap() != nullptr ? *map->logicMap() : *map;
        if (m_bridgeBuffer == nullptr)
            m_bridgeBuffer = std::make_unique<Y3DBridgeBuffer>();
        m_bridgeBuffer->loadBridges(pairs.getRoadBridges(), TheTerrainLogic);
        m_bridgeBuffer->requestRebuild();
    }
    if (rebuildBlendList) {
        // The list covers the whole map, not just the window. The last row and column are left out
        // because a cell needs a sample on its far side. A key holds y in the upper 16 bits and x
        // in the lower: x = 5, y = 2 gives 0x00020005.
        m_threeWayCells.clear();
        if (map != nullptr) {
            if (m_threeWayCapacity == 0)
                m_threeWayCapacity = THREE_WAY_FIRST_CAPACITY;
            m_threeWayCells.reserve(static_cast<std::size_t>(m_threeWayCapacity));
            for (int32_t y = 0; y + 1 < map->getYExtent(); ++y)
                for (int32_t x = 0; x + 1 < map->getXExtent(); ++x)
                    if (map->getExtraBlendTileIndex(x, y) != 0)
                        appendThreeWayCell((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
        }
    }
    // With both offsets 0, buffer cell (0, 0) is the draw origin again, which the whole-window
    // fill at the end relies on.
    m_ringOffsetX = 0;
    m_ringOffsetY = 0;
    m_needFullUpdate = true;
    // The base released its textures (and so the blocks' reason to exist) when it had none.
    const bool resized = drawWidth != oldWidth || drawHeight != oldHeight || !hadTextures || m_blockCount == 0;
    // A window needs two samples per axis to hold one cell. If the size is unchanged and blocks
    // exist, they are kept and just refilled.
    if (map != nullptr && !map->getHeights().empty() && drawWidth >= 2 && drawHeight >= 2 && resized) {
        freeBlocks();
        // One index buffer serves all blocks, since they share the same layout of four vertices
        // per cell.
        m_blockIndexBuffer = new DeviceIndexBufferClass(BLOCK_INDICES, 0);
        {
            IndexBufferLockClass lock(m_blockIndexBuffer, 0);
            if (uint16_t* indices = lock.Get_Index_Array(); indices != nullptr)
                for (int32_t q = 0; q < BLOCK_VERTICES / 4; ++q) {
                    // Vertices are not shared between cells, so neighbours can carry different
                    // texture coordinates. Cell 1 gets the indices 4, 6, 7 and 4, 5, 6: two
                    // triangles that meet on the diagonal from its first to its third vertex.
                    const auto v = static_cast<uint16_t>(4 * q);
                    const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3),
                                              v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2)};
                    std::memcpy(indices + 6 * q, quad, sizeof(quad));
                }
        }
        m_blocksX = blocksFor(drawWidth);
        m_blocksY = blocksFor(drawHeight);
        m_blockCount = m_blocksX * m_blocksY;
        const auto count = static_cast<std::size_t>(m_blockCount);
        m_blockBuffers.assign(count, nullptr);
        m_blockCopies.assign(count, std::vector<TerrainVertex>(BLOCK_VERTICES, TerrainVertex{}));
        m_blockBounds.assign(count, BlockBox{});
        m_blockBoundsStale.assign(count, 1);
        for (DeviceVertexBufferClass*& buffer : m_blockBuffers)
            buffer = new DeviceVertexBufferClass(TERRAIN_VERTEX_FORMAT, BLOCK_VERTICES, 0, sizeof(TerrainVertex));
    }
    // Stored before updateBlock runs, because that compares its rectangle with these sizes to
    // recognise a whole-window update and fillBlockCells takes its modulo from them.
    m_drawWidth = drawWidth;
    m_drawHeight = drawHeight;
    // The frame's decision, made now so that the light set holds the global lights from the first
    // draw (the render core lights GPU-lit ground from it, per pixel or per vertex).
    m_gpuTerrainLightingWanted = gatherTerrainLights();
    updateBlock(0, 0, drawWidth - 1, drawHeight - 1, map, lights);
    return 0;
}

int32_t HeightMapRenderObjClass::threeWayBlendCount(bool drawnOnly) const
{
    return drawnOnly ? m_threeWayDrawn : static_cast<int32_t>(m_threeWayCells.size());
}

// ---- vertex fill ----

void HeightMapRenderObjClass::fillBlockCells(TerrainVertex* locked, int32_t lockedFirst, TerrainVertex* copy,
                                             const TerrainBlockUpdate& update, const WorldHeightMap& map,
                                             SceneIterator* lights) const
{
    // The update rectangle is in buffer cells, half open, and lies inside one block. The method is
    // const and writes just the two vertex targets it is given, which lets jobs run it side by
    // side for different blocks.
    const int32_t border = map.getBorderSize();
    const int32_t width = map.getXExtent();
    const int32_t height = map.getYExtent();
    const int32_t startX = map.getDrawOriginX();
    const int32_t startY = map.getDrawOriginY();
    const int32_t columns = std::max(1, m_drawWidth - 1);
    const int32_t rows = std::max(1, m_drawHeight - 1);
    // Light directions are needed just for lighting on the CPU; with GPU lighting the array is not
    // read.
    Vector3 directions[MAX_GLOBAL_LIGHTS];
    if (!m_gpuTerrainLighting)
        globalLightDirections(directions);
    const auto sample = [&map, width, height](int32_t x, int32_t y) -> uint8_t {
        // The window can reach past the map, so samples outside it count as height 0 instead of
        // being read.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return map.getHeight(x, y);
    };
    for (int32_t b = update.y0; b < update.y1; ++b) {
        const int32_t mapY = startY + positiveModulo(b - m_ringOffsetY, rows);
        for (int32_t a = update.x0; a < update.x1; ++a) {
            const int32_t mapX = startX + positiveModulo(a - m_ringOffsetX, columns);
            const int32_t cornerX[4] = {mapX, mapX + 1, mapX + 1, mapX};
            const int32_t cornerY[4] = {mapY, mapY, mapY + 1, mapY + 1};
            // The tile and blend coordinates, blend weights and diagonal from the map's texture
            // atlas; without one they are 0 with no blend weight.
            float baseU[4] = {}, baseV[4] = {}, blendU[4] = {}, blendV[4] = {};
            uint8_t alpha[4] = {0, 0, 0, 0};
            // The map's own diagonal is the starting value; the atlas receives its address and can
            // replace it.
            bool flip = map.getFlipState(mapX, mapY);
            // The atlas is asked in cells relative to the draw origin, not in map cells.
            if (m_atlas != nullptr) {
                m_atlas->getUVData(mapX - startX, mapY - startY, baseU, baseV, false);
                m_atlas->getAlphaUVData(mapX - startX, mapY - startY, blendU, blendV, alpha, &flip, false);
            }
            TerrainVertex corners[4];
            for (int32_t k = 0; k < 4; ++k) {
                TerrainVertex& v = corners[k];
                // World coordinate 0 lies at the first sample inside the border: with a border of
                // 10, sample 12 lands at 2 * CELL_UNITS.
                v.x = static_cast<float>(cornerX[k] - border) * CELL_UNITS;
                v.y = static_cast<float>(cornerY[k] - border) * CELL_UNITS;
                v.z = static_cast<float>(sample(cornerX[k], cornerY[k])) * HEIGHT_UNITS;
                v.u1 = baseU[k];
                v.v1 = baseV[k];
                v.u2 = blendU[k];
                v.v2 = blendV[k];
                // With GPU lighting the colour stays white and just the blend weight travels in
                // the top byte: weight 0x80 gives 0x80FFFFFF. Otherwise the lit colour is computed
                // here, with the corner held to the last map sample so that cells at the far edge
                // still get one.
                if (m_gpuTerrainLighting)
                    v.diffuse = (static_cast<uint32_t>(alpha[k]) << 24) | 0x00FFFFFFu;
                else
                    v.diffuse = litCorner(map, std::min(cornerX[k], width - 1), std::min(cornerY[k], height - 1),
                                          directions, lights, alpha[k]);
            }
            // A flipped cell is stored starting at its second corner: 1, 2, 3, 0. The fixed
            // indices join the first and third stored vertex, so the diagonal then runs between
            // corners 1 and 3 instead of 0 and 2, with the winding unchanged.
            TerrainVertex stored[4];
            for (int32_t k = 0; k < 4; ++k)
                stored[k] = corners[flip ? (k + 1) % 4 : k];
            // Position within the block: rows of BLOCK_CELLS cells, four vertices each. The mapped
            // pointer starts at the first locked vertex, hence the subtraction of lockedFirst
            // below.
            const int32_t first = 4 * ((b - update.top) * BLOCK_CELLS + (a - update.left));
            std::memcpy(copy + first, stored, sizeof(stored));
            if (locked != nullptr)
                std::memcpy(locked + (first - lockedFirst), stored, sizeof(stored));
        }
    }
}

// Refills the buffer cells x0..x1 by y0..y1, upper ends excluded. These are ring positions, not
// map cells; callers translate first. The rectangle is cut into one record per touched block. With
// CPU lighting or little work the blocks are filled one after another, else by jobs.
void HeightMapRenderObjClass::updateBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, WorldHeightMap* map,
                                          SceneIterator* lights)
{
    Invalidate_Bounds();
    // The lighting mode changes just on a whole-window update, because a partial one would leave
    // vertices of both kinds in the blocks.
    if (x0 == 0 && y0 == 0 && x1 == m_drawWidth - 1 && y1 == m_drawHeight - 1) {
        m_gpuTerrainLighting = m_gpuTerrainLightingWanted;
        // A whole-window rebuild follows a change of the lighting: the roads take it too.
        if (m_roadBuffer != nullptr)
            m_roadBuffer->updateLighting();
    }
    std::vector<TerrainBlockUpdate> records;
    int64_t cells = 0;
    for (int32_t i = 0; i < m_blocksY; ++i) {
        const int32_t top = BLOCK_CELLS * i;
        const int32_t ry0 = std::max(y0, top);
        const int32_t ry1 = std::min(y1, top + BLOCK_CELLS);
        if (ry0 >= ry1)
            continue;
        for (int32_t k = 0; k < m_blocksX; ++k) {
            const int32_t left = BLOCK_CELLS * k;
            const int32_t rx0 = std::max(x0, left);
            const int32_t rx1 = std::min(x1, left + BLOCK_CELLS);
            if (rx0 >= rx1)
                continue;
            const int32_t block = i * m_blocksX + k;
            records.push_back({block, rx0, ry0, rx1, ry1, left, top});
            // The grid counts survive freeBlocks while the arrays do not, so the index is checked
            // before it is used.
            if (static_cast<std::size_t>(block) < m_blockBoundsStale.size())
                m_blockBoundsStale[static_cast<std::size_t>(block)] = 1;
            cells += static_cast<int64_t>(rx1 - rx0) * (ry1 - ry0);
        }
    }
    if (map != nullptr)
        m_map = map;
    if (map == nullptr || m_blockCount == 0 || records.empty())
        return;
    // CPU lighting stays on this thread because it uses the scene's light iterator; the jobs pass
    // null for it. The threshold compares cells with a block's vertex count, four per cell, so it
    // asks for at least four whole blocks of work.
    const bool parallel = m_gpuTerrainLighting && records.size() > 1 && cells >= BLOCK_VERTICES &&
                          TheJobSystem != nullptr && TheJobSystem->workerCount() >= 1;
    if (!parallel) {
        for (const TerrainBlockUpdate& r : records) {
            // The lock spans whole rows of the block even if the record covers a few columns; a
            // record that starts three rows down locks from 3 * ROW_VERTICES.
            const int32_t first = (r.y0 - r.top) * ROW_VERTICES;
            VertexBufferLockClass lock(m_blockBuffers[static_cast<std::size_t>(r.block)], static_cast<uint32_t>(first),
                                       static_cast<uint32_t>((r.y1 - r.y0) * ROW_VERTICES));
            fillBlockCells(static_cast<TerrainVertex*>(lock.Get_Data()), first,
                           m_blockCopies[static_cast<std::size_t>(r.block)].data(), r, *map, lights);
        }
        return;
    }
    // Every buffer is locked and unlocked here, on the calling thread; the jobs only write the
    // mapped memory and the CPU copy of their own block.
    ++m_parallelFills;
    // The lock objects are held here so that the mapped pointers stay valid until all jobs have
    // written.
    std::vector<std::unique_ptr<VertexBufferLockClass>> locks;
    std::vector<TerrainVertex*> mapped;
    locks.reserve(records.size());
    mapped.reserve(records.size());
    for (const TerrainBlockUpdate& r : records) {
        locks.push_back(std::make_unique<VertexBufferLockClass>(m_blockBuffers[static_cast<std::size_t>(r.block)],
                                                                static_cast<uint32_t>((r.y0 - r.top) * ROW_VERTICES),
                                                                static_cast<uint32_t>((r.y1 - r.y0) * ROW_VERTICES)));
        mapped.push_back(static_cast<TerrainVertex*>(locks.back()->Get_Data()));
    }
    const WorldHeightMap& field = *map;
    // The atlas keeps its tile answers in a cache it fills on demand: filled here first, the jobs
    // only read it.
    if (m_atlas != nullptr) {
        const int32_t columns = std::max(1, m_drawWidth - 1);
        const int32_t rows = std::max(1, m_drawHeight - 1);
        float u[4];
        float v[4];
        for (const TerrainBlockUpdate& r : records)
            for (int32_t b = r.y0; b < r.y1; ++b)
                for (int32_t a = r.x0; a < r.x1; ++a)
                    m_atlas->getUVData(positiveModulo(a - m_ringOffsetX, columns),
                                       positiveModulo(b - m_ringOffsetY, rows), u, v, false);
    }
    // Each record names a different block, so no two jobs write the same vertices.
    TheJobSystem->parallelFor(static_cast<int>(records.size()), 1, [&](int begin, int end) {
        for (int n = begin; n < end; ++n) {
            const TerrainBlockUpdate& r = records[static_cast<std::size_t>(n)];
            fillBlockCells(mapped[static_cast<std::size_t>(n)], (r.y0 - r.top) * ROW_VERTICES,
                           m_blockCopies[static_cast<std::size_t>(r.block)].data(), r, field, nullptr);
        }
    });
    if (TheJobSystem->verifyMode()) {
        // The check starts from a copy of the parallel result and refills just the record's cells,
        // so vertices outside the record match by construction and a difference can come from the
        // refilled ones alone.
        std::vector<TerrainVertex> serial(BLOCK_VERTICES);
        for (const TerrainBlockUpdate& r : records) {
            const TerrainVertex* parallelCopy = m_blockCopies[static_cast<std::size_t>(r.block)].data();
            std::copy(parallelCopy, parallelCopy + BLOCK_VERTICES, serial.begin());
            fillBlockCells(nullptr, 0, serial.data(), r, field, nullptr);
            if (std::memcmp(serial.data(), parallelCopy, sizeof(TerrainVertex) * BLOCK_VERTICES) != 0)
                TheJobSystem->reportMismatch("terrain blocks", r.block);
        }
    }
    // Unlocks the buffers on this thread, once the jobs are finished.
    locks.clear();
}

// ---- rebuilds ----

void HeightMapRenderObjClass::updatePartialRegion(const IRegion2D& region, WorldHeightMap* map, SceneIterator* lights)
{
    if (map == nullptr)
        return;
    // The region comes in map cells; it is moved to window cells and cut to the window.
    const int32_t startX = map->getDrawOriginX();
    const int32_t startY = map->getDrawOriginY();
    const int32_t wx0 = std::max(0, region.lo.x - startX);
    const int32_t wy0 = std::max(0, region.lo.y - startY);
    const int32_t wx1 = std::min(m_drawWidth - 1, region.hi.x - startX);
    const int32_t wy1 = std::min(m_drawHeight - 1, region.hi.y - startY);
    if (wx1 < wx0 || wy1 < wy0)
        return;
    if (m_ringOffsetX == 0 && m_ringOffsetY == 0) {
        updateBlock(wx0, wy0, wx1, wy1, map, lights);
    } else {
        // The rows are turned into ring rows, which can wrap. With 128 rows and offset 100, window
        // rows 20 to 40 become 120 to 140 and are filled as 120 to 128 and 0 to 12. Columns can
        // wrap as well, so the full width is refilled instead of splitting a second time.
        const int32_t rows = m_drawHeight - 1;
        int32_t ry0 = wy0 + m_ringOffsetY;
        int32_t ry1 = wy1 + m_ringOffsetY;
        if (ry0 > rows) {
            ry0 -= rows;
            ry1 -= rows;
        }
        if (ry1 > rows) {
            updateBlock(0, ry0, m_drawWidth - 1, rows, map, lights);
            updateBlock(0, 0, m_drawWidth - 1, ry1 - rows, map, lights);
        } else {
            updateBlock(0, ry0, m_drawWidth - 1, ry1, map, lights);
        }
    }
    const auto inside = [&region](uint32_t key) {
        const int32_t x = static_cast<int32_t>(key & 0xFFFFu);
        const int32_t y = static_cast<int32_t>(key >> 16);
        return x >= region.lo.x && x < region.hi.x && y >= region.lo.y && y < region.hi.y;
    };
    if (m_threeWayCapacity == 0)
        m_threeWayCapacity = THREE_WAY_FIRST_CAPACITY;
    // The region's old keys go first, so that appending below cannot leave a cell in the list
    // twice.
    m_threeWayCells.erase(std::remove_if(m_threeWayCells.begin(), m_threeWayCells.end(), inside),
                          m_threeWayCells.end());
    // Growing a region can make its lower corner negative; starting at 0 keeps negative values out
    // of the packed keys.
    for (int32_t y = std::max(0, region.lo.y); y < region.hi.y; ++y)
        for (int32_t x = std::max(0, region.lo.x); x < region.hi.x; ++x)
            if (map->getExtraBlendTileIndex(x, y) != 0)
                appendThreeWayCell((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
    // The shoreline blends of the rectangle are brought up to date here once they exist.
}

void HeightMapRenderObjClass::releaseResources()
{
    if (m_roadBuffer != nullptr)
        m_roadBuffer->releaseResources();
    if (m_bridgeBuffer != nullptr)
        m_bridgeBuffer->releaseDeviceResources();
    BaseHeightMapRenderObjClass::releaseResources();
}

void HeightMapRenderObjClass::setTerrainTextures(TerrainTextureSet* set)
{
    if (set == nullptr) {
        setTerrainAtlas(nullptr);
        return;
    }
    setTerrainAtlas(&set->atlas(), set->getTerrainTexture(), set->getAlphaTerrainTexture());
    // Remembered so that reacquireResources can refill the set's textures.
    m_textureSet = set;
}

// Counterpart of releaseResources. The bridge buffer creates its device resources first and then
// asks for a rebuild, because the new ones have to be filled again.
void HeightMapRenderObjClass::reacquireResources()
{
    if (m_textureSet != nullptr)
        m_textureSet->refill();
    if (m_roadBuffer != nullptr)
        m_roadBuffer->reacquireResources();
    if (m_bridgeBuffer != nullptr) {
        m_bridgeBuffer->createDeviceResources();
        m_bridgeBuffer->requestRebuild();
    }
    BaseHeightMapRenderObjClass::reacquireResources();
}

void HeightMapRenderObjClass::heightsChanged(const IRegion2D& region)
{
    if (m_bridgeBuffer != nullptr)
        m_bridgeBuffer->requestRebuild();
    // A height sample is a corner of up to four cells, so cells beside the changed area need a
    // refill too. Nothing is refilled here: the region waits for trackCamera, and calls before
    // that are merged into one box. 10..12 followed by 20..21 on an axis becomes 8..23.
    const IRegion2D grown{{region.lo.x - 2, region.lo.y - 2}, {region.hi.x + 2, region.hi.y + 2}};
    if (m_partialUpdate) {
        m_partialRegion.lo.x = std::min(m_partialRegion.lo.x, grown.lo.x);
        m_partialRegion.lo.y = std::min(m_partialRegion.lo.y, grown.lo.y);
        m_partialRegion.hi.x = std::max(m_partialRegion.hi.x, grown.hi.x);
        m_partialRegion.hi.y = std::max(m_partialRegion.hi.y, grown.hi.y);
    } else {
        m_partialRegion = grown;
    }
    m_partialUpdate = true;
    // The scorch geometry follows the new heights; the road buffer re-lights once it exists.
    m_scorchesInBuffer = 0;
}

void HeightMapRenderObjClass::oversizeTerrain(int32_t amount)
{
    WorldHeightMap* map = m_map;
    if (map == nullptr)
        return;
    const int32_t standard = map->getStandardDrawSize();
    int32_t width = standard;
    int32_t height = standard;
    // Amounts 1 to 4 add that many blocks' worth of cells to each side; other values, 0 included,
    // return to the standard size.
    if (amount >= 1 && amount <= 4) {
        width = standard + BLOCK_CELLS * amount;
        height = width;
    }
    const int32_t oldWidth = map->getDrawWidth();
    const int32_t oldHeight = map->getDrawHeight();
    map->setDrawSize(width, height);
    // Half of the growth goes to each side so that the view stays centred: 32 more cells move the
    // origin back by 16, but not below 0.
    const int32_t x = std::max(0, map->getDrawOriginX() - (width - oldWidth) / 2);
    const int32_t y = std::max(0, map->getDrawOriginY() - (height - oldHeight) / 2);
    map->setDrawOffset(x, y);
    m_ringOffsetX = 0;
    m_ringOffsetY = 0;
    m_shroud->reset();
    // The size is read back from the map, which has the final say on it. Passing false keeps the
    // three-way list, which does not depend on the window, and an existing road buffer.
    attachHeightMap(map->getDrawWidth(), map->getDrawHeight(), map, nullptr, false);
    m_needFullUpdate = true;
}

// ---- window tracking ----

bool HeightMapRenderObjClass::testVisibleCell(const FrustumClass& frustum, const WorldHeightMap& map, int32_t x,
                                              int32_t y)
{
    if (x < 0 || y < 0 || x >= map.getXExtent() || y >= map.getYExtent())
        return false;
    // A point inside the box found so far counts as visible without a frustum test. The box is
    // therefore an enclosing rectangle and can contain cells that are out of view.
    if (x >= m_visible.lo.x && x <= m_visible.hi.x && y >= m_visible.lo.y && y <= m_visible.hi.y)
        return true;
    const int32_t border = map.getBorderSize();
    const float px = static_cast<float>(x - border) * CELL_UNITS;
    const float py = static_cast<float>(y - border) * CELL_UNITS;
    const float pz = static_cast<float>(map.getHeight(x, y)) * HEIGHT_UNITS;
    if (Frustum_Test_Point(frustum, px, py, pz) != 2)
        return false;
    // A hit widens m_visible, so the order of tests affects which later ones can be skipped.
    m_visible.lo.x = std::min(m_visible.lo.x, x);
    m_visible.lo.y = std::min(m_visible.lo.y, y);
    m_visible.hi.x = std::max(m_visible.hi.x, x);
    m_visible.hi.y = std::max(m_visible.hi.y, y);
    return true;
}

void HeightMapRenderObjClass::searchVisibleCells(const FrustumClass& frustum, const WorldHeightMap& map, int32_t x0,
                                                 int32_t y0, int32_t x1, int32_t y1, int32_t minimum)
{
    for (;;) {
        // Below two cells there is no middle line left to split at, which ends the recursion for
        // any minimum.
        if (x1 - x0 < 2 || y1 - y0 < 2)
            return;
        if (x0 >= m_visible.lo.x && y0 >= m_visible.lo.y && x1 <= m_visible.hi.x && y1 <= m_visible.hi.y)
            return;
        const int32_t xm = (x0 + x1) / 2;
        const int32_t ym = (y0 + y1) / 2;
        // A wide rectangle is split whatever its test points say, since a small visible area could
        // fall between them. With minimum 16, a 32-cell rectangle has all four quarters searched;
        // an 8-cell one just the quarters next to a hit, or all four if its centre is visible.
        const bool big = x1 - x0 >= minimum;
        bool top = testVisibleCell(frustum, map, xm, y1) || big;
        bool bottom = testVisibleCell(frustum, map, xm, y0) || big;
        if (testVisibleCell(frustum, map, xm, ym))
            top = bottom = true;
        const bool left = testVisibleCell(frustum, map, x0, ym);
        const bool right = testVisibleCell(frustum, map, x1, ym);
        if (top || left)
            searchVisibleCells(frustum, map, x0, ym, xm, y1, minimum);
        if (top || right)
            searchVisibleCells(frustum, map, xm, ym, x1, y1, minimum);
        if (bottom || left)
            searchVisibleCells(frustum, map, x0, y0, xm, ym, minimum);
        if (!(bottom || right))
            return;
        // The fourth quarter, right of the middle and at low y, is handled by the loop itself
        // instead of another call.
        x0 = xm;
        y1 = ym;
    }
}

// Moves the ring by d lines on one axis and refills the lines that entered the window. The caller
// must already have moved the map's draw origin by the same d, and |d| must not exceed the line
// count, since the offset is wrapped just once.
void HeightMapRenderObjClass::scrollRing(bool columns, int32_t d, WorldHeightMap* map, SceneIterator* lights)
{
    // Along the moving axis: `lines` lines of cells; across it the whole window.
    int32_t& offset = columns ? m_ringOffsetX : m_ringOffsetY;
    const int32_t lines = (columns ? m_drawWidth : m_drawHeight) - 1;
    offset += d;
    if (offset >= lines)
        offset -= lines;
    // a and b bound the new lines, and a is left negative if they wrap. With 128 lines, offset 120
    // and d = 12, the offset becomes 4, a = -8 and b = 4 for rows.
    const int32_t a = d >= 0 ? offset - d : offset;
    // The columns take one more line past the new ones.
    const int32_t b = (d >= 0 ? offset : offset - d) + (columns ? 1 : 0);
    // Wrapped before the updates below, because fillBlockCells reads this member to find its map
    // cells.
    if (offset < 0)
        offset += lines;
    const auto update = [&](int32_t from, int32_t to) {
        if (columns)
            updateBlock(from, 0, to, m_drawHeight - 1, map, lights);
        else
            updateBlock(0, from, m_drawWidth - 1, to, map, lights);
    };
    // One line before the new ones is refilled as well. In the example above this gives 119 to 128
    // and then 0 to 4; a = 0 also comes here, as its extra line is the last of the ring.
    if (a - 1 < 0) {
        update(std::max(0, lines - 1 + a), lines);
        update(0, b);
    } else {
        update(a - 1, b);
    }
}

void HeightMapRenderObjClass::trackCamera(CameraClass* camera, SceneIterator* lights)
{
    WorldHeightMap* map = m_map;
    if (map == nullptr || m_updatingObjects || m_blockCount == 0)
        return;
    updateObjectBuffers(camera, true);
    // Guards against re-entry. Each return from here on has to clear it, otherwise the test at the
    // top would stop all later tracking.
    m_updatingObjects = true;
    if (m_needFullUpdate) {
        // A full refill uses up this call; the window is moved in a later one at the earliest.
        m_needFullUpdate = false;
        m_partialUpdate = false;
        updateBlock(0, 0, m_drawWidth - 1, m_drawHeight - 1, map, lights);
        m_updatingObjects = false;
        return;
    }
    if (m_partialUpdate) {
        m_partialUpdate = false;
        updatePartialRegion(m_partialRegion, map, lights);
    }
    // A window that covers the whole map has nowhere to scroll.
    if ((m_drawWidth >= map->getXExtent() && m_drawHeight >= map->getYExtent()) || camera == nullptr) {
        m_updatingObjects = false;
        return;
    }
    const int32_t border = map->getBorderSize();
    const int32_t startX = map->getDrawOriginX();
    const int32_t startY = map->getDrawOriginY();

    // Ground estimate: the four corner rays cut at the window's highest and lowest heights.
    const Matrix3D& transform = camera->Get_Transform();
    const Vector3 position = transform.Get_Translation();
    int32_t lo = 255;
    int32_t hi = 0;
    for (int32_t y = startY; y < std::min(startY + m_drawHeight, map->getYExtent()); ++y)
        for (int32_t x = startX; x < std::min(startX + m_drawWidth, map->getXExtent()); ++x) {
            const int32_t h = map->getHeight(x, y);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    const float zTop = static_cast<float>(hi) * HEIGHT_UNITS;
    const float zBottom = static_cast<float>(lo) * HEIGHT_UNITS;
    Vector2 planeMin;
    Vector2 planeMax;
    camera->Get_View_Plane(planeMin, planeMax);
    const float w = planeMax.X - planeMin.X;
    const float h = planeMax.Y - planeMin.Y;
    Vector2 viewportMin;
    Vector2 viewportMax;
    camera->Get_Viewport(viewportMin, viewportMax);
    const float ox = viewportMin.X;
    const float oy = viewportMin.Y;
    // Corner offsets on the view plane, shifted by the viewport's origin. With origin 0 they are
    // -w/2 and w/2 across, h/2 and -h/2 up. Rays 0 and 1 are then the left side, 2 and 3 the
    // right, with the even ones at the upper edge.
    const float xs[2] = {-(ox + 0.5f) * w, (0.5f - ox) * w};
    const float ys[2] = {(0.5f + oy) * h, (oy - 0.5f) * h};
    Vector3 rays[4];
    float topX[4];
    float topY[4];
    float bottomX[4];
    float bottomY[4];
    for (int32_t n = 0; n < 4; ++n) {
        Vector3 d = transform.Rotate_Vector(Vector3(xs[n / 2], ys[n % 2], -1.0f));
        // Unit length makes d.Z a measure of steepness alone, which the LEVEL_RAY comparison
        // needs.
        d.Normalize();
        rays[n] = d;
        // Without a downward ray from above the highest ground there is no top point in front of
        // the camera, so the camera's own position stands in.
        if (d.Z < -LEVEL_RAY && position.Z > zTop) {
            groundPoint(position, d, zTop, topX[n], topY[n]);
        } else {
            topX[n] = std::clamp(position.X, -GROUND_REACH, GROUND_REACH);
            topY[n] = std::clamp(position.Y, -GROUND_REACH, GROUND_REACH);
        }
        groundPoint(position, d, zBottom, bottomX[n], bottomY[n]);
    }
    const float fx0 = std::min({GROUND_REACH, bottomX[0], bottomX[1], bottomX[2], bottomX[3]});
    const float fx1 = std::max({-GROUND_REACH, bottomX[0], bottomX[1], bottomX[2], bottomX[3]});
    const float fy0 = std::min({GROUND_REACH, bottomY[0], bottomY[1], bottomY[2], bottomY[3]});
    const float fy1 = std::max({-GROUND_REACH, bottomY[0], bottomY[1], bottomY[2], bottomY[3]});
    const auto cells = [border](float v) { return v / CELL_UNITS + static_cast<float>(border); };
    const float x0 = std::max(0.0f, cells(fx0));
    const float x1 = std::min(static_cast<float>(map->getXExtent()), cells(fx1));
    const float y0 = std::max(0.0f, cells(fy0));
    const float y1 = std::min(static_cast<float>(map->getYExtent()), cells(fy1));

    // Visible cells.
    camera->Update_Frustum();
    // The box starts inside out, so the first hit sets both corners. If nothing is hit it stays
    // like this, and its midpoint below is the middle of the map.
    m_visible = IRegion2D{{map->getXExtent(), map->getYExtent()}, {0, 0}};
    // The estimate is widened by 16 cells on each side before the search; positions off the map
    // are turned down by testVisibleCell. The minimum shrinks with a narrow estimate.
    searchVisibleCells(camera->Get_Frustum(), *map, saturatingInt(x0 - 16.0f), saturatingInt(y0 - 16.0f),
                       saturatingInt(x1 + 16.0f), saturatingInt(y1 + 16.0f),
                       std::min(16, saturatingInt((x1 - x0) * 0.5f)));

    // New draw start.
    const int32_t vx0 = m_visible.lo.x;
    const int32_t vy0 = m_visible.lo.y;
    const int32_t vx1 = m_visible.hi.x;
    const int32_t vy1 = m_visible.hi.y;
    const float halfWidth = static_cast<float>(m_drawWidth) * 0.5f;
    const float halfHeight = static_cast<float>(m_drawHeight) * 0.5f;
    // Centres the window on the visible box: cells 40 to 140 have their midpoint at 90, so a
    // 128-wide window starts at 26.
    int32_t newY = saturatingInt(static_cast<float>((vy1 + vy0) / 2) - halfHeight);
    int32_t newX = saturatingInt(static_cast<float>((vx1 + vx0) / 2) - halfWidth);
    const bool perspective = TheTacticalView == nullptr || TheTacticalView->getFieldOfView() != 0.0f;
    // Without perspective, a visible box larger than the window cannot be centred usefully in y,
    // so the window starts near its low edge; in x it is centred on the ground estimate.
    if (!perspective) {
        if (vy1 - vy0 > m_drawHeight)
            newY = vy0 + 1;
        if (vx1 - vx0 > m_drawWidth)
            newX = saturatingInt((x1 + x0) * 0.5f - halfWidth);
    }

    // Near edge: keep the nearer screen edge's top points inside the window.
    const int32_t nearRay = rays[2].Z < rays[3].Z ? 2 : 3;
    if (rays[nearRay].Z < 0.0f) {
        const int32_t a = nearRay == 3 ? 1 : 0;
        const int32_t b = nearRay;
        // The start on one axis that keeps the edge's top points (with 2 cells to spare) inside.
        const auto keepInside = [&cells](float p, float q, int32_t size, int32_t start) {
            const int32_t low = saturatingInt(std::floor(cells(std::min(p, q)))) - 2;
            const int32_t high = saturatingInt(std::ceil(cells(std::max(p, q)))) + 2;
            if (size - 1 + start < high)
                start = high - size + 1;
            // The low side wins if both do not fit. Points at cells 10.4 and 30.6 give low 8 and
            // high 33; a window of 20 would start at 14 to reach the high end, but is pulled back
            // to 8.
            return std::min(start, low);
        };
        newY = keepInside(topY[a], topY[b], m_drawHeight, newY);
        newX = keepInside(topX[a], topX[b], m_drawWidth, newX);
    }

    // Move.
    const int64_t dx = static_cast<int64_t>(newX) - startX;
    const int64_t dy = static_cast<int64_t>(newY) - startY;
    const int64_t half = m_drawWidth / 2;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    // After a jump of more than half the window, little of the old content is left to reuse, so
    // the ring restarts at 0 and everything is refilled.
    if (adx > half || ady > half) {
        map->setDrawOffset(newX, newY);
        m_ringOffsetX = 0;
        m_ringOffsetY = 0;
        updateBlock(0, 0, m_drawWidth - 1, m_drawHeight - 1, map, lights);
        m_updatingObjects = false;
        return;
    }
    // Moves of up to two cells on both axes are ignored, so small camera motion causes no refills.
    if (adx <= 2 && ady <= 2) {
        m_updatingObjects = false;
        return;
    }
    if (ady >= 2) {
        map->setDrawOffset(startX, newY);
        // The distance is read back from the map, which may not accept the requested origin as it
        // is; the ring has to follow the real move.
        const int32_t d = map->getDrawOriginY() - startY;
        if (d != 0)
            scrollRing(false, d, map, lights);
        // Spreads a diagonal move over two calls. With dx = 5 and dy = 4 this call scrolls the
        // rows and sets the flag; the next call finds it set and goes on to the columns. A column
        // move of 16 or more is not put off.
        if (adx < 16 && !m_alternateAxis) {
            m_alternateAxis = true;
            m_updatingObjects = false;
            return;
        }
    }
    if (adx > 2) {
        m_alternateAxis = false;
        // The row origin may have changed just above, so it is read again and passed on unchanged.
        const int32_t currentY = map->getDrawOriginY();
        map->setDrawOffset(startX + static_cast<int32_t>(dx), currentY);
        const int32_t d = map->getDrawOriginX() - startX;
        if (d != 0)
            scrollRing(true, d, map, lights);
    }
    m_updatingObjects = false;
}
