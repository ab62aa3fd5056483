#pragma once
// Particle system templates by name, as the particle store answers them, while it lives: every name
// is known and makes an empty template of that name.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"

#include <map>
#include <string>

namespace Tests {

class NamedParticleSystems : public DefinitionLookup {
public:
    NamedParticleSystems() { installDefinitionLookup(DefinitionKind::PARTICLE_SYSTEM, this); }
    ~NamedParticleSystems() override { removeDefinitionLookup(DefinitionKind::PARTICLE_SYSTEM, this); }
    NamedParticleSystems(const NamedParticleSystems&) = delete;
    NamedParticleSystems& operator=(const NamedParticleSystems&) = delete;
    const void* findByName(const AsciiString& name) const override
    {
        auto found = m_systems.find(name.str());
        if (found == m_systems.end())
            found = m_systems.emplace(name.str(), ParticleSystemTemplate(name)).first;
        return &found->second;
    }

private:
    mutable std::map<std::string, ParticleSystemTemplate> m_systems;
};

} // namespace Tests
