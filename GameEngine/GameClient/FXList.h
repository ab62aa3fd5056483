#pragma once
// Effect lists: named, ordered lists of effect steps (nuggets) read from "FXList" blocks. Playing a
// list at an object or at a position runs every step in order: a sound, a tracer, a ray effect, a
// light pulse, a camera shake, a terrain scorch mark, particle systems, or another list at the bones
// of the object's model.
//
// FXListStore (TheFXListStore) owns every list. While it exists it reads the "FXList" blocks and
// answers the definition reader's FX_LIST lookups, so the logic's module data name lists as opaque
// `const FXList*` values and hand them back through the logic-to-client queue. A map's own
// definitions (override loads) may redefine or add lists; reset() brings back the lists read before
// them and removes the added ones.
//
// Effects are client state only: every random number comes from the client generator, nothing here
// enters the CRC, and a play call does nothing where the local player cannot see (one shroud test
// per call, before any nugget runs). Every step tolerates missing inputs by doing nothing.
//
// Main thread, or the logic step while the main thread waits.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct FieldParse;
class FXList;
class INI;
class Matrix3D;
class Object;

// A map's definitions come from its host: a ParticleSystem step's Count above this is read as it.
constexpr int32_t MAX_FX_PARTICLE_SYSTEM_COUNT = 64;
// Bones one FXListAtBonePos pass collects.
constexpr int32_t MAX_FX_BONES = 40;

// One step of an effect list.
class FXNugget : public MemoryPoolObject {
public:
    ~FXNugget() override = default;
    // The step at a position. `primaryTransform`, `secondary` may be null; `primary` may be null.
    virtual void doFXPos(const Coord3D* primary, const Matrix3D* primaryTransform, float primarySpeed,
                         const Coord3D* secondary, float overrideRadius) const = 0;
    // Default: doFXPos with the primary object's position and transform, speed 0, the secondary
    // object's position and override radius 0 (each null without its object).
    virtual void doFXObj(const Object* primary, const Object* secondary) const;
};

class SoundFXNugget : public FXNugget {
    MEMORY_POOL_GLUE(SoundFXNugget)
public:
    static const FieldParse* getFieldParse();
    void doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D*, float) const override;
    // Placed at the object and owned by its controlling player's index; unplaced without an object.
    void doFXObj(const Object* primary, const Object* secondary) const override;

    AsciiString name;
};

class TracerFXNugget : public FXNugget {
    MEMORY_POOL_GLUE(TracerFXNugget)
public:
    static const FieldParse* getFieldParse();
    void doFXPos(const Coord3D* primary, const Matrix3D*, float primarySpeed, const Coord3D* secondary,
                 float) const override;

    AsciiString tracerName{"GenericTracer"};
    AsciiString boneName; // read, not used when playing
    float speed = 0.0f;   // per frame
    float decayAt = 1.0f;
    float length = 10.0f;
    float width = 1.0f;
    RGBColor color{1.0f, 1.0f, 1.0f};
    float probability = 1.0f;
};

class RayEffectFXNugget : public FXNugget {
    MEMORY_POOL_GLUE(RayEffectFXNugget)
public:
    static const FieldParse* getFieldParse();
    void doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D* secondary, float) const override;

    AsciiString name;
    Coord3D primaryOffset{};
    Coord3D secondaryOffset{};
};

class LightPulseFXNugget : public FXNugget {
    MEMORY_POOL_GLUE(LightPulseFXNugget)
public:
    static const FieldParse* getFieldParse();
    void doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D*, float) const override;
    // Radius: radiusPercent x the object's bounding-circle radius when above 0, else `radius`.
    void doFXObj(const Object* primary, const Object* secondary) const override;

    RGBColor color{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    float radiusPercent = 0.0f; // RadiusAsPercentOfObjectSize: 150 is 1.5
    uint32_t increaseFrames = 0;
    uint32_t decreaseFrames = 0;
};

class ViewShakeFXNugget : public FXNugget {
    MEMORY_POOL_GLUE(ViewShakeFXNugget)
public:
    static const FieldParse* getFieldParse();
    void doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D*, float) const override;

    int32_t type = 1; // NORMAL
};

class TerrainScorchFXNugget : public FXNugget {
    MEMORY_POOL_GLUE(TerrainScorchFXNugget)
public:
    static constexpr int32_t RANDOM_SCORCH = -1;
    static const FieldParse* getFieldParse();
    // RANDOM: a client draw of SCORCH_1 to SCORCH_4 (0 to 3), never SHADOW_SCORCH.
    void doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D*, float) const override;

    int32_t type = RANDOM_SCORCH;
    float radius = 0.0f;
};

