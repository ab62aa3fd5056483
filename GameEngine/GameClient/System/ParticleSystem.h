#pragma once
// ParticleSystem: one running emitter made from a ParticleSystemTemplate. It follows a drawable or
// an object, or sits where its owner put it; it emits bursts of particles from its volume, moves
// every particle once per logic frame (velocity, damping, gravity, drift, wind, spin, growth, alpha
// and colour keys), ends particles whose lifetime ran out or that their blend mode makes invisible,
// and answers false from update once it has finished. A master drives its slave particle for
// particle; a particle may carry a system of its own.
//
// Particle data lives in per-system arrays of plain records (ParticleState, ParticleKeyRecord),
// indexed like the Particle pointers, so the update walks contiguous memory and the device layer
// reads the records in place; a Particle is a small handle into them. Every random draw comes from
// the client generator, never the logic's.
//
// Main thread, or the logic step while the main thread waits.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <type_traits>
#include <vector>

class Drawable;
class Object;

// The creation record of one particle (one reused record per emission).
struct ParticleInfo : public Snapshot {
    Coord3D velocity;
    Coord3D position;
    Coord3D emitterPosition;
    float velocityDamping = 0.0f;
    float angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
    float angularRateX = 0.0f, angularRateY = 0.0f, angularRateZ = 0.0f;
    float angularDamping = 0.0f;
    uint32_t lifetime = 0; // frames
    float size = 0.0f;
    float sizeRate = 0.0f;
    float sizeRateDamping = 0.0f;
    struct AlphaKey {
        float value = 0.0f;
        uint32_t frame = 0;
    } alphaKeys[MAX_KEYFRAMES];
    ParticleColorKey colorKeys[MAX_KEYFRAMES];
    float colorScale = 0.0f;
    float windRandomness = 0.0f;
    bool particleUpTowardsEmitter = false;

    // Version 1; angleX/Y and angularRateX/Y are zero placeholders, angularDamping is not saved.
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

// The per-particle state the update and the renderer read in place (position, size, angleZ, color,
// alpha, alive). The field order and types are fixed: the device layer reads these records.
struct ParticleState {
    Coord3D position;
    Coord3D velocity;
    Coord3D acceleration; // cleared after every frame
    float velocityDamping;
    float angleZ;
    float angularRateZ;
    float angularDamping;
    float size;
    float sizeRate;
    float sizeRateDamping;
    float alpha;
    float alphaRate;
    float color[3]; // red, green, blue 0..1
    float colorRate[3];
    float colorScale;
    float windRandomness;
    Coord3D emitterPosition;
    uint32_t lifetimeLeft;
    uint32_t createTimestamp;
    uint32_t alphaTargetFrame;
    uint32_t colorTargetFrame;
    uint32_t particleNumber;
    int32_t alphaTargetKey;
    int32_t colorTargetKey;
    bool upTowardsEmitter;
    bool alive;
};

// The keys of one particle; a key's frame counts from the particle's creation.
struct ParticleKeyRecord {
    struct AlphaKey {
        float value;
        uint32_t frame;
    } alphaKeys[MAX_KEYFRAMES];
    struct ColorKey {
        float red, green, blue;
        uint32_t frame;
    } colorKeys[MAX_KEYFRAMES];
    uint32_t initialLifetime;
};

static_assert(std::is_standard_layout_v<ParticleState> && std::is_trivially_copyable_v<ParticleState>);
static_assert(std::is_standard_layout_v<ParticleKeyRecord> && std::is_trivially_copyable_v<ParticleKeyRecord>);

class Particle : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Particle, "ParticlePool")

public:
    explicit Particle(ParticleSystem* system) : m_system(system) {}
    // Marks its slot dead, finishes the system it carries and leaves its priority list.
    ~Particle() override;

    ParticleSystem* getSystem() const { return m_system; }
    uint32_t getIndex() const { return m_index; }
    // The particle's records (in its system's arrays).
    ParticleState& state() const;
    const ParticleKeyRecord& keys() const;
    ParticleSystem* getAttachedSystem() const { return m_attachedSystem; }
    void setAttachedSystem(ParticleSystem* system) { m_attachedSystem = system; }

    // Version 1: the creation record rebuilt from the records, then the running state; the attached
    // system's id is resolved in loadPostProcess.
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    friend class ParticleSystem;
    friend class ParticleSystemManager;

    Particle* m_next = nullptr; // priority list
    Particle* m_previous = nullptr;
    ParticleSystem* m_system;
    uint32_t m_index = 0;
    int32_t m_listPriority = 0;
    bool m_inSystem = false;
    bool m_inPriorityList = false;
    ParticleSystem* m_attachedSystem = nullptr;
    ParticleSystemID m_loadedAttachedSystemId = INVALID_PARTICLE_SYSTEM_ID;
};

