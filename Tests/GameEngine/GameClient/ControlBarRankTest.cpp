// The promotion window and the special-power shortcut bar for a real local player, over the sample
// layouts. Built into both test programs: the expectations that differ between the base game and
// the expansion read isExpansionBuild().

#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"
#include "Tests/Support/PlayerFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace Tests;

// Opens the file in binary so that its line endings reach the world's copy unchanged. A file that
// cannot be opened yields an empty string here and no error, so a wrong name shows up later, as
// windows the tests cannot find.
std::string sampleLayout(const char* name)
{
    std::ifstream file(std::string(ORVANE_SAMPLE_DATA "/Window/") + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The sciences form a chain: R1 comes with rank 1, Buy needs R1, and Deep needs Buy, with one
// point as the price of Buy and of Deep. Base belongs to FactionBlue from the start. The limits 0
// and 10 of the two ranks make one skill point worth ten percent. FactionWide shares the shortcut
// set and layout but asks for 14 buttons and names no purchase sets.
const char* const RankStores =
    "Science SCIENCE_Base\nEnd\n"
    "Science SCIENCE_R1\nEnd\n"
    "Science SCIENCE_Buy\n  SciencePurchasePointCost = 1\n  PrerequisiteSciences = SCIENCE_R1\nEnd\n"
    "Science SCIENCE_Deep\n  SciencePurchasePointCost = 1\n  PrerequisiteSciences = SCIENCE_Buy\nEnd\n"
    "Rank 1\n  SkillPointsNeeded = 0\n  SciencesGranted = SCIENCE_R1\nEnd\n"
    "Rank 2\n  SkillPointsNeeded = 10\nEnd\n"
    "SpecialPower PowerPlain\n  Enum = SPECIAL_BATTLESHIP_BOMBARDMENT\n  ShortcutPower = Yes\nEnd\n"
    "PlayerTemplate FactionBlue\n  Side = Blue\n  IntrinsicSciences = SCIENCE_Base\n"
    "  PurchaseScienceCommandSetRank1 = Rank1Set\n  PurchaseScienceCommandSetRank3 = Rank3Set\n"
    "  PurchaseScienceCommandSetRank8 = Rank8Set\n  SpecialPowerShortcutCommandSet = ShortcutSet\n"
    "  SpecialPowerShortcutWinName = GenPowersShortcutBarSample.wnd\n  SpecialPowerShortcutButtonCount = 6\nEnd\n"
    "PlayerTemplate FactionWide\n  Side = Blue\n  SpecialPowerShortcutCommandSet = ShortcutSet\n"
    "  SpecialPowerShortcutWinName = GenPowersShortcutBarSample.wnd\n  SpecialPowerShortcutButtonCount = 14\nEnd\n";

// ShortcutSet puts six unit-selection buttons before the power, so a world without those units
// lets Fire_Plain move up to the first window. Rank1Set and Rank3Set both offer Buy_Buy, while
// Rank8Set is empty. The buttons name sciences and a power that RankStores defines.
const char* const RankTypes =
    "Object TypeA\n  KindOf = VEHICLE\nEnd\nObject TypeB\n  KindOf = VEHICLE\nEnd\n"
    "Object TypeC\n  KindOf = VEHICLE\nEnd\nObject TypeD\n  KindOf = VEHICLE\nEnd\n"
    "Object TypeE\n  KindOf = VEHICLE\nEnd\nObject TypeF\n  KindOf = VEHICLE\nEnd\n"
    "Object Hq\n  KindOf = STRUCTURE COMMANDCENTER\n  Side = Blue\nEnd\n"
    "Object PowerHut\n  KindOf = STRUCTURE\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = PowerPlain\n  End\nEnd\n"
    "CommandButton Buy_Base\n  Command = PURCHASE_SCIENCE\n  Science = SCIENCE_Base\nEnd\n"
    "CommandButton Buy_Buy\n  Command = PURCHASE_SCIENCE\n  Science = SCIENCE_Buy\nEnd\n"
    "CommandButton Buy_Deep\n  Command = PURCHASE_SCIENCE\n  Science = SCIENCE_Deep\nEnd\n"
    "CommandButton All_A\n  Command = SELECT_ALL_UNITS_OF_TYPE\n  Object = TypeA\nEnd\n"
    "CommandButton All_B\n  Command = SELECT_ALL_UNITS_OF_TYPE\n  Object = TypeB\nEnd\n"
    "CommandButton All_C\n  Command = SELECT_ALL_UNITS_OF_TYPE\n  Object = TypeC\nEnd\n"
    "CommandButton All_D\n  Command = SELECT_ALL_UNITS_OF_TYPE\n  Object = TypeD\nEnd\n"
    "CommandButton All_E\n  Command = SELECT_ALL_UNITS_OF_TYPE\n  Object = TypeE\nEnd\n"
    "CommandButton All_F\n  Command = SELECT_ALL_UNITS_OF_TYPE\n  Object = TypeF\nEnd\n"
    "CommandButton Fire_Plain\n  Command = SPECIAL_POWER_FROM_SHORTCUT\n  SpecialPower = PowerPlain\nEnd\n"
    "CommandSet Rank1Set\n  1 = Buy_Base\n  2 = Buy_Buy\nEnd\n"
    "CommandSet Rank3Set\n  1 = Buy_Buy\n  2 = Buy_Deep\nEnd\n"
    "CommandSet Rank8Set\nEnd\n"
    "CommandSet ShortcutSet\n  1 = All_A\n  2 = All_B\n  3 = All_C\n  4 = All_D\n  5 = All_E\n  6 = All_F\n"
    "  7 = Fire_Plain\nEnd\n";

// Builds a two-player match around the bar. The constructor swaps in its own button and set
// stores, loads the definitions, makes the players, writes the layouts and then starts the
// interface; the destructor undoes this in the opposite direction. Tests change the local player,
// call a fill method of the bar and read the windows back as short strings through look() or
// shortcutLook().
class RankWorld : public InGameUIWorld {
protected:
    explicit RankWorld(const char* faction = "FactionBlue") : m_savedStores{TheCommandButtonStore, TheCommandSetStore}
    {
        TheCommandButtonStore = &m_buttons;
        TheCommandSetStore = &m_sets;
        // Goes before the types, because their buttons and the PowerHut behaviour refer to these
        // sciences and to PowerPlain by name.
        EXPECT_EQ(Tests::loadDefinitions(RankStores), "");
        c.h.load(RankTypes);
        // The order of the two sides matters: the nameless one takes index 0 and the faction's
        // side index 1, which is the index made local below and used again by local().
        sides.addSide(match.side("", "", false));
        sides.addSide(match.side("PlyrA", faction, true));
        match.players.newGame();
        match.players.setLocalPlayer(match.players.playerAt(1));
        // The layouts are written before begin() starts the interface. The second name must equal
        // the SpecialPowerShortcutWinName of the factions, or the shortcut bar would ask for a
        // different file.
        write("ValdorsExpPoints.wnd", sampleLayout("ValdorsExpPoints.wnd").c_str());
        write("GenPowersShortcutBarSample.wnd", sampleLayout("GenPowersShortcutBarSample.wnd").c_str());
        begin();
        // Read after begin(), since the global bar belongs to the running interface; until this
        // line the member is null.
        bar = TheControlBar;
    }
    // The interface ends first, then the logic drops its objects while the teams and players in
    // match still exist. The old stores come back last, but still before m_buttons and m_sets are
    // destroyed, so the globals do not keep pointing at dead members.
    ~RankWorld() override
    {
        endInterface();
        c.h.logic.reset();
        TheCommandButtonStore = m_savedStores.buttons;
        TheCommandSetStore = m_savedStores.sets;
    }
    GamePlayer& local() { return *match.players.playerAt(1); }
    // A science is identified by the name key of its name, so the same text as in RankStores finds
    // it.
    ScienceType science(const char* name) { return static_cast<ScienceType>(match.keys.nameToKey(name)); }
    // The default team makes the local player the owner, which is what the shortcut buttons look
    // for.
    Object* own(const char* type) { return c.h.create(type, local().getDefaultTeam()); }
    // The window's look: "h" hidden, "d" disabled, "e" enabled; "+" for ALWAYS_COLOR.
    static std::string look(const GameWindow* window)
    {
        // A missing window gets its own mark, so a wrong index or layout fails the comparison
        // instead of crashing the test.
        if (window == nullptr)
            return "?";
        // Hidden is asked first and wins: a window that is both hidden and disabled reads "h". An
        // owned science, disabled but keeping its colour, reads "d+".
        std::string text = window->isHidden() ? "h" : window->isEnabledBit() ? "e" : "d";
        return text + ((window->getStatus() & WIN_STATUS_ALWAYS_COLOR) != 0 ? "+" : "");
    }
    // Gives one letter per shortcut window in index order: "s" shown, "h" hidden, "?" absent. The
    // whole string covers SHORTCUT_BUTTON_COUNT windows, which may be more than the faction's
    // button count, so tests cut out the part they mean.
    std::string shortcutLook()
    {
        std::string text;
        for (int32_t i = 0; i < ControlBar::SHORTCUT_BUTTON_COUNT; ++i)
            text += bar->shortcutWindow(i) == nullptr ? "?" : bar->shortcutWindow(i)->isHidden() ? "h" : "s";
        return text;
    }

    ScienceStore scienceStore;
    RankInfoStore rankStore;
    SpecialPowerStore powerStore;
    PlayerWorld match;
    SidesList sides;
    ControlBar* bar = nullptr;

private:
    CommandButtonStore m_buttons;
    // Keeps a reference to m_buttons from its construction, so it has to stay declared after it.
    CommandSetStore m_sets{m_buttons};
    // The global stores found on entry. They are captured in the initializer list, before the
    // constructor body overwrites the globals.
    struct {
        CommandButtonStore* buttons;
        CommandSetStore* sets;
    } m_savedStores;
};

using Promotion = RankWorld;

// One point and rank 1's grant of R1 make Buy purchasable throughout; only the availability set
// for it changes. The window is filled again after each change, before its look is read.
TEST_F(Promotion, AHiddenRank3ScienceHidesItsButtonEvenWhenAffordable)
{
    local().addSciencePurchasePoints(1);
    bar->fillPromotionWindow(&local());
    EXPECT_EQ(look(bar->promotionButton(3, 0)), "e"); // Buy: affordable, prerequisite owned
    EXPECT_EQ(look(bar->promotionButton(3, 1)), "d"); // Deep: its root (R1) owned, but not Buy
    // Availability 2 hides the button and 1, set further down, merely disables it. The point is
    // still unspent in both cases, so neither result comes from a lack of points.
    local().setScienceAvailability(science("SCIENCE_Buy"), 2);
    bar->fillPromotionWindow(&local());
    EXPECT_EQ(look(bar->promotionButton(3, 0)), "h");
    local().setScienceAvailability(science("SCIENCE_Buy"), 1);
    bar->fillPromotionWindow(&local());
    EXPECT_EQ(look(bar->promotionButton(3, 0)), "d");
}

TEST_F(Promotion, WithoutPointsAffordableSciencesAreDisabledAndOwnedOnesKeepTheirColour)
{
    // Guards the premise: neither rank in RankStores names purchase points, so the player begins
    // with none and Buy can fail on price alone.
    ASSERT_EQ(local().getSciencePurchasePoints(), 0);
    bar->fillPromotionWindow(&local());
    EXPECT_EQ(look(bar->promotionButton(1, 0)), "d+"); // Base: owned
    EXPECT_EQ(look(bar->promotionButton(1, 1)), "d");  // Buy: needs a point
    // Index 2 stands for slot 3 of the set, and Rank1Set fills slots 1 and 2.
    EXPECT_EQ(look(bar->promotionButton(1, 2)), "h");  // no button in the slot
}

TEST_F(Promotion, TheGeneralButtonFlashesOnlyWhilePointsWait)
{
    // The bar layout of the world has no general button; the flash state is what the image follows.
    local().addSciencePurchasePoints(1);
    // The test reports the change itself; this call is what is expected to start the flashing,
    // before a frame has run.
    bar->onPurchasePointsChanged(&local());
    EXPECT_TRUE(bar->isRankFlashing());
    advance(1);
    EXPECT_TRUE(bar->isRankFlashing());
    EXPECT_EQ(bar->lastPurchasePoints(), 1);
    // Buy costs the one point there is, so the balance falls from 1 to 0. The test makes no report
    // this time: one more frame must be enough for the flashing to stop.
    local().purchaseScience(science("SCIENCE_Buy"));
    ASSERT_EQ(local().getSciencePurchasePoints(), 0);
    advance(1);
    EXPECT_FALSE(bar->isRankFlashing());
    bar->onPurchasePointsChanged(match.players.playerAt(0)); // not the local player
    EXPECT_FALSE(bar->isRankFlashing());
}

TEST_F(Promotion, TheRankTextsFollowTheProgram)
{
    // The first text is a format that takes the rank number, the second the title for rank 1
    // alone, so the two windows can be told apart by their content.
    table.texts["SCIENCE:Rank"] = u"Rank %d";
    table.texts["SCIENCE:Rank1"] = u"Recruit";
    bar->fillPromotionWindow(&local());
    // Windows are found by the key of "layout:control". A missing window gives "?" and not an
    // empty text, because the expansion expects the level text to be empty and a lost window would
    // otherwise pass for it.
    const auto text = [this](const char* name) {
        const std::string full = std::string("ValdorsExpPoints.wnd:") + name;
        const GameWindow* window =
            world.manager.getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(full.c_str())));
        return window != nullptr ? std::u16string(staticTextContents(window).str()) : std::u16string(u"?");
    };
    EXPECT_EQ(text("StaticTextTitle"), u"Recruit");
    // The same fill has two right answers: the expansion leaves this line blank, the base game
    // puts the number into the format and shows "Rank 1".
    EXPECT_EQ(text("StaticTextLevel"), isExpansionBuild() ? u"" : u"Rank 1");
    EXPECT_EQ(text("StaticTextRankPointsAvailable"), u"0");
}

