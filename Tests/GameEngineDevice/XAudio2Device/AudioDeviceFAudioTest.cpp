// The device over the real audio engine (FAudio, SDL's dummy output: no sound card needed). The
// mixer thread ends buffers and calls back while the engine's thread plays and stops.

#include "Tests/GameEngineDevice/XAudio2Device/AudioDeviceSupport.h"

#include <chrono>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// SDL's audio start-up under a display connects to the session bus once and keeps that message
// buffer for the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
#endif
#endif

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The mixer takes its own two locks (through SDL) in both orders on its one thread; nothing of
// the engine's is involved.
extern "C" const char* __tsan_default_suppressions()
{
    return "deadlock:libSDL2\ndeadlock:libFAudio\n";
}
#endif
#endif

namespace {

using Tests::AudioDeviceHarness;

// Passes every 5 ms until `done` or 2 s have gone by; whether it was done.
template <class Done>
bool passUntil(AudioDeviceHarness& audio, Done done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        audio.pass();
    }
    return true;
}

TEST(AudioDeviceFAudio, ShortSoundsEndAndRetireIn2DAnd3D)
{
    AudioDeviceHarness audio(false);
    audio.device->init();
    ASSERT_NE(audio.device->device(), nullptr) << "no audio engine with SDL_AUDIODRIVER=dummy";
    ASSERT_NE(audio.device->masteringVoice(), nullptr);
    audio.soundEffect("Flat").m_sounds = {AsciiString("Short")};
    audio.soundEffect("Placed", ST_WORLD).m_sounds = {AsciiString("Short")};
    audio.addSound("Short", 200, 22050);

    audio.play("Flat");
    audio.playAt("Placed", Coord3D{50.0f, 0.0f, 0.0f});
    audio.pass();
    ASSERT_EQ(audio.device->playing2D().size(), 1u);
    ASSERT_EQ(audio.device->playing3D().size(), 1u);
    EXPECT_TRUE(
        passUntil(audio, [&] { return audio.device->playing2D().empty() && audio.device->playing3D().empty(); }));
    EXPECT_EQ(audio.device->soundManager()->used2D(), 0u);
    EXPECT_EQ(audio.device->soundManager()->used3D(), 0u);

    audio.device->closeDevice();
    EXPECT_EQ(audio.device->device(), nullptr);
    audio.device->openDevice();
    ASSERT_NE(audio.device->device(), nullptr);
    audio.play("Flat");
    audio.pass();
    ASSERT_EQ(audio.device->playing2D().size(), 1u);
    EXPECT_TRUE(passUntil(audio, [&] { return audio.device->playing2D().empty(); }));
}

// Voices made and destroyed while the mixer runs them; the sanitizer builds watch the records
// and buffers the callbacks and the mixer touch.
TEST(AudioDeviceFAudio, FastPlayAndStopCyclesRunClean)
{
    AudioDeviceHarness audio(false);
    audio.device->init();
    ASSERT_NE(audio.device->device(), nullptr);
    AudioEventInfo& loop = audio.soundEffect("Loop");
    loop.m_control = AC_LOOP;
    loop.m_loopCount = 0;
    audio.addSound("Loop", 20, 22050);
    audio.soundEffect("Tick", ST_WORLD);
    audio.addSound("Tick", 10, 22050);
    audio.music("Theme", 30);
    for (int cycle = 0; cycle < 200; ++cycle) {
        const AudioHandle looping = audio.play("Loop");
        const AudioHandle tick = audio.playAt("Tick", Coord3D{float(cycle % 7) * 20.0f, 10.0f, 0.0f});
        if (cycle % 20 == 0)
            audio.play("Theme");
        audio.pass();
        if (cycle % 3 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        audio.device->removeAudioEvent(looping);
        if (cycle % 2 == 0)
            audio.device->killEventImmediately(tick);
        if (cycle % 20 == 10)
            audio.device->removeAudioEvent(AHSV_StopTheMusicFade);
        audio.pass();
    }
    audio.device->reset();
    EXPECT_TRUE(audio.device->playing2D().empty());
    EXPECT_TRUE(audio.device->playing3D().empty());
    EXPECT_TRUE(audio.device->playingStreams().empty());
}

} // namespace
