// The command bar's window callbacks, its popup description and the observer list, over the
// in-game interface's world with a bar layout that holds the windows they use.

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GameFont.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogicFrameFakes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Builds the bar's layout as text, one call for each window. The calls follow the nesting: a
// window opened with children stays open until its `close()`, and the last `close()` ends
// ControlBarParent.
std::string callbackBarLayout()
{
    std::string text = "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n";
    // Takes a position and a size, but the layout wants two corners: PowerWindow at 10, 470 with
    // size 10 by 120 is written as 10 470 to 20 590.
    auto window = [&text](const char* type, const std::string& name, int x, int y, int w, int h, const char* status,
                          bool children = false) {
        text += "WINDOW\n  WINDOWTYPE = " + std::string(type) + ";\n  SCREENRECT = UPPERLEFT: " + std::to_string(x) +
                " " + std::to_string(y) + ", BOTTOMRIGHT: " + std::to_string(x + w) + " " + std::to_string(y + h) +
                ", CREATIONRESOLUTION: 800 600;\n  NAME = \"ControlBar.wnd:" + name + "\";\n  STATUS = " + status +
                ";\n";
        // A window with children gets no END here, since its children must come first. Each call
        // with `children` set needs a matching `close()`, or the windows after it end up inside
        // it.
        text += children ? "  CHILD\n" : "END\n";
    };
    auto close = [&text] { text += "  ENDALLCHILDREN\nEND\n"; };
    window("USER", "ControlBarParent", 0, 462, 800, 138, "ENABLED", true);
    window("STATICTEXT", "MoneyDisplay", 360, 462, 80, 16, "ENABLED");
    window("USER", "PowerWindow", 10, 470, 10, 120, "ENABLED");
    window("USER", "CommandWindow", 200, 466, 280, 124, "ENABLED", true);
    window("PUSHBUTTON", "ButtonCommand01", 200, 470, 44, 36, "ENABLED");
    window("PUSHBUTTON", "ButtonCommand02", 246, 470, 44, 36, "ENABLED");
    close();
    window("PUSHBUTTON", "ButtonPlaceBeacon", 60, 470, 40, 20, "ENABLED");
    window("ENTRYFIELD", "EditBeaconText", 60, 500, 120, 20, "ENABLED");
    window("USER", "ObserverPlayerListWindow", 200, 466, 280, 124, "ENABLED", true);
    for (int i = 0; i < 8; ++i) {
        // Four columns 70 pixels apart and two rows 60 apart. For i = 5 the button stands at 270,
        // 530 and is 30 wide, and its label starts at 302, just right of it.
        window("PUSHBUTTON", "ButtonPlayer" + std::to_string(i), 200 + i % 4 * 70, 470 + i / 4 * 60, 30, 30, "ENABLED");
        window("STATICTEXT", "StaticTextPlayer" + std::to_string(i), 232 + i % 4 * 70, 470 + i / 4 * 60, 36, 16,
               "ENABLED");
    }
    close();
    // Lies on the same rectangle as the player list and starts hidden, so the list is what shows
    // until a player is picked.
    window("USER", "ObserverPlayerInfoWindow", 200, 466, 280, 124, "ENABLED+HIDDEN", true);
    window("STATICTEXT", "StaticTextNumberOfUnits", 200, 470, 60, 16, "ENABLED");
    window("STATICTEXT", "StaticTextPlayerName", 200, 490, 60, 16, "ENABLED");
    window("PUSHBUTTON", "ButtonCancel", 400, 470, 40, 20, "ENABLED");
    close();
    close();
    return text;
}

