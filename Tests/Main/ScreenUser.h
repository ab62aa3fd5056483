#pragma once
// The windowed program as a person meets it, for the tests that play it: a run folder like
// scripts/run.sh makes (the program, its shader compiler and shaders, the sample data linked in, a
// home, caches and the validation layer's log of its own), and a person at the test's display who
// finds the program's window, reads its pixels and moves and clicks the pointer and presses keys
// through the X server's test extension.

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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
        folder.makeFolder("cache");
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
                             // The driver compiles every shader afresh, as on a machine that never ran
                             // the program: its shader cache lives in the test's folder.
                             {"XDG_CACHE_HOME", folder.path("cache")},
                             {"MESA_SHADER_CACHE_DIR", folder.path("cache/mesa")},
                             {"MESA_SHADER_CACHE_DISABLE", std::nullopt},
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
    Tests::ChildResult run(bool withDisplay, bool map = true, int shotFrame = 40, int width = WIDTH,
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

    // Waits (up to `seconds`) for a shown top-level window of that size (other than `skip`) and
    // notes where it sits.
    bool findWindow(int width, int height, int seconds, unsigned long skip = 0)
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
                        attributes.height == height && children[i] != skip) {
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

    // The main menu shows its buttons once the pointer moved more than 20 pixels over it: the
    // pointer goes to and fro (a move the program read before its menu was up reveals nothing)
    // until the pixel at (x, y) shows the button fill, for up to `seconds`.
    bool revealMenu(int x, int y, int seconds) const
    {
        for (int moves = 0; moves < seconds / 2; ++moves) {
            move(moves % 2 == 0 ? 600 : 560, moves % 2 == 0 ? 400 : 300);
            if (waitForColour(x, y, 60, 90, 150, 2))
                return true;
        }
        return false;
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
    // A click of the left (1) or right (3) button.
    void click(int x, int y, unsigned int button = 1) const
    {
        move(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XFlush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XFlush(m_display);
    }
    // The left button held down at (x, y), moved, and let go.
    void press(int x, int y) const
    {
        move(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XFlush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    void release() const
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }
    // A key held down (`down`) or let go.
    void holdKey(KeySym key, bool down) const
    {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), down ? True : False, CurrentTime);
        XFlush(m_display);
    }
    void pressKey(KeySym key) const
    {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XFlush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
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
    unsigned long window() const { return m_window; }
    // Puts the window above the others (several programs share the display) and gives it the
    // keyboard, so that its pixels are read and the pointer and keys reach it.
    void raise() const
    {
        XRaiseWindow(m_display, m_window);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

// The program run on a thread of its own while the test plays it; however the test leaves, it
// waits for the program (which the child's time-out ends at the latest).
class ProgramThread {
public:
    explicit ProgramThread(const Tests::ChildRun& command)
        : m_thread([this, command] {
              m_result = Tests::runChild(command);
              m_ended = true;
          })
    {
    }
    ~ProgramThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    bool ended() const { return m_ended; }
    const Tests::ChildResult& join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_result;
    }

private:
    Tests::ChildResult m_result;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

inline void saveCapture(const char* name, const std::vector<uint8_t>& pixels)
{
    std::cout << "capture: "
              << std::filesystem::absolute(Tests::Save_Shot(name, pixels, MENU_WIDTH, MENU_HEIGHT)).string()
              << std::endl;
}

} // namespace
