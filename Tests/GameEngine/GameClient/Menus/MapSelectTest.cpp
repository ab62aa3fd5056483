// The map selection screens: the solo screen's lists, difficulty and start, and the skirmish
// overlay over the setup screen (its lists by folder, the marked folder, OK, Back, Esc and the
// double click).
#include "Tests/GameEngine/GameClient/Menus/SkirmishOptionsFixture.h"

#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameClient/Menus/MapList.h"
#include "GameEngine/GameClient/Menus/MapSelectMenu.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Tests {
namespace {

// Runs both map selection screens on top of the skirmish setup fixture, with Duel as the stored
// skirmish map and Quad as a second multiplayer map. Windows are looked up by layout file and
// name, and button presses are sent as messages to the parent window. Results are read from the
// setup's game info, the stored settings and the list of appended game messages.
class MapSelectTest : public SkirmishOptionsFixture {
protected:
    MapSelectTest()
    {
        // Stored before a test opens the setup screen, so that Duel is the current map from which
        // the overlay starts.
        store("Skirmish.Map", DuelMap);
        storeQuad();
    }
    // The skirmish screen keeps its overlay across visits until it closes.
    ~MapSelectTest() override { closeSkirmishMapSelection(); }

    GameWindow* overlay(const std::string& name) { return find(("SkirmishMapSelectMenu.wnd:" + name).c_str()); }
    // Null while the overlay is closed, which is how the tests tell whether it is open.
    GameWindow* overlayParent() { return overlay("SkrimishMapSelectMenuParent"); }
    GameWindow* solo(const std::string& name) { return find(("MapSelectMenu.wnd:" + name).c_str()); }

