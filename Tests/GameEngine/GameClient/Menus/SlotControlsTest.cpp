/*
 * Tests the controls of a game setup screen, one row for each slot, against a fixture that
 * supplies the setup, the panel, the texts and the window helpers. The constructor builds the rows
 * and their entries, a test then changes the setup's slots, and update() carries that state into
 * the windows, whose selection, enabled bit and colour are checked. Other tests call the fill,
 * select, create and label functions directly. Most combo box expectations read "text data", so
 * they pin both the wording shown and the value stored behind a row.
 */
#include "GameEngine/GameClient/Menus/GameSetupControls.h"
#include "Tests/GameEngine/GameClient/Menus/GameSetupFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::narrow;

class SlotControlsTest : public Tests::GameSetupFixture {
protected:
    // The fixture's panel and setup exist by now because the base class is constructed first. The
    // order in the body matters: slot states go in before the computer entries, and colours before
    // the lists that are filled from them.
    SlotControlsTest()
    {
        for (int i = 0; i < MAX_SLOTS; ++i) {
            slotCombos[i] = combo(10, 10 + 30 * i);
            colourCombos[i] = combo(170, 10 + 30 * i);
            sideCombos[i] = combo(330, 10 + 30 * i);
            teamCombos[i] = combo(490, 10 + 30 * i);
            markers[i] = button(panel, 650, 10 + 30 * i, 10, 10);
            startButtons[i] = button(panel, 700, 10 + 30 * i, 10, 10);
            for (const char* label : {"GUI:Open", "GUI:Closed", "GUI:EasyAI", "GUI:MediumAI", "GUI:HardAI"})
                comboBoxAddText(slotCombos[i], menuText(label), 0xFFFFFFFF);
            // The data of rows 0 to 4 is the slot state itself, so a plain state can be found by
            // its value: a closed slot selects row 1, a medium computer row 3.
            for (int32_t s = 0; s < 5; ++s)
                comboBoxSetDataAt(slotCombos[i], s, reinterpret_cast<void*>(static_cast<intptr_t>(s)));
            // These entries must follow the five plain ones, since the tests below count on the
            // first of them being row 5.
            addComputerPlayerEntries(slotCombos[i], 0xFFFFFFFF);
        }
        accept = button(panel, 760, 560, 30, 20);
        addColours(8);
        // The last argument marks an observer, who would be offered only the "none" entry; here
        // each slot gets the full list so that update() has rows to select from.
        for (int i = 0; i < MAX_SLOTS; ++i)
            fillColorComboBox(i, colourCombos, &setup, false);
    }
    void update()
    {
        updateSlotControls(&setup, slotCombos, colourCombos, sideCombos, teamCombos, markers, accept, startButtons);
    }
    // Markers without an image show acceptance by this colour, while image markers show it by
    // their enabled bit.
    static Color markerColour(const GameWindow* marker)
    {
        return marker->getInstanceData()->m_enabledDrawData[0].color;
    }

    // The arrays start as null and are filled by the constructor's body; the index is the slot
    // number, except in startButtons, where it is the start position.
    GameWindow* slotCombos[MAX_SLOTS] = {};
    GameWindow* colourCombos[MAX_SLOTS] = {};
    GameWindow* sideCombos[MAX_SLOTS] = {};
    GameWindow* teamCombos[MAX_SLOTS] = {};
    GameWindow* markers[MAX_SLOTS] = {};
    GameWindow* startButtons[MAX_SLOTS] = {};
    GameWindow* accept = nullptr;
};

