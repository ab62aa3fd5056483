// The shadow pass on the CPU fake back end: the light projection fit, the terrain split, the near
// cascade, the map size, the failure latches and the atmosphere pass after the mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Tests/Renderer/YY3D2/Common/ShadowFixture.h"

namespace {

// Drives the shadow pass on a fake back end that logs its calls. A test calls Start_Shadows, opens
// the pass with Begin, records casters with Draw and lets End_Frame replay them. It then reads the
// shadow state, the call log and the constants of the mask. A log position taken just before
// End_Frame keeps the calls of the recording out of the counts. The tests of the axes, the snap
// and the cascade transform call free functions and need no frame.
class ShadowMapTest : public ShadowTest {
protected:
    // The corner and edge of the map's square in light space, read back from the light matrix.
    void Square(float* left, float* size) const
    {
        // The first column turns a world position into clip x. The light axis has length 1, so the
        // column's length is 2 / size. The left edge lies at clip -1: with size 10 and m[12] =
        // -1.6 it is at 0.6 * 10 / 2 = 3.
        const float* m = Shadows().lightMatrix;
        *size = 2.0f / std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]);
        *left = -(m[12] + 1.0f) * *size / 2.0f;
    }
    // The end of the scene: the maps, the mask and the casters cleared; then the frame's end.
    void End_Frame()
    {
        core->Finish_Scene_Effects();
        core->Present();
    }
};

