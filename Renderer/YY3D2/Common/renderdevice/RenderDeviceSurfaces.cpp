// Device layer surfaces: the resource calls forwarded to the render core, surface copies and mip
// levels made on the CPU, textures made from surfaces, and surfaces loaded by name with the
// missing-texture image as the last resort.
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "Renderer/BaseLib/File.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"

namespace {

constexpr uint32_t ENGINE_FORMAT_A8R8G8B8 = 2;
constexpr uint32_t POOL_DEFAULT = 0;
constexpr uint32_t POOL_MANAGED = 1;
constexpr uint32_t USAGE_RENDER_TARGET = 1;

RenderDevice::SurfaceFileLoader surfaceFileLoader = nullptr;

// Whether the render core has made its device (the calls that need one answer invalid call before).
bool Device_Made(RenderBackend* backend) { return backend != nullptr && backend->Get_Device() != nullptr; }

bool File_Exists(const char* name)
{
  AutoFileClass file(name);
  return file->Is_Available();
}

// (left, top, right, bottom) of the rectangle, or the whole width × height.
RECT Rect_Or_Whole(const RECT* rect, uint32_t width, uint32_t height)
{
  if (rect != nullptr) return *rect;
  return RECT{0, 0, LONG(width), LONG(height)};
}

bool Rect_Inside(const RECT& rect, uint32_t width, uint32_t height)
{
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         rect.right <= LONG(width) && rect.bottom <= LONG(height);
}

} // namespace

// ---- resource calls ----

YY3DResult RenderDevice::Create_Render_Target(uint32_t width, uint32_t height, uint32_t deviceFormat,
                                              CoreTexture** texture)
{
  if (texture == nullptr) return E_INVALIDARG;
  *texture = nullptr;
  if (!Device_Made(backend)) return YY3D_ERR_INVALIDCALL;
  return backend->Create_Texture(width, height, 1, USAGE_RENDER_TARGET, deviceFormat, POOL_DEFAULT, texture);
}

YY3DResult RenderDevice::Create_Image_Surface(uint32_t width, uint32_t height, uint32_t deviceFormat,
                                              CoreSurface** surface)
{
  if (surface == nullptr) return E_INVALIDARG;
  *surface = nullptr;
  if (!Device_Made(backend)) return YY3D_ERR_INVALIDCALL;
  *surface = backend->Create_Image_Surface(width, height, deviceFormat);
  return *surface != nullptr ? YY3D_OK : E_FAIL;
}

CoreSurface* RenderDevice::Create_Image_Surface_Engine(uint32_t width, uint32_t height, uint32_t engineFormat)
{
  CoreSurface* surface = nullptr;
  Create_Image_Surface(width, height, Engine_To_Device_Format(engineFormat), &surface);
  return surface;
}

CoreTexture* RenderDevice::Create_Texture_Variant(CoreTexture* texture, uint32_t key)
{
  if (texture == nullptr || backend == nullptr) return nullptr;
  return backend->Create_Texture_Variant(texture, key);
}

YY3DResult RenderDevice::Get_Surface_Level(CoreTexture* texture, uint32_t level, CoreSurface** surface)
{
  if (texture == nullptr || surface == nullptr) return E_INVALIDARG;
  if (backend == nullptr) return YY3D_ERR_INVALIDCALL;
  return backend->Get_Surface_Level(texture, level, surface);
}

YY3DResult RenderDevice::Get_Level_Desc(CoreTexture* texture, uint32_t level, YY3DSurfaceDesc* desc)
{
  if (texture == nullptr || desc == nullptr) return E_INVALIDARG;
  if (backend == nullptr) return YY3D_ERR_INVALIDCALL;
  return backend->Get_Level_Desc(texture, level, desc);
}

YY3DResult RenderDevice::Get_Surface_Desc(CoreSurface* surface, YY3DSurfaceDesc* desc)
{
  if (surface == nullptr || desc == nullptr) return E_INVALIDARG;
  if (backend == nullptr) return YY3D_ERR_INVALIDCALL;
  return backend->Get_Surface_Desc(surface, desc);
}

uint32_t RenderDevice::Get_Level_Count(CoreTexture* texture)
{
  if (texture == nullptr || backend == nullptr) return 0;
  return backend->Get_Level_Count(texture);
}

YY3DResult RenderDevice::Lock_Surface(CoreSurface* surface, YY3DLockedRect* locked, const RECT* rect, uint32_t flags)
{
  if (surface == nullptr || locked == nullptr) return E_INVALIDARG;
  if (backend == nullptr) return YY3D_ERR_INVALIDCALL;
  return backend->Lock_Surface(surface, locked, rect, flags);
}

