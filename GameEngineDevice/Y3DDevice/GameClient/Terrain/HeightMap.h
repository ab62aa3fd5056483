#pragma once
// HeightMapRenderObjClass (TheHeightMapRenderObject): the terrain render object that holds the
// ground's geometry. It shows a window of the map (drawWidth x drawHeight vertices from the map's
// draw offset) cut into blocks of 32 x 32 cells; each block is one static vertex buffer of 4,096
// unshared vertices (four per cell, corners (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)) with a
// CPU copy, and all blocks share one index buffer of the pattern v, v + 2, v + 3, v, v + 1, v + 2.
// A cell split along the other diagonal stores its corners rotated by one (1, 2, 3, 0).
//
// The window is a ring: window column c shows map column startX + ((c - ringOffsetX) mod
// (drawWidth - 1)), rows likewise, so following the camera rewrites only the lines that enter
// (trackCamera). Heights are the bytes of the logic's height field, read, never copied.
//
// Its Render runs the companion steps after the ground in their order (shoreline, props, scorch
// marks, tread tracks, waypoint lines), sets the tree buffer's draw request and draws roads and
// bridges.
//
// Main thread only; a full-window fill in GPU lighting mode spreads the blocks over the job
// workers, which only write the mapped memory of their own blocks.

#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"

#include <string>
#include <vector>

class FrustumClass;

class HeightMapRenderObjClass : public BaseHeightMapRenderObjClass {
public:
    static constexpr int32_t BLOCK_CELLS = 32;
    static constexpr int32_t BLOCK_VERTICES = 4096;
    static constexpr int32_t BLOCK_INDICES = 6144;
    static constexpr int32_t THREE_WAY_FIRST_CAPACITY = 2048;
    static constexpr int32_t THREE_WAY_GROWTH = 512;
    // The ground estimate treats rays that never come down as reaching this far.
    static constexpr float GROUND_REACH = 200000.0f;

    struct BlockBox {
        float centre[3];
        float extent[3];
    };
    // What one block of an updateBlock rewrites: window cells [x0, x1) x [y0, y1) of the block whose
    // first cell is (left, top).
    struct TerrainBlockUpdate {
        int32_t block;
        int32_t x0, y0, x1, y1;
        int32_t left, top;
    };

    // Registers itself as the current height-map render object.
    HeightMapRenderObjClass();

    void Render(RenderInfoClass& info) override;

