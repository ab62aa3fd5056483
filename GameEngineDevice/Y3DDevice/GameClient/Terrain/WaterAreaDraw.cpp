// The map's water areas drawn each frame: standing water (fanned quads, each a grid of cells, with
// feather layers) and rivers (strips between the banks), their render and texture-stage states, the
// shroud in the same pass where the classic standing-water shader exists and a second pass
// elsewhere. Geometry comes from WaterAreas; vertices and indices go into the shared dynamic
// buffers and are returned after each draw. Display-only; main thread.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterAreas.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRegisters.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace Y3DDeviceStates;
namespace Stage = TerrainStageState;

constexpr uint32_t SHADER_ADDITIVE = 0x94433;
constexpr uint32_t SHADER_ALPHA = 0x984B3;
constexpr uint32_t OP_ADD = 7;
constexpr uint32_t TEXTURE_TRANSFORM_2 = TRANSFORM_TEXTURE0 + 2;
constexpr uint32_t BLEND_DEST_ALPHA = 7;
constexpr uint32_t BLEND_INV_DEST_ALPHA = 8;
constexpr uint32_t CULL_NONE = 1;
// Slots of the water's pixel shaders.
constexpr std::size_t CLASSIC_RIVER = 0, CLASSIC_STANDING = 1;
constexpr float GLITTER_WEIGHT[4] = {0.1f, 0.1f, 0.1f, 1.0f};

bool additive()
{
    return WaterRenderObjClass::transparency().additiveBlend;
}

// The cull mode in force: 2 (clockwise) while the cache holds its not-yet-sent marker.
uint32_t cachedCullMode()
{
    // Callers save this value, draw with culling off and set it back afterwards. Handing back the
    // marker itself would send the device a value that is not a cull mode.
    const uint32_t mode = RenderDevice::Get_Render_State(CULL_MODE);
    return mode == RenderDevice::INVALID_STATE ? CULL_CW : mode;
}

void setMaterialPreset()
{
    // Get_Preset hands out a reference, which is given back once the material is set.
    VertexMaterialClass* material = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    RenderDevice::Set_Material(material);
    if (material != nullptr)
        material->Release_Ref();
}

void setWaterFilters(TextureClass* texture)
{
    if (texture == nullptr)
        return;
    // This changes the texture object's own settings, not the device, so both state set-ups do it
    // before Apply_Dirty_State.
    TextureFilterSettingsClass& filter = texture->Get_Filter();
    filter.MinFilter = 2;
    filter.MagFilter = 2;
    filter.MipFilter = 2;
}

// Stage `stage` draws the noise over the world at 1/16 texel a unit, sliding with the phase:
// inverse view x scale(1/16, 1/16, 1) x translate(t, t, 0), row vectors.
void setNoiseCoordinates(uint32_t stage, float phase)
{
    float view[4][4];
    Stage::inverseView(view);
    // Stage coordinates arrive in camera space; the inverse view takes them back to the world, so
    // the noise stays put on the water when the camera moves. At world x = 32 and phase 0.25, u is
    // 32 / 16 + 0.25 = 2.25.
    const float scaleMove[4][4] = {
        {1.0f / 16.0f, 0, 0, 0}, {0, 1.0f / 16.0f, 0, 0}, {0, 0, 1, 0}, {phase, phase, 0, 1}};
    float transform[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += view[r][k] * scaleMove[k][c];
            transform[r][c] = sum;
        }
    Matrix4x4 matrix;
    for (int r = 0; r < 4; ++r)
        matrix.Row[r] = Vector4(transform[r][0], transform[r][1], transform[r][2], transform[r][3]);
    RenderDevice::Set_Transform_Direct(TRANSFORM_TEXTURE0 + stage, matrix);
    RenderDevice::Set_Texture_Stage_State(stage, Stage::TEXCOORD_INDEX, Stage::CAMERA_SPACE_POSITION);
    // Only the first two transformed components are used, so world height has no effect on the
    // lookup.
    RenderDevice::Set_Texture_Stage_State(stage, Stage::TRANSFORM_FLAGS, Stage::TRANSFORM_COUNT2);
    static_assert(TEXTURE_TRANSFORM_2 == 18);
}

