#pragma once
// The terrain's device textures and the data handed to the render core's terrain layers.
//
// The atlas texture classes are in TerrainTextureClasses.h.
//
// TerrainTextureSet builds, for a render-mode map and its loaded tiles, in this order: the atlas
// layout, the colour atlas texture (filled, lower levels box filtered, the global data's
// TextureReductionFactor as level of detail), the alpha handle, the edge atlas, the ground-detail
// grid, the relief atlas, the tessellation atlas with the per-vertex class map, and the map's flip
// bits. A texture the device cannot fill (no device texture, narrower than the atlas, or, above
// scale 1, not A8R8G8B8) stays unfilled with a stored height of 0 and one "TERRAINATLAS unfilled:
// <reason>" line; with texture statistics on ("-logTextureStats") the atlas logs its size lines.
// Destroying the set takes the relief and tessellation atlases back from the render core.
//
// Main thread only.

#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextureClasses.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/VertexClassMap.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <memory>
#include <string>
#include <vector>

class GroundDetailNames;

// Fills a texture's level 0 with `pixels` (blue, green, red, alpha, top row first, width x height)
// and its lower levels with their 2 x 2 boxes. False with `reason` when the device texture is
// missing, narrower than `width`, or (when `needFormat`) not A8R8G8B8; with another format and
// !needFormat the levels are left as they are and the answer is true.
bool fillTerrainTexture(TextureClass& texture, const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                        bool needFormat, std::string& reason);

class TerrainTextureSet {
public:
    // Builds everything for `map` from `tiles` (whose relief and tessellation tables are read
    // as loaded). `names`: the ground-detail names (loaded on first use when null).
    TerrainTextureSet(WorldHeightMap& map, TerrainTiles& tiles, const GroundDetailNames* names = nullptr);
    ~TerrainTextureSet();
    TerrainTextureSet(const TerrainTextureSet&) = delete;
    TerrainTextureSet& operator=(const TerrainTextureSet&) = delete;

    const TerrainAtlas& atlas() const { return *m_atlas; }
    TerrainAtlas& atlas() { return *m_atlas; }
    TerrainTextureClass* getTerrainTexture() const { return m_texture; }
    AlphaTerrainTextureClass* getAlphaTerrainTexture() const { return m_alpha; }
    AlphaEdgeTextureClass* getEdgeTerrainTexture() const { return m_edge; }
    TerrainTextureClass* getReliefTexture() const { return m_relief; }
    TerrainTextureClass* getTessellationTexture() const { return m_tessellation; }
    // The atlas height the coordinates divide by (0 while the atlas is unfilled) and the edge's.
    int32_t storedHeight() const { return m_storedHeight; }
    int32_t storedEdgeHeight() const { return m_storedEdgeHeight; }
    const TerrainDetailTable& detailGrid() const { return *m_detailGrid; }
    // Drops the atlas's top `level` mip levels through the render core.
    void setTextureLOD(int32_t level);
    // Writes the filled atlases (colour, edge, relief, tessellation) into their textures again, as
    // they were built: after a device reset, which may have given them back blank.
    void refill();

private:
    void buildColourAtlas();
    void buildEdgeAtlas();
    void buildGroundDetail(const GroundDetailNames* names);
    void buildReliefAtlas();
    void buildTessellationAtlas();
    // The tiles of `table` that take the positions of the source tiles with their numbers; the rest
    // are released. Answers how many are kept.
    int32_t placeLikeSourceTiles(TileTable& table);
    void releaseRelief();
    void releaseTessellation();

    WorldHeightMap& m_map;
    TerrainTiles& m_tiles;
    std::unique_ptr<TerrainAtlas> m_atlas;
    TerrainTextureClass* m_texture = nullptr;
    AlphaTerrainTextureClass* m_alpha = nullptr;
    AlphaEdgeTextureClass* m_edge = nullptr;
    TerrainTextureClass* m_relief = nullptr;
    TerrainTextureClass* m_tessellation = nullptr;
    TerrainTextureRecord m_reliefRecord;
    TerrainTextureRecord m_tessellationRecord;
    std::unique_ptr<TerrainDetailTable> m_detailGrid;
    std::unique_ptr<TessellationClassSet> m_classSet;
    bool m_tessellationBound = false;
    int32_t m_storedHeight = 0;
    int32_t m_storedEdgeHeight = 0;
    int32_t m_reliefScale = 1;
    int32_t m_tessellationScale = 1;
};
