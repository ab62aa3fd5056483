#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeXAudio2.h"

#include <gtest/gtest.h>

namespace {

// The shared clip: 30 frames of 64 x 48 with 1 s of stereo 16-bit sound at 22050 Hz.
class VideoSoundTest : public Tests::MediaFileSystemTest {
protected:
    std::unique_ptr<FFmpegVideoStream> open()
    {
        auto source = std::make_unique<FFmpegFileSource>();
        if (!source->openFile("Clip.avi", "avi"))
            return nullptr;
        return FFmpegVideoStream::create(std::move(source), clock, &fake, [] { return 0.25f; });
    }
    void playTo(FFmpegVideoStream& stream, int frame)
    {
        while (stream.frameIndex() < frame && stream.frameNext()) {
        }
    }

    Tests::FakeXAudio2 fake;
    Tests::FakeClock clock;
};

TEST_F(VideoSoundTest, BlocksReachTheVoiceInTheStreamsFormatAndAreFreedWhenDone)
{
    auto stream = open();
    ASSERT_NE(stream, nullptr);
    playTo(*stream, 15);
    const std::vector<Tests::FakeVoiceState*> voices = fake.liveSources();
    ASSERT_EQ(voices.size(), 1u);
    Tests::FakeVoiceState& voice = *voices[0];
    EXPECT_EQ(voice.channels, 2u);
    EXPECT_EQ(voice.sampleRate, 22050u);
    EXPECT_EQ(voice.bitsPerSample, 16u);
    EXPECT_FLOAT_EQ(voice.volume, 0.25f);
    EXPECT_TRUE(voice.started);
    ASSERT_GE(voice.submissions.size(), 2u);
    // The first block is the tone's start: 16-bit samples, stereo, the same on both sides.
    const XAUDIO2_BUFFER& first = voice.submissions[0];
    EXPECT_EQ(first.AudioBytes % 4, 0u);
    EXPECT_GT(Tests::zeroCrossingFrequency(first.pAudioData, first.AudioBytes, 2, 22050), 0.0);

    // Nothing finished: every block is kept; the voice finishes all but one: the rest go at the next frame.
    const std::size_t submitted = voice.submissions.size();
    EXPECT_EQ(stream->queuedSoundBlocks(), submitted);
    while (voice.queued > 1)
        fake.endBuffer(voice);
    playTo(*stream, 29);
    EXPECT_LT(stream->queuedSoundBlocks(), voice.submissions.size());
    EXPECT_EQ(stream->queuedSoundBlocks(), voice.queued);
}

TEST_F(VideoSoundTest, AFailedVoiceLeavesTheMovieSilentAndIsTriedAgain)
{
    fake.sourceVoiceResult = E_FAIL;
    auto stream = open();
    ASSERT_NE(stream, nullptr);
    playTo(*stream, 5);
    EXPECT_TRUE(fake.liveSources().empty());
    EXPECT_EQ(stream->queuedSoundBlocks(), 0u);
    EXPECT_GT(stream->frameIndex(), 4); // the picture goes on
    fake.sourceVoiceResult = S_OK;
    playTo(*stream, 25);
    ASSERT_EQ(fake.liveSources().size(), 1u);
    EXPECT_FALSE(fake.liveSources()[0]->submissions.empty());
}

TEST_F(VideoSoundTest, ASeekFlushesTheVoiceAndDropsTheSkippedSound)
{
    auto stream = open();
    ASSERT_NE(stream, nullptr);
    playTo(*stream, 5);
    ASSERT_EQ(fake.liveSources().size(), 1u);
    Tests::FakeVoiceState& voice = *fake.liveSources()[0];
    const std::size_t before = voice.submissions.size();
    stream->frameGoto(0);
    EXPECT_EQ(voice.flushes, 1);
    EXPECT_EQ(voice.submissions.size(), before); // the frames decoded to get back are silent
    stream.reset();
    EXPECT_TRUE(fake.liveSources().empty());
}

} // namespace
