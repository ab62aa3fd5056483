/*
 * Backs a video buffer with a managed one-level texture that the CPU writes to while it is locked.
 * allocate builds the texture and tries one lock on it, lock hands out the pixels and keeps a
 * reference to the surface, and unlock gives both back. free and lock go through unlock first, so
 * at most one surface is held at a time.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DVideoBuffer.h"

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

Y3DVideoBuffer::~Y3DVideoBuffer()
{
    // Virtual calls from the base destructor no longer reach this class, so the texture has to be
    // released here.
    free();
}

VideoBuffer::Type Y3DVideoBuffer::typeForTextureFormat(uint32_t engineFormat)
{
    switch (engineFormat) {
    case YY3D_FORMAT_R8G8B8: return TYPE_R8G8B8;
    case YY3D_FORMAT_X8R8G8B8: return TYPE_X8R8G8B8;
    case YY3D_FORMAT_R5G6B5: return TYPE_R5G6B5;
    case YY3D_FORMAT_X1R5G5B5: return TYPE_X1R5G5B5;
    default: return TYPE_UNKNOWN;
    }
}

uint32_t Y3DVideoBuffer::textureFormatForType(Type type)
{
    switch (type) {
    case TYPE_R8G8B8: return YY3D_FORMAT_R8G8B8;
    case TYPE_X8R8G8B8: return YY3D_FORMAT_X8R8G8B8;
    case TYPE_R5G6B5: return YY3D_FORMAT_R5G6B5;
    case TYPE_X1R5G5B5: return YY3D_FORMAT_X1R5G5B5;
    default: return YY3D_FORMAT_UNKNOWN;
    }
}

bool Y3DVideoBuffer::allocate(uint32_t width, uint32_t height)
{
    // A repeated allocate drops the old texture before the new size is stored, because free also
    // zeroes the size fields.
    free();
    m_width = width;
    m_height = height;
    const uint32_t format = textureFormatForType(m_type);
    if (format == YY3D_FORMAT_UNKNOWN)
        return false;
    const TextureSize size =
        textureSizeFor(width, height, Device_Caps::Get_Max_Texture_Width(), Device_Caps::Get_Max_Texture_Height());
    m_textureWidth = size.width;
    m_textureHeight = size.height;
    auto* texture = new TextureClass(size.width, size.height, format, 1, TextureClass::POOL_MANAGED, false, false);
    if (texture->Peek_Device_Texture() == nullptr) {
        texture->Release_Ref();
        return false;
    }
    m_texture = texture;
    // A texture whose pixels cannot be reached is given up at once, so a true result means that
    // one lock has worked.
    if (lock() == nullptr) {
        free();
        return false;
    }
    unlock();
    return true;
}

void Y3DVideoBuffer::free()
{
    unlock();
    if (m_texture != nullptr)
        m_texture->Release_Ref();
    m_texture = nullptr;
    m_width = m_height = m_textureWidth = m_textureHeight = m_pitch = 0;
}

void* Y3DVideoBuffer::lock()
{
    // Locking again ends the earlier lock, so a pixel pointer from it must not be used any more.
    unlock();
    if (m_texture == nullptr)
        return nullptr;
    m_surface = m_texture->Get_Surface_Level(0);
    if (m_surface == nullptr)
        return nullptr;
    int32_t pitch = 0;
    void* pixels = m_surface->Lock(&pitch);
    if (pixels == nullptr) {
        m_surface->Release_Ref();
        m_surface = nullptr;
        return nullptr;
    }
    m_pitch = static_cast<uint32_t>(pitch);
    return pixels;
}

void Y3DVideoBuffer::unlock()
{
    if (m_surface == nullptr)
        return;
    m_surface->Unlock();
    m_surface->Release_Ref();
    m_surface = nullptr;
}
