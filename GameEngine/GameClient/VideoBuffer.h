#pragma once
// VideoBuffer: a texture that a movie's frames are decoded into, and the part of it that holds the
// picture. The picture is `width()` × `height()` pixels in the top-left corner of a texture of
// `textureWidth()` × `textureHeight()` texels (a texture may be larger than the picture, and smaller
// when the device's maximum texture size cuts it).
//
// The buffer's type is its pixel format: TYPE_R8G8B8 packed blue, green, red bytes; TYPE_X8R8G8B8
// blue, green, red and an unused byte; TYPE_R5G6B5 and TYPE_X1R5G5B5 16-bit little-endian words.
//
// Main thread.

#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class TextureClass;

class VideoBuffer {
public:
    enum Type : uint32_t {
        TYPE_UNKNOWN = 0,
        TYPE_R8G8B8 = 1,
        TYPE_X8R8G8B8 = 2,
        TYPE_R5G6B5 = 3,
        TYPE_X1R5G5B5 = 4,
        NUM_TYPES
    };

    // A type above the known ones is kept as TYPE_UNKNOWN.
    explicit VideoBuffer(uint32_t type = TYPE_UNKNOWN) : m_type(type < NUM_TYPES ? Type(type) : TYPE_UNKNOWN) {}
    virtual ~VideoBuffer() = default;
    VideoBuffer(const VideoBuffer&) = delete;
    VideoBuffer& operator=(const VideoBuffer&) = delete;

    // Drops an earlier texture, then makes one for a picture of width × height (its size by
    // textureSizeFor); false when the type is unknown or no texture could be made and locked.
    virtual bool allocate(uint32_t width, uint32_t height) = 0;
    // Unlocks, drops the texture and zeroes the sizes.
    virtual void free() = 0;
    // The texture's first texel row for writing (rows `pitch()` bytes apart); null when it cannot be
    // locked. A lock still open is closed first.
    virtual void* lock() = 0;
    virtual void unlock() = 0;
    // A texture is allocated and may be drawn.
    virtual bool valid() const = 0;
    // The texture the frames are written to; null while none is allocated or the buffer lives in
    // CPU memory.
    virtual TextureClass* texture() const = 0;

    Type type() const { return m_type; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint32_t textureWidth() const { return m_textureWidth; }
    uint32_t textureHeight() const { return m_textureHeight; }
    // Bytes from one locked row to the next; set by lock.
    uint32_t pitch() const { return m_pitch; }

    // The rectangle (left, top)–(right, bottom), given in fractions 0..1 of the picture, in texture
    // coordinates. All zero while the buffer is not valid or has no texture size.
    Region2D textureRect(float left, float top, float right, float bottom) const
    {
        if (!valid() || m_textureWidth == 0 || m_textureHeight == 0)
            return Region2D{};
        const float across = float(m_width) / float(m_textureWidth);
        const float down = float(m_height) / float(m_textureHeight);
        return Region2D{{left * across, top * down}, {right * across, bottom * down}};
    }

    // Bytes of one pixel of a type; 0 for TYPE_UNKNOWN.
    static uint32_t bytesPerPixel(Type type)
    {
        switch (type) {
        case TYPE_R8G8B8: return 3;
        case TYPE_X8R8G8B8: return 4;
        case TYPE_R5G6B5:
        case TYPE_X1R5G5B5: return 2;
        default: return 0;
        }
    }

    struct TextureSize {
        uint32_t width;
        uint32_t height;
    };
    // The texture for a picture: each side rounded up to a power of two and limited to the maximum
    // (a maximum of 0 limits nothing), then the shorter side doubled until the longer is at most 8
    // times it.
    static TextureSize textureSizeFor(uint32_t width, uint32_t height, uint32_t maxWidth, uint32_t maxHeight)
    {
        auto side = [](uint32_t wanted, uint32_t most) {
            uint32_t size = 1;
            while (size < wanted && size < (1u << 30))
                size <<= 1;
            if (most != 0)
                while (size > most && size > 1)
                    size >>= 1;
            return size;
        };
        TextureSize size{side(width, maxWidth), side(height, maxHeight)};
        while (size.width > 8 * size.height)
            size.height <<= 1;
        while (size.height > 8 * size.width)
            size.width <<= 1;
        return size;
    }

protected:
    Type m_type;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_textureWidth = 0;
    uint32_t m_textureHeight = 0;
    uint32_t m_pitch = 0;
};
