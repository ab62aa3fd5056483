/*
 * Provides the texture as zeroed CPU memory: allocate fixes the sizes and pitch, and lock answers
 * null until that has succeeded.
 */
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"

bool MemoryVideoBuffer::allocate(uint32_t width, uint32_t height)
{
    free();
    m_width = width;
    m_height = height;
    const uint32_t pixelBytes = bytesPerPixel(m_type);
    if (pixelBytes == 0)
        return false;
    // With a limit of 4096, a 640 × 480 picture gets 1024 × 512 texels; at 4 bytes a pixel the
    // pitch is 4096.
    const TextureSize size = textureSizeFor(width, height, m_maxTextureSize, m_maxTextureSize);
    m_textureWidth = size.width;
    m_textureHeight = size.height;
    m_pitch = size.width * pixelBytes;
    m_texels.assign(std::size_t{m_pitch} * size.height, 0);
    return true;
}

void MemoryVideoBuffer::free()
{
    unlock();
    m_texels.clear();
    m_texels.shrink_to_fit();
    m_width = m_height = m_textureWidth = m_textureHeight = m_pitch = 0;
}

void* MemoryVideoBuffer::lock()
{
    if (m_texels.empty())
        return nullptr;
    m_locked = true;
    return m_texels.data();
}
