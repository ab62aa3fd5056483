/*
 * Keeps the running systems in one linked list and the live particles in one list per priority,
 * all threaded through links inside the elements. Systems enter their list on creation and leave
 * it on destruction, so deleting one is what unlinks it. The update walks the system list when the
 * logic frame has changed. The admission test weighs a new particle against the counts kept by the
 * particle lists and may delete older particles of lower priority to make room. Saving walks the
 * same system list, and loading rebuilds it from template names.
 */
#include "GameEngine/GameClient/ParticleSystemManager.h"

#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

constexpr const char* ParticleSystemFile = "Data\\INI\\ParticleSystem.ini";

// The logic frame the step compares against (the client's frame while no logic exists).
int64_t currentLogicFrame()
{
    if (TheGameLogic != nullptr)
        return TheGameLogic->getFrame();
    return TheGameClient != nullptr ? TheGameClient->frameNumber() : 0;
}

} // namespace

ParticleSystemManager::ParticleSystemManager(DefinitionLoader* loader) : m_loader(loader) {}

ParticleSystemManager::~ParticleSystemManager()
{
    // Systems hold a pointer to their template and hand it out through getTemplate, so they are
    // destroyed while the templates still exist and before the overrides are undone.
    destroyAllSystems();
    m_templates.undoMapOverrides();
    if (m_installed)
        clearSingleton(TheParticleSystemManager, this);
}

void ParticleSystemManager::init()
{
    // Set before the load, so code reached from the loader can already find the manager through
    // the global pointer. The destructor clears the global only if this step ran.
    TheParticleSystemManager = this;
    m_installed = true;
    if (m_loader != nullptr) {
        m_loader->loadFile(ParticleSystemFile, DefinitionLoadMode::Overwrite, nullptr);
        logFormat(LogCategory::Client, LogLevel::Info, "particle systems: %s read, %u templates", ParticleSystemFile,
                  static_cast<unsigned>(m_templates.getTemplateCount()));
    }
    std::fill(std::begin(m_heads), std::end(m_heads), nullptr);
    std::fill(std::begin(m_tails), std::end(m_tails), nullptr);
}

void ParticleSystemManager::destroyAllSystems()
{
    // Reads the head again on each round instead of following links, since a deletion changes the
    // list under the loop. The loop ends because the destructor moves the head on through
    // removeSystem.
    while (m_firstSystem != nullptr)
        delete m_firstSystem; // its destructor unlinks it and destroys its particles
}

void ParticleSystemManager::reset()
{
    // The deletions come before the counts are zeroed: removeSystem lowers m_systemCount for each
    // system it unlinks, so a count zeroed earlier would end below zero.
    destroyAllSystems();
    std::fill(std::begin(m_heads), std::end(m_heads), nullptr);
    std::fill(std::begin(m_tails), std::end(m_tails), nullptr);
    m_particleCount = 0;
    m_systemCount = 0;
    m_nextId = 0;
    // No logic frame is -1, so the first update after a reset steps the systems even in frame 0.
    m_lastStepFrame = -1;
    m_templates.undoMapOverrides();
}

void ParticleSystemManager::update()
{
    const int64_t frame = currentLogicFrame();
    // Tests for equality, not order: a frame counter that has gone back, for example from 900 to
    // 300, still counts as a new frame and is stepped.
    if (frame == m_lastStepFrame)
        return;
    m_lastStepFrame = frame;
    // The next link is taken after the step, so systems the step appends are stepped in this pass.
    ParticleSystem* system = m_firstSystem;
    while (system != nullptr) {
        const bool running = system->update(m_localPlayerIndex);
        // Must also come before the delete, because removeSystem clears m_next and the system's
        // memory is then gone.
        ParticleSystem* next = system->m_next;
        if (!running)
            delete system;
        system = next;
    }
}

void ParticleSystemManager::preloadTextures()
{
    if (TheDisplay == nullptr)
        return;
    m_templates.forEachTemplate([](const ParticleSystemTemplate& particleTemplate) {
        if (particleTemplate.particleType == PARTICLE_TYPE_PARTICLE && !particleTemplate.particleName.isEmpty())
            TheDisplay->preloadTexture(particleTemplate.particleName);
    });
}

ParticleSystem* ParticleSystemManager::createSystem(const ParticleSystemTemplate* particleTemplate, bool createSlaves)
{
    if (particleTemplate == nullptr)
        return nullptr;
    // The first id after a reset is 1. After 4294967295 the counter wraps to 0, which is skipped,
    // so the next id is again 1.
    if (++m_nextId == INVALID_PARTICLE_SYSTEM_ID)
        ++m_nextId;                                                             // 0 names no system
    // The manager's list keeps the system and update deletes it when it has finished, so a caller
    // that needs it beyond the current step should hold the id and look it up again.
    return new ParticleSystem(*this, particleTemplate, m_nextId, createSlaves); // from "ParticleSystemPool"
}