// The 1 x 1 white texture with all bits set.
void fillWhite(TextureClass* texture)
{
    // If there is no device texture or the lock fails, the texture keeps what it held.
    CoreTexture* core = texture->Peek_Device_Texture();
    YY3DLockedRect locked = {};
    if (core == nullptr || RenderDevice::Lock_Texture_Level(core, 0, &locked, nullptr, 0) != YY3D_OK ||
        locked.bits == nullptr)
        return;
    *static_cast<uint32_t*>(locked.bits) = 0xFFFFFFFFu;
    RenderDevice::Unlock_Texture_Level(core, 0);
}

bool terrainHasShroud()
{
    return TheTerrainRenderObject != nullptr && TheTerrainRenderObject->getShroud() != nullptr;
}

TextureClass* shroudTexture()
{
    // Null when the terrain or its shroud is absent; the draws here check terrainHasShroud()
    // before they ask for it.
    return terrainHasShroud() ? TheTerrainRenderObject->getShroud()->peekTexture() : nullptr;
}

// The shroud's second pass over what was just drawn.
void drawShroudPass(uint16_t triangles, uint16_t vertices)
{
    // The water's own stages 1..3 take no part in the shroud's multiply.
    for (uint32_t stage = 1; stage < 4; ++stage) {
        RenderDevice::Set_Engine_Texture(stage, nullptr);
        RenderDevice::Disable_Texture_Stage(stage);
    }
    Y3DShaderManager::setTexture(0, shroudTexture());
    Y3DShaderManager::setShader(Y3DShaderManager::ST_SHROUD_TEXTURE, 0);
    // The shroud texel alone multiplies what is drawn: the water's vertex colour stays out of it.
    Stage::setColor(0, Stage::OP_SELECT_ARG1, Stage::ARG_TEXTURE, Stage::ARG_DIFFUSE);
    // These stage operations have to follow setShader, which sets up the shroud's own states and
    // could otherwise replace them.
    Stage::setAlpha(0, Stage::OP_SELECT_ARG1, Stage::ARG_TEXTURE, Stage::ARG_DIFFUSE);
    RenderDevice::Set_Render_State(CULL_MODE, CULL_NONE);
    // The second pass has exactly the depth of the first, so equal depths must pass.
    RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_LESS_EQUAL);
    // Draws the same triangles again from the buffers the caller left bound, so the caller must
    // not bind others or release its ranges before this call. Afterwards stages 1 to 3 are off and
    // stage 0 no longer has the water's set-up; a caller with more water to draw has to set its
    // state again, as drawRiverArea does between batches.
    RenderDevice::Draw_Triangles(0, triangles, 0, vertices);
    RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_EQUAL);
    Y3DShaderManager::resetShader(Y3DShaderManager::ST_SHROUD_TEXTURE);
    Stage::setColor(0, Stage::OP_MODULATE, Stage::ARG_TEXTURE, Stage::ARG_DIFFUSE);
    Stage::setAlpha(0, Stage::OP_MODULATE, Stage::ARG_TEXTURE, Stage::ARG_DIFFUSE);
    ShaderClass::Invalidate(); // the next shader preset sends its stage states again
}

// The range must have been allocated for at least as many indices as the list holds. The lock ends
// with the function, so the buffer is unlocked before anything draws from it; without a pointer
// nothing is copied.
void copyIndices(DynamicIBAccessClass& range, const std::vector<uint16_t>& indices)
{
    DynamicIBLockClass lock(&range);
    if (uint16_t* out = lock.Get_Index_Array(); out != nullptr)
        std::memcpy(out, indices.data(), indices.size() * sizeof(uint16_t));
}

// Copies raw bytes, so WaterAreas::Vertex must match the layout that WaterAreas::VERTEX_FORMAT
// describes to the device. The range needs room for the whole list.
void copyVertices(DynamicVBAccessClass& range, const std::vector<WaterAreas::Vertex>& vertices)
{
    DynamicVBLockClass lock(&range);
    if (void* out = lock.Get_Formatted_Vertex_Array(); out != nullptr)
        std::memcpy(out, vertices.data(), vertices.size() * sizeof(WaterAreas::Vertex));
}

} // namespace

