// The terrain's drawing: the blocks with the terrain shader passes, then the layers that belong to
// the terrain in their fixed order.
//
// Modes: overlay (the scene switched texturing off: flat colour from the texture factor), mask
// (the scene's mask pass, or another material pass, over every block), plain (no shader kind and no
// terrain switches) and normal (shader kinds 1-4 by cloud and light map, kind 1 in the water
// reflection pass). Blocks are culled by their boxes only at the identity transform; during the
// shadow-map pass a culled block still goes into the shadow map alone.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBibBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DPropBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTreeBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DWaypointBuffer.h"

#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTessellationMask.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextureClasses.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainUnits.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBridgeBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DRoadBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using TerrainUnits::CELL_UNITS;
using TerrainUnits::HEIGHT_UNITS;
using TerrainUnits::ROW_VERTICES;
// A block has 32 x 32 = 1,024 cells. At two triangles and four unshared vertices each, that gives
// 2,048 triangles and 4,096 vertices, so both counts and every index fit in 16 bits.
constexpr uint16_t BLOCK_TRIANGLES = 2048;
constexpr uint16_t BLOCK_VERTEX_COUNT = 4096;
// Device render and stage states the terrain sets.
constexpr uint32_t STATE_TEXTURE_FACTOR = 60;
constexpr uint32_t STATE_COLOUR_WRITE = 168;
// Bits 1, 2 and 4 enable red, green and blue. The alpha bit, 8, is left out, so the target keeps
// its alpha.
constexpr uint32_t COLOUR_WRITE_RGB = 7;
constexpr uint32_t STAGE_COLOUR_ARG2 = 3;
constexpr uint32_t ARG_TEXTURE_FACTOR = 3;
// Either effect on its own is enough for the terrain draw to need the height field, so the flags
// are tested together as one mask.
constexpr uint32_t HEIGHT_FIELD_EFFECTS = EFFECT_TERRAIN_NORMAL | EFFECT_TERRAIN_ROCK;

// Clouds are left out at night even when the option is on. Without global data the answer is
// false, so callers need no null test of their own.
bool useCloud()
{
    const GlobalData* g = TheWritableGlobalData;
    return g != nullptr && g->useCloudMap && g->timeOfDay != TIME_OF_DAY_NIGHT;
}

bool useLightMap()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->useLightMap;
}

} // namespace

// Called between the layers of Render, because each layer may leave its own textures and stage
// set-up behind. Stage 0 goes back to texture times diffuse for both colour and alpha, and stage 1
// is switched off.
void HeightMapRenderObjClass::resetStages()
{
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Set_Engine_Texture(1, nullptr);
    TextureStageBlock modulate;
    modulate.colourOp = 4;   // modulate
    modulate.colourArg1 = 2; // texture
    modulate.colourArg2 = 0; // diffuse
    modulate.alphaOp = 4;
    modulate.alphaArg1 = 2;
    modulate.alphaArg2 = 0;
    modulate.texCoordIndex = 0;
    modulate.transformFlags = 0;
    RenderDevice::Set_Texture_Stage_Block(0, modulate);
    RenderDevice::Disable_Texture_Stage(1);
    // The stage states above were written directly to the device, past the shader tracking.
    // Without this, a later Set_Shader with an unchanged word could be taken as already applied.
    ShaderClass::Invalidate();
}

// Draws the whole block with one call. A hidden object still binds the buffers and skips just the
// draw, so the device state afterwards is the same either way.
void HeightMapRenderObjClass::drawBlock(int32_t block)
{
    RenderDevice::Set_Vertex_Buffer(m_blockBuffers[static_cast<std::size_t>(block)], 0);
    // The pass set-ups between the render's start and the blocks may bind other index buffers.
    RenderDevice::Set_Index_Buffer(m_blockIndexBuffer, 0);
    if (!Is_Hidden())
        RenderDevice::Draw_Triangles(0, BLOCK_TRIANGLES, 0, BLOCK_VERTEX_COUNT);
}