class ParticleSystemFXNugget : public FXNugget {
    MEMORY_POOL_GLUE(ParticleSystemFXNugget)
public:
    static const FieldParse* getFieldParse();
    void doFXPos(const Coord3D* primary, const Matrix3D* primaryTransform, float, const Coord3D*,
                 float overrideRadius) const override;
    // With Ricochet and a secondary object: a rotation about z pointing away from it; else the
    // primary object's transform.
    void doFXObj(const Object* primary, const Object* secondary) const override;
    // `count` systems of the template around `position` (see FXNuggets.cpp for the steps).
    void reallyDoFX(const Coord3D& position, const Matrix3D* transform, const Object* object,
                    float overrideRadius) const;

    AsciiString name;
    int32_t count = 1;
    Coord3D offset{};
    RandomVariable radius;
    RandomVariable height;
    RandomVariable initialDelay{RandomVariable::CONSTANT, -1.0f, -1.0f}; // milliseconds; below 0 keeps the template's
    float rotateX = 0.0f;                                                // radians
    float rotateY = 0.0f;
    float rotateZ = 0.0f;
    bool orientToObject = false;
    bool attachToObject = false;
    bool createAtGroundHeight = false;
    bool useCallersRadius = false;
    bool ricochet = false;
};

class FXListAtBonePosFXNugget : public FXNugget {
    MEMORY_POOL_GLUE(FXListAtBonePosFXNugget)
public:
    static const FieldParse* getFieldParse();
    void doFXPos(const Coord3D*, const Matrix3D*, float, const Coord3D*, float) const override {}
    // playAtBones from start index 0 (the bone of exactly that name), then 1 (name01, name02, ...).
    void doFXObj(const Object* primary, const Object* secondary) const override;
    // Up to MAX_FX_BONES bones of the object's drawable whose names begin with boneName, from
    // `startIndex`; `fx` plays at each bone the local player sees clear.
    void playAtBones(const Object& object, int32_t startIndex) const;

    const FXList* fx = nullptr;
    AsciiString boneName;
    bool orientToBone = true; // read, not used when playing
};

class FXList {
public:
    FXList() = default;
    ~FXList() { clear(); }
    FXList(const FXList&) = delete;
    FXList& operator=(const FXList&) = delete;

    // Nothing when `primary` is fogged or shrouded for the local player (sounds included);
    // otherwise every nugget's doFXObj in list order.
    void playAtObject(const Object* primary, const Object* secondary) const;
    // Nothing for a null position or a spot the local player does not see clear; otherwise every
    // nugget's doFXPos in list order.
    void playAtPosition(const Coord3D* primary, const Matrix3D* primaryTransform = nullptr, float primarySpeed = 0.0f,
                        const Coord3D* secondary = nullptr, float overrideRadius = 0.0f) const;

    // The list takes the nugget.
    void addNugget(FXNugget* nugget) { m_nuggets.push_back(nugget); }
    // Destroys every nugget.
    void clear();
    void swapNuggets(FXList& other) { m_nuggets.swap(other.m_nuggets); }
    const std::vector<FXNugget*>& nuggets() const { return m_nuggets; }

private:
    std::vector<FXNugget*> m_nuggets; // owned
};

class FXListStore : public SubsystemInterface {
public:
    FXListStore();
    ~FXListStore() override;

    void init() override {}
    // Logs how many lists the start-up files gave.
    void postProcessLoad() override;
    // Restores every list an override load replaced and removes the lists an override load added.
    void reset() override;
    void update() override {}
    void draw() override {}

    // The list of that name; null for "None" (any case) and for a name without a list. A list found
    // stays at its address until the store is destroyed (or, for a list a map added, until reset).
    const FXList* findByName(const AsciiString& name) const;
    // Before a map's own definitions change the list of `key`: keeps its nuggets, or notes a key
    // that is new; once per key until reset.
    void noteMapOverride(NameKeyType key);
    // Reads one FXList block (the reader stands after the keyword); a later block of a name replaces
    // the whole list. A block that fails part-way leaves the earlier list as it was.
    void parseBlock(INI& ini);
    static void readBlock(INI& ini, void* store);
    std::size_t listCount() const { return m_lists.size(); }

private:
    class Lookup : public DefinitionLookup {
    public:
        explicit Lookup(const FXListStore& store) : m_store(store) {}
        const void* findByName(const AsciiString& name) const override { return m_store.findByName(name); }

    private:
        const FXListStore& m_store;
    };

    Lookup m_lookup{*this};
    std::unordered_map<NameKeyType, FXList> m_lists;      // entries keep their address
    std::unordered_map<NameKeyType, FXList> m_savedLists; // the nuggets a map's definitions replaced
    std::vector<NameKeyType> m_createdByMap;
};
