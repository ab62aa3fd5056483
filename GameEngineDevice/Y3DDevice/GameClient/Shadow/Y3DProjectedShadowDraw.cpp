// Drawing the projected shadows and decals: decal patches that follow the height field, streamed
// into the two decal buffers (no-overwrite locks, a discard only when a buffer is full, and at the
// first decal of a frame) and drawn in batches of one texture and kind; projections drawn onto the
// terrain patch under their box and onto the models within their sphere.
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DProjectedShadow.h"

#include "BaseLib/Frustum.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DVolumetricShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Y3DDeviceStates;

namespace {

// World units between neighbouring height samples; decals and projection patches both place their
// vertices on this grid, as (index - border) * CELL.
constexpr float CELL = 10.0f;
// World height of one step of a height sample. The samples are bytes, so the terrain spans 0 to
// 255 * 0.625 = 159.375.
constexpr float HEIGHT_SCALE = 0.625f;
constexpr float INVERSE_CELL = 0.1f;
// Fill positions that force the first lock of a frame to discard.
constexpr int32_t FRAME_START_FILL = 65535;
constexpr uint32_t SHADER_DECAL = 0x00090453;
constexpr uint32_t SHADER_ALPHA_DECAL = 0x000984B3;
constexpr uint32_t SHADER_ADDITIVE_DECAL = 0x00094433;
// Receivers: a translucent render object of an immobile object takes no projection.
constexpr uint32_t RECEIVER_SKIP_FLAG = 0x40000;
constexpr uint32_t OVERRIDE_PASSES_ONLY = 4;
constexpr uint32_t POSITION_ONLY = 2;

float heightAt(const WorldHeightMap& map, int32_t x, int32_t y)
{
    // Samples outside the map count as height 0, so a caller may ask for a vertex beyond the edge
    // without reading past the height array.
    if (x < 0 || y < 0 || x >= map.getXExtent() || y >= map.getYExtent())
        return 0.0f;
    return static_cast<float>(map.getHeight(x, y)) * HEIGHT_SCALE;
}

bool finite(const Vector3& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// The two triangles of cell b (its lower-left vertex) in a patch n vertices wide, numbered from
// base: (b+1, b+n, b), (b+1, b+n+1, b+n) on a flipped cell, else (b, b+n+1, b+n), (b, b+1, b+n+1).
void cellIndices(uint16_t* out, int32_t base, int32_t b, int32_t n, bool flipped)
{
    // Indices are 16 bits wide, so base plus the patch's vertex count must stay within 65,536. The
    // decal buffer's 32,768 vertices and the limit on projection patches have to respect that.
    const auto at = [base](int32_t local) { return static_cast<uint16_t>(base + local); };
    // The flag picks the diagonal that splits the cell: b+1 to b+n when flipped, b to b+n+1
    // otherwise. In a patch 3 vertices wide, cell 0 gives (1, 3, 0), (1, 4, 3) or (0, 4, 3), (0,
    // 1, 4). A patch split along the other diagonal than the ground would cut through it on uneven
    // cells. All four triangles wind the same way.
    if (flipped) {
        out[0] = at(b + 1), out[1] = at(b + n), out[2] = at(b);
        out[3] = at(b + 1), out[4] = at(b + n + 1), out[5] = at(b + n);
    } else {
        out[0] = at(b), out[1] = at(b + n + 1), out[2] = at(b + n);
        out[3] = at(b), out[4] = at(b + 1), out[5] = at(b + n + 1);
    }
}

bool decalsOn()
{
    // Missing global data counts as switched off.
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->useShadowDecals;
}

} // namespace

int32_t Y3DProjectedShadowManager::renderShadows(RenderInfoClass& info)
{
    // Leaving here keeps the counters of the last drawn frame, because drawShadows is what resets
    // them.
    if (!RenderDevice::Is_Device_Ready())
        return 0;
    return drawShadows(info);
}

// Stores the drawn part of the map as inclusive vertex indices, clipped to the map: origin 10 and
// width 129 give columns 10 to 138. The callers have already checked that the terrain and its map
// exist.
void Y3DProjectedShadowManager::setVisibleWindow()
{
    const WorldHeightMap& map = *TheTerrainRenderObject->getMap();
    m_windowX0 = std::max(0, map.getDrawOriginX());
    m_windowY0 = std::max(0, map.getDrawOriginY());
    m_windowX1 = std::min(map.getDrawOriginX() + map.getDrawWidth() - 1, map.getXExtent() - 1);
    m_windowY1 = std::min(map.getDrawOriginY() + map.getDrawHeight() - 1, map.getYExtent() - 1);
}

void Y3DProjectedShadowManager::beginDecals()
{
    // Even the smallest patch, 4 vertices and 6 indices, overflows both buffers from this
    // position. The first queued decal therefore takes the overflow branches in queueDecal, which
    // set the fills to 0 and discard the old contents.
    m_vertexFill = FRAME_START_FILL;
    m_indexFill = FRAME_START_FILL;
    m_batchFirstVertex = 0;
    m_batchFirstIndex = 0;
    m_batchVertices = 0;
    m_batchTriangles = 0;
    // Without a terrain the window keeps its earlier values; queueDecal then returns before it
    // reads them.
    if (TheTerrainRenderObject != nullptr && TheTerrainRenderObject->getMap() != nullptr)
        setVisibleWindow();
}

int32_t Y3DProjectedShadowManager::drawShadows(RenderInfoClass& info)
{
    // Cleared ahead of the early return, so a frame without shadows reports zeros and not the
    // previous frame's numbers.
    m_counts = FrameCounts{};
    if ((m_shadows == nullptr && m_decals == nullptr) || TheTerrainRenderObject == nullptr ||
        TheTerrainRenderObject->getMap() == nullptr)
        return 0;
    beginDecals();
    // The switch and an active shadow map silence the whole object list, decals and projections
    // alike. The free decals in m_decals are drawn either way.
    if (decalsOn() && !RenderDevice::Is_Shadow_Map_Active())
        walkDecalList(m_shadows, info, true);
    walkDecalList(m_decals, info, false);
    return m_counts.decals + m_counts.projections + m_counts.receivers;
}

// Walks one list and gathers neighbouring decals of the same texture and type into one draw. A
// batch ends when either changes, when queueDecal runs out of buffer space, or at the end of the
// list.
void Y3DProjectedShadowManager::walkDecalList(Y3DProjectedShadow* list, RenderInfoClass& info, bool projections)
{
    if (list == nullptr)
        return;
    // The first entry names the batch even if it is disabled; flushing an empty batch draws
    // nothing, so a wrong first guess costs nothing.
    Y3DShadowTexture* batchTexture = list->m_texture;
    uint8_t batchKind = list->type;
    for (Y3DProjectedShadow* shadow = list; shadow != nullptr; shadow = shadow->m_next) {
        if (shadow->enabled == 0 || shadow->obscuredByShroud != 0)
            continue;
        // A projection is drawn at once and leaves the batch counters alone, so decals queued
        // before it may reach the screen after it.
        if (projections && (shadow->type & SHADOW_DECAL) == 0) {
            drawProjection(*shadow, info);
            continue;
        }
        // The pending batch must be flushed before the new decal is queued: on overflow queueDecal
        // flushes with its own decal's texture and type, which is right only if everything pending
        // shares them.
        if (shadow->m_texture != batchTexture || shadow->type != batchKind) {
            flushBatch(batchTexture, batchKind);
            batchTexture = shadow->m_texture;
            batchKind = shadow->type;
        }
        // A decal with a caster is shown only while the caster is fully shown; one without a
        // caster has no such condition.
        if (shadow->m_caster == nullptr || shadow->m_caster->Is_Fully_Shown()) {
            queueDecal(*shadow);
            ++m_counts.decals;
        }
    }
    flushBatch(batchTexture, batchKind);
    // Only this walk can have rendered receiver models, so only it runs the hook, and only when
    // one is set.
    if (projections)
        if (auto flush = RenderDevice::Get_Device_Layer_Hooks().flushMeshRenderer)
            flush();
}

// The given decal supplies texture and type for everything still queued, so all decals of one run
// must share both.
void Y3DProjectedShadowManager::flushDecals(Y3DProjectedShadow& decal)
{
    flushBatch(decal.m_texture, decal.type);
}

// Builds one decal in four steps: find its position and axes, turn its rotated rectangle into a
// range of map cells, write a vertex for each height sample in the range, then write two triangles
// per cell. Nothing is drawn here unless a buffer is full; the patch joins the pending batch.
void Y3DProjectedShadowManager::queueDecal(Y3DProjectedShadow& shadow)
{
    if (TheTerrainRenderObject == nullptr || TheTerrainRenderObject->getMap() == nullptr ||
        m_decalVertices == nullptr || m_decalIndices == nullptr || m_decalVertices->Get_Core_Buffer() == nullptr ||
        m_decalIndices->Get_Core_Buffer() == nullptr)
        return;
    const WorldHeightMap& map = *TheTerrainRenderObject->getMap();
    // The vertex loop reads the height array directly by row and column, so an array shorter than
    // the map's extents would be read past its end.
    if (map.getHeights().size() <
        static_cast<std::size_t>(map.getXExtent()) * static_cast<std::size_t>(map.getYExtent()))
        return;
    // No render-core terrain lift is published: the lift is 0.
    const float lift = 0.0f;
    Vector3 position;
    float ux = 0.0f;
    float uy = 0.0f;
    float layerHeight = 0.0f;
    if (RenderObjClass* caster = shadow.m_caster) {
        position = caster->Get_Position();
        const Matrix3D& transform = caster->Get_Transform();
        // A caster's user data must be null or point to a DrawableRenderInfo, as the cast checks
        // nothing.
        ux = transform[0].X;
        uy = transform[1].X;
        const auto* user = static_cast<const DrawableRenderInfo*>(caster->Get_User_Data());
        const Drawable* drawable = user != nullptr ? user->drawable : nullptr;
        const Object* object = drawable != nullptr ? drawable->getObject() : nullptr;
        if (object != nullptr && object->getLayer() != LAYER_GROUND && TheTerrainLogic != nullptr)
            layerHeight = TheTerrainLogic->getLayerHeight(position.X, position.Y, object->getLayer()) + BRIDGE_LIFT;
        // The decal's u axis is the caster's X axis flattened onto the ground. It is normalised
        // because a tilted caster shortens it, which would stretch the texture.
        float length = std::hypot(ux, uy);
        if (length != 0.0f) {
            ux /= length;
            uy /= length;
        } else {
            // The X axis points straight up or down and has no heading, so the Y axis is used. The
            // u axis is chosen so that v, computed below as (uy, -ux), equals this Y direction. If
            // that is vertical too, the result is (1, 0), the same as angle 0.
            float vx = transform[0].Y;
            float vy = transform[1].Y;
            length = std::hypot(vx, vy);
            if (length != 0.0f) {
                vx /= length;
                vy /= length;
            } else {
                vx = 0.0f;
                vy = -1.0f;
            }
            ux = -vy;
            uy = vx;
        }
    } else {
        position = shadow.position;
        ux = std::cos(shadow.angle);
        uy = std::sin(shadow.angle);
    }
    // A position that is not finite would floor to nonsense cells: no decal.
    if (!finite(position) || !std::isfinite(ux) || !std::isfinite(uy))
        return;
    // v is u turned a quarter clockwise seen from above: angle 0 gives u = (1, 0) and v = (0, -1).
    const float vx = uy;
    const float vy = -ux;

    // The footprint's corners and the cells under it, inside the visible window.
    const float s0 = -(shadow.m_offsetU + 0.5f) * shadow.sizeX;
    // The corners are the points where the texture coordinates reach 0 and 1. Size 20 with offset
    // 0 spans -10 to 10 around the position; with offset 0.5 it spans -20 to 0.
    const float s1 = (0.5f - shadow.m_offsetU) * shadow.sizeX;
    const float t0 = -(shadow.m_offsetV + 0.5f) * shadow.sizeY;
    const float t1 = (0.5f - shadow.m_offsetV) * shadow.sizeY;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const float s : {s0, s1})
        for (const float t : {t0, t1}) {
            const float x = position.X + s * ux + t * vx;
            const float y = position.Y + s * uy + t * vy;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    // A finite position can still give infinite corners when the size or offset is huge or not
    // finite.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return;
    const int32_t border = map.getBorderSize();
    // Clamped into the int range before the conversion; the window clamp follows.
    auto cellOf = [&](float value, bool up) {
        // Rounds outwards so that partly covered cells are included: -12 to 12 becomes -2 to 2
        // before the border is added.
        const float cell = up ? std::ceil(value * INVERSE_CELL) : std::floor(value * INVERSE_CELL);
        return static_cast<int32_t>(std::clamp(cell, -1e8f, 1e8f)) + border;
    };
    int32_t column0 = std::max(cellOf(minX, false), m_windowX0);
    int32_t column1 = std::min(cellOf(maxX, true), m_windowX1);
    int32_t row0 = std::max(cellOf(minY, false), m_windowY0);
    int32_t row1 = std::min(cellOf(maxY, true), m_windowY1);
    // Trims an oversized range evenly from both sides. A span of 153 starts 25 cells later and
    // ends 103 cells after that, so a huge decal keeps its middle.
    auto shrink = [](int32_t& start, int32_t& end) {
        const int32_t span = end - start;
        if (span > MAX_DECAL_CELLS) {
            start += static_cast<int32_t>(std::floor(static_cast<float>(span - MAX_DECAL_CELLS) * 0.5f));
            end = start + MAX_DECAL_CELLS;
        }
    };
    shrink(column0, column1);
    shrink(row0, row1);
    const int32_t nx = column1 - column0 + 1;
    const int32_t ny = row1 - row0 + 1;
    // Fewer than two vertices on a side make no cell. A decal entirely outside the window ends
    // here too, as its range comes out reversed.
    if (nx <= 1 || ny <= 1)
        return;

    // The largest patch has 104 * 104 = 10,816 vertices and 6 * 103 * 103 = 63,654 indices, so
    // each patch fits an emptied buffer and one flush is enough.
    const int32_t vertexCount = nx * ny;
    uint32_t flags = LOCK_NOOVERWRITE;
    if (m_vertexFill + vertexCount > DECAL_VERTICES) {
        // The pending decals must be drawn before the discard, because their indices refer to the
        // contents that it throws away.
        flushBatch(shadow.m_texture, shadow.type);
        m_vertexFill = 0;
        m_batchFirstVertex = 0;
        m_batchVertices = 0;
        m_batchTriangles = 0;
        flags = LOCK_DISCARD;
    }
    void* data = nullptr;
    CoreBuffer* vertices = m_decalVertices->Get_Core_Buffer();
    if (RenderDevice::Lock_Vertex_Buffer(vertices, uint32_t(m_vertexFill) * DECAL_VERTEX_BYTES,
                                         uint32_t(vertexCount) * DECAL_VERTEX_BYTES, &data, flags) != YY3D_OK ||
        data == nullptr)
        return;
    auto* out = static_cast<DecalVertex*>(data);
    // Texture units per world unit along x and y, and the coordinates at the decal's position.
    const float uAlongX = ux * shadow.inverseSizeX;
    const float uAlongY = uy * shadow.inverseSizeX;
    const float vAlongX = vx * shadow.inverseSizeY;
    const float vAlongY = vy * shadow.inverseSizeY;
    const float uAt = shadow.m_offsetU + 0.5f;
    const float vAt = shadow.m_offsetV + 0.5f;
    const uint8_t* heights = map.getHeights().data();
    const int32_t width = map.getXExtent();
    for (int32_t row = row0; row <= row1; ++row) {
        const float y = static_cast<float>(row - border) * CELL;
        const float dy = y - position.Y;
        const float uRow = dy * uAlongY + uAt;
        const float vRow = dy * vAlongY + vAt;
        const uint8_t* line = heights + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        for (int32_t column = column0; column <= column1; ++column) {
            DecalVertex& vertex = *out++;
            vertex.x = static_cast<float>(column - border) * CELL;
            vertex.y = y;
            const float h = static_cast<float>(line[column]) * HEIGHT_SCALE;
            // A layer height of 0 stands for the ground, where the patch is lifted slightly above
            // the terrain. On another layer the patch lies flat at the layer's height except where
            // the terrain is higher: at 41.5, a sample of 30 gives 41.5 and one of 50 gives 50.
            vertex.z = layerHeight == 0.0f ? h + GROUND_LIFT + lift : std::max(h, layerHeight);
            vertex.diffuse = shadow.diffuse;
            const float dx = vertex.x - position.X;
            // For an unrotated decal of size 20 without offset, a vertex 5 units along +x gets u =
            // 5 / 20 + 0.5 = 0.75, and one 5 units along +y gets v = 0.25. The patch covers whole
            // cells, so vertices outside the rectangle get coordinates below 0 or above 1.
            vertex.u = dx * uAlongX + uRow;
            vertex.v = dx * vAlongX + vRow;
        }
    }
    RenderDevice::Unlock_Vertex_Buffer(vertices);

    const int32_t indexCount = 6 * (nx - 1) * (ny - 1);
    flags = LOCK_NOOVERWRITE;
    if (m_indexFill + indexCount > DECAL_INDICES) {
        // This decal's vertices are already written but m_vertexFill has not moved past them. The
        // flush therefore draws only the earlier decals and starts the new batch at this decal's
        // first vertex, which is what indices counted from 0 need.
        flushBatch(shadow.m_texture, shadow.type);
        m_indexFill = 0;
        m_batchFirstIndex = 0;
        m_batchVertices = 0;
        m_batchTriangles = 0;
        flags = LOCK_DISCARD;
    }
    CoreBuffer* indices = m_decalIndices->Get_Core_Buffer();
    if (RenderDevice::Lock_Index_Buffer(indices, uint32_t(m_indexFill) * 2, uint32_t(indexCount) * 2, &data, flags) !=
            YY3D_OK ||
        data == nullptr)
        return;
    auto* index = static_cast<uint16_t*>(data);
    // Indices count from the batch's first vertex, not from the start of the buffer, since
    // flushBatch passes that vertex as the base. The flip state is looked up by map cell, hence
    // the added column0 and row0.
    for (int32_t row = 0; row + 1 < ny; ++row)
        for (int32_t column = 0; column + 1 < nx; ++column, index += 6)
            cellIndices(index, m_batchVertices, row * nx + column, nx, map.getFlipState(column0 + column, row0 + row));
    RenderDevice::Unlock_Index_Buffer(indices);

    // The totals move only after both locks have succeeded. If the index lock fails, the vertices
    // just written belong to no batch and the next decal writes over them.
    m_batchTriangles += 2 * (nx - 1) * (ny - 1);
    m_vertexFill += vertexCount;
    m_batchVertices += vertexCount;
    m_indexFill += indexCount;
    m_counts.decalVertices += vertexCount;
    m_counts.decalIndices += indexCount;
}

// Draws the pending range with the given texture and the shader of the given kind, then starts an
// empty batch at the current fill positions. The fills themselves stay, so later decals are
// appended behind vertices the device may still be reading.
void Y3DProjectedShadowManager::flushBatch(Y3DShadowTexture* texture, uint8_t kind)
{
    if ((m_batchVertices == 0 && m_batchTriangles == 0) || texture == nullptr || m_decalVertices == nullptr ||
        m_decalIndices == nullptr) {
        // With nothing to draw, the batch start still has to follow the fill positions, or the
        // next batch would begin at an old offset.
        m_batchFirstVertex = m_vertexFill;
        m_batchFirstIndex = m_indexFill;
        return;
    }
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(0));
    RenderDevice::Set_Engine_Texture(0, texture->peekTexture());
    if (kind == SHADOW_DECAL)
        RenderDevice::Set_Shader(ShaderClass(SHADER_DECAL));
    else if (kind == SHADOW_ALPHA_DECAL)
        RenderDevice::Set_Shader(ShaderClass(SHADER_ALPHA_DECAL));
    else if (kind == SHADOW_ADDITIVE_DECAL)
        RenderDevice::Set_Shader(ShaderClass(SHADER_ADDITIVE_DECAL));
    RenderDevice::Apply_Dirty_State();
    // The base vertex is added to each index at draw time. The narrowing casts hold because the
    // buffers end at 32,768 vertices and 65,535 indices, which is at most 21,845 triangles.
    RenderDevice::Set_Index_Buffer(m_decalIndices, static_cast<uint16_t>(m_batchFirstVertex));
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_Vertex_Buffer(m_decalVertices);
    RenderDevice::Draw_Triangles(static_cast<uint16_t>(m_batchFirstIndex), static_cast<uint16_t>(m_batchTriangles), 0,
                                 static_cast<uint16_t>(m_batchVertices));
    ++m_counts.batches;
    m_batchFirstVertex = m_vertexFill;
    m_batchFirstIndex = m_indexFill;
    m_batchVertices = 0;
    m_batchTriangles = 0;
}

