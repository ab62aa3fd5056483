// The program on the sample map with its window on the test's virtual X server: the render device
// starts on Mesa's CPU renderer (pinned), the validation layer switched on through the environment
// logs to a file the test reads, and the capture of client frame 40 (after the map's fade-in of 33
// frames) is checked and saved as PNG.
// Without a map the program opens on the main menu, which a test also plays with the pointer.
// Without a display the same command runs on the headless display. A recorded skirmish played
// back on the device display computes the CRCs its headless recording computed.

#include "Tests/Main/CaptureFile.h"
#include "Tests/Main/CrcLog.h"
#include "Tests/Main/DamagedMap.h"
#include "Tests/Main/ScreenUser.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

TEST(SampleMapFrame, WindowedRunDrawsTheMap)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    const Tests::ChildResult result = run.run(true);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(run.engineLog().find("display: device, 320 x 240"), std::string::npos) << run.engineLog();
    // The in-game interface makes the device view over the upper part of the screen, the bar's below.
    EXPECT_NE(run.engineLog().find("tactical view: the interface's, 320 x 184"), std::string::npos) << run.engineLog();
    EXPECT_EQ(run.engineLog().find("tactical view: headless"), std::string::npos) << run.engineLog();
    const std::string diag = Tests::readFileText(run.folder.path("diag.txt"));
    EXPECT_NE(diag.find("RENDERBACKEND vulkan"), std::string::npos) << diag;
    EXPECT_NE(diag.find("SHOT frame 40 actual 40 clock "), std::string::npos) << diag;
    EXPECT_NE(diag.find(" shots\\shot_000040.bmp\n"), std::string::npos) << diag;

    const std::string capture = Tests::readFileText(run.folder.path("shots/shot_000040.bmp"));
    EXPECT_EQ(capture.size(), 230454u);
    const std::vector<uint8_t> pixels = Tests::bmpPixels(capture, WIDTH, HEIGHT);
    ASSERT_FALSE(pixels.empty());
    const std::filesystem::path saved = Tests::Save_Shot("SampleMapFrame", pixels, WIDTH, HEIGHT);
    std::cout << "capture: " << std::filesystem::absolute(saved).string() << std::endl;

    // The meadow is green, the shingle tan, the scree grey; the clear colour is black. The ground is
    // lit by the map's lights, so the tiles are told apart by their hue, not their brightness.
    // The lake's road, SampleLane, is slate blue (96, 112, 176 in SampleLane.tga): lit, its pixels
    // keep that hue, blue over green over red. A road whose texture is missing draws magenta.
    int meadow = 0;
    int shingle = 0;
    int road = 0;
    int magenta = 0;
    int lake = 0;
    int ground = 0;
    int lowerGround = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, x, y);
            if (c.g > 40 && c.g * 10 > c.r * 13 && c.g * 10 > c.b * 13)
                ++meadow;
            else if (c.b > 40 && c.b * 10 > c.g * 13 && c.g * 10 > c.r * 10 && c.g * 10 < c.r * 14)
                ++road;
            else if (c.r > 60 && c.b > 60 && c.r > c.g * 2 && c.b > c.g * 2)
                ++magenta;
            else if (c.b > 60 && c.b * 10 > c.g * 13 && c.g * 10 > c.r * 20)
                ++lake;
            else if (c.r > 60 && c.r >= c.g && c.r * 10 > c.b * 12)
                ++shingle;
            if (c.r + c.g + c.b > 60) {
                ++ground;
                lowerGround += y >= HEIGHT / 2 ? 1 : 0;
            }
        }
    std::cout << "meadow pixels " << meadow << ", shingle pixels " << shingle << ", road pixels " << road
              << ", magenta pixels " << magenta << ", lake pixels " << lake << ", ground pixels " << ground << " of "

              << WIDTH * HEIGHT << " (lower half " << lowerGround << " of " << WIDTH * HEIGHT / 2 << ")" << std::endl;
    EXPECT_GT(meadow, 1000);
    EXPECT_GT(shingle, 100);
    EXPECT_GT(road, 150);
    EXPECT_EQ(magenta, 0);
    // The lake is the program's own lake texture (a blue ramp from 40, 90, 130 to 30, 70, 110) times
    // the sample StandingWaterColor (120, 160, 190): about (18, 54, 94). Its soft edge blends by the
    // frame's alpha, which the scene's render target starts at opaque.
    EXPECT_GT(lake, 500);
    // The near ground fills most of the lower half: every row of the terrain's blocks is drawn (the
    // map's border beyond its south edge stays dark under the shroud).
    EXPECT_GE(lowerGround * 10, WIDTH * HEIGHT / 2 * 6);

    const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
    EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
}

// The radar in the command bar (the sample layout's LeftHUD, 488..628 x 488..594 of 800 x 600) on the
// Duel watched by the local observer: the terrain picture's meadow in SampleMeadow's mean colour,
// the two ponds in the radar water colour darkened by their depth, the view's box in its two
// yellows, and the two computer players' objects as dots in their house colours (Ochre and Moss,
// the first two sample colours). The map opens with the scripts' fade-in from black over 33
// frames: at frame 17 the whole picture, the radar with it, is at about half its brightness.
TEST(SampleMapFrame, TheRadarShowsTheMap)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    Tests::ChildRun child = run.command(true, MENU_WIDTH, MENU_HEIGHT);
    child.arguments.insert(child.arguments.end(),
                           {"-karte", "Maps\\Duel\\Duel.map", "-skirmishAI", "2", "-fixedTimeStep", "-shotAfter",
                            "17,60", "-shotDir", "shots", "-quitAfter", "70"});
    const Tests::ChildResult result = Tests::runChild(child);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<uint8_t> pixels =
        Tests::bmpPixels(Tests::readFileText(run.folder.path("shots/shot_000060.bmp")), MENU_WIDTH, MENU_HEIGHT);
    ASSERT_FALSE(pixels.empty());
    const std::filesystem::path saved = Tests::Save_Shot("SampleMapFrameRadar", pixels, MENU_WIDTH, MENU_HEIGHT);
    std::cout << "capture: " << std::filesystem::absolute(saved).string() << std::endl;

    const auto near = [](const Tests::ShotColour& c, int r, int g, int b) {
        return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
    };
    // Each pixel of the radar window of a capture.
    const auto forRadarPixels = [](const std::vector<uint8_t>& shot, const auto& count) {
        for (int y = 488 * 4 / 5; y < 594 * 4 / 5; ++y)
            for (int x = 488 * 4 / 5; x < 628 * 4 / 5; ++x)
                count(Tests::Shot_Pixel(shot, MENU_WIDTH, MENU_HEIGHT, x, y));
    };
    int meadow = 0;
    int pond = 0;
    int viewTop = 0;
    int viewBottom = 0;
    int ochre = 0;
    int moss = 0;
    forRadarPixels(pixels, [&](const Tests::ShotColour& c) {
        meadow += near(c, 72, 128, 56) ? 1 : 0;
        pond += c.b > 40 && c.b * 10 > c.g * 14 && c.g * 10 > c.r * 13 ? 1 : 0;
        viewTop += near(c, 225, 225, 0) ? 1 : 0;
        viewBottom += near(c, 158, 158, 0) ? 1 : 0;
        ochre += near(c, 204, 153, 51) ? 1 : 0;
        moss += near(c, 96, 140, 72) ? 1 : 0;
    });
    std::cout << "radar: meadow " << meadow << ", pond " << pond << ", view box " << viewTop << " + " << viewBottom
              << ", Ochre dots " << ochre << ", Moss dots " << moss << std::endl;
    EXPECT_GT(meadow, 3000) << "no terrain picture";
    EXPECT_GT(pond, 100) << "no ponds";
    EXPECT_GT(viewTop, 40) << "no view box";
    EXPECT_GT(viewBottom, 20) << "no view box";
    EXPECT_GE(ochre, 2) << "no objects of the first player";
    EXPECT_GE(moss, 2) << "no objects of the second player";

    const std::vector<uint8_t> fading =
        Tests::bmpPixels(Tests::readFileText(run.folder.path("shots/shot_000017.bmp")), MENU_WIDTH, MENU_HEIGHT);
    ASSERT_FALSE(fading.empty());
    int litMeadow = 0;
    int halfMeadow = 0;
    forRadarPixels(fading, [&](const Tests::ShotColour& c) {
        litMeadow += near(c, 72, 128, 56) ? 1 : 0;
        halfMeadow += c.g >= 48 && c.g <= 84 && c.r >= 24 && c.r <= 48 && c.b >= 18 && c.b <= 38 ? 1 : 0;
    });
    std::cout << "radar at frame 17: lit meadow " << litMeadow << ", half-lit meadow " << halfMeadow << std::endl;
    EXPECT_EQ(litMeadow, 0) << "the map's fade-in is not drawn";
    EXPECT_GT(halfMeadow, 3000) << "the map's fade-in is not drawn";
    const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
    EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
}

// The Duel captured three times at once, each run with a driver that compiles every shader afresh
// and keeps none (a first frame then runs for seconds on the CPU driver, longer on a loaded machine,
// and the heat effect's one read-back waits for it): each capture
// shows the lit meadow in the view and the terrain picture in the radar.
TEST(SampleMapFrame, TheDuelIsDrawnWhileTheDriverCompilesItsShaders)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    constexpr int RUNS = 3;
    std::vector<std::unique_ptr<WindowedRun>> runs;
    std::vector<Tests::ChildResult> results(RUNS);
    std::vector<std::thread> threads;
    // Every run folder, with its copy of the program, is made before the first child starts: a child
    // forked while another program file is still open for writing could not run that file.
    for (int i = 0; i < RUNS; ++i)
        runs.push_back(std::make_unique<WindowedRun>());
    for (int i = 0; i < RUNS; ++i) {
        Tests::ChildRun child = runs[static_cast<std::size_t>(i)]->command(true, MENU_WIDTH, MENU_HEIGHT);
        // The slowest form: no shader binary kept even within the run.
        child.environment["MESA_SHADER_CACHE_DISABLE"] = "true";
        child.arguments.insert(child.arguments.end(),
                               {"-karte", "Maps\\Duel\\Duel.map", "-skirmishAI", "2", "-fixedTimeStep", "-shotAfter",
                                "60", "-shotDir", "shots", "-quitAfter", "70"});
        threads.emplace_back([child, &results, i] { results[static_cast<std::size_t>(i)] = Tests::runChild(child); });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < RUNS; ++i) {
        const Tests::ChildResult& result = results[static_cast<std::size_t>(i)];
        WindowedRun& run = *runs[static_cast<std::size_t>(i)];
        ASSERT_FALSE(result.timedOut) << "run " << i;
        EXPECT_EQ(result.exitCode, 0) << "run " << i << ": " << result.output;
        // A frame the driver is still drawing is neither a hang nor a lost device.
        EXPECT_EQ(result.output.find("Crash report:"), std::string::npos) << "run " << i << ": " << result.output;
        EXPECT_EQ(result.output.find("device lost"), std::string::npos) << "run " << i << ": " << result.output;
        const std::vector<uint8_t> pixels =
            Tests::bmpPixels(Tests::readFileText(run.folder.path("shots/shot_000060.bmp")), MENU_WIDTH, MENU_HEIGHT);
        ASSERT_FALSE(pixels.empty()) << "run " << i;
        Tests::Save_Shot("SampleMapFrameCold" + std::to_string(i), pixels, MENU_WIDTH, MENU_HEIGHT);
        // The view's meadow: green over red and blue. Drawn right, it covers more than half of the
        // 640 x 480 picture; a ground of stray texels leaves a few thousand pixels green.
        int viewMeadow = 0;
        int radarMeadow = 0;
        for (int y = 0; y < MENU_HEIGHT; ++y)
            for (int x = 0; x < MENU_WIDTH; ++x) {
                const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
                if (c.g > 40 && c.g * 10 > c.r * 13 && c.g * 10 > c.b * 13)
                    ++viewMeadow;
                const bool inRadar = y >= 488 * 4 / 5 && y < 594 * 4 / 5 && x >= 488 * 4 / 5 && x < 628 * 4 / 5;
                if (inRadar && std::abs(c.r - 72) <= 3 && std::abs(c.g - 128) <= 3 && std::abs(c.b - 56) <= 3)
                    ++radarMeadow;
            }
        std::cout << "run " << i << ": view meadow " << viewMeadow << ", radar meadow " << radarMeadow << std::endl;
        EXPECT_GT(viewMeadow, 100000) << "run " << i << ": no lit meadow";
        EXPECT_GT(radarMeadow, 3000) << "run " << i << ": no terrain picture";
        const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
        EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
    }
}

