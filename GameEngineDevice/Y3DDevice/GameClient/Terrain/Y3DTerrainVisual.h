#pragma once
// Y3DTerrainVisual: the device layer's terrain visual and the terrain logic's client. At init it
// makes the terrain render object (HeightMapRenderObjClass, collision mask 2) and the shadow
// manager; each map load reads the map again in render mode over the logic's height bytes, places
// the map's lights and scorch marks, builds the map's tile atlas (with a scene) and binds the map
// and the atlas to the render object. The logic's terrain
// requests (TerrainClient) arrive through the logic-to-client queue: a lowered height sample only
// marks the render object for a rebuild, because the logic has already lowered the one height field.
//
// At init it also makes the water object (TheWaterRenderObject, in the scene unless WaterType is 1)
// and the tread tracks manager (TheTerrainTracksManager); reset clears the water's mesh and every
// track, a map load refreshes the standing water texture and the shore waves. Smudges join with
// their own work.
//
// Save block, version 4: the base block; the water-grid flag (it must equal the running one); from
// version 2 a cell count and that many height bytes (read and dropped: the terrain logic's own
// block restores the heights; a count that is negative, above the largest map or beyond the bytes
// left is XFER_STATUS_BAD_VALUE); from version 3 the render object's block; from version 4 the
// water object's block (its vertex water grid).
//
// Main thread only.

#include "BaseLib/Vector3.h"
#include "GameEngine/GameClient/TerrainVisual.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"

#include <array>
#include <memory>

class HeightMapRenderObjClass;
class RTS3DScene;
class TerrainTextureSet;
class TerrainTiles;
class Y3DShadowManager;
class WaterRenderObjClass;
class TerrainTracksRenderObjClassSystem;
class GeometryInfo;

class Y3DTerrainVisual : public TerrainVisual, public TerrainClient {
public:
    Y3DTerrainVisual();
    ~Y3DTerrainVisual() override;

    // The 3D scene the render object and the map's lights go into (not owned; null: none).
    void setScene(RTS3DScene* scene) { m_scene = scene; }

    // --- SubsystemInterface.
    void init() override;
    void reset() override;

    // --- Snapshot.
    void xfer(Xfer& xfer) override;

    // --- TerrainVisual.
    bool load(const AsciiString& mapName) override;
    // The mean colour of the source tile under (x, y); black without a read map or its tiles.
    void getTerrainColorAt(float x, float y, RGBColor* colour) const override;
    const TerrainType* getTerrainTile(float x, float y) const override;
    bool intersectTerrain(const Coord3D* start, const Coord3D* end, Coord3D* result) override;
    void enableWaterGrid(bool enable) override;
    bool isWaterGridEnabled() const { return m_waterGridEnabled; }
    void setWaterGridHeightClamps(const char* name, float low, float high) override;
    void setWaterAttenuationFactors(const char* name, float a, float b, float c, float range) override;
    void placeWaterGrid(const char* name, float angle, float x, float y, float z) override;
    void getWaterTransform(const char* name, Matrix3D* transform) const override;
    void setWaterGridResolution(const char* name, float cellsX, float cellsY, float cellSize) override;
    void getWaterGridResolution(const char* name, float* cellsX, float* cellsY, float* cellSize) const override;
    void changeWaterHeight(float x, float y, float delta) override;
    void addWaterVelocity(float x, float y, float velocity, float preferredHeight) override;
    void addFactionBib(const Object* object, bool highlight, float extraWidth) override;
    void addFactionBibDrawable(const Drawable* drawable, bool highlight, float extraWidth) override;
    void removeFactionBib(const Object* object) override;
    void removeFactionBibDrawable(const Drawable* drawable) override;
    void removeAllBibs() override;
    void removeBibHighlighting() override;
    void removeTreesAndPropsForConstruction(const Coord3D* position, const GeometryInfo& geometry,
                                            float angle) override;
    // A prop of the map: id 1, the type's Scale, the model its first draw module shows at the current
    // time of day and weather; nothing for a type without a model draw.
    void addProp(const ThingTemplate* type, const Coord3D* location, float angle) override;
    void addScorch(const Coord3D& position, float radius, int32_t scorchType) override;
    void setRawMapHeight(const ICoord2D* cell, int32_t height) override;
    int32_t getRawMapHeight(const ICoord2D* cell) const override;
    // Null while the logic's current map is not the one the visual read (between a new logic map
    // and the visual's load of it: the old height field is gone).
    WorldHeightMap* getHeightMap() override { return liveHeightMap(); }
    WorldHeightMap* getSecondaryHeightMap() override { return liveHeightMap(); }
    const WorldHeightMap* getLogicHeightMap() const override;
    void replaceSkyboxTextures(const AsciiString* oldNames[SKYBOX_TEXTURE_COUNT],
                               const AsciiString* newNames[SKYBOX_TEXTURE_COUNT]) override;
    const AsciiString& currentSkyboxTexture(int32_t slot) const
    {
        return m_currentSkybox[static_cast<std::size_t>(slot)];
    }
    const AsciiString& initialSkyboxTexture(int32_t slot) const
    {
        return m_initialSkybox[static_cast<std::size_t>(slot)];
    }

