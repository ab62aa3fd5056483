#pragma once
// Particle system templates: every definable property of a particle system (ParticleSystemInfo),
// read from the "ParticleSystem" blocks of "Data\INI\ParticleSystem.ini" and of a map's own
// definitions. ParticleSystemTemplateStore owns the templates by exact name, reads the blocks while
// it exists (installBlockReader), answers the definition reader's particle system lookups
// (DefinitionKind::PARTICLE_SYSTEM: a const ParticleSystemTemplate*) and undoes what a map's own
// definitions changed. Running systems and particles are not kept here.
//
// Frames are logic frames; angles are radians.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class INI;
class Xfer;

// Name lists of the enumerated fields, each ended by a null entry; the value is the position.
enum ParticlePriority : int32_t {
    PARTICLE_PRIORITY_NONE = 0,
    PARTICLE_PRIORITY_WEAPON_EXPLOSION = 1,
    PARTICLE_PRIORITY_SCORCHMARK = 2,
    PARTICLE_PRIORITY_DUST_TRAIL = 3,
    PARTICLE_PRIORITY_BUILDUP = 4,
    PARTICLE_PRIORITY_DEBRIS_TRAIL = 5,
    PARTICLE_PRIORITY_UNIT_DAMAGE_FX = 6,
    PARTICLE_PRIORITY_DEATH_EXPLOSION = 7,
    PARTICLE_PRIORITY_SEMI_CONSTANT = 8,
    PARTICLE_PRIORITY_CONSTANT = 9,
    PARTICLE_PRIORITY_WEAPON_TRAIL = 10,
    PARTICLE_PRIORITY_AREA_EFFECT = 11,
    PARTICLE_PRIORITY_CRITICAL = 12,
    PARTICLE_PRIORITY_ALWAYS_RENDER = 13,
    PARTICLE_PRIORITY_COUNT = 14
};
enum ParticleWindMotion : int32_t {
    WIND_MOTION_NONE = 0,
    WIND_MOTION_NOT_USED = 1,
    WIND_MOTION_PING_PONG = 2,
    WIND_MOTION_CIRCULAR = 3
};
enum ParticleShaderType : int32_t {
    PARTICLE_SHADER_NONE = 0,
    PARTICLE_SHADER_ADDITIVE = 1,
    PARTICLE_SHADER_ALPHA = 2,
    PARTICLE_SHADER_ALPHA_TEST = 3,
    PARTICLE_SHADER_MULTIPLY = 4,
    PARTICLE_SHADER_COUNT = 5
};
enum ParticleType : int32_t { PARTICLE_TYPE_NONE = 0, PARTICLE_TYPE_PARTICLE = 1, PARTICLE_TYPE_COUNT = 6 };
enum EmissionVelocityType : int32_t {
    EMISSION_VELOCITY_NONE = 0,
    EMISSION_VELOCITY_ORTHO = 1,
    EMISSION_VELOCITY_SPHERICAL = 2,
    EMISSION_VELOCITY_HEMISPHERICAL = 3,
    EMISSION_VELOCITY_CYLINDRICAL = 4,
    EMISSION_VELOCITY_OUTWARD = 5,
    EMISSION_VELOCITY_COUNT = 6
};
enum EmissionVolumeType : int32_t {
    EMISSION_VOLUME_NONE = 0,
    EMISSION_VOLUME_POINT = 1,
    EMISSION_VOLUME_LINE = 2,
    EMISSION_VOLUME_BOX = 3,
    EMISSION_VOLUME_SPHERE = 4,
    EMISSION_VOLUME_CYLINDER = 5,
    EMISSION_VOLUME_COUNT = 6
};
constexpr int32_t WIND_MOTION_COUNT = 4;
extern const char* const ParticlePriorityNames[];
extern const char* const ParticleShaderTypeNames[];
extern const char* const ParticleTypeNames[];
extern const char* const EmissionVelocityTypeNames[];
extern const char* const EmissionVolumeTypeNames[];
extern const char* const ParticleWindMotionNames[];

constexpr int MAX_KEYFRAMES = 8;

struct ParticleAlphaKey {
    RandomVariable value;
    uint32_t frame = 0;
};

struct ParticleColorKey {
    float red = 0.0f; // 0..1
    float green = 0.0f;
    float blue = 0.0f;
    uint32_t frame = 0;
};

// Red, green, blue and frame.
void xferColorKey(Xfer& xfer, ParticleColorKey& key);