// Culls the projection by its stored bounds, moved to the caster's position, then draws it on the
// ground and on nearby models. The shadow needs a caster and a texture here, as both are used
// unchecked.
void Y3DProjectedShadowManager::drawProjection(Y3DProjectedShadow& shadow, RenderInfoClass& info)
{
    Y3DShadowTexture& texture = *shadow.m_texture;
    const Vector3 position = shadow.m_caster->Get_Position();
    const Vector3 centre = texture.sphereCenter + position;
    const FrustumClass& frustum = info.Camera.Get_Frustum();
    const int32_t sphere = testSphereAgainstFrustum(frustum, centre, texture.sphereRadius);
    if (sphere == 1)
        return;
    const AxisBoxClass box(texture.boxCenter + position, texture.boxExtent);
    // The box is tested only when the sphere test returned 8; it can still drop a shadow that the
    // sphere alone would keep.
    if (sphere == 8 && testBoxAgainstFrustum(frustum, box.Center, box.Extent) == 1)
        return;
    if (shadow.type != SHADOW_PROJECTION || shadow.m_projector == nullptr)
        return;
    TexProjectClass& projector = *shadow.m_projector;
    // The mapping reads camera-space positions: it starts from the camera's transform, for the patch
    // and the receivers alike.
    projector.Pre_Render_Update(info.Camera.Get_Transform());
    MaterialPassClass* pass = projector.Peek_Material_Pass();
    pass->Install_Materials();
    RenderDevice::Apply_Dirty_State();
    if (drawProjectionPatch(box.Center, box.Extent))
        ++m_counts.projections;
    // Taken off before the receivers, which get the same pass through the render info instead of
    // the device state.
    pass->UnInstall_Materials();
    drawReceivers(shadow, info, centre, texture.sphereRadius, box);
}