class ParticleSystem : public MemoryPoolObject, public ParticleSystemInfo, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(ParticleSystem, "ParticleSystemPool")

public:
    // Made only by its manager (createSystem): a copy of the template's info with the colour scale
    // in 0..1 per frame, the delays, the wind's angles drawn, the slave chain with createSlaves;
    // appended to the manager's list. The system and its particles use that manager for ids,
    // templates, lists and limits.
    ParticleSystem(ParticleSystemManager& manager, const ParticleSystemTemplate* particleTemplate, ParticleSystemID id,
                   bool createSlaves);
    // Breaks the master and slave links, destroys every particle, frees the carrier and leaves the
    // manager's list.
    ~ParticleSystem() override;

    // One logic-frame step; false when the system has finished.
    virtual bool update(int32_t localPlayerIndex);
    // A particle from the record (null when the limits refuse it; a forced one ignores them).
    virtual Particle* createParticle(const ParticleInfo& info, int32_t priority, bool forced);

    // ---- Operations of the owners.
    void followDrawable(const Drawable* drawable);
    void followObject(const Object* object);
    void setOffsetTransform(const Matrix3D& transform);
    void moveTo(const Coord3D& position);
    void getPosition(Coord3D* position) const;
    void rotateLocalTransformX(float angle);
    void rotateLocalTransformY(float angle);
    void rotateLocalTransformZ(float angle);
    void startEmission() { m_isStopped = false; }
    void stopEmission() { m_isStopped = true; }
    // Down the slave chain too.
    void markDestroyed();
    void setKeepInSaveGame(bool keep);
    void setLifetimeRange(float low, float high) { lifetime.setRange(low, high, RandomVariable::UNIFORM); }
    void attachToParticle(Particle* particle) { m_carrierParticle = particle; }
    // Multipliers of the emitted particles' initial velocity (per axis), burst count and size, set
    // by the draw modules that scale their effects with the vehicle's motion.
    void setVelocityMultiplier(const Coord3D& multiplier) { m_velocityCoefficient = multiplier; }
    const Coord3D& velocityMultiplier() const { return m_velocityCoefficient; }
    void setBurstCountMultiplier(float multiplier) { m_burstCountCoefficient = multiplier; }
    float burstCountMultiplier() const { return m_burstCountCoefficient; }
    void setSizeMultiplier(float multiplier) { m_sizeCoefficient = multiplier; }
    float sizeMultiplier() const { return m_sizeCoefficient; }
    // The next update bursts at once (both countdowns 0).
    void resetBurstCountdowns()
    {
        m_burstDelayLeft = 0;
        m_initialDelayLeft = 0;
    }
    // A draw module that hands over a world-space transform sets this.
    void setLocalTransformIsWorld(bool isWorld) { m_localTransformIsWorld = isWorld; }

    // ---- Emission.
    // The creation record of the i-th of n particles of a burst (one shared record: copy what you
    // need before the next call).
    const ParticleInfo& emitParticle(uint32_t index, uint32_t count);
    // The record of a slave particle: place and motion from the master, looks from the slave.
    static const ParticleInfo& slaveParticleInfo(ParticleSystem& master, ParticleSystem& slave);

    // ---- State.
    ParticleSystemID getSystemID() const { return m_systemId; }
    // The next system in the manager's list (creation order).
    ParticleSystem* nextSystem() const { return m_next; }
    const ParticleSystemTemplate* getTemplate() const { return m_template; }
    bool isDestroyed() const { return m_isDestroyed; }
    bool isStopped() const { return m_isStopped; }
    bool isKeptInSaveGame() const { return m_keepInSaveGame; }
    ParticleSystem* getSlaveSystem() const { return m_slaveSystem; }
    ParticleSystem* getMasterSystem() const { return m_masterSystem; }
    Particle* getCarrierParticle() const { return m_carrierParticle; }
    ObjectID getFollowedObjectID() const { return m_followedObjectId; }
    DrawableID getFollowedDrawableID() const { return m_followedDrawableId; }
    uint32_t getLiveParticleCount() const { return m_liveCount; }
    uint32_t getSlotCount() const { return static_cast<uint32_t>(m_particles.size()); }
    uint32_t getDeadSlotCount() const { return m_deadCount; }
    uint32_t getStartTimestamp() const { return m_startTimestamp; }
    uint32_t getInitialDelayLeft() const { return m_initialDelayLeft; }
    // Frames before the first burst (effect lists replace the template's delay).
    void setInitialDelay(uint32_t frames) { m_initialDelayLeft = frames; }
    uint32_t getBurstDelayLeft() const { return m_burstDelayLeft; }
    float getAccumulatedStartSize() const { return m_accumulatedStartSize; }
    const Matrix3D& getWorldTransform() const { return m_worldTransform; }
    bool isWorldTransformIdentity() const { return m_worldTransformIsIdentity; }
    // The records and handles, indexed alike (a dead slot has a null handle).
    const std::vector<ParticleState>& states() const { return m_states; }
    const std::vector<ParticleKeyRecord>& keyRecords() const { return m_keys; }
    const std::vector<Particle*>& particles() const { return m_particles; }
    std::vector<ParticleState>& mutableStates() { return m_states; }

    // ---- Snapshot (version 1).
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    // Resolves the slave and master ids, linking both sides; a second run, a link set to another
    // system, an id naming no live system or one that does not name this system back, or a chain
    // that would come back to itself throws SAVE_CODE_INVALID_DATA.
    void loadPostProcess() override;