TEST_F(SlotControlsTest, ColourListLeavesOutWhatOtherSlotsHold)
{
    // Slot 0 holds colour 0, so that colour is missing from slot 1's list. Slot 1's own colour 3
    // has to stay, or its current choice could not be shown.
    setup.human(0, true);
    setup.slots[0].setColor(0);
    setup.slots[1].setState(SLOT_EASY_AI);
    setup.slots[1].setColor(3);
    fillColorComboBox(1, colourCombos, &setup, false);
    EXPECT_EQ(entries(colourCombos[1]), (std::vector<std::string>{"GUI:??? -1", "COLOR:1 1", "COLOR:2 2", "COLOR:3 3",
                                                                  "COLOR:4 4", "COLOR:5 5", "COLOR:6 6", "COLOR:7 7"}));
    fillColorComboBox(1, colourCombos, &setup, true);
    EXPECT_EQ(entries(colourCombos[1]), (std::vector<std::string>{"GUI:None -1"}));
    EXPECT_EQ(comboBoxSelection(colourCombos[1]), 0);
}

TEST_F(SlotControlsTest, SidesArePlayableStartsOncePerSide)
{
    // The data of a side entry is the template's index in load order, not its row. Of the indices
    // 0 to 4, 1 has no starting building, 2 repeats the side of 0, and 3 is barred by its
    // persona's StartsEnabled = No. That leaves Blue 0 and Red 4 behind the random entry.
    ASSERT_EQ(Tests::loadDefinitions("PlayerTemplate FactionA\n  Side = Blue\n  StartingBuilding = HQ\nEnd\n"
                                     "PlayerTemplate FactionNoStart\n  Side = Grey\nEnd\n"
                                     "PlayerTemplate FactionA2\n  Side = Blue\n  StartingBuilding = HQ2\nEnd\n"
                                     "PlayerTemplate FactionLocked\n  Side = Gold\n  StartingBuilding = HQ\nEnd\n"
                                     "PlayerTemplate FactionB\n  Side = Red\n  StartingBuilding = HQ\nEnd\n"
                                     "ChallengeValdors\n  GeneralPersona0\n    StartsEnabled = No\n"
                                     "    PlayerTemplate = FactionLocked\n  End\n  GeneralPersona1\n"
                                     "    StartsEnabled = Yes\n    PlayerTemplate = FactionB\n  End\nEnd\n",
                                     INI_LOAD_NORMAL, "Sides.ini"),
              "");
    fillPlayerTemplateComboBox(2, sideCombos, &setup, false);
    EXPECT_EQ(entries(sideCombos[2]), (std::vector<std::string>{"GUI:Random -1", "SIDE:Blue 0", "SIDE:Red 4"}));
    EXPECT_EQ(comboBoxSelection(sideCombos[2]), 0);
    fillPlayerTemplateComboBox(2, sideCombos, &setup, true);
    EXPECT_EQ(entries(sideCombos[2]).back(), "GUI:Observer -2");
    // A team's data is one less than the number in its label, so -1 means no team, and that is all
    // an observer gets.
    fillTeamComboBox(2, teamCombos, &setup, false);
    EXPECT_EQ(entries(teamCombos[2]),
              (std::vector<std::string>{"Team:0 -1", "Team:1 0", "Team:2 1", "Team:3 2", "Team:4 3"}));
    fillTeamComboBox(2, teamCombos, &setup, true);
    EXPECT_EQ(entries(teamCombos[2]), (std::vector<std::string>{"Team:0 -1"}));
}

