// The water object's render operation: the surfaces of the map's water type (areas and the grid,
// or the sea plane), then the sky box, then the shore waves. The sea plane is clipped against the
// camera's frustum and drawn in 560-unit tiles of the sea mesh with the wave shaders, at most
// 4,096 tiles a frame.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"

#include "BaseLib/Matrix4x4.h"
#include "BaseLib/PolygonClip.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/BaseHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterAreas.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using namespace Y3DDeviceStates;
namespace Stage = TerrainStageState;

constexpr uint32_t WRAP0 = 128;
constexpr uint32_t ZWRITE = DEPTH_WRITE;
constexpr uint32_t ALPHA_BLEND = BLEND_ENABLE;
constexpr uint32_t TEXCOORD_INDEX = 11;
constexpr uint32_t BUMP_MAT00 = 7, BUMP_MAT01 = 8, BUMP_MAT10 = 9, BUMP_MAT11 = 10, BUMP_LSCALE = 22, BUMP_LOFFSET = 23;
constexpr uint32_t MIP_FILTER = 7;
// The format whose declaration drawSeaPlane puts back after the tiles, so later draws no longer
// read vertices through the wave declaration.
constexpr uint32_t SEA_VERTEX_FORMAT = 0x142;

constexpr uint32_t SKY_SHADER = 0x9441Bu;
constexpr uint32_t MOON_SHADER = 0x984B3u;
constexpr float SKY_HALF = 3840.0f;
constexpr float SKY_HEIGHT = 30.0f;
constexpr float MOON_HALF = 45.0f;
// At z = 30 the moon lies at the same height as the sky quad. Neither tests nor writes depth, so
// the moon shows only because it is drawn after the sky.
const Vector3 MOON_POSITION(150.0f, 550.0f, 30.0f);

// A shader preset drawing always in front (depth compare 7) without depth writes or culling.
ShaderClass overlayShader(uint32_t preset)
{
    // Clears the depth compare bits, the depth write bit and the cull bit, then sets compare 7.
    // For example 0x9441B becomes 0x14410 after the mask and 0x14417 as the result.
    return ShaderClass((preset & ~(0x7u | 0x8u | 0x80000u)) | 0x7u);
}

// The fractional part keeping the sign (x - trunc(x)).
float signedFraction(float x)
{
    // For example 1.25 gives 0.25 and -1.25 gives -0.25. A non-finite value gives 0, so a running
    // offset fed through here recovers instead of staying NaN in every later frame.
    return std::isfinite(x) ? x - std::trunc(x) : 0.0f;
}

// Four vertices drawn as two triangles of the water's quad index buffer.
void drawQuad(const WaterAreas::Vertex (&quad)[4], DeviceIndexBufferClass* indices, TextureClass* texture,
              uint32_t preset)
{
    // The four vertices live in a dynamic range that belongs to this call. Without a valid range
    // or an index buffer nothing is drawn and no device state is changed.
    DynamicVBAccessClass range(BUFFER_TYPE_DYNAMIC_DEVICE, WaterAreas::VERTEX_FORMAT, 4);
    if (!range.Is_Valid() || indices == nullptr)
        return;
    {
        // The inner block ends the lock before the range is bound and drawn.
        DynamicVBLockClass lock(&range);
        if (void* out = lock.Get_Formatted_Vertex_Array(); out != nullptr)
            std::memcpy(out, quad, sizeof(quad));
    }
    VertexMaterialClass* material = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    RenderDevice::Set_Material(material);
    // The preset comes with a reference of its own, given back as soon as the device has been
    // handed the material.
    if (material != nullptr)
        material->Release_Ref();
    RenderDevice::Set_Shader(overlayShader(preset));
    RenderDevice::Set_Engine_Texture(0, texture);
    RenderDevice::Set_Index_Buffer(indices, 0);
    RenderDevice::Set_Dynamic_Vertex_Buffer(range);
    // Two triangles use the first six indices of the shared buffer, so all callers must pass their
    // corners in the same order around the quad.
    RenderDevice::Draw_Triangles(0, 2, 0, 4);
}

