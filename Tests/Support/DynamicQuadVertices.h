#pragma once
// The four corners of a quad written into a locked range of the dynamic vertex format: position
// (x, y, 0), the diffuse colour and texture coordinates of stage 0; the rest of each vertex zeroed.
// Draw_Dynamic_Quad draws such a quad through the render device's dynamic buffers.
#include <cstdint>
#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

namespace GpuTest {

// corners: x, y, u, v of each corner.
inline void Write_Quad_Vertices(uint8_t* out, const FVFInfoClass& format, const float (&corners)[4][4], uint32_t colour)
{
    const uint32_t stride = format.Get_FVF_Size();
    for (const auto& corner : corners) {
        std::memset(out, 0, stride);
        const float position[3] = {corner[0], corner[1], 0.0f};
        std::memcpy(out + format.Get_Location_Offset(), position, sizeof position);
        std::memcpy(out + format.Get_Diffuse_Offset(), &colour, 4);
        std::memcpy(out + format.Get_Tex_Offset(0), &corner[2], 8);
        out += stride;
    }
}

// Two triangles over the corners (x, y, u, v each; wound front-facing as the 2D renderer winds its
// quads) in the dynamic buffers, drawn with the device's current state. False when a buffer could not
// be locked (nothing drawn).
inline bool Draw_Dynamic_Quad(const float (&corners)[4][4], uint32_t colour)
{
    DynamicVBAccessClass vertices(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 4);
    {
        DynamicVBLockClass lock(&vertices);
        uint8_t* out = lock.Get_Formatted_Vertex_Array();
        if (out == nullptr)
            return false;
        Write_Quad_Vertices(out, vertices.FVF_Info(), corners, colour);
    }
    DynamicIBAccessClass indices(BUFFER_TYPE_DYNAMIC_DEVICE, 6);
    {
        DynamicIBLockClass lock(&indices);
        uint16_t* out = lock.Get_Index_Array();
        if (out == nullptr)
            return false;
        const uint16_t quad[6] = {0, 3, 1, 1, 3, 2};
        std::memcpy(out, quad, sizeof quad);
    }
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertices);
    RenderDevice::Set_Dynamic_Index_Buffer(indices, 0);
    RenderDevice::Draw_Triangles(0, 2, 0, 4);
    return true;
}

} // namespace GpuTest
