// The device display's frame bookkeeping: letterbox, movie placement, frame rate, pacing, the
// distance entry, captures and screenshot names, the log lines, the terrain LOD benchmark and the
// model list file.
#include "GameEngine/GameClient/VideoBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayFrame.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace DisplayFrame;

// The bars are what remains of the screen when a 16:9 picture of full width is centred on it. The
// fade is a linear ramp over 1000 ms between 0 and 255, worked out from the time of the last
// change rather than from the number of steps.
TEST(DisplayFrameTest, LetterboxBarsFollowTheScreenAndFadeOverOneSecond)
{
    // 1920 x 9 / 16 is 1080, the full height, so nothing is left over. At 1024x768 the picture is
    // 576 high, and the 192 left over split into two bars of 96.
    EXPECT_EQ(letterboxBarHeight(1920, 1080), 0);
    EXPECT_EQ(letterboxBarHeight(1024, 768), 96);
    EXPECT_EQ(letterboxBarHeight(320, 240), 30);

    LetterboxFade fade;
    EXPECT_EQ(fade.step(100), 0) << "never letterboxed: no bars";
    fade.set(true, 1000);
    // 500 ms of 1000 give 127.5, cut to 127. By 2600 the second is over and the value stays at
    // 255.
    EXPECT_EQ(fade.step(1500), 127);
    EXPECT_EQ(fade.step(2600), 255);
    fade.set(true, 3000); // a repeat keeps the change time
    // Had the repeat restarted the fade, this step would give 0, since no time has passed since
    // 3000.
    EXPECT_EQ(fade.step(3000), 255);
    fade.set(false, 4000);
    // Fading out runs down from 255: a quarter of the second takes off 63.75, and the 191.25 left
    // is cut to 191.
    EXPECT_EQ(fade.step(4250), 191);
    EXPECT_EQ(fade.step(5200), 0);
    EXPECT_EQ(fade.step(6000), 0);
    // Across the 32-bit millisecond wrap.
    LetterboxFade wrapped;
    wrapped.set(true, 0xFFFFFF00u);
    // From 0xFFFFFF00 to the wrap are 256 ms and after it 244, so 500 in all. The unsigned
    // difference gives that, where comparing the two times directly would put the step before the
    // change.
    EXPECT_EQ(wrapped.step(0x000000F4u), 127);
}

// The movie is scaled until it fills the screen in one direction and is centred in the other.
// Aspects that nearly agree fill the screen, which avoids bars a pixel wide: 801/600 and 640/480
// differ by about 0.002. A movie with a zero width also fills it.
TEST(DisplayFrameTest, AMovieKeepsItsAspectCentredOnTheScreen)
{
    const struct {
        int32_t w, h, mw, mh;
        IRegion2D expected;
    } cases[] = {
        {1920, 1080, 640, 480, {{240, 0}, {1680, 1080}}}, // 4:3 on 16:9: 1440 wide from x 240
        {640, 480, 800, 400, {{0, 80}, {640, 400}}},      // 2:1 on 4:3: 320 high from y 80
        {800, 600, 640, 480, {{0, 0}, {800, 600}}},       // same aspect
        {801, 600, 640, 480, {{0, 0}, {801, 600}}},       // within 0.01
        {800, 600, 0, 480, {{0, 0}, {800, 600}}},         // no movie size
    };
    for (const auto& c : cases) {
        const IRegion2D got = movieRect(c.w, c.h, c.mw, c.mh);
        EXPECT_EQ(got, c.expected) << c.w << "x" << c.h << " movie " << c.mw << "x" << c.mh;
    }
}