// Without the shader compiler library beside the program no render device starts: the run prints
// why and ends with the start-failure code, before anything draws through the device.
TEST(SampleMapFrame, ADisplayThatCannotStartEndsTheRunWithItsReason)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    std::filesystem::remove(run.folder.path("liborvane_hlsl.so"));
    Tests::ChildRun child = run.command(true, MENU_WIDTH, MENU_HEIGHT);
    child.arguments.insert(child.arguments.end(), {"-quitAfter", "30"});
    child.timeoutSeconds = 120;
    const Tests::ChildResult result = Tests::runChild(child);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.output.find("Error: the display could not start (render device start-up failed: shader compiler "
                                 "liborvane_hlsl.so not found next to the game"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("Crash report:"), std::string::npos) << result.output;
    EXPECT_NE(run.engineLog().find("EXIT code 3"), std::string::npos) << run.engineLog();
}

// A runner with a window draws its frames: the capture of frame 60 is made; the one asked for at
// frame 90 of a run that quits at 70 is lost, and the run says so and exits with 7.
TEST(SampleMapFrame, ARunnerWithAWindowDrawsItsFramesAndReportsALostCapture)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    Tests::ChildRun child = run.command(true, WIDTH, HEIGHT);
    child.arguments.insert(child.arguments.end(),
                           {"-runner", "-karte", "Maps\\Duel\\Duel.map", "-skirmishAI", "2", "-fixedTimeStep",
                            "-shotAfter", "60,90", "-shotDir", "shots", "-quitAfter", "70", "-crcLog", "diag.txt"});
    const Tests::ChildResult result = Tests::runChild(child);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 7) << result.output;
    EXPECT_NE(result.output.find("SKIRMISH frames "), std::string::npos) << result.output;
    const std::string diag = Tests::readFileText(run.folder.path("diag.txt"));
    EXPECT_NE(diag.find("SHOT frame 60 actual 60 clock "), std::string::npos) << diag;
    EXPECT_NE(diag.find(" shots\\shot_000060.bmp\n"), std::string::npos) << diag;
    EXPECT_NE(diag.find("SHOT frame 90 actual "), std::string::npos) << diag;
    EXPECT_NE(diag.find(" shots\\shot_000090.bmp failed\n"), std::string::npos) << diag;
    const std::vector<uint8_t> pixels =
        Tests::bmpPixels(Tests::readFileText(run.folder.path("shots/shot_000060.bmp")), WIDTH, HEIGHT);
    ASSERT_FALSE(pixels.empty());
    int meadow = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, x, y);
            meadow += c.g > 40 && c.g * 10 > c.r * 13 && c.g * 10 > c.b * 13 ? 1 : 0;
        }
    EXPECT_GT(meadow, WIDTH * HEIGHT / 3) << "the runner's frame 60 shows no meadow";
    EXPECT_NE(run.engineLog().find("EXIT code 7"), std::string::npos) << run.engineLog();
}

std::string crashReports(const std::string& userData);

// The Duel map announcing a blended tile its blend chunk does not hold, started in the window: the
// logic's read refuses it with the reason a runner gives, so no game starts and nothing the
// renderer reads fails later; the shell's error box (saved as PNG) gives the reason, and the run
// ends by itself at its last frame, without a crash folder.
TEST(SampleMapFrame, ADamagedBlendChunkIsRefusedInTheWindow)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    std::filesystem::remove(run.folder.path("Maps"));
    run.folder.makeFolder("Maps/Duel");
    ASSERT_TRUE(Tests::writeDamagedBlendDuel(run.folder.path("Maps/Duel/Duel.map")));
    Tests::ChildRun child = run.command(true, MENU_WIDTH, MENU_HEIGHT);
    child.arguments.insert(child.arguments.end(),
                           {"-karte", "Maps\\Duel\\Duel.map", "-skirmishAI", "2", "-fixedTimeStep", "-shotAfter", "30",
                            "-shotDir", "shots", "-quitAfter", "40"});
    const Tests::ChildResult result = Tests::runChild(child);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Error: -karte: game start abandoned: map Maps\\Duel\\Duel.map could not be read: "
                                 "damaged chunk data in \"BlendTileData\"\n"),
              std::string::npos)
        << result.output;
    const std::string log = run.engineLog();
    EXPECT_EQ(log.find("a game on Maps\\Duel\\Duel.map starts"), std::string::npos) << log;
    EXPECT_NE(log.find("EXIT code 0"), std::string::npos) << log;
    EXPECT_EQ(crashReports(run.folder.path("home")), "");
    const std::vector<uint8_t> pixels =
        Tests::bmpPixels(Tests::readFileText(run.folder.path("shots/shot_000030.bmp")), MENU_WIDTH, MENU_HEIGHT);
    ASSERT_FALSE(pixels.empty());
    const std::filesystem::path saved = Tests::Save_Shot("SampleMapFrameDamagedMap", pixels, MENU_WIDTH, MENU_HEIGHT);
    std::cout << "capture: " << std::filesystem::absolute(saved).string() << std::endl;
    // The box (160..480 x 160..320 at 640 x 480) is framed by a light line: its top edge is found
    // in nearly every column of the box.
    int framed = 0;
    for (int x = 170; x < 470; ++x)
        for (int y = 156; y < 165; ++y) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
            if (c.r > 180 && c.g > 180 && c.b > 180) {
                ++framed;
                break;
            }
        }
    std::cout << "columns with the box's top edge: " << framed << " of 300" << std::endl;
    EXPECT_GT(framed, 280) << "no error box";
    // Below its title the box says the game could not start and gives the reason, three lines of
    // light text (one line without the reason).
    int textRows = 0;
    for (int y = 200; y < 265; ++y)
        for (int x = 185; x < 455; ++x) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
            if (c.r > 150 && c.g > 150 && c.b > 150) {
                ++textRows;
                break;
            }
        }
    std::cout << "rows of the box's text: " << textRows << std::endl;
    EXPECT_GE(textRows, 24) << "the box gives no reason";
}

// Without a map the window opens on the main menu: its buttons, with their labels, are drawn into
// the presented frame once the menu has flashed them in.
TEST(SampleMapFrame, WithoutAMapTheWindowShowsTheMainMenu)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    const Tests::ChildResult result = run.run(true, false, 60, MENU_WIDTH, MENU_HEIGHT);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(run.engineLog().find("shell: main menu"), std::string::npos) << run.engineLog();
    const std::vector<uint8_t> pixels =
        Tests::bmpPixels(Tests::readFileText(run.folder.path("shots/shot_000060.bmp")), MENU_WIDTH, MENU_HEIGHT);
    ASSERT_FALSE(pixels.empty());
    const std::filesystem::path saved = Tests::Save_Shot("SampleMapFrameMainMenu", pixels, MENU_WIDTH, MENU_HEIGHT);
    std::cout << "capture: " << std::filesystem::absolute(saved).string() << std::endl;
    // The sample menu's seven buttons are blue (60, 90, 150) on a near-black backdrop, in a column
    // on the left; their labels are near white (240) and nothing else in the menu is that light.
    int button = 0;
    int label = 0;
    for (int y = 0; y < MENU_HEIGHT; ++y)
        for (int x = 0; x < MENU_WIDTH; ++x) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
            button += c.b > 35 && c.b > c.r + 20 ? 1 : 0;
            label += c.r > 215 && c.g > 215 && c.b > 215 ? 1 : 0;
        }
    std::cout << "button pixels " << button << ", label pixels " << label << " of " << MENU_WIDTH * MENU_HEIGHT
              << std::endl;
    EXPECT_GT(button, MENU_WIDTH * MENU_HEIGHT / 15);
    EXPECT_GT(label, 7 * 20) << "every button shows its label";
    const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
    EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
}

// Where the options screen's music slider shows its thumb at 640 x 480 on the Sound page: the
// left edge of the thumb's fill (200, 200, 220) on the first row, from y 105 down, that shows it
// inside the track (x 120..390 of the 800 x 600 layout); -1 without one.
int musicThumbLeft(const std::vector<uint8_t>& pixels)
{
    for (int row = 105; row < 135; ++row)
        for (int x = 120 * 4 / 5 + 1; x < 390 * 4 / 5 - 1; ++x) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, row);
            if (std::abs(c.r - 200) <= 12 && std::abs(c.g - 200) <= 12 && std::abs(c.b - 220) <= 12)
                return x;
        }
    return -1;
}

// The value the music slider's thumb stands for at that left edge: the track is 216 pixels at
// 640 x 480, less the thumb's 13, for the values 0..100 (pixels truncated to values).
constexpr double MusicPixelsPerUnit = (216 - 13) / 100.0;
double musicValueAt(int thumbLeft)
{
    return (thumbLeft - 120 * 4 / 5) / MusicPixelsPerUnit;
}

// The value of a key in a settings file ("MusicVolume = 40" in its section); -1 without one.
int settingsFileValue(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + " = "))
            return std::atoi(line.c_str() + name.size() + 3);
    return -1;
}

