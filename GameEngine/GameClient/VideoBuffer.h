#pragma once
// VideoBuffer: a texture that a movie's frames are decoded into, and the part of it that holds the
// picture. The picture is `width()` × `height()` pixels in the top-left corner of a texture of
// `textureWidth()` × `textureHeight()` texels (a texture may be larger than the picture).
//
// Main thread.

#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class TextureClass;

class VideoBuffer {
public:
    virtual ~VideoBuffer() = default;

    // The texture the frames are written to; null while none is allocated.
    virtual TextureClass* texture() const = 0;
    // A texture is allocated and may be drawn.
    virtual bool valid() const = 0;

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint32_t textureWidth() const { return m_textureWidth; }
    uint32_t textureHeight() const { return m_textureHeight; }

    // The rectangle (left, top)–(right, bottom), given in fractions 0..1 of the picture, in texture
    // coordinates. All zero while there is no texture size.
    Region2D textureRect(float left, float top, float right, float bottom) const
    {
        if (m_textureWidth == 0 || m_textureHeight == 0)
            return Region2D{};
        const float across = float(m_width) / float(m_textureWidth);
        const float down = float(m_height) / float(m_textureHeight);
        return Region2D{{left * across, top * down}, {right * across, bottom * down}};
    }

protected:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_textureWidth = 0;
    uint32_t m_textureHeight = 0;
};
