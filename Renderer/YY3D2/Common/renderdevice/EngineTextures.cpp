#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"

#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

namespace {

constexpr uint32_t RS_LIGHTING = 137;
constexpr uint32_t RS_DIFFUSE_MATERIAL_SOURCE = 145;
constexpr uint32_t RS_AMBIENT_MATERIAL_SOURCE = 147;
constexpr uint32_t RS_EMISSIVE_MATERIAL_SOURCE = 148;

void Apply_Stage_Coordinates(uint32_t stage, uint32_t set)
{
  TextureStageBlock block;
  block.texCoordIndex = static_cast<int32_t>(set);
  RenderDevice::Set_Texture_Stage_Block(stage, block);
}

} // namespace

void TextureBaseClass::Apply(uint32_t stage)
{
  FrameStatistics::Record_Set_Texture(this);
  RenderDevice::Set_Texture(stage, deviceTexture);
}

void TextureBaseClass::Apply_Null(uint32_t stage) { RenderDevice::Set_Texture(stage, nullptr); }

void TextureBaseClass::Set_Device_Texture(CoreTexture* texture)
{
  if (texture == deviceTexture) return;
  RenderBackend* backend = RenderDevice::Get_Render_Backend();
  if (backend != nullptr) {
    if (texture != nullptr) backend->Add_Ref_Texture(texture);
    if (deviceTexture != nullptr) backend->Release_Texture(deviceTexture);
  }
  deviceTexture = texture;
}

TextureBaseClass::~TextureBaseClass()
{
  RenderBackend* backend = RenderDevice::Get_Render_Backend();
  if (backend != nullptr && deviceTexture != nullptr) backend->Release_Texture(deviceTexture);
}

YY3DMaterial VertexMaterialClass::Default_Material()
{
  YY3DMaterial material = {};
  material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  return material;
}

VertexMaterialClass::VertexMaterialClass() : material(Default_Material()) {}

void VertexMaterialClass::Apply() const
{
  RenderDevice::Set_Material_Direct(material);
  RenderDevice::Set_Render_State(RS_LIGHTING, lighting ? 1 : 0);
  RenderDevice::Set_Render_State(RS_AMBIENT_MATERIAL_SOURCE, ambientSource);
  RenderDevice::Set_Render_State(RS_DIFFUSE_MATERIAL_SOURCE, diffuseSource);
  RenderDevice::Set_Render_State(RS_EMISSIVE_MATERIAL_SOURCE, emissiveSource);
  for (uint32_t stage = 0; stage < RenderDevice::MAX_TEXTURE_STAGES; ++stage)
    Apply_Stage_Coordinates(stage, uvSource[stage]);
}

void VertexMaterialClass::Apply_Null()
{
  RenderDevice::Set_Render_State(RS_LIGHTING, 0);
  RenderDevice::Set_Material_Direct(Default_Material());
  RenderDevice::Set_Render_State(RS_AMBIENT_MATERIAL_SOURCE, 0);
  RenderDevice::Set_Render_State(RS_DIFFUSE_MATERIAL_SOURCE, 0);
  RenderDevice::Set_Render_State(RS_EMISSIVE_MATERIAL_SOURCE, 0);
  for (uint32_t stage = 0; stage < RenderDevice::MAX_TEXTURE_STAGES; ++stage) Apply_Stage_Coordinates(stage, stage);
}
