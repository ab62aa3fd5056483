// The sample cargo plane on a flat map with the real physics and locomotors: it flies in from the
// west edge with two troopers, drops both within its delivery distance of the target, heads off the
// map and is removed there. Two runs, and a run without drawables, log the same frames and CRCs.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadStates.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Tests::objectBlock;
using Tests::sampleFile;
using Tests::ScenarioRunner;

const Coord3D TARGET{300.0f, 300.0f, 0.0f};
constexpr float DELIVERY_DISTANCE = 60.0f; // the sample plane's DeliveryDistance

struct CargoRun {
    std::vector<uint32_t> crcs;
    std::vector<std::string> log; // "drop FRAME X Y", "head off FRAME", "removed FRAME"
    std::vector<float> dropDistances;
};

// With `reloadAfterHeadOff` >= 0, that many frames after heading off began the plane's AI module is
// saved and loaded back into itself (as a loaded game gives it its saved state) before the run goes on.
CargoRun flyCargo(const char* source, bool drawables, int reloadAfterHeadOff = -1)
{
    CargoRun run;
    ScenarioRunner s;
    ActionManager actions;
    GlobalData globalData;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    const std::string units = sampleFile(source, "Object/SampleUnits.ini");
    s.loadTypes(objectBlock(units, "SampleTrooper") + objectBlock(units, "SampleCargoPlane"));
    s.setFlatMap(60, 60);

    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    Object* plane = s.place("SampleCargoPlane", 1, 20.0f, 300.0f);
    plane->setPosition({20.0f, 300.0f, 120.0f});
    std::vector<ObjectID> troopers;
    for (int n = 0; n < 2; ++n) {
        Object* trooper = s.place("SampleTrooper", 1, 20.0f, 300.0f);
        EXPECT_TRUE(plane->getContain()->isValidContainerFor(trooper, true));
        plane->getContain()->addToContain(trooper);
        troopers.push_back(trooper->getID());
    }
    TheThingClient = client;
    EXPECT_EQ(plane->getDrawable() != nullptr, drawables);
    DeliverPayloadAIUpdate* delivery = deliverPayloadAIOf(plane);
    EXPECT_NE(delivery, nullptr);
    if (delivery == nullptr)
        return run;
    delivery->beginDeliveryWithModuleData(TARGET);

    const ObjectID planeId = plane->getID();
    std::vector<bool> out(troopers.size(), false);
    bool headingOff = false;
    int framesHeadingOff = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        run.crcs.push_back(s.step());
        const uint32_t now = s.frame();
        Object* flying = s.h.logic.logic.findObjectByID(planeId);
        for (std::size_t i = 0; i < troopers.size(); ++i) {
            const Object* trooper = s.h.logic.logic.findObjectByID(troopers[i]);
            if (out[i] || trooper == nullptr || trooper->getContainedBy() != nullptr)
                continue;
            out[i] = true;
            const Coord3D at = *trooper->getPosition();
            run.dropDistances.push_back(std::hypot(at.x - TARGET.x, at.y - TARGET.y));
            run.log.push_back("drop " + std::to_string(now) + " " + std::to_string(static_cast<int>(at.x)) + " " +
                              std::to_string(static_cast<int>(at.y)));
        }
        if (flying == nullptr) {
            run.log.push_back("removed " + std::to_string(now));
            break;
        }
        DeliverPayloadAIUpdate* ai = deliverPayloadAIOf(flying);
        if (!headingOff && ai != nullptr && ai->getDeliveryMachine() != nullptr &&
            ai->getDeliveryMachine()->getCurrentStateID() == DELIVER_PAYLOAD_HEAD_OFF_MAP) {
            headingOff = true;
            run.log.push_back("head off " + std::to_string(now));
        }
        if (headingOff && ai != nullptr && framesHeadingOff++ == reloadAfterHeadOff) {
            const std::vector<uint8_t> bytes = Tests::savedBytes([&](Xfer& xfer) { ai->xfer(xfer); });
            Tests::loadBytes(bytes, [&](Xfer& xfer) { ai->xfer(xfer); });
            s.h.logic.logic.rebuildSleepyHeap({}); // a load rebuilds the update schedule
            ai->loadPostProcess();
        }
    }
    return run;
}

TEST(CargoPlaneScenario, DropsTwoTroopersNearTheTargetAndLeavesTheMap)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const CargoRun first = flyCargo(source, true);
    for (const std::string& line : first.log)
        std::printf("cargo plane: %s\n", line.c_str());
    ASSERT_EQ(first.dropDistances.size(), 2u) << "both troopers leave the plane";
    for (float distance : first.dropDistances)
        EXPECT_LT(distance, DELIVERY_DISTANCE) << "dropped within the delivery distance of the target";
    ASSERT_EQ(first.log.size(), 4u);
    EXPECT_EQ(first.log[2].rfind("head off ", 0), 0u);
    EXPECT_EQ(first.log[3].rfind("removed ", 0), 0u) << "the plane is removed off the map";

    const CargoRun second = flyCargo(source, true);
    EXPECT_EQ(second.log, first.log);
    EXPECT_EQ(second.crcs, first.crcs) << "the same run gives the same CRCs";
    const CargoRun headless = flyCargo(source, false);
    EXPECT_EQ(headless.log, first.log);
    EXPECT_EQ(headless.crcs, first.crcs) << "drawables change nothing the logic does";
    // Saved and loaded while it turns off the map: it flies on (no kill for a lost exit heading).
    const CargoRun reloaded = flyCargo(source, true, 3);
    EXPECT_EQ(reloaded.log, first.log);
    EXPECT_EQ(reloaded.crcs, first.crcs) << "the loaded plane runs on with the same CRCs";
}

} // namespace
