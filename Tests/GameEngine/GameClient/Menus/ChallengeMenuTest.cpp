/*
 * Checks how the challenge menu looks and reacts, on a small layout and three personas defined
 * here. The constructor loads images and definitions and writes the layout, and each test then
 * calls open() and moves time on with tick(), so updates can be counted exactly. Personas 0 and 2
 * can be selected, which lets the tests switch between two bios and two previews, while persona 1
 * starts locked. The last two tests cover what depends on screen transitions: the announcer and
 * the way out.
 */
#include "Tests/GameEngine/GameClient/Menus/ChallengeMenuFixture.h"

#include "GameEngine/GameClient/KeyDefs.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Each button is 50 by 50 at a height of 40: x = 140 gives the rectangle 140,40 to 190,90. That
// width of 50 is what a button keeps when no medallion resizes it. CHECK_LIKE is there for the
// tests that read the selected state through checked().
std::string pushButton(int index, int x)
{
    const std::string name = "ChallengeMenu.wnd:GeneralPosition" + std::to_string(index);
    return "WINDOW\n  WINDOWTYPE = PUSHBUTTON;\n  SCREENRECT = UPPERLEFT: " + std::to_string(x) +
           " 40, BOTTOMRIGHT: " + std::to_string(x + 50) + " 90, CREATIONRESOLUTION: 800 600;\n  NAME = \"" + name +
           "\";\n  STATUS = ENABLED+CHECK_LIKE;\n  STYLE = PUSHBUTTON+MOUSETRACK;\nEND\n";
}

std::string staticText(const char* name, int y)
{
    return "WINDOW\n  WINDOWTYPE = STATICTEXT;\n  SCREENRECT = UPPERLEFT: 200 " + std::to_string(y) +
           ", BOTTOMRIGHT: 700 " + std::to_string(y + 20) +
           ", CREATIONRESOLUTION: 800 600;\n  NAME = \"ChallengeMenu.wnd:" + name + "\";\n  STATUS = ENABLED;\nEND\n";
}

// Three persona buttons (the other nine are missing), the bio windows, Play and Back.
std::string ownLayout()
{
    // Two CHILD blocks are nested here: the menu parent holds the persona buttons, the bio window,
    // Play and Back, and the bio window holds the portrait and four texts. Each block needs its
    // own ENDALLCHILDREN and END, so the pair after the texts closes only the bio window. The
    // block at the top names the callbacks that run the menu, and without the update one tick()
    // would not move it.
    return "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\n  LAYOUTINIT = ChallengeMenuInit;\n  LAYOUTUPDATE = ChallengeMenuUpdate;\n"
           "  LAYOUTSHUTDOWN = ChallengeMenuShutdown;\nENDLAYOUTBLOCK\n"
           "WINDOW\n  WINDOWTYPE = USER;\n  SCREENRECT = UPPERLEFT: 0 0, BOTTOMRIGHT: 800 600, CREATIONRESOLUTION: 800 600;\n"
           "  NAME = \"ChallengeMenu.wnd:ParentChallengeMenu\";\n  STATUS = ENABLED;\n"
           "  SYSTEMCALLBACK = \"ChallengeMenuSystem\";\n  INPUTCALLBACK = \"ChallengeMenuInput\";\n  CHILD\n" +
           pushButton(0, 40) + pushButton(1, 140) + pushButton(2, 240) +
           "WINDOW\n  WINDOWTYPE = USER;\n  SCREENRECT = UPPERLEFT: 100 200, BOTTOMRIGHT: 700 400, CREATIONRESOLUTION: 800 600;\n"
           "  NAME = \"ChallengeMenu.wnd:ValdorsBioParent\";\n  STATUS = ENABLED;\n  CHILD\n"
           "WINDOW\n  WINDOWTYPE = USER;\n  SCREENRECT = UPPERLEFT: 110 210, BOTTOMRIGHT: 190 290, CREATIONRESOLUTION: 800 600;\n"
           "  NAME = \"ChallengeMenu.wnd:BioPortrait\";\n  STATUS = ENABLED;\nEND\n" +
           staticText("BioNameEntry", 210) + staticText("BioDOBEntry", 240) + staticText("BioBirthplaceEntry", 270) +
           staticText("BioStrategyEntry", 300) +
           "  ENDALLCHILDREN\nEND\n"
           "WINDOW\n  WINDOWTYPE = PUSHBUTTON;\n  SCREENRECT = UPPERLEFT: 600 500, BOTTOMRIGHT: 700 540, CREATIONRESOLUTION: 800 600;\n"
           "  NAME = \"ChallengeMenu.wnd:ButtonPlay\";\n  STATUS = ENABLED;\n  STYLE = PUSHBUTTON+MOUSETRACK;\nEND\n"
           "WINDOW\n  WINDOWTYPE = PUSHBUTTON;\n  SCREENRECT = UPPERLEFT: 100 500, BOTTOMRIGHT: 200 540, CREATIONRESOLUTION: 800 600;\n"
           "  NAME = \"ChallengeMenu.wnd:ButtonBack\";\n  STATUS = ENABLED;\n  STYLE = PUSHBUTTON+MOUSETRACK;\nEND\n"
           "  ENDALLCHILDREN\nEND\n";
}

