#pragma once
// A recording client side of the damage modules' particle systems (TheDamageParticleClient while
// it exists): each call as one line, the group's low two bits standing for a damage state:
// "attach STATE NAME X", "attach STATE NAME X for FRAMES", "remove STATE", "schedule GROUP NAME X ONCE MIN MAX" (one line per system),
// "create STATE NAME X Z" and "radius STATE R" (x, z and r as whole numbers).

#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"

#include <string>
#include <vector>

namespace Tests {

class RecordingDamageParticles : public DamageParticleClient {
public:
    RecordingDamageParticles() { TheDamageParticleClient = this; }
    ~RecordingDamageParticles() override { TheDamageParticleClient = nullptr; }
    RecordingDamageParticles(const RecordingDamageParticles&) = delete;
    RecordingDamageParticles& operator=(const RecordingDamageParticles&) = delete;

    void attachParticleSystem(ObjectID, uint32_t group, const AsciiString& name, const Coord3D& position) override
    {
        calls.push_back("attach " + std::to_string(group & 3u) + " " + name.str() + " " + whole(position.x));
    }
    void attachParticleSystemFor(ObjectID, uint32_t group, const AsciiString& name, const Coord3D& position,
                                 uint32_t frames) override
    {
        calls.push_back("attach " + std::to_string(group & 3u) + " " + name.str() + " " + whole(position.x) + " for " +
                        std::to_string(frames));
    }
    void removeParticleSystems(ObjectID, uint32_t group) override
    {
        calls.push_back("remove " + std::to_string(group & 3u));
    }
    void scheduleParticleSystems(ObjectID, uint32_t, std::vector<RepeatedSystem> systems) override
    {
        for (const RepeatedSystem& system : systems)
            calls.push_back("schedule " + std::string(system.templateName.str()) + " " + whole(system.position.x) +
                            (system.onlyOnce ? " once " : " again ") + whole(system.minDelay) + " " +
                            whole(system.maxDelay));
    }
    void createParticleSystemAt(ObjectID, uint32_t group, const AsciiString& name, const Coord3D& position) override
    {
        calls.push_back("create " + std::to_string(group & 3u) + " " + name.str() + " " + whole(position.x) + " " +
                        whole(position.z));
    }
    void setEmissionRadius(ObjectID, uint32_t group, float radius) override
    {
        calls.push_back("radius " + std::to_string(group & 3u) + " " + whole(radius));
    }

    static std::string whole(float value) { return std::to_string(static_cast<int>(value)); }
    std::vector<std::string> calls;
};

} // namespace Tests
