// The fullscreen pass kit and the end-of-scene work on the CPU fake back end: the kit's failure latch,
// the order of a fullscreen draw, and what Finish_Scene_Effects, End_View and Present make of the
// scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Renderer/YY3D2/Common/EffectPassFixture.h"
#include "Tests/Support/EngineLogLines.h"

// Drives the fullscreen passes on a fake GPU that records the calls it receives, then checks which
// calls came, in what order and with what arguments. A test takes the position in the call list as
// a mark, runs one step of the core and looks only at what followed. Both fixtures add nothing to
// EffectPassTest, which supplies core, effects and display. The steps follow a frame:
// Start_Effects, Finish_Scene_Effects, End_View, Present.
class FullscreenKitTest : public EffectPassTest {};

// One blend state is made to fail, then the same core is asked again through End_View, Present and
// a direct call. The latch outlasts the frame and ends only with Release_Device and a new
// Get_Render_Core.
TEST_F(FullscreenKitTest, AFailedBlendStateReleasesTheKitAndSwitchesEveryPassOffUntilTheCoreIsBoundAgain)
{
    ASSERT_TRUE(Start_Effects(64, 48));
    // A fixed-function draw first, so the frame resources the kit relies on exist before counting.
    const YY3DVertexElement elements[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                          {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
    CoreVertexDeclaration* declaration = nullptr;
    ASSERT_EQ(core->Create_Vertex_Declaration(elements, &declaration), YY3D_OK);
    core->Set_Vertex_Declaration(declaration);
    // Three vertices of 12 bytes, all at the origin. Only the fact that a draw took place matters,
    // not what it covers.
    const float triangle[9] = {};
    core->Draw_Primitive_User(4, 1, triangle, 12);
    core->Set_Vertex_Declaration(nullptr);
    core->Release_Vertex_Declaration(declaration);
    ASSERT_EQ(Count("Draw"), 1u);
    // Taken after the draw, so that what the draw itself created is not mistaken for something the
    // kit left behind.
    const int64_t liveBefore = FakeGpu::Live_Objects();
    const size_t linesBefore = Log_Lines_Containing("effect passes switched off");
    // Counted from the blend states that exist already, so the failure falls inside the kit and
    // after its first blend state. That leaves the kit with something to release.
    Gpu().failBlendCreation = Gpu().blendCreations + 2; // the multiply state
    EXPECT_FALSE(core->Ensure_Fullscreen_Resources());
    EXPECT_TRUE(core->Are_Effects_Unavailable());
    EXPECT_EQ(FakeGpu::Live_Objects(), liveBefore) << "what the kit made was released";
    EXPECT_EQ(Log_Lines_Containing("effect passes switched off"), linesBefore + 1);
    EXPECT_EQ(Log_Lines_Containing("blend states"), 1u);

    // Later passes are skipped, the gamma pass included, and the kit is not tried again.
    const int64_t attempts = Gpu().blendCreations;
    // The gamma setting and the FXAA flag both call for a fullscreen pass. If the draw count stays
    // the same, it is the latch that held them back and not a lack of work.
    core->Set_Gamma(2.0f, 0.0f, 1.0f, 0.0f, false);
    effects.flags = EFFECT_FXAA;
    core->End_View(0, 0, 64, 48);
    core->Present();
    // The one draw is the fixed-function triangle from the start of the test.
    EXPECT_EQ(Count("Draw"), 1u) << "no fullscreen pass drew";
    EXPECT_FALSE(core->Ensure_Fullscreen_Resources());
    EXPECT_EQ(Gpu().blendCreations, attempts);
    EXPECT_EQ(Log_Lines_Containing("effect passes switched off"), linesBefore + 1) << "one line only";

    // A new binding of the core (its destruction in a real run) clears the latch.
    core->Release_Device();
    // The services and the settings are handed over again before Start_Effects, as the core has
    // been bound anew.
    core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
    core->Set_Display_Services(&display);
    core->Set_Effect_Settings(&effects);
    ASSERT_TRUE(Start_Effects(64, 48));
    EXPECT_TRUE(core->Ensure_Fullscreen_Resources());
}

TEST_F(FullscreenKitTest, DrawFullscreenSendsItsCallsInOrderAndCountsFourteenStateChanges)
{
    ASSERT_TRUE(Start_Effects(64, 48));
    // The kit and the shader are made before the mark is taken, so their creation does not show up
    // among the recorded calls.
    ASSERT_TRUE(core->Ensure_Fullscreen_Resources());
    GpuPixelShader* shader = core->Get_Post_Shader(1);
    ASSERT_NE(shader, nullptr);
    // The counter is a running total, so only its growth over this one draw is compared.
    const double changes = core->Get_Effect_State_Changes();
    const size_t from = Gpu().calls.size();
    core->Draw_Fullscreen(Scene_Target(), {2, 3, 40, 30}, shader, nullptr, nullptr, nullptr);
    std::vector<std::string> names;
    for (size_t i = from; i < Gpu().calls.size(); ++i)
        names.push_back(Gpu().calls[i].name);
    // Shader resources are set three times: before the target is bound, before the draw and after
    // it. Direct3D 11 does not allow a texture to be a shader input and a render target at once,
    // so the places of the first and the last call matter as much as their number.
    const std::vector<std::string> expected = {"PSSetShaderResources",
                                               "OMSetRenderTargets",
                                               "RSSetViewports",
                                               "IASetInputLayout",
                                               "IASetPrimitiveTopology",
                                               "VSSetShader",
                                               "PSSetShader",
                                               "PSSetConstantBuffers",
                                               "PSSetShaderResources",
                                               "PSSetSamplers",
                                               "OMSetBlendState",
                                               "OMSetDepthStencilState",
                                               "RSSetState",
                                               "Draw",
                                               "PSSetShaderResources"};
    EXPECT_EQ(names, expected);
    // The list holds 15 calls. All but the Draw count as state changes, which gives 14.
    EXPECT_EQ(core->Get_Effect_State_Changes() - changes, 14.0);
    const FakeGpu::Call viewport = Calls_Since(from, "RSSetViewports").front();
    EXPECT_EQ(viewport.rect.left, 2);
    // The rectangle is given as left, top, width and height: top 3 plus height 30 puts the bottom
    // at 33.
    EXPECT_EQ(viewport.rect.bottom, 33);
    // For this call the recorded value is the buffer slot.
    EXPECT_EQ(Calls_Since(from, "PSSetConstantBuffers").front().value, 4u);
    // A single triangle of three vertices fills the rectangle; there is no quad.
    EXPECT_EQ(Calls_Since(from, "Draw").front().value, 3u);
}

// ---- the end of the scene ----

class SceneTargetTest : public EffectPassTest {};

// Each row starts its own device and releases it at the end, so sample count, copies and targets
// do not carry over to the next row.
TEST_F(SceneTargetTest, FinishSceneEffectsDoesOnlyWhatIsAskedOncePerFrame)
{
    struct Case {
        const char* name;
        uint32_t flags;
        // Bits for Request_Scene_Copies. The value 2 alone brings the colour copy and no depth
        // copy.
        uint32_t request;
        uint32_t samples;
        bool offScreen;
        bool twice;
        bool depthRead;    // Can_Read_Scene_Depth
        size_t copies;     // CopyResource calls (depth or colour copy)
        bool depthTexture; // slot 109 answers
        bool colourCopy;   // slot 110 answers
    };
    // Haze on a single-sampled scene costs one depth copy, and a second call in the frame keeps it
    // at one. With 4 samples and the MSAA depth flag off, depth cannot be read and nothing is
    // copied. The last row asks for both copies and haze, yet gets none because the scene is not
    // the bound target, although its depth stays readable.
    const Case cases[] = {
        {"no flag, no request", 0, 0, 1, false, false, true, 0, false, false},
        {"a second call in one frame", EFFECT_HAZE, 0, 1, false, true, true, 1, true, false},
        {"copy bit 1 alone", 0, 2, 1, false, false, true, 1, false, true},
        {"4 samples, msaadepth forced off", EFFECT_HAZE | EFFECT_MSAA_DEPTH_OFF, 0, 4, false, false, false, 0, false,
         false},
        {"an off-screen target bound", EFFECT_HAZE, 3, 1, true, false, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.flags = c.flags;
        ASSERT_TRUE(Start_Effects(64, 48, c.samples));
        core->Request_Scene_Copies(c.request);
        CoreTexture* offScreen = nullptr;
        CoreSurface* level = nullptr;
        if (c.offScreen) {
            ASSERT_EQ(core->Create_Texture(32, 32, 1, 1, YY3D_FMT_A8R8G8B8, 0, &offScreen), YY3D_OK);
            ASSERT_EQ(core->Get_Surface_Level(offScreen, 0, &level), YY3D_OK);
            ASSERT_EQ(core->Set_Render_Target(level), YY3D_OK);
        }
        const size_t from = Gpu().calls.size();
        // Counted after the off-screen texture was created, so that texture does not upset the
        // check that nothing was made.
        const size_t textures = Gpu().createdTextures.size();
        core->Finish_Scene_Effects();
        if (c.twice) {
            const size_t afterFirst = Gpu().calls.size();
            core->Finish_Scene_Effects();
            EXPECT_EQ(Gpu().calls.size(), afterFirst) << "the second call does nothing";
        }
        EXPECT_EQ(core->Can_Read_Scene_Depth(), c.depthRead);
        EXPECT_EQ(Calls_Since(from, "CopyResource").size(), c.copies);
        EXPECT_EQ(Calls_Since(from, "Draw").size(), 0u) << "no depth or colour pass runs here";
        // Rows with a copy are left out, since the texture that receives it may be created on the
        // way.
        if (c.copies == 0) {
            EXPECT_EQ(Gpu().createdTextures.size(), textures) << "nothing was made";
        }
        EXPECT_EQ(core->Get_Scene_Depth_Texture() != nullptr, c.depthTexture);
        EXPECT_EQ(core->Get_Scene_Colour_Copy() != nullptr, c.colourCopy);
        core->Present();
        EXPECT_EQ(core->Get_Scene_Depth_Texture(), nullptr) << "held until present";
        EXPECT_EQ(core->Get_Scene_Colour_Copy(), nullptr) << "held until present";
        if (level != nullptr) {
            // The surface is unbound first, then released, and the texture it belongs to goes
            // last.
            core->Set_Render_Target(nullptr);
            core->Release_Surface(level);
        }
        if (offScreen != nullptr)
            core->Release_Texture(offScreen);
        core->Release_Device();
    }
}

// No draw at all and exactly one copy, into the back buffer: with nothing to convert, Present
// needs no fullscreen pass.
TEST_F(SceneTargetTest, ADisplayFormatSceneWithoutEffectsRunsNoPassAndPresentCopiesTheSceneItself)
{
    ASSERT_TRUE(Start_Effects(64, 48));
    const size_t from = Gpu().calls.size();
    core->Begin_View(0, 0, 64, 48);
    core->Finish_Scene_Effects();
    core->End_View(0, 0, 64, 48);
    core->Present();
    EXPECT_EQ(Calls_Since(from, "Draw").size(), 0u);
    const std::vector<FakeGpu::Call> copies = Calls_Since(from, "CopyResource");
    ASSERT_EQ(copies.size(), 1u);
    // The fake records the resource as an untyped address. The back buffer is converted to
    // GpuResource first, because a base class pointer may differ from the pointer to the derived
    // object.
    EXPECT_EQ(copies[0].object, static_cast<const void*>(static_cast<GpuResource*>(Gpu().Back_Buffer())));
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(SceneTargetTest, AnHdrSceneIsConvertedAtTheEndOfTheViewAndPresentedFromTheDisplayTarget)
{
    effects.flags = EFFECT_HDR;
    effects.sceneFormat = SCENE_FORMAT_RGBA16F;
    ASSERT_TRUE(Start_Effects(64, 48));
    ASSERT_EQ(core->Get_Scene_Format(), static_cast<uint32_t>(GPU_FORMAT_R16G16B16A16_FLOAT));
    // Kept only to compare addresses, before and after the conversion.
    GpuRenderTargetView* hdrTarget = Scene_Target();
    const size_t from = Gpu().calls.size();
    core->End_View(0, 0, 64, 48);
    EXPECT_EQ(Calls_Since(from, "Draw").size(), 1u) << "the tone-mapped conversion";
    EXPECT_EQ(core->Get_Scene_Format(), static_cast<uint32_t>(GPU_FORMAT_B8G8R8A8_UNORM));
    EXPECT_NE(Scene_Target(), hdrTarget) << "the 2D interface draws into the display-format target";
    core->Present();
    EXPECT_EQ(Calls_Since(from, "Draw").size(), 1u) << "present copies the converted frame without converting again";
    // Present puts the HDR target back for the next frame. The same view as at the start shows
    // that it was kept and not made again.
    EXPECT_EQ(core->Get_Scene_Format(), static_cast<uint32_t>(GPU_FORMAT_R16G16B16A16_FLOAT));
    EXPECT_EQ(Scene_Target(), hdrTarget);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}
