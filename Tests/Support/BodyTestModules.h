#pragma once
// Module kinds and recorders of the body tests, on top of the damage harness. Register the kinds
// with registerBodyTestModules before loading object types that name them (it also registers the
// weapon tests' kinds, "TestSpawnBehavior" among them, and the bridge kinds):
//  - "TestSlowDeath": a slow death with a weight (Weight) that applies unless NotApplicable is
//    set, counting its starts;
//  - "CountingDie": a die module counting its calls.
// RecordingBodyParticles stands for the client's body particle systems while it exists.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/TerrainFakes.h"
#include "Tests/Support/WeaponTestModules.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tests {

class TestSlowDeathData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain)
    {
        static const FieldParse table[] = {
            {"Weight", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(TestSlowDeathData, weight)},
            {"NotApplicable", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(TestSlowDeathData, notApplicable)},
            {nullptr, nullptr, nullptr, 0},
        };
        chain.add(table, 0);
    }
    int32_t weight = 1;
    bool notApplicable = false;
};

class TestSlowDeath : public BehaviorModule, public SlowDeathBehaviorInterface {
    MODULE_GLUE(TestSlowDeath, TestSlowDeathData)
public:
    TestSlowDeath(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    SlowDeathBehaviorInterface* getSlowDeath() override { return this; }
    void beginSlowDeath(const DamageInfo*) override { ++starts; }
    int32_t getProbabilityModifier(const DamageInfo*) const override { return getData().weight; }
    bool isDieApplicable(const DamageInfo*) const override { return !getData().notApplicable; }
    int starts = 0;
};

class CountingDie : public BehaviorModule, public DieModuleInterface {
    MODULE_GLUE(CountingDie, ModuleData)
public:
    CountingDie(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    DieModuleInterface* getDie() override { return this; }
    void onDie(const DamageInfo&) override { ++calls; }
    int calls = 0;
};

inline void registerBodyTestModules(ModuleFactory& modules)
{
    registerWeaponTestModules(modules);
    registerBridgeTestModules(modules);
    for (const char* pool : {"TestSlowDeath", "CountingDie"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
    modules.registerModuleKind(&TestSlowDeath::createInstance, &createModuleDataOf<TestSlowDeathData>,
                               MODULE_KIND_BEHAVIOR, "TestSlowDeath", MODULE_IFACE_NONE);
    modules.registerModuleKind(&CountingDie::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                               "CountingDie", MODULE_IFACE_DIE);
}

// The client's body particle systems: which systems each object has, by template and bone
// position, and how often each object's systems were removed.
class RecordingBodyParticles : public BodyParticleClient {
public:
    struct System {
        std::string templateName;
        Coord3D position;
    };
    RecordingBodyParticles() { TheBodyParticleClient = this; }
    ~RecordingBodyParticles() override { TheBodyParticleClient = nullptr; }
    RecordingBodyParticles(const RecordingBodyParticles&) = delete;
    RecordingBodyParticles& operator=(const RecordingBodyParticles&) = delete;

    bool hasParticleTemplate(const AsciiString& name) override { return templates.count(name.str()) != 0; }
    void addBodyParticleSystem(ObjectID object, const AsciiString& templateName, const Coord3D& position) override
    {
        systems[object].push_back({templateName.str(), position});
    }
    void removeBodyParticleSystems(ObjectID object) override
    {
        systems.erase(object);
        ++removals[object];
    }

    std::set<std::string> templates; // the templates that exist
    std::map<ObjectID, std::vector<System>> systems;
    std::map<ObjectID, int> removals;
};

} // namespace Tests