// Walks the list of polygon triggers and draws those that are water. A river goes to drawRiverArea
// as a whole, while standing water is split into quads and each quad into feather layers, with one
// draw call per layer. Must run before anything relies on the refraction flags, which start afresh
// here.
void WaterRenderObjClass::drawPolygonAreas()
{
    m_refractionRefresh = true;
    m_refractionValid = false;
    const int32_t feather = TheWritableGlobalData != nullptr ? TheWritableGlobalData->featherWater : 0;
    const int32_t layers = WaterAreas::featherLayers(feather);
    for (const PolygonTrigger* trigger = PolygonTrigger::getFirstPolygonTrigger(); trigger != nullptr;
         trigger = trigger->getNext()) {
        // Two points or fewer enclose no area.
        if (!trigger->isWaterArea() || trigger->getNumPoints() <= 2)
            continue;
        // Rivers take no feather layers; their banks are softened by the edge texture that
        // setRiverState binds.
        if (trigger->isRiver()) {
            drawRiverArea(*trigger);
            continue;
        }
        for (const WaterAreas::Quad& quad : WaterAreas::standingWaterQuads(*trigger))
            for (const WaterAreas::Quad& layer : WaterAreas::featherStack(quad, layers)) {
                float corners[4][3];
                for (int i = 0; i < 4; ++i) {
                    corners[i][0] = layer[static_cast<std::size_t>(i)].x;
                    corners[i][1] = layer[static_cast<std::size_t>(i)].y;
                    corners[i][2] = layer[static_cast<std::size_t>(i)].z;
                }
                // The layer count goes along with every layer, because the vertices are built with
                // it.
                drawStandingWaterArea(corners, layers);
            }
    }
}

