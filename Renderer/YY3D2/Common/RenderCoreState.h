#pragma once
// The render core's implementation record (inside the render core's own files only). Cleared to its
// defaults each time the render core is bound to a back end.

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/Os/Display.h"
#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/YY3D2/Common/EffectPassState.h"
#include "Renderer/YY3D2/Common/FixedFunctionDraw.h"
#include "Renderer/YY3D2/Common/FixedFunctionState.h"
#include "Renderer/YY3D2/Common/LegacyFormats.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Renderer/YY3D2/Common/StateObjectCache.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/TerrainPassState.h"

inline constexpr uint32_t SCREENSHOT_PATH_MAX = 259; // characters
inline constexpr uint32_t MAX_TARGET_SIZE = 16384;   // pixels per side

// A one-level, one-layer 2D texture description.
inline GPU_TEXTURE2D_DESC Texture_Desc(uint32_t width, uint32_t height, uint32_t format, uint32_t samples,
                                       uint32_t usage, uint32_t bindFlags, uint32_t cpuAccess = 0)
{
    GPU_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = format;
    desc.SampleDesc = {samples, 0};
    desc.Usage = usage;
    desc.BindFlags = bindFlags;
    desc.CPUAccessFlags = cpuAccess;
    return desc;
}

inline bool Is_Block_Format(uint32_t gpuFormat)
{
    return gpuFormat == GPU_FORMAT_BC1_UNORM || gpuFormat == GPU_FORMAT_BC2_UNORM ||
           gpuFormat == GPU_FORMAT_BC3_UNORM || gpuFormat == GPU_FORMAT_BC7_UNORM;
}

// Bytes of one row of 4 × 4 blocks of a block-compressed level of the given width.
inline uint32_t Packed_Block_Pitch(uint32_t gpuFormat, uint32_t width)
{
    return (width + 3) / 4 * (gpuFormat == GPU_FORMAT_BC1_UNORM ? 8u : 16u);
}

// Bytes a locked pointer moves per pixel (per block for the compressed formats) of an engine format.
inline uint32_t Lock_Pixel_Size(uint32_t engineFormat)
{
    switch (engineFormat) {
    case YY3D_FORMAT_R8G8B8: return 3;
    case YY3D_FORMAT_A8R8G8B8:
    case YY3D_FORMAT_X8R8G8B8:
    case YY3D_FORMAT_X8L8V8U8: return 4;
    case YY3D_FORMAT_R5G6B5:
    case YY3D_FORMAT_X1R5G5B5:
    case YY3D_FORMAT_A1R5G5B5:
    case YY3D_FORMAT_A4R4G4B4:
    case YY3D_FORMAT_A8R3G3B2:
    case YY3D_FORMAT_X4R4G4B4:
    case YY3D_FORMAT_A8P8:
    case YY3D_FORMAT_A8L8:
    case YY3D_FORMAT_U8V8:
    case YY3D_FORMAT_L6V5U5: return 2;
    case YY3D_FORMAT_R3G3B2:
    case YY3D_FORMAT_A8:
    case YY3D_FORMAT_P8:
    case YY3D_FORMAT_L8:
    case YY3D_FORMAT_A4L4: return 1;
    case YY3D_FORMAT_DXT1: return 8;
    case YY3D_FORMAT_DXT2:
    case YY3D_FORMAT_DXT3:
    case YY3D_FORMAT_DXT4:
    case YY3D_FORMAT_DXT5:
    case YY3D_FORMAT_BC7: return 16;
    default: return 0;
    }
}

inline uint32_t Level_Size(uint32_t size, uint32_t level)
{
    return level >= 32 || (size >> level) == 0 ? 1 : size >> level;
}

// Rows of a level as stored: block rows for the compressed formats.
inline uint32_t Level_Rows(uint32_t gpuFormat, uint32_t height)
{
    return Is_Block_Format(gpuFormat) ? (height + 3) / 4 : height;
}

