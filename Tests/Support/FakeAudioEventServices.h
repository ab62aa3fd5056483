#pragma once
// A stand-in audio manager for the event services slot: it knows descriptions by name, records every
// loadEventInfo call and answers isHandlePlaying from a set of handles. Installs itself for its
// lifetime.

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
    ~FakeAudioEventServices() override { removeAudioEventServices(this); }
    FakeAudioEventServices(const FakeAudioEventServices&) = delete;
    FakeAudioEventServices& operator=(const FakeAudioEventServices&) = delete;

    void addDescription(const std::string& name) { m_descriptions[name] = 0; }
    // A distinct stand-in pointer per known name; null for an unknown name. Descriptions are opaque
    // to events, so the address of the fake's own entry serves.
    const AudioEventInfo* descriptionOf(const std::string& name) const
    {
        const auto found = m_descriptions.find(name);
        return found == m_descriptions.end() ? nullptr : reinterpret_cast<const AudioEventInfo*>(&found->second);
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
    std::map<std::string, char> m_descriptions;
};

} // namespace Tests