YY3DResult RenderDevice::Unlock_Surface(CoreSurface* surface)
{
  if (surface == nullptr) return E_INVALIDARG;
  if (backend == nullptr) return YY3D_ERR_INVALIDCALL;
  return backend->Unlock_Surface(surface);
}

YY3DResult RenderDevice::Lock_Texture_Level(CoreTexture* texture, uint32_t level, YY3DLockedRect* locked,
                                            const RECT* rect, uint32_t flags)
{
  if (texture == nullptr || locked == nullptr) return E_INVALIDARG;
  if (backend == nullptr) return YY3D_ERR_INVALIDCALL;
  return backend->Lock_Texture_Level(texture, level, locked, rect, flags);
}

YY3DResult RenderDevice::Unlock_Texture_Level(CoreTexture* texture, uint32_t level)
{
  if (texture == nullptr) return E_INVALIDARG;
  if (backend == nullptr) return YY3D_ERR_INVALIDCALL;
  return backend->Unlock_Texture_Level(texture, level);
}

void RenderDevice::Release_Surface(CoreSurface* surface)
{
  if (surface != nullptr && backend != nullptr) backend->Release_Surface(surface);
}

void RenderDevice::Release_Texture(CoreTexture* texture)
{
  if (texture != nullptr && backend != nullptr) backend->Release_Texture(texture);
}

void RenderDevice::Copy_Rects(CoreSurface* source, const RECT* rects, uint32_t count, CoreSurface* destination,
                              const YY3DPoint* points)
{
  if (backend != nullptr) backend->Copy_Rects(source, rects, count, destination, points);
}

YY3DResult RenderDevice::Get_Render_Target(CoreSurface** surface)
{
  if (surface == nullptr) return E_INVALIDARG;
  *surface = nullptr;
  if (!Device_Made(backend)) return YY3D_ERR_INVALIDCALL;
  return backend->Get_Render_Target(surface);
}

YY3DResult RenderDevice::Get_Depth_Stencil_Surface(CoreSurface** surface)
{
  if (surface == nullptr) return E_INVALIDARG;
  *surface = nullptr;
  if (!Device_Made(backend)) return YY3D_ERR_INVALIDCALL;
  return backend->Get_Depth_Stencil_Surface(surface);
}

// ---- copies and mip levels ----

YY3DResult RenderDevice::Copy_Surface(CoreSurface* destination, const RECT* destinationRect, CoreSurface* source,
                                      const RECT* sourceRect, uint32_t /*filter*/)
{
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  YY3DSurfaceDesc destinationDesc = {};
  YY3DSurfaceDesc sourceDesc = {};
  YY3DResult result = Get_Surface_Desc(destination, &destinationDesc);
  if (result == YY3D_OK) result = Get_Surface_Desc(source, &sourceDesc);
  if (result != YY3D_OK) return result;
  // Only copies between surfaces of one uncompressed format are made here, by point sampling.
  const uint32_t bytes = Get_Bytes_Per_Pixel(Device_To_Engine_Format(sourceDesc.format));
  if (sourceDesc.format != destinationDesc.format || bytes == 0) return E_FAIL;
  const RECT to = Rect_Or_Whole(destinationRect, destinationDesc.width, destinationDesc.height);
  const RECT from = Rect_Or_Whole(sourceRect, sourceDesc.width, sourceDesc.height);
  if (!Rect_Inside(to, destinationDesc.width, destinationDesc.height) ||
      !Rect_Inside(from, sourceDesc.width, sourceDesc.height))
    return E_INVALIDARG;

  YY3DLockedRect in = {};
  YY3DLockedRect out = {};
  result = Lock_Surface(source, &in, &from, YY3D_LOCK_READONLY);
  if (result != YY3D_OK) return result;
  result = Lock_Surface(destination, &out, &to, 0);
  if (result != YY3D_OK) {
    Unlock_Surface(source);
    return result;
  }
  const uint32_t toWidth = uint32_t(to.right - to.left);
  const uint32_t toHeight = uint32_t(to.bottom - to.top);
  const uint32_t fromWidth = uint32_t(from.right - from.left);
  const uint32_t fromHeight = uint32_t(from.bottom - from.top);
  for (uint32_t y = 0; y < toHeight; ++y) {
    const uint32_t sy = uint32_t(uint64_t(y) * fromHeight / toHeight);
    const auto* row = static_cast<const uint8_t*>(in.bits) + size_t(sy) * in.pitch;
    auto* target = static_cast<uint8_t*>(out.bits) + size_t(y) * out.pitch;
    if (fromWidth == toWidth) {
      std::memcpy(target, row, size_t(toWidth) * bytes);
      continue;
    }
    for (uint32_t x = 0; x < toWidth; ++x) {
      const uint32_t sx = uint32_t(uint64_t(x) * fromWidth / toWidth);
      std::memcpy(target + size_t(x) * bytes, row + size_t(sx) * bytes, bytes);
    }
  }
  const YY3DResult unlocked = Unlock_Surface(destination);
  result = Unlock_Surface(source);
  return unlocked != YY3D_OK ? unlocked : result;
}