TEST_F(ShadowMapTest, ASunTooLowOrADegenerateDirectionGivesNoMap)
{
    ASSERT_TRUE(Start_Shadows());
    struct Case {
        const char* name;
        float x, y, z;
        bool active;
    };
    // The height is compared after dividing by the length: 0.07 / 1.002 = 0.0698 is too low and
    // 0.09 / 1.004 = 0.0896 is enough. A direction without length cannot be normalised at all.
    const Case cases[] = {{"below 0.08 of the length", 1.0f, 0.0f, 0.07f, false},
                          {"just above", 1.0f, 0.0f, 0.09f, true},
                          {"no length", 0.0f, 0.0f, 0.0f, false},
                          {"the test sun", -1.0f, -0.5f, 2.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one core, so each Begin has to decide anew: the third must close the
        // pass that the second opened.
        EXPECT_EQ(Begin(c.x, c.y, c.z), c.active);
        EXPECT_EQ(core->Is_Shadow_Map_Active(), c.active);
    }
    // A draw while the pass is closed is not recorded.
    Begin(1.0f, 0.0f, 0.07f);
    // The last case left the pass active, so this also shows that the low sun closed it again.
    Draw();
    EXPECT_EQ(Casters(), 0u);
}

TEST_F(ShadowMapTest, TheLightAxesAndTheMapScaleSteps)
{
    ShadowAxes axes;
    // The vector points towards the sun and forward is its negation. A cross product of this
    // direction with the z axis would be zero, so a vertical sun needs another auxiliary axis.
    const float down[3] = {0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(Shadow_Light_Axes(down, &axes));
    // A sun straight overhead takes (0, 1, 0) as the auxiliary axis.
    EXPECT_FLOAT_EQ(axes.right[0], -1.0f);
    EXPECT_FLOAT_EQ(axes.up[1], 1.0f);
    EXPECT_FLOAT_EQ(axes.forward[2], -1.0f);
    // Extents padded by 4 % and 8 units, raised to the next eighth of an octave.
    EXPECT_NEAR(Shadow_Map_Extent(100.0f), 117.3765f, 1e-3f);
    // The padding gives about 1048, whose base-2 logarithm 10.03 goes up to 10.125, and 2^10.125 =
    // 1116.68. An extent of 1001 ends on the same step.
    EXPECT_NEAR(Shadow_Map_Extent(1000.0f), 1116.680f, 1e-2f);
    EXPECT_EQ(Shadow_Map_Extent(1000.0f), Shadow_Map_Extent(1001.0f)) << "small changes keep the scale";
    // Sizes are clamped to 512 to 8192; a size within the range is kept.
    EXPECT_EQ(Shadow_Map_Size(100), 512u);
    EXPECT_EQ(Shadow_Map_Size(10000), 8192u);
    EXPECT_EQ(Shadow_Map_Size(2048), 2048u);
}

TEST_F(ShadowMapTest, TheCornerSnapsDownToTheTexelEdgeBelowIt)
{
    struct Case {
        const char* name;
        float centre, size, texel;
        float corner;
    };
    // The corner is the centre minus half the size, rounded down to a multiple of the texel. 2.6 -
    // 5 = -2.4 must become -3; truncating or rounding to the nearest would give -2. In the last
    // case 35.8 - 32 = 3.8 is 7.6 texels, so the corner is 7 * 0.5 = 3.5.
    const Case cases[] = {{"on an edge", 8.0f, 10.0f, 1.0f, 3.0f},
                          {"0.6 texel past an edge", 8.6f, 10.0f, 1.0f, 3.0f},
                          {"0.6 texel past a negative edge", 2.6f, 10.0f, 1.0f, -3.0f},
                          {"half-unit texels, 0.6 past", 35.8f, 64.0f, 0.5f, 3.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Shadow_Snap(c.centre, c.size, c.texel), c.corner) << c.name;
    }
}

TEST_F(ShadowMapTest, AnUnchangedCameraKeepsTheMatrixAndAMovedOneSnapsToWholeTexels)
{
    ASSERT_TRUE(Start_Shadows());
    ASSERT_TRUE(Begin());
    float first[16];
    // Copied, because the same field is read again after the second Begin.
    std::memcpy(first, Shadows().lightMatrix, sizeof first);
    End_Frame();
    ASSERT_TRUE(Begin());
    EXPECT_EQ(std::memcmp(first, Shadows().lightMatrix, sizeof first), 0) << "bit for bit";

    float left = 0.0f, size = 0.0f;
    Square(&left, &size);
    const float texel = Shadows().texelWorld;
    EXPECT_FLOAT_EQ(texel, size / 2048.0f);
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        End_Frame();
        // The camera moves 0.3, 0.6, 0.9 and 1.2 texels along x from the start, so an unsnapped
        // corner would land between texels.
        Set_Camera(0.3f * texel * static_cast<float>(step), -300.0f, 400.0f, 1000.0f);
        ASSERT_TRUE(Begin());
        float movedLeft = 0.0f, movedSize = 0.0f;
        Square(&movedLeft, &movedSize);
        // The size has to stay the same, or the texel grid itself would change and a count of
        // texels would mean nothing.
        ASSERT_FLOAT_EQ(movedSize, size);
        const double texels = (static_cast<double>(movedLeft) - left) / texel;
        // The tolerance covers the rounding of a corner read back from a float matrix.
        EXPECT_NEAR(texels, std::round(texels), 0.02);
    }
}

TEST_F(ShadowMapTest, TheTerrainSplitTakesTheCastersDrawnBeforeIt)
{
    ASSERT_TRUE(Start_Shadows());
    struct Case {
        const char* name;
        float strength;
        bool split;
    };
    // Both cases run on one core, so the split has to be decided again in each frame.
    const Case cases[] = {{"strength 0.999: no split", 0.999f, false}, {"strength 0.5", 0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.shadowTerrain = c.strength;
        ASSERT_TRUE(Begin());
        for (int i = 0; i < 10; ++i)
            Draw();
        core->End_Terrain_Shadow_Casters();
        EXPECT_EQ(Shadows().splitValid, c.split);
        // Another start index than the ten before, so these two form a batch of their own.
        Draw(3);
        Draw(3);
        core->End_Terrain_Shadow_Casters(); // a second call in the frame changes nothing
        // Twelve casters are recorded by now, but the split stays where the first call put it.
        EXPECT_EQ(Shadows().splitCount, c.split ? 10u : 0u);
        const size_t mark = Gpu().calls.size();
        End_Frame();
        // Without a split the strength falls back to 1 and the flag beside it to 0.
        EXPECT_FLOAT_EQ(Mask_Constant(32), c.split ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(Mask_Constant(33), c.split ? 1.0f : 0.0f);
        // The terrain map is cleared and drawn first with casters [0, 10), then the main map with the rest.
        std::vector<const void*> cleared;
        for (size_t i = mark; i < Gpu().calls.size(); ++i) {
            if (Gpu().calls[i].name == "ClearDepthStencilView")
                cleared.push_back(Gpu().calls[i].object);
        }
        if (c.split) {
            ASSERT_GE(cleared.size(), 2u);
            EXPECT_EQ(cleared[0], Shadows().terrain.depthView.Get());
            EXPECT_EQ(cleared[1], Shadows().main.depthView.Get());
            const std::vector<FakeGpu::Call> instanced = Since(mark, "DrawIndexedInstanced");
            ASSERT_EQ(instanced.size(), 2u);
            EXPECT_EQ(instanced[0].count, 10u);
            EXPECT_EQ(instanced[0].numbers[2], 0u);
            EXPECT_EQ(instanced[1].count, 2u);
            // Both maps read the same instance stream; the main map starts at caster 10, where the
            // terrain's part ends.
            EXPECT_EQ(instanced[1].numbers[2], 10u);
        } else {
            EXPECT_EQ(std::count(cleared.begin(), cleared.end(), Shadows().main.depthView.Get()), 1);
        }
    }
}

TEST_F(ShadowMapTest, CascadesDoubleTheDistanceAndANearCascadeOnlyWhenItIsSmaller)
{
    ASSERT_TRUE(Start_Shadows(EFFECT_SHADOW_CASCADES));
    struct Case {
        const char* name;
        float far, minHeight, maxHeight;
        bool cascade;
    };
    // The first camera's rays meet the ground within 900 units: the near part is as large as the whole.
    // With a slab around the whole frustum the near 900 units of 2000 give a smaller square.
    const Case cases[] = {{"ground within 900 units", 1000.0f, 0.0f, 20.0f, false},
                          {"a deep view", 2000.0f, -3000.0f, 3000.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set_Camera(0.0f, -300.0f, 400.0f, c.far);
        ASSERT_TRUE(Begin(-1.0f, -0.5f, 2.0f, c.minHeight, c.maxHeight));
        EXPECT_EQ(Shadows().cascadeActive, c.cascade);
        Draw();
        const size_t mark = Gpu().calls.size();
        End_Frame();
        // Twice the 1500 units used without the cascade flag. The next constant is the reciprocal
        // of 15 % of it, 1 / 450.
        EXPECT_FLOAT_EQ(Mask_Constant(28), 3000.0f);
        EXPECT_FLOAT_EQ(Mask_Constant(29), 1.0f / (3000.0f * 0.15f));
        bool cascadeDrawn = false;
        for (size_t i = mark; i < Gpu().calls.size(); ++i) {
            const FakeGpu::Call& call = Gpu().calls[i];
            cascadeDrawn |= call.name == "ClearDepthStencilView" && call.object == Shadows().cascade.depthView.Get();
        }
        EXPECT_EQ(cascadeDrawn, c.cascade);
        if (c.cascade) {
            // Fitting a square less than 0.9 as wide as the whole takes a scale above 1 / 0.9 =
            // 1.11.
            EXPECT_GT(Mask_Constant(44), 1.0f / 0.9f);
            EXPECT_FLOAT_EQ(Mask_Constant(47), 0.1f);
        } else {
            EXPECT_FLOAT_EQ(Mask_Constant(44), 0.0f);
        }
    }
}

TEST_F(ShadowMapTest, TheCascadeTransformScalesAndShiftsTheFirstTwoColumns)
{
    const float in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float out[16];
    Apply_Cascade_Transform(in, 2.0f, 0.5f, -1.0f, out);
    // Each row r becomes 2 * r0 + 0.5 * r3 and 2 * r1 - r3, so the first row gives 2 + 2 and 4 -
    // 4. Weighting the shift by the w column keeps it constant after the division by w. The z and
    // w columns stay as they are.
    const float expected[16] = {2 + 2,  4 - 4,   3,  4,  10 + 4, 12 - 8,  7,  8,
                                18 + 6, 20 - 12, 11, 12, 26 + 8, 28 - 16, 15, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST_F(ShadowMapTest, ANewMapSizeTakesEffectOnlyAfterTheEffectResourcesAreReleased)
{
    effects.shadowMapSize = 100;
    ASSERT_TRUE(Start_Shadows());
    ASSERT_TRUE(Begin());
    EXPECT_EQ(Shadows().mapSize, 512u);
    EXPECT_EQ(Last_Texture_Bound(D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE)->Width, 512u);
    // The maps exist already, so the next Begin keeps their size although the setting has changed.
    effects.shadowMapSize = 1000;
    End_Frame();
    ASSERT_TRUE(Begin());
    EXPECT_EQ(Shadows().mapSize, 512u);
    core->Release_Effect_Resources();
    ASSERT_TRUE(Begin());
    // 1000 is taken as it is, not rounded to a power of two.
    EXPECT_EQ(Shadows().mapSize, 1000u);
    EXPECT_EQ(Last_Texture_Bound(D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE)->Width, 1000u);
}

TEST_F(ShadowMapTest, AFailedCreationLatchesShadowsOffForGood)
{
    ASSERT_TRUE(Start_Shadows());
    // Made beforehand, so that the refusal below hits the state objects of the shadow pass and not
    // those of the fullscreen passes.
    ASSERT_TRUE(core->Ensure_Fullscreen_Resources());
    Gpu().refuseStateObjects = true; // the shadow rasterizer state cannot be made
    EXPECT_FALSE(Begin());
    EXPECT_TRUE(Shadows().failed);
    EXPECT_FALSE(Shadows().main.texture) << "what was made is released";
    EXPECT_FALSE(Shadows().casterBuffer);
    Gpu().refuseStateObjects = false;
    // The back end works again here, so only the latch can make the next Begin fail.
    core->Release_Effect_Resources();
    EXPECT_FALSE(Begin()) << "not even after a release of the effect resources";
}

TEST_F(ShadowMapTest, WithoutTheInstanceBufferShadowsStayOnWithoutInstancing)
{
    ASSERT_TRUE(Start_Shadows());
    // Only a buffer of exactly this size fails; the other resources of the pass are made as usual.
    Gpu().failBufferByteWidth = SHADOW_INSTANCE_BYTES;
    ASSERT_TRUE(Begin());
    EXPECT_FALSE(Shadows().instanceBuffer);
    for (int i = 0; i < 5; ++i)
        Draw();
    const size_t mark = Gpu().calls.size();
    End_Frame();
    EXPECT_TRUE(Since(mark, "DrawIndexedInstanced").empty());
    // Five equal casters, which would otherwise share one instanced draw, are drawn one by one.
    EXPECT_EQ(Since(mark, "DrawIndexed").size(), 5u);
}

TEST_F(ShadowMapTest, TheAtmosphereRunsAfterTheMaskWithAnAmountOnly)
{
    ASSERT_TRUE(Start_Shadows(EFFECT_HEIGHT_FOG_SUN_SHAFTS));
    struct Case {
        const char* name;
        float fog, shafts;
        bool runs;
    };
    const Case cases[] = {
        {"no amount", 0.0f, 0.0f, false}, {"sun shafts", 0.0f, 1.5f, true}, {"fog", 3.0f, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.heightFog = c.fog;
        effects.sunShafts = c.shafts;
        ASSERT_TRUE(Begin());
        Draw();
        const size_t mark = Gpu().calls.size();
        End_Frame();
        // The name is matched whole, so the caster's DrawIndexed does not count here.
        EXPECT_EQ(Since(mark, "Draw").size(), c.runs ? 2u : 1u) << "the mask, then the atmosphere";
        if (!c.runs)
            continue;
        EXPECT_FLOAT_EQ(Mask_Constant(52), c.fog > 0.0f ? 0.002f : 1.0f) << "the fog amount is clamped to 2";
        EXPECT_FLOAT_EQ(Mask_Constant(53), 1.0f / 30.0f);
        EXPECT_FLOAT_EQ(Mask_Constant(55), c.shafts);
        EXPECT_FLOAT_EQ(Mask_Constant(59), c.fog > 0.0f ? 0.85f : 0.0f);
        EXPECT_FLOAT_EQ(Mask_Constant(63), 0.5f);
        // The atmosphere's constants lie above the mask's and must not overwrite them.
        EXPECT_FLOAT_EQ(Mask_Constant(28), 1500.0f) << "the mask's constants are kept below";
    }
}

} // namespace
