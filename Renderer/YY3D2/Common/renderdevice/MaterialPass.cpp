/*
 * Owns the references behind an extra pass and, on install, hands its material, shader and
 * textures to the device layer. Each filled slot holds exactly one reference, because the setters
 * and the destructor all go through the same replace helper, the destructor with null.
 */
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"

#include <algorithm>

#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace {

// Counts the new object before releasing the old one, so re-setting the same one is safe.
template <typename T>
void Replace_Counted(T*& slot, T* value)
{
    if (value != nullptr)
        value->Add_Ref();
    if (slot != nullptr)
        slot->Release_Ref();
    slot = value;
}

template <typename T>
T* With_Reference(T* value)
{
    if (value != nullptr)
        value->Add_Ref();
    return value;
}

} // namespace

MaterialPassClass::~MaterialPassClass()
{
    for (TextureClass*& texture : textures)
        Replace_Counted<TextureClass>(texture, nullptr);
    Replace_Counted<VertexMaterialClass>(material, nullptr);
}

void MaterialPassClass::Set_Texture(TextureClass* texture, uint32_t stage)
{
    if (stage < MAX_TEX_STAGES)
        Replace_Counted(textures[stage], texture);
}

TextureClass* MaterialPassClass::Get_Texture(uint32_t stage) const
{
    return With_Reference(Peek_Texture(stage));
}

void MaterialPassClass::Set_Material(VertexMaterialClass* value)
{
    Replace_Counted(material, value);
}

VertexMaterialClass* MaterialPassClass::Get_Material() const
{
    return With_Reference(material);
}

void MaterialPassClass::Set_Shader(ShaderClass newShader)
{
    shader = newShader;
    // Works on the stored word, so Peek_Shader may return other fog bits than the caller passed
    // in.
    ShaderClass::Enable_Fog(shader, "MaterialPassClass");
}

void MaterialPassClass::Install_Materials() const
{
    RenderDevice::Set_Material(material);
    RenderDevice::Set_Shader(shader);
    // The smaller count keeps the loop within both the device and the array: with 4 device stages
    // textures 4 to 7 are not sent, with 16 only 8 stages are set.
    const uint32_t stages = std::min<uint32_t>(Device_Caps::Get_Texture_Stage_Count(), MAX_TEX_STAGES);
    for (uint32_t stage = 0; stage < stages; ++stage)
        RenderDevice::Set_Engine_Texture(stage, textures[stage]);
}
