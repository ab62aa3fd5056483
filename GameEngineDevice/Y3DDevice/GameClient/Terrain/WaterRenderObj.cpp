/*
 * Sets up a flat water surface, steps its animation and owns the textures, buffers and shaders it
 * needs. initWater stores the level and extents, loads the time-of-day sets and calls
 * createDeviceResources, where water type 2 takes a separate path with a wave grid and its own
 * shaders. Device resources can be released and created again apart from most textures, and
 * m_deviceStep records how far the last creation got. updateAnimation advances the scroll phases
 * and the height mesh and stores the phases as last values; interpolateAnimation blends forward
 * from those values without changing them. Textures that may fail to load stay null, and callers
 * test or replace them.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"

#include "BaseLib/Boxes.h"
#include "BaseLib/File.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t WATER_WAVE_VERTEX_FORMAT = 322; // position, diffuse, one coordinate pair
// 12 bytes of position, 4 of diffuse and two pairs of 8 bytes give 32, so this size and the format
// below must change together.
constexpr uint32_t WATER_MESH_VERTEX_SIZE = 32;
constexpr uint32_t WATER_MESH_VERTEX_FORMAT = 0x242; // position, diffuse, two coordinate pairs

// Leaves the caller's pointer null whether or not a backend is present, so a second call does
// nothing and createDeviceResources sees an empty slot to load again.
void waterReleasePixelShader(CorePixelShader*& shader)
{
    if (shader != nullptr && RenderDevice::Get_Render_Backend() != nullptr)
        RenderDevice::Get_Render_Backend()->Release_Pixel_Shader(shader);
    shader = nullptr;
}

// Vertex shader twin of waterReleasePixelShader, with the same nulling of the caller's pointer.
void waterReleaseVertexShader(CoreVertexShader*& shader)
{
    if (shader != nullptr && RenderDevice::Get_Render_Backend() != nullptr)
        RenderDevice::Get_Render_Backend()->Release_Vertex_Shader(shader);
    shader = nullptr;
}

// Yields null when there is no asset manager or the name is null or empty, so a setting without a
// texture name simply means no texture.
TextureClass* waterLoadTexture(const char* name)
{
    return TheAssetManager != nullptr && name != nullptr && name[0] != '\0' ? TheAssetManager->Get_Texture(name)
                                                                            : nullptr;
}

// Packs the colour as 0x00RRGGBB. Each channel is masked to its low byte, so red 255, green 128,
// blue 0 gives 0xFF8000, and a value of 256 would become 0 rather than spill into the next
// channel.
uint32_t waterRgb(const RGBAColorInt& c)
{
    return static_cast<uint32_t>(c.red & 0xFF) << 16 | static_cast<uint32_t>(c.green & 0xFF) << 8 |
           static_cast<uint32_t>(c.blue & 0xFF);
}

// Adds alpha in the top byte, giving 0xAARRGGBB: alpha 128 over the colour 0xFF8000 is 0x80FF8000.
uint32_t waterArgb(const RGBAColorInt& c)
{
    return static_cast<uint32_t>(c.alpha & 0xFF) << 24 | waterRgb(c);
}

// Fills a texture's level 0 with one colour.
void waterFillTexture(TextureClass* texture, uint32_t colour)
{
    CoreTexture* core = texture != nullptr ? texture->Peek_Device_Texture() : nullptr;
    YY3DSurfaceDesc description = {};
    YY3DLockedRect locked = {};
    if (core == nullptr || RenderDevice::Get_Level_Desc(core, 0, &description) != YY3D_OK ||
        RenderDevice::Lock_Texture_Level(core, 0, &locked, nullptr, 0) != YY3D_OK || locked.bits == nullptr)
        return;
    // The pitch is in bytes and may exceed width * 4, so each row start is found through a byte
    // pointer before the cast to 32-bit texels. The texture must therefore have a 32-bit format.
    for (uint32_t y = 0; y < description.height; ++y)
        for (uint32_t x = 0; x < description.width; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) +
                                        static_cast<std::ptrdiff_t>(y) * locked.pitch)[x] = colour;
    RenderDevice::Unlock_Texture_Level(core, 0);
}

} // namespace

WaterRenderObjClass::WaterRenderObjClass() = default;

// Device resources go first through the same path as a device release, then the references that
// outlive such a release. The singleton is cleared last.
WaterRenderObjClass::~WaterRenderObjClass()
{
    releaseDeviceResources();
    for (TimeOfDaySet& set : m_settings) {
        Ref_Ptr_Release(set.skyTexture);
        Ref_Ptr_Release(set.waterTexture);
    }
    for (TextureClass*& frame : m_caustics)
        Ref_Ptr_Release(frame);
    Ref_Ptr_Release(m_presetMaterial);
    Ref_Ptr_Release(m_waterMaterial);
    Ref_Ptr_Release(m_light);
    Ref_Ptr_Release(m_moonTexture);
    Ref_Ptr_Release(m_skyBox);
    Ref_Ptr_Release(m_standingWaterTexture);
    Ref_Ptr_Release(m_whiteTexture);
    Ref_Ptr_Release(m_noiseTexture);
    Ref_Ptr_Release(m_riverEdgeTexture);
    Ref_Ptr_Release(m_bubblesTexture);
    Ref_Ptr_Release(m_waveNormalTexture);
    Ref_Ptr_Release(m_reflectionTexture);
    m_shoreWaves.reset();
    releaseQualityTextures();
    releaseStandingWaterTextures();
    // The settings records stay with the definitions that own them.
    clearSingleton(TheWaterRenderObject, this);
}

// Falls back to a static default record when no water settings exist, so callers get a valid
// reference and need no null check.
const WaterTransparencySetting& WaterRenderObjClass::transparency()
{
    static const WaterTransparencySetting defaults;
    return TheWaterSettings != nullptr ? TheWaterSettings->transparencyInEffect() : defaults;
}

void WaterRenderObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere.Center = Vector3(0.0f, 0.0f, 0.0f);
    // This is the half diagonal of the box below: sqrt(50000² + 50000²) = sqrt(5000000000), about
    // 70711, so the sphere just encloses the box. Change both together.
    sphere.Radius = std::sqrt(5000000000.0f);
}

void WaterRenderObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    // A flat box: the water is a plane.
    box.Center = Vector3(0.0f, 0.0f, 0.0f);
    box.Extent = Vector3(50000.0f, 50000.0f, 0.0f);
}

// ---- set-up ----

int32_t WaterRenderObjClass::initWater(float waterLevel, float extentX, float extentY, SceneClass* scene,
                                       int32_t waterType)
{
    // 1.
    m_animation = 0.0f;
    m_animationStep = 0.06f;
    m_extentX = extentX;
    m_extentY = extentY;
    m_waterLevel = waterLevel;
    m_lastUpdateTime = YY3D::Get_Sync_Time();
    m_scrollU = 0.001f;
    m_scrollV = 0.001f;
    m_textureOffsetU = 0.0f;
    m_textureOffsetV = 0.0f;
    m_scene = scene;
    m_waterType = waterType;
    // 2: the definitions' setting in effect, or the defaults (transparency()).
    // 3.
    m_reals[0] = 0.0f;
    m_reals[1] = 0.0f;
    m_reals[2] = 1.0f;
    m_levelCopy = waterLevel;
    // 4.
    if (m_light == nullptr) {
        m_light = new LightClass(LightClass::DIRECTIONAL);
        m_light->Set_Ambient(Vector3(0.1f, 0.1f, 0.1f));
        m_light->Set_Diffuse(Vector3(1.0f, 1.0f, 1.0f));
        m_light->Set_Specular(Vector3(1.0f, 1.0f, 1.0f));
        m_light->Set_Position(Vector3(1000.0f, 1000.0f, 1000.0f));
        m_light->Set_Spot_Direction(Vector3(-0.57f, -0.57f, -0.57f));
    }
    // The null checks here and in the later steps let initWater run again without building these
    // objects twice.
    if (m_waterMaterial == nullptr) {
        m_waterMaterial = new VertexMaterialClass();
        m_waterMaterial->Set_Shininess(20.0f);
        m_waterMaterial->Set_Ambient(1.0f, 1.0f, 1.0f);
        m_waterMaterial->Set_Diffuse(1.0f, 1.0f, 1.0f);
        m_waterMaterial->Set_Specular(0.5f, 0.5f, 0.5f);
        m_waterMaterial->Set_Opacity(0.5f);
        m_waterMaterial->Set_Lighting(true);
    }
    // 5.
    for (int32_t t = 1; t < 5; ++t)
        loadTimeOfDaySet(t);
    // 6.
    Set_Render_Order(2);
    Set_Forced_Shown(true);
    // 7.
    createDeviceResources();
    // 8.
    if (m_waterType == 2)
        loadCausticFrames();
    // 9.
    if (m_presetMaterial == nullptr)
        m_presetMaterial = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    m_shaderWord = SHADER_READY;
    // 10.
    if (m_moonTexture == nullptr)
        m_moonTexture = waterLoadTexture("TSMoonLarg.tga");
    // 11.
    if (m_skyBox == nullptr && TheAssetManager != nullptr) {
        // A missing sky box model leaves the pointer null and set-up carries on; the texture
        // addressing below is changed just for a plain mesh.
        m_skyBox = TheAssetManager->Create_Render_Obj("new_skybox");
        if (m_skyBox != nullptr) {
            if (TheWritableGlobalData != nullptr)
                m_skyBox->Set_Object_Scale(TheWritableGlobalData->skyBoxScale);
            if (m_skyBox->Get_Class_Id() == CLASS_ID_MESH) {
                if (MaterialInfoClass* info = m_skyBox->Get_Material_Info(); info != nullptr) {
                    for (int32_t i = 0; i < info->Texture_Count(); ++i)
                        if (TextureClass* texture = info->Peek_Texture(i); texture != nullptr) {
                            texture->Get_Filter().UAddressMode = 1;
                            texture->Get_Filter().VAddressMode = 1;
                        }
                    // Get_Material_Info hands out a counted reference, so it is given back here.
                    // The textures were only peeked at and need no release.
                    info->Release_Ref();
                }
            }
        }
    }
    // 12.
    if (m_standingWaterTexture == nullptr)
        m_standingWaterTexture = waterLoadTexture(transparency().standingWaterTexture.str());
    // 13.
    if (m_whiteTexture == nullptr) {
        // One texel is enough, as any coordinate then samples the same white.
        m_whiteTexture = new TextureClass(1, 1, YY3D_FORMAT_A8R8G8B8, 1, TextureBaseClass::POOL_MANAGED, false, false);
        waterFillTexture(m_whiteTexture, 0xFFFFFFFFu);
    }
    // 14.
    if (m_noiseTexture == nullptr)
        m_noiseTexture = loadWaterTexture("wasser_rauschen.dds", "Noise0000.tga");
    if (m_riverEdgeTexture == nullptr)
        m_riverEdgeTexture = loadWaterTexture("wasser_flusskante.dds", "TWAlphaEdge.tga");
    if (m_bubblesTexture == nullptr)
        m_bubblesTexture = loadWaterTexture("wasser_glitzern.dds", "WaterSurfaceBubbles.tga");
    // 15: the wave normals of the quality look.
    buildWaveNormalTexture();
    // 16.
    m_shoreWaves = std::make_unique<ShoreWaveManager>();
    // The manager is replaced on each initWater call, so tracks held by an earlier one go with it.
    m_shoreWaves->init();
    return 0;
}

// Refills one time-of-day set from the water settings, or from an empty record if there are none.
// The old textures are released first, so it may be called again for the same t. t indexes
// m_settings directly and must be in range; initWater passes 1 to 4.
void WaterRenderObjClass::loadTimeOfDaySet(int32_t t)
{
    TimeOfDaySet& set = m_settings[static_cast<std::size_t>(t)];
    static const WaterSetting empty;
    const WaterSetting& from = TheWaterSettings != nullptr ? TheWaterSettings->getWaterSet(t) : empty;
    Ref_Ptr_Release(set.skyTexture);
    Ref_Ptr_Release(set.waterTexture);
    set.skyTexture = waterLoadTexture(from.skyTextureFile.str());
    set.waterTexture = waterLoadTexture(from.waterTextureFile.str());
    set.waterRepeatCount = from.waterRepeatCount;
    set.uScrollPerMs = from.uScrollPerMs;
    set.vScrollPerMs = from.vScrollPerMs;
    set.vertex00 = waterRgb(from.vertex00Diffuse);
    set.vertex10 = waterRgb(from.vertex10Diffuse);
    set.vertex11 = waterRgb(from.vertex11Diffuse);
    set.vertex01 = waterRgb(from.vertex01Diffuse);
    set.diffuse = waterArgb(from.waterDiffuseColor);
    set.transparentDiffuse = waterArgb(from.transparentWaterDiffuse);
    // This undivided value stands if there is no water texture or its width can't be found.
    set.skyTexelsPerUnit = from.skyTexelsPerUnit;
    if (set.waterTexture == nullptr)
        return;
    uint32_t width = 0;
    uint32_t height = 0;
    // The width comes from the texture file if possible, otherwise from level 0 of the loaded
    // texture.
    if (!TextureLoader::Get_Texture_File_Size(from.waterTextureFile.str(), width, height) || width == 0) {
        SurfaceClass::SurfaceDescription description;
        // Zeroed beforehand so that a texture without a device texture gives width 0, which skips
        // the division below.
        description.Width = 0;
        if (set.waterTexture->Peek_Device_Texture() != nullptr)
            set.waterTexture->Get_Level_Description(description, 0);
        width = description.Width;
    }
    // Scales the setting by the texture width: 0.4 with a texture 128 texels wide becomes
    // 0.003125. The width test prevents a division by zero.
    if (width != 0)
        set.skyTexelsPerUnit = from.skyTexelsPerUnit / static_cast<float>(width);
}

std::vector<uint16_t> WaterRenderObjClass::gridStrip(int32_t a, int32_t b, int32_t* stripCount)
{
    // The vector is longer than the strip: a = 3, b = 3 allocates 32 entries and writes 14. The
    // rest stay 0, so a draw must go by stripCount and not by the vector's size. A grid with fewer
    // than two rows gives an empty vector.
    std::vector<uint16_t> indices(static_cast<std::size_t>(std::max((2 * a + 2) * (2 * b - 2), 0)), 0);
    std::size_t n = 0;
    for (int32_t row = 0; row + 1 < b; ++row) {
        const int32_t first = row * a;
        for (int32_t i = 0; i < a; ++i) {
            // Each pair takes a point of the next row, then the one in this row. With a = 3 the
            // first row gives 3, 0, 4, 1, 5, 2. Indices are 16-bit, so a * b must not exceed
            // 65536.
            indices[n++] = static_cast<uint16_t>(first + a + i);
            indices[n++] = static_cast<uint16_t>(first + i);
        }
        // Repeats the last index of this row and the first of the next one, so the strip moves on
        // through triangles of zero area. For a = 3 that adds 2 and 6, and the next row starts
        // with 6, 3. The last row needs no such link.
        if (row + 2 < b) {
            indices[n++] = static_cast<uint16_t>(first + a - 1);
            indices[n++] = static_cast<uint16_t>(first + a + a);
        }
    }
    // Counts indices, not triangles: b - 1 rows of 2a indices plus b - 2 links of two. For a = 3,
    // b = 3 that is 8 * 2 - 2 = 14.
    if (stripCount != nullptr)
        *stripCount = std::max((2 * a + 2) * (b - 1) - 2, 0);
    return indices;
}

// Writes the whole wave grid at the current water level, with the vertex colour of the current
// time of day. It does nothing without a buffer or when the lock yields no memory.
void WaterRenderObjClass::fillWaveGrid()
{
    if (m_gridVertexBuffer == nullptr)
        return;
    VertexBufferLockClass lock(m_gridVertexBuffer, 0);
    auto* vertices = static_cast<WaterWaveVertex*>(lock.Get_Data());
    if (vertices == nullptr)
        return;
    // The clamp keeps the index within the sets 0 to 4, whatever setTimeOfDay was given.
    const uint32_t colour = m_settings[static_cast<std::size_t>(std::clamp(m_timeOfDay, 0, 4))].transparentDiffuse;
    // Points are stored row by row, the layout gridStrip's indices assume. The level goes into the
    // second position component, and the texture coordinates advance by 3 per grid step.
    for (int32_t j = 0; j < WAVE_GRID_POINTS; ++j)
        for (int32_t i = 0; i < WAVE_GRID_POINTS; ++i)
            vertices[j * WAVE_GRID_POINTS + i] = {static_cast<float>(i),        m_waterLevel,
                                                  static_cast<float>(j),        colour,
                                                  3.0f * static_cast<float>(i), 3.0f * static_cast<float>(j)};
}

// Creates what is absent, step by step. Each resource is guarded by a null check, so the method
// can be called after a release or to resume after a failure. m_deviceStep is set before most
// stages are tried, so after an early return it names the stage that did not finish.
void WaterRenderObjClass::createDeviceResources()
{
    m_deviceStep = STEP_NONE;
    // 1.
    if (m_quadIndexBuffer == nullptr) {
        m_quadIndexBuffer = new DeviceIndexBufferClass(6, 0);
        IndexBufferLockClass lock(m_quadIndexBuffer, 0);
        if (uint16_t* indices = lock.Get_Index_Array(); indices != nullptr) {
            // Two triangles, 3-0-2 and 2-0-1, sharing the edge between corners 0 and 2.
            const uint16_t quad[6] = {3, 0, 2, 2, 0, 1};
            std::copy(std::begin(quad), std::end(quad), indices);
        }
    }
    m_deviceStep = STEP_QUAD;
    if (!m_mesh.empty() && m_waterType != 2) {
        // 2.
        m_deviceStep = STEP_GRID;
        // A failure here ends the whole set-up, so the track buffers and river shaders below are
        // not created either.
        if (!createGridBuffers())
            return;
    } else if (m_waterType == 2) {
        // 3.
        m_deviceStep = STEP_WAVE;
        if (m_gridIndexBuffer == nullptr) {
            const std::vector<uint16_t> strip = gridStrip(WAVE_GRID_POINTS, WAVE_GRID_POINTS, &m_gridStripCount);
            // The buffer size is 16-bit. A square grid of n points gives 4 * (n² - 1) entries, so
            // n can be at most 128, which needs 65532.
            m_gridIndexBuffer = new DeviceIndexBufferClass(static_cast<uint16_t>(strip.size()), 0);
            IndexBufferLockClass lock(m_gridIndexBuffer, 0);
            if (lock.Get_Index_Array() == nullptr)
                return;
            std::copy(strip.begin(), strip.end(), lock.Get_Index_Array());
        }
        if (m_gridVertexBuffer == nullptr) {
            m_gridVertexCount = WAVE_GRID_POINTS * WAVE_GRID_POINTS;
            m_gridVertexBuffer = new DeviceVertexBufferClass(
                WATER_WAVE_VERTEX_FORMAT, static_cast<uint16_t>(m_gridVertexCount), 0, sizeof(WaterWaveVertex));
            // Must follow the allocation, as fillWaveGrid returns at once without a buffer.
            fillWaveGrid();
        }
        void* handle = nullptr;
        if (m_wavePixelShader == nullptr) {
            // The wave path needs both its shaders, so a failed load stops here.
            if (Y3DShaderManager::loadShaderFile("shaders\\wave.pso", false, &handle) != 0 || handle == nullptr)
                return;
            m_wavePixelShader = static_cast<CorePixelShader*>(handle);
        }
        if (m_waveVertexShader == nullptr) {
            handle = nullptr;
            if (Y3DShaderManager::loadShaderFile("shaders\\wave.vso", true, &handle) != 0 || handle == nullptr)
                return;
            m_waveVertexShader = static_cast<CoreVertexShader*>(handle);
        }
        if (m_waveDeclaration == nullptr) {
            m_waveDeclaration = RenderDevice::Get_Vertex_Declaration(WATER_WAVE_VERTEX_FORMAT);
            if (m_waveDeclaration == nullptr)
                return;
        }
        if (m_waveTexture == nullptr)
            m_waveTexture =
                new TextureClass(256, 256, YY3D_FORMAT_A8R8G8B8, 1, TextureBaseClass::POOL_MANAGED, false, false);
    }
    // 4.
    m_deviceStep = STEP_TRACKS;
    // On the first initWater this pointer is still null, because the manager is made after this
    // method has run.
    if (m_shoreWaves != nullptr)
        m_shoreWaves->createBuffers();
    // 5.
    m_deviceStep = STEP_PIXEL_SHADERS;
    static const char* const riverShaders[4] = {"shaders\\riverwater.ps.hlsl", "shaders\\trapezoidwater.ps.hlsl",
                                                "shaders\\realwater.ps.hlsl", "shaders\\riverwater2.ps.hlsl"};
    // Unlike the wave shaders, a river shader that fails to load just leaves its slot null, and
    // the others are still tried. The order of the names fixes the slot numbers that
    // hasQualityShading tests.
    for (std::size_t i = 0; i < m_riverShaders.size(); ++i) {
        void* handle = nullptr;
        if (m_riverShaders[i] == nullptr && Y3DShaderManager::loadShaderFile(riverShaders[i], false, &handle) == 0)
            m_riverShaders[i] = static_cast<CorePixelShader*>(handle);
    }
    // 6.
    m_deviceStep = STEP_TEXTURES;
    if (m_whiteTexture != nullptr && m_whiteTexture->Peek_Device_Texture() == nullptr)
        waterFillTexture(m_whiteTexture, 0xFFFFFFFFu);
}

void WaterRenderObjClass::releaseGridBuffers()
{
    Ref_Ptr_Release(m_gridVertexBuffer);
    Ref_Ptr_Release(m_gridIndexBuffer);
}

// Counterpart of createDeviceResources for the buffers, the wave texture and the shaders. Other
// textures, such as the time-of-day sets and caustics, are kept.
void WaterRenderObjClass::releaseDeviceResources()
{
    Ref_Ptr_Release(m_quadIndexBuffer);
    Ref_Ptr_Release(m_waveTexture);
    releaseGridBuffers();
    waterReleasePixelShader(m_wavePixelShader);
    waterReleaseVertexShader(m_waveVertexShader);
    m_waveDeclaration = nullptr; // the device keeps its declarations
    for (CorePixelShader*& shader : m_riverShaders)
        waterReleasePixelShader(shader);
    releaseRefractionTarget();
    m_deviceStep = STEP_NONE;
}

void WaterRenderObjClass::setTimeOfDay(int32_t timeOfDay)
{
    m_timeOfDay = timeOfDay;
    // The colour is stored in the grid's vertices, so type 2 water would keep the old time of
    // day's colour until the grid is written again.
    if (m_waterType == 2)
        fillWaveGrid();
}

// ---- caustics ----

void WaterRenderObjClass::bumpFromHeights(const uint8_t* heights, int32_t width, int32_t height, uint8_t* out)
{
    // Turns a height picture into slope pairs, two bytes per texel. At the borders the missing
    // neighbour is replaced by the texel itself, so the difference there spans one step instead of
    // two.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = heights + static_cast<std::size_t>(y) * static_cast<uint32_t>(width);
        const uint8_t* previous = heights + static_cast<std::size_t>(y > 0 ? y - 1 : y) * static_cast<uint32_t>(width);
        const uint8_t* next =
            heights + static_cast<std::size_t>(y + 1 < height ? y + 1 : y) * static_cast<uint32_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            // Heights are inverted here, so the smallest of l, m and r is the highest point.
            const int32_t l = 256 - row[x > 0 ? x - 1 : x];
            const int32_t m = 256 - row[x];
            const int32_t r = 256 - row[x + 1 < width ? x + 1 : x];
            // On a slope this is the right height minus the left: 10, 20, 30 gives 20. At a peak
            // it is the rise from the left instead: 10, 50, 30 gives l = 246, m = 206, r = 226, so
            // du = 40 where l - r would give 20.
            const int32_t du = m < l && m < r ? l - m : l - r;
            const int32_t dv = static_cast<int32_t>(next[x]) - static_cast<int32_t>(previous[x]);
            uint8_t* texel =
                out + 2 * (static_cast<std::size_t>(y) * static_cast<uint32_t>(width) + static_cast<uint32_t>(x));
            // The cast keeps the low byte, which the signed U8V8 format reads as two's complement:
            // -20 is stored as 236.
            texel[0] = static_cast<uint8_t>(du);
            texel[1] = static_cast<uint8_t>(dv);
        }
    }
}

void WaterRenderObjClass::loadCausticFrames()
{
    for (int32_t n = CAUSTIC_FRAMES - 1; n >= 0; --n) {
        for (int32_t kind = 0; kind < 2; ++kind) {
            char name[32];
            std::snprintf(name, sizeof(name), kind == 0 ? "caust%02d.tga" : "caustS%02d.tga", n);
            // Both series share one array, the second starting at CAUSTIC_FRAMES. With n = 5,
            // "caust05.tga" goes to slot 5 and "caustS05.tga" to slot CAUSTIC_FRAMES + 5.
            TextureClass*& frame = m_caustics[static_cast<std::size_t>(n + kind * CAUSTIC_FRAMES)];
            Ref_Ptr_Release(frame);
            TextureClass* picture = waterLoadTexture(name);
            // 32-bit pictures with a device texture only; others leave the frame empty.
            if (picture != nullptr && picture->Peek_Device_Texture() != nullptr &&
                (picture->Get_Format() == YY3D_FORMAT_A8R8G8B8 || picture->Get_Format() == YY3D_FORMAT_X8R8G8B8)) {
                const uint32_t levels = RenderDevice::Get_Level_Count(picture->Peek_Device_Texture());
                SurfaceClass::SurfaceDescription top;
                picture->Get_Level_Description(top, 0);
                frame = new TextureClass(top.Width, top.Height, YY3D_FORMAT_U8V8, levels,
                                         TextureBaseClass::POOL_MANAGED, false, false);
                CoreTexture* target = frame->Peek_Device_Texture();
                // Each level's slopes are computed from the same level of the picture, so every
                // level gets differences between its own neighbouring texels.
                for (uint32_t level = 0; target != nullptr && level < levels; ++level) {
                    YY3DSurfaceDesc description = {};
                    YY3DLockedRect from = {};
                    YY3DLockedRect to = {};
                    CoreTexture* source = picture->Peek_Device_Texture();
                    if (RenderDevice::Get_Level_Desc(source, level, &description) != YY3D_OK ||
                        RenderDevice::Lock_Texture_Level(source, level, &from, nullptr, 0) != YY3D_OK ||
                        from.bits == nullptr)
                        break;
                    if (RenderDevice::Lock_Texture_Level(target, level, &to, nullptr, 0) != YY3D_OK ||
                        to.bits == nullptr) {
                        // The source level is already locked at this point, so it has to be
                        // unlocked before leaving the loop.
                        RenderDevice::Unlock_Texture_Level(source, level);
                        break;
                    }
                    const auto w = static_cast<int32_t>(description.width);
                    const auto h = static_cast<int32_t>(description.height);
                    std::vector<uint8_t> heights(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
                    std::vector<uint8_t> bump(2 * heights.size());
                    // Takes the first byte of each 4-byte texel, blue in these formats, as the
                    // height. Rows are packed tightly, since bumpFromHeights expects no padding
                    // between them.
                    for (int32_t y = 0; y < h; ++y)
                        for (int32_t x = 0; x < w; ++x)
                            heights[static_cast<std::size_t>(y * w + x)] = static_cast<const uint8_t*>(
                                from.bits)[static_cast<std::ptrdiff_t>(y) * from.pitch + 4 * x];
                    bumpFromHeights(heights.data(), w, h, bump.data());
                    // Copied row by row because the target's pitch may be larger than 2 * w bytes.
                    for (int32_t y = 0; y < h; ++y)
                        std::copy_n(bump.data() + 2 * static_cast<std::size_t>(y * w), 2 * w,
                                    static_cast<uint8_t*>(to.bits) + static_cast<std::ptrdiff_t>(y) * to.pitch);
                    RenderDevice::Unlock_Texture_Level(target, level);
                    RenderDevice::Unlock_Texture_Level(source, level);
                }
            }
            // The picture was needed just as a source, so its reference is dropped whether or not
            // a frame was made.
            Ref_Ptr_Release(picture);
        }
    }
}

// ---- queries and state ----

float WaterRenderObjClass::waterHeightAt(float x, float y)
{
    // NaN or infinity can't be converted to map coordinates, so such a query reports height 0.
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    const auto whole = [](float v) {
        // Rounds to the nearest whole number, halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
        // The limits are floats that fit in int32_t; converting a larger value would be undefined.
        return static_cast<int32_t>(std::clamp(std::floor(v + 0.5f), -2147483520.0f, 2147483520.0f));
    };
    const ICoord3D point{whole(x), whole(y), 0};
    // Starting at 0 makes 0 the answer outside all water, and also the lowest answer: an area at a
    // negative height reports 0 too.
    float best = 0.0f;
    for (const PolygonTrigger* trigger = PolygonTrigger::getFirstPolygonTrigger(); trigger != nullptr;
         trigger = trigger->getNext()) {
        if (!trigger->isWaterArea() || trigger->getNumPoints() == 0 || !trigger->containsPoint(point))
            continue;
        // The first point's z counts as the level of the whole area. Where areas overlap the
        // highest wins: levels 12 and 20 give 20.
        best = std::max(best, static_cast<float>(trigger->getPoint(0)->z));
    }
    return best;
}

void WaterRenderObjClass::clearWaterState()
{
    for (MeshPoint& point : m_mesh) {
        point.height = 0.0f;
        point.velocity = 0.0f;
        point.flags = 0;
    }
    // No point carries a flag any more, so updateAnimation has no mesh work to do.
    m_meshChanged = false;
    if (m_shoreWaves != nullptr)
        m_shoreWaves->clearTracks();
}

void WaterRenderObjClass::loadWaterTracks()
{
    if (m_shoreWaves != nullptr)
        m_shoreWaves->loadTracksForMap();
}

// Swaps the standing water texture when the setting in effect names another one. If none is loaded
// it does nothing, so it does not make up for a failed first load.
void WaterRenderObjClass::refreshStandingWaterTexture()
{
    if (m_standingWaterTexture == nullptr)
        return;
    const AsciiString& wanted = transparency().standingWaterTexture;
    const std::string& current = m_standingWaterTexture->Get_Texture_Name();
    // Names are compared without regard to case, so a different spelling does not cause a reload.
    if (wanted.compareNoCase(current.c_str()) == 0)
        return;
    // The current name belongs to this texture and must not be read after the release; the wanted
    // name comes from the settings and stays valid.
    Ref_Ptr_Release(m_standingWaterTexture);
    m_standingWaterTexture = waterLoadTexture(wanted.str());
}

void WaterRenderObjClass::setSkyBoxShown(bool shown)
{
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->drawSkyBox = shown;
}

// ---- animation ----

void WaterRenderObjClass::allocateMesh(uint8_t restHeight)
{
    // Three extra points are added in each direction: m_meshX = 10 and m_meshY = 5 give 13 * 8 =
    // 104 points. The mesh starts flat at its rest height with no point moving.
    m_mesh.assign(static_cast<std::size_t>((m_meshX + 3) * (m_meshY + 3)), MeshPoint{});
    for (MeshPoint& point : m_mesh) {
        point.restHeight = restHeight;
        point.height = restHeight;
    }
}

// An index outside the mesh gives null, also while no mesh is allocated, so callers have to test
// the result.
WaterRenderObjClass::MeshPoint* WaterRenderObjClass::meshPoint(int32_t index)
{
    return index >= 0 && index < meshPointCount() ? &m_mesh[static_cast<std::size_t>(index)] : nullptr;
}

// Moves one point by one step of a damped swing about its rest height and returns whether it is
// still moving. Gravity is expected to be negative: below rest the point is pushed up, otherwise
// down.
bool WaterRenderObjClass::stepMeshPoint(MeshPoint& point, float gravity)
{
    const float rest = point.restHeight;
    point.velocity *= 0.93f;
    point.velocity = point.height < rest ? point.velocity - 3.0f * gravity : point.velocity + 3.0f * gravity;
    // With gravity -1, rest 100, height 110 and no velocity, the first step gives velocity -3 and
    // height 107, the second -5.79 and 101.21. The third overshoots to about 92.8, and the push
    // then turns upwards.
    point.height += point.velocity;
    // A point comes to rest once it is less than 1 from its rest height and slower than 1 per
    // step. Non-finite values end the same way, so they can't persist in the mesh.
    if (!std::isfinite(point.height) || !std::isfinite(point.velocity) ||
        (std::fabs(point.height - rest) < 1.0f && std::fabs(point.velocity) < 1.0f)) {
        point.velocity = 0.0f;
        point.flags = static_cast<uint8_t>(point.flags & ~MESH_MOVING);
        point.height = rest;
        return false;
    }
    return true;
}

void WaterRenderObjClass::updateAnimation(uint32_t logicFrame)
{
    // A step starts from the last logic frame's values, not from where the display's blend between
    // steps left them, so the water moves at the same pace however many frames are drawn.
    m_phaseB = m_lastPhaseB + 0.000165f;
    m_flowOffset = m_lastFlowOffset + 0.002f;
    m_phaseA = m_lastPhaseA + 0.0000825f;
    // Keeps both phases between -1 and 1 by a whole turn, so they don't lose float precision as
    // they grow. One subtraction is enough, as a step is far smaller than 1.
    for (float* phase : {&m_phaseA, &m_phaseB}) {
        if (*phase > 1.0f)
            *phase -= 1.0f;
        else if (*phase < -1.0f)
            *phase += 1.0f;
    }
    if (++m_causticFrame >= CAUSTIC_FRAMES)
        m_causticFrame = 0;
    // Saved after wrapping; the next step and interpolateAnimation both start from these values.
    m_lastFlowOffset = m_flowOffset;
    m_lastPhaseA = m_phaseA;
    m_lastPhaseB = m_phaseB;
    // The phases and the caustic frame advance on each call, but the mesh moves at most once per
    // logic frame.
    if (logicFrame == m_lastLogicFrame)
        return;
    m_lastLogicFrame = logicFrame;
    if (!m_meshEnabled || !m_meshChanged)
        return;
    const float gravity = TheWritableGlobalData != nullptr ? TheWritableGlobalData->gravity : -1.0f;
    bool moving = false;
    // The flag is tested first, so resting points are skipped.
    for (MeshPoint& point : m_mesh)
        if ((point.flags & MESH_MOVING) != 0 && stepMeshPoint(point, gravity))
            moving = true;
    // Once every point has settled this becomes false, and later calls skip the mesh until it is
    // set again.
    m_meshChanged = moving;
}

// Sets the displayed values for a moment between two steps. The saved last values are left alone,
// so it can run many times per step without adding up: a fraction of 0.5 puts the flow offset
// 0.001 past the last step.
void WaterRenderObjClass::interpolateAnimation(float fraction)
{
    if (!std::isfinite(fraction))
        fraction = 0.0f;
    m_flowOffset = m_lastFlowOffset + 0.002f * fraction;
    m_phaseB = m_lastPhaseB + 0.000165f * fraction;
    m_phaseA = m_lastPhaseA + 0.0000825f * fraction;
    // A blend can cross the wrap point before the step does: a last phase of 0.99999 at fraction 1
    // gives 1.0000725, shown as 0.0000725.
    if (m_phaseA > 1.0f)
        m_phaseA -= 1.0f;
    if (m_phaseB > 1.0f)
        m_phaseB -= 1.0f;
}

// ---- textures of the looks ----

bool WaterRenderObjClass::loadQualityTextures()
{
    // The files are tried once. A missing one stays null, and the flag stops further attempts
    // until releaseQualityTextures clears it. The result is true only if every texture is there.
    if (!m_qualityTried) {
        static const char* const names[QUALITY_TEXTURES] = {"wellen.dds",        "schaum.dds",     "wind.dds",
                                                            "himmel_morgen.dds", "himmel_tag.dds", "himmel_abend.dds",
                                                            "himmel_nacht.dds"};
        for (std::size_t i = 0; i < m_qualityTextures.size(); ++i)
            if (m_qualityTextures[i] == nullptr)
                m_qualityTextures[i] = loadOwnWaterTexture(names[i]);
        m_qualityTried = true;
    }
    return std::all_of(m_qualityTextures.begin(), m_qualityTextures.end(),
                       [](const TextureClass* t) { return t != nullptr; });
}

void WaterRenderObjClass::releaseQualityTextures()
{
    for (TextureClass*& texture : m_qualityTextures)
        Ref_Ptr_Release(texture);
    m_qualityTried = false;
}

// Picks the texture for standing water. Known texture names in the settings are replaced by own
// textures; in other cases, or when the own file can't be loaded, m_standingWaterTexture is
// returned, which may be null. The caller gets no reference of its own.
TextureClass* WaterRenderObjClass::getStandingWaterTexture(int32_t kind)
{
    const WaterTransparencySetting* setting =
        TheWaterSettings != nullptr ? TheWaterSettings->getTransparency() : nullptr;
    if (setting == nullptr || !useFreeWaterTextures())
        return m_standingWaterTexture;
    AsciiString name = setting->standingWaterTexture;
    name.toLower();
    int32_t index = -1;
    if (name == "tswater03.tga" || name == "tswater03.dds")
        index = 2;
    else if (name == "twwater01.tga" || name == "twwater01.dds" || name == "tswater.tga" || name == "tswater.dds")
        index = kind == 1 ? 1 : 0;
    if (index < 0)
        return m_standingWaterTexture;
    static const char* const files[3] = {"wasser_see.dds", "wasser_fluss.dds", "wasser_trueb.dds"};
    const auto at = static_cast<std::size_t>(index);
    // A failed load is remembered as well, so an absent file is not looked for on each call.
    if (!m_ownStandingTried[at]) {
        m_ownStandingTextures[at] = loadOwnWaterTexture(files[at]);
        m_ownStandingTried[at] = true;
    }
    return m_ownStandingTextures[at] != nullptr ? m_ownStandingTextures[at] : m_standingWaterTexture;
}

void WaterRenderObjClass::releaseStandingWaterTextures()
{
    for (TextureClass*& texture : m_ownStandingTextures)
        Ref_Ptr_Release(texture);
    m_ownStandingTried = {};
}

// Computes one texel of a normal map from the summed slopes of seven sine waves. Their frequencies
// are whole numbers over 128 texels, so column 128 gives the same value as column 0 and the
// pattern repeats without a seam.
uint32_t WaterRenderObjClass::waveNormalTexel(int32_t column, int32_t row)
{
    struct Wave {
        float fx, fy, a, p;
    };
    static constexpr Wave waves[7] = {{1, 2, 1.0f, 0.0f}, {3, -1, 0.6f, 1.3f},  {-2, 3, 0.45f, 2.1f},
                                      {5, 1, 0.3f, 4.0f}, {-4, -5, 0.2f, 0.7f}, {7, -3, 0.15f, 5.2f},
                                      {2, 9, 0.1f, 3.3f}};
    // The sum of amplitude times frequency length, about 10.63, is the steepest slope possible if
    // all waves line up. Dividing by it keeps sx / total and sy / total between -1 and 1. It is
    // computed once, on first use.
    static const float total = [] {
        float sum = 0.0f;
        for (const Wave& w : waves)
            sum += w.a * std::sqrt(w.fx * w.fx + w.fy * w.fy);
        return sum;
    }();
    const float x = static_cast<float>(column) / 128.0f;
    const float y = static_cast<float>(row) / 128.0f;
    float sx = 0.0f;
    float sy = 0.0f;
    for (const Wave& w : waves) {
        const float c = std::cos(TWO_PI * (w.fx * x + w.fy * y) + w.p);
        sx += w.a * w.fx * c;
        sy += w.a * w.fy * c;
    }
    const auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(v), 0, 255)); };
    // A flat spot gives 127.5, cut to 127. A slope of sx = 5 gives 127.5 - 127.5 * 5 / 10.63,
    // which is stored as 67.
    const uint32_t red = channel(127.5f - 127.5f * sx / total);
    const uint32_t green = channel(127.5f - 127.5f * sy / total);
    return 0xFF000000u | red << 16 | green << 8 | 0xFFu;
}

void WaterRenderObjClass::buildWaveNormalTexture()
{
    // The old texture is dropped first and the member set only after the new one is filled, so a
    // failed lock leaves it null and hasQualityShading answers false.
    Ref_Ptr_Release(m_waveNormalTexture);
    auto* texture = new TextureClass(WAVE_NORMAL_SIZE, WAVE_NORMAL_SIZE, YY3D_FORMAT_A8R8G8B8, 1,
                                     TextureBaseClass::POOL_MANAGED, false, false);
    CoreTexture* core = texture->Peek_Device_Texture();
    YY3DLockedRect locked = {};
    if (core == nullptr || RenderDevice::Lock_Texture_Level(core, 0, &locked, nullptr, 0) != YY3D_OK ||
        locked.bits == nullptr) {
        texture->Release_Ref();
        return;
    }
    for (int32_t row = 0; row < WAVE_NORMAL_SIZE; ++row) {
        auto* texels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) +
                                                   static_cast<std::ptrdiff_t>(row) * locked.pitch);
        for (int32_t column = 0; column < WAVE_NORMAL_SIZE; ++column)
            texels[column] = waveNormalTexel(column, row);
    }
    RenderDevice::Unlock_Texture_Level(core, 0);
    texture->Get_Filter().UAddressMode = 0;
    texture->Get_Filter().VAddressMode = 0;
    m_waveNormalTexture = texture;
}

// The slot numbers follow the order of the shader names in createDeviceResources. After
// releaseDeviceResources the answer is false until the shaders are loaded again.
bool WaterRenderObjClass::hasQualityShading() const
{
    // Shader 2 draws quality standing water, shader 1 classic standing water.
    return m_riverShaders[2] != nullptr && m_riverShaders[1] != nullptr && m_waveNormalTexture != nullptr;
}
