/*
 * Checks how the device opens and closes its output, and how it serves queued requests: delays,
 * pauses, stops and starts that find no voice. The opening tests build a harness for each case
 * because the fake's rates and failures must be set before init(); the request tests use the
 * fixture's device, already open. Playing an event queues a request and pass() serves it, so
 * checks made between the two see the queue, and checks after the pass see records and voices.
 */
#include "Tests/GameEngineDevice/XAudio2Device/AudioDeviceSupport.h"

#include <cmath>

namespace {

using Tests::AudioDeviceHarness;
using Tests::AudioDeviceTest;
using Tests::FakeVoiceState;

constexpr uint32_t AllCategories =
    AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SOUND | AUDIO_CATEGORY_SOUND_3D | AUDIO_CATEGORY_SPEECH;

class AudioDeviceOpenTest : public ::testing::Test {};

TEST_F(AudioDeviceOpenTest, MasteringRateChannelsAndPositioningMask)
{
    struct Case {
        int32_t outputRate;
        UINT32 masteringChannels;
        DWORD mask;
        UINT32 expectedRate;
        uint32_t expectedChannels;
        uint32_t expectedMask;
    };
    // An output rate of 0 or below falls back to 44100, while 22050 is used as given. 72 channels
    // are cut to 64, the most XAudio2 allows. A mask of 0 becomes 3, the front left and right
    // speakers.
    for (const Case& c : {Case{0, 2, 3, 44100, 2, 3}, Case{-5, 2, 3, 44100, 2, 3}, Case{22050, 2, 3, 22050, 2, 3},
                          Case{0, 72, 0x3F, 44100, 64, 0x3F}, Case{0, 2, 0, 44100, 2, 3}}) {
        SCOPED_TRACE("rate " + std::to_string(c.outputRate) + " channels " + std::to_string(c.masteringChannels));
        AudioDeviceHarness audio;
        audio.device->settings().outputRate = c.outputRate;
        audio.fake->masteringChannels = c.masteringChannels;
        audio.fake->channelMask = c.mask;
        audio.device->init();
        EXPECT_EQ(audio.fake->masteringRateAsked, c.expectedRate);
        EXPECT_EQ(audio.device->outputChannels(), c.expectedChannels);
        EXPECT_EQ(audio.device->positioningChannelMask(), c.expectedMask);
        int submixes = 0;
        for (const auto& voice : audio.fake->voices())
            if (voice->kind == FakeVoiceState::Submix) {
                ++submixes;
                // Submixes must follow the channel count after the cut, so the 72-channel case
                // expects 64 here too.
                EXPECT_EQ(voice->channels, c.expectedChannels);
                EXPECT_EQ(voice->sampleRate, c.expectedRate);
            }
        EXPECT_EQ(submixes, 4);
        EXPECT_EQ(audio.device->fileCache().maxBytes(), audio.device->settings().audioFootprintInBytes);
        for (const uint32_t category : {1u, 2u, 4u, 8u})
            EXPECT_TRUE(audio.device->isCategoryOn(category));
    }
}

TEST_F(AudioDeviceOpenTest, NoOutputSwitchesEveryCategoryOffAndRefusesLaterEvents)
{
    for (const char* failure : {"library missing", "no entry", "creation fails", "mastering fails"}) {
        SCOPED_TRACE(failure);
        AudioDeviceHarness audio;
        const std::string which = failure;
        audio.fake->libraryMissing = which == "library missing";
        audio.fake->noEntry = which == "no entry";
        if (which == "creation fails")
            audio.fake->creationResult = E_FAIL;
        if (which == "mastering fails")
            audio.fake->masteringResult = E_FAIL;
        audio.soundEffect("Click");
        audio.device->init();
        for (const uint32_t category : {1u, 2u, 4u, 8u})
            EXPECT_FALSE(audio.device->isCategoryOn(category)) << category;
        // A missing library or entry point ends the opening before the engine is created. The
        // other two failures come from the creation call or after it, so one creation is counted.
        EXPECT_EQ(audio.fake->creations, which == "creation fails" || which == "mastering fails" ? 1 : 0);
        // With its category off, an event is refused at once and gets no handle of its own.
        EXPECT_EQ(audio.play("Click"), AHSV_NotPlayed);
        audio.pass();
        EXPECT_TRUE(audio.device->playing2D().empty());
        // Switched on again (the engine's own switches), events find no voice.
        audio.device->setCategoryOn(true, AllCategories);
        // Here a real handle is returned although there is no engine; the failure shows up later,
        // when the pass tries to start the voice.
        EXPECT_GE(audio.play("Click"), AHSV_FirstHandle);
        audio.device->playImmediately(AudioEventRTS(AsciiString("Click")));
        audio.pass();
        EXPECT_TRUE(audio.device->playing2D().empty());
        EXPECT_EQ(audio.device->logged("no voice Click 2D"), 1);
        EXPECT_TRUE(audio.fake->liveSources().empty());
    }
}

TEST_F(AudioDeviceOpenTest, CloseDestroysEveryVoiceAndReopens)
{
    AudioDeviceHarness audio;
    audio.soundEffect("Click");
    audio.device->init();
    audio.play("Click");
    audio.pass();
    ASSERT_EQ(audio.device->playing2D().size(), 1u);
    // The second override replaces the number of 3D samples. Closing the device brings back 8, so
    // overrides do not outlast it.
    audio.device->setOverrides(1, 2, 3);
    EXPECT_EQ(audio.device->max3DSamples(), 2u);
    audio.device->closeDevice();
    EXPECT_EQ(audio.device->device(), nullptr);
    EXPECT_EQ(audio.device->max3DSamples(), 8u);
    EXPECT_TRUE(audio.device->playing2D().empty());
    for (const auto& voice : audio.fake->voices())
        EXPECT_TRUE(voice->destroyed) << voice->id;
    // Every reference to the engine has to be released on closing, or the old engine would live on
    // beside the one made by openDevice.
    EXPECT_EQ(audio.fake->references, 0);
    audio.device->openDevice();
    EXPECT_NE(audio.device->device(), nullptr);
    EXPECT_EQ(audio.fake->creations, 2);
    audio.play("Click");
    audio.pass();
    EXPECT_EQ(audio.device->playing2D().size(), 1u);
}

class AudioRequestTest : public AudioDeviceTest {};

TEST_F(AudioRequestTest, DelaysHoldOnePassPer33Milliseconds)
{
    struct Case {
        float delay;
        bool held;
    };
    // A pass takes 1000 / 30, about 33.33 ms, off a delay. 40 ms is held with 6.67 left, and 33.33
    // ms is held with 0 left; both start on the second pass. 20 ms is shorter than one pass and
    // starts on the first.
    for (const Case& c : {Case{40.0f, true}, Case{1000.0f / 30.0f, true}, Case{20.0f, false}}) {
        SCOPED_TRACE(c.delay);
        device().reset();
        AudioEventInfo& info = audio.soundEffect("Later");
        info.m_delayMin = info.m_delayMax = static_cast<int32_t>(c.delay);
        AudioEventRTS event(AsciiString("Later"));
        AudioHandle handle = 0;
        AudioEventRTS* admitted = device().prepareAudioEvent(event, handle);
        ASSERT_NE(admitted, nullptr);
        // The info holds whole milliseconds, so 33.33 was cut to 33. Decreasing by 33 - 33.33 is a
        // negative step, which lifts the delay back to the exact value.
        admitted->decreaseDelay(admitted->getDelay() - c.delay); // exactly the case's delay
        device().dispatchPreparedEvent(admitted);
        audio.pass();
        EXPECT_EQ(device().playing2D().size(), c.held ? 0u : 1u);
        if (c.held) {
            ASSERT_EQ(device().requests().size(), 1u);
            EXPECT_FLOAT_EQ(device().requests().front()->m_event->getDelay(), c.delay - 1000.0f / 30.0f);
            // A sound waiting out its delay already counts as playing, though it has no voice yet.
            EXPECT_TRUE(device().isHandlePlaying(handle));
        }
        audio.pass();
        EXPECT_EQ(device().playing2D().size(), 1u);
        EXPECT_TRUE(device().requests().empty());
    }
}

TEST_F(AudioRequestTest, DelayedWorldSoundIsCheckedAgainWhenItsDelayRunsOut)
{
    AudioEventInfo& info = audio.soundEffect("Far", ST_WORLD);
    info.m_delayMin = info.m_delayMax = 40;
    audio.playAt("Far", Coord3D{10.0f, 0.0f, 0.0f});
    // The sound is admitted while the listener is 10 units away; its 40 ms delay carries it past
    // the first pass.
    ASSERT_EQ(device().requests().size(), 1u);
    audio.pass();
    // The listener moved out of range while the sound waited.
    device().setListenerPosition(Coord3D{5000.0f, 0.0f, 0.0f}, Coord3D{0.0f, 1.0f, 0.0f});
    audio.pass();
    EXPECT_EQ(device().logged("rejected after delay Far"), 1);
    EXPECT_TRUE(device().playing3D().empty());
    EXPECT_TRUE(device().requests().empty());
}

TEST_F(AudioRequestTest, PauseDropsQueuedPlaysButKeepsStops)
{
    audio.soundEffect("Click");
    audio.play("Click");
    audio.pass();
    ASSERT_EQ(device().playing2D().size(), 1u);
    FakeVoiceState* playing = audio.stateOf(*device().playing2D().front());
    audio.play("Click");
    // No sound has this handle. The stop is queued all the same, which is all the test needs.
    device().removeAudioEvent(1234);
    fake().calls.clear();
    // No category is named, so the playing voice goes on, yet the queued play is dropped.
    device().pauseAudio(0);
    EXPECT_TRUE(playing->started);
    ASSERT_EQ(device().requests().size(), 1u);
    EXPECT_EQ(device().requests().front()->m_kind, AR_Stop);

    device().pauseAudio(AUDIO_CATEGORY_SOUND);
    EXPECT_FALSE(playing->started);
    device().resumeAudio(AUDIO_CATEGORY_SOUND);
    EXPECT_TRUE(playing->started);
}

// A looping sound with loops left: stopAudio restarts it at the next pass; stopHandle ends it after
// its decay portion (when it has one).
TEST_F(AudioRequestTest, StopAudioRestartsALoopAndStopHandleEndsIt)
{
    AudioEventInfo& info = audio.soundEffect("Engine");
    info.m_control = AC_LOOP;
    info.m_loopCount = 3;
    const AudioHandle handle = audio.play("Engine");
    audio.pass();
    ASSERT_EQ(device().playing2D().size(), 1u);
    FakeVoiceState* first = audio.stateOf(*device().playing2D().front());

    // The voice stops during this call, but its record stays in the list. The next pass then
    // destroys the voice and gives the record's sound a new one.
    device().stopAudio(AUDIO_CATEGORY_SOUND);
    EXPECT_FALSE(first->started);
    audio.pass();
    ASSERT_EQ(device().playing2D().size(), 1u);
    FakeVoiceState* again = audio.stateOf(*device().playing2D().front());
    EXPECT_TRUE(first->destroyed);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->started);