    void openOverlay()
    {
        open();
        press("ButtonSelectMap");
        // On failure this returns only from the helper. The text of the message box is printed
        // because it may tell why the overlay did not open.
        ASSERT_NE(overlayParent(), nullptr) << boxText();
    }
    // A button of the window `parent` (the overlay's or the solo screen's) is pressed.
    void pressOn(GameWindow* parent, GameWindow* button)
    {
        ASSERT_NE(parent, nullptr);
        ASSERT_NE(button, nullptr);
        // Goes straight to the parent's message handling without mouse input, carrying the button
        // as the first parameter and its id as the second.
        TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    }
    // The list's rows as "name key".
    static std::vector<std::string> rows(GameWindow* list)
    {
        std::vector<std::string> lines;
        for (int32_t row = 0; row < listBoxEntryCount(list); ++row)
            lines.push_back(narrow(listBoxTextAt(list, row, listBoxColumnCount(list) - 1)) + " " +
                            mapListRowKey(list, row).str());
        return lines;
    }
    // Gives -1 for a key that is not listed. Passed to listBoxSelect, that clears the selection,
    // so a later OK would do nothing.
    static int32_t rowOf(GameWindow* list, const char* key)
    {
        for (int32_t row = 0; row < listBoxEntryCount(list); ++row)
            if (mapListRowKey(list, row) == AsciiString(key))
                return row;
        return -1;
    }
    static bool isMarked(GameWindow* radio)
    {
        // A missing window counts as not marked, so only a true result also proves that the radio
        // button exists.
        return radio != nullptr && (radio->getState() & WIN_STATE_SELECTED) != 0;
    }
};

TEST_F(MapSelectTest, SkirmishOverlayListsTheMultiplayerMapsAndMarksTheOfficialFolder)
{
    // The setting asks for the user folder, but the current map is an official one, and the
    // expectation below is that the map decides.
    store("Skirmish.UseSystemMapDir", "no");
    openOverlay();
    EXPECT_TRUE(isMarked(overlay("RadioButtonSystemMaps"))) << "the current map is official";
    EXPECT_FALSE(isMarked(overlay("RadioButtonUserMaps")));
    GameWindow* list = overlay("ListboxMap");
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Duel maps\\duel\\duel.map", "Quad maps\\quad\\quad.map"}))
        << "system maps: the multiplayer ones only";
    EXPECT_EQ(listBoxSelection(list), 0) << "the current map is selected";
    // Start buttons count from 0, so a two-player map shows 0 and 1 and hides 2, and a four-player
    // map shows up to 3.
    EXPECT_FALSE(overlay("ButtonMapStartPosition1")->isHidden()) << "Duel's preview shows its two starts";
    EXPECT_TRUE(overlay("ButtonMapStartPosition2")->isHidden());
    for (const char* host : {"MapWindow", "ComboBoxColor0", "ComboBoxTeam3", "ButtonStart", "ButtonSelectMap"})
        EXPECT_TRUE(window(host)->isHidden()) << host;
    // Back and Reset are disabled, unlike the controls above, which are hidden.
    EXPECT_FALSE(window("ButtonBack")->isEnabledBit());
    EXPECT_FALSE(window("ButtonReset")->isEnabledBit());

    // Selecting a row is enough to redraw the preview. The game info still holds Duel, because
    // only OK writes the map.
    listBoxSelect(list, 1);
    EXPECT_FALSE(overlay("ButtonMapStartPosition3")->isHidden()) << "the selection shows Quad's four starts";
    EXPECT_EQ(info()->getMap(), AsciiString(DuelMap)) << "choosing is not OK";
}

TEST_F(MapSelectTest, SkirmishOverlayUserFolderListsSoloMapsAboveMultiplayerMaps)
{
    // Two maps of the sample data in the user's own map folder.
    const std::filesystem::path user = std::filesystem::path(data.getUserDataFolder()) / "Maps";
    // Flat64 is a solo map and Duel a multiplayer one, so the order of the two rows shows how the
    // kinds are arranged. The files are in place before the screen opens.
    for (const char* name : {"Duel", "Flat64"}) {
        std::filesystem::create_directories(user / name);
        std::filesystem::copy_file(std::filesystem::path(ORVANE_SAMPLE_DATA) / "Maps" / name /
                                       (std::string(name) + ".map"),
                                   user / name / (std::string(name) + ".map"));
    }
    openOverlay();
    pressOn(overlayParent(), overlay("RadioButtonUserMaps"));
    const std::vector<std::string> listed = rows(overlay("ListboxMap"));
    ASSERT_EQ(listed.size(), 2u) << ::testing::PrintToString(listed);
    EXPECT_NE(listed[0].find("flat64.map"), std::string::npos) << "the solo map first";
    EXPECT_NE(listed[1].find("duel.map"), std::string::npos);
    EXPECT_EQ(stored("Skirmish.UseSystemMapDir"), "<none>") << "the overlay does not store the folder";
}

TEST_F(MapSelectTest, SkirmishOverlayOkWritesTheMapAndResetsEveryStartPosition)
{
    openOverlay();
    // Gives two slots a start position first, so that the reset to -1 after OK has something to
    // clear.
    slot(0).setStartPosition(1);
    slot(1).setStartPosition(0);
    GameWindow* list = overlay("ListboxMap");
    // Row -1 removes the selection the overlay made when it opened; otherwise OK would accept
    // Duel.
    listBoxSelect(list, -1);
    EXPECT_EQ(listBoxSelection(list), -1);
    pressOn(overlayParent(), overlay("ButtonOK"));
    ASSERT_NE(overlayParent(), nullptr) << "OK without a row does nothing";

    listBoxSelect(list, rowOf(list, "maps\\quad\\quad.map"));
    pressOn(overlayParent(), overlay("ButtonOK"));
    update();
    EXPECT_EQ(overlayParent(), nullptr) << "the overlay closed";
    // Key, CRC and size must change together, so that the setup never describes one map with
    // another's data.
    EXPECT_EQ(info()->getMap(), AsciiString("maps\\quad\\quad.map"));
    EXPECT_EQ(info()->getMapCRC(), 123456789u);
    EXPECT_EQ(info()->getMapSize(), 61234u);
    for (int i = 0; i < MAX_SLOTS; ++i)
        EXPECT_EQ(slot(i).getStartPosition(), -1) << "slot " << i;
    EXPECT_EQ(narrow(textEntryContents(window("TextEntryMapDisplay"))), "Quad");
    for (const char* host : {"MapWindow", "ComboBoxColor0", "ButtonStart", "ButtonSelectMap"})
        EXPECT_FALSE(window(host)->isHidden()) << host;
    EXPECT_TRUE(window("ButtonBack")->isEnabledBit());
    EXPECT_FALSE(window("ButtonMapStartPosition3")->isHidden()) << "the setup's preview shows Quad";
}

TEST_F(MapSelectTest, SkirmishOverlayEscAndDoubleClick)
{
    openOverlay();
    GameWindow* list = overlay("ListboxMap");
    // Quad is selected so that Back and OK differ: if Esc acted as OK, the map would become Quad
    // instead of staying Duel.
    listBoxSelect(list, rowOf(list, "maps\\quad\\quad.map"));
    key(KEY_ESC, false);
    key(KEY_ESC, true);
    update();
    EXPECT_EQ(overlayParent(), nullptr) << "Esc acts as Back";
    EXPECT_EQ(info()->getMap(), AsciiString(DuelMap)) << "Back keeps the map";
    EXPECT_FALSE(window("MapWindow")->isHidden());
    EXPECT_TRUE(window("ButtonBack")->isEnabledBit());

    press("ButtonSelectMap");
    ASSERT_NE(overlayParent(), nullptr);
    // The overlay was closed and opened again, so the list has to be looked up anew; the earlier
    // pointer belongs to the closed one.
    list = overlay("ListboxMap");
    // The row travels in the message and nothing is selected beforehand. The overlay opens with
    // the current map, Duel, selected, so getting Quad shows that the double-clicked row is used.
    TheWindowManager->sendSystemMessage(overlayParent(), WMSG_LISTBOX_DOUBLE_CLICKED, pointerParameter(list),
                                        static_cast<WindowMsgData>(rowOf(list, "maps\\quad\\quad.map")));
    update();
    EXPECT_EQ(overlayParent(), nullptr) << "a double click acts as OK";
    EXPECT_EQ(info()->getMap(), AsciiString("maps\\quad\\quad.map"));
}

TEST_F(MapSelectTest, SoloScreenListsByKindAndStartsTheChosenMap)
{
    shell.pushScreen(AsciiString(MapSelectLayoutFile));
    GameWindow* parent = solo("MapSelectMenuParent");
    ASSERT_NE(parent, nullptr);
    GameWindow* list = solo("ListboxMap");
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Flat64 maps\\flat64\\flat64.map"})) << "solo maps first";
    EXPECT_TRUE(isMarked(solo("RadioButtonSystemMaps")));
    pressOn(parent, solo("ButtonMultiplayer"));
    EXPECT_EQ(rows(list), (std::vector<std::string>{"Duel maps\\duel\\duel.map", "Quad maps\\quad\\quad.map"}));

    // Switching to the multiplayer maps leaves no row selected, so this OK must neither start a
    // game nor block the later one.
    pressOn(parent, solo("ButtonOK"));
    tick();
    EXPECT_TRUE(appended().empty()) << "OK without a row does nothing";

    pressOn(parent, solo("RadioButtonHardAI"));
    listBoxSelect(list, rowOf(list, "maps\\quad\\quad.map"));
    pressOn(parent, solo("ButtonOK"));
    // The map name is set as soon as OK is pressed, while the message that starts the game follows
    // only when the transitions are done.
    EXPECT_EQ(data.pendingMapName, AsciiString("maps\\quad\\quad.map"));
    transitions.done = false;
    tick();
    EXPECT_TRUE(appended().empty()) << "the start waits for the transitions";
    // Pressed while the start is still waiting. Exactly one new game message must follow, so Back
    // neither cancels the start nor adds anything.
    pressOn(parent, solo("ButtonBack"));
    transitions.done = true;
    tick();
    EXPECT_EQ(appended(), (std::vector<std::string>{"MSG_NEW_GAME 0 2 0"})) << "Back after OK is ignored";
}

TEST_F(MapSelectTest, SoloScreenFolderIsStoredAndEscIsBack)
{
    shell.pushScreen(AsciiString(MapSelectLayoutFile));
    GameWindow* parent = solo("MapSelectMenuParent");
    ASSERT_NE(parent, nullptr);
    pressOn(parent, solo("RadioButtonUserMaps"));
    EXPECT_EQ(stored("General.UseSystemMapDir"), "no");
    EXPECT_TRUE(rows(solo("ListboxMap")).empty()) << "no user maps";
    key(KEY_ESC, false);
    key(KEY_ESC, true);
    // Leaving may take several ticks, so up to four are allowed, and the loop ends as soon as no
    // screen is left.
    for (int i = 0; i < 4 && shell.getScreenCount() > 0; ++i)
        tick();
    EXPECT_EQ(shell.getScreenCount(), 0) << "Esc popped the screen";
    // Leaving by Esc must not start a game.
    EXPECT_TRUE(appended().empty());
}

} // namespace
} // namespace Tests
