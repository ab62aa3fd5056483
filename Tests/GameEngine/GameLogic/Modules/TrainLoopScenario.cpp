// A sample locomotive with its two sample carriages runs two laps of the rail map's looping track
// and stops at its station each lap; a run whose cars are saved and loaded in the middle of the
// second lap (the track rebuilt from the saved anchor) and a run without drawables give the same
// checksums every frame.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/RailroadGuideAIUpdate.h"
#include "Tests/Support/LoadedMapTerrain.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

constexpr int RUN_FRAMES = 1400;

struct TrainRun {
    std::vector<uint32_t> crcs;
    std::vector<int> stationStops; // frames the train came to a stop at a station
    int laps = 0;
    int middleOfSecondLap = -1; // the first frame of the second lap past half the loop
    int cars = 0;
};

// `loadAt` >= 0: every car's module is saved and loaded back after that frame.
TrainRun runTrain(const char* source, bool drawables, int loadAt)
{
    TrainRun run;
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    const std::string units = Tests::sampleFile(source, "Object/SampleUnits.ini");
    harness.loadDefinitions(Tests::objectBlock(units, "SampleLocomotive") +
                            Tests::objectBlock(units, "SampleCarriage"));
    Tests::LoadedMapTerrain map(harness, SampleMaps::railTracks());
    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    Object* locomotive = harness.create("SampleLocomotive", harness.players.player(0).getDefaultTeam());
    locomotive->setPosition({100.0f, 100.0f, map.terrain.getGroundHeight(100.0f, 100.0f)});
    RailroadBehavior* engine = DamageTestHarness::module<RailroadBehavior>(locomotive);
    RailroadStationState lastState = engine->getStationState();
    float lastDistance = 0.0f;
    for (int frame = 0; frame < RUN_FRAMES; ++frame) {
        harness.runFrame();
        harness.logic.processDestroyList();
        run.crcs.push_back(harness.logic.getCRC());
        if (engine->getStationState() == STATION_WAITING && lastState != STATION_WAITING)
            run.stationStops.push_back(frame);
        lastState = engine->getStationState();
        const float distance = engine->getFrontConductor().distance;
        if (distance < lastDistance)
            ++run.laps;
        lastDistance = distance;
        if (run.laps == 1 && distance > 600.0f && run.middleOfSecondLap < 0)
            run.middleOfSecondLap = frame;
        if (frame == loadAt) {
            const std::vector<UpdateModule*> heapOrder = harness.logic.getSleepyHeap();
            for (Object* car = harness.logic.getFirstObject(); car != nullptr; car = car->getNextObject())
                if (RailroadBehavior* rail = DamageTestHarness::module<RailroadBehavior>(car)) {
                    const std::vector<uint8_t> bytes = Tests::savedBytes(*rail);
                    Tests::loadBytes(*rail, bytes);
                    rail->loadPostProcess();
                    EXPECT_EQ(rail->getTrack(), nullptr) << "the track is rebuilt, never loaded";
                }
            harness.logic.rebuildSleepyHeap(heapOrder);
        }
    }
    for (Object* car = harness.logic.getFirstObject(); car != nullptr; car = car->getNextObject())
        if (DamageTestHarness::module<RailroadBehavior>(car) != nullptr)
            ++run.cars;
    TheThingClient = client;
    return run;
}

TEST(TrainLoop, TwoLoopsAndAStationStop)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const TrainRun straight = runTrain(source, true, -1);
    for (int frame : straight.stationStops)
        std::printf("station stop at frame %d\n", frame);
    EXPECT_EQ(straight.cars, 3) << "the locomotive and its two carriages";
    EXPECT_GE(straight.laps, 2);
    ASSERT_GE(straight.stationStops.size(), 2u) << "a stop on each lap";
    ASSERT_GT(straight.middleOfSecondLap, straight.stationStops.front());

    const TrainRun loaded = runTrain(source, true, straight.middleOfSecondLap);
    EXPECT_EQ(loaded.crcs, straight.crcs) << "loaded mid-lap, the train runs on alike";
    EXPECT_EQ(loaded.stationStops, straight.stationStops);
    EXPECT_EQ(runTrain(source, false, -1).crcs, straight.crcs) << "drawables change nothing the logic does";
}

} // namespace
