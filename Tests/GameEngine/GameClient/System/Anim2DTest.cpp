/*
 * Loads animation templates from definition text and plays animations made from them. The parsing
 * tests build their collections first, because the loader is handed only text and fills the
 * collections alive at that moment. The running tests skip the parser: a fixture writes
 * definitions directly, owns the logic clock and updates the collection, which steps its live
 * animations. The frame numbers seen are then compared with sequences worked out by hand.
 */
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"

#include "GameEngine/Settings/XferStatus.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tests::loadDefinitions;
using Tests::RecordingXfer;
using Tests::ReplayXfer;

// An image sequence appends a three-digit number, counted from 000, to its base name. Three frames
// of Spin resolve here, while a fourth would need Spin003.
constexpr const char* Images = "MappedImage Spin000\nEnd\nMappedImage Spin001\nEnd\nMappedImage Spin002\nEnd\n"
                               "MappedImage Dot\nEnd\n";

TEST(Animation, DefaultsAndFields)
{
    ImageCollection images;
    Anim2DCollection animations;
    ASSERT_EQ(loadDefinitions(Images), "");
    // NumberImages comes first because it creates the slots that the image fields fill. The mode
    // is written in lower case on purpose: mode names ignore case, template names do not.
    ASSERT_EQ(loadDefinitions("Animation Spin\n  NumberImages = 3\n  ImageSequence = Spin\n"
                              "  AnimationMode = ping_pong\n  AnimationDelay = 100\n  RandomizeStartFrame = Yes\nEnd\n"
                              "Animation Dots\n  NumberImages = 3\n  Image = Missing\n  Image = Dot\nEnd\n"),
              "");
    const Anim2DTemplate* spin = animations.findTemplateByName("Spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->getNumFrames(), 3);
    for (uint16_t frame = 0; frame < 3; ++frame)
        EXPECT_EQ(spin->getFrame(frame), images.findImageByName(AsciiString().format("Spin%03d", int(frame))));
    EXPECT_EQ(spin->getAnimMode(), ANIM_2D_PING_PONG);
    // The text gives the delay in milliseconds, the template holds it in logic frames.
    EXPECT_EQ(spin->getNumFramesBetweenUpdates(), 3); // 100 ms
    EXPECT_TRUE(spin->isRandomizedStartFrame());

    // An unknown image is ignored; a known one fills the first empty slot.
    const Anim2DTemplate* dots = animations.findTemplateByName("Dots");
    EXPECT_EQ(dots->getFrame(0), images.findImageByName("Dot"));
    EXPECT_EQ(dots->getFrame(1), nullptr);
    EXPECT_EQ(animations.findTemplateByName("spin"), nullptr); // exact names

    // The defaults of a block that names only its frames.
    ASSERT_EQ(loadDefinitions("Animation Plain\n  NumberImages = 1\nEnd\n"), "");
    // A frame count alone is enough for a block to load; the slots may stay without images.
    const Anim2DTemplate* plain = animations.findTemplateByName("Plain");
    EXPECT_EQ(plain->getNumFramesBetweenUpdates(), 0);
    EXPECT_EQ(plain->getAnimMode(), ANIM_2D_LOOP);
    EXPECT_FALSE(plain->isRandomizedStartFrame());
}

// The repeated block holds an unknown field, yet the load reports no error, so its fields are
// passed over unparsed. Finding After shows that the skipping stops at the block's own End.
TEST(Animation, ASecondBlockOfANameIsSkippedToItsEnd)
{
    Anim2DCollection animations;
    ASSERT_EQ(loadDefinitions("Animation Blink\n  NumberImages = 1\n  AnimationMode = ONCE\nEnd\n"
                              "Animation Blink\n  AnimationMode = LOOP_BACKWARDS\n  Bogus = 1\nEnd\n"
                              "Animation After\n  NumberImages = 2\nEnd\n"),
              "");
    EXPECT_EQ(animations.getTemplateCount(), 2u);
    EXPECT_EQ(animations.findTemplateByName("Blink")->getAnimMode(), ANIM_2D_ONCE);
    EXPECT_NE(animations.findTemplateByName("After"), nullptr);
}

TEST(Animation, Errors)
{
    ImageCollection images;
    ASSERT_EQ(loadDefinitions(Images), "");
    // Each entry becomes the body of a block that must fail to load. 70000 does not fit the 16-bit
    // frame count.
    const char* const bad[] = {
        "NumberImages = 0\n",
        "NumberImages = 70000\n",
        "ImageSequence = Spin\n",                     // before NumberImages
        "NumberImages = 4\n  ImageSequence = Spin\n", // Spin003 does not exist
        "NumberImages = 1\n  Image = Dot\n  Image = Dot\n",
        "Image = Dot\n", // no slot at all
        "AnimationMode = SIDEWAYS\n",
        "AnimationMode = LOOP\n", // a block that never names NumberImages has no frames
    };
    for (const char* fields : bad) {
        // A new collection for each entry keeps the name A unused. A repeated name would be
        // skipped without an error, and the bad field would never be parsed.
        Anim2DCollection animations;
        EXPECT_NE(loadDefinitions(std::string("Animation A\n  ") + fields + "End\n"), "") << fields;
    }
}

// ---- Running animations.

// A collection whose clock the test turns, with templates of `frames` images in each mode.
class Anim2DTest : public ::testing::Test {
protected:
    Anim2DTest()
    {
        animations.setFrameClock([this] { return now; });
    }

    // Writes the definition without the parser. The images stay null because these tests look at
    // frame numbers only, but the vector must still match numFrames. A delay of 0 steps on each
    // update.
    const Anim2DTemplate* make(const char* name, const char* mode, int frames, int delayFrames = 0)
    {
        Anim2DTemplate* animation = animations.newTemplate(name);
        Anim2DDefinition& definition = animation->definition();
        definition.numFrames = static_cast<uint16_t>(frames);
        definition.images.assign(static_cast<std::size_t>(frames), nullptr);
        definition.mode = INI::lookupNameIndex(mode, Anim2DModeNames);
        definition.framesBetweenUpdates = static_cast<uint16_t>(delayFrames);
        return animation;
    }
    // The frames shown over `updates` collection updates, one logic frame apart.
    std::vector<int> run(Anim2D& animation, int updates)
    {
        // The frame before the first update is kept too, so 6 updates give 7 entries.
        std::vector<int> shown{animation.currentFrame()};
        for (int i = 0; i < updates; ++i) {
            // The clock moves before the update, since a delayed animation measures the time since
            // its last step.
            ++now;
            animations.update();
            shown.push_back(animation.currentFrame());
        }
        return shown;
    }

    // Declared before the collection whose clock reads it, so it is initialised first and
    // destroyed last.
    uint32_t now = 100;
    Anim2DCollection animations;
};

TEST_F(Anim2DTest, ModesStepThroughTheirFrames)
{
    struct Case {
        const char* mode;
        std::vector<int> frames;
        bool finished;
    };
    // Ping-pong turns at an end without showing that frame twice: 0, 1, 2, 1. The once modes stay
    // on their last frame and are the only ones here to report completion.
    const Case cases[] = {
        {"PING_PONG", {0, 1, 2, 1, 0, 1, 2}, false}, {"PING_PONG_BACKWARDS", {2, 1, 0, 1, 2, 1, 0}, false},
        {"LOOP", {0, 1, 2, 0, 1, 2, 0}, false},      {"LOOP_BACKWARDS", {2, 1, 0, 2, 1, 0, 2}, false},
        {"ONCE", {0, 1, 2, 2, 2, 2, 2}, true},       {"ONCE_BACKWARDS", {2, 1, 0, 0, 0, 0, 0}, true},
        {"NONE", {0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& test : cases) {
        // The animation dies at the end of each pass, so the next mode is updated alone.
        Anim2D animation(make(test.mode, test.mode, 3), &animations);
        EXPECT_EQ(run(animation, 6), test.frames) << test.mode;
        EXPECT_EQ((animation.status() & Anim2D::STATUS_COMPLETE) != 0, test.finished) << test.mode;
    }
}

TEST_F(Anim2DTest, OnceBackwardsFinishesOnlyAtFrameZero)
{
    Anim2D animation(make("Down", "ONCE_BACKWARDS", 3), &animations);
    EXPECT_EQ(animation.currentFrame(), 2);
    EXPECT_EQ(animation.lastUpdateFrame(), 100u); // a start frame was chosen: now
    // Two updates take it from 2 to 0 without completing it. The third finds no frame left, sets
    // the flag and leaves the time of the last step alone.
    run(animation, 2);
    EXPECT_EQ(animation.currentFrame(), 0);
    EXPECT_EQ(animation.status() & Anim2D::STATUS_COMPLETE, 0);
    const uint32_t lastStep = animation.lastUpdateFrame();
    run(animation, 1);
    EXPECT_NE(animation.status() & Anim2D::STATUS_COMPLETE, 0);
    EXPECT_EQ(animation.lastUpdateFrame(), lastStep); // finishing is not a step
}

TEST_F(Anim2DTest, ADelayOfThreeAdvancesEveryThirdLogicFrame)
{
    // Created at clock 100, it steps at 103, 106 and 109.
    Anim2D animation(make("Slow", "LOOP", 4, 3), &animations);
    EXPECT_EQ(run(animation, 9), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3}));

    // Several updates within one logic frame advance a delayed animation once.
    Anim2D again(make("Slow2", "LOOP", 4, 3), &animations);
    // Three frames have passed, so the first update steps. The second finds none passed since that
    // step.
    now += 3;
    animations.update();
    animations.update();
    EXPECT_EQ(again.currentFrame(), 1);
}

TEST_F(Anim2DTest, TheLiveListRunsNewestFirstAndForgetsDeletedAnimations)
{
    const Anim2DTemplate* loop = make("Loop", "LOOP", 2);
    // Allocated by hand so that the test chooses when each one leaves the list. A link left behind
    // would make the final update touch freed memory.
    auto* first = new Anim2D(loop, &animations);
    auto* second = new Anim2D(loop, &animations);
    EXPECT_EQ(animations.newestAnimation(), second);
    delete second;
    EXPECT_EQ(animations.newestAnimation(), first);
    delete first;
    EXPECT_EQ(animations.newestAnimation(), nullptr);
    animations.update(); // nothing left to touch
}

TEST_F(Anim2DTest, RestartGoesBackToTheFirstFrameOfItsDirection)
{
    Anim2D forward(make("F", "LOOP", 4), &animations);
    Anim2D backward(make("B", "LOOP_BACKWARDS", 4), &animations);
    // Both animations share the collection, so this moves the backward one as well, from 3 to 1.
    run(forward, 2);
    now = 500;
    forward.restart();
    backward.restart();
    EXPECT_EQ(forward.currentFrame(), 0);
    EXPECT_EQ(backward.currentFrame(), 3);
    EXPECT_EQ(forward.lastUpdateFrame(), 500u);
}

TEST_F(Anim2DTest, SaveLoadSaveOfARunningAnimationGivesEqualBytes)
{
    const Anim2DTemplate* pingPong = make("P", "PING_PONG", 5, 2);
    Anim2D running(pingPong, &animations);
    // With a delay of 2, nine updates make four steps, to frame 4 at clock 108. The save is thus
    // taken at 109, in the middle of a delay.
    run(running, 9);
    running.setAlpha(0.25f);
    RecordingXfer save;
    running.xfer(save);
    // 20 bytes in all. One byte comes before the current frame, which is why the edit below starts
    // at index 1.
    ASSERT_EQ(save.bytes().size(), 1u + 2 + 4 + 1 + 2 + 2 + 4 + 4);

    // Loading needs the template but no collection. Saving the loaded animation again shows
    // whether a saved value was lost on the way.
    Anim2D loaded(pingPong, nullptr);
    ReplayXfer load(save.bytes());
    loaded.xfer(load);
    RecordingXfer again;
    loaded.xfer(again);
    EXPECT_EQ(again.bytes(), save.bytes());
    EXPECT_EQ(loaded.currentFrame(), running.currentFrame());

    // A frame outside the template's five is refused.
    std::vector<uint8_t> bad = save.bytes();
    bad[1] = 5; // currentFrame, low byte
    bad[2] = 0;
    Anim2D refused(pingPong, nullptr);
    ReplayXfer badLoad(bad);
    // Without the explicit failure after the call, a load that throws nothing would pass
    // unnoticed.
    try {
        refused.xfer(badLoad);
        ADD_FAILURE() << "a frame beyond the template was loaded";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }
}

TEST_F(Anim2DTest, ARandomStartFrameStaysWithinTheFrames)
{
    Anim2DTemplate* animation = animations.newTemplate("R");
    animation->definition().numFrames = 3;
    animation->definition().images.assign(3, nullptr);
    animation->definition().randomizeStartFrame = true;
    // Repeated because a single start could land within the range by chance.
    for (int i = 0; i < 50; ++i) {
        Anim2D started(animation, &animations);
        EXPECT_LT(started.currentFrame(), 3);
        EXPECT_EQ(started.lastUpdateFrame(), now);
    }
}

} // namespace
