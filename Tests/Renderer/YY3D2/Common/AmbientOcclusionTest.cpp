// Ambient occlusion at the end of the scene on the CPU fake back end: GTAO before SSAO, the half-size
// SSAO passes, no pass without a readable depth, and what a failed shader switches off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Tests/Renderer/YY3D2/Common/EffectPassFixture.h"

namespace {

// Adds the occlusion shader files and some readers of the fake's call log to the effect fixture.
// The tests note the log's length before Finish_Scene_Effects, so that start-up calls are not
// counted.
class AmbientOcclusionTest : public EffectPassTest {
protected:
    // Started with both occlusion shaders present unless one is named.
    bool Start_Occlusion(int width, int height, uint32_t samples = 1, const std::string& without = "")
    {
        // Each file holds just a comment with its own name. The argument `without` is compared
        // with the bare file name, not with the path under which the file is added.
        for (const char* file : {"ssao.ps.hlsl", "gtao.ps.hlsl"}) {
            if (file != without)
                files.Add(std::string("shaders\\sm4\\") + file, std::string("// ") + file + "\n");
        }
        return Start_Effects(width, height, samples);
    }
    void Set_View(uint32_t width, uint32_t height)
    {
        const YY3DViewport viewport = {0, 0, width, height, 0.0f, 1.0f};
        core->Set_Viewport(&viewport);
    }
    // Counts only attempts whose text begins with the file name; a name found further along does
    // not match.
    size_t Attempts_Of(const std::string& file) const
    {
        return static_cast<size_t>(std::count_if(Gpu().compileAttempts.begin(), Gpu().compileAttempts.end(),
                                                 [&](const std::string& attempt) { return attempt.find(file) == 0; }));
    }
    // The viewport of each Draw from call index `from` on, as left, top, right, bottom.
    std::vector<GPU_RECT> Draw_Viewports(size_t from) const
    {
        // Replays the log and carries the latest viewport forward to each Draw. A viewport set
        // before `from` is not seen, so a Draw that precedes the first RSSetViewports in the range
        // gets an all-zero rectangle.
        std::vector<GPU_RECT> rects;
        GPU_RECT viewport = {};
        for (size_t i = from; i < Gpu().calls.size(); ++i) {
            const FakeGpu::Call& call = Gpu().calls[i];
            if (call.name == "RSSetViewports")
                viewport = call.rect;
            if (call.name == "Draw")
                rects.push_back(viewport);
        }
        return rects;
    }
};

// GTAO takes precedence when both flags are set. Its two compile attempts match its two passes:
// one writes the occlusion term into a texture of its own, the next reads that and writes the
// scene.
TEST_F(AmbientOcclusionTest, WithBothFlagsOnlyGtaoRunsAndItsLastPassWritesTheScene)
{
    effects.flags = EFFECT_SSAO | EFFECT_GTAO;
    ASSERT_TRUE(Start_Occlusion(64, 48));
    Set_View(64, 48);
    const size_t from = Gpu().calls.size();
    core->Finish_Scene_Effects();
    EXPECT_EQ(Attempts_Of("ssao.ps.hlsl"), 0u) << "no SSAO shader is compiled";
    EXPECT_EQ(Attempts_Of("gtao.ps.hlsl"), 2u);
    const std::vector<PassIo> passes = Passes_Since(from);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].read, nullptr) << "the first pass reads only the depth";
    ASSERT_NE(passes[0].written, nullptr);
    EXPECT_EQ(passes[0].written->Desc().Format, GPU_FORMAT_R8_UNORM);
    EXPECT_EQ(passes[0].written->Desc().Width, 64u);
    EXPECT_EQ(passes[1].read, passes[0].written);
    EXPECT_EQ(passes[1].written, Target_Texture_Of(Scene_Target()));
    // The four floats must match exactly. The third is 0 for GTAO, while the SSAO test expects
    // 0.002 in the same place.
    const float* c = core->Effect_Constants().effect;
    EXPECT_EQ(std::vector<float>(c + EC_AMBIENT_OCCLUSION, c + EC_AMBIENT_OCCLUSION + 4),
              (std::vector<float>{14.0f, 1.0f, 0.0f, 1600.0f}));
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

