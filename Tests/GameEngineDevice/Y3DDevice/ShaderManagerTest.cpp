// The shader set of the shader manager: selection, the source-file name rule, the fixed-function
// fallback and the shared cloud offset.

#include <gtest/gtest.h>

#include <string>

#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

class CountingShader : public Y3DShaderInterface {
public:
    int32_t set(int32_t pass) override
    {
        ++sets;
        lastPass = pass;
        return 1;
    }
    void reset() override { ++resets; }
    bool init() override { return true; }
    int32_t shutdown() override { return 1; }
    int sets = 0;
    int resets = 0;
    // Starts at -1 so that a recorded pass 0 can be told from no call.
    int32_t lastPass = -1;
};

class ShaderManagerTest : public ::testing::Test {
protected:
    ShaderManagerTest() { RenderDevice::Set_Render_Backend(&backend); }
    ~ShaderManagerTest() override
    {
        // Shutdown comes before the backend is taken away, so anything the manager frees still has
        // a device to go to.
        Y3DShaderManager::shutdown();
        RenderDevice::Set_Render_Backend(nullptr);
    }
    RecordingBackend backend;
};

TEST_F(ShaderManagerTest, SettingTheCurrentNumberAndPassAgainCallsNothing)
{
    CountingShader shader;
    // Registered with two passes; the calls below reach this shader by the number 7.
    Y3DShaderManager::registerShader(Y3DShaderManager::ST_ROAD_BASE, &shader, 2);
    EXPECT_EQ(Y3DShaderManager::setShader(7, 0), 1);
    // The same number and pass again reports success without reaching set(); a new pass of the
    // same shader does reach it.
    EXPECT_EQ(Y3DShaderManager::setShader(7, 0), 1);
    EXPECT_EQ(shader.sets, 1);
    EXPECT_EQ(Y3DShaderManager::setShader(7, 1), 1);
    EXPECT_EQ(shader.sets, 2);
    EXPECT_EQ(shader.lastPass, 1);
    Y3DShaderManager::resetShader(7);
    Y3DShaderManager::resetShader(7);
    EXPECT_EQ(shader.resets, 1) << "a reset with no shader current does nothing";
    EXPECT_EQ(Y3DShaderManager::getCurrentShader(), 0);
    EXPECT_EQ(Y3DShaderManager::setShader(8, 0), 0) << "no shader serves number 8";
}

TEST_F(ShaderManagerTest, ShaderFileNamesMapIntoTheSm4Folder)
{
    struct Case {
        const char* name;
        bool vertex;
        const char* path;
    };
    // The folder sm4 goes in after the last separator, and the old ending gives way to .ps.hlsl or
    // .vs.hlsl. A name already in that form does not get it twice, a dot in a folder name is no
    // ending, and the added separator is a backslash even after forward slashes.
    const Case cases[] = {
        {"shaders\\terrain.pso", false, "shaders\\sm4\\terrain.ps.hlsl"},
        {"shaders\\Trees.vso", true, "shaders\\sm4\\Trees.vs.hlsl"},
        {"monochrome.pso", false, "sm4\\monochrome.ps.hlsl"},
        {"shaders/water.ps.hlsl", false, "shaders/sm4\\water.ps.hlsl"},
        {"shaders\\a.b\\plain", false, "shaders\\a.b\\sm4\\plain.ps.hlsl"},
    };
    for (const Case& c : cases) {
        char path[300] = {};
        ASSERT_TRUE(Y3DShaderManager::shaderSourcePath(c.name, c.vertex, path, sizeof(path))) << c.name;
        EXPECT_STREQ(path, c.path) << c.name;
    }
    char path[300];
    // With sm4, its separator and the new ending this would take 272 characters and fit the 300 of
    // the buffer, so the refusal comes from a limit on length, not from the buffer.
    const std::string tooLong(260, 'x');
    EXPECT_FALSE(Y3DShaderManager::shaderSourcePath(tooLong.c_str(), false, path, sizeof(path)));
    // Starts non-null so the last check proves that a failed load clears the handle.
    void* handle = &path;
    EXPECT_EQ(static_cast<uint32_t>(Y3DShaderManager::loadShaderFile("shaders\\missing.pso", false, &handle)),
              0x80004005u);
    EXPECT_EQ(handle, nullptr);
}

TEST_F(ShaderManagerTest, WithoutTheTerrainPixelShaderTheTwoStageCandidateServes)
{
    Y3DShaderManager::init();
    EXPECT_EQ(Y3DShaderManager::getShaderPasses(1), 2);
    for (int32_t number : {2, 3, 4})
        EXPECT_EQ(Y3DShaderManager::getShaderPasses(number), 3) << number;
    EXPECT_EQ(Y3DShaderManager::getShaderPasses(10), 2) << "the two-stage road has a second pass for number 10";
    for (int32_t number : {5, 6, 7, 11})
        EXPECT_EQ(Y3DShaderManager::getShaderPasses(number), 1) << number;
    EXPECT_NE(Y3DShaderManager::peekShader(1), nullptr);
}

TEST_F(ShaderManagerTest, TheCloudOffsetAfterAMinuteIsWrappedIntoPlusMinusOne)
{
    Tests::FakeClock clock;
    // A start other than 0 shows that the offset counts from restartClouds, not from the clock's
    // zero.
    clock.setMultimediaTimeMs(5000);
    setEngineClock(&clock);
    Y3DShaderManager::restartClouds();
    clock.advanceMilliseconds(60000);
    float transform[4][4];
    Y3DShaderManager::updateCloudTransform(transform, nullptr);
    float u = 0.0f, v = 0.0f;
    Y3DShaderManager::getCloudOffset(u, v);
    EXPECT_NEAR(u, -0.2f, 1e-4f);
    EXPECT_NEAR(v, -0.8f, 1e-4f);
    EXPECT_NEAR(transform[0][0], 1.0f / 315.0f, 1e-9f);
    // Row 3 carries the offset, while the diagonal holds the scale of 1/315 per unit.
    EXPECT_NEAR(transform[3][0], -0.2f, 1e-4f);
    // The clock is a local, so the engine must drop it before the test returns.
    setEngineClock(nullptr);
}

} // namespace
