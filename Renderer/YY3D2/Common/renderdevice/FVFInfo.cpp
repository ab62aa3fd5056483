/*
 * Reads a vertex format code in two ways: FVFInfoClass sums field sizes into byte offsets, and
 * Build_Vertex_Declaration lists the fields as typed elements. Both go through position, normal,
 * point size, diffuse, specular and texture sets in that order, so a change of order or size
 * belongs in both. The bit helpers and the texture size table are shared, while position sizes are
 * written out in each.
 */
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"

namespace {

constexpr uint32_t POSITION_KIND_MASK = 0x400E;
constexpr uint32_t LAST_BETA_UBYTE4 = 0x1000;
constexpr uint32_t LAST_BETA_COLOUR = 0x8000;

uint32_t Texture_Set_Count(uint32_t code)
{
    return (code >> 8) & 0xF;
}

uint32_t Texture_Size_Code(uint32_t code, uint32_t set)
{
    return (code >> (16 + 2 * set)) & 3;
}

// Bytes of a texture set by its size code.
uint32_t Texture_Set_Size(uint32_t sizeCode)
{
    static constexpr uint32_t sizes[4] = {8, 12, 16, 4};
    return sizes[sizeCode];
}

uint32_t Position_Size(uint32_t kind)
{
    switch (kind) {
    case 0x2: return 12;
    case 0x4:
    case 0x6:
    case 0x4002: return 16;
    case 0x8: return 20;
    case 0xA: return 24;
    case 0xC: return 28;
    case 0xE: return 32;
    default: return 0;
    }
}

} // namespace

FVFInfoClass::FVFInfoClass(uint32_t code, uint32_t stride) : code(code)
{
    if (code == 0) {
        vertexSize = stride;
        return;
    }
    const uint32_t kind = code & POSITION_KIND_MASK;
    uint32_t offset = Position_Size(kind);
    blendOffset = kind == 0x4 ? 0 : 12;
    // Offsets are recorded whether or not the field is present; an absent field gets the offset of
    // what follows, so callers must test the code's bits first. For 0x252: normal 12, diffuse 24,
    // specular 28 (absent), texture sets 28 and 36, vertex size 44.
    normalOffset = offset;
    if (code & FVF_NORMAL)
        offset += 12;
    if (code & FVF_PSIZE)
        offset += 4;
    diffuseOffset = offset;
    if (code & FVF_DIFFUSE)
        offset += 4;
    specularOffset = offset;
    if (code & FVF_SPECULAR)
        offset += 4;
    const uint32_t sets = Texture_Set_Count(code);
    // All eight entries are filled; those past the set count hold the end of the last field, 44
    // for 0x252.
    for (uint32_t set = 0; set < 8; ++set) {
        textureOffsets[set] = offset;
        if (set < sets)
            offset += Texture_Set_Size(Texture_Size_Code(code, set));
    }
    vertexSize = stride != 0 ? stride : offset;
}

uint32_t Build_Vertex_Declaration(uint32_t code, YY3DVertexElement* elements, uint32_t capacity)
{
    uint32_t count = 0;
    uint16_t offset = 0;
    auto add = [&](uint8_t type, uint8_t usage, uint8_t usageIndex, uint16_t size) {
        // One slot stays reserved for the end marker. A refused element moves neither count nor
        // offset, so later ones are refused too and the list is cut at its end, without gaps.
        if (count + 1 >= capacity)
            return;
        elements[count++] = YY3DVertexElement{0, offset, type, 0, usage, usageIndex};
        offset = static_cast<uint16_t>(offset + size);
    };

    const uint32_t kind = code & POSITION_KIND_MASK;
    if (kind == 0x2) {
        add(YY3D_DECLTYPE_FLOAT3, YY3D_DECLUSAGE_POSITION, 0, 12);
    } else if (kind == 0x4) {
        add(YY3D_DECLTYPE_FLOAT4, YY3D_DECLUSAGE_POSITIONT, 0, 16);
    } else if (kind == 0x4002) {
        add(YY3D_DECLTYPE_FLOAT4, YY3D_DECLUSAGE_POSITION, 0, 16);
    } else if (kind >= 0x6 && kind <= 0xE) {
        add(YY3D_DECLTYPE_FLOAT3, YY3D_DECLUSAGE_POSITION, 0, 12);
        const bool packedIndices = (code & (LAST_BETA_UBYTE4 | LAST_BETA_COLOUR)) != 0;
        // Packed indices take the place of the last weight. Kind 0xA gives (10 - 5) / 2 + 1 = 3
        // weights, or 2 weights and one 4-byte index element; both fill 12 bytes.
        const uint32_t weights = (kind - 5) / 2 + (packedIndices ? 0 : 1);
        // Using weights - 1 as the type relies on the one- to four-float types being numbered 0 to
        // 3.
        if (weights >= 1 && weights <= 4)
            add(static_cast<uint8_t>(weights - 1), YY3D_DECLUSAGE_BLENDWEIGHT, 0, static_cast<uint16_t>(4 * weights));
        else if (weights == 5)
            add(YY3D_DECLTYPE_FLOAT4, YY3D_DECLUSAGE_BLENDWEIGHT, 0, 16);
        if (code & LAST_BETA_UBYTE4)
            add(YY3D_DECLTYPE_UBYTE4, YY3D_DECLUSAGE_BLENDINDICES, 0, 4);
        else if (code & LAST_BETA_COLOUR)
            add(YY3D_DECLTYPE_COLOUR, YY3D_DECLUSAGE_BLENDINDICES, 0, 4);
    }
    if (code & FVF_NORMAL)
        add(YY3D_DECLTYPE_FLOAT3, YY3D_DECLUSAGE_NORMAL, 0, 12);
    if (code & FVF_PSIZE)
        add(YY3D_DECLTYPE_FLOAT1, YY3D_DECLUSAGE_PSIZE, 0, 4);
    if (code & FVF_DIFFUSE)
        add(YY3D_DECLTYPE_COLOUR, YY3D_DECLUSAGE_COLOUR, 0, 4);
    // Specular shares the colour usage with diffuse; usage index 1 tells them apart.
    if (code & FVF_SPECULAR)
        add(YY3D_DECLTYPE_COLOUR, YY3D_DECLUSAGE_COLOUR, 1, 4);
    const uint32_t sets = Texture_Set_Count(code);
    for (uint32_t set = 0; set < sets; ++set) {
        static constexpr uint8_t types[4] = {YY3D_DECLTYPE_FLOAT2, YY3D_DECLTYPE_FLOAT3, YY3D_DECLTYPE_FLOAT4,
                                             YY3D_DECLTYPE_FLOAT1};
        const uint32_t sizeCode = Texture_Size_Code(code, set);
        add(types[sizeCode], YY3D_DECLUSAGE_TEXCOORD, static_cast<uint8_t>(set),
            static_cast<uint16_t>(Texture_Set_Size(sizeCode)));
    }
    if (count < capacity)
        elements[count] = YY3DVertexElement{0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0};
    return count;
}