// Draws one layer: builds the geometry, fills the dynamic buffers, sets the basic state, lets the
// quality set-up change it, draws, and then puts blending, pixel shader and culling back. The
// shroud comes either within the draw or as a second pass after it.
void WaterRenderObjClass::drawStandingWaterArea(const float corners[4][3], int32_t featherLayers)
{
    WaterAreas::Quad quad;
    for (std::size_t i = 0; i < 4; ++i)
        quad[i] = {corners[i][0], corners[i][1], corners[i][2]};
    int32_t nU = 1, nV = 1;
    WaterAreas::standingWaterCells(quad, nU, nV);
    // The clamp keeps an unexpected time of day within settings 0 to 4.
    const uint32_t diffuse = m_settings[static_cast<std::size_t>(std::clamp(m_timeOfDay, 0, 4))].diffuse;
    const uint32_t colour = WaterAreas::areaColour(transparency(), TheWritableGlobalData, diffuse);
    const std::vector<uint16_t> indices = WaterAreas::standingWaterIndices(nU, nV);
    // The shift passes the setting's alpha byte on its own: 0x80FFFFFF gives 128.
    const std::vector<WaterAreas::Vertex> vertices = WaterAreas::standingWaterVertices(
        quad, nU, nV, colour, diffuse >> 24, std::max(featherLayers, 0), m_flowOffset);
    // Two triangles a cell need 6 indices, and both ranges have some slack. A 3 x 2 grid gets 42
    // indices and 14 vertices; a grid that shares its corners needs (nU + 1) x (nV + 1) vertices,
    // 12 here, which never exceeds 2 x nU x nV + 2 for counts of at least 1.
    DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, static_cast<uint32_t>(6 * nU * nV + 6));
    DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, WaterAreas::VERTEX_FORMAT,
                                     static_cast<uint32_t>(2 * nU * nV + 2));
    // Leaves before any device state is changed, so a layer that gets no buffer space is simply
    // not drawn.
    if (!indexRange.Is_Valid() || !vertexRange.Is_Valid())
        return;
    copyIndices(indexRange, indices);
    copyVertices(vertexRange, vertices);
    // The draw takes 16-bit counts, so nU x nV has to stay at or below 32,767.
    const auto triangles = static_cast<uint16_t>(2 * nU * nV);
    const auto vertexCount = static_cast<uint16_t>(vertices.size());

    RenderDevice::Set_World_Identity();
    RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
    setStandingWaterState();
    // Must follow setStandingWaterState, which binds its own shader and textures and would
    // overwrite what the quality set-up binds.
    const bool quality = setupStandingWaterQuality();
    const bool add = additive();
    const WaterTransparencySetting& setting = transparency();
    if (quality) {
        // The shader's output replaces the pixel outright, so any see-through effect has to be in
        // the colour it returns.
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_ONE);
        RenderDevice::Set_Render_State(DEST_BLEND, BLEND_ZERO);
    } else if (RenderDevice::Get_Shader_Level() == 2 && TheWritableGlobalData != nullptr &&
               TheWritableGlobalData->showSoftWaterEdge && setting.transparentWaterDepth != 0.0f) {
        // The soft edge weights the water by the alpha already in the frame buffer. In alpha mode
        // a stored 0.25 gives a quarter water and three quarters of what lies beneath; in additive
        // mode only the added light is scaled and the destination factor stays as it was.
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_DEST_ALPHA);
        if (!add)
            RenderDevice::Set_Render_State(DEST_BLEND, BLEND_INV_DEST_ALPHA);
    }
    const uint32_t cull = cachedCullMode();
    RenderDevice::Set_Render_State(CULL_MODE, CULL_NONE);
    RenderDevice::Draw_Triangles(0, triangles, 0, vertexCount);
    if (quality) {
        // The first draw is done, so the test value is the total number of draws: 3 adds two more,
        // while 1 or less adds none.
        for (int32_t i = 1; i < getWaterTestValue(1); ++i)
            RenderDevice::Draw_Triangles(0, triangles, 0, vertexCount);
        resetQualityStages();
    }
    // The shader has to be off before drawShroudPass below, which works with the fixed-function
    // stages.
    RenderDevice::Set_Pixel_Shader(nullptr);
    // Undoes both the quality and the soft-edge factors, returning to the plain pair for the
    // current mode.
    RenderDevice::Set_Render_State(SOURCE_BLEND, add ? BLEND_ONE : BLEND_SRC_ALPHA);
    RenderDevice::Set_Render_State(DEST_BLEND, add ? BLEND_ONE : BLEND_INV_SRC_ALPHA);
    if (terrainHasShroud()) {
        if (m_riverShaders[CLASSIC_STANDING] != nullptr) {
            // Applied in the same pass (setStandingWaterState).
            Y3DShaderManager::resetShader(Y3DShaderManager::ST_SHROUD_TEXTURE);
            // Stage 3 held the shroud during the draw; unbinding it keeps it out of later draws.
            RenderDevice::Set_Engine_Texture(3, nullptr);
            RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_EQUAL);
        } else {
            drawShroudPass(triangles, vertexCount);
        }
    }
    RenderDevice::Set_Render_State(CULL_MODE, cull);
}

