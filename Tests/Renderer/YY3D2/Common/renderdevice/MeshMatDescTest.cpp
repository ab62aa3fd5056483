// Mesh material descriptions: coordinate buffers shared by content, per-vertex and single materials,
// copies, the alternate look and the colour folding after loading.
#include <gtest/gtest.h>

#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/MeshMatDesc.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace {

// `count` coordinates that differ per `seed`.
std::vector<Vector2> Coordinates(int seed, int count = 4)
{
    std::vector<Vector2> uv;
    for (int i = 0; i < count; ++i)
        uv.emplace_back(float(seed) + 0.25f * float(i), float(seed * 3 - i));
    return uv;
}

TEST(MeshMatDescTest, EqualCoordinateArraysShareOneBufferAndTheNinthFindsNoSlot)
{
    MeshMatDescClass desc;
    desc.Reset(2, 4, 4);
    const std::vector<Vector2> same = Coordinates(1);
    desc.Install_UV_Array(0, 0, same.data(), 4);
    desc.Install_UV_Array(0, 1, same.data(), 4);
    EXPECT_EQ(desc.Get_UV_Source(0, 0), 0);
    EXPECT_EQ(desc.Get_UV_Source(0, 1), 0);
    EXPECT_EQ(desc.Peek_UV_Array_By_Index(1), nullptr);
    EXPECT_EQ(desc.Get_UV_Array(0, 1)[3].X, same[3].X);

    // Eight more different arrays: seven fill slots 1-7, the last finds none and leaves its stage as
    // it was (pass 3, stage 1 still -1).
    MeshMatDescClass full;
    full.Reset(2, 4, 4);
    for (int i = 0; i < 8; ++i) {
        const std::vector<Vector2> uv = Coordinates(10 + i);
        full.Install_UV_Array(i / 2, i % 2, uv.data(), 4);
        EXPECT_EQ(full.Get_UV_Source(i / 2, i % 2), i);
    }
    const std::vector<Vector2> ninth = Coordinates(99);
    full.Install_UV_Array(0, 0, ninth.data(), 4);
    EXPECT_EQ(full.Get_UV_Source(0, 0), 0);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_NE(full.Peek_UV_Array_By_Index(slot), nullptr) << slot;
}

TEST(MeshMatDescTest, PerVertexAndSingleMaterials)
{
    MeshMatDescClass desc;
    desc.Reset(6, 10, 1);
    auto* single = new VertexMaterialClass();
    desc.Set_Single_Material(single, 0);
    EXPECT_EQ(single->Num_Refs(), 2);
    // A single material answers for every vertex, with one more reference each time.
    for (int vertex = 0; vertex < 3; ++vertex) {
        VertexMaterialClass* got = desc.Get_Material(vertex, 0);
        EXPECT_EQ(got, single);
        EXPECT_EQ(single->Num_Refs(), 3 + vertex);
    }
    for (int vertex = 0; vertex < 3; ++vertex)
        single->Release_Ref();

    auto* perVertex = new VertexMaterialClass();
    desc.Set_Material(3, perVertex, 0);
    for (int vertex = 0; vertex < 10; ++vertex)
        EXPECT_EQ(desc.Peek_Material(vertex, 0), vertex == 3 ? perVertex : nullptr) << vertex;
    EXPECT_EQ(perVertex->Num_Refs(), 2);
    desc.Reset(0, 0, 1);
    EXPECT_EQ(perVertex->Num_Refs(), 1);
    EXPECT_EQ(single->Num_Refs(), 1);
    EXPECT_TRUE(desc.Is_Empty());
    perVertex->Release_Ref();
    single->Release_Ref();
}

TEST(MeshMatDescTest, CopyOwnsNewArraysHoldingTheSameTextures)
{
    auto* brick = new TextureClass("brick.tga", nullptr, 0, 0, true, true);
    auto* sand = new TextureClass("sand.tga", nullptr, 0, 0, true, true);
    auto* material = new VertexMaterialClass();
    {
        MeshMatDescClass desc;
        desc.Reset(3, 3, 1);
        desc.Set_Texture(0, brick, 0, 0);
        desc.Set_Texture(2, sand, 0, 0);
        desc.Set_Material(1, material, 0);
        desc.Set_Shader(1, ShaderClass(0x1234), 0);
        EXPECT_EQ(brick->Num_Refs(), 2);

        MeshMatDescClass copy(desc);
        EXPECT_NE(copy.Peek_Texture_Array(0, 0), desc.Peek_Texture_Array(0, 0));
        EXPECT_NE(copy.Peek_Material_Array(0), desc.Peek_Material_Array(0));
        EXPECT_EQ(copy.Peek_Texture(0, 0, 0), brick);
        EXPECT_EQ(copy.Peek_Texture(1, 0, 0), nullptr);
        EXPECT_EQ(copy.Peek_Texture(2, 0, 0), sand);
        EXPECT_EQ(copy.Peek_Material(1, 0), material);
        EXPECT_EQ(copy.Get_Shader(1, 0).Get_Bits(), 0x1234u);
        EXPECT_EQ(brick->Num_Refs(), 3);
        EXPECT_EQ(sand->Num_Refs(), 3);
        EXPECT_EQ(material->Num_Refs(), 3);
        // Changing the copy's array leaves the source alone.
        copy.Set_Texture(0, sand, 0, 0);
        EXPECT_EQ(desc.Peek_Texture(0, 0, 0), brick);
        // Assigning a description to itself keeps it.
        const MeshMatDescClass& same = copy;
        copy = same;
        EXPECT_EQ(copy.Peek_Texture(0, 0, 0), sand);
    }
    EXPECT_EQ(brick->Num_Refs(), 1);
    EXPECT_EQ(sand->Num_Refs(), 1);
    EXPECT_EQ(material->Num_Refs(), 1);
    brick->Release_Ref();
    sand->Release_Ref();
    material->Release_Ref();
}

