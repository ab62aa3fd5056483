#pragma once
// The records the terrain renderer hands the render core: the detail table of its texture atlas
// (slot 118), the lighting of the scene for the terrain (slots 121, 131), its point and dynamic lights
// (slots 129, 131), the texture records of its relief and class atlases (slots 122, 126) and the
// tessellation class set (slot 126). Layouts are fixed: the sizes are checked below.

#include <cstddef>
#include <cstdint>

struct CoreTexture;

inline constexpr uint32_t TERRAIN_DETAIL_CELLS = 1024;
inline constexpr uint32_t TERRAIN_DETAIL_SNOW_CLASS = 7;
inline constexpr uint32_t TERRAIN_DYNAMIC_LIGHTS = 20;
inline constexpr uint32_t TERRAIN_DIRECTIONAL_LIGHTS = 3;
inline constexpr uint32_t TERRAIN_POINT_LIGHTS = 16;
inline constexpr uint32_t TESSELLATION_CLASSES = 256;

// Slot 118: the atlas of terrain tiles and one class word and average colour per atlas cell.
struct TerrainDetailTable {
    float atlasWidth;  // texels (2048)
    float atlasHeight; // texels
    float tilePitch;   // texels per tile with its border (72)
    float tileSize;    // texels per tile (64)
    int32_t columns;
    int32_t rows;
    // Row-major (row × columns + column). Low byte: detail class (0 none, 7 snow); bits 8-13 and 16-21:
    // the tile's x and y in the atlas modulo 64.
    uint32_t classWords[TERRAIN_DETAIL_CELLS];
    uint32_t averageColours[TERRAIN_DETAIL_CELLS]; // 0xAARRGGBB; alpha 0xFF for a cell with a tile
};
static_assert(sizeof(TerrainDetailTable) == 8216, "2054 words");

// One light of the terrain: a light object of the map (slot 131) or a dynamic light (slot 129).
struct TerrainLightRecord {
    float position[3];    // or, for a directional light, its unit direction negated
    float directional;    // 1 for a directional light, else 0
    float attenuation[2]; // start and end distance
    float colour1[3];
    float colour2[3];
};
static_assert(sizeof(TerrainLightRecord) == 48, "12 floats");

// The scene's lighting of the terrain. Slot 121 reads the global part (the first 88 bytes); slot 131
// reads the whole set.
struct TerrainLightSet {
    float ambient[3];
    float directions[TERRAIN_DIRECTIONAL_LIGHTS][3]; // negated, as the terrain renderer passes them
    float colours[TERRAIN_DIRECTIONAL_LIGHTS][3];
    int32_t directionalCount; // at most 3 are used
    int32_t pointCount;       // at most 16 are used
    TerrainLightRecord points[TERRAIN_POINT_LIGHTS];
};
static_assert(sizeof(TerrainLightSet) == 88 + 4 + 16 * 48, "the global part is 88 bytes");

// A texture the terrain renderer made and hands over by its record (relief atlas, class atlas). The
// render core keeps the record's address to recognise it again and one reference on its shader view.
struct TerrainTextureRecord {
    CoreTexture* texture = nullptr;
};

// Slot 126: the class height atlas and, per class, where its height tiles lie.
struct TessellationClassSet {
    const TerrainTextureRecord* texture; // the class height atlas
    float scaleU;                        // 1/64
    float scaleV;                        // 32 / atlas height
    uint32_t classCount;                 // at most 256 are used
    // u start, v start, size (counts only above 0), 1 when the class has height tiles.
    float classes[TESSELLATION_CLASSES][4];
    const uint8_t* heights; // width × height texels of RGBA8, or null
    int32_t width;
    int32_t height;
};
static_assert(sizeof(TessellationClassSet) == 4136, "4136 bytes");

// One corner of a terrain cell in the terrain's static block buffers (vertex format 0x242: position,
// diffuse, two coordinate pairs).
struct TerrainVertex {
    float x, y, z;    // world units
    uint32_t diffuse; // ARGB: alpha is the second layer's blend weight
    float u1, v1;     // base tile in the terrain atlas
    float u2, v2;     // blend tile
};
inline constexpr uint32_t TERRAIN_VERTEX_FORMAT = 0x242;
static_assert(sizeof(TerrainVertex) == 32, "32 bytes");

// One corner of a cell of the third texture layer (vertex format 0x252: position, normal, diffuse,
// two coordinate pairs).
struct ThreeWayBlendVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u1, v1;
    float u2, v2;
};
inline constexpr uint32_t THREE_WAY_BLEND_VERTEX_FORMAT = 0x252;
static_assert(sizeof(ThreeWayBlendVertex) == 44, "44 bytes");

// The global part of TerrainLightSet that slot 121 reads, and the point light record.
static_assert(offsetof(TerrainLightSet, ambient) == 0 && offsetof(TerrainLightSet, directions) == 12 &&
                  offsetof(TerrainLightSet, colours) == 48 && offsetof(TerrainLightSet, directionalCount) == 84 &&
                  offsetof(TerrainLightSet, pointCount) == 88 && offsetof(TerrainLightSet, points) == 92,
              "light set layout");
static_assert(offsetof(TerrainLightRecord, directional) == 12 && offsetof(TerrainLightRecord, attenuation) == 16 &&
                  offsetof(TerrainLightRecord, colour1) == 24 && offsetof(TerrainLightRecord, colour2) == 36,
              "point light layout");