YY3DResult RenderDevice::Convert_Texture_Format(CoreTexture* texture, uint32_t /*filter*/)
{
  if (texture == nullptr) return E_INVALIDARG;
  if (backend == nullptr) return YY3D_ERR_INVALIDCALL;
  const uint32_t levels = Get_Level_Count(texture);
  if (levels < 2) return YY3D_OK;
  YY3DSurfaceDesc desc = {};
  const YY3DResult result = Get_Level_Desc(texture, 0, &desc);
  if (result != YY3D_OK) return result;
  // Levels of 32-bit formats are box-filtered here; other formats are not converted yet.
  if (Get_Bytes_Per_Pixel(Device_To_Engine_Format(desc.format)) != 4) return E_FAIL;
  return Box_Filter_Levels(texture, desc.width, desc.height);
}

// ---- textures from surfaces, surfaces from files ----

CoreTexture* RenderDevice::Create_Texture_From_Surface(CoreSurface* surface, uint32_t levels)
{
  YY3DSurfaceDesc desc = {};
  if (Get_Surface_Desc(surface, &desc) != YY3D_OK) return nullptr;
  CoreTexture* texture =
      Create_Texture(desc.width, desc.height, Device_To_Engine_Format(desc.format), levels, POOL_MANAGED, false);
  if (texture == nullptr) return nullptr;
  CoreSurface* level = nullptr;
  YY3DResult result = Get_Surface_Level(texture, 0, &level);
  if (result == YY3D_OK) {
    result = Copy_Surface(level, nullptr, surface, nullptr, 2);
    Release_Surface(level);
  }
  if (result != YY3D_OK) Report_Error(result);
  if (levels != 1) {
    result = Convert_Texture_Format(texture, 2);
    if (result != YY3D_OK) Report_Error(result);
  }
  return texture;
}

CoreSurface* RenderDevice::Create_Missing_Surface()
{
  if (missingTexture == nullptr || backend == nullptr) return nullptr;
  CoreSurface* surface = nullptr;
  YY3DResult result = Create_Image_Surface(MISSING_TEXTURE_SIZE, MISSING_TEXTURE_SIZE,
                                           Engine_To_Device_Format(ENGINE_FORMAT_A8R8G8B8), &surface);
  CoreSurface* level = nullptr;
  if (result == YY3D_OK) result = Get_Surface_Level(missingTexture, 0, &level);
  if (result == YY3D_OK) {
    result = Copy_Surface(surface, nullptr, level, nullptr, 0);
    Release_Surface(level);
  }
  if (result != YY3D_OK) Report_Error(result);
  return surface;
}

void RenderDevice::Set_Surface_File_Loader(SurfaceFileLoader loader) { surfaceFileLoader = loader; }

CoreSurface* RenderDevice::Load_Surface(const char* name)
{
  if (name == nullptr) return nullptr;
  std::string path = name;
  if (!File_Exists(path.c_str())) {
    // A missing "name.tga" is looked for as "name.dds", and without that either the missing
    // texture's image stands in.
    const size_t dot = path.find('.');
    if (dot != std::string::npos && path.size() - dot == 4 && strcasecmp(path.c_str() + dot + 1, "tga") == 0) {
      path.replace(dot + 1, 3, "dds");
      if (!File_Exists(path.c_str())) return Create_Missing_Surface();
    }
  }
  return surfaceFileLoader != nullptr ? surfaceFileLoader(path.c_str(), 0, true) : nullptr;
}

SurfaceClass* RenderDevice::Get_Frame_Surface(uint32_t buffer)
{
  if (!Device_Made(backend)) return nullptr;
  CoreSurface* frame = nullptr;
  const YY3DResult result = backend->Read_Back_Buffer(buffer, &frame);
  if (result != YY3D_OK || frame == nullptr) return nullptr;
  // The surface takes its own reference; the read-back's is given up.
  auto* surface = new SurfaceClass(frame);
  Release_Surface(frame);
  return surface;
}