// Prepares the stages for both drawStandingWaterArea and drawGrid: water on 0 and, with the
// classic shader, glitter on 1, noise on 2 and the shroud or white on 3. Without that shader only
// stage 0 gets a texture here, and the callers handle the shroud.
void WaterRenderObjClass::setStandingWaterState()
{
    TextureClass* water = getStandingWaterTexture(0);
    setWaterFilters(water);
    RenderDevice::Set_Engine_Texture(0, water);
    RenderDevice::Set_Shader(ShaderClass(additive() ? SHADER_ADDITIVE : SHADER_ALPHA));
    setMaterialPreset();
    // Sends the pending shader, material and texture states now. The stage states below are set
    // directly, and a later flush of the preset could overwrite them.
    RenderDevice::Apply_Dirty_State();
    CorePixelShader* classic = m_riverShaders[CLASSIC_STANDING];
    if (classic != nullptr) {
        if (terrainHasShroud()) {
            Y3DShaderManager::setTexture(0, shroudTexture());
            Y3DShaderManager::setShader(Y3DShaderManager::ST_SHROUD_TEXTURE, 3);
            RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_LESS_EQUAL);
        } else if (m_whiteTexture != nullptr) {
            // White is neutral in a multiply, so the same pixel shader can serve maps without a
            // shroud.
            fillWhite(m_whiteTexture);
            RenderDevice::Set_Engine_Texture(3, m_whiteTexture);
        }
    }
    RenderDevice::Set_Texture_Stage_State(0, Stage::ALPHA_OP, OP_ADD);
    RenderDevice::Set_Texture_Stage_State(0, Stage::TEXCOORD_INDEX, 0);
    RenderDevice::Set_Texture_Stage_State(1, Stage::TEXCOORD_INDEX, 0);
    if (classic != nullptr) {
        // Loaded on first use and then kept in the member, which the river state shares. A load
        // that answers null is tried again at the next call.
        if (m_bubblesTexture == nullptr)
            m_bubblesTexture = loadWaterTexture("wasser_glitzern.dds", "WaterSurfaceBubbles.tga");
        if (m_noiseTexture == nullptr)
            m_noiseTexture = loadWaterTexture("wasser_rauschen.dds", "Noise0000.tga");
        RenderDevice::Set_Engine_Texture(1, m_bubblesTexture);
        RenderDevice::Set_Engine_Texture(2, m_noiseTexture);
        Stage::setAddress(1, ADDRESS_WRAP);
        Stage::setAddress(2, ADDRESS_WRAP);
        // Uses the same offset as the area's vertices, so noise and surface advance together.
        setNoiseCoordinates(2, m_flowOffset);
    }
    for (uint32_t stage = 0; stage < 3; ++stage) {
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MIN_FILTER, FILTER_LINEAR);
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MAG_FILTER, FILTER_LINEAR);
    }
    if (classic != nullptr) {
        RenderDevice::Set_Pixel_Shader_Constants(WaterRegister::GLITTER_WEIGHT, GLITTER_WEIGHT, 1);
        // Bound last, after its constants and textures; the quality set-up may still replace it.
        RenderDevice::Set_Pixel_Shader(classic);
    }
}

// Draws one river in batches. Texture and state are set once for all of them, but when there is a
// shroud its pass disturbs the stages, so they are set again before the next batch.
void WaterRenderObjClass::drawRiverArea(const PolygonTrigger& river)
{
    // Once the grid has been touched, no river is drawn and m_riverDrawn is left alone.
    if (m_gridTouched)
        return;
    // Set before the geometry is built, so it is true even for a river that yields no batches.
    m_riverDrawn = true;
    const uint32_t diffuse = m_settings[static_cast<std::size_t>(std::clamp(m_timeOfDay, 0, 4))].diffuse;
    // Puts the setting's alpha bits into the area colour: 0x80FFFFFF with an area colour of
    // 0x00446688 gives 0x80446688.
    const uint32_t colour =
        (diffuse & 0xFF000000u) | WaterAreas::areaColour(transparency(), TheWritableGlobalData, diffuse);
    const std::vector<WaterAreas::RiverBatch> batches = WaterAreas::riverGeometry(river, colour, m_flowOffset);
    if (batches.empty())
        return;
    const bool add = additive();
    CorePixelShader* classic = m_riverShaders[CLASSIC_RIVER];
    RenderDevice::Set_World_Identity();
    // Has to come before setRiverState, which looks up the texture on stage 0 to set its filters.
    RenderDevice::Set_Engine_Texture(0, getStandingWaterTexture(1));
    setRiverState();
    // Lets the river's alpha scale the light it adds, so that it can fade out; the factor goes
    // back to BLEND_ONE after the last batch.
    if (add)
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_SRC_ALPHA);
    bool quality = false;
    if (classic != nullptr) {
        RenderDevice::Set_Pixel_Shader(classic);
        // Tried only with the classic shader present, and after it is bound, so that the quality
        // set-up can put its own in place.
        quality = setupRiverQuality();
    }
    const uint32_t cull = cachedCullMode();
    for (const WaterAreas::RiverBatch& batch : batches) {
        DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, static_cast<uint32_t>(batch.indices.size()));
        DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, WaterAreas::VERTEX_FORMAT,
                                         static_cast<uint32_t>(batch.vertices.size()));
        // Skips only this batch; the remaining ones still get their chance.
        if (!indexRange.Is_Valid() || !vertexRange.Is_Valid())
            continue;
        copyIndices(indexRange, batch.indices);
        copyVertices(vertexRange, batch.vertices);
        RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
        RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
        // Three indices a triangle: 90 indices make 30 triangles.
        const auto triangles = static_cast<uint16_t>(batch.indices.size() / 3);
        const auto vertices = static_cast<uint16_t>(batch.vertices.size());
        RenderDevice::Set_Render_State(CULL_MODE, CULL_NONE);
        RenderDevice::Draw_Triangles(0, triangles, 0, vertices);
        if (terrainHasShroud()) {
            // The shroud's pass uses the fixed-function stages; the water's set-up comes back for
            // the next batch.
            if (classic != nullptr)
                RenderDevice::Set_Pixel_Shader(nullptr);
            drawShroudPass(triangles, vertices);
            // Compares addresses to recognise the last batch, after which setting the water state
            // again would be wasted work.
            if (&batch != &batches.back()) {
                RenderDevice::Set_Engine_Texture(0, getStandingWaterTexture(1));
                setRiverState();
                // setRiverState has just bound the classic shader, so a quality river must get its
                // own shader back here.
                if (classic != nullptr)
                    RenderDevice::Set_Pixel_Shader(quality && m_riverShaders[3] != nullptr ? m_riverShaders[3]
                                                                                           : classic);
            }
        }
    }
    // Waits until all batches are drawn, because each of them uses the quality stages.
    if (quality)
        resetQualityStages();
    if (classic != nullptr)
        RenderDevice::Set_Pixel_Shader(nullptr);
    if (add)
        RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_ONE);
    RenderDevice::Set_Render_State(CULL_MODE, cull);
}

