#pragma once
// Y3DTerrainLogic: the terrain logic over the logic height field read from the map
// (WorldHeightMap). Heights, normals, cliffs and line of sight all come from that field, which every
// peer reads alike, display or not. It also answers the terrain questions of things
// (TheThingTerrain) from its creation to its destruction.
//
// Logic thread only.

#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Thing/Thing.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"

#include <memory>

class Y3DTerrainLogic : public TerrainLogic, public ThingTerrainInterface {
public:
    Y3DTerrainLogic();
    ~Y3DTerrainLogic() override;

    void init() override;
    // Its own version byte, then the base's block; version 2 adds the height field (craters and
    // flattening change it during a match): a 32-bit count, then one byte per cell. A version 1
    // block keeps the map's heights; a count other than the map's is SaveCode 6.
    void xfer(Xfer& xfer) override;
    void reset() override;

    // Reads the map's logic data; a damaged map throws ERROR_CORRUPT_FILE (its reason in the engine
    // log). False when the file cannot be read or its links are refused.
    bool loadMap(const AsciiString& filename, bool query) override;
    void newMap(bool query) override;

    float getGroundHeight(float x, float y, Coord3D* normal) const override;
    float getGroundHeight(float x, float y) const override { return getGroundHeight(x, y, nullptr); }
    float getLayerHeight(float x, float y, int32_t layer, Coord3D* normal, bool clip) const override;
    float getLayerHeight(float x, float y, int32_t layer) const override
    {
        return getLayerHeight(x, y, layer, nullptr, true);
    }
    bool isClearLineOfSight(const Coord3D& from, const Coord3D& to) const override;
    bool isCliffCell(float x, float y) const override;
    // From the map's texture classes, else the default terrain (null when there is none).
    const TerrainType* getTerrainTypeAt(float x, float y) const override;
    using TerrainLogic::alignOnTerrain;
    using TerrainLogic::isUnderwater;

    void getExtent(Region3D& extent) const override;
    void getMaximumPathfindExtent(Region3D& extent) const override;
    void getLargestExtent(Region3D& extent) const override;

    // The logic height field of the loaded map (null before a map is loaded).
    const WorldHeightMap* getHeightMap() const override { return m_heightMap.get(); }
    float getMinHeight() const { return m_minHeight; }
    float getMaxHeight() const { return m_maxHeight; }

    // --- ThingTerrainInterface.
    bool isUnderwater(float x, float y, float* waterZ) const override { return isUnderwater(x, y, waterZ, nullptr); }
    Matrix3D alignOnTerrain(float angle, const Coord3D& position, bool stickToGround) const override;

protected:
    bool getRawHeight(int32_t cellX, int32_t cellY, int32_t& height) const override;
    void lowerRawHeight(int32_t cellX, int32_t cellY, int32_t height) override;

private:
    std::unique_ptr<WorldHeightMap> m_heightMap;
    float m_minHeight = 0.0f;
    float m_maxHeight = 1.0f;
};
