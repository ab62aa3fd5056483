#pragma once
// WaterRenderObjClass (TheWaterRenderObject): the map's water. This file holds its data, set-up,
// per-time-of-day records, device resources, caustic bump frames, animation timers, the vertex
// mesh's settle step and the water height lookup. Render draws the water areas (WaterAreaDraw.cpp,
// with the quality look of WaterQuality.cpp); shore waves, the grid and the depth-based mode join
// with the water render pass. The vertex water grid lives in WaterGrid.cpp; `xfer` saves it.
//
// The settings belong to the definitions (TheWaterSettings): the water only reads them, so a second
// terrain visual, a headless run and a definitions reload never see a deleted record.
//
// Nothing here feeds the simulation: the logic's water test uses its trigger polygons and the
// grid's rest height; the animated mesh and phases are display-only.
//
// Units: world units; times in milliseconds of the engine clock. Main thread only.

#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Settings/Snapshot.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class AxisBoxClass;
class CameraClass;
class DeviceIndexBufferClass;
class ShoreWaveManager;
class DeviceVertexBufferClass;
class PolygonTrigger;
struct CoreTexture;
class LightClass;
class TextureClass;
class VertexMaterialClass;
struct CorePixelShader;
struct CoreVertexShader;
struct CoreVertexDeclaration;
struct WaterTransparencySetting;

// The vertex of the water's wave strips (the shore waves and the surface's wave quads): position,
// diffuse colour and one coordinate pair.
struct WaterWaveVertex {
    float x, y, z;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(WaterWaveVertex) == 24);

class WaterRenderObjClass : public Snapshot, public RenderObjClass {
public:
    static constexpr uint32_t SHADER_MADE = 0x0008441B;
    static constexpr uint32_t SHADER_READY = 0x000184BB;
    static constexpr int32_t CAUSTIC_FRAMES = 32;
    static constexpr int32_t WAVE_GRID_POINTS = 15;
    static constexpr int32_t MESH_SIZE = 128;

    // One vertex-mesh point.
    struct MeshPoint {
        float height = 0.0f;
        float velocity = 0.0f;
        uint8_t flags = 0; // bit 0: moving
        uint8_t restHeight = 0;
    };
    static constexpr uint8_t MESH_MOVING = 1;

    // One time of day's looks (record 0 stays empty).
    struct TimeOfDaySet {
        TextureClass* skyTexture = nullptr;
        TextureClass* waterTexture = nullptr;
        int32_t waterRepeatCount = 0;
        float skyTexelsPerUnit = 0.0f;
        uint32_t vertex00 = 0, vertex10 = 0, vertex11 = 0, vertex01 = 0; // 0xRRGGBB
        uint32_t diffuse = 0, transparentDiffuse = 0;                    // 0xAARRGGBB
        float uScrollPerMs = 0.0f, vScrollPerMs = 0.0f;
    };

    // How far createDeviceResources got (1..6; the step that failed when it stopped early).
    enum DeviceStep : int32_t {
        STEP_NONE = 0,
        STEP_QUAD = 1,
        STEP_GRID = 2,
        STEP_WAVE = 3,
        STEP_TRACKS = 4,
        STEP_PIXEL_SHADERS = 5,
        STEP_TEXTURES = 6
    };

    WaterRenderObjClass();

    // --- Snapshot.
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // --- RenderObjClass.
    RenderObjClass* Clone() const override { return nullptr; }
    // The water of one view: the surfaces of the water type, the sky box, the shore waves.
    void Render(RenderInfoClass& info) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    int32_t Get_Render_Order() const { return m_renderOrder; }
    void Set_Render_Order(int32_t order) { m_renderOrder = order; }

    // --- Operations.
    int32_t initWater(float waterLevel, float extentX, float extentY, SceneClass* scene, int32_t waterType);
    void createDeviceResources();
    void releaseDeviceResources();
    void setTimeOfDay(int32_t timeOfDay);
    // The highest water area at (x, y) (rounded to whole units) that is at least 0; else 0.
    static float waterHeightAt(float x, float y);
    void clearWaterState();
    void refreshStandingWaterTexture();
    // Reads the map's shore waves (after its terrain loaded).
    void loadWaterTracks();
    ShoreWaveManager* getShoreWaves() const { return m_shoreWaves.get(); }
    void updateAnimation(uint32_t logicFrame);
    void interpolateAnimation(float fraction);
    // The script engine's sky box switch (the global data's DrawSkyBox).
    static void setSkyBoxShown(bool shown);
    void setUseCloudPlane(bool on) { m_useCloudPlane = on; }

