// The device game client without a device: which display it would make, the shroud levels it
// hands the terrain, and the names of the display's captures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDebugDisplay.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplay.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DStatusCircle.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"

namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name(name)
    {
        // Copied before setenv runs, because the pointer from getenv may no longer be valid after
        // the environment changes.
        if (const char* old = std::getenv(name))
            saved = old;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        // An empty optional means the variable did not exist. It is then removed again, which is
        // not the same as setting it to an empty text.
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name;
    std::optional<std::string> saved;
};

TEST(DeviceClientTest, WithoutARealWindowTheClientKeepsTheHeadlessDisplay)
{
    Y3DGameClient client;
    EXPECT_FALSE(client.wantsDeviceDisplay()) << "no window";
    // A window the dummy or offscreen video driver made is nobody's screen.
    Y3DDisplaySetup setup;
    // Any address that is not null will do, as only the presence of a window is asked about.
    setup.window = reinterpret_cast<Os::Window*>(&client); // never dereferenced here
    client.setDisplaySetup(setup);
    for (const char* driver : {"dummy", "offscreen"}) {
        // Built anew in each round, so the variable is back to its old value before the next
        // driver name is set.
        ScopedEnvironment video("SDL_VIDEODRIVER", driver);
        EXPECT_FALSE(Y3DGameClient::hasRealVideoDriver()) << driver;
        EXPECT_FALSE(client.wantsDeviceDisplay()) << driver;
    }
    // A window and a real driver name together are what it takes; the cases above each lacked one
    // of them. Nothing has been initialised yet, so the terrain pointers below are still null.
    ScopedEnvironment video("SDL_VIDEODRIVER", "x11");
    EXPECT_TRUE(client.wantsDeviceDisplay());
    EXPECT_EQ(client.terrainVisual(), nullptr);
    EXPECT_EQ(client.terrainClient(), nullptr);
    EXPECT_EQ(client.displayShroud(), nullptr) << "no terrain: the shroud goes nowhere";
}