    // --- TerrainClient (the logic's requests, run from the logic-to-client queue).
    void loadTerrainVisual(const AsciiString& mapFile) override { load(mapFile); }
    void newMap() override {}
    void setTimeOfDay(int32_t timeOfDay) override;
    void setWaterGrid(const WaterGridSetting& setting) override;
    void replaceSkyboxTextures(const std::array<AsciiString, 5>& oldNames,
                               const std::array<AsciiString, 5>& newNames) override;
    void lowerHeightSample(int32_t x, int32_t y, uint8_t height) override;
    void refitCamera() override {}
    void pushWaterSurface(float x, float y, float velocity, float preferredHeight) override
    {
        addWaterVelocity(x, y, velocity, preferredHeight);
    }

    HeightMapRenderObjClass* getTerrainRenderObject() const { return m_terrainRenderObject; }
    Y3DShadowManager* getShadowManager() const { return m_shadowManager.get(); }
    WaterRenderObjClass* getWaterRenderObject() const { return m_water; }
    TerrainTracksRenderObjClassSystem* getTracksManager() const { return m_tracks.get(); }
    // Once per client update: the water's animation (logicFrame: the logic's frame number).
    void updateWater(uint32_t logicFrame);

    // The bib rectangle of a thing in its local coordinates at height 0, corners (xmin, ymin),
    // (xmax, ymin), (xmax, ymax), (xmin, ymax): x from -(major + m) to major + m + exitWidth, y
    // +-(minor for a box, else major) + m, with m = extraWidth + extraBibWidth.
    static std::array<Vector3, 4> bibCorners(const GeometryInfo& geometry, float exitWidth, float extraBibWidth,
                                             float extraWidth);

private:
    WorldHeightMap* liveHeightMap() const;
    // The water surface joins the scene unless the water type draws none (1) or it is in already.
    void placeWaterInScene();
    void placeMapLights();
    void placeMapScorches();
    // Loads the map's tiles, builds its atlas and binds it to the render object (with a scene only).
    void bindTerrainAtlas();
    void releaseTerrainAtlas();

    HeightMapRenderObjClass* m_terrainRenderObject = nullptr; // one reference
    std::unique_ptr<WorldHeightMap> m_heightMap;              // render mode, over the logic's heights
    const WorldHeightMap* m_logicMapOfHeightMap = nullptr;    // the logic map m_heightMap reads
    std::unique_ptr<TerrainTiles> m_tiles;                    // the tiles of m_heightMap's classes
    std::unique_ptr<TerrainTextureSet> m_textures;            // their atlas, bound to the render object
    std::unique_ptr<Y3DShadowManager> m_shadowManager;
    WaterRenderObjClass* m_water = nullptr; // one reference
    std::unique_ptr<TerrainTracksRenderObjClassSystem> m_tracks;
    RTS3DScene* m_scene = nullptr;
    bool m_waterGridEnabled = false;
    std::array<AsciiString, SKYBOX_TEXTURE_COUNT> m_currentSkybox;
    std::array<AsciiString, SKYBOX_TEXTURE_COUNT> m_initialSkybox;
};