    // Vertex mesh: (mesh x + 3) x (mesh y + 3) points at `restHeight`.
    void allocateMesh(uint8_t restHeight);
    MeshPoint* meshPoint(int32_t index);
    int32_t meshPointCount() const { return static_cast<int32_t>(m_mesh.size()); }
    void setMeshChanged(bool changed) { m_meshChanged = changed; }
    void setMeshEnabled(bool enabled) { m_meshEnabled = enabled; }
    bool isMeshChanged() const { return m_meshChanged; }
    // One settle step of a moving point (velocity damping and the pull toward its rest height);
    // true while it still moves. A non-finite state comes to rest.
    static bool stepMeshPoint(MeshPoint& point, float gravity);

    // The caustic bump conversion of one picture level: `heights` holds the first byte of each
    // 32-bit texel (width x height, row by row); `out` gets (du, dv) byte pairs.
    static void bumpFromHeights(const uint8_t* heights, int32_t width, int32_t height, uint8_t* out);
    // Grid index strip for a x b points: the strip's index count and its indices.
    static std::vector<uint16_t> gridStrip(int32_t a, int32_t b, int32_t* stripCount);

    // --- State.
    uint32_t getShaderWord() const { return m_shaderWord; }
    int32_t getTimeOfDay() const { return m_timeOfDay; }
    int32_t getWaterType() const { return m_waterType; }
    float getWaterLevel() const { return m_waterLevel; }
    int32_t getCausticFrame() const { return m_causticFrame; }
    float getPhaseA() const { return m_phaseA; }
    float getPhaseB() const { return m_phaseB; }
    float getFlowOffset() const { return m_flowOffset; }
    const TimeOfDaySet& getTimeOfDaySet(int32_t t) const { return m_settings[static_cast<std::size_t>(t)]; }
    int32_t getDeviceStep() const { return m_deviceStep; }
    TextureClass* peekStandingWaterTexture() const { return m_standingWaterTexture; }
    TextureClass* peekWhiteTexture() const { return m_whiteTexture; }
    DeviceVertexBufferClass* peekWaveGridBuffer() const { return m_gridVertexBuffer; }
    DeviceIndexBufferClass* peekQuadIndexBuffer() const { return m_quadIndexBuffer; }
    VertexMaterialClass* peekWaterMaterial() const { return m_waterMaterial; }
    LightClass* peekLight() const { return m_light; }
    RenderObjClass* peekSkyBox() const { return m_skyBox; }
    TextureClass* peekCausticFrame(int32_t n) const { return m_caustics[static_cast<std::size_t>(n)]; }

    // --- Vertex water grid (WaterGrid.cpp): (W + 3) x (H + 3) cells of which cells 1..W + 1 and
    // 1..H + 1 are drawn as (W + 1) x (H + 1) vertices. W and H stay within 1..254 (one 16-bit strip)
    // and the cell size above 0, whatever the scripts ask for.
    static constexpr int32_t GRID_MAX_CELLS = 254;
    static constexpr uint8_t GRID_SAVE_VERSION = 2;
    struct GridVertex {
        float x, y, z;
        uint32_t diffuse;
        float u, v, u2, v2;
    };
    static_assert(sizeof(GridVertex) == 32);
    // The cells a poke at a world point covers (both ends included); false outside the grid.
    struct GridCover {
        float gx = 0.0f, gy = 0.0f;
        int32_t row0 = 0, row1 = 0, column0 = 0, column1 = 0;
    };
    void enableGrid(bool on);
    bool isGridEnabled() const { return m_meshEnabled; }
    void setGridResolution(float cellsX, float cellsY, float cellSize);
    void setGridTransform(float angle, float x, float y, float z);
    void getGridTransform(Matrix3D* transform) const;
    void setGridHeightClamps(float low, float high);
    void setGridChangeAttenuationFactors(float a, float b, float c, float range);
    void addGridVelocity(float x, float y, float amount, float restHeight);
    void addGridHeight(float x, float y, float amount);
    bool gridCover(float x, float y, GridCover& cover) const;
    // The grid's vertices of this frame, row by row.
    std::vector<GridVertex> gridVertices() const;
    void drawGrid();
    int32_t getGridCellsX() const { return m_meshX; }
    int32_t getGridCellsY() const { return m_meshY; }
    float getGridCellSize() const { return m_gridCellSize; }

