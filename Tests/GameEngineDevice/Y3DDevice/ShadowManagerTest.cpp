// The shadow manager front: the light position, the default colour, the routing of shadow kinds
// and the pass flag.
#include "GameEngine/Common/INI/EffectSettings.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/RecordingBackend.h"

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

// Checks the shadow manager front against a recording backend, with no real graphics device. The
// fixture lends its own GlobalData and backend to the program's global pointers, and each test
// then builds a local Y3DShadowManager that reads them. Because the manager is a local of the test
// body, it is destroyed before the fixture takes the two pointers back. Values the constructor
// reads, such as the terrain light, must therefore be set before the manager is declared.
class ShadowManagerTest : public ::testing::Test {
protected:
    ShadowManagerTest() : m_previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
    }
    // The body runs before the members are destroyed, so neither global pointer is left aimed at
    // `global` or `backend` once they are gone.
    ~ShadowManagerTest() override
    {
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
};

TEST_F(ShadowManagerTest, TheLightSitsTenThousandUnitsAgainstTheLightDirection)
{
    // The constructor takes this entry, not the time-of-day table. (0, 3, -4) has length 5, so the
    // unit direction is (0, 0.6, -0.8), and times -10,000 it gives (0, -6000, 8000).
    global.currentTerrainLighting[0].lightPos = {0.0f, 3.0f, -4.0f};
    global.terrainObjectsLighting[TIME_OF_DAY_NIGHT][0].lightPos = {0.0f, 0.0f, 0.0f};
    global.terrainObjectsLighting[TIME_OF_DAY_EVENING][0].lightPos = {-2.0f, 0.0f, 0.0f};
    Y3DShadowManager shadows;
    EXPECT_EQ(TheShadowManager, &shadows);
    EXPECT_EQ(shadows.getShadowColor(), 0x7FA0A0A0u);
    EXPECT_EQ(shadows.getStencilMask(), 0u);
    EXPECT_NEAR(shadows.getLightPosWorld(0).Y, -6000.0f, 1e-2f);
    EXPECT_NEAR(shadows.getLightPosWorld(0).Z, 8000.0f, 1e-2f);
    // From here on the light comes from terrainObjectsLighting. (-2, 0, 0) normalises to (-1, 0,
    // 0), which puts the light at X = 10,000.
    shadows.setTimeOfDay(TIME_OF_DAY_EVENING);
    EXPECT_EQ(shadows.getLightPosWorld(0).X, 10000.0f);
    // A zero direction is used as it is: the light sits at the origin.
    shadows.setTimeOfDay(TIME_OF_DAY_NIGHT);
    EXPECT_EQ(shadows.getLightPosWorld(0).X, 0.0f);
    EXPECT_EQ(shadows.getLightPosWorld(0).Y, 0.0f);
    EXPECT_EQ(shadows.getLightPosWorld(0).Z, 0.0f);
}

TEST_F(ShadowManagerTest, PassOneDuringTheShadowMapPassDrawsNoVolumesButClearsTheFlag)
{
    Y3DShadowManager shadows;
    shadows.setShadowPassPending(true);
    // Pass 0 leaves the flag pending for pass 1, which is the one that clears it.
    EXPECT_EQ(shadows.renderShadows(0), Y3DShadowManager::DREW_PROJECTED);
    EXPECT_TRUE(shadows.isShadowPassPending());
    backend.shadowMapActive = true;
    EXPECT_EQ(shadows.renderShadows(1), 0u);
    EXPECT_FALSE(shadows.isShadowPassPending());
    backend.shadowMapActive = false;
    // The previous pass 1 used the flag up, so it is set again before the case without a shadow
    // map.
    shadows.setShadowPassPending(true);
    EXPECT_EQ(shadows.renderShadows(1), Y3DShadowManager::DREW_VOLUMES);
    EXPECT_FALSE(shadows.isShadowPassPending());
    // The same pass 0 call that drew projected shadows above returns nothing now, because the flag
    // is clear.
    EXPECT_EQ(shadows.renderShadows(0), 0u);
}

TEST_F(ShadowManagerTest, NoKindGetsAShadowWithoutAModel)
{
    Y3DShadowManager shadows;
    EXPECT_TRUE(shadows.init());
    EXPECT_TRUE(shadows.reAcquireResources());
    EXPECT_EQ(shadows.addShadow(nullptr, nullptr, nullptr), nullptr);
    // Decal, volume, projection and alpha decal.
    for (const uint8_t kind : std::initializer_list<uint8_t>{0x01, 0x02, 0x04, 0x20}) {
        ShadowTypeInfo info;
        info.type = kind;
        EXPECT_EQ(shadows.addShadow(nullptr, &info, nullptr), nullptr) << int(kind);
    }
    // The bits are one per name of the shadow list, in its order: a definition's names read as these.
    const std::pair<uint8_t, const char*> bits[] = {{0x01, "SHADOW_DECAL"},
                                                    {0x02, "SHADOW_VOLUME"},
                                                    {0x04, "SHADOW_PROJECTION"},
                                                    {0x08, "SHADOW_DYNAMIC_PROJECTION"},
                                                    {0x10, "SHADOW_DIRECTIONAL_PROJECTION"},
                                                    {0x20, "SHADOW_ALPHA_DECAL"},
                                                    {0x40, "SHADOW_ADDITIVE_DECAL"}};
    // The position of the single set bit is the index into the name table: 0x20 has five trailing
    // zeros, so it must match entry 5.
    for (const auto& [bit, name] : bits)
        EXPECT_STREQ(ShadowTypeNames[std::countr_zero(bit)], name) << int(bit);
    // Entry 7, right after the seven names, has to be null, so the table ends where the bits end.
    EXPECT_EQ(ShadowTypeNames[std::size(bits)], nullptr);
}

TEST_F(ShadowManagerTest, TheShadowMapPassCarriesTheColourAndTheTerrainHeights)
{
    Y3DShadowManager shadows;
    // The light's colour is read from the lower three bytes: 0x33 / 255 is 0.2 for entry 0 and
    // 0x99 / 255 is 0.6 for entry 2.
    shadows.setShadowColor(0x7F336699u);
    shadows.prepareShadowMapPass();
    EXPECT_EQ(backend.lastShadowLight.colour[0], 0.0f) << "nothing without the effect";
    global.effectMask = EFFECT_SHADOW_MAP;
    EffectSettings effects = RenderDevice::Get_Effect_Settings();
    effects.flags |= EFFECT_SHADOW_MAP;
    RenderDevice::Set_Effect_Settings(effects);
    // The terrain has no height map attached, yet the pass still gets a height: 255 steps of 0.625
    // are 159.375, the top of the byte range.
    auto* terrain = new HeightMapRenderObjClass();
    shadows.prepareShadowMapPass();
    EXPECT_EQ(backend.lastShadowLight.colour[0], 0x33 / 255.0f);
    EXPECT_EQ(backend.lastShadowLight.colour[2], 0x99 / 255.0f);
    EXPECT_EQ(backend.lastShadowLight.maxHeight, 159.375f);
    terrain->Release_Ref();
    // The effect settings belong to RenderDevice and outlive this test, so the bit is taken out
    // again. `global.effectMask` needs no undoing, as it goes with the fixture.
    effects.flags &= ~static_cast<uint32_t>(EFFECT_SHADOW_MAP);
    RenderDevice::Set_Effect_Settings(effects);
}

} // namespace
