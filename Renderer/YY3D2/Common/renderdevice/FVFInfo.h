#pragma once
// Flexible vertex formats: the layout of a format code (FVFInfoClass) and its vertex declaration
// (Build_Vertex_Declaration).
//
// Format code bits: position kind = code & 0x400E (0x2 position, 0x4 transformed position, 0x6 to
// 0xE position with 1 to 5 blend weights, 0x4002 position with w); 0x10 normal; 0x20 point size;
// 0x40 diffuse; 0x80 specular; bits 8-11 the number of texture sets; bits 16 + 2i and 17 + 2i the
// size code of set i (0 = 2 floats, 1 = 3, 2 = 4, 3 = 1); 0x1000 / 0x8000 the last blend weight
// holds four byte indices / a colour of indices.

#include <cstdint>

#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"

inline constexpr uint32_t FVF_XYZ = 0x002;
inline constexpr uint32_t FVF_NORMAL = 0x010;
inline constexpr uint32_t FVF_PSIZE = 0x020;
inline constexpr uint32_t FVF_DIFFUSE = 0x040;
inline constexpr uint32_t FVF_SPECULAR = 0x080;
// The format of every dynamic vertex range: position, normal, diffuse, two 2-float sets.
inline constexpr uint32_t DYNAMIC_FVF_TYPE = 0x252;

class FVFInfoClass {
public:
    // With code 0 the vertex size is `stride` and every offset 0; otherwise a non-zero stride
    // overrides the size the code gives.
    explicit FVFInfoClass(uint32_t code, uint32_t stride = 0);
    virtual ~FVFInfoClass() = default;

    uint32_t Get_FVF() const { return code; }
    uint32_t Get_FVF_Size() const { return vertexSize; }
    uint32_t Get_Location_Offset() const { return 0; }
    uint32_t Get_Blend_Offset() const { return blendOffset; }
    uint32_t Get_Normal_Offset() const { return normalOffset; }
    uint32_t Get_Diffuse_Offset() const { return diffuseOffset; }
    uint32_t Get_Specular_Offset() const { return specularOffset; }
    uint32_t Get_Tex_Offset(uint32_t set) const { return set < 8 ? textureOffsets[set] : 0; }

private:
    uint32_t code;
    uint32_t vertexSize = 0;
    uint32_t blendOffset = 0;
    uint32_t normalOffset = 0;
    uint32_t diffuseOffset = 0;
    uint32_t specularOffset = 0;
    uint32_t textureOffsets[8] = {};
};

// Writes the declaration elements of `code` into `elements` while one more still fits before the
// end marker, then the end marker when there is room; answers the number of elements before it.
uint32_t Build_Vertex_Declaration(uint32_t code, YY3DVertexElement* elements, uint32_t capacity);
