/*
 * Covers the multiplayer settings at three stages: the built-in defaults, choices added by direct
 * calls, and blocks read from definition text. The fixture supplies the global data, which the
 * settings consult for starting money when no choice is marked as default. Colours are looked up
 * by index, where two negative values are special, or by tooltip name.
 */
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MultiplayerSettingsTest : public ::testing::Test {
protected:
    // Declared before the global data, whose environment is built from this folder's path; the
    // folder is therefore also removed last.
    Tests::TempFolder documents;
    GlobalData global{Tests::testEnvironment(documents.path())};
};

TEST_F(MultiplayerSettingsTest, WithoutColourBlocksOnlyRandomAndObserverExist)
{
    MultiplayerSettings settings;
    EXPECT_EQ(settings.colorCount(), 0);
    EXPECT_EQ(settings.colorByIndex(0), nullptr);
    EXPECT_EQ(settings.colorByIndex(-3), nullptr);
    // Only -1 and -2 have entries of their own outside the colour list; -3 above gives null, as
    // does 0 while the list is empty.
    for (int index : {-1, -2}) {
        ASSERT_NE(settings.colorByIndex(index), nullptr) << index;
        EXPECT_EQ(settings.colorByIndex(index)->color, 0xFFFFFFFFu);
        EXPECT_EQ(settings.colorByIndex(index)->nightColor, 0xFFFFFFFFu);
        EXPECT_TRUE(settings.colorByIndex(index)->tooltipName.isEmpty());
    }
    // The defaults hold without a settings block's fields.
    EXPECT_EQ(settings.initialCreditsMin, 5000);
    EXPECT_EQ(settings.initialCreditsMax, 10000);
    EXPECT_EQ(settings.startCountdownTimer, 0);
    EXPECT_EQ(settings.maxBeaconsPerPlayer, 3);
    EXPECT_TRUE(settings.useShroud && settings.showRandomPlayerTemplate && settings.showRandomStartPos &&
                settings.showRandomColor);
}

TEST_F(MultiplayerSettingsTest, StartingMoneyDefaultsToTheLastMarkedChoiceElseTheGlobalData)
{
    // A value unlike any choice added below, so a result of 7777 can only come from the global
    // data.
    global.defaultStartingCash = 7777;
    MultiplayerSettings settings;
    EXPECT_EQ(settings.getDefaultStartingMoney().countMoney(), 7777u);
    settings.addStartingMoneyChoice(Money(10000, 0), false);
    EXPECT_EQ(settings.getDefaultStartingMoney().countMoney(), 7777u);
    // Two choices are marked, 5000 and then 20000, and the later mark wins. The unmarked 10000
    // before them left the fallback in force.
    settings.addStartingMoneyChoice(Money(5000, 0), true);
    settings.addStartingMoneyChoice(Money(20000, 0), true);
    EXPECT_EQ(settings.getDefaultStartingMoney().countMoney(), 20000u);
    ASSERT_EQ(settings.getStartingMoneyChoices().size(), 3u);
    // Choices keep the order they were added in, and losing the default does not remove 5000 from
    // index 1.
    EXPECT_EQ(settings.getStartingMoneyChoices()[1].countMoney(), 5000u);
}

TEST_F(MultiplayerSettingsTest, ColourBlocksPackAndMatchByTooltipName)
{
    ASSERT_EQ(Tests::loadDefinitions("MultiplayerSettings\n  StartCountdownTimer = 5\nEnd\n"
                                     "MultiplayerColor First\n  TooltipName = Color:Orange\n"
                                     "  RGBColor = R:255 G:128 B:0\nEnd\n"
                                     "MultiplayerColor Color:Orange\n  RGBNightColor = R:0 G:0 B:255\nEnd\n"
                                     "MultiplayerColor First\nEnd\n"),
              "");
    // Loading leaves the settings object in the global pointer; the test takes ownership so that
    // it is deleted at the end.
    std::unique_ptr<MultiplayerSettings> settings(TheMultiplayerSettings);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->startCountdownTimer, 5);
    EXPECT_EQ(settings->maxBeaconsPerPlayer, 3);
    // The second block rewrote the first colour; the third, named like no tooltip, is new.
    ASSERT_EQ(settings->colorCount(), 2);
    // R 255, G 128, B 0 become FF, 80, 00 below a full alpha byte. The second block names only a
    // night colour, so the day colour from the first block must survive it.
    EXPECT_EQ(settings->colorByIndex(0)->color, 0xFFFF8000u);
    EXPECT_EQ(settings->colorByIndex(0)->nightColor, 0xFF0000FFu);
    EXPECT_EQ(settings->findColorByTooltipName("Color:Orange"), settings->colorByIndex(0));
    // The block's own name is not a search key once a tooltip is set: the first colour answers to
    // Color:Orange alone. That is why the third block, again called First, adds a colour at index
    // 1 with the default white.
    EXPECT_EQ(settings->findColorByTooltipName("First"), nullptr);
    EXPECT_EQ(settings->colorByIndex(1)->color, 0xFFFFFFFFu);
    EXPECT_EQ(settings->colorByIndex(2), nullptr);
}

} // namespace
