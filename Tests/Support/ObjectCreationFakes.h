/*
 * Lets a test run object creation code and then read what that code asked of the new objects.
 * installCreationFakes adds the pool rows and module kinds; definitions loaded afterwards can name
 * those kinds, and the objects made from them carry the fakes. The code under test calls a fake
 * through its interface, and the test fetches it with moduleOf to read or preset its public
 * fields. Records live in the single module, so two objects do not share them. SpotSearchPartition
 * and NameTransferScripts are no modules: installCreationFakes does not install them, the test
 * does.
 */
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
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNuggets.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/PhysicsStub.h"

#include <string>
#include <vector>

namespace Tests {

// Each fake answers the name of the kind it stands in for (the name the creation code and the
// object's shortcuts look for) and has a pool named after its class.
class FakePhysics : public BehaviorModule, public PhysicsStub {
    // registerCreationFake takes createInstance, Data, KIND_TYPE and KIND_NAME from the class, so
    // each fake it registers needs this glue. The last string is the pool name and has to match an
    // entry of the pool list in installCreationFakes.
    MODULE_GLUE_WITH_NAMES(FakePhysics, ModuleData, "PhysicsBehavior", "FakePhysics")
public:
    FakePhysics(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    // Only noted: the force changes neither velocity nor position, so a test that needs a moving
    // object sets `velocity` itself.
    void applyForce(const Coord3D& force) override { forces.push_back(force); }
    Coord3D getVelocity() const override { return velocity; }
    float getMass() const override { return massValue; }
    void setMass(float value) override { massValue = value; }
    void setExtraBounciness(float value) override { bounciness = value; }
    void setExtraFriction(float value) override { friction = value; }
    void setAllowBouncing(bool value) override { bouncing = value; }
    // Dropped without a record; a test cannot see from this fake whether a sound was set.
    void setBounceAudio(const AudioEventRTS*) override {}
    void setAllowToFall(bool value) override { falling = value; }
    // A plain pointer that is not owned; once that object is destroyed it may be compared but not
    // followed.
    void setCollisionExemptObject(const Object* object) override { exempt = object; }
    // Keeps the first angle only; the other two are discarded.
    void setTransformFromAngles(float yaw, float, float) override { transformYaw = yaw; }
    void setFirstAngularRate(float rate) override { rates[0] = rate; }
    void setSecondAngularRate(float rate) override { rates[1] = rate; }
    void setThirdAngularRate(float rate) override { rates[2] = rate; }

    std::vector<Coord3D> forces;
    Coord3D velocity{};
    // Not 1, so a forgotten mass factor shows: code that scales a push of 3 by the mass must
    // record 6, not 3.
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
    MODULE_GLUE_WITH_NAMES(CommandRecordingAI, ModuleData, "TestCommandAI", "CommandRecordingAI")
public:
    CommandRecordingAI(Thing* thing, const ModuleData* data) : UpdateModule(thing, data) {}

    AIUpdateInterface* getAIUpdate() override { return this; }
    int32_t getUpdatePhase() const override { return 0; }
    // Sleeps for good after its first update, so the module adds no activity of its own to the
    // frames a test runs.
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    void retargetReplacedObject(ObjectID, ObjectID) override {}
    void onObjectBeingDestroyed() override {}
    void destroyPath() override {}
    void setAttitude(int32_t) override {}
    void setRecruitable(bool) override {}
    // An idle order given by this call is not recorded; only dispatchCommand fills `commands`.
    void aiIdle(CommandSourceType) override {}
    ObjectID getIgnoredObstacleID() const override { return INVALID_ID; }
    bool landsAtDestination() const override { return false; }
    // Stores a copy in order of arrival and does not carry the command out, so the object stays
    // where it is.
    void dispatchCommand(const AICommandRecord& command) override { commands.push_back(command); }

    std::vector<AICommandRecord> commands;
};

class FakeLifetimeUpdate : public BehaviorModule, public LifetimeUpdateInterface {
    MODULE_GLUE_WITH_NAMES(FakeLifetimeUpdate, ModuleData, "LifetimeUpdate", "FakeLifetimeUpdate")
public:
    FakeLifetimeUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // Adds one entry per call, unchecked and unsorted: a call with 30 and 60 leaves the pair (30,
    // 60), and nothing expires after those frames.
    void setLifetimeRange(uint32_t minFrames, uint32_t maxFrames) override { ranges.push_back({minFrames, maxFrames}); }
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

class FakeFloatUpdate : public BehaviorModule, public FloatUpdateInterface {
    MODULE_GLUE_WITH_NAMES(FakeFloatUpdate, ModuleData, "FloatUpdate", "FakeFloatUpdate")
public:
    FakeFloatUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void setEnabled(bool value) override { enabled = value; }
    // Starts false, so a call with false looks the same as no call; only switching on can be
    // proved.
    bool enabled = false;
};

class FakeCompletionDie : public BehaviorModule, public SpecialPowerCompletionDieInterface {
    MODULE_GLUE_WITH_NAMES(FakeCompletionDie, ModuleData, "SpecialPowerCompletionDie", "FakeCompletionDie")
public:
    FakeCompletionDie(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // Appends even a repeated id, so the size of the list tells how often the creator was set.
    void setCreator(ObjectID creator) override { creators.push_back(creator); }
    std::vector<ObjectID> creators;
};

class FakeRadiusDecalUpdate : public BehaviorModule, public RadiusDecalUpdateInterface {
    MODULE_GLUE_WITH_NAMES(FakeRadiusDecalUpdate, ModuleData, "RadiusDecalUpdate", "FakeRadiusDecalUpdate")
public:
    FakeRadiusDecalUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void createRadiusDecal(const RadiusDecalTemplate& decal, float radius, const Coord3D& position) override
    {
        // Copies the name into a string of its own, so it stays readable after the template is
        // gone. A later decal overwrites the texture, radius and position; only `shown` tells that
        // there were several.
        texture = decal.texture.str();
        // `this->` is needed here and on the next line, because the parameters hide the fields of
        // the same name.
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

// One deliverPayload call. It is filled by position, and the first two members have the same type,
// so swapping them would still compile and exchange the two points in the records.
struct PayloadDelivery {
    Coord3D moveTo;
    Coord3D target;
    float decalRadius;
};

class FakeDeliverPayloadAI : public BehaviorModule, public DeliverPayloadAIInterface {
    MODULE_GLUE_WITH_NAMES(FakeDeliverPayloadAI, ModuleData, "DeliverPayloadAIUpdate", "FakeDeliverPayloadAI")
public:
    FakeDeliverPayloadAI(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    void deliverPayload(const Coord3D& moveTo, const Coord3D& target, const DeliverPayloadData& data) override
    {
        // Of the delivery data only the decal radius is kept; a test that checks another setting
        // has to add a member to PayloadDelivery.
        deliveries.push_back({moveTo, target, data.deliveryDecalRadius});
    }
    // Fixed speed and height, whatever locomotor the object has, so expected values can be worked
    // out by hand: a distance of 200 at this speed takes 20 units of time.
    float getCurrentLocomotorMaxSpeed() const override { return 10.0f; }
    float getCurrentLocomotorPreferredHeight() const override { return 50.0f; }
    std::vector<PayloadDelivery> deliveries;
};

// A container taking at most `capacity` objects; keeps them in order.
class AdmissionContain : public BehaviorModule, public ContainModuleInterface, public ContainAdmissionInterface {
    MODULE_GLUE_WITH_NAMES(AdmissionContain, ModuleData, "TestAdmissionContain", "AdmissionContain")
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
    // Removal does nothing, here and in removeAllContained: an object once added stays in the list
    // and in the count until the test edits `contained`.
    void removeFromContain(Object*, bool) override {}
    void removeAllContained(bool) override {}
    bool isWeaponBonusPassedToPassengers() const override { return false; }
    bool isPassengerAllowedToFire(ObjectID) const override { return false; }
    bool isImmuneToClearBuildingAttacks() const override { return false; }
    const Player* getApparentControllingPlayer(const Player*) const override { return nullptr; }
    bool getFiringPositionForTarget(const Coord3D&, Coord3D&) const override { return false; }
    bool isValidContainerFor(const Object*, bool checkCapacity) const override
    {
        // With capacity 1 the empty container admits (0 < 1) and after one object refuses (1 < 1
        // is false). Without the capacity check it admits even when full. The object itself is not
        // looked at.
        return !checkCapacity || contained.size() < capacity;
    }
    // Does not test the capacity, so the caller has to ask isValidContainerFor first; adding twice
    // at capacity 1 gives a count of 2. The list does not own its objects.
    void addToContain(Object* object) override { contained.push_back(object); }

    std::list<Object*> contained;
    // Read at each question, so a test may change it after the object is created.
    std::size_t capacity = 1;
};

// A body that records every damage it is asked to take.
class DamageRecordingBody : public RecordingBody {
    MODULE_GLUE_WITH_NAMES(DamageRecordingBody, ModuleData, "TestDamageBody", "DamageRecordingBody")
public:
    DamageRecordingBody(Thing* thing, const ModuleData* data) : RecordingBody(thing, data) {}
    // Keeps a copy and leaves `damage` as it came: no health is lost, and the caller finds no
    // result written back.
    void attemptDamage(DamageInfo& damage) override { received.push_back(damage); }
    std::vector<DamageInfo> received;
};

// Records the invulnerable time it is given.
class FakeInvulnerability : public BehaviorModule, public TimedInvulnerabilityInterface {
    MODULE_GLUE_WITH_NAMES(FakeInvulnerability, ModuleData, "TestInvulnerability", "FakeInvulnerability")
public:
    FakeInvulnerability(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // `this->` picks the list, which the parameter hides. No timer runs, so the object does not
    // become invulnerable.
    void goInvulnerable(uint32_t frames) override { this->frames.push_back(frames); }
    std::vector<uint32_t> frames;
};

// The harness's script recorder with the name transfer: records (from, to) ids.
class NameTransferScripts : public RecordingScriptEngine {
public:
    void transferObjectName(const Object& from, Object& to) override
    {
        // Ids instead of references keep the record valid after either object is destroyed. The
        // name itself is not moved.
        transfers.emplace_back(from.getID(), to.getID());
    }
    std::vector<std::pair<ObjectID, ObjectID>> transfers;
};

// Registers the fake under the name of the kind it stands in for.
template <typename Fake>
void registerCreationFake(ModuleFactory& modules, int32_t mask)
{
    // The mask comes from the caller and is not checked against the interfaces the class
    // implements, so the two have to be kept in step by hand.
    modules.registerModuleKind(&Fake::createInstance, &createModuleDataOf<typename Fake::Data>, Fake::KIND_TYPE,
                               Fake::KIND_NAME, mask);
}

// Registers every fake above into the harness's registry (before object types are loaded).
inline void installCreationFakes(LogicTestHarness& harness)
{
    // The pool registry is not part of the harness, so a row may remain from an earlier install;
    // the check keeps it from being added twice. A new fake needs its pool name in this list as
    // well as a registration below.
    for (const char* pool : {"FakePhysics", "CommandRecordingAI", "FakeLifetimeUpdate", "FakeFloatUpdate",
                             "FakeCompletionDie", "FakeRadiusDecalUpdate", "FakeDeliverPayloadAI", "AdmissionContain",
                             "DamageRecordingBody", "FakeInvulnerability"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 256, 256);
    ModuleFactory& modules = harness.modules;
    registerCreationFake<FakePhysics>(modules, MODULE_IFACE_UPDATE);
    registerCreationFake<CommandRecordingAI>(modules, MODULE_IFACE_UPDATE);
    registerCreationFake<FakeLifetimeUpdate>(modules, MODULE_IFACE_UPDATE);
    registerCreationFake<FakeFloatUpdate>(modules, MODULE_IFACE_UPDATE);
    registerCreationFake<FakeCompletionDie>(modules, MODULE_IFACE_DIE);
    registerCreationFake<FakeRadiusDecalUpdate>(modules, MODULE_IFACE_UPDATE);
    registerCreationFake<FakeDeliverPayloadAI>(modules, MODULE_IFACE_UPDATE);
    registerCreationFake<AdmissionContain>(modules, MODULE_IFACE_CONTAIN);
    registerCreationFake<DamageRecordingBody>(modules, MODULE_IFACE_BODY);
    // Mask 0: the kind is registered as offering none of the module interfaces that the masks
    // name.
    registerCreationFake<FakeInvulnerability>(modules, 0);
    // The null instance factory makes this kind data only: definitions can name it and its data is
    // built, but there is no class here to make a draw module from. Having no fake class, it is
    // registered directly and not through registerCreationFake.
    modules.registerModuleKind(nullptr, &createModuleDataOf<ModuleData>, MODULE_KIND_DRAW, DEBRIS_DRAW_MODULE_NAME,
                               MODULE_IFACE_DRAW);
}

// The partition with the free-spot search: answers `spot` (or nothing while `found` is false) and
// records each search's radii and flags.
class SpotSearchPartition : public RecordingPartition {
public:
    bool findClearPositionInRings(const Coord3D* centre, const SpotSearchOptions* options, Coord3D* result) override
    {
        // Recorded before the answer is chosen, so failed searches are listed too. The values
        // follow the member order of Search, where four floats stand in a row and a wrong order
        // would go unnoticed by the compiler. `centre` and `options` must not be null.
        searches.push_back({*centre, options->minRadius, options->maxRadius, options->startAngle,
                            options->maxHeightDifference, static_cast<uint32_t>(options->flags)});
        // On failure `result` keeps what the caller had in it. On success every search gets the
        // same spot, even one outside the radii asked for.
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
template <typename Module>
Module* moduleOf(const Object* object)
{
    // Lets a test pass on the result of a failed creation and check a single pointer.
    if (object == nullptr)
        return nullptr;
    // The cast also matches derived classes: asking for RecordingBody finds a DamageRecordingBody.
    // With several matches the first in the object's module order wins.
    for (BehaviorModule* module : object->getModules())
        if (auto* found = dynamic_cast<Module*>(module))
            return found;
    return nullptr;
}

} // namespace Tests
