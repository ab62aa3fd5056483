/*
 * Packs line colours, sets the device state for lines, and hands an indexed triangle list to the
 * device or the sorting renderer. Draw_Line_Triangles sets no material, shader, texture or
 * transform itself, so its callers run Apply_Line_State and set their transforms first.
 * Pack_Line_Colour gives the colour word that the vertices carry.
 */
#include "Renderer/YY3D2/Common/renderdevice/LineDrawing.h"

#include <algorithm>
#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

uint32_t Pack_Line_Colour(const Vector4& colour)
{
    // Truncation turns 0.5 into 127, so X 1, Y 0.5, Z 0 and W 1 pack to 0xFFFF7F00.
    auto byte = [](float value) { return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    return byte(colour.W) << 24 | byte(colour.X) << 16 | byte(colour.Y) << 8 | byte(colour.Z);
}

void Apply_Line_State(const ShaderClass& shader, TextureClass* texture)
{
    VertexMaterialClass* preset = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    RenderDevice::Set_Material(preset);
    // Get_Preset hands over a reference, which is given back once the material is set.
    if (preset != nullptr)
        preset->Release_Ref();
    RenderDevice::Set_Shader(shader);
    RenderDevice::Set_Engine_Texture(0, texture);
}

bool Draw_Line_Triangles(const LineVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                         uint32_t triangleCount, bool sorted, const SphereClass& sphere)
{
    if (vertexCount == 0 || triangleCount == 0)
        return true;
    const uint32_t type = sorted ? BUFFER_TYPE_DYNAMIC_SORTING : BUFFER_TYPE_DYNAMIC_DEVICE;
    DynamicVBAccessClass vertexRange(type, DYNAMIC_FVF_TYPE, vertexCount);
    if (!vertexRange.Is_Valid())
        return false;
    {
        // The block ends the lock's life before the range is bound for drawing.
        DynamicVBLockClass lock(&vertexRange);
        uint8_t* out = lock.Get_Formatted_Vertex_Array();
        if (out == nullptr)
            return false;
        const FVFInfoClass& format = vertexRange.FVF_Info();
        const uint32_t stride = format.Get_FVF_Size();
        for (uint32_t i = 0; i < vertexCount; ++i, out += stride) {
            // Zeroes whatever the device format holds beyond the three fields copied below.
            std::memset(out, 0, stride);
            std::memcpy(out + format.Get_Location_Offset(), &vertices[i].position, 12);
            std::memcpy(out + format.Get_Diffuse_Offset(), &vertices[i].colour, 4);
            // Eight bytes from u take in v as well, so the two must stay adjacent in LineVertex.
            std::memcpy(out + format.Get_Tex_Offset(0), &vertices[i].u, 8);
        }
    }
    DynamicIBAccessClass indexRange(type, 3 * triangleCount);
    if (!indexRange.Is_Valid())
        return false;
    {
        DynamicIBLockClass lock(&indexRange);
        uint16_t* out = lock.Get_Index_Array();
        if (out == nullptr)
            return false;
        std::memcpy(out, indices, size_t(3) * triangleCount * sizeof(uint16_t));
    }
    RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
    // Both counts are narrowed to 16 bits, so a larger set has to be split by the caller.
    if (sorted)
        SortingRendererClass::Insert_Triangles(sphere, 0, uint16_t(triangleCount), 0, uint16_t(vertexCount));
    else
        RenderDevice::Draw_Triangles(0, uint16_t(triangleCount), 0, uint16_t(vertexCount));
    return true;
}