ParticleSystemID ParticleSystemManager::createAttachedSystem(const ParticleSystemTemplate* particleTemplate,
                                                             const Object* object, bool createSlaves)
{
    ParticleSystem* system = createSystem(particleTemplate, createSlaves);
    if (system == nullptr)
        return INVALID_PARTICLE_SYSTEM_ID;
    // A null object is no error: the system is still made and its id returned, it just follows
    // nothing.
    if (object != nullptr)
        system->followObject(object);
    return system->getSystemID();
}

ParticleSystem* ParticleSystemManager::findSystemById(ParticleSystemID id) const
{
    if (id == INVALID_PARTICLE_SYSTEM_ID)
        return nullptr;
    for (ParticleSystem* system = m_firstSystem; system != nullptr; system = system->m_next)
        if (system->getSystemID() == id)
            return system;
    return nullptr;
}

void ParticleSystemManager::killSystemWithId(ParticleSystemID id)
{
    // Marks without unlinking, so a call made while update walks the list leaves the links it is
    // following intact.
    if (ParticleSystem* system = findSystemById(id))
        system->markDestroyed();
}

void ParticleSystemManager::destroyAttachedSystems(const Object* object)
{
    if (object == nullptr)
        return;
    // Runs to the end of the list without stopping at a match, since several systems may follow
    // the same object.
    for (ParticleSystem* system = m_firstSystem; system != nullptr; system = system->m_next)
        if (system->getFollowedObjectID() == object->getID())
            system->markDestroyed();
}

// Appends at the tail, which makes list order creation order. The system must not be listed yet:
// nothing here checks for that, and linking it twice would break the chain.
void ParticleSystemManager::addSystem(ParticleSystem* system)
{
    system->m_previous = m_lastSystem;
    system->m_next = nullptr;
    if (m_lastSystem != nullptr)
        m_lastSystem->m_next = system;
    else
        m_firstSystem = system;
    m_lastSystem = system;
    ++m_systemCount;
}

void ParticleSystemManager::removeSystem(ParticleSystem* system)
{
    // A system without a previous link is either the head or not listed at all. Because the links
    // are cleared below, a second call for the same system ends in the last branch and leaves the
    // count alone.
    if (system->m_previous != nullptr)
        system->m_previous->m_next = system->m_next;
    else if (m_firstSystem == system)
        m_firstSystem = system->m_next;
    else
        return; // not listed
    if (system->m_next != nullptr)
        system->m_next->m_previous = system->m_previous;
    else
        m_lastSystem = system->m_previous;
    system->m_next = nullptr;
    system->m_previous = nullptr;
    --m_systemCount;
}

void ParticleSystemManager::addParticle(Particle* particle, int32_t priority)
{
    // A refused particle is neither linked nor counted. The range check also protects the two
    // arrays that are indexed by priority below.
    if (particle->m_inPriorityList || priority < 0 || priority >= PARTICLE_PRIORITY_COUNT)
        return;
    particle->m_listPriority = priority;
    particle->m_previous = m_tails[priority];
    particle->m_next = nullptr;
    if (m_tails[priority] != nullptr)
        m_tails[priority]->m_next = particle;
    else
        m_heads[priority] = particle;
    m_tails[priority] = particle;
    particle->m_inPriorityList = true;
    ++m_particleCount;
}

void ParticleSystemManager::removeParticle(Particle* particle)
{
    if (!particle->m_inPriorityList)
        return;
    // Uses the priority stored when the particle was linked, so the head and tail that get
    // corrected belong to the list it is really in.
    const int32_t priority = particle->m_listPriority;
    if (particle->m_previous != nullptr)
        particle->m_previous->m_next = particle->m_next;
    else
        m_heads[priority] = particle->m_next;
    if (particle->m_next != nullptr)
        particle->m_next->m_previous = particle->m_previous;
    else
        m_tails[priority] = particle->m_previous;
    particle->m_next = nullptr;
    particle->m_previous = nullptr;
    particle->m_inPriorityList = false;
    --m_particleCount;
}

Particle* ParticleSystemManager::oldestParticle(int32_t priority) const
{
    return priority >= 0 && priority < PARTICLE_PRIORITY_COUNT ? m_heads[priority] : nullptr;
}

