// The pass state word: which render states each change sends, culling, and the blend category and
// static sort level of common words.

#include "Tests/Renderer/YY3D2/Common/renderdevice/DeviceLayerFixture.h"

namespace {

using States = std::vector<std::pair<uint32_t, uint32_t>>;

// The baseline word of these tests. The other words are made from it by changing the fields under
// test, so a difference in what is sent comes from those fields alone.
constexpr uint32_t OPAQUE = ShaderClass::OPAQUE_DEFAULT;

// Answers `word` with both blend factors replaced and its other fields kept. The source field is
// two bits wide and the destination field three. The factors are or-ed in unmasked, so a source
// above 3 or a destination above 7 would spill into other fields.
uint32_t With_Blend(uint32_t word, uint32_t source, uint32_t destination)
{
    // The old factors have to go first: or-ing a new factor over an old one would give a mixture
    // of the two.
    word &= ~((3u << ShaderClass::SRC_BLEND_SHIFT) | (7u << ShaderClass::DST_BLEND_SHIFT));
    return word | (source << ShaderClass::SRC_BLEND_SHIFT) | (destination << ShaderClass::DST_BLEND_SHIFT);
}

class ShaderClassTest : public DeviceLayerTest {
protected:
    // Applies `word` and answers the render states it sent.
    States Apply(uint32_t word)
    {
        // The result is the difference from the word applied before, not a full list of states.
        // That is why most tests apply OPAQUE once and ignore the answer before they compare a
        // second word.
        backend.Clear_Calls();
        RenderDevice::Set_Shader(ShaderClass(word));
        RenderDevice::Apply_Dirty_State();
        return Render_States_Sent();
    }
};

TEST_F(ShaderClassTest, TheSameWordTwiceSendsNothingTheSecondTime)
{
    EXPECT_FALSE(Apply(OPAQUE).empty());
    EXPECT_TRUE(Apply(OPAQUE).empty());
    // Apply cleared the record before the second word, so this covers calls of other kinds too,
    // not only render states.
    EXPECT_TRUE(backend.calls.empty());
}

TEST_F(ShaderClassTest, ColourWriteOffBlendsZeroWithOne)
{
    Apply(OPAQUE);
    // The pairs are compared in the order sent. With factor zero for the source and one for the
    // destination, the target keeps its colour although the draw still runs, so blending (state
    // 27) must be on even for a word that is otherwise opaque.
    EXPECT_EQ(Apply(OPAQUE & ~ShaderClass::COLOR_WRITE), (States{{19, 1}, {20, 2}, {27, 1}}));
}

TEST_F(ShaderClassTest, SourceOneOverZeroTurnsBlendingOffAndLeavesTheFactors)
{
    Apply(With_Blend(OPAQUE, ShaderClass::SRCBLEND_SRC_ALPHA, ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(RenderDevice::Get_Render_State(19), 5u);
    // Only the switch is sent. The factors 5 and 6 of the previous word stay in states 19 and 20,
    // where they have no effect while blending is off.
    EXPECT_EQ(Apply(OPAQUE), (States{{27, 0}}));
    EXPECT_EQ(RenderDevice::Get_Render_State(19), 5u);
    EXPECT_EQ(RenderDevice::Get_Render_State(20), 6u);
}

TEST_F(ShaderClassTest, AlphaTestUsesReference0x60WithGreaterOrEqual)
{
    Apply(OPAQUE);
    // Reference and comparison come before the switch that turns the test on. 0x60 is 96 on the 0
    // to 255 scale, so an alpha of 96 passes and 95 does not.
    EXPECT_EQ(Apply(OPAQUE | ShaderClass::ALPHA_TEST), (States{{24, 0x60}, {25, 7}, {15, 1}}));
}

TEST_F(ShaderClassTest, InvertedCullingCullsCounterClockwiseOnlyCulledWords)
{
    // The inversion is a static setting outside the word, so it outlasts a test unless it is
    // switched back, and later tests would then see 3 where they expect 2.
    ShaderClass::Invert_Backface_Culling(true);
    Apply(OPAQUE);
    EXPECT_EQ(RenderDevice::Get_Render_State(22), 3u);
    // A word without CULL gives 1 even while the inversion is on. It also makes the next word a
    // changed one, so OPAQUE is worked out anew after the inversion ends.
    Apply(OPAQUE & ~ShaderClass::CULL);
    EXPECT_EQ(RenderDevice::Get_Render_State(22), 1u);
    ShaderClass::Invert_Backface_Culling(false);
    Apply(OPAQUE);
    EXPECT_EQ(RenderDevice::Get_Render_State(22), 2u);
}

TEST_F(ShaderClassTest, APatchFlagChangeResendsOnlyTheFinalGroup)
{
    Apply(OPAQUE);
    // Changed behind the shader's back.
    for (uint32_t state : {29u, 23u, 14u, 22u, 15u})
        RenderDevice::Set_Render_State(state, 77);
    // 77 differs from each value listed here, so a state that is written again shows up, and one
    // that is skipped would be missing from the list.
    EXPECT_EQ(Apply(OPAQUE | ShaderClass::PATCH_FLAG), (States{{29, 0}, {23, 4}, {14, 1}, {22, 2}, {15, 0}}));
    // Slot 35 carries the texture stage states. The changed flag must not cause them to be sent
    // again.
    EXPECT_TRUE(backend.Calls_Of(35).empty());
}

TEST_F(ShaderClassTest, TexturingSwitchesStageZeroFromDiffuseToModulate)
{
    Apply(OPAQUE);
    Apply(OPAQUE | ShaderClass::TEXTURING);
    // Untextured, stage 0 selects argument 2 (diffuse) from the same arguments, so only the two
    // operations change.
    States stage0;
    // The arguments of slot 35 are stage, state and value. Other stages are passed over, because
    // the expectation is about stage 0 alone.
    for (const RecordedCall& call : backend.Calls_Of(35))
        if (call.args[0] == 0)
            stage0.emplace_back(call.args[1], call.args[2]);
    EXPECT_EQ(stage0, (States{{1, 4}, {4, 4}}));
}

TEST_F(ShaderClassTest, BlendCategoryAndSortLevel)
{
    // In these rows the level follows from the category: 0 and 1 give 0, 2 gives 10, 3 gives 15
    // and 4 gives 20. Alpha testing makes category 1 only where the blend is one over zero; with
    // source alpha over one, the blend decides and the result is 4.
    struct Case {
        const char* name;
        uint32_t word;
        uint32_t category;
        uint32_t level;
    };
    const Case cases[] = {
        {"opaque", OPAQUE, 0, 0},
        {"additive", With_Blend(OPAQUE, ShaderClass::SRCBLEND_ONE, ShaderClass::DSTBLEND_ONE), 2, 10},
        {"inverse source colour",
         With_Blend(OPAQUE, ShaderClass::SRCBLEND_ONE, ShaderClass::DSTBLEND_ONE_MINUS_SRC_COLOR), 3, 15},
        {"alpha-tested over zero", OPAQUE | ShaderClass::ALPHA_TEST, 1, 0},
        {"alpha-tested source alpha over one",
         With_Blend(OPAQUE | ShaderClass::ALPHA_TEST, ShaderClass::SRCBLEND_SRC_ALPHA, ShaderClass::DSTBLEND_ONE), 4,
         20},
        {"alpha-blended",
         With_Blend(OPAQUE, ShaderClass::SRCBLEND_SRC_ALPHA, ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA), 4, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShaderClass::Get_Blend_Category(ShaderClass(c.word)), c.category) << c.name;
        EXPECT_EQ(ShaderClass::Get_Static_Sort_Level(ShaderClass(c.word)), c.level) << c.name;
    }
}

TEST_F(ShaderClassTest, FogFollowsTheBlendFields)
{
    // One row for each outcome of Enable_Fog, which picks the fog function from the two blend
    // factors. The last row expects FOG_DISABLE because that is what the word holds before the
    // call.
    struct Case {
        uint32_t source;
        uint32_t destination;
        uint32_t fog;
    };
    const Case cases[] = {
        {ShaderClass::SRCBLEND_ONE, ShaderClass::DSTBLEND_ZERO, ShaderClass::FOG_ENABLE},
        {ShaderClass::SRCBLEND_ONE, ShaderClass::DSTBLEND_ONE, ShaderClass::FOG_SCALE_FRAGMENT},
        {ShaderClass::SRCBLEND_ZERO, ShaderClass::DSTBLEND_SRC_COLOR, ShaderClass::FOG_WHITE},
        {ShaderClass::SRCBLEND_ZERO, ShaderClass::DSTBLEND_ONE, ShaderClass::FOG_DISABLE}, // no rule: unchanged
    };
    for (const Case& c : cases) {
        // Enable_Fog changes the shader it is given, so each row starts from a new one.
        ShaderClass shader(With_Blend(OPAQUE, c.source, c.destination));
        ShaderClass::Enable_Fog(shader, "test");
        EXPECT_EQ(shader.Get_Fog_Func(), c.fog) << c.source << "/" << c.destination;
    }
}

TEST_F(ShaderClassTest, MaterialAlphaBlendsWithoutDepthWrite)
{
    ShaderClass shader(OPAQUE);
    ShaderClass::Apply_Material_Alpha(shader, 0);
    EXPECT_EQ(shader.Get_Bits(), OPAQUE);
    ShaderClass::Apply_Material_Alpha(shader, 1);
    // Comparing the whole word shows that only the two blend factors and the depth write bit
    // change. An argument of 0, as above, leaves the word as it is.
    EXPECT_EQ(shader.Get_Bits(), With_Blend(OPAQUE & ~ShaderClass::DEPTH_WRITE, ShaderClass::SRCBLEND_SRC_ALPHA,
                                            ShaderClass::DSTBLEND_ONE_MINUS_SRC_ALPHA));
}

} // namespace
