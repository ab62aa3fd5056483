// The sample transport helicopter on a flat grid with the real physics and locomotors carries four
// sample troopers onto an enemy-held sample bunker: it flies over the bunker, hangs its four ropes
// (bones of the sample bone table), the troopers slide down, the first clears the enemy inside and
// all four enter. The log of rappels and entries, and the CRC of every frame, are the same with and
// without drawables and when the helicopter's AI is saved and loaded in the middle of the drop.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/TransportHelicopterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Tests::objectBlock;
using Tests::sampleFile;
using Tests::ScenarioRunner;

struct DropRun {
    std::vector<uint32_t> crcs;
    std::vector<std::string> log; // "rappel FRAME N", "enter FRAME N", "enemy gone FRAME"
    uint32_t inBunker = 0;
    bool bunkerTaken = false;
    bool helicopterFlying = false;
};

// With `reloadAfterRappels` > 0, once that many troopers are on their ropes the helicopter's AI
// module is saved, its machine ended (a loaded game builds its states afresh; the hold is the
// object's own save) and the bytes loaded back before the run goes on.
DropRun dropOnTheBunker(const char* source, bool drawables, int reloadAfterRappels = 0)
{
    DropRun run;
    Tests::ScopedBoneTable bones;
    Tests::addSampleTransportHelicopterBones(bones);
    ScenarioRunner s;
    ActionManager actions;
    GlobalData globalData;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    const std::string units = sampleFile(source, "Object/SampleUnits.ini");
    s.loadTypes(objectBlock(sampleFile(source, "Object/SampleStructures.ini"), "SampleBunker") +
                objectBlock(units, "SampleTrooper") + objectBlock(units, "SampleTransportHelicopter") +
                objectBlock(units, "SampleRope"));
    s.setFlatMap(64, 64);
    s.h.logic.players.setRelation(1, 2, ENEMIES);
    s.h.logic.players.setRelation(2, 1, ENEMIES);

    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    Object* bunker = s.place("SampleBunker", 2, 400.0f, 400.0f);
    Object* enemy = s.place("SampleTrooper", 2, 380.0f, 380.0f);
    bunker->getContain()->addToContain(enemy);
    const ObjectID enemyId = enemy->getID();
    Object* helicopter = s.place("SampleTransportHelicopter", 1, 150.0f, 150.0f);
    helicopter->setPosition({150.0f, 150.0f, 60.0f});
    std::vector<ObjectID> troopers;
    for (int n = 0; n < 4; ++n) {
        Object* trooper = s.place("SampleTrooper", 1, 150.0f, 150.0f);
        EXPECT_TRUE(helicopter->getContain()->isValidContainerFor(trooper, true));
        helicopter->getContain()->addToContain(trooper);
        troopers.push_back(trooper->getID());
    }
    TheThingClient = client;
    EXPECT_EQ(helicopter->getDrawable() != nullptr, drawables);
    ChinookAIUpdate* ai = chinookAIOf(helicopter);
    EXPECT_NE(ai, nullptr);
    if (ai == nullptr)
        return run;
    s.at(2, [&] {
        AICommandRecord drop(AICMD_COMBAT_DROP, CMD_FROM_PLAYER);
        drop.object = bunker;
        drop.position = *bunker->getPosition();
        ai->dispatchCommand(drop);
    });

    std::vector<int> stage(troopers.size(), 0); // 0 aboard, 1 on the rope, 2 in the bunker
    bool enemyGone = false;
    int rappels = 0;
    bool reloaded = false;
    for (int frame = 0; frame < 900; ++frame) {
        run.crcs.push_back(s.step());
        const uint32_t now = s.frame();
        if (std::getenv("DROP_DEBUG") != nullptr && now % 20 == 0)
            std::printf("f%u state %u status %d at %.1f %.1f %.1f inside %u\n", now, ai->stateId(),
                        static_cast<int>(ai->getFlightStatus()), helicopter->getPosition()->x,
                        helicopter->getPosition()->y, helicopter->getPosition()->z,
                        helicopter->getContain()->getContainCount());
        for (std::size_t i = 0; i < troopers.size(); ++i) {
            const Object* trooper = s.h.logic.logic.findObjectByID(troopers[i]);
            if (trooper == nullptr)
                continue;
            if (stage[i] == 0 && trooper->getContainedBy() == nullptr) {
                stage[i] = 1;
                ++rappels;
                run.log.push_back("rappel " + std::to_string(now) + " " + std::to_string(i));
            } else if (stage[i] == 1 && trooper->getContainedBy() == bunker) {
                stage[i] = 2;
                run.log.push_back("enter " + std::to_string(now) + " " + std::to_string(i));
            }
        }
        const Object* inside = s.h.logic.logic.findObjectByID(enemyId);
        if (!enemyGone && (inside == nullptr || inside->isEffectivelyDead())) {
            enemyGone = true;
            run.log.push_back("enemy gone " + std::to_string(now));
        }
        if (reloadAfterRappels > 0 && !reloaded && rappels >= reloadAfterRappels) {
            reloaded = true;
            const std::vector<uint8_t> bytes = Tests::savedBytes([&](Xfer& xfer) { ai->xfer(xfer); });
            // The logic generator is the game's save, not the module's: ending the machine may draw.
            const RandomState random = getLogicRandomState();
            ai->getStateMachine()->clear();
            helicopter->setDisabled(DISABLED_HELD);
            Tests::loadBytes(bytes, [&](Xfer& xfer) { ai->xfer(xfer); });
            setLogicRandomState(random);
            s.h.logic.logic.rebuildSleepyHeap({});
            ai->loadPostProcess();
        }
    }
    run.inBunker = bunker->getContain()->getContainCount();
    run.bunkerTaken = bunker->getControllingPlayer() == &s.h.logic.players.player(1);
    run.helicopterFlying = ai->getFlightStatus() == CHINOOK_FLYING && ai->stateId() != CHINOOK_COMBAT_DROP;
    return run;
}

