// The sample tunnel and parachute on the ridge-lake map with the real pathfinder: a trooper walks
// into a tunnel on the west bank and comes out of the network's other entrance beyond the ridge,
// and three troopers dropped under parachutes glide down; the one that comes down on the lake
// drowns. Without drawables the logic runs to the same CRCs.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Tests::objectBlock;
using Tests::sampleFile;
using Tests::ScenarioRunner;

// Where the drops come down: two on the meadows either side of the ridge, one over the lake.
const Coord3D DROPS[] = {{120.0f, 300.0f, 0.0f}, {300.0f, 320.0f, 0.0f}, {40.0f, 40.0f, 0.0f}};
constexpr float DROP_HEIGHT = 200.0f;

struct DropOutcome {
    bool landed = false; // out of its parachute and on the ground
    bool alive = false;
    int32_t death = DEATH_NONE;
    Coord3D position{};
};

struct TunnelsAndDropsRun {
    std::vector<uint32_t> crcs;
    uint32_t insideAtPeak = 0;
    const Object* heldBy = nullptr; // the trooper's container while it was in the network
    Coord3D trooperAtEnd{};
    bool trooperFree = false;
    std::vector<DropOutcome> drops;
    uint32_t parachutesLeft = 0;
};

TunnelsAndDropsRun crossAndDrop(const char* source, bool drawables)
{
    TunnelsAndDropsRun run;
    ScenarioRunner s;
    ActionManager actions; // the enter state asks it whether the trooper may go in
    GlobalData globalData;
    globalData.maxTunnelCapacity = 10;
    TunnelTracker tunnels;
    s.h.logic.players.player(1).tunnelTracker = &tunnels;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    const std::string units = sampleFile(source, "Object/SampleUnits.ini");
    s.loadTypes(objectBlock(sampleFile(source, "Object/SampleStructures.ini"), "SampleTunnel") +
                objectBlock(units, "SampleTrooper") + objectBlock(units, "SampleParachute"));
    s.setMap(SampleMaps::ridgeLake());
    // The lake's water stands 10 high over its 80 x 80 corner.
    s.h.terrain.water = Region2D{{0.0f, 0.0f}, {80.0f, 80.0f}};
    s.h.terrain.waterLevel = 10.0f;

    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    // The entrances stand on either side of the ridge, far apart by any path that walks round it.
    Object* west = s.place("SampleTunnel", 1, 100.0f, 120.0f);
    Object* east = s.place("SampleTunnel", 1, 320.0f, 360.0f);
    Object* trooper = s.place("SampleTrooper", 1, 130.0f, 160.0f);
    std::vector<ObjectID> dropped;
    std::vector<ObjectID> chutes;
    for (const Coord3D& spot : DROPS) {
        Object* chute = s.place("SampleParachute", 1, spot.x, spot.y);
        Coord3D high = *chute->getPosition();
        high.z += DROP_HEIGHT;
        chute->setPosition(high);
        Object* rider = s.place("SampleTrooper", 1, spot.x, spot.y);
        rider->setPosition(high);
        EXPECT_TRUE(chute->getContain()->isValidContainerFor(rider, true));
        chute->getContain()->addToContain(rider);
        chute->getContain()->setDropTarget(spot);
        dropped.push_back(rider->getID());
        chutes.push_back(chute->getID());
    }
    TheThingClient = client;
    EXPECT_EQ(west->getDrawable() != nullptr, drawables);
    EXPECT_EQ(tunnels.getTunnelCount(), 2u) << "both entrances joined the network";

    // A dead rider's body is taken away after its slow death: each outcome is the last one seen.
    run.drops.resize(dropped.size());
    const auto watchDrops = [&] {
        for (std::size_t index = 0; index < dropped.size(); ++index) {
            const Object* rider = s.h.logic.logic.findObjectByID(dropped[index]);
            if (rider == nullptr)
                continue;
            DropOutcome& outcome = run.drops[index];
            outcome.landed = rider->getContainedBy() == nullptr && rider->getHeightAboveTerrain() <= 0.5f;
            outcome.alive = !rider->isEffectivelyDead();
            if (const DamageInfo* last = rider->getBodyModule()->getLastDamageInfo(); last != nullptr && !outcome.alive)
                outcome.death = last->in.deathType;
            outcome.position = *rider->getPosition();
        }
    };
    s.at(2, [&] { s.ai(*trooper).commandEnter(west, CMD_FROM_PLAYER); });
    for (int frame = 0; frame < 300; ++frame) {
        run.crcs.push_back(s.step());
        watchDrops();
        if (trooper->getContainedBy() != nullptr) {
            run.heldBy = trooper->getContainedBy();
            run.insideAtPeak = std::max(run.insideAtPeak, static_cast<uint32_t>(east->getContain()->getContainCount()));
        }
    }
    s.ai(*trooper).commandExit(east, CMD_FROM_PLAYER);
    for (int frame = 0; frame < 300; ++frame) {
        run.crcs.push_back(s.step());
        watchDrops();
    }
    run.trooperAtEnd = *trooper->getPosition();
    run.trooperFree = trooper->getContainedBy() == nullptr && !trooper->isDisabledByType(DISABLED_HELD);
    for (const ObjectID chute : chutes)
        run.parachutesLeft += s.h.logic.logic.findObjectByID(chute) != nullptr ? 1u : 0u;
    s.h.logic.players.player(1).tunnelTracker = nullptr;
    return run;
}

TEST(TunnelsAndDrops, TrooperCrossesTheNetworkAndParatroopersLand)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const TunnelsAndDropsRun first = crossAndDrop(source, true);
    EXPECT_EQ(first.insideAtPeak, 1u) << "the far entrance shows the trooper inside the network";
    EXPECT_NE(first.heldBy, nullptr) << "the trooper never went in";
    EXPECT_TRUE(first.trooperFree);
    EXPECT_LT(std::hypot(first.trooperAtEnd.x - 320.0f, first.trooperAtEnd.y - 360.0f), 60.0f)
        << "it came out by the far entrance: " << first.trooperAtEnd.x << ", " << first.trooperAtEnd.y;

    ASSERT_EQ(first.drops.size(), 3u);
    for (std::size_t index = 0; index < 2; ++index) {
        const DropOutcome& drop = first.drops[index];
        EXPECT_TRUE(drop.alive) << "drop " << index;
        EXPECT_TRUE(drop.landed) << "drop " << index << " still hangs at " << drop.position.z;
        EXPECT_LT(std::hypot(drop.position.x - DROPS[index].x, drop.position.y - DROPS[index].y), 20.0f)
            << "drop " << index << " came down near its target";
    }
    EXPECT_FALSE(first.drops[2].alive) << "the trooper over the lake drowns";
    EXPECT_EQ(first.drops[2].death, DEATH_FLOODED);
    EXPECT_EQ(first.parachutesLeft, 0u) << "every parachute dies at touchdown";

    EXPECT_EQ(crossAndDrop(source, true).crcs, first.crcs) << "the same run gives the same CRCs";
    EXPECT_EQ(crossAndDrop(source, false).crcs, first.crcs) << "drawables change nothing the logic does";
}

} // namespace
