#pragma once
// The terrain passes' state inside the render core's record: the surface layers (detail, rock,
// relief) with the detail table and the height field they read, the terrain-light block and the
// tessellation resources. Zero when the render core is bound.

#include <cstdint>
#include <vector>

#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"

struct CoreVertexShader;
struct CorePixelShader;

// Constant blocks (bytes) and their words.
inline constexpr uint32_t TERRAIN_DETAIL_CONSTANT_BYTES = 4192; // 24 header words, 1024 class words
inline constexpr uint32_t TERRAIN_ROCK_CONSTANT_BYTES = 4208;   // 28 header floats, 1024 colours
inline constexpr uint32_t TERRAIN_RELIEF_CONSTANT_BYTES = 64;
inline constexpr uint32_t TERRAIN_LIGHT_CONSTANT_BYTES = 2464;
inline constexpr uint32_t TESSELLATION_CONSTANT_BYTES = 4224; // 32 header floats, 256 class entries
inline constexpr uint32_t TERRAIN_DETAIL_HEADER_WORDS = 24;
inline constexpr uint32_t TERRAIN_ROCK_HEADER_WORDS = 28;
inline constexpr uint32_t TESSELLATION_HEADER_FLOATS = 32;
// A side of the height field or class image above this is refused.
inline constexpr uint32_t TERRAIN_MAX_SIDE = 16384;
inline constexpr uint32_t TESSELLATION_QUERIES = 32;
inline constexpr uint32_t TESSELLATION_VERTEX_KEYS = 256;

// The blocks as the shaders declare them (terrain.ps, ffp.vs, terraintess.*).
struct TerrainDetailConstants {
    float detailHeader[6][4];
    uint32_t detailClasses[256][4];
};
struct TerrainRockConstants {
    float rock[7][4];
    uint32_t rockColours[256][4];
};
struct TerrainReliefConstants {
    float relief[4][4];
};
struct TerrainLightConstants {
    float terrainLight[154][4];
};
struct TessellationConstants {
    float tessHeader[8][4];
    float tessClasses[256][4];
};
static_assert(sizeof(TerrainDetailConstants) == TERRAIN_DETAIL_CONSTANT_BYTES);
static_assert(sizeof(TerrainRockConstants) == TERRAIN_ROCK_CONSTANT_BYTES);
static_assert(sizeof(TerrainReliefConstants) == TERRAIN_RELIEF_CONSTANT_BYTES);
static_assert(sizeof(TerrainLightConstants) == TERRAIN_LIGHT_CONSTANT_BYTES);
static_assert(sizeof(TessellationConstants) == TESSELLATION_CONSTANT_BYTES);

// Shader slots of the layers.
inline constexpr uint32_t TERRAIN_DETAIL_CONSTANT_SLOT = 6;
inline constexpr uint32_t TERRAIN_ROCK_CONSTANT_SLOT = 7;
inline constexpr uint32_t TERRAIN_LIGHT_CONSTANT_SLOT = 8; // vertex and pixel stage
inline constexpr uint32_t TERRAIN_RELIEF_CONSTANT_SLOT = 12;
inline constexpr uint32_t TESSELLATION_CONSTANT_SLOT = 13;   // hull and domain stage
inline constexpr uint32_t TERRAIN_HEIGHT_RESOURCE_SLOT = 11; // pixel and vertex stage

// The pixel-shader variants a terrain shader's record owns (its derived slots): DETAIL at 0, ROCK at
// 1 + detail, NORMAL at 3 + detail + 2 × rock, LIGHT at 7 + detail + 2 × rock + 4 × normal.
inline constexpr uint32_t TERRAIN_VARIANT_DETAIL = 0;
inline constexpr uint32_t TERRAIN_VARIANT_ROCK = 1;
inline constexpr uint32_t TERRAIN_VARIANT_NORMAL = 3;
inline constexpr uint32_t TERRAIN_VARIANT_LIGHT = 7;
inline constexpr uint32_t TERRAIN_VARIANTS = 15;

// "texturen" of the statistics: before a load, after a failed one, loaded.
inline constexpr int32_t TERRAIN_TEXTURES_UNTRIED = -1;
inline constexpr int32_t TERRAIN_TEXTURES_FAILED = 0;
inline constexpr int32_t TERRAIN_TEXTURES_LOADED = 1;

// A texture made from a file or from CPU data, with its shader view.
struct TerrainTexture {
    GpuRef<GpuTexture2D> texture;
    GpuRef<GpuShaderResourceView> view;
    void Reset()
    {
        view.Reset();
        texture.Reset();
    }
};

// A sampler remade when the anisotropy or the bias it was made with change.
struct LayerSampler {
    GpuRef<GpuSamplerState> sampler;
    uint32_t anisotropy = 0;
    float bias = 0.0f;
};

