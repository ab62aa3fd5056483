// The program on the sample map with its window on the test's virtual X server: the render device
// starts on Mesa's CPU renderer (pinned), the validation layer switched on through the environment
// logs to a file the test reads, and the capture of client frame 20 is checked and saved as PNG.
// Without a map the program opens on the main menu, which a test also plays with the pointer.
// Without a display the same command runs on the headless display.

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr int MENU_WIDTH = 640;
constexpr int MENU_HEIGHT = 480;

// A run folder like scripts/run.sh makes: the program, its shader compiler and shaders, and the
// sample data linked in.
class WindowedRun {
public:
    WindowedRun()
    {
        const std::filesystem::path built(ORVANE_TC_PROGRAM);
        std::filesystem::copy_file(built, folder.path("OrvaneTC"));
        for (const char* entry : {"liborvane_hlsl.so", "shaders"})
            std::filesystem::create_symlink(built.parent_path() / entry, folder.path(entry));
        for (const char* entry : {"Data", "Maps", "Window", "Art", "langdata.dat"})
            std::filesystem::create_symlink(std::filesystem::path(ORVANE_SAMPLE_DATA) / entry, folder.path(entry));
        // The sample texts and the program's own textures the build wrote (water).
        folder.makeFolder("ProjectData");
        std::filesystem::create_symlink(std::filesystem::path(ORVANE_SAMPLE_DATA) / "ProjectData" / "Text",
                                        folder.path("ProjectData/Text"));
        std::filesystem::create_symlink(built.parent_path() / "ProjectData" / "Textures", folder.path("ProjectData/Textures"));
        folder.makeFolder("home");
        folder.makeFolder("run");
        std::ofstream(folder.path("vk_layer_settings.txt"))
            << "khronos_validation.report_flags = error,warn\n"
               "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
               "khronos_validation.log_filename = "
            << folder.path("layer.txt") << "\n";
    }

    // The program on a window of that size on the test's display (or, without `withDisplay`, on the
    // dummy video driver), the validation layer logging to layer.txt.
    Tests::ChildRun command(bool withDisplay, int width, int height) const
    {
        Tests::ChildRun child;
        child.program = folder.path("OrvaneTC");
        child.arguments = {"-win", "-xres", std::to_string(width), "-yres", std::to_string(height), "-vulkan"};
        child.environment = {{"HOME", folder.path("home")},
                             {"XDG_RUNTIME_DIR", folder.path("run")},
                             {"XDG_CONFIG_HOME", folder.path("home/.config")},
                             {"SDL_AUDIODRIVER", "dummy"},
                             {"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"},
                             {"VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation"},
                             {"VK_LAYER_SETTINGS_PATH", folder.path("vk_layer_settings.txt")},
                             {"WAYLAND_DISPLAY", std::nullopt}};
        if (!withDisplay) {
            child.environment["DISPLAY"] = std::nullopt;
            child.environment["SDL_VIDEODRIVER"] = "dummy";
        }
        child.outputFile = folder.path("output.txt");
        child.timeoutSeconds = 300;
        return child;
    }

    // A fixed-step run that captures client frame `shotFrame` and quits ten frames later; with `map`
    // false the program starts on its main menu.
    Tests::ChildResult run(bool withDisplay, bool map = true, int shotFrame = 20, int width = WIDTH,
                           int height = HEIGHT)
    {
        Tests::ChildRun child = command(withDisplay, width, height);
        if (map)
            child.arguments.insert(child.arguments.end(), {"-karte", "Maps\\RidgeLake\\RidgeLake.map"});
        const std::string shot = std::to_string(shotFrame);
        const std::string quit = std::to_string(shotFrame + 10);
        child.arguments.insert(child.arguments.end(), {"-fixedTimeStep", "-shotAfter", shot, "-shotDir", "shots",
                                                       "-quitAfter", quit, "-crcLog", "diag.txt"});
        return Tests::runChild(child);
    }
    std::string engineLog() const { return Tests::readFileText(folder.path("home/Documents/Orvane/Tidecrest/EngineLog.txt")); }

    Tests::TempFolder folder;
};

// The BMP's pixels as B, G, R, A, top row first; empty when it is not a 24-bit picture of the size.
std::vector<uint8_t> bmpPixels(const std::string& bytes, int width = WIDTH, int height = HEIGHT)
{
    constexpr std::size_t HEADER = 54;
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (bytes.size() != HEADER + row * static_cast<std::size_t>(height))
        return {};
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t from =
                HEADER + static_cast<std::size_t>(height - 1 - y) * row + static_cast<std::size_t>(x) * 3;
            uint8_t* to = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            to[0] = static_cast<uint8_t>(bytes[from]);
            to[1] = static_cast<uint8_t>(bytes[from + 1]);
            to[2] = static_cast<uint8_t>(bytes[from + 2]);
            to[3] = 255;
        }
    return pixels;
}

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
    EXPECT_NE(diag.find("SHOT frame 20 actual 20 clock "), std::string::npos) << diag;
    EXPECT_NE(diag.find(" shots\\shot_000020.bmp\n"), std::string::npos) << diag;

    const std::string capture = Tests::readFileText(run.folder.path("shots/shot_000020.bmp"));
    EXPECT_EQ(capture.size(), 230454u);
    const std::vector<uint8_t> pixels = bmpPixels(capture);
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
        bmpPixels(Tests::readFileText(run.folder.path("shots/shot_000060.bmp")), MENU_WIDTH, MENU_HEIGHT);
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

