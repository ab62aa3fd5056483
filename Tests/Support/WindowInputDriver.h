#pragma once
// WindowInputDriver: feeds mouse and key input to the window manager the way the window translator
// does, and records every message delivered to a watched window as one trace line:
//
//     input Button WMSG_LEFT_DOWN 40,40
//     system Panel WMSG_INPUT_FOCUS 1
//
// A watched window's input and system callbacks are the driver's: each answers per the window's
// settings (which input messages it uses, whether it takes focus) and then runs the window's hook.
// One driver at a time (its callbacks find it through a static pointer while it lives).
//
// Input may also go in as window messages (setWindowProcedure: the engine's mainWindowProc), which
// reach the window manager the way the platform's pump hands them on: through the keyboard or the
// mouse and the window translator, at the client's next frame.
//
// WindowTestWorld installs what the window system reaches: a device window manager, a recording
// display, a mouse that records cursor texts and an audio manager that records the events played.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "Platform/Os/WindowMessages.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/RecordingDisplay.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tests {

inline const char* windowMessageName(uint32_t message)
{
    switch (message) {
    case WMSG_CREATE: return "WMSG_CREATE";
    case WMSG_DESTROY: return "WMSG_DESTROY";
    case WMSG_LEFT_DOWN: return "WMSG_LEFT_DOWN";
    case WMSG_LEFT_UP: return "WMSG_LEFT_UP";
    case WMSG_LEFT_DRAG: return "WMSG_LEFT_DRAG";
    case WMSG_MIDDLE_DOWN: return "WMSG_MIDDLE_DOWN";
    case WMSG_MIDDLE_UP: return "WMSG_MIDDLE_UP";
    case WMSG_RIGHT_DOWN: return "WMSG_RIGHT_DOWN";
    case WMSG_RIGHT_UP: return "WMSG_RIGHT_UP";
    case WMSG_MOUSE_ENTERING: return "WMSG_MOUSE_ENTERING";
    case WMSG_MOUSE_LEAVING: return "WMSG_MOUSE_LEAVING";
    case WMSG_WHEEL_UP: return "WMSG_WHEEL_UP";
    case WMSG_WHEEL_DOWN: return "WMSG_WHEEL_DOWN";
    case WMSG_KEY: return "WMSG_KEY";
    case WMSG_INPUT_FOCUS: return "WMSG_INPUT_FOCUS";
    case WMSG_MOUSE_POSITION: return "WMSG_MOUSE_POSITION";
    case WMSG_RESIZED: return "WMSG_RESIZED";
    case WMSG_POPUP_CLOSED: return "WMSG_POPUP_CLOSED";
    case WMSG_SELECTED: return "WMSG_SELECTED";
    case WMSG_SELECTED_RIGHT: return "WMSG_SELECTED_RIGHT";
    case WMSG_BUTTON_DRAG: return "WMSG_BUTTON_DRAG";
    case WMSG_FOCUS_CHANGED: return "WMSG_FOCUS_CHANGED";
    case WMSG_GADGET_ENTERING: return "WMSG_GADGET_ENTERING";
    case WMSG_GADGET_LEAVING: return "WMSG_GADGET_LEAVING";
    case WMSG_SLIDER_TRACK: return "WMSG_SLIDER_TRACK";
    case WMSG_SLIDER_DONE: return "WMSG_SLIDER_DONE";
    case WMSG_ENTRY_DONE: return "WMSG_ENTRY_DONE";
    case WMSG_ENTRY_CHANGED: return "WMSG_ENTRY_CHANGED";
    case WMSG_IME_CHAR: return "WMSG_IME_CHAR";
    case WMSG_LISTBOX_SELECTED: return "WMSG_LISTBOX_SELECTED";
    case WMSG_LISTBOX_DOUBLE_CLICKED: return "WMSG_LISTBOX_DOUBLE_CLICKED";
    case WMSG_LISTBOX_RIGHT_CLICKED: return "WMSG_LISTBOX_RIGHT_CLICKED";
    case WMSG_COMBOBOX_SELECTED: return "WMSG_COMBOBOX_SELECTED";
    case WMSG_COMBOBOX_EDIT_CHANGED: return "WMSG_COMBOBOX_EDIT_CHANGED";
    default: return "WMSG_OTHER";
    }
}

