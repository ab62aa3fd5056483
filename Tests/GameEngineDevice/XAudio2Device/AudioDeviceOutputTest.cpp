// What reaches the output: SDL's disk driver writes the mixed samples (32-bit floats, interleaved)
// to a temporary raw file, which the test reads back once the device is closed.

#include "Tests/GameEngineDevice/XAudio2Device/AudioDeviceSupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using Tests::AudioDeviceHarness;

constexpr double ToneAmplitude = 0.5;
constexpr float EventVolume = 0.5f;
constexpr float SoundVolume = 0.8f;

// SDL_AUDIODRIVER and SDL_DISKAUDIOFILE for the life of the object; the driver is chosen when the
// engine opens its output.
class DiskOutput {
public:
    explicit DiskOutput(std::string path) : m_path(std::move(path))
    {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_savedDriver = driver != nullptr ? driver : "";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", m_path.c_str(), 1);
    }
    ~DiskOutput()
    {
        ::setenv("SDL_AUDIODRIVER", m_savedDriver.c_str(), 1);
        ::unsetenv("SDL_DISKAUDIOFILE");
    }
    DiskOutput(const DiskOutput&) = delete;
    DiskOutput& operator=(const DiskOutput&) = delete;

    // The RMS of each channel over the frames from the first to the last sound, with the first and
    // last tenth left out (fades, start-up).
    std::vector<double> channelRms(uint32_t channels) const
    {
        std::ifstream file(m_path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / sizeof(float));
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        const std::size_t frames = samples.size() / channels;
        std::size_t first = frames, last = 0;
        for (std::size_t frame = 0; frame < frames; ++frame)
            for (uint32_t channel = 0; channel < channels; ++channel)
                if (std::fabs(samples[frame * channels + channel]) > 1e-4f) {
                    first = std::min(first, frame);
                    last = frame;
                }
        std::vector<double> rms(channels, 0.0);
        if (first >= last)
            return rms;
        const std::size_t margin = (last - first) / 10;
        const std::size_t begin = first + margin, end = last - margin;
        for (uint32_t channel = 0; channel < channels; ++channel) {
            double sum = 0.0;
            for (std::size_t frame = begin; frame < end; ++frame)
                sum += double(samples[frame * channels + channel]) * samples[frame * channels + channel];
            rms[channel] = std::sqrt(sum / double(end - begin));
        }
        return rms;
    }

private:
    std::string m_path;
    std::string m_savedDriver;
};

enum class Play { Centred, SoundOff, RightOfListener };

// Plays TestTone440 (1 s, 440 Hz) once to the end and returns the RMS of each output channel.
std::vector<double> playTone(Play how)
{
    AudioDeviceHarness audio(false);
    const DiskOutput output(audio.folder.path() + "/output.raw");
    audio.device->settings().userSoundVolume = SoundVolume;
    audio.device->settings().user3DSoundVolume = SoundVolume;
    audio.device->init();
    if (audio.device->masteringVoice() == nullptr) {
        ADD_FAILURE() << "no output through SDL's disk driver";
        return {};
    }
    XAUDIO2_VOICE_DETAILS details{};
    audio.device->masteringVoice()->GetVoiceDetails(&details);
    std::printf("mastering voice: %u channels at %u Hz\n", details.InputChannels, details.InputSampleRate);

    const bool placed = how == Play::RightOfListener;
    AudioEventInfo& info = audio.soundEffect("TestTone440", placed ? ST_WORLD : ST_UI);
    info.m_volume = EventVolume;
    Tests::WaveTone tone;
    tone.frequency = 440.0;
    tone.milliseconds = 1000;
    tone.amplitude = ToneAmplitude;
    tone.sampleRate = 22050;
    const std::vector<uint8_t> wave = Tests::pcmToneWave(tone);
    audio.folder.writeFile("Audio/Sounds/TestTone440.wav", std::string(wave.begin(), wave.end()));
    if (how == Play::SoundOff)
        audio.device->setCategoryOn(false, AUDIO_CATEGORY_SOUND);
    audio.device->setListenerPosition(Coord3D{0.0f, 0.0f, 0.0f}, Coord3D{0.0f, 1.0f, 0.0f});
    if (placed)
        audio.playAt("TestTone440", Coord3D{100.0f, 0.0f, 0.0f});
    else
        audio.play("TestTone440");
    audio.pass();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((!audio.device->playing2D().empty() || !audio.device->playing3D().empty()) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.pass();
    }
    EXPECT_TRUE(audio.device->playing2D().empty() && audio.device->playing3D().empty());
    audio.device->closeDevice(); // flushes and closes the file
    return output.channelRms(details.InputChannels);
}

TEST(AudioDeviceOutput, ToneLevelsFollowTheVolumesAndThePosition)
{
    // A sine of amplitude A has an RMS of A / sqrt(2); the voice's gain is event x sound volume.
    const double expected = ToneAmplitude / std::sqrt(2.0) * EventVolume * SoundVolume;
    const std::vector<double> centred = playTone(Play::Centred);
    ASSERT_GE(centred.size(), 2u);
    std::printf("centred tone: RMS left %.4f right %.4f (expected %.4f)\n", centred[0], centred[1], expected);
    for (std::size_t channel = 0; channel < 2; ++channel)
        EXPECT_NEAR(centred[channel], expected, expected * 0.1) << channel;

    const std::vector<double> off = playTone(Play::SoundOff);
    ASSERT_GE(off.size(), 2u);
    EXPECT_EQ(off[0], 0.0);
    EXPECT_EQ(off[1], 0.0);

    const std::vector<double> right = playTone(Play::RightOfListener);
    ASSERT_GE(right.size(), 2u);
    std::printf("3D tone 100 units right: RMS left %.4f right %.4f\n", right[0], right[1]);
    EXPECT_GT(right[1], right[0]);
}

} // namespace