// The popup: a 102-pixel root over the bar, with a 56-pixel description window.
const char* const PopupLayout =
    "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n"
    "WINDOW\n  WINDOWTYPE = USER;\n"
    "  SCREENRECT = UPPERLEFT: 600 360, BOTTOMRIGHT: 796 462, CREATIONRESOLUTION: 800 600;\n"
    "  NAME = \"ControlBarPopupDescription.wnd:Root\";\n  STATUS = ENABLED;\n  CHILD\n"
    "  WINDOW\n    WINDOWTYPE = STATICTEXT;\n"
    "    SCREENRECT = UPPERLEFT: 604 366, BOTTOMRIGHT: 794 382, CREATIONRESOLUTION: 800 600;\n"
    "    NAME = \"ControlBarPopupDescription.wnd:StaticTextName\";\n    STATUS = ENABLED;\n  END\n"
    "  WINDOW\n    WINDOWTYPE = STATICTEXT;\n"
    "    SCREENRECT = UPPERLEFT: 604 384, BOTTOMRIGHT: 794 400, CREATIONRESOLUTION: 800 600;\n"
    "    NAME = \"ControlBarPopupDescription.wnd:StaticTextCost\";\n    STATUS = ENABLED;\n  END\n"
    "  WINDOW\n    WINDOWTYPE = STATICTEXT;\n"
    "    SCREENRECT = UPPERLEFT: 604 402, BOTTOMRIGHT: 714 458, CREATIONRESOLUTION: 800 600;\n"
    "    NAME = \"ControlBarPopupDescription.wnd:StaticTextDescription\";\n    STATUS = ENABLED;\n  END\n"
    "  ENDALLCHILDREN\nEND\n";

// Lets a test switch the end-of-game countdown on and off by hand, through the script engine the
// bar asks.
class CountdownScripts : public RecordingScriptEngine {
public:
    bool isEndOfGameCountdownRunning() const override { return countdown; }
    bool countdown = false;
};

// The world shared by the callback, tooltip and observer tests. It puts its own stores, scripts,
// recorder, game setup and clock in the place of the globals for one test and gives them back
// afterwards.
class BarCallbackWorld : public InGameUIWorld {
protected:
    // The old globals are saved in the initialiser list, before the body overwrites them.
    BarCallbackWorld()
        : m_savedStores{TheCommandButtonStore, TheCommandSetStore}, m_savedScripts(TheScriptEngine),
          m_savedRecorder(TheRecorder), m_savedInfo(TheGameInfo)
    {
        // The stores have to be in place before the load below, which defines a command button
        // that the beacon test later finds by name.
        TheCommandButtonStore = &m_buttons;
        TheCommandSetStore = &m_sets;
        TheScriptEngine = &scripts;
        TheRecorder = &recorder;
        TheGameInfo = &setup;
        setEngineClock(&clock);
        write("ControlBar.wnd", callbackBarLayout().c_str());
        write("ControlBarPopupDescription.wnd", PopupLayout);
        c.h.load("Object Rover\n  KindOf = SELECTABLE VEHICLE\nEnd\n"
                 "CommandButton Command_PlaceBeacon\n  Command = PLACE_BEACON\n  Options = NEED_TARGET_POS\nEnd\n");
        // Both layouts are written and the definitions loaded before the interface begins. The
        // bar's pointer is fetched after that.
        begin();
        bar = TheControlBar;
        // The popup tests reckon their line heights with these 10 pixels. The font takes effect
        // just where a test sets it on a window.
        font.height = 10;
    }
    ~BarCallbackWorld() override
    {
        // The interface goes first, while the stores, scripts and clock it was started with are
        // still installed. The globals are restored in this body because the members they point at
        // are destroyed right after it.
        endInterface();
        setEngineClock(nullptr);
        TheGameInfo = m_savedInfo;
        TheRecorder = m_savedRecorder;
        TheScriptEngine = m_savedScripts;
        TheCommandButtonStore = m_savedStores.buttons;
        TheCommandSetStore = m_savedStores.sets;
    }
    // Makes a stop command with the given labels, outside the button store. The fixture owns it
    // until the test ends, so a window may keep the pointer. Each button is allocated by itself,
    // so earlier pointers stay good when the vector grows.
    CommandButton* ownButton(const char* textLabel, const char* descriptLabel)
    {
        m_ownButtons.push_back(std::make_unique<CommandButton>(AsciiString("TestButton")));
        CommandButtonDefinition& definition = m_ownButtons.back()->definition();
        definition.command = GUI_COMMAND_STOP;
        definition.textLabel = AsciiString(textLabel);
        definition.descriptLabel = AsciiString(descriptLabel);
        return m_ownButtons.back().get();
    }
    // Finds a popup window by its short name: the layout's file name is put in front and the key
    // of the full name serves as the window's id.
    GameWindow* popupWindow(const char* name) const
    {
        const std::string full = std::string("ControlBarPopupDescription.wnd:") + name;
        return world.manager.getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(full.c_str())));
    }
    // Hands the bar's callback the message that a gadget was pressed, without any mouse input, and
    // returns the callback's answer.
    WindowMsgHandledType select(GameWindow* gadget)
    {
        return ControlBarSystem(barWindow("ControlBarParent"), WMSG_SELECTED, pointerParameter(gadget), 0);
    }
    // The stream's messages: type and the wide characters of each.
    std::vector<std::pair<int32_t, std::u16string>> drainWide()
    {
        std::vector<std::pair<int32_t, std::u16string>> lines;
        // Empties the stream from the front. The loop ends because deleting a message also takes
        // it out of the stream, so the next call gets the one behind it.
        while (GameMessage* message = stream.getFirstMessage()) {
            std::u16string characters;
            // Reads each argument as a wide character whatever its real type, so the text means
            // something just for messages made of characters. Callers throw away the output of
            // other messages.
            for (int n = 0; n < message->getArgumentCount(); ++n)
                characters.push_back(message->argumentAt(n).wideChar());
            lines.emplace_back(message->getType(), characters);
            delete message;
        }
        return lines;
    }

    // Belongs to the interface, not to the fixture, and is valid from `begin()` to
    // `endInterface()`.
    ControlBar* bar = nullptr;
    CountdownScripts scripts;
    FakeRecorder recorder;
    // Stands in as the game's setup. The network observer test fills its slots.
    SkirmishGameInfo setup;
    FakeClock clock{1'000'000'000};
    GameFont font;

private:
    CommandButtonStore m_buttons;
    // Built from `m_buttons`, which must therefore stay declared above it.
    CommandSetStore m_sets{m_buttons};
    // Filled by position in the constructor, the buttons first and the sets second, so the two
    // members must keep this order.
    struct {
        CommandButtonStore* buttons;
        CommandSetStore* sets;
    } m_savedStores;
    ScriptEngine* m_savedScripts;
    RecorderClass* m_savedRecorder;
    GameInfo* m_savedInfo;
    // Outlives the interface's windows, which may still point at these buttons while the
    // destructor's body runs.
    std::vector<std::unique_ptr<CommandButton>> m_ownButtons;
};