// Draws the terrain cells under the box as bare positions, since the projector supplies the
// texture mapping. The patch goes through the volumetric shadows' dynamic buffers, not the decal
// buffers, and returns false when nothing was drawn.
bool Y3DProjectedShadowManager::drawProjectionPatch(const Vector3& center, const Vector3& extent)
{
    const WorldHeightMap& map = *TheTerrainRenderObject->getMap();
    Y3DVolumetricShadowManager* ring =
        TheShadowManager != nullptr ? TheShadowManager->getVolumetricShadowManager() : nullptr;
    if (ring == nullptr)
        return false;
    // The cells are counted from the map's corner: the border brings them under the projection.
    const int32_t border = map.getBorderSize();
    // Rounds outwards like the decals, but is limited by the whole map and not by the visible
    // window. A centre of 100 with extent 25 covers 75 to 125, so cells 7 to 13 before the border,
    // which is 7 vertices.
    const int32_t column0 =
        std::max(0, static_cast<int32_t>(std::floor((center.X - extent.X) * INVERSE_CELL)) + border);
    const int32_t column1 =
        std::min(map.getXExtent() - 1, static_cast<int32_t>(std::ceil((center.X + extent.X) * INVERSE_CELL)) + border);
    const int32_t row0 = std::max(0, static_cast<int32_t>(std::floor((center.Y - extent.Y) * INVERSE_CELL)) + border);
    const int32_t row1 =
        std::min(map.getYExtent() - 1, static_cast<int32_t>(std::ceil((center.Y + extent.Y) * INVERSE_CELL)) + border);
    if (column1 <= column0 || row1 <= row0)
        return false;
    const int32_t nx = column1 - column0 + 1;
    const int32_t ny = row1 - row0 + 1;
    // A patch beyond the shared ring would overrun it even after a discard.
    if (nx * ny > Y3DVolumetricShadowManager::DYNAMIC_VERTICES ||
        6 * (nx - 1) * (ny - 1) > Y3DVolumetricShadowManager::DYNAMIC_INDICES) {
        ++m_counts.skippedPatches;
        return false;
    }
    std::vector<Vector3> vertices;
    vertices.reserve(size_t(nx * ny));
    for (int32_t row = row0; row <= row1; ++row)
        for (int32_t column = column0; column <= column1; ++column)
            vertices.emplace_back(static_cast<float>(column - border) * CELL, static_cast<float>(row - border) * CELL,
                                  heightAt(map, column, row));
    std::vector<uint16_t> indices(size_t(6 * (nx - 1) * (ny - 1)));
    uint16_t* index = indices.data();
    // The base is 0 because this patch is handed over as its own vertex and index arrays.
    for (int32_t row = 0; row + 1 < ny; ++row)
        for (int32_t column = 0; column + 1 < nx; ++column, index += 6)
            cellIndices(index, 0, row * nx + column, nx, map.getFlipState(column0 + column, row0 + row));
    RenderDevice::Set_Render_State(ALPHA_TEST, 1);
    RenderDevice::Set_Render_State(STENCIL_ENABLE, 1);
    RenderDevice::Set_Render_State(STENCIL_FUNC, CMP_ALWAYS);
    RenderDevice::Set_Render_State(STENCIL_REF, 1);
    RenderDevice::Set_Render_State(STENCIL_MASK, 0xFFFFFFFFu);
    RenderDevice::Set_Render_State(STENCIL_WRITE_MASK, 0xFFFFFFFFu);
    RenderDevice::Set_Render_State(STENCIL_FAIL, STENCIL_KEEP);
    RenderDevice::Set_Render_State(STENCIL_DEPTH_FAIL, STENCIL_KEEP);
    // Each patch pixel that passes the depth test raises the stencil value by one, as the
    // comparison itself accepts everything.
    RenderDevice::Set_Render_State(STENCIL_PASS, STENCIL_INCR);
    RenderDevice::Set_Render_State(BLEND_ENABLE, 1);
    // Multiplies the ground by the projected picture: white leaves it as it was, and a value of
    // 0.6 darkens it to 60 percent.
    RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_DEST_COLOR);
    RenderDevice::Set_Render_State(DEST_BLEND, BLEND_ZERO);
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_Vertex_Declaration(RenderDevice::Get_Vertex_Declaration(POSITION_ONLY));
    const bool drawn = ring->drawDynamicTriangles(vertices.data(), nx * ny, indices.data(), 2 * (nx - 1) * (ny - 1));
    RenderDevice::Set_Render_State(ALPHA_TEST, 0);
    RenderDevice::Set_Render_State(STENCIL_ENABLE, 0);
    return drawn;
}

