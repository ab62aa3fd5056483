/*
 * Builds the skirmish screen with its settings, maps and services under the test's control, and
 * offers the moves of a player on it. The constructor points the global data and the start
 * services at the fixture's own members and fills the templates, money choices and map cache; the
 * destructor puts the pointers back. A test first calls store(), wins() or storeQuad(), then
 * open(), then acts through press() and choose(), lets time pass with tick(), and reads the
 * outcome from slot(), stored(), boxText() or signals().
 */
#pragma once
// The skirmish screen's bench: the game-setup bench with eight colours, two sides with a starting
// building and one without, the sample maps "Duel" (two players) and "Flat64" (a mission map) in the
// map cache, a settings store and a statistics file of the test's own (in the user data folder of
// the test's own global data), and start services that keep the skirmish setup. open() pushes the
// screen as the main menu does.

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/SkirmishGameOptionsMenu.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/GameClient/Menus/GameSetupFixture.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/SkirmishSetupServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Tests {

inline constexpr const char* DuelMap = "Maps\\Duel\\Duel.map";
inline constexpr const char* MissionMap = "Maps\\Flat64\\Flat64.map";
inline constexpr const char* QuadMap = "Maps\\Quad\\Quad.map";

class SkirmishOptionsFixture : public GameSetupFixture {
protected:
    SkirmishOptionsFixture() : data(ownEnvironment(settings.folder.path())), m_savedServices(TheGameStartServices)
    {
        TheWritableGlobalData = &data;
        TheGameStartServices = &services;
        data.framesPerSecondLimit = 30;
        data.shellMapOn = false;
        addColours(8);
        // The empty result means that the definitions were read without complaint. Their order
        // counts: FactionBlue, FactionRed and FactionCivilian have the indexes 0, 1 and 2, and a
        // test names the civilian side by its 2.
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  StartingBuilding = HQ\nEnd\n"
                                  "PlayerTemplate FactionRed\n  Side = Red\n  StartingBuilding = HQ\nEnd\n"
                                  "PlayerTemplate FactionCivilian\n  Side = Civilian\nEnd\n"),
                  "");
        multiplayer.addStartingMoneyChoice(Money(10000, 0), true);
        multiplayer.addStartingMoneyChoice(Money(20000, 0), false);
        cache.store(DuelMap, mapEntry(2, true, 48766, 4235418698u));
        cache.store(MissionMap, mapEntry(1, false, 47562, 2987459381u));
    }
    ~SkirmishOptionsFixture() override
    {
        // The windows go while the data and services they may use are still in place. The globals
        // are then pointed away from the members, which are destroyed right after this body, and
        // the data pointer returns to the bench's `globals`.
        world.manager.destroyAllWindows();
        world.manager.update();
        TheGameStartServices = m_savedServices;
        TheWritableGlobalData = &globals;
    }

    // The user data folder (the statistics file's) below the test's own folder.
    static GlobalDataEnvironment ownEnvironment(const std::string& folder)
    {
        GlobalDataEnvironment environment;
        environment.documentsFolder = folder;
        return environment;
    }

    static MapCacheEntry mapEntry(int players, bool multiplayer, uint32_t size, uint32_t crc)
    {
        MapCacheEntry entry;
        entry.displayName = UnicodeString(multiplayer ? u"Duel" : u"Flat64");
        entry.extent.lo = Coord3D{0.0f, 0.0f, 0.0f};
        entry.extent.hi = Coord3D{640.0f, 640.0f, 0.0f};
        entry.numPlayers = players;
        entry.isMultiplayer = multiplayer;
        entry.isOfficial = true;
        entry.fileSize = size;
        entry.fileCRC = crc;
        if (multiplayer) {
            entry.waypoints["Player_1_Start"] = Coord3D{160.0f, 320.0f, 0.0f};
            entry.waypoints["Player_2_Start"] = Coord3D{480.0f, 320.0f, 0.0f};
        }
        return entry;
    }

    // "Quad": four players, official, with its four start waypoints.
    void storeQuad()
    {
        // mapEntry() already put in two start waypoints; the loop overwrites them and adds the
        // third and fourth, from x = 100 for Player_1_Start to x = 400 for Player_4_Start.
        MapCacheEntry quad = mapEntry(4, true, 61234, 123456789u);
        quad.displayName = u"Quad";
        for (int i = 1; i <= 4; ++i)
            quad.waypoints["Player_" + std::to_string(i) + "_Start"] = Coord3D{100.0f * i, 320.0f, 0.0f};
        cache.store(QuadMap, quad);
    }

    void store(const char* key, const std::string& value) { SettingsStore::instance().setValue(key, value); }
    std::string stored(const char* key) { return SettingsStore::instance().getStoredValue(key).value_or("<none>"); }
    void wins(int count)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // open() lets the screen read it.
        std::ofstream(data.getUserDataFolder() + "SkirmishStats.ini") << "Wins = " << count << "\n";
    }

    void open()
    {
        shell.pushScreen(AsciiString(SkirmishGameOptionsLayoutFile));
        ASSERT_NE(parent(), nullptr);
        ASSERT_NE(info(), nullptr);
    }
    GameWindow* parent() { return find("SkirmishGameOptionsMenu.wnd:SkirmishGameOptionsMenuParent"); }
    GameInfo* info() { return services.held.get(); }
    // Valid while a setup is held: after Back, info() is null.
    GameSlot& slot(int i) { return *info()->slotAt(i); }
    GameWindow* window(const std::string& name) { return find(("SkirmishGameOptionsMenu.wnd:" + name).c_str()); }

    WindowMsgHandledType press(const std::string& name, uint32_t message = WMSG_SELECTED)
    {
        GameWindow* button = window(name);
        // The ASSERT macros return without a value and so need a void function; this one reports
        // the failure and returns by hand.
        if (button == nullptr) {
            ADD_FAILURE() << "no window " << name;
            return MSG_IGNORED;
        }
        return TheWindowManager->sendSystemMessage(parent(), message, pointerParameter(button),
                                                   static_cast<WindowMsgData>(button->getId()));
    }
    // The player chooses the entry of the combo box whose data is `data`.
    void choose(const std::string& name, int32_t data) { chooseEntry(window(name), name, data); }
    static void chooseEntry(GameWindow* box, const std::string& name, int32_t data)
    {
        ASSERT_NE(box, nullptr) << name;
        // Entry data is an integer kept in a pointer; the casts bring back negative values such as
        // -1. The first match is chosen, and a missing entry fails the test.
        for (int32_t i = 0; i < comboBoxEntryCount(box); ++i)
            if (static_cast<int32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(box, i))) == data) {
                comboBoxSelect(box, i, true);
                return;
            }
        ADD_FAILURE() << name << " has no entry " << data;
    }
    int32_t selectedData(const std::string& name)
    {
        GameWindow* box = window(name);
        const int32_t row = comboBoxSelection(box);
        // -1 is a real entry value (the template box has one), so no selection answers -100
        // instead.
        return row < 0 ? -100 : static_cast<int32_t>(reinterpret_cast<intptr_t>(comboBoxDataAt(box, row)));
    }
    void tick()
    {
        shell.getAnimateWindowManager()->update();
        // Counting down keeps the indexes still to come valid if an update takes the last screen
        // off.
        for (int i = shell.getScreenCount() - 1; i >= 0; --i)
            shell.getScreenLayout(i)->runUpdate(nullptr);
        update();
    }
    std::string boxText()
    {
        GameWindow* message = find("MessageBox.wnd:StaticTextMessage");
        return message != nullptr ? narrow(staticTextContents(message)) : std::string();
    }
    int signals(const std::string& event) const
    {
        return static_cast<int>(std::count(scripts.uiEvents.begin(), scripts.uiEvents.end(), event));
    }

    // Leaves with Back and lets the shell finish the pop.
    void leave()
    {
        press("ButtonBack");
        // Ends as soon as the shell is empty; four ticks are the most the screen gets to finish.
        for (int i = 0; i < 4 && shell.getScreenCount() > 0; ++i)
            tick();
        ASSERT_EQ(shell.getScreenCount(), 0);
    }

    // Declared before `data`, whose constructor argument is this fixture's folder: members are
    // initialized in the order of declaration.
    SettingsFixture settings;
    GlobalData data;
    SkirmishSetupServices services;

private:
    GameStartServices* m_savedServices;
};

} // namespace Tests
