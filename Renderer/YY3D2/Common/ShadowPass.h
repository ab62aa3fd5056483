#pragma once
// The sun's shadow map: the light description that opens the pass, the caster records taken while the
// scene is drawn, the render core's shadow state, and the light-projection arithmetic (pure functions,
// so the fit can be checked without a device).
//
// Matrices are row-major and used with row vectors (p × M), as everywhere in the render core.

#include <cstdint>
#include <memory>

#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"

struct CoreVertexShader;

// The argument of Begin_Shadow_Map.
struct ShadowLightDesc {
    float direction[3]; // from the ground toward the sun, world space (z up), any length
    float colour[3];    // 0..1 per channel
    float minHeight;    // terrain height range of the map
    float maxHeight;
    float view[16];       // filled by the device layer from its view transform
    float projection[16]; // filled by the device layer from the render core's projection
};
static_assert(sizeof(ShadowLightDesc) == 160);

// One recorded draw, replayed into the shadow maps at the end of the scene.
struct ShadowCaster {
    GpuBuffer* vertexBuffer;             // stream 0 (or the user-vertex ring); owned by its record
    GpuBuffer* indexBuffer;              // 16-bit indices; null for a non-indexed draw
    GpuInputLayout* inputLayout;         // one reference
    GpuShaderResourceView* alphaTexture; // one reference; alpha-tested casters only
    GpuInputLayout* instancedLayout;     // one reference, or null
    uint32_t offset, stride;
    uint32_t topology; // patch lists are kept as triangle lists
    uint32_t count;    // 0: dropped
    uint32_t startIndex;
    int32_t baseVertex;
    uint32_t permutation; // 0..6
    uint32_t treeBlock;
    uint32_t boneStart, boneCount; // float4 index in the bone store, bones (0: not skinned)
    float worldLight[16];
    float textureMatrix[16];
    float uvTransformed, uvComponents;
    float alphaRef, alphaFunc;
};
static_assert(sizeof(ShadowCaster) == 224);

inline constexpr uint32_t MAX_SHADOW_CASTERS = 8192;
inline constexpr uint32_t SHADOW_TREE_BLOCKS = 16;
inline constexpr uint32_t SHADOW_TREE_FLOAT4 = 11;    // vertex registers 8-18 of the tree shader
inline constexpr uint32_t SHADOW_BONE_FLOAT4 = 98304; // 1.5 MiB, three float4 per bone
inline constexpr uint32_t SHADOW_RETAINED_BUFFERS = 64;
inline constexpr uint32_t SHADOW_PERMUTATIONS = 12; // 0-6 plain, 7-11 instanced variants of 0-4
inline constexpr uint32_t SHADOW_INSTANCED = 7;
inline constexpr uint32_t SHADOW_PERMUTATION_TREES = 5;
inline constexpr uint32_t SHADOW_PERMUTATION_SKIN = 6;
inline constexpr uint32_t SHADOW_CASTER_BYTES = 336;
inline constexpr uint32_t SHADOW_MASK_FLOATS = 64;
inline constexpr uint32_t SHADOW_BONE_BYTES = 3088;
inline constexpr uint32_t SHADOW_INSTANCE_BYTES = 0x80000; // 512 KiB of 64-byte matrices
inline constexpr uint32_t SHADOW_SLOT = 5;                 // per-caster and mask constants
inline constexpr uint32_t SHADOW_BONE_SLOT = 9;

// The per-caster constant block (vertex and pixel slot 5).
struct ShadowCasterConstants {
    float worldLight[16];    // zero for instanced draws: the matrix comes from the instance stream
    float textureMatrix[16]; // zero without an alpha texture
    float uvSetup[4];        // uvTransformed, uvComponents, 0, 0
    float alphaTest[4];      // alphaRef, alphaFunc, 0, 0
    float tree[SHADOW_TREE_FLOAT4][4];
};
static_assert(sizeof(ShadowCasterConstants) == SHADOW_CASTER_BYTES);

// The mask and atmosphere block (pixel slot 5 of those passes).
struct ShadowMaskConstants {
    float mask[SHADOW_MASK_FLOATS / 4][4];
};
static_assert(sizeof(ShadowMaskConstants) == SHADOW_MASK_FLOATS * 4);

// The bones of a skinned caster (vertex slot 9): the count, then three float4 per bone.
struct ShadowBoneConstants {
    float boneHeader[4];
    float bones[64 * 3][4];
};
static_assert(sizeof(ShadowBoneConstants) == SHADOW_BONE_BYTES);

// One depth map with its views.
struct ShadowMap {
    GpuRef<GpuTexture2D> texture;
    GpuRef<GpuDepthStencilView> depthView;
    GpuRef<GpuShaderResourceView> view;
};

// A copy made of a buffer's used bytes before the buffer changed under its casters.
struct RetainedShadowBuffer {
    GpuRef<GpuBuffer> buffer;
    uint32_t size = 0;
    uint8_t kind = 0; // 0 vertex, 1 index
};

