// The device layer's screen passes on Mesa's CPU renderer under the validation layers, read back
// and compared with values computed here: the status circle's fade quads, the black-and-white,
// motion-blur and cross-fade screen filters, the wire-frame pass, the hidden-unit silhouette, the
// stencil clear of the shadow bits, the terrain set-ups in both their forms and the coordinates of
// their cloud and noise layers. Every case saves its read-back as PNG and prints each probe
// beside its value.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDeviceStates.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScreenFilters.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DStatusCircle.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DTerrainShaders.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/CodeMadeTexture.h"
#include "Tests/Support/DeviceLayerHarness.h"

using namespace Tests;

namespace {

constexpr int W = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int H = GpuTest::DeviceLayerHarness::HEIGHT;

// A rectangle in window pixels drawn through the render device (opaque, untextured, depth
// less-or-equal with write, not culled), white unless given a colour and depth. Forced shown unless
// it is to go through the scene's visibility sort (its sphere, at the origin, is in view).
class ScreenRectangle : public RenderObjClass {
public:
    ScreenRectangle(float x0, float y0, float x1, float y1, uint32_t colour = 0xFFFFFFFFu, float depth = 0.5f,
                    bool forcedShown = true)
        : x0(x0), y0(y0), x1(x1), y1(y1), colour(colour), depth(depth)
    {
        Set_Forced_Shown(forcedShown);
    }
    RenderObjClass* Clone() const override { return new ScreenRectangle(x0, y0, x1, y1, colour, depth); }
    void Render(RenderInfoClass&) override
    {
        struct Vertex {
            float x, y, z;
            uint32_t colour;
        };
        const Vertex quad[4] = {
            {x0, y1, depth, colour}, {x0, y0, depth, colour}, {x1, y1, depth, colour}, {x1, y0, depth, colour}};
        RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
        RenderDevice::Set_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT & ~ShaderClass::CULL));
        RenderDevice::Set_Engine_Texture(0, nullptr);
        RenderDevice::Apply_Dirty_State();
        RenderDevice::Draw_Screen_Quad(quad, sizeof(Vertex), 0x42);
    }

protected:
    ~ScreenRectangle() override = default;

private:
    float x0, y0, x1, y1;
    uint32_t colour;
    float depth;
};

class SceneGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(harness.Start(), "");
        scope.logic.setGameMode(GAME_SKIRMISH);
        scope.data->showTeamDot = false;
    }
    void TearDown() override { Y3DStatusCircle::setFade(0, 0.0f); }

    SceneDataScope scope;
    GpuTest::DeviceLayerHarness harness;
};

TEST_F(SceneGpuTest, FadeQuadsSubtractMultiplyOrScaleAUniformFrame)
{
    struct Case {
        int32_t kind;
        int expected;
        const char* what;
    };
    // Fade value 0.5: v = 127. Kind 4: 200 x 127 / 255; kind 3: two passes of dst x 2v / 255 ... summed
    // as src x dst + dst x src; kind 1: 200 - 127 (the fade shader's ONE/ONE, reversed).
    const float v = 127.0f / 255.0f;
    const Case cases[] = {
        {4, static_cast<int>(std::lround(200.0f * v)), "kind 4 multiplies by the value"},
        {3, static_cast<int>(std::lround(std::min(255.0f, 2.0f * 200.0f * v))), "kind 3 multiplies by about 2 x value"},
        {1, 200 - 127, "kind 1 subtracts the value"},
    };
    Held<RTS2DScene> scene(new RTS2DScene());
    const float grey[3] = {200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f};
    for (const Case& c : cases) {
        Y3DStatusCircle::setFade(c.kind, 0.5f);
        const std::vector<uint8_t> shot = harness.Draw_And_Read(grey, [&] { YY3D::Render(*scene, harness.Camera()); });
        EXPECT_EQ(scene->peekStatusCircle()->drawnParts(), Y3DStatusCircle::DREW_FADE);
        EXPECT_TRUE(
            Shot_Near(Shot_Mean(shot, W, H, 140, 100, 180, 140), {c.expected, c.expected, c.expected}, 3, c.what));
        EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, W, H, 2, 2), {c.expected, c.expected, c.expected}, 3,
                              std::string(c.what) + ", corner"));
    }
}