// Used by the shroud pass for a block that is partly clear. It walks the cells in index-buffer
// order and joins neighbouring shrouded cells into one draw call, so a block costs one call per
// run instead of one per cell.
void HeightMapRenderObjClass::drawShroudedCells(int32_t block, const Y3DShroud& shroud)
{
    if (Is_Hidden())
        return;
    RenderDevice::Set_Vertex_Buffer(m_blockBuffers[static_cast<std::size_t>(block)], 0);
    RenderDevice::Set_Index_Buffer(m_blockIndexBuffer, 0);
    // A cell is a quad of four vertices and two triangles in the block's order: runs of cells the
    // shroud is not white over are drawn, the rest left as the ground pass made them.
    const TerrainVertex* copy = m_blockCopies[static_cast<std::size_t>(block)].data();
    constexpr int32_t CELLS = BLOCK_VERTEX_COUNT / 4;
    // -1 means that no run is open; otherwise this is the first cell of the current run.
    int32_t runStart = -1;
    const auto drawRun = [&](int32_t end) {
        if (runStart < 0)
            return;
        // A cell takes 6 indices, 2 triangles and 4 vertices. A run from cell 5 up to, but not
        // including, cell 8 starts at index 30 and draws 6 triangles from vertex 20 over 12
        // vertices. The largest values, index 6,138 and 4,096 vertices, fit in 16 bits.
        RenderDevice::Draw_Triangles(static_cast<uint16_t>(6 * runStart), static_cast<uint16_t>(2 * (end - runStart)),
                                     static_cast<uint16_t>(4 * runStart), static_cast<uint16_t>(4 * (end - runStart)));
        runStart = -1;
    };
    for (int32_t cell = 0; cell < CELLS; ++cell) {
        const TerrainVertex* v = copy + 4 * cell;
        // All four corners are compared because a cell split along the other diagonal stores them
        // rotated by one, so v[0] need not be the lowest corner.
        const float x0 = std::min(std::min(v[0].x, v[1].x), std::min(v[2].x, v[3].x));
        const float x1 = std::max(std::max(v[0].x, v[1].x), std::max(v[2].x, v[3].x));
        const float y0 = std::min(std::min(v[0].y, v[1].y), std::min(v[2].y, v[3].y));
        const float y1 = std::max(std::max(v[0].y, v[1].y), std::max(v[2].y, v[3].y));
        // A clear cell ends the open run, and the cell itself stays out of it. A shrouded cell
        // opens a run if there is none, and otherwise just lengthens it.
        if (shroud.isClearOver(x0, y0, x1, y1)) {
            drawRun(cell);
        } else if (runStart < 0) {
            runStart = cell;
        }
    }
    // Draws a run that reaches the block's last cell, which no clear cell has closed. It does
    // nothing when no run is open.
    drawRun(CELLS);
}

bool HeightMapRenderObjClass::threeWayCell(int32_t x, int32_t y, float u[4], float v[4], uint8_t alpha[4], bool* flip,
                                           bool* heightDiagonal) const
{
    // Without an atlas the output arrays are left unwritten, so a caller must not read them after
    // a false result. renderThreeWayBlends skips such cells.
    if (m_atlas == nullptr)
        return false;
    return m_atlas->getExtraAlphaUVData(x, y, u, v, alpha, flip, heightDiagonal);
}

// Tests the block's box against the camera. The box is rebuilt here on demand, from the CPU copy,
// when a rewrite has marked it stale, so several rewrites between two draws cost one rebuild.
bool HeightMapRenderObjClass::isBlockVisible(int32_t block, CameraClass* camera)
{
    // With no camera or no block data there is nothing to test, and the block counts as visible:
    // drawing too much is harmless, dropping ground is not.
    if (camera == nullptr || m_blockBounds.empty() || m_blockCopies.empty())
        return true;
    const auto b = static_cast<std::size_t>(block);
    BlockBox& box = m_blockBounds[b];
    if (m_blockBoundsStale[b] != 0) {
        m_blockBoundsStale[b] = 0;
        const int32_t r = block / m_blocksX;
        const int32_t c = block % m_blocksX;
        // The last row and column of blocks may be only partly used. A window 151 vertices high
        // has 150 cells: blocks 0 to 3 take 32 rows each, and block 4 gets 151 - 128 - 1 = 22.
        // Vertices past that do not belong to the window and would spoil the box.
        const int32_t rows = std::min(BLOCK_CELLS, m_drawHeight - BLOCK_CELLS * r - 1);
        const int32_t columns = std::min(BLOCK_CELLS, m_drawWidth - BLOCK_CELLS * c - 1);
        // A block without any cells in the window keeps this zero box.
        box = BlockBox{};
        if (rows > 0 && columns > 0) {
            float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::max()};
            float hi[3] = {-lo[0], -lo[1], -lo[2]};
            const TerrainVertex* copy = m_blockCopies[b].data();
            for (int32_t row = 0; row < rows; ++row)
                for (int32_t n = 0; n < 4 * columns; ++n) {
                    // The step from row to row is that of a full block row, even when fewer
                    // columns are in use.
                    const TerrainVertex& v = copy[row * ROW_VERTICES + n];
                    const float p[3] = {v.x, v.y, v.z};
                    for (int32_t k = 0; k < 3; ++k) {
                        lo[k] = std::min(lo[k], p[k]);
                        hi[k] = std::max(hi[k], p[k]);
                    }
                }
            for (int32_t k = 0; k < 3; ++k) {
                // The box is kept as centre and half size, the form AxisBoxClass takes below. A
                // height range of 10 to 30 becomes centre 20, extent 10.
                box.centre[k] = (hi[k] + lo[k]) / 2.0f;
                box.extent[k] = (hi[k] - lo[k]) / 2.0f;
            }
        }
    }
    // Displaced ground may rise above or sink below the stored box.
    const float d = RenderDevice::Get_Terrain_Displacement();
    // The margin is added to the tested box and not to the stored one, so the displacement can
    // change from frame to frame without making the boxes stale. A negative displacement counts as
    // 0.
    const float grow = d > 0.0f ? d : 0.0f;
    const AxisBoxClass tested(Vector3(box.centre[0], box.centre[1], box.centre[2]),
                              Vector3(box.extent[0] + grow, box.extent[1] + grow, box.extent[2] + grow));
    // Cull_Box is true for a box outside the view, hence the negation.
    return !camera->Cull_Box(tested);
}

