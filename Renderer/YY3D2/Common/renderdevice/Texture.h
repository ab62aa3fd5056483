#pragma once
// TextureClass: an engine 2D texture made in code with its device texture, its filter record and
// access to its levels as surfaces. A first form of the render assets' texture: loading by name,
// reduction and the loader thread come with them.

#include <cstdint>

#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class SurfaceClass;

class TextureClass : public Y3DMPO, public TextureBaseClass {
  MEMORY_POOL_GLUE_WITH_NAME(TextureClass, "TextureClass")

public:
  // Pool kinds.
  static constexpr uint32_t POOL_DEFAULT = 0;
  static constexpr uint32_t POOL_MANAGED = 1;
  static constexpr uint32_t POOL_SYSTEMMEM = 2;

  // A texture of the engine format with mipLevels levels (0: the whole chain) through
  // RenderDevice::Create_Texture; a texture of the default pool is made again after a device reset.
  // allowReduction is kept for the render assets (nothing here reduces).
  TextureClass(uint32_t width, uint32_t height, uint32_t engineFormat, uint32_t mipLevels, uint32_t pool,
               bool renderTarget, bool allowReduction);

  void Delete_This() override { delete this; }
  // Binds the texture and sends the filter record's point, linear and address choices as sampler
  // states; the device-dependent codes (2 and 3) wait for the filter tables of the render assets and
  // leave the stage's filters as they are.
  void Apply(uint32_t stage) override;

  // Level `level` as a new surface, or null without a device texture (failures are reported).
  SurfaceClass* Get_Surface_Level(uint32_t level = 0);
  TextureFilterSettingsClass& Get_Filter() { return filter; }
  uint32_t Get_Pool() const { return pool; }

private:
  ~TextureClass() override;

  TextureFilterSettingsClass filter;
  uint32_t pool;
};