struct ParticleSystemInfo {
    bool isOneShot = false;
    int32_t shader = 0;       // ParticleShaderTypeNames
    int32_t particleType = 0; // ParticleTypeNames
    AsciiString particleName; // texture or thing template name
    RandomVariable angleX, angleY, angleZ;
    RandomVariable angularRateX, angularRateY, angularRateZ; // per frame
    RandomVariable angularDamping;
    RandomVariable velocityDamping;
    RandomVariable lifetime;     // frames
    uint32_t systemLifetime = 0; // frames, 0 = forever
    RandomVariable size;
    RandomVariable startSizeRate;
    RandomVariable sizeRate;
    RandomVariable sizeRateDamping;
    ParticleAlphaKey alphaKeys[MAX_KEYFRAMES];
    ParticleColorKey colorKeys[MAX_KEYFRAMES];
    RandomVariable colorScale; // colour units 0..255 per frame
    RandomVariable burstDelay; // frames
    RandomVariable burstCount;
    RandomVariable initialDelay; // frames
    Coord3D driftVelocity;       // per frame
    float gravity = 0.0f;
    AsciiString slaveSystemName;
    Coord3D slavePosOffset;
    AsciiString attachedSystemName;
    int32_t velocityType = 0;                              // EmissionVelocityTypeNames
    int32_t priority = PARTICLE_PRIORITY_WEAPON_EXPLOSION; // ParticlePriorityNames
    // Shared by every velocity type: ORTHO uses all three; SPHERICAL, HEMISPHERICAL, CYLINDRICAL
    // radial and OUTWARD the first; CYLINDRICAL normal and OUTWARD other the second.
    RandomVariable velocity[3];
    int32_t volumeType = 0; // EmissionVolumeTypeNames
    // Six values shared by every volume type: LINE start (first) and end (second); BOX half size
    // (first); SPHERE radius (first.x); CYLINDER radius (first.x) and length (first.y).
    Coord3D volumeFirst;
    Coord3D volumeSecond;
    bool isHollow = false;
    bool isGroundAligned = false;
    bool isEmitAboveGroundOnly = false;
    bool isParticleUpTowardsEmitter = false;
    int32_t windMotion = WIND_MOTION_NOT_USED;
    float windAngle = 0.0f; // current
    float windAngleChange = 0.15f;
    float windAngleChangeMin = 0.15f;
    float windAngleChangeMax = 0.45f;
    float windPingPongStartAngle = 0.0f;
    float windPingPongStartAngleMin = 0.0f;
    float windPingPongStartAngleMax = 0.7853982f; // pi / 4
    float windPingPongEndAngle = 5.4977875f;      // 7 pi / 4
    float windPingPongEndAngleMin = 5.4977875f;
    float windPingPongEndAngleMax = TWO_PI;
    bool windMovingToEnd = true;

    // The 72 rows of a "ParticleSystem" block over a ParticleSystemInfo.
    static const FieldParse* getFieldParse();

    // The saved form (version 1). angleX, angleY, angularRateX and angularRateY are written as
    // zero placeholders and skipped on load, so a loaded record keeps its own. Velocity ranges and
    // volume values are written only for the types that use them. A loaded enumerated field
    // outside its name list throws XFER_STATUS_BAD_VALUE.
    void xfer(Xfer& xfer);

    // Multiplies the colour of keys 1 to 7 by the bytes of a packed 0xRRGGBB colour, each divided
    // by 255; key 0 keeps its colour.
    void tintColorKeys(uint32_t rgb);
};

class ParticleSystemTemplate : public MemoryPoolObject, public ParticleSystemInfo {
    MEMORY_POOL_GLUE_WITH_NAME(ParticleSystemTemplate, "ParticleSystemTemplatePool")

public:
    explicit ParticleSystemTemplate(const AsciiString& name) : m_name(name) {}

    const AsciiString& getName() const { return m_name; }
    // The template slaveSystemName names, once a system has looked it up; null before.
    const ParticleSystemTemplate* getSlaveTemplate() const { return m_slaveTemplate; }
    // A cache of the lookup: systems made from a const template fill it.
    void setSlaveTemplate(const ParticleSystemTemplate* slave) const { m_slaveTemplate = slave; }

private:
    AsciiString m_name;
    mutable const ParticleSystemTemplate* m_slaveTemplate = nullptr;
};

class ParticleSystemTemplateStore : public DefinitionLookup {
public:
    ParticleSystemTemplateStore();
    ~ParticleSystemTemplateStore() override;
    ParticleSystemTemplateStore(const ParticleSystemTemplateStore&) = delete;
    ParticleSystemTemplateStore& operator=(const ParticleSystemTemplateStore&) = delete;

    // One lookup by exact name; null when none.
    ParticleSystemTemplate* findTemplateByName(const AsciiString& name) const;
    // The template of that name, else a new one with the defaults.
    ParticleSystemTemplate* newTemplate(const AsciiString& name);
    std::size_t getTemplateCount() const { return m_templates.size(); }
    // Calls `visit` with every template, in no particular order.
    template <typename Visit>
    void forEachTemplate(Visit&& visit) const
    {
        for (const auto& entry : m_templates)
            visit(*entry.second);
    }

    // Before a map's own definitions change a template: keeps a copy of its definition, or notes a
    // name that is new, once per name until undoMapOverrides.
    void noteMapOverride(const AsciiString& name);
    // Restores every kept definition and deletes the templates the map's definitions made (clearing
    // every slave link to them).
    void undoMapOverrides();

    // "ParticleSystem <name>": in override mode noteMapOverride first; then the template of that
    // name (made when new) receives the block's fields; fields it does not name keep their values.
    void readParticleSystemBlock(INI& ini);

    // DefinitionLookup: the const ParticleSystemTemplate* of that name.
    const void* findByName(const AsciiString& name) const override { return findTemplateByName(name); }

private:
    // h = h x 5 + byte over the name's bytes, from h = 0.
    struct NameHash {
        std::size_t operator()(const std::string& name) const;
    };
    struct SavedDefinition {
        ParticleSystemTemplate* target;
        ParticleSystemInfo info;
        const ParticleSystemTemplate* slaveTemplate;
    };

    std::unordered_map<std::string, std::unique_ptr<ParticleSystemTemplate>, NameHash> m_templates;
    std::vector<SavedDefinition> m_savedDefinitions;
    std::vector<AsciiString> m_createdByMap;
};