int32_t ParticleSystemManager::removeOldestParticles(int32_t count, int32_t priorityLimit)
{
    // Capped so that a larger limit cannot index past the end of m_heads.
    const int32_t limit = std::min<int32_t>(priorityLimit, PARTICLE_PRIORITY_COUNT);
    int32_t destroyed = 0;
    for (int32_t step = 0; step < count && m_particleCount > 0; ++step) {
        Particle* oldest = nullptr;
        // Starts again from the lowest priority on each round. With one particle at priority 1 and
        // five at 2, a count of 3 and a limit of 3 destroys the one, then the two oldest of the
        // five, and answers 3.
        for (int32_t priority = PARTICLE_PRIORITY_WEAPON_EXPLOSION; priority < limit && oldest == nullptr; ++priority)
            oldest = m_heads[priority];
        if (oldest == nullptr)
            break; // nothing below the limit is left
        // Relies on the delete taking the particle off its list; one that stayed linked would be
        // picked again on the next round.
        delete oldest;
        ++destroyed;
    }
    return destroyed;
}

bool ParticleSystemManager::admitsParticle(const ParticleSystem& system, int32_t priority)
{
    // Without global data the effects count as switched on, but both limits below become 0.
    const GlobalData* data = TheWritableGlobalData;
    if (data != nullptr && !data->effectsOn)
        return false;
    // The tests that merely refuse come before the particle limit, because that one destroys older
    // particles and should not do so for a newcomer that is turned away anyway.
    if (const GameLODManager* levels = TheGameLODManager) {
        if (priority < levels->getMinParticlePriority())
            return false;
        if (priority < levels->getMinParticleSkipPriority() && !TheGameLODManager->countParticleGeneration())
            return false;
    }
    const int32_t maxFieldParticles = data != nullptr ? data->maxFieldParticleCount : 0;
    // A ground-aligned system with no live particle passes this test even over the limit, so each
    // such system can show at least its first one. The count compared is the one the device layer
    // last reported.
    if (priority == PARTICLE_PRIORITY_AREA_EFFECT && system.isGroundAligned && system.getLiveParticleCount() > 0 &&
        m_fieldParticleCount > maxFieldParticles)
        return false;
    if (priority == PARTICLE_PRIORITY_ALWAYS_RENDER)
        return true;
    // With a limit of 1000 and 1005 particles, five must go first. At exactly 1000 the excess is 0
    // and the newcomer is admitted, so the count can reach 1001 before the next call removes one.
    // Passing the newcomer's priority as the limit spares particles of equal or higher priority.
    const int32_t maxParticles = data != nullptr ? data->maxParticleCount : 0;
    const int32_t excess = m_particleCount - maxParticles;
    if (excess > 0 && removeOldestParticles(excess, priority) != excess)
        return false;
    // A limit of 0 refuses everything that gets this far; ALWAYS_RENDER particles have already
    // been let through.
    return maxParticles != 0;
}

void ParticleSystemManager::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    // Loading creates the systems through createSystem, which counts the ids on: the saved counter
    // is set once they all exist.
    ParticleSystemID nextId = m_nextId;
    xfer.xferUnsignedInt(nextId);
    // Counts each listed system, including those that write just an empty name, so the number
    // matches the entries that follow.
    uint32_t count = static_cast<uint32_t>(m_systemCount);
    xfer.xferUnsignedInt(count);
    if (xfer.mode() == XFER_MODE_SAVE) {
        for (ParticleSystem* system = m_firstSystem; system != nullptr; system = system->m_next) {
            AsciiString name;
            if (!system->isDestroyed() && system->isKeptInSaveGame() && system->getTemplate() != nullptr)
                name = system->getTemplate()->getName();
            xfer.xferAsciiString(name);
            if (!name.isEmpty())
                xfer.xferSnapshot(system);
        }
        return;
    }
    // In a mode that neither saves nor loads, the version, the id counter and the count are all
    // that passes through.
    if (xfer.mode() != XFER_MODE_LOAD)
        return;
    // Every entry is read before its system is made, so a count beyond the bytes left ends in a
    // short read after at most one system.
    for (uint32_t entry = 0; entry < count; ++entry) {
        AsciiString name;
        xfer.xferAsciiString(name);
        if (name.isEmpty())
            continue;
        const ParticleSystemTemplate* particleTemplate = findTemplateByName(name);
        if (particleTemplate == nullptr) {
            logFormat(LogCategory::Client, LogLevel::Error, "particle save: no template named '%s'", name.str());
            throw SAVE_CODE_INVALID_DATA;
        }
        // Made without slaves: each listed system has an entry of its own, so creating the chain
        // here as well would add systems the save does not describe.
        ParticleSystem* system = createSystem(particleTemplate, false);
        if (system == nullptr)
            throw SAVE_CODE_INVALID_DATA;
        xfer.xferSnapshot(system);
    }
    m_nextId = nextId;
}
