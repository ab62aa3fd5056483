// The replay of recorded casters into the shadow map: equal casters as one instanced draw, what ends a
// batch, per-caster constants sent only when they change, and the statistics of the pass.
#include <gtest/gtest.h>

#include <string>

#include "Tests/Renderer/YY3D2/Common/ShadowFixture.h"

namespace {

// Records casters in an open shadow pass, replays them and counts what the fake back end logged
// during the replay. Neighbouring casters with equal state become one instanced draw, since their
// matrices lie in an instance stream in caster order. A caster without an equal neighbour goes
// through DrawIndexed with a constant block, which is sent only when its bytes change. Bones
// follow the same rule in a slot of their own.
constexpr uint32_t ALPHA_TEST = 15;
constexpr uint32_t ALPHA_REF = 24;

class ShadowReplayTest : public ShadowTest {
protected:
    // Returns the log position from before the replay, to be passed to Since. It does not present,
    // so a test that needs the end of the frame calls Present itself.
    size_t Replay()
    {
        const size_t mark = Gpu().calls.size();
        core->Finish_Scene_Effects();
        return mark;
    }
};

TEST_F(ShadowReplayTest, FiveEqualCastersAreOneInstancedDraw)
{
    ASSERT_TRUE(Start_Shadows());
    ASSERT_TRUE(Begin());
    // It takes caster number 0, so the batch below has to start at 1 and a start instance left at
    // 0 would show.
    Draw(0, 0, 2); // another geometry first
    for (int i = 0; i < 5; ++i) {
        Move_Object(static_cast<float>(i)); // the world matrix comes from the instance stream
        Draw(6, 4);
    }
    ASSERT_EQ(Casters(), 6u);
    const size_t mark = Replay();
    const std::vector<FakeGpu::Call> instanced = Since(mark, "DrawIndexedInstanced");
    ASSERT_EQ(instanced.size(), 1u);
    // Three indices for each instance, and five instances.
    EXPECT_EQ(instanced[0].value, 3u);
    EXPECT_EQ(instanced[0].count, 5u);
    EXPECT_EQ(instanced[0].numbers, (std::vector<uint32_t>{6, 4, 1})) << "start index, base vertex, first caster";
    // The first geometry has no equal neighbour and is drawn without instancing.
    EXPECT_EQ(Since(mark, "DrawIndexed").size(), 1u);
    // The instance stream carries every caster's matrix in caster order.
    const std::vector<uint8_t>& stream = Bytes_Of(Shadows().instanceBuffer.Get());
    // Each caster has 16 floats and element 12 is its x translation. Casters 2 and 3 were moved to
    // x = 1 and x = 2.
    EXPECT_FLOAT_EQ(Float_At(stream, 16 * 3 + 12), Float_At(stream, 16 * 2 + 12) + Shadows().lightMatrix[0])
        << "one unit along x moves by the light matrix's x scale";
    core->Present();

    char text[2048];
    core->Get_Frame_Statistics_Text(text, sizeof text);
    // Six casters in two draws: the single one and the batch.
    EXPECT_NE(std::string(text).find(" schattenwerfer 6 zeichnungen 2 kopien 0.0 kante "), std::string::npos) << text;
}

TEST_F(ShadowReplayTest, ADifferentAlphaReferenceEndsTheBatch)
{
    ASSERT_TRUE(Start_Shadows());
    CoreTexture* texture = nullptr;
    ASSERT_EQ(core->Create_Texture(4, 4, 1, 0, 21, 1, &texture), YY3D_OK);
    static const YY3DVertexElement TEXTURED[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                                 {0, 12, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0},
                                                 {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
    CoreVertexDeclaration* textured = nullptr;
    ASSERT_EQ(core->Create_Vertex_Declaration(TEXTURED, &textured), YY3D_OK);
    core->Set_Vertex_Declaration(textured);
    // The stride of 20 is 12 bytes of position and 8 of texture coordinates.
    core->Set_Vertex_Buffer(0, vertices, 0, 20);
    core->Set_Texture(0, texture);
    core->Set_Render_State(ALPHA_TEST, 1);
    ASSERT_TRUE(Begin());
    // The reference is one value for a whole draw, so casters that differ in it cannot share one.
    // The pairs give two batches, and the second starts at caster 2.
    for (uint32_t reference : {64u, 64u, 128u, 128u}) {
        core->Set_Render_State(ALPHA_REF, reference);
        Draw();
    }
    ASSERT_EQ(Casters(), 4u);
    EXPECT_EQ(Caster(0).permutation, 1u);
    // The reference is recorded in its range of 0 to 255, not scaled to 1.
    EXPECT_FLOAT_EQ(Caster(2).alphaRef, 128.0f);
    const size_t mark = Replay();
    const std::vector<FakeGpu::Call> instanced = Since(mark, "DrawIndexedInstanced");
    ASSERT_EQ(instanced.size(), 2u);
    EXPECT_EQ(instanced[0].count, 2u);
    EXPECT_EQ(instanced[1].numbers[2], 2u);
    core->Present();
    // The texture and the declaration are taken out of use before they are released.
    core->Set_Texture(0, nullptr);
    core->Release_Texture(texture);
    core->Set_Vertex_Declaration(declaration);
    core->Release_Vertex_Declaration(textured);
}

TEST_F(ShadowReplayTest, UnchangedPerCasterBytesAreNotUploadedAgain)
{
    ASSERT_TRUE(Start_Shadows());
    ASSERT_TRUE(Begin());
    // Three geometries with one world matrix: no batch, one block of constants.
    Draw(0);
    Draw(3);
    Draw(6);
    // Only the matrix changes here, which is enough to need a second block.
    Move_Object(5.0f);
    Draw(9);
    const size_t mark = Replay();
    EXPECT_EQ(Since(mark, "DrawIndexed").size(), 4u);
    size_t uploads = 0;
    // Other buffers are mapped as well, so only maps of the caster buffer count as uploads.
    for (const FakeGpu::Call& call : Since(mark, "Map"))
        uploads += call.object == Shadows().casterBuffer.Get();
    EXPECT_EQ(uploads, 2u) << "the first block and the moved one";
}

TEST_F(ShadowReplayTest, ThroughTheConstantRingBlocksAndBonesAreBoundByOffset)
{
    ASSERT_TRUE(Start_Shadows());
    Gpu().constantOffsets = true; // before the per-frame resources are made
    ASSERT_TRUE(Begin());
    ASSERT_TRUE(core->Is_Offset_Path_On());
    Draw(0);
    Draw(3);
    static const YY3DVertexElement SKINNED[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                                {0, 12, YY3D_DECLTYPE_FLOAT4, 0, YY3D_DECLUSAGE_TEXCOORD, 2},
                                                {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
    CoreVertexDeclaration* skinned = nullptr;
    ASSERT_EQ(core->Create_Vertex_Declaration(SKINNED, &skinned), YY3D_OK);
    core->Set_Vertex_Declaration(skinned);
    // Twelve floats for each of the two bones.
    const std::vector<float> bones(12 * 2, 0.5f);
    core->Set_Skin_Bones(bones.data(), 2);
    Draw(6);
    Draw(9); // the same bones: not sent again
    // The bones are gone from the core before the replay, so it has to work from what was recorded
    // with the casters.
    core->Set_Skin_Bones(nullptr, 0);
    ASSERT_EQ(Casters(), 4u);
    const size_t mark = Replay();
    size_t blocks = 0, bonesSent = 0, pixelBlocks = 0;
    // On this path a new block shows as a bind at another offset, so the binds of each slot are
    // counted instead of maps.
    for (const FakeGpu::Call& call : Since(mark, "VSSetConstantBuffers1")) {
        blocks += call.value == SHADOW_SLOT;
        bonesSent += call.value == SHADOW_BONE_SLOT;
    }
    for (const FakeGpu::Call& call : Since(mark, "PSSetConstantBuffers1"))
        pixelBlocks += call.value == SHADOW_SLOT;
    // The bones do not force a new block, because they are bound to another slot.
    EXPECT_EQ(blocks, 1u) << "one world matrix: one block for all four";
    EXPECT_EQ(pixelBlocks, 1u);
    EXPECT_EQ(bonesSent, 1u);
    EXPECT_EQ(Since(mark, "DrawIndexed").size(), 4u) << "four geometries, none batched";
    core->Present();
    core->Set_Vertex_Declaration(declaration);
    core->Release_Vertex_Declaration(skinned);
}

} // namespace
