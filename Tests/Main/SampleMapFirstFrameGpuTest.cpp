// The platform engine started in this process on a copy of the sample data with a window on the
// test's virtual X server: the device display draws the sample map through Vulkan (Mesa's CPU
// renderer) under the validation layer, and the capture of client frame 40 (after the map's fade-in
// of 33 frames) shows each probed ground point in its tile's colour lit by the map's afternoon
// terrain light.

#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Main/Win32GameEngine.h"
#include "Platform/Os/Window.h"
#include "Tests/Main/CaptureFile.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/GpuValidation.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// The sample data in a temporary folder that is the working folder and home while this exists, with
// the program's own textures (water) beside it and `arguments` as the process command line.
class WindowedEngineFolder {
public:
    explicit WindowedEngineFolder(std::vector<std::string> arguments)
        : m_previousFolder(std::filesystem::current_path())
    {
        const std::filesystem::path data(ORVANE_SAMPLE_DATA);
        for (const char* entry : {"Data", "Maps", "Window", "Art", "langdata.dat"})
            std::filesystem::create_symlink(data / entry, folder.path(entry));
        folder.makeFolder("ProjectData");
        std::filesystem::create_symlink(data / "ProjectData" / "Text", folder.path("ProjectData/Text"));
        std::filesystem::create_symlink(std::filesystem::path(ORVANE_TC_PROGRAM).parent_path() / "ProjectData" /
                                            "Textures",
                                        folder.path("ProjectData/Textures"));
        folder.makeFolder("home");
        folder.makeFolder("cache");
        if (const char* home = std::getenv("HOME"))
            m_savedHome = home;
        for (const char* name : {"XDG_CACHE_HOME", "MESA_SHADER_CACHE_DIR"})
            if (const char* value = std::getenv(name))
                m_savedCache.emplace_back(name, value);
        std::filesystem::current_path(folder.path());
        ::setenv("HOME", folder.path("home").c_str(), 1);
        // The driver compiles every shader afresh, as on a machine that never ran the program.
        ::setenv("XDG_CACHE_HOME", folder.path("cache").c_str(), 1);
        ::setenv("MESA_SHADER_CACHE_DIR", folder.path("cache/mesa").c_str(), 1);
        arguments.insert(arguments.begin(), "OrvaneTC");
        setProcessCommandLine(arguments);
    }
    ~WindowedEngineFolder()
    {
        setProcessCommandLine(std::vector<std::string>{});
        ::setenv("HOME", m_savedHome.c_str(), 1);
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("MESA_SHADER_CACHE_DIR");
        for (const auto& [name, value] : m_savedCache)
            ::setenv(name.c_str(), value.c_str(), 1);
        std::filesystem::current_path(m_previousFolder);
    }
    WindowedEngineFolder(const WindowedEngineFolder&) = delete;
    WindowedEngineFolder& operator=(const WindowedEngineFolder&) = delete;

    Tests::TempFolder folder;

private:
    std::filesystem::path m_previousFolder;
    std::vector<std::pair<std::string, std::string>> m_savedCache;
    std::string m_savedHome;
};

struct GroundProbe {
    const char* ground;
    float x, y;
    int r, g, b; // the tile's colour
    PixelPoint pixel{};
    int expected[3]{};
};

