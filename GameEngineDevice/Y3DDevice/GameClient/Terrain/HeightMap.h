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

#include <memory>
#include <string>
#include <vector>

class FrustumClass;
class TerrainAtlas;
class TerrainTextureSet;
class LightClass;
class TerrainTessellationMask;
class Y3DDynamicLight;
class Y3DBridgeBuffer;
class Y3DRoadBuffer;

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

    // Dynamic lights considered per frame.
    static constexpr int32_t MAX_FRAME_LIGHTS = 20;
    // The 3-way quad budget: shared by every terrain object, grown by 16 after a frame that used it all.
    static constexpr int32_t THREE_WAY_FIRST_BUDGET = 256;
    static constexpr int32_t THREE_WAY_MAX_BUDGET = 10000;
    static constexpr int32_t THREE_WAY_BUDGET_STEP = 16;
    static constexpr uint32_t SHADER_OVERLAY = 0x0008441B;
    static constexpr uint32_t SHADER_THREE_WAY = 0x00094413;
    static constexpr uint32_t SHADER_THREE_WAY_DIAGNOSTIC = 0x00084013;
    static constexpr uint32_t OVERLAY_TEXTURE_FACTOR = 0xFF808080;
    static constexpr uint32_t RESTORED_TEXTURE_FACTOR = 0xFF008000;

    // Registers itself as the current height-map render object.
    HeightMapRenderObjClass();

    // Draws the blocks (overlay, mask, plain or normal mode) and the terrain's layers in their
    // fixed order: shoreline, 3-way blends, roads, terrain shadow, props, scorch marks, bridges,
    // tracks, the shroud pass, waypoints and bibs (see HeightMapDraw.cpp).
    void Render(RenderInfoClass& info) override;
    // Once a frame, outside the reflection pass: the lighting mode, the dynamic lights near the
    // window, the GPU light list or the CPU relighting (see TerrainLights.cpp).
    void On_Frame_Update() override;

    // --- Lights.
    // Fills the light record from the global and scene lights; true when the GPU may light the
    // terrain (no -cpuTerrainLights, a device, at most 3 global and 16 scene lights).
    bool gatherTerrainLights();
    // Re-colours the cells of window cells [x0, x1) x [y0, y1) (block's first cell (left, top))
    // that the lights' current or previous ranges touch, from the block's CPU copy. -1 without
    // blocks or map, else 0.
    int32_t relightBlock(int32_t block, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left, int32_t top,
                         Y3DDynamicLight* const* lights, int32_t count);
    // The static vertex's colour plus the enabled lights' contribution at `normal`, alpha kept.
    static void addDynamicLightColour(TerrainVertex& out, const TerrainVertex& vertex, const Vector3& normal,
                                      Y3DDynamicLight* const* lights, int32_t count);
    // The dynamic lights collected by the last On_Frame_Update.
    const std::vector<Y3DDynamicLight*>& collectedLights() const { return m_collected; }
    const TerrainLightSet& lightRecord() const { return m_lightRecord; }
    bool isGpuPointLights() const { return m_gpuPointLights; }

    // --- Drawing.
    bool isBlockVisible(int32_t block, CameraClass* camera);
    // With `clearShroud`: the blocks that shroud is white over are left out (its pass would multiply
    // them by one).
    void renderAllBlocks(CameraClass* camera, bool cull, const Y3DShroud* clearShroud = nullptr);
    // The cells of a block the shroud is not white over.
    void drawShroudedCells(int32_t block, const Y3DShroud& shroud);
    void renderThreeWayBlends(bool reflection);
    static int32_t getThreeWayBudget() { return s_threeWayBudget; }
    static void setThreeWayBudget(int32_t budget) { s_threeWayBudget = budget; }
    const BlockBox& blockBox(int32_t block) const { return m_blockBounds[static_cast<std::size_t>(block)]; }
    TerrainTessellationMask* peekTessellationMask() const { return m_tessellationMask.get(); }
    // The map's roads, loaded from the map object list with every new height map; drawn in the
    // "roads" step. Null without a map.
    Y3DRoadBuffer* peekRoadBuffer() const { return m_roadBuffer.get(); }
    // The map's road bridges, taken in the logic's order with every new height map and drawn in the
    // "bridges" step, following the terrain logic's bridges. Null without a map.
    Y3DBridgeBuffer* peekBridgeBuffer() const { return m_bridgeBuffer.get(); }
    // Device reset: the road textures and the bridge buffer's resources go and come back too; the
    // bridges are rebuilt at their next update; a texture set given by setTerrainTextures is filled
    // again.
    void releaseResources() override;
    void reacquireResources() override;
    // The map's texture atlas and its two device textures (the tiles and the blend layer), owned by
    // whoever made them: the vertex fill takes every cell's tile and blend coordinates from it, the
    // draws bind the textures and the 3-way query reads it. Without one the coordinates are 0 with
    // no blend weight, no texture is bound and no 3-way cell is drawn. The next fill uses it.
    void setTerrainAtlas(const TerrainAtlas* atlas, TextureClass* terrain = nullptr, TextureClass* blend = nullptr)
    {
        m_atlas = atlas;
        m_terrainTexture = atlas != nullptr ? terrain : nullptr;
        m_blendTexture = atlas != nullptr ? blend : nullptr;
        m_textureSet = nullptr;
    }
    // The same from a whole texture set, which a device reset also fills again (none: no atlas).
    void setTerrainTextures(TerrainTextureSet* set);
    // The 3-way query of map cell (x, y): the third tile's coordinates, the corner alphas, the flip
    // flag and the height-diagonal flag; false when the cell has no third tile.
    virtual bool threeWayCell(int32_t x, int32_t y, float u[4], float v[4], uint8_t alpha[4], bool* flip,
                              bool* heightDiagonal) const;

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
    void updateBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, WorldHeightMap* map,
                     SceneIterator* lights) override;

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
    const TerrainVertex* blockVertices(int32_t block) const
    {
        return m_blockCopies[static_cast<std::size_t>(block)].data();
    }
    DeviceVertexBufferClass* peekBlockVertexBuffer(int32_t block) const
    {
        return m_blockBuffers[static_cast<std::size_t>(block)];
    }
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
    void fillBlockCells(TerrainVertex* locked, int32_t lockedFirst, TerrainVertex* copy,
                        const TerrainBlockUpdate& update, const WorldHeightMap& map, SceneIterator* lights) const;
    void appendThreeWayCell(uint32_t key);
    void searchVisibleCells(const FrustumClass& frustum, const WorldHeightMap& map, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1, int32_t minimum);
    bool testVisibleCell(const FrustumClass& frustum, const WorldHeightMap& map, int32_t x, int32_t y);
    // The ring on one axis after the map moved the start by d lines: the offset moves and the lines
    // that entered (and the one next to them) are rewritten.
    void scrollRing(bool columns, int32_t d, WorldHeightMap* map, SceneIterator* lights);
    void drawBlock(int32_t block);
    // Unbinds stages 0 and 1, restores the default stage states and marks the shader changed.
    static void resetStages();
    void sendTerrainSwitches(bool tessellation, bool heightField, bool detail);

    static inline int32_t s_threeWayBudget = THREE_WAY_FIRST_BUDGET;
    std::vector<Y3DDynamicLight*> m_collected;
    std::unique_ptr<TerrainTessellationMask> m_tessellationMask;
    std::unique_ptr<Y3DRoadBuffer> m_roadBuffer;
    std::unique_ptr<Y3DBridgeBuffer> m_bridgeBuffer;
    const TerrainAtlas* m_atlas = nullptr;
    TextureClass* m_terrainTexture = nullptr;
    TextureClass* m_blendTexture = nullptr;
    TerrainTextureSet* m_textureSet = nullptr;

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