// Persona 0 (blue medallions), persona 1 locked, persona 2 of a faction no template has.
const char* const OwnPersonas = "ChallengeValdors\n"
                                "  GeneralPersona0\n"
                                "    StartsEnabled = Yes\n"
                                "    BioNameString = Asha\n"
                                "    BioRankString = Col\n"
                                "    BioBranchString = Tanks\n"
                                "    BioStrategyString = Rush\n"
                                "    BioPortraitSmall = AshaFace\n"
                                "    Campaign = ChallengeOne\n"
                                "    PlayerTemplate = FactionBlue\n"
                                "    PreviewSound = AshaPreview\n"
                                "  End\n"
                                "  GeneralPersona1\n"
                                "    StartsEnabled = No\n"
                                "    PlayerTemplate = FactionBlue\n"
                                "  End\n"
                                "  GeneralPersona2\n"
                                "    StartsEnabled = Yes\n"
                                "    BioNameString = Orin\n"
                                "    BioStrategyString = Dig\n"
                                "    Campaign = ChallengeTwo\n"
                                "    PlayerTemplate = FactionNobody\n"
                                "    PreviewSound = OrinPreview\n"
                                "  End\n"
                                "End\n";

class ChallengeMenuTest : public Tests::ChallengeMenuFixture {
protected:
    ChallengeMenuTest()
    {
        // The medallions are wider than high, so that a test can tell which side sets the button's
        // size.
        addImage("MedalRegular", 40, 30);
        addImage("MedalSelect", 40, 30);
        addImage("MedalHilite", 40, 30);
        addImage("AshaFace", 64, 64);
        EXPECT_EQ(Tests::loadDefinitions("PlayerTemplate FactionRed\nEnd\n"
                                         "PlayerTemplate FactionBlue\n  DisplayName = FACTION:Blue\n"
                                         "  MedallionRegular = MedalRegular\n  MedallionSelect = MedalSelect\n"
                                         "  MedallionHilite = MedalHilite\nEnd\n"
                                         "Campaign ChallengeOne\n  FirstMission = Fight\n  IsChallengeCampaign = Yes\n"
                                         "  Mission Fight\n    Map = Maps\\Fight\\Fight.map\n  End\nEnd\n"),
                  "");
        EXPECT_EQ(Tests::loadDefinitions(OwnPersonas, INI_LOAD_NORMAL, "Data\\INI\\ChallengeMode.ini"), "");
        // This is the path that open() pushes, so the file must be written before a test opens the
        // menu.
        write("Menus/ChallengeMenu.wnd", ownLayout());
    }
    // Updates until the bio is typed out.
    void typeAll()
    {
        // Twenty updates at two characters each have room for forty, and Asha's four texts have
        // sixteen (4 + 3 + 5 + 4). Longer texts in the personas may need more updates.
        for (int i = 0; i < 20; ++i)
            tick();
    }
};