TEST_F(Promotion, TheExperienceBarShowsTheShareOfTheWayToTheNextRank)
{
    local().addSkillPoints(5); // rank 1 starts at 0, rank 2 at 10
    EXPECT_EQ(ControlBar::experiencePercent(&local()), 50);
    // Skill points add up: 5 + 2 = 7 of the 10 between the two ranks gives 70. The percentage is
    // taken from the player on the call, so no bar update is needed in between.
    local().addSkillPoints(2);
    EXPECT_EQ(ControlBar::experiencePercent(&local()), 70);
}

using ShortcutBar = RankWorld;

// No TypeB exists, so slot 2 of the set has nothing to select. The buttons that succeed close the
// gap: A, C, D, E and F take windows 0 to 4 and window 5 stays hidden, instead of a hole at index
// 1.
TEST_F(ShortcutBar, ASetOfSixWhoseSecondFailsFillsFiveWindows)
{
    for (const char* type : {"TypeA", "TypeC", "TypeD", "TypeE", "TypeF"})
        own(type);
    // Comes before the fill, as it sets up the bar from the faction's layout and button count.
    bar->initShortcutBar(&local());
    ASSERT_EQ(bar->shortcutButtonCount(), 6);
    bar->fillShortcutBar(&local());
    EXPECT_EQ(shortcutLook().substr(0, 6), "sssssh");
}

