#pragma once
// ParticleSystemManager ("TheParticleSystemManager"): owns the particle system templates, every
// running ParticleSystem and, through one list per priority (oldest first), every live Particle. It
// creates systems, finds and kills them by id, steps them once per logic frame, keeps the global
// particle limits by priority, saves and loads the running systems ("CHUNK_ParticleSystem") and
// undoes what a map's own definitions changed in the templates.
//
// Drawing belongs to the device layer, which derives from this class and supplies the three device
// operations; HeadlessParticleSystemManager draws nothing. The logic reads only the two counts.
//
// System and particle ids are local to this machine: they never enter the CRC, a logic decision or
// the logic's save. Main thread, or the logic step while the main thread waits.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class Object;
class Particle;
class ParticleSystem;

using ParticleSystemID = uint32_t;
constexpr ParticleSystemID INVALID_PARTICLE_SYSTEM_ID = 0;

class ParticleSystemManager : public SubsystemInterface, public Snapshot {
public:
    // init reads "Data\INI\ParticleSystem.ini" through `loader` (none: nothing is read).
    explicit ParticleSystemManager(DefinitionLoader* loader = nullptr);
    // Destroys every system, undoes the map's overrides and deletes the templates.
    ~ParticleSystemManager() override;

    // Installs the manager as TheParticleSystemManager, reads the definitions (overwrite load, not
    // part of the game data checksum) and clears the priority lists.
    void init() override;
    void postProcessLoad() override {}
    // Destroys every system, clears the lists and counts, restarts the ids at 1 and the last stepped
    // frame at none, then undoes the map's overrides.
    void reset() override;
    // Once per logic frame: steps every system in list order (systems made during the pass
    // included) and destroys those that finished. A second call in the same logic frame does nothing.
    void update() override;
    void draw() override {}

    // ---- Device operations.
    virtual int32_t onScreenParticleCount() = 0;
    virtual void setOnScreenParticleCount(int32_t count) { m_onScreenParticleCount = count; }
    virtual void renderParticles() = 0;
    virtual void requestRenderTiming() = 0;
    // Asks the display to preload the texture of every PARTICLE template that names one.
    virtual void preloadTextures();

    // ---- What the logic's state line reads.
    virtual int32_t getParticleSystemCount() const { return m_systemCount; }
    virtual int32_t getParticleCount() const { return m_particleCount; }

    // ---- Snapshot: the "CHUNK_ParticleSystem" block (version 1). Systems that are destroyed or not
    // kept in saves write an empty name; loading skips it. An unknown template throws
    // SAVE_CODE_INVALID_DATA.
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // ---- Systems.
    // A new system of the template with the next id (its slave chain too with createSlaves); null
    // for a null template.
    ParticleSystem* createSystem(const ParticleSystemTemplate* particleTemplate, bool createSlaves);
    // As createSystem, then following the object when one is given; the system's id, 0 for none.
    ParticleSystemID createAttachedSystem(const ParticleSystemTemplate* particleTemplate, const Object* object,
                                          bool createSlaves);
    // The first system with that id; null for 0 or none.
    ParticleSystem* findSystemById(ParticleSystemID id) const;
    // Marks the first system with that id destroyed (its slaves too); nothing for 0.
    void killSystemWithId(ParticleSystemID id);
    // Marks destroyed every system that follows the object; nothing for null.
    void destroyAttachedSystems(const Object* object);
    // Called by a system's construction and destruction.
    void addSystem(ParticleSystem* system);
    void removeSystem(ParticleSystem* system);
    ParticleSystem* firstSystem() const { return m_firstSystem; }

    // ---- Templates.
    ParticleSystemTemplate* findTemplateByName(const AsciiString& name) const
    {
        return m_templates.findTemplateByName(name);
    }
    ParticleSystemTemplate* newTemplate(const AsciiString& name) { return m_templates.newTemplate(name); }
    void noteMapOverride(const AsciiString& name) { m_templates.noteMapOverride(name); }
    void undoMapOverrides() { m_templates.undoMapOverrides(); }
    const ParticleSystemTemplateStore& templates() const { return m_templates; }

    // ---- Particles and limits.
    // Appends the particle at the tail of its priority's list; nothing when it is listed already.
    void addParticle(Particle* particle, int32_t priority);
    // Unlinks the particle from its list; nothing when it is not listed.
    void removeParticle(Particle* particle);
    // Up to `count` times destroys the oldest particle of the lowest non-empty priority from 1 to
    // limit - 1; ends when no particle is left there. Answers how many it destroyed.
    int32_t removeOldestParticles(int32_t count, int32_t priorityLimit);
    // Whether a new particle of the system at that priority may be made (the effects switch, the
    // detail level's priorities and skip mask, the field-particle limit, ALWAYS_RENDER, the
    // particle limit, which may destroy older particles to make room).
    bool admitsParticle(const ParticleSystem& system, int32_t priority);

    // The device layer's count of field particles drawn in the last frame.
    void setFieldParticleCount(int32_t count) { m_fieldParticleCount = count; }
    int32_t getFieldParticleCount() const { return m_fieldParticleCount; }
    // The game client sets the local player's index every client frame.
    void setLocalPlayerIndex(int32_t index) { m_localPlayerIndex = index; }
    int32_t getLocalPlayerIndex() const { return m_localPlayerIndex; }
    // The oldest particle of a priority (null when none).
    Particle* oldestParticle(int32_t priority) const;

protected:
    int32_t storedOnScreenParticleCount() const { return m_onScreenParticleCount; }
    // The logic frame of the last step (-1 before the first): the device layer extrapolates only
    // while the systems were not stepped in the current frame.
    int64_t lastStepFrame() const { return m_lastStepFrame; }

private:
    void destroyAllSystems();

    DefinitionLoader* m_loader;
    ParticleSystemTemplateStore m_templates;
    Particle* m_heads[PARTICLE_PRIORITY_COUNT] = {};
    Particle* m_tails[PARTICLE_PRIORITY_COUNT] = {};
    ParticleSystemID m_nextId = 0;
    ParticleSystem* m_firstSystem = nullptr;
    ParticleSystem* m_lastSystem = nullptr;
    int32_t m_particleCount = 0;
    int32_t m_fieldParticleCount = 0;
    int32_t m_onScreenParticleCount = 0;
    int32_t m_systemCount = 0;
    int64_t m_lastStepFrame = -1;
    int32_t m_localPlayerIndex = 0;
    bool m_installed = false;
};

// The manager of a build without the device layer: it draws nothing.
class HeadlessParticleSystemManager : public ParticleSystemManager {
public:
    using ParticleSystemManager::ParticleSystemManager;
    int32_t onScreenParticleCount() override { return storedOnScreenParticleCount(); }
    void renderParticles() override {}
    void requestRenderTiming() override {}
};