TEST_F(SceneGpuTest, TheBlackAndWhiteFilterMixesTowardsTheMaskedLuminance)
{
    Y3DShaderManager::init();
    ASSERT_NE(Y3DShaderManager::peekFilter(Y3DShaderManager::FT_BW), nullptr) << "render target and monochrome shader";
    Y3DShaderManager::blackAndWhiteFade = {0, 0, 0, 1.0f};
    // (200, 100, 50): luminance 0.3 x 200 + 0.59 x 100 + 0.11 x 50 = 124.5.
    const int luminance = static_cast<int>(0.3f * 200.0f + 0.59f * 100.0f + 0.11f * 50.0f);
    struct Case {
        int32_t mode;
        ShotColour expected;
    };
    const Case cases[] = {{1, {luminance, luminance, luminance}}, {2, {luminance, 0, 0}}, {3, {0, luminance, 0}}};
    const float black[3] = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] {
            bool skip = false;
            int32_t passMode = 0;
            ASSERT_TRUE(Y3DShaderManager::filterPreRender(Y3DShaderManager::FT_BW, skip, passMode));
            RenderDevice::Clear(true, true, 200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f, 1.0f, 1.0f, 0);
            const float delta[2] = {0.0f, 0.0f};
            bool extra = false;
            EXPECT_TRUE(Y3DShaderManager::filterPostRender(Y3DShaderManager::FT_BW, c.mode, delta, extra));
        });
        EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 140, 100, 180, 140), c.expected, 3,
                              "black and white mode " + std::to_string(c.mode)));
    }
    Y3DShaderManager::shutdown();
}

TEST_F(SceneGpuTest, WireFrameModeOneDrawsOnlyTheEdgesOverTheDepthPrePass)
{
    Held<RTS3DScene> scene(new RTS3DScene());
    auto* rectangle = new ScreenRectangle(40.0f, 40.0f, 280.0f, 200.0f);
    scene->Add_Render_Object(rectangle);
    rectangle->Release_Ref();
    scene->Set_Extra_Pass_Polygon_Mode(SceneClass::EXTRA_PASS_LINE);
    const float black[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, harness.Camera()); });
    // Inside the rectangle and away from both diagonals: the clear colour (the first pass writes no
    // colour); the left edge column holds white.
    EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, W, H, 160, 150), {0, 0, 0}, 3, "inside the rectangle"));
    EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, W, H, 100, 120), {0, 0, 0}, 3, "inside the rectangle, left half"));
    const ShotColour edge = Shot_Mean(shot, W, H, 39, 60, 42, 180);
    EXPECT_GT(edge.r, 60) << "the left edge is drawn";
    std::cout << "left edge mean (" << edge.r << ", " << edge.g << ", " << edge.b << ")" << std::endl;
}

TEST_F(SceneGpuTest, AUnitHiddenBehindABuildingShowsAsItsPlayersSilhouette)
{
    ASSERT_TRUE(RenderDevice::Has_Stencil_Buffer());
    Held<FactScene> scene(new FactScene());
    // The building (grey 128) is nearer than the unit (red), which reaches out to its right.
    auto* building = new ScreenRectangle(60.0f, 60.0f, 200.0f, 180.0f, 0xFF808080u, 0.3f, false);
    auto* unit = new ScreenRectangle(120.0f, 90.0f, 260.0f, 150.0f, 0xFFFF0000u, 0.6f, false);
    SceneObjectFacts buildingFacts;
    buildingFacts.hasDrawable = buildingFacts.hasObject = buildingFacts.structure = true;
    buildingFacts.playerIndex = 1;
    SceneObjectFacts unitFacts;
    unitFacts.hasDrawable = unitFacts.hasObject = unitFacts.scoreKind = true;
    unitFacts.playerIndex = 0;
    unitFacts.playerColor = 0xFF0000u;
    DrawableRenderInfo buildingInfo, unitInfo;
    building->Set_User_Data(&buildingInfo);
    unit->Set_User_Data(&unitInfo);
    scene->facts[building] = buildingFacts;
    scene->facts[unit] = unitFacts;
    scene->Add_Render_Object(unit);
    scene->Add_Render_Object(building);
    unit->Release_Ref();
    building->Release_Ref();

    const float black[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, harness.Camera()); });
    ASSERT_EQ(scene->lastCodedBuckets().size(), 1u) << "the red player's unit was sorted as hidden-capable";
    // Red at half value (luminance scale 0.5): hsv (0, 1, 0.5) -> (127.5, 0, 0), blended at alpha 127.
    const float a = 127.0f / 255.0f;
    const int hiddenRed = static_cast<int>(std::lround(128.0f * (1.0f - a) + 127.5f * a));
    const int hiddenGrey = static_cast<int>(std::lround(128.0f * (1.0f - a)));
    EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 140, 100, 180, 140), {hiddenRed, hiddenGrey, hiddenGrey}, 3,
                          "unit behind the building"));
    EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 220, 100, 250, 140), {255, 0, 0}, 3, "unit in the open"));
    EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 70, 70, 110, 170), {128, 128, 128}, 3, "building without the unit"));
}