TEST(DeviceClientTest, ShroudStatusesTakeTheGlobalDataLevels)
{
    Tests::SceneDataScope scope;
    scope.data->clearAlpha = 250;
    scope.data->fogAlpha = 128;
    scope.data->shroudAlpha = 16;
    // 0 is clear and 1 is fogged. Any other status, 7 and -1 included, takes the shroud level, so
    // an unknown value hides rather than shows.
    const struct {
        int32_t status;
        int expected;
    } cases[] = {{0, 250}, {1, 128}, {2, 16}, {7, 16}, {-1, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(Y3DGameClient::shroudLevel(c.status), c.expected) << "status " << c.status;
}

TEST(DeviceClientTest, CapturesAreNamedByTheAskedFrameInTheShotFolder)
{
    // The frame is padded to at least six digits and never cut: 20 becomes 000020, while 1234567
    // keeps all seven. An empty folder adds no separator, so the name does not start with a
    // backslash.
    EXPECT_EQ(DisplayFrame::captureFileName("shots", "shot", 20), "shots\\shot_000020.bmp");
    EXPECT_EQ(DisplayFrame::captureFileName("", "shot", 0), "shot_000000.bmp");
    EXPECT_EQ(DisplayFrame::captureFileName("a\\b", "draw", 1234567), "a\\b\\draw_1234567.bmp");
}

TEST(DeviceClientTest, ALightPulseNeedsAReachOf21AndTakesItsColourAndRange)
{
    Tests::SceneDataScope scope;
    Tests::Held<RTS3DScene> scene(new RTS3DScene());
    const Coord3D at{100.0f, 50.0f, 12.0f};
    const RGBColor colour{1.0f, 0.5f, 0.25f};
    // The reach is inner radius plus width. Here 1 + 19 = 20 is too small, and the null result
    // means that nothing was added to the scene.
    EXPECT_EQ(Y3DDisplay::addLightPulseTo(*scene, at, colour, 1.0f, 19.0f, 5, 10), nullptr);
    EXPECT_EQ(scene->dynamicLightCount(), 0) << "inner radius 1 and width 19 reach 20: no light";
    Y3DDynamicLight* light = Y3DDisplay::addLightPulseTo(*scene, at, colour, 1.0f, 20.0f, 5, 10);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(scene->dynamicLightCount(), 1);
    float start = 0.0f;
    float end = 0.0f;
    // The light is full up to the inner radius 1 and fades out at 1 + 20 = 21.
    light->Get_Far_Attenuation_Range(start, end);
    EXPECT_FLOAT_EQ(start, 1.0f);
    EXPECT_FLOAT_EQ(end, 21.0f);
    // The pulse rises over 5 frames and starts dark, so its full colour can be read only after
    // these 5.
    light->stepFade(5.0f); // fully risen
    // The colour goes into both the diffuse and the ambient part.
    for (const Vector3& shade : {light->Get_Diffuse(), light->Get_Ambient()}) {
        EXPECT_NEAR(shade.X, 1.0f, 1e-4f);
        EXPECT_NEAR(shade.Y, 0.5f, 1e-4f);
        EXPECT_NEAR(shade.Z, 0.25f, 1e-4f);
    }
    const Vector3 position = light->Get_Position();
    EXPECT_FLOAT_EQ(position.X, 100.0f);
    EXPECT_FLOAT_EQ(position.Y, 50.0f);
    EXPECT_FLOAT_EQ(position.Z, 12.0f);
}

} // namespace

namespace {

// A display string that records its draws.
class RecordingString final : public DisplayString {
public:
    struct Draw {
        std::string text;
        int32_t x, y;
        Color colour, drop;
        int32_t dropX, dropY;
    };
    void draw(int32_t x, int32_t y, Color colour, Color dropColour, int32_t dropX, int32_t dropY) override
    {
        // Narrows the wide text one character at a time, which is enough for the plain ASCII these
        // tests print.
        std::string text;
        for (int32_t i = 0; i < getText().getLength(); ++i)
            text += static_cast<char>(getText().str()[i]);
        draws.push_back({text, x, y, colour, dropColour, dropX, dropY});
    }
    std::vector<Draw> draws;
};

TEST(DebugDisplayTest, LinesGoThirteenPixelsApartInWhiteWithABlackDrop)
{
    RecordingString string;
    Y3DDebugDisplay panel(&string);
    // Text is not kept for later: what is printed before a font is set never appears, not even
    // after setFont.
    panel.printf("a\nbc");
    EXPECT_TRUE(string.draws.empty()) << "no font: nothing drawn";
    GameFont font;
    panel.setFont(&font, 8);
    // Puts the cursor back to the start, as the undrawn text above may have moved it.
    panel.reset();
    panel.printf("a\nbc");
    ASSERT_EQ(string.draws.size(), 2u);
    EXPECT_EQ(string.draws[0].text, "a");
    EXPECT_EQ(string.draws[0].x, 0);
    // The first line is at 13 and not at 0, and each newline adds another 13.
    EXPECT_EQ(string.draws[0].y, 13);
    EXPECT_EQ(string.draws[1].text, "bc");
    EXPECT_EQ(string.draws[1].y, 26);
    for (const auto& d : string.draws) {
        EXPECT_EQ(d.colour, 0xFFFFFFFFu);
        EXPECT_EQ(d.drop, 0xFF000000u);
        EXPECT_EQ(d.dropX, 1);
        EXPECT_EQ(d.dropY, 1);
    }
    // The cursor goes on after "bc": the next piece starts two columns on.
    panel.printf("%s", "d");
    ASSERT_EQ(string.draws.size(), 3u);
    // "bc" left the cursor at column 2, and at the width of 8 given to setFont that is x = 16,
    // still on the second line.
    EXPECT_EQ(string.draws[2].x, 16);
    EXPECT_EQ(string.draws[2].y, 26);
}

} // namespace

namespace {

TEST(DisplayModeTest, TheOfferedModesAreLargeEnoughDeepEnoughAndNotTooWide)
{
    // Offered modes have a width of at least 800, a height of at least 600, a depth of at least 24
    // and a ratio from 1.24 to 3.6, both ends included. 1240 x 1000 passes and 1239 x 1000 does
    // not; 5120 x 1400 is large enough, but its ratio of 3.66 is too wide.
    const struct {
        int32_t width, height, depth;
        bool offered;
    } modes[] = {{1024, 768, 32, true},   {1280, 1024, 32, true}, {1024, 768, 16, false}, {800, 480, 32, false},
                 {5120, 1400, 32, false}, {800, 600, 24, true},   {799, 600, 32, false},  {1240, 1000, 32, true},
                 {1239, 1000, 32, false}, {3600, 1000, 32, true}, {3601, 1000, 32, false}};
    for (const auto& m : modes)
        EXPECT_EQ(Y3DDisplay::isOfferedMode(m.width, m.height, m.depth), m.offered)
            << m.width << " x " << m.height << " x " << m.depth;
}

} // namespace

namespace {

TEST(DisplayStartTest, TheEffectRecordAndItsStartUpLines)
{
    Tests::SceneDataScope scope;
    GlobalData& data = *scope.data;
    // The two -1 arguments say that neither the effect list nor the -msaa switch gave a sample
    // count.
    EXPECT_TRUE(Y3DDisplay::effectLines(Y3DDisplay::effectSettingsFrom(data), -1, -1).empty()) << "defaults: no line";

    data.sceneFormat = 1;
    // Close enough to 1 to count as unscaled, so it must not bring a RENDERSKALIERUNG line.
    data.renderScale = 1.0005f;
    data.effectMask = 0x8000;
    data.terrainTessMax = 100; // held to 64
    EffectSettings effects = Y3DDisplay::effectSettingsFrom(data);
    EXPECT_EQ(effects.sceneFormat, 1);
    EXPECT_EQ(effects.flags, 0x8000u);
    // The limit is applied while the record is built, so the log line below shows "faktor 64" and
    // not the 100 that was set.
    EXPECT_FLOAT_EQ(effects.terrainTessMax, 64.0f);
    std::vector<std::string> lines = Y3DDisplay::effectLines(effects, -1, -1);
    ASSERT_EQ(lines.size(), 2u) << "a render scale within 0.999..1.001 writes no line";
    EXPECT_EQ(lines[0], "SZENENFORMAT rgba16f");
    EXPECT_EQ(lines[1], "D3D11EFFECTS flags 0x8000 sharpen 0.50 msaa -1 backend 1 shadowmap 2048 gelaende 0.50 "
                        "detailboden 1.00 berge 1.00 relief 1.00 tessellation 1.00 faktor 64 pixel 8 probe 0 "
                        "felstess 1.00");

    // Format 0 takes the SZENENFORMAT line away, and 0.75 is far enough from 1 to bring the
    // scaling line, which then comes first.
    data.sceneFormat = 0;
    data.effectMask = 0;
    data.renderScale = 0.75f;
    lines = Y3DDisplay::effectLines(Y3DDisplay::effectSettingsFrom(data), 4, 16);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "RENDERSKALIERUNG anteil 0.750 filter 1 schaerfe 0.50 zeitmessung 0");
    EXPECT_NE(lines[1].find(" msaa 16 "), std::string::npos) << "-msaa wins over the effect list: " << lines[1];
    lines = Y3DDisplay::effectLines(Y3DDisplay::effectSettingsFrom(data), 4, -1);
    EXPECT_NE(lines[1].find(" msaa 4 "), std::string::npos) << lines[1];
}

} // namespace