enum TessellationQueryState : uint8_t { TESS_QUERY_FREE = 0, TESS_QUERY_RUNNING = 1, TESS_QUERY_ENDED = 2 };

struct TerrainPassState {
    // ---- surface shading ----
    bool terrainPass = false;
    bool passTimed = false;
    uint32_t passTimedFrame = 0;
    bool passTimedOnce = false; // passTimedFrame holds a frame

    // Detail table.
    bool gridValid = false;
    float atlasWidth = 0, atlasHeight = 0, inversePitch = 0, inverseTileSize = 0;
    int32_t columns = 0, rows = 0;
    uint32_t classWords[TERRAIN_DETAIL_CELLS] = {};
    uint32_t averageColours[TERRAIN_DETAIL_CELLS] = {};
    uint32_t classCount = 0;
    uint32_t snowCount = 0;
    float snowColour[3] = {};

    // Height field.
    std::vector<uint8_t> heights;
    uint32_t heightWidth = 0, heightHeight = 0, heightBorder = 0;
    float cellSize = 0, heightScale = 0, lowestHeight = 0;
    TerrainTexture heightTexture;
    bool rebuildHeight = false;

    // Detail layer.
    TerrainTexture detailA, detailB;
    LayerSampler detailSampler;
    GpuRef<GpuBuffer> detailBuffer;
    uint32_t detailConstants[TERRAIN_DETAIL_CONSTANT_BYTES / 4] = {};
    bool detailDirty = false, detailLoaded = false, detailFailed = false;

    // Rock layer.
    TerrainTexture rockCoarse, rockFine;
    LayerSampler rockSampler;
    GpuRef<GpuSamplerState> clampSampler;
    GpuRef<GpuBuffer> rockBuffer;
    float rockConstants[TERRAIN_ROCK_CONSTANT_BYTES / 4] = {};
    bool rockDirty = false, rockLoaded = false, rockFailed = false;

    // Relief layer.
    const TerrainTextureRecord* reliefRecord = nullptr;
    GpuRef<GpuShaderResourceView> reliefView;
    GpuRef<GpuBuffer> reliefBuffer;
    float reliefConstants[TERRAIN_RELIEF_CONSTANT_BYTES / 4] = {};
    bool reliefDirty = false, reliefFailed = false;

    // The layers chosen for the draw being prepared.
    bool drawDetail = false, drawRock = false, drawRelief = false, drawLight = false;
    // Stage 3 of the fixed-function block carries the world position (the rock, relief and light
    // layers read it there); the block is rebuilt when this changes.
    bool worldOnStage3 = false;

    // ---- terrain lights ----
    // The per-view block's terrain rows: ambient, three (direction, in use), three (colour, 0).
    float terrainLighting[28] = {};
    static_assert(sizeof terrainLighting == 112, "the per-view block's seven terrain rows");
    float lightBlock[TERRAIN_LIGHT_CONSTANT_BYTES / 4] = {};
    GpuRef<GpuBuffer> lightBuffer;
    bool lightDirty = false;
    bool lightsEnabled = false;
    uint32_t mostLights = 0;
    // What the vertex stage has at slots 8 and 11 (not retained), so only changes are sent.
    const void* vertexBlockBound = nullptr;
    bool lightBlockOnVertex = false; // the light block may be at vertex slot 8 now
    const void* vertexHeightBound = nullptr;

    // ---- tessellation ----
    bool tessOn = false;
    const TerrainTextureRecord* classRecord = nullptr;
    GpuRef<GpuShaderResourceView> classView;
    float scaleU = 0, scaleV = 0;
    std::vector<uint8_t> classHeights; // RGBA8
    std::vector<uint8_t> mask;
    uint32_t classWidth = 0, classHeight = 0;
    TerrainTexture classHeightTexture, maskTexture;
    bool anyDisplacement = false;
    GpuRef<GpuHullShader> hullShader;
    GpuRef<GpuDomainShader> domainShader;
    CorePixelShader* probeShader = nullptr; // owned
    bool resourcesMade = false;
    CoreVertexShader* vertexVariants[TESSELLATION_VERTEX_KEYS] = {}; // owned
    uint64_t vertexFailed = 0;                                       // by key modulo 64
    GpuRef<GpuBuffer> tessBuffer;
    float tessConstants[TESSELLATION_CONSTANT_BYTES / 4] = {};
    bool tessDirty = false;
    GpuRef<GpuSamplerState> tessClamp, tessWrap;
    bool stagesBound = false, drawnThisFrame = false;
    float rockDisplacement = 0;
    bool tessFailed = false;
    GpuRef<GpuQuery> queries[TESSELLATION_QUERIES];
    uint8_t queryState[TESSELLATION_QUERIES] = {};
    int32_t runningQuery = -1;
    bool drawTessellated = false; // the draw being prepared
};
