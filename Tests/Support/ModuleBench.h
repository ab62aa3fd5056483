#pragma once
// The module bench: one module kind of the game logic run for real (the harness's module registry
// holds every kind of logicModuleKindBuilds()) on an object read from a definition snippet.
//
// A bench run builds a fresh harness, creates the object, lets `setup` prepare the world and runs
// `framesBefore` frames; then it saves the module (and, when given bytes, loads them into the module
// first), and runs `framesAfter` frames recording after each the module's saved bytes and the logic
// CRC. checkSaveRoundTrip runs the case twice: once straight through, once with the module's state
// replaced by its own save at the split; the loaded save must save to the same bytes, and both runs
// must record the same bytes and CRC every frame.

#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tests {

struct ModuleBenchCase {
    std::string definitions;
    std::string typeName;
    std::string moduleTag; // the module's tag in the type ("ModuleTag_Body")
    // Prepares the harness before the definitions are read (upgrade names the definitions use).
    std::function<void(DamageTestHarness&)> beforeLoad;
    // Prepares the world after the object's creation (players, other objects, orders).
    std::function<void(DamageTestHarness&, Object&)> setup;
    uint32_t framesBefore = 10;
    uint32_t framesAfter = 10;
};

struct ModuleBenchFrame {
    std::vector<uint8_t> moduleBytes;
    uint32_t crc = 0;
    bool operator==(const ModuleBenchFrame&) const = default;
};

struct ModuleBenchRun {
    std::vector<uint8_t> savedAtSplit; // the module's save after framesBefore
    std::vector<ModuleBenchFrame> frames;
};

// Gives the logic's own kinds back their real classes: the logic harness registers recording
// stand-ins under some real kind names ("ActiveBody", "InactiveBody").
inline void useLogicModuleKind(ModuleFactory& modules, const ModuleKindBuild& build)
{
    modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                               modules.interfaceMaskOf(build.name, build.kindType));
}
inline void useLogicModuleKinds(ModuleFactory& modules)
{
    for (const ModuleKindBuild& build : logicModuleKindBuilds())
        useLogicModuleKind(modules, build);
}
// Only the kind of that name gets its real class back.
inline void useLogicModuleKind(ModuleFactory& modules, const std::string& name)
{
    for (const ModuleKindBuild& build : logicModuleKindBuilds())
        if (name == build.name)
            useLogicModuleKind(modules, build);
}

// The module of the object with that tag; null when the object has none.
inline BehaviorModule* findModuleByTag(const Object& object, const std::string& tag)
{
    const NameKeyType key = TheNameKeyGenerator->nameToKey(tag.c_str());
    for (BehaviorModule* module : object.getModules())
        if (module->getModuleTagNameKey() == key)
            return module;
    return nullptr;
}

inline ModuleBenchRun runModuleBench(const ModuleBenchCase& bench, const std::vector<uint8_t>* loadAtSplit = nullptr)
{
    ModuleBenchRun run;
    DamageTestHarness harness;
    useLogicModuleKinds(harness.modules);
    if (bench.beforeLoad)
        bench.beforeLoad(harness);
    harness.load(bench.definitions);
    Object* object = harness.create(bench.typeName.c_str(), harness.players.player(0).getDefaultTeam());
    if (object == nullptr) {
        ADD_FAILURE() << "no object of type " << bench.typeName;
        return run;
    }
    if (bench.setup)
        bench.setup(harness, *object);
    for (uint32_t frame = 0; frame < bench.framesBefore; ++frame)
        harness.runFrame();
    BehaviorModule* module = findModuleByTag(*object, bench.moduleTag);
    if (module == nullptr) {
        ADD_FAILURE() << bench.typeName << " has no module " << bench.moduleTag;
        return run;
    }
    run.savedAtSplit = savedBytes(*module);
    if (loadAtSplit != nullptr) {
        // A load takes an update module out of the logic's wake-up heap; it goes back in its place,
        // as a match load rebuilds the heap in its saved order.
        const std::vector<UpdateModule*> heapOrder = harness.logic.getSleepyHeap();
        loadBytes(*module, *loadAtSplit);
        module->loadPostProcess();
        harness.logic.rebuildSleepyHeap(heapOrder);
        EXPECT_EQ(savedBytes(*module), *loadAtSplit) << "a loaded save saves differently";
    }
    for (uint32_t frame = 0; frame < bench.framesAfter; ++frame) {
        harness.runFrame();
        run.frames.push_back({savedBytes(*module), harness.logic.getCRC()});
    }
    return run;
}

inline void checkSaveRoundTrip(const ModuleBenchCase& bench)
{
    const ModuleBenchRun straight = runModuleBench(bench);
    const ModuleBenchRun reloaded = runModuleBench(bench, &straight.savedAtSplit);
    EXPECT_EQ(reloaded.savedAtSplit, straight.savedAtSplit) << "the runs differ before the split";
    ASSERT_EQ(reloaded.frames.size(), straight.frames.size());
    for (size_t frame = 0; frame < straight.frames.size(); ++frame) {
        EXPECT_EQ(reloaded.frames[frame].moduleBytes, straight.frames[frame].moduleBytes) << "frame " << frame;
        EXPECT_EQ(reloaded.frames[frame].crc, straight.frames[frame].crc) << "frame " << frame;
    }
}

} // namespace Tests