// ---- Bar callbacks.

using BarCallbacks = BarCallbackWorld;

TEST_F(BarCallbacks, DuringTheCountdownNoButtonReacts)
{
    // In a LAN game the beacon button would start its command, as the next test shows, so the
    // missing command below is due to the countdown alone.
    c.h.logic.setGameMode(GAME_LAN);
    scripts.countdown = true;
    EXPECT_EQ(select(barWindow("ButtonPlaceBeacon")), MSG_IGNORED);
    EXPECT_EQ(ui->getGUICommand(), nullptr);
    scripts.countdown = false;
    // With the countdown over, the same callback handles a press again.
    EXPECT_EQ(select(barWindow("ButtonCommand01")), MSG_HANDLED);
}

TEST_F(BarCallbacks, InSkirmishTheBeaconButtonIsAnOrdinaryCommandWindow)
{
    const CommandButton* beacon = bar->commandButtonByName(AsciiString("Command_PlaceBeacon"));
    ASSERT_NE(beacon, nullptr);
    c.h.logic.setGameMode(GAME_SKIRMISH);
    // The press counts as handled, yet no command is left waiting for a target. The same press in
    // a LAN game leaves the beacon's command waiting, because its options ask for a position.
    EXPECT_EQ(select(barWindow("ButtonPlaceBeacon")), MSG_HANDLED);
    EXPECT_EQ(ui->getGUICommand(), nullptr);
    c.h.logic.setGameMode(GAME_LAN);
    select(barWindow("ButtonPlaceBeacon"));
    EXPECT_EQ(ui->getGUICommand(), beacon);
}

TEST_F(BarCallbacks, BeaconTextGoesOutOnlyForOneSelectedObjectCutTo254CharactersAndEndsWithZero)
{
    GameWindow* entry = barWindow("EditBeaconText");
    ASSERT_NE(entry, nullptr);
    Object* first = place("Rover", OWN);
    Object* second = place("Rover", OWN);
    // Types the text, reports the entry field as finished and returns the messages this put into
    // the stream.
    auto done = [&](const std::u16string& text) {
        entry->setText(UnicodeString(text.c_str()));
        ControlBarSystem(barWindow("ControlBarParent"), WMSG_ENTRY_DONE, pointerParameter(entry), 0);
        return drainWide();
    };
    ui->selectDrawable(drawableOf(first));
    ui->selectDrawable(drawableOf(second));
    // Throws away what selecting the objects may have put into the stream, so the next result
    // holds just the beacon text. The same is done after the deselection.
    drainWide();
    EXPECT_TRUE(done(u"Here").empty());
    ui->deselectDrawable(drawableOf(second));
    drainWide();
    const auto one = done(u"Here");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, MSG_SET_BEACON_TEXT);
    // Each character is an argument of its own and the closing zero is one too, so "Here" makes
    // five.
    EXPECT_EQ(one[0].second, std::u16string(u"Here") + u'\0');
    const auto long256 = done(std::u16string(256, u'x'));
    ASSERT_EQ(long256.size(), 1u);
    // Of 256 characters 254 are kept, and the zero brings the message to 255 arguments.
    EXPECT_EQ(long256[0].second.size(), 255u);
    EXPECT_EQ(long256[0].second, std::u16string(254, u'x') + u'\0');
}