TEST_F(SceneGpuTest, ClearingTheShadowBitsLeavesTheShadowBitOnlyWhereSilhouettesWereFilled)
{
    namespace S = Y3DDeviceStates;
    ASSERT_TRUE(RenderDevice::Has_Stencil_Buffer());
    Held<RTS3DScene> scene(new RTS3DScene());
    // The mask of one coded bucket's fill (code 8: (8 | 0x10) x 8 = 0xC0).
    scene->setShadowStencilMask(0xC0u);
    struct Column {
        float x0;
        uint32_t stencil;
        bool shadowBit;
        const char* what;
    };
    const Column columns[] = {{10.0f, 0xC0u, true, "filled silhouette"},
                              {70.0f, 0x40u, false, "occludee in the open"},
                              {130.0f, 0x80u, false, "occluder only"},
                              {190.0f, 0x81u, false, "occluder with a bit outside the mask"},
                              {250.0f, 0x00u, false, "nothing"}};
    RenderInfoClass info(harness.Camera());
    const float black[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] {
        RenderDevice::Clear(true, true, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
        RenderDevice::Set_Render_State(S::STENCIL_ENABLE, 1);
        RenderDevice::Set_Render_State(S::STENCIL_MASK, 0xFFFFFFFFu);
        RenderDevice::Set_Render_State(S::STENCIL_WRITE_MASK, 0xFFFFFFFFu);
        RenderDevice::Set_Render_State(S::STENCIL_FUNC, S::CMP_ALWAYS);
        RenderDevice::Set_Render_State(S::STENCIL_FAIL, S::STENCIL_KEEP);
        RenderDevice::Set_Render_State(S::STENCIL_DEPTH_FAIL, S::STENCIL_KEEP);
        RenderDevice::Set_Render_State(S::STENCIL_PASS, S::STENCIL_REPLACE);
        for (const Column& column : columns) {
            RenderDevice::Set_Render_State(S::STENCIL_REF, column.stencil);
            Held<ScreenRectangle> mark(new ScreenRectangle(column.x0, 40.0f, column.x0 + 40.0f, 200.0f, 0xFF202020u));
            mark.object->Render(info);
        }
        scene->fillStencilRegion(0, 0, true);
        // Probes: red where the stencil is now the shadow bit, green where it is 0.
        scene->fillStencilRegion(0xFFFF0000u, 0x80u, false);
        scene->fillStencilRegion(0xFF00FF00u, 0x00u, false);
    });
    for (const Column& column : columns) {
        const int x = static_cast<int>(column.x0) + 20;
        const ShotColour expected = column.shadowBit ? ShotColour{255, 0, 0} : ShotColour{0, 255, 0};
        EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, x - 5, 100, x + 5, 140), expected, 3,
                              std::string("stencil after the clear, ") + column.what));
    }
    EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 60, 10, 70, 20), {0, 255, 0}, 3, "stencil after the clear, unmarked"));
}

// One colour channel after a blend, as the 8-bit target stores it.
int Stored(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
}

