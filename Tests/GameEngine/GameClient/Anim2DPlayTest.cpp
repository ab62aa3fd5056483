/*
 * Plays a three-frame loop and checks what moves it on: the client's update for an animation that
 * belongs to a collection, the draw itself for one that has none. The fixture builds the template
 * in the client's collection and points TheDisplay at a recorder, so each test can read both the
 * frame number and the draw calls that came out. The last frame has no image on purpose, to show
 * that such a frame still takes its turn in the loop but draws nothing.
 */
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/RecordingDisplay.h"

#include <gtest/gtest.h>

using namespace Tests;

namespace {

// The client's own animations, advanced by its update, drawn into a recording display.
class Anim2DPlayTest : public ::testing::Test {
protected:
    Anim2DPlayTest()
    {
        // Must come first: the template below is made in TheAnim2DCollection, which is the
        // client's own collection.
        c.client.init();
        for (Image& image : frames)
            image.definition().imageSize = ICoord2D{6, 4};
        Anim2DTemplate* loop = TheAnim2DCollection->newTemplate("Blink");
        loop->definition().numFrames = 3;
        loop->definition().images = {&frames[0], &frames[1], nullptr}; // the last frame has no image
        blink = loop;
        m_savedDisplay = TheDisplay;
        TheDisplay = &display;
    }
    // Runs before the members are destroyed, so TheDisplay does not point at a dead recorder.
    ~Anim2DPlayTest() override { TheDisplay = m_savedDisplay; }

    ClientHarness c;
    Image frames[2];
    const Anim2DTemplate* blink = nullptr;
    RecordingDisplay display;

private:
    Display* m_savedDisplay = nullptr;
};

TEST_F(Anim2DPlayTest, ALoopWithoutDelayAdvancesOnEveryClientUpdateAndNeverInRenderOnlyFrames)
{
    ASSERT_EQ(c.client.animations(), TheAnim2DCollection);
    Anim2D animation(blink, TheAnim2DCollection);
    c.client.update();
    EXPECT_EQ(animation.currentFrame(), 1);
    c.client.update(); // the same logic frame: a delay of 0 still advances
    EXPECT_EQ(animation.currentFrame(), 2);

    // Render-only frames draw the animation without a client update: it stays where it is.
    c.client.setRenderOnlyMarkers(true, true);
    for (int frame = 0; frame < 4; ++frame)
        animation.drawInRect(0, 0, 6, 4);
    EXPECT_EQ(animation.currentFrame(), 2);
    c.client.setRenderOnlyMarkers(false, false);
    c.client.update();
    // The third update wraps the three-frame loop from 2 back to 0.
    EXPECT_EQ(animation.currentFrame(), 0);
}

TEST_F(Anim2DPlayTest, DrawingPutsTheAlphaInTheTopByteAndAFrameWithoutImageDrawsNothing)
{
    Anim2D animation(blink, TheAnim2DCollection);
    animation.setAlpha(0.5f);
    animation.drawInRect(10, 20, 6, 4);
    ASSERT_EQ(display.draws.size(), 1u);
    EXPECT_EQ(display.draws[0].operation, "drawImage");
    // The rectangle is recorded as corners, not as a size: 10 + 6 = 16 and 20 + 4 = 24.
    EXPECT_EQ(display.draws[0].values, (std::vector<int32_t>{10, 20, 16, 24}));
    // 0.5 x 255 = 127.5 is cut to 127, or 0x7F, above a white 0xFFFFFF.
    EXPECT_EQ(display.draws[0].colours, (std::vector<uint32_t>{0x7FFFFFFFu}));
    EXPECT_EQ(display.draws[0].mode, DRAW_IMAGE_ALPHA);
    EXPECT_EQ(display.draws[0].image, &frames[0]);
    EXPECT_EQ(animation.currentImageWidth(), 6u);

    // The draw above did not advance this animation, so two updates take it from 0 to 2.
    c.client.update();
    c.client.update(); // frame 2: an empty slot
    display.draws.clear();
    animation.drawInRect(10, 20, 6, 4);
    EXPECT_TRUE(display.draws.empty());
    EXPECT_EQ(animation.currentImageWidth(), 0u);
}

TEST_F(Anim2DPlayTest, AnAnimationWithoutCollectionAdvancesWhenDrawnUnlessFrozen)
{
    Anim2D animation(blink, nullptr);
    animation.drawInRect(0, 0, 6, 4);
    EXPECT_EQ(animation.currentFrame(), 1);
    c.client.update(); // not the collection's: untouched
    EXPECT_EQ(animation.currentFrame(), 1);
    animation.setStatus(Anim2D::STATUS_FROZEN);
    animation.drawInRect(0, 0, 6, 4);
    EXPECT_EQ(animation.currentFrame(), 1);
}

} // namespace
