// The recording of shadow casters while the scene is drawn: which draws are left out, the caster kinds
// (alpha-tested, skinned, trees), the limits of the stores, and caster-only draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "Tests/Renderer/YY3D2/Common/ShadowFixture.h"
#include "Tests/Support/EngineLogLines.h"

namespace {

// The tests run against the fake back end and read what the shadow pass recorded, not a picture.
// Start_Shadows readies the core, camera and buffers; Begin then opens a pass, the test changes
// one piece of state, and Draw either adds a caster or does not. The result is read back through
// Casters, Caster and Shadows. Objects a test creates hang on the fixture, which unbinds them
// before it releases them.
constexpr uint32_t Z_ENABLE = 7;
constexpr uint32_t Z_WRITE = 14;
constexpr uint32_t ALPHA_TEST = 15;
constexpr uint32_t ALPHA_BLEND = 27;
constexpr uint32_t COLOUR_WRITE = 168;
// A texture stage state, set through Set_Texture_Stage_State, unlike the render states above.
constexpr uint32_t TEXCOORD_INDEX = 11;

class ShadowCasterTest : public ShadowTest {
protected:
    // Each object is unbound before it is released, so the core never has a released one bound.
    // The base comes last, because these releases still need the core.
    void TearDown() override
    {
        core->Set_Texture(0, nullptr);
        if (texture != nullptr)
            core->Release_Texture(texture);
        core->Set_Vertex_Shader(nullptr);
        if (userShader != nullptr)
            core->Release_Vertex_Shader(userShader);
        core->Set_Vertex_Declaration(declaration);
        if (other != nullptr)
            core->Release_Vertex_Declaration(other);
        ShadowTest::TearDown();
    }
    void Use_Declaration(std::vector<YY3DVertexElement> elements)
    {
        // Callers pass only the real elements; the closing entry is added here, which is why the
        // vector is taken by value.
        elements.push_back({0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0});
        // The fixture's own declaration is bound first, so that the one from an earlier call can
        // be released. Tests may therefore call this once per case.
        core->Set_Vertex_Declaration(declaration);
        if (other != nullptr)
            core->Release_Vertex_Declaration(other);
        // Cleared before the ASSERT: if creation fails, the function returns here and TearDown
        // must not release the old pointer a second time.
        other = nullptr;
        ASSERT_EQ(core->Create_Vertex_Declaration(elements.data(), &other), YY3D_OK);
        core->Set_Vertex_Declaration(other);
    }
    void Use_Texture()
    {
        // For one call per test: an earlier texture is not released here, as the other two helpers
        // do.
        ASSERT_EQ(core->Create_Texture(4, 4, 1, 0, 21, 1, &texture), YY3D_OK);
        core->Set_Texture(0, texture);
        core->Set_Render_State(ALPHA_TEST, 1);
    }
    void Use_User_Shader(const char* name)
    {
        // The source is the same for any name, so a case with the tree shader differs from one
        // with the water shader by the name alone.
        const char source[] = "// user shader\n";
        // Released without being unbound, so the caller must have unbound the earlier shader. The
        // case table does so after each case.
        if (userShader != nullptr)
            core->Release_Vertex_Shader(userShader);
        userShader = nullptr;
        // The length leaves out the terminating zero.
        ASSERT_EQ(core->Create_Vertex_Shader(source, sizeof source - 1, name, &userShader), YY3D_OK);
        core->Set_Vertex_Shader(userShader);
    }

