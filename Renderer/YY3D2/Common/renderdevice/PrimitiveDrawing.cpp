/*
 * Draws small indexed triangle lists through the shared dynamic buffers. Colours are packed and
 * the shader is tested for sorting ahead of the draw, which takes that answer as a flag. The draw
 * fills a vertex range, then an index range, and binds both before it submits. The one flag picks
 * the buffer kind and the way of submission, so the two always match within a call.
 */
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveDrawing.h"

#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

uint32_t Pack_Primitive_Colour(float red, float green, float blue, float alpha)
{
    // The cast through int32_t gives negative values a defined conversion, and the mask keeps each
    // component inside its own byte: 0.5 gives 127 (0x7F), while 1.5 gives 382 and wraps to 126.
    auto byte = [](float value) { return uint32_t(int32_t(255.0f * value)) & 0xFFu; };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

bool Is_Sorted_Primitive(const ShaderClass& shader)
{
    return shader.Get_Dst_Blend_Func() != 0 && !shader.Get_Alpha_Test();
}

bool Draw_Primitive_Triangles(const PrimitiveVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                              uint32_t triangleCount, bool normals, bool textured, bool sorted,
                              const SphereClass& sphere)
{
    // An empty draw counts as success and takes no range.
    if (vertexCount == 0 || triangleCount == 0)
        return true;
    const uint32_t type = sorted ? BUFFER_TYPE_DYNAMIC_SORTING : BUFFER_TYPE_DYNAMIC_DEVICE;
    DynamicVBAccessClass vertexRange(type, DYNAMIC_FVF_TYPE, vertexCount);
    if (!vertexRange.Is_Valid())
        return false;
    {
        // The lock lives only for this block, so it is gone before the range is bound.
        DynamicVBLockClass lock(&vertexRange);
        uint8_t* out = lock.Get_Formatted_Vertex_Array();
        if (out == nullptr)
            return false;
        const FVFInfoClass& format = vertexRange.FVF_Info();
        const uint32_t stride = format.Get_FVF_Size();
        for (uint32_t i = 0; i < vertexCount; ++i, out += stride) {
            std::memset(out, 0, stride);
            std::memcpy(out + format.Get_Location_Offset(), &vertices[i].position, 12);
            if (normals)
                std::memcpy(out + format.Get_Normal_Offset(), &vertices[i].normal, 12);
            std::memcpy(out + format.Get_Diffuse_Offset(), &vertices[i].colour, 4);
            if (textured)
                std::memcpy(out + format.Get_Tex_Offset(0), &vertices[i].uv, 8);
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
    // Both counts are narrowed to 16 bits here, so neither may exceed 65535.
    if (sorted)
        SortingRendererClass::Insert_Triangles(sphere, 0, uint16_t(triangleCount), 0, uint16_t(vertexCount));
    else
        RenderDevice::Draw_Triangles(0, uint16_t(triangleCount), 0, uint16_t(vertexCount));
    return true;
}
