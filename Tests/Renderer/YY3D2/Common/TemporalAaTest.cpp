// Temporal anti-aliasing on the CPU fake back end: the jitter sequence and the jittered projection,
// one resolve a frame, when the history breaks or only its reprojection, and FXAA left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"
#include "Tests/Renderer/YY3D2/Common/EffectPassFixture.h"

namespace {

// Runs 3D views through the effect passes on the fake back end and reads the jitter and the
// resolve constants back from what was produced. A full frame is Begin_View, Finish_Scene_Effects,
// End_View and Present, in this order. Begin_View puts the jitter into the projection, End_View
// resolves against the history and drops the jitter, and the next frame takes the next position. A
// frame without a resolve starts the sequence again. The last test checks the matrix functions
// without a device.
constexpr uint32_t PROJECTION = 3;
// Resolve blocks are told from other uploads by this size alone: 64 bytes for the reprojection
// matrix and 16 for the remaining values.
constexpr uint32_t RESOLVE_BYTES = 80;

// Not a real projection: rows 2 and 3 both carry a w term, so both rows show the jitter.
const float PROJECTION_ROWS[4][4] = {{1.5f, 0, 0, 0}, {0, 2.0f, 0, 0}, {0.1f, 0.2f, 1.0f, 1.0f}, {0, 0, -0.5f, 0.5f}};

class TemporalAaTest : public EffectPassTest {
protected:
    // The flag is added to those already set, so a test can choose others beforehand. The shader
    // file has to be there before the effects start; without it temporal anti-aliasing fails and
    // the rest still runs.
    bool Start_Temporal(int width, int height, bool withShader = true)
    {
        effects.flags |= EFFECT_TAA;
        if (withShader)
            files.Add("shaders\\sm4\\taa.ps.hlsl", "// taa.ps.hlsl\n");
        if (!Start_Effects(width, height))
            return false;
        Matrix4x4 projection;
        for (int row = 0; row < 4; ++row) {
            projection[row] = {PROJECTION_ROWS[row][0], PROJECTION_ROWS[row][1], PROJECTION_ROWS[row][2],
                               PROJECTION_ROWS[row][3]};
        }
        core->Set_Transform(PROJECTION, projection);
        // The jitter is measured in pixels of the viewport, so without one the projection would
        // stay unjittered.
        Set_View(width, height);
        return true;
    }
    // Sets the viewport only; the rectangle of the view is passed to Begin_View and End_View
    // separately.
    void Set_View(uint32_t width, uint32_t height)
    {
        const YY3DViewport viewport = {0, 0, width, height, 0.0f, 1.0f};
        core->Set_Viewport(&viewport);
    }
    // One 3D view: begin, end of scene, end of view (with the post chain) over the rectangle.
    void View(int32_t width, int32_t height)
    {
        core->Begin_View(0, 0, width, height);
        core->Finish_Scene_Effects();
        core->End_View(0, 0, width, height);
    }
    // The jitter in use, read back from rows 2 and 3 of the jittered projection (both rows must agree).
    void Jitter(uint32_t width, uint32_t height, float* x, float* y)
    {
        // Undoes the jitter, which adds (x - 0.5) * 2 / width * w to the x of a row. For x = 0.25
        // and width 64 row 2 changes by -0.0078, and -0.0078 * 32 + 0.5 gives 0.25 again. The sign
        // of y is turned because clip y points up and pixel rows count down.
        const float* p = core->Get_Jittered_Projection();
        *x = (p[8] - PROJECTION_ROWS[2][0]) * static_cast<float>(width) / 2.0f / PROJECTION_ROWS[2][3] + 0.5f;
        *y = -(p[9] - PROJECTION_ROWS[2][1]) * static_cast<float>(height) / 2.0f / PROJECTION_ROWS[2][3] + 0.5f;
        // Row 3 has w = 0.5, so its shift must be half that of row 2. A shift that ignored w would
        // pass on row 2 alone.
        EXPECT_NEAR(p[12] - PROJECTION_ROWS[3][0], (*x - 0.5f) * 2.0f / width * PROJECTION_ROWS[3][3], 1e-6f);
        EXPECT_NEAR(p[13] - PROJECTION_ROWS[3][1], -(*y - 0.5f) * 2.0f / height * PROJECTION_ROWS[3][3], 1e-6f);
        // The z and w columns must stay exactly as they were, so that the jitter moves neither
        // depth nor perspective.
        for (const int i : {2, 3, 6, 7, 10, 11, 14, 15})
            EXPECT_EQ(p[i], PROJECTION_ROWS[i / 4][i % 4]) << i;
    }
    // The resolve blocks written from call index `from` on.
    std::vector<TemporalResolveConstants> Resolves_Since(size_t from) const
    {
        std::vector<TemporalResolveConstants> blocks;
        for (const FakeGpu::Call& call : Calls_Since(from, "Map")) {
            if (call.count != RESOLVE_BYTES)
                continue;
            // The log holds an untyped pointer to the GpuResource, so the cast goes back through
            // that type before it goes down to the fake's buffer.
            const auto* buffer = static_cast<const FakeGpu::Buffer*>(
                static_cast<const GpuBuffer*>(static_cast<const GpuResource*>(call.object)));
            TemporalResolveConstants block;
            // Copies what the buffer holds now, not what it held at the logged call. Read the
            // blocks before a later resolve writes the same buffer again.
            std::memcpy(&block, buffer->bytes.data(), sizeof(block));
            blocks.push_back(block);
        }
        return blocks;
    }
    // Counts over the whole list of attempts, not from a mark.
    size_t Attempts_Containing(const std::string& text) const
    {
        return static_cast<size_t>(
            std::count_if(Gpu().compileAttempts.begin(), Gpu().compileAttempts.end(),
                          [&](const std::string& attempt) { return attempt.find(text) != std::string::npos; }));
    }
};

TEST_F(TemporalAaTest, AfterARestartEightFramesJitterInTheirSequenceAndTheNinthRepeatsTheFirst)
{
    ASSERT_TRUE(Start_Temporal(64, 48));
    // The Halton sequence in bases 2 and 3, starting at index 1. Index 4 is 100 in base 2,
    // mirrored to 1/8, and 11 in base 3, mirrored to 1/3 + 1/9 = 4/9.
    const float expected[8][2] = {{1 / 2.0f, 1 / 3.0f}, {1 / 4.0f, 2 / 3.0f}, {3 / 4.0f, 1 / 9.0f},
                                  {1 / 8.0f, 4 / 9.0f}, {5 / 8.0f, 7 / 9.0f}, {3 / 8.0f, 2 / 9.0f},
                                  {7 / 8.0f, 5 / 9.0f}, {1 / 16.0f, 8 / 9.0f}};
    for (uint32_t frame = 0; frame < 9; ++frame) {
        SCOPED_TRACE(frame + 1);
        core->Begin_View(0, 0, 64, 48);
        float x = 0.0f;
        float y = 0.0f;
        Jitter(64, 48, &x, &y);
        EXPECT_NEAR(x, expected[frame % 8][0], 1e-5f);
        EXPECT_NEAR(y, expected[frame % 8][1], 1e-5f);
        core->Finish_Scene_Effects();
        core->End_View(0, 0, 64, 48);
        // Compared exactly: the original value has to come back, not one with the jitter
        // subtracted again.
        EXPECT_EQ(core->Get_Jittered_Projection()[8], PROJECTION_ROWS[2][0]) << "the end of the view drops the jitter";
        core->Present();
    }
}

TEST_F(TemporalAaTest, TheProjectionIsLeftAsItIsWithoutAViewportOrWithoutTheFlag)
{
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t width, height;
    };
    // The jitter is divided by the width and the height, so a viewport with a zero side has to be
    // left alone.
    const Case cases[] = {{"viewport of width 0", EFFECT_TAA, 0, 48},
                          {"viewport of height 0", EFFECT_TAA, 64, 0},
                          {"flag off", 0, 64, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start_Temporal(64, 48));
        // Set only now, because Start_Temporal has just added the flag.
        effects.flags = c.flags;
        Set_View(c.width, c.height);
        core->Begin_View(0, 0, 64, 48);
        const float* p = core->Get_Jittered_Projection();
        EXPECT_TRUE(std::equal(p, p + 16, &PROJECTION_ROWS[0][0]));
        core->End_View(0, 0, 64, 48);
        core->Present();
        // Every case starts a device of its own.
        core->Release_Device();
    }
}

