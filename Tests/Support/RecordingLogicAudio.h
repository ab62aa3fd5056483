#pragma once
// A recording audio target for the logic-audio queue: every sound started is admitted (and plays
// until removed) and its name recorded; the miscellaneous sounds are public fields.

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"

#include <set>
#include <string>
#include <vector>

namespace Tests {

// Records every sound the logic starts; events whose names are in `known` are valid.
class RecordingAudio : public LogicAudioTarget {
public:
    AudioEventRTS* prepareAudioEvent(AudioEventRTS& event, AudioHandle& handle) override
    {
        played.push_back(event.getEventName().str());
        handle = ++m_nextHandle + 5;
        playing.insert(handle); // plays until removed
        return nullptr;
    }
    void dispatchPreparedEvent(AudioEventRTS*) override {}
    void releaseEvent(AudioEventRTS*) override {}
    bool isHandlePlaying(AudioHandle handle) override { return playing.count(handle) != 0; }
    const MiscAudio* getMiscAudio() const override { return &sounds; }
    bool isValidAudioEvent(const AudioEventRTS& event) override { return known.count(event.getEventName().str()) != 0; }
    void addDynamicAudioEventInfo(DynamicAudioEventInfo* info) override { delete info; }
    void removeAudioEvent(AudioHandle handle) override
    {
        removed.push_back(handle);
        playing.erase(handle);
    }
    void removeEventsByName(const AsciiString&) override {}
    void pauseAudio(uint32_t) override {}
    void resumeAudio(uint32_t) override {}
    void pauseAmbient(bool) override {}
    void setVolume(float, uint32_t) override {}
    void setEventNameEnabled(const AsciiString&, bool) override {}
    void setEventNameVolume(const AsciiString&, float) override {}
    void removeDisabledEvents() override {}

    MiscAudio sounds;
    std::set<std::string> known;
    std::set<AudioHandle> playing;
    std::vector<std::string> played;
    std::vector<AudioHandle> removed;

private:
    AudioHandle m_nextHandle = 0;
};

} // namespace Tests