// Guards the getShroud() dereferences in drawSeaPlane; both the terrain object and its shroud may
// be absent.
bool terrainHasShroud()
{
    return TheTerrainRenderObject != nullptr && TheTerrainRenderObject->getShroud() != nullptr;
}

} // namespace

// Shared by all water objects: while one of them renders a reflection, Render and preRenderWave of
// each return early.
bool WaterRenderObjClass::s_reflectionPass = false;

// Rows multiply a column vector (mesh column, height, mesh row, 1), and the middle rows swap
// height into z. Tile (2, 1) takes mesh point (3, h, 5) to x = 120 + 1120 = 1240, y = 200 + 560 =
// 760, z = h. A tile is 14 steps of 40 units, so mesh column 14 of one tile meets column 0 of the
// next.
Matrix4x4 WaterRenderObjClass::seaTilePlacement(const SeaTile& tile)
{
    return Matrix4x4(Vector4(40.0f, 0.0f, 0.0f, SEA_TILE_SIZE * static_cast<float>(tile.column)),
                     Vector4(0.0f, 0.0f, 40.0f, SEA_TILE_SIZE * static_cast<float>(tile.row)),
                     Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
}

// Lists tiles from the one holding the low edge up to the last whose corner lies below the high
// edge. With cx = 1000 and hx = 300 the box runs from 700 to 1300: 700 / 560 truncates to 1, and
// corners 560 and 1120 are below 1300 while 1680 is not, so columns 1 and 2 are taken.
std::vector<WaterRenderObjClass::SeaTile> WaterRenderObjClass::seaTiles(float cx, float cy, float hx, float hy)
{
    std::vector<SeaTile> tiles;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(hx) || !std::isfinite(hy))
        return tiles;
    // The clamp keeps the cast within int32 range. The cast truncates toward zero, which equals
    // rounding down for coordinates of 0 and above, as in a sea rectangle that starts at the map
    // origin.
    const auto first = [](float low) { return static_cast<int32_t>(std::clamp(low / SEA_TILE_SIZE, -1.0e6f, 1.0e6f)); };
    for (int32_t row = first(cy - hy); SEA_TILE_SIZE * static_cast<float>(row) < cy + hy; ++row)
        for (int32_t column = first(cx - hx); SEA_TILE_SIZE * static_cast<float>(column) < cx + hx; ++column) {
            // At the limit the list simply ends, so the tiles of the highest rows are the ones
            // left out.
            if (tiles.size() >= static_cast<std::size_t>(MAX_SEA_TILES))
                return tiles;
            tiles.push_back({column, row});
        }
    return tiles;
}

// Clips the sea rectangle, from (0, 0) to the extents at water level, against each frustum plane
// in turn. What remains is the visible polygon, and its bounds become the box. `box` may be null
// when only the yes or no matters, and it is left unchanged when the result is false.
bool WaterRenderObjClass::clipSeaPlane(CameraClass& camera, AxisBoxClass* box)
{
    // Brings the planes up to date with the camera before they are read; renderSeaReflection, for
    // one, moves the camera and puts it back.
    camera.Update_Frustum();
    const FrustumClass& frustum = camera.Get_Frustum();
    SimpleDynVecClass<Vector3> polygons[2];
    const float z = m_waterLevel;
    for (const Vector3& corner : {Vector3(0.0f, 0.0f, z), Vector3(0.0f, m_extentY, z), Vector3(m_extentX, m_extentY, z),
                                  Vector3(m_extentX, 0.0f, z)})
        polygons[0].Append(corner);
    int32_t in = 0;
    for (const PlaneClass& plane : frustum.Planes) {
        // The two arrays take turns as source and target. After each plane `in` names the one just
        // written, so after the loop it names the final polygon.
        polygons[in].Clip_To_Plane(plane, polygons[1 - in]);
        in = 1 - in;
    }
    const SimpleDynVecClass<Vector3>& visible = polygons[in];
    // Fewer than three corners enclose no area, which means the sea is out of view.
    if (visible.Count() < 3)
        return false;
    if (box != nullptr) {
        Vector3 low = visible[0];
        Vector3 high = visible[0];
        for (int32_t i = 1; i < visible.Count(); ++i) {
            low = Vector3(std::min(low.X, visible[i].X), std::min(low.Y, visible[i].Y), std::min(low.Z, visible[i].Z));
            high =
                Vector3(std::max(high.X, visible[i].X), std::max(high.Y, visible[i].Y), std::max(high.Z, visible[i].Z));
        }
        box->Center = (low + high) * 0.5f;
        box->Extent = (high - low) * 0.5f;
    }
    return true;
}