// ---- Popup description.

using BarTooltips = BarCallbackWorld;

TEST_F(BarTooltips, MovingToAnotherButtonHidesAtOnceAndShowsAfterThatWindowsDelay)
{
    table.texts["TIP:Stop"] = u"Stop";
    table.texts["TIP:StopDesc"] = u"Halts.";
    GameWindow* first = barWindow("ButtonCommand01");
    GameWindow* second = barWindow("ButtonCommand02");
    pushButtonSetCommand(first, ownButton("TIP:Stop", "TIP:StopDesc"));
    pushButtonSetCommand(second, ownButton("TIP:Stop", "TIP:StopDesc"));
    // Two different delays, so a bar that timed the second button by the first one's 200
    // milliseconds would show the popup too early below.
    first->getInstanceData()->m_tooltipDelay = 200;
    second->getInstanceData()->m_tooltipDelay = 500;
    // The first call starts the wait. At 150 milliseconds the popup is not yet due; at 210, past
    // the 200, it is.
    bar->showPopupDescription(first);
    clock.advanceMilliseconds(150);
    bar->showPopupDescription(first);
    EXPECT_FALSE(bar->isPopupDescriptionShown());
    clock.advanceMilliseconds(60);
    bar->showPopupDescription(first);
    EXPECT_TRUE(bar->isPopupDescriptionShown());
    EXPECT_EQ(std::u16string(staticTextContents(popupWindow("StaticTextName")).str()), u"Stop");

    // The call that finds another window takes the popup away and does no more, so the second wait
    // is counted from the call after it.
    bar->showPopupDescription(second);
    EXPECT_FALSE(bar->isPopupDescriptionShown());
    bar->showPopupDescription(second); // becomes the hovered window
    // After 300 milliseconds the first button's delay would be over but not this one's 500. The
    // next step brings the wait to 501.
    clock.advanceMilliseconds(300);
    bar->showPopupDescription(second);
    EXPECT_FALSE(bar->isPopupDescriptionShown());
    clock.advanceMilliseconds(201);
    bar->showPopupDescription(second);
    EXPECT_TRUE(bar->isPopupDescriptionShown());
}

TEST_F(BarTooltips, ThePopupGoesOnTheUpdateAfterTheCursorLeftAndAtOnceDuringTheCountdown)
{
    table.texts["TIP:Stop"] = u"Stop";
    table.texts["TIP:StopDesc"] = u"Halts.";
    GameWindow* button = barWindow("ButtonCommand01");
    pushButtonSetCommand(button, ownButton("TIP:Stop", "TIP:StopDesc"));
    button->getInstanceData()->m_tooltipDelay = 0;
    // One call to make the button the hovered window and a second, a millisecond later, to show
    // the popup. Even with a delay of 0 the first call alone is not enough.
    const auto hoverUntilShown = [&] {
        bar->showPopupDescription(button);
        clock.advanceMilliseconds(1);
        bar->showPopupDescription(button);
    };
    hoverUntilShown();
    ASSERT_TRUE(bar->isPopupDescriptionShown());
    // A hover keeps the popup through one update. The next update without a new hover hides it.
    bar->update();
    EXPECT_TRUE(bar->isPopupDescriptionShown()) << "the cursor rested on the button this frame";
    bar->update();
    EXPECT_FALSE(bar->isPopupDescriptionShown()) << "no hover since the last update";

    hoverUntilShown();
    scripts.countdown = true;
    // Hovering again just before the update rules out the cursor as the reason, so the countdown
    // alone must hide the popup.
    bar->showPopupDescription(button);
    bar->update();
    EXPECT_FALSE(bar->isPopupDescriptionShown()) << "wanted, but the game is ending";
    scripts.countdown = false;

    // Hidden from outside (a script): the same button's next hover fills and shows it again.
    hoverUntilShown();
    bar->hidePopupDescription();
    // The text changes while the popup is hidden. Finding "Halt" afterwards shows that the popup
    // was filled anew and not just made visible again with its old text.
    table.texts["TIP:Stop"] = u"Halt";
    hoverUntilShown();
    EXPECT_TRUE(bar->isPopupDescriptionShown());
    EXPECT_EQ(std::u16string(staticTextContents(popupWindow("StaticTextName")).str()), u"Halt");
}

