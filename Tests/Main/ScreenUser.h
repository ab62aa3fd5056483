#pragma once
// The windowed program as a person meets it, for the tests that play it: a run folder like
// scripts/run.sh makes (the program, its shader compiler and shaders, the sample data linked in, a
// home, caches and the validation layer's log of its own), and a person at the test's display who
// finds the program's window, reads its pixels and moves and clicks the pointer and presses keys
// through the X server's test extension; the game the person plays, read through the program's
// diagnostic log.

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/ShotCheck.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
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
        std::filesystem::create_symlink(built.parent_path() / "ProjectData" / "Textures",
                                        folder.path("ProjectData/Textures"));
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
    std::string engineLog() const
    {
        return Tests::readFileText(folder.path("home/Documents/Orvane/Tidecrest/EngineLog.txt"));
    }

    // A test that failed leaves its run folder (the logs, the saves, the replays) without the program's copy.
    ~WindowedRun()
    {
        if (!::testing::Test::HasFailure())
            return;
        std::error_code ignored;
        std::filesystem::remove(folder.path("OrvaneTC"), ignored);
        folder.keep();
        std::cout << "the failed run's folder is kept: " << folder.path() << std::endl;
    }
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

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
        XImage* image =
            XGetImage(m_display, DefaultRootWindow(m_display), m_left, m_top, static_cast<unsigned int>(m_width),
                      static_cast<unsigned int>(m_height), AllPlanes, ZPixmap);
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

    // Waits (up to `seconds`) until the window's picture stays the same over three captures 200 ms
    // apart: a menu's transition has played out (the menu takes no button while one plays, and a
    // click given then would only be repeated after its wait). False when it kept changing.
    bool waitForStill(int seconds) const
    {
        std::vector<uint8_t> last = capture();
        int same = 0;
        for (int tries = 0; tries < seconds * 5 && same < 3; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::vector<uint8_t> now = capture();
            same = !now.empty() && now == last ? same + 1 : 0;
            last = std::move(now);
        }
        return same >= 3;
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
            count +=
                std::abs(pixels[i + 2] - r) <= 12 && std::abs(pixels[i + 1] - g) <= 12 && std::abs(pixels[i] - b) <= 12;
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

    // A walk that failed ends the program as it leaves (the window's close), not at its time-out.
    struct ClosesOnFailure {
        const ScreenUser& user;
        const std::atomic<bool>& ended;
        ~ClosesOnFailure()
        {
            if (::testing::Test::HasFailure() && !ended)
                user.closeWindow();
        }
    };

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
    {}
    ~ProgramThread()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    ProgramThread(const ProgramThread&) = delete;
    ProgramThread& operator=(const ProgramThread&) = delete;

    bool ended() const { return m_ended; }
    const std::atomic<bool>& endedFlag() const { return m_ended; }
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

// What the in-game interface writes into the diagnostic log each logged frame: one OBJECT line per
// object of the local player, then the POINTER line, which ends the frame's block.
struct LoggedObject {
    unsigned id = 0;
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    float facing = 0.0f; // degrees from the world's x axis
    int screenX = 0;
    int screenY = 0;
    bool selected = false;
};
struct LoggedFrame {
    unsigned frame = 0;
    std::vector<LoggedObject> objects;
    int pointerX = -1;
    int pointerY = -1;
    float groundX = 0.0f;
    float groundY = 0.0f;
};

// The last whole block of the log, or the block of frame `wanted`; frame 0 and no objects when
// there is none.
inline LoggedFrame loggedFrame(const std::string& diag, std::optional<unsigned> wanted = std::nullopt)
{
    LoggedFrame last;
    std::vector<LoggedObject> objects;
    std::istringstream lines(diag);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        std::string screen;
        unsigned frame = 0;
        words >> kind >> frame;
        if (kind == "OBJECT") {
            LoggedObject object;
            float z = 0.0f;
            std::string facing;
            std::string place;
            words >> object.id >> object.name >> object.x >> object.y >> z >> facing >> object.facing >> screen >>
                object.screenX >> object.screenY >> place;
            object.selected = line.ends_with(" selected");
            objects.push_back(object);
        } else if (kind == "POINTER") {
            LoggedFrame block;
            std::string ground;
            float z = 0.0f;
            words >> screen >> block.pointerX >> block.pointerY >> ground >> block.groundX >> block.groundY >> z;
            if (words && (!wanted || *wanted == frame)) {
                block.frame = frame;
                block.objects = std::move(objects);
                last = std::move(block);
            }
            objects.clear();
        }
    }
    return last;
}

// A copy, so that the object outlives a frame read for the look-up only.
inline std::optional<LoggedObject> findObject(const LoggedFrame& frame, unsigned id)
{
    for (const LoggedObject& object : frame.objects)
        if (object.id == id)
            return object;
    return std::nullopt;
}

// A game a walk plays, seen through the program's diagnostic log (written each logic frame with
// -crcLogInterval 1): its waits count the game's own frames, however slowly a loaded machine draws
// them, and its aims use the view's own answers for the ground under the pointer.
class LoggedGame {
public:
    LoggedGame(std::string diagPath, const std::atomic<bool>& ended) : m_path(std::move(diagPath)), m_ended(ended) {}

