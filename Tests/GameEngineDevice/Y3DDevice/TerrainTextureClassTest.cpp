// The terrain texture classes: the default noise map, the blend-pass handle outliving its atlas, and
// the stage states the alpha and scorch textures set when bound.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextureClasses.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/RecordingBackend.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

// Tests read what the terrain textures send to the device: a recording backend stores every call,
// and the constants here pick out the calls of one kind. The fixture swaps in its own global data
// and backend for the length of a test. Each state test drops the cached state, clears the record,
// binds a texture or restores the stages, then compares the last value sent per stage and state.
constexpr uint32_t STAGE_STATE_SLOT = 35;
constexpr uint32_t SAMPLER_STATE_SLOT = 36;
constexpr uint32_t RENDER_STATE_SLOT = 33;
constexpr uint32_t SET_TEXTURE_SLOT = 37;

class TerrainTextureClassTest : public ::testing::Test {
protected:
    // The old pointer is saved in the initializer list, before the body overwrites it. The body
    // takes addresses of members, which are all constructed by then.
    TerrainTextureClassTest() : m_previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
    }
    ~TerrainTextureClassTest() override
    {
        // Both pointers are withdrawn here because the members they point to are destroyed right
        // after this body. Tests must therefore release their textures before they return.
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    // The last value sent for each (stage, state) of a slot.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> sent(uint32_t slot) const
    {
        // Later calls overwrite earlier ones under the same key, so a state set twice shows its
        // final value. A state that was not sent has no entry, which count() can tell apart from
        // one sent as 0.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> values;
        for (const RecordedCall& call : backend.Calls_Of(slot))
            values[{call.args[0], call.args[1]}] = call.args[2];
        return values;
    }
    std::map<uint32_t, uint32_t> renderStates() const
    {
        std::map<uint32_t, uint32_t> values;
        for (const RecordedCall& call : backend.Calls_Of(RENDER_STATE_SLOT))
            values[call.args[0]] = call.args[1];
        return values;
    }

    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
};

TEST_F(TerrainTextureClassTest, AnEmptyLightMapNameLoadsTheUrbanNoise)
{
    auto* noise = new LightMapTerrainTextureClass("", 0);
    EXPECT_EQ(noise->Get_Texture_Name(), "TSNoiseUrb.tga");
    EXPECT_EQ(noise->Get_Filter().MinFilter, 2);
    EXPECT_EQ(noise->Get_Filter().UAddressMode, 0);
    // The object starts with the one reference that new gives it, so this single release ends its
    // life; the same holds for the other textures here.
    noise->Release_Ref();
    auto* named = new LightMapTerrainTextureClass("TSNoiseDesert.tga", 0);
    EXPECT_EQ(named->Get_Texture_Name(), "TSNoiseDesert.tga");
    named->Release_Ref();
    auto* scorch = new ScorchTextureClass(1);
    EXPECT_EQ(scorch->Get_Texture_Name(), "EXScorch01.tga");
    scorch->Release_Ref();
    auto* clouds = new CloudMapTerrainTextureClass(0);
    EXPECT_EQ(clouds->Get_Texture_Name(), "TSCloudMed.tga");
    EXPECT_EQ(clouds->Get_Filter().MipFilter, 1);
    EXPECT_EQ(clouds->getUScrollSpeed(), -0.02f);
    EXPECT_EQ(clouds->getVScrollSpeed(), -0.03f);
    clouds->Release_Ref();
}

TEST_F(TerrainTextureClassTest, TheAlphaHandleKeepsDrawingAfterItsAtlasIsReleased)
{
    auto* atlas = new TerrainTextureClass(8, 1);
    CoreTexture* device = atlas->Peek_Device_Texture();
    ASSERT_NE(device, nullptr);
    // The handle takes its own reference on the atlas's device texture, so the texture outlives
    // the atlas object released on the next line.
    auto* alpha = new AlphaTerrainTextureClass(*atlas);
    atlas->Release_Ref();
    EXPECT_GT(backend.textureReferences[device], 0);
    EXPECT_EQ(alpha->Peek_Device_Texture(), device);
    backend.Clear_Calls();
    // Without this, a state or texture equal to the cached one might not be sent again, and the
    // record would lack it.
    RenderDevice::Invalidate_Cached_State();
    alpha->Apply(0);
    // One matching call is enough: binding the handle may set other textures too, and those are
    // ignored.
    bool bound = false;
    for (const RecordedCall& call : backend.Calls_Of(SET_TEXTURE_SLOT))
        bound = bound || (call.args[0] == 0 && call.pointer == device);
    EXPECT_TRUE(bound);
    alpha->Release_Ref();
    // Apply left the texture bound to stage 0, which holds a reference of its own. Only after
    // unbinding can the count reach 0.
    RenderDevice::Set_Texture(0, nullptr);
    EXPECT_EQ(backend.textureReferences[device], 0);
}

