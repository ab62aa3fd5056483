#pragma once
// Fakes for the creation-list tests, registered into a LogicTestHarness's module registry under the
// names the creation code looks for: a physics module ("PhysicsBehavior"), an AI recording its
// commands ("TestCommandAI"), "LifetimeUpdate", "FloatUpdate", "DeliverPayloadAIUpdate",
// "SpecialPowerCompletionDie", "RadiusDecalUpdate", a container admitting by capacity
// ("TestAdmissionContain"), a body recording its damage ("TestDamageBody"), a timed invulnerability
// ("TestInvulnerability") and the debris draw kind ("Y3DDebrisDraw", data only). Each records what
// it was told in public fields. NameTransferScripts adds the script name transfer to the harness's
// script recorder.

#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNuggets.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "Tests/Support/PhysicsStub.h"
#include "Tests/Support/LogicTestHarness.h"

#include <string>
#include <vector>

namespace Tests {

// Module glue with the pool named after the fake's class and the module name of the kind the fake
// stands in for (the name the creation code and the object's shortcuts look for).
#define CREATION_FAKE_GLUE(ClassName, kindName)                                                \
    MEMORY_POOL_GLUE_WITH_NAME(ClassName, #ClassName)                                          \
public:                                                                                        \
    static Module* createInstance(Thing* thing, const ModuleData* moduleData)                  \
    {                                                                                          \
        return createModuleInstance<ClassName>(thing, moduleData);                             \
    }                                                                                          \
    NameKeyType getModuleNameKey() const override                                              \
    {                                                                                          \
        static const LazyNameKey key(kindName);                                                \
        return key.key();                                                                      \
    }                                                                                          \
                                                                                               \
private:

class FakePhysics : public BehaviorModule, public PhysicsStub {
    CREATION_FAKE_GLUE(FakePhysics, "PhysicsBehavior")
public:
    FakePhysics(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    void applyForce(const Coord3D& force) override { forces.push_back(force); }
    Coord3D getVelocity() const override { return velocity; }
    float getMass() const override { return massValue; }
    void setMass(float value) override { massValue = value; }
    void setExtraBounciness(float value) override { bounciness = value; }
    void setExtraFriction(float value) override { friction = value; }
    void setAllowBouncing(bool value) override { bouncing = value; }
    void setBounceAudio(const AudioEventRTS*) override {}
    void setAllowToFall(bool value) override { falling = value; }
    void setCollisionExemptObject(const Object* object) override { exempt = object; }
    void setTransformFromAngles(float yaw, float, float) override { transformYaw = yaw; }
    void setFirstAngularRate(float rate) override { rates[0] = rate; }
    void setSecondAngularRate(float rate) override { rates[1] = rate; }
    void setThirdAngularRate(float rate) override { rates[2] = rate; }

    std::vector<Coord3D> forces;
    Coord3D velocity{};
    float massValue = 2.0f;
    float bounciness = 0.0f;
    float friction = 0.0f;
    bool bouncing = false;
    bool falling = false;
    const Object* exempt = nullptr;
    float transformYaw = 0.0f;
    float rates[3] = {};
};

class CommandRecordingAI : public UpdateModule, public AIUpdateInterface, public AICommandInterface {
    CREATION_FAKE_GLUE(CommandRecordingAI, "TestCommandAI")
public:
    CommandRecordingAI(Thing* thing, const ModuleData* data) : UpdateModule(thing, data) {}

    AIUpdateInterface* getAIUpdate() override { return this; }
    int32_t getUpdatePhase() const override { return 0; }
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    void retargetReplacedObject(ObjectID, ObjectID) override {}
    void onObjectBeingDestroyed() override {}
    void destroyPath() override {}
    void setAttitude(int32_t) override {}
    void setRecruitable(bool) override {}
    void aiIdle(CommandSourceType) override {}
    ObjectID getIgnoredObstacleID() const override { return INVALID_ID; }
    bool landsAtDestination() const override { return false; }
    void dispatchCommand(const AICommandRecord& command) override { commands.push_back(command); }

    std::vector<AICommandRecord> commands;
};

class FakeLifetimeUpdate : public BehaviorModule, public LifetimeUpdateInterface {
    CREATION_FAKE_GLUE(FakeLifetimeUpdate, "LifetimeUpdate")
public:
    FakeLifetimeUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void setLifetimeRange(uint32_t minFrames, uint32_t maxFrames) override
    {
        ranges.push_back({minFrames, maxFrames});
    }
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

class FakeFloatUpdate : public BehaviorModule, public FloatUpdateInterface {
    CREATION_FAKE_GLUE(FakeFloatUpdate, "FloatUpdate")
public:
    FakeFloatUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void setEnabled(bool value) override { enabled = value; }
    bool enabled = false;
};

class FakeCompletionDie : public BehaviorModule, public SpecialPowerCompletionDieInterface {
    CREATION_FAKE_GLUE(FakeCompletionDie, "SpecialPowerCompletionDie")
public:
    FakeCompletionDie(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void setCreator(ObjectID creator) override { creators.push_back(creator); }
    std::vector<ObjectID> creators;
};

class FakeRadiusDecalUpdate : public BehaviorModule, public RadiusDecalUpdateInterface {
    CREATION_FAKE_GLUE(FakeRadiusDecalUpdate, "RadiusDecalUpdate")
public:
    FakeRadiusDecalUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void createRadiusDecal(const RadiusDecalTemplate& decal, float radius, const Coord3D& position) override
    {
        texture = decal.texture.str();
        this->radius = radius;
        this->position = position;
        ++shown;
    }
    void killWhenNoLongerAttacking(bool kill) override { killWhenDone = kill; }
    std::string texture;
    float radius = 0.0f;
    Coord3D position{};
    int shown = 0;
    bool killWhenDone = false;
};

struct PayloadDelivery {
    Coord3D moveTo;
    Coord3D target;
    float decalRadius;
};

class FakeDeliverPayloadAI : public BehaviorModule, public DeliverPayloadAIInterface {
    CREATION_FAKE_GLUE(FakeDeliverPayloadAI, "DeliverPayloadAIUpdate")
public:
    FakeDeliverPayloadAI(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void deliverPayload(const Coord3D& moveTo, const Coord3D& target, const DeliverPayloadData& data) override
    {
        deliveries.push_back({moveTo, target, data.deliveryDecalRadius});
    }
    float getCurrentLocomotorMaxSpeed() const override { return 10.0f; }
    float getCurrentLocomotorPreferredHeight() const override { return 50.0f; }
    std::vector<PayloadDelivery> deliveries;
};

// A container taking at most `capacity` objects; keeps them in order.
class AdmissionContain : public BehaviorModule, public ContainModuleInterface, public ContainAdmissionInterface {
    CREATION_FAKE_GLUE(AdmissionContain, "TestAdmissionContain")
public:
    AdmissionContain(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    ContainModuleInterface* getContain() override { return this; }
    uint32_t getContainCount() const override { return static_cast<uint32_t>(contained.size()); }
    bool isGarrisonable() const override { return false; }
    bool isEnclosingContainerFor(const Object*) const override { return true; }
    bool isKickOutOnCapture() const override { return false; }
    bool isSpecialOverlordStyleContainer() const override { return false; }
    ExitInterface* getContainExitInterface() override { return nullptr; }
    void containReactToTransformChange() override {}
    const std::list<Object*>* getContainedItemsList() const override { return &contained; }
    void removeFromContain(Object*, bool) override {}
    void removeAllContained(bool) override {}
    bool isWeaponBonusPassedToPassengers() const override { return false; }
    bool isPassengerAllowedToFire(ObjectID) const override { return false; }
    bool isImmuneToClearBuildingAttacks() const override { return false; }
    const Player* getApparentControllingPlayer(const Player*) const override { return nullptr; }
    bool getFiringPositionForTarget(const Coord3D&, Coord3D&) const override { return false; }
    bool isValidContainerFor(const Object*, bool checkCapacity) const override
    {
        return !checkCapacity || contained.size() < capacity;
    }
    void addToContain(Object* object) override { contained.push_back(object); }

    std::list<Object*> contained;
    std::size_t capacity = 1;
};

// A body that records every damage it is asked to take.
class DamageRecordingBody : public RecordingBody {
    CREATION_FAKE_GLUE(DamageRecordingBody, "TestDamageBody")
public:
    DamageRecordingBody(Thing* thing, const ModuleData* data) : RecordingBody(thing, data) {}
    void attemptDamage(DamageInfo& damage) override { received.push_back(damage); }
    std::vector<DamageInfo> received;
};

// Records the invulnerable time it is given.
class FakeInvulnerability : public BehaviorModule, public TimedInvulnerabilityInterface {
    CREATION_FAKE_GLUE(FakeInvulnerability, "TestInvulnerability")
public:
    FakeInvulnerability(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void goInvulnerable(uint32_t frames) override { this->frames.push_back(frames); }
    std::vector<uint32_t> frames;
};

// The harness's script recorder with the name transfer: records (from, to) ids.
class NameTransferScripts : public RecordingScriptEngine, public ScriptNameTransferInterface {
public:
    void transferObjectName(const Object& from, Object& to) override { transfers.emplace_back(from.getID(), to.getID()); }
    std::vector<std::pair<ObjectID, ObjectID>> transfers;
};

template <typename Module> void registerCreationFake(ModuleFactory& modules, const char* name, int32_t mask)
{
    modules.registerModuleKind(&Module::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR, name,
                               mask);
}

// Registers every fake above into the harness's registry (before object types are loaded).
inline void installCreationFakes(LogicTestHarness& harness)
{
    for (const char* pool : {"FakePhysics", "CommandRecordingAI", "FakeLifetimeUpdate", "FakeFloatUpdate",
                             "FakeCompletionDie", "FakeRadiusDecalUpdate", "FakeDeliverPayloadAI", "AdmissionContain",
                             "DamageRecordingBody", "FakeInvulnerability"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 256, 256);
    ModuleFactory& modules = harness.modules;
    registerCreationFake<FakePhysics>(modules, "PhysicsBehavior", MODULE_IFACE_UPDATE);
    registerCreationFake<CommandRecordingAI>(modules, "TestCommandAI", MODULE_IFACE_UPDATE);
    registerCreationFake<FakeLifetimeUpdate>(modules, "LifetimeUpdate", MODULE_IFACE_UPDATE);
    registerCreationFake<FakeFloatUpdate>(modules, "FloatUpdate", MODULE_IFACE_UPDATE);
    registerCreationFake<FakeCompletionDie>(modules, "SpecialPowerCompletionDie", MODULE_IFACE_DIE);
    registerCreationFake<FakeRadiusDecalUpdate>(modules, "RadiusDecalUpdate", MODULE_IFACE_UPDATE);
    registerCreationFake<FakeDeliverPayloadAI>(modules, "DeliverPayloadAIUpdate", MODULE_IFACE_UPDATE);
    registerCreationFake<AdmissionContain>(modules, "TestAdmissionContain", MODULE_IFACE_CONTAIN);
    registerCreationFake<DamageRecordingBody>(modules, "TestDamageBody", MODULE_IFACE_BODY);
    registerCreationFake<FakeInvulnerability>(modules, "TestInvulnerability", 0);
    modules.registerModuleKind(nullptr, &createModuleDataOf<ModuleData>, MODULE_KIND_DRAW, DEBRIS_DRAW_MODULE_NAME,
                               MODULE_IFACE_DRAW);
}

// The partition with the free-spot search: answers `spot` (or nothing while `found` is false) and
// records each search's radii and flags.
class SpotSearchPartition : public RecordingPartition {
public:
    bool findClearPositionInRings(const Coord3D* centre, const SpotSearchOptions* options, Coord3D* result) override
    {
        searches.push_back({*centre, options->minRadius, options->maxRadius, options->startAngle,
                            options->maxHeightDifference, static_cast<uint32_t>(options->flags)});
        if (found)
            *result = spot;
        return found;
    }
    struct Search {
        Coord3D center;
        float minRadius, maxRadius, startAngle, heightTolerance;
        uint32_t flags;
    };
    std::vector<Search> searches;
    Coord3D spot{};
    bool found = true;
};

// The object's first module of class Module, or null.
template <typename Module> Module* moduleOf(const Object* object)
{
    if (object == nullptr)
        return nullptr;
    for (BehaviorModule* module : object->getModules())
        if (auto* found = dynamic_cast<Module*>(module))
            return found;
    return nullptr;
}

} // namespace Tests
