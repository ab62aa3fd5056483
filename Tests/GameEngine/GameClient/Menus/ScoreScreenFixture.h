#pragma once
// The score screen's bench: the shell harness with real players made from a sides list (factions
// read as definitions), a campaign manager, the user data folder (for SkirmishStats.ini and the
// replay folder) in the test's own folder, and an audio manager that lists what it plays.
// open() pushes "Menus/ScoreScreen.wnd" as the end of a game does; tick() runs the updates once.

#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/ScoreScreen.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/Settings/Accessors/SkirmishStats.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/ShellHarness.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/UserDataEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tests {

class ListingAudio final : public RecordingAudioDevice {
public:
    AudioHandle addAudioEvent(const AudioEventRTS& event) override
    {
        played.push_back(event.getEventName().str());
        return 6;
    }
    void removeAudioEvent(AudioHandle handle) override { removed.push_back(handle); }
    std::vector<std::string> played;
    std::vector<AudioHandle> removed;
};

class ScoreScreenFixture : public ShellHarness {
protected:
    ScoreScreenFixture()
        : userGlobals(userDataEnvironment(documents)), m_savedAudio(TheAudio), m_savedSides(TheSidesList)
    {
        TheWritableGlobalData = &userGlobals;
        TheAudio = &audio;
        TheSidesList = &sides;
        userGlobals.shellMapOn = false;
        // Factions: one per side group, a base side "USA" under another side name, an observer.
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionAmerica\n  Side = America\n  SideIconImage = IconUSA\nEnd\n"
                                  "PlayerTemplate FactionUSAAir\n  Side = AirForce\n  BaseSide = USA\nEnd\n"
                                  "PlayerTemplate FactionChina\n  Side = China\nEnd\n"
                                  "PlayerTemplate FactionZUV\n  Side = ZUV\nEnd\n"
                                  "PlayerTemplate FactionObserver\n  Side = Observer\n  IsObserver = Yes\nEnd\n"),
                  "");
    }
    ~ScoreScreenFixture() override
    {
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update();
        TheSidesList = m_savedSides;
        TheAudio = m_savedAudio;
        TheWritableGlobalData = &globals;
    }

    void addSide(const char* name, const char* faction, bool human, const char* allies = "", const char* enemies = "",
                 bool local = false)
    {
        NameKeyDictionary side = world.side(name, faction, human);
        const std::u16string shown(name, name + std::char_traits<char>::length(name));
        side.setUnicodeString(world.keys.nameToKey("playerDisplayName"), UnicodeString(shown.c_str()));
        side.setAsciiString(world.keys.nameToKey("playerAllies"), AsciiString(allies));
        side.setAsciiString(world.keys.nameToKey("playerEnemies"), AsciiString(enemies));
        if (local)
            side.setBool(world.keys.nameToKey("multiplayerIsLocal"), true);
        sides.addSide(side);
    }
    // The players of the sides added so far (side 0 is the neutral one).
    void makePlayers() { world.players.newGame(); }
    GamePlayer& player(int index) { return *world.players.playerAt(index); }

    void open()
    {
        shell.pushScreen(AsciiString("Menus/ScoreScreen.wnd"));
        ASSERT_NE(find("ScoreScreen.wnd:ParentScoreScreen"), nullptr);
    }
    void tick()
    {
        shell.getAnimateWindowManager()->update();
        for (int i = shell.getScreenCount() - 1; i >= 0; --i)
            shell.getScreenLayout(i)->runUpdate(nullptr);
        update();
    }
    void press(const char* name)
    {
        GameWindow* button = find(name);
        ASSERT_NE(button, nullptr) << name;
        TheWindowManager->sendSystemMessage(find("ScoreScreen.wnd:ParentScoreScreen"), WMSG_SELECTED,
                                            pointerParameter(button), static_cast<WindowMsgData>(button->getId()));
    }
    std::string windowText(const std::string& name)
    {
        std::string narrow;
        const GameWindow* window = find(("ScoreScreen.wnd:" + name).c_str());
        UnicodeString shown = window != nullptr ? staticTextContents(window) : UnicodeString();
        if (shown.isEmpty() && window != nullptr)
            shown = window->getText();
        for (const char16_t* c = shown.str(); c != nullptr && *c != 0; ++c)
            narrow.push_back(static_cast<char>(*c));
        return narrow;
    }
    bool shown(const std::string& name)
    {
        const GameWindow* window = find(("ScoreScreen.wnd:" + name).c_str());
        return window != nullptr && !window->isHidden();
    }
    // The statistics file as it is on disk now.
    SkirmishStats stats() { return SkirmishStats(userGlobals.getUserDataFolder()); }

    TempFolder documents;
    GlobalData userGlobals;
    PlayerWorld world;
    SidesList sides;
    CampaignManager campaigns;
    ChallengeValdors personas;
    ListingAudio audio;

private:
    AudioManager* m_savedAudio;
    SidesList* m_savedSides;
};

} // namespace Tests