// The meter keeps the rates of the last thirty gaps between calls and averages those rates, not
// the times. Gaps over half a second are dropped.
TEST(DisplayFrameTest, FrameRateSkipsLongGapsAndAveragesThirtySamples)
{
    FrameRateMeter meter;
    constexpr int64_t HZ = 1000000000;
    EXPECT_FLOAT_EQ(meter.average(30.0f), 30.0f) << "the limit before any sample";
    int64_t t = 0;
    // The first call has no earlier time to compare with, so it only sets the starting point; the
    // second one yields the first sample.
    meter.measure(t, HZ);
    meter.measure(t += HZ / 50, HZ); // 20 ms
    EXPECT_EQ(meter.sampleCount(), 1);
    EXPECT_NEAR(meter.average(30.0f), 50.0f, 0.01f);
    // The long gap adds no sample but still moves the starting point on. Otherwise the next gap
    // would measure 1.1 s and be dropped too.
    meter.measure(t += HZ * 6 / 10, HZ); // a gap of 0.6 s
    EXPECT_EQ(meter.sampleCount(), 1);
    meter.measure(t += HZ / 2, HZ); // exactly 0.5 s still counts
    EXPECT_EQ(meter.sampleCount(), 2);
    // The mean of 50 and 2 frames a second is 26. Dividing two frames by their 0.52 s would give
    // about 3.8 instead.
    EXPECT_NEAR(meter.average(30.0f), 26.0f, 0.01f);
    // Forty samples at 100 a second are ten more than the ring holds, so both the 50 and the 2 are
    // overwritten.
    for (int i = 0; i < 40; ++i)
        meter.measure(t += HZ / 100, HZ);
    EXPECT_EQ(meter.sampleCount(), 30);
    EXPECT_NEAR(meter.average(30.0f), 100.0f, 0.01f) << "the old samples left the ring";
}

// Two small rules share this test: which calls draw under a time multiplier, and how the 1500 base
// of the distance entry grows with the height ratio.
TEST(DisplayFrameTest, TimeMultiplierDrawsEveryThirdCallAndDistanceFollowsHeight)
{
    TimeMultiplierPacer pacer;
    std::string drawn;
    for (int i = 0; i < 7; ++i)
        drawn += pacer.drawsThisCall(3) ? 'D' : '.';
    // With a multiplier of 3 the first call draws and the next two are skipped, so calls 1, 4 and
    // 7 draw.
    EXPECT_EQ(drawn, "D..D..D");
    EXPECT_TRUE(pacer.drawsThisCall(1));
    EXPECT_TRUE(pacer.drawsThisCall(1));

    // 600 / 300 is 2, which doubles 1500 to 3000. The lines below change one argument at a time,
    // and each brings the plain 1500 back.
    EXPECT_FLOAT_EQ(distanceEntry(true, 600.0f, 300.0f, 1.25f), 3000.0f);
    EXPECT_FLOAT_EQ(distanceEntry(true, 600.0f, 300.0f, 1.0f), 1500.0f);
    EXPECT_FLOAT_EQ(distanceEntry(true, 200.0f, 300.0f, 1.25f), 1500.0f) << "a ratio below 1";
    // A zero divisor gives the base value, so no infinity reaches the entry.
    EXPECT_FLOAT_EQ(distanceEntry(true, 600.0f, 0.0f, 1.25f), 1500.0f);
    EXPECT_FLOAT_EQ(distanceEntry(false, 600.0f, 300.0f, 1.25f), 1500.0f);
}

