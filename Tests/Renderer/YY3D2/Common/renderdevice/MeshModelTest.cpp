// Mesh models: copies with private materials and shared textures, the skin vertex buffer against the
// device's bone palette, replacing a texture, and the same model with and without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"
#include "Tests/Support/RecordingMeshRenderer.h"

namespace {

using mesh_fixture::Held;
using mesh_fixture::Load_Model;

// The writer's cube with a second texture stage in its pass, naming texture `stage1Texture`, and
// a second texture "other.tga" in its list; bone links 0, 1, 2, ..., span `boneSpan`.
MeshDef Two_Stage_Cube(uint32_t stage1Texture, uint16_t boneSpan = 0)
{
    MeshDef cube = Cube_Mesh("Cube");
    // The chunks are edited by their position in what Cube_Mesh returns, so a change to its chunk
    // order makes these lines alter the wrong ones.
    cube.Chunks[1] = Material_Info_Chunk(1, 1, 1, 2);
    // The length 10 is the nine characters of "other.tga" plus the terminating zero, which thereby
    // becomes part of the chunk's data.
    cube.Chunks[4].Children.push_back({0x31, {}, {{0x32, std::string("other.tga", 10), {}}}});
    cube.Chunks[5].Children.push_back(Container_Chunk(0x48, {Mesh_Words_Chunk(0x49, {stage1Texture})}));
    // With the default of 0 no links are added, which lets a test push its own influences chunk.
    // Otherwise the integer division gives vertex 0 link 0 and vertex 7 link boneSpan - 1: a span
    // of 3 yields 0, 0, 0, 0, 1, 1, 1, 2.
    if (boneSpan > 0) {
        std::vector<uint16_t> links;
        for (uint16_t v = 0; v < 8; ++v)
            links.push_back(uint16_t(v * (boneSpan - 1) / 7));
        cube.Chunks.push_back(Mesh_Influences_Chunk(links));
    }
    return cube;
}

// A recording render core with a device, the asset manager installed over it; `headless` loaded
// before either existed, with texturing off.
class MeshModelTest : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3D::Enable_Texturing(false);
        {
            // The block ends this manager before the device is set up and before `manager` is
            // made, so the two do not overlap. `headless` outlives the manager that loaded it.
            YY3DAssetManager headlessManager;
            headless = Load_Model(Mesh_Chunk(Two_Stage_Cube(0, 3)));
        }
        YY3D::Enable_Texturing(true);
        YY3DFrame::SetUp();
        manager.emplace();
    }
    // Undoes SetUp in reverse: the models and assets go first, then the manager, and the base's
    // frame last.
    void TearDown() override
    {
        headless.reset();
        manager->Free_Assets();
        manager.reset();
        YY3DFrame::TearDown();
    }

    Held<MeshModelClass> headless;
    // Optional so that its construction can wait until YY3DFrame::SetUp has run.
    std::optional<YY3DAssetManager> manager;
};

TEST_F(MeshModelTest, CopyHasPrivateMaterialsAndSharesTheTextureUsedTwice)
{
    auto model = Load_Model(Mesh_Chunk(Two_Stage_Cube(0)));
    ASSERT_NE(model, nullptr);
    const MeshMatDescClass& source = *model->Peek_Current_Description();
    TextureClass* texture = source.Peek_Single_Texture(0, 0);
    ASSERT_NE(texture, nullptr);
    // Both stages must name one texture here, or the copy would not be tried on a texture that is
    // used twice.
    ASSERT_EQ(source.Peek_Single_Texture(0, 1), texture);

    Held<MeshModelClass> copy(new MeshModelClass(*model));
    const MeshMatDescClass& copied = *copy->Peek_Current_Description();
    EXPECT_EQ(copied.Peek_Single_Texture(0, 0), texture);
    EXPECT_EQ(copied.Peek_Single_Texture(0, 1), texture);
    EXPECT_EQ(copy->Peek_Material_Info()->Peek_Texture(0), texture);
    VertexMaterialClass* material = copied.Peek_Single_Material(0);
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material, source.Peek_Single_Material(0));
    // The copied description has to point at the copy's own material list, not at a third instance
    // or back at the source's.
    EXPECT_EQ(material, copy->Peek_Material_Info()->Peek_Vertex_Material(0));
    EXPECT_STREQ(material->Get_Name(), "CubeMaterial");
    // Changing the copy's material leaves the original's colour.
    material->Set_Diffuse(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(source.Peek_Single_Material(0)->Get_Diffuse().X, 1.0f);
    // Geometry is shared by address, unlike the materials.
    EXPECT_EQ(copy->Get_Vertex_Array(), model->Get_Vertex_Array());
    EXPECT_FALSE(copy->Is_Registered());
}

