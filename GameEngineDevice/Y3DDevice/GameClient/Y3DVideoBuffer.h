#pragma once
// Y3DVideoBuffer: a video buffer over a one-level device texture (the render device must be up).
// The texture is sized by VideoBuffer::textureSizeFor within the device's maximum texture size.
//
// Main thread (the render device's thread).

#include "GameEngine/GameClient/VideoBuffer.h"

#include <cstdint>

class SurfaceClass;

class Y3DVideoBuffer final : public VideoBuffer {
public:
    explicit Y3DVideoBuffer(uint32_t type) : VideoBuffer(type) {}
    ~Y3DVideoBuffer() override;

    bool allocate(uint32_t width, uint32_t height) override;
    void free() override;
    void* lock() override;
    void unlock() override;
    bool valid() const override { return m_texture != nullptr; }
    TextureClass* texture() const override { return m_texture; }

    // The buffer type of an engine texture format; TYPE_UNKNOWN for the formats a buffer cannot be.
    static Type typeForTextureFormat(uint32_t engineFormat);
    // The engine texture format of a buffer type; 0 for TYPE_UNKNOWN.
    static uint32_t textureFormatForType(Type type);

private:
    TextureClass* m_texture = nullptr;
    SurfaceClass* m_surface = nullptr; // the level locked at the moment
};