TEST(CombatDrop, FourTroopersRappelIntoTheBunker)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const DropRun first = dropOnTheBunker(source, true);
    for (const std::string& line : first.log)
        std::printf("combat drop: %s\n", line.c_str());
    int rappels = 0;
    int entries = 0;
    for (const std::string& line : first.log) {
        rappels += line.rfind("rappel ", 0) == 0 ? 1 : 0;
        entries += line.rfind("enter ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(rappels, 4) << "all four slide down";
    EXPECT_EQ(entries, 4) << "all four get in";
    EXPECT_EQ(first.inBunker, 4u);
    EXPECT_TRUE(first.bunkerTaken);
    EXPECT_TRUE(first.helicopterFlying) << "the drop ended and the helicopter flies on";

    const DropRun headless = dropOnTheBunker(source, false);
    EXPECT_EQ(headless.log, first.log);
    EXPECT_EQ(headless.crcs, first.crcs) << "drawables change nothing the logic does";
    const DropRun reloaded = dropOnTheBunker(source, true, 2);
    EXPECT_EQ(reloaded.log, first.log);
    EXPECT_EQ(reloaded.crcs, first.crcs) << "the loaded helicopter runs on with the same CRCs";
}

// A reinforcement delivery: from off the map's west edge the helicopter flies to the drop point,
// lands, lets its troopers out, takes off and flies back past the edge, where it is removed.
TEST(CombatDrop, AReinforcementDeliveryUnloadsAndLeavesTheMap)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ScenarioRunner s;
    ActionManager actions;
    GlobalData globalData;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    const std::string units = sampleFile(source, "Object/SampleUnits.ini");
    s.loadTypes(objectBlock(units, "SampleTrooper") + objectBlock(units, "SampleTransportHelicopter"));
    s.setFlatMap(64, 64);
    Object* helicopter = s.place("SampleTransportHelicopter", 1, -40.0f, 300.0f);
    helicopter->setPosition({-40.0f, 300.0f, 60.0f});
    std::vector<ObjectID> troopers;
    for (int n = 0; n < 3; ++n) {
        Object* trooper = s.place("SampleTrooper", 1, -40.0f, 300.0f);
        helicopter->getContain()->addToContain(trooper);
        troopers.push_back(trooper->getID());
    }
    const ObjectID id = helicopter->getID();
    s.at(2, [&] {
        AICommandRecord deliver(AICMD_MOVE_TO_POSITION_AND_EVACUATE_AND_EXIT, CMD_FROM_SCRIPT);
        deliver.position = {300.0f, 300.0f, 0.0f};
        chinookAIOf(helicopter)->dispatchCommand(deliver);
    });
    std::vector<StateID> states;
    uint32_t removed = 0;
    for (int frame = 0; frame < 1500 && removed == 0; ++frame) {
        s.step();
        const Object* flying = s.h.logic.logic.findObjectByID(id);
        if (flying == nullptr) {
            removed = s.frame();
            break;
        }
        const StateID state = chinookAIOf(flying)->stateId();
        if (states.empty() || states.back() != state)
            states.push_back(state);
    }
    std::printf("reinforcement: removed at %u\n", removed);
    EXPECT_NE(removed, 0u) << "the helicopter is removed past the map's edge";
    const std::vector<StateID> route{CHINOOK_MOVE_TO_AND_EVACUATE_AND_EXIT, CHINOOK_LAND_AND_EVACUATE_AND_EXIT,
                                     CHINOOK_TAKE_OFF_AND_EXIT, CHINOOK_HEAD_OFF_MAP};
    EXPECT_NE(std::search(states.begin(), states.end(), route.begin(), route.end()), states.end())
        << "fly, land, unload, take off, leave";
    for (ObjectID trooper : troopers) {
        const Object* unit = s.h.logic.logic.findObjectByID(trooper);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->getContainedBy(), nullptr);
        EXPECT_LT(std::hypot(unit->getPosition()->x - 300.0f, unit->getPosition()->y - 300.0f), 60.0f);
    }
}

} // namespace