// Finds objects around the sphere's centre by flat distance, then draws each of their models that
// meets the projection's box once more with the projector's pass.
void Y3DProjectedShadowManager::drawReceivers(Y3DProjectedShadow& shadow, RenderInfoClass& info, const Vector3& center,
                                              float radius, const AxisBoxClass& box)
{
    if (ThePartitionManager == nullptr)
        return;
    const Coord3D at{center.X, center.Y, center.Z};
    // The iterator is owned here and freed on return.
    std::unique_ptr<SimpleObjectIterator> found(
        ThePartitionManager->iterateObjectsNearPosition(at, radius, FROM_CENTER_2D, nullptr, ITER_FASTEST));
    if (found == nullptr)
        return;
    TexProjectClass& projector = *shadow.m_projector;
    // Looked up by name once, ahead of the loop, and not again for each object.
    const auto immobile = KindOfMaskType::bitOf("IMMOBILE");
    for (Object* object = found->first(); object != nullptr; object = found->next()) {
        Drawable* drawable = object->getDrawable();
        if (drawable == nullptr)
            continue;
        // The module array ends with a null entry. An object may have several models, and each is
        // tested, drawn and counted separately.
        for (DrawModule* const* module = drawable->drawModules(); *module != nullptr; ++module) {
            auto* model = dynamic_cast<Y3DModelDraw*>(*module);
            RenderObjClass* receiver = model != nullptr ? model->renderObject() : nullptr;
            // The caster's own model is left out so that its shadow does not fall on itself; other
            // models of the same object can still receive it.
            if (receiver == nullptr || receiver == shadow.m_caster || !receiver->Is_Fully_Shown())
                continue;
            if ((receiver->Get_Flags() & RECEIVER_SKIP_FLAG) != 0 && object->hasKindOf(immobile))
                continue;
            AABoxIntersectionTestClass test(box);
            if (!receiver->Intersect_AABox(test))
                continue;
            info.Push_Material_Pass(projector.Peek_Material_Pass());
            info.Push_Override_Flags(OVERRIDE_PASSES_ONLY);
            receiver->Render(info);
            // Both pushes must be undone after each model, or whatever is rendered next with this
            // info would carry the projection too.
            info.Pop_Override_Flags();
            info.Pop_Material_Pass();
            ++m_counts.receivers;
        }
    }
}
