// The sample workshop's air drop and the sample saboteur, as the sample data defines them, on a
// real grid: the workshop's power recharges from its creation, drops its creation list where it is
// aimed (three rovers come in from the map edge nearest the target) and recharges again; the
// saboteur walks up to an enemy derrick, prepares and captures it. Without drawables the logic
// runs to the same CRCs.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Tests::definitionBlock;
using Tests::objectBlock;
using Tests::sampleFile;

constexpr uint32_t RECHARGE_FRAMES = 3600; // the air drop's ReloadTime of two minutes
constexpr uint32_t CAPTURE_ORDER = 40;     // the saboteur's own power has recharged by then
const Coord3D DROP_TARGET{300.0f, 150.0f, 0.0f};

struct AirDropAndCaptureRun {
    std::vector<uint32_t> crcs;
    uint32_t firstReadyFrame = 0;
    bool fired = false;
    std::vector<Coord3D> rovers; // where the dropped rovers came in
    Coord3D edge{};              // the map edge nearest the target
    bool producedByWorkshop = true;
    uint32_t readyAfterFiring = 0;
    bool readyAgain = false;
    uint32_t capturedFrame = 0;
    bool capturedForSaboteur = false;
    std::vector<std::string> superweaponCalls;
};

AirDropAndCaptureRun dropAndCapture(const char* source, bool drawables)
{
    AirDropAndCaptureRun run;
    SpecialPowerStore powers;
    ObjectCreationListStore creationLists;
    Tests::ScenarioRunner s;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    for (const char* upgrade : {"Upgrade_SampleArmor", "Upgrade_SampleRadar"})
        s.h.logic.upgrades.addUpgrade(upgrade);
    s.h.logic.players.setRelation(1, 2, ENEMIES);
    s.h.logic.players.setRelation(2, 1, ENEMIES);
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    const std::string powerFile = sampleFile(source, "SpecialPower.ini");
    s.loadTypes(definitionBlock(powerFile, "SpecialPower", "SuperweaponSampleAirDrop") +
                definitionBlock(powerFile, "SpecialPower", "SpecialAbilitySampleCapture"));
    // The drop's list first: the workshop's power finds it by name as it is read.
    s.loadTypes(definitionBlock(sampleFile(source, "ObjectCreationList.ini"), "ObjectCreationList", "OCL_SampleDrop"));
    const std::string units = sampleFile(source, "Object/SampleUnits.ini");
    const std::string structures = sampleFile(source, "Object/SampleStructures.ini");
    s.loadTypes(objectBlock(units, "SampleRover") + objectBlock(units, "SampleTrooper") +
                objectBlock(units, "SampleSaboteur") + objectBlock(structures, "SampleWorkshop") +
                objectBlock(structures, "SampleDerrick"));
    s.setFlatMap(64, 64);

    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    Object* workshop = s.place("SampleWorkshop", 1, 150.0f, 300.0f);
    Object* saboteur = s.place("SampleSaboteur", 1, 250.0f, 300.0f);
    Object* derrick = s.place("SampleDerrick", 2, 400.0f, 300.0f);
    TheThingClient = client;
    EXPECT_EQ(workshop->getDrawable() != nullptr, drawables);
    // The workshop stands as a map's building does: its create modules hear that it is complete.
    for (BehaviorModule* module : workshop->getModules())
        if (CreateModuleInterface* create = module->getCreate())
            create->onBuildComplete();
    const Team* derrickOwner = derrick->getTeam();
    SpecialPowerModuleInterface* airDrop =
        workshop->findSpecialPowerModule(powers.findTemplate("SuperweaponSampleAirDrop"));
    SpecialPowerModuleInterface* capture =
        saboteur->findSpecialPowerModule(powers.findTemplate("SpecialAbilitySampleCapture"));
    if (airDrop == nullptr || capture == nullptr) {
        ADD_FAILURE() << "the workshop's and the saboteur's powers";
        return run;
    }
    const ThingTemplate* rover = s.h.logic.thing("SampleRover");
    run.edge = DROP_TARGET;
    TheTerrainLogic->findClosestEdgePoint(&run.edge, DROP_TARGET);

    s.at(CAPTURE_ORDER, [&] { EXPECT_TRUE(capture->doSpecialPowerAtObject(derrick, 0)); });
    const auto fire = [&] {
        run.fired = airDrop->doSpecialPowerAtLocation(&DROP_TARGET, SpecialPowerModuleInterface::NO_FACING, 0);
        run.readyAfterFiring = airDrop->getReadyFrame();
        for (Object* object = s.h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getTemplate() == rover) {
                run.rovers.push_back(*object->getPosition());
                run.producedByWorkshop = run.producedByWorkshop && object->getProducerID() == workshop->getID();
            }
    };
    for (uint32_t frame = 0; frame < 2 * RECHARGE_FRAMES + 10; ++frame) {
        if (run.firstReadyFrame == 0 && airDrop->isReady()) {
            run.firstReadyFrame = s.frame();
            fire();
        }
        if (run.fired && !run.readyAgain && airDrop->isReady())
            run.readyAgain = s.frame() >= run.readyAfterFiring;
        run.crcs.push_back(s.step());
        if (run.capturedFrame == 0 && derrick->getTeam() != derrickOwner) {
            run.capturedFrame = s.frame();
            run.capturedForSaboteur = derrick->getTeam() == saboteur->getControllingPlayer()->getDefaultTeam();
        }
    }
    run.superweaponCalls = s.h.logic.client.superweaponCalls;
    return run;
}

TEST(AirDropAndCapture, PowerRechargesAndSaboteurCaptures)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const AirDropAndCaptureRun drawn = dropAndCapture(source, true);

    EXPECT_EQ(drawn.firstReadyFrame, RECHARGE_FRAMES) << "the drop recharges from the workshop's creation";
    ASSERT_TRUE(drawn.fired);
    ASSERT_EQ(drawn.rovers.size(), 3u) << "the creation list's formation of three";
    EXPECT_TRUE(drawn.producedByWorkshop);
    float nearest = 1e9f;
    for (const Coord3D& at : drawn.rovers)
        nearest = std::min(nearest, std::hypot(at.x - drawn.edge.x, at.y - drawn.edge.y));
    // Its DeliveryDistance of 100 starts the lead rover one and a half times that behind the edge.
    EXPECT_NEAR(nearest, 150.0f, 0.5f) << "the rovers come in at the edge nearest the target";
    EXPECT_EQ(drawn.readyAfterFiring, 2 * RECHARGE_FRAMES) << "firing restarts the recharge";
    EXPECT_TRUE(drawn.readyAgain);
    EXPECT_FALSE(drawn.superweaponCalls.empty()) << "the drop's public timer is shown";

    ASSERT_GT(drawn.capturedFrame, CAPTURE_ORDER) << "the saboteur captured the derrick";
    EXPECT_TRUE(drawn.capturedForSaboteur);
    EXPECT_GE(drawn.capturedFrame - CAPTURE_ORDER, 150u) << "after its five seconds of preparation";

    EXPECT_EQ(dropAndCapture(source, false).crcs, drawn.crcs) << "the same CRCs without drawables";
}

} // namespace
