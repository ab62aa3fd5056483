// Resource records: creation of textures and image surfaces, descriptions, surface locks, reference
// counts and the capabilities. Buffers, texture-level locks and copies come with the resources issue
// and answer YY3D_ERR_INVALIDCALL (or do nothing) until then.
#include <cstring>

#include "Renderer/YY3D2/Common/CapabilitySink.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"

namespace {

bool Is_Block_Format(uint32_t gpuFormat)
{
  return gpuFormat == GPU_FORMAT_BC1_UNORM || gpuFormat == GPU_FORMAT_BC2_UNORM || gpuFormat == GPU_FORMAT_BC3_UNORM ||
         gpuFormat == GPU_FORMAT_BC7_UNORM;
}

// Bytes of one row of 4 × 4 blocks of a block-compressed level of the given width.
uint32_t Packed_Block_Pitch(uint32_t gpuFormat, uint32_t width)
{
  return (width + 3) / 4 * (gpuFormat == GPU_FORMAT_BC1_UNORM ? 8u : 16u);
}

// Bytes a locked pointer moves per pixel (per block for the compressed formats) of an engine format.
uint32_t Lock_Pixel_Size(uint32_t engineFormat)
{
  switch (engineFormat) {
  case YY3D_FORMAT_R8G8B8: return 3;
  case YY3D_FORMAT_A8R8G8B8:
  case YY3D_FORMAT_X8R8G8B8:
  case YY3D_FORMAT_X8L8V8U8: return 4;
  case YY3D_FORMAT_R5G6B5:
  case YY3D_FORMAT_X1R5G5B5:
  case YY3D_FORMAT_A1R5G5B5:
  case YY3D_FORMAT_A4R4G4B4:
  case YY3D_FORMAT_A8R3G3B2:
  case YY3D_FORMAT_X4R4G4B4:
  case YY3D_FORMAT_A8P8:
  case YY3D_FORMAT_A8L8:
  case YY3D_FORMAT_U8V8:
  case YY3D_FORMAT_L6V5U5: return 2;
  case YY3D_FORMAT_R3G3B2:
  case YY3D_FORMAT_A8:
  case YY3D_FORMAT_P8:
  case YY3D_FORMAT_L8:
  case YY3D_FORMAT_A4L4: return 1;
  case YY3D_FORMAT_DXT1: return 8;
  case YY3D_FORMAT_DXT2:
  case YY3D_FORMAT_DXT3:
  case YY3D_FORMAT_DXT4:
  case YY3D_FORMAT_DXT5:
  case YY3D_FORMAT_BC7: return 16;
  default: return 0;
  }
}

uint32_t Level_Size(uint32_t size, uint32_t level) { return level >= 32 || (size >> level) == 0 ? 1 : size >> level; }

} // namespace

// ---- 56 to 63: creation and descriptions ----

YY3DResult RenderCore::Create_Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                      uint32_t format, uint32_t pool, CoreTexture** texture)
{
  RenderCoreState& s = *state;
  if (texture == nullptr) return YY3D_ERR_INVALIDCALL;
  *texture = nullptr;
  if (s.device == nullptr) return YY3D_ERR_INVALIDCALL;
  const bool dynamic = (usage & 0x200) != 0;
  const bool renderTarget = (usage & 0x1) != 0;
  GPU_TEXTURE2D_DESC desc = Texture_Desc(width, height, Dxgi_From_Legacy_Format(format), 1,
                                         dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT,
                                         D3D11_BIND_SHADER_RESOURCE | (renderTarget ? D3D11_BIND_RENDER_TARGET : 0u),
                                         dynamic ? D3D11_CPU_ACCESS_WRITE : 0u);
  desc.MipLevels = dynamic ? 1 : levels;

  CoreTexture made;
  HRESULT result = s.device->CreateTexture2D(&desc, nullptr, made.texture.Put());
  if (SUCCEEDED(result) && made.texture) {
    result = s.device->CreateShaderResourceView(made.texture.Get(), nullptr, made.view.Put());
  }
  if (SUCCEEDED(result) && renderTarget) {
    result = s.device->CreateRenderTargetView(made.texture.Get(), nullptr, made.targetView.Put());
  }
  if (FAILED(result)) return result;
  if (!made.texture || !made.view || (renderTarget && !made.targetView)) return E_FAIL;
  made.texture->GetDesc(&desc); // a level count of 0 became the full chain
  CoreTexture* record = new CoreTexture(std::move(made));
  record->gpuFormat = desc.Format;
  record->width = desc.Width;
  record->height = desc.Height;
  record->levels = desc.MipLevels;
  record->usage = usage;
  record->pool = pool;
  record->dynamic = dynamic;
  record->deviceFormat = format;
  record->expanded = Needs_Pixel_Expansion(Device_To_Engine_Format(format));
  record->references = 1;
  record->deviceGeneration = record->texture->Get_Device_Generation();
  *texture = record;
  return YY3D_OK;
}

