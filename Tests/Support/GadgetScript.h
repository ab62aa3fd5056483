#pragma once
// GadgetScene: one gadget under test inside a watched owner panel, driven by a short input script
// through WindowInputDriver. The panel ("Owner", 400 x 300 at the origin) records every
// notification; the gadget keeps its own callbacks and is named "Gadget" in the trace.
//
// Script steps, separated by ";":
//     move X,Y             the mouse moves (a drag while the left button is held)
//     down / up            left button; rdown / rup: right button
//     downat X,Y           the left button pressed at X,Y with no move before it (the pointer came
//                          with the press)
//     focus                the window manager's focus goes to the gadget
//     key NAME [up] [ctrl] a key through the window manager's key routing (pressed unless "up")
//     send MSG [X,Y]       one input message straight to the gadget; its answer is noted as
//                          "# MSG answers N" (MSG: LEFT_DOWN, LEFT_UP, RIGHT_DOWN, RIGHT_UP)
//     sendkey NAME [up] [ctrl]   a WMSG_KEY straight to the gadget, its answer noted
//     type TEXT            each character as WMSG_IME_CHAR to the gadget
//     unit N               one UTF-16 unit (decimal or 0x hex) as WMSG_IME_CHAR
// Key names: TAB ENTER SPACE BACKSPACE ESC HOME LEFT RIGHT UP DOWN, or a scan code number.

#include "GameEngine/GameClient/KeyDefs.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tests {

class GadgetScene {
public:
    GadgetScene()
    {
        owner = world.window(nullptr, 0, 0, 400, 300);
        driver.watch(owner, "Owner");
    }

    // Instance data of the kind's style, as a layout gives it.
    static WinInstanceData instance(uint32_t style, uint32_t status = 0)
    {
        WinInstanceData data;
        data.m_style = style;
        data.m_status = status;
        return data;
    }

    GameWindow* named(GameWindow* gadget)
    {
        this->gadget = gadget;
        driver.label(gadget, "Gadget");
        return gadget;
    }

    void run(const std::string& script)
    {
        std::stringstream steps(script);
        std::string step;
        while (std::getline(steps, step, ';'))
            runStep(step);
    }

    // The owner's system messages and the noted answers, in order (the input the gadget passes on
    // to the owner is left out).
    std::vector<std::string> ownerLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : driver.trace())
            if (line.rfind("system Owner ", 0) == 0 || line.rfind("# ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    bool selected() const { return (gadget->getState() & WIN_STATE_SELECTED) != 0; }
    bool hilited() const { return (gadget->getState() & WIN_STATE_HILITED) != 0; }

    WindowTestWorld world;
    WindowInputDriver driver{world.manager};
    GameWindow* owner = nullptr;
    GameWindow* gadget = nullptr;

private:
    static uint8_t keyCode(const std::string& name)
    {
        static const std::pair<const char*, uint8_t> names[] = {
            {"TAB", KEY_TAB}, {"ENTER", KEY_ENTER}, {"SPACE", KEY_SPACE}, {"BACKSPACE", KEY_BACKSPACE},
            {"ESC", KEY_ESC}, {"HOME", KEY_HOME},   {"LEFT", KEY_LEFT},   {"RIGHT", KEY_RIGHT},
            {"UP", KEY_UP},   {"DOWN", KEY_DOWN}};
        for (const auto& [keyName, code] : names)
            if (name == keyName)
                return code;
        return static_cast<uint8_t>(std::stoi(name));
    }

    static uint8_t keyState(std::istringstream& words)
    {
        uint8_t state = KEY_BIT_DOWN;
        std::string word;
        while (words >> word) {
            if (word == "up")
                state = static_cast<uint8_t>((state & ~KEY_BIT_DOWN) | KEY_BIT_UP);
            else if (word == "ctrl")
                state |= KEY_BIT_LCTRL;
        }
        return state;
    }

    static WindowMsgData position(std::istringstream& words)
    {
        std::string xy;
        if (!(words >> xy))
            return 0;
        const auto comma = xy.find(',');
        return packPosition(std::stoi(xy.substr(0, comma)), std::stoi(xy.substr(comma + 1)));
    }

    void ime(char16_t unit) { world.manager.sendInputMessage(gadget, WMSG_IME_CHAR, unit, 0); }

    void runStep(const std::string& step)
    {
        std::istringstream words(step);
        std::string verb;
        if (!(words >> verb))
            return;
        if (verb == "move") {
            const WindowMsgData at = position(words);
            driver.moveTo(unpackX(at), unpackY(at));
        } else if (verb == "down") {
            driver.leftDown();
        } else if (verb == "downat") {
            const WindowMsgData at = position(words);
            driver.leftDownAt(unpackX(at), unpackY(at));
        } else if (verb == "up") {
            driver.leftUp();
        } else if (verb == "rdown") {
            driver.rightDown();
        } else if (verb == "rup") {
            driver.rightUp();
        } else if (verb == "focus") {
            world.manager.setFocus(gadget);
        } else if (verb == "key") {
            std::string name;
            words >> name;
            const uint8_t code = keyCode(name);
            driver.key(code, keyState(words));
        } else if (verb == "send") {
            std::string message;
            words >> message;
            const uint32_t number = message == "LEFT_DOWN"    ? WMSG_LEFT_DOWN
                                    : message == "LEFT_UP"    ? WMSG_LEFT_UP
                                    : message == "RIGHT_DOWN" ? WMSG_RIGHT_DOWN
                                    : message == "RIGHT_UP"   ? WMSG_RIGHT_UP
                                                              : throw std::invalid_argument(message);
            const WindowMsgHandledType answer = world.manager.sendInputMessage(gadget, number, position(words), 0);
            driver.note(message + " answers " + std::to_string(answer));
        } else if (verb == "sendkey") {
            std::string name;
            words >> name;
            const uint8_t code = keyCode(name);
            const WindowMsgHandledType answer = world.manager.sendInputMessage(gadget, WMSG_KEY, code, keyState(words));
            driver.note("key " + name + " answers " + std::to_string(answer));
        } else if (verb == "type") {
            std::string text;
            std::getline(words >> std::ws, text);
            for (const char c : text)
                ime(static_cast<char16_t>(static_cast<unsigned char>(c)));
        } else if (verb == "unit") {
            std::string number;
            words >> number;
            ime(static_cast<char16_t>(std::stoul(number, nullptr, 0)));
        } else {
            throw std::invalid_argument("unknown script step: " + step);
        }
    }
};

// One row of a gadget's script table: make the gadget, run the script, compare the owner's lines
// and run the row's own checks.
struct GadgetRow {
    const char* name; // the behaviour, as the test's name
    std::function<GameWindow*(GadgetScene&)> make;
    const char* script;
    std::vector<std::string> expected;
    std::function<void(GadgetScene&)> check;
};

inline void PrintTo(const GadgetRow& row, std::ostream* out)
{
    *out << row.name;
}

inline std::string gadgetRowName(const ::testing::TestParamInfo<GadgetRow>& info)
{
    return info.param.name;
}

inline void runGadgetRow(const GadgetRow& row)
{
    GadgetScene scene;
    GameWindow* gadget = row.make(scene);
    ASSERT_NE(gadget, nullptr);
    scene.named(gadget);
    scene.driver.clearTrace();
    scene.run(row.script);
    EXPECT_EQ(scene.ownerLines(), row.expected) << scene.driver.traceText();
    if (row.check)
        row.check(scene);
}

} // namespace Tests