// The odd size tells rounding up from truncation: 801 x 601 must give 401 x 301, where plain
// integer halving would give 400 x 300. Three passes form a chain, each reading what the one
// before it wrote, and the last returns to the full size.
TEST_F(AmbientOcclusionTest, SsaoDrawsItsTwoTermsAtHalfSizeRoundedUpAndMultipliesTheScene)
{
    effects.flags = EFFECT_SSAO;
    ASSERT_TRUE(Start_Occlusion(801, 601));
    Set_View(801, 601);
    const size_t from = Gpu().calls.size();
    core->Finish_Scene_Effects();
    const std::vector<GPU_RECT> viewports = Draw_Viewports(from);
    ASSERT_EQ(viewports.size(), 3u);
    for (size_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(viewports[pass].left, 0);
        EXPECT_EQ(viewports[pass].top, 0);
        EXPECT_EQ(viewports[pass].right, 401);
        EXPECT_EQ(viewports[pass].bottom, 301);
    }
    EXPECT_EQ(viewports[2].right, 801);
    EXPECT_EQ(viewports[2].bottom, 601);
    const std::vector<PassIo> passes = Passes_Since(from);
    ASSERT_EQ(passes.size(), 3u);
    ASSERT_NE(passes[0].written, nullptr);
    EXPECT_EQ(passes[0].written->Desc().Width, 401u);
    EXPECT_EQ(passes[0].written->Desc().Height, 301u);
    EXPECT_EQ(passes[1].read, passes[0].written);
    EXPECT_EQ(passes[2].read, passes[1].written);
    EXPECT_EQ(passes[2].written, Target_Texture_Of(Scene_Target()));
    EXPECT_EQ(core->Effect_Constants().effect[EC_AMBIENT_OCCLUSION + 2], 0.002f);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

// Four samples together with EFFECT_MSAA_DEPTH_OFF leave the scene depth unreadable. Then nothing
// is drawn, and no occlusion shader is even compiled.
TEST_F(AmbientOcclusionTest, WithoutAReadableDepthNeitherPassRuns)
{
    for (const uint32_t flags : {EFFECT_SSAO, EFFECT_GTAO}) {
        SCOPED_TRACE(flags);
        effects.flags = flags | EFFECT_MSAA_DEPTH_OFF;
        ASSERT_TRUE(Start_Occlusion(64, 48, 4));
        Set_View(64, 48);
        const size_t from = Gpu().calls.size();
        core->Finish_Scene_Effects();
        EXPECT_FALSE(core->Can_Read_Scene_Depth());
        EXPECT_EQ(Calls_Since(from, "Draw").size(), 0u);
        EXPECT_EQ(Attempts_Of("ssao.ps.hlsl") + Attempts_Of("gtao.ps.hlsl"), 0u);
        core->Present(); // the end of the scene runs once a frame
        // Releasing the device lets the next turn of the loop start again with its own flags.
        core->Release_Device();
    }
}

// Each case runs two frames: the first meets the compile failure, the second shows that it is
// remembered. The field `unavailable` is the answer expected from Are_Effects_Unavailable, true
// only for SSAO.
TEST_F(AmbientOcclusionTest, AFailedGtaoCompileStopsOnlyGtaoAFailedSsaoCompileStopsEveryEffect)
{
    struct Case {
        uint32_t flags;
        const char* file;
        bool unavailable;
    };
    const Case cases[] = {{EFFECT_GTAO, "gtao.ps.hlsl", false}, {EFFECT_SSAO, "ssao.ps.hlsl", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        effects.flags = c.flags;
        ASSERT_TRUE(Start_Occlusion(64, 48));
        Set_View(64, 48);
        // Must come before the failure is switched on, so that the failure falls on the occlusion
        // shader and not on anything these resources need.
        ASSERT_TRUE(core->Ensure_Fullscreen_Resources());
        Gpu().compileFailure = E_FAIL; // from here on every compile fails
        const size_t from = Gpu().calls.size();
        core->Finish_Scene_Effects();
        EXPECT_EQ(Calls_Since(from, "Draw").size(), 0u);
        // A GTAO run that succeeds makes two attempts, so a count of one shows that it stopped at
        // the first failure.
        EXPECT_EQ(Attempts_Of(c.file), 1u) << "the first pass failed and the others were not tried";
        EXPECT_EQ(core->Are_Effects_Unavailable(), c.unavailable);
        core->Present();
        // Taken after Present, so that the copies counted below belong to the second frame alone:
        // one after the GTAO failure, none after the SSAO failure.
        const size_t next = Gpu().calls.size();
        core->Finish_Scene_Effects();
        EXPECT_EQ(Attempts_Of(c.file), 1u) << "not asked for again";
        EXPECT_EQ(Calls_Since(next, "CopyResource").size(), c.unavailable ? 0u : 1u)
            << "the depth copy goes on only while the other effects do";
        // Compiles must work again before the next case starts its own device.
        Gpu().compileFailure = 0;
        core->Present(); // the end of the scene runs once a frame
        core->Release_Device();
    }
}

} // namespace