private:
    friend class Particle;
    friend class ParticleSystemManager;

    struct WindFrame {
        bool on = false;
        Coord3D centre;
        float cosine = 0.0f;
        float sine = 0.0f;
    };

    void updateWindAngle();
    void emitBurst();
    void updateParticles();
    bool updateParticleRecord(ParticleState& state, const ParticleKeyRecord& keys, const WindFrame& wind, uint32_t now);
    void compactParticles();
    static void computeAlphaRate(ParticleState& state, const ParticleKeyRecord& keys);
    static void computeColorRate(ParticleState& state, const ParticleKeyRecord& keys);
    Coord3D computeEmissionPosition() const;
    Coord3D computeEmissionVelocity(const Coord3D& point) const;
    void addParticleRecord(Particle* particle, const ParticleInfo& info);
    // A particle's destructor: its slot becomes dead.
    void particleDestroyed(Particle* particle);

    ParticleSystemManager& m_manager;
    std::vector<ParticleState> m_states;
    std::vector<ParticleKeyRecord> m_keys;
    std::vector<Particle*> m_particles;
    uint32_t m_deadCount = 0;
    uint32_t m_liveCount = 0;
    ParticleSystemID m_systemId;
    DrawableID m_followedDrawableId = INVALID_DRAWABLE_ID;
    ObjectID m_followedObjectId = INVALID_ID;
    Matrix3D m_localTransform;
    Matrix3D m_worldTransform;
    uint32_t m_burstDelayLeft = 0;
    uint32_t m_initialDelayLeft = 0;
    uint32_t m_startTimestamp = 0;
    uint32_t m_systemLifetimeLeft = 0;
    uint32_t m_particleCounter = 0;
    float m_accumulatedStartSize = 0.0f;
    Coord3D m_velocityCoefficient{1.0f, 1.0f, 1.0f};
    float m_burstCountCoefficient = 1.0f;
    float m_burstDelayCoefficient = 1.0f;
    float m_sizeCoefficient = 1.0f;
    Coord3D m_currentPosition;
    Coord3D m_previousPosition;
    ParticleSystem* m_slaveSystem = nullptr;
    ParticleSystemID m_slaveSystemId = INVALID_PARTICLE_SYSTEM_ID;
    ParticleSystem* m_masterSystem = nullptr;
    ParticleSystemID m_masterSystemId = INVALID_PARTICLE_SYSTEM_ID;
    const ParticleSystemTemplate* m_template;
    Particle* m_carrierParticle = nullptr;
    bool m_localTransformIsIdentity = true;
    bool m_worldTransformIsIdentity = true;
    bool m_isForever = false;
    bool m_isStopped = false;
    bool m_isDestroyed = false;
    bool m_isFirstPosition = true;
    bool m_keepInSaveGame = true;
    bool m_localTransformIsWorld = false;
    bool m_hidden = false;
    bool m_linksResolved = false; // loadPostProcess ran
    // The manager's list in creation order.
    ParticleSystem* m_next = nullptr;
    ParticleSystem* m_previous = nullptr;
};