TEST(MeshMatDescTest, AlternateLookTakesWhatItSetsAndCopiesTheDefaultMaterial)
{
    auto* defaultMaterial = new VertexMaterialClass();
    defaultMaterial->Set_Diffuse(0.25f, 0.5f, 0.75f);
    auto* alternateMaterial = new VertexMaterialClass();
    MeshMatDescClass defaultDesc, alternateDesc, desc;
    defaultDesc.Reset(2, 4, 2);
    alternateDesc.Reset(2, 4, 2);
    defaultDesc.Set_Single_Material(defaultMaterial, 0);
    defaultDesc.Set_Single_Material(defaultMaterial, 1);
    alternateDesc.Set_Single_Material(alternateMaterial, 1);
    const std::vector<Vector2> uv = Coordinates(5);
    defaultDesc.Install_UV_Array(0, 0, uv.data(), 4);
    defaultDesc.Set_Diffuse_Color_Source(0, 1);

    desc.Init_Alternate(defaultDesc, alternateDesc);
    // Pass 0: the alternate sets nothing, so it gets its own copy of the default's material.
    ASSERT_NE(desc.Peek_Single_Material(0), nullptr);
    EXPECT_NE(desc.Peek_Single_Material(0), defaultMaterial);
    EXPECT_EQ(desc.Peek_Single_Material(0)->Get_Diffuse().Z, 0.75f);
    // Pass 1: the alternate's own material, shared.
    EXPECT_EQ(desc.Peek_Single_Material(1), alternateMaterial);
    // The default's coordinates are shared into the first free slot; the diffuse source is kept.
    EXPECT_EQ(desc.Get_UV_Source(0, 0), 0);
    EXPECT_EQ(desc.Peek_UV_Array_By_Index(0), defaultDesc.Peek_UV_Array_By_Index(0));
    EXPECT_EQ(desc.Get_Diffuse_Color_Source(0), 1u);
    defaultMaterial->Release_Ref();
    alternateMaterial->Release_Ref();
}

TEST(MeshMatDescTest, PostLoadGivesEveryPassAMaterialAndFoldsDiffuseIntoVertexColours)
{
    MeshMatDescClass desc;
    desc.Reset(1, 3, 2);
    // Pass 1 has no material at all: it gets a new one with the pass's sources.
    desc.Set_Emissive_Color_Source(1, 2);
    auto* material = new VertexMaterialClass();
    material->Set_Diffuse(0.5f, 0.5f, 0.5f);
    material->Set_Ambient(0.0f, 0.0f, 0.0f);
    material->Set_Emissive(0.0f, 0.0f, 0.0f);
    material->Set_Opacity(1.0f);
    desc.Set_Single_Material(material, 0);
    desc.Set_Diffuse_Color_Source(0, 1);
    uint32_t* colours = desc.Get_Color_Array(0, true);
    ASSERT_NE(colours, nullptr);
    for (int v = 0; v < 3; ++v)
        colours[v] = 0xFF808080u;

    desc.Post_Load_Process(true);
    ASSERT_NE(desc.Peek_Single_Material(1), nullptr);
    EXPECT_EQ(desc.Peek_Single_Material(1)->Get_Emissive_Color_Source(), 2u);
    EXPECT_EQ(desc.Get_Emissive_Color_Source(1), 0u);
    EXPECT_TRUE(desc.Peek_Single_Material(1)->Get_Lighting());
    // 128 / 255 x 0.5 x 255 = 64, alpha 255 x opacity 1.
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(colours[v], 0xFF404040u) << v;
    EXPECT_EQ(material->Get_Diffuse_Color_Source(), 1u);
    EXPECT_EQ(material->Get_Ambient_Color_Source(), 0u);
    EXPECT_EQ(material->Get_UV_Source(0), 0u);
    material->Release_Ref();
}

} // namespace
