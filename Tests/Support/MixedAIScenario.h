#pragma once
// The forty-unit scenario of the mixed unit-AI world: a group move there and back, turreted tanks
// fighting, trucks queueing at a three-slot depot, guards, and riflemen under single orders, on a
// flat 64 x 64 map. Orders after SAVE_FRAME are given by frame number and unit id only, so a world
// loaded from a save at that frame can be handed them too.

#include "Tests/Support/MixedAIWorld.h"

#include <cstdint>
#include <vector>

namespace Tests {

inline constexpr uint32_t LAST_FRAME = 600;
inline constexpr uint32_t SAVE_FRAME = 300;

struct Forty {
    std::vector<Object*> marchers, tanks, trucks, guards, runners;
    Object* depot = nullptr;
};

// The units and every order of the scenario up to SAVE_FRAME (see ordersAfterTheSave).
inline Forty setUp(MixedAIWorld& w)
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
        w.at(10 + 40 * static_cast<uint32_t>(i),
             [&w, f, i] { w.order(MixedAIWorld::ai(f.runners[i]), 300.0f + 50.0f * static_cast<float>(i), 600.0f); });
    return f;
}

struct Ids {
    std::vector<ObjectID> marchers, trucks;
    ObjectID depot = INVALID_ID, runner = INVALID_ID;
};

inline Ids idsOf(const Forty& f)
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
inline void ordersAfterTheSave(MixedAIWorld& w, const Ids& ids)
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

} // namespace Tests