// Drops of casters, each logged once per run.
enum ShadowDrop : uint32_t {
    SHADOW_DROP_CASTERS = 1,
    SHADOW_DROP_BONES = 2,
    SHADOW_DROP_TREES = 4,
    SHADOW_DROP_RETAINED = 8,
    SHADOW_DROP_PERMUTATION = 16,
};

struct ShadowPassState {
    bool active = false;
    bool failed = false; // for the life of the render core
    bool casterOnly = false;
    bool replaying = false; // the casters are being drawn into the maps
    uint32_t frameId = 0;
    uint32_t mapSize = 0;
    float savedView[16] = {};
    float savedProjection[16] = {};
    float lightMatrix[16] = {};
    float lightDir[3] = {};
    float lightColour[3] = {};
    float minHeight = 0.0f, maxHeight = 0.0f;
    float texelWorld = 0.0f;
    float depthRange = 0.0f;
    float distance = 0.0f; // the shadow distance of this frame

    ShadowMap main;
    ShadowMap cascade;
    bool cascadeActive = false;
    bool cascadeFailed = false;
    float cascadeScale = 1.0f, cascadeOffsetX = 0.0f, cascadeOffsetY = 0.0f;

    ShadowMap terrain;
    GpuRef<GpuTexture2D> terrainDepth;
    GpuRef<GpuRenderTargetView> terrainDepthTarget; // multisampled scenes
    GpuRef<GpuShaderResourceView> terrainDepthView;
    uint32_t splitCount = 0;
    bool splitValid = false;
    bool terrainFailed = false;

    CoreVertexShader* vertexShaders[SHADOW_PERMUTATIONS] = {};
    uint32_t vertexFailed = 0; // bit per permutation
    GpuRef<GpuPixelShader> casterShader, maskShader, atmosphereShader;

    float maskConstants[SHADOW_MASK_FLOATS] = {};
    bool maskValid = false;

    GpuRef<GpuBuffer> casterBuffer, maskBuffer, boneBuffer, instanceBuffer;
    GpuRef<GpuRasterizerState> rasterizer;
    GpuRef<GpuDepthStencilState> depthStencil;
    GpuRef<GpuSamplerState> comparisonSampler, wrapSampler;

    // Capture storage (made with the resources).
    std::unique_ptr<ShadowCaster[]> casters;
    uint32_t casterCount = 0;
    std::unique_ptr<float[]> treeBlocks; // SHADOW_TREE_BLOCKS × SHADOW_TREE_FLOAT4 float4
    uint32_t treeCount = 0;
    std::unique_ptr<float[]> boneStore; // SHADOW_BONE_FLOAT4 float4
    uint32_t boneFill = 0;              // in float4
    uint32_t ringFrame = 0, ringStart = 0, ringEnd = 0;
    RetainedShadowBuffer retained[SHADOW_RETAINED_BUFFERS];
    uint32_t retainedTaken = 0;
    uint32_t dropsLogged = 0;
    uint32_t drawTopology = 0; // of the draw being recorded
};

// The shadow frame after this one; 0 is skipped on wrap-around.
inline uint32_t Next_Shadow_Frame_Id(uint32_t frameId)
{
    return frameId == 0xFFFFFFFFu ? 1u : frameId + 1;
}

// ---- light-projection arithmetic ----

// A 16-float matrix seen as the rows the base library's matrix helpers take.
inline const float (&Shadow_Rows(const float m[16]))[4][4]
{
    return *reinterpret_cast<const float(*)[4][4]>(m);
}
inline float (&Shadow_Rows(float m[16]))[4][4]
{
    return *reinterpret_cast<float(*)[4][4]>(m);
}

// The light's axes: f = −direction / |direction|, right and up from the auxiliary axis (0, 1, 0)
// when |f.z| > 0.99, else (0, 0, 1). False for a degenerate direction or a sun lower than
// direction.z / |direction| = 0.08 above the horizon.
struct ShadowAxes {
    float right[3], up[3], forward[3];
};
bool Shadow_Light_Axes(const float direction[3], ShadowAxes* axes);

// The light-space box of what the camera sees of the height slab minHeight − 5 .. maxHeight + 60,
// along the first fraction t of each border ray. inverseViewProjection maps clip space to world
// space. False unless more than two points were taken.
struct ShadowBox {
    float min[3], max[3];
};
bool Shadow_Frustum_Bounds(const float inverseViewProjection[16], const ShadowAxes& axes, float minHeight,
                           float maxHeight, float t, ShadowBox* box);

// The edge of the map's square for a box extent: padded by 4 % and 8 units and raised to the next
// eighth of an octave.
float Shadow_Map_Extent(float extent);

// The square's corner snapped to whole texels.
float Shadow_Snap(float centre, float size, float texelWorld);

// Column x becomes scale × column x + offsetX × column w, column y likewise.
void Apply_Cascade_Transform(const float in[16], float scale, float offsetX, float offsetY, float out[16]);

// The map size the settings ask for, clamped to 512..8192.
uint32_t Shadow_Map_Size(int32_t setting);