TEST_F(MeshModelTest, SkinBufferOnlyWhenTheLinksFitThePalette)
{
    struct Case {
        uint32_t palette;
        uint16_t span;
        bool built;
    };
    // A span equal to the palette size still fits (4 of 4), one bone more does not (4 of 3), and a
    // palette of 0 refuses even two bones.
    const Case cases[] = {{3, 4, false}, {4, 4, true}, {0, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        core.maxSkinBones = c.palette;
        core.bufferCreations.clear();
        auto model = Load_Model(Mesh_Chunk(Two_Stage_Cube(0, c.span)));
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(core.bufferCreations.empty()) << "loading made a device buffer";
        // Starting from -1 shows that the call writes both outputs even when it returns null: 0
        // and 0 in that case.
        int32_t first = -1;
        int32_t span = -1;
        EXPECT_EQ(model->Get_Skin_Vertex_Buffer(first, span) != nullptr, c.built);
        EXPECT_EQ(span, c.built ? int32_t(c.span) : 0);
        EXPECT_EQ(first, 0);
        // A larger palette later does not build it: the buffer is tried once.
        core.maxSkinBones = 64;
        EXPECT_EQ(model->Get_Skin_Vertex_Buffer(first, span) != nullptr, c.built);
        // Counts creations over both calls: a built buffer is reused by the second call, and a
        // refused one is not attempted again.
        EXPECT_EQ(core.bufferCreations.size(), c.built ? 1u : 0u);
    }
}

TEST_F(MeshModelTest, SkinBufferHoldsBoneIndicesFromTheFirstBone)
{
    core.maxSkinBones = 8;
    MeshDef cube = Two_Stage_Cube(0);
    // The lowest link is 5 and the highest 7, so the first bone is 5 and the span 7 - 5 + 1 = 3.
    // The links are deliberately unsorted at the end.
    cube.Chunks.push_back(Mesh_Influences_Chunk({5, 5, 6, 6, 7, 7, 5, 6}));
    auto model = Load_Model(Mesh_Chunk(cube));
    ASSERT_NE(model, nullptr);
    int32_t first = 0;
    int32_t span = 0;
    DeviceVertexBufferClass* buffer = model->Get_Skin_Vertex_Buffer(first, span);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(span, 3);
    // 48 bytes a vertex; the bone index is the last float.
    const std::vector<uint8_t>& bytes = core.Buffer_Bytes(buffer->Get_Core_Buffer());
    ASSERT_GE(bytes.size(), 8u * 48u);
    float bone = 0.0f;
    // Vertex 4 has link 7, stored relative to the first bone as 7 - 5 = 2. Its last float starts
    // at byte 4 x 48 + 44 = 236.
    std::memcpy(&bone, &bytes[4 * 48 + 44], sizeof(bone));
    EXPECT_EQ(bone, 2.0f);
    float x = 0.0f;
    std::memcpy(&x, &bytes[1 * 48], sizeof(x));
    EXPECT_EQ(x, -1.0f);
}

TEST_F(MeshModelTest, ReplaceTextureChangesOnlyTheStageThatUsesIt)
{
    // Declared before the model, so it is destroyed after it and can still record the
    // unregistering, even if an assertion leaves the test early.
    Tests::RecordingMeshRenderer batcher;
    auto model = Load_Model(Mesh_Chunk(Two_Stage_Cube(1)));
    ASSERT_NE(model, nullptr);
    MeshMatDescClass& description = *model->Peek_Current_Description();
    TextureClass* cube = description.Peek_Single_Texture(0, 0);
    TextureClass* other = description.Peek_Single_Texture(0, 1);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(cube, other);
    model->Register_For_Rendering();
    TextureClass* replacement = manager->Get_Texture("replacement.tga");
    model->Replace_Texture(other, replacement);
    EXPECT_EQ(description.Peek_Single_Texture(0, 0), cube);
    EXPECT_EQ(description.Peek_Single_Texture(0, 1), replacement);
    // Asserted, not just expected, because calls[1] is indexed next; entry 0 is the registration
    // made above.
    ASSERT_EQ(batcher.Kinds(), "register texture");
    EXPECT_EQ(batcher.calls[1].Container, batcher.Container());
    EXPECT_EQ(batcher.calls[1].OldTexture, other);
    EXPECT_EQ(batcher.calls[1].NewTexture, replacement);
    replacement->Release_Ref();
    // Dropping the held reference destroys the model, which takes itself out of the batcher.
    model.reset();
    EXPECT_EQ(batcher.Kinds(), "register texture unregister");
}

TEST_F(MeshModelTest, HeadlessLoadGivesTheSameGeometryAndBonesAsOneWithADevice)
{
    auto withDevice = Load_Model(Mesh_Chunk(Two_Stage_Cube(0, 3)));
    ASSERT_NE(headless, nullptr);
    ASSERT_NE(withDevice, nullptr);
    // Checked before the comparisons because memcmp reads eight vertices from both arrays.
    ASSERT_EQ(headless->Get_Vertex_Count(), 8);
    ASSERT_EQ(withDevice->Get_Vertex_Count(), 8);
    ASSERT_EQ(withDevice->Get_Polygon_Count(), 12);
    EXPECT_EQ(std::memcmp(headless->Get_Vertex_Array(), withDevice->Get_Vertex_Array(), 8 * sizeof(Vector3)), 0);
    EXPECT_EQ(std::memcmp(headless->Get_Polygon_Array(), withDevice->Get_Polygon_Array(), 12 * sizeof(Vector3i16)), 0);
    EXPECT_EQ(std::memcmp(headless->Get_Bone_Links(), withDevice->Get_Bone_Links(), 8 * sizeof(uint16_t)), 0);
    // Vertex 7 gets 7 x 2 / 7 = 2, the last bone of a span of 3.
    EXPECT_EQ(withDevice->Get_Bone_Links()[7], 2);
    EXPECT_EQ(headless->Get_Flags(), withDevice->Get_Flags());
    EXPECT_EQ(headless->Peek_Material_Info()->Vertex_Material_Count(), 1);
    EXPECT_EQ(headless->Peek_Current_Description()->Get_Single_Shader(0),
              withDevice->Peek_Current_Description()->Get_Single_Shader(0));
    // Neither loading nor reading the arrays makes a device buffer.
    EXPECT_TRUE(core.bufferCreations.empty());
}

} // namespace