TEST_F(TerrainTextureClassTest, TheAlphaPassesSetTheirStageTables)
{
    auto* atlas = new TerrainTextureClass(8, 1);
    auto* alpha = new AlphaTerrainTextureClass(*atlas);
    // Stage 0: the blend pass with alpha blending.
    RenderDevice::Invalidate_Cached_State();
    backend.Clear_Calls();
    alpha->Apply(0);
    auto stages = sent(STAGE_STATE_SLOT);
    // The extra parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    EXPECT_EQ((stages[{0, 1}]), 4u);  // colour modulate
    EXPECT_EQ((stages[{0, 2}]), 2u);  // texture
    EXPECT_EQ((stages[{0, 3}]), 0u);  // diffuse
    EXPECT_EQ((stages[{0, 11}]), 1u); // coordinate set 1
    EXPECT_EQ((stages[{1, 1}]), 1u);  // stage 1 disabled
    EXPECT_EQ(renderStates()[27], 1u);
    EXPECT_EQ(renderStates()[19], 5u);
    EXPECT_EQ(renderStates()[20], 6u);
    const auto samplers = sent(SAMPLER_STATE_SLOT);
    EXPECT_EQ(samplers.at({0, 1}), 3u); // clamp u
    EXPECT_EQ(samplers.at({0, 2}), 3u); // clamp v
    // Point filters without bilinear or trilinear terrain texturing.
    EXPECT_EQ(samplers.at({0, 6}), 1u);

    // Stage 1, multi-pass: the second pass modulates the texture over the current colour.
    global.multiPassTerrain = true;
    RenderDevice::Invalidate_Cached_State();
    backend.Clear_Calls();
    alpha->Apply(1);
    stages = sent(STAGE_STATE_SLOT);
    EXPECT_EQ((stages[{0, 1}]), 2u); // select argument 1
    EXPECT_EQ((stages[{1, 1}]), 4u);
    EXPECT_EQ((stages[{1, 2}]), 2u);
    EXPECT_EQ((stages[{1, 3}]), 1u); // current
    // count() is used because indexing would insert a 0 and hide whether stage 2 was touched at
    // all.
    EXPECT_EQ(stages.count({2, 1}), 0u);

    // Stage 1, single pass over eight stages; stages 2..7 lose their textures.
    global.multiPassTerrain = false;
    global.trilinearTerrainTex = true;
    RenderDevice::Invalidate_Cached_State();
    // Stages 2 to 7 get a real texture first, so that clearing them is a change that must be sent.
    // The record is emptied afterwards, leaving only the calls made by Apply.
    for (uint32_t stage = 2; stage < 8; ++stage)
        RenderDevice::Set_Texture(stage, atlas->Peek_Device_Texture());
    backend.Clear_Calls();
    alpha->Apply(1);
    stages = sent(STAGE_STATE_SLOT);
    // Each row holds the stage and its expected values for states 1, 2 and 5. For example, {5, 7,
    // 0, 3 | 0x10} wants 7, 0 and 19 on stage 5. State 11 needs no column, as it must equal the
    // stage number.
    const std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> expected[] = {
        {1, 7, 0x30, 3 | 0x10}, {2, 4, 2, 3}, {3, 2, 0x20, 3}, {4, 4, 1, 1},
        {5, 7, 0, 3 | 0x10},    {6, 4, 3, 3}, {7, 2, 3, 3},
    };
    for (const auto& [stage, op, arg1, alphaArg1] : expected) {
        EXPECT_EQ((stages[{stage, 1}]), op) << stage;
        EXPECT_EQ((stages[{stage, 2}]), arg1) << stage;
        EXPECT_EQ((stages[{stage, 5}]), alphaArg1) << stage;
        EXPECT_EQ((stages[{stage, 11}]), stage) << stage;
    }
    int cleared = 0;
    // Each null binding from stage 2 up adds one, so 6 means one call for each of stages 2 to 7; a
    // stage cleared twice would give 7.
    for (const RecordedCall& call : backend.Calls_Of(SET_TEXTURE_SLOT))
        cleared += call.args[0] >= 2 && call.pointer == nullptr;
    EXPECT_EQ(cleared, 6);
    EXPECT_EQ(sent(SAMPLER_STATE_SLOT).at({1, 7}), 2u); // trilinear: linear mip filter
    for (uint32_t stage = 0; stage < 8; ++stage)
        RenderDevice::Set_Texture(stage, nullptr);
    alpha->Release_Ref();
    atlas->Release_Ref();
}

TEST_F(TerrainTextureClassTest, RestoringTheStagesDisablesAllEightUnlessMultiPass)
{
    // Both modes run on the same fixture, so the cache is dropped in each round; otherwise values
    // left by the first could keep the second from sending its own.
    for (const bool multiPass : {false, true}) {
        global.multiPassTerrain = multiPass;
        RenderDevice::Invalidate_Cached_State();
        backend.Clear_Calls();
        restoreTerrainStageStates();
        auto stages = sent(STAGE_STATE_SLOT);
        EXPECT_EQ(renderStates()[27], 0u);
        EXPECT_EQ((stages[{1, 24}]), 0u); // no coordinate transform
        EXPECT_EQ(sent(SAMPLER_STATE_SLOT).at({1, 1}), 1u);
        if (multiPass) {
            EXPECT_EQ((stages[{0, 1}]), 4u) << "modulate stays";
            // In multi-pass mode the higher stages are not used, so stage 5 must receive no
            // operation at all, not even a disabling one.
            EXPECT_EQ(stages.count({5, 1}), 0u);
        } else {
            for (uint32_t stage = 0; stage < 8; ++stage) {
                EXPECT_EQ((stages[{stage, 1}]), 1u) << stage;
                EXPECT_EQ((stages[{stage, 11}]), stage) << stage;
            }
        }
    }
}

} // namespace