void WaterRenderObjClass::Render(RenderInfoClass& info)
{
    // A terrain object without a map suppresses all water, but a missing terrain object does not
    // stop the drawing here.
    if (TheTerrainRenderObject != nullptr && TheTerrainRenderObject->getMap() == nullptr)
        return;
    // The cast yields null for no scene or another scene type, and then the water is drawn without
    // this test.
    if (const auto* scene = dynamic_cast<RTS3DScene*>(m_scene);
        scene != nullptr && (scene->Get_Extra_Pass_Polygon_Mode() == 1 || scene->getPassMode() == 2))
        return;
    // The reflection renders the whole scene. Without this exit the sea would sample the
    // reflection texture while that texture is the render target.
    if (s_reflectionPass)
        return;
    // With a sort level set and the lists enabled, the object only enters itself in the list and
    // draws nothing in this call.
    if (YY3D::Are_Static_Sort_Lists_Enabled() && Get_Sort_Level() != 0) {
        YY3D::Add_To_Static_Sort_List(this, static_cast<uint32_t>(Get_Sort_Level()));
        return;
    }
    const StatisticsPassScope counted(STATISTICS_WATER);
    switch (m_waterType) {
    case 0:
    case 3:
        drawPolygonAreas();
        // Must follow drawPolygonAreas, as the test reads the river flag of the areas. The grid is
        // left out only when a river was drawn and the grid is untouched; a touched grid is drawn
        // in either case.
        if (!m_riverDrawn || m_gridTouched)
            drawGrid();
        break;
    case 1:
        RenderDevice::Invalidate_Cached_State();
        drawPolygonAreas();
        break;
    case 2: drawSeaPlane(info); break;
    default: break;
    }
    const GlobalData* global = TheWritableGlobalData;
    if (global != nullptr && global->drawSkyBox) {
        if (m_skyBox != nullptr) {
            // The box follows the eye in x and y but keeps a fixed height from the settings, so
            // the viewer cannot move toward its sides.
            const Vector3 eye = info.Camera.Get_Position();
            m_skyBox->Set_Position(Vector3(eye.X, eye.Y, global->skyBoxPositionZ));
            m_skyBox->Render(info);
        } else if (!m_skyBoxMissingLogged) {
            std::fprintf(stderr, "water: the sky box model new_skybox is missing; no sky box is drawn\n");
            // Set after the first message so that a missing model is reported once and not in each
            // frame.
            m_skyBoxMissingLogged = true;
        }
    }
    RenderDevice::Apply_Dirty_State();
    // Pending state is flushed first, then the cache is dropped, so the shore waves start without
    // relying on what the surfaces or the sky box left cached.
    RenderDevice::Invalidate_Cached_State();
    if (m_shoreWaves != nullptr)
        m_shoreWaves->render(info);
}

