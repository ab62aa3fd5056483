/*
 * Binds a height map to the terrain render object and looks after what goes with it: shroud,
 * trees, props, bibs, scorch marks and their device objects. attachHeightMap creates the device
 * objects for the first map that has heights, releaseMapResources drops them, and the
 * RenderCleanupHook callbacks run one after the other around a device reset. Scorch marks go from
 * addScorch into a list and reach the vertex and index buffers only when drawScorches finds those
 * stale, which m_scorchesInBuffer == 0 marks. TheTerrainRenderObject points to the terrain in use,
 * and adjustTerrainLOD can hand that role to another object.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/TerrainVisual.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextureClasses.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBibBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DPropBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTreeBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DWaypointBuffer.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cmath>

namespace {

// World units per map cell; the bounds below use half of it, 5, to get half extents straight from
// the cell count.
constexpr float CELL = 10.0f;
// World height per step of a height byte, so the largest byte, 255, stands 159.375 units high.
constexpr float SCALE = 0.625f;

// Takes the pointer by reference and nulls it, so a second release does nothing and
// attachHeightMap can read a null pointer as "not created yet".
template <typename T>
void releaseRef(T*& object)
{
    if (object != nullptr) {
        object->Release_Ref();
        object = nullptr;
    }
}

// One saturating float-to-cell conversion: floor (or ceil) of v / 10, kept inside +-2^24.
int32_t cellFloor(float v)
{
    // Floor, not a plain cast, because a cast rounds toward zero: v = -5 must give cell -1, not 0.
    // The clamp keeps infinities and huge values inside what int32_t can hold; NaN would pass
    // through it, so callers must keep NaN out, as addScorch does.
    const float c = std::floor(v / CELL);
    return static_cast<int32_t>(std::clamp(c, -16777216.0f, 16777216.0f));
}
int32_t cellCeil(float v)
{
    const float c = std::ceil(v / CELL);
    return static_cast<int32_t>(std::clamp(c, -16777216.0f, 16777216.0f));
}

// Coordinates count from the map's outer corner, border included. Positions past an edge repeat
// the edge height; the map must have at least one cell each way, or the clamp range is inverted.
uint8_t clampedHeight(const WorldHeightMap& map, int32_t x, int32_t y)
{
    return map.getHeight(std::clamp(x, 0, map.getXExtent() - 1), std::clamp(y, 0, map.getYExtent() - 1));
}

uint8_t channel(float value)
{
    // Truncates rather than rounds: 0.5 gives 127. Values above 1 saturate at 255 instead of
    // wrapping into a dark colour.
    return static_cast<uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

} // namespace

// ---- RenderCleanupHook ----

RenderCleanupHook::~RenderCleanupHook()
{
    // Only the current hook clears the pointer. A terrain destroyed after another one was
    // installed must not cut its successor off from device resets.
    if (s_current == this)
        s_current = nullptr;
}

void RenderCleanupHook::install(RenderCleanupHook* hook)
{
    s_current = hook;
    // Reads the whole hook set, changes two entries and writes it back, so hooks set by other code
    // survive.
    DeviceLayerHooks hooks = RenderDevice::Get_Device_Layer_Hooks();
    hooks.resetListenerRelease = &RenderCleanupHook::releaseCurrent;
    hooks.resetListenerReacquire = &RenderCleanupHook::reacquireCurrent;
    RenderDevice::Set_Device_Layer_Hooks(hooks);
}

void RenderCleanupHook::releaseCurrent()
{
    // The static callbacks stay registered after the hook object is gone, so a device reset with
    // no terrain alive arrives here and does nothing.
    if (s_current != nullptr)
        s_current->releaseResources();
}

void RenderCleanupHook::reacquireCurrent()
{
    if (s_current != nullptr)
        s_current->reacquireResources();
}

// ---- construction ----

BaseHeightMapRenderObjClass::BaseHeightMapRenderObjClass()
    : m_shroud(std::make_unique<Y3DShroud>()), m_treeBuffer(std::make_unique<Y3DTreeBuffer>()),
      m_propBuffer(std::make_unique<Y3DPropBuffer>()), m_bibBuffer(std::make_unique<Y3DBibBuffer>()),
      m_waypointBuffer(std::make_unique<Y3DWaypointBuffer>())
{
    // The newest object takes over the global pointer and the reset hook at once, before it has a
    // map, so the reset callbacks can run while m_map is still null.
    TheTerrainRenderObject = this;
    RenderCleanupHook::install(this);
}

BaseHeightMapRenderObjClass::~BaseHeightMapRenderObjClass()
{
    // Runs in the destructor body, while m_shroud still exists; releaseMapResources resets it.
    releaseMapResources();
    clearSingleton(TheTerrainRenderObject, this);
}

void BaseHeightMapRenderObjClass::On_Added_To_Scene(SceneClass* newScene)
{
    RenderObjClass::On_Added_To_Scene(newScene);
    if (newScene != nullptr)
        newScene->Register(this, SceneClass::ON_FRAME_UPDATE);
}

void BaseHeightMapRenderObjClass::On_Removed_From_Scene(SceneClass* oldScene)
{
    // Mirror order of On_Added_To_Scene: the frame-update registration goes before the base class
    // handles the removal.
    if (oldScene != nullptr)
        oldScene->Unregister(this, SceneClass::ON_FRAME_UPDATE);
    RenderObjClass::On_Removed_From_Scene(oldScene);
}

void BaseHeightMapRenderObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    // Half the map's width: 100 cells give 500. Without a map the sphere is centred on x = y = 0.
    const float w = m_map != nullptr ? static_cast<float>(m_map->getXExtent()) * 5.0f : 0.0f;
    const float h = m_map != nullptr ? static_cast<float>(m_map->getYExtent()) * 5.0f : 0.0f;
    const float ox = m_map != nullptr ? static_cast<float>(m_map->getDrawOriginX()) * CELL : 0.0f;
    const float oy = m_map != nullptr ? static_cast<float>(m_map->getDrawOriginY()) * CELL : 0.0f;
    const float zc = (m_minHeight + m_maxHeight) / 2.0f;
    sphere.Center = Vector3(w + ox, h + oy, zc);
    // zc is the middle height, not half the height range. As long as the minimum is not negative
    // it is at least half the range, so the sphere still reaches the lowest and highest points.
    sphere.Radius = std::sqrt(w * w + h * h + zc * zc);
}

void BaseHeightMapRenderObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    const float w = m_map != nullptr ? static_cast<float>(m_map->getXExtent()) * 5.0f : 0.0f;
    const float h = m_map != nullptr ? static_cast<float>(m_map->getYExtent()) * 5.0f : 0.0f;
    box.Center = Vector3(w, h, (m_minHeight + m_maxHeight) / 2.0f);
    box.Extent = Vector3(w, h, (m_maxHeight - m_minHeight) / 2.0f);
}

// ---- map binding ----

int32_t BaseHeightMapRenderObjClass::attachHeightMap(int32_t drawWidth, int32_t drawHeight, WorldHeightMap* map,
                                                     SceneIterator* lights, bool rebuildShoreline)
{
    (void)lights;
    m_drawWidth = drawWidth;
    m_drawHeight = drawHeight;
    // Must run before m_map is overwritten. Attaching the same map again, as a device reset does,
    // keeps the height source already found.
    if (map != m_map)
        m_heightSource = TheTerrainVisual != nullptr ? TheTerrainVisual->getLogicHeightMap() : nullptr;
    m_map = map;
    // The height range behind the bounds is measured only on a shoreline rebuild; otherwise the
    // previous range stays. Bytes from 16 to 200 give 10 to 125 units.
    if (rebuildShoreline && map != nullptr && !map->getHeights().empty()) {
        const auto [low, high] = std::minmax_element(map->getHeights().begin(), map->getHeights().end());
        m_minHeight = static_cast<float>(*low) * SCALE;
        m_maxHeight = static_cast<float>(*high) * SCALE;
    }
    Set_Forced_Shown(true);
    m_needFullUpdate = true;
    m_scorchVertexCount = 0;
    m_scorchIndexCount = 0;
    m_scorchesInBuffer = 0;
    // m_cloudTexture stands for the whole set of device objects, which are created and released
    // together. While it is set, a newly attached map reuses them.
    if (map != nullptr && !map->getHeights().empty() && m_cloudTexture == nullptr) {
        releaseMapResources();
        // releaseMapResources has just nulled m_map, so it is bound again here.
        m_map = map;
        m_cloudTexture = new CloudMapTerrainTextureClass(0);
        m_lightMapTexture = new LightMapTerrainTextureClass("", 0);
        m_shorelineAlphaTexture =
            new TextureClass(256, 1, YY3D_FORMAT_A8R8G8B8, 1, TextureBaseClass::POOL_MANAGED, false, false);
        m_shorelineAlphaTexture->Get_Filter().UAddressMode = 1;
        m_shorelineAlphaTexture->Get_Filter().VAddressMode = 1;
        fillShorelineAlphaTexture();
        m_scorchVertexBuffer =
            new DeviceVertexBufferClass(SCORCH_VERTEX_FORMAT, SCORCH_VERTEX_CAPACITY, 0, sizeof(ScorchVertex));
        m_scorchIndexBuffer = new DeviceIndexBufferClass(SCORCH_INDEX_CAPACITY, 0);
        m_scorchTexture = new ScorchTextureClass(1);
        m_scorchVertexCount = 0;
        m_scorchIndexCount = 0;
        m_scorchesInBuffer = 0;
        m_vertexMaterial = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
        m_shaderWord = SHADER_ATTACHED;
    }
    // Trees are bounded by the area inside the border: 120 cells with a border of 10 give 100
    // cells, or 1000 units. The minimum of 1 keeps the bounds from collapsing or turning negative
    // when the border takes up the whole map.
    if (map != nullptr)
        m_treeBuffer->setBounds(0.0f, 0.0f,
                                static_cast<float>(std::max(map->getXExtent() - 2 * map->getBorderSize(), 1)) * CELL,
                                static_cast<float>(std::max(map->getYExtent() - 2 * map->getBorderSize(), 1)) * CELL);
    if (map != nullptr && rebuildShoreline && !map->getHeights().empty()) {
        rebuildShorelineTiles(0, 0, map->getXExtent() - 1, map->getYExtent() - 1, *map);
        // An existing alpha texture is filled again when the water opacity differs from the one
        // held in m_shoreOpacity, so a changed water setting takes effect without recreating the
        // texture.
        const WaterTransparencySetting& water = WaterRenderObjClass::transparency();
        if (water.minWaterOpacity != m_shoreOpacity)
            fillShorelineAlphaTexture();
    }
    if (map != nullptr) {
        const float cell = TheWritableGlobalData != nullptr ? TheWritableGlobalData->partitionCellSize : 0.0f;
        // Comes after the device objects because creating them goes through releaseMapResources,
        // which resets the shroud and would undo an earlier init.
        m_shroud->init(map, cell, cell);
    }
    return 0;
}

// Can be called repeatedly, since released pointers are null. The map is only forgotten, not
// released, and trees, props, bibs and the scorch list stay. The scorch counts stay too, which is
// why drawScorches also tests the buffer pointers.
int32_t BaseHeightMapRenderObjClass::releaseMapResources()
{
    releaseRef(m_scorchVertexBuffer);
    releaseRef(m_scorchIndexBuffer);
    releaseRef(m_scorchTexture);
    releaseRef(m_vertexMaterial);
    releaseRef(m_cloudTexture);
    releaseRef(m_lightMapTexture);
    releaseRef(m_shorelineAlphaTexture);
    m_map = nullptr;
    if (m_shroud != nullptr) {
        m_shroud->reset();
        m_shroud->setBorderShroudLevel(TheWritableGlobalData != nullptr ? TheWritableGlobalData->shroudAlpha : 0);
    }
    return 0;
}

void BaseHeightMapRenderObjClass::invalidateAll()
{
    // Clears only the buffered copy of the scorches; the list stays, and the next drawScorches
    // writes it out again.
    m_needFullUpdate = true;
    m_scorchesInBuffer = 0;
    m_scorchVertexCount = 0;
    m_scorchIndexCount = 0;
}

// The region is ignored: any height change makes the whole terrain and the scorch buffers stale,
// because scorch vertices carry copies of the ground heights.
void BaseHeightMapRenderObjClass::heightsChanged(const IRegion2D& region)
{
    (void)region;
    invalidateAll();
}

void BaseHeightMapRenderObjClass::reset()
{
    m_treeBuffer->clearAllTrees();
    m_propBuffer->clearAllProps();
    m_bibBuffer->clearAllBibs();
    m_scorchCount = 0;
    m_scorchesInBuffer = 0;
    m_cliffCells.clear();
}

// Only the sign of delta counts: +5 raises the level by one. The rest runs whenever a map is
// bound, even if the level was already at its limit: the map moves to TheHeightMapRenderObject,
// which is created if missing and may be this very object.
void BaseHeightMapRenderObjClass::adjustTerrainLOD(int32_t delta)
{
    if (TheWritableGlobalData != nullptr) {
        int32_t lod = TheWritableGlobalData->terrainLOD + (delta > 0 ? 1 : delta < 0 ? -1 : 0);
        TheWritableGlobalData->terrainLOD =
            std::clamp(lod, static_cast<int32_t>(TERRAIN_LOD_MIN), static_cast<int32_t>(TERRAIN_LOD_MAX));
    }
    if (m_map == nullptr)
        return;
    BaseHeightMapRenderObjClass* target = TheHeightMapRenderObject;
    if (target == nullptr)
        target = new HeightMapRenderObjClass();
    WorldHeightMap* map = m_map;
    SceneClass* inScene = Peek_Scene();
    if (target != this && inScene != nullptr)
        inScene->Add_Render_Object(target);
    target->attachHeightMap(map->getDrawWidth(), map->getDrawHeight(), map, nullptr, true);
    TheTerrainRenderObject = target;
    // Needed for a target that already existed: its constructor ran earlier, so the hook may still
    // point to this object.
    RenderCleanupHook::install(target);
    target->invalidateAll();
    if (TheTacticalView != nullptr) {
        // The angle ends where it began, but the view goes through two real angle changes after
        // the terrain was swapped.
        const float angle = TheTacticalView->getAngle();
        TheTacticalView->setAngle(angle + 1.0f);
        TheTacticalView->setAngle(angle);
    }
    // Last: leaving the scene may drop the scene's reference to this object.
    if (target != this && inScene != nullptr)
        inScene->Remove_Render_Object(this);
}

void BaseHeightMapRenderObjClass::updateObjectBuffers(CameraClass* camera, bool viewChanged)
{
    (void)camera;
    (void)viewChanged;
    // m_updatingObjects turns away a nested call made while an update is still running.
    if (m_map == nullptr || m_updatingObjects)
        return;
    m_updatingObjects = true;
    if (viewChanged) {
        m_treeBuffer->markCameraChanged();
        m_propBuffer->viewChanged();
    }
    // The road and bridge buffers take the camera here once they exist.
    m_updatingObjects = false;
}

// ---- device reset ----

void BaseHeightMapRenderObjClass::releaseResources()
{
    // releaseMapResources forgets the map, but reacquireResources needs it to rebuild, so it is
    // carried across the call.
    WorldHeightMap* map = m_map;
    releaseMapResources();
    m_map = map;
    m_shroud->releaseTexture();
    m_treeBuffer->releaseDeviceResources();
    m_bibBuffer->freeResources();
    if (TheShadowManager != nullptr)
        TheShadowManager->releaseResources();
}

void BaseHeightMapRenderObjClass::reacquireResources()
{
    // Shadows come back first here and are released last in releaseResources, so the two run in
    // opposite order.
    if (TheShadowManager != nullptr)
        TheShadowManager->reAcquireResources();
    m_shroud->reacquireTexture();
    m_treeBuffer->createDeviceResources();
    m_bibBuffer->allocateResources();
    if (m_map != nullptr) {
        // The release left m_cloudTexture null, so this attach creates the textures, buffers and
        // material again. The map pointer is unchanged, so the height source is kept.
        attachHeightMap(m_drawWidth, m_drawHeight, m_map, nullptr, true);
        m_needFullUpdate = true;
    }
}

void BaseHeightMapRenderObjClass::xfer(Xfer& xfer)
{
    // Version 2 adds the tree and prop buffers' blocks.
    XferVersion version = 2;
    xfer.xferVersion(version, 2);
    // The order, trees then props, is part of the saved layout and must be the same for saving and
    // loading. Below version 2 both buffers are left untouched.
    if (version >= 2) {
        xfer.xferSnapshot(m_treeBuffer.get());
        xfer.xferSnapshot(m_propBuffer.get());
    }
}

// ---- companions ----

void BaseHeightMapRenderObjClass::addBib(const Vector3 corners[4], ObjectID objectId, bool highlighted)
{
    m_bibBuffer->addBib(corners, objectId, highlighted);
}
void BaseHeightMapRenderObjClass::addBibDrawable(const Vector3 corners[4], DrawableID drawableId, bool highlighted)
{
    m_bibBuffer->addBibDrawable(corners, drawableId, highlighted);
}
void BaseHeightMapRenderObjClass::removeBib(ObjectID objectId)
{
    m_bibBuffer->removeBib(objectId);
}
void BaseHeightMapRenderObjClass::removeBibDrawable(DrawableID drawableId)
{
    m_bibBuffer->removeBibDrawable(drawableId);
}
void BaseHeightMapRenderObjClass::clearAllBibs()
{
    m_bibBuffer->clearAllBibs();
}
void BaseHeightMapRenderObjClass::removeHighlighting()
{
    m_bibBuffer->removeHighlighting();
}
void BaseHeightMapRenderObjClass::addProp(int32_t id, const Coord3D& location, float angle, float scale,
                                          const AsciiString& modelName)
{
    m_propBuffer->addProp(id, location, angle, scale, modelName);
}
void BaseHeightMapRenderObjClass::addTree(DrawableID id, const Coord3D& location, float scale, float angle,
                                          float randomScaleAmount, const Y3DTreeDrawModuleData* data)
{
    m_treeBuffer->addTree(id, location, scale, angle, randomScaleAmount, data);
}
// Clears trees and props only; bibs are tied to an object or drawable ID and are removed through
// that.
void BaseHeightMapRenderObjClass::removeObjectsUnderFootprint(const Coord3D& location, const GeometryInfo& geometry,
                                                              float angle)
{
    m_treeBuffer->removeTreesUnderFootprint(location, geometry, angle);
    m_propBuffer->removePropsUnderFootprint(location, geometry, angle);
}
void BaseHeightMapRenderObjClass::setTextureReduction(int32_t level)
{
    m_treeBuffer->setTextureReduction(level);
}
void BaseHeightMapRenderObjClass::notifyTreesOfMovement(const Object& object)
{
    m_treeBuffer->reactToMover(object);
}
void BaseHeightMapRenderObjClass::shroudChanged()
{
    m_propBuffer->forgetShroudStates();
}

void BaseHeightMapRenderObjClass::logicMapLoaded(const TerrainLogic& terrainLogic, bool flag)
{
    (void)terrainLogic;
    (void)flag;
    // The road buffer rebuilds its roads and the bridge buffer takes the logic's bridges here once
    // those buffers exist; nothing is added on the client's side.
}

// Acts on the terrain in use, not on a particular instance, so callers still reach the right one
// after adjustTerrainLOD has swapped it; without a terrain the call does nothing.
void BaseHeightMapRenderObjClass::oversizeTerrainNow(int32_t cells)
{
    if (TheTerrainRenderObject != nullptr)
        TheTerrainRenderObject->oversizeTerrain(cells);
}

void BaseHeightMapRenderObjClass::drawTreeBuffer(RenderInfoClass& info)
{
    if (TheTerrainRenderObject != nullptr && TheTerrainRenderObject->m_treeBuffer != nullptr)
        TheTerrainRenderObject->m_treeBuffer->drawTrees(&info.Camera, info.LightEnvironment);
}

// ---- scorch marks ----

void BaseHeightMapRenderObjClass::addScorch(const Vector3& location, float radius, int32_t type)
{
    // The radius is a divisor in scorchCoordinates and the position is turned into cell numbers,
    // so zero, negative, infinite and NaN values are stopped here.
    if (!std::isfinite(radius) || radius <= 0.0f || !std::isfinite(location.X) || !std::isfinite(location.Y) ||
        !std::isfinite(location.Z))
        return;
    // Capped before the comparison below, so the new radius is measured on the same terms as the
    // stored ones.
    radius = std::min(radius, MAX_SCORCH_RADIUS);
    if (m_scorchCount >= MAX_SCORCHES) {
        // The list runs from oldest to newest, so a full list loses its first entry. Copying
        // forward is correct for this overlap because the destination starts before the source.
        std::copy(m_scorches.begin() + 1, m_scorches.begin() + m_scorchCount, m_scorches.begin());
        --m_scorchCount;
    }
    // A mark nearly on top of one of the same type is not added again. For radius 20 the limit is
    // 5: a mark 4 units away in X with radius 18 counts as the same, one exactly 5 away does not.
    // Height is not compared.
    const float limit = radius / 4.0f;
    for (int32_t i = 0; i < m_scorchCount; ++i) {
        const Scorch& s = m_scorches[static_cast<std::size_t>(i)];
        if (s.type == type && std::fabs(location.X - s.location.X) < limit &&
            std::fabs(location.Y - s.location.Y) < limit && std::fabs(radius - s.radius) < limit)
            return;
    }
    m_scorches[static_cast<std::size_t>(m_scorchCount)] = {location, radius, type};
    ++m_scorchCount;
    // Marks the buffers stale; the next drawScorches refills them.
    m_scorchesInBuffer = 0;
}

// Pictures sit three to a row, each a quarter of the texture wide with an eighth between
// neighbours. Type 4 is column 1, row 1: its centre maps to 0.5, and the edges at plus and minus
// one radius map to 0.625 and 0.375. A type out of range uses picture 0.
void BaseHeightMapRenderObjClass::scorchCoordinates(const Scorch& scorch, float gx, float gy, float& u, float& v)
{
    const int32_t t = scorch.type < 0 || scorch.type >= SCORCH_PICTURES ? 0 : scorch.type;
    u = (static_cast<float>(t % 3) * 1.5f + 0.5f + (gx - scorch.location.X) / (2.0f * scorch.radius)) * 0.25f;
    v = (static_cast<float>(t / 3) * 1.5f + 0.5f + (gy - scorch.location.Y) / (2.0f * scorch.radius)) * 0.25f;
}

void BaseHeightMapRenderObjClass::fillScorchBuffers()
{
    // Refilled only while stale (0); a filled buffer, even of one scorch, is kept.
    if (m_scorchesInBuffer != 0 || m_scorchCount == 0 || boundMap() == nullptr || m_scorchVertexBuffer == nullptr ||
        m_scorchIndexBuffer == nullptr)
        return;
    m_scorchVertexCount = 0;
    m_scorchIndexCount = 0;
    ++m_scorchFills;
    // Both locks are held by scoped objects and end with this function, before drawScorches binds
    // the buffers.
    VertexBufferLockClass vertexLock(m_scorchVertexBuffer, 0);
    IndexBufferLockClass indexLock(m_scorchIndexBuffer, 0);
    auto* vertices = static_cast<ScorchVertex*>(vertexLock.Get_Data());
    uint16_t* indices = indexLock.Get_Index_Array();
    // Opaque colour with half the diffuse light plus the ambient light: diffuse 0.8 and ambient
    // 0.3 give 0.7, stored as 178. It is baked into the vertices, so it stays as it is until the
    // next refill. Without global data the marks are white.
    uint32_t colour = 0xFF000000u;
    if (TheWritableGlobalData != nullptr) {
        const TerrainLighting& light = TheWritableGlobalData->currentTerrainLighting[0];
        colour |= static_cast<uint32_t>(channel(0.5f * light.diffuse.red + light.ambient.red)) << 16;
        colour |= static_cast<uint32_t>(channel(0.5f * light.diffuse.green + light.ambient.green)) << 8;
        colour |= static_cast<uint32_t>(channel(0.5f * light.diffuse.blue + light.ambient.blue));
    } else {
        colour = 0xFFFFFFFFu;
    }
    const WorldHeightMap& map = *m_map;
    const int32_t border = map.getBorderSize();
    // Newest first, so when the buffers run out of room it is the oldest marks that are left out.
    for (int32_t n = m_scorchCount - 1; n >= 0; --n) {
        // Counted before the tests below, so a list whose marks all lie off the map still counts
        // as filled and is not gone through again on each draw.
        ++m_scorchesInBuffer;
        const Scorch& scorch = m_scorches[static_cast<std::size_t>(n)];
        const float x = scorch.location.X;
        const float y = scorch.location.Y;
        const float r = scorch.radius;
        // World zero lies at the inner corner of the border, so valid grid points run from -border
        // up to, but not including, the extent minus border. For x = 105 and r = 20, x0 is 8 and
        // x1 is 14: six columns, from 80 to 130 units, covering the circle from 85 to 125.
        const int32_t x0 = std::max(cellFloor(x - r), -border);
        const int32_t x1 = std::min(cellCeil(x + r) + 1, map.getXExtent() - border);
        const int32_t y0 = std::max(cellFloor(y - r), -border);
        const int32_t y1 = std::min(cellCeil(y + r) + 1, map.getYExtent() - border);
        const int32_t columns = x1 - x0;
        const int32_t rows = y1 - y0;
        // Fewer than two grid lines either way form no cell, as happens when a mark lies off the
        // map. Older marks are still tried.
        if (columns < 2 || rows < 2)
            continue;
        // A scorch is written whole or not at all: one that does not fit ends the fill.
        if (m_scorchVertexCount + columns * rows > SCORCH_VERTEX_CAPACITY ||
            m_scorchIndexCount + (columns - 1) * (rows - 1) * 6 > SCORCH_INDEX_CAPACITY)
            break;
        const int32_t base = m_scorchVertexCount;
        for (int32_t gy = y0; gy < y1; ++gy)
            for (int32_t gx = x0; gx < x1; ++gx) {
                ScorchVertex vertex;
                vertex.x = static_cast<float>(gx) * CELL;
                vertex.y = static_cast<float>(gy) * CELL;
                // The small lift keeps the mark from flickering against the ground it copies:
                // height byte 40 gives 25.0625.
                vertex.z = static_cast<float>(clampedHeight(map, gx + border, gy + border)) * SCALE + 0.0625f;
                vertex.diffuse = colour;
                scorchCoordinates(scorch, vertex.x, vertex.y, vertex.u, vertex.v);
                if (vertices != nullptr)
                    vertices[m_scorchVertexCount] = vertex;
                ++m_scorchVertexCount;
            }
        // Vertices were written row by row from base. With base 36 and six columns, the corner at
        // column 2, row 1 is index 44.
        const auto at = [&](int32_t cx, int32_t cy) { return static_cast<uint16_t>(base + cy * columns + cx); };
        for (int32_t cy = 0; cy + 1 < rows; ++cy)
            for (int32_t cx = 0; cx + 1 < columns; ++cx) {
                // Splits the cell along the diagonal the map reports; on uneven ground the other
                // split would cut through the terrain or float above it. Flipped cells share the
                // edge from (cx + 1, cy) to (cx, cy + 1), the others the edge from (cx, cy) to (cx
                // + 1, cy + 1). Both lists wind the same way, so culling treats them alike.
                const bool flip = map.getFlipState(x0 + cx + border, y0 + cy + border);
                uint16_t cell[6];
                if (flip) {
                    const uint16_t list[6] = {at(cx + 1, cy), at(cx, cy + 1),     at(cx, cy),
                                              at(cx + 1, cy), at(cx + 1, cy + 1), at(cx, cy + 1)};
                    std::copy(std::begin(list), std::end(list), cell);
                } else {
                    const uint16_t list[6] = {at(cx, cy), at(cx + 1, cy + 1), at(cx, cy + 1),
                                              at(cx, cy), at(cx + 1, cy),     at(cx + 1, cy + 1)};
                    std::copy(std::begin(list), std::end(list), cell);
                }
                // Six indices per cell, the same figure the capacity test used: six by six
                // vertices make 25 cells and 150 indices.
                for (uint16_t index : cell) {
                    if (indices != nullptr)
                        indices[m_scorchIndexCount] = index;
                    ++m_scorchIndexCount;
                }
            }
    }
}

void BaseHeightMapRenderObjClass::drawScorches(RenderInfoClass& info)
{
    (void)info;
    // Filling happens here, so several marks added between two draws cost one refill.
    fillScorchBuffers();
    if (m_scorchIndexCount <= 0 || m_scorchVertexBuffer == nullptr || m_scorchIndexBuffer == nullptr)
        return;
    RenderDevice::Set_Index_Buffer(m_scorchIndexBuffer, 0);
    RenderDevice::Set_Vertex_Buffer(m_scorchVertexBuffer);
    RenderDevice::Set_Shader(ShaderClass(SHADER_SCORCH));
    RenderDevice::Set_Material(m_vertexMaterial);
    RenderDevice::Set_Engine_Texture(0, m_scorchTexture);
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, Get_Transform());
    // A hidden terrain still fills the buffers and sets the render state; only the draw call is
    // skipped.
    if (!Is_Hidden())
        RenderDevice::Draw_Triangles(0, static_cast<uint16_t>(m_scorchIndexCount / 3), 0,
                                     static_cast<uint16_t>(m_scorchVertexCount));
}