TEST_F(SlotControlsTest, ValuesOutsideTheChoicesAreAppendedAndSelected)
{
    text.texts["GUI:StartingMoneyFormat"] = "$%d";
    text.texts["ORV:MaxZoomPercent"] = "zoom %d";
    text.texts["ORV:GraceMinutes"] = "%d min";
    multiplayer.addStartingMoneyChoice(Money(5000, 0), false);
    multiplayer.addStartingMoneyChoice(Money(10000, 0), true);
    GameWindow* money = combo(10, 300);
    GameWindow* zoom = combo(10, 330);
    GameWindow* grace = combo(10, 360);

    setup.setStartingMoney(Money(10000, 0));
    fillStartingCashComboBox(money, &setup);
    EXPECT_EQ(entries(money), (std::vector<std::string>{"$5000 5000", "$10000 10000"}));
    EXPECT_EQ(comboBoxSelectedData(money), 10000);
    // 7777 is not among the choices, so it is added as row 2. The earlier rows appear once, which
    // shows that a refill clears the list first.
    setup.setStartingMoney(Money(7777, 0));
    fillStartingCashComboBox(money, &setup);
    EXPECT_EQ(entries(money), (std::vector<std::string>{"$5000 5000", "$10000 10000", "$7777 7777"}));
    EXPECT_EQ(comboBoxSelection(money), 2);

    // The regular steps run from 100 to 125 by 5. 112 falls between them and is appended as row 6
    // instead of being sorted in, so the regular rows keep their places: 110 is still row 2.
    fillMaxZoomComboBox(zoom, 112);
    EXPECT_EQ(entries(zoom),
              (std::vector<std::string>{"ORV:MaxZoomNormal 100", "zoom 105 105", "zoom 110 110", "zoom 115 115",
                                        "zoom 120 120", "zoom 125 125", "zoom 112 112"}));
    EXPECT_EQ(comboBoxSelection(zoom), 6);
    EXPECT_EQ(comboBoxSelectedZoom(zoom), 112);
    selectMaxZoom(zoom, 110);
    EXPECT_EQ(comboBoxSelection(zoom), 2);

    fillGracePeriodComboBox(grace, 7);
    EXPECT_EQ(entries(grace), (std::vector<std::string>{"ORV:GraceNone 0", "5 min 5", "10 min 10", "7 min 7"}));
    EXPECT_EQ(comboBoxSelectedData(grace), 7);
    // 0x10000 + 5 is 65541, whose low 16 bits are 5, so the "5 min" row is selected.
    selectGracePeriod(grace, 0x10000 + 5) /* compared as 16-bit values */;
    EXPECT_EQ(comboBoxSelection(grace), 1);
}

TEST_F(SlotControlsTest, ComputerEntriesCarryStateKindAndPersonality)
{
    // Twelve entries follow the five plain ones: three difficulties for each of four personality
    // values. The data packs the state in the low byte, the kind from bit 8 and the personality
    // from bit 16. 258 is 0x102, state 2 with kind 1; 65794 is 0x10102, the same with personality
    // 1.
    const std::vector<std::string> listed = entries(slotCombos[0]);
    ASSERT_EQ(listed.size(), 17u);
    EXPECT_EQ(listed[5], "GUI:EasyAI ORV:NewAISuffix 258");
    EXPECT_EQ(listed[8], "GUI:EasyAI (ORV:AIPersonalityAggressive) 65794");
    EXPECT_EQ(listed[16], "GUI:HardAI (ORV:AIPersonalityTurtle) " + std::to_string(0x30104));

    setup.human(0, true);
    // State, kind and personality together give 0x30104, the data of row 16. Slot 2 below sets no
    // kind, so it selects the plain medium row 3.
    setup.slots[1].setState(SLOT_BRUTAL_AI);
    setup.slots[1].setComputerKind(COMPUTER_KIND_NEW);
    setup.slots[1].setComputerPersonality(PERSONALITY_TURTLE);
    setup.slots[2].setState(SLOT_MED_AI);
    setup.slots[3].setState(SLOT_CLOSED);
    update();
    EXPECT_EQ(comboBoxSelection(slotCombos[1]), 16);
    EXPECT_EQ(comboBoxSelection(slotCombos[2]), 3);
    EXPECT_EQ(comboBoxSelection(slotCombos[3]), 1);
    EXPECT_TRUE(markers[1]->isHidden()) << "computers have no accept marker";
    EXPECT_TRUE(slotCombos[1]->isEnabledBit()) << "the host sets the slots";
    EXPECT_TRUE(colourCombos[1]->isEnabledBit()) << "and the computers' choices";
}

