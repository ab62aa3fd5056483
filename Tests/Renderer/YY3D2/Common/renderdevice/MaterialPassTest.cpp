// Material passes: counted textures and material, and what Install_Materials leaves in the device
// layer's caches.
#include <gtest/gtest.h>

#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

using MaterialPassTest = YY3DFrame;

TEST_F(MaterialPassTest, ANewPassInstallsNothingAndShaderZero)
{
    auto* texture = new TextureClass(16, 16, 7, 1, TextureClass::POOL_MANAGED, false, true);
    auto* material = new VertexMaterialClass;
    // Texture, material and shader are filled with real values first; otherwise the empty state
    // after Install_Materials could simply be the state from the start.
    RenderDevice::Set_Engine_Texture(0, texture);
    RenderDevice::Set_Material(material);
    RenderDevice::Set_Shader(ShaderClass(0x1234));
    auto* pass = new MaterialPassClass;
    pass->Install_Materials();
    EXPECT_EQ(RenderDevice::Peek_Engine_Texture(0), nullptr);
    EXPECT_EQ(RenderDevice::Peek_Material(), nullptr);
    EXPECT_EQ(RenderDevice::Get_Shader().Get_Bits(), 0u);
    // Back to the test's own reference: by installing nothing, the pass made the device layer let
    // go of what it held.
    EXPECT_EQ(texture->Num_Refs(), 1);
    EXPECT_EQ(material->Num_Refs(), 1);
    pass->Release_Ref();
    texture->Release_Ref();
    material->Release_Ref();
}

TEST_F(MaterialPassTest, TexturesAndMaterialAreCounted)
{
    // The test puts its texture in stage 1, which exists only on a device with at least two
    // stages.
    ASSERT_GE(Device_Caps::Get_Texture_Stage_Count(), 2u);
    auto* texture = new TextureClass(16, 16, 7, 1, TextureClass::POOL_MANAGED, false, true);
    auto* material = new VertexMaterialClass;
    auto* pass = new MaterialPassClass;
    pass->Set_Texture(texture, 1);
    EXPECT_EQ(texture->Num_Refs(), 2);
    pass->Set_Texture(texture, 1); // the same texture again keeps its count
    EXPECT_EQ(texture->Num_Refs(), 2);
    pass->Set_Material(material);
    EXPECT_EQ(material->Num_Refs(), 2);

    // The getters add a reference for the caller, unlike the Peek methods of the device layer, so
    // each result has to be released.
    TextureClass* got = pass->Get_Texture(1);
    EXPECT_EQ(got, texture);
    EXPECT_EQ(texture->Num_Refs(), 3);
    got->Release_Ref();
    VertexMaterialClass* gotMaterial = pass->Get_Material();
    EXPECT_EQ(material->Num_Refs(), 3);
    gotMaterial->Release_Ref();
    EXPECT_EQ(pass->Get_Texture(0), nullptr);

    pass->Install_Materials();
    EXPECT_EQ(RenderDevice::Peek_Engine_Texture(1), texture);
    EXPECT_EQ(RenderDevice::Peek_Engine_Texture(0), nullptr);
    EXPECT_EQ(RenderDevice::Peek_Material(), material);
    // This is the pass's only reference, so the pass goes and gives up its hold on texture and
    // material; what it installed stays in the device layer.
    pass->Release_Ref();
    EXPECT_EQ(texture->Num_Refs(), 2); // the device layer's reference
    // The device layer keeps its references until something else is set, so the stage and the
    // material are emptied before the counts are checked.
    RenderDevice::Set_Engine_Texture(1, nullptr);
    RenderDevice::Set_Material(nullptr);
    EXPECT_EQ(texture->Num_Refs(), 1);
    texture->Release_Ref();
    material->Release_Ref();
}