    // --- The render pass's sea plane (WaterRenderPass.cpp).
    static constexpr float SEA_TILE_SIZE = 560.0f;
    static constexpr int32_t MAX_SEA_TILES = 4096;
    struct SeaTile {
        int32_t column, row; // the tile's corner is (560 column, 560 row)
    };
    // The tiles that cover the box of centre (cx, cy) and half extents (hx, hy), row by row; at most
    // MAX_SEA_TILES.
    static std::vector<SeaTile> seaTiles(float cx, float cy, float hx, float hy);
    // A sea mesh point (column, water height, row) to the world point (40 column + 560 c,
    // 40 row + 560 r, water height) of tile (c, r).
    static Matrix4x4 seaTilePlacement(const SeaTile& tile);
    // Whether any part of the sea rectangle lies in the camera's frustum; its box into `box`.
    bool clipSeaPlane(CameraClass& camera, AxisBoxClass* box);
    void drawSeaPlane(RenderInfoClass& info);
    void replaceSkyboxTexture(const AsciiString& oldName, const AsciiString& newName);
    const std::vector<SeaTile>& lastSeaTiles() const { return m_lastSeaTiles; }
    // The 256 x 256 reflection of the sky, the moon at night and the scene seen through the camera
    // mirrored in the water plane.
    static constexpr int32_t REFLECTION_SIZE = 256;
    // The wave pre-pass the display runs once a frame, before the scene, for its first view's camera:
    // the reflection, for the sea (water type 2) when it is in view and a map is loaded.
    void preRenderWave(CameraClass& camera);
    void renderSeaReflection(CameraClass& camera);
    void drawReflectedSky();
    void drawReflectedMoon(const Matrix3D& mirroredCamera);
    TextureClass* peekReflectionTexture() const { return m_reflectionTexture; }
    TextureClass* peekMoonTexture() const { return m_moonTexture; }
    // Set while the sea reflection draws the scene: the water and its waves stay out of it.
    static bool isReflectionPass() { return s_reflectionPass; }

    // --- Textures of the water's looks (WaterTextures.h decides own or game textures).
    static constexpr int32_t QUALITY_TEXTURES = 7; // waves, foam, wind, sky morning, day, evening, night
    static constexpr int32_t WAVE_NORMAL_SIZE = 128;
    // Loads the seven quality textures at the first call (own files only); true when all seven exist.
    bool loadQualityTextures();
    void releaseQualityTextures();
    // The texture standing water (kind 0) or rivers (kind 1) draw with: an own lake, river or turbid
    // texture standing in for the setting's game texture, else the game texture.
    TextureClass* getStandingWaterTexture(int32_t kind);
    void releaseStandingWaterTextures();
    // (Re)makes the 128 x 128 wave normal texture; left empty when the device cannot make it.
    void buildWaveNormalTexture();
    // One texel of the wave normal texture (0xAARRGGBB).
    static uint32_t waveNormalTexel(int32_t column, int32_t row);
    // The quality standing-water shader, the classic standing-water shader and the wave normals exist.
    bool hasQualityShading() const;
    TextureClass* peekWaveNormalTexture() const { return m_waveNormalTexture; }
    TextureClass* peekQualityTexture(int32_t i) const { return m_qualityTextures[static_cast<std::size_t>(i)]; }
    CorePixelShader* peekRiverShader(int32_t i) const { return m_riverShaders[static_cast<std::size_t>(i)]; }

    // The transparency setting in effect (the defaults while none was read).
    static const WaterTransparencySetting& transparency();

    // --- The map's water areas (WaterAreaDraw.cpp): every water polygon drawn into the shared
    // dynamic buffers each frame; standing water as fanned quads, rivers as strips between banks.
    void drawPolygonAreas();
    // One quad C0..C3 of standing water (one feather layer when `featherLayers` > 0).
    void drawStandingWaterArea(const float corners[4][3], int32_t featherLayers = 0);
    void drawRiverArea(const PolygonTrigger& river);
    void setStandingWaterState();
    void setRiverState();
    // Rivers give way to the vertex-water grid once a velocity was added to it; enabling or
    // resizing the grid clears both flags.
    void setGridTouched(bool touched) { m_gridTouched = touched; }
    bool isGridTouched() const { return m_gridTouched; }
    bool isRiverDrawn() const { return m_riverDrawn; }
    void clearAreaFlags()
    {
        m_gridTouched = false;
        m_riverDrawn = false;
    }
    // The animation phase the areas move with (advanced by 0.002 per update).
    float getAnimationPhase() const { return m_flowOffset; }

    // --- Quality water shading (WaterQuality.cpp): set-up right before a quality draw.
    bool setupStandingWaterQuality();
    bool setupRiverQuality();
    bool setupQualityShading();
    void resetQualityStages();
    void releaseRefractionTarget();
    CoreTexture* peekRefractionTexture() const { return m_refractionTexture; }
    bool isRefractionValid() const { return m_refractionValid; }
    bool areQualityStagesBound() const { return m_qualityStagesBound; }
    float getSmoothedFlowSpeed() const { return m_smoothedFlowSpeed; }
    // The sky picked for a time of day: 0 morning .. 3 night; outside 1..4 the day sky.
    static int32_t skyIndexFor(int32_t timeOfDay);

protected:
    ~WaterRenderObjClass() override;

private:
    void loadTimeOfDaySet(int32_t t);
    void fillWaveGrid();
    void loadCausticFrames();
    void rebuildGridCells();
    bool createGridBuffers();
    void releaseGridBuffers();
    MeshPoint& gridCell(int32_t column, int32_t row)
    {
        return m_mesh[static_cast<std::size_t>((row + 1) * (m_meshX + 3) + column + 1)];
    }