// Bytes of one pixel as laid out in memory. The format table answers 0 for some 16- and 8-bit
// formats (X1R5G5B5, A8R3G3B2, X4R4G4B4, A8P8, A8L8, A4L4); their locks and system-memory rows use
// their natural sizes. 0 for the block-compressed formats.
inline uint32_t Layout_Pixel_Bytes(uint32_t engineFormat)
{
    switch (engineFormat) {
    case YY3D_FORMAT_X1R5G5B5:
    case YY3D_FORMAT_A8R3G3B2:
    case YY3D_FORMAT_X4R4G4B4:
    case YY3D_FORMAT_A8P8:
    case YY3D_FORMAT_A8L8: return 2;
    case YY3D_FORMAT_A4L4: return 1;
    default: return Get_Bytes_Per_Pixel(engineFormat);
    }
}

// Bytes of one pixel of a GPU format as the device formats count them; 0 when it has none.
inline uint32_t Gpu_Pixel_Bytes(uint32_t gpuFormat)
{
    return Get_Bytes_Per_Pixel(Device_To_Engine_Format(Legacy_From_Dxgi_Format(gpuFormat)));
}

// Largest level, buffer or CPU copy the render core makes, in bytes.
inline constexpr uint64_t MAX_RESOURCE_BYTES = 0xFFFFFFFFull;

inline constexpr uint32_t TIMING_SLOTS = 4; // frames between writing a timestamp and reading it
inline constexpr uint32_t TIMING_STAMPS = 38;
inline constexpr uint32_t TIMING_SECTIONS = 19;

// One frame's timestamp queries.
struct TimingSlot {
    GpuRef<GpuQuery> disjoint;
    GpuRef<GpuQuery> stamps[TIMING_STAMPS];
    uint64_t written = 0; // stamps written in the frame that used the slot
};

// One frame's pipeline statistics queries (-passStatistics): the frame is cut into segments, each
// counted for the pass that was current while it ran.
struct StatisticsSegment {
    GpuRef<GpuQuery> query;
    uint32_t pass = 0;
};
struct StatisticsSlot {
    std::vector<StatisticsSegment> segments;
    uint32_t used = 0;
};
// Per pass: fragment shader invocations, vertex shader invocations, primitives out of clipping.
inline constexpr uint32_t STATISTICS_FIGURES = 3;

// What the effect passes count for the statistics text. Sums are divided by the frames counted
// (the timing frame counter, or the pass's own for the shadow pass); a pass that never ran leaves its
// piece of the text empty.
struct EffectCounters {
    // Shadow map: frames it ran, casters, draws, copies, edge.
    uint32_t shadowFrames = 0;
    double shadowCasters = 0, shadowDraws = 0, shadowCopies = 0, shadowEdge = 0;
    // Terrain detail: draws of detail cells and of candidates, fields, table and textures.
    double detailDraws = 0, detailCandidates = 0;
    uint32_t detailFields = 0;
    int32_t detailTable = 0, detailTextures = 0;
    // Rock: draws, height field size, textures.
    double rockDraws = 0;
    int32_t rockFieldWidth = 0, rockFieldHeight = 0, rockTextures = 0;
    // Terrain normals: draws, atlas size.
    double reliefDraws = 0;
    int32_t reliefAtlas = 0;
    // Tessellation: draws, sections, patches, points, triangles, measured triangles, heights, rock.
    double tessDraws = 0, tessSections = 0, tessPatches = 0, tessPoints = 0, tessTriangles = 0, tessMeasured = 0;
    int32_t tessHeights = 0;
    double tessRock = 0;
    // Lights: terrain-light draws, pre-lit draws, most lights, per-pixel draws; lit model draws, those
    // with a normal map; atmosphere frames.
    double terrainLightDraws = 0, prelitDraws = 0;
    uint32_t mostLights = 0;
    double perPixelDraws = 0, modelLightDraws = 0, modelNormalDraws = 0, atmosphereFrames = 0;
    // Constant ring writes and wraps, skinned draws and bones, particle draws and particles, instanced
    // draws and the draws they replaced, upscaled views.
    double ringWrites = 0, ringWraps = 0;
    double skinnedDraws = 0, skinnedBones = 0;
    double particleDraws = 0, particles = 0;
    double instancedDraws = 0, replacedDraws = 0;
    double upscaledViews = 0;
    // Pipeline state changes of the fullscreen passes.
    double stateChanges = 0;
};