TEST_F(TemporalAaTest, TwoViewsInOneFrameShareTheJitterAndOnlyTheFirstResolves)
{
    ASSERT_TRUE(Start_Temporal(64, 48));
    // A whole frame goes first, so that the counted one already has its resources and a history.
    View(64, 48);
    core->Present();
    size_t from = Gpu().calls.size();
    core->Begin_View(0, 0, 64, 48);
    float x1 = 0.0f, y1 = 0.0f;
    Jitter(64, 48, &x1, &y1);
    core->Finish_Scene_Effects();
    core->End_View(0, 0, 64, 48);
    const size_t draws = Calls_Since(from, "Draw").size();
    EXPECT_EQ(draws, 2u) << "the history pass and the copy back";
    core->Begin_View(0, 0, 64, 48);
    float x2 = 0.0f, y2 = 0.0f;
    Jitter(64, 48, &x2, &y2);
    // Exactly equal, since both views must use the same position and not two neighbouring ones.
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
    core->End_View(0, 0, 64, 48);
    EXPECT_EQ(Resolves_Since(from).size(), 1u);
    EXPECT_EQ(Calls_Since(from, "Draw").size(), draws) << "the second view is left unresolved";
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(TemporalAaTest, TheReprojectionIsUsableOnlyWithTheHistoryOfTheSameRectangleAndSceneSize)
{
    ASSERT_TRUE(Start_Temporal(64, 48));
    struct Step {
        const char* name;
        int32_t width, height; // of the view rectangle
        bool resize;           // the window is resized to 32 × 24 before this frame's present
        float usable;
        bool newHistories;
    };
    // The steps build on each other. The third changes the rectangle and loses the reprojection
    // for one frame. The fourth resizes the window after its view, so the fifth has the same
    // rectangle but another scene size, and needs new histories.
    const Step steps[] = {
        {"first frame", 64, 48, false, 0.0f, true},
        {"same rectangle", 64, 48, false, 1.0f, false},
        {"a changed rectangle keeps the history", 32, 24, false, 0.0f, false},
        {"the changed rectangle again", 32, 24, true, 1.0f, false},
        {"after the resize", 32, 24, false, 0.0f, true},
        {"and then", 32, 24, false, 1.0f, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t textures = Gpu().createdTextures.size();
        const size_t from = Gpu().calls.size();
        View(step.width, step.height);
        const std::vector<TemporalResolveConstants> resolves = Resolves_Since(from);
        ASSERT_EQ(resolves.size(), 1u);
        EXPECT_EQ(resolves[0].reprojectionUsable, step.usable);
        EXPECT_EQ(resolves[0].newWeight, 0.1f);
        // An unusable reprojection is sent as zeros, not as the matrix of an earlier frame.
        if (step.usable == 0.0f) {
            const float* m = resolves[0].reprojection;
            EXPECT_TRUE(std::all_of(m, m + 16, [](float v) { return v == 0.0f; }));
        }
        size_t histories = 0;
        for (size_t i = textures; i < Gpu().createdTextures.size(); ++i) {
            const GPU_TEXTURE2D_DESC& desc = Gpu().createdTextures[i];
            if (desc.Format == GPU_FORMAT_B8G8R8A8_UNORM && desc.Width == core->Get_Scene_Width() &&
                (desc.BindFlags & D3D11_BIND_RENDER_TARGET) != 0) {
                ++histories;
            }
        }
        // A lower bound, because other render targets may have the same format and width.
        EXPECT_GE(histories, step.newHistories ? 2u : 0u);
        if (!step.newHistories) {
            EXPECT_EQ(Gpu().createdTextures.size(), textures) << "nothing new was made";
        }
        if (step.resize) {
            // The view of this step is already resolved at the old size; the next one is the first
            // at the new size.
            core->Set_Resolution(32, 24);
            Set_View(32, 24);
        }
        core->Present();
    }
}

TEST_F(TemporalAaTest, AFrameWithoutAResolveRestartsTheJitterAndBreaksTheHistory)
{
    ASSERT_TRUE(Start_Temporal(64, 48));
    // Two resolved frames take the sequence past its first position and make the history usable,
    // so a restart can be told from a normal step.
    View(64, 48);
    core->Present();
    View(64, 48);
    core->Present();
    core->Begin_View(0, 0, 64, 48); // drawn, but not ended: nothing resolves
    core->Present();
    const size_t from = Gpu().calls.size();
    core->Begin_View(0, 0, 64, 48);
    float x = 0.0f;
    float y = 0.0f;
    Jitter(64, 48, &x, &y);
    // The first position again, (1/2, 1/3).
    EXPECT_NEAR(x, 0.5f, 1e-6f);
    EXPECT_NEAR(y, 1.0f / 3.0f, 1e-6f);
    core->Finish_Scene_Effects();
    core->End_View(0, 0, 64, 48);
    const std::vector<TemporalResolveConstants> resolves = Resolves_Since(from);
    ASSERT_EQ(resolves.size(), 1u);
    EXPECT_EQ(resolves[0].reprojectionUsable, 0.0f);
    // The block holds the offset from the pixel centre, which is 0 for x = 0.5.
    EXPECT_EQ(resolves[0].jitter[0], 0.0f);
}

TEST_F(TemporalAaTest, FxaaIsLeftOutWhileTemporalAntiAliasingIsActiveAndReturnsWhenItsShaderFails)
{
    for (const bool withShader : {false, true}) { // the file once added stays
        SCOPED_TRACE(withShader ? "with taa.ps.hlsl" : "without taa.ps.hlsl");
        // Assigned anew in each round; Start_Temporal then adds the temporal flag to it.
        effects.flags = EFFECT_FXAA;
        ASSERT_TRUE(Start_Temporal(64, 48, withShader));
        View(64, 48);
        core->Present();
        // The first frame has tried the shaders by now, so only the passes of a settled frame are
        // counted: history and copy back, or FXAA alone.
        const size_t from = Gpu().calls.size();
        View(64, 48);
        core->Present();
        EXPECT_EQ(Calls_Since(from, "Draw").size(), withShader ? 2u : 1u);
        EXPECT_EQ(Attempts_Containing("DO_FXAA=1") > 0, !withShader)
            << "FXAA runs only once temporal anti-aliasing has failed";
        core->Release_Device();
    }
}

TEST(TemporalReprojection, AViewMatrixInvertsToItsInverseAndASingularOneIsRefused)
{
    // Turned 90 degrees about y, scaled by 2, camera at (3, -2, -1) in the last row.
    const float view[16] = {0, 0, 2, 0, 0, 2, 0, 0, -2, 0, 0, 0, 3, -2, -1, 1};
    float inverse[16] = {};
    ASSERT_TRUE(Invert_View_Matrix(view, inverse));
    float product[16] = {};
    // The full product is checked, so the translation row has to be inverted too; i % 5 == 0 picks
    // the diagonal.
    Multiply_Matrices(view, inverse, product);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6f) << i;

    // The determinant is 1e-7 * 1e-6 = 1e-13: not zero, but too small to divide by.
    const float flat[16] = {1, 0, 0, 0, 0, 1e-7f, 0, 0, 0, 0, 1e-6f, 0, 5, 5, 5, 1};
    float untouched[16];
    // The fill shows that a refusal leaves the output as it was.
    std::fill(untouched, untouched + 16, 7.0f);
    EXPECT_FALSE(Invert_View_Matrix(flat, untouched));
    EXPECT_TRUE(std::all_of(untouched, untouched + 16, [](float v) { return v == 7.0f; }));
}

} // namespace