    CoreTexture* texture = nullptr;
    CoreVertexShader* userShader = nullptr;
    CoreVertexDeclaration* other = nullptr;
};

TEST_F(ShadowCasterTest, DrawsThatCannotCastAShadowAreNotRecorded)
{
    // prepare runs between Begin and Draw; casters is the exact count expected after that single
    // draw.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        uint32_t casters;
    };
    const Case cases[] = {
        {"a plain draw", [] {}, 1},
        {"z test off", [this] { core->Set_Render_State(Z_ENABLE, 0); }, 0},
        {"z write off", [this] { core->Set_Render_State(Z_WRITE, 0); }, 0},
        {"colour writes off", [this] { core->Set_Render_State(COLOUR_WRITE, 0); }, 0},
        {"blending without alpha test", [this] { core->Set_Render_State(ALPHA_BLEND, 1); }, 0},
        {"blending with alpha test",
         [this] {
             core->Set_Render_State(ALPHA_BLEND, 1);
             core->Set_Render_State(ALPHA_TEST, 1);
         },
         1},
        {"another projection (1,1)",
         [this] {
             // The pass keeps the camera's projection from Begin, while the draw now uses one
             // whose first element grew from about 2.14 (1 / tan 25°) to 3.22. The mismatch alone
             // must keep the draw out.
             Matrix4x4 projection;
             core->Get_Transform(PROJECTION, projection);
             projection[0].X *= 1.5f;
             core->Set_Transform(PROJECTION, projection);
         },
         0},
        {"a user vertex shader", [this] { Use_User_Shader("water.vs.hlsl"); }, 0},
        {"the tree vertex shader", [this] { Use_User_Shader("trees.vs.hlsl"); }, 1},
        {"a transformed position",
         [this] {
             // The usage is still POSITION; the four-component type is what marks it as
             // transformed.
             Use_Declaration({{0, 0, YY3D_DECLTYPE_FLOAT4, 0, YY3D_DECLUSAGE_POSITION, 0}});
         },
         0},
    };
    // Started once for the whole table. No Present comes between the cases, so the exact counts
    // also need Begin to empty the caster list.
    ASSERT_TRUE(Start_Shadows());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Begin());
        c.prepare();
        Draw();
        EXPECT_EQ(Casters(), c.casters);
        // Back to the plain state for the next case.
        for (const auto& [state, value] :
             {std::pair{Z_ENABLE, 1u}, {Z_WRITE, 1u}, {COLOUR_WRITE, 15u}, {ALPHA_BLEND, 0u}, {ALPHA_TEST, 0u}}) {
            core->Set_Render_State(state, value);
        }
        // Undoes the projection case: this is the camera Start_Shadows set.
        Set_Camera(0.0f, -300.0f, 400.0f, 1000.0f);
        core->Set_Vertex_Shader(nullptr);
        core->Set_Vertex_Declaration(declaration);
    }
}

TEST_F(ShadowCasterTest, The8193rdCasterOfAFrameIsDroppedAndSaidOnce)
{
    ASSERT_TRUE(Start_Shadows());
    ASSERT_TRUE(Begin());
    // Counted beforehand, since the log may already hold such lines; only the increase is
    // compared.
    const size_t lines = Log_Lines_Containing("more than 8192 casters");
    // Two draws go over the limit, so a message per dropped caster would raise the count by 2
    // instead of 1.
    for (uint32_t i = 0; i < MAX_SHADOW_CASTERS + 2; ++i)
        Draw();
    EXPECT_EQ(Casters(), MAX_SHADOW_CASTERS);
    EXPECT_EQ(Log_Lines_Containing("more than 8192 casters"), lines + 1);
}

TEST_F(ShadowCasterTest, TheKindOfACasterFollowsItsTextureBonesAndShader)
{
    ASSERT_TRUE(Start_Shadows());
    struct Case {
        const char* name;
        std::vector<YY3DVertexElement> elements;
        uint32_t coordinateIndex;
        uint32_t bones;
        uint32_t permutation;
        float uvComponents;
        bool textured;
    };
    const YY3DVertexElement position = {0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0};
    // The index 5 and the missing set must still give a caster, only without its texture. The
    // skinned case also expects no alpha texture, although a texture is bound, the alpha test is
    // on and set 0 is declared.
    const Case cases[] = {
        {"alpha test through the second set",
         {position, {0, 12, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 1}},
         1,
         0,
         2,
         2.0f,
         true},
        {"a coordinate index above 3",
         {position, {0, 12, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 1}},
         5,
         0,
         0,
         0.0f,
         false},
        {"a set the declaration lacks",
         {position, {0, 12, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0}},
         1,
         0,
         0,
         0.0f,
         false},
        {"bones with the third set",
         {position,
          {0, 12, YY3D_DECLTYPE_FLOAT4, 0, YY3D_DECLUSAGE_TEXCOORD, 2},
          {0, 28, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0}},
         0,
         4,
         6,
         0.0f,
         false},
    };
    // Bound once: texture and alpha test stay on through the loop, so the cases differ only in
    // declaration, coordinate index and bones.
    Use_Texture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Begin());
        Use_Declaration(c.elements);
        core->Set_Texture_Stage_State(0, TEXCOORD_INDEX, c.coordinateIndex);
        // Twelve floats a bone, that is three rows of four: 4 bones make 48 floats.
        std::vector<float> bones(12 * c.bones, 0.5f);
        core->Set_Skin_Bones(c.bones != 0 ? bones.data() : nullptr, c.bones);
        Draw();
        // Must hold before Caster(0) is read, or the checks below would look at an entry this draw
        // did not write.
        ASSERT_EQ(Casters(), 1u);
        EXPECT_EQ(Caster(0).permutation, c.permutation);
        EXPECT_FLOAT_EQ(Caster(0).uvComponents, c.uvComponents);
        EXPECT_EQ(Caster(0).alphaTexture != nullptr, c.textured);
        EXPECT_EQ(Caster(0).boneCount, c.bones);
        EXPECT_EQ(Caster(0).instancedLayout != nullptr, c.bones == 0) << "skinned casters have no instanced form";
    }
    core->Set_Skin_Bones(nullptr, 0);
}