    // bindHeightMap: the 3-way cell list (when `rebuildBlendList`), the block buffers when the
    // window size changed, the wanted lighting mode, then every cell of the window.
    int32_t attachHeightMap(int32_t drawWidth, int32_t drawHeight, WorldHeightMap* map, SceneIterator* lights,
                            bool rebuildBlendList) override;
    int32_t releaseMapResources() override;
    void trackCamera(CameraClass* camera, SceneIterator* lights) override;
    // rebuildArea: the map rectangle (half-open, map cells) rewritten where it lies in the window
    // (whole rows while the ring is offset) and its 3-way cells listed again.
    void updatePartialRegion(const IRegion2D& region, WorldHeightMap* map, SceneIterator* lights) override;
    // markAreaChanged: the rectangle grown by 2 is queued (united with one already queued).
    void heightsChanged(const IRegion2D& region) override;
    // enlargeDrawArea: amount 1..4 grows the window by 32 cells per step (within the map), any
    // other restores the standard size.
    void oversizeTerrain(int32_t amount) override;
    int32_t threeWayBlendCount(bool drawnOnly) const override;
    // Window cells [x0, x1) x [y0, y1).
    void updateBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, WorldHeightMap* map, SceneIterator* lights) override;

    // The steps the last Render ran, in order ("shoreline", "props", "scorches", "tracks",
    // "waypoints", "trees", "roads", "bridges").
    const std::vector<std::string>& lastRenderSteps() const { return m_steps; }

    // --- State (statistics, drawing and tests).
    int32_t getBlocksX() const { return m_blocksX; }
    int32_t getBlocksY() const { return m_blocksY; }
    int32_t getBlockCount() const { return m_blockCount; }
    int32_t getRingOffsetX() const { return m_ringOffsetX; }
    int32_t getRingOffsetY() const { return m_ringOffsetY; }
    bool isGpuLighting() const { return m_gpuTerrainLighting; }
    bool isGpuLightingWanted() const { return m_gpuTerrainLightingWanted; }
    void setGpuLightingWanted(bool wanted) { m_gpuTerrainLightingWanted = wanted; }
    bool isAlternateAxis() const { return m_alternateAxis; }
    bool isAreaPending() const { return m_partialUpdate; }
    const IRegion2D& pendingArea() const { return m_partialRegion; }
    const std::vector<uint32_t>& threeWayCells() const { return m_threeWayCells; }
    int32_t threeWayCapacity() const { return m_threeWayCapacity; }
    const TerrainVertex* blockVertices(int32_t block) const { return m_blockCopies[static_cast<std::size_t>(block)].data(); }
    DeviceVertexBufferClass* peekBlockVertexBuffer(int32_t block) const { return m_blockBuffers[static_cast<std::size_t>(block)]; }
    DeviceIndexBufferClass* peekBlockIndexBuffer() const { return m_blockIndexBuffer; }
    uint8_t isBlockBoundsStale(int32_t block) const { return m_blockBoundsStale[static_cast<std::size_t>(block)]; }
    // How many fills ran on the job workers.
    int32_t parallelFillCount() const { return m_parallelFills; }
    // The visible box (map cells) of the last window search.
    const IRegion2D& visibleBox() const { return m_visible; }
    // The map cell window column c / row r shows.
    int32_t mapColumnOf(int32_t c) const;
    int32_t mapRowOf(int32_t r) const;

    // Cells per axis of a window of `vertices` vertices, in blocks.
    static int32_t blocksFor(int32_t vertices) { return vertices <= 33 ? 1 : ((vertices - 2) >> 5) + 1; }

protected:
    ~HeightMapRenderObjClass() override;

private:
    void freeBlocks();
    // The four vertices of every cell of `update` into the CPU copy and, when given, into `locked`
    // (the block's mapped vertices from `lockedFirst`).
    void fillBlockCells(TerrainVertex* locked, int32_t lockedFirst, TerrainVertex* copy, const TerrainBlockUpdate& update,
                        const WorldHeightMap& map, SceneIterator* lights) const;
    void appendThreeWayCell(uint32_t key);
    void searchVisibleCells(const FrustumClass& frustum, const WorldHeightMap& map, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1, int32_t minimum);
    bool testVisibleCell(const FrustumClass& frustum, const WorldHeightMap& map, int32_t x, int32_t y);
    // The ring on one axis after the map moved the start by d lines: the offset moves and the lines
    // that entered (and the one next to them) are rewritten.
    void scrollRing(bool columns, int32_t d, WorldHeightMap* map, SceneIterator* lights);

    std::vector<std::string> m_steps;
    std::vector<uint32_t> m_threeWayCells; // (y << 16) | x, map cells
    int32_t m_threeWayCapacity = 0;
    int32_t m_threeWayDrawn = 0;
    std::vector<DeviceVertexBufferClass*> m_blockBuffers;
    std::vector<std::vector<TerrainVertex>> m_blockCopies;
    std::vector<BlockBox> m_blockBounds;
    std::vector<uint8_t> m_blockBoundsStale;
    int32_t m_ringOffsetX = 0;
    int32_t m_ringOffsetY = 0;
    DeviceIndexBufferClass* m_blockIndexBuffer = nullptr;
    int32_t m_blocksX = 0;
    int32_t m_blocksY = 0;
    int32_t m_blockCount = 0;
    bool m_gpuPointLights = false;
    bool m_gpuTerrainLighting = false;
    bool m_gpuTerrainLightingWanted = false;
    bool m_alternateAxis = false;
    TerrainLightSet m_lightRecord{};
    int32_t m_parallelFills = 0;
    IRegion2D m_visible{};
};