inline bool isMouseMessage(uint32_t message)
{
    return (message >= WMSG_LEFT_DOWN && message <= WMSG_WHEEL_DOWN) || message == WMSG_MOUSE_POSITION;
}

class WindowInputDriver {
public:
    struct Watched {
        std::string name;
        std::set<uint32_t> uses;                         // input messages answered 1
        bool takesFocus = false;                         // sets the flag of WMSG_INPUT_FOCUS (1)
        std::function<void(GameWindow*, uint32_t)> hook; // after recording
    };

    explicit WindowInputDriver(GameWindowManager& manager) : m_manager(manager) { current() = this; }
    ~WindowInputDriver() { current() = nullptr; }
    WindowInputDriver(const WindowInputDriver&) = delete;
    WindowInputDriver& operator=(const WindowInputDriver&) = delete;

    Watched& watch(GameWindow* window, const std::string& name)
    {
        Watched& entry = m_watched[window];
        entry.name = name;
        window->setInputFunction(recordInput);
        window->setSystemFunction(recordSystem);
        return entry;
    }

    // ---- input ----
    // The mouse moves to (x, y): a drag while the left button is held, else a plain move.
    int32_t moveTo(int32_t x, int32_t y)
    {
        const ICoord2D movement{x - m_position.x, y - m_position.y};
        m_position = ICoord2D{x, y};
        return route(m_leftHeld ? WMSG_LEFT_DRAG : WMSG_MOUSE_POSITION, movement);
    }
    int32_t leftDown()
    {
        m_leftHeld = true;
        return route(WMSG_LEFT_DOWN, {0, 0});
    }
    int32_t leftUp()
    {
        m_leftHeld = false;
        return route(WMSG_LEFT_UP, {0, 0});
    }
    // The left button pressed at (x, y) with no move routed before it: the pointer came there in
    // the same client frame as the press.
    int32_t leftDownAt(int32_t x, int32_t y)
    {
        m_position = ICoord2D{x, y};
        return leftDown();
    }
    int32_t click(int32_t x, int32_t y)
    {
        moveTo(x, y);
        const int32_t used = leftDown();
        leftUp();
        return used;
    }
    int32_t rightDown() { return route(WMSG_RIGHT_DOWN, {0, 0}); }
    int32_t rightUp() { return route(WMSG_RIGHT_UP, {0, 0}); }
    int32_t wheelUp() { return route(WMSG_WHEEL_UP, {0, 0}); }
    int32_t key(uint8_t code, uint8_t state)
    {
        m_trace.push_back("key " + std::to_string(code) + " " + std::to_string(state));
        return m_manager.routeKeyInput(code, state);
    }
    void note(const std::string& line) { m_trace.push_back("# " + line); }

    // ---- window messages ----
    using WindowProcedure = std::function<int64_t(const Os::WindowMessage&)>;
    void setWindowProcedure(WindowProcedure procedure) { m_windowProcedure = std::move(procedure); }
    // A mouse message at the client point (x, y) (for wheels a screen point), wParam as Windows
    // gives it (button flags, the wheel's rotation in the high word).
    int64_t windowMouse(uint32_t message, int32_t x, int32_t y, uint64_t wParam = 0)
    {
        m_trace.push_back("window " + std::to_string(message) + " " + std::to_string(x) + "," + std::to_string(y));
        return sendWindowMessage(message, wParam, Os::makeLParam(x, y));
    }
    // A key message for a scan code: repeat count 1, the extended bit, and for a release the
    // previous-state and transition bits.
    int64_t windowKey(uint32_t message, uint8_t scanCode, bool extended = false)
    {
        m_trace.push_back("window " + std::to_string(message) + " scan " + std::to_string(scanCode));
        const bool release = message == Os::WM_KEYUP || message == Os::WM_SYSKEYUP;
        const uint64_t lParam =
            1u | (uint64_t{scanCode} << 16) | (extended ? 1u << 24 : 0u) | (release ? (1u << 30) | (1u << 31) : 0u);
        return sendWindowMessage(message, 0, static_cast<int64_t>(lParam));
    }

    // A typed character (WM_CHAR with the UTF-16 unit, repeat count 1).
    int64_t windowCharacter(char16_t unit)
    {
        m_trace.push_back("window char " + std::to_string(unit));
        return sendWindowMessage(Os::WM_CHAR, unit, 1);
    }

