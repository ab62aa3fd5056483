// Textures made in code.
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include "Renderer/YY3D2/Common/StateTranslation.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"

TextureClass::TextureClass(uint32_t width, uint32_t height, uint32_t engineFormat, uint32_t mipLevels, uint32_t pool,
                           bool renderTarget, bool /*allowReduction*/)
    : filter(int32_t(mipLevels)), pool(pool)
{
  CoreTexture* made = RenderDevice::Create_Texture(width, height, engineFormat, mipLevels, pool, renderTarget);
  Set_Device_Texture(made);
  // The texture keeps its own reference.
  if (made != nullptr) RenderDevice::Release_Texture(made);
  Set_Initialized(made != nullptr);
  if (pool == POOL_DEFAULT)
    RenderDevice::Add_Texture_Tracker(
        new DeviceTextureTrackerClass(this, width, height, engineFormat, mipLevels, renderTarget));
}

TextureClass::~TextureClass()
{
  if (pool == POOL_DEFAULT) RenderDevice::Remove_Texture_Tracker(this);
}

SurfaceClass* TextureClass::Get_Surface_Level(uint32_t level)
{
  CoreTexture* texture = Peek_Device_Texture();
  if (texture == nullptr) return nullptr;
  CoreSurface* surface = nullptr;
  const YY3DResult result = RenderDevice::Get_Surface_Level(texture, level, &surface);
  if (result != YY3D_OK || surface == nullptr) {
    if (result != YY3D_OK) RenderDevice::Report_Error(result);
    return nullptr;
  }
  auto* wrapped = new SurfaceClass(surface);
  RenderDevice::Release_Surface(surface);
  return wrapped;
}

void TextureClass::Apply(uint32_t stage)
{
  TextureBaseClass::Apply(stage);
  // Filter codes 0 and 1: point and linear (as mip filter: none and point).
  constexpr uint32_t FILTER_NONE = 0;
  constexpr uint32_t FILTER_POINT = 1;
  constexpr uint32_t FILTER_LINEAR = 2;
  constexpr uint32_t ADDRESS_WRAP = 1;
  constexpr uint32_t ADDRESS_CLAMP = 3;
  auto filterValue = [](int32_t code) { return code == 0 ? FILTER_POINT : FILTER_LINEAR; };
  if (filter.MinFilter == 0 || filter.MinFilter == 1)
    RenderDevice::Set_Sampler_State(stage, YY3D_SAMP_MINFILTER, filterValue(filter.MinFilter));
  if (filter.MagFilter == 0 || filter.MagFilter == 1)
    RenderDevice::Set_Sampler_State(stage, YY3D_SAMP_MAGFILTER, filterValue(filter.MagFilter));
  if (filter.MipFilter == 0 || filter.MipFilter == 1)
    RenderDevice::Set_Sampler_State(stage, YY3D_SAMP_MIPFILTER, filter.MipFilter == 0 ? FILTER_NONE : FILTER_POINT);
  RenderDevice::Set_Sampler_State(stage, YY3D_SAMP_ADDRESSU, filter.UAddressMode == 1 ? ADDRESS_CLAMP : ADDRESS_WRAP);
  RenderDevice::Set_Sampler_State(stage, YY3D_SAMP_ADDRESSV, filter.VAddressMode == 1 ? ADDRESS_CLAMP : ADDRESS_WRAP);
}