YY3DResult RenderCore::Create_Vertex_Buffer(uint32_t size, uint32_t usage, uint32_t vertexFormat, uint32_t pool,
                                            CoreBuffer** buffer)
{
  if (buffer != nullptr) *buffer = nullptr;
  return YY3D_ERR_INVALIDCALL;
}

YY3DResult RenderCore::Create_Index_Buffer(uint32_t size, uint32_t usage, uint32_t indexFormat, uint32_t pool,
                                           CoreBuffer** buffer)
{
  if (buffer != nullptr) *buffer = nullptr;
  return YY3D_ERR_INVALIDCALL;
}

CoreSurface* RenderCore::Create_Image_Surface(uint32_t width, uint32_t height, uint32_t format)
{
  RenderCoreState& s = *state;
  if (s.device == nullptr || width == 0 || height == 0) return nullptr;
  const uint32_t bytes = Get_Bytes_Per_Pixel(Device_To_Engine_Format(format));
  const uint32_t gpuFormat = Dxgi_From_Legacy_Format(format);
  if (bytes != 0) {
    const uint64_t size = static_cast<uint64_t>(width) * height * bytes;
    if (size > (uint64_t(1) << 31)) return nullptr;
    CoreSurface* surface = New_Surface();
    surface->pitch = width * bytes;
    surface->pixels.reset(new uint8_t[size]());
    surface->gpuFormat = gpuFormat;
    surface->deviceFormat = format;
    surface->width = width;
    surface->height = height;
    return surface;
  }
  // Compressed formats: a staging texture the surface owns.
  const GPU_TEXTURE2D_DESC desc = Texture_Desc(width, height, gpuFormat, 1, D3D11_USAGE_STAGING, 0,
                                               D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE);
  GpuRef<GpuTexture2D> staging;
  if (FAILED(s.device->CreateTexture2D(&desc, nullptr, staging.Put())) || !staging) return nullptr;
  CoreSurface* surface = New_Surface();
  surface->ownTexture = std::move(staging);
  surface->gpuFormat = gpuFormat;
  surface->deviceFormat = format;
  surface->width = width;
  surface->height = height;
  return surface;
}

YY3DResult RenderCore::Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface)
{
  if (surface == nullptr) return YY3D_ERR_INVALIDCALL;
  *surface = nullptr;
  if (texture == nullptr) return YY3D_ERR_INVALIDCALL;
  CoreSurface* made = New_Surface();
  made->parent = texture;
  ++texture->references;
  made->level = level;
  made->gpuFormat = texture->gpuFormat;
  made->width = Level_Size(texture->width, level);
  made->height = Level_Size(texture->height, level);
  made->deviceGeneration = texture->deviceGeneration;
  *surface = made;
  return YY3D_OK;
}

YY3DResult RenderCore::Get_Level_Desc(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc* desc)
{
  if (texture == nullptr || desc == nullptr) return YY3D_ERR_INVALIDCALL;
  *desc = {};
  desc->format = texture->deviceFormat;
  desc->usage = texture->usage;
  desc->pool = texture->pool;
  desc->width = Level_Size(texture->width, level);
  desc->height = Level_Size(texture->height, level);
  return YY3D_OK;
}

