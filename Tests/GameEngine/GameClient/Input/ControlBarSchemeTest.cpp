/*
 * Loads control bar scheme blocks from text and checks the records they leave in the scheme
 * manager. The first test follows one scheme through its defaults, a full block and a second block
 * of the same name, with images resolved through the image collection. The second loads a block
 * while no manager exists. An empty string from the loader means that the text was accepted.
 */
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Tests::loadDefinitions;

TEST(ControlBarScheme, DefaultsFieldsAndParts)
{
    // The collection and the manager must exist before any text is loaded, as the blocks are
    // stored in them.
    ImageCollection images;
    ControlBarSchemeManager schemes;
    // The images come first so that the names in the scheme below can be resolved to them.
    ASSERT_EQ(loadDefinitions("MappedImage Queue\nEnd\nMappedImage Slide\nEnd\n"), "");
    ASSERT_EQ(loadDefinitions("ControlBarScheme Plain\nEnd\n"
                              "ControlBarScheme Blue8x6\n  ScreenCreationRes = X:800 Y:600\n  Side = Blue\n"
                              "  QueueButtonImage = Queue\n  BuildUpClockColor = R:1 G:2 B:3 A:4\n"
                              "  MoneyUL = X:10 Y:20\n  GeneralButtonPushed = Queue\n"
                              "  ImagePart\n    Position = X:1 Y:2\n    Size = X:3 Y:4\n    ImageName = Slide\n"
                              "    Layer = 7\n  End\n"
                              "  AnimatingPart\n    Name = Slider\n    Animation = SLIDE_RIGHT\n    Duration = 100\n"
                              "    FinalPos = X:50 Y:0\n    ImagePart\n      Layer = 4\n    End\n  End\n"
                              "End\n"),
              "");
    // Found although the block spells it "Plain": names are compared without regard to case.
    const ControlBarScheme* plain = schemes.findScheme("plain");
    ASSERT_NE(plain, nullptr);
    // An empty block keeps the defaults: black with alpha 100 (0x64) here, and white with alpha 0
    // for the border below.
    EXPECT_EQ(plain->buildUpClockColor, 0x64000000u);
    EXPECT_EQ(plain->borderBuildColor, 0xFFFFFFu);
    EXPECT_EQ(plain->commandBarBorderColor, 0u);
    EXPECT_EQ(plain->queueButtonImage, nullptr);

    const ControlBarScheme* blue = schemes.findScheme("Blue8x6");
    EXPECT_EQ(blue->screenCreationRes, (ICoord2D{800, 600}));
    EXPECT_STREQ(blue->side.str(), "Blue");
    EXPECT_EQ(blue->queueButtonImage, images.findImageByName("Queue"));
    EXPECT_EQ(blue->buildUpClockColor, 0x04010203u);
    EXPECT_EQ(blue->moneyUL, (ICoord2D{10, 20}));
    ASSERT_EQ(blue->layers[0].size(), 1u); // layer 7 is stored as 0
    EXPECT_EQ(blue->layers[0][0]->image, images.findImageByName("Slide"));
    EXPECT_EQ(blue->layers[0][0]->size, (ICoord2D{3, 4}));
    ASSERT_EQ(blue->animations.size(), 1u);
    // The duration is kept in frames: 100 ms at 30 frames a second is 3.
    EXPECT_EQ(blue->animations[0]->duration, 3u);
    EXPECT_EQ(blue->animations[0]->finalPos, (ICoord2D{50, 0}));
    ASSERT_EQ(blue->layers[4].size(), 1u);
    // The animation only points at its image part; layer 4 owns it, so the two have to be dropped
    // together.
    EXPECT_EQ(blue->animations[0]->imagePart, blue->layers[4][0].get());

    // The same name in another case reuses the scheme: parts, side and most images are dropped,
    // colours, rectangles and the general button images stay.
    ASSERT_EQ(loadDefinitions("ControlBarScheme BLUE8X6\n  CommandBarBorderColor = R:9 G:9 B:9\nEnd\n"), "");
    // Still Plain and Blue8x6, so the pointer held in blue goes on naming the live record.
    EXPECT_EQ(schemes.getSchemes().size(), 2u);
    EXPECT_TRUE(blue->layers[0].empty() && blue->layers[4].empty() && blue->animations.empty());
    EXPECT_TRUE(blue->side.isEmpty());
    EXPECT_EQ(blue->screenCreationRes, (ICoord2D{0, 0}));
    EXPECT_EQ(blue->queueButtonImage, nullptr);
    // Index 2 is the pushed image, set by the first block and not named in the second.
    EXPECT_EQ(blue->generalButton[2], images.findImageByName("Queue"));
    EXPECT_EQ(blue->buildUpClockColor, 0x04010203u);
    EXPECT_EQ(blue->moneyUL, (ICoord2D{10, 20}));
    EXPECT_EQ(blue->commandBarBorderColor, 0xFF090909u);

    // This animation name is refused, and the loader answers with an error text.
    EXPECT_NE(loadDefinitions("ControlBarScheme X\n  AnimatingPart\n    Animation = SLIDE_LEFT\n  End\nEnd\n"), "");
}

TEST(ControlBarScheme, WithoutTheManagerTheBlockIsSkipped)
{
    // No manager is made in this test, yet the fields are passed over without an error.
    EXPECT_EQ(loadDefinitions("ControlBarScheme X\n  Side = Blue\n  MoneyUL = X:1 Y:2\nEnd\n"), "");
}

} // namespace