TEST(SampleMapFrame, FirstFrameShowsTheLitGround)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedEngineFolder run({"-win", "-xres", "320", "-yres", "240", "-vulkan", "-karte",
                              "Maps\\RidgeLake\\RidgeLake.map", "-fixedTimeStep", "-shotAfter", "40", "-shotDir",
                              "shots", "-crcLog", "diag.txt"});
    run.folder.makeFolder("log");
    ASSERT_TRUE(theEngineLog().openFile(run.folder.path("log")));
    const std::string logFile = theEngineLog().filePath();
    struct LogClosed {
        ~LogClosed() { theEngineLog().closeFile(); }
    } logClosed;
    std::string error;
    std::unique_ptr<Os::Window> window = Os::Window::create("Orvane", WIDTH, HEIGHT, false, &error);
    ASSERT_NE(window, nullptr) << error;
    // Beside the lake (which covers 0..80 on both axes), on the meadow and on the ridge's scree; the
    // sample tiles are of one colour each (SampleShingle.tga, SampleMeadow.tga, SampleScree.tga).
    GroundProbe probes[] = {{"shingle", 92.0f, 60.0f, 176, 160, 128},
                            {"meadow", 300.0f, 300.0f, 72, 128, 56},
                            {"scree", 185.0f, 100.0f, 128, 128, 128}};
    {
        Win32GameEngine engine(window->sdlWindow());
        engine.setMainWindow(window.get());
        engine.init();
        ASSERT_NE(TheGameLogic, nullptr);
        // The capture of client frame 40 is saved after that frame's present.
        const std::string capture = run.folder.path("shots/shot_000040.bmp");
        for (int i = 0; i < 300 && !std::filesystem::exists(capture); ++i)
            engine.update();
        ASSERT_GE(TheGameLogic->getFrame(), 40u);
        ASSERT_NE(TheTacticalView, nullptr);
        ASSERT_NE(TheTerrainLogic, nullptr);
        const GlobalData& data = *TheWritableGlobalData;
        const TerrainLighting& light = data.terrainLighting[data.timeOfDay][0];
        const float length = std::sqrt(light.lightPos.x * light.lightPos.x + light.lightPos.y * light.lightPos.y +
                                       light.lightPos.z * light.lightPos.z);
        for (GroundProbe& probe : probes) {
            Coord3D normal{};
            const Coord3D world{probe.x, probe.y, TheTerrainLogic->getGroundHeight(probe.x, probe.y, &normal)};
            ASSERT_EQ(TheTacticalView->worldToScreen(&world, &probe.pixel), 0)
                << probe.ground << " is outside the view";
            // The light shines along its position vector: the ground facing against it is lit.
            const float facing = std::max(
                0.0f,
                -(normal.x * light.lightPos.x + normal.y * light.lightPos.y + normal.z * light.lightPos.z) / length);
            const float ambient[3] = {light.ambient.red, light.ambient.green, light.ambient.blue};
            const float diffuse[3] = {light.diffuse.red, light.diffuse.green, light.diffuse.blue};
            const int tile[3] = {probe.r, probe.g, probe.b};
            for (int c = 0; c < 3; ++c)
                probe.expected[c] = static_cast<int>(std::lround(
                    std::min(255.0f, static_cast<float>(tile[c]) * std::min(1.0f, ambient[c] + diffuse[c] * facing))));
        }
        engine.shutdown();
    }
    const std::vector<uint8_t> pixels =
        Tests::bmpPixels(Tests::readFileText(run.folder.path("shots/shot_000040.bmp")), WIDTH, HEIGHT);
    ASSERT_FALSE(pixels.empty()) << "no capture of frame 40\n"
                                 << Tests::readFileText(logFile) << Tests::readFileText(run.folder.path("diag.txt"));
    std::cout << "capture: "
              << std::filesystem::absolute(Tests::Save_Shot("SampleMapFirstFrame", pixels, WIDTH, HEIGHT)).string()
              << std::endl;
    for (const GroundProbe& probe : probes) {
        const Tests::ShotColour c = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, probe.pixel.x, probe.pixel.y);
        std::cout << probe.ground << " at (" << probe.x << ", " << probe.y << ") pixel (" << probe.pixel.x << ", "
                  << probe.pixel.y << "): " << c.r << ", " << c.g << ", " << c.b << " computed " << probe.expected[0]
                  << ", " << probe.expected[1] << ", " << probe.expected[2] << std::endl;
        EXPECT_NEAR(c.r, probe.expected[0], 8) << probe.ground;
        EXPECT_NEAR(c.g, probe.expected[1], 8) << probe.ground;
        EXPECT_NEAR(c.b, probe.expected[2], 8) << probe.ground;
    }
}

} // namespace
