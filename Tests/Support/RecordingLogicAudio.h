#pragma once
// A recording audio target for the logic-audio queue: every sound started is admitted (and plays
// until removed) and its name recorded; the miscellaneous sounds are public fields.

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"

#include <cstdio>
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
        return admitCopies ? new AudioEventRTS(event) : nullptr;
    }
    // With admitCopies the queue hands the admitted copy over at flush: noted in `calls` as
    // "add NAME logical=L player=P uninterruptible=U fade=F owner=K".
    void dispatchPreparedEvent(AudioEventRTS* admitted) override
    {
        calls.push_back("add " + std::string(admitted->getEventName().str()) +
                        " logical=" + std::to_string(admitted->isLogicalAudio()) +
                        " player=" + std::to_string(admitted->getPlayerIndex()) +
                        " uninterruptible=" + std::to_string(admitted->isUninterruptible()) +
                        " fade=" + std::to_string(admitted->getShouldFade()) +
                        " owner=" + std::to_string(admitted->getOwnerKind()));
        delete admitted;
    }
    void releaseEvent(AudioEventRTS* admitted) override { delete admitted; }
    bool isHandlePlaying(AudioHandle handle) override { return playing.count(handle) != 0; }
    const MiscAudio* getMiscAudio() const override { return &sounds; }
    bool isValidAudioEvent(const AudioEventRTS& event) override { return known.count(event.getEventName().str()) != 0; }
    void addDynamicAudioEventInfo(DynamicAudioEventInfo* info) override { delete info; }
    // The requests the queue hands over at flush, noted in `calls` in order (numbers as %g).
    void removeAudioEvent(AudioHandle handle) override
    {
        removed.push_back(handle);
        playing.erase(handle);
        calls.push_back("remove " + std::to_string(handle));
    }
    void removeEventsByName(const AsciiString& name) override
    {
        calls.push_back("remove named " + std::string(name.str()));
    }
    void pauseAudio(uint32_t) override {}
    void resumeAudio(uint32_t) override {}
    void pauseAmbient(bool pause) override { calls.push_back(pause ? "pause ambient" : "resume ambient"); }
    void setVolume(float volume, uint32_t mask) override
    {
        calls.push_back("volume " + number(volume) + " " + std::to_string(mask));
    }
    void setEventNameEnabled(const AsciiString& name, bool enabled) override
    {
        calls.push_back("enable '" + std::string(name.str()) + "' " + (enabled ? "true" : "false"));
    }
    void setEventNameVolume(const AsciiString& name, float volume) override
    {
        calls.push_back("override '" + std::string(name.str()) + "' " + number(volume));
    }
    void removeDisabledEvents() override { calls.push_back("remove disabled"); }
    static std::string number(float value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
        return buffer;
    }
    bool admitCopies = false;
    std::vector<std::string> calls;

    MiscAudio sounds;
    std::set<std::string> known;
    std::set<AudioHandle> playing;
    std::vector<std::string> played;
    std::vector<AudioHandle> removed;

private:
    AudioHandle m_nextHandle = 0;
};

} // namespace Tests
