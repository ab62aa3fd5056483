#pragma once
// An audio manager for the drawables' ambient sounds: every event handed to addAudioEvent is
// recorded by name and answered with a new handle that plays until removeAudioEvent stops it;
// describe() adds an event description.

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/Support/RecordingAudioDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace Tests {

class AmbientAudio : public RecordingAudioDevice {
public:
    AmbientAudio() : RecordingAudioDevice(AudioManagerSetup{}) {}

    AudioHandle addAudioEvent(const AudioEventRTS& event) override
    {
        plays.emplace_back(event.getEventName().str());
        const AudioHandle handle = m_next++;
        playingHandles.insert(handle);
        return handle;
    }
    void removeAudioEvent(AudioHandle handle) override
    {
        if (playingHandles.erase(handle) != 0)
            stops.push_back(handle);
    }
    // A description; `loops` 0 with `loop` set loops forever.
    AudioEventInfo& describe(const char* name, bool loop, bool global, float maxRange = 100.0f, int32_t loops = 0)
    {
        auto info = std::make_unique<AudioEventInfo>();
        info->m_audioName = AsciiString(name);
        info->m_control = loop ? AC_LOOP : 0u;
        info->m_loopCount = loops;
        info->m_type = global ? ST_GLOBAL : ST_WORLD;
        info->m_priority = AP_NORMAL;
        info->m_maxDistance = maxRange;
        return addEventInfo(std::move(info));
    }

    std::vector<std::string> plays;
    std::vector<AudioHandle> stops;

private:
    AudioHandle m_next = 100;
};

// Installs the audio manager as TheAudio while it exists.
class InstalledAmbientAudio : public AmbientAudio {
public:
    InstalledAmbientAudio() : m_saved(TheAudio) { TheAudio = this; }
    ~InstalledAmbientAudio() override { TheAudio = m_saved; }
    InstalledAmbientAudio(const InstalledAmbientAudio&) = delete;
    InstalledAmbientAudio& operator=(const InstalledAmbientAudio&) = delete;

private:
    AudioManager* m_saved;
};

} // namespace Tests