    // The log from where the current game's part of it begins.
    std::string text() const
    {
        const std::string all = Tests::readFileText(m_path);
        return all.size() >= m_from ? all.substr(m_from) : all;
    }
    LoggedFrame last() const { return loggedFrame(text()); }
    // What the log holds so far belongs to an earlier game.
    void startNextGame() { m_from = Tests::readFileText(m_path).size(); }

    // Waits (up to `seconds`) for a logged frame that `done` accepts.
    template <typename Done>
    std::optional<LoggedFrame> waitForFrame(int seconds, const Done& done) const
    {
        for (int tries = 0; tries < seconds * 5 && !m_ended; ++tries) {
            const LoggedFrame frame = last();
            if (done(frame))
                return frame;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::nullopt;
    }
    // The logged frame for which `done` holds, or empty once `frames` logic frames past the first
    // one looked at went by without it (no limit by default: `done` holds its own). The wall time only
    // guards a game that stopped: two minutes without a new logged frame.
    template <typename Done>
    std::optional<LoggedFrame> waitForFrames(unsigned frames, const Done& done) const
    {
        return waitForFrames(done, frames);
    }
    template <typename Done>
    std::optional<LoggedFrame> waitForFrames(const Done& done, std::optional<unsigned> frames = std::nullopt) const
    {
        std::optional<unsigned> first;
        unsigned seen = 0;
        for (int still = 0; still < 600 && !m_ended; ++still) {
            const LoggedFrame frame = last();
            if (done(frame))
                return frame;
            if (!first)
                first = frame.frame;
            else if (frames && frame.frame >= *first + *frames)
                return std::nullopt;
            if (frame.frame != seen) {
                seen = frame.frame;
                still = 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::nullopt;
    }

    // The pointer moved to a place of the screen: the first logged frame that has it there.
    std::optional<LoggedFrame> pointAt(const ScreenUser& user, int x, int y) const
    {
        user.move(x, y);
        return waitForFrames(60, [&](const LoggedFrame& f) { return f.pointerX == x && f.pointerY == y; });
    }
    // The place of the screen over the ground at (x, y), from (fromX, fromY) on: Newton steps on
    // the view's own answers (the ground under the pointer and under two places 16 pixels off),
    // inside the game's part of the window (above the command bar). Empty when the pointer is
    // never logged or the ground is not reached within 3 units.
    std::optional<std::pair<int, int>> aimAtGround(const ScreenUser& user, float x, float y, int fromX, int fromY) const
    {
        int screenX = fromX;
        int screenY = fromY;
        for (int step = 0; step < 6; ++step) {
            const std::optional<LoggedFrame> here = pointAt(user, screenX, screenY);
            if (!here)
                return std::nullopt;
            const float dx = x - here->groundX;
            const float dy = y - here->groundY;
            if (std::hypot(dx, dy) < 3.0f)
                return std::pair{screenX, screenY};
            const int sideX = screenX < MENU_WIDTH / 2 ? 16 : -16;
            const int sideY = screenY < 200 ? 16 : -16;
            const std::optional<LoggedFrame> across = pointAt(user, screenX + sideX, screenY);
            const std::optional<LoggedFrame> down = pointAt(user, screenX, screenY + sideY);
            if (!across || !down)
                return std::nullopt;
            const float a = (across->groundX - here->groundX) / static_cast<float>(sideX);
            const float b = (down->groundX - here->groundX) / static_cast<float>(sideY);
            const float c = (across->groundY - here->groundY) / static_cast<float>(sideX);
            const float d = (down->groundY - here->groundY) / static_cast<float>(sideY);
            const float determinant = a * d - b * c;
            if (std::abs(determinant) < 1.0e-6f)
                return std::nullopt;
            // (Kept off the window's edges, where the pointer scrolls the view.)
            screenX = std::clamp(screenX + static_cast<int>(std::lround((d * dx - b * dy) / determinant)), 24,
                                 MENU_WIDTH - 24);
            screenY = std::clamp(screenY + static_cast<int>(std::lround((a * dy - c * dx) / determinant)), 24, 350);
        }
        return std::nullopt;
    }
    // A click on an object of the player, given again until the interface has it selected.
    bool select(const ScreenUser& user, unsigned id) const
    {
        for (int tries = 0; tries < 3; ++tries) {
            const std::optional<LoggedObject> seen = findObject(last(), id);
            if (!seen)
                return false;
            user.click(seen->screenX, seen->screenY);
            if (waitForFrames(90, [&](const LoggedFrame& f) {
                    const std::optional<LoggedObject> o = findObject(f, id);
                    return o && o->selected;
                }))
                return true;
        }
        return false;
    }

private:
    std::string m_path;
    const std::atomic<bool>& m_ended;
    std::size_t m_from = 0;
};

inline void saveCapture(const char* name, const std::vector<uint8_t>& pixels)
{
    std::cout << "capture: "
              << std::filesystem::absolute(Tests::Save_Shot(name, pixels, MENU_WIDTH, MENU_HEIGHT)).string()
              << std::endl;
}

} // namespace
