#pragma once
// The challenge menu's bench: the shell harness with a campaign manager, a persona store, a player
// template store, the mapped images the tests name and an audio manager that hands out handles
// (6, 7, ...) and lists the events played and the handles removed. open() pushes
// "Menus/ChallengeMenu.wnd" as the main menu does; tick() runs the screens' updates once.

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/ChallengeMenu.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Tests {

class HandleAudio final : public RecordingAudioDevice {
public:
    AudioHandle addAudioEvent(const AudioEventRTS& event) override
    {
        played.push_back(event.getEventName().str());
        return next++;
    }
    void removeAudioEvent(AudioHandle handle) override { removed.push_back(handle); }
    int count(const std::string& name) const
    {
        return static_cast<int>(std::count(played.begin(), played.end(), name));
    }

    std::vector<std::string> played;
    std::vector<AudioHandle> removed;
    AudioHandle next = 6;
};

// The definition reader's game texts: "FACTION:Blue" is "Blue Army".
class FactionNameText final : public DefinitionLookup {
public:
    FactionNameText() { installDefinitionLookup(DefinitionKind::GAME_TEXT, this); }
    ~FactionNameText() override { removeDefinitionLookup(DefinitionKind::GAME_TEXT, this); }
    const void* findByName(const AsciiString& name) const override { return name == "FACTION:Blue" ? &blue : nullptr; }
    UnicodeString blue = u"Blue Army";
};

class ChallengeMenuFixture : public ShellHarness {
protected:
    ChallengeMenuFixture() : m_savedAudio(TheAudio)
    {
        TheAudio = &audio;
        globals.shellMapOn = false;
    }
    ~ChallengeMenuFixture() override
    {
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update();
        TheAudio = m_savedAudio;
    }

    // A named image of that size in the harness's collection.
    void addImage(const char* name, int32_t width, int32_t height)
    {
        auto* image = new Image;
        image->setName(AsciiString(name));
        image->definition().imageSize = ICoord2D{width, height};
        images.addImage(image);
    }
    // A SampleData definition file read through the block table.
    void readSampleFile(const char* relative)
    {
        const char* root = std::getenv("ORVANE_SOURCE_DIR");
        ASSERT_NE(root, nullptr);
        std::ifstream in(std::filesystem::path(root) / "SampleData" / relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_EQ(loadDefinitions(text.str(), INI_LOAD_NORMAL, relative), "") << relative;
    }

    void open()
    {
        shell.pushScreen(AsciiString("Menus/ChallengeMenu.wnd"));
        ASSERT_NE(parent(), nullptr);
    }
    void tick()
    {
        shell.getAnimateWindowManager()->update();
        for (int i = shell.getScreenCount() - 1; i >= 0; --i)
            shell.getScreenLayout(i)->runUpdate(nullptr);
        update();
    }
    GameWindow* parent() { return find("ChallengeMenu.wnd:ParentChallengeMenu"); }
    GameWindow* general(int index)
    {
        return find(("ChallengeMenu.wnd:GeneralPosition" + std::to_string(index)).c_str());
    }
    // The press of a button as the gadget reports it to the menu's parent.
    void press(GameWindow* button)
    {
        ASSERT_NE(button, nullptr);
        TheWindowManager->sendSystemMessage(parent(), WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    }
    void press(const char* name) { press(find(name)); }
    void hoverGeneral(int index, bool entering)
    {
        TheWindowManager->sendSystemMessage(parent(), entering ? WMSG_GADGET_ENTERING : WMSG_GADGET_LEAVING,
                                            pointerParameter(general(index)), 0);
    }
    std::string text(const char* entry)
    {
        std::string narrow;
        const UnicodeString shown = staticTextContents(find((std::string("ChallengeMenu.wnd:") + entry).c_str()));
        for (const char16_t* c = shown.str(); c != nullptr && *c != 0; ++c)
            narrow.push_back(static_cast<char>(*c));
        return narrow;
    }
    bool checked(int index)
    {
        const GameWindow* button = general(index);
        return button != nullptr && (button->getState() & WIN_STATE_SELECTED) != 0;
    }

    FactionNameText factionNames;
    CampaignManager campaigns;
    ChallengeValdors personas;
    PlayerTemplateStore templates;
    HandleAudio audio;

private:
    AudioManager* m_savedAudio;
};

} // namespace Tests