// Draws the visible sea in two passes over one tile list: first the waves with their own shaders,
// then the shroud on top if the terrain has one. Much device state is set directly here, so
// whatever is changed before the tiles needs its counterpart in the restore block after them.
void WaterRenderObjClass::drawSeaPlane(RenderInfoClass& info)
{
    AxisBoxClass box;
    // The clip test comes last because it also fills `box`, which the tile list is built from.
    if (m_gridVertexBuffer == nullptr || m_gridIndexBuffer == nullptr || !clipSeaPlane(info.Camera, &box))
        return;
    // Kept in a member because both passes walk it and lastSeaTiles() exposes it.
    m_lastSeaTiles = seaTiles(box.Center.X, box.Center.Y, box.Extent.X, box.Extent.Y);
    // 2.
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, Get_Transform());
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Set_Engine_Texture(1, nullptr);
    RenderDevice::Apply_Dirty_State();
    info.Camera.Apply();
    Matrix4x4 savedView, savedProjection;
    // Read back after the camera was applied, so these are the matrices in effect on the device.
    // They build the clip matrix of each tile and are set again before the shroud pass.
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, savedView);
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_PROJECTION, savedProjection);
    // 3.
    Stage::setColor(0, Stage::OP_MODULATE, Stage::ARG_TEXTURE, Stage::ARG_DIFFUSE);
    RenderDevice::Set_Texture_Stage_State(0, Stage::ALPHA_OP, Stage::OP_DISABLE);
    RenderDevice::Set_Texture_Stage_State(0, TEXCOORD_INDEX, 0);
    Stage::setColor(1, Stage::OP_MODULATE, Stage::ARG_TEXTURE, Stage::ARG_CURRENT);
    RenderDevice::Set_Texture_Stage_State(1, Stage::ALPHA_OP, Stage::OP_DISABLE);
    RenderDevice::Set_Texture_Stage_State(1, TEXCOORD_INDEX, 1);
    RenderDevice::Set_Texture_Stage_State(2, TEXCOORD_INDEX, 2);
    RenderDevice::Set_Texture_Stage_State(3, TEXCOORD_INDEX, 3);
    Stage::setAddress(0, ADDRESS_WRAP);
    RenderDevice::Set_Render_State(WRAP0, 3);
    // Stage 1 carries the reflection. Clamping makes coordinates pushed past its edge repeat the
    // border texel instead of fetching from the opposite side.
    Stage::setAddress(1, ADDRESS_CLAMP);
    // The index is used as it is, so m_causticFrame must stay within the array's 64 entries.
    RenderDevice::Set_Engine_Texture(0, m_caustics[static_cast<std::size_t>(m_causticFrame)]);
    RenderDevice::Set_Sampler_State(0, MIP_FILTER, FILTER_POINT);
    RenderDevice::Set_Sampler_State(0, SAMPLER_MIN_FILTER, FILTER_LINEAR);
    RenderDevice::Set_Sampler_State(0, SAMPLER_MAG_FILTER, FILTER_LINEAR);
    // 4.
    const float s = m_animationStep;
    // Stage states take 32-bit words, so a float must travel as its bit pattern and not as a
    // converted integer: 1.0f is sent as 0x3F800000. The memcpy does this without breaking
    // aliasing rules.
    const auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof(u));
        return u;
    };
    RenderDevice::Set_Texture_Stage_State(1, BUMP_MAT00, bits(s));
    RenderDevice::Set_Texture_Stage_State(1, BUMP_MAT01, bits(0.0f));
    RenderDevice::Set_Texture_Stage_State(1, BUMP_MAT10, bits(0.0f));
    RenderDevice::Set_Texture_Stage_State(1, BUMP_MAT11, bits(s));
    RenderDevice::Set_Texture_Stage_State(1, BUMP_LSCALE, bits(1.0f));
    RenderDevice::Set_Texture_Stage_State(1, BUMP_LOFFSET, bits(0.0f));
    // The same diagonal matrix as in the stage states above, given to the pixel shader as constant
    // 0. With zero cross terms each bump component shifts only its own coordinate, scaled by `s`.
    const float bump[4] = {s, 0.0f, 0.0f, s};
    RenderDevice::Set_Pixel_Shader_Constants(0, bump, 1);
    RenderDevice::Disable_Texture_Stage(2);
    // The blended water must not fill the depth buffer, or things drawn later below its surface
    // would be rejected.
    RenderDevice::Set_Render_State(ZWRITE, 0);
    // 5.
    const float fixedRegisters[4][4] = {
        {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    // Vertex constants are split without overlap: 0 and 1 below, 2 to 5 for the clip matrix of
    // each tile, 6 to 9 here. Only 2 to 5 change between tiles.
    RenderDevice::Set_Vertex_Shader_Constants(6, &fixedRegisters[0][0], 4);
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    RenderDevice::Set_Vertex_Shader_Constants(0, zero, 1);
    RenderDevice::Set_Vertex_Shader_Constants(1, one, 1);
    RenderDevice::Set_Render_State(SOURCE_BLEND, BLEND_SRC_ALPHA);
    RenderDevice::Set_Render_State(DEST_BLEND, BLEND_INV_SRC_ALPHA);
    RenderDevice::Set_Render_State(ALPHA_BLEND, 1);
    // The reflection is made by preRenderWave before the scene. If it could not be created, the
    // stage is left empty and the sea is still drawn.
    RenderDevice::Set_Texture(1, m_reflectionTexture != nullptr ? m_reflectionTexture->Peek_Device_Texture() : nullptr);
    // 6. The mesh is bound and applied first: applying a vertex buffer switches to its format's
    // declaration and drops the bound vertex shader.
    RenderDevice::Set_Index_Buffer(m_gridIndexBuffer, 0);
    RenderDevice::Set_Vertex_Buffer(m_gridVertexBuffer);
    RenderDevice::Set_Vertex_Declaration(m_waveDeclaration);
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Set_Vertex_Shader(m_waveVertexShader);
    RenderDevice::Set_Pixel_Shader(m_wavePixelShader);
    // The device's own transforms of the applied camera (column-vector form): projection x view.
    const Matrix4x4 viewProjection = savedProjection * savedView;
    const auto vertices = static_cast<uint16_t>(m_gridVertexCount);
    // A strip of n indices holds n - 2 triangles, for example 10 indices give 8.
    const auto triangles = static_cast<uint16_t>(m_gridStripCount - 2);
    // The tiles carry the mesh's (x, height, z) rows into the world's (x, y, height): their winding
    // turns, so both faces are drawn.
    const uint32_t cull = RenderDevice::Get_Render_State(CULL_MODE);
    RenderDevice::Set_Render_State(CULL_MODE, 1);
    for (const SeaTile& tile : m_lastSeaTiles) {
        const Matrix4x4 clip = viewProjection * seaTilePlacement(tile);
        // The four rows go to registers 2 to 5 in one call. They are in column-vector form, so
        // each clip coordinate is the dot product of one row with the mesh point.
        RenderDevice::Set_Vertex_Shader_Constants(2, &clip[0].X, 4);
        RenderDevice::Draw_Strip(0, triangles, 0, vertices);
    }
    // 7.
    RenderDevice::Set_Render_State(CULL_MODE, cull == RenderDevice::INVALID_STATE ? CULL_CW : cull);
    RenderDevice::Set_Render_State(ALPHA_BLEND, 0);
    // Unbinds the reflection as well, so it is not still bound for reading when the next pre-pass
    // renders into it.
    for (uint32_t stage = 0; stage < 3; ++stage)
        RenderDevice::Set_Texture(stage, nullptr);
    RenderDevice::Set_Texture_Stage_State(0, TEXCOORD_INDEX, 0);
    RenderDevice::Set_Texture_Stage_State(1, TEXCOORD_INDEX, 1);
    RenderDevice::Set_Render_State(ZWRITE, 1);
    Stage::setAddress(1, ADDRESS_WRAP);
    RenderDevice::Set_Render_State(WRAP0, 0);
    for (uint32_t stage = 0; stage < 3; ++stage)
        RenderDevice::Disable_Texture_Stage(stage);
    // The shroud pass sets only the world matrix, so it depends on the view and projection put
    // back here.
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, savedView);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, savedProjection);
    RenderDevice::Set_Pixel_Shader(nullptr);
    RenderDevice::Set_Vertex_Shader(nullptr);
    RenderDevice::Set_Vertex_Declaration(RenderDevice::Get_Vertex_Declaration(SEA_VERTEX_FORMAT));
    // Shaders, textures and states were set around the cache, so its contents may no longer match
    // the device.
    RenderDevice::Invalidate_Cached_State();
    // 8.
    if (terrainHasShroud()) {
        Y3DShaderManager::setTexture(0, TheTerrainRenderObject->getShroud()->peekTexture());
        Y3DShaderManager::setShader(Y3DShaderManager::ST_SHROUD_TEXTURE, 0);
        // No buffers are bound again: this pass relies on the sea mesh still being the current
        // vertex and index buffer. The world matrix now carries the tile placement that the clip
        // matrix held before.
        for (const SeaTile& tile : m_lastSeaTiles) {
            RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, seaTilePlacement(tile));
            RenderDevice::Draw_Strip(0, triangles, 0, vertices);
        }
        Y3DShaderManager::resetShader(Y3DShaderManager::ST_SHROUD_TEXTURE);
    }
}

