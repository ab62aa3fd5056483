// Music and speech play as streams: decoded ahead in blocks, the voice started once the first block
// is there, music going round at the end of its file, speech ending after its last block.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "Tests/GameEngineDevice/XAudio2Device/AudioDeviceSupport.h"
#include "Tests/Support/MediaFixtures.h"

#include <chrono>
#include <thread>

namespace {

using namespace Tests;

class AudioStreamTest : public AudioDeviceTest {
protected:
    AudioEventInfo& describe(const std::string& name, int32_t soundType, const std::string& file)
    {
        AudioEventInfo& info = *device().newEventInfo(name.c_str());
        info.m_soundType = soundType;
        info.m_volume = 1.0f;
        info.m_filename = file.c_str();
        return info;
    }
    PlayingAudio& onlyStream()
    {
        EXPECT_EQ(device().playingStreams().size(), 1u);
        return *device().playingStreams().front();
    }
    // The mixer finishes every block the voice has queued.
    void playQueued(FakeVoiceState& voice)
    {
        while (voice.queued > 0)
            fake().endBuffer(voice);
    }
};

TEST_F(AudioStreamTest, AThirtyMinuteStereoTrackStartsPlaysAndLoops)
{
    MediaSound track;
    track.encoder = "libmp3lame";
    track.sampleRate = 44100;
    track.channels = 2;
    track.seconds = 30 * 60;
    track.bitRate = 32000;
    track.compressionLevel = 9;
    audio.folder.makeFolder("Audio/Music");
    writeMedia(audio.folder.path("Audio/Music/Long.mp3"), "mp3", nullptr, &track);
    // Decoded whole the track would be 30 x 60 x 44100 x 4 bytes, beyond what a cached sound may hold.
    describe("Long", AT_Music, "Long.mp3");
    audio.play("Long");
    audio.pass();

    PlayingAudio& record = onlyStream();
    ASSERT_NE(record.sourceVoice, nullptr) << "without workers the first block is decoded at the start";
    FakeVoiceState& voice = *audio.stateOf(record);
    EXPECT_EQ(voice.channels, 2u);
    EXPECT_EQ(voice.sampleRate, 44100u);
    EXPECT_EQ(voice.bitsPerSample, 16u);
    EXPECT_TRUE(voice.started);
    EXPECT_EQ(voice.send, static_cast<IXAudio2Voice*>(device().musicSubmix()));
    ASSERT_GE(voice.submissions.size(), 1u);
    // Half a second of 440 Hz.
    EXPECT_EQ(voice.submissions[0].AudioBytes, 22050u * 4u);
    EXPECT_NEAR(zeroCrossingFrequency(voice.submissions[0].pAudioData, voice.submissions[0].AudioBytes, 2, 44100),
                440.0, 5.0);

    // Played to its end and round again; the stream never holds more than its blocks ahead.
    std::size_t mostHeld = 0;
    uint64_t bytesPlayed = 0;
    int passes = 0;
    while (!device().musicPlayCount("Long", 1) && passes < 5000) {
        for (std::size_t i = voice.submissions.size() - voice.queued; i < voice.submissions.size(); ++i)
            bytesPlayed += voice.submissions[i].AudioBytes;
        playQueued(voice);
        audio.pass();
        mostHeld = std::max(mostHeld, record.stream->heldBlocks());
        ++passes;
    }
    ASSERT_TRUE(device().musicPlayCount("Long", 1)) << passes << " passes";
    EXPECT_LE(mostHeld, SoundStream::BlocksAhead);
    // The whole track played once (the encoder's padding adds a little).
    EXPECT_GE(bytesPlayed, uint64_t{30 * 60} * 44100 * 4);
    EXPECT_LT(bytesPlayed, uint64_t{30 * 60 + 1} * 44100 * 4);
    EXPECT_FALSE(device().musicPlayCount("Long", 2));
    EXPECT_GT(voice.queued, 0u) << "the second play has started";
    EXPECT_FALSE(voice.destroyed);
    EXPECT_EQ(device().logged("stream ended"), 0);
}

TEST_F(AudioStreamTest, SpeechEndsAfterItsLastBlockAndAMissingFileEndsWithItsLine)
{
    audio.writeWave("Audio/Speech/Brief.wav", 1200);
    describe("Brief", AT_Streaming, "Brief.wav");
    audio.play("Brief");
    audio.pass();
    PlayingAudio& record = onlyStream();
    ASSERT_NE(record.sourceVoice, nullptr);
    FakeVoiceState& voice = *audio.stateOf(record);
    EXPECT_EQ(voice.send, static_cast<IXAudio2Voice*>(device().speechSubmix()));
    // 1.2 s at 11025 Hz mono 16-bit: three blocks, the last one marked as the end.
    for (int pass = 0; pass < 4; ++pass)
        audio.pass();
    ASSERT_EQ(voice.submissions.size(), 3u);
    EXPECT_EQ(voice.submissions[0].AudioBytes, 5512u * 2u);
    EXPECT_EQ(voice.submissions[2].AudioBytes, (13230u - 2u * 5512u) * 2u);
    EXPECT_EQ(voice.submissions[2].Flags, XAUDIO2_END_OF_STREAM);
    fake().endBuffer(voice);
    audio.pass();
    EXPECT_EQ(device().playingStreams().size(), 1u) << "two blocks are still to play";
    playQueued(voice);
    audio.pass();
    EXPECT_TRUE(device().playingStreams().empty());
    EXPECT_TRUE(voice.destroyed);
    EXPECT_EQ(device().logged("stream ended Brief"), 1);

    describe("Lost", AT_Streaming, "Lost.wav");
    audio.play("Lost");
    audio.pass();
    EXPECT_TRUE(device().playingStreams().empty());
    EXPECT_EQ(device().logged("file missing Audio\\Speech\\Lost.wav (Lost)"), 1);
    EXPECT_EQ(device().logged("no voice Lost stream"), 1);
}

TEST_F(AudioStreamTest, WithWorkersTheVoiceStartsOnceTheFirstBlockIsDecoded)
{
    JobSystem jobs(2);
    JobSystem* const previous = TheJobSystem;
    TheJobSystem = &jobs;
    audio.writeWave("Audio/Music/Theme.wav", 3000);
    describe("Theme", AT_Music, "Theme.wav");
    audio.play("Theme");
    audio.pass();
    EXPECT_EQ(device().logged("plays Theme stream"), 1);
    EXPECT_TRUE(device().isMusicPlaying());
    // Each pass looks for the first block; the job decodes on a worker meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (onlyStream().sourceVoice == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        audio.pass();
    }
    ASSERT_NE(onlyStream().sourceVoice, nullptr);
    FakeVoiceState& voice = *audio.stateOf(onlyStream());
    EXPECT_TRUE(voice.started);
    EXPECT_GE(voice.submissions.size(), 1u);

    // A stream whose job may still be decoding goes at once.
    audio.play("Theme");
    audio.pass();
    device().reset();
    EXPECT_TRUE(device().playingStreams().empty());
    EXPECT_TRUE(fake().liveSources().empty());
    TheJobSystem = previous;
}

} // namespace