    // A name for a window that is not watched (a gadget keeping its own callbacks), used where a
    // message names a window.
    void label(const GameWindow* window, const std::string& name) { m_labels[window] = name; }

    const std::vector<std::string>& trace() const { return m_trace; }
    std::string traceText() const
    {
        std::string text;
        for (const std::string& line : m_trace)
            text += line + "\n";
        return text;
    }
    // The lines of one window, without the step lines.
    std::vector<std::string> linesOf(const std::string& name) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_trace) {
            const auto first = line.find(' ');
            if (first != std::string::npos && line.compare(first + 1, name.size() + 1, name + " ") == 0)
                lines.push_back(line);
        }
        return lines;
    }
    void clearTrace() { m_trace.clear(); }

private:
    int64_t sendWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam)
    {
        Os::WindowMessage sent;
        sent.message = message;
        sent.wParam = wParam;
        sent.lParam = lParam;
        sent.time = m_windowTime += 10;
        return m_windowProcedure ? m_windowProcedure(sent) : 0;
    }

    int32_t route(uint32_t message, ICoord2D movement)
    {
        m_trace.push_back(std::string("mouse ") + windowMessageName(message) + " " + std::to_string(m_position.x) +
                          "," + std::to_string(m_position.y));
        return m_manager.routeMouseInput(message, &m_position, &movement);
    }

    static WindowInputDriver*& current()
    {
        static WindowInputDriver* driver = nullptr;
        return driver;
    }

    std::string parameters(uint32_t message, WindowMsgData data1, WindowMsgData data2) const
    {
        if (isMouseMessage(message) || message == WMSG_MOUSE_ENTERING || message == WMSG_MOUSE_LEAVING)
            return std::to_string(unpackX(data1)) + "," + std::to_string(unpackY(data1));
        if (message == WMSG_KEY)
            return std::to_string(data1) + " " + std::to_string(data2);
        if (message == WMSG_INPUT_FOCUS || message == WMSG_RESIZED)
            return std::to_string(data1);
        // Gadget notifications: the gadget, then parameter 2 as a position or a value.
        switch (message) {
        case WMSG_SELECTED:
        case WMSG_SELECTED_RIGHT:
        case WMSG_BUTTON_DRAG:
        case WMSG_GADGET_ENTERING:
        case WMSG_GADGET_LEAVING:
            return nameOf(parameterPointer<GameWindow>(data1)) + " " + std::to_string(unpackX(data2)) + "," +
                   std::to_string(unpackY(data2));
        case WMSG_LISTBOX_RIGHT_CLICKED: {
            // Parameter 2 points to {x, y, row}.
            const int32_t* click = parameterPointer<int32_t>(data2);
            return nameOf(parameterPointer<GameWindow>(data1)) + " " + std::to_string(click[0]) + "," +
                   std::to_string(click[1]) + " row " + std::to_string(click[2]);
        }
        case WMSG_SLIDER_TRACK:
        case WMSG_SLIDER_DONE:
        case WMSG_LISTBOX_SELECTED:
        case WMSG_LISTBOX_DOUBLE_CLICKED:
        case WMSG_COMBOBOX_SELECTED:
        case WMSG_COMBOBOX_EDIT_CHANGED:
            return nameOf(parameterPointer<GameWindow>(data1)) + " " +
                   std::to_string(static_cast<int32_t>(static_cast<uint32_t>(data2)));
        case WMSG_ENTRY_DONE:
        case WMSG_ENTRY_CHANGED: return nameOf(parameterPointer<GameWindow>(data1));
        case WMSG_FOCUS_CHANGED: return std::to_string(data1);
        default: break;
        }
        return "";
    }

    std::string nameOf(const GameWindow* window) const
    {
        if (const auto found = m_watched.find(window); found != m_watched.end())
            return found->second.name;
        const auto labelled = m_labels.find(window);
        return labelled != m_labels.end() ? labelled->second : "?";
    }

    static WindowMsgHandledType deliver(bool input, GameWindow* window, uint32_t message, WindowMsgData data1,
                                        WindowMsgData data2)
    {
        WindowInputDriver* driver = current();
        if (driver == nullptr)
            return MSG_IGNORED;
        const auto found = driver->m_watched.find(window);
        if (found == driver->m_watched.end())
            return MSG_IGNORED;
        Watched& entry = found->second;
        std::string line = std::string(input ? "input " : "system ") + entry.name + " " + windowMessageName(message);
        const std::string values = driver->parameters(message, data1, data2);
        if (!values.empty())
            line += " " + values;
        driver->m_trace.push_back(line);
        WindowMsgHandledType answer = MSG_IGNORED;
        if (input && entry.uses.count(message) != 0)
            answer = MSG_HANDLED;
        if (!input && message == WMSG_INPUT_FOCUS && data1 == 1 && entry.takesFocus)
            *parameterPointer<bool>(data2) = true;
        if (entry.hook)
            entry.hook(window, message);
        if (!input && message == WMSG_DESTROY)
            driver->m_watched.erase(window);
        return answer;
    }
    static WindowMsgHandledType recordInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
    {
        return deliver(true, window, message, data1, data2);
    }
    static WindowMsgHandledType recordSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2)
    {
        return deliver(false, window, message, data1, data2);
    }

    GameWindowManager& m_manager;
    std::map<const GameWindow*, Watched> m_watched;
    std::map<const GameWindow*, std::string> m_labels;
    std::vector<std::string> m_trace;
    ICoord2D m_position{0, 0};
    bool m_leftHeld = false;
    WindowProcedure m_windowProcedure;
    uint32_t m_windowTime = 1000;
};