// Particle draws, the batch of equal indexed draws drawn as one instanced draw, and skin bones.
inline constexpr uint32_t PARTICLE_CONSTANT_FLOATS = sizeof(ParticleConstants) / 4;
inline constexpr uint32_t PARTICLE_TABLE_BYTES = sizeof(ParticleTableConstants);
inline constexpr uint32_t MAX_INSTANCES = 64;
inline constexpr uint32_t INSTANCE_RECORD_BYTES = 256;
inline constexpr uint32_t MAX_SKIN_BONES = 64;
inline constexpr uint32_t BONE_BUFFER_BYTES = sizeof(SkinBoneConstants);
static_assert(BONE_BUFFER_BYTES == 16 + MAX_SKIN_BONES * 48, "a header, then three float4 per bone");

struct InstancedBatch {
    uint32_t count = 0;
    uint32_t type = 0;
    int32_t baseVertex = 0;
    uint32_t minIndex = 0;
    uint32_t vertexCount = 0;
    uint32_t startIndex = 0;
    uint32_t indexCount = 0;
    alignas(8) FixedFunctionConstants saved = {};
    uint8_t instances[MAX_INSTANCES][INSTANCE_RECORD_BYTES] = {};
};

struct ParticleInstancingState {
    // Particle resources: made at the first particle draw; a failure is never retried.
    CoreVertexShader particleShader;
    GpuRef<GpuInputLayout> particleLayout;
    GpuRef<GpuBuffer> particleConstants;
    GpuRef<GpuBuffer> particleTables;
    float constants[PARTICLE_CONSTANT_FLOATS] = {};
    float tables[PARTICLE_TABLE_BYTES / 4] = {};
    bool tablesDirty = false;
    bool tablesSet = false;
    bool particlesFailed = false;
    bool particleDraw = false;
    bool particleTerrainLight = false;
    float tint[3] = {1.0f, 1.0f, 1.0f};
    bool tintSet = false;
    uint32_t uploadedOffset = 0;
    uint32_t uploadedCount = 0;

    // Mesh instancing (slots 135, 136).
    bool instancing = false;
    bool instancingFailed = false;
    bool flushing = false;
    bool instancedDraw = false;
    InstancedBatch batch;
    GpuRef<GpuBuffer> instanceIds;

    // The ffp.ps variants (soft particles, alpha coverage, per-pixel light without and with coverage),
    // each tried once until the effect resources are released, and the normal-map pair of slot 123.
    CorePixelShader* variants[4] = {};
    bool variantFailed[4] = {};
    CoreTexture* normalTexture = nullptr; // not retained
    CoreTexture* normalMap = nullptr;     // one reference held
    int32_t softMode = -1;                // of the draw being prepared
    bool pixelLight = false;              // the draw being prepared is lit per pixel

    // Skin bones.
    uint32_t boneCount = 0;
    float bones[BONE_BUFFER_BYTES / 4] = {};
    bool bonesDirty = false;
    GpuRef<GpuBuffer> boneBuffer;
};

struct RenderCoreState {
    std::thread::id renderThread = std::this_thread::get_id();

    // GPU interfaces.
    GpuOutput* output = nullptr;
    GpuDevice* device = nullptr;
    GpuContext* context = nullptr;
    uint32_t deviceGeneration = 0;

    // Presentation.
    Os::Window* window = nullptr;
    uint32_t requestedWidth = 640;
    uint32_t requestedHeight = 480;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    YY3DDisplayModeDesc geometry = {640, 480, 640, 480, 0, 0};
    uint32_t sceneWidth = 0;
    uint32_t sceneHeight = 0;
    uint32_t requestedSamples = 1;
    uint32_t sampleCount = 1; // of the frame targets
    uint32_t swapInterval = 1;
    bool tearing = false;
    bool windowed = true;
    bool deviceLost = false;
    YY3DViewport viewport = {};
    YY3DViewport callerViewport = {};