// Draws every block once with whatever material or pass the caller has installed. Render uses it
// for the overlay, the mask and the shroud pass; the normal ground pass has its own loop, because
// it must handle culled shadow casters.
void HeightMapRenderObjClass::renderAllBlocks(CameraClass* camera, bool cull, const Y3DShroud* clearShroud)
{
    // The block vertices are drawn here as world positions, so culling by the boxes is valid
    // whatever transform the object has.
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_Index_Buffer(m_blockIndexBuffer, 0);
    const bool detail = m_gpuPointLights || m_gpuTerrainLighting;
    if (detail)
        RenderDevice::Enable_Terrain_Lights(true);
    for (int32_t block = 0; block < m_blockCount; ++block) {
        if (cull && !isBlockVisible(block, camera))
            continue;
        const auto b = static_cast<std::size_t>(block);
        // The box may be trusted for the shroud test only if isBlockVisible has just refreshed it,
        // which needs culling and a camera. In any other case the whole block is drawn, which
        // gives the same picture at a higher cost.
        if (clearShroud != nullptr && cull && camera != nullptr && b < m_blockBounds.size() && !m_blockCopies.empty() &&
            m_blockBoundsStale[b] == 0) {
            const BlockBox& box = m_blockBounds[b];
            // A box that is clear all over draws nothing. A partly shrouded one is narrowed down
            // to its cells, and neither goes on to the full block draw.
            if (!clearShroud->isClearOver(box.centre[0] - box.extent[0], box.centre[1] - box.extent[1],
                                          box.centre[0] + box.extent[0], box.centre[1] + box.extent[1]))
                drawShroudedCells(block, *clearShroud);
            continue;
        }
        drawBlock(block);
    }
    if (detail)
        RenderDevice::Enable_Terrain_Lights(false);
}