TEST_F(ChallengeMenuTest, ButtonsFollowThePersonasAndTakeTheirFactionsMedallions)
{
    open();
    const WinInstanceData& blue = *general(0)->getInstanceData();
    EXPECT_FALSE(general(0)->isHidden());
    EXPECT_TRUE(general(0)->isEnabledBit());
    EXPECT_STREQ(blue.m_enabledDrawData[0].image->getName().str(), "MedalRegular");
    EXPECT_STREQ(blue.m_hiliteDrawData[1].image->getName().str(), "MedalSelect");
    // The select image stands in entry 1 of both the hilite and the disabled set, while the
    // separate hilite image belongs to entry 0.
    EXPECT_STREQ(blue.m_disabledDrawData[1].image->getName().str(), "MedalSelect");
    EXPECT_STREQ(blue.m_hiliteDrawData[0].image->getName().str(), "MedalHilite");
    // Laid out at 50 by 50, the button takes 40 from the 40 by 30 image for both sides.
    EXPECT_EQ(general(0)->getWidth(), 40);
    EXPECT_EQ(general(0)->getHeight(), 40) << "square, by the image's width";

    EXPECT_TRUE(general(1)->isHidden()) << "not enabled at start";
    EXPECT_FALSE(general(1)->isEnabledBit());

    // A faction no template has keeps the layout's looks.
    EXPECT_FALSE(general(2)->isHidden());
    // FactionNobody is in no template, so no image is set and the width stays at the layout's 50;
    // the persona is still shown.
    EXPECT_EQ(general(2)->getInstanceData()->m_enabledDrawData[0].image, nullptr);
    EXPECT_EQ(general(2)->getWidth(), 50);

    // The bio waits for a hover and Play for a selection, so both start hidden.
    EXPECT_TRUE(find("ChallengeMenu.wnd:ValdorsBioParent")->isHidden());
    EXPECT_TRUE(find("ChallengeMenu.wnd:ButtonPlay")->isHidden());
    const SkirmishGameInfo* setup = campaigns.challengeGameInfo();
    ASSERT_NE(setup, nullptr) << "the menu makes the challenge record";
    EXPECT_TRUE(setup->isInSetup());
    // Slots 0 and 7 stand for the whole row: the record is in setup, but nobody has a place in it
    // until a game is started.
    EXPECT_EQ(setup->slotAt(0)->getState(), SLOT_CLOSED);
    EXPECT_EQ(setup->slotAt(7)->getState(), SLOT_CLOSED);
}

TEST_F(ChallengeMenuTest, HoverShowsABioTypedTwoCharactersAnUpdateAndTheSelectedOneStays)
{
    open();
    hoverGeneral(0, true);
    EXPECT_FALSE(find("ChallengeMenu.wnd:ValdorsBioParent")->isHidden());
    EXPECT_STREQ(find("ChallengeMenu.wnd:BioPortrait")->getInstanceData()->m_enabledDrawData[0].image->getName().str(),
                 "AshaFace");
    // The layout gives the portrait only ENABLED, so the image bit must have been set by the menu
    // along with the picture.
    EXPECT_NE(find("ChallengeMenu.wnd:BioPortrait")->getStatus() & WIN_STATUS_IMAGE, 0u);
    EXPECT_EQ(audio.count("GUILogoMouseOver"), 1);
    // Update 1 types "As", update 2 completes "Asha" and update 3 begins the next text with "Co".
    tick();
    EXPECT_EQ(text("BioNameEntry"), "As");
    tick();
    tick();
    // "Asha" then "Col": the sequence runs on into the next window.
    EXPECT_EQ(text("BioNameEntry"), "Asha");
    EXPECT_EQ(text("BioDOBEntry"), "Co");
    typeAll();
    EXPECT_EQ(text("BioDOBEntry"), "Col");
    EXPECT_EQ(text("BioBirthplaceEntry"), "Tanks");
    EXPECT_EQ(text("BioStrategyEntry"), "Rush");

    press(general(0));
    EXPECT_EQ(challengeMenuSelection(), 0);
    EXPECT_FALSE(find("ChallengeMenu.wnd:ButtonPlay")->isHidden());
    // Hovering the selected persona again: no new bio, no sound.
    hoverGeneral(0, false);
    hoverGeneral(0, true);
    // Read without a tick in between: a bio started anew would have emptied this entry.
    EXPECT_EQ(text("BioStrategyEntry"), "Rush");
    EXPECT_EQ(audio.count("GUILogoMouseOver"), 1);

    // Another persona's bio while hovered (its missing texts are the text store's answers), the
    // selected one's again after.
    hoverGeneral(2, true);
    EXPECT_EQ(audio.count("GUILogoMouseOver"), 2);
    // A new bio clears the old text at once, and the first letters come with the next update.
    EXPECT_EQ(text("BioNameEntry"), "");
    typeAll();
    EXPECT_EQ(text("BioNameEntry"), "Orin");
    EXPECT_EQ(text("BioStrategyEntry"), "Dig");
    // Leaving a persona that isn't selected brings back the selected one, and its bio is typed
    // again from the start, not restored whole.
    hoverGeneral(2, false);
    EXPECT_EQ(text("BioNameEntry"), "");
    typeAll();
    EXPECT_EQ(text("BioNameEntry"), "Asha");
}

