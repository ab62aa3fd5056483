#pragma once
// MemoryVideoBuffer: a video buffer whose "texture" is a block of CPU memory, sized by the same rule
// as a device texture with the maximum texture size given at construction. Headless runs and tests
// decode movies into it; it has no TextureClass and cannot be drawn by the device-layer display.
//
// Main thread.

#include "GameEngine/GameClient/VideoBuffer.h"

#include <cstdint>
#include <vector>

class MemoryVideoBuffer final : public VideoBuffer {
public:
    // maxTextureSize: the largest side a texture may have (0: no limit).
    explicit MemoryVideoBuffer(uint32_t type, uint32_t maxTextureSize = 4096)
        : VideoBuffer(type), m_maxTextureSize(maxTextureSize)
    {}

    bool allocate(uint32_t width, uint32_t height) override;
    void free() override;
    void* lock() override;
    void unlock() override { m_locked = false; }
    bool valid() const override { return !m_texels.empty(); }
    TextureClass* texture() const override { return nullptr; }

    bool locked() const { return m_locked; }
    // The whole texture, textureHeight() rows of pitch() bytes (empty while not allocated).
    const std::vector<uint8_t>& texels() const { return m_texels; }

private:
    uint32_t m_maxTextureSize;
    std::vector<uint8_t> m_texels;
    bool m_locked = false;
};