// A person at the test's display: finds the program's window, reads its pixels and moves and
// clicks the pointer through the XTest extension, as the X server's own input would.
class ScreenUser {
public:
    ScreenUser() : m_display(XOpenDisplay(nullptr)) {}
    ~ScreenUser()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    ScreenUser(const ScreenUser&) = delete;
    ScreenUser& operator=(const ScreenUser&) = delete;

    bool connected() const { return m_display != nullptr; }

    // Waits (up to `seconds`) for a shown top-level window of that size and notes where it sits.
    bool findWindow(int width, int height, int seconds)
    {
        for (int tries = 0; tries < seconds * 5; ++tries) {
            ::Window root = DefaultRootWindow(m_display);
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(m_display, root, &root, &parent, &children, &count) != 0) {
                for (unsigned int i = 0; i < count && !m_found; ++i) {
                    XWindowAttributes attributes{};
                    if (XGetWindowAttributes(m_display, children[i], &attributes) != 0 &&
                        attributes.map_state == IsViewable && attributes.width == width &&
                        attributes.height == height) {
                        ::Window child = 0;
                        XTranslateCoordinates(m_display, children[i], root, 0, 0, &m_left, &m_top, &child);
                        m_window = children[i];
                        m_width = width;
                        m_height = height;
                        m_found = true;
                    }
                }
                if (children != nullptr)
                    XFree(children);
            }
            if (m_found)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    // The window's pixels as B, G, R, A, top row first.
    std::vector<uint8_t> capture() const
    {
        std::vector<uint8_t> pixels(static_cast<std::size_t>(m_width) * m_height * 4);
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), m_left, m_top,
                                  static_cast<unsigned int>(m_width), static_cast<unsigned int>(m_height), AllPlanes,
                                  ZPixmap);
        if (image == nullptr)
            return {};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* to = &pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
                to[0] = static_cast<uint8_t>(pixel & 0xFF);
                to[1] = static_cast<uint8_t>((pixel >> 8) & 0xFF);
                to[2] = static_cast<uint8_t>((pixel >> 16) & 0xFF);
                to[3] = 255;
            }
        XDestroyImage(image);
        return pixels;
    }

    // Waits (up to `seconds`) until the window's pixel at (x, y) is within 12 levels of r, g, b.
    bool waitForColour(int x, int y, int r, int g, int b, int seconds) const
    {
        for (int tries = 0; tries < seconds * 5; ++tries) {
            const std::vector<uint8_t> pixels = capture();
            if (!pixels.empty()) {
                const Tests::ShotColour c = Tests::Shot_Pixel(pixels, m_width, m_height, x, y);
                if (std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    // Clicks at (x, y) until the pixel at (atX, atY) shows the colour, waiting `seconds` after each
    // click (the menu takes no button while a transition plays); at most `clicks` times.
    bool clickUntil(int x, int y, int atX, int atY, int r, int g, int b, int seconds = 4, int clicks = 8) const
    {
        for (int i = 0; i < clicks; ++i) {
            click(x, y);
            if (waitForColour(atX, atY, r, g, b, seconds))
                return true;
        }
        return false;
    }

    void move(int x, int y) const
    {
        XTestFakeMotionEvent(m_display, -1, m_left + x, m_top + y, CurrentTime);
        XFlush(m_display);
    }
    void click(int x, int y) const
    {
        move(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XFlush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    // The number of the window's pixels within 12 levels of r, g, b.
    std::size_t countColour(const std::vector<uint8_t>& pixels, int r, int g, int b) const
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            count += std::abs(pixels[i + 2] - r) <= 12 && std::abs(pixels[i + 1] - g) <= 12 && std::abs(pixels[i] - b) <= 12;
        return count;
    }
    // Asks the window to close, as its close button would (the window system's delete message).
    void closeWindow() const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, m_window, False, NoEventMask, &event);
        XFlush(m_display);
    }

private:
    Display* m_display;
    ::Window m_window = 0;
    bool m_found = false;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
};

// The main menu played with the pointer: moving it shows the menu, Single Player opens the
// single-player buttons, a campaign opens the difficulty buttons beside them, the Back buttons
// return, and Exit ends the program. The sample layout is made for 800 x 600 and drawn at 640 x
// 480: a button of its left column spans x 40..250 and y 150 + 44 r .. + 34 for row r, the
// difficulty column x 290..500, and the single-player menu's border y 130..136 at x 230..540.
TEST(SampleMapFrame, TheMainMenuIsPlayedWithThePointer)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    Tests::ChildRun command = run.command(true, MENU_WIDTH, MENU_HEIGHT);
    command.timeoutSeconds = 420;
    Tests::ChildResult result;
    std::atomic<bool> ended{false};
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
        // The menu waits for the pointer to move more than 20 pixels.
        user.move(600, 400);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        user.move(560, 300);
        const auto [singleX, singleY] = fillBeside(leftRow(0));
        ASSERT_TRUE(user.waitForColour(singleX, singleY, 60, 90, 150, 60)) << "the default menu never showed";

        // Single Player shows the single-player menu's border at once.
        const auto [borderX, borderY] = at(385, 133);
        ASSERT_TRUE(user.clickUntil(leftRow(0).first, leftRow(0).second, borderX, borderY, 167, 134, 94, 15, 4))
            << "Single Player did nothing";
        // USA Campaign: the difficulty buttons come, the single-player ones go (a click that comes
        // too early finds no button there once they are gone).
        const auto [easyX, easyY] = fillBeside(secondRow(0));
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
    const std::string layer = Tests::readFileText(run.folder.path("layer.txt"));
    EXPECT_EQ(layer.find("Validation Error"), std::string::npos) << layer;
}

// A skirmish started from the main menu with the pointer: Single Player, Skirmish, then Start with
// the screen's defaults (the sample map Duel, one computer opponent). The window then shows the
// player's workshop, a box of its footprint drawn self-lit in 176, 136, 80, on the map's lit meadow,
// after the multiplayer load screen; closing the window ends the program. Drawn at 640 x 480 (the
// 800 x 600 layout scaled by 0.8).
TEST(SampleMapFrame, ASkirmishIsStartedFromTheMainMenu)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on the test's virtual X server (xvfb-run -a)";
    WindowedRun run;
    Tests::ChildRun command = run.command(true, MENU_WIDTH, MENU_HEIGHT);
    command.timeoutSeconds = 480;
    Tests::ChildResult result;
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
    {
        ScreenUser user;
        ASSERT_TRUE(user.connected());
        ASSERT_TRUE(user.findWindow(MENU_WIDTH, MENU_HEIGHT, 120)) << "no 640 x 480 window appeared";
        user.move(600, 400);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        user.move(560, 300);
        const auto [singleX, singleY] = std::pair{leftRow(0).first - 80, leftRow(0).second};
        ASSERT_TRUE(user.waitForColour(singleX, singleY, 60, 90, 150, 60)) << "the default menu never showed";
        const auto [borderX, borderY] = at(385, 133);
        ASSERT_TRUE(user.clickUntil(leftRow(0).first, leftRow(0).second, borderX, borderY, 167, 134, 94, 15, 4))
            << "Single Player did nothing";
        // Skirmish (the single-player menu's sixth row) opens the setup screen: its Start button.
        const auto [startX, startY] = at(690, 567);
        const auto [startFillX, startFillY] = at(610, 567);
        ASSERT_TRUE(user.clickUntil(leftRow(5).first, leftRow(5).second, startFillX, startFillY, 60, 90, 150, 15, 6))
            << "Skirmish did not open the setup screen";
        const std::vector<uint8_t> setup = user.capture();
        std::cout << "capture: "
                  << std::filesystem::absolute(Tests::Save_Shot("SampleMapFrameSkirmishSetup", setup, MENU_WIDTH, MENU_HEIGHT)).string()
                  << std::endl;
        // Start: the game's first frames show the workshop.
        std::vector<uint8_t> game;
        std::size_t workshop = 0;
        user.click(startX, startY);
        for (int tries = 0; tries < 600 && workshop < 400 && !ended; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            game = user.capture();
            workshop = user.countColour(game, 176, 136, 80);
        }
        EXPECT_GE(workshop, 400u) << "no workshop drawn";
        // The meadow round the base, lit by the map's afternoon light (black without its texture
        // class or its lights).
        const std::size_t meadow = user.countColour(game, 36, 62, 28);
        EXPECT_GE(meadow, 5000u) << "no lit meadow drawn";
        std::cout << "workshop pixels: " << workshop << ", meadow pixels: " << meadow << std::endl;
        std::cout << "capture: "
                  << std::filesystem::absolute(Tests::Save_Shot("SampleMapFrameSkirmish", game, MENU_WIDTH, MENU_HEIGHT)).string()
                  << std::endl;
        for (int tries = 0; tries < 30 && !ended; ++tries) {
            user.closeWindow();
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
    }
    program.join();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string log = run.engineLog();
    EXPECT_NE(log.find("display: device, 640 x 480"), std::string::npos) << log;
    EXPECT_NE(log.find("a game on maps\\duel\\duel.map starts"), std::string::npos) << log;
    // The game is built behind the multiplayer load screen.
    EXPECT_NE(log.find("load screen: Menus/MultiplayerLoadScreen.wnd"), std::string::npos) << log;
    EXPECT_NE(log.find("human local"), std::string::npos) << log;
    EXPECT_NE(log.find("' computer"), std::string::npos) << log;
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
    EXPECT_FALSE(std::filesystem::exists(run.folder.path("shots/shot_000020.bmp")));
}

} // namespace