// A repeated pass waits until 29 ms have passed since the last drawn one, and not at all with the
// frame limit off; the first pass of a frame never waits.
TEST(DisplayFrameTest, RepeatedPassesWait29MillisecondsWhileTheFrameLimitIsOn)
{
    Tests::FakeClock clock(1'000'000'000ull);
    DisplayFrame::PassPacer pacer;
    // The pacer has to be told when the frame starts, because the first pass is let through from
    // that state.
    pacer.startFrame(clock.multimediaTimeMs());
    const uint32_t start = clock.multimediaTimeMs();
    pacer.waitForPass(clock, [] { return true; });
    EXPECT_EQ(clock.multimediaTimeMs(), start) << "the first pass";
    clock.advanceMilliseconds(5);
    pacer.waitForPass(clock, [] { return true; });
    // 5 ms have already gone by, so the wait covers the other 24. The fake clock moves on while
    // the pacer waits, which lets the test run without real delay.
    EXPECT_EQ(clock.multimediaTimeMs(), start + 29);
    pacer.waitForPass(clock, [] { return false; });
    EXPECT_EQ(clock.multimediaTimeMs(), start + 29) << "no limit, no wait";
    int asked = 0;
    // The limit is asked about again during the wait, not just at its start. Three answers of true
    // cost 1 ms each and the fourth, false, ends it: 29 + 3 is 32, well short of a full wait of 29
    // ms.
    pacer.waitForPass(clock, [&] { return ++asked < 4; });
    EXPECT_EQ(clock.multimediaTimeMs(), start + 32) << "the limit switched off during the wait ends it";
}

// A client frame seen again is frozen (not for render-only frames); the animation clock moves by
// the frame duration on frames that are neither frozen nor render-only, and a render-only frame
// between logic steps hands on the last value, then the one ahead by the blend.
TEST(DisplayFrameTest, TheAnimationClockMovesOncePerClientFrameAndRunsAheadBetweenSteps)
{
    DisplayFrame::FrameFreeze freeze;
    // The arguments are whether time is held, the kind of frame and the client frame number. Kind
    // 0 is a full frame, 1 a redraw request and 2 a render-only frame. This redraw request already
    // records client frame 7, which is why the next line finds it repeated.
    EXPECT_FALSE(freeze.step(false, 1, 7));
    EXPECT_TRUE(freeze.step(false, 0, 7)) << "the same client frame again";
    EXPECT_FALSE(freeze.step(false, 2, 7)) << "render-only frames do not count frames";
    EXPECT_FALSE(freeze.step(false, 0, 8));
    EXPECT_TRUE(freeze.step(true, 2, 8)) << "time held";

    DisplayFrame::AnimationClock clock;
    // The arguments are the kind, frozen, time held, interpolating, the blend fraction and the
    // frame duration in ms. The result lists the clock values to hand on, one or two of them, so
    // the count is checked before the values are read.
    DisplayFrame::AnimationClock::Settings set = clock.step(1, false, false, false, 1.0f, 33);
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(set.values[0], 33u);
    set = clock.step(0, true, false, false, 1.0f, 33);
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(set.values[0], 33u) << "a frozen frame keeps the clock";
    set = clock.step(2, false, false, true, 0.5f, 33);
    ASSERT_EQ(set.count, 2);
    EXPECT_EQ(set.values[0], 33u) << "the value last handed on";
    EXPECT_EQ(set.values[1], 49u) << "33 + (int)(33 x 0.5)";
    set = clock.step(2, false, true, true, 0.9f, 33);
    ASSERT_EQ(set.count, 1) << "held time does not run ahead, and 49 is later than 33";
    EXPECT_EQ(set.values[0], 33u);
    // Of the four steps just the first moved the clock itself. The 49 was a look ahead for drawing
    // and was not added to it, or the next logic step would count that time twice.
    EXPECT_EQ(clock.clockMs(), 33u);
}

// The dynamic detail level follows the frame rate only in a game with the level on and a free clock.
TEST(DisplayFrameTest, TheDynamicDetailLevelIsVeryHighUnlessAGameRunsOnAFreeClock)
{
    // The arguments are the dynamic level switch, whether a game runs, the fixed time step and the
    // level found from the frame rate. That level, 1, passes through here; in the other three
    // cases it is ignored and 3 is returned.
    EXPECT_EQ(dynamicLodLevel(true, true, false, 1), 1);
    EXPECT_EQ(dynamicLodLevel(false, true, false, 1), 3) << "the dynamic level off";
    EXPECT_EQ(dynamicLodLevel(true, false, false, 1), 3) << "no game";
    EXPECT_EQ(dynamicLodLevel(true, true, true, 1), 3) << "-fixedTimeStep";
}

// The water moves with the blend between logic steps: the fraction while interpolating with time
// running, 0 on full frames and while time is held, and no step at all on a redraw request.
TEST(DisplayFrameTest, TheWaterFollowsTheBlendBetweenLogicSteps)
{
    struct Case {
        int32_t kind;
        bool held, interpolating;
        float fraction;
        bool steps;
        float water;
    };
    // The columns follow the struct: kind, held, interpolating, fraction, then the expected step
    // flag and water value. The fourth row has a fraction of 0.75 but holds time, so the water
    // gets 0.
    const Case cases[] = {
        {0, false, false, 1.0f, true, 0.0f}, {2, false, true, 0.25f, true, 0.25f}, {2, false, true, 0.75f, true, 0.75f},
        {2, true, true, 0.75f, true, 0.0f},  {2, false, false, 1.0f, true, 0.0f},  {1, false, true, 0.5f, false, 0.0f},
    };
    for (const Case& c : cases) {
        // A new clock for each case keeps one row's values from leaking into the next.
        DisplayFrame::AnimationClock clock;
        const DisplayFrame::AnimationClock::Settings set =
            clock.step(c.kind, c.held, c.held, c.interpolating, c.fraction, 33);
        EXPECT_EQ(set.stepsWater, c.steps) << "kind " << c.kind << " fraction " << c.fraction;
        // An exact comparison works here because 0, 0.25 and 0.75 have exact float forms.
        EXPECT_EQ(set.waterFraction, c.water) << "kind " << c.kind << " fraction " << c.fraction << " held " << c.held;
    }
}

// While a map loads a pass draws the loading frame (unless nothing is drawn at all), and a frozen
// full frame repeats while a camera move runs: pause and the script engine end the repeats, but
// not while a map loads.
TEST(DisplayFrameTest, LoadingFramesDrawTheLoadScreenAndRepeatRegardlessOfPause)
{
    // The facts as constructed describe an ordinary full frame, and each step below changes one or
    // two of them. The earlier changes stay in force unless they are set back.
    DisplayFrame::PassFacts pass;
    EXPECT_EQ(passContent(pass), PassContent::FULL);
    pass.mapLoading = true;
    EXPECT_EQ(passContent(pass), PassContent::LOADING);
    pass.kind = 2;
    EXPECT_EQ(passContent(pass), PassContent::LOADING) << "a render-only frame while loading";
    pass.kind = 1;
    EXPECT_EQ(passContent(pass), PassContent::NOTHING) << "a redraw request renders nothing";
    pass.kind = 0;
    pass.fastForwardSkip = true;
    // The map is still loading here, so this also shows that a skipped frame wins over the loading
    // screen. The same holds for the check after the intro below.
    EXPECT_EQ(passContent(pass), PassContent::NOTHING);
    pass.fastForwardSkip = false;
    pass.afterIntro = true;
    EXPECT_EQ(passContent(pass), PassContent::NOTHING);

    DisplayFrame::RepeatFacts again;
    // A repeat needs a full, frozen frame, an existing view and a camera move that is still
    // running. Pause and the script hold then decide, unless a map loads.
    again.frozen = true;
    again.viewExists = true;
    again.cameraMoveFinished = false;
    EXPECT_TRUE(repeatsPass(again));
    again.paused = true;
    EXPECT_FALSE(repeatsPass(again)) << "paused";
    again.paused = false;
    again.scriptHolds = true;
    EXPECT_FALSE(repeatsPass(again)) << "held by the script engine";
    again.paused = true;
    again.mapLoading = true;
    // Both the pause and the script hold are set at this point, so loading overrides the two
    // together.
    EXPECT_TRUE(repeatsPass(again)) << "loading: pause and scripts are not asked";
    again.cameraMoveFinished = true;
    EXPECT_FALSE(repeatsPass(again)) << "the move is done";
    again.cameraMoveFinished = false;
    again.kind = 2;
    EXPECT_FALSE(repeatsPass(again)) << "only full frames repeat";
    again.kind = 0;
    again.frozen = false;
    EXPECT_FALSE(repeatsPass(again)) << "not frozen";
}

// Converting a float outside the range of int is undefined in C++, so values are checked and
// clamped first. NaN and infinity become 0 and clear the flag; large finite values stop at plus or
// minus 2^30.
TEST(DisplayFrameTest, SaturatingScreenValues)
{
    bool finite = true;
    EXPECT_EQ(screenInt(std::numeric_limits<float>::quiet_NaN(), &finite), 0);
    EXPECT_FALSE(finite);
    EXPECT_EQ(screenInt(std::numeric_limits<float>::infinity(), &finite), 0);
    EXPECT_FALSE(finite);
    // The flag was false from the call before, so the conversion must write it on success as well
    // as on failure.
    EXPECT_EQ(screenInt(1e20f, &finite), 1073741824);
    EXPECT_TRUE(finite);
    // The flag pointer may be left out. Values in range are cut towards zero, so -2.7 becomes -2
    // and not -3.
    EXPECT_EQ(screenInt(-1e20f), -1073741824);
    EXPECT_EQ(screenInt(-2.7f), -2);
}

TEST(DisplayFrameTest, VideoBuffersTakeTheFirstFormatForTheIntroAndR5G6B5Otherwise)
{
    const auto only = [](std::set<int32_t> formats) {
        return [formats](int32_t type) { return formats.count(type) != 0; };
    };
    // The intro takes the first accepted format in a fixed order of preference: R8G8B8 comes
    // before R5G6B5 and, below, X8R8G8B8 before X1R5G5B5.
    EXPECT_EQ(videoBufferFormat(true, only({VideoBuffer::TYPE_R8G8B8, VideoBuffer::TYPE_R5G6B5})),
              VideoBuffer::TYPE_R8G8B8);
    EXPECT_EQ(videoBufferFormat(true, only({VideoBuffer::TYPE_X1R5G5B5, VideoBuffer::TYPE_X8R8G8B8})),
              VideoBuffer::TYPE_X8R8G8B8);
    // Outside the intro R5G6B5 is the answer even though the check accepts another format. When no
    // format at all is accepted the result is TYPE_UNKNOWN, so callers must expect that value in
    // both modes.
    EXPECT_EQ(videoBufferFormat(false, only({VideoBuffer::TYPE_X8R8G8B8})), VideoBuffer::TYPE_R5G6B5);
    EXPECT_EQ(videoBufferFormat(true, only({})), VideoBuffer::TYPE_UNKNOWN);
    EXPECT_EQ(videoBufferFormat(false, only({})), VideoBuffer::TYPE_UNKNOWN);
}

// An entry is due once the client frame has reached it, not just on the exact frame, since frames
// can be passed over. The schedule remembers which entries it has taken, so one schedule object
// must live for the whole run.
TEST(CaptureTest, ShotAfterTakesTheFirstReachedEntryOnePerFrame)
{
    CaptureSchedule schedule;
    CaptureSwitches switches;
    switches.after = {100, 50};
    CaptureFrame frame;
    std::vector<std::string> lines;
    for (uint32_t f = 1; f <= 120; f += 59) { // frames 1, 60, 119
        frame.clientFrame = f;
        for (const CaptureRequest& r : schedule.frame(switches, frame))
            lines.push_back(shotLine(r, 1234, captureFileName("out", r.kind, r.frame), true));
    }
    ASSERT_EQ(lines.size(), 2u);
    // The file is numbered by the frame asked for, while the line also gives the frame it was
    // really taken on. At frame 60 the entry 100 comes first in the list but is not yet reached,
    // so 50 is taken.
    EXPECT_EQ(lines[0], "SHOT frame 50 actual 60 clock 1234 out\\shot_000050.bmp");
    EXPECT_EQ(lines[1], "SHOT frame 100 actual 119 clock 1234 out\\shot_000100.bmp");

    // Both due at once: one a frame, in the order given.
    CaptureSchedule both;
    frame.clientFrame = 200;
    // A fresh schedule at frame 200 has both entries due. This call takes 100, the first in the
    // list, and leaves 50 for the next call.
    ASSERT_EQ(both.frame(switches, frame).size(), 1u);
    const std::vector<CaptureRequest> second = both.frame(switches, frame);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].frame, 50u);
    EXPECT_TRUE(both.frame(switches, frame).empty());
    EXPECT_EQ(shotLine(second[0], 7, "shot_000050.bmp", false),
              "SHOT frame 50 actual 200 clock 7 shot_000050.bmp failed");

    // What a run ends without: the entries not reached, in the order given; a negative one is no request.
    CaptureSchedule ended;
    switches.after = {100, -1, 50, 80};
    frame.clientFrame = 60;
    ASSERT_EQ(ended.frame(switches, frame).size(), 1u);
    // At frame 60 just the 50 was due and taken. The rest keep the order of the switch, so 100
    // stands before 80.
    EXPECT_EQ(ended.untaken(switches), (std::vector<uint32_t>{100, 80}));
    frame.clientFrame = 120;
    // Two calls are needed because 100 and 80 are both due and one call hands out one of them.
    ended.frame(switches, frame);
    ended.frame(switches, frame);
    EXPECT_TRUE(ended.untaken(switches).empty());
}

