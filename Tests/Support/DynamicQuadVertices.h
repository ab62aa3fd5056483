#pragma once
// The four corners of a quad written into a locked range of the dynamic vertex format: position
// (x, y, 0), the diffuse colour and texture coordinates of stage 0; the rest of each vertex zeroed.
#include <cstdint>
#include <cstring>

#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"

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

} // namespace GpuTest
