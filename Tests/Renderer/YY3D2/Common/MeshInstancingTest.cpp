// Equal indexed draws between the instancing brackets drawn as one instanced draw, what ends a
// batch, the fall-back to single draws, and the skin-bone buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Tests/Renderer/YY3D2/Common/DrawFixture.h"

namespace {

// Sends small triangle draws to the core and reads from the fake GPU's call list which of them
// were joined, and when. WORLD and TEXTURE_FACTOR are the raw indexes given to Set_Transform and
// Set_Render_State; BONE_SLOT is the vertex constant buffer slot that Bone_Bindings looks for.
constexpr uint32_t WORLD = 256;
constexpr uint32_t TEXTURE_FACTOR = 60;
constexpr uint32_t BONE_SLOT = 9;

class MeshInstancingTest : public DrawTest {
protected:
    // Two calls with the same base vertex are equal draws, so a test varies this argument to get a
    // different one.
    void Draw(int32_t baseVertex = 0) { core->Draw_Indexed_Primitive(TRIANGLE_LIST, baseVertex, 0, 3, 0, 1); }
    // Changes only the world matrix, which may differ within a batch. The translation is in the
    // fourth row.
    void Move_Object(float x)
    {
        Matrix4x4 world;
        world[3] = {x, 0, 0, 1};
        core->Set_Transform(WORLD, world);
    }
    // One entry per instanced draw in call order, so a comparison checks the sizes of the batches
    // and their sequence together.
    std::vector<uint32_t> Instanced_Counts() const
    {
        std::vector<uint32_t> counts;
        for (const FakeGpu::Call& call : Gpu().Calls_Named("DrawIndexedInstanced"))
            counts.push_back(call.count);
        return counts;
    }
    size_t Bone_Bindings() const
    {
        size_t bindings = 0;
        for (const FakeGpu::Call& call : Gpu().Calls_Named("VSSetConstantBuffers"))
            bindings += call.value == BONE_SLOT;
        return bindings;
    }
};

// Draws 1 to 64 fill a batch. The 65th sends it off and waits alone until End_Instancing, where it
// becomes a plain draw without instance records.
TEST_F(MeshInstancingTest, SixtyFiveEqualDrawsAreOneInstancedDrawAndOnePlainOne)
{
    ASSERT_TRUE(Start_Drawing());
    core->Begin_Instancing();
    for (int i = 0; i < 65; ++i) {
        Move_Object(static_cast<float>(i));
        Draw();
    }
    EXPECT_EQ(Instanced_Counts(), std::vector<uint32_t>{64}) << "a full batch is drawn when the 65th arrives";
    EXPECT_EQ(Count("DrawIndexed"), 0u);
    core->End_Instancing();
    EXPECT_EQ(Instanced_Counts(), std::vector<uint32_t>{64});
    EXPECT_EQ(Count("DrawIndexed"), 1u) << "a batch of one is drawn as a plain draw";
    // The instance records went up in one 16384-byte buffer.
    EXPECT_EQ(Maps_Of_Size(16384).size(), 1u);

    // Outside the brackets every draw is drawn at once.
    Draw();
    EXPECT_EQ(Count("DrawIndexed"), 2u);
}

// Seven draws fall into batches of 2, 3 and 2. The new base vertex closes the first, the moved
// object stays in the second, and the texture factor closes that one.
TEST_F(MeshInstancingTest, AnotherDrawOrAnotherSharedStateEndsTheBatch)
{
    ASSERT_TRUE(Start_Drawing());
    core->Begin_Instancing();
    Draw();
    Draw();
    Draw(4); // another base vertex
    Draw(4);
    Move_Object(2.0f); // the per-object part may differ
    Draw(4);
    core->Set_Render_State(TEXTURE_FACTOR, 0xFF00FF00); // the shared part may not
    Draw(4);
    Draw(4);
    core->End_Instancing();
    EXPECT_EQ(Instanced_Counts(), (std::vector<uint32_t>{2, 3, 2}));
    EXPECT_EQ(Count("DrawIndexed"), 0u);
}

TEST_F(MeshInstancingTest, ADrawOfUserVerticesComesAfterTheQueuedDraws)
{
    ASSERT_TRUE(Start_Drawing());
    core->Begin_Instancing();
    Draw();
    Draw();
    const float vertices[3 * 4] = {};
    core->Draw_Primitive_User(TRIANGLE_LIST, 1, vertices, 4 * sizeof(float));
    std::vector<std::string> draws;
    // Both names are gathered in one pass, because separate counts would not show which draw came
    // first. End_Instancing has not run yet, so it was the user draw that sent the queue.
    for (const FakeGpu::Call& call : Gpu().calls)
        if (call.name == "DrawIndexedInstanced" || call.name == "Draw")
            draws.push_back(call.name);
    EXPECT_EQ(draws, (std::vector<std::string>{"DrawIndexedInstanced", "Draw"}));
    core->End_Instancing();
}

TEST_F(MeshInstancingTest, ASkinnedDrawEndsTheBatchAndIsDrawnAtOnce)
{
    ASSERT_TRUE(Start_Drawing());
    core->Begin_Instancing();
    Draw();
    Draw();
    // Twelve floats per bone, three bones.
    const std::vector<float> bones(3 * 12, 0.5f);
    core->Set_Skin_Bones(bones.data(), 3);
    Draw();
    EXPECT_EQ(Instanced_Counts(), std::vector<uint32_t>{2});
    EXPECT_EQ(Count("DrawIndexed"), 1u);
    core->End_Instancing();
    // Still one: the skinned draw was never queued, so the closing bracket finds nothing left to
    // draw.
    EXPECT_EQ(Count("DrawIndexed"), 1u);
}

TEST_F(MeshInstancingTest, BonesTakeTheSkinnedPermutationOnlyForVerticesWithCoordinateSetTwo)
{
    ASSERT_TRUE(Start_Drawing());
    Draw();
    const uint32_t plainCompiles = Gpu().compileCount;
    const std::vector<float> bones(2 * 12, 0.5f);
    core->Set_Skin_Bones(bones.data(), 2);
    Draw();
    EXPECT_EQ(Gpu().compileCount, plainCompiles) << "no bone index: the draw keeps its permutation";
    // Both draws share one shader, which is bound a single time.
    EXPECT_EQ(Count("VSSetShader"), 1u);

    static const YY3DVertexElement SKINNED[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                                {0, 12, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0},
                                                {0, 20, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 1},
                                                {0, 28, YY3D_DECLTYPE_FLOAT1, 0, YY3D_DECLUSAGE_TEXCOORD, 2},
                                                {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
    CoreVertexDeclaration* skinned = nullptr;
    ASSERT_EQ(core->Create_Vertex_Declaration(SKINNED, &skinned), YY3D_OK);
    core->Set_Vertex_Declaration(skinned);
    Draw();
    core->Set_Skin_Bones(nullptr, 0);
    Draw();
    const std::vector<FakeGpu::Call> bound = Gpu().Calls_Named("VSSetShader");
    ASSERT_EQ(bound.size(), 3u) << "the skinned permutation, then the plain one of the same vertices";
    EXPECT_NE(bound[1].object, bound[2].object);
    // The two new compiles match the two draws with the new declaration, one with bones and one
    // without.
    EXPECT_EQ(Gpu().compileCount, plainCompiles + 2);
    // The fixture's declaration is bound again before the other is released.
    core->Set_Vertex_Declaration(declaration);
    core->Release_Vertex_Declaration(skinned);
}

// One draw before the brackets and three from the failed batch make 4 plain draws. The fifth is
// counted before End_Instancing, so it was not queued.
TEST_F(MeshInstancingTest, AFailedInstancedPreparationDrawsTheBatchSinglyAndEndsInstancing)
{
    ASSERT_TRUE(Start_Drawing());
    Draw(); // the plain shaders are made before the compiler starts failing
    Gpu().compileFailure = E_FAIL;
    core->Begin_Instancing();
    Draw();
    Draw();
    Draw();
    core->End_Instancing();
    EXPECT_EQ(Count("DrawIndexedInstanced"), 0u);
    EXPECT_EQ(Count("DrawIndexed"), 4u);

    core->Begin_Instancing();
    Draw();
    EXPECT_EQ(Count("DrawIndexed"), 5u) << "instancing stays off for this device";
    core->End_Instancing();
}

TEST_F(MeshInstancingTest, BonesAreUploadedWhenTheyChangeAndBoundWhileSet)
{
    ASSERT_TRUE(Start_Drawing());
    EXPECT_EQ(core->Get_Max_Skin_Bones(), 64u);
    // Holds 65 full bones, so the refused call still points at enough data.
    const std::vector<float> bones(65 * 12, 0.25f);
    core->Set_Skin_Bones(bones.data(), 65);
    Draw();
    EXPECT_EQ(Bone_Bindings(), 0u) << "more than 64 bones is no bones";

    core->Set_Skin_Bones(bones.data(), 3);
    Draw();
    core->Set_Skin_Bones(bones.data(), 3);
    Draw();
    // 16 bytes ahead of 64 bones of 48 bytes: 3088 bytes, the same size even for 3 bones. Setting
    // equal bones again adds no second upload.
    const std::vector<FakeGpu::Call> uploads = Maps_Of_Size(16 + 64 * 48);
    ASSERT_EQ(uploads.size(), 1u);
    const std::vector<uint8_t>& bytes = Bytes_Of(uploads[0].object);
    EXPECT_EQ(Float_At(bytes, 0), 3.0f);
    EXPECT_EQ(Float_At(bytes, 1), 0.0f);
    EXPECT_EQ(Float_At(bytes, 3), 0.0f);
    // Index 0 holds the bone count, and the first bone begins at float 4, which is byte 16.
    EXPECT_EQ(Float_At(bytes, 4), 0.25f);
    EXPECT_EQ(Bone_Bindings(), 2u);

    // A null pointer means no bones whatever the count says, so the number of bindings stays at 2.
    core->Set_Skin_Bones(nullptr, 3);
    Draw();
    EXPECT_EQ(Bone_Bindings(), 2u);
}

} // namespace
