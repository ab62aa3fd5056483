#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/System/Anim2D.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Tests::loadDefinitions;

constexpr const char* Images = "MappedImage Spin000\nEnd\nMappedImage Spin001\nEnd\nMappedImage Spin002\nEnd\n"
                               "MappedImage Dot\nEnd\n";

TEST(Animation, DefaultsAndFields)
{
    ImageCollection images;
    Anim2DCollection animations;
    ASSERT_EQ(loadDefinitions(Images), "");
    ASSERT_EQ(loadDefinitions("Animation Empty\nEnd\n"
                              "Animation Spin\n  NumberImages = 3\n  ImageSequence = Spin\n"
                              "  AnimationMode = ping_pong\n  AnimationDelay = 100\n  RandomizeStartFrame = Yes\nEnd\n"
                              "Animation Dots\n  NumberImages = 3\n  Image = Missing\n  Image = Dot\nEnd\n"),
              "");
    const Anim2DTemplate* empty = animations.findTemplateByName("Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getNumFrames(), 0);
    EXPECT_EQ(empty->getNumFramesBetweenUpdates(), 0);
    EXPECT_EQ(empty->getAnimMode(), ANIM_2D_LOOP);
    EXPECT_FALSE(empty->isRandomizedStartFrame());

    const Anim2DTemplate* spin = animations.findTemplateByName("Spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->getNumFrames(), 3);
    for (uint16_t frame = 0; frame < 3; ++frame)
        EXPECT_EQ(spin->getFrame(frame), images.findImageByName(AsciiString().format("Spin%03d", int(frame))));
    EXPECT_EQ(spin->getAnimMode(), ANIM_2D_PING_PONG);
    EXPECT_EQ(spin->getNumFramesBetweenUpdates(), 3); // 100 ms
    EXPECT_TRUE(spin->isRandomizedStartFrame());

    // An unknown image is ignored; a known one fills the first empty slot.
    const Anim2DTemplate* dots = animations.findTemplateByName("Dots");
    EXPECT_EQ(dots->getFrame(0), images.findImageByName("Dot"));
    EXPECT_EQ(dots->getFrame(1), nullptr);
    EXPECT_EQ(animations.findTemplateByName("spin"), nullptr); // exact names
}

TEST(Animation, ASecondBlockOfANameIsSkippedToItsEnd)
{
    Anim2DCollection animations;
    ASSERT_EQ(loadDefinitions("Animation Blink\n  AnimationMode = ONCE\nEnd\n"
                              "Animation Blink\n  AnimationMode = LOOP_BACKWARDS\n  Bogus = 1\nEnd\n"
                              "Animation After\nEnd\n"),
              "");
    EXPECT_EQ(animations.getTemplateCount(), 2u);
    EXPECT_EQ(animations.findTemplateByName("Blink")->getAnimMode(), ANIM_2D_ONCE);
    EXPECT_NE(animations.findTemplateByName("After"), nullptr);
}

TEST(Animation, Errors)
{
    ImageCollection images;
    ASSERT_EQ(loadDefinitions(Images), "");
    const char* const bad[] = {
        "NumberImages = 0\n",
        "NumberImages = 70000\n",
        "ImageSequence = Spin\n",                     // before NumberImages
        "NumberImages = 4\n  ImageSequence = Spin\n", // Spin003 does not exist
        "NumberImages = 1\n  Image = Dot\n  Image = Dot\n",
        "Image = Dot\n", // no slot at all
        "AnimationMode = SIDEWAYS\n",
    };
    for (const char* fields : bad) {
        Anim2DCollection animations;
        EXPECT_NE(loadDefinitions(std::string("Animation A\n  ") + fields + "End\n"), "") << fields;
    }
}

} // namespace
