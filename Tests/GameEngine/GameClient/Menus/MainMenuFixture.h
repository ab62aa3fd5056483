#pragma once
// The main menu's bench: the shell harness with the project's layouts, the sample campaigns read
// from SampleData's Campaign.ini, a settings store of the test's own, no shell map, and a hardware
// hint the test flags. open() pushes "Menus/MainMenu.wnd" as the program does; tick() runs the
// screens' updates once.

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"
#include "GameEngine/GameClient/Menus/SinglePlayerMenu.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Tests {

class MainMenuFixture : public ShellHarness {
protected:
    MainMenuFixture() : m_savedHint(mainMenuHardwareHint())
    {
        resetMainMenuRun();
        globals.shellMapOn = false;
        globals.windowed = true;
        mainMenuHardwareHint().pending = [this](int& cores, int& threads) {
            cores = 2;
            threads = 4;
            return hintFlagged;
        };
        mainMenuHardwareHint().clear = [this] { hintFlagged = false; };
        if (const char* root = std::getenv("ORVANE_SOURCE_DIR")) {
            const std::filesystem::path target = folder.path("Data/INI/Campaign.ini");
            std::filesystem::create_directories(target.parent_path());
            std::filesystem::copy_file(std::filesystem::path(root) / "SampleData/Data/INI/Campaign.ini", target,
                                       std::filesystem::copy_options::overwrite_existing);
            campaigns.loadCampaignIni();
        }
    }
    ~MainMenuFixture() override
    {
        mainMenuHardwareHint() = m_savedHint;
        resetMainMenuRun();
    }

    void open()
    {
        shell.pushScreen(AsciiString("Menus/MainMenu.wnd"));
        ASSERT_NE(find("MainMenu.wnd:MainMenuParent"), nullptr);
    }
    // Every screen's update, top first, as the shell runs them, after the shell's window animations.
    void tick()
    {
        shell.getAnimateWindowManager()->update();
        for (int i = shell.getScreenCount() - 1; i >= 0; --i)
            shell.getScreenLayout(i)->runUpdate(nullptr);
        update();
    }
    // The press of the named button as the gadget reports it to the menu's parent.
    WindowMsgHandledType press(const char* name)
    {
        GameWindow* button = find(name);
        if (button == nullptr) {
            ADD_FAILURE() << "no window " << name;
            return MSG_IGNORED;
        }
        GameWindow* parent = find("MainMenu.wnd:MainMenuParent");
        return TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(button),
                                                   static_cast<WindowMsgData>(button->getId()));
    }
    WindowMsgHandledType hoverMessage(const char* name, bool entering)
    {
        GameWindow* button = find(name);
        if (button == nullptr) {
            ADD_FAILURE() << "no window " << name;
            return MSG_IGNORED;
        }
        return MainMenuSystem(find("MainMenu.wnd:MainMenuParent"),
                              entering ? WMSG_GADGET_ENTERING : WMSG_GADGET_LEAVING, pointerParameter(button), 0);
    }
    WindowMsgHandledType mouseAt(int32_t x, int32_t y)
    {
        return MainMenuInput(find("MainMenu.wnd:MainMenuParent"), WMSG_MOUSE_POSITION, packPosition(x, y), 0);
    }
    bool logged(const std::string& line) const
    {
        return std::find(transitions.log.begin(), transitions.log.end(), line) != transitions.log.end();
    }
    bool revealed() const { return logged("start MainMenuFade"); }
    // The text of the open box's message ("MessageBox.wnd" or "QuitMessageBox.wnd"), or empty.
    std::string boxText(const char* file = "MessageBox.wnd")
    {
        GameWindow* message = find((std::string(file) + ":StaticTextMessage").c_str());
        if (message == nullptr)
            return {};
        std::string narrow;
        const UnicodeString text = staticTextContents(message);
        for (const char16_t* c = text.str(); c != nullptr && *c != 0; ++c)
            narrow.push_back(static_cast<char>(*c));
        return narrow;
    }

    SettingsFixture settings;
    CampaignManager campaigns;
    bool hintFlagged = false;

private:
    MainMenuHardwareHint m_savedHint;
};

} // namespace Tests