TEST_F(ChallengeMenuTest, ASecondSelectionStopsTheFirstPreviewAndIgnoresOnlyTheUncheckMessage)
{
    open();
    // These clicks go to the button by name, unlike press(), which sends the menu only the
    // finished message. The button's own check state is part of what is tested here.
    ASSERT_GT(click("ChallengeMenu.wnd:GeneralPosition0"), 0);
    EXPECT_TRUE(checked(0));
    EXPECT_EQ(audio.played.back(), "AshaPreview");
    const AudioHandle first = audio.next - 1;

    ASSERT_GT(click("ChallengeMenu.wnd:GeneralPosition2"), 0);
    EXPECT_EQ(challengeMenuSelection(), 2);
    EXPECT_FALSE(checked(0)) << "the first persona's button is unchecked";
    EXPECT_TRUE(checked(2));
    // Exactly one handle is removed, so the second selection stops the old preview and leaves its
    // own running.
    EXPECT_EQ(audio.removed, std::vector<AudioHandle>{first});
    EXPECT_EQ(audio.played.back(), "OrinPreview");

    // The unchecking's message was the one ignored: the next press acts.
    ASSERT_GT(click("ChallengeMenu.wnd:GeneralPosition0"), 0);
    // Had the menu gone on ignoring messages, the selection would still be 2.
    EXPECT_EQ(challengeMenuSelection(), 0);
    EXPECT_EQ(audio.played.back(), "AshaPreview");
    EXPECT_FALSE(checked(2));
}

TEST_F(ChallengeMenuTest, TheAnnouncerSpeaksOncePerOpeningOnTheTenthUpdateWithTransitionsDone)
{
    // The audio list is kept across both rounds, so the round's number is also the count expected
    // before its announcement: 0 then 1 in the first, 1 then 2 in the second. The second round
    // shows that the menu counts afresh for each opening.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        // Set before open() so that the menu starts with its transition unfinished.
        transitions.done = false;
        open();
        for (int i = 0; i < 5; ++i)
            tick();
        EXPECT_EQ(audio.count("Taunts_VCAnnouncer01"), opening) << "transitions still running";
        transitions.done = true;
        // Nine updates are one short of the announcement. Had the five above been counted too,
        // this would be the fourteenth and the voice would already have been heard.
        for (int i = 0; i < 9; ++i)
            tick();
        EXPECT_EQ(audio.count("Taunts_VCAnnouncer01"), opening);
        tick();
        EXPECT_EQ(audio.count("Taunts_VCAnnouncer01"), opening + 1);
        // Well past the tenth update, the announcement must not come again.
        for (int i = 0; i < 20; ++i)
            tick();
        EXPECT_EQ(audio.count("Taunts_VCAnnouncer01"), opening + 1);
        shell.popImmediate();
        update();
    }
    EXPECT_NE(std::find(transitions.log.begin(), transitions.log.end(), "queue ChallengeMenuFade"),
              transitions.log.end());
}

TEST_F(ChallengeMenuTest, BackFadesOutThenPopsAndOnlyTheFadedCloseDropsTheRecord)
{
    // An immediate close (a game start) keeps the record for the campaign.
    open();
    // The screen is closed here without the Back button, and the record must outlive that because
    // the campaign goes on to use it.
    shell.hideForNewGame();
    EXPECT_NE(campaigns.challengeGameInfo(), nullptr);
    shell.popImmediate();
    update();

    open();
    ASSERT_GT(click("ChallengeMenu.wnd:GeneralPosition0"), 0);
    // Held back before Back is pressed, so that the fade can be seen as unfinished; with it done,
    // the next update would already pop the screen.
    transitions.done = false;
    press("ChallengeMenu.wnd:ButtonBack");
    EXPECT_EQ(transitions.log.back(), "back ChallengeMenuFade");
    // The record, the preview and the selection go as soon as Back is pressed, while the screen
    // itself stays until the fade is over.
    EXPECT_EQ(campaigns.challengeGameInfo(), nullptr);
    EXPECT_EQ(audio.removed.size(), 1u) << "the preview stops";
    EXPECT_EQ(challengeMenuSelection(), -1);
    tick();
    EXPECT_EQ(shell.getScreenCount(), 1) << "the fade runs";
    // One update after the transition ends is enough to pop the screen.
    transitions.done = true;
    tick();
    EXPECT_EQ(shell.getScreenCount(), 0);

    // Esc is the back button.
    open();
    // Both key messages are answered as handled, but it is the second, with 1 as its last
    // argument, that acts as Back. Transitions are still marked done from above, so a single tick
    // then closes the menu.
    EXPECT_EQ(ChallengeMenuInput(parent(), WMSG_KEY, KEY_ESC, 0), MSG_HANDLED);
    EXPECT_EQ(shell.getScreenCount(), 1) << "the key press alone";
    EXPECT_EQ(ChallengeMenuInput(parent(), WMSG_KEY, KEY_ESC, 1), MSG_HANDLED);
    tick();
    EXPECT_EQ(shell.getScreenCount(), 0);
}

} // namespace
