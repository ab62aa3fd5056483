#pragma once
// The in-game interface over the test window system: a game file system whose "Window" folder holds
// a small ControlBar.wnd (money, power and right-panel windows) and InGamePopupMessage.wnd, measured display
// strings, a string table of given texts, a headless tactical view that counts zoom steps, and an
// interface whose frame, script freeze, pause, money and shroud the test sets.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/LayoutFixtures.h"
#include "Tests/Support/MeasuredDisplayStrings.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

// Labels with texts of their own; any other label reads as itself.
class TextTable : public FakeGameText {
public:
    UnicodeString lookUp(const char* label, bool* found) override
    {
        const auto text = texts.find(label);
        if (text == texts.end())
            return FakeGameText::lookUp(label, found);
        if (found != nullptr)
            *found = true;
        return UnicodeString(text->second.c_str());
    }
    std::map<std::string, std::u16string> texts;
};

class CountingView : public HeadlessView {
public:
    void zoomIn() override { ++zoomIns; }
    void zoomOut() override { ++zoomOuts; }
    int zoomIns = 0;
    int zoomOuts = 0;
};

class TestInGameUI : public ClientInGameUI {
public:
    bool isScriptTimeFrozen() const override { return frozen; }
    void pauseGame(bool paused, bool pauseMusic) override
    {
        pauses.push_back(std::string(paused ? "pause" : "resume") + (pauseMusic ? " with music" : ""));
    }
    // The money of player index (the bar's observed player, else 1 as the local player).
    bool moneyOfShownPlayer(int64_t& amount) const override
    {
        const int32_t observed = TheControlBar != nullptr ? TheControlBar->getObservedPlayerIndex() : -1;
        const auto found = money.find(observed >= 0 ? observed : 1);
        if (found == money.end())
            return false;
        amount = found->second;
        return true;
    }
    bool isClearForLocalPlayer(const Coord3D&) const override { return clear; }
    void announceSuperweaponReady(SuperweaponReadyMessage message) override { announced.push_back(message); }
    // The interface's own announcement, past the recording above.
    void announceThroughTheAnnouncer(SuperweaponReadyMessage message)
    {
        ClientInGameUI::announceSuperweaponReady(message);
    }
    bool scriptCounterValue(const AsciiString& name, int32_t& value) const override
    {
        const auto found = counters.find(name.str());
        if (found == counters.end())
            return false;
        value = found->second;
        return true;
    }
    void addBib(Drawable&, bool highlight) override { bibs.push_back(highlight ? "highlighted" : "plain"); }
    void removeBib(Drawable&) override { bibs.push_back("remove"); }
    void removeAllBibs() override { bibs.push_back("remove all"); }

    std::vector<SuperweaponReadyMessage> announced;
    std::map<std::string, int32_t> counters;
    std::vector<std::string> bibs;
    bool frozen = false;
    bool clear = true;
    std::map<int32_t, int64_t> money;
    std::vector<std::string> pauses;
};

class InGameUIFixture : public WindowLayoutTest {
protected:
    static constexpr const char* ControlBarText =
        "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n"
        "WINDOW\n  WINDOWTYPE = USER;\n"
        "  SCREENRECT = UPPERLEFT: 0 462, BOTTOMRIGHT: 800 600, CREATIONRESOLUTION: 800 600;\n"
        "  NAME = \"ControlBar.wnd:ControlBarParent\";\n  STATUS = ENABLED;\n"
        "  CHILD\n"
        "  WINDOW\n    WINDOWTYPE = STATICTEXT;\n"
        "    SCREENRECT = UPPERLEFT: 360 462, BOTTOMRIGHT: 440 478, CREATIONRESOLUTION: 800 600;\n"
        "    NAME = \"ControlBar.wnd:MoneyDisplay\";\n    STATUS = ENABLED;\n  END\n"
        "  WINDOW\n    WINDOWTYPE = USER;\n"
        "    SCREENRECT = UPPERLEFT: 10 470, BOTTOMRIGHT: 20 590, CREATIONRESOLUTION: 800 600;\n"
        "    NAME = \"ControlBar.wnd:PowerWindow\";\n    STATUS = ENABLED;\n  END\n"
        "  WINDOW\n    WINDOWTYPE = USER;\n"
        "    SCREENRECT = UPPERLEFT: 640 470, BOTTOMRIGHT: 790 590, CREATIONRESOLUTION: 800 600;\n"
        "    NAME = \"ControlBar.wnd:RightHUD\";\n    STATUS = ENABLED;\n  END\n"
        "  ENDALLCHILDREN\nEND\n";
    static constexpr const char* PopupText =
        "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n"
        "WINDOW\n  WINDOWTYPE = USER;\n"
        "  SCREENRECT = UPPERLEFT: 250 200, BOTTOMRIGHT: 550 400, CREATIONRESOLUTION: 800 600;\n"
        "  NAME = \"InGamePopupMessage.wnd:InGamePopupMessageParent\";\n  STATUS = ENABLED;\nEND\n";

    InGameUIFixture() : m_saved{TheGameText, TheTacticalView, TheControlBar}
    {
        TheGameText = &table;
        TheTacticalView = &view;
        view.setWidth(800);
        view.setHeight(600);
        write("ControlBar.wnd", ControlBarText);
        write("InGamePopupMessage.wnd", PopupText);
    }
    ~InGameUIFixture() override
    {
        ui.reset();
        world.manager.destroyAllWindows();
        world.manager.update();
        TheGameText = m_saved.text;
        TheTacticalView = m_saved.view;
        TheControlBar = m_saved.bar;
    }

    // The interface made and initialised (after the test wrote its files and texts).
    TestInGameUI& start()
    {
        ui = std::make_unique<TestInGameUI>();
        ui->setFrameClock([this] { return frame; });
        ui->init();
        return *ui;
    }
    // Frames on, an update each.
    void advance(uint32_t frames)
    {
        for (uint32_t i = 0; i < frames; ++i) {
            ++frame;
            ui->update();
        }
    }
    GameWindow* barWindow(const char* name) const { return ui->controlBarWindow(name); }

    MeasuredDisplayStringManager strings;
    TextTable table;
    CountingView view;
    uint32_t frame = 0;
    std::unique_ptr<TestInGameUI> ui;

private:
    struct {
        GameTextInterface* text;
        View* view;
        ControlBar* bar;
    } m_saved;
};

} // namespace Tests