// Shots follow the logic frame here. Dividing it by the interval tells which multiple is due, and
// a multiple is taken once.
TEST(CaptureTest, ShotEveryTakesOnePerIntervalInsideTheKeyRange)
{
    CaptureSwitches switches;
    switches.every = 30;
    CaptureFrame frame;
    frame.logicRuns = true;
    // The lambda holds the switches and the frame by reference, so the changes made to the frame
    // between the runs below take effect in it.
    const auto names = [&](CaptureSchedule& schedule, const std::vector<uint32_t>& logicFrames) {
        std::vector<std::string> taken;
        for (const uint32_t f : logicFrames) {
            frame.logicFrame = f;
            for (const CaptureRequest& r : schedule.frame(switches, frame))
                taken.push_back(captureFileName("", r.kind, r.frame) + "@" + std::to_string(r.actual));
        }
        return taken;
    };
    CaptureSchedule plain;
    // The second 30 and the second 61 add nothing. Frame 60 is passed over, so 61 takes the shot
    // for it: 61 / 30 is 2, which names the file 60 and leaves 61 as the actual frame.
    EXPECT_EQ(names(plain, {29, 30, 30, 31, 59, 61, 61, 90}),
              (std::vector<std::string>{"shot_000030.bmp@30", "shot_000060.bmp@61", "shot_000090.bmp@90"}));

    frame.keyRange = true;
    frame.firstKey = 50;
    frame.lastKey = 100;
    CaptureSchedule limited;
    // 30 lies before the range of 50 to 100 and 120 after it, so neither gives a shot.
    EXPECT_EQ(names(limited, {30, 60, 90, 120}),
              (std::vector<std::string>{"shot_000060.bmp@60", "shot_000090.bmp@90"}));

    frame.keyRange = false;
    frame.logicRuns = false; // no logic, or game mode 6
    CaptureSchedule none;
    EXPECT_TRUE(names(none, {30, 60}).empty());
}