    for (const bool withDecay : {false, true}) {
        SCOPED_TRACE(withDecay ? "decay" : "no decay");
        AudioEventInfo& stopped = audio.soundEffect(withDecay ? "Drill" : "Saw");
        stopped.m_control = AC_LOOP;
        stopped.m_loopCount = 3;
        if (withDecay) {
            stopped.m_decaySounds = {AsciiString("DrillEnd")};
            audio.addSound("DrillEnd");
        }
        const AudioHandle stoppedHandle = audio.play(withDecay ? "Drill" : "Saw");
        audio.pass();
        // One of the two is Engine, which keeps looping through both rounds.
        ASSERT_EQ(device().playing2D().size(), 2u);
        device().removeAudioEvent(stoppedHandle);
        audio.pass();
        if (withDecay) {
            ASSERT_EQ(device().playing2D().size(), 2u);
            EXPECT_EQ(device().logged("portion decay Drill file=Audio\\Sounds\\DrillEnd.wav"), 1);
            // The stopped sound now plays its decay, and its record stays until that buffer ends
            // and another pass retires it.
            fake().endBuffer(*audio.stateOf(*device().playing2D().back()));
            audio.pass();
        }
        EXPECT_EQ(device().playing2D().size(), 1u);
        EXPECT_FALSE(device().isHandlePlaying(stoppedHandle));
    }
    // The restart kept the handle, so whoever started Engine can still refer to it after
    // stopAudio.
    EXPECT_TRUE(device().isHandlePlaying(handle));
}

TEST_F(AudioRequestTest, StreamReplacingAMissingHandleIsNotStarted)
{
    audio.music("Theme");
    AudioEventRTS event(AsciiString("Theme"));
    AudioHandle handle = 0;
    AudioEventRTS* admitted = device().prepareAudioEvent(event, handle);
    ASSERT_NE(admitted, nullptr);
    admitted->setHandleToReplace(999);
    // Starts the event directly, without the queue. No playing sound has handle 999, so there is
    // nothing to replace, and the stream is given up instead of being added beside the others.
    device().startPlayingEvent(admitted);
    EXPECT_EQ(device().logged("no voice Theme stream (sound to replace missing)"), 1);
    EXPECT_TRUE(device().playingStreams().empty());
    EXPECT_TRUE(fake().liveSources().empty());
}

} // namespace