// Hands the device what the terrain shaders need before the blocks are drawn: the light record,
// the tessellation mask and the height field. Each is sent only if a feature that uses it is on.
void HeightMapRenderObjClass::sendTerrainSwitches(bool tessellation, bool heightField, bool detail)
{
    // The render map reads its heights from the logic's map: once that map has gone (a game that
    // ended, drawn on behind the score screen) nothing is read from it.
    WorldHeightMap* map = boundMap() != nullptr ? m_map : nullptr;
    // The null matters: in CPU lighting mode the light is already in the vertex colours, and a
    // light set left from an earlier frame would still be in force.
    RenderDevice::Set_Terrain_Light_Set(m_gpuTerrainLighting ? &m_lightRecord : nullptr);
    if (tessellation && map != nullptr) {
        // Made at the first draw that wants tessellation, so a game that never turns the effect on
        // does not pay for it.
        if (m_tessellationMask == nullptr)
            m_tessellationMask = std::make_unique<TerrainTessellationMask>();
        // Scorch marks are passed flat as x, y, radius: mark 2 fills entries 6 to 8. The array has
        // room for MAX_SCORCHES marks, so m_scorchCount must never exceed that. Entries past the
        // count stay unset and must not be read.
        float scorches[3 * MAX_SCORCHES];
        for (int32_t i = 0; i < m_scorchCount; ++i) {
            const Scorch& s = m_scorches[static_cast<std::size_t>(i)];
            scorches[3 * i] = s.location.X;
            scorches[3 * i + 1] = s.location.Y;
            scorches[3 * i + 2] = s.radius;
        }
        m_tessellationMask->update(map, scorches, m_scorchCount);
    }
    // The heights are raw bytes, so the extents, the border and the two scales go along to turn
    // them into world units. An empty field is not sent, as it has no data to point to.
    if (map != nullptr && (tessellation || heightField || detail) && !map->getHeights().empty())
        RenderDevice::Set_Terrain_Height_Field(map->getHeights().data(), static_cast<uint32_t>(map->getXExtent()),
                                               static_cast<uint32_t>(map->getYExtent()),
                                               static_cast<uint32_t>(map->getBorderSize()), CELL_UNITS, HEIGHT_UNITS);
    if (map != nullptr)
        RenderDevice::Set_Terrain_Lighting(&m_lightRecord);
}