// The schedule counts its own calls here: twelve calls at an interval of 5 give requests numbered
// 5 and 10. The client frame is passed on as the actual frame and plays no part in the count.
TEST(CaptureTest, ShotEveryDrawCountsDrawnFrames)
{
    CaptureSchedule schedule;
    CaptureSwitches switches;
    switches.everyDraw = 5;
    CaptureFrame frame;
    frame.clientFrame = 7; // the client frame does not advance: drawn frames still count
    std::vector<uint32_t> numbers;
    for (int i = 0; i < 12; ++i)
        for (const CaptureRequest& r : schedule.frame(switches, frame)) {
            EXPECT_STREQ(r.kind, "draw");
            EXPECT_EQ(r.actual, 7u);
            numbers.push_back(r.frame);
        }
    EXPECT_EQ(numbers, (std::vector<uint32_t>{5, 10}));
}

// The counter is the caller's and is moved past the number taken, so a later shot does not ask
// about the earlier names again.
TEST(CaptureTest, ScreenShotsTakeTheNextFreeNumber)
{
    int32_t counter = 0;
    const std::set<std::string> present = {"user/sshot000.bmp", "user/sshot001.bmp"};
    std::string path;
    // 0 and 1 exist, so 2 is taken and the counter is left at 3. The bare name is returned for
    // messages, and the full path comes back through the pointer.
    const std::string name = nextScreenShotName(
        counter, "user/", [&](const std::string& p) { return present.count(p) != 0; }, &path);
    EXPECT_EQ(name, "sshot002.bmp");
    EXPECT_EQ(path, "user/sshot002.bmp");
    EXPECT_EQ(counter, 3);
    // Without a check for existing files the counter's number is taken as it is.
    EXPECT_EQ(nextScreenShotName(counter, "user/", nullptr, &path), "sshot003.bmp");

    // A folder of the whole limit leaves no room for the name: the path is cut at 1,023 characters.
    const std::string longFolder(1030, 'f');
    nextScreenShotName(counter, longFolder, nullptr, &path);
    EXPECT_EQ(path.size(), 1023u);
}