TEST_F(SceneGpuTest, MotionBlurZoomsIntoTheViewAndLaysThirtyFadingCopiesOverIt)
{
    Y3DShaderManager::init();
    ASSERT_NE(Y3DShaderManager::peekFilter(Y3DShaderManager::FT_MOTION_BLUR), nullptr) << "render target";
    // Mode 9 starts at the full blur (60) and keeps it while the logic frame stands still.
    ASSERT_TRUE(Y3DShaderManager::filterSetup(Y3DShaderManager::FT_MOTION_BLUR, 9));
    // A white stripe over columns 150..169 of a black view.
    Held<ScreenRectangle> stripe(new ScreenRectangle(150.0f, 0.0f, 170.0f, static_cast<float>(H)));
    RenderInfoClass info(harness.Camera());
    const float black[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] {
        bool skip = true;
        int32_t passMode = 0;
        ASSERT_TRUE(Y3DShaderManager::filterPreRender(Y3DShaderManager::FT_MOTION_BLUR, skip, passMode));
        EXPECT_FALSE(skip);
        RenderDevice::Clear(true, true, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
        stripe.object->Render(info);
        const float delta[2] = {0.0f, 0.0f};
        bool extra = false;
        EXPECT_TRUE(Y3DShaderManager::filterPostRender(Y3DShaderManager::FT_MOTION_BLUR, 9, delta, extra));
    });
    Y3DShaderManager::shutdown();

    // The view texture's texel at texture coordinate u (the copies sample the nearest texel).
    auto view = [](double u) {
        const int x = static_cast<int>(std::floor(u * W));
        return x >= 150 && x < 170 ? 255.0 : 0.0;
    };
    // Zoom sqrt(1 - 0.9 x 60 / 60) about the centre, opaque; then 30 copies, each 0.99 x the last
    // scale, blended at alpha 21 over it.
    auto computed = [&](int column) {
        const double x = (column + 0.5) / W;
        double scale = std::sqrt(1.0 - 0.9);
        double value = Stored(view(0.5 + (x - 0.5) * scale));
        for (int copy = 0; copy < 30; ++copy) {
            scale *= 0.99;
            value = Stored(value * (1.0 - 21.0 / 255.0) + view(0.5 + (x - 0.5) * scale) * 21.0 / 255.0);
        }
        return static_cast<int>(value);
    };
    for (const int column : {160, 186, 192, 196, 200, 240}) {
        const int value = computed(column);
        EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, column, 100, column + 1, 140), {value, value, value}, 3,
                              "motion blur, column " + std::to_string(column)));
    }
}

TEST_F(SceneGpuTest, CrossFadeLaysTheEarlierViewOverTheNewOneByTheMask)
{
    Y3DShaderManager::init();
    ASSERT_TRUE(Y3DShaderManager::hasRenderTarget());
    // Registering the filter wants a display; its passes need only the render target.
    ScreenCrossFadeFilter filter;
    // Mask alpha 255 on the left texel, 64 on the right. At amount 0.5 the mask coordinates span
    // 0.5 -/+ 0.5 / (2 x (1 - 0.5)): the whole mask once across the view.
    TextureClass* mask =
        GpuTest::Make_Code_Texture(2, 1, true, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFFFFFFu : 0x40FFFFFFu; });
    ScreenCrossFadeMask::set(mask);
    Y3DShaderManager::crossFade = {0, 0, 0, 0.5f};
    const ShotColour earlier{200, 40, 40};
    const ShotColour later{20, 60, 220};
    auto mix = [&](double alpha) {
        return ShotColour{Stored(earlier.r * alpha + later.r * (1.0 - alpha)),
                          Stored(earlier.g * alpha + later.g * (1.0 - alpha)),
                          Stored(earlier.b * alpha + later.b * (1.0 - alpha))};
    };
    struct Probe {
        int32_t mode;
        int x;
        double alpha;
        const char* what;
    };
    const Probe probes[] = {
        {1, 80, 1.0, "mode 1 (no mask), left"},
        {1, 240, 1.0, "mode 1 (no mask), right"},
        {4, 80, 1.0, "mode 4, the mask's opaque texel"},
        {4, 240, 64.0 / 255.0, "mode 4, the mask's alpha-64 texel"},
    };
    for (const int32_t mode : {1, 4}) {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] {
            bool skip = true;
            int32_t passMode = 0;
            ASSERT_TRUE(filter.preRender(skip, passMode));
            EXPECT_EQ(passMode, 1) << "the first pass draws the mask only";
            // The earlier view: what the render target holds, fully opaque.
            RenderDevice::Clear(true, true, earlier.r / 255.0f, earlier.g / 255.0f, earlier.b / 255.0f, 1.0f, 1.0f, 0);
            const float delta[2] = {0.0f, 0.0f};
            bool extra = false;
            ASSERT_TRUE(filter.postRender(mode, delta, extra));
            EXPECT_TRUE(extra) << "the new view is drawn in an extra pass";
            RenderDevice::Clear(true, true, later.r / 255.0f, later.g / 255.0f, later.b / 255.0f, 1.0f, 1.0f, 0);
            EXPECT_TRUE(filter.postRender(mode, delta, extra));
        });
        for (const Probe& probe : probes) {
            if (probe.mode != mode)
                continue;
            EXPECT_TRUE(
                Shot_Near(Shot_Mean(shot, W, H, probe.x - 3, 100, probe.x + 3, 140), mix(probe.alpha), 3, probe.what));
        }
    }
    ScreenCrossFadeMask::set(nullptr);
    mask->Release_Ref();
    Y3DShaderManager::shutdown();
}