// Swaps the matching textures of the sky box mesh, then sets the address modes on all its
// textures.
void WaterRenderObjClass::replaceSkyboxTexture(const AsciiString& oldName, const AsciiString& newName)
{
    // The class check is what makes the cast to MeshClass below valid.
    if (m_skyBox == nullptr || m_skyBox->Get_Class_Id() != CLASS_ID_MESH)
        return;
    // Returns a reference that the last line of the method gives back; an early return added in
    // between has to release it too.
    MaterialInfoClass* materials = m_skyBox->Get_Material_Info();
    if (materials == nullptr)
        return;
    MeshModelClass* model = static_cast<MeshClass*>(m_skyBox)->Peek_Model();
    for (int32_t i = 0; i < materials->Texture_Count(); ++i) {
        TextureClass* texture = materials->Peek_Texture(i);
        // Names are compared without regard to case, and one call replaces each entry that
        // matches.
        if (texture == nullptr || oldName.compareNoCase(texture->Get_Texture_Name().c_str()) != 0 || model == nullptr ||
            TheAssetManager == nullptr)
            continue;
        if (TextureClass* replacement = TheAssetManager->Get_Texture(newName.str()); replacement != nullptr) {
            model->Replace_Texture(texture, replacement);
            // Drops the reference from Get_Texture once the model has been given the texture.
            replacement->Release_Ref();
        }
    }
    // Runs even when no name matched, so calling this always sets address mode 1 on the textures
    // the material info lists.
    for (int32_t i = 0; i < materials->Texture_Count(); ++i)
        if (TextureClass* texture = materials->Peek_Texture(i); texture != nullptr) {
            texture->Get_Filter().UAddressMode = 1;
            texture->Get_Filter().VAddressMode = 1;
        }
    materials->Release_Ref();
}

