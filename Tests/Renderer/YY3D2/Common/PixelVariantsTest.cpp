// The ffp.ps variants chosen by the draw preparation on the CPU fake back end: soft particles by the
// blend of the draw, alpha testing as coverage, a failed variant not compiled again until the effect
// resources go, and the normal-map pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Renderer/YY3D2/Common/EffectPassFixture.h"

namespace {

// These numbers index Set_Render_State, so each has to match the state number the core acts on.
constexpr uint32_t ALPHA_TEST = 15;
constexpr uint32_t SOURCE_BLEND = 19;
constexpr uint32_t DESTINATION_BLEND = 20;
constexpr uint32_t ALPHA_FUNCTION = 25;
constexpr uint32_t ALPHA_BLEND = 27;

// Each test calls Start_Variants or a start built on it, sets the effect flags and render states,
// draws one triangle, then looks at what the fake GPU recorded: the resource bindings of that draw
// and the running list of shader compiles.
class PixelVariantsTest : public EffectPassTest {
protected:
    // The declaration goes back through the core before the base fixture takes its own things
    // down. The null check covers a start that failed before creating it.
    void TearDown() override
    {
        if (declaration != nullptr)
            core->Release_Vertex_Declaration(declaration);
        EffectPassTest::TearDown();
    }
    // Stops at the first step that fails, so callers wrap it in ASSERT_TRUE. On success the
    // position-only declaration is bound, and it stays owned by the fixture until TearDown.
    bool Start_Variants(uint32_t samples = 1)
    {
        if (!Start_Effects(64, 64, samples))
            return false;
        // One float3 at offset 0 makes a 12-byte vertex, the stride Draw_Binds_Soft_Inputs passes.
        // The 0xFF element ends the list.
        static const YY3DVertexElement POSITION[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                                     {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
        if (core->Create_Vertex_Declaration(POSITION, &declaration) != YY3D_OK)
            return false;
        core->Set_Vertex_Declaration(declaration);
        return true;
    }
    // Turns blending on in every case and sets all four states, so no blend setting leaks from one
    // table row into the next. The alpha function is left as it was.
    void Blend(uint32_t source, uint32_t destination, bool alphaTest)
    {
        core->Set_Render_State(ALPHA_BLEND, 1);
        core->Set_Render_State(SOURCE_BLEND, source);
        core->Set_Render_State(DESTINATION_BLEND, destination);
        core->Set_Render_State(ALPHA_TEST, alphaTest ? 1 : 0);
    }
    // Draws one triangle; true when it bound the soft-particle inputs (the scene depth at slot 8).
    bool Draw_Binds_Soft_Inputs()
    {
        // Marking the call log before the draw limits the search to bindings this draw makes; an
        // earlier soft draw cannot make a later one look soft.
        const size_t mark = Gpu().calls.size();
        const float vertices[9] = {};
        core->Draw_Primitive_User(4, 1, vertices, 12);
        const std::vector<FakeGpu::Call> bindings = Calls_Since(mark, "PSSetShaderResources");
        return std::any_of(bindings.begin(), bindings.end(), [](const FakeGpu::Call& call) { return call.value == 8; });
    }
    // Counts exact matches of the whole string: file, profile, then the defines in order. A
    // changed define order or profile counts as 0, so an expectation of 0 means something only
    // where the same spelling is also seen to count 1.
    size_t Attempts(const std::string& what) const
    {
        const std::vector<std::string>& attempts = Gpu().compileAttempts;
        return static_cast<size_t>(std::count(attempts.begin(), attempts.end(), what));
    }

    CoreVertexDeclaration* declaration = nullptr;
};

TEST_F(PixelVariantsTest, TheSoftModeFollowsTheBlendOfTheDraw)
{
    // mode is the value the shader constants should carry for this blend; -1 means the draw must
    // not be soft at all.
    struct Case {
        uint32_t source, destination;
        bool alphaTest;
        int mode;
    };
    // Source 5 expects mode 0, source 2 with destination 2 or 6 mode 1, and the pairs 1/3 and 9/1
    // mode 2. The pair 2/3 matches none. The pair 5/6 appears twice, so its last row shows that
    // alpha testing alone turns softness off.
    const Case cases[] = {{5, 2, false, 0}, {5, 6, false, 0}, {2, 2, false, 1},  {2, 6, false, 1},
                          {1, 3, false, 2}, {9, 1, false, 2}, {2, 3, false, -1}, {5, 6, true, -1}};
    ASSERT_TRUE(Start_Variants());
    // The flag, the resolved depth and the soft draw are set once for the whole table, which
    // leaves the blend as the only thing that varies.
    effects.flags = EFFECT_SOFT_PARTICLES;
    core->Resolve_Scene_Depth();
    core->Set_Soft_Draw(true);
    for (const Case& c : cases) {
        Blend(c.source, c.destination, c.alphaTest);
        // Six soft rows run in a row, so the core has to bind slot 8 again for each soft draw, not
        // skip it as unchanged.
        const bool soft = Draw_Binds_Soft_Inputs();
        EXPECT_EQ(soft, c.mode >= 0) << c.source << " " << c.destination << " " << c.alphaTest;
        if (soft) {
            EXPECT_EQ(core->Effect_Constants().effect[EC_SOFT_PARTICLES + 1], static_cast<float>(c.mode));
            EXPECT_FLOAT_EQ(core->Effect_Constants().effect[EC_SOFT_PARTICLES], 1.0f / 12.0f);
        }
    }
    // One compile serves all three modes, because the mode travels in a constant and not in a
    // define.
    EXPECT_EQ(Attempts("ffp.ps.hlsl ps_4_0 SOFT_PARTICLES=1"), 1u);
}

TEST_F(PixelVariantsTest, SoftParticlesNeedTheFlagTheDepthAndTheSoftDraw)
{
    ASSERT_TRUE(Start_Variants());
    // This pair is soft in the table of the test above, so the blend cannot be what refuses the
    // draws below.
    Blend(2, 2, false);
    effects.flags = EFFECT_SOFT_PARTICLES;
    core->Set_Soft_Draw(true);
    // Has to come before the first Resolve_Scene_Depth, since the depth stays usable for the later
    // draws once resolved.
    EXPECT_FALSE(Draw_Binds_Soft_Inputs()) << "no readable depth yet";
    core->Resolve_Scene_Depth();
    core->Set_Soft_Draw(false);
    EXPECT_FALSE(Draw_Binds_Soft_Inputs()) << "not a soft draw";
    effects.flags = 0;
    core->Set_Soft_Draw(true);
    EXPECT_FALSE(Draw_Binds_Soft_Inputs()) << "soft particles off";
    effects.flags = EFFECT_SOFT_PARTICLES;
    // With all three conditions back the same draw is soft, which shows that each refusal above
    // came from the one condition withdrawn.
    EXPECT_TRUE(Draw_Binds_Soft_Inputs());
}

TEST_F(PixelVariantsTest, AlphaTestingBecomesCoverageWithSamples)
{
    ASSERT_TRUE(Start_Variants(4));
    effects.flags = EFFECT_ALPHA_COVERAGE;
    core->Set_Render_State(ALPHA_BLEND, 0);
    core->Set_Render_State(ALPHA_TEST, 1);
    core->Set_Render_State(ALPHA_FUNCTION, 4); // less-equal: no coverage
    // Called just for its draw; the result does not matter here.
    Draw_Binds_Soft_Inputs();
    EXPECT_EQ(Attempts("ffp.ps.hlsl ps_5_0 ALPHA_COVERAGE=1"), 0u);
    // Nothing but the alpha function changes between the two draws, so the new compile is due to
    // it.
    core->Set_Render_State(ALPHA_FUNCTION, 7);
    Draw_Binds_Soft_Inputs();
    EXPECT_EQ(Attempts("ffp.ps.hlsl ps_5_0 ALPHA_COVERAGE=1"), 1u);
}

TEST_F(PixelVariantsTest, AFailedVariantWaitsForTheEffectResourcesToGo)
{
    ASSERT_TRUE(Start_Variants());
    effects.flags = EFFECT_SOFT_PARTICLES;
    core->Resolve_Scene_Depth();
    // Compiled while the compiler still works. Otherwise the failure set next would hit the plain
    // shaders too, and the fallback draws would have nothing to use.
    Draw_Binds_Soft_Inputs(); // the plain shaders first
    Gpu().compileFailure = E_FAIL;
    core->Set_Soft_Draw(true);
    Blend(2, 2, false);
    EXPECT_FALSE(Draw_Binds_Soft_Inputs());
    // The second draw repeats the request; the count staying at 1 shows that the failure is
    // remembered.
    EXPECT_FALSE(Draw_Binds_Soft_Inputs());
    EXPECT_EQ(Attempts("ffp.ps.hlsl ps_4_0 SOFT_PARTICLES=1"), 1u);

    Gpu().compileFailure = 0;
    core->Release_Effect_Resources();
    // Resolved again so that the draw below does not depend on the depth outliving the release.
    core->Resolve_Scene_Depth();
    EXPECT_TRUE(Draw_Binds_Soft_Inputs());
    // The log is cumulative: one failed compile before the release and one good one after it.
    EXPECT_EQ(Attempts("ffp.ps.hlsl ps_4_0 SOFT_PARTICLES=1"), 2u);
}

// Adds a declaration with a normal beside the inherited one without, so a test can switch between
// them to allow or rule out per-pixel lighting.
class PixelLightingTest : public PixelVariantsTest {
protected:
    static constexpr uint32_t LIGHTING = 137;
    static constexpr uint32_t NORMAL_MAP_SLOT = 9;

    void TearDown() override
    {
        if (lit != nullptr)
            core->Release_Vertex_Declaration(lit);
        PixelVariantsTest::TearDown();
    }
    // Started with a position-and-normal declaration, lighting on and the per-model lighting flag.
    bool Start_Lit(uint32_t samples = 1)
    {
        // Set before the start, so the core already runs with the flag when its effects come up.
        effects.flags = EFFECT_MODEL_LIGHT;
        if (!Start_Variants(samples))
            return false;
        // The normal follows the 12-byte position, which makes a 24-byte vertex: three of them are
        // the 18 floats that Draw_Normal_Map_Bindings draws.
        static const YY3DVertexElement POSITION_NORMAL[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                                            {0, 12, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_NORMAL, 0},
                                                            {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
        if (core->Create_Vertex_Declaration(POSITION_NORMAL, &lit) != YY3D_OK)
            return false;
        core->Set_Vertex_Declaration(lit);
        core->Set_Render_State(LIGHTING, 1);
        return true;
    }
    // Draws one triangle; the views bound at the normal-map slot meanwhile (none: not lit per pixel).
    std::vector<const void*> Draw_Normal_Map_Bindings()
    {
        // The result has three readings: empty when the slot was not touched, one null when the
        // draw is lit per pixel without a normal map, and one view when a map is bound.
        const size_t mark = Gpu().calls.size();
        const float vertices[18] = {};
        core->Draw_Primitive_User(4, 1, vertices, 24);
        std::vector<const void*> bound;
        for (const FakeGpu::Call& call : Calls_Since(mark, "PSSetShaderResources")) {
            if (call.value == NORMAL_MAP_SLOT && !call.objects.empty())
                bound.push_back(call.objects[0]);
        }
        return bound;
    }

    CoreVertexDeclaration* lit = nullptr;
};

TEST_F(PixelLightingTest, ModelsAreLitPerPixelOnlyWithTheFlagANormalLightingAndNoSoftDraw)
{
    struct Case {
        const char* name;
        uint32_t flags;
        bool normal, lighting, softDraw;
        bool perPixel;
    };
    // The first row meets every condition, and each later row breaks exactly one of them.
    const Case cases[] = {{"all", EFFECT_MODEL_LIGHT, true, true, false, true},
                          {"flag off", 0, true, true, false, false},
                          {"no normal", EFFECT_MODEL_LIGHT, false, true, false, false},
                          {"lighting off", EFFECT_MODEL_LIGHT, true, false, false, false},
                          {"soft draw", EFFECT_MODEL_LIGHT, true, true, true, false}};
    ASSERT_TRUE(Start_Lit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.flags = c.flags;
        core->Set_Vertex_Declaration(c.normal ? lit : declaration);
        core->Set_Render_State(LIGHTING, c.lighting ? 1 : 0);
        core->Set_Soft_Draw(c.softDraw);
        const size_t draws = Count("Draw");
        EXPECT_EQ(Draw_Normal_Map_Bindings().size(), c.perPixel ? 1u : 0u);
        // The triangle must still be drawn when per-pixel lighting is refused, just with other
        // shaders.
        EXPECT_EQ(Count("Draw"), draws + 1);
    }
    EXPECT_EQ(Attempts("ffp.ps.hlsl ps_4_0 PIXEL_LIGHT=1"), 1u);
    // The defines mirror the lit declaration: a normal and no texture coordinates.
    EXPECT_EQ(Attempts("ffp.vs.hlsl vs_4_0 PIXEL_LIGHT=1 HAS_NORMAL=1 NUM_TEXCOORDS=0"), 1u);
}

TEST_F(PixelLightingTest, TheNormalMapIsBoundWhileItsTextureIsOnStageZero)
{
    ASSERT_TRUE(Start_Lit());
    CoreTexture* texture = nullptr;
    CoreTexture* other = nullptr;
    CoreTexture* normalMap = nullptr;
    ASSERT_EQ(core->Create_Texture(4, 4, 1, 0, 21, 0, &texture), YY3D_OK);
    ASSERT_EQ(core->Create_Texture(4, 4, 1, 0, 21, 0, &other), YY3D_OK);
    ASSERT_EQ(core->Create_Texture(4, 4, 1, 0, 21, 0, &normalMap), YY3D_OK);
    core->Set_Normal_Map(texture, normalMap);
    struct Case {
        const char* name;
        CoreTexture* stage0;
        const void* bound;
    };
    // The last two rows expect a null view, not an empty list: the model is still lit per pixel,
    // and binding null clears the map of the draw before.
    const Case cases[] = {{"the pair's texture", texture, normalMap->view.Get()},
                          {"another texture", other, nullptr},
                          {"no texture", nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->Set_Texture(0, c.stage0);
        EXPECT_EQ(Draw_Normal_Map_Bindings(), std::vector<const void*>{c.bound});
    }
    // The stage and the pair are emptied first, so the core no longer refers to the textures when
    // they are released.
    core->Set_Texture(0, nullptr);
    core->Set_Normal_Map(nullptr, nullptr);
    for (CoreTexture* made : {texture, other, normalMap})
        core->Release_Texture(made);
}

TEST_F(PixelLightingTest, WithCoverageTheLitCoverageVariantDrawsAndWithoutALitVariantModelsAreLitPerVertex)
{
    ASSERT_TRUE(Start_Lit(4));
    effects.flags = EFFECT_MODEL_LIGHT | EFFECT_ALPHA_COVERAGE;
    core->Set_Render_State(ALPHA_TEST, 1);
    core->Set_Render_State(ALPHA_FUNCTION, 7);
    EXPECT_EQ(Draw_Normal_Map_Bindings().size(), 1u);
    EXPECT_EQ(Attempts("ffp.ps.hlsl ps_5_0 PIXEL_LIGHT=1 ALPHA_COVERAGE=1"), 1u);
    // The combined variant replaces the coverage one; coverage without lighting is not compiled on
    // the way.
    EXPECT_EQ(Attempts("ffp.ps.hlsl ps_5_0 ALPHA_COVERAGE=1"), 0u);

    // The vertex permutations stay; the pixel variants go and cannot be made again.
    core->Set_Render_State(LIGHTING, 0);
    Draw_Normal_Map_Bindings(); // the plain permutation of this declaration
    core->Set_Render_State(LIGHTING, 1);
    core->Release_Effect_Resources();
    Gpu().compilerWorks = false; // no new shader can be made
    const size_t draws = Count("Draw");
    // Drawn twice so that the fallback also holds on the draw after the failed attempt.
    EXPECT_TRUE(Draw_Normal_Map_Bindings().empty());
    EXPECT_TRUE(Draw_Normal_Map_Bindings().empty());
    EXPECT_EQ(Count("Draw"), draws + 2) << "drawn with vertex lighting";
    Gpu().compilerWorks = true;
}

TEST_F(PixelVariantsTest, TheNormalMapPairHoldsOneReference)
{
    ASSERT_TRUE(Start_Variants());
    CoreTexture* texture = nullptr;
    CoreTexture* normalMap = nullptr;
    ASSERT_EQ(core->Create_Texture(4, 4, 1, 0, 21, 0, &texture), YY3D_OK);
    ASSERT_EQ(core->Create_Texture(4, 4, 1, 0, 21, 0, &normalMap), YY3D_OK);
    core->Set_Normal_Map(texture, normalMap);
    // One reference from creation and one from the pair. The test's own reference keeps the object
    // alive while its count is read.
    EXPECT_EQ(normalMap->references, 2u);
    core->Set_Normal_Map(texture, normalMap);
    EXPECT_EQ(normalMap->references, 2u) << "the stored pair again";
    core->Set_Normal_Map(nullptr, normalMap);
    EXPECT_EQ(normalMap->references, 1u) << "half a pair empties it";
    // Stored once more, bringing the count back to 2, so that the drop to 1 below can only come
    // from the release.
    core->Set_Normal_Map(texture, normalMap);
    core->Release_Effect_Resources();
    EXPECT_EQ(normalMap->references, 1u) << "released with the effect resources";
    core->Release_Texture(normalMap);
    core->Release_Texture(texture);
}

} // namespace