// The terrain set-ups 1-4 draw one quad with two (equal) coordinate sets: the base texture by set 0,
// the blend texture by set 1, uniform cloud and noise textures (their coordinates come from the
// camera-space position), and a grey vertex colour.
class TerrainQuad {
public:
    static constexpr float X0 = 40.0f, Y0 = 40.0f, X1 = 280.0f, Y1 = 200.0f;
    static constexpr uint32_t VERTEX = 0xFFE6E6E6u;

    // Texel (i, j) of the 2 x 2 textures, as A8R8G8B8.
    static uint32_t base(uint32_t i, uint32_t j)
    {
        static const uint32_t texels[2][2] = {{0xFFC83C28u, 0xFF28B45Au}, {0xFF5A5ADCu, 0xFFFAFAFAu}};
        return texels[j][i];
    }
    static uint32_t blend(uint32_t i, uint32_t j)
    {
        static const uint32_t texels[2][2] = {{0x00FFFFFFu, 0xFF1E1EC8u}, {0x80FAC800u, 0x40000000u}};
        return texels[j][i];
    }
    static constexpr uint32_t CLOUD = 0xFFC8C8C8u;
    static constexpr uint32_t NOISE = 0xFFA0A0A0u;

    static void draw()
    {
        struct Vertex {
            float x, y, z;
            uint32_t colour;
            float u0, v0, u1, v1;
        };
        // Wound as the terrain's front faces are (its shader words cull).
        const Vertex quad[4] = {{X0, Y0, 0.5f, VERTEX, 0.0f, 0.0f, 0.0f, 0.0f},
                                {X0, Y1, 0.5f, VERTEX, 0.0f, 1.0f, 0.0f, 1.0f},
                                {X1, Y0, 0.5f, VERTEX, 1.0f, 0.0f, 1.0f, 0.0f},
                                {X1, Y1, 0.5f, VERTEX, 1.0f, 1.0f, 1.0f, 1.0f}};
        RenderDevice::Apply_Dirty_State();
        RenderDevice::Draw_Screen_Quad(quad, sizeof(Vertex), 0x242);
    }
    // The centre of the quad's part that shows base texel (i, j).
    static int centreX(uint32_t i) { return static_cast<int>(X0 + (X1 - X0) * (i + 0.5f) / 2.0f); }
    static int centreY(uint32_t j) { return static_cast<int>(Y0 + (Y1 - Y0) * (j + 0.5f) / 2.0f); }
};