// Figures are added per frame and a line falls due once the interval has passed since the last
// one. Writing a line clears the sums.
TEST(FrameLinesTest, DrawStatsAverageTheFramesSinceTheLastLine)
{
    DrawStatsLog log;
    log.add(10, 1000, 3000);
    // The first request gives a line at once, although just 5 frames have passed of an interval of
    // 30.
    EXPECT_EQ(log.due(5, 4, 30, 1.0f, 250.0f),
              "DRAWSTATS frame 5 logic 4 bilder 1 zeichnungen 10 dreiecke 1000 ecken 3000 zoom 1.000 hoehe 250");
    log.add(20, 100, 200);
    // 34 - 5 is 29, one short. The sums are kept, so the next line still covers this frame.
    EXPECT_TRUE(log.due(34, 33, 30, 1.0f, 250.0f).empty());
    log.add(40, 300, 400);
    // Two frames are averaged: (20 + 40) / 2 is 30 and (100 + 300) / 2 is 200. The zoom of 0.8125
    // lies exactly between two values of three places and is printed as 0.812.
    EXPECT_EQ(log.due(35, 34, 30, 0.8125f, 312.4f),
              "DRAWSTATS frame 35 logic 34 bilder 2 zeichnungen 30 dreiecke 200 ecken 300 zoom 0.812 hoehe 312");
}