TEST_F(SlotControlsTest, MembersSeeDisabledSlotsAndAcceptMarkers)
{
    // Slots 0 and 1 are remote people and slot 2 is the local one, so this machine is a member and
    // not the host; the two assertions below confirm it before anything depends on it.
    setup.human(0, false);
    setup.human(1, false);
    setup.slots[1].setAccepted();
    setup.human(2, true);
    setup.slots[2].setHasMap(true);
    setup.setMap(AsciiString("maps\\somewhere\\somewhere.map"));
    // Only marker 2 gets the image status, so both ways of showing acceptance are covered in one
    // test.
    markers[2]->setStatus(WIN_STATUS_IMAGE);
    setup.slots[2].unAccept();
    ASSERT_EQ(setup.getLocalSlot(), 2);
    ASSERT_FALSE(setup.isLocalPlayerHost());
    update();
    for (int i = 0; i < MAX_SLOTS; ++i)
        EXPECT_FALSE(slotCombos[i]->isEnabledBit()) << i;
    EXPECT_TRUE(colourCombos[2]->isEnabledBit()) << "the member's own choices while not accepted";
    EXPECT_TRUE(accept->isEnabledBit());
    EXPECT_TRUE(startButtons[0]->isEnabledBit());
    EXPECT_EQ(narrow(comboBoxEditText(slotCombos[1])), "Human");
    EXPECT_EQ(markerColour(markers[1]), 0xFF00FF00u);
    EXPECT_FALSE(markers[2]->isEnabledBit()) << "an image marker of a slot that has not accepted";
    setup.slots[1].unAccept();
    update();
    EXPECT_EQ(markerColour(markers[1]), 0xFFFF0000u);

    // Once the local member has accepted, their choices, the accept button and the start buttons
    // are all locked, so the accepted setup cannot be altered from here.
    setup.slots[2].setAccepted();
    update();
    EXPECT_TRUE(markers[2]->isEnabledBit());
    for (GameWindow* window : {accept, colourCombos[2], sideCombos[2], teamCombos[2], startButtons[0], startButtons[7]})
        EXPECT_FALSE(window->isEnabledBit());
}

TEST_F(SlotControlsTest, StartPositionLabelsAndTheLoadScreensHiddenChoice)
{
    MapCacheEntry entry;
    entry.numPlayers = 8;
    entry.isMultiplayer = true;
    // The cache key is lower case while the setup names the map in mixed case; the labels below
    // appear only if the lookup ignores case.
    cache.store("maps\\eight\\eight.map", entry);
    setup.setMap(AsciiString("Maps\\Eight\\Eight.map"));
    setup.human(0, true);
    setup.slots[0].setTeam(-1);
    setup.slots[0].setStartPosition(0);
    setup.slots[1].setState(SLOT_EASY_AI);
    setup.slots[1].setStartPosition(5);
    // The middle value is the requested start position: slot 1 asked for 2 although it now holds
    // 5. The two differ so that the calls below can tell which one is labelled.
    setup.slots[1].setRequestedChoices(-1, 2, -1);
    setup.slots[2].setState(SLOT_EASY_AI);
    // Position 9 lies beyond the map's eight, so slot 2 must be passed over without indexing a
    // button.
    setup.slots[2].setStartPosition(9);
    TheGameInfo = &setup;
    multiplayer.showRandomStartPos = true;

    // A button shows the slot number plus one, so slot 1 at position 5 gives "NUMBER:2". Taken and
    // free positions also differ in their tooltips.
    labelStartPositionButtons(&setup, startButtons, false);
    EXPECT_EQ(narrow(startButtons[0]->getText()), "NUMBER:1");
    EXPECT_EQ(narrow(startButtons[5]->getText()), "NUMBER:2");
    EXPECT_EQ(narrow(startButtons[5]->getInstanceData()->getTooltipText()), "TOOLTIP:StartPositionN");
    EXPECT_EQ(narrow(startButtons[3]->getInstanceData()->getTooltipText()), "TOOLTIP:StartPosition");
    EXPECT_EQ(narrow(startButtons[2]->getText()), "");

    // With the last argument true, slot 1's label moves from the position it holds, 5, to the
    // requested 2, while the local player's stays at 0.
    labelStartPositionButtons(&setup, startButtons, true);
    EXPECT_EQ(narrow(startButtons[2]->getText()), "NUMBER:2") << "an enemy's choice made in the setup";
    EXPECT_EQ(narrow(startButtons[5]->getText()), "");
    EXPECT_EQ(narrow(startButtons[0]->getText()), "NUMBER:1");

    // This map is not in the cache, so no position is known and every start button is hidden.
    setup.setMap(AsciiString("maps\\missing\\missing.map"));
    labelStartPositionButtons(&setup, startButtons, false);
    for (GameWindow* button : startButtons)
        EXPECT_TRUE(button->isHidden());
}

