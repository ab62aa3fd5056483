/*
 * Owns the drawn side of the terrain: the height map render object with its tiles and textures,
 * the water, the shadow manager and the track system. load builds a render height map on top of
 * the logic's map, then binds textures, lights, scorches and water to it in a fixed order. Queries
 * and edits go through liveHeightMap, which yields the map just while the logic still uses the one
 * it was built from. The remaining methods mostly guard against a missing render or water object
 * and forward the call, while xfer carries the state through saves.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTerrainVisual.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/Map/Y3DTerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTiles.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"

#include <algorithm>
#include <cstring>

namespace {

// The largest cell count a map can have (WorldHeightMap::MAX_SIDE squared).
constexpr int64_t MAX_SAVED_CELLS = int64_t{WorldHeightMap::MAX_SIDE} * WorldHeightMap::MAX_SIDE;
// Size of the stack buffer that xfer moves height bytes through, so a large map needs no heap
// copy.
constexpr int32_t HEIGHT_CHUNK = 4096;

// Unpacks 0xRRGGBB into channels from 0 to 1: 0xFF8000 becomes about (1.0, 0.502, 0.0). The cast
// to unsigned keeps the shifts free of sign bits when the top byte is set.
Vector3 colourOf(int32_t rgb)
{
    const auto c = static_cast<uint32_t>(rgb);
    return Vector3(static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(c & 0xFF) / 255.0f);
}

NameKeyType key(const char* name)
{
    return TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->nameToKey(name) : NAMEKEY_INVALID;
}

} // namespace

Y3DTerrainVisual::Y3DTerrainVisual() = default;

// The order matters: the render object leaves the scene and lets go of the height map and the
// atlas while all of them still exist. releaseTerrainAtlas calls into the render object, so that
// reference is dropped after it, and the height map goes last.
Y3DTerrainVisual::~Y3DTerrainVisual()
{
    // The global is cleared just when it points to this visual's own object, so another visual's
    // object stays registered.
    if (m_terrainRenderObject != nullptr && TheTerrainRenderObject == m_terrainRenderObject)
        TheTerrainRenderObject = nullptr;
    m_shadowManager.reset();
    m_tracks.reset();
    if (m_water != nullptr) {
        if (m_water->Peek_Scene() != nullptr)
            m_water->Peek_Scene()->Remove_Render_Object(m_water);
        m_water->Release_Ref();
        m_water = nullptr;
    }
    if (m_terrainRenderObject != nullptr) {
        if (m_terrainRenderObject->Peek_Scene() != nullptr)
            m_terrainRenderObject->Peek_Scene()->Remove_Render_Object(m_terrainRenderObject);
        m_terrainRenderObject->attachHeightMap(0, 0, nullptr, nullptr, false);
    }
    releaseTerrainAtlas();
    if (m_terrainRenderObject != nullptr) {
        m_terrainRenderObject->Release_Ref();
        m_terrainRenderObject = nullptr;
    }
    m_heightMap.reset();
}

// The tiles are loaded from the height map first, since the texture set is built from both. The
// render object receives a raw pointer; ownership stays here, which is why releaseTerrainAtlas
// must run before either set is replaced.
void Y3DTerrainVisual::bindTerrainAtlas()
{
    if (m_scene == nullptr || m_heightMap == nullptr || m_terrainRenderObject == nullptr)
        return;
    m_tiles = std::make_unique<TerrainTiles>();
    m_tiles->loadClassTiles(*m_heightMap);
    m_textures = std::make_unique<TerrainTextureSet>(*m_heightMap, *m_tiles);
    m_terrainRenderObject->setTerrainTextures(m_textures.get());
}

void Y3DTerrainVisual::releaseTerrainAtlas()
{
    // The render object is detached before the sets are destroyed, so it is not left with a
    // pointer to freed textures. The textures then go before the tiles they were built from.
    if (m_terrainRenderObject != nullptr)
        m_terrainRenderObject->setTerrainAtlas(nullptr);
    m_textures.reset();
    m_tiles.reset();
}

// Each part is created just when it is absent, so a second call keeps the existing objects and
// their state. Without global data the water gets type 0, zero extents and no cloud plane.
void Y3DTerrainVisual::init()
{
    if (m_terrainRenderObject == nullptr) {
        m_terrainRenderObject = new HeightMapRenderObjClass();
        m_terrainRenderObject->Set_Collision_Mask(2);
    }
    if (m_shadowManager == nullptr) {
        m_shadowManager = std::make_unique<Y3DShadowManager>();
        m_shadowManager->init();
    }
    if (m_water == nullptr) {
        m_water = new WaterRenderObjClass();
        TheWaterRenderObject = m_water;
        const GlobalData* global = TheWritableGlobalData;
        const int32_t type = global != nullptr ? global->waterType : 0;
        m_water->initWater(global != nullptr ? global->waterPositionZ : 0.0f,
                           global != nullptr ? global->waterExtentX : 0.0f,
                           global != nullptr ? global->waterExtentY : 0.0f, m_scene, type);
        m_water->setUseCloudPlane(global != nullptr && global->useCloudPlane);
        placeWaterInScene();
    }
    if (m_tracks == nullptr) {
        m_tracks = std::make_unique<TerrainTracksRenderObjClassSystem>();
        m_tracks->init(m_scene);
    }
}

void Y3DTerrainVisual::updateWater(uint32_t logicFrame)
{
    if (m_water != nullptr)
        m_water->updateAnimation(logicFrame);
}

// Clears what a game has added but keeps the objects themselves and the height map; whether that
// map may still be used is decided by liveHeightMap.
void Y3DTerrainVisual::reset()
{
    TerrainVisual::reset();
    if (m_terrainRenderObject != nullptr)
        m_terrainRenderObject->reset();
    if (m_shadowManager != nullptr)
        m_shadowManager->reset();
    if (m_water != nullptr)
        m_water->clearWaterState();
    if (m_tracks != nullptr)
        m_tracks->clearAllTracks();
    // The sky box goes back to the textures it had before the first replacement (the water object
    // swaps the textures once it exists).
    for (int32_t slot = 0; slot < SKYBOX_TEXTURE_COUNT; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        if (!m_initialSkybox[i].isEmpty() && m_currentSkybox[i] != m_initialSkybox[i])
            m_currentSkybox[i] = m_initialSkybox[i];
    }
}

const WorldHeightMap* Y3DTerrainVisual::getLogicHeightMap() const
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getHeightMap() : nullptr;
}

// The render map reads the height bytes of the logic map it was built from, so it is usable just
// as long as the logic still holds that same map. Once the logic has switched maps or dropped its
// own, this answers null, and callers must treat that as no terrain. The test compares addresses,
// not contents.
WorldHeightMap* Y3DTerrainVisual::liveHeightMap() const
{
    return m_heightMap != nullptr && getLogicHeightMap() == m_logicMapOfHeightMap ? m_heightMap.get() : nullptr;
}

// Answers false when the base load, the file, the render object or the logic map is missing, and
// throws when the file opens but its map data is corrupt. The logic must have loaded its own map
// before this runs, because the render map is built on top of it.
bool Y3DTerrainVisual::load(const AsciiString& mapName)
{
    if (!TerrainVisual::load(mapName))
        return false;
    CachedFileInputStream stream;
    // A map that cannot be opened answers false; the render object stays for the next load.
    if (!stream.open(mapName.str()))
        return false;
    if (m_terrainRenderObject == nullptr)
        return false;
    enableWaterGrid(false);
    const WorldHeightMap* logicMap = getLogicHeightMap();
    if (logicMap == nullptr)
        return false;
    // The old map is taken apart from the user down to the data: the render object lets go of it,
    // then the atlas built from it is freed, then the map itself. The checks above come earlier,
    // so a load that fails there leaves the old map attached.
    m_terrainRenderObject->attachHeightMap(0, 0, nullptr, nullptr, false);
    releaseTerrainAtlas();
    m_heightMap.reset();
    m_logicMapOfHeightMap = nullptr;
    // The render map only reads the logic's height bytes; it never writes them.
    auto map = std::make_unique<WorldHeightMap>(stream, const_cast<WorldHeightMap&>(*logicMap));
    // The old map is already gone here, so after this throw m_heightMap is null and liveHeightMap
    // answers null until a load succeeds.
    if (map->loadFailed())
        throw ERROR_CORRUPT_FILE;
    m_heightMap = std::move(map);
    // Remembered together with the map, since liveHeightMap compares this pointer with the logic's
    // current one.
    m_logicMapOfHeightMap = logicMap;
    if (m_shadowManager != nullptr && m_heightMap->hasShadowColor())
        m_shadowManager->setShadowColor(m_heightMap->getShadowColor());
    // The map's lights must be in the scene before the light iterator below is created, or
    // attachHeightMap would be handed a list without them. The textures are likewise bound before
    // the map is attached.
    placeMapLights();
    bindTerrainAtlas();
    SceneIterator* lights = m_scene != nullptr ? m_scene->createLightIterator() : nullptr;
    m_terrainRenderObject->attachHeightMap(m_heightMap->getDrawWidth(), m_heightMap->getDrawHeight(), m_heightMap.get(),
                                           lights, true);
    // The iterator belongs to the scene and is needed just for the attach call, so it is handed
    // back at once.
    if (lights != nullptr)
        m_scene->destroyLightIterator(lights);
    // A display reset between games empties the scene: the terrain and the water go back in.
    if (m_scene != nullptr && m_terrainRenderObject->Peek_Scene() == nullptr)
        m_scene->Add_Render_Object(m_terrainRenderObject);
    placeWaterInScene();
    placeMapScorches();
    if (m_water != nullptr) {
        m_water->refreshStandingWaterTexture();
        m_water->loadWaterTracks();
    }
    return true;
}

void Y3DTerrainVisual::placeWaterInScene()
{
    const GlobalData* global = TheWritableGlobalData;
    const int32_t type = global != nullptr ? global->waterType : 0;
    // Water of type 1 is never added to the scene here. The Peek_Scene test lets init and load
    // both call this without adding the object twice.
    if (m_water != nullptr && m_scene != nullptr && type != 1 && m_water->Peek_Scene() == nullptr)
        m_scene->Add_Render_Object(m_water);
}

void Y3DTerrainVisual::placeMapLights()
{
    for (MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext()) {
        if (!object->isLight())
            continue;
        const NameKeyDictionary& properties = *object->getProperties();
        Coord3D position = *object->getLocation();
        if (position.z < 0.0f)
            position.z = m_terrainRenderObject->heightAndNormalAt(position.x, position.y, nullptr) +
                         properties.getReal(key("lightHeightAboveTerrain"));
        if (m_scene == nullptr)
            continue;
        // The light starts with one reference held here; the scene takes its own when the light is
        // added, so the release below leaves the scene as its keeper.
        auto* light = new LightClass(LightClass::POINT);
        light->Set_Ambient(colourOf(properties.getInt(key("lightAmbientColor"))));
        light->Set_Diffuse(colourOf(properties.getInt(key("lightDiffuseColor"))));
        light->Set_Position(Vector3(position.x, position.y, position.z));
        light->Set_Far_Attenuation_Range(properties.getReal(key("lightInnerRadius")),
                                         properties.getReal(key("lightOuterRadius")));
        m_scene->Add_Render_Object(light);
        light->Release_Ref();
    }
}

// Walks the same map object list as placeMapLights, but hands the position over unchanged, with no
// adjustment of z.
void Y3DTerrainVisual::placeMapScorches()
{
    for (MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext()) {
        if (!object->isScorch())
            continue;
        const NameKeyDictionary& properties = *object->getProperties();
        const Coord3D& at = *object->getLocation();
        m_terrainRenderObject->addScorch(Vector3(at.x, at.y, at.z), properties.getReal(key("objectRadius")),
                                         properties.getInt(key("scorchType")));
    }
}

void Y3DTerrainVisual::getTerrainColorAt(float x, float y, RGBColor* colour) const
{
    if (colour == nullptr)
        return;
    // With no live map or no tiles the mean stays zero, so the caller gets black rather than an
    // untouched colour.
    const WorldHeightMap* map = liveHeightMap();
    const std::array<float, 3> mean =
        map != nullptr && m_tiles != nullptr ? m_tiles->getTerrainColorAt(*map, x, y) : std::array<float, 3>{};
    *colour = RGBColor{mean[0], mean[1], mean[2]};
}

const TerrainType* Y3DTerrainVisual::getTerrainTile(float x, float y) const
{
    const WorldHeightMap* map = liveHeightMap();
    if (map == nullptr || TheTerrainTypes == nullptr)
        return nullptr;
    // An empty name means the map knows no terrain type at that point, and the caller gets null
    // just as it does without a map.
    const AsciiString name = map->getTerrainNameAt(x, y);
    return name.isEmpty() ? nullptr : TheTerrainTypes->findTerrain(name);
}

// Casts the segment from start to end against the terrain render object. result may be null when
// the caller just wants to know whether there is a hit, and it is left untouched on a miss.
bool Y3DTerrainVisual::intersectTerrain(const Coord3D* start, const Coord3D* end, Coord3D* result)
{
    if (start == nullptr || end == nullptr || m_terrainRenderObject == nullptr)
        return false;
    CollisionResult hit;
    RayCollisionQuery query(LineSegmentClass(Vector3(start->x, start->y, start->z), Vector3(end->x, end->y, end->z)),
                            &hit);
    if (!m_terrainRenderObject->Cast_Ray(query))
        return false;
    if (result != nullptr)
        *result = {hit.ContactPoint.X, hit.ContactPoint.Y, hit.ContactPoint.Z};
    return true;
}

// Builds the bib rectangle in the building's own space, at z 0, going round from the rear right
// corner. A box of radii 50 and 30 with both extra widths adding up to 15 and an exit width of 20
// spans x from -65 to 85 and y from -45 to 45. The exit width lengthens just the positive x end,
// and shapes other than boxes use the major radius for both axes.
std::array<Vector3, 4> Y3DTerrainVisual::bibCorners(const GeometryInfo& geometry, float exitWidth, float extraBibWidth,
                                                    float extraWidth)
{
    const float m = extraWidth + extraBibWidth;
    const float major = geometry.getMajorRadius();
    const float side = (geometry.getGeomType() == GEOMETRY_BOX ? geometry.getMinorRadius() : major) + m;
    const float x0 = -(major + m);
    const float x1 = major + m + exitWidth;
    return {Vector3(x0, -side, 0.0f), Vector3(x1, -side, 0.0f), Vector3(x1, side, 0.0f), Vector3(x0, side, 0.0f)};
}

void Y3DTerrainVisual::addFactionBib(const Object* object, bool highlight, float extraWidth)
{
    if (object == nullptr || liveHeightMap() == nullptr || m_terrainRenderObject == nullptr ||
        object->getTemplate() == nullptr)
        return;
    const ThingTemplate* type = object->getTemplate()->getFinalOverride();
    std::array<Vector3, 4> corners =
        bibCorners(object->getGeometryInfo(), type->getFactoryExitWidth(), type->getFactoryExtraBibWidth(), extraWidth);
    // The corners are still local; the object's transform turns and moves them into the world, so
    // the bib follows the building's facing.
    for (Vector3& corner : corners)
        corner = object->getTransformMatrix()->Transform_Vector(corner);
    // The object's ID is the key under which removeFactionBib later finds this bib.
    m_terrainRenderObject->addBib(corners.data(), object->getID(), highlight);
}

// The drawable variant takes its geometry from the template instead of from a live object, and
// files the bib under the drawable's ID, separately from object bibs.
void Y3DTerrainVisual::addFactionBibDrawable(const Drawable* drawable, bool highlight, float extraWidth)
{
    if (drawable == nullptr || liveHeightMap() == nullptr || m_terrainRenderObject == nullptr ||
        drawable->getTemplate() == nullptr)
        return;
    const ThingTemplate* type = drawable->getTemplate()->getFinalOverride();
    std::array<Vector3, 4> corners = bibCorners(type->getTemplateGeometryInfo(), type->getFactoryExitWidth(),
                                                type->getFactoryExtraBibWidth(), extraWidth);
    for (Vector3& corner : corners)
        corner = drawable->getTransformMatrix()->Transform_Vector(corner);
    m_terrainRenderObject->addBibDrawable(corners.data(), drawable->drawableId(), highlight);
}

// Unlike adding, removal does not ask for a live height map, so bibs can still be taken away after
// the logic has changed maps.
void Y3DTerrainVisual::removeFactionBib(const Object* object)
{
    if (object != nullptr && m_terrainRenderObject != nullptr)
        m_terrainRenderObject->removeBib(object->getID());
}

void Y3DTerrainVisual::removeFactionBibDrawable(const Drawable* drawable)
{
    if (drawable != nullptr && m_terrainRenderObject != nullptr)
        m_terrainRenderObject->removeBibDrawable(drawable->drawableId());
}

void Y3DTerrainVisual::removeAllBibs()
{
    if (m_terrainRenderObject != nullptr)
        m_terrainRenderObject->clearAllBibs();
}

void Y3DTerrainVisual::removeBibHighlighting()
{
    if (m_terrainRenderObject != nullptr)
        m_terrainRenderObject->removeHighlighting();
}

void Y3DTerrainVisual::removeTreesAndPropsForConstruction(const Coord3D* position, const GeometryInfo& geometry,
                                                          float angle)
{
    if (position != nullptr && m_terrainRenderObject != nullptr)
        m_terrainRenderObject->removeObjectsUnderFootprint(*position, geometry, angle);
}

// Turns a thing template into a static prop: the first draw module that offers model data supplies
// the model name, and later modules are not looked at. Templates without such a module add
// nothing.
void Y3DTerrainVisual::addProp(const ThingTemplate* type, const Coord3D* location, float angle)
{
    if (type == nullptr || location == nullptr || m_terrainRenderObject == nullptr)
        return;
    const ModuleInfo& draws = type->getDrawModuleInfo();
    const Y3DModelDrawModuleData* data = nullptr;
    for (int i = 0; i < draws.getCount() && data == nullptr; ++i)
        if (draws.getNth(i).data != nullptr)
            data = draws.getNth(i).data->getAsModelDrawModuleData();
    if (data == nullptr)
        return;
    // The model is picked once, for the time of day and weather in force now; a later change does
    // not reach a prop that is already placed.
    ModelConditionFlags conditions;
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->timeOfDay == TIME_OF_DAY_NIGHT)
        conditions.set(MODELCONDITION_NIGHT);
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->weather == WEATHER_SNOWY)
        conditions.set(MODELCONDITION_SNOW);
    const AsciiString model = data->bestModelNameFor(conditions);
    // An empty name means there is no model for these conditions, and the prop is left out.
    if (!model.isEmpty())
        m_terrainRenderObject->addProp(1, *location, angle, type->getAssetScale(), model);
}

void Y3DTerrainVisual::addScorch(const Coord3D& position, float radius, int32_t scorchType)
{
    if (m_terrainRenderObject != nullptr)
        m_terrainRenderObject->addScorch(Vector3(position.x, position.y, position.z), radius, scorchType);
}

void Y3DTerrainVisual::setRawMapHeight(const ICoord2D* cell, int32_t height)
{
    const WorldHeightMap* map = liveHeightMap();
    if (cell == nullptr || map == nullptr || m_terrainRenderObject == nullptr)
        return;
    // The cell counts from the playable corner, while the height map counts from the outer edge.
    // With a border of 20, cell (0, 0) is sample (20, 20), and cell (-20, -20) is still valid as
    // sample (0, 0).
    const int32_t x = cell->x + map->getBorderSize();
    const int32_t y = cell->y + map->getBorderSize();
    if (x < 0 || y < 0 || x >= map->getXExtent() || y >= map->getYExtent())
        return;
    if (height >= map->getHeight(x, y))
        return;
    // The height bytes are the logic's: its shaping lowers them, the visual only redraws.
    m_terrainRenderObject->heightsChanged(IRegion2D{{x, y}, {x + 1, y + 1}});
}

// Uses the same border shift as setRawMapHeight. Cells outside the map and a missing map both give
// 0, which a caller cannot tell from a real height of 0.
int32_t Y3DTerrainVisual::getRawMapHeight(const ICoord2D* cell) const
{
    const WorldHeightMap* map = liveHeightMap();
    if (cell == nullptr || map == nullptr)
        return 0;
    const int32_t x = cell->x + map->getBorderSize();
    const int32_t y = cell->y + map->getBorderSize();
    if (x < 0 || y < 0 || x >= map->getXExtent() || y >= map->getYExtent())
        return 0;
    return map->getHeight(x, y);
}

// The coordinates are sample indices that already include the border, so nothing is added to them
// here, unlike in setRawMapHeight. The height argument is not used: the call just tells the render
// object that this one sample has to be rebuilt.
void Y3DTerrainVisual::lowerHeightSample(int32_t x, int32_t y, uint8_t height)
{
    (void)height;
    const WorldHeightMap* map = liveHeightMap();
    if (map == nullptr || m_terrainRenderObject == nullptr || x < 0 || y < 0 || x >= map->getXExtent() ||
        y >= map->getYExtent())
        return;
    m_terrainRenderObject->heightsChanged(IRegion2D{{x, y}, {x + 1, y + 1}});
}

void Y3DTerrainVisual::setTimeOfDay(int32_t timeOfDay)
{
    if (m_water != nullptr)
        m_water->setTimeOfDay(timeOfDay);
    if (m_shadowManager != nullptr)
        m_shadowManager->setTimeOfDay(timeOfDay);
}

// Replaces each slot's texture by what it shows now, not by what the caller calls old. After A was
// replaced by B, a call with old A and new C tells the water to swap B for C. The caller's old
// name counts just the first time, when it is kept as the slot's initial texture for reset. Slots
// with a null entry on either side are skipped.
void Y3DTerrainVisual::replaceSkyboxTextures(const AsciiString* oldNames[SKYBOX_TEXTURE_COUNT],
                                             const AsciiString* newNames[SKYBOX_TEXTURE_COUNT])
{
    if (oldNames == nullptr || newNames == nullptr)
        return;
    for (int32_t slot = 0; slot < SKYBOX_TEXTURE_COUNT; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        if (oldNames[slot] == nullptr || newNames[slot] == nullptr)
            continue;
        if (m_initialSkybox[i].isEmpty()) {
            m_initialSkybox[i] = *oldNames[slot];
            m_currentSkybox[i] = *oldNames[slot];
        }
        if (m_currentSkybox[i] != *newNames[slot]) {
            if (m_water != nullptr)
                m_water->replaceSkyboxTexture(m_currentSkybox[i], *newNames[slot]);
            // The record is updated even without a water object, so later calls still start from
            // the latest name.
            m_currentSkybox[i] = *newNames[slot];
        }
    }
}

// The flag is kept here as well as in the water object, because xfer writes it and compares
// against it even when there is no water.
void Y3DTerrainVisual::enableWaterGrid(bool enable)
{
    m_waterGridEnabled = enable;
    if (m_water != nullptr)
        m_water->enableGrid(enable);
}

// Applies a whole preset through the single setters. They ignore their name argument, so null is
// passed, and the cell counts are converted because the resolution setter takes floats.
void Y3DTerrainVisual::setWaterGrid(const WaterGridSetting& setting)
{
    setWaterGridHeightClamps(nullptr, setting.heightClampLow, setting.heightClampHi);
    setWaterAttenuationFactors(nullptr, setting.attenuationA, setting.attenuationB, setting.attenuationC,
                               setting.attenuationRange);
    placeWaterGrid(nullptr, setting.angle, setting.xPosition, setting.yPosition, setting.zPosition);
    setWaterGridResolution(nullptr, static_cast<float>(setting.xGridCells), static_cast<float>(setting.yGridCells),
                           setting.gridSize);
}

void Y3DTerrainVisual::setWaterGridHeightClamps(const char*, float low, float high)
{
    if (m_water != nullptr)
        m_water->setGridHeightClamps(low, high);
}

void Y3DTerrainVisual::setWaterAttenuationFactors(const char*, float a, float b, float c, float range)
{
    if (m_water != nullptr)
        m_water->setGridChangeAttenuationFactors(a, b, c, range);
}

void Y3DTerrainVisual::placeWaterGrid(const char*, float angle, float x, float y, float z)
{
    if (m_water != nullptr)
        m_water->setGridTransform(angle, x, y, z);
}

// Without a water object the caller's matrix is left as it was, so it should hold a usable value
// beforehand.
void Y3DTerrainVisual::getWaterTransform(const char*, Matrix3D* transform) const
{
    if (m_water != nullptr)
        m_water->getGridTransform(transform);
}

void Y3DTerrainVisual::setWaterGridResolution(const char*, float cellsX, float cellsY, float cellSize)
{
    if (m_water != nullptr)
        m_water->setGridResolution(cellsX, cellsY, cellSize);
}

void Y3DTerrainVisual::getWaterGridResolution(const char*, float* cellsX, float* cellsY, float* cellSize) const
{
    // The outputs keep their old values when there is no water; otherwise each pointer may be null
    // on its own and is then skipped.
    if (m_water == nullptr)
        return;
    if (cellsX != nullptr)
        *cellsX = static_cast<float>(m_water->getGridCellsX());
    if (cellsY != nullptr)
        *cellsY = static_cast<float>(m_water->getGridCellsY());
    if (cellSize != nullptr)
        *cellSize = m_water->getGridCellSize();
}

void Y3DTerrainVisual::changeWaterHeight(float x, float y, float delta)
{
    if (m_water != nullptr)
        m_water->addGridHeight(x, y, delta);
}

void Y3DTerrainVisual::addWaterVelocity(float x, float y, float velocity, float preferredHeight)
{
    if (m_water != nullptr)
        m_water->addGridVelocity(x, y, velocity, preferredHeight);
}

// Adapts the array form to the pointer form. The pointers refer to the caller's arrays and are
// used just during the call, where the names are copied into the slot records.
void Y3DTerrainVisual::replaceSkyboxTextures(const std::array<AsciiString, 5>& oldNames,
                                             const std::array<AsciiString, 5>& newNames)
{
    const AsciiString* from[SKYBOX_TEXTURE_COUNT];
    const AsciiString* to[SKYBOX_TEXTURE_COUNT];
    for (std::size_t i = 0; i < oldNames.size(); ++i) {
        from[i] = &oldNames[i];
        to[i] = &newNames[i];
    }
    replaceSkyboxTextures(from, to);
}

// Saves and loads through the same path, so the order of the calls is the save format. The version
// gates let an older save end early: heights need version 2, the terrain object version 3 and the
// water version 4.
void Y3DTerrainVisual::xfer(Xfer& xfer)
{
    XferVersion version = 4;
    xfer.xferVersion(version, 4);
    TerrainVisual::xfer(xfer);
    // A copy is transferred so that loading cannot overwrite the member. A save whose flag differs
    // from the current grid state is rejected, so the grid must already be switched as it was when
    // saving.
    bool grid = m_waterGridEnabled;
    xfer.xferBool(grid);
    if (grid != m_waterGridEnabled)
        throw XFER_STATUS_BAD_VALUE;
    // The water object's block follows here once the water object exists.
    if (version >= 2) {
        const bool loading = xfer.mode() == XFER_MODE_LOAD;
        const WorldHeightMap* map = liveHeightMap();
        int32_t count = map != nullptr ? map->getXExtent() * map->getYExtent() : 0;
        xfer.xferInt(count);
        // On loading, the count comes from the save, so it is bounded before it drives the loop
        // below.
        if (count < 0 || count > MAX_SAVED_CELLS)
            throw XFER_STATUS_BAD_VALUE;
        const std::vector<uint8_t>* heights = map != nullptr ? &map->getHeights() : nullptr;
        // On loading, the bytes are read into this buffer and dropped, because the heights belong
        // to the logic's map; reading them still moves the stream on to the next block.
        uint8_t chunk[HEIGHT_CHUNK];
        try {
            for (int32_t offset = 0; offset < count; offset += HEIGHT_CHUNK) {
                // The last chunk may be short: 10000 cells go as 4096, 4096 and 1808 bytes.
                const int32_t n = std::min(HEIGHT_CHUNK, count - offset);
                if (!loading) {
                    // The buffer is zeroed first, so if the height array is shorter than the cell
                    // count the rest is saved as zeros and not as leftovers of the previous chunk.
                    std::memset(chunk, 0, sizeof(chunk));
                    if (heights != nullptr && static_cast<std::size_t>(offset) < heights->size())
                        std::memcpy(
                            chunk, heights->data() + offset,
                            std::min(static_cast<std::size_t>(n), heights->size() - static_cast<std::size_t>(offset)));
                }
                xfer.xferUser(chunk, n);
            }
        } catch (XferStatus) {
            // An error while saving passes through unchanged; while loading, both error types
            // become the one bad value status, so the caller has a single case to handle.
            if (!loading)
                throw;
            throw XFER_STATUS_BAD_VALUE; // the count ran past the bytes the save holds
        } catch (ErrorCode) {
            if (!loading)
                throw;
            throw XFER_STATUS_BAD_VALUE;
        }
        // The heights under the terrain may differ from those it was last built with, so all of it
        // is marked for rebuilding.
        if (loading && m_terrainRenderObject != nullptr)
            m_terrainRenderObject->invalidateAll();
    }
    // No marker is written for an absent object, so the terrain and water objects must exist on
    // loading just as they did on saving, or the blocks that follow are read from the wrong place.
    if (version >= 3 && m_terrainRenderObject != nullptr)
        xfer.xferSnapshot(m_terrainRenderObject);
    if (version >= 4 && m_water != nullptr)
        xfer.xferSnapshot(m_water);
}