    // Fixed-function emulation: the stored state with its dirty flags, the permutations of this
    // device and the bound declaration (not retained, as the engine holds it).
    FixedFunctionState fixedState;
    std::unique_ptr<FixedFunctionShaders> fixedFunction = std::make_unique<FixedFunctionShaders>();
    std::unique_ptr<StateObjectCaches> stateObjects = std::make_unique<StateObjectCaches>();
    CoreVertexDeclaration* vertexDeclaration = nullptr;
    // Per-frame resources, streams, user shaders and bound-state memory of the draws.
    DrawState draw;

    // Frame targets.
    GpuRef<GpuTexture2D> backBuffer;
    GpuRef<GpuRenderTargetView> backBufferView;
    GpuRef<GpuTexture2D> sceneTexture;
    GpuRef<GpuRenderTargetView> sceneTargetView;
    GpuRef<GpuShaderResourceView> sceneView;
    GpuRef<GpuTexture2D> depthTexture;
    GpuRef<GpuDepthStencilView> depthView;
    GpuRef<GpuShaderResourceView> depthReadView;
    GpuRef<GpuTexture2D> resolveTexture;
    GpuRef<GpuTexture2D> sceneAlphaTexture;
    GpuRef<GpuRenderTargetView> sceneAlphaTargetView;
    GpuRef<GpuShaderResourceView> sceneAlphaView;
    uint32_t sceneFormat = GPU_FORMAT_B8G8R8A8_UNORM;
    CoreSurface* defaultTarget = nullptr;
    CoreSurface* defaultDepth = nullptr;
    CoreSurface* targetOverride = nullptr; // not retained
    GpuRef<GpuRenderTargetView> targetViewOverride;
    GpuRef<GpuDepthStencilView> depthViewOverride;
    bool hdrTargets = false;

    // The display-format copy of a scene in another format (made by the post chain).
    bool sceneConverted = false;
    uint32_t savedSceneFormat = 0;
    GpuRef<GpuTexture2D> displayTexture;
    GpuRef<GpuRenderTargetView> displayTargetView;
    GpuRef<GpuShaderResourceView> displayView;

    // Cursor and screenshot.
    Os::CursorImage* cursor = nullptr;
    bool cursorShown = false;
    char screenshotPath[SCREENSHOT_PATH_MAX + 1] = {};

    // Gamma: 1 / gamma, brightness, contrast, contrast-curve term; the pass runs when not neutral.
    float gamma[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    bool gammaPass = false;

    DisplayModeList displayModes;

    // GPU timing: ring slot = frame counter modulo TIMING_SLOTS; per section a sum of milliseconds and
    // a count, never reset while the core is bound.
    TimingSlot timing[TIMING_SLOTS];
    bool timingThisFrame = false;
    uint32_t frameCounter = 0;
    double sectionSum[TIMING_SECTIONS] = {};
    uint32_t sectionCount[TIMING_SECTIONS] = {};
    uint32_t framesMeasured = 0;
    EffectCounters counters;

    // Pass statistics: off unless asked for; the pass the draws count for now, whether a segment is
    // open, the ring of frames (its own counter) and the sums of the frames read back whole.
    bool passStatistics = false;
    uint32_t statisticsPass = STATISTICS_OTHER;
    bool statisticsOpen = false;
    uint32_t statisticsFrame = 0;
    StatisticsSlot statistics[TIMING_SLOTS];
    uint64_t passSums[STATISTICS_PASSES][STATISTICS_FIGURES] = {};
    uint32_t statisticsFrames = 0;

    // Fullscreen effect passes.
    EffectPassState effects;

    ParticleInstancingState particles;

    ShadowPassState shadows;

    TerrainPassState terrain;
};
