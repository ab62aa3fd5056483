// The command bar's device draw callbacks on a recording display: the power bar's segments and
// slider, and the map preview's fitted area.

#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/MapPreviewEntry.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DHudDraw.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string image(const char* name, int width, int height)
{
    return std::string("MappedImage ") + name + "\n  Coords = Left:0 Top:0 Right:" + std::to_string(width) +
           " Bottom:" + std::to_string(height) + "\nEnd\n";
}

class HudDrawTest : public ::testing::Test {
protected:
    HudDrawTest() : m_savedImages(TheMappedImageCollection)
    {
        TheMappedImageCollection = &images;
        resetHudDrawImages();
    }
    ~HudDrawTest() override
    {
        TheMappedImageCollection = m_savedImages;
        resetHudDrawImages();
    }
    void loadPowerImages(bool withSlider)
    {
        ASSERT_EQ(Tests::loadDefinitions(image("PowerPointY", 10, 8) + image("PowerPointR", 10, 8) +
                                         image("PowerPointG", 10, 8) +
                                         (withSlider ? image("PowerBarSlider", 6, 12) : "")),
                  "");
    }
    // The power bar of a 300 x 20 window at (100, 50); base 7 and 3 intervals: 100 pixels a power of 7.
    std::vector<Tests::RecordedDraw> drawPower(int32_t production, int32_t consumption)
    {
        Energy& energy = players.players.playerAt(0)->getEnergy();
        energy.adjustProduction(production - energy.getProduction());
        energy.adjustConsumption(consumption - energy.getConsumption());
        GameWindow* bar = world.window(nullptr, 100, 50, 300, 20);
        world.display.draws.clear();
        Y3DPowerDraw(bar, bar->getInstanceData());
        return world.display.draws;
    }
    const Image* named(const char* name) { return images.findImageByName(name); }

    Tests::WindowTestWorld world;
    Tests::PlayerWorld players;
    ImageCollection images;

private:
    ImageCollection* m_savedImages;
};

TEST_F(HudDrawTest, PowerBarSegmentsAndSlider)
{
    loadPowerImages(true);
    // No production: no segment; the slider at log7(10) x 100 = 118, centred on it, at the bottom.
    auto draws = drawPower(0, 10);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].image, named("PowerBarSlider"));
    EXPECT_EQ(draws[0].values, (std::vector<int32_t>{215, 58, 221, 70}));

    EXPECT_TRUE(drawPower(0, 0).empty());

    // 49 = 7^2: 200 pixels of green segments (10 wide), one more clipped to the right edge; a
    // consumption of 1 counts as 1.5: the slider at log7(1.5) x 100 = 20.
    draws = drawPower(49, 1);
    ASSERT_EQ(draws.size(), 22u);
    for (std::size_t i = 0; i < 21; ++i) {
        EXPECT_EQ(draws[i].image, named("PowerPointG"));
        EXPECT_EQ(draws[i].values[0], 100 + 10 * static_cast<int32_t>(i));
    }
    EXPECT_FALSE(draws[19].clipping);
    EXPECT_TRUE(draws[20].clipping);
    EXPECT_EQ(draws[20].clipRegion.lo.x, 300);
    EXPECT_EQ(draws[20].clipRegion.hi.x, 400);
    EXPECT_EQ(draws[21].values, (std::vector<int32_t>{117, 58, 123, 70}));

    // Far above 7^3: the bar stops at the window's width; consuming more than produced is red,
    // within the yellow range of 5 yellow.
    draws = drawPower(1000000, 20);
    EXPECT_EQ(draws.size(), 31u);
    EXPECT_EQ(draws[29].values[2], 400);
    EXPECT_EQ(drawPower(40, 41)[0].image, named("PowerPointR"));
    EXPECT_EQ(drawPower(40, 36)[0].image, named("PowerPointY"));
}

TEST_F(HudDrawTest, PowerBarWithoutItsSliderDrawsNothing)
{
    loadPowerImages(false);
    EXPECT_TRUE(drawPower(49, 10).empty());
}

TEST_F(HudDrawTest, WideMapInASquarePreviewLeavesQuarterBands)
{
    GameWindow* preview = world.window(nullptr, 20, 10, 100, 100);
    MapPreviewEntry entry;
    entry.extentWidth = 400.0f;
    entry.extentHeight = 200.0f;
    preview->setUserData(&entry);
    Y3DDrawMapPreview(preview, preview->getInstanceData());
    std::vector<std::vector<int32_t>> black;
    for (const Tests::RecordedDraw& draw : world.display.draws)
        if (draw.operation == "drawFillRect" && draw.colours[0] == 0xFF000000u)
            black.push_back(draw.values);
    EXPECT_EQ(black, (std::vector<std::vector<int32_t>>{{20, 10, 100, 25}, {20, 85, 100, 25}}));
}

} // namespace