TEST_F(SlotControlsTest, CreatedComboBoxesMayBeMissing)
{
    // The parent is exactly as large as the combo box inside it, 150 by 20, which leaves no room
    // for a neighbour. Creation then returns null unless a second template with space beside it is
    // given.
    GameWindow* tight = button(panel, 0, 400, 150, 20);
    GameWindow* full = combo(0, 0, 150, 20, tight);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(createGracePeriodComboBox(full, AsciiString("Test.wnd:ComboBoxGrace")), nullptr);
    EXPECT_EQ(createMaxZoomComboBox(full, nullptr, AsciiString("Test.wnd:ComboBoxZoom")), nullptr);
    GameWindow* made = createMaxZoomComboBox(full, slotCombos[0], AsciiString("Test.wnd:ComboBoxZoom"));
    ASSERT_NE(made, nullptr) << "beside the second template";
    EXPECT_EQ(made->getParent(), panel);

    // Callers may pass on a null from a failed creation: filling and selecting do nothing, and
    // reading gives 0, or 100 for the zoom.
    fillGracePeriodComboBox(nullptr, 5);
    selectMaxZoom(nullptr, 110);
    EXPECT_EQ(comboBoxSelectedData(nullptr), 0);
    EXPECT_EQ(comboBoxSelectedZoom(nullptr), 100);
}

TEST_F(SlotControlsTest, NotReadyChangesNothingAndNamedWindowsHide)
{
    setup.human(0, true);
    setup.slots[1].setState(SLOT_BRUTAL_AI);
    setSetupScreenReady(false);
    update();
    // The flag outlives the call, so it is set back before the checks; the second update() then
    // selects row 4, the plain entry of a computer without a kind.
    setSetupScreenReady(true);
    EXPECT_EQ(comboBoxSelection(slotCombos[1]), -1) << "nothing while the screen resolves its windows";
    update();
    EXPECT_EQ(comboBoxSelection(slotCombos[1]), 4);

    GameWindow* parent = button(panel, 0, 500, 100, 50);
    parent->setId(menuKey("Setup.wnd:Parent"));
    GameWindow* label = button(parent, 0, 0, 10, 10);
    label->setId(menuKey("Setup.wnd:StaticTextTeam"));
    // The last list holds name beginnings that are completed with a slot number, so "ComboBoxTeam"
    // reaches "ComboBoxTeam7".
    GameWindow* indexed = button(parent, 20, 0, 10, 10);
    indexed->setId(menuKey("Setup.wnd:ComboBoxTeam7"));
    // The name would match as well, but this window is a child of the panel, which shows that the
    // search is limited to the named parent.
    GameWindow* outside = button(panel, 40, 500, 10, 10);
    outside->setId(menuKey("Setup.wnd:ComboBoxTeam6"));
    showNamedWindows(false, "Setup.wnd", "Parent", {"StaticTextTeam"}, {"ComboBoxTeam"});
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(indexed->isHidden());
    EXPECT_FALSE(outside->isHidden()) << "only below the parent";
    showNamedWindows(true, "Setup.wnd", "Parent", {"StaticTextTeam"}, {"ComboBoxTeam"});
    EXPECT_FALSE(label->isHidden());
}

} // namespace
