#pragma once
// A recording client side of the cannon's effects (TheUplinkCannonClient while it exists): the live
// effects per building and slot as the client would keep them, with the lasers' "LaserUpdate" state
// (ends, fade-in frames, fade-out), and a count of every call.

#include "GameEngine/GameLogic/Object/Update/ParticleUplinkCannonUpdate.h"

#include <map>
#include <string>
#include <utility>

namespace Tests {

class RecordingUplinkClient : public UplinkCannonClient {
public:
    struct Effect {
        bool laser = false;
        std::string templateName;
        Coord3D start{};
        Coord3D end{};
        uint32_t fadeInFrames = 0;
        uint32_t fadeOutFrames = 0; // 0: not fading out
    };

    RecordingUplinkClient() : m_previous(TheUplinkCannonClient) { TheUplinkCannonClient = this; }
    ~RecordingUplinkClient() override { TheUplinkCannonClient = m_previous; }
    RecordingUplinkClient(const RecordingUplinkClient&) = delete;
    RecordingUplinkClient& operator=(const RecordingUplinkClient&) = delete;

    void createParticleSystem(ObjectID building, int32_t slot, const AsciiString& name,
                              const Matrix3D& transform) override
    {
        const Vector3 at = transform.Get_Translation();
        effects[{building, slot}] = {false, name.str(), {at.X, at.Y, at.Z}, {at.X, at.Y, at.Z}, 0, 0};
        ++calls;
    }
    void createLaser(ObjectID building, int32_t slot, const AsciiString& name, const Coord3D& start, const Coord3D& end,
                     uint32_t fadeInFrames) override
    {
        effects[{building, slot}] = {true, name.str(), start, end, fadeInFrames, 0};
        ++calls;
    }
    void moveLaser(ObjectID building, int32_t slot, const Coord3D& start, const Coord3D& end) override
    {
        if (Effect* laser = find(building, slot)) {
            laser->start = start;
            laser->end = end;
        }
        ++calls;
    }
    void fadeOutLaser(ObjectID building, int32_t slot, uint32_t frames) override
    {
        if (Effect* laser = find(building, slot))
            laser->fadeOutFrames = frames;
        ++calls;
    }
    void removeEffect(ObjectID building, int32_t slot) override
    {
        effects.erase({building, slot});
        ++calls;
    }

    Effect* find(ObjectID building, int32_t slot)
    {
        const auto it = effects.find({building, slot});
        return it != effects.end() ? &it->second : nullptr;
    }
    // The live effects of the building.
    int count(ObjectID building) const
    {
        int live = 0;
        for (const auto& [key, effect] : effects)
            live += key.first == building ? 1 : 0;
        return live;
    }

    std::map<std::pair<ObjectID, int32_t>, Effect> effects;
    int calls = 0;

private:
    UplinkCannonClient* m_previous;
};

} // namespace Tests
