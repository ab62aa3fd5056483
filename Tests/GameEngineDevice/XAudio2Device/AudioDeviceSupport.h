#pragma once
// The audio device over the fake engine (or over FAudio when `useFake` is false), with its sound
// files in a temporary folder as the game file system, its world answered by FakeAudioWorld and
// its audio log kept: sounds under "Audio\Sounds" (.wav), music under "Audio\Music", speech under
// "Audio\Speech".

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngineDevice/XAudio2Device/AudioFileCache.h"
#include "GameEngineDevice/XAudio2Device/XAudio2AudioManager.h"
#include "Tests/GameEngine/Common/Audio/Manager/AudioManagerFixture.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/FakeXAudio2.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/WaveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace Tests {

class LoggingAudioDevice : public XAudio2AudioManager {
public:
    explicit LoggingAudioDevice(AudioManagerSetup setup) : XAudio2AudioManager(std::move(setup)) {}

    // Lines whose text contains `part`.
    int logged(const std::string& part) const
    {
        // Counts lines, not occurrences: a line that holds the text twice adds one.
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&part](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }

    // Mutable because the log hook below is const yet has to append.
    mutable std::vector<std::string> lines;

protected:
    void writeAudioLogLine(const char* line) const override { lines.emplace_back(line); }
};

// The settings every device test starts from: full volumes, room for 8 + 8 voices and 4 streams.
inline void deviceTestSettings(AudioSettings& settings)
{
    settings.audioRoot = "Audio";
    settings.soundsFolder = "Sounds";
    settings.musicFolder = "Music";
    settings.streamingFolder = "Speech";
    settings.soundsExtension = "wav";
    settings.sampleCount2D = 8;
    settings.sampleCount3D = 8;
    settings.streamCount = 4;
    // 4u << 20 is 4,194,304 bytes, so the short test tones fit many times over.
    settings.audioFootprintInBytes = 4u << 20;
    settings.minSampleVolume = 0.01f;
    settings.timeToFadeAudio = 3;
    settings.userSoundVolume = 1.0f;
    settings.user3DSoundVolume = 1.0f;
    settings.userSpeechVolume = 1.0f;
    settings.userMusicVolume = 1.0f;
}

// Owns what the device needs for its whole life. The constructor leaves the device unopened, so
// settings can still be changed before init.
class AudioDeviceHarness {
public:
    explicit AudioDeviceHarness(bool useFake = true)
    {
        if (useFake)
            fake.emplace();
        AudioManagerSetup setup;
        setup.audioLog = true;
        device = std::make_unique<LoggingAudioDevice>(std::move(setup));
        deviceTestSettings(device->settings());
        // Lets the fake ask how many users a submitted buffer still has. A cached file answers
        // with its reference count, a block held by a stream counts as 1, and memory known to
        // neither gives 0. The raw pointer is good as long as the device lives, which the
        // destructor below ends while the fake still exists.
        if (fake)
            fake->bufferReferences = [raw = device.get()](const void* data) {
                const CachedSoundFile* entry = raw->fileCache().findEntry(data);
                return entry != nullptr ? entry->references : raw->streamHoldsBlock(data) ? 1 : 0;
            };
    }
    ~AudioDeviceHarness()
    {
        // The log lives in the device, so it has to be printed before the reset below; it is
        // printed just for failed tests.
        if (::testing::Test::HasFailure())
            for (const std::string& line : device->lines)
                std::printf("%s\n", line.c_str());
        device.reset();
    }

    // --- Files. ---
    void addSound(const std::string& name, uint32_t milliseconds = 100, uint32_t sampleRate = 11025)
    {
        writeWave("Audio/Sounds/" + name + ".wav", milliseconds, sampleRate);
    }
    void writeWave(const std::string& path, uint32_t milliseconds, uint32_t sampleRate = 11025)
    {
        WaveTone tone;
        tone.milliseconds = milliseconds;
        tone.sampleRate = sampleRate;
        const std::vector<uint8_t> bytes = pcmToneWave(tone);
        folder.writeFile(path, std::string(bytes.begin(), bytes.end()));
    }

    // --- Descriptions. ---
    AudioEventInfo& soundEffect(const std::string& name, uint32_t type = ST_UI)
    {
        AudioEventInfo& info = *device->newEventInfo(name.c_str());
        info.m_soundType = AT_SoundEffect;
        info.m_volume = 1.0f;
        info.m_type = type;
        // Event, sound and file share one name: "Click" plays "Click", whose file addSound writes
        // as Audio/Sounds/Click.wav.
        info.m_sounds = {AsciiString(name.c_str())};
        info.m_minDistance = 100.0f;
        info.m_maxDistance = 1000.0f;
        info.m_loopCount = 1;
        addSound(name);
        return info;
    }
    AudioEventInfo& music(const std::string& name, uint32_t milliseconds = 200)
    {
        AudioEventInfo& info = *device->newEventInfo(name.c_str());
        info.m_soundType = AT_Music;
        info.m_volume = 1.0f;
        // Music names its file with the extension, whereas a sound effect gives a bare name and
        // takes "wav" from the settings.
        info.m_filename = (name + ".wav").c_str();
        writeWave("Audio/Music/" + name + ".wav", milliseconds);
        return info;
    }

    // --- Playing. ---
    AudioHandle play(const std::string& name)
    {
        return device->addAudioEvent(AudioEventRTS(AsciiString(name.c_str())));
    }
    AudioHandle playAt(const std::string& name, const Coord3D& where)
    {
        return device->addAudioEvent(AudioEventRTS(AsciiString(name.c_str()), &where));
    }
    void pass() { device->update(); }
    // The fake state of a record's voice.
    FakeVoiceState* stateOf(const PlayingAudio& record) const { return fake->stateOf(record.sourceVoice); }

    // The order of these members matters: files is built from the folder's path, and the device
    // comes last so that it goes before the things it uses.
    TempFolder folder;
    FolderFileSystem files{folder.path()};
    FakeAudioWorld world;
    std::optional<FakeXAudio2> fake;
    std::unique_ptr<LoggingAudioDevice> device;
};

// A harness whose device is opened (init) with the given settings changes.
class AudioDeviceTest : public ::testing::Test {
protected:
    void open() { audio.device->init(); }
    // Virtual, so a derived fixture can change settings first and then call open itself.
    void SetUp() override { open(); }

    AudioDeviceHarness audio;
    LoggingAudioDevice& device() { return *audio.device; }
    // Dereferences the optional unchecked, which holds because the harness above is built with its
    // default, useFake = true.
    FakeXAudio2& fake() { return *audio.fake; }
};

} // namespace Tests
