// Forty units at once: a group move there and back, turreted tanks fighting, trucks queueing at a
// three-slot depot, guards, and riflemen under single orders. Two runs give the same checksum in
// every frame, and a run saved halfway and loaded into a fresh world goes on exactly as the
// unsaved one.
#include "Tests/Support/MixedAIWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Tests;

constexpr uint32_t LAST_FRAME = 600;
constexpr uint32_t SAVE_FRAME = 300;

struct Forty {
    std::vector<Object*> marchers, tanks, trucks, guards, runners;
    Object* depot = nullptr;
};

// The units and every order of the scenario; orders after SAVE_FRAME are given by frame number
// only, so a loaded world can be handed them too (see ordersAfterTheSave).
Forty setUp(MixedAIWorld& w)
{
    w.setFlatMap(64, 64);
    Forty f;
    const auto step = [](int32_t i, float size) { return size * static_cast<float>(i); };
    f.depot = w.addStructure("Depot", 1, 320.0f, 80.0f);
    for (int32_t i = 0; i < 12; ++i)
        f.marchers.push_back(w.add("Rifleman", 1, 40.0f + step(i % 4, 10.0f), 400.0f + step(i / 4, 10.0f)));
    for (int32_t i = 0; i < 12; ++i)
        f.tanks.push_back(w.add("TurretTank", 1 + i % 2, i % 2 == 0 ? 200.0f : 420.0f, 220.0f + step(i / 2, 25.0f)));
    for (int32_t i = 0; i < 5; ++i)
        f.trucks.push_back(w.add("Truck", 1, 100.0f + step(i, 20.0f), 40.0f));
    for (int32_t i = 0; i < 8; ++i)
        f.guards.push_back(w.add("Rifleman", 2, 520.0f + step(i % 4, 10.0f), 520.0f + step(i / 4, 10.0f)));
    for (int32_t i = 0; i < 3; ++i)
        f.runners.push_back(w.add("Rifleman", 1, 60.0f, 560.0f + step(i, 10.0f)));

    w.at(2, [f] { MixedAIWorld::groupMove(f.marchers, {500.0f, 400.0f, 0.0f}); });
    w.at(3, [f] {
        for (Object* truck : f.trucks)
            MixedAIWorld::dock(truck, f.depot);
    });
    w.at(5, [f] {
        for (std::size_t i = 0; i + 1 < f.tanks.size(); i += 2) {
            MixedAIWorld::attack(f.tanks[i], f.tanks[i + 1]);
            MixedAIWorld::attack(f.tanks[i + 1], f.tanks[i]);
        }
    });
    w.at(7, [f] {
        for (std::size_t i = 0; i < f.guards.size(); ++i)
            if (i % 2 == 0)
                MixedAIWorld::guardPosition(f.guards[i], {540.0f, 540.0f, 0.0f});
            else
                MixedAIWorld::guardObject(f.guards[i], f.guards[i - 1]);
    });
    for (std::size_t i = 0; i < f.runners.size(); ++i)
        w.at(10 + 40 * static_cast<uint32_t>(i), [&w, f, i] {
            w.order(MixedAIWorld::ai(f.runners[i]), 300.0f + 50.0f * static_cast<float>(i), 600.0f);
        });
    return f;
}

struct Ids {
    std::vector<ObjectID> marchers, trucks;
    ObjectID depot = INVALID_ID, runner = INVALID_ID;
};

Ids idsOf(const Forty& f)
{
    Ids ids;
    for (Object* unit : f.marchers)
        ids.marchers.push_back(unit->getID());
    for (Object* unit : f.trucks)
        ids.trucks.push_back(unit->getID());
    ids.depot = f.depot->getID();
    ids.runner = f.runners.front()->getID();
    return ids;
}

// The orders after the save frame, by unit id (the same ids in a loaded world).
void ordersAfterTheSave(MixedAIWorld& w, const Ids& ids)
{
    const auto find = [&w](ObjectID id) { return w.h.logic.logic.findObjectByID(id); };
    w.at(340, [ids, find] {
        std::vector<Object*> units;
        for (ObjectID id : ids.marchers)
            units.push_back(find(id));
        MixedAIWorld::groupMove(units, {80.0f, 300.0f, 0.0f});
    });
    w.at(360, [ids, find] { // those turned away from the full queue try again
        for (ObjectID id : ids.trucks)
            if (MixedAIWorld::ai(find(id)).currentStateId() != AI_DOCK)
                MixedAIWorld::dock(find(id), find(ids.depot));
    });
    w.at(420, [&w, ids, find] { w.order(MixedAIWorld::ai(find(ids.runner)), 100.0f, 100.0f); });
}

TEST(AIMixedScenarioTest, TwoRunsAndARunResumedFromItsSaveGiveTheSameChecksums)
{
    std::vector<uint32_t> first, second;
    for (std::vector<uint32_t>* crcs : {&first, &second}) {
        MixedAIWorld w;
        const Forty f = setUp(w);
        ordersAfterTheSave(w, idsOf(f));
        *crcs = w.runTo(LAST_FRAME);
        // The marchers went there and came back, every tank was hit, and the depot served two
        // trucks' full visits at least.
        EXPECT_LT(f.marchers.front()->getPosition()->x, 200.0f);
        for (Object* tank : f.tanks)
            EXPECT_FALSE(LocomotorHarness::body(*tank).damageTaken.empty()) << tank->getID();
        EXPECT_GE(dynamic_cast<QueueDock*>(f.depot->findDockUpdate())->actions, 2 * QueueDock::DOCK_ACTIONS);
    }
    ASSERT_EQ(first.size(), LAST_FRAME);
    EXPECT_EQ(first, second);

    std::vector<uint8_t> saved;
    Ids ids;
    {
        MixedAIWorld w;
        ids = idsOf(setUp(w));
        w.runTo(SAVE_FRAME);
        saved = w.save();
    }
    MixedAIWorld resumed;
    resumed.setFlatMap(64, 64);
    resumed.load(saved);
    ASSERT_EQ(resumed.frame(), SAVE_FRAME);
    EXPECT_EQ(resumed.h.logic.logic.getCRC(), first[SAVE_FRAME - 1]);
    ordersAfterTheSave(resumed, ids);
    const std::vector<uint32_t> rest = resumed.runTo(LAST_FRAME);
    ASSERT_EQ(rest.size(), LAST_FRAME - SAVE_FRAME);
    for (std::size_t i = 0; i < rest.size(); ++i)
        ASSERT_EQ(rest[i], first[SAVE_FRAME + i]) << "frame " << SAVE_FRAME + i + 1;
}

} // namespace