// Runs the shortcut tests with the faction that asks for 14 buttons, so the power in slot 7 of
// ShortcutSet is not shut out by a count of six.
class ShortcutBarWide : public RankWorld {
protected:
    ShortcutBarWide() : RankWorld("FactionWide") {}
};

TEST_F(ShortcutBarWide, ATemplateCountOf14IsCutTo11)
{
    bar->initShortcutBar(&local());
    // The limit applies while the bar is set up: the template's 14 is lowered to 11 before a fill
    // takes place.
    EXPECT_EQ(bar->shortcutButtonCount(), 11);
}

TEST_F(ShortcutBarWide, APowerReadyInTwoObjectsShowsTheCountAndInOneNothing)
{
    c.h.logic.setFrame(20);
    own("PowerHut");
    // One hut exists at this point. The power moves from slot 7 of the set to window 0, and with a
    // count of one its text has to stay empty.
    bar->initShortcutBar(&local());
    bar->fillShortcutBar(&local());
    GameWindow* fire = bar->shortcutWindow(0); // the six type buttons fail: no objects
    ASSERT_NE(fire, nullptr);
    ASSERT_FALSE(fire->isHidden());
    bar->refreshShortcutCounts();
    EXPECT_EQ(std::u16string(fire->getText().str()), u"");
    own("PowerHut");
    // Only the counts are refreshed; the window keeps the button it got from the fill above. The
    // second hut raises the count from 1 to 2, the first value that is written out.
    bar->refreshShortcutCounts();
    EXPECT_EQ(std::u16string(fire->getText().str()), u"2");
}

// The test world's teams have no prototypes, so the base game's command-centre search finds
// nothing here: neither program finds the bar useful for a power that is no shortcut power source.
TEST_F(ShortcutBarWide, APowerThatIsNoShortcutSourceLeavesTheBarHidden)
{
    c.h.logic.setFrame(20);
    own("PowerHut");
    own("Hq");
    bar->initShortcutBar(&local());
    bar->fillShortcutBar(&local());
    // Proves that the fill did place a command, so the hidden parent checked below is a decision
    // of showShortcutBarIfUseful() and not the result of an empty bar.
    ASSERT_NE(pushButtonCommand(bar->shortcutWindow(0)), nullptr);
    bar->showShortcutBarIfUseful();
    ASSERT_NE(bar->shortcutParent(), nullptr);
    EXPECT_TRUE(bar->shortcutParent()->isHidden());
}

} // namespace
