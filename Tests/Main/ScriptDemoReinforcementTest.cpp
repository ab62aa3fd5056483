// The script demo map in the headless engine: the highland side's first frame calls in its
// reinforcement team, whose sample cargo plane flies two troopers in from the west edge, drops them
// near the drop waypoint and heads off the map, where it is removed. The frames are logged; a second
// run logs the same frames and computes the same CRC every frame.
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadStates.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The map's drop waypoint and the sample plane's DeliveryDistance.
const Coord3D CARGO_DROP{220.0f, 100.0f, 0.0f};
constexpr float DELIVERY_DISTANCE = 60.0f;
constexpr uint32_t FRAMES = 1500;
constexpr uint32_t SEED = 1612;

struct CargoLog {
    std::vector<uint32_t> crcs;
    std::vector<std::string> lines; // "drop FRAME X Y", "head off FRAME", "removed FRAME"
    std::vector<float> dropDistances;
};

bool isOfType(const Object& object, const char* type)
{
    return object.getTemplate() != nullptr && object.getTemplate()->getName() == type;
}

CargoLog playScriptDemo()
{
    CargoLog log;
    Tests::HeadlessMatch match({"-karte", "Maps\\ScriptDemo\\ScriptDemo.map"});
    EXPECT_EQ(match.fatal(), "");
    // A map game started by -karte takes the generators as they are: every run starts them alike.
    seedRandom(SEED);
    // The demo's victory would end the game while the plane still turns over the map: its script is
    // switched off before it can run.
    match.at(5, [] {
        if (Script* triumph = TheScriptEngine != nullptr ? TheScriptEngine->findScript(AsciiString("Triumph")) : nullptr)
            triumph->active = false;
    });
    std::map<ObjectID, bool> troopers; // the team's troopers: dropped yet
    ObjectID plane = INVALID_ID;
    bool headingOff = false;
    for (uint32_t update = 0; update < FRAMES && match.fatal().empty(); ++update) {
        const std::vector<uint32_t> crcs = match.run(1);
        log.crcs.insert(log.crcs.end(), crcs.begin(), crcs.end());
        if (TheGameLogic == nullptr || !TheGameLogic->isInGame())
            continue;
        const uint32_t frame = TheGameLogic->getFrame();
        Object* flying = nullptr;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            const Team* team = object->getTeam();
            if (team == nullptr || team->getPrototypeName() != "teamHighlandCargo")
                continue;
            if (isOfType(*object, "SampleCargoPlane"))
                flying = object;
            if (!isOfType(*object, "SampleTrooper"))
                continue;
            bool& dropped = troopers[object->getID()];
            if (dropped || object->getContainedBy() != nullptr)
                continue;
            dropped = true;
            const Coord3D at = *object->getPosition();
            log.dropDistances.push_back(std::hypot(at.x - CARGO_DROP.x, at.y - CARGO_DROP.y));
            log.lines.push_back("drop " + std::to_string(frame) + " " + std::to_string(static_cast<int>(at.x)) + " " +
                                std::to_string(static_cast<int>(at.y)));
        }
        if (flying != nullptr)
            plane = flying->getID();
        if (flying == nullptr && plane != INVALID_ID) {
            log.lines.push_back("removed " + std::to_string(frame));
            break;
        }
        const DeliverPayloadAIUpdate* ai = deliverPayloadAIOf(flying);
        if (!headingOff && ai != nullptr && ai->getDeliveryMachine() != nullptr &&
            ai->getDeliveryMachine()->getCurrentStateID() == DELIVER_PAYLOAD_HEAD_OFF_MAP) {
            headingOff = true;
            log.lines.push_back("head off " + std::to_string(frame));
        }
    }
    return log;
}

TEST(ScriptDemoReinforcement, CargoPlaneDropsAndLeaves)
{
    const CargoLog first = playScriptDemo();
    for (const std::string& line : first.lines)
        std::printf("script demo cargo plane: %s\n", line.c_str());
    ASSERT_EQ(first.dropDistances.size(), 2u) << "both troopers of the team leave the plane";
    for (float distance : first.dropDistances)
        EXPECT_LT(distance, DELIVERY_DISTANCE) << "dropped within the delivery distance of the drop waypoint";
    ASSERT_EQ(first.lines.size(), 4u);
    EXPECT_EQ(first.lines[2].rfind("head off ", 0), 0u);
    EXPECT_EQ(first.lines[3].rfind("removed ", 0), 0u) << "the plane is removed off the map";

    const CargoLog second = playScriptDemo();
    EXPECT_EQ(second.lines, first.lines);
    EXPECT_EQ(second.crcs, first.crcs) << "the same run gives the same CRCs";
}

} // namespace