void WaterRenderObjClass::preRenderWave(CameraClass& camera)
{
    // The cheap tests come first and the frustum clip last. Unlike Render, this needs a terrain
    // object with a map. The null box asks only whether the sea is in view.
    if (m_waterType != 2 || s_reflectionPass || TheTerrainRenderObject == nullptr ||
        TheTerrainRenderObject->getMap() == nullptr || !clipSeaPlane(camera, nullptr))
        return;
    renderSeaReflection(camera);
}

// Renders sky, moon and scene through the mirrored camera into a texture that drawSeaPlane later
// samples. The caller's camera is borrowed, so its transform and viewport must be restored before
// returning.
void WaterRenderObjClass::renderSeaReflection(CameraClass& camera)
{
    // Created on first use and then kept. If creation fails, the method returns before touching
    // camera or target, and the next call tries again.
    if (m_reflectionTexture == nullptr)
        m_reflectionTexture =
            RenderDevice::Create_Render_Target_Texture(REFLECTION_SIZE, REFLECTION_SIZE, YY3D_FORMAT_A8R8G8B8);
    CoreTexture* target = m_reflectionTexture != nullptr ? m_reflectionTexture->Peek_Device_Texture() : nullptr;
    if (target == nullptr)
        return;
    // 1: the camera mirrored in the water plane.
    const Matrix3D saved = camera.Get_Transform();
    Matrix3D mirrored = saved;
    // Reflecting in the plane z = L maps z to 2L - z: the z row changes sign and its translation
    // becomes 2L - z. With the water at 20 and the eye at 100, the mirrored eye is at -60.
    mirrored.Row[2].X = -mirrored.Row[2].X;
    mirrored.Row[2].Y = -mirrored.Row[2].Y;
    mirrored.Row[2].Z = -mirrored.Row[2].Z;
    mirrored.Row[2].W = 2.0f * m_waterLevel - saved.Row[2].W;
    // 2: inside a frame the target is only cleared; outside one a frame of its own begins.
    RenderDevice::Set_Render_Target_Texture(0, target, nullptr);
    // Remembered because the matching End_Render may run only if this method began the frame.
    const bool ownFrame = !YY3D::Is_Rendering();
    const float black[3] = {0.0f, 0.0f, 0.0f};
    if (ownFrame) {
        YY3D::Begin_Render(true, true, black);
    } else {
        const YY3DViewport viewport = {
            0, 0, static_cast<uint32_t>(REFLECTION_SIZE), static_cast<uint32_t>(REFLECTION_SIZE), 0.0f, 1.0f};
        RenderDevice::Set_Viewport(viewport);
        RenderDevice::Clear(true, true, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0);
    }
    // 3.
    Vector2 viewMin, viewMax;
    camera.Get_Viewport(viewMin, viewMax);
    camera.Set_Transform(mirrored);
    // The reflection fills its whole texture, whatever part of the screen the view covers.
    camera.Set_Viewport(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    camera.Apply();
    // From here until the flag is cleared there must be no early return: a flag left set would
    // keep the water from being drawn again.
    s_reflectionPass = true;
    auto* scene = dynamic_cast<RTS3DScene*>(m_scene);
    if (scene != nullptr)
        scene->setReflectionPass(true);
    // 4.
    drawReflectedSky();
    // Time of day 4 is night. The moon comes after the sky and before the scene, so scene geometry
    // can cover both.
    if (m_timeOfDay == 4)
        drawReflectedMoon(mirrored);
    // 5.
    if (m_scene != nullptr)
        YY3D::Render(*m_scene, camera, false, false);
    // 6.
    camera.Set_Transform(saved);
    camera.Set_Viewport(viewMin, viewMax);
    camera.Apply();
    s_reflectionPass = false;
    if (scene != nullptr)
        scene->setReflectionPass(false);
    if (ownFrame)
        YY3D::End_Render(false);
    // Comes last, after a frame begun here has been ended on the texture target.
    RenderDevice::Restore_Render_Target(0);
}

void WaterRenderObjClass::drawReflectedSky()
{
    // The clamp keeps the index inside the five records.
    const TimeOfDaySet& set = m_settings[static_cast<std::size_t>(std::clamp(m_timeOfDay, 0, 4))];
    const uint32_t now = currentTimeMs();
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFFB to 5 it
    // gives 10.
    const float dt = static_cast<float>(now - m_lastSkyScrollTime);
    m_lastSkyScrollTime = now;
    const float k = set.skyTexelsPerUnit;
    // Keeping only the fraction holds the offset between -1 and 1, so it does not lose float
    // precision over a long session. On a repeating texture the dropped whole repeats are
    // invisible.
    m_skyOffsetU = signedFraction(m_skyOffsetU + dt * set.uScrollPerMs * k);
    m_skyOffsetV = signedFraction(m_skyOffsetV + dt * set.vScrollPerMs * k);
    const float u = m_skyOffsetU;
    const float v = m_skyOffsetV;
    // The texture coordinate distance across the 7680-unit quad; a k of 0.001 gives 7.68.
    const float span = 2.0f * SKY_HALF * k;
    const WaterAreas::Vertex quad[4] = {
        {-SKY_HALF, SKY_HALF, SKY_HEIGHT, 0.0f, 0.0f, 1.0f, set.vertex01, u, v + span, 0.0f, 0.0f},
        {SKY_HALF, SKY_HALF, SKY_HEIGHT, 0.0f, 0.0f, 1.0f, set.vertex11, u + span, v + span, 0.0f, 0.0f},
        {SKY_HALF, -SKY_HALF, SKY_HEIGHT, 0.0f, 0.0f, 1.0f, set.vertex10, u + span, v, 0.0f, 0.0f},
        {-SKY_HALF, -SKY_HALF, SKY_HEIGHT, 0.0f, 0.0f, 1.0f, set.vertex00, u, v, 0.0f, 0.0f},
    };
    // The sky corners are already world coordinates around the origin, so a world matrix left by
    // an earlier draw would displace them.
    RenderDevice::Set_World_Identity();
    drawQuad(quad, m_quadIndexBuffer, set.skyTexture, SKY_SHADER);
}

void WaterRenderObjClass::drawReflectedMoon(const Matrix3D& mirroredCamera)
{
    // The moon's quad turned to face the mirrored eye: about the axis (e.y, -e.x, 0) by acos(-e.z).
    Vector3 e = mirroredCamera.Get_Translation() - MOON_POSITION;
    // With the eye exactly at the moon there is no direction to face, and normalizing would divide
    // by zero.
    if (e.Length2() <= 0.0f)
        return;
    e.Normalize();
    Vector3 axis(e.Y, -e.X, 0.0f);
    // Rounding can push a unit vector's component slightly past 1, where acos returns NaN; the
    // clamp prevents that.
    const float angle = std::acos(std::clamp(-e.Z, -1.0f, 1.0f));
    Matrix3D world;
    // The axis vanishes when the eye is straight above or below the moon; the quad is then only
    // moved into place.
    if (axis.Length2() > 0.0f) {
        axis.Normalize();
        const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
        const float x = axis.X, y = axis.Y, z = axis.Z;
        // Axis-angle rotation with the moon's position as translation. It turns the quad's local
        // -z toward the eye: for e = (1, 0, 0) the axis is (0, -1, 0) and the angle 90 degrees, so
        // local (0, 0, -1) becomes (1, 0, 0).
        world = Matrix3D(Vector4(t * x * x + c, t * x * y - s * z, t * x * z + s * y, MOON_POSITION.X),
                         Vector4(t * x * y + s * z, t * y * y + c, t * y * z - s * x, MOON_POSITION.Y),
                         Vector4(t * x * z - s * y, t * y * z + s * x, t * z * z + c, MOON_POSITION.Z));
    } else {
        world.Set_Translation(MOON_POSITION);
    }
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, world);
    // The corners are relative to the moon's centre, since the world matrix above supplies both
    // rotation and position.
    const WaterAreas::Vertex quad[4] = {
        {-MOON_HALF, MOON_HALF, 0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f, 0.0f, 0.0f},
        {MOON_HALF, MOON_HALF, 0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f, 0.0f, 0.0f},
        {MOON_HALF, -MOON_HALF, 0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f, 0.0f, 0.0f},
        {-MOON_HALF, -MOON_HALF, 0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    drawQuad(quad, m_quadIndexBuffer, m_moonTexture, MOON_SHADER);
}
