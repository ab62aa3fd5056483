#pragma once
// Payload aircraft of the logic tests and fuzz targets, on the scenario runner (bodies stay where
// they are put, so a test flies the aircraft by placing it): "Plane" with the delivery AI, a
// transport contain of 4 slots and wings of speed 10 and turn rate 1 radian a frame; "Cargo" (one
// slot, legs, a unit AI) to carry; "Bomb" (no modules) as the visible item; "Crate" as a container
// template. The map is 60 x 60 cells (600 x 600 units). Bones "Drop01".."Drop04" of the plane
// stand 5 units apart along its y axis.

#include "GameEngine/Common/Thing/ThingLogic.h"
#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNuggets.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadStates.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ScopedBoneTable.h"

#include <string>

namespace Tests {

inline std::string deliveryTypes(const std::string& aiLines)
{
    return "Object Plane\n  KindOf = AIRCRAFT VEHICLE TRANSPORT\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 5\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = DeliverPayloadAIUpdate ModuleTag_AI\n" +
           aiLines +
           "  End\n  Behavior = TransportContain ModuleTag_Contain\n    Slots = 4\n  End\n"
           "  Locomotor = SET_NORMAL Wings\nEnd\n"
           "Object Cargo\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Legs\nEnd\n"
           "Object Bomb\n  KindOf = IGNORED_IN_GUI\nEnd\n"
           "Object Crate\n  KindOf = IGNORED_IN_GUI\nEnd\n";
}

class DeliveryWorld {
public:
    explicit DeliveryWorld(const std::string& aiLines = "")
    {
        std::vector<BoneTable::Bone> drops;
        for (int index = 1; index <= 4; ++index)
            drops.push_back(ScopedBoneTable::bone(("Drop0" + std::to_string(index)).c_str(), 0.0f,
                                                  5.0f * static_cast<float>(index)));
        bones.add("Plane", std::move(drops));
        useLogicModuleKind(runner.h.logic.modules, "DeliverPayloadAIUpdate");
        useLogicModuleKind(runner.h.logic.modules, "TransportContain");
        runner.loadLocomotors("Locomotor Wings\n  Surfaces = AIR\n  Speed = 10\n  TurnRate = 1718.873\nEnd\n"
                              "Locomotor Legs\n  Surfaces = GROUND\n  Speed = 5\nEnd\n");
        runner.loadTypes(deliveryTypes(aiLines));
        runner.setFlatMap(60, 60);
        runner.run(1);
    }

    // A plane of player 1 at (x, y, 50) facing +x, holding `cargo` Cargo units; with `drawn` false
    // this machine makes no drawable for it.
    DeliverPayloadAIUpdate& plane(float x, float y, int cargo = 0, bool drawn = true)
    {
        ThingClientInterface* client = TheThingClient;
        if (!drawn)
            TheThingClient = nullptr;
        Object* object = runner.place("Plane", 1, x, y);
        TheThingClient = client;
        object->setPosition({x, y, 50.0f});
        for (int n = 0; n < cargo; ++n) {
            Object* unit = runner.place("Cargo", 1, x, y);
            object->getContain()->addToContain(unit);
        }
        DeliverPayloadAIUpdate* ai = deliverPayloadAIOf(object);
        EXPECT_NE(ai, nullptr);
        return *ai;
    }
    // The plane moved to (x, y) at its height; one frame runs.
    void flyTo(DeliverPayloadAIUpdate& ai, float x, float y)
    {
        ai.getObject()->setPosition({x, y, ai.getObject()->getPosition()->z});
        runner.run(1);
    }
    // Frames run until the delivery machine is in `state` (at most `frames`); true when it is.
    bool runUntil(const DeliverPayloadAIUpdate& ai, StateID wanted, int frames = 6)
    {
        for (int n = 0; n < frames && state(ai) != wanted; ++n)
            runner.run(1);
        return state(ai) == wanted;
    }
    static StateID state(const DeliverPayloadAIUpdate& ai)
    {
        return ai.getDeliveryMachine() != nullptr ? ai.getDeliveryMachine()->getCurrentStateID() : INVALID_STATE_ID;
    }
    int count(const char* type) const
    {
        int n = 0;
        for (Object* object = runner.h.logic.logic.getFirstObject(); object != nullptr;
             object = object->getNextObject())
            if (object->getTemplate()->getName() == type && !object->testStatus(OBJECT_STATUS_DESTROYED))
                ++n;
        return n;
    }

    ScopedBoneTable bones;
    ScenarioRunner runner;
};

// A record dropping `visible` bombs one per drop, 2 frames apart, at the numbered bones within 30 of
// the target.
inline DeliverPayloadData bombRun(int32_t visible)
{
    DeliverPayloadData data;
    data.distToTarget = 30.0f;
    data.dropDelay = 2;
    data.visibleNumBones = visible;
    data.visibleItemsDroppedPerInterval = 1;
    data.visiblePayloadTemplateName = "Bomb";
    data.visibleDropBoneName = "Drop";
    return data;
}

} // namespace Tests