// Chooses the mode, draws the blocks, then the layers. Overlay and mask mode return early, so
// waypoints, bibs and the tree request belong to plain and normal mode alone. The layers share
// device state, so the stage resets between them are part of the order: moving a layer means
// moving its reset too.
void HeightMapRenderObjClass::Render(RenderInfoClass& info)
{
    m_steps.clear();
    const Matrix3D transform = Get_Transform();
    CameraClass* camera = &info.Camera;
    // Null outside an RTS3DScene. The draw then counts as no reflection and goes straight to
    // normal mode, since overlay, mask and plain all need that scene.
    auto* rtsScene = dynamic_cast<RTS3DScene*>(Peek_Scene());
    const bool reflection = rtsScene != nullptr && rtsScene->isReflectionPass();
    const bool shadowMap = RenderDevice::Is_Shadow_Map_Active();
    // Only the first additional pass is looked at. It serves as the mask material in mask mode and
    // as the shroud pass in normal mode.
    MaterialPassClass* pass = info.Additional_Pass_Count() > 0 ? info.Peek_Additional_Pass(0) : nullptr;

    RenderDevice::Set_Light_Environment(info.LightEnvironment);
    resetStages();
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, transform);
    RenderDevice::Set_Index_Buffer(m_blockIndexBuffer, 0);

    bool plain = false;
    const bool overlay = !YY3D::Is_Texturing_Enabled();
    // Texturing switched off wins over the mask pass. A mask-only scene without an additional pass
    // ends up in plain mode.
    if (rtsScene != nullptr && (rtsScene->getPassMode() == RTS3DScene::PASS_MASK_ONLY || overlay)) {
        if (overlay) {
            m_steps.emplace_back("overlay");
            RenderDevice::Set_Material(m_vertexMaterial);
            RenderDevice::Set_Shader(ShaderClass(SHADER_OVERLAY));
            // The material and shader are flushed first. If they were still pending, the draw
            // would apply them later and overwrite the stage argument set by hand below.
            RenderDevice::Apply_Dirty_State();
            RenderDevice::Set_Texture_Stage_State(0, STAGE_COLOUR_ARG2, ARG_TEXTURE_FACTOR);
            RenderDevice::Set_Render_State(STATE_TEXTURE_FACTOR, OVERLAY_TEXTURE_FACTOR);
            // Culling is off while the shadow map is active, because a block outside the view can
            // still cast a shadow into it.
            renderAllBlocks(camera, !shadowMap);
            RenderDevice::Set_Render_State(STATE_TEXTURE_FACTOR, RESTORED_TEXTURE_FACTOR);
            return;
        }
        if (pass != nullptr) {
            m_steps.emplace_back("mask");
            pass->Install_Materials();
            renderAllBlocks(camera, !shadowMap);
            pass->UnInstall_Materials();
            return;
        }
        plain = true;
    }

    // Normal mode: the shader kind and its passes; plain mode draws one pass without a kind.
    int32_t kind = 0;
    int32_t passes = 1;
    bool terrainPass = false;
    bool tessellation = false;
    bool heightField = false;
    // Plain mode never turns the detail lights on, so the matching switch-off after the blocks is
    // skipped as well.
    const bool detail = !plain && (m_gpuPointLights || m_gpuTerrainLighting);
    if (!plain) {
        RenderDevice::Set_Material(m_vertexMaterial);
        RenderDevice::Set_Shader(ShaderClass(m_shaderWord));
        // The reflection takes the base kind even if clouds and light map are on. Otherwise both
        // together give NOISE12, the light map alone NOISE2, clouds alone NOISE1 and neither the
        // base kind.
        if (reflection)
            kind = Y3DShaderManager::ST_TERRAIN_BASE;
        else if (useLightMap())
            kind = useCloud() ? Y3DShaderManager::ST_TERRAIN_BASE_NOISE12 : Y3DShaderManager::ST_TERRAIN_BASE_NOISE2;
        else
            kind = useCloud() ? Y3DShaderManager::ST_TERRAIN_BASE_NOISE1 : Y3DShaderManager::ST_TERRAIN_BASE;
        // A kind the shader manager has no set-up for still draws the ground once with the base state.
        passes = Y3DShaderManager::getShaderPasses(kind);
        if (passes <= 0) {
            // Kind 0 also keeps setShader and resetShader from being called for a kind that has no
            // set-up.
            kind = 0;
            passes = 1;
        }
        Y3DShaderManager::setTexture(0, m_terrainTexture);
        Y3DShaderManager::setTexture(1, m_blendTexture);
        Y3DShaderManager::setTexture(2, m_cloudTexture);
        Y3DShaderManager::setTexture(3, m_lightMapTexture);
        if (RenderDevice::Get_Shader_Level() == 2)
            RenderDevice::Set_Render_State(STATE_COLOUR_WRITE, COLOUR_WRITE_RGB);
        // In the reflection these three flags stay false, so no mask is built, and the height
        // field is sent only if the detail lights need it.
        if (!reflection) {
            const uint32_t effects = RenderDevice::Get_Effect_Settings().flags;
            terrainPass = true;
            tessellation = (effects & EFFECT_TERRAIN_TESS) != 0;
            heightField = (effects & HEIGHT_FIELD_EFFECTS) != 0;
        }
        sendTerrainSwitches(tessellation, heightField, detail);
        // The tessellation switch is set for each pass outside the reflection; the local flag
        // decides only whether the mask and heights are sent. Both switches are undone right after
        // the blocks, before other layers draw.
        if (terrainPass) {
            RenderDevice::Set_Terrain_Pass(true);
            RenderDevice::Set_Terrain_Tessellation(true);
        }
        if (detail)
            RenderDevice::Enable_Terrain_Lights(true);
    }

    // Blocks.
    m_steps.emplace_back("blocks");
    // The boxes come from untransformed vertices, so under any other transform they would be
    // tested in the wrong place; then every block is drawn.
    const bool cull = transform == Matrix3D();
    int32_t passesRun = 0;
    // Without blocks the loop does not run, passesRun stays 0 and the shader reset below is
    // skipped, as nothing was set.
    for (int32_t p = 0; p < passes && m_blockCount > 0; ++p) {
        if (kind != 0)
            Y3DShaderManager::setShader(kind, p);
        ++passesRun;
        for (int32_t i = 0; i < m_blocksY; ++i)
            for (int32_t k = 0; k < m_blocksX; ++k) {
                const int32_t block = i * m_blocksX + k;
                if (cull && !isBlockVisible(block, camera)) {
                    if (!shadowMap)
                        continue;
                    // The switch covers this one draw. Left on, it would keep the following
                    // visible blocks out of the picture.
                    RenderDevice::Set_Shadow_Caster_Only(true);
                    drawBlock(block);
                    RenderDevice::Set_Shadow_Caster_Only(false);
                    continue;
                }
                drawBlock(block);
            }
    }
    if (terrainPass) {
        RenderDevice::Set_Terrain_Tessellation(false);
        RenderDevice::Set_Terrain_Pass(false);
    }
    if (detail)
        RenderDevice::Enable_Terrain_Lights(false);

    if (plain) {
        m_steps.emplace_back("bridges");
    } else {
        if (passesRun > 0 && kind != 0)
            Y3DShaderManager::resetShader(kind);
        m_steps.emplace_back("shoreline");
        drawShoreline(info);
        // Missing global data counts as blends on. Of the other values, 0 turns them off and 2
        // selects the diagnostic drawing inside renderThreeWayBlends.
        if (TheWritableGlobalData == nullptr || TheWritableGlobalData->use3WayTerrainBlends != 0) {
            m_steps.emplace_back("threeWay");
            renderThreeWayBlends(reflection);
        }
        resetStages();
        if (!reflection) {
            RenderDevice::Set_Material(m_vertexMaterial);
            if (Peek_Scene() != nullptr) {
                m_steps.emplace_back("roads");
                if (m_roadBuffer != nullptr && m_map != nullptr) {
                    // The draw origin counts from the map's outer edge; taking off the border
                    // gives cells as the roads count them. Origin 40 with border 30 and a window
                    // 129 wide asks for x from 10 to 139.
                    const int32_t x0 = m_map->getDrawOriginX() - m_map->getBorderSize();
                    const int32_t y0 = m_map->getDrawOriginY() - m_map->getBorderSize();
                    m_roadBuffer->invalidateView();
                    m_roadBuffer->drawRoads(useCloud() ? m_cloudTexture : nullptr,
                                            useLightMap() ? m_lightMapTexture : nullptr, x0, x0 + m_drawWidth, y0,
                                            y0 + m_drawHeight);
                }
            }
            m_steps.emplace_back("terrainShadow");
            RenderDevice::End_Terrain_Shadow_Casters();
        }
        m_steps.emplace_back("props");
        if (m_propBuffer != nullptr)
            m_propBuffer->drawProps(info, m_shroud != nullptr && pass != nullptr);
        resetStages();
        if (!reflection) {
            m_steps.emplace_back("scorches");
            drawScorches(info);
        }
        resetStages();
        RenderDevice::Apply_Dirty_State();
        m_steps.emplace_back("bridges");
        if (m_bridgeBuffer != nullptr) {
            // The update must come before the draw: after a device reset it is what rebuilds the
            // bridges.
            m_bridgeBuffer->updateBridges();
            // The bridges are given the shroud texture themselves because the shroud pass further
            // down draws ground blocks again and nothing else.
            m_bridgeBuffer->drawBridges(TheTerrainLogic, useCloud() ? m_cloudTexture : nullptr,
                                        m_shroud != nullptr && pass != nullptr ? m_shroud->peekTexture() : nullptr);
            resetStages();
        }
        m_steps.emplace_back("tracks");
        if (TheTerrainTracksManager != nullptr) {
            TheTerrainTracksManager->drawTracks(reflection);
            resetStages();
        }
        // The ground is drawn a second time with the shroud's material. This comes after roads,
        // scorch marks and tracks, so that what lies on the ground is shrouded with it.
        if (m_shroud != nullptr && pass != nullptr) {
            m_steps.emplace_back("shroud");
            pass->Install_Materials();
            if (!shadowMap) {
                // Where the shroud is clear its pass changes nothing; displaced ground may reach
                // past a block's box, so with displacement every block is drawn.
                RenderDevice::Set_Terrain_Tessellation(true);
                renderAllBlocks(camera, cull, tessellation || heightField ? nullptr : m_shroud.get());
                RenderDevice::Set_Terrain_Tessellation(false);
            } else {
                renderAllBlocks(camera, cull);
            }
            pass->UnInstall_Materials();
        }
        ShaderClass::Invalidate();
        RenderDevice::Apply_Dirty_State();
    }
    // A step's name is noted when the step is reached, even if its buffer is missing or this pass
    // leaves it out. The list shows the order of the steps, not proof that something was drawn.
    m_steps.emplace_back("waypoints");
    if (m_waypointBuffer != nullptr && !reflection && !shadowMap)
        m_waypointBuffer->drawWaypoints(info);
    m_steps.emplace_back("bibs");
    if (m_bibBuffer != nullptr) {
        RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, Matrix3D());
        m_bibBuffer->renderBibs();
    }
    resetStages();
    RenderDevice::Set_Material(nullptr);
    // The scene draws the trees after the terrain of this frame.
    if (m_treeBuffer != nullptr && !reflection)
        m_treeBuffer->requestDraw();
}