namespace {

TEST(DisplayStartTest, TheSampleCountComesFromTheSettingThenTheEffectListThenTheSwitch)
{
    // The switch beats the effect list, and the list beats the setting; -1 means not given, while
    // 0 is a real answer that turns sampling off. The setting's text is a code, with "1" giving 4
    // and "2" giving 8, but a number from the list or the switch is the count itself, so 2 stays
    // 2. Unknown texts such as "3" or "4x" give 0.
    const struct {
        const char* setting;
        int32_t effect, option, samples;
    } cases[] = {{"", -1, -1, 0},  {"1", -1, -1, 4},   {"4", -1, -1, 4}, {"2", -1, -1, 8},
                 {"8", -1, -1, 8}, {"16", -1, -1, 16}, {"3", -1, -1, 0}, {"4x", -1, -1, 0},
                 {"16", 2, -1, 2}, {"16", 0, -1, 0},   {"16", 2, 8, 8},  {"", -1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Y3DDisplay::msaaSamples(c.setting, c.effect, c.option), c.samples)
            << "'" << c.setting << "' " << c.effect << " " << c.option;
}

TEST(DisplayStartTest, TheNightGivesEachGlobalLightItsDiffuseAndDirection)
{
    Tests::SceneDataScope scope;
    GlobalData& data = *scope.data;
    // Each row holds ambient, diffuse and direction. Only the first has an ambient colour, and the
    // third has a direction of length 3 to show that it comes out as a unit vector.
    data.terrainObjectsLighting[TIME_OF_DAY_NIGHT][0] = {{0.1f, 0.1f, 0.2f}, {0.3f, 0.3f, 0.5f}, {0.0f, 0.0f, -1.0f}};
    data.terrainObjectsLighting[TIME_OF_DAY_NIGHT][1] = {{0.0f, 0.0f, 0.0f}, {0.2f, 0.1f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    data.terrainObjectsLighting[TIME_OF_DAY_NIGHT][2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.4f, 0.1f}, {0.0f, -3.0f, 0.0f}};
    Tests::Held<RTS3DScene> scene(new RTS3DScene());
    LightClass* lights[3] = {new LightClass(LightClass::DIRECTIONAL), new LightClass(LightClass::DIRECTIONAL),
                             new LightClass(LightClass::DIRECTIONAL)};
    for (LightClass* light : lights)
        light->Set_Ambient(Vector3(1.0f, 1.0f, 1.0f));
    Y3DDisplay::applyTimeOfDay(scene.object, lights, 3, data, TIME_OF_DAY_NIGHT);
    const Vector3 ambient = scene->Get_Ambient_Light();
    EXPECT_FLOAT_EQ(ambient.Z, 0.2f) << "the scene takes the night's object ambient";
    const Vector3 directions[3] = {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        const TerrainLighting& row = data.terrainObjectsLighting[TIME_OF_DAY_NIGHT][i];
        EXPECT_FLOAT_EQ(lights[i]->Get_Diffuse().X, row.diffuse.red) << i;
        EXPECT_FLOAT_EQ(lights[i]->Get_Diffuse().Y, row.diffuse.green) << i;
        EXPECT_FLOAT_EQ(lights[i]->Get_Ambient().X, 0.0f) << i;
        // A directional light shines along the negative z axis of its transform, so the axis is
        // negated before it is compared.
        const Vector3 shines = -lights[i]->Get_Transform().Get_Z_Vector();
        EXPECT_NEAR(shines.X, directions[i].X, 1e-5f) << i;
        EXPECT_NEAR(shines.Y, directions[i].Y, 1e-5f) << i;
        EXPECT_NEAR(shines.Z, directions[i].Z, 1e-5f) << i;
    }
    // A time outside 1..4 changes nothing.
    lights[0]->Set_Diffuse(Vector3(9.0f, 9.0f, 9.0f));
    // 0 lies below the valid times. The diffuse of 9, which no row contains, shows that the light
    // was left alone.
    Y3DDisplay::applyTimeOfDay(scene.object, lights, 3, data, 0);
    EXPECT_FLOAT_EQ(lights[0]->Get_Diffuse().X, 9.0f);
    for (LightClass* light : lights)
        light->Release_Ref();
}

} // namespace

namespace {

// The back end's start-up report for each combination of the setting, what runs and where the
// setting came from.
TEST(DisplayStartTest, AFailedVulkanStartResetsOnlyTheSettingsFileValueAndTellsTheUser)
{
    // The arguments are whether Vulkan was asked for, what actually runs, why Vulkan failed, and
    // whether the wish came from the command line. When the wish was met there is one log line,
    // and the empty box text means no box.
    const Y3DDisplay::BackEndReport running = Y3DDisplay::backEndReport(true, "vulkan", "", false);
    EXPECT_EQ(running.lines, std::vector<std::string>{"RENDERBACKEND vulkan"});
    EXPECT_FALSE(running.resetSetting);
    EXPECT_EQ(running.boxText, "");
    EXPECT_EQ(Y3DDisplay::backEndReport(false, "d3d11", "", false).lines,
              std::vector<std::string>{"RENDERBACKEND d3d11"});

    // The wish came from the settings file. It is reset, or each later start would fail in the
    // same way, and the log names the reset before the reason.
    const Y3DDisplay::BackEndReport fromFile = Y3DDisplay::backEndReport(true, "d3d11", "no Vulkan driver", false);
    EXPECT_TRUE(fromFile.resetSetting);
    EXPECT_EQ(fromFile.lines,
              (std::vector<std::string>{"RENDERBACKEND setting reset to d3d11",
                                        "RENDERBACKEND vulkan not used (no Vulkan driver), starting d3d11"}));
    EXPECT_EQ(fromFile.boxTitle, "Vulkan not available");
    EXPECT_EQ(fromFile.boxText,
              "The Vulkan renderer could not be started:\n\nno Vulkan driver\n\nThe game starts with d3d11. "
              "The renderer setting in the options menu is set back to d3d11.");

    // The same failure with the wish from the switch: the report and the box remain, but without
    // the sentence about the options menu, since no setting is changed.
    const Y3DDisplay::BackEndReport fromSwitch = Y3DDisplay::backEndReport(true, "d3d11", "no Vulkan driver", true);
    EXPECT_FALSE(fromSwitch.resetSetting) << "a -vulkan run leaves the settings file alone";
    EXPECT_EQ(fromSwitch.lines,
              std::vector<std::string>{"RENDERBACKEND vulkan not used (no Vulkan driver), starting d3d11"});
    EXPECT_EQ(fromSwitch.boxText,
              "The Vulkan renderer could not be started:\n\nno Vulkan driver\n\nThe game starts with d3d11.");
}

TEST(DisplayStartTest, BoxesAreNotShownInAutomatedRuns)
{
    Tests::SceneDataScope scope;
    GlobalData& data = *scope.data;
    // The first argument is the -runner switch. The second is true for the Vulkan box and false
    // for the Direct3D 9 one, and it decides whether maxFrames counts.
    EXPECT_FALSE(Y3DDisplay::automatedRun(false, true));
    EXPECT_TRUE(Y3DDisplay::automatedRun(true, true)) << "-runner";
    data.maxFrames = 100;
    EXPECT_TRUE(Y3DDisplay::automatedRun(false, true)) << "-maxFrames keeps the Vulkan box away";
    EXPECT_FALSE(Y3DDisplay::automatedRun(false, false)) << "but not the Direct3D 9 one";
    // Cleared so that quitAfterFrame alone has to give the next answer.
    data.maxFrames = 0;
    data.quitAfterFrame = 30;
    EXPECT_TRUE(Y3DDisplay::automatedRun(false, false)) << "-quitAfter";
}

// The texture reduction stays within 0..4; a value that does not change leaves the render core and
// the LOD manager alone.
TEST(DeviceClientTest, TextureReductionMovesWithinZeroToFour)
{
    Tests::SceneDataScope scope;
    GlobalData& data = *scope.data;
    GameLODManager lod;
    GameLODManager* const savedLod = TheGameLODManager;
    // The manager is a local object, so the global pointer has to be put back at the end or it
    // would dangle.
    TheGameLODManager = &lod;
    const int32_t savedReduction = YY3D::Get_Texture_Reduction();
    const int32_t savedMinimum = YY3D::Get_Texture_Min_Dimension();
    YY3D::Set_Texture_Reduction(2, 32);
    Y3DGameClient client;
    data.textureReductionFactor = 2;
    // 7 lies outside 0..4 and differs from the current 2, so any write to the manager would show.
    lod.setTextureReduction(7);
    client.adjustTextureReduction(0);
    EXPECT_EQ(data.textureReductionFactor, 2);
    EXPECT_EQ(lod.getTextureReduction(), 7) << "unchanged: nothing else is touched";

    // The argument is a step and not a new value: 2 + 10 is held to 4, and later 4 - 10 is held to
    // 0. The minimum dimension of 32 must survive the change.
    client.adjustTextureReduction(10);
    EXPECT_EQ(data.textureReductionFactor, 4);
    EXPECT_EQ(YY3D::Get_Texture_Reduction(), 4);
    EXPECT_EQ(YY3D::Get_Texture_Min_Dimension(), 32);
    EXPECT_EQ(lod.getTextureReduction(), 4);
    client.adjustTextureReduction(-10);
    EXPECT_EQ(data.textureReductionFactor, 0);
    EXPECT_EQ(YY3D::Get_Texture_Reduction(), 0);
    EXPECT_EQ(lod.getTextureReduction(), 0);

    // The render core's values are global as well and would otherwise carry over into later tests.
    YY3D::Set_Texture_Reduction(savedReduction, savedMinimum);
    TheGameLODManager = savedLod;
}

TEST(DeviceClientTest, TheFrameDurationIsTruncatedAndTheTeamColourPacked)
{
    // The fraction is cut off, not rounded: 33.999 gives 33.
    Y3DGameClient::setFrameDuration(33.999f);
    EXPECT_EQ(Y3DGameClient::frameDurationMs(), 33);
    // The duration is static, so the length of a frame at 30 a second is set again for the tests
    // that follow.
    Y3DGameClient::setFrameDuration(33.333332f);
    const uint32_t savedColour = Y3DStatusCircle::statusColor();
    Y3DGameClient::setTeamColor(255, 128, 1);
    // Packed as red, green, blue from the high byte down: 255, 128 and 1 are FF, 80 and 01.
    EXPECT_EQ(Y3DStatusCircle::statusColor(), 0xFF8001u);
    EXPECT_TRUE(Y3DStatusCircle::isStatusColorChanged());
    Y3DStatusCircle::setStatusColor(savedColour);
}

} // namespace
