// The device layer's particle drawing, the heat-haze smudges, the weather settings and the snow.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameEngine/Common/INI/WeatherSetting.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/SmudgeManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DParticleSystemManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSmudgeManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSnowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DViewSpaceDraw.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/ParticleFixtures.h"
#include "Tests/Support/RecordingBackend.h"

using namespace Tests;

namespace {

// The recording back end offers instanced particles; without a terrain everything is visible.
class ParticleRenderTest : public ::testing::Test {
protected:
    // PointGroupClass::Init runs with the recording back end already installed, and the destructor
    // undoes this in reverse: Shutdown first, back end removed last.
    ParticleRenderTest()
    {
        RenderDevice::Set_Render_Backend(&backend);
        backend.particleInstancing = true;
        PointGroupClass::Init();
    }
    ~ParticleRenderTest() override
    {
        // A test may have pointed TheSmudgeManager at one of its own locals, which is gone by now,
        // so the pointer is cleared before anything else. The particle systems and their render
        // data then go while the back end is still installed.
        TheSmudgeManager = nullptr;
        world.manager.reset();
        world.manager.releaseRenderData();
        PointGroupClass::Shutdown();
        RenderDevice::Set_Render_Backend(nullptr);
    }
    // Defines a system, creates it and steps once, so its burst is alive on return. The same
    // number is written as both values of BurstCount, which makes the particle count exact.
    ParticleSystem* make(const char* name, const std::string& fields, int count)
    {
        // More lines are appended straight after the fields, so the caller's text must end with a
        // newline.
        world.define(name, fields + "  BurstCount = " + std::to_string(count) + " " + std::to_string(count) +
                               "\n  Alpha1 = 1 1 0\n  Size = 2 2\n");
        ParticleSystem* system = world.create(name);
        world.step();
        return system;
    }
    // Queues one frame and draws it at once. Both calls are needed: doParticles without a queued
    // frame draws nothing.
    void draw()
    {
        RenderInfoClass info(*camera);
        world.manager.queueParticleRender();
        world.manager.doParticles(info);
    }