TEST_F(ShadowCasterTest, AFullBoneStoreDropsTheSkinnedCaster)
{
    ASSERT_TRUE(Start_Shadows());
    Use_Declaration({{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                     {0, 12, YY3D_DECLTYPE_FLOAT4, 0, YY3D_DECLUSAGE_TEXCOORD, 2}});
    ASSERT_TRUE(Begin());
    std::vector<float> bones(12 * 64, 0.25f);
    core->Set_Skin_Bones(bones.data(), 64);
    // A caster takes 3 * 64 = 192 rows, and 512 of them fill the store exactly. That is far below
    // the caster limit, so only the bone store can stop the last draw. The bones are set once, yet
    // each draw takes its own share.
    const uint32_t fit = SHADOW_BONE_FLOAT4 / (3 * 64); // 512 casters of 64 bones
    for (uint32_t i = 0; i < fit + 1; ++i)
        Draw();
    EXPECT_EQ(Casters(), fit);
    EXPECT_EQ(Shadows().boneFill, SHADOW_BONE_FLOAT4);
    core->Set_Skin_Bones(nullptr, 0);
}

TEST_F(ShadowCasterTest, TreeCastersShareEqualConstantBlocksAndTheSeventeenthIsDropped)
{
    ASSERT_TRUE(Start_Shadows());
    Use_User_Shader("trees.vs.hlsl");
    ASSERT_TRUE(Begin());
    float constants[11 * 4] = {};
    for (uint32_t block = 0; block < SHADOW_TREE_BLOCKS + 1; ++block) {
        // One changed float is enough to make a new block.
        constants[0] = static_cast<float>(block);
        core->Set_Vertex_Shader_Constant(8, constants, 11);
        Draw();
        Draw(); // the same constants: the last block again
    }
    EXPECT_EQ(Shadows().treeCount, SHADOW_TREE_BLOCKS);
    // Both draws with the seventeenth set of constants are dropped, leaving two casters per block:
    // casters 2n and 2n + 1 use block n.
    ASSERT_EQ(Casters(), 2 * SHADOW_TREE_BLOCKS);
    EXPECT_EQ(Caster(0).permutation, SHADOW_PERMUTATION_TREES);
    EXPECT_EQ(Caster(1).treeBlock, 0u);
    EXPECT_EQ(Caster(3).treeBlock, 1u);
    EXPECT_EQ(Caster(2 * SHADOW_TREE_BLOCKS - 1).treeBlock, SHADOW_TREE_BLOCKS - 1);
    EXPECT_EQ(Caster(0).instancedLayout, nullptr);
}

TEST_F(ShadowCasterTest, CasterOnlyDrawsAreRecordedButNotDrawn)
{
    ASSERT_TRUE(Start_Shadows());
    core->Set_Shadow_Caster_Only(true);
    EXPECT_FALSE(Shadows().casterOnly) << "only while the pass is open";
    ASSERT_TRUE(Begin());
    core->Set_Shadow_Caster_Only(true);
    // Remembers where the fake's call list ends, so that only later calls are searched.
    const size_t mark = Gpu().calls.size();
    Draw();
    EXPECT_TRUE(Since(mark, "DrawIndexed").empty());
    EXPECT_EQ(Casters(), 1u);
    core->Set_Shadow_Caster_Only(false);
    Draw();
    // Still counted from the same mark, so the one call found is this draw's and the caster-only
    // draw added none.
    EXPECT_EQ(Since(mark, "DrawIndexed").size(), 1u);
    // Left on deliberately, so that Present has something to clear.
    core->Set_Shadow_Caster_Only(true);
    core->Present();
    EXPECT_FALSE(Shadows().casterOnly) << "the frame's end clears it";
    EXPECT_EQ(Casters(), 0u);
}

} // namespace