TEST_F(SceneGpuTest, TerrainSetUpsDrawTheSameQuadAsPixelShadersAndInFixedFunctionPasses)
{
    TextureClass* base = GpuTest::Make_Code_Texture(2, 2, true, TerrainQuad::base);
    TextureClass* blend = GpuTest::Make_Code_Texture(2, 2, true, TerrainQuad::blend);
    TextureClass* cloud =
        GpuTest::Make_Code_Texture(2, 2, false, [](uint32_t, uint32_t) { return TerrainQuad::CLOUD; });
    TextureClass* noise =
        GpuTest::Make_Code_Texture(2, 2, false, [](uint32_t, uint32_t) { return TerrainQuad::NOISE; });
    TerrainSetShader pixelForm(TerrainShaderKind::TerrainPixel);
    TerrainSetShader stageForm(TerrainShaderKind::TerrainStages);
    auto channel = [](uint32_t texel, int shift) { return static_cast<double>((texel >> shift) & 0xFF); };

    // Each form registers the numbers it serves with its pass counts; the later one replaces the
    // earlier, so each draw puts its form back first.
    int32_t pixelPasses[5] = {}, stagePasses[5] = {};
    ASSERT_TRUE(pixelForm.init()) << "terrain.ps.hlsl, terrainnoise.ps.hlsl and terrainnoise2.ps.hlsl";
    for (int32_t number = 1; number <= 4; ++number)
        pixelPasses[number] = Y3DShaderManager::getShaderPasses(number);
    ASSERT_TRUE(stageForm.init());
    for (int32_t number = 1; number <= 4; ++number)
        stagePasses[number] = Y3DShaderManager::getShaderPasses(number);
    auto drawWith = [&](TerrainSetShader& form, int32_t number) {
        const int32_t passes = &form == &pixelForm ? pixelPasses[number] : stagePasses[number];
        Y3DShaderManager::registerShader(number, &form, passes);
        Y3DShaderManager::setTexture(0, base);
        Y3DShaderManager::setTexture(1, blend);
        Y3DShaderManager::setTexture(2, cloud);
        Y3DShaderManager::setTexture(3, noise);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        return harness.Draw_And_Read(black, [&] {
            for (int32_t pass = 0; pass < passes; ++pass) {
                ASSERT_EQ(Y3DShaderManager::setShader(number, pass), 1);
                TerrainQuad::draw();
            }
            Y3DShaderManager::resetShader(number);
        });
    };
    for (int32_t number = 1; number <= 4; ++number) {
        const std::vector<uint8_t> pixelShot = drawWith(pixelForm, number);
        const std::vector<uint8_t> stageShot = drawWith(stageForm, number);
        for (uint32_t j = 0; j < 2; ++j) {
            for (uint32_t i = 0; i < 2; ++i) {
                const uint32_t b = TerrainQuad::base(i, j);
                const uint32_t o = TerrainQuad::blend(i, j);
                const double alpha = channel(o, 24) / 255.0;
                double layers = 1.0;
                if (number == 2 || number == 4)
                    layers *= channel(TerrainQuad::CLOUD, 0) / 255.0;
                if (number == 3 || number == 4)
                    layers *= channel(TerrainQuad::NOISE, 0) / 255.0;
                const double vertex = channel(TerrainQuad::VERTEX, 0) / 255.0;
                // The fixed-function passes: the base, the blend texture over it by its alpha, then the layers.
                auto laid = [&](int shift) {
                    return Stored((channel(b, shift) * (1.0 - alpha) + channel(o, shift) * alpha) * vertex * layers);
                };
                const ShotColour overlaid{laid(16), laid(8), laid(0)};
                const int x = TerrainQuad::centreX(i), y = TerrainQuad::centreY(j);
                const std::string where = "terrain " + std::to_string(number) + ", base texel (" + std::to_string(i) +
                                          ", " + std::to_string(j) + ")";
                const ShotColour pixelRead = Shot_Mean(pixelShot, W, H, x - 3, y - 3, x + 3, y + 3);
                const ShotColour stageRead = Shot_Mean(stageShot, W, H, x - 3, y - 3, x + 3, y + 3);
                EXPECT_TRUE(Shot_Near(stageRead, overlaid, 3, where + ", fixed-function passes"));
                EXPECT_TRUE(Shot_Near(pixelRead, overlaid, 3, where + ", pixel shader"));
                EXPECT_TRUE(Shot_Near(pixelRead, stageRead, 3, where + ", pixel shader against the passes"));
            }
        }
    }
    Y3DShaderManager::shutdown();
    for (TextureClass* texture : {base, blend, cloud, noise})
        texture->Release_Ref();
}

