#pragma once
// A stand-in audio manager for the event services slot: it owns descriptions by name, records every
// loadEventInfo call and answers isHandlePlaying from a set of handles. Installs itself for its
// lifetime.

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/AudioEventServices.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tests {

class FakeAudioEventServices final : public AudioEventServices {
public:
    FakeAudioEventServices() { installAudioEventServices(this); }
    ~FakeAudioEventServices() override
    {
        removeAudioEventServices(this);
        for (const auto& [name, info] : m_descriptions)
            delete info;
    }
    FakeAudioEventServices(const FakeAudioEventServices&) = delete;
    FakeAudioEventServices& operator=(const FakeAudioEventServices&) = delete;

    // The description of that name, made on the first call.
    AudioEventInfo& addDescription(const std::string& name)
    {
        AudioEventInfo*& info = m_descriptions[name];
        if (info == nullptr) {
            info = new AudioEventInfo;
            info->m_audioName = name.c_str();
        }
        return *info;
    }
    // The description of that name; null for an unknown name.
    const AudioEventInfo* descriptionOf(const std::string& name) const
    {
        const auto found = m_descriptions.find(name);
        return found == m_descriptions.end() ? nullptr : found->second;
    }

    void loadEventInfo(AudioEventRTS& event) override
    {
        loads.emplace_back(event.getEventName().str());
        if (event.getEventInfo() == nullptr)
            event.setEventInfo(descriptionOf(event.getEventName().str()));
    }
    bool isHandlePlaying(AudioHandle handle) const override { return playing.count(handle) != 0; }

    std::vector<std::string> loads; // event names of the loadEventInfo calls, in order
    std::set<AudioHandle> playing;

private:
    std::map<std::string, AudioEventInfo*> m_descriptions; // owned
};

} // namespace Tests