YY3DResult RenderCore::Get_Surface_Desc(CoreSurface* surface, YY3DSurfaceDesc* desc)
{
  if (surface == nullptr || desc == nullptr) return YY3D_ERR_INVALIDCALL;
  *desc = {};
  desc->width = surface->width;
  desc->height = surface->height;
  if (surface->parent != nullptr && surface->parent->expanded) {
    desc->format = surface->parent->deviceFormat;
  } else if (surface->pixels && surface->deviceFormat != 0) {
    desc->format = surface->deviceFormat;
  } else {
    desc->format = Legacy_From_Dxgi_Format(surface->gpuFormat);
  }
  const bool target = surface->targetView || (surface->parent != nullptr && surface->parent->targetView);
  desc->usage = target ? 1u : surface->depthView ? 2u : 0u;
  return YY3D_OK;
}

uint32_t RenderCore::Get_Level_Count(CoreTexture* texture) { return texture != nullptr ? texture->levels : 0; }

// ---- 68 to 75: locks ----

YY3DResult RenderCore::Lock_Surface(CoreSurface* surface, YY3DLockedRect* locked, const RECT* rect, uint32_t flags)
{
  RenderCoreState& s = *state;
  if (surface == nullptr || locked == nullptr) return YY3D_ERR_INVALIDCALL;
  if (surface->parent != nullptr) return Lock_Texture_Level(surface->parent, surface->level, locked, rect, flags);
  if (rect != nullptr) {
    const YY3DResult result = Lock_Surface(surface, locked, nullptr, flags);
    if (result != YY3D_OK) return result;
    const uint32_t device =
        surface->deviceFormat != 0 ? surface->deviceFormat : Legacy_From_Dxgi_Format(surface->gpuFormat);
    const uint32_t engine = Device_To_Engine_Format(device);
    uint32_t left = static_cast<uint32_t>(rect->left);
    uint32_t top = static_cast<uint32_t>(rect->top);
    if (engine >= YY3D_FORMAT_DXT1 && engine <= YY3D_FORMAT_BC7) {
      left /= 4;
      top /= 4;
    }
    locked->bits = static_cast<uint8_t*>(locked->bits) + static_cast<size_t>(top) * locked->pitch +
                   static_cast<size_t>(left) * Lock_Pixel_Size(engine);
    return YY3D_OK;
  }
  if (surface->pixels) {
    locked->pitch = static_cast<int32_t>(surface->pitch);
    locked->bits = surface->pixels.get();
    return YY3D_OK;
  }
  if (!surface->ownTexture || s.context == nullptr || surface->mapped) return YY3D_ERR_INVALIDCALL;
  const bool readOnly = (flags & YY3D_LOCK_READONLY) != 0;
  GPU_MAPPED_SUBRESOURCE mapped = {};
  const HRESULT result =
      Call().Map(surface->ownTexture.Get(), 0, readOnly ? D3D11_MAP_READ : D3D11_MAP_READ_WRITE, 0, &mapped);
  if (FAILED(result)) return result;
  surface->mapped = true;
  surface->mappedBits = nullptr;
  locked->pitch = static_cast<int32_t>(mapped.RowPitch);
  locked->bits = mapped.pData;
  if (Is_Block_Format(surface->gpuFormat)) {
    const uint32_t packedPitch = Packed_Block_Pitch(surface->gpuFormat, surface->width);
    if (mapped.RowPitch != packedPitch) {
      // Hand out the blocks packed row after row, as callers of a compressed surface expect.
      const uint32_t blockRows = (surface->height + 3) / 4;
      if (!surface->packedCopy) surface->packedCopy.reset(new uint8_t[static_cast<size_t>(packedPitch) * blockRows]());
      for (uint32_t row = 0; row < blockRows; ++row) {
        std::memcpy(surface->packedCopy.get() + static_cast<size_t>(row) * packedPitch,
                    static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch,
                    packedPitch);
      }
      if (!readOnly) {
        surface->mappedBits = mapped.pData;
        surface->mappedPitch = mapped.RowPitch;
      }
      locked->pitch = static_cast<int32_t>(packedPitch);
      locked->bits = surface->packedCopy.get();
    }
  }
  return YY3D_OK;
}

