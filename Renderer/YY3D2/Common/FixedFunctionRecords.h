#pragma once
// The fixed-function records that cross the renderer interface: lights (slot 39), materials
// (slot 38) and vertex declaration elements (slot 54). Plain data in the device numbering.

#include <cstdint>

struct YY3DColourValue {
    float r;
    float g;
    float b;
    float a;
};

struct YY3DVector {
    float x;
    float y;
    float z;
};

inline constexpr uint32_t YY3D_LIGHT_POINT = 1;
inline constexpr uint32_t YY3D_LIGHT_SPOT = 2;
inline constexpr uint32_t YY3D_LIGHT_DIRECTIONAL = 3;

struct YY3DLight {
    uint32_t type;
    YY3DColourValue diffuse;
    YY3DColourValue specular;
    YY3DColourValue ambient;
    YY3DVector position;
    YY3DVector direction;
    float range;
    float falloff;
    float attenuation0;
    float attenuation1;
    float attenuation2;
    float theta;
    float phi;
};
static_assert(sizeof(YY3DLight) == 104);

struct YY3DMaterial {
    YY3DColourValue diffuse;
    YY3DColourValue ambient;
    YY3DColourValue specular;
    YY3DColourValue emissive;
    float power;
};

// Element types and usages of vertex declarations.
inline constexpr uint8_t YY3D_DECLTYPE_FLOAT1 = 0;
inline constexpr uint8_t YY3D_DECLTYPE_FLOAT2 = 1;
inline constexpr uint8_t YY3D_DECLTYPE_FLOAT3 = 2;
inline constexpr uint8_t YY3D_DECLTYPE_FLOAT4 = 3;
inline constexpr uint8_t YY3D_DECLTYPE_COLOUR = 4;
inline constexpr uint8_t YY3D_DECLTYPE_UBYTE4 = 5;
inline constexpr uint8_t YY3D_DECLTYPE_UNUSED = 17;

inline constexpr uint8_t YY3D_DECLUSAGE_POSITION = 0;
inline constexpr uint8_t YY3D_DECLUSAGE_BLENDWEIGHT = 1;
inline constexpr uint8_t YY3D_DECLUSAGE_BLENDINDICES = 2;
inline constexpr uint8_t YY3D_DECLUSAGE_NORMAL = 3;
inline constexpr uint8_t YY3D_DECLUSAGE_PSIZE = 4;
inline constexpr uint8_t YY3D_DECLUSAGE_TEXCOORD = 5;
inline constexpr uint8_t YY3D_DECLUSAGE_POSITIONT = 9;
inline constexpr uint8_t YY3D_DECLUSAGE_COLOUR = 10;

// One element of a vertex declaration; a list ends with stream 0xFF and type UNUSED.
struct YY3DVertexElement {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
