#pragma once
// Loads fuzz bytes as one module's save block on a live object: true when the block loaded (the
// module has then had its post-load step, with the logic's sleep heap rebuilt as a game load would);
// false when the block or its post-load step (which resolves saved ids) was refused with a save
// code, a transfer status or an engine error code.

#include "Fuzz/Support/LoadRefusal.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace Fuzz {

inline bool loadModuleBlock(BehaviorModule& module, const std::uint8_t* data, std::size_t size,
                            Tests::LogicTestHarness& harness)
{
    const bool loaded = loadsOrRefuses([&] {
        Tests::SnapshotXfer<Tests::ReplayXfer> in(std::vector<uint8_t>(data, data + size));
        module.xfer(in);
    });
    if (!loaded)
        return false;
    const std::vector<UpdateModule*> heap = harness.logic.getSleepyHeap();
    const bool resolved = loadsOrRefuses([&] { module.loadPostProcess(); });
    harness.logic.rebuildSleepyHeap(heap);
    return resolved;
}

// The bytes `save(xfer)` writes into a recording transfer.
template <typename Save>
std::vector<std::uint8_t> savedBytes(Save save)
{
    Tests::SnapshotXfer<Tests::RecordingXfer> out;
    save(out);
    return out.bytes();
}

// A seed: the selector byte, then the module's save.
inline std::vector<std::uint8_t> moduleSeed(BehaviorModule& module, std::size_t selector)
{
    const std::vector<std::uint8_t> bytes = savedBytes([&](Xfer& xfer) { module.xfer(xfer); });
    std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(selector)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return seed;
}

// One seed per fixture of a world (`World::place(index)` makes fixture `index`,
// `World::module(object, index)` finds its module): the selector byte, then the module's save after
// the fixture's `framesBeforeSeed` frames.
template <typename World, typename Fixtures>
inline std::vector<std::vector<std::uint8_t>> fixtureSeeds(const Fixtures& fixtures)
{
    std::vector<std::vector<std::uint8_t>> seeds;
    for (std::size_t index = 0; index < std::size(fixtures); ++index) {
        World world;
        Object* object = world.place(index);
        for (std::uint32_t frame = 0; frame < fixtures[index].framesBeforeSeed; ++frame)
            world.harness.runFrame();
        seeds.push_back(moduleSeed(World::module(*object, index), index));
    }
    return seeds;
}

// One seed per tagged module of `object`: the module's index in `tags` as the selector byte, then its
// save.
template <typename Tags>
inline std::vector<std::vector<std::uint8_t>> taggedModuleSeeds(const Object& object, const Tags& tags)
{
    std::vector<std::vector<std::uint8_t>> seeds;
    for (std::size_t index = 0; index < tags.size(); ++index)
        seeds.push_back(moduleSeed(*Tests::findModuleByTag(object, tags[index]), index));
    return seeds;
}

// One input of a target over a world of fixtures (`World::place(index)` makes fixture `index`,
// `World::module(object, index)` finds the module under test): the first byte picks one of
// `fixtures`, the rest is loaded as its module's save block; a block that loads is followed by four
// frames and, while the object lives (a loaded module may end its own object), a save.
template <typename World>
int loadIntoFixture(const std::uint8_t* data, std::size_t size, std::size_t fixtures)
{
    if (size == 0)
        return 0;
    beginSteadyInput();
    static std::unique_ptr<World> world = std::make_unique<World>();
    const std::size_t index = data[0] % fixtures;
    Object* object = world->place(index);
    const ObjectID id = object->getID();
    if (loadModuleBlock(World::module(*object, index), data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 4; ++frame)
            world->harness.runFrame();
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            World::module(*alive, index).xfer(out);
        }
    }
    world->harness.logic.reset();
    endSteadyLogicInput(world->harness);
    return 0;
}

} // namespace Fuzz
