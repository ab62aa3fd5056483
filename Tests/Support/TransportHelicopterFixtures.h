#pragma once
// Transport helicopters of the logic tests and fuzz targets, on the scenario runner (bodies stay
// where they are put, so a test flies the helicopter by placing it): "Heli" with the transport
// helicopter AI (the given lines added), a transport contain of 8 slots whose passengers may fire,
// a body of 100 and a rotor of speed 10; "Trooper" (CAN_RAPPEL infantry, one slot, legs, unit AI);
// "Walker" (infantry that cannot rappel); "Rope" as the rope template; the airfield of
// AirfieldFixtures.h; "Target" to shoot at. The map is 60 x 60 cells (600 x 600 units). The ropes:
// "RopeStart01".."RopeStart04" at (+-5, +-5, 0) and "RopeEnd01".."RopeEnd04" 2 below them, in the
// helicopter's frame (a test may add a state without rope bones).

#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ChinookAIStates.h"
#include "GameEngine/GameLogic/Object/Update/ChinookAIUpdate.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ScopedBoneTable.h"

#include <string>
#include <vector>

namespace Tests {

inline std::string transportHelicopterTypes(const std::string& aiLines)
{
    return "Object Heli\n  KindOf = AIRCRAFT VEHICLE TRANSPORT CAN_ATTACK\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 5\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = ChinookAIUpdate ModuleTag_AI\n    MaxBoxes = 3\n" +
           aiLines +
           "  End\n  Behavior = TransportContain ModuleTag_Contain\n    Slots = 8\n"
           "    PassengersAllowedToFire = Yes\n  End\n"
           "  Locomotor = SET_NORMAL Rotor\n  Locomotor = SET_TAXIING Rotor\nEnd\n"
           "Object Trooper\n  KindOf = INFANTRY CAN_RAPPEL CAN_ATTACK\n  TransportSlotCount = 1\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Legs\nEnd\n"
           "Object Walker\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Legs\nEnd\n"
           "Object Rope\n  KindOf = NO_COLLIDE\nEnd\n"
           "Object Target\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n" +
           airfieldDefinitions();
}

// The rope bones of the sample transport helicopter's model, as the logic reads them: four ropes
// hanging from the cabin's corners (8 either side of the centre line, 6 fore and aft), each end bone
// 2 below its start.
inline void addSampleTransportHelicopterBones(ScopedBoneTable& bones)
{
    std::vector<BoneTable::Bone> ropes;
    for (int index = 1; index <= 4; ++index) {
        const float x = index <= 2 ? 6.0f : -6.0f;
        const float y = index % 2 == 0 ? 8.0f : -8.0f;
        const std::string number = "0" + std::to_string(index);
        ropes.push_back(ScopedBoneTable::bone(("RopeStart" + number).c_str(), x, y, 0.0f));
        ropes.push_back(ScopedBoneTable::bone(("RopeEnd" + number).c_str(), x, y, -2.0f));
    }
    bones.add("SampleTransportHelicopter", std::move(ropes));
}

class TransportHelicopterWorld {
public:
    explicit TransportHelicopterWorld(const std::string& aiLines = "    RopeName = Rope\n", bool ropeBones = true)
    {
        if (ropeBones) {
            std::vector<BoneTable::Bone> ropes;
            for (int index = 1; index <= 4; ++index) {
                const float x = index % 2 == 0 ? 5.0f : -5.0f;
                const float y = index <= 2 ? 5.0f : -5.0f;
                const std::string number = "0" + std::to_string(index);
                ropes.push_back(ScopedBoneTable::bone(("RopeStart" + number).c_str(), x, y, 0.0f));
                ropes.push_back(ScopedBoneTable::bone(("RopeEnd" + number).c_str(), x, y, -2.0f));
            }
            bones.add("Heli", std::move(ropes));
        }
        addAirfieldBones(bones, "Airfield");
        for (const char* kind :
             {"ChinookAIUpdate", "TransportContain", "ActiveBody", "ProductionUpdate", "ParkingPlaceBehavior"})
            useLogicModuleKind(runner.h.logic.modules, kind);
        runner.loadLocomotors("Locomotor Rotor\n  Surfaces = AIR\n  Speed = 10\n  PreferredHeight = 40\nEnd\n"
                              "Locomotor Legs\n  Surfaces = GROUND\n  Speed = 5\nEnd\n");
        runner.loadTypes(transportHelicopterTypes(aiLines));
        runner.setFlatMap(60, 60);
        runner.run(1);
    }

    // A helicopter of player 1 at (x, y, z) holding `troopers` Troopers; with `drawn` false this
    // machine makes no drawable for it or them.
    ChinookAIUpdate& helicopter(float x, float y, float z, int troopers = 0, bool drawn = true)
    {
        ThingClientInterface* client = TheThingClient;
        if (!drawn)
            TheThingClient = nullptr;
        Object* object = runner.place("Heli", 1, x, y);
        object->setPosition({x, y, z});
        for (int n = 0; n < troopers; ++n)
            board(*object, "Trooper");
        TheThingClient = client;
        ChinookAIUpdate* ai = chinookAIOf(object);
        EXPECT_NE(ai, nullptr);
        return *ai;
    }
    Object& board(Object& helicopter, const char* type)
    {
        Object* unit = runner.place(type, 1, helicopter.getPosition()->x, helicopter.getPosition()->y);
        helicopter.getContain()->addToContain(unit);
        return *unit;
    }
    // Gives a combat drop onto the ground at (x, y) (no target object).
    static void dropAt(ChinookAIUpdate& ai, float x, float y)
    {
        AICommandRecord drop(AICMD_COMBAT_DROP, CMD_FROM_PLAYER);
        drop.position = {x, y, 0.0f};
        ai.dispatchCommand(drop);
    }
    // Frames run until the helicopter's state is `wanted` (at most `frames`); true when it is.
    bool runUntil(const ChinookAIUpdate& ai, StateID wanted, int frames = 10)
    {
        for (int n = 0; n < frames && ai.stateId() != wanted; ++n)
            runner.run(1);
        return ai.stateId() == wanted;
    }
    static uint32_t inside(const ChinookAIUpdate& ai) { return ai.getObject()->getContain()->getContainCount(); }

    ActionManager actions;
    ScopedBoneTable bones;
    ScenarioRunner runner;
};

} // namespace Tests