// The cloud (number 2) and noise (number 3) layers over a white base: their 2 x 2 wrapped textures
// are sampled at inverse(view) x the camera-space position / 315 (plus the cloud offset), here with
// the view of a camera at (100, 50) and the screen quad's camera-space positions in pixels.
TEST_F(SceneGpuTest, CloudAndNoiseLayersAreSampledFromTheViewPosition)
{
    static const uint8_t cloudTexels[2][2] = {{255, 64}, {128, 192}}; // [j][i]
    static const uint8_t noiseTexels[2][2] = {{192, 96}, {255, 32}};
    auto grey = [](const uint8_t(&texels)[2][2]) {
        return [&texels](uint32_t i, uint32_t j) { return 0xFF000000u | 0x010101u * texels[j][i]; };
    };
    TextureClass* base = GpuTest::Make_Code_Texture(2, 2, true, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    TextureClass* blend = GpuTest::Make_Code_Texture(2, 2, true, [](uint32_t, uint32_t) { return 0x00000000u; });
    TextureClass* cloud = GpuTest::Make_Code_Texture(2, 2, false, grey(cloudTexels));
    TextureClass* noise = GpuTest::Make_Code_Texture(2, 2, false, grey(noiseTexels));
    // Bilinear filtering of a wrapped 2 x 2 texture.
    auto sampled = [](const uint8_t(&texels)[2][2], double u, double v) {
        auto at = [&](int i, int j) { return static_cast<double>(texels[((j % 2) + 2) % 2][((i % 2) + 2) % 2]); };
        const double x = u * 2.0 - 0.5, y = v * 2.0 - 0.5;
        const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
        const double fx = x - i, fy = y - j;
        return (at(i, j) * (1.0 - fx) + at(i + 1, j) * fx) * (1.0 - fy) +
               (at(i, j + 1) * (1.0 - fx) + at(i + 1, j + 1) * fx) * fy;
    };
    TerrainSetShader pixelForm(TerrainShaderKind::TerrainPixel);
    TerrainSetShader stageForm(TerrainShaderKind::TerrainStages);
    int32_t pixelPasses[4] = {}, stagePasses[4] = {};
    ASSERT_TRUE(pixelForm.init());
    for (int32_t number = 2; number <= 3; ++number)
        pixelPasses[number] = Y3DShaderManager::getShaderPasses(number);
    ASSERT_TRUE(stageForm.init());
    for (int32_t number = 2; number <= 3; ++number)
        stagePasses[number] = Y3DShaderManager::getShaderPasses(number);
    Matrix3D camera;
    camera.Set_Translation(Vector3(-100.0f, -50.0f, 0.0f)); // the view of a camera at (100, 50)
    float offset[2] = {0.0f, 0.0f};
    auto drawWith = [&](TerrainSetShader& form, int32_t number) {
        const int32_t passes = &form == &pixelForm ? pixelPasses[number] : stagePasses[number];
        Y3DShaderManager::registerShader(number, &form, passes);
        for (int32_t input = 0; input < 4; ++input)
            Y3DShaderManager::setTexture(input, std::array{base, blend, cloud, noise}[input]);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        return harness.Draw_And_Read(black, [&] {
            RenderDevice::Set_Transform(RenderDevice::TRANSFORM_VIEW, camera);
            RenderDevice::Apply_Dirty_State();
            for (int32_t pass = 0; pass < passes; ++pass) {
                ASSERT_EQ(Y3DShaderManager::setShader(number, pass), 1);
                TerrainQuad::draw();
            }
            Y3DShaderManager::resetShader(number);
            Y3DShaderManager::getCloudOffset(offset[0], offset[1]);
        });
    };
    const double vertex = 0xE6 / 255.0;
    for (int32_t number = 2; number <= 3; ++number) {
        for (TerrainSetShader* form : {&pixelForm, &stageForm}) {
            const std::vector<uint8_t> shot = drawWith(*form, number);
            const char* formName = form == &pixelForm ? "pixel shader" : "fixed-function passes";
            for (const auto& [x, y] :
                 {std::pair{60, 60}, std::pair{120, 100}, std::pair{200, 150}, std::pair{260, 190}}) {
                const double u = (x + 0.5 + 100.0) / 315.0, v = (y + 0.5 + 50.0) / 315.0;
                const double layer =
                    number == 2 ? sampled(cloudTexels, u + offset[0], v + offset[1]) : sampled(noiseTexels, u, v);
                const int value = Stored(layer * vertex);
                EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, W, H, x, y), {value, value, value}, 3,
                                      std::string(number == 2 ? "cloud" : "noise") + " layer, " + formName +
                                          ", pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")"));
            }
        }
    }
    Y3DShaderManager::shutdown();
    for (TextureClass* texture : {base, blend, cloud, noise})
        texture->Release_Ref();
}

} // namespace