TEST_F(BarTooltips, CostZeroHidesTheCostLineAndTheHeightNeverDropsBelow102)
{
    table.texts["TIP:Stop"] = u"Stop";
    table.texts["TIP:Short"] = u"Halts.";
    // With this font "Halts." takes one line of 10 pixels, 46 less than the description's 56. The
    // popup must not shrink by that amount but keep its 102.
    popupWindow("StaticTextDescription")->setFont(&font);
    ASSERT_TRUE(bar->fillPopupDescription(ownButton("TIP:Stop", "TIP:Short"), barWindow("ButtonCommand01")));
    EXPECT_TRUE(popupWindow("StaticTextCost")->isHidden());
    EXPECT_EQ(bar->popupDescriptionRoot()->getHeight(), 102);
    EXPECT_EQ(std::u16string(staticTextContents(popupWindow("StaticTextDescription")).str()), u"Halts.");
}

TEST_F(BarTooltips, ALongDescriptionGrowsThePopupUpwardKeepingItsBottom)
{
    // 110 - 10 pixels of wrap at 6 a character: 16 characters a line, 10 pixels a line.
    table.texts["TIP:Long"] = std::u16string(160, u'w'); // 10 lines: 100 pixels, 44 more than 56
    popupWindow("StaticTextDescription")->setFont(&font);
    GameWindow* root = bar->popupDescriptionRoot();
    int32_t x = 0;
    int32_t top = 0;
    root->getPosition(&x, &top);
    // The bottom edge is the fixed point. In the layout it lies at 462, where the bar begins, so a
    // popup growing downward would cover the buttons.
    const int32_t bottom = top + root->getHeight();
    ASSERT_TRUE(bar->fillPopupDescription(ownButton("TIP:Stop", "TIP:Long"), barWindow("ButtonCommand01")));
    int32_t newTop = 0;
    root->getPosition(&x, &newTop);
    // 102 and the 44 extra pixels make 146. The top moves up by the same 44, from 360 to 316 in
    // the layout's numbers, and 316 + 146 is again 462.
    EXPECT_EQ(root->getHeight(), 146);
    EXPECT_EQ(newTop, top - 44);
    EXPECT_EQ(newTop + root->getHeight(), bottom);
    EXPECT_EQ(popupWindow("StaticTextDescription")->getHeight(), 100);
}

TEST_F(BarTooltips, AModLabelsWrongConversionIsWrittenLiterally)
{
    // The label asks for a string where the bar supplies a number. That conversion stays in the
    // text as written, and the %d after it is still filled in.
    table.texts["CONTROLBAR:PowerDescription"] = u"%s made, %d used";
    // The power window is described without a command button. The beacon button's window, given
    // none either, has nothing to describe and the fill returns false.
    ASSERT_TRUE(bar->fillPopupDescription(nullptr, barWindow("PowerWindow")));
    EXPECT_EQ(std::u16string(staticTextContents(popupWindow("StaticTextDescription")).str()), u"%s made, 0 used");
    EXPECT_FALSE(bar->fillPopupDescription(nullptr, barWindow("ButtonPlaceBeacon")));
}

// ---- Observer list.

