#pragma once
// Recorders of what effect lists reach: an audio manager keeping every event it is handed (name,
// player index, stored position), a headless display keeping its light pulses, and a game client keeping
// its scorch marks and ray effects. Each line of the shared effect log names the effect.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/RecordingAudioDevice.h"

#include <string>
#include <vector>

namespace Tests {

// Every effect in order: "sound <name>", "pulse", "scorch <kind>", "ray".
inline std::vector<std::string>& effectLog()
{
    static std::vector<std::string> log;
    return log;
}

class RecordingEffectsAudio : public RecordingAudioDevice {
public:
    struct Event {
        std::string name;
        int32_t playerIndex;
        Coord3D position; // the stored position, (0, 0, 0) for an unplaced event
    };
    AudioHandle addAudioEvent(const AudioEventRTS& event) override
    {
        events.push_back({event.getEventName().str(), event.getPlayerIndex(), event.getStoredPosition()});
        effectLog().push_back(std::string("sound ") + event.getEventName().str());
        return static_cast<AudioHandle>(events.size());
    }
    std::vector<Event> events;
};

class RecordingEffectsDisplay : public HeadlessDisplay {
public:
    struct Pulse {
        Coord3D position;
        float innerRadius;
        float radius;
        uint32_t increase;
        uint32_t decrease;
    };
    void addLightPulse(const Coord3D& position, const RGBColor&, float innerRadius, float radius, uint32_t increase,
                       uint32_t decrease) override
    {
        pulses.push_back({position, innerRadius, radius, increase, decrease});
        effectLog().push_back("pulse");
    }
    std::vector<Pulse> pulses;
};

class EffectsClient : public TestGameClient {
public:
    void addScorchMark(const Coord3D*, float radius, int32_t kind) override
    {
        scorchKinds.push_back(kind);
        scorchRadii.push_back(radius);
        effectLog().push_back("scorch " + std::to_string(kind));
    }
    void createRayEffect(const Coord3D* start, const Coord3D* end, const ThingTemplate*) override
    {
        rays.emplace_back(*start, *end);
        effectLog().push_back("ray");
    }
    std::vector<int32_t> scorchKinds;
    std::vector<float> scorchRadii;
    std::vector<std::pair<Coord3D, Coord3D>> rays;
};

} // namespace Tests
