/*
 * Asks the callback for each texel's colour, row by row, and copies it into the locked level 0. A
 * missing surface or failed lock is recorded as a test failure, and the texture still comes back,
 * unfilled.
 */
#pragma once
// For GPU tests: a one-level A8R8G8B8 texture made in code, point-sampled, clamped or wrapped, whose
// texel (x, y) is the given colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

namespace GpuTest {

inline TextureClass* Make_Code_Texture(uint32_t width, uint32_t height, bool clamp,
                                       const std::function<uint32_t(uint32_t x, uint32_t y)>& texel)
{
    auto* texture = new TextureClass(width, height, YY3D_FORMAT_A8R8G8B8, 1, TextureClass::POOL_MANAGED, false, false);
    TextureFilterSettingsClass& filter = texture->Get_Filter();
    filter.MinFilter = 0;
    filter.MagFilter = 0;
    filter.MipFilter = 0;
    filter.UAddressMode = filter.VAddressMode = clamp ? 1 : 0;
    SurfaceClass* surface = texture->Get_Surface_Level(0);
    EXPECT_NE(surface, nullptr);
    // EXPECT_NE records the failure but runs on, so the null case needs its own exit.
    if (surface == nullptr)
        return texture;
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(surface->Lock(&pitch));
    EXPECT_NE(bits, nullptr);
    if (bits != nullptr) {
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t value = texel(x, y);
                // Rows start pitch bytes apart, which can be more than width * 4: with a pitch of
                // 256, texel (3, 2) goes to byte 2 * 256 + 3 * 4 = 524.
                std::memcpy(bits + size_t(y) * size_t(pitch) + size_t(x) * 4, &value, 4);
            }
        }
        surface->Unlock();
    }
    // Only the surface reference is dropped here; the texture's passes to the caller.
    surface->Release_Ref();
    return texture;
}

} // namespace GpuTest
