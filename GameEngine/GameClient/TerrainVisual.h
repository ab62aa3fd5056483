#pragma once
// TerrainVisual (TheTerrainVisual): the client's side of the loaded map. The device layer's visual
// (Y3DTerrainVisual) implements these operations; the base keeps the loaded map's name and answers
// every query with nothing (false, 0 or null), so client code may call them without a device.
//
// Everything here is display-side: nothing the simulation reads comes from a terrain visual (the
// rules read the terrain logic's height field). Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class Object;
class Drawable;
class ThingTemplate;
class GeometryInfo;
class Matrix3D;
class TerrainType;
class WorldHeightMap;

class TerrainVisual : public Snapshot, public SubsystemInterface {
public:
    // Sky-box texture slots (north, east, south, west, top).
    static constexpr int32_t SKYBOX_TEXTURE_COUNT = 5;

    TerrainVisual() = default;
    ~TerrainVisual() override = default;

    // --- Snapshot: version 1, nothing else.
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // Keeps the map's name; false for an empty name.
    virtual bool load(const AsciiString& mapName);
    // Drops the stored name.
    void reset() override { m_mapName.clear(); }
    const AsciiString& getMapName() const { return m_mapName; }

    // --- Queries at a world position.
    virtual void getTerrainColorAt(float x, float y, RGBColor* colour) const {}
    virtual const TerrainType* getTerrainTile(float x, float y) const { return nullptr; }
    // The segment start-end against the ground; the contact point into `result` when given.
    virtual bool intersectTerrain(const Coord3D* start, const Coord3D* end, Coord3D* result) { return false; }

    // --- The vertex water grid (the name argument is unused: grid 0 only).
    virtual void enableWaterGrid(bool enable) {}
    virtual void setWaterGridHeightClamps(const char* name, float low, float high) {}
    virtual void setWaterAttenuationFactors(const char* name, float a, float b, float c, float range) {}
    virtual void setWaterTransform(const Matrix3D* transform) {}
    virtual void placeWaterGrid(const char* name, float angle, float x, float y, float z) {}
    virtual void getWaterTransform(const char* name, Matrix3D* transform) const {}
    virtual void setWaterGridResolution(const char* name, float cellsX, float cellsY, float cellSize) {}
    virtual void getWaterGridResolution(const char* name, float* cellsX, float* cellsY, float* cellSize) const {}
    virtual void changeWaterHeight(float x, float y, float delta) {}
    virtual void addWaterVelocity(float x, float y, float velocity, float preferredHeight) {}
    virtual bool getWaterGridHeight(float x, float y, float* height) const { return false; }

    // --- Companions of the terrain render object.
    virtual void releaseTerrainTracks() {}
    virtual void refreshShoreline() {}
    virtual void addFactionBib(const Object* object, bool highlight, float extraWidth) {}
    virtual void removeFactionBib(const Object* object) {}
    virtual void addFactionBibDrawable(const Drawable* drawable, bool highlight, float extraWidth) {}
    virtual void removeFactionBibDrawable(const Drawable* drawable) {}
    virtual void removeAllBibs() {}
    virtual void removeBibHighlighting() {}
    virtual void removeTreesAndPropsForConstruction(const Coord3D* position, const GeometryInfo& geometry, float angle)
    {}
    virtual void addProp(const ThingTemplate* type, const Coord3D* location, float angle) {}
    // A scorch mark on the ground (explosions).
    virtual void addScorch(const Coord3D& position, float radius, int32_t scorchType) {}

    // --- Raw heights: array cell coordinates relative to the border.
    virtual void setRawMapHeight(const ICoord2D* cell, int32_t height) {}
    virtual int32_t getRawMapHeight(const ICoord2D* cell) const { return 0; }
    // The map the visual draws (null before a map is loaded).
    virtual WorldHeightMap* getHeightMap() { return nullptr; }
    virtual WorldHeightMap* getSecondaryHeightMap() { return nullptr; }
    // The logic's height field, which every height query answers from (null without one).
    virtual const WorldHeightMap* getLogicHeightMap() const { return nullptr; }

    virtual void replaceSkyboxTextures(const AsciiString* oldNames[SKYBOX_TEXTURE_COUNT],
                                       const AsciiString* newNames[SKYBOX_TEXTURE_COUNT])
    {}

private:
    AsciiString m_mapName;
};
