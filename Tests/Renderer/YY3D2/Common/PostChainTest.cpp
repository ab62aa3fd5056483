// The post chain on the CPU fake back end: the pass list, the ping-pong between the scene and its
// copy, the output-encoding constant, bloom target sizes and empty rectangles; the choice of post
// lights and the matrix inverse the depth passes share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Tests/Renderer/YY3D2/Common/EffectPassFixture.h"

// Sets effect flags, starts the core on the fake GPU through the fixture and lets End_View run the
// post chain, then reads the recorded GPU calls to see which texture a pass read and wrote. Tests
// that judge End_View alone note the length of the call record first and look only at what was
// added after it. Flags and scene format are set before Start_Effects, so a test with several
// End_View cases releases the device after each one. The light and matrix tests call plain
// functions on numbers made on the spot and need no device.
class PostChainTest : public EffectPassTest {};

TEST_F(PostChainTest, TheFlagsChooseThePassWordsAndTheirOrder)
{
    struct Case {
        const char* name;
        uint32_t flags;
        // heat, haze and lights go in beside the flag bits, and the cases here set a flag and its
        // switch together. temporal has no flag of its own in this table.
        bool heat, haze, lights, temporal;
        std::vector<uint32_t> words;
    };
    // A word is a sum of effect bits for one pass: FXAA alone gives 1, colour grading alone 4,
    // heat alone 16. Sharpen with grading gives 6, so sharpen adds 2 and shares the second pass.
    // Haze, lights and deband join the FXAA pass instead, which makes the single word 105. With
    // temporal anti-aliasing active FXAA drops out and the list is empty.
    const Case cases[] = {
        {"fxaa", EFFECT_FXAA, false, false, false, false, {1}},
        {"fxaa + sharpen + colorgrade",
         EFFECT_FXAA | EFFECT_SHARPEN | EFFECT_COLOR_GRADE,
         false,
         false,
         false,
         false,
         {1, 6}},
        {"heat + colorgrade", EFFECT_HEAT | EFFECT_COLOR_GRADE, true, false, false, false, {16, 4}},
        {"colorgrade", EFFECT_COLOR_GRADE, false, false, false, false, {4}},
        {"fxaa + haze + lights + deband",
         EFFECT_FXAA | EFFECT_HAZE | EFFECT_LIGHTS | EFFECT_DEBAND,
         false,
         true,
         true,
         false,
         {105}},
        {"fxaa with temporal anti-aliasing", EFFECT_FXAA, false, false, false, true, {}},
        {"heat alone", EFFECT_HEAT, true, false, false, false, {16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostChainChoice choice;
        choice.flags = c.flags;
        choice.heat = c.heat;
        choice.haze = c.haze;
        choice.lights = c.lights;
        choice.temporalActive = c.temporal;
        uint32_t words[4] = {};
        const uint32_t count = Post_Pass_List(choice, words);
        // Only the first count entries are compared, so both length and order must match, and the
        // empty list demands a count of 0.
        EXPECT_EQ(std::vector<uint32_t>(words, words + count), c.words);
    }
}

TEST_F(PostChainTest, AnOddPassCountCopiesTheSceneFirstAndTheLastPassWritesTheScene)
{
    struct Case {
        const char* name;
        uint32_t flags;
        size_t passes;
        size_t copies;
    };
    // The result must end in the scene, and a pass does not read the texture it writes. Two passes
    // go from scene to copy and back, so nothing is copied; a single pass needs the scene copied
    // first and reads that copy. Heat with grading records four passes, but the two heat steps
    // write elsewhere, so the chain proper is still even.
    const Case cases[] = {{"fxaa", EFFECT_FXAA, 1, 1},
                          {"fxaa + sharpen + colorgrade", EFFECT_FXAA | EFFECT_SHARPEN | EFFECT_COLOR_GRADE, 2, 0},
                          {"colorgrade", EFFECT_COLOR_GRADE, 1, 1},
                          // Two heat steps into the heat buffers, then the heat pass and the grade pass.
                          {"heat + colorgrade", EFFECT_HEAT | EFFECT_COLOR_GRADE, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.flags = c.flags;
        ASSERT_TRUE(Start_Effects(64, 48));
        // Looked up anew for each case, because the scene texture is made again with the device.
        const FakeGpu::Texture* scene = Target_Texture_Of(Scene_Target());
        const size_t from = Gpu().calls.size();
        core->End_View(0, 0, 64, 48);
        EXPECT_EQ(Calls_Since(from, "CopyResource").size(), c.copies);
        const std::vector<PassIo> passes = Passes_Since(from);
        // Stops here on a wrong count, because the checks below index into the list.
        ASSERT_EQ(passes.size(), c.passes);
        EXPECT_EQ(passes.back().written, scene) << "the last pass writes the scene";
        if (c.passes == 2) {
            EXPECT_EQ(passes[0].read, scene) << "the first of two reads the scene";
            EXPECT_NE(passes[0].written, scene);
            EXPECT_EQ(passes[1].read, passes[0].written) << "and the second reads what the first wrote";
        } else if (c.passes == 1) {
            EXPECT_NE(passes[0].read, scene) << "one pass reads the copy";
        } else {
            // Passes 0 and 1 are the heat steps, so the chain itself starts at index 2.
            EXPECT_EQ(passes[2].read, scene) << "the heat pass reads the scene";
            EXPECT_EQ(passes[3].read, passes[2].written);
        }
        EXPECT_EQ(Gpu().ruleViolations, 0u);
        core->Release_Device();
    }
}

TEST_F(PostChainTest, WithMultisamplingEvenPassesReadTheResolvedScene)
{
    // These flags make two passes, so the first one reads the scene without a copy. With four
    // samples it has to read the resolved texture in place of the multisampled one.
    effects.flags = EFFECT_FXAA | EFFECT_SHARPEN | EFFECT_DEBAND;
    ASSERT_TRUE(Start_Effects(64, 48, 4));
    ASSERT_EQ(core->Get_Sample_Count(), 4u);
    const size_t from = Gpu().calls.size();
    core->End_View(0, 0, 64, 48);
    const std::vector<FakeGpu::Call> resolves = Calls_Since(from, "ResolveSubresource");
    ASSERT_FALSE(resolves.empty());
    const void* resolved = resolves.back().object;
    const std::vector<PassIo> passes = Passes_Since(from);
    ASSERT_EQ(passes.size(), 2u);
    // The call record keeps a bare address. The texture is converted to its GpuResource base
    // first, because a base can sit at another address than the whole object and the comparison
    // would then miss.
    EXPECT_EQ(static_cast<const void*>(static_cast<const GpuResource*>(passes[0].read)), resolved);
    EXPECT_EQ(passes[1].read, passes[0].written);
    EXPECT_EQ(passes[1].written, Target_Texture_Of(Scene_Target()));
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(PostChainTest, OutputEncodingTwoIsSentOnlyForThePassWritingAnR11G11B10Scene)
{
    for (const int32_t format : {SCENE_FORMAT_BGRA8, SCENE_FORMAT_R11G11B10}) {
        SCOPED_TRACE(format);
        effects.flags = EFFECT_FXAA | EFFECT_SHARPEN;
        effects.sceneFormat = format;
        ASSERT_TRUE(Start_Effects(64, 48));
        const size_t from = Gpu().calls.size();
        core->End_View(0, 0, 64, 48);
        // Uploads of the 256-byte block between the first and the second pass.
        size_t draws = 0;
        size_t uploadsBetween = 0;
        for (size_t i = from; i < Gpu().calls.size(); ++i) {
            const FakeGpu::Call& call = Gpu().calls[i];
            if (call.name == "Draw")
                ++draws;
            // Uploads before the first draw (draws is 0) or after the second (draws is 2) are left
            // out. One upload in between means that the constant changed from pass to pass: the
            // first pass writes the copy, the second the R11G11B10 scene.
            if (draws == 1 && call.name == "Map" && call.count == 256)
                ++uploadsBetween;
        }
        EXPECT_EQ(draws, format == SCENE_FORMAT_BGRA8 ? 2u : 3u); // the R11G11B10 scene is converted at the end
        EXPECT_EQ(uploadsBetween, format == SCENE_FORMAT_BGRA8 ? 0u : 1u);
        // Read after the whole chain, so this is the value that the last upload left behind.
        EXPECT_EQ(core->Effect_Constants().effect[EC_OUTPUT_ENCODING], format == SCENE_FORMAT_BGRA8 ? 0.0f : 2.0f);
        core->Release_Device();
    }
}

TEST_F(PostChainTest, ARectangleOutsideTheSceneDrawsNothingAndOnlyClosesTheParticleSection)
{
    effects.flags = EFFECT_FXAA;
    ASSERT_TRUE(Start_Effects(64, 48));
    core->Present(); // the next frame is timed
    core->Set_Soft_Draw(true);
    // Taken after Set_Soft_Draw, so that only stamps ended by End_View are counted.
    const size_t ends = Count("End");
    const size_t from = Gpu().calls.size();
    // The rectangle starts at (100, 100), beyond the 64 × 48 scene, so nothing is left to draw
    // after clipping. The open sections must still get their end stamps.
    core->End_View(100, 100, 20, 20);
    EXPECT_EQ(Calls_Since(from, "Draw").size(), 0u);
    EXPECT_EQ(Calls_Since(from, "CopyResource").size(), 0u);
    // Stamp 19 (end of the scene section) and stamp 3 (end of "partikel").
    EXPECT_EQ(Count("End"), ends + 2);
}

TEST_F(PostChainTest, BloomTargetsFollowTheSceneSize)
{
    effects.flags = EFFECT_BLOOM;
    ASSERT_TRUE(Start_Effects(1920, 1080));
    // The bloom targets are made during End_View, so textures that Start_Effects created are
    // skipped by starting at this index.
    const size_t textures = Gpu().createdTextures.size();
    core->End_View(0, 0, 1920, 1080);
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    for (size_t i = textures; i < Gpu().createdTextures.size(); ++i) {
        const GPU_TEXTURE2D_DESC& desc = Gpu().createdTextures[i];
        if (desc.Format == GPU_FORMAT_R11G11B10_FLOAT)
            sizes.emplace_back(desc.Width, desc.Height);
    }
    // The first target is a quarter of the scene, 1920 / 4 by 1080 / 4, and each further one is
    // half the last, rounded up: 135 / 2 gives 68, then 34. The last two entries are second
    // targets in the two largest sizes, for the way up.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{480, 270}, {240, 135}, {120, 68},
                                                                 {60, 34},   {480, 270}, {240, 135}};
    EXPECT_EQ(sizes, expected);
    // Four steps down, three up and the composite onto the scene.
    EXPECT_EQ(Count("Draw"), 8u);
}

// ---- post lights ----

class PostLightsTest : public ::testing::Test {
protected:
    // Camera at the origin looking down +z; a perspective projection with w = z.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With row vectors a point (x, y, z, 1) becomes (1.5x, 2y, z − 1, z). A light at depth 50 gets
    // w = 50, and the one at −50 gets a negative w.
    const float projection[16] = {1.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, -1.0f, 0};
};

TEST_F(PostLightsTest, TheThirtyTwoStrongestLightsInViewAreKeptTiesInListOrder)
{
    std::vector<PointLightRecord> lights;
    for (int i = 0; i < 40; ++i) {
        // Scores: radius² × brightest channel; light i ties with light i + 10 below 20, and the twenty of
        // radius 1 from 20 on tie with lights 0 and 10. x tells them apart.
        const float radius = i < 20 ? 1.0f + static_cast<float>(i % 10) : 1.0f;
        // Green is the brightest channel and sets the score. Light 5 has radius 6 and green 0.9,
        // so it scores 36 × 0.9 = 32.4 and passes the radius 8 lights, which score 64 × 0.5 = 32;
        // ranking by radius alone would fail here.
        lights.push_back({0.01f * static_cast<float>(i), 0.0f, 50.0f, radius, 0.2f, i == 5 ? 0.9f : 0.5f, 0.1f});
    }
    lights.push_back({0.0f, 0.0f, 50.0f, 0.0f, 100.0f, 100.0f, 100.0f});   // radius 0: never
    // Its score of 900 × 100 = 90000 would head the list if the view test let it through.
    lights.push_back({0.0f, 0.0f, -50.0f, 30.0f, 100.0f, 100.0f, 100.0f}); // behind the camera
    PostLightConstants block;
    const uint32_t count =
        Select_Post_Lights(lights.data(), static_cast<uint32_t>(lights.size()), view, projection, 0.75f, &block);
    ASSERT_EQ(count, 32u);
    EXPECT_EQ(block.lightHeader[0], 32.0f);
    EXPECT_EQ(block.lightHeader[1], 0.75f);

    // The expected order: by score, stable.
    std::vector<int> order;
    for (int i = 0; i < 40; ++i)
        order.push_back(i);
    auto score = [&](int i) {
        const PointLightRecord& l = lights[i];
        return l.radius * l.radius * std::max({l.red, l.green, l.blue});
    };
    // The strict comparison leaves equal scores in index order, which is the tie rule the
    // selection is held to.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return score(a) > score(b); });
    for (uint32_t i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        const PointLightRecord& expected = lights[order[i]];
        EXPECT_EQ(block.lightPositions[i][0], expected.x);
        EXPECT_EQ(block.lightPositions[i][3], expected.radius);
        EXPECT_EQ(block.lightColours[i][1], expected.green);
    }
    EXPECT_EQ(block.lightPositions[0][0], lights[9].x) << "radius 10 first, light 9 before its tie 19";
    // 18 lights have a radius above 1, which leaves 14 places for the 22 of radius 1: lights 0 and
    // 10, then 20 to 31.
    EXPECT_EQ(block.lightPositions[31][0], lights[31].x) << "the last of radius 1 kept, in list order";
    for (uint32_t i = 0; i < 32; ++i)
        EXPECT_LT(block.lightColours[i][0], 100.0f) << "radius 0 and behind: never";
}

TEST_F(PostLightsTest, InvertMatrix4RefusesANearlySingularMatrixAndInvertsAGeneralOne)
{
    // A determinant of 1e-21 is still an ordinary float, so a test against exactly zero would not
    // refuse this matrix.
    const float tiny[4][4] = {{1e-6f, 0, 0, 0}, {0, 1e-5f, 0, 0}, {0, 0, 1e-5f, 0}, {0, 0, 0, 1e-5f}}; // det 1e-21
    float untouched[4][4];
    // A fixed byte pattern makes any write to the output visible, even a partial one.
    std::memset(untouched, 0x5A, sizeof(untouched));
    float out[4][4];
    std::memcpy(out, untouched, sizeof(out));
    EXPECT_FALSE(Invert_Matrix4(tiny, out));
    EXPECT_EQ(std::memcmp(out, untouched, sizeof(out)), 0) << "the output is left as it was";

    // The determinant is −32, so the check for a nearly singular matrix must go by magnitude and
    // accept a negative value.
    const float m[4][4] = {{2, 1, 0, 3}, {0, 1, 4, 1}, {1, 0, 1, 0}, {5, 2, 0, 1}};
    ASSERT_TRUE(Invert_Matrix4(m, out));
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[row][k] * out[k][column];
            EXPECT_NEAR(sum, row == column ? 1.0f : 0.0f, 1e-5f) << row << ", " << column;
        }
    }
}

TEST_F(PostChainTest, TheHeatPhaseFollowsTheFrameTimeHandedOver)
{
    effects.flags = EFFECT_HEAT;
    ASSERT_TRUE(Start_Effects(64, 48));
    // Three whole rounds of 62832 drop out and leave 10000, which times 0.0001 is a phase of 1.
    core->Set_Frame_Time_Source([]() -> uint32_t { return 62832u * 3 + 10000u; });
    core->End_View(0, 0, 64, 48);
    core->Set_Frame_Time_Source(nullptr);
    // (tick modulo 62832) × 0.0001; the strength scales with the scene height.
    EXPECT_FLOAT_EQ(core->Effect_Constants().effect[EC_TIME_PHASE], 1.0f);
    // 48 rows give 48 / 1080 × 2.5, about 0.111; a scene 1080 rows high would give the full 2.5.
    EXPECT_FLOAT_EQ(core->Effect_Constants().effect[EC_HEAT_STRENGTH], 48.0f / 1080.0f * 2.5f);
}
