#pragma once
// The world a module_bench case measures: global data with 40-unit partition cells, a mixed
// unit-AI world on a flat 200 x 200-cell map (2,000 units square) with the real partition, and no
// drawables (the frame is the logic's own work). The logic is emptied while the partition exists.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/Support/MixedAIWorld.h"

#include <cstdint>
#include <cstdlib>

// The frames of a case: ORVANE_MODULE_BENCH_FRAMES when set above 0, else 300.
inline uint32_t moduleBenchFrames()
{
    const char* text = std::getenv("ORVANE_MODULE_BENCH_FRAMES");
    const long frames = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return frames > 0 ? static_cast<uint32_t>(frames) : 300;
}

// Installed first and put back last: the world's global data.
struct ModuleBenchGlobalData {
    ModuleBenchGlobalData()
    {
        global.partitionCellSize = 40.0f;
        TheWritableGlobalData = &global;
    }
    ~ModuleBenchGlobalData() { TheWritableGlobalData = previous; }
    GlobalData* previous = TheWritableGlobalData;
    GlobalData global;
};

class ModuleBenchWorld : private ModuleBenchGlobalData {
public:
    explicit ModuleBenchWorld(Tests::WorldPhysics physics) : w(physics) {}
    // After the types are loaded.
    void start()
    {
        w.setFlatMap(200, 200);
        w.h.terrain.boundary = Region2D{{0.0f, 0.0f}, {2000.0f, 2000.0f}};
        ThePartitionManager = &partition;
        partition.init();
        TheThingClient = nullptr;
    }
    ~ModuleBenchWorld()
    {
        w.h.logic.logic.reset(); // the objects leave the partition while it exists
        ThePartitionManager = previousPartition;
    }
    uint32_t objectCount() const
    {
        uint32_t count = 0;
        for (const Object* object = w.h.logic.logic.getFirstObject(); object != nullptr;
             object = object->getNextObject())
            ++count;
        return count;
    }

    Tests::MixedAIWorld w;
    CellPartitionManager partition;

private:
    PartitionManager* previousPartition = ThePartitionManager;
};