class ObserverList : public BarCallbackWorld {
protected:
    ObserverList()
    {
        // The first %s takes the player's name and the second the team's text.
        table.texts["CONTROLBAR:ObsPlayerLabel"] = u"%s of %s";
        // Character 5 is the digit after "Team:", so "Team:2" reads "T2". Short texts keep the
        // expected rows easy to read.
        for (const char* team : {"Team:0", "Team:1", "Team:2", "Team:3", "Team:4"})
            table.texts[team] = std::u16string(u"T") + static_cast<char16_t>(team[5]);
        table.texts["Team:AI"] = u"AI";
        // Everyone starts as an observer, so a test lists just the players it switches over. The
        // names run from P0 to P9 and then repeat, which does no harm while the tests use players
        // below 10.
        for (int32_t index = 0; index < 16; ++index) {
            FakePlayer& player = c.h.players.player(index);
            player.observer = true;
            player.displayName =
                UnicodeString((u"P" + std::u16string(1, static_cast<char16_t>(u'0' + index % 10))).c_str());
        }
    }
    std::u16string label(int32_t row) const { return std::u16string(bar->observerPlayerLabel(row)->getText().str()); }
};

TEST_F(ObserverList, NetworkRowsFollowTheSlotsWithTheirTeamsAndTheRestHide)
{
    // Makes the list go by the setup's slots. In a local game the tests below get a single row
    // instead.
    recorder.multiplayer = true;
    c.h.players.player(1).observer = false;
    c.h.players.player(3).observer = false;
    c.h.players.player(2).observer = false;
    setup.slotAt(1)->setState(SLOT_PLAYER);
    // Teams count from 0 and the label's number is one higher: team 1 reads "Team:2", and -1, no
    // team, reads "Team:0". A computer player without a team gets the "Team:AI" text.
    setup.slotAt(1)->setTeam(1);
    setup.slotAt(2)->setState(SLOT_EASY_AI);
    setup.slotAt(2)->setTeam(-1);
    setup.slotAt(3)->setState(SLOT_PLAYER);
    setup.slotAt(3)->setTeam(-1);
    bar->fillObserverList();
    // Rows are filled without gaps: slot 0 is not set up here, so slot 1 lands in row 0.
    EXPECT_EQ(label(0), u"P1 of T2");
    EXPECT_EQ(label(1), u"P2 of AI");
    EXPECT_EQ(label(2), u"P3 of T0");
    // The button carries its player, which is how a press on it later knows whose information to
    // open.
    EXPECT_EQ(pushButtonPlayer(bar->observerPlayerButton(0)), &c.h.players.player(1));
    EXPECT_FALSE(bar->observerPlayerButton(2)->isHidden());
    for (int32_t row = 3; row < 8; ++row) {
        EXPECT_TRUE(bar->observerPlayerButton(row)->isHidden()) << row;
        EXPECT_TRUE(bar->observerPlayerLabel(row)->isHidden()) << row;
    }
}

TEST_F(ObserverList, ALocalGameShowsTheFirstHumanNonObserverByName)
{
    recorder.multiplayer = false;
    c.h.players.player(2).observer = false;
    // Player 2 comes first and is no observer, but is a computer, so the row goes to player 4. The
    // label is the bare name, without a team.
    c.h.players.player(2).type = PLAYER_COMPUTER;
    c.h.players.player(4).observer = false;
    bar->fillObserverList();
    EXPECT_EQ(label(0), u"P4");
    for (int32_t row = 1; row < 8; ++row)
        EXPECT_TRUE(bar->observerPlayerButton(row)->isHidden()) << row;
}

TEST_F(ObserverList, APlayerButtonOpensItsInfoAndCancelEmptiesAndRebuilds)
{
    recorder.multiplayer = false;
    c.h.players.player(4).observer = false;
    bar->fillObserverList();
    GameWindow* info = barWindow("ObserverPlayerInfoWindow");
    GameWindow* list = barWindow("ObserverPlayerListWindow");
    // The press replaces the list with the information window and remembers the player.
    EXPECT_EQ(ControlBarObserverSystem(list, WMSG_SELECTED, pointerParameter(bar->observerPlayerButton(0)), 0),
              MSG_HANDLED);
    EXPECT_EQ(bar->observedPlayer(), &c.h.players.player(4));
    EXPECT_FALSE(info->isHidden());
    EXPECT_TRUE(list->isHidden());
    // The players change while the list is hidden, so "P5" in the first row can come just from a
    // rebuild on cancel, not from the old rows being shown again.
    c.h.players.player(4).observer = true;
    c.h.players.player(5).observer = false;
    ControlBarObserverSystem(info, WMSG_SELECTED, pointerParameter(barWindow("ButtonCancel")), 0);
    EXPECT_EQ(bar->observedPlayer(), nullptr);
    EXPECT_TRUE(info->isHidden());
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(label(0), u"P5");
}

} // namespace