YY3DResult RenderCore::Unlock_Surface(CoreSurface* surface)
{
  if (surface == nullptr) return YY3D_ERR_INVALIDCALL;
  if (surface->parent != nullptr) return Unlock_Texture_Level(surface->parent, surface->level);
  if (surface->pixels) return YY3D_OK;
  if (!surface->mapped || state->context == nullptr) return YY3D_ERR_INVALIDCALL;
  if (surface->mappedBits != nullptr && surface->packedCopy) {
    const uint32_t packedPitch = Packed_Block_Pitch(surface->gpuFormat, surface->width);
    const uint32_t blockRows = (surface->height + 3) / 4;
    for (uint32_t row = 0; row < blockRows; ++row) {
      std::memcpy(static_cast<uint8_t*>(surface->mappedBits) + static_cast<size_t>(row) * surface->mappedPitch,
                  surface->packedCopy.get() + static_cast<size_t>(row) * packedPitch, packedPitch);
    }
  }
  surface->mappedBits = nullptr;
  surface->mapped = false;
  Call().Unmap(surface->ownTexture.Get(), 0);
  return YY3D_OK;
}

YY3DResult RenderCore::Lock_Texture_Level(CoreTexture* texture, uint32_t level, YY3DLockedRect* locked,
                                          const RECT* rect, uint32_t flags)
{
  return YY3D_ERR_INVALIDCALL;
}

YY3DResult RenderCore::Unlock_Texture_Level(CoreTexture* texture, uint32_t level) { return YY3D_ERR_INVALIDCALL; }

YY3DResult RenderCore::Lock_Vertex_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                          uint32_t flags)
{
  if (data != nullptr) *data = nullptr;
  return YY3D_ERR_INVALIDCALL;
}

YY3DResult RenderCore::Unlock_Vertex_Buffer(CoreBuffer* buffer) { return YY3D_ERR_INVALIDCALL; }

YY3DResult RenderCore::Lock_Index_Buffer(CoreBuffer* buffer, uint32_t offset, uint32_t size, void** data,
                                         uint32_t flags)
{
  if (data != nullptr) *data = nullptr;
  return YY3D_ERR_INVALIDCALL;
}

YY3DResult RenderCore::Unlock_Index_Buffer(CoreBuffer* buffer) { return YY3D_ERR_INVALIDCALL; }

// ---- 76, 77, 83, 84: references ----

void RenderCore::Add_Ref_Surface(CoreSurface* surface)
{
  if (surface != nullptr) ++surface->references;
}

void RenderCore::Add_Ref_Texture(CoreTexture* texture)
{
  if (texture != nullptr) ++texture->references;
}

void RenderCore::Release_Surface(CoreSurface* surface)
{
  if (surface == nullptr || --surface->references != 0) return;
  if (surface->mapped && surface->ownTexture && state->context != nullptr) Call().Unmap(surface->ownTexture.Get(), 0);
  if (surface == state->targetOverride) state->targetOverride = nullptr;
  Release_Texture(surface->parent);
  delete surface; // its views, textures and pixels go with it
}

void RenderCore::Release_Texture(CoreTexture* texture)
{
  if (texture == nullptr || --texture->references != 0) return;
  delete texture;
}

// ---- 94, 97, 101 ----

uint64_t RenderCore::Get_Available_Texture_Memory()
{
  return state->output != nullptr ? state->output->Get_Available_Video_Memory() : 0;
}

void RenderCore::Fill_Caps()
{
  if (capabilitySink == nullptr) return;
  static const uint32_t CAPS[DEVICE_CAPS_VALUE_COUNT] = {1, 0, 0, 0, 1, 1, 1024, 1024, 8, 16384,
                                                         16384, 16, 1, 1, 1, 1, 1, 0, 65535999, 128};
  capabilitySink->Set_Device_Caps(CAPS);
  for (uint32_t format = 0; format < YY3D_FORMAT_COUNT; ++format) {
    capabilitySink->Set_Format_Support(format, format > 1 && Dxgi_From_Engine_Format(format) != GPU_FORMAT_UNKNOWN);
  }
}