    // Declared first and so destroyed last: the world and the camera go while the back end object
    // still exists.
    RecordingBackend backend;
    BasicParticleWorld<Y3DParticleSystemManager> world;
    Held<CameraClass> camera{new CameraClass()};
};

TEST_F(ParticleRenderTest, SmudgeTexturesMakeSmudgesOnlyWhateverTheType)
{
    SmudgeManager smudges;
    TheSmudgeManager = &smudges;
    world.data.useHeatEffects = true;
    // The type asks for a streak, but the texture name decides first: all three particles become
    // smudges and none reaches the streak, point group or instanced path.
    make("Haze", "  Shader = ALPHA\n  Type = STREAK\n  ParticleName = SMUDGE01.tga\n", 3);
    draw();
    EXPECT_EQ(world.manager.lastSmudgeCount(), 3);
    EXPECT_EQ(smudges.getSmudgeCountLastFrame(), 3);
    EXPECT_EQ(world.manager.onScreenParticleCount(), 0);
    EXPECT_TRUE(world.manager.batches().empty());
    EXPECT_EQ(world.manager.streakParticlesLastFrame() + world.manager.pointGroupParticlesLastFrame(), 0);

    // Switched off by the heat-effects setting, or by a failed hardware test: nothing at all.
    world.data.useHeatEffects = false;
    // No step lies between the two draws, so the same three particles are still there. The count
    // has to fall back to 0 and not keep the 3 of the last frame.
    draw();
    EXPECT_EQ(world.manager.lastSmudgeCount(), 0);
}

TEST_F(ParticleRenderTest, AStreakWithOneVisibleParticleDrawsThroughThePointGroup)
{
    // A burst of exactly one is the case that matters: the streak path takes nothing, yet the
    // particle is still drawn and counted once.
    make("Streak", "  Shader = ALPHA\n  Type = STREAK\n  ParticleName = Streak.tga\n", 1);
    draw();
    EXPECT_EQ(world.manager.pointGroupParticlesLastFrame(), 1);
    EXPECT_EQ(world.manager.streakParticlesLastFrame(), 0);
    EXPECT_EQ(world.manager.onScreenParticleCount(), 1);
}

TEST_F(ParticleRenderTest, ASystemOfSixHundredVisibleParticlesDrawsTheFirst512)
{
    ParticleSystem* system = make(
        "Many", "  Shader = ADDITIVE\n  Color1 = R:255 G:255 B:255 0\n  Type = PARTICLE\n  ParticleName = White.tga\n",
        600);
    // The code below indexes particles up to 512, so the test stops here if the burst came out
    // smaller.
    ASSERT_EQ(system->getLiveParticleCount(), 600u);
    // Each particle's x is its own index, so a record's x tells which particle it was made from.
    std::vector<ParticleState>& states = system->mutableStates();
    for (size_t i = 0; i < states.size(); ++i)
        states[i].position = Coord3D{static_cast<float>(i), 0.0f, 0.0f};
    // A non-finite particle is skipped, not drawn and not counted.
    states[3].position.x = std::nanf("");
    draw();
    ASSERT_EQ(world.manager.batches().size(), 1u);
    EXPECT_EQ(world.manager.batches()[0].count, 512u);
    EXPECT_EQ(world.manager.onScreenParticleCount(), 512);
    // The skipped particle leaves no gap and uses up none of the 512 places: record 2 is particle
    // 2, record 3 is particle 4, and record 511 is particle 512. Of the 599 finite particles the
    // last 87 are left out.
    EXPECT_FLOAT_EQ(world.manager.records()[2].position[0], 2.0f);
    EXPECT_FLOAT_EQ(world.manager.records()[3].position[0], 4.0f);
    EXPECT_FLOAT_EQ(world.manager.records()[511].position[0], 512.0f);

    // Without instancing the point group takes the same first 512.
    world.manager.setInstancingAllowed(false);
    draw();
    EXPECT_TRUE(world.manager.batches().empty());
    EXPECT_EQ(world.manager.pointGroupParticlesLastFrame(), 512);
}

TEST_F(ParticleRenderTest, NothingIsDrawnUnlessTheSceneQueuedTheFrame)
{
    make("Once", "  Shader = ALPHA\n  Type = PARTICLE\n  ParticleName = White.tga\n", 2);
    draw();
    EXPECT_EQ(world.manager.onScreenParticleCount(), 2);
    RenderInfoClass info(*camera);
    // The first pass used up the queued frame. Had this one counted as well, the line below would
    // report 2 Bilder instead of 1.
    world.manager.doParticles(info); // not queued again
    std::string line;
    ASSERT_TRUE(world.manager.formatTimingLine(line));
    EXPECT_NE(line.find("(1 Bilder, 2.0 Partikel sichtbar)"), std::string::npos) << line;
}

TEST(ParticleTimingTest, TheLineNeedsATickOrAFrame)
{
    Y3DParticleSystemManager manager;
    // A marker text: when there is nothing to report, the caller's string must stay untouched.
    std::string line = "kept";
    EXPECT_FALSE(manager.formatTimingLine(line));
    EXPECT_EQ(line, "kept");
    // The line shows the mean per tick, (3.0 + 1.0) / 2 = 2.0000 ms. With no frame drawn the frame
    // averages read 0, not the result of a division by zero.
    manager.recordSimulationTime(3.0);
    manager.recordSimulationTime(1.0);
    ASSERT_TRUE(manager.formatTimingLine(line));
    EXPECT_EQ(line, "PARTIKELZEIT simulation 2.0000 ms je Tick (2 Ticks, 0.0 Partikel) aufbereiten 0.0000 ms je Bild "
                    "(0 Bilder, 0.0 Partikel sichtbar)");
}

TEST(ParticleRulesTest, ExtrapolationTintRecordsAndTheBox)
{
    // Moved by the fraction only when the client interpolates and the systems were not stepped in
    // this logic frame.
    EXPECT_FLOAT_EQ(Y3DParticleSystemManager::extrapolationFraction(true, 9, 10, 0.25f), 0.25f);
    // Equal frame numbers mean the systems were already stepped in this logic frame, so adding the
    // fraction would move the particles too far.
    EXPECT_FLOAT_EQ(Y3DParticleSystemManager::extrapolationFraction(true, 10, 10, 0.25f), 0.0f);
    EXPECT_FLOAT_EQ(Y3DParticleSystemManager::extrapolationFraction(false, 9, 10, 0.25f), 0.0f);

    // With 1 as the second value the result is the first, held between 0.2 and 1.25. A second
    // value as small as 0.05 is a case of its own: it gives the neutral 1, which neither the
    // quotient 60 nor the product 0.15 would give after clamping.
    EXPECT_FLOAT_EQ(Y3DParticleSystemManager::tintChannel(3.0f, 0.05f), 1.0f);
    EXPECT_FLOAT_EQ(Y3DParticleSystemManager::tintChannel(0.01f, 1.0f), 0.2f);
    EXPECT_FLOAT_EQ(Y3DParticleSystemManager::tintChannel(2.0f, 1.0f), 1.25f);
    EXPECT_FLOAT_EQ(Y3DParticleSystemManager::tintChannel(0.5f, 1.0f), 0.5f);

    ParticleState state{};
    // Each channel is clamped to 0..1 and then scaled to a byte with the fraction cut off: 1.5
    // gives FF, -0.5 gives 00, and 0.5 gives 127.5 and so 7F. Alpha 2 becomes FF in the top byte.
    state.color[0] = 1.5f, state.color[1] = -0.5f, state.color[2] = 0.5f;
    state.alpha = 2.0f;
    state.size = 3.0f;
    PointGroupClass::Sprite_Record record{};
    ASSERT_TRUE(Y3DParticleSystemManager::makeRecord(state, Vector3(1, 2, 3), record));
    EXPECT_EQ(record.colour, 0xFFFF007Fu);
    EXPECT_FLOAT_EQ(record.size, 3.0f);
    // A non-finite position makes the call return false; no record should be used then.
    EXPECT_FALSE(Y3DParticleSystemManager::makeRecord(state, Vector3(INFINITY, 0, 0), record));

    // The extent is a half size and the particle's size is added to it: 10 + 2 = 12. A centre at
    // exactly 12 still counts as inside, one at 12.5 does not.
    const Vector3 centre(0, 0, 0), extent(10, 10, 10);
    EXPECT_TRUE(Y3DParticleSystemManager::insideBox(Vector3(12, 0, 0), 2.0f, centre, extent));
    EXPECT_FALSE(Y3DParticleSystemManager::insideBox(Vector3(12.5f, 0, 0), 2.0f, centre, extent));
    // Case does not matter, as the upper-case SMUDGE01.tga above is recognised too, but the first
    // three letters alone are not enough.
    EXPECT_TRUE(Y3DParticleSystemManager::isSmudgeTexture("smudge.tga"));
    EXPECT_FALSE(Y3DParticleSystemManager::isSmudgeTexture("SMU.tga"));
}

// ---- Smudges.

TEST(SmudgeTest, SetsAreReusedFirstInFirstOutAndSmudgesLastInFirstOut)
{
    SmudgeManager manager;
    manager.reset(); // nothing used: nothing happens
    EXPECT_TRUE(manager.freeSets().Is_Empty());

    SmudgeSet* first = manager.addSmudgeSet();
    SmudgeSet* second = manager.addSmudgeSet();
    Smudge* a = first->addSmudge();
    Smudge* b = first->addSmudge();
    a->position = Vector3(1, 2, 3);
    a->size = 4.0f;
    a->opacity = 0.5f;
    // Sets are appended to the free list in the order they were added, while each smudge is pushed
    // to the front of its list. That difference gives the two reuse orders checked below.
    manager.reset();
    EXPECT_EQ(manager.freeSets().Head(), first);
    EXPECT_EQ(manager.freeSets().Tail(), second);
    // a went to the front first, then b: b comes back first.
    EXPECT_EQ(SmudgeManager::freeSmudges().Head(), b);

    SmudgeSet* reused = manager.addSmudgeSet();
    EXPECT_EQ(reused, first);
    // A set comes back empty because reset moved its smudges to the free list that all managers
    // share.
    EXPECT_TRUE(reused->smudges().Is_Empty());
    EXPECT_EQ(reused->addSmudge(), b);
    Smudge* again = reused->addSmudge();
    ASSERT_EQ(again, a);
    // A recycled smudge still holds the values of its last use, so whoever takes one must fill in
    // every field it relies on.
    EXPECT_FLOAT_EQ(again->position.Y, 2.0f);
    EXPECT_FLOAT_EQ(again->size, 4.0f);
    EXPECT_FLOAT_EQ(again->opacity, 0.5f);
    // Both recycled smudges are taken and the second set never had any, so this one is newly made
    // and starts at zero.
    Smudge* fresh = reused->addSmudge();
    EXPECT_FLOAT_EQ(fresh->size, 0.0f);
}

TEST(SmudgeTest, DestroyingTheManagerWithSetsInUseFreesEverything)
{
    {
        // The inner scope makes the destructor run before the shared list is checked. No reset is
        // called, so both sets are still in use at that point.
        SmudgeManager manager;
        SmudgeSet* set = manager.addSmudgeSet();
        set->addSmudge();
        set->addSmudge();
        manager.addSmudgeSet()->addSmudge();
    }
    // ASan reports any block or node left behind.
    EXPECT_TRUE(SmudgeManager::freeSmudges().Is_Empty());
}

TEST(SmudgeTest, ASmudgeWhoseCornersLeaveTheViewIsNotDisplaced)
{
    // Identity view, projection x' = x / 10, y' = y / 10, w = 1: the view covers |x|, |y| <= 10.
    Matrix3D view;
    Matrix4x4 projection;
    projection[0] = Vector4(0.1f, 0, 0, 0);
    projection[1] = Vector4(0, 0.1f, 0, 0);
    projection[3] = Vector4(0, 0, 0, 1);
    Smudge inside;
    inside.position = Vector3(0, 0, 0);
    // Size 2 puts the corners 1 unit from the centre. The left one projects to -0.1, which maps to
    // (1 - 0.1) / 2 = 0.45, so the quad covers 0.45 to 0.55.
    inside.size = 2.0f;
    inside.offset = Vector2(0.5f, 0.25f);
    Y3DSmudgeManager::projectSmudge(inside, view, projection, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(inside.offset.X, 0.5f);
    EXPECT_FLOAT_EQ(inside.vertices[0].uv.X, 0.45f);
    EXPECT_FLOAT_EQ(inside.vertices[4].uv.X, 0.45f + 1.0f * 0.1f); // displaced: (0.5 + 0.5) of the width
    EXPECT_FLOAT_EQ(inside.vertices[4].uv.Y, 0.45f + 0.75f * 0.1f);

    Smudge edge;
    // The right corners lie at 10.5, which projects to 1.05 and leaves the view. Only the X offset
    // is dropped; the Y corners stay inside, so 0.25 remains.
    edge.position = Vector3(9.5f, 0, 0);
    edge.size = 2.0f;
    edge.offset = Vector2(0.5f, 0.25f);
    Y3DSmudgeManager::projectSmudge(edge, view, projection, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(edge.offset.X, 0.0f);
    EXPECT_FLOAT_EQ(edge.offset.Y, 0.25f);
    // Without an X offset the centre vertex samples midway between the left and right corners.
    EXPECT_FLOAT_EQ(edge.vertices[4].uv.X, (edge.vertices[0].uv.X + edge.vertices[3].uv.X) * 0.5f);

    ViewSpaceVertex five[5];
    inside.opacity = 1.0f;
    Y3DSmudgeManager::smudgeVertices(inside, five);
    // The corners have alpha 0 and the centre vertex carries the opacity, so a smudge fades out
    // towards its edges.
    EXPECT_EQ(five[0].colour, 0x00FFEEDDu);
    EXPECT_EQ(five[4].colour, 0xFFFFEEDDu);
}

TEST(SmudgeTest, AFailedHardwareTestLeavesSmudgesOffForTheRun)
{
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    {
        // The inner scope destroys the manager while the back end is still installed.
        Y3DSmudgeManager manager;
        manager.init();
        // No render-target texture of the shader manager: unsupported, and it stays so.
        EXPECT_FALSE(manager.testHardwareSupport());
        EXPECT_EQ(manager.getHardwareSupport(), SmudgeManager::SUPPORT_NONE);
        EXPECT_FALSE(manager.testHardwareSupport());
        EXPECT_EQ(manager.getHardwareSupport(), SmudgeManager::SUPPORT_NONE);
    }
    RenderDevice::Set_Render_Backend(nullptr);
}

// ---- Weather settings and snow.

class WeatherSettingTest : public ::testing::Test {
protected:
    // The settings are global, so they are deleted before and after each test; a block left behind
    // would make the next normal load fail.
    WeatherSettingTest() { WeatherSetting::deleteAll(); }
    ~WeatherSettingTest() override { WeatherSetting::deleteAll(); }
};

TEST_F(WeatherSettingTest, WithoutABlockTheDefaultsApplyAndSnowIsOff)
{
    const WeatherValues& values = WeatherSetting::inEffect();
    EXPECT_FALSE(values.snowEnabled);
    EXPECT_STREQ(values.snowTexture.str(), "EXSnowFlake.tga");
    EXPECT_FLOAT_EQ(values.snowBoxDimensions, 200.0f);
    EXPECT_FLOAT_EQ(values.snowVelocity, 4.0f);
    EXPECT_FLOAT_EQ(values.snowFrequencyScaleX, 0.0533f);
    EXPECT_TRUE(values.snowPointSprites);
    WeatherSetting::createDefaultsIfMissing();
    ASSERT_NE(TheWeatherSetting, nullptr);
    EXPECT_FALSE(TheWeatherSetting->isOverride());
}

TEST_F(WeatherSettingTest, MapOverridesStartFromTheBaseAndTheLastWins)
{
    ASSERT_EQ(loadDefinitions("Weather\n  SnowAmplitude = 7\n  SnowQuadSize = 2\nEnd\n"), "");
    ASSERT_EQ(loadDefinitions("Weather\n  SnowEnabled = Yes\nEnd\n", INI_LOAD_OVERRIDE), "");
    // Amplitude 7 is not named in the override. It is still in effect because the override began
    // as a copy of the base.
    EXPECT_TRUE(WeatherSetting::inEffect().snowEnabled);
    EXPECT_FLOAT_EQ(WeatherSetting::inEffect().snowAmplitude, 7.0f);

    ASSERT_EQ(
        loadDefinitions("Weather\n  SnowQuadSize = 3\nEnd\nWeather\n  SnowAmplitude = 9\nEnd\n", INI_LOAD_OVERRIDE),
        "");
    // The second block of the load starts from the base, not from the first's quad size.
    EXPECT_FLOAT_EQ(WeatherSetting::inEffect().snowAmplitude, 9.0f);
    EXPECT_FLOAT_EQ(WeatherSetting::inEffect().snowQuadSize, 2.0f);
    // The Yes came from the earlier load's override. Later blocks start from the base, where snow
    // is off, so it does not carry over.
    EXPECT_FALSE(WeatherSetting::inEffect().snowEnabled);

    WeatherSetting::removeOverrides();
    EXPECT_EQ(TheWeatherSetting->nextOverride(), nullptr);
    EXPECT_FLOAT_EQ(WeatherSetting::inEffect().snowAmplitude, 7.0f);
}

// The code and the recorded detail of a load that must fail.
std::pair<ErrorCode, std::string> failedLoad(const std::string& text)
{
    INI ini(definitionBlockTable());
    // A failure may arrive as an INIException or as a bare ErrorCode. Either way the detail is
    // read from the INI object, which is why that is created outside the try.
    try {
        ini.loadOpenFile(memoryFile(text, "Data\\INI\\Weather.ini"), "Data\\INI\\Weather.ini", INI_LOAD_NORMAL,
                         nullptr);
    } catch (const INIException& error) {
        return {error.code(), ini.errorDetail()};
    } catch (ErrorCode code) {
        return {code, ini.errorDetail()};
    }
    // A load that succeeds returns a zero code and this text, so the caller's comparison fails
    // with a readable message.
    return {ErrorCode{}, "loaded"};
}

TEST_F(WeatherSettingTest, ASecondBlockOutsideOverridesAndBadSnowValuesAreRefused)
{
    ASSERT_EQ(loadDefinitions("Weather\nEnd\n"), "");
    const auto [code, detail] = failedLoad("Weather\nEnd\n");
    EXPECT_EQ(static_cast<uint32_t>(code), 0xDEAD0006u);
    EXPECT_NE(detail.find("second Weather block"), std::string::npos) << detail;

    struct Case {
        const char* line;
        const char* field;
    } const cases[] = {{"  SnowVelocity = 0\n", "SnowVelocity"},
                       {"  SnowBoxDensity = -1\n", "SnowBoxDensity"},
                       {"  SnowBoxDimensions = 0.5\n", "SnowBoxDimensions"}};
    for (const Case& c : cases) {
        // The block loaded above, if left in place, would have the load refused as a second block
        // before the bad value mattered.
        WeatherSetting::deleteAll();
        const auto [refused, why] = failedLoad(std::string("Weather\n  SnowAmplitude = 1\n") + c.line + "End\n");
        EXPECT_EQ(static_cast<uint32_t>(refused), 0xDEAD0006u) << c.field;
        EXPECT_NE(why.find(c.field), std::string::npos) << why;
        EXPECT_NE(why.find("line 3"), std::string::npos) << why;
        EXPECT_NE(why.find("Weather.ini"), std::string::npos) << why;
    }
}

class SnowManagerTest : public WeatherSettingTest {
protected:
    RecordingBackend backend;
    SnowManagerTest() { RenderDevice::Set_Render_Backend(&backend); }
    ~SnowManagerTest() override
    {
        // The test's snow manager was a local and is already gone. The pointer is cleared here,
        // before the base class destructor deletes the settings.
        TheSnowManager = nullptr;
        RenderDevice::Set_Render_Backend(nullptr);
    }
};

TEST_F(SnowManagerTest, ThePhaseTableHoldsWholeNumbersBelowTheBoxAndResetShowsTheWeather)
{
    Y3DSnowManager snow;
    snow.init();
    // The starting values lie outside the possible range, so the first table entry replaces both.
    float low = 1000.0f, high = -1.0f;
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column) {
            const float h = snow.phase(column, row);
            EXPECT_EQ(h, std::floor(h));
            low = std::min(low, h), high = std::max(high, h);
        }
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 199.0f);
    // The default box of 200 at the default velocity of 4 takes 200 / 4 = 50 to fall through.
    EXPECT_FLOAT_EQ(snow.fullFallTime(), 50.0f);

    snow.setVisible(false);
    snow.reset();
    EXPECT_TRUE(snow.isVisible());
}

TEST_F(SnowManagerTest, WithSnowOffNothingIsCreatedOrDrawn)
{
    Y3DSnowManager snow;
    snow.init();
    EXPECT_EQ(snow.indexBuffer(), nullptr);
    EXPECT_EQ(snow.textureLoads(), 0u);
    Held<CameraClass> camera(new CameraClass());
    RenderInfoClass info(*camera);
    snow.render(info);
    EXPECT_EQ(snow.lastFlakeCount(), 0u);
}

TEST_F(SnowManagerTest, TheTextureIsReloadedOnlyWhenItsNameReallyChanges)
{
    ASSERT_EQ(loadDefinitions("Weather\n  SnowEnabled = Yes\n  SnowBoxDimensions = 20\n  SnowBoxDensity = 0.1\nEnd\n"),
              "");
    Y3DSnowManager snow;
    // Loading a Weather block reaches the manager through this pointer: the load counts below
    // change without any call on snow itself.
    TheSnowManager = &snow;
    snow.init();
    EXPECT_EQ(snow.textureLoads(), 1u);
    // The name differs from the default EXSnowFlake.tga only in case, so it counts as the same
    // texture.
    ASSERT_EQ(loadDefinitions("Weather\n  SnowTexture = exsnowflake.TGA\nEnd\n", INI_LOAD_OVERRIDE), "");
    EXPECT_EQ(snow.textureLoads(), 1u);
    ASSERT_EQ(loadDefinitions("Weather\n  SnowTexture = Other.tga\nEnd\n", INI_LOAD_OVERRIDE), "");
    EXPECT_EQ(snow.textureLoads(), 2u);

    // Box 20 at spacing 10 around a camera at the origin: a 2 x 2 grid of flakes, each at its
    // phase-table height below the top of the box.
    WeatherSetting::removeOverrides();
    // Makes the manager read the base values again: box 20, and density 0.1, which is a spacing of
    // 1 / 0.1 = 10.
    snow.updateIniSettings();
    std::vector<ViewSpaceVertex> flakes;
    // The visible box reaches 1000 units each way, so no flake is left out: 4 flakes with 4
    // vertices each make 16.
    ASSERT_TRUE(snow.buildFlakes(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1000, 1000, 1000), Matrix3D(), flakes));
    ASSERT_EQ(flakes.size(), 16u);
    // The first flake is at grid cell (-1, -1). Adding 32 and masking with 63 wraps any cell into
    // the 64 x 64 table, here to entry (31, 31).
    const float h = snow.phase((-1 + 32) & 63, (-1 + 32) & 63);
    // The top of the box is half of 20 above the camera, and the flake hangs h below it.
    EXPECT_FLOAT_EQ(flakes[0].z, 10.0f - h);
}

} // namespace