// Expects the river texture on stage 0 already. Unlike standing water, a river uses stage 3 for
// its bank edge, which leaves no stage for the shroud; that is why drawRiverArea adds it in a
// second pass.
void WaterRenderObjClass::setRiverState()
{
    RenderDevice::Set_Shader(ShaderClass(additive() ? SHADER_ADDITIVE : SHADER_ALPHA));
    setMaterialPreset();
    // If stage 0 holds nothing, or something other than a TextureClass, the filters are left as
    // they are.
    if (auto* bound = dynamic_cast<TextureClass*>(RenderDevice::Peek_Engine_Texture(0)); bound != nullptr)
        setWaterFilters(bound);
    // Flushes the preset first, so that the direct stage settings below are not overwritten by it.
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Set_Texture_Stage_State(0, Stage::ALPHA_OP, OP_ADD);
    if (m_riverEdgeTexture == nullptr)
        m_riverEdgeTexture = loadWaterTexture("wasser_flusskante.dds", "TWAlphaEdge.tga");
    RenderDevice::Set_Engine_Texture(3, m_riverEdgeTexture);
    Stage::setAddress(3, ADDRESS_WRAP);
    // The edge texture reads the vertices' second coordinate set, while the water and glitter
    // stages share the first.
    RenderDevice::Set_Texture_Stage_State(3, Stage::TEXCOORD_INDEX, 1);
    RenderDevice::Set_Texture_Stage_State(0, Stage::TEXCOORD_INDEX, 0);
    RenderDevice::Set_Texture_Stage_State(1, Stage::TEXCOORD_INDEX, 0);
    CorePixelShader* classic = m_riverShaders[CLASSIC_RIVER];
    if (classic != nullptr) {
        if (m_bubblesTexture == nullptr)
            m_bubblesTexture = loadWaterTexture("wasser_glitzern.dds", "WaterSurfaceBubbles.tga");
        if (m_noiseTexture == nullptr)
            m_noiseTexture = loadWaterTexture("wasser_rauschen.dds", "Noise0000.tga");
        RenderDevice::Set_Engine_Texture(1, m_bubblesTexture);
        Stage::setAddress(1, ADDRESS_WRAP);
        RenderDevice::Set_Engine_Texture(2, m_noiseTexture);
        Stage::setAddress(2, ADDRESS_WRAP);
        setNoiseCoordinates(2, m_flowOffset);
    }
    // Covers stage 3 as well, since the bank edge is sampled there.
    for (uint32_t stage = 0; stage < 4; ++stage) {
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MIN_FILTER, FILTER_LINEAR);
        RenderDevice::Set_Sampler_State(stage, SAMPLER_MAG_FILTER, FILTER_LINEAR);
    }
    if (classic != nullptr) {
        RenderDevice::Set_Pixel_Shader_Constants(WaterRegister::GLITTER_WEIGHT, GLITTER_WEIGHT, 1);
        RenderDevice::Set_Pixel_Shader(classic);
    }
}