// The main menu played with the pointer: moving it shows the menu; Options opens the options
// screen over it (its parent's fill at the layout's place) and hides the map border; on its Sound
// tab the music slider's thumb dragged to about 40 % and Accept write the value into the program's
// Settings.ini and show the border again, Options again shows the saved value, Back closes it;
// Options, then Keyboard Options, show the keyboard screen with the first category's commands, a
// command's description on a click and the Ctrl prefix and a key in its entry for Ctrl and A; its
// Back returns to the options screen; the credits rise and Esc ends them; Single Player
// opens the single-player buttons, a campaign opens the difficulty buttons beside them, the Back
// buttons return; Training and Easy play the training campaign's two missions, each won by a rover
// the pointer sends into its objective area, to the campaign's last score screen; Exit ends the
// program, and its settings file still holds the accepted volume. The sample layouts are made for 800 x 600 and drawn at
// 640 x 480: a button of the menu's left column spans x 40..250 and y 150 + 44 r .. + 34 for row r,
// the difficulty column x 290..500, the single-player menu's border y 130..136 at x 230..540 and
// the default menu's border x 30..220; the options screen spans x 80..720, y 40..560, its Sound tab
// x 300..397, y 50..82, Accept and Back at y 512..544, x 440..565 and 575..700.
TEST(SampleMapFrame, TheMainMenuIsPlayedWithThePointer)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    // Two mods of the test's own in the program's mods folder, none of them active.
    const std::string userData = run.folder.path("home/Documents/Orvane/Tidecrest");
    for (const char* mod : {"alpha", "beta"}) {
        std::filesystem::create_directories(userData + "/Mods/" + mod);
        std::ofstream(userData + "/Mods/" + mod + "/mod.txt") << "name = " << mod << "\nversion = 1\n";
    }
    Tests::ChildRun command = run.command(true, MENU_WIDTH, MENU_HEIGHT);
    command.arguments.insert(command.arguments.end(), {"-crcLog", "diag.txt", "-crcLogInterval", "1"});
    command.timeoutSeconds = 570; // under the tests' own time-out of 600 s
    Tests::ChildResult result;
    // The music volume Accept saved, which the settings file still holds when the program has ended.
    int acceptedMusic = -1;
    std::atomic<bool> ended{false};
    LoggedGame game(run.folder.path("diag.txt"), ended);
    std::thread program([&] {
        result = Tests::runChild(command);
        ended = true;
    });
    // However the test leaves, it waits for the program (which its time-out ends at the latest).
    struct Joined {
        std::thread& thread;
        ~Joined()
        {
            if (thread.joinable())
                thread.join();
        }
    } joined{program};
    const auto at = [](int layoutX, int layoutY) { return std::pair{layoutX * 4 / 5, layoutY * 4 / 5}; };
    const auto leftRow = [&](int row) { return at(145, 167 + 44 * row); };
    const auto secondRow = [&](int row) { return at(395, 167 + 44 * row); };
    // A button's fill beside its label, and the border's colour.
    const auto fillBeside = [](std::pair<int, int> centre) { return std::pair{centre.first - 80, centre.second}; };
    {
        ScreenUser user;
        ASSERT_TRUE(user.connected());
        ASSERT_TRUE(user.findWindow(MENU_WIDTH, MENU_HEIGHT, 120)) << "no 640 x 480 window appeared";
        const ScreenUser::ClosesOnFailure closes{user, ended};
        const auto [singleX, singleY] = fillBeside(leftRow(0));
        if (!user.revealMenu(singleX, singleY, 120)) {
            saveCapture("SampleMapFrameNoMenu", user.capture());
            user.closeWindow(); // the program ends now, not at its time-out
            const std::string log = run.engineLog();
            FAIL() << "the default menu never showed; the engine log ends:\n"
                   << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
        }

        // Options: the screen over the menu, the border hidden.
        const auto [optionsX, optionsY] = at(600, 450);
        // Left of the options screen (a plain pair: the border check below captures it).
        const int menuBorderX = 50 * 4 / 5, menuBorderY = 133 * 4 / 5;
        const auto [acceptX, acceptY] = at(502, 528);
        const auto [optionsBackX, optionsBackY] = at(637, 528);
        // The reveal shows the default menu's border; on a busy machine it may come late, and the
        // border checks below need it.
        const bool borderShown = user.waitForColour(menuBorderX, menuBorderY, 167, 134, 94, 30);
        if (!borderShown)
            std::cout << "the menu's border did not show: its checks are left out" << std::endl;
        const auto borderIs = [&](bool shown, const char* what) {
            if (!borderShown)
                return;
            EXPECT_TRUE(shown ? user.waitForColour(menuBorderX, menuBorderY, 167, 134, 94, 30)
                              : user.waitForColour(menuBorderX, menuBorderY, 10, 10, 20, 10))
                << what;
        };
        // The first click on a button of the menu, once, as soon as the menu is drawn, opens its screen.
        if (!user.clickUntil(leftRow(3).first, leftRow(3).second, optionsX, optionsY, 20, 24, 40, 15, 1)) {
            user.closeWindow(); // the program ends now, not at its time-out
            FAIL() << "the first click on Options did nothing";
        }
        borderIs(false, "the border stayed");
        saveCapture("SampleMapFrameOptions", user.capture());
        // The Sound page; the music slider's thumb dragged to 40 % of its track.
        const auto [soundX, soundY] = at(348, 66);
        user.click(soundX, soundY);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int startLeft = musicThumbLeft(user.capture());
        ASSERT_GE(startLeft, 0) << "no music slider thumb on the Sound page";
        const int thumbRow = 120;
        const int targetLeft = 120 * 4 / 5 + static_cast<int>(std::ceil(40 * MusicPixelsPerUnit));
        user.press(startLeft + 6, thumbRow);
        for (int x = startLeft + 6; x != targetLeft + 6; x += x < targetLeft + 6 ? 1 : -1) {
            user.move(x, thumbRow);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        user.move(targetLeft + 6, thumbRow);
        user.release();
        user.move(optionsX, optionsY);
        // A busy program draws the thumb's last place late: the capture that shows it near 40.
        std::vector<uint8_t> dragged = user.capture();
        for (int tries = 0; tries < 50; ++tries) {
            const int left = musicThumbLeft(dragged);
            if (left >= 0 && std::abs(musicValueAt(left) - 40.0) <= 5.0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            dragged = user.capture();
        }
        saveCapture("SampleMapFrameOptionsDragged", dragged);
        const int draggedLeft = musicThumbLeft(dragged);
        ASSERT_GE(draggedLeft, 0);
        const double draggedValue = musicValueAt(draggedLeft);
        std::cout << "music slider dragged to " << draggedValue << std::endl;
        EXPECT_NEAR(draggedValue, 40.0, 5.0);
        // Accept closes the screen, shows the border and saves the value.
        EXPECT_TRUE(user.clickUntil(acceptX, acceptY, optionsX, optionsY, 10, 10, 20, 15, 4)) << "Accept did nothing";
        borderIs(true, "the border never came back");
        const std::string settingsFile = run.folder.path("home/Documents/Orvane/Tidecrest/Settings.ini");
        const int savedMusic = settingsFileValue(Tests::readFileText(settingsFile), "MusicVolume");
        std::cout << "Settings.ini MusicVolume = " << savedMusic << std::endl;
        acceptedMusic = savedMusic;
        EXPECT_NEAR(savedMusic, draggedValue, 2.0) << Tests::readFileText(settingsFile);
        // Options again shows the saved value; Back closes the screen.
        EXPECT_TRUE(user.clickUntil(leftRow(3).first, leftRow(3).second, optionsX, optionsY, 20, 24, 40, 15, 6))
            << "Options did nothing the second time";
        user.click(soundX, soundY);
        user.move(optionsX, optionsY);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::vector<uint8_t> reopened = user.capture();
        saveCapture("SampleMapFrameOptionsAgain", reopened);
        EXPECT_NEAR(musicValueAt(musicThumbLeft(reopened)), savedMusic, 2.0) << "the slider shows the saved value";
        EXPECT_TRUE(user.clickUntil(optionsBackX, optionsBackY, optionsX, optionsY, 10, 10, 20, 15, 4))
            << "Back did nothing";
        borderIs(true, "the border never came back after Back");

        // Each tab shows its page with the tab filled in the selected-tab colour.
        EXPECT_TRUE(user.clickUntil(leftRow(3).first, leftRow(3).second, optionsX, optionsY, 20, 24, 40, 15, 6))
            << "Options did nothing the third time";
        for (int tab = 0; tab < 6; ++tab) {
            const auto [tabX, tabY] = at(148 + 100 * tab, 66);
            const auto [cornerX, cornerY] = at(104 + 100 * tab, 54);
            EXPECT_TRUE(user.clickUntil(tabX, tabY, cornerX, cornerY, 240, 240, 240, 5, 3)) << "tab " << tab;
            user.move(optionsX, optionsY);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            saveCapture(("SampleMapFrameOptionsPage" + std::to_string(tab)).c_str(), user.capture());
        }
        // Keyboard Options: the keyboard screen (its fill 30, 35, 55 where the options screen showed)
        // lists the first category's commands. A click on the first command shows its description; a
        // click on the entry, Ctrl held and A pressed show the Ctrl prefix and then a letter after it.
        // Back returns to the options screen.
        const auto [keyboardX, keyboardY] = at(320, 528);
        if (!user.clickUntil(keyboardX, keyboardY, optionsX, optionsY, 30, 35, 55, 15, 4)) {
            saveCapture("SampleMapFrameNoKeyboard", user.capture());
            user.closeWindow(); // the program ends now, not at its time-out
            FAIL() << "Keyboard Options did not open the keyboard screen";
        }
        // Bright (text) pixels in a rectangle of the 800 x 600 layout.
        struct Bright {
            std::size_t count = 0;
        };
        const auto brightIn = [&](const std::vector<uint8_t>& pixels, int left, int top, int right, int bottom) {
            Bright bright;
            for (int y = top * 4 / 5; y < bottom * 4 / 5; ++y)
                for (int x = left * 4 / 5; x < right * 4 / 5; ++x) {
                    const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
                    if (c.r + c.g + c.b > 500)
                        ++bright.count;
                }
            return bright;
        };
        // Waits (up to `seconds`) until `shown` holds for a capture; the last capture stays in `pixels`.
        const auto waitFor = [&](std::vector<uint8_t>& pixels, int seconds, const auto& shown) {
            for (int tries = 0; tries < seconds * 5; ++tries) {
                pixels = user.capture();
                if (!pixels.empty() && shown(pixels))
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return false;
        };
        user.move(optionsX, optionsY);
        // The command list (x 120..385 clear of its scroll bar, y 130..470).
        const auto listText = [&](const std::vector<uint8_t>& pixels) { return brightIn(pixels, 124, 132, 385, 468); };
        std::vector<uint8_t> keyboard;
        EXPECT_TRUE(waitFor(keyboard, 15, [&](const auto& pixels) { return listText(pixels).count > 40; }))
            << "the keyboard screen lists no command";
        saveCapture("SampleMapFrameKeyboard", keyboard);
        // The description (x 420..680, y 154..240) shows "-" until a command is chosen.
        const auto descriptionText = [&](const std::vector<uint8_t>& pixels) {
            return brightIn(pixels, 420, 154, 680, 240);
        };
        const std::size_t noDescription = descriptionText(keyboard).count;
        const auto [firstCommandX, firstCommandY] = at(200, 140);
        std::vector<uint8_t> described;
        bool descriptionShown = false;
        for (int clicks = 0; clicks < 3 && !descriptionShown; ++clicks) {
            user.click(firstCommandX, firstCommandY);
            user.move(optionsX, optionsY);
            descriptionShown = waitFor(
                described, 5, [&](const auto& pixels) { return descriptionText(pixels).count > noDescription + 20; });
        }
        EXPECT_TRUE(descriptionShown) << "a click on a command showed no description";
        saveCapture("SampleMapFrameKeyboardCommand", described);
        // The entry (x 420..680, y 320..344) takes the focus with a click.
        const auto entryText = [&](const std::vector<uint8_t>& pixels) { return brightIn(pixels, 424, 322, 676, 342); };
        const auto [entryX, entryY] = at(550, 332);
        user.click(entryX, entryY);
        user.move(optionsX, optionsY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        user.holdKey(XK_Control_L, true);
        std::vector<uint8_t> prefixed;
        const bool prefixShown = waitFor(prefixed, 5, [&](const auto& pixels) { return entryText(pixels).count > 10; });
        EXPECT_TRUE(prefixShown) << "Ctrl held showed no prefix in the entry";
        // The prefix's most text pixels over a few captures (the caret blinks after it); a key
        // after the prefix adds its own.
        std::size_t prefixPixels = 0;
        for (int i = 0; i < 8; ++i) {
            prefixPixels = std::max(prefixPixels, entryText(user.capture()).count);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // A key the busy program did not show is pressed again.
        std::vector<uint8_t> combined;
        bool keyShown = false;
        for (int presses = 0; presses < 2 && !keyShown; ++presses) {
            user.pressKey(XK_a);
            keyShown =
                waitFor(combined, 10, [&](const auto& pixels) { return entryText(pixels).count > prefixPixels + 12; });
        }
        user.holdKey(XK_Control_L, false);
        saveCapture("SampleMapFrameKeyboardHotkey", combined);
        std::cout << "entry text pixels: the prefix " << prefixPixels << ", with the key " << entryText(combined).count
                  << std::endl;
        EXPECT_TRUE(prefixShown && keyShown) << "Ctrl and A showed no key after the prefix";
        const auto [keyboardBackX, keyboardBackY] = at(610, 506);
        EXPECT_TRUE(user.clickUntil(keyboardBackX, keyboardBackY, optionsX, optionsY, 20, 24, 40, 15, 4))
            << "the keyboard screen's Back did not return to the options screen";

        // The Game tab's Mods button: both mods are listed, unchecked; the second is switched on.
        const auto [modsX, modsY] = at(555, 240);
        const auto [firstModX, firstModY] = at(240, 123);
        const auto [secondModX, secondModY] = at(240, 147);
        EXPECT_TRUE(user.clickUntil(at(548, 66).first, at(548, 66).second, at(504, 54).first, at(504, 54).second, 240,
                                    240, 240, 5, 3));
        EXPECT_TRUE(user.clickUntil(modsX, modsY, firstModX, firstModY, 30, 40, 70, 5, 3)) << "no mods page";
        EXPECT_TRUE(user.waitForColour(secondModX, secondModY, 30, 40, 70, 5)) << "the second mod is not listed";
        // The click that switches the mod on also chooses it: its description ("No description.")
        // takes the place of the hint (x 105..500, y 170..197 of the layout). A click the busy
        // program did not take is given again; one it took is not (a second would switch it off).
        const auto hintText = [&](const std::vector<uint8_t>& pixels) {
            return brightIn(pixels, 105, 170, 500, 197).count;
        };
        std::vector<uint8_t> modsPage = user.capture();
        const std::size_t hint = hintText(modsPage);
        bool chosen = false;
        for (int clicks = 0; clicks < 3 && !chosen; ++clicks) {
            user.click(secondModX, secondModY);
            user.move(optionsX, optionsY);
            chosen = waitFor(modsPage, 10, [&](const auto& pixels) {
                const std::size_t now = hintText(pixels);
                return now + 20 < hint || now > hint + 20;
            });
        }
        saveCapture("SampleMapFrameOptionsMods", modsPage);
        EXPECT_TRUE(chosen) << "the click on the second mod chose nothing";
        // Accept asks for a restart (the mods are mounted at the next start): No.
        EXPECT_TRUE(user.clickUntil(acceptX, acceptY, optionsX, optionsY, 10, 10, 20, 15, 4)) << "Accept did nothing";
        // The box's buttons are the button fill (60, 90, 150) in its middle band, right of the menu's
        // column (x up to 200, which shows before the box on a slow machine): No is the right one.
        const auto noButton = [](const std::vector<uint8_t>& pixels) -> std::optional<std::pair<int, int>> {
            for (int y = 200; y < 330; ++y)
                for (int x = 470; x > 210; --x) {
                    const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
                    if (std::abs(c.r - 60) <= 12 && std::abs(c.g - 90) <= 12 && std::abs(c.b - 150) <= 12)
                        return std::pair{x - 20, y + 8};
                }
            return std::nullopt;
        };
        std::vector<uint8_t> asked;
        const bool boxShown = waitFor(asked, 30, [&](const auto& pixels) { return noButton(pixels).has_value(); });
        saveCapture("SampleMapFrameOptionsRestart", asked);
        ASSERT_TRUE(boxShown) << "no restart question";
        const auto [noX, noY] = *noButton(asked);
        user.click(noX, noY);
        for (int tries = 0; tries < 75 && Tests::readFileText(settingsFile).find("Active = beta") == std::string::npos;
             ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string settingsText = Tests::readFileText(settingsFile);
        EXPECT_NE(settingsText.find("Active = beta"), std::string::npos) << settingsText;
        EXPECT_TRUE(user.waitForColour(optionsX, optionsY, 10, 10, 20, 30)) << "the box or the screen stayed";
        // Options again: the mods page as saved, then Back.
        EXPECT_TRUE(user.clickUntil(leftRow(3).first, leftRow(3).second, optionsX, optionsY, 20, 24, 40, 15, 6));
        EXPECT_TRUE(user.clickUntil(at(548, 66).first, at(548, 66).second, at(504, 54).first, at(504, 54).second, 240,
                                    240, 240, 5, 3));
        EXPECT_TRUE(user.clickUntil(modsX, modsY, firstModX, firstModY, 30, 40, 70, 5, 3));
        user.move(optionsX, optionsY);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        saveCapture("SampleMapFrameOptionsModsAgain", user.capture());
        EXPECT_TRUE(user.clickUntil(optionsBackX, optionsBackY, optionsX, optionsY, 10, 10, 20, 15, 4));
        borderIs(true, "the border never came back at the end");

        // Credits (the fifth row): the menu goes and the credits' lines come up from the bottom edge;
        // a second later the highest line stands higher. Esc returns to the menu.
        // The highest pixel of a centred line (the middle third of the width, clear of the pointer).
        const auto brightTop = [&](const std::vector<uint8_t>& pixels) {
            for (int y = 0; y < MENU_HEIGHT; ++y)
                for (int x = MENU_WIDTH / 3; x < 2 * MENU_WIDTH / 3; ++x) {
                    const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, x, y);
                    if (c.r + c.g + c.b > 150)
                        return y;
                }
            return MENU_HEIGHT;
        };
        // (The default menu's border MapBorder2, at 30..220 x 130..136, goes with the menu.)
        const auto [rulerX, rulerY] = at(125, 133);
        const auto rulerShown = [&] {
            const Tests::ShotColour c = Tests::Shot_Pixel(user.capture(), MENU_WIDTH, MENU_HEIGHT, rulerX, rulerY);
            return std::abs(c.r - 167) <= 12 && std::abs(c.g - 134) <= 12 && std::abs(c.b - 94) <= 12;
        };
        bool creditsShown = false;
        for (int clicks = 0; clicks < 4 && !creditsShown; ++clicks) {
            user.click(leftRow(4).first, leftRow(4).second);
            int gone = 0;
            for (int tries = 0; tries < 50 && gone < 5; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                gone = rulerShown() ? 0 : gone + 1;
            }
            creditsShown = gone >= 5;
        }
        user.move(600, 40);
        ASSERT_TRUE(creditsShown) << "Credits did not open the credits";
        int firstTop = MENU_HEIGHT;
        std::vector<uint8_t> credits;
        for (int tries = 0; tries < 50 && firstTop >= MENU_HEIGHT - 40; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            credits = user.capture();
            firstTop = brightTop(credits);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::vector<uint8_t> later = user.capture();
        const int laterTop = brightTop(later);
        Tests::Save_Shot("SampleMapFrameCredits", later, MENU_WIDTH, MENU_HEIGHT);
        std::cout << "the credits' highest line at y " << firstTop << ", a second later at y " << laterTop << std::endl;
        EXPECT_LT(firstTop, MENU_HEIGHT) << "no credits line shown";
        EXPECT_LT(laterTop, firstTop) << "the credits did not move up";
        bool menuBack = false;
        for (int tries = 0; tries < 5 && !menuBack; ++tries) {
            user.pressKey(XK_Escape);
            menuBack = user.waitForColour(singleX, singleY, 60, 90, 150, 10);
        }
        ASSERT_TRUE(menuBack) << "Esc did not return from the credits";

        // Single Player, clicked once as soon as the menu is drawn again, shows the single-player
        // menu's border at once.
        const auto [borderX, borderY] = at(385, 133);
        if (!user.clickUntil(leftRow(0).first, leftRow(0).second, borderX, borderY, 167, 134, 94, 15, 1)) {
            user.closeWindow(); // the program ends now, not at its time-out
            FAIL() << "the first click on Single Player did nothing";
        }
        // USA Campaign: the difficulty buttons come, the single-player ones go (a click that comes
        // too early finds no button there once they are gone).
        const auto [easyX, easyY] = fillBeside(secondRow(0));
        user.waitForStill(10); // the single-player buttons' transition plays out first
        ASSERT_TRUE(user.clickUntil(leftRow(2).first, leftRow(2).second, easyX, easyY, 60, 90, 150, 15, 6))
            << "no difficulty buttons";
        EXPECT_TRUE(user.waitForColour(singleX, singleY, 10, 10, 20, 30)) << "the single-player buttons stayed";
        const auto [backX, backY] = fillBeside(secondRow(3));
        EXPECT_TRUE(user.waitForColour(backX, backY, 60, 90, 150, 30)) << "the last difficulty button never came";
        const std::vector<uint8_t> pixels = user.capture();
        const std::filesystem::path saved =
            Tests::Save_Shot("SampleMapFrameDifficulty", pixels, MENU_WIDTH, MENU_HEIGHT);
        std::cout << "capture: " << std::filesystem::absolute(saved).string() << std::endl;

        // The difficulty's Back: the single-player buttons come back.
        EXPECT_TRUE(user.clickUntil(secondRow(3).first, secondRow(3).second, easyX, easyY, 10, 10, 20, 15, 6))
            << "the difficulty buttons stayed";
        EXPECT_TRUE(user.waitForColour(singleX, singleY, 60, 90, 150, 60))
            << "the single-player buttons never came back";

        // Training, then Easy: the training campaign. Each mission comes behind its load screen; a
        // click selects a rover of the player, a left click on the ground (the classic mouse: left
        // commands) sends it into the objective area, and the mission's script gives the victory,
        // which ends the mission on the score screen. Its Continue (200..350 x 540..575) starts the
        // second mission; after the second victory Continue ends the campaign in the main menu.
        struct Mission {
            const char* map;
            float left, top, right, bottom; // the objective area
        };
        const Mission missions[] = {{"maps\\training01\\training01.map", 180.0f, 40.0f, 240.0f, 100.0f},
                                    {"maps\\training02\\training02.map", 60.0f, 300.0f, 120.0f, 360.0f}};
        const auto count = [](const std::string& text, const std::string& what) {
            std::size_t n = 0;
            for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
                ++n;
            return n;
        };
        const auto [scoreX, scoreY] = at(100, 300); // the score screen's backdrop (24, 40, 72)
        const auto [continueX, continueY] = at(275, 557);
        const std::string loadScreen = "load screen: Menus/SinglePlayerLoadScreen.wnd";
        user.waitForStill(10); // the single-player buttons' transition plays out first
        ASSERT_TRUE(user.clickUntil(leftRow(0).first, leftRow(0).second, easyX, easyY, 60, 90, 150, 15, 6))
            << "Training showed no difficulty buttons";
        for (int number = 0; number < 2; ++number) {
            const Mission& mission = missions[number];
            const std::string tag = "SampleMapFrameTraining" + std::to_string(number + 1);
            // Easy starts the first mission, the score screen's Continue the second.
            const auto [startX, startY] = number == 0 ? secondRow(0) : std::pair{continueX, continueY};
            const std::size_t loadScreensBefore = count(run.engineLog(), loadScreen);
            game.startNextGame();
            bool loading = false;
            for (int clicks = 0; clicks < 4 && !loading && !ended; ++clicks) {
                user.click(startX, startY);
                for (int tries = 0; tries < 75 && !loading; ++tries) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    loading = count(run.engineLog(), loadScreen) > loadScreensBefore;
                }
            }
            user.move(90, 440);
            ASSERT_TRUE(loading) << "mission " << number + 1 << ": no load screen";
            // The load screen's progress bar (x 200..600, y 570..585 of the layout) on its backdrop.
            const auto [barX, barY] = at(400, 577);
            std::vector<uint8_t> shown;
            const bool barShown = waitFor(shown, 20, [&](const auto& pixels) {
                const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, barX, barY);
                return c.r + c.g + c.b > 240;
            });
            saveCapture((tag + "LoadScreen").c_str(), shown);
            if (!barShown)
                std::cout << "mission " << number + 1 << ": the load screen's bar was not caught" << std::endl;
            const std::optional<LoggedFrame> first = game.waitForFrame(300, [](const LoggedFrame& f) {
                return std::any_of(f.objects.begin(), f.objects.end(),
                                   [](const LoggedObject& o) { return o.name == "SampleRover"; });
            });
            ASSERT_TRUE(first) << "mission " << number + 1 << ": no frame with the player's units";
            std::string started = run.engineLog();
            std::transform(started.begin(), started.end(), started.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            EXPECT_NE(started.find(std::string("a game on ") + mission.map + " starts"), std::string::npos)
                << mission.map << "\n"
                << run.engineLog();
            // A new map opens with a fade of 33 logic frames: the first frame is captured past it.
            EXPECT_TRUE(game.waitForFrames(120, [](const LoggedFrame& f) { return f.frame > 34; }))
                << "the mission stopped";
            saveCapture((tag + "FirstFrame").c_str(), user.capture());
            unsigned rover = 0;
            for (const LoggedObject& object : first->objects)
                rover = rover == 0 && object.name == "SampleRover" ? object.id : rover;
            ASSERT_TRUE(game.select(user, rover)) << "mission " << number + 1 << ": the click did not select the rover";
            const LoggedObject from = *findObject(game.last(), rover);
            // The area's middle, else a place inside it nearer the rover, that the window shows.
            const float middleX = (mission.left + mission.right) / 2.0f;
            const float middleY = (mission.top + mission.bottom) / 2.0f;
            std::optional<std::pair<int, int>> aim;
            float targetX = 0.0f;
            float targetY = 0.0f;
            for (const float share : {0.0f, 0.3f, 0.6f}) {
                targetX = middleX + share * (std::clamp(from.x, mission.left, mission.right) - middleX);
                targetY = middleY + share * (std::clamp(from.y, mission.top, mission.bottom) - middleY);
                aim = game.aimAtGround(user, targetX, targetY, from.screenX, from.screenY - 40);
                if (aim)
                    break;
            }
            ASSERT_TRUE(aim) << "mission " << number + 1 << ": no place of the window shows the objective area";
            // The rover obeys when it comes 5 units nearer to the place; a missed click is given again.
            const float away = std::hypot(targetX - from.x, targetY - from.y);
            bool driving = false;
            for (int clicks = 0; clicks < 3 && !driving && !ended; ++clicks) {
                user.click(aim->first, aim->second);
                driving = game.waitForFrames(90,
                                             [&](const LoggedFrame& f) {
                                                 const std::optional<LoggedObject> o = findObject(f, rover);
                                                 return o && std::hypot(targetX - o->x, targetY - o->y) < away - 5.0f;
                                             })
                              .has_value();
            }
            user.move(90, 440);
            ASSERT_TRUE(driving) << "mission " << number + 1 << ": the rover at " << from.x << ", " << from.y
                                 << " did not drive to " << targetX << ", " << targetY;
            // The way is under 300 units: the victory and its score screen within 3,600 frames.
            std::vector<uint8_t> score;
            const bool won = game.waitForFrames(3600,
                                                [&](const LoggedFrame&) {
                                                    score = user.capture();
                                                    if (score.empty())
                                                        return false;
                                                    const Tests::ShotColour c = Tests::Shot_Pixel(
                                                        score, MENU_WIDTH, MENU_HEIGHT, scoreX, scoreY);
                                                    return std::abs(c.r - 24) <= 12 && std::abs(c.g - 40) <= 12 &&
                                                           std::abs(c.b - 72) <= 12;
                                                })
                                 .has_value();
            if (!won) {
                const std::optional<LoggedObject> now = findObject(game.last(), rover);
                saveCapture((tag + "NoVictory").c_str(), user.capture());
                FAIL() << "mission " << number + 1 << ": no victory; the rover at "
                       << (now ? std::to_string(now->x) + ", " + std::to_string(now->y) : std::string("(gone)"))
                       << " at frame " << game.last().frame;
            }
            std::cout << "mission " << number + 1 << " won: the rover sent from " << from.x << ", " << from.y << " to "
                      << targetX << ", " << targetY << " at frame " << first->frame << std::endl;
            std::this_thread::sleep_for(std::chrono::seconds(1));
            saveCapture((tag + "Score").c_str(), user.capture());
        }
        // The last score screen's Continue ends the campaign: the main menu again.
        EXPECT_TRUE(user.clickUntil(continueX, continueY, singleX, singleY, 60, 90, 150, 15, 4))
            << "the campaign's last Continue did not return to the main menu";
        EXPECT_EQ(count(run.engineLog(), loadScreen), 2u) << "no third mission";
        // Row 6 holds the single-player menu's Back and, below it, the default menu's Exit: clicked
        // until the program ends (a click while the menu is busy with a transition is ignored).
        for (int tries = 0; tries < 60 && !ended; ++tries) {
            user.click(leftRow(6).first, leftRow(6).second);
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
    }
    program.join();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(run.engineLog().find("EXIT code 0"), std::string::npos) << run.engineLog();
    const std::string settings = Tests::readFileText(userData + "/Settings.ini");
    EXPECT_EQ(settingsFileValue(settings, "MusicVolume"), acceptedMusic) << "the accepted volume is kept\n" << settings;
    const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
    EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
}

// The CRC lines ("<frame> <CRC>") of the log's last game: those after its last SLOTS line.
std::map<unsigned, std::string> gameCRCs(const std::string& diag)
{
    std::map<unsigned, std::string> crcs;
    std::istringstream lines(diag);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("SLOTS ")) {
            crcs.clear();
            continue;
        }
        const std::size_t space = line.find(' ');
        if (space == std::string::npos || space == 0 || line.size() != space + 9 ||
            line.find_first_not_of("0123456789") != space ||
            line.find_first_not_of("0123456789ABCDEF", space + 1) != std::string::npos)
            continue;
        crcs[static_cast<unsigned>(std::stoul(line.substr(0, space)))] = line.substr(space + 1);
    }
    return crcs;
}

// The text of the crash reports in the user data folder (the folder goes with the test's).
std::string crashReports(const std::string& userData)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(userData, error))
        if (entry.is_regular_file() && entry.path().parent_path().filename().string().starts_with("Crash-"))
            text += "\n--- " + entry.path().string() + "\n" + Tests::readFileText(entry.path().string());
    return text;
}

// The pixels of a full health bar's fill (0, 255, 0) in the 120 x 80 box above a place on the screen.
std::size_t healthBarPixels(const std::vector<uint8_t>& pixels, int x, int y)
{
    std::size_t count = 0;
    for (int row = std::max(0, y - 80); row < y; ++row)
        for (int column = std::max(0, x - 60); column < std::min(MENU_WIDTH, x + 60); ++column) {
            const Tests::ShotColour c = Tests::Shot_Pixel(pixels, MENU_WIDTH, MENU_HEIGHT, column, row);
            count += c.g > 230 && c.r < 30 && c.b < 30 ? 1 : 0;
        }
    return count;
}

// Places 200, then 160, then 120 world units from (x, y) on the open ground of the sample map Duel
// (640 across, the two bases on its west and east sides), at each distance the ones across the way
// between the bases first: turned from the direction to the middle by 90, 75, 105, 60, 120, 40, 135,
// 25 and 150 degrees either way, then towards the middle and away from it. A place keeps 60 units
// from the supply yards and 30 from the trees (each mirrored through the middle), and stays off the
// ponds and the map's edges. Its straight way from (x, y) never comes nearer to a workshop's
// footprint (60 x 80, centred on a place of `workshops`) than it starts or than 40 units, and keeps
// 40 units off it from 80 units on: a wheeled unit that runs its nose against a building stops there
// every frame and only grinds along the wall. A unit whose point 30 units ahead (along `facing`, in
// degrees) lies less than 20 units from a footprint drives into it when it turns forward, so it is
// sent to a place more than 100 degrees off its facing, for which its wheels back away first.
std::vector<std::pair<float, float>> openGroundAround(float x, float y, float facing,
                                                      const std::vector<std::pair<float, float>>& workshops)
{
    constexpr float pi = 3.14159265f;
    const auto open = [](float px, float py) {
        for (const auto& [yardX, yardY] :
             {std::pair{250.0f, 220.0f}, std::pair{320.0f, 320.0f}, std::pair{390.0f, 420.0f}})
            if (std::hypot(px - yardX, py - yardY) < 60.0f)
                return false;
        for (const auto& [treeX, treeY] : {std::pair{90.0f, 90.0f},
                                           {112.0f, 100.0f},
                                           {96.0f, 122.0f},
                                           {130.0f, 84.0f},
                                           {540.0f, 96.0f},
                                           {562.0f, 128.0f},
                                           {250.0f, 118.0f},
                                           {256.0f, 146.0f},
                                           {392.0f, 150.0f},
                                           {40.0f, 200.0f}})
            if (std::hypot(px - treeX, py - treeY) < 30.0f ||
                std::hypot(px - (640.0f - treeX), py - (640.0f - treeY)) < 30.0f)
                return false;
        const bool onAPond =
            px > 255.0f && px < 385.0f && ((py > 80.0f && py < 180.0f) || (py > 460.0f && py < 560.0f));
        return !onAPond && px > 40.0f && px < 600.0f && py > 40.0f && py < 600.0f;
    };
    const auto offFootprint = [](float wayX, float wayY, const std::pair<float, float>& shop) {
        const float outX = std::max(std::abs(wayX - shop.first) - 30.0f, 0.0f);
        const float outY = std::max(std::abs(wayY - shop.second) - 40.0f, 0.0f);
        return std::hypot(outX, outY);
    };
    const auto clearOfWorkshops = [&](float px, float py, float distance) {
        for (const auto& shop : workshops) {
            const float nearest = std::min(offFootprint(x, y, shop), 40.0f);
            for (int step = 1; step <= 100; ++step) {
                const float along = static_cast<float>(step) / 100.0f;
                const float off = offFootprint(x + along * (px - x), y + along * (py - y), shop);
                if (off < nearest - 1.0f || (along * distance >= 80.0f && off < 40.0f))
                    return false;
            }
        }
        return true;
    };
    const float heading = facing * pi / 180.0f;
    const bool blockedAhead = std::any_of(workshops.begin(), workshops.end(), [&](const std::pair<float, float>& shop) {
        return offFootprint(x + 30.0f * std::cos(heading), y + 30.0f * std::sin(heading), shop) < 20.0f;
    });
    const float towards = x < 320.0f ? 0.0f : pi;
    std::vector<std::pair<float, float>> places;
    for (const float distance : {200.0f, 160.0f, 120.0f})
        for (const float turn : {90.0f, -90.0f, 75.0f,  -75.0f,  105.0f, -105.0f, 60.0f,  -60.0f,  120.0f, -120.0f,
                                 40.0f, -40.0f, 135.0f, -135.0f, 25.0f,  -25.0f,  150.0f, -150.0f, 0.0f,   180.0f}) {
            const float angle = towards + turn * pi / 180.0f;
            const float px = x + distance * std::cos(angle);
            const float py = y + distance * std::sin(angle);
            const float offFacing = std::abs(std::remainder(angle - heading, 2.0f * pi));
            if (blockedAhead && offFacing <= 100.0f * pi / 180.0f)
                continue;
            if (open(px, py) && clearOfWorkshops(px, py, distance))
                places.emplace_back(px, py);
        }
    return places;
}

// A skirmish played from the main menu with the pointer and the keyboard, as a new user meets it,
// with the logic on a fixed time step: Single Player, Skirmish, Start with the screen's defaults
// (the sample map Duel, one computer opponent; Select Map's overlay lists the maps, and its first row,
// Duel, and OK keep it); the window shows the player's workshop, a box of
// its footprint drawn self-lit in 176, 136, 80, on the map's lit meadow. A click on the rover (its
// place on the screen from the view, through the diagnostic log) selects it; a right click 120 to
// 200 world units away (the alternate mouse setting: right commands) moves it there; a click on the
// workshop selects it with its health bar, and its first command button trains a second rover; a
// click on the dozer selects it, and its first command button and a left click on open ground
// beside the base place a second workshop; Escape opens the quit menu, whose Save/Load saves the
// game; the saved game plays on 300 frames, and the quit menu's Exit shows the score screen; Load
// Game loads the save, whose first 300 frames have the CRCs of the saved game's continuation; the
// program ends from the main menu with exit code 0. A
// headless playback of the game's replay has the same CRC on each of its first 300 frames. Drawn at
// 640 x 480 (the 800 x 600 layout scaled by 0.8).
TEST(SampleMapFrame, ASkirmishIsPlayedFromTheMainMenu)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    run.folder.makeFolder("home/Documents/Orvane/Tidecrest");
    std::ofstream(run.folder.path("home/Documents/Orvane/Tidecrest/Options.ini")) << "UseAlternateMouse = yes\n";
    Tests::ChildRun command = run.command(true, MENU_WIDTH, MENU_HEIGHT);
    command.arguments.insert(command.arguments.end(), {"-fixedTimeStep", "-crcLog", "diag.txt", "-crcLogInterval", "1",
                                                       "-recordReplay", "replays"});
    command.timeoutSeconds = 570; // under the tests' own time-out of 600 s
    Tests::ChildResult result;
    // The first game's diagnostic log, kept before the saved game's load starts a new one.
    std::string firstGameLog;
    std::atomic<bool> ended{false};
    std::thread program([&] {
        result = Tests::runChild(command);
        ended = true;
    });
    struct Joined {
        std::thread& thread;
        ~Joined()
        {
            if (thread.joinable())
                thread.join();
        }
    } joined{program};
    const auto at = [](int layoutX, int layoutY) { return std::pair{layoutX * 4 / 5, layoutY * 4 / 5}; };
    const auto leftRow = [&](int row) { return at(145, 167 + 44 * row); };
    const LoggedGame logged(run.folder.path("diag.txt"), ended);
    const auto diag = [&] { return logged.last(); };
    const auto waitForFrames = [&](unsigned frames, const auto& done) { return logged.waitForFrames(frames, done); };
    {
        ScreenUser user;
        ASSERT_TRUE(user.connected());
        ASSERT_TRUE(user.findWindow(MENU_WIDTH, MENU_HEIGHT, 120)) << "no 640 x 480 window appeared";
        const ScreenUser::ClosesOnFailure closes{user, ended};
        const auto [singleX, singleY] = std::pair{leftRow(0).first - 80, leftRow(0).second};
        ASSERT_TRUE(user.revealMenu(singleX, singleY, 120)) << "the default menu never showed";
        saveCapture("SampleMapFrameStartMenu", user.capture());
        const auto [borderX, borderY] = at(385, 133);
        ASSERT_TRUE(user.clickUntil(leftRow(0).first, leftRow(0).second, borderX, borderY, 167, 134, 94, 15, 4))
            << "Single Player did nothing";
        // Skirmish (the single-player menu's sixth row) opens the setup screen: its Start button.
        const auto [startX, startY] = at(690, 567);
        const auto [startFillX, startFillY] = at(610, 567);
        user.waitForStill(10); // the single-player buttons' transition plays out first
        ASSERT_TRUE(user.clickUntil(leftRow(5).first, leftRow(5).second, startFillX, startFillY, 60, 90, 150, 15, 6))
            << "Skirmish did not open the setup screen";
        saveCapture("SampleMapFrameSkirmishSetup", user.capture());

        // Select Map lays the map selection over the setup: its map list (fill 20, 30, 60) where the
        // setup's rows end, the setup's Start hidden. The first row (Duel, the map the setup holds)
        // and OK close it and bring Start back.
        const auto [selectX, selectY] = at(670, 335);
        const auto [listX, listY] = at(380, 300);
        ASSERT_TRUE(user.clickUntil(selectX, selectY, listX, listY, 20, 30, 60, 15, 4)) << "Select Map opened nothing";
        saveCapture("SampleMapFrameSkirmishMapSelect", user.capture());
        const auto [rowX, rowY] = at(300, 74);
        user.click(rowX, rowY);
        const auto [mapOkX, mapOkY] = at(727, 302);
        ASSERT_TRUE(user.clickUntil(mapOkX, mapOkY, startFillX, startFillY, 60, 90, 150, 15, 1))
            << "OK did not close the map selection";

        // Start: the game's first frames show the workshop and the lit meadow round it (black
        // without the terrain's texture class or its lights, or under the shroud): SampleMeadow's
        // 72, 128, 56 times ambient 90, 90, 100 plus diffuse 200, 195, 180 at 0.45 on level ground.
        std::vector<uint8_t> game;
        std::size_t workshop = 0;
        std::size_t meadow = 0;
        user.click(startX, startY);
        for (int tries = 0; tries < 600 && (workshop < 400 || meadow < 5000) && !ended; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            game = user.capture();
            workshop = user.countColour(game, 176, 136, 80);
            meadow = user.countColour(game, 51, 89, 40);
        }
        std::cout << "workshop pixels: " << workshop << ", meadow pixels: " << meadow << std::endl;
        saveCapture("SampleMapFrameSkirmish", game);
        ASSERT_GE(workshop, 400u) << "no workshop drawn";
        EXPECT_GE(meadow, 5000u) << "no lit meadow drawn";

        // What a wait that was not met saw: the last logged frame and its objects, the diagnostic
        // log's and the engine log's last lines, and the screen (saved).
        const auto seen = [&] {
            saveCapture("SampleMapFrameSkirmishWait", user.capture());
            const LoggedFrame now = diag();
            std::ostringstream text;
            text << "the last logged frame " << now.frame << ", the pointer at " << now.pointerX << ", " << now.pointerY
                 << "; its objects:";
            for (const LoggedObject& o : now.objects)
                text << "\n  " << o.id << " " << o.name << " at " << o.x << ", " << o.y << " (screen " << o.screenX
                     << ", " << o.screenY << ")" << (o.selected ? " selected" : "");
            const auto tail = [](const std::string& log, int lines) {
                std::size_t from = log.size() > 0 ? log.size() - 1 : 0;
                for (int n = 0; n < lines && from > 0; ++n) {
                    const std::size_t end = log.rfind('\n', from - 1);
                    from = end == std::string::npos ? 0 : end;
                }
                return log.substr(from);
            };
            text << "\nthe diagnostic log ends:\n"
                 << tail(Tests::readFileText(run.folder.path("diag.txt")), 12) << "\nthe engine log ends:\n"
                 << tail(run.engineLog(), 30);
            return text.str();
        };
        // Where the pointer rests while the game plays on: the command bar's empty left part (a hint
        // or a tooltip under it slows the software renderer's frames).
        const int restX = 90;
        const int restY = 440;
        // The rover: a click on it selects it in the in-game interface, and its health bar shows.
        const std::optional<LoggedFrame> started =
            logged.waitForFrames([](const LoggedFrame& f) { return !f.objects.empty(); });
        ASSERT_TRUE(started) << "no object of the player logged";
        unsigned roverId = 0;
        unsigned workshopId = 0;
        unsigned dozerId = 0;
        for (const LoggedObject& object : started->objects) {
            roverId = roverId == 0 && object.name == "SampleRover" ? object.id : roverId;
            workshopId = workshopId == 0 && object.name == "SampleWorkshop" ? object.id : workshopId;
            dozerId = dozerId == 0 && object.name == "SampleDozer" ? object.id : dozerId;
        }
        ASSERT_NE(roverId, 0u) << "the player has no rover";
        ASSERT_NE(workshopId, 0u) << "the player has no workshop";
        ASSERT_NE(dozerId, 0u) << "the player has no dozer";
        const LoggedObject rover = *findObject(*started, roverId);
        user.click(rover.screenX, rover.screenY - 4);
        const std::optional<LoggedFrame> selected = waitForFrames(90, [&](const LoggedFrame& f) {
            const std::optional<LoggedObject> o = findObject(f, roverId);
            return o && o->selected;
        });
        EXPECT_TRUE(selected) << "the click on the rover at " << rover.screenX << ", " << rover.screenY
                              << " did not select it";
        // A new map opens with a fade of 33 logic frames, during which no bar is drawn: the capture
        // is taken once the game is past it.
        EXPECT_TRUE(logged.waitForFrames([](const LoggedFrame& f) { return f.frame > 34; }))
            << "the game stopped: " << seen();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::vector<uint8_t> picked = user.capture();
        saveCapture("SampleMapFrameRoverSelected", picked);
        const std::size_t roverBar = healthBarPixels(picked, rover.screenX, rover.screenY);
        std::cout << "health bar pixels above the rover: " << roverBar << std::endl;
        EXPECT_GE(roverBar, 20u) << "no health bar above the selected rover";

        const auto aimAtGround = [&](float x, float y, int fromX, int fromY) {
            return logged.aimAtGround(user, x, y, fromX, fromY);
        };

        // A right click 120 to 200 world units from the rover on open ground that the window shows,
        // out of the way of the opponent's first attack if it can be, given while the rover stands still.
        // The player's idle units strike back at an attacker near them, so the rover may be driving
        // when the order comes: at speed its wheels turn in a wide arc, and a turn back past the
        // workshop can run it against the building's corner, where the contact stops it every frame
        // and it grinds along the wall. A rover that has not stood still since the frame before the
        // click is given the order again once it stands, from where it stands.
        // The rover's logged place in `frame` when it had not moved since the frame before.
        const auto standing = [&](const std::string& log, unsigned frame) -> std::optional<LoggedObject> {
            const std::optional<LoggedObject> now = findObject(loggedFrame(log, frame), roverId);
            const std::optional<LoggedObject> before = findObject(loggedFrame(log, frame - 1), roverId);
            if (!now || !before || now->x != before->x || now->y != before->y)
                return std::nullopt;
            return now;
        };
        LoggedObject from;
        float targetX = 0.0f;
        float targetY = 0.0f;
        unsigned orderFrame = 0;
        bool ordered = false;
        for (int orders = 0; orders < 4 && !ordered && !ended; ++orders) {
            std::optional<LoggedObject> still;
            waitForFrames(600, [&](const LoggedFrame& f) {
                still = standing(Tests::readFileText(run.folder.path("diag.txt")), f.frame);
                return still.has_value();
            });
            ASSERT_TRUE(still) << "the rover never stood still";
            from = *still;
            std::optional<std::pair<int, int>> aim;
            std::vector<std::pair<float, float>> workshops;
            for (const LoggedObject& object : diag().objects)
                if (object.name == "SampleWorkshop")
                    workshops.emplace_back(object.x, object.y);
            for (const auto& [x, y] : openGroundAround(from.x, from.y, from.facing, workshops)) {
                aim = aimAtGround(x, y, from.screenX, from.screenY - 40);
                targetX = x;
                targetY = y;
                if (aim)
                    break;
            }
            ASSERT_TRUE(aim) << "no place of the window shows open ground 120 to 200 world units from the rover at "
                             << from.x << ", " << from.y;
            const auto [aimX, aimY] = *aim;
            // A click the busy game missed (the software renderer's frames are slow) is given again.
            // The rover obeys when it comes 5 units nearer to the target: an idle rover also drives
            // off by itself to fight an enemy that comes into its range.
            const unsigned clickFrame = diag().frame;
            const float away = std::hypot(targetX - from.x, targetY - from.y);
            bool driving = false;
            for (int tries = 0; tries < 3 && !driving; ++tries) {
                if (tries > 0)
                    std::cout << "the right click at frame " << orderFrame << " was not obeyed: given again"
                              << std::endl;
                user.click(aimX, aimY, 3);
                orderFrame = diag().frame;
                // Three seconds of the game's time: the wheels may back away and turn first.
                driving = waitForFrames(90, [&](const LoggedFrame& f) {
                              const std::optional<LoggedObject> o = findObject(f, roverId);
                              return o && std::hypot(targetX - o->x, targetY - o->y) < away - 5.0f;
                          }).has_value();
            }
            EXPECT_TRUE(driving) << "the right click did not move the rover";
            const std::optional<LoggedObject> atClick =
                standing(Tests::readFileText(run.folder.path("diag.txt")), clickFrame);
            ordered = atClick && atClick->x == from.x && atClick->y == from.y;
            std::cout << "move order at frame " << orderFrame << ": from " << from.x << ", " << from.y << " facing "
                      << from.facing << " to " << targetX << ", " << targetY << " (screen " << aimX << ", " << aimY
                      << ")" << (ordered ? "" : "; the rover was driving") << std::endl;
        }
        ASSERT_TRUE(ordered) << "the rover was driving at each of four move orders";
        user.move(restX, restY);

        // Meanwhile the workshop (a click selects it and its full health bar shows above it), then the
        // command bar's first button (Build Rover, at 200..244 x 470..506 of the layout).
        const auto select = [&](unsigned id) { return logged.select(user, id); };
        // Waits for an object named `name` other than `known`: the logged frame that has one (and
        // true), or the first more than `frames` frames after `since` (and false); empty when the game
        // stopped first.
        const auto waitForAnother = [&](const std::string& name, unsigned known, unsigned since, unsigned frames) {
            const auto another = [&](const LoggedFrame& f) {
                return std::any_of(f.objects.begin(), f.objects.end(),
                                   [&](const LoggedObject& o) { return o.name == name && o.id != known; });
            };
            const std::optional<LoggedFrame> found =
                logged.waitForFrames([&](const LoggedFrame& f) { return another(f) || f.frame > since + frames; });
            return std::pair{found, found && another(*found)};
        };
        EXPECT_TRUE(select(workshopId)) << "the click on the workshop did not select it";
        const std::optional<LoggedObject> workshopNow = findObject(diag(), workshopId);
        ASSERT_TRUE(workshopNow);
        const LoggedObject workshopSeen = *workshopNow;
        // A busy program draws the selection a few frames after it logged it: the capture that shows
        // the bar, within ten seconds.
        std::vector<uint8_t> chosen = user.capture();
        for (int tries = 0; tries < 50 && healthBarPixels(chosen, workshopSeen.screenX, workshopSeen.screenY) < 40;
             ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            chosen = user.capture();
        }
        saveCapture("SampleMapFrameWorkshopSelected", chosen);
        const std::size_t workshopBar = healthBarPixels(chosen, workshopSeen.screenX, workshopSeen.screenY);
        std::cout << "health bar pixels above the workshop: " << workshopBar << std::endl;
        EXPECT_GE(workshopBar, 40u) << "no health bar above the selected workshop";
        // With the workshop's command buttons shown, the money's white digits stay readable in its
        // window (104..194 x 470..490 of the layout), which no button covers.
        int moneyPixels = 0;
        for (int y = 470 * 4 / 5; y < 490 * 4 / 5; ++y)
            for (int x = 104 * 4 / 5; x < 194 * 4 / 5; ++x) {
                const Tests::ShotColour c = Tests::Shot_Pixel(chosen, MENU_WIDTH, MENU_HEIGHT, x, y);
                moneyPixels += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
            }
        std::cout << "money digit pixels: " << moneyPixels << std::endl;
        EXPECT_GE(moneyPixels, 20) << "the money is not drawn where the layout puts it";
        const auto [buttonX, buttonY] = at(222, 488);
        user.click(buttonX, buttonY);
        const unsigned buildFrame = diag().frame;
        user.move(restX, restY);

        // The dozer: a click selects it, its first command button (Construct Workshop, at the same
        // place) starts the placement of a workshop, and a left click on open ground beside the base
        // places it (130 world units from the first workshop along the world's y, on the side away
        // from the rover's way). A placement the game takes makes the second workshop at once (the
        // dozer then drives to it); one it refuses (a unit on the site: the message on the screen
        // says why) or a click it missed makes none, and the placement is given again from the
        // selection on (a right click on the dozer first ends a placement still pending), the second
        // time on the other side of the workshop.
        std::optional<LoggedFrame> placed;
        unsigned placeFrame = 0;
        for (int tries = 0; tries < 3 && !placed && !ended; ++tries) {
            const float side = (targetY > workshopSeen.y ? -130.0f : 130.0f) * (tries == 1 ? -1.0f : 1.0f);
            const float siteX = workshopSeen.x;
            const float siteY = workshopSeen.y + side;
            if (tries > 0) {
                std::cout << "the placement at frame " << placeFrame << " made no workshop: " << seen() << std::endl;
                if (const std::optional<LoggedObject> dozer = findObject(diag(), dozerId))
                    user.click(dozer->screenX, dozer->screenY, 3);
            }
            EXPECT_TRUE(select(dozerId)) << "the click on the dozer did not select it";
            user.click(buttonX, buttonY);
            const std::optional<std::pair<int, int>> site =
                aimAtGround(siteX, siteY, workshopSeen.screenX, workshopSeen.screenY);
            ASSERT_TRUE(site) << "no place of the window shows the ground at " << siteX << ", " << siteY;
            std::cout << "workshop placed at " << siteX << ", " << siteY << " (screen " << site->first << ", "
                      << site->second << "; the first workshop at " << workshopSeen.x << ", " << workshopSeen.y << ")"
                      << std::endl;
            user.click(site->first, site->second);
            placeFrame = diag().frame;
            user.move(restX, restY);
            // Three seconds of the game's time for the order to reach the game.
            const auto [after, workshopMade] = waitForAnother("SampleWorkshop", workshopId, placeFrame, 90);
            ASSERT_TRUE(after) << "the game stopped after the placement at frame " << placeFrame << ": " << seen();
            if (workshopMade)
                placed = after;
        }
        ASSERT_TRUE(placed) << "three placements made no second workshop (the last at frame " << placeFrame
                            << "): " << seen();
        std::cout << "placement at frame " << placeFrame << ", the second workshop at frame " << placed->frame
                  << std::endl;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        saveCapture("SampleMapFrameWorkshopPlaced", user.capture());

        // Within 1,800 frames of the training order a new rover exists.
        const auto [built, roverBuilt] = waitForAnother("SampleRover", roverId, buildFrame, 1800);
        ASSERT_TRUE(built) << "the game stopped before the rover was built (ordered at frame " << buildFrame
                           << "): " << seen();
        EXPECT_TRUE(roverBuilt) << "no rover trained within 1,800 frames of the order (frame " << buildFrame
                                << "): " << seen();
        std::cout << "build order at frame " << buildFrame << ", the new rover at frame " << built->frame << std::endl;
        saveCapture("SampleMapFrameRoverTrained", user.capture());

        // Within 900 frames of the move order the rover reaches its target (within 20 of it): its way
        // can brush the first workshop's wall, along which it slides slowly. Once there it may fight an
        // attacker of the opponent's first attack and be drawn away again.
        const auto atTarget = [&](const LoggedFrame& f) {
            const std::optional<LoggedObject> o = findObject(f, roverId);
            return o && std::hypot(o->x - targetX, o->y - targetY) <= 20.0f;
        };
        const std::optional<LoggedFrame> movedUntil =
            logged.waitForFrames([&](const LoggedFrame& f) { return f.frame >= orderFrame + 900 || atTarget(f); });
        ASSERT_TRUE(movedUntil) << "the game stopped before frame " << orderFrame + 900 << ": " << seen();
        const std::string movedLog = Tests::readFileText(run.folder.path("diag.txt"));
        const unsigned lastMoved = std::min(movedUntil->frame, orderFrame + 900);
        unsigned reachedAt = 0;
        for (unsigned frame = orderFrame + 1; frame <= lastMoved && reachedAt == 0; ++frame)
            if (atTarget(loggedFrame(movedLog, frame)))
                reachedAt = frame;
        // Where the rover was last seen on the way (it may have been destroyed since).
        std::optional<LoggedObject> lastSeen;
        for (unsigned frame = lastMoved; frame > orderFrame && !lastSeen && reachedAt == 0; --frame)
            lastSeen = findObject(loggedFrame(movedLog, frame), roverId);
        std::cout << "the rover within 20 of its target at frame " << reachedAt << std::endl;
        EXPECT_NE(reachedAt, 0u) << "the rover did not reach its target within 900 frames of the order (frame "
                                 << orderFrame << "); last seen "
                                 << (lastSeen ? std::to_string(lastSeen->x) + ", " + std::to_string(lastSeen->y)
                                              : std::string("nowhere"));

        // Escape: the quit menu (its Exit button at 300..500 x 385..421 of the layout), Exit, then
        // Yes in the question box (230..330 x 340..370): the score screen's backdrop (24, 40, 72).
        const auto [exitX, exitY] = at(400, 403);
        const auto [exitFillX, exitFillY] = at(320, 403);
        bool quitMenu = false;
        for (int tries = 0; tries < 5 && !quitMenu && !ended; ++tries) {
            user.pressKey(XK_Escape);
            quitMenu = user.waitForColour(exitFillX, exitFillY, 60, 90, 150, 10);
        }
        ASSERT_TRUE(quitMenu) << "Escape did not open the quit menu";
        saveCapture("SampleMapFrameQuitMenu", user.capture());

        // Save/Load (300..500 x 285..321) opens the save popup over the menu, its new-save row
        // selected: Save (126..256 x 438..472) asks for a description in a panel of the popup (its
        // confirm button at 240..390 x 286..318), prefilled with the map's name, which the typed
        // letters follow; the confirm writes the game state's first numbered save.
        const auto [saveLoadX, saveLoadY] = at(400, 303);
        const auto [saveFillX, saveFillY] = at(135, 455);
        ASSERT_TRUE(user.clickUntil(saveLoadX, saveLoadY, saveFillX, saveFillY, 60, 90, 150, 10, 3))
            << "Save/Load did not open the save popup";
        saveCapture("SampleMapFrameSavePopup", user.capture());
        const auto [saveX, saveY] = at(191, 455);
        const auto [confirmX, confirmY] = at(315, 302);
        const auto [confirmFillX, confirmFillY] = at(250, 302);
        ASSERT_TRUE(user.clickUntil(saveX, saveY, confirmFillX, confirmFillY, 60, 90, 150, 10, 3))
            << "Save did not ask for a description";
        for (const KeySym key : {XK_k, XK_e, XK_p, XK_t})
            user.pressKey(key);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        saveCapture("SampleMapFrameSaveDescription", user.capture());
        user.click(confirmX, confirmY);
        const std::string saveFile = run.folder.path("home/Documents/Orvane/Tidecrest/Save/00000000.sav");
        for (int tries = 0; tries < 100 && !std::filesystem::exists(saveFile) && !ended; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(std::filesystem::exists(saveFile)) << "no save file written";
        const std::string saved = Tests::readFileText(saveFile);
        EXPECT_NE(saved.find(std::string("k\0e\0p\0t\0", 8)), std::string::npos)
            << "the typed description is not saved";
        std::cout << "save written: " << saveFile << " (" << saved.size() << " bytes)" << std::endl;
        // The popup closed; the quit menu under it takes the pointer again. The quit menu holds the
        // skirmish: the save is of the last frame played.
        EXPECT_TRUE(user.waitForColour(exitFillX, exitFillY, 60, 90, 150, 10)) << "the quit menu is gone";
        const std::map<unsigned, std::string> beforeSave = gameCRCs(Tests::readFileText(run.folder.path("diag.txt")));
        ASSERT_FALSE(beforeSave.empty()) << "no CRC logged before the save";
        const unsigned savedFrame = beforeSave.rbegin()->first;
        // Escape closes the quit menu and the saved game plays on for 300 frames without an order: its
        // continuation, which the loaded game must repeat.
        bool playsOn = false;
        for (int tries = 0; tries < 5 && !playsOn && !ended; ++tries) {
            user.pressKey(XK_Escape);
            playsOn = waitForFrames(60, [&](const LoggedFrame& f) { return f.frame > savedFrame + 2; }).has_value();
        }
        ASSERT_TRUE(playsOn) << "Escape did not return to the saved game (saved at frame " << savedFrame << ")";
        user.move(restX, restY);
        ASSERT_TRUE(waitForFrames(600, [&](const LoggedFrame& f) { return f.frame > savedFrame + 300; }))
            << "the saved game did not play on 300 frames";
        quitMenu = false;
        for (int tries = 0; tries < 5 && !quitMenu && !ended; ++tries) {
            user.pressKey(XK_Escape);
            quitMenu = user.waitForColour(exitFillX, exitFillY, 60, 90, 150, 10);
        }
        ASSERT_TRUE(quitMenu) << "Escape did not open the quit menu again";
        const auto [yesX, yesY] = at(280, 355);
        // (The probe stands on the score screen's backdrop, beside the quit menu and the box.)
        const auto [scoreX, scoreY] = at(100, 300);
        bool score = false;
        for (int tries = 0; tries < 5 && !score && !ended; ++tries) {
            user.click(exitX, exitY);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            user.click(yesX, yesY);
            score = user.waitForColour(scoreX, scoreY, 24, 40, 72, 20);
        }
        ASSERT_TRUE(score) << "quitting did not show the score screen";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        saveCapture("SampleMapFrameScoreScreen", user.capture());
        // The score screen's Ok (30..180 x 540..575) returns to the skirmish setup screen, whose
        // Back (20..200 x 550..585) leads to the main menu; the single-player menu's Back in its
        // last row, and the main menu's Exit below it, end the program.
        const auto [okX, okY] = at(105, 557);
        const auto [startEdgeX, startEdgeY] = at(770, 567); // beside the score screen's buttons
        EXPECT_TRUE(user.clickUntil(okX, okY, startEdgeX, startEdgeY, 60, 90, 150, 15, 4))
            << "the score screen's Ok did not return to the skirmish setup";
        const auto [backX, backY] = at(110, 567);
        EXPECT_TRUE(user.clickUntil(backX, backY, singleX, singleY, 60, 90, 150, 15, 4))
            << "the setup's Back did not return to the main menu";
        // Load/Replay (the default menu's third row; its border MapBorder3 at 550..790 x 300..306)
        // and Load Game (the second row): the full-screen list of the saves, the new save selected
        // and its Load button (264..394 x 438..472) enabled. Load plays it on.
        const auto [border3X, border3Y] = at(670, 303);
        EXPECT_TRUE(user.clickUntil(leftRow(2).first, leftRow(2).second, border3X, border3Y, 167, 134, 94, 15, 4))
            << "Load/Replay did not open its buttons";
        const auto [loadFillX, loadFillY] = at(272, 455);
        user.waitForStill(10); // the Load/Replay buttons' transition plays out first
        const bool listed =
            user.clickUntil(leftRow(1).first, leftRow(1).second, loadFillX, loadFillY, 60, 90, 150, 15, 4);
        saveCapture("SampleMapFrameSaveList", user.capture());
        ASSERT_TRUE(listed) << "Load Game did not show the saves\n" << run.engineLog();
        firstGameLog = Tests::readFileText(run.folder.path("diag.txt"));
        const unsigned beforeLoad = diag().frame;
        const auto [loadX, loadY] = at(329, 455);
        user.click(loadX, loadY);
        user.move(restX, restY);
        for (int tries = 0;
             tries < 300 && run.engineLog().find("save/load: 00000000.sav loaded") == std::string::npos && !ended;
             ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_NE(run.engineLog().find("save/load: 00000000.sav loaded"), std::string::npos) << run.engineLog();
        // The loaded game's CRC lines: those the log gained after the first game's.
        const auto loadedCRCs = [&] {
            const std::string log = Tests::readFileText(run.folder.path("diag.txt"));
            return gameCRCs(log.starts_with(firstGameLog) ? log.substr(firstGameLog.size()) : log);
        };
        const std::optional<LoggedFrame> resumed = waitForFrames(600, [&](const LoggedFrame&) {
            const std::map<unsigned, std::string> crcs = loadedCRCs();
            return !crcs.empty() && crcs.rbegin()->first > savedFrame + 300;
        });
        if (!resumed) {
            const std::map<unsigned, std::string> crcs = loadedCRCs();
            const std::string log = run.engineLog();
            user.closeWindow(); // the program ends now, not at its time-out
            FAIL() << "the loaded game did not play 300 frames (saved at frame " << savedFrame
                   << "); its CRC lines: " << crcs.size()
                   << (crcs.empty() ? std::string()
                                    : ", frames " + std::to_string(crcs.begin()->first) + " to " +
                                          std::to_string(crcs.rbegin()->first))
                   << "; the last logged frame " << logged.last().frame << "; the engine log ends:\n"
                   << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        }
        std::cout << "the loaded game plays on: frame " << resumed->frame << " (saved at frame " << savedFrame
                  << ", the last logged before the load: " << beforeLoad << ")" << std::endl;
        saveCapture("SampleMapFrameLoadedGame", user.capture());
        // Its first 300 frames are the saved game's continuation, CRC for CRC.
        {
            const std::map<unsigned, std::string> loaded = loadedCRCs();
            const std::map<unsigned, std::string> continued = gameCRCs(firstGameLog);
            int same = 0;
            unsigned firstOther = 0;
            for (unsigned frame = savedFrame + 1; frame <= savedFrame + 300; ++frame) {
                const auto was = continued.find(frame);
                const auto is = loaded.find(frame);
                ASSERT_NE(was, continued.end()) << "no CRC of frame " << frame << " in the saved game's continuation";
                ASSERT_NE(is, loaded.end()) << "no CRC of frame " << frame << " in the loaded game";
                same += was->second == is->second ? 1 : 0;
                if (firstOther == 0 && was->second != is->second)
                    firstOther = frame;
            }
            EXPECT_EQ(same, 300) << "the first frame that differs from the saved game's continuation: " << firstOther;
            std::cout << "CRCs of the loaded game equal to the saved game's continuation: " << same << " of 300 frames"
                      << std::endl;
        }
        // Escape, Exit and Yes end it; the score screen's Ok returns to the shell.
        bool loadedQuit = false;
        for (int tries = 0; tries < 5 && !loadedQuit && !ended; ++tries) {
            user.pressKey(XK_Escape);
            loadedQuit = user.waitForColour(exitFillX, exitFillY, 60, 90, 150, 10);
        }
        ASSERT_TRUE(loadedQuit) << "Escape did not open the quit menu of the loaded game";
        bool loadedScore = false;
        for (int tries = 0; tries < 5 && !loadedScore && !ended; ++tries) {
            user.click(exitX, exitY);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            user.click(yesX, yesY);
            loadedScore = user.waitForColour(scoreX, scoreY, 24, 40, 72, 20);
        }
        ASSERT_TRUE(loadedScore) << "quitting the loaded game did not show the score screen";
        saveCapture("SampleMapFrameLoadedScoreScreen", user.capture());
        // The score screen's Ok returns to the list of saves, whose Back (540..674 x 438..472)
        // returns to the main menu; its Load/Replay buttons' Back (the third row) to the default
        // menu, whose Exit is in the last row.
        const auto [listBackX, listBackY] = at(607, 455);
        EXPECT_TRUE(user.clickUntil(okX, okY, loadFillX, loadFillY, 60, 90, 150, 15, 4))
            << "the score screen's Ok did not return to the list of saves";
        saveCapture("SampleMapFrameSaveListAgain", user.capture());
        const auto [lastRowFillX, lastRowFillY] = std::pair{leftRow(6).first - 80, leftRow(6).second};
        EXPECT_TRUE(user.clickUntil(listBackX, listBackY, singleX, singleY, 60, 90, 150, 15, 4))
            << "the list's Back did not return to the main menu";
        if (!user.waitForColour(lastRowFillX, lastRowFillY, 60, 90, 150, 5)) {
            EXPECT_TRUE(
                user.clickUntil(leftRow(2).first, leftRow(2).second, lastRowFillX, lastRowFillY, 60, 90, 150, 15, 4))
                << "the Load/Replay buttons' Back did not return to the default menu";
        }
        for (int tries = 0; tries < 60 && !ended; ++tries) {
            user.click(leftRow(6).first, leftRow(6).second);
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
    }
    program.join();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output << crashReports(run.folder.path("home/Documents/Orvane/Tidecrest"));
    const std::string log = run.engineLog();
    EXPECT_NE(log.find("display: device, 640 x 480"), std::string::npos) << log;
    EXPECT_NE(log.find("a game on maps\\duel\\duel.map starts"), std::string::npos) << log;
    // The game is built behind the multiplayer load screen.
    EXPECT_NE(log.find("load screen: Menus/MultiplayerLoadScreen.wnd"), std::string::npos) << log;
    EXPECT_NE(log.find("human local"), std::string::npos) << log;
    EXPECT_NE(log.find("' computer"), std::string::npos) << log;
    const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
    EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;

    // The same game without a display: the recorded replay played back headless.
    std::vector<std::filesystem::path> replays;
    if (std::filesystem::is_directory(run.folder.path("replays")))
        for (const auto& entry : std::filesystem::directory_iterator(run.folder.path("replays")))
            replays.push_back(entry.path());
    ASSERT_EQ(replays.size(), 1u) << "one replay recorded";
    Tests::ChildRun headless = run.command(false, MENU_WIDTH, MENU_HEIGHT);
    headless.arguments.insert(headless.arguments.end(), {"-fixedTimeStep", "-runner", "-replay", replays[0].string(),
                                                         "-crcLog", "headless.txt", "-crcLogInterval", "1"});
    headless.outputFile = run.folder.path("headless-output.txt");
    const Tests::ChildResult playback = Tests::runChild(headless);
    ASSERT_FALSE(playback.timedOut);
    EXPECT_EQ(playback.exitCode, 0) << playback.output;
    const std::map<unsigned, std::string> windowed = gameCRCs(firstGameLog);
    const std::map<unsigned, std::string> replayed = gameCRCs(Tests::readFileText(run.folder.path("headless.txt")));
    int equal = 0;
    unsigned firstDifference = 0;
    for (unsigned frame = 1; frame <= 300; ++frame) {
        const auto seen = windowed.find(frame);
        const auto again = replayed.find(frame);
        ASSERT_NE(seen, windowed.end()) << "no CRC of frame " << frame << " in the windowed run";
        ASSERT_NE(again, replayed.end()) << "no CRC of frame " << frame << " in the headless playback";
        equal += seen->second == again->second ? 1 : 0;
        if (firstDifference == 0 && seen->second != again->second) {
            firstDifference = frame;
            std::cout << "frame " << frame << ": CRC " << seen->second << " with a display, " << again->second
                      << " without" << std::endl;
        }
    }
    EXPECT_EQ(equal, 300) << "the first frame that differs: " << firstDifference;
    std::cout << "CRCs equal with and without a display: " << equal << " of 300 frames" << std::endl;
}

// The skirmish of the replay fixture (two order bots moving their units on the ridge lake map),
// recorded headless, played back for 300 frames on the device display: every frame's CRC is the
// recording's. What the display draws never reaches the logic.
TEST(DeviceClientCrcGpuTest, ADeviceDisplayPlaybackComputesTheHeadlessCRCs)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    std::filesystem::copy_file(ORVANE_REPLAY_FIXTURES "/RidgeLakeSkirmish.rep", run.folder.path("fixture.rep"));
    Tests::ChildRun child = run.command(true, WIDTH, HEIGHT);
    child.arguments.insert(child.arguments.end(), {"-replay", run.folder.path("fixture.rep"), "-fixedTimeStep",
                                                   "-quitAfter", "300", "-crcLog", "pb.txt", "-crcLogInterval", "1"});
    const Tests::ChildResult result = Tests::runChild(child);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = run.engineLog();
    EXPECT_NE(log.find("display: device, 320 x 240"), std::string::npos) << log;
    EXPECT_EQ(log.find("DESYNC"), std::string::npos) << log;

    const std::map<uint32_t, std::string> recorded =
        Tests::crcLogLines(ORVANE_REPLAY_FIXTURES "/RidgeLakeSkirmish.crc.txt");
    const std::map<uint32_t, std::string> played = Tests::crcLogLines(run.folder.path("pb.txt"));
    int compared = 0;
    for (const auto& [frame, crc] : played) {
        const auto at = recorded.find(frame);
        ASSERT_NE(at, recorded.end()) << "frame " << frame << " is not in the recording";
        ASSERT_EQ(crc, at->second) << "first differing frame " << frame;
        ++compared;
    }
    std::cout << compared << " frames with the recording's CRC" << std::endl;
    EXPECT_GE(compared, 290);
    const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
    EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
}

TEST(SampleMapFrame, WithoutADisplayTheSameRunIsHeadless)
{
    WindowedRun run;
    const Tests::ChildResult result = run.run(false);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(run.engineLog().find("display: headless, 320 x 240"), std::string::npos) << run.engineLog();
    EXPECT_FALSE(std::filesystem::exists(run.folder.path("shots/shot_000040.bmp")));
}

} // namespace