// Draws the third tile of cells where three textures meet, as separate quads over the finished
// ground. The quads are built anew on each call in dynamic buffers, from the listed cells inside
// the window, then drawn together with the road shader kinds.
void HeightMapRenderObjClass::renderThreeWayBlends(bool reflection)
{
    m_threeWayDrawn = 0;
    WorldHeightMap* map = m_map;
    if (m_threeWayCells.empty() || map == nullptr)
        return;
    // The buffers are sized for the whole budget before the cells are counted: 256 quads take
    // 1,024 vertices and 1,536 indices. The upper limit of 10,000 quads means 40,000 vertices,
    // which 16-bit indices can still address.
    const int32_t budget = std::min(s_threeWayBudget, THREE_WAY_MAX_BUDGET);
    DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, THREE_WAY_BLEND_VERTEX_FORMAT,
                                     static_cast<uint32_t>(4 * budget));
    DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, static_cast<uint32_t>(6 * budget));
    if (!vertexRange.Is_Valid() || !indexRange.Is_Valid())
        return;
    const int32_t border = map->getBorderSize();
    const int32_t startX = map->getDrawOriginX();
    const int32_t startY = map->getDrawOriginY();
    // The end is one less than the vertex count because the last vertex column starts no cell.
    // With extent 300, origin 200 and width 129 it is 299, so cell 298 is the last, with its right
    // corner on vertex 299.
    const int32_t endX = std::min(map->getXExtent(), startX + m_drawWidth) - 1;
    const int32_t endY = std::min(map->getYExtent(), startY + m_drawHeight) - 1;
    Vector3 directions[MAX_GLOBAL_LIGHTS];
    globalLightDirections(directions);
    auto* rtsScene = dynamic_cast<RTS3DScene*>(Peek_Scene());
    // The iterator is needed only when the CPU lights the corners. Each way out after this line
    // must destroy it; rtsScene is never null when lights is not.
    SceneIterator* lights = rtsScene != nullptr && !m_gpuTerrainLighting ? rtsScene->createLightIterator() : nullptr;
    int32_t quads = 0;
    {
        // Both locks live in this inner block, so they are released before the buffers are bound
        // and drawn.
        DynamicVBLockClass vertexLock(&vertexRange);
        DynamicIBLockClass indexLock(&indexRange);
        auto* vertices = reinterpret_cast<ThreeWayBlendVertex*>(vertexLock.Get_Formatted_Vertex_Array());
        uint16_t* indices = indexLock.Get_Index_Array();
        if (vertices == nullptr || indices == nullptr) {
            if (lights != nullptr)
                rtsScene->destroyLightIterator(lights);
            return;
        }
        for (const uint32_t key : m_threeWayCells) {
            // Once the budget is used up, cells later in the list are left out of this draw. Cells
            // skipped below do not count against it.
            if (quads >= budget)
                break;
            // The key packs the row above the column: 0x00050003 is x = 3, y = 5.
            const auto x = static_cast<int32_t>(key & 0xFFFFu);
            const auto y = static_cast<int32_t>(key >> 16);
            if (x < startX || x >= endX || y < startY || y >= endY)
                continue;
            float u[4];
            float v[4];
            uint8_t alpha[4];
            bool flip = false;
            bool heightDiagonal = false;
            if (!threeWayCell(x, y, u, v, alpha, &flip, &heightDiagonal))
                continue;
            const auto h = [map](int32_t cx, int32_t cy) {
                return static_cast<float>(map->getHeight(cx, cy)) * HEIGHT_UNITS;
            };
            // Joins the two corners that differ less in height. With 10 and 30 on one diagonal and
            // 20 and 20 on the other, 20 > 0 sets the flip and the edge runs between the two 20s.
            // A flip already set by the query stays set.
            if (heightDiagonal && std::fabs(h(x, y) - h(x + 1, y + 1)) > std::fabs(h(x + 1, y) - h(x, y + 1)))
                flip = true;
            // The same corner order as an unrotated cell of the ground blocks, which the two index
            // patterns below rely on.
            const int32_t cornerX[4] = {x, x + 1, x + 1, x};
            const int32_t cornerY[4] = {y, y, y + 1, y + 1};
            ThreeWayBlendVertex* quad = vertices + 4 * quads;
            for (int32_t k = 0; k < 4; ++k) {
                ThreeWayBlendVertex& out = quad[k];
                out = ThreeWayBlendVertex{};
                out.x = static_cast<float>(cornerX[k] - border) * CELL_UNITS;
                out.y = static_cast<float>(cornerY[k] - border) * CELL_UNITS;
                out.z = h(cornerX[k], cornerY[k]);
                // With GPU lighting the colour is white and carries just the blend weight: alpha
                // 0x80 gives 0x80FFFFFF. Otherwise the corner is lit here, on the CPU, and the
                // weight goes in with the light.
                out.diffuse = m_gpuTerrainLighting
                                  ? ((static_cast<uint32_t>(alpha[k]) << 24) | 0x00FFFFFFu)
                                  : litCorner(*map, cornerX[k], cornerY[k], directions, lights, alpha[k]);
                out.u1 = u[k];
                out.v1 = v[k];
            }
            // First vertex of this quad. Quad 3 starts at 12: plain gives 12, 14, 15 and 12, 13,
            // 14, sharing the edge 12-14; flipped gives 13, 15, 12 and 13, 14, 15, sharing 13-15.
            const auto t = static_cast<uint16_t>(4 * quads);
            const uint16_t plain[6] = {t, static_cast<uint16_t>(t + 2), static_cast<uint16_t>(t + 3),
                                       t, static_cast<uint16_t>(t + 1), static_cast<uint16_t>(t + 2)};
            const uint16_t flipped[6] = {
                static_cast<uint16_t>(t + 1), static_cast<uint16_t>(t + 3), t,
                static_cast<uint16_t>(t + 1), static_cast<uint16_t>(t + 2), static_cast<uint16_t>(t + 3)};
            std::memcpy(indices + 6 * quads, flip ? flipped : plain, sizeof(plain));
            ++quads;
        }
    }
    if (lights != nullptr)
        rtsScene->destroyLightIterator(lights);
    // The larger budget helps from the next call on, as this call's buffers already have their
    // size: 256 becomes 272. The budget never shrinks here.
    if (quads >= budget)
        s_threeWayBudget = std::min(budget + THREE_WAY_BUDGET_STEP, THREE_WAY_MAX_BUDGET);
    if (quads == 0)
        return;
    ShaderClass::Invalidate();
    RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
    VertexMaterialClass* material = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    RenderDevice::Set_Material(material);
    if (material != nullptr)
        material->Release_Ref();
    RenderDevice::Set_Shader(ShaderClass(SHADER_THREE_WAY));
    const auto triangles = static_cast<uint16_t>(2 * quads);
    const auto vertexCount = static_cast<uint16_t>(4 * quads);
    // The diagnostic drawing uses no texture and a single pass. It returns before the terrain and
    // light switches are touched, so it has nothing to undo.
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->use3WayTerrainBlends == 2) {
        RenderDevice::Set_Shader(ShaderClass(SHADER_THREE_WAY_DIAGNOSTIC));
        RenderDevice::Set_Engine_Texture(0, nullptr);
        if (!Is_Hidden())
            RenderDevice::Draw_Triangles(0, triangles, 0, vertexCount);
        m_threeWayDrawn += quads;
        return;
    }
    // The slots differ from the ground pass: the blend texture comes first, so clouds and light
    // map move to slots 1 and 2.
    Y3DShaderManager::setTexture(0, m_blendTexture);
    Y3DShaderManager::setTexture(1, m_cloudTexture);
    Y3DShaderManager::setTexture(2, m_lightMapTexture);
    // Relies on the four road kinds being numbered in a row: base, +1 with clouds, +2 with the
    // light map, +3 with both.
    const int32_t kind = Y3DShaderManager::ST_ROAD_BASE + (useCloud() ? 1 : 0) + (useLightMap() ? 2 : 0);
    const bool detail = m_gpuPointLights || m_gpuTerrainLighting;
    // The same switches as for the ground blocks, so that the quads are treated like the ground
    // they lie on.
    if (!reflection) {
        RenderDevice::Set_Terrain_Pass(true);
        RenderDevice::Set_Terrain_Tessellation(true);
    }
    if (detail)
        RenderDevice::Enable_Terrain_Lights(true);
    int32_t passes = Y3DShaderManager::getShaderPasses(kind);
    const bool withKind = passes > 0;
    if (!withKind)
        passes = 1;
    for (int32_t p = 0; p < passes; ++p) {
        if (withKind)
            Y3DShaderManager::setShader(kind, p);
        if (!Is_Hidden())
            RenderDevice::Draw_Triangles(0, triangles, 0, vertexCount);
        // Counts quads once per pass, so 300 quads in two passes add 600.
        m_threeWayDrawn += quads;
    }
    if (detail)
        RenderDevice::Enable_Terrain_Lights(false);
    if (!reflection) {
        RenderDevice::Set_Terrain_Tessellation(false);
        RenderDevice::Set_Terrain_Pass(false);
    }
    // Undoes the last setShader. Without a set-up none was made, so there is nothing to reset.
    if (withKind)
        Y3DShaderManager::resetShader(kind);
}
