// Sample troopers take the sample bunker on a real grid through the unit AI's enter state, the
// bunker joins their team, and when it is really damaged they walk out through the exit state and
// it goes back to its owner; without drawables the logic runs to the same CRCs.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Tests::objectBlock;
using Tests::sampleFile;
using Tests::ScenarioRunner;
using Tests::useLogicModuleKinds;

struct GarrisonRun {
    std::vector<uint32_t> crcs;
    uint32_t insideAtPeak = 0;
    bool joined = false;
    uint32_t insideAtEnd = 0;
    bool returned = false;
};

// Without drawables the objects are placed while there is no client to make them one.
GarrisonRun takeAndLeaveTheBunker(const char* source, bool drawables = true)
{
    GarrisonRun run;
    ScenarioRunner s;
    ActionManager actions; // the enter state asks it whether the troopers may go in
    GlobalData globalData; // the damage thresholds
    useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    s.loadTypes(objectBlock(sampleFile(source, "Object/SampleStructures.ini"), "SampleBunker") +
                objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleTrooper"));
    s.setFlatMap(64, 64);
    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    Object* bunker = s.place("SampleBunker", 0, 300.0f, 300.0f);
    Team* owner = bunker->getTeam();
    std::vector<Object*> troopers;
    for (int index = 0; index < 3; ++index)
        troopers.push_back(s.place("SampleTrooper", 1, 200.0f + 15.0f * static_cast<float>(index), 200.0f));
    TheThingClient = client;
    EXPECT_EQ(bunker->getDrawable() != nullptr, drawables);
    s.at(2, [&] {
        for (Object* trooper : troopers)
            s.ai(*trooper).commandEnter(bunker, CMD_FROM_PLAYER);
    });
    for (int frame = 0; frame < 600; ++frame)
        run.crcs.push_back(s.step());
    run.insideAtPeak = bunker->getContain()->getContainCount();
    run.joined = bunker->getControllingPlayer() == &s.h.logic.players.player(1);

    DamageInfo hurt;
    hurt.in.damageType = DAMAGE_UNRESISTABLE;
    hurt.in.amount = bunker->getBodyModule()->getHealth() * 0.95f;
    bunker->attemptDamage(hurt);
    EXPECT_EQ(bunker->getBodyModule()->getDamageState(), BODY_REALLYDAMAGED);
    for (int frame = 0; frame < 600; ++frame)
        run.crcs.push_back(s.step());
    run.insideAtEnd = bunker->getContain()->getContainCount();
    run.returned = bunker->getTeam() == owner;
    return run;
}

TEST(GarrisonScenario, TroopersTakeTheBunkerAndLeaveItWhenReallyDamaged)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const GarrisonRun first = takeAndLeaveTheBunker(source);
    EXPECT_EQ(first.insideAtPeak, 3u);
    EXPECT_TRUE(first.joined);
    EXPECT_EQ(first.insideAtEnd, 0u);
    EXPECT_TRUE(first.returned);
    EXPECT_EQ(takeAndLeaveTheBunker(source).crcs, first.crcs) << "the same run gives the same CRCs";
    EXPECT_EQ(takeAndLeaveTheBunker(source, false).crcs, first.crcs) << "drawables change nothing the logic does";
}

} // namespace