    static bool s_reflectionPass;
    DeviceIndexBufferClass* m_quadIndexBuffer = nullptr;
    SceneClass* m_scene = nullptr;
    std::unique_ptr<ShoreWaveManager> m_shoreWaves;
    std::vector<SeaTile> m_lastSeaTiles;
    TextureClass* m_reflectionTexture = nullptr;
    bool m_skyBoxMissingLogged = false;
    float m_skyOffsetU = 0.0f, m_skyOffsetV = 0.0f;
    uint32_t m_lastSkyScrollTime = 0;
    uint32_t m_shaderWord = SHADER_MADE;
    VertexMaterialClass* m_presetMaterial = nullptr;
    VertexMaterialClass* m_waterMaterial = nullptr;
    LightClass* m_light = nullptr;
    TextureClass* m_moonTexture = nullptr;
    float m_extentX = 0.0f, m_extentY = 0.0f;
    float m_reals[3] = {0.0f, 0.0f, 0.0f};
    float m_levelCopy = 0.0f;
    float m_waterLevel = 0.0f;
    float m_textureOffsetU = 0.0f, m_textureOffsetV = 0.0f;
    float m_scrollU = 0.001f, m_scrollV = 0.001f;
    uint32_t m_lastUpdateTime = 0;
    bool m_useCloudPlane = true;
    int32_t m_waterType = 0;
    int32_t m_renderOrder = 0;
    DeviceVertexBufferClass* m_gridVertexBuffer = nullptr;
    DeviceIndexBufferClass* m_gridIndexBuffer = nullptr;
    int32_t m_gridVertexCount = 0;
    int32_t m_gridStripCount = 0;
    CorePixelShader* m_wavePixelShader = nullptr;
    CoreVertexShader* m_waveVertexShader = nullptr;
    CoreVertexDeclaration* m_waveDeclaration = nullptr; // the device's cached declaration
    std::array<TextureClass*, 2 * CAUSTIC_FRAMES> m_caustics{};
    float m_animation = 0.0f, m_animationStep = 0.06f;
    TextureClass* m_waveTexture = nullptr;
    RenderObjClass* m_skyBox = nullptr;
    std::vector<MeshPoint> m_mesh;
    bool m_meshChanged = false;
    bool m_meshEnabled = false;
    int32_t m_meshX = MESH_SIZE, m_meshY = MESH_SIZE;
    float m_gridCellSize = 10.0f;
    float m_gridCos = 1.0f, m_gridSin = 0.0f;
    float m_gridX = 0.0f, m_gridY = 0.0f;
    float m_gridClampLow = 0.0f, m_gridClampHigh = 0.0f;
    float m_gridRange = 0.0f;
    float m_gridKa = 0.0f, m_gridKb = 0.0f, m_gridKc = 0.0f;
    float m_flowOffset = 0.0f, m_phaseA = 0.0f, m_phaseB = 0.0f;
    float m_lastFlowOffset = 0.0f, m_lastPhaseA = 0.0f, m_lastPhaseB = 0.0f;
    int32_t m_causticFrame = 0;
    uint32_t m_lastLogicFrame = 0xFFFFFFFFu;
    TextureClass* m_standingWaterTexture = nullptr;
    TextureClass* m_whiteTexture = nullptr;
    TextureClass* m_noiseTexture = nullptr;
    TextureClass* m_riverEdgeTexture = nullptr;
    TextureClass* m_bubblesTexture = nullptr;
    std::array<CorePixelShader*, 4> m_riverShaders{};
    int32_t m_timeOfDay = 2;
    std::array<TimeOfDaySet, 5> m_settings{};
    int32_t m_deviceStep = STEP_NONE;
    TextureClass* m_waveNormalTexture = nullptr;
    std::array<TextureClass*, QUALITY_TEXTURES> m_qualityTextures{};
    bool m_qualityTried = false;
    std::array<TextureClass*, 3> m_ownStandingTextures{}; // lake, river, turbid water
    std::array<bool, 3> m_ownStandingTried{};
    // Areas.
    bool m_riverDrawn = false;
    bool m_gridTouched = false;
    // Quality shading.
    CoreTexture* m_refractionTexture = nullptr;
    uint32_t m_refractionWidth = 0, m_refractionHeight = 0, m_refractionFormat = 0;
    bool m_refractionRefresh = false;
    bool m_refractionValid = false;
    bool m_qualityStagesBound = false;
    float m_smoothedFlowSpeed = 0.06f;
    float m_speedSamplePhase = 0.0f;
    uint32_t m_speedSampleTime = 0;
};