// A mouse that keeps the cursor texts shown (tooltips).
class CursorTextMouse : public Mouse {
public:
    bool getVisibility() const override { return true; }
    void setVisibility(bool) override {}
    void setCursor(int32_t) override {}
    void showCursorText(const UnicodeString& text, int32_t delayMs, const Color*, float) override
    {
        if (!text.isEmpty()) {
            std::string bytes;
            for (int32_t i = 0; i < text.getLength(); ++i)
                bytes += static_cast<char>(text.str()[i]);
            shown.push_back(bytes + " " + std::to_string(delayMs));
        }
    }
    std::vector<std::string> shown;
};

// An audio manager that keeps the names of the events played.
class PlayedEventsAudio : public RecordingAudioDevice {
public:
    AudioHandle addAudioEvent(const AudioEventRTS& event) override
    {
        played.push_back(event.getEventName().str());
        return 0;
    }
    std::vector<std::string> played;
};

// The window system's neighbours, installed for the test's lifetime.
class WindowTestWorld {
public:
    WindowTestWorld(uint32_t width = 800, uint32_t height = 600)
        : m_saved{TheWindowManager, TheDisplay, TheMouse, TheAudio, TheDisplayStringManager, TheNameKeyGenerator}
    {
        display.setWidth(width);
        display.setHeight(height);
        TheDisplay = &display;
        TheMouse = &mouse;
        TheAudio = &audio;
        TheDisplayStringManager = &strings;
        TheNameKeyGenerator = &keys;
        TheWindowManager = &manager;
    }
    ~WindowTestWorld()
    {
        manager.destroyAllWindows();
        TheWindowManager = m_saved.manager;
        TheDisplay = m_saved.display;
        TheMouse = m_saved.mouse;
        TheAudio = m_saved.audio;
        TheDisplayStringManager = m_saved.strings;
        TheNameKeyGenerator = m_saved.keys;
    }
    WindowTestWorld(const WindowTestWorld&) = delete;
    WindowTestWorld& operator=(const WindowTestWorld&) = delete;

    // A shown, enabled window (top-level for a null parent) at (x, y) relative to its parent.
    GameWindow* window(GameWindow* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t status = WIN_STATUS_ENABLED)
    {
        return manager.winCreate(parent, status, x, y, width, height, nullptr, nullptr);
    }

    NameKeyGenerator keys;
    DisplayStringManager strings;
    RecordingDisplay display;
    CursorTextMouse mouse;
    PlayedEventsAudio audio;
    Y3DGameWindowManager manager;

private:
    struct {
        GameWindowManager* manager;
        Display* display;
        Mouse* mouse;
        AudioManager* audio;
        DisplayStringManager* strings;
        NameKeyGenerator* keys;
    } m_saved;
};

} // namespace Tests
