#pragma once
// The read-back of a square render-target texture: its top level's texels as B, G, R, A bytes,
// row by row, through a copy into a system-memory image; empty when any step fails.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

namespace GpuTest {

inline std::vector<uint8_t> Read_Target(TextureClass& target, uint32_t size)
{
    CoreSurface* level = nullptr;
    if (RenderDevice::Get_Surface_Level(target.Peek_Device_Texture(), 0, &level) != YY3D_OK || level == nullptr)
        return {};
    CoreSurface* image = nullptr;
    std::vector<uint8_t> texels;
    if (RenderDevice::Create_Image_Surface(size, size, YY3D_FMT_A8R8G8B8, &image) == YY3D_OK && image != nullptr) {
        RenderDevice::Copy_Rects(level, nullptr, 0, image, nullptr);
        YY3DLockedRect locked = {};
        if (RenderDevice::Lock_Surface(image, &locked, nullptr, YY3D_LOCK_READONLY) == YY3D_OK) {
            for (uint32_t y = 0; y < size; ++y) {
                const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch;
                texels.insert(texels.end(), row, row + size_t(size) * 4);
            }
            RenderDevice::Unlock_Surface(image);
        }
        RenderDevice::Release_Surface(image);
    }
    RenderDevice::Release_Surface(level);
    return texels;
}

} // namespace GpuTest