// Draws the water mesh as one indexed strip, with the standing-water state. It rewrites the whole
// vertex buffer on each call, then takes one pass, or two when there is a shroud but no classic
// shader to apply it.
void WaterRenderObjClass::drawGrid()
{
    // The order matters: the buffers are created only for an enabled mesh that has content.
    if (!m_meshEnabled || m_mesh.empty() || !createGridBuffers())
        return;
    const std::vector<GridVertex> vertices = gridVertices();
    {
        // LOCK_DISCARD gives up the old contents, so the vertices must all be written again, never
        // just the changed ones. The inner block ends the lock before the buffer is drawn.
        VertexBufferLockClass lock(m_gridVertexBuffer, LOCK_DISCARD);
        auto* out = static_cast<GridVertex*>(lock.Get_Data());
        if (out == nullptr)
            return;
        std::copy(vertices.begin(), vertices.end(), out);
    }
    // The mesh is placed by the object's own transform, whereas the polygon areas are drawn with
    // an identity world matrix.
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, Get_Transform());
    setStandingWaterState();
    RenderDevice::Set_Index_Buffer(m_gridIndexBuffer, 0);
    RenderDevice::Set_Vertex_Buffer(m_gridVertexBuffer);
    RenderDevice::Set_Vertex_Shader(nullptr);
    const auto count = static_cast<uint16_t>(m_gridVertexCount);
    // A strip of n indices makes n - 2 triangles: 10 indices give 8.
    const auto triangles = static_cast<uint16_t>(m_gridStripCount - 2);
    CorePixelShader* classic = m_riverShaders[CLASSIC_STANDING];
    const uint32_t cull = cachedCullMode();
    RenderDevice::Set_Render_State(CULL_MODE, CULL_NONE);
    // A single pass is enough when there is no shroud, or when the classic shader has already
    // taken it from stage 3.
    if (!terrainHasShroud() || classic != nullptr) {
        RenderDevice::Draw_Strip(0, triangles, 0, count);
        if (classic != nullptr && terrainHasShroud()) {
            Y3DShaderManager::resetShader(Y3DShaderManager::ST_SHROUD_TEXTURE);
            RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_EQUAL);
        }
    } else {
        // The water is drawn first, because the shroud pass darkens what is already in the frame
        // buffer.
        RenderDevice::Draw_Strip(0, triangles, 0, count);
        Y3DShaderManager::setTexture(0, shroudTexture());
        Y3DShaderManager::setShader(Y3DShaderManager::ST_SHROUD_TEXTURE, 1);
        // The second strip lies at the same depth as the first and must still pass the test.
        RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_LESS_EQUAL);
        RenderDevice::Draw_Strip(0, triangles, 0, count);
        RenderDevice::Set_Render_State(DEPTH_FUNC, CMP_EQUAL);
        Y3DShaderManager::resetShader(Y3DShaderManager::ST_SHROUD_TEXTURE);
    }
    RenderDevice::Set_Render_State(CULL_MODE, cull);
    if (classic != nullptr)
        RenderDevice::Set_Pixel_Shader(nullptr);
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Set_Engine_Texture(1, nullptr);
    // Several states were set directly on the way, so the cached copies are dropped and the next
    // user sends its states in full.
    RenderDevice::Invalidate_Cached_State();
}