TEST(FrameLinesTest, TextureStatsAndCameraLines)
{
    TextureStatsLog log;
    TextureStatsFigures f;
    f.count = 12;
    // 3 x 1048576 + 524288 bytes print as 3.5, so a megabyte is 2^20 bytes here, while mtexel
    // counts in plain millions.
    f.bytes = 3u * 1048576u + 524288u;
    f.compressedCount = 4;
    f.compressedBytes = 1048576u;
    f.texels = 2500000;
    f.largestEdge = 2048;
    f.withoutMips = 3;
    f.pending = 1;
    f.freeTextureMemory = 512ull * 1048576ull;
    EXPECT_EQ(log.due(10, 9, 100, f),
              "TEXSTATS frame 10 logic 9 count 12 mb 3.5 dxt 4 dxtmb 1.0 mtexel 2.5 maxedge 2048 "
              "nomip 3 pending 1 freemb 512");
    // 109 - 10 is 99 and gives no line; 110 completes the 100 frames.
    EXPECT_TRUE(log.due(109, 108, 100, f).empty());
    EXPECT_FALSE(log.due(110, 109, 100, f).empty());

    CameraFigures c;
    c.logicFrame = 42;
    c.eye[0] = 100.0f, c.eye[1] = 200.0f, c.eye[2] = 350.0f;
    c.ground = 20.0f;
    c.nearClearance = 328.5f;
    c.nearDistance = 1.0f;
    c.zoom = 1.0f;
    c.pitchRadians = 3.1415927f / 4.0f;
    // The clearance is the eye height less the ground, 350 - 20 = 330. The pitch is turned from
    // radians to degrees, so a quarter of pi prints as 45.0.
    EXPECT_EQ(cameraLine(c), "CAMERA 42 eye 100.0 200.0 350.0 ground 20.0 clearance 330.00 nearplane 328.50 near 1.0 "
                             "zoom 1.000 pitch 45.0");
    // This value is finite, so the line is refused for its size and not just for being no number.
    c.eye[2] = 2e30f;
    EXPECT_TRUE(cameraLine(c).empty());
    c.eye[2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(cameraLine(c).empty());
}

// Levels 7, 6 and 3 are timed in turn, and the first that meets the target time is returned. If
// all three are too slow the answer is 1, a level that is not itself timed.
TEST(FrameLinesTest, TerrainLodBenchmarkTriesThreeLevelsAndFallsBackToTheLowest)
{
    std::vector<int32_t> levels;
    std::string logged;
    const int32_t slow = runTerrainLodBenchmark(
        10.0f,
        [&](int32_t level, int32_t frame) {
            // Frames are counted from 1 within a trial, so this records each trial once, in order.
            if (frame == 1)
                levels.push_back(level);
            return 15.0;
        },
        [&](const std::string& text) { logged += text; });
    EXPECT_EQ(slow, 1);
    EXPECT_EQ(levels, (std::vector<int32_t>{7, 6, 3}));
    EXPECT_NE(logged.find("15.00ms "), std::string::npos);
    EXPECT_NE(logged.find("\n LOD 3, time 15.00ms\n"), std::string::npos);

    levels.clear();
    const int32_t second = runTerrainLodBenchmark(
        10.0f,
        [&](int32_t level, int32_t frame) {
            if (frame == 1)
                levels.push_back(level);
            return level == 7 ? 12.0 : 8.0;
        },
        nullptr);
    // Level 7 takes 12 ms against a target of 10, level 6 takes 8 and ends the search before level
    // 3. The missing logger is accepted.
    EXPECT_EQ(second, 6);
    EXPECT_EQ(levels, (std::vector<int32_t>{7, 6}));

    // From the 8th frame on a frame far over the target ends the trial early.
    int32_t frames = 0;
    runTerrainLodBenchmark(
        1.0f,
        [&](int32_t level, int32_t) {
            // The later levels are just as slow and run too, so the count is kept to the first
            // trial.
            if (level == 7)
                ++frames;
            return 100.0;
        },
        nullptr);
    EXPECT_EQ(frames, 8);
}

// Both line endings are accepted, blank lines are skipped and the last name needs no line end. A
// line starting with a semicolon is left out whole, even when a name follows it.
TEST(PreloadTest, ModelListSkipsCommentLines)
{
    EXPECT_EQ(modelListNames(";comment\r\nModelA\r\nModelB\r\n"), (std::vector<std::string>{"ModelA", "ModelB"}));
    EXPECT_EQ(modelListNames("ModelA\n\n;ModelB\nModelC"), (std::vector<std::string>{"ModelA", "ModelC"}));
    EXPECT_TRUE(modelListNames("").empty());
}
